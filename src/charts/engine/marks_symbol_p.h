// The small colour box a series mark can show left of its text, filled with
// the point's colour. Hidden until asked for.
#pragma once

#include "charts/canvas/panel.h"

namespace qmx {

class TSeriesMarksSymbol : public TPlotCustomShape {
    QMX_DECLARE_CLASS(TSeriesMarksSymbol)
public:
    explicit TSeriesMarksSymbol(TCustomPlotPanel* chart = nullptr);
    // Visible and not Transparent.
    bool ShouldDraw() const { return GetVisible() && !GetTransparent(); }

protected:
    // Size 1, also as the default size; visibility and colour unchanged.
    void EmbossDefaults(TPlotEmboss& e) override;
    void ShadowDefaults(TPlotShadow& s) override;
};

}  // namespace qmx
