// Writes made to fail: a write that fails partway, as on a full disk, and a
// folder a rename from the temporary folder cannot reach.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qmx::test {

enum class TLimitedWrite {
    Raised,          // the writer threw
    ReturnedTrue,    // it said it wrote
    ReturnedFalse,   // it said it failed
    NotRun,          // no child, or the limit could not be set
};

// Runs write in a child process whose files cannot grow past limit bytes (the
// limit binds root too, and cannot leak into other tests); a write past it
// fails (EFBIG) instead of stopping the process.
inline TLimitedWrite RunWithFileSizeLimit(uint64_t limit, const std::function<bool()>& write) {
    const pid_t pid = ::fork();
    if (pid < 0) return TLimitedWrite::NotRun;
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit lim{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(3);
        int code = 0;
        try {
            code = write() ? 1 : 2;
        } catch (...) {
            code = 0;
        }
        ::_exit(code);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return TLimitedWrite::NotRun;
    switch (WEXITSTATUS(status)) {
        case 0: return TLimitedWrite::Raised;
        case 1: return TLimitedWrite::ReturnedTrue;
        case 2: return TLimitedWrite::ReturnedFalse;
        default: return TLimitedWrite::NotRun;
    }
}

// A fresh folder on the shared-memory file system, removed with everything
// in it; Usable() only when it is another file system than near's, so that
// a rename from near's folder into it fails.
class TOtherFileSystemFolder {
public:
    explicit TOtherFileSystemFolder(const std::string& near) {
        char pattern[] = "/dev/shm/qmx-other-XXXXXX";
        if (!::mkdtemp(pattern)) return;
        path_ = pattern;
        struct stat a {}, b {};
        usable_ = ::stat(near.c_str(), &a) == 0 && ::stat(path_.c_str(), &b) == 0 && a.st_dev != b.st_dev;
    }
    ~TOtherFileSystemFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TOtherFileSystemFolder(const TOtherFileSystemFolder&) = delete;
    TOtherFileSystemFolder& operator=(const TOtherFileSystemFolder&) = delete;
    bool Usable() const { return usable_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // The names in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(path_, ec)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
    bool usable_ = false;
};

}  // namespace qmx::test
