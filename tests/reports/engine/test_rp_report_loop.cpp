// The generation loop as a band-print log: which band printed on which
// page, in which column and where. Expected positions are worked out from
// the page geometry (A4, 2970 × 2100 in 0.1 mm, 10 mm margins) and the band
// heights, by the order a report prints in: title, page header with the
// first page, column header, details, summary, page footer at the page's
// bottom less the footer reserve.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "band_log_fixture.h"
#include "platform/data/dataset.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"
#include "reports/engine/rp_classes.h"
#include "reports/engine/rp_environment.h"
#include "reports/engine/rp_shapes.h"

namespace qmx::test {
namespace {

using BandLoop = BandLogFixture;

// A memo of n lines on a band.
TRpMemo* Memo(TComponent* owner, TRpCustomBand* band, int n, double heightMm) {
    auto* memo = new TRpMemo(owner);
    memo->SetParent(band);
    memo->SetAutoSize(false);
    memo->SetAutoStretch(true);
    memo->Size().SetLeft(0);
    memo->Size().SetTop(0);
    memo->Size().SetWidth(100);
    memo->Size().SetHeight(heightMm);
    TStringList lines;
    for (int i = 1; i <= n; ++i) lines.Add("line" + std::to_string(i));
    memo->SetLines(lines);
    return memo;
}

// ---- the order of a simple report --------------------------------------------------------------

struct TOrderCase {
    const char* Name;
    TBandReportOptions Options;
    std::vector<TBandPrint> Expected;
};

TEST_F(BandLoop, SimpleReportPrintsBandsInPageOrder) {
    // PH 20 mm, title 30, column header 10, detail 100, summary 20, PF 20:
    // the footer reserve leaves 2970 - 100 - 200 = 2670 as the page bottom.
    const std::vector<TOrderCase> cases = {
        {"both",
         {FirstPageHeader, LastPageFooter},
         {{"PH", 1, 1, 100, 100},
          {"T", 1, 1, 100, 300},
          {"CH", 1, 1, 100, 600},
          {"D", 1, 1, 100, 700},
          {"PF", 1, 1, 100, 2670},
          {"PH", 2, 1, 100, 100},
          {"CH", 2, 1, 100, 300},
          {"D", 2, 1, 100, 400},
          {"D", 2, 1, 100, 1400},
          {"S", 2, 1, 100, 2400},
          {"PF", 2, 1, 100, 2670}}},
        {"no first page header, no last page footer",
         {},
         {{"T", 1, 1, 100, 100},
          {"CH", 1, 1, 100, 400},
          {"D", 1, 1, 100, 500},
          {"D", 1, 1, 100, 1500},
          {"PF", 1, 1, 100, 2670},
          {"PH", 2, 1, 100, 100},
          {"CH", 2, 1, 100, 300},
          {"D", 2, 1, 100, 400},
          {"S", 2, 1, 100, 1400}}},
    };
    Band(rbPageHeader, "PH", 20);
    Band(rbTitle, "T", 30);
    Band(rbColumnHeader, "CH", 10);
    Band(rbDetail, "D", 100);
    Band(rbSummary, "S", 20);
    Band(rbPageFooter, "PF", 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        report_->Options = c.Options;
        Records(3);
        Run();
        EXPECT_EQ(log_, c.Expected);
        EXPECT_EQ(Pages(), 2);
    }
}

// ---- pages ------------------------------------------------------------------------------------

TEST_F(BandLoop, NewPageFromOnNeedDataBreaksThePage) {
    Band(rbPageHeader, "PH", 10);
    Band(rbDetail, "D", 10);
    Band(rbPageFooter, "PF", 10);
    int count = 0;
    report_->OnNeedData = [&](TObject&, bool& more) {
        more = count < 3;
        if (!more) return;
        if (++count == 3) report_->NewPage();  // after record 2 printed
    };
    Run();
    EXPECT_EQ(NamesOn(1), (std::vector<std::string>{"PH", "D", "D", "PF"}));
    EXPECT_EQ(NamesOn(2), (std::vector<std::string>{"PH", "D", "PF"}));
}

TEST_F(BandLoop, NewPageOutsideARunIsRefusedAndLeavesThePages) {
    Band(rbDetail, "D", 10);
    Band(rbPageFooter, "PF", 10);
    EXPECT_THROW(report_->NewPage(), ERpError);  // no run, no page printer
    Records(1);
    Run();
    ASSERT_EQ(Pages(), 1);
    log_.clear();
    try {
        report_->NewPage();
        ADD_FAILURE() << "NewPage after the run";
    } catch (const ERpError& e) {
        EXPECT_STREQ(e.what(), "Illegal call to NewPage");
    }
    EXPECT_TRUE(log_.empty());  // no page footer printed onto nothing
    EXPECT_EQ(Pages(), 1);
    EXPECT_EQ(report_->PageNumber, 1);
}

TEST_F(BandLoop, PageFurnitureOnEveryPage) {
    report_->BackgroundColor = 0x00FFEE;
    report_->Frame().SetDrawLeft(true);
    auto* overlay = new TPrintProbe(form_.get(), log_);
    overlay->SetParent(report_);
    Band(rbDetail, "D", 200);  // one a page
    Records(2);
    Run();
    // The control on the report prints at its own page position when each
    // page closes, after the page's bands.
    EXPECT_EQ(Names(), (std::vector<std::string>{"D", "report", "D", "report"}));
    EXPECT_EQ(log_[1], (TBandPrint{"report", 1, 1, 0, 0}));
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        auto page = report_->RpPrinter()->GetPage(n);
        // The whole A4 page (96 pixels an inch: 794 x 1123) in the colour
        // first, then the band; the report's left frame line along the
        // margin rectangle (10 mm: 38 pixels in) comes last.
        std::vector<std::string> fills;  // each PatBlt with the brush colour it used
        std::string brush;
        for (const auto& call : PlayedPageLog(*page)) {
            if (call.rfind("SelectBrush", 0) == 0) brush = call.substr(call.find("color="));
            if (call.rfind("PatBlt", 0) == 0) fills.push_back(call.substr(0, call.find(')') + 1) + " " + brush);
        }
        ASSERT_GE(fills.size(), 3u);
        EXPECT_EQ(fills.front(), "PatBlt (0,0,794,1123) color=$00FFEE");
        EXPECT_EQ(fills.back().rfind("PatBlt (38,38,39,", 0), 0u) << fills.back();
    }
}

TEST_F(BandLoop, BandSwitchesCreateAndFreeTheStandardBands) {
    TBandRepBands& bands = report_->Bands();
    EXPECT_FALSE(bands.GetHasTitle());
    bands.SetHasTitle(true);
    bands.SetHasSummary(true);
    TRpCustomBand* title = report_->FindBand(rbTitle);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetName(), "TitleBand1");
    EXPECT_EQ(title->GetParent(), report_);
    EXPECT_TRUE(bands.GetHasTitle());
    // Title and summary are the master loop's header and footer.
    auto& loop = static_cast<TRpController&>(*report_->Controller);
    EXPECT_EQ(loop.GetHeaderBand(), title);
    EXPECT_EQ(loop.GetFooterBand(), report_->FindBand(rbSummary));
    bands.SetHasTitle(false);
    EXPECT_EQ(report_->FindBand(rbTitle), nullptr);
    EXPECT_EQ(form_->FindComponent("TitleBand1"), nullptr);
    EXPECT_EQ(loop.GetHeaderBand(), nullptr);
}

