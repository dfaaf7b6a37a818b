// The MPS volume map: three positioning axes (machine x, y, z) measured one
// after another, each with the deviations along its axis and in the two
// other directions. From their mean deviations the actual position of every
// node of the measured volume is built, the six faces of the volume are drawn
// with the deviations magnified, and the node pair whose distance is most in
// error is searched.
//
// The worst-pair search is quadratic in the node count, so the node count is
// capped (kMPSMaxNodes) and the search runs on a worker thread with progress;
// its result reaches the window thread through the dispatcher.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/collections.h"
#include "core/units.h"
#include "evaluation/mps_run.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

class TLanguage;
class TMessageBoxes;
class IDispatcher;
class TFunctionThread;

// Largest node count of a volume (nX·nY·nZ); beyond it the map is refused
// with "ErrZaDuzLiczPunkt".
inline constexpr int kMPSMaxNodes = 20000;

struct TMPSNode {
    double X = 0;
    double Y = 0;
    double Z = 0;
    bool operator==(const TMPSNode&) const = default;
};

// Node positions [nX][nY][nZ], first index slowest.
class TMPSNodeArray {
public:
    void SetLength(int nX, int nY, int nZ);
    void Clear() { SetLength(0, 0, 0); }
    int NX() const { return nX_; }
    int NY() const { return nY_; }
    int NZ() const { return nZ_; }
    int Count() const { return static_cast<int>(nodes_.size()); }
    TMPSNode& At(int i, int j, int k) { return nodes_[Offset(i, j, k)]; }
    const TMPSNode& At(int i, int j, int k) const { return nodes_[Offset(i, j, k)]; }
    const std::vector<TMPSNode>& Nodes() const { return nodes_; }

private:
    size_t Offset(int i, int j, int k) const {
        return (static_cast<size_t>(i) * static_cast<size_t>(nY_) + static_cast<size_t>(j)) * static_cast<size_t>(nZ_) +
            static_cast<size_t>(k);
    }
    int nX_ = 0, nY_ = 0, nZ_ = 0;
    std::vector<TMPSNode> nodes_;
};

// A point of a 3D series of the MPS chart: X the machine's x, Y (vertical)
// its z, Z (depth) its y.
struct TMPSChartPoint {
    double X = 0;
    double Y = 0;
    double Z = 0;
    std::string Label;
    bool operator==(const TMPSChartPoint&) const = default;
};

// The five series of the MPS chart.
struct TMPSChartData {
    std::vector<TMPSChartPoint> Forward1;  // blue, near faces
    std::vector<TMPSChartPoint> Forward2;  // blue, far faces
    std::vector<TMPSChartPoint> Backward1;  // red, near faces
    std::vector<TMPSChartPoint> Backward2;  // red, far faces
    std::vector<TMPSChartPoint> Error;  // lime, the worst pair
    void Clear();
    bool operator==(const TMPSChartData&) const = default;
};

// (a, b) steps of a face walk: a indexes the face's outer axis, b its inner.
struct TMPSFaceStep {
    int A = 0;
    int B = 0;
    bool operator==(const TMPSFaceStep&) const = default;
};
// The closed path over every row and column of an nA × nB face: the near
// face starts and ends at (0, 0), the far face at (nA − 1, nB − 1).
std::vector<TMPSFaceStep> MPSFaceWalk(int nA, int nB, bool far);

double Distance3D(const TMPSNode& p, const TMPSNode& q);

// What the worst-pair search reads: nominal and actual node positions in the
// display deviation unit, all in index order. Second holds the backward
// nodes, or the forward nodes again for forward-only data.
struct TMPSSearchInput {
    std::vector<TMPSNode> Nominal;
    std::vector<TMPSNode> First;
    std::vector<TMPSNode> Second;
    int NY = 0, NZ = 0;
};

struct TMPSLargestError {
    double Error = -kNoValue;
    int I = 0, J = 0, K = 0;  // node of the first (forward) set
    int L = 0, M = 0, N = 0;  // node of the second set
    bool SecondIsBackward = true;
    bool Cancelled = false;
};

// Progress of the search: pairs done of total; returning false cancels.
using TMPSSearchProgress = std::function<bool(int64_t done, int64_t total)>;

// Every ordered pair (first set × second set, a node with itself included),
// both in index order: the largest |nominal distance − actual distance|;
// among equal errors the first pair found stands.
TMPSLargestError SearchLargestDistanceError(const TMPSSearchInput& input, const TMPSSearchProgress& progress = {});

