// The basic functions: the value each gives over a range of one source and
// across several sources at one point index, y = f(x) without a source, the
// published settings and the gallery entries; and the values over generated
// data checked against Python's statistics and numpy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "charts/engine/engine_context.h"
#include "charts/engine/functions.h"
#include "charts/engine/series_types.h"
#include "engine_test_chart.h"
#include "test_util/object_text.h"
#include "test_util/run_command.h"

namespace qmx::test {
namespace {

// A source point: its value and whether it is a null point.
struct TValue {
    // The number stays even when the point is null, so a case can tell whether a function reads it
    // or skips it. `{4}` in the tables leaves Null at false; a null point is written Null(4).
    double V;
    bool Null = false;
};
using TValues = std::vector<TValue>;

// Takes the value as well as setting the flag: Null(9) in a mode case can win with 9 when nulls
// are included and has to lose when they are not.
TValue Null(double v) { return {v, true}; }

// Puts value i at x = i, so the same index in several sources means the same x. Clearing first
// lets one series serve a whole table of cases without points left over from the case before.
void Fill(TChartSeries& s, const TValues& values) {
    s.ClearPoints();
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i].Null) s.AddNullPointXY(static_cast<double>(i), values[i].V);
        else s.AddPointXY(static_cast<double>(i), values[i].V);
    }
}

// Returns the Y values in point order. Comparing the vector with the expected one checks the
// number of points as well as their values.
std::vector<double> YOf(const TChartSeries& s) {
    std::vector<double> out;
    for (int i = 0; i < s.PointCount(); ++i) out.push_back(s.YValueAt(i));
    return out;
}

// The function types by name, with their IncludeNulls when they have it.
std::unique_ptr<TPlotFunction> Make(const std::string& name, bool includeNulls = true) {
    // The name must match one of the branches exactly: an unknown one leaves f null, and the
    // callers use the result without testing it.
    std::unique_ptr<TPlotFunction> f;
    if (name == "add") f = std::make_unique<TAddPlotFunction>(nullptr);
    else if (name == "subtract") f = std::make_unique<TSubtractPlotFunction>(nullptr);
    else if (name == "multiply") f = std::make_unique<TMultiplyPlotFunction>(nullptr);
    else if (name == "divide") f = std::make_unique<TDividePlotFunction>(nullptr);
    else if (name == "high") f = std::make_unique<THighPlotFunction>(nullptr);
    else if (name == "low") f = std::make_unique<TLowPlotFunction>(nullptr);
    else if (name == "average") f = std::make_unique<TAveragePlotFunction>(nullptr);
    else if (name == "median") f = std::make_unique<TMedianPlotFunction>(nullptr);
    else if (name == "mode") f = std::make_unique<TModePlotFunction>(nullptr);
    // The two casts find the setting where the type has it, and give null for the other functions.
    // For "add" or "high" includeNulls therefore changes nothing, and the generated data runs them
    // with both values.
    if (auto* a = dynamic_cast<TAveragePlotFunction*>(f.get())) a->SetIncludeNulls(includeNulls);
    if (auto* s = dynamic_cast<TCustomSortedFunction*>(f.get())) s->SetIncludeNulls(includeNulls);
    return f;
}

// A new chart is made for every test, while the GUI session is set up once for the suite.
// Calculate builds the usual arrangement of sources, target and function; tests that need the
// function object itself build their own.
struct BasicFunctions : ::testing::Test {
    static void SetUpTestSuite() { EnsureGuiSession(); }
    TEngineTestChart chart;

    // The target's values with the function over the sources (one source:
    // per period of psNumPoints points, 0 for the whole source).
    std::vector<double> Calculate(const std::string& name, bool includeNulls, const std::vector<TValues>& sources,
                                  int period = 0) {
        // Pointers rather than series by value: the target is given the addresses of these
        // objects, which must not move while the vector grows. The vector is declared before the
        // target, so the target is destroyed first and its sources outlive it.
        std::vector<std::unique_ptr<TEngineTestSeries>> series;
        for (const TValues& v : sources) {
            series.push_back(std::make_unique<TEngineTestSeries>(nullptr));
            chart.AttachSeries(*series.back());
            Fill(*series.back(), v);
        }
        // The target is attached to the chart after the sources and starts without points, so what
        // YOf returns at the end comes from the function.
        TEngineTestSeries target(nullptr);
        chart.AttachSeries(target);
        std::unique_ptr<TPlotFunction> f = Make(name, includeNulls);
        // The period is set while the function is still on its own, so the calculation that
        // follows from attaching it and adding sources already uses it.
        f->SetPeriod(period);
        // release() gives up the pointer, so f no longer deletes the function once the target has
        // it.
        target.AttachFunction(f.release());
        // Sources go in one by one in the order of the list, which matters for subtract and
        // divide: the first one is the starting value. No recalculation is asked for here; reading
        // the target right afterwards relies on AddDataSource having brought it up to date.
        for (auto& s : series) target.AddDataSource(s.get());
        return YOf(target);
    }
};

