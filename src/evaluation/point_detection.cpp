/*
 * Takes the points of a positioning measurement by running a state machine over the incoming
 * counter readings. HandleSample advances one state per new reading: wait for movement or approach
 * the start, search for a target, settle on it, accept it, leave it, then choose the next point.
 * The current state is kept in the signal fields, while st_ holds the reference reading, settle
 * count, point, cycle and direction. Settle hands a steady reading to Accept, which stores it
 * through the session, and the NextPoint methods set the order of points, directions and cycles.
 * Without given targets, Accept generates them from the accepted readings.
 */
#include "evaluation/point_detection.h"

#include <cmath>
#include <stdexcept>

namespace qmx {

namespace {

// DetectState values.
enum : uint8_t {
    dsStart = 0,
    dsCycleStart = 1,
    dsWaitMovement = 2,
    // The two approach states are entered from CycleStart only, for the first cycle of a linear
    // measurement without ResetApproach.
    dsApproachLeave = 3,
    dsApproachReturn = 4,
    dsSearch = 5,
    dsSettle = 6,
    dsLeavePoint = 7,
    dsNextPoint = 8,
};

}  // namespace

TPositioningDetector::TPositioningDetector(TPageHandlerKind kind, TPositioningSession& session)
    : kind_(kind), session_(session) {
    switch (kind) {
        case TPageHandlerKind::PositioningLinear:
        case TPageHandlerKind::PilgrimStep:
        case TPageHandlerKind::EffectivePilgrimStep:
        case TPageHandlerKind::PilgrimStep3: break;
        default: throw std::invalid_argument("positioning detector: not a positioning handler");
    }
}

int TPositioningDetector::TargetCount() const { return session_.Data().TargetPoints.Count(); }

// An index outside the list gives 0.0, which is also a possible target. Search and Settle
// therefore ask the matching TargetKnown method before they compare with it.
double TPositioningDetector::Target(int index) const {
    const TPunkt& t = session_.Data().TargetPoints;
    return index >= 0 && index < t.Count() ? t[index].Dystans : 0.0;
}

// The linear handler relies on HasTargets, fixed at cycle start, because the target list grows
// while targets are being generated. The pilgrim handlers compare with the current count, so a
// target generated in one cycle is already known in the next.
bool TPositioningDetector::TargetKnownInSearch() const {
    if (Pilgrim()) return st_.PointIndex < TargetCount() || st_.Backward;
    return st_.HasTargets || st_.Backward;
}

bool TPositioningDetector::TargetKnownInSettle() const {
    if (Pilgrim()) return st_.PointIndex < TargetCount();
    return st_.HasTargets || st_.Backward;
}

void TPositioningDetector::ShowTarget() { session_.Indicators().ShowTargetValue(st_.PointIndex); }

// Returns true only for an automatic settle reading that lies inside the vibration band, including
// the one that completes a point. In every other state the result is false.
bool TPositioningDetector::HandleSample(TSignalFields& f) {
    // A frame without a count repeats the previous reading: counted as a
    // settle sample it would let a point pass on one reading taken while the
    // axis still moved. The trigger stays latched for the next reading.
    if (!f.NewReading) return false;
    const TPositioningSettings& set = session_.Settings;
    const double v = f.Value;
    const bool m = Manual() && f.Triggered;  // the operator forces the step
    // The meaning of the reference depends on the state: the start reading while waiting for
    // movement or approaching, the last steady reading while settling, and the accepted reading
    // while leaving a point.
    double& r = st_.Reference;

    switch (f.DetectState) {
        case dsStart:
            r = v;
            if (!Pilgrim()) f.Triggered = false;
            // A count left from the previous run would let the first point
            // pass without settling.
            st_.SettleCount = 0;
            f.DetectState = dsCycleStart;
            if (session_.State.Modes.Positioning3D) session_.SideAxisPending = true;
            return false;

        case dsCycleStart: CycleStart(f); return false;

        case dsWaitMovement: {
            // The linear handler needs twice the movement: with a DetectVibration of 0.01 it
            // starts searching beyond 0.02, a pilgrim handler beyond 0.01.
            const double band = Pilgrim() ? set.DetectVibration : 2.0 * set.DetectVibration;
            if (std::fabs(v - r) > band || m) f.DetectState = dsSearch;
            return false;
        }

        case dsApproachLeave:
            if (std::fabs(v - r) > set.DetectWindow || m) {
                f.DetectState = dsApproachReturn;
                // Leaving the start in the plus direction means the sign is
                // the wrong way round.
                if (set.AutomaticSign && !m && v - r > 0) session_.Control().ReverseSign();
            }
            return false;

        case dsApproachReturn:
            if (std::fabs(v - r) < 2.0 * set.DetectWindow || m) f.DetectState = dsSettle;
            return false;

        case dsSearch: Search(f, m); return false;

        case dsSettle: return Settle(f);

        case dsLeavePoint:
            if (std::fabs(v - r) > set.DetectVibration) {
                IPositioningIndicators& shown = session_.Indicators();
                shown.SetLabelVisible(TPositioningLabel::Accepted, false);
                shown.SetLabelVisible(TPositioningLabel::InWindow, false);
                shown.SetLabelVisible(TPositioningLabel::Searching, false);
                // The reading just outside the point becomes the reference, and NextPointLinear
                // compares later readings with it to tell whether the axis went on or turned back.
                r = v;
                f.DetectState = dsNextPoint;
            }
            return false;

        case dsNextPoint:
            // The next point is chosen only after the axis is outside the window of the point just
            // taken; until then the state repeats with each reading.
            if (std::fabs(v - Target(st_.PointIndex)) > set.DetectWindow) {
                if (Pilgrim()) NextPointPilgrim(f);
                else NextPointLinear(f);
            }
            // Drops the trigger that accepted the point, also while the axis is still inside the
            // window. Left latched, it would force the next point through Search and Settle in
            // manual mode.
            f.Triggered = false;
            return false;

        default: return false;
    }
}

void TPositioningDetector::CycleStart(TSignalFields& f) {
    // The linear handler takes the newest cycle from the data, since this state is entered again
    // for each cycle. The pilgrim handlers enter it once per run and count their cycles in
    // NextPointPilgrim.
    st_.CycleIndex = Pilgrim() ? 0 : session_.Data().CurrentCycles.Count() - 1;
    st_.PointIndex = 0;
    // Not updated when Accept adds targets, so a cycle that began without targets keeps generating
    // them until it turns back or ends.
    st_.HasTargets = TargetCount() > 0;
    session_.Indicators().ShowTargetValue(st_.HasTargets ? st_.PointIndex : -1);
    st_.Backward = false;
    if (st_.CycleIndex == 0 && st_.PointIndex == 0) {
        st_.ZeroPhase = 1;
        if (Pilgrim()) {
            f.DetectState = dsWaitMovement;
        } else if (session_.Settings.ResetApproach) {
            // The start point is settled where the axis stands, with no leaving and returning;
            // Accept then leaves the counter unzeroed.
            st_.Reference = f.Value;
            f.DetectState = dsSettle;
        } else {
            f.DetectState = dsApproachLeave;
        }
    } else {
        f.DetectState = dsWaitMovement;
    }
}

void TPositioningDetector::Search(TSignalFields& f, bool m) {
    const TPositioningSettings& set = session_.Settings;
    const double v = f.Value;
    double& r = st_.Reference;

    if (TargetKnownInSearch()) {
        // Entry needs a distance below DetectError and Settle gives up only above it, so a reading
        // exactly on the limit changes nothing in either state.
        if (std::fabs(v - Target(st_.PointIndex)) < set.DetectError || m) {
            session_.Indicators().SetLabelVisible(TPositioningLabel::InWindow, true);
            r = v;
            f.DetectState = dsSettle;
        }
    } else {
        // Targets are being generated: a movement of more than W in the
        // measuring direction is the approach of the next point.
        session_.Indicators().SetLabelVisible(TPositioningLabel::Searching, true);
        // In the start phase, movement in either direction counts as the approach.
        if (st_.ZeroPhase == 1 && std::fabs(v - r) > set.DetectWindow) {
            r = v;
            f.DetectState = dsSettle;
        } else if (v - r > set.DetectWindow || m) {
            r = v;
            f.DetectState = dsSettle;
        } else if (r - v > set.DetectWindow) {
            // With a window of 2 and a reference of 10, a reading of 7 moves the reference to 7,
            // so 9.5 is then taken as an approach although it is below 10.
            r = v;  // follows a movement against the measuring direction
        }
    }

    const TPunkt& targets = session_.Data().TargetPoints;
    const double span = targets.Count() > 0 ? targets[targets.Count() - 1].Dystans - targets[0].Dystans : 0.0;
    const bool ascending = Pilgrim() ? span > 0 : span >= 0;
    // The argument is true when the travel goes towards smaller values: backward over ascending
    // targets or forward over descending ones. With fewer than two targets the span is 0, which
    // counts as ascending for linear and descending for pilgrim handlers.
    session_.Indicators().DrawTargetPictogram(st_.Backward ? ascending : !ascending);
    session_.Chart().SetPositioningChartTitles(st_.CycleIndex, st_.PointIndex);
    // Each pass through the search clears the count, so a point that drifted out of its error
    // limit has to settle from the beginning.
    st_.SettleCount = 0;
}

bool TPositioningDetector::Settle(TSignalFields& f) {
    const TPositioningSettings& set = session_.Settings;
    const double v = f.Value;
    double& r = st_.Reference;
    int& countdown = session_.State.Fields.AveragingCountdown;
    const bool threeAxis = session_.State.Modes.Positioning3D;

    // Checked before anything is counted or triggered, so neither a steady axis nor the operator
    // can get a point accepted outside the error limit of a known target.
    if (TargetKnownInSettle() && std::fabs(v - Target(st_.PointIndex)) > set.DetectError) {
        session_.Indicators().SetLabelVisible(TPositioningLabel::InWindow, false);
        f.DetectState = dsSearch;
        return false;
    }

    bool pause = false;
    bool accepted = false;
    if (!Manual()) {
        // Automatic acceptance; timed acceptance has no rule of its own on
        // this page and settles the same way instead of never accepting.
        if (std::fabs(r - v) < set.DetectVibration) {
            ++st_.SettleCount;
            if (threeAxis) {
                // Equality starts the averaging once per settling: the count goes on rising while
                // the countdown runs, and a restart here would begin the averaging again with each
                // reading.
                if (st_.SettleCount == set.AcceptTime) {
                    session_.SideAxisReadingX = f.ChannelX;
                    session_.SideAxisReadingY = f.ChannelY;
                    StartSideAxisAveraging(session_);
                }
                // Holds the countdown above zero until the settle count is reached, so the
                // acceptance test below cannot pass before the side axes have been read.
                if (st_.SettleCount < set.AcceptTime && !session_.AveragingTimerEnabled) countdown = 1;
            } else {
                countdown = 0;
            }
            pause = true;
        } else {
            // Movement beyond the vibration band restarts the count from the new reading. With an
            // AcceptTime of 3, three further readings near it are then needed.
            r = v;
            st_.SettleCount = 0;
        }
        // In phase 2 the start point has already settled, so the next reading is accepted as the
        // first point without a new count, provided the countdown is at zero.
        accepted = (st_.SettleCount >= set.AcceptTime || st_.ZeroPhase == 2) && countdown == 0;
    } else if (f.Triggered) {
        if (threeAxis) {
            // The first triggered reading latches the side axes and starts the averaging. The
            // trigger stays set, so later readings come back here and accept the point once the
            // countdown is zero; only then is the flag raised again for the next point.
            if (session_.SideAxisPending) {
                session_.SideAxisReadingX = f.ChannelX;
                session_.SideAxisReadingY = f.ChannelY;
                session_.SideAxisPending = false;
                StartSideAxisAveraging(session_);
                session_.Indicators().SetAcceptState(false, false);
            }
        } else {
            countdown = 0;
        }
        accepted = countdown == 0;
        if (accepted) session_.SideAxisPending = true;
    }
    if (accepted) Accept(f);
    return pause;
}

double TPositioningDetector::GeneratedTarget(double v) const {
    // Whole millimetres, or whole degrees in arc seconds; halves to even.
    if (!session_.State.Modes.RotaryMode) return std::nearbyint(v);
    // Manual pilgrim mode cuts down to the whole degree instead of rounding: 7100 arc seconds give
    // 3600 here, but 7200 by the line below.
    if (Pilgrim() && Manual()) return std::trunc(std::nearbyint(v) / 3600.0) * 3600.0;
    return std::nearbyint(v / 3600.0) * 3600.0;
}

// Deals with the start phase first, then checks for the end of the measurement, adds a missing
// target and stores the reading. The target must exist before HandleSample reaches dsNextPoint,
// which measures the distance from it.
void TPositioningDetector::Accept(TSignalFields& f) {
    const TPositioningSettings& set = session_.Settings;
    const double v = f.Value;
    const bool automatic = !Manual();

    if (automatic && st_.ZeroPhase == 1) {
        // The start point: zero the counter, store nothing.
        if (Pilgrim()) {
            session_.Control().ZeroCounter();
            st_.ZeroPhase = 0;
        } else {
            if (!set.ResetApproach) session_.Control().ZeroCounter();
            // The state remains dsSettle, so the next reading can become point 0. The pilgrim
            // branch goes straight to phase 0, and its first point must meet the normal settle
            // count.
            st_.ZeroPhase = 2;
        }
        return;
    }

    session_.Indicators().SetLabelVisible(TPositioningLabel::Accepted, true);
    session_.Indicators().AnnounceAcceptedPoint();
    const int targets = TargetCount();
    const int cycleCount = session_.State.Modes.CycleCount;
    const bool lastCycle = st_.CycleIndex >= cycleCount - 1;
    bool finish = false;
    if (!Pilgrim()) {
        // A linear measurement ends in its last cycle, either at the last given target when
        // measured forward only, or on coming back to point 0.
        finish = lastCycle &&
            ((session_.Data().ForwardOnly() && !st_.Backward && st_.HasTargets && st_.PointIndex >= targets - 1) ||
             (st_.Backward && st_.PointIndex == 0));
    } else {
        const bool cycleTest = kind_ == TPageHandlerKind::PilgrimStep3 && automatic ? true : lastCycle;
        finish = st_.HasTargets && st_.PointIndex >= targets - 1 && cycleTest && st_.Backward;
    }
    if (finish) session_.Control().FinishPositioningMeasurement();

    // For pilgrim handlers the index reaches the count only on the first forward visit to a point;
    // later cycles find the target already there.
    const bool generate = Pilgrim() ? st_.PointIndex >= targets && !st_.Backward : !st_.HasTargets && !st_.Backward;
    if (generate) {
        session_.Data().TargetPoints.Add().Dystans = GeneratedTarget(v);
        ShowTarget();
    }
    if (StorePositioningReading(session_, st_.CycleIndex, st_.PointIndex, st_.Backward, v, session_.SideAxisReadingX,
                                session_.SideAxisReadingY))
        session_.Chart().AddPositioningPointToChart(st_.CycleIndex, st_.PointIndex, st_.Backward);
    st_.Reference = v;
    f.DetectState = dsLeavePoint;
    if (Manual()) session_.Indicators().SetZeroVisible(false);
    if (st_.PointIndex >= kMaxPositioningPoints - 1) {
        session_.Control().FinishPositioningMeasurement();
        session_.Indicators().ShowFormattedError("ErrZaDuzLiczPunkt", kMaxPositioningPoints);
    }
    // Ends the start phase; a phase left at 2 would let all later points pass without settling.
    st_.ZeroPhase = 0;
}

void TPositioningDetector::NextCycle(TSignalFields& f) {
    ++st_.CycleIndex;
    session_.Control().PositioningCycleEnded();
    // CycleStart runs on the next reading and resets point and direction. Callers must not set
    // dsSearch afterwards, which is what their restarted flag prevents.
    f.DetectState = dsCycleStart;
}

void TPositioningDetector::NextPointLinear(TSignalFields& f) {
    const double v = f.Value;
    bool restarted = false;

    if (!st_.HasTargets && !st_.Backward) {
        // If the axis falls back after point 3, point 3 is deleted and the backward run begins at
        // point 2. At point 0 nothing is deleted, and the backward run begins there.
        if (st_.Reference > v) {
            // The axis turned back: the point taken at the turn was the overrun.
            if (st_.PointIndex > 0) {
                DeletePositioningPoint(session_, st_.CycleIndex, st_.PointIndex);
                session_.Chart().RedrawPositioningChart(true);
            }
            if (session_.Data().ForwardOnly()) {
                NextCycle(f);
                restarted = true;
            } else {
                if (st_.PointIndex > 0) --st_.PointIndex;
                st_.Backward = true;
            }
            ShowTarget();
        } else {
            ++st_.PointIndex;
        }
        if (!restarted) f.DetectState = dsSearch;
        return;
    }

    // With three given targets and both directions the order is 0, 1, 2 forward, then 2, 1, 0
    // backward, and then the next cycle.
    if (!st_.Backward) {
        if (st_.PointIndex >= TargetCount() - 1) {
            if (session_.Data().ForwardOnly()) {
                NextCycle(f);
                restarted = true;
            } else {
                st_.Backward = true;  // the last point is measured again backward
            }
        } else {
            ++st_.PointIndex;
        }
    } else if (st_.PointIndex <= 0) {
        NextCycle(f);
        restarted = true;
    } else {
        --st_.PointIndex;
    }
    st_.Reference = v;
    ShowTarget();
    if (!restarted) f.DetectState = dsSearch;
}

void TPositioningDetector::NextPointPilgrim(TSignalFields& f) {
    const int cycleCount = session_.State.Modes.CycleCount;
    const bool lastCycle = st_.CycleIndex + 1 >= cycleCount;

    switch (kind_) {
        case TPageHandlerKind::PilgrimStep:
            // Point k forward, backward, in cycle after cycle; then point k + 1.
            if (!st_.Backward) {
                // With two cycles, point 0 is taken forward and backward in cycle 0, then forward
                // and backward in cycle 1, before point 1 follows.
                st_.Backward = true;
            } else {
                if (lastCycle) {
                    st_.CycleIndex = 0;
                    ++st_.PointIndex;
                    ShowTarget();
                } else {
                    ++st_.CycleIndex;
                }
                st_.Backward = false;
            }
            break;
        case TPageHandlerKind::EffectivePilgrimStep:
            // Point k forward in every cycle, then backward in every cycle.
            if (!st_.Backward) {
                if (lastCycle) {
                    st_.CycleIndex = 0;
                    st_.Backward = true;
                } else {
                    ++st_.CycleIndex;
                }
            } else if (lastCycle) {
                st_.CycleIndex = 0;
                ++st_.PointIndex;
                ShowTarget();
                st_.Backward = false;
            } else {
                ++st_.CycleIndex;
            }
            break;
        default:
            // Point 0 forward in every cycle, then per cycle the pair
            // (k + 1 forward, k backward).
            if (!st_.Backward && st_.PointIndex == 0) {
                // With two cycles the order is point 0 forward twice, then 1 forward and 0
                // backward in each cycle, then 2 forward and 1 backward in each.
                if (lastCycle) {
                    st_.CycleIndex = 0;
                    ++st_.PointIndex;
                    ShowTarget();  // the display follows the point
                } else {
                    ++st_.CycleIndex;
                }
            } else if (!st_.Backward) {
                --st_.PointIndex;
                ShowTarget();
                st_.Backward = true;
            } else {
                if (lastCycle) {
                    // With three given targets the last pair is 2 forward and 1 backward; in the
                    // last cycle 1 + 2 equals the count, so no further pair exists.
                    if (TargetCount() == st_.PointIndex + 2 && !session_.TargetsAutomatic())
                        session_.Control().FinishPositioningMeasurement();
                    st_.CycleIndex = 0;
                    // The index stands at the backward point k, so the forward point of the next
                    // pair is k + 2; for another cycle of the same pair it is k + 1.
                    st_.PointIndex += 2;
                } else {
                    ++st_.CycleIndex;
                    ++st_.PointIndex;
                }
                ShowTarget();
                st_.Backward = false;
            }
            break;
    }
    // While targets are being generated, Search measures the approach of the next point from this
    // reading.
    st_.Reference = f.Value;
    f.DetectState = dsSearch;
}

}  // namespace qmx
