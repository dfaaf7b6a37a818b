/*
 * Drives the pointer editor form against live series and checks which controls it enables and
 * shows, how it lists and draws the marker styles, what its controls write, and how it opens as a
 * dialog or as a tab. The fixture supplies the chart, the page that forms are embedded in, the
 * application and the editor context. A test prepares the series and its pointer first, builds the
 * form from them, works the controls through their User calls and then reads the pointer back.
 * Where stray writes matter, a property spy on the series records what changed. Forms built in a
 * loop are deleted before the next round.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "charts/canvas/canvas.h"
#include "charts/editor/series_editors/pointer_editor_p.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "platform/graphics/bitmap.h"
#include "series_editor_host.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

using test::SeriesEditorTest;

// A canvas that turns freely in 3D, as the discs of round pointers need.
class TTrue3DCanvas : public TPlotCanvas3D {
public:
    using TPlotCanvas3D::TPlotCanvas3D;
    // With this answer a circle pointer in a 3D chart keeps its 3D and dark boxes enabled; on the
    // fixture's own canvas the same circle has both disabled.
    bool IsTrue3DCanvas() const override { return true; }
};

using PointerEditorTest = SeriesEditorTest;

// ---- the callout dialog ---------------------------------------------------------------------------
TEST_F(PointerEditorTest, TheCalloutDialogHasNoSeriesBoxesNoMarginsBoxAndACloseButton) {
    auto& s = AddSeries<TLineSeries>("Series1");
    TCallout& callout = *s.Marks().GetCallout();
    bool seen = false;
    // The dialog is modal, so the callback that inspects and closes it has to be in place before
    // EditCalloutPointer is called. It flips the 3D box, which must reach the callout, and then
    // clicks the button so that the call can return.
    test::WhenModal<TSeriesPointerEditor>(app, [&](TSeriesPointerEditor& e) {
        seen = true;
        EXPECT_EQ(e.GetCaption(), "Pointer");
        EXPECT_EQ(e.Pointer(), &callout);
        EXPECT_FALSE(e.CBColorEach->GetVisible());
        EXPECT_FALSE(e.CBIgnoreNulls->GetVisible());
        EXPECT_FALSE(e.CBInflate->GetVisible());
        EXPECT_TRUE(e.PanelBottom->GetVisible());
        EXPECT_EQ(e.Button1->GetCaption(), "Close");
        // The dialog edits the callout's own pointer.
        e.CB3dPoint->SetChecked(!callout.GetDraw3D());
        e.Button1->UserClick();
    });
    // Read before the dialog opens, since the callback changes it. The seen flag guards against a
    // call that returns without running the callback, in which case none of the expectations
    // inside it would have been checked.
    const bool was3D = callout.GetDraw3D();
    EXPECT_TRUE(EditCalloutPointer(*page, callout, &context));
    EXPECT_TRUE(seen);
    EXPECT_NE(callout.GetDraw3D(), was3D);
}

// ---- what the form shows for a pointer --------------------------------------------------------------
TEST_F(PointerEditorTest, EnabledAndShownControlsFollowThePointerAndItsChart) {
    // The fields up to sizeEditable set up the chart and the pointer. The enabled fields are the
    // states expected of the controls, and shownWidth says whether the width and height boxes are
    // visible at all.
    struct Case {
        const char* what;
        bool view3D;
        bool true3DCanvas;
        TSeriesPointerStyle style;
        bool draw3D;
        bool visible;
        bool sizeEditable;
        bool enabled3D, enabledDark, enabledStyle, enabledWidth, enabledDepth, enabledInflate;
        bool shownWidth;
    };
    // The 3D box needs a 3D chart, a visible pointer and a style that allows it. The dark box
    // needs Draw3D as well, so the flat triangle has enabled3D true and enabledDark false. Hiding
    // the pointer disables style, size, colour and margins but leaves the depth. A pointer of
    // fixed size loses its width and height boxes from view, though they count as enabled.
    const Case cases[] = {
        {"square in 3D", true, false, psRectangle, true, true, true, true, true, true, true, true, true, true},
        {"square in 2D", false, false, psRectangle, true, true, true, false, false, true, true, true, true, true},
        {"triangle in 3D, flat", true, false, psTriangle, false, true, true, true, false, true, true, true, true, true},
        {"down triangle in 3D", true, false, psDownTriangle, true, true, true, true, true, true, true, true, true,
         true},
        {"circle on the GDI canvas", true, false, psCircle, true, true, true, false, false, true, true, true, true,
         true},
        {"circle on a true-3D canvas", true, true, psCircle, true, true, true, true, true, true, true, true, true,
         true},
        {"star in 3D", true, false, psStar, true, true, true, false, false, true, true, true, true, true},
        {"not visible spares the depth", true, false, psRectangle, true, false, true, false, false, false, false,
         true, false, true},
        {"fixed size", true, false, psRectangle, true, true, false, true, true, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& s = AddSeries<TPointSeries>("");
        chart->SetView3D(c.view3D);
        // Nothing in the loop puts the earlier canvas back, so the rows below this one run on the
        // replaced canvas too. A row that depends on the plain canvas, as the first circle does,
        // has to stand above it.
        if (c.true3DCanvas) chart->ReplaceCanvas(std::make_unique<TTrue3DCanvas>());
        TSeriesPointer& p = s.Pointer();
        p.SetStyle(c.style);
        p.SetDraw3D(c.draw3D);
        p.SetVisible(c.visible);
        p.SizeEditable = c.sizeEditable;
        // Started after the pointer is set up and before the form is built, so it sees any write
        // the form makes while it loads its controls. Showing a pointer must leave the series
        // untouched.
        test::TPropertyWriteSpy spy(s);
        auto& e = Embed<TSeriesPointerEditor>(s);
        EXPECT_EQ(e.Pointer(), &p);
        EXPECT_EQ(e.CB3dPoint->GetEnabled(), c.enabled3D);
        EXPECT_EQ(e.CBPoDark->GetEnabled(), c.enabledDark);
        EXPECT_EQ(e.CBStyle->GetEnabled(), c.enabledStyle);
        EXPECT_EQ(e.SEPointHorizSize->GetEnabled(), c.enabledWidth);
        EXPECT_EQ(e.UDPointVertSize->GetEnabled(), c.enabledWidth);
        EXPECT_EQ(e.BPointFillColor->GetEnabled(), c.enabledWidth);
        EXPECT_EQ(e.SEPointDepth->GetEnabled(), c.enabledDepth);
        EXPECT_EQ(e.UDPointDepth->GetEnabled(), c.enabledDepth);
        EXPECT_EQ(e.CBInflate->GetEnabled(), c.enabledInflate);
        // The labels go with their boxes: with SizeEditable off all six controls disappear
        // together, while depth and margins stay in view.
        for (TControl* size : std::initializer_list<TControl*>{e.LWidth, e.SEPointHorizSize, e.UDPointHorizSize,
                                                                 e.LHeight, e.SEPointVertSize, e.UDPointVertSize})
            EXPECT_EQ(size->GetVisible(), c.shownWidth) << size->GetName();
        for (TControl* kept : std::initializer_list<TControl*>{e.LDepth, e.SEPointDepth, e.UDPointDepth, e.CBInflate})
            EXPECT_TRUE(kept->GetVisible()) << kept->GetName();
        // A series' pointer offers the series' boxes.
        EXPECT_TRUE(e.CBColorEach->GetVisible());
        EXPECT_TRUE(e.CBIgnoreNulls->GetVisible());
        EXPECT_EQ(e.CBDrawPoint->GetChecked(), c.visible);
        // Dereferencing begin() in the message is valid because gtest evaluates the streamed part
        // on failure alone, and then the set has an entry.
        EXPECT_TRUE(spy.Written().empty()) << *spy.Written().begin();
        delete &e;
    }
}

// The list is sorted by name, so an item's index is not the position of its style. Square, the
// first of the names below, sits at index 10 of the list. The form has to keep the style with the
// item, and the test looks items up by their text.
TEST_F(PointerEditorTest, TheStyleListIsAlphabeticalAndEachItemKeepsItsStyle) {
    // The fourteen names in the order of the styles, as the list offers them.
    const std::vector<std::pair<std::string, TSeriesPointerStyle>> names = {
        {"Square", psRectangle},       {"Circle", psCircle},       {"Triangle", psTriangle},
        {"Down Triangle", psDownTriangle}, {"Cross", psCross},     {"Diagonal Cross", psDiagCross},
        {"Star", psStar},              {"Diamond", psDiamond},     {"Small Dot", psSmallDot},
        {"Nothing", psNothing},        {"Left Triangle", psLeftTriangle}, {"Right Triangle", psRightTriangle},
        {"Hexagon", psHexagon},        {"Visual", psVisual}};
    auto& s = AddSeries<TPointSeries>("Series1");
    // Hexagon is thirteenth among the names below but sixth in the sorted list, so the selected
    // text tells whether the form went by the style or by a bare number.
    s.Pointer().SetStyle(psHexagon);
    auto& e = Embed<TSeriesPointerEditor>(s);
    std::vector<std::string> items;
    for (int i = 0; i < e.CBStyle->Items().Count(); ++i) items.push_back(e.CBStyle->Items()[i]);
    const std::vector<std::string> expected = {"Circle",  "Cross",    "Diagonal Cross", "Diamond",       "Down Triangle",
                                               "Hexagon", "Left Triangle", "Nothing",   "Right Triangle", "Small Dot",
                                               "Square",  "Star",     "Triangle",       "Visual"};
    EXPECT_EQ(items, expected);
    EXPECT_EQ(e.CBStyle->GetSelectedText(), "Hexagon");
    for (const auto& [name, style] : names) {
        SCOPED_TRACE(name);
        e.CBStyle->UserSelect(e.CBStyle->Items().IndexOf(name));
        EXPECT_EQ(s.Pointer().GetStyle(), style);
    }
}

TEST_F(PointerEditorTest, AStyleItemShowsItsMarkerInThePointersColourBeforeTheText) {
    // The brush and penVisible fields set up the pointer, and centre is the pixel expected in the
    // middle of the marker. A clDefault brush falls back to the series colour 0x0000FF, while a
    // brush colour of its own wins over it.
    struct Case {
        const char* item;
        TColor brush;
        bool penVisible;
        TColor centre;  // at (left + 6, top + 8)
    };
    const Case cases[] = {
        {"Square", clDefault, true, 0x0000FF},  // the series colour
        {"Square", 0x00FF00, true, 0x00FF00},
        {"Diamond", 0xFF0000, true, 0xFF0000},
        {"Cross", clDefault, false, 0x0000FF},  // lines in the colour without a pen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        auto& s = AddSeries<TPointSeries>("");
        s.SetSeriesColor(0x0000FF);
        s.Pointer().Brush().SetColor(c.brush);
        s.Pointer().Pen().SetVisible(c.penVisible);
        auto& e = Embed<TSeriesPointerEditor>(s);
        TBitmap bmp;
        // The bitmap holds two rows of 16 pixels and the item is drawn into the lower one. The
        // probe at (6, 24) is therefore left + 6, top + 8 of the item, and (6, 8) is the same
        // place in the row above. Drawing from the canvas origin instead of the item's rectangle
        // would fail both checks.
        bmp.SetSize(120, 32);
        bmp.Canvas().Brush().SetColor(clWhite);
        bmp.Canvas().FillRect(TRect{0, 0, 120, 32});
        // Drawn as the list draws it: through the combo's item hook.
        e.CBStyle->DrawItemOn(bmp.Canvas(), e.CBStyle->Items().IndexOf(c.item), TRect{0, 16, 120, 32}, {});
        EXPECT_EQ(bmp.Canvas().GetPixel(6, 24), c.centre);
        // Nothing above the item; its text right of the marker.
        EXPECT_EQ(bmp.Canvas().GetPixel(6, 8), clWhite);
        // Counts the pixels that are not white from x = 14 on, beyond the marker. Glyph shapes
        // depend on the font, so the test asks for more than 10 such pixels and not for an exact
        // picture.
        int ink = 0;
        for (int x = 14; x < 120; ++x)
            for (int y = 16; y < 32; ++y) ink += bmp.Canvas().GetPixel(x, y) != clWhite;
        EXPECT_GT(ink, 10);
        delete &e;
    }
}

TEST_F(PointerEditorTest, TheDefaultColourBoxSetsBothColoursAndUncheckingBlackensADefaultBorder) {
    struct Case {
        const char* what;
        TColor brush, pen;
        bool checked;  // on show
        TColor brushAfter, penAfter;  // after one click
    };
    // The box is checked when both colours are clDefault; one alone, as in the third row, leaves
    // it unchecked. Clicking the unchecked box overwrites an own colour, so clBlue becomes
    // clDefault. Clicking the checked box turns the pen clBlack and leaves the brush at clDefault.
    const Case cases[] = {
        {"both default: unchecked gives a black border", clDefault, clDefault, true, clDefault, clBlack},
        {"own colours: checked makes both default", clRed, clBlue, false, clDefault, clDefault},
        {"only the brush default", clDefault, clBlue, false, clDefault, clDefault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& s = AddSeries<TPointSeries>("");
        s.Pointer().Brush().SetColor(c.brush);
        s.Pointer().Pen().SetColor(c.pen);
        auto& e = Embed<TSeriesPointerEditor>(s);
        EXPECT_EQ(e.CBDefBrushColor->GetChecked(), c.checked);
        e.CBDefBrushColor->UserClick();
        EXPECT_EQ(s.Pointer().Brush().GetColor(), c.brushAfter);
        EXPECT_EQ(s.Pointer().Pen().GetColor(), c.penAfter);
        delete &e;
    }
}

// ---- handlers write at once, size boxes only while shown ----------------------------------------
TEST_F(PointerEditorTest, EachControlWritesItsPropertyAndNothingElse) {
    // The what field is the caption of the control and labels a failure, act performs one operator
    // action, and written is the spy's entry for it: property, old value, new value.
    struct Case {
        const char* what;
        std::function<void(TSeriesPointerEditor&)> act;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"&Visible", [](auto& e) { e.CBDrawPoint->UserClick(); }, "Pointer.Visible: True -> False"},
        {"&3D", [](auto& e) { e.CB3dPoint->UserClick(); }, "Pointer.Draw3D: True -> False"},
        {"Dar&k 3D", [](auto& e) { e.CBPoDark->UserClick(); }, "Pointer.Dark3D: True -> False"},
        {"&Color Each", [](auto& e) { e.CBColorEach->UserClick(); }, "ColorEachPoint: False -> True"},
        {"&Ignore nulls", [](auto& e) { e.CBIgnoreNulls->UserClick(); }, "TreatNulls: tnDontPaint -> tnIgnore"},
        {"&Width:", [](auto& e) { e.SEPointHorizSize->UserType("9"); }, "Pointer.HorizSize: 4 -> 9"},
        {"&Height:", [](auto& e) { e.SEPointVertSize->UserType("12"); }, "Pointer.VertSize: 4 -> 12"},
        {"&Depth:", [](auto& e) { e.SEPointDepth->UserType("6"); }, "Pointer.Depth: 0 -> 6"},
        {"Inflate &Margins", [](auto& e) { e.CBInflate->UserClick(); }, "Pointer.InflateMargins: True -> False"},
        {"&Transparency:", [](auto& e) { e.TBTransp->UserMove(30); }, "Pointer.Transparency: 0 -> 30"},
        {"St&yle:", [](auto& e) { e.CBStyle->UserSelect(e.CBStyle->Items().IndexOf("Diamond")); },
         "Pointer.Style: psRectangle -> psDiamond"},
    };
    // A 3D chart and a visible pointer keep the 3D, dark, style and size controls enabled. Without
    // them several of the actions above would meet disabled controls.
    chart->SetView3D(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& s = AddSeries<TLineSeries>("");
        s.Pointer().SetVisible(true);
        auto& e = EmbedAs<TSeriesPointerEditor>(s);
        // Started after the form is built, so it records the action alone. The whole set is
        // compared: a control that wrote a second property as well would fail even with its own
        // entry right.
        test::TPropertyWriteSpy spy(s);
        c.act(e);
        EXPECT_EQ(spy.Written(), std::set<std::string>{c.written});
        delete &e;
    }
}

TEST_F(PointerEditorTest, SizeBoxesWriteNothingWhileTheFormIsNotShowing) {
    auto& s = AddSeries<TPointSeries>("Series1");
    s.Pointer().SetHorizSize(7);
    s.Pointer().SetDepth(3);
    auto& e = Embed<TSeriesPointerEditor>(s);
    EXPECT_EQ(e.UDPointHorizSize->GetPosition(), 7);
    EXPECT_EQ(e.UDPointDepth->GetPosition(), 3);
    // Hiding the page takes the form out of view while it stays alive and tied to the series,
    // which separates being shown from merely existing.
    page->Hide();
    test::TPropertyWriteSpy spy(s);
    e.SEPointHorizSize->UserType("20");
    e.SEPointDepth->UserType("20");
    EXPECT_TRUE(spy.Written().empty());
    page->Show();
    // 21 differs from the loaded 7 and from the 20 typed while hidden. Finding it in the pointer
    // proves that this entry was written and that hiding did not stop the boxes for good.
    e.SEPointHorizSize->UserType("21");
    EXPECT_EQ(s.Pointer().GetHorizSize(), 21);
    // A form built but never shown writes nothing either.
    auto* unshown = new TSeriesPointerEditor(page);
    unshown->SEPointDepth->UserType("50");
    // Still the 3 set at the start: neither the 50 typed here nor the 20 typed on the hidden page
    // has arrived.
    EXPECT_EQ(s.Pointer().GetDepth(), 3);
    delete unshown;
}

// The host passed first decides the outcome. A plain form gets back an editor that it owns and
// that sits on no page; a series editor form built on the series page gets a tab there.
TEST_F(PointerEditorTest, InsertedAsATabItLandsAtIndexOneOfThePage) {
    auto& s = AddSeries<TLineSeries>("Series1");
    // Outside a series page: a form for the caller to show.
    auto* inserted = InsertPointerEditorTab(*form, &s, "Point");
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(inserted->Owner(), form);
    EXPECT_EQ(inserted->GetCaption(), "Point");
    EXPECT_EQ(inserted->EditedObject, &s);
    // The page still has its four tabs, so the editor made for the plain form did not touch it.
    EXPECT_EQ(page->TabCaptions().size(), 4u);
    delete inserted;
    auto* host = new TSeriesEditorForm(page);
    host->Context = &context;
    auto* tab = InsertPointerEditorTab(*host, &s, "Point");
    ASSERT_NE(tab, nullptr);
    // Four tabs became five, with Point at index 1 between Format and General. The tab edits the
    // pointer of the series passed in and reports the context that was set on its host.
    EXPECT_EQ(page->TabCaptions(), (std::vector<std::string>{"Format", "Point", "General", "Marks", "Data Source"}));
    EXPECT_EQ(tab->Pointer(), &s.Pointer());
    EXPECT_EQ(tab->EditorContext(), &context);
}

}  // namespace
}  // namespace qmx
