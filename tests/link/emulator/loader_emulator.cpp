/*
 * Plays the loader as a state machine fed byte by byte: Receive returns, in order, the replies its
 * input caused. Off and Done look for the entry frame, AwaitF waits for 'F', and Loading gathers
 * blocks into memory_. State, scan window and partial block are members, so a frame or block may
 * be split over several calls. A silent script suppresses replies, while parsing and memory writes
 * go on.
 */
#include "loader_emulator.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qmx::test {

std::vector<uint8_t> DspEraseReport() { return {0xA8, 0x11, 0x22, 'E', 'D', 0x43, 'B', 'A'}; }
std::vector<uint8_t> FpgaEraseReport() { return {0xA8, '3', 'D', 'E', 'R'}; }

void TLoaderCore::PowerOn(int kind) {
    kind_ = kind;
    state_ = TState::AwaitF;
    block_.clear();
}

std::vector<uint8_t> TLoaderCore::Announce() const {
    if (state_ != TState::AwaitF || script_.Silent) return {};
    return {'L'};
}

// Both ways in, entry frame and 'F', end here. Memory and counters are kept, so a second loading
// writes over the first.
std::vector<uint8_t> TLoaderCore::Enter(int kind) {
    kind_ = kind;
    state_ = TState::Loading;
    block_.clear();
    if (script_.Silent) return {};
    if (!script_.EraseReport.empty()) return script_.EraseReport;
    return kind == 1 ? DspEraseReport() : FpgaEraseReport();
}

std::vector<uint8_t> TLoaderCore::Answer(const char* text) const {
    if (script_.Silent) return {};
    std::vector<uint8_t> out = script_.NoiseBeforeAnswer;
    out.insert(out.end(), text, text + std::strlen(text));
    return out;
}

std::vector<uint8_t> TLoaderCore::Receive(const uint8_t* data, size_t n) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = data[i];
        if (state_ == TState::Off || state_ == TState::Done) {
            // The entry frame: AA D1 60|70 00 00 00 00 00.
            scan_.push_back(b);
            // Sliding over the last eight bytes finds the frame at any offset in the command
            // stream.
            if (scan_.size() > 8) scan_.erase(scan_.begin());
            if (scan_.size() == 8 && scan_[0] == 0xAA && scan_[1] == 0xD1 && (scan_[2] == 0x60 || scan_[2] == 0x70) &&
                std::all_of(scan_.begin() + 3, scan_.end(), [](uint8_t x) { return x == 0; })) {
                const int kind = scan_[2] == 0x60 ? 1 : 2;
                scan_.clear();
                received_.clear();
                std::vector<uint8_t> report = Enter(kind);
                out.insert(out.end(), report.begin(), report.end());
            }
            continue;
        }
        received_.push_back(b);
        if (state_ == TState::AwaitF) {
            if (b == 'F') {
                std::vector<uint8_t> report = Enter(kind_);
                out.insert(out.end(), report.begin(), report.end());
            }
            continue;
        }
        // Loading: blocks.
        if (block_.empty() && b != 0xDF) {
            // Counts bytes, not blocks: three stray bytes before a DF add three.
            ++badBlocks_;
            continue;
        }
        block_.push_back(b);
        // The first test keeps block_[1] from being read too early. With n = 2 the block is
        // complete at its eighth byte.
        if (block_.size() < 6 || block_.size() < 6u + block_[1]) continue;
        const size_t count = block_[1];
        const uint32_t address =
            uint32_t(block_[2]) << 24 | uint32_t(block_[3]) << 16 | uint32_t(block_[4]) << 8 | block_[5];
        // An empty block at another address counts as a data block: it stores nothing and is
        // answered "OK".
        const bool closing = count == 0 && address == (kind_ == 1 ? 0x1111u : 0x2FFFFFFFu);
        if (closing) {
            state_ = TState::Done;
            const std::vector<uint8_t> done = Answer("DONE");
            out.insert(out.end(), done.begin(), done.end());
        } else {
            for (size_t k = 0; k < count; ++k) memory_[address + uint32_t(k)] = block_[6 + k];
            ++dataBlocks_;
            if (kind_ == 1 && script_.PositionEvery > 0 && dataBlocks_ % script_.PositionEvery == 0 &&
                !script_.Silent) {
                out.push_back('O');
                out.push_back('L');
                // The position is one byte and wraps: block 300 reports 44.
                out.push_back(uint8_t(dataBlocks_ & 0xFF));
            }
            const std::vector<uint8_t> ok = Answer("OK");
            out.insert(out.end(), ok.begin(), ok.end());
        }
        block_.clear();
    }
    return out;
}

}  // namespace qmx::test
