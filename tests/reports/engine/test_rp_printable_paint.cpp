// Printables on the design surface, painted onto the recording canvas at
// zoom 100 and 50 (96 pixels per inch): the base (fill, corner ticks, frame
// at the screen's scale), text lines, shape geometry, image placement, and
// the design page image dropped when the layout changes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/recording_canvas.h"
#include "reports/engine/rp_shapes.h"
#include "reports/engine/rp_text.h"
#include "report_controls_fixture.h"

namespace qmx::test {
namespace {

using PaintedControls = ReportControlsFixture;

// Keeps the log lines whose command is one of the names, in the order they were drawn. The space
// added to each name makes the whole command word match, so a name can't pick up a longer command
// that begins the same way.
std::vector<std::string> Starting(const TRecordingCanvas& canvas, std::initializer_list<const char*> names) {
    std::vector<std::string> v;
    for (const std::string& l : canvas.Log())
        for (const char* n : names)
            if (l.rfind(std::string(n) + " ", 0) == 0) v.push_back(l);
    return v;
}

// Writes a rectangle just as the canvas log does, without spaces, so that it can be compared as
// text.
std::string Rc(int l, int t, int r, int b) {
    return "(" + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," + std::to_string(b) + ")";
}

// The eight 3-pixel lines of the corner ticks of a w × h control, as moves
// and lines.
std::vector<std::string> CornerTicks(int w, int h) {
    // The last pixel is one less than the size: for 80 × 40 the right edge is 79 and the bottom
    // 39, and the tick at the top right goes from 79 to 76. The order of the table matters,
    // because tests compare the whole list with the log.
    const int r = w - 1, b = h - 1;
    const int ticks[8][4] = {{0, 0, 3, 0}, {0, 0, 0, 3},     {r, 0, r - 3, 0}, {r, 0, r, 3},
                             {0, b, 3, b}, {0, b, 0, b - 3}, {r, b, r - 3, b}, {r, b, r, b - 3}};
    std::vector<std::string> v;
    for (const auto& t : ticks) {
        v.push_back("MoveTo " + std::to_string(t[0]) + " " + std::to_string(t[1]));
        v.push_back("LineTo " + std::to_string(t[2]) + " " + std::to_string(t[3]));
    }
    return v;
}

struct TTextOut {
    int X = 0, Y = 0;
    std::string Text;
};

// Picks the text calls out of the log with their anchor points. The anchor is the left end, middle
// or right end of the text, depending on the alignment set before.
std::vector<TTextOut> Texts(const TRecordingCanvas& canvas) {
    std::vector<TTextOut> v;
    for (const std::string& l : canvas.Log()) {
        TTextOut t;
        // The scan doubles as the filter: a line of another command doesn't yield both numbers and
        // is passed over.
        if (std::sscanf(l.c_str(), "ExtTextOut %d %d", &t.X, &t.Y) != 2) continue;
        const size_t q = l.find('"');
        // Takes what stands between the first two quotes. With quotes at 10 and 14 the length is
        // 14 - 10 - 1 = 3. A text that itself held a quote would be cut short, so the tests use
        // none.
        t.Text = l.substr(q + 1, l.find('"', q + 1) - q - 1);
        v.push_back(t);
    }
    return v;
}

// ---- the base -------------------------------------------------------------------

TEST_F(PaintedControls, TheBaseFillsTicksTheCornersAndScalesItsFrameToTheScreen) {
    // A 2-point frame is 2 / 72 inch: 2.67 screen pixels at 100 %, 1.33 at 50 %.
    const struct { int zoom, line; } cases[] = {{100, 3}, {50, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("zoom " + std::to_string(c.zoom));
        // The control is 80 × 40 pixels at both zooms, since the zoom is set before it is placed;
        // what changes between the cases is the thickness of the frame strips.
        report_->SetZoom(c.zoom);
        auto* shape = Place<TRpShape>(10, 10, 80, 40);
        // A horizontal line adds one move and one line to the log and no fill, so every fill
        // counted below belongs to the base.
        shape->SetShape(rpsHorLine);
        shape->Frame().SetWidth(2);
        shape->Frame().SetDrawTop(true);
        shape->Frame().SetDrawRight(true);
        TRecordingCanvas canvas(80, 40);
        shape->PaintTo(canvas);
        const std::vector<std::string> fills = Starting(canvas, {"FillRect"});
        // The three fills are the background, the top strip and the right strip, in that order.
        ASSERT_EQ(fills.size(), 3u);
        EXPECT_EQ(fills[0].rfind("FillRect " + Rc(0, 0, 80, 40), 0), 0u);
        EXPECT_NE(fills[0].find("color=$FFFFFF"), std::string::npos) << fills[0];
        // Inside the client rectangle less one pixel at the right and bottom.
        EXPECT_EQ(fills[1].rfind("FillRect " + Rc(0, 0, 79, c.line), 0), 0u) << fills[1];
        // The right strip ends at 79 and grows inwards: at 100 % it starts at 79 - 3 = 76, at 50 %
        // at 79 - 1 = 78.
        EXPECT_EQ(fills[2].rfind("FillRect " + Rc(79 - c.line, 0, 79, 39), 0), 0u) << fills[2];
        std::vector<std::string> lines = Starting(canvas, {"MoveTo", "LineTo"});
        std::vector<std::string> want = CornerTicks(80, 40);
        want.insert(want.end(), {"MoveTo 0 20", "LineTo 80 20"});  // the shape after the base
        EXPECT_EQ(lines, want);
        delete shape;
    }
}

// ---- text ---------------------------------------------------------------------

TEST_F(PaintedControls, TextLinesStepByTheHeightOfWSkipEmptyLinesAndKeepOffTheFrame) {
    const struct {
        const char* name;
        int zoom, frameWidth;
        bool top, left;
        TAlignment alignment;
        int x, y;  // where the first line goes
        unsigned align;
    } cases[] = {
        {"no frame", 100, 2, false, false, taLeftJustify, 0, 0, TA_LEFT},
        // 2 points: nearest(2 × 96 / 72) = 3 pixels at 100 %, nearest(1.33) = 1 at 50 %.
        {"top and left at 100", 100, 2, true, true, taLeftJustify, 3, 3, TA_LEFT},
        {"top and left at 50", 50, 2, true, true, taLeftJustify, 1, 1, TA_LEFT},
        {"3 points at 50", 50, 3, true, false, taLeftJustify, 0, 2, TA_LEFT},
        {"width 0 offsets nothing", 100, 0, true, true, taLeftJustify, 0, 0, TA_LEFT},
        {"right", 100, 2, false, true, taRightJustify, 3 + 120, 0, TA_RIGHT},
        {"centre", 100, 2, false, false, taCenter, 60, 0, TA_CENTER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        report_->SetZoom(c.zoom);
        auto* memo = Place<TRpMemo>(10, 10, 120, 80);
        memo->SetAutoSize(false);
        TStringList lines;
        // The empty line stands in the middle on purpose: if it were dropped instead of skipped,
        // the third line would move up by one step.
        for (const char* l : {"one", "", "three"}) lines.Add(l);
        memo->SetLines(lines);
        memo->SetAlignment(c.alignment);
        memo->Frame().SetWidth(c.frameWidth);
        memo->Frame().SetDrawTop(c.top);
        memo->Frame().SetDrawLeft(c.left);
        TRecordingCanvas canvas(120, 80);
        memo->PaintTo(canvas);
        // Measured after painting, on the same canvas, so that the height comes from the font the
        // memo selected.
        const int h = canvas.TextHeight("W");
        ASSERT_GT(h, 0);
        const std::vector<TTextOut> texts = Texts(canvas);
        ASSERT_EQ(texts.size(), 2u);  // the empty line draws nothing but keeps its place
        EXPECT_EQ(texts[0].Text, "one");
        EXPECT_EQ(texts[0].X, c.x);
        EXPECT_EQ(texts[0].Y, c.y);
        EXPECT_EQ(texts[1].Text, "three");
        EXPECT_EQ(texts[1].X, c.x);
        // The third line lies two steps below the first. With a height of 15 and a top offset of 3
        // it would start at 33.
        EXPECT_EQ(texts[1].Y, c.y + 2 * h);
        const std::vector<std::string> aligns = Starting(canvas, {"SetTextAlign"});
        ASSERT_FALSE(aligns.empty());
        EXPECT_EQ(aligns.front(), "SetTextAlign " + std::to_string(c.align | TA_TOP));
        // The corner ticks come last, over the text.
        std::vector<std::string> ticks = Starting(canvas, {"MoveTo", "LineTo"});
        // The memo has its frame sides on in several cases, yet moves and lines hold just the
        // ticks, because the frame is drawn as fills.
        EXPECT_EQ(ticks, CornerTicks(120, 80));
        // The last tick ends at 119 across and 79 - 3 = 76 down. Finding it behind all text output
        // proves the order of drawing.
        EXPECT_EQ(Starting(canvas, {"ExtTextOut", "LineTo"}).back(), "LineTo 119 76");
        delete memo;
    }
}

TEST_F(PaintedControls, TextFillsWithItsColourUnlessTransparent) {
    auto* label = Place<TRpLabel>(10, 10, 100, 20);
    label->SetAutoSize(false);
    label->SetCaption("Total");
    label->SetColor(0x00FFCC);
    TRecordingCanvas opaque(100, 20);
    label->PaintTo(opaque);
    const std::vector<std::string> fills = Starting(opaque, {"FillRect"});
    // No frame side is on, so the one fill is the background over the full client area.
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rfind("FillRect " + Rc(0, 0, 100, 20), 0), 0u);
    EXPECT_NE(fills[0].find("color=$00FFCC"), std::string::npos) << fills[0];

    label->SetTransparent(true);
    // A second canvas is used because the log of the first still holds the opaque painting.
    TRecordingCanvas clear(100, 20);
    label->PaintTo(clear);
    EXPECT_TRUE(Starting(clear, {"FillRect"}).empty());
    ASSERT_EQ(Texts(clear).size(), 1u);
    EXPECT_EQ(Texts(clear)[0].Text, "Total");
}

// The alignment is left at its default. Reading right to left turns it into right alignment, so
// the anchor moves from 0 to the label's width of 100, and the reading flag is added to the align
// call.
TEST_F(PaintedControls, RightToLeftReadingFlipsTheAlignmentAndReadsRightToLeft) {
    auto* label = Place<TRpLabel>(10, 10, 100, 20);
    label->SetAutoSize(false);
    label->SetCaption("abc");
    label->SetBiDiMode(bdRightToLeft);
    TRecordingCanvas canvas(100, 20);
    label->PaintTo(canvas);
    ASSERT_EQ(Texts(canvas).size(), 1u);
    EXPECT_EQ(Texts(canvas)[0].X, 100);
    EXPECT_EQ(Starting(canvas, {"SetTextAlign"}).front(),
              "SetTextAlign " + std::to_string(TA_RIGHT | TA_TOP | TA_RTLREADING));
}

TEST_F(PaintedControls, NothingIsPaintedWhilePrinting) {
    auto* label = Place<TRpLabel>(10, 10, 100, 20);
    label->SetCaption("x");
    auto* shape = Place<TRpShape>(10, 40, 50, 50);
    // From Prepare until Unprepare a control counts as printing, and painting it must leave the
    // canvas untouched, background and corner ticks included.
    label->Prepare();
    shape->Prepare();
    // The element type is spelled out because a label and a shape pointer have no common type that
    // the list could deduce.
    for (TRpPrintable* c : std::initializer_list<TRpPrintable*>{label, shape}) {
        TRecordingCanvas canvas(100, 100);
        c->PaintTo(canvas);
        EXPECT_TRUE(Starting(canvas, {"FillRect", "MoveTo", "LineTo", "ExtTextOut", "Rectangle"}).empty());
    }
    // Each Prepare is paired with an Unprepare, so the controls aren't torn down while still in
    // the printing state.
    label->Unprepare();
    shape->Unprepare();
}

// ---- shapes ---------------------------------------------------------------------

TEST_F(PaintedControls, ShapesOnScreenUseTheControlsPixels) {
    // The odd size shows the rounding: the middle lines fall on 201 / 2 = 100 and 51 / 2 = 25.
    // Lines run to 201 or 51, one past the last pixel, since LineTo leaves out its end point,
    // while the far sides lie on the last pixels, 200 and 50.
    const struct {
        TRpShapeType shape;
        std::vector<std::string> drawn;  // after the corner ticks
    } cases[] = {
        {rpsRectangle, {"Rectangle " + Rc(0, 0, 201, 51)}},
        {rpsCircle, {"Ellipse " + Rc(0, 0, 201, 51)}},
        {rpsVertLine, {"MoveTo 100 0", "LineTo 100 51"}},
        {rpsHorLine, {"MoveTo 0 25", "LineTo 201 25"}},
        {rpsTopAndBottom, {"MoveTo 0 0", "LineTo 201 0", "MoveTo 0 50", "LineTo 201 50"}},
        {rpsRightAndLeft, {"MoveTo 0 0", "LineTo 0 51", "MoveTo 200 0", "LineTo 200 51"}},
        // trunc(201 × 0.1) = 20 both ways, though only 51 high.
        {rpsRoundRect, {"RoundRect " + Rc(0, 0, 201, 51) + " 20 20"}},
        {rpsLeftDiagonal, {"MoveTo 201 0", "LineTo 0 51"}},
        {rpsRightDiagonal, {"MoveTo 0 0", "LineTo 201 51"}},
    };
    // The expected drawings are the same at both zooms, because the geometry is taken from the
    // control's pixels and not scaled a second time.
    for (int zoom : {100, 50}) {
        report_->SetZoom(zoom);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(EnumTypeInfo(c.shape).NameOf(c.shape)) + " at " + std::to_string(zoom));
            auto* shape = Place<TRpShape>(10, 10, 201, 51);
            shape->SetShape(c.shape);
            shape->SetRoundFactor(0.1f);
            TRecordingCanvas canvas(201, 51);
            shape->PaintTo(canvas);
            std::vector<std::string> drawn =
                Starting(canvas, {"MoveTo", "LineTo", "Rectangle", "RoundRect", "Ellipse"});
            // Guards the erase below, which would run past the end of a shorter list. Eight ticks
            // of one move and one line each make 16 entries.
            ASSERT_GE(drawn.size(), 16u);
            drawn.erase(drawn.begin(), drawn.begin() + 16);  // the corner ticks
            EXPECT_EQ(drawn, c.drawn);
            delete shape;
        }
    }
}

