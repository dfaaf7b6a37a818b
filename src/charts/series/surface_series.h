// The public face of the 3D grid family: the palette series base, the grid
// series base, the surface and water fall series and the colour grid series.
// The rest of the family (contour, tower, iso-surface, vector) is reached
// through the type registry; their headers are private to this library.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "charts/canvas/canvas.h"
#include "charts/engine/series_types.h"

// The base of the 3D grid family: a series with X, Y and Z values whose
// points are coloured by their Y value, either along a continuous colour
// range (EndColor at the smallest value, MidColor half way, StartColor at the
// largest) or through a palette of value steps, and whose legend lists the
// colour steps instead of the points. The palette is built lazily (before a
// drawing that finds it empty, on every change of its settings); a custom
// palette is kept with the series in the chart file ("CustomPalette": a
// 32-bit count, then per entry an 8-byte UpToValue and a 4-byte colour).
// Window thread only.

namespace qmx {

class TStream;

// How BuildPalette colours its entries; stored by ordinal.
enum TPlotPaletteStyle : uint8_t { psPale, psStrong, psGrayScale, psInvGray, psRainbow, psCustom };
QMX_ENUM_NAMES(TPlotPaletteStyle, "psPale", "psStrong", "psGrayScale", "psInvGray", "psRainbow", "psCustom")

// One palette step: values below UpToValue (and at or above the step
// before) take Color.
struct TPaletteEntry {
    double UpToValue = 0;
    TColor Color = 0;
    bool operator==(const TPaletteEntry&) const = default;
};
// Kept in ascending order of UpToValue.
using TCustom3DPalette = std::vector<TPaletteEntry>;

// The 25 colours of the rainbow palette, red to violet.
std::span<const TColor> RainbowPaletteColors();

// Asked last for the colour of each point (series, point index, colour).
using TChartSurfaceGetColor = TEvent<void(TChartSeries&, int, TColor&)>;

class TCustom3DPaletteSeries : public TCustom3DSeries {
    QMX_DECLARE_CLASS(TCustom3DPaletteSeries)
public:
    explicit TCustom3DPaletteSeries(TComponent* owner);
    ~TCustom3DPaletteSeries() override;
    void Assign(const TPersistent& source) override;
    std::string EditorClassName() const override { return "TGrid3DSeriesEditor"; }

    // ---- published settings ----
    // Colour of the largest value of the range.
    TColor GetStartColor() const { return startColor_; }
    void SetStartColor(TColor v);
    // clNone: a two-colour range.
    TColor GetMidColor() const { return midColor_; }
    void SetMidColor(TColor v);
    // Colour of the smallest value of the range.
    TColor GetEndColor() const { return endColor_; }
    void SetEndColor(TColor v);
    // True turns ColorEachPoint off.
    bool GetUseColorRange() const { return useColorRange_; }
    void SetUseColorRange(bool v);
    // Read only while UseColorRange is off; True turns ColorEachPoint off
    // and builds the palette when there are points.
    bool GetUsePalette() const { return usePalette_; }
    void SetUsePalette(bool v);
    TPlotPaletteStyle GetPaletteStyle() const { return paletteStyle_; }
    // A change empties the palette unless the new style is psCustom.
    void SetPaletteStyle(TPlotPaletteStyle v);
    // The next four rebuild the palette.
    int GetPaletteSteps() const { return paletteSteps_; }
    void SetPaletteSteps(int v);
    double GetPaletteMin() const { return paletteMin_; }
    void SetPaletteMin(double v);
    bool GetUsePaletteMin() const { return usePaletteMin_; }
    void SetUsePaletteMin(bool v);
    // 0: the Y range spread over the steps.
    double GetPaletteStep() const { return paletteStep_; }
    void SetPaletteStep(double v);
    // Every n-th entry in the legend; below 1 stored as 1.
    int GetLegendEvery() const { return legendEvery_; }
    void SetLegendEvery(int v);

    TChartSurfaceGetColor OnGetColor;

