// The main window's status line, the units and precision of the page
// displays, the pictures, the measuring bar on the pages' charts, and the
// readout's device-state bars and environment inputs.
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

#include "app/chart_measuring_bar.h"
#include "app/configuration_target.h"
#include "app/held_run_method.h"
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

// ---- status line, units and precision, pictures -------------------------------------

namespace {

// The information status bar of each measuring page.
constexpr std::pair<TMainPageIndex, const char*> kInfoStatusBars[] = {
    {pgPositioning, "PozycjonowanieStatusBar"},
    {pgPositioningReport, "PozycjonowanieRaportStatusBar"},
    {pgPositioningTable, "PozycjonowanieTabelaStatusBar"},
    {pgVelocity, "PredkoscStatusBar"},
    {pgStraightness, "ProstoliniowoscStatusBar"},
    {pgStraightness3D, "ProstoliniowoscWykres3DStatusBar"},
    {pgStraightnessTable, "ProstoliniowoscTabelaStatusBar"},
    {pgFlatness, "MapaPlaskosciStatusBar"},
    {pgFFT, "FFTStatusBar"},
};

void SetSpin(TRealSpinEdit& edit, const TSpinSetting& s) {
    if (s.Precision) edit.SetPrecision(*s.Precision);
    if (s.Increment) edit.SetIncrement(*s.Increment);
    // Widened first, so neither bound is ever set past the other.
    edit.SetMinValue(std::min(s.Min, edit.GetMinValue()));
    edit.SetMaxValue(std::max(s.Max, edit.GetMaxValue()));
    edit.SetMinValue(s.Min);
    edit.SetMaxValue(s.Max);
    edit.SetValue(s.Value);
}

void SetUpDown(TUpDown& upDown, const TUpDownSetting& s) {
    upDown.SetMax(s.Max);
    if (s.Position) upDown.SetPosition(*s.Position);
}

}  // namespace

void TMainForm::BuildMeasuringPageControls() {
    infoBars_.assign(kMainPageCount, nullptr);
    for (const auto& [page, name] : kInfoStatusBars) {
        auto* bar = new TStatusBar(this);
        bar->SetName(name);
        bar->SetParent(MainNotebook->Page(page));
        bar->SetAlign(alBottom);
        infoBars_[page] = bar;
    }

    OnUpdateStatusInfo = [this] { UpdateStatusInfo(); };
    shell_.Settings.OnApplyUnits = [this] { ApplyUnitsAndPrecision(); };
    WireTargetPointsFile();
    LoadPicture = [this](TImage& image, const std::string& name) { Pictures().LoadBitmap(image.Picture(), name); };
    LoadPictureData = [this](TImage& image, const std::string& name) { Pictures().LoadData(image.Picture(), name); };
}

TPictureLibrary& TMainForm::Pictures() {
    if (!pictures_) {
        std::string folder = shell_.Paths().ProgramFolder();
        if (!folder.empty() && folder.back() != '/') folder += '/';
        pictures_ = std::make_unique<TPictureLibrary>(folder + kPictureBundleName);
    }
    return *pictures_;
}

std::string TMainForm::HelpFileName(const std::string& languageId) {
    return languageId == "pl" ? "qmx_pl.chm" : "qmx_ang.chm";
}

void TMainForm::FormHelp() {
    // Without the file or a handler for it nothing opens and nothing is said.
    OpenProgramFolderFile(shell_.Paths().ProgramFolder(), HelpFileName(shell_.Language().LanguageId));
}

TStatusBar* TMainForm::InfoStatusBar(int page) const {
    return page >= 0 && page < static_cast<int>(infoBars_.size()) ? infoBars_[page] : nullptr;
}

TStatusBar* TMainForm::ShownInfoStatusBar() const {
    return InfoStatusBar(MainNotebook->GetPageIndex());
}

