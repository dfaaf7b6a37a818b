// Text forms of Bluetooth and IrDA addresses ("(00:11:22:33:44:55)",
// "(00:11:22:33)") and of a GUID as 16 bytes in text order.
//
// A valid address text has its parentheses and colons in place and a
// hexadecimal digit at every position of a pair, in either letter case; a
// parenthesis or colon inside a pair makes it invalid, so every valid text
// converts. The conversions answer nullopt for an invalid text and never raise.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qmx {

inline constexpr const char* kCommEmptyBluetoothAddress = "(00:00:00:00:00:00)";
inline constexpr const char* kCommEmptyIrDAAddress = "(00:00:00:00)";

using TCommBluetoothAddress = std::array<uint8_t, 6>;
using TCommIrDADeviceId = std::array<uint8_t, 4>;
using TCommGuidBytes = std::array<uint8_t, 16>;

// Text order: the first pair is byte 0 (Widcomm and Toshiba stacks, the
// connection's address); reversed: the first pair is byte 5 (the BlueSoleil
// and host-stack records).
enum class TCommByteOrder { Text, Reversed };

bool IsValidBluetoothAddress(std::string_view text);
// Upper-case hexadecimal.
std::string BluetoothAddressToText(const TCommBluetoothAddress& address, TCommByteOrder order);
std::optional<TCommBluetoothAddress> BluetoothAddressFromText(std::string_view text, TCommByteOrder order);

bool IsValidIrDAAddress(std::string_view text);
// The device ID holds the four pairs in reversed order.
std::string IrDAAddressToText(const TCommIrDADeviceId& deviceId);
std::optional<TCommIrDADeviceId> IrDAAddressFromText(std::string_view text);

// The GUID's standard text ("{00001101-0000-1000-8000-00805F9B34FB}", braces
// optional) read two hexadecimal digits at a time, dashes and braces skipped.
std::optional<TCommGuidBytes> GuidTextToBytes(std::string_view text);

}  // namespace qmx
