// The picture bundle: registered by its absolute path on first use (tried
// again after a failure), bitmaps and raw-data pictures kept apart, missing
// names reported to the caller, no bundle no message; and the darkened
// patch behind the intro text. The bundle is made here with the resource
// compiler from a BMP and a PNG the test writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/picture_library.h"
#include "test_util/gui_test_env.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

struct PictureLibrary : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("qmx_pictures_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Bundle() const { return (dir / kPictureBundleName).string(); }
    // A bundle with a 7 x 5 red bitmap "logo" and a 3 x 4 green PNG "panel".
    void MakeBundle() {
        TBitmap red(7, 5, pf24bit);
        red.Canvas().Brush().SetColor(0x0000FF);
        red.Canvas().FillRect(TRect{0, 0, 7, 5});
        red.SaveToFile((dir / "logo.bmp").string());
        TBitmap green(3, 4, pf24bit);
        green.Canvas().Brush().SetColor(0x00FF00);
        green.Canvas().FillRect(TRect{0, 0, 3, 4});
        TPicture png;
        png.Bitmap().Assign(green);
        png.SaveToFile((dir / "panel.png").string());
        std::ofstream((dir / "b.qrc").string()) << "<RCC><qresource prefix=\"/bitmap\">"
                                                   "<file alias=\"logo\">logo.bmp</file></qresource>"
                                                   "<qresource prefix=\"/rcdata\">"
                                                   "<file alias=\"panel\">panel.png</file></qresource></RCC>";
        const auto r = test::RunCommand(std::string(QMX_RCC) + " --binary -o '" + Bundle() + "' '" +
                                        (dir / "b.qrc").string() + "' 2>&1");
        ASSERT_EQ(r.ExitCode, 0) << r.Out;
    }
};

TEST_F(PictureLibrary, NoBundleNoPictureNoMessageAndTriedAgain) {
    TPictureLibrary library(Bundle());
    TPicture picture;
    EXPECT_FALSE(library.LoadBitmap(picture, "logo"));
    EXPECT_FALSE(library.LoadData(picture, "panel"));
    EXPECT_EQ(picture.GetGraphic(), nullptr);
    EXPECT_FALSE(library.Loaded());
    MakeBundle();
    EXPECT_TRUE(library.LoadBitmap(picture, "logo"));
    EXPECT_TRUE(library.Loaded());
}

TEST_F(PictureLibrary, KindsApartAndMissingNamesReported) {
    MakeBundle();
    TPictureLibrary library(Bundle());
    TPicture logo, panel;
    ASSERT_TRUE(library.LoadBitmap(logo, "logo"));
    EXPECT_EQ(logo.GetWidth(), 7);
    EXPECT_EQ(logo.GetHeight(), 5);
    EXPECT_EQ(logo.Bitmap().GetPixel(3, 2) & 0xFFFFFF, 0x0000FFu);
    ASSERT_TRUE(library.LoadData(panel, "panel"));
    EXPECT_EQ(panel.GetWidth(), 3);
    EXPECT_EQ(panel.GetHeight(), 4);
    TPicture other;
    EXPECT_THROW(library.LoadData(other, "logo"), EResNotFound);
    EXPECT_THROW(library.LoadBitmap(other, "panel"), EResNotFound);
    EXPECT_THROW(library.LoadBitmap(other, "wstep"), EResNotFound);
    EXPECT_THROW(library.LoadBitmap(other, ""), EResNotFound);
}

TEST_F(PictureLibrary, ReleasedAtCloseAndUsableAgain) {
    MakeBundle();
    TPictureLibrary library(Bundle());
    TPicture picture;
    ASSERT_TRUE(library.LoadBitmap(picture, "logo"));
    library.Release();
    EXPECT_FALSE(library.Loaded());
    // The file is no longer held: it can be replaced.
    fs::remove(Bundle());
    EXPECT_FALSE(library.LoadBitmap(picture, "logo"));
    MakeBundle();
    EXPECT_TRUE(library.LoadBitmap(picture, "logo"));
}

// Halving to even, as the worked examples give it: 255 -> 128, 253 -> 126,
// 3 -> 2, 1 -> 0; alpha and the pixels outside the patch unchanged.
TEST(DarkenPatch, HalvesToEvenInsideThePatchOnly) {
    test::EnsureGuiSession();
    TBitmap b;
    b.FromArgb(3, 2,
               std::vector<uint32_t>{0xFFFFFD03u, 0xFF010203u, 0xFF0A0B0Cu,  //
                                     0xFFFFFFFFu, 0xFF020406u, 0xFF808080u});
    EXPECT_EQ(DarkenPatch(b, 0, 0, 2, 1), 2);
    const std::vector<uint32_t> px = b.ToArgb();
    EXPECT_EQ(px[0], 0xFF807E02u);
    EXPECT_EQ(px[1], 0xFF000102u);
    EXPECT_EQ(px[2], 0xFF0A0B0Cu);
    EXPECT_EQ(px[3], 0xFFFFFFFFu);
}

TEST(DarkenPatch, ClippedToTheBitmap) {
    test::EnsureGuiSession();
    struct TCase {
        int left, top, width, height, changed;
    };
    const TCase cases[] = {
        {-5, -5, 7, 6, 2},  // only (0..1, 0) lies on it
        {2, 1, 100, 100, 1},  // the corner pixel
        {3, 0, 5, 5, 0},  // right of it
        {0, 0, 0, 2, 0},  // no width
        {0, 0, 2, -4, 0},  // negative height
        {-2147483000, 0, 10, 2, 0},
    };
    for (const TCase& c : cases) {
        TBitmap b;
        b.FromArgb(3, 2, std::vector<uint32_t>(6, 0xFFFFFFFFu));
        EXPECT_EQ(DarkenPatch(b, c.left, c.top, c.width, c.height), c.changed) << c.left << "," << c.top;
    }
}

}  // namespace
}  // namespace qmx
