// A printed or previewed positioning report holds the results of the run it
// names, and only those: whether the run was judged on the report page
// first or printed straight from the browse view, in a fresh session or
// after another file or another run was judged. The printed results (read
// back from the PDF by pdftotext) equal the report page's evaluation of the
// same run, row by row and in order; a run with nothing to evaluate (a
// two-way run stopped in its first forward pass) says so on the page and on
// paper and shows no figure of any other run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "core/controls/header_listbox.h"
#include "core/language.h"
#include "core/main_pages.h"
#include "core/settings.h"
#include "evaluation/positioning_run.h"
#include "evaluation/standards_evaluation.h"
#include "modes/pages/positioning/positioning_report_form.h"
#include "modes/run/positioning/positioning_files.h"
#include "modes/sampling/sampling_handlers.h"
#include "pdf_printer_shell.h"
#include "platform/controls/buttons.h"
#include "platform/controls/menus.h"
#include "platform/controls/stdctrls.h"
#include "preview_driver.h"
#include "reports/engine/preview/rp_standard_preview.h"
#include "positioning_file_writer.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

constexpr double kNone = 1e99;  // a backward value never measured

struct TPrintedPoint {
    double Xa, Xr;  // µm
};

// A run as its file holds it: per cycle its points over targets 100 mm
// apart; a three-axis run's side axes read a bump at the middle target.
struct TRunFile {
    const char* Name;
    bool ThreeAxis = false;
    bool ForwardOnly = false;  // the setting in force when it is opened
    std::vector<std::vector<TPrintedPoint>> Cycles;
    bool Nothing = false;  // nothing to evaluate
};

std::vector<TPrintedPoint> Points(std::initializer_list<double> xa, double reversal, bool backward = true) {
    std::vector<TPrintedPoint> out;
    for (double a : xa) out.push_back({a, backward ? a - reversal : kNone});
    return out;
}

const std::vector<TRunFile>& Runs() {
    static const std::vector<TRunFile> runs = {
        {"complete_two_way",
         false,
         false,
         {Points({1.5, 4.25, -2.5, 6.0, 3.25}, 2.0), Points({2.0, 5.5, -1.75, 7.25, 4.0}, 2.5),
          Points({0.75, 4.0, -3.0, 5.5, 2.75}, 1.5)}},
        // A file holding no backward value is evaluated one way, whatever
        // the setting: a stopped first forward pass has its figures.
        {"stopped_first_forward", false, false, {Points({1.0, 3.0, -2.0, 5.0}, 0, false)}},
        {"one_way",
         false,
         true,
         {Points({3.5, 1.25, -4.0, 2.0, 0.5}, 0, false), Points({4.25, 2.0, -3.5, 2.75, 1.0}, 0, false),
          Points({3.0, 0.75, -4.5, 1.5, 0.25}, 0, false)}},
        {"three_axes",
         true,
         false,
         {Points({1.0, 2.5, -1.5, 3.0, 2.0}, 1.0), Points({1.5, 3.25, -1.0, 3.75, 2.5}, 1.25),
          Points({0.5, 2.0, -2.0, 2.5, 1.75}, 0.75)}},
    };
    return runs;
}

// The run judged before: figures far from every run above.
const TRunFile kOther = {"other",
                         false,
                         false,
                         {Points({100, 450, -210, 600, 320}, 90), Points({130, 480, -190, 640, 350}, 120),
                          Points({110, 470, -230, 610, 300}, 70)}};

void FillRun(const TRunFile& r, TPositioningRun& run) {
    run.CurrentCycles.Clear();
    for (const auto& points : r.Cycles) {
        TCyklItem& cycle = run.CurrentCycles.Add();
        for (size_t i = 0; i < points.size(); ++i) {
            const double target = 100.0 * static_cast<double>(i);
            const TPrintedPoint& p = points[i];
            const double xr = p.Xr == kNone ? kNoValue : p.Xr * 0.001;
            cycle.Punkt.Add() = {target, p.Xa * 0.001, xr};
            if (!r.ThreeAxis) continue;
            const double bump = i == 2 ? 0.004 : 0.0;
            cycle.Punkt_X.Add() = {target, 0.001 * static_cast<double>(i) + bump, xr == kNoValue ? kNoValue : bump};
            cycle.Punkt_Y.Add() = {target, -bump, xr == kNoValue ? kNoValue : -0.5 * bump};
        }
    }
}

