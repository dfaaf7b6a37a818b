// The main window's service page: the connection tab and its timers, the
// head settings, registers and tables.
#include "app/main_form.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <system_error>
#include <utility>

#include "app/chart_measuring_bar.h"
#include "app/configuration_target.h"
#include "app/main_page_host.h"
#include "app/pages/page_modules_p.h"
#include "app/qmx_application.h"
#include "app/service_tools.h"
#include "app/splash_screen.h"
#include "charts/editor/chart_editor.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "config/forms/configuration_dialog.h"
#include "config/forms/machine_dialogs.h"
#include "config/header_services.h"
#include "core/message_boxes.h"
#include "core/controls/display_controls.h"
#include "core/controls/form_resizer_component.h"
#include "core/controls/lock_dialogs.h"
#include "core/controls/real_spin_edit.h"
#include "core/language.h"
#include "evaluation/machine_limits.h"
#include "exports/forms/route_dialog.h"
#include "link/head_link.h"
#include "link/meteo.h"
#include "modes/pages/common/axis_scaling_form.h"
#include "modes/pages/common/state_status_bar.h"
#include "modes/pages/dynamic/dynamic_page_window.h"
#include "modes/pages/fft/fft_page_window.h"
#include "modes/pages/flatness/flatness_page_window.h"
#include "modes/pages/flatness/squareness_form.h"
#include "modes/pages/mps/mps_page_window.h"
#include "modes/pages/positioning/insert_cycle_form.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/pages/positioning/positioning_report_form.h"
#include "modes/pages/positioning/positioning_table_form.h"
#include "modes/pages/positioning/target_points_form.h"
#include "modes/pages/positioning/target_value_form.h"
#include "modes/pages/readout/environment_inputs.h"
#include "modes/pages/readout/readout_window.h"
#include "modes/pages/readout/recorder_form.h"
#include "modes/pages/straightness/rotate_chart_form.h"
#include "modes/pages/straightness/straightness_3d_parameters_form.h"
#include "modes/pages/straightness/straightness_3d_window.h"
#include "modes/pages/straightness/straightness_table_window.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/pages/velocity/velocity_window.h"
#include "modes/run/common/head_start_link.h"
#include "modes/run/common/rotary_link_control.h"
#include "modes/run/common/run_flag.h"
#include "modes/run/positioning/positioning_files.h"
#include "modes/sampling/sampling_handlers.h"
#include "modes/shell/menu_page.h"
#include "modes/shell/menu_settings.h"
#include "modes/shell/navigation.h"
#include "modes/shell/status_info.h"
#include "modes/shell/units_precision.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/grids.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/shell_open.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture_library.h"
#include "platform/graphics/png_image_list.h"
#include "platform/graphics/printers.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

// ---- head connection: the service page's connection tab and timers --------------

namespace {

// The connection list's lines kept before the tab is made, bounded as the
// list box is.
struct TKeptLines {
    std::vector<std::string>& Lines;
    int Count() const { return static_cast<int>(Lines.size()); }
    void DeleteFirst() { Lines.erase(Lines.begin()); }
    void Add(const std::string& line) { Lines.push_back(line); }
    void SelectLast() {}
};

// The connection tab's buttons, radio choice and device list as the
// commands' state has them (the caller keeps their handlers quiet).
void ShowConnectionTab(TMainForm& f, const TConnectionCommands& c) {
    const TConnectionControls& k = c.Controls;
    f.SerwisPolaczeniePolaczButton->SetEnabled(k.ConnectEnabled);
    f.SerwisPolaczenieRozlaczButton->SetEnabled(k.DisconnectEnabled);
    f.SerwisPolaczenieUSBRadioButton->SetEnabled(k.UsbRadioEnabled);
    f.SerwisPolaczenieRSRadioButton->SetEnabled(k.BluetoothRadioEnabled);
    f.SerwisPolaczenieSymulatorRadioButton->SetEnabled(k.SimulatorRadioEnabled);
    f.SerwisPolaczenieWLANButton->SetEnabled(k.WlanRadioEnabled);
    f.SerwisPolaczeniePortComboBox->SetEnabled(k.PortListEnabled);
    f.SerwisPolaczenieSzukajButton->SetEnabled(k.SearchEnabled);
    TRadioButton* checked[] = {f.SerwisPolaczenieUSBRadioButton, f.SerwisPolaczenieRSRadioButton,
                               f.SerwisPolaczenieSymulatorRadioButton, f.SerwisPolaczenieWLANButton};
    if (k.LinkChoice >= 0 && k.LinkChoice < 4 && !checked[k.LinkChoice]->GetChecked())
        checked[k.LinkChoice]->SetChecked(true);

    const TDeviceList& list = c.ServiceDeviceList;
    TStrings& items = f.SerwisPolaczeniePortComboBox->Items();
    bool same = items.Count() == static_cast<int>(list.Items.size());
    for (int i = 0; same && i < items.Count(); ++i) same = items[i] == list.Items[i];
    if (!same) {
        items.BeginUpdate();
        items.Clear();
        for (const std::string& name : list.Items) items.Add(name);
        items.EndUpdate();
    }
    if (f.SerwisPolaczeniePortComboBox->GetItemIndex() != list.ItemIndex)
        f.SerwisPolaczeniePortComboBox->SetItemIndex(list.ItemIndex);
}

}  // namespace

