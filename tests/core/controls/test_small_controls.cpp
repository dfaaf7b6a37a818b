// The small reusable controls as real controls: numeric readout, gradient
// progress bar, form resizer, header list box and real spin edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/controls/display_controls.h"
#include "core/controls/form_resizer_component.h"
#include "core/controls/header_listbox.h"
#include "core/language.h"
#include "core/controls/real_spin_edit.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/components/component_stream.h"
#include "test_util/gui_test_env.h"
#include "platform/graphics/recording_canvas.h"
#include "platform/controls/forms.h"
#include "platform/controls/spin_button.h"
#include "platform/rtl/streams.h"
#include "platform/components/strings.h"

namespace qmx {
namespace {

// Base fixture for the control tests. Controls are created with owner as their owner and are not
// deleted by the tests, so they live until the fixture is destroyed. That is after the locals of a
// test body are gone, which matters wherever a control has been given a pointer to such a local.
class SmallControlsTest : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureGuiSession(); }
    TComponent owner{nullptr};
};

// Columns of the canvas that hold a pixel of the colour (rows y0..y1).
std::vector<int> ColumnsWith(const TCanvas& c, TColor color, int x0, int x1, int y0, int y1) {
    // Both ranges are half-open: x1 and y1 are not looked at. Columns come out in ascending order,
    // so front() is the leftmost and back() the rightmost one. Only exact matches count; a pixel
    // blended at the edge of a letter is passed over.
    std::vector<int> xs;
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y)
            if (c.GetPixel(x, y) == color) {
                xs.push_back(x);
                // One hit is enough for a column, which keeps every column in the list at most
                // once.
                break;
            }
    return xs;
}

// ---- numeric readout ----------------------------------------------------------------

TEST_F(SmallControlsTest, DisplayShowsTheValueRoundedHalfAwayFromZero) {
    auto* d = new TDisplay(&owner);
    d->SetDecSep('.');
    d->SetPrecision(1);
    d->SetValue(2);
    // Taken after the set-up calls, so that only the requests of the changes below are compared.
    const int before = d->RepaintRequests();
    d->SetValue(2.04);  // rounds to the stored 2.0: nothing to repaint
    EXPECT_EQ(d->RepaintRequests(), before);
    EXPECT_EQ(d->DisplayedText(), "2.0");
    d->SetValue(2.25);
    EXPECT_EQ(d->RepaintRequests(), before + 1);
    // The rounded value is what is stored: 2.25 reads back as 2.3, not as the number handed in.
    EXPECT_EQ(d->GetValue(), 2.3);
    EXPECT_EQ(d->DisplayedText(), "2.3");
    d->SetValue(-2.25);
    EXPECT_EQ(d->DisplayedText(), "-2.3");
    // Precision outside 0..14 is ignored.
    d->SetPrecision(15);
    d->SetPrecision(-1);
    EXPECT_EQ(d->GetPrecision(), 1);
    // The separator affects only the text; the stored -2.3 is now written with a comma.
    d->SetDecSep(',');
    EXPECT_EQ(d->DisplayedText(), "-2,3");
}

// A reading that changes with every frame is painted at most every 40 ms:
// the first change at once, the changes within 40 ms of a paint by one paint
// at its end.
TEST(PaintPacer, PaintsAtOnceOrOnceAtTheEndOfTheInterval) {
    using A = TPaintPacer::TAction;
    TPaintPacer p;
    // Only meaningful after PaintLater, which is why it is checked just after those answers.
    int delay = -1;
    EXPECT_EQ(p.Changed(1000, delay), A::PaintNow);  // nothing painted yet
    p.Painted(1000);
    // 10 ms have passed since the paint at 1000, so 40 - 10 = 30 ms remain.
    EXPECT_EQ(p.Changed(1010, delay), A::PaintLater);
    EXPECT_EQ(delay, 30);
    // A paint is already due and will show this value too, so no second timer is wanted.
    EXPECT_EQ(p.Changed(1020, delay), A::AlreadyWaiting);
    // Reporting the paint ends the waiting and starts a new 40 ms interval at 1040.
    p.Painted(1040);
    EXPECT_EQ(p.Changed(1080, delay), A::PaintNow);  // 40 ms after the paint
    p.Painted(1080);
    // 39 ms after the paint at 1080 is still one too early, while exactly 40 ms counted as late
    // enough above.
    EXPECT_EQ(p.Changed(1119, delay), A::PaintLater);
    EXPECT_EQ(delay, 1);
    p.Painted(1120);
    // The clock now reads 120 ms before the last paint. Taken at face value that would mean a wait
    // of 40 + 120 = 160 ms, so a negative distance paints at once.
    EXPECT_EQ(p.Changed(1000, delay), A::PaintNow);  // a clock set back
}

TEST_F(SmallControlsTest, DisplayPacesItsPaintsButShowsEveryValue) {
    TManualTimerSource timers;
    // The pace clock reads this variable through the lambda, so time moves only when the test
    // assigns it.
    int64_t now = 5000;
    auto* d = new TDisplay(&owner);
    d->SetPaceClock([&] { return now; });
    d->SetTimerSource(&timers);
    d->SetDecSep('.');
    d->SetPrecision(1);
    TImageCanvas canvas(60, 12);
    // Gives the pacer its last paint, at 5000; without one the first change would be painted at
    // once and no timer would start.
    d->PaintTo(canvas);  // painted at 5000
    const int paints = d->Paints();
    const int requests = d->RepaintRequests();
    now = 5010;
    d->SetValue(1);
    d->SetValue(2);
    EXPECT_EQ(d->DisplayedText(), "2.0");
    // Each changed value counts as a request even though both share a single pending paint.
    EXPECT_EQ(d->RepaintRequests(), requests + 2);
    EXPECT_EQ(timers.ActiveCount(), 1u);  // one paint waits for the rest of the 40 ms
    // The pace clock and the timer source are separate and must be moved together: 30 ms from 5010
    // leads to 5040, the end of the interval.
    now = 5040;
    timers.Advance(30);
    EXPECT_EQ(timers.ActiveCount(), 0u);
    EXPECT_EQ(d->Paints(), paints);  // not shown: nothing to paint, nothing waits
    d->SetValue(3);
    EXPECT_EQ(timers.ActiveCount(), 0u);  // 40 ms after: at once
    // The timer source is a local of this test, while the display lives on with the fixture's
    // owner. It has to be detached before the source is destroyed.
    d->SetTimerSource(nullptr);
}

