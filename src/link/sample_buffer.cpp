/*
 * Passes samples between two threads through two ever-growing counts, write_ and read_, whose
 * difference is the number unread. Append fills slots and then publishes them by storing write_;
 * the reading side asks Count, reads with At below that number, and frees slots with Consume or
 * Reset.
 */
#include "link/sample_buffer.h"

#include <algorithm>
#include <cstring>

namespace qmx {

TSampleBuffer::TSampleBuffer(size_t limit) : limit_(limit), capacity_(limit + 1), data_(new int32_t[limit + 1]) {}

size_t TSampleBuffer::Append(const int32_t* samples, size_t n) {
    const uint64_t w = write_.load(std::memory_order_relaxed);
    // Acquire: the consumer has finished reading every slot it released.
    const uint64_t r = read_.load(std::memory_order_acquire);
    const size_t unread = static_cast<size_t>(w - r);
    if (unread >= limit_ || n == 0) return 0;
    // With limit 4 there are 5 slots: 3 unread leave room for 2, so a frame of 6 stores 2.
    const size_t take = std::min(n, capacity_ - unread);
    const size_t start = static_cast<size_t>(w % capacity_);
    // With 5 slots and w at 8, start is 3: two samples fill slots 3 and 4, the rest go on from
    // slot 0.
    const size_t first = std::min(take, capacity_ - start);
    std::memcpy(&data_[start], samples, first * sizeof(int32_t));
    if (take > first) std::memcpy(&data_[0], samples + first, (take - first) * sizeof(int32_t));
    write_.store(w + take, std::memory_order_release);
    return take;
}

size_t TSampleBuffer::Count() const {
    return static_cast<size_t>(write_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed));
}

int32_t TSampleBuffer::At(size_t index) const {
    const uint64_t r = read_.load(std::memory_order_relaxed);
    return data_[static_cast<size_t>((r + index) % capacity_)];
}

void TSampleBuffer::Consume(size_t n) {
    const uint64_t r = read_.load(std::memory_order_relaxed);
    const size_t avail = static_cast<size_t>(write_.load(std::memory_order_acquire) - r);
    read_.store(r + std::min(n, avail), std::memory_order_release);
}

void TSampleBuffer::Reset() { read_.store(write_.load(std::memory_order_acquire), std::memory_order_release); }

}  // namespace qmx
