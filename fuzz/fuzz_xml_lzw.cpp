// The LZW decoder of XML report pictures: any input decodes or raises
// ERpLzwError, within the output bound, never reading or writing past its
// table.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "reports/engine/preview/rp_xml_lzw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qmx;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const std::string out = RpLzwDecode(bytes, size_t{1} << 22);
        if (out.size() > (size_t{1} << 22)) __builtin_trap();
    } catch (const ERpLzwError&) {}
    return 0;
}