// One way to print the report.
enum class TPrintRoute { ReportThenPrint, BrowseFilePrint, PositioningPageBrowse, Preview, WithTable };
const char* PathName(TPrintRoute p) {
    switch (p) {
        case TPrintRoute::ReportThenPrint: return "Report, then Print";
        case TPrintRoute::BrowseFilePrint: return "File > Print in the browse view";
        case TPrintRoute::PositioningPageBrowse: return "the positioning page's Browse, then File > Print";
        case TPrintRoute::Preview: return "File > Print preview, printed from the preview";
        case TPrintRoute::WithTable: return "Report, then Print with the table of points";
    }
    return "";
}

enum class TSession { Fresh, AfterFileReport, AfterRunReport };
const char* SessionName(TSession s) {
    switch (s) {
        case TSession::Fresh: return "fresh session";
        case TSession::AfterFileReport: return "after another file's report";
        case TSession::AfterRunReport: return "after another run's report";
    }
    return "";
}

class PrintedResultsTest : public test::PdfPrinterShellTest {
protected:
    PrintedResultsTest() : PdfPrinterShellTest("qmx_printed_results_", "qmx_printed_results_") {}

    void Restart() {
        shell_.reset();
        dialogs_ = TScriptedDialogs();
    }

    std::string Write(const TRunFile& r) {
        const std::string name = (files_ / (std::string(r.Name) + ".dt2")).string();
        if (fs::exists(name)) return name;
        TPositioningRun run;
        FillRun(r, run);
        test::WritePositioningRunFile(name, run, shell_->Language(), r.ThreeAxis);
        return name;
    }

    void Settings(TMainForm& f, bool forwardOnly) {
        TMainState& s = f.State();
        shell_->Settings.LinearPositioningConfig.MetodaPomiaru = 0;
        s.Modes.Run.Set(false);
        s.Modes.RotaryMode.Set(false);
        s.Modes.MPSMode = false;
        f.SetProgramMode(pgPositioning);
        s.Modes.PositioningMethod = 0;
        ASSERT_NE(f.Sampling(), nullptr);
        f.Sampling()->AveragingSession.Settings.ForwardOnly = forwardOnly;
    }

    // File › Open on the positioning page: the run shows in the browse view.
    void Open(TMainForm& f, const TRunFile& r) {
        Settings(f, r.ForwardOnly);
        if (HasFatalFailure()) return;
        dialogs_.AnswerOpen(Write(r));
        f.OtworzMenuItemClick(nullptr);
        ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
        ASSERT_EQ(f.State().Modes.ProgramMode, pgPositioningReport);
    }

    TPositioningReportForm& Report(TMainForm& f) { return *f.PositioningReportWindow(); }

    // "&Raport": a run this short asks whether to evaluate all the same.
    void ReportClick(TMainForm& f) {
        TPositioningReportForm& w = Report(f);
        const TCykl& cycles = f.PositioningRun().CurrentCycles;
        const bool asks = cycles.Count() < 2 || cycles[0].Punkt.Count() <= 4;
        if (asks) dialogs_.AnswerMessage(mrOk);
        w.BrowseButtons[static_cast<int>(TReportBrowseButton::Report)]->Click();
        ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
        ASSERT_EQ(w.ButtonPage(), 1);
    }

