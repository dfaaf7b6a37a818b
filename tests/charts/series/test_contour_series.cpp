// The contour series on a chart: automatic and edited levels, the lines it
// draws flat and in 3D, filled contours, pointers and frame, the legend
// rows, the hit test, smoothing and the chart stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/engine_test_chart.h"
#include "charts/series/contour_series_p.h"
#include "charts/series/further_series.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"

namespace qmx::test {
namespace {

// Builds small grids whose contours can be worked out by hand, draws them on a chart that records
// its canvas calls, and compares the recorded text with pixel positions taken from the same axes.
// Most tests run in one order: Make creates the chart and series, Fill adds nodes, levels are
// added or left automatic, and DrawRecorded computes the segments that later checks read. Stream
// tests write the chart, read it into a second one and expect identical bytes when that is written
// again. Smoothing and the gallery sub-types are tested without a chart.
std::string Pt(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

// Shared set-up for the chart tests. The series pointer stays null until Make runs, so Fill, X and
// Z must come after it.
struct ContourChart : EngineChartFixture {
    TContourSeries* s = nullptr;
    void Make(bool view3D) {
        MakeChart(view3D);
        s = &NewSeries<TContourSeries>(*chart);
    }
    // Values by node row by row: nx columns from X 1, rows from Z 1.
    void Fill(int nx, const std::vector<double>& ys) {
        // The column index runs fastest: with nx = 2, item 2 has i % 2 = 0 and i / 2 = 1 and lands
        // on X 1, Z 2. nx must be above zero, since it divides.
        for (size_t i = 0; i < ys.size(); ++i)
            s->AppendXYZ(1 + static_cast<double>(i % static_cast<size_t>(nx)), ys[i],
                         1 + static_cast<double>(i / static_cast<size_t>(nx)));
    }
    // Only the recorded calls of one canvas operation, in text form. The repeated drawings below
    // compare counts directly, so the recorder must hold the latest drawing alone.
    std::vector<std::string> Calls(const char* name) { return chart->Recording.Recorder().Calls(name); }
    int X(double v) { return s->ScreenXOfValue(v); }
    // Goes through LineAxis because the axis that places Z depends on the view: the vertical one
    // when flat, the depth one in 3D.
    int Z(double v) { return s->LineAxis()->PixelOf(v); }
};

TEST_F(ContourChart, TwoByTwoCellDrawsThePartsLineFlat) {
    Make(false);
    // These four values follow Y = X + Z - 2, so a level v is the straight line X + Z = v + 2.
    // Several tests below reuse this grid for that reason.
    Fill(2, {0, 1, 1, 2});  // (1,1)=0, (2,1)=1, (1,2)=1, (2,2)=2
    s->Levels().Add()->SetUpToValue(0.5);
    EXPECT_FALSE(s->GetAutomaticLevels()) << "adding a level by hand";
    chart->DrawRecorded();
    ASSERT_EQ(s->Levels().Items(0)->Segments.size(), 1u);
    const auto lines = Calls("Polyline");
    // Level 0.5 leaves the bottom edge halfway between 0 and 1, at X 1.5, and the left edge at Z
    // 1.5. The middle point lies on the cell's diagonal, where 1.25 + 1.25 - 2 = 0.5.
    const std::string want = "Polyline " + Pt(X(1.5), Z(1)) + " " + Pt(X(1.25), Z(1.25)) + " " + Pt(X(1), Z(1.5));
    const std::string back = "Polyline " + Pt(X(1), Z(1.5)) + " " + Pt(X(1.25), Z(1.25)) + " " + Pt(X(1.5), Z(1));
    // The direction in which a line is traced is not fixed, so both orders are accepted, but the
    // line must be drawn exactly once.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l == want || l == back; }),
              1)
        << chart->Recording.Recorder().Text();
    // The vertical axis shows Z in 2D.
    EXPECT_EQ(s->LargestYValue(), 2);
    // The node values start at 0, so a result of 1 shows that the range comes from Z.
    EXPECT_EQ(s->SmallestYValue(), 1);
}

TEST_F(ContourChart, AutomaticLevelsSpanTheValuesAndFeedTheLegend) {
    Make(false);
    std::vector<double> ys;
    for (int i = 0; i < 10; ++i) ys.push_back(i);
    Fill(5, ys);
    chart->DrawRecorded();
    // No level count is set here, so ten is the default. Spread evenly over 0 to 9 they are one
    // apart, which puts level i at value i.
    ASSERT_EQ(s->Levels().Count(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(s->Levels().Items(i)->GetUpToValue(), i);
    EXPECT_TRUE(s->GetAutomaticLevels()) << "computing them switches nothing off";
    s->SetLegendEvery(3);
    // Ten levels taken every third give 10 / 3 = 3 rows. They count down from the highest level:
    // indexes 9, 6 and 3.
    ASSERT_EQ(s->GetPointCount(), 3);
    EXPECT_EQ(s->LegendItemText(0, ltsPlain), "9");
    EXPECT_EQ(s->LegendItemText(1, ltsPlain), "6");
    EXPECT_EQ(s->LegendItemText(2, ltsPlain), "3");
    EXPECT_EQ(s->LegendItemText(1, ltsXValue), "6");
    EXPECT_EQ(s->LegendItemText(1, ltsXAndValue), std::string("6") + kColumnSeparator + "6");
    // ColorEachPoint (a new series' default) without stored colours: the
    // palette colour of each level's index.
    EXPECT_EQ(s->LegendItemColor(0), chart->PaletteColorFor(9));
    // NumLevels while automatic clears them for the next drawing.
    s->SetNumLevels(4);
    EXPECT_EQ(s->Levels().Count(), 0);
    chart->DrawRecorded();
    EXPECT_EQ(s->Levels().Count(), 4);
    // Four levels over 0 to 9 are three apart: 0, 3, 6, 9. The last one sits on the largest value
    // itself.
    EXPECT_EQ(s->Levels().Items(3)->GetUpToValue(), 9);
}

TEST_F(ContourChart, OnGetLevelMayMoveAndRecolourEachLevel) {
    Make(false);
    Fill(2, {0, 1, 1, 2});
    s->SetNumLevels(3);
    // Value and colour arrive by reference, so the handler changes the level being computed. The
    // three levels start at 0, 1 and 2; index 1 becomes 1.25 and index 2 gets colour 0x000200.
    s->OnGetLevel = [](TContourSeries&, int i, double& v, TColor& c) {
        v += 0.25;
        c = 0x000100 * i;
    };
    chart->DrawRecorded();
    ASSERT_EQ(s->Levels().Count(), 3);
    EXPECT_EQ(s->Levels().Items(1)->GetUpToValue(), 1.25);
    EXPECT_EQ(s->Levels().Items(2)->GetColor(), 0x000200u);
    // Changes made through the event do not count as edits by hand, unlike the setters on a level,
    // which switch automatic levels off.
    EXPECT_TRUE(s->GetAutomaticLevels());
}

TEST_F(ContourChart, EditingALevelKeepsTheLevelsAndStoresThem) {
    Make(false);
    Fill(3, {0, 1, 2, 1, 2, 3, 2, 3, 4});
    s->SetName("Contour1");
    chart->DrawRecorded();
    ASSERT_TRUE(s->GetAutomaticLevels());
    // The levels exist only after the drawing above has computed them, so the edit has to follow
    // it.
    s->Levels().Items(2)->SetColor(0x00FF00);
    EXPECT_FALSE(s->GetAutomaticLevels());
    s->Levels().Items(3)->Pen().SetWidth(3);
    chart->DrawRecorded();
    EXPECT_EQ(s->Levels().Items(2)->GetColor(), 0x00FF00u) << "not recomputed";

    // The reader creates objects by class name, so both the chart and the series class must be
    // registered before reading.
    TClassRegistry registry;
    registry.Register<TEngineTestChart>();
    registry.Register<TContourSeries>();
    TMemoryStream out;
    WriteComponentToStream(*chart, out);
    const std::string text = ObjectBinaryToText(out.DataString());
    EXPECT_NE(text.find("Levels = <"), std::string::npos) << text;
    EXPECT_NE(text.find("AutomaticLevels = False"), std::string::npos) << text;

    TEngineTestChart again(nullptr, &lib);
    TMemoryStream in(out.DataString());
    ReadComponentFromStream(in, registry, &again);
    ASSERT_EQ(again.SeriesList().size(), 1u);
    auto* copy = dynamic_cast<TContourSeries*>(again.SeriesList()[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->GetAutomaticLevels());
    ASSERT_EQ(copy->Levels().Count(), s->Levels().Count());
    for (int i = 0; i < copy->Levels().Count(); ++i) {
        EXPECT_EQ(copy->Levels().Items(i)->GetUpToValue(), s->Levels().Items(i)->GetUpToValue()) << i;
        EXPECT_EQ(copy->Levels().Items(i)->GetColor(), s->Levels().Items(i)->GetColor()) << i;
        // Level 3 is the one level whose pen was touched. HasPen is asked before Pen() is called
        // on the copy, so that the check cannot be influenced by that access.
        EXPECT_EQ(copy->Levels().Items(i)->HasPen(), i == 3) << i << ": a colour alone makes no pen";
    }
    EXPECT_EQ(copy->Levels().Items(3)->Pen().GetWidth(), 3);
    TMemoryStream out2;
    WriteComponentToStream(again, out2);
    // Equal bytes after a second writing also cover properties that are not compared one by one
    // above.
    EXPECT_EQ(out2.DataString(), out.DataString());

    // Automatic levels again: nothing stored.
    s->SetAutomaticLevels(true);
    TMemoryStream out3;
    WriteComponentToStream(*chart, out3);
    EXPECT_EQ(ObjectBinaryToText(out3.DataString()).find("Levels = <"), std::string::npos);
}

TEST_F(ContourChart, SettingsSurviveAssignAndTheStream) {
    Make(false);
    Fill(2, {0, 1, 1, 2});
    s->SetName("Contour1");
    s->SetLinesColor(0x112233);
    s->SetLegendLines(true);
    s->SetYPosition(1.5);
    s->SetYPositionLevel(true);
    s->SetTransparency(40);
    s->ContourMarks().SetDensity(7);
    s->ContourMarks().SetAntiOverlap(true);
    s->Smoothing().SetActive(true);
    s->Smoothing().SetInterpolate(true);
    s->Frame().SetVisible(true);
    s->Pointer().SetVisible(true);
    s->SetNumLevels(6);

    // Assign is tried on a series with no owner or chart, so it must not depend on either.
    TContourSeries assigned(nullptr);
    assigned.Assign(*s);
    EXPECT_EQ(assigned.GetLinesColor(), 0x112233u);
    EXPECT_TRUE(assigned.GetLegendLines());
    EXPECT_EQ(assigned.GetYPosition(), 1.5);
    EXPECT_TRUE(assigned.GetYPositionLevel());
    EXPECT_EQ(assigned.GetTransparency(), 40);
    EXPECT_TRUE(assigned.Frame().GetVisible());
    EXPECT_TRUE(assigned.Pointer().GetVisible());
    EXPECT_EQ(assigned.GetNumLevels(), 6);

    TClassRegistry registry;
    registry.Register<TEngineTestChart>();
    registry.Register<TContourSeries>();
    TMemoryStream out;
    WriteComponentToStream(*chart, out);
    TEngineTestChart again(nullptr, &lib);
    TMemoryStream in(out.DataString());
    ReadComponentFromStream(in, registry, &again);
    auto* copy = dynamic_cast<TContourSeries*>(again.SeriesList().at(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetLinesColor(), 0x112233u);
    EXPECT_EQ(copy->ContourMarks().GetDensity(), 7);
    EXPECT_TRUE(copy->ContourMarks().GetAntiOverlap());
    EXPECT_TRUE(copy->Smoothing().GetActive());
    EXPECT_TRUE(copy->Smoothing().GetInterpolate());
    EXPECT_EQ(copy->GetNumLevels(), 6);
    EXPECT_EQ(copy->GetTransparency(), 40);
    // Never set in this test: the default has to come through the stream as well.
    EXPECT_TRUE(copy->GetColorEachPoint());
    TMemoryStream out2;
    WriteComponentToStream(again, out2);
    EXPECT_EQ(out2.DataString(), out.DataString());
}

TEST_F(ContourChart, ThreeDLinesLieInThePlaneAtYPosition) {
    Make(true);
    Fill(2, {0, 1, 1, 2});
    s->Levels().Add()->SetUpToValue(0.5);
    s->SetYPosition(1);
    chart->DrawRecorded();
    // The depth axis places Z; the lines run at the height of YPosition.
    EXPECT_EQ(s->LineAxis(), s->DepthAxisRef());
    EXPECT_EQ(s->LargestYValue(), 2) << "Y values in 3D";
    EXPECT_TRUE(Calls("Polyline").empty());
    // The line for level 0.5 has three points, which takes one move and two LineTo calls when it
    // is not drawn as a polyline.
    EXPECT_GE(Calls("LineTo").size(), 2u);
}

TEST_F(ContourChart, FilledContoursPaintTheBandsBetweenTheLevels) {
    Make(false);
    Fill(2, {0, 1, 1, 2});
    // The largest value is 2, so level 2.5 crosses nothing, yet it is needed as the upper bound of
    // the band above 1.5.
    for (double v : {0.5, 1.5, 2.5}) s->Levels().Add()->SetUpToValue(v);
    s->Levels().Items(0)->SetColor(0x0000FF);
    s->Levels().Items(1)->SetColor(0x00FF00);
    s->Levels().Items(2)->SetColor(0xFF0000);
    // A solid brush is what turns filling on.
    s->Brush().SetStyle(bsSolid);
    chart->DrawRecorded();
    const std::string log = chart->Recording.Recorder().Text();
    // Three bands: a triangle, a hexagon, a triangle.
    const auto polygons = Calls("Polygon");
    ASSERT_EQ(polygons.size(), 3u) << log;
    // Each point is written as "x,y", so the number of commas is the number of corners. Levels 0.5
    // and 1.5 each cut one corner off the square cell, leaving six corners for the band between
    // them.
    EXPECT_EQ(std::count(polygons[0].begin(), polygons[0].end(), ','), 3);
    EXPECT_EQ(std::count(polygons[1].begin(), polygons[1].end(), ','), 6);
    EXPECT_EQ(std::count(polygons[2].begin(), polygons[2].end(), ','), 3);
    // The lines still follow, in the filled-contour line colour (black).
    EXPECT_EQ(Calls("Polyline").size(), 2u);
}

TEST_F(ContourChart, EndLevelsWithoutLinesShowTheirNodesAsPointers) {
    Make(false);
    Fill(2, {0, 1, 1, 2});
    s->SetNumLevels(3);  // 0, 1, 2: the first and last only touch nodes
    s->Pointer().SetVisible(true);
    chart->DrawRecorded();
    EXPECT_TRUE(s->Levels().Items(0)->Segments.empty());
    const auto rects = Calls("Rectangle");
    // Node (1,1) for level 0, node (2,2) for level 2, and the middle
    // level's line points.
    auto at = [&](int x, int y) {
        // A pointer's rectangle starts two pixels left of and above its centre. The text is
        // matched from its start, with or without the opening bracket, because both forms are
        // accepted.
        return std::count_if(rects.begin(), rects.end(), [&](const std::string& r) {
            return r.find("Rectangle " + std::to_string(x - 2) + "," + std::to_string(y - 2)) == 0 ||
                r.find("Rectangle (" + std::to_string(x - 2) + "," + std::to_string(y - 2)) == 0;
        });
    };
    EXPECT_GE(at(X(1), Z(1)), 1) << chart->Recording.Recorder().Text();
    EXPECT_GE(at(X(2), Z(2)), 1);
}

TEST_F(ContourChart, FrameOutlinesTheGrid) {
    Make(false);
    Fill(2, {0, 1, 1, 2});
    s->Frame().SetVisible(true);
    chart->DrawRecorded();
    const auto rects = Calls("Rectangle");
    // The frame runs through the outermost nodes, with the corners in node order: first column and
    // row, then last.
    const std::string want = "Rectangle (" + std::to_string(X(1)) + "," + std::to_string(Z(1)) + "," +
        std::to_string(X(2)) + "," + std::to_string(Z(2)) + ")";
    EXPECT_NE(std::find(rects.begin(), rects.end(), want), rects.end()) << chart->Recording.Recorder().Text();
}

TEST_F(ContourChart, HitTestFindsTheLevelUnderTheMouse) {
    Make(false);
    Fill(3, {0, 1, 2, 1, 2, 3, 2, 3, 4});
    for (double v : {0.5, 2.5}) s->Levels().Add()->SetUpToValue(v);
    EXPECT_EQ(s->PointIndexAt(X(1.5), Z(1)), -1) << "nothing before the first drawing";
    chart->DrawRecorded();
    // Taking a point from the computed segment avoids assuming where the line starts. The hit test
    // answers with the level's index, not a node's.
    const auto& line = s->Levels().Items(1)->Segments.at(0);
    EXPECT_EQ(s->PointIndexAt(X(line[0].X), Z(line[0].Z)), 1);
    EXPECT_EQ(s->PointIndexAt(X(1.5), Z(1)), 0);
    // This node has the value 2, while level 2.5 meets the right edge only at Z 1.5, so neither
    // line is near.
    EXPECT_EQ(s->PointIndexAt(X(3), Z(1)), -1);
}

TEST_F(ContourChart, MarksAlongALineTurnWithIt) {
    Make(false);
    // Y = X over 5 x 3 nodes: the level 2.5 runs straight up the screen.
    std::vector<double> ys;
    for (int z = 1; z <= 3; ++z)
        for (int x = 1; x <= 5; ++x) ys.push_back(x);
    Fill(5, ys);
    s->Levels().Add()->SetUpToValue(2.5);
    s->Marks().SetVisible(true);
    s->ContourMarks().SetDensity(1);
    chart->DrawRecorded();
    const auto& log = chart->Recording.Recorder().Log();
    int turned = 0;
    // Counts the level's labels that were written with a turned font. An axis label could also
    // read 2.5, so the text alone is not enough: one of the five entries before it must set an
    // escapement of 900, which is 90 degrees in tenths. The inner loop tests k before lowering it,
    // so the unsigned index stops at entry 0 without wrapping.
    for (size_t i = 1; i < log.size(); ++i)
        if (log[i].find("\"2.5\"") != std::string::npos && log[i].rfind("ExtTextOut", 0) == 0)
            for (size_t k = i; k-- > 0 && k + 6 > i;)
                if (log[k].find("esc=900") != std::string::npos) {
                    ++turned;
                    break;
                }
    EXPECT_GE(turned, 2) << chart->Recording.Recorder().Text();
    EXPECT_EQ(s->Marks().GetAngle(), 0) << "restored after each mark";
    // Marks far apart all stay with AntiOverlap; hidden marks leave only
    // the axis labels.
    const auto all = Calls("ExtTextOut").size();
    s->ContourMarks().SetAntiOverlap(true);
    chart->DrawRecorded();
    EXPECT_EQ(Calls("ExtTextOut").size(), all);
    s->Marks().SetVisible(false);
    chart->DrawRecorded();
    // Hiding the marks must remove exactly the turned labels counted in the first drawing, so the
    // axis labels stay as they were.
    EXPECT_EQ(Calls("ExtTextOut").size() + static_cast<size_t>(turned), all);
}

TEST(ContourSmoothing, FivePointsBecomeTwentyOne) {
    const std::vector<TPoint> pts = {{0, 0}, {10, 5}, {20, 0}, {30, 5}, {40, 0}};
    for (bool interpolate : {false, true}) {
        const auto out = SmoothContourPoints(pts, interpolate);
        // Four gaps between five points at five steps each, plus the starting point, make 21. The
        // middle input point therefore belongs at index 2 * 5 = 10, which is checked only when
        // interpolating; the ends must match in both modes.
        ASSERT_EQ(out.size(), 21u);
        EXPECT_EQ(out.front(), pts.front());
        EXPECT_EQ(out.back(), pts.back());
        if (interpolate) EXPECT_EQ(out[10], pts[2]) << "through the middle point";
    }
}

TEST_F(ContourChart, NothingToDrawOrFindWithoutLevelsOrPoints) {
    Make(false);
    // Zero levels is a valid setting. The first drawing has neither levels nor points, the second
    // has points only, and both must pass without lines.
    s->SetNumLevels(0);
    chart->DrawRecorded();
    EXPECT_TRUE(Calls("Polyline").empty());
    EXPECT_EQ(s->PointIndexAt(10, 10), -1);
    Fill(2, {0, 1, 1, 2});
    chart->DrawRecorded();
    EXPECT_EQ(s->Levels().Count(), 0);
    EXPECT_TRUE(Calls("Polyline").empty());
}

TEST(ContourGallery, SubTypesSetWhatTheyName) {
    TContourSeries s(nullptr);
    std::vector<std::string> names;
    s.AddGallerySubTypes([&](const std::string& n) { names.push_back(n); });
    EXPECT_EQ(names, (std::vector<std::string>{"Normal", "Color Range", "Colors", "Positions", "Filled", "Marks"}));
    // Colouring each point is on by default, so it is switched off first; otherwise the check
    // after sub-type 2 would prove nothing.
    s.SetColorEachPoint(false);
    // The number is the position in the list of names above, so 2 is "Colors". The sub-types are
    // applied one after another to the same series.
    s.ApplyGallerySubType(2);
    EXPECT_TRUE(s.GetColorEachPoint());
    s.ApplyGallerySubType(3);
    EXPECT_TRUE(s.GetYPositionLevel());
    s.ApplyGallerySubType(4);
    EXPECT_EQ(s.Brush().GetStyle(), bsSolid);
    s.ApplyGallerySubType(5);
    EXPECT_TRUE(s.Marks().GetVisible());
    EXPECT_EQ(s.EditorClassName(), "TContourSeriesEditor");
}

}  // namespace
}  // namespace qmx::test
