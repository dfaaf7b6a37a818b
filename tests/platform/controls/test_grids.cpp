#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/controls/forms.h"
#include "platform/controls/grids.h"
#include "platform/controls/test_input.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

class GridsTest : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureGuiSession(); }
};

struct GridFixture {
    TComponent owner{nullptr};
    TStringGrid* grid = new TStringGrid(&owner);
    GridFixture(int cols, int rows, int width = 400, int height = 200) {
        grid->SetBounds(0, 0, width, height);
        grid->SetColCount(cols);
        grid->SetRowCount(rows);
        grid->SetDefaultColWidth(50);
        grid->SetDefaultRowHeight(20);
    }
};

TEST_F(GridsTest, CellModelFollowsTheGridSize) {
    GridFixture f(3, 4);
    f.grid->SetCells(0, 0, "Nr");
    f.grid->SetCells(2, 3, "1.234");
    TObject marker;
    f.grid->SetObjects(1, 2, &marker);
    f.grid->SetRowCount(10);
    f.grid->SetColCount(5);
    EXPECT_EQ(f.grid->Cells(0, 0), "Nr");
    EXPECT_EQ(f.grid->Cells(2, 3), "1.234");
    EXPECT_EQ(f.grid->Objects(1, 2), &marker);
    EXPECT_EQ(f.grid->Cells(4, 9), "");
    f.grid->SetRowCount(3);  // rows beyond go
    EXPECT_THROW(f.grid->Cells(2, 3), EListError);
    EXPECT_THROW(f.grid->SetCells(-1, 0, "x"), EListError);
    EXPECT_THROW(f.grid->SetFixedRows(3), EInvalidOperation);
    f.grid->SetColWidths(1, 80);
    EXPECT_EQ(f.grid->ColWidths(1), 80);
    EXPECT_EQ(f.grid->ColWidths(2), 50);
    f.grid->SetDefaultColWidth(40);  // resets every column
    EXPECT_EQ(f.grid->ColWidths(1), 40);
}

TEST_F(GridsTest, OwnerDrawGetsEveryVisibleCellWithItsRectAndState) {
    GridFixture f(3, 20, 200, 100);  // 4 rows of 21 pixels fit (the fifth partly)
    f.grid->SetColWidths(1, 60);
    std::map<std::pair<int, int>, std::pair<TRect, TGridDrawState>> seen;
    f.grid->OnDrawCell = [&](TObject& sender, int c, int r, const TRect& rect, TGridDrawState state) {
        EXPECT_EQ(&sender, f.grid);
        seen[{c, r}] = {rect, state};
    };
    f.grid->SetSelection(TGridRect{1, 2, 2, 3});
    TImageCanvas canvas(200, 100);
    f.grid->PaintTo(canvas);
    const int clientH = f.grid->ClientHeight();
    std::set<int> rowsSeen;
    for (const auto& [cell, v] : seen) rowsSeen.insert(cell.second);
    for (int r : rowsSeen) EXPECT_LT(f.grid->CellRect(0, r).Top, clientH);
    EXPECT_EQ(seen.size(), 3 * rowsSeen.size());
    EXPECT_EQ(seen.at({0, 0}).first, (TRect{0, 0, 50, 20}));
    EXPECT_EQ(seen.at({1, 2}).first, (TRect{51, 42, 111, 62}));
    EXPECT_EQ(seen.at({2, 1}).first, (TRect{112, 21, 162, 41}));
    EXPECT_TRUE(seen.at({0, 3}).second.Contains(gdFixed));
    EXPECT_TRUE(seen.at({2, 0}).second.Contains(gdFixed));
    EXPECT_FALSE(seen.at({1, 1}).second.Contains(gdFixed));
    // The current cell (1,2) is not drawn selected; the rest of the range is.
    EXPECT_FALSE(seen.at({1, 2}).second.Contains(gdSelected));
    EXPECT_TRUE(seen.at({2, 3}).second.Contains(gdSelected));
    EXPECT_FALSE(seen.at({1, 1}).second.Contains(gdSelected));

    // Scrolling moves the scrollable rows under the fixed one.
    seen.clear();
    f.grid->SetTopRow(10);
    f.grid->PaintTo(canvas);
    EXPECT_EQ(seen.at({1, 10}).first.Top, 21);
    EXPECT_EQ(seen.count({1, 1}), 0u);
    EXPECT_EQ(seen.at({1, 0}).first.Top, 0);
}

