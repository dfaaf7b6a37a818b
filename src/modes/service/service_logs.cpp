/*
 * Gathers log lines in memory and lets one thread carry them to disk, so a caller of Append waits
 * for no file write. Append encodes a line into its log's pending buffer, WriterLoop swaps the
 * buffers out and writes them, and Flush waits until both are empty and no batch is in hand.
 * mutex_ guards the buffers and flags, fileMutex_ the streams; no thread holds both at once.
 */
#include "modes/service/service_logs.h"

#include <utility>

#include "platform/rtl/encoding.h"
#include "platform/rtl/streams.h"

namespace qmx {

void AppendUtf16LELine(std::string& out, const std::string& utf8Line) {
    bool ascii = true;
    for (const char c : utf8Line)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        const size_t at = out.size();
        // ASCII text needs no conversion: each byte gets a zero high byte, so "A" becomes 41 00.
        out.resize(at + 2 * utf8Line.size());
        char* p = out.data() + at;
        for (const char c : utf8Line) {
            *p++ = c;
            *p++ = 0;
        }
    } else {
        out += Utf8ToUtf16LEBytes(utf8Line);
    }
    // The explicit length keeps the zero bytes; without it the append would stop at the first one.
    out.append("\r\0\n\0", 4);
}

TMonitorLogs::TMonitorLogs() = default;

TMonitorLogs::~TMonitorLogs() {
    // Close still needs the writer to empty the buffers, so the thread is stopped after it; a
    // std::thread destroyed while joinable would end the program.
    Close();
    StopWriter();
}

void TMonitorLogs::StartWriter() {
    if (writer_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
    }
    writer_ = std::thread([this] { WriterLoop(); });
}

void TMonitorLogs::StopWriter() {
    if (!writer_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    work_.notify_all();
    writer_.join();
}

bool TMonitorLogs::Open(const std::string& folder) {
    Close();
    const std::array<std::string, 2> names{folder + kSentLogName, folder + kReceivedLogName};
    // The streams are held locally until both exist: if the second fails, the first is closed on
    // return and no member is set.
    std::array<std::unique_ptr<TFileStream>, 2> files;
    try {
        // Out first, as the monitor always opened them.
        for (size_t k = 0; k < 2; ++k) files[k] = std::make_unique<TFileStream>(names[k], TFileMode::fmCreate);
    } catch (...) {
        return false;
    }
    StartWriter();
    {
        // The streams go in before open_ turns true, since WriterLoop discards a batch whose
        // stream is missing.
        std::lock_guard fileLock(fileMutex_);
        files_ = std::move(files);
    }
    std::lock_guard lock(mutex_);
    names_ = names;
    open_ = {true, true};
    return true;
}

void TMonitorLogs::Close() {
    {
        std::lock_guard lock(mutex_);
        // Nothing new is taken from here on; what is pending still goes out.
        open_ = {false, false};
    }
    Flush();
    std::lock_guard fileLock(fileMutex_);
    for (auto& f : files_) f.reset();
}

bool TMonitorLogs::IsOpen(TMonitorLog log) const {
    std::lock_guard lock(mutex_);
    return open_[static_cast<size_t>(log)];
}

std::string TMonitorLogs::FileName(TMonitorLog log) const {
    std::lock_guard lock(mutex_);
    return names_[static_cast<size_t>(log)];
}

uint64_t TMonitorLogs::LinesWritten() const {
    std::lock_guard lock(mutex_);
    return written_;
}

void TMonitorLogs::Append(TMonitorLog log, const std::string& line) {
    const size_t k = static_cast<size_t>(log);
    bool wake;
    {
        std::lock_guard lock(mutex_);
        if (!open_[k]) return;
        // Wakes the writer on the step from idle to pending; a busy writer checks the buffers
        // again before it waits.
        wake = pending_[0].empty() && pending_[1].empty() && !busy_;
        AppendUtf16LELine(pending_[k], line);
        ++pendingLines_[k];
    }
    if (wake) work_.notify_one();
}

void TMonitorLogs::Flush() {
    std::unique_lock lock(mutex_);
    if (!writer_.joinable()) return;
    work_.notify_one();
    idle_.wait(lock, [this] { return pending_[0].empty() && pending_[1].empty() && !busy_; });
}

void TMonitorLogs::WriterLoop() {
    std::array<std::string, 2> batch;
    std::array<uint64_t, 2> lines{};
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stop_ || !pending_[0].empty() || !pending_[1].empty(); });
        if (pending_[0].empty() && pending_[1].empty()) {
            if (stop_) return;
            continue;
        }
        for (size_t k = 0; k < 2; ++k) {
            batch[k].clear();
            batch[k].swap(pending_[k]);  // the emptied buffer keeps its capacity for the producers
            lines[k] = pendingLines_[k];
            pendingLines_[k] = 0;
        }
        // Set before the lock is released: the buffers are empty now, and without the flag Flush
        // could return during the write.
        busy_ = true;
        lock.unlock();
        std::array<bool, 2> failed{};
        uint64_t done = 0;
        {
            std::lock_guard fileLock(fileMutex_);
            for (size_t k = 0; k < 2; ++k) {
                if (batch[k].empty() || !files_[k]) continue;
                try {
                    files_[k]->WriteBuffer(batch[k].data(), batch[k].size());
                    done += lines[k];
                } catch (...) {
                    // This log is dropped; the other one stays.
                    files_[k].reset();
                    failed[k] = true;
                }
            }
        }
        lock.lock();
        // Lines taken in while the failing write ran are dropped along with their log.
        for (size_t k = 0; k < 2; ++k)
            if (failed[k]) {
                open_[k] = false;
                pending_[k].clear();
                pendingLines_[k] = 0;
            }
        written_ += done;
        busy_ = false;
        if (pending_[0].empty() && pending_[1].empty()) idle_.notify_all();
    }
}

}  // namespace qmx
