// A run is evaluated the way it was measured, never by the one-way setting
// left in force: a file by what it holds (backward values measured: both
// ways; none: forward only), a run of this session as the setting stood at
// its start. The setting ("Forward measurement only", linear and rotary)
// only decides how the next run is measured; the report page says so when
// the two differ.
//
// Files are written by the program's own writer and opened by File › Open;
// the report's ISO 230-2 figures are checked against iso230_oracle.py
// (numpy, written from the standard's definitions) fed with the file's
// readings, and the compensation table against means worked out by hand
// below. A one-way run is judged on its forward rows alone (its copy's
// backward zeros are no measurement).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/export_dialogs.h"
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "core/controls/header_listbox.h"
#include "core/language.h"
#include "core/main_pages.h"
#include "core/settings.h"
#include "evaluation/mps_run.h"
#include "evaluation/positioning_readings.h"
#include "evaluation/positioning_run.h"
#include "evaluation/standards_evaluation.h"
#include "exports/compensation_tables.h"
#include "charts/engine/series.h"
#include "modes/pages/mps/mps_page_window.h"
#include "modes/pages/positioning/positioning_report_form.h"
#include "modes/run/positioning/positioning_files.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/stdctrls.h"
#include "shell_fixture.h"
#include "test_util/run_command.h"
#include "positioning_file_writer.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// Five targets, three cycles; deviations in µm (linear) or arc seconds
// (rotary), per cycle and target.
constexpr int kTargets = 5, kCycles = 3;
using TReadings = std::array<std::array<double, kTargets>, kCycles>;
constexpr TReadings kForward = {{{1, 3, -2, 4, 0}, {2, 4, -1, 6, 1}, {0, 2, -3, 5, 2}}};
constexpr TReadings kBackward = {{{-5, -6, -8, -1, -6}, {-6, -4, -7, 0, -4}, {-4, -5, -9, -2, -5}}};

// The compensation table by hand. Means per target: forward 1, 3, -2, 5, 1;
// backward -5, -5, -8, -1, -5; reversal 6, 8, 6, 6, 6 (mean 6.4).
// Both ways: reference (1 - 5) / 2 = -2; forward mean - ref 3, 5, 0, 7, 3;
// backward mean - ref -3, -3, -6, 1, -3; centre - ref 0, 1, -3, 4, 0.
// Forward only: reference 1; forward and centre 0, 2, -3, 4, 0.
struct THandTable {
    std::string Backlash;
    std::array<double, kTargets> Forward, Mean;
    std::array<double, kTargets> Reverse;  // unused forward only ("--")
};
const THandTable kBothWaysTable{
    "Mean Backlash: 6 Machine Units", {3, 5, 0, 7, 3}, {0, 1, -3, 4, 0}, {-3, -3, -6, 1, -3}};
const THandTable kForwardOnlyTable{"Mean Backlash: not measured", {0, 2, -3, 4, 0}, {0, 2, -3, 4, 0}, {}};

struct TCase {
    const char* Name;
    bool Rotary;
    bool FileBothWays;  // the file holds backward values
    bool SettingForwardOnly;  // "Forward measurement only" ticked
};

const TCase kCases[] = {
    {"linear_two_way_setting_ticked", false, true, true},  {"linear_two_way_setting_cleared", false, true, false},
    {"linear_one_way_setting_ticked", false, false, true}, {"linear_one_way_setting_cleared", false, false, false},
    {"rotary_two_way_setting_ticked", true, true, true},   {"rotary_two_way_setting_cleared", true, true, false},
    {"rotary_one_way_setting_ticked", true, false, true},  {"rotary_one_way_setting_cleared", true, false, false},
};

// The unit the report shows deviations in and the base unit per reading.
double BaseUnitsPerReading(bool rotary) { return rotary ? 1.0 : 0.001; }
double TargetOf(bool rotary, int i) { return rotary ? 3600.0 * i : 50.0 * i; }

