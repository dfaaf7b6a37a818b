/*
 * Tests the PNG image list, the conversions that make PNG pictures, and how both work beside a
 * plain image list. A PNG list holds two forms of each image: the stored picture, read here with
 * PixelOf, and a native entry, read with NativeOf, which also carries the blend and grey filters
 * while the list is disabled. Many tests change one form and check that the other follows, or that
 * it waits for an update bracket to close. The list size has to be set before images are added,
 * because changing it empties the list.
 */
#include "platform/graphics/png_image_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "test_util/gui_test_env.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/components/component_stream.h"
#include "platform/graphics/imglist.h"
#include "platform/rtl/streams.h"

namespace qmx {
namespace {

// A w × h picture of one ARGB value.
std::unique_ptr<TBitmap> Solid(int w, int h, uint32_t argb) {
    // Starts at 0 × 0, as FromArgb brings the size together with the pixels.
    auto b = std::make_unique<TBitmap>(0, 0, pf32bit);
    b->AlphaFormat = afDefined;
    // The cast makes the product a size_t, so it is not computed in int.
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, argb);
    b->FromArgb(w, h, px);
    return b;
}

// Reads the stored picture, before any disabled filter. The index must name an item that has a
// picture, and x and y must lie inside it, as nothing is checked here.
uint32_t PixelOf(const TPngImageList& list, int index, int x, int y) {
    const TBitmap* b = list.PngImages().GetItem(index)->PngImage();
    return b->ToArgb()[static_cast<size_t>(y) * b->GetWidth() + x];
}

// A 24-bit picture of TColor rows (0x00BBGGRR), top-down.
std::unique_ptr<TBitmap> Picture(const std::vector<std::vector<TColor>>& rows) {
    // The width comes from the first row, so there must be at least one row and no later row may
    // be shorter.
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    auto b = std::make_unique<TBitmap>(w, h, pf24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b->SetPixel(x, y, rows[y][x]);
    return b;
}

// The alpha bytes of a picture, row by row.
std::vector<unsigned> AlphaOf(const TBitmap& b) {
    std::vector<unsigned> out;
    for (uint32_t p : b.ToArgb()) out.push_back(p >> 24);
    return out;
}

// An icon of one ARGB picture, as an icon file would bring it.
std::unique_ptr<TIcon> IconOf(int w, int h, const std::vector<uint32_t>& argb) {
    TBitmap pic(0, 0, pf32bit);
    pic.AlphaFormat = afDefined;
    pic.FromArgb(w, h, argb);
    auto icon = std::make_unique<TIcon>();
    icon->SetImage(pic);
    return icon;
}

// The native entry of a list at `index`, 0xAARRGGBB.
std::vector<uint32_t> NativeOf(const TImageList& list, int index) {
    // Goes through GetIcon to see the native entry rather than the stored picture. A missing entry
    // gives an empty vector, so a comparison fails cleanly and a test can also ask for absence.
    TIcon icon;
    if (!list.GetIcon(index, icon) || !icon.Image()) return {};
    return icon.Image()->ToArgb();
}

class PngImageListTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the session exists before a bitmap, canvas
    // or list is made.
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
};

TEST_F(PngImageListTest, ItemsAreNamedByIndexAndOutOfRangeLookupsGiveNothing) {
    TPngImageList list(nullptr);
    // A null picture is refused without using up an index: the next add still returns 0.
    EXPECT_EQ(list.AddPngImage(nullptr), -1);
    EXPECT_EQ(list.AddPngImage(Solid(2, 2, 0xFFFF0000u).get(), clWindow), 0);
    EXPECT_EQ(list.AddPngImage(Solid(2, 2, 0xFF00FF00u).get()), 1);
    EXPECT_EQ(list.PngImages().GetItem(0)->Name, "PngImage0");
    EXPECT_EQ(list.PngImages().GetItem(1)->Name, "PngImage1");
    EXPECT_EQ(list.PngImages().GetItem(0)->GetBackground(), clWindow);
    // Both ends of the range are tried: one before the first item and one past the last.
    EXPECT_EQ(list.PngImages().GetItem(-1), nullptr);
    EXPECT_EQ(list.PngImages().GetItem(2), nullptr);
}

TEST_F(PngImageListTest, InsertMoveDeleteKeepTheOrderAndIgnoreBadIndexes) {
    TPngImageList list(nullptr);
    int changes = 0;
    list.OnChange = [&](TPngImageList&) { ++changes; };
    list.AddPngImage(Solid(1, 1, 0xFF0000FFu).get());  // A
    list.AddPngImage(Solid(1, 1, 0xFF00FF00u).get());  // B
    // The new item takes index 1 and pushes B to index 2.
    list.InsertPngImage(1, Solid(1, 1, 0xFFFF0000u).get());  // A C B
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(PixelOf(list, 1, 0, 0), 0xFFFF0000u);
    // The test asks for some notification, not for an exact number per operation.
    EXPECT_GT(changes, 0);

    // The target is the index after the move: A leaves position 0, C and B close up, and A ends at
    // 2.
    list.Move(0, 2);  // C B A
    EXPECT_EQ(PixelOf(list, 0, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelOf(list, 1, 0, 0), 0xFF00FF00u);
    EXPECT_EQ(PixelOf(list, 2, 0, 0), 0xFF0000FFu);

    // Cleared so that the next check sees just the two deletes with bad indexes. They are ignored
    // without a notification, whereas a plain list throws.
    changes = 0;
    list.Delete(5);
    list.Delete(-1);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(changes, 0);
    list.Delete(1);  // C A
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(PixelOf(list, 1, 0, 0), 0xFF0000FFu);
    EXPECT_GT(changes, 0);

    list.Replace(0, Solid(1, 1, 0x80102030u).get());
    EXPECT_EQ(PixelOf(list, 0, 0, 0), 0x80102030u);
}

TEST_F(PngImageListTest, ChangingTheSizeRemovesEveryImage) {
    TPngImageList list(nullptr);
    list.AddPngImage(Solid(16, 16, 0xFFFFFFFFu).get());
    // Setting the width the list already has must keep the image. This counts on a new list being
    // 16 wide.
    list.SetWidth(16);
    EXPECT_EQ(list.Count(), 1);
    list.SetWidth(32);
    EXPECT_EQ(list.Count(), 0);
    list.AddPngImage(Solid(16, 16, 0xFFFFFFFFu).get());
    list.SetHeight(32);
    EXPECT_EQ(list.Count(), 0);
}

// Pixels drawn over a white canvas: enabled as they are, disabled through
// the blend (alpha 255 → 128) and grey (red → 76) filters.
TEST_F(PngImageListTest, DrawsEnabledAsIsAndDisabledThroughTheFilters) {
    struct Case {
        const char* what;
        unsigned options;
        bool enabled;
        TColor expected;  // at the image's pixel, over white
    };
    const Case cases[] = {
        {"enabled, options ignored", pngBlendOnDisabled | pngGrayscaleOnDisabled, true, RGB(255, 0, 0)},
        {"disabled, no options", 0, false, RGB(255, 0, 0)},
        // alpha 128: 255·128/255 + 255·127/255 on red, 0 + 127 on the others
        {"disabled, blend", pngBlendOnDisabled, false, RGB(255, 127, 127)},
        {"disabled, grey", pngGrayscaleOnDisabled, false, RGB(76, 76, 76)},
        // grey 76 at alpha 128 over white: (76·128 + 255·127 + 127) / 255 = 165
        {"disabled, both", pngBlendOnDisabled | pngGrayscaleOnDisabled, false, RGB(165, 165, 165)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new list and canvas for each case, so no options or pixels carry over.
        TPngImageList list(nullptr);
        list.SetWidth(4);
        list.SetHeight(4);
        list.SetPngOptions(c.options);
        list.AddPngImage(Solid(4, 4, 0xFFFF0000u).get());
        TImageCanvas canvas(10, 10);
        canvas.Brush().SetColor(kColorWhite);
        canvas.FillRect(Rect(0, 0, 10, 10));
        list.Draw(canvas, 3, 2, 0, c.enabled);
        // The 4 × 4 image at (3, 2) covers x 3 to 6 and y 2 to 5. These are its first and last
        // pixels; the two white checks lie just outside them.
        EXPECT_EQ(canvas.GetPixel(3, 2), c.expected);
        EXPECT_EQ(canvas.GetPixel(6, 5), c.expected);
        EXPECT_EQ(canvas.GetPixel(2, 2), kColorWhite);  // outside the cell
        EXPECT_EQ(canvas.GetPixel(7, 6), kColorWhite);
        // None of the expected colours is white, so the count is 4 × 4 = 16 in each case and also
        // rules out stray pixels.
        EXPECT_EQ(canvas.CountPixels(c.expected), c.expected == kColorWhite ? 100 : 16);
    }
}

TEST_F(PngImageListTest, TransparentPixelsKeepTheCanvasAndMissingItemsDrawNothing) {
    TPngImageList list(nullptr);
    list.SetWidth(2);
    list.SetHeight(1);
    auto pic = std::make_unique<TBitmap>(0, 0, pf32bit);
    pic->AlphaFormat = afDefined;
    // The clear pixel has red under its zero alpha, which would show on the green canvas if the
    // alpha were ignored.
    const std::vector<uint32_t> px = {0x00FF0000u, 0x800000FFu};  // clear; half blue
    pic->FromArgb(2, 1, px);
    list.AddPngImage(pic.get());
    TImageCanvas canvas(4, 4);
    canvas.Brush().SetColor(RGB(0, 255, 0));
    canvas.FillRect(Rect(0, 0, 4, 4));
    list.Draw(canvas, 0, 0, 0, true);
    // The list has one item, so 7 and -1 are both missing. They are drawn to row 1, away from the
    // real image, where a mark would lower the green count.
    list.Draw(canvas, 0, 1, 7, true);
    list.Draw(canvas, 0, 1, -1, false);
    EXPECT_EQ(canvas.GetPixel(0, 0), RGB(0, 255, 0));
    // (255·128 + 0·127 + 127) / 255 = 128 for blue; green keeps 127
    EXPECT_EQ(canvas.GetPixel(1, 0), RGB(0, 127, 128));
    // Of the 4 × 4 = 16 pixels, just the half-blue one differs from the background.
    EXPECT_EQ(canvas.CountPixels(RGB(0, 255, 0)), 15);
}

TEST_F(PngImageListTest, RoundTripsThroughTheBinaryComponentStream) {
    TClassRegistry registry;
    registry.Register<TPngImageList>();
    TPngImageList list(nullptr);
    list.SetName("PngImageList1");
    list.SetWidth(3);
    list.SetHeight(2);
    list.SetPngOptions(pngGrayscaleOnDisabled);
    auto pic = std::make_unique<TBitmap>(0, 0, pf32bit);
    pic->AlphaFormat = afDefined;
    // The alphas run over opaque, half, clear, nearly clear and three quarters. The pixel with
    // alpha 1 would lose its colour if the colours were multiplied by alpha on the way.
    const std::vector<uint32_t> px = {0xFFFF0000u, 0x80123456u, 0x00000000u, 0x01ABCDEFu, 0xFF00FF00u, 0xC0FFFFFFu};
    pic->FromArgb(3, 2, px);
    list.AddPngImage(pic.get(), clWindow);
    list.AddPngImage(Solid(3, 2, 0xFF0000FFu).get());
    // The second item gets a name of its own, so the copy shows that names are read from the
    // stream and not just made again from the index.
    list.PngImages().GetItem(1)->Name = "button-cancel1";

    TMemoryStream s;
    WriteComponentToStream(list, s);
    // The binary form is turned into text so that property names and values can be searched for.
    const std::string text = ObjectBinaryToText(s.DataString());
    EXPECT_NE(text.find("PngImage.Data"), std::string::npos) << text;
    EXPECT_NE(text.find("89504E470D0A1A0A"), std::string::npos) << text;  // the PNG signature
    EXPECT_NE(text.find("Background = clWindow"), std::string::npos) << text;
    // The second item was added without a background, which is stored as clNone.
    EXPECT_NE(text.find("Background = clNone"), std::string::npos) << text;
    EXPECT_NE(text.find("PngOptions = [pngGrayscaleOnDisabled]"), std::string::npos) << text;

    // Writing left the position at the end of the data, so reading has to start over from 0.
    s.SetPosition(0);
    TPngImageList copy(nullptr);
    ReadComponentFromStream(s, registry, &copy);
    EXPECT_EQ(copy.GetWidth(), 3);
    EXPECT_EQ(copy.GetHeight(), 2);
    EXPECT_EQ(copy.GetPngOptions(), static_cast<unsigned>(pngGrayscaleOnDisabled));
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.PngImages().GetItem(0)->Name, "PngImage0");
    EXPECT_EQ(copy.PngImages().GetItem(1)->Name, "button-cancel1");
    EXPECT_EQ(copy.PngImages().GetItem(0)->GetBackground(), clWindow);
    EXPECT_EQ(copy.PngImages().GetItem(1)->GetBackground(), clNone);
    // Fully transparent pixels may lose their colour in PNG; compare alpha there.
    const std::vector<uint32_t> back = copy.PngImages().GetItem(0)->PngImage()->ToArgb();
    // Stops the test on a wrong size, as the loop indexes both vectors by the length of px.
    ASSERT_EQ(back.size(), px.size());
    for (size_t i = 0; i < px.size(); ++i) {
        if ((px[i] >> 24) == 0) EXPECT_EQ(back[i] >> 24, 0u) << i;
        else EXPECT_EQ(back[i], px[i]) << i;
    }
    // Pixel (2, 1) is the last one of the 3 × 2 picture.
    EXPECT_EQ(PixelOf(copy, 1, 2, 1), 0xFF0000FFu);
}

// A stored list as forms hold it; the PNG bytes were written by a separate
// encoder (Python's zlib, RGBA pixels red/255 and blue/128).
TEST_F(PngImageListTest, ReadsAStoredFormWithForeignPngData) {
    TClassRegistry registry;
    registry.Register<TPngImageList>();
    // Height and Width stand before the items, in keeping with the rule that a change of size
    // removes the images already in the list.
    const std::string text =
        "object PngImageList1: TPngImageList\n"
        "  Height = 1\n"
        "  Width = 2\n"
        "  PngImages = <\n"
        "    item\n"
        "      Background = clWindow\n"
        "      Name = 'button-ok1'\n"
        "      PngImage.Data = {\n"
        "        89504E470D0A1A0A0000000D4948445200000002000000010806000000F4227F\n"
        "        8A0000000E49444154789C63F8CFC000420D000F7A037E77E97F970000000049\n"
        "        454E44AE426082}\n"
        "    end>\n"
        "end\n";
    TMemoryStream s;
    // The component reader takes the binary form, so the text is converted first and the stream is
    // then rewound.
    s.WriteBytes(ObjectTextToBinary(text));
    s.SetPosition(0);
    TPngImageList list(nullptr);
    ReadComponentFromStream(s, registry, &list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.PngImages().GetItem(0)->Name, "button-ok1");
    EXPECT_EQ(list.PngImages().GetItem(0)->GetBackground(), clWindow);
    // Exact values show that the alpha of foreign data survives, here 128 on the blue pixel, and
    // that the channels are not swapped.
    EXPECT_EQ(PixelOf(list, 0, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelOf(list, 0, 1, 0), 0x800000FFu);
}

TEST_F(PngImageListTest, DamagedPngDataIsAReadError) {
    TClassRegistry registry;
    registry.Register<TPngImageList>();
    // The data has the complete eight-byte PNG signature followed by two zero bytes, so a check of
    // the signature alone would let it pass.
    const std::string text =
        "object PngImageList1: TPngImageList\n"
        "  PngImages = <\n"
        "    item\n"
        "      PngImage.Data = {89504E470D0A1A0A0000}\n"
        "    end>\n"
        "end\n";
    TMemoryStream s;
    s.WriteBytes(ObjectTextToBinary(text));
    s.SetPosition(0);
    TPngImageList list(nullptr);
    // The kind of exception is left open; what counts is that the error reaches the caller.
    EXPECT_ANY_THROW(ReadComponentFromStream(s, registry, &list));
}

// ---- conversions into PNG pictures ----------------------------------------------

// The mask's colour gives the alpha: its low byte, the red of an RGB colour.
TEST_F(PngImageListTest, BitmapsToPngTakesTheMaskAsTheAlphaPlane) {
    auto colour = Picture({{RGB(10, 20, 30), RGB(40, 50, 60), RGB(70, 80, 90)}});
    // The third pixel has different channels, 200, 10 and 20, so its alpha tells which one is
    // used.
    auto mask = Picture({{RGB(0, 0, 0), RGB(255, 255, 255), RGB(200, 10, 20)}});
    struct Case {
        const char* what;
        const TBitmap* mask;
        bool invert;
        std::vector<unsigned> alpha;
    };
    auto narrow = Picture({{RGB(77, 1, 2)}});  // one pixel: the others lie beyond it, white
    // Inverting takes 255 − alpha, so 200 becomes 55. Pixels beyond a narrow mask count as white
    // and are opaque, the same as with no mask at all.
    const Case cases[] = {
        {"mask", mask.get(), false, {0, 255, 200}},
        {"mask inverted", mask.get(), true, {255, 0, 55}},
        {"narrow mask", narrow.get(), false, {77, 255, 255}},
        {"no mask", nullptr, false, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto png = BitmapsToPng(*colour, c.mask, c.invert);
        EXPECT_EQ(AlphaOf(*png), c.alpha);
        // The colour is compared even where the alpha is 0: the mask sets transparency and leaves
        // the colour bits alone.
        EXPECT_EQ(png->GetPixel(0, 0), RGB(10, 20, 30));
        EXPECT_EQ(png->GetPixel(2, 0), RGB(70, 80, 90));
        EXPECT_EQ(png->AlphaFormat, afDefined);
    }
}

TEST_F(PngImageListTest, GraphicToPngKeepsTransparencyOfEachKindOfPicture) {
    // Fuchsia is at the top right and bottom left, so the bottom-left rule has to clear two
    // pixels, one of them in the other row.
    auto bmp = Picture({{RGB(1, 2, 3), clFuchsia}, {clFuchsia, RGB(4, 5, 6)}});
    // Not transparent: every pixel opaque.
    EXPECT_EQ(AlphaOf(*GraphicToPng(*bmp)), (std::vector<unsigned>{255, 255, 255, 255}));
    // Transparent by the bottom-left pixel's colour.
    bmp->Transparent = true;
    EXPECT_EQ(AlphaOf(*GraphicToPng(*bmp)), (std::vector<unsigned>{255, 0, 0, 255}));
    // Transparent by a fixed colour.
    bmp->SetTransparentColor(RGB(4, 5, 6));
    // The fixed colour replaces the bottom-left rule: the fuchsia pixels become opaque again and
    // just the last pixel is cleared.
    auto fixed = GraphicToPng(*bmp);
    EXPECT_EQ(AlphaOf(*fixed), (std::vector<unsigned>{255, 255, 255, 0}));
    EXPECT_EQ(fixed->GetPixel(0, 0), RGB(1, 2, 3));
    // A PNG picture (defined alpha) as it is; an icon with its alpha.
    const std::vector<uint32_t> argb = {0x80112233u, 0x00000000u, 0xFFABCDEFu, 0x01020304u};
    EXPECT_EQ(GraphicToPng(*Solid(2, 2, 0x40FF0000u))->ToArgb(), std::vector<uint32_t>(4, 0x40FF0000u));
    EXPECT_EQ(GraphicToPng(*IconOf(2, 2, argb))->ToArgb(), argb);
}

TEST_F(PngImageListTest, MaskedBitmapOfOnlyTheMaskColourIsFullyTransparent) {
    // The edge case is a picture without a single opaque pixel, which must still come out as fully
    // transparent.
    auto all = Picture({{clFuchsia, clFuchsia}, {clFuchsia, clFuchsia}});
    EXPECT_EQ(AlphaOf(*MaskedBitmapToPng(*all, clFuchsia)), (std::vector<unsigned>{0, 0, 0, 0}));
    // This colour differs from fuchsia by one step of blue, so the mask has to match exactly.
    auto some = Picture({{clFuchsia, RGB(255, 0, 254)}});
    auto png = MaskedBitmapToPng(*some, clFuchsia);
    EXPECT_EQ(AlphaOf(*png), (std::vector<unsigned>{0, 255}));
    EXPECT_EQ(png->GetPixel(1, 0), RGB(255, 0, 254));
}

// An icon made from a picture carries its alpha, also through its file form.
TEST_F(PngImageListTest, PngToIconCarriesTheAlphaThroughTheIconFile) {
    auto png = Solid(3, 2, 0x80102030u);
    auto icon = PngToIcon(*png, clWindow);
    ASSERT_NE(icon->Image(), nullptr);
    // The half-transparent pixels come back unchanged, which shows that the background colour is
    // not mixed into them.
    EXPECT_EQ(icon->Image()->ToArgb(), png->ToArgb());
    TMemoryStream s;
    icon->SaveToStream(s);
    s.SetPosition(0);
    TIcon back;
    back.LoadFromStream(s);
    ASSERT_NE(back.Image(), nullptr);
    EXPECT_EQ(back.GetWidth(), 3);
    EXPECT_EQ(back.Image()->ToArgb(), png->ToArgb());
}

TEST_F(PngImageListTest, PngFromImageListTakesEitherKindOfList) {
    // A plain list keeps a mask: alpha becomes 255 or 0.
    TImageList plain(nullptr);
    plain.SetWidth(2);
    plain.SetHeight(1);
    auto colour = Picture({{RGB(9, 8, 7), RGB(6, 5, 4)}});
    // A plain list reads its mask the other way round from a PNG list, where white gives alpha 255
    // and so an opaque pixel.
    auto mask = Picture({{kColorWhite, kColorBlack}});  // white: transparent
    plain.Add(colour.get(), mask.get());
    TBitmap target;
    PngFromImageList(target, plain, 0);
    EXPECT_EQ(AlphaOf(target), (std::vector<unsigned>{0, 255}));
    EXPECT_EQ(target.GetPixel(1, 0), RGB(6, 5, 4));

    // A PNG list gives its picture, partial alpha and all.
    TPngImageList png(nullptr);
    // The list size is not set to 2 × 1 here; the stored picture keeps its own size, as the two
    // target pixels show.
    png.AddPngImage(Solid(2, 1, 0x7F0000FFu).get());
    PngFromImageList(target, png, 0);
    EXPECT_EQ(target.ToArgb(), std::vector<uint32_t>(2, 0x7F0000FFu));

    // No image there: the target stays as it was.
    PngFromImageList(target, png, 1);
    PngFromImageList(target, plain, -1);
    EXPECT_EQ(target.ToArgb(), std::vector<uint32_t>(2, 0x7F0000FFu));
}

// ---- the image-list operations --------------------------------------------------

// Called through a plain image-list reference, the PNG list's own versions
// run: each makes a PNG item with the alpha of its conversion.
TEST_F(PngImageListTest, AddOperationsThroughAPlainReferenceMakePngItems) {
    TPngImageList png(nullptr);
    png.SetWidth(2);
    png.SetHeight(1);
    // The calls below go through the base type, so the test fails if an operation is not
    // overridden by the PNG list.
    TImageList& list = png;
    auto colour = Picture({{RGB(200, 0, 0), RGB(0, 200, 0)}});
    auto mask = Picture({{RGB(128, 0, 0), kColorWhite}});
    auto keyed = Picture({{clFuchsia, RGB(1, 1, 1)}});
    TImageList other(nullptr);
    other.SetWidth(2);
    other.SetHeight(1);
    // Keyed on the second pixel's colour, this image has alphas 255 and 0, the reverse of the
    // fuchsia-keyed item made from the same picture.
    other.AddMasked(keyed.get(), RGB(1, 1, 1));

    EXPECT_EQ(list.Add(colour.get(), mask.get()), 0);
    EXPECT_EQ(list.AddMasked(keyed.get(), clFuchsia), 1);
    EXPECT_EQ(list.AddIcon(IconOf(2, 1, {0x40FFFFFFu, 0xC0000000u}).get()), 2);
    EXPECT_EQ(list.AddImage(&other, 0), 3);
    EXPECT_EQ(list.AddImage(&other, 1), -1);  // no such image
    // A missing colour picture or icon returns -1 and adds nothing, even when a mask is given, so
    // the count stays at four.
    EXPECT_EQ(list.Add(nullptr, mask.get()), -1);
    EXPECT_EQ(list.AddMasked(nullptr, clFuchsia), -1);
    EXPECT_EQ(list.AddIcon(nullptr), -1);
    ASSERT_EQ(list.Count(), 4);

    // One row per item: 128 and 255 are the red bytes of the mask, 0 and 255 come from the fuchsia
    // key, 0x40 and 0xC0 are the icon's own alpha, and 255 and 0 are copied from the other list.
    const std::vector<std::vector<unsigned>> alpha = {{128, 255}, {0, 255}, {0x40, 0xC0}, {255, 0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TPngImageCollectionItem* item = png.PngImages().GetItem(i);
        ASSERT_NE(item->PngImage(), nullptr);
        EXPECT_EQ(AlphaOf(*item->PngImage()), alpha[i]);
        EXPECT_EQ(item->GetBackground(), clNone);
        // The native entry in step with the picture.
        EXPECT_EQ(NativeOf(png, i), item->PngImage()->ToArgb());
    }
    EXPECT_EQ(png.PngImages().GetItem(0)->PngImage()->GetPixel(0, 0), RGB(200, 0, 0));

    // AddImages copies every picture of a list, also of this one.
    list.AddImages(&list);
    // With the list as its own source, the four images present at the call are copied once and the
    // copies are not copied again: 4 + 4 = 8.
    ASSERT_EQ(list.Count(), 8);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(AlphaOf(*png.PngImages().GetItem(4 + i)->PngImage()), alpha[i]) << i;
        EXPECT_EQ(NativeOf(png, 4 + i), NativeOf(png, i)) << i;
    }
}

TEST_F(PngImageListTest, InsertShiftsTheIndexesAndReplaceKeepsCountAndBackground) {
    TPngImageList png(nullptr);
    png.SetWidth(1);
    png.SetHeight(1);
    TImageList& list = png;
    png.AddPngImage(Solid(1, 1, 0xFF0000FFu).get(), clWindow);  // A
    png.AddPngImage(Solid(1, 1, 0xFF00FF00u).get());  // B
    list.InsertMasked(1, Picture({{clFuchsia}}).get(), clFuchsia);  // A M B
    list.Insert(0, Picture({{RGB(1, 2, 3)}}).get(), Picture({{RGB(99, 0, 0)}}).get());  // I A M B
    // The list has four items at this point, so index 4 is the end and the insert appends.
    list.InsertIcon(4, IconOf(1, 1, {0x33445566u}).get());  // I A M B C
    // A null picture is ignored without an exception, so the count checked next is five and not
    // six.
    list.Insert(1, nullptr);
    ASSERT_EQ(list.Count(), 5);
    // The mask's red byte 99 gives alpha 0x63 on the first item. The masked item keeps its fuchsia
    // bits under alpha 0.
    const std::vector<uint32_t> order = {0x63010203u, 0xFF0000FFu, 0x00FF00FFu, 0xFF00FF00u, 0x33445566u};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(PixelOf(png, i, 0, 0), order[i]) << i;
        EXPECT_EQ(NativeOf(png, i), std::vector<uint32_t>{order[i]}) << i;
    }
    // A was added at index 0 and moved to 1 by the insert; its background moved with it.
    EXPECT_EQ(png.PngImages().GetItem(1)->GetBackground(), clWindow);

    int changes = 0;
    png.OnChange = [&](TPngImageList&) { ++changes; };
    list.Replace(1, Picture({{RGB(7, 7, 7)}}).get(), Picture({{RGB(50, 0, 0)}}).get());
    // The new picture has no fuchsia pixel, so the item goes from clear to fully opaque.
    list.ReplaceMasked(2, Picture({{RGB(8, 8, 8)}}).get(), clFuchsia);
    list.ReplaceIcon(4, IconOf(1, 1, {0x00000000u}).get());
    // Exactly one notification for each replace.
    EXPECT_EQ(changes, 3);
    ASSERT_EQ(list.Count(), 5);
    // The mask's red byte 50 is 0x32.
    EXPECT_EQ(PixelOf(png, 1, 0, 0), 0x32070707u);
    EXPECT_EQ(PixelOf(png, 2, 0, 0), 0xFF080808u);
    EXPECT_EQ(PixelOf(png, 4, 0, 0) >> 24, 0u);
    EXPECT_EQ(NativeOf(png, 1), std::vector<uint32_t>{0x32070707u});
    EXPECT_EQ(png.PngImages().GetItem(1)->GetBackground(), clWindow);  // kept

    // Replacing a missing item is an error and changes nothing.
    changes = 0;
    EXPECT_THROW(list.Replace(5, Picture({{kColorBlack}}).get()), EListError);
    EXPECT_THROW(list.ReplaceMasked(-1, Picture({{kColorBlack}}).get(), clFuchsia), EListError);
    EXPECT_THROW(list.ReplaceIcon(9, IconOf(1, 1, {0xFF000000u}).get()), EListError);
    // The index is valid but the picture is null: unlike a bad index this is ignored, without an
    // exception or a notification.
    list.Replace(0, nullptr);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(PixelOf(png, 0, 0, 0), order[0]);
}

// A plain list next to a PNG list runs its own operations: the mask's white
// is transparent there, an index out of range is an error.
TEST_F(PngImageListTest, APlainListKeepsItsOwnOperations) {
    // Keeps a PNG list alive during the test, so its presence must neither change the plain list's
    // results nor change its own count.
    TPngImageList png(nullptr);
    png.AddPngImage(Solid(16, 16, 0xFFFFFFFFu).get());
    TImageList plain(nullptr);
    plain.SetWidth(2);
    plain.SetHeight(1);
    auto colour = Picture({{RGB(200, 0, 0), RGB(0, 200, 0)}});
    auto mask = Picture({{kColorWhite, kColorBlack}});
    EXPECT_EQ(plain.Add(colour.get(), mask.get()), 0);
    EXPECT_EQ(plain.AddMasked(colour.get(), RGB(0, 200, 0)), 1);
    // Inserted at the front without a mask, so it is opaque and moves the two earlier images to 1
    // and 2.
    plain.Insert(0, colour.get());
    EXPECT_EQ(plain.Count(), 3);
    EXPECT_EQ(NativeOf(plain, 0), (std::vector<uint32_t>{0xFFC80000u, 0xFF00C800u}));
    // Image 1 lost its first pixel to the white mask and image 2 its second to the green key. Both
    // keep the colour, 200 = 0xC8, under alpha 0.
    EXPECT_EQ(NativeOf(plain, 1), (std::vector<uint32_t>{0x00C80000u, 0xFF00C800u}));
    EXPECT_EQ(NativeOf(plain, 2), (std::vector<uint32_t>{0xFFC80000u, 0x0000C800u}));
    plain.Move(0, 2);
    // The unmasked image is now last, which leaves the one masked in its first pixel at index 0
    // for the drawing below.
    EXPECT_EQ(NativeOf(plain, 2), (std::vector<uint32_t>{0xFFC80000u, 0xFF00C800u}));
    // With three images, index 3 is already out of range for Replace and Delete, while Insert is
    // tried at 4. The count afterwards shows that the failed calls changed nothing.
    EXPECT_THROW(plain.Insert(4, colour.get()), EListError);
    EXPECT_THROW(plain.Replace(3, colour.get()), EListError);
    EXPECT_THROW(plain.Delete(3), EListError);
    EXPECT_EQ(plain.Count(), 3);
    EXPECT_EQ(png.Count(), 1);

    // Drawn, transparent pixels keep the canvas.
    TImageCanvas canvas(2, 1);
    canvas.Brush().SetColor(RGB(0, 0, 255));
    canvas.FillRect(Rect(0, 0, 2, 1));
    plain.Draw(canvas, 0, 0, 0);
    EXPECT_EQ(canvas.GetPixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(canvas.GetPixel(1, 0), RGB(0, 200, 0));
}

// Assigned from a plain list, a PNG list takes its size and its images as
// pictures; from a PNG list, also the pictures' alpha and how they draw.
TEST_F(PngImageListTest, AssignKeepsThePicturesAndTheNativeListOne) {
    TImageList plain(nullptr);
    plain.SetWidth(2);
    plain.SetHeight(1);
    plain.AddMasked(Picture({{clFuchsia, RGB(1, 2, 3)}}).get(), clFuchsia);
    TPngImageList png(nullptr);
    // Two images of another size are put in first, so the test sees Assign replace both the
    // contents and the size.
    png.AddPngImage(Solid(16, 16, 0xFFFFFFFFu).get());
    png.AddPngImage(Solid(16, 16, 0xFFFFFFFFu).get());
    png.Assign(plain);
    EXPECT_EQ(png.GetWidth(), 2);
    ASSERT_EQ(png.Count(), 1);
    EXPECT_EQ(png.PngImages().GetItem(0)->PngImage()->ToArgb(), (std::vector<uint32_t>{0x00FF00FFu, 0xFF010203u}));
    EXPECT_EQ(NativeOf(png, 0), (std::vector<uint32_t>{0x00FF00FFu, 0xFF010203u}));
    // The second native entry has to go along with its item; a leftover would put the two forms
    // out of step.
    EXPECT_TRUE(NativeOf(png, 1).empty());

    TPngImageList copy(nullptr);
    // No options are set on this list, so the blended alpha expected at the end relies on a new
    // list having the blend option on.
    png.SetEnabledImages(false);
    png.AddPngImage(Solid(2, 1, 0x80FF0000u).get(), clWindow);
    copy.Assign(png);
    EXPECT_EQ(copy.GetWidth(), 2);
    EXPECT_FALSE(copy.GetEnabledImages());
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.PngImages().GetItem(1)->GetBackground(), clWindow);
    // The stored picture is copied unfiltered, with its alpha still 0x80; the blend shows in the
    // native entry alone.
    EXPECT_EQ(PixelOf(copy, 1, 0, 0), 0x80FF0000u);
    EXPECT_EQ(NativeOf(copy, 1), NativeOf(png, 1));  // the blended look of a disabled list
    // The blend is applied once: 128 × 128 / 256 = 64 = 0x40. A second pass over an already
    // filtered entry would give 0x20.
    EXPECT_EQ(NativeOf(copy, 1)[0] >> 24, 0x40u);
}

// ---- the native list ------------------------------------------------------------

TEST_F(PngImageListTest, NativeListOfADisabledLookIsFilteredButDrawingEnabledIsNot) {
    TPngImageList png(nullptr);
    png.SetWidth(2);
    png.SetHeight(2);
    png.AddPngImage(Solid(2, 2, 0xFFFF0000u).get());
    png.AddPngImage(Solid(2, 2, 0x64FF0000u).get());
    png.SetPngOptions(pngBlendOnDisabled | pngGrayscaleOnDisabled);
    // Setting the options does not alter the native entries while the list is enabled.
    EXPECT_EQ(NativeOf(png, 0), std::vector<uint32_t>(4, 0xFFFF0000u));
    png.SetEnabledImages(false);
    // Blend 127: alpha 255 → 128, 100 → 50; grey 255 on red: 76 in each channel.
    EXPECT_EQ(NativeOf(png, 0), std::vector<uint32_t>(4, 0x804C4C4Cu));
    // The second picture starts with alpha 0x64 = 100, halved to 50 = 0x32.
    EXPECT_EQ(NativeOf(png, 1), std::vector<uint32_t>(4, 0x324C4C4Cu));
    TImageCanvas canvas(2, 2);
    canvas.Brush().SetColor(kColorWhite);
    canvas.FillRect(Rect(0, 0, 2, 2));
    // The enabled argument decides here, not the state of the list: the stored red is drawn
    // although the native entry is grey.
    png.Draw(canvas, 0, 0, 0, true);
    EXPECT_EQ(canvas.CountPixels(RGB(255, 0, 0)), 4);
    // New items follow the filter too.
    png.AddPngImage(Solid(2, 2, 0xFF0000FFu).get());
    // Grey of pure blue: round(0.11 × 255) = 28.
    EXPECT_EQ(NativeOf(png, 2), std::vector<uint32_t>(4, 0x801C1C1Cu));
}

TEST_F(PngImageListTest, UpdateBracketDefersTheRebuildOfTheNativeList) {
    TPngImageList png(nullptr);
    png.SetWidth(1);
    png.SetHeight(1);
    // With the blend alone the colours stay as they are, so a changed alpha shows the filter and a
    // changed colour shows a new picture.
    png.SetPngOptions(pngBlendOnDisabled);
    png.AddPngImage(Solid(1, 1, 0xFF112233u).get());
    int changes = 0;
    png.OnChange = [&](TPngImageList&) { ++changes; };

    // Brackets nest: two are opened, and the rebuild has to wait until the second one closes.
    png.BeginPngUpdate();
    png.BeginPngUpdate();
    png.SetEnabledImages(false);
    png.PngImages().GetItem(0)->SetPngImage(Solid(1, 1, 0xFF445566u).get());
    // Operations still keep the native list in step item by item.
    png.AddPngImage(Solid(1, 1, 0xFF778899u).get());
    // Item 0 still shows its old picture without the blend. The item added inside the bracket
    // already has the current look, with alpha 255 scaled to 128 = 0x80.
    EXPECT_EQ(NativeOf(png, 0), std::vector<uint32_t>{0xFF112233u});  // not rebuilt
    EXPECT_EQ(NativeOf(png, 1), std::vector<uint32_t>{0x80778899u});
    png.EndPngUpdate(true);  // inner bracket: still deferred
    EXPECT_EQ(NativeOf(png, 0), std::vector<uint32_t>{0xFF112233u});
    // Taken after the inner close, so the difference counts just the outer close, which must
    // notify exactly once however many changes it gathers.
    const int before = changes;
    png.EndPngUpdate(true);
    // The rebuild picks up both deferred changes, the new picture and the disabled blend.
    EXPECT_EQ(NativeOf(png, 0), std::vector<uint32_t>{0x80445566u});
    EXPECT_EQ(NativeOf(png, 1), std::vector<uint32_t>{0x80778899u});
    EXPECT_EQ(changes, before + 1);

    // Closed without a rebuild, the native list stays as it was.
    png.BeginPngUpdate();
    png.SetEnabledImages(true);
    // Passing false drops the deferred rebuild: the entry keeps its blended alpha although the
    // list is enabled again, until RebuildNativeList is called.
    png.EndPngUpdate(false);
    EXPECT_EQ(NativeOf(png, 0), std::vector<uint32_t>{0x80445566u});
    png.RebuildNativeList();
    EXPECT_EQ(NativeOf(png, 0), std::vector<uint32_t>{0xFF445566u});
}

}  // namespace
}  // namespace qmx
