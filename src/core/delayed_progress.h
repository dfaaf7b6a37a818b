// The progress of an operation that is usually quick, such as opening a
// measurement file: nothing is shown until it has run for a while
// (kProgressDelayMs since it began); then the window shows that it works
// (a wait cursor and a status line naming the file, and the progress bar
// when one is given, at the position reached) until the operation ends,
// fails or is cancelled. From then on its steps let the window system
// handle what is pending, at most every kMessagesEveryMs, so the window
// repaints and the operator can still close the program: a close asked for
// meanwhile stops the operation at its next step. A short operation shows
// nothing and passes no messages of its own.
//
// It is the readers' progress (their lists' Show, Step and Close) and the
// operation steps it between its stages. Window-free: the clock, the notice
// and the bar are injected. Window thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "core/collections.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

// How long an operation runs before its progress is shown.
inline constexpr int64_t kProgressDelayMs = 1000;

// What the window shows of a long operation.
class IDelayedProgressView {
public:
    virtual ~IDelayedProgressView() = default;
    // The operation began, with its progress (so that stages the operation
    // does not see can step it), or ended (null), shown or not.
    virtual void ProgressRuns(IProgress* running) {}
    // The wait cursor and the status line, or neither.
    virtual void ShowProgressNotice(bool shown) = 0;
    // Lets the window system handle what is pending.
    virtual void PassMessages() = 0;
    // The operator asked to close the program (or to stop) meanwhile.
    virtual bool StopRequested() const { return false; }
};

// Thrown out of a step of an operation the operator stopped.
class EProgressStopped : public Exception {
public:
    EProgressStopped() : Exception("The operation was stopped") {}
};

class TDelayedProgress : public IProgress {
public:
    static constexpr int64_t kMessagesEveryMs = 100;

    // nowMs: a steady clock in milliseconds; the delay counts from here.
    // view and bar may each be null.
    TDelayedProgress(std::function<int64_t()> nowMs, IDelayedProgressView* view, IProgress* bar = nullptr,
                     int64_t delayMs = kProgressDelayMs);
    // Only the bar: the earlier form of the readers' delayed bar.
    TDelayedProgress(IProgress& bar, std::function<int64_t()> nowMs, int64_t delayMs = kProgressDelayMs)
        : TDelayedProgress(std::move(nowMs), nullptr, &bar, delayMs) {}
    // Ends the operation (End).
    ~TDelayedProgress() override;
    TDelayedProgress(const TDelayedProgress&) = delete;
    TDelayedProgress& operator=(const TDelayedProgress&) = delete;

    // A list of count items begins (the bar's range once shown).
    void Show(int count) override;
    // One step of the list, or of the operation between its stages: shows the
    // progress once due, passes messages while shown; EProgressStopped when
    // the operator asked to stop.
    void Step() override;
    // The list has ended: its bar closes. The notice stays until End.
    void Close() override;
    // The readers' pause for messages: shows when due and passes them always.
    void ProcessMessages() override;

    // Takes the notice and the bar away; later steps do nothing. Also on a
    // failure, through the destructor.
    void End();

    bool Shown() const { return shown_; }
    // A step found the stop request (and threw).
    bool Stopped() const { return stopped_; }

private:
    void ShowWhenDue(int64_t now);
    void Pass(int64_t now);
    void StopWhenAsked();

    std::function<int64_t()> nowMs_;
    IDelayedProgressView* view_;
    IProgress* bar_;
    int64_t delayMs_;
    int64_t started_;
    int64_t lastMessages_ = 0;
    bool ended_ = false;
    bool shown_ = false;
    bool stopped_ = false;
    // The list running (the bar follows it once shown).
    bool inList_ = false;
    bool barShown_ = false;
    int count_ = 0;
    int steps_ = 0;
};

}  // namespace qmx
