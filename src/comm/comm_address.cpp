/*
 * Converts device addresses and GUIDs between text and bytes. The address parsers check the whole
 * text first and only then read its pairs, so the pair reader does no checking of its own. The
 * GUID parser checks as it reads. Byte order is handled in the public functions, while the shared
 * helpers always work in text order.
 */
#include "comm/comm_address.h"

#include <cstdio>

namespace qmx {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "(" + pairs hexadecimal pairs joined by ":" + ")". Earlier versions only
// checked that every character came from "():0123456789ABCDEFabcdef", so
// "((:(:..." passed and then failed to convert where nothing may raise; a
// pair must be two hexadecimal digits.
bool IsValidPairText(std::string_view text, size_t pairs) {
    // Each pair takes two digits and one separator or closing parenthesis, plus the opening one:
    // six pairs make 19 characters. This test also keeps every index below within the text.
    if (text.size() != pairs * 3 + 1) return false;
    if (text.front() != '(' || text.back() != ')') return false;
    for (size_t i = 0; i < pairs; ++i) {
        size_t at = 1 + i * 3;
        if (HexValue(text[at]) < 0 || HexValue(text[at + 1]) < 0) return false;
        if (i + 1 < pairs && text[at + 2] != ':') return false;
    }
    return true;
}

// Needs a text that passed IsValidPairText, since HexValue's -1 is not caught here.
uint8_t PairAt(std::string_view text, size_t pair) {
    size_t at = 1 + pair * 3;
    return static_cast<uint8_t>(HexValue(text[at]) * 16 + HexValue(text[at + 1]));
}

template <size_t N>
std::string PairsToText(const std::array<uint8_t, N>& bytes) {
    std::string text = "(";
    // Two digits and the terminating zero; a byte never needs more.
    char buf[3];
    for (size_t i = 0; i < N; ++i) {
        std::snprintf(buf, sizeof buf, "%.2X", bytes[i]);
        text += buf;
        text += i + 1 < N ? ':' : ')';
    }
    return text;
}

}  // namespace

bool IsValidBluetoothAddress(std::string_view text) { return IsValidPairText(text, 6); }

std::string BluetoothAddressToText(const TCommBluetoothAddress& address, TCommByteOrder order) {
    TCommBluetoothAddress inText = address;
    if (order == TCommByteOrder::Reversed)
        for (size_t i = 0; i < 6; ++i) inText[i] = address[5 - i];
    return PairsToText(inText);
}

std::optional<TCommBluetoothAddress> BluetoothAddressFromText(std::string_view text, TCommByteOrder order) {
    if (!IsValidBluetoothAddress(text)) return std::nullopt;
    TCommBluetoothAddress address{};
    for (size_t i = 0; i < 6; ++i) address[order == TCommByteOrder::Text ? i : 5 - i] = PairAt(text, i);
    return address;
}

bool IsValidIrDAAddress(std::string_view text) { return IsValidPairText(text, 4); }

std::string IrDAAddressToText(const TCommIrDADeviceId& deviceId) {
    TCommIrDADeviceId inText;
    for (size_t i = 0; i < 4; ++i) inText[i] = deviceId[3 - i];
    return PairsToText(inText);
}

std::optional<TCommIrDADeviceId> IrDAAddressFromText(std::string_view text) {
    if (!IsValidIrDAAddress(text)) return std::nullopt;
    TCommIrDADeviceId deviceId{};
    for (size_t i = 0; i < 4; ++i) deviceId[3 - i] = PairAt(text, i);
    return deviceId;
}

std::optional<TCommGuidBytes> GuidTextToBytes(std::string_view text) {
    TCommGuidBytes bytes{};
    size_t count = 0;
    // The first digit of an unfinished pair, or -1 between pairs. "1101" sets it to 1, stores
    // 0x11, then goes through 0 to store 0x01.
    int high = -1;
    for (char c : text) {
        if (c == '-' || c == '{' || c == '}') continue;
        int v = HexValue(c);
        // A digit after the sixteenth byte is refused here, before anything could be written past
        // the array.
        if (v < 0 || count == bytes.size()) return std::nullopt;
        if (high < 0) {
            high = v;
        } else {
            bytes[count++] = static_cast<uint8_t>(high * 16 + v);
            high = -1;
        }
    }
    // Refuses a text that is too short or ends in the middle of a pair.
    if (count != bytes.size() || high >= 0) return std::nullopt;
    return bytes;
}

}  // namespace qmx
