// The chart filled from datasets: a series whose DataSource is a dataset (or
// a data source over one) takes its points from the dataset's fields, named
// by its value lists' ValueSource, its XLabelsSource and its ColorSource.
// Names may carry a word between two "#" before the field name: in
// XLabelsSource a date group ("#MONTH#Date") or a label order ("#SORTDES#Name"),
// in the mandatory list's ValueSource a summary per label ("#SUM#Amount");
// ";" separates several value fields. Field names are only looked up among
// the dataset's fields.
//
//   TCustomDBChart chart(form, &library);
//   series->YValues().SetValueSource("#SUM#Amount");
//   series->SetXLabelsSource("#MONTH#Date");
//   series->SetDataSource(&table);   // filled now and whenever table opens
//
// The chart watches every dataset it fills from: opening or changing one
// refills its series, closing it empties them, and RefreshSeconds re-reads
// them on a timer. While a fill runs the screen shows the hourglass,
// repainting is off and the dataset's controls are disabled; all of it
// comes back on every path. Window thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "charts/engine/chart.h"
#include "platform/data/dataset.h"

namespace qmx {

class TTimer;
class TScreen;
class TCustomDBChart;
class TListOfDataSources;
struct TDBChartSeriesEntry;

// The dataset chart's error ("Refresh Interval must be between 0 and 60").
class DBChartException : public ChartException {
public:
    using ChartException::ChartException;
};

using TProcessRecordEvent = TEvent<void(TCustomDBChart& sender, TDataSet& dataSet)>;

class TCustomDBChart : public TCustomChart {
    QMX_DECLARE_CLASS(TCustomDBChart)
public:
    explicit TCustomDBChart(TComponent* owner, const TChartCanvasLibrary* library = nullptr,
                            const TEditorOptions* options = nullptr);
    ~TCustomDBChart() override;

    bool RefreshOnChange = true;
    bool ShowGlassCursor = true;
    TProcessRecordEvent OnProcessRecord;
    // How dates and numbers become labels; nullptr: the locale's.
    const TFormatSettings* FormatSettings = nullptr;
    // The screen whose cursor shows the hourglass; nullptr: the screen of
    // the application the chart belongs to (none: no cursor change).
    TScreen* GlassScreen = nullptr;

    int GetRefreshSeconds() const { return refreshSeconds_; }
    // DBChartException "Refresh Interval must be between 0 and 60" outside
    // 0..60 (the value stays); else stores it and resets the timer.
    void SetRefreshSeconds(int seconds);
    // The refresh timer, nullptr until first needed.
    TTimer* RefreshTimer() const { return timer_; }

    // Watches dataSet (nothing when it is watched already).
    void AddDataSet(TDataSet& dataSet, bool boundThroughSource);
    // Fills the series of dataSet (only series when given); nothing while
    // a fill runs or when the dataset is closed.
    void RefreshDataSet(TDataSet& dataSet, TChartSeries* series = nullptr);
    // RefreshDataSet for every watched dataset.
    void RefreshData();
    const TListOfDataSources& DataSourcesList() const { return *watched_; }
    bool Filling() const { return filling_; }

    // The dataset a series is bound to (directly or through a data
    // source), nullptr for other series.
    static TDataSet* DataSetOf(const TChartSeries& series);
    // The field names of series' dataset, one by one (from its fields when
    // it has any, else from its definitions after updating them); false
    // for a series not bound to a dataset.
    bool EnumDataSetFields(const TChartSeries& series, const std::function<void(const std::string&)>& proc);

    // ---- the axis panel's data-source hooks ----
    // ChartException "Series.ParentChart is not myself!" for a series of
    // another chart; a series of a dataset is emptied, the dataset watched
    // and (RefreshOnChange) refilled; others go to the base.
    void RefreshSeriesSource(TChartSeries& series) override;
    // Datasets and data sources besides what the base accepts.
    bool IsValidDataSource(TChartSeries& series, TComponent& source) override;
    // A dataset leaving a series' sources: its watched entry goes.
    void DataSourceRemoved(TChartSeries& series, TComponent& source) override;

    void Assign(const TPersistent& source) override;

private:
    void DataAvailable(TDataSet& dataSet);
    void DataSetClosed(TDataSet& dataSet);
    void TimerTick();
    TDBChartSeriesEntry MakeEntry(TChartSeries& series, TDataSet& dataSet, bool direct);
    void AddRecordPoints(TDBChartSeriesEntry& entry, bool wholeDataSet);
    void AddOnePoint(TDBChartSeriesEntry& entry, const std::string& label, double value, double other, TColor color);
    const TFormatSettings& Settings() const;
    TScreen* CursorScreen() const;

    // The datasets the chart watches, one data source over each.
    std::unique_ptr<TListOfDataSources> watched_;
    TTimer* timer_ = nullptr;
    int refreshSeconds_ = 0;
    bool filling_ = false;
};

}  // namespace qmx
