/*
 * Gives each value of a 3D series a colour, either by blending between two or three range colours
 * or by looking it up in a palette of ascending levels. BuildPalette derives the levels from the
 * data and the settings, and ValueColor picks the method, the colour range winning when both are
 * on. Two caches have to follow their sources: the split colour components follow the three range
 * colours, and the inverse range follows the data. BeforeChartDraw refreshes the latter and builds
 * a missing palette, but does not rebuild an existing one. The legend lists palette levels instead
 * of points while either method is on.
 */
#include "charts/series/surface_series.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "charts/canvas/canvas.h"
#include "charts/canvas/utilities.h"
#include "charts/engine/chart.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TCustom3DPaletteSeries, TCustom3DSeries)
    .Int("EndColor", &TCustom3DPaletteSeries::GetEndColor, &TCustom3DPaletteSeries::SetEndColor)
        .Default(clWhite).Idents(ColorPropertyType())
    .Int("LegendEvery", &TCustom3DPaletteSeries::GetLegendEvery, &TCustom3DPaletteSeries::SetLegendEvery).Default(1)
    .Int("MidColor", &TCustom3DPaletteSeries::GetMidColor, &TCustom3DPaletteSeries::SetMidColor)
        .Default(clNone).Idents(ColorPropertyType())
    .Float("PaletteMin", &TCustom3DPaletteSeries::GetPaletteMin, &TCustom3DPaletteSeries::SetPaletteMin)
    .Float("PaletteStep", &TCustom3DPaletteSeries::GetPaletteStep, &TCustom3DPaletteSeries::SetPaletteStep)
    .Int("PaletteSteps", &TCustom3DPaletteSeries::GetPaletteSteps, &TCustom3DPaletteSeries::SetPaletteSteps)
        .Default(32)
    .Enum("PaletteStyle", &TCustom3DPaletteSeries::GetPaletteStyle, &TCustom3DPaletteSeries::SetPaletteStyle)
        .Default(psPale)
    .Int("StartColor", &TCustom3DPaletteSeries::GetStartColor, &TCustom3DPaletteSeries::SetStartColor)
        .Default(0x800000).Idents(ColorPropertyType())
    .Bool("UseColorRange", &TCustom3DPaletteSeries::GetUseColorRange, &TCustom3DPaletteSeries::SetUseColorRange)
        .Default(true)
    .Bool("UsePalette", &TCustom3DPaletteSeries::GetUsePalette, &TCustom3DPaletteSeries::SetUsePalette)
        .Default(false)
    .Bool("UsePaletteMin", &TCustom3DPaletteSeries::GetUsePaletteMin, &TCustom3DPaletteSeries::SetUsePaletteMin)
        .Default(false)
    .Event("OnGetColor", &TCustom3DPaletteSeries::OnGetColor)
QMX_END_CLASS()
// clang-format on

