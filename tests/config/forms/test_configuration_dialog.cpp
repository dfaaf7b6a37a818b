// The configuration dialog offscreen over a recording target: the tab it
// opens at, Cancel leaving everything, Apply writing what the controls show
// (read back from a settings file with Python's configparser), the unit
// system, detection and method rules as the operator meets them, the link
// controls acting on the dialog only, the address edits, the WEP key, every
// language file offered, the coefficient lock, the logo, the reconnect and
// the wireless meteo with their 500 ms waits.
#include "config/forms/configuration_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "config/recording_configuration_target.h"
#include "core/controls/lock_dialogs.h"
#include "core/controls/real_spin_edit.h"
#include "core/main_pages.h"
#include "core/settings.h"
#include "platform/components/strings.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/grids.h"
#include "platform/controls/stdctrls.h"
#include "platform/devices/ftdevice.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/picture_library.h"
#include "platform/rtl/threads.h"
#include "platform/rtl/dispatcher.h"
#include "comm/comm_api.h"
#include "comm/comm_client.h"
#include "comm/comm_context.h"
#include "comm/fake_bindings.h"
#include "comm/comm_wifi.h"
#include "comm/dbus_mock_fixture.h"
#include "comm/fake_rotary_table.h"
#include "forms_fixture.h"
#include "link/link_state.h"
#include "link/rotary_link.h"
#include "test_util/numeric_field_sweep.h"
#include "test_util/refused_close_cases.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

class ConfigurationDialogTest : public test::MachineDialogsTest {
protected:
    ConfigurationDialogTest() : context_{app_, language_, dialogs_, target_, fields_} {
        driver_.SetSysfsRoot(dir_.string());
        driver_.SetUseLibFtdi(false);
        link_.Devices = {"QMX50 A", "QMX50 B"};
        link_.DeviceIndex = 0;
        context_.TakeCopy = [this] {
            return TakeConfiguration(target_.InForce, language_.LanguageId, link_, positioning3D_, rotaryConnected_);
        };
        context_.RotaryConnected = [this] { return rotaryConnected_; };
        context_.PageHasData = [this](int) { return hasData_; };
        context_.ZnrConverterAttached = [this] { return znr_; };
        context_.Disconnect = [this](const TLinkChoiceState& l) { events_.push_back("disconnect " + l.Device()); };
        context_.ArmReconnect = [this] { events_.push_back("arm reconnect"); };
        context_.SendConfirmed = [this](const std::vector<TCommandSpec>& frames, std::function<void(TSendOutcome)> done) {
            for (const TCommandSpec& f : frames)
                events_.push_back("frame " + std::to_string(f.Group) + " " + std::to_string(f.Command) + " " +
                                  std::to_string(f.P1) + " " + std::to_string(f.P2));
            pendingOutcome_ = std::move(done);
        };
        context_.ResetWirelessReadouts = [this] { events_.push_back("readouts --"); };
        context_.ShowPunktyForm = [this] {
            events_.push_back("points dialog");
            return true;
        };
        context_.LockPasswordHash = [] { return std::string(kDefaultLockPasswordHash); };
        context_.Firmware.Dispatcher = &dispatcher_;
        context_.Firmware.Clock = &clock_;
        context_.Firmware.Driver = &driver_;
        context_.Firmware.Dialogs = &dialogs_;
        context_.LogoFolders = {(dir_ / "Logo").string(), (dir_ / "program").string()};
    }

    // A dialog made as ShowConfigurationDialog makes it, not shown.
    std::unique_ptr<TKonfiguracjaForm> Make() {
        auto f = std::make_unique<TKonfiguracjaForm>(&app_, context_);
        f->DoCreate();
        return f;
    }
    // Runs the window thread until the condition holds or a second passed.
    bool RunUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done() && std::chrono::steady_clock::now() < end) {
            app_.ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    std::string File(const std::string& name, const std::string& bytes) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

    TRecordingConfigurationTarget target_;
    TConfigurationDialogContext context_;
    TLinkChoiceState link_;
    bool positioning3D_ = false, rotaryConnected_ = false, hasData_ = false, znr_ = false;
    std::vector<std::string> events_;
    std::function<void(TSendOutcome)> pendingOutcome_;  // the last station command's
    TTestDispatcher dispatcher_;
    TSteadyClock clock_;
    TFtDriver driver_;
};

// ---- the tab it opens at, the hidden tabs -------------------------------------------

// The text of the tab the tab row shows selected ("": none).
std::string SelectedCaption(const TPageControl& pc) {
    const int at = pc.PeerCurrentTab();
    const std::vector<std::string> texts = pc.PeerTabTexts();
    return at >= 0 && at < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(at)] : std::string();
}

TEST_F(ConfigurationDialogTest, OpensAtThePagesTab) {
    const struct {
        int page;
        bool rotary, connected, znr;
        int tab;
    } cases[] = {{pgMenu, false, false, false, ctInterface},
                 {pgPositioning, false, false, false, ctPositioning},
                 {pgPositioning, true, false, false, ctRotary},
                 {pgPositioningTable, true, false, false, ctRotary},
                 {pgPositioning, true, true, false, ctRotary},
                 {pgMenu, true, false, false, ctInterface},
                 {pgStraightness3D, false, false, false, ctStraightness},
                 {pgFlatness, false, false, false, ctFlatness},
                 {pgFFT, false, false, true, ctFFT},
                 {pgVelocity, false, true, false, ctRotary},
                 {pgMenu, false, true, true, ctRotary}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " rotary " << c.rotary << " connected " << c.connected);
        target_.Page = c.page;
        target_.Rotary = c.rotary;
        rotaryConnected_ = c.connected;
        znr_ = c.znr;
        auto f = Make();
        TPageControl& pc = *f->KonfiguracjaPageControl;
        EXPECT_EQ(pc.GetActivePageIndex(), c.tab);
        // The tab row names the page shown.
        EXPECT_EQ(SelectedCaption(pc), f->Tabs[c.tab]->GetCaption());
        EXPECT_TRUE(f->Tabs[c.tab]->PeerVisible());
        // The rotary tab's header shows only when the dialog opened on it;
        // the firmware tab's with a second-line converter.
        EXPECT_EQ(f->Tabs[ctRotary]->GetTabVisible(), c.tab == ctRotary);
        EXPECT_EQ(f->Tabs[ctFirmware]->GetTabVisible(), c.znr);
        EXPECT_TRUE(f->Tabs[ctGeneral]->GetTabVisible());
        if (c.tab == ctRotary) EXPECT_EQ(f->RotaryPageControl->GetActivePageIndex(), 0);  // "Połączenie"
    }
}

// What the dialog does not offer stays out of reach whichever tab the
// operator opens and whichever interface or straightness kind he picks: the
// WiFi choice (made on the service page), the extended report, the
// straightness point detection, the FFT sample counts, the sensor
// registration of the wireless meteo.
TEST_F(ConfigurationDialogTest, WhatTheDialogDoesNotOfferIsOutOfReachOnEveryTab) {
    int tabsSeen = 0;
    WhenModal<TKonfiguracjaForm>([&](TKonfiguracjaForm& f) {
        const struct {
            const char* what;
            TControl* control;
            TControl* neighbour;  // shown beside it, so the tab really is up
        } hidden[] = {
            {"WiFi choice", f.InterfejsKomunikacjaWLANButton, f.InterfejsKomunikacjaRSRadioButton},
            {"point detection", f.ProstoliniowoscDetekcjaGroupBox, f.ProstoliniowoscRodzajStatystykaRadioGroup},
            {"continuous FFT samples", f.FFTPomiarCiaglyRadioGroup, f.Tabs[ctFFT]},
            {"single FFT samples", f.FFTPomiarPojedynczyRadioGroup, f.Tabs[ctFFT]},
            {"sensor registration", f.WiMeteoCzujnikiGroupBox, f.bWiMeteoOn},
        };
        auto check = [&](const std::string& when) {
            SCOPED_TRACE(when);
            for (const auto& h : hidden) {
                SCOPED_TRACE(h.what);
                EXPECT_FALSE(h.control->PeerVisible());
            }
            EXPECT_FALSE(f.PozycjonowanieRozszerzonyRaportCheckBox->GetEnabled());
            EXPECT_TRUE(f.PozycjonowanieAutomatycznaZmianaZnakuCheckBox->GetEnabled());
        };
        TPageControl& pc = *f.KonfiguracjaPageControl;
        for (int tab = 0; tab < kConfigTabCount; ++tab) {
            if (!f.Tabs[tab]->GetTabVisible()) continue;
            pc.SelectTabByUser(f.Tabs[tab]->TabIndex());
            app_.ProcessMessages();
            EXPECT_EQ(pc.GetActivePage(), f.Tabs[tab]);
            ++tabsSeen;
            for (const auto& h : hidden)
                if (h.control->GetParent() == f.Tabs[tab]) EXPECT_TRUE(h.neighbour->PeerVisible()) << h.what;
            check("tab " + f.Tabs[tab]->GetCaption());
        }
        pc.SelectTabByUser(f.Tabs[ctInterface]->TabIndex());
        for (TRadioButton* r : {f.InterfejsKomunikacjaUSBRadioButton, f.InterfejsKomunikacjaSymulatorRadioButton,
                                f.InterfejsKomunikacjaRSRadioButton}) {
            r->UserClick();
            check("interface " + r->GetCaption());
        }
        pc.SelectTabByUser(f.Tabs[ctStraightness]->TabIndex());
        for (int kind = 0; kind < f.ProstoliniowoscMetodaPomiarRadioGroup->Items().Count(); ++kind) {
            f.ProstoliniowoscMetodaPomiarRadioGroup->UserSelect(kind);
            check("straightness kind " + std::to_string(kind));
        }
        f.AnulujButton->UserClick();
    });
    TConfigurationDialogs dialogs(context_);
    EXPECT_TRUE(dialogs.ShowConfigurationDialog());
    EXPECT_GE(tabsSeen, 8);
}