void TMainForm::WireConnection() {
    // The tab control and its status bar are the window's: the start-up's
    // status and the service page's tabs, made on its first visit, go there.
    TPage* service = MainNotebook->Page(pgService);
    SerwisStatusBar = new TStatusBar(this);
    SerwisStatusBar->SetName("SerwisStatusBar");
    SerwisStatusBar->SetParent(service);
    SerwisStatusBar->SetAlign(alBottom);
    SerwisStatusBar->SetSimplePanel(true);
    SerwisPageControl = new TPageControl(this);
    SerwisPageControl->SetName("SerwisPageControl");
    SerwisPageControl->SetParent(service);
    // Below the page's folder and coefficient lines, above the status bar,
    // following the page's size.
    constexpr int kTabsTop = 56;
    SerwisPageControl->SetBounds(0, kTabsTop, service->GetWidth(),
                                 std::max(0, service->GetHeight() - kTabsTop - SerwisStatusBar->GetHeight()));
    SerwisPageControl->SetAnchors(akLeft | akTop | akRight | akBottom);

    // The link and its commands outlive this window: what they call here
    // does nothing once it has gone (both run on the window thread).
    std::weak_ptr<int> alive = connectionLife_;
    TConnectionCommands& c = shell_.Connection();
    c.ControlsChanged = [this, alive] {
        if (!alive.expired()) ShowConnectionControls();
    };
    c.ClearConnectionList = [this, alive] {
        if (alive.expired()) return;
        if (SerwisPolaczenieListBox) SerwisPolaczenieListBox->Items().Clear();
        else connectionLinesKept_.clear();
    };
    THeadLink& link = shell_.Link();
    c.StopSignalAndMeteoThreads = [&link] {
        link.Signal.ZatrzymajOdczytSygnalu();
        link.Meteo.ZatrzymajOdczytMeteo();
    };
    // The connection's attempts show where the start-up's status does (the
    // intro page's status line, an open configuration dialog) and on the
    // splash screen while it is up.
    c.ShowAttempt = [this, alive](const std::string& text) {
        if (alive.expired()) return;
        ShowStartupStatus(text);
        if (TSplashScreen* splash = shell_.Splash()) splash->SplashWstepLabel->SetCaption(text);
    };
    auto listLine = [this, alive](const std::string& line) {
        if (!alive.expired()) AddConnectionListLine(line);
    };
    link.Connection.ShowConnectionListLine = listLine;
    link.Receive.Display.ShowConnectionListLine = listLine;
    WireConnectionTimers();
    ShowConnectionControls();
}

