// The 3D straightness page without its window: each of the three axis
// commands opens the scaling dialog with its own axis' pair and the chart
// parameters open their dialog with the two flags; an applied dialog's
// choice is kept, a cancelled one's is not, and the chart is redrawn after
// every command. Written from the page's description.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/main_state.h"
#include "modes/run/straightness/straightness_3d_page.h"

namespace qmx {
namespace {

using A = TStraightness3DAxis;

// One dialog visit: the axis commanded, its slot in the flag list, whether the dialog is applied
// and the two values it writes into the flags.
struct TAxisCase {
    A Axis;
    int Pair;  // its automatic maximum; the minimum follows
    bool Apply;
    bool NewMaximum, NewMinimum;
};

class Straightness3DPage : public ::testing::Test {
protected:
    // Just Redraw is hooked up here. The two dialogs depend on the row being tested, so each test
    // installs its own before it builds the page.
    Straightness3DPage() {
        state_.SetStartValues();
        context_.Redraw = [this] { trace_.push_back("redraw"); };
    }
    TMainState state_;
    std::vector<std::string> trace_;
    // Tied to the fields of state_, through which the tests see what the page changed, so state_
    // has to be declared before it.
    TStraightness3DPageContext context_{state_.Fields, {}, {}, {}};
};

TEST_F(Straightness3DPage, EachAxisCommandEditsItsOwnPairAndRedraws) {
    const TAxisCase cases[] = {
        {A::Bottom, kStraightness3DBottomAutoPair, true, false, true},
        {A::Left, kStraightness3DLeftAutoPair, true, true, false},
        {A::Depth, kStraightness3DDepthAutoPair, true, false, false},
        {A::Left, kStraightness3DLeftAutoPair, false, false, false},  // cancelled: kept
    };
    for (const TAxisCase& c : cases) {
        SCOPED_TRACE(int(c.Axis));
        // Puts the flags back to automatic. Without it the pair switched off by the row before
        // would fail the two checks inside the dialog.
        state_.SetStartValues();
        trace_.clear();
        context_.AxisDialog = [&](A axis, bool& autoMaximum, bool& autoMinimum) {
            trace_.push_back("dialog " + std::to_string(int(axis)));
            EXPECT_TRUE(autoMaximum);
            EXPECT_TRUE(autoMinimum);
            // The new values are written even when the dialog is about to report a cancel, so the
            // page has to hold them back itself. The last row offers false for both and expects
            // both to stay true.
            autoMaximum = c.NewMaximum;
            autoMinimum = c.NewMinimum;
            return c.Apply;
        };
        TStraightness3DPage page(context_);
        page.AxisCommand(c.Axis);
        EXPECT_EQ(trace_, (std::vector<std::string>{"dialog " + std::to_string(int(c.Axis)), "redraw"}));
        const auto& flags = state_.Fields.AxisAutoScale;
        for (int i = 0; i < kAxisAutoScaleCount; ++i) {
            // Slot Pair holds the maximum and Pair + 1 the minimum. For the bottom row, applied
            // with false and true, slot Pair alone turns false; a command that reached another
            // axis' pair would show up in its slots.
            const bool expected = !c.Apply || (i != c.Pair && i != c.Pair + 1) ? true
                : i == c.Pair                                                  ? c.NewMaximum
                                                                               : c.NewMinimum;
            EXPECT_EQ(flags[size_t(i)], expected) << "slot " << i;
        }
        TStraightnessOptions o;
        page.ApplyTo(o);
        const TAxisAuto got = c.Axis == A::Bottom ? o.Bottom3DAuto : c.Axis == A::Left ? o.Left3DAuto : o.Depth3DAuto;
        EXPECT_EQ(got.Maximum, c.Apply ? c.NewMaximum : true);
        EXPECT_EQ(got.Minimum, c.Apply ? c.NewMinimum : true);
    }
}

TEST_F(Straightness3DPage, TheParametersDialogShowsBothFlagsAndAnApplyKeepsTheChoice) {
    struct TCase {
        bool StartReference, StartDifference, Apply, Reference, Difference;
    };
    // The first two rows switch off one flag each, so swapped flags would be noticed. The third
    // starts with both hidden, and the cancelled one offers the opposite of both start values.
    const TCase cases[] = {
        {true, true, true, false, true},
        {true, true, true, true, false},
        {false, false, true, true, true},
        {true, false, false, false, true},  // cancelled: kept
    };
    for (const TCase& c : cases) {
        state_.SetStartValues();
        EXPECT_TRUE(state_.Fields.Straightness3DReferenceVisible);  // both shown at start
        EXPECT_TRUE(state_.Fields.Straightness3DDifferenceVisible);
        state_.Fields.Straightness3DReferenceVisible = c.StartReference;
        state_.Fields.Straightness3DDifferenceVisible = c.StartDifference;
        trace_.clear();
        context_.ParametersDialog = [&](bool& reference, bool& difference) {
            trace_.push_back("parameters");
            EXPECT_EQ(reference, c.StartReference);
            EXPECT_EQ(difference, c.StartDifference);
            reference = c.Reference;
            difference = c.Difference;
            return c.Apply;
        };
        TStraightness3DPage page(context_);
        page.ParametersCommand();
        EXPECT_EQ(trace_, (std::vector<std::string>{"parameters", "redraw"}));
        TStraightnessOptions o;
        page.ApplyTo(o);
        EXPECT_EQ(o.ReferenceVisible3D, c.Apply ? c.Reference : c.StartReference);
        EXPECT_EQ(o.DifferenceVisible3D, c.Apply ? c.Difference : c.StartDifference);
        // The page object lasts for one row, so the choice has to reach the program's state and
        // not just the chart options.
        EXPECT_EQ(state_.Fields.Straightness3DReferenceVisible, o.ReferenceVisible3D);
    }
}

}  // namespace
}  // namespace qmx
