// The positioning report page's logic on replayed runs: the entry's views
// and buttons, the navigation, deleting cycles and points (a three-axis run
// keeps its side lists in step), adding a cycle, the standard lists, the
// reference picks of the side charts and what the preview hands on; and the
// table page's cells and growing columns; and, per run kind and backward
// values measured, the backward values and backlash both pages show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/main_pages.h"
#include "core/language.h"
#include "core/main_state.h"
#include "core/message_boxes.h"
#include "core/settings.h"
#include "evaluation/positioning_replay.h"
#include "evaluation/point_statistics.h"
#include "evaluation/positioning_run.h"
#include "evaluation/recording_report_view.h"
#include "evaluation/standards_evaluation.h"
#include "platform/rtl/dialogs.h"
#include "modes/run/common/page_faces.h"
#include "modes/run/common/page_family.h"
#include "modes/run/positioning/positioning_files.h"
#include "modes/run/positioning/positioning_report_page.h"
#include "modes/run/positioning/positioning_table.h"
#include "modes/run/report_page_fakes.h"
#include "test_util/run_command.h"

namespace qmx::test {
namespace {

using B = TReportBrowseButton;

// ---- entry and navigation ------------------------------------------------------------------

struct TBrowseCase {
    const char* name;
    int cycles;
    int index;
    uint8_t method;
    bool first, next, report, deleteVisible, deleteEnabled, addVisible;
};

class BrowseButtons : public ::testing::TestWithParam<TBrowseCase> {};

TEST_P(BrowseButtons, FollowTheShownCycleAndTheMethod) {
    const TBrowseCase& c = GetParam();
    TReportFixture f(Cycles(std::max(c.cycles, 1)), c.method);
    while (f.Cycles().Count() > c.cycles) f.Cycles().Delete(f.Cycles().Count() - 1);
    f.Index() = c.index;
    f.page->Enter(false);
    EXPECT_EQ(f.view.ButtonPageShown, 0);
    EXPECT_EQ(f.view.Enabled(B::First), c.first);
    EXPECT_EQ(f.view.Enabled(B::Previous), c.first);
    EXPECT_EQ(f.view.Enabled(B::Next), c.next);
    EXPECT_EQ(f.view.Enabled(B::Last), c.next);
    EXPECT_EQ(f.view.Enabled(B::Report), c.report);
    EXPECT_EQ(f.view.Visible(B::Delete), c.deleteVisible);
    EXPECT_EQ(f.view.Enabled(B::Delete), c.deleteEnabled);
    EXPECT_EQ(f.view.Visible(B::Add), c.addVisible);
    EXPECT_FALSE(f.view.ParametersItem);
    EXPECT_FALSE(f.view.Results);
    EXPECT_EQ(f.view.ReversalVisible, c.cycles > 0);  // no cycle, no backlash
    EXPECT_EQ(f.view.Tab, 0);
    EXPECT_EQ(f.view.Caption, "CapKalvimor - CapPoz - run7.dt2");
    EXPECT_EQ(f.view.DistanceCaption, "InfoDyst");
}

INSTANTIATE_TEST_SUITE_P(Cases, BrowseButtons,
                         ::testing::Values(TBrowseCase{"firstOfThree", 3, 0, 0, false, true, true, true, true, true},
                                           TBrowseCase{"middleOfThree", 3, 1, 0, true, true, true, true, true, true},
                                           TBrowseCase{"lastOfThree", 3, 2, 0, true, false, true, true, true, true},
                                           TBrowseCase{"none", 0, 0, 0, false, false, false, true, false, true},
                                           TBrowseCase{"pilgrim1", 3, 0, 1, false, true, true, false, false, false},
                                           TBrowseCase{"pilgrim3", 3, 1, 3, true, true, true, false, false, false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ReportPageNavigation, StepsStayInsideTheRunAndFirstResetsTheReferencePoints) {
    TReportFixture f(Cycles(3));
    f.run.ReportState.RefRangeXFirst = 2, f.run.ReportState.RefRangeYLast = 3;
    struct Step {
        void (TPositioningReportPage::*click)();
        int index;
    };
    const Step steps[] = {{&TPositioningReportPage::LastClick, 2},     {&TPositioningReportPage::NextClick, 2},
                          {&TPositioningReportPage::PreviousClick, 1}, {&TPositioningReportPage::PreviousClick, 0},
                          {&TPositioningReportPage::PreviousClick, 0}, {&TPositioningReportPage::NextClick, 1}};
    for (const Step& s : steps) {
        (f.page.get()->*s.click)();
        EXPECT_EQ(f.Index(), s.index);
        EXPECT_EQ(f.view.ButtonPageShown, 0);
    }
    EXPECT_EQ(f.run.ReportState.RefRangeXFirst, 2);  // only "first" resets them
    f.page->FirstClick();
    EXPECT_EQ(f.Index(), 0);
    EXPECT_EQ(f.run.ReportState.RefRangeXFirst, 0);
    EXPECT_EQ(f.run.ReportState.RefRangeYLast, -1);
}

TEST(ReportPageEntry, OneCycleAsksBeforeEvaluatingAndCancelBrowses) {
    for (bool ok : {false, true}) {
        TReportFixture f(Cycles(1));
        f.view.Answer = ok;
        f.Index() = 0;
        f.page->ReportClick();
        EXPECT_EQ(f.view.Asked, std::vector<std::string>{"InfoZaMaloCyklPunkt"});
        EXPECT_EQ(f.view.ButtonPageShown, ok ? 1 : 0);
        EXPECT_EQ(f.view.Results, ok);
        EXPECT_EQ(f.run.ReportState.ReportViewMode, ok ? 1 : 0);
    }
}

TEST(ReportPageEntry, EvaluationViewJudgesEveryAxisOfAThreeAxisRun) {
    TReportFixture f(Cycles(3, true));
    f.view.Standards = {pnISO230_2, pnISO230_2, pnISO230_2};
    f.page->ReportClick();
    EXPECT_TRUE(f.view.Asked.empty());
    EXPECT_EQ(f.view.ButtonPageShown, 1);
    EXPECT_TRUE(f.view.Results);
    EXPECT_FALSE(f.view.Grids);
    EXPECT_FALSE(f.view.ReversalVisible);
    EXPECT_TRUE(f.view.ParametersItem);
    EXPECT_TRUE(f.view.SideTabs);
    EXPECT_EQ(f.calls, std::vector<std::string>{"type 3D"});
    for (int a = 0; a < 3; ++a) EXPECT_FALSE(f.view.Lists[a].Lines.empty()) << "axis " << a;
    // ISO 230-2 shows the directions' means and the reversal on every chart, NMTBA the bidirectional band.
    for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(f.view.Recorded.Of(c, TReportSeriesKind::MeanForward).Active);
        EXPECT_TRUE(f.view.Recorded.Of(c, TReportSeriesKind::Reversal).Active);
        EXPECT_FALSE(f.view.Recorded.Of(c, TReportSeriesKind::MeanBidirectional).Active);
    }
    f.view.Standards[0] = pnNMTBA;
    f.page->StandardChange();
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(f.view.Recorded.Of(c, TReportSeriesKind::PlusBidirectional).Active);
}

TEST(ReportPageEntry, RotaryRunsNameTheAngleAndTheReversalLabelCarriesTheUnit) {
    TReportFixture f(Cycles(2));
    // One cycle whose largest forward-backward difference is 3 µm.
    TCykl& cycles = f.Cycles();
    while (cycles.Count() > 1) cycles.Delete(1);
    TPunkt& p = cycles[0].Punkt;
    for (int i = 0; i < p.Count(); ++i) p[i].Xa = 0.001, p[i].Xr = 0.002;
    p[2].Xr = 0.004;
    f.page->Enter(false);
    EXPECT_EQ(f.view.ReversalText, "InfoLuzZwrot: 3.0 \u00B5m");
    f.state.Modes.RotaryMode.Set(true);
    f.state.Modes.RotaryRun = true;
    f.page->Enter(false);
    EXPECT_EQ(f.view.DistanceCaption, "InfoKat");
}

// ---- deleting ------------------------------------------------------------------------------

// "Wszystkie &cykle" shows or hides the report chart's two readings series
// at once, as its tick now says, and later redraws keep its choice.
TEST(ReportPageAllCycles, TheToggleShowsOrHidesTheReportChartsReadings) {
    TReportFixture f(Cycles(3));
    f.view.Checks["WszystkieCykleMenuItem"] = true;
    f.page->ReportClick();
    auto& recorded = f.view.Recorded;
    const auto shown = [&](TReportSeriesKind k) { return recorded.Of(0, k).Active; };
    ASSERT_TRUE(shown(TReportSeriesKind::ReadingsForward));
    const auto others = [&] {
        std::vector<bool> active;
        for (int c = 0; c < kReportCharts; ++c)
            for (int k = 0; k < kReportSeriesKinds; ++k)
                if (c > 0 ||
                    (k != static_cast<int>(TReportSeriesKind::ReadingsForward) &&
                     k != static_cast<int>(TReportSeriesKind::ReadingsBackward)))
                    active.push_back(recorded.Charts[c][k].Active);
        return active;
    };
    const std::vector<bool> before = others();
    for (bool on : {false, true, false}) {
        f.view.Checks["WszystkieCykleMenuItem"] = on;
        f.page->AllCyclesToggled();
        EXPECT_EQ(shown(TReportSeriesKind::ReadingsForward), on);
        EXPECT_EQ(shown(TReportSeriesKind::ReadingsBackward), on);
        EXPECT_EQ(others(), before) << "the other series stay";
    }
    f.page->StandardChange();
    EXPECT_FALSE(shown(TReportSeriesKind::ReadingsForward));
}

// The report has no save question of its own: over the run it shows it
// must not answer one "agreed" (Configuration's Apply on the report asked it
// and dropped an unsaved run); its run's page asks.
TEST(ReportPage, HoldingARunItNeverAgreesToDropIt) {
    TReportFixture f(Cycles(2));
    f.run.DataSaved = false;
    ASSERT_TRUE(f.page->HasData());
    EXPECT_FALSE(f.page->QuerySave());
}

TEST(ReportPageDelete, TheShownCycleGoesAndTheIndexMovesBackOrToTheLast) {
    struct Case {
        int index, after;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}}) {
        TReportFixture f(Cycles(3));
        const double kept = f.Cycles()[c.index == 0 ? 1 : 0].Punkt[1].Xa;
        f.run.DataSaved = true;
        f.Index() = c.index;
        f.page->DeleteClick();
        EXPECT_EQ(f.view.Asked, std::vector<std::string>{"InfoKasAktualCykl"});
        ASSERT_EQ(f.Cycles().Count(), 2);
        EXPECT_EQ(f.Index(), c.after) << "deleting " << c.index;
        EXPECT_DOUBLE_EQ(f.Cycles()[0].Punkt[1].Xa, kept);
        EXPECT_FALSE(f.run.DataSaved) << "the deletion is an edit to save";
    }
    TReportFixture no(Cycles(3));
    no.view.Answer = false;
    no.page->DeleteClick();
    EXPECT_EQ(no.Cycles().Count(), 3);
}

// A run read from a file counts as saved; an edit of it (a cycle or the
// first or last points deleted) is lost on leaving unless the run then
// counts as unsaved, so the save question comes. Nothing deleted (a cycle
// of two points, the question answered No) leaves it saved.
TEST(ReportPageDelete, AnEditMakesASavedRunUnsaved) {
    struct Case {
        const char* edit;
        int points;
        bool answer, unsaved;
    };
    const Case cases[] = {
        {"cycle", 5, true, true},   {"cycle", 5, false, false}, {"first", 5, true, true},
        {"last", 5, true, true},    {"first", 2, true, false},  {"last", 2, true, false},
    };
    for (const Case& c : cases) {
        TReportFixture f(Cycles(2));
        for (TCyklItem& cycle : f.Cycles())
            while (cycle.Punkt.Count() > c.points) cycle.Punkt.Delete(cycle.Punkt.Count() - 1);
        f.run.DataSaved = true;
        f.view.Answer = c.answer;
        const std::string edit = c.edit;
        if (edit == "cycle") f.page->DeleteClick();
        else if (edit == "first") f.page->DeleteFirstPoints();
        else f.page->DeleteLastPoints();
        EXPECT_EQ(f.run.DataSaved, !c.unsaved) << edit << " of " << c.points << (c.answer ? " yes" : " no");
    }
}

TEST(ReportPageDelete, TheOnlyCycleLeavesIndexZeroAndTheStepButtonsOff) {
    TReportFixture f(Cycles(1));
    f.page->DeleteClick();
    EXPECT_EQ(f.Cycles().Count(), 0);
    EXPECT_EQ(f.Index(), 0);
    for (B b : {B::First, B::Previous, B::Next, B::Last, B::Delete, B::Report}) EXPECT_FALSE(f.view.Enabled(b));
}

TEST(ReportPageDelete, FirstAndLastPointsSpareCyclesOfTwoPoints) {
    struct Case {
        bool first;
        int points, after;
    };
    for (const Case c : {Case{true, 5, 4}, Case{false, 5, 4}, Case{true, 3, 2}, Case{false, 2, 2}, Case{true, 1, 1}}) {
        TReportFixture f(Cycles(2));
        for (TCyklItem& cycle : f.Cycles())
            while (cycle.Punkt.Count() > c.points) cycle.Punkt.Delete(cycle.Punkt.Count() - 1);
        const TPunkt before = f.Cycles()[1].Punkt;
        c.first ? f.page->DeleteFirstPoints() : f.page->DeleteLastPoints();
        ASSERT_EQ(f.Cycles().Count(), 2);
        const TPunkt& after = f.Cycles()[1].Punkt;
        ASSERT_EQ(after.Count(), c.after) << c.points << (c.first ? " first" : " last");
        const int shift = c.first && c.after < c.points ? 1 : 0;
        for (int i = 0; i < c.after; ++i) EXPECT_DOUBLE_EQ(after[i].Xa, before[i + shift].Xa);
        EXPECT_EQ(f.view.ButtonPageShown, 0);
    }
}

// Index i of the side lists belongs to the same target as index i of Punkt:
// removing a point from Punkt alone would hand every side deviation to the
// next target.
TEST(ReportPageDelete, AThreeAxisRunLosesTheSamePointFromItsSideLists) {
    for (bool first : {true, false}) {
        TReportFixture f(Cycles(2, true));
        const TCyklItem before = f.Cycles()[0];
        const int n = before.Punkt.Count();
        ASSERT_EQ(before.Punkt_X.Count(), n);
        first ? f.page->DeleteFirstPoints() : f.page->DeleteLastPoints();
        const TCyklItem& after = f.Cycles()[0];
        ASSERT_EQ(after.Punkt_X.Count(), n - 1) << (first ? "first" : "last");
        ASSERT_EQ(after.Punkt_Y.Count(), n - 1);
        for (int i = 0; i < n - 1; ++i) {
            const int from = first ? i + 1 : i;
            EXPECT_DOUBLE_EQ(after.Punkt_X[i].Xa, before.Punkt_X[from].Xa);
            EXPECT_DOUBLE_EQ(after.Punkt_Y[i].Xr, before.Punkt_Y[from].Xr);
            // The run keeps the side readings' own positions (the report
            // lines them up with the targets on its copy).
            EXPECT_DOUBLE_EQ(after.Punkt_X[i].Dystans, before.Punkt_X[from].Dystans);
        }
    }
}

// ---- a stopped run ---------------------------------------------------------------------------

// A linear run whose last cycle was stopped on its way back: the report shows
// the whole cycles only, the run keeps the stopped one, and what the operator
// deletes is what the report shows.
TEST(ReportPageStoppedRun, TheRunKeepsTheStoppedCycleAndDeletionsTakeWhatIsShown) {
    enum class Act { Browse, Evaluate, DeleteCycle, DeleteFirst, DeleteLast };
    struct Case {
        const char* name;
        Act act;
        bool oneCycle;  // the stopped cycle is the run's only one
    };
    for (const Case c : {Case{"browse", Act::Browse, false}, Case{"evaluate", Act::Evaluate, false},
                         Case{"delete the second cycle", Act::DeleteCycle, false},
                         Case{"delete first points", Act::DeleteFirst, false},
                         Case{"delete last points", Act::DeleteLast, false},
                         Case{"delete the first point shown", Act::DeleteFirst, true},
                         Case{"delete the last point shown", Act::DeleteLast, true}}) {
        SCOPED_TRACE(c.name);
        TReportFixture f(Cycles(c.oneCycle ? 1 : 3));
        // Stopped on the way back: the first two targets have no backward value.
        TPunkt& stopped = f.Cycles()[f.Cycles().Count() - 1].Punkt;
        stopped[0].Xr = stopped[1].Xr = kNoValue;
        const TCykl measured = f.Cycles();
        std::vector<std::vector<TPunktItem>> expected;
        for (const TCyklItem& cycle : measured) expected.emplace_back(cycle.Punkt.begin(), cycle.Punkt.end());
        f.Index() = 1;
        switch (c.act) {
            case Act::Browse: f.page->ShowPositioningReportPage(false); break;
            case Act::Evaluate: f.page->ShowPositioningReportPage(true); break;
            case Act::DeleteCycle:
                f.page->DeleteClick();
                expected.erase(expected.begin() + 1);
                break;
            case Act::DeleteFirst:
            case Act::DeleteLast: {
                const bool first = c.act == Act::DeleteFirst;
                first ? f.page->DeleteFirstPoints() : f.page->DeleteLastPoints();
                // The whole cycles lose their end point; a stopped cycle the
                // report leaves out keeps all of its own, a shown one loses
                // the end point shown (its first two are not).
                for (size_t k = 0; k < expected.size(); ++k) {
                    const bool leftOut = !c.oneCycle && k + 1 == expected.size();
                    if (leftOut) continue;
                    const size_t at = first ? (c.oneCycle ? 2 : 0) : expected[k].size() - 1;
                    expected[k].erase(expected[k].begin() + static_cast<long>(at));
                }
                break;
            }
        }
        std::vector<std::vector<TPunktItem>> now;
        for (const TCyklItem& cycle : f.Cycles()) now.emplace_back(cycle.Punkt.begin(), cycle.Punkt.end());
        EXPECT_EQ(now, expected);
        EXPECT_TRUE(f.page->HasData());
    }
}

// ---- what a print shows ---------------------------------------------------------------------

std::vector<std::string> Texts(const TResultLines& list) {
    std::vector<std::string> out;
    for (const TResultLine& l : list.Lines) out.push_back(l.Text);
    return out;
}

// A print's results are those the report shows for the run now held, judged
// afresh whichever view the page shows and whatever run was judged before,
// under what the page says of how it was evaluated ("Evaluated as a linear
// run…" where the method in force is another); a run with nothing to
// evaluate says so.
TEST(ReportPagePrint, ThePrintedResultsAreTheRunsOwnWhicheverViewAndWhateverCameBefore) {
    struct Case {
        const char* name;
        bool threeAxis;
        bool stoppedInFirstForwardPass;
        uint8_t methodInForce = 0;  // the next run's; the run is measured linear
    };
    for (const Case c : {Case{"one axis", false, false}, Case{"three axes", true, false},
                         Case{"stopped in its first forward pass", false, true},
                         Case{"linear under a pilgrim setting", false, false, 2},
                         Case{"three axes linear under a pilgrim setting", true, false, 1}})
        for (const bool judgedBefore : {false, true})
            for (const bool reportView : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (judgedBefore ? ", after another run" : ", fresh") +
                             (reportView ? ", report view" : ", browse view"));
                TReportFixture f(Cycles(3, c.threeAxis));
                f.state.Modes.PositioningMethod = c.methodInForce;
                TCykl run = f.Cycles();
                if (c.stoppedInFirstForwardPass) {
                    while (run.Count() > 1) run.Delete(1);
                    for (int i = 0; i < run[0].Punkt.Count(); ++i) run[0].Punkt[i].Xr = kNoValue;
                }
                if (judgedBefore) {
                    TReplayOptions other = Cycles(3, c.threeAxis);
                    other.Error = [](int cycle, int p, bool backward) {
                        return 0.05 * p - (backward ? 0.02 : 0.0) + 0.01 * cycle;
                    };
                    f.run.CurrentCycles.Assign(MakePositioningRun(other).Cycles);
                    f.page->ReportClick();
                    ASSERT_GT(f.view.Lists[0].Lines.size(), 1u);
                }
                f.run.CurrentCycles = run;
                // Measured both ways in this session, stopped before any
                // backward value: judged forward only, as its file is.
                if (c.stoppedInFirstForwardPass) f.run.MeasuredForwardOnly = false;
                f.Index() = 0;
                if (reportView) f.page->ReportClick();
                else f.page->Enter(false);
                const int axes = c.threeAxis ? 3 : 1;
                std::vector<TPositioningReportPage::TPrintedResults> printed;
                for (int a = 0; a < axes; ++a) printed.push_back(f.page->PrintedResults(a));
                // What the report shows for this run.
                for (TResultLines& l : f.view.Lists) l.Lines.clear();
                f.page->ReportClick();
                // Evaluated otherwise than the next run is measured: the
                // page's words above the results, printed above them too.
                const std::string evaluatedAs = c.stoppedInFirstForwardPass ? "InfoOcenaTylkoWPrzod"
                    : c.methodInForce != 0                                  ? "InfoOcenaLiniowa"
                                                                            : "";
                EXPECT_EQ(f.view.DirectionText, evaluatedAs);
                for (int a = 0; a < axes; ++a) {
                    std::vector<std::string> shown = Texts(f.view.Lists[a]);
                    if (!evaluatedAs.empty()) shown.insert(shown.begin(), evaluatedAs);
                    EXPECT_EQ(printed[a].Lines, shown) << "axis " << a;
                    EXPECT_EQ(printed[a].Standard, "ISO 230-2");
                }
                if (c.stoppedInFirstForwardPass) {
                    // The forward rows alone, under the line saying so.
                    ASSERT_GT(printed[0].Lines.size(), 1u);
                    EXPECT_EQ(printed[0].Lines[1], kForwardOnlyKey);
                    std::vector<std::string> names;
                    for (const std::string& l : printed[0].Lines)
                        if (l.find('|') != std::string::npos) names.push_back(l.substr(0, l.find('|')));
                    EXPECT_EQ(names, (std::vector<std::string>{"InfoDoklad:", "InfoWPrzod", "InfoPowt:", "InfoWPrzod R",
                                                               "InfoOdchPoz:", "InfoWPrzod E"}));
                } else {
                    EXPECT_GT(printed[0].Lines.size(), 10u);
                }
            }
}

