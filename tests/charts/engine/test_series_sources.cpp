// A series' data sources, the points a dependant copies, assigning a series
// from another, sorting and random sample values.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "charts/engine/engine_context.h"
#include "engine_test_chart.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"

namespace qmx::test {
namespace {

using TPoints = std::vector<std::pair<double, double>>;

// Reads the points by index, so comparing two results checks their order as well as their values.
// The doubles compare exactly, with no tolerance.
TPoints PointsOf(const TChartSeries& s) {
    TPoints out;
    for (int i = 0; i < s.PointCount(); ++i) out.emplace_back(s.XValueAt(i), s.YValueAt(i));
    return out;
}

// Catches only ChartException, so an exception of another type leaves the helper and fails the
// test. A call that throws nothing yields "no exception", which then shows up as a mismatch with
// the expected text.
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ChartException& e) {
        return e.what();
    }
    return "no exception";
}

// A series whose X values are the mandatory ones.
class THorizSeries : public TEngineTestSeries {
public:
    explicit THorizSeries(TComponent* owner) : TEngineTestSeries(owner) { SetHorizontalLayout(); }
};

// The session is set up once for the suite, before the first chart is built. The chart is a
// member, so it outlives every local series and form in a test body.
struct SourcesTest : ::testing::Test {
    static void SetUpTestSuite() { EnsureGuiSession(); }
    TEngineTestChart chart;
};

TEST_F(SourcesTest, ASourceIsCheckedByTheChartOrWithoutOneMustBeAnotherSeries) {
    TEngineTestSeries alone(nullptr), other(nullptr);
    alone.SetName("Series1");
    EXPECT_EQ(MessageOf([&] { alone.SetDataSource(&alone); }), "No ParentChart to validate DataSource");
    TComponent component(nullptr);
    EXPECT_EQ(MessageOf([&] { alone.AddDataSource(&component); }), "No ParentChart to validate DataSource");
    EXPECT_EQ(alone.DataSources().Count(), 0);
    // Another series is accepted without a chart. The result is its position in the list: the two
    // refused calls left nothing behind, so this one gets index 0.
    EXPECT_EQ(alone.AddDataSource(&other), 0);

    TEngineTestSeries& s = NewSeries(chart);
    s.SetName("Series2");
    // On a chart the series is still refused as its own source, but now the chart does the
    // checking and the message names the rejected component.
    EXPECT_EQ(MessageOf([&] { s.SetDataSource(&s); }), "No valid DataSource: Series2");
    // Without a name the class name stands in the message.
    EXPECT_EQ(MessageOf([&] { s.AddDataSource(&component); }), "No valid DataSource: TComponent");
    EXPECT_EQ(s.GetDataSource(), nullptr);
}

TEST_F(SourcesTest, TheSameSourceTwiceIsListedOnce) {
    TEngineTestSeries& a = NewSeries(chart);
    TEngineTestSeries& b = NewSeries(chart);
    EXPECT_EQ(b.AddDataSource(&a), 0);
    // A repeated source is reported as -1 instead of a list position. It must also not link b to a
    // a second time, or every change in a would reach b twice.
    EXPECT_EQ(b.AddDataSource(&a), -1);
    EXPECT_EQ(b.DataSources().Count(), 1);
    EXPECT_EQ(a.LinkedSeries(), std::vector<TChartSeries*>{&b});
}

TEST_F(SourcesTest, ASeriesCannotFeedItselfThroughAChain) {
    TEngineTestSeries& a = NewSeries(chart);
    TEngineTestSeries& b = NewSeries(chart);
    TEngineTestSeries& c = NewSeries(chart);
    b.SetDataSource(&a);
    c.SetDataSource(&b);
    // b reads a and c reads b, so letting a read c would close the loop a, c, b, a. The refused
    // source must not stay in a's list.
    EXPECT_EQ(MessageOf([&] { a.SetDataSource(&c); }), "Circular Series dependences are not allowed");
    EXPECT_EQ(a.DataSources().Count(), 0);
    // The same without a chart.
    TEngineTestSeries x(nullptr), y(nullptr);
    y.AddDataSource(&x);
    EXPECT_EQ(MessageOf([&] { x.AddDataSource(&y); }), "Circular Series dependences are not allowed");
}

