// Named groups of a chart's series that are switched on and off together
// (the chart's SeriesGroups; a legend can list them).
//
// A group stores its members as their indexes in the chart's series list
// ("Series", written only when the group has members). Reading keeps the
// index texts until the chart has read its series; the chart's Loaded then
// resolves them (TSeriesGroups::ResolveMembers), checking each against the
// series count. Window thread only.
#pragma once

#include <string>
#include <vector>

#include "charts/engine/series_lists.h"
#include "platform/components/component.h"

namespace qmx {

enum TSeriesGroupActive { gaYes, gaNo, gaSome };
QMX_ENUM_NAMES(TSeriesGroupActive, "gaYes", "gaNo", "gaSome")

class TSeriesGroups;

class TSeriesGroup : public TCollectionItem {
    QMX_DECLARE_CLASS(TSeriesGroup)
public:
    // Named "Group" and the collection's count after the insertion ("Group"
    // without a collection). The member list belongs to the collection
    // owner's chart.
    explicit TSeriesGroup(TCollection* collection);
    ~TSeriesGroup() override;

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    // The members, in order; a member that is freed leaves the group.
    TCustomSeriesList& Series() const { return *series_; }
    void Add(TChartSeries& series) { series_->Add(&series); }

    // gaYes for no members or all active, gaNo for none active, else gaSome.
    TSeriesGroupActive GetActive() const;
    // gaYes activates every member, gaNo deactivates every member; gaSome
    // and the current state change nothing.
    void SetActive(TSeriesGroupActive value);

    // The member index texts read from a stream, until resolved.
    const std::vector<std::string>& TempSeries() const { return tempSeries_; }

    // Name and members from another group.
    void Assign(const TPersistent& source) override;
    void DefineProperties(TFiler& filer) override;

private:
    friend class TSeriesGroups;
    TSeriesGroups* Groups() const;
    std::vector<int> StoredIndexes() const;
    void ReadSeries(TReader& reader);
    void WriteSeries(TWriter& writer) const;

    std::string name_;
    std::unique_ptr<TCustomSeriesList> series_;
    std::vector<std::string> tempSeries_;
};

// The groups of a chart; the chart owns the collection through its series
// list, whose indexes the groups store.
class TSeriesGroups : public TCollection {
    QMX_DECLARE_CLASS(TSeriesGroups)
public:
    // chart: the collection's owner; chartSeries: the chart's series list
    // (nullptr: members are not stored).
    explicit TSeriesGroups(TComponent* chart = nullptr, const TCustomSeriesList* chartSeries = nullptr);

    TComponent* Chart() const { return chart_; }
    const TCustomSeriesList* ChartSeries() const { return chartSeries_; }
    // EListError out of range.
    TSeriesGroup& GetGroup(int index) const { return *ItemAs<TSeriesGroup>(index); }
    // The first group holding series, -1 when none.
    int GroupOfSeries(const TChartSeries* series) const;

    // Every group with index texts read takes as members the series of
    // seriesList at those indexes, in order, and forgets the texts. A text
    // that is no decimal index or an index outside the list is a reading
    // error: that group keeps the members it had, the other groups are still
    // resolved, every group forgets its texts, and then EReadError is raised
    // for the first bad text.
    void ResolveMembers(const TCustomSeriesList& seriesList);

private:
    TComponent* chart_;
    const TCustomSeriesList* chartSeries_;
};

}  // namespace qmx