void TMainForm::BuildConnectionTab() {
    // The first of the service page's tabs, made with the page.
    SerwisPolaczenieTabSheet = new TTabSheet(this);
    SerwisPolaczenieTabSheet->SetName("SerwisPolaczenieTabSheet");
    SerwisPolaczenieTabSheet->SetPageControl(SerwisPageControl);
    SerwisPolaczenieTabSheet->SetCaption("Po\u0142\u0105czenie");
    SerwisPageControl->SetActivePage(SerwisPolaczenieTabSheet);

    TTabSheet* tab = SerwisPolaczenieTabSheet;
    auto radio = [&](const char* name, const char* caption, int top) {
        auto* r = MakeControl<TRadioButton>(this, tab, name, 16, top, 140, 20);
        r->SetCaption(caption);
        return r;
    };
    SerwisPolaczenieUSBRadioButton = radio("SerwisPolaczenieUSBRadioButton", "USB", 16);
    SerwisPolaczenieRSRadioButton = radio("SerwisPolaczenieRSRadioButton", "RS / Bluetooth", 40);
    SerwisPolaczenieSymulatorRadioButton = radio("SerwisPolaczenieSymulatorRadioButton", "Symulator", 64);
    SerwisPolaczenieWLANButton = radio("SerwisPolaczenieWLANButton", "WLAN", 88);
    SerwisPolaczeniePortComboBox = MakeControl<TComboBox>(this, tab, "SerwisPolaczeniePortComboBox", 168, 16, 260, 24);
    SerwisPolaczeniePortComboBox->SetStyle(csDropDownList);
    SerwisPolaczenieSzukajButton = MakeControl<TButton>(this, tab, "SerwisPolaczenieSzukajButton", 436, 14, 100, 28);
    SerwisPolaczenieSzukajButton->SetCaption("Szukaj");
    SerwisPolaczeniePolaczButton = MakeControl<TButton>(this, tab, "SerwisPolaczeniePolaczButton", 168, 52, 100, 28);
    SerwisPolaczeniePolaczButton->SetCaption("Po\u0142\u0105cz");
    SerwisPolaczenieRozlaczButton = MakeControl<TButton>(this, tab, "SerwisPolaczenieRozlaczButton", 276, 52, 100, 28);
    SerwisPolaczenieRozlaczButton->SetCaption("Roz\u0142\u0105cz");
    SerwisPolaczenieResetButton = MakeControl<TButton>(this, tab, "SerwisPolaczenieResetButton", 384, 52, 100, 28);
    SerwisPolaczenieResetButton->SetCaption("Reset");
    LadowanieProgramuButton = MakeControl<TButton>(this, tab, "LadowanieProgramuButton", 492, 52, 160, 28);
    LadowanieProgramuButton->SetCaption("\u0141adowanie programu");
    SerwisPolaczenieProgressBar =
        MakeControl<TGradientProgressBar>(this, tab, "SerwisPolaczenieProgressBar", 168, 90, 484, 16);
    SerwisPolaczenieProgressBar->SetMin(0);
    SerwisPolaczenieProgressBar->SetMax(100);
    // The start-up's progress, which the intro page's bar always shows too.
    SerwisPolaczenieProgressBar->SetPosition(WstepProgressBar->GetPosition());
    SerwisPolaczenieListBox = MakeControl<TListBox>(this, tab, "SerwisPolaczenieListBox", 16, 116, 636, 300);
    for (const std::string& line : std::exchange(connectionLinesKept_, {}))
        AddBoundedListLine(*SerwisPolaczenieListBox, line, kConnectionListBound);

    auto on = [this](TButtonControl* b, std::function<void()> f) {
        b->OnClick = [this, f = std::move(f)](TObject&) {
            if (!showingConnection_) f();
        };
    };
    on(SerwisPolaczeniePolaczButton, [this] { shell_.LinkActions().Connect(); });
    on(SerwisPolaczenieRozlaczButton, [this] {
        // The start-up writes to the link itself: it ends first.
        shell_.Link().Startup.Stop();
        shell_.Connection().DisconnectClick();
    });
    on(SerwisPolaczenieResetButton, [this] { shell_.Connection().ResetClick(); });
    on(SerwisPolaczenieSzukajButton, [this] { shell_.Connection().SearchClick(); });
    on(LadowanieProgramuButton, [this] { shell_.LinkActions().StartHeadStartup(); });
    const std::pair<TRadioButton*, int> radios[] = {{SerwisPolaczenieUSBRadioButton, lcUsb},
                                                    {SerwisPolaczenieRSRadioButton, lcBluetooth},
                                                    {SerwisPolaczenieSymulatorRadioButton, lcSimulator},
                                                    {SerwisPolaczenieWLANButton, lcWlan}};
    for (const auto& [button, choice] : radios) {
        const int ch = choice;
        on(button, [this, ch] { shell_.Connection().LinkChoiceClick(ch); });
    }
    SerwisPolaczeniePortComboBox->OnChange = [this](TObject&) {
        if (!showingConnection_)
            shell_.Connection().ServiceDeviceList.ItemIndex = SerwisPolaczeniePortComboBox->GetItemIndex();
    };
    // The commands' state as it is; the status bar, the window's, keeps the
    // last text it was given.
    const TValueScope showing(showingConnection_, true);
    ShowConnectionTab(*this, shell_.Connection());
}

