/*
 * Computes and draws the volume spanned by three machine axes. The axes' mean deviations are added
 * at the nodes of the target grid, six faces are drawn as polylines, and the two nodes whose
 * distance departs most from nominal are searched. The counts in n_ bound the indexes into the
 * mean lists, so they must be taken before faces or nodes are built. The search runs at once or,
 * given a dispatcher, on a worker thread with its own copy of the nodes. Posted results take
 * effect only while the shared generation number is unchanged.
 */
#include "evaluation/mps_volume.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/language.h"
#include "core/message_boxes.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/threads.h"

namespace qmx {

// Resets every node, even when the size stays the same. Negative counts become 0, and the product
// is formed in size_t so that three large ints do not overflow.
void TMPSNodeArray::SetLength(int nX, int nY, int nZ) {
    nX_ = std::max(nX, 0);
    nY_ = std::max(nY, 0);
    nZ_ = std::max(nZ, 0);
    nodes_.assign(static_cast<size_t>(nX_) * static_cast<size_t>(nY_) * static_cast<size_t>(nZ_), TMPSNode{});
}

void TMPSChartData::Clear() {
    Forward1.clear();
    Forward2.clear();
    Backward1.clear();
    Backward2.clear();
    Error.clear();
}

// Returns a closed walk over an nA by nB grid that covers each row and each column, moving only
// between neighbours or staying put, so a polyline through it shows grid lines and no diagonals.
// The near walk starts and ends at (0, 0), the far one at (nA-1, nB-1).
std::vector<TMPSFaceStep> MPSFaceWalk(int nA, int nB, bool far) {
    std::vector<TMPSFaceStep> walk;
    if (nA <= 0 || nB <= 0) return walk;
    // Room for all rows, all columns and both retraced lines. For nA = 2, nB = 3 this reserves 17,
    // and the near walk uses 15: 6 for the rows, 3 for the retraced row, 6 for the columns.
    walk.reserve(static_cast<size_t>(2 * nA * nB + nA + nB));
    auto row = [&](int a, bool up) {
        for (int s = 0; s < nB; ++s) walk.push_back({a, up ? s : nB - 1 - s});
    };
    auto column = [&](int b, bool up) {
        for (int s = 0; s < nA; ++s) walk.push_back({up ? s : nA - 1 - s, b});
    };
    if (!far) {
        for (int a = 0; a < nA; ++a) row(a, a % 2 == 0);
        // With an even number of rows the zigzag ends at b = 0. Retracing the last row brings it
        // to b = nB-1, where the columns begin; without this the line would cut across the face.
        if (nA % 2 == 0) row(nA - 1, true);
        for (int s = 0; s < nB; ++s) column(nB - 1 - s, s % 2 != 0);
        // An even number of columns ends at a = nA-1, so column 0 is walked back to close the walk
        // at (0, 0).
        if (nB % 2 == 0) column(0, false);
    } else {
        for (int s = 0; s < nA; ++s) row(nA - 1 - s, s % 2 != 0);
        if (nA % 2 == 0) row(0, false);
        for (int b = 0; b < nB; ++b) column(b, b % 2 == 0);
        if (nB % 2 == 0) column(nB - 1, true);
    }
    return walk;
}

double Distance3D(const TMPSNode& p, const TMPSNode& q) {
    const double dx = p.X - q.X;
    const double dy = p.Y - q.Y;
    const double dz = p.Z - q.Z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Compares the nominal distance of each ordered node pair with the distance from the First
// position of p to the Second position of q. Both orders are scanned because First and Second may
// differ, and p == q counts too: its nominal distance is 0, so the error is the gap between the
// node's two positions. The cost is n * n distances.
TMPSLargestError SearchLargestDistanceError(const TMPSSearchInput& input, const TMPSSearchProgress& progress) {
    TMPSLargestError result;
    const size_t n = input.Nominal.size();
    // The node count must be a whole multiple of NY * NZ, or the flat index could not be split
    // into i, j, k. The tests for NY and NZ come first and keep the modulo from dividing by zero.
    if (n == 0 || input.First.size() != n || input.Second.size() != n || input.NY <= 0 || input.NZ <= 0 ||
        n % (static_cast<size_t>(input.NY) * static_cast<size_t>(input.NZ)) != 0)
        return result;
    const int64_t total = static_cast<int64_t>(n) * static_cast<int64_t>(n);
    const TMPSNode* nominal = input.Nominal.data();
    const TMPSNode* second = input.Second.data();
    // Marks "nothing found"; ShowLargestError tests for the same value.
    double best = -kNoValue;
    size_t bestP = 0;
    size_t bestQ = 0;
    for (size_t p = 0; p < n; ++p) {
        const TMPSNode np = nominal[p];
        const TMPSNode ap = input.First[p];
        // The row's largest error, first one on ties; rows compared in order
        // with the same strict test give the first pair of the whole scan.
        double rowBest = -kNoValue;
        size_t rowQ = 0;
        for (size_t q = 0; q < n; ++q) {
            const double e = std::fabs(Distance3D(np, nominal[q]) - Distance3D(ap, second[q]));
            if (e > rowBest) {
                rowBest = e;
                rowQ = q;
            }
        }
        if (rowBest > best) {
            best = rowBest;
            bestP = p;
            bestQ = rowQ;
        }
        // Asked once per row of n pairs, so a cancel takes effect after at most one more row. A
        // cancelled result carries no indexes, even if an error was already found.
        if (progress && !progress(static_cast<int64_t>(p + 1) * static_cast<int64_t>(n), total)) {
            result.Cancelled = true;
            return result;
        }
    }
    const size_t nyz = static_cast<size_t>(input.NY) * static_cast<size_t>(input.NZ);
    // Undoes the flat order with k fastest and i slowest. With NY = 3 and NZ = 4, index 17 gives i
    // = 17 / 12 = 1, j = 17 / 4 % 3 = 1, k = 17 % 4 = 1.
    auto split = [&](size_t at, int& i, int& j, int& k) {
        i = static_cast<int>(at / nyz);
        j = static_cast<int>(at / static_cast<size_t>(input.NZ) % static_cast<size_t>(input.NY));
        k = static_cast<int>(at % static_cast<size_t>(input.NZ));
    };
    result.Error = best;
    split(bestP, result.I, result.J, result.K);
    split(bestQ, result.L, result.M, result.N);
    return result;
}

// ---- the map ----------------------------------------------------------------------------

TMPSVolumeMap::TMPSVolumeMap(TMPSRun& run, const TLanguage& language, std::function<void(const std::string&)> memo,
                             const TMessageBoxes* boxes)
    : run_(run), language_(language), memo_(std::move(memo)), boxes_(boxes) {}

// The worker's lambda and its posted calls hold this, so the search must be stopped before the
// members go.
TMPSVolumeMap::~TMPSVolumeMap() { CancelSearch(); }

void TMPSVolumeMap::SetTriplets(const TMPSMeanTriplet& first, const TMPSMeanTriplet& second,
                                const TMPSMeanTriplet& third) {
    // The copies first: an argument may be one of the run's own lists.
    std::array<TMPSMeanTriplet, 3> means{first, second, third};
    run_.Means = std::move(means);
    // Count is the shortest of an axis' three lists, so an index below n_ is valid in each of
    // them.
    for (int a = 0; a < 3; ++a) n_[a] = Triplet(a).Count();
}

std::string TMPSVolumeMap::NodeLabel(int i, int j, int k) {
    return IntToStr(i) + "," + IntToStr(j) + "," + IntToStr(k);
}

// Adds three contributions: the axis' own deviation along dir and the cross deviations of the two
// others. PunktX and PunktY do not map alike for each axis: those of axis 1 act in y and z, those
// of axis 2 in x and z, those of axis 3 in y and x. Contributions of 3, -1 and 2 give 4.
double TMPSVolumeMap::DeviationSum(int dir, int i, int j, int k, bool backward) const {
    // Which deviation list of which axis acts in which machine direction.
    const int unit = DeviationUnit();
    auto dev = [&](const TPunkt& list, int index) {
        const TPunktItem& p = list[index];
        return ToDisplayUnit(unit, backward ? p.Xr : p.Xa);
    };
    const TMPSMeanTriplet& t1 = Triplet(0);
    const TMPSMeanTriplet& t2 = Triplet(1);
    const TMPSMeanTriplet& t3 = Triplet(2);
    switch (dir) {
        case 0: return dev(t1.Punkt, i) + dev(t2.PunktX, j) + dev(t3.PunktY, k);
        case 1: return dev(t2.Punkt, j) + dev(t1.PunktX, i) + dev(t3.PunktX, k);
        default: return dev(t3.Punkt, k) + dev(t1.PunktY, i) + dev(t2.PunktY, j);
    }
}

// Targets are converted to the deviation unit, not the length unit, so that deviations can be
// added to them directly.
TMPSNode TMPSVolumeMap::NominalPosition(int i, int j, int k) const {
    const int unit = DeviationUnit();
    return {ToDisplayUnit(unit, Triplet(0).Punkt[i].Dystans), ToDisplayUnit(unit, Triplet(1).Punkt[j].Dystans),
            ToDisplayUnit(unit, Triplet(2).Punkt[k].Dystans)};
}

TMPSNode TMPSVolumeMap::ActualPosition(int i, int j, int k, bool backward) const {
    const TMPSNode nominal = NominalPosition(i, j, k);
    return {nominal.X + DeviationSum(0, i, j, k, backward), nominal.Y + DeviationSum(1, i, j, k, backward),
            nominal.Z + DeviationSum(2, i, j, k, backward)};
}

TMPSNode TMPSVolumeMap::DrawnPosition(int i, int j, int k, bool backward) const {
    // Deviations are drawn at half their value in the deviation unit on an
    // axis in the length unit: 1 µm shows as 0.5 mm.
    const int unit = LengthUnit();
    return {ToDisplayUnit(unit, Triplet(0).Punkt[i].Dystans) + 0.5 * DeviationSum(0, i, j, k, backward),
            ToDisplayUnit(unit, Triplet(1).Punkt[j].Dystans) + 0.5 * DeviationSum(1, i, j, k, backward),
            ToDisplayUnit(unit, Triplet(2).Punkt[k].Dystans) + 0.5 * DeviationSum(2, i, j, k, backward)};
}

// Machine z goes into the chart point's second coordinate and machine y into its third;
// ShowLargestError swaps them the same way.
void TMPSVolumeMap::AppendFacePoint(std::vector<TMPSChartPoint>& series, int i, int j, int k, bool backward) const {
    const TMPSNode d = DrawnPosition(i, j, k, backward);
    series.push_back({d.X, d.Z, d.Y, NodeLabel(i, j, k)});
}

// Planes 0, 1 and 2 are the x-z, x-y and y-z faces, each at the first or last index of the
// remaining axis. Three faces share one series: near walks start and end at node (0, 0, 0), far
// walks at the last node of all axes, so consecutive faces join without a stray line.
void TMPSVolumeMap::DrawMPSFace(int plane, bool far) {
    // Plane: the axes along the rows (A) and columns (B) and the fixed one (T).
    static constexpr int kAxes[3][3] = {{0, 2, 1}, {0, 1, 2}, {1, 2, 0}};
    if (plane < 0 || plane > 2) return;
    const int axisA = kAxes[plane][0];
    const int axisB = kAxes[plane][1];
    const int axisT = kAxes[plane][2];
    if (n_[0] <= 0 || n_[1] <= 0 || n_[2] <= 0) return;
    const int t = far ? n_[axisT] - 1 : 0;
    std::vector<TMPSChartPoint>& forward = far ? Chart.Forward2 : Chart.Forward1;
    std::vector<TMPSChartPoint>& backward = far ? Chart.Backward2 : Chart.Backward1;
    for (const TMPSFaceStep& s : MPSFaceWalk(n_[axisA], n_[axisB], far)) {
        int idx[3];
        idx[axisA] = s.A;
        idx[axisB] = s.B;
        idx[axisT] = t;
        if (!Settings.ForwardOnly) AppendFacePoint(backward, idx[0], idx[1], idx[2], true);
        AppendFacePoint(forward, idx[0], idx[1], idx[2], false);
    }
}

// Leaves both arrays empty when an axis has no points or the grid exceeds kMPSMaxNodes; the search
// then gets an empty input and finds nothing.
void TMPSVolumeMap::ComputeMPSNodes() {
    const int64_t count = static_cast<int64_t>(n_[0]) * n_[1] * n_[2];
    if (count > kMPSMaxNodes || count <= 0) {
        MPSForwardNodes.Clear();
        MPSBackwardNodes.Clear();
        return;
    }
    MPSForwardNodes.SetLength(n_[0], n_[1], n_[2]);
    // Forward-only data have no backward nodes; the array is left empty so
    // nothing can read stale ones.
    if (Settings.ForwardOnly) MPSBackwardNodes.Clear();
    else MPSBackwardNodes.SetLength(n_[0], n_[1], n_[2]);
    for (int i = 0; i < n_[0]; ++i)
        for (int j = 0; j < n_[1]; ++j)
            for (int k = 0; k < n_[2]; ++k) {
                MPSForwardNodes.At(i, j, k) = ActualPosition(i, j, k, false);
                if (!Settings.ForwardOnly) MPSBackwardNodes.At(i, j, k) = ActualPosition(i, j, k, true);
            }
}

// Copies all the search needs, so the worker never reads the map's arrays. Nominal is filled with
// k fastest, the order the search assumes when it turns an index back into i, j, k.
std::shared_ptr<const TMPSSearchInput> TMPSVolumeMap::MakeSearchInput() const {
    auto input = std::make_shared<TMPSSearchInput>();
    if (MPSForwardNodes.Count() == 0) return input;
    input->NY = MPSForwardNodes.NY();
    input->NZ = MPSForwardNodes.NZ();
    input->Nominal.reserve(static_cast<size_t>(MPSForwardNodes.Count()));
    for (int i = 0; i < MPSForwardNodes.NX(); ++i)
        for (int j = 0; j < MPSForwardNodes.NY(); ++j)
            for (int k = 0; k < MPSForwardNodes.NZ(); ++k) input->Nominal.push_back(NominalPosition(i, j, k));
    input->First = MPSForwardNodes.Nodes();
    // Forward-only: forward nodes are paired with forward nodes.
    const bool backward = !Settings.ForwardOnly && MPSBackwardNodes.Count() == MPSForwardNodes.Count();
    input->Second = backward ? MPSBackwardNodes.Nodes() : MPSForwardNodes.Nodes();
    return input;
}

void TMPSVolumeMap::ShowLargestError(const TMPSLargestError& result) {
    LargestError = result;
    // The result is stored even when cancelled or empty, but nothing is written or drawn for it.
    if (result.Cancelled || result.Error <= -kNoValue) return;
    if (memo_) memo_(FloatToStr(result.Error, Format));
    const TMPSNode a = DrawnPosition(result.I, result.J, result.K, false);
    Chart.Error.push_back({a.X, a.Z, a.Y, NodeLabel(result.I, result.J, result.K)});
    // The second end is drawn from the same node set the search used for it, forward or backward.
    const TMPSNode b = DrawnPosition(result.L, result.M, result.N, result.SecondIsBackward);
    Chart.Error.push_back({b.X, b.Z, b.Y, NodeLabel(result.L, result.M, result.N)});
}

void TMPSVolumeMap::FindMPSLargestDistanceError() {
    ComputeMPSNodes();
    TMPSLargestError result = SearchLargestDistanceError(*MakeSearchInput());
    result.SecondIsBackward = !Settings.ForwardOnly;
    ShowLargestError(result);
}

bool TMPSVolumeMap::SearchRunning() const { return worker_ && !worker_->Finished(); }

// The generation is raised before waiting, so calls already posted by the old worker find a
// different number and do nothing. The wait ends after the row in progress.
void TMPSVolumeMap::CancelSearch() {
    ++*generation_;
    if (worker_) {
        worker_->TerminateAndWait();
        worker_.reset();
    }
}

// Recomputes means and counts, draws near then far faces, and starts the search. With a dispatcher
// it returns Drawn while the search still runs, and the dispatcher must outlive that search.
// onDone runs only after a result is shown, not for NoData, TooManyNodes or a cancelled search.
TMPSDrawResult TMPSVolumeMap::DrawMPSSurfaces(IDispatcher* dispatcher, std::function<void(int)> onProgress,
                                              std::function<void()> onDone) {
    CancelSearch();
    run_.ComputeMeans();
    Chart.Clear();
    MPSForwardNodes.Clear();
    MPSBackwardNodes.Clear();
    for (int a = 0; a < 3; ++a) n_[a] = Triplet(a).Count();
    if (n_[0] <= 0 || n_[1] <= 0 || n_[2] <= 0) return TMPSDrawResult::NoData;
    // File counts can be arbitrary; the search is quadratic in the nodes.
    if (static_cast<int64_t>(n_[0]) * n_[1] * n_[2] > kMPSMaxNodes) {
        if (boxes_) {
            const std::string text = language_.GetLanguageText("ErrZaDuzLiczPunkt");
            std::string message;
            // The text comes from the language data, and a placeholder that does not fit the
            // number makes Format throw; the raw text is shown then.
            try {
                message = qmx::Format(text, {kMPSMaxNodes});
            } catch (const Exception&) {
                message = text;
            }
            boxes_->ShowError(message);
        }
        return TMPSDrawResult::TooManyNodes;
    }
    for (int plane = 0; plane < 3; ++plane) DrawMPSFace(plane, false);
    for (int plane = 0; plane < 3; ++plane) DrawMPSFace(plane, true);
    ComputeMPSNodes();

    if (!dispatcher) {
        TMPSLargestError result = SearchLargestDistanceError(*MakeSearchInput());
        result.SecondIsBackward = !Settings.ForwardOnly;
        ShowLargestError(result);
        if (onDone) onDone();
        return TMPSDrawResult::Drawn;
    }

    const uint64_t generation = ++*generation_;
    // Posted calls hold the counter by shared ownership, so they can test it even after the map is
    // gone, before touching this.
    auto genPtr = generation_;
    auto input = MakeSearchInput();
    // Taken before the thread starts, so a later change of Settings cannot disagree with the nodes
    // already copied.
    const bool secondIsBackward = !Settings.ForwardOnly;
    worker_ = std::make_unique<TFunctionThread>([=, this](TFunctionThread& self) {
        int lastPercent = -1;
        TMPSLargestError result = SearchLargestDistanceError(*input, [&](int64_t done, int64_t total) {
            if (self.Terminated() || genPtr->load() != generation) return false;
            const int percent = static_cast<int>(done * 100 / total);
            // Posts only when the whole percent changes. With 1000 nodes a row is 0.1 %, so 1000
            // rows give 101 posts, 0 to 100.
            if (percent != lastPercent && onProgress) {
                lastPercent = percent;
                dispatcher->Post([=, this] {
                    if (genPtr->load() == generation) onProgress(percent);
                });
            }
            return true;
        });
        if (result.Cancelled) return;
        result.SecondIsBackward = secondIsBackward;
        dispatcher->Post([=, this] {
            // A newer computation (or the map's end) makes this result stale.
            if (genPtr->load() != generation) return;
            ShowLargestError(result);
            if (onDone) onDone();
        });
    });
    worker_->Start();
    return TMPSDrawResult::Drawn;
}

}  // namespace qmx
