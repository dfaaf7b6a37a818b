/*
 * Draws a scrolling table of cells with fixed rows and columns, keeps a current cell and a
 * selection, and edits text in place; the string grid adds storage for the texts. Mouse and keys
 * end in FocusCell, which asks SelectCell, moves the current cell, scrolls it into view and
 * reopens the editor when needed. Sizes, fixed counts and the first scrolling row and column are
 * shared state: painting, hit tests, scroll bars and editor placement all work from them, so the
 * setters clamp and then refresh. The string grid makes a row at its first write and until then
 * asks an optional source for the text.
 */
#include "platform/controls/grids.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>

#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/controls/qt_controls_p.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

// Does not return, so an accessor can index its vector straight after the check. The column-only
// accessors pass 0 as the row and the row-only ones pass 0 as the column, so the message then
// names a zero that nobody asked for.
[[noreturn]] void CellIndexError(int col, int row) {
    throw EListError("Grid index out of range (" + std::to_string(col) + ", " + std::to_string(row) + ")");
}

// Pixels on either side of a column's right edge that still count as grabbing it. A column
// starting at 0 and 64 wide is grabbed from x = 61 to x = 67.
constexpr int kSizingMargin = 3;

// The in-place editor: its navigation keys go to the grid.
class TInplaceEdit : public QLineEdit {
public:
    TInplaceEdit(TCustomGrid& grid, QWidget* parent) : QLineEdit(parent), grid_(grid) {}

protected:
    // Up, Down, paging, Return, Escape and Tab are accepted here even when the grid leaves the key
    // untaken, so the line edit never sees them. Left, Right, Home and End fall to the default
    // branch and move the caret in the text; DoKeyDown ignores those four while editing for the
    // same reason.
    void keyPressEvent(QKeyEvent* e) override {
        uint16_t key = VirtualKeyFromRuntimeKey(e->key(), e->modifiers().testFlag(Qt::KeypadModifier));
        switch (key) {
            case vk::Up:
            case vk::Down:
            case vk::Prior:
            case vk::Next:
            case vk::Return:
            case vk::Escape:
            case vk::Tab:
                grid_.DoKeyDown(key, ShiftFromRuntime(e->modifiers()));
                e->accept();
                return;
            default: QLineEdit::keyPressEvent(e);
        }
    }

private:
    TCustomGrid& grid_;
};

}  // namespace

// The widgets are children of the grid's own widget, which deletes them. QPointer turns null at
// that moment, which is why the users of these fields test them first. Syncing is true while
// UpdateScrollBars writes to the bars, so that their signals are not taken for the operator's
// scrolling.
struct TCustomGrid::TRuntime {
    QPointer<TInplaceEdit> Editor;
    QPointer<QScrollBar> VBar;
    QPointer<QScrollBar> HBar;
    bool Syncing = false;
};

// clang-format off
QMX_BEGIN_CLASS(TCustomGrid, TCustomControl)
    .Int("ColCount", &TCustomGrid::GetColCount, &TCustomGrid::SetColCount).Default(5)
    .Int("RowCount", &TCustomGrid::GetRowCount, &TCustomGrid::SetRowCount).Default(5)
    .Int("FixedCols", &TCustomGrid::GetFixedCols, &TCustomGrid::SetFixedCols).Default(1)
    .Int("FixedRows", &TCustomGrid::GetFixedRows, &TCustomGrid::SetFixedRows).Default(1)
    .Int("DefaultColWidth", &TCustomGrid::GetDefaultColWidth, &TCustomGrid::SetDefaultColWidth).Default(64)
    .Int("DefaultRowHeight", &TCustomGrid::GetDefaultRowHeight, &TCustomGrid::SetDefaultRowHeight).Default(24)
    .Int("GridLineWidth", &TCustomGrid::GetGridLineWidth, &TCustomGrid::SetGridLineWidth).Default(1)
    .Int("FixedColor", &TCustomGrid::GetFixedColor, &TCustomGrid::SetFixedColor).Idents(ColorPropertyType())
        .Default(clBtnFace)
    .Set("Options", &TCustomGrid::GetOptions, &TCustomGrid::SetOptions)
        .Default(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect})
    .Bool("DefaultDrawing", &TCustomGrid::GetDefaultDrawing, &TCustomGrid::SetDefaultDrawing).Default(true)
    .Event("OnDrawCell", &TCustomGrid::OnDrawCell)
    .Event("OnSelectCell", &TCustomGrid::OnSelectCell)
    .Event("OnGetEditText", &TCustomGrid::OnGetEditText)
    .Event("OnSetEditText", &TCustomGrid::OnSetEditText)
    .Event("OnTopLeftChanged", &TCustomGrid::OnTopLeftChanged)
QMX_END_CLASS()
// clang-format on

TCustomGrid::TCustomGrid(TComponent* owner)
    : TCustomControl(owner),
      colWidths_(5, 64),
      rowHeights_(5, 24),
      colWidthSum_(5 * 64),
      rowHeightSum_(5 * 24),
      fixedColor_(clBtnFace),
      options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect},
      runtime_(std::make_unique<TRuntime>()) {
    SetColor(clWindow);
    TabStop = true;
    anchor_ = TGridRect{1, 1, 1, 1};
    QWidget* w = Widget();
    runtime_->VBar = new QScrollBar(Qt::Vertical, w);
    runtime_->HBar = new QScrollBar(Qt::Horizontal, w);
    runtime_->VBar->hide();
    runtime_->HBar->hide();
    // A bar counts scrolling rows from 0, so the fixed rows are added: with one fixed row, value 0
    // means TopRow 1. Passing w as the context ends the connection together with the widget.
    QObject::connect(runtime_->VBar, &QScrollBar::valueChanged, w, [this](int v) {
        GuardEvent(this, [&] {
            if (!runtime_->Syncing) SetTopRow(fixedRows_ + v);
        });
    });
    QObject::connect(runtime_->HBar, &QScrollBar::valueChanged, w, [this](int v) {
        GuardEvent(this, [&] {
            if (!runtime_->Syncing) SetLeftCol(fixedCols_ + v);
        });
    });
    SetBounds(0, 0, 320, 120);
}