TEST_F(BandLoop, CancelStopsTheLoopAtTheNextRecordWithoutFooters) {
    auto* group = Band<TRpGroup>(rbGroupHeader, "G", 10);
    group->Expression = "'all'";
    group->SetFooterBand(Band(rbGroupFooter, "GF", 10));
    Band(rbDetail, "D", 10);
    Band(rbSummary, "S", 10);
    Records(5, [&](int i) {
        if (i == 3) report_->RpPrinter()->Cancel();  // as the progress window does
    });
    Run();
    // Record 3 was fetched before the cancel was seen; nothing more prints.
    EXPECT_EQ(Names(), (std::vector<std::string>{"G", "D", "D"}));
}

TEST_F(BandLoop, SummaryAlignedToBottomSitsOnThePageFooterOrTheMargin) {
    Band(rbDetail, "D", 10);
    Band(rbSummary, "S", 20)->AlignToBottom = true;
    Band(rbPageFooter, "PF", 20);
    for (bool lastFooter : {true, false}) {
        SCOPED_TRACE(lastFooter);
        report_->Options = lastFooter ? TBandReportOptions{LastPageFooter} : TBandReportOptions{};
        Records(1);
        Run();
        // 2970 - 200 (summary) - 100 (margin) - 200 (footer reserve, none
        // without the last page footer).
        std::vector<TBandPrint> expected = {{"D", 1, 1, 100, 100}, {"S", 1, 1, 100, lastFooter ? 2470 : 2670}};
        if (lastFooter) expected.push_back({"PF", 1, 1, 100, 2670});
        EXPECT_EQ(log_, expected);
    }
}