namespace {

// Palettes longer than the table start over: entry 25 takes the first colour again.
constexpr std::array<TColor, 25> kRainbow = {0x000099, 0x0000C3, 0x0000EE, 0x001AFF, 0x0046FF, 0x0073FF, 0x009FFF,
                                             0x00CBFF, 0x00F7FF, 0x08F4E3, 0x11E7C3, 0x1BDAA3, 0x25CD83, 0x2EC063,
                                             0x38B342, 0x42A622, 0x4B9A02, 0x6A870C, 0x8A751A, 0xAA6328, 0xCB5036,
                                             0xEB3E44, 0xFF2A61, 0xFF1596, 0xFF00CC};

void SplitBytes(TColor c, int out[3]) {
    out[0] = static_cast<int>(c & 0xFF);
    out[1] = static_cast<int>((c >> 8) & 0xFF);
    out[2] = static_cast<int>((c >> 16) & 0xFF);
}

// The lowest byte is red and the third is blue, the same order in which SplitBytes takes a colour
// apart.
TColor JoinBytes(int r, int g, int b) {
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// Pascal's Round: to the nearest, halves to even. Below 2^51 in size the
// sum with 1.5 * 2^52 keeps no fraction bits, so the addition itself rounds
// as nearbyint would (in the same rounding mode), without a library call:
// the colour of every node of a map goes through here three times.
int RoundEvenPaletteSeries(double v) {
    constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
    // This depends on strict floating-point evaluation. A build that lets the compiler reorder
    // sums could cancel the two shifts, and the cast would then truncate. As written, 2.5 gives 2
    // and 127.5 gives 128.
    if (std::fabs(v) < 2251799813685248.0) return static_cast<int>((v + kShift) - kShift);
    return static_cast<int>(std::nearbyint(v));
}

// Each wave is lifted to 0..2 and scaled by 127, so a component stays within 0..254 and fits its
// byte. Angle 0 gives 127, 127, 254. Over the half turn of the pale style red and green do not
// fall below 127; the full turn of the strong style takes green down to 0.
TColor SineColor(double a) {
    const int r = static_cast<int>(std::trunc((std::sin(a / 2) + 1) * 127));
    const int g = static_cast<int>(std::trunc((std::sin(a) + 1) * 127));
    const int b = static_cast<int>(std::trunc((std::cos(a) + 1) * 127));
    return JoinBytes(r, g, b);
}

}  // namespace

std::span<const TColor> RainbowPaletteColors() { return kRainbow; }

// The split components have to match the initial colours before the first ValueColor call.
TCustom3DPaletteSeries::TCustom3DPaletteSeries(TComponent* owner) : TCustom3DSeries(owner) { UpdateColorComponents(); }

TCustom3DPaletteSeries::~TCustom3DPaletteSeries() = default;

void TCustom3DPaletteSeries::Assign(const TPersistent& source) {
    if (const auto* s = dynamic_cast<const TCustom3DPaletteSeries*>(&source); s && s != this) {
        // The fields are copied directly, not through the setters, which would rebuild the palette
        // from this series' own values and lose the copied levels.
        usePalette_ = s->usePalette_;
        useColorRange_ = s->useColorRange_;
        startColor_ = s->startColor_;
        endColor_ = s->endColor_;
        midColor_ = s->midColor_;
        legendEvery_ = s->legendEvery_;
        paletteSteps_ = s->paletteSteps_;
        palette_ = s->palette_;
        usePaletteMin_ = s->usePaletteMin_;
        paletteStep_ = s->paletteStep_;
        paletteMin_ = s->paletteMin_;
        paletteStyle_ = s->paletteStyle_;
        UpdateColorComponents();
    }
    TCustom3DSeries::Assign(source);
}

// ---- settings ------------------------------------------------------------------------------
void TCustom3DPaletteSeries::SetStartColor(TColor v) {
    // RangeColour reads only the split components, so each of the three colour setters has to
    // refresh them after changing its field.
    SetColorField(startColor_, v);
    UpdateColorComponents();
}

void TCustom3DPaletteSeries::SetMidColor(TColor v) {
    SetColorField(midColor_, v);
    UpdateColorComponents();
}

void TCustom3DPaletteSeries::SetEndColor(TColor v) {
    SetColorField(endColor_, v);
    UpdateColorComponents();
}

void TCustom3DPaletteSeries::SetUseColorRange(bool v) {
    SetBooleanField(useColorRange_, v);
    // PointColor asks for a colour per point before it looks at values, so that option would hide
    // the range. UsePalette stays as it is; the range simply takes precedence in ValueColor.
    if (v) SetColorEachPoint(false);
}

void TCustom3DPaletteSeries::SetUsePalette(bool v) {
    SetBooleanField(usePalette_, v);
    if (v) {
        SetColorEachPoint(false);
        // Does nothing while there are no points; the palette is then built before a later
        // drawing.
        EnsurePalette();
    }
}

void TCustom3DPaletteSeries::SetPaletteStyle(TPlotPaletteStyle v) {
    if (v == paletteStyle_) return;
    paletteStyle_ = v;
    // Rebuilt from the values before the next drawing; a custom palette
    // keeps the colours it has.
    if (v != psCustom) ClearPalette();
    Repaint();
}

void TCustom3DPaletteSeries::SetPaletteSteps(int v) {
    // Zero tells BuildPalette to use the stored step count. The levels are rebuilt at once, and a
    // custom palette keeps its colours.
    paletteSteps_ = v;
    BuildPalette(0);
}

void TCustom3DPaletteSeries::SetPaletteMin(double v) {
    paletteMin_ = v;
    BuildPalette(0);
}

void TCustom3DPaletteSeries::SetUsePaletteMin(bool v) {
    usePaletteMin_ = v;
    BuildPalette(0);
}

void TCustom3DPaletteSeries::SetPaletteStep(double v) {
    paletteStep_ = v;
    BuildPalette(0);
}

// At least 1, because GetPointCount and LegendRowToEntry use it as the stride between legend rows.
void TCustom3DPaletteSeries::SetLegendEvery(int v) { SetIntegerField(legendEvery_, std::max(1, v)); }

// ---- the palette ---------------------------------------------------------------------------
void TCustom3DPaletteSeries::BuildPalette(int steps) {
    // A zero argument means the PaletteSteps setting, and a negative count gives an empty palette.
    const int n = std::max(0, steps == 0 ? paletteSteps_ : steps);
    const double range = YValues().LargestValue() - YValues().SmallestValue();
    // An explicit step wins; zero means spread the levels over the data. Values from 0 to 10 in 5
    // steps get a step of 10 / 4 = 2.5 and the levels 0, 2.5, 5, 7.5 and 10, so the last level is
    // the largest value. The lower bound of 1 avoids dividing by zero for a single step.
    const double step = paletteStep_ != 0 ? paletteStep_ : range / std::max(1, n - 1);
    // A fixed minimum moves the levels without stretching them, since the step still comes from
    // the data range: with a minimum of -5 the example above runs from -5 to 5.
    const double first = usePaletteMin_ ? paletteMin_ : YValues().SmallestValue();
    if (paletteStyle_ == psCustom) {
        const size_t oldLength = palette_.size();
        // A palette grown from nothing has no colours to repeat; the new
        // entries take the pale palette's colours for their places.
        const TCustom3DPalette old = palette_;
        // Entries that already exist keep their colours and only get new levels. When 2 entries
        // grow to 5, the new ones take the colours of entries 0, 1 and 0.
        palette_.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            TPaletteEntry& e = palette_[static_cast<size_t>(i)];
            e.UpToValue = first + i * step;
            if (static_cast<size_t>(i) >= oldLength)
                e.Color =
                    oldLength > 0 ? old[static_cast<size_t>(i) % oldLength].Color : SineColor(i * std::numbers::pi / n);
        }
    } else {
        ClearPalette();
        // A rainbow is a chart's palette: a series on no chart has none.
        if (paletteStyle_ != psRainbow || ParentChart()) {
            palette_.reserve(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                TColor c = 0;
                switch (paletteStyle_) {
                    case psPale: c = SineColor(i * std::numbers::pi / n); break;
                    case psStrong: c = SineColor(i * 2 * std::numbers::pi / n); break;
                    case psGrayScale: {
                        const int g = RoundEvenPaletteSeries(i * 255.0 / n);
                        c = JoinBytes(g, g, g);
                        break;
                    }
                    case psInvGray: {
                        const int g = 255 - RoundEvenPaletteSeries(i * 255.0 / n);
                        c = JoinBytes(g, g, g);
                        break;
                    }
                    case psRainbow: c = kRainbow[static_cast<size_t>(i) % kRainbow.size()]; break;
                    case psCustom: break;
                }
                // Inserting by value keeps the levels ascending even when PaletteStep is negative;
                // the binary search in LookupPaletteColor needs that order.
                InsertPaletteEntry(first + i * step, c);
            }
        }
    }
    Repaint();
}