// Opened on the rotary tab, the operator visits other tabs and comes back
// to the rotary settings by their header, in either language.
TEST_F(ConfigurationDialogTest, RotaryTabCanBeLeftAndChosenAgain) {
    const struct {
        const char* language;
        bool rotary, connected;
        const char* caption;
    } cases[] = {{"en", true, false, "Rotary table"}, {"pl", false, true, "St\u00F3\u0142 obrotowy"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        language_.LanguageId = c.language;
        target_.Page = pgPositioning;
        target_.Rotary = c.rotary;
        rotaryConnected_ = c.connected;
        auto f = Make();
        TPageControl& pc = *f->KonfiguracjaPageControl;
        TTabSheet* rotary = f->Tabs[ctRotary];
        ASSERT_EQ(pc.GetActivePage(), rotary);
        ASSERT_GE(rotary->TabIndex(), 0);
        EXPECT_EQ(SelectedCaption(pc), c.caption);

        for (int other : {ctInterface, ctPositioning}) {
            ASSERT_TRUE(pc.SelectTabByUser(f->Tabs[other]->TabIndex()));
            EXPECT_EQ(SelectedCaption(pc), f->Tabs[other]->GetCaption());
            EXPECT_TRUE(f->Tabs[other]->PeerVisible());
            EXPECT_FALSE(rotary->PeerVisible());
            EXPECT_TRUE(rotary->GetTabVisible());
        }
        ASSERT_TRUE(pc.SelectTabByUser(rotary->TabIndex()));
        EXPECT_EQ(pc.GetActivePage(), rotary);
        EXPECT_TRUE(rotary->PeerVisible());
        EXPECT_FALSE(f->Tabs[ctPositioning]->PeerVisible());
        EXPECT_TRUE(f->RotaryPageControl->Pages(0)->PeerVisible());
        EXPECT_EQ(SelectedCaption(pc), c.caption);
    }
}

// The rotary tab shown holds the rotary settings in force and Apply takes
// what it holds, with or without the table connected; hidden, it leaves them.
TEST_F(ConfigurationDialogTest, AShownRotaryTabHoldsAndAppliesTheRotarySettings) {
    const struct {
        int page;
        bool rotary, connected, shown;
    } cases[] = {
        {pgPositioning, true, false, true}, {pgVelocity, false, true, true}, {pgPositioning, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + (c.rotary ? " rotary" : "") + (c.connected ? " connected" : ""));
        target_.InForce.RotaryPositioningConfig.MetodaPomiaru = 2;
        target_.InForce.RotaryPositioningConfig.LiczbaCykli = 4;
        target_.Page = c.page;
        target_.Rotary = c.rotary;
        rotaryConnected_ = c.connected;
        auto f = Make();
        EXPECT_EQ(f->Tabs[ctRotary]->GetTabVisible(), c.shown);
        if (c.shown) {
            EXPECT_EQ(f->PozycjonowanieRotaryMetodaPomiaruButtons->GetItemIndex(), 2);
            EXPECT_EQ(f->PozycjonowanieRotaryLiczbaCykliRealSpinEdit->GetValue(), 4);
        }
        f->PozycjonowanieRotaryLiczbaCykliRealSpinEdit->SetValue(7);
        f->ZastosujButton->UserClick();
        EXPECT_EQ(target_.InForce.RotaryPositioningConfig.LiczbaCykli, c.shown ? 7 : 4);
        EXPECT_EQ(target_.InForce.RotaryPositioningConfig.MetodaPomiaru, 2);
    }
}

// ---- Cancel ------------------------------------------------------------------------------

// Whatever the operator changed, Cancel reaches nothing: settings, modes,
// link, simulator.
TEST_F(ConfigurationDialogTest, CancelLeavesEverything) {
    const TSettingsValues before = target_.InForce;
    bool stayed = false;
    WhenModal<TKonfiguracjaForm>([&](TKonfiguracjaForm& f) {
        f.InterfejsKomunikacjaSymulatorRadioButton->UserClick();
        f.PozycjonowaniePozycjonowanieProstoliniowoscCheckBox->UserClick();
        f.OgolneSystemJednostekRadioGroup->UserSelect(1);
        f.PozycjonowanieMetodaPomiaruButtons->UserSelect(2);
        f.MeteoJednostkaTemperaturaRadioGroup->UserSelect(1);
        f.AnulujButton->UserClick();
        stayed = f.GetModalResult() != mrCancel;
    });
    TConfigurationDialogs dialogs(context_);
    // The family makes its own dialog over a copy of the context.
    EXPECT_TRUE(dialogs.ShowConfigurationDialog());
    EXPECT_FALSE(stayed);
    EXPECT_TRUE(target_.Calls.empty());
    EXPECT_EQ(target_.InForce, before);
    EXPECT_TRUE(events_.empty());
    EXPECT_FALSE(dialogs.ConfigurationDialogExists());
    EXPECT_TRUE(fields_.MeasuringBarReset);
}

// ---- Apply and the settings file --------------------------------------------------------

// What the controls show after the operator's changes is what the settings
// file holds: Apply, save, then Python's configparser reads the keys.
TEST_F(ConfigurationDialogTest, ApplyReadBackWithConfigparser) {
    target_.InForce.Units.AngleUnit = 2;  // degrees: shown as the last item, kept
    auto f = Make();
    f->FolderEdits[0]->SetText("/data/pos/");
    f->FolderEdits[5]->SetText("/data/rot/");
    f->OgolneSystemJednostekRadioGroup->UserSelect(1);
    f->OgolneJednostkaDlugosciRadioGroup->UserSelect(1);  // mils
    f->OgolneJednostkaPredkosciRadioGroup->UserSelect(1);  // in/min
    f->OgolneRozszerzonaPrecyzjaRadioGroup->UserSelect(1);
    f->OgolneTypInterferometrRadioGroup->UserSelect(1);
    f->PozycjonowanieMetodaPomiaruButtons->UserSelect(3);
    f->PozycjonowanieMetodaPomiaruLiczbaCykliRealSpinEdit->SetValue(5);
    f->ProstoliniowoscMetodaPomiarRadioGroup->UserSelect(1);
    f->ProstoliniowoscRodzajStatystykaRadioGroup->UserSelect(2);
    f->MapaPlaskosciMetodaButtons->UserSelect(1);
    f->MapaPlaskosciOsiPionoweRealSpinEdit->SetValue(6);
    f->MeteoJednostkaCisnienieRadioGroup->UserSelect(2);
    f->MeteoCzujnikCheckBoxes[0]->UserClick();
    f->KonfiguracjaWspolczynnikiPodstawkaRealSpinEdit->SetValue(250);
    EXPECT_EQ(f->KatJednostkaMetrycznaRadioGroup->GetItemIndex(), 1);
    f->ZastosujButton->UserClick();
    EXPECT_EQ(f->GetModalResult(), mrOk);

    TSettingsModel saved;
    static_cast<TSettingsValues&>(saved) = target_.InForce;
    const std::string ini = (dir_ / "qmx.ini").string();
    ASSERT_TRUE(saved.SaveSettings(ini, (dir_ / "defp.txt").string()));
    const std::string out = Python(R"(import configparser, sys
c = configparser.ConfigParser(interpolation=None, strict=False)
c.optionxform = str
c.read(sys.argv[1], encoding="utf-8")
for s, k in [("Options", "Distance_Unit"), ("Options", "Velocity_Unit"), ("Options", "Angle_Unit"),
             ("Options", "Extended precision"), ("Options", "Optics_Type"), ("Options", "Positioning_Method"),
             ("Options", "Positioning_Cycles_Number"), ("Options", "Straightness_Method"),
             ("Options", "Straightness_Statistics_Type"), ("Options", "Flatness_Method"),
             ("Options", "Flatness_Vertical_Axis"), ("Options", "Pressure_Unit"), ("Options", "Humidity_CheckBox"),
             ("Options", "Base_Lenght"), ("Directory", "Directory_Positioning"), ("Directory", "Directory_Rotary")]:
    sec = next(x for x in c.sections() if x.lower() == s.lower())
    key = next(x for x in c[sec] if x.lower() == k.lower())
    print(k + "=" + c[sec][key])
)",
                                   ini);
    EXPECT_EQ(out,
              "Distance_Unit=3\nVelocity_Unit=5\nAngle_Unit=2\nExtended precision=1\nOptics_Type=1\n"
              "Positioning_Method=3\nPositioning_Cycles_Number=5\nStraightness_Method=1\n"
              "Straightness_Statistics_Type=2\nFlatness_Method=1\nFlatness_Vertical_Axis=6\nPressure_Unit=2\n"
              "Humidity_CheckBox=0\nBase_Lenght=250000\nDirectory_Positioning=/data/pos/\n"
              "Directory_Rotary=/data/rot/\n");
    // A pilgrim-step method put the points on the list (the menu's handler).
    EXPECT_NE(std::find(target_.Calls.begin(), target_.Calls.end(), "click PunktyListaMenuItem"), target_.Calls.end());
}

