// Firmware programming against the head emulator's boot loader on a
// pseudo-terminal, reached through the converter driver as a "Tavik ZNR"
// device: both entries, the erase reports, the blocks, the memory the loader
// built compared with what srec_cat, intelhex and srec_info say the image
// holds; the time limit and a silent loader under the fake clock; the
// one-device rule; and the panel's logic (refusal, every end reconnects).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "emulator/head_emulator_core.h"
#include "firmware_test_util.h"
#include "link/firmware_programmer.h"
#include "platform/rtl/dispatcher.h"

namespace qmx {
namespace {

using test::TDataRange;
using test::THeadEmulator;
using test::TLoaderCore;
using test::TLoaderScript;

// An emulated second-line head on a pseudo-terminal and a driver that lists
// only it (no sysfs devices, no libftdi1).
struct TLoaderBench {
    // Each pseudo-terminal is opened before its path is asked for, and the driver gets the list
    // only when it is complete. With heads = 0 the driver finds no device at all, which the
    // one-device test uses.
    explicit TLoaderBench(int heads = 1) {
        std::vector<TExtraDevice> extra;
        for (int i = 0; i < heads; ++i) {
            auto e = std::make_unique<THeadEmulator>();
            EXPECT_TRUE(e->OpenPty());
            e->Start();
            extra.push_back({e->PtyPath(), "Tavik ZNR emulated " + std::to_string(i), {}});
            heads_.push_back(std::move(e));
        }
        driver.SetSysfsRoot(folder.Path().string());
        driver.SetUseLibFtdi(false);
        driver.SetExtraDevices(extra);
    }
    // The index is not checked, so it must be below the number of heads given to the constructor;
    // a bench with 0 heads has no Head().
    THeadEmulator& Head(int i = 0) { return *heads_[size_t(i)]; }

