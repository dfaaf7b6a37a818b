// The main window's part of the rotary table link: the calibration and the
// 5-degree steps of the readout page's rotary group, the service page's two
// calibration labels, and the frame parser's call that follows the link's
// reading with page 3's Start and the link button's glyph.
#include <memory>
#include <string>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "core/main_pages.h"
#include "link/head_link.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/pages/readout/readout_window.h"
#include "modes/run/common/head_start_link.h"
#include "modes/run/common/rotary_link_control.h"
#include "platform/controls/notebook.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

void TMainForm::WireRotaryLink() {
    THeadLink& link = shell_.Link();
    TRotaryLinkContext c{link.Acquisition, link.State, shell_.Clock(), shell_.App().Dispatcher()};
    c.ZerujLicznik = [this] {
        if (headStart_) headStart_->ZerujLicznik();
    };
    c.ObrocStol = [&link](int steps) { return link.Rotary.ObrocStol(steps); };
    c.ShowCalibration = [this](const std::string& r, const std::string& beta) {
        ShowOnServicePage("rotary calibration", [r, beta](TServicePage& p) { p.ShowRotaryCalibration(r, beta); });
    };
    c.SetLinkButtonEnabled = [this](bool on) {
        if (readoutPage_) readoutPage_->SetRotaryLinkButtonEnabled(on);
    };
    c.SetLinkGlyph = [this](bool on) { ShowReadoutRotaryGlyph(on); };
    c.SetStepButtonsEnabled = [this](bool on) {
        if (readoutPage_) readoutPage_->SetRotaryStepButtonsEnabled(on);
    };
    c.MayReenterCurrentMode = [this] { return MayReenterCurrentMode(); };
    c.ReenterCurrentMode = [this] { EnterCurrentModeAgain(); };
    rotaryLink_ = std::make_unique<TRotaryLinkControl>(std::move(c));

    // Every head frame in rotary mode: Start follows the link's reading (a
    // run's Stop stays offered) and the link button shows it
    // (UpdateRotaryControls).
    link.Receive.Display.UpdateRotaryControls = [this](bool valid) {
        if (positioningPage_) positioningPage_->Page().TableReadingShown(valid);
        ShowReadoutRotaryGlyph(valid);
    };
}

void TMainForm::ShowReadoutRotaryGlyph(bool on) {
    readoutRotaryGlyph_ = on;
    if (readoutPage_) readoutPage_->SetRotaryLinkGlyph(on);
}

void TMainForm::FreeRotaryLink() {
    shell_.Link().Receive.Display.UpdateRotaryControls = nullptr;
    rotaryLink_.reset();
}

bool TMainForm::HeldUntilCalibrationEnds(std::function<void()> request) {
    if (!rotaryLink_ || !rotaryLink_->Calibrating()) return false;
    rotaryLink_->RunWhenFree(std::move(request));
    return true;
}

}  // namespace qmx