TEST_F(SmallControlsTest, DisplayShowsArcSecondsAsDegreesMinutesSeconds) {
    auto* d = new TDisplay(&owner);
    d->SetDecSep('.');
    d->SetPrecision(1);
    d->SetAngle(true);
    // 65.5 seconds are 1 minute and 5.5 seconds. Minutes and whole seconds are padded to two
    // places with blanks, and the first character is the place of the sign.
    d->SetValue(65.5);
    EXPECT_EQ(d->DisplayedText(), " 0\xC2\xB0  1'  5.5\"");
    // The sign belongs to the whole angle, so it stands before the degrees even when they are 0.
    d->SetValue(-65.5);
    EXPECT_EQ(d->DisplayedText(), "-0\xC2\xB0  1'  5.5\"");
}

TEST_F(SmallControlsTest, DisplayDrawsRightAlignedOnItsBackground) {
    auto* d = new TDisplay(&owner);
    d->SetBounds(0, 0, 200, 30);
    d->SetColor(clBlack);
    d->Font().SetColor(clYellow);
    d->Font().SetSize(12);
    d->SetDecSep('.');
    // The precision is left at its default of three decimals.
    d->SetValue(1.5);
    TImageCanvas canvas(200, 30);
    d->PaintTo(canvas);
    EXPECT_EQ(d->LastFit().FontSize, 12);  // fits: no shrinking
    const auto ink = ColumnsWith(canvas, clYellow, 0, 200, 0, 30);
    ASSERT_FALSE(ink.empty());
    // The last ink may end a few pixels short of the edge, as a glyph need not fill its full
    // width, so 190 is asked for rather than 199.
    EXPECT_GE(ink.back(), 190);  // right-aligned
    EXPECT_GT(ink.front(), 100);  // "1.500" is short
    // Two points far left of the text, near the top and the bottom, show that the background fills
    // the whole control.
    EXPECT_EQ(canvas.GetPixel(5, 5), clBlack);
    EXPECT_EQ(canvas.GetPixel(5, 28), clBlack);
}

TEST_F(SmallControlsTest, DisplayShrinksAWideTextDownToHalfTheFontSize) {
    auto* d = new TDisplay(&owner);
    // The size drops by a tenth of the starting size, here 2 points at a time: 20, 18, 16, 14, 12,
    // 10 and finally 8.
    d->Font().SetSize(20);
    d->SetDecSep('.');
    d->SetValue(12345.678);
    // Wide enough at some smaller size.
    d->SetBounds(0, 0, 80, 30);
    TImageCanvas a(80, 30);
    d->PaintTo(a);
    EXPECT_LT(d->LastFit().FontSize, 20);
    EXPECT_GE(d->LastFit().FontSize, 10);
    // A text that fits starts at or right of the left edge.
    EXPECT_GE(d->LastFit().X, 0);
    // Too narrow even at half size: cut on the left.
    d->SetBounds(0, 0, 20, 30);
    TImageCanvas b(20, 30);
    d->PaintTo(b);
    EXPECT_EQ(d->LastFit().FontSize, 8);  // the first size below half stops the loop
    // The text stays aligned to the right edge, so what does not fit sticks out on the left and X
    // turns negative.
    EXPECT_LT(d->LastFit().X, 0);
}

// ---- gradient progress bar ------------------------------------------------------------

TEST_F(SmallControlsTest, ProgressBarTextByRangeAndPercentage) {
    struct Case {
        int min, max, position;
        bool percentage;
        std::string text;
    };
    // Without percentage the number is the position itself, held within the range: 15 in 10..20
    // stays 15, though it is half way. With percentage 50 in 0..200 gives 25. The percent sign in
    // every text comes from the suffix, not from the percentage setting.
    const Case cases[] = {
        {50, 50, 50, false, "<0%>"},  // empty range
        {0, 100, 150, false, "<100%>"},  // above the range
        {0, 100, -5, false, "<0%>"},  // below it
        {0, 200, 50, true, "<25%>"},    {0, 200, 250, true, "<100%>"}, {10, 20, 15, false, "<15%>"},
    };
    // One bar serves all rows, so every row sets its range, position and mode anew and nothing
    // carries over from the row before.
    auto* bar = new TGradientProgressBar(&owner);
    bar->SetPosTextPrefix("<");
    bar->SetPosTextSuffix("%>");
    for (const Case& c : cases) {
        bar->SetMin(c.min);
        bar->SetMax(c.max);
        bar->SetPosition(c.position);
        bar->SetPercentage(c.percentage);
        EXPECT_EQ(bar->PosText(), c.text) << c.min << ".." << c.max << " @" << c.position;
    }
}

// Fixture for reading single pixels. The bar is 102 pixels long with a border of one pixel at each
// end, which leaves 100 inner pixels: a position in 0..100 equals the number of filled pixels.
// Tests that change the size, the range or the border give up this simple relation.
class ProgressPixels : public SmallControlsTest {
protected:
    void SetUp() override {
        SmallControlsTest::SetUp();
        bar = new TGradientProgressBar(&owner);
        bar->SetBounds(0, 0, 102, 12);
        // The position text would be drawn over the middle row, which is the one the tests sample.
        bar->SetShowPosText(false);
        // Blue is none of the bar's three gradient colours, so a background pixel cannot be
        // mistaken for a filled one.
        bar->SetBackgroundColor(clBlue);
    }
    // Reads the bar's own buffer, so no canvas is needed. Row 6 lies in the middle of the 12 rows,
    // clear of the upper and lower border.
    TColor At(int x, int y = 6) const { return bar->Buffer().GetPixel(x, y); }
    TGradientProgressBar* bar = nullptr;
};

TEST_F(ProgressPixels, HalfBarShowsTheFirstGradientSegmentAndBackground) {
    bar->SetPosition(50);  // inner length 100: 50 filled
    EXPECT_EQ(At(0), ColorToRGB(clBtnShadow));  // sunken border
    EXPECT_EQ(At(101), ColorToRGB(clBtnHighlight));
    // The gradient runs over all 102 pixels, border included, in two halves of 51. Pixel 0 is step
    // 1 and hidden by the border, so the first visible pixel is step 2 of 51.
    EXPECT_EQ(At(1), GradientColor(clGreen, clYellow, 2, 51));
    EXPECT_EQ(At(50), clYellow);  // end of the first half of the 102-pixel run
    // The 50 filled pixels are 1 to 50; the background takes 51 to 100.
    EXPECT_EQ(At(51), clBlue);
    EXPECT_EQ(At(100), clBlue);
    // The painted control shows the buffer.
    TImageCanvas screen(102, 12);
    bar->PaintTo(screen);
    EXPECT_EQ(screen.GetPixel(1, 6), At(1));
    EXPECT_EQ(screen.GetPixel(60, 6), clBlue);
}

