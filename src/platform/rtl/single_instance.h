// One running copy per user: an advisory lock on a file in the per-user
// runtime folder.
#pragma once

#include <string>

namespace qmx {

// The refusal shown when a copy already runs. The texts stay as they are in
// every language: they are shown before any language file is read.
inline constexpr const char* kAlreadyRunningKey = "ErrProgramJuzUruchomiony";
inline constexpr const char* kAlreadyRunningText = "QMX Software is already running!";
inline constexpr const char* kAlreadyRunningCaptionKey = "ErrProgramJuzUruchomionyCap";
inline constexpr const char* kAlreadyRunningCaption = "Error";

// Name of the lock (and of its file, with ".lock").
inline constexpr const char* kSingleInstanceName = "QMX_Software_6";

// The lock is flock() on "<folder>/QMX_Software_6.lock". The kernel drops a
// flock when its holder's last descriptor closes, also when the process
// crashes or is killed, so a lock file left behind by a dead copy is never
// "held": the next start simply takes it. The holder's pid is written into the
// file for diagnosis only; it is never trusted for the decision (pids are
// reused).
class TSingleInstance {
public:
    // The program refuses to start only on AlreadyRunning; on Error (no
    // usable lock folder) it runs unguarded rather than not at all.
    enum class TResult {
        Acquired,  // this object now holds the lock
        AlreadyRunning,  // another open file description holds it
        Error  // the lock file could not be opened or locked
    };

    // folder: where the lock file lives (created when missing). Empty: the
    // default of DefaultLockFolder(), checked as a private folder when it is
    // the temporary one.
    explicit TSingleInstance(std::string folder = {});
    ~TSingleInstance();  // releases the lock (the file stays)
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    TResult TryAcquire();
    bool Held() const { return fd_ >= 0; }
    void Release();
    const std::string& LockFileName() const { return fileName_; }
    // The error text of the last TryAcquire() that returned Error.
    const std::string& ErrorText() const { return error_; }

    // The pid written by the holder, or 0 when none can be read.
    static long ReadOwnerPid(const std::string& lockFileName);
    // $XDG_RUNTIME_DIR/qmx when that is an absolute, existing folder, else the
    // per-user data folder ($XDG_DATA_HOME/qmx or ~/.local/share/qmx). With
    // none of them: "qmx-<uid>" in the temporary folder ($TMPDIR or /tmp),
    // never the shared folder itself; *isPrivate tells that case.
    static std::string DefaultLockFolder(bool* isPrivate = nullptr);

private:
    // The private folder: created with mode 0700, and used only when it is a
    // real folder of ours that nobody else may enter. Returns the open
    // folder, or -1 with error_ set.
    int OpenPrivateFolder();

    std::string folder_;
    bool private_ = false;
    std::string fileName_;
    std::string error_;
    int fd_ = -1;
};

}  // namespace qmx
