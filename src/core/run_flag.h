// The run flag: a measurement run is in progress. One value for the whole
// program, held by the acquisition state (link/acquisition_state.h), whose
// threads read it for every frame; the window's state (core/main_state.h)
// reaches the same value through a flag made over it. The pages, the menus
// and the handlers read it and change it here, and so does the signal
// thread's device check when it ends a run.
//
// A flag made alone keeps its own value: a window state without a link (the
// tests of the window-free layers) runs on that.
#pragma once

#include <atomic>

namespace qmx {

class TRunFlag {
public:
    TRunFlag() = default;
    // A flag over another's value: both read and change that one value.
    explicit TRunFlag(TRunFlag& shared) : value_(shared.value_) {}
    TRunFlag(const TRunFlag&) = delete;
    TRunFlag& operator=(const TRunFlag&) = delete;

    bool Running() const { return value_->load(); }
    // Returns whether a run was in progress before.
    bool Set(bool running) { return value_->exchange(running); }

private:
    std::atomic<bool> own_{false};
    std::atomic<bool>* value_ = &own_;
};

}  // namespace qmx