// Returns the place the entry took. An entry with a level already present goes after the existing
// ones, so equal levels stay in the order they were added.
int TCustom3DPaletteSeries::InsertPaletteEntry(double upToValue, TColor color) {
    const auto at = std::upper_bound(palette_.begin(), palette_.end(), upToValue,
                                     [](double v, const TPaletteEntry& e) { return v < e.UpToValue; });
    const auto it = palette_.insert(at, TPaletteEntry{upToValue, color});
    return static_cast<int>(it - palette_.begin());
}

// The levels are built first because the build decides how many entries there are; the colours
// then repeat over them. An empty list is refused, as it would make the modulus zero. In any style
// but custom, the next build replaces these colours.
void TCustom3DPaletteSeries::AssignPaletteColors(std::span<const TColor> colors) {
    if (colors.empty()) return;
    BuildPalette(0);
    for (size_t i = 0; i < palette_.size(); ++i) palette_[i].Color = colors[i % colors.size()];
    Repaint();
}

// Needs the colour range to be on. With only the palette in use, ValueColor would look in the very
// list being changed, and as a value equal to a level belongs to the next entry, the colours would
// move down by one.
void TCustom3DPaletteSeries::RecolorPaletteFromRange() {
    for (TPaletteEntry& e : palette_) e.Color = ValueColor(e.UpToValue);
}

