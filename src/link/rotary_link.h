// The rotary table: 72 positions a turn (5 degrees a step), driven over its
// own serial client with ASCII commands ending in CR. Replies are lines
// ending in CR that begin with a two-digit status code; codes 1 and 18 carry
// the table position in their last three characters.
//
// Threads: the client and its events belong to the window thread. The signal
// thread turns the table while it computes an angle (FollowAngle): it claims
// the table and counts the steps in RotaryTurns itself, so the next frame sees
// the new count, and posts only the write to the window thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "link/comm_services.h"

namespace qmx {

class IDispatcher;
class TLinkState;

inline constexpr int kRotaryPositions = 72;
inline constexpr double kArcSecPerRotaryStep = 18000.0;  // 5 degrees
inline constexpr uint32_t kRotaryBaudRate = 9600;
// RotaryReply keeps at most this many characters: its first two and its
// latest ones, which are all the reply parser reads.
inline constexpr size_t kRotaryReplyCap = 256;

// Steps that bring the table after an angle (arc seconds): 3 beyond 44000,
// 2 beyond 22000, 1 beyond 11000, with the angle's sign; else 0.
int RotaryStepsForAngle(double angleArcSec);

class TRotaryLink {
public:
    // Takes over the client's connect, disconnect and data events.
    TRotaryLink(TLinkState& state, IDispatcher& dispatcher, ICommClient& client);
    // Releases the client's events; writes still queued are dropped.
    ~TRotaryLink();
    TRotaryLink(const TRotaryLink&) = delete;
    TRotaryLink& operator=(const TRotaryLink&) = delete;

    // Window-side effects (empty: nothing). The status line of the
    // configuration dialog: a text key ("RotaryConnected", "RotaryError",
    // "RotaryDisconnected") and what follows its text (" " + error code).
    std::function<void(const std::string& textKey, const std::string& suffix)> ShowStatus;
    // A write error of the client, for the library's error message.
    std::function<void(int code)> ShowCommError;

    // Window thread: the client's line settings for the table on COM port
    // (serial transport, 9600 baud, 8 data bits, no parity, 1 stop bit).
    void ConfigureClient(uint32_t port);

    // ---- any thread ----
    // Turns the table by steps (ObrocStol): only while no command is
    // outstanding; counts the steps in RotaryTurns and commands the target
    // position. Returns false (and does nothing) while a command is
    // outstanding. The write happens at once on the window thread, else it is
    // posted there.
    bool ObrocStol(int steps);
    // Signal thread, for an angle v (arc seconds) of the rotary mode with a
    // valid rotary link: turns the table when the angle has run off
    // (RotaryStepsForAngle) and returns v plus 18000 arc seconds for every
    // step counted before this call, so the step it commands counts from the
    // next frame on.
    double FollowAngle(double angleArcSec);
    // No command is outstanding (RotaryReady).
    bool RotaryReady() const { return ready_.load(); }
    // The table's client is connected (IsRotaryTableConnected).
    bool Connected() const;
    // A table has been connected since the program started (the readout
    // offers the rotary-table reading from then on).
    bool EverConnected() const { return everConnected_.load(); }

    // ---- window thread ----
    // Sends a command (WyslijKomendeStolu) while no command is outstanding;
    // a two-character command gets a "0" inserted ("A5" is sent as "A05").
    void WyslijKomendeStolu(const std::string& command);
    // Handles one status line (ParseRotaryTableReply).
    void ParseRotaryTableReply(const std::string& reply);
    // The characters received since the last command (RotaryReply).
    const std::string& RotaryReply() const { return reply_; }

    // The client's events.
    void HandleData(const uint8_t* data, size_t size);
    void HandleConnect(int error);
    void HandleDisconnect();

private:
    // Window thread: sends a command already claimed.
    void SendClaimed(std::string command);
    void AppendReplyChar(char c);

    TLinkState& state_;
    IDispatcher& dispatcher_;
    ICommClient& client_;
    // ready_ and claimPending_ change together under claimMutex_; ready_
    // alone may be read without it.
    mutable std::mutex claimMutex_;
    std::atomic<bool> ready_{true};
    std::atomic<bool> everConnected_{false};
    // A command claimed off the window thread whose write is still queued;
    // a status line arriving meanwhile must not make the table ready.
    bool claimPending_ = false;
    std::string reply_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace qmx
