// The contour series: the iso-lines of a grid series for a list of levels,
// drawn flat in 2D (X across, Z up the vertical axis) or in a horizontal
// plane of a 3D chart. Levels are spread evenly over the values before
// every drawing (AutomaticLevels) or kept as the user set them; editing one
// level switches the automatic levels off, and the levels are then stored
// with the series. The lines can be smoothed, labelled along their run,
// marked with pointers and framed; a brush other than clear fills the
// areas between the levels through a temporary iso-surface. The level
// polylines of the last drawing stay with the levels for the hit test.
// Window thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "charts/canvas/canvas.h"
#include "charts/engine/series.h"
#include "charts/series/contour_geometry_p.h"
#include "charts/series/surface_series.h"
#include "platform/components/component.h"

namespace qmx {

class TChartEngineContext;
class TContourSeries;

// One level: its value, colour (clDefault: the chart's palette colour for
// the level's index) and, when it has one, its own pen.
class TContourLevel : public TCollectionItem {
    QMX_DECLARE_CLASS(TContourLevel)
public:
    explicit TContourLevel(TCollection* collection);
    ~TContourLevel() override;
    void Assign(const TPersistent& source) override;

    TColor GetColor() const { return color_; }
    void SetColor(TColor v);
    double GetUpToValue() const { return upToValue_; }
    void SetUpToValue(double v);
    // The level's pen, created with the level colour on first use.
    TChartPen& Pen() const;
    bool HasPen() const { return pen_ != nullptr; }
    // nullptr drops the level's own pen (the series pen draws it then).
    void SetPen(const TChartPen* v);

    // The polylines of the last computation, in value units.
    std::vector<TContourPolyline> Segments;

    TContourSeries* Series() const;

private:
    TColor color_ = clDefault;
    double upToValue_ = 0;
    mutable std::unique_ptr<TChartPen> pen_;
};

class TContourLevels : public TCollection {
    QMX_DECLARE_CLASS(TContourLevels)
public:
    explicit TContourLevels(TContourSeries* series);
    TContourLevel* Add() { return static_cast<TContourLevel*>(TCollection::Add()); }
    TContourLevel* Items(int index) const { return static_cast<TContourLevel*>(TCollection::Items(index)); }
    TContourSeries* Series() const { return series_; }

protected:
    void Notify(TCollectionItem* item, TCollectionNotification action) override;

private:
    TContourSeries* series_;
};

// Labels along the lines; a change repaints the series.
class TContourMarks : public TPersistent {
    QMX_DECLARE_CLASS(TContourMarks)
public:
    explicit TContourMarks(TContourSeries* series = nullptr) : series_(series) {}
    void Assign(const TPersistent& source) override;

    // The series marks' Visible.
    bool GetVisible() const;
    void SetVisible(bool v);
    bool GetAtSegments() const { return atSegments_; }
    void SetAtSegments(bool v) { Store(atSegments_, v); }
    // One mark every Density line pieces; at least 1.
    int GetDensity() const { return density_; }
    void SetDensity(int v) { Store(density_, v < 1 ? 1 : v); }
    int GetMargin() const { return margin_; }
    void SetMargin(int v) { Store(margin_, v); }
    bool GetColorLevel() const { return colorLevel_; }
    void SetColorLevel(bool v) { Store(colorLevel_, v); }
    bool GetAntiOverlap() const { return antiOverlap_; }
    void SetAntiOverlap(bool v) { Store(antiOverlap_, v); }

private:
    template <class T>
    void Store(T& field, T v) {
        if (field == v) return;
        field = v;
        Changed();
    }
    void Changed();
    TContourSeries* series_;
    bool atSegments_ = true;
    int density_ = 4;
    int margin_ = 0;
    bool colorLevel_ = false;
    bool antiOverlap_ = false;
};

// Smoothing of the lines through a B-spline, 4 pieces a point.
class TSmoothPoints : public TPersistent {
    QMX_DECLARE_CLASS(TSmoothPoints)
public:
    static constexpr int kFactor = 4;
    explicit TSmoothPoints(TContourSeries* series = nullptr) : series_(series) {}
    void Assign(const TPersistent& source) override;
    bool GetActive() const { return active_; }
    void SetActive(bool v);
    bool GetInterpolate() const { return interpolate_; }
    void SetInterpolate(bool v);

private:
    TContourSeries* series_;
    bool active_ = false;
    bool interpolate_ = false;
};

// The screen points of a smoothed line: the B-spline through (interpolate)
// or near the points, count * 4 pieces, rounded to pixels.
std::vector<TPoint> SmoothContourPoints(const std::vector<TPoint>& points, bool interpolate);

class TContourSeries : public TCustom3DGridSeries {
    QMX_DECLARE_CLASS(TContourSeries)
public:
    explicit TContourSeries(TComponent* owner);
    ~TContourSeries() override;
    void Assign(const TPersistent& source) override;
    std::string EditorClassName() const override { return "TContourSeriesEditor"; }
    // The pointer follows the series into and out of a chart.
    void Added() override;
    void Removed() override;

