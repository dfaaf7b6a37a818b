// The velocity page (page 6).

#include "app/pages/page_modules_p.h"
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "platform/controls/notebook.h"
#include "modes/pages/common/axis_scaling_form.h"
#include "modes/pages/readout/readout_window.h"
#include "modes/pages/velocity/velocity_window.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/menus.h"

namespace qmx {

void TPageWiring::CreateVelocity(TMainForm& mf) {
    TVelocityWindowContext c{
        mf.PageHost(),
        mf.shell_.Link(),
        mf.shell_.Clock(),
        mf.shell_.Settings,
        *mf.MainNotebook->Page(pgVelocity),
        mf.PageChartMaker(true),
        [&mf] { return mf.MenuItem("TabelaWartosciMenuItem")->GetChecked(); },
        [&mf] { return mf.MenuItem("PredkoscSredniaMenuItem")->GetChecked(); },
        [&mf] { return mf.state_.Fields.CurrentFileName; },
        [&mf] {
            mf.state_.Fields.CurrentFileName.clear();
        },
        [&mf](const std::string& f) { mf.shell_.RecentFiles.AddRecentFile(TRecentList::Velocity, f); },
        [&mf] { mf.PageFace(pgReadout).ZeroClick(); },
        [&mf] {
            if (mf.Application()) mf.Application()->ProcessMessages();
        },
        [&mf, dialog = std::shared_ptr<TAxisScalingDialog>()](TChartAxis& axis, bool velocity, bool& autoMaximum,
                                                               bool& autoMinimum) mutable {
            return ShowYAxisScaling(
                dialog, {mf.Application(), mf.shell_.Language(), mf.state_.Fields, [&mf] { return mf.shell_.Settings.Units; }},
                axis, velocity, autoMaximum, autoMinimum);
        },
        [&mf](bool minus) { SetReadoutSign(mf, minus); }};
    mf.velocityPage_ = std::make_unique<TVelocityPageWindow>(std::move(c));
    mf.SetPageFace(pgVelocity, mf.velocityPage_.get());
    mf.PredkoscWyswietlaczCyfryUpDown = mf.velocityPage_->PredkoscWyswietlaczCyfryUpDown;
    mf.PredkoscPomiarZaliczenieButton = mf.velocityPage_->PredkoscPomiarZaliczenieButton;
}

void TPageWiring::WireVelocity(TMainForm& mf) {
    // The tick is the one source of the choice: a page not made yet reads it
    // when it first draws.
    mf.MenuItem("PredkoscSredniaMenuItem")->OnClick = [&mf](TObject&) {
        if (mf.velocityPage_) mf.velocityPage_->MeanToggled();
    };
}

void TPageWiring::LateVelocity(TMainForm& mf) {
    // The digits and unit caption the units in force give.
    LateUnitsPage(mf);
    // Page 6 shows its samples and ends its runs itself (before its first
    // visit no velocity run can start: the page's Enter starts it).
    if (mf.sampling_) mf.sampling_->VelocityHandler.SetView(mf.velocityPage_.get());
}

}  // namespace qmx
