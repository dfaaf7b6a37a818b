// Head start-up: greeting attempts, the checked head program load with the
// send thread held, the identification chain, the calibration tables, the
// end with the command-line file; against a scripted head on a fake clock,
// the simulator through the real link threads, and a boot loader on a fake port.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "link/acquisition_state.h"
#include "link/connection.h"
#include "link/frame_parser.h"
#include "link/frames.h"
#include "link/head_simulator.h"
#include "link/head_startup.h"
#include "link/receive_thread.h"
#include "link/send_thread.h"
#include "link/usb_device.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/files.h"
#include "platform/devices/ftdevice.h"
#include "scaled_clock.h"

namespace qmx::test {
namespace {

std::string StrHeadStartup(const TStartupText& t) {
    std::string s = t.Key;
    if (!t.Argument.empty()) s += "(" + t.Argument + ")";
    return s + t.Suffix;
}

// Creates the parent folders first, because an output stream does not. Binary mode keeps CR LF and
// lone LF exactly as given, which the line-end cases depend on. The stream is a temporary, so the
// file is flushed and closed before the next statement reads it.
void WriteFile(const std::string& name, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(name).parent_path());
    std::ofstream(name, std::ios::binary) << content;
}

// Keeps the entries that begin with the prefix, in log order and with the prefix cut off. An empty
// prefix matches every entry, which is how Events("") returns the whole log.
std::vector<std::string> WithPrefix(const std::vector<std::string>& log, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& s : log)
        if (s.rfind(prefix, 0) == 0) out.push_back(s.substr(prefix.size()));
    return out;
}

// A small program in the boot loader's format (Intel HEX records).
const std::vector<std::string> kProgramLines = {
    ":020000040000FA",
    ":10000000000102030405060708090A0B0C0D0E0F78",
    ":0400100010111213A6",
    ":00000001FF",
};
// The end goes after every line, the last one too, so Joined(kProgramLines, "\r\n") is a file of
// four complete lines: 88 characters plus 4 * 2 for the line ends, 96 bytes.
std::string Joined(const std::vector<std::string>& lines, const std::string& end) {
    std::string s;
    for (const auto& l : lines) s += l + end;
    return s;
}

// ---- helpers ----------------------------------------------------------------------------

TEST(MeasurementFileMode, ExtensionChoosesThePageWhateverItsCase) {
    // The numbers have gaps, dt1 and dt9 choose no page, so a mode cannot be computed from the
    // digits. "/d.dt4/readme" checks that a dot in a folder name is not taken for the extension of
    // the file.
    const std::pair<const char*, TMeasurementFileMode> cases[] = {
        {"/d/a.dt2", TMeasurementFileMode::Positioning},
        {"a.dt3", TMeasurementFileMode::Velocity},
        {"/d/A.DT4", TMeasurementFileMode::Straightness},
        {"a.Dt5", TMeasurementFileMode::FlatnessMap},
        {"a.dt6", TMeasurementFileMode::Squareness},
        {"a.dt7", TMeasurementFileMode::Fft},
        {"a.dt8", TMeasurementFileMode::Parallelism},
        {"a.dt10", TMeasurementFileMode::Dynamic},
        {"a.DT11", TMeasurementFileMode::Rotary},
        {"a.dt1", TMeasurementFileMode::None},
        {"a.dt9", TMeasurementFileMode::None},
        {"a.txt", TMeasurementFileMode::None},
        {"/d.dt4/readme", TMeasurementFileMode::None},
        {"", TMeasurementFileMode::None},
    };
    for (const auto& [name, mode] : cases) EXPECT_EQ(MeasurementFileModeOf(name), mode) << name;
}

TEST(HeadProgramFile, OnlyCompleteCrLfLinesOfAtMost255CharactersPass) {
    TTempFolder temp;
    struct Case {
        const char* Name;
        std::string Content;
        bool Valid;
        int BadLine;
    };
    // BadLine counts from 1 and is 0 when no single line is to blame, as for the empty file. The
    // pair "255" and "256" sets the limit without the line end: a colon plus 254 characters
    // passes, a colon plus 255 fails. The row of A's is no proper record and still passes, so this
    // check covers the form of the lines, not their record lengths or checksums.
    const Case cases[] = {
        {"crlf", Joined(kProgramLines, "\r\n"), true, 0},
        {"255", ":" + std::string(254, 'A') + "\r\n:00000001FF\r\n", true, 0},
        {"256", ":00000001FF\r\n:" + std::string(255, 'A') + "\r\n", false, 2},
        {"lf only", Joined(kProgramLines, "\n"), false, 1},
        {"last line open", Joined(kProgramLines, "\r\n") + ":00", false, 5},
        {"lone cr", ":0000\r0001FF\r\n", false, 1},
        {"mixed", ":020000040000FA\r\n:00000001FF\n", false, 2},
        {"empty", "", false, 0},
    };
    for (const auto& c : cases) {
        const std::string name = temp.Path() + "f.hex";
        WriteFile(name, c.Content);
        const THeadProgramFile f = ReadHeadProgramFile(name);
        EXPECT_TRUE(f.Opened) << c.Name;
        EXPECT_EQ(f.Valid, c.Valid) << c.Name << ": " << f.Reason;
        EXPECT_EQ(f.BadLine, c.BadLine) << c.Name;
        EXPECT_EQ(f.Size, c.Content.size()) << c.Name;
        if (c.Valid) {
            uint64_t sum = 0;
            // Lines are stored without their line ends, so 2 is added back for each. For "crlf"
            // that is 88 + 8 = 96, the size of the file; a lost or shortened line would break the
            // sum.
            for (const auto& l : f.Lines) sum += l.size() + 2;
            EXPECT_EQ(sum, f.Size) << c.Name;
        } else {
            // A rejected file hands out no lines at all, not even the good ones before the bad
            // line, so a caller cannot send half a program by mistake.
            EXPECT_TRUE(f.Lines.empty()) << c.Name;
        }
    }
    const THeadProgramFile missing = ReadHeadProgramFile(temp.Path() + "none.hex");
    EXPECT_FALSE(missing.Opened);
    EXPECT_FALSE(missing.Valid);
    // On some platforms a folder can be opened as a stream and only reading it fails, so the
    // reader has to report this case as not opened too.
    EXPECT_FALSE(ReadHeadProgramFile(temp.Path()).Opened);  // a folder
}

// Table bytes built from known tables: word t*16 + p is Y of point p, word
// t*16 + 8 + p its X, big-endian.
template <size_t N>
std::vector<uint8_t> EncodeTables(const std::array<TMeteoTable, N>& tables) {
    // One table is 16 words of two bytes: eight Y values, then eight X values.
    std::vector<uint8_t> bytes(N * 32);
    // Stores the low 16 bits, high byte first. The cast to unsigned makes the shift of a negative
    // value well defined: -308 becomes 0xFECC, stored as FE CC.
    auto put = [&](size_t w, int32_t v) {
        bytes[2 * w] = uint8_t(uint32_t(v) >> 8);
        bytes[2 * w + 1] = uint8_t(v);
    };
    for (size_t t = 0; t < N; ++t)
        for (size_t p = 0; p < 8; ++p) {
            // Point 2 of table 1 has its Y in word 18, bytes 36 and 37, and its X in word 26,
            // bytes 52 and 53.
            put(t * 16 + p, tables[t][p].Y);
            put(t * 16 + 8 + p, tables[t][p].X);
        }
    return bytes;
}