void TMainForm::WireConnectionTimers() {
    Timer("TypPolaczeniaTimer")->OnTimer = [this](TObject& s) { TypPolaczeniaTimerTimer(s); };
    Timer("PolaczenieTimer")->OnTimer = [this](TObject& s) { PolaczenieTimerTimer(s); };
    Timer("MikroSekundaTimer")->OnTimer = [this](TObject& s) {
        const bool changed = OnAveragingTimer && OnAveragingTimer();
        if (!changed && !shell_.Link().State.LinkConnected)
            if (auto* t = dynamic_cast<TTimer*>(&s)) t->SetEnabled(false);
    };
    // The connection's local waits end by their own time-out; this timer
    // keeps no handler.
    Timer("btConnectionTimer")->OnTimer = nullptr;
}

void TMainForm::ArmIdleTimers() {
    if (TTimer* t = Timer("MikroSekundaTimer")) t->SetEnabled(true);
    if (serviceTools_) serviceTools_->ArmChartTimer();
}

TTimer* TMainForm::Timer(std::string_view name) const {
    for (TTimer* t : Timers)
        if (t->GetName() == name) return t;
    return nullptr;
}

void TMainForm::ShowConnectionControls() {
    const TConnectionCommands& c = shell_.Connection();
    TValueScope showing(showingConnection_, true);
    SerwisStatusBar->SetSimpleText(c.Controls.StatusBarText);
    ArmIdleTimers();
    // The tab, made with the service page, shows the commands' state then.
    if (SerwisPolaczenieTabSheet) ShowConnectionTab(*this, c);
}

void TMainForm::AddConnectionListLine(const std::string& line) {
    if (SerwisPolaczenieListBox) return AddBoundedListLine(*SerwisPolaczenieListBox, line, kConnectionListBound);
    TKeptLines kept{connectionLinesKept_};
    AddBoundedLine(kept, line, kConnectionListBound);
}

void TMainForm::TypPolaczeniaTimerTimer(TObject&) {
    // A quiet link is asked for a sign of life; a silent one is lost (and
    // its loss shown through OnLinkLost).
    shell_.Link().WatchLink();
    ShowLinkCondition();
    const THeadLink& link = shell_.Link();
    // The colour steps from the one the label has (one set elsewhere stays).
    TConnectionLabel label{TypPolaczeniaLabel->GetCaption(),
                           static_cast<uint32_t>(TypPolaczeniaLabel->Font().GetColor())};
    const int page = MainNotebook->GetPageIndex();
    const std::string bar =
        TypPolaczeniaTimerTick(link.State, [this](const std::string& key) { return Text(key.c_str()); }, label,
                               link.Acquisition.DeviceState.load(), page, state_.Fields.StatusBlinkPhase);
    TypPolaczeniaLabel->SetCaption(label.Text);
    TypPolaczeniaLabel->Font().SetColor(static_cast<TColor>(label.Color));
    // The tick names the shown page's device-state bar when it blinks.
    if (!bar.empty())
        if (TStatusBar* b = StateStatusBar(page)) b->Repaint();
}

void TMainForm::ShowLinkCondition() {
    const TLinkCondition condition = shell_.Link().Condition();
    if (stateBarHandlers_)
        for (TStatusBar* bar : stateBars_)
            if (bar) stateBarHandlers_->RepaintIfChanged(*bar);
    // A page not made yet has nothing to show.
    if (readoutPage_) readoutPage_->ShowReadingLive(condition);
    // A loss replaces the status line ("System ready" no more) and an open
    // configuration dialog's state text; the next connection writes them again.
    if (condition == TLinkCondition::Lost && shownCondition_ != TLinkCondition::Lost)
        ShowStartupStatus([this] { return Text(LinkConditionKey(TLinkCondition::Lost)); });
    // An open configuration dialog offers Reconnect once the link drops.
    if (condition != shownCondition_ && configurationDialogs_) configurationDialogs_->FollowLink();
    shownCondition_ = condition;
}

void TMainForm::PolaczenieTimerTimer(TObject& sender) {
    // One-shot; off before the connection, whose local waits run timers.
    if (auto* t = dynamic_cast<TTimer*>(&sender)) t->SetEnabled(false);
    shell_.Connection().PolaczenieTimer();
}

// ---- service page: head settings, registers and tables --------------------------

