// A positioning run stopped half-way keeps every value measured: browsing
// it, reporting it, exporting it or listing it as a table evaluates and
// shows a prepared copy, while the run itself stays as measured (Save,
// Export and the save question stay), and a saved run holds every point,
// so that its reopened file shows the same report as before the save. The
// report chart, a result chart like the other pages', opens no editor.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "charts/engine/chart.h"
#include "core/controls/header_listbox.h"
#include "core/main_pages.h"
#include "core/settings.h"
#include "evaluation/mps_run.h"
#include "modes/pages/positioning/positioning_report_form.h"
#include "platform/controls/buttons.h"
#include "platform/controls/grids.h"
#include "platform/controls/menus.h"
#include "platform/controls/stdctrls.h"
#include "shell_fixture.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// k/1024 mm: exact through the file's scale of 1000 and back.
double Mm(int k) { return k / 1024.0; }

// One point: target, forward deviation and, when measured, the backward one.
TPunktItem Point(double target, int xa, std::optional<int> xr) {
    return TPunktItem{target, Mm(xa), xr ? Mm(*xr) : kNoValue};
}

// A run as the detection leaves it when Stop ends it.
struct TStoppedRun {
    const char* Name;
    uint8_t Method;  // 0 linear, 1..3 pilgrim step
    bool Rotary;
    std::vector<std::vector<TPunktItem>> Cycles;
};

const double kDegree = 3600;  // arc seconds

const TStoppedRun kRuns[] = {
    // Stopped after the forward pass of the first cycle: no backward value.
    {"linear, half a cycle",
     0,
     false,
     {{Point(0, 1, {}), Point(10, 3, {}), Point(20, -2, {}), Point(30, 5, {}), Point(40, 4, {})}}},
    // A whole cycle, then the second stopped on its way back.
    {"linear, a cycle and a half",
     0,
     false,
     {{Point(0, 1, 2), Point(10, 3, 4), Point(20, -2, -1), Point(30, 5, 6), Point(40, 4, 3)},
      {Point(0, 2, {}), Point(10, 2, {}), Point(20, -3, {}), Point(30, 6, 5), Point(40, 3, 2)}}},
    {"rotary, half a cycle",
     0,
     true,
     {{Point(0, 7, {}), Point(kDegree, 9, {}), Point(2 * kDegree, -5, {}), Point(3 * kDegree, 8, {})}}},
    // Pilgrim step: every cycle visits a target before the next; stopped
    // after the second cycle's forward approach to the third target.
    {"pilgrim step, stopped within a target",
     1,
     false,
     {{Point(0, 1, 2), Point(10, 3, 4), Point(20, 5, 6)}, {Point(0, 2, 1), Point(10, 4, 3), Point(20, 6, {})}}},
};

TCykl CyclesOf(const TStoppedRun& r) {
    TCykl cycles;
    for (const auto& points : r.Cycles) {
        TCyklItem& c = cycles.Add();
        for (const TPunktItem& p : points) c.Punkt.Add() = p;
    }
    return cycles;
}

// The measured axis' points of every cycle, as they stand.
std::vector<std::vector<TPunktItem>> MainPoints(const TCykl& cycles) {
    std::vector<std::vector<TPunktItem>> out;
    for (const TCyklItem& c : cycles) out.emplace_back(c.Punkt.begin(), c.Punkt.end());
    return out;
}

const char kSaveQuestion[] = "The measurement has not been saved. Do you want to save it?";

class StoppedRunReportTest : public test::QuietShellTest {
protected:
    StoppedRunReportTest() : QuietShellTest("qmx_stopped_run_") {}

    TMainForm& Built() {
        TMainForm& f = StartWindow();
        f.State().HeldRun().Header.TypMaszyny = "TX";
        // A save asks the machine data: the recording dialog stands in.
        f.ModeDialogs() = recordedDialogs_.All();
        files_ = folder_->Root / "files";
        fs::create_directories(files_);
        return f;
    }

