#include "modes/pages/straightness/line_layout.h"

#include <cmath>
#include <numbers>

#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"

namespace qmx {

namespace {

constexpr double kNoLine = -1;
constexpr int kArrowPenWidth = 1;
constexpr int kHighlightPenWidth = 3;
constexpr int kLabelSize = 8;
// Between a grid line's end and its label.
constexpr int kGridLabelGap = 3;
// The arrow in a frame whose x axis runs along the line: 9 to 14 pixels to
// its right-hand side, the tip 30 pixels on.
constexpr std::array<TPoint, kLayoutArrowVertices> kArrowOutline{
    {{0, -9}, {20, -9}, {20, -6}, {30, -10}, {20, -14}, {20, -11}, {0, -11}}};

int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// The grid pattern is drawn only for the flatness map; parallelism and
// squareness keep their two numbered lines whatever the method.
bool GridPattern(const TLayoutChoice& c) { return c.PageMode == 0 && c.Method == 1; }

}  // namespace

void TLineLayout::Clear() { lines_.fill(TLayoutLine{}); }

void TLineLayout::SetLine(int index, double x1, double y1, double x2, double y2) {
    if (index < 0 || index >= kLayoutLineCount) return;
    lines_[static_cast<size_t>(index)] = {x1, y1, x2, y2};
}

int TLineLayout::Count() const {
    int n = 0;
    while (n < kLayoutLineCount && lines_[static_cast<size_t>(n)].X1 != kNoLine) ++n;
    return n;
}

void TLineLayout::Build(const TLayoutChoice& c) {
    Clear();
    if (c.PageMode == 1) {
        SetLine(0, 0, 0, 1, 0);
        SetLine(1, 0, 1, 1, 1);
        return;
    }
    if (c.PageMode == 2) {
        SetLine(0, 0, 0, 1, 0);
        SetLine(1, 0, 0, 0, 1);
        return;
    }
    if (c.Method == 1) {
        // Both counts are 3..8 by the settings; fewer than two lines have no
        // step and more than 16 do not fit the table.
        const int h = c.Horizontal, v = c.Vertical;
        if (h < 2 || v < 2 || h + v > kLayoutLineCount) return;
        const double hs = 1.0 / (h - 1), vs = 1.0 / (v - 1);
        for (int d = 0; d < h; ++d) SetLine(d, 0, d * hs, 1, d * hs);
        for (int f = 0; f < v; ++f) SetLine(h + f, f * vs, 0, f * vs, 1);
        return;
    }
    // The envelope ("Union Jack").
    SetLine(0, 0, 0, 1, 0);
    SetLine(1, 0, 0, 1, 1);
    SetLine(2, 0, 0, 0, 1);
    SetLine(3, 0, 1, 1, 0);
    SetLine(4, 0, 1, 1, 1);
    SetLine(5, 1, 0, 1, 1);
    SetLine(6, 0, 0.5, 1, 0.5);
    SetLine(7, 0.5, 0, 0.5, 1);
}

void TLineLayout::Scale(int w, int h) {
    const double uw = w - 2 * kLayoutMargin, uh = h - 2 * kLayoutMargin;
    for (int i = 0; i < Count(); ++i) {
        TLayoutLine& l = lines_[static_cast<size_t>(i)];
        l.X1 = RoundEven(l.X1 * uw) + kLayoutMargin;
        l.Y1 = RoundEven(l.Y1 * uh) + kLayoutMargin;
        l.X2 = RoundEven(l.X2 * uw) + kLayoutMargin;
        l.Y2 = RoundEven(l.Y2 * uh) + kLayoutMargin;
    }
}

TLayoutArrow TLineLayout::Arrow(int x1, int y1, int x2, int y2) {
    // Integer sixths, truncated toward zero.
    const int dx = (x2 - x1) / 6, dy = (y2 - y1) / 6;
    const int ox = x1 + dx, oy = y1 + dy;
    const double t = dx != 0 ? std::atan(static_cast<double>(dy) / dx) : std::numbers::pi / 2;
    const double c = std::cos(t), s = std::sin(t);
    TLayoutArrow a{};
    for (size_t i = 0; i < a.size(); ++i) {
        const double X = kArrowOutline[i].X, Y = kArrowOutline[i].Y;
        a[i] = {ox + RoundEven(c * X - s * Y), oy + RoundEven(s * X + c * Y)};
    }
    return a;
}

std::string TLineLayout::Label(int j, const TLayoutChoice& c) {
    if (!GridPattern(c)) return std::to_string(j + 1);
    if (j < c.Horizontal) return "H" + std::to_string(j + 1);
    return "V" + std::to_string(j - c.Horizontal + 1);
}

bool TLineLayout::ArrowShown(int j, const TLayoutChoice& c) { return !GridPattern(c) || j == 0 || j == c.Horizontal; }

void TLineLayout::Draw(TCanvas& canvas, int w, int h, const TLayoutChoice& choice, int highlighted) {
    const int saved = canvas.SaveDC();
    // Logical y grows upward.
    canvas.SetMapMode(MM_ANISOTROPIC);
    canvas.SetWindowOrg(0, 0);
    canvas.SetWindowExt(w, h);
    canvas.SetViewportOrg(0, h);
    canvas.SetViewportExt(w, -h);
    canvas.Pen().SetColor(clBlack);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetStyle(psSolid);
    canvas.Brush().SetColor(clWhite);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Rectangle(0, 0, w, h);

    Build(choice);
    Scale(w, h);
    auto colours = [&](int i) {
        const bool chosen = i == highlighted;
        canvas.Pen().SetColor(chosen ? clRed : clBlack);
        canvas.Brush().SetColor(chosen ? clRed : clBlack);
        canvas.Pen().SetWidth(chosen ? kHighlightPenWidth : 1);
    };
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        colours(i);
        const TLayoutLine& l = Line(i);
        canvas.MoveTo(static_cast<int>(l.X1), static_cast<int>(l.Y1));
        canvas.LineTo(static_cast<int>(l.X2), static_cast<int>(l.Y2));
    }
    for (int i = 0; i < n; ++i) {
        colours(i);
        DrawArrow(canvas, i, choice);
    }
    canvas.RestoreDC(saved);
}

