// The service page's connection tab against the head emulator on a
// pseudo-terminal (offered to the program as a USB converter through
// QMX_EXTRA_DEVICES): the tab follows a failed connection, a connection and
// a disconnection; the reset button empties the connection list; the
// reconnect timer connects again and starts the head up even while an
// earlier start-up is still finishing; the connection-type label and the
// status bars' blink step with the timer; the WiFi client is let go at close.
// The link's time runs twenty times faster than real time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "app/splash_screen.h"
#include "config/forms/configuration_dialog.h"
#include "link/link_watch.h"
#include "modes/pages/common/state_status_bar.h"
#include "modes/pages/readout/readout_window.h"
#include "modes/service/service_page.h"
#include "core/controls/display_controls.h"
#include "head_emulator_core.h"
#include "link/scaled_clock.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/colors.h"
#include "platform/rtl/dialogs.h"
#include "service_tab_shell.h"
#include "shell_fixture.h"
#include "test_util/gui_test_env.h"
#include "test_util/when_modal.h"
#include "platform/controls/qt_dispatcher.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

class ConnectionTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureGuiSession();
        folder_ = std::make_unique<test::TShellFolder>("qmx_conn_tab_");
        ASSERT_TRUE(emu_.OpenPty());
        ASSERT_TRUE(emu_.Start());
        std::ofstream(folder_->SettingsFile()) << "[Options]\nType_Connection=0\n";
        // The program finds the emulator as it finds a converter named in
        // the environment; no converter of this machine takes part.
        ::setenv("QMX_EXTRA_DEVICES", (emu_.PtyPath() + "=QMX50 emulated").c_str(), 1);
        TQmxOptions o = folder_->Options(dialogs_, timers_, clock_, [this] { return found_; });
        shell_ = std::make_unique<TQmxApplication>(std::move(o));
        ::unsetenv("QMX_EXTRA_DEVICES");
        form_ = &test::ServicePage(*shell_, *folder_);
        // A pty has no DTR: the start-up's reset also tells the emulator,
        // whose greeting then follows.
        THeadLink& link = shell_->Link();
        link.Startup.Display.ResetHead = [this, &link] {
            ++startupResets_;
            link.ResetHead();
            emu_.Reset();
        };
    }
    // The search button finds the emulator (the list and the button are
    // offered with RS/Bluetooth); USB is chosen again.
    void SearchAndChooseUsb() {
        form_->SerwisPolaczenieRSRadioButton->UserClick();
        form_->SerwisPolaczenieSzukajButton->UserClick();
        form_->SerwisPolaczenieUSBRadioButton->UserClick();
    }
    void TearDown() override {
        if (shell_) shell_->Link().Shutdown();
        shell_.reset();
        emu_.Stop();
        folder_.reset();
    }

    bool Pump(const std::function<bool()>& done, int realMs = 20000) { return test::PumpUntil(*shell_, done, realMs); }

    std::string Text(const char* key) const { return shell_->Language().GetLanguageText(key); }

    std::vector<std::string> ComboItems() const {
        std::vector<std::string> out;
        TStrings& items = form_->SerwisPolaczeniePortComboBox->Items();
        for (int i = 0; i < items.Count(); ++i) out.push_back(items[i]);
        return out;
    }

    // The enabled state of the tab's controls, in one line to compare.
    std::string Enabled() const {
        const TMainForm& f = *form_;
        std::string s;
        for (const TControl* c : std::initializer_list<const TControl*>{
                 f.SerwisPolaczeniePolaczButton, f.SerwisPolaczenieRozlaczButton, f.SerwisPolaczenieUSBRadioButton,
                 f.SerwisPolaczenieRSRadioButton, f.SerwisPolaczenieSymulatorRadioButton, f.SerwisPolaczenieWLANButton,
                 f.SerwisPolaczeniePortComboBox, f.SerwisPolaczenieSzukajButton})
            s += c->GetEnabled() ? '1' : '0';
        return s;
    }

    std::unique_ptr<test::TShellFolder> folder_;
    test::THeadEmulator emu_;
    TScriptedDialogs dialogs_;
    TManualTimerSource timers_;
    test::TScaledClock<5> clock_;  // start-up waits long enough for a loaded machine
    std::unique_ptr<TQmxApplication> shell_;
    TMainForm* form_ = nullptr;
    // Head resets made by start-ups (the first thing each start-up does).
    std::atomic<int> startupResets_{0};
    std::vector<std::string> found_;  // the heads a device search finds
};

