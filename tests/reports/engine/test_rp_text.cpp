// Text controls: line breaking by the report's measurement (7-pixel
// characters, a text measuring 7 × characters + 1), auto-sizing, the
// stretching memo across a page break, expression masks against Free
// Pascal's formatter, and system data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/rtl/sysutils.h"
#include "reports/engine/rp_environment.h"
#include "reports/engine/rp_text.h"
#include "report_controls_fixture.h"
#include "test_util/fpc_format_oracle.h"

namespace qmx::test {
namespace {

std::vector<std::string> LinesRpText(const TStringList& l) {
    std::vector<std::string> out;
    for (int i = 0; i < l.Count(); ++i) out.push_back(l.Get(i));
    return out;
}

using TextControls = ReportControlsFixture;

// ---- line breaking (the cases are in test_rp_text_layout.cpp) -----------------------

TEST_F(TextControls, ALabelBreaksByTheReportsMeasurementAtItsWidth) {
    auto* label = Place<TRpLabel>(10, 10, 60, 20);
    label->SetAutoSize(false);
    label->SetCaption("aaa bbb ccc");
    EXPECT_EQ(LinesRpText(label->FormattedLines()), (std::vector<std::string>{"aaa bbb ", "ccc"}));
    label->SetWordWrap(false);
    label->SetCaption("aaa bbb ccc ");
    EXPECT_EQ(LinesRpText(label->FormattedLines()), std::vector<std::string>{"aaa bbb "});
    EXPECT_EQ(label->GetWidth(), 60);
}

TEST_F(TextControls, BrokenLinesPrintOneLineHeightApartAndACutWordOnlyOnce) {
    auto* label = Place<TRpLabel>(0, 0, 60, 40);
    label->SetAutoSize(false);
    label->SetCaption("aaa bbb ccc");
    auto* cut = Place<TRpLabel>(100, 0, 50, 40);
    cut->SetAutoSize(false);
    cut->SetCaption("abcdefghij");
    PrepareRecords(1);
    ASSERT_EQ(PageCount(), 1);
    std::vector<std::string> texts = PageTexts(1);
    EXPECT_EQ(texts, (std::vector<std::string>{"aaa bbb ", "ccc", "abcdef"}));
    // The second line 13 pixels (one character height) below the first.
    const std::vector<std::string> out = Calls(PageLog(1), "ExtTextOut");
    ASSERT_GE(out.size(), 2u);
    int x1, y1, x2, y2;
    ASSERT_EQ(std::sscanf(out[0].c_str(), "ExtTextOut %d %d", &x1, &y1), 2) << out[0];
    ASSERT_EQ(std::sscanf(out[1].c_str(), "ExtTextOut %d %d", &x2, &y2), 2) << out[1];
    EXPECT_EQ(x1, x2);
    EXPECT_EQ(y2 - y1, 13);
}

// ---- auto-size ----------------------------------------------------------------------------

TEST_F(TextControls, AutoSizeRightAlignedKeepsTheRightEdge) {
    auto* label = Place<TRpLabel>(300, 10, 50, 20);
    label->SetAlignment(taRightJustify);
    label->SetCaption("abcdefghij");  // 71 pixels
    EXPECT_EQ(label->GetWidth(), 71);
    EXPECT_EQ(label->GetLeft() + label->GetWidth(), 350);
    // Printed right-aligned at the right edge: 10 mm margin + 350 pixels.
    PrepareRecords(1);
    const std::vector<std::string> out = Calls(PageLog(1), "ExtTextOut");
    ASSERT_EQ(out.size(), 1u);
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(out[0].c_str(), "ExtTextOut %d %d", &x, &y), 2);
    EXPECT_EQ(x, PagePixel(350));
    EXPECT_EQ(label->GetLeft() + label->GetWidth(), 350);

