// A grid series shown as a map of coloured cells: X along the horizontal
// axis, Z along the vertical axis, each node's value turned into a colour.
// A regular grid is painted as a small bitmap of one pixel per node that the
// canvas stretches onto the plot area; irregular grids and canvases that
// prefer vector drawing get one rectangle per cell. In 3D the map lies on a
// plane of its choice (facing the viewer, lying flat or standing sideways).
// Grid lines, a frame, transparency and a smoothed bitmap are optional.
// Window thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "charts/canvas/canvas3d.h"
#include "charts/series/grid_series.h"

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
