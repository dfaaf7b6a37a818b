// The surface and water fall series: which cells they draw and in what
// order (as the entity-recording canvas sees them), the frames, the holes,
// the side walls' passes, the point under the mouse, pixels of a real
// drawing, the gallery and the form stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "charts/canvas/effects.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/engine_test_chart.h"
#include "charts/series/surface_series.h"
#include "platform/components/component_stream.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"
#include "test_util/fpc_objtext.h"
#include "test_util/run_command.h"

namespace qmx::test {
namespace {

// A surface that writes down its side pieces among the cells.
class TLoggingSurface : public TSurfaceSeries {
public:
    using TSurfaceSeries::TSurfaceSeries;
    void DrawCell(int x, int z) override {
        Log.push_back("cell");
        TSurfaceSeries::DrawCell(x, z);
    }
    void DrawSidePiece(const TPoint& p0, const TPoint& p1, const TPoint& p2, const TPoint& p3, int a, int b) override {
        Log.push_back("side");
        TSurfaceSeries::DrawSidePiece(p0, p1, p2, p3, a, b);
    }
    std::vector<std::string> Log;
};

struct SurfaceChart : EngineChartFixture {
    void SetUp() override { MakeChart(true); }
    // A grid of nx x nz nodes at X 1..nx, Z 1..nz with value x * z.
    template <class S = TSurfaceSeries>
    S& Grid(int nx, int nz) {
        auto& s = NewSeries<S>(*chart);
        for (int z = 1; z <= nz; ++z)
            for (int x = 1; x <= nx; ++x) s.AppendXYZ(x, x * z, z);
        return s;
    }
    void View(int rotation, int perspective = 0) {
        chart->View3DOptions().SetOrthogonal(false);
        chart->View3DOptions().SetRotation(rotation);
        chart->View3DOptions().SetElevation(345);
        chart->View3DOptions().SetPerspective(perspective);
    }
    // The cells drawn, in order, as "x,z".
    std::vector<std::string> Cells() {
        chart->DrawRecorded();
        std::vector<std::string> v;
        for (const std::string& e : chart->Entities())
            if (e.size() > 1 && e[0] == '+' && e.find(',') != std::string::npos) v.push_back(e.substr(1));
        return v;
    }
};

TEST_F(SurfaceChart, TwoByTwoDrawsOneCellAndOneColumnNone) {
    View(345);
    auto& s = Grid(2, 2);
    EXPECT_EQ(Cells().size(), 1u);
    s.ClearPoints();
    for (int z = 1; z <= 4; ++z) s.AppendXYZ(1, z, z);
    EXPECT_TRUE(Cells().empty());
    EXPECT_EQ(chart->Recorder().OpenEntities(), 0);
}

// Rotation 345, depth axis as it is, values forward: column pairs left to
// right, each from the back row pair to the front one.
TEST_F(SurfaceChart, Rotation345WalksColumnsLeftToRightAndRowsBackToFront) {
    View(345);
    Grid(3, 4);
    EXPECT_EQ(Cells(), (std::vector<std::string>{"2,4", "2,3", "2,2", "3,4", "3,3", "3,2"}));
}

// The walk turns with the view: seen from behind (rotation 180) the depth
// axis runs against the viewer and the rows go front to back.
TEST_F(SurfaceChart, DrawOrderFollowsTheDepthAxisDirection) {
    const struct {
        int rotation;
        bool inverted;
        std::vector<std::string> cells;
    } cases[] = {
        {345, false, {"2,3", "2,2", "3,3", "3,2"}},
        {180, false, {"2,1", "2,2", "3,1", "3,2"}},
        {345, true, {"2,1", "2,2", "3,1", "3,2"}},
    };
    auto& s = Grid(3, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rotation << (c.inverted ? " inverted" : ""));
        View(c.rotation);
        chart->DepthAxis().SetInverted(c.inverted);
        EXPECT_EQ(Cells(), c.cells);
        EXPECT_EQ(s.Dz, s.DepthAxisReversed() ? 1 : -1);
    }
}

TEST_F(SurfaceChart, PerspectiveStraightOnTakesColumnsFromBothEnds) {
    View(0, 50);
    Grid(5, 2);
    // Seen from the left at 0 degrees: the values run forward on an
    // inverted axis.
    chart->BottomAxis().SetInverted(true);
    EXPECT_EQ(Cells(), (std::vector<std::string>{"2,2", "5,2", "3,2", "4,2"}));
    // Turned away from straight on: the plain walk (backward here).
    View(345, 50);
    EXPECT_EQ(Cells(), (std::vector<std::string>{"4,2", "3,2", "2,2", "1,2"}));
}

// The colour corner has the smaller column and the larger row: with the
// walk of rotation 345 (dx -1, dz -1) that is corner 1, node [x-1][z].
TEST_F(SurfaceChart, AClNoneColourCornerLeavesAHole) {
    View(345);
    auto& s = Grid(3, 3);
    s.SetStoredPointColor(3, clNone);  // node [1][2]
    const auto cells = Cells();
    // Node [1][2] colours only the cell (2,2) (columns 1..2, rows 1..2).
    EXPECT_EQ(std::count(cells.begin(), cells.end(), "2,2"), 0);
    EXPECT_EQ(cells.size(), 3u);
}

TEST_F(SurfaceChart, WaterFallDrawsEveryRowASurfaceEveryRowPair) {
    View(345);
    Grid(3, 4);
    auto& w = Grid<TWaterFallSeries>(3, 4);
    EXPECT_TRUE(w.GetWaterFall());
    chart->DrawRecorded();
    const auto cells = Cells();
    // The surface: 2 column pairs x 3 row pairs; the water fall: 2 x 4 bands.
    EXPECT_EQ(cells.size(), 6u + 8u);
}

TEST_F(SurfaceChart, HideCellsSortsOnlyWhenLookingAlongTheDepth) {
    auto& s = Grid(3, 3);
    View(90);
    const auto gridOrder = Cells();
    s.SetHideCells(true);
    EXPECT_EQ(Cells(), gridOrder) << "the grid order at 90";
    View(0);
    // Sorted by the Z of the first corner, largest first.
    const auto sorted = Cells();
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[0].substr(2), "3");
    EXPECT_EQ(sorted[1].substr(2), "3");
    EXPECT_EQ(sorted[2].substr(2), "2");
}

