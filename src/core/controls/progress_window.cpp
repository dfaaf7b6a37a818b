#include "core/controls/progress_window.h"

#include "core/controls/display_controls.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TKomunikatForm, TForm)
QMX_END_CLASS()
// clang-format on

TKomunikatForm::TKomunikatForm(TComponent* owner) : TForm(owner) {
    SetName("KomunikatForm");
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetClientWidth(320);
    SetClientHeight(28);
    ProgressBar = new TGradientProgressBar(this);
    ProgressBar->SetName("ProgressBar");
    ProgressBar->SetParent(this);
    ProgressBar->SetAlign(alClient);
    ProgressBar->SetPercentage(true);
    ProgressBar->SetPosTextSuffix("%");
    // Closed by the operator (the window has no close box, but the keyboard
    // can still close it): it goes away as when the program closes it.
    OnClose = [](TObject&, TCloseAction& action) { action = caFree; };
}

TKomunikatForm::~TKomunikatForm() = default;

TProgressWindow::TProgressWindow(TApplication& app)
    : app_(app), slot_(std::make_unique<TFormSlot<TKomunikatForm>>([&app] { return new TKomunikatForm(&app); })) {}

TProgressWindow::~TProgressWindow() { Close(); }

TKomunikatForm* TProgressWindow::Form() const {
    TKomunikatForm* form = slot_->Form();
    return form && !form->Releasing() ? form : nullptr;
}

void TProgressWindow::Show(int count) {
    try {
        if (slot_->Form() && slot_->Form()->Releasing()) slot_->Free();
        TKomunikatForm& form = slot_->Open();
        form.ProgressBar->SetMin(0);
        form.ProgressBar->SetMax(ProgressMaximum(count));
        form.ProgressBar->SetPosition(0);
        TCustomForm* main = app_.MainForm();
        if (main && main != &form && main->GetEnabled() && !disabledMain_) {
            main->SetEnabled(false);
            disabledMain_ = main;
        }
        form.Show();
    } catch (...) {
        // The stream operation goes on without a progress display.
        try {
            slot_->Free();
        } catch (...) {}
        EnableMainForm();
    }
}

void TProgressWindow::Step() {
    try {
        if (TKomunikatForm* form = Form()) form->ProgressBar->SetPosition(form->ProgressBar->GetPosition() + 1);
    } catch (...) {}
}

void TProgressWindow::Close() {
    try {
        slot_->Free();
    } catch (...) {}
    EnableMainForm();
}

void TProgressWindow::ProcessMessages() {
    try {
        app_.ProcessMessages();
    } catch (...) {}
}

void TProgressWindow::EnableMainForm() {
    TCustomForm* main = disabledMain_;
    disabledMain_ = nullptr;
    // Only a main window that still exists.
    if (main && main == app_.MainForm() && app_.Screen().FormExists(main)) main->SetEnabled(true);
}

}  // namespace qmx
