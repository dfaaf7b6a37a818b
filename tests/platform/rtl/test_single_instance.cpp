/*
 * Checks that a lock on a file lets one holder in at a time, and that the lock decides, not the
 * pid text in the file. The tests point a TSingleInstance at a fresh temporary folder, call
 * TryAcquire and compare its result with the pid read back from the file. A forked child plays the
 * other running process and is killed to imitate a crash. A fixture clears the variables that name
 * user folders, so that the default lock folder lies below the test's own temporary folder. That
 * folder is then prepared in unsuitable states, each of which must end in an error that names it.
 */
#include "platform/rtl/single_instance.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/files.h"

namespace qmx {
namespace {

// A child process that takes the lock the way another running copy would,
// writes its pid, reports on a pipe and waits to be killed. Only
// async-signal-safe calls after fork: the test program may run threads.
pid_t StartHolder(const std::string& lockFile) {
    // The pipe carries one byte from the child, so when this function returns a pid, the lock is
    // held and the pid is already in the file.
    int p[2];
    if (::pipe(p) != 0) return -1;
    // The pointer is fetched before the fork, so the child need not touch the string object.
    const char* name = lockFile.c_str();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(p[0]);
        // The file is opened without O_TRUNC, so a child that fails to get the lock leaves the
        // present holder's pid intact.
        int fd = ::open(name, O_RDWR | O_CREAT, 0600);
        char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? '1' : '0';
        if (ok == '1') {
            // pid as text, written without the C library's formatting
            char buf[24];
            int n = 0;
            // The digits come out last one first: 1234 is stored as "4321", and the next loop
            // turns it round. With the newline n is then 5. The 24 bytes are enough for the 19
            // digits of a 64-bit long and the newline.
            for (long v = static_cast<long>(::getpid()); v > 0; v /= 10) buf[n++] = static_cast<char>('0' + v % 10);
            char out[24];
            for (int i = 0; i < n; ++i) out[i] = buf[n - 1 - i];
            out[n++] = '\n';
            if (::ftruncate(fd, 0) != 0 || ::write(fd, out, static_cast<size_t>(n)) != n) ok = '0';
        }
        if (::write(p[1], &ok, 1) != 1) ::_exit(2);
        // The child stays alive to keep the descriptor open, and with it the lock. A child that
        // reported '0' waits here too, until the parent kills it.
        for (;;) ::pause();
    }
    ::close(p[1]);
    char ok = '0';
    // The parent has closed its own write end, so if the child dies early, read returns 0 instead
    // of blocking, and that counts as failure.
    if (pid > 0 && ::read(p[0], &ok, 1) != 1) ok = '0';
    ::close(p[0]);
    if (ok != '1' && pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    // The caller owns the child and must kill it and wait for it. A failed fork also ends here,
    // with -1.
    return pid;
}

TEST(SingleInstance, SecondLockInTheSameProcessIsRefusedUntilTheFirstReleases) {
    TTempFolder tmp;
    TSingleInstance first(tmp.Path() + "run");  // folder created on demand
    TSingleInstance second(tmp.Path() + "run");
    ASSERT_EQ(first.TryAcquire(), TSingleInstance::TResult::Acquired) << first.ErrorText();
    EXPECT_TRUE(first.Held());
    // Both objects live in one process and share a pid, so a comparison of pids could not refuse
    // the second one.
    EXPECT_EQ(second.TryAcquire(), TSingleInstance::TResult::AlreadyRunning);
    EXPECT_FALSE(second.Held());
    EXPECT_EQ(TSingleInstance::ReadOwnerPid(first.LockFileName()), static_cast<long>(::getpid()));
    EXPECT_EQ(ExtractFileName(first.LockFileName()), "QMX_Software_6.lock");

    first.Release();
    EXPECT_EQ(second.TryAcquire(), TSingleInstance::TResult::Acquired);
}

TEST(SingleInstance, RefusedWhileAnotherProcessHoldsAndTakenAfterItDies) {
    TTempFolder tmp;
    TSingleInstance me(tmp.Path());
    pid_t holder = StartHolder(me.LockFileName());
    // This must stop the test on failure: kill with a pid of -1 would signal every process this
    // user may signal.
    ASSERT_GT(holder, 0);

    EXPECT_EQ(me.TryAcquire(), TSingleInstance::TResult::AlreadyRunning);
    EXPECT_EQ(TSingleInstance::ReadOwnerPid(me.LockFileName()), static_cast<long>(holder));

    // A crash: no clean-up, the lock file with the dead pid stays behind.
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ASSERT_TRUE(FileExists(me.LockFileName()));
    // The child has been waited for, so the system has dropped its lock, yet its pid is still in
    // the file. Reading a pid therefore does not prove that a holder exists.
    EXPECT_EQ(TSingleInstance::ReadOwnerPid(me.LockFileName()), static_cast<long>(holder));

    EXPECT_EQ(me.TryAcquire(), TSingleInstance::TResult::Acquired) << me.ErrorText();
    // Taking over replaces the dead holder's pid with our own.
    EXPECT_EQ(TSingleInstance::ReadOwnerPid(me.LockFileName()), static_cast<long>(::getpid()));
}

TEST(SingleInstance, LockFileLeftWithALiveLookingPidButNoLockIsTaken) {
    TTempFolder tmp;
    TSingleInstance me(tmp.Path());
    {
        // pid 1 is always alive: the content alone must not decide.
        int fd = ::open(me.LockFileName().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // The text has the form the holder writes, a number and a newline, but no lock is taken on
        // the file.
        ASSERT_EQ(::write(fd, "1\n", 2), 2);
        ::close(fd);
    }
    EXPECT_EQ(me.TryAcquire(), TSingleInstance::TResult::Acquired);
    EXPECT_EQ(TSingleInstance::ReadOwnerPid(me.LockFileName()), static_cast<long>(::getpid()));
}

TEST(SingleInstance, SymlinkAtTheLockNameIsNotFollowed) {
    TTempFolder tmp;
    std::string victim = tmp.Path() + "victim.txt";
    {
        int fd = ::open(victim.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_EQ(::write(fd, "keep", 4), 4);
        ::close(fd);
    }
    TSingleInstance me(tmp.Path());
    ASSERT_EQ(::symlink(victim.c_str(), me.LockFileName().c_str()), 0);
    // The link is reported as an error and not as a running copy. Following it could have put the
    // pid into the victim, which the read below rules out.
    EXPECT_EQ(me.TryAcquire(), TSingleInstance::TResult::Error);
    EXPECT_FALSE(me.ErrorText().empty());
    // The buffer starts zeroed and is larger than the four bytes expected, so the text read is
    // terminated for the comparison.
    char buf[8] = {};
    int fd = ::open(victim.c_str(), O_RDONLY);
    ASSERT_EQ(::read(fd, buf, sizeof buf), 4);
    ::close(fd);
    EXPECT_STREQ(buf, "keep");
}

// The environment of a user session without a runtime or home folder; the
// temporary folder is the test's own. Restored afterwards.
class NoUserFolders : public ::testing::Test {
protected:
    // tmp_ is built before SetUp runs, so its own place is chosen from the original environment.
    // TMPDIR is saved and cleared with the others and only then pointed at tmp_.
    void SetUp() override {
        for (const char* name : kNames) {
            const char* v = std::getenv(name);
            // The value is copied before unsetenv, which may invalidate the pointer. An empty
            // optional records that the variable was not set.
            saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
            ::unsetenv(name);
        }
        ::setenv("TMPDIR", tmp_.Path().c_str(), 1);
    }
    // This runs after a failed assertion as well, and it also undoes changes a test made to these
    // variables itself.
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name, value->c_str(), 1);
            else ::unsetenv(name);
        }
    }
    // The private folder this user gets, without its trailing '/'.
    std::string PrivateFolder() const { return tmp_.Path() + "qmx-" + std::to_string(::geteuid()); }

