// Squareness of two axes from two straightness files (".dt4", one per axis)
// measured separately, without the squareness page: each axis' line, its
// deviations from the chosen reference line (end points or least squares),
// the slope of each and the angle between the axes. The files are read
// through a header record of the dialog's own, so the measurement open in
// the main window keeps its header. Window thread only.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "core/collections.h"
#include "core/measurement_file.h"
#include "core/units.h"
#include "evaluation/axes_angle.h"
#include "modes/run/flatness/flatness_page.h"

namespace qmx {

class TLanguage;

struct TSquarenessFilesContext {
    const TLanguage& Language;
    const TUnitSettings& Units;
    // Error of the angle standard, arc seconds ("Ethalon_Error").
    std::function<double()> AngleStandardError;
    // The program's file settings (code page, angle unit); its header is not
    // the one the axis files are read into.
    std::function<TMeasurementFileContext()> FileContext;
};

class TSquarenessFromFiles {
public:
    explicit TSquarenessFromFiles(TSquarenessFilesContext context);

    // Axis 0 first, 1 second: the line read from its file (Dystans mm, Xa
    // vertical and Xr horizontal deviation, mm) and its deviations.
    TCykl MeasuredCycles;
    TCykl DeviationCycles;

    std::array<bool, 2> Vertical{true, true};  // "pionowa" per axis
    bool LeastSquares = false;  // "Metoda &najmniejszych kwadratów"

    // Empties the axis (as the file choice does before its dialog opens).
    void ClearAxis(int axis);
    // Reads a ".dt4" file into the axis (deviations from µm to mm) and sorts
    // both lines by position; false when the file does not read (the axis
    // stays empty). Computes afresh either way.
    bool ReadAxis(int axis, const std::string& fileName);
    void Compute();

    // The result of the last computation.
    const TAxesAngle& Angle() const { return angle_; }
    const std::array<TAxisChartData, 2>& Charts() const { return charts_; }
    const std::array<std::string, 2>& SlopeTexts() const { return slopes_; }
    const std::string& AngleText() const { return angleText_; }
    // The header of the file read last.
    const TNaglowekPliku& Header() const { return header_; }

private:
    TSquarenessFilesContext ctx_;
    TNaglowekPliku header_;
    bool positioning3D_ = false;
    int angleUnit_ = 0;
    TAxesAngle angle_;
    std::array<TAxisChartData, 2> charts_;
    std::array<std::string, 2> slopes_;
    std::string angleText_ = "---";
};

}  // namespace qmx
