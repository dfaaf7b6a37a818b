// The held run's record: its facts change when a run starts, when a file is
// read and when a fresh run replaces it, and at nothing that decides the
// next run only (the settings, the link's switches, a page left or entered
// again). A rotary run is written as one whatever the link says later.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/held_run.h"
#include "core/language.h"
#include "core/main_state.h"
#include "core/recording_mode_operations.h"
#include "core/settings.h"
#include "evaluation/positioning_run.h"
#include "modes/run/common/run_flag.h"
#include "modes/run/positioning/positioning_files.h"
#include "modes/shell/navigation.h"
#include "platform/rtl/dialogs.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// Checks that the record of a held measuring run changes only at the moments that replace the run,
// and that the file writer follows this record and not the link's present switches. The fixture
// measures and stops a rotary run, which leaves its facts in state.HeldRun(). One test then works
// every control that concerns the next run and expects the same facts; another applies starts,
// file reads, mode buttons and a settings reload to a fresh state and expects exactly the listed
// changes. The last writes the run before and after such controls and compares the bytes.
TNaglowekPliku MeasuredHeader() {
    TNaglowekPliku h;
    h.TypMaszyny = "Rotary table RT-400";
    h.Operator = "Anna";
    h.DataPomiaru = "2026-03-14 10:20:30";
    h.TemperaturaPowietrza = "20.10 \u00B0C";
    h.Wilgotnosc = "45%";
    h.Wariant = "00";
    return h;
}

// Settings that differ from the held run in every fact they carry.
TSettingsValues OtherSettings() {
    TSettingsValues s;
    s.CurrentHeader.TypMaszyny = "Lathe L-2";
    s.CurrentHeader.Operator = "Piotr";
    s.CurrentHeader.DataPomiaru = "";
    // The fixture's run has method 1, so a reload that leaked into the held record would show
    // here.
    s.PositioningMethod = 2;
    s.StraightnessMethod = 1;
    // Reaches the record under another name: after a reload with no run held,
    // StraightnessReference is expected to be 1, where the fixture's run has 2.
    s.StraightnessStatisticsType = 1;
    s.FlatnessMethod = 1;
    s.MeasurementKind = 4;
    return s;
}

// Every fact of the record by name, so a failure names the fact.
void ExpectFacts(const THeldRunFacts& got, const THeldRunFacts& want) {
    // EXPECT rather than ASSERT throughout, so one failure lists all the differing facts it names
    // instead of stopping at the first.
    EXPECT_EQ(got.Positioning3D, want.Positioning3D) << "axes";
    EXPECT_EQ(got.PositioningMethod, want.PositioningMethod) << "positioning method";
    EXPECT_EQ(got.StraightnessMethod, want.StraightnessMethod) << "line optics";
    EXPECT_EQ(got.StraightnessReference, want.StraightnessReference) << "reference";
    EXPECT_EQ(got.FlatnessMethod, want.FlatnessMethod) << "flatness method";
    EXPECT_EQ(got.MPSMode, want.MPSMode) << "MPS";
    EXPECT_EQ(got.RotaryRun, want.RotaryRun) << "axis kind";
    EXPECT_EQ(got.Header.TypMaszyny, want.Header.TypMaszyny) << "header: machine";
    EXPECT_EQ(got.Header.Operator, want.Header.Operator) << "header: operator";
    EXPECT_EQ(got.Header.DataPomiaru, want.Header.DataPomiaru) << "header: date";
    EXPECT_EQ(got.Header.Wariant, want.Header.Wariant) << "header: variant";
    // The whole-record comparison backs up the named lines, which cover only some of the header's
    // fields; a new fact is caught here only if the record's == takes it in.
    EXPECT_TRUE(got == want);
}

class HeldRunRecord : public ::testing::Test {
protected:
    HeldRunRecord() : state(run, kind, rotary) {
        // A rotary positioning run measured and finished: the mode button
        // starts it afresh, Start begins it, Stop ends it.
        SetUpModeButton(state, TModeButton::Rotary);
        state.Modes.PositioningMethod = 1;
        state.Modes.StraightnessReference = 2;
        SetMeasurementRunning(state, true);
        // Starting a run leaves the header as it was (the linear start case expects it unchanged),
        // so the fixture fills it in itself while the run is on.
        state.HeldRun().Header = MeasuredHeader();
        SetMeasurementRunning(state, false);
    }

    // These three are handed to the constructor of state and must stay declared before it, since
    // members are constructed in the order of declaration.
    TRunFlag run;
    TSharedValue<uint8_t> kind;
    TSharedValue<bool> rotary;
    TMainState state;
    TRecordingModeOperations ops;
};

