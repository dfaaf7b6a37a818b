// The straightness pages' windows in the running program: page 7 measures a
// run on the built-in simulator through the straightness handler (stations
// appear live, Stop shows charts, grid and spans), a click on a point moves
// the reference, line mode picks its line on the layout picture; the table
// page (9) and the 3D page (8) show the line. What the page logic decides
// is tested without windows; here only what the windows add.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/dialog_demo.h"
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "app/splash_screen.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/controls/form_resizer_component.h"
#include "core/controls/real_spin_edit.h"
#include "link/scaled_clock.h"
#include "modes/pages/common/axis_scaling_form.h"
#include "modes/pages/straightness/straightness_3d_parameters_form.h"
#include "modes/pages/straightness/straightness_3d_window.h"
#include "modes/pages/straightness/straightness_table_window.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/grids.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "series_edits.h"
#include "shell_fixture.h"
#include "test_util/gui_test_env.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

TStraightnessPageWindow& Page7(TMainForm& f) {
    auto* w = dynamic_cast<TStraightnessPageWindow*>(&f.PageFace(pgStraightness));
    EXPECT_NE(w, nullptr);
    return *w;
}

// A line of n points 100 mm apart with vertical deviations i * 0.001 mm and
// a bump of 0.005 mm at point 2.
void FillLine(TStraightnessRun& run, int n, bool threeD = false) {
    run.CurrentCycles.Clear();
    TCyklItem& c = run.CurrentCycles.Add();
    for (int i = 0; i < n; ++i)
        c.Punkt.Add() = TPunktItem{100.0 * i, 0.001 * i + (i == 2 ? 0.005 : 0), threeD ? 0.002 * i : 0};
}

TEST(StraightnessWindow, ARunOnTheSimulatorShowsItsStationsLiveAndItsResultsAfterStop) {
    test::EnsureGuiSession();
    test::TShellFolder folder("qmx_straightness_run_");
    TScriptedDialogs dialogs;
    TManualTimerSource timers;
    test::TScaledClock<20> clock;
    std::ofstream(folder.SettingsFile()) << "[Options]\n";
    auto shell = std::make_unique<TQmxApplication>(
        folder.Options(dialogs, timers, clock, [] { return std::vector<std::string>{"QMX50 Sim"}; }));
    TQmxApplication& s = *shell;
    s.ShowSplash();
    s.CreateMainForm();
    TMainForm& f = *s.MainForm();
    THeadLink& link = s.Link();
    s.Splash()->SplashButton1->UserClick();  // the simulator
    s.ChooseStartupDevice([&] { timers.Advance(10); });
    ASSERT_TRUE(test::PumpUntil(
        s, [&] { return link.Acquisition.HeadReady.load(); }, 20000));
    // The page offers Start only once the laser has warmed up.
    ASSERT_TRUE(test::PumpUntil(
        s, [&] { return link.Connection.IsLaserStable(); }, 20000));

    TStraightnessPageWindow& w = Page7(f);
    // The Wollaston method, timed acceptance at a tenth of a second.
    f.State().Modes.StraightnessMethod = smWollaston;
    s.Settings.BaseLength = 50;
    f.MenuItem("CzasoweZaliczenieMenuItem")->Click();
    w.ProstoliniowoscPomiarCzasRealSpinEdit->SetValue(0.1);
    f.ModeButton(TModeButton::Straightness)->Click();
    EXPECT_EQ(f.State().Modes.ProgramMode, pgStraightness);
    EXPECT_EQ(w.ProstoliniowoscButtonNotebook->GetPageIndex(), 0);
    ASSERT_TRUE(w.ProstoliniowoscPomiarStartButton->GetVisible())
        << w.ProstoliniowoscPomiarKomunikatLabel->GetCaption();
    EXPECT_FALSE(w.ProstoliniowoscPoziomyPanel->GetVisible());  // 3D only

    w.ProstoliniowoscPomiarStartButton->Click();
    ASSERT_TRUE(f.State().Modes.Run.Running());
    const TStraightnessRun& run = f.Sampling()->StraightnessRun;
    // The averaging timer counts each station's wait down.
    ASSERT_TRUE(test::PumpUntil(s, [&] {
        timers.Advance(100);
        return run.CurrentCycles.Count() > 0 && run.CurrentCycles[0].Punkt.Count() >= 4;
    }));
    const int live = w.ProstoliniowoscPionowyPomiarLineSeries.Get()->PointCount();
    EXPECT_GE(live, 4);
    EXPECT_EQ(live, run.CurrentCycles[0].Punkt.Count());
    // The charts' X axes show point numbers from the start; the live points
    // follow them (numbered from 1), not the positions.
    EXPECT_EQ(w.ProstoliniowoscPionowyPomiarLineSeries.Get()->XValueAt(0), 1);
    EXPECT_EQ(w.ProstoliniowoscPionowyPomiarLineSeries.Get()->XValueAt(1), 2);
    EXPECT_EQ(w.ProstoliniowoscOdchylkaStringGrid->GetRowCount(), live + 1);
    EXPECT_EQ(w.ProstoliniowoscOdchylkaStringGrid->Cells(0, live), std::to_string(live));

    w.ProstoliniowoscPomiarStartButton->Click();  // Stop
    EXPECT_FALSE(f.State().Modes.Run.Running());
    EXPECT_EQ(w.ProstoliniowoscButtonNotebook->GetPageIndex(), 1);
    const int n = run.CurrentCycles[0].Punkt.Count();
    EXPECT_EQ(w.ProstoliniowoscPionowyPomiarLineSeries.Get()->PointCount(), n);
    EXPECT_EQ(w.ProstoliniowoscOdchylkaStringGrid->GetRowCount(), n + 1);
    EXPECT_EQ(w.ProstoliniowoscWykresPionowyDsLabel->GetCaption().rfind("Min: ", 0), 0u)
        << w.ProstoliniowoscWykresPionowyDsLabel->GetCaption();
    EXPECT_TRUE(w.ProstoliniowoscWykresPionowyDsLabel->GetVisible());
    EXPECT_FALSE(f.State().HeldRun().Header.DataPomiaru.empty());  // stamped
    dialogs.AnswerMessage(mrNo);  // the close asks for the unsaved run
    f.Close();
}

