/*
 * Hands a setter's value to the parent if there is one, else stores it directly; Assign copies the
 * position without going through the parent.
 */
#include "charts/engine/shape_position.h"

namespace qmx {

QMX_BEGIN_CLASS(TPlotCustomShapePosition, TPlotCustomShape)
QMX_END_CLASS()

void TPlotCustomShapePosition::SetCustomPosition(bool v) {
    if (parent_) parent_->ChangeBooleanField(customPosition_, v);
    else customPosition_ = v;
}

void TPlotCustomShapePosition::SetLeft(int v) {
    // Written directly, so the flag is already true when the parent gets the new Left.
    customPosition_ = true;
    if (parent_) parent_->ChangeIntegerField(BoxBounds.Left, v);
    else BoxBounds.Left = v;
}

void TPlotCustomShapePosition::SetTop(int v) {
    customPosition_ = true;
    if (parent_) parent_->ChangeIntegerField(BoxBounds.Top, v);
    else BoxBounds.Top = v;
}

void TPlotCustomShapePosition::Assign(const TPersistent& source) {
    if (const auto* s = dynamic_cast<const TPlotCustomShapePosition*>(&source)) {
        customPosition_ = s->customPosition_;
        // From a source without a custom position, Left and Top are not copied here.
        if (customPosition_) {
            BoxBounds.Left = s->BoxBounds.Left;
            BoxBounds.Top = s->BoxBounds.Top;
        }
    }
    // Outside the cast check, so a source of another type still reaches the base.
    TPlotCustomShape::Assign(source);
}

}  // namespace qmx
