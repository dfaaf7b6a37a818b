// A clock whose time runs kScale times faster than real time: sleeps and
// event waits take 1/kScale of what they say, tick counts grow kScale times
// as fast. The link's fixed waits (start-up requests, link-loss time-outs)
// pass quickly while replies over real threads and devices still come well
// inside them.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/rtl/threads.h"

namespace qmx::test {

template <int64_t kScale>
class TScaledClock : public IClock {
public:
    uint64_t TickCount() override {
        const auto real = std::chrono::steady_clock::now() - start_;
        return 1000 + uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(real).count()) * kScale / 1000;
    }
    TDateTime Now() override { return now_.load(); }
    // The date and time Now() answers from here on (a fixed day until then).
    void SetNow(TDateTime now) { now_ = now; }
    void Sleep(int64_t ms) override { std::this_thread::sleep_for(std::chrono::microseconds(ms * 1000 / kScale)); }
    TWaitResult WaitForEvent(TSimpleEvent& event, int64_t timeoutMs) override {
        return event.WaitFor(timeoutMs < 0 ? kInfinite : timeoutMs / kScale);
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::atomic<TDateTime> now_{45000.5};
};

}  // namespace qmx::test