// "--page=8" with a ".dt4" file named on the command line: once the head has
// started up, the 3D page shows the file's line. The file and the chart's
// points (position and deviations from the end-point line, times 100,
// rounded) come from the Python model of the file family.
TEST(StraightnessWindow, PageEightWithAFileOnTheCommandLineShowsTheFilesLineIn3D) {
    test::EnsureGuiSession();
    test::TShellFolder folder("qmx_straightness_page8_");
    TScriptedDialogs dialogs;
    TManualTimerSource timers;
    test::TScaledClock<20> clock;
    std::ofstream(folder.SettingsFile()) << "[Options]\n";
    const std::string script =
        std::string(QMX_PYTHON) + " '" + QMX_SOURCE_DIR + "/tests/modes/run/straightness_dt4.py'";
    const std::string points = "0,0,0 100,1.3,-0.7 200,4.1,0.9 300,2.2,1.6 400,3.0,2.4";
    const std::string file = (folder.Root / "line3d.dt4").string();
    ASSERT_EQ(test::RunCommand(script + " write '" + file + "' 3 " + points).ExitCode, 0);
    const test::TCommandResult expected = test::RunCommand(script + " view3d " + points);
    ASSERT_EQ(expected.ExitCode, 0);

    TQmxOptions o = folder.Options(dialogs, timers, clock, [] { return std::vector<std::string>{"QMX50 Sim"}; });
    o.Arguments = {file};
    o.StartPage = pgStraightness3D;
    auto shell = std::make_unique<TQmxApplication>(std::move(o));
    TQmxApplication& s = *shell;
    s.ShowSplash();
    s.CreateMainForm();
    TMainForm& f = *s.MainForm();
    s.Splash()->SplashButton1->UserClick();  // the simulator
    s.ChooseStartupDevice([&] { timers.Advance(10); });
    const TStraightnessRun& run = f.Sampling()->StraightnessRun;
    ASSERT_TRUE(test::PumpUntil(
        s, [&] { return run.CurrentCycles.Count() > 0 && run.CurrentCycles[0].Punkt.Count() == 5; }, 20000));
    // The file is read and the page entered in the same posted step.
    EXPECT_EQ(f.State().Modes.StraightnessMethod, sm3D);
    EXPECT_EQ(f.MainNotebook->GetPageIndex(), pgStraightness3D);
    EXPECT_EQ(f.State().Modes.ProgramMode, pgStraightness3D);
    auto* page = dynamic_cast<TStraightness3DWindow*>(&f.PageFace(pgStraightness3D));
    ASSERT_NE(page, nullptr);
    const auto& series = *page->Prostoliniowosc3DPomiarPoint3DSeries.As<TPoint3DSeries>();
    std::istringstream lines(expected.Out);
    int i = 0;
    for (double x, y, z; lines >> x >> y >> z; ++i) {
        ASSERT_LT(i, series.PointCount());
        EXPECT_EQ(series.XValues().GetValueAt(i), x) << i;
        EXPECT_EQ(series.YValues().GetValueAt(i), y) << i;
        EXPECT_EQ(series.ZValues().GetValueAt(i), z) << i;
    }
    EXPECT_EQ(i, 5);
    EXPECT_EQ(series.PointCount(), 5);
    EXPECT_TRUE(dialogs.Failures().empty());
    f.Close();
}

