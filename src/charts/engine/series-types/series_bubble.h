// The bubble series: a point series whose pointer at each point takes its
// size from a third value, the radius, in axis units: as high as the radius
// spans on the vertical axis and, unless Squared, as wide as it spans on the
// horizontal one (an ellipse on axes of different scales). The radii widen
// the vertical range the axes take. Window thread only.
#pragma once

#include <string>

#include "charts/engine/series-types/series_line.h"

namespace qmx {

class TChartEngineContext;

class TBubbleSeries : public TPointSeries {
    QMX_DECLARE_CLASS(TBubbleSeries)
public:
    explicit TBubbleSeries(TComponent* owner);
    // From another bubble series also Squared.
    void Assign(const TPersistent& source) override;
    std::string EditorClassName() const override { return "TBubbleSeriesEditor"; }
    // Only another bubble series.
    bool CanCopyFrom(const TComponent& source) const override;

    // ---- published ----
    TChartValueList& RadiusValues() const { return *radiusValues_; }
    // Copies the settings into the owned list.
    void SetRadiusValues(const TChartValueList* v);
    // The width follows the height (a circle on screen) instead of the
    // horizontal axis; a change repaints.
    bool GetSquared() const { return squared_; }
    void SetSquared(bool v) { SetBooleanField(squared_, v); }

    // The radius is stored as the pending value of RadiusValues, then the
    // point is added; its index (-1 when OnBeforeAdd refused it).
    int AddBubble(double x, double y, double radius, const std::string& label = {}, TColor color = clDefault);

    // The half sizes the pointer of point index has: the radius in pixels
    // of the vertical axis, and of the horizontal one unless Squared.
    void BubbleSizes(int index, int& horizSize, int& vertSize) const;
    // Writes them into the pointer without repainting.
    void PreparePointerFor(int index) override;

    // ---- ranges: the radii widen Y; a 3D pointer takes the depth ----
    double LargestYValue() const override;
    double SmallestYValue() const override;
    double LargestZValue() const override;
    double SmallestZValue() const override;

    // ---- drawing and mouse ----
    void DrawPoint(int index) override;
    bool PointInChartRect(int index) const override;
    // Inside the pointer's shape, sized for the point.
    bool PointerHit(int index, int x, int y, int pointX, int pointY) override;
    void DrawLegendSymbol(int index, const TRect& r) override;

    // ---- samples and gallery ----
    int SamplePointCount() const override { return 8; }
    void AddRandomSamples(TChartRandom& random, int count, bool onlyMandatory) override;
    void SetupAsGalleryThumbnail(bool coloredPalette, int index) override;

private:
    TChartValueList* radiusValues_;
    bool squared_ = true;
};

// Offers the bubble series on the gallery page "Standard" (once).
void RegisterBubbleSeriesType(TChartEngineContext& context);

}  // namespace qmx
