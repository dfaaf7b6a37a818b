// The banded report end to end, checked from outside: the proof report
// (proof_report.h: 300 records in seven groups, a note that continues over a
// page break, group and grand totals, page numbers, a chart of the values)
// prepared, saved as a page file, loaded into a fresh page printer and
// printed to a PDF printer; then read back with the poppler tools. The
// totals are worked out by report_text_check.py from the data the test fed
// the report, never by the engine. Driven by OnNeedData and printed straight
// (Print), the same report must give the same text.
//
// Skips only when pdfinfo, pdftotext or pdftoppm is missing
// (tools/install-deps.sh installs them with poppler-utils).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pdf_proof.h"
#include "proof_report.h"
#include "report_fixture.h"
#include "reports/engine/rp_pagesearch.h"
#include "reports/engine/rp_printer.h"
#include "test_util/run_command.h"

namespace qmx::test {
namespace {

// A page's words line by line: a page printed straight is laid out at the
// printer's resolution, so the layout text of the same words may be spaced
// differently from that of recorded pages.
std::string Words(const std::string& page) {
    std::string out, word, line;
    std::istringstream lines(page);
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string joined;
        while (words >> word) joined += (joined.empty() ? "" : " ") + word;
        if (!joined.empty()) out += joined + "\n";
    }
    return out;
}

class ReportEndToEnd : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        const std::string missing = MissingPdfTool();
        if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (tools/install-deps.sh)";
    }

    // The printed PDF moved out of the printer's way under name.
    std::string TakePdf(const std::string& name) {
        const std::string to = Path(name);
        std::filesystem::rename(Path("printed.pdf"), to);
        return to;
    }

    // report_text_check.py on the PDF's layout text; its verdict line.
    std::string CheckText(const std::string& pdf, int pages, const std::vector<TProofRecord>& records) {
        const std::string csv = Path("data.csv"), txt = pdf + ".txt";
        WriteProofData(records, csv);
        std::ofstream(txt, std::ios::binary) << PdfLayoutText(pdf);
        const TCommandResult r = RunCommand(std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/report_text_check.py' '" +
                                            csv + "' '" + txt + "' " + std::to_string(pages) + " 2>&1");
        EXPECT_EQ(r.ExitCode, 0) << r.Out;
        return r.Out;
    }
};