std::optional<uint8_t> HeldRunMethod(TMainForm& window, int page) {
    if (page >= pgPositioning && page <= pgPositioningTable) {
        const TPositioningRun& run = window.PositioningRun();
        return run.HasData() ? std::optional<uint8_t>(run.Method()) : std::nullopt;
    }
    // The straightness pages are made when one of them is shown.
    if (page >= pgStraightness && page <= pgStraightnessTable && window.PageFace(pgStraightness).HasData())
        if (TStraightnessPageWindow* straightness = window.StraightnessPage())
            return straightness->Logic().Run().Method;
    return std::nullopt;
}

void TMainForm::UpdateStatusInfo() {
    const int page = MainNotebook->GetPageIndex();
    TStatusInfoInputs in;
    in.Page = page;
    if (page >= pgPositioning && page <= pgPositioningTable) in.HeldPositioningMethod = HeldRunMethod(*this, page);
    else in.HeldStraightnessMethod = HeldRunMethod(*this, page);
    const TMainCollections* data = state_.Data();
    // Pages 3-5 count the positioning run's cycles, pages 7-9 the line the
    // straightness page measures (its own run, or the flatness run's).
    const bool positioning = page >= pgPositioning && page <= pgPositioningTable;
    const bool straightness = page >= pgStraightness && page <= pgStraightnessTable && straightnessPage_;
    const TCykl* cycles = positioning ? &positioningRun_.CurrentCycles
        : straightness                ? &straightnessPage_->Logic().Run().CurrentCycles
        : data                        ? &data->CurrentCycles
                                      : nullptr;
    if (cycles && cycles->Count() > 0) {
        in.CycleCount = cycles->Count();
        const int counted = StatusPointsCycle(page, in.CycleCount, state_.Fields.CurrentCycleIndex);
        in.LastCyclePoints = (*cycles)[counted].Punkt.Count();
    }
    // Whether the line holds data is the straightness page's own answer.
    in.StraightnessHasData = page == pgStraightness && PageFace(pgStraightness).HasData();
    // An FFT window being filled holds its samples in the link's buffer
    // until it is full: the points are those the run has counted. After a
    // cut the buffer goes on filling until the run is finished; a run cut
    // before its first window was taken shows what its finish will keep.
    const bool windowOpen = state_.Modes.Run.Running() || (state_.Modes.Run.Open() && in.LastCyclePoints == 0);
    if (page == pgFFT && windowOpen && !state_.Modes.CircularityMode && sampling_) {
        in.CycleCount = std::max(in.CycleCount, 1);
        in.LastCyclePoints = static_cast<int>(sampling_->FftHandler.CountedSamples());
    }
    auto item = [this](const char* name) { return MenuItem(name); };
    if (TMenuItem* i = item("PunktyListaMenuItem")) {
        in.PointListChecked = i->GetChecked();
        in.PointListCaption = i->GetCaption();
    }
    if (TMenuItem* i = item("PunktyAutomatycznieMenuItem")) in.AutomaticPointsCaption = i->GetCaption();
    if (TMenuItem* i = item("AutomatyczneZaliczenieMenuItem")) in.AutomaticAcceptanceChecked = i->GetChecked();
    if (TMenuItem* i = item("StopCyklMenuItem")) {
        in.StopAfterCycleChecked = i->GetChecked();
        in.StopAfterCycleCaption = i->GetCaption();
    }
    const TSettingsModel& settings = shell_.Settings;
    const int lengthUnit = settings.Units.DistanceUnit;
    in.BaseLength = ToDisplayUnit(lengthUnit, settings.BaseLength);
    in.LengthUnitText = lengthUnit >= 0 && lengthUnit < 4 ? std::string(kUnitNames[lengthUnit]) : std::string();
    in.CurrentCycleIndex = state_.Fields.CurrentCycleIndex;
    in.FlatnessHorizontalLines = settings.FlatnessHorizontalLines;
    in.FlatnessVerticalLines = settings.FlatnessVerticalLines;
    in.FFTSamplesExponent =
        state_.Modes.FFTRunMode == 1 ? settings.FFTContinuousSamplesExponent : settings.FFTSingleSamplesExponent;
    in.ZnrHead = shell_.Link().State.ZnrHead;
    in.LinkKind = shell_.Link().State.LinkKind;
    TStatusBar* bar = InfoStatusBar(page);
    if (!bar) return;
    in.ClientWidth = bar->ClientWidth();
    const auto sized = qmx::UpdateStatusInfo(in, state_.Modes, [this](const char* key) { return Text(key); });
    if (!sized) return;
    TStatusPanels& panels = bar->Panels();
    while (panels.Count() < static_cast<int>(sized->Texts.size())) panels.Add();
    for (size_t i = 0; i < sized->Texts.size(); ++i) {
        TStatusPanel* panel = panels.Items(static_cast<int>(i));
        panel->SetText(sized->Texts[i]);
        if (!sized->Widths.empty()) panel->SetWidth(sized->Widths[i]);
    }
}

