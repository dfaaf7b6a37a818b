/*
 * Places and runs the window that steers the simulated head link. The constructor makes the
 * controls and then hands their starting state to the simulator; after that each handler passes on
 * the change it reports. Check boxes travel together as one set of controls, the track bar as a
 * position, and the two edits as the input of the circularity tables, whose chart points come back
 * and are drawn. The form keeps a reference to the simulator, so the simulator must stay alive as
 * long as the handlers can run.
 */
#include "app/simulator_form.h"

#include <algorithm>
#include <cstdint>

#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "link/head_simulator.h"
#include "platform/controls/buttons.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/window_modality.h"

namespace qmx {

// Tries right, below, left and above the main window in that order, each moved onto the work area,
// and takes the first that covers none of the main window, else the one covering least. Example
// with a gap of 10: main (100,100)-(1100,800), work area 1600 by 900, window 600 by 420. Right
// moves from x 1110 to 1000 and covers 100 * 420 = 42000; below and above cover 192000, left
// 210000, so right is taken.
TPoint SimulatorWindowPlace(const TRect& main, int width, int height, const TRect& workArea) {
    const int gap = kSimulatorWindowGap;
    const TPoint candidates[] = {{main.Right + gap, main.Top},
                                 {main.Left, main.Bottom + gap},
                                 {main.Left - gap - width, main.Top},
                                 {main.Left, main.Top - gap - height}};
    // On the work area; a window larger than it keeps its top left corner there.
    auto onScreen = [&](TPoint p) {
        p.X = std::max(workArea.Left, std::min(p.X, workArea.Right - width));
        p.Y = std::max(workArea.Top, std::min(p.Y, workArea.Bottom - height));
        return p;
    };
    auto covered = [&](TPoint p) {
        const int w = std::min(p.X + width, main.Right) - std::max(p.X, main.Left);
        const int h = std::min(p.Y + height, main.Bottom) - std::max(p.Y, main.Top);
        // Both sides must be positive: two negative ones, from windows apart in both directions,
        // would multiply to a false area. The product is taken in 64 bits so that large sides
        // can't overflow an int.
        return w > 0 && h > 0 ? int64_t(w) * h : 0;
    };
    TPoint best = onScreen(candidates[0]);
    int64_t least = covered(best);
    for (const TPoint& c : candidates) {
        if (least == 0) break;
        const TPoint p = onScreen(c);
        // Strictly less, so on equal areas the earlier candidate stays.
        if (const int64_t area = covered(p); area < least) best = p, least = area;
    }
    return best;
}

// clang-format off
QMX_BEGIN_CLASS(TSymulatorForm, TForm)
QMX_END_CLASS()
// clang-format on

TSymulatorForm::TSymulatorForm(TComponent* owner, THeadSimulator& simulator, const TChartCanvasLibrary* library)
    : TForm(owner), simulator_(simulator) {
    SetName("SymulatorForm");
    SetCaption("Simulator");
    SetClientWidth(600);
    SetClientHeight(420);
    // Each reset of the simulated link shows it, a reconnect made from the
    // configuration dialog too: it never holds that dialog open.
    SetShownOfItsOwnAccord(*this);

    KolowoscChart = new TChart(this, library);
    KolowoscChart->SetName("KolowoscChart");
    KolowoscChart->SetParent(this);
    KolowoscChart->SetBounds(8, 8, 400, 330);
    KolowoscChart->SetView3D(false);
    KolowoscChart->Legend().SetVisible(false);
    KolowoscSeries = new TLineSeries(this);
    KolowoscSeries->SetName("KolowoscSeries");
    KolowoscChart->AttachSeries(*KolowoscSeries);

    DystansTrackBar1 = MakeControl<TTrackBar>(this, this, "DystansTrackBar1", 8, 350, 584, 33);
    DystansTrackBar1->SetMin(-450);
    DystansTrackBar1->SetMax(450);
    DystansTrackBar1->SetPosition(0);
    DystansTrackBar1->OnChange = [this](TObject& s) { DystansTrackBar1Change(s); };

    StartPointLabel = MakeControl<TLabel>(this, this, "StartPointLabel", 420, 12, 80, 13);
    StartPointLabel->SetCaption("Start point:");
    StartPointEdit = MakeControl<TEdit>(this, this, "StartPointEdit", 504, 8, 88, 21);
    StartPointEdit->SetText("0");
    SzumLabel = MakeControl<TLabel>(this, this, "SzumLabel", 420, 40, 80, 13);
    SzumLabel->SetCaption("Noise:");
    SzumEdit = MakeControl<TEdit>(this, this, "SzumEdit", 504, 36, 88, 21);
    SzumEdit->SetText("0");
    for (TEdit* edit : {StartPointEdit, SzumEdit}) {
        edit->TabStop = true;
        edit->OnExit = [this](TObject& s) { EditExit(s); };
        edit->OnKeyPress = [this](TObject& s, char& k) { EditKeyPress(s, k); };
    }

    StartButton = MakeControl<TButton>(this, this, "StartButton", 420, 64, 172, 25);
    StartButton->SetCaption("Start simulation");
    StartButton->OnClick = [this](TObject& s) { StartButtonClick(s); };

    // The state is set before a click handler is attached, so making the boxes sends nothing to
    // the simulator.
    const auto box = [this](const char* name, const char* caption, int top, bool checked) {
        auto* b = MakeControl<TCheckBox>(this, this, name, 420, top, 172, 17);
        b->SetCaption(caption);
        b->SetChecked(checked);
        return b;
    };
    CheckBox2 = box("CheckBox2", "stabilizacja_warning", 104, false);
    CheckBox3 = box("CheckBox3", "stabilizacja", 128, true);
    CheckBox4 = box("CheckBox4", "predkosc", 152, false);
    CheckBox5 = box("CheckBox5", "sygna\u0142", 176, true);
    CheckBox1 = box("CheckBox1", "predkosc i sygnal", 200, false);
    CheckBox6 = box("CheckBox6", "glowica on/off", 224, true);
    for (TCheckBox* b : {CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6})
        b->OnClick = [this](TObject& s) { CheckBoxClick(s); };
    CheckBox1->OnClick = [this](TObject& s) { CheckBox1Click(s); };

    // Needs all six boxes made, since every one is read. The track bar got its position before its
    // handler, so that is sent here by hand as well.
    PushControls();
    simulator_.SetDistancePosition(DystansTrackBar1->GetPosition());
    BuildTables();
}

TSymulatorForm::~TSymulatorForm() = default;

TSimulatorControls TSymulatorForm::ControlsFromBoxes() const {
    TSimulatorControls c;
    c.OverspeedAndLowSignal = CheckBox1->GetChecked();
    c.StabilizationWarning = CheckBox2->GetChecked();
    c.Stabilized = CheckBox3->GetChecked();
    c.Overspeed = CheckBox4->GetChecked();
    c.SignalOk = CheckBox5->GetChecked();
    c.HeadOn = CheckBox6->GetChecked();
    return c;
}

// Sends the whole set each time, and nothing while the boxes are being set from code.
void TSymulatorForm::PushControls() {
    if (!updatingBoxes_) simulator_.SetControls(ControlsFromBoxes());
}

void TSymulatorForm::CheckBoxClick(TObject&) { PushControls(); }

// Ticking this box also sets the overspeed and signal boxes to match; unticking it leaves those
// two as they are.
void TSymulatorForm::CheckBox1Click(TObject&) {
    if (CheckBox1->GetChecked()) {
        TSimulatorControls c = ControlsFromBoxes();
        SetOverspeedAndLowSignal(c, true);
        // The boxes' own clicks would push half-changed states.
        updatingBoxes_ = true;
        CheckBox4->SetChecked(c.Overspeed);
        CheckBox5->SetChecked(c.SignalOk);
        updatingBoxes_ = false;
    }
    // Runs after the flag is cleared, so the finished state goes out once.
    PushControls();
}

void TSymulatorForm::DystansTrackBar1Change(TObject&) {
    simulator_.SetDistancePosition(DystansTrackBar1->GetPosition());
}

void TSymulatorForm::StartButtonClick(TObject&) { simulator_.StartPlayback(); }

void TSymulatorForm::EditExit(TObject&) { BuildTables(); }

void TSymulatorForm::EditKeyPress(TObject&, char& key) {
    if (key == '\r') BuildTables();
}

// Runs at construction, on Enter and when an edit loses focus, so it must bear being repeated with
// unchanged values.
void TSymulatorForm::BuildTables() {
    for (TEdit* edit : {StartPointEdit, SzumEdit}) {
        const std::string text = edit->GetText();
        // Text that yields 0 without being exactly "0" is rewritten, so the edit shows the value
        // really used.
        if (SimulatorEditValue(text) == 0 && text != "0") edit->SetText("0");
    }
    simulator_.SetCircularity(SimulatorEditValue(StartPointEdit->GetText()), SimulatorEditValue(SzumEdit->GetText()));
    // Cleared first, or the new curve would be added to the old one.
    KolowoscSeries->ClearPoints();
    for (const auto& [x, y] : simulator_.CircularityTables().Chart) KolowoscSeries->AddPointXY(x, y);
}

}  // namespace qmx
