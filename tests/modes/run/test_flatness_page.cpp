// The flatness-map, parallelism and squareness page without its window: the
// three buttons, the method list, the selector layout, the line choice,
// Measure, Menu and the save question, re-application, the angle, the files
// through the page and the mouse view, on a recording view, written from the
// page's description.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "core/language.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/message_boxes.h"
#include "modes/run/flatness/flatness_page.h"
#include "modes/run/flatness_page_fakes.h"
#include "platform/rtl/dialogs.h"
#include "test_util/run_command.h"

namespace qmx::test {
namespace {

namespace fs = std::filesystem;
using C = TFlatnessControl;

// GoogleTest builds a new fixture for each TEST_F, so tests share no state. Within a test the
// loops reuse the same page, run and view, which is why cases set or clear what an earlier case
// may have left behind.
class FlatnessPage : public ::testing::Test {
protected:
    FlatnessPage() {
        // The process id keeps test programs that run at the same time out of each other's folder.
        // Within one process the name repeats, which works because the destructor removes the
        // folder after each test.
        folder = fs::temp_directory_path() / ("qmx_flatpage_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        fileCtx.ProgramMode = pgFlatness;
        fileCtx.ApplyHeader = [this](const TNaglowekPliku& h) { header = h; };
    }
    ~FlatnessPage() override {
        // The overload that fills an error code does not throw on a failed removal. An exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::string Path(const std::string& name) const { return (folder / name).string(); }
    // A line of n points along 0..100 mm rising by slope (mm per mm) in Xa
    // and Xr.
    void Measure(int line, int n, double slope) {
        TPunkt& p = run.Lines.CurrentCycles[line].Punkt;
        p.Clear();
        for (int i = 0; i < n; ++i) {
            // n must be at least 2: n = 5 gives 0, 25, 50, 75 and 100 mm, while n = 1 would divide
            // zero by zero and store a NaN.
            const double d = 100.0 * i / (n - 1);
            // Each odd point is lifted by 0.001 mm in Xa only, so Xa is not a perfect line while
            // Xr is. With n = 5 the lifts sit at 25 and 75 mm, symmetrical about the middle, and
            // leave a least-squares slope unchanged.
            p.Add() = {d, slope * d + (i % 2 ? 0.001 : 0), slope * d};
        }
        // Marks the lines as unsaved, which is what makes a later method change or Menu put the
        // save question.
        run.SetSaved(false);
    }
    std::string LanguageText(const char* key) const { return language.GetLanguageText(key); }

    fs::path folder;
    TModeGlobals modes;
    TMainFields fields;
    TFlatnessRun run;
    TLanguage language{std::string(QMX_SOURCE_DIR) + "/data/Languages"};
    TUnitSettings units;
    TScriptedDialogs dialogs;
    // Built from dialogs and language, so it must stay declared after both: members are
    // initialised in the order of declaration.
    TMessageBoxes boxes{dialogs, language};
    std::array<int, 2> grid{3, 3};
    double standardError = 0;
    TNaglowekPliku header;
    bool positioning3D = false;
    int angleUnit = 0;
    TMeasurementFileContext fileCtx{header, positioning3D, angleUnit};
    TFakeFlatnessView view;
    // Declared last because it is built from nearly everything above. The lambdas read grid and
    // standardError when they are called, so a test may change either after construction and the
    // page works with the new value.
    TFlatnessPage page{{modes, fields, run, language, units, boxes, [this] { return grid; },
                        [this](int h, int v) {
                            grid = {h, v};
                        },
                        [this] { return standardError; }, [this] { return fileCtx; }, nullptr, nullptr},
                       view};
};

TEST_F(FlatnessPage, EachButtonSetsUpItsMeasurement) {
    struct Case {
        const char* name;
        void (TFlatnessPage::*button)();
        // The method in force before the button is pressed. The map replaces 2 by its own 0,
        // parallelism replaces 0, which its list does not offer, by 2, and squareness keeps 1
        // because Wollaston is one of its two methods.
        uint8_t methodBefore;
        uint8_t method, kind, pageMode;
        std::vector<std::string> items;
        int index;
        bool listEnabled;
        const char* caption;
    } const cases[] = {
        {"map", &TFlatnessPage::MenuMapaPlaskosciClick, 2, 0, 3, 0, {"InfoKatowa"}, 0, false, "CapMapPlas"},
        {"parallelism 3D",
         &TFlatnessPage::RownolegloscClick,
         0,
         2,
         0,
         1,
         {"InfoWoll", "Info3D"},
         1,
         true,
         "CapRownolegl"},
        {"squareness keeps Wollaston",
         &TFlatnessPage::ProstopadloscClick,
         1,
         1,
         9,
         2,
         {"InfoWoll", "Info3D"},
         0,
         true,
         "CapProstopadl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modes.StraightnessMethod = c.methodBefore;
        // A marker value. The squareness case expects the 9 to be still there, so a button that
        // keeps the method also leaves the kind alone; the other two cases expect 3 and 0 in its
        // place.
        modes.MeasurementKind.Set(9);
        modes.Run.Set(true);
        fields.CurrentCycleIndex = 1;
        run.Lines.CurrentCycles.Clear();
        run.Lines.CurrentCycles.Add().Punkt.Add() = {0, 1, 1};
        fields.FlatnessLineMode = false;
        modes.MethodChoiceFixed = false;
        (page.*c.button)();
        EXPECT_TRUE(fields.FlatnessLineMode);
        EXPECT_EQ(modes.StraightnessMethod, c.method);
        EXPECT_EQ(modes.MeasurementKind, c.kind);
        EXPECT_EQ(modes.FlatnessPageMode, c.pageMode);
        EXPECT_EQ(view.MethodItems, c.items);
        EXPECT_EQ(view.MethodIndex, c.index);
        EXPECT_EQ(view.Enabled[C::MethodList], c.listEnabled);
        EXPECT_TRUE(modes.MethodChoiceFixed);
        EXPECT_FALSE(modes.Run.Running());
        EXPECT_EQ(fields.CurrentCycleIndex, 0);
        EXPECT_EQ(view.Caption, c.caption);
        // The one cycle planted above must have given way to the full set of lines. This is an
        // ASSERT so that a wrong count ends the test before the map is asked for data.
        ASSERT_EQ(run.Lines.CurrentCycles.Count(), kFlatnessLineCount);
        EXPECT_FALSE(page.Map().FlatnessHasData());
        // Page mode 0 is the map with its single chart; modes 1 and 2 show two line charts and the
        // angle instead.
        const bool two = c.pageMode != 0;
        EXPECT_EQ(view.Visible[C::MapChart], !two);
        EXPECT_EQ(view.Visible[C::AngleLabel], two);
        EXPECT_EQ(view.Visible[C::AxisChart2], two);
        EXPECT_EQ(view.LayoutMode, c.pageMode);
    }
}

TEST_F(FlatnessPage, WollastonLocksBothAxesVerticalAnd3DFreesThem) {
    page.RownolegloscClick();
    // A mixed choice, so that the lock shows: Wollaston has to turn the first axis to vertical as
    // well.
    view.Vertical = {false, true};
    // The argument is the position in the method list, not the method number: 0 selects method 1
    // and 1 selects method 2.
    ASSERT_TRUE(page.MethodChange(0));
    EXPECT_EQ(modes.StraightnessMethod, 1);
    EXPECT_EQ(modes.MeasurementKind, 4);
    EXPECT_EQ(view.Vertical, (std::array<bool, 2>{true, true}));
    EXPECT_FALSE(view.Enabled[C::AxisChoice1]);
    EXPECT_FALSE(view.Enabled[C::AxisChoice2]);
    EXPECT_EQ(view.MethodIndex, 0);

    ASSERT_TRUE(page.MethodChange(1));
    EXPECT_EQ(modes.StraightnessMethod, 2);
    EXPECT_EQ(modes.MeasurementKind, 0);
    EXPECT_TRUE(view.Enabled[C::AxisChoice1]);
    EXPECT_TRUE(view.Enabled[C::AxisChoice2]);
    EXPECT_EQ(view.Vertical, (std::array<bool, 2>{true, true}));  // kept, not reset
    view.Vertical = {false, false};
    // Choosing 3D again while it is in force must not touch the axes either, so the two horizontal
    // choices survive.
    page.MethodChange(1);
    EXPECT_EQ(view.Vertical, (std::array<bool, 2>{false, false}));
    EXPECT_EQ(view.MethodIndex, 1);
}

// Switching the method starts a new measurement: unsaved lines are asked
// for first, and Cancel keeps them with the list on the method in force.
TEST_F(FlatnessPage, MethodChangeAsksBeforeClearingUnsavedLines) {
    page.ProstopadloscClick();  // 3D
    Measure(0, 5, 0.001);
    // The answer is queued before the call, because the scripted dialog has to reply while
    // MethodChange is still running.
    dialogs.AnswerMessage(mrCancel);
    EXPECT_FALSE(page.MethodChange(0));
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].Text, LanguageText("InfoPomNieZap"));
    EXPECT_EQ(run.Lines.CurrentCycles[0].Punkt.Count(), 5);
    EXPECT_EQ(modes.StraightnessMethod, 2);
    EXPECT_EQ(view.MethodIndex, 1);

    dialogs.AnswerMessage(mrNo);
    EXPECT_TRUE(page.MethodChange(0));
    EXPECT_EQ(run.Lines.CurrentCycles[0].Punkt.Count(), 0);
    EXPECT_EQ(modes.StraightnessMethod, 1);
    // Without unsaved lines nothing is asked.
    EXPECT_TRUE(page.MethodChange(1));
    // The two requests are those answered with Cancel and No. The last change found nothing
    // unsaved, because the one before it had emptied the lines.
    EXPECT_EQ(dialogs.Requests().size(), 2u);
}

TEST_F(FlatnessPage, SelectorsFollowModeAndMethod) {
    struct Case {
        const char* name;
        uint8_t pageMode, method;
        std::array<int, 2> grid;
        std::vector<TFlatnessSelector> expected;
    };
    std::vector<TFlatnessSelector> envelope;
    // The eight envelope lines are laid out in pairs: i = 5 gives index 5, caption "InfoOs &6" and
    // place 2, 1.
    for (int i = 0; i < 8; ++i) envelope.push_back({i, "InfoOs &" + std::to_string(i + 1), i / 2, i % 2});
    const std::vector<TFlatnessSelector> two{{0, "InfoOs &1", 0, 0}, {1, "InfoOs &2", 0, 1}};
    // The index runs on from the H lines to the V lines while the caption numbers start again.
    // With 4 H lines, V1 has index 4 and V5 has index 8, and that same index picks the cycle of
    // the line.
    const std::vector<TFlatnessSelector> grid45{
        {0, "InfoOs H&1", 0, 0}, {1, "InfoOs H&2", 1, 0}, {2, "InfoOs H&3", 2, 0},
        {3, "InfoOs H&4", 3, 0}, {4, "InfoOs V&1", 0, 1}, {5, "InfoOs V&2", 1, 1},
        {6, "InfoOs V&3", 2, 1}, {7, "InfoOs V&4", 3, 1}, {8, "InfoOs V&5", 4, 1}};
    // The third case sets the grid method and 4 x 5 on the squareness page and still expects two
    // selectors: the grid setting counts only in page mode 0.
    const Case cases[] = {
        {"envelope map", 0, 0, {3, 3}, envelope},
        {"parallelism", 1, 0, {3, 3}, two},
        {"squareness on a grid setting", 2, 1, {4, 5}, two},
        {"grid 4 x 5", 0, 1, {4, 5}, grid45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modes.FlatnessPageMode = c.pageMode;
        modes.FlatnessMethod = c.method;
        grid = c.grid;
        // The modes were written directly, without a button, so the page has to be shown again
        // before the view receives the new selectors.
        page.ShowFlatnessPage(true);
        EXPECT_EQ(view.Selectors, c.expected);
    }
}

TEST_F(FlatnessPage, LineIndexBeyondTheSelectorsGoesToZero) {
    struct Case {
        uint8_t pageMode, method;
        // Each page is tried on both sides of its last line. Parallelism keeps 1 and resets 2, the
        // envelope map keeps 7 and resets 8, and the 4 x 5 grid with its nine lines keeps 8 and
        // resets 15.
        int index, expected;
    } const cases[] = {{1, 0, 1, 1}, {1, 0, 2, 0}, {0, 0, 7, 7}, {0, 0, 8, 0}, {0, 1, 15, 0}, {0, 1, 8, 8}};
    grid = {4, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pageMode) + "/" + std::to_string(c.index));
        modes.FlatnessPageMode = c.pageMode;
        modes.FlatnessMethod = c.method;
        fields.CurrentCycleIndex = c.index;
        page.ShowFlatnessPage(true);
        EXPECT_EQ(fields.CurrentCycleIndex, c.expected);
        // The corrected index must reach the checked selector and the line marked in the layout
        // picture too, or the screen would name another line than the one measured.
        EXPECT_EQ(view.Checked, c.expected);
        EXPECT_EQ(view.LayoutLine, c.expected);
    }
}

TEST_F(FlatnessPage, PictureClickTakesTheNearestShownLine) {
    page.RownolegloscClick();
    page.PictureClick(1);
    EXPECT_EQ(fields.CurrentCycleIndex, 1);
    EXPECT_TRUE(view.SelectorsEnabled);
    page.PictureClick(5);  // not shown in parallelism: the choice stays
    EXPECT_EQ(fields.CurrentCycleIndex, 1);
    page.SelectorClick(0);
    EXPECT_EQ(fields.CurrentCycleIndex, 0);
}

TEST_F(FlatnessPage, MeasureSendsTheLineToTheStraightnessPage) {
    page.MenuMapaPlaskosciClick();
    Measure(3, 4, 0);
    // Chooses the line that was just given four points, so that Measure is first tried on a line
    // that already holds data.
    page.SelectorClick(3);
    page.MeasureClick();
    // The first number is the straightness method in force: 0 here, then 2 and 1 below. The second
    // is 1 for this filled line, and 0 below, after the parallelism button has emptied the lines.
    EXPECT_EQ(view.Measured, (std::array<int, 2>{0, 1}));
    page.RownolegloscClick();  // 3D
    page.MeasureClick();
    EXPECT_EQ(view.Measured, (std::array<int, 2>{2, 0}));
    page.MethodChange(0);
    page.MeasureClick();
    EXPECT_EQ(view.Measured, (std::array<int, 2>{1, 0}));
}

TEST_F(FlatnessPage, MenuLeavesOnlyWhenBothQuestionsAllow) {
    struct Case {
        const char* name;
        bool leave;
        // Empty where the first question already keeps the operator on the page, so that the save
        // question is never reached and needs no answer.
        std::optional<TModalResult> answer;  // the save question, when asked
        bool left;
    } const cases[] = {
        {"running measurement kept", false, std::nullopt, false},
        {"save question cancelled", true, mrCancel, false},
        {"not saved", true, mrNo, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.ProstopadloscClick();
        Measure(0, 3, 0);
        view.Leave = c.leave;
        view.MainMenu = 0;
        view.StraightnessMethods = false;
        if (c.answer) dialogs.AnswerMessage(*c.answer);
        page.MenuClick();
        EXPECT_EQ(view.MainMenu, c.left ? 1 : 0);
        // Modes 0 to 2 are the three pages; 3 is what a completed leave sets. A refused leave must
        // keep squareness, which is 2.
        EXPECT_EQ(modes.FlatnessPageMode, c.left ? 3 : 2);
        EXPECT_EQ(modes.MethodChoiceFixed, !c.left);
        EXPECT_EQ(view.StraightnessMethods, c.left);
    }
    // No queued answer may be left over. This proves that the save question was really put in the
    // two cases that supply one.
    EXPECT_EQ(dialogs.PendingAnswers(), 0u);
}

// Apply re-applies with force when a setting changes how the run shown is
// read: the map starts as an empty map; squareness (and parallelism), whose
// setting is the straightness method, start anew as themselves under the
// method now in force, never as a map.
TEST_F(FlatnessPage, ReapplyWithForceStartsTheRunAnewAsItself) {
    page.ProstopadloscClick();
    Measure(0, 3, 0);
    run.SetSaved(true);
    // Without force the page is only shown again: the mode and the three points stay.
    page.ReapplyFlatnessPage(false);
    EXPECT_EQ(modes.FlatnessPageMode, 2);
    EXPECT_EQ(run.Lines.CurrentCycles[0].Punkt.Count(), 3);
    // Changes the setting behind the page's back, without MethodChange, so only the forced
    // re-application can bring the page into line with it.
    modes.StraightnessMethod = 1;  // Wollaston put in force
    page.ReapplyFlatnessPage(true);
    EXPECT_EQ(modes.FlatnessPageMode, 2);
    EXPECT_EQ(modes.StraightnessMethod, 1);
    // Kind 4 goes with method 1, just as it does when Wollaston is chosen from the list.
    EXPECT_EQ(modes.MeasurementKind, 4);
    EXPECT_FALSE(page.Map().FlatnessHasData());

    page.MenuMapaPlaskosciClick();
    Measure(0, 3, 0);
    page.ReapplyFlatnessPage(true);
    EXPECT_EQ(modes.FlatnessPageMode, 0);
    // The method was 1 from the squareness run; starting the map anew returns it to 0, the only
    // method the map is measured with.
    EXPECT_EQ(modes.StraightnessMethod, 0);
    EXPECT_FALSE(page.Map().FlatnessHasData());
}

TEST_F(FlatnessPage, AngleOfTheTwoLines) {
    struct Case {
        const char* name;
        void (TFlatnessPage::*button)();
        double error;
        double slope1, slope2;  // mm per mm; 0.0001 rad = 20.626 arc seconds
        bool second;
        // In the parallelism case the slopes differ by 0.001 rad, about 206.3 arc seconds. Taken
        // as first minus second with the error of -7 added, that is about -213 seconds, shown as
        // -3' -33\" with the sign on each part. Squareness starts from 90 degrees, so an error of
        // 12 with level lines reads 90 degrees 0' 12\".
        const char* angle;
    } const cases[] = {
        {"squareness equal slopes", &TFlatnessPage::ProstopadloscClick, 0, 0.0001, 0.0001, true, "90\u00B0 0' 0\""},
        {"squareness with the standard's error", &TFlatnessPage::ProstopadloscClick, 12, 0, 0, true,
         "90\u00B0 0' 12\""},
        {"parallelism negative", &TFlatnessPage::RownolegloscClick, -7, 0, 0.001, true, "0\u00B0 -3' -33\""},
        {"one line", &TFlatnessPage::ProstopadloscClick, 0, 0, 0, false, "---"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the page is shown, since the page fetches the error through a callback when
        // it works out the angle.
        standardError = c.error;
        (page.*c.button)();
        // The button above has emptied the lines, so in the last case the second line really has
        // no points. Xa and Xr rise by the same slope, so the expected angle does not hang on
        // which deviation an axis shows.
        Measure(0, 5, c.slope1);
        if (c.second) Measure(1, 5, c.slope2);
        page.ShowFlatnessPage(true);
        EXPECT_EQ(view.Angle, c.angle);
        EXPECT_EQ(view.Charts[1], c.second ? 5u : 0u);
        // Compares two truth values, so it fails both when an empty line shows a slope and when a
        // measured line shows none.
        EXPECT_EQ(view.Slopes[1] == LanguageText("InfoKatNach") + ": ---", !c.second);
    }
}

// The squareness and parallelism pages, on screen and printed, give a line
// a slope, and the two lines an angle, only when the line holds two distinct
// positions; one point or two at one position show "---".
TEST_F(FlatnessPage, ASlopeNeedsALineOnScreenAndPrinted) {
    const std::string none = LanguageText("InfoKatNach") + ": ---";
    struct Line {
        const char* name;
        std::vector<TPunktItem> points;
        // Whether the points define a slope. Two points at 50 mm have different heights but no
        // distance between them, so height over distance has no value there.
        bool slope;
    } const lines[] = {
        {"no point", {}, false},
        {"one point", {{50, 0.003, 0.001}}, false},
        {"two points at one position", {{50, 0.003, 0.001}, {50, 0.004, 0.002}}, false},
        {"two points", {{0, 0, 0}, {100, 0.001, 0.001}}, true},
    };
    struct Page {
        const char* name;
        void (TFlatnessPage::*button)();
    } const pages[] = {{"squareness", &TFlatnessPage::ProstopadloscClick},
                       {"parallelism", &TFlatnessPage::RownolegloscClick}};
    for (const Page& pg : pages) {
        for (const Line& l : lines) {
            SCOPED_TRACE(std::string(pg.name) + ", " + l.name);
            (page.*pg.button)();
            // The first line is good in each case, so the second alone decides whether there is an
            // angle.
            Measure(0, 5, 0.0001);
            // Taken after the button, which sets up the lines anew; a reference from before the
            // press might no longer point at a line in use.
            TPunkt& second = run.Lines.CurrentCycles[1].Punkt;
            second.Clear();
            for (const TPunktItem& p : l.points) second.Add() = p;
            page.ShowFlatnessPage(true);
            EXPECT_NE(view.Slopes[0], none);
            EXPECT_EQ(view.Slopes[1] == none, !l.slope);
            EXPECT_EQ(view.Angle == "---", !l.slope) << view.Angle;
            // Emptied first, so that the descriptions of an earlier preview cannot pass for those
            // of this one.
            view.PrintedDescriptions = {};
            page.ReportOutput(TReportOutput::Preview);
            EXPECT_EQ(view.PrintedDescriptions, view.Slopes);
        }
    }
}

TEST_F(FlatnessPage, FilesThroughThePage) {
    modes.FlatnessMethod = 1;
    grid = {4, 5};
    page.MenuMapaPlaskosciClick();
    Measure(8, 4, 0.0002);
    const std::string file = Path("grid.dt5");
    ASSERT_TRUE(page.WriteFlatnessFile(file, false));
    EXPECT_TRUE(run.Saved());
    EXPECT_EQ(view.Recent, (std::vector<std::string>{"0" + file}));

    // Another setting in force: the file brings its own back.
    modes.FlatnessMethod = 0;
    grid = {3, 3};
    page.MenuMapaPlaskosciClick();
    ASSERT_TRUE(page.ReadFlatnessFile(file));
    EXPECT_EQ(modes.FlatnessMethod, 1);
    // The grid returns to 4 x 5 through the page's setter callback; only the page could have
    // changed it from the 3 x 3 set above.
    EXPECT_EQ(grid, (std::array<int, 2>{4, 5}));
    EXPECT_EQ(view.Selectors.size(), 9u);
    EXPECT_EQ(view.Selectors[8].Caption, "InfoOs V&5");
    EXPECT_EQ(run.Lines.CurrentCycles[8].Punkt.Count(), 4);

    // An unreadable file: the message, the lines stay.
    const std::string bad = Path("bad.dt5");
    { std::ofstream(bad) << "nothing of ours"; }
    // The temporary stream above closes the file at the end of its statement, so the text is on
    // disk before the page reads it.
    dialogs.AnswerMessage(mrOk);
    EXPECT_FALSE(page.ReadFlatnessFile(bad));
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].Text, LanguageText("ErrBladOdczPlikDane"));
    EXPECT_EQ(run.Lines.CurrentCycles[8].Punkt.Count(), 4);

    // The export goes to the save dialog's name and changes no saved flag.
    run.SetSaved(false);
    view.ExportName = Path("grid.txt");
    ASSERT_TRUE(page.WriteFlatnessFile("", true));
    EXPECT_TRUE(fs::exists(view.ExportName));
    EXPECT_FALSE(run.Saved());
    // A write that fails says so.
    dialogs.AnswerMessage(mrOk);
    // The parent folder does not exist and the page is not expected to create it, so the file
    // cannot be opened. The run must stay unsaved, or the operator could lose it without being
    // asked.
    EXPECT_FALSE(page.WriteFlatnessFile(Path("no/such/folder.dt5"), false));
    EXPECT_EQ(dialogs.Requests().back().Text, LanguageText("ErrBladZapPlikDane"));
    EXPECT_FALSE(run.Saved());
}

// A full 8 x 8 grid, each line measured into its own cycle with its own
// number of stations, saved through the page: the independent reader finds
// sixteen lines with every point in thousandths, and reading the file back
// gives the same lines.
TEST_F(FlatnessPage, FullGridSavedThroughThePageReadsBackIdentical) {
    modes.FlatnessMethod = 1;
    grid = {8, 8};
    page.MenuMapaPlaskosciClick();
    ASSERT_EQ(view.Selectors.size(), 16u);
    for (int line = 0; line < 16; ++line) {
        TPunkt& p = run.Lines.CurrentCycles[line].Punkt;
        for (int i = 0; i < 5 + line % 3; ++i)
            p.Add() = {75.0 * i, 0.0001 * (line + 1) * (i - 2) + 1e-7 * i * i, -0.00003 * line * i};
    }
    run.SetSaved(false);
    // A copy, not a reference: the lines in the run are emptied and read again below, and this is
    // what they are compared with.
    const TCykl measured = run.Lines.CurrentCycles;
    const std::string file = Path("grid8x8.dt5");
    ASSERT_TRUE(page.WriteFlatnessFile(file, false));
    EXPECT_TRUE(dialogs.Requests().empty());  // no error message
    EXPECT_TRUE(run.Saved());

    const auto read =
        RunCommand(std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/flatness_files.py' read '" + file + "'");
    ASSERT_EQ(read.ExitCode, 0) << read.Out;
    std::istringstream out(read.Out);
    std::string trailer;
    std::getline(out, trailer);
    // The reader prints the trailer first, then the number of lines, then one row per point, and
    // the parsing below relies on that order.
    EXPECT_EQ(trailer, "methode: 1; axis number (h/v): 8 / 8");
    int count = 0;
    out >> count;
    EXPECT_EQ(count, 16);
    // The number of points met so far for each line. It also serves as the index of the next
    // expected point, so the rows of one line must come in measuring order.
    std::vector<int> perLine(16, 0);
    int line = 0;
    double d = 0, xa = 0, xr = 0;
    // Stops at the end of the output or at the first row that does not parse. Points lost that way
    // show up in the counts checked after the loop.
    while (out >> line >> d >> xa >> xr) {
        ASSERT_TRUE(line >= 0 && line < 16);
        const TPunktItem& p = measured[line].Punkt[perLine[static_cast<size_t>(line)]++];
        EXPECT_EQ(d, p.Dystans);
        // Compared exactly: the expected value comes from the same multiplication by 1000, so the
        // text in the file must keep every digit the double needs.
        EXPECT_EQ(xa, p.Xa * 1000);
        EXPECT_EQ(xr, p.Xr * 1000);
    }
    for (int n = 0; n < 16; ++n) EXPECT_EQ(perLine[static_cast<size_t>(n)], 5 + n % 3) << "line " << n;

    // Moves the page to another method and grid and empties the lines, so whatever is compared
    // below can only have come from the file.
    modes.FlatnessMethod = 0;
    grid = {3, 3};
    page.MenuMapaPlaskosciClick();
    ASSERT_TRUE(page.ReadFlatnessFile(file));
    EXPECT_EQ(grid, (std::array<int, 2>{8, 8}));
    EXPECT_EQ(modes.FlatnessMethod, 1);
    ASSERT_EQ(run.Lines.CurrentCycles.Count(), 16);
    for (int n = 0; n < 16; ++n) {
        const TPunkt &a = run.Lines.CurrentCycles[n].Punkt, &b = measured[n].Punkt;
        ASSERT_EQ(a.Count(), b.Count()) << "line " << n;
        for (int i = 0; i < a.Count(); ++i) {
            EXPECT_EQ(a[i].Dystans, b[i].Dystans);
            // Not compared exactly, unlike the distance: scaling to thousandths and back can
            // change the last bit of a double.
            EXPECT_NEAR(a[i].Xa, b[i].Xa, 1e-15);
            EXPECT_NEAR(a[i].Xr, b[i].Xr, 1e-15);
        }
    }
}

// Returns the whole file as it is on disk; binary mode prevents line ends from being translated,
// so two exports can be compared byte by byte. A file that cannot be opened gives an empty string.
std::string SlurpFlatnessPage(const std::string& file) {
    std::ifstream f(file, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A family file reopens under the optics its lines were measured with,
// whatever the page is set to (each of the four straightness methods, as
// opening a straightness file elsewhere leaves it; 3D with "horizontal"
// chosen on both axes): the method list, the axis choices, the slopes and
// the angle on screen and printed, and the export are those of the run as
// measured. A map is angular. Nothing is asked or told.
TEST_F(FlatnessPage, AFileReopensUnderTheOpticsItsLinesWereMeasuredWith) {
    struct Mode {
        const char* name;
        void (TFlatnessPage::*button)();
        // The optics the page can be used with. A single entry marks the map, and the loop below
        // tells the two-line pages by their two entries.
        std::vector<uint8_t> methods;
        const char* extension;
    } const modeCases[] = {{"map", &TFlatnessPage::MenuMapaPlaskosciClick, {0}, "dt5"},
                           {"parallelism", &TFlatnessPage::RownolegloscClick, {1, 2}, "dt8"},
                           {"squareness", &TFlatnessPage::ProstopadloscClick, {1, 2}, "dt6"}};
    // Xa rises by vertical, Xr by horizontal mm per mm (0 for optics that
    // measure no horizontal deviation).
    const auto line = [this](int n, double vertical, double horizontal) {
        TPunkt& p = run.Lines.CurrentCycles[n].Punkt;
        p.Clear();
        // The two deviations rise differently, so reading the wrong one shows. With slopes 0.0001
        // and 0.0003 the point at 50 mm has Xa = 0.005 and Xr = 0.015.
        for (int i = 0; i < 5; ++i) p.Add() = {25.0 * i, vertical * 25 * i + (i % 2 ? 0.001 : 0), horizontal * 25 * i};
        run.SetSaved(false);
    };
    // Numbers the files, so that no combination can read one left by another.
    int n = 0;
    for (const Mode& m : modeCases) {
        for (const uint8_t written : m.methods) {
            // Includes 0 and 3, which the parallelism and squareness lists do not offer, because
            // the page may be entered after some other measurement.
            for (const uint8_t pageMethod : {0, 1, 2, 3}) {
                SCOPED_TRACE(std::string(m.name) + ", measured by " + std::to_string(written) + ", page on " +
                             std::to_string(pageMethod));
                const bool two = m.methods.size() == 2;
                modes.StraightnessMethod = written;
                (page.*m.button)();
                ASSERT_EQ(modes.StraightnessMethod, written);
                const bool horizontal = written == 2;
                line(0, 0.0001, horizontal ? 0.0003 : 0);
                line(1, -0.0002, horizontal ? 0.0005 : 0);
                view.Vertical = horizontal ? std::array<bool, 2>{false, true} : std::array<bool, 2>{true, true};
                page.ShowFlatnessPage(true);
                // Copies of what the page showed for the measured run; the view is overwritten as
                // soon as the page is set to another method.
                const auto vertical = view.Vertical;
                const auto slopes = view.Slopes;
                const std::string angle = view.Angle;
                const std::string file = Path("run" + std::to_string(++n) + "." + m.extension);
                ASSERT_TRUE(page.WriteFlatnessFile(file, false));
                view.ExportName = Path("measured.txt");
                ASSERT_TRUE(page.WriteFlatnessFile("", true));
                const std::string exported = SlurpFlatnessPage(view.ExportName);
                // The label \"InfoMetPom: \" is 12 characters long, so this requires the name of
                // the optics to stand directly behind it.
                ASSERT_EQ(exported.find("InfoMetPom: ") + 12,
                          exported.find(two ? (horizontal ? "Info3D" : "InfoWoll") : "InfoKoper"));

                // The page set to another method.
                modes.StraightnessMethod = pageMethod;
                (page.*m.button)();
                // Set again because the button may have replaced a method its page does not offer,
                // such as 0 by 2. Otherwise the intended mismatch would be gone before the file is
                // read.
                modes.StraightnessMethod = pageMethod;
                if (pageMethod == 2) view.Vertical = {false, false};
                // The requests pile up over all combinations, so silence is checked as an
                // unchanged count rather than as an empty list.
                const size_t boxes = dialogs.Requests().size();
                ASSERT_TRUE(page.ReadFlatnessFile(file));
                EXPECT_EQ(dialogs.Requests().size(), boxes);
                EXPECT_EQ(modes.StraightnessMethod, written);
                EXPECT_EQ(modes.MeasurementKind, written == 0 ? 3 : written == 1 ? 4 : 0);
                if (two) {
                    EXPECT_EQ(view.MethodIndex, horizontal ? 1 : 0);
                    EXPECT_EQ(view.Enabled[C::AxisChoice1], horizontal);
                    EXPECT_EQ(view.Enabled[C::AxisChoice2], horizontal);
                    // Wollaston optics measure the vertical deviation only;
                    // with 3D optics each axis shows what the operator chooses.
                    if (!horizontal) {
                        EXPECT_EQ(view.Vertical, (std::array<bool, 2>{true, true}));
                    }
                    // Puts back the axis choice used when the run was measured and has the page
                    // work out the slopes again, so both sides compare the same deviations.
                    view.Vertical = vertical;
                    page.AxisChoiceClick();
                    EXPECT_EQ(view.Slopes, slopes);
                    EXPECT_EQ(view.Angle, angle);
                    view.PrintedDescriptions = {};
                    page.ReportOutput(TReportOutput::Preview);
                    EXPECT_EQ(view.PrintedDescriptions, slopes);
                }
                view.ExportName = Path("read.txt");
                ASSERT_TRUE(page.WriteFlatnessFile("", true));
                // The second export goes to a file of its own and must match the first byte for
                // byte, including the optics named in it.
                EXPECT_EQ(SlurpFlatnessPage(view.ExportName), exported);
            }
        }
    }
}

// Files of earlier versions record no optics (their variant is whatever the
// header held, here a straightness file's "2" and "3"): parallelism and
// squareness are read under the method in force, as before, and the
// operator is told; a map, measured by one method only, is read silently.
TEST_F(FlatnessPage, AFileRecordingNoOpticsIsReadUnderTheMethodInForceAndSaysSo) {
    const std::string model = std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/flatness_files.py'";
    struct Case {
        const char* name;
        void (TFlatnessPage::*button)();
        uint8_t method;
        const char* variant;
        // Whether the operator gets the message. It follows the page, not the variant: \"3\" is
        // told on squareness and silent on the map.
        bool told;
    } const cases[] = {
        {"squareness, 3D in force", &TFlatnessPage::ProstopadloscClick, 2, "2", true},
        {"squareness, Wollaston in force", &TFlatnessPage::ProstopadloscClick, 1, "3", true},
        {"parallelism, 3D in force", &TFlatnessPage::RownolegloscClick, 2, "", true},
        {"parallelism, Wollaston in force", &TFlatnessPage::RownolegloscClick, 1, "0", true},
        {"map", &TFlatnessPage::MenuMapaPlaskosciClick, 0, "3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modes.StraightnessMethod = c.method;
        (page.*c.button)();
        // The same name serves each case, also the map and parallelism, so the outcome must not
        // hang on the extension.
        const std::string file = Path("earlier.dt6");
        ASSERT_EQ(RunCommand(model + " writevariant '" + file + "' '" + c.variant +
                             "' 'methode: 0; axis number (h/v): 3 / 3' 0:0,1,0 0:50,3,0 1:0,2,0 1:50,1,0")
                      .ExitCode,
                  0);
        const size_t boxes = dialogs.Requests().size();
        // Queued only where a message is due.
        if (c.told) dialogs.AnswerMessage(mrOk);
        ASSERT_TRUE(page.ReadFlatnessFile(file));
        EXPECT_EQ(modes.StraightnessMethod, c.method);
        EXPECT_EQ(run.Lines.CurrentCycles[1].Punkt.Count(), 2);
        ASSERT_EQ(dialogs.Requests().size(), boxes + (c.told ? 1 : 0));
        if (c.told) {
            EXPECT_EQ(dialogs.Requests().back().Text, LanguageText("InfoPlikBezOptyki"));
        }
    }
}

TEST_F(FlatnessPage, ReportsTitledByMode) {
    page.RownolegloscClick();
    page.ReportOutput(TReportOutput::Preview);
    // The two-line pages print one chart per line, and the view joins the titles with a bar; the
    // map below has a single title.
    EXPECT_EQ(view.Printed, "InfoWykRownleg - InfoOs1|InfoWykRownleg - InfoOs2");
    page.MenuMapaPlaskosciClick();
    // Makes the view report that printing failed. The title still reaches it, and the page has to
    // tell the operator.
    view.Prints = false;
    dialogs.AnswerMessage(mrOk);
    page.ReportOutput(TReportOutput::Print);
    EXPECT_EQ(view.Printed, "InfoWykMapPlas");
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].Text, LanguageText("ErrDrukWykr"));
}

TEST(FlatnessMapDrag, EachButtonStopsAtItsLimits) {
    struct Case {
        const char* name;
        TMapDragButton button;
        int x, y;  // moved to, from (0, 0)
        // The drag starts from {310, 335, 100, 0, 0}. Left adds x to the first number and takes y
        // from the second, so (30, -20) gives 340 and 355, both held within 270 to 360. Right
        // keeps the zoom within 50 to 150. Middle moves the last two by at most three times the
        // sizes passed to Move, here 3 x 100 and 3 x 50.
        TMapView3D expected;
    } const cases[] = {
        {"turn right and up", TMapDragButton::Left, 30, -20, {340, 355, 100, 0, 0}},
        {"turn past 360", TMapDragButton::Left, 100, -100, {360, 360, 100, 0, 0}},
        {"turn below 270", TMapDragButton::Left, -100, 100, {270, 270, 100, 0, 0}},
        {"zoom in past 150", TMapDragButton::Right, 0, -80, {310, 335, 150, 0, 0}},
        {"zoom out past 50", TMapDragButton::Right, 0, 80, {310, 335, 50, 0, 0}},
        {"move within", TMapDragButton::Middle, 40, -30, {310, 335, 100, 40, -30}},
        {"move past three sizes", TMapDragButton::Middle, 1000, 1000, {310, 335, 100, 300, 150}},
        {"no button", TMapDragButton::None, 50, 50, {310, 335, 100, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMapView3D view;
        TMapDrag drag;
        drag.Press(0, 0);
        if (c.button == TMapDragButton::Right) view.Zoom = 100;
        // Two steps of half the way, so the stored position matters.
        drag.Move(c.button, c.x / 2, c.y / 2, 100, 50, view);
        // This step must count from (15, -10), not from the press: 310 + 15 + 15 gives the
        // expected 340, whereas counting from (0, 0) again would give 355.
        const bool moved = drag.Move(c.button, c.x, c.y, 100, 50, view);
        // The result tells that a button was dragging, not that the view changed. In the case past
        // 360 the first step already reaches the limit, and the second must still return true.
        EXPECT_EQ(moved, c.button != TMapDragButton::None);
        EXPECT_EQ(view, c.expected);
    }
}

// The two line charts of parallelism and squareness draw heights and
// positions in the units their axes name; the angle unit changes neither.
TEST(FlatnessAxisChart, IsDrawnInTheUnitsItsAxesName) {
    TPunkt line;
    // Xa and Xr differ in sign and size at both points, so a chart built from the wrong deviation
    // cannot pass.
    line.Add() = TPunktItem{0, 0.0012, -0.003};
    line.Add() = TPunktItem{250, -0.0045, 0.002};
    // Hands each key back as its own text, so the expected titles do not depend on a language
    // file.
    const auto text = [](std::string_view key) { return std::string(key); };
    for (const int angle : {0, 1, 2})
        for (const bool inch : {false, true}) {
            SCOPED_TRACE(::testing::Message() << angle << inch);
            TUnitSettings u;
            u.ProgramMode = pgFlatness;
            u.AngleUnit = angle;
            // Here 2 selects inches with heights in mils, and 0 selects millimetres with heights
            // in micrometres.
            u.DistanceUnit = inch ? 2 : 0;
            for (const bool vertical : {true, false}) {
                const TAxisChartData c = BuildAxisChart(line, vertical, u, text);
                EXPECT_EQ(c.LeftTitle, inch ? "InfoBlad [ mils ]" : "InfoBlad [ \u00B5m ]");
                EXPECT_EQ(c.BottomTitle, inch ? "InfoDyst [ inch ]" : "InfoDyst [ mm ]");
                ASSERT_EQ(c.Points.size(), 2u);
                for (int i = 0; i < 2; ++i) {
                    const double mm = vertical ? line[i].Xa : line[i].Xr;
                    // A distance of 250 mm is drawn at 250, or at about 9.843 in inches.
                    EXPECT_NEAR(c.Points[static_cast<size_t>(i)][0], inch ? line[i].Dystans / 25.4 : line[i].Dystans,
                                1e-12);
                    // A mil is a thousandth of an inch, so 0.0012 mm is drawn as 1.2 micrometres
                    // or about 0.0472 mils.
                    EXPECT_NEAR(c.Points[static_cast<size_t>(i)][1], inch ? mm * 1000 / 25.4 : mm * 1000, 1e-12);
                }
            }
        }
}

}  // namespace
}  // namespace qmx::test
