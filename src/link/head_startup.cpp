/*
 * Takes a connected head through greeting, optional program load, identification and two
 * calibration table reads on a background thread, then publishes whether it can be used. Execute
 * walks these steps in order; a failed step skips the later ones, but Finish runs in every case.
 * Answers do not come back from Send: they appear in flags and buffers of the shared TLinkState,
 * which the thread polls between short sleeps. THeadStartup owns the thread and guards the pointer
 * to it with mutex_. That mutex must not be held while joining, because Finish takes it too.
 */
#include "link/head_startup.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "link/acquisition_state.h"
#include "link/frames.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

// ---- helpers ------------------------------------------------------------------------------

TMeasurementFileMode MeasurementFileModeOf(std::string_view fileName) {
    const size_t slash = fileName.find_last_of('/');
    const size_t dot = fileName.find_last_of('.');
    // A dot before the last slash belongs to a folder: "run.dt2/data" has no extension and gives
    // None, while "run/data.DT2" goes on with ".DT2".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return TMeasurementFileMode::None;
    std::string ext(fileName.substr(dot));
    // The cast to unsigned char is needed because tolower is undefined for negative char values,
    // which bytes above 127 can be.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct TEntry {
        const char* Ext;
        TMeasurementFileMode Mode;
    };
    static constexpr TEntry kModes[] = {
        {".dt2", TMeasurementFileMode::Positioning},  {".dt3", TMeasurementFileMode::Velocity},
        {".dt4", TMeasurementFileMode::Straightness}, {".dt5", TMeasurementFileMode::FlatnessMap},
        {".dt6", TMeasurementFileMode::Squareness},   {".dt7", TMeasurementFileMode::Fft},
        {".dt8", TMeasurementFileMode::Parallelism},  {".dt10", TMeasurementFileMode::Dynamic},
        {".dt11", TMeasurementFileMode::Rotary},
    };
    // The whole extension must match, so ".dt10" is not taken for a shorter entry and ".dt9",
    // which has no entry, gives None.
    for (const auto& e : kModes)
        if (ext == e.Ext) return e.Mode;
    return TMeasurementFileMode::None;
}

// Opened and Valid are separate because LoadProgram falls back to the generic file only when
// Opened is false. A file that is there but empty, too large or badly formed is refused without a
// fallback.
THeadProgramFile ReadHeadProgramFile(const std::string& fileName) {
    THeadProgramFile r;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName, ec)) {
        r.Reason = "cannot be opened";
        return r;
    }
    const auto size = std::filesystem::file_size(fileName, ec);
    if (ec) {
        r.Reason = "cannot be opened";
        return r;
    }
    // Checked before reading, so that an oversized file is not pulled into memory. Opened is set
    // although no byte was read, which keeps LoadProgram from trying the generic file instead.
    if (size > kMaxHeadProgramBytes) {
        r.Opened = true;
        r.Reason = "larger than " + std::to_string(kMaxHeadProgramBytes) + " bytes";
        return r;
    }
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        r.Reason = "cannot be opened";
        return r;
    }
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        r.Reason = "read error";
        return r;
    }
    r.Opened = true;
    // Size counts the bytes really read, not the earlier file_size, because LoadProgram compares
    // its sent total with it.
    r.Size = data.size();
    if (data.empty()) {
        r.Reason = "empty";
        return r;
    }
    size_t pos = 0;
    int lineNo = 0;
    // Each pass takes one line and steps over its CR LF. For "AB\r\nCDE\r\n" the first pass has
    // pos 0 and end 2 and stores "AB", the second has pos 4 and end 7 and stores "CDE", and pos 9
    // equals the size and ends the loop.
    while (pos < data.size()) {
        ++lineNo;
        const size_t end = data.find_first_of("\r\n", pos);
        if (end == std::string::npos) {
            r.BadLine = lineNo;
            r.Reason = "line " + std::to_string(lineNo) + " does not end in CR LF";
            break;
        }
        // Refuses a lone LF, a lone CR and a CR as the last byte; the bounds test has to come
        // before data[end + 1] is read.
        if (data[end] != '\r' || end + 1 >= data.size() || data[end + 1] != '\n') {
            r.BadLine = lineNo;
            r.Reason = "line " + std::to_string(lineNo) + " does not end in CR LF";
            break;
        }
        if (end - pos > kMaxHeadProgramLine) {
            r.BadLine = lineNo;
            r.Reason = "line " + std::to_string(lineNo) + " is longer than " + std::to_string(kMaxHeadProgramLine) +
                " characters";
            break;
        }
        r.Lines.emplace_back(data, pos, end - pos);
        pos = end + 2;
    }
    if (r.BadLine != 0) {
        // Lines accepted before the bad one are dropped, so a caller cannot send part of a damaged
        // program.
        r.Lines.clear();
        return r;
    }
    r.Valid = true;
    return r;
}

