/*
 * Keeps one figure as a series whose first two points are its corners, and draws, hit-tests and
 * streams it. Corner writes go through SetCorner into the X and Y value lists; GetShapeBounds
 * turns the stored values into screen pixels according to xyStyle_, and CalcShapeRect puts them in
 * order for drawing. DrawPoint draws the figure and then its text on the chart's canvas, while
 * PointIndexAt works from the raw bounds. The published corner properties read through
 * StoredCorner, so saving a shape adds no points. During loading the corner values are also kept
 * aside, and Loaded writes them back once the points are in.
 */
#include "charts/engine/series_types.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "charts/canvas/canvas.h"
#include "charts/canvas/utilities.h"
#include "charts/engine/engine_context.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TChartShape, TChartSeries)
    .Enum("Alignment", &TChartShape::GetAlignment, &TChartShape::SetAlignment).Default(taCenter)
    .Obj("Font", &TChartShape::Font, &TChartShape::SetFont)
    .Obj("Gradient", &TChartShape::GetGradient, &TChartShape::SetGradient)
        .Stored([](const TChartShape& s) { return s.Brush().GradientIfAny() != nullptr; })
    .Obj("Text", &TChartShape::GetText, &TChartShape::SetText)
    .Obj("Pen", &TChartSeries::Pen, &TChartSeries::SetPen)
    .Bool("RoundRectangle", &TChartShape::GetRoundRectangle, &TChartShape::SetRoundRectangle).Default(false)
    .Enum("Style", &TChartShape::GetStyle, &TChartShape::SetStyle).Default(chasCircle)
    .Int("Transparency", &TChartShape::GetTransparency, &TChartShape::SetTransparency).Default(0)
    .Bool("Transparent", &TChartShape::GetTransparent, &TChartShape::SetTransparent).Default(false)
    .Enum("VertAlign", &TChartShape::GetVertAlign, &TChartShape::SetVertAlign).Default(vaCenter)
    .Enum("XYStyle", &TChartShape::GetXYStyle, &TChartShape::SetXYStyle).Default(xysAxis)
    .Float("X0", [](const TChartShape& s) { return s.StoredCorner(0, true); }, &TChartShape::SetX0).NoDefault()
    .Float("X1", [](const TChartShape& s) { return s.StoredCorner(1, true); }, &TChartShape::SetX1).NoDefault()
    .Float("Y0", [](const TChartShape& s) { return s.StoredCorner(0, false); }, &TChartShape::SetY0).NoDefault()
    .Float("Y1", [](const TChartShape& s) { return s.StoredCorner(1, false); }, &TChartShape::SetY1).NoDefault()
QMX_END_CLASS()
// clang-format on

namespace {

// A corner value taken as a pixel: truncated toward zero, kept on the
// screen's coordinate range (NaN: 0).
int PixelOf(double v) {
    // std::clamp hands a NaN back unchanged, and casting that to int is undefined, so NaN has to
    // be caught first. A value of 1e9 becomes 32767, and -3.7 becomes -3.
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(v, -32767.0, 32767.0));
}

// The nearest integer of a sample bound, kept within the generator's range.
int SampleRange(double v) {
    // Written as a negated comparison so that NaN ends here too, along with zero and negative
    // values.
    if (!(v > 0)) return 0;
    return RoundHalfEven(std::min(v, 2147483647.0));
}

// The two rectangles share at least one pixel.
bool Overlap(const TRect& a, const TRect& b) {
    // Strict comparisons: rectangles that only touch do not overlap. With a.Right and b.Left both
    // 10, the test is 10 < 10 and fails. A rectangle with exchanged or equal edges never overlaps,
    // so callers pass a normalized one of at least one pixel.
    return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) &&
        std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

}  // namespace

