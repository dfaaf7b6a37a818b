/*
 * Plays the operator on the gradient editor and checks that the gradient and the controls agree in
 * both directions. A test hands a stack gradient to an editor, which may stand alone, run modally
 * behind a button or sit embedded in a panel, and then compares the two after each simulated
 * action. Edits reach the gradient at once, so Cancel has to put old values back, and OnChange is
 * counted to pin how often listeners hear of it. Colour answers and actions for modal runs must be
 * queued before the click that uses them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "charts/canvas/canvas.h"
#include "charts/editor/gradient_editor_p.h"
#include "charts/editor/series_gallery.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/forms.h"
#include "platform/graphics/recording_canvas.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

// Colours as the presets give them: red, green, blue.
constexpr TColor RGB(int r, int g, int b) { return static_cast<TColor>(r + g * 256 + b * 65536); }

struct GradientEditorTest : ::testing::Test {
    // Runs once, before the first fixture object exists, so the GUI session is there when the app
    // member is constructed.
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    // The editor shown on a gradient, as the operator sees it.
    std::unique_ptr<TPlotGradientEditor> ShownOn(TCustomPlotGradient& g, bool withoutEnd = false) {
        // The editor works on the caller's gradient through a pointer, so the gradient must
        // outlive it. Callers declare the gradient first, and reverse destruction order does the
        // rest.
        auto e = CreateGradientEditor(nullptr, &g, withoutEnd, false, &dialogs);
        e->Show();
        return e;
    }
    // A failed ASSERT leaves only this helper. The calling test goes on and compares against
    // whatever the gradient held before.
    static void ClickPreset(TPlotGradientEditor& e, const std::string& name) {
        const int i = e.Gallery->Items().IndexOf(name);
        ASSERT_GE(i, 0) << name;
        e.Gallery->UserSelect(i);
    }
    TApplication app;
    TScriptedDialogs dialogs;
};

// The middle colour and the radial offsets are enabled independently: "Left Right" has only the
// first, "Radial" only the second, and "From Center" neither.
TEST_F(GradientEditorTest, DirectionDecidesMiddleAndRadialControls) {
    struct Case {
        const char* direction;
        bool middle, radial;
    };
    const Case cases[] = {{"Radial", false, true},         {"Left Right", true, false},  {"From Center", false, false},
                          {"From Top Left", false, false}, {"Diagonal Up", true, false}, {"Top Bottom", true, false}};
    TPlotGradient g;
    // A hidden gradient would disable the direction combo and the middle controls whatever the
    // direction, so it has to be visible here.
    g.SetVisible(true);
    auto e = ShownOn(g);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        const int i = e->CBDirection->Items().IndexOf(c.direction);
        ASSERT_GE(i, 0);
        e->CBDirection->UserSelect(i);
        // The combo position doubles as the enum value, so reordering the items or the enum alone
        // breaks the editor.
        EXPECT_EQ(static_cast<int>(g.GetDirection()), i);
        EXPECT_EQ(e->CBMid->GetEnabled(), c.middle);
        EXPECT_EQ(e->BMid->GetEnabled(), c.middle);
        // The casts give the braced list a single element type, without which the loop could not
        // deduce it.
        for (TControl* r : {static_cast<TControl*>(e->TrackBar1), static_cast<TControl*>(e->TrackBar2),
                            static_cast<TControl*>(e->LRadialX), static_cast<TControl*>(e->Label3)})
            EXPECT_EQ(r->GetEnabled(), c.radial) << r->GetName();
        // The gallery sample of the direction is the selected one.
        ASSERT_NE(e->Directions->Selected(), nullptr);
        // A sample carries its direction in Tag, which ties the gallery to the combo index.
        EXPECT_EQ(e->Directions->Selected()->Tag, i);
    }
    // A sample chosen in the gallery sets the direction and the combo.
    e->Directions->SelectChart(e->Directions->Charts()[8]);
    // The loop ended on "Top Bottom", so choosing sample 8 is a real change that has to travel
    // from the gallery to both gradient and combo.
    EXPECT_EQ(g.GetDirection(), gdDiagonalUp);
    EXPECT_EQ(e->CBDirection->GetItemIndex(), 8);
}

TEST_F(GradientEditorTest, AHiddenGradientDisablesItsColoursUnlessWithoutEndColour) {
    for (bool withoutEnd : {false, true}) {
        SCOPED_TRACE(withoutEnd);
        TPlotGradient g;  // not visible
        auto e = ShownOn(g, withoutEnd);
        // With withoutEnd set, BEnd and BSwap count as enabled although they are invisible, so
        // enabled and visible are checked separately.
        for (TControl* c : std::initializer_list<TControl*>{e->CBDirection, e->BStart, e->CBMid, e->BMid, e->BEnd,
                                                            e->BSwap, e->Gallery})
            EXPECT_EQ(c->GetEnabled(), withoutEnd) << c->GetName();
        EXPECT_EQ(e->BEnd->GetVisible(), !withoutEnd);
        EXPECT_EQ(e->BSwap->GetVisible(), !withoutEnd);
        // Visible on: everything comes back.
        e->CBVisible->UserClick();
        EXPECT_TRUE(g.GetVisible());
        EXPECT_TRUE(e->BStart->GetEnabled());
        EXPECT_TRUE(e->Gallery->GetEnabled());
    }
}

TEST_F(GradientEditorTest, PresetsFromTheList) {
    struct Case {
        const char* name;
        TColor start, mid, end;
        int balance;
        TGradientDirection direction;
    };
    const Case cases[] = {
        {"Hot", RGB(255, 0, 0), clNone, RGB(255, 255, 0), 50, gdTopBottom},
        {"Space", RGB(32, 3, 165), RGB(64, 0, 128), RGB(255, 255, 255), 50, gdFromTopLeft},
        {"Farm", RGB(213, 106, 0), RGB(255, 255, 255), RGB(196, 98, 0), 4, gdBottomTop},
        {"Clear day", RGB(234, 243, 255), RGB(233, 230, 224), RGB(255, 219, 206), 50, gdTopBottom},
    };
    TPlotGradient g;
    g.SetVisible(true);
    // No row uses 12, so the 50 expected after "Hot" can only have been written by the preset.
    // Likewise "Clear day" must bring back 50 after the 4 of "Farm".
    g.SetBalance(12);
    auto e = ShownOn(g);
    // Sorted by name.
    EXPECT_EQ(e->Gallery->Items().Count(), 17);
    EXPECT_EQ(e->Gallery->Items()[0], "Ace");
    EXPECT_EQ(e->Gallery->Items()[16], "Tropical");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClickPreset(*e, c.name);
        EXPECT_EQ(g.GetStartColor(), c.start);
        // clNone means there is no middle colour. CBMid is checked for that value alone, so "Hot"
        // checks it and the other three rows clear it.
        EXPECT_EQ(g.GetMidColor(), c.mid);
        EXPECT_EQ(g.GetEndColor(), c.end);
        EXPECT_EQ(g.GetBalance(), c.balance);
        EXPECT_EQ(g.GetDirection(), c.direction);
        // The controls follow.
        EXPECT_EQ(e->CBMid->GetChecked(), c.mid == clNone);
        EXPECT_EQ(e->SBBalance->GetPosition(), c.balance);
        EXPECT_EQ(e->CBDirection->GetItemIndex(), static_cast<int>(c.direction));
    }
}

// The end result would hide the intermediate step, so the directions are logged as they change.
// "Space" has a middle colour and passes through gdTopBottom when it starts from radial, but goes
// straight to gdFromTopLeft from gdLeftRight. "Hot" ends on gdTopBottom anyway and needs one
// change.
TEST_F(GradientEditorTest, APresetWithAMiddleColourOnACornerFillChangesTheDirectionTwice) {
    struct Case {
        const char* what;
        TGradientDirection from;
        const char* preset;
        std::vector<TGradientDirection> seen;
    };
    const Case cases[] = {
        {"radial to Space", gdRadial, "Space", {gdTopBottom, gdFromTopLeft}},
        {"radial to Hot (no middle)", gdRadial, "Hot", {gdTopBottom}},
        {"linear to Space", gdLeftRight, "Space", {gdFromTopLeft}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh gradient per row keeps the previous preset's colours and direction out of the
        // result.
        TPlotGradient g;
        g.SetDirection(c.from);
        std::vector<TGradientDirection> seen;
        TGradientDirection last = c.from;
        // Set after the starting direction, so that assignment is not logged. OnChange may also
        // fire for colours or balance; comparing with last keeps only real direction changes, and
        // the inner assignment moves last along with each entry.
        g.OnChange = [&](TObject&) {
            if (g.GetDirection() != last) seen.push_back(last = g.GetDirection());
        };
        // The flag is worked out from the direction held before the preset, since the call itself
        // overwrites it.
        ApplyGradientPreset(g, TPlotGradientEditor::IsLinearDirection(c.from), GradientPresetIndex(c.preset));
        EXPECT_EQ(seen, c.seen);
    }
    // Outside the table nothing changes.
    TPlotGradient g;
    int changes = 0;
    g.OnChange = [&](TObject&) { ++changes; };
    // The gallery lists 17 presets, numbered 0 to 16, so 17 is the first index past the end and -1
    // lies just before the start.
    ApplyGradientPreset(g, true, 17);
    ApplyGradientPreset(g, true, -1);
    EXPECT_EQ(changes, 0);
}

TEST_F(GradientEditorTest, NoMiddleOffGivesWhiteAndSwapExchanges) {
    TPlotGradient g;
    g.SetVisible(true);
    g.SetStartColor(RGB(1, 2, 3));
    g.SetEndColor(RGB(4, 5, 6));
    auto e = ShownOn(g);
    EXPECT_TRUE(e->CBMid->GetChecked());
    // The box is worded negatively: clearing it creates a middle colour, white, and checking it
    // again drops the colour to clNone.
    e->CBMid->UserClick();
    EXPECT_EQ(g.GetMidColor(), clWhite);
    EXPECT_TRUE(g.HasMiddleColor());
    e->CBMid->UserClick();
    EXPECT_EQ(g.GetMidColor(), clNone);
    e->BSwap->UserClick();
    EXPECT_EQ(g.GetStartColor(), RGB(4, 5, 6));
    EXPECT_EQ(g.GetEndColor(), RGB(1, 2, 3));
    // A middle colour chosen through its button unchecks "&No Middle".
    dialogs.AnswerColor(RGB(9, 9, 9));
    e->BMid->UserClick();
    EXPECT_EQ(g.GetMidColor(), RGB(9, 9, 9));
    EXPECT_FALSE(e->CBMid->GetChecked());
    EXPECT_TRUE(dialogs.Failures().empty());
}

TEST_F(GradientEditorTest, BalanceLabelAndCancelRestores) {
    TPlotGradient g;
    g.SetVisible(true);
    g.SetBalance(70);
    g.SetAngle(10);
    g.SetDirection(gdRadial);  // the radial offsets are enabled
    auto e = ShownOn(g);
    EXPECT_EQ(e->LabelBalance->GetCaption(), "70 %");
    EXPECT_FALSE(e->Modified());  // loading wrote nothing back
    e->SBBalance->UserScroll(scPosition, 30);
    EXPECT_EQ(g.GetBalance(), 30);
    EXPECT_EQ(e->LabelBalance->GetCaption(), "30 %");
    e->TBAngle->UserMove(90);
    EXPECT_EQ(g.GetAngle(), 90);
    // The angle has two controls, and moving the slider must carry the up-down along.
    EXPECT_EQ(e->UDAngle->GetPosition(), 90);
    e->TrackBar1->UserMove(-120);
    EXPECT_EQ(g.GetRadialX(), -120);
    EXPECT_EQ(e->LRadialX->GetCaption(), "-120");
    // Counting starts after the three edits, so only Cancel's own notifications are seen. Balance,
    // angle and radial X all go back, yet the handler runs once.
    int changes = 0;
    g.OnChange = [&](TObject&) { ++changes; };
    e->BCancel->UserClick();
    EXPECT_EQ(e->GetModalResult(), mrCancel);
    EXPECT_EQ(g.GetBalance(), 70);
    EXPECT_EQ(g.GetAngle(), 10);
    EXPECT_EQ(g.GetRadialX(), 0);
    EXPECT_EQ(changes, 1);  // the change handler once, with the restored values
}

// An untouched editor has nothing to restore, so Cancel must not fire even the single notification
// it sends after edits.
TEST_F(GradientEditorTest, CancelWithoutChangesNotifiesNothing) {
    TPlotGradient g;
    auto e = ShownOn(g);
    int changes = 0;
    g.OnChange = [&](TObject&) { ++changes; };
    e->BCancel->UserClick();
    EXPECT_EQ(changes, 0);
}

TEST_F(GradientEditorTest, SubGradientTab) {
    TPlotGradient g;
    g.SetVisible(true);
    auto e = ShownOn(g);
    e->CBSubVisible->UserClick();
    e->SBTransp->UserScroll(scPosition, 20);
    EXPECT_TRUE(g.GetSubGradient()->GetVisible());
    EXPECT_EQ(g.GetSubGradient()->GetTransparency(), 20);
    // The nested edit button must point at the very sub-gradient object, not a copy, or edits made
    // through it would be lost.
    EXPECT_EQ(e->BSubEdit->Gradient(), g.GetSubGradient());
}

TEST_F(GradientEditorTest, ButtonOpensTheEditorAndFiresOnClickOnlyOnOk) {
    TForm host(&app);
    auto* button = new TButtonGradient(&host);
    button->SetParent(&host);
    button->Dialogs = &dialogs;
    button->WithoutEndColor = true;  // as the legend symbol editor sets it
    TPlotGradient g;
    g.SetVisible(true);
    button->LinkGradient(&g);
    int clicks = 0;
    button->OnClick = [&](TObject&) { ++clicks; };
    // Both start as true, so the false values expected later also prove that the posted code ran.
    bool endShown = true, swapShown = true;
    // Click() does not return until the dialog closes, so the actions are posted first and run
    // inside its modal loop. One of them must press a closing button or the test would hang.
    app.Dispatcher().Post([&] {
        TPlotGradientEditor* e = button->OpenEditor();
        ASSERT_NE(e, nullptr);
        endShown = e->BEnd->GetVisible();
        swapShown = e->BSwap->GetVisible();
        e->SBBalance->UserScroll(scPosition, 25);
        e->BOk->UserClick();
    });
    button->Click();
    EXPECT_FALSE(endShown);
    EXPECT_FALSE(swapShown);
    EXPECT_EQ(g.GetBalance(), 25);
    EXPECT_EQ(clicks, 1);
    // OpenEditor() gives the editor only while the dialog is up; afterwards it is null.
    EXPECT_EQ(button->OpenEditor(), nullptr);
    // Cancel returns to the value at opening, which is the 25 accepted in the first run. OnClick
    // stays silent, so clicks remains 1.
    app.Dispatcher().Post([&] {
        button->OpenEditor()->SBBalance->UserScroll(scPosition, 60);
        button->OpenEditor()->BCancel->UserClick();
    });
    button->Click();
    EXPECT_EQ(g.GetBalance(), 25);
    EXPECT_EQ(clicks, 1);
}

TEST_F(GradientEditorTest, ButtonSampleFramedBlackOrGrey) {
    for (bool visible : {true, false}) {
        SCOPED_TRACE(visible);
        TPlotGradient g;
        g.SetVisible(visible);
        TButtonGradient button(nullptr);
        button.SetBounds(0, 0, 75, 25);
        button.LinkGradient(&g);
        TRecordingCanvas rec(100, 40);
        TPlotCanvas3D canvas;
        // With buffering off, the drawing goes to the attached recorder, whose text is searched
        // below.
        canvas.SetBufferedDisplay(false);
        canvas.AttachCanvas(&rec);
        button.DrawSymbol(canvas);
        // Pen and brush still hold the state of the last drawing step. A clear brush lets the
        // frame go around the sample without painting over it.
        EXPECT_EQ(canvas.Pen().GetColor(), visible ? clBlack : RGB(128, 128, 128));
        EXPECT_EQ(canvas.Brush().GetStyle(), bsClear);
        EXPECT_EQ(canvas.Pen().GetWidth(), 1);
        // The frame is the symbol rectangle.
        const TRect r = button.GetSymbolRect();
        const std::string frame = "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
            std::to_string(r.Right) + "," + std::to_string(r.Bottom) + ")";
        EXPECT_NE(rec.Text().rfind(frame), std::string::npos) << rec.Text();
    }
}

TEST_F(GradientEditorTest, EmbeddedEditorHasNoButtonsAndReloads) {
    TForm host(&app);
    auto* sheet = new TPanel(&host);
    sheet->SetParent(&host);
    sheet->SetBounds(0, 0, 340, 300);
    TPlotGradient a, b;
    a.SetBalance(10);
    b.SetBalance(90);
    b.SetVisible(true);
    auto* e = TPlotGradientEditor::CreateEmbedded(nullptr, &a);
    EmbedEditorFormFor(*e, *sheet, &a);
    EXPECT_FALSE(e->BOk->GetVisible());
    EXPECT_FALSE(e->PanelBottom->GetVisible());
    EXPECT_EQ(e->SBBalance->GetPosition(), 10);
    // Switching gradients must only load: the box goes from 10 to 90 while the first gradient
    // keeps its 10.
    e->SetGradient(&b);
    EXPECT_EQ(e->SBBalance->GetPosition(), 90);
    EXPECT_EQ(a.GetBalance(), 10);
    EXPECT_TRUE(e->CBVisible->GetChecked());
    // Created without an owner, so it is deleted by hand, while its gradients and the host panel
    // still exist.
    delete e;
}

}  // namespace
}  // namespace qmx
