// The device-state bars' painter on a real status bar, rendered offscreen:
// the panels' fill in the laser-unstable state in both blink phases, the
// size of the drawn text measured against text drawn in the expected point
// size (50 at 95 pixels, 10 at 19), the fifths on resize, a click sent as
// the operator's mouse at panel edges and right of the last panel, and the
// status repaint that draws a shown bar only when it would look different.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modes/pages/common/state_status_bar.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/canvas.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

struct TInk {
    int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
    TSize Extent{};  // the text's extent (reference only)
    int Width() const { return Right - Left + 1; }
    int Height() const { return Bottom - Top + 1; }
};

// The box of every pixel inside r that is not the background.
TInk InkOf(const TCanvas& c, const TRect& r, TColor background) {
    TInk ink;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (c.GetPixel(x, y) != background) {
                ink.Left = std::min(ink.Left, x);
                ink.Right = std::max(ink.Right, x);
                ink.Top = std::min(ink.Top, y);
                ink.Bottom = std::max(ink.Bottom, y);
            }
    return ink;
}

// The text drawn on its own in a bold font of `points`, on the background.
TInk ReferenceInk(const TFont& font, int points, const std::string& text, TColor background) {
    TImageCanvas c(1200, 200);
    c.Brush().SetColor(background);
    c.FillRect(TRect{0, 0, 1200, 200});
    c.Font().Assign(font);
    c.Font().SetSize(points);
    TFontStyles style = c.Font().GetStyle();
    c.Font().SetStyle(style.Include(fsBold));
    c.Brush().SetStyle(bsClear);
    c.TextOut(10, 10, text);
    TInk ink = InkOf(c, TRect{0, 0, 1200, 200}, background);
    ink.Extent = c.TextExtent(text);
    // Relative to where the text was put.
    ink.Left -= 10;
    ink.Right -= 10;
    ink.Top -= 10;
    ink.Bottom -= 10;
    return ink;
}

class StateStatusBarWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureGuiSession();
        bar_ = new TStatusBar(&owner_);
        TStateBarSource source;
        source.DeviceState = [this] { return state_; };
        source.BlinkPhase = [this] { return phase_; };
        source.RotaryConnected = [] { return false; };
        source.ReadingValid = [] { return false; };
        source.Text = [this](std::string_view key) { return prefix_ + std::string(key); };
        TStateBarHandlers h;
        h.ShowConfigurationDialog = [this] { log_.push_back("configuration"); };
        h.WyslijRamke = [this](int g, int c, int, int) {
            log_.push_back("send " + std::to_string(g) + " " + std::to_string(c));
        };
        h.Sleep = [this](int ms) { log_.push_back("sleep " + std::to_string(ms)); };
        h.ReenterCurrentMode = [this] { log_.push_back("reenter"); };
        bars_ = std::make_unique<TStateStatusBars>(std::move(source), std::move(h));
    }
    TComponent owner_{nullptr};
    TStatusBar* bar_ = nullptr;
    std::unique_ptr<TStateStatusBars> bars_;
    uint8_t state_ = 0;
    bool phase_ = false;
    std::string prefix_;
    std::vector<std::string> log_;
};

TEST_F(StateStatusBarWindow, LaserUnstableInBothBlinkPhases) {
    bar_->SetBounds(0, 0, 500, 19);
    bars_->Attach(*bar_);
    ASSERT_EQ(bar_->Panels().Count(), kStatePanelCount);
    state_ = 3;
    // Panel fill at each panel's first inner pixel: link green, laser
    // blinking red, signal and velocity button face, no rotary table.
    for (bool phase : {false, true}) {
        phase_ = phase;
        TImageCanvas c(500, 19);
        bar_->PaintTo(c);
        const TColor expected[] = {clLime, phase ? clRed : clBtnFace, clBtnFace, clBtnFace, clBtnFace};
        for (int i = 0; i < kStatePanelCount; ++i) {
            const TRect r = bar_->PanelRect(i);
            EXPECT_EQ(c.GetPixel(r.Left, r.Top), ColorToRGB(expected[i])) << "panel " << i << " phase " << phase;
        }
    }
}