class StraightnessWindowTest : public test::QuietShellTest {
protected:
    StraightnessWindowTest() : QuietShellTest("qmx_straightness_window_") {}

    // The results of a line put into the page's own run.
    TStraightnessPageWindow& Results(TMainForm& f, uint8_t method, int n) {
        TStraightnessPageWindow& w = Page7(f);
        f.State().Modes.StraightnessMethod = method;
        f.State().Modes.StraightnessReference = srEndPoints;
        TStraightnessRun& run = f.Sampling()->StraightnessRun;
        FillLine(run, n, method == sm3D);
        run.ResetReference();
        f.State().Modes.Run.Set(true);
        w.Finish();
        return w;
    }
};

TEST_F(StraightnessWindowTest, AClickOnAPointMovesTheReferenceAndTheChartsGridAndSpansFollow) {
    TMainForm& f = StartWindow();
    TStraightnessPageWindow& w = Results(f, smWollaston, 6);
    TLineSeries& measured = *w.ProstoliniowoscPionowyPomiarLineSeries.As<TLineSeries>();
    ASSERT_EQ(measured.PointCount(), 6);
    // Through points 0 and 5 the line is 0.001 mm per point: the bump alone
    // remains, 5 µm at point 2.
    EXPECT_NEAR(measured.YValues().GetValueAt(2), 5.0, 1e-9);
    EXPECT_NEAR(measured.YValues().GetValueAt(4), 0.0, 1e-9);
    const std::string before = w.ProstoliniowoscWykresPionowyDsLabel->GetCaption();
    ASSERT_TRUE(measured.OnClickPointer);
    measured.OnClickPointer(measured, 2, 0, 0);  // the nearer end (the last) moves to 2
    const TStraightnessRun& run = f.Sampling()->StraightnessRun;
    EXPECT_EQ(run.StraightnessRefLast, 2);
    // Through points 0 and 2 the slope is 3.5 µm per point: point 4 lies 3 µm under it.
    EXPECT_NEAR(measured.YValues().GetValueAt(2), 0.0, 1e-9);
    EXPECT_NEAR(measured.YValues().GetValueAt(4), 4 - 4 * 3.5, 1e-9);
    EXPECT_NE(w.ProstoliniowoscWykresPionowyDsLabel->GetCaption(), before);
    // The grid shows the same line; the mirror items serve a line with points.
    EXPECT_EQ(w.ProstoliniowoscOdchylkaStringGrid->GetRowCount(), 7);
    EXPECT_TRUE(w.OdbijPionMenuItems[0]->GetEnabled());
}

// The 3D run's chart readouts name their unit in full beside the zero
// button, also when the window is scaled to a larger screen.
TEST_F(StraightnessWindowTest, TheChartReadoutUnitsStayWholeBesideTheZeroButtons) {
    TMainForm& f = StartWindow();
    Results(f, sm3D, 6);
    f.ApplyUnitsAndPrecision();
    for (int size : {0, 1}) {
        if (size == 1) {
            f.SetBounds(0, 0, 1280, 1024);
            f.FormResizer->ApplyResize();
        }
        for (const char* axis : {"Pionowy", "Poziomy"}) {
            SCOPED_TRACE(std::string(axis) + (size ? " scaled" : ""));
            const std::string prefix = std::string("ProstoliniowoscWykres") + axis;
            auto* unit = dynamic_cast<TLabel*>(f.FindComponent(prefix + "JednostkaLabel"));
            auto* zero = dynamic_cast<TControl*>(f.FindComponent(prefix + "WyswietlaczZerowanieSpeedButton"));
            ASSERT_NE(unit, nullptr);
            ASSERT_NE(zero, nullptr);
            EXPECT_EQ(unit->GetCaption(), "\u00B5m");
            EXPECT_GE(unit->GetWidth(), unit->TextSize().cx);
            // In the zero button's panel coordinates: wholly left of it.
            const TPoint left = zero->GetParent()->ScreenToClient(unit->ClientToScreen(TPoint{0, 0}));
            EXPECT_GE(left.X, 0);
            EXPECT_LE(left.X + unit->GetWidth(), zero->GetLeft());
        }
    }
}

