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

TLinkWatchAction TLinkWatch::Tick(bool watching, uint64_t lastReceiveMs, uint64_t nowMs) {
    if (!watching) {
        watching_ = false;
        probed_ = false;
        return TLinkWatchAction::None;
    }
    if (!watching_) {
        // A start-up or a reset may have kept the head busy for long: it
        // has not been silent towards the watch before the watch began.
        watching_ = true;
        sinceMs_ = nowMs;
    }
    const uint64_t heard = lastReceiveMs > sinceMs_ ? lastReceiveMs : sinceMs_;
    const int64_t quiet = nowMs > heard ? static_cast<int64_t>(nowMs - heard) : 0;
    if (quiet < kLinkProbeAfterMs) {
        probed_ = false;
        return TLinkWatchAction::None;
    }
    if (quiet >= kLinkSilenceLimitMs) {
        probed_ = false;
        return TLinkWatchAction::Lost;
    }
    // One request per second of silence: a lost request is asked again.
    if (probed_ && static_cast<int64_t>(nowMs - lastProbeMs_) < kLinkProbeAfterMs) return TLinkWatchAction::None;
    probed_ = true;
    lastProbeMs_ = nowMs;
    return TLinkWatchAction::Probe;
}

}  // namespace qmx
