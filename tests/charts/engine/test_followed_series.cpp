// A followed series: what a window draws into after the chart editor changed
// the series' type (the replacement under the old name, again after a second
// change), deleted it (nothing, and writes go nowhere), cloned it (the copy
// is not taken for it), took it off the chart or freed the chart; several
// followers on one chart; the owning follower frees what it holds, never a
// series freed before.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/followed_series.h"
#include "charts/engine/series_types.h"
#include "engine_test_chart.h"

namespace qmx::test {
namespace {

struct FollowedSeries : ::testing::Test {
    static void SetUpTestSuite() { EnsureGuiSession(); }
    TComponent form{nullptr};
    std::unique_ptr<TEngineTestChart> chart = std::make_unique<TEngineTestChart>(&form);

    TLineSeries& Line(const char* name) {
        auto* s = new TLineSeries(&form);
        s->SetName(name);
        chart->AttachSeries(*s);
        return *s;
    }
    static void Change(TChartSeries* s, const TClassInfo& cls) { ChangeSeriesClass(s, &cls); }
};

// What the chart editor does to the followed series, and what the follower
// then holds: the series of that name on the chart, of the class expected
// (empty: none).
struct TEditCase {
    const char* Name;
    std::function<void(TChartSeries& followed)> Edit;
    std::string ClassAfter;
};

TEST_F(FollowedSeries, AfterEachEditTheFollowerHoldsWhatTheChartHoldsUnderTheName) {
    const TEditCase cases[] = {
        {"change type", [](TChartSeries& s) { Change(&s, TPointSeries::StaticClassInfo()); }, "TPointSeries"},
        {"change type and back",
         [](TChartSeries& s) {
             TChartSeries* p = &s;
             ChangeSeriesClass(p, &TPointSeries::StaticClassInfo());
             ChangeSeriesClass(p, &TLineSeries::StaticClassInfo());
         },
         "TLineSeries"},
        {"change to a 3D type", [](TChartSeries& s) { Change(&s, TPoint3DSeries::StaticClassInfo()); },
         "TPoint3DSeries"},
        {"delete", [](TChartSeries& s) { delete &s; }, ""},
        {"clone, then delete the cloned series",
         [](TChartSeries& s) {
             CloneChartSeries(s);
             delete &s;
         },
         ""},
        {"clone", [](TChartSeries& s) { CloneChartSeries(s); }, "TLineSeries"},
    };
    for (const TEditCase& c : cases) {
        SCOPED_TRACE(c.Name);
        chart = std::make_unique<TEngineTestChart>(&form);
        TLineSeries& other = Line("Zero");
        TLineSeries& measured = Line("Measured");
        measured.AddPointXY(1, 2);
        TFollowedSeries followed;
        followed.Follow(measured);
        c.Edit(measured);
        TChartSeries* now = followed.Get();
        if (c.ClassAfter.empty()) {
            EXPECT_EQ(now, nullptr);
            // Drawing into it goes nowhere.
            followed.ClearPoints();
            EXPECT_EQ(followed.AddPointXY(3, 4), -1);
            EXPECT_EQ(followed.AddPointXYZ(3, 4, 5), -1);
            followed.SetActive(false);
            EXPECT_EQ(followed.PointCount(), 0);
        } else {
            ASSERT_NE(now, nullptr);
            EXPECT_EQ(now->ClassName(), c.ClassAfter);
            EXPECT_EQ(now->GetName(), "Measured");
            EXPECT_EQ(chart->SeriesList()[1], now);
            // The points went over with the series; new ones go into it.
            EXPECT_EQ(followed.PointCount(), 1);
            followed.AddPointXYZ(3, 4, 5);
            EXPECT_EQ(now->PointCount(), 2);
            EXPECT_EQ(now->YValueAt(1), 4);
        }
        EXPECT_EQ(other.PointCount(), 0);
        for (TChartSeries* s : std::vector<TChartSeries*>(chart->SeriesList())) delete s;
    }
}

// A 3D series takes (X, Y, Z) whole; the 2D one it became takes X and Y.
TEST_F(FollowedSeries, APointGoesInWithTheCoordinatesTheSeriesNowHas) {
    auto* s = new TPoint3DSeries(&form);
    s->SetName("Map");
    chart->AttachSeries(*s);
    TFollowedSeries followed;
    followed.Follow(*s);
    followed.AddPointXYZ(1, 2, 3);
    EXPECT_EQ(s->ZValues().GetValueAt(0), 3);
    Change(s, TLineSeries::StaticClassInfo());
    ASSERT_NE(followed.As<TLineSeries>(), nullptr);
    EXPECT_EQ(followed.As<TPoint3DSeries>(), nullptr);
    followed.ClearPoints();
    followed.AddPointXYZ(4, 5, 6);
    EXPECT_EQ(followed.Get()->XValueAt(0), 4);
    EXPECT_EQ(followed.Get()->YValueAt(0), 5);
}

// Taken off the chart the series is not drawn into; back on it, it is.
TEST_F(FollowedSeries, ASeriesOffTheChartIsNotHeldUntilItIsBack) {
    TLineSeries& s = Line("Measured");
    TFollowedSeries followed;
    followed.Follow(s);
    chart->RemoveSeries(s);
    EXPECT_EQ(followed.Get(), nullptr);
    chart->AttachSeries(s);
    EXPECT_EQ(followed.Get(), &s);
}

// The name the series had when it left is the one its replacement is found
// by, also after the operator renamed it.
TEST_F(FollowedSeries, ARenamedSeriesIsFoundAgainUnderItsNewName) {
    TLineSeries& s = Line("Measured");
    TFollowedSeries followed;
    followed.Follow(s);
    s.SetName("Renamed");
    Line("Measured");  // another series under the old name is not taken
    Change(&s, TPointSeries::StaticClassInfo());
    ASSERT_NE(followed.Get(), nullptr);
    EXPECT_EQ(followed.Get()->GetName(), "Renamed");
    EXPECT_EQ(followed.Get()->ClassName(), "TPointSeries");
}

// Every series of a chart may be followed, each by its own follower; the
// chart freed first leaves them empty, and they go without touching it.
TEST_F(FollowedSeries, ManyFollowersOnOneChartAndTheChartFreedFirst) {
    TFollowedSeries a, b;
    a.Follow(Line("A"));
    b.Follow(Line("B"));
    Change(a.Get(), TPointSeries::StaticClassInfo());
    delete b.Get();
    EXPECT_EQ(a.Get()->ClassName(), "TPointSeries");
    EXPECT_EQ(b.Get(), nullptr);
    chart.reset();
    // The series stay with their owner; the chart is gone.
    EXPECT_EQ(a.Get(), nullptr);
}

// The owning follower frees the series it holds: the replacement after a
// type change; nothing when the editor deleted it; a moved-from one nothing.
TEST_F(FollowedSeries, AnOwningFollowerFreesWhatItHoldsOnce) {
    int before = chart->NumberOfSeries();
    {
        TOwnedFollowedSeries owned;
        auto* s = new TFastLineSeries(nullptr);
        s->SetName("Time");
        chart->AttachSeries(*s);
        owned.Follow(*s);
        Change(s, TLineSeries::StaticClassInfo());
        EXPECT_EQ(chart->NumberOfSeries(), before + 1);
    }
    EXPECT_EQ(chart->NumberOfSeries(), before);
    {
        TOwnedFollowedSeries owned;
        auto* s = new TFastLineSeries(nullptr);
        s->SetName("Time");
        chart->AttachSeries(*s);
        owned.Follow(*s);
        delete s;
    }
    EXPECT_EQ(chart->NumberOfSeries(), before);
    {
        std::vector<TOwnedFollowedSeries> list;
        for (int i = 0; i < 3; ++i) {
            auto* s = new TFastLineSeries(nullptr);
            s->SetName("Line" + std::to_string(i));
            chart->AttachSeries(*s);
            list.emplace_back().Follow(*s);
        }
        EXPECT_EQ(chart->NumberOfSeries(), before + 3);
        delete list[1].Get();
    }
    EXPECT_EQ(chart->NumberOfSeries(), before);
}

}  // namespace
}  // namespace qmx::test