TEST_F(ReportEndToEnd, PreparedSavedLoadedAndPrintedAgreesWithItsData) {
    TProofReport form(*engine_, TProofDrive::DataSet);
    form.Report().Prepare();
    TRpPrinter* prepared = form.Report().RpPrinter();
    ASSERT_NE(prepared, nullptr);
    ASSERT_EQ(prepared->Status(), TRpPrinterStatus::Ready);
    const int pages = prepared->PageCount();
    ASSERT_GE(pages, 5);
    const std::string brp = Path("report.brp");
    prepared->Save(brp);

    // A fresh page printer of the same program loads the file and prints it.
    TRpPrinter loaded(*engine_);
    loaded.Load(brp);
    ASSERT_EQ(loaded.PageCount(), pages);

    // The page-text search finds the grand total and a Polish caption on
    // the last page, and neither on page 1.
    auto last = loaded.GetPage(pages);
    auto first = loaded.GetPage(1);
    ASSERT_TRUE(last && first);
    EXPECT_TRUE(PageContainsText(form.TotalText(), *last, true)) << form.TotalText();
    EXPECT_TRUE(PageContainsText("ŚREDNIA", *last, false));
    EXPECT_TRUE(PageContainsText("Średnia", *last, true));
    EXPECT_FALSE(PageContainsText("Średnia", *first, true));
    EXPECT_TRUE(PageContainsText("Zestawienie pomiarów", *first, true));

    loaded.Print();
    const std::string pdf = TakePdf("loaded.pdf");
    const TPdfFacts facts = ReadPdfFacts(pdf);
    ASSERT_EQ(facts.Pages, pages);
    ASSERT_EQ(facts.Sizes.size(), static_cast<size_t>(pages));
    for (const auto& [w, h] : facts.Sizes) {
        EXPECT_EQ(w, 595);
        EXPECT_EQ(h, 842);
    }
    const std::string verdict = CheckText(pdf, pages, form.Records());
    std::printf("report_text_check: %s", verdict.c_str());

    // Page 1 at 50 dpi (595.3 x 841.9 pt: 414 x 585 pixels): the title's
    // frame and the chart.
    const int dpi = 50;
    const TRgbPage g = RenderPdfPageRgb(pdf, 1, dpi, Path("page1"));
    ASSERT_FALSE(g.Empty());
    ASSERT_EQ(g.Width, 414);
    ASSERT_EQ(g.Height, 585);
    auto px = [dpi](int tenths) { return TenthsToPixel(tenths, dpi); };
    const int titleTop = kProofTitleTop, titleBottom = kProofTitleTop + kProofTitleHeight;
    const int titleMid = px((titleTop + titleBottom) / 2);
    EXPECT_TRUE(DarkNear(g, px(kProofMargin), titleMid, true)) << "title frame, left";
    EXPECT_TRUE(DarkNear(g, px(2100 - kProofMargin), titleMid, true)) << "title frame, right";
    EXPECT_TRUE(DarkNear(g, px(1500), px(titleTop), false)) << "title frame, top";
    EXPECT_TRUE(DarkNear(g, px(1500), px(titleBottom), false)) << "title frame, bottom";
    EXPECT_GT(g.Grey(px(1500), titleMid), 200) << "inside the title, away from its caption";

    const int left = kProofMargin + kProofChartLeft, top = kProofChartBandTop + kProofChartTop;
    const int right = left + kProofChartWidth, bottom = top + kProofChartHeight;
    const int midX = px((left + right) / 2), midY = px((top + bottom) / 2);
    EXPECT_TRUE(DarkNear(g, px(left), midY, true)) << "chart frame, left";
    EXPECT_TRUE(DarkNear(g, px(right), midY, true)) << "chart frame, right";
    EXPECT_TRUE(DarkNear(g, midX, px(top), false)) << "chart frame, top";
    EXPECT_TRUE(DarkNear(g, midX, px(bottom), false)) << "chart frame, bottom";
    // The plot: the red line of 300 values, inside the chart and across most
    // of its width; nothing red elsewhere on the page.
    const int redInside = CountColour(g, px(left), px(top), px(right) + 1, px(bottom) + 1, 255, 0, 0);
    const int redAll = CountColour(g, 0, 0, g.Width, g.Height, 255, 0, 0);
    EXPECT_GT(redInside, 150);
    EXPECT_EQ(redAll, redInside);
    int minX = g.Width, maxX = -1;
    for (int y = px(top); y <= px(bottom); ++y)
        for (int x = px(left); x <= px(right); ++x)
            if (CountColour(g, x, y, x + 1, y + 1, 255, 0, 0)) minX = std::min(minX, x), maxX = std::max(maxX, x);
    EXPECT_GT(maxX - minX, (px(right) - px(left)) * 6 / 10) << "red from x " << minX << " to " << maxX;
    std::printf("page 1 at %d dpi: chart %d..%d x %d..%d px, %d red pixels from x %d to %d\n", dpi, px(left), px(right),
                px(top), px(bottom), redInside, minX, maxX);
}

TEST_F(ReportEndToEnd, OnNeedDataAndPrintGiveTheSameText) {
    std::vector<std::string> byDataSet;
    {
        TProofReport form(*engine_, TProofDrive::DataSet);
        form.Report().Prepare();
        ASSERT_NE(form.Report().RpPrinter(), nullptr);
        form.Report().RpPrinter()->Print();
        byDataSet = SplitPages(PdfLayoutText(TakePdf("dataset.pdf")));
    }
    TProofReport form(*engine_, TProofDrive::NeedData);
    int records = 0;
    form.OnRecord = [&records](int) { ++records; };
    form.Report().Print();
    EXPECT_EQ(records, kProofRecords);
    EXPECT_EQ(form.Report().RpPrinter(), nullptr) << "Print keeps no page printer of its own";
    const std::string pdf = TakePdf("needdata.pdf");
    const TPdfFacts facts = ReadPdfFacts(pdf);
    ASSERT_EQ(facts.Pages, static_cast<int>(byDataSet.size()));
    const std::vector<std::string> byNeedData = SplitPages(PdfLayoutText(pdf));
    ASSERT_EQ(byNeedData.size(), byDataSet.size());
    for (size_t k = 0; k < byDataSet.size(); ++k)
        EXPECT_EQ(Words(byNeedData[k]), Words(byDataSet[k])) << "page " << k + 1;
    CheckText(pdf, facts.Pages, form.Records());
}

}  // namespace
}  // namespace qmx::test