// ---- the run's own method -------------------------------------------------------------------

// A file as the reader leaves it: per cycle the targets it reached and the
// values it holds (kNoValue not measured). The values differ from target to
// target and from cycle to cycle, so that a reading counted at another
// target, or a cycle counted that should not be, shows in every figure.
struct TFileCycle {
    int Targets;  // the leading targets held (of kFileTargets)
    int BackwardFrom;  // first target holding its backward value (Targets: none)
};
constexpr int kFileTargets = 6;
double FileForward(int c, int j) { return 0.8 * j - 0.09 * j * j + 1.3 * c + 0.37 * ((c * 7 + j * 3) % 5); }
double FileBackward(int c, int j) { return FileForward(c, j) - 2.5 + 0.4 * j - 0.61 * ((c * 5 + j * 2) % 3); }

TCykl FileCycles(const std::vector<TFileCycle>& file) {
    TCykl cycles;
    for (size_t c = 0; c < file.size(); ++c) {
        TCyklItem& cycle = cycles.Add();
        for (int j = 0; j < file[c].Targets; ++j) {
            const int ci = static_cast<int>(c);
            const double back = j >= file[c].BackwardFrom ? FileBackward(ci, j) / 1000 : kNoValue;
            cycle.Punkt.Add() = TPunktItem{10.0 * j, FileForward(ci, j) / 1000, back};
        }
        // A one-axis file: the side lists hold the main list's points.
        cycle.Punkt_X.Share(cycle.Punkt);
        cycle.Punkt_Y.Share(cycle.Punkt);
    }
    return cycles;
}

