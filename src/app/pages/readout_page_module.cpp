// The readout page (page 2): its window over the head link, the recorder it
// opens and the spreadsheet transfer it feeds.

#include "app/pages/page_modules_p.h"
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "platform/controls/notebook.h"
#include "exports/spreadsheet_office.h"
#include "modes/pages/readout/readout_window.h"
#include "modes/run/common/rotary_link_control.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/shell_open.h"

namespace qmx {

void TPageWiring::CreateReadout(TMainForm& mf) {
    TReadoutWindowContext c{mf.PageHost(),
                            mf.shell_.Link(),
                            mf.shell_.Clock(),
                            mf.shell_.Settings,
                            [&mf] { mf.shell_.SettingsChanged(); },
                            *mf.MainNotebook->Page(pgReadout),
                            mf.PageChartMaker(true),
                            [&mf] { return mf.shell_.Link().Rotary.EverConnected(); },
                            [&mf] { return mf.state_.Modes.MPSMode; },
                            [&mf] { mf.pageFaces_.ModeButtonClick(TModeButton::Positioning); },
                            [&mf] { mf.ModeDialogs().Configuration->ShowConfigurationDialog(); },
                            [&mf] { mf.ShowRejestracjaForm(); },
                            [](const std::string& progId) { return IsOleServerInstalled(progId); },
                            [&mf](bool enabled) { mf.Timer("DodajWartoscOleTimer")->SetEnabled(enabled); },
                            [&mf] { mf.BringToFront(); }};
    c.RotaryLinkClick = [&mf] {
        if (mf.rotaryLink_) mf.rotaryLink_->LinkButtonClick();
    };
    c.RotaryStep = [&mf](int direction) {
        if (mf.rotaryLink_) mf.rotaryLink_->StepTable(direction);
    };
    c.Environment = [&mf] { return mf.environment_.get(); };
    mf.readoutPage_ = std::make_unique<TReadoutPageWindow>(std::move(c));
    mf.SetPageFace(pgReadout, mf.readoutPage_.get());
    mf.shell_.Settings.OnMaterialChanged = [&mf] { mf.readoutPage_->MaterialLoaded(); };
    WireSpreadsheetTransfer(mf);
}

void TPageWiring::WireSpreadsheetTransfer(TMainForm& mf) {
    TOfficeSinkSettings office;
    office.HelperScript = mf.shell_.Paths().DataPath("Office/qmx_calc_helper.py");
    // The operator watches the sheet fill; an office that cannot show it
    // fills it hidden.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    office.Headless = !OfficeShowsWindows(office.Office, x11 && *x11 ? x11 : wayland ? wayland : "");
    mf.officeSink_ = std::make_unique<TOfficeCalcSink>(std::move(office));
    mf.spreadsheet_ = std::make_unique<TSpreadsheetExport>(
        nullptr, mf.officeSink_.get(), *mf.readoutPage_,
        [&mf](std::string_view key) { return mf.Text(std::string(key).c_str()); }, mf.spreadsheetFormat_);
    mf.readoutPage_->AttachSpreadsheet(*mf.spreadsheet_);
    mf.Timer("DodajWartoscOleTimer")->OnTimer = [&mf](TObject&) { mf.readoutPage_->SpreadsheetTimerTick(); };
    // Set before the signal thread starts; it runs on the window thread.
    mf.shell_.Link().Signal.Display.ReadoutTrigger = [&mf] { mf.readoutPage_->SpreadsheetTrigger(); };
}

}  // namespace qmx
