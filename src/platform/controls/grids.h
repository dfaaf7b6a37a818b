// Grids: a painted table of cells with fixed header rows and columns,
// owner drawing per cell and an in-place editor.
//
// Cells are laid out from the left/top; each cell is followed by a grid
// line of GridLineWidth pixels. Fixed rows and columns stay in place; the
// others scroll (TopRow, LeftCol) and the current cell is kept in view.
//
// Which handlers run:
// - Col / Row set from code, a click on a cell and key navigation ask
//   OnSelectCell(sender, col, row, canSelect) first; a refusal leaves the
//   current cell where it is. Selection set from code runs nothing.
// - Showing the editor takes its text from GetEditText (the cell, then
//   OnGetEditText); every change the operator makes in the editor is stored
//   in the cell and reported through OnSetEditText.
// - Painting: with DefaultDrawing the grid fills each cell (fixed colour,
//   highlight for selected cells, Color otherwise) and a string grid draws
//   its text, then OnDrawCell(sender, col, row, rect, state) draws on Canvas.
//   Only the cells in view are visited, so a grid of many rows paints as fast
//   as a small one.
//
// Hooks for grids that compute their cells (a descendant overrides them):
// CanEditShow decides whether the in-place editor may open on the current
// cell; HideEditor closes it (a descendant may apply the editor's last text
// after the base has closed it); TopLeftChanged follows scrolling and fires
// OnTopLeftChanged; key down, mouse down and move and the double click are
// the control's DoKeyDown, DoMouseDown, DoMouseMove and DblClick.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/controls.h"

namespace qmx {

enum TGridOption : uint8_t {
    goFixedVertLine,
    goFixedHorzLine,
    goVertLine,
    goHorzLine,
    goRangeSelect,
    goDrawFocusSelected,
    goRowSizing,
    goColSizing,
    goRowMoving,
    goColMoving,
    goEditing,
    goTabs,
    goRowSelect,
    goAlwaysShowEditor,
    goThumbTracking
};
QMX_ENUM_NAMES(TGridOption, "goFixedVertLine", "goFixedHorzLine", "goVertLine", "goHorzLine", "goRangeSelect",
               "goDrawFocusSelected", "goRowSizing", "goColSizing", "goRowMoving", "goColMoving", "goEditing", "goTabs",
               "goRowSelect", "goAlwaysShowEditor", "goThumbTracking")
using TGridOptions = TSet<TGridOption>;

enum TGridDrawStateItem : uint8_t { gdSelected, gdFocused, gdFixed };
QMX_ENUM_NAMES(TGridDrawStateItem, "gdSelected", "gdFocused", "gdFixed")
using TGridDrawState = TSet<TGridDrawStateItem>;

// Cell range, both corners included.
struct TGridRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TGridRect&) const = default;
};

using TDrawCellEvent = TEvent<void(TObject&, int col, int row, const TRect& rect, TGridDrawState state)>;
using TSelectCellEvent = TEvent<void(TObject&, int col, int row, bool& canSelect)>;
using TGetEditEvent = TEvent<void(TObject&, int col, int row, std::string& value)>;
using TSetEditEvent = TEvent<void(TObject&, int col, int row, const std::string& value)>;

class TCustomGrid : public TCustomControl {
    QMX_DECLARE_CLASS(TCustomGrid)
public:
    explicit TCustomGrid(TComponent* owner);
    ~TCustomGrid() override;

    // ---- size ----
    int GetColCount() const { return static_cast<int>(colWidths_.size()); }
    void SetColCount(int value);
    int GetRowCount() const { return static_cast<int>(rowHeights_.size()); }
    void SetRowCount(int value);
    int GetFixedCols() const { return fixedCols_; }
    void SetFixedCols(int value);  // EInvalidOperation unless below ColCount
    int GetFixedRows() const { return fixedRows_; }
    void SetFixedRows(int value);  // EInvalidOperation unless below RowCount
    int GetDefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int value);  // resets every column
    int GetDefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int value);  // resets every row
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);
    int GetGridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int value);
    TColor GetFixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor value);
    TGridOptions GetOptions() const { return options_; }
    void SetOptions(TGridOptions value);
    bool GetDefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool value);

    // ---- current cell, selection, scrolling ----
    int GetCol() const { return col_; }
    void SetCol(int value) { FocusCell(value, row_); }
    int GetRow() const { return row_; }
    void SetRow(int value) { FocusCell(col_, value); }
    TGridRect GetSelection() const;
    void SetSelection(const TGridRect& value);
    int GetTopRow() const { return topRow_; }
    void SetTopRow(int value);
    int GetLeftCol() const { return leftCol_; }
    void SetLeftCol(int value);
    int VisibleRowCount() const;  // scrollable rows wholly shown
    int VisibleColCount() const;
    // The rows and columns painted: the fixed ones, then those from TopRow
    // (LeftCol) that start inside the client area.
    std::vector<int> ShownRows() const;
    std::vector<int> ShownCols() const;

    // ---- geometry ----
    // The cell's rectangle in client coordinates; empty when not shown.
    TRect CellRect(int col, int row) const;
    // The cell under a client point; false when there is none.
    bool MouseToCell(int x, int y, int& col, int& row) const;
    int ClientWidth() const override;
    int ClientHeight() const override;

    // ---- in-place editing ----
    bool GetEditorMode() const { return editorMode_; }
    void SetEditorMode(bool value);
    void ShowEditor();
    virtual void HideEditor();
    // The editor's text (empty while hidden).
    std::string InplaceEditorText() const;
    // The operator changes the editor's text (what typing does).
    void InplaceEditByUser(const std::string& text);

    // ---- events ----
    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TGetEditEvent OnGetEditText;
    TSetEditEvent OnSetEditText;
    TNotifyEvent OnTopLeftChanged;

    // ---- input ----
    void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoMouseMove(TShiftState shift, int x, int y) override;
    void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoKeyDown(uint16_t& key, TShiftState shift) override;
    void DoKeyPress(char& key) override;

    void Paint() override;

    struct TRuntime;