void TMainForm::ApplyUnitsAndPrecision() {
    const TSettingsModel& settings = shell_.Settings;
    TUnitsInputs in;
    in.MeasurementKind = state_.Modes.MeasurementKind;
    in.Units = settings.Units;
    in.ZnrHead = shell_.Link().State.ZnrHead;
    in.DistanceStartPoint = settings.DistanceStartPoint;
    in.TemperatureUnit = settings.TemperatureUnit;
    in.PressureUnit = settings.PressureUnit;
    in.ManualHumidity = settings.ManualHumidity;
    in.ManualPressure = settings.ManualPressure;
    in.ManualAirTemperature = settings.ManualAirTemperature;
    in.ManualMaterialTemperature = settings.ManualMaterialTemperature;
    const TUnitsAndPrecision r = qmx::ApplyUnitsAndPrecision(in, [this](const char* key) { return Text(key); });

    // The readout page's controls come with the page.
    if (TUpDown* digits = LinioweWyswietlaczCyfryUpDown) {
        // The readout's digits are the operator's: they stay while the
        // reading's unit keeps its range (settings applied, a resolution
        // chosen); the page's entry and a unit change set them anew.
        const int shown = digits->GetPosition();
        const bool sameRange = digits->GetMax() == r.Readout.Max;
        SetUpDown(*digits, r.Readout);
        if (sameRange && digits->GetPosition() != shown) {
            digits->SetPosition(shown);
            if (TReadoutPageWindow* readout = ReadoutWindow()) readout->Layout();
        }
    }
    if (LinioweWyswietlaczJednostkaValueLabel) LinioweWyswietlaczJednostkaValueLabel->SetCaption(r.ReadoutUnit);
    TPositioningPageForm* positioning = positioningPage_.get();
    for (TRealSpinEdit* edit :
         {LinioweParametryPunktStartowyRealSpinEdit, positioning ? positioning->StartPointSpinEdit : nullptr}) {
        if (!edit) continue;
        if (r.StartPoint) SetSpin(*edit, *r.StartPoint);
        edit->SetEnabled(r.StartPointEnabled);
    }
    // The positioning and velocity pages' controls come with their pages too.
    if (positioning) {
        if (r.Positioning) SetUpDown(*positioning->DigitsUpDown, *r.Positioning);
        if (r.PositioningMeasuredLabel) positioning->MeasuredUnitLabel->SetCaption(*r.PositioningMeasuredLabel);
        if (r.PositioningTargetLabel) positioning->TargetUnitLabel->SetCaption(*r.PositioningTargetLabel);
    }
    // The velocity and straightness pages' controls come with their pages.
    if (r.Straightness && ProstoliniowoscWyswietlaczCyfryUpDown)
        SetUpDown(*ProstoliniowoscWyswietlaczCyfryUpDown, *r.Straightness);
    if (r.StraightnessChartPrecision) StraightnessChartPrecision = *r.StraightnessChartPrecision;
    // Angle and Wollaston runs show one straightness unit label.
    if (r.StraightnessUnit && ProstoliniowoscWyswietlaczJednostkaLabel)
        ProstoliniowoscWyswietlaczJednostkaLabel->SetCaption(*r.StraightnessUnit);
    if (r.StraightnessChartUnit)
        for (TLabel* l : {ProstoliniowoscWykresPionowyJednostkaLabel, ProstoliniowoscWykresPoziomyJednostkaLabel})
            if (l) l->SetCaption(*r.StraightnessChartUnit);
    if (r.Velocity && PredkoscWyswietlaczCyfryUpDown) SetUpDown(*PredkoscWyswietlaczCyfryUpDown, *r.Velocity);
    if (r.VelocityUnitLabel && velocityPage_)
        velocityPage_->PredkoscWyswietlaczJednostkaLabel->SetCaption(*r.VelocityUnitLabel);
    // ---- readout: environment inputs, both meteo groups ----
    // The stored values shown in the units in force; the rounded texts are
    // never read back (only what the operator types is stored).
    const TEnvironmentInputs::TShowingStoredValues showing(*environment_);
    for (bool wireless : {false, true}) {
        SetSpin(environment_->SpinEdit(TEnvironmentQuantity::Humidity, wireless), r.Humidity);
        SetSpin(environment_->SpinEdit(TEnvironmentQuantity::Pressure, wireless), r.Pressure);
        SetSpin(environment_->SpinEdit(TEnvironmentQuantity::AirTemperature, wireless), r.AirTemperature);
        SetSpin(environment_->SpinEdit(TEnvironmentQuantity::MaterialTemperature, wireless), r.MaterialTemperature);
    }
}

