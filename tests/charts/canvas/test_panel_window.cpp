// The chart panel and the editors' small controls as windows, driven
// through synthetic native input as the operator drives them: what the
// window adds to the logic checked on the recording canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/canvas/panel.h"
#include "charts/canvas/panel/plot_panel_p.h"
#include "panel_test_panel.h"
#include "platform/controls/forms.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/colors.h"

namespace qmx::test {
namespace {

using namespace test_input;

// The form and the panel have clearly different colours, so a single grabbed pixel tells which of
// them is visible at that point.
constexpr TColor kFormColor = RGB(200, 30, 30);
constexpr TColor kPanelColor = RGB(20, 40, 220);

// Turns panel events into short lines that a test can compare as strings. Mouse events give their
// kind and position, leave events one word, and other events are dropped.
struct Log : IPanelEventListener {
    std::vector<std::string> lines;
    void PlotEvent(const TPlotEvent& e) override {
        if (auto* m = dynamic_cast<const TPlotMouseEvent*>(&e))
            lines.push_back("mouse " + std::to_string(m->Kind) + " " + std::to_string(m->X) + "," +
                            std::to_string(m->Y));
        else if (dynamic_cast<const TMouseLeaveEvent*>(&e)) lines.push_back("leave");
    }
};

// Fixture with a form of 480 x 320 and a panel of 400 x 250 on it. Each is created with an owner,
// the form with app and the panel with the form, so tests do not delete them. The form stays
// hidden until ShowForm, which lets a test set the panel up before its first paint.
class PanelWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureGuiSession(); }
    void SetUp() override {
        // The effects go into the library before the panel is created with its address.
        InstallChartEffects(lib);
        form = new TForm(&app);
        form->SetBounds(0, 0, 480, 320);
        form->SetColor(kFormColor);
        panel = new TTestPlotPanel(form, &lib);
        panel->SetParent(form);
        panel->SetBounds(20, 20, 400, 250);
        panel->SetColor(kPanelColor);
        // Without content the panel is one plain area, so pixel checks see only its background.
        // Tests that need the plot box switch this on before showing the form.
        panel->DrawContent = false;
    }
    void ShowForm() {
        form->Show();
        // Showing only starts the work. The pending window events have to be handled before pixels
        // or paint counts mean anything.
        ProcessEvents();
    }
    // Declared before app, so it is destroyed after it. The panel holds the address of this
    // library.
    TChartCanvasLibrary lib;
    TApplication app;
    TForm* form = nullptr;
    TTestPlotPanel* panel = nullptr;
};

TEST_F(PanelWindow, RoundedPanelLeavesItsCornersToTheForm) {
    panel->SetBorderRound(40);
    ShowForm();
    EXPECT_TRUE(panel->HasWindowRegion());
    // The panel's last pixel is 399,249, so 1,1 and 398,248 lie one pixel inside two opposite
    // corners, which a rounding of 40 cuts away. The point 200,125 is the middle.
    EXPECT_EQ(GrabPixel(*panel, 1, 1), kFormColor);
    EXPECT_EQ(GrabPixel(*panel, 398, 248), kFormColor);
    EXPECT_EQ(GrabPixel(*panel, 200, 125), kPanelColor);
    panel->SetBorderRound(0);
    ProcessEvents();
    EXPECT_FALSE(panel->HasWindowRegion());
    EXPECT_EQ(GrabPixel(*panel, 1, 1), kPanelColor);
}

TEST_F(PanelWindow, ClNonePanelShowsTheFormWhereItDrawsNothing) {
    panel->SetColor(clNone);
    panel->DrawContent = true;
    ShowForm();
    // This point lies in the margin outside the plot box, where a panel without a colour paints
    // nothing.
    EXPECT_EQ(GrabPixel(*panel, 3, 3), kFormColor);
    EXPECT_EQ(GrabPixel(*panel, 200, 125), RGB(255, 0, 0));  // the plot box
}

TEST_F(PanelWindow, UnchangedRepaintOnlyBlitsTheImage) {
    ShowForm();
    // Taken after the first display, so the paints that showing the form causes are not counted.
    const int paints = panel->PeerPaintCount(), blits = panel->PeerBlitCount();
    SendExpose(*panel);
    ProcessEvents();
    // The exposed window must be served from the kept image: the paint count stands still while
    // the blit count rises.
    EXPECT_EQ(panel->PeerPaintCount(), paints);
    EXPECT_GT(panel->PeerBlitCount(), blits);
    // A changed setting draws again.
    panel->SetMargin(0, 10);
    ProcessEvents();
    EXPECT_GT(panel->PeerPaintCount(), paints);
}

TEST_F(PanelWindow, AResizedPanelDrawsAgain) {
    panel->DrawContent = true;
    ShowForm();
    const int paints = panel->PeerPaintCount();
    panel->SetBounds(20, 20, 300, 200);
    ProcessEvents();
    EXPECT_GT(panel->PeerPaintCount(), paints);
    // The plot box of the new size, not the old image copied.
    const TRect plot = panel->PlotRect;
    // The right margin is 3 percent of the new width in whole numbers: 300 * 3 / 100 is 9, which
    // puts the edge at 291. The old width of 400 would give 388.
    EXPECT_EQ(plot.Right, 300 - 300 * 3 / 100);
    EXPECT_EQ(GrabPixel(*panel, plot.Right - 2, plot.Bottom - 2), RGB(255, 0, 0));
    EXPECT_EQ(GrabPixel(*panel, 300 - 3, 200 - 3), kPanelColor);
}

