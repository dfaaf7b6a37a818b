// The page setup: new pages (metric and imperial), paper sizes and
// orientation, the writes it ignores, the report panel sized to the page,
// and the page's round trip through the component stream. Expected figures
// are the paper table's and the conversion table's (worked out by hand and
// with Python from them).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "panel_fixtures.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

using test::TTestReport;

// Each test builds its own report panel, so no page setting carries over from one test to the
// next. The GUI session is ensured before the body runs, because the panels are controls.
class RpPage : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureGuiSession(); }
};

TEST_F(RpPage, NewMetricPageIsA4PortraitWithTenMillimetreMargins) {
    TTestReport report(nullptr);
    TRpPage& page = report.Page();
    EXPECT_EQ(page.GetUnits(), TRpUnit::MM);
    EXPECT_EQ(page.GetPaperSize(), TRpPaperSize::A4);
    EXPECT_EQ(page.GetOrientation(), TPrinterOrientation::poPortrait);
    EXPECT_DOUBLE_EQ(page.GetWidth(), 210);
    EXPECT_DOUBLE_EQ(page.GetLength(), 297);
    for (double m : {page.GetTopMargin(), page.GetBottomMargin(), page.GetLeftMargin(), page.GetRightMargin()})
        EXPECT_DOUBLE_EQ(m, 10);
    EXPECT_DOUBLE_EQ(page.GetColumnSpace(), 0);
    EXPECT_EQ(page.GetColumns(), 1);
    EXPECT_TRUE(page.GetRuler());
    EXPECT_FALSE(page.Continuous);
    // Changing the unit converts what the getters return and leaves the stored length alone: 210
    // mm is held as 2100 tenths of a millimetre, and an inch is 254 of them.
    page.SetUnits(TRpUnit::Inches);
    EXPECT_NEAR(page.GetWidth(), 8.26771653543307, 1e-12);  // 2100 / 254
}

TEST_F(RpPage, NewImperialPageIsLetterWithHalfInchMargins) {
    TTestReport report(nullptr, {96, TRpUnit::Inches});
    TRpPage& page = report.Page();
    EXPECT_EQ(page.GetUnits(), TRpUnit::Inches);
    EXPECT_EQ(page.GetPaperSize(), TRpPaperSize::Letter);
    EXPECT_NEAR(page.GetWidth(), 8.5, 1e-12);
    EXPECT_NEAR(page.GetLength(), 11, 1e-12);
    EXPECT_NEAR(page.GetLeftMargin(), 0.5, 1e-12);
    EXPECT_NEAR(page.GetBottomMargin(), 0.5, 1e-12);
    // The native value is in tenths of a millimetre even on an imperial page, so half an inch
    // reads 254 / 2 = 127.
    EXPECT_DOUBLE_EQ(page.GetNative(TRpPage::kTopMargin), 127);
}

TEST_F(RpPage, LandscapeSwapsTheTableSizeAndTellsTheReport) {
    TTestReport report(nullptr);
    TRpPage& page = report.Page();
    page.SetOrientation(TPrinterOrientation::poLandscape);
    EXPECT_DOUBLE_EQ(page.GetWidth(), 297);
    EXPECT_DOUBLE_EQ(page.GetLength(), 210);
    EXPECT_EQ(report.GetWidth(), 1123);  // nearest(2970 / (254 / 96))
    EXPECT_EQ(report.GetHeight(), 794);
    // Paper chosen while the page is landscape is turned as well: the A5 table entry of 148 x 210
    // arrives as 210 x 148, and going back to portrait restores the table's order.
    page.SetPaperSize(TRpPaperSize::A5);
    EXPECT_DOUBLE_EQ(page.GetWidth(), 210);
    EXPECT_DOUBLE_EQ(page.GetLength(), 148);
    page.SetOrientation(TPrinterOrientation::poPortrait);
    EXPECT_DOUBLE_EQ(page.GetWidth(), 148);
    EXPECT_DOUBLE_EQ(page.GetLength(), 210);
    // The report is told of the two real turns. The paper change between them altered the size but
    // not the orientation, so it adds no entry.
    EXPECT_EQ(report.orientations, (std::vector{TPrinterOrientation::poLandscape, TPrinterOrientation::poPortrait}));
}