TChartShape::TChartShape(TComponent* owner) : TChartSeries(owner) {
    SearchVisibleRange = false;
    Brush().SetColor(clWhite);
    // Edits made directly on the font or the lines reach the shape through these callbacks, which
    // capture this; both objects are owned here and must not outlive the shape.
    font_ = std::make_unique<TPlotFont>([this](TObject&) { StyleChanged(); });
    text_ = std::make_unique<TStringList>();
    text_->OnChange = [this](TStrings&) { StyleChanged(); };
    // The base version is named directly: the brush already holds the colour, and the override
    // would only write it there again.
    TChartSeries::SetSeriesColor(Brush().GetColor());
    AddDefaultPoints();
}

TChartShape::~TChartShape() {
    // The font and the lines hold callbacks into this object, so they are released here, in
    // reverse order of creation, while the shape is still whole.
    text_.reset();
    font_.reset();
}

void TChartShape::AddDefaultPoints() {
    AddPointXY(0, 0);
    AddPointXY(100, 100);
}

// Shape settings are copied only when the source is a shape; the base class gets the source either
// way. The font and the lines are copied into the objects owned here, so the pointers handed out
// by Font() and GetText() stay valid. A new setting needs a line here as well, or copies lose it.
void TChartShape::Assign(const TPersistent& source) {
    if (const auto* s = dynamic_cast<const TChartShape*>(&source)) {
        alignment_ = s->alignment_;
        font_->Assign(*s->font_);
        roundRectangle_ = s->roundRectangle_;
        style_ = s->style_;
        text_->Assign(*s->text_);
        transparency_ = s->transparency_;
        transparent_ = s->transparent_;
        vertAlign_ = s->vertAlign_;
        xyStyle_ = s->xyStyle_;
    }
    TChartSeries::Assign(source);
}

bool TChartShape::CanCopyFrom(const TComponent& source) const {
    return &source != this && dynamic_cast<const TChartShape*>(&source) != nullptr;
}

void TChartShape::SetFont(const TPlotFont* v) {
    if (v) font_->Assign(*v);
}

// Null leaves the lines as they are, but the repaint still happens.
void TChartShape::SetText(const TStrings* v) {
    if (v) text_->Assign(*v);
    Repaint();
}

// Reading creates the brush's gradient, which is why the published property decides on storing by
// GradientIfAny instead of this getter. The cast gives null if the gradient is not a TPersistent.
TPersistent* TChartShape::GetGradient() const { return dynamic_cast<TPersistent*>(Brush().GetGradient()); }
void TChartShape::SetGradient(const TPersistent* v) { Brush().SetGradient(dynamic_cast<const ICanvasGradient*>(v)); }

void TChartShape::SetSeriesColor(TColor color) {
    TChartSeries::SetSeriesColor(color);
    Brush().SetColor(color);
}

// ---- corners -------------------------------------------------------------------------------
bool TChartShape::EnsureCorner(int index) {
    // The padding points go behind the corners there are: inserted in X
    // order, a (0, 0) would push a corner with a positive X into the place
    // the write is meant for.
    const TChartListOrder order = XValues().GetOrder();
    XValues().SetOrder(loNone);
    // Puts the old order back on each way out, including the early return when a point is refused.
    struct TRestore {
        TChartValueList& List;
        TChartListOrder Order;
        ~TRestore() { List.SetOrder(Order); }
    } restore{XValues(), order};
    // An empty shape asked for index 1 gets two points: the count goes 0, 1, 2 and the loop ends.
    // A refused point must leave at once, since the count would not grow and the loop would not
    // end.
    while (PointCount() <= index)
        if (AddPointXY(0, 0) < 0) return false;
    return true;
}

double TChartShape::StoredCorner(int index, bool x) const {
    if (index >= PointCount()) return 0;
    return x ? XValues().GetValueAt(index) : YValues().GetValueAt(index);
}

// The result of EnsureCorner can be ignored because StoredCorner answers 0 for a missing corner.
// Reading is not free of effects: X1 asked of an empty shape adds two points.
double TChartShape::GetCorner(int index, bool x) {
    EnsureCorner(index);
    return StoredCorner(index, x);
}

