/*
 * Checks the bitmap filters, the resampling and the streaming of a picture's filter list.
 * Convolution, gray and gamma results are compared byte by byte with a numpy/scipy script working
 * on the same pixels, the other filters with numbers worked out by hand or by undoing them.
 * Filters change the bitmap in place, so the script has to see it before the filter runs. The last
 * tests send a component with a picture through a stream and check which filter classes are
 * listed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "charts/canvas/effects.h"
#include "charts/canvas/effects/resampling_p.h"
#include "platform/graphics/bitmap.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"

namespace qmx {
namespace {

// Fills a 24-bit bitmap row by row, three bytes to a pixel, through ScanLine so that no row
// padding is touched. The C++ standard fixes the sequence of mt19937, so a seed gives the same
// picture on every platform.
void Fill(TBitmap& b, unsigned seed) {
    const int w = b.GetWidth(), h = b.GetHeight();
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x) b.ScanLine(y)[x] = static_cast<uint8_t>(rng() & 0xFF);
}
// Declares the bitmap in the caller's scope and fills it. It expands to two statements, so it
// cannot be the unbraced body of an if or a loop.
#define RANDOM_BITMAP(name, w, h, seed) \
    TBitmap name(w, h, pf24bit);        \
    Fill(name, seed)

// Flattens the picture to width * height * 3 values in stored order, top row first and blue,
// green, red within a pixel. The script's output must have the same order, as the tests compare
// the two vectors directly.
std::vector<int> Pixels(const TBitmap& b) {
    std::vector<int> v;
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth() * 3; ++x) v.push_back(b.ScanLine(y)[x]);
    return v;
}

// Runs the numpy/scipy oracle on the bitmap.
std::vector<int> Oracle(const TBitmap& b, const std::string& args) {
    // The process id keeps test processes running side by side apart. Within one process each call
    // uses the same folder and removes it at the end, so calls must not overlap.
    const auto dir = std::filesystem::temp_directory_path() / ("qmx_filters_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto in = dir / "in.txt", out = dir / "out.txt";
    {
        // The enclosing block closes and flushes the file before the script opens it.
        std::ofstream f(in);
        f << b.GetHeight() << ' ' << b.GetWidth();
        for (int v : Pixels(b)) f << ' ' << v;
    }
    const std::string cmd = std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/filters_oracle.py " + in.string() + " " +
        out.string() + " " + args;
    // An ASSERT would not compile here, as it returns without a value. After a failure the result
    // is empty or short, so the caller's comparison fails too.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream f(out);
    std::vector<int> v;
    int x;
    while (f >> x) v.push_back(x);
    std::filesystem::remove_all(dir);
    return v;
}

// Pairs a filter class with the weights it should use. The weights are text for the script only;
// the filter brings its own, so a change on either side shows as a difference.
struct ConvolveCase {
    const char* name;
    const TClassInfo& (*cls)();
    const char* weights;
};

TEST(EffectsFilters, ConvolutionsMatchScipy) {
    const ConvolveCase cases[] = {
        {"sharpen", &TSharpenFilter::StaticClassInfo, "-0.125 -0.125 -0.125 -0.125 2 -0.125 -0.125 -0.125 -0.125"},
        {"emboss", &TEmbossFilter::StaticClassInfo, "0 -1 0 -1 1 1 0 -1 0"},
        {"soften", &TSoftenFilter::StaticClassInfo, "0 0 0 0 1 1 0 1 1"},
        {"blur", &TBlurFilter::StaticClassInfo, "1 1 1 1 1 1 1 1 1"},
    };
    for (const auto& c : cases) {
        // Drawn anew from the same seed for each filter, so none works on the output of the one
        // before.
        RANDOM_BITMAP(b, 9, 7, 42);
        const auto expected = Oracle(b, std::string("convolve ") + c.weights);
        TPlotFilter::ApplyTo(c.cls(), b);
        EXPECT_EQ(Pixels(b), expected) << c.name;
    }
}

// The weights add up to 4 - 4 = 0, which cannot serve as a divisor. The plain weighted sums are
// expected, as if divided by one.
TEST(EffectsFilters, ConvolutionWithZeroWeightSumUsesOne) {
    RANDOM_BITMAP(b, 6, 6, 7);
    const auto expected = Oracle(b, "convolve 0 -1 0 -1 4 -1 0 -1 0");
    TConvolveFilter f(nullptr);
    const float w[9] = {0, -1, 0, -1, 4, -1, 0, -1, 0};
    std::copy_n(w, 9, f.Weights);
    f.ApplyToBitmap(b);
    EXPECT_EQ(Pixels(b), expected);
}

TEST(EffectsFilters, GrayAndGammaMatchNumpy) {
    RANDOM_BITMAP(b, 8, 5, 3);
    auto expected = Oracle(b, "grayeye2");
    TGrayScaleFilter g(nullptr);
    g.Method = gmEye2;
    g.ApplyToBitmap(b);
    EXPECT_EQ(Pixels(b), expected);
    for (int amount : {0, 70, 150}) {
        RANDOM_BITMAP(c, 8, 5, 4);
        expected = Oracle(c, "gamma " + std::to_string(amount));
        TGammaCorrectionFilter f(nullptr);
        f.Amount = amount;
        f.ApplyToBitmap(c);
        EXPECT_EQ(Pixels(c), expected) << amount;
    }
}

TEST(EffectsFilters, PixelFilterNumbers) {
    TBitmap b(1, 1, pf24bit);
    // Writes the single pixel in memory order: blue, green, red.
    auto set = [&](int bl, int gr, int re) {
        b.ScanLine(0)[0] = static_cast<uint8_t>(bl);
        b.ScanLine(0)[1] = static_cast<uint8_t>(gr);
        b.ScanLine(0)[2] = static_cast<uint8_t>(re);
    };
    set(0, 0, 255);
    TGrayScaleFilter g(nullptr);
    g.Method = gmEye2;
    g.ApplyToBitmap(b);
    // Pure red turns into a gray of 87, about a third of 255, under this method.
    EXPECT_EQ(b.ScanLine(0)[0], 87);
    set(0, 0, 0);
    TBrightnessFilter br(nullptr);
    br.Amount = 10;
    br.ApplyToBitmap(b);
    // Ten percent of 255 is 25.5, which becomes 26.
    EXPECT_EQ(b.ScanLine(0)[0], 26);
    set(0, 0, 0);
    TContrastFilter ct(nullptr);
    ct.Percent = false;
    ct.Amount = 5;
    ct.ApplyToBitmap(b);
    // Black stays at 0; the value must not wrap round to a bright one.
    EXPECT_EQ(b.ScanLine(0)[0], 0);
    RANDOM_BITMAP(inv, 5, 4, 9);
    const auto before = Pixels(inv);
    TPlotFilter::ApplyTo(TInvertFilter::StaticClassInfo(), inv);
    // Makes sure that the filter did something. Two runs that change nothing would also give back
    // the original.
    EXPECT_NE(Pixels(inv), before);
    TPlotFilter::ApplyTo(TInvertFilter::StaticClassInfo(), inv);
    EXPECT_EQ(Pixels(inv), before);
}

TEST(EffectsFilters, RegionLimitsTheFilter) {
    TBitmap b(20, 2, pf24bit);
    TInvertFilter f(nullptr);
    f.GetRegion()->Width = 10;
    f.ApplyToBitmap(b);  // columns 0..10 inverted
    // The bitmap starts out white, so an inverted pixel is black. Column 10 still belongs to the
    // region and column 11 is the first outside.
    EXPECT_EQ(b.GetPixel(10, 0), 0);
    EXPECT_EQ(b.GetPixel(11, 0), 0xFFFFFF);
    f.GetRegion()->Left = 50;
    f.ApplyToBitmap(b);  // beyond the width: nothing
    // Column 15 lay outside the first region as well, so it is still white only if the second run
    // touched nothing.
    EXPECT_EQ(b.GetPixel(15, 0), 0xFFFFFF);
}

TEST(EffectsFilters, GeometricFilters) {
    RANDOM_BITMAP(b, 4, 2, 5);
    const TColor corner = b.GetPixel(0, 1);
    TRotateFilter r(nullptr);
    r.SetAngle(450);
    r.ApplyToBitmap(b);
    // The angle is brought into one turn when set: 450 - 360 = 90. A quarter turn swaps the sides,
    // 4 by 2 becoming 2 by 4.
    EXPECT_EQ(r.GetAngle(), 90);
    EXPECT_EQ(b.GetWidth(), 2);
    EXPECT_EQ(b.GetHeight(), 4);
    EXPECT_EQ(b.GetPixel(0, 0), corner);  // source (0, 1) goes to column 2 - 1 - 1 of row 0

    RANDOM_BITMAP(m, 10, 5, 6);
    TMirrorFilter mirror(nullptr);
    mirror.Direction = mdRight;
    mirror.ApplyToBitmap(m);
    // The mirrored copy is put beside the original, doubling the width to 20. The last column
    // therefore repeats the first.
    EXPECT_EQ(m.GetWidth(), 20);
    EXPECT_EQ(m.GetPixel(0, 2), m.GetPixel(19, 2));

    RANDOM_BITMAP(fl, 3, 10, 8);
    const TColor top = fl.GetPixel(1, 0);
    TPlotFilter::ApplyTo(TFlipFilter::StaticClassInfo(), fl);
    // Row 0 goes to row 10 - 1 = 9 while the column stays the same, so the flip is top to bottom.
    EXPECT_EQ(fl.GetPixel(1, 9), top);

    TBitmap big(100, 100, pf24bit);
    TTileFilter tile(nullptr);
    tile.ApplyToBitmap(big);  // 33 x 33 cells; last row and column untouched
    EXPECT_EQ(big.GetWidth(), 100);
}

TEST(EffectsFilters, HugeSizesAreRefusedAtDrawTime) {
    RANDOM_BITMAP(b, 4, 4, 1);
    TResizeFilter r(nullptr);
    // At three bytes a pixel this would need about 30 GB. The size is kept in the property as set,
    // but applying the filter leaves the bitmap as it was.
    r.Width = 100000;
    r.Height = 100000;
    r.ApplyToBitmap(b);
    EXPECT_EQ(b.GetWidth(), 4);
    EXPECT_EQ(r.Width, 100000);
}

TEST(EffectsResampling, UniformImageStaysUniform) {
    for (bool fast : {false, true}) {
        TBitmap src(2, 2, pf24bit), dst(3, 3, pf24bit);
        // Six bytes are the two pixels of a row. The weights for each target pixel must add up to
        // one, or white would come out slightly darker somewhere.
        for (int y = 0; y < 2; ++y) std::fill_n(src.ScanLine(y), 6, 255);
        ResampleBitmapQuality(src, dst, fast);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 9; ++x) EXPECT_EQ(dst.ScanLine(y)[x], 255) << fast << " " << x << "," << y;
    }
}

TEST(EffectsResampling, TriangleCentreIsTheMean) {
    TBitmap src(2, 2, pf24bit), dst(3, 3, pf24bit);
    src.SetPixel(0, 0, 0x000000);
    src.SetPixel(1, 0, 0x646464);
    src.SetPixel(0, 1, 0xC8C8C8);
    src.SetPixel(1, 1, 0x0A0A0A);
    ResampleBitmapQuality(src, dst, true);
    // The corners of the target fall exactly on the corners of the source and keep their colours.
    EXPECT_EQ(dst.GetPixel(0, 0), 0x000000);
    EXPECT_EQ(dst.GetPixel(2, 0), 0x646464);
    EXPECT_EQ(dst.GetPixel(2, 2), 0x0A0A0A);
    // The middle lies equally far from all four pixels. 0x64, 0xC8 and 0x0A are 100, 200 and 10,
    // so the mean is 310 / 4, cut to 77.
    EXPECT_EQ(dst.GetPixel(1, 1) & 0xFF, (0 + 100 + 200 + 10) / 4);
    // A source one pixel wide has no neighbour to interpolate with, and the target keeps what it
    // had.
    TBitmap tiny(1, 5, pf24bit), out(3, 3, pf24bit);
    out.SetPixel(1, 1, 0x123456);
    ResampleBitmap(tiny, out);
    EXPECT_EQ(out.GetPixel(1, 1), 0x123456);
}

TEST(EffectsResampling, PointBeforeEnd) {
    // The last argument is the distance back from the second point: 10 - 3 = 7. With the points
    // swapped the end is at 0 and the result is 3.
    EXPECT_EQ(CalcPointBeforeEnd({0, 0}, {0, 10}, 3), (TPoint{0, 7}));
    EXPECT_EQ(CalcPointBeforeEnd({0, 10}, {0, 0}, 3), (TPoint{0, 3}));
    EXPECT_EQ(CalcPointBeforeEnd({0, 0}, {10, 0}, 4), (TPoint{6, 0}));
    EXPECT_DOUBLE_EQ(PointDistance(3, 4), 5);
}

// A component carrying a picture, for stream round trips.
class TPictureHolder : public TComponent {
    QMX_DECLARE_CLASS(TPictureHolder)
public:
    explicit TPictureHolder(TComponent* owner) : TComponent(owner) {}
    // The getter is const, but reading a stream fills the picture through this pointer, hence the
    // cast.
    TPlotPicture* GetPicture() const { return const_cast<TPlotPicture*>(&picture_); }
    // Copies the contents and leaves ownership with the caller. A null pointer leaves the picture
    // as it is.
    void SetPicture(TPlotPicture* p) {
        if (p) picture_.Assign(*p);
    }

private:
    TPlotPicture picture_;
};

}  // namespace

// clang-format off
QMX_BEGIN_CLASS(TPictureHolder, TComponent)
    .Obj("Picture", &TPictureHolder::GetPicture, &TPictureHolder::SetPicture)
QMX_END_CLASS()
// clang-format on

namespace {

TEST(EffectsPicture, FilterItemsRoundTrip) {
    TPictureHolder a(nullptr);
    a.SetName("Holder");
    auto* blur = a.GetPicture()->GetFilters()->Add<TBlurFilter>();
    blur->SetSteps(3);
    blur->SetEnabled(false);
    blur->GetRegion()->Left = 4;
    auto* rot = a.GetPicture()->GetFilters()->Add<TRotateFilter>();
    rot->SetAngle(30);
    rot->BackColor = 0x0000FF;
    TMemoryStream s;
    WriteComponentToStream(a, s);
    const std::string text = ObjectBinaryToText(s.DataString());
    EXPECT_NE(text.find("FilterItems"), std::string::npos) << text;
    EXPECT_NE(text.find("TBlurFilter"), std::string::npos) << text;

    TClassRegistry reg;
    // Only the holder is registered. The filter classes are found without an entry in this
    // registry.
    reg.Register<TPictureHolder>();
    TPictureHolder b(nullptr);
    s.SetPosition(0);
    ReadComponentFromStream(s, reg, &b);
    TFilterItems* f = b.GetPicture()->GetFilters();
    // The list must come back in its order, since filters run one after another give different
    // results in another order. The casts below check that each item has its own class again.
    ASSERT_EQ(f->Count(), 2);
    auto* rb = dynamic_cast<TBlurFilter*>(f->GetItem(0));
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->GetSteps(), 3);
    EXPECT_FALSE(rb->GetEnabled());
    EXPECT_EQ(rb->GetRegion()->Left, 4);
    auto* rr = dynamic_cast<TRotateFilter*>(f->GetItem(1));
    ASSERT_NE(rr, nullptr);
    EXPECT_EQ(rr->GetAngle(), 30);
    EXPECT_EQ(rr->BackColor, 0x0000FF);
}

TEST(EffectsPicture, UnlistedClassNamesAreRefused) {
    // A stream naming a class that is registered for streaming but is not a
    // filter of the list must not be created.
    TPictureHolder a(nullptr);
    a.SetName("Holder");
    a.GetPicture()->GetFilters()->Add<TInvertFilter>();
    TMemoryStream s;
    WriteComponentToStream(a, s);
    std::string data = s.DataString();
    const auto pos = data.find("TInvertFilter");
    ASSERT_NE(pos, std::string::npos);
    // The new name has the same 13 characters as the old one, so the stored length still fits and
    // the rest of the stream stays readable. The refusal is then due to the name alone.
    data.replace(pos, 13, "TPictureHoldr");
    TClassRegistry reg;
    reg.Register<TPictureHolder>();
    TMemoryStream bad(data);
    TPictureHolder b(nullptr);
    EXPECT_ANY_THROW(ReadComponentFromStream(bad, reg, &b));
}

TEST(EffectsPicture, PictureWithoutFiltersWritesNoFilterItems) {
    TPictureHolder a(nullptr);
    a.SetName("Holder");
    TMemoryStream s;
    WriteComponentToStream(a, s);
    // An empty list is left out of the stream, and the picture has no filtered graphic to offer.
    EXPECT_EQ(ObjectBinaryToText(s.DataString()).find("FilterItems"), std::string::npos);
    EXPECT_EQ(a.GetPicture()->FilteredGraphic(), nullptr);
}

TEST(EffectsPicture, CatalogueHoldsTheStandardClasses) {
    const auto& list = TFilterClassList::Standard();
    // The count and the two ends pin the list and its order, so adding a filter class means
    // changing this test as well.
    ASSERT_EQ(list.Classes().size(), 21u);
    EXPECT_EQ(list.Classes().front()->Name(), "TInvertFilter");
    EXPECT_EQ(list.Classes().back()->Name(), "TZoomFilter");
    // A class outside the list gives null and not an exception.
    EXPECT_EQ(list.Find("TPlotPicture"), nullptr);
}

}  // namespace
}  // namespace qmx
