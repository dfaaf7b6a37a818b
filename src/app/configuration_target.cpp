#include "app/configuration_target.h"

#include <algorithm>
#include <filesystem>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "config/forms/configuration_dialog.h"
#include "config/forms/method_picture.h"
#include "core/controls/display_controls.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/measurement_mode.h"
#include "core/page_table.h"
#include "link/connection.h"
#include "link/head_link.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/pages/readout/environment_inputs.h"
#include "modes/sampling/sampling_handlers.h"
#include "modes/shell/apply_positioning_config.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/dialogs.h"

namespace qmx {

bool TWindowPositioningMenu::Checked(std::string_view item) const {
    const TMenuItem* m = window_.MenuItem(item);
    return m && m->GetChecked();
}

void TWindowPositioningMenu::Click(std::string_view item) {
    if (TMenuItem* m = window_.MenuItem(item)) m->Click();
}

TLinkChoiceState ServicePageLink(TQmxApplication& shell) {
    TLinkChoiceState s;
    const TConnectionCommands& c = shell.Connection();
    s.Choice = c.Controls.LinkChoice;
    s.Devices = c.ServiceDeviceList.Items;
    s.DeviceIndex = c.ServiceDeviceList.ItemIndex;
    // The device the link connects to is listed and, with nothing else
    // chosen, chosen: a head connected from the splash screen is in no list
    // of the service page, and the operator sees what is in use.
    const std::string& inUse = shell.Link().State.SavedDeviceName;
    if (!inUse.empty()) {
        auto it = std::find(s.Devices.begin(), s.Devices.end(), inUse);
        if (it == s.Devices.end()) it = s.Devices.insert(s.Devices.end(), inUse);
        if (s.Device().empty()) s.DeviceIndex = static_cast<int>(it - s.Devices.begin());
    }
    s.Dhcp = shell.Settings.WifiDhcp;
    return s;
}

void ApplyServicePageLink(TQmxApplication& shell, const TLinkChoiceState& link) {
    TConnectionCommands& c = shell.Connection();
    c.ServiceDeviceList.Items = link.Devices;
    c.ServiceDeviceList.ItemIndex = link.DeviceIndex;
    THeadLink& head = shell.Link();
    head.State.ChosenLinkKind = static_cast<uint8_t>(LinkKindOfChoice(link.Choice));
    if (!link.Device().empty()) head.State.SavedDeviceName = link.Device();
    c.LinkChoiceClick(link.Choice);
}

std::string LogoFolder(TQmxApplication& shell) {
    return (std::filesystem::path(shell.Paths().WritableFolder()) / "Logo").string() + "/";
}

TSettingsValues& TAppConfigurationTarget::Settings() { return shell_.Settings; }

void TAppConfigurationTarget::FoldersChanged() {
    for (int slot : kConfigFolderSlots) window_.State().Fields.ModeFolders[slot] = shell_.Settings.ModeFolders[slot];
}

void TAppConfigurationTarget::SetLanguage(const std::string& id) {
    shell_.Language().LanguageId = id;
    window_.ApplyLanguage();
}

TLinkChoiceState TAppConfigurationTarget::ApplyLink(const TLinkChoiceState& link) {
    const TLinkChoiceState before = ServicePageLink(shell_);
    ApplyServicePageLink(shell_, link);
    return before;
}

bool TAppConfigurationTarget::Positioning3D() const { return window_.State().Modes.Positioning3D; }

void TAppConfigurationTarget::SetPositioning3D(bool on) {
    window_.State().Modes.Positioning3D = on;
    // The page's 1D/3D list shows the choice with its side-axis tabs: the
    // head start at the page's entry takes the run's kind from that list.
    if (TPositioningPageForm* page = window_.PositioningWindow()) {
        page->SetTypeIndex(on ? 1 : 0);
        page->Page().PozycjonowanieTypPomiaruComboBoxChange();
    }
}

bool TAppConfigurationTarget::MenuChecked(std::string_view item) const {
    const TMenuItem* m = window_.MenuItem(item);
    return m && m->GetChecked();
}

void TAppConfigurationTarget::MenuClick(std::string_view item) {
    if (TMenuItem* m = window_.MenuItem(item)) m->Click();
}

void TAppConfigurationTarget::SetPositioningMethod(int method, int cycles) {
    TModeGlobals& modes = window_.State().Modes;
    modes.PositioningMethod = static_cast<uint8_t>(method);
    modes.CycleCount = cycles;
}

void TAppConfigurationTarget::SetPageMethods(int straightness, int straightnessReference, int flatness) {
    TModeGlobals& modes = window_.State().Modes;
    modes.StraightnessMethod = static_cast<uint8_t>(straightness);
    modes.StraightnessReference = static_cast<uint8_t>(straightnessReference);
    modes.FlatnessMethod = static_cast<uint8_t>(flatness);
}

TStraightnessRunInForce TAppConfigurationTarget::StraightnessRunInForce() const {
    const TMainState& state = window_.State();
    return {FlatnessRunShown(CurrentPage(), state.Fields.FlatnessLineMode, state.Modes.FlatnessPageMode),
            state.Modes.StraightnessMethod, state.Modes.StraightnessReference, state.Modes.FlatnessMethod};
}

bool TAppConfigurationTarget::ZnrHead() const { return shell_.Link().State.ZnrHead; }

void TAppConfigurationTarget::SendFrame(int group, int command, int p1, int p2) {
    shell_.Link().Send.WyslijRamke(group, command, p1, p2);
}

void TAppConfigurationTarget::SaveLogo(const std::string&) {
    // The dialog writes the picture itself (it holds it); nothing more here.
}

void TAppConfigurationTarget::ApplyPositioningConfig(bool rotary) {
    const TSettingsValues& s = shell_.Settings;
    TWindowPositioningMenu menu(window_);
    // The detection reads its values from the sampling's session; without
    // one (before the collections exist) the next entry applies them again.
    TSamplingHandlers* sampling = window_.Sampling();
    TPositioningSettings unused;
    TPositioningSettings& detection = sampling ? sampling->AveragingSession.Settings : unused;
    qmx::ApplyPositioningConfig(rotary ? s.RotaryPositioningConfig : s.LinearPositioningConfig, menu,
                                {window_.State().Modes, detection});
}

int TAppConfigurationTarget::CurrentPage() const { return window_.MainNotebook->GetPageIndex(); }

bool TAppConfigurationTarget::RotaryMode() const { return window_.State().Modes.RotaryMode; }

void TAppConfigurationTarget::ReenterPage(int page, bool changed) {
    // The line of a flatness-family run: the family starts anew on its page.
    const TMainState& state = window_.State();
    if (changed && page != pgFlatness &&
        RunPageOf(page, state.Fields.FlatnessLineMode, state.Modes.FlatnessPageMode) == pgFlatness)
        page = pgFlatness;
    // A positioning run restarted from its results or table starts afresh
    // on its measuring page; so does a straightness line shown in its table
    // or 3D view: its points were measured with the optics it had.
    if (changed && (page == pgPositioningReport || page == pgPositioningTable)) page = pgPositioning;
    if (changed && (page == pgStraightnessTable || page == pgStraightness3D)) page = pgStraightness;
    switch (page) {
        case pgPositioningTable:
        case pgStraightness3D:
        case pgStraightnessTable: window_.PageFace(page).Enter(true); break;
        // The measuring pages re-apply: a run on its cycle buttons or in its
        // results keeps its data unless the page's method changed; the
        // readout keeps its zero and digits (settings are no page entry).
        case pgReadout:
        case pgPositioning:
        case pgPositioningReport:
        case pgVelocity:
        case pgStraightness:
        case pgFlatness:
        case pgFFT:
        case pgDynamic: window_.PageFace(page).Reapply(changed); break;
        default: return;
    }
    if (TStatusBar* bar = window_.StateStatusBar(page)) bar->Repaint();
}

void TAppConfigurationTarget::SettingsChanged() {
    shell_.Link().Acquisition.MirrorModes(window_.State().Modes);
    shell_.SettingsChanged();
    // The readout page's boxes show the sensor-or-typed settings just applied.
    window_.EnvironmentInputs().ShowSettings();
    window_.ApplyUnitsAndPrecision();
    window_.UpdateMenus();
    window_.UpdateStatusInfo();
}

void TAppConfigurationTarget::Warn(const std::string& key) {
    auto text = [this](const char* k) {
        std::string t = shell_.Language().GetLanguageText(k);
        return t.empty() ? std::string(k) : t;
    };
    shell_.Dialogs().MessageBox({text(key.c_str()), text("ErrUwag"), TMsgButtons::OK, TMsgIcon::Warning});
}

std::unique_ptr<TConfigurationDialogs> MakeConfigurationDialogs(TMainForm& window, TQmxApplication& shell,
                                                                IConfigurationTarget& target) {
    TConfigurationDialogContext c{shell.App(), shell.Language(), shell.Dialogs(), target, window.State().Fields};
    TMainForm* w = &window;
    TQmxApplication* sh = &shell;
    c.TakeCopy = [w, sh] {
        TLinkChoiceState link = ServicePageLink(*sh);
        link.Choice = sh->Link().State.SimulationMode ? lcSimulator : link.Choice;
        TConfigurationCopy copy = TakeConfiguration(sh->Settings, sh->Language().LanguageId, link,
                                                    w->State().Modes.Positioning3D, sh->Link().Rotary.Connected());
        // The straightness method in force is the one the pages measure with
        // (their method lists and the flatness family choose it too); the
        // reference is the held run's (a reload of the settings file names
        // the next run's): Apply changes neither unless the operator does.
        copy.Settings.StraightnessMethod = w->State().Modes.StraightnessMethod;
        copy.Settings.StraightnessStatisticsType = w->State().Modes.StraightnessReference;
        // Likewise the map's method: a grid read under an envelope setting
        // stays a grid unless the operator chooses otherwise.
        copy.Settings.FlatnessMethod = w->State().Modes.FlatnessMethod;
        // The folders in force (those the settings left empty have their default).
        for (int slot : kConfigFolderSlots) copy.Settings.ModeFolders[slot] = w->State().Fields.ModeFolders[slot];
        return copy;
    };
    // The multi-axis mode is the MPS page's.
    c.MPSActive = [w] { return w->MainNotebook->GetPageIndex() == pgMPS; };
    // Whether a page holds data is its own answer (its run, not a store read
    // here), as is its save question.
    // The line page of a flatness-family run answers for the whole run.
    // A view (report, table, 3D view) answers with its run's page.
    const auto runFace = [w](int page) -> IMeasurementMode& {
        const TMainState& s = w->State();
        return w->ModeOperations().RunFace(page, s.Fields.FlatnessLineMode, s.Modes.FlatnessPageMode);
    };
    c.PageHasData = [runFace](int page) { return runFace(page).HasData(); };
    c.QuerySavePage = [runFace](int page) { return runFace(page).QuerySave(); };
    c.RotaryConnected = [sh] { return sh->Link().Rotary.Connected(); };
    // The link's own state; while it is up, the start-up's status line and
    // the link's kind.
    c.ConnectionStateText = [w, sh] {
        const TLinkCondition condition = sh->Link().Condition();
        if (condition == TLinkCondition::Closed || condition == TLinkCondition::Lost)
            return sh->Language().GetLanguageText(LinkConditionKey(condition));
        return w->WstepLabel->GetCaption() + "    " + w->TypPolaczeniaLabel->GetCaption();
    };
    // Up for the operator: open, and the head started. A link open to a
    // head the start-up did not make ready is offered again.
    c.LinkUp = [sh] {
        const TLinkCondition condition = sh->Link().Condition();
        return (condition == TLinkCondition::Up || condition == TLinkCondition::SignalLost) &&
            sh->Link().Acquisition.HeadReady.load();
    };
    c.BluetoothCount = [sh] { return static_cast<int>(sh->Link().Connection.BluetoothDeviceNames.size()); };
    // The dialog's list only shows what was found: the device the link
    // connects to changes by Apply or Reconnect, never by a search (Cancel
    // keeps it).
    c.SearchDevices = [sh](TDeviceList& list, const std::string& reselect) { sh->ListDevices(list, reselect); };
    c.Disconnect = [w, sh](const TLinkChoiceState& link) {
        ApplyServicePageLink(*sh, link);
        // As the disconnect button: the start-up, which writes to the link
        // itself, ends first.
        sh->Link().Startup.Stop();
        sh->Connection().DisconnectClick();
        if (w->SerwisPolaczenieProgressBar) w->SerwisPolaczenieProgressBar->SetPosition(0);
        w->WstepProgressBar->SetPosition(0);
    };
    c.ArmReconnect = [w] {
        if (TTimer* t = w->Timer("PolaczenieTimer")) t->SetEnabled(true);
    };
    c.SendConfirmed = [sh](const std::vector<TCommandSpec>& frames, std::function<void(TSendOutcome)> done) {
        sh->Link().Send.SendConfirmed(frames, std::move(done));
    };
    // The wireless readouts (air and the four sensors) until the station answers.
    c.ResetWirelessReadouts = [w] {
        TEnvironmentInputs& e = w->EnvironmentInputs();
        e.LinioweWiTemperaturaPowietrzaValueLabel->SetCaption("--");
        for (TLabel* l : e.LinioweWiTemperaturaValueLabel) l->SetCaption("--");
    };
    c.ShowPunktyForm = [w] {
        w->PageFace(pgPositioning).MenuCommand(TPageCommand::TargetPoints);
        w->UpdateMenus();
        w->UpdateStatusInfo();
        return true;
    };
    c.LockPasswordHash = [sh] { return sh->Settings.LockPassword; };
    c.LoadPicture = [w](TImage& image, const std::string& name) {
        if (w->LoadPicture) w->LoadPicture(image, name);
    };
    // The method picture window: made once, kept by the window, on top.
    struct TMethodPicture {
        TForm* Form = nullptr;
        TImage* Image = nullptr;
    };
    auto shown = std::make_shared<TMethodPicture>();
    c.ShowMethodPicture = [w, shown](const std::string& name, const TRect& keepClear) {
        if (name.empty()) {
            if (shown->Form) shown->Form->Hide();
            return;
        }
        if (!shown->Form) {
            auto* f = new TForm(w);
            f->SetName("MetodaPomiaruObrazForm");
            f->SetBorderStyle(bsSingle);
            f->SetFormStyle(fsStayOnTop);
            f->SetBounds(w->GetLeft() + 40, w->GetTop() + 40, kMethodPictureWidth, kMethodPictureHeight);
            shown->Image = MakeControl<TImage>(f, f, "MetodaPomiaruImage", 0, 0, kMethodPictureWidth,
                                               kMethodPictureHeight);
            shown->Image->SetAlign(alClient);
            shown->Image->SetStretch(true);
            shown->Form = f;
        }
        // A picture the library does not hold shows no window.
        TImage* image = shown->Image;
        try {
            if (!image || !w->LoadPicture) return;
            w->LoadPicture(*image, name);
        } catch (const std::exception&) {
            shown->Form->Hide();
            return;
        }
        const TScreen* screen = w->Application() ? &w->Application()->Screen() : nullptr;
        const TRect workArea = screen ? Rect(0, 0, screen->WorkAreaWidth(), screen->WorkAreaHeight()) : TRect{};
        const TRect r = MethodPictureBounds(w->BoundsRect(), keepClear, workArea);
        shown->Form->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        shown->Form->Show();
    };
    c.Comm = &shell.Comm();
    c.RotaryClient = &shell.CommRotaryClient();
    c.ConfigureRotary = [sh](uint32_t port) { sh->Link().Rotary.ConfigureClient(port); };
    c.ZnrConverterAttached = [sh] {
        // The link's own list (outside simulation): the converters attached.
        if (sh->Link().State.SimulationMode) return false;
        for (const std::string& d : sh->Link().Usb.DeviceDescriptions())
            if (d.find(kZnrDeviceTag) != std::string::npos) return true;
        return false;
    };
    c.Firmware.Dispatcher = &shell.App().Dispatcher();
    c.Firmware.Clock = &shell.Clock();
    c.Firmware.Driver = &shell.Link().Driver;
    c.Firmware.Dialogs = &shell.Dialogs();
    c.Firmware.Language = &shell.Language();
    c.Firmware.Disconnect = [sh] {
        sh->Link().Startup.Stop();
        sh->Connection().DisconnectClick();
    };
    c.LogoFolders = {LogoFolder(shell), shell.Paths().ProgramFolder()};
    return std::make_unique<TConfigurationDialogs>(std::move(c));
}

}  // namespace qmx