    // The run stopped on page 3, its cycle buttons shown, not saved.
    void Stopped(TMainForm& f, const TStoppedRun& r) {
        shell_->Settings.LinearPositioningConfig.MetodaPomiaru = r.Method;
        shell_->Settings.RotaryPositioningConfig.MetodaPomiaru = r.Method;
        TMainState& s = f.State();
        s.Modes.Run.Set(false);
        s.Modes.RotaryMode.Set(r.Rotary);
        s.Modes.RotaryRun = r.Rotary;
        s.Modes.MPSMode = false;
        s.Modes.Positioning3D = false;
        s.Fields.CurrentFileName.clear();
        TPositioningRun& run = f.PositioningRun();
        run.CurrentCycles = CyclesOf(r);
        // Measured both ways by this session, as the setting stood at its
        // start: what it holds, not what it was to measure, is evaluated.
        run.MeasuredForwardOnly = false;
        run.DataSaved = false;
        f.SetProgramMode(pgPositioning);
        s.Modes.PositioningMethod = r.Method;
        f.UpdateMenus();
    }

    TPositioningReportForm& Report(TMainForm& f) {
        TPositioningReportForm* w = f.PositioningReportWindow();
        EXPECT_NE(w, nullptr);
        return *w;
    }
    void Click(TMainForm& f, const char* name) {
        auto* b = dynamic_cast<TButton*>(f.FindComponent(name));
        ASSERT_NE(b, nullptr) << name;
        b->Click();
    }
    // "&Raport": a run this short asks whether to evaluate all the same.
    void ReportAnyway(TButton& button) {
        dialogs_.AnswerMessage(mrOk);
        button.Click();
        EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
    }

    // What the report shows: per cycle of the browse view its deviation
    // grid and reversal error, then the evaluation's results.
    std::vector<std::string> Shown(TMainForm& f) {
        TPositioningReportForm& w = Report(f);
        std::vector<std::string> out;
        w.BrowseButtons[static_cast<int>(TReportBrowseButton::First)]->Click();
        TButton& next = *w.BrowseButtons[static_cast<int>(TReportBrowseButton::Next)];
        for (int cycle = 0; cycle < 20; ++cycle) {
            const TStringGrid& g = *w.Grids[0];
            for (int row = 0; row < g.GetRowCount(); ++row)
                for (int col = 0; col < g.GetColCount(); ++col) out.push_back(g.Cells(col, row));
            out.push_back(w.ReversalLabels[0]->GetCaption());
            if (!next.GetEnabled()) break;
            next.Click();
        }
        ReportAnyway(*w.BrowseButtons[static_cast<int>(TReportBrowseButton::Report)]);
        TStrings& results = *w.ResultsBoxes[0]->GetItems();
        for (int i = 0; i < results.Count(); ++i) out.push_back(results[i]);
        w.ReportBackButton->Click();
        return out;
    }

    std::string File(const std::string& name) const { return (files_ / name).string(); }

    fs::path files_;
};

// ---- browsing, reporting, exporting or listing keeps the run -----------------------------

enum class TLook { Browse, Report, Export, Table };

TEST_F(StoppedRunReportTest, BrowsingReportingExportingOrListingAStoppedRunKeepsEveryMeasuredValue) {
    TMainForm& f = Built();
    const std::pair<const char*, TLook> looks[] = {
        {"browse", TLook::Browse}, {"report", TLook::Report}, {"export", TLook::Export}, {"table", TLook::Table}};
    int n = 0;
    for (const TStoppedRun& r : kRuns)
        for (const auto& [lookName, look] : looks) {
            SCOPED_TRACE(std::string(r.Name) + ", " + lookName);
            Stopped(f, r);
            const auto measured = MainPoints(CyclesOf(r));
            switch (look) {
                case TLook::Browse: Click(f, "PozycjonowanieRaportPrzegladaniePierwszySpeedButton"); break;
                case TLook::Report:
                    ReportAnyway(*dynamic_cast<TButton*>(f.FindComponent("PozycjonowanieRaportPrzegladanieButton")));
                    break;
                case TLook::Export: {
                    const std::string exported = File("export" + std::to_string(++n) + ".txt");
                    dialogs_.AnswerSave(exported);
                    f.MenuItem("EksportMenuItem")->Click();
                    EXPECT_TRUE(fs::exists(exported));
                    break;
                }
                case TLook::Table: f.MenuItem("TabelaPomiarowMenuItem")->Click(); break;
            }
            ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
            EXPECT_EQ(dialogs_.PendingAnswers(), 0u);

            EXPECT_EQ(MainPoints(f.PositioningRun().CurrentCycles), measured);
            EXPECT_FALSE(f.PositioningRun().DataSaved);
            for (int page : {pgPositioning, pgPositioningReport, pgPositioningTable})
                EXPECT_TRUE(f.PageFace(page).HasData()) << page;
            for (const char* item : {"ZapiszMenuItem", "EksportMenuItem"})
                EXPECT_TRUE(f.MenuItem(item)->GetEnabled()) << item;

            // Menu asks before it drops the run; Cancel keeps it.
            const size_t before = dialogs_.Requests().size();
            dialogs_.AnswerMessage(mrCancel);
            Report(f).BrowseMenuButton->Click();
            EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
            ASSERT_GT(dialogs_.Requests().size(), before);
            EXPECT_EQ(dialogs_.Requests()[before].Text, kSaveQuestion);
            EXPECT_NE(f.State().Modes.ProgramMode, pgMenu);
            EXPECT_EQ(MainPoints(f.PositioningRun().CurrentCycles), measured);
        }
}