// The ISO 230-2 rows in the order the results list shows them, by the
// oracle's names.
const std::array<const char*, 11> kIsoRows = {"A_fwd",  "A_bwd", "A",     "R_fwd", "R_bwd", "R",
                                              "B_mean", "B",     "E_fwd", "E_bwd", "E"};

std::map<std::string, double> Oracle(const std::string& folder, bool bothWays) {
    const std::string json = folder + "/run.json";
    {
        std::ofstream out(json);
        auto write = [&](const TReadings& r, bool zeros) {
            out << "[";
            for (int c = 0; c < kCycles; ++c) {
                out << (c ? ", [" : "[");
                for (int i = 0; i < kTargets; ++i) out << (i ? ", " : "") << (zeros ? 0.0 : r[c][i]);
                out << "]";
            }
            out << "]";
        };
        out << "{\"forward\": ";
        write(kForward, false);
        out << ", \"backward\": ";
        write(kBackward, !bothWays);
        out << "}\n";
    }
    const auto r = test::RunCommand(std::string(QMX_PYTHON) + " '" + QMX_SOURCE_DIR +
                                    "/tests/evaluation/iso230_oracle.py' '" + json + "' --k 3");
    EXPECT_EQ(r.ExitCode, 0) << r.Out;
    std::map<std::string, double> o;
    std::istringstream lines(r.Out);
    std::string name;
    double value = 0;
    while (lines >> name >> value) o[name] = value;
    return o;
}

// The value of a results row ("name|value|limit") and the half step of its
// last decimal.
struct TShown {
    std::string Name;
    double Value = 0, HalfStep = 0;
};
std::vector<TShown> ResultRows(THeaderListbox& list) {
    std::vector<TShown> rows;
    TStrings& items = *list.GetItems();
    for (int i = 0; i < items.Count(); ++i) {
        const std::string line = items.Get(i);
        const size_t a = line.find('|');
        if (a == std::string::npos) continue;
        const size_t b = line.find('|', a + 1);
        std::string value = line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
        for (char& c : value)
            if (c == ',') c = '.';
        // A heading names its unit there.
        char* end = nullptr;
        const double v = std::strtod(value.c_str(), &end);
        if (value.empty() || end != value.c_str() + value.size()) continue;
        const size_t dot = value.find('.');
        const int decimals = dot == std::string::npos ? 0 : static_cast<int>(value.size() - dot - 1);
        rows.push_back({line.substr(0, a), v, 0.5 * std::pow(10.0, -decimals) + 1e-9});
    }
    return rows;
}

class EvaluationDirectionTest : public test::QuietShellTest {
protected:
    EvaluationDirectionTest() : QuietShellTest("qmx_direction_") {}

    TMainForm& Start() {
        TMainForm& f = StartWindow();
        f.State().HeldRun().Header.TypMaszyny = "TX";
        files_ = folder_->Root / "files";
        fs::create_directories(files_);
        return f;
    }

    // The file as the program writes it.
    std::string Write(const TCase& c) {
        const std::string name = (files_ / (std::string(c.Name) + (c.Rotary ? ".dt11" : ".dt2"))).string();
        TPositioningRun run;
        const double unit = BaseUnitsPerReading(c.Rotary);
        for (int k = 0; k < kCycles; ++k) {
            TCyklItem& cycle = run.CurrentCycles.Add();
            for (int i = 0; i < kTargets; ++i)
                cycle.Punkt.Add() = {TargetOf(c.Rotary, i), kForward[k][i] * unit,
                                     c.FileBothWays ? kBackward[k][i] * unit : kNoValue};
        }
        test::WritePositioningRunFile(name, run, shell_->Language(), false, c.Rotary);
        return name;
    }

