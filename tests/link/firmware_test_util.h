// Firmware images for the tests, made by Debian's srecord tools from random
// data, and what the independent oracle (srec_cat, intelhex, srec_info)
// says they hold.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "link/firmware_image.h"
#include "test_util/run_command.h"

namespace qmx::test {

// A private folder removed with the object.
class TFirmwareFolder {
public:
    // mkdtemp overwrites the six X characters in place with a unique suffix, which is why the
    // template is a mutable string passed through data(). Two folders alive at once therefore
    // never share a path.
    TFirmwareFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qmx_fw_XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    // Everything in the folder goes with it, so paths handed out by File() are only good while
    // this object lives.
    ~TFirmwareFolder() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& Path() const { return path_; }
    // Only joins the path and creates nothing; the result is a plain string because it ends up in
    // shell command lines.
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Replaces an existing file. The stream is a temporary that closes at the end of the statement, so
// the bytes are on file before a command started next reads them.
inline void WriteBytes(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Binary mode keeps line ends as they are. A file that cannot be opened gives an empty string, not
// an error.
inline std::string ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One range of random data at an address.
struct TDataRange {
    uint32_t Address;
    size_t Size;
};

// Writes the ranges as binary files and has srec_cat make the image of them
// with the given output options ("-Intel -obs=16 ..."); the image's text.
inline std::string MakeImage(const TFirmwareFolder& folder, const std::string& name,
                             const std::vector<TDataRange>& ranges, const std::string& outputOptions,
                             uint32_t seed = 1) {
    // One generator runs on through all the ranges, so the same seed and sizes give the same
    // bytes, while resizing one range changes the data of those after it.
    std::mt19937 rng(seed);
    std::string inputs;
    for (size_t i = 0; i < ranges.size(); ++i) {
        std::string data(ranges[i].Size, '\0');
        for (char& c : data) c = char(rng() & 0xFF);
        const std::string bin = folder.File(name + "_" + std::to_string(i) + ".bin");
        WriteBytes(bin, data);
        // A fresh stream for each range; address 0x8000 becomes " -offset 0x8000", which moves the
        // binary file from 0 to its place in the image.
        std::ostringstream offset;
        offset << " -offset 0x" << std::hex << ranges[i].Address;
        inputs += " '" + bin + "' -binary" + offset.str();
    }
    const std::string out = folder.File(name);
    const TCommandResult r = RunCommand("srec_cat" + inputs + " -o '" + out + "' " + outputOptions + " 2>&1");
    // EXPECT does not stop the function: after a failed command the caller still gets whatever the
    // output file holds, or an empty string if there is none.
    EXPECT_EQ(r.ExitCode, 0) << r.Out;
    return ReadBytes(out);
}

using TMemory = std::map<uint32_t, uint8_t>;

// The bytes the image's blocks write.
inline TMemory MemoryOf(const TFirmwareImage& image) {
    // Where blocks overlap, the later one in the image's order wins.
    TMemory m;
    for (const TLoaderBlock& b : image.Blocks)
        for (size_t k = 0; k < b.Data.size(); ++k) m[b.Address + uint32_t(k)] = b.Data[k];
    return m;
}

// What the outside tools make of an image, in the same forms as MemoryOf and RangesOf give, so the
// two sides can be compared directly.
struct TOracleView {
    TMemory Memory;  // intelhex over srec_cat's Intel HEX
    std::vector<std::pair<uint32_t, uint32_t>> Ranges;  // srec_info, end inclusive
};

// Runs the Python script on the image and parses its output word by word: "segment" is followed by
// a hex start address and a run of hex digits, "range" by two hex addresses. Other words are
// skipped.
inline TOracleView Oracle(const std::string& imageFile, const std::string& format) {
    const TCommandResult r = RunCommand(std::string(QMX_PYTHON) + " '" + QMX_SOURCE_DIR +
                                        "/tests/link/firmware_oracle.py' '" + imageFile + "' " + format);
    EXPECT_EQ(r.ExitCode, 0) << r.Out;
    TOracleView v;
    std::istringstream in(r.Out);
    for (std::string kind; in >> kind;) {
        if (kind == "segment") {
            std::string start, hex;
            in >> start >> hex;
            uint32_t a = uint32_t(std::stoul(start, nullptr, 16));
            // Two digits make a byte: start 100 with 0A1B puts 0A at 0x100 and 1B at 0x101.
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
                v.Memory[a++] = uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16));
        } else if (kind == "range") {
            std::string a, b;
            in >> a >> b;
            v.Ranges.emplace_back(uint32_t(std::stoul(a, nullptr, 16)), uint32_t(std::stoul(b, nullptr, 16)));
        }
    }
    return v;
}

// The contiguous ranges of a memory map, end inclusive.
inline std::vector<std::pair<uint32_t, uint32_t>> RangesOf(const TMemory& m) {
    // Relies on the map's ascending order, so only the last range can grow. Addresses 10, 11, 12
    // and 20 give (10, 12) and (20, 20); an empty map gives no ranges.
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const auto& [a, b] : m) {
        if (!out.empty() && out.back().second + 1 == a) out.back().second = a;
        else out.emplace_back(a, a);
    }
    return out;
}

