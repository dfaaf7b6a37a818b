// Arbitrary bytes through both object-text conversions. Each either succeeds
// or raises its own error (EReadError / EParserError); text that converts to
// binary must read back, and text made from binary is stable under
// text → binary → text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/components/component_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qmx;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // Binary (the signature prepended, so mutations reach the body).
    std::string binary = "TPF0";
    binary += input;
    std::string text;
    try {
        text = ObjectBinaryToText(binary);
    } catch (const EReadError&) {}
    if (!text.empty()) {
        try {
            // Names that are no identifiers change on the first pass; after
            // it the text is a fixed point.
            const std::string once = ObjectBinaryToText(ObjectTextToBinary(text));
            const std::string twice = ObjectBinaryToText(ObjectTextToBinary(once));
            if (twice != once) std::abort();
        } catch (const EParserError&) {
            // Names that are no identifiers, "INF", out-of-range currency.
        }
    }

    // Text.
    try {
        const std::string parsed = ObjectTextToBinary(input);
        (void)ObjectBinaryToText(parsed);  // must not raise
    } catch (const EParserError&) {}
    return 0;
}