TEST_F(BandLoop, LandscapePageEndsAtThePaperWidth) {
    report_->Page().SetOrientation(TPrinterOrientation::poLandscape);
    Band(rbDetail, "D", 90);
    Records(3);
    Run();
    // A4 across: 2100 high, 2000 above the bottom margin; two 900 bands fit.
    const std::vector<TBandPrint> expected = {{"D", 1, 1, 100, 100}, {"D", 1, 1, 100, 1000}, {"D", 2, 1, 100, 100}};
    EXPECT_EQ(log_, expected);
}

TEST_F(BandLoop, PageFooterReservesItsChildChain) {
    Band(rbDetail, "D", 120);
    auto* footer = Band(rbPageFooter, "PF", 20);
    auto* child = Child(footer, "PFC", 10, cboAfterParent);
    Child(child, "PFC2", 5, cboAfterParent);
    Records(3);
    Run();
    // Reserve 200 + 100 + 50: the page ends at 2970 - 100 - 350 = 2520, and
    // the footer's children print below it without breaking the page.
    EXPECT_EQ(NamesOn(1), (std::vector<std::string>{"D", "D", "PF", "PFC", "PFC2"}));
    EXPECT_EQ(log_[2], (TBandPrint{"PF", 1, 1, 100, 2520}));
    EXPECT_EQ(log_[3], (TBandPrint{"PFC", 1, 1, 100, 2720}));
    EXPECT_EQ(log_[4], (TBandPrint{"PFC2", 1, 1, 100, 2820}));
    EXPECT_EQ(Pages(), 2);
}

TEST_F(BandLoop, SummaryBeginsAPageWhenNoneIsLeftOrNoneWasBegun) {
    auto* detail = Band(rbDetail, "D", 135);
    Band(rbSummary, "S", 30);
    Records(2);
    Run();
    // 100 + 2 × 1350 = 2800: 70 left for a 300 summary.
    EXPECT_EQ(log_.back(), (TBandPrint{"S", 2, 1, 100, 100}));
    detail->SetEnabled(false);  // the loop prints nothing and begins no page
    Records(2);
    Run();
    EXPECT_EQ(log_, (std::vector<TBandPrint>{{"S", 1, 1, 100, 100}}));
    EXPECT_EQ(Pages(), 1);
}

TEST_F(BandLoop, PageFurnitureThatLeavesNoRoomStillEndsTheRun) {
    // Page header and footer of 150 mm each leave no room for the header
    // above the footer reserve: a page break could never give it more, so
    // it prints at the top of each page instead of breaking (and recursing)
    // again and again.
    Band(rbPageHeader, "PH", 150);
    Band(rbColumnHeader, "CH", 10);
    Band(rbDetail, "D", 10);
    Band(rbPageFooter, "PF", 150);
    Records(2);
    ASSERT_NO_THROW(Run());
    // Each detail finds no room either and moves to a page of its own,
    // where it prints, as any band does after its break.
    EXPECT_EQ(NamesOn(1), (std::vector<std::string>{"PH", "CH", "PF"}));
    EXPECT_EQ(log_[0], (TBandPrint{"PH", 1, 1, 100, 100}));
    EXPECT_EQ(NamesOn(2), (std::vector<std::string>{"PH", "CH", "D", "PF"}));
    EXPECT_EQ(NamesOn(3), (std::vector<std::string>{"PH", "CH", "D", "PF"}));
    EXPECT_EQ(Pages(), 3);
}

// ---- groups ----------------------------------------------------------------------------------

TEST_F(BandLoop, GroupFootersInnermostFirstHeadersOutermostFirst) {
    auto* data = new TMemDataSet(form_.get());
    data->SetName("Data");
    data->SetFields({{"K1", TFieldType::ftString}, {"K2", TFieldType::ftString}});
    data->Open();
    for (auto [k1, k2] :
         std::vector<std::pair<const char*, const char*>>{{"A", "x"}, {"A", "x"}, {"A", "y"}, {"B", "y"}, {"B", "y"}})
        data->AppendRecord({std::string(k1), std::string(k2)});
    report_->SetDataSet(data);

    Band(rbTitle, "T", 10);
    auto* outer = Band<TRpGroup>(rbGroupHeader, "H1", 10);
    outer->Expression = "K1";
    auto* inner = Band<TRpGroup>(rbGroupHeader, "H2", 10);
    inner->Expression = "K2";
    Band(rbDetail, "D", 10);
    auto* f1 = Band(rbGroupFooter, "F1", 10);
    auto* f2 = Band(rbGroupFooter, "F2", 10);
    outer->SetFooterBand(f1);
    inner->SetFooterBand(f2);
    Band(rbSummary, "S", 10);
    // The footer prints while the data still stands on the group's last record.
    std::vector<std::string> footerSees;
    f2->BeforePrint = [&](TObject&, bool&) { footerSees.push_back(data->FieldByName("K2").AsString()); };

    Run();
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"T", "H1", "H2", "D", "D", "F2", "H2", "D", "F2", "F1", "H1", "H2", "D", "D",
                                        "F2", "F1", "S"}));
    EXPECT_EQ(footerSees, (std::vector<std::string>{"x", "y", "y"}));
}

