// The labels of an axis: their texts, the style resolved per pass, the
// widest label, and the labels pass that fills the ticks and the labels
// waiting to be drawn.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "charts/canvas/canvas.h"
#include "charts/canvas/utilities.h"
#include "charts/engine/axis_items_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/labels_list_p.h"
#include "charts/engine/series.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

bool IsHtml(const TPlotCustomShape& shape) { return shape.GetTextFormat() == ttfHtml; }

}  // namespace

// ---- texts ----------------------------------------------------------------------------------------
void TChartAxis::FormatLabelValue(double value, std::string& text) {
    if (ShowsDateTime) {
        // An empty format is replaced by a default that depends on the width of the scale.
        text = FormatDateTime(dateTimeFormat_.empty() ? DefaultDateTimeFormat(ScaleRange) : dateTimeFormat_, value);
    } else {
        text = FormatFloat(axisValuesFormat_, value);
    }
    // A null series and index -1 tell the handler that the text belongs to a value and not to a
    // point. WidestValueLabel sets getLabelOff_ to keep the handler out while it measures.
    if (panel_ && !getLabelOff_ && panel_->HasGetAxisLabel()) panel_->GetAxisLabel(*this, nullptr, -1, text);
    // Comes after the event, so spaces in a handler's text break the line too. '\r' is the break
    // that MultiLineTextWidth splits at.
    if (labelsMultiLine_) text = ReplaceChar(text, ' ', '\r');
}

int TChartAxis::LabelExtentAlong(bool horizontal, double value) {
    // Gives the pixels a label takes in the direction of the axis. Text that lies across the axis
    // counts with its line height times its lines: on a horizontal axis at angle 90, two lines of
    // 12 pixels give 24. At other angles, slanted ones included, the text width is the result.
    if (!panel_) return 0;
    const std::string text = LabelText(value);
    int lines = 0;
    const int w = panel_->MultiLineTextWidth(text, lines, IsHtml(items_->LabelFormat()));
    const bool across =
        horizontal ? (labelsAngle_ == 90 || labelsAngle_ == 270) : (labelsAngle_ == 0 || labelsAngle_ == 180);
    if (!across) return w;
    TCanvas3D* c = Canvas();
    return c ? c->TextHeight("W") * lines : 0;
}

// ---- styles -----------------------------------------------------------------------------------------
TAxisLabelStyle TChartAxis::EffectiveLabelStyle() const {
    return labelStyle_ == talAuto ? ResolveAutoLabelStyle() : labelStyle_;
}

TAxisLabelStyle TChartAxis::ResolveAutoLabelStyle() const {
    // One non-empty point label is enough for talText, provided its series runs along this axis
    // and has no Z values. An axis without active series gets no labels, which differs from the
    // missing panel, where values are assumed.
    if (!panel_) return talValue;
    const std::vector<TChartSeries*> series = panel_->ActiveSeriesOnAxis(*this);
    if (series.empty()) return talNone;
    for (TChartSeries* s : series) {
        // A series with mandatory Y values has its points spread along X, so it matches a
        // horizontal axis; the other kind matches a vertical one.
        const bool runsAlong = horizontal_ ? s->YIsMandatory() : !s->YIsMandatory();
        if (!runsAlong || panel_->SeriesHasZValues(*s)) continue;
        const TLabelsList& labels = s->Labels();
        for (int i = 0; i < labels.Count(); ++i)
            if (!labels.GetLabel(i).empty()) return talText;
    }
    return talValue;
}

TAxisLabelStyle TChartDepthAxis::ResolveAutoLabelStyle() const {
    IAxisPanel* p = Panel();
    if (!p) return talText;
    // A single active series with Z values turns the whole depth axis to value labels; otherwise
    // the slots carry titles.
    for (TChartSeries* s : p->AllSeries()) {
        if (!s->GetActive()) continue;
        if (p->SeriesHasZValues(*s) || p->SeriesZExtreme(*s, true) != p->SeriesZExtreme(*s, false)) return talValue;
    }
    return talText;
}

// ---- widest label -------------------------------------------------------------------------------------
int TChartAxis::WidestItemLabel() {
    TCanvas3D* c = Canvas();
    if (!c) return 0;
    int widest = 0;
    for (int i = 0; i < items_->Count(); ++i) {
        TAxisItem& item = items_->ItemAt(i);
        c->SelectFont(item.Font());
        int lines = 0;
        widest = std::max(widest, panel_->MultiLineTextWidth(item.GetText(), lines, IsHtml(item)));
    }
    // Each item was measured in its own font, so the loop leaves the last one selected on the
    // canvas.
    c->SelectFont(LabelsFont());
    return widest;
}

