// The arrow series: each point is an arrow from its start (X, Y) to its end
// (EndX, EndY), both in axis values. The point series' pointer is the
// arrow's head and pen: HorizSize the head width, VertSize the head length.
// A 2D chart draws line arrows in the pointer pen, a 3D chart filled
// polygons in the pointer pen and brush. The end lists are value lists of
// the series, so insertions, deletions and sorting keep them beside their
// start values. Window thread only.
#pragma once

#include <string>
#include <vector>

#include "charts/engine/engine_context.h"
#include "charts/engine/series-types/series_line.h"

namespace qmx {

class TChartEngineContext;

class TArrowSeries : public TPointSeries {
    QMX_DECLARE_CLASS(TArrowSeries)
public:
    explicit TArrowSeries(TComponent* owner);
    void Assign(const TPersistent& source) override;
    std::string EditorClassName() const override { return "TArrowSeriesEditor"; }
    bool OffersPointerStyles() const override { return false; }
    // Only another arrow series.
    bool CanCopyFrom(const TComponent& source) const override;

    // Adds the arrow where its X0 belongs in the X order, its end values at
    // the same index; the index, -1 when OnBeforeAdd refused it.
    int AppendArrow(double x0, double y0, double x1, double y1, const std::string& label = {},
                    TColor color = clDefault);

    // ---- value lists ----
    // The start values are the series' X and Y lists.
    TChartValueList& GetStartXValues() const { return XValues(); }
    TChartValueList& GetStartYValues() const { return YValues(); }
    TChartValueList& EndXValues() const { return *endX_; }
    TChartValueList& EndYValues() const { return *endY_; }
    // Copy the settings of v into the owned list.
    void SetEndXValues(const TChartValueList* v);
    void SetEndYValues(const TChartValueList* v);

    // ---- settings ----
    // The pointer's sizes.
    int GetArrowWidth() const { return Pointer().GetHorizSize(); }
    void SetArrowWidth(int v) { Pointer().SetHorizSize(v); }
    int GetArrowHeight() const { return Pointer().GetVertSize(); }
    void SetArrowHeight(int v) { Pointer().SetVertSize(v); }
    // Body width in percent of the head width.
    int GetArrowPercent() const { return arrowPercent_; }
    void SetArrowPercent(int v) { SetIntegerField(arrowPercent_, v); }
    // The arrows' own, not the pointer's.
    TPlotTransparency GetTransparency() const override { return transparency_; }
    void SetTransparency(TPlotTransparency v) override { SetIntegerLikeField(transparency_, v); }

    // ---- extremes: both ends of every arrow ----
    double LargestXValue() const override;
    double SmallestXValue() const override;
    double LargestYValue() const override;
    double SmallestYValue() const override;

    // ---- drawing and mouse ----
    // The screen positions of arrow index's start and end.
    TPoint StartScreenPoint(int index) const;
    TPoint EndScreenPoint(int index) const;
    void DrawPoint(int index) override;
    // The first arrow, in index order, under (x, y); -1 when none.
    int PointIndexAt(int x, int y) override;

    // ---- samples and gallery ----
    void AddRandomSamples(TChartRandom& random, int count, bool onlyMandatory) override;
    void SetupAsGalleryThumbnail(bool coloredPalette, int index) override;

private:
    template <class T>
    void SetIntegerLikeField(T& field, T v) {
        if (field == v) return;
        field = v;
        Repaint();
    }
    // The outline of the arrow between the screen points, at the middle
    // depth; empty without a chart or for a zero-length arrow.
    std::vector<TPoint> ArrowPolygon(const TPoint& start, const TPoint& end) const;

    TChartValueList* endX_;
    TChartValueList* endY_;
    int arrowPercent_ = 50;
    TPlotTransparency transparency_ = 0;
};

// Offers the arrow series in the gallery (page "Extended", two series); a
// second call adds nothing.
void RegisterArrowSeriesType(TChartEngineContext& context);

}  // namespace qmx