TCustomGrid::~TCustomGrid() = default;

// Keeps at least one column, and lowers FixedCols when needed so that one scrolling column
// remains. A shrink from 5 columns of 64 to 3 takes 128 off the width sum, and a current column 4
// becomes 2. The selection falls back to the current cell, since its old corners may no longer
// exist.
void TCustomGrid::SetColCount(int value) {
    value = std::max(1, value);
    const int old = GetColCount();
    if (value == old) return;
    if (fixedCols_ >= value) fixedCols_ = value - 1;
    // The dropped widths have to leave the sum before the resize destroys them.
    for (int c = value; c < old; ++c) colWidthSum_ -= colWidths_[static_cast<size_t>(c)];
    colWidths_.resize(static_cast<size_t>(value), defaultColWidth_);
    if (value > old) colWidthSum_ += static_cast<int64_t>(value - old) * defaultColWidth_;
    // Told after the vector has its new length, with the old count passed along, so that an
    // override can compare both and see whether columns were lost.
    SizeChanged(old, GetRowCount());
    col_ = std::clamp(col_, fixedCols_, value - 1);
    leftCol_ = std::clamp(leftCol_, fixedCols_, value - 1);
    anchor_ = TGridRect{col_, row_, col_, row_};
    UpdateScrollBars();
    Invalidate();
}

// The row counterpart of SetColCount. Growing touches only the added rows, since their heights
// enter the sum as one product; shrinking walks only the rows that are dropped.
void TCustomGrid::SetRowCount(int value) {
    value = std::max(1, value);
    const int old = GetRowCount();
    if (value == old) return;
    if (fixedRows_ >= value) fixedRows_ = value - 1;
    for (int r = value; r < old; ++r) rowHeightSum_ -= rowHeights_[static_cast<size_t>(r)];
    rowHeights_.resize(static_cast<size_t>(value), defaultRowHeight_);
    if (value > old) rowHeightSum_ += static_cast<int64_t>(value - old) * defaultRowHeight_;
    SizeChanged(GetColCount(), old);
    row_ = std::clamp(row_, fixedRows_, value - 1);
    topRow_ = std::clamp(topRow_, fixedRows_, value - 1);
    anchor_ = TGridRect{col_, row_, col_, row_};
    UpdateScrollBars();
    Invalidate();
}