TEST_F(ProgressPixels, FullBarEndsInTheThirdColour) {
    bar->SetPosition(100);
    const TColor end = At(100);
    // The second half starts at pixel 51, so pixel 100 is its step 50 of 51. Pure red would be
    // step 51, which the border covers.
    EXPECT_EQ(end, GradientColor(clYellow, clRed, 50, 51));
    EXPECT_EQ(GetRValue(end), 255);
    // Green has fallen by 49/50 of 255, that is 249.9 rounded to 250, and 5 remains.
    EXPECT_LE(GetGValue(end), 10);
    EXPECT_EQ(GetRValue(At(101)), GetRValue(ColorToRGB(clBtnHighlight)));
}

TEST_F(ProgressPixels, EmptyRangeAndOtherDirections) {
    // With Min equal to Max there is no length to divide by, and the bar has to stay empty.
    bar->SetMin(5);
    bar->SetMax(5);
    bar->SetPosition(5);
    int background = 0;
    // The comparison adds 1 for each blue pixel; the border columns 0 and 101 are left out.
    for (int x = 1; x < 101; ++x) background += At(x) == clBlue;
    EXPECT_EQ(background, 100);
    // Growing from the right: the background covers the left part.
    bar->SetMin(0);
    bar->SetMax(100);
    bar->SetDirection(TProgressDirection::pdRightToLeft);
    bar->SetPosition(25);
    // 25 filled pixels from the right are 76 to 100, so 75 is the last background pixel.
    EXPECT_EQ(At(75), clBlue);
    EXPECT_NE(At(76), clBlue);
    // The colour run is reversed along with the direction: its end lies at the right in the first
    // colour, and pixel 100 is one step short of it.
    EXPECT_EQ(At(100), GradientColor(clYellow, clGreen, 50, 51));
    // Growing upwards in a tall bar.
    bar->SetBounds(0, 0, 12, 102);
    bar->SetDirection(TProgressDirection::pdBottomToTop);
    bar->SetPosition(50);
    // In the upright bar the rows 1 to 50 are background and 51 to 100 are filled. Row 51 is step
    // 1 of the lower half and therefore exactly yellow.
    EXPECT_EQ(bar->Buffer().GetPixel(6, 50), clBlue);
    EXPECT_EQ(bar->Buffer().GetPixel(6, 51), clYellow);
    EXPECT_EQ(bar->Buffer().GetPixel(6, 100), GradientColor(clYellow, clGreen, 50, 51));
}

TEST_F(ProgressPixels, PositionChangesReuseTheBarPicture) {
    bar->SetPosition(10);
    // Nothing has asked for the picture so far; the number is kept as the base for the comparisons
    // below.
    const int builds = bar->PictureBuilds();
    bar->SetPosition(90);
    bar->SetPosition(90);
    // Neither a new position nor the same one again builds the picture: the position only decides
    // how much of it is covered by background.
    EXPECT_EQ(bar->PictureBuilds(), builds);
    // Pixel 80 is step 80 - 51 + 1 = 30 of the second half.
    EXPECT_EQ(At(80), GradientColor(clYellow, clRed, 30, 51));
    bar->SetBarColor3(clBlack);
    // The additional build belongs to the At(80) read above, which needed a picture. The new
    // colour is drawn when the buffer is next read, as the following line does.
    EXPECT_EQ(bar->PictureBuilds(), builds + 1);
    EXPECT_EQ(At(80), GradientColor(clYellow, clBlack, 30, 51));
}

// A bar on a page not shown yet is resized and set up many times while the
// page is built: it draws nothing until it is painted, and then shows what
// the last settings give.
TEST_F(ProgressPixels, ChangesOfAnUnpaintedBarDrawNothingUntilThePaint) {
    // Ends at 102, the fixture's width, so the step numbers used for the pixels below hold again.
    for (int width = 40; width <= 102; width += 2) bar->SetBounds(0, 0, width, 12);
    bar->SetBarColor3(clBlack);
    bar->SetPosition(90);
    // The third colour goes to black and back to red. Red at pixel 80 then shows that the last
    // setting counts.
    bar->SetBarColor3(clRed);
    EXPECT_EQ(bar->PictureBuilds(), 0);
    TImageCanvas screen(102, 12);
    bar->PaintTo(screen);
    // All the changes above are settled by this single build.
    EXPECT_EQ(bar->PictureBuilds(), 1);
    EXPECT_EQ(screen.GetPixel(1, 6), GradientColor(clGreen, clYellow, 2, 51));
    EXPECT_EQ(screen.GetPixel(80, 6), GradientColor(clYellow, clRed, 30, 51));
    EXPECT_EQ(screen.GetPixel(95, 6), clBlue);
    EXPECT_EQ(screen.GetPixel(0, 6), ColorToRGB(clBtnShadow));
    // What reaches the canvas has to equal the buffer in every column, borders included. The first
    // difference ends the loop and names its column.
    for (int x = 0; x < 102; ++x) ASSERT_EQ(screen.GetPixel(x, 6), At(x)) << x;
    // Painting again with nothing changed draws nothing anew.
    bar->PaintTo(screen);
    EXPECT_EQ(bar->PictureBuilds(), 1);
}

TEST_F(ProgressPixels, TwoPixelBarDrawsOneLineSegmentsInTheirStartColours) {
    // Without the border both pixels belong to the inner length; with it nothing would be left to
    // fill.
    bar->SetShowBorder(false);
    bar->SetBounds(0, 0, 2, 12);
    bar->SetPosition(100);
    // Each half of the run is one pixel long. A segment of one step shows its start colour, so the
    // second half, yellow to red, is yellow and red does not appear.
    EXPECT_EQ(At(0), clGreen);
    EXPECT_EQ(At(1), clYellow);
    bar->SetBarColorStyle(TBarColorStyle::cs1Color);
    EXPECT_EQ(At(1), clGreen);
}

TEST_F(ProgressPixels, BarBitmapIsTiledFromTheOrigin) {
    TBitmap tile(3, 2);
    // Only the first of the three tile columns is red, so red marks where a tile begins.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) tile.SetPixel(x, y, x == 0 ? clRed : clLime);
    bar->SetBarBitmap(&tile);
    bar->SetPosition(100);
    // Tiles start at the control's pixel 0, beneath the border, not at the first inner pixel: red
    // falls on multiples of 3, such as 3 and 99.
    EXPECT_EQ(At(3), clRed);
    EXPECT_EQ(At(4), clLime);
    EXPECT_EQ(At(99), clRed);
    // Pixel (4, 6) comes from tile pixel (4 mod 3, 6 mod 2) = (1, 0), the very one that is changed
    // here.
    tile.SetPixel(1, 0, clBlack);  // the bar keeps its own copy
    // A changed position has the bar composed again, while pixel 4 remains in the filled part.
    bar->SetPosition(99);
    EXPECT_EQ(At(4, 6), clLime);
}

