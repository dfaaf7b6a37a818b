/*
 * Registers the streamed settings of a mark's colour box and builds it hidden, with shadow and
 * emboss of size 1. The optional parts (emboss, gradient, picture, shadow) are written only when
 * they exist.
 */
#include "charts/engine/marks_symbol_p.h"

#include "platform/components/component_stream.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TSeriesMarksSymbol, TPlotCustomShape)
    .Enum("Bevel", &TSeriesMarksSymbol::GetBevel, &TSeriesMarksSymbol::SetBevel).Default(bvNone)
    .Int("BevelWidth", &TSeriesMarksSymbol::GetBevelWidth, &TSeriesMarksSymbol::SetBevelWidth).Default(2)
    .Obj("Brush", &TSeriesMarksSymbol::Brush, &TSeriesMarksSymbol::SetBrush)
    .Obj("Emboss", &TSeriesMarksSymbol::GetEmboss, &TSeriesMarksSymbol::SetEmboss)
        .Stored([](const TSeriesMarksSymbol& s) { return s.GetEmboss() != nullptr; })
    .Obj("Frame", &TSeriesMarksSymbol::Pen, &TSeriesMarksSymbol::SetPen)
    .Obj("Gradient", &TSeriesMarksSymbol::GetGradient, &TSeriesMarksSymbol::SetGradient)
        .Stored([](const TSeriesMarksSymbol& s) { return s.Brush().GradientIfAny() != nullptr; })
    // The same pen as Frame: read from older forms, written once as Frame.
    .Obj("Pen", &TSeriesMarksSymbol::Pen, &TSeriesMarksSymbol::SetPen).NotStored()
    .Obj("Picture", &TSeriesMarksSymbol::GetPicture, &TSeriesMarksSymbol::SetPicture)
        .Stored([](const TSeriesMarksSymbol& s) { return s.HasPicture(); })
    .Obj("Shadow", &TSeriesMarksSymbol::GetShadow, &TSeriesMarksSymbol::SetShadow)
        .Stored([](const TSeriesMarksSymbol& s) { return s.GetShadow() != nullptr; })
    .Enum("ShapeStyle", &TSeriesMarksSymbol::GetShapeStyle, &TSeriesMarksSymbol::SetShapeStyle).Default(fosRectangle)
    .Int("Transparency", &TSeriesMarksSymbol::GetTransparency, &TSeriesMarksSymbol::SetTransparency).Default(0)
    .Bool("Visible", &TSeriesMarksSymbol::GetVisible, &TSeriesMarksSymbol::SetVisible).Default(false)
QMX_END_CLASS()
// clang-format on

TSeriesMarksSymbol::TSeriesMarksSymbol(TCustomPlotPanel* chart) : TPlotCustomShape(nullptr) {
    // The shape's constructor set its own effect defaults.
    if (TPlotShadow* s = GetShadow()) ShadowDefaults(*s);
    // A virtual call made while the base class is being constructed does not reach the overrides
    // below, so they are called here once more. Either effect may be absent, hence the null
    // checks.
    if (TPlotEmboss* e = GetEmboss()) EmbossDefaults(*e);
    SetVisible(false);
    // With Transparent off, ShouldDraw depends on Visible alone, so showing the box later takes
    // only that one setting.
    SetTransparent(false);
    SetParent(chart);
}

// The current visibility and colour are passed back in as they are, so only the size changes.
void TSeriesMarksSymbol::EmbossDefaults(TPlotEmboss& e) { e.SetDefaults(e.GetVisible(), e.GetColor(), 1); }
void TSeriesMarksSymbol::ShadowDefaults(TPlotShadow& s) { s.SetDefaults(s.GetVisible(), s.GetColor(), 1); }

}  // namespace qmx