void TChartShape::SetCorner(int index, bool x, double v) {
    if (IsLoading()) {
        // Slots run X0, Y0, X1, Y1. Y1 gives 1 * 2 + 1 = 3 and sets bit 8; all four together make
        // the 0xF that Loaded looks for.
        const int slot = index * 2 + (x ? 0 : 1);
        loadedValues_[slot] = v;
        loadedCorners_ |= 1 << slot;
    }
    if (!EnsureCorner(index)) return;
    (x ? XValues() : YValues()).StoreValueAt(index, v);
    PointsChanged();
}

double TChartShape::GetX0() { return GetCorner(0, true); }
double TChartShape::GetY0() { return GetCorner(0, false); }
double TChartShape::GetX1() { return GetCorner(1, true); }
double TChartShape::GetY1() { return GetCorner(1, false); }

void TChartShape::PointsChanged() {
    HasOwnPoints = true;
    Repaint();
}

void TChartShape::Loaded() {
    // The corner properties come before the points in the form, and the
    // points are read back in X order: a shape whose X0 lies right of its
    // X1 (or whose X1 is a width) would find its corners exchanged. The
    // corner properties read are the shape's word.
    if (loadedCorners_ == 0xF && PointCount() == 2)
        for (int i = 0; i < 4; ++i) (i % 2 == 0 ? XValues() : YValues()).StoreValueAt(i / 2, loadedValues_[i]);
    // Cleared whether or not the values were used, so that a later load starts from nothing. The
    // base class is called afterwards and so finds the corners in their final places.
    loadedCorners_ = 0;
    TChartSeries::Loaded();
}

// ---- geometry ------------------------------------------------------------------------------
TRect TChartShape::GetShapeBounds() const {
    if (PointCount() < 2) return {};
    switch (xyStyle_) {
        case xysPixels:
            return {PixelOf(StoredCorner(0, true)), PixelOf(StoredCorner(0, false)), PixelOf(StoredCorner(1, true)),
                    PixelOf(StoredCorner(1, false))};
        case xysAxisOrigin: {
            // Only corner 0 goes through the axes. With it at screen (50, 80), X1 = 30 and Y1 =
            // 20, the result is {50, 80, 80, 100}. A negative size gives a Right left of Left,
            // which CalcShapeRect sorts out.
            const int l = ScreenXOfPoint(0), t = ScreenYOfPoint(0);
            return {l, t, l + PixelOf(StoredCorner(1, true)), t + PixelOf(StoredCorner(1, false))};
        }
        case xysAxis:
        default: return {ScreenXOfPoint(0), ScreenYOfPoint(0), ScreenXOfPoint(1), ScreenYOfPoint(1)};
    }
}

TRect TChartShape::CalcShapeRect() const {
    // Corners at (120, 40) and (20, 40) become {20, 40, 120, 41}. Without the added pixel a level
    // or upright line would have no area, and DrawPoint's overlap test would drop it.
    TRect r = NormalizeRect(GetShapeBounds());
    if (r.Top == r.Bottom) ++r.Bottom;
    if (r.Left == r.Right) ++r.Right;
    return r;
}

// A shape in pixels belongs to no axes and is left out of the depth order.
void TChartShape::AssignZOrder() {
    if (UsesAxes()) TChartSeries::AssignZOrder();
}

// ---- drawing -------------------------------------------------------------------------------
void TChartShape::DrawPoint(int index) {
    // The figure needs both corners at once, so index 0 draws all of it and the other index draws
    // nothing.
    if (index != 0 || PointCount() != 2) return;
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return;
    const TRect r = CalcShapeRect();
    if (!Overlap(r, chart->GetPlotRect())) return;
    TCanvas3D& c = chart->ChartCanvas();
    const bool is3D = xyStyle_ != xysPixels && chart->GetView3D();
    // The guard exists only for a transparency above 0 and lives to the end of the function, so
    // the figure and its text are both drawn under it. In 3D it is given the projected rectangle,
    // because that is where the pixels land.
    std::optional<TBlendGuard> blend;
    if (transparency_ > 0) blend.emplace(c, is3D ? c.ProjectRect(r, DepthMiddle()) : r, transparency_);
    // A line runs from corner 0 to corner 1.
    DrawShape(is3D, style_ == chasLine ? GetShapeBounds() : r);
    // Comes after DrawShape because the text colour is checked against the brush that DrawShape
    // leaves selected on the canvas.
    DrawShapeText(r);
}

