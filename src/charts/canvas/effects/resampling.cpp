/*
 * Resizes 24-bit bitmaps in two passes and holds the size cap checked before a work bitmap is
 * allocated. BuildContributors turns one axis into a list of source indexes and integer weights
 * per target pixel. The row pass applies one such set into a byte buffer of the new width and old
 * height, and the column pass reads that buffer into the destination. Weights are scaled by 1024,
 * so Limit shifts each sum back by 10 bits.
 */
#include "charts/canvas/effects.h"
#include "charts/canvas/effects/resampling_p.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/graphics/bitmap.h"

namespace qmx {

// Negative sides are refused and empty ones fit. The side test alone is not enough: 16384 x 16384
// would need 805,306,368 bytes, three times the byte cap, so it fails.
bool EffectBitmapFits(int64_t w, int64_t h) {
    if (w < 0 || h < 0 || w > kMaxEffectBitmapSide || h > kMaxEffectBitmapSide) return false;
    return w * h * 3 <= kMaxEffectBitmapBytes;
}

namespace {

struct Contributor {
    int index;
    int weight;
};
using ContributorList = std::vector<Contributor>;

float Lanczos3(float x) {
    x = std::fabs(x);
    if (x == 0.0f) return 1.0f;
    if (x >= 3.0f) return 0.0f;
    const float pi = std::numbers::pi_v<float>;
    const float a = pi * x;
    const float b = a / 3.0f;
    return (std::sin(a) / a) * (std::sin(b) / b);
}

float Triangle(float x) {
    x = std::fabs(x);
    return x < 1.0f ? 1.0f - x : 0.0f;
}

// Contributor lists of one axis. Each list is normalised to a sum of 1024,
// so a uniform image stays uniform (the raw window weights do not sum to
// 1024 near the centre of an enlarged interval).
std::vector<ContributorList> BuildContributors(int srcSize, int dstSize, float (*kernel)(float), double radius) {
    std::vector<ContributorList> lists(static_cast<size_t>(dstSize));
    // Maps the end pixels of both axes onto each other, so both sizes must be at least 2. For 3
    // pixels enlarged to 5, x is 2, a is 0.5, and target pixel 4 samples source position 2. When
    // shrinking, a exceeds 1 and widens the window b, while f squeezes the kernel's argument to
    // match.
    const double x = static_cast<double>(dstSize - 1) / (srcSize - 1);
    const double a = 1.0 / x;
    const double b = radius * a;
    const double f = std::min(x, 1.0);
    const double c = f * 1024.0;
    for (int i = 0; i < dstSize; ++i) {
        const double d = a * i;
        ContributorList& list = lists[static_cast<size_t>(i)];
        const int j0 = static_cast<int>(std::floor(d - b));
        const int j1 = static_cast<int>(std::ceil(d + b));
        for (int j = j0; j <= j1; ++j) {
            const int w = RoundHalfEven(kernel(static_cast<float>(f * (d - j))) * c);
            if (w == 0) continue;
            // Positions outside the source are reflected: with 5 pixels, -1 reads 1, 5 reads 4 and
            // 6 reads 3. An index may occur twice in a list, which is fine because weights are
            // summed.
            int k = j < 0 ? -j : (j >= srcSize ? 2 * srcSize - j - 1 : j);
            k = std::clamp(k, 0, srcSize - 1);  // mirrors of tiny sources
            list.push_back({k, w});
        }
        int sum = 0;
        for (const Contributor& e : list) sum += e.weight;
        if (sum != 0 && sum != 1024) {
            int total = 0;
            size_t largest = 0;
            for (size_t e = 0; e < list.size(); ++e) {
                list[e].weight = RoundHalfEven(list[e].weight * 1024.0 / sum);
                total += list[e].weight;
                if (list[e].weight > list[largest].weight) largest = e;
            }
            // Rounding can miss 1024, so the largest weight takes the remainder. Three weights of
            // 341 sum to 1023, scale back to 341 each, and the first becomes 342.
            list[largest].weight += 1024 - total;
        }
    }
    return lists;
}

// Negative kernel lobes can push a sum below 0 or up to 256 * 1024 = 0x40000 and beyond, which
// would wrap in a byte.
inline uint8_t Limit(int sum) {
    if (sum >= 0x40000) return 255;
    if (sum < 0) return 0;
    return static_cast<uint8_t>(sum >> 10);
}

}  // namespace

void ResampleBitmap(TBitmap& source, TBitmap& destination) { ResampleBitmapQuality(source, destination, false); }

void ResampleBitmapQuality(TBitmap& source, TBitmap& destination, bool fast) {
    const int sw = source.GetWidth(), sh = source.GetHeight();
    const int dw = destination.GetWidth(), dh = destination.GetHeight();
    if (sw < 2 || sh < 2 || dw < 2 || dh < 2) return;
    // The first size is that of the intermediate buffer, which can exceed the cap with a tall
    // source even when the destination fits.
    if (!EffectBitmapFits(dw, sh) || !EffectBitmapFits(dw, dh)) return;
    float (*kernel)(float) = fast ? &Triangle : &Lanczos3;
    const double radius = fast ? 1.0 : 3.0;
    source.SetPixelFormat(pf24bit);
    destination.SetPixelFormat(pf24bit);

    const auto cols = BuildContributors(sw, dw, kernel, radius);
    std::vector<uint8_t> work(static_cast<size_t>(dw) * sh * 3);
    for (int y = 0; y < sh; ++y) {
        const uint8_t* src = source.ScanLine(y);
        uint8_t* out = work.data() + static_cast<size_t>(y) * dw * 3;
        for (int x = 0; x < dw; ++x) {
            int s0 = 0, s1 = 0, s2 = 0;
            for (const Contributor& e : cols[static_cast<size_t>(x)]) {
                const uint8_t* p = src + e.index * 3;
                s0 += e.weight * p[0];
                s1 += e.weight * p[1];
                s2 += e.weight * p[2];
            }
            out[x * 3] = Limit(s0);
            out[x * 3 + 1] = Limit(s1);
            out[x * 3 + 2] = Limit(s2);
        }
    }
    const auto rows = BuildContributors(sh, dh, kernel, radius);
    for (int y = 0; y < dh; ++y) {
        uint8_t* dst = destination.ScanLine(y);
        const ContributorList& list = rows[static_cast<size_t>(y)];
        for (int x = 0; x < dw; ++x) {
            int s0 = 0, s1 = 0, s2 = 0;
            for (const Contributor& e : list) {
                const uint8_t* p = work.data() + (static_cast<size_t>(e.index) * dw + x) * 3;
                s0 += e.weight * p[0];
                s1 += e.weight * p[1];
                s2 += e.weight * p[2];
            }
            dst[x * 3] = Limit(s0);
            dst[x * 3 + 1] = Limit(s1);
            dst[x * 3 + 2] = Limit(s2);
        }
    }
}

TPoint CalcPointBeforeEnd(const TPoint& start, const TPoint& end, int distance) {
    if (end.X != start.X) {
        const double angle = std::atan2(static_cast<double>(end.Y - start.Y), static_cast<double>(end.X - start.X));
        return {end.X - RoundHalfEven(distance * std::cos(angle)), end.Y - RoundHalfEven(distance * std::sin(angle))};
    }
    // A vertical line needs no angle: start (5, 0), end (5, 10) and distance 3 give (5, 7).
    return {end.X, end.Y < start.Y ? end.Y + distance : end.Y - distance};
}

double PointDistance(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

}  // namespace qmx
