// The design panel: bands stacked between the margins (full width or a
// column), the zoom handed down, the frame through the component stream;
// and what the engine gives the layout: the reference device, the
// measurement setting and the design colours, chosen when it starts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine_fixture.h"
#include "panel_fixtures.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"
#include "reports/engine/rp_printer.h"

namespace qmx {
namespace {

using test::TTestBand;
using test::TTestReport;

class RpPanel : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureGuiSession(); }

    TTestBand* AddBand(TTestReport& report, int height, bool fullWidth) {
        auto* band = new TTestBand(&report);
        band->SetParent(&report);
        band->SetBounds(0, 0, 10, height);
        band->FullWidth = fullWidth;
        report.bands.push_back(band);
        return band;
    }
};

// Figures (96 pixels per inch): A4 is 794 pixels wide; 10-mm margins are
// 37.80 pixels (nearest 38; both 75.59, nearest 76), 5 mm 18.90 (19):
// usable 718, two columns (718 - 19) div 2 = 349. At zoom 75 with margins of
// 12 and 8 mm, top 15 mm, space 7 mm, three columns: width 595, usable
// 595 - nearest(34.02 + 22.68) = 538, space 20, column (538 - 40) div 3 = 166,
// left 34, top 43.
TEST_F(RpPanel, LayoutStacksBandsFullWidthOrAColumnWide) {
    struct Case {
        const char* name;
        int zoom, columns;
        double left, right, top, space;  // mm
        int expLeft, expTop, expUsable, expColumn;
    } cases[] = {
        {"two columns", 100, 2, 10, 10, 10, 5, 38, 38, 718, 349},
        {"one column", 100, 1, 10, 10, 10, 5, 38, 38, 718, 718},
        {"three columns at zoom 75", 75, 3, 12, 8, 15, 7, 34, 43, 538, 166},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTestReport report(nullptr);
        TTestBand* title = AddBand(report, 40, true);
        TTestBand* detail = AddBand(report, 25, false);
        TTestBand* footer = AddBand(report, 30, true);
        report.SetZoom(c.zoom);
        TRpPage& page = report.Page();
        page.SetLeftMargin(c.left);
        page.SetRightMargin(c.right);
        page.SetTopMargin(c.top);
        page.SetColumnSpace(c.space);
        page.SetColumns(c.columns);

        EXPECT_EQ(title->GetLeft(), c.expLeft);
        EXPECT_EQ(title->GetTop(), c.expTop);
        EXPECT_EQ(title->GetWidth(), c.expUsable);
        EXPECT_EQ(detail->GetLeft(), c.expLeft);
        EXPECT_EQ(detail->GetTop(), c.expTop + 40);
        EXPECT_EQ(detail->GetWidth(), c.expColumn);
        EXPECT_EQ(footer->GetTop(), c.expTop + 65);
        EXPECT_EQ(footer->GetWidth(), c.expUsable);
        const TRpLayoutMetrics m = RpLayoutMetrics(page, report.GetWidth());
        EXPECT_EQ(m.ColumnWidth, c.expColumn);
    }
}

// Lengths as a damaged form file may hold them: the figures stay in range.
TEST_F(RpPanel, AbsurdStoredLengthsGiveClampedLayoutFigures) {
    constexpr int64_t kMax = std::numeric_limits<int>::max();
    TTestReport report(nullptr);
    TRpPage& page = report.Page();
    page.SetNative(TRpPage::kRightMargin, -1e300);
    page.SetNative(TRpPage::kColumnSpace, 1e300);
    page.SetNative(TRpPage::kTopMargin, 1e300);
    page.SetColumns(3);
    TRpLayoutMetrics m = RpLayoutMetrics(page, 794);
    EXPECT_EQ(m.Left, 38);
    EXPECT_EQ(m.Top, kMax);
    EXPECT_EQ(m.Usable, kMax);  // 794 + 2^31 clamped
    EXPECT_EQ(m.ColumnWidth, (kMax - 2 * kMax) / 3);

    page.SetNative(TRpPage::kLeftMargin, std::nan(""));  // a sum that is not a number counts 0
    m = RpLayoutMetrics(page, 794);
    EXPECT_EQ(m.Left, 0);
    EXPECT_EQ(m.Usable, 794);
}

