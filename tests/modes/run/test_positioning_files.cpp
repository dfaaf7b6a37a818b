// The positioning run's files and export: a round trip keeps every value;
// an independent Python reader (positioning_file_oracle.py, written from the
// file layout) reads what we write and writes what we read; appending keeps
// the run's axis kind and length; damaged, empty and other-kind files leave
// the run, its flags and the header as they were; the export, decoded as
// cp1250 by Python's csv, equals rows computed from the file.
#include "modes/run/positioning/positioning_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/language.h"
#include "core/main_state.h"
#include "evaluation/positioning_run.h"
#include "platform/rtl/dialogs.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "qmx-posfiles-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string File(const std::string& name) const { return (fs::path(path_) / name).string(); }

private:
    std::string path_;
};

std::string OraclePositioningFiles() { return std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/positioning_file_oracle.py'"; }

// Two cycles of five points, side axes filled, one no-value backward point.
void FillRun(TPositioningRun& run, int cycles = 2, int points = 5) {
    run.ClearResults();
    for (int c = 0; c < cycles; ++c) {
        TCyklItem& cy = run.CurrentCycles.Add();
        for (int i = 0; i < points; ++i) {
            const double d = 25.0 * i;
            cy.Punkt.Add() = TPunktItem{d, 0.0012345 * (i + 1) - 0.0031 * c + 1e-7 / 3, -0.0021 * i + 0.00071 * c};
            cy.Punkt_X.Add() = TPunktItem{d, 0.0101 * i + 0.001 / 7, -0.02 * c + 0.003 / 7};
            cy.Punkt_Y.Add() = TPunktItem{d, -0.0033 * i + 0.002 / 9, 0.0044 * c - 0.001 / 11};
        }
    }
    run.CurrentCycles[0].Punkt[points - 1].Xr = kNoValue;
    run.TargetPoints.Assign(run.CurrentCycles[0].Punkt);
}

class PositioningFilesTest : public ::testing::Test {
protected:
    PositioningFilesTest() : language(std::string(QMX_SOURCE_DIR) + "/data/Languages") {
        language.LoadLanguageStrings("en");
        modes.ProgramMode = pgPositioningReport;
        header.TypMaszyny = "Mill \u0141\u00F3d\u017A";
        header.Operator = "Anna";
        header.TemperaturaPowietrza = "20.10 \u00B0C";
        header.Informacje[1] = "Second note";
    }

    TPositioningFiles Files() {
        TPositioningFileEnv env{run, modes, units, header, dialogs, language};
        env.AddRecentFile = [this](TRecentList list, const std::string& name) {
            recent.push_back((list == TRecentList::Rotary ? "rotary " : "linear ") + name);
        };
        env.SetStartPoint = [this](double v) { startPoint = v; };
        env.ShowReportFirstCycle = [this] { ++reportEntries; };
        env.StraightnessReference = [this] { return straightnessReference; };
        env.Format = TFormatSettings{};
        env.Format.DecimalSeparator = '.';
        if (EnvTweak) EnvTweak(env);
        return TPositioningFiles(env);
    }

    // The message boxes shown, by their text.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& r : dialogs.Requests()) out.push_back(r.Text);
        return out;
    }
    std::string Text(const char* key) const { return language.GetLanguageText(key); }

    TempDir dir;
    TLanguage language;
    TPositioningRun run;
    TModeGlobals modes;
    TUnitSettings units;
    TNaglowekPliku header;
    TScriptedDialogs dialogs;
    std::vector<std::string> recent;
    double startPoint = -1;
    int reportEntries = 0;
    int straightnessReference = 2;
    std::function<void(TPositioningFileEnv&)> EnvTweak;
};

