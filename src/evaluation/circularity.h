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
TCircularityResult DrawCircularityChart(const TCykl& cycles, bool circularityMode);

}  // namespace qmx