void TMainForm::BuildServicePage() {
    TServicePageContext c;
    c.WyslijRamke = [this](int group, int command, int p1, int p2) {
        if (!showingReadSettings_) shell_.Link().Send.WyslijRamke(group, command, p1, p2);
    };
    c.SendConfirmed = [this](const TServiceFrames& frames, std::function<void(TSendOutcome)> done) {
        if (showingReadSettings_) return;
        std::vector<TCommandSpec> specs;
        for (const TServiceFrame& f : frames) specs.push_back({f.Group, f.Command, f.P1, f.P2});
        shell_.Link().Send.SendConfirmed(specs, std::move(done));
    };
    c.ShowError = [this](const std::string& text) {
        shell_.Dialogs().MessageBox(text, Text("ErrInfo"), TMsgButtons::OK, TMsgIcon::Error);
    };
    c.Text = [this](const std::string& key) { return Text(key.c_str()); };
    c.Operations = [this]() -> IModeOperations& { return ModeOperations(); };
    c.PageBeforeService = [this] { return state_.Fields.PageBeforeService; };
    // The report's button notebook comes with the report page.
    c.ReportShowsSecondPage = [] { return false; };
    c.ShowMenu = [this] { ShowMenuPage(); };
    c.RunOpen = [this] { return MeasurementOpen(); };
    c.ShowPageAsLeft = [this](int page) { SetProgramMode(page); };
    c.TakeHeadStartedHere = [this] { return std::exchange(headStartedOnServicePage_, false); };
    c.HeadStartedUnder = [this](int page) { HeadStartedUnder(page); };
    c.Exit = [this] { MenuKoniecBitBtn->Click(); };
    c.LoadSettings = [this] {
        TSettingsModel& settings = shell_.Settings;
        settings.LoadSettings(shell_.Paths());
        state_.ReloadSettings(settings, ModeOperations().RunHeld());
        ShowMenuSettings();
        shell_.Link().Acquisition.MirrorModes(state_.Modes);
        shell_.SettingsChanged();
        ShowServiceSettings();
        TMessageBoxes(shell_.Dialogs(), shell_.Language()).ShowSettingsNotRead(settings.LastFileProblem());
    };
    c.SaveSettings = [this] {
        const TSettingsModel::TFileProblem problem =
            WriteSettings(SettingsFileName(shell_.Paths()), TargetPointsFileName(shell_.Paths()));
        TMessageBoxes(shell_.Dialogs(), shell_.Language()).ShowSettingsNotWritten(problem);
    };
    c.WirelessMeteo = [this] { return shell_.Link().State.WirelessMeteo.load(); };
    c.StartMeteo = [this] { shell_.Link().Meteo.UruchomOdczytMeteo(); };
    c.StopMeteo = [this] { shell_.Link().Meteo.ZatrzymajOdczytMeteo(); };
    c.MeteoTables = [this] {
        const TLinkState& st = shell_.Link().State;
        TMeteoTablesView v;
        for (size_t i = 0; i < v.Resistance.size(); ++i)
            for (size_t k = 0; k < 8; ++k)
                v.Resistance[i][k] = {st.MeteoResistanceTables[i][k].X, st.MeteoResistanceTables[i][k].Y};
        for (size_t i = 0; i < v.Adc.size(); ++i)
            for (size_t k = 0; k < 8; ++k) v.Adc[i][k] = {st.MeteoAdcTables[i][k].X, st.MeteoAdcTables[i][k].Y};
        return v;
    };
    const auto makeChart = PageChartMaker(false);
    c.MakeChart = makeChart;
    servicePage_ =
        std::make_unique<TServicePage>(this, *MainNotebook->Page(pgService), *SerwisPageControl, std::move(c));
    servicePage_->ApplyIndicatorLimits = [this](int32_t min, int32_t max) {
        indicatorLimits_ = {min, max};
        serviceOtherPages_->ApplyIndicatorLimits(min, max);
    };
    // Its texts made from language keys follow the language.
    SetLanguageTexts(servicePage_.get(), [this] { servicePage_->ShowScrollBarTexts(); });
    servicePage_->OnSettingsChanged = [this](const TServiceSettingsView& v) {
        TSettingsModel& st = shell_.Settings;
        st.MeteoAveraging = v.MeteoAveraging;
        st.MeteoAveragingPosition = v.MeteoAveragingPosition;
        st.MotionDetection = v.MotionDetection;
        st.XYAveraging = v.XYAveraging;
        st.DistanceFilter = v.DistanceFilter;
        st.VelocityFilter = v.VelocityFilter;
        st.SignalLevelIgnore = v.SignalLevelIgnore;
        st.OverspeedFlagIgnore = v.OverspeedFlagIgnore;
        shell_.SettingsChanged();
    };
}

