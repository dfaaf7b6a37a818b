// The flatness map: height profiles measured along lines laid over a plate in
// a fixed pattern (envelope: four edges, both diagonals and two centre lines;
// grid: nH horizontal and nV vertical lines) are re-spread over the plate,
// resampled, tied to each other where they meet, lowered so that the lowest
// point is 0, and prepared as 3D polylines for the map chart.
//
// Input: the run's lines (StraightnessCycles), each line as deviations from the straight line
// through its own end points (Dystans from the line's start, Xa the height,
// mm). Result: the run's FlatnessCycles, one map line per input line (Dystans the
// position on the map, Xa the map height).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/collections.h"
#include "core/units.h"
#include "evaluation/chart_requests.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

struct TFlatnessRun;
class TLanguage;

inline constexpr int kFlatnessLineCount = 16;
inline constexpr int kEnvelopeWindows = 10;

enum TFlatnessMethod : uint8_t {
    fmEnvelope = 0,
    fmGrid = 1,
};

// One point of a map polyline: plate x, height, plate y, each a whole number
// of its display unit.
struct TFlatness3DPoint {
    double X = 0;
    double Y = 0;
    double Z = 0;
    bool operator==(const TFlatness3DPoint&) const = default;
};

using TFlatnessAxisRange = TAxisRangeRequest;

using TFlatnessAxisFormat = TAxisFormatRequest;

struct TFlatnessMapView {
    std::string LeftAxisTitle;
    std::string BottomAxisTitle;
    std::string DepthAxisTitle;
    std::vector<TFlatness3DPoint> Highlight;  // the chosen line
    std::array<std::vector<TFlatness3DPoint>, kFlatnessLineCount> Lines;  // one per line index
    TFlatnessAxisRange BottomRange, LeftRange, DepthRange;
    TFlatnessAxisFormat BottomAxis, LeftAxis, DepthAxis;
    int BarSkipMoves = 0;
    int Redraws = 0;  // computations carried out (one per redraw run)
};

struct TFlatnessOptions {
    uint8_t Method = fmEnvelope;  // FlatnessMethod
    int HorizontalLines = 3;  // nH of the grid, 3..8
    int VerticalLines = 3;  // nV of the grid, 3..8
    // Automatic X minimum, X maximum, Y minimum, Y maximum, Z minimum, Z maximum.
    std::array<bool, 6> AxisAuto{true, true, true, true, true, true};
};

// The plate rectangle the lines span.
struct TFlatnessExtents {
    double X0 = 0, X1 = 1, Y0 = 0, Y1 = 1;
    double W() const { return X1 - X0; }
    double H() const { return Y1 - Y0; }
};

// Copies the line into map, with one filler point in the middle of each of
// the windows (line length / windows) that holds no measured point; fillers
// take the line's height interpolated at their position. Measured points stay,
// in order; a point on the border of two windows counts for the lower one.
void ResampleFlatnessLine(const TPunkt& line, int windows, TPunkt& map);

class TFlatnessMap {
public:
    // run: the lines (one cycle per line) and the map computed from them.
    // stageDone runs after each stage of a computation (may be empty): the
    // page keeps its window responsive there; a redraw asked for from there
    // is kept and run once the current one has ended.
    TFlatnessMap(TFlatnessRun& run, const TUnitSettings& units, std::function<void()> stageDone = {})
        : run_(run), units_(units), stageDone_(std::move(stageDone)) {}

    TFlatnessMapView View;

    // index >= 0: empties that line of the current and the straightness
    // cycles; negative: both collections become 16 empty lines.
    void ClearStraightnessCycle(int index);
    bool FlatnessHasData() const;
    void SetFlatnessAxisTitles(const TLanguage& language);

    // Rebuilds FlatnessCycles and the map by the method of options; the
    // points of line highlightLine go to the highlight series. Requests that
    // arrive while a redraw runs are coalesced: the latest one runs after it.
    void RedrawFlatnessMap(int highlightLine, const TFlatnessOptions& options, const TLanguage& language);
    void ComputeEnvelopeFlatnessMap(int highlightLine, const TFlatnessOptions& options, const TLanguage& language);
    void ComputeGridFlatnessMap(int highlightLine, const TFlatnessOptions& options, const TLanguage& language);

    // The extents of the last computation.
    const TFlatnessExtents& Extents() const { return extents_; }

    // "InfoElew" text, ": ", the flatness value in the deviation unit, " " and
    // the unit's name.
    std::string FlatnessValueText(const TLanguage& language, const TFormatSettings& fs = LocaleFormatSettings()) const;

private:
    struct TRequest {
        int HighlightLine;
        TFlatnessOptions Options;
    };
    void Run(const TRequest& request, const TLanguage& language);
    void BeginComputation(const TLanguage& language);
    void Lower();
    // Adds the map points of line to its series; plate position from the
    // point's Dystans by placement.
    void DrawLine(int line, int highlightLine, const std::function<void(double d, double& x, double& y)>& place,
                  double& minHeight, double& maxHeight);
    void FinishAxes(const TFlatnessOptions& options, double minHeight, double maxHeight);
    void StageDone() const {
        if (stageDone_) stageDone_();
    }

    TFlatnessRun& run_;
    const TUnitSettings& units_;
    std::function<void()> stageDone_;
    TFlatnessExtents extents_;
    bool running_ = false;
    std::optional<TRequest> pending_;
};

}  // namespace qmx
