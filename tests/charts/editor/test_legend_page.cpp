/*
 * Checks the legend page of the chart editor against the legend it edits. A test usually sets up
 * the chart's legend first, opens the whole editor through the fixture, and then acts on the
 * page's controls and reads the legend back, since edits apply immediately. Opening must load the
 * controls without writing anything to the legend. The last test skips the chart editor and gives
 * the page a legend of its own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "charts/editor/chart_editor.h"
#include "charts/editor/legend_page_p.h"
#include "charts/editor/plot3d_page.h"
#include "charts/editor/shadow_editor_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "editor_test_contexts.h"
#include "platform/controls/forms.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

struct LegendTest : ::testing::Test, test::TEditorContexts {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    // The pages have to be registered before an editor is opened, or Open() would find no legend
    // page. The form belongs to app and the chart to the form, so no test deletes them.
    LegendTest() {
        RegisterEditorPages(registry);
        form = new TForm(&app);
        chart = new TChart(form);
        chart->SetName("Chart1");
    }
    TCustomChartLegend& legend() { return chart->Legend(); }
    // Call this after preparing the legend, so the page loads those values. It checks with EXPECT
    // because ASSERT needs a function returning void.
    TFormPlotLegend& Open() {
        dialog = new TChartEditForm(&app, &context);
        dialog->SetChart(chart);
        dialog->Show();
        EXPECT_TRUE(dialog->SubTabs[cetLegend]->GetTabVisible());
        dialog->SubPage->SelectTabByUser(dialog->SubTabs[cetLegend]->TabIndex());
        // The cast confirms that the page behind the legend tab is the expected type, which gives
        // tests access to its controls.
        auto* page = dynamic_cast<TFormPlotLegend*>(dialog->PageOf(dialog->SubTabs[cetLegend]));
        EXPECT_NE(page, nullptr);
        return *page;
    }

    TForm* form;
    TChart* chart;
    // Stays null until Open() has run.
    TChartEditForm* dialog = nullptr;
};

// These controls matter only for a custom position and those of SideBoxes only for a side-aligned
// legend, so one group is enabled exactly when the other is not.
std::vector<TControl*> CustomBoxes(TFormPlotLegend& p) {
    return {p.ECustLeft, p.ECustTop, p.UDLeft, p.UDTop, p.CBPosPercent};
}
std::vector<TControl*> SideBoxes(TFormPlotLegend& p) {
    return {p.CBResizeChart, p.UDMargin, p.SEMargin, p.SETopPos, p.UDTopPos};
}

// A legend placed freely cannot also resize the chart, so choosing a custom position clears the
// resize flag for good; leaving the custom position does not bring it back.
TEST_F(LegendTest, CustomPositionOnAResizingLegendStopsTheResizeAndSwapsTheBoxes) {
    legend().SetResizeChart(true);
    TFormPlotLegend& page = Open();
    EXPECT_TRUE(page.CBResizeChart->GetChecked());
    for (TControl* c : CustomBoxes(page)) EXPECT_FALSE(c->GetEnabled()) << c->GetName();
    for (TControl* c : SideBoxes(page)) EXPECT_TRUE(c->GetEnabled()) << c->GetName();

    page.CBCustPos->UserClick();
    EXPECT_TRUE(legend().GetCustomPosition());
    EXPECT_FALSE(legend().GetResizeChart());
    EXPECT_FALSE(page.CBResizeChart->GetChecked());
    for (TControl* c : CustomBoxes(page)) EXPECT_TRUE(c->GetEnabled()) << c->GetName();
    for (TControl* c : SideBoxes(page)) EXPECT_FALSE(c->GetEnabled()) << c->GetName();

    // Off again: the side boxes come back, the resize stays off.
    page.CBCustPos->UserClick();
    EXPECT_FALSE(legend().GetResizeChart());
    for (TControl* c : SideBoxes(page)) EXPECT_TRUE(c->GetEnabled()) << c->GetName();
}

// Pixels and percent are stored as separate pairs and the same two boxes show whichever is active.
// Typing 15 in percent mode must leave the pixel value 135 alone, and switching back must show 135
// again.
TEST_F(LegendTest, PercentSwitchesTheLeftAndTopBoxesToThePercentPosition) {
    legend().SetLeft(120);
    legend().SetTop(30);
    legend().SetLeftPercent(10);
    legend().SetTopPercent(20);
    legend().SetPositionUnits(muPixels);
    // The boxes are enabled only for a custom position, so it is set before the page loads.
    legend().SetCustomPosition(true);
    TFormPlotLegend& page = Open();
    EXPECT_EQ(page.ECustLeft->GetText(), "120");
    EXPECT_EQ(page.ECustTop->GetText(), "30");
    page.ECustLeft->UserType("135");
    EXPECT_EQ(legend().GetLeft(), 135);

    page.CBPosPercent->UserClick();
    EXPECT_EQ(legend().GetPositionUnits(), muPercent);
    EXPECT_EQ(page.ECustLeft->GetText(), "10");
    EXPECT_EQ(page.ECustTop->GetText(), "20");
    page.ECustLeft->UserType("15");
    page.ECustTop->UserType("25");
    EXPECT_EQ(legend().GetLeftPercent(), 15);
    EXPECT_EQ(legend().GetTopPercent(), 25);
    EXPECT_EQ(legend().GetLeft(), 135);
    EXPECT_EQ(legend().GetTop(), 30);

    page.CBPosPercent->UserClick();
    EXPECT_EQ(legend().GetPositionUnits(), muPixels);
    EXPECT_EQ(page.ECustLeft->GetText(), "135");
}

// One box serves two margins: top and bottom use the vertical one, 11 here, and left and right the
// horizontal one, 7. Typing 40 must change only the margin in use.
TEST_F(LegendTest, TheMarginBoxFollowsTheAlignment) {
    legend().SetHorizMargin(7);
    legend().SetVertMargin(11);
    struct Case {
        int radio;
        TLegendAlignment alignment;
        const char* shown;
        bool writesHoriz;
    };
    // Vertical and horizontal rows alternate, so the box has to reload at every step and a stale
    // number would show.
    const Case cases[] = {
        {2, laTop, "11", false},
        {0, laLeft, "7", true},
        {3, laBottom, "11", false},
        {1, laRight, "7", true},
    };
    TFormPlotLegend& page = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        page.RGPosition->UserSelect(c.radio);
        EXPECT_EQ(legend().GetAlignment(), c.alignment);
        EXPECT_EQ(page.SEMargin->GetText(), c.shown);
        page.SEMargin->UserType("40");
        EXPECT_EQ(c.writesHoriz ? legend().GetHorizMargin() : legend().GetVertMargin(), 40);
        // Back to the fixture's values for the next row.
        EXPECT_EQ(c.writesHoriz ? legend().GetVertMargin() : legend().GetHorizMargin(), c.writesHoriz ? 11 : 7);
        // Without this reset the 40 typed for laTop would still be there at laBottom, where 11 is
        // expected.
        if (c.writesHoriz) legend().SetHorizMargin(7);
        else legend().SetVertMargin(11);
    }
}

TEST_F(LegendTest, CheckBoxChoicesSetTheFlagAndTheStyle) {
    struct Case {
        int choice;
        bool checkBoxes;
        TCheckBoxesStyle style;
    };
    // "No check boxes" leaves the style that was set before.
    const Case cases[] = {{2, true, cbsRadio}, {0, false, cbsRadio}, {1, true, cbsCheck}, {0, false, cbsCheck}};
    // Choice 0 follows once after radio and once after check, so a style reset to a fixed default
    // would fail one of the two rows.
    TFormPlotLegend& page = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        page.CBCheckBoxes->UserSelect(c.choice);
        EXPECT_EQ(legend().GetCheckBoxes(), c.checkBoxes);
        EXPECT_EQ(legend().GetCheckBoxesStyle(), c.style);
    }
}

// Filling a control can trigger its change handler, which might write back to the legend. The
// values are therefore set first, compared with the controls, and two of them read again from the
// legend.
TEST_F(LegendTest, TheShowLoadsEveryBoxAndWritesNothing) {
    legend().SetCheckBoxes(true);
    legend().SetCheckBoxesStyle(cbsRadio);
    legend().SetAlignment(laBottom);
    legend().SetLegendStyle(lsLastValues);
    legend().SetTextStyle(ltsXAndPercent);
    legend().SetVertSpacing(-3);
    legend().SetInverted(true);
    legend().Title().Text().SetText("Axes");
    legend().Title().SetTextAlignment(taRightJustify);
    TFormPlotLegend& page = Open();
    EXPECT_EQ(page.CBCheckBoxes->GetItemIndex(), 2);
    EXPECT_EQ(page.RGPosition->GetItemIndex(), 3);
    EXPECT_EQ(page.CBLegendStyle->GetItemIndex(), 3);
    EXPECT_EQ(page.CBLegStyle->GetItemIndex(), 9);
    // A negative spacing is valid and has to come through the text box with its sign.
    EXPECT_EQ(page.EVertSpacing->GetText(), "-3");
    EXPECT_TRUE(page.CBInverted->GetChecked());
    EXPECT_EQ(page.MemoText->GetText(), "Axes");
    EXPECT_EQ(page.CBTextAlign->GetItemIndex(), 2);
    EXPECT_EQ(legend().GetTextStyle(), ltsXAndPercent);
    EXPECT_EQ(legend().GetVertSpacing(), -3);
    // The title's lines from the memo.
    page.MemoText->UserType("X axis\nrun 3");
    // The line break in the typed text splits it into two title lines, counted from 0.
    ASSERT_EQ(legend().Title().Text().Count(), 2);
    EXPECT_EQ(legend().Title().Text()[1], "run 3");
    // The tab order: the page's own, then the legend's shape tabs; the
    // title's options, then the title's shape tabs.
    std::vector<std::string> tabs, titleTabs;
    for (int i = 0; i < page.PageControl1->PageCount(); ++i) tabs.push_back(page.PageControl1->Pages(i)->GetCaption());
    for (int i = 0; i < page.PageControl2->PageCount(); ++i)
        titleTabs.push_back(page.PageControl2->Pages(i)->GetCaption());
    // Both lists end with the same seven shape tabs, after four tabs of the legend's own and one
    // of the title's. Inserting the shared tabs at the wrong place breaks this order.
    EXPECT_EQ(tabs,
              (std::vector<std::string>{"Style", "Position", "Symbols", "Title", "Format", "Border", "Text", "Gradient",
                                        "Shadow", "Emboss", "Picture"}));
    EXPECT_EQ(
        titleTabs,
        (std::vector<std::string>{"Options", "Format", "Border", "Text", "Gradient", "Shadow", "Emboss", "Picture"}));
}

TEST_F(LegendTest, SymbolEditorDefaultBorderAndSquared) {
    TLegendSymbol& symbol = legend().Symbol();
    symbol.SetDefaultPen(true);
    symbol.SetSquared(false);
    symbol.SetWidth(20);
    TFormPlotLegend& page = Open();
    // The symbol tab is selected before its editor is asked for.
    page.PageControl1->SelectTabByUser(page.TabSymbol->TabIndex());
    TSymbolEditor* e = page.SymbolEditor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Symbol(), &symbol);
    EXPECT_EQ(e->GetParent(), page.TabSymbol);
    EXPECT_TRUE(e->CBSymPen->GetChecked());
    // While the default border is in use there is no pen of its own to edit, so the button stays
    // off until the box is cleared.
    EXPECT_FALSE(e->BSymPen->GetEnabled());
    e->CBSymPen->UserClick();
    EXPECT_FALSE(symbol.GetDefaultPen());
    EXPECT_TRUE(e->BSymPen->GetEnabled());

    EXPECT_TRUE(e->SEColWi->GetEnabled());
    e->CBSquared->UserClick();
    EXPECT_TRUE(symbol.GetSquared());
    // A squared symbol takes no separate width, so the width box and its up-down go off together
    // and return when squared is cleared.
    EXPECT_FALSE(e->SEColWi->GetEnabled());
    EXPECT_FALSE(e->UDColWi->GetEnabled());
    e->CBSquared->UserClick();
    EXPECT_FALSE(symbol.GetSquared());
    EXPECT_TRUE(e->SEColWi->GetEnabled());
    e->SEColWi->UserType("35");
    EXPECT_EQ(symbol.GetWidth(), 35);
    e->CBColWUnits->UserSelect(1);
    EXPECT_EQ(symbol.GetWidthUnits(), lcsPixels);
    e->CBSymbolPos->UserSelect(1);
    EXPECT_EQ(symbol.GetPosition(), spRight);

    // "Shadow..." and "Emboss..." open their dialogs on the symbol's own.
    const TPlotShadow* shown[2] = {};
    // Registered before the click, because the click blocks until the dialog closes. The callback
    // notes which object is being edited and sets a modal result so that the click can return.
    test::WhenModal<TPlotShadowEditor>(app, [&](TPlotShadowEditor& d) {
        shown[0] = d.Shadow();
        d.SetModalResult(mrOk);
    });
    e->Button1->UserClick();
    test::WhenModal<TPlotEmbossEditor>(app, [&](TPlotEmbossEditor& d) {
        shown[1] = d.Shadow();
        d.SetModalResult(mrOk);
    });
    e->BEmboss->UserClick();
    // Addresses are compared, so a dialog working on a copy would fail; a dialog that never opened
    // leaves a null pointer and fails too.
    EXPECT_EQ(shown[0], &symbol.Shadow());
    EXPECT_EQ(shown[1], &symbol.Emboss());
}

TEST_F(LegendTest, ALegendOutsideTheEditorIsEditedLive) {
    TChartLegend other;
    auto* page = TFormPlotLegend::CreateForLegend(form, &other, &context);
    page->Show();
    page->CBShow->UserClick();
    // Compared with the check box instead of a fixed value, as the starting visibility is not set
    // here.
    EXPECT_EQ(other.GetVisible(), page->CBShow->GetChecked());
    page->CBLegendStyle->UserSelect(1);
    EXPECT_EQ(other.GetLegendStyle(), lsSeries);
    // The chart in the fixture must stay untouched, which shows that the page writes to the legend
    // it was given.
    EXPECT_NE(chart->Legend().GetLegendStyle(), lsSeries);
    // The owning form outlives this test's local legend, so the page is deleted here, before the
    // legend it points to goes away.
    delete page;
}

}  // namespace
}  // namespace qmx
