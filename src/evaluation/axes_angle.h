// The angle between two measured lines (parallelism and squareness): each
// line is reduced by its reference line, the slope of the chosen component
// (vertical Xa or horizontal Xr) of each is taken, and the angle is shown in
// arc seconds and as degrees, minutes and seconds.
#pragma once

#include <cstdint>
#include <string>

#include "core/collections.h"
#include "evaluation/point_statistics.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

class TLanguage;

inline constexpr double kRightAngleSeconds = 324000;  // 90°

struct TAxesAngleOptions {
    bool Squareness = true;  // false: parallelism
    double StandardError = 0;  // of the angle standard, arc seconds
    bool Vertical1 = true;  // line 1 judged by Xa ("pionowa"), else by Xr
    bool Vertical2 = true;
    bool LeastSquares = false;  // reference line: least squares, else end points
};

struct TAxesAngle {
    TLineAngles Slopes1, Slopes2;  // arc seconds
    // A line has a slope only with at least two distinct positions: one
    // point (or several at one position) gives no line to take it from.
    bool HasSlope1 = false, HasSlope2 = false;
    double Slope1 = 0, Slope2 = 0;  // of the chosen components
    bool Valid = false;  // both lines have a slope
    double Seconds = 0;  // the angle A, arc seconds
};

// Reduces line1 into deviations1 and line2 into deviations2 and computes A:
// the standard's error (+ 90° in squareness) + slope 1 - slope 2.
TAxesAngle ComputeAxesAngle(const TPunkt& line1, const TPunkt& line2, TPunkt& deviations1, TPunkt& deviations2,
                            const TAxesAngleOptions& options);

struct TAngleDms {
    int64_t Degrees = 0;
    int64_t Minutes = 0;
    int64_t Seconds = 0;
    bool operator==(const TAngleDms&) const = default;
};

// The angle rounded to whole seconds (ties to even) before it is split, so
// the seconds never show 60; degrees and minutes are truncated toward zero,
// and a negative angle gives each non-zero part a minus sign.
TAngleDms SplitAngle(double arcSeconds);
// d° m' s" with the numbers as plain integers.
std::string AngleDmsText(const TAngleDms& angle);
// "InfoKatNach", ": ", then "---" without a slope, else the slope with two
// decimals, " " and "InfoSek".
std::string SlopeLabelText(bool hasSlope, double slope, const TLanguage& language,
                           const TFormatSettings& fs = LocaleFormatSettings());
// The angle of the page: d° m' s", or "---" unless both lines have a slope.
std::string AxesAngleText(const TAxesAngle& angle);
// The angle of the two-files dialog: A with two decimals, " ", "InfoSek",
// " = " and d° m' s"; "---" unless both lines have a slope.
std::string AxesAngleSecondsText(const TAxesAngle& angle, const TLanguage& language,
                                 const TFormatSettings& fs = LocaleFormatSettings());

}  // namespace qmx