TEST_F(GridsTest, DefaultDrawingFillsCellsAndOwnerDrawCanPaintOverThem) {
    GridFixture f(2, 3, 101, 62);
    f.grid->SetColor(clWhite);
    f.grid->SetFixedColor(RGB(0xDD, 0xDD, 0xDD));
    f.grid->OnDrawCell = [&](TObject&, int c, int r, const TRect& rect, TGridDrawState) {
        if (c == 1 && r == 2) {
            f.grid->Canvas().Brush().SetColor(clBlue);
            f.grid->Canvas().FillRect(rect);
        }
    };
    TImageCanvas canvas(101, 62);
    f.grid->PaintTo(canvas);
    EXPECT_EQ(canvas.GetPixel(10, 5), RGB(0xDD, 0xDD, 0xDD));  // fixed row
    EXPECT_EQ(canvas.GetPixel(60, 30), clWhite);  // plain cell
    EXPECT_EQ(canvas.GetPixel(60, 50), clBlue);  // owner-drawn
    EXPECT_EQ(canvas.GetPixel(60, 41), ColorToRGB(clSilver));  // grid line between plain cells
    EXPECT_EQ(canvas.GetPixel(50, 30), clBlack);  // line of the fixed column
    EXPECT_EQ(canvas.CountPixels(clBlue), 50 * 20);
}

TEST_F(GridsTest, SelectCellMayRefuseAndMouseAndKeysMoveTheCurrentCell) {
    GridFixture f(4, 6);
    std::vector<std::tuple<int, int>> asked;
    bool allow = true;
    f.grid->OnSelectCell = [&](TObject&, int c, int r, bool& can) {
        asked.emplace_back(c, r);
        can = allow;
    };
    f.grid->SetRow(3);  // from code it asks too
    EXPECT_EQ(f.grid->GetRow(), 3);
    allow = false;
    f.grid->SetCol(2);
    EXPECT_EQ(f.grid->GetCol(), 1);
    allow = true;
    const TRect r = f.grid->CellRect(2, 4);
    f.grid->DoMouseDown(mbLeft, TShiftState{}, r.Left + 3, r.Top + 3);
    EXPECT_EQ(f.grid->GetCol(), 2);
    EXPECT_EQ(f.grid->GetRow(), 4);
    f.grid->DoMouseDown(mbLeft, TShiftState{}, 5, 5);  // a fixed cell: nothing
    EXPECT_EQ(f.grid->GetCol(), 2);
    uint16_t key = vk::Down;
    f.grid->DoKeyDown(key, TShiftState{});
    EXPECT_EQ(key, 0);
    EXPECT_EQ(f.grid->GetRow(), 5);
    key = vk::Down;
    f.grid->DoKeyDown(key, TShiftState{});  // stays on the last row
    EXPECT_EQ(f.grid->GetRow(), 5);
    EXPECT_EQ(asked.size(), 4u);

    f.grid->SetOptions(f.grid->GetOptions() + TGridOptions{goRowSelect});
    const TGridRect sel = f.grid->GetSelection();
    EXPECT_EQ(sel, (TGridRect{1, 5, 3, 5}));
}

TEST_F(GridsTest, InPlaceEditCommitsEveryChangeThroughOnSetEditText) {
    GridFixture f(2, 4);
    f.grid->SetCells(1, 2, "12.5");
    std::vector<std::string> committed;
    f.grid->OnSetEditText = [&](TObject&, int c, int r, const std::string& v) {
        EXPECT_EQ(c, 1);
        EXPECT_EQ(r, 2);
        committed.push_back(v);
    };
    f.grid->OnGetEditText = [&](TObject&, int, int, std::string& v) { v += " mm"; };
    f.grid->SetRow(2);
    f.grid->ShowEditor();  // not editable yet
    EXPECT_FALSE(f.grid->GetEditorMode());

    f.grid->SetOptions(f.grid->GetOptions() + TGridOptions{goEditing});
    uint16_t key = vk::F2;
    f.grid->DoKeyDown(key, TShiftState{});
    EXPECT_TRUE(f.grid->GetEditorMode());
    EXPECT_EQ(f.grid->InplaceEditorText(), "12.5 mm");
    f.grid->InplaceEditByUser("13");
    f.grid->InplaceEditByUser("13.7");
    EXPECT_EQ(committed, (std::vector<std::string>{"13", "13.7"}));
    EXPECT_EQ(f.grid->Cells(1, 2), "13.7");
    key = vk::Return;
    f.grid->DoKeyDown(key, TShiftState{});
    EXPECT_FALSE(f.grid->GetEditorMode());

    // Typing a character on a cell starts the editor with it.
    committed.clear();
    f.grid->OnGetEditText = nullptr;
    char ch = '7';
    f.grid->DoKeyPress(ch);
    EXPECT_EQ(ch, 0);
    EXPECT_EQ(committed, std::vector<std::string>{"7"});
    EXPECT_EQ(f.grid->Cells(1, 2), "7");
}