// Enabled: connect, disconnect, the USB, RS/Bluetooth, simulator and WLAN
// radio buttons, the device list, search.
constexpr const char* kStart = "10111100";
constexpr const char* kOpen = "01000000";
// After a disconnection the simulator and WLAN choices stay off.
constexpr const char* kClosed = "10110000";

TEST_F(ConnectionTabTest, TheTabFollowsFailureConnectResetAndDisconnect) {
    TMainForm& f = *form_;
    THeadLink& link = shell_->Link();
    ASSERT_NE(f.SerwisPageControl, nullptr);
    EXPECT_EQ(f.SerwisPageControl->GetActivePage(), f.SerwisPolaczenieTabSheet);
    // The shell runs in English.
    EXPECT_EQ(f.SerwisPolaczenieTabSheet->GetCaption(), "Connection");
    EXPECT_TRUE(f.SerwisPolaczenieUSBRadioButton->GetChecked());
    EXPECT_EQ(Enabled(), kStart);

    // ---- the search finds the emulator; only RS/Bluetooth offers it
    f.SerwisPolaczenieRSRadioButton->UserClick();
    EXPECT_EQ(Enabled().substr(6), "11");
    f.SerwisPolaczenieSzukajButton->UserClick();
    EXPECT_EQ(ComboItems(), std::vector<std::string>{"QMX50 emulated"});
    EXPECT_EQ(f.SerwisPolaczeniePortComboBox->GetItemIndex(), 0);
    f.SerwisPolaczenieUSBRadioButton->UserClick();
    EXPECT_EQ(Enabled().substr(6), "00");

    // ---- a failure: no converter of that name; the tab stays as it was
    link.Driver.SetExtraDevices({{emu_.PtyPath(), "Other converter", "X"}});
    const std::string before = Enabled();
    dialogs_.AnswerMessage(mrOk);
    f.SerwisPolaczeniePolaczButton->UserClick();
    ASSERT_EQ(dialogs_.Requests().size(), 1u);
    const TScriptedDialogs::TRequest& box = dialogs_.Requests().back();
    EXPECT_EQ(box.Kind, TDialogKind::MessageBox);
    EXPECT_EQ(box.Text, Text("ErrOtwPolacz"));
    EXPECT_EQ(box.Caption, Text("ErrInfo") + " (-5)");
    EXPECT_EQ(box.Icon, TMsgIcon::Error);
    EXPECT_EQ(f.SerwisStatusBar->GetSimpleText(), Text("ErrOtwPolacz"));
    EXPECT_EQ(Enabled(), before);
    EXPECT_FALSE(link.State.LinkConnected.load());
    // Each attempt showed where the start-up status shows.
    EXPECT_EQ(f.WstepLabel->GetCaption(), "Connecting to QMX50 emulated (USB), attempt 3 of 3");

    // ---- connected
    link.Driver.SetExtraDevices({{emu_.PtyPath(), "QMX50 emulated", "EMU1"}});
    f.SerwisPolaczeniePolaczButton->UserClick();
    ASSERT_TRUE(link.State.LinkConnected.load());
    EXPECT_EQ(dialogs_.Requests().size(), 1u);  // no further box
    EXPECT_EQ(Enabled(), kOpen);
    EXPECT_TRUE(f.SerwisPolaczenieUSBRadioButton->GetChecked());
    EXPECT_EQ(f.SerwisStatusBar->GetSimpleText(), Text("InfoPolOtw"));
    EXPECT_EQ(f.WstepLabel->GetCaption(), "Connecting to QMX50 emulated (USB), attempt 1 of 3");
    EXPECT_EQ(link.State.SavedDeviceName, "QMX50 emulated");

    // ---- the head's greeting fills the connection list; the reset button empties it
    link.State.GreetingMode = true;
    emu_.Reset();
    ASSERT_TRUE(Pump([&] { return f.SerwisPolaczenieListBox->Items().Count() > 0; }));
    f.SerwisPolaczenieResetButton->UserClick();
    EXPECT_EQ(f.SerwisPolaczenieListBox->Items().Count(), 0);
    EXPECT_TRUE(link.State.GreetingMode.load());
    // The link stays open and a greeting fills the list again (a pty has no
    // DTR: the emulator is told of the reset on its side).
    emu_.Reset();
    ASSERT_TRUE(Pump([&] { return f.SerwisPolaczenieListBox->Items().Count() > 0; }));
    EXPECT_TRUE(link.State.LinkConnected.load());

    // ---- disconnected
    f.SerwisPolaczenieRozlaczButton->UserClick();
    EXPECT_FALSE(link.State.LinkConnected.load());
    EXPECT_FALSE(link.Send.SendThreadRunning());
    EXPECT_EQ(Enabled(), kClosed);
    EXPECT_EQ(f.SerwisStatusBar->GetSimpleText(), Text("InfoPolZam"));
    EXPECT_EQ(dialogs_.Failures().size(), 0u);
}

