/*
 * Ties a component that supplies points to one series and keeps the active flag, the binding and
 * the series' source list in step. Open and Close go through SetActive, which loads or clears the
 * series; Load is empty here and left to derived classes. SetSeries enters the source into the
 * series' list itself, while AdoptSeries only moves the binding for a series that does the
 * listing. An activation during stream reading is made good when Loaded calls Refresh.
 */
#include "charts/engine/series_source_p.h"

#include "charts/engine/series.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TPlotSeriesSource, TComponent)
    .Bool("Active", &TPlotSeriesSource::GetActive, &TPlotSeriesSource::SetActive).Default(false)
    .Obj("Series", &TPlotSeriesSource::GetSeries, &TPlotSeriesSource::SetSeries)
QMX_END_CLASS()
// clang-format on

namespace {

// The series' data-source bookkeeping, when the series keeps a list.
IDataSourcesOwner* SourcesOf(TChartSeries* series) { return dynamic_cast<IDataSourcesOwner*>(series); }

}  // namespace

TPlotSeriesSource::TPlotSeriesSource(TComponent* owner) : TComponent(owner) {}

TPlotSeriesSource::~TPlotSeriesSource() {
    Close();
    // The series still hears of the source going, and drops it from its
    // sources.
}

void TPlotSeriesSource::SetActive(bool value) {
    // Without a series only the flag changes. The flag is set last, so a Load that throws leaves
    // it as it was.
    if (value != active_ && series_) {
        if (value) {
            if (!IsLoading()) Load();
        } else if (!IsDestroying() && !series_->IsDestroying() && !KeepPointsOnClose) {
            series_->ClearPoints();
        }
    }
    active_ = value;
}

bool TPlotSeriesSource::Available(TComponent*) const { return true; }

std::string TPlotSeriesSource::Description() const { return {}; }

bool TPlotSeriesSource::IsSourceOf(const TChartSeries& series) const {
    auto* owner = SourcesOf(const_cast<TChartSeries*>(&series));
    const TComponent* source = owner ? owner->DataSources().First() : nullptr;
    return source && source->ClassName() == ClassName();
}

void TPlotSeriesSource::Close() {
    if (!IsLoading() && !IsDestroying()) SetActive(false);
}

void TPlotSeriesSource::Load() {}

void TPlotSeriesSource::Open() { SetActive(true); }

void TPlotSeriesSource::SetSeries(TChartSeries* series) {
    if (series == series_) return;
    Close();
    TChartSeries* old = series_;
    if (old) old->RemoveFreeNotification(this);
    // Set before AddDataSource, so that InternalAddDataSource finds the source already bound to
    // the series and skips the adoption.
    series_ = series;
    if (series) {
        series->FreeNotification(this);
        // A series that refuses the source is not bound to it.
        try {
            if (IDataSourcesOwner* owner = SourcesOf(series)) owner->AddDataSource(this, true);
        } catch (...) {
            series->RemoveFreeNotification(this);
            series_ = nullptr;
            throw;
        }
    } else if (IDataSourcesOwner* owner = SourcesOf(old)) {
        // series_ is already null here, so the default DataSourceRemoved sees an unbound source
        // and does not call SetSeries again.
        if (TComponent* current = owner->DataSources().First()) owner->RemoveDataSource(current);
    }
}

void TPlotSeriesSource::AdoptSeries(TChartSeries* series) {
    if (series == series_) return;
    if (series_) series_->RemoveFreeNotification(this);
    series_ = series;
    if (series) series->FreeNotification(this);
}

void TPlotSeriesSource::Refresh() {
    if (active_ && !IsLoading()) Load();
}

void TPlotSeriesSource::Loaded() {
    TComponent::Loaded();
    Refresh();
}

void TPlotSeriesSource::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // Only the address is compared: the series is being freed.
    if (operation == opRemove && component && component == static_cast<TComponent*>(series_)) series_ = nullptr;
}

}  // namespace qmx
