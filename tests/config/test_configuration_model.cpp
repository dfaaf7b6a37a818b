// The configuration dialog's rules and its Apply without the window: unit
// system round trips, the detection window and vibration, the method
// dependencies, the tab by page, the device list, the address groups, and
// Apply's steps recorded in order against a recording target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "config/configuration_model.h"
#include "config/recording_configuration_target.h"
#include "core/main_pages.h"
#include "core/page_table.h"

namespace qmx {
namespace {

// ---- unit system ----------------------------------------------------------------------

TEST(ConfigurationUnits, ShownUnitsAndDecimals) {
    // Detection distances are stored in millimetres and shown in micrometres or mils: 0.1 mm shows
    // as 100 in metric units, and 0.0254 mm as 1 in inch units.
    EXPECT_DOUBLE_EQ(DetectionShown(0.1, usMetric), 100.0);
    EXPECT_DOUBLE_EQ(DetectionShown(0.0254, usInch), 1.0);
    // The way back must use the same factor as the way out, so that a field shown and taken
    // unedited does not drift: 1 mil is stored as 0.0254 again.
    EXPECT_DOUBLE_EQ(DetectionStored(1.0, usInch), 0.0254);
    EXPECT_EQ(DetectionUnitCaption(usMetric), "\u00B5m");
    EXPECT_EQ(DetectionUnitCaption(usInch), "mils");
    // Four distance unit codes fall into two systems, the lower pair metric and the upper pair
    // inch. A code added to the unit list needs a place in this mapping, since the shown values
    // and captions depend on the system.
    for (int unit : {0, 1}) EXPECT_EQ(UnitSystemOf(unit), usMetric);
    for (int unit : {2, 3}) EXPECT_EQ(UnitSystemOf(unit), usInch);
}

// ---- window and vibration ---------------------------------------------------------------

TEST(ConfigurationDetection, WindowAndVibrationRules) {
    const double mil = 0.0254 / 1000;
    const struct {
        const char* name;
        bool windowLeft;
        TWindowVibration in, out;
    } cases[] = {
        // window 100 µm, vibration 60 µm: vibration 50 µm
        {"window 100 vib 60", true, {0.1, 0.06}, {0.1, 0.05}},
        {"window fine", true, {0.1, 0.05}, {0.1, 0.05}},
        // half the window below 5e-6 mm: the smallest pair
        {"window too small", true, {8e-6, 6e-6}, {1e-5, 5e-6}},
        {"window at bound", true, {1e-5, 6e-6}, {1e-5, 5e-6}},
        // in mils: window 4 mils with 3 mils of vibration
        {"mils", true, {4 * mil, 3 * mil}, {4 * mil, 2 * mil}},
        // vibration 60 µm over a window of 100 µm: window 120 µm
        {"vib 60 window 100", false, {0.1, 0.06}, {0.12, 0.06}},
        {"vib fine", false, {0.2, 0.06}, {0.2, 0.06}},
        // twice the vibration above 10 mm: the largest pair keeping the rule
        {"vib too big", false, {1, 6}, {10, 5}},
        {"vib at its largest", false, {1, 10}, {10, 5}},
        {"vib at bound", false, {1, 5}, {10, 5}},
    };
    // The field just left keeps its value where it can and the other one gives way. For 0.1 and
    // 0.06, leaving the window cuts the vibration to 0.05, while leaving the vibration raises the
    // window to 0.12. The limits override both: a vibration of 6 would need a window of 12, above
    // 10, so the pair becomes 10 and 5.
    for (const auto& c : cases) {
        const TWindowVibration r = c.windowLeft ? WindowFieldLeft(c.in) : VibrationFieldLeft(c.in);
        // The tolerance is absolute and must stay far below the smallest pair, 1e-5 and 5e-6; a
        // looser one would let a wrong value pass in the rows at the lower bound.
        EXPECT_NEAR(r.Window, c.out.Window, 1e-12) << c.name;
        EXPECT_NEAR(r.Vibration, c.out.Vibration, 1e-12) << c.name;
    }
}

// What Apply takes from the two fields, neither of them left: the rule of
// the one changed since the pair was last taken (100 µm and 20 µm here).
TEST(ConfigurationDetection, ApplyTakesTheRuleOfTheFieldChanged) {
    // The pair last taken is what tells Apply which field was edited, because no field-left event
    // has run by then. Most rows start from this pair and change one value or both.
    const TWindowVibration inForce{0.1, 0.02};
    const struct {
        const char* name;
        TWindowVibration taken, shown, out;
    } cases[] = {
        {"window 30 µm: vibration halves", inForce, {0.03, 0.02}, {0.03, 0.015}},
        {"window 50 µm: kept", inForce, {0.05, 0.02}, {0.05, 0.02}},
        {"vibration 600 µm: window doubles", inForce, {0.1, 0.6}, {1.2, 0.6}},
        {"vibration 40 µm: kept", inForce, {0.1, 0.04}, {0.1, 0.04}},
        {"vibration 8 mm: the largest pair", inForce, {0.1, 8}, {10, 5}},
        {"both changed: the window's rule", inForce, {0.03, 0.6}, {0.03, 0.015}},
        // A pair stored against the rule (by an earlier version) is mended too.
        {"neither changed", {0.03, 0.6}, {0.03, 0.6}, {0.03, 0.015}},
    };
    // Only a vibration changed alone brings in the vibration's rule: 0.02 to 0.6 gives a window of
    // 1.2. With both changed, or neither, the window's rule decides, so 0.03 with 0.6 becomes 0.03
    // with 0.015 and the window is kept.
    for (const auto& c : cases) {
        const TWindowVibration r = DetectionTaken(c.taken, c.shown);
        EXPECT_NEAR(r.Window, c.out.Window, 1e-12) << c.name;
        EXPECT_NEAR(r.Vibration, c.out.Vibration, 1e-12) << c.name;
        // The invariant behind every row: the window is at least twice the vibration. Several
        // results sit exactly on that limit, such as 0.03 with 0.015, so the small slack absorbs
        // floating-point rounding.
        EXPECT_GE(r.Window, 2 * r.Vibration - 1e-12) << c.name;
    }
}

// ---- method dependencies and the question ------------------------------------------------

TEST(ConfigurationMethods, PilgrimClearsAndForces) {
    // Method 0 is the only one that leaves these options to the user. The fields start at the
    // values the other methods do not allow, so that each clearing or forcing shows up as a
    // change.
    for (int method = 0; method < 4; ++method) {
        TPozycjonowanieKonfiguracja c;
        c.MetodaPomiaru = method;
        c.PomiarPrzod = true;
        c.AutomatycznaZmianaZnaku = true;
        c.Punkty = 0;
        // The configuration is changed in place: for methods 1 to 3 both flags are cleared and
        // Punkty is forced from 0 to 1, while method 0 leaves the three fields as they were.
        ApplyMethodDependencies(c);
        const bool linear = method == 0;
        EXPECT_EQ(c.PomiarPrzod, linear) << method;
        EXPECT_EQ(c.AutomatycznaZmianaZnaku, linear) << method;
        EXPECT_EQ(c.Punkty, linear ? 0 : 1) << method;
        // The enabled states must agree with what was forced above. If a control stayed enabled
        // for a method that overrides its value, the user could choose something that is then
        // discarded.
        const TMethodDependencies d = MethodDependencies(method);
        EXPECT_EQ(d.ForwardOnlyEnabled, linear);
        EXPECT_EQ(d.AutoSignEnabled, linear);
        EXPECT_EQ(d.PointsEnabled, linear);
    }
    // Both conditions are needed for the question: a page on which it applies and a true second
    // argument. The readout page fails the first, and the positioning page with false fails the
    // second.
    EXPECT_TRUE(MethodChangeAsks(pgPositioning, true));
    EXPECT_TRUE(MethodChangeAsks(pgMenu, true));
    EXPECT_FALSE(MethodChangeAsks(pgReadout, true));
    EXPECT_FALSE(MethodChangeAsks(pgPositioning, false));
    // The rotary value is rounded to a whole number, not cut off: 600.4 goes down to 600 and the
    // half in 1799.5 goes up to 1800.
    EXPECT_EQ(RotaryStored(600.4), 600);
    EXPECT_EQ(RotaryStored(1799.5), 1800);
}

// ---- tab by page ----------------------------------------------------------------------------

TEST(ConfigurationTabs, TabByPageRotaryModeAndConnection) {
    // The order of precedence is what these rows fix. A connection leads to the rotary tab
    // whatever the page, as the readout and FFT rows show. Rotary mode alone matters only on
    // positioning pages, so the velocity page keeps its own tab. A page with no tab of its own,
    // such as pgDynamic, falls back to the interface tab.
    const struct {
        int page;
        bool rotary, connected;
        int tab;
    } cases[] = {
        {pgMenu, false, false, ctInterface},
        {pgReadout, false, false, ctInterface},
        {pgPositioning, false, false, ctPositioning},
        {pgPositioningReport, false, false, ctPositioning},
        {pgPositioningTable, false, false, ctPositioning},
        {pgPositioning, true, false, ctRotary},
        {pgPositioningTable, true, false, ctRotary},
        {pgVelocity, false, false, ctVelocity},
        {pgStraightness, false, false, ctStraightness},
        {pgStraightnessTable, false, false, ctStraightness},
        {pgFlatness, false, false, ctFlatness},
        {pgFFT, false, false, ctFFT},
        {pgReadout, false, true, ctRotary},
        {pgFFT, false, true, ctRotary},
        {pgVelocity, true, false, ctVelocity},
        {pgDynamic, false, false, ctInterface},
    };
    // The page, mode and connection are streamed without separators, so a failure prints them run
    // together: the page number followed by two digits for the flags.
    for (const auto& c : cases)
        EXPECT_EQ(ConfigTabForPage(c.page, c.rotary, c.connected), c.tab) << c.page << c.rotary << c.connected;
}

// ---- device list and addresses -------------------------------------------------------------

TEST(ConfigurationLink, TrimDeviceList) {
    // The known count splits the list by position, not by name: the first three entries form one
    // group and the rest the other. Kind 0 keeps the rest, kind 1 keeps the first group and kind 2
    // keeps everything. The order within the list is preserved.
    const std::vector<std::string> five = {"bt1", "bt2", "bt3", "usb1", "usb2"};
    const struct {
        std::vector<std::string> in;
        int kind, known;
        std::vector<std::string> out;
    } cases[] = {
        {five, 0, 3, {"usb1", "usb2"}},
        {five, 1, 3, {"bt1", "bt2", "bt3"}},
        {five, 2, 3, five},
        {{"bt1", "bt2"}, 1, 3, {"bt1", "bt2"}},
        {{"bt1", "bt2", "bt3"}, 1, 3, {"bt1", "bt2", "bt3"}},
        {{"bt1", "bt2"}, 0, 3, {}},
        {{}, 0, 3, {}},
        {{}, 1, 3, {}},
        {five, 0, 0, five},
    };
    // The list is trimmed in place, so each row works on its own copy. Lists shorter than the
    // known count matter here: with two entries and a count of 3, kind 0 must end up empty rather
    // than erase past the end. A count of 0 leaves kind 0 the whole list.
    for (const auto& c : cases) {
        std::vector<std::string> items = c.in;
        TrimDeviceList(items, c.kind, c.known);
        EXPECT_EQ(items, c.out) << c.kind << " " << c.in.size();
    }
}

// The text has four groups separated by dots, and a group may be padded with spaces at its end or
// with zeros at its front. A blank group, a letter inside a group and too few groups all count as
// not a number; a group that is numeric but above 255 is out of range.
TEST(ConfigurationLink, AddressGroups) {
    const struct {
        const char* text;
        TAddressCheck result;
    } cases[] = {
        {"192.168.001.300", TAddressCheck::OutOfRange}, {"192.168.1  .10 ", TAddressCheck::Valid},
        {"0  .0  .0  .0  ", TAddressCheck::Valid},      {"255.255.255.255", TAddressCheck::Valid},
        {"256.0  .0  .0  ", TAddressCheck::OutOfRange}, {"192.168.   .1  ", TAddressCheck::NotANumber},
        {"192.168", TAddressCheck::NotANumber},         {"1a2.0  .0  .0  ", TAddressCheck::NotANumber},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckAddressText(c.text), c.result) << c.text;
}

TEST(ConfigurationLink, ChangeWarning) {
    // Both states of a row share the same device list, so only the choice and the selected index
    // can make them differ. An index of -1 stands for no device selected.
    auto link = [](int choice, int index) {
        TLinkChoiceState s;
        s.Choice = choice;
        s.Devices = {"QMX-1", "QMX-2"};
        s.DeviceIndex = index;
        return s;
    };
    // Not every change warns: going from choice 1 to choice 2 is silent, while going from 0 to 1
    // or from 2 to 0 warns. With choice 0 on both sides the device decides, and losing or gaining
    // a selection counts as a change; no selection before and after does not.
    const struct {
        TLinkChoiceState before, after;
        bool warns;
    } cases[] = {
        {link(0, 0), link(0, 0), false}, {link(0, 0), link(1, 0), true},  {link(1, 0), link(2, 0), false},
        {link(0, 0), link(0, 1), true},  {link(0, 0), link(0, -1), true}, {link(0, -1), link(0, -1), false},
        {link(0, -1), link(0, 0), true}, {link(2, 0), link(0, 0), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkChangeWarns(c.before, c.after), c.warns)
            << c.before.Choice << c.before.DeviceIndex << "->" << c.after.Choice << c.after.DeviceIndex;
    // The kind is not the choice's own number: choices 0 and 2 share kind 0, and choice 3 is kind
    // 2. The choice therefore cannot be recovered from a kind, and comparing kinds would miss the
    // warning for going from 2 to 0.
    EXPECT_EQ(LinkKindOfChoice(0), 0);
    EXPECT_EQ(LinkKindOfChoice(1), 1);
    EXPECT_EQ(LinkKindOfChoice(2), 0);
    EXPECT_EQ(LinkKindOfChoice(3), 2);
}

// ---- Apply -----------------------------------------------------------------------------------

using TRecordingTarget = TRecordingConfigurationTarget;

// Fixture for the Apply tests. Each test takes a copy of the target's settings, edits the copy as
// the dialog would, applies it and reads the recorded calls. GoogleTest builds a new fixture for
// each test but not for each row of a table, so the loops must clear the recorded calls and reset
// the target fields they depend on.
class ApplyTest : public ::testing::Test {
protected:
    // The link before and the link chosen start out equal, so Apply has no link change to warn
    // about unless a test edits the copy's link.
    ApplyTest() {
        link_.Choice = 0;
        link_.Devices = {"QMX-1"};
        link_.DeviceIndex = 0;
        target_.LinkBefore = link_;
    }
    // The copy is taken from the settings in force at the moment of the call. A test must set up
    // InForce first and edit the returned copy afterwards; changes made to InForce later would not
    // be what the dialog had started from.
    TConfigurationCopy Copy(bool rotaryConnected = false) {
        return TakeConfiguration(target_.InForce, "pl", link_, false, rotaryConnected);
    }
    TLinkChoiceState link_;
    TRecordingTarget target_;
};

// The steps in their order, on the menu page with nothing changed.
TEST_F(ApplyTest, StepsInOrder) {
    // Set before the copy is taken, so the folder travels through the copy and back and appears in
    // the first recorded call.
    target_.InForce.ModeFolders[0] = "/p/";
    TConfigurationCopy c = Copy();
    ApplyConfiguration(c, target_, "");
    const std::vector<std::string> expected = {
        "folders /p/",
        "language pl",
        "link 0 QMX-1",
        "3D 0",
        "method 0 3",
        "click PunktyAutomatycznieMenuItem",
        "click AutomatyczneZaliczenieMenuItem",
        "click AutomatycznaZmianaZnakuMenuItem",  // the configuration's sign change, unchecked in the menu
        "page methods 000",
        "positioning config linear",
        "settings changed",
    };
    // Comparing the whole list also proves what is absent: no warning as the link is unchanged, no
    // frame as the head is not a ZNR one, no logo call for an empty file name, and no re-entry
    // from the menu page.
    EXPECT_EQ(target_.Calls, expected);
}

// Each edited value lands in the settings in force; the rotary configuration
// only when its tab was filled.
TEST_F(ApplyTest, ValuesReachTheSettings) {
    // The first pass leaves the rotary tab unfilled and the second fills it. Only the expectations
    // on the rotary configuration depend on this; the others must hold in both passes.
    for (bool rotaryLoaded : {false, true}) {
        SCOPED_TRACE(rotaryLoaded);
        // Without this reset the second pass would start from the values the first one applied,
        // and a field that Apply failed to write could still look right.
        target_.InForce = {};
        TConfigurationCopy c = Copy(rotaryLoaded);
        TSettingsValues& e = c.Settings;
        // All ten folders are given distinct values so that a folder the dialog does not offer,
        // such as those at index 4 and 8, would be noticed if it were written.
        e.ModeFolders = {"/a/", "/b/", "/c/", "/d/", "/mps/", "/f/", "/dyn/", "/r/", "/pts/", "/rec/"};
        e.Units.DistanceUnit = 2;
        e.Units.VelocityUnit = 5;
        e.Units.AngleUnit = 1;
        e.Units.ExtendedPrecision = true;
        e.Units.OpticsType = 1;
        e.Units.OpticsResolution = 1;
        e.LinearPositioningConfig.MetodaPomiaru = 2;
        e.LinearPositioningConfig.LiczbaCykli = 7;
        e.LinearPositioningConfig.DetekcjaOdstep = 0.5;
        e.LinearPositioningConfig.RozszerzonyRaport = true;
        e.RotaryPositioningConfig.DetekcjaOdstep = 700;
        // Set on purpose although it must not arrive: a rotary run measures one axis, so the
        // stored rotary configuration keeps this flag false even when the tab was filled.
        e.RotaryPositioningConfig.Pomiar3D = true;
        e.StraightnessMethod = 2;
        e.StraightnessStatisticsType = 1;
        e.FlatnessMethod = 1;
        e.FlatnessVerticalLines = 5;
        e.FlatnessHorizontalLines = 8;
        e.FFTContinuousSamplesExponent = 11;
        e.FFTSingleSamplesExponent = 14;
        e.StraightnessPointDistance = 0.3;
        e.ReferenceTemperature = 22.5;
        e.TemperatureUnit = 1;
        e.PressureUnit = 2;
        e.HumiditySensor = false;
        e.BaseLength = 150;
        e.WollastonCoeff = 40;
        e.EthalonError = -3.5;
        e.AngularOpticsCoeff = 60;
        // The axes box is held beside the settings in the copy, and Apply writes it into the
        // linear configuration's Pomiar3D.
        c.Positioning3D = true;
        ApplyConfiguration(c, target_, "firma.bmp");
        const TSettingsValues& s = target_.InForce;
        // the six folders of the dialog only
        EXPECT_EQ(s.ModeFolders[0], "/a/");
        EXPECT_EQ(s.ModeFolders[7], "/r/");
        EXPECT_EQ(s.ModeFolders[4], "");
        EXPECT_EQ(s.ModeFolders[8], "");
        EXPECT_EQ(s.LanguageId, "pl");
        EXPECT_EQ(s.Units.DistanceUnit, 2);
        EXPECT_EQ(s.Units.VelocityUnit, 5);
        EXPECT_EQ(s.Units.AngleUnit, 1);
        EXPECT_TRUE(s.Units.ExtendedPrecision);
        EXPECT_EQ(s.Units.OpticsType, 1);
        EXPECT_EQ(s.Units.OpticsResolution, 1);
        // The chosen linear method is also stored as the positioning method in force; the 2 put
        // into MetodaPomiaru above arrives here.
        EXPECT_EQ(s.PositioningMethod, 2);
        EXPECT_EQ(s.LinearPositioningConfig.LiczbaCykli, 7);
        EXPECT_EQ(s.LinearPositioningConfig.DetekcjaOdstep, 0.5);
        EXPECT_TRUE(s.LinearPositioningConfig.Pomiar3D);
        // The rotary edit of 700 counts only if the tab was filled. Otherwise the default of 600
        // stays, so values the user never saw loaded cannot overwrite the stored ones.
        EXPECT_EQ(s.RotaryPositioningConfig.DetekcjaOdstep, rotaryLoaded ? 700 : 600);
        EXPECT_FALSE(s.RotaryPositioningConfig.Pomiar3D);
        // The extended report was switched on in the linear configuration only, yet it is expected
        // in the rotary one once that tab is loaded: the two share this option.
        EXPECT_EQ(s.RotaryPositioningConfig.RozszerzonyRaport, rotaryLoaded);
        EXPECT_EQ(s.StraightnessMethod, 2);
        EXPECT_EQ(s.StraightnessStatisticsType, 1);
        EXPECT_EQ(s.FlatnessMethod, 1);
        EXPECT_EQ(s.FlatnessVerticalLines, 5);
        EXPECT_EQ(s.FlatnessHorizontalLines, 8);
        EXPECT_EQ(s.FFTContinuousSamplesExponent, 11);
        EXPECT_EQ(s.FFTSingleSamplesExponent, 14);
        EXPECT_EQ(s.StraightnessPointDistance, 0.3);
        EXPECT_EQ(s.ReferenceTemperature, 22.5);
        EXPECT_EQ(s.TemperatureUnit, 1);
        EXPECT_EQ(s.PressureUnit, 2);
        EXPECT_FALSE(s.HumiditySensor);
        EXPECT_EQ(s.BaseLength, 150);
        EXPECT_EQ(s.WollastonCoeff, 40);
        EXPECT_EQ(s.EthalonError, -3.5);
        EXPECT_EQ(s.AngularOpticsCoeff, 60);
        EXPECT_EQ(s.LogoPath, "firma.bmp");
    }
}

// The menu handlers run only where the menu differs, "Z listy" only when
// unchecked.
TEST_F(ApplyTest, MenuHandlersOnlyWhereTheyDiffer) {
    // The handlers act as toggles for the on/off items, so a click is right only where the menu
    // and the configuration disagree. In the third row StopCyklMenuItem is checked but not wanted
    // and is clicked, while the sign change is neither checked nor wanted and is left alone. In
    // the last row correction and sign change already match, so only the points and acceptance
    // clicks remain.
    const struct {
        std::vector<std::string> checked;
        int points, acceptance;
        bool correction, stop, reset, sign;
        std::vector<std::string> clicks;
    } cases[] = {
        {{}, 1, 0, false, false, false, false, {"PunktyListaMenuItem", "ReczneZaliczenieMenuItem"}},
        {{"PunktyListaMenuItem"}, 1, 1, false, false, false, false, {"AutomatyczneZaliczenieMenuItem"}},
        {{"PunktyListaMenuItem", "StopCyklMenuItem"},
         0,
         1,
         true,
         false,
         true,
         false,
         {"PunktyAutomatycznieMenuItem", "AutomatyczneZaliczenieMenuItem", "KorekcjaWartosciMenuItem",
          "StopCyklMenuItem", "KasujNajazdMenuItem"}},
        {{"KorekcjaWartosciMenuItem", "AutomatycznaZmianaZnakuMenuItem"},
         0,
         0,
         true,
         false,
         false,
         true,
         {"PunktyAutomatycznieMenuItem", "ReczneZaliczenieMenuItem"}},
    };
    // The settings in force carry over from row to row here. That does no harm, because every
    // option that leads to a click is set again on the copy below.
    for (const auto& k : cases) {
        target_.Calls.clear();
        target_.CheckedItems = k.checked;
        TConfigurationCopy c = Copy();
        TPozycjonowanieKonfiguracja& l = c.Settings.LinearPositioningConfig;
        l.Punkty = k.points;
        l.Zaliczanie = k.acceptance;
        l.KorekcjaWartosci = k.correction;
        l.StopPoCyklu = k.stop;
        l.KasujNajazd = k.reset;
        l.AutomatycznaZmianaZnaku = k.sign;
        ApplyConfiguration(c, target_, "");
        std::vector<std::string> clicks;
        // A match at position 0 makes this a prefix test, and dropping the six characters of
        // "click " leaves the item's name. The other calls are ignored, so the rows depend only on
        // the order of the clicks among themselves.
        for (const auto& call : target_.Calls)
            if (call.rfind("click ", 0) == 0) clicks.push_back(call.substr(6));
        EXPECT_EQ(clicks, k.clicks);
    }
}

// The rotary object only in rotary mode off the readout page.
TEST_F(ApplyTest, ConfigurationInForceAndPageReentry) {
    // The number after "reenter" is the page itself. Menu, service and MPS pages are not entered
    // again. The word "changed" appears only when the method belonging to that page differs from
    // the one in force, as from 0 to 2 on the positioning page; 2 to 2 enters the page again
    // without it.
    const struct {
        int page;
        bool rotary;
        int oldMethod, newMethod;
        const char* config;
        const char* reenter;  // "" none
    } cases[] = {
        {pgMenu, false, 0, 0, "linear", ""},
        {pgReadout, true, 0, 0, "linear", "reenter 2"},
        {pgPositioning, true, 0, 0, "rotary", "reenter 3"},
        {pgPositioning, false, 0, 2, "linear", "reenter 3 changed"},
        {pgPositioningReport, false, 0, 2, "linear", "reenter 4 changed"},
        {pgPositioningReport, false, 2, 2, "linear", "reenter 4"},
        {pgPositioningTable, true, 0, 0, "rotary", "reenter 5"},
        {pgVelocity, false, 0, 0, "linear", "reenter 6"},
        {pgStraightness, false, 0, 1, "linear", "reenter 7 changed"},
        {pgStraightness, false, 1, 1, "linear", "reenter 7"},
        {pgStraightness3D, false, 0, 0, "linear", "reenter 8"},
        {pgStraightnessTable, false, 0, 0, "linear", "reenter 9"},
        {pgFlatness, false, 0, 1, "linear", "reenter 10 changed"},
        {pgFFT, false, 0, 0, "linear", "reenter 11"},
        {pgService, false, 0, 0, "linear", ""},
        {pgMPS, false, 0, 0, "linear", ""},
        {pgDynamic, false, 0, 0, "linear", "reenter 15"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.page);
        target_.Calls.clear();
        target_.InForce = {};
        target_.Page = k.page;
        target_.Rotary = k.rotary;
        // One old method goes into all three settings and one new method into all three fields of
        // the copy, so a row needs a single pair of numbers and the page decides which setting
        // counts.
        target_.InForce.PositioningMethod = k.oldMethod;
        target_.InForce.StraightnessMethod = k.oldMethod;
        target_.InForce.FlatnessMethod = k.oldMethod;
        TConfigurationCopy c = Copy();
        c.Settings.LinearPositioningConfig.MetodaPomiaru = k.newMethod;
        c.Settings.StraightnessMethod = k.newMethod;
        c.Settings.FlatnessMethod = k.newMethod;
        ApplyConfiguration(c, target_, "");
        const auto& calls = target_.Calls;
        ASSERT_GE(calls.size(), 2u);
        // Only the end of the recording is compared. The configuration must be put in force before
        // the settings are announced, and re-entry comes last so that the page opens on the new
        // values. In rows without re-entry, "settings changed" itself must be the final call.
        const std::vector<std::string> tail(calls.end() - (*k.reenter ? 3 : 2), calls.end());
        std::vector<std::string> expected = {std::string("positioning config ") + k.config, "settings changed"};
        if (*k.reenter) expected.push_back(k.reenter);
        EXPECT_EQ(tail, expected);
    }
}

// A rotary run is started anew by its own method only: another linear
// method leaves it, and an unloaded rotary tab changes no rotary method.
TEST_F(ApplyTest, ARotaryRunRestartsForTheRotaryMethodOnly) {
    // Only the last row restarts the run: the rotary method changed and its tab was loaded. In the
    // third row the same change is ignored because the tab was never filled, and in the first two
    // the changed method is the linear one.
    const struct {
        bool tabLoaded;
        int linearMethod, rotaryMethod;  // chosen; both 0 in force
        const char* reenter;
    } cases[] = {
        {false, 2, 0, "reenter 3"},
        {true, 2, 0, "reenter 3"},
        {false, 0, 2, "reenter 3"},
        {true, 0, 2, "reenter 3 changed"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.linearMethod) + " " + std::to_string(k.rotaryMethod) + " " +
                     (k.tabLoaded ? "loaded" : "unloaded"));
        target_.Calls.clear();
        target_.InForce = {};
        target_.Page = pgPositioning;
        target_.Rotary = true;
        TConfigurationCopy c = Copy();
        // Set directly on the copy, so that the rows differ in nothing but this flag and the two
        // methods.
        c.RotaryTabLoaded = k.tabLoaded;
        c.Settings.LinearPositioningConfig.MetodaPomiaru = k.linearMethod;
        c.Settings.RotaryPositioningConfig.MetodaPomiaru = k.rotaryMethod;
        ApplyConfiguration(c, target_, "");
        ASSERT_FALSE(target_.Calls.empty());
        EXPECT_EQ(target_.Calls.back(), k.reenter);
    }
}

// How many axes a positioning run measured is the run's: the box decides the
// next linear run, so a run held with another count is started anew on its
// measuring, results or table page (where its save question is asked first),
// and a rotary run, one axis whatever the box, is neither restarted nor
// given side axes.
TEST_F(ApplyTest, TheAxesBoxRestartsALinearPositioningRunOfAnotherCount) {
    // A restart needs the held and the chosen axis count to differ on a linear positioning page.
    // The rotary rows differ as well, yet they enter the page without "changed" and record no axes
    // call. On the menu page the new count is passed on, but there is no page to enter again.
    const struct {
        int page;
        bool rotary, held3D, chosen3D;
        const char* reenter;
        const char* axes;  // the step-5 call, "" none
    } cases[] = {
        {pgPositioning, false, true, false, "reenter 3 changed", "3D 0"},
        {pgPositioning, false, false, true, "reenter 3 changed", "3D 1"},
        {pgPositioning, false, true, true, "reenter 3", "3D 1"},
        {pgPositioningReport, false, false, true, "reenter 4 changed", "3D 1"},
        {pgPositioningReport, false, true, true, "reenter 4", "3D 1"},
        {pgPositioningTable, false, true, false, "reenter 5 changed", "3D 0"},
        {pgPositioning, true, false, true, "reenter 3", ""},
        {pgPositioningReport, true, false, true, "reenter 4", ""},
        {pgMenu, false, true, false, "settings changed", "3D 0"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.page) + (k.rotary ? " rotary" : "") + (k.held3D ? " 3D held" : " 1D held") +
                     (k.chosen3D ? ", 3D chosen" : ", 1D chosen"));
        target_.Calls.clear();
        target_.InForce = {};
        target_.Page = k.page;
        target_.Rotary = k.rotary;
        target_.RunThreeAxis = k.held3D;
        // The run's axis count goes both to the target and into the copy, so the box starts out
        // showing the run held and the next line stands for the user's edit.
        TConfigurationCopy c = TakeConfiguration(target_.InForce, "pl", link_, k.held3D, false);
        c.Positioning3D = k.chosen3D;
        ApplyConfiguration(c, target_, "");
        ASSERT_FALSE(target_.Calls.empty());
        EXPECT_EQ(target_.Calls.back(), k.reenter);
        // Whether the call was made at all is part of the check: if none is found the result is an
        // empty string, which is what the rotary rows expect.
        const auto axes = std::find_if(target_.Calls.begin(), target_.Calls.end(),
                                       [](const std::string& call) { return call.starts_with("3D "); });
        EXPECT_EQ(axes == target_.Calls.end() ? std::string() : *axes, k.axes);
        // The box is the next linear run's setting in any case.
        EXPECT_EQ(target_.InForce.LinearPositioningConfig.Pomiar3D, k.chosen3D);
    }
}

// The straightness reference is evaluated into a straightness line's
// figures and a linear three-axis positioning run's side axes (their report,
// table and export): another reference starts such a run anew on its page,
// after its save question; runs it does not reach (one axis, rotary, the
// flatness family, which takes its lines' end points) keep theirs, and the
// reference is the next run's in every case.
TEST_F(ApplyTest, AnotherReferenceRestartsTheRunsEvaluatedAgainstIt) {
    // Three things together decide a restart: the page, the kind of run and a changed reference.
    // The same change from 0 to 1 restarts a plain straightness line but not the flatness-family
    // run on the same page, and from 1 to 0 it restarts a three-axis positioning report but not a
    // one-axis or rotary one.
    const struct {
        int page;
        bool rotary, threeAxis;
        int flatnessRun;
        int held, chosen;  // reference: 0 end points, 1 least squares, 2 none
        const char* reenter;
    } cases[] = {
        {pgStraightness, false, false, -1, 0, 1, "reenter 7 changed"},
        {pgStraightness, false, false, -1, 1, 2, "reenter 7 changed"},
        {pgStraightness, false, false, -1, 1, 1, "reenter 7"},
        {pgStraightnessTable, false, false, -1, 1, 0, "reenter 9 changed"},
        {pgStraightness3D, false, false, -1, 2, 0, "reenter 8 changed"},
        {pgPositioning, false, true, -1, 0, 1, "reenter 3 changed"},
        {pgPositioningReport, false, true, -1, 1, 0, "reenter 4 changed"},
        {pgPositioningTable, false, true, -1, 1, 2, "reenter 5 changed"},
        {pgPositioningReport, false, false, -1, 1, 0, "reenter 4"},  // no side axes
        {pgPositioningReport, true, false, -1, 1, 0, "reenter 4"},   // rotary: one axis
        {pgStraightness, false, false, 1, 0, 1, "reenter 7"},        // a parallelism line
        {pgFlatness, false, false, 0, 0, 1, "reenter 10"},           // the map
        {pgReadout, false, false, -1, 0, 1, "reenter 2"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.page) + (k.rotary ? " rotary" : "") + (k.threeAxis ? " 3D" : "") + " run " +
                     std::to_string(k.flatnessRun) + ", " + std::to_string(k.held) + " -> " +
                     std::to_string(k.chosen));
        target_.Calls.clear();
        target_.InForce = {};
        target_.Page = k.page;
        target_.Rotary = k.rotary;
        target_.RunThreeAxis = k.threeAxis;
        target_.FlatnessRun = k.flatnessRun;
        // A flatness-family line keeps the optics its family measures with.
        target_.RunMethod = StraightnessMethodOfRun(k.flatnessRun, 0);
        // RunReference is still -1 during the loop, so the target reports this setting as the
        // reference of the run as well.
        target_.InForce.StraightnessStatisticsType = k.held;
        TConfigurationCopy c = TakeConfiguration(target_.InForce, "pl", link_, k.threeAxis, false);
        c.Settings.StraightnessStatisticsType = k.chosen;
        // The question must be put before Apply runs. Apply writes the chosen reference into
        // InForce, after which held and chosen would be equal and no restart would be found. Its
        // answer must match the "changed" that Apply then passes on with the re-entry.
        EXPECT_EQ(ApplyRestartsRun(k.page, k.rotary, target_.InForce, target_.StraightnessRunInForce(), c, k.threeAxis),
                  std::string(k.reenter).ends_with("changed"));
        ApplyConfiguration(c, target_, "");
        ASSERT_FALSE(target_.Calls.empty());
        EXPECT_EQ(target_.Calls.back(), k.reenter);
        EXPECT_EQ(target_.InForce.StraightnessStatisticsType, k.chosen);
    }
    // The run's own reference, not the settings' (a reload with the run held
    // leaves the two apart): the same choice as the settings' still restarts.
    target_.Calls.clear();
    // The reset brings the settings' reference back to 0 while the run is given 1 below, and the
    // run fields are put back to -1 because the loop's last row left its own values in them.
    target_.InForce = {};
    target_.Page = pgStraightness;
    target_.FlatnessRun = -1;
    target_.RunMethod = -1;
    target_.RunReference = 1;
    TConfigurationCopy c = Copy();
    // Guards the point of this case: the copy must hold the settings' 0 unedited. The restart can
    // then come only from comparing that 0 with the run's 1.
    ASSERT_EQ(c.Settings.StraightnessStatisticsType, 0);
    ApplyConfiguration(c, target_, "");
    EXPECT_EQ(target_.Calls.back(), "reenter 7 changed");
}

