// What the main window shows of a long file open (TDelayedProgress): the
// wait cursor and, in the status line of the page shown, the notice naming
// the file. While the open lets messages through, the window repaints and
// takes a close (not the operator's mouse and keys): a close stops the open
// at its next step, and the window closes once the open has ended.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/delayed_progress.h"

namespace qmx {

class TApplication;
class TStatusBar;

class TOpenProgressNotice final : public IDelayedProgressView {
public:
    struct TInputs {
        std::function<std::string(std::string_view key)> Text;
        // The status line of the page shown now (null: none).
        std::function<TStatusBar*()> StatusBar;
        // Runs once a stopped open has ended (the window's close again).
        std::function<void()> AfterStop;
    };
    TOpenProgressNotice(TApplication& app, TInputs inputs);
    ~TOpenProgressNotice() override;

    // The file the next open reads; the view for that open.
    IDelayedProgressView* For(const std::string& fileName);

    // Asked by the window's close: true (and the open stops) while an open
    // runs; false when none does and the window may close.
    bool StopRunningOpen();
    // Steps the running open from a stage it does not see itself (the page's
    // rebuild); false when none runs.
    bool StepRunningOpen();

    void ProgressRuns(IProgress* running) override;
    void ShowProgressNotice(bool shown) override;
    void PassMessages() override;
    bool StopRequested() const override { return stop_; }

private:
    void Place();
    void Restore();

    TApplication& app_;
    TInputs in_;
    std::string fileName_;
    IProgress* running_ = nullptr;
    bool shown_ = false;
    bool stop_ = false;
    // The status line holding the notice and what it showed before.
    TStatusBar* bar_ = nullptr;
    bool barSimple_ = false;
    std::string barText_;
};

}  // namespace qmx
