// The part of a series the chart calls while it draws: the visible range,
// the drawing loop, conversions through the axes, the depth slot, mouse
// tracking and the legend's texts and symbols.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "charts/canvas/canvas.h"
#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {

// Closes a canvas entity also when drawing inside it fails.
}  // namespace

// ---- visible range ------------------------------------------------------------------------
void TChartSeries::CalcVisiblePointRange() {
    // Both stay -1 for a series without points, which DrawVisiblePoints takes as nothing to draw.
    FirstVisibleIndex = LastVisibleIndex = -1;
    const int count = PointCount();
    if (count < 1) return;
    // A paged chart shows the points of its current page; its axes take
    // their range from them, so the axes cannot tell the range here.
    if (parentChart_ && parentChart_->GetMaxPointsPerPage() > 0) {
        PageIndexRange(FirstVisibleIndex, LastVisibleIndex);
        return;
    }
    TChartAxis* axis = yIsMandatory_ ? horizAxisRef_ : vertAxisRef_;
    // Looking up the range by value needs an ordered list and an axis to turn pixels into values.
    // Without them, or with the search switched off, all points count as visible.
    if (!SearchVisibleRange || other_->GetOrder() == loNone || !axis || !parentChart_) {
        FirstVisibleIndex = 0;
        LastVisibleIndex = count - 1;
        return;
    }
    TRect r = parentChart_->GetPlotRect();
    const int minOffset = axis->DrawnMinimumOffset();
    const int maxOffset = axis->DrawnMaximumOffset();
    if (minOffset != 0 || maxOffset != 0) {
        r.Left += minOffset;
        r.Right -= maxOffset;
        r.Bottom -= maxOffset;
        r.Top += minOffset;
    }
    // Screen Y grows downwards, so the low value of a vertical axis lies at the bottom and that of
    // a horizontal one at the left. An inverted axis exchanges the two ends, and low must still
    // come out as the smaller value.
    const bool inverted = axis->GetInverted();
    double low, high;
    if (yIsMandatory_) {
        low = axis->ScreenToValue(inverted ? r.Right : r.Left);
        high = axis->ScreenToValue(inverted ? r.Left : r.Right);
    } else {
        low = axis->ScreenToValue(inverted ? r.Top : r.Bottom);
        high = axis->ScreenToValue(inverted ? r.Bottom : r.Top);
    }
    // Pixels turned back into values carry rounding: a point exactly at an
    // end of the range (an axis with offsets) must not fall outside by it.
    const double slack = std::max({std::abs(low), std::abs(high), std::abs(high - low)}) * 1e-12;
    low -= slack;
    high += slack;
    const TVisibleIndexRange range = other_->VisibleIndexRange(low, high, KeepEdgePoints);
    FirstVisibleIndex = range.First;
    LastVisibleIndex = range.Last;
}

void TChartSeries::PageIndexRange(int& first, int& last) const {
    const int count = PointCount();
    if (count == 0) {
        first = last = -1;
        return;
    }
    const int perPage = parentChart_ ? parentChart_->GetMaxPointsPerPage() : 0;
    if (perPage <= 0) {
        first = 0;
        last = count - 1;
        return;
    }
    // 64 bits: a large page number times the page size overflows an int.
    int64_t f = static_cast<int64_t>(perPage) * (parentChart_->CurrentPage() - 1);
    // A page past the end falls back to the last full page, or to index 0 if there is none. With
    // 20 points, 10 a page and page 3, f = 20 is out of range and becomes 10 * (2 - 1) = 10,
    // giving 10 to 19.
    if (f >= count || f < 0) f = static_cast<int64_t>(perPage) * std::max(0, count / perPage - 1);
    int64_t l = f + perPage - 1;
    // Only a partly filled page gets here, so the remainder is not 0. With 25 points, 10 a page
    // and page 3, f = 20 and l = 20 + 5 - 1 = 24.
    if (l >= count) l = f + (count % perPage) - 1;
    first = static_cast<int>(f);
    last = static_cast<int>(l);
}

// ---- drawing ------------------------------------------------------------------------------
bool TChartSeries::ValuesDrawnForward() const {
    // Seen from the left, the horizontal direction is reversed, so an inverted axis then runs
    // forward again. Horizontal series depend on the vertical axis alone.
    if (yIsMandatory_) {
        const bool inverted = horizAxisRef_ && horizAxisRef_->GetInverted();
        return parentChart_ && parentChart_->GetViewedFromLeft() ? inverted : !inverted;
    }
    return !(vertAxisRef_ && vertAxisRef_->GetInverted());
}

bool TChartSeries::SeriesDrawnForward() const { return !(parentChart_ && parentChart_->GetViewedFromLeft()); }