    // The one-way setting put in force, as the configuration dialog puts
    // it (kept in qmx.ini, copied into the detection's settings).
    void SetSetting(TMainForm& f, bool forwardOnly) {
        for (TPozycjonowanieKonfiguracja* config :
             {&shell_->Settings.LinearPositioningConfig, &shell_->Settings.RotaryPositioningConfig})
            config->PomiarPrzod = forwardOnly;
        ASSERT_NE(f.Sampling(), nullptr);
        f.Sampling()->AveragingSession.Settings.ForwardOnly = forwardOnly;
    }

    // The positioning page entered with the setting in force.
    void EnterWithSetting(TMainForm& f, bool rotary, bool forwardOnly) {
        TMainState& s = f.State();
        shell_->Settings.LinearPositioningConfig.MetodaPomiaru = 0;
        shell_->Settings.RotaryPositioningConfig.MetodaPomiaru = 0;
        s.Modes.Run.Set(false);
        s.Modes.RotaryMode.Set(rotary);
        s.Modes.RotaryRun = rotary;
        s.Modes.MPSMode = false;
        s.Modes.Positioning3D = false;
        f.SetProgramMode(pgPositioning);
        s.Modes.PositioningMethod = 0;
        SetSetting(f, forwardOnly);
    }

    void Open(TMainForm& f, const TCase& c, const std::string& file) {
        EnterWithSetting(f, c.Rotary, c.SettingForwardOnly);
        if (HasFatalFailure()) return;
        f.PositioningRun().CurrentCycles.Clear();
        dialogs_.AnswerOpen(file);
        f.OtworzMenuItemClick(nullptr);
        ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
        ASSERT_EQ(f.State().Modes.ProgramMode, pgPositioningReport);
    }

    // Report pressed on the report page: the ISO 230-2 rows against the
    // oracle's figures of the way the run was measured.
    void ExpectReport(TMainForm& f, bool bothWays) {
        TPositioningReportForm& report = *f.PositioningReportWindow();
        report.BrowseButtons[static_cast<int>(TReportBrowseButton::Report)]->Click();
        ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
        ASSERT_EQ(report.ButtonPage(), 1) << "not evaluated";
        const std::vector<TShown> rows = ResultRows(*report.ResultsBoxes[0]);
        const std::map<std::string, double> oracle = Oracle(files_.string(), bothWays);
        // Forward only: the forward rows alone, under the line saying so;
        // no reverse, bidirectional or reversal figure of values never
        // measured.
        const std::vector<std::string> names = bothWays
            ? std::vector<std::string>(kIsoRows.begin(), kIsoRows.end())
            : std::vector<std::string>{"A_fwd", "R_fwd", "E_fwd"};
        ASSERT_EQ(rows.size(), names.size());
        for (size_t k = 0; k < rows.size(); ++k) {
            ASSERT_TRUE(oracle.count(names[k])) << names[k];
            EXPECT_NEAR(rows[k].Value, oracle.at(names[k]), rows[k].HalfStep)
                << rows[k].Name << " (" << names[k] << ")";
        }
        const TStrings& items = *report.ResultsBoxes[0]->GetItems();
        ASSERT_GT(items.Count(), 0);
        EXPECT_EQ(items.Get(0) == shell_->Language().GetLanguageText(kForwardOnlyKey), !bothWays) << items.Get(0);
    }

