#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "charts/engine/engine_context.h"
#include "charts/engine/series.h"
#include "charts/engine/series_source_p.h"
#include "engine_test_chart.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"

namespace qmx {
namespace {

// A source that fills its series with three points and counts its loads.
class TCountingSource : public TPlotSeriesSource {
    QMX_DECLARE_CLASS(TCountingSource)
public:
    explicit TCountingSource(TComponent* owner) : TPlotSeriesSource(owner) {}
    void Load() override {
        ++Loads;
        if (!GetSeries()) return;
        GetSeries()->ClearPoints();
        for (int i = 0; i < 3; ++i) GetSeries()->AddY(i);
    }
    int Loads = 0;
};

// clang-format off
QMX_BEGIN_CLASS(TCountingSource, TPlotSeriesSource)
QMX_END_CLASS()
// clang-format on

class TOtherSource : public TPlotSeriesSource {
    QMX_DECLARE_CLASS(TOtherSource)
public:
    using TPlotSeriesSource::TPlotSeriesSource;
};

// clang-format off
QMX_BEGIN_CLASS(TOtherSource, TPlotSeriesSource)
QMX_END_CLASS()
// clang-format on

// A series takes a source component only when its chart accepts it.
TEST(SeriesSource, DeactivatingClearsTheSeriesAndActivatingLoadsItAgain) {
    test::EnsureGuiSession();
    test::TEngineTestChart chart;
    TChartSeries series(nullptr);
    chart.AttachSeries(series);
    TCountingSource source(nullptr);
    source.SetSeries(&series);
    EXPECT_FALSE(source.GetActive());
    source.Open();
    EXPECT_EQ(series.PointCount(), 3);
    source.Refresh();
    EXPECT_EQ(source.Loads, 2);
    source.Close();
    EXPECT_FALSE(source.GetActive());
    EXPECT_EQ(series.PointCount(), 0);
    source.Refresh();  // closed: nothing
    EXPECT_EQ(source.Loads, 2);
    source.SetActive(true);
    EXPECT_EQ(series.PointCount(), 3);
    EXPECT_EQ(source.Loads, 3);
    source.SetActive(true);  // unchanged: no load
    EXPECT_EQ(source.Loads, 3);

    source.KeepPointsOnClose = true;
    source.Close();
    EXPECT_EQ(series.PointCount(), 3);
}

TEST(SeriesSource, WithoutASeriesOnlyTheStateChanges) {
    TCountingSource source(nullptr);
    source.Open();
    EXPECT_TRUE(source.GetActive());
    EXPECT_EQ(source.Loads, 0);
    source.Refresh();  // active: loads, with nothing to fill
    EXPECT_EQ(source.Loads, 1);
    EXPECT_TRUE(source.Available(nullptr));
    EXPECT_EQ(source.Description(), "");
}

TEST(SeriesSource, ASourceForgetsItsFreedSeriesAndClosesWhenFreed) {
    test::EnsureGuiSession();
    test::TEngineTestChart chart;
    auto series = std::make_unique<TChartSeries>(nullptr);
    chart.AttachSeries(*series);
    auto source = std::make_unique<TCountingSource>(nullptr);
    source->SetSeries(series.get());
    source->Open();
    series.reset();
    EXPECT_EQ(source->GetSeries(), nullptr);
    source->Close();  // nothing left to clear

    TChartSeries kept(nullptr);
    chart.AttachSeries(kept);
    source->SetSeries(&kept);
    source->Open();
    source.reset();  // closing clears the series it fills
    EXPECT_EQ(kept.PointCount(), 0);
}

TEST(SeriesSource, ChangingTheSeriesClosesTheSourceOnTheOldOne) {
    test::EnsureGuiSession();
    test::TEngineTestChart chart;
    TChartSeries first(nullptr);
    auto second = std::make_unique<TChartSeries>(nullptr);
    chart.AttachSeries(first);
    chart.AttachSeries(*second);
    TCountingSource source(nullptr);
    source.SetSeries(&first);
    source.Open();
    source.SetSeries(second.get());
    EXPECT_FALSE(source.GetActive());
    EXPECT_EQ(first.PointCount(), 0);
    source.SetSeries(&first);
    second.reset();  // no longer watched: the source keeps its series
    EXPECT_EQ(source.GetSeries(), &first);
}

// A series with a data-source list, recording its bookkeeping.
class TSourcedSeries : public TChartSeries {
public:
    using TChartSeries::TChartSeries;
    TChartSeries& DataSourcesSeries() override { return *this; }
    TDataSourcesList& DataSources() override { return sources; }
    int AddDataSource(TComponent* source, bool replace) override {
        Log.push_back(std::string(replace ? "replace " : "add ") + source->ClassName());
        if (replace) sources.Clear();
        return sources.Add(source);
    }
    void RemoveDataSource(TComponent* source) override {
        Log.push_back("remove " + source->ClassName());
        if (source == sources.First()) sources.Clear();
    }
    TDataSourcesList sources{*this};
    std::vector<std::string> Log;
};

TEST(SeriesSource, BindingMakesTheSourceTheSeriesDataSource) {
    TSourcedSeries series(nullptr);
    TCountingSource source(nullptr);
    TOtherSource other(nullptr);
    source.SetSeries(&series);
    EXPECT_EQ(series.sources.First(), &source);
    EXPECT_TRUE(source.IsSourceOf(series));
    EXPECT_FALSE(other.IsSourceOf(series));

    source.SetSeries(nullptr);
    EXPECT_EQ(series.sources.Count(), 0);
    EXPECT_FALSE(source.IsSourceOf(series));
    // Unbinding asks the series to remove its current source; the list it
    // then clears tells the series once more, of the entry that left.
    EXPECT_EQ(
        series.Log,
        (std::vector<std::string>{"replace TCountingSource", "remove TCountingSource", "remove TCountingSource"}));

    // Every series keeps the list: on a chart the source becomes its
    // DataSource; without a chart nothing can accept it and the source
    // stays unbound.
    test::EnsureGuiSession();
    test::TEngineTestChart chart;
    TChartSeries plain(nullptr);
    chart.AttachSeries(plain);
    source.SetSeries(&plain);
    source.Open();
    EXPECT_EQ(plain.PointCount(), 3);
    EXPECT_EQ(plain.GetDataSource(), &source);
    EXPECT_TRUE(source.IsSourceOf(plain));
    TChartSeries alone(nullptr);
    EXPECT_THROW(source.SetSeries(&alone), ChartException);
    EXPECT_EQ(source.GetSeries(), nullptr);
    EXPECT_EQ(alone.GetDataSource(), nullptr);
}

// A form that streams the components it owns.
class TSourceForm : public TComponent {
    QMX_DECLARE_CLASS(TSourceForm)
public:
    explicit TSourceForm(TComponent* owner) : TComponent(owner) {}
    ~TSourceForm() override {
        Destroying();
        DestroyComponents();
    }
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) override {
        for (int i = 0; i < ComponentCount(); ++i) proc(Components(i));
    }
};

// clang-format off
QMX_BEGIN_CLASS(TSourceForm, TComponent)
QMX_END_CLASS()
// clang-format on

// Reading does not load; the end of reading does, once.
TEST(SeriesSource, AnActiveSourceReadFromAStreamLoadsOnceWhenReadingEnds) {
    TClassRegistry registry;
    TChartEngineContext engine(registry);
    registry.Register<TSourceForm>();
    registry.Register<TCountingSource>();

    TSourceForm form(nullptr);
    auto* series = new TChartSeries(&form);
    series->SetName("Series1");
    auto* source = new TCountingSource(&form);
    source->SetName("Source1");
    {
        // A chart accepts the source; the series keeps it after leaving.
        test::EnsureGuiSession();
        test::TEngineTestChart chart;
        chart.AttachSeries(*series);
        source->SetSeries(series);
        series->SetParentChart(nullptr);
    }
    source->Open();
    form.SetName("Form");
    TMemoryStream m;
    WriteComponentToStream(form, m);
    const std::string text = ObjectBinaryToText(m.DataString());
    EXPECT_NE(text.find("Active = True"), std::string::npos) << text;
    EXPECT_NE(text.find("Series = Series1"), std::string::npos) << text;

    TMemoryStream in(m.DataString());
    std::unique_ptr<TComponent> back(ReadComponentFromStream(in, registry));
    auto* readSource = dynamic_cast<TCountingSource*>(back->FindComponent("Source1"));
    auto* readSeries = dynamic_cast<TChartSeries*>(back->FindComponent("Series1"));
    ASSERT_TRUE(readSource && readSeries);
    EXPECT_EQ(readSource->GetSeries(), readSeries);
    EXPECT_TRUE(readSource->GetActive());
    EXPECT_EQ(readSource->Loads, 1);
    EXPECT_EQ(readSeries->PointCount(), 3);
}

// ---- the engine context -----------------------------------------------------------------------
TEST(EngineContext, RegistersTheEngineClassesAndTakesBackOnlyItsOwn) {
    TClassRegistry registry;
    registry.Register<TChartSeries>();  // registered before, by someone else
    {
        TChartEngineContext engine(registry);
        EXPECT_EQ(&engine.Registry(), &registry);
        for (const char* name : {"TChartAxis", "TChartDepthAxis", "TSeriesMarks", "TMarksItem", "TChartSeries",
                                 "TSeriesPointer", "TPlotSeriesSource", "TSeriesGroup"})
            EXPECT_NE(registry.GetClass(name), nullptr) << name;
        EXPECT_EQ(TChartEngineContext::PixelLimit, 32767);
        EXPECT_TRUE(engine.DataSourceStyles().empty());

        // A second application's context works on its own registry.
        TClassRegistry other;
        TChartEngineContext second(other);
        EXPECT_NE(other.GetClass("TChartAxis"), nullptr);
    }
    EXPECT_EQ(registry.GetClass("TChartAxis"), nullptr);
    EXPECT_EQ(registry.GetClass("TPlotSeriesSource"), nullptr);
    EXPECT_NE(registry.GetClass("TChartSeries"), nullptr);
}

}  // namespace
}  // namespace qmx
