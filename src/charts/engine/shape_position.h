// The text box that can leave its place at the side of the chart: the
// chart's titles and its legend. Left and Top move the box and switch it to a
// custom position, where it no longer takes a strip from the chart rectangle.
// Window thread only.
#pragma once

#include "charts/canvas/panel/text_shapes.h"

namespace qmx {

class TPlotCustomShapePosition : public TPlotCustomShape {
    QMX_DECLARE_CLASS(TPlotCustomShapePosition)
public:
    using TPlotCustomShape::TPlotCustomShape;

    bool GetCustomPosition() const { return customPosition_; }
    void SetCustomPosition(bool v);
    int GetLeft() const { return BoxBounds.Left; }
    int GetTop() const { return BoxBounds.Top; }
    // Both switch the box to its custom position first.
    void SetLeft(int v);
    void SetTop(int v);

    // CustomPosition and, with it, Left and Top; then the shape settings.
    void Assign(const TPersistent& source) override;

private:
    bool customPosition_ = false;
};

}  // namespace qmx
