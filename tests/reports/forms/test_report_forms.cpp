// The report forms printed to a PDF printer and read back with the poppler
// tools: pages (A4, page counts), every row in order, the rules of each
// listing page's box at their pixel rows; the point tables' texts, cycle
// headers and "k / N" labels; the drivers' failures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "exports/route_program.h"
#include "forms_fixture.h"
#include "reports/forms/report_forms.h"

namespace qmx::test {
namespace {

using ReportForms = FormsFixture;

std::vector<std::string> GoldenCompensationTables() {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(std::string(QMX_SOURCE_DIR) + "/tests/exports/golden"))
        if (e.path().extension() == ".txt") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// A listing printed through the driver: pages, rows, box rules.
void CheckListingPdf(const std::string& pdf, const std::vector<std::string>& lines, const std::string& stem) {
    const TPdfInfo info = PdfInfo(pdf);
    const int pages = std::max<int>(1, (static_cast<int>(lines.size()) + 34) / 35);
    ASSERT_EQ(info.Pages, pages);
    for (const auto& size : info.Sizes) EXPECT_EQ(size, (std::pair<int, int>{595, 842}));
    for (int p = 1; p <= pages; ++p) {
        SCOPED_TRACE("page " + std::to_string(p));
        const size_t from = static_cast<size_t>(p - 1) * 35;
        const size_t to = std::min(lines.size(), from + 35);
        const std::vector<std::string> onPage(lines.begin() + from, lines.begin() + to);
        const std::string text = FormsFixture::LayoutText(pdf, p);
        EXPECT_TRUE(FormsFixture::LinesInOrder(text, onPage)) << text;
        EXPECT_NE(text.find(std::to_string(p)), std::string::npos);
        if (onPage.empty()) continue;
        // The box at 50 dpi: it opens below the page header (19 px) and the
        // title (48 px, first page only) and closes after a 51-pixel first
        // row and 26 pixels for each further row (design pixels at 96 dpi).
        const double mmPerPx = 25.4 / 96.0;
        const double top = 10 + (19 + (p == 1 ? 48 : 0)) * mmPerPx;
        const double bottom = top + (51 + 26.0 * (onPage.size() - 1)) * mmPerPx;
        const TGreyPage g = RenderPdfPage(pdf, p, 50, stem + std::to_string(p));
        ASSERT_GT(g.Width, 0);
        const int x = static_cast<int>(std::lround(170 / 25.4 * 50));  // right of every line's text
        EXPECT_GE(DarkLineNear(g, false, x, top / 25.4 * 50), 0) << "top rule";
        EXPECT_GE(DarkLineNear(g, false, x, bottom / 25.4 * 50), 0) << "bottom rule";
    }
}

TEST_F(ReportForms, CompensationTablesPrintedFramedAndNumbered) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    std::vector<std::string> all;
    for (const std::string& file : GoldenCompensationTables()) {
        SCOPED_TRACE(file);
        const std::vector<std::string> lines = ReadAnsiLines(file);
        all.insert(all.end(), lines.begin(), lines.end());
        fs::remove(Path("out.pdf"));
        AcceptPrint();
        ASSERT_TRUE(drivers_->PrintCompensationTableReport(lines, false));
        CheckListingPdf(Path("out.pdf"), lines, Path("c"));
    }
    // All of them in one listing: 308 lines over nine pages.
    SCOPED_TRACE("all tables");
    fs::remove(Path("out.pdf"));
    AcceptPrint();
    ASSERT_TRUE(drivers_->PrintCompensationTableReport(all, false));
    Keep(Path("out.pdf"), "compensation_all.pdf");
    CheckListingPdf(Path("out.pdf"), all, Path("all"));
    EXPECT_NE(LayoutText(Path("out.pdf"), 1).find("Compensation table - positioning"), std::string::npos);
}

// Every format's table printed and read back with pdftotext -bbox: each
// word starts at its memo column (one origin and pitch a page) and each value
// stands under its own heading, as the dialog's fixed-pitch memo shows it.
TEST_F(ReportForms, CompensationTableValuesStandUnderTheirHeadings) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    for (const std::string& file : GoldenCompensationTables()) {
        SCOPED_TRACE(file);
        const std::vector<std::string> lines = ReadAnsiLines(file);
        {
            std::ofstream memo(Path("memo.txt"), std::ios::binary);
            for (const std::string& l : lines) memo << l << "\n";
        }
        fs::remove(Path("out.pdf"));
        AcceptPrint();
        ASSERT_TRUE(drivers_->PrintCompensationTableReport(lines, false));
        Keep(Path("out.pdf"), "columns_" + fs::path(file).stem().string() + ".pdf");
        const auto check = RunCommand(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/compensation_columns_check.py '" +
                                      Path("memo.txt") + "' '" + Path("out.pdf") + "' 2>&1");
        EXPECT_EQ(check.ExitCode, 0) << check.Out;
    }
}

TEST_F(ReportForms, RouteProgramsPrintedFramedAndNumbered) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    struct TCase {
        const char* Name;
        TRouteParameters P;
    };
    TRouteParameters iso;
    iso.Points = 12;  // a few pages of a linear run
    TRouteParameters heid = iso;
    heid.Dialect = TRouteDialect::Heidenhain;
    heid.Method = 2;
    heid.Points = 4;
    for (const TCase& c : {TCase{"ISO", iso}, TCase{"Heidenhain", heid}}) {
        SCOPED_TRACE(c.Name);
        const std::vector<std::string> lines = GenerujProgramCNC(c.P);
        fs::remove(Path("out.pdf"));
        AcceptPrint();
        ASSERT_TRUE(drivers_->PrintRouteReport(lines, true));
        CheckListingPdf(Path("out.pdf"), lines, Path(c.Name));
    }
}

TEST_F(ReportForms, CancelledPrintPrintsNothingAndSucceeds) {
    dialogs_.AnswerPrint(std::nullopt);
    EXPECT_TRUE(drivers_->PrintRouteReport({"G0 X0"}, true));
    EXPECT_FALSE(fs::exists(Path("out.pdf")));
}

TEST_F(ReportForms, PreviewUsesTheStandardPreview) {
    const size_t before = previews_->Calls().size();
    EXPECT_TRUE(drivers_->PrintRouteReport(std::vector<std::string>(36, "G1 X10"), false));
    ASSERT_EQ(previews_->Calls().size(), before + 1);
    EXPECT_FALSE(previews_->Calls().back().Modal);
}

}  // namespace
}  // namespace qmx::test
