// The device-state status bar's rules: the colour of every panel in every
// state and blink phase (and panel 4 with the rotary table absent, valid,
// invalid), the panel under a click, the action of each click, the font
// size by bar height and the action sequences. Expected values are the
// colour and click tables written out as a grid, not derived from the code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modes/run/common/state_status_bar.h"

namespace qmx {
namespace {

char Letter(TStatePanelColour c) {
    switch (c) {
        case TStatePanelColour::ButtonFace: return 'F';
        case TStatePanelColour::Red: return 'R';
        case TStatePanelColour::Green: return 'G';
        case TStatePanelColour::Yellow: return 'Y';
    }
    return '?';
}

// Panels 0..3 in phase 0 and in phase 1; panel 4 with no rotary table, with
// a table and a valid reading, with a table and an invalid reading
// (F button face, R red, G green, Y yellow).
struct TColourRow {
    uint8_t State;
    const char* Phase0;
    const char* Phase1;
    const char* Rotary;
};

constexpr TColourRow kColours[] = {
    {0, "GGGG", "GGGG", "FGY"}, {1, "RFFF", "RFFF", "YYY"}, {2, "GRFF", "GRFF", "FGY"},  {3, "GFFF", "GRFF", "FGY"},
    {4, "GYGG", "GYGG", "FGY"}, {5, "GGGF", "GGGR", "FGY"}, {6, "GGFG", "GGRG", "FGY"},  {7, "GGGG", "GGGG", "FGY"},
    {8, "GGFR", "GGRF", "FGY"}, {9, "GGGG", "GGGG", "FFF"}, {10, "GGGG", "GGGG", "YYY"},
};

TEST(StateStatusBar, ColourOfEveryPanelStateAndPhase) {
    for (const TColourRow& row : kColours) {
        SCOPED_TRACE("state " + std::to_string(row.State));
        for (int phase = 0; phase < 2; ++phase) {
            const char* expected = phase ? row.Phase1 : row.Phase0;
            for (int panel = 0; panel < 4; ++panel)
                for (bool rotary : {false, true})
                    for (bool valid : {false, true})
                        EXPECT_EQ(Letter(StatePanelColour(panel, row.State, phase == 1, rotary, valid)),
                                  expected[panel])
                            << "panel " << panel << " phase " << phase;
            const std::string got{Letter(StatePanelColour(4, row.State, phase == 1, false, false)),
                                  Letter(StatePanelColour(4, row.State, phase == 1, true, true)),
                                  Letter(StatePanelColour(4, row.State, phase == 1, true, false))};
            EXPECT_EQ(got, row.Rotary) << "panel 4 phase " << phase;
            // Without a rotary table an invalid reading changes nothing.
            EXPECT_EQ(StatePanelColour(4, row.State, phase == 1, false, true),
                      StatePanelColour(4, row.State, phase == 1, false, false));
        }
    }
}

TEST(StateStatusBar, PanelKeys) {
    EXPECT_STREQ(StatePanelKey(0), "StatusBarConn");
    EXPECT_STREQ(StatePanelKey(1), "StatusBarLaser");
    EXPECT_STREQ(StatePanelKey(2), "StatusBarSignal");
    EXPECT_STREQ(StatePanelKey(3), "StatusBarVel");
    EXPECT_STREQ(StatePanelKey(4), "StatusBarRotLink");
    EXPECT_STREQ(StatePanelKey(5), "");
}

TEST(StateStatusBar, PanelUnderTheMouseAtTheEdgesAndRightOfTheLast) {
    const int w = StatePanelWidth(803);
    EXPECT_EQ(w, 160);  // one fifth, truncated: 3 pixels right of the last panel
    const std::vector<int> fifths(kStatePanelCount, w);
    const struct {
        int X, Panel;
    } cases[] = {{0, 0},   {159, 0}, {160, 1}, {319, 1}, {320, 2}, {639, 3},
                 {640, 4}, {799, 4}, {800, 4}, {802, 4}, {5000, 4}};
    for (const auto& c : cases) EXPECT_EQ(StatePanelAt(fifths, c.X), c.Panel) << "x " << c.X;

    const std::vector<int> uneven{10, 20, 30};
    EXPECT_EQ(StatePanelAt(uneven, 9), 0);
    EXPECT_EQ(StatePanelAt(uneven, 10), 1);
    EXPECT_EQ(StatePanelAt(uneven, 29), 1);
    EXPECT_EQ(StatePanelAt(uneven, 30), 2);
    EXPECT_EQ(StatePanelAt(uneven, 60), 2);
    EXPECT_EQ(StatePanelAt(std::vector<int>{}, 3), -1);
}

TEST(StateStatusBar, ClickActionOfEveryPanelAndState) {
    using A = TStateBarAction;
    auto expected = [](int panel, int s) {
        if (panel == 0 && s == 1) return A::OpenConfiguration;
        if (panel == 1 && s == 4) return A::ClearStabilisationWarning;
        if (panel == 1 && s == 2) return A::SwitchHeadOn;
        if ((panel == 2 || panel == 3) && (s == 5 || s == 6 || s == 8)) return A::ReenterMode;
        return A::None;
    };
    for (int panel = 0; panel < kStatePanelCount; ++panel)
        for (int s = 0; s <= 10; ++s)
            EXPECT_EQ(StateBarClickAction(panel, static_cast<uint8_t>(s)), expected(panel, s))
                << "panel " << panel << " state " << s;
    // The laser warming up (state 3): nothing on the laser panel.
    EXPECT_EQ(StateBarClickAction(1, 3), A::None);
    // Right of the last panel is panel 4, which has no action in any state.
    const std::vector<int> fifths(kStatePanelCount, 100);
    for (int s = 0; s <= 10; ++s)
        EXPECT_EQ(StateBarClickAction(StatePanelAt(fifths, 520), static_cast<uint8_t>(s)), A::None);
}

TEST(StateStatusBar, ActionSequences) {
    std::vector<std::string> log;
    TStateBarHandlers h;
    h.ShowConfigurationDialog = [&] { log.push_back("configuration"); };
    h.WyslijRamke = [&](int g, int c, int p1, int p2) {
        log.push_back("send " + std::to_string(g) + " " + std::to_string(c) + " " + std::to_string(p1) + " " +
                      std::to_string(p2));
    };
    h.Sleep = [&](int ms) { log.push_back("sleep " + std::to_string(ms)); };
    h.ReenterCurrentMode = [&] { log.push_back("reenter"); };
    const struct {
        TStateBarAction Action;
        std::vector<std::string> Log;
    } cases[] = {
        {TStateBarAction::None, {}},
        {TStateBarAction::OpenConfiguration, {"configuration"}},
        {TStateBarAction::ClearStabilisationWarning, {"send 176 144 0 0"}},
        {TStateBarAction::SwitchHeadOn, {"send 176 145 0 0", "sleep 50", "reenter"}},
        {TStateBarAction::ReenterMode, {"reenter"}},
    };
    for (const auto& c : cases) {
        log.clear();
        RunStateBarAction(c.Action, h);
        EXPECT_EQ(log, c.Log) << static_cast<int>(c.Action);
    }
    // Handlers left empty are skipped.
    RunStateBarAction(TStateBarAction::SwitchHeadOn, TStateBarHandlers{});
}

TEST(StateStatusBar, FontSizeByBarHeight) {
    const struct {
        int Height, Size;
    } cases[] = {{19, 10}, {95, 50}, {20, 10}, {37, 19}, {38, 20}, {57, 30}, {18, 9}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(StateBarFontSize(c.Height), c.Size) << "height " << c.Height;
}

}  // namespace
}  // namespace qmx
