// The labels of an axis as a list: custom labels the user adds (the axis
// then prints only them), or, after each drawing pass with generated
// labels, the labels that were drawn. LabelFormat is the box and font of
// the generated labels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "charts/canvas/panel.h"

namespace qmx {

class TChartAxis;

// One label: a text at a value, in a box of its own (transparent by default).
class TAxisItem : public TPlotShape {
    QMX_DECLARE_CLASS(TAxisItem)
public:
    explicit TAxisItem(TCustomPlotPanel* panel = nullptr);
    const std::string& GetText() const { return text_; }
    void SetText(const std::string& v);
    double GetValue() const { return value_; }
    void SetValue(double v);

private:
    std::string text_;
    double value_ = 0;
};

class TAxisItems {
public:
    // panel: the chart the item boxes draw on and repaint (may be nullptr).
    TAxisItems(TChartAxis& axis, TCustomPlotPanel* panel);
    TAxisItems(const TAxisItems&) = delete;
    TAxisItems& operator=(const TAxisItems&) = delete;

    TChartAxis& Axis() const { return axis_; }
    // True: labels are generated; False: the items are the labels.
    bool AutoLabels = true;
    // Box and font of the generated labels; its Visible flag is the axis'
    // Labels setting.
    TPlotShape& LabelFormat() const { return *labelFormat_; }

    // Each sets AutoLabels False and returns the new item.
    TAxisItem& AddItem(double value);
    TAxisItem& AddItem(double value, const std::string& text);
    TAxisItem& AddItem(double value, const std::string& text, const TPlotFont& font);
    // Frees every item and repaints; AutoLabels stays.
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    TAxisItem& ItemAt(int index) const { return *items_.at(static_cast<size_t>(index)); }
    // LabelFormat from source; the items too unless source generates its
    // labels.
    void CopyFrom(const TAxisItems& source);

private:
    TChartAxis& axis_;
    TCustomPlotPanel* panel_;
    std::unique_ptr<TPlotShape> labelFormat_;
    std::vector<std::unique_ptr<TAxisItem>> items_;
};

}  // namespace qmx