// Each chart axis has its own automatic pair: a fixed range chosen for the
// positioning report's error axis (pair 2) leaves the straightness charts
// following their data.
TEST_F(StraightnessWindowTest, TheVerticalChartFollowsItsDataWhateverThePositioningReportAxisKeeps) {
    TMainForm& f = StartWindow();
    f.State().Fields.AxisAutoScale[2] = f.State().Fields.AxisAutoScale[3] = false;
    TStraightnessPageWindow& w = Results(f, smWollaston, 6);
    // 0, 0, 5, 0, 0, 0 µm, widened by 5 % of the span at each end.
    const TChartAxis& left = w.ProstoliniowoscWykresPionowyChart->LeftAxis();
    EXPECT_NEAR(left.GetMinimum(), -0.25, 1e-9);
    EXPECT_NEAR(left.GetMaximum(), 5.25, 1e-9);
}

// The status bars of pages 7 and 8 count the line the page measures (its
// own run), and with data they name the reference instead of the base.
TEST_F(StraightnessWindowTest, TheStatusBarsCountThePagesOwnLine) {
    TMainForm& f = StartWindow();
    Results(f, smWollaston, 6);
    f.UpdateStatusInfo();
    TStatusBar* bar = f.InfoStatusBar(pgStraightness);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->Panels().Count(), 3);
    EXPECT_EQ(bar->Panels()[0]->GetText(), "Points: 6");
    EXPECT_EQ(bar->Panels()[2]->GetText(), "Reference: End points");
    f.PageFace(pgStraightness3D).Enter(true);
    f.UpdateStatusInfo();
    TStatusBar* bar8 = f.InfoStatusBar(pgStraightness3D);
    ASSERT_NE(bar8, nullptr);
    ASSERT_GE(bar8->Panels().Count(), 1);
    EXPECT_EQ(bar8->Panels()[0]->GetText(), "Points: 6");
}

// A new run hides the last run's spans; the axis commands redraw the charts
// only, so they stay hidden; a zoom shows the spans of the line being
// measured, never the last run's figures.
TEST_F(StraightnessWindowTest, DuringANewRunTheSpanLabelsNeverShowTheLastRunsFigures) {
    TMainForm& f = StartWindow();
    // A head connected but silent: runs start on it (none would with no link).
    shell_->Link().State.LinkConnected = true;
    shell_->Link().Acquisition.HeadReady = true;  // a head started up
    TStraightnessPageWindow& w = Results(f, sm3D, 6);
    TLabel& vertical = *w.ProstoliniowoscWykresPionowyDsLabel;
    TLabel& horizontal = *w.ProstoliniowoscWykresPoziomyDsLabel;
    const std::string last = vertical.GetCaption();
    ASSERT_EQ(last.rfind("Min: ", 0), 0u) << last;
    ASSERT_TRUE(vertical.GetVisible());
    dialogs_.AnswerMessage(mrNo);  // the unsaved line is dropped
    w.Logic().StartButtonClick();
    ASSERT_TRUE(f.State().Modes.Run.Running());
    EXPECT_FALSE(vertical.GetVisible());
    EXPECT_FALSE(horizontal.GetVisible());
    for (int k : {0, 1}) {
        w.DystansMenuItems[k]->Click();
        w.NumerPunktuMenuItems[k]->Click();
    }
    EXPECT_FALSE(vertical.GetVisible()) << vertical.GetCaption();
    EXPECT_FALSE(horizontal.GetVisible()) << horizontal.GetCaption();
    TChart& chart = *w.ProstoliniowoscWykresPionowyChart;
    ASSERT_TRUE(chart.OnZoom);
    chart.OnZoom(chart);
    EXPECT_TRUE(vertical.GetVisible());
    EXPECT_EQ(vertical.GetCaption().rfind("Ds: ", 0), 0u) << vertical.GetCaption();  // no point yet
    EXPECT_NE(vertical.GetCaption(), last);
    w.Logic().StartButtonClick();  // Stop
}

