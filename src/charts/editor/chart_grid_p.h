// The series data grid: the points of a chart's series (or of one series) as
// a table whose cells the operator edits — values, labels and point colours,
// rows appended, inserted and deleted, series added and removed — and, for
// one 3D series, a table of its Y values by X and Z.
//
// TChartGridLayout is the window-free part: which column shows what, the
// text of every cell, and what typing a text into a cell does to the series.
// It reads the series when asked and keeps no copy of their points, so a
// cell's text is computed when the cell is painted, for the cells in view
// only. TCustomChartGrid is the control over the platform's grid: keys,
// mouse, the in-place editor, painting, the chart's events; TChartGrid only
// publishes it. TChartGridNavigator moves through the rows and drives insert,
// delete, edit, post and cancel. Window thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "charts/canvas/panel.h"
#include "charts/editor/plot_navigator_p.h"
#include "platform/controls/grids.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

class IDialogService;
class TChartSeries;
class TChartValueList;
class TCustom3DSeries;
class TCustomChart;
class TCustomChartGrid;
class TChartGridNavigator;
class TPopupMenu;
class TTimer;
class TMenuItem;

enum TChartGridShow : uint8_t { cgsAuto, cgsNo, cgsYes };
QMX_ENUM_NAMES(TChartGridShow, "cgsAuto", "cgsNo", "cgsYes")

// The two header rows: series titles, then column titles.
inline constexpr int kChartGridHeaderRows = 2;

enum class TChartGridColumnKind : uint8_t { Index, Labels, Colors, Values, Visuals };

struct TChartGridColumn {
    TChartGridColumnKind Kind = TChartGridColumnKind::Index;
    // Values and Visuals: the column's series.
    TChartSeries* Series = nullptr;
    // Values: the index of the value list in the series' lists.
    int ListIndex = -1;
    // Values: the first column of the series' block carries the series in
    // the header.
    bool FirstOfBlock = false;
};

class TChartGridLayout {
public:
    static constexpr int H = kChartGridHeaderRows;

    // ---- what is shown ----
    TCustomChart* Chart = nullptr;
    // Only this series (its chart is Chart then).
    TChartSeries* Series = nullptr;
    bool ShowColors = false;
    bool ShowLabels = true;
    TChartGridShow ShowVisuals = cgsAuto;
    TChartGridShow ShowXValues = cgsAuto;
    // One 3D series as Y values by X (columns) and Z (rows).
    bool XYZ = false;
    // The chart editor's mode: series may be created and removed, rows
    // appended.
    bool EditorMode = false;
    // Number and date texts.
    TFormatSettings FormatSettings = LocaleFormatSettings();

    // Recomputes the columns and the row count from the series.
    void Rebuild();
    // A series on its way out of the chart (its removal is being
    // announced): not shown.
    const TChartSeries* Leaving = nullptr;
    // Changes with the shown series' point counts and values.
    uint64_t SeriesStamp() const;
    int ColCount() const { return static_cast<int>(columns_.size()); }
    int RowCount() const { return rowCount_; }
    // Column 0 is the index column; out of range gives an index column.
    const TChartGridColumn& Column(int col) const;
    int LabelsColumn() const;  // -1 without
    int ColorsColumn() const;  // -1 without
    // The series shown: Series, else every series of Chart in order.
    std::vector<TChartSeries*> ShownSeries() const;
    // Whether the series' block has its X column (as last rebuilt).
    bool XShown(const TChartSeries& series) const;
    // The 3D series of the X-Y-Z layout; nullptr when the layout is normal.
    TCustom3DSeries* XYZSeries() const { return xyzSeries_; }

    // ---- reading cells ----
    std::string CellText(int col, int row) const;
    // The series a cell's column belongs to: the column's, or for the
    // colours column the next column's; nullptr for others.
    TChartSeries* SeriesOfColumn(int col) const;
    // The point a data cell stands for: row − H, or in the X-Y-Z layout the
    // first point at the cell's X and Z (−1 when there is none).
    int PointIndex(int col, int row) const;
    // X and Z of a cell of the X-Y-Z layout: round(smallest X) + col − 1,
    // round(smallest Z) + (row − H).
    double XYZColumnX(int col) const;
    double XYZRowZ(int row) const;
    // The cell has no point yet, or a null point.
    bool IsNewPoint(int col, int row) const;