void TChartShape::DrawShape(bool is3D, const TRect& rect) {
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& c = chart->ChartCanvas();
    c.SelectPen(Pen());
    if (transparent_) {
        c.Brush().SetStyle(bsClear);
    } else if (Brush().GetColor() == clDefault) {
        // With clDefault the fill is the palette colour for the shape's place in the chart: the
        // third series has place 2. Moving the series in the list therefore changes its colour.
        const auto& list = chart->SeriesList();
        const int place = static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
        c.SelectBrushColors(Brush(), chart->PaletteColorFor(place), GetSeriesColor());
    } else {
        c.SelectBrushColors(Brush(), GetSeriesColor(), Brush().GetColor());
    }
    c.SetBackMode(Brush().GetColor() == clNone ? kBackModeTransparent : kBackModeOpaque);

    const int L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;
    const int mx = (L + R) / 2, my = (T + B) / 2;
    const int z = DepthMiddle(), z0 = DepthStart(), z1 = DepthEnd();
    const bool dark = !transparent_;

    // The cross and its diagonal counterpart are separate so that chasStar can draw both, one
    // after the other.
    auto cross = [&] {
        if (is3D) {
            c.VerticalLineAtDepth(mx, T, B, z);
            c.HorizontalLineAtDepth(L, R, my, z);
        } else {
            c.VerticalLine(mx, T, B + 1);
            c.HorizontalLine(L, R + 1, my);
        }
    };
    auto diagCross = [&] {
        if (is3D) {
            c.LineAtDepthOfPoints({L, T}, {R, B}, z);
            c.LineAtDepth(L, B, R, T, z);
        } else {
            c.Line(L, T, R + 1, B + 1);
            c.Line(L, B, R + 1, T - 1);
        }
    };
    auto triangle = [&](bool up) {
        const TPoint p[3] = {{L, up ? B : T}, {mx, up ? T : B}, {R, up ? B : T}};
        if (is3D) c.TriangleAtDepth(p[0], p[1], p[2], z);
        else c.Polygon(p);
    };

    switch (style_) {
        case chasRectangle:
            // Rounded corners exist only in the flat drawing; in 3D the setting has no effect.
            if (is3D) c.RectangleAtDepth(rect, z);
            else if (roundRectangle_) c.RoundRect(L, T, R, B, 12, 12);
            else c.Rectangle(L, T, R + 1, B + 1);
            break;
        case chasCircle:
            if (is3D) c.EllipseAtDepth(L, T, R, B, z);
            else c.Ellipse(L, T, R, B);
            break;
        case chasVertLine:
            if (is3D) c.VerticalLineAtDepth(mx, T, B, z);
            else c.VerticalLine(mx, T, B);
            break;
        case chasHorizLine:
            if (is3D) c.HorizontalLineAtDepth(L, R, my, z);
            else c.HorizontalLine(L, R + 1, my);
            break;
        case chasTriangle: triangle(true); break;
        case chasInvertTriangle: triangle(false); break;
        case chasLine:
            if (is3D) c.LineAtDepthOfPoints({L, T}, {R, B}, z);
            else c.Line(L, T, R, B);
            break;
        case chasDiamond: {
            // The points go round the outline. For {0, 0, 10, 20} they are (0, 10), (5, 0), (10,
            // 10), (5, 20); exchanging two neighbours would make the edges cross.
            const TPoint p[4] = {{L, my}, {mx, T}, {R, my}, {mx, B}};
            if (is3D) c.PlaneAtDepth(p[0], p[1], p[2], p[3], z);
            else c.Polygon(p);
            break;
        }
        case chasCube:
            if (is3D) c.DrawCubeOfRect(rect, z0, z1, dark);
            else c.Rectangle(L, T, R, B);
            break;
        case chasCross: cross(); break;
        case chasDiagCross: diagCross(); break;
        case chasStar:
            cross();
            diagCross();
            break;
        case chasPyramid:
            if (is3D) c.DrawPyramid(true, L, T, R, B, z0, z1, dark);
            else triangle(true);
            break;
        case chasInvertPyramid:
            // The first argument stays true; exchanging T and B is what turns the pyramid over.
            if (is3D) c.DrawPyramid(true, L, B, R, T, z0, z1, dark);
            else triangle(false);
            break;
    }
}

