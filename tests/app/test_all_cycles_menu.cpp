// "Wszystkie &cykle" of the main menu acts on the positioning report page's
// chart at once: its tick shows or hides the chart's readings of all cycles.
#include <gtest/gtest.h>

#include "app/main_form.h"
#include "charts/engine/series.h"
#include "evaluation/positioning_report.h"
#include "modes/pages/positioning/positioning_report_form.h"
#include "platform/controls/menus.h"
#include "shell_fixture.h"

namespace qmx::test {
namespace {

class AllCyclesMenuTest : public QuietShellTest {
protected:
    AllCyclesMenuTest() : QuietShellTest("qmx_all_cycles_") {}
};

TEST_F(AllCyclesMenuTest, TheTickShowsOrHidesTheReportChartsReadings) {
    TMainForm& f = StartWindow();
    TPositioningReportForm* report = f.PositioningReportWindow();
    ASSERT_NE(report, nullptr);
    auto* item = dynamic_cast<TMenuItem*>(f.FindComponent("WszystkieCykleMenuItem"));
    ASSERT_NE(item, nullptr);
    for (int i = 0; i < 3; ++i) {
        item->Click();
        SCOPED_TRACE(i);
        for (TReportSeriesKind kind : {TReportSeriesKind::ReadingsForward, TReportSeriesKind::ReadingsBackward}) {
            TChartSeries* s = report->Series(0, kind);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->GetActive(), item->GetChecked());
        }
    }
}

}  // namespace
}  // namespace qmx::test