// Makes tables in which no two values of an axis are equal and the X and Y ranges do not overlap,
// so a word decoded to the wrong table, point or axis shows up in the comparison. For six tables X
// runs from 40000 to 45049 and the positive Y from 50000 to 50057, both within 16 bits.
template <size_t N>
std::array<TMeteoTable, N> SampleTables(bool negativeY) {
    std::array<TMeteoTable, N> t{};
    for (size_t i = 0; i < N; ++i)
        for (size_t p = 0; p < 8; ++p) {
            t[i][p].X = int32_t(1000 * i + 40000 + 7 * p);  // above 32767: read unsigned
            // The + 1 makes the first negative value -1 instead of 0, so every Y in the negative
            // tables tests the sign.
            t[i][p].Y = negativeY ? int32_t(-int32_t(100 * i + p + 1)) : int32_t(50000 + 10 * i + p);
        }
    return t;
}

// Runs over the size of the first argument, so the second must hold at least as many tables. The
// first difference in either axis ends the comparison.
bool SameTables(const auto& a, const auto& b) {
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t p = 0; p < 8; ++p)
            if (a[i][p].X != b[i][p].X || a[i][p].Y != b[i][p].Y) return false;
    return true;
}

TEST(CalibrationTables, WordsGoToTheirTablePointAndAxis) {
    const auto meteo = SampleTables<6>(false);
    std::array<TMeteoTable, 6> gotMeteo{};
    // The encoded bytes are a temporary that lives until the end of this statement, long enough
    // for the decoder to read through the pointer.
    DecodeMeteoAdcTables(EncodeTables(meteo).data(), gotMeteo);
    EXPECT_TRUE(SameTables(gotMeteo, meteo));

    // Sensor tables: Y signed, X unsigned.
    const auto sensor = SampleTables<4>(true);
    std::array<TMeteoTable, 4> gotSensor{};
    DecodeResistanceTables(EncodeTables(sensor).data(), gotSensor);
    EXPECT_TRUE(SameTables(gotSensor, sensor));
    // The last point of the last table is -(100 * 3 + 7 + 1) = -308. Read as unsigned it would be
    // 65228, and the X below read as signed would be -25536, so the two lines fix the sign rule of
    // each axis.
    EXPECT_EQ(gotSensor[3][7].Y, -308);
    EXPECT_EQ(gotSensor[0][0].X, 40000);
}

// ---- the send thread held for raw bytes ----------------------------------------------------

