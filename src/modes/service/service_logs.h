// The frame monitor's two logs: "out.xor" (sent frames) and "in.xor"
// (received frames). Any thread hands a line in; one writer thread owns the
// files and writes what was handed in, so switching the monitor off while
// the send or receive thread logs never frees a file in use.
//
// Format: each line as UTF-16 little-endian code units (no byte-order mark),
// ended by CR LF. Opening empties both logs.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace qmx {

class TFileStream;

inline constexpr const char* kSentLogName = "out.xor";
inline constexpr const char* kReceivedLogName = "in.xor";

enum class TMonitorLog : uint8_t { Sent = 0, Received = 1 };

class TMonitorLogs {
public:
    TMonitorLogs();
    ~TMonitorLogs();
    TMonitorLogs(const TMonitorLogs&) = delete;
    TMonitorLogs& operator=(const TMonitorLogs&) = delete;

    // Window thread. Closes open logs, then creates both in folder (with its
    // trailing '/'), out first. False when either cannot be created: then
    // neither is open.
    bool Open(const std::string& folder);
    // Window thread. Writes what was handed in before the call, then closes
    // and forgets both; lines handed in afterwards are dropped.
    void Close();
    bool IsOpen(TMonitorLog log) const;
    std::string FileName(TMonitorLog log) const;

    // Any thread; nothing when that log is not open. They check no monitor
    // flag: the callers do. A write error closes that log only.
    void LogSentFrame(const std::string& line) { Append(TMonitorLog::Sent, line); }
    void LogReceivedFrame(const std::string& line) { Append(TMonitorLog::Received, line); }
    void Append(TMonitorLog log, const std::string& line);

    // Returns once every line handed in before the call is on its file.
    void Flush();

    // Lines written and lines dropped because their log had closed on an error.
    uint64_t LinesWritten() const;

private:
    void WriterLoop();
    void StartWriter();
    void StopWriter();

    mutable std::mutex mutex_;  // pending_, open_, names_, busy_, stop_
    std::condition_variable work_;  // lines pending or stop
    std::condition_variable idle_;  // the writer has written everything
    std::array<std::string, 2> pending_;  // encoded bytes waiting for the writer
    std::array<uint64_t, 2> pendingLines_{};
    std::array<bool, 2> open_{};
    std::array<std::string, 2> names_;
    bool busy_ = false;
    bool stop_ = false;
    uint64_t written_ = 0;

    std::mutex fileMutex_;  // files_: the writer and Open/Close
    std::array<std::unique_ptr<TFileStream>, 2> files_;
    std::thread writer_;
};

// Appends a line's UTF-16LE bytes and CR LF to out (ASCII without a detour).
void AppendUtf16LELine(std::string& out, const std::string& utf8Line);

}  // namespace qmx