    // ---- the palette ----
    const TCustom3DPalette& Palette() const { return palette_; }
    // Steps 0: PaletteSteps. Repaints.
    void BuildPalette(int steps = 0);
    // Keeps the ascending order (after equal values); the new entry's index.
    int InsertPaletteEntry(double upToValue, TColor color);
    void ClearPalette() { palette_.clear(); }
    // Rebuilds, then entry i takes colors[i mod size]; nothing for none.
    void AssignPaletteColors(std::span<const TColor> colors);
    // Each entry takes ValueColor of its UpToValue.
    void RecolorPaletteFromRange();
    // Builds the palette when it is empty and there are points.
    void EnsurePalette();
    // psCustom with the chart's colours when its palette index is not 0,
    // else psRainbow.
    void ApplyDefaultPaletteStyle();

    // ---- colours ----
    // Range, else palette, else the series colour.
    TColor ValueColor(double value) const;
    // The first entry above value, else the last; the series colour for
    // an empty palette.
    TColor LookupPaletteColor(double value) const;
    // The range colour at fraction 0..1.
    TColor RangeColorAt(double fraction) const;
    // Recomputes 1 / (largest Y - smallest Y), 0 for no range.
    void UpdateValueRange();
    double InverseValueRange() const { return inverseRange_; }
    // The stored colour, else the base's (ColorEachPoint, or neither range
    // nor palette), else ValueColor of Y; OnGetColor last.
    TColor PointColor(int index) const override;
    // True when PointColor of every point is ValueColor of its Y: no
    // stored colours, no OnGetColor, no ColorEachPoint, a range or a
    // palette in use.
    bool PointColorsFromValues() const;
    // ValueColor of the Y of each point given (clNone for -1) into out,
    // the same colours as one by one, the range's bounds read once.
    void ValueColors(std::span<const int> points, TColor* out) const;
    // All that ValueColors reads besides the Y values: colours made from
    // values stay right while this and the Y list's changes stay the same.
    struct TValueColourState {
        bool UseColorRange = false;
        bool UsePalette = false;
        TColor Start = 0;
        TColor Mid = 0;
        TColor End = 0;
        TColor Series = 0;
        double InverseRange = 0;
        TCustom3DPalette Palette;
        bool operator==(const TValueColourState&) const = default;
    };
    TValueColourState ValueColourState() const;

    // ---- legend ----
    // The palette entry shown by legend row.
    int LegendRowToEntry(int row) const;
    int GetPointCount() const override;
    std::string LegendItemText(int index, TLegendTextStyle style) const override;
    TColor LegendItemColor(int index) const override;
    void DrawLegendSymbol(int index, const TRect& r) override;

    // ---- series life ----
    void BeforeChartDraw() override;
    void ClearPoints() override;
    void CopyAllPointsOf(TChartSeries& source) override;

    // ---- gallery ----
    void AddGallerySubTypes(const TGallerySubTypeCallback& add) override;
    void ApplyGallerySubType(int index) override;
    void SetupAsGalleryThumbnail(bool coloredPalette, int index) override;
    // The gallery chart in 3D (or flat-looking 2D) with this family's view.
    virtual void ApplyGalleryView(bool is3D);

    // ---- the "CustomPalette" stream ----
    void DefineProperties(TFiler& filer) override;
    void WriteCustomPalette(TStream& stream) const;
    // EReadError unless the count is >= 0 and the data holds exactly that
    // many entries; the palette is then unchanged.
    void ReadCustomPalette(TStream& stream);

private:
    void UpdateColorComponents();
    // RangeColorAt, inline for the loop over many points.
    TColor RangeColour(double f) const;
    bool HasPaletteLegend() const;

