// The target value dialog's rules: the spin edit's row per position unit,
// the value offered and the target taken back; in rotary mode degrees
// whatever the angle unit (target / 3600 offered, answer × 3600 returned).
// Expected values are worked by hand from the unit definitions.
#include "modes/run/positioning/target_value.h"

#include <gtest/gtest.h>

namespace qmx {
namespace {

TEST(TargetValue, LinearWorksInThePositionUnit) {
    struct TRow {
        int DistanceUnit;
        int Index;
        int Precision;
        double Increment;
        double Limit;
        const char* Unit;
        double Shown;  // of a 254 mm target
    };
    constexpr double kInch = 1968.5039370078741;  // 50000 / 25.4
    for (const TRow& r : {TRow{0, 0, 4, 1, 50000, "mm", 254}, TRow{1, 0, 4, 1, 50000, "mm", 254},
                          TRow{2, 2, 6, 1, kInch, "inch", 10}, TRow{3, 2, 6, 1, kInch, "inch", 10}}) {
        SCOPED_TRACE(r.DistanceUnit);
        TUnitSettings u;
        u.DistanceUnit = r.DistanceUnit;
        const TTargetValueOffer o = OfferTargetValue(u, false, 254.0);
        EXPECT_EQ(o.UnitIndex, r.Index);
        EXPECT_EQ(o.Spin.Precision, r.Precision);
        EXPECT_EQ(o.Spin.Increment, r.Increment);
        EXPECT_DOUBLE_EQ(o.Spin.MaxValue, r.Limit);
        EXPECT_DOUBLE_EQ(o.Spin.MinValue, -r.Limit);
        EXPECT_EQ(o.UnitName, r.Unit);
        EXPECT_DOUBLE_EQ(o.Shown, r.Shown);
        EXPECT_DOUBLE_EQ(TargetFromAnswer(u, false, r.Shown), 254.0);
    }
}

TEST(TargetValue, RotaryWorksInDegreesForEveryAngleUnit) {
    for (const int angleUnit : {0, 1, 2}) {
        SCOPED_TRACE(angleUnit);
        TUnitSettings u;
        u.AngleUnit = angleUnit;
        u.RotaryMode = true;
        u.ProgramMode = 3;
        const TTargetValueOffer o = OfferTargetValue(u, true, 45 * 3600.0);
        EXPECT_EQ(o.UnitIndex, 6);
        EXPECT_EQ(o.UnitName, "deg");
        EXPECT_EQ(o.Spin.Precision, 3);
        EXPECT_EQ(o.Spin.Increment, 1);
        EXPECT_DOUBLE_EQ(o.Spin.MaxValue, 50000);
        EXPECT_DOUBLE_EQ(o.Shown, 45.0);
        EXPECT_DOUBLE_EQ(TargetFromAnswer(u, true, 45.5), 163800.0);
    }
}

TEST(TargetValue, SpinRowsByUnitIndex) {
    for (const int i : {4, 5}) {
        const TTargetSpinSetup s = TargetValueSpinSetup(i);
        EXPECT_EQ(s.Precision, 0);
        EXPECT_EQ(s.Increment, 10);
        EXPECT_EQ(s.MaxValue, 50000);
    }
    EXPECT_EQ(TargetValueSpinSetup(6).Precision, 3);
    EXPECT_EQ(TargetValueSpinSetup(1).Precision, 6);
}

}  // namespace
}  // namespace qmx