TEST_F(BandLoop, ReprintOnNewPageRepeatsTheOpenHeaderOnANewPageButNotInANewColumn) {
    report_->Page().SetColumns(2);
    report_->Page().SetColumnSpace(10);
    Band(rbPageHeader, "PH", 20);
    Band(rbColumnHeader, "CH", 10);
    auto* group = Band<TRpGroup>(rbGroupHeader, "G", 10);
    group->Expression = "'one group'";
    group->ReprintOnNewPage = true;
    Band(rbDetail, "D", 100);
    // Page bottom 2870; from y 400 two details fit a column (400..2400).
    Records(6);
    Run();
    EXPECT_EQ(NamesOn(1), (std::vector<std::string>{"PH", "CH", "G", "D", "D", "CH", "D", "D"}));
    EXPECT_EQ(NamesOn(2), (std::vector<std::string>{"PH", "CH", "G", "D", "D"}));
}

// ---- sub-details -----------------------------------------------------------------------------

TEST_F(BandLoop, SubDetailRunsItsLoopForEveryMasterRecord) {
    for (bool before : {false, true}) {
        SCOPED_TRACE(before);
        NewReport();
        Band(rbDetail, "D", 10);
        auto* sub = Band<TRpSubDetail>(rbSubDetail, "SD", 10);
        auto* header = Band(rbGroupHeader, "SH", 10);
        auto* footer = Band(rbGroupFooter, "SF", 10);
        sub->SetHeaderBand(header);
        sub->SetFooterBand(footer);
        sub->SetPrintBefore(before);
        EXPECT_EQ(sub->GetMaster(), report_);
        // Two sub-records per master record: the first call of a loop
        // comes with MoreData set.
        int count = 0;
        sub->OnNeedData() = [&](TObject& sender, bool& more) {
            EXPECT_EQ(&sender, sub);
            if (more) count = 0;
            more = count < 2;
            if (more) ++count;
        };
        Records(2);
        Run();
        const std::vector<std::string> loop = {"SH", "SD", "SD", "SF"};
        std::vector<std::string> expected;
        for (int i = 0; i < 2; ++i) {
            if (!before) expected.push_back("D");
            expected.insert(expected.end(), loop.begin(), loop.end());
            if (before) expected.push_back("D");
        }
        EXPECT_EQ(Names(), expected);
    }
}

TEST_F(BandLoop, EmptySubDetailPrintsItsFrameUnderPrintIfEmpty) {
    for (bool printIfEmpty : {true, false}) {
        SCOPED_TRACE(printIfEmpty);
        NewReport();
        Band(rbDetail, "D", 10);
        auto* sub = Band<TRpSubDetail>(rbSubDetail, "SD", 10);
        sub->SetHeaderBand(Band(rbGroupHeader, "SH", 10));
        sub->SetFooterBand(Band(rbGroupFooter, "SF", 10));
        sub->SetPrintIfEmpty(printIfEmpty);
        sub->OnNeedData() = [](TObject&, bool& more) { more = false; };
        Records(2);
        Run();
        EXPECT_EQ(Names(),
                  printIfEmpty ? (std::vector<std::string>{"D", "SH", "SF", "D", "SH", "SF"})
                               : (std::vector<std::string>{"D", "D"}));
    }
}

// ---- empty data ------------------------------------------------------------------------------

struct TEmptyCase {
    const char* Name;
    bool DataSet;
    bool PrintIfEmpty;
    std::vector<std::string> Expected;
    int Pages;
};

