// The owner-drawn list of a chart's series on the editor's Series tab: type
// icon, active box, colour swatch and title per row, and the series commands
// (add through the gallery, delete with confirmation, clone, change type,
// rename, reorder, toggle active, change colour, edit the title in place).
// It hears the chart's series events and stays in step with changes made
// elsewhere.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "charts/canvas/panel.h"
#include "charts/editor/editor_context.h"
#include "charts/engine/chart.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

class TChartSeries;
class TCustomChart;
class TSeriesGroup;

using TNotifySeriesEvent = TEvent<void(TObject& sender, TChartSeries& series)>;
using TChangeOrderEvent = TEvent<void(TObject& sender, TChartSeries& first, TChartSeries& second)>;
using TDblClickSeriesEvent = TEvent<void(TObject& sender, int index)>;

class TChartListBox : public TCustomListBox, public IPanelEventListener {
    QMX_DECLARE_CLASS(TChartListBox)
public:
    explicit TChartListBox(TComponent* owner);
    ~TChartListBox() override;

    // Dialogs, gallery hooks and class pictures (none: confirmations,
    // add, change type and icons do nothing).
    TChartEditorContext* Context = nullptr;

    TCustomChart* GetChart() const { return chart_; }
    void SetChart(TCustomChart* chart);

    bool AllowAddSeries = true;
    bool AllowDeleteSeries = true;
    bool AskDelete = true;
    TCheckBoxesStyle GetCheckStyle() const { return checkStyle_; }
    void SetCheckStyle(TCheckBoxesStyle v);
    bool EnableChangeColor = true;
    bool EnableDragSeries = true;
    bool EnableChangeType = true;
    bool FontSeriesColor = false;
    bool GetShowSeriesIcon() const { return columns_[0].Visible; }
    void SetShowSeriesIcon(bool v) { SetColumnVisible(0, v); }
    bool GetShowActiveCheck() const { return columns_[1].Visible; }
    void SetShowActiveCheck(bool v) { SetColumnVisible(1, v); }
    bool GetShowSeriesColor() const { return columns_[2].Visible; }
    void SetShowSeriesColor(bool v) { SetColumnVisible(2, v); }
    bool GetShowSeriesTitle() const { return columns_[3].Visible; }
    void SetShowSeriesTitle(bool v) { SetColumnVisible(3, v); }

    TNotifySeriesEvent OnChangeActive;
    TNotifySeriesEvent OnChangeColor;
    TNotifySeriesEvent OnRemovedSeries;
    TChangeOrderEvent OnChangeOrder;
    TDblClickSeriesEvent OnDblClickSeries;
    TNotifyEvent OnOtherItemsChange;
    TNotifyEvent OnRefresh;

    // Names mode: rows show component names instead of titles.
    bool GetShowNames() const { return showNames_; }
    void SetShowNames(bool v);
    // A list kept equal to the rows (the series page's series choice).
    TStrings* OtherItems = nullptr;
    // Only this group's series are listed (nullptr: the whole chart). The
    // group must outlive the filter; a new chart clears it.
    TSeriesGroup* GetGroupFilter() const { return groupFilter_; }
    void SetGroupFilter(TSeriesGroup* group);

    // ---- commands ----
    void FillList(TChartSeries* preferred = nullptr);
    void RefreshList();
    void SelectSeries(TChartSeries* series);
    TChartSeries* SelectedSeries() const;
    // The selected series, or the current one when none is marked.
    std::vector<TChartSeries*> SelectedList() const;
    TChartSeries* AddSeriesGallery();
    bool DeleteSeries();
    void CloneSeries();
    void ChangeTypeSeries();
    void MoveUp();
    void MoveDown();
    void SwapSeries(int a, int b);
    bool RenameSeries();
    void SelectAll();
    // The in-place title edit (F2); true when it was opened.
    bool EditTitleInPlace();
    TEdit* InPlaceEditor() const { return editor_; }
    void EndInPlaceEdit(bool store);

    // ---- geometry ----
    enum TColumn { colIcon, colCheck, colColor, colTitle };
    // x of a column: the widths of the visible columns before it.
    int ColumnX(TColumn column) const;
    // The visible column at client x, -1 beyond the last.
    int ColumnAt(int x) const;

    // ---- dragging ----
    // Whether a drag from source may drop here.
    bool AcceptsDrag(TObject* source) const;
    // A drop from source at client (x, y) of the rows: exchanges the
    // current row with the one under the point.
    void DragDropAt(TObject* source, int x, int y);
    // A press on a title begins a drag (after the default threshold); the
    // list takes only its own rows.
    void DragOver(TObject& source, int x, int y, TDragState state, bool& accept) override;
    void DragDrop(TObject& source, int x, int y) override;

    // ---- input ----
    void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoMouseMove(TShiftState shift, int x, int y) override;
    void DblClick() override;
    void DoKeyUp(uint16_t& key, TShiftState shift) override;

    // ---- chart events ----
    void PlotEvent(const TPlotEvent& event) override;

protected:
    void DrawItem(int index, const TRect& rect, TOwnerDrawState state) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    struct Column {
        int Width;
        bool Visible;
    };
    void SetColumnVisible(int index, bool v);
    void Changed();
    void ApplyLegendCheckStyle();
    void DeleteRowOf(TChartSeries* series);
    int RowOf(const TChartSeries* series) const;
    std::string RowText(const TChartSeries& series) const;

    TCustomChart* chart_ = nullptr;
    TSeriesGroup* groupFilter_ = nullptr;
    TCheckBoxesStyle checkStyle_ = cbsCheck;
    Column columns_[4] = {{26, true}, {16, true}, {26, true}, {216, true}};
    bool showNames_ = false;
    TEdit* editor_ = nullptr;
    TPoint hitPoint_{0, 0};
    bool inDblClick_ = false;
};

}  // namespace qmx