// ---- images ---------------------------------------------------------------------

class PaintedImages : public ReportControlsFixture {
protected:
    // The bitmap ends with this method, so the tests count on the picture keeping its own copy of
    // it.
    TRpImage* Image(int pictureWidth, int pictureHeight) {
        auto* image = Place<TRpImage>(10, 10, 100, 100);
        TBitmap bitmap(pictureWidth, pictureHeight);
        image->Picture().SetGraphic(&bitmap);
        return image;
    }
    // Returns the target rectangle of the first picture blit, whichever of the two calls drew it,
    // or an empty string when no picture was drawn.
    static std::string Target(const TRecordingCanvas& canvas) {
        for (const std::string& l : canvas.Log())
            for (const char* name : {"StretchDIBits ", "StretchBlt "})
                if (l.rfind(name, 0) == 0) {
                    const size_t start = std::string(name).size();
                    // The length runs from behind the command name up to and including the first
                    // closing bracket, which drops the source rectangle and the rest.
                    return l.substr(start, l.find(')') + 1 - start);
                }
        return {};
    }
};

TEST_F(PaintedImages, ThePictureIsStretchedCentredOrAtItsNaturalSizeScaledByTheZoom) {
    const struct {
        const char* name;
        int zoom, pw, ph;
        bool center, stretch;
        std::string target;
    } cases[] = {
        {"natural", 100, 60, 40, false, false, Rc(0, 0, 60, 40)},
        {"centred", 100, 60, 40, true, false, Rc(20, 30, 80, 70)},
        // Larger than the control: negative offsets, the control's window clips.
        {"centred, larger", 100, 200, 160, true, false, Rc(-50, -30, 150, 130)},
        {"stretched", 100, 60, 40, false, true, Rc(0, 0, 100, 100)},
        // At 50 % the picture shows at half its pixels; centred in the control.
        {"natural at 50", 50, 60, 40, false, false, Rc(0, 0, 30, 20)},
        {"centred at 50", 50, 60, 40, true, false, Rc(35, 40, 65, 60)},
        // The control's pixels already follow the zoom: stretched, it fills them.
        {"stretched at 50", 50, 60, 40, false, true, Rc(0, 0, 100, 100)},
    };
    // Centring halves the space left over: (100 - 60) / 2 = 20 across and (100 - 40) / 2 = 30
    // down. At 50 % the picture shrinks to 30 × 20 first, which gives 35 and 40. Stretching
    // ignores both the picture's size and the zoom.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        report_->SetZoom(c.zoom);
        TRpImage* image = Image(c.pw, c.ph);
        image->SetCenter(c.center);
        image->SetStretch(c.stretch);
        TRecordingCanvas canvas(100, 100);
        image->PaintTo(canvas);
        EXPECT_EQ(Target(canvas), c.target);
        // Not designing: no dashed outline.
        EXPECT_TRUE(Starting(canvas, {"Rectangle"}).empty());
        delete image;
    }
}