TEST_F(RpPage, WidthAndLengthAreWritableOnlyOnCustomPaper) {
    TTestReport report(nullptr);
    TRpPage& page = report.Page();
    // On A4 the size belongs to the paper table, so both writes are dropped without an error and
    // the sides stay 210 x 297.
    page.SetWidth(100);
    page.SetLength(100);
    EXPECT_DOUBLE_EQ(page.GetWidth(), 210);
    EXPECT_DOUBLE_EQ(page.GetLength(), 297);

    page.SetPaperSize(TRpPaperSize::Custom);  // keeps the size it has
    EXPECT_DOUBLE_EQ(page.GetWidth(), 210);
    page.SetWidth(100);
    page.SetLength(150);
    EXPECT_DOUBLE_EQ(page.GetWidth(), 100);
    EXPECT_DOUBLE_EQ(page.GetLength(), 150);
    EXPECT_EQ(report.GetWidth(), 378);  // nearest(1000 * 96 / 254 = 377.95)
    EXPECT_EQ(report.GetHeight(), 567);  // nearest(566.93)

    // A custom page turns by swapping its sides, once per real change.
    page.SetOrientation(TPrinterOrientation::poLandscape);
    // The repeated call must do nothing. If it swapped again, the custom sides would go 100 x 150,
    // 150 x 100 and back to 100 x 150.
    page.SetOrientation(TPrinterOrientation::poLandscape);
    EXPECT_DOUBLE_EQ(page.GetWidth(), 150);
    EXPECT_DOUBLE_EQ(page.GetLength(), 100);

    // Default paper keeps the size too.
    page.SetPaperSize(TRpPaperSize::Default);
    EXPECT_DOUBLE_EQ(page.GetWidth(), 150);
    EXPECT_EQ(page.GetPaperSize(), TRpPaperSize::Default);
}

TEST_F(RpPage, ValuesAreEnteredInThePagesUnitAndColumnsBelowOneAreIgnored) {
    TTestReport report(nullptr);
    TRpPage& page = report.Page();
    page.SetUnits(TRpUnit::Inches);
    page.SetLeftMargin(1);
    EXPECT_DOUBLE_EQ(page.GetNative(TRpPage::kLeftMargin), 254);
    // In character units a horizontal length counts character widths and a vertical one counts
    // line heights. So 1000 tenths of a millimetre are 31.75 across (about 31.5 each) but 17.48
    // down (about 57.2 each), which is why the two margins need different inputs.
    page.SetUnits(TRpUnit::Characters);  // the report's 10-point font
    page.SetRightMargin(31.75);
    EXPECT_NEAR(page.GetNative(TRpPage::kRightMargin), 1000, 1e-9);
    page.SetTopMargin(17.481073640743286);
    EXPECT_NEAR(page.GetNative(TRpPage::kTopMargin), 1000, 1e-9);

    page.SetColumns(3);
    // Zero and negative counts leave the last valid value in place. A count of 0 must not get
    // through, since the layout divides the usable width by the number of columns.
    page.SetColumns(0);
    page.SetColumns(-2);
    EXPECT_EQ(page.GetColumns(), 3);
}

TEST_F(RpPage, ReportPanelTakesThePageSizeInPixelsAtItsZoom) {
    struct Case {
        // The expected pixels are tenths of a millimetre * ppi / 254 * zoom / 100, rounded to
        // nearest. For 120 ppi the width is 2100 * 120 / 254 = 992.13, so 992.
        int ppi, zoom, width, height;
    } cases[] = {
        {96, 100, 794, 1123},  // 793.70, 1122.52
        {96, 75, 595, 842},  // 595.28, 841.89
        {120, 100, 992, 1403},  // 992.13, 1403.15
        {96, 200, 1587, 2245},  // 1587.40, 2245.04
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ppi << " ppi, zoom " << c.zoom);
        TTestReport report(nullptr, {c.ppi, TRpUnit::MM});
        report.SetZoom(c.zoom);
        EXPECT_EQ(report.GetWidth(), c.width);
        EXPECT_EQ(report.GetHeight(), c.height);
    }
}

