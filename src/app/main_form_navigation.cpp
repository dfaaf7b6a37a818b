// The main window's navigation: the mode buttons and menu page, the menus'
// states, the keys, and the layout the resizer leaves to it.
#include "app/main_form.h"
#include "core/message_boxes.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <system_error>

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

namespace {

// Opens the help file.
constexpr uint16_t kHelpKey = 0x70;  // F1

}  // namespace

// ---- navigation: mode buttons, menus, keys, layout --------------------------------

void TMainForm::BuildNavigation() {
    TPage* menu = MainNotebook->Page(pgMenu);
    // pictures: the designed size of the logo, which the picture keeps.
    MenuImage = MakeControl<TImage>(this, menu, "MenuImage", 16, 8, 240, 72);
    MenuNazwaLabel = MakeControl<TLabel>(this, menu, "MenuNazwaLabel", 16, 88, 768, 24);
    RotaryBitBtn = MakeControl<TBitBtn>(this, menu, "RotaryBitBtn", 604, 120, 170, 120);
    RotaryBitBtn->SetCaption("Pozycjonowanie k\u0105towe");
    StrzalkaLewoBitBtn = MakeControl<TBitBtn>(this, menu, "StrzalkaLewoBitBtn", 16, 260, 60, 90);
    StrzalkaLewoBitBtn->SetCaption("<");
    StrzalkaPrawoBitBtn = MakeControl<TBitBtn>(this, menu, "StrzalkaPrawoBitBtn", 528, 260, 60, 90);
    StrzalkaPrawoBitBtn->SetCaption(">");
    MenuKonfiguracjaBitBtn = MakeControl<TBitBtn>(this, menu, "MenuKonfiguracjaBitBtn", 590, 350, 160, 40);
    MenuKonfiguracjaBitBtn->SetCaption("Konfiguracja");
    const char* stripCaptions[] = {"Pr\u0119dko\u015B\u0107",
                                   "FFT",
                                   "Dynamika",
                                   "P\u0142asko\u015B\u0107",
                                   "R\u00F3wnoleg\u0142o\u015B\u0107",
                                   "Prostopad\u0142o\u015B\u0107",
                                   "Pitch/Yaw",
                                   "MPS",
                                   "Ko\u0142owo\u015B\u0107"};
    modeButtons_ = {MenuLinioweBitBtn, MenuPozycjonowanieBitBtn, MenuProstoliniowoscBitBtn, RotaryBitBtn};
    constexpr size_t firstOfStrip = static_cast<size_t>(TModeButton::Velocity);
    for (size_t i = 0; i < kCarouselButtons.size(); ++i) {
        const std::string name(kCarouselButtons[i]);
        TBitBtn* b = MakeControl<TBitBtn>(this, menu, name.c_str(), 84 + static_cast<int>(i) * 148, 260, 140, 90);
        b->SetCaption(stripCaptions[i]);
        modeButtons_[firstOfStrip + i] = b;
    }
    for (size_t i = 0; i < modeButtons_.size(); ++i) {
        const auto button = static_cast<TModeButton>(i);
        modeButtons_[i]->OnClick = [this, button](TObject&) { ModeOperations().ModeButtonClick(button); };
    }
    StrzalkaLewoBitBtn->OnClick = [this](TObject&) {
        state_.Fields.MenuCarouselPos = StrzalkaLewoPos(state_.Fields.MenuCarouselPos);
        MenuPanelResize();
    };
    StrzalkaPrawoBitBtn->OnClick = [this](TObject&) {
        state_.Fields.MenuCarouselPos = StrzalkaPrawoPos(state_.Fields.MenuCarouselPos);
        MenuPanelResize();
    };
    MenuKonfiguracjaBitBtn->OnClick = [this](TObject&) { ModeDialogs().Configuration->ShowConfigurationDialog(); };

    // Menu commands that only forward.
    auto on = [this](const char* name, std::function<void()> f) {
        MenuItem(name)->OnClick = [f = std::move(f)](TObject&) { f(); };
    };
    on("KonfiguracjaMenuItem", [this] { ModeDialogs().Configuration->ShowConfigurationDialog(); });
    // An edit of the header makes the held run unsaved until it is written.
    on("DaneMaszynyMenuItem", [this] { FileCommands().EditMachineData(); });
    on("DopuszczalneBledyMaszynMenuItem", [this] {
        // The dialog opens at the report page's standard.
        TPositioningReportForm* report = PositioningReportWindow();
        ModeDialogs().MachineData->ShowMachineErrorsDialog(report ? report->StandardLists[0]->GetItemIndex() : 0);
        ReadMachineNames();
        PageFace(pgPositioningReport).MenuCommand(TPageCommand::EvaluateAgainstStandards);
    });
    on("TabelaPomiarowMenuItem", [this] {
        const int page = MainNotebook->GetPageIndex();
        if (IsPositioningPage(page)) PageFace(pgPositioningTable).Enter(true);
        if (page >= pgStraightness && page <= pgStraightnessTable) PageFace(pgStraightnessTable).Enter(true);
    });
    on("PunktyPozycjonowaniaMenuItem", [this] {
        PageFace(pgPositioning).MenuCommand(TPageCommand::TargetPoints);
        if (OnUpdateStatusInfo) OnUpdateStatusInfo();
    });
    // The positioning menu's items write their field into the configuration
    // in force (the rotary one in rotary mode), so the operator's choice
    // outlives the configuration dialog's Apply.
    auto intoConfig = [this](std::string_view item) {
        TSettingsValues& v = shell_.Settings;
        TWindowPositioningMenu menu(*this);
        TakePositioningMenuClick(item, menu,
                                 state_.Modes.RotaryMode ? v.RotaryPositioningConfig : v.LinearPositioningConfig);
    };
    auto statusInfo = [this] {
        if (OnUpdateStatusInfo) OnUpdateStatusInfo();
    };
    // "Punkty z listy": the list comes from the target points dialog (the
    // radio item is checked by the click; the dialog always counts as shown).
    on("PunktyListaMenuItem", [this, intoConfig, statusInfo] {
        PageFace(pgPositioning).MenuCommand(TPageCommand::TargetPoints);
        UpdateMenus();
        intoConfig("PunktyListaMenuItem");
        statusInfo();
    });
    on("PunktyAutomatycznieMenuItem", [this, intoConfig, statusInfo] {
        UpdateMenus();
        intoConfig("PunktyAutomatycznieMenuItem");
        statusInfo();
    });
    on("StopCyklMenuItem", [intoConfig, statusInfo] {
        intoConfig("StopCyklMenuItem");
        statusInfo();
    });
    for (const char* item : {"KorekcjaWartosciMenuItem", "AutomatycznaZmianaZnakuMenuItem", "KasujNajazdMenuItem"})
        on(item, [intoConfig, item] { intoConfig(item); });
    on("DlugoscPodstawkaMenuItem", [this] {
        ModeDialogs().MachineData->ShowDlugoscPodstawkaForm();
        if (OnUpdateStatusInfo) OnUpdateStatusInfo();
    });
    measuringBar_.BoxShown = [this] {
        const TMenuItem* item = MenuItem("PozycjaKursorMenuItem");
        return item && item->GetChecked();
    };
    aboutForm_ = std::make_unique<TAboutFormSlot>(shell_.App(), shell_.Language(), MenuWersjaLabel, MenuFirmaLabel,
                                                  TWebAddressOpener{}, [this](TImage& image, const std::string& name) {
                                                      if (LoadPicture) LoadPicture(image, name);
                                                  });
    ModeDialogs().About = aboutForm_.get();
    on("OProgramieMenuItem", [this] { ModeDialogs().About->ShowAboutForm(); });
    for (const char* acceptance :
         {"AutomatyczneZaliczenieMenuItem", "CzasoweZaliczenieMenuItem", "ReczneZaliczenieMenuItem"})
        on(acceptance, [this, intoConfig, statusInfo, acceptance] {
            UpdateAcceptanceControls();
            intoConfig(acceptance);
            statusInfo();
        });

    MakeKeyHandler();
    OnKeyDown = [this](TObject& s, uint16_t& key, TShiftState shift) { FormKeyDown(s, key, shift); };
    // The layout as designed (800 × 600) is captured when the window is
    // created; from then on every resize scales it.
    FormResizer = new TFormResizer(this);
    FormResizer->SetName("FormResizer");
    FormResizer->ResizeFonts = true;
    FormResizer->MinFontSize = 8;
    FormResizer->MaxFontSize = 120;
    FormResizer->EnforceMinSize = true;
    FormResizer->OnPostResize = [this](TObject& s, TControl* c, double hr, double wr) {
        FormResizerPostResize(s, c, hr, wr);
    };
    OnResize = [this](TObject& s) { FormResize(s); };
    // Whether the window is the active one (the measuring bar draws only then).
    OnActivate = [this](TObject&) { state_.Fields.WindowActive = true; };
    OnDeactivate = [this](TObject&) { state_.Fields.WindowActive = false; };
    // What every mode button sets up alike, before the page's face hears it.
    pageFaces_.OnModeButton = [this](TModeButton button) {
        SetUpModeButton(state_, button);
        // No run in progress.
        state_.Modes.Run.Set(false);
        // The new run has no file yet.
        state_.Fields.CurrentFileName.clear();
    };
    pageFaces_.OnRefusedRead = [this](const std::string& fileName) { SayPageCannotRead(fileName); };
    absentFaces_.OnRefusedRead = pageFaces_.OnRefusedRead;
    // ---- machine data: its three dialogs ----
    machineDialogs_ = std::make_unique<TMachineDataDialogs>(TMachineDialogContext{
        shell_.App(), shell_.Language(), shell_.Dialogs(), state_.Fields, state_.HeldRun(), shell_.Settings.BaseLength,
        [this] { return shell_.Settings.Units; }, &shell_.MachineTables()});
    modeDialogs_.MachineData = machineDialogs_.get();
    // ---- routes: the route dialog ----
    routeDialogs_ = std::make_unique<TRouteDialogs>(
        TRouteDialogContext{shell_.App(), shell_.Language(), shell_.Dialogs(), state_.Fields, routeReportSwitch_,
                            [this] { return state_.Fields.ModeFolders[0]; }});
    modeDialogs_.Routes = routeDialogs_.get();
    UpdateAcceptanceControls();
    // ---- run flag: a run the device check ends (the one flag, cleared
    // there) is finished and told, and no longer offers point acceptance ----
    shell_.Link().Signal.Display.RunStopped = [this](uint8_t cause) { FinishRunCutByHead(cause); };
}