// While the splash screen is up the connect button takes its list, and the
// attempts show on it too.
TEST_F(ConnectionTabTest, TheAttemptsShowOnTheSplashScreenToo) {
    shell_->ShowSplash();
    shell_->Splash()->SetDevices({"QMX50 emulated"}, 0);
    form_->SerwisPolaczeniePolaczButton->UserClick();
    EXPECT_TRUE(shell_->Link().State.LinkConnected.load());
    // A readable line: the device, the link and the attempt.
    EXPECT_EQ(shell_->Splash()->SplashWstepLabel->GetCaption(), "Connecting to QMX50 emulated (USB), attempt 1 of 3");
    EXPECT_EQ(form_->WstepLabel->GetCaption(), "Connecting to QMX50 emulated (USB), attempt 1 of 3");
    EXPECT_FALSE(shell_->Splash()->SplashListBox->GetEnabled());
}

// Configuration › Interface after a head connected from the splash screen
// (the service page's list never searched): the device in use is listed and
// chosen, a Search finds it chosen again, and Cancel, with or without a
// Search, leaves the device the link connects to as it was; once the link is
// closed, Reconnect from the tab reaches that head.
TEST_F(ConnectionTabTest, InterfaceShowsTheDeviceInUseAndItsCancelKeepsIt) {
    TMainForm& f = *form_;
    THeadLink& link = shell_->Link();
    const std::string device = "QMX50 emulated";
    shell_->ShowSplash();
    shell_->Splash()->SetDevices({device}, 0);
    f.SerwisPolaczeniePolaczButton->UserClick();
    ASSERT_TRUE(link.State.LinkConnected.load());
    shell_->FreeSplash();
    ASSERT_EQ(link.State.SavedDeviceName, device);

    struct TListed {
        std::vector<std::string> Items;
        std::string Chosen;
    };
    const auto listed = [](TKonfiguracjaForm& d) {
        TListed l;
        TStrings& items = d.InterfejsKomunikacjaListBox->Items();
        for (int i = 0; i < items.Count(); ++i) l.Items.push_back(items[i]);
        const int i = d.InterfejsKomunikacjaListBox->GetItemIndex();
        if (i >= 0 && i < items.Count()) l.Chosen = items[i];
        return l;
    };
    // What a Search finds: nothing (the head unplugged at that moment) or
    // the head among others.
    struct TCase {
        const char* Name;
        bool Search;
        std::vector<std::string> Found;
    };
    const TCase cases[] = {{"Cancel", false, {}},
                           {"a Search finding the head, then Cancel", true, {"QMX50 other", device}},
                           {"a Search finding nothing, then Cancel", true, {}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        found_ = c.Found;
        TListed opened, found;
        test::WhenModal<TKonfiguracjaForm>(shell_->App(), [&](TKonfiguracjaForm& d) {
            opened = listed(d);
            if (c.Search) {
                d.InterfejsKomunikacjaSzukajButton->UserClick();
                found = listed(d);
            }
            d.AnulujButton->UserClick();
        });
        f.ConfigurationDialogs().ShowConfigurationDialog();
        EXPECT_EQ(opened.Items, std::vector<std::string>{device});
        EXPECT_EQ(opened.Chosen, device);
        if (c.Search) {
            EXPECT_EQ(found.Items, c.Found);
            EXPECT_EQ(found.Chosen, c.Found.empty() ? std::string() : device);
        }
        EXPECT_EQ(link.State.SavedDeviceName, device);
        EXPECT_TRUE(link.State.LinkConnected.load());
    }
    found_.clear();

    // The link closed: the tab shows the head last used and reconnects to it.
    f.SerwisPolaczenieRozlaczButton->UserClick();
    ASSERT_FALSE(link.State.LinkConnected.load());
    TListed opened;
    bool offered = false, connected = false;
    test::WhenModal<TKonfiguracjaForm>(shell_->App(), [&](TKonfiguracjaForm& d) {
        opened = listed(d);
        offered = d.InterfejsStanPolaczeniaButton->GetEnabled();
        if (offered) {
            d.InterfejsStanPolaczeniaButton->UserClick();
            // The dialog's timer arms the main window's one-shot reconnect.
            timers_.Advance(500);
            timers_.Advance(500);
            connected = Pump([&] { return link.State.LinkConnected.load(); }, 30000);
            Pump([&] { return !link.Startup.Running(); }, 30000);
        }
        d.AnulujButton->UserClick();
    });
    f.ConfigurationDialogs().ShowConfigurationDialog();
    EXPECT_EQ(opened.Chosen, device);
    EXPECT_TRUE(offered);
    EXPECT_TRUE(connected);
    EXPECT_EQ(link.State.SavedDeviceName, device);
}

// The reconnect timer after the configuration dialog: while an earlier
// start-up is still finishing, the connect button ends it first, so the
// start-up that follows the connection runs.
TEST_F(ConnectionTabTest, TheReconnectTimerConnectsAndStartsUpThoughAStartUpWasFinishing) {
    TMainForm& f = *form_;
    THeadLink& link = shell_->Link();
    SearchAndChooseUsb();
    f.SerwisPolaczeniePolaczButton->UserClick();
    ASSERT_TRUE(link.State.LinkConnected.load());

    // The first command of a start-up is held for a while: a thread busy
    // with its last step when it is asked to end.
    std::atomic<bool> holdArmed{true}, holding{false};
    auto send = link.Startup.WyslijRamke;
    link.Startup.WyslijRamke = [&, send](int g, int c, int p1, int p2) {
        if (holdArmed.exchange(false)) {
            holding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            holding = false;
        }
        return send(g, c, p1, p2);
    };

    f.LadowanieProgramuButton->UserClick();
    ASSERT_TRUE(Pump([&] { return holding.load(); }));
    ASSERT_TRUE(link.Startup.Running());
    ASSERT_EQ(startupResets_.load(), 1);

    // The configuration dialog's reconnect: the timer fires once.
    TTimer* timer = f.Timer("PolaczenieTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->GetInterval(), 500);
    timer->SetEnabled(true);
    timers_.Advance(500);
    EXPECT_FALSE(timer->GetEnabled());
    EXPECT_TRUE(link.State.LinkConnected.load());
    EXPECT_EQ(f.SerwisStatusBar->GetSimpleText(), Text("InfoPolOtw"));
    // A start-up of its own runs after the reconnection and ends.
    ASSERT_TRUE(Pump([&] { return !link.Startup.Running(); }, 30000));
    EXPECT_EQ(startupResets_.load(), 2) << "no start-up after the reconnection";
    EXPECT_TRUE(link.Startup.LastOutcome().IdentityOk);
    EXPECT_EQ(link.Startup.LastOutcome().StatusKey, "InfoSysOk");
    EXPECT_EQ(f.SerwisPolaczenieProgressBar->GetPosition(), 100);
    EXPECT_EQ(dialogs_.Failures().size(), 0u);
}

// The connection-type label and the blink of the status bars, one timer tick
// at a time.
TEST_F(ConnectionTabTest, TheConnectionLabelAndTheBlinkStepWithTheTimer) {
    TMainForm& f = *form_;
    THeadLink& link = shell_->Link();
    ASSERT_EQ(f.Timer("TypPolaczeniaTimer")->GetInterval(), 500);
    ASSERT_TRUE(f.Timer("TypPolaczeniaTimer")->GetEnabled());
    EXPECT_FALSE(static_cast<bool>(f.Timer("btConnectionTimer")->OnTimer));
    auto tick = [&] { timers_.Advance(500); };

    tick();
    EXPECT_EQ(f.TypPolaczeniaLabel->GetCaption(), "");

    // Open links: the label names the link, its colour steps once a tick.
    struct Case {
        uint8_t kind;
        bool simulation;
        const char* key;
    };
    const Case cases[] = {{lkUsb, false, "USBLabel"},
                          {lkBluetooth, false, "BTLabel"},
                          {lkWifi, false, "WiFiLabel"},
                          {lkUsb, true, "SymulatorLabel"}};
    link.State.LinkConnected = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        link.State.LinkKind = c.kind;
        link.State.SimulationMode = c.simulation;
        f.TypPolaczeniaLabel->Font().SetColor(clBlack);
        const TColor steps[] = {0x800000, 0xFF0000, 0x800001, 0x000000, 0x800000};
        for (TColor want : steps) {
            tick();
            EXPECT_EQ(f.TypPolaczeniaLabel->GetCaption(), Text(c.key));
            EXPECT_EQ(f.TypPolaczeniaLabel->Font().GetColor(), want);
        }
    }
    link.State.LinkConnected = false;
    link.State.SimulationMode = false;
    tick();
    EXPECT_EQ(f.TypPolaczeniaLabel->GetCaption(), "");

    // The blink: only while the head is not ready (3, 5, 6, 8).
    f.SetProgramMode(pgReadout);
    for (int state = 0; state <= 10; ++state) {
        SCOPED_TRACE(state);
        link.Acquisition.DeviceState = static_cast<uint8_t>(state);
        const bool blinks = state == 3 || state == 5 || state == 6 || state == 8;
        const bool before = f.State().Fields.StatusBlinkPhase;
        tick();
        EXPECT_EQ(f.State().Fields.StatusBlinkPhase, blinks ? !before : before);
        tick();
        EXPECT_EQ(f.State().Fields.StatusBlinkPhase, before);
    }
    link.Acquisition.DeviceState = 0;
}

// A WiFi client still connected after a failed connection (it never became
// the link, so the disconnect passed it by) is let go when the window closes.
TEST_F(ConnectionTabTest, TheWifiClientIsReleasedAtClose) {
    test::THeadEmulator tcp;
    constexpr uint16_t kPort = 17000 + 516;
    if (!tcp.ListenTcp("127.0.0.1", kPort)) GTEST_SKIP() << "TCP port " << kPort << " in use";
    ASSERT_TRUE(tcp.Start());
    TTcpClient& client = shell_->Link().Tcp;
    client.Host = "127.0.0.1";
    client.Port = kPort;
    ASSERT_TRUE(client.Connect(2000));
    ASSERT_TRUE(Pump([&] { return tcp.TcpClientConnected(); }, 5000));
    EXPECT_FALSE(shell_->Link().State.LinkConnected.load());

    form_->Close();
    EXPECT_FALSE(client.Connected());
    EXPECT_TRUE(Pump([&] { return !tcp.TcpClientConnected(); }, 5000));
    tcp.Stop();
}

// The link's state on every page, from the one source: up, the head dropping the link while nothing or a
// page's stream runs, and the link back. A loss is noticed within seconds
// by the window's half-second tick, and then every display says so: the
// status line and the service page's status bar, the connection tab, the
// lamps (link red, the rest off), the readout display greyed, the
// configuration's Interface tab with its reconnect offered; an operator's
// command on the dead link says it was not sent.
TEST_F(ConnectionTabTest, EveryDisplayShowsTheLinksStateOnEveryPage) {
    TMainForm& f = *form_;
    THeadLink& link = shell_->Link();
    const std::pair<int, const char*> pages[] = {{pgService, "service"},
                                                 {pgMenu, "main menu"},
                                                 {pgReadout, "readout"},
                                                 {pgPositioning, "positioning"},
                                                 {pgVelocity, "velocity"}};
    using C = TStatePanelColour;
    auto lamps = [&] {
        std::string out;
        for (int panel = 0; panel < 4; ++panel) {
            switch (f.StateStatusBars().Look(panel).Colour) {
                case C::Green: out += 'G'; break;
                case C::Red: out += 'R'; break;
                case C::Yellow: out += 'Y'; break;
                default: out += '-'; break;
            }
        }
        return out;
    };
    // The window's timer, a tick at a time, until done, at most count ticks:
    // the tick that did it (1 = the first), 0 when none did. With answering,
    // each request of the link watch is given the head's answer before the
    // next tick, so a busy machine cannot make a working head look silent.
    auto ticks = [&](const std::function<bool()>& done, int count, bool answering) {
        for (int i = 1; i <= count; ++i) {
            timers_.Advance(kLinkWatchTickMs);
            Pump([] { return false; }, 2);
            if (done()) return i;
            const uint64_t asked = link.LinkAnswerAwaitedSince();
            if (answering && asked != 0)
                EXPECT_TRUE(Pump([&] { return link.State.LastReceiveTick.load() >= asked; })) << "tick " << i;
            clock_.Sleep(kLinkWatchTickMs);
        }
        return 0;
    };
    bool interfaceSeen = false;
    for (const auto& [page, name] : pages) {
        SCOPED_TRACE(name);
        // ---- link up (again: the head on a new line after each drop)
        if (page != pgService) {
            ASSERT_TRUE(emu_.OpenPty());
            link.Driver.SetExtraDevices({{emu_.PtyPath(), "QMX50 emulated", "EMU1"}});
        }
        SearchAndChooseUsb();
        f.SerwisPolaczeniePolaczButton->UserClick();
        ASSERT_TRUE(link.State.LinkConnected.load());
        f.LadowanieProgramuButton->UserClick();
        ASSERT_TRUE(Pump([&] { return !link.Startup.Running(); }, 30000));
        ASSERT_EQ(link.Startup.LastOutcome().StatusKey, "InfoSysOk");
        f.SetProgramMode(page);
        EXPECT_EQ(link.Condition(), TLinkCondition::Up);
        // Quiet or streaming, a working head keeps the link up.
        EXPECT_EQ(ticks([&] { return link.Condition() != TLinkCondition::Up; },
                        2 * kLinkSilenceLimitMs / kLinkWatchTickMs, true),
                  0);
        // The measuring pages show the lamps.
        const bool hasLamps = page == pgReadout || page == pgPositioning || page == pgVelocity;
        if (hasLamps) EXPECT_EQ(lamps()[0], 'G');
        // ---- the head drops the link
        emu_.DropLink();
        // Asked after a second of silence, lost once the receive thread has
        // looked for the answer through its wait: counted in ticks, which a
        // busy machine only spreads further apart (one more for the step,
        // one for the thread's look).
        const int lostAt = ticks([&] { return link.Condition() == TLinkCondition::Lost; }, 40, false);
        ASSERT_GT(lostAt, 0);
        EXPECT_LE(lostAt, kLinkSilenceLimitMs / kLinkWatchTickMs + 2);
        Pump([] { return false; }, 20);
        EXPECT_EQ(f.WstepLabel->GetCaption(), Text("InfoPolUtracone"));
        EXPECT_EQ(f.SerwisStatusBar->GetSimpleText(), Text("InfoPolUtracone"));
        EXPECT_EQ(Enabled(), kClosed);
        EXPECT_EQ(lamps(), "R---");
        if (page == pgReadout) EXPECT_FALSE(f.ReadoutWindow()->ReadingShownLive());

        if (!interfaceSeen) {
            interfaceSeen = true;
            // Configuration > Interface: the state as it is, reconnect offered.
            std::string state;
            bool reconnect = false;
            test::WhenModal<TKonfiguracjaForm>(shell_->App(), [&](TKonfiguracjaForm& d) {
                state = d.InterfejsStanPolaczeniaEdit->GetText();
                reconnect = d.InterfejsStanPolaczeniaButton->GetEnabled();
                d.AnulujButton->UserClick();
            });
            f.ConfigurationDialogs().ShowConfigurationDialog();
            EXPECT_EQ(state, Text("InfoPolUtracone"));
            EXPECT_TRUE(reconnect);
            // A head write on the dead link says it was not sent.
            const size_t asked = dialogs_.Requests().size();
            dialogs_.AnswerMessage(mrOk);
            f.ServicePage().SerwisWersjaSNSystemZapiszButton->UserClick();
            ASSERT_TRUE(Pump([&] { return dialogs_.Requests().size() > asked; }, 5000));
            EXPECT_EQ(dialogs_.Requests().back().Text, Text("ErrKomendaNieWyslana"));
        }
    }
    EXPECT_EQ(link.LinkLossStops(), int(std::size(pages)));
}

}  // namespace
}  // namespace qmx