TEST_F(StraightnessWindowTest, PitchAndYawShowsAnglesInTheAngleUnitInChartsAndTable) {
    TMainForm& f = StartWindow();
    shell_->Settings.Units.AngleUnit = 0;  // asec
    TStraightnessPageWindow& w = Results(f, smPitchYaw, 4);
    const std::string left = w.ProstoliniowoscWykresPionowyChart->LeftAxis().Title().GetCaption();
    EXPECT_NE(left.find("asec"), std::string::npos) << left;
    // Stored in arc seconds, shown as they are: point 3 holds 0.003 asec.
    f.State().Modes.StraightnessReference = srNone;
    w.Logic().ShowStraightnessResults();
    w.DystansMenuItems[0]->Click();  // by position: the reduced list in position order
    EXPECT_NEAR(w.ProstoliniowoscPionowyPomiarLineSeries.Get()->YValues().GetValueAt(3), 0.003, 1e-12);
    EXPECT_FALSE(w.ProstoliniowoscPoziomyPanel->GetVisible());
}

TEST_F(StraightnessWindowTest, TheTablePageListsTheLineAndItsButtonsGoBack) {
    TMainForm& f = StartWindow();
    TStraightnessPageWindow& w = Results(f, smWollaston, 3);
    f.MenuItem("TabelaPomiarowMenuItem")->Click();
    EXPECT_EQ(f.State().Modes.ProgramMode, pgStraightnessTable);
    auto* table = dynamic_cast<TStraightnessTableWindow*>(&f.PageFace(pgStraightnessTable));
    ASSERT_NE(table, nullptr);
    TStringGrid& g = *table->ProstoliniowoscTabelaStringGrid;
    EXPECT_EQ(g.GetRowCount(), 4);
    EXPECT_EQ(g.GetColCount(), 6);
    EXPECT_EQ(g.Cells(0, 3), "2");
    EXPECT_EQ(g.Cells(3, 1), "--");  // no horizontal deviation outside 3D
    EXPECT_EQ(g.Cells(5, 2), "--");
    table->ProstoliniowoscTabelaWrocButton->Click();
    EXPECT_EQ(f.State().Modes.ProgramMode, pgStraightness);
    EXPECT_EQ(w.ProstoliniowoscButtonNotebook->GetPageIndex(), 1);
}

TEST_F(StraightnessWindowTest, FileSaveAndOpenThroughThePageKeepTheLineAndTheMethod) {
    TMainForm& f = StartWindow();
    Results(f, sm3D, 4);
    const std::string file = (folder_->Root / "line.dt4").string();
    dialogs_.AnswerMessage(mrNo);  // no machine data first
    dialogs_.AnswerSave(file);
    f.MenuItem("ZapiszMenuItem")->Click();
    const TStraightnessRun& run = f.Sampling()->StraightnessRun;
    EXPECT_TRUE(run.DataSaved);
    EXPECT_TRUE(dialogs_.Failures().empty());
    f.State().Modes.StraightnessMethod = smWollaston;
    dialogs_.AnswerOpen(file);
    f.MenuItem("OtworzMenuItem")->Click();
    EXPECT_EQ(f.State().Modes.StraightnessMethod, sm3D);
    ASSERT_EQ(run.CurrentCycles.Count(), 1);
    ASSERT_EQ(run.CurrentCycles[0].Punkt.Count(), 4);
    EXPECT_NEAR(run.CurrentCycles[0].Punkt[3].Xr, 0.006, 1e-12);
    EXPECT_TRUE(Page7(f).ProstoliniowoscPoziomyPanel->GetVisible());
}

