// A clock whose time runs kScale times faster than real time: sleeps and
// event waits take 1/kScale of what they say, tick counts grow kScale times
// as fast. The link's fixed waits (start-up requests, link-loss time-outs)
// pass quickly while replies over real threads and devices still come well
// inside them. A test may hold the tick count and step it itself: what is
// judged on the tick count (a reading's age, a row's interval, a link's
// silence) then waits for the test, however slowly the machine runs, and the
// waits of the threads take real time meanwhile.
//
// A test may also let it run at the pace of real time for a while
// (RealTime): a run over a head on its own clock then judges the head's
// answers and silences as a program does on a real machine, where a loaded
// computer that keeps the head's threads waiting for a tenth of a second
// neither misses an acknowledgement nor runs the signal unit's miss count
// out under a healthy head.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/rtl/threads.h"

namespace qmx::test {

template <int64_t kScale>
class TScaledClock : public IClock {
public:
    uint64_t TickCount() override {
        std::lock_guard<std::mutex> lock(mutex_);
        return held_ ? heldTick_ : Running();
    }
    // The tick count stands still until Step or Release.
    void Hold() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!held_) heldTick_ = Running();
        held_ = true;
    }
    void Step(uint64_t ms) {
        std::lock_guard<std::mutex> lock(mutex_);
        heldTick_ += ms;
    }
    // Runs on from where it was held.
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!held_) return;
        held_ = false;
        Rebase(heldTick_);
    }
    // On: from now on at the pace of real time; off: kScale times as fast
    // again. The tick count runs on from where it is.
    void RealTime(bool on) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!held_) Rebase(Running());
        scale_ = on ? 1 : kScale;
    }
    TDateTime Now() override { return now_.load(); }
    // The date and time Now() answers from here on (a fixed day until then).
    void SetNow(TDateTime now) { now_ = now; }
    void Sleep(int64_t ms) override { std::this_thread::sleep_for(std::chrono::microseconds(ms * 1000 / Pace())); }
    TWaitResult WaitForEvent(TSimpleEvent& event, int64_t timeoutMs) override {
        return event.WaitFor(timeoutMs < 0 ? kInfinite : timeoutMs / Pace());
    }

private:
    // How many times faster than real time the waits pass.
    int64_t Pace() {
        std::lock_guard<std::mutex> lock(mutex_);
        return held_ ? 1 : scale_;
    }
    uint64_t Running() const {
        const auto real = std::chrono::steady_clock::now() - baseReal_;
        return baseTick_ + uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(real).count() * scale_ / 1000);
    }
    void Rebase(uint64_t tick) {
        baseTick_ = tick;
        baseReal_ = std::chrono::steady_clock::now();
    }

    std::mutex mutex_;
    bool held_ = false;
    uint64_t heldTick_ = 0;
    int64_t scale_ = kScale;
    uint64_t baseTick_ = 1000;  // the tick count at baseReal_
    std::chrono::steady_clock::time_point baseReal_ = std::chrono::steady_clock::now();
    std::atomic<TDateTime> now_{45000.5};
};

}  // namespace qmx::test
