#include <gtest/gtest.h>

#include <vector>

#include "core/form_resizer.h"

namespace qmx {
namespace {

// A form captured at 800 × 600 with a plain control, a client-aligned one and a
// label on a chart; the fixture keeps their current bounds and fonts.
struct FormHarness {
    TFormResizerCore r;
    std::vector<TResizerControl> ctl = {
        {true, false, {100, 50, 200, 30}, 10},
        {true, true, {0, 0, 800, 600}, 9},  // alClient
        {true, true, {5, 5, 40, 12}, 8},  // label on a chart
    };
    std::vector<size_t> posted;

    void Capture(bool fonts, int minFont, int maxFont) {
        r.ResizeFonts = fonts;
        r.MinFontSize = minFont;
        r.MaxFontSize = maxFont;
        r.CaptureLayout(600, 800, ctl, {true, true, true});
    }
    // Lays out the controls from the first'th on (all by default).
    void Resize(int& h, int& w, size_t first = 0) {
        posted.clear();
        r.OnPostResize = [&](size_t i, double, double) { posted.push_back(i); };
        r.ApplyResize(
            h, w, [&](size_t i) { return ctl[i]; },
            [&](size_t i, const TResizerResult& res) {
                ctl[i].Bounds = res.Bounds;
                if (res.FontChanged) ctl[i].FontSize = res.FontSize;
            },
            first);
    }
};
struct ResizerFixture : ::testing::Test, FormHarness {};

TEST_F(ResizerFixture, ScalesBoundsAndFontsByTheOwnerRatios) {
    struct Case {
        bool Fonts;
        int Min, Max, Font;
    };
    for (const Case& c :
         {Case{true, 8, 48, 15}, Case{true, 8, 12, 12}, Case{true, 14, 12, 14}, Case{false, 8, 48, 10}}) {
        SCOPED_TRACE(c.Font);
        FormHarness f;
        f.Capture(c.Fonts, c.Min, c.Max);
        int h = 900, w = 1000;
        f.Resize(h, w);
        EXPECT_EQ(f.ctl[0].Bounds, (TResizerBounds{125, 75, 250, 45}));
        EXPECT_EQ(f.ctl[0].FontSize, c.Font);
        // Client-aligned and chart labels keep their bounds; all are reported.
        EXPECT_EQ(f.ctl[1].Bounds, (TResizerBounds{0, 0, 800, 600}));
        EXPECT_EQ(f.ctl[2].Bounds, (TResizerBounds{5, 5, 40, 12}));
        EXPECT_EQ(f.posted, (std::vector<size_t>{0, 1, 2}));
    }
}

// A control made after the capture, where it was designed (a page made on
// its first visit), is taken against the captured 800 × 600 and scaled at
// once to the owner's current size, like the ones there from the start; only
// it is laid out and reported, and the next resizes treat all alike.
TEST_F(ResizerFixture, AControlTakenLateIsScaledAsIfCapturedAtStart) {
    Capture(true, 8, 48);
    int h = 900, w = 1000;
    Resize(h, w);
    ctl.push_back({true, false, {100, 50, 200, 30}, 10});  // designed as control 0
    r.CaptureLate({ctl.back()}, {true});
    Resize(h, w, 3);
    // 1000 / 800 = 1.25 across, 900 / 600 = 1.5 down; 10 pt × 1.5 = 15 pt.
    EXPECT_EQ(ctl[3].Bounds, (TResizerBounds{125, 75, 250, 45}));
    EXPECT_EQ(ctl[3].FontSize, 15);
    EXPECT_EQ(posted, (std::vector<size_t>{3}));
    h = 600, w = 800;
    Resize(h, w);
    EXPECT_EQ(ctl[3].Bounds, (TResizerBounds{100, 50, 200, 30}));
    EXPECT_EQ(ctl[3].FontSize, 10);
    EXPECT_EQ(ctl[3].Bounds, ctl[0].Bounds);
    EXPECT_EQ(ctl[3].FontSize, ctl[0].FontSize);
}

// Before the capture there is nothing to take late: the capture takes all.
TEST(Resizer, NothingIsTakenLateBeforeTheCapture) {
    TFormResizerCore r;
    r.CaptureLate({{true, false, {1, 2, 3, 4}, 0}}, {false});
    EXPECT_TRUE(r.Controls().empty());
    EXPECT_FALSE(r.Captured());
}

TEST_F(ResizerFixture, BackAtCapturedSizeRestoresExactly) {
    Capture(true, 8, 120);
    for (auto [h, w] : {std::pair{613, 977}, {333, 1111}, {1234, 555}}) {
        Resize(h, w);
    }
    int h = 600, w = 800;
    Resize(h, w);
    EXPECT_EQ(ctl[0].Bounds, (TResizerBounds{100, 50, 200, 30}));
    EXPECT_EQ(ctl[0].FontSize, 10);
}

TEST_F(ResizerFixture, RoundsHalvesToEven) {
    ctl[0].Bounds = {1, 3, 5, 7};
    Capture(true, 1, 100);
    int h = 900, w = 1200;  // ratios 1.5: 1.5 → 2, 4.5 → 4, 7.5 → 8, 10.5 → 10
    Resize(h, w);
    EXPECT_EQ(ctl[0].Bounds, (TResizerBounds{2, 4, 8, 10}));
    EXPECT_EQ(ctl[0].FontSize, 15);
    EXPECT_EQ(ResizedFontSize(1.25, 10, 1, 100), 12);  // 12.5 → 12
}

TEST_F(ResizerFixture, EnforcedMinimumSnapsBack) {
    r.EnforceMinSize = true;
    Capture(true, 8, 48);
    int h = 500, w = 700;
    Resize(h, w);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(ctl[0].Bounds, (TResizerBounds{100, 50, 200, 30}));
    // Only a smaller side is raised.
    h = 300;
    w = 1600;
    Resize(h, w);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(ctl[0].Bounds, (TResizerBounds{200, 50, 400, 30}));
}

TEST_F(ResizerFixture, SecondCaptureAndDestroyedControls) {
    Capture(true, 8, 48);
    ctl[0].Bounds = {1, 1, 1, 1};
    r.CaptureLayout(100, 100, ctl, {true, true, true});  // ignored
    EXPECT_EQ(r.Controls()[0].Captured, (TResizerBounds{100, 50, 200, 30}));
    ctl[0].Exists = false;
    int h = 900, w = 1000;
    Resize(h, w);
    EXPECT_EQ(ctl[0].Bounds, (TResizerBounds{1, 1, 1, 1}));
    EXPECT_EQ(posted.size(), 3u);
}

TEST(Resizer, ControlWithoutFontAndScaleFlags) {
    TSingleResizer s;
    s.Captured = {100, 50, 200, 30};
    s.FormHeight = 600;
    s.FormWidth = 800;
    s.ScaleFont = true;  // but no font
    s.ScaleLeft = false;
    const TResizerResult res = ScaleControl(s, {true, false, {7, 0, 0, 0}, 0}, 900, 1000, 1.5, 1.25);
    EXPECT_EQ(res.Bounds, (TResizerBounds{7, 75, 250, 45}));
    EXPECT_FALSE(res.FontChanged);
}

}  // namespace
}  // namespace qmx