TEST_F(PositioningFilesTest, RoundTripKeepsEveryValueAndSetsWhatTheReadSets) {
    for (const bool threeAxis : {false, true}) {
        SCOPED_TRACE(threeAxis);
        FillRun(run);
        modes.Positioning3D = threeAxis;
        const TCykl written = run.CurrentCycles;
        const std::string name = dir.File(threeAxis ? "run3d.dt2" : "run.dt2");
        run.DataSaved = false;
        ASSERT_TRUE(Files().WritePositioningFile(name, false));
        EXPECT_TRUE(run.DataSaved);
        EXPECT_EQ(header.Wariant, threeAxis ? "1" : "0");

        run.ClearResults();
        run.TargetPoints.Clear();
        modes.Positioning3D = !threeAxis;
        run.DataSaved = false;
        run.MeasuredSinceStamp = true;
        ASSERT_TRUE(Files().ReadPositioningFile(name, false));
        EXPECT_EQ(modes.Positioning3D, threeAxis);
        ASSERT_EQ(run.CurrentCycles.Count(), 2);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 5; ++i) {
                const TPunktItem& got = run.CurrentCycles[c].Punkt[i];
                const TPunktItem& want = written[c].Punkt[i];
                EXPECT_EQ(got.Dystans, want.Dystans);
                // Out ×1000 and back ÷1000: within one rounding of each.
                EXPECT_NEAR(got.Xa, want.Xa, 4e-16 * std::fabs(want.Xa) + 1e-300);
                EXPECT_NEAR(got.Xr, want.Xr, 4e-16 * std::fabs(want.Xr) + 1e-300);
                if (threeAxis) {
                    EXPECT_EQ(run.CurrentCycles[c].Punkt_X[i], written[c].Punkt_X[i]);
                    EXPECT_EQ(run.CurrentCycles[c].Punkt_Y[i], written[c].Punkt_Y[i]);
                }
            }
        EXPECT_EQ(run.CurrentCycles[0].Punkt[4].Xr, kNoValue);
        EXPECT_EQ(run.TargetPoints, run.CurrentCycles[0].Punkt);
        EXPECT_TRUE(run.DataSaved);
        EXPECT_FALSE(run.MeasuredSinceStamp);
        EXPECT_EQ(startPoint, 0.0);
        EXPECT_EQ(recent.back(), "linear " + name);
    }
    EXPECT_EQ(reportEntries, 4);
    dialogs = TScriptedDialogs();
}

// Opened and saved again, a file keeps its bytes: the stored thousandths
// come back exactly (two of the run's values drift when the reader scales by
// 0.001 instead of dividing by 1000).
TEST_F(PositioningFilesTest, FileOpenedAndSavedAgainKeepsItsBytes) {
    const auto fileBytes = [](const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const bool threeAxis : {false, true}) {
        SCOPED_TRACE(threeAxis);
        FillRun(run);
        modes.Positioning3D = threeAxis;
        const std::string first = dir.File("first.dt2"), again = dir.File("again.dt2");
        ASSERT_TRUE(Files().WritePositioningFile(first, false));
        run.ClearResults();
        ASSERT_TRUE(Files().ReadPositioningFile(first, false));
        ASSERT_TRUE(Files().WritePositioningFile(again, false));
        const std::string a = fileBytes(first), b = fileBytes(again);
        ASSERT_FALSE(a.empty());
        EXPECT_TRUE(a == b) << "the file saved again differs from the file opened";
    }
    dialogs = TScriptedDialogs();
}