// ---- over a range of one source ----------------------------------------------------------------

TEST_F(BasicFunctions, OverARangeOfOneSource) {
    // One source serves the whole table; Fill replaces its points for each case. The functions are
    // not attached to a target here, CalculateRange is called on them directly.
    TEngineTestSeries source(nullptr);
    chart.AttachSeries(source);
    const double inf = std::numeric_limits<double>::infinity();
    // Worked cases: the median of 1, 2, 3, 4 is (2 + 3) / 2 = 2.5 and does not depend on the order
    // of the points. In 1, 1, 2, 2, 3 two values occur twice and the mode is the smaller, 1. In 3,
    // 2, 3, 2, 2 the value 2 wins with three against two.
    const struct {
        const char* Function;
        bool IncludeNulls;
        TValues Values;
        // Both ends belong to the range: over 1, 2, 6 the sum of 0..1 is 3. The pair -1, -1 stands
        // for the whole source and gives 9.
        int First, Last;
        double Want;
    } cases[] = {
        {"median", true, {{1}, {2}, {3}}, -1, -1, 2},
        {"median", true, {{1}, {2}, {3}, {4}}, -1, -1, 2.5},
        {"median", true, {{3}, {1}, {4}, {2}}, 0, 3, 2.5},
        {"median", true, {{7}}, 0, 0, 7},
        {"mode", true, {{1}, {1}, {2}, {2}, {3}}, -1, -1, 1},
        {"mode", true, {{5}}, -1, -1, 5},
        {"mode", true, {{3}, {2}, {3}, {2}, {2}}, -1, -1, 2},
        // A null point counts with its value unless IncludeNulls is off.
        {"mode", true, {Null(9), Null(9), {4}}, -1, -1, 9},
        {"mode", false, {Null(9), Null(9), {4}}, -1, -1, 4},
        {"median", false, {Null(100), {1}, {3}}, -1, -1, 2},
        {"average", false, {Null(4), Null(8)}, 0, 1, 0},
        {"average", false, {Null(4), Null(8)}, -1, -1, 0},
        {"average", true, {Null(4), Null(8)}, -1, -1, 6},
        {"average", false, {Null(4), {8}, {10}}, -1, -1, 9},
        {"average", true, {{1}, {2}, {6}}, 1, 2, 4},
        {"add", true, {{1}, {2}, {6}}, -1, -1, 9},
        {"add", true, {{1}, {2}, {6}}, 0, 1, 3},
        {"high", true, {{-3}, {-1}, {-2}}, -1, -1, -1},
        {"high", true, {{1}, {9}, {6}}, 1, 2, 9},
        {"low", true, {{4}, {-1}, {6}}, -1, -1, -1},
        {"low", true, {{4}, {-1}, {6}}, 2, 2, 6},
        {"high", true, {{1}, {inf}}, 0, 1, inf},
        // Last before First: nothing to reduce.
        {"add", true, {{1}, {2}}, 1, 0, 0},
        {"average", true, {{1}, {2}}, 1, 0, 0},
        {"median", true, {{1}, {2}}, 1, 0, 0},
        {"mode", true, {{1}, {2}}, 1, 0, 0},
        {"high", true, {{1}, {2}}, 1, 0, 0},
        // A range reaching past the source is cut to its points.
        {"add", true, {{1}, {2}}, 0, 5, 3},
        {"median", true, {{1}, {2}}, 1, 9, 2},
        {"average", false, {{1}, {2}}, 1, 9, 2},
        {"high", true, {{1}, {2}}, 4, 9, 0},
        // An empty source.
        {"average", true, {}, -1, -1, 0},
        {"median", true, {}, -1, -1, 0},
        {"mode", true, {}, -1, -1, 0},
        // The point-by-point combinations answer 0 over a range.
        {"subtract", true, {{5}, {2}}, -1, -1, 0},
        {"divide", true, {{5}, {2}}, 0, 1, 0},
    };
    for (const auto& c : cases) {
        Fill(source, c.Values);
        auto f = Make(c.Function, c.IncludeNulls);
        // The comparison is exact. The expected values are whole numbers, halves or infinity,
        // which a double holds without rounding, and infinity compares equal to itself.
        EXPECT_EQ(f->CalculateRange(source, c.First, c.Last), c.Want)
            << c.Function << " " << c.IncludeNulls << " " << c.First << ".." << c.Last;
    }
}