// A 3D line opened on a page laid out for another method shows both
// deviations, Xv and Xh, in the results grid and in the table page; the
// acceptance time reads in the program's decimal notation.
TEST_F(StraightnessWindowTest, AThreeDFileOpenedOverAnotherMethodShowsBothDeviations) {
    TMainForm& f = StartWindow();
    TStraightnessPageWindow& w = Page7(f);
    f.State().Modes.StraightnessMethod = smWollaston;
    f.ModeButton(TModeButton::Straightness)->Click();
    EXPECT_EQ(w.ProstoliniowoscPomiarCzasRealSpinEdit->GetText(),
              FloatToStrF(0, TFloatFormat::ffFixed, 15, 3, LocaleFormatSettings()));
    TStringGrid& g = *w.ProstoliniowoscOdchylkaStringGrid;
    ASSERT_GT(g.ColWidths(1), 0);
    EXPECT_EQ(g.ColWidths(2), 0);  // Wollaston measures no horizontal deviation

    const std::string script =
        std::string(QMX_PYTHON) + " '" + QMX_SOURCE_DIR + "/tests/modes/run/straightness_dt4.py'";
    const std::string file = (folder_->Root / "line3d.dt4").string();
    ASSERT_EQ(test::RunCommand(script + " write '" + file + "' 3 0,0,0 100,1.5,-2.5 200,4,3").ExitCode, 0);
    dialogs_.AnswerOpen(file);
    f.MenuItem("OtworzMenuItem")->Click();
    ASSERT_EQ(f.State().Modes.StraightnessMethod, sm3D);
    EXPECT_GT(g.ColWidths(1), 0);
    EXPECT_GT(g.ColWidths(2), 0);
    EXPECT_EQ(g.Cells(2, 0), "Xh [\u00B5m]");
    EXPECT_FALSE(g.Cells(2, 2).empty());

    f.MenuItem("TabelaPomiarowMenuItem")->Click();
    auto* table = dynamic_cast<TStraightnessTableWindow*>(&f.PageFace(pgStraightnessTable));
    ASSERT_NE(table, nullptr);
    TStringGrid& t = *table->ProstoliniowoscTabelaStringGrid;
    ASSERT_EQ(t.GetRowCount(), 4);
    for (int col = 0; col < t.GetColCount(); ++col) EXPECT_GT(t.ColWidths(col), 0) << col;
    EXPECT_NE(t.Cells(3, 2), "--");
    EXPECT_NE(t.Cells(5, 2), "--");
    EXPECT_TRUE(dialogs_.Failures().empty());
}

// The table page names the file it shows, "untitled" for a run not saved;
// the measuring page names its method instead.
TEST_F(StraightnessWindowTest, TheTablePageCaptionNamesTheOpenFile) {
    TMainForm& f = StartWindow();
    const auto text = [&](const char* key) { return shell_->Language().GetLanguageText(key); };
    const std::string head = text("CapKalvimor") + " - " + text("CapProsto") + " - ";
    Results(f, smWollaston, 3);
    f.MenuItem("TabelaPomiarowMenuItem")->Click();
    ASSERT_EQ(f.State().Modes.ProgramMode, pgStraightnessTable);
    EXPECT_EQ(f.GetCaption(), head + "untitled");

    const std::string script =
        std::string(QMX_PYTHON) + " '" + QMX_SOURCE_DIR + "/tests/modes/run/straightness_dt4.py'";
    const std::string file = (folder_->Root / "line3d.dt4").string();
    ASSERT_EQ(test::RunCommand(script + " write '" + file + "' 3 0,0,0 100,1.5,-2.5 200,4,3").ExitCode, 0);
    auto* table = dynamic_cast<TStraightnessTableWindow*>(&f.PageFace(pgStraightnessTable));
    ASSERT_NE(table, nullptr);
    // Opened on the table page, then on the measuring page.
    for (bool back : {false, true}) {
        SCOPED_TRACE(back);
        if (back) table->ProstoliniowoscTabelaWrocButton->Click();
        dialogs_.AnswerOpen(file);
        f.MenuItem("OtworzMenuItem")->Click();
        ASSERT_TRUE(dialogs_.Failures().empty());
        if (f.State().Modes.ProgramMode == pgStraightness)
            EXPECT_EQ(
                f.GetCaption(),
                text("CapKalvimor") + " - " + text("CapProsto") + " - " + text("InfoMetPom") + ": " + text("Info3D"));
        else EXPECT_EQ(f.GetCaption(), head + "line3d.dt4");
        f.MenuItem("TabelaPomiarowMenuItem")->Click();
        ASSERT_EQ(f.State().Modes.ProgramMode, pgStraightnessTable);
        EXPECT_EQ(f.GetCaption(), head + "line3d.dt4");
    }
}

