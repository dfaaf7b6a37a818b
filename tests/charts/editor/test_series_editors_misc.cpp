/*
 * Drives the editors of the bubble, arrow, Gantt, fast line and shape series with simulated input.
 * A property write spy is the main tool: made before embedding it shows that loading a form leaves
 * the series alone, and made or reset before an action it shows exactly what that action changed.
 * The tests also fix the limits of the number boxes, the text they ignore, the controls that
 * enable one another, and the rule that boxes on a hidden form write nothing. The arrow, Gantt,
 * fast line and shape fixtures create their series up front and leave opening the editor to each
 * test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "charts/editor/font_shape_editors_p.h"
#include "charts/editor/series_editors/bubble_arrow_gantt_editors_p.h"
#include "charts/editor/series_editors/fastline_shape_editors_p.h"
#include "charts/editor/text_editor_p.h"
#include "charts/engine/series_types.h"
#include "platform/rtl/sysutils.h"
#include "series_editor_host.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

using test::SeriesEditorTest;
using test::TPropertyWriteSpy;
using MiscEditorTest = SeriesEditorTest;

// Joins the recorded writes, one to a line, so that a failing check lists all of them and not just
// the first.
std::string Written(const TPropertyWriteSpy& spy) {
    std::string all;
    for (const std::string& w : spy.Written()) all += w + "\n";
    return all;
}

// ---- bubble -------------------------------------------------------------------------------------
TEST_F(MiscEditorTest, TheBubbleEditorIsThePointerEditorWithoutVisible) {
    auto& bubble = AddSeries<TBubbleSeries>("Bubble1");
    auto& point = AddSeries<TPointSeries>("Point1");
    TPropertyWriteSpy spy(bubble);
    auto& b = Embed<TBubbleSeriesEditor>(bubble);
    EXPECT_EQ(b.Series(), &bubble);
    // The editor found the bubble's own pointer object, so its inherited controls change the
    // bubble directly.
    EXPECT_EQ(b.Pointer(), &bubble.Pointer());
    EXPECT_TRUE(spy.Written().empty()) << Written(spy);
    EXPECT_FALSE(b.CBDrawPoint->GetVisible());
    // Every other control shows as the pointer editor shows it for a
    // point series.
    auto& p = EmbedAs<TSeriesPointerEditor>(point);
    // The two arrays are parallel: the same index must mean the same control in both. The name for
    // a failure is taken from the second one, so a wrong order would report the wrong control.
    TControl* const bubbleControls[] = {
        b.CBStyle,     b.CB3dPoint, b.CBPoDark, b.CBColorEach, b.CBIgnoreNulls, b.BPointFillColor, b.CBDefBrushColor,
        b.BPoinPenCol, b.BGradient, b.Button2,  b.BEmboss,     b.TBTransp,      b.SEPointDepth,    b.CBInflate};
    TControl* const pointControls[] = {
        p.CBStyle,     p.CB3dPoint, p.CBPoDark, p.CBColorEach, p.CBIgnoreNulls, p.BPointFillColor, p.CBDefBrushColor,
        p.BPoinPenCol, p.BGradient, p.Button2,  p.BEmboss,     p.TBTransp,      p.SEPointDepth,    p.CBInflate};
    for (size_t i = 0; i < std::size(bubbleControls); ++i) {
        SCOPED_TRACE(pointControls[i]->GetName());
        EXPECT_TRUE(bubbleControls[i]->GetVisible());
    }
    // Shows that the control is hidden for the bubble alone and has not disappeared from the
    // pointer editor itself.
    EXPECT_TRUE(p.CBDrawPoint->GetVisible());
    // The handlers are the pointer editor's.
    ASSERT_TRUE(bubble.GetColorEachPoint());
    b.CBColorEach->UserClick();
    EXPECT_FALSE(bubble.GetColorEachPoint());
}

// ---- arrow --------------------------------------------------------------------------------------
struct ArrowEditorTest : SeriesEditorTest {
    // Made when the fixture is constructed, before the test body runs, so a test can still change
    // the arrow before opening the editor.
    TArrowSeries& arrow = AddSeries<TArrowSeries>("Arrow1");
    TArrowSeriesEditor& Open() { return Embed<TArrowSeriesEditor>(arrow); }
};

TEST_F(ArrowEditorTest, ColorEachDisablesTheColourAndClearsTheArrowsBrushColour) {
    arrow.SetColorEachPoint(false);
    // Red is an own brush colour, which makes the reset to clDefault visible after the click.
    arrow.Pointer().Brush().SetColor(clRed);
    auto& e = Open();
    EXPECT_TRUE(e.BArrowColor->GetEnabled());
    e.CBColorEach->UserClick();
    EXPECT_TRUE(arrow.GetColorEachPoint());
    EXPECT_FALSE(e.BArrowColor->GetEnabled());
    EXPECT_EQ(arrow.Pointer().Brush().GetColor(), clDefault);
    // Fixes the numeric value of clDefault, so that a change to the constant itself does not slip
    // through the comparison above.
    EXPECT_EQ(clDefault, static_cast<TColor>(0x20000000));
    // Unticking only enables the button again.
    arrow.Pointer().Brush().SetColor(clBlue);
    e.CBColorEach->UserClick();
    EXPECT_FALSE(arrow.GetColorEachPoint());
    EXPECT_TRUE(e.BArrowColor->GetEnabled());
    // Blue was set while the box was ticked. It survives the second click because the brush colour
    // is cleared on ticking only.
    EXPECT_EQ(arrow.Pointer().Brush().GetColor(), clBlue);
    dialogs.AnswerColor(0x3060A0);
    e.BArrowColor->UserClick();
    EXPECT_EQ(arrow.GetStoredSeriesColor(), 0x3060A0);
}

TEST_F(ArrowEditorTest, OnlyAClickOnColorEachDecidesWhetherTheColourButtonIsEnabled) {
    // Both are set before opening. The previous test shows a click disabling the button and
    // clearing the brush, and here loading the same state must do neither.
    arrow.SetColorEachPoint(true);
    arrow.Pointer().Brush().SetColor(clRed);
    TPropertyWriteSpy spy(arrow);
    auto& e = Open();
    EXPECT_TRUE(e.CBColorEach->GetChecked());
    // Enabled although the box is ticked, because the state follows clicks and is not worked out
    // on loading.
    EXPECT_TRUE(e.BArrowColor->GetEnabled());
    EXPECT_EQ(arrow.Pointer().Brush().GetColor(), clRed);
    EXPECT_TRUE(spy.Written().empty()) << Written(spy);
}

TEST_F(ArrowEditorTest, TheSizeLabelShowsThePercentTheScrollBarSet) {
    arrow.SetArrowPercent(60);
    auto& e = Open();
    EXPECT_EQ(e.SBPercent->GetPosition(), 60);
    EXPECT_EQ(e.LPercent->GetCaption(), "60%");
    // A move to a given position: the arrow and the label must both follow to 35.
    e.SBPercent->UserScroll(scPosition, 35);
    EXPECT_EQ(arrow.GetArrowPercent(), 35);
    EXPECT_EQ(e.LPercent->GetCaption(), "35%");
    // A jump to the end carries no position, so the value comes from the bar's maximum, 100.
    e.SBPercent->UserScroll(scBottom);
    EXPECT_EQ(arrow.GetArrowPercent(), 100);
    EXPECT_EQ(e.LPercent->GetCaption(), "100%");
}

TEST_F(ArrowEditorTest, ControlsWriteTheirPropertiesAtOnceWithinTheirRanges) {
    struct Case {
        const char* what;
        std::function<void(TArrowSeriesEditor&)> act;
        // An empty set means that the input must write nothing. The width and height cases list
        // two entries each because one stored size is visible under two names, so a single write
        // changes both.
        std::set<std::string> written;
    };
    // The arrow's width and height are its pointer's sizes.
    const std::vector<Case> cases = {
        {"&Width: 9",
         [](auto& e) { e.SEArrowWidth->UserType("9"); },
         {"ArrowWidth: 4 -> 9", "Pointer.HorizSize: 4 -> 9"}},
        {"&Width: 0 is 1",
         [](auto& e) { e.SEArrowWidth->UserType("0"); },
         {"ArrowWidth: 4 -> 1", "Pointer.HorizSize: 4 -> 1"}},
        {"&Height: 250 is 100",
         [](auto& e) { e.SEArrowHeight->UserType("250"); },
         {"ArrowHeight: 4 -> 100", "Pointer.VertSize: 4 -> 100"}},
        {"&Transparency: 30", [](auto& e) { e.ETransp->UserType("30"); }, {"Transparency: 0 -> 30"}},
        {"&Transparency: 0 is 1", [](auto& e) { e.ETransp->UserType("0"); }, {"Transparency: 0 -> 1"}},
        {"&Height: not a number", [](auto& e) { e.SEArrowHeight->UserType("1e"); }, {}},
        {"Color &Each", [](auto& e) { e.CBColorEach->UserClick(); }, {"ColorEachPoint: True -> False"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& s = AddSeries<TArrowSeries>("");
        // Set before the spy starts, so that the last case records the change from True to False
        // and the others do not see it.
        s.SetColorEachPoint(true);
        auto& e = Embed<TArrowSeriesEditor>(s);
        TPropertyWriteSpy spy(s);
        c.act(e);
        // Numbers outside a box's range are stored at its nearest end: a width of 0 becomes 1, a
        // height of 250 becomes 100 and a transparency of 0 becomes 1. The text "1e" is no
        // complete number and stores nothing.
        EXPECT_EQ(spy.Written(), c.written);
        delete &e;
    }
}

TEST_F(ArrowEditorTest, LoadingWritesNothingAndHiddenBoxesNothingEither) {
    arrow.SetArrowWidth(12);
    arrow.SetArrowHeight(30);
    // The lowest percent is a real value here and must show as "0%", not as an empty or default
    // label.
    arrow.SetArrowPercent(0);
    arrow.SetTransparency(0);
    TPropertyWriteSpy spy(arrow);
    auto& e = Open();
    EXPECT_EQ(e.UDArrowWidth->GetPosition(), 12);
    EXPECT_EQ(e.UDArrowHeight->GetPosition(), 30);
    EXPECT_EQ(e.LPercent->GetCaption(), "0%");
    // The button edits the pen of the arrow's pointer itself, so a pen change needs no copying
    // back.
    EXPECT_EQ(e.BPen->Pen(), &arrow.Pointer().Pen());
    // A transparency of 0 shows as the box's lowest, 1, and stays 0.
    EXPECT_EQ(e.UDTransp->GetPosition(), 1);
    EXPECT_TRUE(spy.Written().empty()) << Written(spy);
    // Once the page is hidden, text arriving in the boxes must no longer reach the arrow. Both
    // values typed below lie within their ranges, so only the hidden page can be what stops them.
    page->Hide();
    e.SEArrowWidth->UserType("50");
    e.ETransp->UserType("50");
    EXPECT_TRUE(spy.Written().empty()) << Written(spy);
}

// ---- Gantt --------------------------------------------------------------------------------------
struct GanttEditorTest : SeriesEditorTest {
    TGanttSeries& gantt = AddSeries<TGanttSeries>("Gantt1");
    TGanttSeriesEditor& Open() { return Embed<TGanttSeriesEditor>(gantt); }
};

TEST_F(GanttEditorTest, TheGanttTabIsThePointerEditorWithoutWidthAndHeight) {
    auto& e = Open();
    // Embedding has already inserted the Gantt tab, and a second showing must not add another.
    e.FormShow();
    EXPECT_EQ(page->TabCaptions(), (std::vector<std::string>{"Format", "Gantt", "General", "Marks", "Data Source"}));
    TSeriesPointerEditor* tab = e.PointerTab();
    ASSERT_NE(tab, nullptr);
    page->PageSeries->SetActivePage(SeriesEditorTabOf(*tab));
    EXPECT_EQ(tab->Pointer(), &gantt.Pointer());
    // Each size has a label, an edit box and an up-down control, so hiding width and height takes
    // six controls. One left out would stay on the tab without its partners.
    for (TControl* c : std::initializer_list<TControl*>{tab->LWidth, tab->SEPointHorizSize, tab->UDPointHorizSize,
                                                        tab->LHeight, tab->SEPointVertSize, tab->UDPointVertSize}) {
        SCOPED_TRACE(c->GetName());
        EXPECT_FALSE(c->GetVisible());
    }
    // The depth and the style stay, so the tab loses the two sizes and keeps the rest of the
    // pointer editor that is checked here.
    EXPECT_TRUE(tab->SEPointDepth->GetVisible());
    EXPECT_TRUE(tab->CBStyle->GetVisible());
    delete &e;
    EXPECT_EQ(page->TabCaptions(), (std::vector<std::string>{"Format", "General", "Marks", "Data Source"}));
}

TEST_F(GanttEditorTest, TheColourButtonIsEnabledOnlyWithoutColorEach) {
    struct Case {
        bool colorEach;
        bool enabledOnShow;
        bool enabledAfterClick;
    };
    // The second row is the first one reversed. Unlike the arrow editor, this one sets the
    // button's state when it is shown as well as on a click.
    const Case cases[] = {{true, false, true}, {false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colorEach);
        auto& s = AddSeries<TGanttSeries>("");
        s.SetColorEachPoint(c.colorEach);
        auto& e = Embed<TGanttSeriesEditor>(s);
        EXPECT_EQ(e.CBColorEach->GetChecked(), c.colorEach);
        EXPECT_EQ(e.BColor->GetEnabled(), c.enabledOnShow);
        e.CBColorEach->UserClick();
        EXPECT_EQ(s.GetColorEachPoint(), !c.colorEach);
        EXPECT_EQ(e.BColor->GetEnabled(), c.enabledAfterClick);
        delete &e;
    }
}

TEST_F(GanttEditorTest, HeightAndTransparencyWriteWithinTheirRangesAndLoadingWritesNothing) {
    // Set before the spy is made, so that 14 and 20 are the old values in the first writes
    // recorded below.
    gantt.Pointer().SetVertSize(14);
    gantt.SetTransparency(20);
    TPropertyWriteSpy spy(gantt);
    auto& e = Open();
    EXPECT_EQ(e.UDPointVertSize->GetPosition(), 14);
    EXPECT_EQ(e.UpDown1->GetPosition(), 20);
    EXPECT_EQ(e.BConnLines->Pen(), &gantt.ConnectingPen());
    EXPECT_TRUE(spy.Written().empty()) << Written(spy);
    struct Case {
        TEdit* box;
        const char* typed;
        std::set<std::string> written;
    };
    // The cases run on one series and continue from each other: the height goes from 14 to 600,
    // then 5000 is cut to 1000, and "x" leaves it there. Transparency goes from 20 to 0 and then
    // from 0 to 100, because 140 is above the range.
    const Case cases[] = {
        {e.SEPointVertSize, "600", {"Pointer.VertSize: 14 -> 600"}},
        {e.SEPointVertSize, "5000", {"Pointer.VertSize: 600 -> 1000"}},
        {e.SEPointVertSize, "x", {}},
        // The series' transparency is its pointer's.
        {e.Edit1, "0", {"Pointer.Transparency: 20 -> 0", "Transparency: 20 -> 0"}},
        {e.Edit1, "140", {"Pointer.Transparency: 0 -> 100", "Transparency: 0 -> 100"}},
        {e.Edit1, "-", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box->GetName()) + " " + c.typed);
        // Forgets the earlier writes and takes the present values as the new old ones. That is why
        // the second case reads 600 -> 1000 and not 14 -> 1000.
        spy.Reset();
        c.box->UserType(c.typed);
        EXPECT_EQ(spy.Written(), c.written);
    }
}

// ---- fast line ----------------------------------------------------------------------------------
struct FastLineEditorTest : SeriesEditorTest {
    TFastLineSeries& line = AddSeries<TFastLineSeries>("FastLine1");
    TFastLineSeriesEditor& Open() { return Embed<TFastLineSeriesEditor>(line); }
};

TEST_F(FastLineEditorTest, ANullTreatmentSetsIgnoreNullsForIgnoreOnly) {
    struct Case {
        const char* item;
        TTreatNullsStyle treat;
        bool ignoreNulls;
    };
    // The series starts on "Ignore", so the first row is already a change. The order then goes to
    // "Ignore" from both other items and leaves it for both, so the flag is seen turning on and
    // off each way.
    const Case cases[] = {{"Skip", tnSkip, false},
                          {"Ignore", tnIgnore, true},
                          {"Dont Paint", tnDontPaint, false},
                          {"Ignore", tnIgnore, true},
                          {"Skip", tnSkip, false}};
    auto& e = Open();
    EXPECT_EQ(e.CBNulls->GetSelectedText(), "Ignore");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        e.CBNulls->UserSelect(e.CBNulls->Items().IndexOf(c.item));
        EXPECT_EQ(line.GetTreatNulls(), c.treat);
        EXPECT_EQ(line.GetIgnoreNulls(), c.ignoreNulls);
    }
}

TEST_F(FastLineEditorTest, AColourChosenIsTheLinePensAndTheSeriesColour) {
    auto& e = Open();
    // The form edits the pen of the series directly, so a chosen colour takes effect without an OK
    // button, and both closing buttons are hidden below.
    EXPECT_EQ(e.ThePen, &line.LinePen());
    EXPECT_FALSE(e.BOk->GetVisible());
    EXPECT_FALSE(e.BCancel->GetVisible());
    dialogs.AnswerColor(0x00A05020);
    e.BColor->UserClick();
    // One choice has to arrive in three places: the pen, the colour the series answers and the
    // colour it stores. If one were missed, the line and its series colour would disagree.
    EXPECT_EQ(line.LinePen().GetColor(), 0x00A05020);
    EXPECT_EQ(line.GetSeriesColor(), 0x00A05020);
    EXPECT_EQ(line.GetStoredSeriesColor(), 0x00A05020);
}

TEST_F(FastLineEditorTest, InvertedFollowsStairsAndLoadingWritesNothing) {
    line.SetStairs(false);
    line.SetInvertedStairs(true);
    line.SetDrawAllPoints(false);
    line.SetTreatNulls(tnSkip);
    // Skip together with IgnoreNulls on is a pair the list itself does not produce, since picking
    // "Skip" turns the flag off. Loading has to show "Skip" and leave the flag as it is.
    line.SetIgnoreNulls(true);
    line.LinePen().SetWidth(3);
    TPropertyWriteSpy spy(line);
    auto& e = Open();
    EXPECT_FALSE(e.CBStairs->GetChecked());
    // The box shows the stored value although it is disabled. Turning stairs off does not untick
    // it.
    EXPECT_TRUE(e.CBInvStairs->GetChecked());
    EXPECT_FALSE(e.CBInvStairs->GetEnabled());
    EXPECT_FALSE(e.CBDrawAll->GetChecked());
    EXPECT_EQ(e.CBNulls->GetSelectedText(), "Skip");
    EXPECT_EQ(e.UDWidth->GetPosition(), 3);
    EXPECT_TRUE(spy.Written().empty()) << Written(spy);

    struct Case {
        const char* what;
        std::function<void()> act;
        std::set<std::string> written;
        bool invertedEnabled;
    };
    // The steps depend on their order. Stairs go on first so that the inverted box is enabled when
    // it is clicked. Turning them off again disables it, and the last two steps check that other
    // controls leave it disabled.
    const std::vector<Case> cases = {
        {"&Stairs on", [&] { e.CBStairs->UserClick(); }, {"Stairs: False -> True"}, true},
        {"&Inverted off", [&] { e.CBInvStairs->UserClick(); }, {"InvertedStairs: True -> False"}, true},
        {"&Stairs off", [&] { e.CBStairs->UserClick(); }, {"Stairs: True -> False"}, false},
        {"Draw &All", [&] { e.CBDrawAll->UserClick(); }, {"DrawAllPoints: False -> True"}, false},
        {"&Width:", [&] { e.SEWidth->UserType("5"); }, {"LinePen.Width: 3 -> 5"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the reset each step would also report the writes of the steps before it.
        spy.Reset();
        c.act();
        EXPECT_EQ(spy.Written(), c.written);
        EXPECT_EQ(e.CBInvStairs->GetEnabled(), c.invertedEnabled);
    }
    // A hidden form's width box writes nothing.
    page->Hide();
    spy.Reset();
    e.SEWidth->UserType("8");
    EXPECT_TRUE(spy.Written().empty()) << Written(spy);
}

// ---- shape --------------------------------------------------------------------------------------
struct ShapeEditorTest : SeriesEditorTest {
    // The shape exists before any editor does. Tests that need several starting states add shapes
    // of their own instead.
    TChartShape& shape = AddSeries<TChartShape>("Shape1");
    TChartShapeEditor& Open() { return Embed<TChartShapeEditor>(shape); }
};

TEST_F(ShapeEditorTest, EachStyleItemStoresItsStyleAndOnlyRectangleEnablesRoundRectangle) {
    const char* const items[] = {"Rectangle",        "Circle", "Vertical Line", "Horiz. Line",    "Triangle",
                                 "Invert. Triangle", "Line",   "Diamond",       "Cube",           "Cross",
                                 "Diagonal Cross",   "Star",   "Pyramid",       "Invert. Pyramid"};
    // Runs parallel to the captions above, so entry i here is the style stored by caption i. A
    // style added to the editor needs an entry in both arrays and a new count below.
    const TChartShapeStyle styles[] = {chasRectangle,      chasCircle, chasVertLine, chasHorizLine,    chasTriangle,
                                       chasInvertTriangle, chasLine,   chasDiamond,  chasCube,         chasCross,
                                       chasDiagCross,      chasStar,   chasPyramid,  chasInvertPyramid};
    // After a style change the chart's 3D does not matter.
    chart->SetView3D(true);
    auto& e = Open();
    ASSERT_EQ(e.CBStyle->Items().Count(), 14);
    for (size_t i = 0; i < std::size(items); ++i) {
        SCOPED_TRACE(items[i]);
        e.CBStyle->UserSelect(e.CBStyle->Items().IndexOf(items[i]));
        EXPECT_EQ(shape.GetStyle(), styles[i]);
        // The chart is in 3D, yet picking the rectangle enables the box: after a pick the style
        // alone decides.
        EXPECT_EQ(e.CBRound->GetEnabled(), styles[i] == chasRectangle);
    }
    // The loop ends on an inverted pyramid, which disables the box. Going back to the rectangle
    // enables it for the click that follows.
    e.CBStyle->UserSelect(0);
    e.CBRound->UserClick();
    EXPECT_TRUE(shape.GetRoundRectangle());
}

TEST_F(ShapeEditorTest, OnShowRoundRectangleIsEnabledForARectangleInA2DChartOnly) {
    struct Case {
        TChartShapeStyle style;
        bool view3D;
        bool enabled;
    };
    // The box needs both conditions on showing. The second row has the rectangle without the 2D
    // chart, the third the 2D chart without the rectangle, and the last has neither.
    const Case cases[] = {{chasRectangle, false, true},
                          {chasRectangle, true, false},
                          {chasCircle, false, false},
                          {chasCube, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.style << " 3D " << c.view3D);
        // Set before the editor is embedded, because the chart's mode is looked at when the form
        // is shown.
        chart->SetView3D(c.view3D);
        auto& s = AddSeries<TChartShape>("");
        s.SetStyle(c.style);
        auto& e = Embed<TChartShapeEditor>(s);
        EXPECT_EQ(e.CBRound->GetEnabled(), c.enabled);
        delete &e;
    }
    // A shape on no chart has no 2D chart either.
    auto* loose = new TChartShape(form);
    // The shape has the style that would enable the box, so the missing chart is the only thing
    // left to disable it.
    loose->SetStyle(chasRectangle);
    auto& e = Embed<TChartShapeEditor>(*loose);
    EXPECT_FALSE(e.CBRound->GetEnabled());
}

TEST_F(ShapeEditorTest, TheAlignmentItemsMapToTheirAlignmentsNotToTheEnumerationsOrder) {
    struct Case {
        const char* item;
        TAlignment alignment;
    };
    const Case cases[] = {{"Left", taLeftJustify}, {"Center", taCenter}, {"Right", taRightJustify}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Starts from an alignment other than the one under test. Otherwise the check after the
        // pick would pass even if the pick wrote nothing.
        shape.SetAlignment(c.alignment == taCenter ? taLeftJustify : taCenter);
        auto& e = Open();
        e.PageControl1->SetActivePage(e.TabText);
        e.RGAlign->UserSelect(e.RGAlign->Items().IndexOf(c.item));
        EXPECT_EQ(shape.GetAlignment(), c.alignment);
        // Closes this editor so that the one opened next has to load the alignment from the shape
        // and cannot show what was clicked.
        delete &e;
        // And back: the stored alignment shows its item.
        auto& shown = Open();
        // Looks up the item for the caption, so a plain cast from alignment to index would fail
        // here.
        EXPECT_EQ(shown.RGAlign->GetItemIndex(), shown.RGAlign->Items().IndexOf(c.item));
        delete &shown;
    }
    const char* const vertical[] = {"Top", "Center", "Bottom"};
    const TPlotVertAlign verticalValues[] = {vaTop, vaCenter, vaBottom};
    auto& e = Open();
    for (size_t i = 0; i < 3; ++i) {
        // All three are picked in one editor, in turn. The shape has to follow each pick.
        e.RGVertAlign->UserSelect(e.RGVertAlign->Items().IndexOf(vertical[i]));
        EXPECT_EQ(shape.GetVertAlign(), verticalValues[i]) << vertical[i];
    }
}

TEST_F(ShapeEditorTest, PositionBoxesLoadTwoCornersOnlyAndWriteOnlyNumbers) {
    const char sep = LocaleFormatSettings().DecimalSeparator;
    // Puts the locale's separator between the two parts: num("1", "5") is "1.5" where that is a
    // point and "1,5" where it is a comma.
    const auto num = [sep](const char* whole, const char* frac) { return std::string(whole) + sep + frac; };
    shape.SetX0(1.5);
    shape.SetY0(-2);
    shape.SetX1(30);
    shape.SetY1(40.25);
    auto& e = Open();
    e.PageControl1->SetActivePage(e.TabPosition);
    EXPECT_EQ(e.SEX0->GetText(), num("1", "5"));
    // A whole number shows without a separator or trailing zeros, so this text needs no help from
    // the locale.
    EXPECT_EQ(e.SEY0->GetText(), "-2");
    EXPECT_EQ(e.SEX1->GetText(), "30");
    EXPECT_EQ(e.SEY1->GetText(), num("40", "25"));

    struct Case {
        TEdit* box;
        std::string typed;
        std::set<std::string> written;
    };
    // "a" and the empty text are no numbers and must leave the corner as it was. Each valid text
    // changes its own corner alone, which the whole-set comparison below confirms.
    const std::vector<Case> cases = {
        {e.SEX0, "a", {}},
        {e.SEY0, "", {}},
        {e.SEX1, num("7", "5"), {"X1: 30 -> 7" + std::string(1, sep) + "5"}},
        {e.SEY1, "-3", {"Y1: 40" + std::string(1, sep) + "25 -> -3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box->GetName()) + " '" + c.typed + "'");
        // A new spy for each case takes the corner's present value as the old one and has no
        // writes of earlier cases.
        TPropertyWriteSpy spy(shape);
        c.box->UserType(c.typed);
        EXPECT_EQ(spy.Written(), c.written);
    }
    e.CBUnits->UserSelect(e.CBUnits->Items().IndexOf("Axis Origin"));
    EXPECT_EQ(shape.GetXYStyle(), xysAxisOrigin);
    e.CBUnits->UserSelect(e.CBUnits->Items().IndexOf("Pixels"));
    EXPECT_EQ(shape.GetXYStyle(), xysPixels);
}

TEST_F(ShapeEditorTest, AShapeWithoutExactlyTwoPointsOpensWithTheBoxesAsBuilt) {
    for (int points : {0, 1, 3}) {
        SCOPED_TRACE(points);
        auto& s = AddSeries<TChartShape>("");
        // Removes the points the shape already has, so that the loop below alone decides how many
        // there are.
        s.ClearPoints();
        for (int i = 0; i < points; ++i) s.AddPointXY(10 + i, 20 + i);
        TPropertyWriteSpy spy(s);
        auto& e = Embed<TChartShapeEditor>(s);
        // The boxes stay at "0" even with three points, where the first would give 10 and 20. A
        // point count other than two is not read as corners.
        for (TEdit* box : {e.SEX0, e.SEY0, e.SEX1, e.SEY1}) EXPECT_EQ(box->GetText(), "0") << box->GetName();
        // The editor must not add or drop points to arrive at two corners.
        EXPECT_EQ(s.PointCount(), points);
        EXPECT_TRUE(spy.Written().empty()) << Written(spy);
        delete &e;
    }
}

// A corner's text need not give back the corner: 0.1 + 0.2 shows as 0.3.
// Showing the form must leave every corner as it was.
TEST_F(ShapeEditorTest, LoadingWritesNothingBackNotEvenCornersTheirTextRounds) {
    // In double arithmetic this sum lies slightly above 0.3, so writing the displayed text back
    // would change the stored corner.
    shape.SetX0(0.1 + 0.2);
    shape.SetY0(1.0 / 3.0);
    shape.SetX1(2.0 / 3.0);
    // The next double above 100, the smallest step there is. It differs from 100 far beyond the
    // digits a text box shows.
    shape.SetY1(std::nextafter(100.0, 200.0));
    shape.SetStyle(chasRectangle);
    shape.SetAlignment(taRightJustify);
    shape.SetVertAlign(vaBottom);
    shape.SetTransparency(45);
    shape.SetXYStyle(xysPixels);
    shape.Text().SetText("first\nsecond");
    TPropertyWriteSpy spy(shape);
    auto& e = Open();
    EXPECT_TRUE(spy.Written().empty()) << Written(spy);
    // Compared exactly on purpose: a tolerance would hide the rounding this test looks for.
    EXPECT_EQ(shape.GetX0(), 0.1 + 0.2);
    EXPECT_EQ(shape.GetY1(), std::nextafter(100.0, 200.0));
    EXPECT_EQ(e.RGAlign->GetItemIndex(), e.RGAlign->Items().IndexOf("Right"));
    EXPECT_EQ(e.RGVertAlign->GetItemIndex(), 2);
    EXPECT_EQ(e.UDTransp->GetPosition(), 45);
    EXPECT_EQ(e.CBUnits->GetSelectedText(), "Pixels");
    // The newline inside the text separates two lines, and the memo has to show them as two.
    EXPECT_EQ(e.MemoText->Lines().Count(), 2);
    ASSERT_NE(e.FontEditor(), nullptr);
    // The embedded font editor holds the shape's own font, so changes made there need no copying
    // back.
    EXPECT_EQ(e.FontEditor()->EditedFont(), &shape.Font());
    // A hidden form's boxes write nothing.
    page->Hide();
    // The shape and its form are still alive and both texts are valid numbers. The writes are
    // refused because the form is hidden.
    e.SEX0->UserType("5");
    e.Edit1->UserType("10");
    EXPECT_TRUE(spy.Written().empty()) << Written(spy);
}

TEST_F(ShapeEditorTest, TheTextMemoAndItsEditorWriteTheShapesText) {
    auto& e = Open();
    e.PageControl1->SetActivePage(e.TabText);
    e.MemoText->UserType("hello\nworld");
    // Reading the text back gives every line its own line end, so a newline follows "world"
    // although none was typed there.
    EXPECT_EQ(shape.Text().GetText(), "hello\nworld\n");
    // The callback is set up before the click below, which does not return until the dialog is
    // closed.
    test::WhenModal<TStringsEditor>(app, [](TStringsEditor& d) {
        // The dialog starts with the two lines typed into the memo, so it was loaded from the
        // current text.
        EXPECT_EQ(d.Memo1->Lines().Count(), 2);
        d.Memo1->UserType("one\ntwo\nthree");
        // Closes the dialog and accepts the text. The checks after the click rely on both.
        d.Button1->UserClick();
    });
    e.Button1->UserClick();
    EXPECT_EQ(shape.Text().Count(), 3);
    EXPECT_EQ(shape.Text()[2], "three");
    // The memo on the form has to be reloaded after the dialog, or it would still show the two old
    // lines.
    EXPECT_EQ(e.MemoText->Lines().Count(), 3);
}

TEST_F(ShapeEditorTest, StyleTabControlsWriteTheirPropertiesAtOnce) {
    struct Case {
        const char* what;
        std::function<void(TChartShapeEditor&)> act;
        // Empty for text that is no number. A transparency of 300 is above the range and is stored
        // as 100.
        std::set<std::string> written;
    };
    const std::vector<Case> cases = {
        {"Tra&nsparent", [](auto& e) { e.CBTrans->UserClick(); }, {"Transparent: False -> True"}},
        {"&Transparency:", [](auto& e) { e.Edit1->UserType("70"); }, {"Transparency: 0 -> 70"}},
        {"&Transparency: 300", [](auto& e) { e.Edit1->UserType("300"); }, {"Transparency: 0 -> 100"}},
        {"&Transparency: not a number", [](auto& e) { e.Edit1->UserType("x"); }, {}},
        {"&Style:",
         [](auto& e) { e.CBStyle->UserSelect(e.CBStyle->Items().IndexOf("Star")); },
         {"Style: chasCircle -> chasStar"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new shape for each case keeps the old values at their defaults, such as chasCircle for
        // the style and 0 for the transparency.
        auto& s = AddSeries<TChartShape>("");
        auto& e = Embed<TChartShapeEditor>(s);
        // Started after the form has loaded, so that it records the action under test and nothing
        // else.
        TPropertyWriteSpy spy(s);
        c.act(e);
        EXPECT_EQ(spy.Written(), c.written);
        delete &e;
    }
}

}  // namespace
}  // namespace qmx
