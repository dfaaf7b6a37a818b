// The base of the series that show values over a grid of X and Z positions
// (surface, water fall, contour, colour grid, tower, iso-surface). Each
// point is one grid node: X its column position, Y its value, Z its row
// position. The grid index maps node [x][z] (x in 1..NumXValues, z in
// 1..NumZValues) to the point there, -1 where there is none; it is rebuilt
// from the points before every drawing, either the regular way (X and Z
// rounded to whole columns and rows) or the irregular way (every distinct X
// and Z value a column or row of its own). The series can fill a whole grid
// from OnGetYValue or, for the gallery, from a sample surface. Drawing
// series walk the cells with steps dx, dz and ask CellCorners for the four
// corner points. Window thread only.
//
// Bounds the index keeps whatever the values: non-finite X or Z stay out of
// it; a regular grid that would span more than kMaxRegularGridCells cells
// (or 16 cells per point, the larger) is indexed the irregular way; a point
// set whose distinct values make even that too large is not indexed at all
// (NumXValues and NumZValues 0, nothing to draw).
#pragma once

#include <cstdint>
#include <vector>

#include "charts/series/palette_series.h"

namespace qmx {

// Gives the value of grid node X, Z while the series fills its grid.
using TChartSurfaceGetY = TEvent<double(TChartSeries&, int, int)>;

class TCustom3DGridSeries : public TCustom3DPaletteSeries {
    QMX_DECLARE_CLASS(TCustom3DGridSeries)
public:
    static constexpr long long kMaxRegularGridCells = 1LL << 24;

    explicit TCustom3DGridSeries(TComponent* owner);
    void Assign(const TPersistent& source) override;

    // ---- published settings ----
    int GetNumXValues() const { return numX_; }
    // A change clears the points and refills the grid when it can be
    // filled (CanFillGrid).
    void SetNumXValues(int v);
    int GetNumZValues() const { return numZ_; }
    void SetNumZValues(int v);
    bool GetIrregularGrid() const { return irregular_; }
    void SetIrregularGrid(bool v) { SetBooleanField(irregular_, v); }

    TChartSurfaceGetY OnGetYValue;

    // ---- filling ----
    // Only when CanFillGrid: NumX x NumZ nodes, rows outer, node (x, z)
    // at point (z - 1) * NumX + (x - 1); then the palette.
    virtual void FillGrid(int numX, int numZ);
    // OnGetYValue; the sample surface at design time or while sample
    // filling; else 0.
    virtual double GridValueAt(int x, int z);
    bool CanFillGrid() const;
    // True while the series fills itself with sample values.
    bool SampleFilling() const { return sampleFilling_; }
    void SetSampleFilling(bool v) { sampleFilling_ = v; }

    // ---- the grid index ----
    // From all points; sets NumXValues and NumZValues to the grid found.
    void BuildGridIndex();
    // (numX + 1) x (numZ + 1) entries of -1.
    void ResetGridIndex(int numX, int numZ);
    // The point at node [x][z]; -1 for none and outside the index.
    int GridIndexAt(int x, int z) const {
        if (x < 0 || z < 0 || x > indexNumX_ || z > indexNumZ_) return -1;
        return gridIndex_[static_cast<size_t>(z) * static_cast<size_t>(indexNumX_ + 1) + static_cast<size_t>(x)];
    }
    // Columns and rows the index was made for.
    int IndexNumX() const { return indexNumX_; }
    int IndexNumZ() const { return indexNumZ_; }
    // Set by the regular build: the smallest X (Z) is not 0.
    bool XStartsOffZero() const { return xOffZero_; }
    bool ZStartsOffZero() const { return zOffZero_; }
    // The last build fell back from regular to the irregular way.
    bool IndexedAsIrregular() const { return indexedIrregular_; }
    // Goes up whenever the index may have changed: what a drawing made from
    // the index stays right while this stays the same.
    std::uint64_t IndexGeneration() const { return indexGeneration_; }

    // ---- cells ----
    // Cell walking steps (+1 or -1), set by the drawing series.
    int Dx = 1;
    int Dz = 1;
    // Corners of the last CellCorners: [x][z], [x+dx][z], [x+dx][z+dz],
    // [x][z+dz].
    int Corner[4] = {-1, -1, -1, -1};
    // True only when all four corners are points; stops at the first
    // missing one.
    bool CellCorners(int x, int z);

    // ---- series life ----
    void BeforeChartDraw() override;
    void ClearPoints() override;
    void CopyAllPointsOf(TChartSeries& source) override;
    // Only another grid series.
    bool IsValidSourceOf(const TComponent& source) const override;
    // NumXValues.
    int SamplePointCount() const override { return numX_; }
    // count > 0: the grid count x count with the sample surface.
    void AddRandomSamples(TChartRandom& random, int count, bool onlyMandatory) override;

private:
    void BuildRegularIndex(double minX, double maxX, double minZ, double maxZ);
    bool BuildIrregularIndex();

    int numX_ = 10;
    int numZ_ = 10;
    bool irregular_ = false;
    bool sampleFilling_ = false;
    bool xOffZero_ = false;
    bool zOffZero_ = false;
    bool indexedIrregular_ = false;
    // What the index was built from: BuildGridIndex keeps it while the X and
    // Z lists and the way of indexing stay as they were (a drawing rebuilds
    // it otherwise from every point).
    struct TIndexSource {
        const TChartValueList* X = nullptr;
        std::uint64_t XChanges = 0;
        const TChartValueList* Z = nullptr;
        std::uint64_t ZChanges = 0;
        int Points = 0;
        bool Irregular = false;
        bool operator==(const TIndexSource&) const = default;
    };
    TIndexSource IndexSource() const;
    bool indexBuilt_ = false;
    TIndexSource indexSource_;
    std::uint64_t indexGeneration_ = 0;
    int indexNumX_ = 0;
    int indexNumZ_ = 0;
    // Row by row (z outer), as the points of a filled grid come: building
    // and reading along a row walk through memory in order.
    std::vector<int> gridIndex_;
};

}  // namespace qmx
