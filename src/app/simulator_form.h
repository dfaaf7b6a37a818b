// The simulator window: its controls set the simulated head's status word,
// distance and circularity tables; its chart shows the circularity curve.
#pragma once

#include "platform/controls/forms.h"

namespace qmx {

class TButton;
class TChart;
class TCheckBox;
class TEdit;
class TLabel;
class TLineSeries;
struct TChartCanvasLibrary;
class TTrackBar;
class THeadSimulator;
struct TSimulatorControls;

// Room left between the simulator window and the main window.
inline constexpr int kSimulatorWindowGap = 16;

// Where the simulator window of `width` x `height` goes beside the main
// window (rectangles of the windows' places on the screen): right of it,
// else below, left of it, above, each moved onto the screen's work area;
// the first of these that leaves the main window uncovered, else the one
// that covers least of it.
TPoint SimulatorWindowPlace(const TRect& main, int width, int height, const TRect& workArea);

class TSymulatorForm : public TForm {
    QMX_DECLARE_CLASS(TSymulatorForm)
public:
    // The controls' start states reach the simulator at once. library: the
    // application's chart library (nullptr: the chart's defaults).
    TSymulatorForm(TComponent* owner, THeadSimulator& simulator, const TChartCanvasLibrary* library = nullptr);
    ~TSymulatorForm() override;

    // The circularity chart; KolowoscSeries holds (point number, running
    // sum + noise) of the last tables built. The form owns both.
    TChart* KolowoscChart = nullptr;
    TLineSeries* KolowoscSeries = nullptr;
    TTrackBar* DystansTrackBar1 = nullptr;
    TLabel* StartPointLabel = nullptr;
    TEdit* StartPointEdit = nullptr;
    TLabel* SzumLabel = nullptr;
    TEdit* SzumEdit = nullptr;
    TButton* StartButton = nullptr;
    TCheckBox* CheckBox1 = nullptr;  // overspeed and low signal together
    TCheckBox* CheckBox2 = nullptr;  // stabilisation warning
    TCheckBox* CheckBox3 = nullptr;  // stabilised
    TCheckBox* CheckBox4 = nullptr;  // overspeed
    TCheckBox* CheckBox5 = nullptr;  // signal sufficient
    TCheckBox* CheckBox6 = nullptr;  // head on

    void DystansTrackBar1Change(TObject& sender);
    // Any check box: the simulator's status follows the boxes.
    void CheckBoxClick(TObject& sender);
    // Ticking it clears the overspeed box and ticks the signal box.
    void CheckBox1Click(TObject& sender);
    void StartButtonClick(TObject& sender);
    // Leaving an edit or Enter in it rebuilds the tables; a text that is not
    // a whole number becomes "0".
    void EditExit(TObject& sender);
    void EditKeyPress(TObject& sender, char& key);

    // The check boxes as the simulator takes them.
    TSimulatorControls ControlsFromBoxes() const;

private:
    void PushControls();
    void BuildTables();

    THeadSimulator& simulator_;
    bool updatingBoxes_ = false;
};

}  // namespace qmx