    TColor startColor_ = 0x800000;
    TColor midColor_ = clNone;
    TColor endColor_ = clWhite;
    bool useColorRange_ = true;
    bool usePalette_ = false;
    TPlotPaletteStyle paletteStyle_ = psPale;
    int paletteSteps_ = 32;
    double paletteMin_ = 0;
    bool usePaletteMin_ = false;
    double paletteStep_ = 0;
    int legendEvery_ = 1;
    TCustom3DPalette palette_;
    // Range components: EndColor's bytes, MidColor's bytes, and the
    // differences per component (start - end without a middle colour;
    // mid - end and start - mid with one).
    int endRGB_[3] = {0, 0, 0};
    int midRGB_[3] = {0, 0, 0};
    int rangeRGB_[3] = {0, 0, 0};
    int midRangeRGB_[3] = {0, 0, 0};
    double inverseRange_ = 0;
};

}  // namespace qmx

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

// A grid series drawn as a 3D surface: one four-cornered cell between every
// two neighbouring columns and rows, filled with the colour of its value,
// optionally as a wire frame or as dots, with side walls down to the bottom
// of the value range and with transparency, far cells painted before near
// ones. The water fall series is the same class in water fall mode: each
// grid row is a band from the row's values down to the bottom of the chart.
// On a canvas that records entities every cell is drawn inside an entity
// named "x,z" (its first corner), sides inside "Sides". Window thread only.

namespace qmx {

// A chart brush that starts clear, and is stored when it is anything else.
class TClearChartBrush : public TChartBrush {
    QMX_DECLARE_CLASS(TClearChartBrush)
public:
    explicit TClearChartBrush(TChangeHandler onChange = {});
};

class TSurfaceSeries : public TCustom3DGridSeries {
    QMX_DECLARE_CLASS(TSurfaceSeries)
public:
    explicit TSurfaceSeries(TComponent* owner);
    ~TSurfaceSeries() override;
    void Assign(const TPersistent& source) override;
    std::string EditorClassName() const override { return "TSurfaceSeriesEditor"; }

    // ---- published settings ----
    // Only outlines, each in its cell's colour; excludes DotFrame.
    bool GetWireFrame() const { return wireFrame_; }
    void SetWireFrame(bool v);
    // Only the nodes, as dots in their colours; excludes WireFrame.
    bool GetDotFrame() const { return dotFrame_; }
    void SetDotFrame(bool v);
    // A cell takes the colour of the mean of its four corner values.
    bool GetSmoothPalette() const { return smoothPalette_; }
    void SetSmoothPalette(bool v) { SetBooleanField(smoothPalette_, v); }
    // Cells sorted by depth when the view looks along the depth axis.
    bool GetHideCells() const { return hideCells_; }
    void SetHideCells(bool v) { SetBooleanField(hideCells_, v); }
    // Kept only where the canvas library offers the recolourable brush.
    bool GetFastBrush() const { return fastBrush_; }
    void SetFastBrush(bool v);
    TChartBrush& SideBrush() const { return *sideBrush_; }
    void SetSideBrush(const TChartBrush* v);
    TChartHiddenPen& SideLines() const { return *sideLines_; }
    void SetSideLines(const TChartPen* v);
    int GetTransparency() const { return transparency_; }
    void SetTransparency(int v);
    // Water fall mode (published by the water fall series).
    bool GetWaterFall() const { return waterFall_; }
    void SetWaterFall(bool v) { SetBooleanField(waterFall_, v); }
    // The vertical lines at both ends of every water fall piece.
    TChartPen& WaterLines() const { return *waterLines_; }
    void SetWaterLines(const TChartPen* v);

    // ---- drawing ----
    struct TDrawOrder {
        int XStart, XEnd, XStep, ZStart, ZEnd, ZStep;
    };
    // The walk over the cells; sets Dx and Dz.
    TDrawOrder DrawOrder();
    void DrawVisiblePoints() override;
    // The cell at node (round(X), round(Z)) of the point.
    void DrawPoint(int index) override;
    // The cell whose first corner is node [x][z].
    virtual void DrawCell(int x, int z);
    // One piece of a side wall: p0, p1 at depth a, p2, p3 at depth b.
    virtual void DrawSidePiece(const TPoint& p0, const TPoint& p1, const TPoint& p2, const TPoint& p3, int a, int b);
    // A canvas that takes the whole grid at once (none in this program).
    virtual bool DrawsThroughCanvas() const;
    // SideBrush not clear or SideLines visible.
    virtual bool SidesVisible() const;
    // The depth plane at depth faces the viewer.
    bool DepthPlaneFacing(int depth) const;
    // The index of corner 0 of the nearest cell holding (x, y); -1 for none.
    int PointIndexAt(int x, int y) override;