class TGatePort : public ILinkPort {
public:
    // Records the write before it blocks, so a test can see that a frame has reached the port
    // while the call has not yet returned. The wait gives the lock back, which lets Hold, Writes
    // and InWrite work meanwhile. With the gate open the wait ends at once.
    bool WyslijDane(const uint8_t* data, int count) override {
        std::unique_lock<std::mutex> lock(m_);
        writes_.emplace_back(data, data + count);
        ++inWrite_;
        cv_.notify_all();
        cv_.wait(lock, [&] { return !hold_; });
        --inWrite_;
        return true;
    }
    int ReadAvailable(uint8_t*, int) override { return 0; }
    // Closing the gate stops writes that come later, so it must be closed before the frame is
    // queued; opening it wakes the writes that are held.
    void Hold(bool h) {
        std::lock_guard<std::mutex> lock(m_);
        hold_ = h;
        cv_.notify_all();
    }
    // Waits for the total number of writes since the port was made, not for n new ones; callers
    // add to an earlier count. The limit of five real seconds turns a write that never comes into
    // a failed check instead of a hanging test.
    bool AwaitWrites(size_t n) {
        std::unique_lock<std::mutex> lock(m_);
        return cv_.wait_for(lock, std::chrono::seconds(5), [&] { return writes_.size() >= n; });
    }
    size_t Writes() {
        std::lock_guard<std::mutex> lock(m_);
        return writes_.size();
    }
    int InWrite() {
        std::lock_guard<std::mutex> lock(m_);
        return inWrite_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::vector<uint8_t>> writes_;
    bool hold_ = false;
    int inWrite_ = 0;
};

TEST(SendThreadPause, FrameInFlightEndsFirstAndQueuedFramesWaitForResume) {
    TLinkState state;
    TFakeClock clock;  // unanswered frames give up at once in virtual time
    TTestDispatcher dispatcher;
    TGatePort port;
    TSendLink send(state, port, clock, dispatcher);
    ASSERT_TRUE(send.StartSendThread());

    port.Hold(true);
    ASSERT_TRUE(send.WyslijRamke(0xB0, 50, 0, 0));
    ASSERT_TRUE(port.AwaitWrites(1));  // the frame is on the wire, its write held
    std::atomic<bool> paused{false};
    // Pause is expected to block until the held write ends, and only the test thread opens the
    // gate. Calling Pause on the test thread would therefore never return, so it gets a thread of
    // its own.
    std::thread pauser([&] {
        send.Pause();
        paused = true;
    });
    // Gives Pause real time to return too early. On a slow machine the check may pass without
    // having tested much, but it cannot fail a Pause that waits properly.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(paused) << "Pause returned while a frame was being written";
    port.Hold(false);
    pauser.join();
    EXPECT_TRUE(paused);
    // Its unanswered tries may all have gone out; then nothing more.
    const size_t before = port.Writes();
    EXPECT_EQ(port.InWrite(), 0);
    // Queuing still succeeds during a pause; only the writing waits. The unchanged count after 30
    // ms shows that, and the write after Resume shows that the frame was kept.
    ASSERT_TRUE(send.WyslijRamke(0xB0, 51, 0, 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(port.Writes(), before);
    send.Resume();
    EXPECT_TRUE(port.AwaitWrites(before + 1));
    // A stop is not held up by a pause.
    send.Pause();
    EXPECT_TRUE(send.StopSendThread());
}

// ---- the start-up against a scripted head on a fake clock -----------------------------------

// What the head does after a reset: 0 stays silent, 1 boot loader, 2 program.
struct TGreeting {
    uint8_t State = 2;
    int32_t Serial = 123;
};

class TRecordingPort : public ILinkPort {
public:
    // Shares the list and the mutex of the fixture, so raw writes and the "pause" and "resume"
    // marks land in one list whose order can be checked.
    explicit TRecordingPort(std::vector<std::string>& wire, std::mutex& m) : wire_(wire), m_(m) {}
    int FailAtWrite = 0;  // 1-based write that fails; 0 none
    bool WyslijDane(const uint8_t* data, int count) override {
        std::lock_guard<std::mutex> lock(m_);
        ++writes_;
        wire_.push_back("raw:" + std::string(reinterpret_cast<const char*>(data), size_t(count)));
        // The failing write has already been recorded above, so a load that fails at write 3
        // leaves three raw entries. The count runs for the life of the port and is not reset
        // between start-ups.
        return writes_ != FailAtWrite;
    }
    int ReadAvailable(uint8_t*, int) override { return 0; }

private:
    std::vector<std::string>& wire_;
    std::mutex& m_;
    int writes_ = 0;
};

// One request as the start-up issued it. Tick is the time of the fake clock, so differences
// between entries are exact and show the pace of requests and repeats.
struct TSentRequest {
    int Group, Command, P1, P2;
    uint64_t Tick;
};

class StartupTest : public ::testing::Test {
protected:
    // Sets up a connected USB head that answers everything, then routes each output of the
    // start-up into a log. A test scripts a fault by changing one piece before Run: erasing a
    // request from Answered, lowering a block count, or replacing Greetings.
    StartupTest() {
        state.LinkConnected = true;
        state.ChosenLinkKind = lkUsb;
        for (int g : {0xB0}) {
            for (int c : {56, 83, 79}) Answered.insert({g, c});
        }
        // The table requests 99 and 97 are not in this set, because Head answers them with blocks
        // and their flags instead of the hand-over flag.
        for (int c : {44, 46, 15, 17, 18, 21}) Answered.insert({0xAD, c});
        Answered.insert({0xD5, 3});
        MeteoBytes = EncodeTables(SampleTables<6>(false));
        SensorBytes = EncodeTables(SampleTables<4>(true));

        startup = std::make_unique<THeadStartup>(state, acq, port, clock, dispatcher, temp.Path());
        startup->WyslijRamke = [this](int g, int c, int p1, int p2) { return Head(g, c, p1, p2); };
        // These marks go to the wire list, not to the events, since what matters is their place
        // around the raw bytes of a program load.
        startup->PauseSending = [this] { Wire("pause"); };
        startup->ResumeSending = [this] { Wire("resume"); };
        auto& d = startup->Display;
        d.ShowStatus = [this](const TStartupText& t) { Event("status:" + StrHeadStartup(t)); };
        d.ShowIntroText = [this](const TStartupText& t) { Event("intro:" + StrHeadStartup(t)); };
        d.SetProgress = [this](int p) { Event("progress:" + std::to_string(p)); };
        // The caption follows a slash, so "ErrBladLadProg/ErrInfo" checks both the text and the
        // title of the message.
        d.ShowError = [this](const TStartupText& t, const std::string& caption) {
            Event("error:" + StrHeadStartup(t) + "/" + caption);
        };
        d.ShowTerminalLine = [this](const TStartupText& t) { Event("term:" + StrHeadStartup(t)); };
        d.ResetHead = [this] { Reset(); };
        d.ReconnectLink = [this] {
            Event("reconnect");
            startup->RequestStop();  // as the connect button does; not meant for the start-up itself
        };
        d.EndConfigurationConnect = [this] { Event("endconf"); };
        d.StartupEnded = [this] { Event("ended"); };
        // Log lines are kept apart from the events, so tests that compare the complete event list
        // are not disturbed by them.
        d.Log = [this](const std::string& s) {
            std::lock_guard<std::mutex> lock(m);
            logLines.push_back(s);
        };
        startup->OpenMeasurementFile = [this](TMeasurementFileMode mode, const std::string& path) {
            Event("open:" + std::to_string(int(mode)) + ":" + path);
            return true;
        };
    }
    // The start-up must have ended before the members go. events, logLines and sent are declared
    // after startup and so are destroyed before it, while its callbacks still write to them as
    // long as it runs.
    ~StartupTest() override { startup->Stop(); }

    // Takes the lock itself, so it must not be called with m already held: a std::mutex cannot be
    // locked twice by one thread. The lock is needed because the start-up runs on its own thread.
    void Event(const std::string& s) {
        std::lock_guard<std::mutex> lock(m);
        events.push_back(s);
    }
    void Wire(const std::string& s) {
        std::lock_guard<std::mutex> lock(m);
        wire.push_back(s);
    }
    // Window thread: the reset button; the head greets (or not) as scripted.
    void Reset() {
        Event("reset");
        // Each reset uses the next greeting and the last one repeats. With {{1, 100000}, {2, 123}}
        // the first reset finds the boot loader and every later one the running program. Greetings
        // must not be empty, since size() - 1 would then wrap around.
        const TGreeting g = Greetings[std::min(resets++, Greetings.size() - 1)];
        // A silent head changes nothing and sets no event, so the start-up has to run through its
        // whole waiting time.
        if (g.State == 0) return;
        state.SerialNumber = g.Serial;
        state.HeadProgramState = g.State;
        state.GreetingMode = false;
        // Signalled last, since the waiting start-up thread may go on at once and must then find
        // the serial number and the program state of this greeting.
        state.LinkEvents[leGreeting].SetEvent();
    }
    // Start-up thread: a queued request, answered at once as the receive
    // thread would after the hand-over.
    bool Head(int g, int c, int p1, int p2) {
        {
            std::lock_guard<std::mutex> lock(m);
            sent.push_back({g, c, p1, p2, clock.TickCount()});
        }
        // An unanswered request is still accepted, as Head returns true either way; only the
        // missing flag tells the start-up that no reply came.
        if (Answered.count({g, c})) state.ReplyHandedOver = true;
        if (g == 0xB0 && (c == 99 || c == 97)) {
            // Six meteo tables of 32 bytes are 192 bytes, 24 blocks of 8; four sensor tables are
            // 128 bytes, 16 blocks. A scripted count above these would read past the end of the
            // bytes.
            const auto& bytes = c == 99 ? MeteoBytes : SensorBytes;
            const int blocks = c == 99 ? MeteoBlocksSent : SensorBlocksSent;
            std::lock_guard<std::mutex> lock(state.ValuesLock);
            // Blocks already flagged are skipped, so a repeated request fills in only what is
            // still missing. With 23 blocks scripted, the last one stays missing however often the
            // request is repeated.
            for (int b = 0; b < blocks; ++b)
                if (!state.ReplyProcessed[size_t(b)]) {
                    std::copy_n(bytes.begin() + 8 * b, 8, state.TableBlocks.begin() + 8 * b);
                    state.ReplyProcessed[size_t(b)] = true;
                }
        }
        return true;
    }

    // Starts the start-up and serves its window calls on the test thread until it has ended, for
    // at most 20000 ms. A failed ASSERT here leaves only Run, not the test that called it, so the
    // later checks of that test still execute.
    void Run() {
        ASSERT_TRUE(startup->Start());
        ASSERT_TRUE(dispatcher.RunUntil([&] { return !startup->Running(); }, 20000));
        dispatcher.ProcessPending();  // the end posted to the window thread
    }
    std::vector<std::string> Events(const std::string& prefix) {
        std::lock_guard<std::mutex> lock(m);
        return WithPrefix(events, prefix);
    }
    // Writes group and command in decimal: 0xB0 becomes 176, 0xAD 173 and 0xD5 213, so "176/83" is
    // the request {0xB0, 83}.
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(m);
        std::vector<std::string> out;
        for (const auto& r : sent) out.push_back(std::to_string(r.Group) + "/" + std::to_string(r.Command));
        return out;
    }
    std::string HexFile(const std::string& name) { return temp.Path() + "Hex/" + name; }

    std::vector<TGreeting> Greetings{TGreeting{}};
    std::set<std::pair<int, int>> Answered;
    std::vector<uint8_t> MeteoBytes, SensorBytes;
    // Lowering either count scripts a head that loses the last blocks of a table.
    int MeteoBlocksSent = kMeteoTableBlocks;
    int SensorBlocksSent = kSensorTableBlocks;

    TTempFolder temp;
    TLinkState state;
    TAcquisitionState acq;
    TFakeClock clock;
    TTestDispatcher dispatcher;  // real-time loop; only the start-up uses the fake clock
    std::mutex m;
    std::vector<std::string> wire;
    TRecordingPort port{wire, m};
    std::unique_ptr<THeadStartup> startup;
    std::vector<std::string> events;
    std::vector<std::string> logLines;
    std::vector<TSentRequest> sent;
    // Index of the next greeting. A test that runs several start-ups sets it back to 0 to begin
    // its script again.
    size_t resets = 0;
};

// The identification requests in the order they must go out. kChainLinesOk below has the matching
// terminal line at the same position, so a change to one list needs the same change in the other.
const std::vector<std::string> kChain = {"176/56", "176/83", "173/44", "173/46", "213/3",
                                         "173/15", "173/17", "173/18", "173/21", "176/79"};
const std::vector<std::string> kChainLinesOk = {
    "InfoNumSerSysOk", "InfoNumWerProgSysOk", "InfoNumSerADCOk",  "InfoNumWerADCOk", "InfoNumWerDSPOk",
    "InfoLambXYOffOk", "InfoXYZKalOk",        "InfoZakrPozSygOk", "InfoXYKalOk",     "InfoKalGlowOk"};

// The first list is taken by value, so it is extended as a copy and the shared constants stay as
// they are.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(StartupTest, RunningHeadReportsItsStepsInOrderReadsTheTablesAndIsReady) {
    Run();
    EXPECT_TRUE(acq.HeadReady);
    EXPECT_EQ(Events("progress:"), (std::vector<std::string>{"50", "70", "85", "100"}));
    EXPECT_EQ(Events("status:"),
              (std::vector<std::string>{"InfoOdczParamKal", "InfoOdczTabKalMet", "InfoOdczTabKalSens", "InfoSysOk"}));
    // A running head reports first that no program load was needed, then one line for each request
    // of the chain, then one for each kind of table.
    EXPECT_EQ(Events("term:"), Concat(Concat({"InfoSysBezLadProg"}, kChainLinesOk), {"InfoKalMetOk", "InfoKalSensOk"}));
    EXPECT_EQ(Requests(), Concat(kChain, {"176/99", "176/97"}));
    EXPECT_TRUE(Events("error:").empty());
    EXPECT_EQ(Events("reset").size(), 1u);
    EXPECT_TRUE(wire.empty()) << "no program load for a running head";
    // The tables are the head's.
    {
        std::lock_guard<std::mutex> lock(state.ValuesLock);
        EXPECT_TRUE(SameTables(state.MeteoAdcTables, SampleTables<6>(false)));
        EXPECT_TRUE(SameTables(state.MeteoResistanceTables, SampleTables<4>(true)));
    }
    const TStartupOutcome out = startup->LastOutcome();
    EXPECT_TRUE(out.ProgramOk && out.IdentityOk && out.MeteoTablesOk && out.SensorTablesOk);
    EXPECT_EQ(out.StatusKey, "InfoSysOk");
    // The end: the configuration dialog's controls, then the page change.
    const auto all = Events("");
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2], "endconf");
    EXPECT_EQ(all.back(), "ended");
    // Each answered request costs its 250 ms; 200 ms between the steps.
    EXPECT_EQ(sent[1].Tick - sent[0].Tick, 250u);
}

