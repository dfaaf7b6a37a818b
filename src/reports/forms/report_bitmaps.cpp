#include "reports/forms/report_bitmaps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The nearest of -1, 0 and 1 when v lies so close to it that no product of
// the formula (coordinates below 2^26, the largest bitmap's side) moves off
// its integer by a tenth; else 2.
int UnitOrZero(double v) {
    constexpr double kClose = 1e-9;
    for (int u : {-1, 0, 1})
        if (std::fabs(v - u) <= kClose) return u;
    return 2;
}

// A turn by a multiple of a quarter (or none): cos and sin are -1, 0 or 1
// give or take the angle's rounding, every product of the formula is an
// integer give or take far less than a half, and each source pixel lands on
// an exact integer place. Each reached target pixel then takes its one
// source pixel, in small blocks so that the source rows a block reads stay
// in the cache; no two source pixels share a place, so the formula's order
// of writing does not matter.
void TurnByQuarters(const std::vector<const uint8_t*>& from, const std::vector<uint8_t*>& to, int ws, int hs,
                    int wt, int ht, int ci, int si, bool whiteRest) {
    const int cxs = ws / 2, cys = hs / 2, cxt = wt / 2, cyt = ht / 2;
    // Forwards (u = tx - cxt, v = ty - cyt): u = ci dx - si dy, v = si dx + ci dy;
    // backwards: dx = ci u + si v, dy = ci v - si u.
    auto sourceX = [&](int tx, int ty) { return cxs - (ci * (tx - cxt) + si * (ty - cyt)); };
    auto sourceY = [&](int tx, int ty) { return cys - (ci * (ty - cyt) - si * (tx - cxt)); };
    // One source coordinate moves with tx only, the other with ty only: the
    // reached target pixels form one rectangle.
    auto columnReached = [&](int tx) {
        if (ci == 0) return sourceY(tx, 0) >= 0 && sourceY(tx, 0) < hs;
        return sourceX(tx, 0) >= 0 && sourceX(tx, 0) < ws;
    };
    auto rowReached = [&](int ty) {
        if (ci == 0) return sourceX(0, ty) >= 0 && sourceX(0, ty) < ws;
        return sourceY(0, ty) >= 0 && sourceY(0, ty) < hs;
    };
    int tx0 = 0, tx1 = wt, ty0 = 0, ty1 = ht;
    while (tx0 < wt && !columnReached(tx0)) ++tx0;
    while (tx1 > tx0 && !columnReached(tx1 - 1)) --tx1;
    while (ty0 < ht && !rowReached(ty0)) ++ty0;
    while (ty1 > ty0 && !rowReached(ty1 - 1)) --ty1;
    if (whiteRest) {
        const size_t rowBytes = 3 * static_cast<size_t>(wt);
        for (int ty = 0; ty < ht; ++ty) {
            uint8_t* row = to[static_cast<size_t>(ty)];
            if (ty < ty0 || ty >= ty1) {
                std::memset(row, 0xFF, rowBytes);
                continue;
            }
            std::memset(row, 0xFF, 3 * static_cast<size_t>(tx0));
            std::memset(row + 3 * static_cast<size_t>(tx1), 0xFF, rowBytes - 3 * static_cast<size_t>(tx1));
        }
    }
    constexpr int kBlockRows = 16, kBlockColumns = 64, kRowsAhead = 32;
    for (int by = ty0; by < ty1; by += kBlockRows) {
        const int ey = std::min(by + kBlockRows, ty1);
        for (int bx = tx0; bx < tx1; bx += kBlockColumns) {
            const int ex = std::min(bx + kBlockColumns, tx1);
            int ty = by;
            if (ci == 0) {
                // A quarter turn: four target rows are four neighbouring
                // source columns, so each source row visited yields twelve
                // bytes at once, one pixel for each of the four rows.
                for (; ty + 4 <= ey; ty += 4) {
                    uint8_t* q[4];
                    for (int k = 0; k < 4; ++k) q[k] = to[static_cast<size_t>(ty + k)] + 3 * static_cast<ptrdiff_t>(bx);
                    const int x = sourceX(bx, ty);
                    // Row ty + k reads column x - si k: from the left of the
                    // twelve bytes, row 3 - k (si 1) or row k (si -1).
                    const ptrdiff_t left = 3 * static_cast<ptrdiff_t>(si > 0 ? x - 3 : x);
                    const int first = si > 0 ? 3 : 0, step = si > 0 ? -1 : 1;
                    uint8_t* r0 = q[first];
                    uint8_t* r1 = q[first + step];
                    uint8_t* r2 = q[first + 2 * step];
                    uint8_t* r3 = q[first + 3 * step];
                    int y = sourceY(bx, ty);
                    for (int tx = bx; tx < ex; ++tx, y += si) {
                        // The source rows lie more than a page apart, too far
                        // for the processor to guess the next read: the row a
                        // few steps on is asked for now, both ends of its
                        // twelve bytes, so that its line is near when reached.
                        const int later = y + kRowsAhead * si;
                        if (later >= 0 && later < hs) {
                            const uint8_t* f = from[static_cast<size_t>(later)] + left;
                            __builtin_prefetch(f);
                            __builtin_prefetch(f + 11);
                        }
                        const uint8_t* p = from[static_cast<size_t>(y)] + left;
                        uint8_t px[12];
                        std::memcpy(px, p, 12);
                        const ptrdiff_t at = 3 * static_cast<ptrdiff_t>(tx - bx);
                        std::memcpy(r0 + at, px, 3);
                        std::memcpy(r1 + at, px + 3, 3);
                        std::memcpy(r2 + at, px + 6, 3);
                        std::memcpy(r3 + at, px + 9, 3);
                    }
                }
            }
            for (; ty < ey; ++ty) {
                uint8_t* q = to[static_cast<size_t>(ty)] + 3 * static_cast<ptrdiff_t>(bx);
                int x = sourceX(bx, ty), y = sourceY(bx, ty);
                for (int tx = bx; tx < ex; ++tx, x -= ci, y += si, q += 3) {
                    const uint8_t* p = from[static_cast<size_t>(y)] + 3 * static_cast<ptrdiff_t>(x);
                    q[0] = p[0];
                    q[1] = p[1];
                    q[2] = p[2];
                }
            }
        }
    }
}

