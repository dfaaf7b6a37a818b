// The SDP parser and the service taken from a record: records encoded and
// read back by the host's reference SDP library, and hand-made hostile blocks.
#include <gtest/gtest.h>

#include <bluetooth/bluetooth.h>

#include <string>
#include <vector>

#include "comm/comm_address.h"
#include "comm/comm_sdp.h"
#include "sdp_records.h"

namespace qmx {
namespace {

using test::BuildSdpRecord;
using test::ReadSdpRecord;
using test::TSdpRecordFields;

// Puts a short class number into the Bluetooth base UUID: 0x1101 gives
// 00001101-0000-1000-8000-00805F9B34FB. The text has 36 characters and a closing zero, so 40 bytes
// hold it.
std::string Guid(uint32_t first) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-0000-1000-8000-00805F9B34FB", first);
    return text;
}

// Prints the bytes in the order they are stored, with dashes after the 4th, 6th, 8th and 10th,
// which gives the usual 8-4-4-4-12 grouping. A byte order mix-up in the service therefore shows in
// the text.
std::string GuidText(const TCommGuidBytes& g) {
    std::string s;
    char b[3];
    for (size_t i = 0; i < 16; ++i) {
        std::snprintf(b, sizeof b, "%02X", g[i]);
        s += b;
        if (i == 3 || i == 5 || i == 7 || i == 9) s += '-';
    }
    return s;
}

// A helper that returns a value cannot use the fatal ASSERT forms, and EXPECT lets the code run
// on. The check for no records is what keeps front() from being called on an empty list.
TCommBluetoothService ServiceOf(const std::vector<uint8_t>& pdu) {
    TCommSDPParser parser(pdu.data(), pdu.size());
    EXPECT_EQ(parser.Records().size(), 1u);
    if (parser.Records().empty()) return {};
    return CommServiceFromRecord(parser.Records().front());
}

// ---- records of the reference library --------------------------------------

struct TLibraryCase {
    const char* Label;
    TSdpRecordFields Fields;
    uint32_t ExpectedClass;  // first 32-bit part of the base UUID
    const char* ExpectedName;
    const char* ExpectedDescription;
};

// Each ASCII character becomes its own byte followed by a zero byte, low byte first, so "Desc"
// takes eight bytes. Characters outside ASCII would come out wrong.
std::string Utf16Le(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

TEST(SdpLibraryRecords, GiveTheChannelClassAndTextsTheLibraryReads) {
    // The fields are given by position: handle, classes, profile, PSM, channel, encoding, name,
    // description. An empty pair of braces leaves an optional one out. In the UTF-16 case a single
    // "x" follows the description, and the expected "Desc" shows that the odd last byte is
    // dropped.
    const std::vector<TLibraryCase> cases = {
        {"serial port on channel 3",
         {0x10001, {0x1101}, {}, {}, 3, 106, "QMX50 SPP", "Head link"},
         0x1101,
         "QMX50 SPP",
         "Head link"},
        {"L2CAP entry with a PSM", {0x10002, {0x1101}, {}, 0x0003, 5, {}, "Dev", {}}, 0x1101, "Dev", ""},
        {"class list 0x1101 then 0x1234", {0x10003, {0x1101, 0x1234}, {}, {}, 7, {}, {}, {}}, 0x1234, "", ""},
        {"only the serial-port class", {0x10004, {0x1101}, {}, {}, 1, {}, {}, {}}, 0x1101, "", ""},
        {"profile list before the classes", {0x10005, {0x1101, 0x1234}, 0x1108, {}, 2, {}, {}, {}}, 0x1108, "", ""},
        {"language base 106: UTF-8",
         {0x10006, {0x1101}, {}, {}, 9, 106, "Tavik \xC5\xBC", {}},
         0x1101,
         "Tavik \xC5\xBC",
         ""},
        {"language base 4: UTF-16",
         {0x10007, {0x1101}, {}, {}, 9, 4, Utf16Le("QMX Head"), Utf16Le("Desc") + "x"},
         0x1101,
         "QMX Head",
         "Desc"},
        {"no RFCOMM entry", {0x10008, {0x1234}, {}, 0x0019, {}, {}, {}, {}}, 0x1234, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        const auto pdu = BuildSdpRecord(c.Fields);
        ASSERT_FALSE(pdu.empty());
        // The reference library reads the same bytes on its own, so the parser is held against a
        // second reader and not only against the values typed in the table.
        const auto lib = ReadSdpRecord(pdu);
        ASSERT_TRUE(lib.Parsed);
        const TCommBluetoothService s = ServiceOf(pdu);
        EXPECT_EQ(s.Handle, lib.Handle);
        // The library reports a missing channel as a negative number, the service as 0. The record
        // without an RFCOMM entry takes this path.
        EXPECT_EQ(s.Channel, lib.Channel < 0 ? 0 : lib.Channel);
        // The library lists the classes in order; the rule skips the serial
        // port when another class follows, unless a profile is named.
        ASSERT_FALSE(lib.Classes.empty());
        // Starts from the first class so that a record with 0x1101 alone keeps it. With 0x1101 and
        // 0x1234 the loop stops at 0x1234, the first class that is not the serial port.
        uint32_t libClass = lib.Classes.front();
        for (uint32_t k : lib.Classes)
            if (k != 0x1101) {
                libClass = k;
                break;
            }
        // A named profile outranks the class list: with classes 0x1101 and 0x1234 and profile
        // 0x1108 the result is 0x1108.
        if (c.Fields.Profile) libClass = *c.Fields.Profile;
        EXPECT_EQ(libClass, c.ExpectedClass);
        EXPECT_EQ(GuidText(s.Uuid), Guid(c.ExpectedClass));
        // The library hands the name back undecoded, so it is compared with the raw bytes that
        // went in; the service's name below is compared with the decoded text.
        if (c.Fields.Name) {
            EXPECT_EQ(lib.Name, *c.Fields.Name);
        }
        EXPECT_EQ(s.Name, c.ExpectedName);
        EXPECT_EQ(s.Description, c.ExpectedDescription);
        if (c.Fields.Encoding) {
            EXPECT_EQ(lib.Encodings, std::vector<uint16_t>{*c.Fields.Encoding});
        }
    }
}

// Records are placed one after the other with no outer sequence around them, so the parser has to
// find by itself where each begins.
TEST(SdpLibraryRecords, SeveralRecordsInOneStreamKeepTheirOrder) {
    std::vector<uint8_t> stream;
    for (uint8_t ch : {3, 4, 5}) {
        // Handle and channel both come from the same number, 0x10003 with channel 3 and so on, so
        // a swapped order or a value taken from a neighbouring record is seen at once.
        const auto pdu = BuildSdpRecord({0x10000u + ch, {0x1101}, {}, 0x0003, ch, 106, "R", {}});
        stream.insert(stream.end(), pdu.begin(), pdu.end());
    }
    TCommSDPParser parser(stream.data(), stream.size());
    ASSERT_EQ(parser.Records().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(parser.Records()[i].Handle(), 0x10003u + i);
        EXPECT_EQ(CommServiceFromRecord(parser.Records()[i]).Channel, 3 + i);
    }
}

// ---- hostile blocks -----------------------------------------------------------

std::vector<uint8_t> Bytes(std::initializer_list<int> b) { return std::vector<uint8_t>(b.begin(), b.end()); }

TEST(SdpParser, ChecksEveryReadAgainstTheBlock) {
    struct TCase {
        const char* Label;
        std::vector<uint8_t> Block;
        size_t Records;
        // Its length is the number of attributes expected, and each number the elements in that
        // attribute. An empty list means a record with no attribute kept, whereas {0} means an
        // attribute kept with nothing in it.
        std::vector<size_t> ElementsPerAttribute;  // of the first record
    };
    // A value whose header is cut off leaves no attribute at all, while one whose header is whole
    // but whose length runs past the block leaves an attribute without elements. In the overlong
    // sequence 0x19 0x01 0x00 is whole and counts, and the 0x19 0x00 after it lacks a byte and
    // does not.
    const std::vector<TCase> cases = {
        {"empty", {}, 0, {}},
        {"attribute header without its ID", Bytes({0x09, 0x00}), 0, {}},
        {"record header without its handle", Bytes({0x09, 0x00, 0x00, 0x0A, 0x00, 0x01}), 0, {}},
        {"attribute before the first record is skipped",
         Bytes({0x09, 0x01, 0x00, 0x25, 0x02, 'A', 'B', 0x09, 0x00, 0x00, 0x0A, 0, 1, 0, 0}),
         1,
         {}},
        {"attribute without a value", Bytes({0x09, 0, 0, 0x0A, 0, 1, 0, 0, 0x09, 0x00, 0x04}), 1, {}},
        {"length bytes missing", Bytes({0x09, 0, 0, 0x0A, 0, 1, 0, 0, 0x09, 0x01, 0x00, 0x26, 0x00}), 1, {}},
        {"text length past the end is not followed",
         Bytes({0x09, 0, 0, 0x0A, 0, 1, 0, 0, 0x09, 0x01, 0x00, 0x25, 0xF0, 'A', 'B'}),
         1,
         {0}},
        {"sequence longer than the block keeps its whole elements",
         Bytes({0x09, 0, 0, 0x0A, 0, 1, 0, 0, 0x09, 0x00, 0x04, 0x35, 0x40, 0x19, 0x01, 0x00, 0x19, 0x00}),
         1,
         {1}},
        {"element of size 0", Bytes({0x09, 0, 0, 0x0A, 0, 1, 0, 0, 0x09, 0x01, 0x00, 0x25, 0x00}), 1, {1}},
        {"4-byte-length sequence stays one raw element",
         Bytes({0x09, 0, 0, 0x0A, 0, 1, 0, 0, 0x09, 0x00, 0x04, 0x37, 0, 0, 0, 3, 0x08, 0x05, 0x00}),
         1,
         {1}},
        {"huge 4-byte length",
         Bytes({0x09, 0, 0, 0x0A, 0, 1, 0, 0, 0x09, 0x00, 0x04, 0x37, 0xFF, 0xFF, 0xFF, 0xFF, 1}),
         1,
         {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TCommSDPParser parser(c.Block.data(), c.Block.size());
        ASSERT_EQ(parser.Records().size(), c.Records);
        // Without a record there are no attributes to look at.
        if (c.Records == 0) continue;
        const auto& attrs = parser.Records()[0].Attributes();
        // Fatal on purpose: the loop below uses one index for both lists.
        ASSERT_EQ(attrs.size(), c.ElementsPerAttribute.size());
        for (size_t i = 0; i < attrs.size(); ++i) EXPECT_EQ(attrs[i].Elements().size(), c.ElementsPerAttribute[i]);
    }
}

TEST(SdpParser, RawSequenceKeepsItsBytes) {
    const auto block = Bytes({0x09, 0, 0, 0x0A, 0, 1, 0, 0, 0x09, 0x00, 0x04, 0x37, 0, 0, 0, 3, 0x08, 0x05, 0x00});
    TCommSDPParser parser(block.data(), block.size());
    const auto& e = parser.Records()[0].Attributes()[0].Elements()[0];
    // The type is the upper five bits of the header byte: 0x37 >> 3 is 6, a sequence. The four
    // length bytes are not part of the data.
    EXPECT_EQ(e.Type(), 6);
    EXPECT_EQ(e.Data(), Bytes({0x08, 0x05, 0x00}));
}

TEST(SdpService, EmptyElementsGiveNoValue) {
    // Protocol list L2CAP, RFCOMM, channel of size 0 (a nil-sized text);
    // class list: an empty UUID, then 0x1234.
    const auto block =
        Bytes({0x09, 0,    0,    0x0A, 0,    1,    0,    0,  // record 0x00010000
               0x09, 0x00, 0x01, 0x35, 0x05, 0x1D, 0x00, 0x19, 0x12, 0x34,  // classes
               0x09, 0x00, 0x04, 0x35, 0x06, 0x19, 0x01, 0x00, 0x19, 0x00, 0x03, 0x09, 0x01, 0x00, 0x25, 0x00});
    TCommSDPParser parser(block.data(), block.size());
    ASSERT_EQ(parser.Records().size(), 1u);
    const auto s = CommServiceFromRecord(parser.Records()[0]);
    // The channel's place is taken by a text of length 0, so there is no byte to read and the
    // channel stays 0.
    EXPECT_EQ(s.Channel, 0);
    // The empty UUID is passed over and the class after it is used.
    EXPECT_EQ(GuidText(s.Uuid), Guid(0x1234));
    EXPECT_EQ(s.Name, "");
    // The readers refuse what the element does not hold.
    TCommSDPElement empty(1, {});
    // A reader gives a value only when the element has enough bytes: none here, and below one byte
    // serves AsByte but not AsWord or AsLong.
    EXPECT_FALSE(empty.AsByte());
    TCommSDPElement one(1, {7});
    EXPECT_EQ(one.AsByte(), 7);
    EXPECT_FALSE(one.AsWord());
    EXPECT_FALSE(one.AsLong());
}

TEST(SdpService, EveryCutOfARecordParsesSafely) {
    const auto pdu = BuildSdpRecord({0x10009, {0x1101, 0x1234}, 0x1101, 0x0003, 3, 4, Utf16Le("Name"), "D"});
    for (size_t n = 0; n <= pdu.size(); ++n) {
        // Each cut is copied to a vector of exactly n bytes, so that a read past the cut leaves
        // the vector too and does not land in the rest of the record.
        std::vector<uint8_t> cut(pdu.begin(), pdu.begin() + static_cast<long>(n));
        TCommSDPParser parser(cut.data(), cut.size());
        // The results are thrown away; the loop is there to run every cut through the parser and
        // the service. The check of the full record afterwards shows that the bytes being cut do
        // form a proper record.
        for (const auto& r : parser.Records()) (void)CommServiceFromRecord(r);
    }
    TCommSDPParser parser(pdu.data(), pdu.size());
    ASSERT_EQ(parser.Records().size(), 1u);
    EXPECT_EQ(CommServiceFromRecord(parser.Records()[0]).Channel, 3);
}

// ---- addresses against the library's conversions ------------------------------

TEST(BluetoothAddressLibrary, BothByteOrdersMatchTheLibrary) {
    for (const char* text : {"00:11:22:33:44:55", "AA:BB:CC:DD:EE:FF", "01:23:45:67:89:AB", "FE:DC:BA:98:76:54"}) {
        SCOPED_TRACE(text);
        bdaddr_t ba;
        // The library stores the address lowest byte first: for 00:11:22:33:44:55, ba.b[0] is
        // 0x55. That is the Reversed order here.
        ASSERT_EQ(str2ba(text, &ba), 0);
        const std::string ours = std::string("(") + text + ")";
        const auto reversed = BluetoothAddressFromText(ours, TCommByteOrder::Reversed);
        ASSERT_TRUE(reversed);
        for (int i = 0; i < 6; ++i) EXPECT_EQ((*reversed)[i], ba.b[i]);
        TCommBluetoothAddress bytes;
        for (int i = 0; i < 6; ++i) bytes[i] = ba.b[i];
        // Seventeen characters and the closing zero.
        char back[18];
        ba2str(&ba, back);
        EXPECT_EQ(BluetoothAddressToText(bytes, TCommByteOrder::Reversed), std::string("(") + back + ")");
        TCommBluetoothAddress textOrder;
        // Turns the library's bytes round, so the first byte is the first pair of the text, as the
        // Text order wants.
        for (int i = 0; i < 6; ++i) textOrder[i] = ba.b[5 - i];
        EXPECT_EQ(BluetoothAddressToText(textOrder, TCommByteOrder::Text), ours);
        EXPECT_EQ(BluetoothAddressFromText(ours, TCommByteOrder::Text), textOrder);
    }
}

}  // namespace
}  // namespace qmx