// The figures of the given cycles and targets, computed with numpy by the
// positioning oracle (µm, k = 3).
std::map<std::string, double> OracleFigures(const std::vector<int>& cycles, int targets, bool forwardOnly) {
    const std::string file = testing::TempDir() + "qmx_run_method_" + std::to_string(::getpid()) + ".json";
    {
        std::ofstream out(file);
        out.precision(17);
        for (const bool forward : {true, false}) {
            out << (forward ? "{\"forward\": [" : ", \"backward\": [");
            for (size_t i = 0; i < cycles.size(); ++i) {
                out << (i ? ", [" : "[");
                for (int j = 0; j < targets; ++j)
                    out << (j ? ", " : "")
                        << (forward || forwardOnly ? FileForward(cycles[i], j) : FileBackward(cycles[i], j));
                out << "]";
            }
            out << "]";
        }
        out << "}\n";
    }
    const std::string oracle = std::string(QMX_SOURCE_DIR) + "/tests/evaluation/iso230_oracle.py";
    const TCommandResult r = RunCommand(std::string(QMX_PYTHON) + " '" + oracle + "' '" + file + "' --k 3");
    std::remove(file.c_str());
    EXPECT_EQ(r.ExitCode, 0) << r.Out;
    std::map<std::string, double> o;
    std::istringstream lines(r.Out);
    std::string name;
    double value;
    while (lines >> name >> value) o[name] = value;
    return o;
}

