// The dataset chart's inner parts: the data source it watches each dataset
// through, the list of them, the fill plan of one series and the parsing of
// "#WORD#FIELD" source names. Window thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "charts/engine/chart.h"
#include "platform/data/dataset.h"

namespace qmx {

// Watches one dataset for a chart: refills its series when the dataset
// becomes available and empties them when it closes.
class TDBChartDataSource : public TDataSource {
    QMX_DECLARE_CLASS(TDBChartDataSource)
public:
    // boundThroughSource: the series reach the dataset through a data
    // source, so a move to another record refills them too.
    TDBChartDataSource(TCustomDBChart& chart, TDataSet& dataSet, bool boundThroughSource);

    TCustomDBChart& Chart() const { return *chart_; }
    // The dataset watched, also once it is going away (then only compared).
    const TComponent* Watched() const { return watched_; }
    bool WasActive() const { return wasActive_; }
    bool BoundThroughSource() const { return boundThroughSource_; }
    // Set by the chart.
    std::function<void(TDataSet&)> OnDataAvailable;
    std::function<void(TDataSet&)> OnClosed;

protected:
    void StateChanged() override;
    void DataChanged() override;
    void UpdateData() override;

private:
    TCustomDBChart* chart_;
    const TComponent* watched_;
    bool wasActive_;
    bool boundThroughSource_;
};

// The watched datasets of a chart; frees its entries.
class TListOfDataSources {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    TDBChartDataSource& operator[](int index) const { return *items_.at(static_cast<size_t>(index)); }
    void Add(std::unique_ptr<TDBChartDataSource> item) { items_.push_back(std::move(item)); }
    // The first entry watching dataSet (nullptr: the first watching none).
    TDBChartDataSource* Find(const TDataSet* dataSet) const;
    // The first entry made for that component (a dataset that may be
    // going away).
    TDBChartDataSource* FindWatched(const TComponent* component) const;
    void Remove(TDBChartDataSource& item);
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<TDBChartDataSource>> items_;
};

// How a series is filled, worked out once per fill.
enum class TDBChartDateGroup : int { Hour, Day, Week, WeekDay, Month, Quarter, Year, None };
enum class TDBChartSummary : int { None, Sum, Count, High, Low, Avg };
enum class TDBChartLabelSort : int { None, Ascending, Descending };

struct TDBChartSeriesEntry {
    TChartSeries* Series = nullptr;
    bool YMandatory = true;
    TChartValueList* MandatoryList = nullptr;
    TDBChartLabelSort LabelSort = TDBChartLabelSort::None;
    TField* LabelField = nullptr;
    TField* ColorField = nullptr;
    // The first of the value fields, and all of them.
    TField* ValueField = nullptr;
    std::vector<TField*> ValueFields;
    int FieldCount = 0;
    TDBChartDateGroup DateGroup = TDBChartDateGroup::None;
    TDBChartSummary Summary = TDBChartSummary::None;
    // The non-mandatory list's field and those of the further lists
    // (index 2 on; nullptr: none).
    TField* OtherField = nullptr;
    std::vector<TField*> FurtherFields;
    // The series' DataSource is the dataset itself (else a data source).
    bool Direct = true;
};
using TDBChartSeriesList = std::vector<TDBChartSeriesEntry>;

// "#WORD#FIELD" parts: the word (empty for a plain name) and the field name.
struct TDBSourceName {
    std::string Word;
    std::string Field;
};
TDBSourceName SplitSourceName(const std::string& name);
// The number of field names in text separated by separator (0 for an empty
// text).
int CountFields(const std::string& text, char separator = ';');
// The label of the date period of value: "HOUR" "dd hh:00", "DAY" "dd/mmm",
// "WEEK" ISO week "/" its year, "WEEKDAY" the short day name, "MONTH"
// "mmm/yy", "QUARTER" "q/yyyy", "YEAR" "yyyy" ("/" and ":" as the settings'
// separators in the FormatDateTime patterns).
std::string DateGroupLabel(TDBChartDateGroup group, TDateTime value, const TFormatSettings& fs);

}  // namespace qmx
