// The connection controls: connect, disconnect, reset, link choice, device
// search, reconnect timer and the connection-type label.
#include <gtest/gtest.h>

#include <algorithm>

#include "connection_fakes.h"
#include "link/connection_commands.h"

namespace qmx::test {
namespace {

// Drives the connect, disconnect, reset, search and timer commands against fakes, then checks what
// they leave in the controls, the shared link state and the recorded texts. The fixture's
// callbacks and the fake devices append to shared logs, so a test can compare whole sequences and
// not just end results. A test fills the device list, picks an entry or link choice, scripts the
// USB, Bluetooth or discovery fake, and calls a command, which has finished its work when it
// returns. Code that must run in the middle of a command hooks into the dispatcher's wait. The
// last two tests need no fixture, as they call free functions for name matching and the connection
// label.
class Commands : public ConnectionFixture {
protected:
    Commands() : cmd(*conn) {
        // Each key comes back in angle brackets, so an expected string shows which text was asked
        // for. The attempt line must stay a real format, or the device name and the counts would
        // be missing from the attempts log.
        cmd.Text = [](const std::string& key) -> std::string {
            // The attempt line: device, attempt number, attempts in all.
            if (key == "InfoLaczProba") return "%s: %d/%d";
            return "<" + key + ">";
        };
        cmd.ShowAttempt = [this](const std::string& s) { attempts.push_back(s); };
        cmd.ShowError = [this](const std::string& body, const std::string& caption) {
            errors.push_back(body + "|" + caption);
        };
        // These callbacks start and stop nothing; they only record. The entries "stop threads" and
        // "usb:..." land in the same vector, which is what makes the order across callbacks and
        // device calls testable.
        cmd.StartLinkThreads = [this] { order.push_back("start threads"); };
        cmd.StopAcquisition = [this] { order.push_back("stop acquisition"); };
        cmd.StopSignalAndMeteoThreads = [this] { order.push_back("stop signal and meteo"); };
        cmd.ClearConnectionList = [this] { order.push_back("clear list"); };
        cmd.TerminateStartupThread = [this] { order.push_back("terminate start-up"); };
        cmd.StartStartupThread = [this] { order.push_back("start start-up"); };
        cmd.ShowMainStatus = [this](const std::string& s) { order.push_back("main status " + s); };
        cmd.LinkChoiceClick(lcBluetooth);  // port list and search usable
    }

    // Two Bluetooth heads found, then one USB head.
    void FillLists() {
        // The three Bluetooth vectors run in parallel: position i in each describes the same head.
        // The visible list starts with the same names, so list index 1 is also Bluetooth index 1,
        // while index 2 lies past them and means USB.
        conn->BluetoothDeviceNames = {"QMX50 BT-1", "Tavik ZNR BT"};
        conn->BluetoothDeviceAddresses = {"00:01", "00:02"};
        conn->BluetoothStackNames = {"Widcomm", "Microsoft"};
        cmd.ServiceDeviceList.Items = {"QMX50 BT-1", "Tavik ZNR BT", "QMX50-3D"};
    }