TEST_F(BandLoop, PrintIfEmptyOnBothPaths) {
    // With a dataset the empty frame includes one detail band (the loop's
    // rule); OnNeedData prints title and summary with the page furniture
    // but no detail band, whose controls would show stale values.
    const std::vector<TEmptyCase> cases = {
        {"dataset, PrintIfEmpty", true, true, {"PH", "T", "D", "S", "PF"}, 1},
        {"dataset, not PrintIfEmpty", true, false, {}, 0},
        {"OnNeedData, PrintIfEmpty", false, true, {"PH", "T", "S", "PF"}, 1},
        {"OnNeedData, not PrintIfEmpty", false, false, {}, 0},
    };
    auto* data = new TMemDataSet(form_.get());
    data->SetName("Empty");
    data->SetFields({{"V", TFieldType::ftString}});
    data->Open();
    Band(rbPageHeader, "PH", 20);
    Band(rbTitle, "T", 30);
    Band(rbDetail, "D", 10);
    Band(rbSummary, "S", 20);
    Band(rbPageFooter, "PF", 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        report_->SetDataSet(c.DataSet ? data : nullptr);
        Records(0);
        report_->SetPrintIfEmpty(c.PrintIfEmpty);
        Run();
        EXPECT_EQ(Names(), c.Expected);
        EXPECT_EQ(Pages(), c.Pages);
    }
}

// ---- columns ---------------------------------------------------------------------------------

TEST_F(BandLoop, TwoColumnsStartAtColumnTopNextToTheFirst) {
    report_->Page().SetColumns(2);
    report_->Page().SetColumnSpace(10);
    Band(rbTitle, "T", 30);
    Band(rbColumnHeader, "CH", 10);
    auto* detail = Band(rbDetail, "D", 100);
    std::vector<std::string> columnNumbers;
    detail->AfterPrint = [&](TObject&, bool) {
        columnNumbers.push_back(ResultToText(report_->Functions().GetValue("COLUMNNUMBER"), TFormatSettings{}));
    };
    Records(5);
    Run();
    // The detail band is one column wide: (190 - 10) / 2 = 90 mm, as the
    // layout gives it in screen pixels.
    EXPECT_NEAR(detail->Size().NativeWidth(), 900, 5);
    const int column2 = 100 + RpNearest(detail->Size().NativeWidth()) + 100;
    const std::vector<TBandPrint> expected = {
        {"T", 1, 1, 100, 100},      {"CH", 1, 1, 100, 400},     {"D", 1, 1, 100, 500},
        {"D", 1, 1, 100, 1500},     {"CH", 1, 2, column2, 400}, {"D", 1, 2, column2, 500},
        {"D", 1, 2, column2, 1500}, {"CH", 2, 1, 100, 100},     {"D", 2, 1, 100, 200},
    };
    EXPECT_EQ(log_, expected);
    EXPECT_EQ(columnNumbers, (std::vector<std::string>{"1", "1", "2", "2", "1"}));
}

// ---- limits and forced breaks -------------------------------------------------------------------

TEST_F(BandLoop, PagesInPreviewStopsAtTheFirstRecordOnThePageAfterTheLimit) {
    report_->PagesInPreview = 2;
    Band(rbDetail, "D", 100);  // two details a page
    Band(rbSummary, "S", 10);
    Records(20);
    Run();
    // Record 5 begins page 3; the loop stops after it and the summary follows.
    EXPECT_EQ(Names(), (std::vector<std::string>{"D", "D", "D", "D", "D", "S"}));
    EXPECT_EQ(Pages(), 3);
}

struct TForceCase {
    const char* Name;
    bool NewPage;  // else a new column
    int Columns;
    std::vector<TBandPrint> Expected;
};

TEST_F(BandLoop, FirstForcedBreakIsAbsorbed) {
    const std::vector<TForceCase> cases = {
        // The title has just begun page 1: the first detail stays on it.
        {"ForceNewPage after the title",
         true,
         1,
         {{"T", 1, 1, 100, 100}, {"D", 1, 1, 100, 400}, {"D", 2, 1, 100, 100}, {"D", 3, 1, 100, 100}}},
        // The first forced column break of the run in column 1 is absorbed;
        // a page break passes through the remaining column.
        {"ForceNewColumn",
         false,
         2,
         {{"T", 1, 1, 100, 100}, {"D", 1, 1, 100, 400}, {"D", 1, 2, -1, 400}, {"D", 2, 1, 100, 100}}},
    };
    Band(rbTitle, "T", 30);
    auto* detail = Band(rbDetail, "D", 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        report_->Page().SetColumns(c.Columns);
        detail->ForceNewPage = c.NewPage;
        detail->ForceNewColumn = !c.NewPage;
        Records(3);
        Run();
        ASSERT_EQ(log_.size(), c.Expected.size());
        for (size_t i = 0; i < log_.size(); ++i) {
            SCOPED_TRACE(i);
            auto expected = c.Expected[i];
            if (expected.X == -1) expected.X = log_[i].X;  // column 2's x: checked elsewhere
            EXPECT_EQ(log_[i], expected);
        }
    }
}