// The reference temperature goes to a second-line head only, in hundredths
// of °C whatever unit shows it (68 °F is 20 °C).
TEST_F(ApplyTest, ReferenceTemperatureFrame) {
    // The value is rounded to whole hundredths: 21.456 gives 2145.6 and is sent as 2146. Rounding
    // also protects the converted 68 °F, where a result a hair under 20 would be cut to 1999.
    const struct {
        bool znr;
        double celsius;
        const char* frame;  // "" none
    } cases[] = {{true, 20.0, "frame 173 48 2000 0"},
                 {true, (68.0 - 32.0) / 1.8, "frame 173 48 2000 0"},
                 {true, 21.456, "frame 173 48 2146 0"},
                 {false, 20.0, ""}};
    for (const auto& k : cases) {
        target_.Calls.clear();
        target_.Znr = k.znr;
        TConfigurationCopy c = Copy();
        c.Settings.ReferenceTemperature = k.celsius;
        ApplyConfiguration(c, target_, "");
        std::vector<std::string> frames;
        for (const auto& call : target_.Calls)
            if (call.rfind("frame", 0) == 0) frames.push_back(call);
        // The whole list is compared, so a head that takes the frame must get it exactly once, and
        // the other head must get none.
        EXPECT_EQ(frames, *k.frame ? std::vector<std::string>{k.frame} : std::vector<std::string>{});
    }
}

// Changing the choice from 0 to 1 makes the copy's link differ from the state the target returns
// as the one before. Apply must turn that into one warning and store the kind of the new choice,
// which is 1 for choice 1.
TEST_F(ApplyTest, LinkChangeWarnsOnce) {
    TConfigurationCopy c = Copy();
    c.Link.Choice = 1;
    ApplyConfiguration(c, target_, "");
    int warnings = 0;
    // Each comparison adds 1 or 0, so this counts the warnings with that key; merely looking for
    // one would not notice a second.
    for (const auto& call : target_.Calls) warnings += call == "warn InfoZmianPolacz";
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(target_.InForce.ChosenLinkKind, 1);
}

}  // namespace
}  // namespace qmx