// A transparent surface blends every cell on its own (a water fall every
// band), and leaves no blend open.
TEST_F(SurfaceChart, TransparencyBlendsEachCell) {
    TBlendCounter blends;
    blends.Install(lib);
    View(345);
    auto& s = Grid(3, 4);
    chart->DrawRecorded();
    EXPECT_EQ(blends.Made, 0);
    s.SetTransparency(50);
    chart->DrawRecorded();
    EXPECT_EQ(blends.Made, 2 * 3);
    EXPECT_EQ(blends.Open, 0);
    s.SetWaterFall(true);
    blends.Made = 0;
    chart->DrawRecorded();
    EXPECT_EQ(blends.Made, 2 * 4);
}

TEST(Surface, WireFrameAndDotFrameExcludeEachOther) {
    TSurfaceSeries s(nullptr);
    s.Pen().SetVisible(false);
    s.SetWireFrame(true);
    EXPECT_TRUE(s.Pen().GetVisible());
    s.SetDotFrame(true);
    EXPECT_FALSE(s.GetWireFrame());
    s.SetWireFrame(true);
    EXPECT_FALSE(s.GetDotFrame());
}

// Every edge of the grid gets its side once per drawing, before the cells
// or after them as the view decides.
TEST_F(SurfaceChart, SidesCoverEveryEdgeOnceInOneOfTheTwoPasses) {
    auto& s = Grid<TLoggingSurface>(4, 3);
    s.SideBrush().SetStyle(bsSolid);
    for (int rotation : {0, 90, 180, 270, 345}) {
        SCOPED_TRACE(rotation);
        View(rotation);
        s.Log.clear();
        chart->DrawRecorded();
        const auto first = std::find(s.Log.begin(), s.Log.end(), "cell");
        const auto last = std::find(s.Log.rbegin(), s.Log.rend(), "cell").base();
        const long before = std::count(s.Log.begin(), first, "side");
        const long after = std::count(last, s.Log.end(), "side");
        EXPECT_EQ(std::count(first, last, "side"), 0);
        // Two X edges of 2 pieces, two Z edges of 3.
        EXPECT_EQ(before + after, 2 * 2 + 2 * 3);
    }
    s.SideBrush().SetStyle(bsClear);
    s.Log.clear();
    chart->DrawRecorded();
    EXPECT_EQ(std::count(s.Log.begin(), s.Log.end(), "side"), 0) << "no sides by default";
}