TEST_F(GridsTest, ColumnSizingByDraggingTheHeaderEdge) {
    GridFixture f(3, 3);
    f.grid->SetOptions(f.grid->GetOptions() + TGridOptions{goColSizing});
    f.grid->DoMouseDown(mbLeft, TShiftState{}, 50, 5);  // the right edge of column 0
    f.grid->DoMouseMove(TShiftState{ssLeft}, 70, 5);
    f.grid->DoMouseUp(mbLeft, TShiftState{}, 80, 5);
    EXPECT_EQ(f.grid->ColWidths(0), 80);
    EXPECT_EQ(f.grid->ColWidths(1), 50);
}

TEST_F(GridsTest, PublishedGridProperties) {
    GridFixture f(2, 2);
    SetOrdProp(*f.grid, "ColCount", 6);
    SetSetProp(*f.grid, "Options", "goFixedHorzLine,goEditing,goTabs");
    EXPECT_EQ(f.grid->GetColCount(), 6);
    EXPECT_TRUE(f.grid->GetOptions().Contains(goTabs));
    EXPECT_FALSE(f.grid->GetOptions().Contains(goVertLine));
    EXPECT_TRUE(f.grid->InheritsFrom("TDrawGrid"));
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

// A grid that computes its cells: it may refuse the editor, sees the
// editor's last text when it closes and counts scrolling.
class TComputedGrid : public TDrawGrid {
public:
    using TDrawGrid::TDrawGrid;
    bool AllowEditor = true;
    int TopLeftChanges = 0;
    std::vector<std::string> ClosedWith;
    void HideEditor() override {
        const bool was = GetEditorMode();
        const std::string text = InplaceEditorText();
        TDrawGrid::HideEditor();
        if (was) ClosedWith.push_back(text);
    }

protected:
    bool CanEditShow() override { return AllowEditor; }
    void TopLeftChanged() override {
        ++TopLeftChanges;
        TDrawGrid::TopLeftChanged();
    }
};

TEST_F(GridsTest, ComputedGridHooksDecideTheEditorAndFollowScrolling) {
    TComponent owner{nullptr};
    auto* g = new TComputedGrid(&owner);
    g->SetBounds(0, 0, 200, 100);
    g->SetColCount(3);
    g->SetRowCount(30);
    g->SetDefaultRowHeight(20);
    TGridOptions options = g->GetOptions();
    options.Include(goEditing);
    g->SetOptions(options);
    int events = 0;
    g->OnTopLeftChanged = [&](TObject&) { ++events; };

    g->AllowEditor = false;
    uint16_t f2 = vk::F2;
    g->DoKeyDown(f2, {});
    EXPECT_FALSE(g->GetEditorMode());
    char typed = '7';
    g->DoKeyPress(typed);  // typing does not open it either
    EXPECT_FALSE(g->GetEditorMode());

    g->AllowEditor = true;
    g->InplaceEditByUser("42");
    ASSERT_TRUE(g->GetEditorMode());
    uint16_t down = vk::Down;
    g->DoKeyDown(down, {});  // moving on closes it on the old cell first
    ASSERT_EQ(g->ClosedWith.size(), 1u);
    EXPECT_EQ(g->ClosedWith[0], "42");

    g->SetTopRow(12);
    EXPECT_EQ(g->TopLeftChanges, 1);
    EXPECT_EQ(events, 1);  // the base still fires the event
}

TEST_F(GridsTest, ALongGridPaintsOnlyTheCellsInViewAndScrollsToItsEnd) {
    // Independent of the row count: the rows that fit in 100 pixels.
    for (int rows : {50, 100000}) {
        SCOPED_TRACE(rows);
        GridFixture f(3, rows, 200, 100);
        int drawn = 0;
        std::set<int> rowsSeen;
        f.grid->OnDrawCell = [&](TObject&, int, int r, const TRect&, TGridDrawState) {
            ++drawn;
            rowsSeen.insert(r);
        };
        TImageCanvas canvas(200, 100);
        f.grid->PaintTo(canvas);
        EXPECT_EQ(rowsSeen, (std::set<int>{0, 1, 2, 3, 4}));
        EXPECT_EQ(drawn, 15);

        // The last row becomes current: it shows whole at the bottom.
        f.grid->SetRow(rows - 1);
        const TRect last = f.grid->CellRect(1, rows - 1);
        ASSERT_GT(last.Height(), 0);
        EXPECT_LE(last.Bottom, f.grid->ClientHeight());
        EXPECT_GT(last.Bottom + 21, f.grid->ClientHeight());  // no room for one more
        int c = 0, r = 0;
        ASSERT_TRUE(f.grid->MouseToCell(last.Left + 3, last.Top + 3, c, r));
        EXPECT_EQ(r, rows - 1);
    }
}

// A grid of computed rows: only the cells shown (or read) are made; written
// cells win over the source, a written row keeps the source's texts of its
// other cells, and dropping the source empties the cells never written.
TEST_F(GridsTest, ACellSourceMakesOnlyTheCellsShownAndWrittenCellsWin) {
    GridFixture f(3, 1000000, 200, 100);
    f.grid->SetCells(0, 0, "Nr");
    std::set<std::pair<int, int>> asked;
    f.grid->SetCellSource([&](int c, int r) {
        asked.insert({c, r});
        return std::to_string(c) + ":" + std::to_string(r);
    });
    TImageCanvas canvas(200, 100);
    f.grid->PaintTo(canvas);
    // Rows 1-4 shown (row 0 is written): 12 cells, whatever the row count.
    EXPECT_EQ(asked.size(), 12u);
    for (const auto& [c, r] : asked) EXPECT_TRUE(r >= 1 && r <= 4) << r;
    EXPECT_EQ(f.grid->Cells(0, 0), "Nr");
    EXPECT_EQ(f.grid->Cells(2, 999999), "2:999999");
    f.grid->SetCells(1, 500000, "edited");
    EXPECT_EQ(f.grid->Cells(1, 500000), "edited");
    EXPECT_EQ(f.grid->Cells(0, 500000), "0:500000");
    f.grid->SetCellSource(nullptr);
    EXPECT_EQ(f.grid->Cells(2, 999999), "");
    EXPECT_EQ(f.grid->Cells(1, 500000), "edited");
    EXPECT_EQ(f.grid->Cells(0, 500000), "0:500000");  // taken when its row was written
    EXPECT_THROW(f.grid->Cells(0, 1000000), EListError);
}

// A computed cell whose data changed after it was painted: writing the text
// the source now gives shows it (the window is painted again, not merely
// uncovered with its old picture).
TEST_F(GridsTest, WritingTheSourcesNewTextIntoAPaintedCellShowsIt) {
    TApplication app;
    auto* form = new TForm(&app);
    form->SetBounds(0, 0, 300, 200);
    auto* grid = new TStringGrid(form);
    grid->SetParent(form);
    grid->SetBounds(0, 0, 250, 150);
    grid->SetColCount(3);
    grid->SetRowCount(3);
    std::map<std::pair<int, int>, std::string> painted;
    grid->OnDrawCell = [&](TObject&, int c, int r, const TRect&, TGridDrawState) { painted[{c, r}] = grid->Cells(c, r); };
    std::string data;  // what the source reads, changed behind the grid's back
    grid->SetCellSource([&](int c, int r) { return c == 2 && r == 1 ? data : std::string(); });
    form->Show();
    test_input::ProcessEvents();
    test_input::SendExpose(*grid);
    ASSERT_EQ(painted.count(std::make_pair(2, 1)), 1u);
    EXPECT_EQ(painted[std::make_pair(2, 1)], "");

    data = "-0.7";
    grid->SetCells(2, 1, "-0.7");
    test_input::ProcessEvents();
    test_input::SendExpose(*grid);
    EXPECT_EQ(painted[std::make_pair(2, 1)], "-0.7");
    EXPECT_EQ(grid->WrittenRows(), 0);  // still the source's cell
}

// Clearing columns empties exactly their cells in every row, written or
// computed, and leaves the other columns' texts and objects as they were.
TEST_F(GridsTest, ClearColumnsEmptiesThoseColumnsOfEveryRowAndNothingElse) {
    for (const bool withSource : {false, true}) {
        GridFixture f(5, 2000);
        TObject marker;
        f.grid->SetCells(0, 0, "Nr");
        f.grid->SetCells(3, 0, "note");
        f.grid->SetCells(1, 7, "0.5");
        f.grid->SetCells(4, 7, "kept");
        f.grid->SetObjects(2, 1500, &marker);
        f.grid->SetCells(2, 1999, "last");
        if (withSource) f.grid->SetCellSource([](int c, int r) { return std::to_string(c) + ":" + std::to_string(r); });
        f.grid->ClearColumns(1, 3);
        // Row 1234 was never written: with a source its other cells show the source's texts.
        auto expected = [&](int c, int r) -> std::string {
            if (c >= 1 && c <= 3) return "";
            if (r == 0 && c == 0) return "Nr";
            if (r == 7 && c == 4) return "kept";
            if (r == 1234 && withSource) return std::to_string(c) + ":1234";
            return "";
        };
        for (int r : {0, 7, 1234, 1500, 1999})
            for (int c = 0; c < 5; ++c)
                EXPECT_EQ(f.grid->Cells(c, r), expected(c, r)) << "column " << c << " row " << r << " source " << withSource;
        EXPECT_EQ(f.grid->Objects(2, 1500), &marker);
        // Columns beyond the grid are ignored.
        f.grid->ClearColumns(-2, 9);
        EXPECT_EQ(f.grid->Cells(0, 0), "");
        EXPECT_EQ(f.grid->Cells(4, 7), "");
    }
}

}  // namespace
}  // namespace qmx