// The reference temperature typed in °F reaches a second-line head in
// hundredths of °C: 68 °F is (0xAD, 48, 2000, 0); the settings keep °C.
TEST_F(ConfigurationDialogTest, ReferenceTemperatureInFahrenheit) {
    target_.Znr = true;
    auto f = Make();
    f->MeteoJednostkaTemperaturaRadioGroup->UserSelect(1);
    EXPECT_DOUBLE_EQ(f->MeteoTemperaturaOdniesieniaRealSpinEdit->GetValue(), 68.0);
    f->MeteoTemperaturaOdniesieniaRealSpinEdit->SetValue(71.6);
    f->ZastosujButton->UserClick();
    EXPECT_NEAR(target_.InForce.ReferenceTemperature, 22.0, 1e-9);
    EXPECT_EQ(target_.InForce.TemperatureUnit, 1);
    EXPECT_NE(std::find(target_.Calls.begin(), target_.Calls.end(), "frame 173 48 2200 0"), target_.Calls.end());
}

// ---- unit system and detection ------------------------------------------------------

// The operator switches the unit system back and forth a hundred times and
// applies: the stored millimetres are bit-identical.
TEST_F(ConfigurationDialogTest, UnitSystemSwitchesKeepStoredMillimetres) {
    target_.InForce.LinearPositioningConfig.DetekcjaOdstep = 0.123456789;
    target_.InForce.LinearPositioningConfig.DetekcjaDrgania = 0.0170001;
    target_.InForce.LinearPositioningConfig.DetekcjaBlad = 0.7777;
    target_.InForce.StraightnessPointDistance = 0.0999;
    const TSettingsValues before = target_.InForce;
    auto f = Make();
    for (int i = 0; i < 100; ++i) f->OgolneSystemJednostekRadioGroup->UserSelect(i % 2 == 0 ? 1 : 0);
    EXPECT_EQ(f->PozycjonowanieDetekcjaJednostkaLabels[0]->GetCaption(), "\u00B5m");
    f->ZastosujButton->UserClick();
    const auto& a = target_.InForce.LinearPositioningConfig;
    const auto& b = before.LinearPositioningConfig;
    EXPECT_EQ(std::memcmp(&a.DetekcjaOdstep, &b.DetekcjaOdstep, sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(&a.DetekcjaDrgania, &b.DetekcjaDrgania, sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(&a.DetekcjaBlad, &b.DetekcjaBlad, sizeof(double)), 0);
    EXPECT_EQ(target_.InForce.StraightnessPointDistance, before.StraightnessPointDistance);
}

TEST_F(ConfigurationDialogTest, WindowAndVibrationAsShown) {
    const struct {
        int system;
        double window, vibration;  // shown
        double windowAfter, vibrationAfter;
        const char* unit;
    } cases[] = {{0, 100, 60, 100, 50, "\u00B5m"}, {1, 4, 3, 4, 2, "mils"}};
    for (const auto& c : cases) {
        auto f = Make();
        f->OgolneSystemJednostekRadioGroup->UserSelect(c.system);
        EXPECT_EQ(f->PozycjonowanieDetekcjaJednostkaLabels[1]->GetCaption(), c.unit);
        f->PozycjonowanieDetekcjaPunktuOdstepRealSpinEdit->SetValue(c.window);
        f->PozycjonowanieDetekcjaPunktuDrganiaRealSpinEdit->SetValue(c.vibration);
        f->DetectionWindowExit(*f);
        EXPECT_NEAR(f->PozycjonowanieDetekcjaPunktuOdstepRealSpinEdit->GetValue(), c.windowAfter, 1e-6);
        EXPECT_NEAR(f->PozycjonowanieDetekcjaPunktuDrganiaRealSpinEdit->GetValue(), c.vibrationAfter, 1e-6);
    }
}

// Every detection length shows three decimals of its unit, with or without
// extended precision, and a choice of precision leaves what was typed; the
// permissible error, kept in whole micrometres, shows whole µm (three
// decimals of mils).
TEST_F(ConfigurationDialogTest, DetectionLengthsShowThreeDecimals) {
    auto f = Make();
    TRealSpinEdit* const lengths[] = {f->PozycjonowanieDetekcjaPunktuOdstepRealSpinEdit,
                                      f->PozycjonowanieDetekcjaPunktuDrganiaRealSpinEdit};
    for (const int precision : {0, 1, 0}) {
        f->OgolneRozszerzonaPrecyzjaRadioGroup->UserSelect(precision);
        for (TRealSpinEdit* e : lengths) EXPECT_EQ(e->GetPrecision(), 3) << e->GetName() << precision;
        EXPECT_EQ(f->PozycjonowanieDetekcjaPunktuBladRealSpinEdit->GetPrecision(), 0);
    }
    f->OgolneSystemJednostekRadioGroup->UserSelect(1);
    EXPECT_EQ(f->PozycjonowanieDetekcjaPunktuBladRealSpinEdit->GetPrecision(), 3);
    f->OgolneSystemJednostekRadioGroup->UserSelect(0);
    f->PozycjonowanieDetekcjaPunktuOdstepRealSpinEdit->SetValue(250);
    f->OgolneRozszerzonaPrecyzjaRadioGroup->UserSelect(1);
    EXPECT_DOUBLE_EQ(f->PozycjonowanieDetekcjaPunktuOdstepRealSpinEdit->GetValue(), 250);
}

// The window and vibration typed on the open dialog and taken by Tab (then
// Enter in the next field), by Enter in the field itself or by a click on
// Apply: with 100 µm and 20 µm in force, each field on each side of the rule
// (the window at least twice the vibration). What Apply stores keeps the
// rule, is what the two fields showed when it was taken, and is the pair
// the rule of the field typed into gives.
TEST_F(ConfigurationDialogTest, TheWindowAndVibrationRuleHoldsHoweverTheValueIsTaken) {
    enum class TWay { Tab, Enter, ApplyClick };
    const struct {
        const char* what;
        bool window;  // typed into the window field, else the vibration field
        const char* typed;
        double window_, vibration;  // µm stored
    } cases[] = {
        {"window 30 under twice 20", true, "30", 30, 15},
        {"window 50 keeps 20", true, "50", 50, 20},
        {"vibration 600 over half of 100", false, "600", 1200, 600},
        {"vibration 40 is half of 100", false, "40", 100, 40},
    };
    for (const TWay way : {TWay::Tab, TWay::Enter, TWay::ApplyClick}) {
        for (const auto& c : cases) {
            const char* wayName = way == TWay::Tab ? "Tab" : way == TWay::Enter ? "Enter" : "Apply click";
            SCOPED_TRACE(std::string(wayName) + ": " + c.what);
            target_.InForce.LinearPositioningConfig.DetekcjaOdstep = 0.1;
            target_.InForce.LinearPositioningConfig.DetekcjaDrgania = 0.02;
            double shownWindow = -1, shownVibration = -1;
            bool closed = false;
            WhenModal<TKonfiguracjaForm>([&](TKonfiguracjaForm& f) {
                f.KonfiguracjaPageControl->SetActivePage(f.Tabs[ctPositioning]);
                TRealSpinEdit& windowEdit = *f.PozycjonowanieDetekcjaPunktuOdstepRealSpinEdit;
                TRealSpinEdit& vibrationEdit = *f.PozycjonowanieDetekcjaPunktuDrganiaRealSpinEdit;
                TRealSpinEdit& field = c.window ? windowEdit : vibrationEdit;
                test::TypeOver(field, c.typed);
                switch (way) {
                    case TWay::Tab: {
                        test_input::SendKey(field, vk::Tab, {}, '\t');
                        app_.ProcessMessages();
                        auto* next = dynamic_cast<TRealSpinEdit*>(f.ActiveControl());
                        ASSERT_NE(next, nullptr) << "Tab leads to the next number field";
                        ASSERT_NE(next, &field);
                        test_input::SendKey(*next, vk::Return, {}, '\r');
                        break;
                    }
                    case TWay::Enter: test_input::SendKey(field, vk::Return, {}, '\r'); break;
                    case TWay::ApplyClick: test::ClickAsOperator(*f.ZastosujButton); break;
                }
                closed = f.GetModalResult() == mrOk;
                shownWindow = windowEdit.GetValue();
                shownVibration = vibrationEdit.GetValue();
                if (!closed) f.SetModalResult(mrCancel);
            });
            TConfigurationDialogs dialogs(context_);
            EXPECT_TRUE(dialogs.ShowConfigurationDialog());
            ASSERT_TRUE(closed) << "applied";
            const double window = target_.InForce.LinearPositioningConfig.DetekcjaOdstep * 1000;
            const double vibration = target_.InForce.LinearPositioningConfig.DetekcjaDrgania * 1000;
            EXPECT_NEAR(window, c.window_, 1e-9);
            EXPECT_NEAR(vibration, c.vibration, 1e-9);
            EXPECT_GE(window, 2 * vibration - 1e-9) << "the rule";
            EXPECT_NEAR(window, shownWindow, 1e-9) << "stored as shown";
            EXPECT_NEAR(vibration, shownVibration, 1e-9) << "stored as shown";
        }
    }
}

// ---- methods ---------------------------------------------------------------------------

TEST_F(ConfigurationDialogTest, PilgrimStepAndTheQuestion) {
    target_.InForce.LinearPositioningConfig.PomiarPrzod = true;
    target_.InForce.LinearPositioningConfig.AutomatycznaZmianaZnaku = true;
    target_.InForce.LinearPositioningConfig.Punkty = 0;
    {
        auto f = Make();
        f->PozycjonowanieMetodaPomiaruButtons->UserSelect(1);
        EXPECT_FALSE(f->PozycjonowaniePomiarPrzodCheckBox->GetChecked());
        EXPECT_FALSE(f->PozycjonowaniePomiarPrzodCheckBox->GetEnabled());
        EXPECT_FALSE(f->PozycjonowanieAutomatycznaZmianaZnakuCheckBox->GetChecked());
        EXPECT_FALSE(f->PozycjonowanieAutomatycznaZmianaZnakuCheckBox->GetEnabled());
        EXPECT_EQ(f->PozycjonowaniePunktyRadioGroup->GetItemIndex(), 1);
        EXPECT_FALSE(f->PozycjonowaniePunktyRadioGroup->GetEnabled());
        // Forced by the method, not the operator's choice: no point dialog.
        EXPECT_TRUE(events_.empty());
    }
    // With data outside the readout page the change is asked; No restores.
    hasData_ = true;
    target_.Page = pgPositioning;
    for (TModalResult answer : {mrNo, mrYes}) {
        dialogs_.AnswerMessage(answer);
        auto f = Make();
        f->PozycjonowanieMetodaPomiaruButtons->UserSelect(2);
        EXPECT_EQ(dialogs_.Requests().back().Text, language_.GetLanguageText("InfoZmianMetPoz"));
        EXPECT_EQ(f->PozycjonowanieMetodaPomiaruButtons->GetItemIndex(), answer == mrNo ? 0 : 2);
    }
    // The rotary method buttons ask as well, over a rotary run.
    target_.Rotary = true;
    rotaryConnected_ = true;
    for (TModalResult answer : {mrNo, mrYes}) {
        dialogs_.AnswerMessage(answer);
        auto f = Make();
        const size_t asked = dialogs_.Requests().size();
        f->PozycjonowanieRotaryMetodaPomiaruButtons->UserSelect(2);
        ASSERT_EQ(dialogs_.Requests().size(), asked + 1);
        EXPECT_EQ(dialogs_.Requests().back().Text, language_.GetLanguageText("InfoZmianMetPoz"));
        EXPECT_EQ(f->PozycjonowanieRotaryMetodaPomiaruButtons->GetItemIndex(), answer == mrNo ? 0 : 2);
    }
    target_.Rotary = false;
    rotaryConnected_ = false;
    // "Z listy" chosen by the operator opens the target-point dialog at once.
    hasData_ = false;
    auto f = Make();
    f->PozycjonowaniePunktyRadioGroup->UserSelect(1);
    EXPECT_EQ(events_, std::vector<std::string>{"points dialog"});
}

// Each method is chosen by its glyph button: exactly that button is down,
// the controls the method rules are enabled or cleared as the settings
// table lists them, the method picture follows, Apply stores the method and
// the next dialog shows that button down again.
TEST_F(ConfigurationDialogTest, MethodButtonsChooseStoreAndRestore) {
    std::vector<std::string> pictures;
    context_.ShowMethodPicture = [&](const std::string& name, const TRect&) { pictures.push_back(name); };
    const struct {
        int method;
        bool linearOnly;  // forward only, automatic sign change and "Punkty" enabled
        const char* picture;
    } cases[] = {{0, true, "liniowe"}, {1, false, "pielgrzym_1"}, {2, false, "pielgrzym_2"}, {3, false, "pielgrzym_3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        target_.InForce.LinearPositioningConfig.MetodaPomiaru = (c.method + 1) % 4;
        target_.InForce.LinearPositioningConfig.Punkty = 0;
        target_.InForce.LinearPositioningConfig.PomiarPrzod = true;
        target_.InForce.LinearPositioningConfig.AutomatycznaZmianaZnaku = true;
        auto f = Make();
        TMethodButtons& b = *f->PozycjonowanieMetodaPomiaruButtons;
        ASSERT_EQ(b.Count(), 4);
        b.Button(c.method).UserClick();
        EXPECT_EQ(b.GetItemIndex(), c.method);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(b.Button(i).GetDown(), i == c.method) << i;
        EXPECT_EQ(f->PozycjonowaniePomiarPrzodCheckBox->GetEnabled(), c.linearOnly);
        EXPECT_EQ(f->PozycjonowanieAutomatycznaZmianaZnakuCheckBox->GetEnabled(), c.linearOnly);
        EXPECT_EQ(f->PozycjonowaniePunktyRadioGroup->GetEnabled(), c.linearOnly);
        if (!c.linearOnly) {
            EXPECT_FALSE(f->PozycjonowaniePomiarPrzodCheckBox->GetChecked());
            EXPECT_FALSE(f->PozycjonowanieAutomatycznaZmianaZnakuCheckBox->GetChecked());
            EXPECT_EQ(f->PozycjonowaniePunktyRadioGroup->GetItemIndex(), 1);
        }
        ASSERT_FALSE(pictures.empty());
        EXPECT_EQ(pictures.back(), c.picture);
        f->ZastosujButton->UserClick();
        EXPECT_EQ(target_.InForce.LinearPositioningConfig.MetodaPomiaru, c.method);
        f.reset();
        auto again = Make();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(again->PozycjonowanieMetodaPomiaruButtons->Button(i).GetDown(), i == c.method) << i;
    }

    // The rotary tab, filled while the table is connected: the same buttons
    // and rules, stored into the rotary settings.
    rotaryConnected_ = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        target_.InForce.RotaryPositioningConfig.MetodaPomiaru = (c.method + 1) % 4;
        target_.InForce.RotaryPositioningConfig.PomiarPrzod = true;
        target_.InForce.RotaryPositioningConfig.Punkty = 0;
        auto f = Make();
        TMethodButtons& b = *f->PozycjonowanieRotaryMetodaPomiaruButtons;
        EXPECT_TRUE(b.Button((c.method + 1) % 4).GetDown());
        b.UserSelect(c.method);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(b.Button(i).GetDown(), i == c.method) << i;
        EXPECT_EQ(f->PozycjonowanieRotaryPomiarPrzodCheckBox->GetEnabled(), c.linearOnly);
        EXPECT_EQ(f->PozycjonowanieRotaryPunktyRadioGroup->GetEnabled(), c.linearOnly);
        if (!c.linearOnly) EXPECT_EQ(f->PozycjonowanieRotaryPunktyRadioGroup->GetItemIndex(), 1);
        f->ZastosujButton->UserClick();
        EXPECT_EQ(target_.InForce.RotaryPositioningConfig.MetodaPomiaru, c.method);
    }
    rotaryConnected_ = false;

    // Flatness: the line counts only with "Siatka".
    for (int method : {1, 0}) {
        SCOPED_TRACE(method);
        target_.InForce.FlatnessMethod = 1 - method;
        auto f = Make();
        TMethodButtons& b = *f->MapaPlaskosciMetodaButtons;
        ASSERT_EQ(b.Count(), 2);
        EXPECT_TRUE(b.Button(1 - method).GetDown());
        b.Button(method).UserClick();
        EXPECT_TRUE(b.Button(method).GetDown());
        EXPECT_FALSE(b.Button(1 - method).GetDown());
        EXPECT_EQ(f->MapaPlaskosciOsiPionoweRealSpinEdit->GetEnabled(), method == 1);
        EXPECT_EQ(f->MapaPlaskosciOsiPoziomeRealSpinEdit->GetEnabled(), method == 1);
        f->ZastosujButton->UserClick();
        EXPECT_EQ(target_.InForce.FlatnessMethod, method);
    }
}

// The three-axis box cleared over a three-axis run held on its results page:
// Apply asks the run's save question; answered, the run starts afresh with
// the box's count; refused, the run keeps its axes and so does the setting.
TEST_F(ConfigurationDialogTest, TheAxesBoxOverARunHeldAsksItsSaveQuestion) {
    hasData_ = true;
    positioning3D_ = true;
    target_.RunThreeAxis = true;
    target_.Page = pgPositioningReport;
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "saved or given up" : "cancelled");
        int asked = 0;
        context_.QuerySavePage = [&](int page) {
            EXPECT_EQ(page, pgPositioningReport);
            ++asked;
            return saved;
        };
        target_.Calls.clear();
        target_.InForce.LinearPositioningConfig.Pomiar3D = true;
        auto f = Make();
        ASSERT_TRUE(f->PozycjonowaniePozycjonowanieProstoliniowoscCheckBox->GetChecked());
        f->PozycjonowaniePozycjonowanieProstoliniowoscCheckBox->UserClick();
        f->ZastosujButton->UserClick();
        EXPECT_EQ(asked, 1);
        const auto has = [this](const std::string& call) {
            return std::find(target_.Calls.begin(), target_.Calls.end(), call) != target_.Calls.end();
        };
        EXPECT_TRUE(has(saved ? "3D 0" : "3D 1"));
        EXPECT_EQ(target_.InForce.LinearPositioningConfig.Pomiar3D, !saved);
        ASSERT_FALSE(target_.Calls.empty());
        EXPECT_EQ(target_.Calls.back(), saved ? "reenter 4 changed" : "reenter 4");
    }
}