// ---- pixels --------------------------------------------------------------------------------
// A flat-looking view from above: each cell's centre shows the cell's
// colour, and the mouse over it finds the cell's first corner.
TEST_F(SurfaceChart, CellCentresShowTheirColoursAndFindTheirPoints) {
    chart->View3DOptions().SetOrthogonal(true);
    chart->View3DOptions().SetElevation(315);
    chart->View3DOptions().SetRotation(360);
    auto& s = NewSeries<TSurfaceSeries>(*chart);
    // A flat surface: no cell hides another.
    for (int z = 1; z <= 3; ++z)
        for (int x = 1; x <= 3; ++x) s.AppendXYZ(x, 5, z);
    s.Pen().SetVisible(false);
    const TColor colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x808080, 0x008080, 0x800080};
    for (int i = 0; i < 9; ++i) s.SetStoredPointColor(i, colours[i]);
    auto bmp = chart->MakeBitmap(clWhite, TRect{0, 0, 600, 400});
    TCanvas3D& c = chart->Canvas3D();
    int checked = 0;
    for (int x = 1; x <= 2; ++x)
        for (int z = 1; z <= 2; ++z) {
            s.Dx = 1;
            s.Dz = 1;
            ASSERT_TRUE(s.CellCorners(x, z));
            int sx = 0, sy = 0;
            for (int k = 0; k < 4; ++k) {
                const int p = s.Corner[k];
                const TPoint q = c.ProjectPoint(
                    TPoint{s.ScreenXOfValue(s.XValueAt(p)), s.ScreenYOfValue(s.YValueAt(p))}, s.CalcZPos(p));
                sx += q.X;
                sy += q.Y;
            }
            sx /= 4;
            sy /= 4;
            // The walk of this view colours a cell by node [x][z + 1]
            // (smaller column, larger row).
            const int node = s.GridIndexAt(x, z + 1);
            EXPECT_EQ(bmp->GetPixel(sx, sy), colours[node]) << x << "," << z;
            // Near cells first: the hit walk's cell over columns x..x+1 and
            // rows z..z+1 starts at node [x+1][z].
            EXPECT_EQ(s.PointIndexAt(sx, sy), s.GridIndexAt(x + 1, z)) << x << "," << z;
            ++checked;
        }
    EXPECT_EQ(checked, 4);
    EXPECT_EQ(s.PointIndexAt(1, 1), -1);
}