    // Members are destroyed in reverse order: the emulated heads go first, then the driver, and
    // the folder that served as the driver's sysfs root goes last.
    test::TFirmwareFolder folder;
    TFtDriver driver;
    std::vector<std::unique_ptr<THeadEmulator>> heads_;
};

// What a run showed.
struct TProgressLog {
    std::vector<std::string> Status;
    std::vector<int> Erase;
    std::vector<int> Program;
    // Stays -1 if the run never reports a maximum, a value no image's record count can equal.
    int Max = -1;
    std::string Device;
    // The callbacks write into this object through its pointer, so the log must stay where it is
    // and outlive the run that was given the result.
    TFirmwareProgress Progress() {
        TFirmwareProgress p;
        p.Status = [this](const std::string& k) { Status.push_back(k); };
        p.EraseBar = [this](int v) { Erase.push_back(v); };
        p.ProgramBar = [this](int v) { Program.push_back(v); };
        p.ProgramMax = [this](int v) { Max = v; };
        p.DeviceName = [this](const std::string& d) { Device = d; };
        return p;
    }
};

// The byte stream the loader should have received: the data blocks in image order, then the
// closing block. Order matters, since the test compares the whole stream and not just the memory
// it builds.
std::vector<uint8_t> AllBlockBytes(const TFirmwareImage& image) {
    std::vector<uint8_t> out;
    for (const TLoaderBlock& b : image.Blocks) {
        const std::vector<uint8_t> bytes = b.Bytes();
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    const std::vector<uint8_t> closing = image.Closing.Bytes();
    out.insert(out.end(), closing.begin(), closing.end());
    return out;
}

struct TLoadCase {
    const char* Name;
    const char* Format;
    std::vector<TDataRange> Ranges;
    const char* Options;
    bool PowerOn;  // the 'L' / 'F' entry
    TLoaderScript Script;
    std::vector<int> Erase;  // the erase bar's positions, from the run's 0
};

// Scripts and expected bar positions belong together. For a DSP the positions line up with 0x22
// giving 1, 'E', 'D' and 'H' 2, 'G' and 0x43 3, 'F' and 'B' 4, 'A' 5; for an FPGA with 'D' giving
// 1, 'E' 3 and 'R' 5. A changed report needs its Erase list changed with it.
std::vector<TLoadCase> LoadCases() {
    TLoaderScript interlude;  // H G F after E D, then the chain again
    interlude.EraseReport = {0xA8, 0x11, 0x22, 'E', 'D', 'H', 'G', 'F', 'E', 'D', 0x43, 'B', 'A'};
    interlude.PositionEvery = 3;
    TLoaderScript restartDsp;  // a wrong byte in the chain: the report again from A8
    // Three starts, the first two broken off. A8 11 05 moves nothing, A8 11 22 'E' 99 gives 1 and
    // 2, and the full chain then gives 1, 2, 2, 3, 4, 5. With the leading 0 that is the expected
    // 0, 1, 2, 1, 2, 2, 3, 4, 5.
    restartDsp.EraseReport = {0x00, 0xA8, 0x11, 0x05, 0xA8, 0x11, 0x22, 'E', 0x99,
                              0xA8, 0x11, 0x22, 'E',  'D',  0x43, 'B',  'A'};
    // Pieces of the answers "OK" and "DONE" with a wrong or missing end. Taking 'O' alone or "DON"
    // for an answer would make the programmer go on too early.
    restartDsp.NoiseBeforeAnswer = {'O', 'x', 'D', 'O', 'N'};
    TLoaderScript restartFpga;
    // A8 '3' 'D' gives 1 before 01 breaks it off, A8 '3' 'X' gives nothing, and the full chain
    // gives 1, 3, 5. The bar therefore shows 1 twice.
    restartFpga.EraseReport = {0xA8, '3', 'D', 0x01, 0xA8, '3', 'X', 0xA8, '3', 'D', 'E', 'R'};
    // Followed by "OK" this puts several 'O' in a row before the 'K', so a second 'O' must count
    // as a new beginning and not as a mismatch that loses the answer.
    restartFpga.NoiseBeforeAnswer = {'K', 'O', 'O'};
    return {
        {"dsp_frame_interlude",
         "Tektronix_Extended",
         {{0x100, 900}, {0x12345678, 64}},
         "-Tektronix_Extended -execution-start-address 0x100 -line-termination=crlf",
         false,
         interlude,
         {0, 1, 2, 2, 2, 3, 4, 2, 2, 3, 4, 5}},
        {"dsp_poweron_restarts_4digit",
         "Tektronix_Extended",
         {{0x10, 500}},
         "-Tektronix_Extended -address-length=2 -execution-start-address 0x10 -line-termination=lf",
         true,
         restartDsp,
         {0, 1, 2, 1, 2, 2, 3, 4, 5}},
        {"fpga_frame_obs249_across_64k",
         "Intel",
         {{0xFF00, 3000}, {0x50000, 20}},
         "-Intel -obs=249 -line-termination=crlf",
         false,
         restartFpga,
         {0, 1, 1, 3, 5}},
        {"fpga_poweron_obs16_lf",
         "Intel",
         {{0x1FFF8, 100}},
         "-Intel -obs=16 -line-termination=lf",
         true,
         {},
         {0, 1, 3, 5}},
    };
}

class FirmwareLoad : public ::testing::TestWithParam<TLoadCase> {};

// Compares the loader's result at three levels: the bytes it received, the memory it built from
// them, and the same memory as srec_info and intelhex see it in the file. The last does not pass
// through the image reader, so an error shared by reader and programmer still shows.
TEST_P(FirmwareLoad, TheLoaderMemoryIsTheImage) {
    if (!test::HaveSrecord() || !test::HaveIntelHex()) GTEST_SKIP() << "srecord or python3-intelhex missing";
    const TLoadCase& c = GetParam();
    TLoaderBench bench;
    const std::string text = test::MakeImage(bench.folder, c.Name, c.Ranges, c.Options, 7);
    const TFirmwareImageResult read = ReadFirmwareImage(text);
    ASSERT_TRUE(read.Ok) << read.Reason;
    const TFirmwareImage& image = read.Image;
    // The emulator numbers its loaders 1 for DSP and 2 for FPGA.
    const int kind = image.Kind == TFirmwareKind::Dsp ? 1 : 2;
    // The head must be prepared before Run, because the programmer starts talking as soon as it
    // has opened the device.
    if (c.PowerOn) bench.Head().PowerOnLoader(kind, c.Script);
    else bench.Head().ArmLoader(c.Script);

    TSteadyClock clock;
    TFirmwareProgrammer programmer(bench.driver, clock);
    TProgressLog log;
    TCancelToken cancel;
    const TFirmwareEnd end = programmer.Run(image, c.PowerOn, cancel, log.Progress());
    ASSERT_EQ(end, TFirmwareEnd::Success);

    const TLoaderCore loader = bench.Head().Loader();
    EXPECT_EQ(loader.Kind(), kind);
    EXPECT_EQ(loader.State(), TLoaderCore::TState::Done);
    // The closing block is not among the data blocks, so the count is that of Blocks alone.
    EXPECT_EQ(loader.DataBlocks(), int(image.Blocks.size()));
    EXPECT_EQ(loader.BadBlocks(), 0);
    std::vector<uint8_t> expected = AllBlockBytes(image);
    // In the power-on entry the programmer sends one 'F' before the first block, and the loader
    // records it. In the other entry the recorded stream begins with the first block.
    if (c.PowerOn) expected.insert(expected.begin(), 'F');
    EXPECT_EQ(loader.Received(), expected);
    const test::TOracleView oracle = test::Oracle(bench.folder.File(c.Name), c.Format);
    EXPECT_EQ(loader.Memory(), oracle.Memory);
    EXPECT_EQ(test::RangesOf(loader.Memory()), oracle.Ranges);

    // The whole list is compared, so a repeated, missing or swapped status fails. The end of the
    // run adds no status of its own here; the panel's logic sets that text.
    EXPECT_EQ(log.Status,
              (std::vector<std::string>{"ProgramStatusOtworzPlik", "ProgramStatusOtworzUSB", "ProgramStatusKasowanie",
                                        "ProgramStatusProgramowanie"}));
    EXPECT_EQ(log.Device, "Tavik ZNR emulated 0");
    EXPECT_EQ(log.Erase, c.Erase);
    EXPECT_EQ(log.Max, image.RecordCount);
    // Guards back() on the next check, which must not be called on an empty vector.
    ASSERT_FALSE(log.Program.empty());
    // "DONE" fills the bar: its maximum counts the closing record as well.
    EXPECT_EQ(log.Program.back(), image.RecordCount);
    if (c.Script.PositionEvery > 0) {
        // "OL" and the block count came before the third block's "OK".
        EXPECT_NE(std::find(log.Program.begin(), log.Program.end(), 3), log.Program.end());
    }
}

INSTANTIATE_TEST_SUITE_P(Emulator, FirmwareLoad, ::testing::ValuesIn(LoadCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

// A small valid image of each kind.
TFirmwareImage SmallImage(TFirmwareKind kind) {
    const std::string text =
        kind == TFirmwareKind::Fpga ? ":0400100001020304E2\n:00000001FF\n" : "%126158000001000102\n%0E81E800000000\n";
    const TFirmwareImageResult r = ReadFirmwareImage(text);
    EXPECT_TRUE(r.Ok) << r.Reason;
    return r.Image;
}

TEST(FirmwareProgrammer, SilentLoaderEndsAtTheTimeLimitInVirtualTime) {
    for (bool powerOn : {false, true}) {
        SCOPED_TRACE(powerOn ? "power-on entry" : "entry frame");
        TLoaderBench bench;
        TLoaderScript silent;
        silent.Silent = true;
        // Kind 2 matches the FPGA image that is programmed below.
        if (powerOn) bench.Head().PowerOnLoader(2, silent);
        else bench.Head().ArmLoader(silent);
        TFakeClock clock;
        const uint64_t start = clock.TickCount();
        TFirmwareProgrammer programmer(bench.driver, clock);
        TCancelToken cancel;
        // Two clocks are read. The fake one shows that the limit is kept to within 50 ms, the
        // steady one that the wait really ran on virtual time and did not take a minute.
        const auto realStart = std::chrono::steady_clock::now();
        EXPECT_EQ(programmer.Run(SmallImage(TFirmwareKind::Fpga), powerOn, cancel), TFirmwareEnd::TimeLimit);
        const uint64_t elapsed = clock.TickCount() - start;
        EXPECT_GE(elapsed, uint64_t(kFirmwareTimeLimitMs));
        EXPECT_LT(elapsed, uint64_t(kFirmwareTimeLimitMs + 50));
        EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(20));
    }
}

// Virtual time whose sleeps also let a fortieth of their length pass for
// real. The emulated loader answers on its own thread in real time; on plain
// virtual time the polls race through 60 s in a fraction of a second, and on
// a busy machine the limit came before the loader had answered the erase.
// Not test::TScaledClock: its ticks follow real time, so the set-up before
// the run would already eat into the limit this test measures exactly.
class TUnhurriedClock : public IClock {
public:
    uint64_t TickCount() override { return fake_.TickCount(); }
    TDateTime Now() override { return fake_.Now(); }
    void Sleep(int64_t ms) override {
        // 25 microseconds per millisecond is the fortieth part: the full 60 s of virtual waiting
        // cost about 1.5 s, spread over the sleeps so that the loader's thread gets its turn.
        std::this_thread::sleep_for(std::chrono::microseconds(ms * 25));
        fake_.Sleep(ms);
    }

private:
    // Starts at tick 1000. The limit test subtracts this number, so the two must be changed
    // together.
    TFakeClock fake_{1000, 45000.5, TFakeClockMode::AutoAdvance};
};

TEST(FirmwareProgrammer, TheLimitCoversTheWholeRun) {
    // The loader erases and takes the blocks but never says "DONE": the run
    // still ends 60 s after its start, not 60 s after the last answer.
    TLoaderBench bench;
    bench.Head().ArmLoader();
    TUnhurriedClock clock;
    TFirmwareImage image = SmallImage(TFirmwareKind::Fpga);
    // Changed after reading, since the reader itself sets the closing block from the image's kind.
    image.Closing.Address = 0x2FFFFFFE;  // not the closing block the loader knows
    TFirmwareProgrammer programmer(bench.driver, clock);
    TCancelToken cancel;
    TProgressLog log;
    EXPECT_EQ(programmer.Run(image, false, cancel, log.Progress()), TFirmwareEnd::TimeLimit);
    // Shows that the erase was finished and the limit struck while programming; a run stuck in the
    // erase would end with the same result but another last status.
    EXPECT_EQ(log.Status.back(), "ProgramStatusProgramowanie");
    EXPECT_LT(clock.TickCount() - 1000, uint64_t(kFirmwareTimeLimitMs + 50));
}

TEST(FirmwareProgrammer, CancelEndsAWaitingRun) {
    // The loader stays silent, so nothing but the cancel or the 60 s limit can end the run. The
    // steady clock makes the wait a real one.
    TLoaderBench bench;
    TLoaderScript silent;
    silent.Silent = true;
    bench.Head().ArmLoader(silent);
    TSteadyClock clock;
    TFirmwareProgrammer programmer(bench.driver, clock);
    TCancelToken cancel;
    // Cancels from a second thread after 200 ms, when the run is expected to be waiting. The
    // thread uses the token by reference and has to be joined before the token leaves scope.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel.Cancel();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(programmer.Run(SmallImage(TFirmwareKind::Dsp), false, cancel), TFirmwareEnd::Cancelled);
    canceller.join();
    // Allows 200 ms until the cancel plus time for the run to notice it; far below the time limit,
    // so a run that ignored the token would fail.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// With no head or with two the programmer must not pick one. It ends before its first status and
// sends nothing, and both ends share one status key.
TEST(FirmwareProgrammer, ExactlyOneSecondLineDevice) {
    for (int heads : {0, 2}) {
        SCOPED_TRACE(heads);
        TLoaderBench bench(heads);
        TSteadyClock clock;
        TFirmwareProgrammer programmer(bench.driver, clock);
        TCancelToken cancel;
        TProgressLog log;
        const TFirmwareEnd end = programmer.Run(SmallImage(TFirmwareKind::Fpga), false, cancel, log.Progress());
        EXPECT_EQ(end, heads == 0 ? TFirmwareEnd::NoDevice : TFirmwareEnd::SeveralDevices);
        EXPECT_EQ(FirmwareEndStatusKey(end), "ProgramStatusBladCOM");
        EXPECT_TRUE(log.Status.empty());
        // Gives bytes that might have been sent time to reach the emulators' threads; checked at
        // once, a count of 0 would prove little.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (int i = 0; i < heads; ++i) EXPECT_EQ(bench.Head(i).Stats().CommandBytesReceived, 0u);
    }
}

TEST(FirmwareProgrammer, EntryFrames) {
    // The two entry frames are eight bytes long and differ only in the third, which selects the
    // loader.
    EXPECT_EQ(LoaderEntryFrame(TFirmwareKind::Dsp), (std::vector<uint8_t>{0xAA, 0xD1, 0x60, 0, 0, 0, 0, 0}));
    EXPECT_EQ(LoaderEntryFrame(TFirmwareKind::Fpga), (std::vector<uint8_t>{0xAA, 0xD1, 0x70, 0, 0, 0, 0, 0}));
}

// ---- the panel's logic ------------------------------------------------------------------

struct TPanelBench : TLoaderBench {
    // The base class is built first, so the driver exists when the panel's logic takes it.
    // programming is the last member and is therefore destroyed first, while the dispatcher, the
    // clock and the lists its callbacks write to still exist.
    TPanelBench() : programming(dispatcher, clock, driver) {
        programming.Disconnect = [this] { calls.push_back("disconnect"); };
        programming.Reconnect = [this] {
            // The state of the dialog is recorded at the moment of the call, so "reconnect 1" also
            // proves the order: the dialog was enabled before the reconnect.
            calls.push_back("reconnect " + std::to_string(programming.State().DialogEnabled));
        };
        programming.ShowError = [this](const std::string& t, const std::string& c) {
            calls.push_back("box " + t + " " + c);
        };
        programming.Finished = [this](TFirmwareEnd e) {
            end = e;
            finished = true;
        };
        programming.Changed = [this] {
            if (!programming.State().DialogEnabled) sawDisabled = true;
        };
    }
    // Runs the dispatcher on the test's thread until Finished has been called. The result is false
    // when the limit of 30000 passes first, so callers have to assert it.
    bool RunToEnd() {
        return dispatcher.RunUntil([this] { return finished; }, 30000);
    }
    // Writes the text under the given name and returns the path. A second call with the same name
    // replaces the content, which the broken-image test relies on.
    std::string Image(const std::string& name, const std::string& text) {
        const std::string f = folder.File(name);
        test::WriteBytes(f, text);
        return f;
    }

    TTestDispatcher dispatcher;
    TSteadyClock clock;
    std::vector<std::string> calls;
    bool finished = false, sawDisabled = false;
    // Starts as Cancelled, an end that none of the table's cases expects, so an end that was never
    // reported cannot pass for a right one.
    TFirmwareEnd end = TFirmwareEnd::Cancelled;
    TFirmwareProgramming programming;
};

TEST(FirmwarePanelLogic, ChosenFileSetsTheStartButton) {
    TPanelBench b;
    b.programming.FileChosen(b.Image("a.x00", "%126158000001000102\n%0E81E800000000\n"));
    EXPECT_EQ(b.programming.State().StartCaption, "Program DSP");
    EXPECT_TRUE(b.programming.State().StartEnabled);
    // An end record alone is enough for the caption; choosing a file looks at its kind, not at
    // whether it holds data.
    b.programming.FileChosen(b.Image("b.mcs", ":00000001FF\n"));
    EXPECT_EQ(b.programming.State().StartCaption, "Program FPGA");
    // Another kind of file leaves the button as it was.
    b.programming.FileChosen(b.Image("c.txt", "S00600004844521B\n"));
    EXPECT_EQ(b.programming.State().StartCaption, "Program FPGA");
    EXPECT_TRUE(b.programming.State().StartEnabled);
    // A file that cannot be read disables the button, unlike one of another kind, which leaves
    // caption and button alone.
    b.programming.FileChosen(b.folder.File("missing.mcs"));
    EXPECT_FALSE(b.programming.State().StartEnabled);
    EXPECT_EQ(b.programming.State().StatusText, "ProgramStatusPlik");
}

TEST(FirmwarePanelLogic, BrokenImagesChangeNothingAndReachNoDevice) {
    TPanelBench b;
    b.Head().ArmLoader();
    std::vector<test::TBrokenCase> cases = test::BrokenCases();
    if (test::HaveSrecord())
        cases.push_back({"srec_cat_obs250", test::MakeImage(b.folder, "obs250.mcs", {{0, 600}}, "-Intel -obs=250")});
    for (const test::TBrokenCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Chosen as a valid image first, then replaced by the broken one.
        b.programming.FileChosen(b.Image("image", ":00000001FF\n"));
        // Same path, new content: the click must read the file again. If it used what was read
        // when the file was chosen, the valid image would be programmed here.
        b.Image("image", c.Text);
        EXPECT_FALSE(b.programming.StartClick(false));
        EXPECT_EQ(b.programming.State().StatusText, "ProgramStatusBladPlik");
        EXPECT_TRUE(b.programming.State().DialogEnabled);
        EXPECT_FALSE(b.programming.Running());
    }
    // One bench serves the whole loop, so this covers every broken image together, as do the
    // counts of received bytes below.
    EXPECT_TRUE(b.calls.empty());  // no disconnect, no reconnect
    b.dispatcher.ProcessPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(b.Head().Stats().CommandBytesReceived, 0u);
    EXPECT_TRUE(b.Head().Loader().Received().empty());
}

// The same sequence is expected whatever the end: disconnect, run, dialog enabled, reconnect. Only
// the status text and the message box differ between the cases.
TEST(FirmwarePanelLogic, EveryEndEnablesTheDialogAndReconnects) {
    struct TEndCase {
        const char* Name;
        bool Silent;
        bool NoHead;
        TFirmwareEnd End;
        const char* Status;
    };
    const TEndCase cases[] = {
        {"success", false, false, TFirmwareEnd::Success, "ProgramStatusSukces"},
        {"no device", false, true, TFirmwareEnd::NoDevice, "ProgramStatusBladCOM"},
        {"time limit", true, false, TFirmwareEnd::TimeLimit, "ProgramStatusLimitCzasu"},
    };
    for (const TEndCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPanelBench b;
        // Takes the head out of the driver's list after the bench has put it there; the emulator
        // itself keeps running.
        if (c.NoHead) b.driver.SetExtraDevices({});
        TLoaderScript script;
        script.Silent = c.Silent;
        b.Head().ArmLoader(script);
        TFakeClock fake;
        // The time-limit case runs on virtual time.
        TFirmwareProgramming programming(b.dispatcher, c.Silent ? static_cast<IClock&>(fake) : b.clock, b.driver);
        programming.Disconnect = b.programming.Disconnect;
        // Written anew and not copied from the bench, because the bench's version reads the state
        // of its own programming object, which does not take part in this run. The same holds for
        // Changed.
        programming.Reconnect = [&] {
            b.calls.push_back("reconnect " + std::to_string(programming.State().DialogEnabled));
        };
        programming.ShowError = b.programming.ShowError;
        programming.Finished = b.programming.Finished;
        programming.Changed = [&] {
            if (!programming.State().DialogEnabled) b.sawDisabled = true;
        };
        programming.FileChosen(b.Image("ok.mcs", ":0400100001020304E2\n:00000001FF\n"));
        ASSERT_TRUE(programming.StartClick(false));
        EXPECT_TRUE(programming.Running());
        ASSERT_TRUE(b.RunToEnd());
        EXPECT_EQ(b.end, c.End);
        EXPECT_TRUE(b.sawDisabled);
        EXPECT_TRUE(programming.State().DialogEnabled);
        EXPECT_FALSE(programming.Running());
        EXPECT_EQ(programming.State().StatusText, c.Status);
        std::vector<std::string> expected = {"disconnect", "reconnect 1"};
        // Only the time limit opens a message box, and it comes after the reconnect. A missing
        // device shows in the status text alone.
        if (c.End == TFirmwareEnd::TimeLimit) expected.push_back("box ProgramStatusBlad Error");
        EXPECT_EQ(b.calls, expected);
        if (c.End == TFirmwareEnd::Success) {
            EXPECT_EQ(b.Head().Loader().Memory(), (test::TMemory{{0x10, 1}, {0x11, 2}, {0x12, 3}, {0x13, 4}}));
            // One data record and the end record: the finished run shows a full bar.
            EXPECT_EQ(programming.State().ProgramMax, 2);
            EXPECT_EQ(programming.State().ProgramBar, 2);
            EXPECT_EQ(programming.State().EraseBar, 5);
            EXPECT_EQ(programming.State().DeviceName, "Tavik ZNR emulated 0");
        }
    }
}

TEST(FirmwarePanelLogic, ClosingDuringARunCancelsIt) {
    TPanelBench b;
    TLoaderScript silent;
    silent.Silent = true;
    b.Head().ArmLoader(silent);
    // Held by pointer so that the test can destroy it in the middle of a run and time the
    // destruction.
    auto programming = std::make_unique<TFirmwareProgramming>(b.dispatcher, b.clock, b.driver);
    programming->FileChosen(b.Image("ok.mcs", ":0400100001020304E2\n:00000001FF\n"));
    ASSERT_TRUE(programming->StartClick(false));
    // Lets the worker get into its wait for the silent loader, so that the destructor has a
    // running wait to end.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = std::chrono::steady_clock::now();
    // The destructor has to end the worker first. If it waited for the time limit, this would take
    // about a minute on the steady clock, not under two seconds.
    programming.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // Callbacks queued before the destruction are run now and must not touch the destroyed object.
    b.dispatcher.ProcessPending();  // what the worker posted finds nobody
}

}  // namespace
}  // namespace qmx
