// The shared progress window of long stream operations: a borderless,
// always-on-top percentage bar centred on the screen. The stream readers and
// writers drive it through IProgress; nothing that goes wrong with the window
// reaches them.
#pragma once

#include <memory>

#include "core/collections.h"
#include "platform/controls/forms.h"

namespace qmx {

class TGradientProgressBar;

class TKomunikatForm : public TForm {
    QMX_DECLARE_CLASS(TKomunikatForm)
public:
    explicit TKomunikatForm(TComponent* owner);
    ~TKomunikatForm() override;

    TGradientProgressBar* ProgressBar = nullptr;
};

// ShowProgressWindow / StepProgressWindow / CloseProgressWindow over one
// window owned by the application. Showing disables the main window,
// closing enables it again and frees the window. Window thread only.
class TProgressWindow : public IProgress {
public:
    explicit TProgressWindow(TApplication& app);
    ~TProgressWindow() override;
    TProgressWindow(const TProgressWindow&) = delete;
    TProgressWindow& operator=(const TProgressWindow&) = delete;

    // Creates the window when it is not open, ranges the bar 0..
    // ProgressMaximum(count) and shows it (not modal). A failure frees the
    // window and is not passed on.
    void Show(int count) override;
    // One step of the bar while the window is open; nothing otherwise.
    void Step() override;
    // Closes and frees the window when it is open.
    void Close() override;
    // Lets the window system handle what is pending.
    void ProcessMessages() override;

    // The open window (nullptr: none).
    TKomunikatForm* Form() const;

private:
    void EnableMainForm();

    TApplication& app_;
    std::unique_ptr<TFormSlot<TKomunikatForm>> slot_;
    // The main window this window disabled (enabled again on close).
    TCustomForm* disabledMain_ = nullptr;
};

}  // namespace qmx
