// BMP, JPEG and icon readers on untrusted bytes: any input either loads or
// raises EInvalidGraphic; nothing else may escape and no allocation may
// exceed the reader limits.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qmx;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        TMemoryStream m(bytes);
        TBitmap bmp;
        bmp.LoadFromStream(m);
        bmp.ToArgb();
    } catch (const EInvalidGraphic&) {}
    try {
        TBitmap bmp;
        DecodeJpeg(data, size, bmp);
    } catch (const EInvalidGraphic&) {}
    try {
        TMemoryStream m(bytes);
        TIcon icon;
        icon.LoadFromStream(m);
    } catch (const EInvalidGraphic&) {}
    return 0;
}
