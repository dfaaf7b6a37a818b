// The service page (page 12): its connection tab, its tabs of head
// settings, registers and tables and the link tools' tabs, in the tab
// control made with the window. Rarely opened, it is made on its first visit.

#include "app/main_form.h"
#include "app/pages/page_modules_p.h"
#include "app/service_tools.h"
#include "platform/controls/comctrls.h"

namespace qmx {

void TPageWiring::WireService(TMainForm& mf) {
    // The tabs are laid out for the size their tab control had when the
    // page would have been made.
    mf.serviceTabsAtStage_ = {mf.SerwisPageControl->GetWidth(), mf.SerwisPageControl->GetHeight()};
}

void TPageWiring::CreateService(TMainForm& mf) {
    // The tab control, laid out by the form resizer, does not follow its
    // page brought back to its size of then: it is given that size itself
    // while the tabs are made and captured by the resizer, and today's
    // again afterwards (LateService).
    TPageControl& tabs = *mf.SerwisPageControl;
    mf.serviceTabsToday_ = {tabs.GetWidth(), tabs.GetHeight()};
    tabs.SetBounds(tabs.GetLeft(), tabs.GetTop(), mf.serviceTabsAtStage_.first, mf.serviceTabsAtStage_.second);
    mf.BuildConnectionTab();
    mf.BuildServicePage();
    mf.serviceTools_->MakeControls();
}

void TPageWiring::LateService(TMainForm& mf) {
    TPageControl& tabs = *mf.SerwisPageControl;
    tabs.SetBounds(tabs.GetLeft(), tabs.GetTop(), mf.serviceTabsToday_.first, mf.serviceTabsToday_.second);
    mf.ShowLateServicePage();
}

bool TPageWiring::ServiceMade(const TMainForm& mf) { return mf.servicePage_ != nullptr; }

}  // namespace qmx
