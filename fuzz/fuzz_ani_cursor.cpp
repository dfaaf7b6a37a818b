// Animated and plain cursor files from untrusted bytes: the RIFF "ACON"
// reader stays inside the data, and whatever frame it gives goes through
// the icon reader, which either gives a picture or nothing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "charts/editor/cursor_files.h"
#include "platform/graphics/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qmx;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const std::optional<std::string> frame = AniFirstFrame(bytes)) {
        if (frame->size() > bytes.size()) __builtin_trap();
        CursorPicture(*frame);
    }
    CursorPicture(bytes);
    return 0;
}
