// The high-rate sample ring: one producer, one consumer, room checked per
// sample, and a consumer that never touches the producer's count.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "link/link_state.h"
#include "link/sample_buffer.h"

namespace qmx {
namespace {

std::vector<int32_t> Seq(int32_t from, size_t n) {
    std::vector<int32_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = from + static_cast<int32_t>(i);
    return v;
}

TEST(SampleBuffer, AFrameIsTakenBelowTheLimitAndNothingGoesPastTheRoom) {
    TSampleBuffer b(10);  // room for 11
    EXPECT_EQ(b.Capacity(), 11u);
    EXPECT_EQ(b.Append(Seq(0, 4).data(), 4), 4u);
    EXPECT_EQ(b.Append(Seq(4, 4).data(), 4), 4u);
    // 8 unread, below the limit: of four samples three fit.
    EXPECT_EQ(b.Append(Seq(8, 4).data(), 4), 3u);
    EXPECT_EQ(b.Count(), 11u);
    EXPECT_EQ(b.Append(Seq(0, 1).data(), 1), 0u);
    for (size_t i = 0; i < 11; ++i) EXPECT_EQ(b.At(i), static_cast<int32_t>(i));
    // At the limit exactly: a frame is refused although one place is free.
    b.Consume(1);
    EXPECT_EQ(b.Count(), 10u);
    EXPECT_EQ(b.Append(Seq(0, 1).data(), 1), 0u);
}

TEST(SampleBuffer, ConsumeAndResetMoveOnlyTheReadPositionAcrossTheWrap) {
    TSampleBuffer b(6);  // capacity 7
    int32_t next = 0;
    int32_t expected = 0;
    for (int round = 0; round < 50; ++round) {
        const auto v = Seq(next, 3);
        next += static_cast<int32_t>(b.Append(v.data(), 3));
        // Read two, leave the rest.
        const size_t take = std::min<size_t>(2, b.Count());
        for (size_t i = 0; i < take; ++i) EXPECT_EQ(b.At(i), expected + static_cast<int32_t>(i));
        b.Consume(take);
        expected += static_cast<int32_t>(take);
    }
    // Reset drops what is unread; the producer's next samples come next.
    b.Reset();
    EXPECT_EQ(b.Count(), 0u);
    const auto v = Seq(1000, 2);
    EXPECT_EQ(b.Append(v.data(), 2), 2u);
    EXPECT_EQ(b.At(0), 1000);
    EXPECT_EQ(b.At(1), 1001);
    b.Consume(99);  // at most what is there
    EXPECT_EQ(b.Count(), 0u);
}

TEST(SampleBuffer, LinkStateResetsClearTheBlockCounters) {
    TLinkState st;
    const auto v = Seq(0, 40);
    st.FftSamples.Append(v.data(), 40);
    st.FftBlockCounter = 120;
    st.DynamicSamples.Append(v.data(), 40);
    st.DynamicBlockCounter = 8;
    st.ResetFftSampleBuffer();
    EXPECT_EQ(st.FftSamples.Count(), 0u);
    EXPECT_EQ(st.FftBlockCounter.load(), 0);
    EXPECT_EQ(st.DynamicSamples.Count(), 40u);
    st.ResetDynamicSampleBuffer();
    EXPECT_EQ(st.DynamicSamples.Count(), 0u);
    EXPECT_EQ(st.DynamicBlockCounter.load(), 0);
    EXPECT_EQ(st.FftSamples.Limit(), kFftSampleLimit);
    EXPECT_EQ(st.DynamicSamples.Limit(), kDynamicSampleLimit);
}

// A producer appending frames of 40 and a consumer taking whatever is there
// (the dynamic measurement's way): every sample arrives once, in order, and
// nothing the producer stored is lost to the consumer's bookkeeping.
TEST(SampleBuffer, TwoThreadsLoseNothing) {
    TSampleBuffer b(1000);
    constexpr int32_t kTotal = 400000;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        int32_t next = 0;
        int32_t frame[40];
        while (next < kTotal) {
            const size_t n = std::min<int32_t>(40, kTotal - next);
            for (size_t i = 0; i < n; ++i) frame[i] = next + static_cast<int32_t>(i);
            const size_t stored = b.Append(frame, n);
            next += static_cast<int32_t>(stored);  // a full ring stores less; offer the rest again
            if (stored < n) std::this_thread::yield();
        }
        done = true;
    });
    int32_t expected = 0;
    bool ordered = true;
    while (expected < kTotal) {
        const size_t n = b.Count();
        for (size_t i = 0; i < n; ++i) {
            if (b.At(i) != expected + static_cast<int32_t>(i)) ordered = false;
        }
        b.Consume(n);
        expected += static_cast<int32_t>(n);
        if (n == 0) std::this_thread::yield();
    }
    producer.join();
    EXPECT_TRUE(done.load());
    EXPECT_TRUE(ordered);
    EXPECT_EQ(expected, kTotal);
    EXPECT_EQ(b.Count(), 0u);
}

// The FFT measurement's way: Reset, wait for N samples, read them, Reset
// again, while the producer never stops. Each run sees a contiguous slice.
TEST(SampleBuffer, ResetWhileTheProducerRunsGivesContiguousRuns) {
    TSampleBuffer b(5000);
    std::atomic<bool> stop{false};
    std::thread producer([&] {
        int32_t next = 0;
        int32_t frame[4];
        while (!stop.load()) {
            for (int i = 0; i < 4; ++i) frame[i] = next + i;
            next += static_cast<int32_t>(b.Append(frame, 4));
        }
    });
    for (int run = 0; run < 200; ++run) {
        b.Reset();
        while (b.Count() < 256) std::this_thread::yield();
        const int32_t first = b.At(0);
        for (size_t i = 1; i < 256; ++i) ASSERT_EQ(b.At(i), first + static_cast<int32_t>(i)) << "run " << run;
    }
    stop = true;
    producer.join();
}

// Resident pages of this process, from /proc.
size_t SampleBufferTestResidentBytes() {
    size_t pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// The link's buffers hold millions of samples; a program that never samples
// must not pay for them at start. Made, they are not yet resident; the
// samples that arrive make only their own pages so.
TEST(SampleBuffer, TheRoomIsReservedNotClearedUntilSamplesArrive) {
    const size_t before = SampleBufferTestResidentBytes();
    auto state = std::make_unique<TLinkState>();
    const size_t made = SampleBufferTestResidentBytes();
    EXPECT_LT(made - std::min(made, before), size_t(1) << 20)
        << "the FFT and dynamic buffers (" << (kFftSampleLimit + kDynamicSampleLimit) * 4 / 1024
        << " KB) were cleared when made";
    const auto samples = Seq(7, 1000);
    EXPECT_EQ(state->FftSamples.Append(samples.data(), samples.size()), 1000u);
    EXPECT_EQ(state->FftSamples.Count(), 1000u);
    EXPECT_EQ(state->FftSamples.At(999), 1006);
}

}  // namespace
}  // namespace qmx