    // Centred: the centre stays (left moves by half the growth, truncated).
    auto* centred = Place<TRpLabel>(100, 40, 50, 20);
    centred->SetAlignment(taCenter);
    centred->SetCaption("abcdefghij");
    EXPECT_EQ(centred->GetLeft(), 100 + (50 - 71) / 2);
}

// ---- stretching ---------------------------------------------------------------------------

// A title of 262 mm leaves 15 mm on an A4 page with 10 mm margins; the
// detail band of 7 mm holds a memo of two lines (34.4 in 0.1 mm each) and
// can grow by two lines more (70 + 2 × 34.4 ≤ 150 < 70 + 3 × 34.4).
class StretchingMemo : public ReportControlsFixture {
protected:
    TRpMemo* MakeMemo(bool stretch, double heightMm) {
        report_->Bands().SetHasTitle(true);
        report_->FindBand(rbTitle)->Size().SetHeight(262);
        detail_->Size().SetHeight(heightMm);
        auto* memo = Place<TRpMemo>(0, 0, 200, 10);
        memo->SetAutoSize(false);
        memo->Size().SetHeight(heightMm);
        TStringList lines;
        for (int i = 1; i <= 10; ++i) lines.Add("L" + std::to_string(i));
        memo->SetLines(lines);
        memo->SetAutoStretch(stretch);
        return memo;
    }
    static std::vector<std::string> Range(int from, int to) {
        std::vector<std::string> v;
        for (int i = from; i <= to; ++i) v.push_back("L" + std::to_string(i));
        return v;
    }
};

TEST_F(StretchingMemo, FourLinesFitTheRestContinuesOnTheNextPage) {
    MakeMemo(true, 7);
    PrepareRecords(1);
    ASSERT_EQ(PageCount(), 2);
    EXPECT_EQ(PageTexts(1), Range(1, 4));
    EXPECT_EQ(PageTexts(2), Range(5, 10));
}

TEST_F(StretchingMemo, WithoutAutoStretchTheLinesBeyondTheHeightAreDropped) {
    MakeMemo(false, 14);  // four lines: 4 × 34.4 ≤ 140 + 1
    PrepareRecords(1);
    ASSERT_EQ(PageCount(), 1);
    EXPECT_EQ(PageTexts(1), Range(1, 4));
}

// A memo lower than one line on a band as tall as the page's printable
// height: no line fits, not even on a fresh page. Each continuation then
// places the next line clipped to the memo, so the run ends.
TEST_F(StretchingMemo, ALineThatFitsNoPagePrintsClippedOnePerPage) {
    detail_->Size().SetHeight(277);  // A4 less 10 mm margins
    auto* memo = Place<TRpMemo>(0, 0, 200, 10);
    memo->SetAutoSize(false);
    memo->Size().SetHeight(1);  // 10 of 34.4 for a line
    TStringList lines;
    for (const char* l : {"A", "B", "C"}) lines.Add(l);
    memo->SetLines(lines);
    memo->SetAutoStretch(true);
    PrepareRecords(1);
    ASSERT_EQ(PageCount(), 4);
    EXPECT_TRUE(PageTexts(1).empty());
    EXPECT_EQ(PageTexts(2), std::vector<std::string>{"A"});
    EXPECT_EQ(PageTexts(3), std::vector<std::string>{"B"});
    EXPECT_EQ(PageTexts(4), std::vector<std::string>{"C"});
    // Clipped to the memo: 10 mm margin + 1 mm high.
    const std::vector<std::string> out = Calls(PageLog(2), "ExtTextOut");
    ASSERT_EQ(out.size(), 1u);
    const int top = RpNearest(100 * 96.0 / 254), bottom = RpNearest(110 * 96.0 / 254);
    EXPECT_NE(out[0].find("," + std::to_string(top) + ","), std::string::npos) << out[0];
    EXPECT_NE(out[0].find("," + std::to_string(bottom) + ")"), std::string::npos) << out[0];
}

TEST_F(StretchingMemo, ExpandedHeightIsTheFormattedLinesTimesTheLineHeight) {
    TRpMemo* memo = MakeMemo(true, 7);
    int height = 0;
    memo->GetExpandedHeight(height);
    EXPECT_EQ(height, 10 * 13);
}

// LinesRpText edited in place, as a report's events do before each record, print
// as edited: a changed count of lines, the same count with new words, and
// an emptied memo.
TEST_F(TextControls, AMemoPrintsItsLinesAsEditedInPlace) {
    auto* memo = Place<TRpMemo>(0, 0, 200, 30);
    memo->SetAutoSize(false);
    TStringList lines;
    lines.Add("old");
    memo->SetLines(lines);
    const char* edits[] = {"first\nsecond", "third\nfourth", "", "fifth"};
    PrepareRecords(4, [&](int n) { memo->Lines().SetText(edits[n - 1]); });
    ASSERT_EQ(PageCount(), 1);
    EXPECT_EQ(PageTexts(1), (std::vector<std::string>{"first", "second", "third", "fourth", "fifth"}));
}

// ---- expressions --------------------------------------------------------------------------

class ExprControl : public ReportControlsFixture {
protected:
    static void SetUpTestSuite() { oracle_ = std::make_unique<TFpcFormatOracle>(QMX_FPC, QMX_SOURCE_DIR); }
    static void TearDownTestSuite() { oracle_.reset(); }
    static std::string Bits(double v) {
        uint64_t q;
        std::memcpy(&q, &v, sizeof q);
        char buf[17];
        std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(q));
        return buf;
    }
    static inline std::unique_ptr<TFpcFormatOracle> oracle_;
};

