/*
 * Shows a prepared report in a preview window with a tool bar for page, zoom, copies and printing.
 * ShowReportPreview opens the window, or takes the one already registered in the context, and
 * attaches the printer whose pages are shown. The tool bar and the preview follow each other both
 * ways: edits and buttons change the preview, and RefreshToolBar writes the preview's state back
 * into the edits. While it does so refreshing_ is true, which keeps the edits' change handlers
 * from acting on values the form wrote itself. Closing detaches the printer and frees the form.
 */
#include "platform/rtl/value_scope.h"
#include "reports/forms/podglad_form.h"

#include <cmath>

#include "core/controls/real_spin_edit.h"
#include "core/language.h"
#include "platform/controls/buttons.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/stdctrls.h"
#include "reports/engine/preview/rp_preview.h"
#include "reports/engine/rp_printer.h"
#include "reports/forms/report_context.h"
#include "reports/forms/report_forms.h"
#include "reports/engine/rp_engine.h"

namespace qmx {

namespace {

template <class T>
T* Make(TComponent* owner, TWinControl* parent, const std::string& name, int left, int top, int width, int height) {
    T* c = new T(owner);
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
}

// A whole-number edit, wide enough for its digits: 14 + 10 * 2 is 34 pixels for two, 44 for three.
// The limits are set before the value, so the value is checked against its own range.
TRealSpinEdit* Spin(TComponent* owner, TWinControl* parent, const std::string& name, int left, double min, double max,
                    double value, int maxLength) {
    auto* e = Make<TRealSpinEdit>(owner, parent, name, left, 8, 14 + 10 * maxLength, 21);
    e->SetPrecision(0);
    e->SetMinValue(min);
    e->SetMaxValue(max);
    e->SetMaxLength(maxLength);
    e->SetValue(value);
    return e;
}

}  // namespace

TPodgladForm::TPodgladForm(TReportContext& context, TComponent* owner) : TForm(owner), context_(context) {
    SetName("PodgladForm");
    SetCaption("Podgląd wydruku");
    SetBounds(40, 40, 900, 700);
    // Centred over most of the screen, as the reports' standard previews.
    const TRpEngine* engine = context.Services().Engine;
    // The engine's application goes first and the global one stands in for it; with neither, or
    // with an empty rectangle, the fixed bounds above stay.
    if (const TApplication* app = engine && engine->Application() ? engine->Application() : Application()) {
        const TRect r = ReportPreviewBounds(app->Screen().WorkAreaWidth(), app->Screen().WorkAreaHeight());
        if (r.Width() > 0) SetBounds(r.Left, r.Top, r.Width(), r.Height());
    }
    PodgladPanel = Make<TPanel>(this, this, "PodgladPanel", 0, 0, 900, 38);
    PodgladPanel->SetAlign(alTop);
    PodgladPanel->SetCaption("");
    PodgladStronaLabel = Make<TLabel>(this, PodgladPanel, "PodgladStronaLabel", 8, 12, 40, 15);
    PodgladStronaLabel->SetCaption("Strona");
    // The range is 1 to 1 until Attach brings a printer and RefreshToolBar sets the real page
    // count.
    PodgladStronaRealSpinEdit = Spin(this, PodgladPanel, "PodgladStronaRealSpinEdit", 52, 1, 1, 1, 2);
    PodgladStronaPierwszaSpeedButton =
        Make<TSpeedButton>(this, PodgladPanel, "PodgladStronaPierwszaSpeedButton", 100, 7, 25, 24);
    PodgladStronaPoprzedniaSpeedButton =
        Make<TSpeedButton>(this, PodgladPanel, "PodgladStronaPoprzedniaSpeedButton", 126, 7, 25, 24);
    PodgladStronaNastepnaSpeedButton =
        Make<TSpeedButton>(this, PodgladPanel, "PodgladStronaNastepnaSpeedButton", 152, 7, 25, 24);
    PodgladStronaOstatniaSpeedButton =
        Make<TSpeedButton>(this, PodgladPanel, "PodgladStronaOstatniaSpeedButton", 178, 7, 25, 24);
    PodgladStronaPierwszaSpeedButton->SetCaption("|<");
    PodgladStronaPoprzedniaSpeedButton->SetCaption("<");
    PodgladStronaNastepnaSpeedButton->SetCaption(">");
    PodgladStronaOstatniaSpeedButton->SetCaption(">|");
    PodgladPowiekszenieLabel = Make<TLabel>(this, PodgladPanel, "PodgladPowiekszenieLabel", 215, 12, 75, 15);
    PodgladPowiekszenieLabel->SetCaption("Powiększenie");
    PodgladPowiekszenieRealSpinEdit = Spin(this, PodgladPanel, "PodgladPowiekszenieRealSpinEdit", 295, 10, 500, 100, 3);
    PodgladPowiekszenieStronaLabel =
        Make<TLabel>(this, PodgladPanel, "PodgladPowiekszenieStronaLabel", 350, 12, 60, 15);
    PodgladPowiekszenieStronaLabel->SetCaption("Strona");
    PodgladPowiekszenie100Label = Make<TLabel>(this, PodgladPanel, "PodgladPowiekszenie100Label", 415, 12, 40, 15);
    PodgladPowiekszenie100Label->SetCaption("100%");
    PodgladPowiekszenieSzerokoscLabel =
        Make<TLabel>(this, PodgladPanel, "PodgladPowiekszenieSzerokoscLabel", 460, 12, 70, 15);
    PodgladPowiekszenieSzerokoscLabel->SetCaption("Szerokość");
    PodgladKopieLabel = Make<TLabel>(this, PodgladPanel, "PodgladKopieLabel", 545, 12, 40, 15);
    PodgladKopieLabel->SetCaption("Kopie");
    PodgladKopieRealSpinEdit = Spin(this, PodgladPanel, "PodgladKopieRealSpinEdit", 585, 1, 99, 1, 2);
    PodgladUstawieniaDrukarkiSpeedButton =
        Make<TSpeedButton>(this, PodgladPanel, "PodgladUstawieniaDrukarkiSpeedButton", 640, 7, 25, 24);
    PodgladUstawieniaDrukarkiSpeedButton->SetVisible(false);
    PodgladDrukujSpeedButton = Make<TSpeedButton>(this, PodgladPanel, "PodgladDrukujSpeedButton", 670, 7, 70, 24);
    PodgladDrukujSpeedButton->SetCaption("&Drukuj");
    PodgladZamknijSpeedButton = Make<TSpeedButton>(this, PodgladPanel, "PodgladZamknijSpeedButton", 745, 7, 80, 24);
    PodgladZamknijSpeedButton->SetCaption("Za&mknij");
    PodgladRpPreview = new TRpPreview(this);
    PodgladRpPreview->SetName("PodgladRpPreview");
    PodgladRpPreview->SetParent(this);
    PodgladRpPreview->SetAlign(alClient);

    // Handlers are connected after the edits got their first values, so building the form does not
    // call them before the preview exists.
    PodgladStronaRealSpinEdit->OnChange = [this](TObject&) { StronaChange(); };
    PodgladStronaPierwszaSpeedButton->OnClick = [this](TObject&) { PierwszaClick(); };
    PodgladStronaPoprzedniaSpeedButton->OnClick = [this](TObject&) { PoprzedniaClick(); };
    PodgladStronaNastepnaSpeedButton->OnClick = [this](TObject&) { NastepnaClick(); };
    PodgladStronaOstatniaSpeedButton->OnClick = [this](TObject&) { OstatniaClick(); };
    PodgladPowiekszenieRealSpinEdit->OnChange = [this](TObject&) { PowiekszenieChange(); };
    PodgladPowiekszenieStronaLabel->OnClick = [this](TObject&) { PowiekszenieStronaClick(); };
    PodgladPowiekszenie100Label->OnClick = [this](TObject&) { Powiekszenie100Click(); };
    PodgladPowiekszenieSzerokoscLabel->OnClick = [this](TObject&) { PowiekszenieSzerokoscClick(); };
    PodgladKopieRealSpinEdit->OnChange = [this](TObject&) { KopieChange(); };
    PodgladUstawieniaDrukarkiSpeedButton->OnClick = [this](TObject&) { UstawieniaDrukarkiClick(); };
    PodgladDrukujSpeedButton->OnClick = [this](TObject&) { DrukujClick(); };
    PodgladZamknijSpeedButton->OnClick = [this](TObject&) { ZamknijClick(); };

    if (TLanguage* language = context_.Services().Language) {
        // Comes after all controls are made, since the translation is given the whole form.
        language->TranslateForm(*this);
        // The page, zoom and copies take only their ranges.
        if (auto* app = dynamic_cast<TApplication*>(context_.Services().Owner); app && app->Dialogs())
            RefuseOutOfRangeInputs(*this, *language, *app->Dialogs());
    }
    // Registered as the last step: a constructor that throws earlier leaves no pointer to a
    // half-built form in the context.
    context_.PodgladForm = this;
}

TPodgladForm::~TPodgladForm() {
    // The context may point to another form by now, and that entry has to stay.
    if (context_.PodgladForm == this) context_.PodgladForm = nullptr;
}

int TPodgladForm::PageCount() const {
    TRpPrinter* p = PodgladRpPreview->RpPrinter();
    return p ? p->PageCount() : 0;
}

// The tool bar is refreshed after the attachment because it reads pages, zoom and copies from the
// new printer.
void TPodgladForm::Attach(TRpPrinter& printer) {
    PodgladRpPreview->AttachPrinter(&printer);
    RefreshToolBar();
}

// Copies the preview's state into the edits. The scope holds refreshing_ true until the method
// returns, so the values set here do not come back as page, zoom or copy changes.
void TPodgladForm::RefreshToolBar() {
    TValueScope refreshing(refreshing_, true);
    const int pages = PageCount();
    // No printer counts as 0 pages; like a single page it leaves nothing to choose, so the edit is
    // fixed at 1 and disabled.
    if (pages < 2) {
        PodgladStronaRealSpinEdit->SetMinValue(1);
        PodgladStronaRealSpinEdit->SetMaxValue(1);
        PodgladStronaRealSpinEdit->SetValue(1);
        PodgladStronaRealSpinEdit->SetEnabled(false);
    } else {
        PodgladStronaRealSpinEdit->SetMinValue(1);
        // The new maximum has to be in place before the value: after a one-page report the old
        // limit of 1 would not admit page 5.
        PodgladStronaRealSpinEdit->SetMaxValue(pages);
        PodgladStronaRealSpinEdit->SetValue(PodgladRpPreview->GetPageNumber());
        PodgladStronaRealSpinEdit->SetEnabled(true);
    }
    PodgladPowiekszenieRealSpinEdit->SetValue(PodgladRpPreview->GetZoom());
    if (TRpPrinter* p = PodgladRpPreview->RpPrinter()) PodgladKopieRealSpinEdit->SetValue(p->GetCopies());
}

void TPodgladForm::ShowEditPage() {
    PodgladRpPreview->SetPageNumber(static_cast<int>(std::lround(PodgladStronaRealSpinEdit->GetValue())));
}

void TPodgladForm::StronaChange() {
    if (!refreshing_) ShowEditPage();
}

void TPodgladForm::PierwszaClick() {
    PodgladStronaRealSpinEdit->SetValue(1);
    // Called outright, because an edit that already holds 1 may report no change.
    ShowEditPage();
}

void TPodgladForm::PoprzedniaClick() {
    const double v = PodgladStronaRealSpinEdit->GetValue();
    if (v > 1) PodgladStronaRealSpinEdit->SetValue(v - 1);
    ShowEditPage();
}

void TPodgladForm::NastepnaClick() {
    const double v = PodgladStronaRealSpinEdit->GetValue();
    // On page 3 of 3 the edit stays at 3; without a printer the count is 0 and the value is left
    // alone too.
    if (v < PageCount()) PodgladStronaRealSpinEdit->SetValue(v + 1);
    ShowEditPage();
}

void TPodgladForm::OstatniaClick() {
    // Without pages PageCount is 0, and the maximum with 1 keeps the edit inside its range.
    PodgladStronaRealSpinEdit->SetValue(std::max(1, PageCount()));
    ShowEditPage();
}

void TPodgladForm::PowiekszenieChange() {
    if (!refreshing_)
        PodgladRpPreview->SetZoom(static_cast<int>(std::lround(PodgladPowiekszenieRealSpinEdit->GetValue())));
}

// The preview works out the zoom itself, so the tool bar is refreshed afterwards to show the
// resulting percentage.
void TPodgladForm::PowiekszenieStronaClick() {
    PodgladRpPreview->ZoomToFit();
    RefreshToolBar();
}

void TPodgladForm::Powiekszenie100Click() {
    PodgladRpPreview->SetZoom(100);
    RefreshToolBar();
}

void TPodgladForm::PowiekszenieSzerokoscClick() {
    PodgladRpPreview->ZoomToWidth();
    RefreshToolBar();
}

void TPodgladForm::KopieChange() {
    if (refreshing_) return;
    if (TRpPrinter* p = PodgladRpPreview->RpPrinter())
        p->SetCopies(static_cast<int>(std::lround(PodgladKopieRealSpinEdit->GetValue())));
}

void TPodgladForm::UstawieniaDrukarkiClick() {
    TRpPrinter* p = PodgladRpPreview->RpPrinter();
    if (!p) return;
    // Disabled while the setup runs, so a second click cannot start it again.
    PodgladUstawieniaDrukarkiSpeedButton->SetEnabled(false);
    p->PrintSetup();
    PodgladUstawieniaDrukarkiSpeedButton->SetEnabled(true);
    // The setup may have changed the number of copies. It is read back under the guard, so that
    // KopieChange does not write it to the printer again.
    TValueScope refreshing(refreshing_, true);
    PodgladKopieRealSpinEdit->SetValue(p->GetCopies());
}

void TPodgladForm::DrukujClick() {
    TRpPrinter* p = PodgladRpPreview->RpPrinter();
    if (!p) return;
    PodgladDrukujSpeedButton->SetEnabled(false);
    try {
        p->Print();
    } catch (...) {
        // A failed print must not leave the button disabled; the exception itself goes on to the
        // caller.
        PodgladDrukujSpeedButton->SetEnabled(true);
        throw;
    }
    PodgladDrukujSpeedButton->SetEnabled(true);
}

void TPodgladForm::ZamknijClick() { Close(); }

// The form only borrows the printer, so it is detached here, before the form goes away. The action
// is set after the base class has run, so caFree is what the caller gets and the form is freed
// instead of hidden.
void TPodgladForm::DoClose(TCloseAction& action) {
    TForm::DoClose(action);
    context_.MeasuringBarReset();
    PodgladRpPreview->AttachPrinter(nullptr);
    action = caFree;
}

// A window that is still open is used again, so a second report takes the place of the first one
// in it. The window stays open after the return, and the printer has to live until DoClose
// detaches it or another one is attached.
bool ShowReportPreview(TReportContext& context, TRpPrinter& printer) {
    TPodgladForm* created = nullptr;
    try {
        TPodgladForm* form = context.PodgladForm;
        if (!form) form = created = new TPodgladForm(context, context.Services().Owner);
        form->Attach(printer);
        form->Show();
        return true;
    } catch (...) {
        // Only a form made by this call is deleted, and its destructor takes it out of the
        // context; for an earlier window created is null and the delete does nothing.
        delete created;
        return false;
    }
}

}  // namespace qmx