// The values read are those of the source's list the target's ValueSource
// names; the sorted functions read the mandatory list whatever it names.
TEST_F(BasicFunctions, TheValueSourceChoosesTheListExceptForTheSortedFunctions) {
    // The two lists are chosen to give different answers: the Y values are 1, 2, 9 and the radii
    // 10, 20, 40. A sum of 70 can come from the radii alone, since the Y values add up to 12.
    TBubbleSeries source(nullptr);
    TEngineTestSeries target(nullptr);
    chart.AttachSeries(source);
    chart.AttachSeries(target);
    source.AddBubble(0, 1, 10);
    source.AddBubble(1, 2, 20);
    source.AddBubble(2, 9, 40);
    target.YValues().SetValueSource("Radius");
    // Each function is asked for its results before the next one is attached, and its pointer is
    // not used again after that.
    auto* add = new TAddPlotFunction(nullptr);
    target.AttachFunction(add);
    EXPECT_EQ(add->CalculateRange(source, -1, -1), 70);
    EXPECT_EQ(add->CalculateRange(source, 1, 2), 60);
    auto* median = new TMedianPlotFunction(nullptr);
    target.AttachFunction(median);
    // 2 is the median of the Y values; the radii, which ValueSource still names at this point,
    // would give 20.
    EXPECT_EQ(median->CalculateRange(source, -1, -1), 2);
    // No list of that name: the mandatory one.
    target.YValues().SetValueSource("Size");
    auto* high = new THighPlotFunction(nullptr);
    target.AttachFunction(high);
    // The highest Y value is 9. Had the radii still been read, the answer would be 40.
    EXPECT_EQ(high->CalculateRange(source, -1, -1), 9);
}

// ---- across sources ------------------------------------------------------------------------------

