// The service page as the technician uses it: every button queues its
// frames (one table over the controls by name), the displays fill the named
// controls, the converter edits, "&Wróć" from each page and the tab order
// the link tools join.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/controls/real_spin_edit.h"
#include "core/mode_operations.h"
#include "core/recording_mode_operations.h"
#include "modes/service/service_page.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "test_util/gui_test_env.h"
#include "service_frame_print.h"

namespace qmx {
namespace {

using TFrames = std::vector<TServiceFrame>;

// Fixture that builds a form, a page control with the connection tab and a TServicePage on top of
// them. The context's callbacks write to two recorders: sent takes the frames and the meteo
// thread's start and stop, ops.Calls takes navigation, exit and settings. Tests find the controls
// by name on the form and then read a recorder or a control's value, so renaming a control in the
// page means renaming it here.
class ServicePageTest : public ::testing::Test {
protected:
    // The connection tab is put on the page control before the page is built, so the page meets a
    // control that already has a tab. TabsJoinInTheirOrder relies on this when it checks where
    // that tab ends up among the page's own.
    void SetUp() override {
        test::EnsureGuiSession();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 800, 600);
        tabs = MakeControl<TPageControl>(form.get(), form.get(), "SerwisPageControl", 0, 56, 800, 500);
        auto* connection = new TTabSheet(form.get());
        connection->SetName("SerwisPolaczenieTabSheet");
        connection->SetPageControl(tabs);
        TServicePageContext c;
        // Masking makes negative parameters comparable with the tables below: -1200 is recorded as
        // 64336, written there as 65536 - 1200. The group and command are recorded unmasked.
        c.WyslijRamke = [this](int g, int cmd, int p1, int p2) {
            // The link keeps the low 16 bits of each parameter.
            sent.push_back({g, cmd, p1 & 0xFFFF, p2 & 0xFFFF});
        };
        // Answers a key with itself, except for one text that needs a format: its %d lets
        // ScrollBarsAndIndicatorLimits see the position put into the caption as "avg 7".
        c.Text = [](const std::string& key) { return key == "InfoUsrJeslOdch" ? std::string("avg %d") : key; };
        c.Operations = [this]() -> IModeOperations& { return ops; };
        // The lambdas capture this and read the member when they are called, so a test can change
        // pageBefore or wireless after SetUp and the next click sees the new value.
        c.PageBeforeService = [this] { return pageBefore; };
        c.ReportShowsSecondPage = [] { return false; };
        c.ShowMenu = [this] { ops.Calls.push_back("menu"); };
        c.Exit = [this] { ops.Calls.push_back("exit"); };
        c.LoadSettings = [this] { ops.Calls.push_back("load settings"); };
        c.SaveSettings = [this] { ops.Calls.push_back("save settings"); };
        c.WirelessMeteo = [this] { return wireless; };
        // Group -1 is used by no expected frame, so the thread's start and stop can share the
        // vector with the frames and one comparison checks their order among them.
        c.StartMeteo = [this] { sent.push_back({-1, 1}); };  // the meteo thread's start, in order
        c.StopMeteo = [this] { sent.push_back({-1, 0}); };
        c.MakeChart = [this](TWinControl& parent, const char* name) {
            // The form is the chart's owner and frees it; the parent given here only decides where
            // it is shown. The page receives a plain pointer and must not delete the chart.
            auto* chart = new TChart(form.get());
            chart->SetName(name);
            chart->SetParent(&parent);
            return chart;
        };
        page = std::make_unique<TServicePage>(form.get(), *form, *tabs, std::move(c));
    }