TEST_F(PositioningFilesTest, PythonReaderReadsOurFilesInEveryVariant) {
    struct TCase {
        bool ThreeAxis;
        bool Rotary;
        int AngleUnit;
        const char* Variant;
    };
    for (const TCase& k : {TCase{false, false, 0, "0"}, TCase{true, false, 0, "1"}, TCase{false, true, 2, "02"},
                           TCase{false, true, 1, "01"}, TCase{false, true, 0, "00"}}) {
        SCOPED_TRACE(k.Variant);
        FillRun(run);
        modes.Positioning3D = k.ThreeAxis;
        modes.RotaryMode.Set(k.Rotary);
        modes.RotaryRun = k.Rotary;
        units.AngleUnit = k.AngleUnit;
        const std::string name = dir.File("py.dt11");
        ASSERT_TRUE(Files().WritePositioningFile(name, false));
        const auto r = test::RunCommand(OraclePositioningFiles() + " read '" + name + "'");
        ASSERT_EQ(r.ExitCode, 0) << r.Out;
        std::istringstream in(r.Out);
        std::string word, variant;
        int count = 0;
        in >> word >> variant >> word >> count;
        EXPECT_EQ(variant, k.Variant);
        ASSERT_EQ(count, 2);
        int lines = 0;
        for (std::string tag; in >> tag;) {
            if (tag == "p") {
                int c = 0, l = 0;
                double d = 0, xa = 0, xr = 0;
                in >> c >> l >> d >> xa >> xr;
                const TCyklItem& cy = run.CurrentCycles[c];
                const TPunkt& list = l == 0 ? cy.Punkt : l == 1 ? cy.Punkt_X : cy.Punkt_Y;
                const int i = static_cast<int>(std::lround(d / 25.0));
                EXPECT_EQ(d, list[i].Dystans);
                const double tol = l == 0 ? 4e-16 : 0;
                EXPECT_NEAR(xa, list[i].Xa, tol * std::fabs(list[i].Xa));
                if (list[i].Xr == kNoValue) EXPECT_EQ(xr, kNoValue);
                else EXPECT_NEAR(xr, list[i].Xr, tol * std::fabs(list[i].Xr));
                ++lines;
            } else if (tag == "raw") {
                int c = 0;
                double xa = 0, xr = 0;
                in >> c >> xa >> xr;
                if (xr > 1e14) EXPECT_EQ(xr, 1e15);  // the stored no-value
            }
        }
        EXPECT_EQ(lines, k.ThreeAxis ? 30 : 10);
    }
}

TEST_F(PositioningFilesTest, OurReaderTakesPythonFiles) {
    struct TCase {
        const char* Variant;
        bool Rotary;
        bool ThreeAxis;
        int AngleUnit;
    };
    for (const TCase& k : {TCase{"0", false, false, 0}, TCase{"1", false, true, 0}, TCase{"02", true, false, 2},
                           TCase{"00", true, false, 0}, TCase{"01", true, false, 1}}) {
        SCOPED_TRACE(k.Variant);
        std::ostringstream rows;
        rows.precision(17);
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 4; ++i)
                for (int l = 0; l < (k.ThreeAxis ? 3 : 1); ++l)
                    rows << c << ' ' << l << ' ' << 3600.0 * i << ' ' << 0.001 * (i + 1) * (l + 1) + c * 1e-4 << ' '
                         << (i == 3 && l == 0 ? kNoValue : -0.002 * i) << '\n';
        const std::string name = dir.File("oracle.dt2");
        const auto w = test::RunCommandWithInput(OraclePositioningFiles() + " write '" + name + "' " + k.Variant, rows.str());
        ASSERT_EQ(w.ExitCode, 0) << w.Out;
        modes.RotaryMode.Set(k.Rotary);
        modes.Positioning3D = !k.ThreeAxis;
        units.AngleUnit = 5;
        ASSERT_TRUE(Files().ReadPositioningFile(name, false));
        EXPECT_EQ(modes.Positioning3D, k.ThreeAxis);
        EXPECT_EQ(units.AngleUnit, k.Rotary ? k.AngleUnit : 5);
        EXPECT_EQ(header.TypMaszyny, "Oracle machine");
        ASSERT_EQ(run.CurrentCycles.Count(), 3);
        for (int c = 0; c < 3; ++c) {
            ASSERT_EQ(run.CurrentCycles[c].Punkt.Count(), 4);
            for (int i = 0; i < 4; ++i) {
                const TPunktItem& p = run.CurrentCycles[c].Punkt[i];
                EXPECT_EQ(p.Dystans, 3600.0 * i);
                EXPECT_NEAR(p.Xa, 0.001 * (i + 1) + c * 1e-4, 1e-17);
                if (i == 3) EXPECT_EQ(p.Xr, kNoValue);
                else EXPECT_NEAR(p.Xr, -0.002 * i, 1e-18);
                if (k.ThreeAxis) EXPECT_NEAR(run.CurrentCycles[c].Punkt_Y[i].Xa, 0.003 * (i + 1) + c * 1e-4, 1e-17);
            }
        }
        EXPECT_EQ(recent.back(), std::string(k.Rotary ? "rotary " : "linear ") + name);
        EXPECT_EQ(startPoint, 0.0);
    }
    EXPECT_TRUE(dialogs.Requests().empty());
}

