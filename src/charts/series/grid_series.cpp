/*
 * Turns a flat list of X, Y, Z points into a table that gives the point at a column and row, and
 * fills such lists from an event or a sample formula. A fill only appends points and makes the
 * palette; the table follows when the chart is next drawn or the points are copied. BuildGridIndex
 * chooses between rounded positions and distinct values, and both ways size the table through
 * ResetGridIndex before entering points. The counts numX_ and numZ_ serve as the size to fill and
 * are overwritten with the size found.
 */
#include "charts/series/surface_series.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TCustom3DGridSeries, TCustom3DPaletteSeries)
    .Bool("IrregularGrid", &TCustom3DGridSeries::GetIrregularGrid, &TCustom3DGridSeries::SetIrregularGrid)
        .Default(false)
    .Int("NumXValues", &TCustom3DGridSeries::GetNumXValues, &TCustom3DGridSeries::SetNumXValues).Default(10)
    .Int("NumZValues", &TCustom3DGridSeries::GetNumZValues, &TCustom3DGridSeries::SetNumZValues).Default(10)
    .Event("OnGetYValue", &TCustom3DGridSeries::OnGetYValue)
QMX_END_CLASS()
// clang-format on

namespace {

// Pascal's Round: to the nearest, halves to even. Below 2^51 in size the
// sum with 1.5 * 2^52 keeps no fraction bits, so the addition itself rounds
// as nearbyint would, without a library call: the index is rebuilt from
// every point before every drawing.
double RoundEven(double v) {
    // With the shift the sum lies between 2^52 and 2^53, for negative v too, where doubles are
    // exactly 1 apart: 2.5 gives 2 and 3.5 gives 4. Compiler settings that let floating-point sums
    // be regrouped would cancel the shift and lose the rounding.
    constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
    if (std::fabs(v) < 2251799813685248.0) return (v + kShift) - kShift;
    return std::nearbyint(v);
}

// The most cells an index may have for n points.
long long CellLimit(int pointCount) {
    // The share per point takes over above 1048576 points, where 16 times the count passes 2^24.
    return std::max(TCustom3DGridSeries::kMaxRegularGridCells, 16LL * static_cast<long long>(pointCount));
}

// Sorted distinct finite values.
std::vector<double> DistinctValues(std::span<const double> xs, std::span<const double> zs, bool ofX) {
    std::vector<double> v;
    v.reserve(xs.size());
    // A point counts only when both its X and Z are finite, the same test the index loops use, so
    // no column or row comes from a point left out. A NaN would also upset the sort.
    for (size_t i = 0; i < xs.size(); ++i)
        if (std::isfinite(xs[i]) && std::isfinite(zs[i])) v.push_back(ofX ? xs[i] : zs[i]);
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

}  // namespace

TCustom3DGridSeries::TCustom3DGridSeries(TComponent* owner) : TCustom3DPaletteSeries(owner) {
    TChartSeries::ClearPoints();
    ResetGridIndex(numX_, numZ_);
}

void TCustom3DGridSeries::Assign(const TPersistent& source) {
    // The fields are written directly because the setters would clear the points and refill the
    // grid.
    if (const auto* s = dynamic_cast<const TCustom3DGridSeries*>(&source); s && s != this) {
        numX_ = s->numX_;
        numZ_ = s->numZ_;
        irregular_ = s->irregular_;
    }
    TCustom3DPaletteSeries::Assign(source);
}

void TCustom3DGridSeries::SetNumXValues(int v) {
    if (v == numX_) return;
    // Stored before clearing, since ClearPoints sizes the empty index from it. FillGrid returns at
    // once when there is nothing to fill from, so the old points have to go here.
    numX_ = v;
    ClearPoints();
    FillGrid(numX_, numZ_);
}

void TCustom3DGridSeries::SetNumZValues(int v) {
    if (v == numZ_) return;
    numZ_ = v;
    ClearPoints();
    FillGrid(numX_, numZ_);
}

// ---- filling -------------------------------------------------------------------------------
bool TCustom3DGridSeries::CanFillGrid() const {
    return static_cast<bool>(OnGetYValue) || IsDesigning() || sampleFilling_;
}

double TCustom3DGridSeries::GridValueAt(int x, int z) {
    if (OnGetYValue) return OnGetYValue(*this, x, z);
    if (!IsDesigning() && !sampleFilling_) return 0;
    // Dividing by the counts stretches the same surface over a grid of any size: the last column
    // is always at angle 5, as in 10 / (0.2 * 10).
    const double cx = std::cos(x / (0.2 * numX_));
    const double cz = std::cos(z / (0.2 * numZ_));
    return 0.5 * cx * cx + cz * cz - std::cos(z / (0.5 * numZ_));
}

void TCustom3DGridSeries::FillGrid(int numX, int numZ) {
    if (!CanFillGrid()) return;
    numX_ = numX;
    numZ_ = numZ;
    ClearPoints();
    // The update is closed on both paths, as OnGetYValue may throw. The points appended until then
    // stay, but no palette is made for them.
    BeginPointUpdate();
    try {
        for (int z = 1; z <= numZ; ++z)
            for (int x = 1; x <= numX; ++x) AppendXYZ(x, GridValueAt(x, z), z);
    } catch (...) {
        EndPointUpdate();
        throw;
    }
    EndPointUpdate();
    BuildPalette(0);
}

// ---- the grid index ------------------------------------------------------------------------
void TCustom3DGridSeries::ResetGridIndex(int numX, int numZ) {
    // Negative counts become 0. With few points 4095 x 4095 nodes just fit, as 4096 * 4096 is
    // 2^24; one more column empties the index.
    numX = std::max(0, numX);
    numZ = std::max(0, numZ);
    // A grid size from a damaged file or a typing slip must not take the
    // memory: beyond the limit the index stays empty (no node has a point).
    if (static_cast<long long>(numX + 1LL) * (numZ + 1LL) > CellLimit(PointCount())) numX = numZ = 0;
    indexNumX_ = numX;
    indexNumZ_ = numZ;
    indexBuilt_ = false;
    ++indexGeneration_;
    // Row 0 and column 0 stay at -1 so that nodes can count from 1. With 3 columns, node (2, 1) is
    // entry 1 * 4 + 2 = 6.
    gridIndex_.assign(static_cast<size_t>(numX + 1) * static_cast<size_t>(numZ + 1), -1);
}

TCustom3DGridSeries::TIndexSource TCustom3DGridSeries::IndexSource() const {
    // Y is left out: the index holds point numbers, which new Y values do not move.
    return TIndexSource{&XValues(), XValues().ChangeCount(), &ZValues(), ZValues().ChangeCount(), PointCount(),
                        irregular_};
}

void TCustom3DGridSeries::BuildGridIndex() {
    // The index of the points as they are: nothing to do.
    const TIndexSource source = IndexSource();
    if (indexBuilt_ && source == indexSource_) {
        // Assign can change the counts without touching the index, so they are set back to its
        // size.
        numX_ = indexNumX_;
        numZ_ = indexNumZ_;
        return;
    }
    const auto xs = XValues().Values();
    const auto zs = ZValues().Values();
    // These starting bounds leave minX above maxX when no point is usable, which is the test for
    // an empty grid below.
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX;
    double minZ = minX, maxZ = -minX;
    for (size_t i = 0; i < xs.size(); ++i) {
        if (!std::isfinite(xs[i]) || !std::isfinite(zs[i])) continue;
        minX = std::min(minX, xs[i]);
        maxX = std::max(maxX, xs[i]);
        minZ = std::min(minZ, zs[i]);
        maxZ = std::max(maxZ, zs[i]);
    }
    indexedIrregular_ = false;
    if (minX > maxX) {
        // No point with finite X and Z: no grid.
        ResetGridIndex(0, 0);
    } else if (!irregular_) {
        xOffZero_ = minX != 0;
        zOffZero_ = minZ != 0;
        // Counted in double because the span may not fit an int. X from 3 to 7 makes 7 - 3 + 1 = 5
        // columns.
        const double nx = RoundEven(maxX) - RoundEven(minX) + 1;
        const double nz = RoundEven(maxZ) - RoundEven(minZ) + 1;
        if ((nx + 1) * (nz + 1) > static_cast<double>(CellLimit(PointCount()))) {
            // Far-apart values (a stray 1e300, positions in micrometres)
            // would span a huge regular grid; their distinct values make a
            // small one.
            indexedIrregular_ = true;
            if (!BuildIrregularIndex()) ResetGridIndex(0, 0);
        } else {
            BuildRegularIndex(minX, maxX, minZ, maxZ);
        }
    } else if (!BuildIrregularIndex()) {
        ResetGridIndex(0, 0);
    }
    numX_ = indexNumX_;
    numZ_ = indexNumZ_;
    indexSource_ = source;
    // Set last, because each ResetGridIndex on the way here clears it.
    indexBuilt_ = true;
}

void TCustom3DGridSeries::BuildRegularIndex(double minX, double maxX, double minZ, double maxZ) {
    const int x0 = static_cast<int>(RoundEven(minX));
    const int z0 = static_cast<int>(RoundEven(minZ));
    const int nx = static_cast<int>(RoundEven(maxX)) - x0 + 1;
    ResetGridIndex(nx, static_cast<int>(RoundEven(maxZ)) - z0 + 1);
    // ResetGridIndex may have refused the size and left one entry, which the writes below would
    // overrun.
    if (indexNumX_ != nx) return;
    const auto xs = XValues().Values();
    const auto zs = ZValues().Values();
    for (size_t i = 0; i < xs.size(); ++i) {
        if (!std::isfinite(xs[i]) || !std::isfinite(zs[i])) continue;
        const int x = static_cast<int>(RoundEven(xs[i])) - x0 + 1;
        const int z = static_cast<int>(RoundEven(zs[i])) - z0 + 1;
        // When several points round to the same node, the last one wins. With the smallest X at 3,
        // a point at X 5 goes to column 3.
        gridIndex_[static_cast<size_t>(z) * static_cast<size_t>(indexNumX_ + 1) + static_cast<size_t>(x)] =
            static_cast<int>(i);
    }
}

// X values 0, 0.5 and 4 become columns 1, 2 and 3, where rounding would span five. False means the
// grid is too large, and the caller then empties the index.
bool TCustom3DGridSeries::BuildIrregularIndex() {
    const auto xs = XValues().Values();
    const auto zs = ZValues().Values();
    const std::vector<double> dx = DistinctValues(xs, zs, true);
    const std::vector<double> dz = DistinctValues(xs, zs, false);
    const long long cells = (static_cast<long long>(dx.size()) + 1) * (static_cast<long long>(dz.size()) + 1);
    if (cells > CellLimit(PointCount())) return false;
    ResetGridIndex(static_cast<int>(dx.size()), static_cast<int>(dz.size()));
    if (indexNumX_ != static_cast<int>(dx.size())) return false;
    for (size_t i = 0; i < xs.size(); ++i) {
        if (!std::isfinite(xs[i]) || !std::isfinite(zs[i])) continue;
        // The search finds the exact value, since dx was made from these same points.
        const auto px = std::lower_bound(dx.begin(), dx.end(), xs[i]);
        const auto pz = std::lower_bound(dz.begin(), dz.end(), zs[i]);
        const size_t x = static_cast<size_t>(px - dx.begin()) + 1;
        const size_t z = static_cast<size_t>(pz - dz.begin()) + 1;
        gridIndex_[z * static_cast<size_t>(indexNumX_ + 1) + x] = static_cast<int>(i);
    }
    return true;
}

bool TCustom3DGridSeries::CellCorners(int x, int z) {
    // After a false result the later entries of Corner still hold an earlier cell. Stepping past
    // the edge of the grid reads as a missing corner.
    Corner[0] = GridIndexAt(x, z);
    if (Corner[0] < 0) return false;
    Corner[1] = GridIndexAt(x + Dx, z);
    if (Corner[1] < 0) return false;
    Corner[2] = GridIndexAt(x + Dx, z + Dz);
    if (Corner[2] < 0) return false;
    Corner[3] = GridIndexAt(x, z + Dz);
    return Corner[3] >= 0;
}

// ---- series life ---------------------------------------------------------------------------
void TCustom3DGridSeries::BeforeChartDraw() {
    TCustom3DPaletteSeries::BeforeChartDraw();
    // Building without points would set both counts to 0 and lose the size meant for the next
    // fill.
    if (PointCount() > 0) BuildGridIndex();
}

void TCustom3DGridSeries::ClearPoints() {
    TCustom3DPaletteSeries::ClearPoints();
    // X starts again at 1 in every row, so keeping X sorted would break the row by row order of
    // the points.
    XValues().SetOrder(loNone);
    ResetGridIndex(numX_, numZ_);
}

void TCustom3DGridSeries::CopyAllPointsOf(TChartSeries& source) {
    if (const auto* s = dynamic_cast<const TCustom3DGridSeries*>(&source)) {
        // These counts last only until BuildGridIndex replaces them with the grid found in the
        // copied points.
        numX_ = s->numX_;
        numZ_ = s->numZ_;
    }
    TCustom3DPaletteSeries::CopyAllPointsOf(source);
    BuildGridIndex();
    Repaint();
}

bool TCustom3DGridSeries::IsValidSourceOf(const TComponent& source) const {
    return dynamic_cast<const TCustom3DGridSeries*>(&source) != nullptr &&
        TCustom3DPaletteSeries::IsValidSourceOf(source);
}

void TCustom3DGridSeries::AddRandomSamples(TChartRandom&, int count, bool) {
    if (count <= 0) return;
    // The flag lets FillGrid run without an event or design mode; a connected OnGetYValue still
    // supplies the values. The former state is put back, even after an exception, as
    // SetSampleFilling may have turned it on. A count of 10 makes 100 points.
    const bool was = sampleFilling_;
    sampleFilling_ = true;
    try {
        FillGrid(count, count);
    } catch (...) {
        sampleFilling_ = was;
        throw;
    }
    sampleFilling_ = was;
}

}  // namespace qmx