// A file records no method: whatever method is set for the next run, it is
// evaluated by what it holds. Its readings are paired by target; the cycles
// a stopped run left short are left out, those a stopped pilgrim-step pass
// left one target longer are shortened to its targets; the means (the
// compensation tables' values) and ISO 230-2 figures are the file's own.
TEST(ReportRunMethod, AFileIsEvaluatedByWhatItHoldsWhateverMethodIsSet) {
    struct Case {
        const char* name;
        std::vector<TFileCycle> file;
        std::vector<int> counted;  // the cycles its figures come from
        int targets;  // the leading targets they cover
        bool forwardOnly;
        bool pilgrim;  // the file shows a pilgrim-step pass
    };
    constexpr int N = kFileTargets;
    const Case cases[] = {
        {"complete", {{N, 0}, {N, 0}, {N, 0}}, {0, 1, 2}, N, false, false},
        {"stopped forward", {{N, 0}, {N, 0}, {4, 4}}, {0, 1}, N, false, false},
        {"stopped back", {{N, 0}, {N, 0}, {N, 4}}, {0, 1}, N, false, false},
        {"first cycle stopped, then Next", {{3, 3}, {N, 0}, {N, 0}, {N, 0}}, {1, 2, 3}, N, false, false},
        {"one way", {{N, N}, {N, N}, {N, N}}, {0, 1, 2}, N, true, false},
        {"pilgrim step stopped mid pass", {{N, 0}, {N, 0}, {N - 1, 0}}, {0, 1, 2}, N - 1, false, true},
    };
    for (const Case& c : cases) {
        const std::map<std::string, double> o = OracleFigures(c.counted, c.targets, c.forwardOnly);
        ASSERT_EQ(o.size(), 21u);
        for (uint8_t setting : {0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << c.name << ", method set " << int(setting));
            TReportFixture f(Cycles(2), setting);
            f.run.CurrentCycles = FileCycles(c.file);
            f.run.MeasuredMethod.reset();  // read from a file
            f.run.MeasuredForwardOnly.reset();
            f.view.Standards = {pnISO230_2, pnISO230_2, pnISO230_2};
            f.page->ReportClick();
            const TPositioningRun& shown = f.run.ReportCopy().Shown();

            // The means by target: each the average of the counted cycles' readings there.
            ASSERT_EQ(shown.MeanPoints.Count(), c.targets);
            for (int j = 0; j < c.targets; ++j) {
                double forward = 0, backward = 0;
                for (int k : c.counted) forward += FileForward(k, j), backward += FileBackward(k, j);
                const double n = static_cast<double>(c.counted.size());
                EXPECT_DOUBLE_EQ(shown.MeanPoints[j].Dystans, 10.0 * j);
                EXPECT_NEAR(shown.MeanPoints[j].Xa * 1000, forward / n, 1e-9) << "target " << j;
                if (!c.forwardOnly) EXPECT_NEAR(shown.MeanPoints[j].Xr * 1000, backward / n, 1e-9) << "target " << j;
            }
            // The figures the report prints.
            const TAccuracyFigures acc = ComputeAccuracyFigures(shown.MeanPoints, shown.SigmaPoints);
            const TRepeatabilityFigures rep = ComputeRepeatabilityFigures(shown.MeanPoints, shown.SigmaPoints);
            const TDeviationFigures dev = ComputePositionDeviationFigures(shown.MeanPoints);
            EXPECT_NEAR(acc.AccuracyForward * 1000, o.at("A_fwd"), 1e-9);
            EXPECT_NEAR(rep.RepeatabilityForward * 1000, o.at("R_fwd"), 1e-9);
            EXPECT_NEAR(dev.DeviationForward * 1000, o.at("E_fwd"), 1e-9);
            if (!c.forwardOnly) {
                EXPECT_NEAR(acc.AccuracyBidirectional * 1000, o.at("A"), 1e-9);
                EXPECT_NEAR(rep.RepeatabilityBidirectional * 1000, o.at("R"), 1e-9);
                EXPECT_NEAR(dev.DeviationBidirectional * 1000, o.at("E"), 1e-9);
            }
            EXPECT_GT(f.view.Lists[0].Lines.size(), 3u);
            // Shown under a method of the other kind, the page says which
            // one the run was evaluated by.
            const bool otherKind = c.pilgrim != (setting != 0);
            const std::string said = c.pilgrim ? "InfoOcenaPielgrzym" : "InfoOcenaLiniowa";
            EXPECT_EQ(f.view.DirectionText.find(said) != std::string::npos, otherKind) << f.view.DirectionText;
            // The run keeps every value its file holds.
            EXPECT_EQ(f.run.CurrentCycles, FileCycles(c.file));
        }
    }
}