protected:
    virtual void DrawCell(int col, int row, const TRect& rect, TGridDrawState state);
    virtual bool SelectCell(int col, int row);
    virtual std::string GetEditText(int col, int row);
    virtual void SetEditText(int col, int row, const std::string& value);
    // Whether the in-place editor may open on the current cell (always here;
    // goEditing and goRowSelect are checked before).
    virtual bool CanEditShow() { return true; }
    // TopRow or LeftCol changed: fires OnTopLeftChanged.
    virtual void TopLeftChanged();
    // The grid's size changed (cell stores follow).
    virtual void SizeChanged(int oldColCount, int oldRowCount) {}
    void BoundsChanged() override;

private:
    // Moves the current cell (asking SelectCell); true when it moved or stayed.
    bool FocusCell(int col, int row);
    void ScrollIntoView();
    void UpdateScrollBars();
    void PlaceEditor();
    int ColLeft(int col) const;  // -1 when not shown
    int RowTop(int row) const;

    std::vector<int> colWidths_;
    std::vector<int> rowHeights_;
    // Sums of colWidths_ and rowHeights_, kept with them.
    int64_t colWidthSum_ = 0;
    int64_t rowHeightSum_ = 0;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    int gridLineWidth_ = 1;
    TColor fixedColor_;
    TGridOptions options_;
    bool defaultDrawing_ = true;
    int col_ = 1, row_ = 1;
    TGridRect anchor_;  // selection other than the current cell (range select)
    bool rangeSelection_ = false;
    int topRow_ = 1, leftCol_ = 1;
    bool editorMode_ = false;
    int sizingCol_ = -1;
    int sizingStart_ = 0;
    std::unique_ptr<TRuntime> runtime_;
};

class TDrawGrid : public TCustomGrid {
    QMX_DECLARE_CLASS(TDrawGrid)
public:
    explicit TDrawGrid(TComponent* owner);
};

// A string grid keeps only the rows written to; with a cell source the
// other cells are made when asked for (shown, read or edited), so a grid of
// a million computed rows holds no text per row.
using TGridCellSource = std::function<std::string(int col, int row)>;

class TStringGrid : public TDrawGrid {
    QMX_DECLARE_CLASS(TStringGrid)
public:
    explicit TStringGrid(TComponent* owner);
    ~TStringGrid() override;
    // EListError outside the grid. A cell never written shows the source's
    // text (empty without a source).
    std::string Cells(int col, int row) const;
    void SetCells(int col, int row, const std::string& value);
    TObject* Objects(int col, int row) const;
    void SetObjects(int col, int row, TObject* value);
    // The texts of the cells never written; nullptr: empty. Written cells
    // keep their texts.
    void SetCellSource(TGridCellSource source);
    // SetCells(c, r, "") for columns first..last of every row, in one go
    // (only rows written to hold texts).
    void ClearColumns(int first, int last);
    bool HasCellSource() const { return static_cast<bool>(source_); }
    // Rows first.. drop what was written into them (texts and objects): they
    // show the source's texts again.
    void ForgetRows(int first);
    // How many rows hold written cells (the last such row + 1 at most).
    int WrittenRows() const;

protected:
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    std::string GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const std::string& value) override;
    void SizeChanged(int oldColCount, int oldRowCount) override;

private:
    struct TCell {
        std::string Text;
        TObject* Object = nullptr;
    };
    // Throws EListError outside the grid; Stored makes the row's cells.
    void CheckCell(int col, int row) const;
    TCell& Stored(int col, int row);
    const TCell* Find(int col, int row) const;
    std::string Text(int col, int row) const;
    std::vector<std::vector<TCell>> cells_;  // [row][col], a row made at its first write
    TGridCellSource source_;
};

}  // namespace qmx
