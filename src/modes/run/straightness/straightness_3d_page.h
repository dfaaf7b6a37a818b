// The straightness 3D chart page (page 8) without its window: the scaling
// commands of the chart's three axes and the chart-parameter dialog, each
// followed by the chart's redraw, and what the redraw takes from the main
// window's fields (the three axes' automatic pairs, the chord and the
// difference series shown). Window thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "evaluation/straightness.h"

namespace qmx {

struct TMainFields;

// The 3D chart's axes by the axis-scaling dialog's kind: 0 X (positions),
// 1 Y (vertical deviation), 2 Z (horizontal deviation, the depth axis).
enum class TStraightness3DAxis : uint8_t { Bottom = 0, Left = 1, Depth = 2 };

struct TStraightness3DPageContext {
    TMainFields& Fields;
    // The axis-scaling dialog on that axis with its automatic pair (maximum,
    // minimum), which it changes only when applied; true when applied.
    std::function<bool(TStraightness3DAxis axis, bool& autoMaximum, bool& autoMinimum)> AxisDialog;
    // The chart-parameter dialog showing the two flags, which it changes
    // only when applied; true when applied.
    std::function<bool(bool& referenceVisible, bool& differenceVisible)> ParametersDialog;
    // RedrawStraightness3DChart for the current line.
    std::function<void()> Redraw;
};

class TStraightness3DPage {
public:
    explicit TStraightness3DPage(TStraightness3DPageContext context);

    // "Oś &X", "Oś &Y", "Oś &Z": the axis-scaling dialog, then the redraw.
    void AxisCommand(TStraightness3DAxis axis);
    // The chart parameters: the dialog, then the redraw.
    void ParametersCommand();
    // The redraw's options from the fields.
    void ApplyTo(TStraightnessOptions& options) const;

    // The first slot of the axis' pair in TMainFields::AxisAutoScale.
    static int AutoPair(TStraightness3DAxis axis);

private:
    TStraightness3DPageContext c_;
};

}  // namespace qmx
