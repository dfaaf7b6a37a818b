// Point detection of a positioning run: per sample, decides whether the axis
// has arrived at a point, has settled there or has left it, takes the
// readings, zeroes the counter at the start point and advances point,
// direction and cycle until the run ends. One handler per positioning
// method, run by the signal thread through IPageHandler.
#pragma once

#include <cstdint>

#include "evaluation/positioning_readings.h"
#include "link/page_handler.h"

namespace qmx {

// The handler's own state between samples (besides the signal fields).
struct TDetectionState {
    double Reference = 0.0;  // value the next movement is measured from
    uint8_t ZeroPhase = 0;  // 1 the zero point is pending, 2 the counter was just zeroed
    bool HasTargets = false;  // the target list was non-empty when the cycle started
    int32_t CycleIndex = 0;
    int32_t PointIndex = 0;
    int32_t SettleCount = 0;  // consecutive samples within the vibration band
    bool Backward = false;
};

class TPositioningDetector final : public IPageHandler {
public:
    // kind: PositioningLinear, PilgrimStep, EffectivePilgrimStep or
    // PilgrimStep3 (std::invalid_argument otherwise).
    TPositioningDetector(TPageHandlerKind kind, TPositioningSession& session);

    // One sample; true asks the signal thread for the 50 ms settle pause.
    bool HandleSample(TSignalFields& f) override;

    TPageHandlerKind Kind() const { return kind_; }
    const TDetectionState& State() const { return st_; }

private:
    bool Pilgrim() const { return kind_ != TPageHandlerKind::PositioningLinear; }
    bool Manual() const { return session_.Settings.Acceptance == TAcceptanceMode::Manual; }
    int TargetCount() const;
    double Target(int index) const;  // 0 out of range
    bool TargetKnownInSearch() const;
    bool TargetKnownInSettle() const;
    void ShowTarget();

    void CycleStart(TSignalFields& f);
    void Search(TSignalFields& f, bool m);
    bool Settle(TSignalFields& f);
    void Accept(TSignalFields& f);
    void NextPointLinear(TSignalFields& f);
    void NextPointPilgrim(TSignalFields& f);
    void NextCycle(TSignalFields& f);
    double GeneratedTarget(double v) const;

    TPageHandlerKind kind_;
    TPositioningSession& session_;
    TDetectionState st_;
};

}  // namespace qmx