TEST_F(HeldRunRecord, AHeldRotaryRunKeepsItsFactsThroughEveryNextRunControl) {
    // The run must be rotary to begin with: the controls below set the link linear, and a run that
    // was linear already could not show a leak.
    ASSERT_TRUE(state.Modes.RotaryRun);
    // A copy taken before the first control. A reference would compare the record with itself and
    // pass whatever happened.
    const THeldRunFacts held = state.HeldRun();
    const struct {
        const char* what;
        std::function<void(TMainState&)> control;
    } cases[] = {
        {"link set to a linear distance", [](TMainState& s) {
             s.Modes.RotaryMode.Set(false);
             s.Modes.MeasurementKind.Set(0);
         }},
        {"link set to velocity", [](TMainState& s) { s.Modes.MeasurementKind.Set(2); }},
        {"link set to Wollaston", [](TMainState& s) { s.Modes.MeasurementKind.Set(4); }},
        {"settings read again with the run held", [](TMainState& s) { s.ReloadSettings(OtherSettings(), true); }},
        {"the readout left for the menu",
         [this](TMainState& s) { LeaveForMenu(pgReadout, s.Modes, ops, [] { return true; }); }},
        {"the report page left for the menu, the run kept",
         [this](TMainState& s) { LeaveForMenu(pgPositioningReport, s.Modes, ops, [] { return true; }); }},
        {"the report page entered again by its lamp",
         [this](TMainState& s) { ReenterCurrentMode(ops, pgPositioningReport, s.Modes.RotaryMode); }},
        {"the table page entered again by its lamp, the link linear",
         [this](TMainState& s) { ReenterCurrentMode(ops, pgPositioningTable, false); }},
    };
    // The controls work on one state in turn, so each starts from what the earlier ones left; the
    // velocity case, for instance, finds the link already switched to linear. A fact broken by one
    // case is reported again in the cases after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.control(state);
        ExpectFacts(state.HeldRun(), held);
    }
}