void TMainForm::SayPageCannotRead(const std::string& fileName) {
    shell_.Dialogs().MessageBox(FillLanguagePattern(Text("InfoStronaNiegotowa"), {fileName}), ProgramCaption(),
                                TMsgButtons::OK, TMsgIcon::Information);
}

void TMainForm::MakeKeyHandler() {
    keys_ = std::make_unique<TMainKeyHandler>(pageFaces_, [this] { OpenServicePage(); });
    keys_->ServiceCode.SetStoredHash(shell_.Settings.ServiceCode);
    // A candidate's hash takes tens of milliseconds: never on the window thread.
    IDispatcher& dispatcher = shell_.App().Dispatcher();
    keys_->CheckCodeInBackground([&dispatcher](std::function<void()> fn) { dispatcher.Post(std::move(fn)); });
}

bool TMainForm::CheckingServiceCode() const { return keys_ && keys_->CheckingCode(); }

TMenuItem* TMainForm::MenuItem(std::string_view name) const {
    if (const auto made = menuItems_.find(name); made != menuItems_.end()) return made->second;
    return ChartAxisItem(name);
}

TMenuItem* TMainForm::ChartAxisItem(std::string_view name) const {
    const bool liveItem = name == "PozycjonowanieDystansMenuItem" || name == "PozycjonowanieNumerPunktuMenuItem";
    const TPositioningPageForm* live = positioningPage_ || !lookupMakesPages_ || !liveItem
        ? positioningPage_.get()
        : MadePage(pgPositioning).positioningPage_.get();
    // The report page's items, asked for, make the page (but not while the
    // settings are shown on the items made by now).
    const TPositioningReportForm* report = positioningReportPage_ || !lookupMakesPages_ || !name.starts_with("PozycjonowanieRaport")
        ? positioningReportPage_.get()
        : MadePage(pgPositioningReport).positioningReportPage_.get();
    const TVelocityPageWindow* velocity = velocityPage_ || !lookupMakesPages_ || !name.starts_with("Predkosc")
        ? velocityPage_.get()
        : MadePage(pgVelocity).velocityPage_.get();
    const TStraightnessPageWindow* straightness =
        straightnessPage_ || !lookupMakesPages_ || !name.starts_with("Prostoliniowosc")
        ? straightnessPage_.get()
        : MadePage(pgStraightness).straightnessPage_.get();
    const std::pair<std::string_view, TMenuItem*> items[] = {
        {"PozycjonowanieDystansMenuItem", live ? live->DistanceItem : nullptr},
        {"PozycjonowanieNumerPunktuMenuItem", live ? live->PointNumberItem : nullptr},
        {"PozycjonowanieRaportDystansMenuItem", report ? report->DistanceItem : nullptr},
        {"PozycjonowanieRaportNumerPunktuMenuItem", report ? report->PointNumberItem : nullptr},
        {"PredkoscCzasMenuItem", velocity ? velocity->PredkoscCzasMenuItem : nullptr},
        {"PredkoscNumerPunktuMenuItem", velocity ? velocity->PredkoscNumerPunktuMenuItem : nullptr},
        {"ProstoliniowoscPionowyDystansMenuItem", straightness ? straightness->DystansMenuItems[0] : nullptr},
        {"ProstoliniowoscPionowyNumerPunktuMenuItem", straightness ? straightness->NumerPunktuMenuItems[0] : nullptr},
        {"ProstoliniowoscPoziomyDystansMenuItem", straightness ? straightness->DystansMenuItems[1] : nullptr},
        {"ProstoliniowoscPoziomyNumerPunktuMenuItem", straightness ? straightness->NumerPunktuMenuItems[1] : nullptr},
    };
    // The FFT page's items: asked for, they make the page (but not while the
    // settings are shown on the items made by now).
    if (name == "FFTCzasMenuItem" || name == "FFTCzasNumerPunktuMenuItem") {
        const TFFTPageWindow* fft = fftPage_ || !lookupMakesPages_ ? fftPage_.get() : MadePage(pgFFT).fftPage_.get();
        if (!fft) return nullptr;
        return name == "FFTCzasMenuItem" ? fft->FFTCzasMenuItem : fft->FFTCzasNumerPunktuMenuItem;
    }
    for (const auto& [itemName, item] : items)
        if (itemName == name) return item;
    return nullptr;
}