TEST_F(PositioningFilesTest, AppendTakesCyclesOfTheSameLengthAndKindOnly) {
    FillRun(run, 2, 5);
    modes.Positioning3D = false;
    const std::string five = dir.File("five.dt2");
    ASSERT_TRUE(Files().WritePositioningFile(five, false));
    FillRun(run, 1, 4);
    const std::string four = dir.File("four.dt2");
    ASSERT_TRUE(Files().WritePositioningFile(four, false));
    FillRun(run, 1, 5);
    modes.Positioning3D = true;
    const std::string five3d = dir.File("five3d.dt2");
    ASSERT_TRUE(Files().WritePositioningFile(five3d, false));

    // Into an empty run: every cycle, no length check, the file's kind.
    run.ClearResults();
    modes.Positioning3D = true;
    header.TypMaszyny = "Kept";
    ASSERT_TRUE(Files().ReadPositioningFile(five, true));
    EXPECT_EQ(run.CurrentCycles.Count(), 2);
    EXPECT_FALSE(modes.Positioning3D);
    EXPECT_EQ(header.TypMaszyny, "Kept");  // an append keeps the header

    // Same length and kind: appended.
    ASSERT_TRUE(Files().ReadPositioningFile(five, true));
    EXPECT_EQ(run.CurrentCycles.Count(), 4);

    // Another length, or the other axis kind: refused, run and flag kept.
    const TCykl before = run.CurrentCycles;
    dialogs.AnswerMessage(mrOk).AnswerMessage(mrOk);
    EXPECT_FALSE(Files().ReadPositioningFile(four, true));
    EXPECT_FALSE(Files().ReadPositioningFile(five3d, true));
    EXPECT_EQ(run.CurrentCycles, before);
    EXPECT_FALSE(modes.Positioning3D);
    EXPECT_EQ(Messages(), (std::vector<std::string>{Text("ErrLiczPunktCyklRoz"), Text("ErrLiczPunktCyklRoz")}));
    for (const auto& r : dialogs.Requests()) {
        EXPECT_EQ(r.Caption, Text("ErrInfo"));
        EXPECT_EQ(r.Icon, TMsgIcon::Error);
    }
    // A refused file never enters the recent list: the last one taken stays on top.
    EXPECT_EQ(recent.back(), "linear " + five);
}

