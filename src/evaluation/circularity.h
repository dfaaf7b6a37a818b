// Circularity evaluation of the FFT page: an axis runs once round a circle of
// radius 15 mm and back; the readings of both passes are compared with the
// ideal path between the two samples where the reading passes 30 mm.
#pragma once

#include <string_view>
#include <vector>

#include "core/collections.h"
#include "evaluation/fft_page.h"

namespace qmx {

// Key of the text reported when no circle was found in a recording.
inline constexpr std::string_view kNoCircleTextKey = "ErrBrakOkregu";
// Key of the text reported when the axis never moved off its start.
inline constexpr std::string_view kNoMotionTextKey = "ErrKolowoscBezRuchu";
// Key of the fitted circle's line: centre, radius and roundness.
inline constexpr std::string_view kFittedCircleTextKey = "InfoKolowoscDopas";

struct TPolarPoint {
    double Angle = 0;  // degrees
    double Radius = 0;  // mm
    bool operator==(const TPolarPoint&) const = default;
};

enum class TCircularityStatus {
    NoData,  // not in circularity mode, or no samples: nothing is touched
    NoCircle,  // a window without a reading at 30 mm: every series empty, nothing drawn
    Done,
};

struct TCircularityResult {
    TCircularityStatus Status = TCircularityStatus::NoData;
    int A = 0;  // first and last sample of the circle (after the +1 shift)
    int B = 0;
    // NoCircle: the text key that says why (no mark and no circular path,
    // or no motion at all).
    std::string_view ReasonKey = kNoCircleTextKey;
    // Done without a 30 mm mark: the circle fitted to the first pass. Its
    // centre is the reading of its middle at the pass's middle sample (mm),
    // its radius and its roundness (peak to valley of the deviations, mm).
    bool Fitted = false;
    double Centre = 0, Radius = 0, Roundness = 0;
    double MeanGap = 0;  // mean |first pass − return pass| over the measured samples, mm
    double ErrorMin = kNoValue, ErrorMax = -kNoValue;  // deviations from the ideal path, mm
    std::vector<TXYPoint> ForwardErrors;  // (sample, µm)
    std::vector<TXYPoint> BackwardErrors;  // (sample, µm)
    std::vector<TXYPoint> ZeroLine;  // (sample, mm) of the return pass
    std::vector<TPolarPoint> PolarForward;
    std::vector<TPolarPoint> PolarBackward;
    std::vector<TPolarPoint> PolarIdeal;
};

// The reading of the ideal circle at angle theta (radians), mm.
double IdealCircleReading(double theta);

// Evaluates the first cycle (Dystans first pass, Xa return pass). A first-pass
// sample marked as not measured (1e12) is left out of the forward curve and
// of the mean gap.
//
// A recording without a reading at 30 mm (a circle of another size, such as
// the head simulator's table) is evaluated against the circle that fits its
// first pass best: the reading of a point going round a circle is its
// centre's plus the radius times the sine of the angle (a drift of the
// centre along the run taken out), so the deviations from the fitted sine
// are the path's deviations from the circle. The fit needs at least one
// whole turn and deviations below its radius, or there is no circle.
// returnRecorded false: only the first pass is there yet (while the return
// pass is being recorded); the return curves stay empty.
TCircularityResult DrawCircularityChart(const TCykl& cycles, bool circularityMode, bool returnRecorded = true);

}  // namespace qmx
