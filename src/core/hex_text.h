// Hexadecimal byte text as a number: "1A2B" is 0x1A2B.
#pragma once

#include <cstdint>
#include <string_view>

namespace qmx {

// Reads the text two characters at a time, each pair one byte, the first
// pair the most significant; an empty text is 0. A pair that is not two hex
// digits, an odd count of characters, or more than 8 digits (which would not
// fit) raises EConvertError.
uint32_t HexTextToInt(std::string_view text);

}  // namespace qmx