TEST_F(SourcesTest, ADependantFollowsItsSourcesPointsColoursAndLabels) {
    TEngineTestSeries& a = NewSeries(chart);
    TEngineTestSeries& b = NewSeries(chart);
    a.AddPointXY(1, 10);
    a.AddPointXY(3, 30, "three", 0x0000FF);
    // A point of b's own, there to show that setting a source replaces what the series held: 99 is
    // gone from the next comparison.
    b.AddPointXY(99, 99);
    b.SetDataSource(&a);
    EXPECT_FALSE(b.HasOwnPoints);
    EXPECT_EQ(PointsOf(b), (TPoints{{1, 10}, {3, 30}}));
    // X is kept ascending, so 2 goes in between 1 and 3 at index 1, and b must insert at the same
    // index. The label and colour of the old second point move to index 2 with it, and the new
    // point, given no colour, stays at clDefault.
    a.AddPointXY(2, 20, "two");
    EXPECT_EQ(PointsOf(b), (TPoints{{1, 10}, {2, 20}, {3, 30}}));
    EXPECT_EQ(b.GetPointLabel(1), "two");
    EXPECT_EQ(b.GetPointLabel(2), "three");
    EXPECT_EQ(b.GetStoredPointColor(2), 0x0000FF);
    EXPECT_EQ(b.GetStoredPointColor(1), clDefault);
    a.DeletePoint(0);
    EXPECT_EQ(PointsOf(b), (TPoints{{2, 20}, {3, 30}}));
    // A range deleted is announced without an index: the rest is copied.
    a.AddPointXY(5, 50);
    a.AddPointXY(6, 60);
    // At this point a holds X values 2, 3, 5 and 6. Deleting two points from index 1 takes out 3
    // and 5 and leaves 2 and 6.
    a.DeletePoints(1, 2);
    EXPECT_EQ(PointsOf(b), (TPoints{{2, 20}, {6, 60}}));
    // Without the add event the dependant waits for a full refresh.
    b.SetSourceEvents(kAllSourceEvents & ~static_cast<int>(TSourceEvent::Add));
    a.AddPointXY(4, 40);
    // a now has X values 2, 4 and 6 while b still has 2 and 6. NotifyDataChanged gets past the
    // masked add event, since it copies the whole list.
    EXPECT_EQ(b.PointCount(), 2);
    a.NotifyDataChanged();
    EXPECT_EQ(b.PointCount(), 3);

    // Removing the source clears points that came from it.
    b.SetDataSource(nullptr);
    EXPECT_EQ(b.PointCount(), 0);
    // The link is kept on both sides, so clearing b's source must also take b out of a's list of
    // dependants.
    EXPECT_TRUE(a.LinkedSeries().empty());
}

TEST_F(SourcesTest, AFreedSourceLeavesItsDependantsLists) {
    TEngineTestSeries& b = NewSeries(chart);
    // Neither series has an owner, so the test can delete both while b and the chart are still
    // alive.
    auto* a = new TEngineTestSeries(nullptr);
    chart.AttachSeries(*a);
    auto* c = new TEngineTestSeries(nullptr);
    chart.AttachSeries(*c);
    b.AddDataSource(a);
    b.AddDataSource(c);
    delete c;
    EXPECT_EQ(b.DataSources().Count(), 1);
    delete a;
    EXPECT_EQ(b.DataSources().Count(), 0);
    // With both sources gone the list is empty, and checking it must neither throw nor reach a
    // freed series.
    b.CheckDataSource();
}