// The page stored with the report: "Values" holds the seven lengths in
// 0.1 mm in index order; the published lengths themselves are not stored.
TEST_F(RpPage, RoundTripsThroughTheComponentStream) {
    TClassRegistry registry;
    registry.Register<TTestReport>();
    TTestReport report(nullptr);
    report.SetName("Report");
    TRpPage& page = report.Page();
    page.SetOrientation(TPrinterOrientation::poLandscape);
    page.SetTopMargin(12.5);
    page.SetColumns(2);
    page.SetColumnSpace(5);
    page.SetRuler(false);
    page.Continuous = true;

    TMemoryStream stream;
    WriteComponentToStream(report, stream);
    const std::string text = ObjectBinaryToText(stream.DataString());
    EXPECT_EQ(text.find("Page.TopMargin"), std::string::npos) << text;
    const auto at = text.find("Page.Values = (");
    ASSERT_NE(at, std::string::npos) << text;
    std::vector<double> values;
    // The cut runs from the property name to the first closing bracket, so numbers of other
    // properties cannot slip into the list. The name itself holds no digits that the pattern could
    // match.
    const std::string list = text.substr(at, text.find(')', at) - at);
    // Sign, fraction and exponent are optional, so the check compares values and does not depend
    // on how the writer formats a number.
    const std::regex number(R"([-+]?\d+(\.\d+)?([eE][-+]?\d+)?)");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), number); it != std::sregex_iterator(); ++it)
        values.push_back(std::stod(it->str()));
    // Landscape A4 shows here as length 2100 and width 2970. The top margin of 12.5 mm is 125, the
    // column space of 5 mm is 50, and the three entries of 100 are the margins left at 10 mm.
    EXPECT_EQ(values, (std::vector<double>{100, 2100, 125, 2970, 100, 100, 50}));

    TTestReport copy(nullptr);
    // The stream that was just written is read back, so it has to be rewound to its start first.
    stream.SetPosition(0);
    ReadComponentFromStream(stream, registry, &copy);
    const TRpPage& read = copy.Page();
    EXPECT_EQ(read.GetOrientation(), TPrinterOrientation::poLandscape);
    EXPECT_EQ(read.GetPaperSize(), TRpPaperSize::A4);
    EXPECT_DOUBLE_EQ(read.GetWidth(), 297);
    EXPECT_DOUBLE_EQ(read.GetLength(), 210);
    EXPECT_DOUBLE_EQ(read.GetTopMargin(), 12.5);
    EXPECT_DOUBLE_EQ(read.GetColumnSpace(), 5);
    EXPECT_EQ(read.GetColumns(), 2);
    EXPECT_FALSE(read.GetRuler());
    EXPECT_TRUE(read.Continuous);
}

// A custom landscape page read back keeps its stored sides (turning while
// reading must not swap them a second time).
TEST_F(RpPage, CustomLandscapePageReadsBackUnturned) {
    TClassRegistry registry;
    registry.Register<TTestReport>();
    TTestReport report(nullptr);
    report.SetName("Report");
    TRpPage& page = report.Page();
    page.SetPaperSize(TRpPaperSize::Custom);
    page.SetWidth(100);
    page.SetLength(150);
    page.SetOrientation(TPrinterOrientation::poLandscape);

    TMemoryStream stream;
    WriteComponentToStream(report, stream);
    TTestReport copy(nullptr);
    stream.SetPosition(0);
    ReadComponentFromStream(stream, registry, &copy);
    EXPECT_EQ(copy.Page().GetPaperSize(), TRpPaperSize::Custom);
    // The sides were already turned to 150 x 100 when they were written. Swapping again while the
    // orientation is read would give 100 x 150 here.
    EXPECT_DOUBLE_EQ(copy.Page().GetWidth(), 150);
    EXPECT_DOUBLE_EQ(copy.Page().GetLength(), 100);
}

}  // namespace
}  // namespace qmx
