// Routines the utilities and their tests share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "charts/canvas/utilities.h"

namespace qmx {

// True on either end point or within tolerance + 1 of the segment.
bool IsPointNearLine(TPoint p, int x0, int y0, int x1, int y1, int tolerance);

std::string FormatInteger(int64_t n);
// 1-based position of sub in text, 0 when absent.
int FindSubText(std::string_view sub, std::string_view text);

// Opens a web address (at most 255 characters) in the browser. Files and
// programs are not started. False when nothing was opened.
bool ShellOpen(std::string_view text);

inline constexpr int crChartHand = 2020;

}  // namespace qmx