namespace {

// The caller must supply N * 32 bytes: 192 for six tables (24 blocks of 8), 128 for four (16
// blocks). Word 21, in bytes 42 and 43, becomes Y of point 5 in table 1, and word 29 becomes X of
// the same point.
template <size_t N>
void DecodeTables(const uint8_t* blocks, std::array<TMeteoTable, N>& tables, bool signedY) {
    for (size_t w = 0; w < N * 16; ++w) {
        const uint16_t v = static_cast<uint16_t>(blocks[2 * w] << 8 | blocks[2 * w + 1]);
        TMeteoTablePoint& p = tables[w / 16][w % 8];
        // With signedY the word 0xFFFE becomes -2, without it 65534. The step through int16_t is
        // what extends the sign.
        if (w % 16 < 8) p.Y = signedY ? static_cast<int32_t>(static_cast<int16_t>(v)) : static_cast<int32_t>(v);
        else p.X = static_cast<int32_t>(v);
    }
}

}  // namespace

void DecodeMeteoAdcTables(const uint8_t* blocks, std::array<TMeteoTable, 6>& tables) {
    DecodeTables(blocks, tables, false);
}

void DecodeResistanceTables(const uint8_t* blocks, std::array<TMeteoTable, 4>& tables) {
    DecodeTables(blocks, tables, true);
}

// ---- the thread -------------------------------------------------------------------------

class TLoadProgramThread : public TThread {
public:
    TLoadProgramThread(THeadStartup& owner, const TStartupSettings& settings) : o_(owner), settings_(settings) {}
    // The join belongs in this destructor: Execute uses members of this class, which would already
    // be gone by the time the base class destructor ran.
    ~TLoadProgramThread() override { TerminateAndWait(); }

    TStartupOutcome Outcome() const {
        std::lock_guard<std::mutex> lock(outcomeMutex_);
        return outcome_;
    }

protected:
    void Execute() override;

private:
    // Runs fn on the window thread and waits; nothing once the start-up is
    // asked to stop. A failing window-side call does not end the start-up.
    template <class F>
    void Sync(F&& fn) {
        // The counter goes up on the window thread just around fn, and its destructor takes it
        // down again even when fn throws. StopForConnect reads it to learn whether it was called
        // from inside such a call. Exceptions end here as log lines, so the next step still runs.
        try {
            o_.dispatcher_.Synchronize(CancelToken(), [&] {
                struct TCount {
                    std::atomic<int>& N;
                    explicit TCount(std::atomic<int>& n) : N(n) { ++N; }
                    ~TCount() { --N; }
                } count(o_.windowCalls_);
                fn();
            });
        } catch (const std::exception& e) {
            Log(std::string("head start-up: window call failed: ") + e.what());
        } catch (...) {
            Log("head start-up: window call failed");
        }
    }
    template <class Fn, class... A>
    void Show(const Fn& fn, const A&... args) {
        // An empty callback is skipped before the thread switch. Capturing the arguments by
        // reference works because Sync waits for the call.
        if (fn) Sync([&] { fn(args...); });
    }
    void Terminal(const std::string& key, const std::string& argument = {}) {
        Show(o_.Display.ShowTerminalLine, TStartupText{key, argument, {}});
    }
    void Status(const TStartupText& text) {
        // Kept even when no ShowStatus is set, since the last key becomes StatusKey of the
        // outcome.
        status_ = text.Key;
        Show(o_.Display.ShowStatus, text);
    }
    void Intro(const TStartupText& text) { Show(o_.Display.ShowIntroText, text); }
    void Error(const std::string& key, const std::string& argument = {}) {
        Show(o_.Display.ShowError, TStartupText{key, argument, {}}, std::string("ErrInfo"));
    }
    void SetProgress(int percent) {
        progress_ = percent;
        Show(o_.Display.SetProgress, percent);
    }
    void Log(const std::string& line) {
        if (!o_.Display.Log) return;
        try {
            o_.Display.Log(line);
        } catch (...) {}
    }
    // A missing or throwing sender counts as not sent. Ask and ReadTables ignore the result and
    // rely on their repeats.
    bool Send(int group, int command, int p1, int p2) {
        if (!o_.WyslijRamke) return false;
        try {
            return o_.WyslijRamke(group, command, p1, p2);
        } catch (...) {
            return false;
        }
    }
    void Sleep(int64_t ms) { o_.clock_.Sleep(ms); }

