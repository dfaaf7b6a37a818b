// The link's state as every display shows it, and the watch that notices a
// head gone silent while nothing streams.
//
// One answer for the lamps, the readout display, the status lines and the
// configuration's Interface tab: LinkConditionOf, from the link's own flags
// (TLinkState::LinkConnected, LinkLost) and the head's device state. The
// watch runs on the window thread's half-second tick: after a quiet spell it
// asks the head for its version (a reply the head always gives, harmless on
// every page), and a head that leaves a request unanswered for
// kLinkAnswerWaitMs counts as lost. The silence judged is the link's: from
// the moment a request was sent to the last time the receive thread looked
// for bytes, never the gap between the window's ticks. A window thread held
// up for seconds (a long print preview) leaves the link quiet with nothing
// asked, and a head that answered its last request is asked again, not lost.
// Measurement streams keep the link busy, so the watch only speaks on a quiet
// link. Window-free.
#pragma once

#include <cstdint>

namespace qmx {

enum class TLinkCondition : uint8_t {
    Closed,  // no link open (never opened, or closed by the operator)
    Up,  // open, the head answers
    SignalLost,  // open, the beam's signal is too low for a reading
    Lost,  // the head fell silent and the link was closed on its own
};

TLinkCondition LinkConditionOf(bool connected, bool lost, uint8_t deviceState);
// The device state the lamps show: "no link" unless the link is open.
uint8_t DeviceStateShown(TLinkCondition condition, uint8_t deviceState);
// The language key of a closed or lost link's text ("" while it is open:
// the start-up's own status line holds then).
const char* LinkConditionKey(TLinkCondition condition);

// Quiet this long, the head is asked for a sign of life (again each such
// spell while no answer comes).
inline constexpr int64_t kLinkProbeAfterMs = 1000;
// A request unanswered this long, the link counts as lost.
inline constexpr int64_t kLinkAnswerWaitMs = 2500;
// The least silence that counts as a loss: the quiet spell before the first
// request and the wait for its answer.
inline constexpr int64_t kLinkSilenceLimitMs = kLinkProbeAfterMs + kLinkAnswerWaitMs;
// How often the window looks (the connection-type timer's period).
inline constexpr int64_t kLinkWatchTickMs = 500;

enum class TLinkWatchAction : uint8_t { None, Probe, Lost };

class TLinkWatch {
public:
    // watching: the link is open and the head runs its program with nothing
    // else talking to it on its own terms (no start-up, no reset awaiting
    // the greeting, no boot loader). lastReceiveMs: the tick of the last
    // bytes read; lastLookMs: of the receive thread's last look for bytes
    // (TLinkState::LastLookTick, read first). Probe: the caller sends the
    // request and, once it is queued, tells Asked.
    TLinkWatchAction Tick(bool watching, uint64_t lastReceiveMs, uint64_t lastLookMs, uint64_t nowMs);
    // A request went to the head at atMs: bytes read from then on answer it.
    void Asked(uint64_t atMs);
    // The tick of the first request the head had not answered at the last
    // look (0: none awaited).
    uint64_t AwaitedSince() const { return awaitedSinceMs_; }

private:
    bool watching_ = false;
    uint64_t sinceMs_ = 0;  // the watch began: silence counts from then at most
    uint64_t awaitedSinceMs_ = 0;
    uint64_t lastAskedMs_ = 0;
};

}  // namespace qmx