// Only an empty palette is built. Levels that should follow changed data therefore have to be
// cleared or rebuilt explicitly, as ClearPoints and CopyAllPointsOf do.
void TCustom3DPaletteSeries::EnsurePalette() {
    if (PointCount() > 0 && palette_.empty()) BuildPalette(0);
}

void TCustom3DPaletteSeries::ApplyDefaultPaletteStyle() {
    auto* chart = dynamic_cast<TCustomChart*>(ParentChart());
    if (chart && chart->GetColorPaletteIndex() != 0) {
        // The style has to become custom before the colours are assigned, because a build in any
        // other style generates its own colours.
        SetPaletteStyle(psCustom);
        // The chart's colours as PaletteColorFor takes them.
        std::vector<TColor> colors = chart->Palette;
        if (colors.empty() && chart->PanelUnit()) colors = chart->PanelUnit()->Palette();
        if (colors.empty()) {
            const auto table = BuiltInPalette();
            colors.assign(table.begin(), table.end());
        }
        AssignPaletteColors(colors);
    } else {
        SetPaletteStyle(psRainbow);
    }
}

// ---- colours -------------------------------------------------------------------------------
void TCustom3DPaletteSeries::UpdateColorComponents() {
    int start[3], mid[3];
    SplitBytes(startColor_, start);
    SplitBytes(endColor_, endRGB_);
    SplitBytes(midColor_, mid);
    for (int k = 0; k < 3; ++k) {
        midRGB_[k] = mid[k];
        // Without a middle colour one straight blend from end to start is enough, and clNone
        // serves as the mark for that, not as a colour to blend.
        if (midColor_ == clNone) {
            rangeRGB_[k] = start[k] - endRGB_[k];
            midRangeRGB_[k] = 0;
        } else {
            // Lower half: end to mid; upper half: mid to start.
            rangeRGB_[k] = mid[k] - endRGB_[k];
            midRangeRGB_[k] = start[k] - mid[k];
        }
    }
    UpdateValueRange();
}

void TCustom3DPaletteSeries::UpdateValueRange() {
    const double range = YValues().LargestValue() - YValues().SmallestValue();
    // Zero marks data without any spread, for which ValueColor returns the end colour instead of
    // dividing by zero.
    inverseRange_ = range != 0 ? 1.0 / range : 0.0;
}

inline TColor TCustom3DPaletteSeries::RangeColour(double f) const {
    int c[3];
    if (midColor_ == clNone) {
        for (int k = 0; k < 3; ++k) c[k] = endRGB_[k] + RoundEvenPaletteSeries(f * rangeRGB_[k]);
    } else if (f >= 0.5) {
        const double g = (f - 0.5) * 2;
        for (int k = 0; k < 3; ++k) c[k] = midRGB_[k] + RoundEvenPaletteSeries(g * midRangeRGB_[k]);
    } else {
        const double g = f * 2;
        for (int k = 0; k < 3; ++k) c[k] = endRGB_[k] + RoundEvenPaletteSeries(g * rangeRGB_[k]);
    }
    return JoinBytes(c[0], c[1], c[2]);
}