TEST_F(StateStatusBarWindow, TextSizeFollowsTheBarHeight) {
    const struct { int Height, Points; } cases[] = {{95, 50}, {19, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE("height " + std::to_string(c.Height));
        bar_->SetBounds(0, 0, 5 * 500, c.Height);
        bars_->Attach(*bar_);
        TImageCanvas canvas(5 * 500, c.Height);
        bar_->PaintTo(canvas);
        const TRect r = bar_->PanelRect(0);
        const TColor fill = ColorToRGB(clLime);
        const TInk drawn = InkOf(canvas, r, fill);
        const TInk expected = ReferenceInk(bar_->Font(), c.Points, "StatusBarConn", fill);
        EXPECT_EQ(drawn.Width(), expected.Width());
        EXPECT_EQ(drawn.Height(), expected.Height());
        // The measure tells sizes apart.
        EXPECT_NE(ReferenceInk(bar_->Font(), c.Points + 1, "StatusBarConn", fill).Width(), expected.Width());
        EXPECT_NE(ReferenceInk(bar_->Font(), c.Points - 1, "StatusBarConn", fill).Width(), expected.Width());
        // The text's box centred in the panel.
        EXPECT_EQ(drawn.Left, (r.Left + r.Right - expected.Extent.cx) / 2 + expected.Left);
        EXPECT_EQ(drawn.Top, (r.Top + r.Bottom - expected.Extent.cy) / 2 + expected.Top);
    }
}

TEST_F(StateStatusBarWindow, FifthsOnResize) {
    bar_->SetBounds(0, 0, 500, 19);
    bars_->Attach(*bar_);
    bar_->SetBounds(0, 0, 803, 19);
    for (int i = 0; i < kStatePanelCount; ++i) EXPECT_EQ(bar_->Panels()[i]->GetWidth(), 160);
}

TEST_F(StateStatusBarWindow, ClicksAtPanelEdgesAndRightOfTheLast) {
    bar_->SetBounds(0, 0, 803, 19);
    bars_->Attach(*bar_);
    const struct {
        uint8_t State;
        int X;
        std::vector<std::string> Log;
    } cases[] = {
        {2, 159, {}},  // panel 0 has nothing in state 2
        {2, 160, {"send 176 145", "sleep 50", "reenter"}},
        {2, 319, {"send 176 145", "sleep 50", "reenter"}},
        {3, 200, {}},  // laser not stable: nothing
        {4, 200, {"send 176 144"}},
        {1, 0, {"configuration"}},
        {1, 159, {"configuration"}},
        {8, 320, {"reenter"}},
        {5, 639, {"reenter"}},
        {6, 640, {}},
        {5, 801, {}},  // right of the last panel: panel 4, no action
    };
    for (const auto& c : cases) {
        state_ = c.State;
        log_.clear();
        test_input::SendMouseUp(*bar_, mbLeft, {}, c.X, 8);
        EXPECT_EQ(log_, c.Log) << "state " << int(c.State) << " x " << c.X;
    }
    // Only the left button clicks.
    state_ = 1;
    log_.clear();
    test_input::SendMouseUp(*bar_, mbRight, {}, 10, 8);
    EXPECT_TRUE(log_.empty());
}

// The bar on a shown form: the paints into its window image are counted
// and its first panels' fill read back from that image.
TEST_F(StateStatusBarWindow, StatusRepaintDrawsOnlyWhatLooksDifferent) {
    auto* form = new TForm(&owner_);
    form->SetBounds(0, 0, 520, 60);
    bar_->SetParent(form);
    bar_->SetBounds(0, 0, 500, 19);
    bars_->Attach(*bar_);
    state_ = 7;  // every panel green, the rotary table's face
    form->Show();
    test_input::ProcessEvents();
    const TRect laser = bar_->PanelRect(1);
    auto laserFill = [&] { return bar_->WindowImagePixel(laser.Left + 1, laser.Top + 1); };
    ASSERT_EQ(laserFill(), ColorToRGB(clLime));
    int paints = bar_->PeerPaintCount();
    ASSERT_GT(paints, 0);

    const struct {
        const char* What;
        uint8_t State;
        bool Phase;
        std::string Prefix;
        bool Repainted;
        TColor Laser;
    } steps[] = {
        {"nothing changed", 7, false, "", false, clLime},
        {"a state that looks the same (rotary link lost, no table)", 9, false, "", false, clLime},
        {"laser unstable, phase 0: the laser panel's face", 3, false, "", true, clBtnFace},
        {"the same again", 3, false, "", false, clBtnFace},
        {"the blink phase", 3, true, "", true, clRed},
        {"a state that only changes another panel's colour", 8, true, "", true, clLime},
        {"texts of another language", 8, true, "x", true, clLime},
        {"the same again", 8, true, "x", false, clLime},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.What);
        state_ = s.State;
        phase_ = s.Phase;
        prefix_ = s.Prefix;
        bars_->RepaintIfChanged(*bar_);
        test_input::ProcessEvents();
        EXPECT_EQ(bar_->PeerPaintCount() > paints, s.Repainted);
        EXPECT_EQ(laserFill(), ColorToRGB(s.Laser));
        paints = bar_->PeerPaintCount();
    }

    // What another path drew counts: a bar repainted in a new state by the
    // blink timer is drawn again when the state goes back.
    state_ = 2;
    bar_->Repaint();
    test_input::ProcessEvents();
    ASSERT_EQ(laserFill(), ColorToRGB(clRed));
    paints = bar_->PeerPaintCount();
    state_ = 8;
    bars_->RepaintIfChanged(*bar_);
    EXPECT_GT(bar_->PeerPaintCount(), paints);
    EXPECT_EQ(laserFill(), ColorToRGB(clLime));
}

}  // namespace
}  // namespace qmx