// A file opened is evaluated the way it holds: forward only when no
// backward value was measured, whatever way the run before it was measured.
// Appended, it must have been measured the run's way.
TEST_F(PositioningFilesTest, AFileTakesTheWayItWasMeasuredAndAppendKeepsTheRunsWay) {
    modes.Positioning3D = false;
    FillRun(run, 2, 5);
    const std::string twoWay = dir.File("two_way.dt2");
    ASSERT_TRUE(Files().WritePositioningFile(twoWay, false));
    for (TCyklItem& c : run.CurrentCycles)
        c.Punkt.Transform([](TPunktItem p) {
            p.Xr = kNoValue;
            return p;
        });
    const std::string oneWay = dir.File("one_way.dt2");
    ASSERT_TRUE(Files().WritePositioningFile(oneWay, false));

    struct Case {
        const char* File;
        bool MeasuredBefore;  // the run before: measured forward only
        bool ForwardOnly;
    };
    for (const Case& c : {Case{"two_way.dt2", true, false}, Case{"one_way.dt2", false, true},
                          Case{"two_way.dt2", false, false}, Case{"one_way.dt2", true, true}}) {
        SCOPED_TRACE(std::string(c.File) + (c.MeasuredBefore ? " after a one-way run" : " after a two-way run"));
        run.MeasuredForwardOnly = c.MeasuredBefore;
        ASSERT_TRUE(Files().ReadPositioningFile(dir.File(c.File), false));
        EXPECT_FALSE(run.MeasuredForwardOnly.has_value());
        EXPECT_EQ(run.ForwardOnly(), c.ForwardOnly);
    }

    // Appended to a run measured the other way: refused, the run kept.
    ASSERT_TRUE(Files().ReadPositioningFile(oneWay, false));
    const TCykl before = run.CurrentCycles;
    dialogs.AnswerMessage(mrOk);
    EXPECT_FALSE(Files().ReadPositioningFile(twoWay, true));
    EXPECT_EQ(run.CurrentCycles, before);
    EXPECT_EQ(Messages(), std::vector<std::string>{Text("ErrLiczPunktCyklRoz")});
    run.MeasuredForwardOnly = false;  // measured both ways in this session
    dialogs.AnswerMessage(mrOk);
    EXPECT_FALSE(Files().ReadPositioningFile(oneWay, true));
    EXPECT_EQ(run.CurrentCycles, before);
    // The same way: taken.
    EXPECT_TRUE(Files().ReadPositioningFile(oneWay, false));
    EXPECT_TRUE(Files().ReadPositioningFile(oneWay, true));
    EXPECT_EQ(run.CurrentCycles.Count(), 4);
    EXPECT_TRUE(run.ForwardOnly());
    // Into a run without data: the run becomes what the file holds.
    run.ClearResults();
    run.MeasuredForwardOnly = true;
    EXPECT_TRUE(Files().ReadPositioningFile(twoWay, true));
    EXPECT_FALSE(run.ForwardOnly());
}

TEST_F(PositioningFilesTest, DamagedEmptyAndMissingFilesLeaveTheRunFlagsAndHeader) {
    // A three-axis run in rotary mode, measured, not saved.
    FillRun(run, 2, 5);
    modes.Positioning3D = true;
    modes.RotaryMode.Set(true);
    units.AngleUnit = 1;
    const std::string good = dir.File("good.dt11");
    ASSERT_TRUE(Files().WritePositioningFile(good, false));
    const std::string bytes = [&] {
        std::ifstream f(good, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }();
    const auto make = [&](const std::string& name, const std::string& content) {
        std::ofstream(dir.File(name), std::ios::binary) << content;
        return dir.File(name);
    };
    // A one-axis file of no cycles (header variant "00"), one cut in its
    // stream, one of another program's bytes, and one that is not there.
    std::string empty = bytes.substr(0, kHeaderSize) + std::string(4, '\0');
    empty[92] = '0';
    empty[93] = '0';
    std::string noTarget = bytes.substr(0, kHeaderSize) + std::string("\x01\0\0\0\0\0\0\0", 8);
    noTarget[92] = '0';
    const std::vector<std::string> files = {make("cut.dt11", bytes.substr(0, bytes.size() - 9)),
                                            make("empty.dt11", empty), make("notarget.dt11", noTarget),
                                            make("text.dt11", std::string(700, 'x')), dir.File("missing.dt11")};
    run.DataSaved = false;
    const TCykl cycles = run.CurrentCycles;
    const TPunkt targets = run.TargetPoints;
    header.TypMaszyny = "Current";
    const TNaglowekPliku headerBefore = header;
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        for (const bool append : {false, true}) {
            dialogs = TScriptedDialogs();
            dialogs.AnswerMessage(mrOk);
            EXPECT_FALSE(Files().ReadPositioningFile(f, append));
            EXPECT_EQ(Messages(), std::vector<std::string>{Text("ErrBladOdczPlikDane")});
            EXPECT_EQ(run.CurrentCycles, cycles);
            EXPECT_EQ(run.TargetPoints, targets);
            EXPECT_TRUE(modes.Positioning3D);
            EXPECT_EQ(units.AngleUnit, 1);
            EXPECT_EQ(header, headerBefore);
            EXPECT_FALSE(run.DataSaved);
            EXPECT_EQ(startPoint, -1);
        }
    }
}