void TMainForm::ShowLateServicePage() {
    // In the order start-up gave them: the head's limits, the settings read,
    // then what the head and the rotary link reported meanwhile.
    // The scroll bars as the window's creation left them, then at the
    // limits the head reported since (the bars' ranges follow each other).
    const std::pair<int32_t, int32_t> limits = indicatorLimits_;
    servicePage_->LoadIndicatorScrollBars(servicePage_->IndicatorMin(), servicePage_->IndicatorMax());
    if (limits != indicatorLimits_) servicePage_->LoadIndicatorScrollBars(limits.first, limits.second);
    if (settingsRead_) {
        const TValueScope quiet(showingReadSettings_, true);
        ShowServiceSettings();
    }
    for (const auto& [kind, show] : std::exchange(serviceDisplaysKept_, {})) show(*servicePage_);
}

void TMainForm::ShowOnServicePage(std::string_view kind, std::function<void(TServicePage&)> show) {
    if (servicePage_) return show(*servicePage_);
    std::erase_if(serviceDisplaysKept_, [kind](const auto& kept) { return kept.first == kind; });
    serviceDisplaysKept_.emplace_back(kind, std::move(show));
}

void TMainForm::BuildServiceOtherPages() {
    TOtherPagesContext o;
    // The readout page's alignment controls are attached when it is made.
    o.MenuSerialLabel = MenuWersjaSNSystemLabel;
    // The positioning and FFT pages are made later, and may be made again.
    o.LevelBars = [this] {
        std::vector<TGradientProgressBar*> bars;
        if (readoutPage_) {
            bars.push_back(readoutPage_->LinioweWyswietlaczPoziomGradientProgressBar);
            bars.push_back(readoutPage_->LinioweKomunikatGradientProgressBar);
        }
        if (positioningPage_) bars.push_back(positioningPage_->LevelBar);
        if (fftPage_) bars.push_back(fftPage_->FFTWyswietlaczPoziomGradientProgressBar);
        return bars;
    };
    // The table's state field is page 3's: a reply before its first visit makes it.
    o.RotaryStateField = [this]() -> TEdit* {
        const TPositioningPageForm* page = PositioningWindow();
        return page ? page->RotaryStateEdit : nullptr;
    };
    o.WyslijRamke = [this](int group, int command, int p1, int p2) {
        shell_.Link().Send.WyslijRamke(group, command, p1, p2);
    };
    o.Text = [this](const std::string& key) { return Text(key.c_str()); };
    o.BeamScales = [this] {
        const TLinkState& st = shell_.Link().State;
        return std::pair<double, double>{st.BeamScaleX, st.BeamScaleY};
    };
    serviceOtherPages_ = std::make_unique<TServiceOtherPages>(std::move(o));
    // As at the window's creation: the limits the head has not reported yet.
    serviceOtherPages_->ApplyIndicatorLimits(indicatorLimits_.first, indicatorLimits_.second);
    WireServiceDisplays();
}

void TMainForm::ShowServiceSettings() {
    if (!servicePage_) return;
    const TSettingsModel& st = shell_.Settings;
    TServiceSettingsView v;
    v.MeteoAveraging = st.MeteoAveraging;
    v.MeteoAveragingPosition = st.MeteoAveragingPosition;
    v.MotionDetection = st.MotionDetection;
    v.XYAveraging = st.XYAveraging;
    v.DistanceFilter = st.DistanceFilter;
    v.VelocityFilter = st.VelocityFilter;
    v.SignalLevelIgnore = st.SignalLevelIgnore;
    v.OverspeedFlagIgnore = st.OverspeedFlagIgnore;
    servicePage_->ShowSettings(v);
}

void TMainForm::ShowServiceStatus(const std::string& text) { SerwisStatusBar->SetSimpleText(text); }