// The dot frame puts every node where the chart's axes and projection put
// it: the nodes' screen positions against the 3D point oracle (axes and
// projection written out on their own).
TEST_F(SurfaceChart, DotFrameNodesAgreeWithTheProjectionOracle) {
    TView3DOptions& v = chart->View3DOptions();
    v.SetOrthogonal(false);
    v.SetRotation(310);
    v.SetElevation(335);
    v.SetPerspective(30);
    v.SetZoom(80);
    auto& s = NewSeries<TSurfaceSeries>(*chart);
    std::vector<std::array<double, 3>> pts;
    for (int z = 1; z <= 3; ++z)
        for (int x = 1; x <= 4; ++x) pts.push_back({double(x), (x * 37 + z * 11) % 23 * 1.75, double(z)});
    for (const auto& p : pts) s.AppendXYZ(p[0], p[1], p[2]);
    s.SetDotFrame(true);
    chart->DrawRecorded();
    std::ostringstream in;
    in.precision(17);
    for (const TChartAxis* a :
         {&chart->BottomAxis(), &chart->LeftAxis(), static_cast<TChartAxis*>(&chart->DepthAxis())})
        in << a->ScaleMinimum << ' ' << a->ScaleMaximum << ' ' << a->PixelStart << ' ' << a->PixelEnd << ' '
           << a->PixelSize << ' ' << (a->GetInverted() ? 1 : 0) << '\n';
    const TRect r = chart->PlotRect;
    in << "rot " << r.Left << ' ' << r.Top << ' ' << r.Right << ' ' << r.Bottom << ' ' << chart->DepthPixels << ' '
       << v.GetHorizOffset() << ' ' << v.GetVertOffset() << ' ' << v.GetZoom() << ' ' << v.GetElevation() << ' '
       << v.GetRotation() << ' ' << v.GetTilt() << ' ' << v.GetPerspective() << ' ' << v.GetOrthoAngle() << '\n';
    for (const auto& p : pts) in << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
    const TCommandResult oracle = RunCommandWithInput(
        std::string(QMX_PYTHON) + " " + QMX_SOURCE_DIR + "/tests/charts/engine/point3d_oracle.py", in.str());
    ASSERT_EQ(oracle.ExitCode, 0) << oracle.Out;
    std::istringstream out(oracle.Out);
    std::set<std::string> want;
    for (int x, y; out >> x >> y;) want.insert(std::to_string(x) + " " + std::to_string(y));
    std::set<std::string> got;
    for (const std::string& line : chart->Recording.Recorder().Calls("SetPixel")) {
        std::istringstream l(line);
        std::string name;
        int x = 0, y = 0;
        l >> name >> x >> y;
        got.insert(std::to_string(x) + " " + std::to_string(y));
    }
    EXPECT_EQ(got, want);
}

// ---- gallery and stream --------------------------------------------------------------------
TEST(Surface, GallerySubTypes) {
    TWaterFallSeries w(nullptr);
    std::vector<std::string> names;
    w.AddGallerySubTypes([&](const std::string& n) { names.push_back(n); });
    EXPECT_EQ(names,
              (std::vector<std::string>{"Normal", "Color Range", "Wireframe", "Dot Frame", "Sides", "No Border",
                                        "No Lines"}));
    w.ApplyGallerySubType(2);
    EXPECT_TRUE(w.GetWireFrame());
    w.ApplyGallerySubType(3);
    EXPECT_TRUE(w.GetDotFrame());
    w.ApplyGallerySubType(4);
    EXPECT_EQ(w.SideBrush().GetStyle(), bsSolid);
    w.ApplyGallerySubType(5);
    EXPECT_FALSE(w.Pen().GetVisible());
    w.ApplyGallerySubType(6);
    EXPECT_FALSE(w.WaterLines().GetVisible());
    EXPECT_EQ(w.EditorClassName(), "TWaterFallEditor");
    TSurfaceSeries s(nullptr);
    s.Assign(w);
    EXPECT_FALSE(s.GetWaterFall()) << "a surface takes the settings, not the mode";
    TWaterFallSeries again(nullptr);
    again.Assign(s);
    EXPECT_TRUE(again.GetWaterFall());
    EXPECT_TRUE(again.GetDotFrame());
}

TEST(Surface, SettingsAndPointsGoThroughTheFormStream) {
    EnsureGuiSession();
    TClassRegistry registry;
    TChartEngineContext engine(registry);
    registry.Register<TEngineTestChart>();
    registry.Register<TSurfaceSeries>();
    registry.Register<TWaterFallSeries>();
    TChartCanvasLibrary lib;
    TEngineTestChart chart(nullptr, &lib);
    auto& s = *new TWaterFallSeries(&chart);
    s.SetName("Fall1");
    s.SetParentChart(&chart);
    for (int i = 0; i < 6; ++i) s.AppendXYZ(i % 3, i * 1.5, i / 3);
    s.SetDotFrame(true);
    s.SetHideCells(true);
    s.SetSmoothPalette(true);
    s.SetTransparency(40);
    s.SideBrush().SetStyle(bsSolid);
    s.SideLines().SetVisible(true);
    s.WaterLines().SetColor(0x123456);
    s.SetPaletteStyle(psStrong);
    s.SaveDataForced = true;
    TMemoryStream out;
    WriteComponentToStream(chart, out);
    TEngineTestChart again(nullptr, &lib);
    TMemoryStream in(out.DataString());
    ReadComponentFromStream(in, registry, &again);
    ASSERT_EQ(again.SeriesList().size(), 1u);
    auto* w = dynamic_cast<TWaterFallSeries*>(again.SeriesList()[0]);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->GetDotFrame());
    EXPECT_TRUE(w->GetHideCells());
    EXPECT_TRUE(w->GetSmoothPalette());
    EXPECT_EQ(w->GetTransparency(), 40);
    EXPECT_EQ(w->SideBrush().GetStyle(), bsSolid);
    EXPECT_TRUE(w->SideLines().GetVisible());
    EXPECT_EQ(w->WaterLines().GetColor(), 0x123456u);
    EXPECT_EQ(w->GetPaletteStyle(), psStrong);
    EXPECT_EQ(w->PointCount(), 6);
    EXPECT_EQ(w->ZValues().GetValueAt(5), 1);
    TMemoryStream back;
    WriteComponentToStream(again, back);
    EXPECT_EQ(back.DataString(), out.DataString());
}

