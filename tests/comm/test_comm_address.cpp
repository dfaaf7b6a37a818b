// Address texts: which Bluetooth and IrDA texts are valid, the bytes they
// stand for in both orders, and the GUID bytes of a service class.
#include <gtest/gtest.h>

#include <string>

#include "comm/comm_address.h"

namespace qmx {
namespace {

// One row of the tables in both the Bluetooth and the IrDA test. The name only labels a failure
// through SCOPED_TRACE; valid is the answer expected from the checker and from the converter
// alike, so a text on which the two disagree fails its row.
struct TValidityCase {
    const char* name;
    const char* text;
    bool valid;
};

TEST(CommAddress, BluetoothTextValidity) {
    // Many of the refused rows keep the right length, so that counting characters is not enough to
    // pass. "Colons moved" has 19 characters, 12 hex digits and 5 colons, and fails only because
    // the colons stand in the wrong places.
    const TValidityCase cases[] = {
        {"upper case", "(00:1A:7D:DA:71:13)", true},
        {"lower case", "(00:1a:7d:da:71:13)", true},
        {"mixed case", "(aB:Cd:eF:01:23:45)", true},
        {"empty address", "(00:00:00:00:00:00)", true},
        {"all ones", "(FF:FF:FF:FF:FF:FF)", true},
        {"letter past F", "(00:1G:7D:DA:71:13)", false},
        {"no parentheses", "00:1A:7D:DA:71:13", false},
        {"18 characters", "(00:1A:7D:DA:71:1)", false},
        {"20 characters", "(00:1A:7D:DA:71:133)", false},
        {"parenthesis inside a pair", "(0(:1A:7D:DA:71:13)", false},
        {"colon inside a pair", "(00:1A:7D:D::71:13)", false},
        {"closing parenthesis in a pair", "(00:1A:7D:DA:71:)3)", false},
        {"only separators", "(():():():():():())", false},
        {"dash for colon", "(00-1A-7D-DA-71-13)", false},
        {"colons moved", "(001:A7:DDA:71:13:)", false},
        {"swapped parentheses", ")00:1A:7D:DA:71:13(", false},
        {"space in a pair", "(00:1A:7D:DA:71: 3)", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsValidBluetoothAddress(c.text), c.valid);
        // What is valid converts; what is not gives nothing and never raises.
        EXPECT_EQ(BluetoothAddressFromText(c.text, TCommByteOrder::Text).has_value(), c.valid);
        // The byte order must have no say in which texts are valid, so the same row is asked in
        // both orders.
        EXPECT_EQ(BluetoothAddressFromText(c.text, TCommByteOrder::Reversed).has_value(), c.valid);
    }
}

TEST(CommAddress, BluetoothBytesInBothOrders) {
    // The same address mirrored: the text's first pair, 00, is byte 0 in text order and byte 5 in
    // reversed order.
    const TCommBluetoothAddress inText = {0x00, 0x1A, 0x7D, 0xDA, 0x71, 0x13};
    const TCommBluetoothAddress reversed = {0x13, 0x71, 0xDA, 0x7D, 0x1A, 0x00};
    EXPECT_EQ(BluetoothAddressFromText("(00:1a:7D:dA:71:13)", TCommByteOrder::Text), inText);
    EXPECT_EQ(BluetoothAddressFromText("(00:1a:7D:dA:71:13)", TCommByteOrder::Reversed), reversed);
    // Lower and mixed case are accepted on the way in, but the text given back is in upper case.
    EXPECT_EQ(BluetoothAddressToText(inText, TCommByteOrder::Text), "(00:1A:7D:DA:71:13)");
    EXPECT_EQ(BluetoothAddressToText(reversed, TCommByteOrder::Reversed), "(00:1A:7D:DA:71:13)");
    EXPECT_EQ(BluetoothAddressToText({}, TCommByteOrder::Text), kCommEmptyBluetoothAddress);
    // Two parentheses, six pairs of digits and five colons: 2 + 12 + 5 = 19.
    EXPECT_EQ(std::string(kCommEmptyBluetoothAddress).size(), 19u);
    // Every byte value survives the way there and back.
    for (int v = 0; v < 256; ++v) {
        // For v = 1 the bytes are 01 FE 5B 00 01 FF. A round trip alone would miss an order that
        // is wrong in both directions, since the two errors cancel; the fixed bytes above catch
        // that.
        TCommBluetoothAddress a = {uint8_t(v), uint8_t(255 - v), uint8_t(v ^ 0x5A), 0, uint8_t(v), 0xFF};
        for (auto order : {TCommByteOrder::Text, TCommByteOrder::Reversed})
            EXPECT_EQ(BluetoothAddressFromText(BluetoothAddressToText(a, order), order), a) << v;
    }
}

TEST(CommAddress, IrDATextAndDeviceId) {
    // The last row has the 19-character form that is valid for Bluetooth and must be refused here,
    // where a text has 13 characters.
    const TValidityCase cases[] = {
        {"upper case", "(12:34:AB:CD)", true},
        {"lower case", "(12:34:ab:cd)", true},
        {"empty address", "(00:00:00:00)", true},
        {"letter past F", "(12:34:AB:CG)", false},
        {"no parentheses", "12:34:AB:CD", false},
        {"12 characters", "(12:34:AB:C)", false},
        {"parenthesis inside a pair", "(12:3):AB:CD)", false},
        {"Bluetooth length", "(12:34:AB:CD:00:00)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsValidIrDAAddress(c.text), c.valid);
        EXPECT_EQ(IrDAAddressFromText(c.text).has_value(), c.valid);
    }
    // The device ID holds the pairs in reversed order.
    const TCommIrDADeviceId id = {0xCD, 0xAB, 0x34, 0x12};
    // Pair 12 comes first in the text and last in the ID; the mixed case goes in and upper case
    // comes out.
    EXPECT_EQ(IrDAAddressFromText("(12:34:ab:CD)"), id);
    EXPECT_EQ(IrDAAddressToText(id), "(12:34:AB:CD)");
    EXPECT_EQ(IrDAAddressToText({}), kCommEmptyIrDAAddress);
}

TEST(CommAddress, GuidBytesInTextOrder) {
    // Each group keeps the order of its digits, so 00001101 becomes 00 00 11 01 and not the 01 11
    // 00 00 that a little-endian integer would have in memory.
    const TCommGuidBytes serialPort = {0x00, 0x00, 0x11, 0x01, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB};
    // Braces may be there or not, and the case of the digits does not matter.
    EXPECT_EQ(GuidTextToBytes("{00001101-0000-1000-8000-00805F9B34FB}"), serialPort);
    EXPECT_EQ(GuidTextToBytes("00001101-0000-1000-8000-00805f9b34fb"), serialPort);
    // Refused in turn: 31 digits, 34 digits, and the right length with an X among the digits.
    EXPECT_FALSE(GuidTextToBytes("{00001101-0000-1000-8000-00805F9B34F}").has_value());
    EXPECT_FALSE(GuidTextToBytes("{00001101-0000-1000-8000-00805F9B34FB00}").has_value());
    EXPECT_FALSE(GuidTextToBytes("{0000110X-0000-1000-8000-00805F9B34FB}").has_value());
}

}  // namespace
}  // namespace qmx
