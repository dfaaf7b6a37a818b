/*
 * Implements an axis label item and the list that owns such items. The longer AddItem overloads
 * build on the shorter ones, so storing the item and switching AutoLabels off happen in one place.
 * Clear empties the list without touching that switch, and CopyFrom goes through both.
 */
#include "charts/engine/axis_items_p.h"

#include "charts/engine/chart.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TAxisItem, TPlotShape)
    .Str("Text", &TAxisItem::GetText, &TAxisItem::SetText)
    .Float("Value", &TAxisItem::GetValue, &TAxisItem::SetValue)
QMX_END_CLASS()
// clang-format on

TAxisItem::TAxisItem(TCustomPlotPanel* panel) : TPlotShape(panel) {
    TransparentDefault = true;
    SetTransparent(true);
}

void TAxisItem::SetText(const std::string& v) {
    // The early return keeps an unchanged text from calling Changed.
    if (text_ == v) return;
    text_ = v;
    Changed();
}

void TAxisItem::SetValue(double v) {
    if (value_ == v) return;
    value_ = v;
    Changed();
}

TAxisItems::TAxisItems(TChartAxis& axis, TCustomPlotPanel* panel)
    : axis_(axis), panel_(panel), labelFormat_(std::make_unique<TPlotShape>(panel)) {
    labelFormat_->TransparentDefault = true;
    labelFormat_->SetTransparent(true);
}

TAxisItem& TAxisItems::AddItem(double value) {
    auto item = std::make_unique<TAxisItem>(panel_);
    // Stored directly: a new item repaints once, through the list.
    item->SetValue(value);
    AutoLabels = false;
    items_.push_back(std::move(item));
    // The vector holds pointers, so this reference outlives later growth of the list and ends with
    // Clear.
    return *items_.back();
}

TAxisItem& TAxisItems::AddItem(double value, const std::string& text) {
    TAxisItem& item = AddItem(value);
    item.SetText(text);
    return item;
}

TAxisItem& TAxisItems::AddItem(double value, const std::string& text, const TPlotFont& font) {
    TAxisItem& item = AddItem(value, text);
    item.Font().Assign(font);
    return item;
}

void TAxisItems::Clear() {
    items_.clear();
    axis_.Repaint();
}

void TAxisItems::CopyFrom(const TAxisItems& source) {
    labelFormat_->Assign(*source.labelFormat_);
    // A source with generated labels hands over the format alone; the items and AutoLabels here
    // stay as they are.
    if (source.AutoLabels) return;
    Clear();
    for (const auto& item : source.items_) AddItem(item->GetValue(), item->GetText(), item->Font());
}

}  // namespace qmx
