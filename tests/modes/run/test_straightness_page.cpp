// The straightness page without its window: the entry per method and head
// state, start and stop, line mode, the reference-point choice, spans, the
// grid, deletion, mirroring and the save query, each on a recording view
// and a recording head, written from the page's description.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "core/language.h"
#include "core/main_state.h"
#include "core/units.h"
#include "modes/run/straightness/straightness_page.h"
#include "readout_fakes.h"

namespace qmx::test {
namespace {

using C = TStraightnessControl;

// A view that records what the page sets and answers from its public fields. It writes into the
// same trace as the head and the clock, so a test can compare the order of calls across the three.
class TFakeStraightnessView final : public IStraightnessPageView {
public:
    explicit TFakeStraightnessView(TTrace& trace) : trace_(trace) {}
    // An unknown key comes back as its own text. Tests can therefore expect keys such as
    // "InfoStartBut" without a language file, and put an entry in Texts where the wording matters.
    std::string Text(std::string_view key) const override {
        const auto t = Texts.find(std::string(key));
        return t != Texts.end() ? t->second : std::string(key);
    }
    // Button page 0 is the measuring one and 1 the results. The traces show them as "page 7/0" and
    // "page 7/1".
    void ShowNotebookPages(int buttonPage) override {
        ButtonPage = buttonPage;
        trace_.push_back("page 7/" + std::to_string(buttonPage));
    }
    bool MeasuringPanelShown() const override { return ButtonPage == 0; }
    void SetCaption(const std::string& c) override { Caption = c; }
    void SetVisible(C c, bool v) override { Visible[c] = v; }
    void SetEnabled(C c, bool e) override { Enabled[c] = e; }
    void SetMessage(const std::string& t) override { Message = t; }
    void ShowMessage(bool v) override { MessageShown = v; }
    void SetStartCaption(const std::string& c) override { StartCaption = c; }
    void SetReadoutLabel(const std::string& c) override { ReadoutLabel = c; }
    void SetMethodItems(const std::vector<std::string>& items, int index) override {
        // An empty list moves the selection and keeps the items of the earlier call, so a check of
        // MethodItems still sees the four methods after a call that changes just the index.
        if (!items.empty()) MethodItems = items;
        MethodIndex = index;
    }
    void SetLineItems(const std::vector<std::string>& items, int index) override {
        LineItems = items;
        LineIndex = index;
    }
    bool DeviationTableChecked() const override { return TableChecked; }
    bool ManualAcceptance() const override { return Manual; }
    void LoadSetUpPicture() override { ++Pictures; }
    void UpdateAcceptanceControls() override {}
    void ApplyUnitsAndPrecision() override {}
    void UpdateMenusAndStatus() override {}
    void ProcessMessages() override {}
    int GridClientWidth() const override { return GridWidth; }
    void SetGridWidths(const std::array<int, 3>& w) override { Widths = w; }
    void ShowCharts(const TStraightnessView& v) override {
        ++Redraws;
        LastLine = v.Vertical.Line;
    }
    void SetChartsAutomatic() override {}
    TStraightnessVisible VisibleRanges() const override { return Range; }
    void SetSpanTexts(const std::string& v, const std::string& h) override {
        SpanV = v;
        SpanH = h;
    }
    void AttachMeasuringBar(bool attach) override { Bar = attach; }
    void DrawLineLayout(int line) override { Layout = line; }
    // Questions counts the times the operator was asked, which lets a test tell "asked and went
    // on" from "not asked". The answer is set beforehand.
    TSaveAnswer AskSave() override {
        ++Questions;
        return Answer;
    }
    // Writes nothing and leaves the run's DataSaved alone; the page learns the outcome from the
    // result.
    bool SaveFile() override {
        trace_.push_back("save");
        return SaveWrites;
    }
    bool ConfirmLeaveMeasurement() override { return true; }
    void ShowMainMenu() override { trace_.push_back("menu"); }
    void ShowFlatnessPage() override { trace_.push_back("flatness"); }
    void StampMeasurementHeader() override { trace_.push_back("stamp"); }
    void ClearOpenFileName() override {}
    void ErrorBox(std::string_view key) override { trace_.push_back("error " + std::string(key)); }
    void ErrorText(const std::string& text) override { trace_.push_back("error text " + text); }
    void AddRecentFile(const std::string& f) override { trace_.push_back("recent " + f); }
    std::string SaveDialogFileName() const override { return ExportName; }
    void ClearBarSelection() override {}
    std::string ExportName;

    // A control whose visibility was not set counts as hidden, so false does not prove that the
    // page hid it.
    bool Shown(C c) const {
        auto i = Visible.find(c);
        return i != Visible.end() && i->second;
    }

