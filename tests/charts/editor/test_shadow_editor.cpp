#include <gtest/gtest.h>

#include <memory>

#include "charts/canvas/effects.h"
#include "charts/editor/shadow_editor_p.h"
#include "charts/engine/series.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

struct ShadowEditorTest : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    TApplication app;
    TScriptedDialogs dialogs;
    // The editor embedded in a sheet, loaded by its page.
    TForm* host = new TForm(&app);
    TPageControl* pages = MakeControl<TPageControl>(host, host, "Pages", 0, 0, 300, 260);
    TTabSheet* sheet = [this] {
        auto* s = new TTabSheet(host);
        s->SetPageControl(pages);
        return s;
    }();
    TPlotShadowEditor& Embedded(TPlotShadow& shadow) {
        TPlotShadowEditor* e = InsertShadowEditor(*sheet, &dialogs);
        e->RefreshShadow(&shadow);
        return *e;
    }
};

// Enabling follows Visible and Smooth, both at load and when clicked; a load
// writes nothing back.
TEST_F(ShadowEditorTest, ControlsFollowVisibleAndSmooth) {
    struct Case {
        const char* what;
        bool visible, smooth;
        TCheckBox* TPlotShadowEditor::*click;  // nullptr: as loaded
        bool sizesEnabled, blurEnabled;
    };
    const Case cases[] = {
        {"hidden, smooth", false, true, nullptr, false, true},
        {"visible, not smooth", true, false, nullptr, true, false},
        {"hidden, then Visible checked", false, true, &TPlotShadowEditor::CBVisible, true, true},
        {"smooth, then Smooth unchecked", true, true, &TPlotShadowEditor::CBSmooth, true, false},
        {"not smooth, then Smooth checked", true, false, &TPlotShadowEditor::CBSmooth, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPlotShadow shadow;
        shadow.SetVisible(c.visible);
        shadow.SetSmooth(c.smooth);
        shadow.SetHorizSize(3);
        shadow.SetVertSize(-4);
        shadow.SetSmoothBlur(20);
        shadow.SetTransparency(35);
        int changes = 0;
        shadow.OnChange = [&](TObject&) { ++changes; };
        TPlotShadowEditor& e = Embedded(shadow);
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(e.Edit1->GetText(), "3");
        EXPECT_EQ(e.EVertSize->GetText(), "-4");
        EXPECT_EQ(e.EShadowTransp->GetText(), "35");
        EXPECT_EQ(e.TBBlur->GetPosition(), 20);
        if (c.click) (e.*c.click)->UserClick();
        EXPECT_EQ(e.Edit1->GetEnabled(), c.sizesEnabled);
        EXPECT_EQ(e.EVertSize->GetEnabled(), c.sizesEnabled);
        EXPECT_EQ(e.TBBlur->GetEnabled(), c.blurEnabled);
        EXPECT_EQ(e.CBClip->GetEnabled(), c.blurEnabled);
        EXPECT_EQ(shadow.GetVisible(), e.CBVisible->GetChecked());
        EXPECT_EQ(shadow.GetSmooth(), e.CBSmooth->GetChecked());
        delete &e;
    }
}

// Typed sizes, transparency, blur and Clip go straight into the shadow.
TEST_F(ShadowEditorTest, ChangesWriteTheShadow) {
    TPlotShadow shadow;
    TPlotShadowEditor& e = Embedded(shadow);
    e.Edit1->UserType("-12");
    e.EVertSize->UserType("7");
    e.EShadowTransp->UserType("60");
    e.TBBlur->UserMove(-30);
    e.CBClip->UserClick();
    EXPECT_EQ(shadow.GetHorizSize(), -12);
    EXPECT_EQ(shadow.GetVertSize(), 7);
    EXPECT_EQ(shadow.GetTransparency(), 60);
    EXPECT_EQ(shadow.GetSmoothBlur(), -30);
    EXPECT_TRUE(shadow.GetClip());
    // Beyond the range: the limit; a half-typed "-": nothing.
    e.Edit1->UserType("5000");
    EXPECT_EQ(shadow.GetHorizSize(), 1000);
    e.Edit1->UserType("-");
    EXPECT_EQ(shadow.GetHorizSize(), 1000);
}

// The lightness bar keeps hue and saturation: red at 240 is white, at 0
// black, at 60 a dark red, at 120 red again.
TEST_F(ShadowEditorTest, LightnessBarKeepsHueAndSaturation) {
    TPlotShadow shadow;
    shadow.SetColor(clRed);
    TPlotShadowEditor& e = Embedded(shadow);
    EXPECT_EQ(e.TBColor->GetPosition(), 120);
    const struct {
        int lightness;
        TColor color;
    } cases[] = {{240, clWhite}, {0, clBlack}, {60, RGB(128, 0, 0)}, {120, clRed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lightness);
        e.TBColor->UserMove(c.lightness);
        EXPECT_EQ(shadow.GetColor(), c.color);
    }
    // A colour chosen through the button gives the bar its hue: blue at 240
    // stays white, at 60 is a dark blue; the bar did not move.
    dialogs.AnswerColor(clBlue);
    e.BShadowColor->Click();
    EXPECT_EQ(shadow.GetColor(), clBlue);
    EXPECT_EQ(e.TBColor->GetPosition(), 120);
    e.TBColor->UserMove(60);
    EXPECT_EQ(shadow.GetColor(), RGB(0, 0, 128));
}

// Embedded: no OK. As a dialog: the emboss editor's caption and its OK,
// which ends the dialog with OK.
TEST_F(ShadowEditorTest, EmbossEmbeddedHasNoOkButTheDialogHas) {
    TPlotEmboss emboss;
    TPlotEmbossEditor* embedded = InsertEmbossEditor(*sheet, &dialogs);
    EXPECT_FALSE(embedded->BOK->GetVisible());
    EXPECT_EQ(embedded->GetParent(), sheet);
    bool shownOk = false;
    test::WhenModal<TPlotEmbossEditor>(app, [&](TPlotEmbossEditor& d) {
        EXPECT_EQ(d.GetCaption(), "Emboss Editor");
        shownOk = d.BOK->GetVisible();
        d.Edit1->UserType("9");
        d.BOK->UserClick();
    });
    EXPECT_TRUE(EditEmboss(host, emboss, &dialogs));
    EXPECT_TRUE(shownOk);
    EXPECT_EQ(emboss.GetHorizSize(), 9);
    test::WhenModal<TPlotShadowEditor>(app, [&](TPlotShadowEditor& d) {
        EXPECT_EQ(d.GetCaption(), "Shadow editor");
        d.Close();
    });
    TPlotShadow shadow;
    EXPECT_FALSE(EditShadow(host, shadow, &dialogs));
}

// Units and edges: loaded from the margins given in Tag, written when
// changed while showing.
TEST_F(ShadowEditorTest, MarginsEditorLoadsAndWrites) {
    const struct {
        TMarginUnits units;
        int index;
    } cases[] = {{maPercentFont, 0}, {maPercentSize, 1}, {maPixels, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        TMargins margins;
        margins.Units = c.units;
        margins.Left = 3;
        margins.Bottom = 11;
        auto* e = new TMarginsEditor(nullptr);
        EmbedEditorFormFor(*e, *sheet, &margins);
        EXPECT_EQ(e->RGUnits->GetItemIndex(), c.index);
        EXPECT_EQ(e->ELeft->GetText(), "3");
        EXPECT_EQ(e->EBottom->GetText(), "11");
        EXPECT_EQ(margins.Left, 3);
        e->ELeft->UserType("-20");
        e->ETop->UserType("40");
        e->ERight->UserType("32001");
        e->EBottom->UserType("0");
        EXPECT_EQ(margins.Left, -20);
        EXPECT_EQ(margins.Top, 40);
        EXPECT_EQ(margins.Right, 32000);
        EXPECT_EQ(margins.Bottom, 0);
        e->RGUnits->UserSelect((c.index + 1) % 3);
        EXPECT_EQ(static_cast<int>(margins.Units), (c.index + 1) % 3);
        delete e;
    }
}

}  // namespace
}  // namespace qmx