TEST_F(StartupTest, SecondLineHeadGetsCoefficientAndReferenceTemperatureAfterTheProcessorVersion) {
    state.ZnrHead = true;
    TStartupSettings settings;
    settings.MaterialCoefficient = 11.5e-6;
    settings.ReferenceTemperature = 20.0;
    // Started directly, because Run takes no settings.
    ASSERT_TRUE(startup->Start(settings));
    ASSERT_TRUE(dispatcher.RunUntil([&] { return !startup->Running(); }, 20000));
    const auto req = Requests();
    const auto at = std::find(req.begin(), req.end(), "213/3") - req.begin();
    // Covers two failures at once: if "213/3" is missing, at equals the size of the list, and if
    // fewer than three requests follow it, at + 3 reaches past the end.
    ASSERT_LT(size_t(at + 3), req.size());
    EXPECT_EQ(req[size_t(at + 1)], "173/47");
    // The coefficient goes out as a whole number scaled by 1e8, 11.5e-6 giving 1150, and the
    // temperature below scaled by 100, 20.0 giving 2000. The scripted head has no answer for 47
    // and 48; each still goes out once and the chain goes on.
    EXPECT_EQ(sent[size_t(at + 1)].P1, 1150);
    EXPECT_EQ(req[size_t(at + 2)], "173/48");
    EXPECT_EQ(sent[size_t(at + 2)].P1, 2000);
    EXPECT_EQ(req[size_t(at + 3)], "173/15");
    EXPECT_TRUE(acq.HeadReady);
}

TEST_F(StartupTest, UnansweredVersionSkipsTheChainStillAsks79AndTheHeadIsNotReady) {
    Answered.erase({0xB0, 83});
    Run();
    // The version request: ten tries, each 250 ms and 100 looks 20 ms apart.
    std::vector<std::string> expected{"176/56"};
    for (int i = 0; i < 10; ++i) expected.push_back("176/83");
    expected.push_back("176/79");
    EXPECT_EQ(Requests(), expected);
    // sent[0] is the serial number request and sent[1] to sent[10] are the ten tries, which leaves
    // nine gaps of 250 + 100 * 20 = 2250 ms.
    for (size_t i = 2; i <= 10; ++i) EXPECT_EQ(sent[i].Tick - sent[i - 1].Tick, 2250u) << i;
    EXPECT_EQ(
        Events("term:"),
        (std::vector<std::string>{"InfoSysBezLadProg", "InfoNumSerSysOk", "InfoNumWerProgSysErr", "InfoNumSerADCErr",
                                  "InfoNumWerADCErr", "InfoNumWerDSPErr", "InfoLambXYOffErr", "InfoXYZKalErr",
                                  "InfoZakrPozSygErr", "InfoXYKalErr", "InfoKalGlowOk", "ErrBladOdczDanKal"}));
    // Answering the last request does not make a half-identified head ready.
    EXPECT_FALSE(acq.HeadReady);
    EXPECT_EQ(Events("error:"), (std::vector<std::string>{"ErrBladOdczDanKal/ErrInfo"}));
    EXPECT_EQ(Events("status:").back(), "InfoSysErr");
    EXPECT_EQ(Events("progress:"), (std::vector<std::string>{"50"}));
}

TEST_F(StartupTest, IncompleteMeteoTablesEndTheStartUp) {
    // One block short of the 24. The error line checked below carries the number of blocks that
    // did arrive.
    MeteoBlocksSent = 23;
    Run();
    EXPECT_FALSE(acq.HeadReady);
    const auto req = Requests();
    EXPECT_EQ(std::count(req.begin(), req.end(), "176/99"), 10);
    // Without complete meteo tables the sensor tables are not requested at all, and the progress
    // stops at 70.
    EXPECT_EQ(std::count(req.begin(), req.end(), "176/97"), 0);
    const auto term = Events("term:");
    EXPECT_NE(std::find(term.begin(), term.end(), "InfoKalMetErr(23)"), term.end());
    EXPECT_EQ(Events("error:"), (std::vector<std::string>{"ErrBladOdczDanKal/ErrInfo"}));
    EXPECT_EQ(Events("progress:"), (std::vector<std::string>{"50", "70"}));
    // The flags of the blocks were cleared first: nothing of an earlier read counts.
    EXPECT_FALSE(startup->LastOutcome().MeteoTablesOk);
}

