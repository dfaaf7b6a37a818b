// The readout page (page 2): its window over the head link, the recorder it
// opens and the spreadsheet transfer it feeds. The program starts on the
// menu, so the window is made on the page's first visit; what reaches the
// page from start-up on (the material read from the settings, the signal
// thread's spreadsheet trigger, the transfer's row timer) is wired with the
// main window and waits for it. The meteo groups on the page stay with the
// main window: the typed values, the station's texts and the wireless
// choice live in their controls from the start.

#include "app/pages/page_modules_p.h"
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "charts/engine/series_types.h"
#include "platform/controls/notebook.h"
#include "exports/spreadsheet_office.h"
#include "modes/pages/readout/readout_window.h"
#include "modes/run/common/head_start_link.h"
#include "modes/run/common/rotary_link_control.h"
#include "modes/service/service_tables_controls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/shell_open.h"

namespace qmx {

void TPageWiring::WireReadout(TMainForm& mf) {
    mf.shell_.Settings.OnMaterialChanged = [&mf] {
        if (mf.readoutPage_) return mf.readoutPage_->MaterialLoaded();
        THeadLinkStart link(mf.shell_.Link());
        PutStoredMaterialInForce(link, mf.shell_.Settings, [&mf] { mf.shell_.SettingsChanged(); });
    };
    // The transfer runs only from the page's buttons: before the page is
    // made there is nothing to send.
    mf.Timer("DodajWartoscOleTimer")->OnTimer = [&mf](TObject&) {
        if (mf.readoutPage_) mf.readoutPage_->SpreadsheetTimerTick();
    };
    // Set before the signal thread starts; it runs on the window thread.
    mf.shell_.Link().Signal.Display.ReadoutTrigger = [&mf] {
        if (mf.readoutPage_) mf.readoutPage_->SpreadsheetTrigger();
    };
}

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
    TReadoutPageWindow& page = *mf.readoutPage_;
    mf.SetPageFace(pgReadout, &page);
    // The meteo groups, made before the page, stay over its controls.
    page.RaiseEnvironmentGroups();
    // The rotary link as the frames showed it last.
    page.SetRotaryLinkGlyph(mf.readoutRotaryGlyph_);
    // The window's handles of the page's controls.
    mf.LinioweWyswietlaczCyfryUpDown = page.LinioweWyswietlaczCyfryUpDown;
    mf.LinioweWyswietlaczJednostkaValueLabel = page.LinioweWyswietlaczJednostkaValueLabel;
    mf.LinioweParametryPunktStartowyRealSpinEdit = page.LinioweParametryPunktStartowyRealSpinEdit;
    // The service replies' alignment chart and head boxes, its spots at the
    // origin until a reply moves them.
    if (mf.serviceOtherPages_) {
        mf.serviceOtherPages_->AttachAlignment(
            {page.LiniowePomiarXYChart, page.LinioweJustowanieBluePointSeries.As<TPointSeries>(),
             page.LinioweJustowanieRedPointSeries.As<TPointSeries>(),
             page.LinioweJustowanieHorizontalBlueLineChartShape.As<TChartShape>(),
             page.LinioweJustowanieVerticalBlueLineChartShape.As<TChartShape>(),
             page.LinioweJustowanieHorizontalRedLineChartShape.As<TChartShape>(),
             page.LinioweJustowanieVerticalRedLineChartShape.As<TChartShape>(),
             page.LinioweJustowanieBlueArrowSeries.As<TArrowSeries>(),
             page.LinioweJustowanieRedArrowSeries.As<TArrowSeries>(), page.LiniowePomiarXYCheckBox,
             page.LiniowePomiarXYZCheckBox, page.LinioweNachylenieWartoscLabel, page.LinioweObrotWartoscLabel});
        mf.serviceOtherPages_->UpdateAlignmentChart(TBeamReadings{});
    }
    WireSpreadsheetTransfer(mf);
}

void TPageWiring::LateReadout(TMainForm& mf) {
    mf.readoutPage_->LanguageAppliedOnMaking();
    LateUnitsPage(mf);
}

void TPageWiring::SetReadoutSign(TMainForm& mf, bool minus) {
    if (mf.readoutPage_) return mf.readoutPage_->Logic().SignClick(minus);
    // The setting is the sign's one place: the page's buttons show it when made.
    mf.shell_.Settings.DisplayValueSignPlus = !minus;
    mf.shell_.SettingsChanged();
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
}

}  // namespace qmx
