// Squareness of two axes from two straightness files (".dt4", one per axis)
// measured separately, without the squareness page: each axis' line, its
// deviations from the chosen reference line (end points or least squares),
// the slope of each and the angle between the axes. The files are read
// through a header record of the dialog's own, so the measurement open in
// the main window keeps its header. A file is read as the line pages read
// it: a pitch/yaw file is no line, and a horizontal line is taken only from
// a file whose optics measured one. Window thread only.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "core/collections.h"
#include "core/measurement_file.h"
#include "core/units.h"
#include "evaluation/axes_angle.h"
#include "modes/run/flatness/flatness_page.h"
#include "modes/run/straightness/straightness_files.h"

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

    // Empties the axis and forgets its file name (a cancelled file choice).
    void ClearAxis(int axis);
    // Reads a ".dt4" file into the axis in place of its line (deviations from
    // µm to mm) and sorts both lines by position. Anything but Read leaves
    // the axis, its name and the header as they were: an unreadable file, a
    // pitch/yaw file, or a file without horizontal deviations while the
    // axis' horizontal line is chosen. Computes afresh either way.
    TStraightnessFileRead ReadAxis(int axis, const std::string& fileName);
    // The file part of the name of the file the axis' line was read from;
    // empty for an empty axis.
    const std::string& FileName(int axis) const;
    // Whether the axis' file holds horizontal deviations (no file: the
    // choice is still open).
    bool HoldsHorizontal(int axis) const;
    // No figure comes from an axis whose chosen component its file did not
    // measure: such an axis counts as empty.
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
    std::array<bool, 2> horizontal_{true, true};
    std::array<std::string, 2> fileNames_;
    bool positioning3D_ = false;
    int angleUnit_ = 0;
    TAxesAngle angle_;
    std::array<TAxisChartData, 2> charts_;
    std::array<std::string, 2> slopes_;
    std::string angleText_ = "---";
};

}  // namespace qmx
