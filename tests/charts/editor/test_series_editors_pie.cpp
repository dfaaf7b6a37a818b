/*
 * Tests the pie series editor, and the circled editor it places on a tab of its own, by driving
 * their controls as a user would and reading the series and chart back. A fixture supplies one pie
 * series, and the helpers embed an editor for it in the page. Showing an editor loads the controls
 * and sets enabled states, while user actions write to the series at once, so many tests set
 * properties first, open, act and then compare. A property write spy shows that an action touches
 * nothing else and that loading writes nothing back. Modal dialogs are answered by callbacks or
 * queued answers, which must be in place before the click that opens them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "charts/editor/gradient_editor_p.h"
#include "charts/editor/legend_page_p.h"
#include "charts/editor/series_editors/pie_editors_p.h"
#include "charts/editor/shadow_editor_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/sysutils.h"
#include "series_editor_host.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

using test::SeriesEditorTest;

// The pie is added as a member initializer, so it exists before any test body runs. Each call of
// Open embeds a new editor for that same pie, which is why the loops below delete one editor
// before opening the next.
struct PieEditorTest : SeriesEditorTest {
    TPieSeries& pie = AddSeries<TPieSeries>("Pie1");
    TPieSeriesEditor& Open() { return Embed<TPieSeriesEditor>(pie); }
    // The pie editor's "Circled" tab made the page's active one, so its
    // number boxes may write.
    TCircledSeriesEditor& CircledShown(TPieSeriesEditor& e) {
        TCircledSeriesEditor* c = e.CircledTab();
        // EXPECT_NE rather than ASSERT_NE, because the ASSERT macros contain a plain return and
        // compile only in functions returning void.
        EXPECT_NE(c, nullptr);
        page->PageSeries->SetActivePage(SeriesEditorTabOf(*c));
        return *c;
    }
    // The circled editor on its own, with every control it has.
    TCircledSeriesEditor& OpenCircled() { return EmbedAs<TCircledSeriesEditor>(pie); }
};

// Key by key, as the operator types.
void PieEditorTypeKeys(TEdit& edit, const std::string& keys) {
    // Emptying the box first makes the keys build the text from nothing, so "Rest" passes through
    // "R", "Re" and "Res" on its way.
    edit.UserType("");
    for (char k : keys) edit.UserKeyPress(k);
}

// ---- tabs -----------------------------------------------------------------------------------------
TEST_F(PieEditorTest, TheCircledTabIsInsertedOnceAtIndexOneWithoutColourTransparentOrGradient) {
    std::vector<TComponent*> hooked;
    // Set before Open, because both hook calls happen while the editor is being embedded and
    // shown.
    context.ControlHook = [&](TComponent& c) { hooked.push_back(&c); };
    auto& e = Open();
    // Both forms pass the control hook: the tab's as it is inserted, the
    // pie editor's at the end of its show.
    EXPECT_EQ(hooked, (std::vector<TComponent*>{e.CircledTab(), &e}));
    // Open has already shown the form once. Two more shows must still leave a single "Circled"
    // caption, at index one.
    e.FormShow();
    e.FormShow();
    EXPECT_EQ(page->TabCaptions(), (std::vector<std::string>{"Format", "Circled", "General", "Marks", "Data Source"}));
    TCircledSeriesEditor* c = e.CircledTab();
    ASSERT_NE(c, nullptr);
    // The circled editor works on the very same series object, so both forms edit one pie.
    EXPECT_EQ(c->Series(), &pie);
    // Inside the pie editor these three controls are hidden, while the check box for circled
    // stays. The tests that use OpenCircled work with the circled editor on its own.
    EXPECT_FALSE(c->BBack->GetVisible());
    EXPECT_FALSE(c->CBTransp->GetVisible());
    EXPECT_FALSE(c->BGradient->GetVisible());
    EXPECT_TRUE(c->CBCircled->GetVisible());
    EXPECT_EQ(e.PageControl1->GetActivePage(), e.TabOptions);
    // Shadow and emboss editors sit on the circled editor's own tabs.
    ASSERT_NE(c->ShadowEditor(), nullptr);
    // Addresses are compared, so the nested editors must edit the series' own shadow and emboss
    // objects, not copies.
    EXPECT_EQ(c->ShadowEditor()->Shadow(), &pie.Shadow());
    EXPECT_EQ(c->EmbossEditor()->Shadow(), &pie.Emboss());
    // Deleting the pie editor must also take away the tab it inserted, leaving the page's four own
    // tabs.
    delete &e;
    EXPECT_EQ(page->TabCaptions(), (std::vector<std::string>{"Format", "General", "Marks", "Data Source"}));
}

TEST_F(PieEditorTest, AFormShownWithoutASeriesLoadsNothingAndInsertsNoTabs) {
    // Built by hand instead of through Embed, which would hand the editor a series.
    auto* e = new TPieSeriesEditor(page);
    EmbedEditorForm(*e, *page->TheTabSheet);
    EXPECT_EQ(e->Series(), nullptr);
    EXPECT_EQ(e->CircledTab(), nullptr);
    EXPECT_EQ(page->TabCaptions().size(), 4u);
    // No check follows these three actions: the test passes if the handlers cope with a null
    // series without crashing.
    e->SEExpBig->UserType("20");
    e->EOtherValue->UserType("3");
    e->CBColorEach->UserClick();
    delete e;
}

// ---- enabled states on show -------------------------------------------------------------------------
TEST_F(PieEditorTest, A2DChartDisablesDark3DTransparencyAndBevel) {
    for (bool view3D : {true, false}) {
        SCOPED_TRACE(view3D);
        // Set before opening, since this test looks at the enabled states as the show leaves them.
        chart->SetView3D(view3D);
        auto& e = Open();
        // The list type is spelled out because the controls are of different classes, and a bare
        // braced list could not settle on one element type.
        for (TControl* c : std::initializer_list<TControl*>{e.CBDark3d, e.LTransparency, e.Edit3, e.UDTransparency,
                                                            e.LBevel, e.Edit4, e.UDBevelPercent})
            EXPECT_EQ(c->GetEnabled(), view3D) << c->GetName();
        // These controls have to stay enabled in both views, which guards against disabling too
        // much in 2D.
        for (TControl* c : std::initializer_list<TControl*>{e.CBPatterns, e.SEExpBig, e.Edit1, e.Edit2, e.CBMultiple})
            EXPECT_TRUE(c->GetEnabled()) << c->GetName();
        delete &e;
    }
}

TEST_F(PieEditorTest, TheEdgeStyleNeedsABevelOnShowAndIsNotReconsideredWhileOpen) {
    struct Case {
        int bevel;
        bool edge;
    };
    // The bevel the series has on opening decides the expected state: 0 disables the edge style
    // box and its label, while 1 is already enough to enable them.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{40, true}}) {
        SCOPED_TRACE(c.bevel);
        pie.SetBevelPercent(c.bevel);
        auto& e = Open();
        EXPECT_EQ(e.CBEdgeStyle->GetEnabled(), c.edge);
        EXPECT_EQ(e.LEdgeStyle->GetEnabled(), c.edge);
        // Types a bevel from the other side of the rule. Case 40 types 0 and the box stays
        // enabled; case 0 types 30 and the box stays disabled, because typing does not revisit the
        // edge style box.
        e.Edit4->UserType(c.bevel ? "0" : "30");
        EXPECT_EQ(pie.GetBevelPercent(), c.bevel ? 0 : 30);
        EXPECT_EQ(e.CBEdgeStyle->GetEnabled(), c.edge);
        // Shown again: a box enabled goes with the bevel now 0; a box
        // disabled stays so though the bevel is 30 now.
        e.FormShow();
        EXPECT_FALSE(e.CBEdgeStyle->GetEnabled());
        EXPECT_FALSE(e.LEdgeStyle->GetEnabled());
        delete &e;
    }
}

// ---- lists whose items are not the enumeration's order ---------------------------------------------
TEST_F(PieEditorTest, EdgeStyleItemsMapToTheirStylesNotToOrdinals) {
    struct Case {
        TEdgeStyle style;
        const char* item;
        int index;
    };
    const Case cases[] = {{edNone, "None", 0}, {edFlat, "Flat", 1}, {edCurved, "Curved", 2}};
    // A bevel above zero keeps the edge style box enabled, which the selections further down rely
    // on.
    pie.SetBevelPercent(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        pie.SetEdgeStyle(c.style);
        auto& e = Open();
        EXPECT_EQ(e.CBEdgeStyle->GetItemIndex(), c.index);
        EXPECT_EQ(e.CBEdgeStyle->GetSelectedText(), c.item);
        delete &e;
    }
    // The opposite direction, from item to style. Items are looked up by caption, so this half
    // tests the mapping without depending on the index column.
    auto& e = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        e.CBEdgeStyle->UserSelect(e.CBEdgeStyle->Items().IndexOf(c.item));
        EXPECT_EQ(pie.GetEdgeStyle(), c.style);
    }
}

TEST_F(PieEditorTest, PaletteItemKSelectsPaletteKMinusOne) {
    // Palette 5 should load as item 6, because item 0 is "Default" and pushes every palette down
    // by one.
    chart->SetColorPaletteIndex(5);
    auto& e = Open();
    TStrings& items = e.CBPalette->Items();
    ASSERT_EQ(items.Count(), 18);
    EXPECT_EQ(items[0], "Default");
    EXPECT_TRUE(e.CBPalette->GetEnabled());
    EXPECT_EQ(e.CBPalette->GetItemIndex(), 6);
    struct Case {
        int item;
        int palette;
    };
    // Covers both ends of the list: "Default" writes -1, item 1 writes 0, and the last of the 18
    // items, 17, writes 16.
    for (const Case c : {Case{0, -1}, Case{1, 0}, Case{2, 1}, Case{17, 16}}) {
        SCOPED_TRACE(c.item);
        e.CBPalette->UserSelect(c.item);
        EXPECT_EQ(chart->GetColorPaletteIndex(), c.palette);
    }
    // A shown editor refills the list rather than adding to it.
    e.FormShow();
    EXPECT_EQ(items.Count(), 18);
    // The last selection above was item 17, stored as palette 16, so reloading has to add the one
    // back.
    EXPECT_EQ(e.CBPalette->GetItemIndex(), 17);
}

TEST_F(PieEditorTest, APieOutsideAChartHasNoPaletteToChoose) {
    // The form owns this series but no chart holds it, so there is neither a palette nor a 3D view
    // for the editor to consult.
    auto* alone = new TPieSeries(form);
    auto& e = Embed<TPieSeriesEditor>(*alone);
    EXPECT_FALSE(e.CBPalette->GetEnabled());
    EXPECT_FALSE(e.CBDark3d->GetEnabled());
    // The list is filled even without a chart; only choosing from it is barred.
    EXPECT_EQ(e.CBPalette->Items().Count(), 18);
    // The editor goes before the series, because it still refers to that series.
    delete &e;
    delete alone;
}

TEST_F(PieEditorTest, MultiplePiesDisableIsItemOne) {
    struct Case {
        TMultiPie multi;
        const char* item;
    };
    for (const Case& c : {Case{mpAutomatic, "Automatic"}, Case{mpDisabled, "Disable"}}) {
        SCOPED_TRACE(c.item);
        pie.SetMultiPie(c.multi);
        auto& e = Open();
        EXPECT_EQ(e.CBMultiple->GetSelectedText(), c.item);
        // Flips between the two items: from "Automatic" at 0 it selects 1 - 0 = 1, and from
        // "Disable" at 1 it selects 0.
        e.CBMultiple->UserSelect(1 - e.CBMultiple->GetItemIndex());
        EXPECT_NE(pie.GetMultiPie(), c.multi);
        delete &e;
    }
}

// ---- the other slice ------------------------------------------------------------------------------
TEST_F(PieEditorTest, OtherSliceStyleNoneDisablesValueAndLabel) {
    struct Case {
        const char* item;
        TPieOtherStyle style;
        bool boxes;
    };
    const Case cases[] = {
        {"Below %", poBelowPercent, true}, {"Below Value", poBelowValue, true}, {"None", poNone, false}};
    auto& e = Open();
    // A new pie has no other slice, so its style is poNone and both boxes start out disabled.
    EXPECT_FALSE(e.EOtherValue->GetEnabled());
    EXPECT_FALSE(e.EOtherLabel->GetEnabled());
    // "None" comes last on purpose in this order: the boxes must be enabled by the first two items
    // and then disabled again. Unlike the edge style box, they follow the selection while the
    // editor is open.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        e.CBOther->UserSelect(e.CBOther->Items().IndexOf(c.item));
        EXPECT_EQ(pie.OtherSlice().GetStyle(), c.style);
        for (TControl* b : std::initializer_list<TControl*>{e.EOtherValue, e.LOtherValue, e.EOtherLabel, e.LOtherLabel})
            EXPECT_EQ(b->GetEnabled(), c.boxes) << b->GetName();
    }
}

TEST_F(PieEditorTest, OtherSliceValueTextThatIsNotYetANumberKeepsTheValueSilently) {
    pie.OtherSlice().SetStyle(poBelowValue);
    pie.OtherSlice().SetValue(7.5);
    auto& e = Open();
    // The separator comes from the locale, so the expected text and the typed keys also hold where
    // a comma is used.
    const char sep = LocaleFormatSettings().DecimalSeparator;
    EXPECT_EQ(e.EOtherValue->GetText(), std::string("7") + sep + "5");
    struct Case {
        std::string keys;
        // The stored value after each key.
        std::vector<double> after;
    };
    // Each case starts from the value the one before left. For "1e3", "1" stores 1, "1e" is not a
    // number and keeps 1, and "1e3" stores 1000. "abc" then never parses, so 1000 stays
    // throughout.
    const Case cases[] = {
        {"-5", {7.5, -5.0}},
        {"1e3", {1.0, 1.0, 1000.0}},
        {"abc", {1000.0, 1000.0, 1000.0}},
        {std::string("2") + sep + "25", {2.0, 2.0, 2.2, 2.25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // An empty box writes nothing.
        const double before = pie.OtherSlice().GetValue();
        e.EOtherValue->UserType("");
        EXPECT_EQ(pie.OtherSlice().GetValue(), before);
        // Checking after each key, not just at the end, is what shows that half-typed text neither
        // throws nor changes the stored value.
        for (size_t i = 0; i < c.keys.size(); ++i) {
            EXPECT_NO_THROW(e.EOtherValue->UserKeyPress(c.keys[i])) << i;
            EXPECT_EQ(pie.OtherSlice().GetValue(), c.after[i]) << i;
        }
    }
    // No dialog may have been requested either: text that is not a number is passed over without a
    // message.
    EXPECT_TRUE(dialogs.Requests().empty());
}

TEST_F(PieEditorTest, TheOtherSliceLabelAndLegendEditTheSlice) {
    pie.OtherSlice().SetStyle(poBelowPercent);
    auto& e = Open();
    PieEditorTypeKeys(*e.EOtherLabel, "Rest");
    EXPECT_EQ(pie.OtherSlice().GetText(), "Rest");
    EXPECT_EQ(pie.OtherSlice().SliceText(), "Rest");
    bool seen = false;
    // Registered before the click, because the click does not return until the modal dialog has a
    // result.
    test::WhenModal<TFormPlotLegend>(app, [&](TFormPlotLegend& d) {
        seen = true;
        // The editor owns the dialog, so a dialog left behind would turn up in the component scan
        // at the end.
        EXPECT_EQ(d.Owner(), &e);
        d.CBShow->UserClick();
        d.SetModalResult(mrOk);
    });
    e.Button2->UserClick();
    // Without this flag the checks inside the callback could be skipped unnoticed if no dialog
    // opened.
    EXPECT_TRUE(seen);
    ASSERT_NE(pie.OtherSlice().LegendIfAny(), nullptr);
    EXPECT_TRUE(pie.OtherSlice().LegendIfAny()->GetVisible());
    // The dialog was freed.
    for (int i = 0; i < e.ComponentCount(); ++i) EXPECT_EQ(dynamic_cast<TFormPlotLegend*>(e.Components(i)), nullptr);
}

// ---- writing ---------------------------------------------------------------------------------------
TEST_F(PieEditorTest, ControlsWriteTheirPropertiesAtOnceAndNothingElse) {
    // The caption serves only as the trace label. The expected text has the spy's form, "Property:
    // old -> new", so a row pins the starting value as well as the written one.
    struct Case {
        const char* what;
        std::function<void(TPieSeriesEditor&)> act;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"&Explode biggest:", [](auto& e) { e.SEExpBig->UserType("15"); }, "ExplodeBiggest: 0 -> 15"},
        {"Total angle:", [](auto& e) { e.Edit1->UserType("180"); }, "AngleSize: 360 -> 180"},
        {"Dar&k Border:", [](auto& e) { e.Edit2->UserType("40"); }, "DarkPen: 0 -> 40"},
        {"&Multiple Pies:", [](auto& e) { e.CBMultiple->UserSelect(1); }, "MultiPie: mpAutomatic -> mpDisabled"},
        {"Grad&ient Bright:", [](auto& e) { e.TBBright->UserMove(-64); }, "GradientBright: 0 -> -64"},
        {"&Transparency:", [](auto& e) { e.Edit3->UserType("30"); }, "Transparency: 0 -> 30"},
        {"&Bevel Percentage:", [](auto& e) { e.Edit4->UserType("25"); }, "BevelPercent: 5 -> 25"},
        {"E&dge Style:", [](auto& e) { e.CBEdgeStyle->UserSelect(2); }, "EdgeStyle: edNone -> edCurved"},
        {"&Dark 3D", [](auto& e) { e.CBDark3d->UserClick(); }, "Dark3D: True -> False"},
        {"Pa&tterns", [](auto& e) { e.CBPatterns->UserClick(); }, "UsePatterns: False -> True"},
        {"&Style:", [](auto& e) { e.CBOther->UserSelect(2); }, "OtherSlice.Style: poNone -> poBelowValue"},
        {"&Label:", [](auto& e) { e.EOtherLabel->UserType("Rest"); }, "OtherSlice.Text:  -> Rest"},
        {"&Value:", [](auto& e) { e.EOtherValue->UserType("12"); }, "OtherSlice.Value: 0 -> 12"},
        {"Color &Each slice", [](auto& e) { e.CBColorEach->UserClick(); }, "ColorEachPoint: True -> False"},
        {"&Auto Mark Position", [](auto& e) { e.CBMarksAutoPosition->UserClick(); }, "AutoMarkPosition: True -> False"},
        {"&Vertical center callout", [](auto& e) { e.CBVertCenter->UserClick(); },
         "PieMarks.VertCenter: False -> True"},
        {"Callout Leg &size:", [](auto& e) { e.SBLegSize->UserScroll(scPosition, 35); }, "PieMarks.LegSize: 0 -> 35"},
    };
    // A 2D chart would disable the transparency, bevel and Dark 3D controls used in some rows.
    chart->SetView3D(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new series for each row, so that every "old" value is the default and no row depends
        // on the one before.
        auto& s = AddSeries<TPieSeries>("");
        // The edge style box needs a bevel when the editor shows.
        s.SetBevelPercent(5);
        auto& e = Embed<TPieSeriesEditor>(s);
        // Created after the editor has loaded and just before the action, so it records the action
        // alone. Comparing the whole set makes a second, unwanted write fail the test.
        test::TPropertyWriteSpy spy(s);
        c.act(e);
        EXPECT_EQ(spy.Written(), std::set<std::string>{c.written});
        delete &e;
    }
}

TEST_F(PieEditorTest, GradientBrightShowsTheStoredValue) {
    auto& e = Open();
    // The caption has to follow every move, including to a negative value, and not only the load
    // on show.
    e.TBBright->UserMove(96);
    EXPECT_EQ(pie.GetGradientBright(), 96);
    EXPECT_EQ(e.LBright->GetCaption(), "96");
    e.TBBright->UserMove(-255);
    EXPECT_EQ(e.LBright->GetCaption(), "-255");
}

TEST_F(PieEditorTest, ValuesLoadedOnShowDoNotWriteBack) {
    chart->SetView3D(true);
    pie.SetExplodeBiggest(25);
    pie.SetAngleSize(270);
    pie.SetDarkPen(100);
    pie.SetMultiPie(mpDisabled);
    pie.SetGradientBright(-40);
    pie.SetTransparency(15);
    pie.SetBevelPercent(20);
    pie.SetEdgeStyle(edFlat);
    pie.SetDark3D(false);
    pie.SetUsePatterns(true);
    pie.SetColorEachPoint(false);
    pie.SetAutoMarkPosition(false);
    pie.PieMarks().SetVertCenter(true);
    pie.PieMarks().SetLegSize(30);
    pie.OtherSlice().SetStyle(poBelowPercent);
    pie.OtherSlice().SetValue(12.5);
    pie.OtherSlice().SetText("Rest");
    pie.SetCircled(true);
    pie.SetRotationAngle(45);
    pie.SetCustomXRadius(150);
    pie.SetCustomYRadius(80);
    pie.SetCircleBackColor(0x00FF00);
    // Created after the setup above but before opening, so any write made while the controls load
    // is caught.
    test::TPropertyWriteSpy spy(pie);
    auto& e = Open();
    // Number boxes write only while their form is showing, so the circled tab is brought to the
    // front to give its boxes the chance to write back.
    CircledShown(e);
    EXPECT_EQ(e.UDExpBig->GetPosition(), 25);
    EXPECT_EQ(e.UDAngleSize->GetPosition(), 270);
    EXPECT_EQ(e.UpDown1->GetPosition(), 100);
    EXPECT_EQ(e.CBMultiple->GetItemIndex(), 1);
    EXPECT_EQ(e.TBBright->GetPosition(), -40);
    EXPECT_EQ(e.LBright->GetCaption(), "-40");
    EXPECT_EQ(e.UDTransparency->GetPosition(), 15);
    EXPECT_EQ(e.UDBevelPercent->GetPosition(), 20);
    EXPECT_EQ(e.CBEdgeStyle->GetSelectedText(), "Flat");
    EXPECT_FALSE(e.CBDark3d->GetChecked());
    EXPECT_TRUE(e.CBPatterns->GetChecked());
    EXPECT_FALSE(e.CBColorEach->GetChecked());
    EXPECT_FALSE(e.CBMarksAutoPosition->GetChecked());
    EXPECT_TRUE(e.CBVertCenter->GetChecked());
    EXPECT_EQ(e.SBLegSize->GetPosition(), 30);
    EXPECT_EQ(e.CBOther->GetSelectedText(), "Below %");
    EXPECT_EQ(e.EOtherLabel->GetText(), "Rest");
    TCircledSeriesEditor& c = *e.CircledTab();
    EXPECT_TRUE(c.CBCircled->GetChecked());
    EXPECT_EQ(c.UDRot->GetPosition(), 45);
    EXPECT_EQ(c.UDX->GetPosition(), 150);
    // A custom radius of 150 is not zero, so the automatic box must load unticked; likewise the
    // back colour set above leaves the transparent box unticked.
    EXPECT_FALSE(c.CBAutoXR->GetChecked());
    EXPECT_EQ(c.UDY->GetPosition(), 80);
    EXPECT_FALSE(c.CBTransp->GetChecked());
    // Loading again over controls that already hold values must be just as quiet as the first
    // load.
    c.FormShow();
    e.FormShow();
    // The streamed text is evaluated only when the check fails, so begin() is not dereferenced on
    // an empty set.
    EXPECT_TRUE(spy.Written().empty()) << *spy.Written().begin();
}

TEST_F(PieEditorTest, NumberBoxesWriteNothingWhileTheirFormIsNotShowing) {
    auto& e = Open();
    TCircledSeriesEditor& c = *e.CircledTab();
    // The Format tab is the page's active one: the circled tab is hidden.
    test::TPropertyWriteSpy spy(pie);
    c.Edit1->UserType("90");
    c.Edit2->UserType("100");
    c.Edit3->UserType("100");
    // Hiding the page hides the pie editor as well, so now its own boxes, and the Dark 3D click,
    // must leave the series alone.
    page->Hide();
    for (TEdit* box : {e.SEExpBig, e.Edit1, e.Edit2, e.Edit3, e.Edit4}) box->UserType("50");
    e.CBDark3d->UserClick();
    EXPECT_TRUE(spy.Written().empty()) << *spy.Written().begin();
    page->Show();
    CircledShown(e);
    // 95 differs from the 90 typed while hidden, so the result can only come from this typing, now
    // that the tab is showing.
    c.Edit1->UserType("95");
    EXPECT_EQ(pie.GetRotationAngle(), 95);
}

TEST_F(PieEditorTest, ColorEachSlicePassesBetweenTheColourButtonAndThePalette) {
    auto& e = Open();
    // As built: the colour button enabled whatever ColorEachPoint is.
    EXPECT_TRUE(pie.GetColorEachPoint());
    EXPECT_TRUE(e.BColor->GetEnabled());
    EXPECT_TRUE(e.CBPalette->GetEnabled());
    // Off leaves the palette disabled and the colour button enabled. Ticking it again below gives
    // the reverse, which differs from the state on opening, where both are enabled.
    e.CBColorEach->UserClick();
    EXPECT_FALSE(pie.GetColorEachPoint());
    EXPECT_TRUE(e.BColor->GetEnabled());
    EXPECT_FALSE(e.CBPalette->GetEnabled());
    // The answer is queued first, because the click on the colour button asks for it straight
    // away.
    dialogs.AnswerColor(0x3366CC);
    e.BColor->UserClick();
    EXPECT_EQ(pie.GetStoredSeriesColor(), 0x3366CC);
    e.CBColorEach->UserClick();
    EXPECT_FALSE(e.BColor->GetEnabled());
    EXPECT_TRUE(e.CBPalette->GetEnabled());
}

TEST_F(PieEditorTest, TheGradientButtonsOpenTheSeriesGradientWithoutEndColour) {
    auto& e = Open();
    // Used only as a sign that the dialog appeared; it is compared with null after the click and
    // not dereferenced.
    TPlotGradientEditor* shown = nullptr;
    test::WhenModal<TPlotGradientEditor>(app, [&](TPlotGradientEditor& d) {
        shown = &d;
        EXPECT_EQ(d.EditedGradient(), pie.GetGradient());
        EXPECT_TRUE(d.WithoutEndColor());
        d.SetModalResult(mrCancel);
    });
    e.BGradient->UserClick();
    EXPECT_NE(shown, nullptr);
}

// ---- the circled editor -----------------------------------------------------------------------------
TEST_F(PieEditorTest, CircledControlsWriteTheSeriesAndTheChart) {
    chart->SetView3D(true);
    auto& c = OpenCircled();
    EXPECT_TRUE(c.CB3D->GetChecked());
    // This box writes the chart's 3D view, not a property of the pie.
    c.CB3D->UserClick();
    EXPECT_FALSE(chart->GetView3D());
    c.CBCircled->UserClick();
    EXPECT_TRUE(pie.GetCircled());
    // One click on the up arrow moves the rotation from 0 to 5, so the step is 5.
    c.UDRot->UserClick(btNext);
    EXPECT_EQ(pie.GetRotationAngle(), 5);
    c.Edit1->UserType("135");
    EXPECT_EQ(pie.GetRotationAngle(), 135);
}

TEST_F(PieEditorTest, AutoRadiusMeansZero) {
    // Member pointers let the same steps run for both radii, each with its own edit, automatic box
    // and getter.
    struct Case {
        const char* what;
        TEdit* TCircledSeriesEditor::*edit;
        TCheckBox* TCircledSeriesEditor::*autoBox;
        int (TCircledSeries::*radius)() const;
    };
    const Case cases[] = {
        {"horizontal", &TCircledSeriesEditor::Edit2, &TCircledSeriesEditor::CBAutoXR,
         &TCircledSeries::GetCustomXRadius},
        {"vertical", &TCircledSeriesEditor::Edit3, &TCircledSeriesEditor::CBAutoYR, &TCircledSeries::GetCustomYRadius},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Both radii are reset for each case, because the steps below leave the tested one at 0.
        pie.SetCustomXRadius(150);
        pie.SetCustomYRadius(150);
        auto& c = OpenCircled();
        TEdit& edit = *(c.*k.edit);
        TCheckBox& box = *(c.*k.autoBox);
        EXPECT_EQ(edit.GetText(), "150");
        EXPECT_FALSE(box.GetChecked());
        // Ticking the automatic box stores 0 and shows it in the edit. Typing 200 afterwards
        // stores 200 and unticks the box, so the two controls always agree on whether the radius
        // is zero.
        box.UserClick();
        EXPECT_EQ((pie.*k.radius)(), 0);
        EXPECT_EQ(edit.GetText(), "0");
        edit.UserType("200");
        EXPECT_EQ((pie.*k.radius)(), 200);
        EXPECT_FALSE(box.GetChecked());
        // Unticking does nothing.
        edit.UserType("0");
        EXPECT_TRUE(box.GetChecked());
        edit.UserType("60");
        // The first click ticks the box and turns 60 into 0. The second only unticks it: the
        // radius stays 0 and the earlier 60 does not come back.
        box.UserClick();
        box.UserClick();
        EXPECT_FALSE(box.GetChecked());
        EXPECT_EQ((pie.*k.radius)(), 0);
        delete &c;
    }
}

TEST_F(PieEditorTest, TransparentFollowsTheBackColourAndIsLeftOnlyByChoosingOne) {
    struct Case {
        TColor back;
        bool transparent;
    };
    // Both clNone and clDefault count as transparent. The box is enabled exactly when it is
    // unticked, so a click can make the back transparent but cannot undo it.
    for (const Case c : {Case{clNone, true}, Case{clDefault, true}, Case{0x00C0FF, false}}) {
        SCOPED_TRACE(c.back);
        pie.SetCircleBackColor(c.back);
        auto& e = OpenCircled();
        EXPECT_EQ(e.CBTransp->GetChecked(), c.transparent);
        EXPECT_EQ(e.CBTransp->GetEnabled(), !c.transparent);
        delete &e;
    }
    // The loop ended with the opaque colour 0x00C0FF, so the box opens unticked and can be
    // clicked.
    auto& e = OpenCircled();
    auto* gradient = dynamic_cast<TCustomPlotGradient*>(pie.GetGradient());
    ASSERT_NE(gradient, nullptr);
    // Made visible first, so the check below proves that ticking the box hides the gradient as
    // well as resetting the colour.
    gradient->SetVisible(true);
    e.CBTransp->UserClick();
    EXPECT_EQ(pie.GetCircleBackColor(), clDefault);
    EXPECT_FALSE(gradient->GetVisible());
    EXPECT_FALSE(e.CBTransp->GetEnabled());
    // A colour chosen makes the back opaque again.
    dialogs.AnswerColor(0x102030);
    e.BBack->UserClick();
    EXPECT_EQ(pie.GetCircleBackColor(), 0x102030);
    EXPECT_FALSE(e.CBTransp->GetChecked());
    EXPECT_TRUE(e.CBTransp->GetEnabled());
    // So does a gradient made visible in its editor.
    e.CBTransp->UserClick();
    // Confirms the back is transparent again before the gradient dialog opens; otherwise the last
    // two checks would prove nothing.
    ASSERT_FALSE(e.CBTransp->GetEnabled());
    test::WhenModal<TPlotGradientEditor>(app, [&](TPlotGradientEditor& d) {
        EXPECT_EQ(d.EditedGradient(), gradient);
        // The change is made on the gradient object itself, not through a control of the dialog,
        // so the circled editor has to pick up the gradient's new state to untick its box.
        gradient->SetVisible(true);
        d.SetModalResult(mrOk);
    });
    e.BGradient->UserClick();
    EXPECT_FALSE(e.CBTransp->GetChecked());
    EXPECT_TRUE(e.CBTransp->GetEnabled());
}

}  // namespace
}  // namespace qmx