void TChartShape::DrawShapeText(const TRect& r) {
    const int lines = text_->Count();
    ISeriesParentChart* chart = ParentChart();
    if (lines == 0 || !chart) return;
    TCanvas3D& c = chart->ChartCanvas();
    // Selected before the colour check, since the replacement colour goes to the canvas font and
    // font_ keeps its own. Text of colour 0 on the same fill turns white, any other clash turns
    // black.
    c.SelectFont(*font_);
    // The text stays readable on a fill of its own colour.
    if (c.Brush().GetColor() == font_->GetColor()) c.Font().SetColor(font_->GetColor() == 0 ? clWhite : clBlack);
    const int h = c.TextHeight("W");
    const int mx = (r.Left + r.Right) / 2, my = (r.Top + r.Bottom) / 2;
    int y = r.Top;
    // Centres the block as a whole: 3 lines of 15 pixels around my = 100 start at 100 - 22 = 78,
    // as 22.5 rounds to the even 22.
    if (vertAlign_ == vaCenter) y = my - RoundHalfEven(lines * h / 2.0);
    else if (vertAlign_ == vaBottom) y = r.Bottom - lines * h;
    c.SetBackMode(kBackModeTransparent);
    c.SetTextAlign(TA_LEFT | TA_TOP);
    const int pen = Pen().GetWidth();
    for (int i = 0; i < lines; ++i) {
        const std::string line = text_->Get(i);
        const int w = c.TextWidth(line);
        int x = mx - w / 2;
        if (alignment_ == taLeftJustify) x = r.Left + pen + 4;
        else if (alignment_ == taRightJustify) x = r.Right - pen - w - 4;
        if (xyStyle_ == xysPixels) c.TextOut(x, y, line);
        else c.TextOutAtDepth(x, y, DepthStart(), line);
        y += h;
    }
}

// The legend symbol has neither the text nor the blending, as both belong to DrawPoint.
void TChartShape::DrawLegendSymbol(int, const TRect& r) {
    if (ParentChart()) DrawShape(false, r);
}

// ---- mouse ---------------------------------------------------------------------------------
int TChartShape::PointIndexAt(int x, int y) {
    if (PointCount() < 2) return -1;
    ISeriesParentChart* chart = ParentChart();
    // A shape in pixels is drawn flat: the click is taken as it is.
    if (chart && xyStyle_ != xysPixels) chart->ChartCanvas().UnprojectXY(x, y, DepthStart());
    // Built only now because UnprojectXY changes x and y in place.
    const TPoint p{x, y};
    const TRect b = GetShapeBounds();
    const int L = b.Left, T = b.Top, R = b.Right, B = b.Bottom;
    const int mx = (L + R) / 2, my = (T + B) / 2;
    bool hit = false;
    switch (style_) {
        case chasCircle: hit = IsPointInEllipse(p, b); break;
        case chasVertLine: hit = IsPointOnLineXY(p, mx, T, mx, B); break;
        case chasHorizLine: hit = IsPointOnLineXY(p, L, my, R, my); break;
        case chasTriangle:
        case chasPyramid: hit = IsPointInVertTriangle(p, L, R, B, T); break;
        case chasInvertTriangle:
        case chasInvertPyramid: hit = IsPointInVertTriangle(p, L, R, T, B); break;
        case chasLine: hit = IsPointOnLine(p, {L, T}, {R, B}); break;
        case chasDiamond: {
            const TPoint poly[4] = {{mx, T}, {R, my}, {mx, B}, {L, my}};
            hit = IsPointInPolygon(p, poly);
            break;
        }
        // These count as hit anywhere in their rectangle, so a cross or star can also be picked
        // between its strokes.
        case chasRectangle:
        case chasCube:
        case chasCross:
        case chasDiagCross:
        case chasStar: hit = IsPointInRect(p, NormalizeRect(b)); break;
    }
    return hit ? 0 : -1;
}