inline bool HaveSrecord() { return RunCommand("command -v srec_cat srec_info >/dev/null 2>&1").ExitCode == 0; }
// Asks the same interpreter that Oracle() runs, since another Python may have other modules.
inline bool HaveIntelHex() {
    return RunCommand(std::string(QMX_PYTHON) + " -c 'import intelhex' 2>/dev/null").ExitCode == 0;
}

// An Extended Tektronix record from its type, address and data, with its
// length and checksum worked out from the format's own rules (character
// values 0-9, A-Z 10-35, $ % . _ 36-39, a-z 40-65).
inline std::string TekRecord(char type, const std::string& addressField, const std::string& data) {
    // The two question marks hold the checksum's place, so that the length comes out right before
    // the sum is known.
    const std::string body = std::string(1, type) + "??" + addressField + data;
    // Counts the two length digits as well, but not the leading percent sign or the line end. It
    // must stay within 255 to fit two hex digits.
    const size_t length = body.size() + 2;
    char ll[3];
    std::snprintf(ll, sizeof ll, "%02X", unsigned(length));
    const std::string counted = std::string(ll) + body;
    int sum = 0;
    for (size_t i = 0; i < counted.size(); ++i) {
        // Positions 3 and 4 are the checksum's own digits, which the sum leaves out. For type 8
        // with address field 80000000A the length is 14 (0E) and the sum 0+14+8+8+10 = 40, so the
        // checksum is 28.
        if (i == 3 || i == 4) continue;
        const char ch = counted[i];
        sum += ch <= '9' ? ch - '0' : ch <= 'Z' ? ch - 'A' + 10 : ch - 'a' + 40;
    }
    char cc[3];
    std::snprintf(cc, sizeof cc, "%02X", unsigned(sum & 0xFF));
    std::string rec = "%" + counted;
    // One further along than in the loop above, because rec starts with the percent sign.
    rec[4] = cc[0];
    rec[5] = cc[1];
    return rec + "\n";
}

struct TBrokenCase {
    const char* Name;
    std::string Text;
};

// Images the reader must refuse, each with its fault named.
inline std::vector<TBrokenCase> BrokenCases() {
    // A valid data record and end record: the first one's bytes add up to 1E, and E2 brings the
    // sum to 100 hex. Cases built on it differ from a readable image only by what they add.
    const std::string good = ":0400100001020304E2\n:00000001FF\n";
    const std::string tekEnd = TekRecord('8', "80000000A", "");
    std::vector<TBrokenCase> c = {
        {"intel_bad_checksum", ":0400100001020304E3\n:00000001FF\n"},
        {"intel_odd_length", ":0400100001020304E\n:00000001FF\n"},
        {"intel_non_hex_digit", ":04001000010G0304E2\n:00000001FF\n"},
        {"intel_length_beyond_record", ":0500100001020304E1\n:00000001FF\n"},
        {"intel_missing_end", ":0400100001020304E2\n"},
        {"intel_type_02", ":020000021000EC\n" + good},
        {"intel_unknown_type", ":0000000600FA\n" + good},
        {"intel_record_after_end", good + ":0400100001020304E2\n"},
        {"intel_end_with_data", ":0400100001020304E2\n:01000001AA54\n"},
        {"intel_not_a_record", ":0400100001020304E2\nhello\n:00000001FF\n"},
        {"tek_bad_checksum",
         [] {
             std::string r = TekRecord('6', "800000100", "0102");
             // Changes the checksum's low digit to one that surely differs; here the right
             // checksum 15 becomes 10.
             r[5] = r[5] == '0' ? '1' : '0';
             return r;
         }() +
             tekEnd},
        {"tek_odd_data", TekRecord('6', "800000100", "010") + tekEnd},
        {"tek_non_hex_digit", TekRecord('6', "800000100", "01G2") + tekEnd},
        {"tek_missing_end", TekRecord('6', "800000100", "0102")},
        {"tek_shorter_than_its_address", TekRecord('6', "81234", "") + tekEnd},
        {"tek_symbol_record_first", TekRecord('3', "5HELLO", "") + TekRecord('6', "800000100", "0102") + tekEnd},
        {"tek_address_length_0", TekRecord('6', "0", "0102") + tekEnd},
        {"tek_address_length_9", TekRecord('6', "9123456789", "0102") + tekEnd},
        {"tek_length_mismatch", "%4E6" + TekRecord('6', "800000100", "0102").substr(4) + tekEnd},
        {"tek_record_after_end", TekRecord('6', "800000100", "0102") + tekEnd + TekRecord('6', "800000100", "0102")},
        {"empty", ""},
        {"other_format", "S00600004844521B\n"},
    };
    // 250 data bytes: one more than a block holds.
    std::string big = ":FA000000";
    // Starts from the length byte, as the address and type bytes are zero. With 250 bytes of 01
    // the sum is 1F4, whose low byte F4 gives the checksum 0C, so the record's size is its only
    // oddity.
    int sum = 0xFA;
    for (int i = 0; i < 250; ++i) big += "01", sum += 1;
    char cs[3];
    // The outer mask turns 0x100 into 00 when the low byte of the sum is zero, keeping the result
    // to two digits.
    std::snprintf(cs, sizeof cs, "%02X", unsigned((0x100 - (sum & 0xFF)) & 0xFF));
    c.push_back({"intel_250_bytes", big + cs + "\n:00000001FF\n"});
    return c;
}

}  // namespace qmx::test
