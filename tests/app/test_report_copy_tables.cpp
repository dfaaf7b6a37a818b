// Every positioning table lists the cycles the report evaluates: the table
// page (Edit › Measurement table) for the cycle chosen on the report page,
// its print, and the report's own printed table, for every axis, with the
// targets in the target column. A file is opened as the operator opens it
// and the printed tables are read back from the PDF by pdftotext. The rows
// expected are written out by hand from the preparation's rules: a linear
// run drops the points without a backward value and then the cycles that
// lack targets (stopped, the first one too), a pilgrim-step run trims the
// earlier cycles to the last one's length, a run measured forward only (a file
// without backward values, whatever the one-way setting) lists every point
// with its backward value as not measured ("--": the 0 its statistics take
// there is no measurement), and the side axes list their deviations from the
// line through their end points.
// The run itself keeps every value (saved again, the file holds them all).
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "core/language.h"
#include "core/main_pages.h"
#include "core/settings.h"
#include "evaluation/positioning_run.h"
#include "modes/pages/positioning/positioning_report_form.h"
#include "modes/pages/positioning/positioning_table_form.h"
#include "modes/run/positioning/positioning_files.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/grids.h"
#include "platform/controls/menus.h"
#include "platform/controls/stdctrls.h"
#include "pdf_printer_shell.h"
#include "positioning_file_writer.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// One point of a file: target and the deviations in µm (mm / 1000), the
// backward one missing where not measured.
struct TFilePoint {
    double Target;
    double Xa, Xr;
};
constexpr double kCopyTablesNone = 1e99;  // a backward value never measured

// A side axis reading of a three-axis file, in µm.
struct TSidePoint {
    double Xa, Xr;
};

using TRow = std::array<std::string, 4>;  // number, target, forward, backward
using TTable = std::vector<std::vector<TRow>>;  // per cycle of the copy, its rows

struct TFileCase {
    const char* Name;
    uint8_t Method = 0;
    bool ForwardOnly = false;
    bool Rotary = false;
    std::vector<std::vector<TFilePoint>> Cycles;
    // Three-axis files: the two side axes' readings, per cycle and point.
    std::vector<std::vector<TSidePoint>> SideX, SideY;
    // What every table lists: the measured axis and (three axes) axes 2 and 3.
    TTable Main, Axis2, Axis3;
};

// Three targets 100 mm apart; cycle c's deviations in µm.
std::vector<TFilePoint> Linear(double a0, double r0, double a1, double r1, double a2, double r2) {
    return {{0, a0, r0}, {100, a1, r1}, {200, a2, r2}};
}

