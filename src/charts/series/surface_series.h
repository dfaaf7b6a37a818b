// A grid series drawn as a 3D surface: one four-cornered cell between every
// two neighbouring columns and rows, filled with the colour of its value,
// optionally as a wire frame or as dots, with side walls down to the bottom
// of the value range and with transparency, far cells painted before near
// ones. The water fall series is the same class in water fall mode: each
// grid row is a band from the row's values down to the bottom of the chart.
// On a canvas that records entities every cell is drawn inside an entity
// named "x,z" (its first corner), sides inside "Sides". Window thread only.
#pragma once

#include <memory>
#include <string>

#include "charts/series/grid_series.h"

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
