/*
 * Drives a spreadsheet-like chart grid through its public calls, keys and simulated mouse events,
 * and checks the cell texts, the series' points and the dialogs that result. The base fixture
 * builds a form with a chart and a grid; a test adds series, sets which columns show, binds the
 * grid and then edits it, addressing point i as row kGridHeadRows + i. Messages and colour choices
 * come from a scripted dialog object, whose answers have to be queued before the action that asks
 * for them. A second fixture reaches the same grid through the chart editor's data tab, with an
 * in-memory clipboard. Tests that loop over cases free their series at the end of a case, because
 * the column numbers they use depend on which series the chart holds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "charts/canvas/utilities.h"
#include "charts/editor/chart_editor.h"
#include "charts/editor/chart_grid_p.h"
#include "charts/editor/chart_grid_page_p.h"
#include "charts/editor/plot3d_page.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "charts/series/bar_series.h"
#include "charts/series/surface_series.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/clipboard.h"
#include "platform/graphics/memory_clipboard.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

// Row 0 holds the series titles and row 1 the column captions, so points start below them. Three
// points give five rows, which makes this 2 and puts point 1 in row 3.
constexpr int kGridHeadRows = TChartGridLayout::H;

// Common ground for the grid tests. Form, chart, grid and series are created with new and handed
// to an owner in their constructor (the app or the form), which is why there is no destructor
// here. A test that deletes the chart or the grid itself also sets the member to null.
struct ChartGridTest : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    ChartGridTest() {
        form = new TForm(&app);
        form->SetBounds(0, 0, 600, 400);
        chart = new TChart(form);
        chart->SetName("Chart1");
        chart->SetParent(form);
        chart->SetBounds(0, 0, 300, 200);
        grid = new TChartGrid(form);
        grid->SetParent(form);
        grid->SetBounds(0, 200, 560, 190);
        // Routes the grid's messages and colour choices to the script, so a test can run without
        // an operator and can count what was asked.
        grid->Dialogs = &dialogs;
    }
    // Attaches a line series before filling it. The loop runs over x, so y needs at least as many
    // values.
    TLineSeries& Line(const std::vector<double>& x, const std::vector<double>& y) {
        auto* s = new TLineSeries(form);
        s->SetName("Series" + std::to_string(++made));
        chart->AttachSeries(*s);
        for (size_t i = 0; i < x.size(); ++i) s->AddPointXY(x[i], y[i]);
        return *s;
    }
    // Fills an n by n surface with Z in the outer loop, so the point at column x and row z has
    // index z * n + x. The value encodes its position: z = 1 and x = 2 gives 10 * 2 + 2 + 1 = 23,
    // at index 5 when n is 3. A cell showing the wrong point is thereby recognisable from its
    // number.
    TChartSeries& Surface(double x0, double z0, int n) {
        auto* s = new TSurfaceSeries(form);
        s->SetName("Surface" + std::to_string(++made));
        chart->AttachSeries(*s);
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) s->AddPointXYZ(x0 + x, 10 * (z + 1) + x + 1, z0 + z);
        return *s;
    }
    // Looping tests call this again with the same chart but new series; the explicit recalculation
    // means the column and row counts do not depend on SetChart noticing a difference.
    void Bind() {
        grid->SetChart(chart);
        grid->RecalcDimensions();
    }

    // Reads the texts from the layout rather than from painted pixels. The index column is
    // included, so an expected row starts with the "#" caption or the point's number.
    std::vector<std::string> RowTexts(int row) const {
        std::vector<std::string> out;
        for (int c = 0; c < grid->GetColCount(); ++c) out.push_back(grid->Layout().CellText(c, row));
        return out;
    }
    // Types text into a cell and leaves it, as the operator does.
    void Type(int col, int row, const std::string& text) {
        // The cursor has to be placed first, because the edit works on the current cell.
        // InplaceEditByUser opens the editor by itself, and passing false to EndCellEdit keeps the
        // edit instead of cancelling it.
        grid->SetCol(col);
        grid->SetRow(row);
        grid->InplaceEditByUser(text);
        grid->EndCellEdit(false);
    }
    // Calls the key handler directly, so neither keyboard focus nor a shown form is needed.
    void Key(uint16_t key, TShiftState shift = {}) { grid->DoKeyDown(key, shift); }

    TApplication app;
    // Answers are consumed by the requests that follow, Requests keeps what was asked, and
    // Failures being empty at the end of a test shows that script and requests matched.
    TScriptedDialogs dialogs;
    TForm* form;
    TChart* chart;
    TChartGrid* grid;
    // Shared by Line and Surface and not reset when a series is deleted, so names stay distinct
    // within a test.
    int made = 0;
};

using GridRowTexts = std::vector<std::string>;

// ---- layout and cell texts ----------------------------------------------------------------------

TEST_F(ChartGridTest, ColumnsFollowTheShownColumnsAndTheXValues) {
    // One combination of show options together with the captions it has to produce.
    struct Case {
        const char* name;
        std::vector<double> x;
        bool colors, labels;
        TChartGridShow showX;
        GridRowTexts titles;  // row 1
    };
    // With cgsAuto the X column depends on the values: 0, 1, 2 merely repeat the point index and
    // stay hidden, while 0, 10, 20 get a column. cgsYes and cgsNo override that in either
    // direction.
    const Case cases[] = {
        {"labels, plain X", {0, 1, 2}, false, true, cgsAuto, {"#", "Text", "Y"}},
        {"labels, X 0 10 20", {0, 10, 20}, false, true, cgsAuto, {"#", "Text", "X", "Y"}},
        {"X forced", {0, 1, 2}, false, false, cgsYes, {"#", "X", "Y"}},
        {"X refused", {0, 10, 20}, false, false, cgsNo, {"#", "Y"}},
        {"colours and labels", {0, 1, 2}, true, true, cgsAuto, {"#", "Colors", "Text", "Y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* s = &Line(c.x, {5, 6, 7});
        grid->SetShowColors(c.colors);
        grid->SetShowLabels(c.labels);
        grid->SetShowXValues(c.showX);
        Bind();
        EXPECT_EQ(RowTexts(1), c.titles);
        EXPECT_EQ(grid->GetRowCount(), kGridHeadRows + 3);
        EXPECT_EQ(grid->GetFixedRows(), 2);
        // The index column counts from zero, so the third point reads "2".
        EXPECT_EQ(grid->Layout().CellText(0, kGridHeadRows + 2), "2");
        // The series' block starts after the index, colours and labels.
        const int first = 1 + (c.colors ? 1 : 0) + (c.labels ? 1 : 0);
        // The title stands over the first column of the block, which is X when X is shown. For "X
        // forced" first is 1, the X column, while the Y values are in column 2.
        EXPECT_EQ(grid->Layout().CellText(first, 0), SeriesTitleOrName(*s));
        // Y closes the block, so the last column in the row of point 1 holds 6 whether or not X,
        // colours or labels are shown.
        EXPECT_EQ(grid->Layout().CellText(grid->GetColCount() - 1, kGridHeadRows + 1), "6");
        // The next case counts columns from scratch and would find this series' block as well if
        // it stayed attached.
        delete s;
    }
}

TEST_F(ChartGridTest, PartExampleThreePointsWithLabels) {
    TLineSeries& s = Line({0, 1, 2}, {1.5, 1234.25, -3});
    s.SetPointLabel(1, "mid");
    // Fixes the separators, so that "1,234.25" does not depend on the locale of the machine
    // running the test.
    grid->SetFormatSettings(TFormatSettings::Invariant());
    Bind();
    EXPECT_EQ(grid->GetColCount(), 3);
    EXPECT_EQ(grid->GetRowCount(), 5);
    EXPECT_EQ(RowTexts(1), (GridRowTexts{"#", "Text", "Y"}));
    EXPECT_EQ(RowTexts(2), (GridRowTexts{"0", "", "1.5"}));
    EXPECT_EQ(RowTexts(3), (GridRowTexts{"1", "mid", "1,234.25"}));
    EXPECT_EQ(RowTexts(4), (GridRowTexts{"2", "", "-3"}));
    // Binding puts the cursor on the first point and on the first column after the index.
    EXPECT_EQ(grid->GetCol(), 1);
    EXPECT_EQ(grid->GetRow(), kGridHeadRows);
}

// ---- typing ------------------------------------------------------------------------------------------

TEST_F(ChartGridTest, TypingBeyondASeriesAppendsNullPointsAndStoresTheValue) {
    Line({0, 1, 2, 3, 4}, {1, 2, 3, 4, 5});
    // Two points shorter than the first series. The grid has a row for point 4 only because the
    // first series reaches that far, and this series' cell there is blank.
    TLineSeries& second = Line({0, 1, 2}, {7, 8, 9});
    grid->SetShowLabels(false);
    Bind();
    ASSERT_EQ(grid->GetRowCount(), kGridHeadRows + 5);
    EXPECT_EQ(grid->Layout().CellText(2, kGridHeadRows + 4), "");
    // Column 2 is the second series, as labels are off and both X columns are hidden. Storing a
    // value at index 4 of a series with three points takes two new ones: point 3 fills the gap as
    // a null point and point 4 receives the 5.
    Type(2, kGridHeadRows + 4, "5");
    ASSERT_EQ(second.PointCount(), 5);
    EXPECT_TRUE(second.IsNullPoint(3));
    EXPECT_TRUE(second.IsNullPoint(4) == false);
    EXPECT_EQ(second.YValueAt(4), 5);
    // The stored colour stays at the default marker instead of a copy of the series colour, so the
    // effective colour checked next is taken from the series.
    EXPECT_EQ(second.GetStoredPointColor(4), clDefault);
    EXPECT_EQ(second.PointColor(4), second.GetSeriesColor());
    EXPECT_TRUE(second.HasOwnPoints);
}

TEST_F(ChartGridTest, ClearingMakesANullPointAndTypingRestoresItsColour) {
    TLineSeries& s = Line({0, 1, 2}, {7, 8, 9});
    grid->SetShowLabels(false);
    Bind();
    int applied = 0;
    grid->OnSetEditText = [&](TObject&, int, int, const std::string&) { ++applied; };
    grid->SetCol(1);
    grid->SetRow(kGridHeadRows + 1);
    // Numbers are stored while they are typed, but a blank is acted on only when the edit ends;
    // otherwise clearing a cell to type a new number would make the point null in between.
    grid->InplaceEditByUser("");
    EXPECT_FALSE(s.IsNullPoint(1));  // a blank while still editing changes nothing
    grid->EndCellEdit(false);
    EXPECT_TRUE(s.IsNullPoint(1));
    EXPECT_GT(applied, 0);
    // A null point starts its edit empty, and typing gives it its colour back.
    grid->StartCellEdit();
    EXPECT_TRUE(grid->EditingNewPoint());
    EXPECT_EQ(grid->InplaceEditorText(), "");
    grid->InplaceEditByUser("4");
    grid->EndCellEdit(false);
    EXPECT_FALSE(s.IsNullPoint(1));
    // Null is expressed through the stored colour, so bringing the point back means returning that
    // colour to the default as well as storing the value.
    EXPECT_EQ(s.GetStoredPointColor(1), clDefault);
    EXPECT_EQ(s.YValueAt(1), 4);
}

TEST_F(ChartGridTest, TextThatIsNoNumberChangesNothing) {
    TLineSeries& s = Line({0, 1}, {7, 8});
    grid->SetShowLabels(false);
    Bind();
    for (const char* text : {"abc", "1.2.3", "--"}) {
        SCOPED_TRACE(text);
        // Two answers for each text, one for each of the two Type calls below.
        dialogs.AnswerMessage(mrOk).AnswerMessage(mrOk);  // each refused aloud
        EXPECT_NO_THROW(Type(1, kGridHeadRows + 1, text));
        EXPECT_NO_THROW(Type(1, kGridHeadRows + 5, text));  // beyond the points: none appended
        EXPECT_EQ(s.PointCount(), 2);
        EXPECT_EQ(s.YValueAt(1), 8);
        EXPECT_FALSE(s.IsNullPoint(1));
    }
}

// The grid stores what is typed as it is typed, so a text refused at the
// end has passed through numbers ("-1.5abc" through -1.5, "1e400" through
// 1e40): the cell goes back to what it held before the edit, the points
// appended for it go again, and the operator is told. A whole finite
// number is taken as typed.
TEST_F(ChartGridTest, TypedTextIsTakenWholeOrTheCellStaysAsItWas) {
    // One text typed at one kind of point, with the outcome expected once the edit has ended.
    struct Case {
        const char* text;
        int point;  // 1: the point holding 8; 2: a null point; 4: beyond the points
        bool taken;
        double value;  // the point's value afterwards
    } cases[] = {
        {"-1.5abc", 1, false, 8},  {"1e400", 1, false, 8},    {"-1e400", 1, false, 8}, {"12 3", 1, false, 8},
        {"-1.5abc", 2, false, 0},  {"1e400", 4, false, 0},    {"-1.5", 1, true, -1.5}, {"1e40", 1, true, 1e40},
        {" 2.25 ", 2, true, 2.25}, {"1e300", 4, true, 1e300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at point " + std::to_string(c.point));
        TLineSeries& s = Line({0, 1, 2}, {7, 8, 0});
        // Storing clNone is what makes the point null. Its value 0 remains, which is why the cell
        // is expected to show "0" again after a refused edit.
        s.SetStoredPointColor(2, clNone);
        TLineSeries& longer = Line({0, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6});  // rows beyond s's points
        grid->SetShowLabels(false);
        Bind();
        // Requests pile up over the cases, so each case compares with the count at its start
        // instead of with a fixed number.
        const size_t asked = dialogs.Requests().size();
        if (!c.taken) dialogs.AnswerMessage(mrOk);
        grid->SetCol(1);
        grid->SetRow(kGridHeadRows + c.point);
        const std::string text = c.text;
        // Feeds each prefix in turn: "-1.5abc" arrives as "-", "-1", "-1.", "-1.5", "-1.5a" and so
        // on. Passing the whole text at once would skip the numbers in between, and with them the
        // stored values that a refusal has to undo.
        for (size_t n = 1; n <= text.size(); ++n) grid->InplaceEditByUser(text.substr(0, n));  // key by key
        grid->EndCellEdit(false);
        EXPECT_FALSE(grid->Editing());
        if (c.taken) {
            EXPECT_EQ(dialogs.Requests().size(), asked);
            ASSERT_GT(s.PointCount(), c.point);
            EXPECT_EQ(s.YValueAt(c.point), c.value);
            EXPECT_FALSE(s.IsNullPoint(c.point));
            delete &s;
            delete &longer;
            continue;
        }
        // Exactly one message per refused edit. Several prefixes, such as "-1.5a" and "-1.5ab",
        // are no numbers either, but they must not raise a message while typing goes on.
        ASSERT_EQ(dialogs.Requests().size(), asked + 1);
        EXPECT_EQ(dialogs.Requests().back().Text,
                  "Incorrect value. Reason: '" + text + "' is not a valid floating point value");
        // For "1e400" at point 4 the first key, "1", is already a number and brings in points 3
        // and 4; both have to be gone again, leaving the original three.
        EXPECT_EQ(s.PointCount(), 3);
        EXPECT_EQ(s.YValueAt(0), 7);
        EXPECT_EQ(s.YValueAt(1), 8);
        EXPECT_FALSE(s.IsNullPoint(1));
        EXPECT_TRUE(s.IsNullPoint(2));
        EXPECT_EQ(grid->Layout().CellText(1, kGridHeadRows + c.point), c.point == 1 ? "8" : c.point == 2 ? "0" : "");
        delete &s;
        delete &longer;
    }
    EXPECT_TRUE(dialogs.Failures().empty());
}

// A typed number is read with the decimal separator of the language in
// force; its thousands separator is taken only between whole groups of three
// digits, as the cells show numbers. Anything else is refused aloud and the
// cell keeps its value: "1,5" is never stored as 15.
TEST_F(ChartGridTest, TypedNumbersAreReadWithTheLanguagesSeparators) {
    // The separators of the English and the Polish program (the pl_PL locale
    // groups with a no-break space, which the program takes as a blank).
    TFormatSettings english = TFormatSettings::Invariant();
    // Both separators are set explicitly, and the Polish settings are a copy with just these two
    // changed, so any difference between the languages comes from the separators.
    english.DecimalSeparator = '.';
    english.ThousandSeparator = ',';
    TFormatSettings polish = english;
    polish.DecimalSeparator = ',';
    polish.ThousandSeparator = ' ';
    struct Language {
        const char* name;
        const TFormatSettings* settings;
        const char* shown;  // how the cell shows 1234567.5
    } const languages[] = {{"English", &english, "1,234,567.5"}, {"Polish", &polish, "1 234 567,5"}};
    // The same text read under both settings. Most of the list turns on the comma, which groups
    // digits in one language and starts the fraction in the other.
    struct Case {
        const char* text;
        double english, polish;  // the value stored; NaN: refused
    };
    // A stored value could be any finite number, so NaN marks a refusal. It compares unequal even
    // to itself, hence the isnan tests below.
    const double no = std::nan("");
    // "2,997" has a full group of three after the comma, so it is 2997 in English and 2.997 in
    // Polish. "1,2345" has four digits there, so English refuses it while Polish reads 1.2345.
    // "1e3" uses neither separator and gives 1000 in both.
    const Case cases[] = {
        {"1,5", no, 1.5},
        {"1.5", 1.5, no},
        {"-0,25", no, -0.25},
        {"2,997", 2997, 2.997},
        {"2 997", no, 2997},
        {"1,234,567.5", 1234567.5, no},
        {"1 234 567,5", no, 1234567.5},
        {"-1,234", -1234, -1.234},
        {"12,34", no, 12.34},
        {"1,2345", no, 1.2345},
        {"1234,567", no, 1234.567},
        {"1,234,56", no, no},
        {"1,,234", no, no},
        {",234", no, 0.234},
        {"1,234.5.6", no, no},
        {"1 23", no, no},
        {"1e3", 1000, 1000},
    };
    TLineSeries& s = Line({0, 1}, {7, 8});
    // Groups the thousands and shows at most three decimals, which is what makes 1234567.5 appear
    // with both separators of the language.
    s.SetValueFormat("#,##0.###");
    grid->SetShowLabels(false);
    Bind();
    const int row = kGridHeadRows + 1;
    for (const Language& l : languages) {
        grid->SetFormatSettings(*l.settings);
        for (const Case& c : cases) {
            const double expected = l.settings == &english ? c.english : c.polish;
            SCOPED_TRACE(std::string(l.name) + ": \"" + c.text + "\"");
            // Puts back a known value, so that the number accepted in the previous case cannot
            // pass for this one's result and a refusal is recognised by the 8 still being there.
            s.YValues().SetValueAt(1, 8);
            const size_t asked = dialogs.Requests().size();
            if (std::isnan(expected)) dialogs.AnswerMessage(mrOk);
            Type(1, row, c.text);
            if (std::isnan(expected)) {
                ASSERT_EQ(dialogs.Requests().size(), asked + 1);
                EXPECT_EQ(dialogs.Requests().back().Text,
                          std::string("Incorrect value. Reason: '") + c.text + "' is not a valid floating point value");
                EXPECT_EQ(s.YValueAt(1), 8);
                EXPECT_EQ(grid->Layout().CellText(1, row), "8");
            } else {
                EXPECT_EQ(dialogs.Requests().size(), asked);
                EXPECT_DOUBLE_EQ(s.YValueAt(1), expected);
            }
        }
        // What a cell shows is read back as the same number.
        SCOPED_TRACE(l.name);
        s.YValues().SetValueAt(1, 1234567.5);
        EXPECT_EQ(grid->Layout().CellText(1, row), l.shown);
        // Overwrites the number just shown; without this the check after typing would pass even if
        // nothing had been stored.
        s.YValues().SetValueAt(1, 8);
        Type(1, row, l.shown);
        EXPECT_DOUBLE_EQ(s.YValueAt(1), 1234567.5);
    }
    EXPECT_TRUE(dialogs.Failures().empty());
}

TEST_F(ChartGridTest, CancellingRestoresTheCellAndAnEditLeftAsItWasChangesNothing) {
    TLineSeries& s = Line({0, 1}, {7, 8});
    grid->SetShowLabels(false);
    Bind();
    grid->SetCol(1);
    grid->SetRow(kGridHeadRows);
    // Opening the edit remembers the cell's text, and that is what Escape returns to after 99 has
    // already reached the series.
    grid->StartCellEdit();
    EXPECT_EQ(grid->EditStartText(), "7");
    grid->InplaceEditByUser("99");
    EXPECT_EQ(s.YValueAt(0), 99);  // applied while typing
    Key(vk::Escape);
    EXPECT_FALSE(grid->Editing());
    EXPECT_EQ(s.YValueAt(0), 7);
    // Opening and leaving the editor on a cell beyond the points adds none.
    grid->SetRow(kGridHeadRows + 1);
    // Adds point 2 as a null point, so the editor then opens on an empty cell and is left without
    // any typing.
    grid->InsertRow();
    ASSERT_EQ(s.PointCount(), 3);
    grid->SetRow(kGridHeadRows + 2);
    grid->StartCellEdit();
    grid->EndCellEdit(false);
    EXPECT_EQ(s.PointCount(), 3);
}

TEST_F(ChartGridTest, TypingIntoAnEmptyChartInEditorModeMakesABarSeries) {
    Bind();
    ASSERT_EQ(grid->GetColCount(), 2);  // "#", "Text"
    Type(1, kGridHeadRows, "first");  // not in the editor: nothing to hold it
    EXPECT_EQ(chart->NumberOfSeries(), 0);
    // Allows the grid to create a series for input that has nowhere to go; the same typing had no
    // effect a moment earlier.
    grid->SetEditorMode(true);
    Type(1, kGridHeadRows, "first");
    ASSERT_EQ(chart->NumberOfSeries(), 1);
    TChartSeries* bar = chart->SeriesAt(0);
    EXPECT_NE(dynamic_cast<TBarSeries*>(bar), nullptr);
    EXPECT_EQ(bar->GetPointLabel(0), "first");
    // A bar series heads its value column "Bar" where a line series has "Y".
    EXPECT_EQ(RowTexts(1), (GridRowTexts{"#", "Text", "Bar"}));
}

// ---- rows -------------------------------------------------------------------------------------------

TEST_F(ChartGridTest, DownAppendsARowOnlyInEditorModeAndUpTakesItBack) {
    TLineSeries& s = Line({0, 1}, {7, 8});
    grid->SetShowLabels(false);
    Bind();
    // The last row, since only a Down key with no row below it can append one.
    grid->SetRow(kGridHeadRows + 1);
    Key(vk::Down);
    EXPECT_EQ(grid->GetRowCount(), kGridHeadRows + 2);
    EXPECT_EQ(s.PointCount(), 2);

    grid->SetEditorMode(true);
    Key(vk::Down);
    EXPECT_EQ(grid->GetRowCount(), kGridHeadRows + 3);
    EXPECT_EQ(grid->GetRow(), kGridHeadRows + 2);
    ASSERT_EQ(s.PointCount(), 3);
    // The appended row is backed by a real null point in the series, not just by an empty line in
    // the grid.
    EXPECT_TRUE(s.IsNullPoint(2));
    Key(vk::Up);  // the still-empty row goes again
    EXPECT_EQ(grid->GetRowCount(), kGridHeadRows + 2);
    EXPECT_EQ(s.PointCount(), 2);
    // A labelled null point stays.
    Key(vk::Down);
    // The Down key has made point 2 anew and it is still null. The label is its only difference
    // from the row that Up removed before, and it is enough to keep the point.
    s.SetPointLabel(2, "kept");
    Key(vk::Up);
    EXPECT_EQ(s.PointCount(), 3);
    EXPECT_EQ(grid->GetRow(), kGridHeadRows + 1);
}

TEST_F(ChartGridTest, DeletingARowRenumbersOnlySeriesWithoutAnXColumn) {
    // The X values before point 1 is deleted and those expected afterwards.
    struct Case {
        const char* name;
        std::vector<double> x;
        std::vector<double> after;
    };
    const Case cases[] = {
        {"plain X renumbered", {0, 1, 2}, {0, 1}},
        {"own X kept", {0, 10, 20}, {0, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLineSeries& s = Line(c.x, {5, 6, 7});
        Bind();
        grid->SetRow(kGridHeadRows + 1);
        // Ctrl+Delete removes the row under the cursor, here point 1. X values 0, 2 are left from
        // 0, 1, 2 and are closed up to 0, 1, since a hidden X column stands for the index; 0, 20
        // are left from 0, 10, 20 and stay, because that X is shown data.
        Key(vk::Delete, TShiftState{ssCtrl});
        ASSERT_EQ(s.PointCount(), 2);
        EXPECT_EQ(s.XValueAt(0), c.after[0]);
        EXPECT_EQ(s.XValueAt(1), c.after[1]);
        EXPECT_EQ(s.YValueAt(1), 7);
        EXPECT_EQ(grid->GetRowCount(), kGridHeadRows + 2);
        delete &s;
    }
}

TEST_F(ChartGridTest, InsertAddsANullPointToEverySeries) {
    TLineSeries& a = Line({0, 1}, {7, 8});
    TLineSeries& b = Line({0}, {3});
    Bind();
    // The new point goes to the end of each series, not to the cursor's row. Series a grows from 2
    // to 3 points and b from 1 to 2, so b's null point has index and X value 1 while the cursor
    // moves to the new last row.
    Key(vk::Insert);
    EXPECT_EQ(a.PointCount(), 3);
    EXPECT_EQ(b.PointCount(), 2);
    EXPECT_TRUE(b.IsNullPoint(1));
    EXPECT_EQ(b.XValueAt(1), 1);
    EXPECT_EQ(grid->GetRowCount(), kGridHeadRows + 3);
    EXPECT_EQ(grid->GetRow(), kGridHeadRows + 2);
}

// ---- series from the keyboard ---------------------------------------------------------------------------

TEST_F(ChartGridTest, RightAtTheLastColumnAddsASeriesOfTheLastClassAndLeftFreesItEmpty) {
    Line({0, 1}, {7, 8});
    auto* bar = new TBarSeries(form);
    bar->SetName("Bars");
    // Attached last, so its class is the one the Right key takes for the new series.
    chart->AttachSeries(*bar);
    bar->AddY(4);
    grid->SetShowLabels(false);
    grid->SetEditorMode(true);
    Bind();
    // The cursor has to be in the last column; elsewhere the Right key has a column to move to.
    grid->SetCol(grid->GetColCount() - 1);
    Key(vk::Right);
    ASSERT_EQ(chart->NumberOfSeries(), 3);
    EXPECT_NE(dynamic_cast<TBarSeries*>(chart->SeriesAt(2)), nullptr);
    EXPECT_EQ(grid->GetColCount(), 4);
    EXPECT_EQ(grid->GetCol(), 3);
    Key(vk::Left);  // the new series has no points: it goes
    EXPECT_EQ(chart->NumberOfSeries(), 2);
    EXPECT_EQ(grid->GetColCount(), 3);
    // Freeing the series must not leave the chart's repainting switched off.
    EXPECT_TRUE(chart->RepaintEnabled);
    // The cursor stood in column 2, on the bars, which have a point; it moves on to column 1 and
    // nothing is freed.
    Key(vk::Left);  // a series with points stays; the cursor moves
    EXPECT_EQ(chart->NumberOfSeries(), 2);
    EXPECT_EQ(grid->GetCol(), 1);
}

// ---- colours -------------------------------------------------------------------------------------------

TEST_F(ChartGridTest, ColourCellEditsThePointColourThroughTheDialog) {
    TLineSeries& s = Line({0, 1}, {7, 8});
    grid->SetShowColors(true);
    Bind();
    ASSERT_EQ(grid->Layout().ColorsColumn(), 1);
    // Counts the changes announced. A cancelled dialog must not add to it.
    int changes = 0;
    grid->OnChangeColor = [&](TObject&) { ++changes; };
    grid->SetCol(1);
    grid->SetRow(kGridHeadRows + 1);
    dialogs.AnswerColor(clRed);
    Key(vk::Return);
    EXPECT_EQ(s.GetStoredPointColor(1), clRed);
    EXPECT_EQ(changes, 1);
    // An empty answer stands for a cancelled dialog. F2 opens the dialog on this column just as
    // Return does.
    dialogs.AnswerColor(std::nullopt);  // cancelled
    Key(vk::F2);
    EXPECT_EQ(s.GetStoredPointColor(1), clRed);
    EXPECT_EQ(changes, 1);
    // The cell shows the colour; a null point shows the grid's colour.
    TImageCanvas canvas(grid->GetWidth(), grid->GetHeight());
    grid->PaintTo(canvas);
    // The sampled pixel lies five in from the corner, clear of the cell's border lines.
    const TRect red = grid->CellRect(1, kGridHeadRows + 1);
    EXPECT_EQ(canvas.GetPixel(red.Left + 5, red.Top + 5), clRed);
    // Sets the colour of the cursor's point without a dialog, and still counts as a change. The
    // grid's own colour may be a symbolic system colour, so it is converted to RGB before it is
    // compared with a pixel.
    grid->SetCurrentPointColor(clNone);
    grid->PaintTo(canvas);
    EXPECT_EQ(canvas.GetPixel(red.Left + 5, red.Top + 5), ColorToRGB(grid->GetColor()));
    EXPECT_EQ(changes, 2);
    // The editor never opens on the colours column.
    grid->InplaceEditByUser("3");
    EXPECT_FALSE(grid->Editing());
}

TEST_F(ChartGridTest, ColourOfAnEmptyChartInEditorModeMakesABarSeries) {
    grid->SetShowColors(true);
    grid->SetEditorMode(true);
    Bind();
    grid->SetCol(1);
    grid->SetRow(kGridHeadRows);
    dialogs.AnswerColor(clLime);
    // The chart has no series, so a bar series with a single point has to be made to carry the
    // chosen colour.
    grid->EditPointColor();
    ASSERT_EQ(chart->NumberOfSeries(), 1);
    TChartSeries* bar = chart->SeriesAt(0);
    EXPECT_NE(dynamic_cast<TBarSeries*>(bar), nullptr);
    ASSERT_EQ(bar->PointCount(), 1);
    EXPECT_EQ(bar->GetStoredPointColor(0), clLime);
}

TEST_F(ChartGridTest, DoubleClickOnTheSeriesSymbolEditsTheSeriesColour) {
    TLineSeries& s = Line({0, 1}, {7, 8});
    grid->SetShowLabels(false);
    Bind();
    form->Show();
    const TRect head = grid->CellRect(1, 0);
    dialogs.AnswerColor(clFuchsia);
    // Row 0 carries the series symbol at the left of its cell, and eight pixels in from the corner
    // falls on it.
    test_input::SendDoubleClick(*grid, mbLeft, {}, head.Left + 8, head.Top + 8);
    EXPECT_EQ(s.GetSeriesColor(), clFuchsia);
    // The symbol draws the hand cursor; a plain value cell does not.
    test_input::SendMouseMove(*grid, mbLeft, {}, head.Left + 8, head.Top + 8);
    EXPECT_EQ(grid->GetCursor(), crHandPoint);
    const TRect cell = grid->CellRect(1, kGridHeadRows);
    test_input::SendMouseMove(*grid, mbLeft, {}, cell.Left + 8, cell.Top + 5);
    EXPECT_EQ(grid->GetCursor(), crDefault);
}

// ---- mouse selection ---------------------------------------------------------------------------------

TEST_F(ChartGridTest, HeaderClickSelectsTheColumnAndASecondReducesIt) {
    Line({0, 1, 2, 3}, {7, 8, 9, 10});
    Line({0, 1, 2, 3}, {1, 2, 3, 4});
    grid->SetShowLabels(false);
    Bind();
    form->Show();
    const TRect head = grid->CellRect(2, 1);
    // Row 1 of the second series' column. The offset of 30 stays well inside the cell, away from
    // its left edge.
    test_input::SendMouseDown(*grid, mbLeft, {}, head.Left + 30, head.Top + 5);
    test_input::SendMouseUp(*grid, mbLeft, {}, head.Left + 30, head.Top + 5);
    // Left, top, right, bottom: column 2 from the first data row to the row of point 3, header
    // rows left out.
    EXPECT_EQ(grid->GetSelection(), (TGridRect{2, kGridHeadRows, 2, kGridHeadRows + 3}));
    test_input::SendMouseDown(*grid, mbLeft, {}, head.Left + 30, head.Top + 5);
    test_input::SendMouseUp(*grid, mbLeft, {}, head.Left + 30, head.Top + 5);
    // The second click on the same header shrinks the selection to the first data row instead of
    // clearing it.
    EXPECT_EQ(grid->GetSelection(), (TGridRect{2, kGridHeadRows, 2, kGridHeadRows}));
    // Column 1 is not selected by its header.
    const TRect first = grid->CellRect(1, 1);
    test_input::SendMouseDown(*grid, mbLeft, {}, first.Left + 30, first.Top + 5);
    // The earlier selection in column 2 is still in place after the click on column 1.
    EXPECT_EQ(grid->GetSelection(), (TGridRect{2, kGridHeadRows, 2, kGridHeadRows}));
}

// ---- X-Y-Z layout --------------------------------------------------------------------------------------

// Grids from X and Z 1 (the Part's example), from 0 and from 5: the headers
// and the cells under them name the same X and Z.
TEST_F(ChartGridTest, XYZTableShowsEachValueUnderItsOwnXAndZ) {
    // The origin serves for X and Z alike. Header and rows start with it while the cell values
    // stay the same, so a table that takes positions for coordinates fails for 0 or 5.
    struct Case {
        double origin;
        GridRowTexts header, firstRow, lastRow;
    };
    const Case cases[] = {
        {1, {"", "1", "2", "3"}, {"1", "11", "12", "13"}, {"3", "31", "32", "33"}},
        {0, {"", "0", "1", "2"}, {"0", "11", "12", "13"}, {"2", "31", "32", "33"}},
        {5, {"", "5", "6", "7"}, {"5", "11", "12", "13"}, {"7", "31", "32", "33"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin);
        TChartSeries& s = Surface(c.origin, c.origin, 3);
        Bind();
        grid->SetXYZ(true);
        ASSERT_EQ(grid->GetColCount(), 4);
        ASSERT_EQ(grid->GetRowCount(), kGridHeadRows + 3);
        GridRowTexts header = RowTexts(1);
        // The corner cell above the Z values is left out of the comparison.
        header[0] = "";
        EXPECT_EQ(header, c.header);
        EXPECT_EQ(RowTexts(kGridHeadRows), c.firstRow);
        EXPECT_EQ(RowTexts(kGridHeadRows + 2), c.lastRow);
        EXPECT_EQ(grid->Layout().CellText(1, 0), SeriesTitleOrName(s));
        // The title appears once, over the first X column, and is not repeated over the others.
        EXPECT_EQ(grid->Layout().CellText(2, 0), "");
        // Typing reaches the point under the same headers.
        Type(3, kGridHeadRows + 1, "99");
        EXPECT_EQ(s.YValueAt(1 * 3 + 2), 99);
        EXPECT_EQ(RowTexts(kGridHeadRows + 1)[3], "99");
        // Returns to the ordinary layout before the series is freed, so the next case starts out
        // as the first one did.
        grid->SetXYZ(false);
        delete &s;
    }
}

TEST_F(ChartGridTest, XYZCellsWithoutAPointStayEmptyAndTakeNoTyping) {
    auto* s = new TPoint3DSeries(form);
    chart->AttachSeries(*s);
    // The two points share neither X nor Z. That gives a table of two by two with two cells that
    // no point belongs to, one of them at X 2 and Z 0.
    s->AddPointXYZ(0, 4, 0);
    s->AddPointXYZ(2, 6, 1);
    Bind();
    grid->SetXYZ(true);
    ASSERT_EQ(grid->GetColCount(), 3);  // two distinct X
    EXPECT_EQ(RowTexts(kGridHeadRows), (GridRowTexts{"0", "4", ""}));
    // The typed text is dropped: no point is made for the empty position, unlike in the ordinary
    // layout, where typing below a series appends points.
    Type(2, kGridHeadRows, "8");
    EXPECT_EQ(s->PointCount(), 2);
    EXPECT_EQ(RowTexts(kGridHeadRows), (GridRowTexts{"0", "4", ""}));
}

// The table against a pivot of the series' points made by numpy.
TEST_F(ChartGridTest, XYZTableMatchesANumpyPivotOfThePoints) {
    auto* s = new TPoint3DSeries(form);
    chart->AttachSeries(*s);
    // Out of order, with gaps, a repeated position and thousands.
    const double pts[][3] = {{7, 1.5, -2}, {5, 1234.25, -2}, {6, -3, -1}, {5, 8, 0},  {8, 2.125, 1},
                             {7, 9, 1},    {5, 44, -2},      {8, 0.5, -1}, {6, 77, 0}, {6, 1e6, -2}};
    // Position X 5, Z -2 occurs twice, with 1234.25 and later 44, so the comparison also covers
    // which of the repeated points a cell shows.
    for (const auto& p : pts) s->AddPointXYZ(p[0], p[1], p[2]);
    grid->SetFormatSettings(TFormatSettings::Invariant());
    Bind();
    grid->SetXYZ(true);
    const std::string path = std::string(QMX_BINARY_DIR) + "/chart_grid_pivot.txt";
    {
        // The inner block closes the stream, so the file is complete on disk before the script
        // reads it.
        std::ofstream out(path);
        // The points are written with the stream's default six significant digits. That is enough
        // for 1234.25 and 1e6; a value with more digits would be rounded before the comparison.
        for (int i = 0; i < s->PointCount(); ++i)
            out << "P " << s->XValueAt(i) << ' ' << s->YValueAt(i) << ' ' << s->ZValues().GetValueAt(i) << '\n';
        // Starts at row 1, leaving out the title row. The bars around each text keep an empty cell
        // distinguishable.
        for (int r = 1; r < grid->GetRowCount(); ++r)
            for (int c = 0; c < grid->GetColCount(); ++c)
                out << "C " << c << ' ' << r << " |" << grid->Layout().CellText(c, r) << "|\n";
    }
    // Error output is merged into the captured text, so a failing script shows its message in the
    // comparison with "OK".
    const test::TCommandResult r = test::RunCommand(std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR +
                                                    "/grid_pivot_oracle.py' '" + path + "' 2>&1");
    EXPECT_EQ(r.Out, "OK\n");
    std::remove(path.c_str());
}

// ---- per-point formats ------------------------------------------------------------------------------

TEST_F(ChartGridTest, VisualsMenuOffersEditChangeAndDelete) {
    TLineSeries& s = Line({0, 1}, {7, 8});
    auto* visual = new TSeriesPointVisual(&s);
    // One point with a format of its own is enough to give the series the extra "Visuals" column.
    // Its cell shows "..." where a format exists.
    s.Visuals().SetItem(0, visual);
    grid->SetShowLabels(false);
    Bind();
    ASSERT_EQ(RowTexts(1), (GridRowTexts{"#", "Y", "Visuals"}));
    EXPECT_EQ(RowTexts(kGridHeadRows), (GridRowTexts{"0", "7", "..."}));
    grid->SetCol(2);
    grid->SetRow(kGridHeadRows);
    TObject* edited = nullptr;
    // The grid hands the format object to this callback, and the test records its address to see
    // that it is the one set on point 0.
    grid->EditPointFormat = [&](TObject& v) { edited = &v; };
    // On this column Return brings up the menu instead of the cell editor, so the menu is fetched
    // only afterwards.
    Key(vk::Return);
    ASSERT_NE(grid->VisualsMenu(), nullptr);
    TMenuItem& items = grid->VisualsMenu()->Items();
    ASSERT_EQ(items.Count(), 3);
    EXPECT_EQ(items[0]->GetCaption(), "Edit");
    EXPECT_EQ(items[1]->GetCaption(), "&Change...");
    EXPECT_EQ(items[2]->GetCaption(), "Delete");
    items[0]->Click();
    EXPECT_EQ(edited, visual);
    items[1]->Click();  // no chooser installed: nothing changes
    EXPECT_EQ(s.Visuals().Existing(0), visual);
    items[2]->Click();
    EXPECT_EQ(s.Visuals().Existing(0), nullptr);
    // The catalogue holds the same caption.
    TChartTexts texts;
    texts.AssignChartTexts();
    // The ampersand and the dots belong to the text looked up, so the catalogue entry has to match
    // the menu caption exactly.
    EXPECT_TRUE(texts.Contains(TChartTextGroup::Captions, "&Change..."));
}

// ---- the chart's events ---------------------------------------------------------------------------

TEST_F(ChartGridTest, GridFollowsTheChartAndForgetsWhatIsFreed) {
    // The series bound first is the shorter one, so a later change in the row count can only come
    // from the second series.
    TLineSeries& s = Line({0, 1}, {7, 8});
    Bind();
    const int cols = grid->GetColCount();
    // Attaching is noticed at once and adds a column, but the three points that Line then adds one
    // by one leave the row count at two until the poll below.
    TLineSeries& t = Line({0, 1, 2}, {1, 2, 3});
    EXPECT_EQ(grid->GetColCount(), cols + 1);
    // Points appended one by one (as a live page does) reach the grid by
    // its timer; a point update announces its end at once.
    EXPECT_EQ(grid->GetRowCount(), kGridHeadRows + 2);
    // Does by hand what the grid's timer would do, so the test need not wait for it.
    grid->PollSeriesChanges();
    EXPECT_EQ(grid->GetRowCount(), kGridHeadRows + 3);
    t.BeginPointUpdate();
    t.AddY(4);
    t.EndPointUpdate();
    EXPECT_EQ(grid->GetRowCount(), kGridHeadRows + 4);
    // Narrows the grid to one series while it stays bound to the chart: index, text and Y make
    // three columns.
    grid->SetSeries(&s);
    EXPECT_EQ(grid->GetChart(), chart);
    EXPECT_EQ(grid->GetColCount(), 3);
    delete &s;
    EXPECT_EQ(grid->GetSeries(), nullptr);
    delete chart;
    chart = nullptr;
    EXPECT_EQ(grid->GetChart(), nullptr);
    // With nothing bound, the index column and a single empty row below the header remain.
    EXPECT_EQ(grid->GetColCount(), 1);
    EXPECT_EQ(grid->GetRowCount(), kGridHeadRows + 1);
}

// ---- navigator -----------------------------------------------------------------------------------

TEST_F(ChartGridTest, NavigatorButtonsFollowTheRowAndTheEdit) {
    auto* nav = new TChartGridNavigator(form);
    nav->SetParent(form);
    // Links both ways: the grid knows its navigator as well, which lets it report row and edit
    // changes.
    nav->SetGrid(grid);
    EXPECT_EQ(grid->Navigator(), nav);
    // Condenses the enabled states into one string, a character per button in enum order, so a
    // failed comparison shows the whole bar at once. It relies on nbFirst to nbCancel being
    // consecutive.
    const auto states = [&] {
        std::string out;
        for (int b = nbFirst; b <= nbCancel; ++b)
            out += nav->Button(static_cast<TPlotNavigateBtn>(b))->GetEnabled() ? '1' : '0';
        return out;
    };
    // Order: First Prior Next Last Insert Delete Edit Post Cancel.
    Bind();  // a chart without series: nothing to insert into
    EXPECT_EQ(states(), "000000000");
    TLineSeries& s = Line({0, 1, 2}, {7, 8, 9});
    grid->SetShowLabels(false);
    struct Case {
        const char* name;
        int row;
        bool edit;
        const char* expected;
    };
    // Read by position: in the first row First and Prior are off, in the last row Next and Last.
    // While editing, Insert, Delete and Edit give way to Post and Cancel, and the four movement
    // buttons depend on the row as before.
    const Case cases[] = {
        {"first row", kGridHeadRows, false, "001111100"},
        {"middle row", kGridHeadRows + 1, false, "111111100"},
        {"last row", kGridHeadRows + 2, false, "110011100"},
        {"editing", kGridHeadRows + 1, true, "111100011"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->SetRow(c.row);
        if (c.edit) grid->StartCellEdit();
        nav->UpdateButtonStates();
        EXPECT_EQ(states(), c.expected);
        // Cancels the edit, so the next case does not start with an open editor.
        if (c.edit) grid->EndCellEdit(true);
    }
    // A grid of one series can always insert; without points nothing to delete.
    s.ClearPoints();
    grid->SetSeries(&s);
    // Only Insert and Edit are on: there is no row to move to and no point to delete.
    EXPECT_EQ(states(), "000010100");
}

TEST_F(ChartGridTest, NavigatorButtonsDriveTheGrid) {
    TLineSeries& s = Line({0, 1, 2, 3}, {7, 8, 9, 10});
    grid->SetShowLabels(false);
    Bind();
    auto* nav = new TChartGridNavigator(form);
    nav->SetGrid(grid);
    nav->ButtonClicked(nbLast);
    EXPECT_EQ(grid->GetRow(), kGridHeadRows + 3);
    nav->ButtonClicked(nbPrior);
    EXPECT_EQ(grid->GetRow(), kGridHeadRows + 2);
    nav->ButtonClicked(nbFirst);
    EXPECT_EQ(grid->GetRow(), kGridHeadRows);
    nav->ButtonClicked(nbNext);
    EXPECT_EQ(grid->GetRow(), kGridHeadRows + 1);
    // The cursor is on point 1, which holds 8. Cancel has to bring the 8 back after 55 was typed,
    // and Post has to keep 56.
    nav->ButtonClicked(nbEdit);
    ASSERT_TRUE(grid->Editing());
    grid->InplaceEditByUser("55");
    nav->ButtonClicked(nbCancel);
    EXPECT_EQ(s.YValueAt(1), 8);
    nav->ButtonClicked(nbEdit);
    grid->InplaceEditByUser("56");
    nav->ButtonClicked(nbPost);
    EXPECT_FALSE(grid->Editing());
    EXPECT_EQ(s.YValueAt(1), 56);
    // Removes the point just set to 56, so the 9 behind it moves up to index 1.
    nav->ButtonClicked(nbDelete);
    EXPECT_EQ(s.PointCount(), 3);
    EXPECT_EQ(s.YValueAt(1), 9);
    // The new point goes to the end although the cursor was on point 1, hence four points and the
    // cursor in the row of point 3.
    nav->ButtonClicked(nbInsert);
    EXPECT_EQ(s.PointCount(), 4);
    EXPECT_EQ(grid->GetRow(), kGridHeadRows + 3);
    // Freeing the grid has to clear the navigator's pointer to it, since the navigator lives on in
    // the form.
    delete grid;
    grid = nullptr;
    EXPECT_EQ(nav->GetGrid(), nullptr);
}

// ---- the editor's Data tab -------------------------------------------------------------------------

struct DataPageTest : ChartGridTest {
    DataPageTest() {
        // The editor finds its page classes through the registry, so they are registered before a
        // test opens the dialog.
        RegisterEditorPages(registry);
        context.Clipboard = &clipboard;
    }
    // Opens the editor on the chart and goes to the data tab as the operator would. The dialog has
    // no owner and belongs to the fixture, so the returned page stays valid only until Open runs
    // again or the fixture ends.
    TChartGridPage& Open() {
        dialog = std::make_unique<TChartEditForm>(nullptr, &context);
        dialog->SetChart(chart);
        dialog->Show();
        EXPECT_TRUE(dialog->TabData->GetTabVisible());
        dialog->MainPage->SelectTabByUser(dialog->TabData->TabIndex());
        auto* page = dynamic_cast<TChartGridPage*>(dialog->PageOf(dialog->TabData));
        EXPECT_NE(page, nullptr);
        return *page;
    }
    // The order of these members matters: the engine takes the registry and the editor context
    // takes the engine, so each has to exist before the next is constructed.
    TClassRegistry registry;
    TChartEngineContext engine{registry};
    TMemoryClipboard clipboard;
    TChartEditorContext context{engine, &dialogs};
    // Declared last and so destroyed first, while the context and the clipboard it uses still
    // exist.
    std::unique_ptr<TChartEditForm> dialog;
};

TEST_F(DataPageTest, TabBindsTheGridInEditorModeAndCopiesTheData) {
    TLineSeries& s = Line({0, 1}, {7, 8.5});
    s.SetTitle("Run");
    s.SetPointLabel(1, "b");
    TChartGridPage& page = Open();
    TChartGrid& g = *page.ChartGrid1;
    EXPECT_EQ(g.GetChart(), chart);
    EXPECT_TRUE(g.GetEditorMode());
    // The buttons start out from the data: no point has a colour of its own, so the colours column
    // is hidden, whereas the text column is shown.
    EXPECT_FALSE(g.GetShowColors());  // no point colours
    EXPECT_FALSE(page.SBGridCol->GetDown());
    EXPECT_TRUE(page.SBGridText->GetDown());
    EXPECT_FALSE(page.SBGrid3D->GetEnabled());
    EXPECT_EQ(page.ChartGridNavigator1->GetGrid(), &g);
    page.SBGridCol->UserClick();
    EXPECT_TRUE(g.GetShowColors());
    page.SBGridX->UserClick();
    EXPECT_EQ(g.GetShowXValues(), cgsYes);
    // Copy: index, labels and colours as the buttons show, tab-separated
    // (colours appear once a point has one).
    s.SetStoredPointColor(0, clRed);
    page.SBCopyData->UserClick();
    // Kept as a copy, because the second click on Copy replaces the clipboard's content and the
    // first text is examined again at the end.
    const std::string text = clipboard.GetText();
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // beginning of the text. In the copy the labels come before the colours, the reverse of the
    // grid's column order.
    EXPECT_EQ(text.rfind("Index\tText\tColors\tRun", 0), 0u) << text;
    page.SBGridText->UserClick();  // labels off: left out of the copy
    EXPECT_FALSE(g.GetShowLabels());
    page.SBCopyData->UserClick();
    EXPECT_EQ(clipboard.GetText().rfind("Index\tColors\tRun", 0), 0u) << clipboard.GetText();
    EXPECT_NE(text.find("\tb\t"), std::string::npos) << text;  // the label of point 1
    EXPECT_NE(text.find("8.5"), std::string::npos) << text;
}

TEST_F(DataPageTest, PopupShowsTheColourItemsThePointCanTake) {
    TLineSeries& s = Line({0, 1}, {7, 8});
    TChartGridPage& page = Open();
    TChartGrid& g = *page.ChartGrid1;
    // A stored colour, the column the cursor is in and the menu items expected to be visible for
    // them.
    struct Case {
        const char* name;
        int col;
        TColor stored;
        bool edit, deflt, null;
    };
    // Each item is offered only where it would change something: the default colour when another
    // one is stored, the null point when the point is not null already. Column 1 is the text
    // column, where no colour item applies.
    const Case cases[] = {
        {"labels column", 1, clDefault, false, false, false},
        {"value of a plain point", 2, clDefault, true, false, true},
        {"value of a red point", 2, clRed, true, true, true},
        {"value of a null point", 2, clNone, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.SetStoredPointColor(0, c.stored);
        g.SetCol(c.col);
        g.SetRow(kGridHeadRows);
        // Runs the menu's popup handler, which sets the visibility from the cursor's cell at that
        // moment; stored colour, column and row therefore come first.
        page.PopupDataPopup();
        EXPECT_EQ(page.MenuEditColor->GetVisible(), c.edit);
        EXPECT_EQ(page.MenuSeparator1->GetVisible(), c.edit);
        EXPECT_EQ(page.MenuDefaultColor->GetVisible(), c.deflt);
        EXPECT_EQ(page.MenuNullPoint->GetVisible(), c.null);
    }
    g.SetCol(2);
    page.MenuNullPoint->Click();
    EXPECT_TRUE(s.IsNullPoint(0));
    // Going back to the default colour also ends the null state, as both are kept in the same
    // stored colour.
    page.MenuDefaultColor->Click();
    EXPECT_FALSE(s.IsNullPoint(0));
    page.MenuAppendRow->Click();
    EXPECT_EQ(s.PointCount(), 3);
    page.MenuDeleteRow->Click();
    EXPECT_EQ(s.PointCount(), 2);
}

}  // namespace
}  // namespace qmx
