// Line breaking of the report's text controls: a text cut into lines that
// fit a width, by words (break characters stay at the end of their word) or
// anywhere, with the width of a text measured by the caller (the report's
// measuring device at the control's zoom). Window-free; any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/typinfo.h"

namespace qmx {

enum TWrapStyle : uint8_t { BreakOnSpaces, BreakAnywhere };
QMX_ENUM_NAMES(TWrapStyle, "BreakOnSpaces", "BreakAnywhere")

struct TRpLineBreakOptions {
    // One line per paragraph, as it is (the control sizes to its text).
    bool AutoSize = false;
    // Off: the word that overflows is dropped, and the paragraph's last,
    // unfinished line with it.
    bool WordWrap = true;
    TWrapStyle WrapStyle = BreakOnSpaces;
};

// The width of a text in pixels.
using TRpTextWidth = std::function<int(const std::string& text)>;

// Breaks text into lines no wider than width and appends them to lines.
// Line feeds are dropped; each carriage return ends a paragraph (two in a
// row give an empty line). A word wider than the control is cut to the
// width, never split over lines. Characters are UTF-8 code points.
void RpBreakText(const std::string& text, int width, const TRpLineBreakOptions& options, const TRpTextWidth& textWidth,
                 std::vector<std::string>& lines);

}  // namespace qmx