    int StepGreeting();
    bool LoadProgram();
    void Identify();
    bool Ask(int group, int command);
    bool AskChained(bool previous, int group, int command);
    // Reads one set of tables; the number of its blocks received.
    int ReadTables(int command, int blocks);
    void Finish();

    THeadStartup& o_;
    // A copy made at creation, so a run keeps the same values from beginning to end.
    const TStartupSettings settings_;
    bool programOk_ = false;
    bool identityOk_ = false;
    bool meteoTablesOk_ = false;
    bool sensorTablesOk_ = false;
    int progress_ = 0;
    std::string status_;
    mutable std::mutex outcomeMutex_;
    TStartupOutcome outcome_;
};

void TLoadProgramThread::Execute() {
    TLinkState& st = o_.state_;
    // Readiness is withdrawn before anything else, and the program state is zeroed so that
    // StepGreeting does not take a value from an earlier connection for a fresh greeting. Without
    // a link the steps are skipped and Finish reports failure, as all four result flags are still
    // false.
    o_.acquisition_.HeadReady.store(false);
    st.HeadProgramState.store(0);
    if (st.LinkConnected.load()) {
        int step = 0;
        while (!Terminated() && step >= 0) {
            if (step > 3) step = 0;
            switch (step) {
                case 0: step = StepGreeting(); break;
                case 1:
                    Status({"InfoOdczParamKal", {}, {}});
                    Identify();
                    if (identityOk_) {
                        step = 2;
                        // The fixed marks 50, 70, 85 and 100 are for a head that already runs its
                        // program; during a load the bar shows the percentage of bytes sent
                        // instead.
                        if (st.HeadProgramState.load() == 2) SetProgress(70);
                    } else {
                        step = -1;
                    }
                    break;
                case 2: {
                    Status({"InfoOdczTabKalMet", {}, {}});
                    const int got = ReadTables(cmd::kReadTableB, kMeteoTableBlocks);
                    meteoTablesOk_ = got == kMeteoTableBlocks;
                    if (meteoTablesOk_) {
                        // Decoded at once, under the lock, because the sensor tables read in the
                        // next step are taken from the same TableBlocks.
                        std::lock_guard<std::mutex> lock(st.ValuesLock);
                        DecodeMeteoAdcTables(st.TableBlocks.data(), st.MeteoAdcTables);
                    }
                    Terminal(meteoTablesOk_ ? "InfoKalMetOk" : "InfoKalMetErr",
                             meteoTablesOk_ ? "" : std::to_string(got));
                    if (meteoTablesOk_) {
                        step = 3;
                        if (st.HeadProgramState.load() == 2) SetProgress(85);
                    } else {
                        step = -1;
                    }
                    break;
                }
                case 3: {
                    Status({"InfoOdczTabKalSens", {}, {}});
                    const int got = ReadTables(cmd::kReadTableA, kSensorTableBlocks);
                    sensorTablesOk_ = got == kSensorTableBlocks;
                    if (sensorTablesOk_) {
                        std::lock_guard<std::mutex> lock(st.ValuesLock);
                        DecodeResistanceTables(st.TableBlocks.data(), st.MeteoResistanceTables);
                    }
                    Terminal(sensorTablesOk_ ? "InfoKalSensOk" : "InfoKalSensErr",
                             sensorTablesOk_ ? "" : std::to_string(got));
                    if (st.HeadProgramState.load() == 2) SetProgress(100);
                    step = -1;
                    break;
                }
                default: step = -1; break;
            }
            if (step >= 0 && !Terminated()) Sleep(kStartupStepPauseMs);
        }
    }
    Finish();
}