void TMainForm::PullMenuStates() {
    menuModel_.ForEach([this](TMenuEntry& e) {
        if (const TMenuItem* item = MenuItem(e.Name)) {
            e.Visible = item->GetVisible();
            e.Enabled = item->GetEnabled();
            e.Checked = item->GetChecked();
        }
    });
}

void TMainForm::PushMenuStates() {
    menuModel_.ForEach([this](TMenuEntry& e) {
        TMenuItem* item = MenuItem(e.Name);
        if (!item) return;
        if (e.Name.rfind("Plik", 0) == 0 && e.Name.find("MainMenu") != std::string::npos) {
            item->SetCaption(e.Caption);
            item->SetHint(e.Hint);
        }
        item->SetVisible(e.Visible);
        item->SetEnabled(e.Enabled);
        item->SetChecked(e.Checked);
    });
}

void TMainForm::ShowMenuSettings() {
    PullMenuStates();
    ShowSettingsInMenu(shell_.Settings, menuModel_);
    PushMenuStates();
    ShowChartAxisSettings();
}

void TMainForm::ShowChartAxisSettings() {
    // The items of the pages made by now; a page made later is given them then.
    const TValueScope madeOnly(lookupMakesPages_, false);
    TSettingsData& settings = shell_.Settings;
    for (const TChartAxisSwitch& s : ChartAxisSwitches()) {
        TMenuItem* item = MenuItem(s.Item);
        TMenuItem* other = MenuItem(s.Other);
        if (!item || !other) continue;
        // Either choice writes the key at once (the items' own handlers
        // check them and redraw their chart first).
        // Wired once each (a page made on its first visit brings its items later).
        if (std::ranges::find(chartAxisSwitchesWired_, item) == chartAxisSwitchesWired_.end()) {
            chartAxisSwitchesWired_.push_back(item);
            for (TMenuItem* i : {item, other})
                i->OnClick = [&settings, item, field = s.Field, handler = i->OnClick](TObject& sender) {
                    if (handler) handler(sender);
                    settings.*field = item->GetChecked();
                };
        }
        // Through the handler, so the page's chart follows the check; an
        // item already checked leaves the page as it stands.
        TMenuItem* chosen = settings.*s.Field ? item : other;
        if (!chosen->GetChecked()) chosen->Click();
    }
}