int TChartAxis::WidestValueLabel() {
    TCanvas3D* c = Canvas();
    if (!c) return 0;
    const double s = LabelStepForAxis();
    double a = ScaleMinimum, b = ScaleMaximum;
    // Moves both ends to multiples of the step, where rounded labels stand: with a step of 5, a
    // scale from 12 to 38 is measured from 10 to 35.
    if (s != 0 && ((ShowsDateTime && exactDateTime_) || roundFirstLabel_)) {
        a = std::trunc(ScaleMinimum / s) * s;
        b = std::trunc(ScaleMaximum / s) * s;
    }
    // The texts are measured as printed without the chart's relabelling.
    TValueScope off(getLabelOff_, true);
    const bool html = IsHtml(items_->LabelFormat());
    int widest = 0;
    auto measure = [&](double v) {
        int lines = 0;
        widest = std::max(widest, panel_->MultiLineTextWidth(LabelText(v), lines, html));
    };
    if (s != 0 && std::isfinite(a) && std::isfinite(b)) {
        // A tolerance of a millionth of the step keeps the lowest label that
        // rounding error puts just below A.
        const double low = a - std::fabs(s) * 1e-6;
        // Walks down from the top end. Multiplying by i avoids the error that repeated subtraction
        // would pile up, and the limit bounds the work when the step is tiny against the range.
        for (int i = 0; i < 5000; ++i) {
            const double v = b - i * s;
            // Written as a negation so that NaN ends the loop as well.
            if (!(v >= low)) break;
            measure(v);
        }
    } else {
        measure(a);
        measure(b);
    }
    return widest + c->TextWidth(" ");
}

int TChartAxis::WidestLabel() {
    if (!panel_) return 0;
    // The source of the measured texts has to match the one BuildLabels will use, or the room
    // reserved for the labels won't fit them. Custom items therefore come before any question of
    // style.
    if (!items_->AutoLabels) return WidestItemLabel();
    switch (EffectiveLabelStyle()) {
        case talValue: return WidestValueLabel();
        case talMark: return panel_->WidestMark();
        case talText: {
            // A handler may lengthen a text, so with one attached each point label has to pass
            // through it before it is measured.
            if (!panel_->HasGetAxisLabel()) return panel_->WidestSeriesLabel();
            int widest = 0;
            const bool html = IsHtml(items_->LabelFormat());
            for (TChartSeries* s : panel_->AllSeries()) {
                for (int i = 0; i < s->PointCount(); ++i) {
                    std::string text = s->GetPointLabel(i);
                    panel_->GetAxisLabel(*this, nullptr, -1, text);
                    int lines = 0;
                    widest = std::max(widest, panel_->MultiLineTextWidth(text, lines, html));
                }
            }
            return widest;
        }
        default: return 0;
    }
}

// ---- the labels pass -----------------------------------------------------------------------------------
void TChartAxis::AddLabel(int pixel, const std::string& text, TAxisItem* item, double value) {
    // A tick is recorded here when ticks belong to labels only. In the other mode the callers have
    // recorded it already, which also gives ticks to values whose label is left out.
    if (tickOnLabelsOnly_) TickPixels.push_back(pixel);
    TPendingLabel label{value, pixel, text, item};
    // Labels behind the chart are drawn at once, inside the group BuildLabels holds open; the
    // others wait in PendingLabels.
    if (labelsBehind_) DrawPendingLabel(label);
    else PendingLabels.push_back(std::move(label));
}

void TChartAxis::AddValueLabel(double value) {
    const int p = PixelOf(value);
    // The comparison is strict: with ends at pixels 100 and 400, a value at 100 is dropped and one
    // at 101 stays, unless labelsOnAxis_ admits both.
    if (!(labelsOnAxis_ || (p > PixelStart && p < PixelEnd))) return;
    if (!tickOnLabelsOnly_) TickPixels.push_back(p);
    if (GetLabels()) AddLabel(p, LabelText(value), nullptr, value);
}

void TChartAxis::PassLabelThroughEvent(TChartSeries* series, int index, std::string& text) {
    if (panel_ && !getLabelOff_ && panel_->HasGetAxisLabel()) panel_->GetAxisLabel(*this, series, index, text);
}