// ---- samples and gallery -------------------------------------------------------------------
void TChartShape::AddRandomSamples(TChartRandom& random, int, bool) {
    const TSampleBounds b = RandomSampleBounds(1);
    const double y0 = b.MinY + b.DifY * random.Next(100) / 100;
    // Without a step both corners would share one X, so the default corners are used. Otherwise
    // they lie an eighth of a step inside each end: MinX 0 and StepX 80 give 10 and 70.
    if (b.StepX == 0) {
        AddDefaultPoints();
        return;
    }
    AddPointXY(b.MinX + b.StepX / 8, y0 / 2);
    AddPointXY(b.MinX + b.StepX - b.StepX / 8, y0 + random.Next(SampleRange(b.DifY)));
}

// The order of these names is tied to kStyles in ApplyGallerySubType; a name added or moved here
// needs the same change there, with "Hollow" kept last.
void TChartShape::AddGallerySubTypes(const TGallerySubTypeCallback& add) {
    TChartSeries::AddGallerySubTypes(add);
    for (const char* name : {"Rectangle", "Vert.Line", "Horiz.Line", "Ellipse", "Down Tri.", "Line", "Diamond", "Cube",
                             "Cross", "Diag.Cross", "Star", "Pyramid", "Inv. Pyramid", "Hollow"})
        add(name);
}

void TChartShape::ApplyGallerySubType(int index) {
    static constexpr TChartShapeStyle kStyles[] = {
        chasRectangle, chasVertLine, chasHorizLine, chasCircle, chasInvertTriangle, chasLine,         chasDiamond,
        chasCube,      chasCross,    chasDiagCross, chasStar,   chasPyramid,        chasInvertPyramid};
    constexpr int kStyleCount = static_cast<int>(std::size(kStyles));
    // Index 4, "Ellipse", takes kStyles[3], chasCircle. Index 14, one past the 13 styles, flips
    // the fill, so applying it twice restores it. Index 0 and the rest go to the base class.
    if (index >= 1 && index <= kStyleCount) SetStyle(kStyles[index - 1]);
    else if (index == kStyleCount + 1) SetTransparent(!transparent_);
    else TChartSeries::ApplyGallerySubType(index);
}

void TChartShape::SetupAsGalleryThumbnail(bool coloredPalette, int index) {
    TChartSeries::SetupAsGalleryThumbnail(coloredPalette, index);
    font_->SetStyle(TFontStyles{fsBold});
    font_->SetSize(12);
    font_->SetColor(coloredPalette ? TColor{0x00FFFF} : TColor{0x808080});
    // Emptied first, so setting up the same thumbnail again does not pile up lines.
    text_->Clear();
    ISeriesParentChart* chart = ParentChart();
    const bool second = chart && chart->SeriesList().size() > 1 && chart->SeriesList()[1] == this;
    SetStyle(second ? chasCircle : chasTriangle);
    text_->Add(second ? "abc" : "123");
    // clDefault makes DrawShape take the palette colour by the series' place, so two thumbnail
    // shapes can differ in colour.
    Brush().SetColor(coloredPalette ? clDefault : clSilver);
}

}  // namespace qmx