std::vector<int> TChartSeries::IndexRangeOpen(int a, int b) {
    // The end b is left out: 2 and 5 give 2, 3, 4. An end at or before the start gives an empty
    // list rather than a negative size.
    std::vector<int> v(static_cast<size_t>(std::max(0, b - a)));
    std::iota(v.begin(), v.end(), a);
    return v;
}

std::vector<int> TChartSeries::IndexRangeClosed(int a, int b) {
    // Tested before the call, so a reversed range does not depend on b + 1.
    return b < a ? std::vector<int>{} : IndexRangeOpen(a, b + 1);
}

void TChartSeries::FireBeforeDrawValues() {
    // The tools are told before the series' own handler runs, here and in FireAfterDrawValues.
    if (parentChart_) parentChart_->NotifySeriesTools(*this, 1);
    if (BeforeDrawValues) BeforeDrawValues(*this);
}

void TChartSeries::FireAfterDrawValues() {
    if (parentChart_) parentChart_->NotifySeriesTools(*this, 4);
    if (AfterDrawValues) AfterDrawValues(*this);
}

void TChartSeries::DrawVisiblePoints() {
    // Uses the range left by CalcVisiblePointRange, which therefore has to run first whenever
    // points or axes have changed.
    if (FirstVisibleIndex < 0 || LastVisibleIndex < FirstVisibleIndex) return;
    TCanvas3D* canvas = parentChart_ ? &parentChart_->ChartCanvas() : nullptr;
    // A disabled visual template keeps the points out of the entities.
    const TSeriesPointVisual* visualTemplate = visuals_.Template();
    const bool entities = canvas && canvas->SupportsEntities && (!visualTemplate || visualTemplate->Enabled);
    // The entity lives only as long as the drawing of its one point and is named by the point's
    // index in the series, not by its place in the visible range.
    auto draw = [&](int i) {
        if (entities) {
            TEntityScope entity(*canvas, std::to_string(i), visuals_.GetItem(i));
            DrawPoint(i);
        } else {
            DrawPoint(i);
        }
    };
    // The order decides which point ends up on top where neighbours overlap, as later ones paint
    // over earlier ones.
    if (ValuesDrawnForward())
        for (int i = FirstVisibleIndex; i <= LastVisibleIndex; ++i) draw(i);
    else
        for (int i = LastVisibleIndex; i >= FirstVisibleIndex; --i) draw(i);
}

void TChartSeries::BeginCanvasEntity() {
    if (parentChart_) parentChart_->ChartCanvas().BeginEntity(DisplayTitle(), nullptr);
}

// ---- conversions --------------------------------------------------------------------------
int TChartSeries::ScreenXOfValue(double v) const { return horizAxisRef_ ? horizAxisRef_->HorizPixelOf(v) : 0; }
int TChartSeries::ScreenYOfValue(double v) const { return vertAxisRef_ ? vertAxisRef_->VertPixelOf(v) : 0; }
int TChartSeries::ScreenXOfPoint(int index) const { return ScreenXOfValue(xValues_->GetValueAt(index)); }
int TChartSeries::ScreenYOfPoint(int index) const { return ScreenYOfValue(yValues_->GetValueAt(index)); }

void TChartSeries::ScreenPosOfPoint(int index, int& x, int& y) const {
    x = ScreenXOfPoint(index);
    y = ScreenYOfPoint(index);
}

double TChartSeries::ValueAtScreenX(int pixel) const { return horizAxisRef_ ? horizAxisRef_->ScreenToValue(pixel) : 0; }

double TChartSeries::ValueAtScreenY(int pixel) const { return vertAxisRef_ ? vertAxisRef_->ScreenToValue(pixel) : 0; }

int TChartSeries::XSizeInPixels(double v) const { return horizAxisRef_ ? horizAxisRef_->SpanInPixels(v) : 0; }
int TChartSeries::YSizeInPixels(double v) const { return vertAxisRef_ ? vertAxisRef_->SpanInPixels(v) : 0; }

bool TChartSeries::PointInChartRect(int index) const {
    if (!parentChart_) return false;
    const TRect r = parentChart_->GetPlotRect();
    const int x = ScreenXOfPoint(index);
    const int y = ScreenYOfPoint(index);
    // All four edges count as inside, so a point exactly on the right or bottom border is in the
    // rectangle.
    return x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom;
}

// ---- depth --------------------------------------------------------------------------------
void TChartSeries::AssignZOrder() {
    if (!parentChart_) return;
    // A depth slot of -1 means automatic: in 3D each such series takes the slot after the last one
    // used, so the result depends on the order in which the series are called. With 2 as the last
    // slot this series gets 3 and the chart remembers 3. In 2D they all share slot 0.
    if (depthSlot_ == -1) {
        if (parentChart_->GetView3D()) {
            ZOrderIndex = parentChart_->GetLastDepthSlot() + 1;
            parentChart_->SetLastDepthSlot(ZOrderIndex);
        } else {
            ZOrderIndex = 0;
        }
    } else {
        // A fixed slot only raises the chart's last slot and never lowers it, so automatic series
        // numbered later land behind it. Fixed slot 5 after a last slot of 2 makes the next
        // automatic one 6.
        parentChart_->SetLastDepthSlot(std::max(parentChart_->GetLastDepthSlot(), depthSlot_));
    }
}