// The method chosen over a run held on its results or table page: the run
// is evaluated by the method it was measured with, so Apply asks its save
// question; answered, the run starts afresh under the method chosen;
// refused, the run and the method in force stay as they were.
TEST_F(ConfigurationDialogTest, TheMethodOverARunHeldOnItsResultsAsksItsSaveQuestion) {
    hasData_ = true;
    for (const int page : {pgPositioningReport, pgPositioningTable})
        for (const bool saved : {false, true}) {
            SCOPED_TRACE(std::to_string(page) + (saved ? " saved or given up" : " cancelled"));
            int asked = 0;
            context_.QuerySavePage = [&](int p) {
                EXPECT_EQ(p, page);
                ++asked;
                return saved;
            };
            target_.Page = page;
            target_.Calls.clear();
            target_.InForce.PositioningMethod = 0;
            target_.InForce.LinearPositioningConfig.MetodaPomiaru = 0;
            auto f = Make();
            dialogs_.AnswerMessage(mrYes);
            f->PozycjonowanieMetodaPomiaruButtons->Button(1).UserClick();
            f->ZastosujButton->UserClick();
            EXPECT_EQ(asked, 1);
            EXPECT_EQ(target_.InForce.PositioningMethod, saved ? 1 : 0);
            EXPECT_EQ(target_.InForce.LinearPositioningConfig.MetodaPomiaru, saved ? 1 : 0);
            ASSERT_FALSE(target_.Calls.empty());
            EXPECT_EQ(target_.Calls.back(), "reenter " + std::to_string(page) + (saved ? " changed" : ""));
        }
}