// Unlike SetColCount, which adjusts a conflict silently, this raises for a value outside 0 to
// ColCount - 1. The current and first scrolling columns are only pushed right, out of the fixed
// area; lowering the count leaves them where they are.
void TCustomGrid::SetFixedCols(int value) {
    if (value < 0 || value >= GetColCount())
        throw EInvalidOperation("Fixed column count must be less than column count");
    fixedCols_ = value;
    col_ = std::max(col_, value);
    leftCol_ = std::max(leftCol_, value);
    anchor_ = TGridRect{col_, row_, col_, row_};
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetFixedRows(int value) {
    if (value < 0 || value >= GetRowCount()) throw EInvalidOperation("Fixed row count must be less than row count");
    fixedRows_ = value;
    row_ = std::max(row_, value);
    topRow_ = std::max(topRow_, value);
    anchor_ = TGridRect{col_, row_, col_, row_};
    UpdateScrollBars();
    Invalidate();
}

// Overwrites every column's width, including those set one by one through SetColWidths, and so can
// compute the sum anew as a product. A negative value counts as 0.
void TCustomGrid::SetDefaultColWidth(int value) {
    defaultColWidth_ = std::max(0, value);
    std::fill(colWidths_.begin(), colWidths_.end(), defaultColWidth_);
    colWidthSum_ = static_cast<int64_t>(colWidths_.size()) * defaultColWidth_;
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int value) {
    defaultRowHeight_ = std::max(0, value);
    std::fill(rowHeights_.begin(), rowHeights_.end(), defaultRowHeight_);
    rowHeightSum_ = static_cast<int64_t>(rowHeights_.size()) * defaultRowHeight_;
    UpdateScrollBars();
    Invalidate();
}

int TCustomGrid::ColWidths(int col) const {
    if (col < 0 || col >= GetColCount()) CellIndexError(col, 0);
    return colWidths_[static_cast<size_t>(col)];
}

// The sum takes the difference before the old width is overwritten: going from 64 to 100 adds 36.
// The editor is placed again because its cell may have changed its width or shifted sideways.
void TCustomGrid::SetColWidths(int col, int width) {
    if (col < 0 || col >= GetColCount()) CellIndexError(col, 0);
    int& w = colWidths_[static_cast<size_t>(col)];
    colWidthSum_ += std::max(0, width) - w;
    w = std::max(0, width);
    UpdateScrollBars();
    PlaceEditor();
    Invalidate();
}

int TCustomGrid::RowHeights(int row) const {
    if (row < 0 || row >= GetRowCount()) CellIndexError(0, row);
    return rowHeights_[static_cast<size_t>(row)];
}

void TCustomGrid::SetRowHeights(int row, int height) {
    if (row < 0 || row >= GetRowCount()) CellIndexError(0, row);
    int& h = rowHeights_[static_cast<size_t>(row)];
    rowHeightSum_ += std::max(0, height) - h;
    h = std::max(0, height);
    UpdateScrollBars();
    PlaceEditor();
    Invalidate();
}

void TCustomGrid::SetGridLineWidth(int value) {
    gridLineWidth_ = std::max(0, value);
    Invalidate();
}

void TCustomGrid::SetFixedColor(TColor value) {
    fixedColor_ = value;
    Invalidate();
}

// Losing goEditing closes an open editor. Gaining goAlwaysShowEditor opens none here; that option
// is looked at when FocusCell moves to another cell.
void TCustomGrid::SetOptions(TGridOptions value) {
    options_ = value;
    if (!options_.Contains(goEditing)) HideEditor();
    Invalidate();
}

void TCustomGrid::SetDefaultDrawing(bool value) {
    defaultDrawing_ = value;
    Invalidate();
}

// The selection is not stored but spanned between the current cell and the anchor: an anchor at
// column 2, row 2 and a current cell at column 4, row 3 give 2, 2, 4, 3. With goRowSelect it
// reaches over all scrolling columns, whatever the anchor says.
TGridRect TCustomGrid::GetSelection() const {
    TGridRect r{std::min(col_, anchor_.Left), std::min(row_, anchor_.Top), std::max(col_, anchor_.Right),
                std::max(row_, anchor_.Bottom)};
    if (options_.Contains(goRowSelect)) {
        r.Left = fixedCols_;
        r.Right = GetColCount() - 1;
    }
    return r;
}

// Makes the top left corner the current cell and keeps the whole rectangle as the anchor. This
// does not go through FocusCell, so OnSelectCell is not asked and cannot refuse.
void TCustomGrid::SetSelection(const TGridRect& value) {
    const int last = GetColCount() - 1, lastRow = GetRowCount() - 1;
    TGridRect r{std::clamp(value.Left, fixedCols_, last), std::clamp(value.Top, fixedRows_, lastRow),
                std::clamp(value.Right, fixedCols_, last), std::clamp(value.Bottom, fixedRows_, lastRow)};
    col_ = r.Left;
    row_ = r.Top;
    anchor_ = r;
    ScrollIntoView();
    Invalidate();
}

// The early return for an unchanged value avoids needless events and repaints. The last row is
// allowed as TopRow even where the scroll bar's range ends earlier; the Syncing flag keeps the
// bar's own clamping from pulling the row back. OnTopLeftChanged runs last, when bars and editor
// already match the new position.
void TCustomGrid::SetTopRow(int value) {
    value = std::clamp(value, fixedRows_, std::max(fixedRows_, GetRowCount() - 1));
    if (value == topRow_) return;
    topRow_ = value;
    UpdateScrollBars();
    PlaceEditor();
    Invalidate();
    TopLeftChanged();
}

void TCustomGrid::SetLeftCol(int value) {
    value = std::clamp(value, fixedCols_, std::max(fixedCols_, GetColCount() - 1));
    if (value == leftCol_) return;
    leftCol_ = value;
    UpdateScrollBars();
    PlaceEditor();
    Invalidate();
    TopLeftChanged();
}

void TCustomGrid::TopLeftChanged() {
    if (OnTopLeftChanged) OnTopLeftChanged(*this);
}

// Gives -1 for a column that is out of range, scrolled away behind the fixed ones, or starting
// beyond the client area; a fixed column gets its position in any case. With widths of 64, a line
// of 1, one fixed column and LeftCol 3, column 3 starts at 65, column 4 at 130, and column 2 gives
// -1.
int TCustomGrid::ColLeft(int col) const {
    if (col < 0 || col >= GetColCount()) return -1;
    int x = 0;
    for (int c = 0; c < fixedCols_; ++c) {
        if (c == col) return x;
        x += colWidths_[static_cast<size_t>(c)] + gridLineWidth_;
    }
    if (col < leftCol_) return -1;
    for (int c = leftCol_; c < col; ++c) x += colWidths_[static_cast<size_t>(c)] + gridLineWidth_;
    return x < ClientWidth() ? x : -1;
}

int TCustomGrid::RowTop(int row) const {
    if (row < 0 || row >= GetRowCount()) return -1;
    int y = 0;
    for (int r = 0; r < fixedRows_; ++r) {
        if (r == row) return y;
        y += rowHeights_[static_cast<size_t>(r)] + gridLineWidth_;
    }
    if (row < topRow_) return -1;
    for (int r = topRow_; r < row; ++r) y += rowHeights_[static_cast<size_t>(r)] + gridLineWidth_;
    return y < ClientHeight() ? y : -1;
}

// The rectangle leaves out the grid line to the right and below. A cell cut off by the client edge
// keeps its full size, while one that is not shown gives an empty rectangle, which PlaceEditor
// relies on to hide the editor.
TRect TCustomGrid::CellRect(int col, int row) const {
    const int x = ColLeft(col), y = RowTop(row);
    if (x < 0 || y < 0) return TRect{};
    return TRect{x, y, x + colWidths_[static_cast<size_t>(col)], y + rowHeights_[static_cast<size_t>(row)]};
}

// The grid line after a cell belongs to that cell, so there are no dead pixels between neighbours.
// When the result is false, one of col and row may still be set, for instance the column when the
// point lies below the last row.
bool TCustomGrid::MouseToCell(int x, int y, int& col, int& row) const {
    col = row = -1;
    for (int c : ShownCols()) {
        const int left = ColLeft(c);
        if (x >= left && x < left + colWidths_[static_cast<size_t>(c)] + gridLineWidth_) {
            col = c;
            break;
        }
    }
    for (int r : ShownRows()) {
        const int top = RowTop(r);
        if (y >= top && y < top + rowHeights_[static_cast<size_t>(r)] + gridLineWidth_) {
            row = r;
            break;
        }
    }
    return col >= 0 && row >= 0;
}

// The fixed lines, then the scrolling ones from first while they start
// inside extent: what RowTop and ColLeft find shown, without walking the
// lines out of view.
static std::vector<int> GridShownLines(const std::vector<int>& sizes, int fixed, int first, int line, int extent) {
    std::vector<int> out;
    int pos = 0;
    const int count = static_cast<int>(sizes.size());
    // Fixed lines past the extent are left out but still move pos on, so the scrolling lines after
    // them are correctly found to be out of view.
    for (int i = 0; i < fixed && i < count; ++i) {
        if (pos < extent) out.push_back(i);
        pos += sizes[static_cast<size_t>(i)] + line;
    }
    for (int i = first; i < count && pos < extent; ++i) {
        out.push_back(i);
        pos += sizes[static_cast<size_t>(i)] + line;
    }
    return out;
}

std::vector<int> TCustomGrid::ShownRows() const {
    return GridShownLines(rowHeights_, fixedRows_, topRow_, gridLineWidth_, ClientHeight());
}

std::vector<int> TCustomGrid::ShownCols() const {
    return GridShownLines(colWidths_, fixedCols_, leftCol_, gridLineWidth_, ClientWidth());
}

namespace {

// One thickness for both bars, used for their geometry as well as for the client size, so that the
// two agree.
int ScrollBarExtent() { return 16; }

}  // namespace

// Asks isHidden rather than isVisible: a child widget is not visible until its window is shown,
// but the bar's space must be taken off before that too.
int TCustomGrid::ClientWidth() const {
    const bool v = runtime_ && runtime_->VBar && !runtime_->VBar->isHidden();
    return std::max(0, GetWidth() - (v ? ScrollBarExtent() : 0));
}

int TCustomGrid::ClientHeight() const {
    const bool h = runtime_ && runtime_->HBar && !runtime_->HBar->isHidden();
    return std::max(0, GetHeight() - (h ? ScrollBarExtent() : 0));
}

// Counts the scrolling rows from TopRow that fit whole; the line below the last one may fall
// outside. With a client height of 120, rows of 24, a line of 1 and one fixed row, the rows end at
// 49, 74, 99 and 124, so the result is 3. It can be 0, hence the callers' std::max with 1.
int TCustomGrid::VisibleRowCount() const {
    int y = 0;
    for (int r = 0; r < fixedRows_; ++r) y += rowHeights_[static_cast<size_t>(r)] + gridLineWidth_;
    int n = 0;
    for (int r = topRow_; r < GetRowCount(); ++r) {
        y += rowHeights_[static_cast<size_t>(r)];
        if (y > ClientHeight()) break;
        y += gridLineWidth_;
        ++n;
    }
    return n;
}

int TCustomGrid::VisibleColCount() const {
    int x = 0;
    for (int c = 0; c < fixedCols_; ++c) x += colWidths_[static_cast<size_t>(c)] + gridLineWidth_;
    int n = 0;
    for (int c = leftCol_; c < GetColCount(); ++c) {
        x += colWidths_[static_cast<size_t>(c)];
        if (x > ClientWidth()) break;
        x += gridLineWidth_;
        ++n;
    }
    return n;
}

// Runs after changes to counts, sizes, bounds or scroll position. The bars are shown or hidden
// before the ranges are set, because VisibleRowCount and VisibleColCount measure a client area
// that depends on which bars are showing.
void TCustomGrid::UpdateScrollBars() {
    if (!runtime_ || !runtime_->VBar || !runtime_->HBar) return;
    // The extents from the kept sums: a grid grown a row at a time costs a
    // constant per row, not a walk over every row.
    const int64_t total = rowHeightSum_ + static_cast<int64_t>(GetRowCount()) * gridLineWidth_;
    const int64_t totalW = colWidthSum_ + static_cast<int64_t>(GetColCount()) * gridLineWidth_;
    bool needV = total > GetHeight();
    const bool needH = totalW > GetWidth() - (needV ? ScrollBarExtent() : 0);
    // The horizontal bar takes height that the first test did not count. Rows of 125 in total fit
    // a grid 130 high, but not the 114 left above a horizontal bar, so the vertical bar is then
    // needed as well.
    if (needH && !needV) needV = total > GetHeight() - ScrollBarExtent();
    // Setting a range or a value can emit valueChanged, which would otherwise call SetTopRow or
    // SetLeftCol in the middle of this update.
    TValueScope syncing(runtime_->Syncing, true);
    runtime_->VBar->setVisible(needV);
    runtime_->HBar->setVisible(needH);
    const int sb = ScrollBarExtent();
    runtime_->VBar->setGeometry(GetWidth() - sb, 0, sb, GetHeight() - (needH ? sb : 0));
    runtime_->HBar->setGeometry(0, GetHeight() - sb, GetWidth() - (needV ? sb : 0), sb);
    const int rows = GetRowCount() - fixedRows_;
    // The bar ends where the last page is full: 20 rows, one of them fixed, with 8 visible give a
    // maximum of 11, which is TopRow 12 showing rows 12 to 19.
    runtime_->VBar->setRange(0, std::max(0, rows - std::max(1, VisibleRowCount())));
    runtime_->VBar->setPageStep(std::max(1, VisibleRowCount()));
    runtime_->VBar->setValue(topRow_ - fixedRows_);
    const int cols = GetColCount() - fixedCols_;
    runtime_->HBar->setRange(0, std::max(0, cols - std::max(1, VisibleColCount())));
    runtime_->HBar->setPageStep(std::max(1, VisibleColCount()));
    runtime_->HBar->setValue(leftCol_ - fixedCols_);
}

void TCustomGrid::BoundsChanged() {
    TCustomControl::BoundsChanged();
    UpdateScrollBars();
    PlaceEditor();
}

// Allowed unless a handler clears the flag. FocusCell asks before it changes anything, so the
// handler still finds the old cell as the current one.
bool TCustomGrid::SelectCell(int col, int row) {
    bool can = true;
    if (OnSelectCell) OnSelectCell(*this, col, row, can);
    return can;
}

// Clamps the target into the scrolling area and returns false when the move is refused. Asking for
// the cell that is already current returns true at once, without an event and with a wider
// selection left as it is.
bool TCustomGrid::FocusCell(int col, int row) {
    col = std::clamp(col, fixedCols_, GetColCount() - 1);
    row = std::clamp(row, fixedRows_, GetRowCount() - 1);
    if (col < fixedCols_ || row < fixedRows_) return false;  // all fixed
    if (col == col_ && row == row_) return true;
    if (!SelectCell(col, row)) return false;
    // Remembered first because HideEditor clears editorMode_. The editor has to be closed before
    // col_ and row_ change, since what is typed goes to whichever cell is current at that moment.
    const bool editing = editorMode_;
    HideEditor();
    col_ = col;
    row_ = row;
    anchor_ = TGridRect{col, row, col, row};
    ScrollIntoView();
    Invalidate();
    if (editing || options_.Contains(goAlwaysShowEditor)) ShowEditor();
    return true;
}

void TCustomGrid::ScrollIntoView() {
    if (row_ < topRow_) {
        SetTopRow(row_);
    } else if (row_ >= topRow_ + std::max(1, VisibleRowCount())) {
        // The first top row that shows row_ whole, found by walking back from
        // it once (a step at a time would recount the rows for every step).
        int fixedHeight = 0;
        for (int r = 0; r < fixedRows_; ++r) fixedHeight += rowHeights_[static_cast<size_t>(r)] + gridLineWidth_;
        const int room = ClientHeight() - fixedHeight;
        int top = row_;
        int used = rowHeights_[static_cast<size_t>(row_)];
        while (top > fixedRows_) {
            // With rows of 24, a line of 1 and a room of 95, row 10 needs 24, then 49 with row 9
            // and 74 with row 8; row 7 would make 99, so row 8 becomes the top. A row taller than
            // the room becomes the top row itself.
            const int more = used + rowHeights_[static_cast<size_t>(top - 1)] + gridLineWidth_;
            if (more > room) break;
            used = more;
            --top;
        }
        SetTopRow(top);
    }
    // Moving right goes one column at a time, because the number of columns that fit changes with
    // LeftCol when widths differ. It stops at the latest when col_ is the first scrolling column,
    // which covers a column wider than the grid. OnTopLeftChanged runs for each step.
    if (col_ < leftCol_) SetLeftCol(col_);
    else
        while (col_ >= leftCol_ + std::max(1, VisibleColCount()) && leftCol_ < col_) SetLeftCol(leftCol_ + 1);
}

// ---- editing -------------------------------------------------------------------------

void TCustomGrid::SetEditorMode(bool value) {
    // Asking for the editor is not a guarantee: ShowEditor returns without changing the mode when
    // the options, the cell or CanEditShow forbid it.
    if (value) ShowEditor();
    else HideEditor();
}

// The editor widget is made on first use and then reused for every cell. It never opens together
// with goRowSelect.
void TCustomGrid::ShowEditor() {
    if (!options_.Contains(goEditing) || options_.Contains(goRowSelect)) return;
    if (col_ < fixedCols_ || row_ < fixedRows_) return;
    if (!CanEditShow()) return;
    if (!runtime_->Editor) {
        runtime_->Editor = new TInplaceEdit(*this, Widget());
        runtime_->Editor->setFrame(false);
        // textEdited comes only from the operator's typing, not from setText. The lambda reads
        // col_ and row_ when the text changes, not when it was connected, so one connection serves
        // all cells.
        QObject::connect(runtime_->Editor, &QLineEdit::textEdited, runtime_->Editor, [this](const QString& text) {
            GuardEvent(this, [&] { SetEditText(col_, row_, text.toStdString()); });
        });
    }
    const std::string text = GetEditText(col_, row_);
    // Set before PlaceEditor, which does nothing while the mode is off, and after GetEditText, so
    // a handler that raises there leaves the grid out of edit mode.
    editorMode_ = true;
    {
        QSignalBlocker block(runtime_->Editor);
        runtime_->Editor->setText(QString::fromStdString(text));
    }
    PlaceEditor();
    runtime_->Editor->show();
    // Focus moves into the editor only when the grid already has it; opening the editor from code
    // does not take the focus from another control.
    if (Widget()->hasFocus()) runtime_->Editor->setFocus();
}

// Nothing is committed or undone here: each keystroke has already gone through SetEditText, so
// Escape closes the editor but keeps what was typed.
void TCustomGrid::HideEditor() {
    if (!editorMode_) return;
    editorMode_ = false;
    if (runtime_->Editor) {
        // Read before hide(), because hiding a focused widget makes it lose the focus and the grid
        // would not get it back.
        const bool hadFocus = runtime_->Editor->hasFocus();
        runtime_->Editor->hide();
        if (hadFocus) Widget()->setFocus();
    }
    Invalidate();
}

std::string TCustomGrid::InplaceEditorText() const {
    return editorMode_ && runtime_->Editor ? runtime_->Editor->text().toStdString() : std::string();
}

// Replaces the whole text as if typed. As setText raises no textEdited, SetEditText is called
// directly, once. When the editor cannot be opened, nothing is written.
void TCustomGrid::InplaceEditByUser(const std::string& text) {
    if (!editorMode_) ShowEditor();
    if (!editorMode_ || !runtime_->Editor) return;
    {
        QSignalBlocker block(runtime_->Editor);
        runtime_->Editor->setText(QString::fromStdString(text));
    }
    SetEditText(col_, row_, text);
}

// When the cell is scrolled out of view only the widget is hidden; editorMode_ stays true, so
// scrolling back brings the editor up again.
void TCustomGrid::PlaceEditor() {
    if (!editorMode_ || !runtime_ || !runtime_->Editor) return;
    const TRect r = CellRect(col_, row_);
    if (r.Width() <= 0 || r.Height() <= 0) {
        runtime_->Editor->hide();
        return;
    }
    runtime_->Editor->setGeometry(r.Left, r.Top, r.Width(), r.Height());
    runtime_->Editor->show();
}

std::string TCustomGrid::GetEditText(int col, int row) {
    std::string value;
    if (OnGetEditText) OnGetEditText(*this, col, row, value);
    return value;
}

void TCustomGrid::SetEditText(int col, int row, const std::string& value) {
    if (OnSetEditText) OnSetEditText(*this, col, row, value);
}

// ---- input ------------------------------------------------------------------------------

void TCustomGrid::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // A press near a column edge in the fixed rows starts a resize and returns before the cell
    // handling, so it does not also move the current cell. sizingCol_ of 0 or more marks the drag
    // for DoMouseMove and DoMouseUp.
    if (button == mbLeft && options_.Contains(goColSizing)) {
        // Near the right edge of a column inside the fixed rows: resize it.
        int fixedBottom = 0;
        for (int r = 0; r < fixedRows_; ++r) fixedBottom += rowHeights_[static_cast<size_t>(r)] + gridLineWidth_;
        if (y < fixedBottom) {
            for (int c = 0; c < GetColCount(); ++c) {
                const int left = ColLeft(c);
                if (left < 0) continue;
                const int right = left + colWidths_[static_cast<size_t>(c)];
                if (std::abs(x - right) <= kSizingMargin) {
                    sizingCol_ = c;
                    sizingStart_ = left;
                    TCustomControl::DoMouseDown(button, shift, x, y);
                    return;
                }
            }
        }
    }
    if (button == mbLeft) {
        int c = 0, r = 0;
        if (MouseToCell(x, y, c, r) && c >= fixedCols_ && r >= fixedRows_) {
            if (shift.Contains(ssShift) && options_.Contains(goRangeSelect)) {
                // FocusCell collapses the anchor onto the new cell, so the old corner is saved
                // first and put back only when the move was accepted. An anchor at column 2, row 2
                // and a Shift click on column 4, row 5 select everything between them.
                const TGridRect keep{anchor_.Left, anchor_.Top, anchor_.Left, anchor_.Top};
                if (FocusCell(c, r)) anchor_ = keep;
            } else if (c == col_ && r == row_ && options_.Contains(goEditing)) {
                // A click on the cell that is already current opens the editor; the first click on
                // another cell only moves there.
                ShowEditor();
            } else {
                FocusCell(c, r);
            }
        }
    }
    TCustomControl::DoMouseDown(button, shift, x, y);
}