const std::vector<TFileCase>& Cases() {
    static const std::vector<TFileCase> cases = {
        {"one_axis",
         0,
         false,
         false,
         {Linear(1, 2, 3, 4, -2, -1), Linear(2, 1, 4, 3, -1, -2)},
         {},
         {},
         {{{"0", "0.0000", "1.0", "2.0"}, {"1", "100.0000", "3.0", "4.0"}, {"2", "200.0000", "-2.0", "-1.0"}},
          {{"0", "0.0000", "2.0", "1.0"}, {"1", "100.0000", "4.0", "3.0"}, {"2", "200.0000", "-1.0", "-2.0"}}},
         {},
         {}},
        // The side readings lie on straight lines but for the middle point:
        // the deviations from the line through the end points are that bump.
        {"three_axes",
         0,
         false,
         false,
         {Linear(1, 2, 3, 4, -2, -1), Linear(2, 1, 4, 3, -1, -2)},
         {{{0, 0}, {4, -1}, {2, 2}}, {{0, 0}, {2, 0}, {2, 2}}},
         {{{5, 0}, {1, 6}, {5, 0}}, {{5, 0}, {6, -3}, {5, 0}}},
         {{{"0", "0.0000", "1.0", "2.0"}, {"1", "100.0000", "3.0", "4.0"}, {"2", "200.0000", "-2.0", "-1.0"}},
          {{"0", "0.0000", "2.0", "1.0"}, {"1", "100.0000", "4.0", "3.0"}, {"2", "200.0000", "-1.0", "-2.0"}}},
         {{{"0", "0.0000", "0.0", "0.0"}, {"1", "100.0000", "3.0", "-2.0"}, {"2", "200.0000", "0.0", "0.0"}},
          {{"0", "0.0000", "0.0", "0.0"}, {"1", "100.0000", "1.0", "-1.0"}, {"2", "200.0000", "0.0", "0.0"}}},
         {{{"0", "0.0000", "0.0", "0.0"}, {"1", "100.0000", "-4.0", "6.0"}, {"2", "200.0000", "0.0", "0.0"}},
          {{"0", "0.0000", "0.0", "0.0"}, {"1", "100.0000", "1.0", "-3.0"}, {"2", "200.0000", "0.0", "0.0"}}}},
        // The last cycle was stopped on its way back: left out.
        {"incomplete_cycle",
         0,
         false,
         false,
         {Linear(1, 2, 3, 4, -2, -1), Linear(2, 1, 4, 3, -1, -2), Linear(7, kCopyTablesNone, 8, kCopyTablesNone, 9, 5)},
         {},
         {},
         {{{"0", "0.0000", "1.0", "2.0"}, {"1", "100.0000", "3.0", "4.0"}, {"2", "200.0000", "-2.0", "-1.0"}},
          {{"0", "0.0000", "2.0", "1.0"}, {"1", "100.0000", "4.0", "3.0"}, {"2", "200.0000", "-1.0", "-2.0"}}},
         {},
         {}},
        // The first cycle stopped in its forward pass, the run continued
        // with Next: the stopped cycle is left out, the complete ones listed.
        {"first_cycle_stopped_going_forward",
         0,
         false,
         false,
         {{{0, 7, kCopyTablesNone}, {100, 8, kCopyTablesNone}}, Linear(1, 2, 3, 4, -2, -1), Linear(2, 1, 4, 3, -1, -2)},
         {},
         {},
         {{{"0", "0.0000", "1.0", "2.0"}, {"1", "100.0000", "3.0", "4.0"}, {"2", "200.0000", "-2.0", "-1.0"}},
          {{"0", "0.0000", "2.0", "1.0"}, {"1", "100.0000", "4.0", "3.0"}, {"2", "200.0000", "-1.0", "-2.0"}}},
         {},
         {}},
        // Stopped on its way back: its last target has its backward value.
        {"first_cycle_stopped_coming_back",
         0,
         false,
         false,
         {Linear(7, kCopyTablesNone, 8, kCopyTablesNone, 9, 5), Linear(1, 2, 3, 4, -2, -1), Linear(2, 1, 4, 3, -1, -2)},
         {},
         {},
         {{{"0", "0.0000", "1.0", "2.0"}, {"1", "100.0000", "3.0", "4.0"}, {"2", "200.0000", "-2.0", "-1.0"}},
          {{"0", "0.0000", "2.0", "1.0"}, {"1", "100.0000", "4.0", "3.0"}, {"2", "200.0000", "-1.0", "-2.0"}}},
         {},
         {}},
        // Stopped at the second cycle's last target: its point without a
        // backward value goes, and the first cycle is cut to the same length.
        {"pilgrim",
         1,
         false,
         false,
         {Linear(1, 2, 3, 4, 5, 6), Linear(2, 1, 4, 3, 6, kCopyTablesNone)},
         {},
         {},
         {{{"0", "0.0000", "1.0", "2.0"}, {"1", "100.0000", "3.0", "4.0"}},
          {{"0", "0.0000", "2.0", "1.0"}, {"1", "100.0000", "4.0", "3.0"}}},
         {},
         {}},
        // Measured forward only (no backward value in the file): no
        // backward value is listed, whatever the one-way setting.
        {"one_way",
         0,
         true,
         false,
         {Linear(1, kCopyTablesNone, 3, kCopyTablesNone, -2, kCopyTablesNone), Linear(2, kCopyTablesNone, 4, kCopyTablesNone, -1, kCopyTablesNone)},
         {},
         {},
         {{{"0", "0.0000", "1.0", "--"}, {"1", "100.0000", "3.0", "--"}, {"2", "200.0000", "-2.0", "--"}},
          {{"0", "0.0000", "2.0", "--"}, {"1", "100.0000", "4.0", "--"}, {"2", "200.0000", "-1.0", "--"}}},
         {},
         {}},
        {"one_way_setting_cleared",
         0,
         false,
         false,
         {Linear(1, kCopyTablesNone, 3, kCopyTablesNone, -2, kCopyTablesNone), Linear(2, kCopyTablesNone, 4, kCopyTablesNone, -1, kCopyTablesNone)},
         {},
         {},
         {{{"0", "0.0000", "1.0", "--"}, {"1", "100.0000", "3.0", "--"}, {"2", "200.0000", "-2.0", "--"}},
          {{"0", "0.0000", "2.0", "--"}, {"1", "100.0000", "4.0", "--"}, {"2", "200.0000", "-1.0", "--"}}},
         {},
         {}},
        // Measured both ways, opened with the one-way setting in force: the
        // backward values as measured.
        {"two_way_setting_ticked",
         0,
         true,
         false,
         {Linear(1, 2, 3, 4, -2, -1), Linear(2, 1, 4, 3, -1, -2)},
         {},
         {},
         {{{"0", "0.0000", "1.0", "2.0"}, {"1", "100.0000", "3.0", "4.0"}, {"2", "200.0000", "-2.0", "-1.0"}},
          {{"0", "0.0000", "2.0", "1.0"}, {"1", "100.0000", "4.0", "3.0"}, {"2", "200.0000", "-1.0", "-2.0"}}},
         {},
         {}},
        // A rotary table at 0, 1 and 2 degrees (arc seconds), deviations in
        // arc seconds; the middle cycle lacks its last backward value, so the
        // report's second cycle is the file's third.
        {"rotary",
         0,
         false,
         true,
         {{{0, 1, 2}, {3600, 3, 4}, {7200, -2, -1}},
          {{0, 9, 8}, {3600, 9, 8}, {7200, 9, kCopyTablesNone}},
          {{0, 2, 1}, {3600, 4, 3}, {7200, -1, -2}}},
         {},
         {},
         {{{"0", "0", "1", "2"}, {"1", "3600", "3", "4"}, {"2", "7200", "-2", "-1"}},
          {{"0", "0", "2", "1"}, {"1", "3600", "4", "3"}, {"2", "7200", "-1", "-2"}}},
         {},
         {}},
    };
    return cases;
}

