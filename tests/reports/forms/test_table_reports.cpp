// The point and straightness tables printed to a PDF printer: every row in
// order with values formatted here by the units' rules (positions in mm with
// four decimals, deviations in µm with one), the cycle headers, the "k / N"
// labels of a three-axis table and its page count; the drivers' failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>

#include "forms_fixture.h"
#include "reports/forms/report_forms.h"

namespace qmx::test {
namespace {

using TableReports = FormsFixture;

std::string F(double x, int decimals) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimals, x);
    std::string s = b;
    if (s == "-0.0" || s == "-0.0000") s.erase(0, 1);
    return s;
}

// A run of cycles × points: target 25 j mm, forward 0.5 µm·(j - c), backward
// 1e12 (not measured) when oneWay; side axes offset by 10 and 20 µm.
TCykl MakeRun(int cycles, int points, bool oneWay) {
    TCykl run;
    for (int c = 0; c < cycles; ++c) {
        TCyklItem& item = run.Add();
        for (int j = 0; j < points; ++j) {
            auto add = [&](TPunkt& list, double offsetUm) {
                TPunktItem& p = list.Add();
                p.Dystans = 25.0 * j;
                p.Xa = (0.5 * (j - c) + offsetUm) / 1000.0;
                p.Xr = oneWay ? kNoValue : (-0.3 * j + offsetUm) / 1000.0;
            };
            add(item.Punkt, 0);
            add(item.Punkt_X, 10);
            add(item.Punkt_Y, 20);
        }
    }
    return run;
}

// The rows the table should show for one axis, in order, as text lines.
std::vector<std::string> ExpectedRows(const TCykl& run, int axis, bool headers) {
    std::vector<std::string> rows;
    for (int c = 0; c < run.Count(); ++c) {
        const TPunkt& list = axis == 1 ? run[c].Punkt : axis == 2 ? run[c].Punkt_X : run[c].Punkt_Y;
        if (headers) rows.push_back("Cycle no.: " + std::to_string(c));
        for (int j = 0; j < list.Count(); ++j) {
            const TPunktItem& p = list[j];
            rows.push_back(std::to_string(j) + " " + F(p.Dystans, 4) + " " + F(p.Xa * 1000, 1) + " " +
                           (p.Xr >= 1e12 ? std::string("--") : F(p.Xr * 1000, 1)));
        }
    }
    return rows;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) lines.push_back(l);
    return lines;
}

std::string AllText(const std::string& pdf, int pages) {
    std::string all;
    for (int p = 1; p <= pages; ++p) all += FormsFixture::LayoutText(pdf, p);
    return all;
}

TEST_F(TableReports, OneAxisTablesListEveryPointInOrder) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    for (bool oneWay : {false, true}) {
        SCOPED_TRACE(oneWay ? "one-way" : "both ways");
        cycles_ = MakeRun(3, 21, oneWay);
        fs::remove(Path("out.pdf"));
        AcceptPrint();
        ASSERT_TRUE(drivers_->PrintPositioningTableReport(TReportOutput::Print));
        Keep(Path("out.pdf"), oneWay ? "table_one_way.pdf" : "table.pdf");
        const TPdfInfo info = PdfInfo(Path("out.pdf"));
        ASSERT_GE(info.Pages, 2);
        for (const auto& size : info.Sizes) EXPECT_EQ(size, (std::pair<int, int>{595, 842}));
        const std::string text = AllText(Path("out.pdf"), info.Pages);
        EXPECT_TRUE(LinesInOrder(text, ExpectedRows(cycles_, 1, true))) << text;
        EXPECT_NE(text.find("Measurement table - positioning"), std::string::npos);
        EXPECT_NE(text.find("Tokarka TK-40"), std::string::npos);
        EXPECT_NE(text.find("run.pomiar"), std::string::npos);
        EXPECT_EQ(text.find("1000000000"), std::string::npos);
    }
}

TEST_F(TableReports, ThreeAxisTableJoinsItsPagesLabelledAcrossAllThree) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    threeAxes_ = true;
    cycles_ = MakeRun(3, 25, false);
    AcceptPrint();
    ASSERT_TRUE(drivers_->PrintPositioningTableReport(TReportOutput::Print));
    Keep(Path("out.pdf"), "table_three_axes.pdf");
    const TPdfInfo info = PdfInfo(Path("out.pdf"));
    ASSERT_GE(info.Pages, 3);
    // Three page files and the joined one.
    ASSERT_EQ(drivers_->WrittenFiles().size(), 4u);
    // The label "k / N" (pdftotext may drop the narrow spaces around the slash).
    auto squeezed = [](std::string t) {
        t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
        return t;
    };
    for (int p = 1; p <= info.Pages; ++p) {
        const std::string label = std::to_string(p) + "/" + std::to_string(info.Pages);
        EXPECT_NE(squeezed(LayoutText(Path("out.pdf"), p)).find("\n" + label + "\n"), std::string::npos) << label;
    }
    const std::string text = AllText(Path("out.pdf"), info.Pages);
    std::vector<std::string> all;
    for (int axis = 1; axis <= 3; ++axis) {
        const auto rows = ExpectedRows(cycles_, axis, true);
        all.insert(all.end(), rows.begin(), rows.end());
    }
    EXPECT_TRUE(LinesInOrder(text, all));
    EXPECT_TRUE(LinesInOrder(text, {"positioning, axis 2", "positioning, axis 3"}));
}