void TCustomGrid::DoMouseMove(TShiftState shift, int x, int y) {
    // The new width is the distance from the column's left edge, kept since the press: an edge at
    // 65 and the mouse at 165 give 100. Dragging left of the edge gives 0.
    if (sizingCol_ >= 0) SetColWidths(sizingCol_, std::max(0, x - sizingStart_));
    TCustomControl::DoMouseMove(shift, x, y);
}

void TCustomGrid::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (sizingCol_ >= 0) {
        SetColWidths(sizingCol_, std::max(0, x - sizingStart_));
        sizingCol_ = -1;
    }
    TCustomControl::DoMouseUp(button, shift, x, y);
}

// The inherited handling goes first and can take the key by setting it to 0. Here, too, a key set
// to 0 means taken, while one that is left alone can still be used by others. The in-place editor
// calls this method with its navigation keys.
void TCustomGrid::DoKeyDown(uint16_t& key, TShiftState shift) {
    TCustomControl::DoKeyDown(key, shift);
    if (key == 0) return;
    const int page = std::max(1, VisibleRowCount());
    int c = col_, r = row_;
    switch (key) {
        case vk::Up: --r; break;
        case vk::Down: ++r; break;
        case vk::Left:
            if (editorMode_) return;
            --c;
            break;
        case vk::Right:
            if (editorMode_) return;
            ++c;
            break;
        case vk::Prior: r -= page; break;
        case vk::Next: r += page; break;
        case vk::Home:
            if (editorMode_) return;
            c = fixedCols_;
            if (shift.Contains(ssCtrl)) r = fixedRows_;
            break;
        case vk::End:
            if (editorMode_) return;
            c = GetColCount() - 1;
            if (shift.Contains(ssCtrl)) r = GetRowCount() - 1;
            break;
        case vk::Tab:
            // Without goTabs the key is left untouched. With it, Tab runs along the row and wraps:
            // from the last column it goes to the first scrolling column of the next row.
            if (!options_.Contains(goTabs)) return;
            if (shift.Contains(ssShift)) {
                if (--c < fixedCols_) {
                    c = GetColCount() - 1;
                    --r;
                }
            } else if (++c >= GetColCount()) {
                c = fixedCols_;
                ++r;
            }
            break;
        case vk::F2:
            ShowEditor();
            key = 0;
            return;
        case vk::Return:
            if (editorMode_) HideEditor();
            else ShowEditor();
            key = 0;
            return;
        case vk::Escape:
            // Escape is taken only when it closes an editor; otherwise it is left for others.
            if (editorMode_) {
                HideEditor();
                key = 0;
            }
            return;
        default: return;
    }
    key = 0;
    // Page steps can overshoot: row 3 with a page of 8 gives -5 on Prior, which becomes the first
    // scrolling row. The key counts as taken even when the cell does not change.
    if (r < fixedRows_ || r >= GetRowCount() || c < fixedCols_ || c >= GetColCount()) {
        r = std::clamp(r, fixedRows_, GetRowCount() - 1);
        c = std::clamp(c, fixedCols_, GetColCount() - 1);
    }
    FocusCell(c, r);
}