// In h the Y values run along the ordered axis, and in s the X values do. Assign therefore swaps
// the two lists with their order, date flag and value source: h's points (100, 1) and (50, 2)
// become (1, 100) and (2, 50) in s.
TEST_F(SourcesTest, AssignAcrossOrientationsExchangesSettingsAndValues) {
    THorizSeries& h = NewSeries<THorizSeries>(chart);
    h.XValues().SetOrder(loNone);
    h.YValues().SetOrder(loAscending);
    h.YValues().SetDateTime(true);
    h.XValues().SetValueSource("Sum");
    h.AddPointXY(100, 1, "p");
    h.AddPointXY(50, 2);
    h.SetTitle("H");
    h.SetSeriesColor(0x123456);
    TEngineTestSeries& s = NewSeries(chart);
    s.Assign(h);
    EXPECT_EQ(s.XValues().GetOrder(), loAscending);
    EXPECT_TRUE(s.XValues().GetDateTime());
    EXPECT_EQ(s.YValues().GetOrder(), loNone);
    EXPECT_EQ(s.YValues().GetValueSource(), "Sum");
    EXPECT_EQ(PointsOf(s), (TPoints{{1, 100}, {2, 50}}));
    EXPECT_EQ(s.GetPointLabel(0), "p");
    EXPECT_EQ(s.GetTitle(), "H");
    EXPECT_EQ(s.GetSeriesColor(), 0x123456);
    EXPECT_TRUE(s.HasOwnPoints);

    // A dependant's copy takes the sources instead of the points.
    TEngineTestSeries& d = NewSeries(chart);
    d.SetDataSource(&h);
    TEngineTestSeries& e = NewSeries(chart);
    // d has a source, so e is given h as its source too and gets its two points from there.
    e.Assign(d);
    EXPECT_EQ(e.GetDataSource(), &h);
    EXPECT_EQ(e.PointCount(), 2);
}

TEST_F(SourcesTest, SortByLabelTextOrdersThePointsAndNumbersX) {
    struct Case {
        TChartListOrder order;
        std::vector<std::string> labels;
    };
    const Case cases[] = {{loDescending, {"c", "b", "a"}}, {loAscending, {"a", "b", "c"}}, {loNone, {"b", "a", "c"}}};
    for (const Case& c : cases) {
        // A new series for each case, so that no sort starts from the result of the one before.
        TEngineTestSeries& s = NewSeries(chart);
        s.AddPointXY(10, 2, "b");
        s.AddPointXY(20, 1, "a");
        s.AddPointXY(30, 3, "c");
        s.SortByLabelText(c.order);
        std::vector<std::string> labels;
        for (int i = 0; i < 3; ++i) labels.push_back(s.GetPointLabel(i));
        EXPECT_EQ(labels, c.labels) << c.order;
        // Each Y value moves with its label: c, b, a carry 3, 2, 1. The X values 10, 20 and 30 are
        // not moved but replaced by the positions 0, 1, 2.
        if (c.order == loDescending) EXPECT_EQ(PointsOf(s), (TPoints{{0, 3}, {1, 2}, {2, 1}}));
    }
}

TEST_F(SourcesTest, SortByOrderSortsTheListsThatHaveAnOrder) {
    TEngineTestSeries& s = NewSeries(chart);
    // Without an order the points stay as entered, 3, 1, 2, which leaves SortByOrder something to
    // sort. The default ascending order would have placed them on insertion.
    s.XValues().SetOrder(loNone);
    s.AddPointXY(3, 30);
    s.AddPointXY(1, 10);
    s.AddPointXY(2, 20);
    s.XValues().SetOrder(loAscending);
    s.SortByOrder();
    EXPECT_EQ(PointsOf(s), (TPoints{{1, 10}, {2, 20}, {3, 30}}));
    // A mandatory order renumbers the other list.
    s.XValues().SetOrder(loNone);
    s.YValues().SetOrder(loDescending);
    s.SortByOrder();
    // Sorting Y downwards gives 30, 20, 10, and X becomes the index, so the former X values 3, 2,
    // 1 are lost.
    EXPECT_EQ(PointsOf(s), (TPoints{{0, 30}, {1, 20}, {2, 10}}));
}