TEST_F(PanelWindow, ZoomBandDrawnTwiceRestoresTheWindowImage) {
    ShowForm();
    // The band runs from 50,40 to 250,160, so the pixel 50,100 examined below lies on its left
    // edge, halfway down. No mouse is involved, as the drag end is set directly.
    panel->Zoom().Start(50, 40);
    panel->Zoom().DragX = 250;
    panel->Zoom().DragY = 160;
    const TColor before = panel->WindowImagePixel(50, 100);
    panel->DrawZoomRectangle();
    ProcessEvents();
    EXPECT_NE(panel->WindowImagePixel(50, 100), before);
    // Drawing the same band again is also how it is removed, so the coordinates must not change
    // between the two calls.
    panel->DrawZoomRectangle();
    ProcessEvents();
    EXPECT_EQ(panel->WindowImagePixel(50, 100), before);
    EXPECT_EQ(GrabPixel(*panel, 50, 100), kPanelColor);
}

TEST_F(PanelWindow, MouseWheelAndLeaveReachTheListenersAndHandlers) {
    Log log;
    panel->ListenerList.AddListener(&log);
    int wheel = 0;
    panel->OnMouseWheel = [&](TObject&, TShiftState, int delta, TPoint, bool& handled) {
        wheel += delta;
        handled = true;
    };
    // The hand cursor set next stands for one shown while the mouse is over the panel. Leaving
    // must bring back this saved cursor.
    panel->SavedCursor = crDefault;
    panel->SetCursor(crHandPoint);
    ShowForm();
    SendEnter(*panel, 30, 40);
    SendMouseDown(*panel, mbLeft, {}, 30, 40);
    SendMouseMove(*panel, mbLeft, {ssLeft}, 35, 45);
    SendMouseUp(*panel, mbLeft, {}, 35, 45);
    SendWheel(*panel, -120, {}, 35, 45);
    // Started after the button was released and just before the leave, so it is the leave that has
    // to end the drag.
    panel->PanDrag().Start(1, 1);
    SendLeave(*panel);
    ProcessEvents();
    // The kinds follow the input: 0 for the press, 2 for the move and 1 for the release. Entering
    // and the wheel add no line.
    const std::vector<std::string> want{"mouse 0 30,40", "mouse 2 35,45", "mouse 1 35,45", "leave"};
    std::vector<std::string> got;
    for (const auto& l : log.lines)
        if (got.empty() || got.back() != l) got.push_back(l);  // repeated moves count once
    EXPECT_EQ(got, want);
    EXPECT_EQ(wheel, -120);
    EXPECT_EQ(panel->GetMouseClientPos(), (TPoint{35, 45}));
    EXPECT_EQ(panel->GetCursor(), crDefault);
    EXPECT_FALSE(panel->PanDrag().Dragging);
    // The log is local to this test while the panel lives until the fixture ends, so it has to be
    // taken off the list here.
    panel->RemoveListener(&log);
}

TEST_F(PanelWindow, ComboFlatIsFlatUntilHovered) {
    auto* combo = new TComboFlat(form);
    combo->SetParent(form);
    combo->SetBounds(20, 280, 150, 21);
    ShowForm();
    panel->SetFocus();  // the flat look is for a combo without focus
    ProcessEvents();
    ASSERT_FALSE(combo->Focused());
    // clBtnFace stands for a system colour and is not itself an RGB value, so it is resolved
    // before being compared with pixels.
    const TColor face = static_cast<TColor>(ColorToRGB(clBtnFace));
    // Columns 0 and 1 at half the height are where the frame would show. When flat, both have the
    // face colour.
    EXPECT_EQ(GrabPixel(*combo, 0, 10), face);
    EXPECT_EQ(GrabPixel(*combo, 1, 10), face);
    SendEnter(*combo, 10, 10);
    ProcessEvents();
    EXPECT_TRUE(combo->Hot());
    EXPECT_NE(GrabPixel(*combo, 1, 10), face);
    SendLeave(*combo);
    ProcessEvents();
    EXPECT_FALSE(combo->Hot());
    EXPECT_EQ(GrabPixel(*combo, 1, 10), face);
    combo->SetFocus();
    ProcessEvents();
    EXPECT_NE(GrabPixel(*combo, 1, 10), face) << "a focused combo looks as usual";
    combo->SetDropDownWidth(260);
    EXPECT_EQ(combo->PeerDropDownWidth(), 260);
}

TEST_F(PanelWindow, ColourDialogKeepsTheCustomColoursAcrossTwoDialogs) {
    TScriptedDialogs dialogs;
    TCustomColors first;
    // The two palettes differ only in entry 3, so the checks can tell which dialog's answer was
    // kept. The first request must offer the white the library starts with, the second the palette
    // answered first, and the library must end with the second one.
    first.fill(0xFFFFFF);
    first[0] = 0x112233;
    first[15] = 0x445566;
    TCustomColors second = first;
    second[3] = 0x00AA00;
    dialogs.AnswerColor(0x0000FF, first).AnswerColor(0x00FF00, second);
    auto* button = new TButtonColor(form);
    button->SetParent(form);
    button->SetDialogs(&dialogs);
    button->Library = &lib;
    button->Click();
    button->Click();
    // Stops here if a click opened no dialog, since the next lines index both requests.
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[0].CustomColors[0], 0xFFFFFF);
    EXPECT_EQ(dialogs.Requests()[1].CustomColors, first);
    EXPECT_EQ(lib.CustomColors, second);
    EXPECT_EQ(button->GetColor(), 0x00FF00u);
}

}  // namespace
}  // namespace qmx::test
