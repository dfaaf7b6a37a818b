// A preallocated ring of high-rate samples with one producer (the receive
// thread) and one consumer (an FFT or dynamic measurement). The producer
// checks room for every sample; the consumer only moves its own read position
// (Consume, Reset) and never writes the producer's count, so no sample that
// arrives while the consumer works is lost or overwritten.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace qmx {

class TSampleBuffer {
public:
    // Room for limit + 1 unread samples; a frame is taken only while fewer
    // than limit are unread. The room is reserved, not cleared.
    explicit TSampleBuffer(size_t limit);
    TSampleBuffer(const TSampleBuffer&) = delete;
    TSampleBuffer& operator=(const TSampleBuffer&) = delete;

    size_t Limit() const { return limit_; }
    size_t Capacity() const { return capacity_; }

    // Producer: when fewer than Limit() samples are unread, appends as many
    // of the frame's n samples as there is room for; the number stored. The
    // samples are published together (release).
    size_t Append(const int32_t* samples, size_t n);

    // Consumer: unread samples (acquire).
    size_t Count() const;
    // Consumer: the index-th unread sample (index < Count()).
    int32_t At(size_t index) const;
    // Consumer: frees the first n unread samples (at most Count()).
    void Consume(size_t n);
    // Consumer: drops every unread sample; a new run starts with what arrives next.
    void Reset();

private:
    size_t limit_;
    size_t capacity_;
    // Left uninitialised: only published slots are read, and the pages of a
    // buffer of millions of samples are not touched until samples arrive,
    // so a program that never samples pays nothing for it.
    std::unique_ptr<int32_t[]> data_;
    // Monotonic positions; the slot of position p is p % capacity_.
    alignas(64) std::atomic<uint64_t> write_{0};  // producer
    alignas(64) std::atomic<uint64_t> read_{0};  // consumer
};

}  // namespace qmx