TEST_F(PaintedImages, WhileDesigningADashedOutlineAndAnEmptyPictureDrawsNothingElse) {
    auto* image = Place<TRpImage>(10, 10, 100, 80);
    image->SetDesigning(true);
    TRecordingCanvas canvas(100, 80);
    image->PaintTo(canvas);
    EXPECT_EQ(Starting(canvas, {"Rectangle"}), std::vector<std::string>{"Rectangle " + Rc(0, 0, 100, 80)});
    // The pen and brush are read after painting, as the canvas still holds what was last selected.
    // The clear brush keeps the outline from filling the control.
    EXPECT_EQ(canvas.Pen().GetStyle(), psDash);
    EXPECT_EQ(canvas.Brush().GetStyle(), bsClear);
    EXPECT_EQ(Target(canvas), "");
}

// ---- the design page --------------------------------------------------------------

TEST_F(PaintedControls, MovingOrResizingABandOrAControlDropsTheDesignPageOnceUntilThePaint) {
    auto* shape = Place<TRpShape>(10, 10, 50, 50);
    TRecordingCanvas canvas(report_->GetWidth(), report_->GetHeight());
    // The cases build on one another and must keep their order. The third repeats the bounds the
    // second has set, so nothing changes and the page stays; the last keeps the height of 90, so
    // that the top alone differs.
    const struct {
        const char* name;
        std::function<void()> change;
        bool drops;
    } cases[] = {
        {"control moved", [&] { shape->SetBounds(shape->GetLeft() + 5, 10, 50, 50); }, true},
        {"control resized", [&] { shape->SetBounds(shape->GetLeft(), 10, 50, 60); }, true},
        {"control set to where it is", [&] { shape->SetBounds(shape->GetLeft(), 10, 50, 60); }, false},
        {"band resized", [&] { detail_->SetBounds(detail_->GetLeft(), detail_->GetTop(), detail_->GetWidth(), 90); },
         true},
        {"band moved", [&] { detail_->SetBounds(detail_->GetLeft(), detail_->GetTop() + 7, detail_->GetWidth(), 90); },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Painting first makes the report ready to drop a page again. The empty metafile set after
        // it is a mere marker whose disappearance shows the drop.
        report_->PaintTo(canvas);
        report_->DesignPage = std::make_unique<TMetafile>();
        c.change();
        EXPECT_EQ(report_->DesignPage == nullptr, c.drops);
    }

    // Without a paint since the last drop, the next one still drops a
    // page image that came meanwhile.
    shape->SetBounds(shape->GetLeft() + 1, 10, 50, 50);
    PrepareRecords(1);
    // Gives the report a real page image without a paint in between, unlike the marker used in the
    // loop.
    report_->FirstPageMessage(1);
    ASSERT_NE(report_->DesignPage, nullptr);
    shape->SetBounds(shape->GetLeft() + 1, 10, 50, 50);
    EXPECT_EQ(report_->DesignPage, nullptr);

    // A generating report keeps it.
    report_->PaintTo(canvas);
    report_->DesignPage = std::make_unique<TMetafile>();
    // With this flag off a layout change must leave the page alone. The height really goes from 90
    // to 70, so the page isn't kept merely because nothing changed.
    report_->Available = false;
    detail_->SetBounds(detail_->GetLeft(), detail_->GetTop(), detail_->GetWidth(), 70);
    EXPECT_NE(report_->DesignPage, nullptr);
    // Set back so that the fixture is torn down with the report in its usual state.
    report_->Available = true;
}

}  // namespace
}  // namespace qmx::test