TEST_F(StartupTest, IncompleteSensorTablesStillReachTheEndWithAnError) {
    SensorBlocksSent = 15;
    Run();
    EXPECT_FALSE(acq.HeadReady);
    const auto term = Events("term:");
    EXPECT_NE(std::find(term.begin(), term.end(), "InfoKalSensErr(15)"), term.end());
    // The progress still runs to 100, unlike after missing meteo tables, so a full progress bar
    // does not mean that the head is ready.
    EXPECT_EQ(Events("progress:"), (std::vector<std::string>{"50", "70", "85", "100"}));
    EXPECT_EQ(Events("error:"), (std::vector<std::string>{"ErrBladOdczDanKal/ErrInfo"}));
}

TEST_F(StartupTest, BootLoaderGetsTheProgramOfItsSerialNumberLineByLine) {
    Greetings = {{1, 123}};
    const std::string content = Joined(kProgramLines, "\r\n");
    WriteFile(HexFile("SU123.hex"), content);
    // The generic program is there as well and has only one line, so a load of the wrong file
    // would show in the wire list.
    WriteFile(HexFile("SU0.hex"), ":00000001FF\r\n");
    Run();
    // Held send thread, "L", each line without its line end, released.
    std::vector<std::string> expected{"pause", "raw:L"};
    for (const auto& l : kProgramLines) expected.push_back("raw:" + l);
    expected.push_back("resume");
    EXPECT_EQ(wire, expected);
    const auto intro = Events("intro:");
    EXPECT_NE(std::find(intro.begin(), intro.end(), "InfoDoZalXZnak(" + std::to_string(content.size()) + ")"),
              intro.end());
    EXPECT_EQ(Events("status:").front(), "InfoLadProgSys");
    const auto term = Events("term:");
    ASSERT_GE(term.size(), 2u);
    EXPECT_EQ(term[0], "InfoLadProgOk");
    EXPECT_EQ(term[1], "InfoLadProgKon");
    // Progress of the bytes sent: 17, 61, 82, 100 for these lines; no 50..100
    // steps afterwards, the head still reporting its boot loader.
    const auto progress = Events("progress:");
    EXPECT_EQ(progress.back(), "100");
    // Compared as numbers, since as text "100" would sort before "17".
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end(),
                               [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); }));
    // One progress step for each line sent. The steps 50 to 100 of a running head would make this
    // count larger.
    EXPECT_EQ(progress.size(), kProgramLines.size());
    EXPECT_TRUE(acq.HeadReady);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(StartupTest, MissingProgramFallsBackToTheGenericOneAndSaysSo) {
    Greetings = {{1, 123}};
    WriteFile(HexFile("SU0.hex"), Joined(kProgramLines, "\r\n"));
    Run();
    ASSERT_GE(wire.size(), 2u);
    EXPECT_EQ(wire[1], "raw:L");
    EXPECT_EQ(wire[2], "raw:" + kProgramLines[0]);
    // A single log line names both the file that was looked for and the one used instead.
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find(HexFile("SU123.hex")), std::string::npos);
    EXPECT_NE(logLines[0].find(HexFile("SU0.hex")), std::string::npos);
    EXPECT_TRUE(acq.HeadReady);
}

TEST_F(StartupTest, ProgramIsTakenOnlyFromTheHexFolderOfTheProgramFolder) {
    Greetings = {{1, 0}};
    // A file of that name elsewhere (the working folder, the program folder
    // itself) is not used.
    WriteFile(temp.Path() + "SU0.hex", Joined(kProgramLines, "\r\n"));
    // The working folder belongs to the whole process. It is put back right after the run and
    // before the checks, so that neither these checks nor later tests depend on the changed
    // folder.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::create_directories(temp.Path() + "work/Hex");
    WriteFile(temp.Path() + "work/Hex/SU0.hex", Joined(kProgramLines, "\r\n"));
    std::filesystem::current_path(temp.Path() + "work");
    Run();
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(wire.empty());
    EXPECT_EQ(Events("error:").front(), "ErrBrakUszkPlik(" + HexFile("SU0.hex") + ")/ErrInfo");
}

