// The positioning displays switched between a rotary and a linear axis.
#include <gtest/gtest.h>

#include <string>

#include "core/units.h"
#include "modes/run/rotary_setup.h"

namespace qmx {
namespace {

TEST(RotarySetUp, TenSwitchesLeaveOneUnitSuffixInEveryLinearUnit) {
    for (int u = 0; u < 4; ++u) {
        const std::string unit(kUnitNames[static_cast<size_t>(u)]);
        SCOPED_TRACE(unit);
        std::string label = "Pozycja ";
        for (int i = 0; i < 10; ++i) {
            label = DisplayLabelForMode(label, true, unit);
            EXPECT_EQ(label, "Pozycja ");
            label = DisplayLabelForMode(label, false, unit);
            EXPECT_EQ(label, "Pozycja [" + unit + "]");
            // The linear set-up again keeps the one suffix.
            EXPECT_EQ(DisplayLabelForMode(label, false, unit), label);
        }
    }
}

TEST(RotarySetUp, DisplayFormatFollowsTheAngleUnit) {
    EXPECT_TRUE(RotaryDisplayFormat(0).AngleFormat);
    EXPECT_EQ(RotaryDisplayFormat(0).Digits, 2);
    EXPECT_FALSE(RotaryDisplayFormat(1).AngleFormat);
    EXPECT_EQ(RotaryDisplayFormat(1).Digits, 2);
    EXPECT_FALSE(RotaryDisplayFormat(2).AngleFormat);
    EXPECT_EQ(RotaryDisplayFormat(2).Digits, 4);
}

}  // namespace
}  // namespace qmx
