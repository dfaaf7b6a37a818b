// Pictures from untrusted bytes: the form stream "Data" property and
// loading by signature either succeed or raise the library's own errors.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qmx;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        TMemoryStream m(bytes);
        m.SetPosition(0);
        TPicture p;
        p.ReadData(m);
        if (p.GetGraphic()) {
            TMemoryStream out;
            p.WriteData(out);
        }
    } catch (const Exception&) {}
    try {
        TMemoryStream m(bytes);
        m.SetPosition(0);
        TPicture p;
        p.LoadFromStream(m);
    } catch (const Exception&) {}
    return 0;
}
