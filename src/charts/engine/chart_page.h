// Paging of a chart: with MaxPointsPerPage M > 0 only the points of the
// current page show along the axes that run along the points, and the chart
// prints its pages one per sheet (TCustomAxisPanel::PrintPages).
// Window thread only.
#pragma once

#include "charts/canvas/panel.h"
#include "platform/rtl/object.h"

namespace qmx {

class TCustomAxisPanel;

// Broadcast to the chart's listeners when the page or the paging changes.
class TChartChangePage : public TPlotEvent {
public:
    using TPlotEvent::TPlotEvent;
};

class TChartPage : public TPersistent {
    QMX_DECLARE_CLASS(TChartPage)
public:
    explicit TChartPage(TCustomAxisPanel* chart = nullptr);
    TCustomAxisPanel* Chart() const { return chart_; }

    bool GetAutoScale() const { return autoScale_; }
    void SetAutoScale(bool v);
    int GetCurrent() const { return current_; }
    // Held within 1..PageCount; a change repaints, is broadcast and calls
    // the chart's OnPageChange.
    void SetCurrent(int v);
    int GetMaxPointsPerPage() const { return maxPointsPerPage_; }
    // ChartException "MaxPointsPerPage must be >= 0" for a negative value
    // (kept unchanged); pulls Current back when the page count shrinks.
    void SetMaxPointsPerPage(int v);
    bool GetScaleLastPage() const { return scaleLastPage_; }
    void SetScaleLastPage(bool v);

    // 1 without paging or series; else the pages of the longer of the two
    // axes that run along the points.
    int PageCount() const;
    void NextPage();
    void PreviousPage();
    // Index of the first point of the current page.
    int FirstVisibleIndex() const { return (current_ - 1) * maxPointsPerPage_; }

    // From another page object: the four values as they are, no events.
    void Assign(const TPersistent& source) override;

private:
    void Changed();
    TCustomAxisPanel* chart_;
    bool autoScale_ = false;
    int current_ = 1;
    int maxPointsPerPage_ = 0;
    bool scaleLastPage_ = true;
};

}  // namespace qmx
