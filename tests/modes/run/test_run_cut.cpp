// A run the head's own check ended: the window finishes it and tells why,
// once; Start over a cut beam is refused with the reason.
#include <gtest/gtest.h>

#include <string>

#include "link/acquisition_state.h"
#include "modes/run/common/run_cut.h"

namespace qmx {
namespace {

struct TRunCutRow {
    const char* Name;
    uint8_t Cause;
    bool StillCut;
    bool Finish;
    const char* Told;
};

// Each reason the head stops measuring names itself to the operator; the
// lost link tells its own (with how to reconnect); a run already finished
// (Stop pressed, the run left) is neither finished again nor told.
const TRunCutRow kRunCutRows[] = {
    {"beam interrupted", dsSignalTooLow, true, true, "ErrPomiarPrzerwanySygnal"},
    {"beam interrupted while too fast", dsSignalLowAndVelocityHigh, true, true, "ErrPomiarPrzerwanySygnal"},
    {"reflector too fast", dsVelocityTooHigh, true, true, "ErrPomiarPrzerwanyPredkosc"},
    {"laser not stabilised", dsLaserNotStable, true, true, "ErrPomiarPrzerwanyLaser"},
    {"head switched off", dsHeadOff, true, true, "ErrPomiarPrzerwanyLaser"},
    {"link lost", dsNoLink, true, false, ""},
    {"beam interrupted, run already finished", dsSignalTooLow, false, false, ""},
    {"reflector too fast, run already finished", dsVelocityTooHigh, false, false, ""},
};

TEST(RunCutNotice, FinishesARunStillCutAndNamesWhatCutIt) {
    for (const TRunCutRow& r : kRunCutRows) {
        SCOPED_TRACE(r.Name);
        const TRunCutNotice n = RunCutNotice(r.Cause, r.StillCut);
        EXPECT_EQ(n.Finish, r.Finish);
        EXPECT_EQ(std::string(n.MessageKey), r.Told);
    }
}

TEST(MeasuringStartRefusal, ACutBeamRefusesExceptWhereTheRunMeasuresWithoutIt) {
    struct TRow {
        TLinkCondition Condition;
        bool MeasuresOnLowSignal;
        const char* Refused;
    } rows[] = {
        {TLinkCondition::Up, false, ""},
        {TLinkCondition::SignalLost, false, "ErrStartBrakSygnalu"},
        // 3D straightness goes on over a low signal.
        {TLinkCondition::SignalLost, true, ""},
        {TLinkCondition::Lost, false, "ErrStartPolUtracone"},
        {TLinkCondition::Lost, true, "ErrStartPolUtracone"},
        {TLinkCondition::Closed, false, "ErrStartBrakPol"},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(std::to_string(int(r.Condition)) + (r.MeasuresOnLowSignal ? " 3D" : ""));
        EXPECT_EQ(std::string(MeasuringStartRefusalKey(r.Condition, r.MeasuresOnLowSignal)), r.Refused);
    }
}

}  // namespace
}  // namespace qmx