    // The report page's results lists of the axes shown, as evaluated now.
    std::vector<std::vector<std::string>> Evaluated(TMainForm& f, bool threeAxis) {
        if (Report(f).ButtonPage() == 1) Report(f).ReportBackButton->Click();
        ReportClick(f);
        std::vector<std::vector<std::string>> out;
        for (int a = 0; a < (threeAxis ? 3 : 1); ++a) {
            const TStrings& items = *Report(f).ResultsBoxes[a]->GetItems();
            auto& lines = out.emplace_back();
            for (int i = 0; i < items.Count(); ++i) lines.push_back(items.Get(i));
        }
        Report(f).ReportBackButton->Click();
        return out;
    }

    // The session before the run: another file or another run judged.
    void Before(TMainForm& f, TSession s) {
        if (s == TSession::Fresh) return;
        if (s == TSession::AfterFileReport) {
            Open(f, kOther);
        } else {
            // A run measured (and saved): its report shown from page 3.
            Settings(f, false);
            FillRun(kOther, f.PositioningRun());
            f.PositioningRun().DataSaved = true;
            f.UpdateMenus();
            auto* report = dynamic_cast<TButton*>(f.FindComponent("PozycjonowanieRaportPrzegladanieButton"));
            ASSERT_NE(report, nullptr);
            report->Click();
            ASSERT_EQ(f.State().Modes.ProgramMode, pgPositioningReport);
        }
        if (HasFatalFailure()) return;
        if (s == TSession::AfterFileReport) ReportClick(f);
        ASSERT_GT(Report(f).ResultsBoxes[0]->GetItems()->Count(), 1);
    }

    // The report printed along the path into the PDF file; its text.
    std::string Print(TMainForm& f, TPrintRoute path) {
        fs::remove(pdf_);
        TPositioningReportForm& w = Report(f);
        switch (path) {
            case TPrintRoute::ReportThenPrint:
            case TPrintRoute::WithTable:
                ReportClick(f);
                dialogs_.AnswerMessage(path == TPrintRoute::WithTable ? mrYes : mrNo);
                AcceptPrint();
                w.PrintButton->Click();
                break;
            case TPrintRoute::BrowseFilePrint:
                dialogs_.AnswerMessage(mrNo);
                AcceptPrint();
                f.MenuItem("DrukujMenuItem")->Click();
                break;
            case TPrintRoute::PositioningPageBrowse: {
                // Back to the positioning page, then its Browse.
                w.BrowseBackButton->Click();
                auto* browse =
                    dynamic_cast<TButton*>(f.FindComponent("PozycjonowanieRaportPrzegladaniePierwszySpeedButton"));
                EXPECT_NE(browse, nullptr);
                if (!browse) return {};
                browse->Click();
                EXPECT_EQ(f.State().Modes.ProgramMode, pgPositioningReport);
                EXPECT_EQ(w.ButtonPage(), 0);
                dialogs_.AnswerMessage(mrNo);
                AcceptPrint();
                f.MenuItem("DrukujMenuItem")->Click();
                break;
            }
            case TPrintRoute::Preview: {
                dialogs_.AnswerMessage(mrNo);
                const bool met = test::WorkStandardPreview(
                    shell_->App(), "the report preview", [&] { f.MenuItem("PodgladWydrukuMenuItem")->Click(); },
                    // The preview prints on the printer it holds, the PDF printer.
                    [&](TRpStandardPreview& preview) { preview.Print->UserClick(); });
                EXPECT_TRUE(met);
                break;
            }
        }
        EXPECT_TRUE(dialogs_.Failures().empty()) << ::testing::PrintToString(dialogs_.Failures());
        EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
        EXPECT_TRUE(fs::exists(pdf_));
        return PdfText();
    }

    std::string Text(const char* key) const { return shell_->Language().GetLanguageText(key); }
};

