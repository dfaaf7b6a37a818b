/*
 * Checks page controls, tree views, status bars and notebooks through their public calls and, via
 * the Peer methods, through what the underlying widgets show. Changes made from code and changes
 * made by the operator are driven by separate calls, because they must raise different events.
 * Handlers append to local lists or counters, which the tests then compare with the expected
 * sequence. Controls are created with new and belong to a local owner component, so a test deletes
 * one only when the deletion itself is under test. The GUI session has to exist before the first
 * control is built.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/notebook.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

class ComCtrlsTest : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureGuiSession(); }
};

// Builds a page control with one sheet per caption. The owner is declared first because the
// initializer of pc uses it. Handlers are attached after the sheets are added, so events starts
// empty whatever building the pages raises. They capture this, so the fixture must stay where it
// was constructed.
struct PagesFixture {
    TComponent owner{nullptr};
    TPageControl* pc = new TPageControl(&owner);
    std::vector<TTabSheet*> sheets;
    std::vector<std::string> events;
    explicit PagesFixture(std::initializer_list<const char*> captions) {
        pc->SetBounds(0, 0, 300, 200);
        for (const char* c : captions) {
            auto* s = new TTabSheet(&owner);
            s->SetCaption(c);
            s->SetPageControl(pc);
            sheets.push_back(s);
        }
        pc->OnChanging = [this](TObject&, bool&) { events.push_back("changing"); };
        // Reads the active page inside the handler, so the recorded caption also proves that the
        // switch is complete by the time OnChange runs.
        pc->OnChange = [this](TObject&) { events.push_back("change " + pc->GetActivePage()->GetCaption()); };
    }
};

TEST_F(ComCtrlsTest, HiddenTabStaysAPage) {
    PagesFixture f{"I&nterfejs", "&Pozycjonowanie", "&Aktualizacja firmware", "Rotary"};
    // Page and tab indexes part ways from here. With page 2 hidden, the tabs 0, 1, 2 stand for
    // pages 0, 1, 3, so the last sheet has tab index 2 and the hidden one has -1.
    f.sheets[2]->SetTabVisible(false);
    EXPECT_EQ(f.pc->PageCount(), 4);
    EXPECT_EQ(f.pc->TabCount(), 3);
    EXPECT_EQ(f.pc->PeerTabTexts(), (std::vector<std::string>{"I&nterfejs", "&Pozycjonowanie", "Rotary"}));
    EXPECT_EQ(f.sheets[2]->GetPageIndex(), 2);
    EXPECT_EQ(f.sheets[2]->TabIndex(), -1);
    EXPECT_EQ(f.sheets[3]->TabIndex(), 2);
    EXPECT_EQ(f.pc->PageOfTab(2), f.sheets[3]);

    // A page without a tab can still be shown from code.
    f.pc->SetActivePage(f.sheets[2]);
    EXPECT_EQ(f.pc->GetActivePageIndex(), 2);
    EXPECT_TRUE(f.sheets[2]->PeerVisible());
    EXPECT_FALSE(f.sheets[0]->PeerVisible());
    // The sheet is already the active page, so its returning tab must take its old place at 2 and
    // become the current one at once.
    f.sheets[2]->SetTabVisible(true);
    EXPECT_EQ(f.pc->PeerCurrentTab(), 2);

    // Moving a page reorders the tabs.
    f.sheets[3]->SetPageIndex(0);
    EXPECT_EQ(f.pc->Pages(0), f.sheets[3]);
    EXPECT_EQ(f.pc->PeerTabTexts().front(), "Rotary");
}

TEST_F(ComCtrlsTest, ASheetLeavesItsPageControlForAPanelAndComesBack) {
    PagesFixture f{"Wykres", "Seria", "Dane"};
    auto* panel = new TPanel(&f.owner);
    panel->SetBounds(0, 0, 240, 160);
    panel->SetBevelOuter(bvNone);
    f.pc->SetActivePage(f.sheets[1]);

    // Out: no longer a page, shown and client-aligned in the panel.
    f.sheets[1]->SetParent(panel);
    f.sheets[1]->SetAlign(alClient);
    f.sheets[1]->SetVisible(true);
    EXPECT_EQ(f.sheets[1]->GetPageControl(), nullptr);
    EXPECT_EQ(f.pc->PageCount(), 2);
    EXPECT_EQ(f.pc->PeerTabTexts(), (std::vector<std::string>{"Wykres", "Dane"}));
    EXPECT_EQ(f.sheets[1]->BoundsRect(), (TRect{0, 0, 240, 160}));
    EXPECT_TRUE(f.sheets[1]->PeerVisible());

    // Back: the last page, placed in the page area (not over the tab row),
    // and hidden while another page is active.
    f.pc->SetActivePage(f.sheets[0]);
    // Rejoining resets the alignment to alNone, as the page control places its sheets itself. The
    // sheet is appended at index 2 behind the two that stayed, so SetPageIndex(1) is needed to
    // restore the original order.
    f.sheets[1]->SetPageControl(f.pc);
    EXPECT_EQ(f.sheets[1]->GetAlign(), alNone);
    EXPECT_EQ(f.sheets[1]->GetPageIndex(), 2);
    f.sheets[1]->SetPageIndex(1);
    EXPECT_EQ(f.pc->PeerTabTexts(), (std::vector<std::string>{"Wykres", "Seria", "Dane"}));
    EXPECT_EQ(f.sheets[1]->BoundsRect(), f.pc->DisplayRect());
    EXPECT_FALSE(f.sheets[1]->PeerVisible());
    f.pc->SetActivePage(f.sheets[1]);
    EXPECT_TRUE(f.sheets[1]->PeerVisible());
    EXPECT_EQ(panel->ControlCount(), 0);
}

TEST_F(ComCtrlsTest, CodeSetActivePageRunsNothingOperatorTabRunsChangingAndChange) {
    PagesFixture f{"Pomiar", "Wyniki", "Opcje"};
    EXPECT_EQ(f.pc->GetActivePage(), f.sheets[0]);  // the first page shows
    f.pc->SetActivePageIndex(1);
    f.pc->SetActivePage(f.sheets[2]);
    EXPECT_TRUE(f.events.empty());
    EXPECT_EQ(f.pc->PeerCurrentTab(), 2);

    // The operator's path raises OnChanging first, then switches, then raises OnChange. The return
    // value tells whether the page changed.
    EXPECT_TRUE(f.pc->SelectTabByUser(0));
    EXPECT_EQ(f.events, (std::vector<std::string>{"changing", "change Pomiar"}));
    f.events.clear();
    EXPECT_FALSE(f.pc->SelectTabByUser(0));  // already there: nothing
    EXPECT_TRUE(f.events.empty());

    // Replaces the recording handler. Clearing allow vetoes the switch, so OnChange must not run
    // and only "refused" is recorded.
    f.pc->OnChanging = [&](TObject&, bool& allow) {
        f.events.push_back("refused");
        allow = false;
    };
    EXPECT_FALSE(f.pc->SelectTabByUser(1));
    EXPECT_EQ(f.events, std::vector<std::string>{"refused"});
    EXPECT_EQ(f.pc->GetActivePage(), f.sheets[0]);
    EXPECT_EQ(f.pc->PeerCurrentTab(), 0);  // the tab row went back
}

TEST_F(ComCtrlsTest, PagesFillTheAreaBelowTheTabsAndFollowRemoval) {
    PagesFixture f{"A", "B"};
    const TRect d = f.pc->DisplayRect();
    EXPECT_GT(d.Top, 0);
    EXPECT_EQ(d.Bottom, 200);
    EXPECT_EQ(f.sheets[1]->BoundsRect(), d);
    // The sheets are laid out again as soon as the control is resized, without any explicit layout
    // call.
    f.pc->SetWidth(400);
    EXPECT_EQ(f.sheets[0]->GetWidth(), 400);

    // The sheet detaches itself from the page control when destroyed. Its pointer in f.sheets
    // dangles afterwards and must not be used again.
    delete f.sheets[0];  // the active one: the next page shows, silently
    EXPECT_EQ(f.pc->PageCount(), 1);
    EXPECT_EQ(f.pc->GetActivePage(), f.sheets[1]);
    EXPECT_TRUE(f.events.empty());
    // The remaining sheet was created with the same owner, yet it is destroyed together with its
    // page control. Both must leave the owner's list, or the owner would delete them a second
    // time.
    delete f.pc;  // sheets go with it without calling back
    EXPECT_EQ(f.owner.ComponentCount(), 0);
}

TEST_F(ComCtrlsTest, TreeNodesOrderSelectionAndExpansion) {
    TComponent owner(nullptr);
    auto* tree = new TTreeView(&owner);
    std::vector<std::string> changes;
    // The node is null when nothing is selected any more, hence the "none" entry.
    tree->OnChange = [&](TObject&, TTreeNode* n) { changes.push_back(n ? n->GetText() : "none"); };
    int clicks = 0;
    tree->OnClick = [&](TObject&) { ++clicks; };
    int data = 7;
    TTreeNodes& nodes = tree->Items();
    // Add appends a sibling of the given node, AddChild and AddChildFirst place a child last or
    // first, and Insert puts a sibling before the node. Chart therefore lands between Series and
    // Axes, and Bottom ahead of Left.
    TTreeNode* series = nodes.Add(nullptr, "Series");
    TTreeNode* line = nodes.AddChildObject(series, "Line", &data);
    TTreeNode* axes = nodes.Add(series, "Axes");
    TTreeNode* left = nodes.AddChild(axes, "Left");
    TTreeNode* first = nodes.AddChildFirst(axes, "Bottom");
    nodes.Insert(axes, "Chart");
    std::vector<std::string> order;
    for (TTreeNode* n = nodes.GetFirstNode(); n; n = n->GetNext()) order.push_back(n->GetText());
    EXPECT_EQ(order, (std::vector<std::string>{"Series", "Line", "Chart", "Axes", "Bottom", "Left"}));
    EXPECT_EQ(nodes.Count(), 6);
    EXPECT_EQ(nodes.Item(4), first);
    EXPECT_EQ(left->Level(), 1);
    EXPECT_EQ(left->Index(), 1);
    EXPECT_EQ(line->Data, &data);
    EXPECT_TRUE(tree->PeerShowsNode(left));

    // Selecting from code raises OnChange but not OnClick, whether it goes through the tree or the
    // node. SelectByUser raises both.
    tree->SetSelected(line);
    left->SetSelected(true);
    tree->SetSelected(left);  // unchanged: nothing
    EXPECT_EQ(changes, (std::vector<std::string>{"Line", "Left"}));
    EXPECT_EQ(clicks, 0);
    tree->SelectByUser(first);
    EXPECT_EQ(changes.back(), "Bottom");
    EXPECT_EQ(clicks, 1);

    axes->Expand(false);
    EXPECT_TRUE(axes->GetExpanded());
    EXPECT_TRUE(tree->PeerExpanded(axes));
    tree->FullCollapse();
    EXPECT_FALSE(tree->PeerExpanded(axes));

    // Takes Axes, Bottom and Left away, leaving 3 of the 6 nodes. The pointers axes, left and
    // first are dead from here on.
    axes->Delete();  // the selected child goes with it
    EXPECT_EQ(tree->GetSelected(), nullptr);
    EXPECT_EQ(nodes.Count(), 3);
    nodes.Clear();
    EXPECT_EQ(nodes.GetFirstNode(), nullptr);
}

TEST_F(ComCtrlsTest, StatusBarOwnerDrawnPanelGetsItsRectOnTheBarCanvas) {
    TComponent owner(nullptr);
    auto* bar = new TStatusBar(&owner);
    bar->SetBounds(0, 0, 300, 19);
    bar->SetColor(clWhite);
    TStatusPanel* p0 = bar->Panels().Add();
    TStatusPanel* p1 = bar->Panels().Add();
    TStatusPanel* p2 = bar->Panels().Add();
    p0->SetWidth(100);
    p1->SetWidth(50);
    p2->SetWidth(10);  // the last one reaches the right edge
    p1->SetStyle(psOwnerDraw);
    p0->SetText("Liczba cykli: 3");
    std::vector<TRect> drawn;
    bar->OnDrawPanel = [&](TObject& sender, TStatusPanel& panel, const TRect& r) {
        EXPECT_EQ(&sender, bar);
        EXPECT_EQ(&panel, p1);
        drawn.push_back(r);
        // Drawing goes through the bar's own canvas, yet the pixels are looked for in the image
        // passed to PaintTo. The bar's canvas must therefore draw into that target while painting
        // runs.
        bar->Canvas().Brush().SetColor(clRed);
        bar->Canvas().FillRect(r);
    };
    TImageCanvas canvas(300, 19);
    bar->PaintTo(canvas);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], bar->PanelRect(1));
    // Panel 1 nominally spans 100 to 150, after the 100 of panel 0. Its drawing rectangle is 101
    // to 147, one pixel in on the left and three on the right. The last panel ends at 297 by the
    // same margin from 300, despite its width of 10.
    EXPECT_EQ(drawn[0].Left, 101);
    EXPECT_EQ(drawn[0].Right, 147);
    EXPECT_EQ(bar->PanelRect(2).Right, 297);
    // The red area must match the rectangle exactly: fewer pixels would mean it was clipped or
    // painted over, more that the fill spilled out.
    EXPECT_EQ(canvas.CountPixels(clRed), drawn[0].Width() * drawn[0].Height());
    EXPECT_EQ(canvas.GetPixel(drawn[0].Left, drawn[0].Top), clRed);
    // Text panels show their text.
    EXPECT_GT(300 * 19 - canvas.CountPixels(clWhite) - canvas.CountPixels(clRed), 0);

    // In simple mode the separate panels are not painted, so the owner-draw handler must stay
    // silent.
    bar->SetSimplePanel(true);
    drawn.clear();
    bar->PaintTo(canvas);
    EXPECT_TRUE(drawn.empty());
    EXPECT_THROW(bar->PanelRect(3), EListError);
}

// ---- notebook ----

TEST_F(ComCtrlsTest, NotebookPagesFollowTheirListAndShowOneAtATime) {
    TComponent owner(nullptr);
    auto* nb = new TNotebook(&owner);
    nb->SetBounds(0, 0, 200, 100);
    int changed = 0;
    nb->OnPageChanged = [&](TObject&) { ++changed; };
    TStrings& pages = nb->Pages();
    // Adding a string creates a page. The first one becomes current without raising OnPageChanged.
    pages.Add("Wstep");
    pages.Add("Menu");
    pages.Add("Pomiary liniowe");
    EXPECT_EQ(nb->PageCount(), 3);
    EXPECT_EQ(nb->GetPageIndex(), 0);
    EXPECT_EQ(changed, 0);

    auto* label = new TCustomControl(&owner);
    label->SetParent(nb->Page(1));
    EXPECT_FALSE(label->Showing() && nb->Page(1)->GetVisible());

    nb->SetPageIndex(1);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(nb->Page(1)->PeerVisible());
    EXPECT_FALSE(nb->Page(0)->PeerVisible());
    nb->SetPageIndex(1);  // unchanged
    // An index outside 0 to 2 is ignored, neither clamped nor thrown, so the counter stays at 1.
    // An unknown name given to SetActivePage below is ignored in the same way.
    nb->SetPageIndex(7);  // out of range
    EXPECT_EQ(changed, 1);

    nb->SetActivePage("pomiary LINIOWE");
    EXPECT_EQ(nb->GetPageIndex(), 2);
    EXPECT_EQ(nb->GetActivePage(), "Pomiary liniowe");
    nb->SetActivePage("nie ma");
    EXPECT_EQ(nb->GetPageIndex(), 2);

    // Deleting a page in front of the active one must keep the same page active, although its
    // index drops from 2 to 1. The page holding the label moves from 1 to 0.
    pages.Delete(0);
    EXPECT_EQ(nb->PageCount(), 2);
    EXPECT_EQ(nb->GetActivePage(), "Pomiary liniowe");
    EXPECT_EQ(nb->Page(0)->ControlCount(), 1);  // the page kept its child
    EXPECT_EQ(nb->Page(0)->GetWidth(), 200);
}

TEST_F(ComCtrlsTest, NotebookPagesPropertyTakesTranslatedCaptions) {
    TComponent owner(nullptr);
    auto* nb = new TNotebook(&owner);
    nb->Pages().Add("Pomiar");
    nb->Pages().Add("Cykl");
    auto* list = dynamic_cast<TStrings*>(GetObjectProp(*nb, "Pages"));
    ASSERT_NE(list, nullptr);
    // Writing through the published list renames the existing page in place, so its controls and
    // the active page are unaffected.
    list->Put(1, "Cycle");
    EXPECT_EQ(nb->Page(1)->GetCaption(), "Cycle");
    EXPECT_EQ(GetStrProp(*nb, "ActivePage"), "Pomiar");
    EXPECT_FALSE(FindPropInfo(*nb, "Pages").IsStored(*nb));  // the pages stream as children
    // The list has two entries, so position 5 is out of range and is reported, unlike an
    // out-of-range page index.
    EXPECT_THROW(list->Insert(5, "x"), EListError);
}

}  // namespace
}  // namespace qmx
