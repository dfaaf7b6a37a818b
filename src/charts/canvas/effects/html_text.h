// Chart texts in a small HTML subset: line breaks, size steps, headings,
// sub- and superscript, bold, italic, underline, strike-out, FONT name/size/
// colour/weight, centring, a horizontal rule, image placeholders and four
// character entities. The interpreter works on the canvas font, which it
// leaves as the tags changed it.
//
// Every call starts with empty tag and font stacks. Malformed markup never
// throws out of drawing: a "<" without ">" writes the rest literally, and a
// FONT tag with an unknown field, a bad size or colour is written literally
// like any unknown tag. Images are never loaded; they draw a placeholder.
#pragma once

#include <string_view>

#include "platform/graphics/graphics.h"

namespace qmx {

class TPlotCanvas;

TSize MeasureHtmlText(TPlotCanvas& canvas, std::string_view text);
void DrawHtmlText(TPlotCanvas& canvas, int x, int y, std::string_view text);
void RenderHtmlText(TPlotCanvas& canvas, int x, int y, TSize& extent, bool display, std::string_view text);

}  // namespace qmx
