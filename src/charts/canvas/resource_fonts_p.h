// Display fonts carried by the program (seven-segment looks) and the print
// resolution of bitmaps.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qmx {

class TBitmap;
class TStream;

// The program's private display fonts: registered at start-up when the
// platform offers a registration function, removed at shutdown. Owned by
// the chart library object (no process-wide handles).
class TResourceFonts {
public:
    struct Entry {
        std::string ResourceName;  // "ZAZORAVIRO", "PLOTLEDFONT"
        std::string FamilyName;  // "Elektra", "DS-Digital"
        intptr_t Handle = 0;  // 0 when not registered
    };
    // Font data of a resource (empty when missing).
    using TLoadResource = std::function<std::vector<uint8_t>(const std::string& name)>;
    // Registers font data privately for the process; 0 on failure.
    using TRegister = std::function<intptr_t(const std::vector<uint8_t>& data)>;
    using TUnregister = std::function<void(intptr_t handle)>;

    TResourceFonts();
    // Without a registration function nothing is registered and no font
    // names are offered.
    void AddEmbeddedFonts(const TLoadResource& load, const TRegister& reg);
    void RemoveEmbeddedFonts(const TUnregister& unreg);
    const std::vector<Entry>& Fonts() const { return fonts_; }
    // Adds "Elektra" then "DS-Digital" while the fonts are registered.
    bool HasFontNamesHook() const { return hook_; }
    void AddFontNames(std::vector<std::string>& names) const;

private:
    std::vector<Entry> fonts_;
    bool hook_ = false;
};

// Resizes a bitmap in one step.
void SetBitmapSize(TBitmap& bitmap, int width, int height);
// Rewrites the pixels-per-metre fields (offsets 38 and 42, full 32 bits) of
// BMP data; false when a write fails.
bool SetBitmapStreamResolution(TStream& stream, int dpi);
// Gives a bitmap a print resolution through its BMP form.
void SetBitmapResolution(TBitmap& bitmap, int dpi);

}  // namespace qmx
