#include "platform/rtl/single_instance.h"

#include <cerrno>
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
    if (!v || v[0] != '/') return {};
    return v;
}

}  // namespace

std::string TSingleInstance::DefaultLockFolder() {
    std::string runtime = AbsoluteEnv("XDG_RUNTIME_DIR");
    if (!runtime.empty() && DirectoryExists(runtime)) return IncludeTrailingPathDelimiter(runtime) + "qmx/";
    std::string data = AbsoluteEnv("XDG_DATA_HOME");
    if (!data.empty()) return IncludeTrailingPathDelimiter(data) + "qmx/";
    std::string home = AbsoluteEnv("HOME");
    if (!home.empty()) return IncludeTrailingPathDelimiter(home) + ".local/share/qmx/";
    return "/tmp/qmx-" + std::to_string(::getuid()) + "/";
}

TSingleInstance::TSingleInstance(std::string folder)
    : folder_(IncludeTrailingPathDelimiter(folder.empty() ? DefaultLockFolder() : folder)) {
    fileName_ = folder_ + kSingleInstanceName + ".lock";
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
    ForceDirectories(folder_);
    // O_NOFOLLOW: a symlink planted at the lock name must not redirect the
    // truncation below to another file.
    int fd = ::open(fileName_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error_ = "Cannot open \"" + fileName_ + "\": " + std::strerror(errno);
        return TResult::Error;
    }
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
    ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) return 0;
    char* end = nullptr;
    long v = std::strtol(buf, &end, 10);
    return (end != buf && v > 0) ? v : 0;
}

}  // namespace qmx