// Returns 1 when identification can follow and -1 to end the steps. State 1 is the boot loader,
// which needs a program; state 2 is a head already running one.
int TLoadProgramThread::StepGreeting() {
    TLinkState& st = o_.state_;
    for (int j = 0; j < kStartupAttempts; ++j) {
        if (j > 0) {
            const TStartupText text{"InfoLaczSys", {}, " (" + std::to_string(j) + ")"};
            Intro(text);
            Status(text);
        }
        // The mode is set and the event cleared before the reset; clearing it afterwards could
        // wipe out a greeting that came quickly.
        st.GreetingMode.store(true);
        st.LinkEvents[leGreeting].ResetEvent();
        Show(o_.Display.ResetHead);
        if (Terminated()) break;
        const int64_t wait = st.ChosenLinkKind.load() != lkUsb ? kGreetingWaitWirelessMs : kGreetingWaitUsbMs;
        // A timeout is not yet a failure: the polls below give the state up to 100 * 20 ms = 2 s
        // more to arrive.
        if (o_.clock_.WaitForEvent(st.LinkEvents[leGreeting], wait) == TWaitResult::wrSignaled) Sleep(kAfterGreetingMs);
        for (int i = 0; i < kStartupPolls && !Terminated(); ++i) {
            const uint8_t s = st.HeadProgramState.load();
            if (s == 1 || s == 2) break;
            Sleep(kStartupPollMs);
        }
        const uint8_t s = st.HeadProgramState.load();
        const int32_t serial = st.SerialNumber.load();
        // Serial 0 and 2 to 99999 can be loaded; 1, 100000 or a negative number leads to the
        // reconnect below.
        if (s == 1 && (serial == 0 || (serial >= 2 && serial <= kMaxLoadableSerial))) {
            Intro({"InfoTrwLad", {}, {}});
            Status({"InfoLadProgSys", {}, {}});
            break;
        }
        // State 2 needs no further attempt, and state 0 after the polls ends the attempts as well,
        // with programOk_ left false.
        if (s == 2 || s == 0) break;
        if (Terminated()) break;
        // A boot loader with a serial number no program file is made for:
        // the link is opened again and the head reset once more.
        Log("head start-up: boot loader reports serial number " + std::to_string(serial) + "; reconnecting");
        // Show returns only after the reconnect handler has finished, so the flag covers the whole
        // handler. RequestStop and StopForConnect return early while it is set; otherwise the
        // handler would end the very start-up that called it.
        o_.ownReconnect_.store(true);
        Show(o_.Display.ReconnectLink);
        o_.ownReconnect_.store(false);
    }
    if (Terminated()) return -1;

    programOk_ = false;
    int step = -1;
    // Read again, because the loop can also end by using up its attempts, the last one with a
    // reconnect.
    const uint8_t s = st.HeadProgramState.load();
    const int32_t serial = st.SerialNumber.load();
    if (s == 1 && (serial == 0 || (serial >= 2 && serial <= kMaxLoadableSerial))) {
        programOk_ = LoadProgram();
        step = 1;
    } else if (s == 2) {
        Terminal("InfoSysBezLadProg");
        Intro({"InfoTrwLad", {}, {}});
        SetProgress(50);
        programOk_ = true;
        step = 1;
    }
    if (!programOk_) {
        Intro({"ErrPolPrzerSysJestWyl", {}, {}});
        Error("ErrPolPrzerSysJestWyl");
        step = -1;
    }
    return step;
}