TEST_F(HeldRunRecord, ARunsStartAFileReadAndAFreshRunWriteTheirFacts) {
    TNaglowekPliku fileHeader;
    fileHeader.TypMaszyny = "Mill M-7";
    fileHeader.Operator = "Jan";
    fileHeader.DataPomiaru = "2025-01-02 03:04:05";
    fileHeader.Wariant = "1";
    const struct {
        const char* what;
        std::function<void(TMainState&)> moment;
        std::function<void(THeldRunFacts&)> expected;  // from the held rotary run
    } cases[] = {
        {"a linear run starts",
         [](TMainState& s) {
             // Switching the link alone leaves the record as it was, as the test above shows; it
             // is the start two lines on that turns RotaryRun to false.
             s.Modes.RotaryMode.Set(false);
             s.Modes.MeasurementKind.Set(0);
             SetMeasurementRunning(s, true);
         },
         [](THeldRunFacts& f) { f.RotaryRun = false; }},
        {"a velocity run starts",
         [](TMainState& s) {
             s.Modes.RotaryMode.Set(false);
             s.Modes.MeasurementKind.Set(2);
             SetMeasurementRunning(s, true);
         },
         [](THeldRunFacts& f) { f.RotaryRun = false; }},
        {"a linear file read", [&fileHeader](TMainState& s) { s.HeldRun().ReadFile({false}, &fileHeader); },
         [&fileHeader](THeldRunFacts& f) {
             // Reading a file sets the axis kind from the file and takes its header when one is
             // passed, so "Rotary table RT-400" becomes "Mill M-7". The case without a header,
             // further down, keeps "Rotary table RT-400".
             f.RotaryRun = false;
             f.Header = fileHeader;
         }},
        {"a linear file of the older layout read (no header)", [](TMainState& s) { s.HeldRun().ReadFile({false}); },
         [](THeldRunFacts& f) { f.RotaryRun = false; }},
        {"the positioning mode button, the link linear",
         [](TMainState& s) {
             s.Modes.RotaryMode.Set(false);
             SetUpModeButton(s, TModeButton::Positioning);
         },
         [](THeldRunFacts& f) { f.RotaryRun = false; }},
        {"the straightness mode button (Wollaston optics chosen)",
         [](TMainState& s) {
             s.Modes.StraightnessMethod = 1;
             // The link is still rotary at this point, yet the record is expected to turn
             // non-rotary: a straightness run does not take its axis kind from the switch.
             SetUpModeButton(s, TModeButton::Straightness);
         },
         [](THeldRunFacts& f) { f.StraightnessMethod = 1, f.RotaryRun = false; }},
        {"the settings read again with no run held",
         [](TMainState& s) {
             s.Modes.RotaryMode.Set(false);
             s.ReloadSettings(OtherSettings(), false);
         },
         [](THeldRunFacts& f) {
             const TSettingsValues o = OtherSettings();
             f.Header = o.CurrentHeader;
             // Positioning3D and MPSMode are not listed, so they are expected to keep the held
             // run's values even across this reload.
             f.PositioningMethod = 2, f.StraightnessMethod = 1, f.StraightnessReference = 1, f.FlatnessMethod = 1;
             f.RotaryRun = false;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TRunFlag r;
        TSharedValue<uint8_t> k;
        TSharedValue<bool> ro;
        TMainState s(r, k, ro);
        // Each case gets a state of its own, with a rotary link and kind 3, so unlike in the test
        // above no case sees the effects of another.
        s.Modes.RotaryMode.Set(true);
        s.Modes.MeasurementKind.Set(3);
        // Copies only the run's facts into the new state; the link switches set just before are
        // not part of them. The fixture's state is read but never changed, so every case starts
        // from the same held run.
        static_cast<THeldRunFacts&>(s.Modes) = state.HeldRun();
        THeldRunFacts want = state.HeldRun();
        c.expected(want);
        c.moment(s);
        ExpectFacts(s.HeldRun(), want);
    }
}

// ---- the writer ------------------------------------------------------------------------------

std::string Bytes(const fs::path& p) {
    // Binary mode keeps line ends as written, which a byte comparison needs. A file that cannot be
    // opened yields an empty string.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A rotary run held on the report page is written as the rotary run it is
// (its variant, recent list, angle texts) whatever the link's switches are
// set to after it: the file and the export are byte-identical.
TEST_F(HeldRunRecord, ARotaryRunIsWrittenAsMeasuredWhateverTheLinkSaysAfterIt) {
    TLanguage language(std::string(QMX_SOURCE_DIR) + "/data/Languages");
    language.LoadLanguageStrings("en");
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    const fs::path dir = fs::temp_directory_path() / ("qmx_held_run_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    TPositioningRun positioning;
    for (int cy = 0; cy < 2; ++cy) {
        TCyklItem& cycle = positioning.CurrentCycles.Add();
        // Two cycles of four points with different values in each, so that the files have
        // something to differ in: point 1 of cycle 1 is 7200, 3.5 - 1.2 = 2.3 and -2.5.
        for (int i = 0; i < 4; ++i) cycle.Punkt.Add() = TPunktItem{7200.0 * i, 3.5 * i - 1.2 * cy, -2.5 * i};
    }
    positioning.TargetPoints.Assign(positioning.CurrentCycles[0].Punkt);
    TUnitSettings units;
    TScriptedDialogs dialogs;
    std::vector<std::string> recent;
    TPositioningFileEnv env{positioning, state.Modes, units, state.HeldRun().Header, dialogs, language};
    // Notes which recent list each write asks for; the loop at the end of the test expects the
    // rotary one, also after the link was set linear.
    env.AddRecentFile = [&recent](TRecentList list, const std::string&) {
        recent.push_back(list == TRecentList::Rotary ? "rotary" : "linear");
    };
    env.StraightnessReference = [] { return 2; };
    env.Format = TFormatSettings{};
    // Fixed here so that the number texts do not depend on the decimal separator of the machine.
    env.Format.DecimalSeparator = '.';
    TPositioningFiles files(env);
    // Writes the run as a .dt2 file and as a text export and returns the contents of both. The
    // bytes are read at once, so the later calls may reuse the name "after" and overwrite the
    // files.
    const auto write = [&](const std::string& name) {
        EXPECT_TRUE(files.WritePositioningFile((dir / (name + ".dt2")).string(), false));
        EXPECT_TRUE(files.WritePositioningFile((dir / (name + ".txt")).string(), true));
        return std::make_pair(Bytes(dir / (name + ".dt2")), Bytes(dir / (name + ".txt")));
    };
    const auto before = write("before");
    // Two unreadable files would compare equal as empty strings; this makes sure there is content
    // to compare.
    ASSERT_FALSE(before.first.empty());
    // Shows that the first export already carries the angle texts. Without it, two linear exports
    // would match each other and the test would pass.
    ASSERT_NE(before.second.find("Angle"), std::string::npos);
    const struct {
        const char* what;
        std::function<void()> control;
    } cases[] = {
        {"the link set linear", [this] { state.Modes.RotaryMode.Set(false), state.Modes.MeasurementKind.Set(0); }},
        {"the readout left for the menu", [this] { LeaveForMenu(pgReadout, state.Modes, ops, [] { return true; }); }},
        {"the settings read again", [this] { state.ReloadSettings(OtherSettings(), true); }},
        {"a lamp re-entry, the link linear", [this] { ReenterCurrentMode(ops, pgPositioningReport, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.control();
        const auto after = write("after");
        // Compared inside EXPECT_TRUE so that a failure does not print the file's raw bytes; the
        // text export below can be shown in full.
        EXPECT_TRUE(after.first == before.first) << ".dt2 differs";
        EXPECT_EQ(after.second, before.second);
    }
    for (const std::string& list : recent) EXPECT_EQ(list, "rotary");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace qmx