// A click on the button already down changes nothing and asks nothing; No
// to the question puts the method in force back down.
TEST_F(ConfigurationDialogTest, MethodButtonDownStaysAndNoPutsTheOldOneBack) {
    hasData_ = true;
    target_.Page = pgPositioning;
    target_.InForce.LinearPositioningConfig.MetodaPomiaru = 2;
    auto f = Make();
    TMethodButtons& b = *f->PozycjonowanieMetodaPomiaruButtons;
    const size_t asked = dialogs_.Requests().size();
    b.Button(2).UserClick();
    EXPECT_EQ(dialogs_.Requests().size(), asked);
    EXPECT_TRUE(b.Button(2).GetDown());
    EXPECT_EQ(b.GetItemIndex(), 2);
    dialogs_.AnswerMessage(mrNo);
    b.Button(0).UserClick();
    EXPECT_EQ(dialogs_.Requests().size(), asked + 1);
    EXPECT_EQ(b.GetItemIndex(), 2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b.Button(i).GetDown(), i == 2) << i;
}

// The glyphs come from the picture library by the names the dialog gives
// them; one the library lacks leaves that button with its caption alone.
TEST_F(ConfigurationDialogTest, MethodGlyphsByName) {
    std::vector<std::string> asked;
    context_.LoadPicture = [&](TImage& image, const std::string& name) {
        asked.push_back(name);
        if (name == "siatka_small") throw EResNotFound(name);
        image.Picture().Bitmap().SetSize(40, 20);
    };
    auto f = Make();
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked,
              (std::vector<std::string>{"koperta_small", "liniowe_small", "liniowe_small", "pielgrzym_1_small",
                                        "pielgrzym_1_small", "pielgrzym_2_small", "pielgrzym_2_small",
                                        "pielgrzym_3_small", "pielgrzym_3_small", "siatka_small"}));
    for (TMethodButtons* b :
         {f->PozycjonowanieMetodaPomiaruButtons.get(), f->PozycjonowanieRotaryMetodaPomiaruButtons.get()})
        for (int i = 0; i < 4; ++i) EXPECT_EQ(b->Button(i).Glyph().GetWidth(), 40) << i;
    EXPECT_EQ(f->MapaPlaskosciMetodaButtons->Button(0).Glyph().GetWidth(), 40);
    EXPECT_EQ(f->MapaPlaskosciMetodaButtons->Button(1).Glyph().GetWidth(), 0);
    EXPECT_EQ(f->MapaPlaskosciMetodaButtons->Button(1).GetCaption(), "Grid");
}

// ---- link --------------------------------------------------------------------------------

// The radios act on the dialog alone; the reconnect hands the choice on,
// disconnects, and arms the reconnect about 500 ms later while timers run.
TEST_F(ConfigurationDialogTest, ReconnectAfterHalfASecond) {
    auto f = Make();
    f->InterfejsKomunikacjaRSRadioButton->UserClick();
    EXPECT_TRUE(target_.Calls.empty());
    f->InterfejsKomunikacjaPortComboBox->SetItemIndex(1);
    const auto start = std::chrono::steady_clock::now();
    f->InterfejsStanPolaczeniaButton->SetEnabled(true);
    f->InterfejsStanPolaczeniaButton->UserClick();
    EXPECT_FALSE(f->ZastosujButton->GetEnabled());
    EXPECT_EQ(events_, std::vector<std::string>{"disconnect QMX50 B"});
    ASSERT_TRUE(RunUntil([&] { return events_.size() == 2; }));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(events_[1], "arm reconnect");
    EXPECT_GE(waited, std::chrono::milliseconds(450));
    EXPECT_FALSE(f->InterfejsStanPolaczeniaButton->GetEnabled());
    // The start-up's end enables Apply again.
    f->SetConnectionProgress(100);
    EXPECT_TRUE(f->ZastosujButton->GetEnabled());
}

