// The plain drawing behaviour of a series that the axis panel calls (the
// panel block of series.h), for a series without a type of its own.
#include <algorithm>

#include "charts/engine/axis.h"
#include "charts/engine/series.h"

namespace qmx {

// The axis's own orientation decides which reference is compared, and the match is by identity,
// not by equal settings. A series that uses no axes matches none.
bool TChartSeries::UsesAxis(const TChartAxis& axis) const {
    if (!UsesAxes()) return false;
    if (axis.GetHorizontal()) return HorizAxisBoth || &axis == HorizAxisRef;
    return VertAxisBoth || &axis == VertAxisRef;
}

// Unlike UsesAxis, the caller gives the direction, and neither the axis's orientation nor UsesAxes
// is consulted.
bool TChartSeries::AttachedAlong(const TChartAxis& axis, bool alongX) const {
    if (alongX) return HorizAxisBoth || &axis == HorizAxisRef;
    return VertAxisBoth || &axis == VertAxisRef;
}

// Leaves both indexes at -1 for an empty series, which the drawing loops test for. A page size of
// 0 or less means no paging.
void TChartSeries::CalcVisiblePointRange() {
    FirstVisibleIndex = LastVisibleIndex = -1;
    const int count = PointCount();
    if (count < 1) return;
    const int page = ParentChart() ? ParentChart()->PageMaxPoints() : 0;
    if (page <= 0) {
        FirstVisibleIndex = 0;
        LastVisibleIndex = count - 1;
        return;
    }
    // The current page; past the last page, the last full one.
    int first = page * (ParentChart()->PageCurrent() - 1);
    // With 10 points and pages of 4, page 3 starts at 8 and ends at 9, while page 4 would start at
    // 12 and falls back to 4..7. With fewer points than one page, the start becomes 0.
    if (first >= count) first = page * std::max(0, count / page - 1);
    int last = first + page - 1;
    if (last >= count) last = first + (count % page) - 1;
    FirstVisibleIndex = first;
    LastVisibleIndex = last;
}

void TChartSeries::DrawVisiblePoints() {
    if (FirstVisibleIndex < 0) return;
    if (ValuesDrawnForward())
        for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i) DrawPoint(i);
    else
        for (int i = LastVisibleIndex; i >= FirstVisibleIndex; --i) DrawPoint(i);
}

// A DepthSlot of -1 asks for the next free slot in a 3D chart, so the result depends on the order
// in which the series are called. A fixed slot only raises the chart's last slot: with last 1 and
// DepthSlot 4, the next automatic series gets 5.
void TChartSeries::AssignZOrder() {
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return;
    if (DepthSlot == -1) {
        if (chart->ChartView3D()) {
            chart->SetLastDepthSlot(chart->GetLastDepthSlot() + 1);
            ZOrderIndex = chart->GetLastDepthSlot();
        } else {
            ZOrderIndex = 0;
        }
    } else {
        chart->SetLastDepthSlot(std::max(chart->GetLastDepthSlot(), DepthSlot));
    }
}

// Needs ZOrderIndex to be settled first. With slots 20 deep and index 2, a Depth of -1 fills the
// slot, 40 to 60 with middle 50; a Depth of 10 gives 40 to 50 with middle 45.
void TChartSeries::ComputeDepthRange() {
    const int slot = ParentChart() ? ParentChart()->SlotDepth() : 0;
    DepthStart = slot * ZOrderIndex;
    DepthEnd = DepthStart + (Depth == -1 ? slot : Depth);
    DepthMiddle = (DepthStart + DepthEnd) / 2;
}

bool TChartSeries::SharesZOrder() const {
    ISeriesParentChart* chart = ParentChart();
    if (!chart || !chart->DepthOrdered()) return false;
    for (const TChartSeries* s : chart->SeriesList())
        if (s != this && s->GetActive() && s->EffectiveZOrder() == EffectiveZOrder()) return true;
    return false;
}

// Walks the list in order until it meets this series, so an active series earlier in the same slot
// wins. Inactive ones neither count nor block.
bool TChartSeries::FirstInDepthSlot() const {
    if (!GetActive() || !ParentChart()) return false;
    for (const TChartSeries* s : ParentChart()->SeriesList()) {
        if (s == this) return true;
        if (s->GetActive() && s->EffectiveZOrder() == EffectiveZOrder()) return false;
    }
    return true;
}

// When Y is mandatory, a reversed view and an inverted horizontal axis cancel each other out.
// Otherwise only the vertical axis matters. A missing axis counts as not inverted.
bool TChartSeries::ValuesDrawnForward() const {
    const bool reversed = ParentChart() && ParentChart()->ViewReversed();
    if (YIsMandatory()) {
        const bool inverted = HorizAxisRef && HorizAxisRef->GetInverted();
        return reversed ? inverted : !inverted;
    }
    return !(VertAxisRef && VertAxisRef->GetInverted());
}

bool TChartSeries::SeriesDrawnForward() const { return !(ParentChart() && ParentChart()->ViewReversed()); }

std::string TChartSeries::SeriesTitleOrName() const {
    if (!GetTitle().empty()) {
        std::string t = GetTitle();
        // Works on a copy, so the stored title keeps its \x06 characters.
        std::replace(t.begin(), t.end(), '\x06', ' ');
        return t;
    }
    if (!ParentChart()) return {};
    const auto& list = ParentChart()->SeriesList();
    const auto at = std::find(list.begin(), list.end(), this);
    if (at == list.end()) return {};
    // Numbered from 1 by place in the chart's list, so the first series is "Series1" and the name
    // changes when the list is reordered.
    return "Series" + std::to_string(at - list.begin() + 1);
}

}  // namespace qmx