void TCustomGrid::DoKeyPress(char& key) {
    TCustomControl::DoKeyPress(key);
    if (key == 0 || editorMode_ || !options_.Contains(goEditing)) return;
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
    // dropped as control characters.
    if (static_cast<unsigned char>(key) < 0x20) return;
    // Typing on a cell replaces its text.
    ShowEditor();
    // ShowEditor has loaded the cell's old text; this replaces it with the typed character and
    // reports the change.
    if (editorMode_) InplaceEditByUser(std::string(1, key));
    key = 0;
}

// ---- painting ------------------------------------------------------------------------------

void TCustomGrid::Paint() {
    // Clears the whole client area first, then does each shown cell in the order background,
    // contents, lines. The lines come last so that contents drawn slightly too far do not cover
    // them.
    TCanvas& c = Canvas();
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(GetColor());
    c.FillRect(ClientRect());
    const TGridRect sel = GetSelection();
    const bool hasFocus = Focused();
    const auto drawLines = [&](const TRect& r, bool fixed) {
        if (gridLineWidth_ <= 0) return;
        const bool vert = options_.Contains(fixed ? goFixedVertLine : goVertLine);
        const bool horz = options_.Contains(fixed ? goFixedHorzLine : goHorzLine);
        c.Brush().SetColor(fixed ? clBlack : clSilver);
        // Both lines include the corner where they meet. A cell of 0, 0, 64, 24 with a line of 1
        // gets the vertical strip 64, 0, 65, 25 and the horizontal one 0, 24, 65, 25, so no gap is
        // left.
        if (vert) c.FillRect(TRect{r.Right, r.Top, r.Right + gridLineWidth_, r.Bottom + gridLineWidth_});
        if (horz) c.FillRect(TRect{r.Left, r.Bottom, r.Right + gridLineWidth_, r.Bottom + gridLineWidth_});
    };
    const auto paintCell = [&](int col, int row) {
        const TRect r = CellRect(col, row);
        const bool fixed = col < fixedCols_ || row < fixedRows_;
        TGridDrawState state;
        if (fixed) {
            state.Include(gdFixed);
        } else {
            const bool inSel = col >= sel.Left && col <= sel.Right && row >= sel.Top && row <= sel.Bottom;
            const bool current = col == col_ && row == row_;
            if (current && hasFocus) state.Include(gdFocused);
            // The current cell is normally not highlighted although it lies in the selection, so a
            // selection of one cell shows no highlight. goDrawFocusSelected and goRowSelect lift
            // that exception.
            if (inSel && (!current || options_.Contains(goDrawFocusSelected) || options_.Contains(goRowSelect)))
                state.Include(gdSelected);
        }
        // Set anew for each cell, because the highlight colour or an OnDrawCell handler may have
        // changed the canvas font for the cell before.
        c.Font().Assign(Font());
        c.Brush().SetStyle(bsSolid);
        if (state.Contains(gdFixed)) c.Brush().SetColor(fixedColor_);
        else if (state.Contains(gdSelected)) {
            c.Brush().SetColor(clHighlight);
            c.Font().SetColor(clHighlightText);
        } else {
            c.Brush().SetColor(GetColor());
        }
        // Without default drawing the brush and font are still prepared for the handler, but the
        // cell's background is not filled.
        if (defaultDrawing_) c.FillRect(r);
        DrawCell(col, row, r, state);
        drawLines(r, fixed);
    };
    // Rows and columns that are shown: the fixed ones, then from TopRow/LeftCol.
    const std::vector<int> rows = ShownRows(), cols = ShownCols();
    for (int r : rows)
        for (int col : cols) paintCell(col, r);
}

void TCustomGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    if (OnDrawCell) OnDrawCell(*this, col, row, rect, state);
}

// ---- TDrawGrid / TStringGrid --------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TDrawGrid, TCustomGrid)
QMX_END_CLASS()
// clang-format on

TDrawGrid::TDrawGrid(TComponent* owner) : TCustomGrid(owner) {}

// clang-format off
QMX_BEGIN_CLASS(TStringGrid, TDrawGrid)
QMX_END_CLASS()
// clang-format on

TStringGrid::TStringGrid(TComponent* owner) : TDrawGrid(owner) { SizeChanged(0, 0); }

TStringGrid::~TStringGrid() = default;

void TStringGrid::SizeChanged(int oldColCount, int) {
    // Rows are made at their first write; a shrink drops what lies outside.
    // Only fewer columns walk the rows: a grid grown a row at a time stays
    // linear.
    const auto rows = static_cast<size_t>(GetRowCount());
    const auto cols = static_cast<size_t>(GetColCount());
    // cells_ is only ever cut here, not grown, so it may hold fewer rows than RowCount; readers
    // must go through Find.
    if (cells_.size() > rows) cells_.resize(rows);
    if (static_cast<size_t>(oldColCount) > cols)
        for (auto& row : cells_)
            if (row.size() > cols) row.resize(cols);
}

