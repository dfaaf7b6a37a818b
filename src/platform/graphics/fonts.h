// Font descriptions and family substitution.
//
// Drawing code asks for the classic desktop families ("Arial",
// "MS Sans Serif", the display fonts "Elektra" and "DS-Digital"). The
// requested name stays in TLogFont::FaceName and in every TFont, so it is
// what the rest of the program sees and stores; only the device draws with
// the installed metric-compatible family the table names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/canvas.h"

namespace qmx {

// Height in pixels (negative: character height) of a size in points.
int FontHeightFromSize(int points, int pixelsPerInch);
// Size in points of a height in pixels (the inverse, rounded).
int FontSizeFromHeight(int height, int pixelsPerInch);

// Description of a font the way a device takes it, at pixelsPerInch.
TLogFont MakeLogFont(std::string_view faceName, int points, int pixelsPerInch, int weight = FW_NORMAL,
                     bool italic = false, bool underline = false, bool strikeOut = false, int escapement = 0,
                     uint8_t quality = DEFAULT_QUALITY, uint8_t charSet = DEFAULT_CHARSET,
                     uint8_t pitchAndFamily = DEFAULT_PITCH);

struct TFontSubstitute {
    const char* Requested;  // family as the drawing code names it
    const char* Family;  // installed family drawn instead
    const char* Fallback;  // used when Family is missing
};
// The fixed table, in lookup order.
const TFontSubstitute* FontSubstitutionTable(size_t& count);

// The table's family for a requested one (ASCII case-insensitive); a family
// without an entry is returned unchanged. Does not look at what is installed.
std::string SubstituteFontFamily(std::string_view requested);

// Whether the font database knows the family (needs the GUI session; false
// without one). On the session's thread the families are listed once and
// again only after the font database changed.
bool FontFamilyInstalled(std::string_view family);
// For checks: how often the session's thread listed the installed families.
int InstalledFontFamilyListings();

// The family a device draws with: the table's family when installed, else
// its fallback; an unknown family when installed; otherwise the default
// proportional (or, for fixed pitch, monospaced) family.
std::string ResolveFontFamily(std::string_view requested, bool fixedPitch = false);

// Families the font pickers add to the installed ones: the two display fonts.
std::vector<std::string> EmbeddedDisplayFontNames();

// Metrics of a font on a 96 pixels-per-inch device as the canvas reports
// them (needs the GUI session).
TTextMetric MeasureFont(const TLogFont& font);
// Advance of a UTF-8 text in the font, without kerning.
int MeasureTextWidth(const TLogFont& font, std::string_view text);

}  // namespace qmx