void TMainForm::WireServiceDisplays() {
    // The receive thread hands the values over by synchronized calls; the
    // link outlives this window, so each call checks that it is still here.
    // The hooks are all set now, before the link runs; a value for the
    // service page before its first visit waits for it.
    std::weak_ptr<int> alive = connectionLife_;
    TReceiveDisplay& d = shell_.Link().Receive.Display;
    auto guard = [this, alive](std::string_view kind, auto f) {
        return [this, alive, kind, f](const auto&... args) {
            if (!alive.expired()) ShowOnServicePage(kind, [f, args...](TServicePage& p) { f(p, args...); });
        };
    };
    d.ShowRegisterValues =
        guard("registers", [](TServicePage& p, const std::array<uint16_t, 4>& v) { p.ShowRegisterValues(v); });
    d.ShowConverterSettings =
        guard("converter settings", [](TServicePage& p, const TConverterSettings& s) { p.ShowConverterSettings(s); });
    d.ShowZnrHeadSettings =
        guard("ZNR settings", [](TServicePage& p, const std::array<uint16_t, 4>& v) { p.ShowZnrHeadSettings(v); });
    // The phase chart's points answer its start on the page: none come before it is made.
    d.AddPhaseChartPoints = [this, alive](const std::array<TPhasePoint, 3>& points) {
        if (!alive.expired() && servicePage_) servicePage_->AddPhaseChartPoints(points);
    };
    d.ShowPhase = guard("phase", [](TServicePage& p, uint16_t v) { p.ShowPhase(v); });
    d.ShowBeamReadings = guard("beam readings", [](TServicePage& p, const TBeamReadings& r) { p.ShowBeamReadings(r); });
    d.SetPointNumber = guard("point number", [](TServicePage& p, uint8_t n) { p.SetPointNumber(n); });
    d.ShowReadTable = guard("read table", [](TServicePage& p, const std::array<int16_t, 6>& v) { p.ShowReadTable(v); });
    d.ShowXyzReadings =
        guard("XYZ readings", [](TServicePage& p, const std::array<uint16_t, 3>& raw, double rotation, double tilt) {
            p.ShowXyzReadings(raw, rotation, tilt);
        });
    d.ShowXyzLimits = guard(
        "XYZ limits", [](TServicePage& p, const std::array<uint16_t, 3>& low, const std::array<uint16_t, 3>& high) {
            p.ShowXyzLimits(low, high);
        });
    d.ShowWavelength = guard("wavelength", [](TServicePage& p, double nm) { p.ShowWavelength(nm); });
    d.ShowBeamParameters = guard("beam parameters", [](TServicePage& p, double sx, double sy, int32_t ox, int32_t oy) {
        p.ShowBeamParameters(sx, sy, ox, oy);
    });
    d.ShowConverterSerial =
        guard("converter serial", [](TServicePage& p, uint32_t serial) { p.ShowConverterSerial(serial); });
    d.ShowSystemVersion = guard("system version", [](TServicePage& p, uint16_t v) { p.ShowSystemVersion(v); });
    d.ShowConverterVersion = guard("converter version", [](TServicePage& p, uint16_t v) { p.ShowConverterVersion(v); });
    d.ShowProcessorVersion = guard("processor version", [](TServicePage& p, uint16_t v) { p.ShowProcessorVersion(v); });
    // The limits live in the window: the page's scroll bars show them when it is made.
    d.LoadIndicatorLimits = [this, alive](int32_t min, int32_t max) {
        if (alive.expired()) return;
        if (servicePage_) return servicePage_->LoadIndicatorScrollBars(min, max);
        indicatorLimits_ = {min, max};
        serviceOtherPages_->ApplyIndicatorLimits(min, max);
    };
    TServiceOtherPages* other = serviceOtherPages_.get();
    auto guardOther = [alive, other](auto f) {
        return [alive, other, f](const auto&... args) {
            if (!alive.expired()) f(*other, args...);
        };
    };
    d.UpdateAlignmentChart =
        guardOther([](TServiceOtherPages& o, const TBeamReadings& r) { o.UpdateAlignmentChart(r); });
    d.ShowHeadTilt =
        guardOther([](TServiceOtherPages& o, double rotation, double tilt) { o.ShowHeadTilt(rotation, tilt); });
    d.ShowHeadSerial = [this, alive, other](int32_t serial) {
        if (alive.expired()) return;
        ShowOnServicePage("head serial", [serial](TServicePage& p) { p.ShowHeadSerial(serial); });
        other->ShowMenuSerial(serial);
    };
    d.ShowRotaryState =
        guardOther([](TServiceOtherPages& o, uint8_t state, uint16_t code) { o.ShowRotaryState(state, code); });
}

}  // namespace qmx
