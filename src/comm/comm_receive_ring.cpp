/*
 * Passes bytes from one producer to one consumer through a fixed buffer without locks. write_ and
 * read_ only grow between resets, and their difference is the fill level. Each side publishes its
 * position before testing the other's flag, so a wake-up is not lost.
 */
#include "comm/comm_receive_ring.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <new>

namespace qmx {

TCommReceiveRing::TCommReceiveRing() = default;

TCommReceiveRing::~TCommReceiveRing() {
    if (roomFd_ >= 0) ::close(roomFd_);
}

bool TCommReceiveRing::Reset() {
    if (!data_) {
        data_.reset(new (std::nothrow) uint8_t[kCapacity]);
        if (!data_) return false;
    }
    if (roomFd_ < 0) {
        roomFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (roomFd_ < 0) return false;
    }
    Clear();
    return true;
}

void TCommReceiveRing::Clear() {
    write_.store(0);
    read_.store(0);
    posted_.store(false);
    wantsRoom_.store(false);
    if (roomFd_ >= 0) {
        uint64_t count = 0;
        (void)!::read(roomFd_, &count, sizeof count);
    }
}

TCommReceiveRing::TRoom TCommReceiveRing::Room(size_t most) const {
    if (!data_) return {};
    const uint64_t w = write_.load(std::memory_order_relaxed);
    // Acquire: the consumer has finished with every byte it freed.
    const uint64_t r = read_.load(std::memory_order_seq_cst);
    // With w = 4194300 and r = 100, 104 bytes are free but only 4 lie before the buffer's end, so
    // 4 are offered; the rest follow from the start after a Commit.
    const size_t free = kCapacity - static_cast<size_t>(w - r);
    const size_t start = static_cast<size_t>(w % kCapacity);
    return {data_.get() + start, std::min({free, kCapacity - start, most})};
}

bool TCommReceiveRing::Commit(size_t n) {
    write_.store(write_.load(std::memory_order_relaxed) + n, std::memory_order_seq_cst);
    // After the bytes are published: a consumer that armed before this sees them.
    if (posted_.load(std::memory_order_seq_cst)) return false;
    return !posted_.exchange(true, std::memory_order_seq_cst);
}

bool TCommReceiveRing::WaitForRoom() {
    // Drains a leftover signal, which would end the new wait at once.
    uint64_t stale = 0;
    (void)!::read(roomFd_, &stale, sizeof stale);
    // Announced before room is tested again, while Consume frees room before testing the flag: at
    // least one side sees the other.
    wantsRoom_.store(true, std::memory_order_seq_cst);
    // Room freed before the announcement was seen needs no wait.
    if (Room(1).Size > 0) {
        wantsRoom_.store(false, std::memory_order_seq_cst);
        return false;
    }
    return true;
}

void TCommReceiveRing::RoomWaitEnded() {
    wantsRoom_.store(false, std::memory_order_seq_cst);
    uint64_t count = 0;
    (void)!::read(roomFd_, &count, sizeof count);
}

void TCommReceiveRing::Arm() { posted_.store(false, std::memory_order_seq_cst); }

TCommReceiveRing::TFilled TCommReceiveRing::Filled(uint64_t end) const {
    if (!data_) return {};
    const uint64_t r = read_.load(std::memory_order_relaxed);
    if (end <= r) return {};
    const size_t start = static_cast<size_t>(r % kCapacity);
    return {data_.get() + start, std::min(static_cast<size_t>(end - r), kCapacity - start)};
}

void TCommReceiveRing::Consume(size_t n) {
    read_.store(read_.load(std::memory_order_relaxed) + n, std::memory_order_seq_cst);
    // The exchange lets one Consume signal per announced wait; the plain load spares the common
    // case a write.
    if (wantsRoom_.load(std::memory_order_seq_cst) && wantsRoom_.exchange(false, std::memory_order_seq_cst)) {
        const uint64_t one = 1;
        (void)!::write(roomFd_, &one, sizeof one);
    }
}

}  // namespace qmx
