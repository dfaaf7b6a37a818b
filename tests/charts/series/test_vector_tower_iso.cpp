// The vector, tower and iso-surface series on a chart: arrow heads and
// extents, tower boxes, shapes, order and hit test, banded cells, their
// streams, and the family's places in the gallery.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/engine_test_chart.h"
#include "charts/series/contour_series_p.h"
#include "charts/series/further_series.h"
#include "charts/series/iso_surface_series_p.h"
#include "charts/series/vector_tower_series_p.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"

namespace qmx::test {
namespace {

// Calls and Log read what the last DrawRecorded left behind, so a test draws first and counts
// afterwards. RoundTrip writes the chart, reads it into a second chart and writes that one again;
// equal bytes show that nothing changed on the way. It expects the chart to hold exactly one
// series, and S must be registered or the reader could not build it. The text form it returns lets
// the caller look for single properties.
struct SeriesChart : EngineChartFixture {
    std::vector<std::string> Calls(const char* name) { return chart->Recording.Recorder().Calls(name); }
    std::string Log() { return chart->Recording.Recorder().Text(); }
    template <class S>
    std::string RoundTrip(S& s) {
        TClassRegistry registry;
        registry.Register<TEngineTestChart>();
        registry.Register<S>();
        s.SetName("S1");
        TMemoryStream out;
        WriteComponentToStream(*chart, out);
        TEngineTestChart again(nullptr, &lib);
        TMemoryStream in(out.DataString());
        ReadComponentFromStream(in, registry, &again);
        EXPECT_EQ(again.SeriesList().size(), 1u);
        EXPECT_NE(dynamic_cast<S*>(again.SeriesList().at(0)), nullptr);
        TMemoryStream out2;
        WriteComponentToStream(again, out2);
        EXPECT_EQ(out2.DataString(), out.DataString());
        return ObjectBinaryToText(out.DataString());
    }
};

// ---- vector ------------------------------------------------------------------------------

TEST_F(SeriesChart, VectorEndHeadWingsSitFourPixelsBack) {
    MakeChart(false);
    auto& s = NewSeries<TVector3DSeries>(*chart);
    s.AddVector(0, 0, 0, 10, 0, 0);
    s.AddVector(0, 5, 0, 10, 5, 0);  // gives the Y axis a range
    chart->DrawRecorded();
    // Pixel positions are taken after the draw, so that they belong to the same axis scales as the
    // recorded lines.
    const int x1 = s.ScreenXOfValue(10), y1 = s.ScreenYOfValue(0);
    // The pen calls may come between: look at the moves and lines alone.
    std::string log;
    for (const std::string& line : chart->Recording.Recorder().Log())
        if (line.rfind("MoveTo ", 0) == 0 || line.rfind("LineTo ", 0) == 0) log += line + "\n";
    // The vector runs level to the right, so both wings end 4 pixels left of the tip, one 4 pixels
    // above it and one 4 below. The head is a single stroke: wing end, tip, other wing end.
    const std::string head = "MoveTo " + std::to_string(x1 - 4) + " " + std::to_string(y1 - 4) + "\nLineTo " +
        std::to_string(x1) + " " + std::to_string(y1) + "\nLineTo " + std::to_string(x1 - 4) + " " +
        std::to_string(y1 + 4);
    EXPECT_NE(log.find(head), std::string::npos) << log;
    // No start head while StartArrow is hidden; showing it adds one.
    const auto lines = Calls("LineTo").size();
    s.StartArrow().SetVisible(true);
    chart->DrawRecorded();
    // Each head takes two LineTo calls and there are two vectors, so 2 x 2 = 4 more. The sum works
    // because each DrawRecorded begins a new log; otherwise the first drawing would be counted
    // again.
    EXPECT_EQ(Calls("LineTo").size(), lines + 4);
}

// AddVector takes the start point and then the end point, and the extremes must come from both.
// Here -4, 2, 7, 9 and the Z minimum -2 are end coordinates, while the Y minimum -1 is the start
// of the second vector. Looking at the starts alone would give X from 0 to 1.
TEST(VectorSeries, ExtentsSpanStartsAndEnds) {
    TVector3DSeries s(nullptr);
    s.AddVector(1, 2, 3, -4, 7, 9);
    s.AddVector(0, -1, 5, 2, 0, -2);
    EXPECT_EQ(s.SmallestXValue(), -4);
    EXPECT_EQ(s.LargestXValue(), 2);
    EXPECT_EQ(s.SmallestYValue(), -1);
    EXPECT_EQ(s.LargestYValue(), 7);
    EXPECT_EQ(s.SmallestZValue(), -2);
    EXPECT_EQ(s.LargestZValue(), 9);
    TVector3DSeries other(nullptr);
    TTowerSeries tower(nullptr);
    EXPECT_TRUE(s.CanCopyFrom(other));
    EXPECT_FALSE(s.CanCopyFrom(tower));
    EXPECT_EQ(s.SamplePointCount(), 250);
    TChartRandom random;
    other.AddRandomSamples(random, 4, false);
    ASSERT_EQ(other.PointCount(), 4);
    // i = 1: b = 2 pi, from (1, 1, 1) to (1, 1, 2).
    EXPECT_NEAR(other.XValueAt(1), 1, 1e-12);
    EXPECT_NEAR(other.ZValues().GetValueAt(1), 1, 1e-12);
    EXPECT_NEAR(other.EndZValues().GetValueAt(1), 2, 1e-12);
    EXPECT_NEAR(other.EndYValues().GetValueAt(1), 1, 1e-12);
}

TEST_F(SeriesChart, VectorSettingsRoundTrip) {
    MakeChart(true);
    auto& s = NewSeries<TVector3DSeries>(*chart);
    s.AddVector(0, 0, 0, 1, 2, 3);
    s.SetArrowWidth(9);
    s.SetArrowHeight(7);
    s.StartArrow().SetVisible(true);
    s.EndArrow().SetColor(0x0000FF);
    const std::string text = RoundTrip(s);
    // Finding EndZValues shows that the end points are streamed as lists of their own, beside the
    // plain settings.
    EXPECT_NE(text.find("ArrowWidth = 9"), std::string::npos) << text;
    EXPECT_NE(text.find("EndZValues"), std::string::npos) << text;
}

// ---- tower -------------------------------------------------------------------------------

struct TowerChart : SeriesChart {
    // Null until Make has run, so each test calls Make before it touches the series.
    TTowerSeries* s = nullptr;
    // X runs fastest, so node (x, z) has index (z - 1) * nx + x - 1 and value x + z. With the
    // default 3 by 2 grid, node (2, 2) is index 3 + 1 = 4 with value 4, and the values run from 2
    // to 5. The tests rely on this order when they use bare indexes.
    void Make(bool view3D, int nx = 3, int nz = 2) {
        MakeChart(view3D);
        s = &NewSeries<TTowerSeries>(*chart);
        for (int z = 1; z <= nz; ++z)
            for (int x = 1; x <= nx; ++x) s->AppendXYZ(x, x + z, z);
    }
};

TEST_F(TowerChart, BoxFollowsWidthDepthAndOrigin) {
    Make(true);
    chart->DrawRecorded();
    struct Case {
        const char* name;
        int percentWidth;
        bool useOrigin;
        double origin;
    };
    // Each case sets all three properties, since the series keeps them from one round to the next.
    // With the origin at 10 the tower hangs down from it, so the value 4 becomes the bottom edge;
    // this is why the checks below take min and max.
    const Case cases[] = {{"full width from the smallest value", 100, false, 0},
                          {"half width", 50, false, 0},
                          {"origin above the value", 100, true, 10},
                          {"origin below", 100, true, 0}};
    const int index = 4;  // node (2, 2), value 4
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s->SetPercentWidth(c.percentWidth);
        s->SetUseOrigin(c.useOrigin);
        s->SetOrigin(c.origin);
        const TTowerBox b = s->TowerBox(index);
        // Half the width in axis units: 100 percent gives 0.5, so neighbouring towers touch, and
        // 50 percent gives 0.25.
        const double hw = c.percentWidth * 0.005;
        EXPECT_EQ(b.Left, s->ScreenXOfValue(2 - hw));
        EXPECT_EQ(b.Right, s->ScreenXOfValue(2 + hw));
        const int value = s->ScreenYOfValue(4);
        // Without an origin the tower stands on the smallest value of the series, which is 1 + 1 =
        // 2 at node (1, 1).
        const int from = s->ScreenYOfValue(c.useOrigin ? c.origin : 2);
        EXPECT_EQ(b.Top, std::min(value, from));
        EXPECT_EQ(b.Bottom, std::max(value, from));
        EXPECT_EQ(b.OriginPos, from);
        EXPECT_EQ(b.Front, s->DepthAxisRef()->PixelOf(1.5));
        EXPECT_EQ(b.Back, s->DepthAxisRef()->PixelOf(2.5));
    }
    // The extents take in the outer halves of the border towers: X 1 to 3 widens to 0.5 to 3.5,
    // and Z 1 to 2 to 0.5 to 2.5. The figures are for the full width that the last case leaves
    // set.
    EXPECT_EQ(s->SmallestXValue(), 0.5);
    EXPECT_EQ(s->LargestXValue(), 3.5);
    EXPECT_EQ(s->SmallestZValue(), 0.5);
    EXPECT_EQ(s->LargestZValue(), 2.5);
}

// Counts corners by commas, one for each recorded point, so a four-cornered polygon counts 4. An
// empty list gives 0.
int MaxPolygonPoints(const std::vector<std::string>& polygons) {
    int most = 0;
    for (const auto& p : polygons) most = std::max(most, static_cast<int>(std::count(p.begin(), p.end(), ',')));
    return most;
}

TEST_F(TowerChart, SlantCubeIsAFourSidedPrismAndCylindersKeepSixteen) {
    Make(true, 1, 1);
    s->SetTowerStyle(tsSlantCube);
    chart->DrawRecorded();
    const auto slant = Calls("Polygon");
    ASSERT_FALSE(slant.empty()) << Log();
    EXPECT_EQ(MaxPolygonPoints(slant), 4) << "sides and a four-cornered top";
    // The side count belongs to the canvas and is shared by whatever draws on it. The slanted cube
    // needs four sides for its own call only; if the count stayed at 4, the cylinder drawn next
    // would lose its 16-cornered top.
    EXPECT_EQ(chart->Canvas3D().CylinderSideCount, 16) << "restored after the call";
    s->SetTowerStyle(tsCylinder);
    chart->DrawRecorded();
    EXPECT_EQ(MaxPolygonPoints(Calls("Polygon")), 16);
}

TEST_F(TowerChart, EveryShapeDrawsAndClNoneNodesAreSkipped) {
    Make(true);
    for (TTowerStyle style : {tsCube, tsRectangle, tsCover, tsCylinder, tsArrow, tsCone, tsPyramid, tsSlantCube}) {
        SCOPED_TRACE(static_cast<int>(style));
        s->SetTowerStyle(style);
        chart->DrawRecorded();
        // A shape may reach the canvas as polygons or as rectangles, so the check fails only when
        // both are absent.
        EXPECT_FALSE(Calls("Polygon").empty() && Calls("Rectangle").empty()) << Log();
    }
    s->SetTowerStyle(tsRectangle);
    chart->DrawRecorded();
    const auto all = Calls("Polygon").size() + Calls("Rectangle").size();
    // Node 0 keeps the default colour and the other five get clNone. The style is the same as in
    // the drawing before, so a lower count can come only from the skipped nodes.
    for (int i = 0; i < s->PointCount(); ++i) s->SetStoredPointColor(i, i == 0 ? clDefault : clNone);
    chart->DrawRecorded();
    EXPECT_LT(Calls("Polygon").size() + Calls("Rectangle").size(), all);
}

TEST_F(TowerChart, HitTestFindsTheTowerFrontFirst) {
    Make(false);
    chart->DrawRecorded();
    const TTowerBox b = s->TowerBox(1);  // node (2, 1)
    // In the flat view towers 1 and 4 share the same columns: tower 1 reaches from 2 to 3 and
    // tower 4, behind it, from 2 to 4. The middle of tower 1 lies inside both, so the answer 1
    // shows that the front row is tried first.
    EXPECT_EQ(s->PointIndexAt((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2), 1);
    EXPECT_EQ(s->PointIndexAt(b.Right + 200, b.Bottom + 200), -1);
    // A node without colour is not drawn and must not be hit either, though its box is still where
    // it was.
    s->SetStoredPointColor(1, clNone);
    EXPECT_NE(s->PointIndexAt((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2), 1);
}

TEST(TowerGallery, SubTypesSetWhatTheyName) {
    TTowerSeries s(nullptr);
    std::vector<std::string> names;
    // The position of a name in this list is the number ApplyGallerySubType takes, so the two must
    // stay in step. Numbers 6 to 11 are the shapes, which is why the loop below looks up styles[i
    // - 6].
    s.AddGallerySubTypes([&](const std::string& n) { names.push_back(n); });
    EXPECT_EQ(names,
              (std::vector<std::string>{"Normal", "Color Range", "No Border", "Single Color", "Marks", "Hollow",
                                        "Rectangle", "Cover", "Circle", "Arrow", "Cone", "Pyramid"}));
    const TTowerStyle styles[] = {tsRectangle, tsCover, tsCylinder, tsArrow, tsCone, tsPyramid};
    for (int i = 6; i <= 11; ++i) {
        s.ApplyGallerySubType(i);
        EXPECT_EQ(s.GetTowerStyle(), styles[i - 6]) << i;
    }
    s.ApplyGallerySubType(8);
    EXPECT_EQ(s.GetTowerStyle(), tsCylinder) << "Circle";
    s.ApplyGallerySubType(2);
    EXPECT_FALSE(s.Pen().GetVisible());
    s.ApplyGallerySubType(5);
    EXPECT_EQ(s.Brush().GetStyle(), bsClear);
}

TEST_F(TowerChart, SettingsRoundTrip) {
    Make(true);
    s->SetTowerStyle(tsPyramid);
    s->SetPercentWidth(60);
    s->SetPercentDepth(40);
    s->SetDark3D(false);
    s->SetUseOrigin(true);
    s->SetOrigin(2.5);
    s->SetTransparency(30);
    const std::string text = RoundTrip(*s);
    EXPECT_NE(text.find("TowerStyle = tsPyramid"), std::string::npos) << text;
    TTowerSeries copy(nullptr);
    // Assign copies from series to series without the stream, so a property has to be carried
    // there as well.
    copy.Assign(*s);
    EXPECT_EQ(copy.GetTowerStyle(), tsPyramid);
    EXPECT_EQ(copy.GetPercentDepth(), 40);
    EXPECT_EQ(copy.GetOrigin(), 2.5);
    EXPECT_EQ(copy.GetTransparency(), 30);
}

// ---- iso-surface -------------------------------------------------------------------------

struct IsoChart : SeriesChart {
    TIsoSurfaceSeries* s = nullptr;
    // Builds a single cell of four nodes. Level i gets colors[i], so at most three levels may be
    // given. The band pen is hidden to keep its lines out of the counts until a test turns it on.
    void Make(bool view3D, std::vector<double> levels) {
        MakeChart(view3D);
        s = &NewSeries<TIsoSurfaceSeries>(*chart);
        // Corner values 0, 1, 2, 1 round the cell.
        s->AppendXYZ(1, 0, 1);
        s->AppendXYZ(2, 1, 1);
        s->AppendXYZ(1, 1, 2);
        s->AppendXYZ(2, 2, 2);
        const TColor colors[] = {0x0000FF, 0x00FF00, 0xFF0000};
        for (size_t i = 0; i < levels.size(); ++i) s->InsertPaletteEntry(levels[i], colors[i]);
        s->BandPen().SetVisible(false);
    }
    std::vector<int> PolygonSizes() {
        std::vector<int> out;
        for (const auto& p : Calls("Polygon")) out.push_back(static_cast<int>(std::count(p.begin(), p.end(), ',')));
        return out;
    }
};

TEST_F(IsoChart, CellCutIntoThreeBands) {
    Make(false, {0.5, 1.5, 2.5});
    chart->DrawRecorded();
    // A level is the upper bound of its band. 0.5 cuts off the corner with value 0 and 1.5 the
    // corner with value 2, a triangle each. Between them remain the two corners of value 1 and
    // four cut points, a hexagon.
    EXPECT_EQ(PolygonSizes(), (std::vector<int>{3, 6, 3})) << Log();
    const std::string log = Log();
    const size_t red = log.find("$0000FF"), green = log.find("$00FF00"), blue = log.find("$FF0000");
    EXPECT_NE(red, std::string::npos);
    EXPECT_LT(red, green);
    EXPECT_LT(green, blue);
}

TEST_F(IsoChart, TopAboveTheLastLevelStaysOut) {
    Make(false, {0.5, 1.5});
    chart->DrawRecorded();
    // The corner with value 2 rises above the last level, 1.5, so no band takes its triangle and
    // only the lower two pieces are drawn.
    EXPECT_EQ(PolygonSizes(), (std::vector<int>{3, 6}));
}

TEST_F(IsoChart, ACellAboveEveryLevelIsNotDrawn) {
    Make(false, {0.5, 1.5, 2.5});
    for (int i = 0; i < 4; ++i) s->YValues().SetValueAt(i, 3);
    chart->DrawRecorded();
    EXPECT_TRUE(PolygonSizes().empty());
}

TEST_F(IsoChart, OwnColourMakesAPlainCell) {
    Make(false, {0.5, 1.5, 2.5});
    for (int i = 0; i < 4; ++i) s->SetStoredPointColor(i, 0x123456);  // whichever is corner 0
    chart->DrawRecorded();
    // A colour stored on the node wins over the palette: the cell stays whole, one polygon instead
    // of three.
    EXPECT_EQ(PolygonSizes().size(), 1u) << Log();
    EXPECT_NE(Log().find("$123456"), std::string::npos);
}

TEST_F(IsoChart, BandPenTracesTheCuts) {
    Make(false, {0.5, 1.5, 2.5});
    chart->DrawRecorded();
    const auto without = Calls("LineTo").size();
    s->BandPen().SetVisible(true);
    chart->DrawRecorded();
    // Only 0.5 and 1.5 cross the cell, one line each; 2.5 lies above its highest value, 2. Lines
    // drawn by the rest of the chart are in both counts.
    EXPECT_EQ(Calls("LineTo").size(), without + 2);
}

TEST_F(IsoChart, UseYPositionLaysTheCellFlat) {
    Make(true, {0.5, 1.5, 2.5});
    s->SetUseYPosition(true);
    s->SetYPosition(1);
    chart->DrawRecorded();
    EXPECT_EQ(PolygonSizes(), (std::vector<int>{3, 6, 3}));
    // Flat: every vertex at the height of YPosition, so the drawing is the
    // same for any values with the same bands.
    const auto flat = Calls("Polygon");
    // 2.2 is still within the top band, from 1.5 to 2.5, so the cell is cut into the same pieces.
    s->YValues().SetValueAt(3, 2.2);
    chart->DrawRecorded();
    // Calls reads the recording, so putting the value back does not change the check that follows.
    // It makes the last drawing differ from the flat one in UseYPosition alone.
    s->YValues().SetValueAt(3, 2);
    EXPECT_EQ(Calls("Polygon").size(), flat.size());
    s->SetUseYPosition(false);
    chart->DrawRecorded();
    EXPECT_NE(Calls("Polygon"), flat) << "standing: vertices at their values' heights";
}

TEST_F(IsoChart, SideWallsAreBandedByThePalette) {
    Make(true, {0.5, 1.5, 2.5});
    s->SideBrush().SetStyle(bsSolid);
    s->Sides().SetLevels(false);
    chart->DrawRecorded();
    const size_t plain = Calls("Polygon").size();
    s->Sides().SetLevels(true);
    chart->DrawRecorded();
    // Each wall piece rises through more than one band somewhere: more
    // pieces, in the palette's colours.
    EXPECT_GT(Calls("Polygon").size(), plain) << Log();
    EXPECT_NE(Log().find("$00FF00"), std::string::npos);
    s->Sides().Pen().SetVisible(true);
    // Nothing has been drawn since the pen was shown, so this is still the count without level
    // lines.
    const size_t lines = Calls("LineTo").size();
    chart->DrawRecorded();
    EXPECT_GT(Calls("LineTo").size(), lines) << "level lines across the walls";
}

TEST_F(IsoChart, SettingsRoundTrip) {
    Make(true, {0.5, 1.5, 2.5});
    s->SetUseYPosition(true);
    s->SetYPosition(0.75);
    s->Sides().SetLevels(false);
    s->Sides().Pen().SetVisible(true);
    const std::string text = RoundTrip(*s);
    EXPECT_NE(text.find("UseYPosition = True"), std::string::npos) << text;
    EXPECT_EQ(text.find("UsePalette"), std::string::npos) << "default True not written";
    TIsoSurfaceSeries fresh(nullptr);
    // The defaults have to be checked before Assign overwrites them.
    EXPECT_FALSE(fresh.Pen().GetVisible());
    EXPECT_FALSE(fresh.GetUseColorRange());
    EXPECT_TRUE(fresh.GetUsePalette());
    EXPECT_TRUE(fresh.SidesVisible() == false);
    fresh.Assign(*s);
    EXPECT_TRUE(fresh.GetUseYPosition());
    EXPECT_EQ(fresh.GetYPosition(), 0.75);
    EXPECT_FALSE(fresh.Sides().GetLevels());
    // The source never touched its side brush, so the copied pen alone must turn the sides on.
    EXPECT_TRUE(fresh.SidesVisible()) << "the sides' pen shows them";
}

// ---- registration ------------------------------------------------------------------------

TEST(Grid3DRegistration, TheFamilyTakesItsGalleryOrderOnPage3D) {
    EnsureGuiSession();
    TClassRegistry classes;
    TChartEngineContext context(classes);
    // The count is compared with its starting value, not with zero, so types already in the
    // context do not matter.
    const int before = context.SeriesTypes().Count();
    RegisterFurtherSeriesTypes(context);
    std::vector<std::string> page3D;
    for (int i = 0; i < context.SeriesTypes().Count(); ++i) {
        const TPlotSeriesType& t = context.SeriesTypes().GetType(i);
        // Types are walked in list order, so this also fixes the order within the page.
        if (t.PageTitle.Key == "3D") page3D.push_back(t.Description.Key);
    }
    EXPECT_EQ(page3D,
              (std::vector<std::string>{"Surface", "Contour", "Water Fall", "Color Grid", "Vector 3D", "Tower",
                                        "Iso-Surface"}));
    EXPECT_NE(classes.GetClass("TContourSeries"), nullptr);
    EXPECT_NE(classes.GetClass("TIsoSurfaceSeries"), nullptr);
    UnregisterFurtherSeriesTypes(context);
    EXPECT_EQ(context.SeriesTypes().Count(), before);
}

}  // namespace
}  // namespace qmx::test
