// Where the reports' previews open: centred on the screen's work area,
// nine tenths of it each way. The rule as a table, then the reports' own
// forms, the composite report's carrier and the program's preview window
// taking it from their application's screen.
#include <gtest/gtest.h>

#include "forms_fixture.h"
#include "reports/forms/chart_page.h"
#include "reports/forms/podglad_form.h"
#include "reports/forms/report_forms.h"

namespace qmx::test {
namespace {

TEST(ReportPreviewBounds, CentredOnNineTenthsOfTheWorkArea) {
    struct TCase {
        int W, H;
        TRect Want;
    };
    const TCase cases[] = {
        {1920, 1080, {96, 54, 1824, 1026}},  // 1728 x 972
        {1280, 1024, {64, 51, 1216, 972}},  // 1152 x 921, the odd margin pixel below
        {1366, 738, {68, 37, 1297, 701}},  // 1229 x 664, the odd one right
        {800, 600, {40, 30, 760, 570}},
        {0, 768, {}},  // no screen known: nothing to place
        {1024, 0, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.W << " x " << c.H);
        const TRect r = ReportPreviewBounds(c.W, c.H);
        EXPECT_EQ(r.Left, c.Want.Left);
        EXPECT_EQ(r.Top, c.Want.Top);
        EXPECT_EQ(r.Right, c.Want.Right);
        EXPECT_EQ(r.Bottom, c.Want.Bottom);
    }
}

class PreviewPlaceTest : public FormsFixture {};

TEST_F(PreviewPlaceTest, ReportsAndThePreviewWindowOpenCentredOnTheScreen) {
    TApplication app(&dialogs_);
    const TRect want = ReportPreviewBounds(app.Screen().WorkAreaWidth(), app.Screen().WorkAreaHeight());
    ASSERT_GT(want.Width(), 0);
    TReportServices s;
    s.Engine = engine_.get();
    s.Language = language_.get();
    s.Owner = &app;
    s.MeasuringBarReset = [] {};
    TReportContext context(std::move(s));
    auto placed = [&](const TCustomBandRep& r) {
        EXPECT_EQ(r.PreviewInitialState, static_cast<int>(wsNormal));
        EXPECT_EQ(r.PreviewLeft, want.Left);
        EXPECT_EQ(r.PreviewTop, want.Top);
        EXPECT_EQ(r.GetPreviewWidth(), want.Width());
        EXPECT_EQ(r.GetPreviewHeight(), want.Height());
    };
    {
        SCOPED_TRACE("a single report");
        TRaportGcodesForm form(context, {"G0 X0"});
        placed(*form.RaportBandRep);
    }
    {
        SCOPED_TRACE("the composite report's carrier");
        TTempPageForm carrier(context);
        placed(*carrier.TempBandRep);
    }
    {
        SCOPED_TRACE("the program's preview window");
        TRpPrinter printer(*engine_);
        RecordPages(printer, 1);
        ASSERT_TRUE(ShowReportPreview(context, printer));
        TPodgladForm* f = context.PodgladForm;
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetLeft(), want.Left);
        EXPECT_EQ(f->GetTop(), want.Top);
        EXPECT_EQ(f->GetWidth(), want.Width());
        EXPECT_EQ(f->GetHeight(), want.Height());
        delete f;
    }
}

}  // namespace
}  // namespace qmx::test