    // ---- gallery ----
    void AddGallerySubTypes(const TGallerySubTypeCallback& add) override;
    void ApplyGallerySubType(int index) override;
    void SetupAsGalleryThumbnail(bool coloredPalette, int index) override;

protected:
    // The sides before (far) or after (near) the cells.
    void DrawSides(bool farPass);
    // Canvas pen and brush as a drawing starts.
    void SetupCanvas();
    // Screen point of point index through the two axes.
    TPoint ScreenPointOf(int index) const;
    // Screen points of the four corners of the cell DrawCell drew last.
    const TPoint* CornerPoints() const { return cornerPoints_; }
    // Cell colours stay the series brush's.
    bool ColorsFromSeries = false;

private:
    void DrawSideEdge(bool alongX, int fixed);

    bool wireFrame_ = false;
    bool dotFrame_ = false;
    bool smoothPalette_ = false;
    bool hideCells_ = false;
    bool fastBrush_ = false;
    int transparency_ = 0;
    bool waterFall_ = false;
    std::unique_ptr<TChartBrush> sideBrush_;
    std::unique_ptr<TChartHiddenPen> sideLines_;
    std::unique_ptr<TChartPen> waterLines_;
    // Points of the four corners of the current cell.
    TPoint cornerPoints_[4];
};

class TWaterFallSeries : public TSurfaceSeries {
    QMX_DECLARE_CLASS(TWaterFallSeries)
public:
    explicit TWaterFallSeries(TComponent* owner);
    void Assign(const TPersistent& source) override;
    std::string EditorClassName() const override { return "TWaterFallEditor"; }
    void AddGallerySubTypes(const TGallerySubTypeCallback& add) override;
    void ApplyGallerySubType(int index) override;
    void ApplyGalleryView(bool is3D) override;
};

}  // namespace qmx

// A grid series shown as a map of coloured cells: X along the horizontal
// axis, Z along the vertical axis, each node's value turned into a colour.
// A regular grid is painted as a small bitmap of one pixel per node that the
// canvas stretches onto the plot area; irregular grids and canvases that
// prefer vector drawing get one rectangle per cell. In 3D the map lies on a
// plane of its choice (facing the viewer, lying flat or standing sideways).
// Grid lines, a frame, transparency and a smoothed bitmap are optional.
// Window thread only.

namespace qmx {

class TBitmap;

class TColorGridSeries : public TCustom3DGridSeries {
    QMX_DECLARE_CLASS(TColorGridSeries)
public:
    explicit TColorGridSeries(TComponent* owner);
    ~TColorGridSeries() override;
    // XGridEvery and ZGridEvery are not copied.
    void Assign(const TPersistent& source) override;
    std::string EditorClassName() const override { return "TColorGridEditor"; }

    // ---- published settings ----
    // A node is the centre of its cell instead of its lower corner.
    bool GetCenteredPoints() const { return centeredPoints_; }
    void SetCenteredPoints(bool v);
    TCanvasPlane GetDrawPlane3D() const { return drawPlane3D_; }
    void SetDrawPlane3D(TCanvasPlane v);
    // Pixels between the map's plane and its base position.
    int GetDrawPosition() const { return drawPosition_; }
    void SetDrawPosition(int v);
    bool GetSmoothBitmap() const { return smoothBitmap_; }
    void SetSmoothBitmap(bool v);
    int GetXGridEvery() const { return xGridEvery_; }
    void SetXGridEvery(int v);
    int GetZGridEvery() const { return zGridEvery_; }
    void SetZGridEvery(int v);
    TChartHiddenPen& Frame() const { return *frame_; }
    void SetFrame(const TChartPen* v);
    int GetTransparency() const { return transparency_; }
    void SetTransparency(int v);