// What the window hears of an open, and the operator's close asked for
// while the n-th messages pass (0: never).
struct TOpenViewLog : IDelayedProgressView {
    std::vector<std::string> calls;
    IProgress* running = nullptr;
    int stopAtMessages = 0;
    int messages = 0;
    std::string fileName;
    void ProgressRuns(IProgress* r) override { running = r; }
    void ShowProgressNotice(bool shown) override { calls.push_back(shown ? "show" : "hide"); }
    void PassMessages() override {
        calls.push_back("messages");
        ++messages;
    }
    bool StopRequested() const override { return stopAtMessages > 0 && messages >= stopAtMessages; }
};

// A long open shows its notice past the delay, for the read and for the
// page's evaluation after it (which steps the running open through the
// view), and takes it away at the end; a close asked for meanwhile stops it:
// the run, the header and the recent files stay, no message box shows and
// the page is not rebuilt.
TEST_F(PositioningFilesTest, ALongOpenShowsItsNoticeAndAStopChangesNothing) {
    FillRun(run, 1, 30000);
    const std::string name = dir.File("long.dt2");
    ASSERT_TRUE(Files().WritePositioningFile(name, false));
    int64_t now = 0;
    TOpenViewLog view;
    EnvTweak = [&](TPositioningFileEnv& env) {
        env.NowMs = [&now] { return now += 20; };  // every look at the clock takes 20 ms
        env.ReadProgressView = [&view](const std::string& file) {
            view.fileName = file;
            return &view;
        };
        env.DrawWindow = [&view] { view.calls.push_back("draw"); };
    };

    // A short file opens without a sign.
    {
        FillRun(run, 2, 5);
        const std::string shortFile = dir.File("short.dt2");
        ASSERT_TRUE(Files().WritePositioningFile(shortFile, false));
        ASSERT_TRUE(Files().ReadPositioningFile(shortFile, false));
        EXPECT_TRUE(view.calls.empty());
        FillRun(run, 1, 30000);
    }

    // To the end: shown during the read, stepped by the evaluation, hidden.
    run.ClearResults();
    const int entriesBefore = reportEntries;
    EnvTweak = [&, tweak = EnvTweak](TPositioningFileEnv& env) {
        tweak(env);
        env.ShowReportFirstCycle = [&] {
            ++reportEntries;
            ASSERT_NE(view.running, nullptr);
            now += 5000;
            view.running->Step();
        };
    };
    ASSERT_TRUE(Files().ReadPositioningFile(name, false));
    EXPECT_EQ(view.fileName, name);
    EXPECT_EQ(reportEntries, entriesBefore + 1);
    ASSERT_GE(view.calls.size(), 3u);
    EXPECT_EQ(view.calls.front(), "show");
    // The evaluation's step, then the page drawn under the notice.
    EXPECT_EQ(std::vector<std::string>(view.calls.end() - 3, view.calls.end()),
              (std::vector<std::string>{"messages", "draw", "hide"}));
    EXPECT_EQ(view.running, nullptr);
    EXPECT_EQ(run.CurrentCycles[0].Punkt.Count(), 30000);

    // Stopped at the first messages: nothing changes.
    FillRun(run, 2, 5);
    run.DataSaved = false;
    const TCykl cycles = run.CurrentCycles;
    header.TypMaszyny = "Current";
    const TNaglowekPliku headerBefore = header;
    const std::vector<std::string> recentBefore = recent;
    const int entries = reportEntries;
    view = TOpenViewLog();
    view.stopAtMessages = 1;
    now = 0;
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append);
        view.messages = 0;
        view.calls.clear();
        EXPECT_FALSE(Files().ReadPositioningFile(name, append));
        EXPECT_TRUE(Messages().empty());
        EXPECT_EQ(run.CurrentCycles, cycles);
        EXPECT_EQ(header, headerBefore);
        EXPECT_EQ(recent, recentBefore);
        EXPECT_FALSE(run.DataSaved);
        EXPECT_EQ(reportEntries, entries);
        EXPECT_EQ(view.calls, (std::vector<std::string>{"show", "messages", "hide"}));
    }
}