TEST_F(ExprControl, MasksFormatLikeTheReferenceFormatter) {
    if (!oracle_->Available()) GTEST_SKIP() << "Free Pascal not available";
    const std::vector<std::string> answers = oracle_->Run({
        "FF\t#,##0.00\t" + Bits(1234.5),
        "FMT\tTotal %m\tf:" + Bits(1234.5),
        "FF\t000\t" + Bits(6),
    });
    ASSERT_EQ(answers.size(), 3u);
    struct Case {
        const char* expression;
        const char* mask;
        std::string text;
    } cases[] = {
        {"1234.5", "#,##0.00", answers[0]},  // grouped, two decimals
        {"1234.5", "Total %m", answers[1]},  // the currency format
        {"2*3", "000", answers[2]},  // an integer through the mask
        {"2*3", "", "6"},  // no mask: the plain number
        {"1=1", "", "True"},
        {"'abc'", "#,##0.00", "abc"},
    };
    std::vector<std::string> expected;
    int x = 0;
    TRpExpr* last = nullptr;
    for (const Case& c : cases) {
        auto* e = last = Place<TRpExpr>(x, 0, 90, 20);
        x += 100;
        e->SetExpression(c.expression);
        e->SetMask(c.mask);
        expected.push_back(c.text);
    }
    PrepareRecords(1);
    EXPECT_EQ(PageTexts(1), expected);
    // Between runs the expression shows as the caption again.
    EXPECT_EQ(last->GetCaption(), "'abc'");
}

TEST_F(ExprControl, AMaskThatDoesNotFitOneFloatEndsTheRun) {
    auto* e = Place<TRpExpr>(0, 0, 90, 20);
    e->SetExpression("1234.5");
    e->SetMask("%m %s");
    EXPECT_THROW(PrepareRecords(1), EConvertError);
}

// An aggregate follows the records the report's loop notifies; with
// ResetAfterPrint it starts again after each print.
TEST_F(ExprControl, AggregatesAccumulatePerRecordAndResetAfterPrint) {
    report_->Functions().DefineVariable("X", "0");
    auto* total = Place<TRpExpr>(0, 0, 90, 20);
    total->SetExpression("SUM(X)");
    auto* each = Place<TRpExpr>(100, 0, 90, 20);
    each->SetExpression("SUM(X)");
    each->ResetAfterPrint = true;
    PrepareRecords(
        3, [this](int n) { TRpEvEnvironment::SetIntegerValue(report_->Functions().FirstElementOf("X"), n * 10); });
    EXPECT_EQ(PageTexts(1), (std::vector<std::string>{"10", "10", "30", "20", "60", "30"}));
}

// ---- system data ---------------------------------------------------------------------------

TEST_F(TextControls, SystemDataPrintsThePageNumberAfterItsText) {
    detail_->Size().SetHeight(200);  // one record a page
    auto* sys = Place<TRpSysData>(0, 0, 100, 20);
    sys->SetData(rpsPageNumber);
    sys->SetTextPrefix("Page ");
    EXPECT_EQ(sys->GetCaption(), "Page (Page#)");
    PrepareRecords(3);
    ASSERT_EQ(PageCount(), 3);
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(PageTexts(page), std::vector<std::string>{"Page " + std::to_string(page)});
}

