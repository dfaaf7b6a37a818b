/*
 * Holds back an operation's notice and bar until the delay has passed, checking the clock only
 * when the operation calls Step or ProcessMessages. Lists and steps are counted while hidden, so
 * the bar can catch up when it appears. Once shown_ is set it stays set, and later lists open
 * their bar at once. End is final: the other calls then return without effect.
 */
#include "core/delayed_progress.h"

#include <utility>

namespace qmx {

// started_ calls the member nowMs_, as the parameter is already moved from; nowMs_ must stay
// declared before it.
TDelayedProgress::TDelayedProgress(std::function<int64_t()> nowMs, IDelayedProgressView* view, IProgress* bar,
                                   int64_t delayMs)
    : nowMs_(std::move(nowMs)), view_(view), bar_(bar), delayMs_(delayMs), started_(nowMs_()) {
    if (view_) view_->ProgressRuns(this);
}

TDelayedProgress::~TDelayedProgress() { End(); }

void TDelayedProgress::End() {
    if (ended_) return;
    // Set first, so a call arriving from the view or bar below does nothing.
    ended_ = true;
    if (barShown_) bar_->Close();
    barShown_ = false;
    inList_ = false;
    if (!view_) return;
    if (shown_) view_->ShowProgressNotice(false);
    view_->ProgressRuns(nullptr);
}

void TDelayedProgress::Show(int count) {
    if (ended_) return;
    if (barShown_) bar_->Close();
    barShown_ = false;
    inList_ = true;
    count_ = count;
    steps_ = 0;
    if (shown_ && bar_) {
        bar_->Show(count_);
        barShown_ = true;
    }
}

void TDelayedProgress::ShowWhenDue(int64_t now) {
    // With a start at 5000 and a delay of 1000, 5999 shows nothing and 6000 shows.
    if (shown_ || now - started_ < delayMs_) return;
    shown_ = true;
    if (view_) view_->ShowProgressNotice(true);
    if (bar_ && inList_) {
        bar_->Show(count_);
        barShown_ = true;
        // The bar starts where the list has got to.
        for (int i = 0; i < steps_; ++i) bar_->Step();
    }
}

void TDelayedProgress::Pass(int64_t now) {
    // Stamped before the messages run, so a step made from within them is held to the interval.
    lastMessages_ = now;
    if (view_) view_->PassMessages();
    else if (bar_) bar_->ProcessMessages();
}

void TDelayedProgress::StopWhenAsked() {
    if (!view_ || !view_->StopRequested()) return;
    stopped_ = true;
    throw EProgressStopped();
}

void TDelayedProgress::Step() {
    if (ended_) return;
    if (inList_) ++steps_;
    const int64_t now = nowMs_();
    if (!shown_) {
        ShowWhenDue(now);
        // The step that first shows the progress passes messages at once, without waiting for the
        // interval.
        if (!shown_) return;
    } else {
        if (barShown_) bar_->Step();
        if (now - lastMessages_ < kMessagesEveryMs) return;
    }
    Pass(now);
    StopWhenAsked();
}

void TDelayedProgress::Close() {
    if (ended_) return;
    if (barShown_) bar_->Close();
    barShown_ = false;
    inList_ = false;
}

void TDelayedProgress::ProcessMessages() {
    if (ended_) return;
    const int64_t now = nowMs_();
    const bool wasShown = shown_;
    ShowWhenDue(now);
    if (!shown_ || (wasShown && now - lastMessages_ < kMessagesEveryMs)) return;
    Pass(now);
    StopWhenAsked();
}

}  // namespace qmx
