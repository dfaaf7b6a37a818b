// Private to the platform: a device's font description as a QFont.
#pragma once

#include <QFont>

#include "platform/graphics/canvas.h"

namespace qmx {

// The QFont a device draws the description with: substituted family, pixel
// size from Height (negative: character height, positive: cell height, 0:
// the default), width as stretch, weight, styles, pitch, quality as the
// antialiasing strategy; kerning off, so advances add up per character.
// Escapement is not part of the QFont: the device rotates its painter.
QFont ToQFont(const TLogFont& font);

}  // namespace qmx
