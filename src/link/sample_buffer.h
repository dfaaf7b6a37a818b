// A preallocated buffer of high-rate samples with one producer (the receive
// thread) and one consumer (a measurement). The producer checks room for
// every sample; the consumer never writes the producer's count.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qmx {

class TSampleBuffer {
public:
    // Appending stops once Count() reaches limit; room for limit + 1 samples.
    explicit TSampleBuffer(size_t limit);
    TSampleBuffer(const TSampleBuffer&) = delete;
    TSampleBuffer& operator=(const TSampleBuffer&) = delete;

    size_t Limit() const { return limit_; }
    // Producer: appends the frame's samples when the count is below the
    // limit, as many as fit; the number stored.
    size_t Append(const int32_t* samples, size_t n);
    // Consumer: samples published so far (acquire).
    size_t Count() const;
    int32_t At(size_t index) const;
    const int32_t* Data() const { return data_.data(); }
    // Consumer: starts a new run; the producer sees it before its next append.
    void Reset();

private:
    size_t limit_;
    std::vector<int32_t> data_;
    std::atomic<size_t> count_{0};
    std::atomic<uint64_t> resetRequests_{0};
    uint64_t resetsSeen_ = 0;  // producer side
};

}  // namespace qmx