// A thousand rows over many pages: each text is one text object in the
// PDF, a text that fits its box is drawn without a clip of its own (a clip
// per label doubles the page's content for nothing), and every font the
// pages use is embedded once whatever the page count.
TEST_F(TableReports, AThousandRowTableHoldsItsTextsWithoutAClipEachAndEachFontOnce) {
    if (!HavePoppler() || std::system("command -v pdffonts >/dev/null 2>&1"))
        GTEST_SKIP() << "poppler-utils missing";
    cycles_ = MakeRun(10, 100, false);
    AcceptPrint();
    ASSERT_TRUE(drivers_->PrintPositioningTableReport(TReportOutput::Print));
    Keep(Path("out.pdf"), "table_1000.pdf");
    const TPdfInfo info = PdfInfo(Path("out.pdf"));
    ASSERT_GE(info.Pages, 10);
    const std::string text = AllText(Path("out.pdf"), info.Pages);
    EXPECT_TRUE(LinesInOrder(text, ExpectedRows(cycles_, 1, true)));
    // Text objects and clips counted by an independent reader of the file's
    // streams: texts no more than the words pdftotext finds (a label of two
    // words is one), clips few.
    const TCommandResult counted =
        RunCommand(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/pdf_text_objects.py '" + Path("out.pdf") + "'");
    ASSERT_EQ(counted.ExitCode, 0) << counted.Out;
    std::istringstream numbers(counted.Out);
    size_t texts = 0, clips = 0;
    ASSERT_TRUE(numbers >> texts >> clips) << counted.Out;
    const size_t words = Words(text).size();
    EXPECT_GT(texts, words / 2);
    EXPECT_LE(texts, words);
    EXPECT_LE(clips, texts / 10);
    // pdffonts: two heading lines, then one line per font object.
    const std::vector<std::string> fonts = Lines(RunCommand("pdffonts '" + Path("out.pdf") + "' 2>&1").Out);
    ASSERT_GE(fonts.size(), 3u);
    std::map<std::string, int> byName;
    for (size_t i = 2; i < fonts.size(); ++i) ++byName[Words(fonts[i]).front()];
    for (const auto& [name, count] : byName) EXPECT_EQ(count, 1) << name;
}

TEST_F(TableReports, StraightnessTableHasNoCycleHeaders) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    units_.ProgramMode = 7;
    units_.StraightnessMethod = 2;  // the 3D optics: both deviations measured
    straightness_ = MakeRun(2, 5, false);
    AcceptPrint();
    ASSERT_TRUE(drivers_->PrintStraightnessTableReport(TReportOutput::Print));
    const std::string text = AllText(Path("out.pdf"), PdfInfo(Path("out.pdf")).Pages);
    EXPECT_TRUE(LinesInOrder(text, ExpectedRows(straightness_, 1, false))) << text;
    EXPECT_EQ(text.find("Cycle no."), std::string::npos);
    EXPECT_NE(text.find("straightness"), std::string::npos);
}

TEST_F(TableReports, AFailedJoinEndsTheDriverWithFalse) {
    threeAxes_ = true;
    cycles_ = MakeRun(2, 5, false);
    int n = 0;
    // The joined file gets no name: the join refuses it.
    context_->Services().NewPageFile = [&] {
        return ++n <= 3 ? Path("t" + std::to_string(n) + ".tmp") : std::string();
    };
    const size_t previews = previews_->Calls().size();
    EXPECT_FALSE(drivers_->PrintPositioningTableReport(TReportOutput::Preview));
    EXPECT_EQ(previews_->Calls().size(), previews);
}

TEST_F(TableReports, AMissingPageFileMakesTheDriverFalse) {
    threeAxes_ = true;
    cycles_ = MakeRun(2, 5, false);
    int n = 0;
    // The second table's file cannot be written (no such folder).
    context_->Services().NewPageFile = [&] {
        ++n;
        return n == 2 ? Path("gone/t.tmp") : Path("t" + std::to_string(n) + ".tmp");
    };
    EXPECT_FALSE(drivers_->PrintPositioningTableReport(TReportOutput::Preview));
    EXPECT_EQ(context_->Numbering.PositioningTableAxis, 1);
}

TEST_F(TableReports, CompositeTableRendersIntoPageFilesNumberedAfterThePagesBefore) {
    context_->Numbering.CompositeReportActive = true;
    context_->Numbering.ReportPageNumber = 4;
    context_->Numbering.ReportPageCount = 4;
    cycles_ = MakeRun(1, 5, false);
    ASSERT_TRUE(drivers_->PrintPositioningTableReport(TReportOutput::Preview));
    ASSERT_EQ(drivers_->WrittenFiles().size(), 1u);
    EXPECT_EQ(context_->Numbering.ReportPageCount, 4);  // one page replaced the reserved place
    EXPECT_EQ(context_->Numbering.ReportPageNumber, 5);
    TRpPrinter printer(*engine_);
    printer.Load(drivers_->WrittenFiles()[0]);
    EXPECT_EQ(printer.PageCount(), 1);
}

}  // namespace
}  // namespace qmx::test
