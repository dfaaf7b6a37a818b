// A helper program run as a child process that talks in text lines over its
// standard input and output. Used by whoever owns it on one thread; the
// child's standard error goes where ours goes.
//
// The two ends are a socket pair, so writing to a helper that has died gives
// an error and never the signal a broken pipe would raise. The child gets no
// other descriptor of ours. Destroying the object closes the child's input,
// which a line-reading helper takes as its end; it is then waited for a
// short while and killed when it still runs.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qmx {

class TChildProcess {
public:
    enum class TReadResult { Line, Timeout, Closed };

    TChildProcess() = default;
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // argv[0] is the program's path (no search along PATH). False when the
    // process cannot be made or the program cannot be run.
    bool Start(const std::vector<std::string>& argv);
    bool Running();
    pid_t Pid() const { return pid_; }

    // Writes text and a line feed; false when the child is gone or has not
    // taken it within timeoutMs (a helper that stops reading must not stop
    // us; what it got of the line is then cut short).
    bool WriteLine(const std::string& text, int timeoutMs = 5000);
    // The next line without its line feed. timeoutMs 0 only takes what has
    // already arrived; a negative time-out waits without end.
    TReadResult ReadLine(std::string& line, int timeoutMs);

    // Closes the child's input, waits up to graceMs for it to end and kills it
    // after that. Returns its exit status (-1 when killed or never started).
    int Finish(int graceMs = 2000);

private:
    bool Reap(bool wait);

    pid_t pid_ = -1;
    int fd_ = -1;
    int status_ = -1;
    std::string pending_;
    bool eof_ = false;
};

}  // namespace qmx
