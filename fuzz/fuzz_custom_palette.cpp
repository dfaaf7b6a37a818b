// Arbitrary bytes read as a palette series' "CustomPalette" property. Reading
// either takes exactly the count the data holds or raises the reader's error
// and leaves the palette as it was; a palette read writes out the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "charts/series/surface_series.h"
#include "platform/rtl/streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qmx;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TCustom3DPaletteSeries s(nullptr);
    s.InsertPaletteEntry(1, 0x010203);
    const TCustom3DPalette before = s.Palette();
    TMemoryStream in(bytes);
    try {
        s.ReadCustomPalette(in);
    } catch (const EReadError&) {
        if (!(s.Palette() == before)) std::abort();
        return 0;
    }
    if (4 + 12 * s.Palette().size() != size) std::abort();
    TMemoryStream out;
    s.WriteCustomPalette(out);
    if (out.DataString() != bytes) std::abort();
    return 0;
}