// 756 x 378 pixels at 96 per inch are 200.025 x 100.0125 mm.
TEST_F(RpPanel, ResizingTheReportResizesOnlyACustomPageAndLaysOut) {
    TTestReport report(nullptr);
    TTestBand* band = AddBand(report, 40, true);
    report.SetBounds(0, 0, 756, 378);
    EXPECT_DOUBLE_EQ(report.Page().GetWidth(), 210);  // A4 stays
    EXPECT_EQ(band->GetWidth(), 756 - 76);

    report.Page().SetPaperSize(TRpPaperSize::Custom);
    report.SetBounds(0, 0, 756, 378);
    EXPECT_DOUBLE_EQ(report.Page().GetWidth(), 210);  // no change of size, no change of page
    report.SetBounds(0, 0, 800, 400);
    report.SetBounds(0, 0, 756, 378);
    EXPECT_NEAR(report.Page().GetWidth(), 200.025, 1e-9);
    EXPECT_NEAR(report.Page().GetLength(), 100.0125, 1e-9);
    EXPECT_EQ(report.Page().GetUnits(), TRpUnit::MM);
    EXPECT_EQ(report.GetWidth(), 756);
    EXPECT_EQ(band->GetWidth(), 756 - 76);
}

TEST_F(RpPanel, LayoutMovesBandsOnlyUnderItsPositioningFlag) {
    TTestReport report(nullptr);
    TTestBand* band = AddBand(report, 40, false);
    const int before = band->boundsOutsideLayout;
    report.LayoutBands();
    EXPECT_EQ(band->boundsOutsideLayout, before);
    EXPECT_FALSE(band->Positioning);
}

TEST_F(RpPanel, LayoutSkipsReportsBeingLoadedAndBandsBeingDestroyed) {
    TTestReport report(nullptr);
    TTestBand* band = AddBand(report, 40, false);
    TTestBand* gone = AddBand(report, 40, false);
    gone->SetBounds(0, 0, 10, 40);
    gone->Destroying();
    report.Page().SetColumns(2);
    EXPECT_EQ(band->GetWidth(), 359);  // 718 div 2
    EXPECT_EQ(gone->GetWidth(), 10);

    // Nothing without a page either: a band panel lays out nothing.
    TTestBand lone(nullptr);
    lone.LayoutBands();
}

TEST_F(RpPanel, ZoomZeroIsIgnoredAndOtherZoomsReachChildPanels) {
    TTestReport report(nullptr);
    TTestBand* band = AddBand(report, 40, false);
    report.TRpBasePanel::SetZoom(150);
    EXPECT_EQ(report.GetZoom(), 150);
    EXPECT_EQ(band->GetZoom(), 150);
    band->SetZoom(0);
    EXPECT_EQ(band->GetZoom(), 150);
    // The report's own range.
    report.SetZoom(301);
    EXPECT_EQ(report.GetZoom(), 150);
}

TEST_F(RpPanel, FrameRoundTripsWithThePanel) {
    TClassRegistry registry;
    registry.Register<TTestReport>();
    TTestReport report(nullptr);
    report.SetName("Report");
    report.Frame().SetDrawBottom(true);
    report.Frame().SetDrawLeft(true);
    report.Frame().SetWidth(3);
    report.Frame().SetColor(0x00FF00);
    report.Frame().SetStyle(psDash);

    TMemoryStream stream;
    WriteComponentToStream(report, stream);
    TTestReport copy(nullptr);
    stream.SetPosition(0);
    ReadComponentFromStream(stream, registry, &copy);
    const TRpFrame& f = copy.Frame();
    EXPECT_FALSE(f.GetDrawTop());
    EXPECT_TRUE(f.GetDrawBottom());
    EXPECT_TRUE(f.GetDrawLeft());
    EXPECT_FALSE(f.GetDrawRight());
    EXPECT_EQ(f.GetWidth(), 3);
    EXPECT_EQ(f.GetColor(), 0x00FF00);
    EXPECT_EQ(f.GetStyle(), psDash);
    EXPECT_EQ(f.Control(), &copy);
}