    // The -1 values mean "not set yet" and differ from the indices and pages the tests expect.
    int ButtonPage = -1, MethodIndex = -1, LineIndex = -1, Pictures = 0, Redraws = 0, Layout = -1, Questions = 0;
    int GridWidth = 301;
    std::map<C, bool> Visible, Enabled;
    std::string Caption, Message, StartCaption, ReadoutLabel, SpanV, SpanH;
    bool MessageShown = false, TableChecked = true, Manual = false, Bar = false;
    std::vector<std::string> MethodItems, LineItems;
    std::array<int, 3> Widths{};
    TStraightnessVisible Range{{0, 1e9}, {0, 1e9}};
    std::vector<TStraightnessPoint> LastLine;
    TSaveAnswer Answer = TSaveAnswer::No;
    bool SaveWrites = true;  // false: the save dialog was cancelled or the write failed
    std::map<std::string, std::string> Texts;  // language texts other than the key itself

private:
    TTrace& trace_;
};

// A mirror dialog with a prepared answer. It fills in aboutMiddle even when it reports a cancel,
// so the page must look at the result before using the choice.
class TFakeMirror final : public IMirrorDialog {
public:
    bool Ask(int, bool& aboutMiddle) override {
        ++Shown;
        aboutMiddle = Middle;
        return Confirm;
    }
    bool Confirm = true, Middle = true;
    int Shown = 0;
};

// The real page over a recording head, clock and view. It is given two runs: own is the page's,
// lines belongs to the flatness pages and is used in line mode. Keeping them apart lets a test
// show that work on one leaves the other untouched.
class StraightnessPageTest : public ::testing::Test {
protected:
    // Members are built in the order of their declaration: the trace comes before the fakes that
    // write to it, and the page comes last because it is handed the others.
    StraightnessPageTest()
        : language("/nonexistent/"),
          clock(trace),
          head(trace),
          view(trace),
          measurement(own, units),
          page({head, clock, modes, fields, measurement, own, lines, language, units, [] { return THeadResolution{}; },
                [] { return TStraightnessOptions{}; },
                [] {
                    // Three horizontal and two vertical lines, which give the items H1, H2, H3, V1
                    // and V2 in the line mode test.
                    return std::array<int, 2>{3, 2};
                },
                [] { return 0.0; }, [this] { trace.push_back("stop signal"); }, &mirror,
                [this] {
                    // Built anew at each request over the fixture's fields, so a variant or angle
                    // unit set by the page can be read back from fileHeader and fileAngleUnit.
                    return TMeasurementFileContext{fileHeader, filePositioning3D, fileAngleUnit};
                }},
               view) {
        units.ProgramMode = pgStraightness;
    }
    // Enters by the straightness button, which takes the method from the mode globals, so that is
    // set first. The trace is cleared before the click and holds the entry alone.
    TTrace Enter(uint8_t method) {
        modes.StraightnessMethod = method;
        trace.clear();
        page.MenuStraightnessClick();
        return trace;
    }
    // A finished run of the page's own with the positions given (in the
    // order taken) and Xa = position / 1000.
    void Measured(std::initializer_list<double> positions) {
        // Gives an empty list at index 0. The points are added by hand, then the run is marked as
        // going so that finishing it has something to end. Finishing sorts the points and keeps
        // the taken order in StraightnessRawCycles: {20, 0, 10} leaves 0, 10, 20 here and 20 first
        // there.
        page.PrepareStraightnessRun();
        // Values proportional to position lie on one straight line, so the deviations from a
        // reference line are zero until a test lifts a point.
        for (double x : positions) own.CurrentCycles[0].Punkt.Add() = {x, x / 1000, 0};
        // Marks the run as unsaved, so that leaving it brings up the save question.
        own.DataSaved = false;
        modes.Run.Set(true);
        page.FinishStraightnessMeasurement();
    }