// A run measured in this session is evaluated by the method it was measured
// with, whatever was set after its start.
TEST(ReportRunMethod, ARunMeasuredIsEvaluatedByItsOwnMethod) {
    constexpr int N = kFileTargets;
    // A linear run stopped on its way back, measured under the linear method.
    for (uint8_t setting : {0, 1, 3}) {
        SCOPED_TRACE(int(setting));
        TReportFixture f(Cycles(2), setting);
        f.run.CurrentCycles = FileCycles({{N, 0}, {N, 0}, {N, 3}});
        f.run.MeasuredMethod = 0;
        f.page->Enter(false);
        EXPECT_EQ(f.run.ReportCopy().Shown().CurrentCycles.Count(), 2);
        EXPECT_EQ(f.run.ReportCopy().Shown().CurrentCycles[0].Punkt.Count(), N);
        // Cycles are deleted and added on a linear run only.
        EXPECT_TRUE(f.view.Visible(B::Delete));
    }
}

// ---- adding, lists, references -------------------------------------------------------------

TEST(ReportPageAdd, TheInsertDialogsAnswerChoosesMeasurementOrFile) {
    const std::pair<uint8_t, std::vector<std::string>> cases[] = {
        {0, {"insert dialog"}}, {1, {"insert dialog", "next cycle"}}, {2, {"insert dialog", "open append"}}};
    for (const auto& [answer, calls] : cases) {
        TReportFixture f(Cycles(2));
        f.insertAnswer = answer;
        f.page->AddClick();
        EXPECT_EQ(f.calls, calls) << int(answer);
    }
}

TEST(ReportPageLists, TheSideListsFollowTheMainOnesAtOnce) {
    TReportFixture f(Cycles(3, true));
    f.view.Standards = {pnVDI3441, pnJIS6330, pnNMTBA};
    f.view.Machines = {2, 0, 1};
    f.page->StandardChange();  // the "Y" list changed
    EXPECT_EQ(f.view.Standards, (std::array<int, 3>{pnVDI3441, pnVDI3441, pnVDI3441}));
    EXPECT_EQ(f.view.Machines, (std::array<int, 3>{2, 2, 2}));
    EXPECT_EQ(f.view.ButtonPageShown, 1);
}

struct TPickCase {
    const char* name;
    int chart, first, last, click;
    int wantFirst, wantLast;
};

class ReferencePick : public ::testing::TestWithParam<TPickCase> {};

