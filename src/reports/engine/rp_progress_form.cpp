/*
 * Builds the small progress window in code and keeps it current: ProgressChanged copies the page
 * printer's percentage into the bar and the label, then lets the message queue run. A press on
 * Cancel is handled in that queue run and reaches the page printer through RpPrinter, which may be
 * null, in which case both handlers do nothing.
 */
#include "reports/engine/rp_progress_form_p.h"

#include <string>

#include "platform/controls/comctrls.h"
#include "platform/controls/stdctrls.h"
#include "reports/engine/rp_printer.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TRpProgressForm, TForm)
QMX_END_CLASS()
// clang-format on

TRpProgressForm::TRpProgressForm(TComponent* owner) : TForm(owner) {
    SetName("RpProgressForm");
    SetCaption("Printing progress");
    SetBorderStyle(bsDialog);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetClientWidth(149);
    SetClientHeight(97);

    Gauge = MakeControl<TProgressBar>(this, this, "Gauge", 16, 18, 114, 16);
    Gauge->SetMin(0);
    Gauge->SetMax(100);
    Gauge->SetPosition(0);

    Info = MakeControl<TLabel>(this, this, "Info", 0, 44, 145, 13);
    Info->SetAutoSize(false);
    Info->SetAlignment(taCenter);
    Info->SetCaption(std::string());

    CancelButton = MakeControl<TButton>(this, this, "CancelButton", 36, 68, 75, 25);
    CancelButton->SetCaption("Cancel");
    CancelButton->OnClick = [this](TObject& s) { CancelButtonClick(s); };
}

TRpProgressForm::~TRpProgressForm() = default;

void TRpProgressForm::ProgressChanged(int) {
    if (!RpPrinter) return;
    const int p = RpPrinter->GetProgress();
    // At 35 or 40 the window is updated and the queue runs; at 37 neither happens, so Cancel waits
    // for the next multiple of 5.
    if (p % 5 != 0) return;
    Gauge->SetPosition(p);
    Info->SetCaption(std::to_string(p) + "% " + " Completed");
    RpPrinter->Engine().ProcessMessages();
}

void TRpProgressForm::PagesAvailable(int) {}

void TRpProgressForm::CancelButtonClick(TObject&) {
    // A page printer without a report: only the page printer stops.
    if (RpPrinter) RpPrinter->Cancel();
}

}  // namespace qmx
