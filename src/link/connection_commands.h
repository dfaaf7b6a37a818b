// The main window's connection controls without the window: the connect,
// disconnect, reset, link-choice and search buttons, the device search, the
// reconnect and start-up timers' actions and the connection-type label. The
// window mirrors TConnectionControls and the device lists into its controls
// and supplies texts and window-side actions as callbacks (empty = nothing).
// Everything here runs on the window thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qmx {

class TLinkConnection;
class TLinkState;

// A list box: its lines and the selected index (-1: none).
struct TDeviceList {
    std::vector<std::string> Items;
    int ItemIndex = -1;
    std::string Selected() const {
        return ItemIndex >= 0 && ItemIndex < static_cast<int>(Items.size()) ? Items[ItemIndex] : std::string();
    }
};

// The service page's link radio buttons.
enum TLinkChoice : int { lcUsb = 0, lcBluetooth = 1, lcSimulator = 2, lcWlan = 3 };

struct TConnectionControls {
    bool ConnectEnabled = true;
    bool DisconnectEnabled = false;
    bool UsbRadioEnabled = true;
    bool BluetoothRadioEnabled = true;
    bool SimulatorRadioEnabled = true;
    bool WlanRadioEnabled = true;
    bool PortListEnabled = false;
    bool SearchEnabled = false;
    int LinkChoice = lcUsb;  // the radio button that is checked
    std::string StatusBarText;  // the service page's status bar
};

// Which list the connect button takes the device from.
enum class TDeviceListOwner { ConfigDialog, Splash, ServicePage };
struct TConnectSource {
    TDeviceListOwner Owner = TDeviceListOwner::ServicePage;
    const TDeviceList* List = nullptr;
    int SplashLinkType = 0;  // the splash screen's link-type group: item 0 = USB/Bluetooth list
};

// Tries of the connect button before it reports the failure.
inline constexpr int kConnectAttempts = 3;

// Bluetooth device names that belong to a head (case as written).
bool IsHeadBluetoothName(const std::string& name);

class TConnectionCommands {
public:
    explicit TConnectionCommands(TLinkConnection& connection);

    TConnectionControls Controls;
    TDeviceList ServiceDeviceList;  // the service page's device (port) list

    // ---- window side ----
    std::function<std::string(const std::string& key)> Text;  // language text; unset: the key
    std::function<void()> ControlsChanged;
    // The list the connect button reads; unset: the service page's list.
    std::function<TConnectSource()> DeviceSource;
    std::function<void()> TerminateStartupThread;
    std::function<void()> StartStartupThread;
    std::function<void()> DisableSplashList;
    // Each connection attempt's line ("InfoLaczProba": the device, its link,
    // the attempt of kConnectAttempts) in the status label and on the splash screen.
    std::function<void(const std::string&)> ShowAttempt;
    std::function<void()> CopyTextsToConfigDialog;
    std::function<void()> CopyRadiosToConfigDialog;
    std::function<void()> ProcessMessages;
    std::function<void(const std::string& body, const std::string& caption)> ShowError;
    // The main window's status text ("InfoLaczSys" on a reconnect).
    std::function<void(const std::string&)> ShowMainStatus;
    std::function<void()> StartLinkThreads;  // StartSendThread, StartReceiveThread
    std::function<void()> StopAcquisition;
    std::function<void()> StopSignalAndMeteoThreads;
    std::function<void()> ClearConnectionList;

    // Connect button: the connection result (0 when ignored because a
    // connection or search is already running).
    int ConnectClick();
    void DisconnectClick();
    // The controls once the link has been closed (by the disconnect button,
    // or by the link's own stop after the head fell silent).
    void LinkClosed();
    // "Type_Connection" as read from the settings: the chosen link kind (0
    // USB, 1 Bluetooth, 2 WiFi; 3 offers USB) and its radio button, whose
    // click runs.
    void LinkKindLoaded(int kind);
    void ResetClick();
    // The operator picked a link: the simulator exactly when it is the one.
    void LinkChoiceClick(int choice);
    void SearchClick();
    // Fills list with the heads found over Bluetooth and USB and reselects name
    // (or the list's selection when name is empty); the device to connect
    // (SavedDeviceName) becomes the one reselected, or none.
    void SearchDevices(TDeviceList& list, const std::string& name);
    // The same search for a list that only shows what was found (the
    // configuration dialog's, whose Cancel changes nothing): the device to
    // connect stays as it is. The name reselected, empty when not found.
    std::string ListDevices(TDeviceList& list, const std::string& name);
    // The one-shot reconnect after the configuration dialog.
    void PolaczenieTimer();
    void LadowanieProgramuClick();

    // A connection or device search is running (its local waits dispatch
    // other events meanwhile).
    bool Busy() const { return busy_; }

private:
    std::string T(const std::string& key) const { return Text ? Text(key) : key; }
    // The radio button and what it enables, without changing the simulation.
    void ShowLinkChoice(int choice);
    void Changed() {
        if (ControlsChanged) ControlsChanged();
    }
    // Disables what could start another connection; the previous state.
    TConnectionControls Lock();

    TLinkConnection& conn_;
    TLinkState& state_;
    bool busy_ = false;
};

// The connection-type label of the main window.
struct TConnectionLabel {
    std::string Text;
    uint32_t Color = 0;  // colour value as the window uses it; black = 0
};

// One 500 ms tick of the connection-type timer: the label's text and colour
// step, and the blink of the status bars while the head is not ready
// (deviceState 3, 5, 6 or 8). Returns the name of the current page's status
// bar to repaint, or "" when none.
std::string TypPolaczeniaTimerTick(const TLinkState& state, const std::function<std::string(const std::string&)>& text,
                                   TConnectionLabel& label, int deviceState, int currentPage, bool& blink);

}  // namespace qmx