// ---- measuring bar ----------------------------------------------------------------

void TMainForm::AttachMeasuringBar(TCustomChart& chart, bool moveOnly) {
    if (!BarSurfaceOf(chart)) barSurfaces_.push_back(std::make_unique<TChartBarSurface>(chart));
    chart.OnMouseMove = [this](TObject& s, TShiftState shift, int x, int y) { BelkaChartMouseMove(s, shift, x, y); };
    if (moveOnly) return;
    chart.OnMouseDown = [this](TObject& s, TMouseButton b, TShiftState shift, int x, int y) {
        BelkaChartMouseDown(s, b, shift, x, y);
    };
    chart.OnMouseUp = [this](TObject& s, TMouseButton b, TShiftState shift, int x, int y) {
        BelkaChartMouseUp(s, b, shift, x, y);
    };
}

void TMainForm::DetachMeasuringBar(TCustomChart& chart) {
    for (auto it = barSurfaces_.begin(); it != barSurfaces_.end(); ++it)
        if (&(*it)->Chart() == &chart) {
            measuringBar_.ForgetChart(**it);
            barSurfaces_.erase(it);
            break;
        }
    chart.OnMouseMove = nullptr;
    chart.OnMouseDown = nullptr;
    chart.OnMouseUp = nullptr;
}

TChartBarSurface* TMainForm::BarSurfaceOf(TObject& sender) const {
    for (const auto& surface : barSurfaces_)
        if (static_cast<TObject*>(&surface->Chart()) == &sender) return surface.get();
    return nullptr;
}

namespace {

TBarButton BarButton(TMouseButton button) {
    switch (button) {
        case mbLeft: return TBarButton::Left;
        case mbRight: return TBarButton::Right;
        default: return TBarButton::Middle;
    }
}

}  // namespace

TPopupMenu* TMainForm::PageChartMenu(std::string_view name) const {
    const std::pair<std::string_view, TPopupMenu*> menus[] = {
        {"PredkoscPopupMenu", name == "PredkoscPopupMenu" && MadePage(pgVelocity).velocityPage_
             ? velocityPage_->PredkoscPopupMenu
             : nullptr},
        {"ProstoliniowoscPionowyPopupMenu", name == "ProstoliniowoscPionowyPopupMenu" && MadePage(pgStraightness).straightnessPage_
             ? straightnessPage_->ProstoliniowoscPionowyPopupMenu
             : nullptr},
        {"ProstoliniowoscPoziomyPopupMenu", name == "ProstoliniowoscPoziomyPopupMenu" && MadePage(pgStraightness).straightnessPage_
             ? straightnessPage_->ProstoliniowoscPoziomyPopupMenu
             : nullptr},
        // Made on their first visit: asked for, they are made.
        {"FFTCzasPopupMenu", name == "FFTCzasPopupMenu" && MadePage(pgFFT).fftPage_ ? fftPage_->FFTCzasPopupMenu : nullptr},
        {"DynamicWykresPopupMenu", name == "DynamicWykresPopupMenu" && MadePage(pgDynamic).dynamicPage_
             ? dynamicPage_->DynamicWykresPopupMenu
             : nullptr},
    };
    for (const auto& [menuName, menu] : menus)
        if (menuName == name) return menu;
    return nullptr;
}

