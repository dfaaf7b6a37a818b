// The readout page's head start and handlers against the head emulator: the
// real link (converter driver on a pseudo-terminal, send, receive and signal
// threads) carries the page's commands; the bytes the head received are
// decoded by an independent reader of the 8-byte frames
// (command_frames.py) and compared with the commands the page's entry and
// handlers list. The test thread is the window thread.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

#include "core/main_state.h"
#include "core/settings.h"
#include "head_emulator_core.h"
#include "link/fake_comm.h"
#include "link/head_link.h"
#include "link/head_simulator.h"
#include "link/meteo.h"
#include "link/scaled_clock.h"
#include "modes/run/common/head_start_link.h"
#include "modes/run/readout/readout_page.h"
#include "platform/rtl/dispatcher.h"
#include "readout_fakes.h"
#include "exports/spreadsheet_fixture.h"
#include "exports/spreadsheet_office.h"
#include "modes/run/readout/spreadsheet_transfer.h"
#include "test_util/run_command.h"

namespace qmx::test {
namespace {

// What one command call puts on the wire.
const TTrace kRequestData = {"B0 61 0 0", "B0 63 0 0", "B0 65 0 0", "B0 64 0 0"};
const TTrace kZero = {"B0 72 0 0", "B0 64 0 0"};
// Meteo on: 121 first when the station is wireless.
TTrace MeteoOn(bool wireless) { return wireless ? TTrace{"B0 121 0 0", "B0 70 0 0"} : TTrace{"B0 70 0 0"}; }

TTrace Join(std::initializer_list<TTrace> parts) {
    TTrace all;
    for (const TTrace& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class ReadoutOnEmulator : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        emu = new THeadEmulator;
        ASSERT_TRUE(emu->OpenPty());
        ASSERT_TRUE(emu->Start());
        sysfs = std::filesystem::temp_directory_path() / ("qmx_readout_e2e_" + std::to_string(getpid()));
        std::filesystem::create_directories(sysfs);
        dispatcher = new TTestDispatcher;
        rotaryClient = new TFakeCommClient{*dispatcher};
        link = new THeadLink{*dispatcher, linkClock, *rotaryClient};
        link->Driver.SetSysfsRoot(sysfs.string());
        link->Driver.SetUseLibFtdi(false);
        link->Driver.SetExtraDevices({{emu->PtyPath(), "QMX50", "EMU00001"}});
        // The readout trigger reaches the test's transfer (window thread).
        link->Signal.Display.ReadoutTrigger = [] {
            if (onTrigger) onTrigger();
        };
        link->Startup.Display.ResetHead = [] {
            link->ResetHead();
            emu->Reset();
        };
        ASSERT_EQ(link->Connect(0, "", "", "QMX50"), 1);
        ASSERT_TRUE(link->StartHeadStartup());
        ASSERT_TRUE(Await([] { return !link->Startup.Running(); }, 30000));
        ASSERT_TRUE(link->Acquisition.HeadReady);
        link->Acquisition.ProgramMode = pgReadout;
    }
    static void TearDownTestSuite() {
        link->Shutdown();
        dispatcher->ProcessPending();
        onTrigger = nullptr;
        delete link;
        delete rotaryClient;
        delete dispatcher;
        delete emu;
        std::filesystem::remove_all(sysfs);
    }
    static bool Wireless() { return link->State.WirelessMeteo; }
    static bool Await(const std::function<bool()>& done, int64_t ms) { return dispatcher->RunUntil(done, ms); }

    ReadoutOnEmulator()
        : head(*link),
          view(trace),
          page({head, pageClock, modes, settings, [this] { link->ApplySettings(settings); }, [] { return false; },
                [] { return false; }, [](const std::string&) { return false; }},
               view) {
        view.Page = &page;
    }
    void SetUp() override {
        // Laser stable, head on, first-line head; the start-up's frames and
        // the previous test's are forgotten once the head is quiet.
        emu->Simulator().SetControls({});
        link->State.ZnrHead = false;
        // The status comes with the data: the stream runs while it is read.
        link->Send.WyslijRamke(0xB0, 50, 0, 0);
        ASSERT_TRUE(Await([] { return link->Connection.IsLaserStable(); }, 5000));
        Settle();
    }
    // Lets the send queue empty, then forgets what the head received.
    static void Settle() {
        Await([] { return false; }, 300);
        emu->ClearCommandLog();
    }
    // The frames the head received since the last Settle, read by the
    // independent reader; the program's own data requests of its signal
    // thread (a sample with a weak signal) would show as 61/63/65/64 runs.
    static TTrace Received() {
        Await([] { return false; }, 400);
        std::ostringstream hex;
        for (uint8_t b : emu->CommandLog()) hex << std::hex << (b >> 4) << (b & 15) << ' ';
        const TCommandResult r =
            RunCommandWithInput(std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/command_frames.py'", hex.str());
        EXPECT_EQ(r.ExitCode, 0);
        // A frame the head did not acknowledge goes out again (up to six
        // times): repeats in a row are one command.
        TTrace lines;
        std::istringstream in(r.Out);
        for (std::string line; std::getline(in, line);)
            if (lines.empty() || lines.back() != line) lines.push_back(line);
        return lines;
    }

    static inline std::function<void()> onTrigger;
    static inline THeadEmulator* emu = nullptr;
    static inline std::filesystem::path sysfs;
    static inline TTestDispatcher* dispatcher = nullptr;
    static inline TFakeCommClient* rotaryClient = nullptr;
    static inline TScaledClock<5> linkClock;
    static inline THeadLink* link = nullptr;

    TSteadyClock pageClock;
    TTrace trace;
    THeadLinkStart head;
    TFakeReadoutView view;
    TModeGlobals modes;
    TSettingsValues settings;
    TReadoutPage page;
};

// The stable entry's commands for a run command and XY switch, from the
// page's entry: start, type change (87, run, XY), averaging 102 with "0.1s",
// 73, then 58, 87, 72, meteo on, zero, run, XY, data request.
TTrace StableEntry(const TTrace& typeChange, const TTrace& run, bool wirelessMeteo) {
    return Join({{"B0 50 0 1"},
                 typeChange,
                 {"B0 102 1 0", "B0 73 0 0", "B0 58 0 0", "B0 87 0 0", "B0 72 0 0"},
                 MeteoOn(wirelessMeteo),
                 kZero,
                 run,
                 kRequestData});
}

TEST_F(ReadoutOnEmulator, TheStartReturnsOnTheFirstDataNotOnItsTimeOut) {
    // The readout's start alone: (0xB0, 50, 0, 1) and the wait for the data,
    // against a head whose streams are stopped.
    THeadStartSequence start(head, pageClock, ReadoutHeadStart());
    for (int i = 0; i < 5; ++i) {
        // From a quiet head: its streams stopped first.
        link->Send.WyslijRamke(0xB0, 60, 0, 0);
        Settle();
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_TRUE(start.SendStart(true));
        const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        std::printf("first data after the start command: %.1f ms\n", ms);
        Settle();
    }
}

TEST_F(ReadoutOnEmulator, AStableEntryStartsTheReadingAndReturnsOnTheFirstData) {
    const auto t0 = std::chrono::steady_clock::now();
    const THeadStartResult r = page.ShowReadoutPage();
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(r.Outcome, THeadStartOutcome::Stable);
    // The entry went on because data came, not because 3000 ms ran out.
    EXPECT_TRUE(page.FirstDataCame());
    RecordProperty("EntryMs", std::to_string(ms));
    std::printf("readout entry on the emulator: %.1f ms (100 ms of it the pause before the laser test)\n", ms);
    EXPECT_EQ(Received(), StableEntry({"B0 87 0 0", "B0 50 0 0", "B0 89 0 0"}, {"B0 50 0 0", "B0 89 0 0"}, Wireless()));
    EXPECT_TRUE(view.DisplayPage);
}

// The entry switches the meteo station on and then zeroes the counter: the
// station goes on reporting after the zero (the meteo thread keeps seeing
// its sets), and an air temperature typed afterwards with its sensor
// unticked is in force at once and stays so across the station's sets.
TEST_F(ReadoutOnEmulator, TheMeteoStationReportsAfterTheEntryAndATypedValueStaysInForce) {
    page.ShowReadoutPage();
    ASSERT_NE(link->Meteo.Thread(), nullptr);
    Await([] { return false; }, 1500);
    EXPECT_TRUE(emu->Simulator().StreamFlags() & ssMeteo) << "the zero switched the meteo station off";
    EXPECT_TRUE(link->Meteo.Thread()->DataSeen()) << "no meteo set since the entry";

    settings.AirTemperatureSensor = false;
    settings.ManualAirTemperature = 31.5;
    link->ApplySettings(settings);
    auto inForce = [] {
        const TCompensationValues v = link->Compensation.Snapshot();
        return v.AirTemperature == 31.5 && v.AirFactor == AirFactorOf(31.5, v.AirHumidity, v.AirPressure);
    };
    EXPECT_TRUE(inForce()) << "typed, not in force";
    Await([] { return false; }, 1500);
    EXPECT_TRUE(link->Meteo.Thread()->DataSeen());
    EXPECT_TRUE(inForce()) << "the station's sets undid the typed value";
    settings.AirTemperatureSensor = true;
    link->ApplySettings(settings);
}

TEST_F(ReadoutOnEmulator, VelocityAnd3DDistanceEntries) {
    view.Type = 2;
    page.ShowReadoutPage();
    EXPECT_EQ(Received(), StableEntry({"B0 87 0 0", "B0 51 0 0", "B0 52 0 0", "B0 89 0 0"},
                                     {"B0 51 0 0", "B0 52 0 0", "B0 89 0 0"}, Wireless()));
    Settle();
    // Leaving velocity stops its stream (53) before the distance starts.
    view.Type = 1;
    page.ShowReadoutPage();
    EXPECT_EQ(Received(), StableEntry({"B0 94 0 0", "B0 87 0 0", "B0 53 0 0", "B0 50 0 0", "B0 88 0 0"},
                                      {"B0 50 0 0", "B0 88 0 0"}, Wireless()));
}

TEST_F(ReadoutOnEmulator, AStoredAlignmentModeSwitchesTheXYChannelOnAtTheFirstEntry) {
    settings.AlignmentMode = 1;
    page.ShowReadoutPage();
    const TTrace run = {"B0 50 0 0", "B0 89 0 0", "B0 88 0 0"};
    EXPECT_EQ(Received(), StableEntry({"B0 87 0 0", "B0 50 0 0", "B0 89 0 0"}, run, Wireless()));
    EXPECT_TRUE(view.Xy);
}

struct TUnstableHead {
    const char* Name;
    bool Znr, HeadOn;
    const char* Message;
};

class ReadoutOnEmulatorUnstable : public ReadoutOnEmulator, public ::testing::WithParamInterface<TUnstableHead> {};

TEST_P(ReadoutOnEmulatorUnstable, StopsTheHeadAndWatchesIt) {
    const TUnstableHead& c = GetParam();
    TSimulatorControls controls;
    controls.Stabilized = false;
    controls.HeadOn = c.HeadOn;
    emu->Simulator().SetControls(controls);
    link->State.ZnrHead = c.Znr;
    link->Send.WyslijRamke(0xB0, 50, 0, 0);
    ASSERT_TRUE(Await([] { return !link->Connection.IsLaserStable(); }, 5000));
    Settle();
    const THeadStartResult r = page.ShowReadoutPage();
    EXPECT_EQ(r.Outcome, THeadStartOutcome::Unstable);
    EXPECT_EQ(view.Message, c.Message);
    EXPECT_EQ(Received(),
              Join({{"B0 50 0 1", "B0 102 1 0", "B0 73 0 0", "B0 60 0 0", "B0 58 0 0", "B0 87 0 0", "B0 50 0 0"},
                    MeteoOn(Wireless()),
                    kZero,
                    kRequestData}));
}

INSTANTIATE_TEST_SUITE_P(Heads, ReadoutOnEmulatorUnstable,
                         ::testing::Values(TUnstableHead{"FirstLine", false, true, "InfoLasTrakWygrz"},
                                           TUnstableHead{"SecondLineOn", true, true, "InfoLasTrakWygrz"},
                                           TUnstableHead{"SecondLineOff", true, false, "InfoLaserOff"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ReadoutOnEmulator, HandlersSendTheirCommands) {
    settings.MeasurementAxis = 2;  // vertical configuration 1
    page.AveragingChange(3);
    page.ResolutionChange(1);
    link->State.ZnrHead = true;
    page.MaterialChange(4);
    page.CoefficientChange(700);
    page.MaterialChange(0);
    EXPECT_EQ(Received(),
              Join({{"B0 102 3 1", "B0 101 3 0", "B0 72 0 0"},
                    kRequestData,
                    {"AD 47 1170 0", "AD 47 65535 0", "AD 47 2450 0"}}));
    // The compensation keeps the typed coefficient.
    EXPECT_DOUBLE_EQ(settings.MaterialUserCoefficient, 700e-6);
}

// Three presses of the emulated head's trigger button with the Calc button
// down give three rows in the office suite's sheet, read back from the
// stored .ods by zipfile; the readout page's one-shot timer is ticked as soon
// as a trigger armed it.
TEST_F(ReadoutOnEmulator, TriggerPressesGiveRowsInTheOfficeSheet) {
    TOfficeSinkSettings office;
    if (!IsOleServerInstalled(kCalcProgId, office.Office))
        GTEST_SKIP() << "office suite or its automation module not installed";
    const std::string dir = std::string(QMX_BINARY_DIR) + "/office_trigger_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    office.HelperScript = std::string(QMX_SOURCE_DIR) + "/data/Office/qmx_calc_helper.py";
    office.Profile = dir + "/profile";
    office.Headless = true;

    struct TView final : ISpreadsheetTransferView {
        bool ButtonDown(TSheetApplication a) const override { return a == TSheetApplication::Calc && Calc; }
        void ReleaseButton(TSheetApplication) override { Calc = false; }
        void ShowError(const std::string& text) override { ADD_FAILURE() << text; }
        void BringMainWindowToFront() override {}
        void DefaultBeep() override { ++Beeps; }
        void EnableRowTimer(bool enabled) override { Armed = enabled; }
        bool Calc = true, Armed = false;
        int Beeps = 0;
    } transferView;
    TFakeReadout readout;
    TFormatSettings fs;
    int officeGroup = 0;
    // The office ends with the test, also when an assertion returns early.
    struct TOfficeReaper {
        int& Group;
        ~TOfficeReaper() { End(); }
        void End() {
            if (Group <= 0) return;
            kill(-Group, SIGTERM);
            usleep(200000);
            kill(-Group, SIGKILL);
            Group = 0;
        }
    } reaper{officeGroup};
    {
        TOfficeCalcSink sink(office);
        TSpreadsheetExport exporter(nullptr, &sink, readout, FakeLanguage(), fs);
        TSpreadsheetTransfer transfer(exporter, FakeLanguage(), transferView);
        transfer.ButtonClick(TSheetApplication::Calc);
        officeGroup = sink.OfficeProcessGroup();
        ASSERT_TRUE(transferView.Calc) << sink.LastError();
        onTrigger = [&] { transfer.Trigger(); };
        ASSERT_EQ(page.ShowReadoutPage().Outcome, THeadStartOutcome::Stable);
        for (int press = 0; press < 3; ++press) {
            readout.Value = 1.5 + press;
            emu->PressTrigger();
            ASSERT_TRUE(Await([&] { return transferView.Armed; }, 5000)) << "press " << press;
            transfer.RowTimerTick();
            // The button released before the next press.
            Await([] { return false; }, 2 * THeadEmulator::kTriggerPressMs);
            ASSERT_FALSE(transferView.Armed) << "one trigger per press";
        }
        onTrigger = nullptr;
        EXPECT_EQ(transferView.Beeps, 3);
        ASSERT_TRUE(sink.StoreDocument(dir + "/readings.ods")) << sink.LastError();
    }
    reaper.End();
    const TCommandResult cells = RunCommand(std::string(QMX_PYTHON) + " '" + QMX_SOURCE_DIR +
                                            "/tests/exports/ods_cells.py' " + dir + "/readings.ods");
    ASSERT_EQ(cells.ExitCode, 0) << cells.Out;
    // The number column of the data rows (row 5 on): 1, 2, 3 and no more.
    std::vector<std::string> numbers;
    std::istringstream in(cells.Out);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
        if (f.size() == 5 && f[2] == "0" && std::stoi(f[1]) >= 5) numbers.push_back(f[4]);
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3"})) << cells.Out;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qmx::test