void TMainForm::UpdateMenus() {
    PullMenuStates();
    TApplication* app = Application();
    qmx::UpdateMenus(menuModel_, MenuInputsOf(state_, PageFace(state_.Modes.ProgramMode).Writable()),
                     shell_.RecentFiles, [app] {
                         if (app) app->ProcessMessages();
                     });
    PushMenuStates();
}

TControl* TMainForm::MenuPageControl(std::string_view name) const {
    for (size_t i = 0; i < kModeButtonNames.size(); ++i)
        if (kModeButtonNames[i] == name) return modeButtons_[i];
    const std::pair<std::string_view, TControl*> fixed[] = {
        {"StrzalkaLewoBitBtn", StrzalkaLewoBitBtn},     {"StrzalkaPrawoBitBtn", StrzalkaPrawoBitBtn},
        {"MenuKoniecBitBtn", MenuKoniecBitBtn},         {"MenuKonfiguracjaBitBtn", MenuKonfiguracjaBitBtn},
        {"MenuNazwaLabel", MenuNazwaLabel},             {"TypPolaczeniaLabel", TypPolaczeniaLabel},
    };
    for (const auto& [controlName, control] : fixed)
        if (controlName == name) return control;
    return nullptr;
}

void TMainForm::MenuPanelResize() {
    TMenuPageInputs in;
    in.ClientWidth = ClientWidth();
    in.CarouselPos = state_.Fields.MenuCarouselPos;
    TBitBtn* first = ModeButton(TModeButton::Velocity);
    in.StripTop = first->GetTop();
    in.StripHeight = first->GetHeight();
    in.ConnectionLabelWidth = TypPolaczeniaLabel->GetWidth();
    const TMenuPageLayout layout = qmx::MenuPanelResize(in);
    state_.Fields.MenuCarouselPos = layout.CarouselPos;
    for (const TMenuPagePlacement& p : layout.Placements) {
        TControl* c = MenuPageControl(p.Name);
        if (!c) continue;  // the page's panels are not built
        c->SetBounds(p.Left, p.Top.value_or(c->GetTop()), p.Width, p.Height.value_or(c->GetHeight()));
        if (p.Visible) c->SetVisible(*p.Visible);
        if (p.Enabled) c->SetEnabled(*p.Enabled);
    }
}