bool ThreeAxes(const TFileCase& c) { return !c.SideX.empty(); }

// The run the file holds, as the point detection stores it: targets in the
// main list, the side axes' lists holding the main axis's reading as position.
void FillRun(const TFileCase& c, TPositioningRun& run) {
    // Linear deviations in µm, rotary ones in arc seconds (the base unit).
    const double scale = c.Rotary ? 1.0 : 0.001;
    for (size_t k = 0; k < c.Cycles.size(); ++k) {
        TCyklItem& cycle = run.CurrentCycles.Add();
        for (size_t i = 0; i < c.Cycles[k].size(); ++i) {
            const TFilePoint& p = c.Cycles[k][i];
            const double xr = p.Xr == kCopyTablesNone ? kNoValue : p.Xr * scale;
            cycle.Punkt.Add() = {p.Target, p.Xa * scale, xr};
            if (!ThreeAxes(c)) continue;
            const double reading = p.Target + p.Xa * scale;
            const TSidePoint& x = c.SideX[k][i];
            const TSidePoint& y = c.SideY[k][i];
            cycle.Punkt_X.Add() = {reading, x.Xa * scale, p.Xr == kCopyTablesNone ? kNoValue : x.Xr * scale};
            cycle.Punkt_Y.Add() = {reading, y.Xa * scale, p.Xr == kCopyTablesNone ? kNoValue : y.Xr * scale};
        }
    }
}

