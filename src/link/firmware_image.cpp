/*
 * Turns the text of a firmware file into the blocks the head's boot loader takes.
 * ReadFirmwareImage picks the format from the first character, splits the text into numbered lines
 * and hands them to the matching record reader. Each reader checks a record's form, length and
 * checksum before using its fields, adds a block for a data record and fills the closing block at
 * the end record. The first fault returns through Refuse, whose fresh result carries none of the
 * blocks gathered so far. TLoaderBlock::Bytes later gives a block its form on the wire.
 */
#include "link/firmware_image.h"

#include <cstddef>

namespace qmx {

namespace {

// The value of one hex digit in either case, or -1. The -1 lets AllHex test a whole field before
// HexValue shifts its digits together without checking them.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// True for an empty field too, so callers check the length themselves where a field must not be
// empty.
bool AllHex(std::string_view s) {
    for (char c : s)
        if (HexDigit(c) < 0) return false;
    return true;
}

// Digits already checked; at most 8 of them.
uint32_t HexValue(std::string_view s) {
    uint32_t v = 0;
    // Each digit moves the value up four bits: "1F" gives 1, then 1 * 16 + 15 = 31. A ninth digit
    // would push the first one out of the 32 bits.
    for (char c : s) v = v << 4 | uint32_t(HexDigit(c));
    return v;
}

std::vector<uint8_t> HexBytes(std::string_view s) {
    // Two digits make one byte and an odd last digit would be dropped, so both readers refuse odd
    // lengths before they call this.
    std::vector<uint8_t> out(s.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t(HexValue(s.substr(2 * i, 2)));
    return out;
}

// A character's value in the Extended Tektronix checksum.
int TekCharValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c == '$') return 36;
    if (c == '%') return 37;
    if (c == '.') return 38;
    if (c == '_') return 39;
    if (c >= 'a' && c <= 'z') return c - 'a' + 40;
    return -1;
}

// The file's lines without their line ends, with their 1-based numbers;
// blank lines are left out.
struct TLine {
    int Number;
    // A view into the text given to Lines, which has to outlive the list.
    std::string_view Text;
};

std::vector<TLine> Lines(std::string_view text) {
    std::vector<TLine> out;
    int number = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // The CR goes before the test for an empty line, so a line holding just CR LF counts as
        // blank.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blank lines are counted although they are left out, so a reported number matches what a
        // text editor shows.
        ++number;
        if (!line.empty()) out.push_back({number, line});
        pos = end + 1;
    }
    return out;
}

TFirmwareImageResult Refuse(int line, std::string reason) {
    // Ok stays false and Image stays empty, so a caller gets no half-read image.
    TFirmwareImageResult r;
    r.Line = line;
    r.Reason = std::move(reason);
    return r;
}

// ---- Intel HEX ------------------------------------------------------------------

TFirmwareImageResult ReadIntelHex(const std::vector<TLine>& lines) {
    TFirmwareImageResult r;
    TFirmwareImage& image = r.Image;
    image.Kind = TFirmwareKind::Fpga;
    // The high 16 address bits from the latest type 04 record; they apply to the data records
    // after it, and are 0 until one appears.
    uint32_t upper = 0;
    bool ended = false;
    for (const TLine& l : lines) {
        if (ended) return Refuse(l.Number, "record after the end-of-file record");
        std::string_view s = l.Text;
        if (s[0] != ':') return Refuse(l.Number, "not a ':' record");
        s.remove_prefix(1);
        if (!AllHex(s)) return Refuse(l.Number, "not a hex digit");
        // Ten digits are the shortest record: length, two address bytes, type and checksum. This
        // makes the reads of bytes[0] to bytes[3] below valid.
        if (s.size() < 10 || s.size() % 2 != 0) return Refuse(l.Number, "record too short or of odd length");
        const std::vector<uint8_t> bytes = HexBytes(s);
        const size_t n = bytes[0];
        if (bytes.size() != n + 5) return Refuse(l.Number, "length does not match the record");
        uint8_t sum = 0;
        // All bytes, the checksum included, must add up to 0 modulo 256. For ":02001000ABCD76" the
        // first six give 0x18A, and 0x76 makes it 0x200, whose low byte is 0.
        for (uint8_t b : bytes) sum = uint8_t(sum + b);
        if (sum != 0) return Refuse(l.Number, "checksum");
        const uint32_t address = uint32_t(bytes[1]) << 8 | bytes[2];
        const uint8_t type = bytes[3];
        const auto data = bytes.begin() + 4;
        // Counted before the type is looked at, so address, start and end records raise the
        // program bar's maximum although they make no block.
        ++image.RecordCount;
        switch (type) {
            case 0x00:
                if (n > kMaxBlockData) return Refuse(l.Number, "more than 249 data bytes");
                // The low half of upper is zero, so the OR acts as an addition: data bytes 00 01
                // in a type 04 record and the address 0x0010 give 0x00010010.
                image.Blocks.push_back({upper | address, std::vector<uint8_t>(data, data + std::ptrdiff_t(n))});
                break;
            case 0x01:
                if (n != 0) return Refuse(l.Number, "end-of-file record with data");
                image.Closing = {kFpgaClosingAddress, {}};
                ended = true;
                break;
            case 0x04:
                if (n != 2) return Refuse(l.Number, "extended linear address of a wrong length");
                upper = (uint32_t(data[0]) << 8 | data[1]) << 16;
                break;
            case 0x03:
            case 0x05:
                // Start addresses: the loader has no use for them.
                if (n != 4) return Refuse(l.Number, "start address of a wrong length");
                break;
            case 0x02:
                // A segment base would place the data elsewhere than the loader
                // would write it.
                return Refuse(l.Number, "extended segment address");
            default: return Refuse(l.Number, "unknown record type");
        }
    }
    // A file cut off between two records has only valid lines; the absent end record is what gives
    // it away. The fault belongs to no line, hence 0.
    if (!ended) return Refuse(0, "no end-of-file record");
    r.Ok = true;
    return r;
}