TEST_P(ReferencePick, TheNearerEndMovesAndATieMovesTheLast) {
    const TPickCase& c = GetParam();
    TReportFixture f(Cycles(2, true));
    f.page->Enter(false);
    TPositioningReportState& s = f.run.ReportState;
    int& first = c.chart == 1 ? s.RefRangeXFirst : s.RefRangeYFirst;
    int& last = c.chart == 1 ? s.RefRangeXLast : s.RefRangeYLast;
    first = c.first, last = c.last;
    const size_t before = f.view.Recorded.AxesCalls.size();
    f.page->SideChartPointClick(c.chart, c.click, 4);
    EXPECT_EQ(first, c.wantFirst);
    EXPECT_EQ(last, c.wantLast);
    EXPECT_EQ(f.view.Recorded.AxesCalls.size(), before + 1);  // redrawn
    EXPECT_EQ(s.ReportViewMode, 0);  // in the view it was
}

INSTANTIATE_TEST_SUITE_P(Cases, ReferencePick,
                         ::testing::Values(TPickCase{"beforeAnyChoiceNearFirst", 1, 0, -1, 1, 1, 4},
                                           TPickCase{"beforeAnyChoiceNearLast", 1, 0, -1, 3, 0, 3},
                                           TPickCase{"tieMovesLast", 1, 0, 4, 2, 0, 2},
                                           TPickCase{"secondSideAxis", 2, 0, -1, 1, 1, 4},
                                           TPickCase{"lastBelowFirst", 2, 3, 1, 2, 3, 2},
                                           TPickCase{"lastBelowFirstClickAtZero", 1, 3, 1, 0, 3, 1}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ReportPageGrid, AHeaderClickTogglesTheSharedReferenceColumnUnlessRunning) {
    TReportFixture f(Cycles(2));
    f.page->Enter(false);
    f.page->GridHeaderClick(1);
    EXPECT_FALSE(f.gridShowsReference);
    f.page->GridHeaderClick(0);
    EXPECT_TRUE(f.gridShowsReference);
    EXPECT_NE(f.view.Recorded.Cell(0, 0, 1), "1");  // the target, no longer the number
    f.state.Modes.Run.Set(true);
    f.page->GridHeaderClick(0);
    EXPECT_TRUE(f.gridShowsReference);
}

TEST(ReportPageReport, OneAxisHandsTheReversalTextAndThreeAxesTheirTitles) {
    TReportFixture one(Cycles(2));
    TPositioningReportRequest r = one.page->ReportRequest("Luz");
    EXPECT_FALSE(r.ThreeAxis);
    EXPECT_EQ(r.Titles, std::vector<std::string>{"InfoWykPoz"});
    EXPECT_EQ(r.Descriptions, std::vector<std::string>{"Luz"});
    one.state.Modes.RotaryMode.Set(true);
    one.state.Modes.RotaryRun = true;
    EXPECT_EQ(one.page->ReportRequest("").Titles, std::vector<std::string>{"InfoWykPozAng"});

    TReportFixture three(Cycles(2, true));
    r = three.page->ReportRequest("Luz");
    EXPECT_TRUE(r.ThreeAxis);
    EXPECT_EQ(r.Titles,
              (std::vector<std::string>{"InfoWykPoz", "InfoWykPoz - InfoOsPion", "InfoWykPoz - InfoOsPoziom"}));
    EXPECT_EQ(r.Descriptions, (std::vector<std::string>(3)));
    three.page->PrepareReportCycles();
    ASSERT_NE(three.run.ReportCopy().SideAxesIfMade(), nullptr);
    EXPECT_EQ(three.run.ReportCopy().SideAxesIfMade()->Count(), 2);
    three.page->ReleaseReportCycles();
    EXPECT_EQ(three.run.ReportCopy().SideAxesIfMade(), nullptr);
}

// ---- the table page ------------------------------------------------------------------------

TPunkt Points(std::initializer_list<std::array<double, 3>> values) {
    TPunkt p;
    for (const auto& v : values) {
        TPunktItem& i = p.Add();
        i.Dystans = v[0], i.Xa = v[1], i.Xr = v[2];
    }
    return p;
}

TPositioningTableInput TableInput(bool rotary = false) {
    TPositioningTableInput in;
    in.Format = Dot();
    in.Rotary = rotary;
    in.Units.RotaryMode = rotary;
    in.Units.AngleUnit = 2;  // degrees, deviations in millidegrees
    return in;
}

TEST(PositioningTableCells, LinearAndRotaryRowsWithTheirTitlesAndUnits) {
    const TPunkt points = Points({{0, 0, 0}, {10.5, 0.0012, -0.0005}, {20, 0.0031, kNoValue}});
    const TPositioningTableCells linear = PositioningTableMain(points, TableInput());
    const TPositioningTableCells wantLinear = {
        {"InfoNr", "InfoDyst [mm]", "Xa [\u00B5m]", "Xr [\u00B5m]", "Da [mm]", "Dr [mm]"},
        {"0", "0.0000", "0.0", "0.0", "0.0000", "0.0000"},
        {"1", "10.5000", "1.2", "-0.5", "0.0012", "-0.0005"},
        {"2", "20.0000", "3.1", "--", "0.0031", "--"}};
    EXPECT_EQ(linear, wantLinear);

    // 90 degrees and 3.6 and -7.2 arc seconds: every column in millidegrees.
    const TPositioningTableCells rotary = PositioningTableMain(Points({{324000, 3.6, -7.2}}), TableInput(true));
    const TPositioningTableCells wantRotary = {
        {"InfoNr", "InfoKat [mdeg]", "Xa [mdeg]", "Xr [mdeg]", "Da [mdeg]", "Dr [mdeg]"},
        {"0", "90000.00", "1.00", "-2.00", "1.00", "-2.00"}};
    EXPECT_EQ(rotary, wantRotary);
}

// A grid shows its cells as they are scrolled into view, long after the
// page made its source: the source (and each copy the grid keeps) answers
// with the lists as they were, whatever the run's report copy does to them
// since, and nothing outside the table.
TEST(PositioningTableCells, ASourceKeepsTheListsItWasMadeFrom) {
    TPunkt main = Points({{0, 0, 0}, {10.5, 0.0012, -0.0005}});
    TPunkt side = Points({{0, 9, 9}});
    TPunkt deviations = Points({{0, 0.0004, 0.0002}});
    const TPositioningTableSource mainCells = TPositioningTableSource::Main(main, TableInput());
    const TPositioningTableSource sideCells = TPositioningTableSource::Side(side, &deviations, 2, TableInput());
    const TPositioningTableSource kept = mainCells;  // as the grid holds it
    TPositioningTableSource assigned;
    assigned = sideCells;
    main[1].Xa = 0.5;
    main.Clear();
    side.Clear();
    deviations[0].Xa = 0.9;
    for (const TPositioningTableSource* m : {&mainCells, &kept}) {
        EXPECT_EQ(m->Rows(), 3);
        EXPECT_EQ(m->Cell(2, 2), "1.2");
        EXPECT_EQ(m->Cell(1, 2), "10.5000");
        EXPECT_EQ(m->Cell(0, 0), "InfoNr");
        EXPECT_EQ(m->Cell(0, 3), "");
        EXPECT_EQ(m->Cell(6, 1), "");
    }
    for (const TPositioningTableSource* s : {&sideCells, static_cast<const TPositioningTableSource*>(&assigned)}) {
        EXPECT_EQ(s->Rows(), 3);
        EXPECT_EQ(s->Cell(2, 1), "0.4");
        EXPECT_EQ(s->Cell(1, 1), "0.0000");
        EXPECT_EQ(s->Cell(1, 2), "");
    }
}

TEST(PositioningTableCells, SideAxesTakeTargetsFromTheRunAndDeviationsFromThePreparedLists) {
    const TPunkt side = Points({{0, 9, 9}, {10, 9, 9}});
    const TPunkt deviations = Points({{0, 0.0004, 0.0002}, {10, -0.0011, kNoValue}});
    const TPositioningTableCells cells = PositioningTableSide(side, &deviations, 3, TableInput());
    const TPositioningTableCells want = {
        {"InfoNr", "InfoDyst [mm]", "Xa [\u00B5m]", "Xr [\u00B5m]", "Da [mm]", "Dr [mm]"},
        {"0", "0.0000", "0.4", "0.2", "0.0004", "0.0002"},
        {"1", "10.0000", "-1.1", "--", "-0.0011", "--"},
        {"", "", "", "", "", ""}};
    EXPECT_EQ(cells, want);
}

class TFakeTableView final : public IPositioningTablePageView {
public:
    std::map<int, TPositioningTableCells> Grids;
    bool SideTabs = false;
    int Shown = 0;
    std::string Caption;
    std::string Text(std::string_view key) const override { return std::string(key); }
    void ShowPage() override { ++Shown; }
    void SetCaption(const std::string& c) override { Caption = c; }
    void ShowSideTabs(bool v) override { SideTabs = v; }
    void SetCells(int grid, const TPositioningTableSource& cells) override { Grids[grid] = cells.AllRows(); }
    void UpdateMenus() override {}
    void UpdateStatusInfo() override {}
};

TEST(PositioningTablePage, AThreeAxisRunFillsThreeGridsAndOneAxisOnlyTheMain) {
    for (bool threeAxis : {true, false}) {
        TMainState state;
        TPositioningRun run;
        run.CurrentCycles.Assign(MakePositioningRun(Cycles(2, threeAxis)).Cycles);
        state.Modes.Positioning3D = threeAxis;
        state.Modes.StraightnessReference = 2;  // the side values as measured
        state.Fields.CurrentCycleIndex = 1;
        TFakeTableView view;
        std::vector<std::string> calls;
        TPositioningTableContext c{state, run};
        c.Format = Dot();
        c.ShowReportPage = [&](bool e) { calls.push_back(e ? "report true" : "report false"); };
        TPositioningTablePage page(std::move(c), view);
        page.Enter(true);
        EXPECT_EQ(view.Shown, 1);
        EXPECT_EQ(view.SideTabs, threeAxis);
        EXPECT_EQ(view.Caption, "CapKalvimor - CapPoz - untitled");
        const TCyklItem& shown = run.CurrentCycles[1];
        const int n = shown.Punkt.Count();
        ASSERT_EQ(static_cast<int>(view.Grids[0].size()), n + 1);
        EXPECT_EQ(view.Grids[0][n][0], std::to_string(n - 1));
        EXPECT_EQ(view.Grids.count(1), threeAxis ? 1u : 0u);
        if (threeAxis) {
            ASSERT_EQ(static_cast<int>(view.Grids[1].size()), n + 1);
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(view.Grids[1][i + 1][2], FormatInUnit(TUnitSettings{}, 1, shown.Punkt_X[i].Xa, Dot()));
                EXPECT_EQ(view.Grids[2][i + 1][3], FormatInUnit(TUnitSettings{}, 1, shown.Punkt_Y[i].Xr, Dot()));
            }
        }
        EXPECT_EQ(run.ReportCopy().SideAxesIfMade(), nullptr);  // freed after use
        page.WrocClick();
        EXPECT_EQ(calls, std::vector<std::string>{"report false"});
    }
}