void TChartSeries::ComputeDepthRange() {
    const int slot = parentChart_ ? parentChart_->GetSlotDepthPixels() : 0;
    // Needs the ZOrderIndex of AssignZOrder. With slots 20 pixels deep and index 3, a depth of -1
    // fills the slot from 60 to 80 with its middle at 70; a depth of 30 reaches 90 and so runs
    // into the next slot.
    depthStart_ = slot * ZOrderIndex;
    depthEnd_ = depthStart_ + (depth_ == -1 ? slot : depth_);
    depthMiddle_ = (depthStart_ + depthEnd_) / 2;
    // The marks are kept at the middle of the series, so they have to be moved whenever its depth
    // range changes.
    marks_->ZPosition = depthMiddle_;
}

bool TChartSeries::SharesZOrder() const {
    // A series with Z values spreads over the depth itself.
    if (!parentChart_ || !parentChart_->GetSeriesDepthOrder() || HasZValues) return false;
    const int slot = EffectiveZOrder();
    for (const TChartSeries* s : parentChart_->SeriesList())
        if (s != this && s->GetActive() && !s->HasZValues && s->EffectiveZOrder() == slot) return true;
    return false;
}

bool TChartSeries::FirstInDepthSlot() const {
    if (!active_) return false;
    if (!parentChart_) return true;
    const int slot = EffectiveZOrder();
    // The chart's list order decides: whichever active series of the slot is met first is the
    // first one. Reaching this series before any other answers yes, and so does a list that does
    // not contain it.
    for (const TChartSeries* s : parentChart_->SeriesList()) {
        if (s == this) return true;
        if (s->GetActive() && s->EffectiveZOrder() == slot) return false;
    }
    return true;
}

// ---- mouse --------------------------------------------------------------------------------
bool TChartSeries::CheckMouseOver(int x, int y) {
    // Hit testing goes through PointIndexAt, so it is skipped when neither a cursor nor a handler
    // would make use of the result. MouseOver then stays as it was.
    if (cursor_ == crDefault && !OnMouseEnter && !OnMouseLeave) return false;
    if (PointIndexAt(x, y) == -1) {
        // MouseOver remembers the last answer, so OnMouseLeave fires once on the way out and
        // OnMouseEnter once on the way in, not at every mouse move. It is changed before the
        // handler is called, so a handler already sees the new state.
        if (MouseOver) {
            MouseOver = false;
            if (OnMouseLeave) OnMouseLeave(*this);
        }
        return false;
    }
    if (cursor_ != crDefault && parentChart_) parentChart_->SetChartCursor(cursor_);
    if (!MouseOver) {
        MouseOver = true;
        if (OnMouseEnter) OnMouseEnter(*this);
    }
    return true;
}

// ---- legend -------------------------------------------------------------------------------
std::string TChartSeries::LegendItemText(int legendIndex, TLegendTextStyle style) const {
    // The row's point: its label, value and X go together.
    const int index = LegendIndexToValueIndex(legendIndex);
    const std::string label = GetPointLabel(index);
    const double v = MandatoryValueAt(index);
    const std::string sep(1, kColumnSeparator);
    auto valueText = [&] {
        if (mandatory_->GetDateTime()) {
            const TFormatSettings& fs = LocaleFormatSettings();
            // A date-time value counts days, with the time of day as its fraction. So 0.75 shows
            // as a time (18:00) and 45000.75 as a date.
            return FormatDateTime(v > 1 ? fs.ShortDateFormat : fs.ShortTimeFormat, v, fs);
        }
        return FormatFloat(ValueFormat, v);
    };
    auto percentText = [&] {
        const double total = mandatory_->SumOfAbsValues();
        // The total adds absolute values: 30 and -10 give 40, and so 75 and -25 percent. A total
        // of 0 shows 100 instead of dividing by zero.
        return FormatFloat(PercentFormat, total == 0 ? 100 : v * 100 / total);
    };
    // Dates on a date-time axis show as dates.
    auto xText = [&] {
        const double x = xValues_->GetValueAt(index);
        return horizAxisRef_ ? horizAxisRef_->LabelText(x) : FormatFloat(ValueFormat, x);
    };
    switch (style) {
        case ltsPlain: return label;
        // Without a label the separator is dropped too, or the legend would get an empty column.
        case ltsLeftValue: return label.empty() ? valueText() : valueText() + sep + label;
        case ltsRightValue: return label.empty() ? valueText() : label + sep + valueText();
        case ltsLeftPercent: return label.empty() ? percentText() : percentText() + sep + label;
        case ltsRightPercent: return label.empty() ? percentText() : label + sep + percentText();
        case ltsXValue: return xText();
        case ltsValue: return valueText();
        case ltsPercent: return percentText();
        case ltsXAndValue: return xText() + sep + valueText();
        case ltsXAndPercent: return xText() + sep + percentText();
    }
    return label;
}