void TMainForm::FormResize(TObject&) {
    // The resizer's snap back to the least size comes here again: the outer
    // call goes on with that size.
    if (resizing_) return;
    resizing_ = true;
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{resizing_};
    // A move alone (the window's bounds change then too) leaves the layout.
    if (GetWidth() != laidOutWidth_ || GetHeight() != laidOutHeight_) {
        FormResizer->ApplyResize();
        laidOutWidth_ = GetWidth();
        laidOutHeight_ = GetHeight();
        // The page shown lays its grids out at their new widths.
        pageFaces_.Face(MainNotebook->GetPageIndex()).Layout();
    }
    RecordWindowSize(state_.Fields, GetWidth(), GetHeight(), GetWindowState() == wsMaximized);
}

void TMainForm::FormResizerPostResize(TObject&, TControl* comp, double heightRatio, double) {
    const int page = MainNotebook->GetPageIndex();
    TPostResizeInput in;
    in.Page = page;
    in.HeightRatio = heightRatio;
    in.WindowHeight = GetHeight();
    in.MeasurementKind = state_.Modes.MeasurementKind;
    if (dynamic_cast<TStringGrid*>(comp)) in.Control = TResizedControl::StringGrid;
    else if (comp && comp == WstepLabel) in.Control = TResizedControl::IntroStatusLabel;
    else if (comp && comp == StateStatusBar(page)) in.Control = TResizedControl::PageStateBar;
    // The readout page's display comes with that page.
    else if (comp && comp->GetName() == "LinioweWyswietlaczDisplay") in.Control = TResizedControl::ReadoutDisplay;
    const TPostResizeStep step = qmx::FormResizerPostResize(in);
    if (step.FontSize) comp->Font().SetSize(*step.FontSize);
    // The sniffer's columns are measured in the grid's font: measure again.
    if (step.FontSize && serviceTools_ &&
        (comp == serviceTools_->SerwisWyslaneStringGrid || comp == serviceTools_->SerwisOdebraneStringGrid))
        serviceTools_->ShowSnifferGridTitles(state_.Fields.GridScrollMargin);
    if (step.FontHeight) comp->Font().SetHeight(*step.FontHeight);
    if (step.Height) comp->SetHeight(*step.Height);
    if (step.RedrawStartupStatus) ShowStartupStatus(WstepLabel->GetCaption());
    if (step.MenuPanelResize) MenuPanelResize();
}

