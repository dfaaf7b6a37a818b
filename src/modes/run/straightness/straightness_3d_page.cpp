/*
 * Runs the 3D chart's dialogs on copies of the main window's fields, writes the copies back when
 * applied, and hands the same fields to the redraw as options. The page holds no chart state
 * itself, so a change reaches the chart only through those fields.
 */
#include "modes/run/straightness/straightness_3d_page.h"

#include <utility>

#include "core/main_state.h"

namespace qmx {

TStraightness3DPage::TStraightness3DPage(TStraightness3DPageContext context) : c_(std::move(context)) {}

int TStraightness3DPage::AutoPair(TStraightness3DAxis axis) {
    switch (axis) {
        case TStraightness3DAxis::Bottom: return kStraightness3DBottomAutoPair;
        case TStraightness3DAxis::Left: return kStraightness3DLeftAutoPair;
        case TStraightness3DAxis::Depth: break;
    }
    // Depth leaves the switch to arrive here, which also gives every path a return value.
    return kStraightness3DDepthAutoPair;
}

void TStraightness3DPage::AxisCommand(TStraightness3DAxis axis) {
    auto& flags = c_.Fields.AxisAutoScale;
    const auto pair = static_cast<size_t>(AutoPair(axis));
    // The pair's first slot is the maximum, the next one the minimum; the dialog edits these
    // copies, so a cancel leaves the fields untouched.
    bool autoMaximum = flags[pair], autoMinimum = flags[pair + 1];
    if (c_.AxisDialog && c_.AxisDialog(axis, autoMaximum, autoMinimum)) {
        flags[pair] = autoMaximum;
        flags[pair + 1] = autoMinimum;
    }
    // Runs after a cancel too, or when no dialog is set.
    if (c_.Redraw) c_.Redraw();
}

void TStraightness3DPage::ParametersCommand() {
    bool reference = c_.Fields.Straightness3DReferenceVisible;
    bool difference = c_.Fields.Straightness3DDifferenceVisible;
    if (c_.ParametersDialog && c_.ParametersDialog(reference, difference)) {
        c_.Fields.Straightness3DReferenceVisible = reference;
        c_.Fields.Straightness3DDifferenceVisible = difference;
    }
    if (c_.Redraw) c_.Redraw();
}

void TStraightness3DPage::ApplyTo(TStraightnessOptions& o) const {
    const auto& flags = c_.Fields.AxisAutoScale;
    auto pair = [&flags](TStraightness3DAxis axis) {
        const auto p = static_cast<size_t>(AutoPair(axis));
        // The order is turned round here: the minimum's flag, at p + 1, goes first and the
        // maximum's, at p, second.
        return TAxisAuto{flags[p + 1], flags[p]};
    };
    o.Bottom3DAuto = pair(TStraightness3DAxis::Bottom);
    o.Left3DAuto = pair(TStraightness3DAxis::Left);
    o.Depth3DAuto = pair(TStraightness3DAxis::Depth);
    o.ReferenceVisible3D = c_.Fields.Straightness3DReferenceVisible;
    o.DifferenceVisible3D = c_.Fields.Straightness3DDifferenceVisible;
}

}  // namespace qmx
