// The progress of an operation that is usually quick: nothing is shown
// until it has run for a while (kProgressDelayMs); then the progress sink is
// shown at the position reached and follows it to the end. Pending messages
// are passed on all along, so the window keeps painting and answering the
// operator. Window-free: the clock and the sink are injected.
#pragma once

#include <cstdint>
#include <functional>

#include "core/collections.h"

namespace qmx {

// How long an operation runs before its progress is shown.
inline constexpr int64_t kProgressDelayMs = 1000;

class TDelayedProgress : public IProgress {
public:
    // nowMs: a steady clock in milliseconds.
    TDelayedProgress(IProgress& sink, std::function<int64_t()> nowMs, int64_t delayMs = kProgressDelayMs)
        : sink_(sink), nowMs_(std::move(nowMs)), delayMs_(delayMs) {}

    // A list of count items begins (the clock starts at the first one).
    void Show(int count) override;
    // One step of the list; shows the sink once the delay has passed.
    void Step() override;
    // The list has ended: the sink closes when it was shown.
    void Close() override;
    void ProcessMessages() override;

    bool Shown() const { return shown_; }

private:
    void ShowWhenDue();

    IProgress& sink_;
    std::function<int64_t()> nowMs_;
    int64_t delayMs_;
    int64_t started_ = 0;
    bool running_ = false;
    bool shown_ = false;
    int count_ = 0;
    int steps_ = 0;
};

}  // namespace qmx