TEST_F(StartupTest, DamagedProgramFileSendsNothingAndShowsTheError) {
    struct Case {
        const char* Name;
        std::string Content;
    };
    const Case cases[] = {
        {"lf only", Joined(kProgramLines, "\n")},
        {"long line", ":" + std::string(300, '0') + "\r\n:00000001FF\r\n"},
        {"no end", Joined(kProgramLines, "\r\n") + ":00"},
        {"empty", ""},
        {"missing", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Removes the file of the case before; otherwise "missing" would find an old program
        // there.
        std::filesystem::remove_all(temp.Path() + "Hex");
        // The content "-" stands for no file at all, which differs from "empty", where a file of
        // zero bytes is written.
        if (std::string(c.Content) != "-") WriteFile(HexFile("SU0.hex"), c.Content);
        // There is no SU77.hex, so each case goes on to the generic SU0.hex, and that is the name
        // the error must show.
        Greetings = {{1, 77}};
        resets = 0;
        {
            std::lock_guard<std::mutex> lock(m);
            events.clear();
            wire.clear();
            sent.clear();
            logLines.clear();
        }
        Run();
        EXPECT_TRUE(wire.empty()) << "nothing reaches the boot loader, not even the load command";
        EXPECT_TRUE(Requests().empty());
        EXPECT_EQ(Events("term:"), (std::vector<std::string>{"InfoLadProgErr(0)"}));
        // Two messages in this order: first the file that could not be used, then the start-up
        // giving up. The 0 in the terminal line above says that no program line was reached.
        EXPECT_EQ(Events("error:"),
                  (std::vector<std::string>{"ErrBrakUszkPlik(" + HexFile("SU0.hex") + ")/ErrInfo",
                                            "ErrPolPrzerSysJestWyl/ErrInfo"}));
        EXPECT_EQ(Events("status:").back(), "InfoSysErr");
        EXPECT_FALSE(acq.HeadReady);
        EXPECT_FALSE(logLines.empty());
    }
}

TEST_F(StartupTest, FailedLineEndsTheLoadWithItsLineNumber) {
    Greetings = {{1, 5}};
    WriteFile(HexFile("SU5.hex"), Joined(kProgramLines, "\r\n"));
    port.FailAtWrite = 3;  // "L", line 1, line 2
    Run();
    EXPECT_EQ(
        wire,
        (std::vector<std::string>{"pause", "raw:L", "raw:" + kProgramLines[0], "raw:" + kProgramLines[1], "resume"}));
    EXPECT_EQ(Events("term:"), (std::vector<std::string>{"InfoLadProgErr(2)"}));
    EXPECT_EQ(Events("error:"), (std::vector<std::string>{"ErrBladLadProg/ErrInfo", "ErrPolPrzerSysJestWyl/ErrInfo"}));
    EXPECT_FALSE(acq.HeadReady);
}

TEST_F(StartupTest, FailedLoadCommandSendsNothingMore) {
    Greetings = {{1, 5}};
    WriteFile(HexFile("SU5.hex"), Joined(kProgramLines, "\r\n"));
    port.FailAtWrite = 1;
    Run();
    EXPECT_EQ(wire, (std::vector<std::string>{"pause", "raw:L", "resume"}));
    // When the load command itself fails there is no line to blame, so the separate load error of
    // the previous test does not appear, only the final one.
    EXPECT_EQ(Events("error:"), (std::vector<std::string>{"ErrPolPrzerSysJestWyl/ErrInfo"}));
}

TEST_F(StartupTest, BootLoaderWithoutProgramNumberIsReconnectedFiveTimesThenGivenUp) {
    Greetings = {{1, 1}};  // serial 1: no program is made for it
    WriteFile(HexFile("SU0.hex"), Joined(kProgramLines, "\r\n"));
    Run();
    EXPECT_EQ(Events("reset").size(), 5u);
    EXPECT_EQ(Events("reconnect").size(), 5u) << "the connect handler's stop request is not for the start-up itself";
    // Five reconnects but only four numbered texts: after the fifth attempt the error takes the
    // place of a next number.
    EXPECT_EQ(Events("intro:"),
              (std::vector<std::string>{"InfoLaczSys (1)", "InfoLaczSys (2)", "InfoLaczSys (3)", "InfoLaczSys (4)",
                                        "ErrPolPrzerSysJestWyl"}));
    EXPECT_EQ(Events("status:"),
              (std::vector<std::string>{"InfoLaczSys (1)", "InfoLaczSys (2)", "InfoLaczSys (3)", "InfoLaczSys (4)",
                                        "InfoSysErr"}));
    EXPECT_EQ(Events("error:"), (std::vector<std::string>{"ErrPolPrzerSysJestWyl/ErrInfo"}));
    // Not even "pause" is on the wire: with such a serial number the load is not begun, although a
    // generic program lies in the folder.
    EXPECT_TRUE(wire.empty());
    EXPECT_TRUE(Requests().empty());
    EXPECT_FALSE(acq.HeadReady);
    // Each attempt: the greeting came, 20 ms after it.
    EXPECT_EQ(clock.SleptMs(), 5u * 20u);
}

TEST_F(StartupTest, ReconnectedHeadThatThenRunsItsProgramIsIdentified) {
    // A serial number this large gets no program either. One reconnect follows, and the second
    // greeting comes from a head that runs its program.
    Greetings = {{1, 100000}, {2, 123}};
    Run();
    EXPECT_EQ(Events("reconnect").size(), 1u);
    EXPECT_EQ(Events("reset").size(), 2u);
    EXPECT_EQ(Requests(), Concat(kChain, {"176/99", "176/97"}));
    EXPECT_TRUE(acq.HeadReady);
}

TEST_F(StartupTest, SilentHeadIsGivenUpAfterTheGreetingWaitAndThePolls) {
    struct Case {
        uint8_t Kind;
        uint64_t WaitMs;
    };
    for (const Case c : {Case{lkUsb, 1000}, Case{lkBluetooth, 5000}, Case{lkWifi, 5000}}) {
        SCOPED_TRACE(int(c.Kind));
        state.ChosenLinkKind = c.Kind;
        Greetings = {{0, 0}};
        resets = 0;
        {
            std::lock_guard<std::mutex> lock(m);
            events.clear();
        }
        // The slept time adds up over the three cases, so only the difference counts: 1000 + 2000
        // = 3000 ms for USB and 5000 + 2000 = 7000 ms for Bluetooth and Wi-Fi.
        const uint64_t before = clock.SleptMs();
        Run();
        EXPECT_EQ(clock.SleptMs() - before, c.WaitMs + 100 * 20);
        // A silent head is reset once and not reconnected, unlike a boot loader whose serial
        // number has no program.
        EXPECT_EQ(Events("reset").size(), 1u);
        EXPECT_EQ(Events("error:"), (std::vector<std::string>{"ErrPolPrzerSysJestWyl/ErrInfo"}));
        EXPECT_EQ(Events("status:"), (std::vector<std::string>{"InfoSysErr"}));
        EXPECT_TRUE(Requests().empty());
        EXPECT_FALSE(acq.HeadReady);
    }
}

TEST_F(StartupTest, WithoutLinkOnlyTheEndRuns) {
    state.LinkConnected = false;
    // Values left from an earlier connection. Setting them first proves that the start-up clears
    // them even when there is no link.
    acq.HeadReady = true;
    state.HeadProgramState = 2;
    Run();
    EXPECT_FALSE(acq.HeadReady);
    EXPECT_EQ(state.HeadProgramState, 0);
    EXPECT_EQ(Events(""), (std::vector<std::string>{"status:InfoSysErr", "endconf", "ended"}));
}

TEST_F(StartupTest, StopRequestEndsTheStartUpWithoutFurtherWindowWork) {
    startup->Display.ResetHead = [this] {
        Event("reset");
        startup->RequestStop();
    };
    startup->SetCommandLineFile(temp.Path() + "run.dt2");
    Run();
    // After a stop request neither a status nor the "endconf" step follows, but the page change
    // and the command-line file still do, so the file is not lost with the start-up.
    EXPECT_EQ(Events(""), (std::vector<std::string>{"reset", "ended", "open:1:" + temp.Path() + "run.dt2"}));
    EXPECT_FALSE(acq.HeadReady);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(StartupTest, CommandLineFileOpensOnceOnItsPageWithTheFullPath) {
    state.LinkConnected = false;
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(temp.Path());
    // A relative path with a detour through a folder that does not exist. The expected result is
    // the plain full path, so the name is tidied as text and not by looking up each folder.
    startup->SetCommandLineFile("Runs/../Axis.DT4");
    Run();
    std::filesystem::current_path(cwd);
    const std::string full = (std::filesystem::path(temp.Path()) / "Axis.DT4").lexically_normal().string();
    EXPECT_EQ(Events("open:"), (std::vector<std::string>{"3:" + full}));
    const auto all = Events("");
    EXPECT_EQ(all[all.size() - 2], "ended");  // the page change comes first
    // The start-up button later: the operator's work is not replaced.
    Run();
    // The file is used up by the first run, while "ended" comes again for the second, so the
    // second start-up did run to its end.
    EXPECT_EQ(Events("open:").size(), 1u);
    EXPECT_EQ(Events("ended").size(), 2u);
}

TEST_F(StartupTest, OtherCommandLineFilesAreNotOpened) {
    state.LinkConnected = false;
    startup->SetCommandLineFile("/tmp/notes.txt");
    Run();
    EXPECT_TRUE(Events("open:").empty());
    EXPECT_EQ(Events("ended").size(), 1u);
}

TEST_F(StartupTest, OnlyOneStartUpRunsAtATime) {
    std::atomic<bool> release{false};
    // Start is called again from inside a window call, when the first start-up is surely still
    // running. It reports success but must not begin another one, which would show as a further
    // "reset" and a second "ended".
    startup->Display.ResetHead = [&] {
        Event("reset");
        EXPECT_TRUE(startup->Start());  // already running: nothing new
        EXPECT_TRUE(startup->Running());
        Reset();
        // Reset has just raised the count; setting it back keeps the script at its first greeting.
        resets = 0;
        release = true;
    };
    Run();
    EXPECT_TRUE(release);
    EXPECT_EQ(Events("reset").size(), 2u);  // ours and the scripted one: one start-up
    EXPECT_EQ(Events("ended").size(), 1u);
}

// The connect button ends a start-up and waits for it, so the start-up that
// follows the connection is not lost to one still finishing. From inside
// the start-up's own window calls it cannot wait: its own reconnect goes on,
// any other call only asks it to end.
TEST_F(StartupTest, TheConnectButtonsStopEndsTheStartUpButNotFromItsOwnCalls) {
    // From inside the reconnect: the start-up goes on and identifies the head.
    Greetings = {{1, 100000}, {2, 123}};
    startup->Display.ReconnectLink = [this] {
        Event("reconnect");
        startup->StopForConnect();
    };
    Run();
    EXPECT_EQ(Events("reconnect").size(), 1u);
    EXPECT_TRUE(acq.HeadReady);

    // From inside another window call: asked to end, no wait for itself.
    acq.HeadReady = false;
    // Only the greeting script is set back. The events keep adding up, which is why two "ended"
    // entries are expected after this second run.
    resets = 0;
    Greetings = {{2, 123}};
    startup->Display.ResetHead = [this] {
        Event("reset");
        startup->StopForConnect();
    };
    Run();
    EXPECT_FALSE(acq.HeadReady);
    EXPECT_EQ(Events("ended").size(), 2u);

    // From the window thread outside its calls: ended and joined at once, so
    // a new start-up starts.
    std::atomic<bool> sending{false}, release{false};
    resets = 0;
    startup->Display.ResetHead = [this] { Reset(); };
    // Holds the start-up thread inside a request until release is set, so the stop below meets a
    // start-up that cannot end at once and has to wait for it.
    startup->WyslijRamke = [&](int g, int c, int p1, int p2) {
        sending = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Head(g, c, p1, p2);
    };
    ASSERT_TRUE(startup->Start());
    ASSERT_TRUE(dispatcher.RunUntil([&] { return sending.load(); }, 20000));
    // The test thread is about to block in StopForConnect, so another thread has to let the
    // request go, 50 ms later.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release = true;
    });
    startup->StopForConnect();
    releaser.join();
    // Checked without serving the dispatcher again: the start-up must already have ended when
    // StopForConnect returned. The request callback refers to local variables, so it must not run
    // beyond this test.
    EXPECT_FALSE(startup->Running());
}

