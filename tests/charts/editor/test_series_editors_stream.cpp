/*
 * Runs one long editing session over ten series of a single chart and checks the streamed result.
 * Each series is created with a name, opened in its editor form, changed through the controls as
 * an operator would, and its form is deleted before the next one opens. The chart is then written
 * to a binary stream, which the suite's converter turns into object text. A table at the end
 * lists, for each series name, the property lines that must appear in that series' part of the
 * text, so an edit and its expected line have to be kept in step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/editor/series_editors/bar_editors_p.h"
#include "charts/editor/series_editors/bubble_arrow_gantt_editors_p.h"
#include "charts/editor/series_editors/fastline_shape_editors_p.h"
#include "charts/editor/series_editors/line_area_editors_p.h"
#include "charts/editor/series_editors/pie_editors_p.h"
#include "charts/editor/series_editors/pointer_editor_p.h"
#include "charts/engine/series_types.h"
#include "charts/series/bar_series.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/sysutils.h"
#include "series_editor_host.h"
#include "test_util/fpc_objtext.h"

namespace qmx {
namespace {

// The series block of the text, up to the next object or its end.
std::string SeriesBlock(const std::string& text, const std::string& name) {
    // The word in front and the colon behind make the match exact: "object Line1:" is not found in
    // "object FastLine1:", and Bar1 would not match a Bar10. An unknown name gives an empty
    // string, which the caller treats as a failure.
    const auto from = text.find("object " + name + ":");
    if (from == std::string::npos) return {};
    const auto next = text.find("object ", from + 1);
    // The line break and exactly two spaces pick the end of an object one level below the root;
    // deeper ends are indented further and do not match. If one of the two searches finds nothing,
    // npos is the largest value and min takes the other. If both find nothing, substr stops at the
    // end of the text.
    const auto end = text.find("\n  end", from);
    return text.substr(from, std::min(next, end) - from);
}

using SeriesEditorsFpc = test::TFpcObjTextSuite<test::SeriesEditorTest>;

// A chart edited through the line, area, bar, stacking, pointer, pie,
// circled, bubble, arrow, Gantt, fast line and shape editors,
// streamed and read back by Free Pascal's own converter: the properties
// changed appear by name with the values the operator chose.
TEST_F(SeriesEditorsFpc, AChartEditedThroughTheEditorsStreamsWhatWasChosen) {
    // The chart is the owner passed to the constructor, and AddSeries then puts the series into
    // it. The name matters to the test, since SeriesBlock finds the streamed object by it.
    auto* line = new TLineSeries(chart);
    line->SetName("Line1");
    chart->AddSeries(*line);
    auto* area = new TAreaSeries(chart);
    area->SetName("Area1");
    chart->AddSeries(*area);
    auto* bar = new TBarSeries(chart);
    bar->SetName("Bar1");
    chart->AddSeries(*bar);
    auto* point = new TPointSeries(chart);
    point->SetName("Point1");
    chart->AddSeries(*point);
    auto* pie = new TPieSeries(chart);
    pie->SetName("Pie1");
    chart->AddSeries(*pie);
    // Fractions are typed with the separator of the running locale, while the object text shows a
    // point. Building the input from sep lets the test run under a locale that uses a comma.
    const char sep = LocaleFormatSettings().DecimalSeparator;

    auto& le = Embed<TCustomSeriesEditor>(*line);
    le.CBStairs->UserClick();
    le.CBInvStairs->UserClick();
    le.EHeight->UserType("25");
    le.CBNulls->UserSelect(le.CBNulls->Items().IndexOf("Skip"));
    le.CBStack->UserSelect(le.CBStack->Items().IndexOf("Stack"));
    TSeriesPointerEditor& lp = *le.PointerTab();
    // The pointer form sits on a tab of its own within the line editor. Its size boxes write only
    // while they are showing, so the tab is brought to the front before the width is typed.
    page->PageSeries->SetActivePage(SeriesEditorTabOf(lp));
    lp.CBStyle->UserSelect(lp.CBStyle->Items().IndexOf("Diamond"));
    lp.SEPointHorizSize->UserType("9");
    page->PageSeries->SetActivePage(page->TheTabSheet);
    delete &le;

    auto& ae = Embed<TAreaSeriesEditor>(*area);
    // The form has inner tabs as well, and the test turns to the one that holds the controls
    // before using them, as an operator would have to.
    ae.PageControl1->SetActivePage(ae.TabStack);
    ae.RGMultiArea->UserSelect(ae.RGMultiArea->Items().IndexOf("Stacked"));
    ae.EGroup->UserType("4");
    ae.CBUseOrigin->UserClick();
    ae.EOrigin->UserType("5");
    delete &ae;

    auto& be = Embed<TBarSeriesEditor>(*bar);
    be.CBBarStyle->UserSelect(be.CBBarStyle->Items().IndexOf("Bevel"));
    be.PageControl1->SetActivePage(be.TabBorder);
    be.EBevel->UserType("12");
    be.PageControl1->SetActivePage(be.TabSize);
    be.cbMarksOnBar->UserClick();
    be.cbLocation->UserSelect(be.cbLocation->Items().IndexOf("center"));
    TStackBarSeriesEditor& st = *be.StackTab();
    page->PageSeries->SetActivePage(SeriesEditorTabOf(st));
    st.RGMultiBar->UserSelect(st.RGMultiBar->Items().IndexOf("Stacked 100%"));
    // The value is typed while the origin is still on, and the click after it switches the origin
    // off. The number must outlive the switch: the text is expected to hold both UseYOrigin =
    // False and YOrigin at 2.5.
    st.EYOrigin->UserType(std::string("2") + sep + "5");
    st.CBYOrigin->UserClick();
    page->PageSeries->SetActivePage(page->TheTabSheet);
    delete &be;

    auto& pe = Embed<TSeriesPointerEditor>(*point);
    pe.CBColorEach->UserClick();
    pe.PageControl1->SetActivePage(pe.TabSize);
    pe.SEPointDepth->UserType("6");
    // Hiding the pointer comes last because a hidden pointer leaves few of its controls enabled.
    // The depth typed before must still be in the stream.
    pe.CBDrawPoint->UserClick();
    delete &pe;

    chart->SetView3D(true);
    auto& pie1 = Embed<TPieSeriesEditor>(*pie);
    // The bevel is set in a first form that is then deleted, because the second form has to load a
    // pie that already has one.
    pie1.Edit4->UserType("20");
    delete &pie1;
    // Shown again, now with a bevel, the edge style can be chosen.
    auto& pie2 = Embed<TPieSeriesEditor>(*pie);
    pie2.CBEdgeStyle->UserSelect(pie2.CBEdgeStyle->Items().IndexOf("Flat"));
    pie2.SEExpBig->UserType("15");
    pie2.CBMultiple->UserSelect(pie2.CBMultiple->Items().IndexOf("Disable"));
    pie2.CBPatterns->UserClick();
    pie2.PageControl1->SetActivePage(pie2.TabGroup);
    pie2.CBOther->UserSelect(pie2.CBOther->Items().IndexOf("Below Value"));
    pie2.EOtherValue->UserType(std::string("2") + sep + "5");
    pie2.EOtherLabel->UserType("Rest");
    pie2.PageControl1->SetActivePage(pie2.TabMarks);
    pie2.CBVertCenter->UserClick();
    pie2.SBLegSize->UserScroll(scPosition, 35);
    TCircledSeriesEditor& ce = *pie2.CircledTab();
    page->PageSeries->SetActivePage(SeriesEditorTabOf(ce));
    ce.CBCircled->UserClick();
    ce.Edit1->UserType("90");
    ce.PageControl1->SetActivePage(ce.TabRadius);
    ce.Edit2->UserType("120");
    page->PageSeries->SetActivePage(page->TheTabSheet);
    delete &pie2;
    // The circled editor alone offers the back colour.
    auto& ce2 = EmbedAs<TCircledSeriesEditor>(*pie);
    // The answer has to be waiting before the click, since the click itself asks for the colour.
    dialogs.AnswerColor(0x102030);
    ce2.BBack->UserClick();
    delete &ce2;
    // Bubble, arrow, Gantt, fast line and shape.
    auto* bubble = new TBubbleSeries(chart);
    bubble->SetName("Bubble1");
    chart->AddSeries(*bubble);
    auto* arrow = new TArrowSeries(chart);
    arrow->SetName("Arrow1");
    chart->AddSeries(*arrow);
    auto* gantt = new TGanttSeries(chart);
    gantt->SetName("Gantt1");
    chart->AddSeries(*gantt);
    auto* fast = new TFastLineSeries(chart);
    fast->SetName("FastLine1");
    chart->AddSeries(*fast);
    auto* shape = new TChartShape(chart);
    shape->SetName("Shape1");
    chart->AddSeries(*shape);

    auto& bue = Embed<TBubbleSeriesEditor>(*bubble);
    bue.CBStyle->UserSelect(bue.CBStyle->Items().IndexOf("Triangle"));
    delete &bue;

    auto& are = Embed<TArrowSeriesEditor>(*arrow);
    are.CBColorEach->UserClick();
    are.SBPercent->UserScroll(scPosition, 35);
    are.SEArrowWidth->UserType("9");
    are.ETransp->UserType("30");
    delete &are;

    auto& ge = Embed<TGanttSeriesEditor>(*gantt);
    ge.SEPointVertSize->UserType("15");
    // One click means the opposite of what it does for the arrow above: the Gantt series starts
    // with a colour for each point, so it ends at ColorEachPoint = False, while the arrow ends at
    // True.
    ge.CBColorEach->UserClick();
    delete &ge;

    auto& fe = Embed<TFastLineSeriesEditor>(*fast);
    fe.CBNulls->UserSelect(fe.CBNulls->Items().IndexOf("Skip"));
    fe.CBStairs->UserClick();
    dialogs.AnswerColor(0x00A05020);
    // One chosen colour is expected in two places, LinePen.Color and SeriesColor.
    fe.BColor->UserClick();
    delete &fe;

    auto& she = Embed<TChartShapeEditor>(*shape);
    she.CBStyle->UserSelect(she.CBStyle->Items().IndexOf("Rectangle"));
    she.CBRound->UserClick();
    she.PageControl1->SetActivePage(she.TabText);
    she.RGAlign->UserSelect(she.RGAlign->Items().IndexOf("Left"));
    she.RGVertAlign->UserSelect(she.RGVertAlign->Items().IndexOf("Top"));
    she.PageControl1->SetActivePage(she.TabPosition);
    // 12.5 is entered before the units change to pixels, and the change must not round or convert
    // it: the text is expected to hold 1.25E+0001.
    she.SEX0->UserType(std::string("12") + sep + "5");
    she.CBUnits->UserSelect(she.CBUnits->Items().IndexOf("Pixels"));
    delete &she;

    TMemoryStream m;
    // Streaming comes after the last form is gone, so what the text shows was stored in the series
    // and not merely held by a control.
    WriteComponentToStream(*chart, m);
    const auto text = fpc_->Convert("b2t", m.DataString());
    ASSERT_TRUE(text.Ok) << text.Output;
    const std::string& t = text.Output;

    // The series field is the name to look up, and lines are pieces of text that must occur in its
    // block. The order within lines is free, because each is searched for on its own.
    struct Expected {
        const char* series;
        std::vector<const char*> lines;
    };
    // Written from what was chosen: item ordinals of the editors' lists,
    // whole numbers typed into the boxes, 5 and 2.5 exactly (the runtime
    // writes a sign place before a float), the bars' origin switched off
    // (it is on by default).
    const Expected expected[] = {
        {"Line1",
         {"Stairs = True", "InvertedStairs = True", "LineHeight = 25", "TreatNulls = tnSkip", "Stacked = cssStack",
          "Pointer.Style = psDiamond", "Pointer.HorizSize = 9"}},
        {"Area1",
         {"MultiArea = maStacked", "StackGroup = 4", "UseYOrigin = True",
          "YOrigin =  5.00000000000000000000E+0000"}},
        {"Bar1",
         {"BarStyle = bsBevel", "BevelSize = 12", "MarksOnBar = True", "MarksLocation = mlCenter",
          "MultiBar = mbStacked100", "UseYOrigin = False", "YOrigin =  2.50000000000000000000E+0000"}},
        {"Point1", {"ColorEachPoint = True", "Pointer.Depth = 6", "Pointer.Visible = False"}},
        // The pie: "Flat" is edFlat though it is the list's second item;
        // "Disable" is mpDisabled; 0x102030 is 1056816.
        {"Pie1",
         {"BevelPercent = 20", "EdgeStyle = edFlat", "ExplodeBiggest = 15", "MultiPie = mpDisabled",
          "UsePatterns = True", "OtherSlice.Style = poBelowValue", "OtherSlice.Text = 'Rest'",
          "OtherSlice.Value =  2.50000000000000000000E+0000", "PieMarks.VertCenter = True", "PieMarks.LegSize = 35",
          "Circled = True", "RotationAngle = 90", "CustomXRadius = 120", "CircleBackColor = 1056816"}},
        // A colour is written as its number: 0xA05020 is 10506272.
        {"Bubble1", {"Pointer.Style = psTriangle"}},
        {"Arrow1", {"ColorEachPoint = True", "ArrowPercent = 35", "ArrowWidth = 9", "Transparency = 30"}},
        {"Gantt1", {"Pointer.VertSize = 15", "ColorEachPoint = False"}},
        {"FastLine1",
         {"TreatNulls = tnSkip", "IgnoreNulls = False", "Stairs = True", "LinePen.Color = 10506272",
          "SeriesColor = 10506272"}},
        {"Shape1",
         {"Style = chasRectangle", "RoundRectangle = True", "Alignment = taLeftJustify", "VertAlign = vaTop",
          "XYStyle = xysPixels", "X0 =  1.25000000000000000000E+0001"}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.series);
        const std::string block = SeriesBlock(t, e.series);
        // An absent block stops the test here and prints the whole text; otherwise the loop below
        // would report a failure for each line of that series.
        ASSERT_FALSE(block.empty()) << t;
        for (const char* line : e.lines) EXPECT_NE(block.find(line), std::string::npos) << line << "\n" << block;
    }
}

}  // namespace
}  // namespace qmx
