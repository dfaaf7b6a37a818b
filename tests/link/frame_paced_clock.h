// A compressed clock that keeps the head's pace: it runs kScale times faster
// than real time while the program takes frames, and at the pace of real
// time, once paced, when `leadMs` of its own time have passed since the last frame
// (NoteFrame), until the next one.
//
// A head on its own (real) clock streams whatever the computer does. With a
// clock that always runs kScale times fast, the signal unit's miss count
// (11 waits of 510 ms) would run out after 0.56 s of the head's time
// (kScale 10), which a loaded computer spends without scheduling the head's
// or the program's threads now and then: the link was lost under a healthy
// head. Paced, a silent head still ends the link as with a real one, after
// about the miss count's time in real time.
//
// TickCount, Sleep and the time-outs of WaitForEvent all follow this time.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/rtl/threads.h"

namespace qmx::test {

template <int64_t kScale>
class TFramePacedClock final : public IClock {
public:
    explicit TFramePacedClock(int64_t leadMs = 300) : leadMs_(leadMs) {}

    // Pacing from now on (off: kScale throughout, as for the head's start-up,
    // whose replies are not frames).
    void Pace(bool on) {
        std::lock_guard<std::mutex> lock(mutex_);
        NowUsLocked();
        leadUs_ = on ? leadMs_ * 1000 : 0;
        frameUs_ = virtualUs_;
    }

    // A frame taken by the program (any thread).
    void NoteFrame() { frames_.fetch_add(1, std::memory_order_relaxed); }

    uint64_t TickCount() override { return 1000 + uint64_t(NowUs() / 1000); }
    TDateTime Now() override { return 45000.5; }
    void Sleep(int64_t ms) override {
        const int64_t deadline = NowUs() + ms * 1000;
        for (int64_t now = NowUs(); now < deadline; now = NowUs())
            std::this_thread::sleep_for(std::chrono::microseconds(Slice(deadline - now)));
    }
    TWaitResult WaitForEvent(TSimpleEvent& event, int64_t timeoutMs) override {
        if (timeoutMs < 0) return event.WaitFor(kInfinite);
        const int64_t deadline = NowUs() + timeoutMs * 1000;
        for (;;) {
            const int64_t now = NowUs();
            const int64_t realMs = now >= deadline ? 0 : std::max<int64_t>(1, Slice(deadline - now) / 1000);
            if (event.WaitFor(realMs) == TWaitResult::wrSignaled) return TWaitResult::wrSignaled;
            if (NowUs() >= deadline) return TWaitResult::wrTimeout;
        }
    }

private:
    // Real microseconds to wait for `us` of this clock, in short slices so
    // a change of pace is followed soon.
    static int64_t Slice(int64_t us) { return std::clamp<int64_t>(us / kScale, 50, 2000); }

    int64_t NowUs() {
        std::lock_guard<std::mutex> lock(mutex_);
        return NowUsLocked();
    }
    int64_t NowUsLocked() {
        const auto real = std::chrono::steady_clock::now();
        const int64_t realUs = std::chrono::duration_cast<std::chrono::microseconds>(real - lastReal_).count();
        lastReal_ = real;
        const uint64_t frames = frames_.load(std::memory_order_relaxed);
        if (frames != framesCounted_) {
            framesCounted_ = frames;
            frameUs_ = virtualUs_;
        }
        int64_t next = virtualUs_ + realUs * kScale;
        // Past the lead, real time only.
        if (leadUs_ > 0 && next > frameUs_ + leadUs_) next = std::max(frameUs_ + leadUs_, virtualUs_ + realUs);
        return virtualUs_ = next;
    }

    std::mutex mutex_;
    const int64_t leadMs_;
    int64_t leadUs_ = 0;  // 0: not paced
    int64_t virtualUs_ = 0;
    int64_t frameUs_ = 0;
    std::chrono::steady_clock::time_point lastReal_ = std::chrono::steady_clock::now();
    std::atomic<uint64_t> frames_{0};
    uint64_t framesCounted_ = 0;
};

}  // namespace qmx::test
