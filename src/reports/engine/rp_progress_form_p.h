// The report engine's progress window: a bar and a Cancel button shown
// while a page printer prints (or a report generates) without a preview.
// It shows the page printer's stored progress at every multiple of 5 and
// lets the window queue run so that Cancel is seen between two pages.
//
// Window thread. Created, shown, hidden and freed by the page printer (or
// the report) whose progress it shows; it does not own that page printer.
// Not the application's file-operation progress window: the two share
// nothing.
#pragma once

#include <memory>

#include "platform/controls/forms.h"
#include "reports/engine/rp_engine.h"

namespace qmx {

class TButton;
class TLabel;
class TProgressBar;

class TRpProgressForm : public TForm, public IRpProgressTarget {
    QMX_DECLARE_CLASS(TRpProgressForm)
public:
    explicit TRpProgressForm(TComponent* owner);
    ~TRpProgressForm() override;

    TProgressBar* Gauge = nullptr;  // 0..100
    TLabel* Info = nullptr;
    TButton* CancelButton = nullptr;
    // The page printer whose progress is shown; set by the creator.
    TRpPrinter* RpPrinter = nullptr;

    // IRpProgressTarget: the percentage shown is the page printer's own.
    void ProgressChanged(int percent) override;
    void PagesAvailable(int pages) override;
    std::weak_ptr<void> TargetToken() const override { return AliveToken(); }

private:
    void CancelButtonClick(TObject& sender);
};

}  // namespace qmx
