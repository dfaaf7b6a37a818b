// The base of the components that fill a series without being a series
// (database and file sources): an active source has loaded its series, a
// closed one has cleared it unless it keeps the points. Window thread only.
#pragma once

#include <string>

#include "platform/components/component.h"

namespace qmx {

class TChartSeries;

class TPlotSeriesSource : public TComponent {
    QMX_DECLARE_CLASS(TPlotSeriesSource)
public:
    explicit TPlotSeriesSource(TComponent* owner);
    // Closes the source (clearing its series unless it keeps the points).
    ~TPlotSeriesSource() override;

    bool GetActive() const { return active_; }
    // Activating loads the series unless the source is being read;
    // deactivating clears the series' points unless the source or the
    // series is going away or the source keeps the points.
    virtual void SetActive(bool value);
    // Whether the source can fill a series of that chart.
    virtual bool Available(TComponent* chart) const;
    // The source's kind for the editor's lists; empty here.
    virtual std::string Description() const;
    // True when series' data source is of this source's class.
    virtual bool IsSourceOf(const TChartSeries& series) const;
    // SetActive(false), except while the source is read or going away.
    virtual void Close();
    // Fills the series; nothing here.
    virtual void Load();
    // SetActive(true).
    virtual void Open();

    TChartSeries* GetSeries() const { return series_; }
    // Closes, then binds the series (whose data source becomes this source,
    // when the series keeps a data-source list); nullptr unbinds and clears
    // the old series' data source.
    void SetSeries(TChartSeries* series);
    // A series that takes this source into its list: the source follows it
    // (the removal registration moves) without going through the series'
    // adding again.
    void AdoptSeries(TChartSeries* series);
    // Closing leaves the series' points in place.
    bool KeepPointsOnClose = false;

    // Load when active and not being read.
    void Refresh();
    void Loaded() override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TChartSeries* series_ = nullptr;
    bool active_ = false;
};

}  // namespace qmx
