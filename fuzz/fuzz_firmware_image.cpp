// Firmware images from arbitrary bytes: the reader never fails in any other
// way than by refusing, and what it accepts keeps the loader's limits, reads
// the same with CR LF line ends, and writes the same memory when its blocks
// are written out again as Intel HEX and read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "link/firmware_image.h"

namespace {

using qmx::TFirmwareImage;
using qmx::TFirmwareKind;
using qmx::TLoaderBlock;

void Fail(int line) {
    std::fprintf(stderr, "fuzz_firmware_image: check failed at line %d\n", line);
    std::abort();
}
#define Check(ok) ((ok) ? (void)0 : Fail(__LINE__))

std::map<uint32_t, uint8_t> Memory(const TFirmwareImage& image) {
    std::map<uint32_t, uint8_t> m;
    for (const TLoaderBlock& b : image.Blocks)
        for (size_t k = 0; k < b.Data.size(); ++k) m[b.Address + uint32_t(k)] = b.Data[k];
    return m;
}

std::string Record(uint8_t type, uint16_t address, const uint8_t* data, size_t n) {
    char buf[16];
    uint8_t sum = uint8_t(n + (address >> 8) + (address & 0xFF) + type);
    std::snprintf(buf, sizeof buf, ":%02X%04X%02X", unsigned(n), unsigned(address), unsigned(type));
    std::string out = buf;
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02X", unsigned(data[i]));
        out += buf;
        sum = uint8_t(sum + data[i]);
    }
    std::snprintf(buf, sizeof buf, "%02X\n", unsigned(uint8_t(-sum)));
    return out + buf;
}

// The memory as Intel HEX, one byte a record (so no record wraps its 64 KiB).
std::string AsIntelHex(const std::map<uint32_t, uint8_t>& memory) {
    std::string out;
    uint32_t upper = 0xFFFFFFFF;
    for (const auto& [a, b] : memory) {
        if ((a >> 16) != upper) {
            upper = a >> 16;
            const uint8_t u[2] = {uint8_t(upper >> 8), uint8_t(upper)};
            out += Record(0x04, 0, u, 2);
        }
        out += Record(0x00, uint16_t(a), &b, 1);
    }
    return out + ":00000001FF\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const qmx::TFirmwareImageResult r = qmx::ReadFirmwareImage(text);
    if (!r.Ok) {
        Check(!r.Reason.empty());
        return 0;
    }
    const TFirmwareImage& image = r.Image;
    Check(image.Kind == qmx::FirmwareKindOf(text) && image.Kind != TFirmwareKind::None);
    Check(image.RecordCount >= int(image.Blocks.size()) + 1);
    Check(image.Closing.Data.empty());
    Check(image.Closing.Address ==
          (image.Kind == TFirmwareKind::Dsp ? qmx::kDspClosingAddress : qmx::kFpgaClosingAddress));
    for (const TLoaderBlock& b : image.Blocks) {
        Check(b.Data.size() <= qmx::kMaxBlockData);
        const std::vector<uint8_t> bytes = b.Bytes();
        Check(bytes.size() == b.Data.size() + 6 && bytes.size() <= 255 && bytes[0] == qmx::kLoaderBlockMark);
    }

    // CR LF line ends read the same.
    std::string crlf;
    for (char c : text) {
        if (c == '\n' && (crlf.empty() || crlf.back() != '\r')) crlf += '\r';
        crlf += c;
    }
    const qmx::TFirmwareImageResult again = qmx::ReadFirmwareImage(crlf);
    Check(again.Ok && again.Image.Blocks == image.Blocks && again.Image.RecordCount == image.RecordCount);

    // The memory, written out as Intel HEX, reads back as the same memory.
    const std::map<uint32_t, uint8_t> memory = Memory(image);
    if (memory.size() <= 4096) {
        const qmx::TFirmwareImageResult back = qmx::ReadFirmwareImage(AsIntelHex(memory));
        Check(back.Ok && Memory(back.Image) == memory);
    }
    return 0;
}
