#include "reports/forms/report_bitmaps.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "platform/graphics/bitmap.h"

namespace qmx {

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
    for (int x = ws - 1; x >= 0; --x) {
        const double dx = cxs - x;
        for (int y = hs - 1; y >= 0; --y) {
            const double dy = cys - y;
            // lrint rounds halves to even in the default rounding mode.
            const long tx = std::lrint(dx * c - dy * s) + cxt;
            const long ty = std::lrint(dx * s + dy * c) + cyt;
            if (tx < 0 || tx >= wt || ty < 0 || ty >= ht) continue;
            std::memcpy(to[static_cast<size_t>(ty)] + 3 * tx, from[static_cast<size_t>(y)] + 3 * x, 3);
        }
    }
}

}  // namespace qmx
