/*
 * Turns the operator's connect, disconnect, reset and search actions into calls on
 * TLinkConnection, and keeps the controls' enabled flags and status text in step with the link. A
 * search fills a device list together with the connection's three Bluetooth vectors; a later
 * ConnectClick uses the list's index to decide between Bluetooth and USB, tries the link several
 * times and starts the link threads only after it has opened. ConnectClick and SearchClick share
 * busy_, because both wait while other events run. The window is reached through Controls, Changed
 * and callbacks that are tested before use. PolaczenieTimer connects first and starts the start-up
 * thread afterwards, since ConnectClick ends that thread.
 */
#include "link/connection_commands.h"

#include <algorithm>

#include "core/main_pages.h"
#include "link/connection.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/threads.h"

namespace qmx {

// The match is a case-sensitive substring test, so only the listed spellings count: "QMX50-3D"
// passes through "QMX50", while "QMX-50" and an empty name fail.
bool IsHeadBluetoothName(const std::string& name) {
    static const char* const kTags[] = {"QMX50",  "Qmx50", "qmx50", "QMX 50", "Qmx 50",
                                        "qmx 50", "Tavik", "TAVIK", "tavik"};
    return std::any_of(std::begin(kTags), std::end(kTags),
                       [&](const char* t) { return name.find(t) != std::string::npos; });
}

TConnectionCommands::TConnectionCommands(TLinkConnection& connection) : conn_(connection), state_(connection.State()) {}

// Returns the controls as they were before the lock, so that ConnectClick can put them all back
// when no attempt succeeds. DisconnectEnabled, LinkChoice and the status text are left alone.
TConnectionControls TConnectionCommands::Lock() {
    TConnectionControls before = Controls;
    Controls.ConnectEnabled = false;
    Controls.UsbRadioEnabled = false;
    Controls.BluetoothRadioEnabled = false;
    Controls.SimulatorRadioEnabled = false;
    Controls.WlanRadioEnabled = false;
    Controls.PortListEnabled = false;
    Controls.SearchEnabled = false;
    Changed();
    return before;
}

// Returns 1 when the link is open, otherwise the code of the last attempt. A call refused because
// a connection or search is already running gives 0, which is neither success nor one of the
// negative codes.
int TConnectionCommands::ConnectClick() {
    // The local waits below run other events; a second click must not start
    // a connection inside this one.
    if (busy_) return 0;
    busy_ = true;
    const TConnectionControls before = Lock();
    IClock& clock = conn_.Clock();

    if (TerminateStartupThread) TerminateStartupThread();
    clock.Sleep(10);
    if (DisableSplashList) DisableSplashList();
    state_.LinkKind = lkNone;

    TConnectSource src = DeviceSource ? DeviceSource() : TConnectSource{};
    // The service page falls back on the list that SearchClick fills. For other owners a missing
    // list leaves the index at -1 and the selected name empty, so SavedDeviceName stays as it was.
    if (!src.List && src.Owner == TDeviceListOwner::ServicePage) src.List = &ServiceDeviceList;
    const int index = src.List ? src.List->ItemIndex : -1;
    const int btCount = static_cast<int>(conn_.BluetoothDeviceNames.size());
    // Bluetooth devices come first in the lists; a missing selection is no
    // Bluetooth device.
    const bool btEntry = index >= 0 && index < btCount &&
        index < static_cast<int>(conn_.BluetoothDeviceAddresses.size()) &&
        index < static_cast<int>(conn_.BluetoothStackNames.size());
    // Simulation overrides the list and takes the USB path. On the service page, or on the splash
    // screen with link type 0, the entry decides: with two Bluetooth devices found, index 1 gives
    // Bluetooth, while index 2 or -1 gives USB. Any other source keeps the ChosenLinkKind set
    // earlier.
    if (state_.SimulationMode) {
        state_.ChosenLinkKind = lkUsb;
    } else if (src.Owner == TDeviceListOwner::ServicePage ||
               (src.Owner == TDeviceListOwner::Splash && src.SplashLinkType == 0)) {
        state_.ChosenLinkKind = btEntry ? lkBluetooth : lkUsb;
    }
    // A list with nothing chosen (the configuration dialog's before any
    // search, when firmware programming reconnects) names the head used last:
    // an empty name opens no device, so the reconnect could never succeed.
    const std::string selected = src.List ? src.List->Selected() : std::string();
    if (!selected.empty()) state_.SavedDeviceName = selected;

    int result = -1;
    const int kind = state_.ChosenLinkKind;
    std::string stack = "Microsoft";
    // "Connecting to QMX50-3D (USB), attempt 1 of 3": the device and its
    // link, or the link alone when no device is named (the simulator).
    auto showAttempt = [&](const std::string& device, const char* linkLabel, int n) {
        if (!ShowAttempt) return;
        const std::string link = T(linkLabel);
        const std::string target = device.empty() ? link : device + " (" + link + ")";
        ShowAttempt(Format(T("InfoLaczProba"), {target, n + 1, kConnectAttempts}));
    };
    if (kind == lkBluetooth || kind == lkWifi) {
        std::string address, name;
        // Without a Bluetooth entry the address and name stay empty, and showAttempt then names
        // the link alone.
        if (btEntry) {
            address = conn_.BluetoothDeviceAddresses[index];
            stack = conn_.BluetoothStackNames[index];
            name = conn_.BluetoothDeviceNames[index];
        }
        for (int n = 0; n < kConnectAttempts; ++n) {
            showAttempt(name, kind == lkWifi ? "WiFiLabel" : "BTLabel", n);
            if (CopyTextsToConfigDialog) CopyTextsToConfigDialog();
            result = conn_.PolaczUrzadzenie(kind, address, stack, name);
            if (result == 1) break;
            clock.Sleep(1000);
        }
        if (result == 1 && kind == lkBluetooth) state_.LinkKind = lkBluetooth;
    } else {
        for (int n = 0; n < kConnectAttempts; ++n) {
            if (state_.SimulationMode) showAttempt("", "SymulatorLabel", n);
            else showAttempt(state_.SavedDeviceName, "USBLabel", n);
            if (CopyTextsToConfigDialog) CopyTextsToConfigDialog();
            if (ProcessMessages) ProcessMessages();
            // The simulator is opened as kind lkUsb too, under a fixed name, so SavedDeviceName
            // keeps the real device for later.
            result = conn_.PolaczUrzadzenie(lkUsb, "", stack,
                                            state_.SimulationMode ? std::string("QMX50") : state_.SavedDeviceName);
            if (result == 1) break;
            clock.Sleep(1000);
        }
        state_.LinkKind = lkUsb;
    }
    if (CopyRadiosToConfigDialog) CopyRadiosToConfigDialog();

    if (result != 1) {
        // The whole saved copy goes back first, as it would otherwise overwrite the error text set
        // next. busy_ is released only after ShowError returns, so events handled while the
        // message is up cannot start another connection.
        Controls = before;
        Controls.StatusBarText = T("ErrOtwPolacz");
        Changed();
        if (ShowError) ShowError(T("ErrOtwPolacz"), T("ErrInfo") + " (" + std::to_string(result) + ")");
        busy_ = false;
        return result;
    }

    // Lock has already cleared these, but events handled during the attempts may have changed
    // them: ShowLinkChoice does not look at busy_ and enables the port list and search for
    // Bluetooth.
    Controls.ConnectEnabled = false;
    Controls.UsbRadioEnabled = Controls.BluetoothRadioEnabled = false;
    Controls.SimulatorRadioEnabled = Controls.WlanRadioEnabled = false;
    Controls.PortListEnabled = Controls.SearchEnabled = false;
    Controls.DisconnectEnabled = true;
    Controls.StatusBarText = T("InfoPolOtw");
    // Simulation has to be tested first, because LinkKind is lkUsb for the simulator as well.
    if (state_.SimulationMode) Controls.LinkChoice = lcSimulator;
    else if (state_.LinkKind == lkBluetooth) Controls.LinkChoice = lcBluetooth;
    else if (state_.LinkKind == lkWifi) Controls.LinkChoice = lcWlan;
    else Controls.LinkChoice = lcUsb;
    Changed();
    if (StartLinkThreads) StartLinkThreads();
    clock.Sleep(500);
    busy_ = false;
    return result;
}

// Acquisition is told to stop a second before the link closes. The result of RozlaczUrzadzenie is
// not used, so the controls return to their disconnected state even when no link was open.
void TConnectionCommands::DisconnectClick() {
    if (StopAcquisition) StopAcquisition();
    conn_.Clock().Sleep(1000);
    // Stops the send and receive threads before the device is closed.
    conn_.RozlaczUrzadzenie();
    LinkClosed();
}

void TConnectionCommands::LinkClosed() {
    Controls.DisconnectEnabled = false;
    Controls.ConnectEnabled = true;
    Controls.UsbRadioEnabled = true;
    Controls.BluetoothRadioEnabled = true;
    // Goes through the choice again to work out the port list and search flags, which ConnectClick
    // cleared. It also sets SimulationMode from the choice, so a simulator session stays one for
    // the next connect.
    LinkChoiceClick(Controls.LinkChoice);
    // A link that closed on its own says so: "Connection closed" is the
    // disconnect button's.
    Controls.StatusBarText = T(state_.LinkLost ? "InfoPolUtracone" : "InfoPolZam");
    Changed();
}

// A kind other than Bluetooth or WiFi is shown as USB.
void TConnectionCommands::LinkKindLoaded(int kind) {
    state_.ChosenLinkKind = static_cast<uint8_t>(kind);
    // Not the operator's pick: a simulator chosen on the splash screen stays.
    switch (kind) {
        case lkBluetooth: ShowLinkChoice(lcBluetooth); break;
        case lkWifi: ShowLinkChoice(lcWlan); break;
        default: ShowLinkChoice(lcUsb); break;
    }
}

void TConnectionCommands::ResetClick() {
    if (StopSignalAndMeteoThreads) StopSignalAndMeteoThreads();
    conn_.Clock().Sleep(100);
    state_.GreetingMode = true;
    // The list is emptied before the reset, so lines added during the reset remain visible.
    if (ClearConnectionList) ClearConnectionList();
    conn_.ResetujUrzadzenie();
}

void TConnectionCommands::LinkChoiceClick(int choice) {
    // The operator's choice holds: any other link ends a simulator chosen
    // before (on the splash screen or on this tab), so the next connect goes
    // where the tab shows.
    state_.SimulationMode = choice == lcSimulator;
    ShowLinkChoice(choice);
}

// Changes only what the controls show. SimulationMode is left to LinkChoiceClick, so code that is
// not acting for the operator can call this without ending a simulation.
void TConnectionCommands::ShowLinkChoice(int choice) {
    Controls.LinkChoice = choice;
    switch (choice) {
        case lcBluetooth:
            Controls.PortListEnabled = true;
            Controls.SearchEnabled = true;
            break;
        default:  // USB, simulator, WLAN
            Controls.PortListEnabled = false;
            Controls.SearchEnabled = false;
            break;
    }
    Changed();
}

void TConnectionCommands::SearchClick() {
    if (busy_) return;
    busy_ = true;
    const bool connectWas = Controls.ConnectEnabled;
    Controls.SearchEnabled = false;
    Controls.ConnectEnabled = false;  // no connection from inside the search's waits
    Changed();
    SearchDevices(ServiceDeviceList, state_.SavedDeviceName);
    Controls.SearchEnabled = true;
    // Puts back the earlier value instead of true, since a search can also run while connecting is
    // disabled.
    Controls.ConnectEnabled = connectWas;
    Changed();
    busy_ = false;
}

// The saved name is replaced even when the search does not find it, and is then empty. Callers
// that must keep it use ListDevices.
void TConnectionCommands::SearchDevices(TDeviceList& list, const std::string& name) {
    state_.SavedDeviceName = ListDevices(list, name);
}

// Rebuilds the list, Bluetooth devices first and USB devices after them, and returns the wanted
// name if it is present, otherwise an empty string. SavedDeviceName is not changed here.
std::string TConnectionCommands::ListDevices(TDeviceList& list, const std::string& name) {
    // Must be copied before the list is cleared, because Selected() depends on the old items.
    const std::string reselect = !name.empty() ? name : list.Selected();
    list.Items.clear();
    list.ItemIndex = -1;
    conn_.BluetoothDeviceNames.clear();
    conn_.BluetoothDeviceAddresses.clear();
    conn_.BluetoothStackNames.clear();

    if (ICommBluetoothDiscovery* discovery = conn_.Discovery()) {
        std::vector<TCommBluetoothRadio> radios;
        discovery->EnumRadios(radios);
        for (const auto& radio : radios) {
            // A radio whose inquiry fails or never completes adds nothing
            // (and not the previous radio's devices again).
            conn_.DiscoveredDevices.clear();
            if (discovery->Discover(radio, 4, true) != kCommSuccess) continue;
            // The wait is per radio, so two radios that never complete take up to 40 s together.
            // Its result is not needed: after a timeout the loop below handles whatever
            // DiscoveredDevices holds.
            conn_.Dispatcher().LocalWait({kMsgBluetoothConnected}, kDeviceSearchWaitMs);
            for (const auto& dev : conn_.DiscoveredDevices) {
                if (!IsHeadBluetoothName(dev.Name)) continue;
                // The three vectors and the list grow together, so one index names the same device
                // in all of them. ConnectClick relies on this; a push left out of one would pair a
                // name with another device's address.
                conn_.BluetoothDeviceNames.push_back(dev.Name);
                list.Items.push_back(dev.Name);
                conn_.BluetoothDeviceAddresses.push_back(dev.Address);
                conn_.BluetoothStackNames.push_back(CommStackName(radio.Stack));
            }
        }
    }

    const bool simulation = state_.SimulationMode;
    state_.SimulationMode = false;
    // USB entries must come after the Bluetooth ones, as ConnectClick takes any index below the
    // Bluetooth count for a Bluetooth device.
    conn_.ListaUrzadzenUSB(list.Items);
    state_.SimulationMode = simulation;

    // The first entry is the fallback. With items A and B and a wanted name C, A is selected but
    // the result is empty; with duplicate names the first match is selected.
    list.ItemIndex = list.Items.empty() ? -1 : 0;
    const auto it = std::find(list.Items.begin(), list.Items.end(), reselect);
    if (reselect.empty() || it == list.Items.end()) return {};
    list.ItemIndex = static_cast<int>(it - list.Items.begin());
    return reselect;
}

void TConnectionCommands::PolaczenieTimer() {
    const std::string text = T("InfoLaczSys");
    if (ShowMainStatus) ShowMainStatus(text);
    Controls.StatusBarText = text;
    Changed();
    // Lets the window handle pending messages, such as repainting the new status text, before
    // ConnectClick sleeps.
    if (ProcessMessages) ProcessMessages();
    // The result is ignored, so the start-up thread is started after a failed connection too.
    ConnectClick();
    LadowanieProgramuClick();
}

void TConnectionCommands::LadowanieProgramuClick() {
    conn_.Clock().Sleep(100);
    if (StartStartupThread) StartStartupThread();
}

// Updates the link label for one timer tick and returns the name of the status bar for the current
// page, or an empty string when the device state or page has none. Without a text function the
// keys themselves are shown.
std::string TypPolaczeniaTimerTick(const TLinkState& state, const std::function<std::string(const std::string&)>& text,
                                   TConnectionLabel& label, int deviceState, int currentPage, bool& blink) {
    auto t = [&](const char* key) { return text ? text(key) : std::string(key); };
    if (state.LinkConnected) {
        if (state.SimulationMode) {
            label.Text = t("SymulatorLabel");
        } else {
            switch (state.LinkKind.load()) {
                case lkUsb: label.Text = t("USBLabel"); break;
                case lkBluetooth: label.Text = t("BTLabel"); break;
                case lkWifi: label.Text = t("WiFiLabel"); break;
                default: label.Text = t(""); break;
            }
        }
        // Four ticks make one round: 0x000000, 0x800000, 0xFF0000, 0x800001 and back to 0x000000.
        // The last bit of 0x800001 tells the way down from the way up; with 0x800000 in both
        // places the cycle would never return to 0x000000.
        switch (label.Color) {
            case 0x000000: label.Color = 0x800000; break;
            case 0x800000: label.Color = 0xFF0000; break;
            case 0xFF0000: label.Color = 0x800001; break;
            case 0x800001: label.Color = 0x000000; break;
            default: break;  // a colour set elsewhere stays
        }
    } else {
        label.Text = t("");
    }

    if (deviceState == 3 || deviceState == 5 || deviceState == 6 || deviceState == 8) {
        // Flips in these device states even when the page has no status bar, and whether or not a
        // link is open.
        blink = !blink;
        switch (currentPage) {
            case pgReadout: return "LinioweStatusBar";
            case pgPositioning: return "PozycjonowanieStanStatusBar";
            case pgVelocity: return "PredkoscStanStatusBar";
            case pgStraightness: return "ProstoliniowoscStanStatusBar";
            case pgFlatness: return "MapaPlaskosciStanStatusBar";
            case pgFFT: return "FFTStanStatusBar";
            case pgDynamic: return "DynamicStanStatusBar";
            default: return "";
        }
    }
    return "";
}

}  // namespace qmx