// Every row of the results lists (name and value, with the unit the
// protocol adds) found in the printed text in the lists' order; the number
// of figures printed equals the number of rows.
void ExpectPrintedRows(const std::string& text, const std::vector<std::vector<std::string>>& lists) {
    size_t from = 0;
    int rows = 0;
    for (const auto& lines : lists)
        for (const std::string& line : lines) {
            const size_t bar = line.find('|');
            if (bar == std::string::npos) continue;
            const size_t second = line.find('|', bar + 1);
            if (second == std::string::npos || line[bar + 1] == '[') continue;  // a group header
            const std::string name = line.substr(0, bar);
            const std::string value = line.substr(bar + 1, second - bar - 1);
            const std::regex row(std::regex_replace(name, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") + R"(\s+)" +
                                 std::regex_replace(value, std::regex(R"([.+])"), R"(\$&)") + " \u00b5m");
            std::smatch m;
            const std::string rest = text.substr(from);
            if (!std::regex_search(rest, m, row)) {
                ADD_FAILURE() << "row \"" << line << "\" not printed in order:\n" << text;
                return;
            }
            from += static_cast<size_t>(m.position(0) + m.length(0));
            ++rows;
        }
    static const std::regex figure("-?[0-9]+[.,][0-9]+ \u00b5m");
    EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), figure), std::sregex_iterator()), rows)
        << text;
}

TEST_F(PrintedResultsTest, EveryPrintHoldsTheResultsOfTheRunItNames) {
    if (std::system("command -v pdftotext >/dev/null") != 0) GTEST_SKIP() << "pdftotext missing";
    const TPrintRoute paths[] = {TPrintRoute::ReportThenPrint, TPrintRoute::BrowseFilePrint,
                                TPrintRoute::PositioningPageBrowse, TPrintRoute::Preview, TPrintRoute::WithTable};
    for (const TSession session : {TSession::Fresh, TSession::AfterFileReport, TSession::AfterRunReport})
        for (const TPrintRoute path : paths)
            for (const TRunFile& r : Runs()) {
                SCOPED_TRACE(std::string(SessionName(session)) + ", " + PathName(path) + ", " + r.Name);
                TMainForm& f = StartReporting();
                Before(f, session);
                if (HasFatalFailure()) return;
                Open(f, r);
                if (HasFatalFailure()) return;
                const std::string text = Print(f, path);
                if (HasFatalFailure()) return;
                // The print names this run.
                EXPECT_NE(text.find(std::string(r.Name) + ".dt2"), std::string::npos) << text;
                const auto lists = Evaluated(f, r.ThreeAxis);
                if (HasFatalFailure()) return;
                if (r.Nothing) {
                    // Nothing measured both ways: the page and the print say so.
                    const std::string nothing = Text("InfoNicDoOceny");
                    ASSERT_FALSE(nothing.empty());
                    EXPECT_EQ(lists, (std::vector<std::vector<std::string>>{{nothing}}));
                    EXPECT_NE(text.find(nothing.substr(0, 20)), std::string::npos) << text;
                }
                ExpectPrintedRows(text, lists);
                Restart();
            }
}

