// The quarter turn of a chart page against an independent transposition:
// by the formula's centres a source pixel (x, y) of a width-W image lands at
// column y, row 2 * (W / 2) - x of the turned one, so an odd width is a
// plain counter-clockwise transposition and an even one is shifted down by
// a row (its top row keeps what it held, the left column falls off). Sources
// of every format the pages hand in are taken to 24 bits first.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "reports/forms/report_bitmaps.h"
#include "test_util/gui_test_env.h"

namespace qmx::test {
namespace {

struct TPixel {
    uint8_t B, G, R;
    bool operator==(const TPixel&) const = default;
};

TPixel At(const TBitmap& b, int x, int y) {
    const uint8_t* p = b.ScanLine(y) + 3 * x;
    return {p[0], p[1], p[2]};
}

TEST(RotateBitmap, AQuarterTurnIsATranspositionOnEverySizeAndFormat) {
    EnsureGuiSession();
    struct TCase {
        int W, H;
        TPixelFormat Source, Target;
    };
    const std::vector<TCase> cases = {
        {1, 1, pf24bit, pf24bit},   {2, 3, pf24bit, pf24bit},   {3, 2, pf24bit, pf24bit},
        {63, 39, pf24bit, pf24bit}, {64, 40, pf24bit, pf24bit}, {63, 40, pf32bit, pf24bit},
        {64, 39, pf32bit, pf32bit}, {65, 41, pf24bit, pf32bit}, {1123, 794, pf24bit, pf24bit},
    };
    std::mt19937 rng(11);
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.W << " x " << c.H << ", source " << c.Source << ", target " << c.Target);
        // The pixels made at 24 bits, then handed in as the case's format.
        TBitmap original(c.W, c.H, pf24bit);
        for (int y = 0; y < c.H; ++y) {
            uint8_t* row = original.ScanLine(y);
            for (int i = 0; i < 3 * c.W; ++i) row[i] = static_cast<uint8_t>(rng());
        }
        TBitmap source(c.W, c.H, pf24bit);
        for (int y = 0; y < c.H; ++y) std::copy_n(original.ScanLine(y), 3 * c.W, source.ScanLine(y));
        source.SetPixelFormat(c.Source);
        TBitmap target(c.H, c.W, pf24bit);
        for (int y = 0; y < c.W; ++y) std::fill_n(target.ScanLine(y), 3 * c.H, uint8_t{0x5A});
        target.SetPixelFormat(c.Target);

        RotateBitmap(source, target, 90);

        ASSERT_EQ(target.GetPixelFormat(), pf24bit);
        ASSERT_EQ(target.GetWidth(), c.H);
        ASSERT_EQ(target.GetHeight(), c.W);
        const int shift = c.W % 2 == 0 ? 1 : 0;
        int wrong = 0;
        for (int ty = 0; ty < c.W; ++ty)
            for (int tx = 0; tx < c.H; ++tx) {
                const int x = c.W - 1 + shift - ty, y = tx;
                const TPixel want = x < c.W ? At(original, x, y) : TPixel{0x5A, 0x5A, 0x5A};
                if (!(At(target, tx, ty) == want) && ++wrong <= 3)
                    ADD_FAILURE() << "target pixel (" << tx << ", " << ty << ")";
            }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
}  // namespace qmx::test
