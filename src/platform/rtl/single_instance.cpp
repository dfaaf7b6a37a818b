/*
 * Picks a lock folder, opens the lock file in it and takes a non-blocking flock, keeping the
 * descriptor in fd_ as the only sign that the lock is held. The constructor settles the paths, and
 * TryAcquire creates, opens and locks. A folder in the shared temporary place goes through
 * OpenPrivateFolder first, and the file is then opened relative to the checked folder. A failed
 * TryAcquire leaves fd_ at -1, so it can be called again.
 */
#include "platform/rtl/single_instance.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/files.h"

namespace qmx {

namespace {

std::string AbsoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    // A relative path counts as unset: it would tie the lock to the current folder, and two copies
    // could lock different files.
    if (!v || v[0] != '/') return {};
    return v;
}

}  // namespace

std::string TSingleInstance::DefaultLockFolder(bool* isPrivate) {
    if (isPrivate) *isPrivate = false;
    std::string runtime = AbsoluteEnv("XDG_RUNTIME_DIR");
    if (!runtime.empty() && DirectoryExists(runtime)) return IncludeTrailingPathDelimiter(runtime) + "qmx/";
    std::string data = AbsoluteEnv("XDG_DATA_HOME");
    if (!data.empty()) return IncludeTrailingPathDelimiter(data) + "qmx/";
    std::string home = AbsoluteEnv("HOME");
    if (!home.empty()) return IncludeTrailingPathDelimiter(home) + ".local/share/qmx/";
    // A shared folder: anyone could have made the name first.
    if (isPrivate) *isPrivate = true;
    std::string temp = AbsoluteEnv("TMPDIR");
    if (temp.empty()) temp = "/tmp";
    // With uid 1000 and no TMPDIR this gives "/tmp/qmx-1000/".
    return IncludeTrailingPathDelimiter(temp) + "qmx-" + std::to_string(::geteuid()) + "/";
}

TSingleInstance::TSingleInstance(std::string folder) {
    // private_ can only become true here, so a folder named by the caller skips the ownership and
    // mode checks.
    folder_ = IncludeTrailingPathDelimiter(folder.empty() ? DefaultLockFolder(&private_) : folder);
    fileName_ = folder_ + kSingleInstanceName + ".lock";
}

int TSingleInstance::OpenPrivateFolder() {
    // The trailing delimiter must go: with it, open would follow a symlink in spite of O_NOFOLLOW.
    const std::string dir = folder_.substr(0, folder_.size() - 1);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error_ = "Cannot create the lock folder \"" + dir + "\": " + std::strerror(errno);
        return -1;
    }
    // Checked on the open folder, so the name cannot be swapped in between.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dfd < 0) {
        error_ =
            "The lock folder \"" + dir + "\" is not a folder of its own: " + std::strerror(errno) + "; it is not used";
        return -1;
    }
    struct stat st {};
    if (::fstat(dfd, &st) != 0) {
        error_ = "Cannot check the lock folder \"" + dir + "\": " + std::strerror(errno);
    } else if (st.st_uid != ::geteuid()) {
        error_ = "The lock folder \"" + dir + "\" belongs to another user (uid " + std::to_string(st.st_uid) +
            "); it is not used";
    } else if ((st.st_mode & 077) != 0) {
        // Any group or other bit refuses the folder: 0750 & 077 is 050, while 0700 gives 0.
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        error_ = "The lock folder \"" + dir + "\" is open to other users (mode " + mode + "); it is not used";
    } else {
        return dfd;
    }
    ::close(dfd);
    return -1;
}

TSingleInstance::~TSingleInstance() { Release(); }

void TSingleInstance::Release() {
    if (fd_ >= 0) {
        ::close(fd_);  // drops the flock
        fd_ = -1;
    }
}

TSingleInstance::TResult TSingleInstance::TryAcquire() {
    if (fd_ >= 0) return TResult::Acquired;
    error_.clear();
    // O_NOFOLLOW: a symlink planted at the lock name must not redirect the
    // truncation below to another file.
    constexpr int kFlags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    int fd;
    if (private_) {
        const int dfd = OpenPrivateFolder();
        if (dfd < 0) return TResult::Error;
        fd = ::openat(dfd, ExtractFileName(fileName_).c_str(), kFlags, 0600);
        // close may overwrite errno, which the error text below still needs.
        const int err = errno;
        ::close(dfd);
        errno = err;
    } else {
        ForceDirectories(folder_);
        fd = ::open(fileName_.c_str(), kFlags, 0600);
    }
    if (fd < 0) {
        error_ = "Cannot open \"" + fileName_ + "\": " + std::strerror(errno);
        return TResult::Error;
    }
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK. The lock belongs to the open file
    // description, so a second object in this same process is refused too.
    int rc;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return TResult::AlreadyRunning;
        error_ = "Cannot lock \"" + fileName_ + "\": " + std::strerror(err);
        return TResult::Error;
    }
    // Ours now: replace whatever pid a crashed holder left.
    std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
    // Emptied first, since a shorter pid would leave old digits behind: "99\n" over "12345\n"
    // reads "99\n45\n". A failure here does not affect the lock.
    if (::ftruncate(fd, 0) == 0) {
        ssize_t ignored = ::pwrite(fd, pid.data(), pid.size(), 0);
        (void)ignored;
    }
    fd_ = fd;
    return TResult::Acquired;
}

long TSingleInstance::ReadOwnerPid(const std::string& lockFileName) {
    int fd = ::open(lockFileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return 0;
    char buf[32] = {};
    // One byte is held back so that the text stays null-terminated for strtol. An empty or
    // non-numeric file gives 0.
    ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) return 0;
    char* end = nullptr;
    long v = std::strtol(buf, &end, 10);
    return (end != buf && v > 0) ? v : 0;
}

}  // namespace qmx
