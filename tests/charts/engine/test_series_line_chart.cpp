// Line, point and area series in a whole drawing pass of the axis panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "charts/canvas/effects.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "engine_test_chart.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"

namespace qmx::test {
namespace {

// Runs line and area series through recorded drawing passes and checks what a pass leaves behind:
// axis limits, offsets, pixel positions and the log of opened groups. GoogleTest builds a new
// fixture for each test, so SetUp gives each one its own chart and no series carry over. The
// drawing tests fill series with points, call DrawRecorded and only then read the axes, because
// the expected values are results of the pass. The last test draws nothing: it loads a separate
// form from object text and checks the properties the reader set on its line and point series.
struct LineChart : EngineChartFixture {
    void SetUp() override { MakeChart(false); }
};

TEST_F(LineChart, AxesSpanTheStackedSumsOfPositivesAndNegatives) {
    auto& a = NewSeries<TLineSeries>(*chart);
    auto& b = NewSeries<TLineSeries>(*chart);
    auto& c = NewSeries<TLineSeries>(*chart);
    // Rows are series and columns are point indexes, so a stack is the sum down a column, with
    // positives and negatives kept apart.
    const double values[3][3] = {{10, -5, 4}, {-5, -6, 8}, {20, 3, -7}};
    TLineSeries* series[3] = {&a, &b, &c};
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < 3; ++i) series[s]->AddPointXY(i, values[s][i]);
    // Stacking is set on c alone, yet the expected limits need a and b stacked too: -11 is a's -5
    // plus b's -6. Unstacked, the extremes would be 20 and -7.
    c.SetStacked(cssStack);
    chart->DrawRecorded();
    // Index 0: 10 + 20; index 1: -5 - 6; index 2: 4 + 8 and -7.
    EXPECT_DOUBLE_EQ(chart->LeftAxis().ScaleMaximum, 30);
    EXPECT_DOUBLE_EQ(chart->LeftAxis().ScaleMinimum, -11);
    // A pass must close each group it opens, so the recorder's count of open groups is back at
    // zero.
    EXPECT_EQ(chart->Recorder().OpenEntities(), 0);
}

TEST_F(LineChart, PointersAndMarksWidenTheAxisOffsets) {
    auto& s = NewSeries<TLineSeries>(*chart);
    for (int i = 0; i < 5; ++i) s.AddPointXY(i, i * i);
    s.Pointer().SetVisible(true);
    s.Pointer().SetHorizSize(6);
    chart->DrawRecorded();
    // One pixel more than the horizontal size of 6, on both ends of the axis. The vertical size is
    // left unset, so the value axis shows a different offset.
    EXPECT_EQ(chart->BottomAxis().DrawnMinimumOffset(), 7);
    EXPECT_EQ(chart->BottomAxis().DrawnMaximumOffset(), 7);
    EXPECT_EQ(chart->LeftAxis().DrawnMaximumOffset(), 5);
    // Visible marks stand 8 pixels above their points (the callout's
    // Length): the top of the value axis makes room for them.
    s.Marks().SetVisible(true);
    chart->DrawRecorded();
    // The marks' 8 pixels replace the pointer's 5 rather than adding to them, which would give 13:
    // the larger need wins.
    EXPECT_EQ(chart->LeftAxis().DrawnMaximumOffset(), 8);
    EXPECT_EQ(chart->Recorder().OpenEntities(), 0);
}

TEST_F(LineChart, APassWithShadowPointersAndAreaLeavesTheAxesWhereTheyWere) {
    auto& line = NewSeries<TLineSeries>(*chart);
    auto& area = NewSeries<TAreaSeries>(*chart);
    for (int i = 0; i < 6; ++i) {
        line.AddPointXY(i, 10 + i);
        area.AddPointXY(i, 5 + (i % 3));
    }
    line.Pointer().SetVisible(true);
    line.Shadow().SetSize(4);
    line.OutLine().SetVisible(true);
    chart->DrawRecorded();
    // Positions are saved after the first pass and compared after an identical second one. Offsets
    // that piled up from pass to pass would shift them.
    const int start = chart->BottomAxis().PixelStart, end = chart->LeftAxis().PixelEnd;
    chart->DrawRecorded();
    EXPECT_EQ(chart->BottomAxis().PixelStart, start);
    EXPECT_EQ(chart->LeftAxis().PixelEnd, end);
    // Each point opens its own group inside the series'.
    const auto& e = chart->Entities();
    // The line has six points, hence six groups; a lower bound tolerates further entries in the
    // log.
    EXPECT_GE(std::count(e.begin(), e.end(), "+SeriesPointer"), 6);
    EXPECT_EQ(chart->Recorder().OpenEntities(), 0);
    // Drawing must leave the pointer's own visibility setting as it was.
    EXPECT_TRUE(line.Pointer().GetVisible());
}

// A form as the measuring program's forms set their line and point series.
TEST_F(LineChart, FormSettingsOfLineAndPointSeriesAreRead) {
    TClassRegistry registry;
    TChartEngineContext engine{registry};
    registry.Register<TEngineTestChart>();
    auto form = std::make_unique<TEngineTestChart>(nullptr, &lib);
    const std::string text =
        "object Chart: TEngineTestChart\n"
        "  object Series1: TLineSeries\n"
        "    Marks.Visible = False\n"
        "    SeriesColor = clRed\n"
        "    Title = 'Deviation'\n"
        "    ValueFormat = '0.000'\n"
        "    ClickableLine = False\n"
        "    Dark3D = False\n"
        "    LineBrush = bsClear\n"
        "    LinePen.Color = clRed\n"
        "    LinePen.Style = psDash\n"
        "    Pointer.HorizSize = 3\n"
        "    Pointer.InflateMargins = True\n"
        "    Pointer.Style = psCircle\n"
        "    Pointer.VertSize = 3\n"
        "    Pointer.Visible = True\n"
        "    Stacked = cssStack\n"
        "    XValues.Name = 'X'\n"
        "    XValues.Order = loAscending\n"
        "    YValues.Name = 'Y'\n"
        "    YValues.Order = loNone\n"
        "  end\n"
        "  object Series2: TPointSeries\n"
        "    ShowInLegend = False\n"
        "    ClickableLine = False\n"
        "    Pointer.Brush.Color = clYellow\n"
        "    Pointer.Draw3D = False\n"
        "    Pointer.Style = psTriangle\n"
        "    Pointer.Visible = True\n"
        "  end\n"
        "end\n";
    TMemoryStream m(ObjectTextToBinary(text));
    // The form is passed in as the root to fill, and the unique_ptr keeps ownership of it.
    ReadComponentFromStream(m, registry, form.get());
    // Asserted rather than expected, since indexing a shorter list below would be undefined
    // behaviour.
    ASSERT_EQ(form->SeriesList().size(), 2u);
    auto* line = dynamic_cast<TLineSeries*>(form->SeriesList()[0]);
    auto* point = dynamic_cast<TPointSeries*>(form->SeriesList()[1]);
    ASSERT_TRUE(line && point);
    EXPECT_EQ(line->GetTitle(), "Deviation");
    EXPECT_FALSE(line->GetClickableLine());
    EXPECT_FALSE(line->GetDark3D());
    EXPECT_EQ(line->GetLineBrush(), bsClear);
    EXPECT_EQ(line->LinePen().GetColor(), clRed);
    EXPECT_EQ(line->LinePen().GetStyle(), psDash);
    EXPECT_EQ(line->Pointer().GetStyle(), psCircle);
    EXPECT_EQ(line->Pointer().GetHorizSize(), 3);
    EXPECT_TRUE(line->Pointer().GetVisible());
    EXPECT_EQ(line->GetStacked(), cssStack);
    // Series2 has no Stacked line in the text, so it keeps cssNone; the cssStack read for Series1
    // must not spread to it.
    EXPECT_EQ(point->GetStacked(), cssNone);
    EXPECT_FALSE(point->GetShowInLegend());
    EXPECT_EQ(point->Pointer().Brush().GetColor(), clYellow);
    EXPECT_FALSE(point->Pointer().GetDraw3D());
    EXPECT_EQ(point->Pointer().GetStyle(), psTriangle);
    // A pointer's parent is the chart form, not the series it belongs to.
    EXPECT_EQ(line->Pointer().GetParent(), form.get());
}

}  // namespace
}  // namespace qmx::test