// Settings read by the map.
struct TMPSSettings {
    TUnitSettings Units;  // deviation and length display units
    bool ForwardOnly = false;  // the axes were measured forward only
};

enum class TMPSDrawResult {
    Drawn,  // faces drawn, search started (or done, when run in place)
    NoData,  // an axis holds no points: nothing drawn
    TooManyNodes,  // more than kMPSMaxNodes nodes: refused with a message
};

class TMPSVolumeMap {
public:
    // run: the three axes, and the mean lists the map fills. memo: the MPS
    // page's memo (may be empty). boxes: where the refusal is shown (may be
    // null).
    TMPSVolumeMap(TMPSRun& run, const TLanguage& language, std::function<void(const std::string&)> memo,
                  const TMessageBoxes* boxes);
    ~TMPSVolumeMap();
    TMPSVolumeMap(const TMPSVolumeMap&) = delete;
    TMPSVolumeMap& operator=(const TMPSVolumeMap&) = delete;

    TMPSSettings Settings;
    TFormatSettings Format = LocaleFormatSettings();
    TMPSChartData Chart;
    TMPSNodeArray MPSForwardNodes;
    TMPSNodeArray MPSBackwardNodes;
    // The last search's outcome, once shown.
    TMPSLargestError LargestError;

    // The run's ClearMPSAxis and MPSHasData.
    void ClearMPSAxis(int axis) { run_.ClearMPSAxis(axis); }
    bool MPSHasData(int axis) const { return run_.MPSHasData(axis); }

    // The whole map: means of the three axes, series cleared, the six faces,
    // the node arrays; then the worst-pair search. With a dispatcher the
    // search runs on a worker and its result is shown on the window thread
    // (onProgress gets the percentage there, onDone runs after the result is
    // shown); without one it runs in place.
    TMPSDrawResult DrawMPSSurfaces(IDispatcher* dispatcher = nullptr, std::function<void(int)> onProgress = {},
                                   std::function<void()> onDone = {});

    // Steps of DrawMPSSurfaces, usable on their own once the triplets are set
    // (into the run's mean lists).
    void SetTriplets(const TMPSMeanTriplet& first, const TMPSMeanTriplet& second, const TMPSMeanTriplet& third);
    // Plane 0: first × third axis at a fixed second-axis point; 1: first ×
    // second at a fixed third; 2: second × third at a fixed first.
    void DrawMPSFace(int plane, bool far);
    void ComputeMPSNodes();
    // The search input of the current node arrays.
    std::shared_ptr<const TMPSSearchInput> MakeSearchInput() const;
    // In place: ComputeMPSNodes, the search, and its display.
    void FindMPSLargestDistanceError();
    // The memo line and the two points of the worst pair.
    void ShowLargestError(const TMPSLargestError& result);

    // A search running on the worker.
    bool SearchRunning() const;
    // Stops a running search; its result is dropped.
    void CancelSearch();

    // Drawn position of node (i, j, k) with forward or backward deviations.
    TMPSNode DrawnPosition(int i, int j, int k, bool backward) const;
    TMPSNode NominalPosition(int i, int j, int k) const;  // deviation unit
    TMPSNode ActualPosition(int i, int j, int k, bool backward) const;  // deviation unit
    static std::string NodeLabel(int i, int j, int k);

    const TMPSMeanTriplet& Triplet(int axis) const { return run_.Means[static_cast<size_t>(axis)]; }

private:
    int DeviationUnit() const { return IndeksJednostki(Settings.Units, true); }
    int LengthUnit() const { return IndeksJednostki(Settings.Units, false); }
    // Sum of the three deviations acting in direction dir (0 x, 1 y, 2 z),
    // each converted to the deviation unit.
    double DeviationSum(int dir, int i, int j, int k, bool backward) const;
    void AppendFacePoint(std::vector<TMPSChartPoint>& series, int i, int j, int k, bool backward) const;

    TMPSRun& run_;
    const TLanguage& language_;
    std::function<void(const std::string&)> memo_;
    const TMessageBoxes* boxes_;
    int n_[3] = {0, 0, 0};

    // The worker and the number of the search whose result is awaited (a
    // result of an older search is dropped).
    std::unique_ptr<TFunctionThread> worker_;
    std::shared_ptr<std::atomic<uint64_t>> generation_ = std::make_shared<std::atomic<uint64_t>>(0);
};

}  // namespace qmx