    // ---- writing cells ----
    // Applies a typed text: labels, values, a blank ends as a null point once
    // editing has ended (editing false). A text that is not a number or date
    // changes nothing. True when something was stored.
    bool ApplyText(int col, int row, const std::string& text, bool editing);
    // A bar series on an empty chart in the editor's mode, to take what the
    // operator types; nullptr when none was made.
    TChartSeries* CreateSeriesForTyping();
    // Why the text cannot go into the cell, empty when it can: a value
    // cell's text that is not blank and does not convert as a whole to a
    // finite number (or to a date and time in a date list).
    std::string Refusal(int col, const std::string& text) const;

    // A value cell as it stood before an edit. The grid stores what is
    // typed as it is typed, so "-1.5abc" passes through -1.5 and "1e400"
    // through 1e40; a text refused at the end puts the cell back.
    struct TCellState {
        TChartSeries* Series = nullptr;  // nullptr: nothing to put back
        int ListIndex = 0;
        int Index = -1;
        int PointCount = 0;
        double Value = 0;
        TColor StoredColor = clDefault;
    };
    TCellState SaveCell(int col, int row) const;
    // Points appended since go again; the point keeps its value and colour.
    void RestoreCell(const TCellState& state);

private:
    bool XShownFor(const TChartSeries& series) const;
    bool VisualsShownFor(TChartSeries& series) const;
    std::string ValueText(const TChartSeries& series, const TChartValueList& list, int index) const;
    void RebuildXYZ(TCustom3DSeries& series);

    std::vector<TChartGridColumn> columns_{TChartGridColumn{}};
    std::vector<const TChartSeries*> xShown_;
    int rowCount_ = H + 1;
    TCustom3DSeries* xyzSeries_ = nullptr;
    int xyzCols_ = 0, xyzRows_ = 0;
};

using TEditingCellEvent = TEvent<void(TCustomChartGrid& sender, int col, int row, bool& allow)>;

class TCustomChartGrid : public TCustomGrid, public IPanelEventListener {
    QMX_DECLARE_CLASS(TCustomChartGrid)
public:
    explicit TCustomChartGrid(TComponent* owner);
    ~TCustomChartGrid() override;

    // ---- what is shown ----
    TCustomChart* GetChart() const { return layout_.Chart; }
    void SetChart(TCustomChart* chart);
    TChartSeries* GetSeries() const { return layout_.Series; }
    void SetSeries(TChartSeries* series);
    bool GetShowColors() const { return layout_.ShowColors; }
    void SetShowColors(bool v);
    bool GetShowLabels() const { return layout_.ShowLabels; }
    void SetShowLabels(bool v);
    TChartGridShow GetShowVisuals() const { return layout_.ShowVisuals; }
    void SetShowVisuals(TChartGridShow v);
    TChartGridShow GetShowXValues() const { return layout_.ShowXValues; }
    void SetShowXValues(TChartGridShow v);
    bool GetXYZ() const { return layout_.XYZ; }
    void SetXYZ(bool v);
    bool GetEditorMode() const { return layout_.EditorMode; }
    void SetEditorMode(bool v) { layout_.EditorMode = v; }
    const TChartGridLayout& Layout() const { return layout_; }
    // Number and date texts of the cells (the locale's by default).
    void SetFormatSettings(const TFormatSettings& fs) {
        layout_.FormatSettings = fs;
        Invalidate();
    }
    // Rebuilds the layout (columns, rows, widths) and repaints.
    void RecalcDimensions();
    // Points added or changed without the chart's data event (a live page
    // appends them one by one) reach the grid here: it is rebuilt when the
    // series changed since the last rebuild. A timer calls it while a chart
    // is bound.
    void PollSeriesChanges();
    static constexpr int kPollMs = 250;

    // ---- where dialogs and choosers come from ----
    // The colour dialog (none: colours cannot be edited).
    IDialogService* Dialogs = nullptr;
    // The editor of a point's format, shown modally (none: "Edit" does
    // nothing).
    std::function<void(TObject& format)> EditPointFormat;
    // The global chooser of per-point formats: a new format or nullptr. None
    // is installed in this program.
    std::function<class TSeriesPointVisual*(TChartSeries& series)> ChoosePointFormat;

