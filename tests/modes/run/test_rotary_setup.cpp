// The positioning displays switched between a rotary and a linear axis.
#include <gtest/gtest.h>

#include <string>

#include "core/units.h"
#include "modes/run/positioning/rotary_setup.h"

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

// ---- the positioning page in rotary mode ----------------------------------------------

#include "core/main_pages.h"
#include "core/main_state.h"
#include "modes/run/positioning_page_fakes.h"

namespace qmx::test {
namespace {

int CountOf(const TTrace& trace, const std::string& line) {
    int n = 0;
    for (const std::string& t : trace) n += t == line;
    return n;
}

TEST(RotaryPage, TheRotaryButtonSetsUpAnAngleRunInTheAngleUnitsFormat) {
    struct Case {
        int AngleUnit;
        const char* Displays;
    };
    for (const Case& k :
         {Case{0, "rotary displays dms 2"}, Case{1, "rotary displays plain 2"}, Case{2, "rotary displays plain 4"}}) {
        SCOPED_TRACE(k.AngleUnit);
        TPageReplay r(TReplayOptions{});
        int rotaryConfig = 0, linearConfig = 0;
        TPositioningPageContext c = r.Context();
        c.ApplyRotaryConfig = [&] { ++rotaryConfig; };
        c.ApplyLinearConfig = [&] { ++linearConfig; };
        TPositioningPage page(c, r.view, r.sink);
        page.Live.Options.Units.AngleUnit = k.AngleUnit;
        r.view.Type = 1;
        r.replay.Data.CurrentCycles.Add().Punkt.Add();
        page.ModeButtonClick(TModeButton::Rotary);
        const TModeGlobals& g = r.replay.State.Modes;
        EXPECT_TRUE(g.RotaryMode);
        EXPECT_EQ(g.MeasurementKind, 3);
        EXPECT_FALSE(g.Run.Running());
        EXPECT_EQ(CountOf(r.trace, k.Displays), 1);
        EXPECT_EQ(CountOf(r.trace, "linear displays"), 0);
        EXPECT_EQ(rotaryConfig, 1);
        EXPECT_EQ(linearConfig, 0);
        // One axis only, and a fresh run.
        EXPECT_EQ(r.view.Type, 0);
        EXPECT_FALSE(r.view.TypeListEnabled);
        EXPECT_EQ(r.replay.Data.CurrentCycles.Count(), 1);
        EXPECT_EQ(r.replay.Data.CurrentCycles[0].Punkt.Count(), 0);
        EXPECT_GT(CountOf(r.trace, "page 3"), 0);
    }
}

TEST(RotaryPage, StartAtEntryFollowsTheTableLinksReading) {
    for (bool valid : {false, true}) {
        TPageReplay r(TReplayOptions{});
        r.head.ReadingValid = valid;
        r.head.Link = false;  // the entry stops before the head is ready
        r.page.ModeButtonClick(TModeButton::Rotary);
        EXPECT_EQ(r.view.StartEnabled, valid);
    }
}

TEST(RotaryPage, NewAndReapplyStayRotaryAndMenuEndsTheRotaryMode) {
    TPageReplay r(TReplayOptions{});
    r.page.ModeButtonClick(TModeButton::Rotary);
    r.trace.clear();
    r.page.Reapply(true);
    EXPECT_EQ(CountOf(r.trace, "rotary displays dms 2"), 1);
    r.page.PozycjonowanieCyklNowyButtonClick();
    EXPECT_EQ(CountOf(r.trace, "rotary displays dms 2"), 2);
    EXPECT_TRUE(r.replay.State.Modes.RotaryMode);
    // "&Menu" leaves rotary mode: the next positioning run is linear.
    r.page.PozycjonowanieRaportPrzegladanieMenuButtonClick();
    EXPECT_FALSE(r.replay.State.Modes.RotaryMode);
    EXPECT_EQ(r.view.MainMenuShown, 1);
    r.trace.clear();
    r.page.ModeButtonClick(TModeButton::Positioning);
    EXPECT_EQ(r.replay.State.Modes.MeasurementKind, 0);
    EXPECT_EQ(CountOf(r.trace, "linear displays"), 1);
    EXPECT_TRUE(r.view.TypeListEnabled);
}

}  // namespace
}  // namespace qmx::test