void TLineLayout::DrawArrow(TCanvas& canvas, int j, const TLayoutChoice& choice) {
    const TLayoutLine& l = Line(j);
    const int x1 = static_cast<int>(l.X1), y1 = static_cast<int>(l.Y1);
    const int x2 = static_cast<int>(l.X2), y2 = static_cast<int>(l.Y2);
    canvas.Pen().SetWidth(kArrowPenWidth);
    canvas.Brush().SetStyle(bsSolid);
    if (ArrowShown(j, choice)) {
        const TLayoutArrow a = Arrow(x1, y1, x2, y2);
        canvas.Polygon(a);
    }
    const std::string text = Label(j, choice);
    canvas.Font().SetName("Arial");
    canvas.Font().SetSize(kLabelSize);
    canvas.Font().SetStyle(TFontStyles{fsBold});
    canvas.Font().SetColor(canvas.Pen().GetColor());
    canvas.Brush().SetColor(clWhite);
    canvas.Brush().SetStyle(bsSolid);
    const TSize size = canvas.TextExtent(text);
    const TPoint at = LabelCorner(j, choice, std::abs(size.cx), std::abs(size.cy));
    canvas.TextOut(at.X, at.Y, text);
}

TPoint TLineLayout::LabelCorner(int j, const TLayoutChoice& choice, int tw, int th) const {
    const TLayoutLine& l = Line(j);
    const int x1 = static_cast<int>(l.X1), y1 = static_cast<int>(l.Y1);
    const int x2 = static_cast<int>(l.X2), y2 = static_cast<int>(l.Y2);
    if (GridPattern(choice)) {
        // One sixth along, a grid's labels would stand on its crossings and
        // the vertical lines' row would run along the second row of seven or
        // eight lines: the rows are named left of their starts and the
        // columns above their ends, beside the line, in the margin.
        if (j < choice.Horizontal) return {x1 - kGridLabelGap - tw, y1 + th / 2};
        return {x2 + kGridLabelGap, y2 + kGridLabelGap + th};
    }
    // Centred on the point one sixth along the line.
    const int dx = (x2 - x1) / 6, dy = (y2 - y1) / 6;
    return {x1 + dx - tw / 2, y1 + dy + th / 2};
}

int TLineLayout::Nearest(int x, int y) const {
    double best = -1;
    int result = 0;
    for (int i = 0; i < Count(); ++i) {
        const TLayoutLine& l = Line(i);
        const double length = std::hypot(l.X2 - l.X1, l.Y2 - l.Y1);
        // A line without length has no distance: the answer is the first line.
        if (length == 0 || !std::isfinite(length)) return 0;
        const double d = std::abs((l.X1 - x) * (l.Y2 - y) - (l.Y1 - y) * (l.X2 - x)) / length;
        if (i == 0) best = d;
        else if (d < best) {
            best = d;
            result = i;
        }
    }
    return result;
}

}  // namespace qmx
