#include "core/hex_text.h"

#include <string>

#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

uint32_t HexTextToInt(std::string_view text) {
    // Earlier versions shifted digits out of the top and read a lone last
    // digit against the terminating zero; both are refused here.
    if (text.size() % 2 != 0 || text.size() > 8)
        throw EConvertError("'" + std::string(text) + "' is not a valid hexadecimal byte text");
    uint32_t result = 0;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            throw EConvertError("'" + std::string(text.substr(i, 2)) + "' is not a valid hexadecimal byte");
        result = result * 256u + static_cast<uint32_t>(hi * 16 + lo);
    }
    return result;
}

}  // namespace qmx