void TChartAxis::DefaultValueLabels(double step) {
    // A logarithmic axis with an increment of its own is labelled in linear steps like any other
    // axis.
    if (!(logarithmic_ && increment_ == 0)) {
        for (double v : LinearLabelValues(step)) AddValueLabel(v);
        return;
    }
    double t = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> values = LogarithmicLabelValues(&t);
    // NaN means that LogarithmicLabelValues has set no value, and the axis then gets neither
    // labels nor ticks.
    if (std::isnan(t)) return;
    const bool minorGrid = minorGrid_->GetVisible();
    const double b = logarithmicBase_;
    if (minorGrid) {
        // A cell below the first label for the minor grid.
        const double u = t >= ScaleMinimum ? std::pow(b, std::log(ScaleMinimum) / std::log(b) - 1) : t;
        // For base 10 and a minimum of 100 the extra tick stands at 10. It has no label and lies
        // outside the scale, where it bounds the lowest minor cells.
        if (u < ScaleMinimum) TickPixels.push_back(PixelOf(u));
    }
    for (double v : values) AddValueLabel(v);
    if (minorGrid && t > ScaleMaximum) TickPixels.push_back(PixelOf(t));
}

void TChartAxis::EventLabels(double step) {
    // Value and stop go back to the handler as it left them, so it can step from the previous
    // label. Stop starts True: a handler that leaves it alone ends the loop at index 0 and gets
    // the default labels.
    double value = ScaleMinimum;
    bool stop = true;
    for (int index = 0; index < kMaxEventLabels; ++index) {
        panel_->GetNextAxisLabel(*this, index, value, stop);
        if (stop) {
            if (index == 0) DefaultValueLabels(step);
            return;
        }
        const bool inside = value >= ScaleMinimum - 1e-7 && value <= ScaleMaximum + 1e-7;
        // The first value outside the scale ends the labelling instead of being skipped, so a
        // handler has to deliver its values without leaving the range in between.
        if (!inside) return;
        AddValueLabel(value);
    }
}

void TChartAxis::SeriesTextLabels(TAxisLabelStyle style) {
    struct TRange {
        TChartSeries* Series;
        int First, Last;
    };
    std::vector<TRange> ranges;
    // The loop below runs over the union of the visible index ranges: 3 to 8 and 5 to 12 give 3 to
    // 12. Each range is checked again per index.
    int low = INT32_MAX, high = -1;
    for (TChartSeries* s : panel_->ActiveSeriesOnAxis(*this)) {
        int first = -1, last = -1;
        if (!panel_->SeriesVisibleRange(*s, first, last) || first < 0) continue;
        // A range beyond the points would read past the lists.
        last = std::min(last, s->PointCount() - 1);
        if (last < first) continue;
        ranges.push_back({s, first, last});
        low = std::min(low, first);
        high = std::max(high, last);
    }
    if (ranges.empty()) return;
    // Tells whether the text runs in the direction of the axis, which decides between its width
    // and its height as the space it needs.
    bool along = horizontal_;
    if (labelsAngle_ == 90 || labelsAngle_ == 270) along = !along;
    TCanvas3D* c = Canvas();
    const bool html = IsHtml(items_->LabelFormat());
    // The last label placed, as its pixel and half its extent; -1 means none has been placed yet.
    int prev = -1, half = 0;
    for (int i = low; i <= high; ++i) {
        std::string text;
        double value = 0;
        bool found = false;
        // For each index the first series with a non-empty text wins. The check follows the event,
        // so a handler can blank a label and let the next series supply it.
        for (const TRange& r : ranges) {
            if (i < r.First || i > r.Last) continue;
            text = style == talMark ? panel_->SeriesMarkText(*r.Series, i) : r.Series->GetPointLabel(i);
            PassLabelThroughEvent(r.Series, i, text);
            if (text.empty()) continue;
            value = horizontal_ ? r.Series->XValues().Values()[static_cast<size_t>(i)]
                                : r.Series->YValues().Values()[static_cast<size_t>(i)];
            found = true;
            break;
        }
        if (!found || !(value >= ScaleMinimum && value <= ScaleMaximum)) continue;
        const int p = PixelOf(value);
        if (!tickOnLabelsOnly_) TickPixels.push_back(p);
        if (!GetLabels()) continue;
        int lines = 0;
        int w = panel_->MultiLineTextWidth(text, lines, html);
        if (!along) w = c ? c->TextHeight("W") * lines : 0;
        if (labelsSeparation_ != 0 && prev != -1) {
            // Half the label with its separation added: a width of 40 and a separation of 10 give
            // (40 + 8) / 2 = 24.
            const int h = (w + static_cast<int>(std::trunc(w * 0.02 * labelsSeparation_))) / 2;
            // Two such labels need centres 48 pixels apart. Both directions are tested because
            // pixels may fall as the index rises, as on an inverted axis. A label that doesn't
            // clear is skipped while its tick stays.
            const bool clears = p >= prev ? p - h >= prev + half : p + h <= prev - half;
            if (!clears) continue;
            AddLabel(p, text, nullptr, value);
            prev = p;
            half = h;
        } else {
            AddLabel(p, text, nullptr, value);
            prev = p;
            half = w / 2;
        }
    }
}