TEST_F(SmallControlsTest, ReadoutAndBarStreamTheirPublishedProperties) {
    // Reading creates objects by the class name in the stream, so both classes have to be
    // registered first.
    TClassRegistry registry;
    registry.Register<TDisplay>();
    registry.Register<TGradientProgressBar>();
    // Writes the component and reads it into a new object. That one is made without an owner, so
    // the caller holds it in a unique_ptr.
    auto roundTrip = [&](TComponent& c) {
        TMemoryStream out;
        WriteComponentToStream(c, out);
        TMemoryStream in(out.DataString());
        return std::unique_ptr<TComponent>(ReadComponentFromStream(in, registry));
    };
    auto* d = new TDisplay(&owner);
    d->SetName("Display1");
    d->SetDecSep('.');
    d->SetPrecision(1);
    d->SetAngle(true);
    // With one decimal this is held as 3725.3, or 1 degree, 2 minutes and 5.3 seconds. Equal texts
    // mean that value, precision, separator and angle mode all came through.
    d->SetValue(3725.25);
    d->SetColor(clBlack);
    auto dr = roundTrip(*d);
    auto* d2 = dynamic_cast<TDisplay*>(dr.get());
    // A null pointer would mean that the stream produced another class; the checks below need the
    // real type.
    ASSERT_NE(d2, nullptr);
    EXPECT_EQ(d2->DisplayedText(), d->DisplayedText());
    EXPECT_EQ(d2->GetColor(), clBlack);

    auto* bar = new TGradientProgressBar(&owner);
    bar->SetName("Level");
    bar->SetBarColorStyle(TBarColorStyle::cs2Colors);
    bar->SetDirection(TProgressDirection::pdTopToBottom);
    bar->SetBarColor1(clLime);
    bar->SetPosTextSuffix("%");
    bar->SetPosition(40);
    auto br = roundTrip(*bar);
    auto* b2 = dynamic_cast<TGradientProgressBar*>(br.get());
    ASSERT_NE(b2, nullptr);
    EXPECT_EQ(b2->GetBarColorStyle(), TBarColorStyle::cs2Colors);
    EXPECT_EQ(b2->GetDirection(), TProgressDirection::pdTopToBottom);
    EXPECT_EQ(b2->GetBarColor1(), clLime);
    // Percentage is off and the prefix is empty, so the text is the position followed by the
    // suffix.
    EXPECT_EQ(b2->PosText(), "40%");
    // This property was not set before writing and has to come back with its default.
    EXPECT_EQ(b2->GetBackgroundColor(), clBtnFace);
}

// ---- form resizer ---------------------------------------------------------------------

// A control class that publishes its font, as the real ones do.
class TFontBox : public TCustomControl {
    QMX_DECLARE_CLASS(TFontBox)
public:
    using TCustomControl::TCustomControl;
};
// clang-format off
QMX_BEGIN_CLASS(TFontBox, TCustomControl)
    .Obj("Font", [](const TFontBox& b) { return &b.Font(); }, &TFontBox::SetFont)
QMX_END_CLASS()
// clang-format on

class FormResizerTest : public SmallControlsTest {
protected:
    void SetUp() override {
        SmallControlsTest::SetUp();
        form = new TCustomControl(&owner);
        form->SetBounds(0, 0, 800, 600);
        resizer = new TFormResizer(form);
        panel = new TFontBox(form);
        panel->SetParent(form);
        panel->SetBounds(100, 50, 200, 30);
        panel->Font().SetSize(10);
        inner = new TCustomControl(form);  // nested, owned by the form too
        inner->SetParent(panel);
        inner->SetBounds(10, 4, 40, 20);
        client = new TCustomControl(form);
        client->SetParent(form);
        // Its bounds follow from the alignment, so it is captured but left for its parent to
        // place.
        client->SetAlign(alClient);
    }
    TCustomControl* form = nullptr;
    TFormResizer* resizer = nullptr;
    TFontBox* panel = nullptr;
    TCustomControl* inner = nullptr;
    TCustomControl* client = nullptr;
};

TEST_F(FormResizerTest, ScalesBoundsAndFontsByTheOwnersRatios) {
    struct Case {
        int minFont, maxFont, expected;
    };
    // The font follows the height ratio: 10 * 900 / 600 = 15. A maximum of 12 cuts that to 12. In
    // the last row the minimum of 14 lies above the maximum, and the minimum wins.
    for (const Case c : {Case{8, 120, 15}, Case{8, 12, 12}, Case{14, 12, 14}}) {
        // Each row needs an owner and a resizer of its own, because a layout is captured only
        // once.
        TComponent o(nullptr);
        auto* f = new TCustomControl(&o);
        f->SetBounds(0, 0, 800, 600);
        auto* r = new TFormResizer(f);
        r->ResizeFonts = true;
        r->MinFontSize = c.minFont;
        r->MaxFontSize = c.maxFont;
        auto* box = new TFontBox(f);
        box->SetParent(f);
        box->SetBounds(100, 50, 200, 30);
        box->Font().SetSize(10);
        // The size of the owner at this moment is the base of all later ratios, so the layout has
        // to be finished before.
        r->CaptureLayout();
        f->SetBounds(0, 0, 1000, 900);
        r->ApplyResize();
        // Width ratio 1000 / 800 = 1.25, height ratio 900 / 600 = 1.5. Left is 125 and top 75; the
        // width of 250 and the height of 45 are added to them.
        EXPECT_EQ(box->BoundsRect(), (TRect{125, 75, 375, 120}));
        EXPECT_EQ(box->Font().GetSize(), c.expected) << c.minFont << "/" << c.maxFont;
    }
}

TEST_F(FormResizerTest, CapturedSizeRestoresEveryBoundExactly) {
    resizer->ResizeFonts = true;
    resizer->CaptureLayout();
    form->SetBounds(0, 0, 1000, 900);
    resizer->ApplyResize();
    // The width and height are scaled, not the right and bottom edges: 40 * 1.25 = 50 is added to
    // the rounded left of 12, and 20 * 1.5 = 30 to the top of 6.
    EXPECT_EQ(inner->BoundsRect(), (TRect{12, 6, 62, 36}));  // 12.5 rounds to even
    // These ratios come out uneven for nearly every bound. Scaling from the current bounds instead
    // of the captured ones would leave rounding errors behind on the way back.
    form->SetBounds(0, 0, 977, 613);
    resizer->ApplyResize();
    form->SetBounds(0, 0, 800, 600);
    resizer->ApplyResize();
    EXPECT_EQ(panel->BoundsRect(), (TRect{100, 50, 300, 80}));
    EXPECT_EQ(inner->BoundsRect(), (TRect{10, 4, 50, 24}));
    EXPECT_EQ(panel->Font().GetSize(), 10);
    // The client-aligned control follows its parent, not the resizer.
    EXPECT_EQ(client->BoundsRect(), (TRect{0, 0, 800, 600}));
}