TEST_F(BasicFunctions, AcrossSourcesPointByPoint) {
    // Traced by index. Subtract: 10 - 1 - 3 = 6, then 20 - 2 = 18, then 30 alone. Divide: 8 skips
    // the zero and is halved to 4; 9 / 3 = 3 then skips its zero. The median of 3, 1, 2, 10 is (2
    // + 3) / 2 = 2.5.
    const struct {
        const char* Function;
        bool IncludeNulls;
        std::vector<TValues> Sources;
        // One value per index of the longest source, so the length of this list is part of the
        // expectation: add over sources of two and three points wants three values.
        std::vector<double> Want;
    } cases[] = {
        // The first minus the second minus the third; the shorter sources
        // drop out of the later indexes.
        {"subtract", true, {{{10}, {20}, {30}}, {{1}, {2}}, {{3}}}, {6, 18, 30}},
        {"multiply", true, {{{2}, {3}}, {{4}, {5}}, {{0.5}}}, {4, 15}},
        // A zero divisor keeps the value so far.
        {"divide", true, {{{8}, {9}}, {{0}, {3}}, {{2}, {0}}}, {4, 3}},
        {"add", true, {{{1}, {2}}, {{10}, {20}, {30}}}, {11, 22, 30}},
        // The first source lacks the index: 0 stays against negatives.
        {"high", true, {{{5}}, {{-1}, {-2}}, {{-3}, {-4}}}, {5, 0}},
        {"high", true, {{{-5}, {-6}}, {{-1}, {-9}}}, {-1, -6}},
        {"low", true, {{{5}}, {{1}, {2}}, {{3}, {4}}}, {1, 0}},
        {"low", true, {{{5}, {6}}, {{7}, {2}}}, {5, 2}},
        {"average", true, {{{2}, {4}}, {Null(6), {8}}}, {4, 6}},
        {"average", false, {{{2}, {4}}, {Null(6), {8}}}, {2, 6}},
        {"average", false, {{Null(2)}, {Null(6)}}, {0}},
        {"median", true, {{{3}}, {{1}}, {{2}}, {{10}}}, {2.5}},
        {"mode", true, {{{3}, {1}}, {{1}, {1}}, {{3}, {2}}}, {3, 1}},
        {"mode", false, {{{3}, {1}}, {Null(1), {1}}, {{1}, {2}}}, {1, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(Calculate(c.Function, c.IncludeNulls, c.Sources), c.Want) << c.Function;
}

// Changes the setting on a function that is already attached and reads the target at once, with no
// call to recalculate in between.
TEST_F(BasicFunctions, IncludeNullsRecalculatesWhenItChanges) {
    TEngineTestSeries source(nullptr), target(nullptr);
    chart.AttachSeries(source);
    chart.AttachSeries(target);
    Fill(source, {Null(10), {2}, {4}});
    auto* average = new TAveragePlotFunction(nullptr);
    target.AttachFunction(average);
    target.SetDataSource(&source);
    // With the null point: (10 + 2 + 4) / 3 = 16 / 3. Without it: (2 + 4) / 2 = 3. The whole
    // source is reduced to one point.
    EXPECT_EQ(YOf(target), (std::vector<double>{16.0 / 3}));
    average->SetIncludeNulls(false);
    EXPECT_EQ(YOf(target), (std::vector<double>{3}));

    auto* median = new TMedianPlotFunction(nullptr);
    // The data source is not set again: it belongs to the target and stays when the function
    // changes. The median of 2, 4, 10 is 4, and without the null 10 it is (2 + 4) / 2 = 3.
    target.AttachFunction(median);
    EXPECT_EQ(YOf(target), (std::vector<double>{4}));
    median->SetIncludeNulls(false);
    EXPECT_EQ(YOf(target), (std::vector<double>{3}));
}

// ---- y = f(x) ------------------------------------------------------------------------------------

TEST_F(BasicFunctions, CustomFunctionAddsNumPointsFromStartXByPeriod) {
    TEngineTestSeries target(nullptr);
    chart.AttachSeries(target);
    auto* f = new TCustomPlotFunction(nullptr);
    EXPECT_EQ(f->GetNumPoints(), 100);
    EXPECT_EQ(f->GetPeriod(), 1);
    EXPECT_TRUE(f->NoSourceRequired);
    // Records every x the callback is asked for, so the number of calls can be checked later and
    // not just the points that came out.
    std::vector<double> asked;
    f->OnCalculate = [&](TCustomPlotFunction& self, double x, double& y) {
        // CurrentX has to be set before the callback runs, so that a handler can read x from the
        // function object as well as from its argument.
        EXPECT_EQ(self.CurrentX(), x);
        asked.push_back(x);
        y = x * x;
    };
    // A stray point at x = -5. It must be gone after the function has run, or the count would be
    // 101 and the first x would not be 0.
    target.AddPointXY(-5, -5);
    // Without a data source the chart asks the function for its points.
    target.AttachFunction(f);
    ASSERT_EQ(target.PointCount(), 100);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(target.XValueAt(i), i);
        EXPECT_EQ(target.YValueAt(i), i * i);
    }
    // Exactly one call for each point: attaching the function must not run the calculation twice.
    EXPECT_EQ(asked.size(), 100u);

    // x starts at -1 and moves by 0.5: -1, -0.5, 0, 0.5, whose squares are 1, 0.25, 0, 0.25. These
    // are exact in binary, so the equality test holds. The period is set last, so the
    // recalculation it brings sees the new count and start.
    f->SetNumPoints(4);
    f->SetStartX(-1);
    f->SetPeriod(0.5);  // recalculates
    EXPECT_EQ(YOf(target), (std::vector<double>{1, 0.25, 0, 0.25}));
    EXPECT_EQ(target.XValueAt(3), 0.5);

    // A horizontal target gets x along its vertical axis.
    THorizLineSeries horizontal(nullptr);
    chart.AttachSeries(horizontal);
    auto* g = new TCustomPlotFunction(nullptr);
    // Count and callback are set before the function is attached, because attaching is what fills
    // the series here.
    g->SetNumPoints(3);
    g->OnCalculate = [](TCustomPlotFunction&, double x, double& y) { y = 10 * x; };
    horizontal.AttachFunction(g);
    ASSERT_EQ(horizontal.PointCount(), 3);
    // The third point has x = 2 and y = 20. On a horizontal series the two change places: 2 is
    // read as the Y value and 20 as the X value.
    EXPECT_EQ(horizontal.YValueAt(2), 2);
    EXPECT_EQ(horizontal.XValueAt(2), 20);
}

TEST_F(BasicFunctions, CustomFunctionWithoutOnCalculateLeavesTheSeries) {
    TEngineTestSeries target(nullptr);
    chart.AttachSeries(target);
    target.AddPointXY(1, 2);
    auto* f = new TCustomPlotFunction(nullptr);
    target.AttachFunction(f);
    // The chart's refresh clears the series; the function adds nothing.
    EXPECT_EQ(target.PointCount(), 0);
    // A direct call takes the other way in, past the chart's refresh, and has to cope with the
    // missing callback by itself.
    f->AddPoints(nullptr);
    EXPECT_EQ(target.PointCount(), 0);
    // A negative count adds nothing either.
    f->OnCalculate = [](TCustomPlotFunction&, double, double& y) { y = 1; };
    // Now a callback is present, so the count alone must keep the loop from running.
    f->SetNumPoints(-3);
    f->AddPoints(nullptr);
    EXPECT_EQ(target.PointCount(), 0);
}

// ---- the stream and the gallery ------------------------------------------------------------------

TEST_F(BasicFunctions, PublishedSettingsAndEditors) {
    // The functions below are created with this series as their owner and are not attached; the
    // test reads their published settings and needs no calculation.
    TEngineTestSeries target(nullptr);
    target.SetName("Series1");
    auto* average = new TAveragePlotFunction(&target);
    average->SetName("Avg");
    std::string text = ObjectTextOf(*average);
    // True is the default of IncludeNulls and is left out of the text; it appears once it is
    // False.
    EXPECT_EQ(text.find("IncludeNulls"), std::string::npos) << text;
    average->SetIncludeNulls(false);
    text = ObjectTextOf(*average);
    EXPECT_NE(text.find("IncludeNulls = False"), std::string::npos) << text;
    EXPECT_EQ(average->EditorClassName(), "TAverageFuncEditor");

    auto* custom = new TCustomPlotFunction(&target);
    custom->SetName("Fx");
    custom->SetStartX(2.5);
    text = ObjectTextOf(*custom);
    // NumPoints is written although 100 is its initial value, unlike IncludeNulls above, which is
    // omitted at its default.
    EXPECT_NE(text.find("NumPoints = 100"), std::string::npos) << text;
    EXPECT_NE(text.find("StartX = 2.5"), std::string::npos) << text;
    EXPECT_EQ(custom->EditorClassName(), "TCustomFunctionEditor");
    EXPECT_EQ(TMedianPlotFunction(nullptr).EditorClassName(), "TPlotFunctionEditor");

    // Assign copies the own settings with the base's.
    TAveragePlotFunction copy(nullptr);
    // The copy is a new function whose IncludeNulls is still true, so the False read afterwards
    // can only have come from the assignment.
    copy.Assign(*average);
    EXPECT_FALSE(copy.GetIncludeNulls());
    TCustomPlotFunction customCopy(nullptr);
    customCopy.Assign(*custom);
    EXPECT_EQ(customCopy.GetStartX(), 2.5);
}

TEST_F(BasicFunctions, GalleryOffersTheTenFunctionsOnceInTheirOrder) {
    TClassRegistry registry;
    TChartEngineContext context(registry);
    // Registered twice on purpose: the list of names compared below must still hold each entry
    // once.
    RegisterBasicFunctionTypes(context);
    RegisterBasicFunctionTypes(context);
    const TPlotSeriesTypes& types = context.SeriesTypes();
    std::vector<std::string> names;
    for (int i = 0; i < types.Count(); ++i) {
        const TPlotSeriesType& t = types.GetType(i);
        names.push_back(t.Description.Key);
        // Without a series class the entry is a function alone; its class is in FunctionClassRef,
        // which is used below to create it.
        EXPECT_EQ(t.SeriesClassRef, nullptr);
        EXPECT_EQ(t.PageTitle.Key, "Functions");
        EXPECT_EQ(t.PreviewSeriesCount, 2);
        // A gallery function calculates into a new series.
        TEngineTestSeries series(nullptr);
        // The function comes back by reference while the series holds it: the test compares the
        // addresses, and then checks that the class the series reports is that of the object
        // created.
        TComponent& f = CreateSeriesFunction(series, t.FunctionClassRef);
        EXPECT_EQ(series.FunctionComponent(), &f);
        EXPECT_EQ(&SeriesFunctionClass(series)->Info(), &f.ClassInfo());
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"Add", "Subtract", "Multiply", "Divide", "High", "Low", "Average", "y = f(x)",
                                        "Median", "Mode"}));
    // Form streams find every one, the bases not being offered.
    for (const char* name : {"TAddPlotFunction", "TSubtractPlotFunction", "TMultiplyPlotFunction",
                             "TDividePlotFunction", "THighPlotFunction", "TLowPlotFunction", "TAveragePlotFunction",
                             "TCustomPlotFunction", "TMedianPlotFunction", "TModePlotFunction"})
        EXPECT_NE(registry.GetClass(name), nullptr) << name;
}

