// The default chart font choice.
#pragma once

#include "charts/canvas/effects.h"

namespace qmx {

// The primary language whose systems get the Japanese default chart font.
inline constexpr int kLangJapanese = 17;

}  // namespace qmx
