// The iso-surface: a surface whose cells are cut into colour bands along
// the levels of its palette instead of being filled with one colour each;
// the band pen traces the iso-lines between the bands. In 2D, or in 3D
// with UseYPosition, it is a filled contour map. A point with a colour of
// its own turns its cell (as corner 0) into a plain surface cell; the part
// of a cell above the last palette level is left out, and clNone palette
// colours leave holes. Window thread only.
#pragma once

#include <memory>
#include <string>

#include "charts/series/surface_series.h"

namespace qmx {

class TIsoSurfaceSeries;

// The side walls of an iso-surface; changes repaint the series.
class TSurfaceSides : public TPersistent {
    QMX_DECLARE_CLASS(TSurfaceSides)
public:
    explicit TSurfaceSides(TIsoSurfaceSeries* series = nullptr);
    ~TSurfaceSides() override;
    void Assign(const TPersistent& source) override;
    // The sides are banded by the palette.
    bool GetLevels() const { return levels_; }
    void SetLevels(bool v);
    // The level lines on the sides.
    TChartHiddenPen& Pen() const { return *pen_; }
    void SetPen(const TChartPen* v);
    // The series' SideBrush.
    TChartBrush& Brush() const;
    void SetBrush(const TChartBrush* v);

private:
    TIsoSurfaceSeries* series_;
    bool levels_ = true;
    std::unique_ptr<TChartHiddenPen> pen_;
};

class TIsoSurfaceSeries : public TSurfaceSeries {
    QMX_DECLARE_CLASS(TIsoSurfaceSeries)
public:
    explicit TIsoSurfaceSeries(TComponent* owner);
    ~TIsoSurfaceSeries() override;
    void Assign(const TPersistent& source) override;
    std::string EditorClassName() const override { return "TIsoSurfaceEditor"; }

    TChartPen& BandPen() const { return *bandPen_; }
    void SetBandPen(const TChartPen* v);
    TSurfaceSides& Sides() const { return *sides_; }
    void SetSides(const TSurfaceSides* v);
    // In 3D every cell lies flat at the height of YPosition.
    bool GetUseYPosition() const { return useYPosition_; }
    void SetUseYPosition(bool v) { SetBooleanField(useYPosition_, v); }
    double GetYPosition() const { return yPosition_; }
    void SetYPosition(double v) { SetDoubleField(yPosition_, v); }

    void DrawVisiblePoints() override;
    void DrawCell(int x, int z) override;
    // Banded by the palette (Sides.Levels), level lines in Sides.Pen.
    void DrawSidePiece(const TPoint& p0, const TPoint& p1, const TPoint& p2, const TPoint& p3, int a, int b) override;
    bool DrawsThroughCanvas() const override { return false; }
    bool SidesVisible() const override;
    void SetupAsGalleryThumbnail(bool coloredPalette, int index) override;

private:
    std::unique_ptr<TChartPen> bandPen_;
    std::unique_ptr<TSurfaceSides> sides_;
    bool useYPosition_ = false;
    double yPosition_ = 0;
};

}  // namespace qmx
