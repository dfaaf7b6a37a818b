// Hexadecimal byte text as a number, as the firmware loader reads addresses.
#include <gtest/gtest.h>

#include <string>

#include "core/hex_text.h"
#include "platform/rtl/sysutils.h"

namespace qmx {
namespace {

// Pairs of digits, the first the most significant; either case.
TEST(HexTextToInt, ReadsPairsMostSignificantFirst) {
    struct TCase {
        const char* text;
        uint32_t value;
    };
    const TCase cases[] = {
        {"1A2B", 6699},  // the worked example
        {"", 0},
        {"00", 0},
        {"ff", 255},
        {"0102", 0x0102},
        {"ABCDEF", 0xABCDEF},
        {"FFFFFFFF", 0xFFFFFFFFu},
        {"00000001", 1},
        {"7fFfFfFf", 0x7FFFFFFFu},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HexTextToInt(c.text), c.value);
    }
}

// A non-hex pair, a lone last digit and more digits than 32 bits hold are
// conversion errors, never a silently wrapped or half-read number.
TEST(HexTextToInt, RefusesWhatIsNoByteText) {
    const char* const cases[] = {"1",  "123", "1G",  "G1",         " 1",         "-1",
                                 "+1", "0x",  "$FF", "1A2B3C4D5E", "0000000000", "1A 2"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(HexTextToInt(text), EConvertError);
    }
}

}  // namespace
}  // namespace qmx