TEST_F(SourcesTest, SampleValuesAreARandomWalkOfTwentyFivePointsByDefault) {
    TChartRandom random(1234);
    TEngineTestSeries alone(nullptr);
    // A count of 0 asks for the default number of points, here 25, with X running from 0 to 24.
    alone.FillSampleValues(random, 0);
    ASSERT_EQ(alone.PointCount(), 25);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(alone.XValueAt(i), i);
    EXPECT_GE(alone.YValueAt(0), 0);
    EXPECT_LT(alone.YValueAt(0), 1000 + 125);
    // Sample points do not count as the series' own, unlike those copied by Assign.
    EXPECT_FALSE(alone.HasOwnPoints);
    // The same seed gives the same walk.
    TChartRandom again(1234);
    TEngineTestSeries twin(nullptr);
    twin.FillSampleValues(again, 0);
    // Exact equality holds only because both generators start from the same seed and both series
    // make the same draws, so a fresh generator is needed here.
    EXPECT_EQ(PointsOf(twin), PointsOf(alone));

    alone.DefaultSampleCount = 7;
    alone.FillSampleValues(random);
    EXPECT_EQ(alone.PointCount(), 7);
    // The count is checked before the old points are cleared, so the seven from the previous call
    // are still there afterwards.
    EXPECT_EQ(MessageOf([&] { alone.FillSampleValues(random, -1); }), "FillSampleValues NumValues must be > 0");
    EXPECT_EQ(alone.PointCount(), 7);

    // On a chart with points the walk spans the chart's ranges.
    TEngineTestSeries& first = NewSeries(chart);
    first.AddPointXY(100, 5);
    first.AddPointXY(200, 5);
    TEngineTestSeries& second = NewSeries(chart);
    // Eleven points make ten steps, so X goes from 100 to 200 in steps of 10. The last value is
    // compared with a small tolerance because it may carry rounding.
    second.FillSampleValues(random, 11);
    EXPECT_EQ(second.XValueAt(0), 100);
    EXPECT_DOUBLE_EQ(second.XValueAt(10), 200);
}

// A form that streams the components it owns.
class TSourcesForm : public TComponent {
    QMX_DECLARE_CLASS(TSourcesForm)
public:
    explicit TSourcesForm(TComponent* owner) : TComponent(owner) {}
    // Both calls run while the object is still a TSourcesForm. Once this body ends, virtual calls
    // no longer reach the override below.
    ~TSourcesForm() override {
        Destroying();
        DestroyComponents();
    }
    // Hands over the owned components in index order and ignores the second argument.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) override {
        for (int i = 0; i < ComponentCount(); ++i) proc(Components(i));
    }
};

// clang-format off
QMX_BEGIN_CLASS(TSourcesForm, TComponent)
QMX_END_CLASS()
// clang-format on

TEST_F(SourcesTest, SeveralSourcesAreStoredByNameAndFoundWhenReadingEnds) {
    // Declared before the context, which refers to it and takes its classes back when destroyed,
    // so the registry must live longer.
    TClassRegistry registry;
    TChartEngineContext engine(registry);
    registry.Register<TSourcesForm>();
    registry.Register<TEngineTestSeries>();

    TSourcesForm form(nullptr);
    form.SetName("Form");
    // The form owns each series, and the name is what a stored source refers to.
    auto make = [&](const char* name) {
        auto* s = new TEngineTestSeries(&form);
        s->SetName(name);
        chart.AttachSeries(*s);
        return s;
    };
    TEngineTestSeries* a = make("A");
    TEngineTestSeries* b = make("B");
    TEngineTestSeries* sum = make("Sum");
    TEngineTestSeries* copy = make("Copy");
    a->AddPointXY(1, 1);
    sum->AddDataSource(a);
    sum->AddDataSource(b);
    copy->SetDataSource(a);
    // Leaving the chart does not empty the source lists, so they can still be written below.
    for (TEngineTestSeries* s : {a, b, sum, copy}) s->SetParentChart(nullptr);
    TMemoryStream m;
    WriteComponentToStream(form, m);
    const std::string text = ObjectBinaryToText(m.DataString());
    // Two sources are written as a list under DataSources, while the single source of Copy is
    // written as one DataSource entry.
    EXPECT_NE(text.find("DataSources = (\n"), std::string::npos) << text;
    EXPECT_NE(text.find("DataSource = A"), std::string::npos) << text;

    TMemoryStream in(m.DataString());
    std::unique_ptr<TComponent> back(ReadComponentFromStream(in, registry));
    auto* readSum = dynamic_cast<TChartSeries*>(back->FindComponent("Sum"));
    auto* readCopy = dynamic_cast<TChartSeries*>(back->FindComponent("Copy"));
    ASSERT_TRUE(readSum && readCopy);
    ASSERT_EQ(readSum->DataSources().Count(), 2);
    // The names must resolve to the series in the form just read, not to those of the first form,
    // and in the order in which they were added.
    EXPECT_EQ(readSum->DataSources()[0], back->FindComponent("A"));
    EXPECT_EQ(readSum->DataSources()[1], back->FindComponent("B"));
    EXPECT_EQ(readCopy->GetDataSource(), back->FindComponent("A"));
}

}  // namespace
}  // namespace qmx::test