// "&Szukaj": the heads found, trimmed to the link kind (three Bluetooth
// heads known, then two USB ones); a simulator choice turns to USB; the
// reconnect is offered.
TEST_F(ConfigurationDialogTest, DeviceSearch) {
    context_.BluetoothCount = [] { return 3; };
    context_.SearchDevices = [](TDeviceList& list, const std::string&) {
        list.Items = {"QMX-BT1", "QMX-BT2", "QMX-BT3", "QMX50 A", "QMX50 B"};
        list.ItemIndex = 4;
    };
    const struct {
        int choice;
        std::vector<std::string> shown;
        bool usbAfter;
    } cases[] = {{lcUsb, {"QMX50 A", "QMX50 B"}, true},
                 {lcBluetooth, {"QMX-BT1", "QMX-BT2", "QMX-BT3"}, false},
                 {lcSimulator, {"QMX50 A", "QMX50 B"}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        link_.Choice = c.choice;
        auto f = Make();
        f->InterfejsStanPolaczeniaButton->SetEnabled(false);
        f->InterfejsKomunikacjaSzukajButton->UserClick();
        std::vector<std::string> shown;
        for (int i = 0; i < f->InterfejsKomunikacjaListBox->Items().Count(); ++i)
            shown.push_back(f->InterfejsKomunikacjaListBox->Items()[i]);
        EXPECT_EQ(shown, c.shown);
        // The saved head stays chosen where the list still holds it.
        EXPECT_EQ(f->InterfejsKomunikacjaListBox->GetItemIndex(), c.choice == lcBluetooth ? -1 : 1);
        EXPECT_TRUE(f->InterfejsStanPolaczeniaButton->GetEnabled());
        EXPECT_EQ(f->InterfejsKomunikacjaUSBRadioButton->GetChecked(), c.usbAfter);
        EXPECT_TRUE(f->InterfejsKomunikacjaSzukajButton->GetEnabled());
        EXPECT_TRUE(target_.Calls.empty());
    }
}

TEST_F(ConfigurationDialogTest, AddressEdits) {
    auto f = Make();
    TEdit& e = *f->InterferjsKomunikacjaAdresMaskEdit;
    const struct {
        const char* text;
        bool accepted;
        const char* after;
        const char* key;
    } cases[] = {{"192.168.001.300", false, "", "IPAddressError"},
                 {"0  .0  .0  .0  ", true, "0  .0  .0  .0  ", ""},
                 {"255.255.255.255", true, "255.255.255.255", ""},
                 {"192.168.   .1  ", false, "192.168.   .1  ", "ErrKonwersjaLiczby"}};
    for (const auto& c : cases) {
        const size_t asked = dialogs_.Requests().size();
        if (*c.key) dialogs_.AnswerMessage(mrOk);
        e.SetText(c.text);
        EXPECT_EQ(f->AddressEditExit(e), c.accepted) << c.text;
        EXPECT_EQ(e.GetText(), c.after);
        if (*c.key) {
            ASSERT_EQ(dialogs_.Requests().size(), asked + 1);
            const std::string expected = std::string(c.key) == "IPAddressError"
                ? language_.GetLanguageText(c.key)
                : FillLanguagePattern(language_.GetLanguageText(c.key), {c.text});
            EXPECT_EQ(dialogs_.Requests().back().Text, expected);
        } else {
            EXPECT_EQ(dialogs_.Requests().size(), asked);
        }
    }
    // The WEP key is typed behind a password echo and never kept.
    EXPECT_EQ(f->InterferjsKomunikacjaWEPEdit->GetPasswordChar(), '*');
}

// ---- wireless meteo ------------------------------------------------------------------------

// The station's commands say what became of them once the link knows: a
// confirmation only for frames the head acknowledged; the readouts wait for
// the station again only after an acknowledged reconnect.
TEST_F(ConfigurationDialogTest, WirelessMeteoButtonsSayWhatBecameOfTheCommand) {
    struct Case {
        TSendOutcome outcome;
        const char* key;
    };
    const Case cases[] = {
        {TSendOutcome::Acknowledged, "WiMeteoPotwierdzenie"},
        {TSendOutcome::NotSent, "ErrKomendaNieWyslana"},
        {TSendOutcome::NotAcknowledged, "ErrKomendaBezPotwierdzenia"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto f = Make();
        // The dialog's text of the key (the key itself where none is loaded).
        const std::string text = language_.GetLanguageText(c.key).empty() ? c.key : language_.GetLanguageText(c.key);
        events_.clear();
        f->bWiMeteoReconnect->UserClick();
        EXPECT_EQ(events_, (std::vector<std::string>{"frame 176 80 0 0", "frame 176 127 0 0"}));
        // Nothing is claimed before the link has told.
        EXPECT_TRUE(f->bWiMeteoReconnect_Info->GetText().empty());
        ASSERT_TRUE(pendingOutcome_);
        std::exchange(pendingOutcome_, nullptr)(c.outcome);
        EXPECT_EQ(f->bWiMeteoReconnect_Info->GetText(), text);
        EXPECT_EQ(events_.back() == "readouts --", c.outcome == TSendOutcome::Acknowledged);
        events_.clear();
        f->bWiMeteoOn->UserClick();
        EXPECT_EQ(events_, (std::vector<std::string>{"frame 176 80 0 0", "frame 176 121 0 0"}));
        EXPECT_TRUE(f->bWiMeteoOn_Info->GetText().empty());
        ASSERT_TRUE(pendingOutcome_);
        std::exchange(pendingOutcome_, nullptr)(c.outcome);
        EXPECT_EQ(f->bWiMeteoOn_Info->GetText(), text);
    }
}

// ---- languages --------------------------------------------------------------------------

// Fourteen language files: every one is offered (the group scrolls), and
// the one chosen is applied.
TEST_F(ConfigurationDialogTest, EveryLanguageFileOffered) {
    const fs::path folder = dir_ / "lang";
    fs::create_directories(folder);
    for (int i = 0; i < 14; ++i)
        std::ofstream(folder / ("Qmx50_3D_" + std::to_string(100 + i) + ".lng"))
            << "[ID]\nId_Jezyk=l" << i << "\nNazwa_Jezyk=Language " << i << "\n";
    context_.LanguagesFolder = folder.string();
    auto f = Make();
    ASSERT_EQ(f->InterfejsJezykRadioGroup->Items().Count(), 14);
    EXPECT_EQ(f->LanguageIds().back(), "l13");
    f->InterfejsJezykRadioGroup->UserSelect(13);
    f->ZastosujButton->UserClick();
    EXPECT_EQ(target_.InForce.LanguageId, "l13");
    EXPECT_EQ(target_.Calls[1], "language l13");
}

// ---- coefficient lock ------------------------------------------------------------------------

TEST_F(ConfigurationDialogTest, ServicePasswordUnlocksACoefficient) {
    auto f = Make();
    for (const char* typed : {"12345", "70318"}) {
        WhenModal<THasloForm>([typed](THasloForm& h) {
            h.HasloEdit->SetText(typed);
            h.HasloZastosujButton->UserClick();
        });
        f->EdycjaButtons[0]->UserClick();
        EXPECT_EQ(f->KonfiguracjaWspolczynnikWollastonRealSpinEdit->GetEnabled(), std::string(typed) == "70318");
        EXPECT_FALSE(f->KonfiguracjaBladKataRealSpinEdit->GetEnabled());
    }
}

// ---- logo ------------------------------------------------------------------------------------

// Pictures written by Python's struct: a small one is centred on white, a
// large one stretched; a PNG named ".bmp" and a cut file are no bitmap; a
// stored name whose file is gone clears the setting. Apply writes the logo
// into the logo folder only, the setting keeps the name.
TEST_F(ConfigurationDialogTest, Logo) {
    const std::string made = Python(R"(import struct, sys, os
d = sys.argv[1]
def bmp(name, w, h, bits, colour, cut=False):
    row = ((w * bits + 31) // 32) * 4
    pal = b"" if bits == 24 else b"".join(struct.pack("<BBBB", i, i, i, 0) for i in range(256))
    px = b""
    for y in range(h):
        line = bytes(colour) * w if bits == 24 else bytes([200]) * w
        px += line + b"\0" * (row - len(line))
    off = 14 + 40 + len(pal)
    data = struct.pack("<2sIHHI", b"BM", off + len(px), 0, 0, off)
    data += struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, len(px), 2835, 2835, 256 if bits == 8 else 0, 0)
    data += pal + px
    if cut: data = data[:off + 10]
    open(os.path.join(d, name), "wb").write(data)
bmp("small.bmp", 20, 10, 24, (0, 0, 255))
bmp("large.bmp", 600, 300, 8, None)
bmp("cut.bmp", 40, 40, 24, (0, 255, 0), cut=True)
open(os.path.join(d, "png.bmp"), "wb").write(b"\x89PNG\r\n\x1a\n" + b"\0" * 40)
print("ok")
)",
                                    dir_.string());
    ASSERT_EQ(made, "ok\n");
    auto f = Make();
    ASSERT_TRUE(f->LoadLogo((dir_ / "small.bmp").string()));
    TBitmap& shown = f->LogoFirmyImage->Picture().Bitmap();
    const int w = f->LogoFirmyImage->GetWidth(), h = f->LogoFirmyImage->GetHeight();
    EXPECT_EQ(shown.GetWidth(), w);
    EXPECT_EQ(shown.GetPixel(0, 0), clWhite);
    EXPECT_EQ(shown.GetPixel(w / 2, h / 2), static_cast<TColor>(0x0000FF));  // red, centred
    ASSERT_TRUE(f->LoadLogo((dir_ / "large.bmp").string()));
    EXPECT_NE(f->LogoFirmyImage->Picture().Bitmap().GetPixel(0, 0), clWhite);  // stretched over all
    // A file that is no bitmap is refused in the program's language.
    struct Refusal {
        const char* language;
        const char* text;
    } const refusals[] = {{"en", "That file is not a BMP picture."}, {"pl", "To nie jest plik BMP."}};
    for (const Refusal& r : refusals) {
        language_.LanguageId = r.language;
        f.reset();
        f = Make();
        for (const char* bad : {"png.bmp", "cut.bmp"}) {
            SCOPED_TRACE(std::string(r.language) + " " + bad);
            const size_t asked = dialogs_.Requests().size();
            dialogs_.AnswerMessage(mrOk);
            EXPECT_FALSE(f->LoadLogo((dir_ / bad).string()));
            ASSERT_EQ(dialogs_.Requests().size(), asked + 1);
            EXPECT_EQ(dialogs_.Requests().back().Text, r.text);
        }
    }
    language_.LanguageId = "en";
    f.reset();
    f = Make();
    // Chosen through "...", applied: the logo folder only.
    dialogs_.AnswerOpen((dir_ / "small.bmp").string());
    f->SciezkaDoLogoButton->UserClick();
    EXPECT_EQ(f->SciezkaDoLogoEdit->GetText(), "small.bmp");
    f->ZastosujButton->UserClick();
    EXPECT_EQ(target_.InForce.LogoPath, "small.bmp");
    EXPECT_TRUE(fs::is_regular_file(dir_ / "Logo" / "small.bmp"));
    EXPECT_FALSE(fs::exists(dir_ / "program"));
    TBitmap back;
    back.LoadFromFile((dir_ / "Logo" / "small.bmp").string());
    EXPECT_EQ(back.GetWidth(), w);
    // The stored name resolves in the logo folder; a name whose file is gone clears.
    EXPECT_EQ(ResolveLogoFile(context_.LogoFolders, "small.bmp"), (dir_ / "Logo" / "small.bmp").string());
    EXPECT_EQ(ResolveLogoFile(context_.LogoFolders, "../small.bmp"), (dir_ / "Logo" / "small.bmp").string());
    target_.InForce.LogoPath = "gone.bmp";
    target_.Calls.clear();
    f.reset();
    auto g = Make();
    g->ZastosujButton->UserClick();
    EXPECT_EQ(target_.InForce.LogoPath, "");
    EXPECT_TRUE(g->SciezkaDoLogoEdit->GetText().empty());
}

// A logo folder the program cannot write (here a file stands where the folder
// should be): Apply says so, naming the folder, and the logo in force stays.
TEST_F(ConfigurationDialogTest, ALogoThatCannotBeWrittenIsSaidAndTheOldOneStays) {
    const std::string made = Python(R"(import struct, sys, os
w, h = 8, 4
px = (bytes((0, 0, 255)) * w + b"\0" * (32 - 3 * w)) * h
data = struct.pack("<2sIHHI", b"BM", 54 + len(px), 0, 0, 54)
data += struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(px), 2835, 2835, 0, 0) + px
open(os.path.join(sys.argv[1], "new.bmp"), "wb").write(data)
print("ok")
)",
                                    dir_.string());
    ASSERT_EQ(made, "ok\n");
    File("blocked", "a file, not a folder");
    fs::create_directories(dir_ / "program");
    fs::copy_file(dir_ / "new.bmp", dir_ / "program" / "old.bmp");
    const std::string folder = (dir_ / "blocked" / "Logo").string();
    context_.LogoFolders = {folder, (dir_ / "program").string()};
    target_.InForce.LogoPath = "old.bmp";
    auto f = Make();
    dialogs_.AnswerOpen((dir_ / "new.bmp").string());
    f->SciezkaDoLogoButton->UserClick();
    const size_t asked = dialogs_.Requests().size();
    dialogs_.AnswerMessage(mrOk);
    f->ZastosujButton->UserClick();
    ASSERT_EQ(dialogs_.Requests().size(), asked + 1);
    EXPECT_EQ(dialogs_.Requests().back().Text,
              "The company logo could not be saved in the folder \"" + folder + "\". The logo in use stays.");
    EXPECT_EQ(target_.InForce.LogoPath, "old.bmp");
    EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
}

