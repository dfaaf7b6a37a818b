// A result chart with the measuring bar, in a window of its own, for the
// virtual-display smoke run (tools/measuring_bar_smoke.sh): the mouse over
// the chart shows the cross and the coordinate box, a drag to the lower
// right zooms, one to the upper left undoes the zoom. Wired as the main
// window wires the pages' charts.
#include <cmath>
#include <memory>

#include "app/chart_measuring_bar.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "modes/shell/measuring_bar.h"
#include "platform/controls/forms.h"
#include "platform/controls/gui_session.h"

namespace qmx {
namespace {

class TBarDemoForm : public TForm {
public:
    explicit TBarDemoForm(TComponent* owner) : TForm(owner) {
        SetName("BarDemoForm");
        SetCaption("QMX measuring bar");
        SetBounds(0, 0, 900, 600);
        chart_ = new TChart(this);
        chart_->SetName("PredkoscWykresChart");
        chart_->SetParent(this);
        chart_->SetAlign(alClient);
        chart_->SetView3D(false);
        chart_->Legend().SetVisible(false);
        chart_->Title().Text().Add("Velocity");
        auto* s = new TFastLineSeries(chart_);
        for (int i = 0; i <= 2000; ++i) s->AddPointXY(i * 0.05, 250 + 40 * std::sin(i * 0.02) + 8 * std::sin(i * 0.31));
        chart_->AttachSeries(*s);
        // The chart zooms through the bar only.
        chart_->Zoom().Allow = false;
        surface_ = std::make_unique<TChartBarSurface>(*chart_);
        bar_.BoxShown = [] { return true; };
        chart_->OnMouseMove = [this](TObject&, TShiftState shift, int x, int y) {
            bar_.MouseMove(*surface_, x, y, shift.Contains(ssLeft));
        };
        chart_->OnMouseDown = [this](TObject&, TMouseButton b, TShiftState, int x, int y) {
            bar_.MouseDown(*surface_, pgVelocity, b == mbLeft ? TBarButton::Left : TBarButton::Right, x, y);
        };
        chart_->OnMouseUp = [this](TObject&, TMouseButton b, TShiftState, int x, int y) {
            bar_.MouseUp(*surface_, b == mbLeft ? TBarButton::Left : TBarButton::Right, x, y);
        };
        OnActivate = [this](TObject&) { fields_.WindowActive = true; };
        OnDeactivate = [this](TObject&) { fields_.WindowActive = false; };
    }

private:
    TChart* chart_;
    std::unique_ptr<TChartBarSurface> surface_;
    TMainFields fields_;
    TMeasuringBar bar_{fields_};
};

}  // namespace
}  // namespace qmx

int main() {
    qmx::TGuiSession session;
    qmx::TApplication app;
    app.CreateForm<qmx::TBarDemoForm>();
    app.Run();
    return 0;
}
