#include "reports/forms/report_bitmaps.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "platform/graphics/bitmap.h"

namespace qmx {

namespace {

// Rounds to the nearest integer, halves to even, as lrint does in the default
// rounding mode, without the library call: adding 1.5 * 2^52 leaves no
// fraction bits, so the sum is rounded by the same mode, and taking it away
// again is exact. Valid within int's range, far beyond any bitmap's size. (IEEE
// arithmetic: the compiler may not fold the pair away.)
inline int RoundEven(double v) {
    constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
    return static_cast<int>((v + kShift) - kShift);
}

}  // namespace

void RotateBitmap(TBitmap& source, TBitmap& target, double angle) {
    source.SetPixelFormat(pf24bit);
    target.SetPixelFormat(pf24bit);
    const int ws = source.GetWidth(), hs = source.GetHeight();
    const int wt = target.GetWidth(), ht = target.GetHeight();
    if (ws <= 0 || hs <= 0 || wt <= 0 || ht <= 0) return;
    // The start of every row, looked up once.
    std::vector<const uint8_t*> from(static_cast<size_t>(hs));
    std::vector<uint8_t*> to(static_cast<size_t>(ht));
    for (int y = 0; y < hs; ++y) from[static_cast<size_t>(y)] = std::as_const(source).ScanLine(y);
    for (int y = 0; y < ht; ++y) to[static_cast<size_t>(y)] = target.ScanLine(y);
    const int cxs = ws / 2, cys = hs / 2, cxt = wt / 2, cyt = ht / 2;
    const double a = angle * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    // Each product of the formula depends on x or on y only: made once per
    // row and column, the same doubles as made per pixel.
    std::vector<double> dySin(static_cast<size_t>(hs)), dyCos(static_cast<size_t>(hs));
    for (int y = 0; y < hs; ++y) {
        const double dy = cys - y;
        dySin[static_cast<size_t>(y)] = dy * s;
        dyCos[static_cast<size_t>(y)] = dy * c;
    }
    // A column's target places first (a loop the compiler can vectorise),
    // then its pixels, y from the last down as the formula takes them.
    std::vector<int> txs(static_cast<size_t>(hs)), tys(static_cast<size_t>(hs));
    for (int x = ws - 1; x >= 0; --x) {
        const double dx = cxs - x;
        const double dxCos = dx * c, dxSin = dx * s;
        for (size_t y = 0; y < static_cast<size_t>(hs); ++y) {
            txs[y] = RoundEven(dxCos - dySin[y]) + cxt;
            tys[y] = RoundEven(dxSin + dyCos[y]) + cyt;
        }
        for (int y = hs - 1; y >= 0; --y) {
            const int tx = txs[static_cast<size_t>(y)], ty = tys[static_cast<size_t>(y)];
            if (tx < 0 || tx >= wt || ty < 0 || ty >= ht) continue;
            const uint8_t* p = from[static_cast<size_t>(y)] + 3 * x;
            uint8_t* q = to[static_cast<size_t>(ty)] + 3 * tx;
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
        }
    }
}

}  // namespace qmx