TColor TCustom3DPaletteSeries::RangeColorAt(double f) const { return RangeColour(f); }

// Tries the colour range first, then the palette, then the series colour. Values outside the
// data's extremes get the nearer end of the range: below the smallest the end colour, above the
// largest the start colour.
TColor TCustom3DPaletteSeries::ValueColor(double value) const {
    if (useColorRange_) {
        if (inverseRange_ == 0) return endColor_;
        const double d = value - YValues().SmallestValue();
        if (d < 0) return endColor_;
        if (value > YValues().LargestValue()) return startColor_;
        return RangeColorAt(std::min(d * inverseRange_, 1.0));
    }
    if (usePalette_ && !palette_.empty()) return LookupPaletteColor(value);
    return GetSeriesColor();
}

// True when neither a stored colour list, a handler nor a colour per point is in play. ValueColors
// looks at none of these, so this is the condition under which it can stand in for PointColor.
bool TCustom3DPaletteSeries::PointColorsFromValues() const {
    return !HasColorList() && !OnGetColor && !GetColorEachPoint() && (useColorRange_ || usePalette_);
}

// Writes one colour per given point, so out needs room for all of them. A negative index marks a
// missing point and gives clNone. The range branch repeats the rules of ValueColor, and a change
// to one has to be made in the other.
void TCustom3DPaletteSeries::ValueColors(std::span<const int> points, TColor* out) const {
    const auto ys = YValues().Values();
    if (!useColorRange_) {
        for (size_t i = 0; i < points.size(); ++i)
            out[i] = points[i] < 0 ? clNone : ValueColor(ys[static_cast<size_t>(points[i])]);
        return;
    }
    // ValueColor's range branch with the list's extremes read once.
    const double smallest = YValues().SmallestValue();
    const double largest = YValues().LargestValue();
    for (size_t i = 0; i < points.size(); ++i) {
        if (points[i] < 0) {
            out[i] = clNone;
            continue;
        }
        const double value = ys[static_cast<size_t>(points[i])];
        const double d = value - smallest;
        if (inverseRange_ == 0 || d < 0) out[i] = endColor_;
        else if (value > largest) out[i] = startColor_;
        else out[i] = RangeColour(std::min(d * inverseRange_, 1.0));
    }
}

TCustom3DPaletteSeries::TValueColourState TCustom3DPaletteSeries::ValueColourState() const {
    return TValueColourState{useColorRange_, usePalette_,      startColor_,   midColor_,
                             endColor_,      GetSeriesColor(), inverseRange_, palette_};
}

// Finds the first level above the value, so a value equal to a level belongs to the next entry:
// with levels 0, 2.5 and 5, the value 2.5 takes the colour of entry 2. Values at or above the last
// level take the last colour.
TColor TCustom3DPaletteSeries::LookupPaletteColor(double value) const {
    if (palette_.empty()) return GetSeriesColor();
    const auto it = std::upper_bound(palette_.begin(), palette_.end(), value,
                                     [](double v, const TPaletteEntry& e) { return v < e.UpToValue; });
    return it == palette_.end() ? palette_.back().Color : it->Color;
}

TColor TCustom3DPaletteSeries::PointColor(int index) const {
    TColor c = GetStoredPointColor(index);
    // A colour stored for the point beats every computed one; clDefault means that none is stored.
    if (c == clDefault) {
        if (GetColorEachPoint() || (!useColorRange_ && !usePalette_)) c = TCustom3DSeries::PointColor(index);
        else c = ValueColor(YValues().Values()[static_cast<size_t>(index)]);
    }
    // The handler runs last, after the stored or computed colour is known. The cast is needed
    // because it receives a non-const series.
    if (OnGetColor) OnGetColor(const_cast<TCustom3DPaletteSeries&>(*this), index, c);
    return c;
}