// A run without backward values (measured forward only, or a two-way run
// stopped in its first forward pass), opened from its file or held live
// as this session measured it: the page and the print (with its table of
// points) say it is evaluated forward only, print its forward figures
// (the positional deviation worked by hand from the readings) and no
// reverse, bidirectional or reversal figure, and the live run is shown and
// judged as its file is.
TEST_F(PrintedResultsTest, ARunWithoutBackwardValuesPrintsItsForwardFiguresAlone) {
    if (std::system("command -v pdftotext >/dev/null") != 0) GTEST_SKIP() << "pdftotext missing";
    struct TForwardCase {
        const char* Run;
        // Forward E: the largest minus the smallest mean over the targets.
        // one_way: means 3.583, 1.333, -4.0, 2.083, 0.583 → 7.583;
        // stopped_first_forward: 5 - (-2).
        const char* ForwardE;
    };
    const TForwardCase cases[] = {{"one_way", "7[.,]6"}, {"stopped_first_forward", "7[.,]0"}};
    for (const TForwardCase& k : cases) {
        const TRunFile* r = nullptr;
        for (const TRunFile& each : Runs())
            if (std::string(each.Name) == k.Run) r = &each;
        ASSERT_NE(r, nullptr);
        std::vector<std::vector<std::string>> judged[2];
        for (const bool live : {false, true}) {
            SCOPED_TRACE(std::string(k.Run) + (live ? ", live" : ", reopened"));
            TMainForm& f = StartReporting();
            if (live) {
                // Measured by this session the way the setting stood.
                Settings(f, r->ForwardOnly);
                if (HasFatalFailure()) return;
                FillRun(*r, f.PositioningRun());
                f.PositioningRun().MeasuredForwardOnly = r->ForwardOnly;
                f.PositioningRun().DataSaved = true;
                f.UpdateMenus();
                auto* browse =
                    dynamic_cast<TButton*>(f.FindComponent("PozycjonowanieRaportPrzegladaniePierwszySpeedButton"));
                ASSERT_NE(browse, nullptr);
                browse->Click();
                ASSERT_EQ(f.State().Modes.ProgramMode, pgPositioningReport);
            } else {
                Open(f, *r);
                if (HasFatalFailure()) return;
            }
            const std::string text = Print(f, TPrintRoute::WithTable);
            if (HasFatalFailure()) return;
            const std::string oneWay = Text(kForwardOnlyKey);
            ASSERT_FALSE(oneWay.empty());
            EXPECT_NE(text.find(oneWay.substr(0, 20)), std::string::npos) << text;
            for (const char* key : {"InfoBlabPow", "InfoLuzZwrot", "InfoDwukier", "InfoCalk"})
                EXPECT_EQ(text.find(Text(key)), std::string::npos) << key << ":\n" << text;
            const std::regex forwardE(Text("InfoWPrzod") + R"( E\s+)" + k.ForwardE + " \u00b5m");
            EXPECT_TRUE(std::regex_search(text, forwardE)) << text;
            judged[live ? 1 : 0] = Evaluated(f, false);
            if (HasFatalFailure()) return;
            ExpectPrintedRows(text, judged[live ? 1 : 0]);
            ASSERT_FALSE(judged[live ? 1 : 0].empty());
            ASSERT_FALSE(judged[live ? 1 : 0][0].empty());
            EXPECT_EQ(judged[live ? 1 : 0][0][0], oneWay);
            Restart();
        }
        EXPECT_EQ(judged[1], judged[0]) << k.Run << ": live and reopened differ";
    }
}

// A linear file opened while a pilgrim method is set is evaluated as the
// linear run it is; the report page says so above its results, and the
// print says the same above the same figures.
TEST_F(PrintedResultsTest, ARunEvaluatedByAnotherMethodThanTheSettingSaysSoOnPaper) {
    if (std::system("command -v pdftotext >/dev/null") != 0) GTEST_SKIP() << "pdftotext missing";
    for (const char* name : {"complete_two_way", "three_axes"}) {
        SCOPED_TRACE(name);
        const TRunFile* r = nullptr;
        for (const TRunFile& each : Runs())
            if (std::string(each.Name) == name) r = &each;
        ASSERT_NE(r, nullptr);
        TMainForm& f = StartReporting();
        Settings(f, false);
        if (HasFatalFailure()) return;
        // The next run is measured by pilgrim step 2.
        shell_->Settings.LinearPositioningConfig.MetodaPomiaru = 2;
        f.State().Modes.PositioningMethod = 2;
        dialogs_.AnswerOpen(Write(*r));
        f.OtworzMenuItemClick(nullptr);
        ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
        ASSERT_EQ(f.State().Modes.ProgramMode, pgPositioningReport);
        const std::string linear = Text("InfoOcenaLiniowa");
        ASSERT_FALSE(linear.empty());
        const std::string text = Print(f, TPrintRoute::ReportThenPrint);
        if (HasFatalFailure()) return;
        // pdftotext breaks the line where the memo wraps it: its first words.
        EXPECT_NE(text.find(linear.substr(0, 20)), std::string::npos) << text;
        EXPECT_EQ(text.find(Text("InfoOcenaPielgrzym").substr(0, 20)), std::string::npos) << text;
        ExpectPrintedRows(text, Evaluated(f, r->ThreeAxis));
        Restart();
    }
}

}  // namespace
}  // namespace qmx
