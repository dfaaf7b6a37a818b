// The boot loader of a second-line head, for the firmware tests: entered by
// the entry frame (AA D1 60 / 70 and five zeros) or, on a head switched on
// afresh, announced by 'L' until an 'F' arrives; it reports its erase, takes
// the blocks (DF, n, address big-endian, n data bytes), answers each data
// block "OK" (optionally "OL" and a position first) and the closing block
// "DONE", and keeps what the blocks wrote as its memory. Byte in, bytes out;
// the head emulator serves it on its pseudo-terminal. Not thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace qmx::test {

struct TLoaderScript {
    // The erase report (empty: the plain report of the image kind).
    std::vector<uint8_t> EraseReport;
    // Answers nothing at all once entered.
    bool Silent = false;
    // Every n-th data block is answered "OL" with the block count as the
    // position before its "OK" (0: never).
    int PositionEvery = 0;
    // Noise bytes sent before each "OK" and "DONE" (the programmer ignores them).
    std::vector<uint8_t> NoiseBeforeAnswer;
};

// The plain erase reports.
std::vector<uint8_t> DspEraseReport();  // A8 11 22 E D C B A
std::vector<uint8_t> FpgaEraseReport();  // A8 3 D E R

class TLoaderCore {
public:
    enum class TState { Off, AwaitF, Loading, Done };

    explicit TLoaderCore(TLoaderScript script = {}) : script_(std::move(script)) {}

    // Scanning the head's command bytes for the entry frame (Off).
    // Switched on: announce 'L' until 'F' arrives, then the report of kind
    // (1 signal processor, 2 logic).
    void PowerOn(int kind);

    // Bytes from the link. Off: the entry frame switches the loader on
    // (entered() true once); the answer bytes.
    std::vector<uint8_t> Receive(const uint8_t* data, size_t n);
    // While awaiting 'F': the announcement ('L'), else nothing.
    std::vector<uint8_t> Announce() const;

    TState State() const { return state_; }
    bool Active() const { return state_ == TState::AwaitF || state_ == TState::Loading; }
    int Kind() const { return kind_; }
    const std::map<uint32_t, uint8_t>& Memory() const { return memory_; }
    int DataBlocks() const { return dataBlocks_; }
    // Every byte received while active.
    const std::vector<uint8_t>& Received() const { return received_; }
    // Bytes received where a block should have begun (not DF).
    int BadBlocks() const { return badBlocks_; }

private:
    std::vector<uint8_t> Enter(int kind);
    std::vector<uint8_t> Answer(const char* text) const;

    TLoaderScript script_;
    TState state_ = TState::Off;
    int kind_ = 0;
    std::vector<uint8_t> scan_;  // the last bytes while off
    std::vector<uint8_t> block_;  // the block being received
    std::map<uint32_t, uint8_t> memory_;
    std::vector<uint8_t> received_;
    int dataBlocks_ = 0;
    int badBlocks_ = 0;
};

}  // namespace qmx::test