// Page 8 shows the measurement's 3D view; its menu's parameter item opens
// the parameter dialog, whose Apply hides the chord and the differences,
// and its axis items open the scaling dialog on their own axis.
TEST_F(StraightnessWindowTest, TheThreeDPageShowsTheViewAndItsMenuReachesBothDialogs) {
    TMainForm& f = StartWindow();
    Results(f, sm3D, 5);
    // The results' "View 3D" button stays greyed even over a 3D run: the
    // menus lead to no 3D view, only the --page start option does.
    EXPECT_TRUE(Page7(f).ProstoliniowoscCyklPrzegladaj3DButton->PeerVisible());
    EXPECT_FALSE(Page7(f).ProstoliniowoscCyklPrzegladaj3DButton->GetEnabled());
    f.PageFace(pgStraightness3D).Enter(true);
    EXPECT_EQ(f.State().Modes.ProgramMode, pgStraightness3D);
    auto* page = dynamic_cast<TStraightness3DWindow*>(&f.PageFace(pgStraightness3D));
    ASSERT_NE(page, nullptr);
    const TStraightness3DView& v = f.Sampling()->Straightness.View3D;
    ASSERT_EQ(page->Prostoliniowosc3DPomiarPoint3DSeries.Get()->PointCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(page->Prostoliniowosc3DPomiarPoint3DSeries.Get()->XValues().GetValueAt(i), v.Measured[size_t(i)].X);
        EXPECT_EQ(page->Prostoliniowosc3DPomiarPoint3DSeries.Get()->YValues().GetValueAt(i), v.Measured[size_t(i)].Y);
        EXPECT_EQ(page->Prostoliniowosc3DPomiarPoint3DSeries.As<TPoint3DSeries>()->ZValues().GetValueAt(i),
                  v.Measured[size_t(i)].Z);
    }
    EXPECT_EQ(page->Prostoliniowosc3DOdniesieniePoint3DSeries.Get()->PointCount(), int(v.Chord.size()));
    EXPECT_TRUE(page->Prostoliniowosc3DOdniesieniePoint3DSeries.Get()->GetActive());
    EXPECT_TRUE(page->Prostoliniowosc3DRoznica1Point3DSeries.Get()->GetActive());
    EXPECT_EQ(page->ProstoliniowoscWykres3DChart->GetPopupMenu(), page->ProstoliniowoscWykres3DPopupMenu);

    TApplication& app = *f.Application();
    demo::WhenModal<TWykresProstoliniowosc3DParametryForm>(app, [](TWykresProstoliniowosc3DParametryForm& d) {
        EXPECT_TRUE(d.OdniesienieCheckBox->GetChecked());
        EXPECT_TRUE(d.OdniesienieRoznicaCheckBox->GetChecked());
        d.OdniesienieCheckBox->UserClick();
        d.OdniesienieRoznicaCheckBox->UserClick();
        d.ZastosujButton->UserClick();
    });
    page->ProstoliniowoscWykres3DParametryMenuItem->Click();
    EXPECT_FALSE(f.State().Fields.Straightness3DReferenceVisible);
    EXPECT_FALSE(f.State().Fields.Straightness3DDifferenceVisible);
    EXPECT_FALSE(page->Prostoliniowosc3DOdniesieniePoint3DSeries.Get()->GetActive());
    EXPECT_FALSE(page->Prostoliniowosc3DRoznica1Point3DSeries.Get()->GetActive());
    EXPECT_FALSE(page->Prostoliniowosc3DRoznica2Point3DSeries.Get()->GetActive());

    // "Oś Z": the depth axis in the deviation unit; a fixed maximum stays
    // after the redraw while the minimum follows the data.
    demo::WhenModal<TSkalowanieOsiForm>(app, [](TSkalowanieOsiForm& d) {
        EXPECT_EQ(d.SkalowanieOsiLabel->GetCaption(), "Enter the Z axis range");
        d.AutoMaximumCheckBox->UserClick();
        d.MaximumRealSpinEdit->SetValue(5000);
        d.ZastosujButton->UserClick();
    });
    page->ProstoliniowoscWykres3DOsZMenuItem->Click();
    EXPECT_FALSE(f.State().Fields.AxisAutoScale[kStraightness3DDepthAutoPair]);
    EXPECT_TRUE(f.State().Fields.AxisAutoScale[kStraightness3DDepthAutoPair + 1]);
    EXPECT_EQ(page->ProstoliniowoscWykres3DChart->DepthAxis().GetMaximum(), 5000);
    EXPECT_EQ(page->Prostoliniowosc3DPomiarPoint3DSeries.Get()->PointCount(), 5);
}