    // ---- published settings ----
    bool GetAutomaticLevels() const { return automaticLevels_; }
    // True clears the levels; the next drawing makes them anew.
    void SetAutomaticLevels(bool v);
    // With AutomaticLevels off: the number of levels in Levels.
    int GetNumLevels() const;
    void SetNumLevels(int v);
    TContourLevels& Levels() const { return *levels_; }
    void SetLevels(const TContourLevels* v);
    bool LevelsStored() const { return !automaticLevels_; }
    // Line colour of filled contours; clDefault: the level colour.
    TColor GetLinesColor() const { return linesColor_; }
    void SetLinesColor(TColor v) { SetColorField(linesColor_, v); }
    bool GetLegendLines() const { return legendLines_; }
    void SetLegendLines(bool v) { SetBooleanField(legendLines_, v); }
    double GetYPosition() const { return yPosition_; }
    void SetYPosition(double v) { SetDoubleField(yPosition_, v); }
    bool GetYPositionLevel() const { return yPositionLevel_; }
    void SetYPositionLevel(bool v) { SetBooleanField(yPositionLevel_, v); }
    TContourMarks& ContourMarks() const { return *contourMarks_; }
    void SetContourMarks(const TContourMarks* v);
    TSmoothPoints& Smoothing() const { return *smoothing_; }
    void SetSmoothing(const TSmoothPoints* v);
    TSeriesPointer& Pointer() const { return *pointer_; }
    void SetPointer(const TSeriesPointer* v);
    TChartHiddenPen& Frame() const { return *frame_; }
    void SetFrame(const TChartPen* v);
    TPlotTransparency GetTransparency() const { return transparency_; }
    void SetTransparency(TPlotTransparency v);

    TEvent<void(TContourSeries&, int, double&, TColor&)> OnGetLevel;
    TEvent<void(TContourSeries&, int)> OnBeforeDrawLevel;

    // ---- levels ----
    void CreateAutoLevels();
    // CreateAutoLevels unless the levels are being set, automatic levels
    // are off or NumLevels is 0.
    void CheckAutoLevels();
    void ClearLevels();
    // While set, level edits leave AutomaticLevels alone.
    bool LevelsBeingSet() const { return levelsBeingSet_ > 0; }
    // A level was edited, added or removed by hand.
    void LevelEdited();
    // The colour a level draws with: its own, else the palette's.
    TColor LevelColor(int index) const;
    // The axis that places Z: the depth axis in 3D, the vertical one in 2D.
    TChartAxis* LineAxis() const;
    // The level polylines over the current grid, kept in the levels.
    void ComputeLevelSegments();

    // ---- overrides ----
    void BeforeChartDraw() override;
    void DrawVisiblePoints() override;
    void DrawAllMarks() override;
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
    int GetPointCount() const override;
    TColor LegendItemColor(int index) const override;
    std::string LegendItemText(int index, TLegendTextStyle style) const override;
    void DrawLegendSymbol(int index, const TRect& r) override;
    double LargestYValue() const override;
    double SmallestYValue() const override;
    int PointIndexAt(int x, int y) override;
    void AddRandomSamples(TChartRandom& random, int count, bool onlyMandatory) override;
    void AddGallerySubTypes(const TGallerySubTypeCallback& add) override;
    void ApplyGallerySubType(int index) override;
    void SetupAsGalleryThumbnail(bool coloredPalette, int index) override;

private:
    class TPointerOwner : public ISeriesPointerOwner {
    public:
        explicit TPointerOwner(TContourSeries& s) : s_(s) {}
        TCustomPlotPanel* PointerChart() const override;
        // In 3D a pointer stands at the depth of its line point.
        int DepthStart() const override { return s_.pointerDepth_ >= 0 ? s_.pointerDepth_ : s_.DepthStart(); }
        int DepthMiddle() const override { return s_.pointerDepth_ >= 0 ? s_.pointerDepth_ : s_.DepthMiddle(); }
        int DepthEnd() const override { return s_.pointerDepth_ >= 0 ? s_.pointerDepth_ : s_.DepthEnd(); }

    private:
        TContourSeries& s_;
    };
    struct TLevelDrawing;
    class TMarkDrawer;
    class TLevelsBeingSet;
    void DrawFilled();
    void DrawLevel(const TLevelDrawing& level, int index, int depth);
    void DrawFrame(int depth);
    std::vector<TPoint> ScreenPoints(const TContourPolyline& line) const;
    bool Is3D() const;

    TPointerOwner pointerOwner_{*this};
    std::unique_ptr<TContourLevels> levels_;
    std::unique_ptr<TContourMarks> contourMarks_;
    std::unique_ptr<TSmoothPoints> smoothing_;
    std::unique_ptr<TSeriesPointer> pointer_;
    std::unique_ptr<TChartHiddenPen> frame_;
    bool automaticLevels_ = true;
    int numLevels_ = 10;
    TColor linesColor_ = 0;
    bool legendLines_ = false;
    double yPosition_ = 0;
    bool yPositionLevel_ = false;
    TPlotTransparency transparency_ = 0;
    int levelsBeingSet_ = 0;
    // The depth a pointer is drawn at, -1: the series' own.
    int pointerDepth_ = -1;
    // Boxes of the marks drawn in this drawing (AntiOverlap).
    std::vector<TRect> drawnMarks_;
    // The joiners of the levels' segments, kept for their memory.
    std::vector<TContourJoiner> joiners_;
};

}  // namespace qmx
