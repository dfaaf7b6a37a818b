// "Wykres &czasowy" of the main menu acts on the FFT page at once: its tick
// shows or hides the time panel, and the charts are redrawn keeping the
// operator's zoom.
#include <gtest/gtest.h>

#include "app/main_form.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "evaluation/fft_page.h"
#include "modes/pages/fft/fft_chart_step.h"
#include "modes/pages/fft/fft_page_window.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/menus.h"
#include "shell_fixture.h"

namespace qmx::test {
namespace {

class TimeChartMenuTest : public QuietShellTest {
protected:
    TimeChartMenuTest() : QuietShellTest("qmx_time_chart_menu_") {}
};

TEST_F(TimeChartMenuTest, TheTickShowsOrHidesTheTimePanelAndTheRedrawKeepsTheZoom) {
    TMainForm& f = StartWindow();
    TFFTPageWindow* page = f.FFTPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(f.Sampling(), nullptr);
    auto* item = dynamic_cast<TMenuItem*>(f.FindComponent("WykresCzasowyMenuItem"));
    ASSERT_NE(item, nullptr);

    // A window of 64 samples drawn as the page draws it, then a zoom into
    // the middle of the time chart.
    TCykl& cycles = f.Sampling()->FftRun.Cycles;
    f.Sampling()->FftRun.Clear();
    for (int i = 0; i < 64; ++i) StoreFFTSample(cycles, false, false, i, 0.001 * i, 0.5 + 0.01 * i, 0);
    page->Logic().Redraw(true);
    TChart& time = *page->FFTWykresCzasChart;
    time.SetBounds(0, 0, 600, 300);
    time.MakeBitmap(0xFFFFFF, TRect{0, 0, 600, 300});
    ASSERT_EQ(page->ChartStep().TimeSeries().PointCount(), 64);
    const double fullMin = time.BottomAxis().GetMinimum(), fullMax = time.BottomAxis().GetMaximum();
    time.ZoomToScreenRect(TRect{200, 80, 400, 200});
    const double zoomedMin = time.BottomAxis().GetMinimum(), zoomedMax = time.BottomAxis().GetMaximum();
    ASSERT_GT(zoomedMin, fullMin);
    ASSERT_LT(zoomedMax, fullMax);

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        page->ChartStep().TimeSeries().ClearPoints();
        item->Click();
        EXPECT_EQ(page->FFTCzasPanel->GetVisible(), item->GetChecked());
        // Redrawn: the samples are back on the time chart, the zoom kept.
        EXPECT_EQ(page->ChartStep().TimeSeries().PointCount(), 64);
        EXPECT_DOUBLE_EQ(time.BottomAxis().GetMinimum(), zoomedMin);
        EXPECT_DOUBLE_EQ(time.BottomAxis().GetMaximum(), zoomedMax);
    }
}

}  // namespace
}  // namespace qmx::test