    // Looks the name up among the form's components and casts it, giving null both for an unknown
    // name and for a control of another class. It uses EXPECT because ASSERT cannot be used in a
    // function that returns a value, so the failure is reported and null still goes back to the
    // caller.
    template <class C>
    C* Control(const std::string& name) {
        auto* c = dynamic_cast<C*>(form->FindComponent(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void Spin(const std::string& name, double v) { Control<TRealSpinEdit>(name)->SetValue(v); }
    // Clears the recorder first, so the result holds what this one click queued and an empty
    // result means the click queued nothing. The frames are returned as a copy, which the next
    // click does not touch.
    TFrames Click(const std::string& name) {
        sent.clear();
        if (auto* b = Control<TButtonControl>(name)) b->Click();
        return sent;
    }

    // Members are destroyed in reverse order of declaration, so the page goes before the form that
    // owns the controls, the same order ControlsOutliveThePage tries on purpose. Keep page
    // declared after form; tabs is only a pointer to a control of the form.
    std::unique_ptr<TForm> form;
    TPageControl* tabs = nullptr;
    std::unique_ptr<TServicePage> page;
    TRecordingModeOperations ops;
    TFrames sent;
    int pageBefore = 1;
    bool wireless = false;
};

// Each button with the edits it reads set, and the frames it queues, in
// order; the meteo thread's start and stop appear as (-1, 1) and (-1, 0).
TEST_F(ServicePageTest, EveryButtonQueuesItsFrames) {
    // The edits get values that all differ, so a button that reads the wrong edit, or two edits in
    // the wrong order, shows up as a wrong number in its frame.
    Spin("SerwisReadTableSpinEdit", 7);
    Spin("SerwisXPerfSpinEdit", -1200);
    Spin("SerwisYPerfSpinEdit", 345);
    Spin("SerwisADCGrzanieWstepneRealSpinEdit", 1500);
    Spin("SerwisADCZakresRegulacjiRealSpinEdit", 1000);
    Spin("SerwisADCStalaCzasowaRealSpinEdit", 3);
    Spin("SerwisADCZmianaJednostkowaRealSpinEdit", 5);
    Spin("SerwisADCPoziomRealSpinEdit", 2000);
    Spin("SerwisADCCzasTrzymaniaRealSpinEdit", 4);
    Spin("SerwisADCWidlyRealSpinEdit", 9);
    Spin("SerwisADCRejestrLaserRealSpinEdit", 11);
    Spin("SerwisADCRejestrObudowaRealSpinEdit", 12);
    Spin("SerwisADCEpromLaserRealSpinEdit", 13);
    Spin("SerwisADCEpromObudowaRealSpinEdit", 14);
    // Serial numbers do not fit in 16 bits and travel as a high and a low word: 123456 = 1 * 65536
    // + 57920, and 654321 = 9 * 65536 + 64497.
    Spin("SerwisWersjaSNSystemRealSpinEdit", 123456);
    Spin("SerwisWersjaSNADCRealSpinEdit", 654321);
    Spin("SerwisZNROffset1RealSpinEdit", 100);
    Spin("SerwisZNROffset2RealSpinEdit", 200);
    Spin("SerwisZNRAmpl1RealSpinEdit", 300);
    Spin("SerwisZNRAmpl2RealSpinEdit", 400);
    Spin("SerwisZNRFazaRealSpinEdit", -2.5);
    Control<TComboBox>("SerwisADCStanComboBox")->SetItemIndex(4);

    struct TCase {
        const char* button;
        TFrames frames;
    };
    // Two frames pack a pair of edits into one parameter, the first in the high byte: time
    // constant 3 and unit step 5 give 3 * 256 + 5 = 773, and hold time 4 with fork 9 gives 4 * 256
    // + 9. Whole vectors are compared, so an extra, missing or reordered frame fails. For meteo
    // off, the thread has to stop before its two frames are queued.
    const TCase cases[] = {
        {"SerwisMeteoOnButton", {{0xB0, 70}, {-1, 1}}},
        {"SerwisMeteoOffButton", {{-1, 0}, {0xB0, 122}, {0xB0, 71}}},
        {"SerwisXYOnButton", {{0xB0, 88}}},
        {"SerwisXYOffButton", {{0xB0, 89}}},
        {"SerwisXYAutoOnButton", {{0xB0, 95}}},
        {"SerwisXYZAutoOnButton", {{0xB0, 95}}},
        {"SerwisXYAutoOffButton", {{0xB0, 96}}},
        {"SerwisXYZAutoOffButton", {{0xB0, 96}}},
        {"SerwisReadTableButton", {{0xD5, 9, 7}}},
        {"SerwisWriteTableButton", {{0xD5, 8, 65536 - 1200, 345}}},
        {"SerwisResetTableButton", {{0xD5, 7}}},
        {"btnSerwisCalibrateTableButton", {{0xD5, 10}}},
        {"SerwisXYZOnButton", {{0xB0, 93}}},
        {"SerwisXYZOffButton", {{0xB0, 94}}},
        {"SerwisADCGrzanieWstepneButton", {{0xAD, 6, 1500}}},
        {"SerwisADCGrzanieWstepneONButton", {{0xAD, 5, 1}}},
        {"SerwisADCGrzanieWstepneOFFButton", {{0xAD, 5, 0}}},
        {"SerwisADCUstawStanButton", {{0xAD, 100, 4}}},
        {"SerwisADCCzytajButton", {{0xAD, 8}}},
        {"SerwisADCParametryPIDButton", {{0xAD, 7, 1000, 773}}},
        {"SerwisADCParametryStabilizacjiButton", {{0xAD, 9, 2000, 4 * 256 + 9}}},
        {"SerwisADCRejestrWpiszButton", {{0xAD, 2, 11, 12}}},
        {"SerwisADCEpromWpiszButton", {{0xAD, 3, 13, 14}}},
        {"SerwisADCRejestrEpromCzytajButton", {{0xAD, 4}}},
        {"SerwisWersjaReadButton", {{0xB0, 56}, {0xB0, 83}, {0xAD, 44}, {0xAD, 46}, {0xD5, 3}}},
        {"SerwisWersjaSNSystemZapiszButton", {{0xB0, 80}, {0xB0, 57, 1, 57920}, {0xB0, 81}}},
        {"SerwisWersjaSNADCZapiszButton", {{0xAD, 45, 9, 64497}}},
        {"SerwisZNRWlaczButton", {{0xB0, 145}}},
        {"SerwisZNRWylaczButton", {{0xB0, 146}}},
        {"SerwisZNRReadButton", {{0xB0, 164}}},
        {"SerwisZNROffsetButton", {{0xB0, 165, 100, 200}}},
        {"SerwisZNRAmplButton", {{0xB0, 166, 300, 400}}},
        {"SerwisZNROdczytFazaButton", {{0xB0, 181}}},
        {"SerwisZNRZapisFazaButton", {{0xB0, 182, 0xFFE7}}},
        // Buttons that queue nothing.
        {"SerwisWrocButton", {}},
        {"SerwisKoniecButton", {}},
        {"SerwisOdczytajUstawieniaRejestrButton", {}},
        {"SerwisZapiszUstawieniaRejestrButton", {}},
        {"SerwisMeteoPokazTabliceButton", {}},
    };
    for (const TCase& c : cases) EXPECT_EQ(Click(c.button), c.frames) << c.button;
    // The page keeps the phase in signed tenths of the edit's value: -2.5 is -25 here, while the
    // frame carries the same number in 16 bits as 65536 - 25 = 0xFFE7.
    EXPECT_EQ(page->PhaseValue(), -25);

    // Every button of the page is in the table.
    int buttons = 0;
    // Counts the TButton components owned by the form. A button added to the page needs a row
    // above, with an empty frame list if it queues nothing, or the two counts differ.
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (dynamic_cast<TButton*>(form->Components(i))) ++buttons;
    EXPECT_EQ(buttons, static_cast<int>(std::size(cases)));
}

TEST_F(ServicePageTest, CommandsThatDependOnTheirControls) {
    // No state chosen: nothing.
    Control<TComboBox>("SerwisADCStanComboBox")->SetItemIndex(-1);
    // An item index of -1 means no selection in a combo box; it must not go out as a state number.
    EXPECT_TRUE(Click("SerwisADCUstawStanButton").empty());
    // The wireless meteo station is woken first.
    wireless = true;
    EXPECT_EQ(Click("SerwisMeteoOnButton"), (TFrames{{0xB0, 121}, {0xB0, 70}, {-1, 1}}));
    // The check box: supervision off when checked, on when not.
    auto* ignore = Control<TCheckBox>("SerwisUstawieniaIgnorujPoziomCheckBox");
    // SetChecked is not a Click of this fixture, so the recorder is cleared by hand. Changing the
    // box from code runs its handler too: checking queues 59 and unchecking 58.
    sent.clear();
    ignore->SetChecked(true);
    ignore->SetChecked(false);
    EXPECT_EQ(sent, (TFrames{{0xB0, 59}, {0xB0, 58}}));
    // The phase chart starts on the operator's click and stops on a double
    // click, whose first press and release click it as well.
    TChart& phase = *page->SerwisZNRChart;
    sent.clear();
    test_input::SendMouseDown(phase, mbLeft, {}, 100, 100);
    test_input::SendMouseUp(phase, mbLeft, {}, 100, 100);
    EXPECT_EQ(sent, (TFrames{{0xB0, 167, 1}}));
    sent.clear();
    // The full sequence of a double click is press, release, double click, release. The first pair
    // starts the chart with parameter 1, the double click stops it with 0, and the last release
    // must queue nothing, since another start there would undo the stop.
    test_input::SendMouseDown(phase, mbLeft, {}, 100, 100);
    test_input::SendMouseUp(phase, mbLeft, {}, 100, 100);
    test_input::SendDoubleClick(phase, mbLeft, {}, 100, 100);
    test_input::SendMouseUp(phase, mbLeft, {}, 100, 100);
    EXPECT_EQ(sent, (TFrames{{0xB0, 167, 1}, {0xB0, 167, 0}}));
    // The edits limit what the frames carry.
    Spin("SerwisADCStalaCzasowaRealSpinEdit", 999);
    // Each edit limits its value before the frame is built: 70000 becomes 65535, the time constant
    // 999 becomes 255, and with a unit step of 0 the packed parameter is 255 * 256 + 0. Without
    // the limit, 999 * 256 would overflow the 16 bits.
    Spin("SerwisADCZakresRegulacjiRealSpinEdit", 70000);
    Spin("SerwisADCZmianaJednostkowaRealSpinEdit", 0);
    EXPECT_EQ(Click("SerwisADCParametryPIDButton"), (TFrames{{0xAD, 7, 65535, 255 * 256}}));
    // The phase edit ends at 10, so 12.0 is sent as 10 * 10 = 100 tenths.
    Spin("SerwisZNRFazaRealSpinEdit", 12.0);
    EXPECT_EQ(Click("SerwisZNRZapisFazaButton"), (TFrames{{0xB0, 182, 100}}));
}

// "&Wróć" from each page the service page can be opened from.
TEST_F(ServicePageTest, BackFromEachPage) {
    // The texts are what TRecordingModeOperations records, argument included. The false for page 4
    // is the answer of the fixture's ReportShowsSecondPage. Numbers with no page operation of
    // their own end at the menu.
    const std::pair<int, const char*> cases[] = {{0, "menu"},
                                                 {1, "menu"},
                                                 {2, "ShowReadoutPage"},
                                                 {3, "ShowPositioningPage false"},
                                                 {4, "ShowPositioningReportPage false"},
                                                 {5, "ShowPositioningTablePage"},
                                                 {6, "ShowVelocityPage"},
                                                 {7, "ShowStraightnessPage"},
                                                 {8, "ShowStraightness3DPage"},
                                                 {9, "ShowStraightnessTablePage"},
                                                 {10, "ShowFlatnessPage true"},
                                                 {11, "ShowFFTPage"},
                                                 {13, "menu"},
                                                 {14, "menu"},
                                                 {15, "ShowDynamicPage"}};
    for (const auto& [before, call] : cases) {
        // ops lives through the whole loop, so it is emptied for each page. Comparing with a
        // vector of one element also proves that the click made no second call.
        ops.Calls.clear();
        pageBefore = before;
        Click("SerwisWrocButton");
        EXPECT_EQ(ops.Calls, std::vector<std::string>{call}) << before;
    }
    ops.Calls.clear();
    Click("SerwisKoniecButton");
    Click("SerwisOdczytajUstawieniaRejestrButton");
    Click("SerwisZapiszUstawieniaRejestrButton");
    EXPECT_EQ(ops.Calls, (std::vector<std::string>{"exit", "load settings", "save settings"}));
}

TEST_F(ServicePageTest, DisplaysFillTheirControls) {
    auto value = [this](const char* name) { return Control<TRealSpinEdit>(name)->GetValue(); };
    auto caption = [this](const char* name) { return Control<TLabel>(name)->GetCaption(); };
    // The Eprom pair comes first in the reply and the Rejestr pair second, so the values cannot be
    // assigned in the order of the write commands, where 2 is the register row and 3 the EEPROM
    // row.
    page->ShowRegisterValues({1, 2, 3, 4});  // u16(3,4), (5,6), (7,8), (9,10)
    EXPECT_EQ(value("SerwisADCEpromLaserRealSpinEdit"), 1);
    EXPECT_EQ(value("SerwisADCEpromObudowaRealSpinEdit"), 2);
    EXPECT_EQ(value("SerwisADCRejestrLaserRealSpinEdit"), 3);
    EXPECT_EQ(value("SerwisADCRejestrObudowaRealSpinEdit"), 4);

    // A different number in each field reveals two settings swapped on their way to the edits.
    TConverterSettings s;
    s.Preheating = 100, s.RegulationRange = 200, s.TimeConstant = 3, s.UnitStep = 4, s.Level = 500, s.Fork = 6,
    s.HoldTime = 7;
    page->ShowConverterSettings(s);
    EXPECT_EQ(value("SerwisADCGrzanieWstepneRealSpinEdit"), 100);
    EXPECT_EQ(value("SerwisADCZakresRegulacjiRealSpinEdit"), 200);
    EXPECT_EQ(value("SerwisADCStalaCzasowaRealSpinEdit"), 3);
    EXPECT_EQ(value("SerwisADCZmianaJednostkowaRealSpinEdit"), 4);
    EXPECT_EQ(value("SerwisADCPoziomRealSpinEdit"), 500);
    EXPECT_EQ(value("SerwisADCWidlyRealSpinEdit"), 6);
    EXPECT_EQ(value("SerwisADCCzasTrzymaniaRealSpinEdit"), 7);

    page->ShowZnrHeadSettings({10, 20, 30, 40});
    EXPECT_EQ(value("SerwisZNROffset1RealSpinEdit"), 10);
    EXPECT_EQ(value("SerwisZNRAmpl2RealSpinEdit"), 40);

    page->ShowPhase(25);
    EXPECT_DOUBLE_EQ(value("SerwisZNRFazaRealSpinEdit"), 2.5);
    EXPECT_EQ(page->PhaseValue(), 25);
    // The reply's phase is a signed 16-bit number: 0xFFE7 is 65511, which reads as 65511 - 65536 =
    // -25 tenths.
    page->ShowPhase(0xFFE7);
    EXPECT_DOUBLE_EQ(value("SerwisZNRFazaRealSpinEdit"), -2.5);

    // The decimal labels show the full number, the hexadecimal ones only its low 16 bits in four
    // digits. 70000 is 0x11170 and so shows as 1170, -1 shows as FFFF, and small values are padded
    // with zeros, as 300 is to 012C.
    TBeamReadings r;
    r.A = -1, r.B = 300, r.C = 70000, r.D = 0, r.PowerX = 200, r.PowerY = 9;
    page->ShowBeamReadings(r);
    EXPECT_EQ(caption("SerwisXYOdczytXDecLabel"), "-1");
    EXPECT_EQ(caption("SerwisXYOdczytXHexLabel"), "FFFF");
    EXPECT_EQ(caption("SerwisXYOdczytYHexLabel"), "012C");
    EXPECT_EQ(caption("SerwisXYOdczytdeltaXDecLabel"), "70000");
    EXPECT_EQ(caption("SerwisXYOdczytdeltaXHexLabel"), "1170");
    EXPECT_EQ(caption("SerwisXYOdczytMocXDecLabel"), "200");
    EXPECT_EQ(caption("SerwisXYOdczytMocYHexLabel"), "0009");

    page->SetPointNumber(42);
    EXPECT_EQ(value("SerwisPointNumberSpinEdit"), 42);
    page->ShowReadTable({11, 12, 13, 14, 15, -16});
    // The labels are not filled in the order of their numbers: the values go in pairs to labels 1
    // and 4, 2 and 5, 3 and 6. The two arrays here run in step, value i belonging to label i.
    const char* const tableLabels[] = {"SerwisReadTableLabel1", "SerwisReadTableLabel4", "SerwisReadTableLabel2",
                                       "SerwisReadTableLabel5", "SerwisReadTableLabel3", "SerwisReadTableLabel6"};
    const char* const tableValues[] = {"11", "12", "13", "14", "15", "-16"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(caption(tableLabels[i]), tableValues[i]) << tableLabels[i];

    page->ShowXyzReadings({1, 2, 65535}, 12.34, -1.25);
    EXPECT_EQ(caption("SerwisXYZOdczytG2DecLabel"), "65535");
    EXPECT_EQ(caption("SerwisXYZOdczytG2HexLabel"), "FFFF");
    EXPECT_EQ(caption("SerwisXYZOdczytObrotValueLabel"), "12.3");
    page->ShowXyzLimits({1, 2, 3}, {4, 5, 6});
    EXPECT_EQ(caption("SerwisDSPXYZMinYLabel"), "2");
    EXPECT_EQ(caption("SerwisDSPXYZMaxZLabel"), "6");
    // The wavelength is shown with six decimals, rounded: 632.9912526 becomes 632.991253.
    page->ShowWavelength(632.9912526);
    EXPECT_EQ(caption("SerwisUstawieniaLambdaValueLabel"), "632.991253");
    // One call feeds labels in two places, and both copies must show the same coefficient.
    page->ShowBeamParameters(1.25, 20.0, -3, 4);
    EXPECT_EQ(caption("SerwisXYParametryWspYValueLabel"), "20.0");
    EXPECT_EQ(caption("SerwisUstawieniaXYWspolczynnikYValueLabel"), "20.0");
    EXPECT_EQ(caption("SerwisXYParametryOffsetXValueLabel"), "-3");
    page->ShowHeadSerial(123456);
    EXPECT_EQ(value("SerwisWersjaSNSystemRealSpinEdit"), 123456);
    page->ShowConverterSerial(654321);
    EXPECT_EQ(value("SerwisWersjaSNADCRealSpinEdit"), 654321);
    page->ShowSystemVersion(301);
    page->ShowConverterVersion(12);
    page->ShowProcessorVersion(7);
    EXPECT_EQ(caption("SerwisWersjaSystemValueLabel"), "301");
    EXPECT_EQ(caption("SerwisWersjaADCValueLabel"), "12");
    EXPECT_EQ(caption("SerwisWersjaDSPValueLabel"), "7");
}

// The window frees the controls after the page: what they report then does
// not reach it.
TEST_F(ServicePageTest, ControlsOutliveThePage) {
    // The pointers are fetched while the page exists; they stay valid after its reset because the
    // form owns the controls.
    auto* dec = Control<TEdit>("SerwisDecEdit");
    auto* back = Control<TButton>("SerwisWrocButton");
    auto* bar = Control<TScrollBar>("SerwisUstawieniaXYUsrednianieScrollBar");
    page.reset();
    dec->DoExit();
    back->Click();
    bar->SetPosition(3);
    // With pageBefore at 1, a return button still connected to a page would have recorded "menu".
    // The empty list shows that the click found no handler to run.
    EXPECT_TRUE(ops.Calls.empty());
}

// Reply 167's points: the chart keeps the link's rule (above 1000 points
// the three oldest go), in the order they came.
TEST_F(ServicePageTest, PhaseChartKeepsAbout1000Points) {
    TPointSeries& s = *page->ZNRSeries_X;
    // The points' x values run from 0 to 1001. After 333 batches the series holds 999 points; the
    // last batch makes 1002, so x = 0, 1 and 2 are dropped and 999 remain, starting at 3. The
    // uint16_t conversions are needed because 3 * i is an int, which braces do not narrow
    // silently.
    for (uint16_t i = 0; i < 334; ++i)
        page->AddPhaseChartPoints({TPhasePoint{uint16_t(3 * i), 1}, TPhasePoint{uint16_t(3 * i + 1), 2},
                                   TPhasePoint{uint16_t(3 * i + 2), 3}});
    // 1002 points came; above 1000 the three oldest went.
    ASSERT_EQ(s.XValues().Count(), 999);
    EXPECT_EQ(s.XValues()[0], 3);
    EXPECT_EQ(s.XValues()[998], 1001);
    EXPECT_EQ(s.YValues()[998], 3);
    page->AddPhaseChartPoints({TPhasePoint{5000, 7}, TPhasePoint{5001, 8}, TPhasePoint{5002, 9}});
    // The same step again: 999 + 3 is above 1000, so x = 3, 4 and 5 go. The count is asserted, not
    // just expected, because the indices below are valid only if it holds.
    ASSERT_EQ(s.XValues().Count(), 999);
    EXPECT_EQ(s.XValues()[0], 6);
    EXPECT_EQ(s.XValues()[998], 5002);
    EXPECT_EQ(s.YValues()[997], 8);
}

TEST_F(ServicePageTest, ConverterEdits) {
    auto* dec = Control<TEdit>("SerwisDecEdit");
    auto* hex = Control<TEdit>("SerwisHexEdit");
    EXPECT_EQ(dec->GetText(), "0");
    EXPECT_EQ(hex->GetText(), "0");
    // 300 is 0x12C and the hexadecimal side keeps only the low byte, 2C. Leaving the edit starts
    // the conversion here; the steps below start it with Enter, character 13.
    dec->SetText("300");
    dec->DoExit();
    EXPECT_EQ(hex->GetText(), "2C");
    hex->SetText("FF");
    char enter = 13;
    hex->OnKeyPress(*hex, enter);
    EXPECT_EQ(dec->GetText(), "255");
    // Text that is no number gives a single "0", unlike a valid zero, which converts to "00".
    dec->SetText("abc");
    dec->OnKeyPress(*dec, enter);
    EXPECT_EQ(hex->GetText(), "0");
}

TEST_F(ServicePageTest, ScrollBarsAndIndicatorLimits) {
    std::vector<std::pair<int, int>> applied;
    // Records each pair handed to the level bars, so the last entry is what they currently use.
    page->ApplyIndicatorLimits = [&](int32_t min, int32_t max) { applied.push_back({min, max}); };
    auto* minBar = Control<TScrollBar>("SerwisUstawieniaWskaznikMinScrollBar");
    auto* maxBar = Control<TScrollBar>("SerwisUstawieniaWskaznikMaxScrollBar");
    // Reply 18: the bars take the head's limits; the level bars keep them.
    page->LoadIndicatorScrollBars(20, 200);
    EXPECT_EQ(minBar->GetPosition(), 20);
    EXPECT_EQ(maxBar->GetPosition(), 200);
    // Each bar's range ends at the other bar's position, which keeps the minimum from passing the
    // maximum. The ranges therefore have to follow every move, as the step to 150 below checks.
    EXPECT_EQ(maxBar->GetMin(), 20);
    EXPECT_EQ(minBar->GetMax(), 200);
    EXPECT_EQ(Control<TLabel>("SerwisUstawieniaWskaznikMaxValueLabel")->GetCaption(), "200");
    ASSERT_FALSE(applied.empty());
    EXPECT_EQ(applied.back(), (std::pair<int, int>{20, 200}));
    // Moving a bar changes only labels and ranges, the limits stay the head's.
    maxBar->SetPosition(150);
    EXPECT_EQ(minBar->GetMax(), 150);
    EXPECT_EQ(applied.back(), (std::pair<int, int>{20, 200}));

    // The head's new limits reach the level bars even when the scroll bars
    // already stand there.
    minBar->SetPosition(20);
    maxBar->SetPosition(180);
    // Until this call the last recorded pair is still 20 and 200, since moving the bars records
    // nothing new. Only the load itself can supply 20 and 180, even though no bar changes
    // position.
    page->LoadIndicatorScrollBars(20, 180);
    EXPECT_EQ(applied.back(), (std::pair<int, int>{20, 180}));

    // Limits the bars cannot hold (a head's minimum above its maximum, values
    // outside 0..255) leave the bars in their ranges; the level bars still
    // get the head's values.
    EXPECT_NO_THROW(page->LoadIndicatorScrollBars(300, -5));
    // Only the order of the two bars is checked, not where they stop. The pair passed to the level
    // bars must arrive exactly as given, without being limited to what a scroll bar can hold.
    EXPECT_LE(minBar->GetPosition(), maxBar->GetPosition());
    EXPECT_EQ(applied.back(), (std::pair<int, int>{300, -5}));

    auto* xy = Control<TScrollBar>("SerwisUstawieniaXYUsrednianieScrollBar");
    xy->SetPosition(64);
    EXPECT_EQ(Control<TLabel>("SerwisUstawieniaXYUsrednianieValueLabel")->GetCaption(), "64");
    Control<TScrollBar>("SerwisMeteoUsrednianieScrollBar")->SetPosition(7);
    EXPECT_EQ(Control<TLabel>("SerwisMeteoUsrednianieLabel")->GetCaption(), "avg 7");
}

// The settings' values reach the controls without reporting a change; the
// operator's changes report all of them.
TEST_F(ServicePageTest, SettingsShownAndChanged) {
    std::vector<TServiceSettingsView> changes;
    page->OnSettingsChanged = [&](const TServiceSettingsView& v) { changes.push_back(v); };
    TServiceSettingsView v;
    v.MeteoAveraging = false, v.MeteoAveragingPosition = 12, v.MotionDetection = 150, v.XYAveraging = 64;
    v.DistanceFilter = false, v.VelocityFilter = true, v.SignalLevelIgnore = true, v.OverspeedFlagIgnore = true;
    sent.clear();
    // Reading the settings back must give an equal view, so a field that is shown but not read, or
    // read from the wrong control, fails the next line.
    page->ShowSettings(v);
    EXPECT_EQ(page->Settings(), v);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(sent, (TFrames{{0xB0, 59}}));  // the box's click runs as the operator's would
    EXPECT_EQ(Control<TLabel>("SerwisUstawieniaXYUsrednianieValueLabel")->GetCaption(), "64");
    // Two changes give two reports, and each carries the complete view: the second still holds the
    // filter switched on by the first and the averaging of 64 that was only shown. The bar named
    // Prostoliniowosc is the one that sets MotionDetection.
    Control<TCheckBox>("SerwisUstawieniaFiltracjaDystansCheckBox")->SetChecked(true);
    Control<TScrollBar>("SerwisUstawieniaProstoliniowoscScrollBar")->SetPosition(20);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_TRUE(changes[1].DistanceFilter);
    EXPECT_EQ(changes[1].MotionDetection, 20);
    EXPECT_EQ(changes[1].XYAveraging, 64);
}

TEST_F(ServicePageTest, MeteoTablesToggle) {
    auto* memo = Control<TMemo>("SerwisMeteoTablicaMemo");
    EXPECT_FALSE(memo->GetVisible());
    Click("SerwisMeteoPokazTabliceButton");
    EXPECT_TRUE(memo->GetVisible());
    // One heading, four sensors of ten lines, a separator and a second heading, then six channels
    // of ten lines: 1 + 40 + 2 + 60 = 103.
    EXPECT_EQ(memo->Lines().Count(), 103);
    Click("SerwisMeteoPokazTabliceButton");
    EXPECT_FALSE(memo->GetVisible());
    EXPECT_EQ(memo->Lines().Count(), 103);  // hidden, not cleared
}

// The tabs in their order, the connection tab where the page control had
// it, and the link tools' tabs joining at their places whenever they come.
TEST_F(ServicePageTest, TabsJoinInTheirOrder) {
    page->AddTab("SerwisSnifferTabSheet", "Sniffer");
    page->AddTab("SerwisTerminalTabSheet", "Terminal");
    page->AddTab("SerwisWykresTabSheet", "Wykres");
    page->AddTab("OtherTabSheet", "Other");
    std::vector<std::string> names;
    for (int i = 0; i < tabs->PageCount(); ++i) names.push_back(tabs->Pages(i)->GetName());
    // The names must match kServiceTabOrder completely, so a name added there needs a tab that the
    // page or this test creates. A tab whose name is not in the order goes to the end, as
    // OtherTabSheet does.
    std::vector<std::string> expected(kServiceTabOrder.begin(), kServiceTabOrder.end());
    expected.push_back("OtherTabSheet");
    EXPECT_EQ(names, expected);
    // Adding tabs, even ones placed before others, must not switch the tab the user is on.
    EXPECT_EQ(tabs->GetActivePage()->GetName(), "SerwisPolaczenieTabSheet");
    EXPECT_EQ(Control<TComboBox>("SerwisADCStanComboBox")->Items().Count(), 6);
}

}  // namespace
}  // namespace qmx