// ---- the engine's layout services ------------------------------------------------------------

class RpEngineLayout : public test::EngineFixture {};

TEST_F(RpEngineLayout, ImperialSettingChoosesInchesForNewHolders) {
    EXPECT_EQ(engine_->UnitDefaults().Units, TRpUnit::MM);  // the fixture says metric
    TRpEngineServices services{*printers_, dialogs_, dispatcher_, temp_};
    services.Imperial = true;
    TRpEngine imperial(registry_, std::move(services));
    EXPECT_TRUE(imperial.Imperial());
    EXPECT_EQ(imperial.UnitDefaults().Units, TRpUnit::Inches);
    EXPECT_EQ(imperial.UnitDefaults().ScreenPixelsPerInch, 96);
    EXPECT_EQ(&imperial.Registry(), &registry_);
}

TEST_F(RpEngineLayout, DesignColoursFollowTheScreensColourCount) {
    EXPECT_EQ(engine_->DesignColors().MarginColor, 0xFF8080);  // no screen: unlimited
    TRpEngineServices services{*printers_, dialogs_, dispatcher_, temp_};
    services.ScreenColors = 256;
    TRpEngine low(registry_, std::move(services));
    EXPECT_EQ(low.DesignColors().MarginColor, 0x808080);
    EXPECT_EQ(low.DesignColors().BandFrameStyle, psSolid);
}

TEST_F(RpEngineLayout, MeasureDcIsAnImageCanvasAtTheScreenResolution) {
    engine_->ScreenPixelsPerInch = 120;
    TCanvas& dc = engine_->MeasureDC();
    EXPECT_EQ(&dc, &engine_->MeasureDC());
    ASSERT_NE(dc.Device(), nullptr);
    EXPECT_EQ(dc.Device()->PixelsPerInchX(), 120);
    EXPECT_EQ(dc.Device()->PixelsPerInchY(), 120);
}

// The recording reference measures every character 7 x 13 pixels, on
// MeasureDC and on the pages the page printer records.
TEST_F(RpEngineLayout, LayoutTestsMeasureOnTheRecordingDevice) {
    UseRecordingReference();
    EXPECT_EQ(engine_->MeasureDC().TextWidth("abcd"), 28);
    EXPECT_EQ(engine_->MeasureDC().TextHeight("abcd"), 13);
    TRpPrinter p(*engine_);
    p.BeginDoc();
    p.NewPage();
    p.GetCanvas()->Font().SetSize(30);
    EXPECT_EQ(p.GetCanvas()->TextWidth("abc"), 21);
    p.EndDoc();
}

// A page recording selects its own fonts on its reference device; MeasureDC
// keeps measuring with the font it was given.
TEST_F(RpEngineLayout, RecordingPagesLeavesMeasureDcsFontAlone) {
    TCanvas& dc = engine_->MeasureDC();
    dc.Font().SetName("DejaVu Sans");
    dc.Font().SetSize(8);
    const int before = dc.TextWidth("WWWWWWWW");
    TRpPrinter p(*engine_);
    p.BeginDoc();
    p.NewPage();
    p.GetCanvas()->Font().SetName("DejaVu Sans");
    p.GetCanvas()->Font().SetSize(30);
    p.GetCanvas()->TextOut(10, 10, "WWWWWWWW");
    EXPECT_GT(p.GetCanvas()->TextWidth("WWWWWWWW"), before * 2);
    EXPECT_EQ(dc.TextWidth("WWWWWWWW"), before);
    p.EndDoc();
    EXPECT_EQ(dc.TextWidth("WWWWWWWW"), before);
}

}  // namespace
}  // namespace qmx