void TMainForm::FormKeyDown(TObject&, uint16_t& key, TShiftState) {
    // ---- help: F1 opens the help file ----
    if (key == kHelpKey) {
        FormHelp();
        key = 0;
        return;
    }
    keys_->FormKeyDown(MainNotebook->GetPageIndex(), key, keyInTextField_);
}

namespace {

// A field the operator types into: an edit that is not read-only.
bool TakesTyping(const TWinControl& control) {
    const auto* edit = dynamic_cast<const TCustomEdit*>(&control);
    return edit && !edit->GetReadOnly();
}

}  // namespace

void TMainForm::PreviewKeyDown(TWinControl& control, uint16_t& key, TShiftState shift) {
    const TValueScope typing(keyInTextField_, TakesTyping(control));
    TForm::PreviewKeyDown(control, key, shift);
}

void TMainForm::OpenServicePage() {
    // A start-up seen on an earlier visit is no longer this visit's.
    if (MainNotebook->GetPageIndex() != pgService) headStartedOnServicePage_ = false;
    SetProgramMode(qmx::OpenServicePage(state_.Fields, MainNotebook->GetPageIndex(),
                                        [this] { return ConfirmLeaveMeasurement(); }));
}

bool TMainForm::MayReenterCurrentMode() {
    return qmx::MayReenterCurrentMode(
        ModeOperations(), state_, MainNotebook->GetPageIndex(), [this] { return ConfirmLeaveMeasurement(); },
        [this] {
            // The positioning page's Back: the axis to its set, the set shown.
            if (TPositioningPageForm* page = PositioningWindow())
                page->Page().PozycjonowanieRaportPrzegladanieMenuButtonClick();
        });
}

void TMainForm::ReenterCurrentMode() {
    // The page the lamp was clicked on: a save it asks for may show another
    // (a positioning file's first cycle on the report page).
    const int page = MainNotebook->GetPageIndex();
    if (MayReenterCurrentMode()) EnterCurrentModeAgain(page);
}

void TMainForm::EnterCurrentModeAgain(int page) {
    if (page < 0) page = MainNotebook->GetPageIndex();
    qmx::ReenterCurrentMode(ModeOperations(), page, state_.Modes.RotaryMode);
    shell_.Link().Acquisition.DeviceState = 0;
    shell_.Link().Signal.ResetSignalThreadState();
}

bool TMainForm::MeasurementOpen() const {
    if (state_.Modes.Run.Open()) return true;
    TRejestracjaForm* recorder = RecorderForm();
    return recorder && recorder->Recorder().Recording();
}

bool TMainForm::ConfirmLeaveMeasurement() {
    if (!MeasurementOpen()) return true;
    if (!TMessageBoxes(shell_.Dialogs(), shell_.Language()).ConfirmLeaveRunningMeasurement()) return false;
    FinishOpenRun();
    return true;
}

void TMainForm::UpdateAcceptanceControls() {
    const bool manual = MenuItem("ReczneZaliczenieMenuItem")->GetChecked();
    for (TButton* b : {positioningPage_ ? positioningPage_->AcceptButton : nullptr, PredkoscPomiarZaliczenieButton})
        if (b) b->SetVisible(manual && state_.Modes.Run.Running());
    // The straightness page shows its accept button and time controls itself.
    if (straightnessPage_) straightnessPage_->UpdateAcceptanceControls();
}

bool TMainForm::OpenCommandLineFile(TMeasurementFileMode mode, const std::string& fullPath) {
    const std::string before = state_.Fields.CurrentFileName;
    const bool read = OpenMeasurementFileOnPage(ModeOperations(), mode, fullPath);
    // The run is the file's: its header stays (see StampMeasurementHeader),
    // and reports name it. The page drew its caption while taking the file
    // in, in the form File › Open leaves (results name the file, a measuring
    // page its method), with the name it had then.
    if (read) {
        state_.Fields.RunMeasured = false;
        state_.Fields.CurrentFileName = fullPath;
        SetCaption(CaptionFollowingFile(GetCaption(), before, fullPath));
    }
    // The file is read after the start-up's end: a 3D page asked for on the
    // command line shows the file's line, not the run it held before.
    if (read && mode == TMeasurementFileMode::Straightness &&
        StartPageAfterStartup(shell_.StartPage()).Page == pgStraightness3D)
        PageFace(pgStraightness3D).Enter(true);
    return read;
}

}  // namespace qmx