    // The compensation table the File menu writes, from the same copy.
    void ExpectCompensation(bool rotary, bool bothWays) {
        const TApplicationCompensationSource source(*shell_);
        EXPECT_EQ(source.BackwardMeasured(), bothWays);
        // The means it writes, per target (the copy holds 0 backward on a
        // one-way run); hand-computed above.
        const TPunkt& mean = source.MeanPoints();
        ASSERT_EQ(mean.Count(), kTargets);
        static constexpr std::array<double, kTargets> kMeanForward = {1, 3, -2, 5, 1};
        static constexpr std::array<double, kTargets> kMeanBackward = {-5, -5, -8, -1, -5};
        const double unit = BaseUnitsPerReading(rotary);
        for (int i = 0; i < kTargets; ++i) {
            EXPECT_NEAR(mean[i].Xa, kMeanForward[i] * unit, 1e-9 * unit) << i;
            EXPECT_NEAR(mean[i].Xr, bothWays ? kMeanBackward[i] * unit : 0.0, 1e-9 * unit) << i;
        }
        // The linear table's lines (the rotary one's units are another
        // matter: its figures are the means above).
        if (rotary) return;
        const TCompensationTable table = BuildCompensationTable(source, TCompensationOptions{});
        ASSERT_TRUE(table.Built());
        ASSERT_EQ(table.Lines.size(), 10u + kTargets);
        const THandTable& hand = bothWays ? kBothWaysTable : kForwardOnlyTable;
        EXPECT_EQ(table.Lines[5], "Number of Target Positions: 5");
        EXPECT_EQ(table.Lines[6], hand.Backlash);
        for (int i = 0; i < kTargets; ++i) {
            std::istringstream row(table.Lines[10 + static_cast<size_t>(i)]);
            std::string number, position, forward, reverse, centre;
            row >> number >> position >> forward >> reverse >> centre;
            SCOPED_TRACE(table.Lines[10 + static_cast<size_t>(i)]);
            EXPECT_EQ(number, std::to_string(i + 1));
            EXPECT_DOUBLE_EQ(std::stod(position), 50.0 * i);
            EXPECT_DOUBLE_EQ(std::stod(forward), hand.Forward[i]);
            EXPECT_DOUBLE_EQ(std::stod(centre), hand.Mean[i]);
            if (bothWays) EXPECT_DOUBLE_EQ(std::stod(reverse), hand.Reverse[i]);
            else EXPECT_EQ(reverse, "--");
        }
    }

    // The page's line on the way evaluated, shown only when it is not the
    // way the setting measures the next run.
    void ExpectDirectionLine(TMainForm& f, bool bothWays, bool settingForwardOnly) {
        auto* label = dynamic_cast<TLabel*>(f.FindComponent("PozycjonowanieRaportKierunekLabel"));
        ASSERT_NE(label, nullptr);
        const bool differs = bothWays == settingForwardOnly;
        EXPECT_EQ(label->GetVisible(), differs);
        if (differs)
            EXPECT_EQ(label->GetCaption(),
                      shell_->Language().GetLanguageText(bothWays ? "InfoOcenaDwukierunkowa" : "InfoOcenaTylkoWPrzod"));
    }

    fs::path files_;
};

TEST_F(EvaluationDirectionTest, AFileIsEvaluatedByWhatItHoldsWhateverTheSetting) {
    TMainForm& f = Start();
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        const std::string file = Write(c);
        Open(f, c, file);
        if (HasFatalFailure()) return;
        // The run keeps every value the file holds.
        const TCykl& cycles = f.PositioningRun().CurrentCycles;
        ASSERT_EQ(cycles.Count(), kCycles);
        ExpectReport(f, c.FileBothWays);
        if (HasFatalFailure()) return;
        ExpectCompensation(c.Rotary, c.FileBothWays);
        ExpectDirectionLine(f, c.FileBothWays, c.SettingForwardOnly);
        // The browse view tells the same.
        f.PositioningReportWindow()->ReportBackButton->Click();
        ExpectDirectionLine(f, c.FileBothWays, c.SettingForwardOnly);
    }
}

