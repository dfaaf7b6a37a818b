/*
 * Drives the chart editor's Panel and Walls pages, and the dialogs they open, through simulated
 * user input, then checks what reached the chart. The fixture's Open builds a fresh editor on the
 * shared chart and returns the page behind a tab; a test then types, selects or clicks and
 * compares the chart's properties with the controls. Modal dialogs are answered by a handler
 * queued before the click that opens them, and colour prompts by scripted answers queued the same
 * way. The last test writes the edited chart to a stream and checks Free Pascal's text form of it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "charts/canvas/utilities.h"
#include "charts/editor/brush_dialog_p.h"
#include "charts/editor/chart_editor.h"
#include "charts/editor/filters_editor_p.h"
#include "charts/editor/gradient_editor_p.h"
#include "charts/editor/panel_page_p.h"
#include "charts/editor/plot3d_page.h"
#include "charts/editor/shadow_editor_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "platform/components/component_stream.h"
#include "platform/controls/forms.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/rtl/dialogs.h"
#include "test_util/fpc_objtext.h"
#include "test_util/gui_test_env.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

struct PanelPageTest : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    // The form is constructed on the application and the chart on the form, and the fixture keeps
    // only plain pointers that it never deletes. Pages and series types are registered here
    // because every test opens the editor through this one registry.
    PanelPageTest() {
        bitmaps.AddFolder(std::string(QMX_SOURCE_DIR) + "/data/ChartPictures");
        context.Bitmaps = &bitmaps;
        RegisterSeriesUnitTypes(engine);
        RegisterEditorPages(registry);
        form = new TForm(&app);
        chart = new TChart(form);
        chart->SetName("Chart1");
    }
    // The editor on the chart with a Chart sub-tab active.
    template <class P>
    P& Open(TChartEditorTab tab) {
        // The old editor goes before the new one is built; plain assignment would construct the
        // second while the first was still attached to the chart. A page reference from an earlier
        // Open is dead after this.
        dialog.reset();
        dialog = std::make_unique<TChartEditForm>(form, &context);
        dialog->SetChart(chart);
        dialog->Show();
        EXPECT_TRUE(dialog->SubTabs[tab]->GetTabVisible());
        dialog->SubPage->SelectTabByUser(dialog->SubTabs[tab]->TabIndex());
        auto* page = dynamic_cast<P*>(dialog->PageOf(dialog->SubTabs[tab]));
        EXPECT_NE(page, nullptr);
        return *page;
    }
    TApplication app;
    TClassRegistry registry;
    TChartEngineContext engine{registry};
    TScriptedDialogs dialogs;
    TClassBitmapLibrary bitmaps;
    // Built from the engine and the scripted dialogs, so both must be declared above it: members
    // are initialised in declaration order.
    TChartEditorContext context{engine, &dialogs};
    TForm* form;
    TChart* chart;
    // Declared last and so destroyed first, while the context, the registry and the application it
    // works with still exist.
    std::unique_ptr<TChartEditForm> dialog;
};

// ---- panel ---------------------------------------------------------------------------------------------
TEST_F(PanelPageTest, MarginsAreCheckedAgainstTheOppositeOne) {
    // Margin 1 is the top and margin 3 the bottom. A row starts with both set, types into the
    // bottom box and names the bottom margin expected afterwards.
    struct Case {
        const char* what;
        TPlotUnits units;
        int top, bottom;
        const char* typed;  // into the bottom box
        int stored;
    };
    // In percent the two margins must add up to less than 100: 39 + 60 = 99 is stored, while 40 +
    // 60 = 100 and 45 + 60 = 105 leave the old 30. Pixels have no such check, so 450 goes in
    // beside 60.
    const Case cases[] = {
        {"percent, 45 + 60 leaves no room", muPercent, 60, 30, "45", 30},
        {"percent, 39 + 60 fits", muPercent, 60, 30, "39", 39},
        {"percent, 40 + 60 is exactly full", muPercent, 60, 30, "40", 30},
        {"pixels, any", muPixels, 60, 30, "450", 450},
        {"pixels, negative", muPixels, 10, 10, "-50", -50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The chart is shared by all rows, so units and both margins are set again before the page
        // is opened and loads them.
        chart->SetMarginUnits(c.units);
        chart->SetMargin(1, c.top);
        chart->SetMargin(3, c.bottom);
        auto& page = Open<TFormPlotPanel>(cetPanel);
        page.PageControl1->SelectTabByUser(page.TabMargins->TabIndex());
        EXPECT_EQ(page.UDBotMa->GetPosition(), c.bottom);
        page.SEBotMa->UserType(c.typed);
        EXPECT_EQ(chart->GetMargin(3), c.stored);
        EXPECT_EQ(chart->GetMargin(1), c.top);
        // Equal values mark the rows where the typing is refused. There the box must also return
        // to 30, or it would show a margin the chart doesn't have.
        if (c.stored == c.bottom) EXPECT_EQ(page.UDBotMa->GetPosition(), c.bottom);  // put back
    }
}

TEST_F(PanelPageTest, SwitchingUnitsToPixelsAllowsNegativeMargins) {
    chart->SetMarginUnits(muPercent);
    auto& page = Open<TFormPlotPanel>(cetPanel);
    EXPECT_EQ(page.UDLeftMa->GetMin(), 0);
    EXPECT_EQ(page.UDLeftMa->GetMax(), 100);
    // Entry 1 is pixels. The switch has to widen the range of the boxes as well as change the
    // chart's units, because the percent minimum of 0 would not admit the -50 typed below.
    page.CBMarUnits->UserSelect(1);
    EXPECT_EQ(chart->GetMarginUnits(), muPixels);
    EXPECT_EQ(page.UDLeftMa->GetMin(), -2000);
    EXPECT_EQ(page.UDLeftMa->GetMax(), 2000);
    page.SELeftMa->UserType("-50");
    EXPECT_EQ(chart->GetMargin(0), -50);
}

TEST_F(PanelPageTest, DefaultColourBox) {
    // With the default colour the box is checked and disabled: it can only be used to go back to
    // the default, never to leave it.
    chart->SetColor(clBtnFace);
    auto& page = Open<TFormPlotPanel>(cetPanel);
    EXPECT_TRUE(page.CBColorDef->GetChecked());
    EXPECT_FALSE(page.CBColorDef->GetEnabled());
    // Queued before the click, since the button asks for the colour while the click is still being
    // handled.
    dialogs.AnswerColor(0x00C0FF);
    page.BPanelColor->UserClick();
    EXPECT_EQ(chart->GetColor(), 0x00C0FF);
    EXPECT_FALSE(page.CBColorDef->GetChecked());
    EXPECT_TRUE(page.CBColorDef->GetEnabled());
    // Now that another colour is set the box is enabled, and one click restores clBtnFace and
    // disables it again.
    page.CBColorDef->UserClick();
    EXPECT_EQ(chart->GetColor(), clBtnFace);
    EXPECT_FALSE(page.CBColorDef->GetEnabled());
    EXPECT_TRUE(dialogs.Failures().empty());
}

TEST_F(PanelPageTest, BordersWriteThePanel) {
    auto& page = Open<TFormPlotPanel>(cetPanel);
    page.PageControl1->SelectTabByUser(page.TabBorders->TabIndex());
    page.SEPanelWi->UserType("4");
    page.SEPanelBor->UserType("7");
    page.ERound->UserType("12");
    // The list positions stand for bevel styles: 2 gives bvRaised and 0 gives bvNone, so
    // reordering the entries would change what gets stored.
    page.CBInner->UserSelect(2);
    page.CBOuter->UserSelect(0);
    EXPECT_EQ(chart->GetBevelWidth(), 4);
    EXPECT_EQ(chart->GetBorderWidth(), 7);
    EXPECT_EQ(chart->GetBorderRound(), 12);
    EXPECT_EQ(chart->GetBevelInner(), bvRaised);
    EXPECT_EQ(chart->GetBevelOuter(), bvNone);
    // Compares addresses: the button must edit the chart's own border pen, not a copy whose
    // changes would be lost.
    EXPECT_EQ(page.BBorder->Pen(), &chart->Border());
}

TEST_F(PanelPageTest, TheGradientTabHoldsOneEditorThatFollowsThePanel) {
    auto& page = Open<TFormPlotPanel>(cetPanel);
    // The gradient editor is created on the first visit to its tab, so there is none yet.
    EXPECT_EQ(page.GradientEditor(), nullptr);
    page.PageControl1->SelectTabByUser(page.TabGradient->TabIndex());
    TPlotGradientEditor* first = page.GradientEditor();
    ASSERT_NE(first, nullptr);
    // Embedded, the editor has no OK to wait for; the changes below reach the chart directly.
    EXPECT_FALSE(first->BOk->GetVisible());
    page.PageControl1->SelectTabByUser(page.TabColor->TabIndex());
    page.PageControl1->SelectTabByUser(page.TabGradient->TabIndex());
    EXPECT_EQ(page.GradientEditor(), first);
    // The same pointer alone would not rule out a second editor left on the tab by the return
    // visit, so the tab's children are counted too.
    int editors = 0;
    for (int i = 0; i < page.TabGradient->ControlCount(); ++i)
        if (dynamic_cast<TPlotGradientEditor*>(page.TabGradient->Controls(i))) ++editors;
    EXPECT_EQ(editors, 1);
    // "Hot" through the embedded editor lands in the chart's gradient.
    first->CBVisible->UserClick();
    first->Gallery->UserSelect(first->Gallery->Items().IndexOf("Hot"));
    EXPECT_TRUE(chart->GetGradient()->GetVisible());
    EXPECT_EQ(chart->GetGradient()->GetEndColor(), 0x00FFFF);
    // A reload follows the panel.
    chart->GetGradient()->SetBalance(33);
    // The balance was changed behind the editor's back; reloading the page must pass the new value
    // on to the embedded editor.
    page.RefreshPanel(chart);
    EXPECT_EQ(first->SBBalance->GetPosition(), 33);
}

TEST_F(PanelPageTest, TheImageTabEditsTheBackImage) {
    auto& page = Open<TFormPlotPanel>(cetPanel);
    page.PageControl1->SelectTabByUser(page.TabImage->TabIndex());
    ASSERT_NE(page.BackImageEditor(), nullptr);
    EXPECT_EQ(page.BackImageEditor()->Picture(), chart->GetBackImage());
    page.PageControl1->SelectTabByUser(page.TabColor->TabIndex());
    page.CBImageInside->UserClick();
    EXPECT_TRUE(chart->GetBackImage()->GetInside());
}

TEST_F(PanelPageTest, ShadowAndEmbossTabsEmbedTheirEditorsOnTheFirstVisit) {
    auto& page = Open<TFormPlotPanel>(cetPanel);
    EXPECT_EQ(page.ShadowEditor(), nullptr);
    page.PageControl1->SelectTabByUser(page.TabShadow->TabIndex());
    ASSERT_NE(page.ShadowEditor(), nullptr);
    EXPECT_EQ(page.ShadowEditor()->Shadow(), &chart->Shadow());
    page.PageControl1->SelectTabByUser(page.TabEmboss->TabIndex());
    ASSERT_NE(page.EmbossEditor(), nullptr);
    // The emboss editor is the same kind as the shadow editor, so its Shadow() must be the chart's
    // emboss object. Mixing the two up would let one tab edit the other's settings.
    EXPECT_EQ(page.EmbossEditor()->Shadow(), &chart->Emboss());
    TPlotShadowEditor* first = page.ShadowEditor();
    page.PageControl1->SelectTabByUser(page.TabShadow->TabIndex());
    EXPECT_EQ(page.ShadowEditor(), first);
}

// ---- walls ---------------------------------------------------------------------------------------------
TEST_F(PanelPageTest, WallTabsChooseTheWallAndItsControls) {
    struct Case {
        const char* tab;
        TChartWall* wall;
        bool autoHide, shadow;
    };
    // The rows follow the tab order, because the loop uses its index for both. Only the bottom
    // wall lacks the auto-hide box, and only the back wall offers a shadow.
    const Case cases[] = {{"Left", &chart->LeftWall(), true, false},
                          {"Right", &chart->RightWall(), true, false},
                          {"Bottom", &chart->BottomWall(), false, false},
                          {"Back", &chart->BackWall(), true, true}};
    auto& page = Open<TFormPlotWall>(cetWalls);
    // The left wall is chosen before any tab is clicked; later tests rely on that when they open
    // the page and go straight to a button.
    EXPECT_EQ(page.Wall(), &chart->LeftWall());
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.tab);
        EXPECT_EQ(page.TabSubWalls->Pages(i)->GetCaption(), c.tab);
        page.TabSubWalls->SelectTabByUser(i);
        EXPECT_EQ(page.Wall(), c.wall);
        EXPECT_EQ(page.CBAutoHide->GetVisible(), c.autoHide);
        EXPECT_EQ(page.BShadow->GetVisible(), c.shadow);
        EXPECT_EQ(page.BWallPen->Pen(), &c.wall->Pen());
    }
}

TEST_F(PanelPageTest, WallSizeDecidesDark3DAndTheAllWallsBox) {
    chart->Walls().SetSize(4);
    auto& page = Open<TFormPlotWall>(cetWalls);
    EXPECT_TRUE(page.CBDark3D->GetEnabled());
    // Size 0 turns the dark 3D box off and any of the other sizes tried here turns it on, so the
    // box must follow each edit and not just the opening state.
    page.SEWallSize->UserType("0");
    EXPECT_EQ(chart->LeftWall().GetSize(), 0);
    EXPECT_FALSE(page.CBDark3D->GetEnabled());
    page.SEWallSize->UserType("6");
    EXPECT_TRUE(page.CBDark3D->GetEnabled());
    page.EAllSize->UserType("10");
    // The casts give the braced list a single element type; the loop could not deduce one from
    // differing wall classes.
    for (TChartWall* w : {static_cast<TChartWall*>(&chart->LeftWall()), static_cast<TChartWall*>(&chart->RightWall()),
                          static_cast<TChartWall*>(&chart->BottomWall()), static_cast<TChartWall*>(&chart->BackWall())})
        EXPECT_EQ(w->GetSize(), 10);
    EXPECT_EQ(page.UDWallSize->GetPosition(), 10);
    EXPECT_EQ(page.SEWallSize->GetText(), "10");
}

TEST_F(PanelPageTest, OkOnAVisibleWallGradientMakesTheWallOpaque) {
    struct Case {
        const char* what;
        bool makeVisible;
        bool ok;
        bool transparentAfter;
    };
    // The wall turns opaque only when the gradient is visible and the dialog is closed with OK.
    // Each of the other rows drops one of the two conditions.
    const Case cases[] = {{"OK, visible", true, true, false},
                          {"OK, still hidden", false, true, true},
                          {"Cancel, visible", true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* g = dynamic_cast<TCustomPlotGradient*>(chart->LeftWall().GetGradient());
        ASSERT_NE(g, nullptr);
        // The first row leaves a visible gradient on an opaque wall, so both are put back before
        // each row. The hidden start also means that one click on the box shows the gradient.
        g->SetVisible(false);
        chart->LeftWall().SetTransparent(true);
        auto& page = Open<TFormPlotWall>(cetWalls);
        EXPECT_TRUE(page.CBTransp->GetChecked());
        // Has to be queued first: the Click below doesn't return until the modal dialog is closed.
        test::WhenModal<TPlotGradientEditor>(app, [&c](TPlotGradientEditor& e) {
            if (c.makeVisible) e.CBVisible->UserClick();
            (c.ok ? e.BOk : e.BCancel)->UserClick();
        });
        page.BGradient->Click();
        EXPECT_EQ(chart->LeftWall().GetTransparent(), c.transparentAfter);
        EXPECT_EQ(page.CBTransp->GetChecked(), c.transparentAfter);
    }
}

TEST_F(PanelPageTest, WallFlagsAndPositions) {
    auto& page = Open<TFormPlotWall>(cetWalls);
    page.TabSubWalls->SelectTabByUser(3);
    page.CBVisible->UserClick();
    // Compared with the box rather than a constant, so the test holds whichever way the wall
    // starts.
    EXPECT_EQ(chart->BackWall().GetVisible(), page.CBVisible->GetChecked());
    page.Edit1->UserType("35");
    page.Edit2->UserType("20");
    page.Edit3->UserType("80");
    EXPECT_EQ(chart->BackWall().GetTransparency(), 35);
    EXPECT_EQ(chart->BackWall().GetStartPosition(), 20);
    EXPECT_EQ(chart->BackWall().GetEndPosition(), 80);
    const bool walls = chart->GetView3DWalls();
    page.CBView3dWalls->UserClick();
    EXPECT_EQ(chart->GetView3DWalls(), !walls);
}

TEST_F(PanelPageTest, TheWallImageDialogHidesStyleAndPosition) {
    auto& page = Open<TFormPlotWall>(cetWalls);
    // Both start as true so that the checks fail if the dialog never opens and the handler never
    // runs.
    bool styleShown = true, positionShown = true;
    TPlotPicture* edited = nullptr;
    test::WhenModal<TBackImageEditor>(app, [&](TBackImageEditor& e) {
        styleShown = e.RGBitmap->GetVisible();
        positionShown = e.GBPosition->GetVisible();
        edited = e.Picture();
        e.BOk->UserClick();
    });
    page.BImage->UserClick();
    EXPECT_FALSE(styleShown);
    EXPECT_FALSE(positionShown);
    EXPECT_EQ(edited, chart->LeftWall().GetPicture());
}

TEST_F(PanelPageTest, TheBackWallsShadowAndTheFiltersOpenTheirEditors) {
    auto& page = Open<TFormPlotWall>(cetWalls);
    page.TabSubWalls->SelectTabByUser(3);
    TPlotShadow* edited = nullptr;
    test::WhenModal<TPlotShadowEditor>(app, [&](TPlotShadowEditor& e) {
        edited = e.Shadow();
        e.BOK->UserClick();
    });
    page.BShadow->UserClick();
    // Checked first because edited also starts as null: without it, two null pointers would
    // compare equal and hide a dialog that never opened.
    ASSERT_NE(chart->BackWall().GetShadow(), nullptr);
    EXPECT_EQ(edited, chart->BackWall().GetShadow());
    // The back image editor's "&Filters..." edits the picture's filters.
    TBackImageEditor e(form);
    TBackImage image;
    e.RefreshImage(&image);
    EXPECT_TRUE(e.Button1->GetEnabled());
    TFilterItems* filters = nullptr;
    test::WhenModal<TFiltersEditor>(app, [&](TFiltersEditor& f) {
        filters = f.Filters();
        f.BOK->UserClick();
    });
    e.Button1->UserClick();
    EXPECT_EQ(filters, image.GetFilters());
}

// ---- what the dialogs leave in the chart's stream, read by Free Pascal ------------------------------
using PanelPageFpc = test::TFpcObjTextSuite<PanelPageTest>;

TEST_F(PanelPageFpc, AGradientAndABrushEditedThroughTheDialogsAreInTheStream) {
    chart->SetBounds(0, 0, 400, 300);
    auto& page = Open<TFormPlotWall>(cetWalls);
    page.TabSubWalls->SelectTabByUser(3);  // Back
    test::WhenModal<TPlotGradientEditor>(app, [](TPlotGradientEditor& e) {
        e.CBVisible->UserClick();
        e.Gallery->UserSelect(e.Gallery->Items().IndexOf("Space"));
        e.BOk->UserClick();
    });
    page.BGradient->Click();
    test::WhenModal<TBrushDialog>(app, [this](TBrushDialog& d) {
        d.LStyle->UserSelect(d.LStyle->Items().IndexOf("Diagonal Cross"));
        // The answers are used in order, so the first (red) belongs to BColor and the second
        // (blue) to BBackColor. Swapping the two clicks would swap the colours in the stream.
        dialogs.AnswerColor(0x0000FF).AnswerColor(0xFF0000);
        d.BColor->UserClick();
        d.BBackColor->UserClick();
        d.Button2->UserClick();
    });
    page.BWallBrush->UserClick();
    dialog.reset();

    TMemoryStream m;
    WriteComponentToStream(*chart, m);
    // Turns the binary component stream into its text form, so that what is checked is Free
    // Pascal's reading of the stream and not our own.
    const auto text = fpc_->Convert("b2t", m.DataString());
    ASSERT_TRUE(text.Ok) << text.Output;
    // Colours without a name appear as blue * 65536 + green * 256 + red. The start colour is 165 *
    // 65536 + 3 * 256 + 32 = 10814240, and the middle one 128 * 65536 + 64 = 8388672.
    const std::string& t = text.Output;
    // Written by hand from what was chosen: "Space" is RGB 32, 3, 165 to
    // white through RGB 64, 0, 128, from the top left; the brush a red
    // diagonal cross on blue.
    for (const char* line :
         {"BackWall.Brush.BackColor = clBlue", "BackWall.Brush.Color = clRed", "BackWall.Brush.Style = bsDiagCross",
          "BackWall.Brush.Gradient.Direction = gdFromTopLeft", "BackWall.Brush.Gradient.StartColor = 10814240",
          "BackWall.Brush.Gradient.MidColor = 8388672", "BackWall.Brush.Gradient.EndColor = clWhite",
          "BackWall.Brush.Gradient.Visible = True"})
        EXPECT_NE(t.find(line), std::string::npos) << line << "\n" << t;
}

}  // namespace
}  // namespace qmx