// ---- legend --------------------------------------------------------------------------------
bool TCustom3DPaletteSeries::HasPaletteLegend() const { return PointCount() > 0 && (useColorRange_ || usePalette_); }

// Rows run from the highest level down, so row 0 is the last entry.
int TCustom3DPaletteSeries::LegendRowToEntry(int row) const {
    return static_cast<int>(palette_.size()) - row * legendEvery_ - 1;
}

int TCustom3DPaletteSeries::GetPointCount() const {
    if (!HasPaletteLegend()) return TCustom3DSeries::GetPointCount();
    const int length = static_cast<int>(palette_.size());
    if (legendEvery_ < 2) return length;
    // Rounds up so that a partial last stride still gets a row. 32 entries shown every 5 give 36 /
    // 5 = 7 rows, for the entries 31, 26 and so on down to 1; the last row never falls below entry
    // 0.
    return (length + legendEvery_ - 1) / legendEvery_;
}

std::string TCustom3DPaletteSeries::LegendItemText(int index, TLegendTextStyle style) const {
    if (!HasPaletteLegend()) return TCustom3DSeries::LegendItemText(index, style);
    if (index < 0 || index >= GetPointCount()) return {};
    const int e = LegendRowToEntry(index);
    return FormatFloat(ValueFormat, palette_[static_cast<size_t>(e)].UpToValue);
}

TColor TCustom3DPaletteSeries::LegendItemColor(int index) const {
    if (!HasPaletteLegend()) return TCustom3DSeries::LegendItemColor(index);
    const int e = LegendRowToEntry(index);
    // Unlike LegendItemText, this method does not turn away odd rows first, so the entry has to be
    // checked before it is used.
    const bool inside = e >= 0 && e < static_cast<int>(palette_.size());
    if (useColorRange_) return inside ? ValueColor(palette_[static_cast<size_t>(e)].UpToValue) : endColor_;
    if (usePalette_ && inside) return palette_[static_cast<size_t>(e)].Color;
    return TCustom3DSeries::LegendItemColor(index);
}