// ---- child bands and vetoes -------------------------------------------------------------------------

TEST_F(BandLoop, ChildBandsPrintBeforeAndAfterTheirParentsAlongTheChain) {
    auto* title = Band(rbTitle, "T", 10);
    Child(title, "TC", 10, cboBeforeAndAfter);
    auto* detail = Band(rbDetail, "D", 10);
    auto* after = Child(detail, "DA", 10, cboAfterParent);
    Child(after, "DAB", 10, cboBeforeParent);
    Records(2);
    Run();
    EXPECT_EQ(Names(), (std::vector<std::string>{"TC", "T", "TC", "D", "DAB", "DA", "D", "DAB", "DA"}));
    // One after another down the page: 10 mm each from the top margin.
    for (size_t i = 0; i < log_.size(); ++i) EXPECT_EQ(log_[i].Y, 100 + 100 * static_cast<int>(i)) << i;
}

TEST_F(BandLoop, VetoedBandPrintsNothingButItsAfterChildPrintsInItsPlace) {
    auto* detail = Band(rbDetail, "D", 10);
    Child(detail, "DA", 5, cboAfterParent);
    int record = 0;
    std::vector<bool> afterPrint;
    detail->BeforePrint = [&](TObject&, bool& print) { print = ++record != 2; };
    detail->AfterPrint = [&](TObject&, bool printed) { afterPrint.push_back(printed); };
    Records(3);
    Run();
    const std::vector<TBandPrint> expected = {
        {"D", 1, 1, 100, 100},  {"DA", 1, 1, 100, 200},
        {"DA", 1, 1, 100, 250},  // record 2: the detail vetoed, CurrentY unmoved
        {"D", 1, 1, 100, 300},  {"DA", 1, 1, 100, 400},
    };
    EXPECT_EQ(log_, expected);
    EXPECT_EQ(afterPrint, (std::vector<bool>{true, false, true}));
}

TEST_F(BandLoop, DisabledDetailStillCountsTheRecordForExpressionsVetoedDoesNot) {
    auto* detail = Band(rbDetail, "D", 10);
    auto* summary = Band(rbSummary, "S", 10);
    auto* count = new TRpExpr(form_.get());
    count->SetExpression("COUNT");
    count->SetParent(summary);
    std::string counted;
    summary->AfterPrint = [&](TObject&, bool) { counted = count->PrintText(); };
    int record = 0;
    detail->BeforePrint = [&](TObject&, bool& print) { print = ++record != 2; };
    Records(3);
    Run();
    EXPECT_EQ(counted, "2");
    detail->SetEnabled(false);
    detail->BeforePrint = TRpBandBeforePrintEvent{};
    Records(3);
    Run();
    EXPECT_EQ(counted, "3");
}

// ---- space check and links ----------------------------------------------------------------------

TEST_F(BandLoop, BandTallerThanThePageIsPrintedWhereItIs) {
    Band(rbTitle, "T", 30);
    Band(rbDetail, "D", 300);  // more than 297 - 20 mm
    Records(2);
    Run();
    const std::vector<TBandPrint> expected = {{"T", 1, 1, 100, 100}, {"D", 1, 1, 100, 400}, {"D", 1, 1, 100, 3400}};
    EXPECT_EQ(log_, expected);
    EXPECT_EQ(Pages(), 1);
}

TEST_F(BandLoop, LinkedBandAddsItsHeightAndItsPixelHeightToTheSpaceCheck) {
    auto* detail = Band(rbDetail, "D", 10);
    auto* linked = Band(rbGroupFooter, "L", 5);
    detail->SetLinkBand(linked);
    report_->SetUnits(TRpUnit::Native);
    // 5 mm at 96 pixels per inch: 18.9, a 19-pixel band; added to 0.1 mm
    // as earlier versions reserve it.
    EXPECT_EQ(linked->GetHeight(), 19);
    EXPECT_DOUBLE_EQ(detail->HeightWithLinks(true), 100 + 50 + 19);
    EXPECT_DOUBLE_EQ(detail->HeightWithLinks(false), 100);
}