    // ---- operations ----
    void AppendRow();
    void InsertRow();
    void DeleteRow();
    // Opens the in-place editor on a value cell (F2, navigator "Edit").
    void StartCellEdit();
    // Closes it, applying its text (keep) or restoring the cell (cancel).
    void EndCellEdit(bool cancel);
    void EditPointColor();
    void SetCurrentPointColor(TColor color);
    // Enter, Space, F2 or a double click on a visuals cell.
    void ShowVisualsMenu();
    TPopupMenu* VisualsMenu() const { return visualsMenu_; }
    // The edit is open.
    bool Editing() const { return TCustomGrid::GetEditorMode(); }
    // The text the current edit started from.
    const std::string& EditStartText() const { return editStartText_; }
    bool EditingNewPoint() const { return newPoint_; }

    // ---- navigator ----
    TChartGridNavigator* Navigator() const { return navigator_; }
    void SetNavigator(TChartGridNavigator* navigator);

    // ---- events ----
    TNotifyEvent OnChangeColor;
    TEditingCellEvent OnEditingCell;

    // ---- control ----
    void PlotEvent(const TPlotEvent& event) override;
    void DoKeyDown(uint16_t& key, TShiftState shift) override;
    void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoMouseMove(TShiftState shift, int x, int y) override;
    void DblClick() override;
    void HideEditor() override;
    void Paint() override;

protected:
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    std::string GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const std::string& value) override;
    bool CanEditShow() override;
    void Notification(TComponent* component, TOperation operation) override;
    void Loaded() override;

private:
    void Join(TCustomChart* chart);
    void Leave(TCustomChart* chart);
    void MoveToFirstCell();
    void UpdateNavigator();
    bool OverSeriesSymbol(int col, int row, int x, int y) const;
    bool IsColorsColumn(int col) const { return col >= 0 && col == layout_.ColorsColumn(); }
    bool IsVisualsColumn(int col) const;
    bool IsValueColumn(int col) const;
    bool AtLastColumn() const { return GetCol() == GetColCount() - 1; }
    bool AtLastRow() const { return GetRow() == GetRowCount() - 1; }
    int PointOfCurrentRow() const { return GetRow() - TChartGridLayout::H; }
    void DrawHeaderSeries(TChartSeries& series, const TRect& rect);

    TChartGridLayout layout_;
    std::string editStartText_;
    TChartGridLayout::TCellState editStartCell_;
    bool newPoint_ = false;
    bool cancelling_ = false;
    // Where the last button went down (a double click follows it).
    int downX_ = -1, downY_ = -1;
    // The point the visuals menu was opened for.
    TChartSeries* menuSeries_ = nullptr;
    int menuIndex_ = -1;
    // The column kinds the widths were set for.
    std::vector<TChartGridColumnKind> widthKinds_;
    uint64_t seriesStamp_ = 0;
    TTimer* pollTimer_ = nullptr;
    TChartGridNavigator* navigator_ = nullptr;
    TPopupMenu* visualsMenu_ = nullptr;
};

class TChartGrid : public TCustomChartGrid {
    QMX_DECLARE_CLASS(TChartGrid)
public:
    explicit TChartGrid(TComponent* owner) : TCustomChartGrid(owner) {}
};

// The grid's navigator: First, Prior, Next and Last move through the data
// rows; Insert, Delete, Edit, Post and Cancel run the grid's row and edit
// operations. The grid tells it whenever its selection or edit changes.
class TChartGridNavigator : public TCustomPlotNavigator {
    QMX_DECLARE_CLASS(TChartGridNavigator)
public:
    explicit TChartGridNavigator(TComponent* owner, const TClassBitmapLibrary* glyphs = nullptr);
    ~TChartGridNavigator() override;

    TCustomChartGrid* GetGrid() const { return grid_; }
    void SetGrid(TCustomChartGrid* grid);

    void UpdateButtonStates() override;
    void ButtonClicked(TPlotNavigateBtn index) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TCustomChartGrid* grid_ = nullptr;
};

}  // namespace qmx