// One axis of a multi-axis run stopped half-way and browsed: "&Menu" hands
// the whole run to its axis.
TEST_F(StoppedRunReportTest, AStoppedMultiAxisRunBrowsedGoesWholeToItsAxis) {
    TMainForm& f = Built();
    for (const TStoppedRun& r : kRuns) {
        if (r.Rotary) continue;
        SCOPED_TRACE(r.Name);
        Stopped(f, r);
        f.State().Modes.MPSMode = true;
        TMPSRun& mps = f.MPSRun();
        mps.ClearMPSAxis(-1);
        mps.MPSAxis = 1;
        Click(f, "PozycjonowanieRaportPrzegladaniePierwszySpeedButton");
        Report(f).BrowseMenuButton->Click();
        ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
        EXPECT_EQ(MainPoints(mps.Axis(1)), MainPoints(CyclesOf(r)));
        EXPECT_EQ(f.State().Modes.ProgramMode, pgMPS);
        f.State().Modes.MPSMode = false;
    }
}

// ---- a saved run holds every point -------------------------------------------------------

// Browsed and reported, then saved: the file holds every value measured
// (the missing backward values as not measured), and the reopened file
// shows the same report as the run before its save.
TEST_F(StoppedRunReportTest, ASavedStoppedRunReopensWithEveryPointAndTheSameReport) {
    TMainForm& f = Built();
    int n = 0;
    for (const TStoppedRun& r : kRuns) {
        SCOPED_TRACE(r.Name);
        Stopped(f, r);
        const auto measured = MainPoints(CyclesOf(r));
        Click(f, "PozycjonowanieRaportPrzegladaniePierwszySpeedButton");
        const std::vector<std::string> before = Shown(f);

        const std::string saved = File("run" + std::to_string(++n) + (r.Rotary ? ".dt11" : ".dt2"));
        dialogs_.AnswerSave(saved);
        f.MenuItem("ZapiszMenuItem")->Click();
        ASSERT_TRUE(fs::exists(saved));
        EXPECT_TRUE(f.PositioningRun().DataSaved);
        EXPECT_EQ(MainPoints(f.PositioningRun().CurrentCycles), measured);

        f.PositioningRun().CurrentCycles.Clear();
        dialogs_.AnswerOpen(saved);
        f.OtworzMenuItemClick(nullptr);
        ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
        EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
        EXPECT_EQ(MainPoints(f.PositioningRun().CurrentCycles), measured);
        EXPECT_EQ(f.State().Modes.ProgramMode, pgPositioningReport);
        EXPECT_EQ(Shown(f), before);
    }
}

// ---- the report chart is a result chart ------------------------------------------------

// A double click on a report chart opens no editor, as on the other
// pages' result charts; the live measuring chart opens it.
TEST_F(StoppedRunReportTest, TheReportChartsOpenNoEditorTheLiveChartDoes) {
    TMainForm& f = Built();
    Stopped(f, kRuns[1]);
    Click(f, "PozycjonowanieRaportPrzegladaniePierwszySpeedButton");
    for (TChart* chart : Report(f).ChartsOf) {
        ASSERT_NE(chart, nullptr);
        EXPECT_FALSE(chart->OnDblClick) << chart->GetName();
    }
    auto* live = dynamic_cast<TChart*>(f.FindComponent("PozycjonowanieWykresChart"));
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->OnDblClick);
}

}  // namespace
}  // namespace qmx