void TStringGrid::CheckCell(int col, int row) const {
    if (col < 0 || row < 0 || col >= GetColCount() || row >= GetRowCount()) CellIndexError(col, row);
}

// Returns the cell for writing and makes its row if needed. An empty row vector means never
// written; a short one was written before columns were added, and its new cells start empty rather
// than from the source, as Text also reports them. The reference holds only until cells_ or the
// row is resized.
TStringGrid::TCell& TStringGrid::Stored(int col, int row) {
    CheckCell(col, row);
    const auto r = static_cast<size_t>(row);
    // Rows added on the way to this one stay empty and so still count as never written.
    if (cells_.size() <= r) cells_.resize(r + 1);
    auto& cells = cells_[r];
    if (cells.empty()) {
        cells.resize(static_cast<size_t>(GetColCount()));
        // The row's computed texts become its stored ones.
        if (source_)
            for (int c = 0; c < GetColCount(); ++c) cells[static_cast<size_t>(c)].Text = source_(c, row);
    } else if (cells.size() < static_cast<size_t>(GetColCount())) {
        cells.resize(static_cast<size_t>(GetColCount()));
    }
    return cells[static_cast<size_t>(col)];
}

// Looks without creating: an index outside the grid raises, while a cell inside it that has no
// storage yet gives nullptr.
const TStringGrid::TCell* TStringGrid::Find(int col, int row) const {
    CheckCell(col, row);
    const auto r = static_cast<size_t>(row);
    if (r >= cells_.size() || static_cast<size_t>(col) >= cells_[r].size()) return nullptr;
    return &cells_[r][static_cast<size_t>(col)];
}

