// The colour palettes a chart can be switched to by number, the list of
// their names the editors show, and applying one to a chart. The tables are
// immutable; the name list (TColorPalettes) belongs to the engine context. Window thread only.
//
// A chart keeps the number it was last given (ColorPaletteIndex, stored in
// the form); the chart's setter stores a differing number and then calls
// ApplyPalette, which only changes the colours.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/graphics/colors.h"

namespace qmx {

class TChartTexts;
class TCustomAxisPanel;
class TObject;
class TStrings;

// Numbers 1 to kPaletteCount have a table; 0 is the built-in default table.
inline constexpr int kPaletteCount = 16;
// The palette a new chart starts with.
inline constexpr int kDefaultPaletteIndex = 13;

// The colours of palette n (1..kPaletteCount); empty for any other number.
std::span<const TColor> PaletteColors(int n);

// Copies palette n into the chart's own colour list (any number without a
// table empties it, so the built-in colours are used), gives the series
// without a colour of their own a colour from the new list and repaints.
void ApplyPalette(TCustomAxisPanel& chart, int n);

// The palette number an item of TColorPalettes::AddNamesTo carries;
// "Default" carries none and reads 0 like palette 0 (its place in the list
// tells them apart).
int PaletteNumberOf(const TStrings& items, int index);

}  // namespace qmx