TEST_F(PositioningFilesTest, FailedWriteKeepsTheSavedFlagAndTheOldFile) {
    FillRun(run);
    run.DataSaved = false;
    dialogs.AnswerMessage(mrOk).AnswerMessage(mrOk);
    EXPECT_FALSE(Files().WritePositioningFile(dir.File("no/such/folder/run.dt2"), false));
    EXPECT_FALSE(Files().WritePositioningFile(dir.File("no/such/folder/run.txt"), true));
    EXPECT_FALSE(run.DataSaved);
    EXPECT_EQ(Messages(), (std::vector<std::string>{Text("ErrBladZapPlikDane"), Text("ErrBladZapPlikDane")}));
    EXPECT_TRUE(recent.empty());
    // The page stays where the operator was (a save question's save that
    // failed leaves the live page, not the report).
    EXPECT_EQ(reportEntries, 0);
}

TEST_F(PositioningFilesTest, ExportEqualsRowsPythonComputesFromTheFile) {
    struct TCase {
        bool ThreeAxis;
        int Cycles;
    };
    for (const TCase& k : {TCase{false, 3}, TCase{true, 2}}) {
        SCOPED_TRACE(k.ThreeAxis);
        FillRun(run, k.Cycles, 6);
        // A shorter last cycle: "--" where it has no point.
        run.CurrentCycles[k.Cycles - 1].Punkt.Delete(5);
        run.CurrentCycles[k.Cycles - 1].Punkt.Delete(4);
        modes.Positioning3D = k.ThreeAxis;
        const std::string dt2 = dir.File("export.dt2");
        ASSERT_TRUE(Files().WritePositioningFile(dt2, false));
        // Exported from the run as read back, so both sides start from the
        // file's values.
        ASSERT_TRUE(Files().ReadPositioningFile(dt2, false));
        run.DataSaved = false;
        const size_t recentBefore = recent.size();
        const std::string txt = dir.File("export.txt");
        ASSERT_TRUE(Files().WritePositioningFile(txt, true));
        EXPECT_FALSE(run.DataSaved);
        EXPECT_EQ(recent.size(), recentBefore);
        const auto r =
            test::RunCommand(OraclePositioningFiles() + " export '" + txt + "' '" + dt2 + "'" + (k.ThreeAxis ? " 3D" : "") + " 2>&1");
        EXPECT_EQ(r.Out, "OK\n");
        // The stored no-value reads "--", never as the number it is.
        std::ifstream f(txt, std::ios::binary);
        const std::string text(std::istreambuf_iterator<char>(f), {});
        EXPECT_EQ(text.find("E15"), std::string::npos);
        EXPECT_NE(text.find("\t--\t"), std::string::npos);
        EXPECT_NE(text.find("\r\n0.\t0.0000\t"), std::string::npos);
    }
    EXPECT_TRUE(dialogs.Requests().empty());
}

TEST(PositioningFileVariant, ByAxisKindAndAngleUnit) {
    EXPECT_EQ(PositioningFileVariant(false, false, 2), "0");
    EXPECT_EQ(PositioningFileVariant(true, false, 2), "1");
    EXPECT_EQ(PositioningFileVariant(false, true, 0), "00");
    EXPECT_EQ(PositioningFileVariant(false, true, 1), "01");
    EXPECT_EQ(PositioningFileVariant(false, true, 2), "02");
}

}  // namespace
}  // namespace qmx