    // Only the names listed here are restored, so a test that changes another variable must add
    // it.
    static constexpr const char* kNames[] = {"XDG_RUNTIME_DIR", "XDG_DATA_HOME", "HOME", "TMPDIR"};
    TTempFolder tmp_;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(NoUserFolders, LockGoesIntoAPrivateFolderMadeForUsAndNeverIntoTheSharedOne) {
    bool isPrivate = false;
    // isPrivate starts as false, so the check after this call proves that it was set.
    EXPECT_EQ(TSingleInstance::DefaultLockFolder(&isPrivate), PrivateFolder() + "/");
    EXPECT_TRUE(isPrivate);

    TSingleInstance me;
    EXPECT_EQ(me.LockFileName(), PrivateFolder() + "/QMX_Software_6.lock");
    ASSERT_EQ(me.TryAcquire(), TSingleInstance::TResult::Acquired) << me.ErrorText();
    struct stat st {};
    // lstat does not follow links, so the folder itself is examined and not what a link might
    // point to.
    ASSERT_EQ(::lstat(PrivateFolder().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The wider mask also covers the setuid, setgid and sticky bits, which must be clear.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    // A second copy in the same environment finds the same lock.
    TSingleInstance second;
    EXPECT_EQ(second.TryAcquire(), TSingleInstance::TResult::AlreadyRunning);

    // Without TMPDIR the system's temporary folder holds the private folder,
    // never the lock itself.
    ::unsetenv("TMPDIR");
    EXPECT_EQ(TSingleInstance::DefaultLockFolder(), "/tmp/qmx-" + std::to_string(::geteuid()) + "/");
}

TEST_F(NoUserFolders, APrivateFolderSomeoneElseCouldUseIsRefused) {
    // The prepare function puts something at the private folder's name, and message is a piece of
    // the error text that must result.
    struct Case {
        const char* what;
        std::function<bool(const std::string& dir)> prepare;  // false: cannot be set up here
        const char* message;
    };
    // The mode is set by chmod after mkdir, because the umask takes bits away from mkdir's mode:
    // with 022, 0777 would become 0755.
    const Case cases[] = {
        {"open to the group and others",
         [](const std::string& dir) { return ::mkdir(dir.c_str(), 0700) == 0 && ::chmod(dir.c_str(), 0755) == 0; },
         "mode 0755"},
        {"writable by everyone",
         [](const std::string& dir) { return ::mkdir(dir.c_str(), 0700) == 0 && ::chmod(dir.c_str(), 0777) == 0; },
         "mode 0777"},
        {"another user's",
         [](const std::string& dir) {
             // Only the superuser can give a folder away.
             return ::geteuid() == 0 && ::mkdir(dir.c_str(), 0700) == 0 && ::chown(dir.c_str(), 65534, 65534) == 0;
         },
         "belongs to another user"},
        {"a symlink to a folder of ours",
         [this](const std::string& dir) {
             // The link's target is itself a folder of ours with mode 0700, so the link is the
             // only reason left to refuse it.
             const std::string real = tmp_.Path() + "elsewhere";
             return ::mkdir(real.c_str(), 0700) == 0 && ::symlink(real.c_str(), dir.c_str()) == 0;
         },
         "not a folder of its own"},
        {"a plain file",
         [](const std::string& dir) {
             const int fd = ::open(dir.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
             return fd >= 0 && ::close(fd) == 0;
         },
         "not a folder of its own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous round may have left a file, a link or a folder here. unlink removes the
        // first two and rmdir the last; the call that does not fit fails without effect.
        const std::string dir = PrivateFolder();
        ::unlink(dir.c_str());
        ::rmdir(dir.c_str());
        ::rmdir((tmp_.Path() + "elsewhere").c_str());
        // A case that this user cannot set up is skipped with a note and does not fail the test.
        if (!c.prepare(dir)) {
            std::printf("  (case \"%s\" cannot be set up by this user)\n", c.what);
            continue;
        }
        TSingleInstance me;
        EXPECT_EQ(me.TryAcquire(), TSingleInstance::TResult::Error);
        EXPECT_FALSE(me.Held());
        EXPECT_NE(me.ErrorText().find(c.message), std::string::npos) << me.ErrorText();
        EXPECT_NE(me.ErrorText().find(dir), std::string::npos) << me.ErrorText();
        // Nothing was made in it, and the folder kept its state.
        EXPECT_FALSE(FileExists(dir + "/QMX_Software_6.lock"));
        // For the link case this looks at the target folder, where a followed link would have put
        // the lock file.
        EXPECT_FALSE(FileExists(tmp_.Path() + "elsewhere/QMX_Software_6.lock"));
        ::chmod(dir.c_str(), 0700);
        ::unlink((dir + "/QMX_Software_6.lock").c_str());
    }
}

}  // namespace
}  // namespace qmx
