// The program's own preview window on a page printer of several pages
// (offscreen): the page edit, navigation, zoom limits and zoom buttons,
// copies printed into the PDF, closing, and a report form whose preview
// handler is connected.
#include <gtest/gtest.h>

#include "core/controls/real_spin_edit.h"
#include "forms_fixture.h"
#include "platform/controls/buttons.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "reports/engine/preview/rp_preview.h"
#include "reports/forms/podglad_form.h"
#include "reports/forms/report_forms.h"

namespace qmx::test {
namespace {

// Drives the preview window through its own controls and reads the outcome from the preview, the
// page printer, the fixture's dialogs and the printed PDF. A test usually records numbered pages
// into a printer, opens the window on it and then clicks or sets values. The window is reached
// through the pointer held in the report context, which the tests and the teardown share, so that
// pointer must be either null or a live window whenever a test ends.
class PodgladFormTest : public FormsFixture {
protected:
    // The caller owns the printer and keeps it in a local while the window shows it; the preview
    // holds only a pointer to it.
    std::unique_ptr<TRpPrinter> Pages(int n) {
        auto p = std::make_unique<TRpPrinter>(*engine_);
        RecordPages(*p, n);
        return p;
    }
    // Hands back whatever window the context holds, so a second call while one is open gives the
    // same pointer. A failed opening is recorded but does not stop the test.
    TPodgladForm* Open(TRpPrinter& printer) {
        EXPECT_TRUE(ShowReportPreview(*context_, printer));
        return context_->PodgladForm;
    }
    // The window goes before the fixture it was built on. A test that already closed or deleted it
    // leaves null here, and deleting null does nothing.
    void TearDown() override {
        delete context_->PodgladForm;
        FormsFixture::TearDown();
    }
};

TEST_F(PodgladFormTest, OnePageDisablesThePageEditAndNavigationDoesNothing) {
    auto printer = Pages(1);
    TPodgladForm* f = Open(*printer);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->PodgladStronaRealSpinEdit->GetEnabled());
    f->PodgladStronaNastepnaSpeedButton->Click();
    EXPECT_EQ(f->PodgladStronaRealSpinEdit->GetValue(), 1);
    f->PodgladStronaPoprzedniaSpeedButton->Click();
    EXPECT_EQ(f->PodgladRpPreview->GetPageNumber(), 1);
}

TEST_F(PodgladFormTest, NavigationWalksThePages) {
    auto printer = Pages(3);
    TPodgladForm* f = Open(*printer);
    EXPECT_TRUE(f->PodgladStronaRealSpinEdit->GetEnabled());
    f->PodgladStronaNastepnaSpeedButton->Click();
    EXPECT_EQ(f->PodgladRpPreview->GetPageNumber(), 2);
    f->PodgladStronaOstatniaSpeedButton->Click();
    f->PodgladStronaNastepnaSpeedButton->Click();  // stays on the last
    EXPECT_EQ(f->PodgladRpPreview->GetPageNumber(), 3);
    // Goes straight from page 3 to 1, so a button that merely stepped back would be caught.
    f->PodgladStronaPierwszaSpeedButton->Click();
    f->PodgladStronaPoprzedniaSpeedButton->Click();  // stays on the first
    EXPECT_EQ(f->PodgladRpPreview->GetPageNumber(), 1);
}

TEST_F(PodgladFormTest, ZoomLimitsAndZoomButtons) {
    auto printer = Pages(2);
    TPodgladForm* f = Open(*printer);
    // 750 is above the upper limit: both the edit and the preview must end at 500.
    f->PodgladPowiekszenieRealSpinEdit->SetValue(750);
    EXPECT_EQ(f->PodgladPowiekszenieRealSpinEdit->GetValue(), 500);
    EXPECT_EQ(f->PodgladRpPreview->GetZoom(), 500);
    // The buttons give what the preview's own fits give.
    struct TCase {
        const char* Name;
        TLabel* Button;
        std::function<void(TRpPreview&)> Reference;
    };
    for (const TCase& c : {TCase{"whole page", f->PodgladPowiekszenieStronaLabel, [](TRpPreview& p) { p.ZoomToFit(); }},
                           TCase{"width", f->PodgladPowiekszenieSzerokoscLabel, [](TRpPreview& p) { p.ZoomToWidth(); }},
                           TCase{"100", f->PodgladPowiekszenie100Label, [](TRpPreview& p) { p.SetZoom(100); }}}) {
        SCOPED_TRACE(c.Name);
        // The reference and the button both start from 33, and the second reset keeps the
        // reference's result from passing for the button's. The expected zoom is measured, not
        // written down, because a fit depends on the window's size.
        f->PodgladRpPreview->SetZoom(33);
        c.Reference(*f->PodgladRpPreview);
        const int expected = f->PodgladRpPreview->GetZoom();
        f->PodgladRpPreview->SetZoom(33);
        c.Button->Click();
        EXPECT_EQ(f->PodgladRpPreview->GetZoom(), expected);
        EXPECT_EQ(f->PodgladPowiekszenieRealSpinEdit->GetValue(), expected);
    }
}

// The zoom choices are labels: the operator's click on one reaches it.
TEST_F(PodgladFormTest, TheOperatorsClickOnAZoomLabelZooms) {
    auto printer = Pages(2);
    TPodgladForm* f = Open(*printer);
    f->PodgladRpPreview->ZoomToWidth();
    const int width = f->PodgladRpPreview->GetZoom();
    f->PodgladRpPreview->SetZoom(33);
    TLabel& label = *f->PodgladPowiekszenieSzerokoscLabel;
    // Press and release land on the same point inside the label, going through mouse input where
    // the test above calls Click directly.
    test_input::SendMouseDown(label, mbLeft, {}, 3, 3);
    test_input::SendMouseUp(label, mbLeft, {}, 3, 3);
    EXPECT_EQ(f->PodgladRpPreview->GetZoom(), width);
    EXPECT_EQ(f->PodgladPowiekszenieRealSpinEdit->GetValue(), width);
}

TEST_F(PodgladFormTest, CopiesPrintEachPageThatOften) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    auto printer = Pages(2);
    printer->SetPrinterIndex(0);
    TPodgladForm* f = Open(*printer);
    f->PodgladKopieRealSpinEdit->SetValue(3);
    EXPECT_EQ(printer->GetCopies(), 3);
    f->PodgladDrukujSpeedButton->Click();
    // A PDF file makes no copies of itself: it holds the three copies, each
    // a whole set of pages in order.
    ASSERT_EQ(PdfInfo(Path("out.pdf")).Pages, 6);
    // The remainder gives pages 1 2 1 2 1 2: PDF page 3 is (3 - 1) % 2 + 1 = 1. Copies grouped by
    // page, 1 1 1 2 2 2, would fail at PDF page 2.
    for (int page = 1; page <= 6; ++page)
        EXPECT_NE(LayoutText(Path("out.pdf"), page).find("Page " + std::to_string((page - 1) % 2 + 1)),
                  std::string::npos)
            << "PDF page " << page;
    ASSERT_NE(printer->Printer(), nullptr);
    EXPECT_EQ(printer->Printer()->Copies(), 3);
    EXPECT_TRUE(f->PodgladDrukujSpeedButton->GetEnabled());
}

