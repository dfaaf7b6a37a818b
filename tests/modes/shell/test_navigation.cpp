// The file named on the command line, re-entering the current page, the
// service page's remembered origin, what the mode buttons set up, the
// measuring pages' window captions and their Menu buttons.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/mode_operations.h"
#include "modes/shell/navigation.h"
#include "core/recording_mode_operations.h"

namespace qmx {
namespace {

using TCalls = std::vector<std::string>;

// Each extension presses its mode's button, then runs the page's reader
// with the full name; capitals count the same; other names do nothing.
TEST(CommandLineFile, PressesTheModeButtonThenReads) {
    struct TCase {
        const char* file;
        TCalls calls;
    };
    const TCase cases[] = {
        {"/m/a.dt2", {"ModeButtonClick MenuPozycjonowanieBitBtn", "ReadPositioningFile /m/a.dt2 false"}},
        {"/m/a.dt3", {"ModeButtonClick MenuPredkoscBitBtn", "ReadVelocityFile /m/a.dt3"}},
        {"/m/A.DT4", {"ModeButtonClick MenuProstoliniowoscBitBtn", "ReadStraightnessFile /m/A.DT4"}},
        {"/m/a.dt5", {"ModeButtonClick MenuMapaPlaskosciBitBtn", "ReadFlatnessFile /m/a.dt5"}},
        {"/m/a.dt6", {"ModeButtonClick ProstopadloscBitBtn", "ReadFlatnessFile /m/a.dt6"}},
        {"/m/a.dt7", {"ModeButtonClick MenuFFTBitBtn", "ReadFFTFile /m/a.dt7"}},
        {"/m/a.dt8", {"ModeButtonClick RownolegloscBitBtn", "ReadFlatnessFile /m/a.dt8"}},
        {"/m/a.dt10", {"ModeButtonClick DynamicBitBtn", "ReadDynamicFile /m/a.dt10"}},
        {"/m/a.dt11", {"ModeButtonClick RotaryBitBtn", "ReadPositioningFile /m/a.dt11 false"}},
        {"/m/a.dt9", {}},
        {"/m/a.txt", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.file);
        TRecordingModeOperations ops;
        std::vector<int> pages;
        ops.ShowPage = [&pages](int p) { pages.push_back(p); };
        const bool read = OpenMeasurementFileOnPage(ops, MeasurementFileModeOf(c.file), c.file);
        EXPECT_EQ(ops.Calls, c.calls);
        EXPECT_EQ(read, !c.calls.empty());
        EXPECT_EQ(pages.size(), c.calls.empty() ? 0u : 1u);
    }
    TRecordingModeOperations failing;
    failing.ReadResult = false;
    EXPECT_FALSE(OpenMeasurementFileOnPage(failing, TMeasurementFileMode::Velocity, "/m/a.dt3"));
}

TEST(ReenterCurrentMode, RunsThePageEntry) {
    struct TCase {
        int page;
        bool rotary;
        TCalls calls;
    };
    const TCase cases[] = {
        {pgReadout, false, {"ShowReadoutPage"}},
        {pgPositioning, false, {"ModeButtonClick MenuPozycjonowanieBitBtn"}},
        {pgPositioning, true, {"ModeButtonClick RotaryBitBtn"}},
        {pgPositioningReport, false, {"ShowPositioningReportPage false"}},
        {pgPositioningTable, false, {"ShowPositioningTablePage"}},
        {pgVelocity, false, {"ModeButtonClick MenuPredkoscBitBtn"}},
        {pgStraightness, false, {"PrepareStraightnessRun"}},
        {pgStraightness3D, false, {"ShowStraightness3DPage"}},
        {pgStraightnessTable, false, {"ShowStraightnessTablePage"}},
        {pgFlatness, false, {"ShowFlatnessPage true"}},
        {pgFFT, false, {"ModeButtonClick MenuFFTBitBtn"}},
        {pgMPS, false, {"ShowMPSPage true"}},
        {pgDynamic, false, {"ModeButtonClick DynamicBitBtn"}},
        {pgIntro, false, {}},
        {pgMenu, false, {}},
        {pgService, false, {}},
        {pgParallelism, false, {}},
    };
    for (const TCase& c : cases) {
        TRecordingModeOperations ops;
        ReenterCurrentMode(ops, c.page, c.rotary);
        EXPECT_EQ(ops.Calls, c.calls) << c.page;
    }
}

// The page the service page came from is remembered, unless it is the
// service page itself.
TEST(OpenServicePage, RemembersWhereItCameFrom) {
    TMainFields f;
    EXPECT_EQ(OpenServicePage(f, pgVelocity), pgService);
    EXPECT_EQ(f.PageBeforeService, pgVelocity);
    EXPECT_EQ(OpenServicePage(f, pgService), pgService);
    EXPECT_EQ(f.PageBeforeService, pgVelocity);
}

// A re-entry (a lamp, the laser switched on, the rotary link button) is a
// way out of what the page holds: a run open is asked for; where the entry
// throws the run away (positioning, velocity, straightness, FFT, dynamic)
// the mode's unsaved data are asked for too; a refusal enters nothing. The
// other entries show again what the page holds: only a run open is asked for.
TEST(ReenterCurrentMode, AsksForWhatTheEntryWouldThrowAway) {
    enum TLeave { NoRun, Stay, Leave };
    struct TCase {
        const char* name;
        int page;
        bool lineMode;  // the straightness page measures a flatness line
        TLeave leave;
        bool saveAnswer;  // false: the save question cancelled
        bool reentered;
        TCalls calls;
    };
    const char* pos = "ModeButtonClick MenuPozycjonowanieBitBtn";
    const char* vel = "ModeButtonClick MenuPredkoscBitBtn";
    const char* fft = "ModeButtonClick MenuFFTBitBtn";
    const char* dyn = "ModeButtonClick DynamicBitBtn";
    const TCase cases[] = {
        {"positioning running, stay", pgPositioning, false, Stay, true, false, {"leave?"}},
        {"positioning running, leave, saved", pgPositioning, false, Leave, true, true, {"leave?", "QuerySave 1", pos}},
        {"positioning running, leave, save cancelled", pgPositioning, false, Leave, false, false,
         {"leave?", "QuerySave 1"}},
        {"positioning stopped, unsaved kept", pgPositioning, false, NoRun, false, false, {"QuerySave 1"}},
        {"positioning stopped", pgPositioning, false, NoRun, true, true, {"QuerySave 1", pos}},
        {"velocity cut, stay", pgVelocity, false, Stay, true, false, {"leave?"}},
        {"velocity cut, leave", pgVelocity, false, Leave, true, true, {"leave?", "QuerySave 2", vel}},
        {"velocity stopped, kept", pgVelocity, false, NoRun, false, false, {"QuerySave 2"}},
        {"straightness running, leave", pgStraightness, false, Leave, true, true,
         {"leave?", "QuerySave 3", "PrepareStraightnessRun"}},
        {"straightness stopped, kept", pgStraightness, false, NoRun, false, false, {"QuerySave 3"}},
        // The line of a flatness map is the map's to save.
        {"flatness line running, leave", pgStraightness, true, Leave, true, true,
         {"leave?", "QuerySave 4", "PrepareStraightnessRun"}},
        {"flatness line stopped, kept", pgStraightness, true, NoRun, false, false, {"QuerySave 4"}},
        // The sampled pages start a new record of the mode, as the mode
        // buttons do: the one held is asked for, its rate with it.
        {"FFT running, stay", pgFFT, false, Stay, true, false, {"leave?"}},
        {"FFT running, leave, save cancelled", pgFFT, false, Leave, false, false, {"leave?", "QuerySave 5"}},
        {"FFT stopped", pgFFT, false, NoRun, true, true, {"QuerySave 5", fft}},
        {"FFT stopped, kept", pgFFT, false, NoRun, false, false, {"QuerySave 5"}},
        {"dynamic running, stay", pgDynamic, false, Stay, true, false, {"leave?"}},
        {"dynamic running, leave", pgDynamic, false, Leave, true, true, {"leave?", "QuerySave 7", dyn}},
        {"dynamic stopped, kept", pgDynamic, false, NoRun, false, false, {"QuerySave 7"}},
        {"dynamic stopped", pgDynamic, false, NoRun, true, true, {"QuerySave 7", dyn}},
        {"readout recording, stay", pgReadout, false, Stay, true, false, {"leave?"}},
        {"readout", pgReadout, false, NoRun, false, true, {"ShowReadoutPage"}},
        {"positioning report", pgPositioningReport, false, NoRun, false, true, {"ShowPositioningReportPage false"}},
        {"MPS", pgMPS, false, NoRun, false, true, {"ShowMPSPage true"}},
        // No entry: nothing asked, nothing done.
        {"service page", pgService, false, Stay, false, true, {}},
        {"menu page", pgMenu, false, Stay, false, true, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRecordingModeOperations ops;
        ops.QuerySaveResult = c.saveAnswer;
        TMainState state;
        state.Fields.FlatnessLineMode = c.lineMode;
        state.Modes.FlatnessPageMode = c.lineMode ? 0 : 3;
        // As the window's question: asked only with a run open.
        auto confirmLeave = [&] {
            if (c.leave == NoRun) return true;
            ops.Calls.push_back("leave?");
            return c.leave == Leave;
        };
        const bool may = MayReenterCurrentMode(ops, state, c.page, confirmLeave);
        if (may) ReenterCurrentMode(ops, c.page, false);
        EXPECT_EQ(may, c.reentered);
        EXPECT_EQ(ops.Calls, c.calls);
    }
}

// Under the MPS page a positioning run is an axis of the set: the lamp
// takes it there as the page's own Back does, the run open asked for
// first; neither the plain run's save question nor a fresh run of its own.
// The MPS page's own entry keeps its axes, the readout's the road to one.
TEST(ReenterCurrentMode, AnMPSAxisGoesToItsSet) {
    struct TCase {
        const char* name;
        int page;
        bool runOpen, leave;
        bool reentered;
        TCalls calls;
    };
    const TCase cases[] = {
        {"axis running, left", pgPositioning, true, true, false, {"leave?", "to the set"}},
        {"axis running, kept", pgPositioning, true, false, false, {"leave?"}},
        {"axis finished", pgPositioning, false, true, false, {"to the set"}},
        {"MPS page", pgMPS, false, true, true, {"ShowMPSPage true"}},
        {"readout on the way to an axis", pgReadout, false, true, true, {"ShowReadoutPage"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRecordingModeOperations ops;
        TMainState state;
        state.Modes.MPSMode = true;
        auto confirmLeave = [&] {
            if (!c.runOpen) return true;
            ops.Calls.push_back("leave?");
            return c.leave;
        };
        const bool may =
            MayReenterCurrentMode(ops, state, c.page, confirmLeave, [&ops] { ops.Calls.push_back("to the set"); });
        if (may) ReenterCurrentMode(ops, c.page, false);
        EXPECT_EQ(may, c.reentered);
        EXPECT_EQ(ops.Calls, c.calls);
    }
}

// Closing the program asks the question of the run held: under the
// service page the page's it was opened from, on a flatness line its
// map's; under the multi-axis mode the set's on the road to an axis too
// (the readout, which holds no run of its own).
TEST(CloseQueryOfProgram, AsksForTheRunHeld) {
    struct TCase {
        const char* name;
        int shown, before;
        bool mps, line;
        TCloseQuery query;
    };
    const TCase cases[] = {
        {"readout", pgReadout, pgMenu, false, false, TCloseQuery::None},
        {"readout to an MPS axis", pgReadout, pgMenu, true, false, TCloseQuery::MPS},
        {"service over that readout", pgService, pgReadout, true, false, TCloseQuery::MPS},
        {"MPS page", pgMPS, pgMenu, true, false, TCloseQuery::MPS},
        {"service over the MPS page", pgService, pgMPS, true, false, TCloseQuery::MPS},
        {"MPS axis on the positioning page", pgPositioning, pgMenu, true, false, TCloseQuery::Positioning},
        {"service over velocity", pgService, pgVelocity, false, false, TCloseQuery::Velocity},
        {"flatness line", pgStraightness, pgMenu, false, true, TCloseQuery::Flatness},
        {"menu page", pgMenu, pgMenu, false, false, TCloseQuery::None},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMainState state;
        state.Modes.MPSMode = c.mps;
        state.Fields.PageBeforeService = c.before;
        state.Fields.FlatnessLineMode = c.line;
        state.Modes.FlatnessPageMode = c.line ? 0 : 3;
        EXPECT_EQ(CloseQueryOfProgram(c.shown, state), c.query);
    }
}

// The service code on a page with a run open asks first: kept, the page
// stays and its origin is not overwritten; left, the service page opens.
// Under the service page, the run and its questions are the page's it was
// opened from.
TEST(OpenServicePage, AsksForTheRunOpenFirst) {
    TMainFields f;
    f.PageBeforeService = pgFFT;
    int asked = 0;
    EXPECT_EQ(OpenServicePage(f, pgVelocity, [&] { return ++asked, false; }), pgVelocity);
    EXPECT_EQ(f.PageBeforeService, pgFFT);
    EXPECT_EQ(OpenServicePage(f, pgPositioning, [&] { return ++asked, true; }), pgService);
    EXPECT_EQ(f.PageBeforeService, pgPositioning);
    // Already there: nothing asked.
    EXPECT_EQ(OpenServicePage(f, pgService, [&] { return ++asked, false; }), pgService);
    EXPECT_EQ(asked, 2);

    EXPECT_EQ(PageHoldingRun(pgService, pgVelocity), pgVelocity);
    EXPECT_EQ(PageHoldingRun(pgService, pgMPS), pgMPS);
    EXPECT_EQ(PageHoldingRun(pgStraightness, pgVelocity), pgStraightness);
    EXPECT_EQ(PageHoldingRun(pgMenu, pgVelocity), pgMenu);
}

// "--page=N" shows a page the menus lead to freely; the service page only
// through its code (the menu page shows and the code is asked for);
// anything outside the notebook gives the menu page.
TEST(StartPage, TheServicePageIsAskedForNeverShown) {
    struct TCase {
        int requested;
        TStartPage start;
    };
    const TCase cases[] = {
        {pgService, {pgMenu, true}},     {-1, {pgMenu, false}},       {kMainPageCount, {pgMenu, false}},
        {-7, {pgMenu, false}},           {pgIntro, {pgIntro, false}}, {pgMenu, {pgMenu, false}},
        {pgReadout, {pgReadout, false}}, {pgFFT, {pgFFT, false}},     {pgDynamic, {pgDynamic, false}},
        // The empty page that nothing leads to.
        {pgParallelism, {pgMenu, false}},
    };
    for (const TCase& c : cases) EXPECT_EQ(StartPageAfterStartup(c.requested), c.start) << c.requested;
    for (int page = 0; page < kMainPageCount; ++page) EXPECT_EQ(IsGuardedPage(page), page == pgService) << page;
}

// "--page=N" enters a page the one way the menus do: its mode button, and
// for a result page then the page's own entry; the pages of no mode are
// left to the caller.
TEST(StartPage, EntersEachPageAsTheMenusDo) {
    struct TCase {
        int page;
        TCalls calls;
    };
    const std::string positioning = "ModeButtonClick MenuPozycjonowanieBitBtn";
    const std::string straightness = "ModeButtonClick MenuProstoliniowoscBitBtn";
    const TCase cases[] = {
        {pgIntro, {}},
        {pgMenu, {}},
        {pgReadout, {"ModeButtonClick MenuLinioweBitBtn"}},
        {pgPositioning, {positioning}},
        {pgPositioningReport, {positioning, "ShowPositioningReportPage false"}},
        {pgPositioningTable, {positioning, "ShowPositioningTablePage"}},
        {pgVelocity, {"ModeButtonClick MenuPredkoscBitBtn"}},
        {pgStraightness, {straightness}},
        {pgStraightness3D, {straightness, "ShowStraightness3DPage"}},
        {pgStraightnessTable, {straightness, "ShowStraightnessTablePage"}},
        {pgFlatness, {"ModeButtonClick MenuMapaPlaskosciBitBtn"}},
        {pgFFT, {"ModeButtonClick MenuFFTBitBtn"}},
        {pgService, {}},
        {pgParallelism, {}},
        {pgMPS, {"ModeButtonClick MPSBitBtn"}},
        {pgDynamic, {"ModeButtonClick DynamicBitBtn"}},
    };
    for (const TCase& c : cases) {
        TRecordingModeOperations ops;
        EXPECT_EQ(EnterPageAsTheMenusDo(ops, c.page), !c.calls.empty()) << c.page;
        EXPECT_EQ(ops.Calls, c.calls) << c.page;
    }
}

// The language lookup of these tests: the key in angle brackets.
std::string Key(const char* key) { return std::string("<") + key + ">"; }

// Each mode button sets what its page's own button sets (the measured
// quantity, the rotary, line and flatness-page modes, pitch/yaw's method),
// ends any run and leads to a page whose caption names the mode, with the
// method on the measuring pages and "untitled" where a file's name goes.
TEST(ModeButtons, SetTheModeUpAndNameItInTheCaption) {
    struct TCase {
        TModeButton button;
        std::function<void(TMainState&)> before;  // may be empty
        int page;
        uint8_t kind;
        bool rotary;
        uint8_t straightnessMethod;
        uint8_t flatnessPageMode;
        bool lineMode;
        const char* caption;
    };
    const auto straightness = [](uint8_t method) {
        return [method](TMainState& s) { s.Modes.StraightnessMethod = method; };
    };
    const TCase cases[] = {
        {TModeButton::Readout, [](TMainState& s) { s.Modes.RotaryMode.Set(true); }, pgReadout, 0, false, 0, 0, false,
         "<CapPomLiniow>"},
        {TModeButton::Positioning, {}, pgPositioning, 0, false, 0, 0, false, "<CapPoz> - <InfoMetPom>: <InfoLin>"},
        {TModeButton::Positioning, [](TMainState& s) { s.Modes.PositioningMethod = 2; }, pgPositioning, 0, false, 0, 0,
         false, "<CapPoz> - <InfoMetPom>: <InfoPiel2>"},
        // A rotary run not left through its Menu button: still an angle.
        {TModeButton::Positioning, [](TMainState& s) { s.Modes.RotaryMode.Set(true); }, pgPositioning, 3, true, 0, 0,
         false, "<CapRotary> - <InfoMetPom>: <InfoLin>"},
        {TModeButton::Rotary, {}, pgPositioning, 3, true, 0, 0, false, "<CapRotary> - <InfoMetPom>: <InfoLin>"},
        {TModeButton::Straightness, [](TMainState& s) { s.Fields.FlatnessLineMode = true; }, pgStraightness, 3, false,
         0, 0, false, "<CapProsto> - <InfoMetPom>: <InfoKatowa>"},
        {TModeButton::Straightness, straightness(1), pgStraightness, 4, false, 1, 0, false,
         "<CapProsto> - <InfoMetPom>: <InfoWoll>"},
        {TModeButton::Straightness, straightness(2), pgStraightness, 0, false, 2, 0, false,
         "<CapProsto> - <InfoMetPom>: <Info3D>"},
        {TModeButton::PitchYaw, straightness(2), pgStraightness, 3, false, 3, 0, false,
         "<CapProsto> - <InfoMetPom>: <InfoPitch>"},
        {TModeButton::Velocity, {}, pgVelocity, 2, false, 0, 0, false, "<CapPomPred>"},
        {TModeButton::FFT, [](TMainState& s) { s.Modes.MeasurementKind.Set(4); }, pgFFT, 4, false, 0, 0, false,
         "<CapFFT>"},
        {TModeButton::Dynamic, {}, pgDynamic, 0, false, 0, 0, false, "<CapDynamic>"},
        {TModeButton::FlatnessMap, straightness(2), pgFlatness, 3, false, 0, 0, true, "<CapMapPlas> - untitled"},
        {TModeButton::Parallelism, {}, pgFlatness, 0, false, 2, 1, true, "<CapRownolegl> - untitled"},
        // Wollaston optics stay chosen for parallelism and squareness.
        {TModeButton::Squareness,
         [](TMainState& s) {
             s.Modes.StraightnessMethod = 1;
             s.Modes.MeasurementKind.Set(4);
         },
         pgFlatness, 4, false, 1, 2, true, "<CapProstopadl> - untitled"},
        {TModeButton::MPS, {}, pgMPS, 0, false, 0, 0, false, "<CapMPS> - untitled"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(ModeButtonName(c.button)) + " " + c.caption);
        TMainState state;
        state.Modes.Run.Set(true);
        state.Fields.CurrentCycleIndex = 3;
        if (c.before) c.before(state);
        const bool lineModeBefore = state.Fields.FlatnessLineMode;
        SetUpModeButton(state, c.button);
        EXPECT_EQ(ModeButtonPage(c.button), c.page);
        EXPECT_FALSE(state.Modes.Run.Running());
        EXPECT_EQ(state.Modes.MeasurementKind, c.kind);
        EXPECT_EQ(state.Modes.RotaryMode, c.rotary);
        EXPECT_EQ(state.Modes.StraightnessMethod, c.straightnessMethod);
        // The other buttons leave it at its start value, 3 (none).
        EXPECT_EQ(state.Modes.FlatnessPageMode, c.page == pgFlatness ? c.flatnessPageMode : 3);
        const bool setsLineMode = c.page == pgFlatness || c.page == pgStraightness;
        EXPECT_EQ(state.Fields.FlatnessLineMode, setsLineMode ? c.lineMode : lineModeBefore);
        EXPECT_EQ(state.Fields.CurrentCycleIndex, c.page == pgFlatness ? 0 : 3);
        EXPECT_EQ(ModePageCaption(c.page, state.Modes, "", Key), c.caption);
    }
}

// The measuring pages' captions name the method of the run they hold, the
// next run's (the mode switches') only while none is held.
TEST(ModePageCaption, AHeldRunIsNamedByItsOwnMethod) {
    TModeGlobals modes;
    modes.PositioningMethod = 2;
    modes.StraightnessMethod = 3;
    EXPECT_EQ(ModePageCaption(pgPositioning, modes, "", Key, false, 0), "<CapPoz> - <InfoMetPom>: <InfoLin>");
    EXPECT_EQ(ModePageCaption(pgPositioning, modes, "", Key), "<CapPoz> - <InfoMetPom>: <InfoPiel2>");
    EXPECT_EQ(ModePageCaption(pgStraightness, modes, "", Key, false, 1), "<CapProsto> - <InfoMetPom>: <InfoWoll>");
    EXPECT_EQ(ModePageCaption(pgStraightness, modes, "", Key), "<CapProsto> - <InfoMetPom>: <InfoPitch>");
}

// The result pages name the file shown (its file part); the pages of no
// measurement leave the caption to the window.
TEST(ModePageCaption, ResultPagesNameTheFile) {
    TModeGlobals modes;
    modes.FlatnessPageMode = 1;
    const std::string file = "/data/runs/cell 4.dt8";
    EXPECT_EQ(ModePageCaption(pgFlatness, modes, file, Key), "<CapRownolegl> - cell 4.dt8");
    EXPECT_EQ(ModePageCaption(pgPositioningReport, modes, file, Key), "<CapPoz> - cell 4.dt8");
    EXPECT_EQ(ModePageCaption(pgPositioningTable, modes, "", Key), "<CapPoz> - untitled");
    EXPECT_EQ(ModePageCaption(pgStraightnessTable, modes, file, Key), "<CapProsto> - cell 4.dt8");
    EXPECT_EQ(ModePageCaption(pgMPS, modes, file, Key), "<CapMPS> - cell 4.dt8");
    // Measuring pages show the method, not the file.
    EXPECT_EQ(ModePageCaption(pgVelocity, modes, file, Key), "<CapPomPred>");
    // A flatness page left through its Menu button (mode 3) is the flatness map's.
    modes.FlatnessPageMode = 3;
    EXPECT_EQ(ModePageCaption(pgFlatness, modes, "", Key), "<CapMapPlas> - untitled");
    for (int page : {int(pgIntro), int(pgMenu), int(pgService), int(pgParallelism), -1, kMainPageCount})
        EXPECT_EQ(ModePageCaption(page, modes, file, Key), "") << page;
}

// Where the captions name the file: the result pages always, the velocity,
// FFT and dynamic pages once their results show; the rotary variant of the
// positioning pages has its own name on each of them.
TEST(ModePageCaption, ResultViewsAndTheRotaryVariant) {
    struct TCase {
        int page;
        bool rotary, results;
        const char* file;
        const char* caption;
    };
    const TCase cases[] = {
        {pgVelocity, false, false, "/d/v.dt3", "<CapPomPred>"},
        {pgVelocity, false, true, "/d/v.dt3", "<CapPomPred> - v.dt3"},
        {pgVelocity, false, true, "", "<CapPomPred> - untitled"},
        {pgFFT, false, false, "/d/f.dt7", "<CapFFT>"},
        {pgFFT, false, true, "/d/f.dt7", "<CapFFT> - f.dt7"},
        {pgDynamic, false, false, "", "<CapDynamic>"},
        {pgDynamic, false, true, "/d/y.dt10", "<CapDynamic> - y.dt10"},
        {pgPositioning, true, false, "", "<CapRotary> - <InfoMetPom>: <InfoLin>"},
        {pgPositioning, false, false, "", "<CapPoz> - <InfoMetPom>: <InfoLin>"},
        {pgPositioningReport, true, false, "/d/r.dt11", "<CapRotary> - r.dt11"},
        {pgPositioningTable, true, true, "", "<CapRotary> - untitled"},
        // Pages that name the file anyway, or never, take no notice.
        {pgMPS, false, true, "/d/m.dt9", "<CapMPS> - m.dt9"},
        {pgReadout, false, true, "/d/m.dt9", "<CapPomLiniow>"},
    };
    for (const TCase& c : cases) {
        TModeGlobals modes;
        modes.RotaryMode.Set(c.rotary);
        EXPECT_EQ(ModePageCaption(c.page, modes, c.file, Key, c.results), c.caption) << c.page << " " << c.results;
    }
}

// After a save or an open the caption's file part follows the file; a
// caption that names no file (a measuring page's) stays.
TEST(CaptionFollowingFile, TheFilePartFollowsTheFile) {
    struct TCase {
        const char* caption;
        const char* before;
        const char* after;
        const char* expected;
    };
    const TCase cases[] = {
        {"Q - Velocity measurement - untitled", "", "/d/run 1.dt3", "Q - Velocity measurement - run 1.dt3"},
        {"Q - FFT analysis - a.dt7", "/d/a.dt7", "/e/b.dt7", "Q - FFT analysis - b.dt7"},
        {"Q - Linear positioning - Method: Linear", "", "/d/a.dt2", "Q - Linear positioning - Method: Linear"},
        {"Q - Straightness - a.dt4", "/d/other.dt4", "/d/b.dt4", "Q - Straightness - a.dt4"},
        {"untitled", "", "/d/a.dt2", "untitled"},
    };
    for (const TCase& c : cases) EXPECT_EQ(CaptionFollowingFile(c.caption, c.before, c.after), c.expected) << c.caption;
}

// The whole caption: the program's name by the head line, then the mode;
// measuring pages with their method, result pages with the file part or
// "untitled"; none for the pages of no measurement.
TEST(FamilyPageCaption, ProgramNameModeAndMethodOrFile) {
    TModeGlobals modes;
    modes.PositioningMethod = 2;
    struct TCase {
        int page;
        bool znr;
        const char* file;
        const char* caption;
    };
    const TCase cases[] = {
        {pgPositioning, true, "/d/a.dt2", "<CapKalvimorZNR> - <CapPoz> - <InfoMetPom>: <InfoPiel2>"},
        {pgPositioning, false, "", "<CapKalvimor> - <CapPoz> - <InfoMetPom>: <InfoPiel2>"},
        {pgPositioningReport, false, "/d/run 1.dt2", "<CapKalvimor> - <CapPoz> - run 1.dt2"},
        {pgStraightnessTable, true, "", "<CapKalvimorZNR> - <CapProsto> - untitled"},
        {pgReadout, false, "/d/a.dt2", "<CapKalvimor> - <CapPomLiniow>"},
        {pgMenu, true, "/d/a.dt2", ""},
        {pgService, false, "", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FamilyPageCaption(c.page, modes, c.znr, c.file, Key), c.caption) << c.page << " " << c.znr;
}

// Every page a mode button leads to has its Menu button; the table pages
// go back with their "Wróć" buttons and have none.
TEST(PageMenuButtons, EveryModeButtonsPageHasOne) {
    std::set<int> pages;
    for (const TPageMenuButton& b : PageMenuButtons()) {
        EXPECT_TRUE(pages.insert(b.Page).second) << b.Page;
        EXPECT_NE(b.Name.find("MenuButton"), std::string_view::npos) << b.Name;
    }
    for (int i = 0; i < kModeButtonCount; ++i)
        EXPECT_TRUE(pages.count(ModeButtonPage(static_cast<TModeButton>(i)))) << i;
    EXPECT_FALSE(pages.count(pgPositioningTable));
    EXPECT_FALSE(pages.count(pgStraightnessTable));
}

// A page's Menu button asks first whether a run open may be left, then the
// mode's save question, each only when needed (the readout only whether
// its recording may be left, MPS only its question); a No keeps the page
// and its modes.
// Leaving clears what the page's button clears.
TEST(MenuButton, AsksThenLeavesAndClearsThePagesModes) {
    enum TAsk { None, ConfirmOnly, ConfirmAndQuery, QueryOnly };
    struct TCase {
        int page;
        bool confirm;  // the operator's answer whether to leave a running measurement
        bool query;  // the mode's save question's answer
        TAsk asked;
        TCalls calls;
        bool leaves;
    };
    const TCase cases[] = {
        {pgReadout, true, false, ConfirmOnly, {}, true},
        {pgReadout, false, true, ConfirmOnly, {}, false},
        {pgPositioning, true, true, ConfirmAndQuery, {"QuerySave 1"}, true},
        {pgPositioning, false, true, ConfirmOnly, {}, false},
        {pgPositioning, true, false, ConfirmAndQuery, {"QuerySave 1"}, false},
        {pgPositioningReport, true, true, ConfirmAndQuery, {"QuerySave 1"}, true},
        {pgVelocity, true, true, ConfirmAndQuery, {"QuerySave 2"}, true},
        {pgStraightness, true, true, ConfirmAndQuery, {"QuerySave 3"}, true},
        {pgFlatness, true, true, ConfirmAndQuery, {"QuerySave 4"}, true},
        {pgFlatness, true, false, ConfirmAndQuery, {"QuerySave 4"}, false},
        {pgFFT, true, true, ConfirmAndQuery, {"QuerySave 5"}, true},
        {pgFFT, false, true, ConfirmOnly, {}, false},
        {pgMPS, false, true, QueryOnly, {"QuerySave 6"}, true},
        {pgMPS, true, false, QueryOnly, {"QuerySave 6"}, false},
        {pgDynamic, true, true, ConfirmAndQuery, {"QuerySave 7"}, true},
        {pgPositioningTable, true, true, None, {}, false},
        {pgStraightnessTable, true, true, None, {}, false},
        {pgMenu, true, true, None, {}, false},
        {pgService, true, true, None, {}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + (c.confirm ? " confirm" : " no") + (c.query ? " query" : " cancel"));
        TModeGlobals modes;
        modes.RotaryMode.Set(true);
        modes.FlatnessPageMode = 2;
        modes.CircularityMode = true;
        TRecordingModeOperations ops;
        ops.QuerySaveResult = c.query;
        int confirmations = 0;
        const bool leaves = LeaveForMenu(c.page, modes, ops, [&] {
            ++confirmations;
            return c.confirm;
        });
        EXPECT_EQ(leaves, c.leaves);
        EXPECT_EQ(ops.Calls, c.calls);
        EXPECT_EQ(confirmations, c.asked == ConfirmOnly || c.asked == ConfirmAndQuery ? 1 : 0);
        const bool positioning = c.page == pgReadout || IsPositioningPage(c.page);
        EXPECT_EQ(modes.RotaryMode, !(c.leaves && positioning));
        EXPECT_EQ(modes.FlatnessPageMode, c.leaves && c.page == pgFlatness ? 3 : 2);
        EXPECT_EQ(modes.CircularityMode, !(c.leaves && c.page == pgFFT));
    }
}

}  // namespace
}  // namespace qmx
