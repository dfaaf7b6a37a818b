// The head start-up: after a connection the head is reset and its greeting
// read, its program loaded when only the boot loader answers, its identity
// and calibration values asked for, and the meteo and sensor calibration
// tables fetched. Runs on its own thread (one at most); every window-side
// effect goes through IDispatcher::Synchronize with the thread's cancel
// token. At its end the measurement file named on the command line is opened
// on the window thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "link/link_state.h"
#include "platform/rtl/threads.h"

namespace qmx {

class IDispatcher;
class TAcquisitionState;

// Reset and greeting attempts.
inline constexpr int kStartupAttempts = 5;
inline constexpr int64_t kGreetingWaitUsbMs = 1000;
inline constexpr int64_t kGreetingWaitWirelessMs = 5000;
inline constexpr int64_t kAfterGreetingMs = 20;
// Polls of a state or flag: every 20 ms, at most 100 times.
inline constexpr int64_t kStartupPollMs = 20;
inline constexpr int kStartupPolls = 100;
// A request is sent at most 10 times; its answer is looked for 250 ms after each.
inline constexpr int kStartupRequestTries = 10;
inline constexpr int64_t kStartupRequestSettleMs = 250;
// Pause between the steps of the start-up.
inline constexpr int64_t kStartupStepPauseMs = 200;
// Table blocks of 8 bytes: meteo tables 24 (six tables), sensor tables 16
// (four tables); the block flags cleared before a read.
inline constexpr int kMeteoTableBlocks = 24;
inline constexpr int kSensorTableBlocks = 16;
inline constexpr int kTableFlagsCleared = 42;
// Serial numbers the boot loader may report for a head whose program is
// loaded (0 and 2..99999).
inline constexpr int32_t kMaxLoadableSerial = 99999;
// Head program files: "SU" + serial + ".hex" in this folder of the program
// folder; lines of at most 255 characters, each ending in CR LF.
inline constexpr char kHeadProgramFolder[] = "Hex/";
inline constexpr size_t kMaxHeadProgramLine = 255;
// A program file beyond this size is not a head program.
inline constexpr uint64_t kMaxHeadProgramBytes = 16u * 1024u * 1024u;

// A text for the window: the text of a language key (a format with one
// argument when Argument is given) followed by Suffix.
struct TStartupText {
    std::string Key;
    std::string Argument;  // "" = none
    std::string Suffix;
    bool operator==(const TStartupText&) const = default;
};

// The page a measurement file opens on, by its extension (letter case ignored).
enum class TMeasurementFileMode {
    None,  // not a measurement file
    Positioning,  // .dt2
    Velocity,  // .dt3
    Straightness,  // .dt4
    FlatnessMap,  // .dt5
    Squareness,  // .dt6
    Fft,  // .dt7
    Parallelism,  // .dt8
    Dynamic,  // .dt10
    Rotary,  // .dt11
};
TMeasurementFileMode MeasurementFileModeOf(std::string_view fileName);

// The mode pages' side (window thread): presses the mode's menu button and
// runs the page's file reader with the full path; false when reading failed.
using TOpenMeasurementFile = std::function<bool(TMeasurementFileMode mode, const std::string& fullPath)>;

// A head program file read and checked before anything is sent.
struct THeadProgramFile {
    bool Opened = false;  // the file could be read
    bool Valid = false;  // every line checked; Lines and Size usable
    std::vector<std::string> Lines;  // without their CR LF
    uint64_t Size = 0;  // bytes of the file
    int BadLine = 0;  // 1-based line that failed, 0 = none
    std::string Reason;  // why it failed (for the log)
};
// Reads a head program. It is valid when it is not empty and every line has
// at most kMaxHeadProgramLine characters and ends in CR LF (so the bytes sent,
// each line plus two, add up to the size).
THeadProgramFile ReadHeadProgramFile(const std::string& fileName);

// The calibration tables from the table blocks: word w (big-endian, bytes 2w
// and 2w + 1) goes to table w / 16, point w % 8, into Y for w % 16 below 8
// and into X otherwise. Meteo tables: 96 words, unsigned. Sensor tables: 64
// words, Y signed 16-bit, X unsigned.
void DecodeMeteoAdcTables(const uint8_t* blocks, std::array<TMeteoTable, 6>& tables);
void DecodeResistanceTables(const uint8_t* blocks, std::array<TMeteoTable, 4>& tables);

// Window-side effects; each runs on the window thread through a synchronized
// call (withdrawn once the start-up is asked to stop). Empty = nothing.
struct TStartupDisplay {
    // The status line (the intro page's status text).
    std::function<void(const TStartupText&)> ShowStatus;
    // The splash screen's / intro page's text field.
    std::function<void(const TStartupText&)> ShowIntroText;
    // The intro page's and service page's progress bars and, when the
    // configuration dialog exists, its two connection progress bars.
    std::function<void(int percent)> SetProgress;
    // A message box with the error icon.
    std::function<void(const TStartupText& text, const std::string& captionKey)> ShowError;
    // A line of the service page's terminal.
    std::function<void(const TStartupText&)> ShowTerminalLine;
    // The reset button's handler (resets the head).
    std::function<void()> ResetHead;
    // The disconnect and connect buttons' handlers. A RequestStop() made by
    // the connect handler meanwhile is ignored: the start-up goes on with its
    // next attempt.
    std::function<void()> ReconnectLink;
    // At the end, when the configuration dialog exists: its apply button
    // enabled, its connection-state button disabled.
    std::function<void()> EndConfigurationConnect;
    // Posted to the window thread when the start-up has ended: the page
    // change away from the intro page (before the command-line file opens).
    std::function<void()> StartupEnded;
    // The program log; called on the start-up thread, must be thread-safe.
    std::function<void(const std::string&)> Log;
};

// Values the start-up sends to a second-line head.
struct TStartupSettings {
    double MaterialCoefficient = 0.0;  // expansion coefficient in use, 1/K
    double ReferenceTemperature = 20.0;  // "Temperature_Ref", degrees C
};

// What the last start-up found.
struct TStartupOutcome {
    bool ProgramOk = false;  // the head runs its program
    bool IdentityOk = false;  // the identification was answered
    bool MeteoTablesOk = false;
    bool SensorTablesOk = false;
    int Progress = 0;
    std::string StatusKey;  // "InfoSysOk" / "InfoSysErr"
};

class TLoadProgramThread;

// Owns the start-up thread.
class THeadStartup {
public:
    // port: the raw byte path for the program load (the connection).
    // programFolder: the folder of the executable, with a trailing '/'.
    THeadStartup(TLinkState& state, TAcquisitionState& acquisition, ILinkPort& port, IClock& clock,
                 IDispatcher& dispatcher, std::string programFolder);
    ~THeadStartup();
    THeadStartup(const THeadStartup&) = delete;
    THeadStartup& operator=(const THeadStartup&) = delete;