// ---- through the real link threads --------------------------------------------------------

// Time runs 20 times faster than real time: sleeps and waits take a
// twentieth of what they say, so the start-up's 250 ms and 20 ms steps stay
// long against a reply that comes over the threads within a millisecond.
using TFastClock = TScaledClock<20>;

// The program side of the link as the main window wires it, and the start-up.
class StartupLinkRig {
public:
    // The link objects keep working on the shared state, clock and dispatcher, which are declared
    // before them and so are built first and destroyed last.
    StartupLinkRig(ILinkPort& port, const std::string& programFolder)
        : send(state, port, clock, dispatcher),
          recv(state, acq, port, clock, dispatcher),
          startup(state, acq, port, clock, dispatcher, programFolder) {
        startup.WyslijRamke = [this](int g, int c, int p1, int p2) { return send.WyslijRamke(g, c, p1, p2); };
        startup.PauseSending = [this] { send.Pause(); };
        startup.ResumeSending = [this] { send.Resume(); };
        // These lists have no lock. They rely on the display calls arriving on the window thread,
        // which here is the test thread while it serves the dispatcher.
        startup.Display.SetProgress = [this](int p) { progress.push_back(p); };
        startup.Display.ShowStatus = [this](const TStartupText& t) { status.push_back(StrHeadStartup(t)); };
        startup.Display.ShowError = [this](const TStartupText& t, const std::string&) { errors.push_back(StrHeadStartup(t)); };
    }
    // The start-up ends first because it still queues frames and pauses or resumes the send
    // thread; only then are the two link threads stopped, before the members they use are
    // destroyed.
    ~StartupLinkRig() {
        startup.Stop();
        send.StopSendThread();
        recv.StopReceiveThread();
    }
    void StartThreads() {
        ASSERT_TRUE(send.StartSendThread());
        ASSERT_TRUE(recv.StartReceiveThread());
    }
    // False means either that the start-up did not begin or that it was still running after 30000
    // ms.
    bool RunStartup() {
        return startup.Start() && dispatcher.RunUntil([&] { return !startup.Running(); }, 30000);
    }

    TLinkState state;
    TAcquisitionState acq;
    TFastClock clock;
    TTestDispatcher dispatcher;  // the test thread is the window thread
    TSendLink send;
    TReceiveLink recv;
    THeadStartup startup;
    std::vector<int> progress;
    std::vector<std::string> status;
    std::vector<std::string> errors;
};

TEST(StartupWithSimulator, ReportsItsStepsInOrderReadsTheTablesAndSetsHeadReady) {
    TTempFolder temp;
    TSteadyClock simClock;
    // The simulator behind the USB device calls, behind the connection.
    struct Devices {
        // Each member needs the one before it, from the simulator through the USB device and its
        // adapter to the connection, so the order of declaration below is also the order of
        // construction. Only the first device slot is filled.
        explicit Devices(TLinkState& s, IClock& simClock, IClock& clock, IDispatcher& dispatcher)
            : simulator(s, simClock, [](int) { return 0; }),
              device(s, driver, &simulator),
              adapter(device),
              conn(s, dispatcher, clock, TLinkDevices{&adapter, nullptr, nullptr, nullptr, nullptr}) {}
        THeadSimulator simulator;
        TFtDriver driver;
        TUsbDevice device;
        TUsbDeviceLinkAdapter adapter;
        TLinkConnection conn;
    };
    TLinkState state;
    TFastClock clock;
    TTestDispatcher dispatcher;
    Devices dev(state, simClock, clock, dispatcher);
    TAcquisitionState acq;
    TSendLink send(state, dev.conn, clock, dispatcher);
    TReceiveLink recv(state, acq, dev.conn, clock, dispatcher);
    // The connection needs the send link and the send link needs the connection as its port, so
    // the callbacks can only be set once both exist.
    dev.conn.WyslijRamke = [&](int g, int c, int p1, int p2) { return send.WyslijRamke(g, c, p1, p2); };
    dev.conn.StopLinkThreads = [&] {
        send.StopSendThread();
        recv.StopReceiveThread();
    };
    dev.conn.StartSimulator = [&] { dev.simulator.Start(); };

    state.SimulationMode = true;
    // The connection is made before the link threads start, so they find an open device behind the
    // port.
    ASSERT_EQ(dev.conn.PolaczUrzadzenie(0, "", "", "QMX50"), 1);
    ASSERT_TRUE(send.StartSendThread());
    ASSERT_TRUE(recv.StartReceiveThread());

    THeadStartup startup(state, acq, dev.conn, clock, dispatcher, temp.Path());
    std::vector<int> progress;
    std::vector<std::string> status, terminal;
    startup.WyslijRamke = [&](int g, int c, int p1, int p2) { return send.WyslijRamke(g, c, p1, p2); };
    startup.PauseSending = [&] { send.Pause(); };
    startup.ResumeSending = [&] { send.Resume(); };
    startup.Display.SetProgress = [&](int p) { progress.push_back(p); };
    startup.Display.ShowStatus = [&](const TStartupText& t) { status.push_back(StrHeadStartup(t)); };
    startup.Display.ShowTerminalLine = [&](const TStartupText& t) { terminal.push_back(StrHeadStartup(t)); };
    // The reset button's handler.
    startup.Display.ResetHead = [&] {
        // Set before the reset, since the answer may reach the receive thread at once and must
        // then be taken as a greeting.
        state.GreetingMode = true;
        dev.conn.ResetujUrzadzenie();
    };

    ASSERT_TRUE(startup.Start());
    ASSERT_TRUE(dispatcher.RunUntil([&] { return !startup.Running(); }, 30000));
    EXPECT_EQ(progress, (std::vector<int>{50, 70, 85, 100}));
    EXPECT_EQ(status,
              (std::vector<std::string>{"InfoOdczParamKal", "InfoOdczTabKalMet", "InfoOdczTabKalSens", "InfoSysOk"}));
    EXPECT_EQ(terminal, Concat(Concat({"InfoSysBezLadProg"}, kChainLinesOk), {"InfoKalMetOk", "InfoKalSensOk"}));
    EXPECT_TRUE(acq.HeadReady);
    EXPECT_EQ(uint32_t(state.SerialNumber.load()), kSimulatedSerialNumber);
    {
        // The simulated head's table blocks: meteo words 0x2020, sensor words 0x0015.
        std::lock_guard<std::mutex> lock(state.ValuesLock);
        for (const auto& t : state.MeteoAdcTables)
            for (const auto& p : t) EXPECT_TRUE(p.X == 0x2020 && p.Y == 0x2020);
        for (const auto& t : state.MeteoResistanceTables)
            for (const auto& p : t) EXPECT_TRUE(p.X == 0x15 && p.Y == 0x15);
    }
    // The wavelength came from the head.
    {
        std::lock_guard<std::mutex> lock(state.ValuesLock);
        // 0x25BAAE58 is 632991320, so the expected value is 632.99132.
        EXPECT_DOUBLE_EQ(state.VacuumWavelength, 0x25BAAE58 / 1e6);
    }
    // The start-up is stopped before the link under it is taken down.
    startup.Stop();
    EXPECT_TRUE(dev.conn.RozlaczUrzadzenie());
}