// The rows of a printed table read back: per axis (1..3), its cycles' rows
// under their cycle headers.
struct TPrintedTables {
    std::map<int, TTable> Axes;
    std::map<int, std::vector<int>> Headers;
};

TPrintedTables ReadPrinted(const std::string& text, const std::array<std::string, 3>& titles) {
    TPrintedTables out;
    static const std::regex header(R"(Cycle no\.:\s*(\d+))");
    static const std::regex row(
        R"(^\s*(\d+)\s+(-?\d+(?:\.\d+)?|--)\s+(-?\d+(?:\.\d+)?|--)\s+(-?\d+(?:\.\d+)?|--)\s*$)");
    int axis = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Axis 2's and 3's titles begin with axis 1's: the longest first.
        for (int a = 3; a >= 1; --a)
            if (line.find(titles[a - 1]) != std::string::npos) {
                axis = a;
                break;
            }
        if (axis == 0) continue;
        std::smatch m;
        if (std::regex_search(line, m, header)) {
            out.Headers[axis].push_back(std::stoi(m[1]));
            out.Axes[axis].emplace_back();
            continue;
        }
        if (std::regex_match(line, m, row) && !out.Axes[axis].empty())
            out.Axes[axis].back().push_back({m[1], m[2], m[3], m[4]});
    }
    return out;
}

// The first four columns of a table page grid, from row 1 on.
std::vector<TRow> GridRows(const TStringGrid& g) {
    std::vector<TRow> rows;
    for (int r = 1; r < g.GetRowCount(); ++r)
        rows.push_back({g.Cells(0, r), g.Cells(1, r), g.Cells(2, r), g.Cells(3, r)});
    return rows;
}

class ReportCopyTablesTest : public test::PdfPrinterShellTest {
protected:
    ReportCopyTablesTest() : PdfPrinterShellTest("qmx_copy_tables_", "qmx_copy_tables_") {}


    // The file written by the program's own writer.
    std::string Write(const TFileCase& c) {
        const std::string name = (files_ / (std::string(c.Name) + (c.Rotary ? ".dt11" : ".dt2"))).string();
        TPositioningRun run;
        FillRun(c, run);
        test::WritePositioningRunFile(name, run, shell_->Language(), ThreeAxes(c), c.Rotary);
        return name;
    }

    // The file opened by File › Open on the positioning page, with the
    // case's method and one-way setting in force.
    void Open(TMainForm& f, const TFileCase& c, const std::string& file) {
        TMainState& s = f.State();
        shell_->Settings.LinearPositioningConfig.MetodaPomiaru = c.Method;
        shell_->Settings.RotaryPositioningConfig.MetodaPomiaru = c.Method;
        s.Modes.Run.Set(false);
        s.Modes.RotaryMode.Set(c.Rotary);
        s.Modes.RotaryRun = c.Rotary;
        s.Modes.MPSMode = false;
        f.SetProgramMode(pgPositioning);
        s.Modes.PositioningMethod = c.Method;
        ASSERT_NE(f.Sampling(), nullptr);
        f.Sampling()->AveragingSession.Settings.ForwardOnly = c.ForwardOnly;
        f.PositioningRun().CurrentCycles.Clear();
        dialogs_.AnswerOpen(file);
        f.OtworzMenuItemClick(nullptr);
        ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
        ASSERT_EQ(s.Modes.ProgramMode, pgPositioningReport);
    }

