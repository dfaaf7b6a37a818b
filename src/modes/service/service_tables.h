// The operations of other pages that earlier versions kept with the service
// page, without the window: the readout page's beam-alignment chart and head
// tilt.
#pragma once

#include <cstdint>
#include <string>

namespace qmx {

struct TAxisRange {
    double Min = 0;
    double Max = 0;
};

// One spot of the alignment chart: its point, whether its arrow shows and
// where the arrow's tip is (the arrow starts at the origin), and its colour.
struct TAlignmentSpot {
    double X = 0, Y = 0;
    bool ArrowVisible = false;
    double TipX = 0, TipY = 0;
    bool PowerOk = false;  // power above 10: the spot's own colour, else red
};
struct TAlignmentView {
    TAlignmentSpot Blue;  // the averaged position
    TAlignmentSpot Red;  // the averaged position plus the current offset
};

struct TAlignmentInput {
    int32_t AverageX = 0, AverageY = 0;  // BeamAverageX/Y
    int32_t ReadingX = 0, ReadingY = 0;  // BeamReadingX/Y
    double ScaleX = 0, ScaleY = 0;  // BeamScaleX/Y
    int PowerX = 0, PowerY = 0;  // BeamPowerX/Y
};

// The arrow of a spot outside the axes: its tip at share (0.75 blue, 0.5 red)
// of the axis limit on the side the spot lies, along the line from the
// origin. Hidden inside the ranges, and whenever the tip would not be a
// finite number (a spot at the origin outside the ranges, a zero-width axis).
void PlaceAlignmentArrow(TAlignmentSpot& spot, const TAxisRange& x, const TAxisRange& y, double share);
// Both spots; without both scales they sit at the origin.
TAlignmentView ComputeAlignment(const TAlignmentInput& in, const TAxisRange& x, const TAxisRange& y);
// Whether a value may reach the chart (finite).
bool Drawable(double v);

// The readout page's tilt and rotation labels: 4 significant digits, 1
// decimal and " °".
std::string HeadTiltLabel(double value);

}  // namespace qmx