void TChartAxis::DepthSlotLabels() {
    if (panel_->CountActiveSeries() == 0) return;
    const double lo = std::trunc(ScaleMinimum), hi = std::trunc(ScaleMaximum);
    if (!std::isfinite(lo) || !std::isfinite(hi)) return;
    // One label per slot; a range of more slots than labels can be told
    // apart is cut at the label limit.
    int count = 0;
    for (double a = lo; a <= hi && count < kMaxLabels; a += 1, ++count) {
        // Slots count down from the top of the scale: from -0.5 to 2.5, slot 0 stands at 2, slot 1
        // at 1 and slot 2 at 0, each in the middle of its unit.
        const double value = ScaleMaximum - a - 0.5;
        const int p = VertPixelOf(value);
        if (!tickOnLabelsOnly_) TickPixels.push_back(p);
        if (!GetLabels()) continue;
        const int slot = static_cast<int>(a);
        // A slot below the first (a range that starts below -1) has no series.
        std::string text = slot >= 0 ? panel_->DepthSlotTitle(slot) : std::string();
        PassLabelThroughEvent(nullptr, slot, text);
        AddLabel(p, text, nullptr, value);
    }
}

void TChartAxis::BuildLabels() {
    TCanvas3D* c = Canvas();
    const bool entity = labelsBehind_ && c;
    std::optional<TEntityScope> labelsGroup;
    // Held in an optional so that the group, once opened, stays open until the method returns by
    // whichever path.
    if (entity) labelsGroup.emplace(*c, "Labels", this);
    alternate_ = horizontal_;
    alternateWidth_ = -1;
    TickPixels.clear();
    if (!items_->AutoLabels) {
        PendingLabels.clear();
        for (int i = 0; i < items_->Count(); ++i) {
            TAxisItem& item = items_->ItemAt(i);
            const double v = item.GetValue();
            // Values outside the axis' range get neither tick nor label, and the negated form
            // drops NaN as well.
            if (!(v >= minimum_ && v <= maximum_)) continue;
            const int p = PixelOf(v);
            if (!tickOnLabelsOnly_) TickPixels.push_back(p);
            // An invisible item keeps its tick unless ticks follow labels only. An empty text
            // falls back to the formatted value.
            if (item.GetVisible()) AddLabel(p, item.GetText().empty() ? LabelText(v) : item.GetText(), &item, v);
        }
        return;
    }
    {
        // The pass rebuilds the list it shows; that asks for no new paint.
        TValueScope quiet(quiet_, true);
        items_->Clear();
    }
    // Entries from an earlier pass can point at items that have just been freed, so they go before
    // anything reads them.
    PendingLabels.clear();
    if (!panel_) return;
    const TAxisLabelStyle style = EffectiveLabelStyle();
    if (style == talNone) return;
    if (c) c->SelectFont(LabelsFont());
    const double s = LabelStepForAxis();
    const int k = DateTimeStepIndexFor(s);
    // Steps from half a month to a year are accepted by their index, even if s is not positive. A
    // scale whose maximum lies below its minimum gets no labels.
    if (!((s > 0 || (k >= dtHalfMonth && k <= dtOneYear)) && ScaleMaximum >= ScaleMinimum)) return;
    switch (style) {
        case talValue:
            if (panel_->HasGetNextAxisLabel()) EventLabels(s);
            else DefaultValueLabels(s);
            break;
        case talMark: SeriesTextLabels(talMark); break;
        case talText:
            if (IsDepth) DepthSlotLabels();
            else SeriesTextLabels(talText);
            break;
        default: break;
    }
}

}  // namespace qmx
