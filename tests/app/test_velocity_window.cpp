// The velocity page's window on the main window: what it adds to its logic.
// "Oś &Y" opens the axis scaling dialog on the chart's vertical axis with
// the velocity unit, and the redraw after it keeps the typed end while the
// other stays automatic; a zoom sets the mean label to the visible samples;
// "&Prędkość średnia" redraws the mean line; the sign
// buttons are the readout's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/controls/display_controls.h"
#include "core/controls/real_spin_edit.h"
#include "core/main_pages.h"
#include "core/settings.h"
#include "modes/pages/common/axis_scaling_form.h"
#include "modes/pages/common/page_host.h"
#include "modes/pages/velocity/velocity_window.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/grids.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/canvas.h"
#include "series_edits.h"
#include "shell_fixture.h"

namespace qmx::test {
namespace {

class VelocityWindowTest : public QuietShellTest {
protected:
    VelocityWindowTest() : QuietShellTest("qmx_velocity_window_") {}

    // The results view of a run of the given samples (mm/s).
    TVelocityPageWindow& Results(TMainForm& f, const std::vector<double>& samples) {
        auto* w = dynamic_cast<TVelocityPageWindow*>(&f.PageFace(pgVelocity));
        EXPECT_NE(w, nullptr);
        TVelValue values;
        for (double v : samples) values.Add().Value = v;
        w->Run().Load(values);
        w->Logic().ShowResults();
        return *w;
    }
    TMenuItem* Item(TMainForm& f, const char* name) { return dynamic_cast<TMenuItem*>(f.FindComponent(name)); }