    // ---- cells ----
    double CellStart(double value) const;
    double CellEnd(double value) const;
    // The irregular way: asked for, or fallen back to by the index.
    bool IsIrregular() const { return GetIrregularGrid() || IndexedAsIrregular(); }
    // Screen rectangle of one cell (column, row of the index).
    TRect CellRect(int column, int row) const;
    // The 3D position of the map's plane.
    int PlanePosition() const;
    // Index range -> screen rectangle (left, top, right, bottom as the
    // axes give them).
    TRect RangeRect(int x0, int z0, int x1, int z1) const;
    // Where the X (Z) extent ends before CellEnd: the largest value, plus
    // one step of a uniform irregular grid.
    double XExtentEnd() const;
    double ZExtentEnd() const;

    // ---- extents: the vertical axis shows Z ----
    double SmallestXValue() const override;
    double LargestXValue() const override;
    double SmallestZValue() const override;
    double LargestZValue() const override;
    double SmallestYValue() const override { return SmallestZValue(); }
    double LargestYValue() const override { return LargestZValue(); }
    int ScreenXOfPoint(int index) const override;
    int ScreenYOfPoint(int index) const override;

    // ---- drawing ----
    void DrawVisiblePoints() override;
    // The node bitmap of the last drawing in bitmap mode (nullptr before).
    const TBitmap* NodeBitmap() const { return bitmap_.get(); }
    int PointIndexAt(int x, int y) override;

    // ---- gallery ----
    void AddGallerySubTypes(const TGallerySubTypeCallback& add) override;
    void ApplyGallerySubType(int index) override;
    void SetupAsGalleryThumbnail(bool coloredPalette, int index) override;
    void ApplyGalleryView(bool is3D) override;

private:
    double ExtentEnd(bool ofX) const;
    void DrawCells();
    void DrawBitmap(int x0, int z0, int x1, int z1);
    // Writes the node colours, which come from the values alone
    // (PointColorsFromValues), into the bitmap's rows; false at the first
    // hole (a missing node or clNone), the rows then unfinished.
    bool PaintNodes(int firstColumn, int firstRow, int width, int height);
    // Stretches (or maps onto its plane) the node bitmap of the index range.
    void DrawNodeBitmap(int x0, int z0, int x1, int z1, int width, int height, bool holes);
    void DrawGridLines(const TRect& r);
    void DrawFrame(const TRect& r);
    // X and Z of node i of the grid lines' search.
    int GridLineNode(int i, bool column) const;

    bool centeredPoints_ = false;
    TCanvasPlane drawPlane3D_ = cpZ;
    int drawPosition_ = 0;
    bool smoothBitmap_ = false;
    int xGridEvery_ = 1;
    int zGridEvery_ = 1;
    int transparency_ = 0;
    std::unique_ptr<TChartHiddenPen> frame_;
    std::unique_ptr<TBitmap> bitmap_;
    // What the node bitmap's colours were made from when they came from
    // the values alone (none otherwise): the index, the Y values, the
    // colour settings and the part of the grid shown.
    struct TNodeSource {
        std::uint64_t Index = 0;
        const TChartValueList* Y = nullptr;
        std::uint64_t YChanges = 0;
        TValueColourState Colours;
        int FirstColumn = 0;
        int FirstRow = 0;
        int Width = 0;
        int Height = 0;
        bool operator==(const TNodeSource&) const = default;
    };
    std::optional<TNodeSource> nodeSource_;
    // Uniform steps of an irregular grid, from the extents (-1: unknown).
    mutable bool xUniform_ = false;
    mutable bool zUniform_ = false;
    mutable double xStep_ = -1;
    mutable double zStep_ = -1;
};

}  // namespace qmx