TEST_F(FormResizerTest, PostResizeRunsForEveryCapturedControl) {
    resizer->CaptureLayout();
    std::vector<TControl*> seen;
    std::vector<std::pair<double, double>> ratios;
    // The ratio of the heights comes first, then that of the widths.
    resizer->OnPostResize = [&](TObject& sender, TControl* c, double hr, double wr) {
        EXPECT_EQ(&sender, resizer);
        seen.push_back(c);
        ratios.emplace_back(hr, wr);
    };
    // Deleted between capture and resize. Its place in the list stays and the callback receives a
    // null pointer for it, so a handler must check the control before using it.
    delete inner;
    form->SetBounds(0, 0, 1000, 900);
    resizer->ApplyResize();
    EXPECT_EQ(seen, (std::vector<TControl*>{panel, nullptr, client}));
    EXPECT_EQ(ratios.front(), (std::pair<double, double>{1.5, 1.25}));
}

TEST_F(FormResizerTest, EnforceMinSizeSnapsTheOwnerBackFirst) {
    // The captured size becomes the smallest size allowed.
    resizer->EnforceMinSize = true;
    resizer->CaptureLayout();
    form->SetBounds(0, 0, 1000, 900);
    resizer->ApplyResize();
    form->SetBounds(0, 0, 700, 500);
    // The owner is set back before the ratios are taken, so both are 1. Scaled by 700 / 800 the
    // panel's left edge would have moved from 100 to about 87.
    resizer->ApplyResize();
    EXPECT_EQ(form->GetWidth(), 800);
    EXPECT_EQ(form->GetHeight(), 600);
    EXPECT_EQ(panel->BoundsRect(), (TRect{100, 50, 300, 80}));
}

TEST_F(FormResizerTest, SecondCaptureAndLaterControlsChangeNothing) {
    resizer->CaptureLayout();
    // Moves the panel after its capture; the next resize has to overwrite this place.
    panel->SetBounds(0, 0, 10, 10);
    auto* late = new TCustomControl(form);
    late->SetParent(form);
    late->SetBounds(8, 8, 8, 8);
    // Has no effect: the new control is not added and the panel's moved bounds are not taken up.
    resizer->CaptureLayout();
    EXPECT_EQ(resizer->CapturedControls().size(), 3u);
    form->SetBounds(0, 0, 1600, 1200);
    resizer->ApplyResize();
    // Twice the captured 100, 50, 200 by 30, not twice the bounds set in between.
    EXPECT_EQ(panel->BoundsRect(), (TRect{200, 100, 600, 160}));
    EXPECT_EQ(late->BoundsRect(), (TRect{8, 8, 16, 16}));
}