    // Set before Start().
    // Queues a command frame (the send thread's WyslijRamke).
    std::function<bool(int group, int command, int p1, int p2)> WyslijRamke;
    // Hold and release the send thread around the raw program load.
    std::function<void()> PauseSending;
    std::function<void()> ResumeSending;
    TStartupDisplay Display;
    TOpenMeasurementFile OpenMeasurementFile;

    // The first command-line argument. It is opened once, when the first
    // start-up ends; later start-ups (the start-up button, the reconnect
    // timer) do not open it again over the operator's work.
    void SetCommandLineFile(std::string fileName);

    // Starts the start-up unless one runs; false when the thread could not
    // be created.
    bool Start(const TStartupSettings& settings = {});
    // Asks a running start-up to end (the connect button); does not wait.
    void RequestStop();
    // Asks it to end and joins it. Not from inside a Display callback.
    void Stop();
    // The connect button: a start-up still finishing would make the next
    // Start() start nothing, so it is ended and joined first. Not for the
    // thread's own reconnect (it goes on with its next attempt); from inside
    // another of its window calls it can only be asked to end.
    void StopForConnect();
    bool Running() const;
    // Waits up to timeoutMs (real time) for the start-up to end.
    bool WaitForEnd(int64_t timeoutMs) const;
    TStartupOutcome LastOutcome() const;

private:
    friend class TLoadProgramThread;

    TLinkState& state_;
    TAcquisitionState& acquisition_;
    ILinkPort& port_;
    IClock& clock_;
    IDispatcher& dispatcher_;
    std::string programFolder_;

    mutable std::mutex mutex_;  // guards thread_, commandLineFile_, outcome_
    std::shared_ptr<TLoadProgramThread> thread_;
    std::string commandLineFile_;
    TStartupOutcome outcome_;
    // The thread runs its own reconnect: stop requests are not for it.
    std::atomic<bool> ownReconnect_{false};
    // A window call of the thread is running: joining it now would wait for
    // ourselves.
    std::atomic<int> windowCalls_{0};
};

}  // namespace qmx
