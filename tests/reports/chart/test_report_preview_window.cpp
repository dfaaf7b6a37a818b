// The proof report (proof_report.h) previewed as the operator sees it: its
// generation fills the standard preview window, whose status line, thumbnails,
// search, go-to, End key, copy and print then work on the report's own pages,
// compared with the same report prepared on its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf_proof.h"
#include "platform/graphics/memory_clipboard.h"
#include "proof_report.h"
#include "report_fixture.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/grids.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/clipboard.h"
#include "platform/graphics/metafile_svg.h"
#include "reports/engine/preview/rp_preview.h"
#include "reports/engine/preview/rp_standard_preview.h"
#include "reports/engine/rp_pagesearch.h"
#include "reports/engine/rp_printer.h"

namespace qmx::test {
namespace {

class ProofPreview : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        const std::string missing = MissingPdfTool();
        if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (tools/install-deps.sh)";
        engine_->PreviewInterfaceClass = [](TComponent* owner) -> std::unique_ptr<IRpPreviewInterface> {
            return std::make_unique<TRpStandardPreviewInterface>(owner);
        };
    }
};

TEST_F(ProofPreview, TheReportFillsTheWindowAndItsToolsWorkOnItsPages) {
    // The pages and texts the report gives when prepared on its own.
    int pages = 0;
    std::string lastPageSvg;
    {
        TProofReport alone(*engine_, TProofDrive::DataSet);
        alone.Report().Prepare();
        TRpPrinter* p = alone.Report().RpPrinter();
        ASSERT_NE(p, nullptr);
        pages = p->PageCount();
        lastPageSvg = MetafileToSvg(*p->GetPage(pages));
    }
    ASSERT_GE(pages, 3);

    TProofReport form(*engine_, TProofDrive::DataSet);
    TBandRep& r = form.Report();
    TMemoryClipboard clipboard;
    struct {
        std::string status, title, afterSearch, caption;
        int rows = 0, hitPage = 0, endPage = 0, gotoPage = 0, printed = -1;
        std::vector<std::string> hits;
        bool printEnabled = false, fitted = false;
    } seen;
    TRpStandardPreview* window = nullptr;
    r.AfterPreview = [&](TObject&) {
        if (window) return;  // once, the first time
        TRpPrinter* p = r.RpPrinter();
        window = p ? dynamic_cast<TRpStandardPreview*>(p->PreviewForm) : nullptr;
        if (!window) return;
        TRpStandardPreview& w = *window;
        w.Clipboard = &clipboard;
        seen.status = w.StatusBar->Panels()[1]->GetText();
        seen.title = w.StatusBar->Panels()[2]->GetText();
        seen.caption = w.GetCaption();
        seen.rows = w.ThumbGrid->GetRowCount();
        seen.printEnabled = w.Print->GetEnabled();
        seen.fitted = w.RpPreview->ZoomState == TRpZoomState::rpZoomToFit;
        // The grand total stands on the last page only.
        w.AskSearchText = [](std::string& text, bool& matchCase) {
            text = "Suma całkowita";
            matchCase = true;
            return true;
        };
        w.FindClick();
        for (int i = 0; i < w.SearchResultBox->Count(); ++i) seen.hits.push_back(w.SearchResultBox->Items()[i]);
        if (w.SearchResultBox->Count() > 0) w.SearchResultBox->UserSelect(0);
        seen.hitPage = w.RpPreview->GetPageNumber();
        uint16_t key = vk::Home;
        w.FormKeyDown(key, {});
        key = vk::End;
        w.FormKeyDown(key, {});
        seen.endPage = w.RpPreview->GetPageNumber();
        w.CopyClick();
        dialogs_.AnswerInput(std::string("abc"));
        w.GotoPageClick();
        seen.gotoPage = w.RpPreview->GetPageNumber();
        w.PrintClick();  // no page file loaded: the report prints itself
        seen.printed = ReadPdfFacts(Path("printed.pdf")).Pages;
        dispatcher_.Post([&w] { w.Close(); });
    };
    r.Preview();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(seen.caption, "Report Preview : Raport kontrolny");
    EXPECT_EQ(seen.title, "Raport kontrolny");
    EXPECT_EQ(seen.status, "Page 1 of " + std::to_string(pages));
    EXPECT_EQ(seen.rows, pages);
    EXPECT_TRUE(seen.printEnabled);
    EXPECT_TRUE(seen.fitted);
    EXPECT_EQ(seen.hits, std::vector<std::string>{"Page " + std::to_string(pages)});
    EXPECT_EQ(seen.hitPage, pages);
    EXPECT_EQ(seen.endPage, pages);
    EXPECT_EQ(clipboard.GetMetafile(), lastPageSvg);
    EXPECT_EQ(seen.gotoPage, 1);
    EXPECT_EQ(seen.printed, pages);
    EXPECT_EQ(r.RpPrinter(), nullptr);  // gone with the closed window
}

}  // namespace
}  // namespace qmx::test