// ---- backward values and backlash of a cycle ---------------------------------------------

// How the run came to the page: measured in this session both ways or
// forward only, or read from a file (evaluated by what it holds).
enum class TCame { BothWays, ForwardOnly, File };
// Which backward values the one cycle holds: none (cut in its first forward
// pass), those of the last two targets (stopped on the way back, which runs
// from the far end) or all.
enum class TReverse { None, LastTwo, All };

struct TBackwardCase {
    const char* name;
    uint8_t method;
    bool rotary, mps;
    TCame came;
    TReverse reverse;
    // Worked out by hand from the readings below, one entry per row shown.
    std::vector<std::string> xa, xr, dr;
    std::string backlash;  // "" none shown
};

// One cycle over three targets. Linear, in mm: forward 0.3, -0.1, 0.2 µm,
// backward -0.2, -0.4, 0.1 µm, so |Xa - Xr| is 0.5, 0.3, 0.1 µm. Rotary, in
// arc seconds: forward 3, -1, 2, backward -2, -4, 1, so 5, 3, 1 asec.
TCykl OneCycle(bool rotary, TReverse reverse) {
    const double unit = rotary ? 10.0 : 0.001;  // a reading in the base unit
    const double xa[] = {0.3, -0.1, 0.2}, xr[] = {-0.2, -0.4, 0.1};
    TCykl cycles;
    TCyklItem& c = cycles.Add();
    for (int i = 0; i < 3; ++i) {
        const bool backward = reverse == TReverse::All || (reverse == TReverse::LastTwo && i > 0);
        c.Punkt.Add() = {10.0 * i, xa[i] * unit, backward ? xr[i] * unit : kNoValue};
    }
    return cycles;
}

const std::vector<std::string> kAllXa = {"0.3", "-0.1", "0.2"}, kLastTwoXa = {"-0.1", "0.2"};
const std::vector<std::string> kNone3 = {"--", "--", "--"};
const std::vector<std::string> kAllXr = {"-0.2", "-0.4", "0.1"}, kLastTwoXr = {"-0.4", "0.1"};
const std::vector<std::string> kAllDr = {"-0.0002", "-0.0004", "0.0001"}, kLastTwoDr = {"-0.0004", "0.0001"};
const std::vector<std::string> kRotaryXa = {"3", "-1", "2"}, kRotaryXr = {"-2", "-4", "1"};

