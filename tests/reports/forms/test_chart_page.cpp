// The turned chart page: a landscape picture of 1123 x 794 pixels whose top
// band is dark becomes a portrait page whose left band is dark (turned
// counter-clockwise); angle 0 keeps the picture as it is. Read back from the
// PDF at 96 dpi (794 x 1123 pixels).
#include <gtest/gtest.h>

#include "forms_fixture.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"
#include "reports/engine/rp_printer.h"
#include "reports/engine/rp_shapes.h"
#include "reports/forms/chart_page.h"

namespace qmx::test {
namespace {

using ChartPage = FormsFixture;

// A white picture with a dark band of 60 rows along its top edge.
void BandAtTop(TBitmap& b, int w, int h) {
    b.SetPixelFormat(pf24bit);
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y) std::fill_n(b.ScanLine(y), 3 * w, uint8_t{y < 60 ? 0 : 255});
}

double DarkShare(const TGreyPage& g, int x0, int x1, int y0, int y1) {
    int dark = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all) dark += g.At(x, y) < 100;
    return all ? static_cast<double>(dark) / all : 0;
}

TEST_F(ChartPage, TurnedCounterClockwiseOntoAPortraitPage) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    struct TCase {
        const char* Name;
        int W, H;
        double Angle;
        bool BandLeft;
    };
    for (const TCase& c : {TCase{"turned", 1123, 794, 90, true}, TCase{"as it is", 794, 1123, 0, false}}) {
        SCOPED_TRACE(c.Name);
        TTempPageForm form(*context_);
        TBitmap page;
        BandAtTop(page, c.W, c.H);
        RenderChartPage(form, page, Path("chart.tmp"), c.Angle);
        TRpPrinter printer(*engine_);
        printer.Load(Path("chart.tmp"));
        ASSERT_EQ(printer.PageCount(), 1);
        printer.SetPrinterIndex(0);
        fs::remove(Path("out.pdf"));
        printer.Print();
        const TPdfInfo info = PdfInfo(Path("out.pdf"));
        ASSERT_EQ(info.Pages, 1);
        EXPECT_EQ(info.Sizes[0], (std::pair<int, int>{595, 842}));
        // Pictures only: no text on the page.
        EXPECT_TRUE(Words(LayoutText(Path("out.pdf"), 1)).empty());
        const TGreyPage g = RenderPdfPage(Path("out.pdf"), 1, 96, Path(c.BandLeft ? "turned" : "plain"));
        ASSERT_GE(g.Width, 790);
        ASSERT_GE(g.Height, 1120);
        if (c.BandLeft) {
            EXPECT_GT(DarkShare(g, 5, 55, 20, 1100), 0.95);
            EXPECT_LT(DarkShare(g, 70, 780, 20, 1100), 0.01);
        } else {
            EXPECT_GT(DarkShare(g, 20, 770, 5, 55), 0.95);
            EXPECT_LT(DarkShare(g, 20, 770, 70, 1100), 0.01);
        }
        // The form's picture is cleared after use.
        EXPECT_EQ(form.TempRpImage->Picture().GetGraphic(), nullptr);
    }
}

}  // namespace
}  // namespace qmx::test
