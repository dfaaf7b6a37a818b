#include "platform/graphics/png_image_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "test_util/gui_test_env.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"

namespace qmx {
namespace {

// A w × h picture of one ARGB value.
std::unique_ptr<TBitmap> Solid(int w, int h, uint32_t argb) {
    auto b = std::make_unique<TBitmap>(0, 0, pf32bit);
    b->AlphaFormat = afDefined;
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, argb);
    b->FromArgb(w, h, px);
    return b;
}

uint32_t PixelOf(const TPngImageList& list, int index, int x, int y) {
    const TBitmap* b = list.PngImages().GetItem(index)->PngImage();
    return b->ToArgb()[static_cast<size_t>(y) * b->GetWidth() + x];
}

class PngImageListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
};

TEST_F(PngImageListTest, ItemsAreNamedByIndexAndOutOfRangeLookupsGiveNothing) {
    TPngImageList list(nullptr);
    EXPECT_EQ(list.AddPngImage(nullptr), -1);
    EXPECT_EQ(list.AddPngImage(Solid(2, 2, 0xFFFF0000u).get(), clWindow), 0);
    EXPECT_EQ(list.AddPngImage(Solid(2, 2, 0xFF00FF00u).get()), 1);
    EXPECT_EQ(list.PngImages().GetItem(0)->Name, "PngImage0");
    EXPECT_EQ(list.PngImages().GetItem(1)->Name, "PngImage1");
    EXPECT_EQ(list.PngImages().GetItem(0)->GetBackground(), clWindow);
    EXPECT_EQ(list.PngImages().GetItem(-1), nullptr);
    EXPECT_EQ(list.PngImages().GetItem(2), nullptr);
}

TEST_F(PngImageListTest, InsertMoveDeleteKeepTheOrderAndIgnoreBadIndexes) {
    TPngImageList list(nullptr);
    int changes = 0;
    list.OnChange = [&](TPngImageList&) { ++changes; };
    list.AddPngImage(Solid(1, 1, 0xFF0000FFu).get());  // A
    list.AddPngImage(Solid(1, 1, 0xFF00FF00u).get());  // B
    list.InsertPngImage(1, Solid(1, 1, 0xFFFF0000u).get());  // A C B
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(PixelOf(list, 1, 0, 0), 0xFFFF0000u);
    EXPECT_GT(changes, 0);

    list.Move(0, 2);  // C B A
    EXPECT_EQ(PixelOf(list, 0, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelOf(list, 1, 0, 0), 0xFF00FF00u);
    EXPECT_EQ(PixelOf(list, 2, 0, 0), 0xFF0000FFu);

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
        TPngImageList list(nullptr);
        list.SetWidth(4);
        list.SetHeight(4);
        list.SetPngOptions(c.options);
        list.AddPngImage(Solid(4, 4, 0xFFFF0000u).get());
        TImageCanvas canvas(10, 10);
        canvas.Brush().SetColor(kColorWhite);
        canvas.FillRect(Rect(0, 0, 10, 10));
        list.Draw(canvas, 3, 2, 0, c.enabled);
        EXPECT_EQ(canvas.GetPixel(3, 2), c.expected);
        EXPECT_EQ(canvas.GetPixel(6, 5), c.expected);
        EXPECT_EQ(canvas.GetPixel(2, 2), kColorWhite);  // outside the cell
        EXPECT_EQ(canvas.GetPixel(7, 6), kColorWhite);
        EXPECT_EQ(canvas.CountPixels(c.expected), c.expected == kColorWhite ? 100 : 16);
    }
}

TEST_F(PngImageListTest, TransparentPixelsKeepTheCanvasAndMissingItemsDrawNothing) {
    TPngImageList list(nullptr);
    list.SetWidth(2);
    list.SetHeight(1);
    auto pic = std::make_unique<TBitmap>(0, 0, pf32bit);
    pic->AlphaFormat = afDefined;
    const std::vector<uint32_t> px = {0x00FF0000u, 0x800000FFu};  // clear; half blue
    pic->FromArgb(2, 1, px);
    list.AddPngImage(pic.get());
    TImageCanvas canvas(4, 4);
    canvas.Brush().SetColor(RGB(0, 255, 0));
    canvas.FillRect(Rect(0, 0, 4, 4));
    list.Draw(canvas, 0, 0, 0, true);
    list.Draw(canvas, 0, 1, 7, true);
    list.Draw(canvas, 0, 1, -1, false);
    EXPECT_EQ(canvas.GetPixel(0, 0), RGB(0, 255, 0));
    // (255·128 + 0·127 + 127) / 255 = 128 for blue; green keeps 127
    EXPECT_EQ(canvas.GetPixel(1, 0), RGB(0, 127, 128));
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
    const std::vector<uint32_t> px = {0xFFFF0000u, 0x80123456u, 0x00000000u,
                                      0x01ABCDEFu, 0xFF00FF00u, 0xC0FFFFFFu};
    pic->FromArgb(3, 2, px);
    list.AddPngImage(pic.get(), clWindow);
    list.AddPngImage(Solid(3, 2, 0xFF0000FFu).get());
    list.PngImages().GetItem(1)->Name = "button-cancel1";

    TMemoryStream s;
    WriteComponentToStream(list, s);
    const std::string text = ObjectBinaryToText(s.DataString());
    EXPECT_NE(text.find("PngImage.Data"), std::string::npos) << text;
    EXPECT_NE(text.find("89504E470D0A1A0A"), std::string::npos) << text;  // the PNG signature
    EXPECT_NE(text.find("Background = clWindow"), std::string::npos) << text;
    EXPECT_NE(text.find("Background = clNone"), std::string::npos) << text;
    EXPECT_NE(text.find("PngOptions = [pngGrayscaleOnDisabled]"), std::string::npos) << text;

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
    ASSERT_EQ(back.size(), px.size());
    for (size_t i = 0; i < px.size(); ++i) {
        if ((px[i] >> 24) == 0) EXPECT_EQ(back[i] >> 24, 0u) << i;
        else EXPECT_EQ(back[i], px[i]) << i;
    }
    EXPECT_EQ(PixelOf(copy, 1, 2, 1), 0xFF0000FFu);
}

// A stored list as forms hold it; the PNG bytes were written by a separate
// encoder (Python's zlib, RGBA pixels red/255 and blue/128).
TEST_F(PngImageListTest, ReadsAStoredFormWithForeignPngData) {
    TClassRegistry registry;
    registry.Register<TPngImageList>();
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
    s.WriteBytes(ObjectTextToBinary(text));
    s.SetPosition(0);
    TPngImageList list(nullptr);
    ReadComponentFromStream(s, registry, &list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.PngImages().GetItem(0)->Name, "button-ok1");
    EXPECT_EQ(list.PngImages().GetItem(0)->GetBackground(), clWindow);
    EXPECT_EQ(PixelOf(list, 0, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelOf(list, 0, 1, 0), 0x800000FFu);
}

TEST_F(PngImageListTest, DamagedPngDataIsAReadError) {
    TClassRegistry registry;
    registry.Register<TPngImageList>();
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
    EXPECT_ANY_THROW(ReadComponentFromStream(s, registry, &list));
}

}  // namespace
}  // namespace qmx