// Both ways, the run shows the points measured both ways (a point still
// waiting for its backward value is left out) and the largest |Xa - Xr| of
// those; a run without any backward value lists its forward values beside
// "--" and shows no backlash, however it came and whatever its axis.
const TBackwardCase kBackwardCases[] = {
    {"linear_both_ways_all", 0, false, false, TCame::BothWays, TReverse::All, kAllXa, kAllXr, kAllDr,
     "InfoLuzZwrot: 0.5 \u00B5m"},
    {"linear_both_ways_stopped_backward", 0, false, false, TCame::BothWays, TReverse::LastTwo, kLastTwoXa,
     kLastTwoXr, kLastTwoDr, "InfoLuzZwrot: 0.3 \u00B5m"},
    // Cut in its first forward pass: shown by what it holds, as its file
    // is (its forward values beside "--").
    {"linear_both_ways_cut_forward", 0, false, false, TCame::BothWays, TReverse::None, kAllXa, kNone3, kNone3, ""},
    {"linear_forward_only", 0, false, false, TCame::ForwardOnly, TReverse::None, kAllXa, kNone3, kNone3, ""},
    {"linear_file_all", 0, false, false, TCame::File, TReverse::All, kAllXa, kAllXr, kAllDr,
     "InfoLuzZwrot: 0.5 \u00B5m"},
    {"linear_file_stopped_backward", 0, false, false, TCame::File, TReverse::LastTwo, kLastTwoXa, kLastTwoXr,
     kLastTwoDr, "InfoLuzZwrot: 0.3 \u00B5m"},
    // The run cut in its first forward pass, saved and opened again.
    {"linear_file_no_backward", 0, false, false, TCame::File, TReverse::None, kAllXa, kNone3, kNone3, ""},
    {"pilgrim_file_all", 1, false, false, TCame::File, TReverse::All, kAllXa, kAllXr, kAllDr,
     "InfoLuzZwrot: 0.5 \u00B5m"},
    {"pilgrim_file_stopped_backward", 2, false, false, TCame::File, TReverse::LastTwo, kLastTwoXa, kLastTwoXr,
     kLastTwoDr, "InfoLuzZwrot: 0.3 \u00B5m"},
    {"pilgrim_file_no_backward", 3, false, false, TCame::File, TReverse::None, {}, {}, {}, ""},
    {"rotary_both_ways_all", 0, true, false, TCame::BothWays, TReverse::All, kRotaryXa, kRotaryXr, kRotaryXr,
     "InfoLuzZwrot: 5 asec"},
    {"rotary_file_stopped_backward", 0, true, false, TCame::File, TReverse::LastTwo, {"-1", "2"}, {"-4", "1"},
     {"-4", "1"}, "InfoLuzZwrot: 3 asec"},
    {"rotary_forward_only", 0, true, false, TCame::ForwardOnly, TReverse::None, kRotaryXa, kNone3, kNone3, ""},
    {"rotary_file_no_backward", 0, true, false, TCame::File, TReverse::None, kRotaryXa, kNone3, kNone3, ""},
    {"mps_axis_both_ways_stopped_backward", 0, false, true, TCame::BothWays, TReverse::LastTwo, kLastTwoXa,
     kLastTwoXr, kLastTwoDr, "InfoLuzZwrot: 0.3 \u00B5m"},
    {"mps_axis_both_ways_cut_forward", 0, false, true, TCame::BothWays, TReverse::None, kAllXa, kNone3, kNone3, ""},
    {"mps_axis_forward_only", 0, false, true, TCame::ForwardOnly, TReverse::None, kAllXa, kNone3, kNone3, ""},
};

class BrowseBackward : public ::testing::TestWithParam<TBackwardCase> {};

TEST_P(BrowseBackward, TheCycleShowsOnlyWhatWasMeasuredBackward) {
    const TBackwardCase& c = GetParam();
    TReportFixture f(Cycles(1), c.method);
    f.run.CurrentCycles = OneCycle(c.rotary, c.reverse);
    if (c.came != TCame::File) f.run.MeasuredForwardOnly = c.came == TCame::ForwardOnly;
    f.state.Modes.RotaryMode.Set(c.rotary);
    f.state.Modes.RotaryRun = c.rotary;
    f.state.Modes.MPSMode = c.mps;
    TUnitSettings units;
    units.RotaryMode = c.rotary;  // arc seconds on a rotary axis
    f.page = std::make_unique<TPositioningReportPage>(
        [&] {
            TPositioningReportContext ctx = f.page->Context();
            ctx.Units = [units] { return units; };
            return ctx;
        }(),
        f.view);
    f.Index() = 0;
    f.page->Enter(false);

    // The browse view: its grid row by row, its chart's backward line and the
    // backlash under it (the print's line under the chart is its text).
    const TRecordingReportView& shown = f.view.Recorded;
    std::vector<std::string> xa, xr;
    for (int row = 1; !shown.Cell(0, 1, row).empty(); ++row) {
        xa.push_back(shown.Cell(0, 1, row));
        xr.push_back(shown.Cell(0, 2, row));
    }
    EXPECT_EQ(xa, c.xa);
    EXPECT_EQ(xr, c.xr);
    size_t backwardDrawn = 0;
    for (const std::string& v : c.xr) backwardDrawn += v != "--" ? 1 : 0;
    EXPECT_EQ(f.view.Recorded.Of(0, TReportSeriesKind::MeasurementBackward).Points.size(), backwardDrawn);
    EXPECT_EQ(f.view.ReversalVisible, !c.backlash.empty());
    EXPECT_EQ(f.view.ReversalText, c.backlash);
    EXPECT_EQ(f.page->ReportRequest(f.view.ReversalText).Descriptions, std::vector<std::string>{c.backlash});

    // The table page and its print list the same cycle.
    TFakeTableView tableView;
    TPositioningTableContext t{f.state, f.run};
    t.Format = Dot();
    t.Units = [units] { return units; };
    TPositioningTablePage table(std::move(t), tableView);
    table.Enter(true);
    std::vector<std::string> tableXr, tableDr;
    for (size_t row = 1; row < tableView.Grids[0].size(); ++row) {
        tableXr.push_back(tableView.Grids[0][row][3]);
        tableDr.push_back(tableView.Grids[0][row][5]);
    }
    EXPECT_EQ(tableXr, c.xr);
    EXPECT_EQ(tableDr, c.dr);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrowseBackward, ::testing::ValuesIn(kBackwardCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PositioningTableColumns, ALongTextWidensItsColumnAndAShortOneNeverNarrowsIt) {
    const std::tuple<int, int, int> cases[] = {{64, 50, 64}, {64, 64, 64}, {64, 65, 67}, {82, 70, 82}, {0, 0, 0}};
    for (const auto& [column, text, want] : cases)
        EXPECT_EQ(WidenedColumn(column, text), want) << column << " " << text;
}

}  // namespace
}  // namespace qmx::test