void TChartSeries::DrawLegendItem(int index, const TRect& r) {
    // Index -1 asks for the symbol of the series as a whole, which has no single colour when each
    // point has its own.
    if (index == -1 && colorEachPoint_) return;
    if (!parentChart_) return;
    ISeriesParentChart& chart = *parentChart_;
    // Setting the brush style for the symbol must not repaint the chart.
    const bool repaint = chart.GetRepaintEnabled();
    chart.SetRepaintEnabled(false);
    // Puts the repaint setting back on every way out, including the early return for clNone and an
    // exception while drawing.
    struct TRestore {
        ISeriesParentChart& Chart;
        bool Repaint;
        ~TRestore() { Chart.SetRepaintEnabled(Repaint); }
    } restore{chart, repaint};

    const TColor color = index == -1 ? GetSeriesColor() : LegendItemColor(index);
    TCanvas3D& canvas = chart.ChartCanvas();
    canvas.Brush().SetColor(color);
    if (color == clNone) return;
    TColor back = chart.GetLegendSymbolBackColor();
    TBrushStyle style = brush_->GetStyle();
    canvas.SelectPenWithColor(*pen_, pen_->GetColor());
    // Gets the background and style chosen so far and may replace both for this item, so it comes
    // before they are used below.
    PrepareLegendCanvas(index, back, style);
    // Selected after PrepareLegendCanvas, so a symbol pen set by the legend wins over the series'
    // pen and over one chosen there.
    if (const TChartPen* symbolPen = chart.GetLegendSymbolPen())
        canvas.SelectPenWithColor(*symbolPen, symbolPen->GetColor());
    // The background may still be clDefault at this point; the legend's colour is asked for first,
    // then the chart's.
    if (back == clDefault) {
        back = chart.GetLegendSymbolBackColor();
        if (back == clDefault) back = chart.GetChartColor();
    }
    const TBrushStyle oldStyle = brush_->GetStyle();
    // The series' own brush takes the item's style for the time of the drawing. A brush with an
    // image keeps its style, so the image is not lost.
    const bool swap = style != oldStyle && !brush_->HasImageGraphic();
    if (swap) brush_->SetStyle(style);
    struct TRestoreStyle {
        TChartBrush& Brush;
        bool Swap;
        TBrushStyle Old;
        ~TRestoreStyle() {
            if (Swap) Brush.SetStyle(Old);
        }
    } restoreStyle{*brush_, swap, oldStyle};
    // Declared after the repaint guard and so destroyed before it: the old brush style is back
    // while repainting is still switched off.
    chart.SetBrushCanvas(color, *brush_, back);
    DrawLegendSymbol(index, r);
}

void TChartSeries::DrawLegendSymbol(int, const TRect& r) {
    if (parentChart_) parentChart_->DrawLegendSymbolAt(r);
}

std::string TChartSeries::DisplayTitle() const {
    if (!title_.empty() || !parentChart_) return title_;
    const auto& list = parentChart_->SeriesList();
    const auto it = std::find(list.begin(), list.end(), this);
    // Numbered from 1 by place in the chart's list, so the third series without a title is
    // "Series3". The number changes when the series moves in the list.
    return "Series" + std::to_string(it - list.begin() + 1);
}

std::string SeriesTitleOrName(const TChartSeries& series) {
    std::string t = series.GetTitle();
    if (t.empty()) return series.DisplayTitle();
    // The legend's texts use this character to part their columns, so one inside a title would
    // split it in two.
    std::replace(t.begin(), t.end(), kColumnSeparator, ' ');
    return t;
}

// ---- gallery ------------------------------------------------------------------------------
void TChartSeries::SetupAsGalleryThumbnail(bool coloredPalette, int) {
    marks_->SetVisible(false);
    marks_->Font().SetSize(7);
    marks_->GetCallout()->SetLength(4);
    marks_->SetDrawEvery(2);
    SetColorEachPoint(true);
    // Without the palette the series turns silver. With it, the first series of the chart takes
    // one palette entry and all others share a second; a series without a chart keeps its colour.
    if (!coloredPalette) SetSeriesColor(clSilver);
    else if (parentChart_) {
        const auto& list = parentChart_->SeriesList();
        const bool first = !list.empty() && list.front() == this;
        SetSeriesColor(parentChart_->PaletteColorFor(first ? 0 : 3));
    }
}

}  // namespace qmx