// ---- rotary table ---------------------------------------------------------------------------

// A serial port of the device tree (a USB converter, ttyUSB0, COM101) that
// is the small rotary table's pseudo-terminal: "Szukaj" lists it by its
// friendly name, "Połącz" reaches the table, the client's events show in
// the status line.
TEST_F(ConfigurationDialogTest, RotaryTableConnection) {
    test::TFakeRotaryTable table{12};
    ASSERT_TRUE(table.Ok()) << "no pseudo-terminal";
    const fs::path sys = dir_ / "sys";
    const fs::path usb = sys / "devices/usb1/1-1", iface = usb / "1-1:1.0";
    fs::create_directories(iface);
    fs::create_directories(sys / "bus/usb-serial/drivers/ftdi_sio");
    fs::create_directory_symlink(sys / "bus/usb-serial/drivers/ftdi_sio", iface / "driver");
    std::ofstream(usb / "product") << "Rotary Table Controller\n";
    fs::create_directories(sys / "class/tty/ttyUSB0");
    fs::create_directory_symlink(iface, sys / "class/tty/ttyUSB0/device");

    TTestDispatcher commThread;
    test::TFakeBindings fakes;
    TCommContext comm{commThread, fakes.Make()};
    TCommAPI api{comm};
    ASSERT_EQ(api.Load(), kCommSuccess);
    comm.SerialPorts().Register(101, table.DevicePath());
    TCommClient client{comm};
    TLinkState state;
    TRotaryLink link{state, commThread, client};
    context_.Comm = &comm;
    context_.RotaryClient = &client;
    context_.ConfigureRotary = [&link](uint32_t port) { link.ConfigureClient(port); };
    context_.SerialSysfsRoot = (dir_ / "empty").string();
    rotaryConnected_ = true;  // the rotary tab is chosen
    auto f = Make();
    link.ShowStatus = [&f](const std::string& key, const std::string& suffix) { f->ShowRotaryStatus(key, suffix); };
    EXPECT_EQ(f->KonfiguracjaPageControl->GetActivePageIndex(), ctRotary);
    auto status = [&] { return f->StatusPolaczeniaRotaryEdit->GetText(); };

    f->RotarySzukajButton->UserClick();  // no port at all
    EXPECT_EQ(status(), language_.GetLanguageText("RotaryNotFound"));
    f->RotaryPolaczButton->UserClick();
    EXPECT_EQ(status(), language_.GetLanguageText("RotarySelectPort"));

    context_.SerialSysfsRoot = sys.string();
    f->RotarySzukajButton->UserClick();
    ASSERT_EQ(f->ListaPortow->GetRowCount(), 2);
    EXPECT_EQ(f->ListaPortow->Cells(0, 0), language_.GetLanguageText("RotaryName"));
    EXPECT_EQ(f->ListaPortow->Cells(0, 1), "Rotary Table Controller (ttyUSB0)");
    EXPECT_EQ(f->ListaPortow->Cells(1, 1), "COM101");
    f->ListaPortow->SetRow(1);
    f->RotaryPolaczButton->UserClick();
    ASSERT_TRUE(commThread.RunUntil([&] { return link.Connected() && !table.Commands().empty(); }, 5000));
    EXPECT_EQ(table.Commands().front(), "H");
    EXPECT_EQ(status(), language_.GetLanguageText("RotaryConnected"));
    f->RotaryPolaczButton->UserClick();
    EXPECT_EQ(status(), language_.GetLanguageText("RotaryIsActive"));
    f->RotaryRozlaczButton->UserClick();
    ASSERT_TRUE(commThread.RunUntil([&] { return !link.Connected(); }, 5000));
    link.ShowStatus = nullptr;
}

// ---- SSID search -------------------------------------------------------------------------

// On the NetworkManager mock: "Szukaj..." fills the SSID list with the
// networks of every WiFi interface, the first chosen, and closes the
// manager again (a second manager opens). Without NetworkManager nothing.
TEST_F(ConfigurationDialogTest, SsidSearch) {
    TTestDispatcher commThread;
    test::TFakeBindings fakes;
    TCommBindings bindings = fakes.Make();
    bindings.WLAN = std::make_unique<TCommWiFiLoader>([] { return MakeNetworkManagerClient(2000); });
    TCommContext comm{commThread, std::move(bindings)};
    TCommAPI api{comm};
    context_.Comm = &comm;
    {
        test::TDBusMockTemplate nm{"networkmanager", "org.freedesktop.NetworkManager"};
        if (!nm.Ok()) GTEST_SKIP() << "no private bus or no NetworkManager mock";
        auto mock = [&nm](const std::string& method, const std::string& args) {
            return nm.Call("/org/freedesktop/NetworkManager", "org.freedesktop.DBus.Mock", method, args);
        };
        const auto device = mock("AddWiFiDevice", "'mock_wlan', 'wlan0', 30");
        ASSERT_TRUE(device.has_value());
        std::string path = *device;
        while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.pop_back();
        for (const char* ssid : {"Hall 3", "Workshop"})
            ASSERT_TRUE(mock("AddAccessPoint",
                             "'" + path + "', 'ap_" + std::string(ssid[0] == 'H' ? "h" : "w") + "', '" + ssid +
                                 "', '00:11:22:33:44:55', 2, 2412, 54000, 60, 0")
                            .has_value());
        ASSERT_EQ(api.Load(), kCommSuccess);
        auto f = Make();
        f->InterfejsKonfiguracjaSSIDButton->UserClick();
        std::vector<std::string> ssids;
        for (int i = 0; i < f->InterfejsKonfiguracjaSSIDComboBox->Items().Count(); ++i)
            ssids.push_back(f->InterfejsKonfiguracjaSSIDComboBox->Items()[i]);
        std::sort(ssids.begin(), ssids.end());
        EXPECT_EQ(ssids, (std::vector<std::string>{"Hall 3", "Workshop"}));
        EXPECT_EQ(f->InterfejsKonfiguracjaSSIDComboBox->GetItemIndex(), 0);
        TCommWiFiManager again(comm);
        EXPECT_EQ(again.Open(), kCommSuccess);
        again.Close();
        api.Unload();
    }
}

