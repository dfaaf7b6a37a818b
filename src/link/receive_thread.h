// The receive thread: the only reader of the link. It takes what the link in
// use holds (at most what the splitter takes in one batch) and hands it to
// its frame splitter. On a link that signals input it then waits for the
// next input (reads at least 3 ms apart); the others it polls every 3 ms
// while data come and every 6 ms when nothing came.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "link/frame_parser.h"
#include "link/link_state.h"
#include "platform/rtl/threads.h"

namespace qmx {

class IClock;
class IDispatcher;

// Bytes taken from the link in one pass: no more than the splitter takes, so
// a full pass loses no byte; what stays on the link comes with the next pass.
inline constexpr int kReceiveChunkBytes = kMaxSplitBytes;
// Pause after each read of a polled link (and once more when nothing came);
// the least time between reads on a link that signals input.
inline constexpr int64_t kReceivePollMs = 3;
// Longest wait for input on a link that signals it: a missed signal costs
// no more than this.
inline constexpr int64_t kReceiveInputWaitMs = 50;

class TOdczytRamkaThread : public TThread {
public:
    // The port must outlive the thread; the owner joins the thread before
    // the link is closed.
    TOdczytRamkaThread(const TReceiveContext& context, ILinkPort& port);
    ~TOdczytRamkaThread() override;

    const TFrameParser& Parser() const { return parser_; }

protected:
    void Execute() override;

private:
    TReceiveContext ctx_;
    ILinkPort& port_;
    TFrameParser parser_;
    std::vector<uint8_t> buffer_;
};

// Owns the receive thread (one at most). Display and Flags are the window
// side's: Display is set before the thread starts; Flags may change at any
// time. The window's page, mode and settings come from the acquisition state.
class TReceiveLink {
public:
    TReceiveLink(TLinkState& state, const TAcquisitionState& acquisition, ILinkPort& port, IClock& clock,
                 IDispatcher& dispatcher);
    ~TReceiveLink();
    TReceiveLink(const TReceiveLink&) = delete;
    TReceiveLink& operator=(const TReceiveLink&) = delete;

    TReceiveDisplay Display;
    TReceiveMonitorFlags Flags;

    // Starts the thread unless it runs; a new thread starts with an empty
    // splitter. False on failure.
    bool StartReceiveThread();
    // Terminates the thread (a synchronized call it waits for is withdrawn)
    // and joins it: on return nothing reads the link any more. False when it
    // could not be joined (called on the receive thread itself).
    bool StopReceiveThread();
    bool ReceiveThreadRunning() const;
    // The running thread, or null (for the owner's tests and diagnostics).
    const TOdczytRamkaThread* Thread() const;

private:
    TLinkState& state_;
    const TAcquisitionState& acquisition_;
    ILinkPort& port_;
    IClock& clock_;
    IDispatcher& dispatcher_;
    mutable std::mutex lifecycle_;
    std::unique_ptr<TOdczytRamkaThread> thread_;
};

}  // namespace qmx