    TLanguage language;
    TTrace trace;
    TTraceClock clock;
    TRecordingHead head;
    TFakeStraightnessView view;
    TModeGlobals modes;
    TMainFields fields;
    TUnitSettings units;
    // lines stays empty until a test fills it, which line mode tests must do before they choose an
    // index.
    TStraightnessRun own, lines;
    TStraightnessMeasurement measurement;
    TFakeMirror mirror;
    TNaglowekPliku fileHeader;
    bool filePositioning3D = false;
    int fileAngleUnit = 0;
    TStraightnessPage page;
};

// ---- entry ------------------------------------------------------------------------------

const TTrace kStart = {"Signal", "B0 50 0 1", "wait 3000", "page 7/0"};
// The commands sent on entry when the head is linked. The row without a link expects none of them.
const TTrace kSetUp = {"B0 58 0 0", "B0 102 1 0", "MeteoOn", "B0 73 0 0", "sleep 100"};

// Strings the parts together in the order given, so each row spells out just the piece in which
// its sequence differs.
TTrace Join(std::initializer_list<TTrace> parts) {
    TTrace all;
    for (const TTrace& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Compares the complete sequence of calls on entry, not a selection, so an extra command or a
// changed order fails as well as a missing one.
TEST_F(StraightnessPageTest, EntryByMethodAndHeadState) {
    struct Case {
        const char* name;
        uint8_t method;
        bool link, stable, running, simulation;
        TTrace trace;
        uint8_t kind;
        bool start, horizontal, picture;
        const char* message;
    };
    // A stable head gets neither "B0 60 0 0" nor the closing Zero and Signal from this part. The
    // rows add their own ending, because it depends on the method and on whether a run is going.
    const TTrace stable = {"B0 87 0 0", "RequestData", "B0 50 0 0"};
    const TTrace unstable = {"B0 60 0 0", "RequestData", "B0 87 0 0", "B0 50 0 0", "Zero", "Signal"};
    // The endings differ on purpose: 3D sends one more command before Zero, and a run already
    // going is not zeroed on entry. The simulator row has no "wait 3000". Start is offered just
    // with a link and a stable head.
    const Case cases[] = {
        {"no link", smAngular, false, true, false, false, kStart, 3, false, false, true, "InfoBrakInterf"},
        {"unstable", smWollaston, true, false, false, false, Join({kStart, kSetUp, unstable}), 4, false, false, false,
         "InfoLasTrakWygrz"},
        {"stable angular", smAngular, true, true, false, false, Join({kStart, kSetUp, stable, {"Zero", "Signal"}}), 3,
         true, false, true, "..."},
        {"stable 3D", sm3D, true, true, false, false, Join({kStart, kSetUp, stable, {"B0 88 0 0", "Zero", "Signal"}}),
         0, true, true, false, "..."},
        {"running pitch/yaw", smPitchYaw, true, true, true, false, Join({kStart, kSetUp, stable, {"Signal"}}), 3, true,
         false, false, "..."},
        {"simulator", smWollaston, true, true, false, true,
         Join({{"Signal", "B0 50 0 1", "page 7/0"}, kSetUp, stable, {"Zero", "Signal"}}), 4, true, false, false, "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        head.Link = c.link;
        head.Stable = c.stable;
        head.Simulation = c.simulation;
        modes.StraightnessMethod = c.method;
        // The page is shown directly here, without the menu click that would set the kind, so the
        // kind is set by hand from the method. The check further down then proves that showing the
        // page keeps it.
        modes.MeasurementKind.Set(StraightnessMeasurementKind(c.method));
        modes.Run.Set(c.running);
        // Forgets what the row before made visible; otherwise a control that this entry fails to
        // show would still read as shown.
        view.Visible.clear();
        trace.clear();
        page.ShowStraightnessPage();
        EXPECT_EQ(trace, c.trace);
        EXPECT_EQ(modes.MeasurementKind, c.kind);
        EXPECT_EQ(view.Shown(C::Start), c.start);
        EXPECT_EQ(view.Shown(C::HorizontalChartPanel), c.horizontal);
        // The information panel needs the 3D method and a usable head together, while the chart
        // panel above depends on the method. Zero goes away during a run although Start, then
        // captioned as stop, stays.
        EXPECT_EQ(view.Shown(C::HorizontalInfoPanel), c.horizontal && c.start);
        EXPECT_EQ(view.Shown(C::PicturePanel), c.picture);
        EXPECT_EQ(view.Shown(C::Zero), c.start && !c.running);
        EXPECT_EQ(view.Message, c.message);
        EXPECT_EQ(view.StartCaption, c.running ? "InfoStopBut" : "InfoStartBut");
        EXPECT_EQ(view.MethodItems, (std::vector<std::string>{"InfoKatowa", "InfoWoll", "Info3D", "InfoPitch"}));
        EXPECT_EQ(view.MethodIndex, c.method);
        EXPECT_EQ(view.Caption,
                  "CapKalvimor - CapProsto - InfoMetPom: " + std::string(StraightnessMethodKey(c.method)));
    }
}

TEST_F(StraightnessPageTest, EntrySetsTheKindAndResetsTheReferencePoints) {
    // Reference points left from an earlier line. Entry must put them back to 0 and -1, where -1
    // stands for the line's last point, whatever its length.
    own.StraightnessRefFirst = 2;
    own.StraightnessRefLast = 4;
    Enter(smWollaston);
    EXPECT_EQ(modes.MeasurementKind, 4);
    EXPECT_EQ(own.StraightnessRefFirst, 0);
    EXPECT_EQ(own.StraightnessRefLast, -1);
    // This button picks the method itself, so Wollaston from the entry before is replaced and the
    // kind goes from 4 to 3. The selector is off because the choice is already made.
    page.MenuPitchClick();
    EXPECT_EQ(modes.StraightnessMethod, smPitchYaw);
    EXPECT_EQ(modes.MeasurementKind, 3);
    EXPECT_FALSE(view.Enabled[C::MethodSelector]);
}

// ---- start, stop, results ---------------------------------------------------------------

TEST_F(StraightnessPageTest, StartThenStopSortsAndKeepsTheTakenOrder) {
    Enter(smWollaston);
    page.StartButtonClick();
    EXPECT_TRUE(modes.Run.Running());
    EXPECT_FALSE(view.Enabled[C::MethodSelector]);
    // A run counts as unsaved from its start, before the first point is taken.
    EXPECT_FALSE(own.DataSaved);
    // The points are put in by hand, out of order, to tell the two lists apart: after the stop the
    // sorted one begins with 0 and the taken order still begins with 20.
    for (double x : {20.0, 0.0, 10.0}) own.CurrentCycles[0].Punkt.Add() = {x, 0, 0};
    trace.clear();
    page.StartButtonClick();
    EXPECT_FALSE(modes.Run.Running());
    EXPECT_TRUE(view.Enabled[C::MethodSelector]);
    EXPECT_EQ(own.CurrentCycles[0].Punkt[0].Dystans, 0);
    EXPECT_EQ(own.CurrentCycles[0].Punkt[2].Dystans, 20);
    EXPECT_EQ(own.StraightnessRawCycles[0].Punkt[0].Dystans, 20);
    EXPECT_EQ(view.ButtonPage, 1);
    // The header is stamped before the other recorded steps of the stop.
    EXPECT_EQ(trace[0], "stamp");
    EXPECT_TRUE(view.Enabled[C::Print]);
    EXPECT_TRUE(view.Enabled[C::MirrorItems]);
    EXPECT_TRUE(view.Shown(C::ResultMenu));
    // A run of the page's own leads back to the menu. The back button belongs to line mode.
    EXPECT_FALSE(view.Shown(C::ResultBack));
    EXPECT_TRUE(view.Bar);

    // With the method choice fixed by the flatness pages the selector stays off.
    modes.MethodChoiceFixed = true;
    // The finished run is unsaved, so this start raises the question and passes on the fake's
    // default answer, No. The click after it stops the new, empty run.
    page.StartButtonClick();
    view.Answer = TSaveAnswer::No;
    page.StartButtonClick();
    EXPECT_FALSE(view.Enabled[C::MethodSelector]);
}

// Entered by the pitch/yaw button the method is chosen: a run started and
// stopped leaves the selector off; the straightness button offers it again.
TEST_F(StraightnessPageTest, PitchYawKeepsTheMethodSelectorOffAfterARun) {
    page.MenuPitchClick();
    EXPECT_FALSE(view.Enabled[C::MethodSelector]);
    page.StartButtonClick();
    ASSERT_TRUE(modes.Run.Running());
    own.CurrentCycles[0].Punkt.Add() = {0, 0, 0};
    page.StartButtonClick();
    ASSERT_FALSE(modes.Run.Running());
    EXPECT_FALSE(view.Enabled[C::MethodSelector]);
    EXPECT_EQ(modes.StraightnessMethod, smPitchYaw);
    // The stopped run is still unsaved; with No, a question about it cannot hold up the switch.
    view.Answer = TSaveAnswer::No;
    page.MenuStraightnessClick();
    EXPECT_TRUE(view.Enabled[C::MethodSelector]);
    page.StartButtonClick();
    own.CurrentCycles[0].Punkt.Add() = {0, 0, 0};
    page.StartButtonClick();
    EXPECT_TRUE(view.Enabled[C::MethodSelector]);
}

TEST_F(StraightnessPageTest, SaveQueryAnswers) {
    Measured({0, 10});
    view.Answer = TSaveAnswer::Cancel;
    // Start on a finished, unsaved run asks first. Cancel means no new run and both points still
    // there.
    page.StartButtonClick();
    EXPECT_FALSE(modes.Run.Running());
    EXPECT_EQ(own.CurrentCycles[0].Punkt.Count(), 2);
    view.Answer = TSaveAnswer::Yes;
    trace.clear();
    page.NewClick();
    EXPECT_EQ(trace.front(), "save");
    EXPECT_EQ(view.Questions, 2);
    own.DataSaved = true;
    Measured({0, 10});
    // Measured marks the run as unsaved, so it is set to saved again before the menu click. The
    // count therefore stays at the two questions from Start and New.
    own.DataSaved = true;
    page.MenuClick();
    EXPECT_EQ(view.Questions, 2);  // saved: nothing asked
}

// Start, New, Menu, another method and closing the program on a finished
// run: the points go only when the file was written now or the operator
// said No; a save cancelled in its dialog or a failed write keep them.
TEST_F(StraightnessPageTest, TheRunStaysUnlessItsFileWasWrittenOrTheOperatorSaidNo) {
    // goesOn holds for No and for Yes with a written file. The fake returns false both for a
    // cancelled dialog and for a failed write, so those two rows look alike to the page. The
    // cancel row would let a save succeed, so a page that saved anyway and went on would be
    // caught.
    struct TAnswer {
        const char* name;
        TSaveAnswer answer;
        bool writes;
        bool goesOn;
    };
    const TAnswer answers[] = {
        {"yes, written", TSaveAnswer::Yes, true, true},
        {"yes, dialog cancelled", TSaveAnswer::Yes, false, false},
        {"yes, write failed", TSaveAnswer::Yes, false, false},
        {"no", TSaveAnswer::No, true, true},
        {"cancel", TSaveAnswer::Cancel, true, false},
    };
    // Each trigger performs its action and reports whether it went through: a run is going, the
    // list is empty, "menu" is the last entry, or the page's own result. Each is tried with each
    // answer on a fresh run.
    const std::pair<const char*, std::function<bool()>> triggers[] = {
        {"start", [&] { return page.StartButtonClick(), modes.Run.Running(); }},
        {"new", [&] { return page.NewClick(), own.CurrentCycles[0].Punkt.Count() == 0; }},
        {"menu", [&] { return page.MenuClick(), !trace.empty() && trace.back() == "menu"; }},
        {"method", [&] { return page.MethodChange(smWollaston, false); }},
        {"close", [&] { return page.QuerySaveStraightness(); }},
    };
    for (const auto& [triggerName, trigger] : triggers) {
        for (const TAnswer& a : answers) {
            SCOPED_TRACE(std::string(triggerName) + ": " + a.name);
            // A method change that went through leaves Wollaston behind. Without this reset the
            // next change to Wollaston would be no change, and the check for the angular method
            // would fail.
            modes.StraightnessMethod = smAngular;
            Measured({0, 10, 20});
            view.Answer = a.answer;
            view.SaveWrites = a.writes;
            view.Questions = 0;
            // Building the run writes to the trace too, and the menu trigger looks at the last
            // entry, so old entries must go.
            trace.clear();
            EXPECT_EQ(trigger(), a.goesOn);
            EXPECT_EQ(view.Questions, 1);
            if (!a.goesOn) {
                EXPECT_FALSE(modes.Run.Running());
                EXPECT_EQ(modes.StraightnessMethod, smAngular);
                ASSERT_EQ(own.CurrentCycles.Count(), 1);
                EXPECT_EQ(own.CurrentCycles[0].Punkt.Count(), 3);
                EXPECT_FALSE(own.DataSaved);
                EXPECT_EQ(std::count(trace.begin(), trace.end(), "menu"), 0);
            }
            // A start that went through leaves a run going; it is ended here so that the next
            // round begins idle.
            modes.Run.Set(false);
        }
    }
}

// Every straightness run must be asked for, also before the flatness pages
// were ever visited.
TEST_F(StraightnessPageTest, QueryAsksBeforeAnyFlatnessVisit) {
    TModeGlobals fresh;
    // The start value differs from modes 0 and 2, which the line mode tests set. The fixture's
    // globals are just as untouched here, so the query below runs with this value.
    EXPECT_EQ(fresh.FlatnessPageMode, 3);
    Measured({0, 10});
    view.Answer = TSaveAnswer::Cancel;
    EXPECT_FALSE(page.QuerySaveStraightness());
    EXPECT_EQ(view.Questions, 1);
}

// Choosing another method drops the points only after the question; Cancel
// keeps them and the selector's item.
TEST_F(StraightnessPageTest, MethodChangeAsksAndCancelKeepsData) {
    modes.StraightnessMethod = smWollaston;
    Measured({0, 10, 20});
    view.Answer = TSaveAnswer::Cancel;
    EXPECT_FALSE(page.MethodChange(sm3D, false));
    EXPECT_EQ(view.Questions, 1);
    EXPECT_EQ(modes.StraightnessMethod, smWollaston);
    // The operator has already moved the selector to 3D when the question comes, so after a cancel
    // the page has to set it back.
    EXPECT_EQ(view.MethodIndex, smWollaston);
    EXPECT_EQ(own.CurrentCycles[0].Punkt.Count(), 3);
    view.Answer = TSaveAnswer::No;
    EXPECT_TRUE(page.MethodChange(sm3D, false));
    EXPECT_EQ(modes.StraightnessMethod, sm3D);
    EXPECT_EQ(own.CurrentCycles[0].Punkt.Count(), 0);
    // The new method starts with an empty list, so the measuring buttons come back in place of the
    // results.
    EXPECT_EQ(view.ButtonPage, 0);
}

// ---- line mode --------------------------------------------------------------------------

TEST_F(StraightnessPageTest, LineModeMeasuresOneLineOfTheFlatnessRun) {
    // Line mode works on the run called lines, at the index in CurrentCycleIndex, and on no points
    // of the page's own run.
    fields.FlatnessLineMode = true;
    modes.FlatnessPageMode = 0;
    modes.FlatnessMethod = 1;
    for (int i = 0; i < 5; ++i) lines.CurrentCycles.Add().Punkt.Add() = {1, 2, 0};
    fields.CurrentCycleIndex = 2;
    page.StartButtonClick();  // no question in line mode
    EXPECT_EQ(view.Questions, 0);
    EXPECT_EQ(lines.CurrentCycles[2].Punkt.Count(), 0);
    EXPECT_EQ(lines.CurrentCycles[1].Punkt.Count(), 1);
    EXPECT_EQ(lines.CurrentCycles[3].Punkt.Count(), 1);
    EXPECT_TRUE(view.Shown(C::MeasureBack));
    EXPECT_FALSE(view.Shown(C::MeasureMenu));
    // Taken by hand into the chosen line, as the measurement would do while the run is going.
    lines.CurrentCycles[2].Punkt.Add() = {0, 0, 0};
    lines.CurrentCycles[2].Punkt.Add() = {5, 1, 0};
    page.StartButtonClick();
    EXPECT_EQ(own.CurrentCycles.Count(), 0);  // the own run untouched
    EXPECT_TRUE(view.Shown(C::ResultBack));
    EXPECT_FALSE(view.Shown(C::ResultMenu));
    EXPECT_TRUE(view.Shown(C::LinePanel));
    EXPECT_EQ(view.Layout, 2);
    // Index 2 is the third item, H3: the horizontal lines are listed before the vertical ones.
    EXPECT_EQ(view.LineItems, (std::vector<std::string>{"H1", "H2", "H3", "V1", "V2"}));
    EXPECT_EQ(view.LineIndex, 2);
    trace.clear();
    page.BackClick();
    // The complete trace is one entry, so going back from a finished line asks for no save and
    // does not pass through the main menu.
    EXPECT_EQ(trace, TTrace{"flatness"});
}

TEST(StraightnessLines, ItemsByFlatnessModeAndMethod) {
    // Modes 1 and 2 have two lines whatever the last two arguments say. Mode 0 has eight numbered
    // lines with method 0, while method 1 builds its names from those arguments: 1 and 2 give H1,
    // V1, V2.
    EXPECT_EQ(StraightnessLineItems(1, 1, 3, 3), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(StraightnessLineItems(2, 0, 3, 3), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(StraightnessLineItems(0, 0, 3, 3), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(StraightnessLineItems(0, 1, 1, 2), (std::vector<std::string>{"H1", "V1", "V2"}));
}

// ---- reference points -------------------------------------------------------------------

TEST(StraightnessReference, ClickedPointReplacesTheNearerOne) {
    struct Case {
        int first, last, v, wantFirst, wantLast;
    };
    // With points 0 and 5, a click on 1 is 1 away from the first and 4 from the last, so the first
    // moves. With 2 and 6, a click on 8 is 6 and 2 away, so the last moves. While last is -1 there
    // is no distance to compare, and a click past the first point sets it.
    const Case cases[] = {
        {0, -1, 0, 0, -1},  // after entry a click on point 0 changes nothing
        {0, -1, 5, 0, 5},  // the second reference point
        {0, 5, 1, 1, 5},  // nearer the first
        {0, 6, 3, 0, 3},  // a tie moves the last
        {2, 6, 8, 2, 8},
    };
    for (const Case& c : cases) {
        // Working copies, because the choice is written back through these two arguments and the
        // row must stay as it is for the checks.
        int f = c.first, l = c.last;
        ChooseReferencePoint(c.v, f, l);
        EXPECT_EQ(f, c.wantFirst) << c.v;
        EXPECT_EQ(l, c.wantLast) << c.v;
    }
}

TEST_F(StraightnessPageTest, ClickOnAPointRedrawsAgainstTheNewLine) {
    modes.StraightnessMethod = smWollaston;
    Measured({0, 10, 20, 30});
    // The line rises by 0.001 per unit of position, so this point would be 0.03. The reference
    // through points 0 and 2 still gives 0.03 at position 30, which leaves 0.05 - 0.03 = 0.02.
    own.CurrentCycles[0].Punkt[3].Xa = 0.05;
    page.PointClick(2);
    EXPECT_EQ(own.StraightnessRefLast, 2);
    // Through points 0 and 2: point 3 sits 0.02 above the line.
    EXPECT_NEAR(own.StraightnessCycles[0].Punkt[3].Xa, 0.02, 1e-12);
    EXPECT_NEAR(own.StraightnessCycles[0].Punkt[1].Xa, 0, 1e-12);
}

// ---- spans ------------------------------------------------------------------------------

TEST(StraightnessSpans, Texts) {
    TUnitSettings units;
    const TFormatSettings fs = TFormatSettings::Invariant();
    // A minimum above the maximum means that no point was found. Both are left out of the text and
    // the span stands alone.
    EXPECT_EQ(StraightnessSpanText(1e12, -1e12, 0, smWollaston, units, fs), "Ds: 0.0 \u00B5m");
    // Lengths are held in millimetres and shown in micrometres: -0.0012 becomes -1.2 and the span
    // 0.0042 becomes 4.2.
    EXPECT_EQ(StraightnessSpanText(-0.0012, 0.0030, 0.0042, smAngular, units, fs),
              "Min: -1.2 \u00B5m  Max: 3.0 \u00B5m  Ds: 4.2 \u00B5m");
    units.AngleUnit = 0;
    // Angles are held in arc seconds. One decimal is shown and halves are rounded away from zero,
    // so 2.25 gives 2.3 and 3.25 gives 3.3.
    EXPECT_EQ(StraightnessSpanText(-1, 2.25, 3.25, smPitchYaw, units, fs),
              "Min: -1.0 asec  Max: 2.3 asec  Ds: 3.3 asec");
    units.AngleUnit = 1;
    // One arc second is 4.8481 microradians, shown with four decimals. The span is converted even
    // when there is no minimum or maximum to show.
    EXPECT_EQ(StraightnessSpanText(1e12, -1e12, 1, smPitchYaw, units, fs), "Ds: 4.8481 \u03BCrad");
}

// ---- the grid ---------------------------------------------------------------------------

TEST(StraightnessGrid, Widths) {
    // The columns must fill the width exactly. 301 / 3 is 100 with 1 left over, which goes to the
    // last column.
    EXPECT_EQ(StraightnessGridWidths(sm3D, 301), (std::array<int, 3>{100, 100, 101}));
    // With two columns the odd pixel goes to the second, and the third gets no width.
    EXPECT_EQ(StraightnessGridWidths(smAngular, 301), (std::array<int, 3>{150, 151, 0}));
    // A grid without width gives zeros, not negative widths.
    EXPECT_EQ(StraightnessGridWidths(smPitchYaw, 0), (std::array<int, 3>{0, 0, 0}));
}

// The measuring bar's acceptance controls by the acceptance chosen: the
// accept button with manual acceptance during a run; the time label and
// edit with timed acceptance, or with manual in the 3D method; the time bar
// with timed acceptance during a run.
TEST(StraightnessAcceptance, ControlsByAcceptanceRunAndMethod) {
    enum TChoice { Automatic, Timed, Manual };
    struct TCase {
        TChoice choice;
        bool running;
        uint8_t method;
        // Listed as accept button, time label with its edit, and time bar.
        TStraightnessAcceptance shown;
    };
    const TCase cases[] = {
        {Automatic, false, smAngular, {false, false, false}},
        {Automatic, true, smAngular, {false, false, false}},
        {Automatic, true, sm3D, {false, false, false}},
        {Manual, false, smAngular, {false, false, false}},
        {Manual, true, smAngular, {true, false, false}},
        {Manual, false, sm3D, {false, true, false}},
        {Manual, true, sm3D, {true, true, false}},
        {Manual, true, smWollaston, {true, false, false}},
        {Timed, false, smAngular, {false, true, false}},
        {Timed, true, smAngular, {false, true, true}},
        {Timed, true, sm3D, {false, true, true}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.choice) + (c.running ? " running" : " idle") + " method " +
                     std::to_string(c.method));
        const TStraightnessAcceptance shown =
            StraightnessAcceptanceControls(c.choice == Manual, c.choice == Timed, c.running, c.method);
        EXPECT_EQ(shown.Accept, c.shown.Accept);
        EXPECT_EQ(shown.Time, c.shown.Time);
        EXPECT_EQ(shown.TimeBar, c.shown.TimeBar);
    }
}

TEST_F(StraightnessPageTest, GridClickCyclesTheFirstColumnOnlyWhileIdle) {
    Enter(smWollaston);
    page.StartButtonClick();
    // A run is going, so this click must leave the mode at 0.
    page.GridClick();
    EXPECT_EQ(fields.DeviationGridMode, 0);
    // This second Start click stops the run. From here the clicks step through 1 and 2 and wrap
    // round to 0.
    page.StartButtonClick();
    for (int want : {1, 2, 0}) {
        page.GridClick();
        EXPECT_EQ(fields.DeviationGridMode, want);
    }
}

// ---- deletion ---------------------------------------------------------------------------

TEST_F(StraightnessPageTest, DeletionKeepsTwoPointsAndRebuilds) {
    Measured({0, 10});
    const int redraws = view.Redraws;
    // false asks for the last point and true for the first. With two points left nothing is
    // removed, since fewer would not make a line, but the chart is still redrawn.
    page.DeletePoint(false);
    EXPECT_EQ(own.CurrentCycles[0].Punkt.Count(), 2);
    EXPECT_GT(view.Redraws, redraws);
    Measured({20, 0, 10});
    // "First" goes by position, not by the order taken: the point at 0 is removed and not the one
    // at 20, which was measured first.
    page.DeletePoint(true);
    ASSERT_EQ(own.CurrentCycles[0].Punkt.Count(), 2);
    EXPECT_EQ(own.CurrentCycles[0].Punkt[0].Dystans, 10);
    // The taken-order list is replaced by the sorted one.
    EXPECT_EQ(own.StraightnessRawCycles[0].Punkt[0].Dystans, 10);
}

// A deleted point must not leave a reference point beyond the list: the
// reduced line would come out empty.
TEST_F(StraightnessPageTest, ReferencePointsFollowADeletion) {
    modes.StraightnessMethod = smWollaston;
    Measured({0, 10, 20, 30, 40});
    // The order of these clicks matters. 4 first gives points 0 and 4, and 1 is then nearer the
    // first. Clicking 1 first would set the last point to 1, and the click on 4 would merely move
    // it, leaving the first at 0.
    page.PointClick(4);
    page.PointClick(1);
    ASSERT_EQ(own.StraightnessRefFirst, 1);
    ASSERT_EQ(own.StraightnessRefLast, 4);
    page.DeletePoint(false);
    // Four points are left, with indices 0 to 3, so the old 4 would lie beyond the list.
    EXPECT_EQ(own.StraightnessRefLast, 3);
    EXPECT_EQ(own.StraightnessCycles[0].Punkt.Count(), 4);
    page.DeletePoint(true);
    // Removing the first point shifts the indices down by one: 1 and 3 become 0 and 2, and the
    // reference stays on the same two points.
    EXPECT_EQ(own.StraightnessRefFirst, 0);
    EXPECT_EQ(own.StraightnessRefLast, 2);
    ASSERT_EQ(own.StraightnessCycles[0].Punkt.Count(), 3);
    // The bare span is the text of a line without points. This line still has three, so a minimum
    // and maximum belong in it.
    EXPECT_NE(view.SpanV, "Ds: 0.0 \u00B5m");
}

// ---- mirroring --------------------------------------------------------------------------

TEST(StraightnessMirror, ModesAboutMiddleAndAxis) {
    struct Case {
        int mode;
        bool middle;
        std::vector<TPunktItem> in, out;
    };
    const std::vector<TPunktItem> line = {{0, 1, 0}, {100, 2, 0}, {200, 4, 0}};
    // Mode 0 mirrors positions, 1 the Xa and 2 the Xr values. About the middle, positions 0, 100,
    // 200 stay in place and their values swap ends; otherwise positions change sign and the list
    // is turned round to keep them rising. Values 1, 2, 6 become 5, 4, 0 about the middle, each
    // being 6 minus the old one, and -1, -2, -6 about the axis.
    const Case cases[] = {
        {0, true, line, {{0, 4, 0}, {100, 2, 0}, {200, 1, 0}}},
        {0, false, line, {{-200, 4, 0}, {-100, 2, 0}, {0, 1, 0}}},
        {1, true, {{0, 1, 0}, {1, 2, 0}, {2, 6, 0}}, {{0, 5, 0}, {1, 4, 0}, {2, 0, 0}}},
        {1, false, {{0, 1, 0}, {1, 2, 0}, {2, 6, 0}}, {{0, -1, 0}, {1, -2, 0}, {2, -6, 0}}},
        {2, true, {{0, 0, 1}, {1, 0, 2}, {2, 0, 6}}, {{0, 0, 5}, {1, 0, 4}, {2, 0, 0}}},
        {2, false, {{0, 0, 1}, {1, 0, 2}, {2, 0, 6}}, {{0, 0, -1}, {1, 0, -2}, {2, 0, -6}}},
    };
    for (const Case& c : cases) {
        TPunkt p;
        for (const TPunktItem& i : c.in) p.Add() = i;
        ASSERT_TRUE(MirrorPoints(p, c.mode, c.middle));
        ASSERT_EQ(p.Count(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i], c.out[static_cast<size_t>(i)]) << c.mode << c.middle << i;
    }
    TPunkt empty;
    // An empty list has nothing to mirror, which is reported as false in each mode.
    for (int mode : {0, 1, 2}) EXPECT_FALSE(MirrorPoints(empty, mode, true));
}

TEST_F(StraightnessPageTest, MirrorAppliesTheChoiceToTheTakenOrderToo) {
    modes.StraightnessMethod = smWollaston;
    Measured({20, 0, 10});
    mirror.Middle = false;
    page.MirrorClick(1);
    EXPECT_EQ(mirror.Shown, 1);
    // Sorted, the point at 20 has index 2. Its Xa of 0.02 changes sign because the mirroring is
    // about the axis.
    EXPECT_DOUBLE_EQ(own.CurrentCycles[0].Punkt[2].Xa, -0.02);
    // Mirroring values moves no positions, so the point taken first, at 20, still heads this list.
    EXPECT_DOUBLE_EQ(own.StraightnessRawCycles[0].Punkt[0].Dystans, 20);
    mirror.Confirm = false;
    page.MirrorClick(0);
    // Had the cancelled dialog been obeyed, the positions would have been negated and the list
    // would begin with -20.
    EXPECT_EQ(own.CurrentCycles[0].Punkt[0].Dystans, 0);
}

// A line read from a file counts as saved; a point deleted or the line
// mirrored is an edit, lost on leaving unless the line then counts as
// unsaved. A mirror cancelled or a line of two points changes nothing.
TEST_F(StraightnessPageTest, AnEditMakesASavedLineUnsaved) {
    struct Case {
        const char* edit;
        std::initializer_list<double> positions;
        bool confirm, unsaved;
    };
    // The third row has just two points, so its deletion is refused and the line stays saved. The
    // last row cancels the mirror dialog. confirm has no bearing on the deletions.
    const Case cases[] = {
        {"first", {0, 10, 20}, true, true},  {"last", {0, 10, 20}, true, true},
        {"last", {0, 10}, true, false},      {"mirror", {0, 10, 20}, true, true},
        {"mirror", {0, 10, 20}, false, false},
    };
    for (const Case& c : cases) {
        modes.StraightnessMethod = smWollaston;
        Measured(c.positions);
        // Puts the run in the state it has after a file was read, so that a change of the flag
        // must come from the edit.
        own.DataSaved = true;
        mirror.Confirm = c.confirm;
        const std::string edit = c.edit;
        if (edit == "mirror") page.MirrorClick(1);
        else page.DeletePoint(edit == "first");
        EXPECT_EQ(own.DataSaved, !c.unsaved) << edit << " of " << c.positions.size();
    }
}

// ---- files through the page -------------------------------------------------------------

// Reference points chosen on one line belong to it: a file read afterwards
// is referenced to its own end points, also when it is shorter than the
// line the points were chosen on.
TEST_F(StraightnessPageTest, AFileReadIsReferencedToItsOwnEndPoints) {
    // The process id in the name keeps test processes that run at the same time from sharing a
    // file.
    const std::string file = ::testing::TempDir() + "/qmx_ref_" + std::to_string(::getpid()) + ".dt4";
    modes.StraightnessMethod = smWollaston;
    Measured({0, 10, 20, 30});
    own.CurrentCycles[0].Punkt[1].Xa = 0.04;  // 0.03 above the end-point line
    page.ShowStraightnessResults();
    // false writes the measurement file; true writes the text export, under the name from the save
    // dialog.
    page.WriteStraightnessFile(file, false);

    Measured({0, 10, 20, 30, 40, 50, 60, 70});
    // The clicks below rely on starting from 0 and -1: 6 becomes the last point, then 2 is nearer
    // the first and replaces it.
    own.ResetReference();
    page.PointClick(6);
    page.PointClick(2);
    ASSERT_EQ(std::pair(own.StraightnessRefFirst, own.StraightnessRefLast), std::pair(2, 6));
    // The file has four points. A last reference point still at 6 would lie outside them and leave
    // no line to refer to.
    page.ReadStraightnessFile(file);
    EXPECT_EQ(std::pair(own.StraightnessRefFirst, own.StraightnessRefLast), std::pair(0, -1));
    const TPunkt& reduced = own.StraightnessCycles[0].Punkt;
    ASSERT_EQ(reduced.Count(), 4);
    // The second point was lifted to 0.04, and the line through the ends gives 0.01 at position
    // 10, so 0.03 remains.
    const double expected[4] = {0, 0.03, 0, 0};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(reduced[i].Xa, expected[i], 1e-12) << i;
    std::remove(file.c_str());
}

// Preview and Print follow the points a file read brings, on the page's own
// run and into an empty line of a flatness-family run.
TEST_F(StraightnessPageTest, AFileReadIntoAnEmptyPageOrLineOffersPreviewAndPrint) {
    const std::string file = ::testing::TempDir() + "/qmx_offer_" + std::to_string(::getpid()) + ".dt4";
    modes.StraightnessMethod = smWollaston;
    Measured({0, 10, 20});
    page.WriteStraightnessFile(file, false);
    // The same file goes first into the page's own run and then into a line of the other one.
    for (const bool lineMode : {false, true}) {
        SCOPED_TRACE(lineMode);
        fields.FlatnessLineMode = lineMode;
        if (lineMode) {
            modes.FlatnessPageMode = 0;
            modes.FlatnessMethod = 1;
            for (int i = 0; i < 4; ++i) lines.CurrentCycles.Add();
            fields.CurrentCycleIndex = 2;
        } else {
            // Empties the run that was just written, because the measurement would otherwise leave
            // points to print.
            page.PrepareStraightnessRun();
        }
        page.LineChange(fields.CurrentCycleIndex);  // the empty line chosen: nothing to print
        // Both buttons were enabled by an earlier step, so they must be seen off here; otherwise
        // the checks after the read could pass on what was left over.
        ASSERT_FALSE(view.Enabled[C::Print]);
        ASSERT_FALSE(view.Enabled[C::Preview]);
        page.ReadStraightnessFile(file);
        const TStraightnessRun& run = lineMode ? lines : own;
        ASSERT_EQ(run.CurrentCycles[fields.CurrentCycleIndex].Punkt.Count(), 3);
        EXPECT_TRUE(view.Enabled[C::Print]);
        EXPECT_TRUE(view.Enabled[C::Preview]);
    }
    std::remove(file.c_str());
}

// A Wollaston line offered to a 3D squareness run is refused with both
// methods named, and the line, its view and the method stay.
TEST_F(StraightnessPageTest, ALineOfOtherOpticsIsRefusedNamingBothMethods) {
    const std::string file = ::testing::TempDir() + "/qmx_optics_" + std::to_string(::getpid()) + ".dt4";
    modes.StraightnessMethod = smWollaston;
    Measured({0, 10, 20});
    page.WriteStraightnessFile(file, false);
    fields.FlatnessLineMode = true;
    modes.FlatnessPageMode = 2;
    // Changed after the file was written, so the file names Wollaston while the run it is offered
    // to is 3D.
    modes.StraightnessMethod = sm3D;
    lines.CurrentCycles.Add();
    lines.CurrentCycles.Add().Punkt.Add() = {0, 0.001, 0.002};
    fields.CurrentCycleIndex = 1;
    // The placeholders are filled in order, the file's method and then the run's. The method names
    // come out as their keys because they have no entry in Texts.
    view.Texts["ErrLiniaInnaOptyka"] = "line by %s, run by %s";
    trace.clear();
    // Stands for the measuring view. A file that is accepted would switch this to 1.
    view.ButtonPage = 0;
    page.ReadStraightnessFile(file);
    EXPECT_EQ(trace, (TTrace{"error text line by InfoWoll, run by Info3D"}));
    EXPECT_EQ(modes.StraightnessMethod, sm3D);
    EXPECT_EQ(view.ButtonPage, 0);
    ASSERT_EQ(lines.CurrentCycles[1].Punkt.Count(), 1);
    EXPECT_DOUBLE_EQ(lines.CurrentCycles[1].Punkt[0].Xr, 0.002);
    std::remove(file.c_str());
}

TEST_F(StraightnessPageTest, FilesReportTheirFailuresAndShowTheResultsOfAFileRead) {
    const std::string folder = ::testing::TempDir();
    const std::string file = folder + "/qmx_page_" + std::to_string(::getpid()) + ".dt4";
    modes.StraightnessMethod = smPitchYaw;
    fileAngleUnit = 1;
    Measured({0, 10});
    trace.clear();
    page.WriteStraightnessFile(file, false);
    // Then the results view, whatever happened.
    EXPECT_EQ(trace, (TTrace{"recent " + file, "stop signal", "page 7/1"}));
    EXPECT_TRUE(own.DataSaved);
    // The variant joins the method and the angle unit, so pitch/yaw with unit 1 is written as
    // "41". Reading it back below must restore both.
    EXPECT_EQ(fileHeader.Wariant, "41");

    // Method and unit are set to other values first, so that finding pitch/yaw and unit 1
    // afterwards proves that they came from the file.
    modes.StraightnessMethod = smAngular;
    fileAngleUnit = 0;
    view.ButtonPage = 0;
    page.ReadStraightnessFile(file);
    EXPECT_EQ(modes.StraightnessMethod, smPitchYaw);
    EXPECT_EQ(fileAngleUnit, 1);
    EXPECT_EQ(view.MethodIndex, smPitchYaw);
    EXPECT_EQ(view.ButtonPage, 1);

    trace.clear();
    view.ButtonPage = 0;
    page.ReadStraightnessFile(folder + "/no such file.dt4");
    EXPECT_EQ(trace.front(), "error ErrBladOdczPlikDane");
    EXPECT_EQ(view.ButtonPage, 0);  // a refused file leaves the view as it was
    EXPECT_EQ(own.CurrentCycles[0].Punkt.Count(), 2);

    // The export goes to this name and not to the one passed in, so a folder that does not exist
    // makes it fail although the other path is writable.
    view.ExportName = folder + "/no/such/dir/x.txt";
    trace.clear();
    page.WriteStraightnessFile(file, true);
    // The error is the one entry, so a failed export is not added to the recent files.
    EXPECT_EQ(trace, TTrace{"error ErrBladZapPlikDane"});
    std::remove(file.c_str());
}

// A link open without the head started up streams nothing: Start says how
// to start the head and starts no run.
TEST_F(StraightnessPageTest, StartOverALinkWhoseHeadIsNotStartedRefuses) {
    Enter(smWollaston);
    // Set after the entry, so the page was entered normally and the refusal comes from the Start
    // click itself.
    head.Ready = false;
    trace.clear();
    page.StartButtonClick();
    EXPECT_FALSE(modes.Run.Running());
    // Nothing but the message is recorded: the head is sent no command before the click gives up.
    EXPECT_EQ(trace, (TTrace{"error ErrStartGlowicaNieUruchomiona"}));
}

}  // namespace
}  // namespace qmx::test
