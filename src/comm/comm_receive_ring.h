// The received-data ring of a socket link: the reader thread receives
// straight into it and the window thread hands the bytes to OnData from it,
// so a byte is copied once (by the kernel's recv) and neither side takes a
// lock per read. One producer (the reader), one consumer (the window
// thread); positions are monotonic counters published with release and read
// with acquire.
//
// Waking: the producer asks for a delivery only when none is on its way
// (Commit returns true once per Arm); a full ring makes the producer wait
// on RoomFd until the consumer frees room.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace qmx {

class TCommReceiveRing {
public:
    // Enough for many reads of the largest chunk, small enough to stay in cache.
    static constexpr size_t kCapacity = size_t(4) << 20;

    TCommReceiveRing();
    ~TCommReceiveRing();
    TCommReceiveRing(const TCommReceiveRing&) = delete;
    TCommReceiveRing& operator=(const TCommReceiveRing&) = delete;

    // Owner thread, no reader running: empties the ring, making its memory
    // on the first call (kept after). False when it cannot be had.
    bool Reset();
    // Owner thread, no reader running: empties the ring.
    void Clear();

    // ---- producer ----
    struct TRoom {
        uint8_t* Data = nullptr;
        size_t Size = 0;
    };
    // Contiguous free room, at most `most` bytes (none when full).
    TRoom Room(size_t most) const;
    // Publishes n bytes written into Room; true when the consumer is to be
    // woken (no delivery on its way).
    bool Commit(size_t n);
    // Full: announce the wait; false when room appeared meanwhile (no wait).
    bool WaitForRoom();
    // Readable while the producer waits and the consumer has freed room.
    int RoomFd() const { return roomFd_; }
    // After the wait on RoomFd.
    void RoomWaitEnded();

    // ---- consumer ----
    // Before reading: a commit from now on wakes the consumer again.
    void Arm();
    struct TFilled {
        const uint8_t* Data = nullptr;
        size_t Size = 0;
    };
    // Contiguous filled bytes, at most up to `end` (a position from Written).
    TFilled Filled(uint64_t end) const;
    uint64_t Written() const { return write_.load(std::memory_order_seq_cst); }
    // Frees the first n filled bytes and wakes a producer waiting for room.
    void Consume(size_t n);

private:
    std::unique_ptr<uint8_t[]> data_;
    int roomFd_ = -1;  // eventfd
    alignas(64) std::atomic<uint64_t> write_{0};  // producer
    alignas(64) std::atomic<uint64_t> read_{0};  // consumer
    alignas(64) std::atomic<bool> posted_{false};  // a delivery is on its way
    std::atomic<bool> wantsRoom_{false};  // the producer waits on roomFd_
};

}  // namespace qmx
