// A mode switch the window's state and the acquisition threads share: one
// value, held by the acquisition state (link/acquisition_state.h), whose
// signal thread reads it for every frame; the window's state
// (core/main_state.h) reaches the same value through a switch made over it.
// The pages change it with Set, and the thread reads at once what the page
// shows: no copy is kept in step by hand.
//
// A switch made alone keeps its own value: a window state without a link
// (the tests of the window-free layers) runs on that.
//
// Read from any thread; written on the window thread.
#pragma once

#include <atomic>

namespace qmx {

template <class T>
class TSharedValue {
public:
    TSharedValue() = default;
    explicit TSharedValue(T initial) : own_(initial) {}
    // A switch over another's value: both read and change that one value.
    explicit TSharedValue(TSharedValue& shared) : value_(shared.value_) {}
    TSharedValue(const TSharedValue&) = delete;
    TSharedValue& operator=(const TSharedValue&) = delete;

    T Get() const { return value_->load(); }
    // Read as the value itself, as an atomic is.
    operator T() const { return Get(); }
    void Set(T value) { value_->store(value); }

private:
    std::atomic<T> own_{};
    std::atomic<T>* value_ = &own_;
};

}  // namespace qmx
