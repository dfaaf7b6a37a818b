// The colour grid: its extents (regular, centred, irregular), the cells and
// pixels of a real drawing against the node colours, holes, grid lines, the
// point under the mouse, the bounds of grids with missing nodes, the gallery
// and the form stream.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "charts/canvas/effects.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/engine_test_chart.h"
#include "charts/engine/series.h"
#include "charts/series/surface_series.h"
#include "platform/components/component_stream.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"

namespace qmx::test {
namespace {

void FillColorGridSeries(TCustom3DGridSeries& s, const std::vector<double>& xs, const std::vector<double>& zs) {
    for (double z : zs)
        for (double x : xs) s.AppendXYZ(x, x + 10 * z, z);
    s.BuildGridIndex();
}

TEST(ColorGridExtents, RegularCentredAndIrregular) {
    const struct {
        const char* what;
        std::vector<double> xs, zs;
        bool irregular, centred;
        double x0, x1, z0, z1;
    } cases[] = {
        {"regular 3 x 2", {0, 1, 2}, {0, 1}, false, false, 0, 3, 0, 2},
        {"centred", {0, 1, 2}, {0, 1}, false, true, -0.5, 2.5, -0.5, 1.5},
        {"irregular, uniform step 0.5", {0, 0.5, 1, 1.5}, {0, 1}, true, false, 0, 2, 0, 2},
        {"irregular, steps 1 and 2", {0, 1, 3}, {0, 1}, true, false, 0, 3, 0, 2},
        {"regular from 5", {5, 6, 7}, {2, 3}, false, false, 5, 8, 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TColorGridSeries s(nullptr);
        s.SetIrregularGrid(c.irregular);
        s.SetCenteredPoints(c.centred);
        FillColorGridSeries(s, c.xs, c.zs);
        EXPECT_DOUBLE_EQ(s.SmallestXValue(), c.x0);
        EXPECT_DOUBLE_EQ(s.LargestXValue(), c.x1);
        EXPECT_DOUBLE_EQ(s.SmallestZValue(), c.z0);
        EXPECT_DOUBLE_EQ(s.LargestZValue(), c.z1);
        // The vertical axis shows Z.
        EXPECT_DOUBLE_EQ(s.SmallestYValue(), c.z0);
        EXPECT_DOUBLE_EQ(s.LargestYValue(), c.z1);
    }
}

// An irregular grid with a node missing has fewer points than its rows and
// columns: the extent reads X at (NumXValues - 1) strides, past the last
// point. Stale values beyond the list's end (here a deleted point's 2) must
// not be read: the extent is the largest X.
TEST(ColorGridExtents, MissingNodesDoNotReadPastThePoints) {
    TColorGridSeries s(nullptr);
    s.SetIrregularGrid(true);
    // Column-major: the first two points share X 0, so X is read at stride 2.
    const double pts[][2] = {{0, 0}, {0, 1}, {1, 0}, {3, 1}, {2, 0}, {2, 1}};
    for (const auto& p : pts) s.AppendXYZ(p[0], 1, p[1]);
    s.DeletePoint(5);
    s.DeletePoint(4);
    s.BuildGridIndex();
    ASSERT_EQ(s.GetNumXValues(), 3);
    ASSERT_EQ(s.PointCount(), 4);
    EXPECT_DOUBLE_EQ(s.LargestXValue(), 3);
}

struct ColorGridChart : EngineChartFixture {
    void SetUp() override { MakeChart(false); }
    TColorGridSeries& Grid(int nx, int nz, double x0 = 0, double z0 = 0) {
        auto& s = NewSeries<TColorGridSeries>(*chart);
        for (int z = 0; z < nz; ++z)
            for (int x = 0; x < nx; ++x) s.AppendXYZ(x0 + x, x * 7 + z * 3, z0 + z);
        return s;
    }
    std::unique_ptr<TBitmap> Draw() { return chart->MakeBitmap(clWhite, TRect{0, 0, 600, 400}); }
};

// Bitmap mode: the centre of every cell shows its node's colour (the
// colour range over the values), a clNone node shows the background.
TEST_F(ColorGridChart, CellCentresShowTheNodeColoursAndHolesTheBackground) {
    for (const bool vector : {false, true}) {
        SCOPED_TRACE(vector ? "cells" : "bitmap");
        chart->FreeSeriesOfClass(nullptr);
        auto& s = Grid(4, 3, vector ? 0 : 0, 0);
        s.Pen().SetVisible(false);
        s.SetIrregularGrid(vector);
        s.SetStoredPointColor(5, clNone);
        auto bmp = Draw();
        // A hole shows what lies behind the map: the panel's own colour.
        const TColor background = bmp->GetPixel(2, 2);
        int checked = 0;
        for (int i = 0; i < s.PointCount(); ++i) {
            const double x = s.XValueAt(i), z = s.ZValues().GetValueAt(i);
            if (vector && (x == 3 || z == 2)) continue;  // irregular cells end at the last node
            const int px = s.ScreenXOfValue(x + 0.5);
            const int py = s.ScreenYOfValue(z + 0.5);
            const TColor want = i == 5 ? background : s.PointColor(i);
            EXPECT_EQ(bmp->GetPixel(px, py), want) << "node " << i;
            ++checked;
        }
        EXPECT_GT(checked, 5);
    }
}

TEST_F(ColorGridChart, BitmapIsOnePixelPerNodeFromZeroAndThePartShownFromElsewhere) {
    auto& s = Grid(5, 4);
    s.Pen().SetVisible(false);
    chart->DrawRecorded();
    ASSERT_NE(s.NodeBitmap(), nullptr);
    EXPECT_EQ(s.NodeBitmap()->GetWidth(), 5);
    EXPECT_EQ(s.NodeBitmap()->GetHeight(), 4);
    // Top row of the bitmap: the largest Z.
    EXPECT_EQ(s.NodeBitmap()->GetPixel(0, 0), s.PointColor(s.GridIndexAt(1, 4)));
    EXPECT_EQ(s.NodeBitmap()->GetPixel(4, 3), s.PointColor(s.GridIndexAt(5, 1)));
    // A far-off value indexes the grid by its distinct values; the map
    // turns into cells instead of a bitmap of 10^6 columns.
    s.AppendXYZ(1e8, 1, 0);
    chart->DrawRecorded();
    EXPECT_TRUE(s.IsIrregular());
    EXPECT_EQ(s.GetNumXValues(), 6);
}

// A drawing keeps the node bitmap (and the grid index) while nothing it
// came from changed: every change between two drawings must reach the
// picture. Each row changes one thing; afterwards every node's pixel of the
// node bitmap and the cell centre on the screen show the node's colour as
// PointColor works it out anew.
TEST_F(ColorGridChart, AChangeBetweenTwoDrawingsReachesThePicture) {
    const struct {
        const char* what;
        std::function<void(TColorGridSeries&)> change;
    } cases[] = {
        {"a value inside the range", [](TColorGridSeries& s) { s.YValues().SetValueAt(6, 5); }},
        {"a value below the range", [](TColorGridSeries& s) { s.YValues().SetValueAt(6, -40); }},
        {"the largest value", [](TColorGridSeries& s) { s.YValues().SetValueAt(0, 500); }},
        {"two nodes' places",
         [](TColorGridSeries& s) {
             // Points 1 and 2 trade columns: the index changes, no value.
             s.XValues().SetValueAt(1, 2);
             s.XValues().SetValueAt(2, 1);
         }},
        {"a node moved up a row", [](TColorGridSeries& s) { s.ZValues().SetValueAt(0, 3); }},
        {"the start colour", [](TColorGridSeries& s) { s.SetStartColor(0x00FF00); }},
        {"the middle colour", [](TColorGridSeries& s) { s.SetMidColor(0x0000FF); }},
        {"the palette",
         [](TColorGridSeries& s) {
             s.SetUseColorRange(false);
             s.SetUsePalette(true);
         }},
        {"points appended",
         [](TColorGridSeries& s) {
             for (int x = 0; x < 4; ++x) s.AppendXYZ(x, 100 + x, 3);
         }},
        {"a stored colour", [](TColorGridSeries& s) { s.SetStoredPointColor(4, 0x123456); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        chart->FreeSeriesOfClass(nullptr);
        auto& s = Grid(4, 3);
        s.Pen().SetVisible(false);
        Draw();
        c.change(s);
        auto bmp = Draw();
        const TBitmap* nodes = s.NodeBitmap();
        ASSERT_NE(nodes, nullptr);
        ASSERT_EQ(nodes->GetWidth(), s.GetNumXValues());
        ASSERT_EQ(nodes->GetHeight(), s.GetNumZValues());
        for (int z = 1; z <= s.GetNumZValues(); ++z)
            for (int x = 1; x <= s.GetNumXValues(); ++x) {
                const int i = s.GridIndexAt(x, z);
                if (i < 0) continue;
                const TColor want = s.PointColor(i);
                EXPECT_EQ(nodes->GetPixel(x - 1, s.GetNumZValues() - z), want) << "node " << x << "," << z;
                const int px = s.ScreenXOfValue(s.XValueAt(i) + 0.5);
                const int py = s.ScreenYOfValue(s.ZValues().GetValueAt(i) + 0.5);
                EXPECT_EQ(bmp->GetPixel(px, py), want) << "screen " << x << "," << z;
            }
    }
}

// Grid lines every XGridEvery columns from the first: at X 0, 2, 4, 6, 8 on
// a grid from X 0, and from the first column too on grids that start
// elsewhere.
TEST_F(ColorGridChart, GridLinesStartAtTheFirstColumnWhateverItsX) {
    for (const double x0 : {0.0, 1.0, 5.0}) {
        SCOPED_TRACE(x0);
        chart->FreeSeriesOfClass(nullptr);
        auto& s = Grid(10, 2, x0, 0);
        s.Brush().SetStyle(bsClear);
        s.Pen().SetColor(0x0000FF);
        s.Pen().SetVisible(true);
        s.SetXGridEvery(2);
        // Room left of the first line, away from the axis.
        chart->BottomAxis().SetAutomatic(false);
        chart->BottomAxis().SetMaximum(x0 + 11);
        chart->BottomAxis().SetMinimum(x0 - 1);
        auto bmp = Draw();
        // Between the row lines.
        const int y = s.ScreenYOfValue(0.5);
        std::vector<double> lines;
        for (int x = chart->BottomAxis().PixelStart; x <= chart->BottomAxis().PixelEnd; ++x)
            if (bmp->GetPixel(x, y) == 0x0000FF && bmp->GetPixel(x - 1, y) != 0x0000FF)
                lines.push_back(std::round(chart->BottomAxis().ScreenToValue(x) - x0));
        EXPECT_EQ(lines, (std::vector<double>{0, 2, 4, 6, 8}));
    }
}

TEST_F(ColorGridChart, PointUnderTheMouse) {
    auto& s = Grid(4, 3);
    chart->DrawRecorded();
    const struct {
        double x, z;
        int index;
    } cases[] = {{0.5, 0.5, 0}, {3.9, 0.1, 3}, {1.5, 2.5, 9}, {-1.5, 0.5, -1}, {4.5, 0.5, -1}, {1.5, 3.5, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(s.PointIndexAt(s.ScreenXOfValue(c.x), s.ScreenYOfValue(c.z)), c.index) << c.x << "," << c.z;
    s.SetCenteredPoints(true);
    chart->DrawRecorded();
    EXPECT_EQ(s.PointIndexAt(s.ScreenXOfValue(-0.4), s.ScreenYOfValue(0.2)), 0);
}

// An irregular, non-uniform grid with its last row short: the search of
// the rows must not read past the last point.
TEST_F(ColorGridChart, IrregularHitTestStaysInsideThePoints) {
    auto& s = NewSeries<TColorGridSeries>(*chart);
    s.SetIrregularGrid(true);
    const double xs[] = {0, 1, 3};
    for (double z : {0.0, 2.0, 3.0})
        for (double x : xs)
            if (!(z == 3 && x > 0)) s.AppendXYZ(x, 1, z);
    // Stale values past the last point, as a list keeps them after
    // deletions; a search past the points would find a cell there.
    s.AppendXYZ(1, 1, 3);
    s.AppendXYZ(3, 1, 3);
    s.AppendXYZ(4, 1, 100);
    for (int i = 0; i < 3; ++i) s.DeletePoint(s.PointCount() - 1);
    chart->DrawRecorded();
    ASSERT_EQ(s.GetNumZValues(), 3);
    EXPECT_EQ(s.PointIndexAt(s.ScreenXOfValue(0.5), s.ScreenYOfValue(0.5)), 0);
    EXPECT_EQ(s.PointIndexAt(s.ScreenXOfValue(1.5), s.ScreenYOfValue(2.5)), 4);
    EXPECT_EQ(s.PointIndexAt(s.ScreenXOfValue(2.5), s.ScreenYOfValue(3.2)), -1);
}

// ---- gallery and stream --------------------------------------------------------------------
TEST(ColorGrid, GalleryAndAssign) {
    TColorGridSeries s(nullptr);
    std::vector<std::string> names;
    s.AddGallerySubTypes([&](const std::string& n) { names.push_back(n); });
    EXPECT_EQ(names, (std::vector<std::string>{"Normal", "Color Range", "No Grid", "Bottom Axis", "Left Axis"}));
    s.ApplyGallerySubType(3);
    EXPECT_EQ(s.GetDrawPlane3D(), cpY);
    s.ApplyGallerySubType(4);
    EXPECT_EQ(s.GetDrawPlane3D(), cpX);
    s.ApplyGallerySubType(2);
    EXPECT_FALSE(s.Pen().GetVisible());
    s.SetXGridEvery(3);
    s.SetCenteredPoints(true);
    TColorGridSeries t(nullptr);
    t.Assign(s);
    EXPECT_EQ(t.GetDrawPlane3D(), cpX);
    EXPECT_TRUE(t.GetCenteredPoints());
    EXPECT_EQ(t.GetXGridEvery(), 1) << "grid steps are not copied";
    EXPECT_EQ(t.Marks().GetCallout()->GetLength(), 0);
}

TEST(ColorGrid, SettingsGoThroughTheFormStream) {
    EnsureGuiSession();
    TClassRegistry registry;
    TChartEngineContext engine(registry);
    registry.Register<TEngineTestChart>();
    registry.Register<TColorGridSeries>();
    TChartCanvasLibrary lib;
    TEngineTestChart chart(nullptr, &lib);
    auto& s = *new TColorGridSeries(&chart);
    s.SetName("Map1");
    s.SetParentChart(&chart);
    s.AppendXYZ(0, 1, 0);
    s.SetCenteredPoints(true);
    s.SetDrawPlane3D(cpY);
    s.SetDrawPosition(7);
    s.SetSmoothBitmap(true);
    s.SetXGridEvery(2);
    s.SetZGridEvery(3);
    s.Frame().SetVisible(true);
    s.SetTransparency(25);
    s.SaveDataForced = true;
    TMemoryStream out;
    WriteComponentToStream(chart, out);
    TEngineTestChart again(nullptr, &lib);
    TMemoryStream in(out.DataString());
    ReadComponentFromStream(in, registry, &again);
    auto* c = dynamic_cast<TColorGridSeries*>(again.SeriesList().at(0));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->GetCenteredPoints());
    EXPECT_EQ(c->GetDrawPlane3D(), cpY);
    EXPECT_EQ(c->GetDrawPosition(), 7);
    EXPECT_TRUE(c->GetSmoothBitmap());
    EXPECT_EQ(c->GetXGridEvery(), 2);
    EXPECT_EQ(c->GetZGridEvery(), 3);
    EXPECT_TRUE(c->Frame().GetVisible());
    EXPECT_EQ(c->GetTransparency(), 25);
    TMemoryStream back;
    WriteComponentToStream(again, back);
    EXPECT_EQ(back.DataString(), out.DataString());
}

}  // namespace
}  // namespace qmx::test