TEST_F(PodgladFormTest, ClosingDetachesThePrinterAndResetsTheBar) {
    auto printer = Pages(2);
    TPodgladForm* f = Open(*printer);
    TRpPreview* preview = f->PodgladRpPreview;
    ASSERT_EQ(preview->RpPrinter(), printer.get());
    // A second preview reuses the window.
    auto other = Pages(1);
    EXPECT_EQ(Open(*other), f);
    f->PodgladZamknijSpeedButton->Click();
    EXPECT_EQ(barResets_, 1);
    // The preview can still be read here because closing only schedules the window's release;
    // after the messages are processed neither it nor the form may be touched.
    EXPECT_EQ(preview->RpPrinter(), nullptr);
    TApplication app(&dialogs_);
    app.ProcessMessages();  // the window frees itself
    EXPECT_EQ(context_->PodgladForm, nullptr);
}

TEST_F(PodgladFormTest, AConnectedHandlerShowsTheWindowOrSaysItFailed) {
    TRaportGcodesForm form(*context_, {"G0 X0", "G1 X10"});
    form.RaportBandRep->OnPreview = [&form](TObject& sender) { form.RaportBandRepPreview(sender); };
    // Preparing gives the report the printer its preview shows; the second form below skips this
    // and so takes the failure path.
    form.RaportBandRep->Prepare();
    TObject sender;
    form.RaportBandRepPreview(sender);
    EXPECT_NE(context_->PodgladForm, nullptr);
    // Teardown deletes through the same pointer again, so this relies on the window clearing it in
    // the context as it is destroyed.
    delete context_->PodgladForm;
    // Without a printer the window cannot show it: "ErrPodglRap" under "ErrInfo".
    TRaportGcodesForm unprepared(*context_, {});
    // The answer is queued first because the message box asks for it during the call.
    dialogs_.AnswerMessage(mrOk);
    unprepared.RaportBandRepPreview(sender);
    ASSERT_FALSE(dialogs_.Requests().empty());
    EXPECT_EQ(dialogs_.Requests().back().Text, language_->GetLanguageText("ErrPodglRap"));
    EXPECT_EQ(dialogs_.Requests().back().Caption, language_->GetLanguageText("ErrInfo"));
}

}  // namespace
}  // namespace qmx::test