// ---- against Python's statistics and numpy --------------------------------------------------------

std::string Repr(double v) {
    // Seventeen significant digits are enough to read any double back unchanged, so the script
    // gets exactly the values used here. The longest such text, with sign and exponent, is well
    // under 40 characters.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Each value has a space before it and a null point has the mark n: as well, so the points 1 and
// Null(4) become " 1 n:4".
std::string Line(const TValues& values) {
    std::string s;
    for (const TValue& v : values) s += (v.Null ? " n:" : " ") + Repr(v.V);
    return s;
}

std::string Results(const std::vector<double>& r) {
    std::string s;
    for (double v : r) s += " " + Repr(v);
    return s;
}

// Whole numbers and halves with many repeats, some of them null points, so
// sums are exact and modes are contested.
TValues Generated(TChartRandom& random, int count) {
    // Each point draws twice, the value first and the null mark second. The value is drawn in a
    // statement of its own, so the order is fixed; another order would change all the data that
    // follows. Dividing by 2.0 keeps the halves that an integer division would drop.
    TValues v;
    for (int i = 0; i < count; ++i) {
        const double x = (random.Next(41) - 20) / 2.0;
        v.push_back({x, random.Next(6) == 0});
    }
    return v;
}

TEST_F(BasicFunctions, AgreeWithPythonStatisticsAndNumpyOnGeneratedData) {
    // A fixed seed, so a failure comes back with the same data on the next run.
    TChartRandom random(20261213);
    std::string input;
    const char* functions[] = {"add", "high", "low", "average", "median", "mode", "subtract", "multiply", "divide"};
    for (int round = 0; round < 12; ++round) {
        // The added 1 keeps the single source from being empty here; the table of ranges above
        // covers the empty source.
        const TValues values = Generated(random, 1 + random.Next(60));
        for (const char* name : functions)
            for (bool include : {true, false})
                for (int period : {0, 1, 4, 7}) {
                    const auto r = Calculate(name, include, {values}, period);
                    // Fields are divided by " ;": kind, function, IncludeNulls and period, then
                    // the points, then the results. Example: "range median 1 4 ; 1 n:2 ; 1.5". The
                    // script depends on this layout, so both have to change together.
                    input += "range " + std::string(name) + (include ? " 1 " : " 0 ") + std::to_string(period) + " ;" +
                        Line(values) + " ;" + Results(r) + "\n";
                }
        std::vector<TValues> sources;
        // n is drawn once, in the loop's start, not again on every turn. The sources have lengths
        // of their own and may be empty, which tests the indexes some of them lack.
        for (int k = 0, n = 2 + random.Next(3); k < n; ++k) sources.push_back(Generated(random, random.Next(12)));
        // The first source is the starting value of subtract and divide, so it gets three points
        // when it came out empty.
        if (sources[0].empty()) sources[0] = Generated(random, 3);
        for (const char* name : functions)
            for (bool include : {true, false}) {
                const auto r = Calculate(name, include, sources);
                input += "across " + std::string(name) + (include ? " 1" : " 0");
                for (const TValues& s : sources) input += " ;" + Line(s);
                input += " ;" + Results(r) + "\n";
            }
    }
    // One run of the script checks everything: 12 rounds of 72 range lines (9 functions, 2
    // settings, 4 periods) and 18 lines across sources make 1080.
    const auto result =
        RunCommandWithInput(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/basic_functions_oracle.py", input);
    EXPECT_EQ(result.ExitCode, 0) << result.Out;
    // The exit code alone would also be 0 for a script that read nothing; its closing message
    // shows that it got as far as checking.
    EXPECT_NE(result.Out.find("lines checked"), std::string::npos) << result.Out;
}

}  // namespace
}  // namespace qmx::test
