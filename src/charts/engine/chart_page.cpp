/*
 * Splits the points of a chart into pages and keeps the current page number in step with them.
 * PageCount works the count out afresh from the series at each call, and the setters for page
 * number and page size hold Current within it, then tell the chart. Without a chart the object
 * just holds its values: the count is 1 and nothing is repainted or broadcast.
 */
#include "charts/engine/chart.h"

#include <algorithm>


namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TChartPage, TPersistent)
    .Bool("AutoScale", &TChartPage::GetAutoScale, &TChartPage::SetAutoScale).Default(false)
    .Int("Current", &TChartPage::GetCurrent, &TChartPage::SetCurrent).Default(1)
    .Int("MaxPointsPerPage", &TChartPage::GetMaxPointsPerPage, &TChartPage::SetMaxPointsPerPage).Default(0)
    .Bool("ScaleLastPage", &TChartPage::GetScaleLastPage, &TChartPage::SetScaleLastPage).Default(true)
QMX_END_CLASS()
// clang-format on

TChartPage::TChartPage(TCustomAxisPanel* chart) : chart_(chart) {}

void TChartPage::Changed() {
    if (chart_) chart_->Invalidate();
}

void TChartPage::SetAutoScale(bool v) {
    if (autoScale_ == v) return;
    autoScale_ = v;
    Changed();
}

void TChartPage::SetScaleLastPage(bool v) {
    if (scaleLastPage_ == v) return;
    scaleLastPage_ = v;
    Changed();
}

void TChartPage::SetCurrent(int v) {
    const int pages = PageCount();
    if (v > pages) v = pages;
    // PageCount is at least 1, so this lower bound catches only a zero or negative request. The
    // new number is stored before the broadcast and OnPageChange, so a handler already reads the
    // new page.
    if (v <= 0) v = 1;
    if (v == current_) return;
    current_ = v;
    Changed();
    if (!chart_) return;
    chart_->BroadcastEventClass<TChartChangePage>();
    if (chart_->OnPageChange) chart_->OnPageChange(*this);
}

void TChartPage::SetMaxPointsPerPage(int v) {
    if (v < 0) throw ChartException("MaxPointsPerPage must be >= 0");
    if (maxPointsPerPage_ != v) {
        maxPointsPerPage_ = v;
        Changed();
    }
    // Counted with the new size: 100 points on page 10 of 10 points each become 4 pages at 25
    // each, so Current drops to 4. A size of 0 gives one page and brings Current back to 1.
    const int pages = PageCount();
    if (pages < current_) SetCurrent(pages);
    if (chart_) chart_->BroadcastEventClass<TChartChangePage>();
}

int TChartPage::PageCount() const {
    const int m = maxPointsPerPage_;
    if (m <= 0 || !chart_ || chart_->NumberOfSeries() == 0) return 1;
    // The axes that run along the points, by the first series.
    const bool vertical = chart_->SeriesAt(0)->YIsMandatory();
    TChartAxis* axes[2] = {vertical ? &chart_->BottomAxis() : &chart_->RightAxis(),
                           vertical ? &chart_->TopAxis() : &chart_->LeftAxis()};
    int result = 1;
    for (TChartAxis* axis : axes) {
        int n = -1;
        for (const TChartSeries* s : chart_->SeriesList())
            if (s->GetActive() && s->UsesAxis(*axis)) n = std::max(n, s->XValues().Count());
        // Rounds up: 25 points at 10 per page give 2 full pages and a rest, so 3. An axis that no
        // active series uses keeps n at -1 and counts as one page.
        const int pages = n <= 0 ? 1 : n / m + (n % m > 0 ? 1 : 0);
        result = std::max(result, pages);
    }
    return result;
}

void TChartPage::NextPage() {
    if (maxPointsPerPage_ > 0 && current_ < PageCount()) SetCurrent(current_ + 1);
}

void TChartPage::PreviousPage() {
    if (maxPointsPerPage_ > 0 && current_ > 1) SetCurrent(current_ - 1);
}

void TChartPage::Assign(const TPersistent& source) {
    if (const auto* p = dynamic_cast<const TChartPage*>(&source)) {
        autoScale_ = p->autoScale_;
        current_ = p->current_;
        maxPointsPerPage_ = p->maxPointsPerPage_;
        scaleLastPage_ = p->scaleLastPage_;
        return;
    }
    TPersistent::Assign(source);
}

}  // namespace qmx