// The Free Pascal runtime reads a custom-palette surface's chart stream: the
// "CustomPalette" property is 4 + 12 x n bytes, the count and then each
// entry's UpToValue (a Double) and colour (4 bytes), little-endian; its text
// form converts back to the same bytes.
TEST(Surface, TheRuntimeReadsTheCustomPaletteProperty) {
    TFpcObjText fpc(QMX_FPC, QMX_SOURCE_DIR);
    if (!fpc.Installed()) GTEST_SKIP() << fpc.Why();
    ASSERT_TRUE(fpc.Available()) << fpc.Why();
    EnsureGuiSession();
    TChartCanvasLibrary lib;
    TEngineTestChart chart(nullptr, &lib);
    chart.SetName("C");
    auto& s = *new TSurfaceSeries(&chart);
    s.SetName("Surface1");
    s.SetParentChart(&chart);
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 3; ++x) s.AppendXYZ(x, x * z - 1.25, z);
    s.SetPaletteStyle(psCustom);
    const TColor mine[] = {0x123456, 0x654321, 0xABCDEF, 0x0000FF};
    const double upTo[] = {-1.25, 0.1, 2.75, 3};
    s.ClearPalette();
    for (int i = 0; i < 4; ++i) s.InsertPaletteEntry(upTo[i], mine[i]);
    ASSERT_EQ(s.Palette().size(), 4u);
    TMemoryStream m;
    WriteComponentToStream(chart, m);
    const std::string binary = m.DataString();
    const auto text = fpc.Convert("b2t", binary);
    ASSERT_TRUE(text.Ok) << text.Output;
    const std::string& t = text.Output;
    EXPECT_NE(t.find("object Surface1: TSurfaceSeries"), std::string::npos) << t;
    EXPECT_NE(t.find("PaletteStyle = psCustom"), std::string::npos) << t;
    const size_t open = t.find("CustomPalette = {");
    ASSERT_NE(open, std::string::npos) << t;
    const size_t close = t.find('}', open);
    ASSERT_NE(close, std::string::npos);
    std::string bytes;
    std::string hex;
    for (size_t i = open + 17; i < close; ++i)
        if (std::isxdigit(static_cast<unsigned char>(t[i]))) hex += t[i];
    ASSERT_EQ(hex.size() % 2, 0u);
    for (size_t i = 0; i < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    const size_t n = s.Palette().size();
    ASSERT_EQ(bytes.size(), 4 + 12 * n);
    auto le = [&](size_t at, int width) {
        uint64_t v = 0;
        for (int k = width - 1; k >= 0; --k)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(k)]);
        return v;
    };
    EXPECT_EQ(le(0, 4), n);
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const uint64_t bits = le(4 + 12 * i, 8);
        double value;
        std::memcpy(&value, &bits, 8);
        EXPECT_EQ(value, s.Palette()[i].UpToValue);
        EXPECT_EQ(le(12 + 12 * i, 4), s.Palette()[i].Color);
        EXPECT_EQ(value, upTo[i]);
        EXPECT_EQ(le(12 + 12 * i, 4), mine[i]);
    }
    const auto back = fpc.Convert("t2b", t);
    ASSERT_TRUE(back.Ok) << back.Output;
    EXPECT_TRUE(back.Output == binary);
}

}  // namespace
}  // namespace qmx::test
