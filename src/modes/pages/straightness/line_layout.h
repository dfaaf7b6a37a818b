// The flatness line layout: the pattern of straight lines a flatness map, a
// parallelism or a squareness measurement lays over the surface, drawn as a
// small schematic picture (lines, direction arrows, labels, the chosen line
// in red) and hit-tested for the line nearest to a click. The index of a
// line is the index of its cycle and of its line selector's item.
//
// Each picture (the straightness page in line mode, the flatness page) keeps
// a layout of its own: drawing writes the pattern into the table and scales
// it to the picture's pixels (y upward), and the hit test works on that
// table, so it answers for the picture drawn last. Window thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/graphics/graphics.h"

namespace qmx {

class TCanvas;

inline constexpr int kLayoutLineCount = 16;
inline constexpr int kLayoutMargin = 20;
inline constexpr int kLayoutArrowVertices = 7;

// One entry: start and end, in the unit square before a drawing and in
// picture pixels (y upward) after it. X1 = -1 marks no line (and ends the
// list).
struct TLayoutLine {
    double X1 = -1, Y1 = -1, X2 = -1, Y2 = -1;
};

// What picks the pattern: FlatnessPageMode (0 map, 1 parallelism, 2
// squareness), FlatnessMethod (0 envelope, 1 grid) and the grid's line counts.
struct TLayoutChoice {
    uint8_t PageMode = 0;
    uint8_t Method = 0;
    int Horizontal = 3;
    int Vertical = 3;
};

using TLayoutArrow = std::array<TPoint, kLayoutArrowVertices>;

class TLineLayout {
public:
    TLineLayout() { Clear(); }

    // ClearLineLayout: every entry no line.
    void Clear();
    // SetLayoutLine; indexes outside the table are ignored.
    void SetLine(int index, double x1, double y1, double x2, double y2);
    const TLayoutLine& Line(int index) const { return lines_[static_cast<size_t>(index)]; }
    // Entries in use: up to the first no-line entry, at most 16.
    int Count() const;

    // The pattern of the choice in the unit square (cleared first).
    // Parallelism and squareness keep their two lines whatever the method.
    void Build(const TLayoutChoice& choice);
    // Every used entry to pixels of a w x h picture: Round(v * (size - 40)) + 20,
    // ties to even.
    void Scale(int w, int h);

    // DrawLineLayout: build, scale and draw on a w x h picture; line
    // highlighted red and thick. The canvas' state is restored afterwards.
    void Draw(TCanvas& canvas, int w, int h, const TLayoutChoice& choice, int highlighted);

    // NearestLayoutLine: the entry whose line (through both ends) passes
    // nearest to (x, y) (pixels, y upward); ties keep the lower index. 0 when
    // the table is empty or a line has no length.
    int Nearest(int x, int y) const;

    // The arrow of the line from (x1, y1) to (x2, y2): seven vertices beside
    // it, one sixth along, pointing its way.
    static TLayoutArrow Arrow(int x1, int y1, int x2, int y2);
    // The label of line j ("H1", "V2" on a grid, else the number from 1).
    static std::string Label(int j, const TLayoutChoice& choice);
    // A grid shows one arrow for its horizontal and one for its vertical
    // lines; other patterns one per line.
    static bool ArrowShown(int j, const TLayoutChoice& choice);

    // The top-left corner (pixels, y upward) of line j's label of tw x th
    // pixels, after a Scale: centred one sixth along the line; on a grid left
    // of a row's start or above a column's end.
    TPoint LabelCorner(int j, const TLayoutChoice& choice, int tw, int th) const;

private:
    void DrawArrow(TCanvas& canvas, int j, const TLayoutChoice& choice);

    std::array<TLayoutLine, kLayoutLineCount> lines_{};
};

}  // namespace qmx