// The chart editor changes the type of the charts' series, deletes them,
// clones and deletes them, or changes their type and back, on page 7 and on
// the 3D page; then every drawing: both X-axis choices of both charts, a
// zoom, the results again, the 3D page entered and its parameters applied.
// A replaced series holds the line, a removed one is not written, the run
// keeps every point.
TEST_F(StraightnessWindowTest, AfterTheChartEditorReplacedOrRemovedASeriesEveryDrawingKeepsTheLine) {
    for (const test::TSeriesEdit& edit : test::SeriesEdits()) {
        SCOPED_TRACE(edit.Name);
        TMainForm& f = StartWindow();
        TStraightnessPageWindow& w = Results(f, sm3D, 5);
        const TChartEditorContext& context = *f.ChartEditor1->Context();
        test::EditSeries(*w.ProstoliniowoscWykresPionowyChart, context, edit,
                         {"ProstoliniowoscPionowyLiniaZeraLineSeries", "ProstoliniowoscPionowyPomiarLineSeries"});
        test::EditSeries(*w.ProstoliniowoscWykresPoziomyChart, context, edit,
                         {"ProstoliniowoscPoziomyLiniaZeraLineSeries", "ProstoliniowoscPoziomyPomiarLineSeries"});
        auto* page = dynamic_cast<TStraightness3DWindow*>(&f.PageFace(pgStraightness3D));
        ASSERT_NE(page, nullptr);
        test::EditSeries(*page->ProstoliniowoscWykres3DChart, context, edit,
                         {"Prostoliniowosc3DPomiarPoint3DSeries", "Prostoliniowosc3DOdniesieniePoint3DSeries",
                          "Prostoliniowosc3DRoznica1Point3DSeries", "Prostoliniowosc3DRoznica2Point3DSeries"});
        for (int k : {0, 1}) {
            w.DystansMenuItems[k]->Click();
            w.NumerPunktuMenuItems[k]->Click();
        }
        TChart& vertical = *w.ProstoliniowoscWykresPionowyChart;
        vertical.OnZoom(vertical);
        vertical.OnUndoZoom(vertical);
        w.Logic().ShowStraightnessResults();
        f.PageFace(pgStraightness3D).Enter(true);
        page->Redraw();
        for (const auto& [chart, name] :
             {std::pair{&vertical, "ProstoliniowoscPionowyPomiarLineSeries"},
              {w.ProstoliniowoscWykresPoziomyChart, "ProstoliniowoscPoziomyPomiarLineSeries"},
              {page->ProstoliniowoscWykres3DChart, "Prostoliniowosc3DPomiarPoint3DSeries"}}) {
            TChartSeries* now = test::SeriesNamed(*chart, name);
            EXPECT_EQ(now == nullptr, edit.Removes) << name;
            if (now) EXPECT_EQ(now->PointCount(), 5) << name;
        }
        EXPECT_TRUE(w.HasData());
        EXPECT_EQ(f.Sampling()->StraightnessRun.CurrentCycles[0].Punkt.Count(), 5);
        f.Sampling()->StraightnessRun.DataSaved = true;  // the close asks nothing
        shell_.reset();
    }
}

TEST_F(StraightnessWindowTest, InLineModeAClickOnTheLayoutPictureChoosesTheLine) {
    TMainForm& f = StartWindow();
    TStraightnessPageWindow& w = Page7(f);
    f.State().Fields.FlatnessLineMode = true;
    f.State().Modes.FlatnessPageMode = 1;  // parallelism: two lines
    f.State().Fields.CurrentCycleIndex = 0;
    w.Logic().ShowStraightnessResults();
    ASSERT_TRUE(w.ProstoliniowoscParametryImagePanel->GetVisible());
    ASSERT_EQ(w.ProstoliniowoscParametryNrOsiComboBox->Items().Count(), 2);
    TImage& image = *w.ProstoliniowoscParametryImage;
    ASSERT_TRUE(image.OnMouseDown);
    // Line 1 runs across the top margin (20 pixels below the top edge).
    image.OnMouseDown(image, mbLeft, {}, image.GetWidth() / 2, 22);
    EXPECT_EQ(f.State().Fields.CurrentCycleIndex, 1);
    EXPECT_EQ(w.ProstoliniowoscParametryNrOsiComboBox->GetItemIndex(), 1);
    image.OnMouseDown(image, mbLeft, {}, image.GetWidth() / 2, image.GetHeight() - 22);
    EXPECT_EQ(f.State().Fields.CurrentCycleIndex, 0);
    EXPECT_TRUE(w.ProstoliniowoscCyklWrocButton->GetVisible());
    EXPECT_FALSE(w.ProstoliniowoscCyklMenuButton->GetVisible());
}

}  // namespace
}  // namespace qmx
