// The run flag: a measurement run is in progress. One value for the whole
// program, held by the acquisition state (link/acquisition_state.h), whose
// threads read it for every frame; the window's state (core/main_state.h)
// reaches the same value through a flag made over it. The pages, the menus
// and the handlers read it and change it here, and so does the signal
// thread's device check when it ends a run.
//
// A run the device check ends (the link lost, the signal too low) is cut:
// the acquisition stops at once, but the page that measures still has to
// finish it (its results, its menus, its header stamp). The flag remembers
// the cut until the window starts or ends a run, so the page's finish can
// still run, and its Start/Stop button still stops what it names.
//
// A flag made alone keeps its own value: a window state without a link (the
// tests of the window-free layers) runs on that.
#pragma once

#include <atomic>
#include <cstdint>

namespace qmx {

class TRunFlag {
public:
    TRunFlag() = default;
    // A flag over another's value: both read and change that one value.
    explicit TRunFlag(TRunFlag& shared) : value_(shared.value_) {}
    TRunFlag(const TRunFlag&) = delete;
    TRunFlag& operator=(const TRunFlag&) = delete;

    bool Running() const { return value_->load() == kRunning; }
    // Starts or ends a run (the window's decision, which settles a cut).
    // Returns whether a run was in progress before.
    bool Set(bool running) { return value_->exchange(running ? kRunning : kStopped) == kRunning; }
    // The acquisition ended the run without the window: true when one was
    // in progress, which is then cut.
    bool Cut() {
        uint8_t running = kRunning;
        return value_->compare_exchange_strong(running, kCut);
    }
    // A run was cut and its page has not finished it yet.
    bool WasCut() const { return value_->load() == kCut; }
    // A run the page has begun and not finished: running or cut. What a
    // Start/Stop button shows Stop for.
    bool Open() const { return value_->load() != kStopped; }

private:
    static constexpr uint8_t kStopped = 0, kRunning = 1, kCut = 2;
    std::atomic<uint8_t> own_{kStopped};
    std::atomic<uint8_t>* value_ = &own_;
};

}  // namespace qmx
