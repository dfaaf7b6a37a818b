// Two smaller members of the 3D grid family. The vector series draws each
// point as a line from its start (X, Y, Z) to its end (EndX, EndY, EndZ)
// with optional arrow heads at either end, coloured by the palette rules;
// every point is drawn, in view or not. The tower series draws a grid
// series as a block of towers, one per node, rising from the smallest
// value (or from Origin) to the node's value, in one of eight shapes, far
// towers first. Window thread only.
#pragma once

#include <string>

#include "charts/canvas/canvas.h"
#include "charts/series/surface_series.h"

namespace qmx {

class TChartEngineContext;

class TVector3DSeries : public TCustom3DPaletteSeries {
    QMX_DECLARE_CLASS(TVector3DSeries)
public:
    explicit TVector3DSeries(TComponent* owner);
    void Assign(const TPersistent& source) override;
    std::string EditorClassName() const override { return "TVectorSeriesEditor"; }
    // Only another vector series.
    bool CanCopyFrom(const TComponent& source) const override;

    // The point index, -1 when OnBeforeAdd refused it.
    int AddVector(double x0, double y0, double z0, double x1, double y1, double z1, const std::string& label = {},
                  TColor color = clDefault);

    TChartValueList& EndXValues() const { return *endX_; }
    TChartValueList& EndYValues() const { return *endY_; }
    TChartValueList& EndZValues() const { return *endZ_; }
    void SetEndXValues(const TChartValueList* v);
    void SetEndYValues(const TChartValueList* v);
    void SetEndZValues(const TChartValueList* v);

    // Head length along the line and half width across it, in pixels.
    int GetArrowWidth() const { return arrowWidth_; }
    void SetArrowWidth(int v) { SetIntegerField(arrowWidth_, v); }
    int GetArrowHeight() const { return arrowHeight_; }
    void SetArrowHeight(int v) { SetIntegerField(arrowHeight_, v); }
    // Colour clDefault: the point's colour.
    TChartHiddenPen& StartArrow() const { return *startArrow_; }
    void SetStartArrow(const TChartPen* v);
    TChartPen& EndArrow() const { return *endArrow_; }
    void SetEndArrow(const TChartPen* v);

    // Extents over both ends of every vector.
    double LargestXValue() const override;
    double SmallestXValue() const override;
    double LargestYValue() const override;
    double SmallestYValue() const override;
    double LargestZValue() const override;
    double SmallestZValue() const override;

    void DrawPoint(int index) override;
    void AddRandomSamples(TChartRandom& random, int count, bool onlyMandatory) override;
    int SamplePointCount() const override { return 250; }

private:
    void DrawHead(const TChartPen& pen, TColor pointColor, int x, int y, int z, const TPoint& from, const TPoint& to);

    TChartValueList* endX_;
    TChartValueList* endY_;
    TChartValueList* endZ_;
    int arrowWidth_ = 4;
    int arrowHeight_ = 4;
    std::unique_ptr<TChartHiddenPen> startArrow_;
    std::unique_ptr<TChartPen> endArrow_;
};

enum TTowerStyle : uint8_t { tsCube, tsRectangle, tsCover, tsCylinder, tsArrow, tsCone, tsPyramid, tsSlantCube };
QMX_ENUM_NAMES(TTowerStyle, "tsCube", "tsRectangle", "tsCover", "tsCylinder", "tsArrow", "tsCone", "tsPyramid",
               "tsSlantCube")

// The screen box of one tower.
struct TTowerBox {
    int Left = 0;
    int Right = 0;
    int Top = 0;
    int Bottom = 0;
    // Where the tower starts (before top and bottom were ordered).
    int OriginPos = 0;
    int Front = 0;
    int Back = 0;
};

class TTowerSeries : public TCustom3DGridSeries {
    QMX_DECLARE_CLASS(TTowerSeries)
public:
    explicit TTowerSeries(TComponent* owner);
    void Assign(const TPersistent& source) override;
    std::string EditorClassName() const override { return "TTowerSeriesEditor"; }

    TTowerStyle GetTowerStyle() const { return towerStyle_; }
    void SetTowerStyle(TTowerStyle v);
    int GetPercentWidth() const { return percentWidth_; }
    void SetPercentWidth(int v) { SetIntegerField(percentWidth_, v); }
    int GetPercentDepth() const { return percentDepth_; }
    void SetPercentDepth(int v) { SetIntegerField(percentDepth_, v); }
    bool GetDark3D() const { return dark3D_; }
    void SetDark3D(bool v) { SetBooleanField(dark3D_, v); }
    bool GetUseOrigin() const { return useOrigin_; }
    void SetUseOrigin(bool v) { SetBooleanField(useOrigin_, v); }
    double GetOrigin() const { return origin_; }
    void SetOrigin(double v) { SetDoubleField(origin_, v); }
    TPlotTransparency GetTransparency() const { return transparency_; }
    void SetTransparency(TPlotTransparency v);

    // The tower of point index on the screen (half width and depth from
    // PercentWidth and PercentDepth).
    TTowerBox TowerBox(int index) const;

    double LargestXValue() const override;
    double SmallestXValue() const override;
    double LargestZValue() const override;
    double SmallestZValue() const override;

    void DrawVisiblePoints() override;
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
    int PointIndexAt(int x, int y) override;
    void AddGallerySubTypes(const TGallerySubTypeCallback& add) override;
    void ApplyGallerySubType(int index) override;
    void SetupAsGalleryThumbnail(bool coloredPalette, int index) override;

private:
    void DrawTower(TCanvas3D& canvas, const TTowerBox& b);

    TTowerStyle towerStyle_ = tsCube;
    int percentWidth_ = 100;
    int percentDepth_ = 100;
    bool dark3D_ = true;
    bool useOrigin_ = false;
    double origin_ = 0;
    TPlotTransparency transparency_ = 0;
};

// The contour, vector, tower and iso-surface series on the gallery page
// "3D" (one series in each thumbnail), and their removal.
void RegisterContourVectorTowerTypes(TChartEngineContext& context);
void UnregisterContourVectorTowerTypes(TChartEngineContext& context);

}  // namespace qmx
