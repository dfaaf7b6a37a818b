/*
 * Drives the font, shape, title and legend symbol editors through their controls, as a user would,
 * and checks that the edited chart objects follow. The fixture registers the editor pages,
 * replaces the system font list and builds a form with one tab sheet that takes embedded font
 * editors. Edits reach the bound font or shape at once, without an apply step. Sub-editors for
 * gradient, picture, shadow and emboss are read only after their tab was selected. Binding the
 * editor to a second object must then rebind the sub-editors already loaded.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "charts/canvas/panel.h"
#include "charts/editor/brush_dialog_p.h"
#include "charts/editor/font_shape_editors_p.h"
#include "charts/editor/gradient_editor_p.h"
#include "charts/editor/legend_page_p.h"
#include "charts/editor/plot3d_page.h"
#include "charts/editor/shadow_editor_p.h"
#include "charts/editor/titles_page_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "editor_test_contexts.h"
#include "platform/controls/forms.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

struct FontShapeTest : ::testing::Test, test::TEditorContexts {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    FontShapeTest() {
        RegisterEditorPages(registry);
        // The names are returned out of order, so a sorted list in the editor can only come from
        // the editor's own sorting.
        context.SystemFontNames = [] { return std::vector<std::string>{"Courier New", "Arial", "Tahoma"}; };
        form = new TForm(&app);
        sheetHost = MakeControl<TPageControl>(form, form, "Host", 0, 0, 400, 300);
        sheet = new TTabSheet(form);
        sheet->SetPageControl(sheetHost);
    }
    // Both the name list and the displayed values are ready when this returns, so a test that
    // changes the context, such as its font name hook, does so before the call. A second call puts
    // another editor on the same sheet.
    TPlotFontEditor& FontEditorOn(TPlotFont& font) {
        TPlotFontEditor* e = InsertFontEditor(*sheet, &context);
        e->SetFont(&font);
        form->Show();
        return *e;
    }

    // Keeps the order of the combo box, so comparing the result checks the sorting as well as the
    // content.
    std::vector<std::string> Names(const TPlotFontEditor& e) {
        std::vector<std::string> out;
        for (int i = 0; i < e.CBName->Items().Count(); ++i) out.push_back(e.CBName->Items()[i]);
        return out;
    }

    // The form is created with the application as owner and the sheet with the form, so the
    // fixture holds plain pointers and deletes nothing.
    TForm* form;
    TPageControl* sheetHost;
    TTabSheet* sheet;
};

// "Elektra" gets into the list in two ways: first because the edited font bears that name, then
// because the hook supplies it. The second time it must not be doubled: three system names plus
// two from the hook make exactly five.
TEST_F(FontShapeTest, NameListHasTheEmbeddedFontsAndAppendsAnUnknownName) {
    TPlotFont font;
    font.SetName("Elektra");
    {
        // Without the hook the display fonts are not offered...
        TPlotFontEditor& e = FontEditorOn(font);
        EXPECT_EQ(Names(e), (std::vector<std::string>{"Arial", "Courier New", "Elektra", "Tahoma"}));
        delete &e;  // ...the unknown "Elektra" was appended, sorted in.
    }
    context.FontNamesHook = [](std::vector<std::string>& names) {
        names.push_back("Elektra");
        names.push_back("DS-Digital");
    };
    TPlotFontEditor& e = FontEditorOn(font);
    const std::vector<std::string> withHook = Names(e);
    EXPECT_EQ(withHook, (std::vector<std::string>{"Arial", "Courier New", "DS-Digital", "Elektra", "Tahoma"}));
    EXPECT_EQ(e.CBName->Items()[e.CBName->GetItemIndex()], "Elektra");

    TPlotFont other;
    other.SetName("Spindle Sans");
    e.SetFont(&other);
    // Five names plus the one unknown name of the newly bound font make six.
    EXPECT_EQ(e.CBName->Items().Count(), 6);
    EXPECT_EQ(e.CBName->Items()[e.CBName->GetItemIndex()], "Spindle Sans");
    EXPECT_EQ(other.GetName(), "Spindle Sans");  // loading wrote nothing
    // Selecting as the user runs the change handling and writes to the font bound last. Setting
    // the selection while loading must not, or merely opening the editor would alter a font.
    e.CBName->UserSelect(e.CBName->Items().IndexOf("Tahoma"));
    EXPECT_EQ(other.GetName(), "Tahoma");
}

TEST_F(FontShapeTest, StyleBoxesAddAndRemoveOneStyleEach) {
    TPlotFont font;
    TFontStyles italic;
    // Italic is set beforehand so that the click on bold shows whether the other styles are kept
    // or overwritten.
    italic.Include(fsItalic);
    font.SetStyle(italic);
    TPlotFontEditor& e = FontEditorOn(font);
    EXPECT_TRUE(e.CBItalic->GetChecked());
    EXPECT_FALSE(e.CBBold->GetChecked());
    e.CBBold->UserClick();
    EXPECT_TRUE(font.GetStyle().Contains(fsBold));
    EXPECT_TRUE(font.GetStyle().Contains(fsItalic));
    e.CBItalic->UserClick();
    EXPECT_TRUE(font.GetStyle().Contains(fsBold));
    EXPECT_FALSE(font.GetStyle().Contains(fsItalic));
    e.CBUnder->UserClick();
    e.CBStrike->UserClick();
    EXPECT_TRUE(font.GetStyle().Contains(fsUnderline));
    EXPECT_TRUE(font.GetStyle().Contains(fsStrikeOut));
    e.ESize->UserType("14");
    EXPECT_EQ(font.GetSize(), 14);
    e.PageControl1->SelectTabByUser(e.TabOptions->TabIndex());
    // Spacing between characters is signed, so a typed minus must survive the conversion to a
    // number.
    e.EInter->UserType("-4");
    EXPECT_EQ(font.GetInterCharSize(), -4);
    // The list position is mapped to the quality value, with item 0 standing for fqBest;
    // reordering the items would change what gets stored.
    e.CBQuality->UserSelect(0);
    EXPECT_EQ(font.GetQuality(), fqBest);
    // The outline flag belongs to the font's gradient, not to the font itself.
    e.CBOutGrad->UserClick();
    EXPECT_TRUE(font.GetGradient()->GetOutline());
}

TEST_F(FontShapeTest, EditButtonGoesThroughTheFontDialog) {
    TPlotFont font;
    font.SetName("Arial");
    font.SetSize(9);
    TPlotFontEditor& e = FontEditorOn(font);
    TFontChoice chosen;
    chosen.Name = "Tahoma";
    chosen.Size = 16;
    chosen.Bold = true;
    chosen.Color = 0x0000FF;
    // The answers are queued in the order of the clicks: the first click gets the chosen font, the
    // second gets no value, which is a cancelled dialog.
    dialogs.AnswerFont(chosen).AnswerFont(std::nullopt);
    e.Button3->UserClick();
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].Kind, TDialogKind::Font);
    EXPECT_EQ(font.GetName(), "Tahoma");
    EXPECT_EQ(font.GetSize(), 16);
    EXPECT_TRUE(font.GetStyle().Contains(fsBold));
    EXPECT_EQ(font.GetColor(), 0x0000FF);
    // Accepting the dialog must refresh the editor's own controls too, otherwise they would still
    // show size 9 without bold.
    EXPECT_TRUE(e.CBBold->GetChecked());
    EXPECT_EQ(e.ESize->GetText(), "16");
    // Cancelled: nothing changes.
    e.Button3->UserClick();
    EXPECT_EQ(font.GetName(), "Tahoma");
    EXPECT_TRUE(dialogs.Failures().empty());
}

// The same font is edited in both modes. Embedded, the editor shows no buttons and keeps no
// backup, so edits simply stand; with buttons it must be able to take them back.
TEST_F(FontShapeTest, FontDialogUseCancelRestoresEmbeddedUseHasNoButtons) {
    TPlotFont font;
    font.SetSize(10);
    TPlotFontEditor& embedded = FontEditorOn(font);
    EXPECT_FALSE(embedded.PanelButtons->GetVisible());
    EXPECT_EQ(embedded.Backup(), nullptr);

    TPlotFontEditor dialog(nullptr, &context);
    // The buttons are switched on before the font is bound, and the backup is checked before the
    // first edit, so it holds size 10 and no bold.
    dialog.ShowButtons();
    dialog.SetFont(&font);
    dialog.Show();
    ASSERT_NE(dialog.Backup(), nullptr);
    dialog.ESize->UserType("22");
    dialog.CBBold->UserClick();
    EXPECT_EQ(font.GetSize(), 22);
    // The font already has size 22 and bold here, so cancelling has to write the old values back
    // rather than just close.
    dialog.Button2->UserClick();
    EXPECT_EQ(font.GetSize(), 10);
    EXPECT_FALSE(font.GetStyle().Contains(fsBold));
}

TEST_F(FontShapeTest, BevelAndRoundFrameEnableTheirSizes) {
    TPlotShape shape;
    shape.SetBevel(bvLowered);
    shape.SetBevelWidth(3);
    TFormPlotShape* e = CreateShapeEditor(form, &shape, sheetHost, &context);
    EXPECT_EQ(e->CBBevel->GetItemIndex(), 1);
    EXPECT_TRUE(e->EBevWidth->GetEnabled());
    struct Case {
        int item;
        TPanelBevel bevel;
        bool sizeEnabled;
    };
    // Starting from a lowered bevel, the cases go to none, raised and none again, so the width box
    // is seen being disabled, enabled and disabled once more.
    for (const Case& c : {Case{0, bvNone, false}, Case{2, bvRaised, true}, Case{0, bvNone, false}}) {
        e->CBBevel->UserSelect(c.item);
        EXPECT_EQ(shape.GetBevel(), c.bevel);
        EXPECT_EQ(e->EBevWidth->GetEnabled(), c.sizeEnabled);
        EXPECT_EQ(e->UDBevW->GetEnabled(), c.sizeEnabled);
    }
    // Passing through "none" only disables the width; the stored 3 stays for the next time a bevel
    // is chosen.
    EXPECT_EQ(shape.GetBevelWidth(), 3);

    // The box toggles between the two rectangle styles, and the round size can be edited only
    // while the rounded one is active.
    e->CBRound->UserClick();
    EXPECT_EQ(shape.GetShapeStyle(), fosRoundRectangle);
    EXPECT_TRUE(e->ERoundSize->GetEnabled());
    e->ERoundSize->UserType("24");
    EXPECT_EQ(shape.GetRoundSize(), 24);
    e->CBRound->UserClick();
    EXPECT_EQ(shape.GetShapeStyle(), fosRectangle);
    EXPECT_FALSE(e->ERoundSize->GetEnabled());
    EXPECT_FALSE(e->UDRoundSize->GetEnabled());

    e->CBTransparent->UserClick();
    EXPECT_TRUE(shape.GetTransparent());
    // In spite of its name this box sets the transparency of the shape itself, not of its shadow.
    e->EShadowTransp->UserType("40");
    EXPECT_EQ(shape.GetTransparency(), 40);
}

TEST_F(FontShapeTest, TitlesPageTakesTheShapeTabsInOrderAndItsTextTabFollowsTheTitle) {
    auto* chart = new TChart(form);
    chart->Title().Font().SetSize(11);
    chart->SubTitle().Font().SetSize(17);
    auto* page = TFormPlotTitle::CreateForTitle(form, &chart->Title(), chart, &context);
    page->Show();
    std::vector<std::string> tabs;
    for (int i = 0; i < page->PageControlTitle->PageCount(); ++i)
        tabs.push_back(page->PageControlTitle->Pages(i)->GetCaption());
    EXPECT_EQ(tabs,
              (std::vector<std::string>{"Style", "Position", "Format", "Border", "Text", "Gradient", "Shadow", "Emboss",
                                        "Picture"}));
    EXPECT_EQ(page->PageControlTitle->GetActivePage(), page->TabStyle);
    TFormPlotShape* shape = page->ShapeEditor();
    ASSERT_NE(shape, nullptr);
    // The shape editor's tabs were moved to the title page, not copied, so its own page control is
    // empty. The TabIndex() calls below therefore count within the page's control.
    EXPECT_EQ(shape->PC1->PageCount(), 0);

    page->PageControlTitle->SelectTabByUser(shape->TabText->TabIndex());
    ASSERT_NE(shape->FontEditor(), nullptr);
    EXPECT_EQ(shape->FontEditor()->EditedFont(), &chart->Title().Font());
    EXPECT_EQ(shape->FontEditor()->ESize->GetText(), "11");

    // Item 1 is the subtitle and item 3, used further down, the foot. The sizes 11 and 17 differ
    // so that a font editor still bound to the old title is noticed.
    page->CBTitles->UserSelect(1);
    EXPECT_EQ(shape->Shape(), &chart->SubTitle());
    EXPECT_EQ(shape->FontEditor()->EditedFont(), &chart->SubTitle().Font());
    EXPECT_EQ(shape->FontEditor()->ESize->GetText(), "17");
    // The Format tab edits the selected title's box.
    const bool titleTransparent = chart->Title().GetTransparent();
    const bool subTransparent = chart->SubTitle().GetTransparent();
    page->PageControlTitle->SelectTabByUser(shape->TabFormat->TabIndex());
    // Both flags were read before this click, so the check assumes no defaults: the subtitle's
    // flag must flip and the title's stay as it was.
    shape->CBTransparent->UserClick();
    EXPECT_EQ(chart->SubTitle().GetTransparent(), !subTransparent);
    EXPECT_EQ(chart->Title().GetTransparent(), titleTransparent);
    // The Gradient and Picture tabs: embedded on the first visit, then
    // reloaded with the newly selected title.
    page->PageControlTitle->SelectTabByUser(shape->TabGradient->TabIndex());
    ASSERT_NE(shape->GradientEditor(), nullptr);
    EXPECT_EQ(shape->GradientEditor()->GetParent(), shape->TabGradient);
    // The cast to the common base lets two pointers of different static type be compared for
    // identity.
    EXPECT_EQ(static_cast<TPersistent*>(shape->GradientEditor()->EditedGradient()), chart->SubTitle().GetGradient());
    page->PageControlTitle->SelectTabByUser(shape->TabPicture->TabIndex());
    ASSERT_NE(shape->PictureEditor(), nullptr);
    EXPECT_EQ(shape->PictureEditor()->Picture(), chart->SubTitle().GetPicture());
    EXPECT_TRUE(shape->PictureEditor()->RGBitmap->GetVisible());
    page->PageControlTitle->SelectTabByUser(shape->TabEmboss->TabIndex());
    ASSERT_NE(shape->EmbossEditor(), nullptr);
    EXPECT_EQ(shape->EmbossEditor()->Shadow(), chart->SubTitle().GetEmboss());
    page->PageControlTitle->SelectTabByUser(shape->TabShadow->TabIndex());
    ASSERT_NE(shape->ShadowEditor(), nullptr);
    EXPECT_EQ(shape->ShadowEditor()->Shadow(), chart->SubTitle().GetShadow());
    // No tab is visited after this selection, so all five embedded editors must be rebound by the
    // change of title alone.
    page->CBTitles->UserSelect(3);
    EXPECT_EQ(shape->EmbossEditor()->Shadow(), chart->Foot().GetEmboss());
    EXPECT_EQ(shape->ShadowEditor()->Shadow(), chart->Foot().GetShadow());
    EXPECT_EQ(static_cast<TPersistent*>(shape->GradientEditor()->EditedGradient()), chart->Foot().GetGradient());
    EXPECT_EQ(shape->PictureEditor()->Picture(), chart->Foot().GetPicture());
    EXPECT_EQ(shape->FontEditor()->EditedFont(), &chart->Foot().Font());
    // Deleted here while the chart it edits is still alive, instead of relying on the order in
    // which the form frees what it owns.
    delete page;
}

TEST_F(FontShapeTest, FontEditorEmbedsItsGradientAndAPictureWithoutPlacement) {
    TPlotFont font, other;
    TPlotFontEditor& e = FontEditorOn(font);
    // Nothing is embedded until the tab is first selected, so callers must expect null before
    // that.
    EXPECT_EQ(e.GradientEditor(), nullptr);
    e.PageControl1->SelectTabByUser(e.TabGradient->TabIndex());
    ASSERT_NE(e.GradientEditor(), nullptr);
    EXPECT_EQ(e.GradientEditor()->EditedGradient(), font.GetGradient());
    e.PageControl1->SelectTabByUser(e.TabPicture->TabIndex());
    ASSERT_NE(e.PictureEditor(), nullptr);
    EXPECT_EQ(e.PictureEditor()->Picture(), font.GetPicture());
    // A shape's picture editor shows this control, as the titles page test checks; for a font's
    // picture it and the position group are hidden.
    EXPECT_FALSE(e.PictureEditor()->RGBitmap->GetVisible());
    EXPECT_FALSE(e.PictureEditor()->GBPosition->GetVisible());
    e.PageControl1->SelectTabByUser(e.TabShadow->TabIndex());
    e.PageControl1->SelectTabByUser(e.TabEmboss->TabIndex());
    ASSERT_NE(e.ShadowEditor(), nullptr);
    ASSERT_NE(e.EmbossEditor(), nullptr);
    EXPECT_EQ(e.ShadowEditor()->Shadow(), font.GetShadow());
    EXPECT_EQ(e.EmbossEditor()->Shadow(), font.GetEmboss());
    // The shadow tab is no longer the active one here, yet its editor must follow the new font
    // just like the visible one.
    e.SetFont(&other);
    EXPECT_EQ(e.ShadowEditor()->Shadow(), other.GetShadow());
    EXPECT_EQ(e.EmbossEditor()->Shadow(), other.GetEmboss());
    EXPECT_EQ(e.GradientEditor()->EditedGradient(), other.GetGradient());
    EXPECT_EQ(e.PictureEditor()->Picture(), other.GetPicture());
}

TEST_F(FontShapeTest, LegendSymbolGradientButtonHasNoEndColour) {
    auto* chart = new TChart(form);
    TSymbolEditor editor(nullptr, &context);
    editor.RefreshSymbol(&chart->Legend().Symbol());
    // The button must point at the gradient inside the legend's symbol, not at a copy, so that
    // changes made through it reach the chart.
    EXPECT_EQ(editor.BSymGradient->Gradient(), &chart->Legend().Symbol().Gradient());
    EXPECT_TRUE(editor.BSymGradient->WithoutEndColor);
}

}  // namespace
}  // namespace qmx
