/*
 * Keeps a table of embedded fonts, registered and released through caller-supplied functions, and
 * writes a resolution into bitmaps by patching their saved form. AddEmbeddedFonts must run before
 * AddFontNames adds any names, and RemoveEmbeddedFonts before a second registration, which would
 * overwrite the handles.
 */
#include "charts/canvas/panel.h"
#include "charts/canvas/resource_fonts_p.h"

#include <cmath>

#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"

namespace qmx {

TResourceFonts::TResourceFonts() : fonts_{{"ZAZORAVIRO", "Elektra", 0}, {"PLOTLEDFONT", "DS-Digital", 0}} {}

void TResourceFonts::AddEmbeddedFonts(const TLoadResource& load, const TRegister& reg) {
    hook_ = false;
    if (!reg) return;
    for (Entry& e : fonts_) {
        const std::vector<uint8_t> data = load ? load(e.ResourceName) : std::vector<uint8_t>{};
        // Handle 0 means not registered, so RemoveEmbeddedFonts skips the entry.
        e.Handle = data.empty() ? 0 : reg(data);
    }
    hook_ = true;
}

void TResourceFonts::RemoveEmbeddedFonts(const TUnregister& unreg) {
    hook_ = false;
    // Without a function the handles are kept, so a later call can still release them.
    if (!unreg) return;
    for (Entry& e : fonts_) {
        if (e.Handle != 0) unreg(e.Handle);
        e.Handle = 0;
    }
}

void TResourceFonts::AddFontNames(std::vector<std::string>& names) const {
    if (!hook_) return;
    for (const Entry& e : fonts_) names.push_back(e.FamilyName);
}

void SetBitmapSize(TBitmap& bitmap, int width, int height) { bitmap.SetSize(width, height); }

uint32_t PixelsPerMetre(int dpi) {
    // 96 dpi gives 3779.53, rounded to 3780.
    const int v = RoundHalfEven(dpi * 39.370079);
    return v < 0 ? 0u : static_cast<uint32_t>(v);
}

bool SetBitmapStreamResolution(TStream& stream, int dpi) {
    const uint32_t v = PixelsPerMetre(dpi);
    const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                              static_cast<uint8_t>(v >> 24)};
    // The BMP header stores horizontal and vertical pixels per metre here, low byte first.
    for (int64_t offset : {38, 42}) {
        if (stream.Seek(offset, TSeekOrigin::soBeginning) != offset) return false;
        if (stream.Write(bytes, 4) != 4) return false;
    }
    return true;
}

void SetBitmapResolution(TBitmap& bitmap, int dpi) {
    TMemoryStream m;
    bitmap.SaveToStream(m);
    // Both fields end at byte 46.
    if (m.GetSize() < 46) return;
    if (!SetBitmapStreamResolution(m, dpi)) return;
    // Patching left the position behind the header; loading must start at the beginning.
    m.SetPosition(0);
    bitmap.LoadFromStream(m);
}

}  // namespace qmx