TEST_F(BandLoop, CircularLinksAreRefusedWithAMessageOnlyAtDesignTime) {
    auto* a = Band(rbDetail, "A", 10);
    auto* b = Band(rbGroupFooter, "B", 10);
    auto* child = Child(a, "C", 10, cboAfterParent);
    auto* grandChild = Child(child, "G", 10, cboAfterParent);
    a->SetLinkBand(b);
    for (bool designing : {false, true}) {
        SCOPED_TRACE(designing);
        form_->SetDesigning(designing);
        const size_t shown = dialogs_.Requests().size();
        if (designing) dialogs_.AnswerMessage(mrOk).AnswerMessage(mrOk);
        b->SetLinkBand(a);
        child->SetParentBand(grandChild);
        EXPECT_EQ(b->GetLinkBand(), nullptr);
        EXPECT_EQ(child->GetParentBand(), a);
        ASSERT_EQ(dialogs_.Requests().size(), shown + (designing ? 2 : 0));
        if (designing) {
            EXPECT_EQ(dialogs_.Requests().back().Text, "Circular linking not allowed");
        }
    }
}

// ---- stretching ---------------------------------------------------------------------------------

TEST_F(BandLoop, KeepOnOnePageMovesABandWhoseMemosWouldBreak) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        NewReport();
        Band(rbDetail, "D", 200);
        auto* band = Band(rbSummary, "S", 10);
        band->KeepOnOnePage = keep;
        Memo(form_.get(), band, 60, 10);  // 60 lines: far more than 10 mm
        Records(1);
        Run();
        // The summary starts at 2100, 770 above the bottom: its lines fit
        // on one page only from a page's top.
        ASSERT_GE(log_.size(), 2u);
        EXPECT_EQ(log_[1], (TBandPrint{"S", keep ? 2 : 1, 1, 100, keep ? 100 : 2100}));
        // Broken, the band prints again on page 2 for the memo alone: the
        // finished probe does not print twice.
        EXPECT_EQ(Names(), (std::vector<std::string>{"D", "S"}));
        EXPECT_EQ(Pages(), 2);
    }
}

TEST_F(BandLoop, StretchThatFitsOnNoPagePrintsALinePerPageInsteadOfBreakingForever) {
    // The band leaves less than one line on a fresh page and the memo is
    // lower than one line: no page could ever take a line. Each fresh page
    // takes the next line, clipped to the memo, until the memo is out.
    auto* band = Band(rbDetail, "D", 276);
    Memo(form_.get(), band, 3, 1);
    report_->OnStartPage = [&](TObject&) {
        if (report_->PageNumber > 20) throw ERpError("page breaks do not end");
    };
    Records(1);
    ASSERT_NO_THROW(Run());
    ASSERT_EQ(Pages(), 4);
    for (int page = 2; page <= 4; ++page) {
        auto texts = MetafileTexts(*report_->RpPrinter()->GetPage(page));
        EXPECT_NE(std::find(texts.begin(), texts.end(), "line" + std::to_string(page - 1)), texts.end()) << page;
    }
}

TEST_F(BandLoop, VerticalLineMarkedTag1000SpansTheStretchedBand) {
    auto* band = Band(rbDetail, "D", 20);
    Memo(form_.get(), band, 12, 20);  // 12 lines: more than 20 mm
    auto* line = new TRpShape(form_.get());
    line->SetShape(rpsVertLine);
    line->Tag = 1000;
    line->SetParent(band);
    line->Size().SetLeft(150);
    line->Size().SetTop(0);
    line->Size().SetWidth(2);
    line->Size().SetHeight(5);
    Records(1);
    Run();
    auto page = report_->RpPrinter()->GetPage(1);
    ASSERT_TRUE(page);
    // Vertical lines as (x, top, bottom) from MoveTo/LineTo pairs; the text
    // lines' clip rectangles.
    struct TVLine {
        int X, Top, Bottom;
    };
    std::vector<TVLine> lines;
    std::map<std::string, TRect> textBoxes;
    int mx = 0, my = 0;
    for (const auto& call : PlayedPageLog(*page)) {
        int x, y, l, t, r, b;
        char text[32];
        if (std::sscanf(call.c_str(), "MoveTo %d %d", &x, &y) == 2) {
            mx = x;
            my = y;
        } else if (std::sscanf(call.c_str(), "LineTo %d %d", &x, &y) == 2 && x == mx) {
            lines.push_back({x, std::min(my, y), std::max(my, y)});
        } else if (std::sscanf(call.c_str(), "ExtTextOut %*d %*d %*d (%d,%d,%d,%d) \"%31[^\"]", &l, &t, &r, &b, text) ==
                   5) {
            textBoxes[text] = TRect{l, t, r, b};
        }
    }
    // The shape's own 5 mm line, and the band's line over the whole
    // stretched band: from the band's top (the first memo line's) to at
    // least the bottom of the last memo line, at the shape's x.
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(textBoxes.count("line1") + textBoxes.count("line12"), 2u);
    const TVLine& own = lines[0];
    const TVLine& spanning = lines[1];
    EXPECT_EQ(spanning.X, own.X);
    EXPECT_EQ(spanning.Top, textBoxes["line1"].Top);
    EXPECT_GE(spanning.Bottom, textBoxes["line12"].Bottom);
    EXPECT_LT(own.Bottom, textBoxes["line7"].Top);
}