    // Runs fn on the axis dialog once it is up modally.
    void WhenModal(std::function<void(TSkalowanieOsiForm&)> fn, int tries = 2000) {
        TApplication& app = shell_->App();
        app.Dispatcher().Post([this, &app, fn, tries] {
            for (int i = 0; i < app.Screen().FormCount(); ++i)
                if (auto* d = dynamic_cast<TSkalowanieOsiForm*>(app.Screen().Forms(i)); d && d->Modal()) {
                    fn(*d);
                    return;
                }
            if (tries > 0) {
                usleep(1000);
                WhenModal(fn, tries - 1);
            } else {
                ADD_FAILURE() << "no modal dialog";
            }
        });
    }
};

// "Oś &Y": the dialog on the vertical axis in the velocity unit; applied
// with a typed maximum, the redraw keeps it and still ranges the minimum
// from the samples; the choices are the main window's pair for this axis.
TEST_F(VelocityWindowTest, AxisYDialogSetsTheVerticalAxisAndTheRedrawKeepsIt) {
    TMainForm& f = StartWindow();
    TVelocityPageWindow& w = Results(f, {10, 12, 14, 16});
    const double autoMinimum = w.PredkoscWykresChart->LeftAxis().GetMinimum();
    std::string unitLabel;
    WhenModal([&](TSkalowanieOsiForm& d) {
        unitLabel = d.MaximumLabel_2->GetCaption();
        d.AutoMaximumCheckBox->SetChecked(false);
        d.MaximumRealSpinEdit->SetValue(50);
        d.ZastosujButton->Click();
    });
    TMenuItem* osY = Item(f, "PredkoscOsYMenuItem");
    ASSERT_NE(osY, nullptr);
    osY->Click();
    EXPECT_EQ(unitLabel, "mm/s");
    const TChartAxis& left = w.PredkoscWykresChart->LeftAxis();
    EXPECT_DOUBLE_EQ(left.GetMaximum(), 50);
    EXPECT_DOUBLE_EQ(left.GetMinimum(), autoMinimum);
    // A later redraw (the mean toggled) keeps the operator's maximum.
    w.RedrawChart(false);
    EXPECT_DOUBLE_EQ(left.GetMaximum(), 50);
}

// A zoom on the results' chart: the mean label covers the visible samples
// only (the last sample at or before each end of the time axis); undoing the
// zoom gives the mean of all again.
TEST_F(VelocityWindowTest, ZoomSetsTheMeanOfTheVisibleSamples) {
    TMainForm& f = StartWindow();
    // The page is made on its first visit: asked for first.
    ASSERT_NE(f.VelocityPage(), nullptr);
    // The X axis in seconds (the samples 25 a second).
    Item(f, "PredkoscCzasMenuItem")->Click();
    std::vector<double> samples;
    for (int i = 0; i < 100; ++i) samples.push_back(10 + i);
    TVelocityPageWindow& w = Results(f, samples);
    EXPECT_EQ(w.PredkoscSredniaLabel->GetCaption(), "Mean feed rate: 59.500 mm/s");
    TChart& chart = *w.PredkoscWykresChart;
    chart.ZoomToScreenRect({chart.GetWidth() / 3, 40, chart.GetWidth() / 2, chart.GetHeight() - 40});
    const double lo = chart.BottomAxis().GetMinimum(), hi = chart.BottomAxis().GetMaximum();
    int first = 0, last = 99;
    for (int n = 0; n < 100; ++n) {
        if (n / 25.0 <= lo) first = n;
        if (n / 25.0 <= hi) last = n;
    }
    ASSERT_LT(last - first, 99);
    const double mean = 10 + (first + last) / 2.0;  // of the run 10 + n
    char expected[64];
    std::snprintf(expected, sizeof expected, "Mean feed rate: %.3f mm/s", mean);
    EXPECT_EQ(w.PredkoscSredniaLabel->GetCaption(), expected);
    chart.CancelZoom();
    EXPECT_EQ(w.PredkoscSredniaLabel->GetCaption(), "Mean feed rate: 59.500 mm/s");
}

// While the run goes on each sample also fills its table row (number, time,
// velocity) and, with the mean shown, the running mean's point.
TEST_F(VelocityWindowTest, LiveSamplesFillTheTableAndTheRunningMean) {
    TMainForm& f = StartWindow();
    auto* w = dynamic_cast<TVelocityPageWindow*>(&f.PageFace(pgVelocity));
    ASSERT_NE(w, nullptr);
    w->Run().Load(TVelValue{});
    w->RedrawChart(false);
    for (int i = 0; i < 4; ++i) {
        w->Run().Measurement.StoreVelocitySample(i, 10 + 2 * i);
        w->VelocitySampleShown(i);
    }
    TStringGrid& g = *w->PredkoscWartosciStringGrid;
    ASSERT_EQ(g.GetRowCount(), 5);
    EXPECT_EQ(g.Cells(0, 4), "4");
    EXPECT_EQ(g.Cells(1, 4), "0.12");
    EXPECT_EQ(g.Cells(2, 4), "16.000");
    ASSERT_EQ(w->PredkoscSredniaSeries.PointCount(), 4);
    EXPECT_DOUBLE_EQ(w->PredkoscSredniaSeries.Get()->YValues()[3], 13.0);  // (10 + 12 + 14 + 16) / 4
}

// The chart editor changes the type of the page's series, deletes them,
// clones and deletes them, or changes their type and back; then every page
// action that draws: X axis › Time and › Sample number, the mean toggled, a
// zoom and its undo, the results' redraw, a run's live samples, a file saved
// and opened. No action writes into a freed series: a replaced series is
// drawn into (it holds the samples), a deleted one is not drawn, and the run
// keeps every sample.
TEST_F(VelocityWindowTest, AfterTheChartEditorReplacedOrRemovedASeriesEveryDrawingKeepsTheRun) {
    const std::vector<std::string> names = {"PredkoscZeroSeries", "PredkoscPomiarSeries", "PredkoscSredniaSeries"};
    const std::vector<double> samples = {10, 12, 14, 16, 18, 20};
    for (const test::TSeriesEdit& edit : test::SeriesEdits()) {
        SCOPED_TRACE(edit.Name);
        TMainForm& f = StartWindow();
        TVelocityPageWindow& w = Results(f, samples);
        TChart& chart = *w.PredkoscWykresChart;
        test::EditSeries(chart, *f.ChartEditor1->Context(), edit, names);
        auto measured = [&] { return test::SeriesNamed(chart, "PredkoscPomiarSeries"); };
        ASSERT_EQ(measured() == nullptr, edit.Removes);
        auto samplesDrawn = [&](int n) {
            if (edit.Removes) EXPECT_EQ(measured(), nullptr);
            else EXPECT_EQ(measured()->PointCount(), n);
        };

        Item(f, "PredkoscCzasMenuItem")->Click();
        samplesDrawn(6);
        Item(f, "PredkoscNumerPunktuMenuItem")->Click();
        samplesDrawn(6);
        if (!edit.Removes) EXPECT_EQ(measured()->XValueAt(5), 6);  // numbered from 1
        Item(f, "PredkoscSredniaMenuItem")->Click();
        Item(f, "PredkoscSredniaMenuItem")->Click();
        chart.ZoomToScreenRect({chart.GetWidth() / 3, 40, chart.GetWidth() / 2, chart.GetHeight() - 40});
        chart.CancelZoom();
        w.RedrawChart(true);
        w.Logic().ShowResults();
        samplesDrawn(6);
        EXPECT_TRUE(w.HasData());
        EXPECT_EQ(w.Run().Values().Count(), 6);

        // A file written and read again.
        const std::string file = (folder_->Root / "feed.dt3").string();
        ASSERT_TRUE(w.WriteFile(file, false));
        ASSERT_TRUE(w.ReadFile(file, false));
        samplesDrawn(6);
        EXPECT_EQ(w.Run().Values().Count(), 6);

        // A new run's samples as they come.
        w.Run().Load(TVelValue{});
        w.RedrawChart(false);
        for (int i = 0; i < 4; ++i) {
            w.Run().Measurement.StoreVelocitySample(i, 10 + 2 * i);
            w.VelocitySampleShown(i);
        }
        samplesDrawn(4);
        EXPECT_EQ(w.Run().Cycles()[0].Punkt.Count(), 4);
        f.State().Fields.DataSaved = true;  // the close asks nothing
        shell_.reset();
    }
}

// The status bar counts a run's samples as they are shown, a few times a
// second, not only when the run ends.
TEST_F(VelocityWindowTest, TheStatusBarCountsTheSamplesAsTheyAreShown) {
    TMainForm& f = StartWindow();
    auto* w = dynamic_cast<TVelocityPageWindow*>(&f.PageFace(pgVelocity));
    ASSERT_NE(w, nullptr);
    f.SetProgramMode(pgVelocity);
    w->Run().Load(TVelValue{});
    w->RedrawChart(false);
    TStatusBar* bar = f.InfoStatusBar(pgVelocity);
    ASSERT_NE(bar, nullptr);
    const std::string points = shell_->Language().GetLanguageText("InfoLiczPunkt") + ": ";
    auto shown = [&](int i) {
        w->Run().Measurement.StoreVelocitySample(i, 10 + i);
        w->VelocitySampleShown(i);
        return bar->Panels()[0]->GetText();
    };
    EXPECT_EQ(shown(0), points + "1");
    for (int i = 1; i < 5; ++i) shown(i);
    clock_.Advance(kRunStatusRefreshMs);
    EXPECT_EQ(shown(5), points + "6");
}

// "&Prędkość średnia" toggles the mean line at once.
TEST_F(VelocityWindowTest, MeanToggleRedrawsTheMeanLine) {
    TMainForm& f = StartWindow();
    TVelocityPageWindow& w = Results(f, {10, 12, 14, 16});
    TMenuItem* mean = Item(f, "PredkoscSredniaMenuItem");
    ASSERT_NE(mean, nullptr);
    ASSERT_TRUE(mean->GetChecked());
    EXPECT_EQ(w.PredkoscSredniaSeries.PointCount(), 2);
    mean->Click();
    EXPECT_FALSE(mean->GetChecked());
    EXPECT_EQ(w.PredkoscSredniaSeries.PointCount(), 0);
    mean->Click();
    EXPECT_EQ(w.PredkoscSredniaSeries.PointCount(), 2);
}

// The sign buttons set the readout's sign, which the signal thread reads.
TEST_F(VelocityWindowTest, SignButtonsAreTheReadouts) {
    TMainForm& f = StartWindow();
    auto* w = dynamic_cast<TVelocityPageWindow*>(&f.PageFace(pgVelocity));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->PredkoscZnakPlusSpeedButton->GetDown());
    w->PredkoscZnakMinusSpeedButton->UserClick();
    EXPECT_FALSE(shell_->Settings.DisplayValueSignPlus);
    w->PredkoscZnakPlusSpeedButton->UserClick();
    EXPECT_TRUE(shell_->Settings.DisplayValueSignPlus);
}

// The sample limit's message puts the number in the language text's "%d".
TEST_F(VelocityWindowTest, LimitMessageShowsTheNumber) {
    TMainForm& f = StartWindow();
    auto* w = dynamic_cast<TVelocityPageWindow*>(&f.PageFace(pgVelocity));
    ASSERT_NE(w, nullptr);
    dialogs_.AnswerMessage(mrOk);
    w->ShowFormattedError("ErrZaDuzLiczPunkt", 6000);
    ASSERT_EQ(dialogs_.Requests().size(), 1u);
    EXPECT_EQ(dialogs_.Requests()[0].Text,
              "Too many points! The measurement has been finished at the limit of 6000 points.");
}

// The main window's controls the page placed on itself (the accept button,
// the digits up-down, the Menu button) stay on the page across a resize:
// the resizer scales them from their places there, not from where the main
// window first put them.
TEST_F(VelocityWindowTest, TakenControlsStayOnThePageAcrossAResize) {
    TMainForm& f = StartWindow();
    auto* w = dynamic_cast<TVelocityPageWindow*>(&f.PageFace(pgVelocity));
    ASSERT_NE(w, nullptr);
    f.SetProgramMode(pgVelocity);
    struct TPlace {
        TControl* Control;
        TWinControl* Parent;
        int Left, Top;
    };
    std::vector<TPlace> before;
    for (TControl* c : std::initializer_list<TControl*>{w->PredkoscPomiarZaliczenieButton,
                                                        w->PredkoscWyswietlaczCyfryUpDown, w->PredkoscPomiarMenuButton})
        before.push_back({c, c->GetParent(), c->GetLeft(), c->GetTop()});
    f.OperatorResize(1100, 750);  // ratios 1.375 and 1.25
    for (const TPlace& p : before) {
        SCOPED_TRACE(p.Control->GetName());
        EXPECT_EQ(p.Control->GetParent(), p.Parent);
        EXPECT_NEAR(p.Control->GetLeft(), p.Left * 1.375, 1.0);
        EXPECT_NEAR(p.Control->GetTop(), p.Top * 1.25, 1.0);
    }
}

// The page's display is a readout: its digits fill its height as the
// readout page's do, not the small default font.
TEST_F(VelocityWindowTest, DisplayDrawsLargeDigits) {
    TMainForm& f = StartWindow();
    auto* w = dynamic_cast<TVelocityPageWindow*>(&f.PageFace(pgVelocity));
    ASSERT_NE(w, nullptr);
    TDisplay& d = *w->PredkoscWyswietlaczDisplay;
    d.SetValue(12.5);
    const int width = d.GetWidth(), height = d.GetHeight();
    TImageCanvas canvas(width, height);
    d.PaintTo(canvas);
    const TColor background = canvas.GetPixel(0, 0);
    int top = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (canvas.GetPixel(x, y) != background) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    ASSERT_GE(top, 0) << "nothing drawn";
    EXPECT_GE(bottom - top + 1, height / 2) << "digits " << bottom - top + 1 << " px high in " << height;
}

}  // namespace
}  // namespace qmx::test
