#include "link/link_watch.h"

#include "link/acquisition_state.h"

namespace qmx {

TLinkCondition LinkConditionOf(bool connected, bool lost, uint8_t deviceState) {
    if (!connected) return lost ? TLinkCondition::Lost : TLinkCondition::Closed;
    if (deviceState == dsSignalTooLow || deviceState == dsSignalLowAndVelocityHigh) return TLinkCondition::SignalLost;
    return TLinkCondition::Up;
}

uint8_t DeviceStateShown(TLinkCondition condition, uint8_t deviceState) {
    switch (condition) {
        case TLinkCondition::Closed:
        case TLinkCondition::Lost: return dsNoLink;
        // "No link" is only ever set with the link closing: on an open link
        // it is the last link's, until the next frame's check.
        default: return deviceState == dsNoLink ? dsNone : deviceState;
    }
}

const char* LinkConditionKey(TLinkCondition condition) {
    switch (condition) {
        case TLinkCondition::Closed: return "InfoPolZam";
        case TLinkCondition::Lost: return "InfoPolUtracone";
        default: return "";
    }
}

TLinkWatchAction TLinkWatch::Tick(bool watching, uint64_t lastReceiveMs, uint64_t lastLookMs, uint64_t nowMs) {
    if (!watching) {
        watching_ = false;
        awaitedSinceMs_ = 0;
        return TLinkWatchAction::None;
    }
    if (!watching_) {
        // A start-up or a reset may have kept the head busy for long: it
        // has not been silent towards the watch before the watch began.
        watching_ = true;
        sinceMs_ = nowMs;
    }
    const uint64_t heard = lastReceiveMs > sinceMs_ ? lastReceiveMs : sinceMs_;
    // Bytes read since the first request answer it (the head has spoken).
    if (awaitedSinceMs_ != 0 && heard >= awaitedSinceMs_) awaitedSinceMs_ = 0;
    const int64_t quiet = nowMs > heard ? static_cast<int64_t>(nowMs - heard) : 0;
    if (quiet < kLinkProbeAfterMs) return TLinkWatchAction::None;
    // Only a request left unanswered makes a silent head: a quiet spell
    // alone may be the window's, whose ticks stopped while it was busy. And
    // the answer may have come unread while the receive thread was held up.
    if (awaitedSinceMs_ == 0) return TLinkWatchAction::Probe;
    if (lastLookMs >= awaitedSinceMs_ + kLinkAnswerWaitMs) return TLinkWatchAction::Lost;
    // One request per second of silence: a lost request is asked again.
    if (static_cast<int64_t>(nowMs - lastAskedMs_) < kLinkProbeAfterMs) return TLinkWatchAction::None;
    return TLinkWatchAction::Probe;
}

void TLinkWatch::Asked(uint64_t atMs) {
    if (awaitedSinceMs_ == 0) awaitedSinceMs_ = atMs;
    lastAskedMs_ = atMs;
}

}  // namespace qmx