// ---- form files ----------------------------------------------------------------------------

// A form as a stream root: it writes its components that have no parent
// (the report), and hands reports read into it the engine.
class TReportForm : public TComponent, public IRpEngineHost {
    QMX_DECLARE_CLASS(TReportForm)
public:
    explicit TReportForm(TComponent* owner) : TComponent(owner) {}
    TReportForm(TComponent* owner, TRpEngine& engine) : TComponent(owner), engine_(&engine) {}
    ~TReportForm() override {
        Destroying();
        DestroyComponents();
    }
    TRpEngine& ReportEngine() const override { return *engine_; }
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override {
        for (int i = 0; i < ComponentCount(); ++i)
            if (!Components(i)->GetParentComponent() && root == this) proc(Components(i));
    }
    TComponent* GetChildOwner() override { return this; }
    TRpEngine* engine_ = nullptr;
};

// clang-format off
QMX_BEGIN_CLASS(TReportForm, TComponent)
QMX_END_CLASS()
// clang-format on

TEST_F(BandLoop, BandsRoundTripThroughAFormFile) {
    form_.reset();
    form_ = std::make_unique<TReportForm>(nullptr, *engine_);
    form_->SetName("Form1");
    Probes = false;
    report_ = new TBandRep(form_.get(), *engine_);
    report_->SetName("Report");
    auto* detail = Band(rbDetail, "D", 12.5);
    auto* footer = Band(rbGroupFooter, "GF", 7);
    auto* group = Band<TRpGroup>(rbGroupHeader, "G", 8);
    group->Expression = "'key'";
    group->ReprintOnNewPage = true;
    group->SetFooterBand(footer);
    auto* child = Child(detail, "DC", 5, cboBeforeAndAfter);
    detail->SetLinkBand(footer);
    detail->ForceNewPage = true;
    detail->KeepOnOnePage = true;

    TClassRegistry registry;
    RegisterReportClasses(registry);
    registry.Register<TReportForm>();
    TMemoryStream stream;
    WriteComponentToStream(*form_, stream);
    stream.Seek(0, TSeekOrigin::soBeginning);
    auto copy = std::make_unique<TReportForm>(nullptr, *engine_);
    ReadComponentFromStream(stream, registry, copy.get());

    auto* report = dynamic_cast<TBandRep*>(copy->FindComponent("Report"));
    ASSERT_NE(report, nullptr);
    auto find = [&](const char* name) { return dynamic_cast<TRpCustomBand*>(copy->FindComponent(name)); };
    TRpCustomBand* d = find("D");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetBandType(), rbDetail);
    EXPECT_DOUBLE_EQ(d->Size().NativeHeight(), 125);
    EXPECT_TRUE(d->ForceNewPage);
    EXPECT_TRUE(d->KeepOnOnePage);
    EXPECT_EQ(d->GetLinkBand(), find("GF"));
    auto* g = dynamic_cast<TRpGroup*>(find("G"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Expression, "'key'");
    EXPECT_TRUE(g->ReprintOnNewPage);
    EXPECT_EQ(g->GetFooterBand(), find("GF"));
    EXPECT_EQ(g->GetMaster(), report);
    auto* c = dynamic_cast<TRpChildBand*>(find("DC"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetParentBand(), d);
    EXPECT_EQ(c->PrintOrder, cboBeforeAndAfter);
    EXPECT_EQ(d->ChildBand(), c);
    // The band list is in print order again after loading.
    std::vector<std::string> order;
    for (auto* band : report->BandList) order.push_back(band->GetName());
    EXPECT_EQ(order, (std::vector<std::string>{"G", "D", "DC", "GF"}));
    (void)child;
}
}  // namespace
}  // namespace qmx::test
