// The axis panel: its axes, the series list, extremes and paging, the depth
// slots and 3D sizes, the drawing pass and its clean-up after a failure,
// printing pages to PDF (read back with pdfinfo and pdftotext), and random
// charts with hostile values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <set>
#include <sstream>

#include "charts/canvas/utilities.h"
#include "charts/engine/series.h"
#include "engine_test_chart.h"
#include "platform/components/component_stream.h"
#include "platform/graphics/printers.h"
#include "platform/rtl/files.h"
#include "platform/rtl/streams.h"
#include "test_util/run_command.h"

namespace qmx::test {
namespace {

// Every test starts from a fresh flat 600 by 400 chart with no series, drawn through a canvas
// library that belongs to the test. Members are destroyed in reverse order of declaration, so the
// chart goes before the blend counter and before the library whose address it was given. Keep
// `chart` last when adding members. Tests that need depth turn the 3D view on themselves, and some
// replace the chart altogether.
struct AxisPanel : ::testing::Test {
    static void SetUpTestSuite() { EnsureGuiSession(); }
    TChartCanvasLibrary lib;
    TBlendCounter blends;
    std::unique_ptr<TEngineTestChart> chart;
    void SetUp() override {
        InstallChartEffects(lib);
        blends.Install(lib);
        chart = std::make_unique<TEngineTestChart>(nullptr, &lib);
        chart->SetBounds(0, 0, 600, 400);
        chart->SetView3D(false);
    }
    // Puts a new series on the chart with X equal to the point index, and Y from the given
    // function or else also the index. Series(3) therefore holds (0,0), (1,1) and (2,2). The
    // returned reference is good only until the chart frees its series or is itself replaced.
    TEngineTestSeries& Series(int points, double (*y)(int) = nullptr) {
        auto& s = NewSeries(*chart);
        for (int i = 0; i < points; ++i) s.AddPointXY(i, y ? y(i) : i);
        return s;
    }
};

// Collects what the chart tells its listeners. The tests keep it as a local while the chart
// belongs to the fixture and outlives it, so each test takes the listener off again before
// returning; otherwise the chart would keep a pointer to a dead object.
struct EventLog : IPanelEventListener {
    std::vector<std::pair<TChartSeriesEvent, TChartSeries*>> Series;
    int PageChanges = 0;
    void PlotEvent(const TPlotEvent& e) override {
        // The pointer form of dynamic_cast yields null for another event type, so events of other
        // kinds pass through without being logged.
        if (auto* s = dynamic_cast<const TPlotSeriesEvent*>(&e)) Series.emplace_back(s->Code, s->Series);
        if (dynamic_cast<const TChartChangePage*>(&e)) ++PageChanges;
    }
};

// ---- construction ----------------------------------------------------------------------------
TEST_F(AxisPanel, SixStandardAxesInListOrder) {
    struct Row {
        TChartAxis* axis;
        const char* name;
        bool horizontal, otherSide, visible, depth;
        double z;
    };
    // The row order is the expected list order. Other tests rely on it: their loops over indexes 0
    // to 3 mean the bottom, top, left and right axes, and stop short of the two depth axes at 4
    // and 5.
    const Row rows[] = {
        {&chart->BottomAxis(), "Bottom", true, false, true, false, 0},
        {&chart->TopAxis(), "Top", true, true, true, false, 100},
        {&chart->LeftAxis(), "Left", false, false, true, false, 0},
        {&chart->RightAxis(), "Right", false, true, true, false, 100},
        {&chart->DepthAxis(), "Depth", false, true, false, true, 0},
        {&chart->DepthTopAxis(), "DepthTop", false, false, false, true, 0},
    };
    ASSERT_EQ(chart->AxesList().Count(), 6);
    for (size_t i = 0; i < 6; ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(&chart->AxesList()[static_cast<int>(i)], r.axis);
        EXPECT_EQ(r.axis->EntityName, r.name);
        EXPECT_EQ(r.axis->GetHorizontal(), r.horizontal);
        EXPECT_EQ(r.axis->GetOtherSide(), r.otherSide);
        EXPECT_EQ(r.axis->GetVisible(), r.visible);
        EXPECT_EQ(r.axis->IsDepth, r.depth);
        EXPECT_EQ(r.axis->GetZPosition(), r.z);
    }
    // The depth axes share Inverted.
    chart->DepthAxis().SetInverted(true);
    // The flag was set through one depth axis and is read through the other, which works only if
    // both use the same state.
    EXPECT_TRUE(chart->DepthTopAxis().GetInverted());
    // Custom axes join the end of the list and leave it again.
    TChartAxis& c = chart->AddCustomAxis(true);
    // The six standard axes fill indexes 0 to 5, so the first custom axis must land on 6.
    EXPECT_EQ(&chart->AxesList()[6], &c);
    chart->RemoveCustomAxis(c);
    EXPECT_EQ(chart->AxesList().Count(), 6);
    // Adding and removing an axis must not leave repainting switched off.
    EXPECT_TRUE(chart->RepaintEnabled);
}

TEST_F(AxisPanel, Chart3DPercentOutsideOneToHundredRaisesAndKeepsTheValue) {
    // A known valid value comes first, so that the check after each refusal shows the setter tests
    // its argument before storing it: 0, 101 and -5 must all leave 40 in place.
    chart->SetChart3DPercent(40);
    for (int bad : {0, 101, -5}) {
        try {
            chart->SetChart3DPercent(bad);
            // Reached only when nothing was thrown. ADD_FAILURE does not end the test, so the
            // remaining values are still tried.
            ADD_FAILURE() << bad << " accepted";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "3D effect percent must be between 1 and 100");
        }
        EXPECT_EQ(chart->GetChart3DPercent(), 40);
    }
    // Both ends of the range are themselves allowed.
    for (int good : {1, 100}) {
        chart->SetChart3DPercent(good);
        EXPECT_EQ(chart->GetChart3DPercent(), good);
    }
}

// ---- series list -----------------------------------------------------------------------------
TEST_F(AxisPanel, AddingAndRemovingSeriesAnnouncesAndNeverFrees) {
    EventLog log;
    chart->ListenerList.AddListener(&log);
    int added = 0, removed = 0;
    // The chart reports through two channels, these callbacks and the listener list, and both are
    // counted so that neither can drop out unnoticed.
    chart->OnAddSeries = [&](TChartSeries&) { ++added; };
    chart->OnRemoveSeries = [&](TChartSeries&) { ++removed; };
    // The series lives on the stack without an owner. If the chart deleted it on removal, the
    // program would free memory that did not come from the heap.
    TEngineTestSeries s(nullptr);
    chart->AddSeries(s);
    // A second add must change nothing: the list still holds one entry and the callback has run
    // once, not twice.
    chart->AddSeries(s);  // already listed
    EXPECT_EQ(chart->NumberOfSeries(), 1);
    EXPECT_EQ(s.ParentChart(), chart.get());
    EXPECT_EQ(added, 1);
    TEngineTestSeries other(nullptr);
    chart->RemoveSeries(other);  // not listed
    EXPECT_EQ(removed, 0);
    chart->RemoveSeries(s);
    EXPECT_EQ(chart->NumberOfSeries(), 0);
    EXPECT_EQ(s.ParentChart(), nullptr);
    EXPECT_EQ(removed, 1);
    // Writing to the series after its removal would touch freed memory if the chart had destroyed
    // it.
    s.AddPointXY(1, 2);  // still alive
    // Only the Added and Removed codes are counted, because the log may also hold other series
    // events, such as those from changing points.
    const auto added0 = std::count_if(log.Series.begin(), log.Series.end(),
                                      [](auto& e) { return e.first == TChartSeriesEvent::Added; });
    const auto removed1 = std::count_if(log.Series.begin(), log.Series.end(),
                                        [](auto& e) { return e.first == TChartSeriesEvent::Removed; });
    EXPECT_EQ(added0, 1);
    EXPECT_EQ(removed1, 1);
    chart->RemoveListener(&log);
}

TEST_F(AxisPanel, ExchangeSwapsListAndGroupPlaces) {
    auto& a = Series(0);
    auto& middle = Series(0);
    auto& b = Series(0);
    EventLog log;
    chart->ListenerList.AddListener(&log);
    // The group is filled in the opposite order to the chart's list. After the exchange the list
    // reads b, middle, a while the group reads a, b, so the group has its own two places swapped
    // and is not rebuilt from the list.
    TSeriesGroup& group = chart->SeriesListObject().AddGroup("g");
    group.Add(b);
    group.Add(a);
    chart->ExchangeSeries(0, 2);
    // Their places in a group holding both change too.
    EXPECT_EQ(group.Series().Items(), (std::vector<TChartSeries*>{&a, &b}));
    EXPECT_EQ(chart->SeriesAt(0), &b);
    EXPECT_EQ(chart->SeriesAt(1), &middle);
    EXPECT_EQ(chart->SeriesAt(2), &a);
    // The whole swap makes a single event, and since it concerns two series it carries a null
    // series pointer. Listeners must check for null before using it.
    ASSERT_EQ(log.Series.size(), 1u);
    EXPECT_EQ(log.Series[0].first, TChartSeriesEvent::Exchanged);
    EXPECT_EQ(log.Series[0].second, nullptr);
    chart->RemoveListener(&log);
}

TEST_F(AxisPanel, ExchangeMovesPastInternalSeriesAndTheyTakeNoDepthSlot) {
    auto& a = Series(0);
    auto& hidden = Series(0);
    hidden.Internal = true;
    auto& b = Series(0);
    // Index 1 names the internal series: the next real one is taken.
    chart->ExchangeSeries(0, 1);
    EXPECT_EQ(chart->SeriesAt(0), &b);
    EXPECT_EQ(chart->SeriesAt(1), &hidden);
    EXPECT_EQ(chart->SeriesAt(2), &a);

    chart->SetView3D(true);
    chart->SeriesDepthOrder = true;
    chart->DrawRecorded();
    // The value is the zero-based index of the last slot, not a count. The internal series would
    // have made it 2 if it had taken a slot.
    EXPECT_EQ(chart->LastDepthSlot, 1);  // two real series: slots 0 and 1
}

TEST_F(AxisPanel, FreeSeriesOfClassLeavesOtherClasses) {
    auto& keep = Series(3);
    NewSeries<TEngineOtherSeries>(*chart);
    NewSeries<TEngineOtherSeries>(*chart);
    // Only series of the given class go, and the one of the fixture's usual class stays.
    chart->FreeSeriesOfClass(&TEngineOtherSeries::StaticClassInfo());
    ASSERT_EQ(chart->NumberOfSeries(), 1);
    EXPECT_EQ(chart->SeriesAt(0), &keep);
    // A null class means no filter, so the whole list is emptied. Other tests use this call to
    // start over on the same chart.
    chart->FreeSeriesOfClass(nullptr);
    EXPECT_EQ(chart->NumberOfSeries(), 0);
}

TEST_F(AxisPanel, AttachNewSeriesOfClassIsOwnedByTheChartsOwner) {
    // The form is declared before the chart, so the chart is destroyed first and the owner last.
    TComponent form(nullptr);
    auto owned = std::make_unique<TEngineTestChart>(&form, &lib);
    TChartSeries& s = owned->AttachNewSeriesOfClass(TEngineOtherSeries::StaticClassInfo());
    // The new series belongs to the form that owns the chart, not to the chart itself, although
    // the chart lists it.
    EXPECT_EQ(s.Owner(), &form);
    EXPECT_EQ(owned->SeriesAt(0), &s);
    EXPECT_STREQ(s.ClassInfo().Name().c_str(), "TEngineOtherSeries");
}

TEST_F(AxisPanel, CountsAndLegendSeries) {
    // The three series separate the two conditions: a (5 points) is active and in the legend, b (9
    // points) is in the legend but inactive, and c (7 points) is active but kept out of the
    // legend. The active count is therefore 2, from a and c, and the longest active series has 7
    // points.
    auto& a = Series(5);
    auto& b = Series(9);
    b.SetActive(false);
    auto& c = Series(7);
    c.SetShowInLegend(false);
    // The control character between the words must come out as a space in the legend title. The
    // hex escape ends before the letter o, which is not a hex digit; a letter from a to f there
    // would be swallowed into the escape.
    a.SetTitle("A\x06one");
    EXPECT_EQ(chart->CountActiveSeries(), 2);
    EXPECT_EQ(chart->MaxPointCount(), 7);  // b is not active
    // With true as second argument inactive series are passed over, leaving a alone, so index 1
    // gives null. With false, b becomes index 1. The series c is skipped either way.
    EXPECT_EQ(chart->NthLegendSeries(0, true), &a);
    EXPECT_EQ(chart->NthLegendSeries(1, true), nullptr);
    EXPECT_EQ(chart->NthLegendSeries(1, false), &b);
    EXPECT_EQ(chart->NthLegendSeriesTitle(0, true), "A one");
    // No title was given to b, so a numbered default stands in for it.
    EXPECT_EQ(chart->NthLegendSeriesTitle(1, false), "Series2");
    // An index beyond the last legend entry gives an empty string instead of an error.
    EXPECT_EQ(chart->NthLegendSeriesTitle(5, false), "");
}

TEST_F(AxisPanel, CircularSourcesAreRefused) {
    auto& a = Series(0);
    auto& b = Series(0);
    auto& c = Series(0);
    a.AddLinkedSeries(b);  // a feeds b
    b.AddLinkedSeries(c);  // b feeds c
    // c feeding a would close the circle a → b → c → a.
    try {
        // The first argument is the series that would receive data and the second the proposed
        // source. The check has to follow links further than one step, since a and c are not
        // linked directly.
        chart->CheckOtherSeries(a, &c);
        ADD_FAILURE() << "circle accepted";
    } catch (const ChartException& e) {
        EXPECT_STREQ(e.what(), "Circular Series dependences are not allowed");
    }
    // Here a would feed c directly. That makes a second path from a to c but no circle, so it is
    // allowed. A null source is accepted as well.
    EXPECT_NO_THROW(chart->CheckOtherSeries(c, &a));
    EXPECT_NO_THROW(chart->CheckOtherSeries(a, nullptr));
}

TEST_F(AxisPanel, PaletteColoursAndDefaultColours) {
    chart->Palette = {0x0000FF, 0x00FF00, 0xFF0000};
    // Indexes past the end wrap round: with three entries, 4 mod 3 is 1, the second colour.
    EXPECT_EQ(chart->PaletteColorFor(4), 0x00FF00u);
    // Each new series takes the first colour no other series has.
    auto& a = Series(0);
    // The first entry is already taken by a, so b moves on to the second.
    auto& b = Series(0);
    EXPECT_EQ(a.GetSeriesColor(), 0x0000FFu);
    EXPECT_EQ(b.GetSeriesColor(), 0x00FF00u);
    // An empty palette falls back to the built-in one, which wraps in the same way: index 21 lands
    // on its entry 1.
    chart->Palette.clear();
    EXPECT_EQ(chart->PaletteColorFor(0), BuiltInPalette()[0]);
    EXPECT_EQ(chart->PaletteColorFor(21), BuiltInPalette()[1]);
}

TEST_F(AxisPanel, MultiLineTextWidthSplitsAtCarriageReturns) {
    // Text is measured here without a drawing pass, so the canvas that does the measuring is
    // attached by hand.
    chart->Canvas3D().AttachCanvas(&chart->Recording);
    struct Case {
        std::string text;
        int lines, width;
    };
    // The recording canvas measures 7 pixels per character.
    const Case cases[] = {{"", 0, 0}, {"abc", 1, 21}, {"a\rbbbb", 2, 28}, {"ab\r", 1, 14}, {"\r\rx", 3, 7}};
    for (const Case& c : cases) {
        // Starting at -1, a value no case expects, shows up a call that fails to set the output.
        int lines = -1;
        EXPECT_EQ(chart->MultiLineTextWidth(c.text, lines), c.width) << c.text;
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

// ---- paging ------------------------------------------------------------------------------------
TEST_F(AxisPanel, PageCountOfTheLongestSeriesOnTheIndexAxis) {
    chart->Pages().SetMaxPointsPerPage(10);
    struct Case {
        int points, pages;
    };
    // The page count is the number of points divided by the page size, rounded up, and at least 1.
    // So 30 points fill exactly 3 pages, 11 need 2, and an empty series still has one page.
    for (const Case c : {Case{25, 3}, Case{30, 3}, Case{0, 1}, Case{1, 1}, Case{10, 1}, Case{11, 2}}) {
        // Series left from the previous case would otherwise take part, and the longest one
        // decides the count.
        chart->FreeSeriesOfClass(nullptr);
        Series(c.points);
        EXPECT_EQ(chart->NumPages(), c.pages) << c.points;
    }
    // Zero switches paging off, so the 11 points of the last case fit on a single page.
    chart->Pages().SetMaxPointsPerPage(0);
    EXPECT_EQ(chart->NumPages(), 1);
}

TEST_F(AxisPanel, CurrentPageIsHeldWithinThePages) {
    Series(25);
    chart->Pages().SetMaxPointsPerPage(10);
    int changes = 0;
    chart->OnPageChange = [&](TObject&) { ++changes; };
    // With 25 points at 10 a page there are 3 pages, so a request for 5 is cut to 3 and still
    // counts as one change.
    chart->Pages().SetCurrent(5);
    EXPECT_EQ(chart->CurrentPage(), 3);
    EXPECT_EQ(changes, 1);
    chart->Pages().SetCurrent(3);  // unchanged: no event
    EXPECT_EQ(changes, 1);
    chart->Pages().SetCurrent(0);
    EXPECT_EQ(chart->CurrentPage(), 1);
    try {
        // The size must be refused before it is stored, so the earlier 10 is still there
        // afterwards.
        chart->Pages().SetMaxPointsPerPage(-1);
        ADD_FAILURE() << "-1 accepted";
    } catch (const ChartException& e) {
        EXPECT_STREQ(e.what(), "MaxPointsPerPage must be >= 0");
    }
    EXPECT_EQ(chart->GetMaxPointsPerPage(), 10);
    // Fewer pages pull the current page back.
    chart->Pages().SetCurrent(3);
    // Turning paging off leaves one page, so a current page of 3 would no longer exist.
    chart->Pages().SetMaxPointsPerPage(0);
    EXPECT_EQ(chart->CurrentPage(), 1);
    // Adding points does not move the page.
    chart->Pages().SetMaxPointsPerPage(10);
    chart->Pages().SetCurrent(2);
    // This is the 26th point. There are still 3 pages, and the chart stays on the second instead
    // of jumping to the new point.
    chart->SeriesAt(0)->AddPointXY(100, 1);
    EXPECT_EQ(chart->CurrentPage(), 2);
}

TEST_F(AxisPanel, ShortLastPageKeepsTheScaleOfFullPages) {
    Series(34);  // the fourth page holds X 30..33
    chart->Pages().SetMaxPointsPerPage(10);
    chart->Pages().SetScaleLastPage(false);
    chart->Pages().SetCurrent(4);
    EXPECT_DOUBLE_EQ(chart->SmallestXOnAxis(chart->BottomAxis()), 30);
    // The four points of the last page span 33 - 30 = 3. A full page has 10 points, so the span is
    // stretched by 10 / 4 to 7.5 and the axis ends at 37.5, which keeps the points about as far
    // apart as on the other pages.
    EXPECT_DOUBLE_EQ(chart->LargestXOnAxis(chart->BottomAxis()), 30 + 10 * 3 / 4.0);
    chart->Pages().SetScaleLastPage(true);
    EXPECT_DOUBLE_EQ(chart->LargestXOnAxis(chart->BottomAxis()), 33);
}

TEST_F(AxisPanel, AutoScaleTakesTheValuesOfTheCurrentPageOnly) {
    // Point 25 is a spike of 37.5 + 1000 on the third page. The second page holds points 10 to 19
    // with Y from 15 to 28.5, so the spike shows at once whether values from another page leak
    // into the range.
    Series(30, [](int i) { return i * 1.5 + (i == 25 ? 1000 : 0); });
    chart->Pages().SetMaxPointsPerPage(10);
    chart->Pages().SetCurrent(2);
    // Without AutoScale the vertical axis spans every point.
    EXPECT_DOUBLE_EQ(chart->LargestYOnAxis(chart->LeftAxis()), 25 * 1.5 + 1000);
    chart->Pages().SetAutoScale(true);
    EXPECT_DOUBLE_EQ(chart->SmallestYOnAxis(chart->LeftAxis()), 15);
    EXPECT_DOUBLE_EQ(chart->LargestYOnAxis(chart->LeftAxis()), 19 * 1.5);
    // The pass sets the axis to that range.
    chart->DrawRecorded();
    EXPECT_DOUBLE_EQ(chart->LeftAxis().ScaleMinimum, 15);
    EXPECT_DOUBLE_EQ(chart->LeftAxis().ScaleMaximum, 28.5);
    EXPECT_DOUBLE_EQ(chart->BottomAxis().ScaleMinimum, 10);
    EXPECT_DOUBLE_EQ(chart->BottomAxis().ScaleMaximum, 19);
}

// ---- offsets and depth ---------------------------------------------------------------------------
// The series' margins offset the axis ends of each drawing; the axis' own
// offsets (stored in chart files) stay as set, so a margin that changes
// with the chart's size (bars of a narrower chart) is taken anew each time.
TEST_F(AxisPanel, SeriesMarginsOffsetTheAxisForEachDrawing) {
    auto& s = Series(5);
    s.Margin = 10;
    // With its minimum fixed, the left axis should take the margin at its maximum end only, which
    // shows that each end is decided on its own.
    chart->LeftAxis().SetAutomaticMinimum(false);
    chart->DrawRecorded();
    EXPECT_EQ(chart->BottomAxis().DrawnMinimumOffset(), 10);
    EXPECT_EQ(chart->BottomAxis().DrawnMaximumOffset(), 10);
    EXPECT_EQ(chart->LeftAxis().DrawnMaximumOffset(), 10);
    EXPECT_EQ(chart->LeftAxis().DrawnMinimumOffset(), 0);  // a fixed minimum takes none
    // Unused axes take nothing.
    EXPECT_EQ(chart->TopAxis().DrawnMinimumOffset(), 0);
    // The published offsets are left alone.
    EXPECT_EQ(chart->BottomAxis().GetMinimumOffset(), 0);
    EXPECT_EQ(chart->BottomAxis().GetMaximumOffset(), 0);
    EXPECT_EQ(chart->LeftAxis().GetMaximumOffset(), 0);
    const double tenPixels = chart->BottomAxis().ScaleMinimum;
    // A smaller margin in the next drawing gives the smaller offset.
    s.Margin = 5;
    chart->DrawRecorded();
    EXPECT_EQ(chart->BottomAxis().DrawnMinimumOffset(), 5);
    EXPECT_EQ(chart->BottomAxis().DrawnMaximumOffset(), 5);
    // The offset widens the scale beyond the first point to leave free pixels there. Five pixels
    // need less widening than ten, so the minimum lies closer to the data and is larger than
    // before.
    EXPECT_GT(chart->BottomAxis().ScaleMinimum, tenPixels);
    EXPECT_EQ(chart->BottomAxis().GetMinimumOffset(), 0);
    // An offset of the axis' own wins over the series' margin.
    chart->BottomAxis().SetMinimumOffset(3);
    chart->DrawRecorded();
    EXPECT_EQ(chart->BottomAxis().DrawnMinimumOffset(), 3);
    EXPECT_EQ(chart->BottomAxis().DrawnMaximumOffset(), 5);
    EXPECT_EQ(chart->BottomAxis().GetMinimumOffset(), 3);
}

// Offsets shrink the span the points take; the points at both ends of the
// range stay on the chart whatever the sizes make of the pixel arithmetic.
TEST_F(AxisPanel, PointsAtTheRangeEndsStayVisibleWithOffsets) {
    int dropped = 0;
    // Eleven widths from 300 to 670 combined with four offsets give 44 charts. The odd step makes
    // the pixel divisions come out with varied remainders, which is where an end point could be
    // rounded out of the range.
    for (int width = 300; width <= 700; width += 37) {
        for (int offset : {1, 7, 20, 33}) {
            // Each combination gets a new chart, so the bounds and flat view from SetUp have to be
            // set again.
            chart = std::make_unique<TEngineTestChart>(nullptr, &lib);
            chart->SetBounds(0, 0, width, 300);
            chart->SetView3D(false);
            auto& s = Series(6, [](int i) { return 10.0 + (i * 7) % 11; });
            chart->BottomAxis().SetMinimumOffset(offset);
            chart->BottomAxis().SetMaximumOffset(offset);
            chart->DrawRecorded();
            // The indexes must match exactly and in order, so a lost end point, a repeated point
            // or a changed order is caught alike.
            if (s.Drawn != std::vector<int>{0, 1, 2, 3, 4, 5}) {
                ++dropped;
                ADD_FAILURE() << "width " << width << " offset " << offset << ": drawn " << s.Drawn.size();
            }
        }
    }
    EXPECT_EQ(dropped, 0);
}

TEST_F(AxisPanel, DepthSizesOfTwoSlots) {
    chart->SetView3D(true);
    chart->View3DOptions().SetOrthogonal(false);
    // No drawing pass runs here. The plot width and last slot are set by hand, so the result
    // depends on the formula alone.
    chart->PlotWidth = 800;
    chart->LastDepthSlot = 1;
    chart->ComputeDepthSizes();
    EXPECT_EQ(chart->SlotDepthPixels, 24);  // Round(800 * 0.015 * 2)
    // The last slot index is 1, so there are two slots of 24 pixels.
    EXPECT_EQ(chart->DepthPixels, 48);
    chart->SetView3D(false);
    chart->ComputeDepthSizes();
    // A flat view has no depth, and sizes from an earlier 3D pass must not linger.
    EXPECT_EQ(chart->DepthPixels, 0);
    EXPECT_EQ(chart->SlotDepthPixels, 0);
}

TEST_F(AxisPanel, FirstSeriesLiesAtTheBackInDepthOrder) {
    chart->SetView3D(true);
    auto& a = Series(3);
    auto& b = Series(3);
    chart->DrawRecorded();
    EXPECT_EQ(chart->LastDepthSlot, 1);
    EXPECT_EQ(a.ZOrderIndex, 1);
    EXPECT_EQ(b.ZOrderIndex, 0);
    // A series starts at its slot index times the slot depth. With slot 1, a begins one full slot
    // behind the front.
    EXPECT_EQ(a.DepthStart(), chart->SlotDepthPixels);
    EXPECT_EQ(chart->DepthPixels, 2 * chart->SlotDepthPixels);
    // With the depth axis inverted the slots stay as assigned.
    chart->DepthAxis().SetInverted(true);
    chart->DrawRecorded();
    // The numbers are the reverse of the first pass, which gave a slot 1 and b slot 0.
    EXPECT_EQ(a.ZOrderIndex, 0);
    EXPECT_EQ(b.ZOrderIndex, 1);
}

TEST_F(AxisPanel, SeriesSharingASlotAreDrawnPointByPoint) {
    chart->SetView3D(true);
    std::vector<std::string> log;
    auto& a = Series(3);
    auto& b = Series(2);
    a.SetTitle("a");
    b.SetTitle("b");
    a.SetDepthSlot(0);
    b.SetDepthSlot(0);
    // Both series write into one log, so the order between them can be seen and not only the order
    // within each.
    a.Log = b.Log = &log;
    chart->DrawRecorded();
    // Sharing a slot, the series take turns at each point index. The shorter b has run out at
    // index 2, so a finishes alone.
    EXPECT_EQ(log, (std::vector<std::string>{"a0", "b0", "a1", "b1", "a2"}));
    // Apart, each series is drawn on its own.
    log.clear();
    b.SetDepthSlot(1);
    chart->DrawRecorded();
    EXPECT_EQ(log, (std::vector<std::string>{"a0", "a1", "a2", "b0", "b1"}));
}

// ---- the pass ------------------------------------------------------------------------------------
TEST_F(AxisPanel, ChartWithoutSeriesShowsEveryStandardAxisOverAnEmptyRange) {
    // Automatic label styles show nothing without series; value labels fall
    // back to one label on the empty range.
    for (int i = 0; i < 4; ++i) chart->AxesList()[i].SetLabelStyle(talValue);
    chart->DrawRecorded();
    for (int i = 0; i < 4; ++i) {
        TChartAxis& a = chart->AxesList()[i];
        SCOPED_TRACE(a.EntityName);
        EXPECT_TRUE(a.DrawnVisible);
        EXPECT_EQ(a.ScaleMinimum, 0);
        EXPECT_EQ(a.ScaleMaximum, 0);
        // One label for the empty range.
        EXPECT_EQ(a.PendingLabels.size(), 1u);
    }
    EXPECT_FALSE(chart->DepthAxis().DrawnVisible);
    chart->SetAxisVisible(false);
    chart->DrawRecorded();
    EXPECT_FALSE(chart->BottomAxis().DrawnVisible);
}

TEST_F(AxisPanel, SeriesWithoutAxesHidesTheAxes) {
    auto& pie = Series(4);
    // The first active series decides for the whole chart whether axes are shown. Once this one is
    // made inactive below, the next series takes over that role and its axes return.
    pie.UsesAxesValue = false;
    Series(4);  // a later series that uses axes changes nothing
    chart->DrawRecorded();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(chart->AxesList()[i].DrawnVisible) << i;
    // Drawn, but not clipped to the box.
    EXPECT_EQ(pie.Drawn, (std::vector<int>{0, 1, 2, 3}));
    pie.SetActive(false);
    chart->DrawRecorded();
    EXPECT_TRUE(chart->BottomAxis().DrawnVisible);
    // This axis is visible by its own setting, but being visible is not enough when there are
    // series: an active one must also be attached to it.
    EXPECT_FALSE(chart->TopAxis().DrawnVisible);  // no active series uses it
}

TEST_F(AxisPanel, PassOrderOfToolsAxesAndSeries) {
    auto& s = Series(4);
    s.SetTitle("S");
    std::vector<std::string> events;
    chart->OnBeforeDrawChart = [&](TObject&) { events.push_back("chart"); };
    chart->OnBeforeDrawAxes = [&](TObject&) { events.push_back("axes"); };
    chart->OnBeforeDrawSeries = [&](TObject&) { events.push_back("series"); };
    chart->OnAfterDraw = [&](TObject&) { events.push_back("after"); };
    chart->DrawRecorded();
    // The codes are the integer values of the tool events in the order they are sent. Comparing
    // with the sequence for axes in front, 3 moves from before the series to after them, so it is
    // the code that goes with the axes.
    EXPECT_EQ(chart->ToolCodes, (std::vector<int>{2, 3, 1, 4, 0}));
    EXPECT_EQ(events, (std::vector<std::string>{"chart", "axes", "series", "after"}));
    // Active tools and animations hear the same codes; inactive ones nothing.
    struct Tool : TChartTool {
        using TChartTool::TChartTool;
        std::vector<int> Heard;
        void ChartEvent(TChartToolEvent e) override { Heard.push_back(static_cast<int>(e)); }
    };
    auto* tool = new Tool(nullptr);
    auto* quiet = new Tool(nullptr);
    auto* animation = new Tool(nullptr);
    quiet->SetActive(false);
    chart->Tools().AddTool(*tool);
    chart->Tools().AddTool(*quiet);
    chart->Animations().AddTool(*animation);
    // The series keeps adding to its list from pass to pass. Clearing it here lets the later check
    // see the points of one pass only.
    s.Drawn.clear();
    chart->DrawRecorded();
    EXPECT_EQ(tool->Heard, (std::vector<int>{2, 3, 1, 4, 0}));
    EXPECT_EQ(animation->Heard, tool->Heard);
    EXPECT_TRUE(quiet->Heard.empty());
    // Leaving the chart with the mouse reaches the tools through the same method, outside a
    // drawing pass.
    chart->MouseLeave();
    EXPECT_EQ(tool->Heard.back(), 5);
    // The groups of the panel, the axes (only those a series uses) and the
    // series, in drawing order.
    const std::set<std::string> groups{"Panel", "Axes", "Bottom", "Top", "Left", "Right", "Series", "S"};
    std::vector<std::string> order;
    for (const std::string& e : chart->Entities())
        if (groups.count(e.substr(1))) order.push_back(e);
    EXPECT_EQ(order,
              (std::vector<std::string>{"+Panel", "-Panel", "+Axes", "+Bottom", "-Bottom", "+Left", "-Left", "-Axes",
                                        "+Series", "+S", "-S", "-Series"}));
    EXPECT_EQ(s.Drawn, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(chart->ClipDepth(), 0);
    EXPECT_TRUE(chart->RepaintEnabled);
    // Axes in front.
    events.clear();
    // Only the axes change places with the series. The chart event stays first and the after event
    // last.
    chart->SetAxisBehind(false);
    chart->DrawRecorded();
    EXPECT_EQ(chart->ToolCodes, (std::vector<int>{2, 1, 4, 3, 0}));
    EXPECT_EQ(events, (std::vector<std::string>{"chart", "series", "axes", "after"}));
}

TEST_F(AxisPanel, AxisLabelEventsOfTheChartReachTheAxes) {
    Series(5);
    // The text arrives already formatted and is changed through the reference. Only the left axis
    // is touched, so the labels of other axes stay as they are.
    chart->OnGetAxisLabel = [this](TChartAxis& axis, TChartSeries*, int, std::string& text) {
        if (&axis == &chart->LeftAxis()) text = "<" + text + ">";
    };
    // The bottom axis labels 0, 2 and 4 only.
    chart->OnGetNextAxisLabel = [this](TChartAxis& axis, int index, double& value, bool& stop) {
        if (&axis != &chart->BottomAxis()) return;
        // Indexes 0, 1 and 2 give the values 0, 2 and 4. At index 3 the value would be 6, but stop
        // is set in the same call and that label is left out.
        value = index * 2;
        stop = index > 2;
    };
    chart->DrawRecorded();
    std::vector<std::string> bottom, left;
    for (const auto& l : chart->BottomAxis().PendingLabels) bottom.push_back(l.Text);
    for (const auto& l : chart->LeftAxis().PendingLabels) left.push_back(l.Text);
    EXPECT_EQ(bottom, (std::vector<std::string>{"0", "2", "4"}));
    // The loop below would pass without checking a thing if there were no labels.
    ASSERT_FALSE(left.empty());
    for (const std::string& t : left) EXPECT_TRUE(t.front() == '<' && t.back() == '>') << t;
}

TEST_F(AxisPanel, SeriesAreClippedToTheBoxWhileTheyDraw) {
    Series(3);
    chart->DrawRecorded();
    // The recording shows the clip installed before the points and removed after.
    const std::string text = chart->Recording.Text();
    const size_t clip = text.find("SelectClipRgn");
    const size_t point = text.find("Rectangle");
    ASSERT_NE(clip, std::string::npos) << text;
    ASSERT_NE(point, std::string::npos);
    EXPECT_LT(clip, point);
    // The search restarts at the first point, so the call it finds is a later one than the clip
    // that was installed.
    EXPECT_NE(text.find("SelectClipRgn", point), std::string::npos);
    chart->SetClipPoints(false);
    chart->DrawRecorded();
    // This holds only because each recorded drawing starts afresh; text left over from the pass
    // before would still contain the clip calls.
    EXPECT_EQ(chart->Recording.Text().find("SelectClipRgn"), std::string::npos);
}

// A pass that fails halfway leaves the chart as a finished pass does: it
// repaints on later changes, no clip, blend or canvas group is left open
// and the canvas state is the reset one; the exception reaches the caller.
TEST_F(AxisPanel, FailingPassCleansUpOnTheWayOut) {
    struct Case {
        bool leaveClip;
        bool view3D;
    };
    // The failure is tried with the series' own clip closed, with it left open, and with it left
    // open in 3D. The clean-up therefore has to undo whatever is still open and cannot count on
    // the series to have tidied up.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(c.leaveClip);
        chart->FreeSeriesOfClass(nullptr);
        chart->SetView3D(c.view3D);
        auto& s = Series(5);
        // The series throws at point 2 of 5, when drawing is well under way and earlier points are
        // done.
        s.FailAt = 2;
        s.LeaveClip = c.leaveClip;
        EXPECT_THROW(chart->DrawRecorded(), std::runtime_error);
        EXPECT_TRUE(chart->RepaintEnabled);
        EXPECT_EQ(chart->ClipDepth(), 0);
        EXPECT_EQ(blends.Open, 0);
        // Without this the check that no blend is open could pass merely because none had been
        // made.
        EXPECT_GT(blends.Made, 0);
        EXPECT_EQ(chart->Recorder().OpenEntities(), 0);
        // Black is the pen colour of the reset state, so a colour left by the series would show
        // here.
        EXPECT_EQ(chart->Canvas3D().Pen().GetColor(), kColorBlack);
        // The next pass runs.
        s.FailAt = -1;
        EXPECT_NO_THROW(chart->DrawRecorded());
    }
}

// ---- streams and copies ----------------------------------------------------------------------------
TEST_F(AxisPanel, OlderPagingNamesAreReadAndNeverWritten) {
    TClassRegistry registry;
    registry.Register<TEngineTestChart>();
    TEngineTestChart read(nullptr, &lib);
    // The paging settings stand directly on the chart here, while the current form puts them under
    // Pages. Reading must pass them on to the page object.
    const std::string text =
        "object C: TEngineTestChart\n  MaxPointsPerPage = 12\n  ScaleLastPage = False\n  Page = 1\n"
        "  Chart3DPercent = 40\nend\n";
    TMemoryStream in(ObjectTextToBinary(text));
    ReadComponentFromStream(in, registry, &read);
    EXPECT_EQ(read.GetMaxPointsPerPage(), 12);
    EXPECT_FALSE(read.Pages().GetScaleLastPage());
    EXPECT_EQ(read.GetChart3DPercent(), 40);
    // Repainting must be enabled again once loading is over.
    EXPECT_TRUE(read.RepaintEnabled);
    TMemoryStream out;
    WriteComponentToStream(read, out);
    // In the searches below, the line break and two spaces tie each old name to the start of a
    // property line, so the same word after "Pages." does not match. The space after Page likewise
    // keeps Pages from matching.
    const std::string written = ObjectBinaryToText(out.DataString());
    // Only the page object's own names are written.
    for (const char* old : {"\n  MaxPointsPerPage", "\n  ScaleLastPage", "\n  Page "})
        EXPECT_EQ(written.find(old), std::string::npos) << old << " in\n" << written;
    EXPECT_NE(written.find("Pages.MaxPointsPerPage = 12"), std::string::npos) << written;
    EXPECT_NE(written.find("Chart3DPercent = 40"), std::string::npos) << written;
}

TEST_F(AxisPanel, AxesPagesAndGroupsGoThroughTheStream) {
    TClassRegistry registry;
    registry.Register<TEngineTestChart>();
    chart->SetName("C");
    chart->LeftAxis().SetInverted(true);
    chart->BottomAxis().SetLogarithmic(true);
    chart->DepthAxis().SetVisible(true);
    chart->TopAxis().SetMaximumOffset(4);
    chart->Pages().SetAutoScale(true);
    chart->SeriesListObject().AddGroup("g");
    TMemoryStream out;
    // One changed setting is written for several axes, for the pages and for the groups, to show
    // that each of these nested objects reaches the stream.
    WriteComponentToStream(*chart, out);
    const std::string text = ObjectBinaryToText(out.DataString());
    for (const char* name : {"LeftAxis.Inverted = True", "BottomAxis.Logarithmic = True", "DepthAxis.Visible = True",
                             "TopAxis.MaximumOffset = 4", "Pages.AutoScale = True", "SeriesGroups = <"})
        EXPECT_NE(text.find(name), std::string::npos) << name << " in\n" << text;
    // Settings at their defaults stay out: the top axis' ZPosition 100, the
    // right axis' title angle.
    EXPECT_EQ(text.find("ZPosition"), std::string::npos) << text;
    TEngineTestChart read(nullptr, &lib);
    // Writing left the position at the end, so the stream is rewound before it is read.
    out.SetPosition(0);
    ReadComponentFromStream(out, registry, &read);
    EXPECT_TRUE(read.LeftAxis().GetInverted());
    EXPECT_TRUE(read.BottomAxis().GetLogarithmic());
    EXPECT_TRUE(read.DepthAxis().GetVisible());
    EXPECT_EQ(read.TopAxis().GetMaximumOffset(), 4);
    EXPECT_TRUE(read.Pages().GetAutoScale());
    EXPECT_EQ(read.SeriesGroups().Count(), 1);
    // A chart without groups writes none.
    TEngineTestChart plain(nullptr, &lib);
    plain.SetName("P");
    TMemoryStream o2;
    WriteComponentToStream(plain, o2);
    EXPECT_EQ(ObjectBinaryToText(o2.DataString()).find("SeriesGroups"), std::string::npos);
}

TEST_F(AxisPanel, AssignCopiesSettingsAxesAndPagesButNoSeries) {
    Series(3);
    chart->SetChart3DPercent(33);
    chart->SetAxisBehind(false);
    chart->Palette = {1, 2};
    chart->LeftAxis().SetInverted(true);
    // The custom axis does not exist in the target beforehand, so the copy has to create it and
    // then take over its settings.
    chart->AddCustomAxis(false).SetStartPosition(50);
    chart->Pages().SetMaxPointsPerPage(7);
    TEngineTestChart copy(nullptr, &lib);
    copy.Assign(*chart);
    EXPECT_EQ(copy.GetChart3DPercent(), 33);
    EXPECT_FALSE(copy.GetAxisBehind());
    EXPECT_EQ(copy.Palette, (std::vector<TColor>{1, 2}));
    EXPECT_TRUE(copy.LeftAxis().GetInverted());
    ASSERT_EQ(copy.CustomAxisCount(), 1);
    EXPECT_EQ(copy.CustomAxis(0).GetStartPosition(), 50);
    EXPECT_EQ(copy.GetMaxPointsPerPage(), 7);
    // The source has a series, so zero here shows that series are left behind and not shared
    // between two charts.
    EXPECT_EQ(copy.NumberOfSeries(), 0);
}

TEST_F(AxisPanel, SeriesAreTheChartsStreamedChildren) {
    auto& a = Series(1);
    auto& b = Series(1);
    std::vector<TComponent*> children;
    // The order of the calls matters, since it is the order in which the series are written and so
    // the one they come back in.
    chart->GetChildren([&](TComponent* c) { children.push_back(c); }, chart.get());
    EXPECT_EQ(children, (std::vector<TComponent*>{&a, &b}));
}

// ---- printing pages ------------------------------------------------------------------------------
std::string Shell(const std::string& cmd) { return RunCommand(cmd).Out; }

// Adds a PDF printer and a three-page chart of 30 labelled points. The members depend on their
// order: the file path is built from the folder, and the printer list from the file path.
struct PrintedPages : AxisPanel {
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once, before the base class has made the chart. The
        // test body does not run then, so the null chart is not used.
        if (std::system("command -v pdfinfo >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "poppler tools missing";
        AxisPanel::SetUp();
        auto& s = Series(30, [](int i) { return static_cast<double>(i % 7); });
        // Each point carries its own label, L0 to L29, so the text of a sheet tells which points
        // were printed on it.
        for (int i = 0; i < 30; ++i) s.SetPointLabel(i, "L" + std::to_string(i));
        // The labels at the box' edges are not cut off.
        chart->SetClipPoints(false);
        chart->SetName("PagedChart");
        chart->Pages().SetMaxPointsPerPage(10);
        // The middle page is chosen so that a chart left on the first or the last page after
        // printing is noticed.
        chart->Pages().SetCurrent(2);
        lib.Printers = &printers;
    }
    TTempFolder temp;
    std::string pdf = temp.Path() + "pages.pdf";
    TPrinters printers{{{"PDF", pdf, 0, true}}};
};

TEST_F(PrintedPages, EveryPageOnASheetAndTheChartBackOnItsPage) {
    int pageEvents = 0;
    chart->OnPageChange = [&](TObject&) { ++pageEvents; };
    // Zero for both ends stands for all pages.
    chart->PrintPages(0, 0);
    EXPECT_EQ(chart->CurrentPage(), 2);
    EXPECT_FALSE(printers.Printer().Printing());
    EXPECT_EQ(printers.Printer().Title, "PagedChart");
    const std::string info = Shell("pdfinfo " + pdf);
    // The run of spaces is the column padding of pdfinfo and must match exactly.
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const auto words =
            WordsOf(Shell("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " " + pdf + " -"));
        for (int i = 0; i < 30; ++i) {
            // Integer division maps points to pages: 19 / 10 + 1 is 2 and 20 / 10 + 1 is 3.
            const bool onPage = i / 10 + 1 == page;
            // Whole words are compared, so L1 is not mistaken for the start of L10.
            EXPECT_EQ(words.count("L" + std::to_string(i)), onPage ? 1u : 0u) << "L" << i;
        }
    }
    EXPECT_GT(pageEvents, 0);
}

TEST_F(PrintedPages, FailingPageAbortsTheJobAndRestoresThePage) {
    auto& s = static_cast<TEngineTestSeries&>(*chart->SeriesAt(0));
    // The first sheet is already done when the failure comes, so the job must be dropped as a
    // whole even though part of it succeeded.
    s.FailAt = 15;  // on the second page
    EXPECT_THROW(chart->PrintPages(0, 0), std::runtime_error);
    EXPECT_EQ(chart->CurrentPage(), 2);
    EXPECT_FALSE(printers.Printer().Printing());
    EXPECT_TRUE(chart->RepaintEnabled);
    EXPECT_EQ(chart->ClipDepth(), 0);
    // The aborted job leaves no file behind.
    EXPECT_FALSE(std::ifstream(pdf).good());
    // A range of pages.
    s.FailAt = -1;
    // Both ends of the range are printed, giving two sheets. Sheet 1 of the file is then page 2 of
    // the chart, which starts at L10.
    chart->PrintPages(2, 3);
    EXPECT_NE(Shell("pdfinfo " + pdf).find("Pages:           2"), std::string::npos);
    EXPECT_EQ(WordsOf(Shell("pdftotext -f 1 -l 1 " + pdf + " -")).count("L10"), 1u);
}

TEST_F(PrintedPages, ARefusedJobRaisesThePrinterErrorAndLeavesTheChartAsItWas) {
    // A PDF printer whose output folder does not exist: the print system refuses the job.
    TPrinters refusing{{{"PDF", temp.Path() + "missing/pages.pdf", 0, true}}};
    lib.Printers = &refusing;
    int pageEvents = 0;
    chart->OnPageChange = [&](TObject&) { ++pageEvents; };
    try {
        chart->PrintPages(0, 0);
        ADD_FAILURE() << "no printer error";
    } catch (const EPrinter& e) {
        EXPECT_STREQ(e.what(), "The printer \"PDF\" refused the print job");
    }
    EXPECT_EQ(chart->CurrentPage(), 2);
    // No page event at all means the printer refused before the chart began to move through its
    // pages, so there was nothing to restore.
    EXPECT_EQ(pageEvents, 0);
    EXPECT_FALSE(refusing.Printer().Printing());
    EXPECT_FALSE(std::filesystem::exists(temp.Path() + "missing"));
    // The refusing printer list is a local that ends with this test body, so the library is
    // pointed back at the fixture's list.
    lib.Printers = &printers;
}

// ---- robustness ----------------------------------------------------------------------------------
TEST_F(AxisPanel, RandomChartsWithHostileValuesFinishCleanly) {
    const double inf = std::numeric_limits<double>::infinity();
    // The pool has 13 entries, and pick(13) below must be changed along with it. The repeated 5
    // makes equal neighbours and ranges of zero width likely.
    const double pool[] = {std::nan(""), inf, -inf, 1e12, -1e12, 0, 5, 5, 5, -3, 1e-300, 2.5, 7};
    // The fixed seed gives the same charts on each run of the same build, so the round number in a
    // failure message is enough to find the chart again.
    std::mt19937 rng(15);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        chart = std::make_unique<TEngineTestChart>(nullptr, &lib);
        chart->SetBounds(0, 0, 300 + pick(400), 200 + pick(300));
        chart->SetView3D(pick(2) == 0);
        // The size runs from 0 to 4, so some charts have paging switched off and others have very
        // short pages.
        if (pick(3) == 0) chart->Pages().SetMaxPointsPerPage(pick(5));
        const int series = pick(4);
        for (int k = 0; k < series; ++k) {
            const int counts[] = {0, 1, 2, 5, 40};
            auto& s = NewSeries(*chart);
            s.Margin = pick(6);
            const int n = counts[pick(5)];
            // X is either a pool value or the index, so sorted, unsorted and non-finite positions
            // mix. About a third of the points get a label of two lines.
            for (int i = 0; i < n; ++i)
                s.AddPointXY(pick(2) ? pool[pick(13)] : i, pool[pick(13)], pick(3) ? "" : "p\r" + std::to_string(i));
            if (pick(4) == 0) s.XValues().SetDateTime(true);
            s.Marks().SetVisible(pick(3) == 0);
            if (pick(4) == 0) s.SetActive(false);
        }
        for (int ai = 0; ai < chart->AxesList().Count(); ++ai) {
            TChartAxis* a = &chart->AxesList()[ai];
            if (pick(3) == 0) a->SetInverted(true);
            // Refusing a value is a correct answer here, so the axis exception is swallowed and
            // the round goes on with the axis as it is. If the base is refused, the logarithmic
            // switch is not reached. Exceptions of other types are not caught.
            if (pick(3) == 0) {
                try {
                    a->SetLogarithmicBase(pick(2) ? 0.5 : 10);
                    a->SetLogarithmic(true);  // refused for negative ends
                } catch (const AxisException&) {}
            }
            // Both ends are drawn independently, so the range may be reversed, empty or not
            // finite.
            if (pick(4) == 0) a->FixRange(pool[pick(13)], pool[pick(13)]);
            // Gives the four right angles from 0 to 270, half of the time turned by a further 45
            // degrees.
            if (pick(3) == 0) a->SetLabelsAngle(pick(4) * 90 + (pick(2) ? 45 : 0));
            if (pick(4) == 0) a->SetLabelStyle(static_cast<TAxisLabelStyle>(pick(5)));
            if (pick(4) == 0) a->SetLabelsExponent(true);
            if (pick(5) == 0) {
                try {
                    a->SetIncrement(pool[pick(13)]);  // refused below 0 and for NaN
                } catch (const AxisException&) {}
            }
        }
        // Each round ends with the same checks as the failing pass: repainting on, and no clip,
        // group or blend left open, whatever values went in.
        EXPECT_NO_THROW(chart->DrawRecorded());
        EXPECT_TRUE(chart->RepaintEnabled);
        EXPECT_EQ(chart->ClipDepth(), 0);
        EXPECT_EQ(chart->Recorder().OpenEntities(), 0);
        EXPECT_EQ(blends.Open, 0);
    }
}

}  // namespace
}  // namespace qmx::test