// A control the form made and a page then took over onto another parent
// scales from its new place, as laid out for the window's size of the last
// resize; one only moved on its own parent goes back to its captured place.
// The font keeps scaling from the first capture.
TEST_F(FormResizerTest, ControlOnAnotherParentIsCapturedWhereItNowStands) {
    struct Case {
        const char* Name;
        bool NewParent;
        int MovedAtW, MovedAtH;  // the window's size when it was moved
        std::vector<std::pair<int, int>> Sizes;  // then resized to these
        TRect Expected;
        int Font;
    };
    // First row: left 300 * 1.25 = 375 and height 40 * 1.5 = 60. Third row, placed at 1000 by 900
    // and then resized to 1200 by 1200: left 300 * 1.2 = 360, top 200 * 4/3 = 267, height 53. Its
    // font is 10 * 1200 / 600 = 20, counted from the first capture and not from the move.
    const Case cases[] = {
        {"taken before any resize", true, 800, 600, {{1000, 900}}, {375, 300, 500, 360}, 15},
        {"taken before any resize, back at the first size",
         true,
         800,
         600,
         {{1000, 900}, {800, 600}},
         {300, 200, 400, 240},
         10},
        {"taken after a resize", true, 1000, 900, {{1200, 1200}}, {360, 267, 480, 320}, 20},
        {"taken after a resize, back at the first size", true, 1000, 900, {{800, 600}}, {240, 133, 320, 160}, 10},
        {"only moved on its parent", false, 800, 600, {{1000, 900}}, {125, 75, 375, 120}, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TComponent o(nullptr);
        auto* f = new TCustomControl(&o);
        f->SetBounds(0, 0, 800, 600);
        auto* r = new TFormResizer(f);
        r->ResizeFonts = true;
        r->MaxFontSize = 120;
        auto* box = new TFontBox(f);
        box->SetParent(f);
        box->SetBounds(100, 50, 200, 30);
        box->Font().SetSize(10);
        auto* page = new TCustomControl(f);
        page->SetParent(f);
        // The page always fills the form, so it stands for a parent that changes size with the
        // window.
        page->SetAlign(alClient);
        r->CaptureLayout();
        // Rows that move the box at another size need a resize before it, as the new place is
        // taken to belong to the size of the last ApplyResize.
        if (c.MovedAtW != 800 || c.MovedAtH != 600) {
            f->SetBounds(0, 0, c.MovedAtW, c.MovedAtH);
            r->ApplyResize();
        }
        // The changed parent is what makes the resizer capture the box anew. Without it the bounds
        // set on the next line are lost at the next resize.
        if (c.NewParent) box->SetParent(page);
        box->SetBounds(300, 200, 100, 40);
        for (auto [w, h] : c.Sizes) {
            f->SetBounds(0, 0, w, h);
            r->ApplyResize();
        }
        EXPECT_EQ(box->BoundsRect(), c.Expected);
        EXPECT_EQ(box->Font().GetSize(), c.Font);
    }
}

TEST_F(FormResizerTest, ConstructionNeedsAControlOwner) {
    try {
        TFormResizer r(nullptr);
        // Reached only if the constructor did not throw.
        FAIL();
    } catch (const EResizerException& e) {
        EXPECT_STREQ(e.what(), "TFormResizer created without an owner");
    }
    TComponent plain(nullptr);
    try {
        // A plain component has no bounds to scale, so being non-null is not enough for an owner.
        // When the constructor throws, the new expression gives the memory back and nothing is
        // left to delete.
        new TFormResizer(&plain);
        FAIL();
    } catch (const EResizerException& e) {
        EXPECT_STREQ(e.what(), "TFormResizer owner must be a panel or form");
    }
}

// ---- header list box ---------------------------------------------------------------------

class HeaderListboxTest : public SmallControlsTest {
protected:
    // The section edges lie at 50, 130 and 170. The three lines cover more fields than sections,
    // no delimiter at all, and an empty field in the middle.
    void SetUp() override {
        SmallControlsTest::SetUp();
        box = new THeaderListbox(&owner);
        box->SetBounds(0, 0, 300, 200);
        box->SetDelimChar('|');
        for (int w : {50, 80, 40}) box->GetSections()->Add()->SetWidth(w);
        TStrings& items = *box->GetItems();
        items.Add("a|b|c|d");
        items.Add("whole line");
        items.Add("x||z");
    }
    THeaderListbox* box = nullptr;
};

TEST_F(HeaderListboxTest, OwnerDrawCellsGetTheSectionRectanglesLessSix) {
    // In this style the cells go to OnDrawCell instead of being drawn as text.
    box->SetLBStyle(hlbOwnerDraw);
    struct Cell {
        int index, col;
        TRect rect;
    };
    std::vector<Cell> cells;
    box->OnDrawCell = [&](TObject& c, int index, int col, TRect& r, TOwnerDrawState) {
        // The sender is the outer control, although the inner list box is the one being painted.
        EXPECT_EQ(&c, box);
        cells.push_back({index, col, r});
    };
    TImageCanvas canvas(300, 200);
    box->ListBox().PaintTo(canvas);
    ASSERT_EQ(cells.size(), 9u);
    const TRect line1 = box->ListBox().ItemRect(1);
    EXPECT_EQ(cells[3].index, 1);
    EXPECT_EQ(cells[3].col, 0);
    EXPECT_EQ(cells[3].rect, (TRect{0, line1.Top, 44, line1.Bottom}));
    // The section reaches from 50 to 130; the cell ends 6 pixels before its right edge, at 124.
    EXPECT_EQ(cells[4].rect, (TRect{50, line1.Top, 124, line1.Bottom}));
    EXPECT_EQ(cells[5].rect, (TRect{130, line1.Top, 164, line1.Bottom}));
}

TEST_F(HeaderListboxTest, StandardStyleDrawsTheFieldsSplitAtTheDelimiter) {
    // Records the drawing calls instead of pixels, so the texts can be compared without regard to
    // the font.
    TRecordingDevice device(300, 200);
    TCanvas canvas(&device);
    box->ListBox().PaintTo(canvas);
    std::vector<std::string> texts;
    for (const std::string& call : device.Calls("ExtTextOut")) {
        // The text stands between the first and the last quotation mark of the recorded call.
        const size_t q = call.find('"');
        texts.push_back(call.substr(q + 1, call.rfind('"') - q - 1));
    }
    // Three cells per line; the fourth field has no section; a line without
    // a delimiter fills the first cell; two delimiters give an empty cell.
    const std::vector<std::string> expected{"a", "b", "c", "whole line", "", "", "x", "", "z"};
    // Blank cells are dropped from both lists, so it does not matter whether an empty cell causes
    // a text call.
    std::vector<std::string> nonEmptyExpected, nonEmpty;
    for (const auto& t : expected)
        if (!t.empty()) nonEmptyExpected.push_back(t);
    for (const auto& t : texts)
        if (!t.empty()) nonEmpty.push_back(t);
    EXPECT_EQ(nonEmpty, nonEmptyExpected);
}

TEST_F(HeaderListboxTest, WithoutSectionsOnlyTheBackgroundIsFilled) {
    box->GetSections()->Clear();
    box->SetLBStyle(hlbOwnerDraw);
    int cells = 0;
    box->OnDrawCell = [&](TObject&, int, int, TRect&, TOwnerDrawState) { ++cells; };
    TRecordingDevice device(300, 200);
    TCanvas canvas(&device);
    box->ListBox().PaintTo(canvas);
    EXPECT_EQ(cells, 0);
    EXPECT_TRUE(device.Calls("ExtTextOut").empty());
    // At least one fill for each of the three lines: they still have to be cleared when there are
    // no cells to draw.
    EXPECT_GE(device.Calls("FillRect").size(), 3u);
}

TEST_F(HeaderListboxTest, DraggingASectionEdgeShowsAnInvertedLineUntilTheEnd) {
    THeaderControl& header = box->Header();
    // 50 is the right edge of the first section, so this grabs the edge and does not click a
    // section.
    header.DoMouseDown(mbLeft, {}, 50, 5);
    header.DoMouseMove({ssLeft}, 70, 5);
    EXPECT_EQ(box->TrackLineX(), 69);  // section left 0 + width 70 - 1
    box->ListBox().SetColor(clWhite);
    TImageCanvas canvas(300, 200);
    box->ListBox().PaintTo(canvas);
    const int h = box->ListBox().ClientHeight();
    // Sampled near the bottom of the list, away from the text of the three lines.
    EXPECT_EQ(canvas.GetPixel(69, h - 2), clBlack);  // white inverted
    EXPECT_EQ(canvas.GetPixel(70, h - 2), clWhite);
    header.DoMouseUp(mbLeft, {}, 70, 5);
    // Zero means that no line is shown.
    EXPECT_EQ(box->TrackLineX(), 0);
    EXPECT_EQ(box->GetSections()->Items(0)->GetWidth(), 70);
    // A fresh canvas, so that the line drawn before cannot remain in the picture.
    TImageCanvas after(300, 200);
    box->ListBox().PaintTo(after);
    EXPECT_EQ(after.GetPixel(69, h - 2), clWhite);
}

TEST_F(HeaderListboxTest, InnerEventsReachTheBoxInItsCoordinates) {
    std::vector<std::string> log;
    box->OnMouseDown = [&](TObject& s, TMouseButton, TShiftState, int x, int y) {
        EXPECT_EQ(&s, box);
        log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    };
    box->OnSectionClick = [&](THeaderControl& h, THeaderSection& s) {
        EXPECT_EQ(&h, &box->Header());
        log.push_back("section " + std::to_string(s.Index()));
    };
    box->OnClick = [&](TObject& s) {
        EXPECT_EQ(&s, box);
        log.push_back("click");
    };
    const int top = box->ListBox().GetTop();
    EXPECT_EQ(top, box->Header().GetHeight());
    // The list box lies below the header, so its y of 6 has to arrive as 6 plus the header's
    // height. Events of the header itself need no shift.
    box->ListBox().DoMouseDown(mbRight, {}, 5, 6);
    // 60 lies within the second section, 50 to 130, and clear of its edges. Pressing and releasing
    // there makes one section click.
    box->Header().DoMouseDown(mbLeft, {}, 60, 3);
    box->Header().DoMouseUp(mbLeft, {}, 60, 3);
    box->SetItemIndex(1);  // from code: nothing runs
    EXPECT_EQ(box->ListBox().GetItemIndex(), 1);
    // Choosing a line as the operator does runs OnClick, unlike the assignment above. The total of
    // four entries confirms that the assignment logged nothing.
    box->ListBox().UserSelect(2);
    EXPECT_EQ(box->GetItemIndex(), 2);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "down 5," + std::to_string(6 + top));
    EXPECT_EQ(log[1], "down 60,3");
    EXPECT_EQ(log[2], "section 1");
    EXPECT_EQ(log[3], "click");
}

