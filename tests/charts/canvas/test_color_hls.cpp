// Hue, lightness and saturation on the 0..240 scale against Python's colorsys
// (scaled to 0..240): within one step each way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "charts/canvas/canvas.h"
#include "platform/graphics/colors.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

struct Rgb {
    int r, g, b;
};

std::vector<Rgb> SampleColors() {
    std::vector<Rgb> colors = {{0, 0, 0},       {255, 255, 255}, {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                               {128, 128, 128}, {192, 192, 192}, {255, 255, 0}, {0, 128, 128}, {1, 0, 0},
                               {254, 255, 255}, {200, 100, 50},  {10, 20, 240}};
    std::mt19937 rng(4711);
    std::uniform_int_distribution<int> d(0, 255);
    for (int i = 0; i < 300; ++i) colors.push_back({d(rng), d(rng), d(rng)});
    return colors;
}

// Hue distance on the circle of 240.
int HueDistance(int a, int b) {
    const int d = std::abs(a - b) % 240;
    return std::min(d, 240 - d);
}

TEST(ColorHLS, MatchesColorsysBothWays) {
    const std::vector<Rgb> colors = SampleColors();
    std::ostringstream in;
    for (const Rgb& c : colors) in << c.r << ' ' << c.g << ' ' << c.b << '\n';
    // Per line: h l s of the colour (0..240), then r g b back from those
    // values, each as colorsys computes them.
    const std::string script =
        "import colorsys,sys\n"
        "for line in sys.stdin:\n"
        "  r,g,b=[int(v)/255 for v in line.split()]\n"
        "  h,l,s=colorsys.rgb_to_hls(r,g,b)\n"
        "  print(h*240,l*240,s*240)\n";
    const test::TCommandResult hls =
        test::RunCommandWithInput(std::string(QMX_PYTHON) + " -c '" + script + "'", in.str());
    ASSERT_EQ(hls.ExitCode, 0);
    std::istringstream out(hls.Out);
    std::ostringstream back;
    std::vector<std::array<int, 3>> ours;
    for (const Rgb& c : colors) {
        SCOPED_TRACE(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
        double h, l, s;
        ASSERT_TRUE(out >> h >> l >> s);
        uint16_t H, L, S;
        ColorToHLS(RGB(c.r, c.g, c.b), H, L, S);
        EXPECT_LE(std::abs(L - l), 1.0);
        EXPECT_LE(std::abs(S - s), 1.0);
        if (S > 0) EXPECT_LE(HueDistance(H, static_cast<int>(std::lround(h))), 1);
        else EXPECT_EQ(H, 160);
        back << H << ' ' << L << ' ' << S << '\n';
        ours.push_back({H, L, S});
    }
    // And back: our colour of our H, L, S against colorsys of the same values.
    const std::string script2 =
        "import colorsys,sys\n"
        "for line in sys.stdin:\n"
        "  h,l,s=[int(v)/240 for v in line.split()]\n"
        "  print(*[round(v*255) for v in colorsys.hls_to_rgb(h,l,s)])\n";
    const test::TCommandResult rgb =
        test::RunCommandWithInput(std::string(QMX_PYTHON) + " -c '" + script2 + "'", back.str());
    ASSERT_EQ(rgb.ExitCode, 0);
    std::istringstream out2(rgb.Out);
    for (size_t i = 0; i < colors.size(); ++i) {
        int r, g, b;
        ASSERT_TRUE(out2 >> r >> g >> b);
        const TColor c = HLSToColor(ours[i][0], ours[i][1], ours[i][2]);
        SCOPED_TRACE(i);
        EXPECT_LE(std::abs(GetRValue(c) - r), 2);
        EXPECT_LE(std::abs(GetGValue(c) - g), 2);
        EXPECT_LE(std::abs(GetBValue(c) - b), 2);
        // A colour sent through the bar unmoved comes back close: hue and
        // saturation are kept in 240 steps, so a channel may move by three.
        EXPECT_LE(std::abs(GetRValue(c) - colors[i].r), 3);
        EXPECT_LE(std::abs(GetGValue(c) - colors[i].g), 3);
        EXPECT_LE(std::abs(GetBValue(c) - colors[i].b), 3);
    }
}

TEST(ColorHLS, EndsAndSystemColours) {
    EXPECT_EQ(HLSToColor(80, 240, 240), clWhite);
    EXPECT_EQ(HLSToColor(80, 0, 240), clBlack);
    EXPECT_EQ(HLSToColor(0, 120, 240), clRed);
    EXPECT_EQ(HLSToColor(160, 120, 240), clBlue);
    // A system colour is resolved first.
    uint16_t h, l, s, h2, l2, s2;
    ColorToHLS(clBtnFace, h, l, s);
    ColorToHLS(ColorToRGB(clBtnFace), h2, l2, s2);
    EXPECT_EQ(l, l2);
    EXPECT_EQ(s, s2);
}

}  // namespace
}  // namespace qmx
