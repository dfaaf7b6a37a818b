#include "platform/rtl/single_instance.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/rtl/files.h"

namespace qmx {
namespace {

// A child process that takes the lock the way another running copy would,
// writes its pid, reports on a pipe and waits to be killed. Only
// async-signal-safe calls after fork: the test program may run threads.
pid_t StartHolder(const std::string& lockFile) {
    int p[2];
    if (::pipe(p) != 0) return -1;
    const char* name = lockFile.c_str();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(p[0]);
        int fd = ::open(name, O_RDWR | O_CREAT, 0600);
        char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? '1' : '0';
        if (ok == '1') {
            // pid as text, written without the C library's formatting
            char buf[24];
            int n = 0;
            for (long v = static_cast<long>(::getpid()); v > 0; v /= 10) buf[n++] = static_cast<char>('0' + v % 10);
            char out[24];
            for (int i = 0; i < n; ++i) out[i] = buf[n - 1 - i];
            out[n++] = '\n';
            if (::ftruncate(fd, 0) != 0 || ::write(fd, out, static_cast<size_t>(n)) != n) ok = '0';
        }
        if (::write(p[1], &ok, 1) != 1) ::_exit(2);
        for (;;) ::pause();
    }
    ::close(p[1]);
    char ok = '0';
    if (pid > 0 && ::read(p[0], &ok, 1) != 1) ok = '0';
    ::close(p[0]);
    if (ok != '1' && pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

TEST(SingleInstance, SecondLockInTheSameProcessIsRefusedUntilTheFirstReleases) {
    TTempFolder tmp;
    TSingleInstance first(tmp.Path() + "run");  // folder created on demand
    TSingleInstance second(tmp.Path() + "run");
    ASSERT_EQ(first.TryAcquire(), TSingleInstance::TResult::Acquired) << first.ErrorText();
    EXPECT_TRUE(first.Held());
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
    ASSERT_GT(holder, 0);

    EXPECT_EQ(me.TryAcquire(), TSingleInstance::TResult::AlreadyRunning);
    EXPECT_EQ(TSingleInstance::ReadOwnerPid(me.LockFileName()), static_cast<long>(holder));

    // A crash: no clean-up, the lock file with the dead pid stays behind.
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ASSERT_TRUE(FileExists(me.LockFileName()));
    EXPECT_EQ(TSingleInstance::ReadOwnerPid(me.LockFileName()), static_cast<long>(holder));

    EXPECT_EQ(me.TryAcquire(), TSingleInstance::TResult::Acquired) << me.ErrorText();
    EXPECT_EQ(TSingleInstance::ReadOwnerPid(me.LockFileName()), static_cast<long>(::getpid()));
}

TEST(SingleInstance, LockFileLeftWithALiveLookingPidButNoLockIsTaken) {
    TTempFolder tmp;
    TSingleInstance me(tmp.Path());
    {
        // pid 1 is always alive: the content alone must not decide.
        int fd = ::open(me.LockFileName().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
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
    EXPECT_EQ(me.TryAcquire(), TSingleInstance::TResult::Error);
    EXPECT_FALSE(me.ErrorText().empty());
    char buf[8] = {};
    int fd = ::open(victim.c_str(), O_RDONLY);
    ASSERT_EQ(::read(fd, buf, sizeof buf), 4);
    ::close(fd);
    EXPECT_STREQ(buf, "keep");
}

}  // namespace
}  // namespace qmx
