// Shapes and images on a page: the geometry each draws, in page pixels of a
// 96-dpi recording (10 mm of margin is 37.795 pixels, so a control 10
// pixels into the detail band starts at pixel 48).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "reports/engine/rp_shapes.h"
#include "report_controls_fixture.h"

namespace qmx::test {
namespace {

using ShapeControls = ReportControlsFixture;

// Prints shapes and images through a prepared report and compares the recorded page with the
// coordinates expected for each control. The tests place a control on the detail band, run one
// record with PrepareRecords and read page 1 back through PageLog. Drawing keeps the geometry
// calls for shapes, while PictureOnPage extracts the picture and clip rectangles; this helper
// writes expected rectangles in the log's own form. The resolution test prints instead and asks
// the image for its rectangle during the run.
std::string RcRpShapes(int l, int t, int r, int b) {
    return "(" + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," + std::to_string(b) + ")";
}

// Keeps geometry calls in drawing order and drops the rest, so pens and brushes do not affect the
// comparison. The space added to each name makes it match as a whole word.
std::vector<std::string> Drawing(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const std::string& l : log)
        for (const char* name : {"MoveTo", "LineTo", "Rectangle", "RoundRect", "Ellipse"})
            if (l.rfind(std::string(name) + " ", 0) == 0) out.push_back(l);
    return out;
}