// ---- a stored value left as shown stays --------------------------------------------------

// The lines of two settings files that differ ("" when none).
std::string LinesDiffering(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string out;
    while (x || y) {
        std::string l, m;
        std::getline(x, l);
        std::getline(y, m);
        if (l != m) out += l + " | " + m + "\n";
    }
    return out;
}

// The settings file as saved from a model holding `values`.
std::string SavedBytes(const TSettingsValues& values, const fs::path& dir, const std::string& name) {
    TSettingsModel m;
    static_cast<TSettingsValues&>(m) = values;
    const fs::path ini = dir / name;
    EXPECT_TRUE(m.SaveSettings(ini.string(), (dir / "defp.txt").string()));
    std::ifstream in(ini, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Stored values a rounded field shows otherwise (base length 101.6 mm shows
// as 102, the error window of 777 µm as 30.591 mils...) under each unit, the
// dialog opened and applied untouched, the unit system switched there and
// back, then a restart (written and read back): the settings file is byte
// for byte the one saved before the dialog opened.
TEST_F(ConfigurationDialogTest, StoredValuesLeftAsShownStayByteForByte) {
    const struct {
        const char* name;
        const char* options;  // lines of [Options] beyond the unit
        const char* points;  // lines of [Point_Parameter]
    } files[] = {
        {"defaults", "", ""},
        {"base length 101.6 mm, reference 20.123 C", "Base_Lenght=101600\nTemperature_Ref=2012\n", ""},
        {"base length 123.456 mm", "Base_Lenght=123456\n", ""},
        {"base length at the top", "Base_Lenght=500000\n", ""},
        {"odd detection", "",
         "Positioning_Point_Distance=123457\nPositioning_Point_Vibration=17001\nPositioning_Point_Error_Window=777\n"
         "Straightness_Point_Distance=99\nStraightness_Point_Vibration=21\n"},
        {"rotary at the ends", "",
         "Rotary_Point_Check_Number=50\nRotary_Point_Error_Window=1\nPositioning_Point_Check_Number=5\n"},
        {"error window 1 um", "", "Positioning_Point_Error_Window=1\n"},
        {"flatness grid 7 x 5", "Flatness_Method=1\nFlatness_Horizontal_Axis=7\nFlatness_Vertical_Axis=5\n", ""},
    };
    enum class TWay { ApplyUntouched, SystemSwitched };
    for (const auto& file : files) {
        for (const int unit : {0, 1, 2, 3}) {
            for (const TWay way : {TWay::ApplyUntouched, TWay::SystemSwitched}) {
                SCOPED_TRACE(std::string(file.name) + ", distance unit " + std::to_string(unit) +
                             (way == TWay::ApplyUntouched ? ", untouched" : ", system switched"));
                const fs::path ini = dir_ / "in.ini";
                std::ofstream(ini, std::ios::binary)
                    << "[Options]\nDistance_Unit=" << unit << "\nVelocity_Unit=" << (unit >= 2 ? 4 : 0) << "\n"
                    << file.options << "[Point_Parameter]\n"
                    << file.points;
                TSettingsModel loaded;
                ASSERT_TRUE(loaded.LoadSettings(ini.string(), (dir_ / "defp.txt").string()));
                const std::string before = SavedBytes(loaded, dir_, "before.ini");
                target_.InForce = loaded;
                target_.InForce.Units.DistanceUnit = unit;

                target_.Page = pgPositioning;
                target_.Rotary = true;  // the rotary tab in the dialog too
                auto f = Make();
                if (way == TWay::SystemSwitched) {
                    const int system = unit >= 2 ? 1 : 0;
                    f->OgolneSystemJednostekRadioGroup->UserSelect(1 - system);
                    f->OgolneSystemJednostekRadioGroup->UserSelect(system);
                    f->OgolneJednostkaDlugosciRadioGroup->UserSelect(unit % 2);
                }
                f->ZastosujButton->UserClick();
                ASSERT_EQ(f->GetModalResult(), mrOk);
                EXPECT_EQ(LinesDiffering(SavedBytes(target_.InForce, dir_, "after.ini"), before), "");

                // A restart: the file written is read back and written again.
                TSettingsModel restarted;
                ASSERT_TRUE(restarted.LoadSettings((dir_ / "after.ini").string(), (dir_ / "defp.txt").string()));
                EXPECT_EQ(LinesDiffering(SavedBytes(restarted, dir_, "restarted.ini"), before), "");
            }
        }
    }
}

// Each value Configuration takes has the range the settings file keeps: its
// field's ends are the key's, and a value typed at either end comes back
// after a restart as typed.
TEST_F(ConfigurationDialogTest, ATypedValueComesBackAfterARestart) {
    const auto keyOf = [](std::string_view name) {
        for (const TSettingKey& k : SettingsKeys())
            if (k.Key == name) return k;
        ADD_FAILURE() << name;
        return TSettingKey{};
    };
    using Field = TRealSpinEdit* TKonfiguracjaForm::*;
    const struct {
        const char* key;
        Field field;
        double perShown;  // file units per shown unit
        std::function<double(const TSettingsValues&)> inFile;  // the value in file units
    } cases[] = {
        {"Base_Lenght", &TKonfiguracjaForm::KonfiguracjaWspolczynnikiPodstawkaRealSpinEdit, 1000,
         [](const TSettingsValues& s) { return s.BaseLength * 1000; }},
        {"Rotary_Point_Check_Number", &TKonfiguracjaForm::RotaryDetekcjaPunktuZaliczenieRealSpinEdit, 10,
         [](const TSettingsValues& s) { return double(s.RotaryPositioningConfig.DetekcjaZaliczenie); }},
        {"Positioning_Point_Check_Number", &TKonfiguracjaForm::PozycjonowanieDetekcjaPunktuZaliczenieRealSpinEdit, 10,
         [](const TSettingsValues& s) { return double(s.LinearPositioningConfig.DetekcjaZaliczenie); }},
        {"Straightness_Point_Check_Number", &TKonfiguracjaForm::ProstoliniowoscDetekcjaZaliczenieRealSpinEdit, 10,
         [](const TSettingsValues& s) { return double(s.StraightnessPointCheckNumber); }},
        // µm shown, µm in the file.
        {"Positioning_Point_Error_Window", &TKonfiguracjaForm::PozycjonowanieDetekcjaPunktuBladRealSpinEdit, 1,
         [](const TSettingsValues& s) { return s.LinearPositioningConfig.DetekcjaBlad * 1000; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const TSettingKey key = keyOf(c.key);
        for (const bool top : {false, true}) {
            target_.InForce = TSettingsValues{};
            target_.Page = pgPositioning;
            target_.Rotary = true;
            auto f = Make();
            TRealSpinEdit& e = *(f.get()->*c.field);
            EXPECT_DOUBLE_EQ(e.GetMinValue() * c.perShown, static_cast<double>(key.Min));
            EXPECT_DOUBLE_EQ(e.GetMaxValue() * c.perShown, static_cast<double>(key.Max));
            e.SetText(FloatToStr(top ? e.GetMaxValue() : e.GetMinValue()));
            f->ZastosujButton->UserClick();
            ASSERT_EQ(f->GetModalResult(), mrOk);
            SavedBytes(target_.InForce, dir_, "typed.ini");
            TSettingsModel restarted;
            ASSERT_TRUE(restarted.LoadSettings((dir_ / "typed.ini").string(), (dir_ / "defp.txt").string()));
            EXPECT_DOUBLE_EQ(c.inFile(restarted), static_cast<double>(top ? key.Max : key.Min)) << top;
        }
    }
}

// The sweep over every numeric field of every tab: letters, nothing, huge
// and huge negative are refused with the field's message, each field keeping
// a value in its range.
TEST_F(ConfigurationDialogTest, EveryFieldRefusesWhatLiesOutsideItsRange) {
    auto f = Make();
    EXPECT_FALSE(test::SweepNumericFields(*f, dialogs_).empty());
    EXPECT_TRUE(dialogs_.Failures().empty());
}

}  // namespace
}  // namespace qmx