// whiteRest: the target pixels no source pixel reaches become white.
void RotatePagePixels(TBitmap& source, TBitmap& target, double angle, bool whiteRest) {
    source.SetPixelFormat(pf24bit);
    target.SetPixelFormat(pf24bit);
    const int ws = source.GetWidth(), hs = source.GetHeight();
    const int wt = target.GetWidth(), ht = target.GetHeight();
    if (wt <= 0 || ht <= 0) return;
    // The start of every row, looked up once.
    std::vector<uint8_t*> to(static_cast<size_t>(ht));
    for (int y = 0; y < ht; ++y) to[static_cast<size_t>(y)] = target.ScanLine(y);
    if (ws <= 0 || hs <= 0) {
        if (whiteRest)
            for (uint8_t* row : to) std::memset(row, 0xFF, 3 * static_cast<size_t>(wt));
        return;
    }
    std::vector<const uint8_t*> from(static_cast<size_t>(hs));
    for (int y = 0; y < hs; ++y) from[static_cast<size_t>(y)] = std::as_const(source).ScanLine(y);
    const int cxs = ws / 2, cys = hs / 2, cxt = wt / 2, cyt = ht / 2;
    const double a = angle * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const int ci = UnitOrZero(c), si = UnitOrZero(s);
    if (ci != 2 && si != 2 && std::abs(ci) + std::abs(si) == 1) {
        TurnByQuarters(from, to, ws, hs, wt, ht, ci, si, whiteRest);
        return;
    }
    if (whiteRest)
        for (uint8_t* row : to) std::memset(row, 0xFF, 3 * static_cast<size_t>(wt));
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

}  // namespace

void RotateBitmap(TBitmap& source, TBitmap& target, double angle) { RotatePagePixels(source, target, angle, false); }

void RotateBitmapOntoWhite(TBitmap& source, TBitmap& target, double angle) { RotatePagePixels(source, target, angle, true); }

}  // namespace qmx
