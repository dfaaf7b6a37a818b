#include "core/delayed_progress.h"

#include <utility>

namespace qmx {

void TDelayedProgress::Show(int count) {
    if (running_) Close();
    running_ = true;
    shown_ = false;
    count_ = count;
    steps_ = 0;
    started_ = nowMs_();
}

void TDelayedProgress::ShowWhenDue() {
    if (!running_ || shown_ || nowMs_() - started_ < delayMs_) return;
    shown_ = true;
    sink_.Show(count_);
    // The bar starts where the list has got to.
    for (int i = 0; i < steps_; ++i) sink_.Step();
}

void TDelayedProgress::Step() {
    if (!running_) return;
    ++steps_;
    if (shown_) sink_.Step();
    else ShowWhenDue();
}

void TDelayedProgress::Close() {
    if (shown_) sink_.Close();
    running_ = false;
    shown_ = false;
}

void TDelayedProgress::ProcessMessages() {
    ShowWhenDue();
    sink_.ProcessMessages();
}

}  // namespace qmx