TEST_F(HeaderListboxTest, SectionTextsAreReachedThroughThePublishedSections) {
    // Goes by property name, without using the type of the sections, and so depends on what the
    // control publishes.
    auto* sections = dynamic_cast<TCollection*>(GetObjectProp(*box, "Sections"));
    ASSERT_NE(sections, nullptr);
    // The letter outside ASCII has to come through unchanged.
    SetStrProp(*sections->Items(1), "Text", "Odchyłka");
    EXPECT_EQ(box->GetSections()->Items(1)->GetText(), "Odchyłka");
    // Assigning sections and lines copies them.
    THeaderListbox other(nullptr);
    other.SetSections(box->GetSections());
    other.SetItems(box->GetItems());
    ASSERT_EQ(other.GetSections()->Count(), 3);
    EXPECT_EQ(other.GetSections()->Items(1)->GetText(), "Odchyłka");
    EXPECT_EQ(other.GetItems()->Get(2), "x||z");
}

TEST_F(SmallControlsTest, LanguageFileTranslatesTheHeaderSectionsOfARealHeaderListbox) {
    auto* form = new TCustomControl(&owner);
    // The names matter: they are what the entries of a language file can refer to.
    form->SetName("TestForm");
    auto* results = new THeaderListbox(form);
    results->SetName("ResultsHeaderListbox");
    for (const char* t : {"Punkt", "Odchylka"}) results->GetSections()->Add()->SetText(t);
    results->GetItems()->Add("1|2");
    TLanguage lang(std::string(QMX_TEST_DIR) + "/../lang_fixtures/forms");
    ASSERT_TRUE(lang.ApplyLanguageToForm(*form, "en"));
    // This text stays as it was while its neighbour is translated. The line in the list is data
    // and has to stay as well.
    EXPECT_EQ(results->GetSections()->Items(0)->GetText(), "Punkt");
    EXPECT_EQ(results->GetSections()->Items(1)->GetText(), "Deviation");
    EXPECT_EQ(results->GetHint(), "Results");
    EXPECT_EQ(results->GetItems()->Get(0), "1|2");
}

// ---- real spin edit ----------------------------------------------------------------------

// The locale's form of a number written with a decimal comma.
std::string Loc(std::string s) {
    // Expected texts are written with a comma, so the tests do not depend on the decimal separator
    // of the machine they run on.
    std::replace(s.begin(), s.end(), ',', LocaleFormatSettings().DecimalSeparator);
    return s;
}

class RealSpinEditTest : public SmallControlsTest {
protected:
    // Replaces the beep with a counter and counts both kinds of change apart: OnChange for any new
    // text, OnUpDownChange for steps only.
    void SetUp() override {
        SmallControlsTest::SetUp();
        edit = new TRealSpinEdit(&owner);
        edit->OnBeep = [this] { ++beeps; };
        edit->OnChange = [this](TObject&) { ++changes; };
        edit->OnUpDownChange = [this](TObject& s) {
            EXPECT_EQ(&s, edit);
            ++upDowns;
        };
    }
    // The operator types one character.
    void Type(char c) { edit->UserKeyPress(c); }
    TRealSpinEdit* edit = nullptr;
    int beeps = 0, changes = 0, upDowns = 0;
};

TEST_F(RealSpinEditTest, StartsAtZeroWithThreeDecimalsAndItsButtonPair) {
    EXPECT_EQ(edit->GetText(), "0,000");
    EXPECT_EQ(edit->GetPrecision(), 3);
    EXPECT_EQ(edit->GetIncrement(), 1.0);
    EXPECT_TRUE(edit->GetMinus());
    EXPECT_TRUE(edit->GetEditorEnabled());
    EXPECT_EQ(edit->Button().GetParent(), edit);
    // The arrows are a child control that names the edit as the control to take the focus.
    EXPECT_EQ(edit->Button().GetFocusControl(), edit);
}

TEST_F(RealSpinEditTest, ValueIsLimitedAndFormattedAndRunsOnChangeWhenTheTextChanges) {
    edit->SetMinValue(1);
    edit->SetMaxValue(10);
    edit->SetValue(12);
    EXPECT_EQ(edit->GetText(), Loc("10,000"));
    // Counts the new value alone; setting the two limits before it ran no OnChange.
    EXPECT_EQ(changes, 1);
    edit->SetValue(10);  // same text
    EXPECT_EQ(changes, 1);
    edit->SetValue(-3);
    EXPECT_EQ(edit->GetValue(), 1);
    // Equal limits: no limits.
    edit->SetMinValue(0);
    edit->SetMaxValue(0);
    edit->SetValue(-1234.5);
    EXPECT_EQ(edit->GetText(), Loc("-1234,500"));
    edit->SetPrecision(0);
    // Halves go away from zero here too: -1234.5 becomes -1235.
    EXPECT_EQ(edit->GetText(), "-1235");
    // Precisions outside the allowed range are ignored and leave the 0 in place.
    edit->SetPrecision(15);
    edit->SetPrecision(-1);
    EXPECT_EQ(edit->GetPrecision(), 0);
    // Text from code runs OnChange too.
    const int before = changes;
    // The text is kept as given and not formatted; GetValue reads the number out of it.
    edit->SetText("7");
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(edit->GetValue(), 7);
}

TEST_F(RealSpinEditTest, TextThatIsNoNumberBecomesTheMinimum) {
    edit->SetMinValue(2.5);
    edit->SetMaxValue(9);
    edit->SetText("abc");
    EXPECT_EQ(edit->GetValue(), 2.5);
    // The text too now shows the minimum, formatted with the usual decimals.
    EXPECT_EQ(edit->GetText(), Loc("2,500"));
}