void TMainForm::BelkaChartMouseDown(TObject& sender, TMouseButton button, TShiftState, int x, int y) {
    TChartBarSurface* surface = BarSurfaceOf(sender);
    if (!surface) return;
    const auto menuName = measuringBar_.MouseDown(*surface, MainNotebook->GetPageIndex(), BarButton(button), x, y);
    // A chart carrying its menu opens it on the context request that
    // follows the press, wherever on the chart: opened here too it would
    // come up twice.
    if (!menuName || surface->Chart().GetPopupMenu()) return;
    // The pages bring their chart menus; without one nothing opens.
    if (TPopupMenu* menu = PageChartMenu(*menuName)) {
        const TPoint at = surface->Chart().ClientToScreen(TPoint{x, y});
        menu->Popup(at.X, at.Y);
    }
}

void TMainForm::BelkaChartMouseMove(TObject& sender, TShiftState shift, int x, int y) {
    if (TChartBarSurface* surface = BarSurfaceOf(sender)) {
        measuringBar_.MouseMove(*surface, x, y, shift.Contains(ssLeft));
    }
}

void TMainForm::BelkaChartMouseUp(TObject& sender, TMouseButton button, TShiftState, int x, int y) {
    if (TChartBarSurface* surface = BarSurfaceOf(sender)) measuringBar_.MouseUp(*surface, BarButton(button), x, y);
}

// ---- readout status bars and environment inputs --------------------------------------

