/*
 * Checks the lists a chart keeps of its series, axes, tools, point visuals and data sources,
 * together with the error box and the series names an editor shows. Most tests put stack or heap
 * objects into a list, change it, and then look at what is left: counts, order, owners, and which
 * objects were freed. Freeing is made visible by small helper types that write to a log or count
 * themselves, so the expected logs fix both who is freed and in what order. Those logs have to be
 * declared before the lists that free into them, because locals are destroyed in reverse order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "charts/engine/series_lists_p.h"
#include "engine_test_chart.h"
#include "platform/components/strings.h"
#include "platform/rtl/dialogs.h"

namespace qmx {
namespace {

// ---- series lists -----------------------------------------------------------------------------
struct SeriesFixture : ::testing::Test {
    // Owns the series while the lists under test hold plain pointers. Growing the vector moves the
    // unique_ptrs and not the series, so references from earlier Make calls stay valid. A list
    // local to a test body is destroyed before this member.
    std::vector<std::unique_ptr<TChartSeries>> series;
    TChartSeries& Make(int points = 0) {
        series.push_back(std::make_unique<TChartSeries>(nullptr));
        // The values are 0 to points - 1, so Make(3) holds 0, 1 and 2, and the default gives an
        // empty series.
        for (int i = 0; i < points; ++i) series.back()->AddY(i);
        return *series.back();
    }
};

using SeriesListTest = SeriesFixture;

TEST_F(SeriesListTest, EnumeratorVisitsEveryIndexOnceAndCopesWithAnEmptyList) {
    TCustomSeriesList list;
    // A fresh enumerator stands before the first entry: MoveNext has to succeed before Current is
    // read, which is why the loop further down has it as its condition.
    SeriesListEnumerator none = list.GetEnumerator();
    EXPECT_FALSE(none.MoveNext());

    TChartSeries &a = Make(), &b = Make(), &c = Make();
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    std::vector<TChartSeries*> seen;
    for (SeriesListEnumerator e = list.GetEnumerator(); e.MoveNext();) seen.push_back(e.Current());
    EXPECT_EQ(seen, (std::vector<TChartSeries*>{&a, &b, &c}));

    // A loop that removes the series it visits stops at the list's end
    // instead of reading past it.
    std::vector<TChartSeries*> ranged;
    // At b the count is 3, so Delete(2) takes c away. The next step finds only two entries and
    // ends the loop after a and b.
    for (TChartSeries* s : list) {
        ranged.push_back(s);
        if (s == &b) list.Delete(list.Count() - 1);
    }
    EXPECT_EQ(ranged, (std::vector<TChartSeries*>{&a, &b}));
}

TEST_F(SeriesListTest, IndexesOutsideTheListRaise) {
    TCustomSeriesList list;
    // An empty list has no last entry to give, and asking for it raises instead of returning null.
    EXPECT_THROW(list.Last(), EListError);
    EXPECT_THROW(list.Get(0), EListError);
    TChartSeries& a = Make();
    list.Add(&a);
    EXPECT_EQ(list.Last(), &a);
    EXPECT_THROW(list.Get(-1), EListError);
    // With one entry, index 1 is just past the end. Put replaces an existing entry and does not
    // append, so even this nearest index raises.
    EXPECT_THROW(list.Put(1, &a), EListError);
    EXPECT_THROW(list.Exchange(0, 1), EListError);
    // Removing a series that is not listed is no error, unlike a bad index: the result -1 says
    // nothing was found.
    EXPECT_EQ(list.Remove(&Make()), -1);
}

TEST_F(SeriesListTest, ClearSeriesPointsEmptiesEverySeries) {
    TCustomSeriesList list;
    TChartSeries &a = Make(3), &b = Make(5);
    list.Add(&a);
    list.Add(&b);
    list.ClearSeriesPoints();
    EXPECT_EQ(a.PointCount(), 0);
    EXPECT_EQ(b.PointCount(), 0);
}

TEST_F(SeriesListTest, AllSeriesActiveAndSetAllActive) {
    TChartSeriesList list(nullptr);
    EXPECT_TRUE(list.AllSeriesActive());  // no series
    TChartSeries &a = Make(), &b = Make();
    list.Add(&a);
    list.Add(&b);
    b.SetActive(false);
    // One inactive series out of two is enough for the answer to be false.
    EXPECT_FALSE(list.AllSeriesActive());
    list.SetAllActive(true);
    EXPECT_TRUE(a.GetActive() && b.GetActive());
    list.SetAllActive(false);
    EXPECT_FALSE(a.GetActive() || b.GetActive());
}

// The list's owner is handed on: both the group collection and the series list inside the new
// group name the chart as owner. AddGroup returns the stored group itself, not a copy, so the
// reference can be used to fill it.
TEST_F(SeriesListTest, AddGroupAppendsANamedGroupToTheListsGroups) {
    TComponent chart(nullptr);
    TChartSeriesList list(&chart);
    TSeriesGroup& g = list.AddGroup("Lasers");
    EXPECT_EQ(list.Groups().Count(), 1);
    EXPECT_EQ(&list.Groups().GetGroup(0), &g);
    EXPECT_EQ(g.GetName(), "Lasers");
    EXPECT_EQ(g.Series().Owner(), &chart);
    EXPECT_EQ(list.Groups().GetOwner(), &chart);
}

// A list that forgets freed series holds none of them afterwards; a plain
// list is left to its owner (the chart removes series as they go).
TEST_F(SeriesListTest, AForgettingListDropsAFreedSeries) {
    // The second argument turns on the watching of freed series; the first is the owner, here
    // none.
    TCustomSeriesList watching(nullptr, true);
    auto gone = std::make_unique<TChartSeries>(nullptr);
    TChartSeries& stays = Make();
    watching.Add(gone.get());
    watching.Add(&stays);
    // The same series is listed twice on purpose. Freeing it has to drop both entries, taking the
    // count from 3 to 1; dropping just the first match would leave a dangling pointer.
    watching.Add(gone.get());
    gone.reset();
    ASSERT_EQ(watching.Count(), 1);
    EXPECT_EQ(watching[0], &stays);

    // Removed series are no longer watched: freeing one later is harmless.
    auto removed = std::make_unique<TChartSeries>(nullptr);
    watching.Add(removed.get());
    watching.Remove(removed.get());
    removed.reset();
    EXPECT_EQ(watching.Count(), 1);
}

// The reverse order of destruction: the watching list dies while its series lives on, so the list
// has to undo its link to the series as it goes.
TEST_F(SeriesListTest, AForgettingListGoingFirstLeavesItsSeriesUntouched) {
    TChartSeries& s = Make();
    {
        TCustomSeriesList watching(nullptr, true);
        watching.Add(&s);
    }
    s.AddY(1);  // nothing of the list remains linked to the series
    EXPECT_EQ(s.PointCount(), 1);
}

// ---- axes ---------------------------------------------------------------------------------------
class TAxesChart : public IAxisPanel, public IChartAxesOwner {
public:
    // The list owns the axes and Add returns the stored one, so the pointers only observe. The
    // member initialisers have already run when this body starts, so the axes list exists here.
    // The order of the calls sets the indexes that GetAxis uses.
    TAxesChart() {
        // The standard order: bottom, top, left, right, depth, depth-top.
        bottom = &axes.Add(std::make_unique<TChartAxis>(this, true));
        top = &axes.Add(std::make_unique<TChartAxis>(this, true));
        left = &axes.Add(std::make_unique<TChartAxis>(this, false));
        right = &axes.Add(std::make_unique<TChartAxis>(this, false));
        depth = &axes.Add(std::make_unique<TChartDepthAxis>(this));
        depthTop = &axes.Add(std::make_unique<TChartDepthAxis>(this));
    }
    // IAxisPanel
    void Invalidate() override { ++Invalidations; }
    bool ReadingAxes() const override { return false; }
    double SeriesExtremeForAxis(const TChartAxis&, bool) const override { return 0; }
    bool AnySeriesHasFewPoints(const TChartAxis&, int) const override { return false; }
    bool IsDateTimeAxis(const TChartAxis&) const override { return false; }
    // A 100 pixel square at the origin makes the scale easy to follow: a range of 0 to 1 gives 100
    // pixels per unit.
    TRect PlotRect() const override { return Rect(0, 0, 100, 100); }
    int DepthPixels() const override { return 10; }
    // Answered from the axes list's own switch, so an axis asking its panel sees what SetFastCalc
    // last stored.
    bool FastAxisCalculation() const override { return axes.FastCalc(); }
    // ---- labels and drawing: nothing to measure or draw on ----
    TCustomPlotPanel* ShapePanel() override { return nullptr; }
    TCanvas3D* AxisCanvas() override { return nullptr; }
    bool View3D() const override { return false; }
    bool FrontalView() const override { return true; }
    bool AxisBehind() const override { return behind; }
    int WallSizeAtAxis(const TChartAxis*) const override { return 0; }
    TChartAxis* StandardAxis(TStandardAxis) const override { return nullptr; }
    // Sets the line count the caller passed in and returns the same 0 as the width.
    int MultiLineTextWidth(std::string_view, int& lines, bool) override { return lines = 0; }
    bool HasGetAxisLabel() const override { return false; }
    void GetAxisLabel(TChartAxis&, TChartSeries*, int, std::string&) override {}
    bool HasGetNextAxisLabel() const override { return false; }
    void GetNextAxisLabel(TChartAxis&, int, double&, bool&) override {}
    std::vector<TChartSeries*> AllSeries() const override { return {}; }
    std::vector<TChartSeries*> ActiveSeriesOnAxis(const TChartAxis&) const override { return {}; }
    int CountActiveSeries() const override { return 0; }
    bool SeriesVisibleRange(TChartSeries&, int&, int&) override { return false; }
    std::string SeriesMarkText(TChartSeries&, int) override { return {}; }
    bool SeriesHasZValues(const TChartSeries&) const override { return false; }
    double SeriesZExtreme(const TChartSeries&, bool) const override { return 0; }
    std::string DepthSlotTitle(int) const override { return {}; }
    int WidestMark() override { return 0; }
    int WidestSeriesLabel() override { return 0; }
    // ----
    // IChartAxesOwner
    TChartAxis& LeftAxis() const override { return *left; }
    TChartAxis& TopAxis() const override { return *top; }
    TChartAxis& RightAxis() const override { return *right; }
    TChartAxis& BottomAxis() const override { return *bottom; }
    TChartAxis& DepthAxis() const override { return *depth; }
    TChartAxis& DepthTopAxis() const override { return *depthTop; }
    bool GetAxisBehind() const override { return behind; }
    // Counting the calls lets a test tell that a switch on the axes list reached the chart, not
    // just that the value reads back.
    void SetAxisBehind(bool v) override {
        behind = v;
        ++Setters;
    }
    bool GetAxisVisible() const override { return visible; }
    void SetAxisVisible(bool v) override {
        visible = v;
        ++Setters;
    }

    // Takes the chart as its owner while the chart is still being built, so the reference can be
    // stored at this point but the axis pointers below are not yet set.
    TChartAxes axes{*this};
    TChartAxis *bottom, *top, *left, *right, *depth, *depthTop;
    bool behind = true, visible = true;
    int Invalidations = 0, Setters = 0;
};

TEST(ChartAxes, StandardAxesAndSwitchesAreTheCharts) {
    TAxesChart chart;
    EXPECT_EQ(&chart.axes.GetLeft(), chart.left);
    EXPECT_EQ(&chart.axes.GetTop(), chart.top);
    EXPECT_EQ(&chart.axes.GetRight(), chart.right);
    EXPECT_EQ(&chart.axes.GetBottom(), chart.bottom);
    EXPECT_EQ(&chart.axes.GetDepth(), chart.depth);
    EXPECT_EQ(&chart.axes.GetDepthTop(), chart.depthTop);
    // The constructor adds bottom at 0, top at 1 and left at 2. Six axes make 5 the last index, so
    // 6 raises.
    EXPECT_EQ(&chart.axes.GetAxis(2), chart.left);
    EXPECT_THROW(chart.axes.GetAxis(6), EListError);

    chart.axes.SetVisible(false);
    chart.axes.SetBehind(false);
    EXPECT_FALSE(chart.visible);
    EXPECT_FALSE(chart.behind);
    // One setter call for each of the two switches, so neither is passed on twice.
    EXPECT_EQ(chart.Setters, 2);
    EXPECT_FALSE(chart.axes.GetVisible());
    EXPECT_FALSE(chart.axes.GetBehind());
}

TEST(ChartAxes, FastCalcRebindsEveryAxisConversion) {
    TAxesChart chart;
    TChartAxis& axis = *chart.bottom;
    // The axis needs its range, its place in the plot rectangle and then its scale before a value
    // can be converted to a pixel.
    axis.FixRange(0, 1);
    axis.TakeRangeFromSeries();
    axis.PlaceInChartRect();
    axis.RecalcScale();
    // 1000 × the range lies far beyond the clamp of the normal conversion.
    EXPECT_EQ(axis.HorizPixelOf(1000), TChartAxis::kPixelLimit);
    chart.axes.SetFastCalc(true);
    EXPECT_TRUE(chart.axes.FastCalc());
    // Without the clamp the result is the plain product: 1000 units at 100 pixels each, counted
    // from the left edge at 0.
    EXPECT_EQ(axis.HorizPixelOf(1000), 100000);
    chart.axes.SetFastCalc(false);
    // The clamp is back with no new RecalcScale: switching changes how a value is converted, not
    // the scale.
    EXPECT_EQ(axis.HorizPixelOf(1000), TChartAxis::kPixelLimit);
}

// An axis that says when it is freed.
class TCountedAxis : public TChartAxis {
public:
    TCountedAxis(std::vector<int>& log, int id) : TChartAxis(nullptr, true), log_(log), id_(id) {}
    // Logging the id on destruction shows both that an axis was freed and its turn among the
    // others.
    ~TCountedAxis() override { log_.push_back(id_); }

private:
    std::vector<int>& log_;
    int id_;
};

TEST(ChartAxes, ClearFreesOwnedAxesFromTheFirstAndLeavesSharedOnes) {
    std::vector<int> freed;
    TAxesChart chart;
    // Lives on the stack, so the list must not delete it. It is declared before the list and after
    // the log, so it outlives the one and can still write its 99 to the other.
    TCountedAxis shared(freed, 99);
    TChartAxes axes(chart);
    axes.Add(std::make_unique<TCountedAxis>(freed, 1));
    axes.AddShared(shared);
    axes.Add(std::make_unique<TCountedAxis>(freed, 2));
    TChartAxis& third = axes.Add(std::make_unique<TCountedAxis>(freed, 3));
    // Removing an owned axis frees it at once, which puts 3 in the log before Clear is called.
    axes.Remove(third);
    EXPECT_EQ(freed, (std::vector<int>{3}));
    // The shared axis leaves the list without being freed; the axes 1 and 2 remain.
    axes.Remove(shared);
    EXPECT_EQ(axes.Count(), 2);
    axes.AddShared(shared);
    axes.Clear();
    // Clear adds 1 and then 2 in list order. The absence of 99 shows that the shared axis was
    // dropped and not freed.
    EXPECT_EQ(freed, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(axes.Count(), 0);
}

// ---- tools and animations ----------------------------------------------------------------------
class TRecordingTool : public TChartTool {
public:
    TRecordingTool(TComponent* owner, std::vector<std::string>& log, std::string name)
        : TChartTool(owner), log_(log), name_(std::move(name)) {}
    // The log is held by reference, so it has to outlive each tool, including those freed by a
    // list at the end of a test.
    ~TRecordingTool() override { log_.push_back("free " + name_); }
    void ChartEvent(TChartToolEvent e) override { log_.push_back(name_ + " " + std::to_string(static_cast<int>(e))); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

TEST(ChartTools, ActiveToolsHearTheChartsEventsInOrder) {
    std::vector<std::string> log;
    TComponent chart(nullptr);
    TChartTools tools(&chart);
    TChartAnimations animations(&chart);
    // The tools have no owner component; the list each is added to takes them over. The lists are
    // declared after the log, so a tool still listed at the end can write to it.
    auto* a = new TRecordingTool(nullptr, log, "a");
    auto* b = new TRecordingTool(nullptr, log, "b");
    auto* c = new TRecordingTool(nullptr, log, "c");
    tools.AddTool(*a);
    tools.AddTool(*b);
    animations.AddTool(*c);
    b->SetActive(false);
    tools.NotifyTools(TChartToolEvent::BeforeDrawAxes);
    animations.NotifyTools(TChartToolEvent::MouseLeave);
    // The events are logged by number, 3 and 5. There is no entry for b, which is inactive, and
    // each list tells only its own tools.
    EXPECT_EQ(log, (std::vector<std::string>{"a 3", "c 5"}));
    EXPECT_EQ(a->ParentTools(), &tools);
    EXPECT_EQ(a->ParentTools()->Chart(), &chart);

    // A tool moves between lists; a freed one leaves its list.
    animations.AddTool(*a);
    // Adding a to the second list took it out of the first, which is left with b; a now follows c
    // at index 1. Staying in both lists would have it freed twice.
    EXPECT_EQ(tools.Count(), 1);
    EXPECT_EQ(animations.IndexOf(a), 1);
    log.clear();
    // Deleted directly and not through the list, so the tool itself has to take its entry out of
    // the list.
    delete c;
    EXPECT_EQ(animations.Count(), 1);
    tools.Clear();
    // Clear frees b alone, since a has moved on and belongs to the other list.
    EXPECT_EQ(log, (std::vector<std::string>{"free c", "free b"}));
    EXPECT_EQ(tools.Count(), 0);
    EXPECT_THROW(tools.GetTool(0), EListError);
}

TEST(ChartTools, AListOfNoChartHoldsToolsAndFreesThemWhenItGoes) {
    std::vector<std::string> log;
    {
        TChartTools tools;
        tools.AddTool(*new TRecordingTool(nullptr, log, "x"));
        tools.AddTool(*new TRecordingTool(nullptr, log, "y"));
        // The tool does have a parent list; it is that list which has no chart and gives null.
        EXPECT_EQ(tools.GetTool(0).ParentTools()->Chart(), nullptr);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"free x", "free y"}));
}

// ---- visuals ----------------------------------------------------------------------------------
class TCountedVisual : public TSeriesPointVisual {
    QMX_DECLARE_CLASS(TCountedVisual)
public:
    explicit TCountedVisual(TComponent* owner) : TSeriesPointVisual(owner) { ++Alive; }
    ~TCountedVisual() override { --Alive; }
    int Width = 1;
    // Width stands for the settings a derived visual adds: it is copied only when the source is of
    // this type too, and otherwise keeps its value.
    void Assign(const TPersistent& source) override {
        TSeriesPointVisual::Assign(source);
        if (auto* v = dynamic_cast<const TCountedVisual*>(&source)) Width = v->Width;
    }
    // Shared by the tests, which compare absolute counts, so each has to leave no visual behind.
    static inline int Alive = 0;
};

// clang-format off
QMX_BEGIN_CLASS(TCountedVisual, TSeriesPointVisual)
QMX_END_CLASS()
// clang-format on

TEST(VisualsList, MissingEntriesBecomeCopiesOfAnEnabledTemplate) {
    TChartSeries series(nullptr);
    TVisualsList list(series);
    EXPECT_EQ(list.GetItem(3), nullptr);  // no template
    EXPECT_EQ(list.Count(), 0);

    TCountedVisual tmpl(&series);
    tmpl.Width = 7;
    list.SetTemplate(&tmpl);
    TSeriesPointVisual* made = list.GetItem(3);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassName(), "TCountedVisual");
    EXPECT_EQ(static_cast<TCountedVisual*>(made)->Width, 7);
    EXPECT_EQ(made->Owner(), &series);
    // Asking for index 3 grows the list to four places, of which only the last was filled.
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.GetItem(3), made);  // made once
    // A negative index reads as no entry, whereas SetItem raises for one.
    EXPECT_EQ(list.GetItem(-1), nullptr);

    // A disabled template counts as none: the missing entry at 5 is not made.
    tmpl.Enabled = false;
    EXPECT_EQ(list.GetItem(5), nullptr);
    list.Clear();
    EXPECT_EQ(TCountedVisual::Alive, 1);  // the template only

    // Copies of a template of another owner keep that owner; the list that
    // made them still frees them.
    TComponent other(nullptr);
    TCountedVisual foreign(&other);
    list.SetTemplate(&foreign);
    EXPECT_EQ(list.GetItem(0)->Owner(), &other);
    // The copies at 0 and 1 go by two routes, DeleteItem and Clear. Both have to free them
    // although their owner is not the series.
    list.DeleteItem(0);
    list.GetItem(1);
    list.Clear();
    EXPECT_EQ(TCountedVisual::Alive, 2);  // the two templates
}

TEST(VisualsList, TheListFreesOnlyEntriesTheSeriesOwns) {
    TChartSeries series(nullptr);
    TComponent other(nullptr);
    TCountedVisual foreign(&other);
    {
        TVisualsList list(series);
        // Setting index 2 of an empty list fills the places before it with null, giving a count of
        // 3.
        list.SetItem(2, new TCountedVisual(&series));
        EXPECT_EQ(list.Count(), 3);
        EXPECT_EQ(list.Existing(0), nullptr);
        TSeriesPointVisual* owned = list.Existing(2);
        // Freeing the old entry before comparing it with the new one would leave a dangling
        // pointer here. The count of 2 is this entry and the foreign one.
        list.SetItem(2, owned);  // the same entry again stays alive
        EXPECT_EQ(TCountedVisual::Alive, 2);
        list.SetItem(2, &foreign);  // the owned one is freed
        EXPECT_EQ(TCountedVisual::Alive, 1);
        // The foreign visual stands on the stack under another owner, so deleting it here would be
        // an error; the place just becomes null.
        list.SetItem(2, nullptr);  // the foreign one is only dropped
        list.SetItem(9, nullptr);  // beyond the list: nothing
        EXPECT_EQ(list.Count(), 3);
        EXPECT_THROW(list.SetItem(-1, &foreign), EListError);

        list.SetItem(0, new TCountedVisual(&series));
        list.SetItem(1, &foreign);
        // The entries behind move up: the foreign visual goes from index 1 to 0.
        list.DeleteItem(0);
        EXPECT_EQ(list.Existing(0), &foreign);
        EXPECT_THROW(list.DeleteItem(5), EListError);
        // The list holds two places by now and grows to five, so its destructor meets foreign,
        // empty and owned entries together.
        list.SetItem(4, new TCountedVisual(&series));
    }
    EXPECT_EQ(TCountedVisual::Alive, 1);  // the list's end freed its own entry
}

// ---- data sources -------------------------------------------------------------------------------
// A series with a data-source list; its adding and removal do what the
// series' data-source bookkeeping does, recorded.
class TSourcedSeries : public TChartSeries {
public:
    using TChartSeries::TChartSeries;
    TChartSeries& DataSourcesSeries() override { return *this; }
    TDataSourcesList& DataSources() override { return sources; }
    // AddChecked arrives here, and the entry is then stored with the plain Add, which does not
    // call back. A source already listed is logged but gives -1 and is not linked again; otherwise
    // the result is its index.
    int AddDataSource(TComponent* source, bool replace) override {
        Log.push_back("add " + source->GetName() + (replace ? " replace" : ""));
        if (sources.IndexOf(source) >= 0) return -1;
        if (auto* s = dynamic_cast<TChartSeries*>(source)) s->AddLinkedSeries(*this);
        HasOwnPoints = false;
        return sources.Add(source);
    }
    // Reached from the list when an entry is removed or the list is cleared; the tests do not call
    // it themselves.
    void RemoveDataSource(TComponent* source) override {
        Log.push_back("remove " + source->GetName());
        // As the series does: a removed current source clears the rest.
        if (source == sources.First()) sources.Clear();
    }
    TDataSourcesList sources{*this};
    std::vector<std::string> Log;
};

TEST(DataSourcesList, ClearingTheSourcesClearsPointsThatCameFromThem) {
    struct Case {
        bool ownPoints;
        int pointsLeft;
    };
    // Two points are added in each case: both go when they came from the sources, and both stay
    // when they are the series' own.
    for (const Case& c : {Case{false, 0}, Case{true, 2}}) {
        TChartSeries a(nullptr), b(nullptr);
        a.SetName("a");
        b.SetName("b");
        TSourcedSeries dependant(nullptr);
        EXPECT_EQ(dependant.sources.AddChecked(&a), 0);
        EXPECT_EQ(dependant.sources.AddChecked(&a), -1);
        EXPECT_EQ(dependant.sources.Add(&b), 1);  // unchecked
        // The unchecked Add stores the entry without telling the series, so the link that
        // AddDataSource would have made is made by hand. This is also why the log has no "add b".
        b.AddLinkedSeries(dependant);
        dependant.AddY(1);
        dependant.AddY(2);
        // Set after the sources and points are added, because AddDataSource sets the flag to false
        // and the case's value must be the one Clear finds.
        dependant.HasOwnPoints = c.ownPoints;

        dependant.sources.Clear();
        EXPECT_EQ(dependant.PointCount(), c.pointsLeft);
        EXPECT_EQ(dependant.sources.Count(), 0);
        // The series no longer follows its former sources.
        EXPECT_TRUE(a.LinkedSeries().empty());
        EXPECT_TRUE(b.LinkedSeries().empty());
        // Each entry was told to the series after it had left, the last first.
        EXPECT_EQ(dependant.Log, (std::vector<std::string>{"add a", "add a", "remove b", "remove a"}));
    }
}

TEST(DataSourcesList, RemovingAnEntryTellsTheSeries) {
    TComponent x(nullptr), y(nullptr);
    x.SetName("x");
    y.SetName("y");
    TSourcedSeries s(nullptr);
    s.sources.Add(&x);
    s.sources.Add(&y);
    s.sources.Remove(&y);
    // The two plain Add calls logged nothing, so the removal is the only entry.
    EXPECT_EQ(s.Log, (std::vector<std::string>{"remove y"}));
    EXPECT_EQ(s.sources.First(), &x);
    s.sources.Remove(&y);  // not listed: nothing
    EXPECT_EQ(s.Log.size(), 1u);
    EXPECT_THROW(s.sources.Delete(3), EListError);
}

// ---- error messages ---------------------------------------------------------------------------
TEST(ShowErrorMessage, AnErrorBoxWithoutCaptionShowingAtMost1023Characters) {
    TScriptedDialogs dialogs;
    // One answer is queued for each of the two boxes shown below.
    dialogs.AnswerMessage(mrOk).AnswerMessage(mrOk);
    ShowErrorMessage(&dialogs, "Cannot read");
    // 1022 ASCII characters, then two-byte ones: the 1023rd is kept whole.
    ShowErrorMessage(&dialogs, std::string(1022, 'a') + "\xC3\xB3\xC3\xB3\xC3\xB3");
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[0].Text, "Cannot read");
    EXPECT_EQ(dialogs.Requests()[0].Caption, "");
    EXPECT_EQ(dialogs.Requests()[0].Icon, TMsgIcon::Error);
    EXPECT_EQ(dialogs.Requests()[0].Buttons, TMsgButtons::OK);
    // The limit counts characters and not bytes: 1022 letters and one two-byte character make 1023
    // characters in 1024 bytes. Cutting at 1023 bytes would split the last one.
    EXPECT_EQ(dialogs.Requests()[1].Text, std::string(1022, 'a') + "\xC3\xB3");
    // Without a dialog service the call returns quietly, with nobody to show the message to.
    ShowErrorMessage(nullptr, "nobody sees this");
}

// ---- the editor's series list ------------------------------------------------------------------
// The series an editor lists: those shown in the editor or, at design time,
// those the designer shows; never a type's internal helper series.
struct FillSeriesStringsTest : test::EngineChartFixture {
    void SetUp() override { MakeChart(false); }
};

TEST_F(FillSeriesStringsTest, ListsTheSeriesTheEditorShowsWithTheirTitlesOrNames) {
    // A series is listed when it is not internal and is either shown in the editor, or being
    // designed and not hidden from the designer. The last row shows that being hidden from the
    // designer does not matter once the editor shows the series.
    const struct {
        const char* name;
        const char* title;
        bool showInEditor, designing, hiddenFromDesigner, internal, listed;
    } rows[] = {
        {"Shown", "Forward\x06run", true, false, false, false, true},
        {"NotShown", "b", false, false, false, false, false},
        {"DesignShown", "", false, true, false, false, true},
        {"DesignHidden", "d", false, true, true, false, false},
        {"InternalShown", "e", true, false, false, true, false},
        {"InternalDesign", "f", false, true, false, true, false},
        {"ShownDesignHidden", "g", true, true, true, false, true},
    };
    for (const auto& r : rows) {
        TChartSeries& s = test::NewSeries<TChartSeries>(*chart);
        s.SetName(r.name);
        s.SetTitle(r.title);
        s.SetShowInEditor(r.showInEditor);
        s.SetDesigning(r.designing);
        s.SetSubComponent(r.hiddenFromDesigner);
        s.Internal = r.internal;
    }
    const TCustomSeriesList& list = chart->SeriesListObject();
    // The chart's list holds the unlisted series too; the choice is made while the strings are
    // filled.
    ASSERT_EQ(list.Count(), 7);

    TStringList titles;
    titles.Add("earlier line");
    int changes = 0;
    titles.OnChange = [&](TStrings&) { ++changes; };
    FillSeriesStrings(titles, list, true);
    // Added after what the list held, in one update; the column separator
    // of a title shows as a blank, a series without a title by its place.
    EXPECT_EQ(titles.GetText(), "earlier line\nForward run\nSeries3\ng\n");
    EXPECT_EQ(changes, 1);
    // The update that joined the three additions into one change has been closed again; left open,
    // it would hold back later change notices.
    EXPECT_EQ(titles.UpdateCount(), 0);

    TStringList names;
    FillSeriesStrings(names, list, false);
    EXPECT_EQ(names.GetText(), "Shown\nDesignShown\nShownDesignHidden\n");
    // Each line carries its series.
    int line = 0;
    // Walks the chart's list and the lines side by side, moving to the next line only for a listed
    // series. An editor can thus get from a line to its series without searching by name.
    for (int i = 0; i < list.Count(); ++i) {
        if (!rows[i].listed) continue;
        ASSERT_LT(line, names.Count());
        EXPECT_EQ(names.GetObject(line), list[i]) << rows[i].name;
        ++line;
    }
    // Every line was matched to a series, so there are no extra ones at the end.
    EXPECT_EQ(line, names.Count());

    TStringList none;
    TCustomSeriesList empty;
    FillSeriesStrings(none, empty, true);
    EXPECT_EQ(none.Count(), 0);
}

}  // namespace
}  // namespace qmx
