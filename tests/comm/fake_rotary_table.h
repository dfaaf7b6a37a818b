// A small rotary table on a pseudo-terminal for the rotary link's tests: the
// client opens DevicePath() like the table's serial port; a thread serves the
// master side.
//
// Protocol: "A" + two digits + CR moves the table to that position (0..71)
// and answers "01 " + the position in three digits + CR; "H" + CR answers
// "18 " + the position the same way; anything else answers "05" + CR.
#pragma once

#include <termios.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qmx::test {

class TFakeRotaryTable {
public:
    explicit TFakeRotaryTable(int startPosition = 0);
    ~TFakeRotaryTable();
    TFakeRotaryTable(const TFakeRotaryTable&) = delete;
    TFakeRotaryTable& operator=(const TFakeRotaryTable&) = delete;

    bool Ok() const { return master_ >= 0; }
    const std::string& DevicePath() const { return slavePath_; }

    int Position() const { return position_.load(); }
    // The commands received, without their CR.
    std::vector<std::string> Commands() const;
    // Waits (real time) until at least n commands have come.
    bool WaitForCommands(size_t n, int timeoutMs = 2000) const;
    // The line settings the client put on the port when the last command came.
    termios SettingsAtLastCommand() const;

    // Answers are held back while set (the table is still moving).
    std::atomic<bool> Silent{false};
    // Sends text as it stands (add the CR yourself).
    void Send(const std::string& text);
    // Cuts the line: the client sees a hang-up.
    void PowerOff();

private:
    void Serve();
    void Handle(const std::string& command);

    int master_ = -1;
    int slaveHold_ = -1;  // keeps the line up while no client has it open
    int wakeFd_ = -1;
    std::string slavePath_;
    std::atomic<int> position_;
    std::thread thread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    std::vector<std::string> commands_;
    termios settings_{};
    std::mutex writeMutex_;
};

}  // namespace qmx::test