void TCustom3DPaletteSeries::DrawLegendSymbol(int index, const TRect& r) {
    // Index -1 with a colour range stands for one continuous bar; anything else is drawn by the
    // base class.
    if (index != -1 || !useColorRange_ || !ParentChart()) {
        TCustom3DSeries::DrawLegendSymbol(index, r);
        return;
    }
    TCanvas3D& c = ParentChart()->ChartCanvas();
    c.Brush().SetStyle(bsClear);
    c.RectangleOfRect(r);
    // One pixel is taken off on each side so that the gradient leaves the frame just drawn
    // visible.
    const TRect inner{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    if (midColor_ == clNone) {
        c.FillGradientRect(inner, endColor_, startColor_, gdTopBottom, 50, 0, 0);
    } else {
        // Both halves use this row as their boundary and the middle colour as their shared end, so
        // they join without a gap.
        const int middle = (inner.Top + inner.Bottom) / 2;
        c.FillGradientRect(TRect{inner.Left, inner.Top, inner.Right, middle}, endColor_, midColor_, gdTopBottom, 50, 0,
                           0);
        c.FillGradientRect(TRect{inner.Left, middle, inner.Right, inner.Bottom}, midColor_, startColor_, gdTopBottom,
                           50, 0, 0);
    }
}

// ---- series life ---------------------------------------------------------------------------
void TCustom3DPaletteSeries::BeforeChartDraw() {
    TCustom3DSeries::BeforeChartDraw();
    EnsurePalette();
    // The data may have changed since the last drawing, and ValueColor relies on the inverse of
    // the current range.
    UpdateValueRange();
}

void TCustom3DPaletteSeries::ClearPoints() {
    TCustom3DSeries::ClearPoints();
    // Dropping the palette lets the next drawing derive levels from the new points. A custom
    // palette is kept because its colours could not be generated again.
    if (usePalette_ && paletteStyle_ != psCustom) ClearPalette();
}

void TCustom3DPaletteSeries::CopyAllPointsOf(TChartSeries& source) {
    TCustom3DSeries::CopyAllPointsOf(source);
    // The levels have to fit the copied values, and an existing palette would not be renewed by
    // EnsurePalette.
    BuildPalette(0);
}

// ---- gallery -------------------------------------------------------------------------------
void TCustom3DPaletteSeries::AddGallerySubTypes(const TGallerySubTypeCallback& add) {
    TCustom3DSeries::AddGallerySubTypes(add);
    add("Color Range");
}

void TCustom3DPaletteSeries::ApplyGallerySubType(int index) {
    if (index == 1) {
        SetUseColorRange(true);
        SetUsePalette(false);
    } else {
        TCustom3DSeries::ApplyGallerySubType(index);
    }
}

void TCustom3DPaletteSeries::SetupAsGalleryThumbnail(bool coloredPalette, int index) {
    TCustom3DSeries::SetupAsGalleryThumbnail(coloredPalette, index);
    // The range goes off first because it would otherwise take precedence over the palette shown
    // in the thumbnail.
    SetUseColorRange(false);
    Pen().SetColor(coloredPalette ? clBlack : clGray);
    SetUsePalette(coloredPalette);
    ApplyDefaultPaletteStyle();
}

void TCustom3DPaletteSeries::ApplyGalleryView(bool is3D) {
    if (auto* panel = dynamic_cast<TCustomAxisPanel*>(ParentChart())) {
        // The flat view stays in 3D mode too, but with no rotation, an elevation of 270 and no
        // perspective.
        panel->SetView3D(true);
        TView3DOptions& v = panel->View3DOptions();
        v.SetZoom(60);
        v.SetVertOffset(-2);
        v.SetRotation(is3D ? 335 : 0);
        v.SetElevation(is3D ? 340 : 270);
        v.SetPerspective(is3D ? 160 : 0);
    }
    ApplyDefaultPaletteStyle();
}

// ---- the "CustomPalette" stream ------------------------------------------------------------
void TCustom3DPaletteSeries::DefineProperties(TFiler& filer) {
    TCustom3DSeries::DefineProperties(filer);
    // Only a custom palette is stored; the other styles can be generated again from the values and
    // settings.
    filer.DefineBinaryProperty(
        "CustomPalette", [this](TStream& s) { ReadCustomPalette(s); }, [this](TStream& s) { WriteCustomPalette(s); },
        paletteStyle_ == psCustom);
}

// Writes a 4-byte count, then 12 bytes per entry: 8 for the level and 4 for the colour.
// ReadCustomPalette checks for exactly this size, so 32 entries must take 4 + 384 = 388 bytes.
void TCustom3DPaletteSeries::WriteCustomPalette(TStream& stream) const {
    stream.WriteInt32(static_cast<int32_t>(palette_.size()));
    for (const TPaletteEntry& e : palette_) {
        stream.WriteDouble(e.UpToValue);
        stream.WriteUInt32(e.Color);
    }
}

void TCustom3DPaletteSeries::ReadCustomPalette(TStream& stream) {
    // Taken before the count is read, so it includes the count's own 4 bytes.
    const int64_t length = stream.Remaining();
    if (length < 4) throw EReadError("CustomPalette: no entry count");
    const int32_t count = stream.ReadInt32();
    // The property holds exactly the count and its entries; anything else
    // is a damaged file, which must not resize the palette.
    if (count < 0 || 4 + 12 * static_cast<int64_t>(count) != length)
        throw EReadError("CustomPalette: " + std::to_string(count) + " entries do not fit the data");
    // Entries go into a separate list first, so a read that throws halfway leaves the current
    // palette untouched.
    TCustom3DPalette read(static_cast<size_t>(count));
    for (TPaletteEntry& e : read) {
        e.UpToValue = stream.ReadDouble();
        e.Color = stream.ReadUInt32();
    }
    palette_ = std::move(read);
}

}  // namespace qmx
