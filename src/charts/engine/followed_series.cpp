/*
 * Keeps a pointer to a chart series valid while others free or replace that series. The public
 * class forwards to a heap-allocated watch, which listens on the chart and asks for free
 * notifications. When the series leaves the chart, the watch stores its name and empties the slot;
 * the next Get searches the chart's list for that name and follows what it finds. The point
 * methods go through Get each time, so they reach a replacement without a new Follow.
 */
#include "charts/engine/followed_series.h"

#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"

namespace qmx {

// Listens on the chart and asks to hear of the series and the chart being
// freed; a component of its own, owned by no one.
class TFollowedSeries::TWatch final : public TComponent, public IPanelEventListener {
public:
    TWatch() : TComponent(nullptr) {}
    ~TWatch() override {
        Let(series_);
        if (chart_) {
            chart_->RemoveListener(this);
            chart_->RemoveFreeNotification(this);
        }
    }
    TWatch(const TWatch&) = delete;
    TWatch& operator=(const TWatch&) = delete;

    void Follow(TChartSeries& series) {
        auto* chart = dynamic_cast<TCustomAxisPanel*>(series.ParentChart());
        // The chart subscription changes only when the chart does, so following another series of
        // the same chart does not add the listener twice.
        if (chart != chart_) {
            if (chart_) {
                chart_->RemoveListener(this);
                chart_->RemoveFreeNotification(this);
            }
            chart_ = chart;
            if (chart_) {
                chart_->FreeNotification(this);
                chart_->ListenerList.AddListener(this);
            }
        }
        Take(&series);
    }

    // The search runs on each call while the slot is empty: after "Series1" leaves, Get answers
    // nullptr until the chart lists a series of that name, and the first match wins.
    TChartSeries* Get() {
        // A series the editor replaced left the slot; its replacement took
        // its name and its place on the chart.
        if (!series_ && chart_ && !name_.empty())
            for (TChartSeries* s : chart_->SeriesList())
                if (s && s->GetName() == name_) {
                    Take(s);
                    break;
                }
        return series_;
    }

    void PlotEvent(const TPlotEvent& event) override {
        const auto* e = dynamic_cast<const TPlotSeriesEvent*>(&event);
        if (e && e->Code == TChartSeriesEvent::Removed && e->Series && e->Series == series_) {
            // The name is read first, since Let empties series_.
            name_ = series_->GetName();
            Let(series_);
        }
    }

protected:
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        if (operation != opRemove) return;
        if (component == series_) {
            name_ = series_->GetName();
            series_ = nullptr;
        }
        if (component == chart_) {
            // Without a chart Get cannot search by name, so it answers nullptr from here until the
            // next Follow.
            chart_ = nullptr;
            Let(series_);
        }
    }

private:
    void Take(TChartSeries* s) {
        if (s == series_) return;
        Let(series_);
        series_ = s;
        if (series_) series_->FreeNotification(this);
    }
    void Let(TChartSeries* s) {
        if (!s) return;
        s->RemoveFreeNotification(this);
        if (s == series_) series_ = nullptr;
    }

    TCustomAxisPanel* chart_ = nullptr;
    TChartSeries* series_ = nullptr;
    // The name the series had when it left: a replacement takes it.
    std::string name_;
};

TFollowedSeries::TFollowedSeries() : watch_(std::make_unique<TWatch>()) {}
TFollowedSeries::~TFollowedSeries() = default;
// The chart and the series hold the watch's address; moving the pointer leaves that address
// unchanged.
TFollowedSeries::TFollowedSeries(TFollowedSeries&&) noexcept = default;
TFollowedSeries& TFollowedSeries::operator=(TFollowedSeries&&) noexcept = default;

void TFollowedSeries::Follow(TChartSeries& series) {
    if (!watch_) watch_ = std::make_unique<TWatch>();
    watch_->Follow(series);
}
TChartSeries* TFollowedSeries::Get() const { return watch_ ? watch_->Get() : nullptr; }

int TFollowedSeries::PointCount() const {
    const TChartSeries* s = Get();
    return s ? s->PointCount() : 0;
}
void TFollowedSeries::ClearPoints() const {
    if (TChartSeries* s = Get()) s->ClearPoints();
}
int TFollowedSeries::AddPointXY(double x, double y) const {
    TChartSeries* s = Get();
    return s ? s->AddPointXY(x, y) : -1;
}

int TFollowedSeries::AddPointXYZ(double x, double y, double z) const {
    TChartSeries* s = Get();
    if (auto* s3 = dynamic_cast<TCustom3DSeries*>(s)) return s3->AddPointXYZ(x, y, z);
    return s ? s->AddPointXY(x, y) : -1;
}
void TFollowedSeries::SetActive(bool active) const {
    if (TChartSeries* s = Get()) s->SetActive(active);
}

// Runs before the base releases the watch, so the watch still hears of this deletion; delete on
// nullptr does nothing.
TOwnedFollowedSeries::~TOwnedFollowedSeries() { delete Get(); }

}  // namespace qmx
