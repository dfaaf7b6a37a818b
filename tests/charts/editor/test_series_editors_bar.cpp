/*
 * Drives the bar series editor and its stacking editor with simulated clicks and typing, then
 * checks the series, the controls and the tabs. A series is set up first and the editor embedded
 * afterwards, because the controls take their values from the series when the editor is embedded.
 * A property write spy made before embedding shows that loading writes nothing, while one made
 * after it records what a single user action writes. Embedding the bar editor also adds a Stack
 * tab to the page, and that tab goes away with the editor.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "charts/editor/series_editors/bar_editors_p.h"
#include "charts/editor/shadow_editor_p.h"
#include "charts/series/bar_series.h"
#include "platform/controls/test_input.h"
#include "platform/rtl/sysutils.h"
#include "series_editor_host.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

using test::SeriesEditorTest;

// Each test starts with one bar series and no editor. Opening is a separate step so that a test
// can set properties, and start a spy, before the controls load them.
struct BarEditorTest : SeriesEditorTest {
    TBarSeries& bar = AddSeries<TBarSeries>("Bar1");
    TBarSeriesEditor& Open() { return Embed<TBarSeriesEditor>(bar); }
};

TEST_F(BarEditorTest, MarksOnBarEnablesTheLocationAndWritesIt) {
    bar.SetMarksOnBar(false);
    bar.SetMarksLocation(mlEnd);
    auto& e = Open();
    EXPECT_FALSE(e.cbMarksOnBar->GetChecked());
    EXPECT_TRUE(e.cbMarksOnBar->GetEnabled());
    EXPECT_FALSE(e.cbLocation->GetEnabled());
    EXPECT_FALSE(e.Llocation->GetEnabled());
    // The stored location is shown even while the list is disabled.
    EXPECT_EQ(e.cbLocation->GetSelectedText(), "end");
    e.cbMarksOnBar->UserClick();
    EXPECT_TRUE(bar.GetMarksOnBar());
    EXPECT_TRUE(e.cbLocation->GetEnabled());
    EXPECT_TRUE(e.Llocation->GetEnabled());
    // Ticking the box must leave the location alone: it is still the mlEnd set at the start, until
    // an item is picked.
    EXPECT_EQ(bar.GetMarksLocation(), mlEnd);
    e.cbLocation->UserSelect(0);
    EXPECT_EQ(bar.GetMarksLocation(), mlStart);
    e.cbMarksOnBar->UserClick();
    EXPECT_FALSE(e.cbLocation->GetEnabled());
}

TEST_F(BarEditorTest, OnlyTheBevelStyleEnablesTheBevelSize) {
    struct Case {
        const char* item;
        TBarStyle style;
        bool bevel;
    };
    const Case cases[] = {
        {"Rectangle", bsRectangle, false},   {"Pyramid", bsPyramid, false},     {"Invert. Pyramid", bsInvPyramid, false},
        {"Cylinder", bsCilinder, false},     {"Ellipse", bsEllipse, false},     {"Arrow", bsArrow, false},
        {"Rect. Gradient", bsRectGradient, false}, {"Cone", bsCone, false}, {"Bevel", bsBevel, true},
        {"Slant Cube", bsSlantCube, false},  {"Diamond", bsDiamond, false},     {"Invert. Arrow", bsInvArrow, false},
        {"Invert. Cone", bsInvCone, false},
    };
    auto& e = Open();
    // Stops the test if the list and the table differ in length, so an item added to the list
    // cannot go untested.
    ASSERT_EQ(e.CBBarStyle->Items().Count(), 13);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Items are looked up by caption, so the table need not follow the order of the list.
        e.CBBarStyle->UserSelect(e.CBBarStyle->Items().IndexOf(c.item));
        EXPECT_EQ(bar.GetBarStyle(), c.style);
        EXPECT_EQ(e.EBevel->GetEnabled(), c.bevel);
        EXPECT_EQ(e.UDBevel->GetEnabled(), c.bevel);
        EXPECT_EQ(e.LBevel->GetEnabled(), c.bevel);
    }
    // The loop ends on "Invert. Cone", which leaves the bevel box disabled. The text typed here is
    // still stored as the size.
    e.EBevel->UserType("12");
    EXPECT_EQ(bar.GetBevelSize(), 12);
}

TEST_F(BarEditorTest, AStyleOutsideTheListShowsNoItemAndStaysUntilOneIsPicked) {
    for (TBarStyle style : {bsCustom, bsRoundRectangle}) {
        SCOPED_TRACE(static_cast<int>(style));
        bar.SetBarStyle(style);
        // Made after the style is set and before the editor opens, so that it sees writes made by
        // loading and not the setup.
        test::TPropertyWriteSpy spy(bar);
        auto& e = Open();
        EXPECT_EQ(e.CBBarStyle->GetItemIndex(), -1);
        EXPECT_EQ(bar.GetBarStyle(), style);
        // The streamed part is evaluated only when the expectation fails. The set then holds at
        // least one entry, so reading its first element is valid.
        EXPECT_TRUE(spy.Written().empty()) << *spy.Written().begin();
        // Item 1 is Pyramid. A real pick replaces the unlisted style, which loading had left in
        // place.
        e.CBBarStyle->UserSelect(1);
        EXPECT_EQ(bar.GetBarStyle(), bsPyramid);
        // The page would otherwise keep this editor while the next round embeds another one.
        delete &e;
    }
}

TEST_F(BarEditorTest, ValuesLoadedOnShowDoNotWriteBack) {
    // The values differ from those of a new series, such as a width of 55 instead of 70 and a
    // depth of 35 instead of 100, so a control that failed to load would show.
    bar.SetBarStyle(bsBevel);
    bar.SetBarWidthPercent(55);
    bar.SetOffsetPercent(-20);
    bar.SetDepthPercent(35);
    bar.SetBevelSize(7);
    bar.SetDarkPen(120);
    bar.SetSideMargins(false);
    bar.SetDark3D(false);
    bar.SetGradientRelative(true);
    bar.SetTransparency(25);
    bar.SetMultiBar(mbStacked);
    bar.SetStackGroup(3);
    bar.SetUseYOrigin(true);
    bar.SetYOrigin(2.75);
    test::TPropertyWriteSpy spy(bar);
    auto& e = Open();
    EXPECT_EQ(e.UDBarWidth->GetPosition(), 55);
    EXPECT_EQ(e.UDBarOffset->GetPosition(), -20);
    EXPECT_EQ(e.UDDepth->GetPosition(), 35);
    EXPECT_EQ(e.UDBevel->GetPosition(), 7);
    EXPECT_EQ(e.UDDarkPen->GetPosition(), 120);
    EXPECT_EQ(e.TBTransp->GetPosition(), 25);
    ASSERT_NE(e.StackTab(), nullptr);
    EXPECT_EQ(e.StackTab()->UDGroup->GetPosition(), 3);
    EXPECT_TRUE(spy.Written().empty()) << *spy.Written().begin();
    // Shadow and emboss editors are embedded on their tabs.
    ASSERT_NE(e.ShadowEditor(), nullptr);
    // Comparing addresses proves that the embedded editors work on the bar's own shadow and emboss
    // objects and not on copies.
    EXPECT_EQ(e.ShadowEditor()->Shadow(), &bar.Shadow());
    EXPECT_EQ(e.EmbossEditor()->Shadow(), &bar.Emboss());
}

TEST_F(BarEditorTest, ControlsWriteTheirPropertiesAtOnce) {
    struct Case {
        const char* what;
        std::function<void(TBarSeriesEditor&)> act;
        // Has the spy's form "Property: old -> new", so a case checks the starting value as well
        // as the result.
        std::string written;
    };
    const std::vector<Case> cases = {
        {"% Bar &Width:", [](auto& e) { e.SEBarwidth->UserType("60"); }, "BarWidthPercent: 70 -> 60"},
        {"% Bar O&ffset:", [](auto& e) { e.SEBarOffset->UserType("-10"); }, "OffsetPercent: 0 -> -10"},
        {"% Bar &Depth:", [](auto& e) { e.Edit1->UserType("50"); }, "DepthPercent: 100 -> 50"},
        {"Dark Border:", [](auto& e) { e.Edit2->UserType("200"); }, "DarkPen: 0 -> 200"},
        {"&Dark Bar 3D Sides", [](auto& e) { e.CBDarkBar->UserClick(); }, "Dark3D: True -> False"},
        {"&Relative Gradient", [](auto& e) { e.CBRelative->UserClick(); }, "GradientRelative: False -> True"},
        {"&Auto Mark Position", [](auto& e) { e.CBMarksAutoPosition->UserClick(); },
         "AutoMarkPosition: True -> False"},
        {"&Transparency:", [](auto& e) { e.TBTransp->UserMove(60); }, "Transparency: 0 -> 60"},
        {"Color &Each", [](auto& e) { e.CBColorEach->UserClick(); }, "ColorEachPoint: False -> True"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new series for each case keeps the old values at their defaults. With a shared one, a
        // case would start from what earlier cases wrote.
        auto& s = AddSeries<TBarSeries>("");
        auto& e = Embed<TBarSeriesEditor>(s);
        test::TPropertyWriteSpy spy(s);
        c.act(e);
        // The whole set is compared, so the case fails if the action writes a second property as
        // well as if it writes none.
        EXPECT_EQ(spy.Written(), std::set<std::string>{c.written});
        delete &e;
    }
}

TEST_F(BarEditorTest, ColorEachDisablesTheColourButton) {
    bar.SetColorEachPoint(true);
    auto& e = Open();
    EXPECT_FALSE(e.BBarColor->GetEnabled());
    e.CBColorEach->UserClick();
    EXPECT_TRUE(e.BBarColor->GetEnabled());
    // The answer has to be waiting before the click, because the click is what asks for a colour.
    dialogs.AnswerColor(0x4080C0);
    e.BBarColor->UserClick();
    EXPECT_EQ(bar.GetStoredSeriesColor(), 0x4080C0);
}

// ---- the stacking editor ------------------------------------------------------------------------
TEST_F(BarEditorTest, TheStackTabIsInsertedOnceAtIndexOne) {
    auto& e = Open();
    // Embedding has already added the tab, so these two further calls would each add another if
    // the editor did not notice its own.
    e.FormShow();
    e.FormShow();
    EXPECT_EQ(page->TabCaptions(), (std::vector<std::string>{"Format", "Stack", "General", "Marks", "Data Source"}));
    ASSERT_NE(e.StackTab(), nullptr);
    EXPECT_EQ(e.StackTab()->Series(), &bar);
    // Deleting the editor must take the Stack tab with it and leave the page's own four tabs in
    // their order.
    delete &e;
    EXPECT_EQ(page->TabCaptions(), (std::vector<std::string>{"Format", "General", "Marks", "Data Source"}));
}

TEST_F(BarEditorTest, TheStackGroupIsEditableOnlyForStackedAndStacked100) {
    struct Case {
        const char* item;
        TMultiBar multi;
        bool group;
    };
    const Case cases[] = {{"None", mbNone, false},          {"Side", mbSide, false},
                          {"Stacked", mbStacked, true},     {"Stacked 100%", mbStacked100, true},
                          {"Side All", mbSideAll, false},   {"Self Stack", mbSelfStack, false}};
    auto& e = Open();
    TStackBarSeriesEditor& st = *e.StackTab();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        st.RGMultiBar->UserSelect(st.RGMultiBar->Items().IndexOf(c.item));
        EXPECT_EQ(bar.GetMultiBar(), c.multi);
        EXPECT_EQ(st.EGroup->GetEnabled(), c.group);
        EXPECT_EQ(st.UDGroup->GetEnabled(), c.group);
    }
    // The loop ends on "Self Stack", which disables the group, so another item is picked before a
    // group number is typed.
    st.RGMultiBar->UserSelect(2);
    page->PageSeries->SetActivePage(SeriesEditorTabOf(st));
    st.EGroup->UserType("8");
    EXPECT_EQ(bar.GetStackGroup(), 8);
}

TEST_F(BarEditorTest, OriginTextThatIsNoNumberKeepsTheOrigin) {
    bar.SetYOrigin(1.5);
    bar.SetUseYOrigin(true);
    auto& e = Open();
    TStackBarSeriesEditor& st = *e.StackTab();
    // Expected texts are built with the locale's separator, so the test also passes where 1.5 is
    // written "1,5".
    const char sep = LocaleFormatSettings().DecimalSeparator;
    EXPECT_EQ(st.EYOrigin->GetText(), std::string("1") + sep + "5");
    struct Case {
        std::string typed;
        double stored;
    };
    // The cases share one editor and build on each other. "abc" and a lone "-" leave 1.5, then
    // 2.25, -7 and 1000 are stored in turn, and the empty text at the end leaves 1000.
    const Case cases[] = {{"abc", 1.5}, {"-", 1.5}, {std::string("2") + sep + "25", 2.25}, {"-7", -7.0},
                          {"1e3", 1000.0}, {"", 1000.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        st.EYOrigin->UserType(c.typed);
        EXPECT_EQ(bar.GetYOrigin(), c.stored);
    }
}

TEST_F(BarEditorTest, UseOriginEnablesTheOriginBoxAndMovesTheFocusIntoIt) {
    bar.SetUseYOrigin(true);
    // Outside a series page the stacking editor is a form of its own.
    auto* st = dynamic_cast<TStackBarSeriesEditor*>(
        InsertSeriesEditorTab(*form, TStackBarSeriesEditor::StaticClassInfo(), &bar, "Stack", 1));
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->GetCaption(), "Stack");
    bool seen = false;
    // Registered before ShowModal, which does not return until the dialog closes. The flag proves
    // afterwards that the checks inside really ran.
    test::WhenModal<TStackBarSeriesEditor>(app, [&](TStackBarSeriesEditor& d) {
        seen = true;
        // The window becomes active first, so focus moves as on screen.
        test_input::ProcessEvents();
        EXPECT_TRUE(d.EYOrigin->GetEnabled());
        // The origin is on at the start, so the first click turns it off and disables the box. The
        // second turns it on again, and that is the click that must move the focus.
        d.CBYOrigin->UserClick();
        EXPECT_FALSE(bar.GetUseYOrigin());
        EXPECT_FALSE(d.EYOrigin->GetEnabled());
        d.CBYOrigin->UserClick();
        EXPECT_TRUE(bar.GetUseYOrigin());
        EXPECT_TRUE(d.EYOrigin->GetEnabled());
        EXPECT_TRUE(d.EYOrigin->Focused());
        // Ends the modal loop. Without a result ShowModal would not return.
        d.SetModalResult(mrOk);
    });
    st->ShowModal();
    EXPECT_TRUE(seen);
    delete st;
}

}  // namespace
}  // namespace qmx