    TConnectionCommands cmd;
    std::vector<std::string> attempts;
    std::vector<std::string> errors;
};

TEST_F(Commands, BluetoothEntryConnectsWithItsAddressStackAndName) {
    FillLists();
    cmd.ServiceDeviceList.ItemIndex = 1;
    // Connecting waits for first data after the connect event; this scripted answer to a write
    // supplies it.
    client.RepliesToWrites = {HeadFrame(0xB0, 0x52)};
    EXPECT_EQ(cmd.ConnectClick(), 1);
    EXPECT_EQ(state.ChosenLinkKind, lkBluetooth);
    EXPECT_EQ(state.LinkKind, lkBluetooth);
    EXPECT_EQ(state.SavedDeviceName, "Tavik ZNR BT");
    EXPECT_EQ(client.Bluetooth.Address, "00:02");
    // The stack name stored at index 1, "Microsoft", has to arrive at the radio as the matching
    // enum value.
    EXPECT_EQ(client.Bluetooth.Radio.Stack, bsMicrosoft);
    EXPECT_EQ(client.Serial.BaudRate, 230400u);
    EXPECT_EQ(attempts, std::vector<std::string>{"Tavik ZNR BT (<BTLabel>): 1/3"});
    const auto& c = cmd.Controls;
    // The terms are OR-ed, so a single control left enabled fails the check. After a successful
    // connect only disconnecting remains possible.
    EXPECT_FALSE(c.ConnectEnabled || c.UsbRadioEnabled || c.BluetoothRadioEnabled || c.SimulatorRadioEnabled ||
                 c.WlanRadioEnabled || c.PortListEnabled || c.SearchEnabled);
    EXPECT_TRUE(c.DisconnectEnabled);
    EXPECT_EQ(c.StatusBarText, "<InfoPolOtw>");
    EXPECT_EQ(c.LinkChoice, lcBluetooth);
    // The link threads may start only once the device is open, hence last.
    EXPECT_EQ(order.back(), "start threads");
    EXPECT_FALSE(cmd.Busy());
}

TEST_F(Commands, UsbEntryIsTriedThreeTimesThenReported) {
    FillLists();
    cmd.ServiceDeviceList.ItemIndex = 2;
    // The only device attached has another description, so each of the three attempts fails.
    usb.Descriptions = {"FT232R"};
    const auto before = cmd.Controls;
    EXPECT_EQ(cmd.ConnectClick(), -5);
    EXPECT_EQ(state.ChosenLinkKind, lkUsb);
    EXPECT_EQ(state.SavedDeviceName, "QMX50-3D");
    EXPECT_EQ(attempts,
              (std::vector<std::string>{"QMX50-3D (<USBLabel>): 1/3", "QMX50-3D (<USBLabel>): 2/3",
                                        "QMX50-3D (<USBLabel>): 3/3"}));
    // 3010 in total: 10 once, plus 1000 for each of the three attempts.
    EXPECT_EQ(Slept(), 10u + 3 * 1000u);
    // One message for the whole series, not one per attempt; the return code is put into the
    // caption.
    EXPECT_EQ(errors, std::vector<std::string>{"<ErrOtwPolacz>|<ErrInfo> (-5)"});
    EXPECT_EQ(cmd.Controls.StatusBarText, "<ErrOtwPolacz>");
    // The controls are back as they were.
    EXPECT_EQ(cmd.Controls.ConnectEnabled, before.ConnectEnabled);
    EXPECT_EQ(cmd.Controls.SearchEnabled, before.SearchEnabled);
    EXPECT_EQ(cmd.Controls.PortListEnabled, before.PortListEnabled);
    // The link kind keeps the kind that was tried even after failure, so only LinkConnected tells
    // whether a link exists.
    EXPECT_EQ(state.LinkKind, lkUsb);
    EXPECT_FALSE(state.LinkConnected);
}

TEST_F(Commands, NoSelectionIsNoBluetoothDevice) {
    FillLists();
    cmd.ServiceDeviceList.ItemIndex = -1;
    // A head is attached on purpose. An empty string is contained in every description, so a plain
    // substring search would wrongly open this one.
    usb.Descriptions = {"QMX50-3D"};
    EXPECT_EQ(cmd.ConnectClick(), -5);  // no head used before: an empty name matches no device
    EXPECT_EQ(state.ChosenLinkKind, lkUsb);
    EXPECT_EQ(client.ConnectCalls, 0);
    EXPECT_EQ(state.SavedDeviceName, "");
}

// The reconnect after firmware programming runs with the configuration
// dialog's list empty: it opens the head used last, not no device.
TEST_F(Commands, NoSelectionReconnectsTheHeadUsedLast) {
    FillLists();
    cmd.ServiceDeviceList.ItemIndex = -1;
    cmd.LinkChoiceClick(lcUsb);
    // With no list entry selected, this saved name is what the connect searches for.
    state.SavedDeviceName = "QMX50-3D";
    // The matching head is second, so opening the first device found would not pass.
    usb.Descriptions = {"FT232R", "QMX50-3D"};
    EXPECT_EQ(cmd.ConnectClick(), 1);
    EXPECT_EQ(state.SavedDeviceName, "QMX50-3D");
    EXPECT_EQ(state.LinkKind, lkUsb);
    EXPECT_EQ(attempts, std::vector<std::string>{"QMX50-3D (<USBLabel>): 1/3"});
}

TEST_F(Commands, SimulatorConnectsUnderTheNameQmx50) {
    FillLists();
    cmd.ServiceDeviceList.ItemIndex = 0;  // a Bluetooth entry, yet the simulator wins
    cmd.LinkChoiceClick(lcSimulator);
    EXPECT_TRUE(state.SimulationMode);
    usb.Descriptions = {"QMX50"};
    EXPECT_EQ(cmd.ConnectClick(), 1);
    EXPECT_EQ(usb.OpenDescription(), "QMX50");
    EXPECT_EQ(cmd.Controls.LinkChoice, lcSimulator);
    // For the simulator the label stands alone, without a device name or parentheses.
    EXPECT_EQ(attempts, std::vector<std::string>{"<SymulatorLabel>: 1/3"});
}

// The operator's choice holds: after a simulator session, USB picked on the
// tab connects the chosen USB device; with no head attached the connect
// reports that no device could be opened, never the simulator.
TEST_F(Commands, UsbPickedAfterASimulatorSessionConnectsUsb) {
    cmd.ServiceDeviceList.Items = {"QMX50-3D"};
    cmd.ServiceDeviceList.ItemIndex = 0;
    cmd.LinkChoiceClick(lcSimulator);
    // This device stays attached during the second connect too. If simulator mode were wrongly
    // kept, that connect would find it and succeed instead of returning -5.
    usb.Descriptions = {"QMX50"};  // the simulator's stand-in device
    ASSERT_EQ(cmd.ConnectClick(), 1);
    EXPECT_EQ(usb.OpenDescription(), "QMX50");
    cmd.DisconnectClick();
    EXPECT_EQ(cmd.Controls.LinkChoice, lcSimulator);  // the tab still shows the last choice

    cmd.LinkChoiceClick(lcUsb);
    EXPECT_FALSE(state.SimulationMode);
    attempts.clear();
    errors.clear();
    // Emptied so that the count below covers the second connect only; the first one did open
    // "QMX50".
    usb.Log.clear();
    EXPECT_EQ(cmd.ConnectClick(), -5);  // "QMX50-3D" is not attached
    EXPECT_FALSE(state.LinkConnected);
    // The return code alone would not show a simulator device tried along the way; the log does.
    EXPECT_EQ(std::count(usb.Log.begin(), usb.Log.end(), "Open:QMX50"), 0);
    EXPECT_EQ(attempts,
              (std::vector<std::string>{"QMX50-3D (<USBLabel>): 1/3", "QMX50-3D (<USBLabel>): 2/3",
                                        "QMX50-3D (<USBLabel>): 3/3"}));
    EXPECT_EQ(errors, std::vector<std::string>{"<ErrOtwPolacz>|<ErrInfo> (-5)"});
    EXPECT_EQ(cmd.Controls.LinkChoice, lcUsb);

    // Bluetooth and WLAN likewise leave the simulator.
    for (const int choice : {lcBluetooth, lcWlan}) {
        // Simulator mode is entered again in each round, otherwise the second choice would start
        // with the mode already off and prove nothing.
        cmd.LinkChoiceClick(lcSimulator);
        cmd.LinkChoiceClick(choice);
        EXPECT_FALSE(state.SimulationMode) << choice;
    }
}

// The link kind read from the settings is no operator's pick: the simulator
// chosen on the splash screen (F5) stays chosen.
TEST_F(Commands, LinkKindFromTheSettingsKeepsTheSplashSimulator) {
    state.SimulationMode = true;
    // Both this call and LinkChoiceClick move the tab's choice, but only the click may clear
    // simulator mode.
    cmd.LinkKindLoaded(lkUsb);
    EXPECT_TRUE(state.SimulationMode);
    EXPECT_EQ(cmd.Controls.LinkChoice, lcUsb);
}

TEST_F(Commands, ConfigDialogKeepsTheChosenWifiKindAndLabelsTheAttemptsWifi) {
    TDeviceList configList;
    // The lambda holds the list by reference, so the list has to outlive the connect.
    cmd.DeviceSource = [&] { return TConnectSource{TDeviceListOwner::ConfigDialog, &configList, 0}; };
    state.ChosenLinkKind = lkWifi;
    // No sockets in this fixture: the WiFi path fails with -3 each time.
    EXPECT_EQ(cmd.ConnectClick(), -3);
    EXPECT_EQ(state.ChosenLinkKind, lkWifi);
    EXPECT_EQ(attempts, (std::vector<std::string>{"<WiFiLabel>: 1/3", "<WiFiLabel>: 2/3", "<WiFiLabel>: 3/3"}));
    // The threads are stopped once for each failed attempt.
    EXPECT_EQ(threadStops, 3);
    EXPECT_EQ(errors, std::vector<std::string>{"<ErrOtwPolacz>|<ErrInfo> (-3)"});
}

TEST_F(Commands, SplashWithTheWifiTypeKeepsTheKind) {
    TDeviceList splash{{"QMX50 BT-1"}, 0};
    conn->BluetoothDeviceNames = {"QMX50 BT-1"};
    conn->BluetoothDeviceAddresses = {"00:01"};
    conn->BluetoothStackNames = {"Microsoft"};
    // Captured by reference, so changing it to 0 further down reaches the next connect without a
    // new callback. With 1 the WiFi kind stays although a Bluetooth head is selected; with 0 the
    // selected entry decides.
    int linkType = 1;
    cmd.DeviceSource = [&] { return TConnectSource{TDeviceListOwner::Splash, &splash, linkType}; };
    state.ChosenLinkKind = lkWifi;
    // The result is left unchecked because only the kind matters here.
    cmd.ConnectClick();
    EXPECT_EQ(state.ChosenLinkKind, lkWifi);
    linkType = 0;
    client.Outcome = TFakeCommClient::TOutcome::Refused;
    EXPECT_EQ(cmd.ConnectClick(), -10);
    EXPECT_EQ(state.ChosenLinkKind, lkBluetooth);
}

TEST_F(Commands, ControlsStayDisabledAndClicksAreIgnoredWhileConnecting) {
    FillLists();
    cmd.ServiceDeviceList.ItemIndex = 0;
    client.RepliesToWrites = {HeadFrame(0xB0, 0x52)};
    std::vector<TConnectionControls> seen;
    std::vector<int> nested;
    // The hook runs inside the connect's own waits, the moment at which a second click could
    // arrive. The nested calls must return at once, or connecting would start again within itself.
    dispatcher.BeforeWait = [&](const std::set<int>&, int64_t) {
        seen.push_back(cmd.Controls);
        nested.push_back(cmd.ConnectClick());
        cmd.SearchClick();
    };
    EXPECT_EQ(cmd.ConnectClick(), 1);
    ASSERT_EQ(seen.size(), 2u);  // the connect-event wait and the first-data wait
    for (const auto& c : seen) {
        EXPECT_FALSE(c.ConnectEnabled);
        EXPECT_FALSE(c.SearchEnabled);
        EXPECT_FALSE(c.PortListEnabled);
        EXPECT_FALSE(c.UsbRadioEnabled || c.BluetoothRadioEnabled || c.SimulatorRadioEnabled || c.WlanRadioEnabled);
    }
    // One ignored click per wait; 0 is the return value for "ignored", distinct from 1 for success
    // and the negative error codes.
    EXPECT_EQ(nested, (std::vector<int>{0, 0}));
    EXPECT_EQ(client.ConnectCalls, 1);
    EXPECT_TRUE(discovery.Calls.empty());
}

TEST_F(Commands, DisconnectStopsAcquisitionThenThreadsThenTheDevice) {
    usb.Descriptions = {"QMX50-3D"};
    cmd.ServiceDeviceList.Items = {"QMX50-3D"};
    // No Bluetooth names are filled in, so index 0 is a USB entry here.
    cmd.ServiceDeviceList.ItemIndex = 0;
    ASSERT_EQ(cmd.ConnectClick(), 1);
    order.clear();
    const uint64_t before = Slept();
    cmd.DisconnectClick();
    // Acquisition and the threads have to be finished before the close, since they would otherwise
    // go on using a closed device.
    const std::vector<std::string> expected = {"stop acquisition", "stop threads", "usb:Close"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(Slept() - before, 1000u);
    EXPECT_FALSE(state.LinkConnected);
    const auto& c = cmd.Controls;
    EXPECT_FALSE(c.DisconnectEnabled);
    EXPECT_TRUE(c.ConnectEnabled && c.UsbRadioEnabled && c.BluetoothRadioEnabled);
    // The fixture had picked Bluetooth; connecting a USB entry moved the choice, and disconnecting
    // keeps it.
    EXPECT_EQ(c.LinkChoice, lcUsb);
    EXPECT_FALSE(c.PortListEnabled);  // the USB choice ran again
    EXPECT_EQ(c.StatusBarText, "<InfoPolZam>");
}

TEST_F(Commands, ResetStopsTheReadersAndEntersGreetingMode) {
    usb.Descriptions = {"QMX50-3D"};
    // Connects below the command layer, so neither the controls nor the link threads are involved.
    ASSERT_EQ(conn->PolaczUrzadzenie(0, "", "", "QMX50"), 1);
    order.clear();
    cmd.ResetClick();
    // The readers stop and the list is cleared before the device is touched. Setting and then
    // clearing DTR gives the pulse that resets the head.
    const std::vector<std::string> expected = {"stop signal and meteo", "clear list", "usb:Purge:3", "usb:SetDtr",
                                               "usb:ClrDtr"};
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(state.GreetingMode);
}

TEST_F(Commands, LinkChoiceEnablesTheListForBluetoothOnly) {
    struct Case {
        int choice;
        bool list;
        bool simulation;
    };
    for (const Case& c : {Case{lcUsb, false, false}, Case{lcBluetooth, true, false}, Case{lcWlan, false, false},
                          Case{lcSimulator, false, true}}) {
        // Cleared for each case, so a mode of true can come only from the choice under test.
        state.SimulationMode = false;
        cmd.LinkChoiceClick(c.choice);
        EXPECT_EQ(cmd.Controls.PortListEnabled, c.list) << c.choice;
        EXPECT_EQ(cmd.Controls.SearchEnabled, c.list) << c.choice;
        EXPECT_EQ(state.SimulationMode.load(), c.simulation) << c.choice;
    }
}

TEST_F(Commands, SearchFindsHeadsOnEveryRadioThenUsbAndReselects) {
    discovery.Radios = {{bsMicrosoft, "R1"}, {bsWidcomm, "R2"}, {bsToshiba, "R3"}};
    // "Phone" is dropped here, as is "Qmx-50" on the next radio, because of its hyphen.
    discovery.DevicesByRadio[0] = {{"QMX 50 head", "00:0A"}, {"Phone", "00:0B"}, {"qmx50 small", "00:0C"}};
    discovery.DevicesByRadio[1] = {{"TAVIK 1", "00:0D"}, {"Qmx-50", "00:0E"}};
    // The third radio never reports completion, so the search must get past it by time-out.
    discovery.SilentRadios = {2};
    usb.Descriptions = {"QMX50-3D", "FT232R"};
    state.SimulationMode = true;
    // Starts as true so that the test also fails if the hook is never called. Simulator mode must
    // be off while USB devices are listed and restored afterwards.
    bool simulationDuringUsbList = true;
    usb.OnDeviceCount = [&] { simulationDuringUsbList = state.SimulationMode; };
    cmd.ServiceDeviceList = {{"old"}, 0};

    cmd.SearchDevices(cmd.ServiceDeviceList, "TAVIK 1");

    EXPECT_EQ(cmd.ServiceDeviceList.Items,
              (std::vector<std::string>{"QMX 50 head", "qmx50 small", "TAVIK 1", "QMX50-3D"}));
    // Rejected devices leave no gap: 00:0B and 00:0E are missing, which keeps the addresses in
    // step with the names and stacks.
    EXPECT_EQ(conn->BluetoothDeviceAddresses, (std::vector<std::string>{"00:0A", "00:0C", "00:0D"}));
    EXPECT_EQ(conn->BluetoothStackNames, (std::vector<std::string>{"Microsoft", "Microsoft", "Widcomm"}));
    EXPECT_EQ(cmd.ServiceDeviceList.ItemIndex, 2);
    EXPECT_EQ(state.SavedDeviceName, "TAVIK 1");
    EXPECT_FALSE(simulationDuringUsbList);
    EXPECT_TRUE(state.SimulationMode);
    ASSERT_EQ(discovery.Calls.size(), 3u);
    for (const auto& call : discovery.Calls) {
        EXPECT_EQ(call.InquiryLength, 4);
        EXPECT_TRUE(call.Fresh);
    }
    ASSERT_EQ(dispatcher.Waits.size(), 3u);
    // Each radio gets its own wait, so a silent one costs its full time-out without shortening the
    // others.
    for (const auto& w : dispatcher.Waits) {
        EXPECT_EQ(w.Messages, std::set<int>{kMsgBluetoothConnected});
        EXPECT_EQ(w.TimeoutMs, 20000);
    }
    EXPECT_EQ(dispatcher.Waits[2].Result, 0);  // the silent radio's wait ran out
}

TEST_F(Commands, SearchWithoutTheNameSelectsTheFirstEntry) {
    usb.Descriptions = {"QMX50 A", "QMX50 B"};
    cmd.ServiceDeviceList = {{"QMX50 B"}, 0};
    // The selected name has to be taken before the list is rebuilt: "QMX50 B" sat at index 0 and
    // is found again at index 1.
    cmd.SearchDevices(cmd.ServiceDeviceList, "");  // reselects the list's own selection
    EXPECT_EQ(cmd.ServiceDeviceList.ItemIndex, 1);
    EXPECT_EQ(state.SavedDeviceName, "QMX50 B");
    // An unknown name falls back to the first entry, yet the saved name is emptied and does not
    // take that entry's name.
    cmd.SearchDevices(cmd.ServiceDeviceList, "gone");
    EXPECT_EQ(cmd.ServiceDeviceList.ItemIndex, 0);
    EXPECT_EQ(state.SavedDeviceName, "");
    usb.Descriptions.clear();
    cmd.SearchDevices(cmd.ServiceDeviceList, "");
    EXPECT_EQ(cmd.ServiceDeviceList.ItemIndex, -1);
}

TEST_F(Commands, SearchButtonIsDisabledDuringTheSearch) {
    discovery.Radios = {{bsMicrosoft, ""}};
    discovery.DevicesByRadio[0] = {{"QMX50 X", "00:01"}};
    std::vector<TConnectionControls> seen;
    dispatcher.BeforeWait = [&](const std::set<int>&, int64_t) {
        seen.push_back(cmd.Controls);
        // Connecting and searching lock each other out: a connect click during a search returns 0
        // and, as checked below, never reaches the client.
        EXPECT_EQ(cmd.ConnectClick(), 0);
    };
    cmd.SearchClick();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].SearchEnabled);
    EXPECT_FALSE(seen[0].ConnectEnabled);
    EXPECT_TRUE(cmd.Controls.SearchEnabled);
    EXPECT_TRUE(cmd.Controls.ConnectEnabled);
    EXPECT_EQ(cmd.ServiceDeviceList.Items, std::vector<std::string>{"QMX50 X"});
    EXPECT_EQ(client.ConnectCalls, 0);
}

TEST_F(Commands, FailedInquiryIsNotWaitedFor) {
    discovery.Radios = {{bsMicrosoft, ""}};
    discovery.DiscoverReturn = 10050;
    // Left over from an earlier inquiry. If the failed start were ignored, this name would pass
    // the filter and enter the list.
    conn->DiscoveredDevices = {{"QMX50 stale", "00:09"}};
    cmd.SearchDevices(cmd.ServiceDeviceList, "");
    // An inquiry that did not start sends no completion message, so waiting would only use up the
    // time-out.
    EXPECT_TRUE(dispatcher.Waits.empty());
    EXPECT_TRUE(cmd.ServiceDeviceList.Items.empty());
}

TEST_F(Commands, ReconnectTimerShowsTheTextConnectsAndStartsTheHeadStartUp) {
    usb.Descriptions = {"QMX50-3D"};
    cmd.ServiceDeviceList = {{"QMX50-3D"}, 0};
    cmd.PolaczenieTimer();
    // Only the first and last entries are pinned, as the connect adds its own in between. The old
    // start-up thread must be ended somewhere before the new one starts.
    EXPECT_EQ(order.front(), "main status <InfoLaczSys>");
    EXPECT_TRUE(state.LinkConnected);
    EXPECT_EQ(order.back(), "start start-up");
    EXPECT_NE(std::find(order.begin(), order.end(), "terminate start-up"), order.end());
}

TEST(HeadBluetoothNames, CaseAsWritten) {
    for (const char* yes :
         {"QMX50", "my Qmx50", "qmx50x", "QMX 50", "Qmx 50", "qmx 50", "Tavik ZNR", "TAVIK", "xtavik"})
        EXPECT_TRUE(IsHeadBluetoothName(yes)) << yes;
    // Matching accepts certain spellings and is not case-blind: "qMx50" and "TaVik" fail. Between
    // letters and digits only nothing or one space is accepted, so "QMX-50" fails as well.
    for (const char* no : {"", "qMx50", "QMX-50", "TaVik", "Phone"}) EXPECT_FALSE(IsHeadBluetoothName(no)) << no;
}

TEST(ConnectionLabel, TextsColourStepsAndBlink) {
    TLinkState state;
    auto text = [](const std::string& key) { return "<" + key + ">"; };
    TConnectionLabel label;
    bool blink = false;
    EXPECT_EQ(TypPolaczeniaTimerTick(state, text, label, 0, 2, blink), "");
    EXPECT_EQ(label.Text, "<>");
    EXPECT_EQ(label.Color, 0u);  // no step without a link

    state.LinkConnected = true;
    state.LinkKind = lkBluetooth;
    // The label's colour is itself the step counter, so the cycle has four distinct values:
    // 0x800001 on the way down differs from 0x800000 on the way up. The fifth entry shows the wrap
    // from 0 back to the start.
    const uint32_t steps[] = {0x800000, 0xFF0000, 0x800001, 0x000000, 0x800000};
    for (uint32_t expected : steps) {
        TypPolaczeniaTimerTick(state, text, label, 0, 2, blink);
        EXPECT_EQ(label.Color, expected);
        EXPECT_EQ(label.Text, "<BTLabel>");
    }
    // A colour outside the cycle has no next step and stays as it is.
    label.Color = 0x00FF00;
    TypPolaczeniaTimerTick(state, text, label, 0, 2, blink);
    EXPECT_EQ(label.Color, 0x00FF00u);
    state.LinkKind = lkWifi;
    TypPolaczeniaTimerTick(state, text, label, 0, 2, blink);
    EXPECT_EQ(label.Text, "<WiFiLabel>");
    state.LinkKind = lkUsb;
    TypPolaczeniaTimerTick(state, text, label, 0, 2, blink);
    EXPECT_EQ(label.Text, "<USBLabel>");
    // Simulator mode outranks the link kind, which is still USB here.
    state.SimulationMode = true;
    TypPolaczeniaTimerTick(state, text, label, 0, 2, blink);
    EXPECT_EQ(label.Text, "<SymulatorLabel>");
    EXPECT_FALSE(blink);

    // Page 12 has no status bar and gives an empty name, yet the loop below expects the blink flag
    // to flip for it too.
    const std::pair<int, const char*> pages[] = {{2, "LinioweStatusBar"},
                                                 {3, "PozycjonowanieStanStatusBar"},
                                                 {6, "PredkoscStanStatusBar"},
                                                 {7, "ProstoliniowoscStanStatusBar"},
                                                 {10, "MapaPlaskosciStanStatusBar"},
                                                 {11, "FFTStanStatusBar"},
                                                 {15, "DynamicStanStatusBar"},
                                                 {12, ""}};
    for (int ds : {3, 5, 6, 8}) {
        for (const auto& [page, bar] : pages) {
            // The tick changes the flag through a reference, so its old value must be saved first.
            const bool was = blink;
            EXPECT_EQ(TypPolaczeniaTimerTick(state, text, label, ds, page, blink), bar);
            EXPECT_NE(blink, was);
        }
    }
    // Page 2 does have a bar, so the empty result here comes from the ds value alone, and the
    // blink flag must not move.
    for (int ds : {0, 1, 2, 4, 7, 9, 10}) {
        const bool was = blink;
        EXPECT_EQ(TypPolaczeniaTimerTick(state, text, label, ds, 2, blink), "");
        EXPECT_EQ(blink, was);
    }
}

}  // namespace
}  // namespace qmx::test