TEST_F(ShapeControls, ShapesDrawTheirGeometryInTheControlsBox) {
    struct Case {
        TRpShapeType shape;
        int width, height;
        std::vector<std::string> drawn;
    };
    // The margin is added before rounding: 37.795 + 10 = 47.795, so 48. In the same way 60 gives
    // 98, 110 gives 148 and 210 gives 248.
    const int a = PagePixel(10);
    const auto mt = [](int x, int y) { return "MoveTo " + std::to_string(x) + " " + std::to_string(y); };
    const auto lt = [](int x, int y) { return "LineTo " + std::to_string(x) + " " + std::to_string(y); };
    // The vertical line runs through the middle of the box, 10 + 100 / 2 = 60, and the left
    // diagonal from top right to bottom left. The circle fills its 100 × 40 box, so it comes out
    // as an ellipse.
    const Case cases[] = {
        // Height 0: both lines on top of each other.
        {rpsTopAndBottom, 200, 0, {mt(a, a), lt(PagePixel(210), a), mt(a, a), lt(PagePixel(210), a)}},
        // Corner diameters from the width in screen pixels: 200 × 0.1, also when only 50 high.
        {rpsRoundRect, 200, 50, {"RoundRect " + RcRpShapes(a, a, PagePixel(210), PagePixel(60)) + " 20 20"}},
        {rpsVertLine, 100, 40, {mt(PagePixel(60), a), lt(PagePixel(60), PagePixel(50))}},
        {rpsLeftDiagonal, 100, 40, {mt(PagePixel(110), a), lt(a, PagePixel(50))}},
        {rpsCircle, 100, 40, {"Ellipse " + RcRpShapes(a, a, PagePixel(110), PagePixel(50))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumTypeInfo(c.shape).NameOf(c.shape));
        auto* shape = Place<TRpShape>(10, 10, c.width, c.height);
        shape->SetShape(c.shape);
        shape->SetRoundFactor(0.1f);
        PrepareRecords(1);
        EXPECT_EQ(Drawing(PageLog(1)), c.drawn);
        // Removed before the next pass, or its geometry would be printed on that page as well.
        delete shape;
    }
}

TEST_F(ShapeControls, ADisabledShapePrintsNothing) {
    auto* shape = Place<TRpShape>(10, 10, 100, 40);
    shape->SetEnabled(false);
    PrepareRecords(1);
    EXPECT_TRUE(Drawing(PageLog(1)).empty());
}

// ---- images -----------------------------------------------------------------------------

class ImageControls : public ReportControlsFixture {
protected:
    TRpImage* Image(int pictureWidth, int pictureHeight) {
        auto* image = Place<TRpImage>(10, 10, 100, 100);
        TBitmap bitmap(pictureWidth, pictureHeight);
        image->Picture().SetGraphic(&bitmap);
        return image;
    }
    // The destination rectangle of the one picture drawn on page 1, and the
    // clip rectangle set before it ("" when none).
    void PictureOnPage(std::string& dst, std::string& clip) {
        // Cleared first so that a page without a picture or clip gives "" instead of the values of
        // an earlier call. If several lines match, the last one wins.
        dst.clear();
        clip.clear();
        for (const std::string& l : PageLog(1)) {
            // The player gives the recorded intersection as a region (mode 1: and).
            if (l.rfind("SelectClipRgn (", 0) == 0) clip = l.substr(14, l.find(')') - 13);
            for (const char* name : {"StretchDIBits ", "StretchBlt "})
                if (l.rfind(name, 0) == 0) {
                    // Copies from the opening to the closing bracket, both included. For
                    // "StretchBlt (48,48,148,148)" start is 11 and the closing bracket is at 25,
                    // so 15 characters are taken.
                    const size_t start = std::strlen(name);
                    dst = l.substr(start, l.find(')') + 1 - start);
                }
        }
    }
};

TEST_F(ImageControls, PlacementsOfThePicture) {
    // These are 48 and 148, the edges of the control on the page. The smaller centred picture is
    // offset by (100 - 60) / 2 = 20 and (100 - 40) / 2 = 30. Stretching fills the box exactly
    // without keeping the proportions, and no clip is expected.
    const int a = PagePixel(10), b = PagePixel(110);
    struct Case {
        const char* name;
        int pw, ph;
        bool center, stretch;
        std::string dst, clip;
    } cases[] = {
        // 200 × 200 centred in 100 × 100: offsets (100 - 200) div 2 = -50, clipped to the control.
        {"centred, larger", 200, 200, true, false, RcRpShapes(a - 50, a - 50, a + 150, a + 150), RcRpShapes(a, a, b, b)},
        {"centred, smaller", 60, 40, true, false, RcRpShapes(a + 20, a + 30, a + 80, a + 70), RcRpShapes(a, a, b, b)},
        {"natural size at the top left", 60, 40, false, false, RcRpShapes(a, a, a + 60, a + 40), RcRpShapes(a, a, b, b)},
        {"stretched", 60, 40, false, true, RcRpShapes(a, a, b, b), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRpImage* image = Image(c.pw, c.ph);
        image->SetCenter(c.center);
        image->SetStretch(c.stretch);
        PrepareRecords(1);
        std::string dst, clip;
        PictureOnPage(dst, clip);
        EXPECT_EQ(dst, c.dst);
        EXPECT_EQ(clip, c.clip);
        delete image;
    }
}

TEST_F(ImageControls, NaturalSizeOnAPrinterFollowsItsResolution) {
    TRpImage* image = Image(60, 40);
    TRect seen{};
    double xFactor = 0, yFactor = 0;
    // The factors and the rectangle are taken while the band prints, so they belong to the printer
    // in use. The box of 264.583 is 100 screen pixels in tenths of a millimetre: 100 × 254 / 96.
    detail_->BeforePrint = [&](TObject&, bool&) {
        TRpPrinter& p = *image->ParentPrinter();
        xFactor = p.XFactor();
        yFactor = p.YFactor();
        seen = image->PrintedPictureRect(0, 0, 264.583, 264.583);
    };
    // The counter lives in the lambda: the first call reports a record and later ones report none,
    // so the band prints once.
    report_->OnNeedData = [n = 0](TObject&, bool& more) mutable { more = n++ == 0; };
    report_->ShowProgress = false;
    report_->Print();
    // Still 0 if BeforePrint never ran, which would leave the comparisons below without meaning.
    ASSERT_GT(xFactor, 0);
    // 60 × 40 screen pixels at 96 per inch, in the printer's pixels.
    EXPECT_EQ(seen.Right - seen.Left, RpNearest(60 * xFactor * 254 / 96));
    EXPECT_EQ(seen.Bottom - seen.Top, RpNearest(40 * yFactor * 254 / 96));
    // At 96 dpi the scaled width would be 60 again and the test could not tell scaling from none;
    // at 600 dpi, for example, it would be 375.
    EXPECT_NE(seen.Right - seen.Left, 60) << "the printer is not a 96-dpi device";
}

TEST_F(ImageControls, AutoSizeTakesThePicturesSizeButNotAnEmptyOnes) {
    auto* image = Place<TRpImage>(10, 10, 105, 105);
    image->SetAutoSize(true);
    EXPECT_EQ(image->GetWidth(), 105);
    EXPECT_EQ(image->GetHeight(), 105);
    TBitmap bitmap(30, 20);
    // Auto-size is already on, so assigning the picture must resize the control without a further
    // call.
    image->Picture().SetGraphic(&bitmap);
    EXPECT_EQ(image->GetWidth(), 30);
    EXPECT_EQ(image->GetHeight(), 20);
    EXPECT_TRUE(image->Opaque());
}

TEST_F(ImageControls, AnEmptyPictureDrawsNothing) {
    // No graphic is assigned, so the control prints with an empty picture.
    Place<TRpImage>(10, 10, 100, 100);
    PrepareRecords(1);
    std::string dst, clip;
    PictureOnPage(dst, clip);
    EXPECT_EQ(dst, "");
}

}  // namespace
}  // namespace qmx::test