// Sends the program for the head's serial number to the boot loader, bypassing the send queue.
// Serial 1234 looks for Hex/SU1234.hex and then Hex/SU0.hex; serial 0 starts with SU0.hex and has
// no second choice.
bool TLoadProgramThread::LoadProgram() {
    const int32_t serial = o_.state_.SerialNumber.load();
    const std::string folder = o_.programFolder_ + kHeadProgramFolder;
    std::string fileName = folder + "SU" + std::to_string(serial) + ".hex";
    THeadProgramFile file = ReadHeadProgramFile(fileName);
    if (!file.Opened && serial != 0) {
        const std::string generic = folder + "SU0.hex";
        Log("head start-up: head program " + fileName + " cannot be opened; loading the generic " + generic);
        fileName = generic;
        file = ReadHeadProgramFile(fileName);
    }
    if (!file.Valid) {
        // Nothing has been sent: a damaged file never reaches the boot loader.
        Log("head start-up: head program " + fileName + " not loaded: " + file.Reason);
        Terminal("InfoLadProgErr", "0");
        Error("ErrBrakUszkPlik", fileName);
        return false;
    }
    Intro({"InfoDoZalXZnak", std::to_string(file.Size), {}});

    // The send thread stays off the wire while the raw lines go out.
    if (o_.PauseSending) o_.PauseSending();
    // Resuming from a destructor covers every return below, so a failed or stopped load does not
    // leave the send thread held.
    struct TResume {
        THeadStartup& o;
        ~TResume() {
            if (o.ResumeSending) o.ResumeSending();
        }
    } resume{o_};

    // Turns an exception from the port into false, so both kinds of failure take the same way out.
    auto write = [&](const std::string& bytes) {
        try {
            return o_.port_.WyslijDane(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
        } catch (...) {
            return false;
        }
    };
    if (!write("L")) {
        Log("head start-up: the load command could not be sent");
        return false;
    }
    uint64_t sent = 0;
    int lines = 0;
    int shown = -1;
    for (const std::string& line : file.Lines) {
        ++lines;
        if (Terminated() || !write(line)) {
            Terminal("InfoLadProgErr", std::to_string(lines));
            Error("ErrBladLadProg");
            return false;
        }
        // The two added bytes stand for the CR LF that ReadHeadProgramFile stripped. In a 9 byte
        // file with lines of 2 and 3 characters, sent goes 4, 9 and the bar 44, 100.
        sent += line.size() + 2;
        const int percent = static_cast<int>(Round(static_cast<double>(sent) / static_cast<double>(file.Size) * 100.0));
        // Each update waits for the window thread, so it is made only when the whole percentage
        // changes, not for every line.
        if (percent != shown) {
            shown = percent;
            SetProgress(percent);
        }
    }
    Terminal("InfoLadProgOk");
    const bool ok = sent == file.Size;
    Terminal("InfoLadProgKon");
    return ok;
}

// Sends the request up to 10 times and looks for the answer after each. With no reply this takes
// about 10 * (250 + 100 * 20) ms = 22.5 s. ReplyHandedOver is not cleared here, so a flag left set
// counts as the answer; AskChained clears it first.
bool TLoadProgramThread::Ask(int group, int command) {
    TLinkState& st = o_.state_;
    for (int t = 0; t < kStartupRequestTries && !Terminated(); ++t) {
        Send(group, command, 0, 0);
        Sleep(kStartupRequestSettleMs);
        for (int i = 0; i < kStartupPolls; ++i) {
            if (st.ReplyHandedOver.load()) return true;
            if (Terminated()) return false;
            Sleep(kStartupPollMs);
        }
    }
    return false;
}

// After a failed predecessor nothing is sent and false comes back at once. One silent request
// therefore costs one full timeout, not one for every request behind it.
bool TLoadProgramThread::AskChained(bool previous, int group, int command) {
    identityOk_ = false;
    o_.state_.ReplyHandedOver.store(false);
    if (!previous) return false;
    identityOk_ = Ask(group, command);
    return identityOk_;
}

void TLoadProgramThread::Identify() {
    // Each request gets its own terminal line, and those skipped after a failure are reported as
    // "Err" too.
    auto report = [&](bool ok, const char* key) { Terminal(std::string(key) + (ok ? "Ok" : "Err")); };
    bool ok = AskChained(true, kGroupMain, cmd::kIdentify);
    report(ok, "InfoNumSerSys");
    // ok carries only the latest result, while chain remembers whether any request so far has
    // failed. The last request is sent regardless of ok, so chain is needed to judge the whole.
    bool chain = ok;
    ok = AskChained(ok, kGroupMain, cmd::kVersion);
    chain = chain && ok;
    report(ok, "InfoNumWerProgSys");
    ok = AskChained(ok, kGroupService, cmd_service::kConverterSerial);
    chain = chain && ok;
    report(ok, "InfoNumSerADC");
    ok = AskChained(ok, kGroupService, cmd_service::kConverterVersion);
    chain = chain && ok;
    report(ok, "InfoNumWerADC");
    ok = AskChained(ok, kGroupTables, cmd_tables::kProcessorVersion);
    chain = chain && ok;
    // The values travel as scaled integers: a coefficient of 0.0000117 is sent as 1170 and 20.0
    // degrees as 2000. No answer is waited for.
    if (ok && o_.state_.ZnrHead.load()) {
        Send(kGroupService, cmd_service::kExpansionCoefficient,
             static_cast<int>(Round(settings_.MaterialCoefficient * 1e8)), 0);
        Send(kGroupService, cmd_service::kReferenceTemperature,
             static_cast<int>(Round(settings_.ReferenceTemperature * 100.0)), 0);
    }
    report(ok, "InfoNumWerDSP");
    ok = AskChained(ok, kGroupService, cmd_service::kWavelengthAndOffsets);
    chain = chain && ok;
    report(ok, "InfoLambXYOff");
    ok = AskChained(ok, kGroupService, cmd_service::kXyzCalibration);
    chain = chain && ok;
    report(ok, "InfoXYZKal");
    ok = AskChained(ok, kGroupService, cmd_service::kIndicatorLimits);
    chain = chain && ok;
    report(ok, "InfoZakrPozSyg");
    if (ok) {
        ok = AskChained(true, kGroupService, cmd_service::kBeamScale);
    } else {
        identityOk_ = false;
    }
    chain = chain && ok;
    report(ok, "InfoXYKal");
    // The flag is not cleared here: a set flag from the beam scale answers it
    // at the first look.
    identityOk_ = Ask(kGroupMain, cmd::kRead24BitValue);
    report(identityOk_, "InfoKalGlow");
    // A head that left part of its identification unanswered has not been
    // identified, even when it answers this last request: its wavelength and
    // calibration values would be missing from every reading.
    if (!chain) {
        if (identityOk_) Log("head start-up: identification incomplete; the head is not used");
        identityOk_ = false;
    }
}

// Success means a result equal to blocks; a smaller number is what the caller shows in its error
// line.
int TLoadProgramThread::ReadTables(int command, int blocks) {
    TLinkState& st = o_.state_;
    auto received = [&] {
        std::lock_guard<std::mutex> lock(st.ValuesLock);
        int n = 0;
        for (int b = 0; b < blocks; ++b)
            if (st.ReplyProcessed[static_cast<size_t>(b)]) ++n;
        return n;
    };
    {
        std::lock_guard<std::mutex> lock(st.ValuesLock);
        // Cleared once before the first try and not between tries, so blocks missing from one
        // answer can be filled in by the next.
        for (int b = 0; b < kTableFlagsCleared; ++b) st.ReplyProcessed[static_cast<size_t>(b)] = false;
    }
    for (int t = 0; t < kStartupRequestTries && !Terminated(); ++t) {
        Send(kGroupMain, command, 0, 0);
        Sleep(kStartupRequestSettleMs);
        for (int i = 0; i < kStartupPolls; ++i) {
            if (received() == blocks) return blocks;
            // Leaves only the polling; the outer loop then sees the stop request, and the blocks
            // received so far are still counted.
            if (Terminated()) break;
            Sleep(kStartupPollMs);
        }
    }
    return received();
}

void TLoadProgramThread::Finish() {
    TLinkState& st = o_.state_;
    // All four parts are required, so a head with its program but without complete tables stays
    // not ready.
    const bool ready = programOk_ && meteoTablesOk_ && sensorTablesOk_ && identityOk_;
    o_.acquisition_.HeadReady.store(ready);
    if (!ready) {
        const uint8_t s = st.HeadProgramState.load();
        // A failed program step has already shown its own message in StepGreeting; this one is for
        // a running program whose identification or tables failed.
        if ((s == 1 || s == 2) && programOk_) {
            Terminal("ErrBladOdczDanKal");
            Error("ErrBladOdczDanKal");
        }
    }
    Status({ready ? "InfoSysOk" : "InfoSysErr", {}, {}});
    Show(o_.Display.EndConfigurationConnect);
    {
        std::lock_guard<std::mutex> lock(outcomeMutex_);
        outcome_.ProgramOk = programOk_;
        outcome_.IdentityOk = identityOk_;
        outcome_.MeteoTablesOk = meteoTablesOk_;
        outcome_.SensorTablesOk = sensorTablesOk_;
        outcome_.Progress = progress_;
        outcome_.StatusKey = status_;
    }

    // The end on the window thread, also after a stop request: the page
    // change and, the first time, the file named on the command line.
    std::string file;
    {
        // Outcome() takes outcomeMutex_ while mutex_ is held, so code holding outcomeMutex_ must
        // not go on to take mutex_. The swap empties commandLineFile_ in the same locked step,
        // which makes the file a one-time job whether or not the head became ready.
        std::lock_guard<std::mutex> lock(o_.mutex_);
        o_.outcome_ = Outcome();
        file.swap(o_.commandLineFile_);
    }
    std::string fullPath;
    TMeasurementFileMode mode = TMeasurementFileMode::None;
    if (!file.empty()) {
        mode = MeasurementFileModeOf(file);
        std::error_code ec;
        const auto abs = std::filesystem::absolute(file, ec);
        // With "/work" as the current folder, "a/../b.dt2" becomes "/work/b.dt2". If the absolute
        // path cannot be formed, the name is used as given.
        fullPath = ec ? file : abs.lexically_normal().string();
        if (mode == TMeasurementFileMode::None) Log("head start-up: " + file + " is not a measurement file");
    }
    auto ended = o_.Display.StartupEnded;
    auto open = mode != TMeasurementFileMode::None ? o_.OpenMeasurementFile : TOpenMeasurementFile{};
    auto log = o_.Display.Log;
    if (!ended && !open) return;
    // Posted without waiting, so the call may run after this thread object is gone; it captures
    // copies and not this. Unlike the calls made through Sync it carries no cancel token.
    o_.dispatcher_.Post([ended, open, mode, fullPath, log] {
        if (ended) ended();
        if (open && !open(mode, fullPath) && log) log("head start-up: " + fullPath + " could not be read");
    });
}

// ---- the owner ----------------------------------------------------------------------------

namespace {
std::string IncludeSlash(std::string dir) {
    // "/opt/app" becomes "/opt/app/". An empty folder stays empty, which makes the program path
    // relative to the current folder and not to the root.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}
}  // namespace

THeadStartup::THeadStartup(TLinkState& state, TAcquisitionState& acquisition, ILinkPort& port, IClock& clock,
                           IDispatcher& dispatcher, std::string programFolder)
    : state_(state),
      acquisition_(acquisition),
      port_(port),
      clock_(clock),
      dispatcher_(dispatcher),
      programFolder_(IncludeSlash(std::move(programFolder))) {}

// The thread works through a reference to this object, so it must have ended before the members
// are destroyed.
THeadStartup::~THeadStartup() { Stop(); }

void THeadStartup::SetCommandLineFile(std::string fileName) {
    std::lock_guard<std::mutex> lock(mutex_);
    commandLineFile_ = std::move(fileName);
}

bool THeadStartup::Start(const TStartupSettings& settings) {
    std::shared_ptr<TLoadProgramThread> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A start-up still under way counts as success; its settings stay as they were and the new
        // ones are not used.
        if (thread_ && !thread_->Finished()) return true;
        old = std::move(thread_);
    }
    try {
        // Joined outside the lock, because the old thread may need mutex_ to get through Finish.
        if (old) old->WaitFor();
        auto thread = std::make_shared<TLoadProgramThread>(*this, settings);
        // Declared after thread, so if Start throws the lock is released first and the thread
        // object is destroyed, with its join, without holding mutex_. thread_ is set only after a
        // successful start.
        std::lock_guard<std::mutex> lock(mutex_);
        thread->Start();
        thread_ = std::move(thread);
        return true;
    } catch (...) {
        return false;
    }
}

void THeadStartup::RequestStop() {
    if (ownReconnect_.load()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (thread_) thread_->Terminate();
}

void THeadStartup::Stop() {
    std::shared_ptr<TLoadProgramThread> thread;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The copied pointer keeps the thread object alive during the wait, even if Start replaces
        // thread_ meanwhile. thread_ itself is kept, and Running tells by Finished() that it has
        // ended.
        thread = thread_;
    }
    if (!thread) return;
    thread->Terminate();
    thread->WaitFor();
}

void THeadStartup::StopForConnect() {
    if (ownReconnect_.load()) return;
    // Inside one of the thread's window calls a join would block for good: the thread waits for
    // this call to return, and this call would wait for the thread.
    if (windowCalls_.load() > 0) {
        RequestStop();
        return;
    }
    Stop();
}

bool THeadStartup::Running() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return thread_ && thread_->Started() && !thread_->Finished();
}

bool THeadStartup::WaitForEnd(int64_t timeoutMs) const {
    std::shared_ptr<TLoadProgramThread> thread;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        thread = thread_;
    }
    // With no start-up made yet there is nothing to wait for, and the answer is true. The wait
    // runs outside mutex_ so that Finish can complete.
    return !thread || thread->WaitFor(timeoutMs);
}

TStartupOutcome THeadStartup::LastOutcome() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return outcome_;
}

}  // namespace qmx
