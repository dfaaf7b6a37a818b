// The simulator window: its controls set the simulated head's status word,
// distance and circularity tables.
#pragma once

#include <utility>
#include <vector>

#include "platform/controls/forms.h"

namespace qmx {

class TButton;
class TCheckBox;
class TEdit;
class TLabel;
class TPanel;
class TTrackBar;
class THeadSimulator;
struct TSimulatorControls;

class TSymulatorForm : public TForm {
    QMX_DECLARE_CLASS(TSymulatorForm)
public:
    // The controls' start states reach the simulator at once.
    TSymulatorForm(TComponent* owner, THeadSimulator& simulator);
    ~TSymulatorForm() override;

    // Stand-in for the circularity chart (its series, KolowoscSeries, comes
    // with the charts); the points it would draw are in KolowoscPoints().
    TPanel* KolowoscChart = nullptr;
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

    // (point number, running sum + noise) of the last tables built.
    const std::vector<std::pair<int, int>>& KolowoscPoints() const { return points_; }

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
    std::vector<std::pair<int, int>> points_;
    bool updatingBoxes_ = false;
};

}  // namespace qmx
