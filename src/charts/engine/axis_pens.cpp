/*
 * Publishes the axis line pen, tick pen, grid pen and axis title as streamable classes and holds
 * the code behind their setters. A setter returns early on an unchanged value; otherwise it stores
 * the value and then reports it, the pens through OnChange and the title through Changed. Assign
 * copies the fields of a matching type directly and leaves the rest to the base class.
 */
#include "charts/engine/chart.h"

#include <cmath>

#include "charts/canvas/utilities.h"
#include "platform/components/component_stream.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TChartAxisPen, TChartPen)
    .Enum("LineMode", &TChartAxisPen::GetLineMode, &TChartAxisPen::SetLineMode).Default(lmLine)
    .Int("Width", &TPen::GetWidth, &TPen::SetWidth).Default(2)
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TTicks, TDarkGrayPen)
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TAxisGridPen, TDottedGrayPen)
    .Float("ZPosition", &TAxisGridPen::GetZPosition, &TAxisGridPen::SetZPosition)
        .Stored([](const TAxisGridPen& p) { return p.GetZPosition() != p.DefaultZ(); })
    .Int("DrawEvery", &TAxisGridPen::GetDrawEvery, &TAxisGridPen::SetDrawEvery).Default(1)
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TChartAxisTitle, TPlotShape)
    .Int("Angle", &TChartAxisTitle::GetAngle, &TChartAxisTitle::SetAngle)
        .Stored([](const TChartAxisTitle& t) { return t.GetAngle() != t.DefaultAngle(); })
    .Str("Caption", &TChartAxisTitle::GetCaption, &TChartAxisTitle::SetCaption)
QMX_END_CLASS()
// clang-format on

// ---- axis pen -------------------------------------------------------------------------------
TChartAxisPen::TChartAxisPen(TChangeHandler onChange) : TChartPen(std::move(onChange)) {
    // OnChange is emptied while the initial width goes in, so that this setup does not call the
    // owner's handler, and is put back afterwards.
    auto h = std::move(OnChange);
    SetWidth(2);
    OnChange = std::move(h);
}

void TChartAxisPen::Assign(const TPersistent& source) {
    // Bypasses SetLineMode, so the mode causes no notification of its own; a source of another
    // type leaves it unchanged.
    if (const auto* p = dynamic_cast<const TChartAxisPen*>(&source)) lineMode_ = p->lineMode_;
    TChartPen::Assign(source);
}

void TChartAxisPen::SetLineMode(TPenLineMode v) {
    if (lineMode_ == v) return;
    lineMode_ = v;
    if (OnChange) OnChange(*this);
}

// ---- grid pen -------------------------------------------------------------------------------
TAxisGridPen::TAxisGridPen(TChangeHandler onChange) : TDottedGrayPen(std::move(onChange)) {}

void TAxisGridPen::Notify() {
    if (OnChange) OnChange(*this);
}

void TAxisGridPen::SetCentered(bool v) {
    if (centered_ == v) return;
    centered_ = v;
    Notify();
}

void TAxisGridPen::SetDrawEvery(int v) {
    if (drawEvery_ == v) return;
    drawEvery_ = v;
    Notify();
}

void TAxisGridPen::SetZPosition(double v) {
    if (zPosition_ == v) return;
    zPosition_ = v;
    Notify();
}

void TAxisGridPen::Assign(const TPersistent& source) {
    // defaultZ_ is not copied: it depends on the axis this pen serves, so the copied ZPosition is
    // compared with the target's own default when stored.
    if (const auto* p = dynamic_cast<const TAxisGridPen*>(&source)) {
        centered_ = p->centered_;
        drawEvery_ = p->drawEvery_;
        zPosition_ = p->zPosition_;
    }
    TDottedGrayPen::Assign(source);
}

void TAxisGridPen::DefineProperties(TFiler& filer) {
    TDottedGrayPen::DefineProperties(filer);
    // Written when 0 replaces a nonzero default: default 100 with ZPosition 0 writes the flag,
    // default 0 with ZPosition 0 does not. Reading sets the field without a notification.
    filer.DefineProperty(
        "ZZero",
        [this](TReader& r) {
            if (r.ReadBoolean()) zPosition_ = 0;
        },
        [](TWriter& w) { w.WriteBoolean(true); }, defaultZ_ != 0 && zPosition_ == 0);
}

// ---- title ------------------------------------------------------------------------------------
TChartAxisTitle::TChartAxisTitle(TCustomPlotPanel* panel, int defaultAngle)
    : TPlotShape(panel), angle_(defaultAngle), defaultAngle_(defaultAngle) {
    TransparentDefault = true;
    SetTransparent(true);
}

void TChartAxisTitle::Assign(const TPersistent& source) {
    if (const auto* t = dynamic_cast<const TChartAxisTitle*>(&source)) {
        angle_ = t->angle_;
        caption_ = t->caption_;
    }
    TPlotShape::Assign(source);
}

void TChartAxisTitle::SetAngle(int v) {
    // The remainder keeps its sign: 450 becomes 90 and 360 becomes 0, while -90 stays -90.
    // Reducing before the comparison makes an extra full turn count as no change.
    v %= 360;
    if (angle_ == v) return;
    angle_ = v;
    Changed();
}

void TChartAxisTitle::SetCaption(const std::string& v) {
    if (caption_ == v) return;
    caption_ = v;
    Changed();
}

bool TChartAxisTitle::HitTest(int x, int y) const {
    if (!GetVisible() || caption_.empty()) return false;
    // An unturned box needs no polygon; for other angles the turned corners form the shape to
    // test.
    if (angle_ == 0) return IsXYInRect(x, y, BoxBounds);
    const TFourPoints p = RotateRectCorners(BoxBounds, angle_);
    return IsPointInPolygon(TPoint{x, y}, p.P);
}

}  // namespace qmx