// Stored text wins, and a written row never goes back to the source. If a row was written with 3
// columns and the grid then grew to 5, columns 3 and 4 read as empty even when a source is set.
std::string TStringGrid::Text(int col, int row) const {
    if (const TCell* cell = Find(col, row)) return cell->Text;
    const auto r = static_cast<size_t>(row);
    if (r < cells_.size() && !cells_[r].empty()) return std::string();  // a written row's new column
    return source_ ? source_(col, row) : std::string();
}

std::string TStringGrid::Cells(int col, int row) const { return Text(col, row); }

void TStringGrid::SetCells(int col, int row, const std::string& value) {
    if (const TCell* found = Find(col, row)) {
        // An equal text is not written, so putting an empty string into an unwritten row of a grid
        // without a source takes no storage.
        if (found->Text == value) return;
    } else if (Text(col, row) == value) {
        // The source already gives this text, but the data behind it may
        // have changed since the cell was painted: the picture is made again.
        if (source_) Invalidate();
        return;
    }
    // The first differing write makes the whole row a stored one: its other columns keep the texts
    // the source gave at this moment.
    Stored(col, row).Text = value;
    Invalidate();
}

TObject* TStringGrid::Objects(int col, int row) const {
    const TCell* cell = Find(col, row);
    return cell ? cell->Object : nullptr;
}

void TStringGrid::SetObjects(int col, int row, TObject* value) {
    // Clearing an object that was never set must not create the row, which would also freeze the
    // source's texts. Find still checks the indexes in this case.
    if (!value && !Find(col, row)) return;
    Stored(col, row).Object = value;
}

// Affects only rows that were never written; the others keep their texts until ForgetRows drops
// them. An empty source makes the unwritten rows read as empty.
void TStringGrid::SetCellSource(TGridCellSource source) {
    source_ = std::move(source);
    Invalidate();
}

// Drops the texts and objects of the rows from first on, which then read from the source again, or
// as empty without one. A negative first drops all rows.
void TStringGrid::ForgetRows(int first) {
    const auto keep = static_cast<size_t>(std::max(first, 0));
    if (cells_.size() <= keep) return;
    cells_.resize(keep);
    Invalidate();
}

// Counts rows with storage, not the length of cells_: a write to row 9 alone leaves 10 entries but
// a count of 1.
int TStringGrid::WrittenRows() const {
    return static_cast<int>(std::count_if(cells_.begin(), cells_.end(), [](const auto& row) { return !row.empty(); }));
}

// Clears texts only, in fixed rows too, and leaves the objects in place. The range is cut to the
// existing columns; a first beyond last clears nothing.
void TStringGrid::ClearColumns(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, GetColCount() - 1);
    if (source_) {
        // Rows never written show the source's texts: each becomes a written one.
        for (int r = 0; r < GetRowCount(); ++r)
            for (int c = first; c <= last; ++c) SetCells(c, r, std::string());
        return;
    }
    // Without a source, unwritten rows are empty already, so only stored ones are walked, and the
    // grid repaints only if some text was really there.
    bool changed = false;
    for (auto& row : cells_)
        for (int c = first; c <= last && static_cast<size_t>(c) < row.size(); ++c) {
            std::string& text = row[static_cast<size_t>(c)].Text;
            changed = changed || !text.empty();
            text.clear();
        }
    if (changed) Invalidate();
}

// The text goes in two pixels from the cell's corner, over the background Paint has filled.
// OnDrawCell runs afterwards and can paint over it; with default drawing off, the handler alone
// draws the contents.
void TStringGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    if (GetDefaultDrawing()) Canvas().TextRect(rect, rect.Left + 2, rect.Top + 2, Text(col, row));
    TDrawGrid::DrawCell(col, row, rect, state);
}

// The handler starts from the cell's text and may change it, where the base class would hand it an
// empty string.
std::string TStringGrid::GetEditText(int col, int row) {
    std::string value = Text(col, row);
    if (OnGetEditText) OnGetEditText(*this, col, row, value);
    return value;
}

void TStringGrid::SetEditText(int col, int row, const std::string& value) {
    // Stored before the event runs, so a handler that reads Cells finds the new text. Unlike
    // SetCells this does not compare first: any edit makes the row a written one.
    Stored(col, row).Text = value;
    Invalidate();
    TDrawGrid::SetEditText(col, row, value);
}

}  // namespace qmx
