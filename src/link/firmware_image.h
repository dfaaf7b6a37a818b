// Firmware images of a second-line head and the blocks its boot loader takes:
// the signal processor's image in the Extended Tektronix format ('%' records)
// and the logic's image in the Intel HEX format (':' records). The reader
// checks the whole image before anything is sent, so a damaged or unexpected
// file never reaches a head half-way; it returns the blocks in sending order.
// Pure functions, any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qmx {

// Which part of the head an image programs; from the file's first byte.
enum class TFirmwareKind : int { None = 0, Dsp = 1, Fpga = 2 };

// '%' gives Dsp, ':' gives Fpga, anything else (an empty file too) None.
TFirmwareKind FirmwareKindOf(std::string_view firstBytes);

// The loader buffer holds 255 bytes: a block's 6 header bytes and at most
// this many data bytes.
inline constexpr size_t kMaxBlockData = 249;
// The first byte of every block.
inline constexpr uint8_t kLoaderBlockMark = 0xDF;
// The closing block's addresses: after the signal processor's termination
// record, and after the logic image's end-of-file record.
inline constexpr uint32_t kDspClosingAddress = 0x1111;
inline constexpr uint32_t kFpgaClosingAddress = 0x2FFFFFFF;

// One block for the loader: DF, n, the address big-endian, n data bytes.
struct TLoaderBlock {
    uint32_t Address = 0;
    std::vector<uint8_t> Data;
    std::vector<uint8_t> Bytes() const;
    bool operator==(const TLoaderBlock&) const = default;
};

struct TFirmwareImage {
    TFirmwareKind Kind = TFirmwareKind::None;
    // The data records' blocks in file order; each is acknowledged by "OK".
    std::vector<TLoaderBlock> Blocks;
    // Sent last, answered by "DONE".
    TLoaderBlock Closing;
    // The program bar's maximum: the records up to and including the end
    // record (extended-address and ignored records count too).
    int RecordCount = 0;
};

struct TFirmwareImageResult {
    bool Ok = false;
    TFirmwareImage Image;
    int Line = 0;  // 1-based line of the first fault (0: the file as a whole)
    std::string Reason;  // what is wrong, for logs and tests
};

// Reads a whole image; records end with LF or CR LF, blank lines are skipped.
TFirmwareImageResult ReadFirmwareImage(std::string_view text);

}  // namespace qmx