TEST_F(TextControls, OnPrintChangesTheTextOfOnePrint) {
    auto* label = Place<TRpLabel>(0, 0, 100, 20);
    label->SetCaption("design");
    label->OnPrint = [](TObject&, std::string& value) { value = "printed " + value; };
    PrepareRecords(1);
    EXPECT_EQ(PageTexts(1), std::vector<std::string>{"printed design"});
    EXPECT_EQ(label->GetCaption(), "design");
    EXPECT_EQ(label->PrintText(), "design");
}

// Justified lines: the words spread over the memo's width (200 pixels at
// 96 dpi) with equal gaps, unless a gap would exceed MaxBreakChars spaces.
TEST_F(TextControls, JustifiedLinesSpreadTheirWords) {
    struct Case {
        int maxBreakChars;
        std::vector<int> offsets;  // of the three words from the first
    } cases[] = {
        // Words of 14 pixels: gap (200 - 42) / 2 = 79, about 11.3 spaces of 7.
        {100, {0, 93, 186}},
        {5, {0, 21, 42}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxBreakChars);
        auto* memo = Place<TRpMemo>(10, 0, 200, 20);
        memo->SetAutoSize(false);
        TStringList lines;
        lines.Add("aa bb cc");
        memo->SetLines(lines);
        memo->SetFullJustify(true);
        memo->MaxBreakChars = c.maxBreakChars;
        PrepareRecords(1);
        const std::vector<std::string> out = Calls(PageLog(1), "ExtTextOut");
        ASSERT_EQ(out.size(), 3u);
        std::vector<int> offsets;
        int x0 = 0;
        for (const std::string& l : out) {
            int x = 0, y = 0;
            ASSERT_EQ(std::sscanf(l.c_str(), "ExtTextOut %d %d", &x, &y), 2);
            if (offsets.empty()) x0 = x;
            offsets.push_back(x - x0);
        }
        EXPECT_EQ(x0, PagePixel(10));
        EXPECT_EQ(offsets, c.offsets);
        delete memo;
    }
}

// Dates and times from the engine's clock in the formats "t" and "c", the
// title, and the record count and number of a report without a dataset.
TEST_F(ExprControl, SystemDataOfEachKind) {
    if (!oracle_->Available()) GTEST_SKIP() << "Free Pascal not available";
    const std::vector<std::string> answers = oracle_->Run({
        "FDT\tt\t2023\t3\t15\t12\t34\t56\t0",
        "FDT\tc\t2023\t3\t15\t0\t0\t0\t0",
        "FDT\tc\t2023\t3\t15\t12\t34\t56\t0",
    });
    ASSERT_EQ(answers.size(), 3u);
    clock_.SetNow(EncodeDate(2023, 3, 15) + EncodeTime(12, 34, 56, 0));
    report_->ReportTitle = "Pozycjonowanie";
    const std::pair<TRpSysDataType, std::string> cases[] = {
        {rpsTime, answers[0]}, {rpsDate, answers[1]}, {rpsDateTime, answers[2]}, {rpsReportTitle, "Pozycjonowanie"},
        {rpsDetailCount, "1"}, {rpsDetailNo, "1"},
    };
    std::vector<std::string> expected;
    int x = 0;
    for (const auto& [kind, text] : cases) {
        auto* sys = Place<TRpSysData>(x, 0, 90, 20);
        x += 100;
        sys->SetTextPrefix("> ");
        sys->SetData(kind);
        expected.push_back("> " + text);
    }
    PrepareRecords(1);
    EXPECT_EQ(PageTexts(1), expected);
}

TEST_F(TextControls, ADisabledControlPrintsNothing) {
    auto* label = Place<TRpLabel>(0, 0, 100, 20);
    label->SetCaption("hidden");
    label->SetEnabled(false);
    PrepareRecords(1);
    EXPECT_TRUE(PageTexts(1).empty());
}

}  // namespace
}  // namespace qmx::test