// A head that answers from its boot loader: the greeting with variant 0xB1,
// then "L" and the program's lines as raw bytes, which it does not answer.
// After the last record the program runs and the simulator answers frames.
// A command frame that reaches it while it takes the lines would be read as
// part of the program.
class TBootLoaderPort : public ILinkPort {
public:
    explicit TBootLoaderPort(THeadSimulator& program) : program_(program) {}
    // Puts the head back into its boot loader and replaces anything still unread with a fresh
    // greeting. The last byte, 123, is the serial number for which the test below writes
    // SU123.hex.
    void Reset() {
        std::lock_guard<std::mutex> lock(m_);
        running_ = false;
        loading_ = false;
        const std::string lines =
            "\xAA"
            "QMX50 boot loader\r\nv2.1\r\n\r\n\r\n";
        queue_.assign(lines.begin(), lines.end());
        for (uint8_t b : {0x00, 0x01, 0x02, 0x03, 0xB1, 0x00, 0x00, 0x00, 123}) queue_.push_back(b);
    }
    bool WyslijDane(const uint8_t* d, int n) override {
        {
            std::lock_guard<std::mutex> lock(m_);
            // A command frame has the full size, the start byte 0xAA and a checksum that gives 0
            // when its own check byte is included. Program lines begin with a colon and so are
            // never taken for one.
            const bool frame = n == int(kCommandFrameSize) && d[0] == 0xAA && Crc8(d, kCommandFrameSize) == 0;
            // Recorded in both modes, so the frames that follow the load can be checked too; raw
            // bytes are recorded only while the boot loader runs.
            if (frame) wire_.push_back("frame:" + std::to_string(d[2]));
            if (!running_) {
                if (frame) {
                    // Frames before "L" are ignored without harm; only those between "L" and the
                    // last record count as mixed into the program.
                    if (loading_) ++interleaved_;
                    return true;
                }
                const std::string s(reinterpret_cast<const char*>(d), size_t(n));
                wire_.push_back("raw:" + s);
                if (s == "L") loading_ = true;
                // The end record starts the program: from the next write on, everything goes to
                // the simulator.
                if (loading_ && s == ":00000001FF") running_ = true;
                return true;
            }
        }
        // Called after the lock has been released, so the simulator never runs under m_. A write
        // taken only in part counts as failed.
        return program_.Write(d, size_t(n)) == n;
    }
    // Hands out the rest of the greeting first, at most maxBytes at a time, and turns to the
    // simulator only when that queue is empty, so the two sources do not mix within a read.
    int ReadAvailable(uint8_t* buffer, int maxBytes) override {
        {
            std::lock_guard<std::mutex> lock(m_);
            if (!queue_.empty()) {
                const size_t k = std::min(queue_.size(), size_t(maxBytes));
                std::copy_n(queue_.begin(), k, buffer);
                queue_.erase(queue_.begin(), queue_.begin() + ptrdiff_t(k));
                return int(k);
            }
        }
        return int(program_.Read(buffer, size_t(maxBytes)));
    }
    std::vector<std::string> Wire() {
        std::lock_guard<std::mutex> lock(m_);
        return wire_;
    }
    int Interleaved() {
        std::lock_guard<std::mutex> lock(m_);
        return interleaved_;
    }

private:
    THeadSimulator& program_;
    std::mutex m_;
    std::vector<uint8_t> queue_;
    std::vector<std::string> wire_;
    bool running_ = false;
    bool loading_ = false;
    int interleaved_ = 0;
};

TEST(StartupWithBootLoader, LoadsTheProgramWhileFramesWaitThenIdentifiesTheHead) {
    TTempFolder temp;
    WriteFile(temp.Path() + "Hex/SU123.hex", Joined(kProgramLines, "\r\n"));
    TLinkState simState;  // the simulated head keeps its own state
    TSteadyClock simClock;
    THeadSimulator program(simState, simClock, [](int) { return 0; });
    TBootLoaderPort port(program);
    StartupLinkRig rig(port, temp.Path());
    rig.state.LinkConnected = true;
    rig.StartThreads();
    rig.startup.Display.ResetHead = [&] { port.Reset(); };
    // A page queues a command while the program goes out.
    bool queued = false;
    // The first progress step comes while the program lines go out, so the frame is queued just
    // when the send thread is held.
    rig.startup.Display.SetProgress = [&](int p) {
        rig.progress.push_back(p);
        if (!queued) queued = rig.send.WyslijRamke(0xB0, 51, 0, 0);
    };

    ASSERT_TRUE(rig.RunStartup());
    EXPECT_TRUE(queued);
    // Still the boot loader's state: the head is not greeted again after the load, so the
    // identification must not depend on this value becoming 2.
    EXPECT_EQ(rig.state.HeadProgramState, 1);
    const auto wire = port.Wire();
    std::vector<std::string> load{"raw:L"};
    for (const auto& l : kProgramLines) load.push_back("raw:" + l);
    // One entry more than the load itself, because the frame right after it is read below.
    ASSERT_GE(wire.size(), load.size() + 1);
    EXPECT_EQ(std::vector<std::string>(wire.begin(), wire.begin() + ptrdiff_t(load.size())), load);
    EXPECT_EQ(wire[load.size()], "frame:51") << "the waiting frame goes out after the program";
    // Checks the purpose of the pause from the side of the head: no frame arrived between "L" and
    // the last record.
    EXPECT_EQ(port.Interleaved(), 0);
    EXPECT_EQ(rig.progress.back(), 100);
    EXPECT_TRUE(rig.errors.empty());
    EXPECT_TRUE(rig.acq.HeadReady);
    EXPECT_EQ(rig.status.back(), "InfoSysOk");
}

}  // namespace
}  // namespace qmx::test