// ---- Extended Tektronix ---------------------------------------------------------------

TFirmwareImageResult ReadTektronix(const std::vector<TLine>& lines) {
    TFirmwareImageResult r;
    TFirmwareImage& image = r.Image;
    image.Kind = TFirmwareKind::Dsp;
    bool ended = false;
    for (const TLine& l : lines) {
        if (ended) return Refuse(l.Number, "record after the termination record");
        const std::string_view s = l.Text;
        // %, length, type, checksum, address length digit.
        if (s[0] != '%' || s.size() < 7) return Refuse(l.Number, "not a '%' record");
        if (!AllHex(s.substr(1, 2))) return Refuse(l.Number, "not a hex digit");
        // The length counts every character but the '%'. "%0963214FF" has ten characters and the
        // length 09.
        const size_t length = HexValue(s.substr(1, 2));
        if (s.size() != length + 1) return Refuse(l.Number, "length does not match the record");
        const char type = s[3];
        int sum = 0;
        for (size_t i = 1; i < s.size(); ++i) {
            // Positions 4 and 5 hold the checksum itself and are not part of the sum. In
            // "%0963214FF" the rest adds up to 0+9+6+1+4+15+15 = 50, which is the 0x32 written
            // there.
            if (i == 4 || i == 5) continue;
            const int v = TekCharValue(s[i]);
            if (v < 0) return Refuse(l.Number, "character outside the format");
            sum += v;
        }
        if (!AllHex(s.substr(4, 2)) || HexValue(s.substr(4, 2)) != uint32_t(sum & 0xFF))
            return Refuse(l.Number, "checksum");
        if (type != '6' && type != '8')
            return Refuse(l.Number, image.Blocks.empty() && type == '3' ? "symbol record" : "record type");
        const int digits = HexDigit(s[6]);
        // Eight digits fill the 32-bit address. A character that is no hex digit gives -1 and is
        // refused here as well.
        if (digits < 1 || digits > 8) return Refuse(l.Number, "address length");
        const std::string_view rest = s.substr(7);
        if (rest.size() < size_t(digits)) return Refuse(l.Number, "record shorter than its address");
        const std::string_view address = rest.substr(0, size_t(digits));
        const std::string_view data = rest.substr(size_t(digits));
        if (!AllHex(address) || !AllHex(data)) return Refuse(l.Number, "not a hex digit");
        ++image.RecordCount;
        if (type == '8') {
            if (!data.empty()) return Refuse(l.Number, "termination record with data");
            image.Closing = {kDspClosingAddress, {}};
            ended = true;
            continue;
        }
        if (data.size() % 2 != 0) return Refuse(l.Number, "odd number of data digits");
        if (data.size() / 2 > kMaxBlockData) return Refuse(l.Number, "more than 249 data bytes");
        // In "%0963214FF" the digit 1 says that the address is one digit long, so this adds
        // address 4 with the single byte FF.
        image.Blocks.push_back({HexValue(address), HexBytes(data)});
    }
    if (!ended) return Refuse(0, "no termination record");
    r.Ok = true;
    return r;
}

}  // namespace

TFirmwareKind FirmwareKindOf(std::string_view firstBytes) {
    if (firstBytes.empty()) return TFirmwareKind::None;
    if (firstBytes[0] == '%') return TFirmwareKind::Dsp;
    if (firstBytes[0] == ':') return TFirmwareKind::Fpga;
    return TFirmwareKind::None;
}

// The size fits the one length byte because the readers refuse more than kMaxBlockData bytes.
// Address 0x00800010 with the byte AB becomes DF 01 00 80 00 10 AB; a closing block has no data
// and ends after its address.
std::vector<uint8_t> TLoaderBlock::Bytes() const {
    std::vector<uint8_t> out;
    out.reserve(6 + Data.size());
    out.push_back(kLoaderBlockMark);
    out.push_back(uint8_t(Data.size()));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(Address >> shift));
    out.insert(out.end(), Data.begin(), Data.end());
    return out;
}

TFirmwareImageResult ReadFirmwareImage(std::string_view text) {
    // The kind comes from the very first character, before blank lines are dropped, so a file that
    // begins with a blank line is refused.
    const TFirmwareKind kind = FirmwareKindOf(text);
    if (kind == TFirmwareKind::None) return Refuse(text.empty() ? 0 : 1, "neither a '%' nor a ':' image");
    const std::vector<TLine> lines = Lines(text);
    return kind == TFirmwareKind::Dsp ? ReadTektronix(lines) : ReadIntelHex(lines);
}

}  // namespace qmx