TEST_F(RealSpinEditTest, StepsByIncrementFromKeysAndButtonsAlsoAtTheLimit) {
    edit->SetMinValue(1);
    edit->SetMaxValue(10);
    edit->SetIncrement(0.5);
    edit->SetValue(9);
    // The handler takes the key by reference and may change it, so it is assigned again before the
    // next use.
    uint16_t key = vk::Up;
    edit->DoKeyDown(key, {});
    EXPECT_EQ(edit->GetValue(), 9.5);
    edit->Button().DoMouseDown(mbLeft, {}, 2, 1);  // upper arrow
    edit->Button().DoMouseUp(mbLeft, {}, 2, 1);
    EXPECT_EQ(edit->GetText(), Loc("10,000"));
    edit->StepUp(*edit);  // at the limit: unchanged, still reported
    EXPECT_EQ(edit->GetValue(), 10);
    // One report each for the key, the button and the step at the limit.
    EXPECT_EQ(upDowns, 3);
    key = vk::Down;
    edit->DoKeyDown(key, {});
    // The second step down, from 9.5 to 9, this time through the button's own click.
    edit->Button().DownClick();
    EXPECT_EQ(edit->GetValue(), 9);
    EXPECT_EQ(upDowns, 5);
    // Read-only: a beep and nothing else.
    edit->SetReadOnly(true);
    edit->StepUp(*edit);
    EXPECT_EQ(edit->GetValue(), 9);
    EXPECT_EQ(upDowns, 5);
    EXPECT_EQ(beeps, 1);
}

TEST_F(RealSpinEditTest, TypedCharactersAreFiltered) {
    // Starts from an empty text, so that the result consists of typed characters only.
    edit->SetText("");
    for (char c : std::string("12") + LocaleFormatSettings().DecimalSeparator + "5") Type(c);
    EXPECT_EQ(edit->GetText(), Loc("12,5"));
    EXPECT_EQ(beeps, 0);
    // A refused character beeps and leaves the text as it is.
    Type('+');
    Type('a');
    EXPECT_EQ(beeps, 2);
    // With Minus off the sign is refused like any other character that is not allowed.
    edit->SetMinus(false);
    Type('-');
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(edit->GetText(), Loc("12,5"));
    // Always allowed, whatever they mean here.
    for (char c : {'%', '\'', '.'}) EXPECT_TRUE(edit->IsAllowedChar(static_cast<unsigned char>(c)));
    // Beyond the range of a single byte nothing is allowed.
    EXPECT_FALSE(edit->IsAllowedChar(0x100));
    // The space never types a blank.
    Type(' ');
    EXPECT_EQ(edit->GetText(), Loc("12,5"));
    EXPECT_EQ(beeps, 3);
}

TEST_F(RealSpinEditTest, WithoutTheEditorNothingIsTypedButArrowsStillStep) {
    edit->SetValue(3);
    edit->SetEditorEnabled(false);
    // A digit, the backspace and the sign: deleting is refused as well, with one beep each.
    for (char c : {'1', '\b', '-'}) Type(c);
    EXPECT_EQ(edit->GetText(), Loc("3,000"));
    EXPECT_EQ(beeps, 3);
    EXPECT_FALSE(edit->CutPasteAllowed());
    edit->Button().UpClick();
    EXPECT_EQ(edit->GetValue(), 4);
    // Being without the editor is not the same as read-only, which would stop the arrows too.
    EXPECT_FALSE(edit->GetReadOnly());
}

TEST_F(RealSpinEditTest, LeavingKeepsAnInRangeTextAndLimitsAnOutOfRangeOne) {
    edit->SetMinValue(0);
    edit->SetMaxValue(5);
    edit->SetText(Loc("2,5"));
    edit->DoExit();
    // A value within the limits keeps the text as typed; it is not filled up to 2,500.
    EXPECT_EQ(edit->GetText(), Loc("2,5"));
    edit->SetText("17");
    int exits = 0;
    // Set only after the first exit, so it counts the second one alone.
    edit->OnExit = [&](TObject&) { ++exits; };
    edit->DoExit();
    // A corrected value is written anew with all its decimals.
    EXPECT_EQ(edit->GetText(), Loc("5,000"));
    EXPECT_EQ(exits, 1);
}

TEST_F(RealSpinEditTest, ButtonPairIsPlacedAtTheRightOnEveryResize) {
    edit->Font().SetSize(6);  // keeps 24 pixels above the minimum height
    edit->SetBounds(0, 0, 100, 24);
    EXPECT_EQ(edit->GetHeight(), 24);
    // The pair ends at 94, 6 short of the width of 100, and its height is 24 - 5 = 19. The width
    // fits two thirds of the height: 38 / 3 = 12.67, rounded to 13.
    EXPECT_EQ(edit->Button().BoundsRect(), (TRect{81, 0, 94, 19}));  // 13 wide, 6 from the right
    edit->Ctl3D = false;
    edit->SetBounds(0, 0, 100, 24);
    edit->SetWidth(120);
    // Without the 3D frame the pair stands flush with the right edge, one pixel down, with a
    // height of 24 - 3 = 21.
    EXPECT_EQ(edit->Button().BoundsRect(), (TRect{106, 1, 120, 22}));  // round(42/3) = 14
    // Too low: raised to the minimum height.
    edit->SetHeight(5);
    EXPECT_GT(edit->GetHeight(), 5);
    EXPECT_EQ(edit->Button().GetHeight(), edit->GetHeight() - 3);
}

TEST_F(RealSpinEditTest, StreamedValueArrivesAfterLimitsAndPrecision) {
    const auto& props = TRealSpinEdit::StaticClassInfo().Props();
    // Position of a property in the published list, or -1 if it is not there. The comparisons need
    // it because properties are set in the order in which they are streamed.
    auto pos = [&](std::string_view name) {
        for (size_t i = 0; i < props.size(); ++i)
            if (props[i]->Name == name) return static_cast<int>(i);
        return -1;
    };
    ASSERT_GE(pos("Value"), 0);
    EXPECT_GT(pos("Value"), pos("MinValue"));
    EXPECT_GT(pos("Value"), pos("MaxValue"));
    EXPECT_GT(pos("Value"), pos("Precision"));
    EXPECT_LT(pos("MaxValue"), pos("MinValue"));

    edit->SetName("Spin1");
    // Both limits are negative, so the control's starting value of 0 lies outside them and cannot
    // pass for the value read back.
    edit->SetMinValue(-10);
    edit->SetMaxValue(-5);
    edit->SetPrecision(1);
    // With one decimal this is held as -7.3.
    edit->SetValue(-7.25);
    edit->SetIncrement(0.25);
    TMemoryStream out;
    WriteComponentToStream(*edit, out);
    TClassRegistry registry;
    registry.Register<TRealSpinEdit>();
    TMemoryStream in(out.DataString());
    std::unique_ptr<TComponent> read(ReadComponentFromStream(in, registry));
    auto* copy = dynamic_cast<TRealSpinEdit*>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetText(), Loc("-7,3"));
    EXPECT_EQ(copy->GetMinValue(), -10);
    EXPECT_EQ(copy->GetIncrement(), 0.25);
    // The text is not streamed apart from the value.
    EXPECT_EQ(ObjectBinaryToText(out.DataString()).find("Text ="), std::string::npos);
}

}  // namespace
}  // namespace qmx
