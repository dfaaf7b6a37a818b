/*
 * Checks which editor each series class gets, then drives the line and area editors with simulated
 * input. The registry test creates every series by name and embeds the editor that the series
 * itself names. The other tests compare what the controls show with the series, and use a property
 * write spy to tell loading, which must write nothing, from user actions, which write at once.
 * Both editors add tabs to the page that holds them, so several tests follow those tabs from
 * insertion until they are freed, by the editor or by the page.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "charts/editor/gradient_editor_p.h"
#include "charts/editor/series_editors/bar_editors_p.h"
#include "charts/editor/series_editors/line_area_editors_p.h"
#include "charts/editor/series_editors/pointer_editor_p.h"
#include "charts/editor/shadow_editor_p.h"
#include "charts/engine/series_types.h"
#include "charts/series/bar_series.h"
#include "series_editor_host.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

using test::SeriesEditorTest;
using LineAreaEditorTest = SeriesEditorTest;

// Returns how often a caption occurs, so that an expected 0 proves a tab is gone wherever it stood
// among the others.
int CountOf(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
}

// ---- the registry -------------------------------------------------------------------------------------
TEST_F(LineAreaEditorTest, EveryRegisteredEditorIsFoundByTheNameItsSeriesAnswers) {
    struct Case {
        const char* series;
        const char* editor;
    };
    // The editors' table: which series name which editor.
    const Case cases[] = {
        {"TLineSeries", "TCustomSeriesEditor"},    {"THorizLineSeries", "TCustomSeriesEditor"},
        {"TPointSeries", "TSeriesPointerEditor"},  {"TAreaSeries", "TAreaSeriesEditor"},
        {"THorizAreaSeries", "TAreaSeriesEditor"}, {"TBarSeries", "TBarSeriesEditor"},
        {"THorizBarSeries", "TBarSeriesEditor"},  {"TPieSeries", "TPieSeriesEditor"},
        {"TBubbleSeries", "TBubbleSeriesEditor"},  {"TArrowSeries", "TArrowSeriesEditor"},
        {"TGanttSeries", "TGanttSeriesEditor"},    {"TFastLineSeries", "TFastLineSeriesEditor"},
        {"TChartShape", "TChartShapeEditor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.series);
        // Creating the series by its registered name gives a null result if the name is unknown or
        // is no series class, which the next line catches.
        auto* s = dynamic_cast<TChartSeries*>(registry.CreateInstance(c.series, form));
        ASSERT_NE(s, nullptr);
        // The series supplies the name by which the page finds the editor, so this string and the
        // registry have to agree.
        EXPECT_EQ(s->EditorClassName(), c.editor);
        chart->AddSeries(*s);
        TEditorForm* e = page->Embed(registry, *s);
        ASSERT_NE(e, nullptr);
        // Compares the name of the object's actual class, so an editor derived from the expected
        // one, or a base of it, would not pass.
        EXPECT_EQ(e->ClassInfo().Name(), c.editor);
        EXPECT_EQ(e->GetParent(), page->TheTabSheet);
        // The page owns the editor while the tab sheet is only its parent. Deleting the editor
        // early, as below, is still allowed and makes room for the next one.
        EXPECT_EQ(e->Owner(), page);
        delete e;
    }
    // Reached only through the bar and pie editors' tabs, yet registered.
    EXPECT_NE(registry.GetClass("TStackBarSeriesEditor"), nullptr);
    EXPECT_NE(registry.GetClass("TCircledSeriesEditor"), nullptr);
}

// ---- the line editor ------------------------------------------------------------------------------------
TEST_F(LineAreaEditorTest, LineSeriesGetTheFullEditorAPlainCustomSeriesNotTheNineLineControls) {
    struct Case {
        const char* what;
        // The series is made when its case runs and not when the table is built, so no case starts
        // with the series of later cases beside it. The common base type lets one loop handle all
        // three classes.
        std::function<TCustomSeries*()> make;
        bool full;
    };
    const std::vector<Case> cases = {
        {"line", [this] { return &AddSeries<TLineSeries>("Line"); }, true},
        {"horizontal line", [this] { return &AddSeries<THorizLineSeries>("HorizLine"); }, true},
        {"plain custom series", [this] { return &AddSeries<TCustomSeries>("Custom"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCustomSeries* s = c.make();
        auto& e = Embed<TCustomSeriesEditor>(*s);
        // The list type is spelled out because the controls have different classes, and a bare
        // braced list of mixed pointer types has no type to deduce.
        for (TControl* lineOnly : std::initializer_list<TControl*>{e.BBrush, e.BOutline, e.GBStair, e.CBDark3D,
                                                                     e.LHeight, e.EHeight, e.UDHeight, e.BGradient,
                                                                     e.TBTransp})
            EXPECT_EQ(lineOnly->GetVisible(), c.full) << lineOnly->GetName();
        // These controls stay visible for the plain custom series too, which shows that the editor
        // hides the line controls one by one and not whole groups of shared ones.
        for (TControl* always : std::initializer_list<TControl*>{e.BLineColor, e.BLineBorder, e.CBColorEach,
                                                                   e.CBStack, e.CBClick, e.CheckBox1, e.CBNulls})
            EXPECT_TRUE(always->GetVisible()) << always->GetName();
        delete &e;
    }
}

TEST_F(LineAreaEditorTest, InvertedIsEnabledOnlyWhileStairsAreOn) {
    struct Case {
        const char* what;
        bool area;
        bool stairs;
    };
    const Case cases[] = {{"line without stairs", false, false}, {"line with stairs", false, true},
                          {"area without stairs", true, false},  {"area with stairs", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The line and area editors are separate classes that happen to have controls of the same
        // names. Pointers gathered here let both run through the same checks below.
        TCheckBox* stairs = nullptr;
        TCheckBox* inverted = nullptr;
        TCustomSeries* s = nullptr;
        TEditorForm* e = nullptr;
        if (c.area) {
            auto& a = AddSeries<TAreaSeries>("");
            a.SetStairs(c.stairs);
            auto& ed = Embed<TAreaSeriesEditor>(a);
            // The tuple's order must match that of the tie: series, editor, stairs box, inverted
            // box. The two boxes have the same type, so swapping them would compile and test the
            // wrong one.
            std::tie(s, e, stairs, inverted) = std::tuple{&a, &ed, ed.CBStairs, ed.CBInvStairs};
        } else {
            auto& l = AddSeries<TLineSeries>("");
            l.SetStairs(c.stairs);
            auto& ed = Embed<TCustomSeriesEditor>(l);
            std::tie(s, e, stairs, inverted) = std::tuple{&l, &ed, ed.CBStairs, ed.CBInvStairs};
        }
        EXPECT_EQ(inverted->GetEnabled(), c.stairs);
        // Two clicks cover both directions from either start. With stairs on at first, the
        // inverted box goes from enabled to disabled and back to enabled.
        stairs->UserClick();
        EXPECT_EQ(s->GetStairs(), !c.stairs);
        EXPECT_EQ(inverted->GetEnabled(), !c.stairs);
        stairs->UserClick();
        EXPECT_EQ(inverted->GetEnabled(), c.stairs);
        delete e;
    }
}

TEST_F(LineAreaEditorTest, PointAndGradientTabsAreInsertedOnceAndFreedWithTheirEditor) {
    auto& line = AddSeries<TLineSeries>("Line");
    auto& le = Embed<TCustomSeriesEditor>(line);
    // Embedding has already inserted the Point tab. Showing the form twice more must find it and
    // add nothing.
    le.FormShow();
    le.FormShow();
    EXPECT_EQ(page->TabCaptions(), (std::vector<std::string>{"Format", "Point", "General", "Marks", "Data Source"}));
    ASSERT_NE(le.PointerTab(), nullptr);
    EXPECT_EQ(le.PointerTab()->Series(), &line);
    delete &le;
    // Only the Point tab is looked for here. The complete list of tabs is compared at the end,
    // after the area editor has gone as well.
    EXPECT_EQ(CountOf(page->TabCaptions(), "Point"), 0);

    auto& area = AddSeries<TAreaSeries>("Area");
    auto& ae = Embed<TAreaSeriesEditor>(area);
    ae.FormShow();
    // The area editor adds two tabs where the line editor adds one, and both go between Format and
    // General.
    EXPECT_EQ(page->TabCaptions(),
              (std::vector<std::string>{"Format", "Point", "Gradient", "General", "Marks", "Data Source"}));
    ASSERT_NE(ae.GradientTab(), nullptr);
    // Inside the tab the gradient editor's bottom panel is hidden.
    EXPECT_FALSE(ae.GradientTab()->PanelBottom->GetVisible());
    // The tab edits the gradient object the series holds, so a change made there needs no copying
    // back.
    EXPECT_EQ(ae.GradientTab()->EditedGradient(), area.GetGradient());
    delete &ae;
    EXPECT_EQ(page->TabCaptions(), (std::vector<std::string>{"Format", "General", "Marks", "Data Source"}));
}

TEST_F(LineAreaEditorTest, ATabThePageFreedFirstIsNotFreedAgain) {
    auto& line = AddSeries<TLineSeries>("Line");
    auto& le = Embed<TCustomSeriesEditor>(line);
    ASSERT_NE(le.PointerTab(), nullptr);
    // Frees the tab sheet, and the pointer editor on it, ahead of the line editor, which is the
    // reverse of the usual order.
    delete SeriesEditorTabOf(*le.PointerTab());
    // The editor must learn that its tab is gone. If it kept the old pointer, deleting it on the
    // next line would free the same object twice.
    EXPECT_EQ(le.PointerTab(), nullptr);
    delete &le;
}

TEST_F(LineAreaEditorTest, TheLineEditorsShadowAndEmbossDialogsHaveNoSmoothingOrTransparency) {
    auto& line = AddSeries<TLineSeries>("Line");
    auto& e = Embed<TCustomSeriesEditor>(line);
    // Both buttons open the same dialog class, so one loop covers them and the last check in the
    // dialog tells which object each one edits.
    for (TButton* b : {e.Button1, e.BEmboss}) {
        SCOPED_TRACE(b->GetCaption());
        bool seen = false;
        // Has to be in place before the click, because the click does not return until the dialog
        // is closed.
        test::WhenModal<TPlotShadowEditor>(app, [&](TPlotShadowEditor& d) {
            seen = true;
            EXPECT_FALSE(d.CBSmooth->GetVisible());
            EXPECT_FALSE(d.LTransp->GetVisible());
            EXPECT_FALSE(d.EShadowTransp->GetVisible());
            EXPECT_FALSE(d.UDShadowTransp->GetVisible());
            // The cast gives both branches of the conditional one common pointer type. The
            // comparison then shows that each button hands over its own object: Button1 the shadow
            // and BEmboss the emboss.
            EXPECT_EQ(d.Shadow(), b == e.Button1 ? static_cast<TPlotShadow*>(&line.Shadow()) : &line.Emboss());
            d.SetModalResult(mrOk);
        });
        b->UserClick();
        EXPECT_TRUE(seen);
    }
}

TEST_F(LineAreaEditorTest, LineControlsWriteTheirPropertiesAtOnce) {
    struct Case {
        const char* what;
        std::function<void(TCustomSeriesEditor&)> act;
        // A set, because the spy reports writes without order. Comparing it whole also catches a
        // property written by mistake.
        std::set<std::string> written;
    };
    const std::vector<Case> cases = {
        {"S&tack:", [](auto& e) { e.CBStack->UserSelect(3); }, {"Stacked: cssNone -> cssStack100"}},
        {"Clic&kable", [](auto& e) { e.CBClick->UserClick(); }, {"ClickableLine: True -> False"}},
        {"Color Each line", [](auto& e) { e.CheckBox1->UserClick(); }, {"ColorEachLine: True -> False"}},
        {"&Inverted", [](auto& e) { e.CBInvStairs->UserClick(); }, {"InvertedStairs: False -> True"}},
        {"&Dark 3D", [](auto& e) { e.CBDark3D->UserClick(); }, {"Dark3D: True -> False"}},
        {"&Height 3D:", [](auto& e) { e.EHeight->UserType("25"); }, {"LineHeight: 0 -> 25"}},
        {"Treat &nulls:", [](auto& e) { e.CBNulls->UserSelect(1); }, {"TreatNulls: tnDontPaint -> tnSkip"}},
        {"&Transparency:", [](auto& e) { e.TBTransp->UserMove(40); }, {"Transparency: 0 -> 40"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& s = AddSeries<TLineSeries>("");
        // Stairs are turned on before embedding because the inverted box is enabled only while
        // they are on. The spy starts later, so this setting does not appear among the writes.
        s.SetStairs(true);
        auto& e = Embed<TCustomSeriesEditor>(s);
        test::TPropertyWriteSpy spy(s);
        c.act(e);
        EXPECT_EQ(spy.Written(), c.written);
        delete &e;
    }
}

TEST_F(LineAreaEditorTest, TheLineColourButtonWritesSeriesColorAndStaysEnabledWithColorEach) {
    auto& s = AddSeries<TLineSeries>("Line");
    auto& e = Embed<TCustomSeriesEditor>(s);
    // Unlike the area editor's button, this one stays usable while each point has its own colour.
    e.CBColorEach->UserClick();
    EXPECT_TRUE(s.GetColorEachPoint());
    EXPECT_TRUE(e.BLineColor->GetEnabled());
    dialogs.AnswerColor(0x123456);
    e.BLineColor->UserClick();
    EXPECT_EQ(s.GetStoredSeriesColor(), 0x123456);
}

// ---- the area editor -----------------------------------------------------------------------------------
TEST_F(LineAreaEditorTest, TheAreaColourButtonShowsTheAreaColourAndIsDisabledWithColorEach) {
    struct Case {
        const char* what;
        TColor areaColor;
        bool colorEach;
        TColor shown;
    };
    // The series colour is 0x00FF00 in all three cases. An area colour of clDefault falls back to
    // it, while 0x0000FF is shown as it is. The third case shows the fallback colour on a disabled
    // button.
    const Case cases[] = {
        {"default area colour shows the series colour", clDefault, false, 0x00FF00},
        {"an own area colour", 0x0000FF, false, 0x0000FF},
        {"colour each point", clDefault, true, 0x00FF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& s = AddSeries<TAreaSeries>("");
        s.SetSeriesColor(0x00FF00);
        s.SetAreaColor(c.areaColor);
        s.SetColorEachPoint(c.colorEach);
        auto& e = Embed<TAreaSeriesEditor>(s);
        EXPECT_EQ(e.BAreaColor->GetColor(), c.shown);
        EXPECT_EQ(e.BAreaColor->GetEnabled(), !c.colorEach);
        // The click reverses the setting, so the button's state must now equal the value the case
        // started with.
        e.CBColorEach->UserClick();
        EXPECT_EQ(e.BAreaColor->GetEnabled(), c.colorEach);
        delete &e;
    }
    auto& s = AddSeries<TAreaSeries>("Chosen");
    auto& e = Embed<TAreaSeriesEditor>(s);
    dialogs.AnswerColor(0x336699);
    e.BAreaColor->UserClick();
    // Picking a colour sets the series colour, although the button shows the area colour when
    // there is one.
    EXPECT_EQ(s.GetStoredSeriesColor(), 0x336699);
}

TEST_F(LineAreaEditorTest, TheOriginLoadsRoundedWithoutWritingBackAndTakesWholeNumbers) {
    struct Case {
        double origin;
        const char* shown;
        const char* typed;
        double stored;
    };
    // The box shows whole numbers, with halves rounded away from zero: 2.6 shows as 3 and -2.5 as
    // -3. The last case types "x", which is no number, so 7 stays.
    const Case cases[] = {{2.6, "3", "5", 5.0}, {-2.5, "-3", "-40", -40.0}, {7.0, "7", "x", 7.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin);
        auto& s = AddSeries<TAreaSeries>("");
        s.SetYOrigin(c.origin);
        s.SetUseYOrigin(true);
        test::TPropertyWriteSpy spy(s);
        auto& e = Embed<TAreaSeriesEditor>(s);
        EXPECT_EQ(e.EOrigin->GetText(), c.shown);
        // The series must still hold 2.6, not the 3 on display. Only typing may replace the exact
        // value.
        EXPECT_EQ(s.GetYOrigin(), c.origin);
        EXPECT_TRUE(spy.Written().empty()) << *spy.Written().begin();
        e.EOrigin->UserType(c.typed);
        EXPECT_EQ(s.GetYOrigin(), c.stored);
        delete &e;
    }
}

TEST_F(LineAreaEditorTest, TheStackGroupIsEditableOnlyWhileAreasStack) {
    struct Case {
        TMultiArea multi;
        bool enabled;
    };
    const Case cases[] = {{maNone, false}, {maStacked, true}, {maStacked100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.multi));
        auto& s = AddSeries<TAreaSeries>("");
        s.SetMultiArea(c.multi);
        auto& e = Embed<TAreaSeriesEditor>(s);
        // The items stand in the order of the enumeration, so an index can be cast to a value.
        // Reordering either one breaks this check and the cast further down.
        EXPECT_EQ(e.RGMultiArea->GetItemIndex(), static_cast<int>(c.multi));
        EXPECT_EQ(e.EGroup->GetEnabled(), c.enabled);
        EXPECT_EQ(e.UDGroup->GetEnabled(), c.enabled);
        if (c.enabled) {
            e.EGroup->UserType("4");
            EXPECT_EQ(s.GetStackGroup(), 4);
        }
        // Right after a click too.
        const int other = c.multi == maNone ? 1 : 0;
        e.RGMultiArea->UserSelect(other);
        EXPECT_EQ(s.GetMultiArea(), static_cast<TMultiArea>(other));
        EXPECT_EQ(e.EGroup->GetEnabled(), other != 0);
        delete &e;
        // Takes the series off the chart so that the next round's area does not share the chart
        // with this one.
        chart->RemoveSeries(s);
    }
}

TEST_F(LineAreaEditorTest, AFormShownWithoutASeriesLoadsNothingAndInsertsNoTabs) {
    // The forms are built and embedded by hand instead of through the page, so neither of them is
    // given a series.
    auto* line = new TCustomSeriesEditor(page);
    auto* area = new TAreaSeriesEditor(page);
    EmbedEditorForm(*line, *page->TheTabSheet);
    EmbedEditorForm(*area, *page->TheTabSheet);
    EXPECT_EQ(line->Series(), nullptr);
    EXPECT_EQ(area->Series(), nullptr);
    // The four are the page's own: Format, General, Marks and Data Source. An editor with a series
    // would have added Point here.
    EXPECT_EQ(page->TabCaptions().size(), 4u);
    // There is no series to receive these values. The handlers have to return without touching
    // one, and the test passes if nothing crashes.
    area->EOrigin->UserType("9");
    area->EGroup->UserType("9");
    delete line;
    delete area;
}

}  // namespace
}  // namespace qmx