// A run of this session, stored as the point detection stores it, keeps the
// way it was measured when the setting is changed after it.
TEST_F(EvaluationDirectionTest, ARunMeasuredKeepsItsWayWhenTheSettingChangesAfterIt) {
    TMainForm& f = Start();
    for (const bool rotary : {false, true})
        for (const bool measuredForwardOnly : {false, true}) {
            SCOPED_TRACE(std::string(rotary ? "rotary " : "linear ") +
                         (measuredForwardOnly ? "forward only" : "both ways"));
            EnterWithSetting(f, rotary, measuredForwardOnly);
            if (HasFatalFailure()) return;
            TPositioningSession& session = f.Sampling()->AveragingSession;
            TPositioningRun& run = f.PositioningRun();
            session.TargetsFromList = [] { return true; };
            ClearPositioningCycles(session);
            run.TargetPoints.Clear();
            for (int i = 0; i < kTargets; ++i) run.TargetPoints.Add().Dystans = TargetOf(rotary, i);
            const double unit = BaseUnitsPerReading(rotary);
            for (int k = 0; k < kCycles; ++k) {
                if (k > 0) run.CurrentCycles.Add();  // "Next"
                for (int i = 0; i < kTargets; ++i)
                    ASSERT_TRUE(StorePositioningReading(session, k, i, false,
                                                        TargetOf(rotary, i) + kForward[k][i] * unit, 0, 0));
                if (measuredForwardOnly) continue;
                for (int i = kTargets - 1; i >= 0; --i)
                    ASSERT_TRUE(StorePositioningReading(session, k, i, true,
                                                        TargetOf(rotary, i) + kBackward[k][i] * unit, 0, 0));
            }
            // The setting changed afterwards.
            SetSetting(f, !measuredForwardOnly);
            f.SetProgramMode(pgPositioningReport);
            ASSERT_EQ(run.CurrentCycles.Count(), kCycles);
            ExpectReport(f, !measuredForwardOnly);
            if (HasFatalFailure()) return;
            ExpectCompensation(rotary, !measuredForwardOnly);
            ExpectDirectionLine(f, !measuredForwardOnly, !measuredForwardOnly);
            f.PositioningReportWindow()->ReportBackButton->Click();
        }
}

// A multi-axis set: the backward nodes are drawn when every axis holds
// backward values, none when an axis was measured forward only, whatever
// the setting.
TEST_F(EvaluationDirectionTest, AMultiAxisSetDrawsItsBackwardNodesByWhatItsAxesHold) {
    TMainForm& f = Start();
    TMPSPageWindow* w = f.MPSWindow();
    ASSERT_NE(w, nullptr);
    for (const bool bothWays : {true, false})
        for (const bool setting : {true, false}) {
            SCOPED_TRACE(std::string(bothWays ? "axes measured both ways" : "axes measured forward only") +
                         (setting ? ", setting ticked" : ", setting cleared"));
            SetSetting(f, setting);
            TMPSRun& set = f.MPSRun();
            set.ClearMPSAxis(-1);
            for (int a = 0; a < 3; ++a)
                for (int k = 0; k < 2; ++k) {
                    TCyklItem& c = set.Axis(a).Add();
                    for (int i = 0; i < 3; ++i) {
                        const double target = 100.0 * i;
                        const double xa = 0.001 * (i + k + a), xr = bothWays ? -0.002 * (i + 1) : kNoValue;
                        c.Punkt.Add() = {target, xa, xr};
                        c.Punkt_X.Add() = {target, 0.0005 * i, bothWays ? 0.0003 * k : kNoValue};
                        c.Punkt_Y.Add() = {target, -0.0004 * i, bothWays ? 0.0002 * a : kNoValue};
                    }
                }
            w->DrawSurfaces();
            for (int s = 0; s < 2; ++s) {
                ASSERT_NE(w->Series[static_cast<size_t>(s)].Get(), nullptr);
                EXPECT_GT(w->Series[static_cast<size_t>(s)].Get()->PointCount(), 0) << "forward " << s;
            }
            for (int s = 2; s < 4; ++s) {
                ASSERT_NE(w->Series[static_cast<size_t>(s)].Get(), nullptr);
                EXPECT_EQ(w->Series[static_cast<size_t>(s)].Get()->PointCount() > 0, bothWays) << "backward " << s;
            }
        }
}

}  // namespace
}  // namespace qmx
