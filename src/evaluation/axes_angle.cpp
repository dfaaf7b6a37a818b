/*
 * Computes the angle between two measured lines and writes it as text. ComputeAxesAngle reduces
 * both lines and fills a TAxesAngle, which the text functions read, splitting the angle with
 * SplitAngle. Seconds is filled in even when a line has no slope, so Valid must be checked before
 * it is used.
 */
#include "evaluation/axes_angle.h"

#include <cmath>

#include "core/language.h"

namespace qmx {

namespace {

bool HasTwoPositions(const TPunkt& line) {
    // An empty line skips the loop and gives false, so line[0] is read only when it exists.
    for (const TPunktItem& p : line)
        if (p.Dystans != line[0].Dystans) return true;
    return false;
}

}  // namespace

TAxesAngle ComputeAxesAngle(const TPunkt& line1, const TPunkt& line2, TPunkt& deviations1, TPunkt& deviations2,
                            const TAxesAngleOptions& options) {
    TAxesAngle r;
    // One choice serves both lines, so their slopes are comparable.
    const auto reduce = options.LeastSquares ? RemoveLeastSquaresLine : RemoveEndPointLine;
    r.Slopes1 = reduce(line1, deviations1);
    r.Slopes2 = reduce(line2, deviations2);
    r.HasSlope1 = HasTwoPositions(line1);
    r.HasSlope2 = HasTwoPositions(line2);
    r.Slope1 = options.Vertical1 ? r.Slopes1.AngleXa : r.Slopes1.AngleXr;
    r.Slope2 = options.Vertical2 ? r.Slopes2.AngleXa : r.Slopes2.AngleXr;
    r.Valid = r.HasSlope1 && r.HasSlope2;
    // In squareness, a standard error of 2 with slopes 5 and 3 gives 324004, shown as 90° 0' 4".
    r.Seconds = options.StandardError + (options.Squareness ? kRightAngleSeconds : 0) + r.Slope1 - r.Slope2;
    return r;
}

TAngleDms SplitAngle(double arcSeconds) {
    // nearbyint rounds ties to even in the default rounding mode.
    const auto whole = static_cast<int64_t>(std::nearbyint(arcSeconds));
    TAngleDms a;
    a.Degrees = whole / 3600;  // C++ division truncates toward zero
    a.Minutes = (whole - 3600 * a.Degrees) / 60;
    // -3661 splits into -1, -1 and -1.
    a.Seconds = whole - 3600 * a.Degrees - 60 * a.Minutes;
    return a;
}

std::string AngleDmsText(const TAngleDms& a) {
    return std::to_string(a.Degrees) + "\u00B0 " + std::to_string(a.Minutes) + "' " + std::to_string(a.Seconds) + "\"";
}

std::string SlopeLabelText(bool hasSlope, double slope, const TLanguage& language, const TFormatSettings& fs) {
    std::string text = language.GetLanguageText("InfoKatNach") + ": ";
    if (!hasSlope) return text + "---";
    return text + FloatToStrF(slope, TFloatFormat::ffFixed, 5, 2, fs) + " " + language.GetLanguageText("InfoSek");
}

std::string AxesAngleText(const TAxesAngle& angle) {
    return angle.Valid ? AngleDmsText(SplitAngle(angle.Seconds)) : "---";
}

std::string AxesAngleSecondsText(const TAxesAngle& angle, const TLanguage& language, const TFormatSettings& fs) {
    if (!angle.Valid) return "---";
    return FloatToStrF(angle.Seconds, TFloatFormat::ffFixed, 8, 2, fs) + " " + language.GetLanguageText("InfoSek") +
        " = " + AngleDmsText(SplitAngle(angle.Seconds));
}

}  // namespace qmx
