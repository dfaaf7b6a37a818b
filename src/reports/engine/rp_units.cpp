/*
 * Converts report lengths between tenths of a millimetre and display units, draws frame lines and
 * picks the design surface's colours. TRpUnitBase keeps its lengths in native units and builds a
 * TRpUnitScale from its resolution, zoom and report font for each conversion, so changing the unit
 * or zoom never alters a stored length. Stored values reach the owner only through Apply, which
 * Loaded and Assign call and the plain setters do not. TRpFrame holds its sides, colour and
 * thickness, and its setters end in a repaint of the control it belongs to.
 */
#include "reports/engine/rp_units.h"

#include <cstdlib>

#include "platform/components/component_stream.h"
#include "platform/controls/controls.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "reports/engine/rp_panel.h"

namespace qmx {

namespace {

// Millimetres per character (horizontal) or line (vertical) at fontSize
// points: a 10-point character is 3.15 mm wide, its line 5.72 mm high.
double CharacterStep(bool horizontal, double fontSize) { return (horizontal ? 80.0 : 145.3) / fontSize / 2.54; }

}  // namespace

// ---- conversions -----------------------------------------------------------------------------

double TRpUnitScale::FromNative(TRpUnit unit, bool horizontal, double v) const {
    switch (unit) {
        case TRpUnit::MM: return v / 10.0;
        case TRpUnit::Inches: return v / 254.0;
        // 254 native units are an inch, so 254 / ScreenPixelsPerInch is the size of one pixel: at
        // 96 pixels per inch and zoom 50, a length of 254 gives 96 and then 48.
        case TRpUnit::Pixels: return v / (254.0 / ScreenPixelsPerInch) * Zoom / 100.0;
        // CharacterStep is in millimetres, hence the further division by 10: at 10 points a width
        // of 315 is about 10 characters.
        case TRpUnit::Characters: return v / CharacterStep(horizontal, FontSize) / 10.0;
        case TRpUnit::Native: break;
    }
    return v;
}

double TRpUnitScale::ToNative(TRpUnit unit, bool horizontal, double v) const {
    switch (unit) {
        case TRpUnit::MM: return v * 10.0;
        case TRpUnit::Inches: return v * 254.0;
        // Zoom is a divisor here and must not be 0; TRpUnitBase::SetZoom ignores values that are
        // not positive, which keeps this true for the size holders.
        case TRpUnit::Pixels: return v * 100.0 / Zoom * (254.0 / ScreenPixelsPerInch);
        case TRpUnit::Characters: return v * 10.0 * CharacterStep(horizontal, FontSize);
        case TRpUnit::Native: break;
    }
    return v;
}

// ---- the frame -------------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TRpFrame, TPersistent)
    .Int("Color", &TRpFrame::GetColor, &TRpFrame::SetColor).Default(kColorBlack).Idents(ColorPropertyType())
    .Bool("DrawTop", &TRpFrame::GetDrawTop, &TRpFrame::SetDrawTop).Default(false)
    .Bool("DrawBottom", &TRpFrame::GetDrawBottom, &TRpFrame::SetDrawBottom).Default(false)
    .Bool("DrawLeft", &TRpFrame::GetDrawLeft, &TRpFrame::SetDrawLeft).Default(false)
    .Bool("DrawRight", &TRpFrame::GetDrawRight, &TRpFrame::SetDrawRight).Default(false)
    .Enum("Style", &TRpFrame::GetStyle, &TRpFrame::SetStyle).Default(psSolid)
    .Int("Width", &TRpFrame::GetWidth, &TRpFrame::SetWidth).Default(1)
QMX_END_CLASS()
// clang-format on

TRpFrame::TRpFrame(TControl* control) : control_(control) {}

void TRpFrame::Changed() {
    // A frame may be made without a control; its properties can then be set, and there is nothing
    // to repaint.
    if (control_) control_->Invalidate();
}

void TRpFrame::SetColor(TColor v) {
    color_ = v;
    Changed();
}

bool TRpFrame::GetDraw(int index) const { return index >= 0 && index < 4 && draw_[index]; }

void TRpFrame::SetDraw(int index, bool v) {
    if (index < 0 || index >= 4) return;
    draw_[index] = v;
    Changed();
}

void TRpFrame::SetStyle(TPenStyle v) {
    style_ = v;
    Changed();
}

void TRpFrame::SetWidth(int v) {
    width_ = v;
    Changed();
}

void TRpFrame::SetPen(TPen& pen) const {
    // The frame's own thickness is not used for the pen; PaintIt gives the lines their thickness
    // by filling strips.
    pen.SetWidth(1);
    pen.SetStyle(style_);
    pen.SetColor(color_);
}

namespace {
// Points to device pixels at factor (pixels per 0.1 mm): -1 is one pixel,
// and a line of at least a point never vanishes.
int LineWidth(int width, double factor) {
    if (width == -1) return 1;
    if (width == 0) return 0;
    // Points become tenths of a millimetre (254 / 72 each) and then pixels. At 96 pixels per inch
    // the factor is 96 / 254, so width 3 gives 4 pixels and width 1 gives 1.33, rounded to 1.
    const int t = RpNearest(factor / 72.0 * 254.0 * width);
    if (t < 1 && width >= 1) return 1;
    // Negative widths other than -1 end here as 0, and PaintIt skips lines of no thickness.
    return t < 0 ? 0 : t;
}
}  // namespace

int TRpFrame::LineWidthX(double xFactor) const { return LineWidth(width_, xFactor); }
int TRpFrame::LineWidthY(double yFactor) const { return LineWidth(width_, yFactor); }

void TRpFrame::PaintIt(TCanvas& canvas, const TRect& r, double xFactor, double yFactor) const {
    const int tx = LineWidthX(xFactor);
    const int ty = LineWidthY(yFactor);
    // The brush and pen are changed and not put back, so a caller that goes on drawing must set
    // its own again.
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(color_);
    SetPen(canvas.Pen());
    // Horizontal strips take the full width of r and vertical ones its full height, so
    // neighbouring sides overlap in the corner and leave no gap.
    if (draw_[0] && ty > 0) canvas.FillRect(TRect{r.Left, r.Top, r.Right, r.Top + ty});
    if (draw_[1] && ty > 0) canvas.FillRect(TRect{r.Left, r.Bottom - ty, r.Right, r.Bottom});
    if (draw_[2] && tx > 0) canvas.FillRect(TRect{r.Left, r.Top, r.Left + tx, r.Bottom});
    if (draw_[3] && tx > 0) canvas.FillRect(TRect{r.Right - tx, r.Top, r.Right, r.Bottom});
}

TPersistent* TRpFrame::GetOwner() const { return control_; }

void TRpFrame::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TRpFrame*>(&source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // The look is copied but control_ is not: the frame stays with its own control, which is
    // repainted once, after the last field is set.
    color_ = other->color_;
    for (int i = 0; i < 4; ++i) draw_[i] = other->draw_[i];
    style_ = other->style_;
    width_ = other->width_;
    Changed();
}

// ---- size holders ----------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TRpUnitBase, TPersistent)
QMX_END_CLASS()
// clang-format on

TRpUnitBase::TRpUnitBase(TRpBasePanel* report, TRpUnitDefaults defaults, std::vector<bool> horizontal)
    : native_(horizontal.size(), 0.0),
      horizontal_(std::move(horizontal)),
      report_(report),
      screenPixelsPerInch_(defaults.ScreenPixelsPerInch > 0 ? defaults.ScreenPixelsPerInch : 96),
      units_(defaults.Units),
      savedUnits_(defaults.Units) {}

TRpUnitBase::~TRpUnitBase() = default;

double TRpUnitBase::FontSize() const {
    if (!report_) return 10.0;
    // The sign of the font size is dropped, and a size of 0 falls back to 10 because the character
    // unit divides by this value.
    const int size = std::abs(report_->Font().GetSize());
    return size > 0 ? size : 10.0;
}

TRpUnitScale TRpUnitBase::Scale() const { return {screenPixelsPerInch_, zoom_, FontSize()}; }

double TRpUnitBase::FromNative(TRpUnit unit, bool horizontal, double value) const {
    return Scale().FromNative(unit, horizontal, value);
}

double TRpUnitBase::ToNative(TRpUnit unit, bool horizontal, double value) const {
    return Scale().ToNative(unit, horizontal, value);
}

void TRpUnitBase::Loaded() { Apply(); }

// Only the presentation changes: 254 native units read as 25.4 in MM and as 1 in Inches.
void TRpUnitBase::SetUnits(TRpUnit units) { units_ = units; }

void TRpUnitBase::SaveUnits() {
    // There is room for one saved unit, so calls do not nest: a second SaveUnits before
    // RestoreUnits would save Pixels and lose the first. Setting units_ directly keeps an
    // overridden SetUnits from running.
    savedUnits_ = units_;
    units_ = TRpUnit::Pixels;
}

void TRpUnitBase::RestoreUnits() { units_ = savedUnits_; }

bool TRpUnitBase::IsHorizontal(int index) const {
    return index >= 0 && index < Count() && horizontal_[static_cast<size_t>(index)];
}

double TRpUnitBase::GetNative(int index) const {
    return index >= 0 && index < Count() ? native_[static_cast<size_t>(index)] : 0.0;
}

void TRpUnitBase::SetNative(int index, double value) {
    if (index >= 0 && index < Count()) native_[static_cast<size_t>(index)] = value;
}

double TRpUnitBase::GetValue(int index) const { return FromNative(GetUnits(), IsHorizontal(index), GetNative(index)); }

void TRpUnitBase::SetValue(int index, double value) {
    // The value is read in the unit current at the time of the call: 2.5 is stored as 25 in MM and
    // as 635 in Inches. The owner does not see it until Apply runs.
    SetNative(index, ToNative(GetUnits(), IsHorizontal(index), value));
}

void TRpUnitBase::ReadValues(TReader& reader) {
    reader.ReadListBegin();
    int i = 0;
    // The list is read to its end even when it holds more than Count() values, as the reader must
    // stand at the end mark for ReadListEnd; SetNative drops the surplus.
    while (!reader.EndOfList()) {
        const double v = reader.ReadFloat();
        SetNative(i++, v);
    }
    reader.ReadListEnd();
}

void TRpUnitBase::WriteValues(TWriter& writer) const {
    writer.WriteListBegin();
    // Native lengths are written, so the stream does not depend on the unit or zoom set at the
    // time, and ReadValues stores them back unconverted.
    for (double v : native_) writer.WriteFloat(v);
    writer.WriteListEnd();
}

void TRpUnitBase::DefineProperties(TFiler& filer) {
    TPersistent::DefineProperties(filer);
    filer.DefineProperty(
        "Values", [this](TReader& r) { ReadValues(r); }, [this](TWriter& w) { WriteValues(w); }, true);
}

void TRpUnitBase::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TRpUnitBase*>(&source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // Holders of different sizes share only the indices both have; further lengths here keep their
    // values. Units, zoom, resolution and report also stay as they are, since native lengths need
    // no conversion.
    for (int i = 0; i < Count() && i < other->Count(); ++i) SetNative(i, other->GetNative(i));
    Apply();
}

// ---- design-surface colours ------------------------------------------------------------------

TRpDesignColors RpDesignColorsFor(int64_t screenColors) {
    // A count of exactly 256 still takes the low-colour set below.
    if (screenColors > 256 || screenColors < 0)
        return {psSolid, psSolid, 0xF9F9F9, 0xF0F0F0, "Small Fonts", 6, 0x707070, psDot, 0xFF8080, psDot, 0x606060};
    return {psDot, psSolid, 0xC0C0C0, 0xC0C0C0, "Small Fonts", 6, 0xC0C0C0, psDash, 0x808080, psSolid, 0x808080};
}

}  // namespace qmx
