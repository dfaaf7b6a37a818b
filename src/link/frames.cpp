/*
 * Proves the CRC-8 and the command frame builder against known bytes at compile time, and appends
 * frame bytes as hex text for traces.
 */
#include "link/frames.h"

namespace qmx {

namespace {
constexpr uint8_t kCheckInput[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
static_assert(Crc8(kCheckInput, sizeof kCheckInput) == 0xF7);
}  // namespace
// A changed byte order or CRC in the builder stops the build here.
static_assert(MakeCommandFrame(kGroupMain, cmd::kWakeUp, 0, 0).Bytes == kWakeUpFrame);
static_assert(MakeCommandFrame(kGroupMain, cmd::kIdentify, 0, 0).Bytes == kIdentifyFrame);

void AppendFrameHex(std::string& out, const uint8_t* data, size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Three characters per byte, added after whatever out already holds.
    out.reserve(out.size() + 3 * count);
    for (size_t i = 0; i < count; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 0x0F];
        out += ',';
    }
}

}  // namespace qmx