    std::string Printed() {
        EXPECT_TRUE(fs::exists(pdf_));
        const std::string text = PdfText();
        fs::remove(pdf_);
        return text;
    }
    std::array<std::string, 3> Titles(bool rotary) const {
        const TLanguage& l = shell_->Language();
        return {l.GetLanguageText(rotary ? "TabPomPozAng" : "TabPomPoz"), l.GetLanguageText("TabPomPoz3"),
                l.GetLanguageText("TabPomPoz2")};
    }
};

void ExpectPrinted(const TPrintedTables& printed, const TFileCase& c) {
    const TTable* axes[3] = {&c.Main, &c.Axis2, &c.Axis3};
    for (int a = 1; a <= (ThreeAxes(c) ? 3 : 1); ++a) {
        SCOPED_TRACE("axis " + std::to_string(a));
        const auto it = printed.Axes.find(a);
        ASSERT_NE(it, printed.Axes.end());
        EXPECT_EQ(it->second, *axes[a - 1]);
        // Numbered as the report page counts its cycles.
        std::vector<int> numbers;
        for (size_t k = 0; k < axes[a - 1]->size(); ++k) numbers.push_back(static_cast<int>(k));
        EXPECT_EQ(printed.Headers.at(a), numbers);
    }
    if (!ThreeAxes(c)) EXPECT_EQ(printed.Axes.size(), 1u);
}

TEST_F(ReportCopyTablesTest, EveryPositioningTableListsTheCyclesTheReportEvaluates) {
    if (std::system("command -v pdftotext >/dev/null") != 0) GTEST_SKIP() << "pdftotext missing";
    TMainForm& f = StartReporting();
    for (const TFileCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        const std::string file = Write(c);
        Open(f, c, file);
        if (HasFatalFailure()) return;
        TPositioningRun& run = f.PositioningRun();
        const int measured = run.CurrentCycles.Count();
        TPositioningReportForm& report = *f.PositioningReportWindow();

        // The table page: the second cycle the report page browses.
        report.BrowseButtons[static_cast<int>(TReportBrowseButton::Next)]->Click();
        ASSERT_EQ(f.State().Fields.CurrentCycleIndex, 1);
        f.MenuItem("TabelaPomiarowMenuItem")->Click();
        ASSERT_EQ(f.State().Modes.ProgramMode, pgPositioningTable);
        TPositioningTableForm& table = *f.PositioningTableWindow();
        {
            SCOPED_TRACE("table page");
            EXPECT_EQ(GridRows(*table.Grids[0]), c.Main[1]);
            if (ThreeAxes(c)) {
                EXPECT_EQ(GridRows(*table.Grids[1]), c.Axis2[1]);
                EXPECT_EQ(GridRows(*table.Grids[2]), c.Axis3[1]);
            }
        }
        {
            SCOPED_TRACE("table page's print");
            AcceptPrint();
            table.PrintButton->Click();
            ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
            ExpectPrinted(ReadPrinted(Printed(), Titles(c.Rotary)), c);
        }
        {
            SCOPED_TRACE("the report with its table");
            table.BackButton->Click();
            // Too few cycles and points for the standards: evaluated all the same.
            dialogs_.AnswerMessage(mrOk);
            report.BrowseButtons[static_cast<int>(TReportBrowseButton::Report)]->Click();
            dialogs_.AnswerMessage(mrYes);  // the table of measured points too
            AcceptPrint();
            report.PrintButton->Click();
            ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
            EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
            ExpectPrinted(ReadPrinted(Printed(), Titles(c.Rotary)), c);
        }
        // The run keeps every value measured.
        EXPECT_EQ(run.CurrentCycles.Count(), measured);
        EXPECT_EQ(run.CurrentCycles.Count(), static_cast<int>(c.Cycles.size()));
        for (int k = 0; k < run.CurrentCycles.Count(); ++k)
            EXPECT_EQ(run.CurrentCycles[k].Punkt.Count(), static_cast<int>(c.Cycles[k].size()));
        report.ReportBackButton->Click();
    }
}

}  // namespace
}  // namespace qmx