void TMainForm::BuildStateBarsAndEnvironment() {
    THeadLink& link = shell_.Link();
    const std::weak_ptr<int> alive = connectionLife_;

    // One painter, resizer and click handler for the eight device-state bars.
    TStateBarSource source;
    // Closed or lost, the link's lamp is red and the others off, whatever
    // state the head was last in.
    source.DeviceState = [this] {
        const THeadLink& link = shell_.Link();
        return DeviceStateShown(link.Condition(), link.Acquisition.DeviceState.load());
    };
    source.BlinkPhase = [this] { return state_.Fields.StatusBlinkPhase; };
    source.RotaryConnected = [this] { return shell_.Link().Rotary.Connected(); };
    source.ReadingValid = [this] { return shell_.Link().State.ReadingValid.load(); };
    source.Text = [this](std::string_view key) { return Text(std::string(key).c_str()); };
    TStateBarHandlers actions;
    actions.ShowConfigurationDialog = [this] { ModeDialogs().Configuration->ShowConfigurationDialog(); };
    actions.WyslijRamke = [this](int group, int command, int p1, int p2) {
        shell_.Link().Send.WyslijRamke(group, command, p1, p2);
    };
    actions.Sleep = [this](int ms) { shell_.Sleep(ms); };
    actions.ReenterCurrentMode = [this] { ReenterCurrentMode(); };
    stateBarHandlers_ = std::make_unique<TStateStatusBars>(std::move(source), std::move(actions));
    for (TStatusBar* bar : stateBars_)
        if (bar && bar->Panels().Count() == 0) stateBarHandlers_->Attach(*bar);
    // The signal thread's device check (through a synchronized call): the
    // bar is drawn again only when it would look different.
    link.Signal.Display.RepaintStatus = [this, alive](int32_t page, uint8_t state) {
        if (alive.expired()) return;
        if (TStatusBar* bar = StateStatusBar(page)) stateBarHandlers_->RepaintIfChanged(*bar);
        // The state the bar shows is the one the velocity page waits on.
        if (page == pgVelocity && velocityPage_) velocityPage_->DeviceStateShown(state);
    };

    // ---- readout: environment inputs, in the place the readout page keeps
    // for them (made with the window: the typed values, the station's texts
    // and the wireless choice live in their controls) ----
    TEnvironmentHost host;
    host.Settings = &shell_.Settings;
    host.SensorUsed = &state_.Fields.MaterialSensorUsed;
    host.WirelessMeteo = [this] { return shell_.Link().State.WirelessMeteo.load(); };
    host.SettingsChanged = [this] { shell_.SettingsChanged(); };
    host.WirelessChanged = [this] { MirrorWirelessMeteo(); };
    host.LoadPicture = [this](TImage& image, const std::string& name) {
        if (LoadPicture) LoadPicture(image, name);
    };
    environment_ = std::make_unique<TEnvironmentInputs>(*this, *MainNotebook->Page(pgReadout),
                                                        TReadoutPageWindow::kEnvironmentLeft,
                                                        TReadoutPageWindow::kEnvironmentTop, std::move(host));
    LinioweWilgotnoscRealSpinEdit = environment_->LinioweWilgotnoscRealSpinEdit;
    LinioweCisnienieRealSpinEdit = environment_->LinioweCisnienieRealSpinEdit;
    LinioweTemperaturaPowietrzaRealSpinEdit = environment_->LinioweTemperaturaPowietrzaRealSpinEdit;
    LinioweTemperaturaMaterialuRealSpinEdit = environment_->LinioweTemperaturaMaterialuRealSpinEdit;
    // A wireless station answered: its group instead of the wired one.
    auto wireless = [this, alive] {
        if (alive.expired()) return;
        environment_->ShowWirelessGroup(true);
        MirrorWirelessMeteo();
    };
    link.Connection.ShowWirelessMeteoPanel = wireless;
    link.Receive.Display.ShowWirelessMeteoPanel = wireless;
    // The meteo thread's values into both groups' labels ("--" without a
    // sensor; no text: the typed value is in force and the label stays).
    link.Meteo.Display.ShowApplied = [this, alive](const TMeteoApplied& a) {
        if (alive.expired()) return;
        TEnvironmentInputs& e = *environment_;
        auto show = [](const std::optional<std::string>& text, std::initializer_list<TLabel*> labels) {
            if (!text) return;
            for (TLabel* l : labels) l->SetCaption(*text);
        };
        show(a.AirTemperatureText,
             {e.LinioweTemperaturaPowietrzaValueLabel, e.LinioweWiTemperaturaPowietrzaValueLabel,
              e.LinioweWiTemperaturaValueLabel[0]});
        show(a.MaterialTemperatureText,
             {e.LinioweTemperaturaMaterialuValueLabel, e.LinioweWiTemperaturaBazyValueLabel});
        show(a.HumidityText, {e.LinioweWilgotnoscValueLabel, e.LinioweWiWilgotnoscValueLabel});
        show(a.PressureText, {e.LinioweCisnienieValueLabel, e.LinioweWiCisnienieValueLabel});
        for (int k = 0; k < 3; ++k) {
            e.LinioweTemperaturaValueLabel[k]->SetCaption(a.SensorTexts[k]);
            e.LinioweWiTemperaturaValueLabel[k + 1]->SetCaption(a.SensorTexts[k]);
        }
    };
    link.Meteo.Display.ShowSensorPictures = [this, alive](const TSensorPictures& p) {
        if (alive.expired() || !LoadPicture) return;
        for (int k = 0; k < 4; ++k) {
            LoadPicture(*environment_->LinioweWiTemperaturaBateriaImage[k], p.Battery[k]);
            LoadPicture(*environment_->LinioweWiTemperaturaSygnalImage[k], p.Signal[k]);
        }
    };
}

void TMainForm::MirrorWirelessMeteo() {
    TMeteoReader& meteo = shell_.Link().Meteo;
    TMeteoControls m = meteo.Controls();
    for (size_t k = 0; k < m.MaterialSensorUsed.size(); ++k)
        m.MaterialSensorUsed[k] = state_.Fields.MaterialSensorUsed[k] != 0;
    meteo.SetControls(m);
}

}  // namespace qmx
