#include "charts/series/bspline_p.h"

#include <algorithm>
#include <cmath>

namespace qmx {

void TBSpline::AddPoint(double x, double y) {
    points_.push_back({x, y});
    built_ = false;
}

void TBSpline::Clear() {
    points_.clear();
    vertices_.clear();
    built_ = false;
}

void TBSpline::SetInterpolating(bool value) {
    if (value == interpolating_) return;
    interpolating_ = value;
    built_ = false;
}

void TBSpline::SetSampleCount(int count) { sampleCount_ = std::clamp(count, 1, kMaxSampleCount); }

int TBSpline::VertexCount() {
    Prepare();
    return built_ ? static_cast<int>(vertices_.size()) - 2 : 0;
}

TSplinePoint TBSpline::Vertex(int index) {
    Prepare();
    if (!built_ || index < 0 || index >= static_cast<int>(vertices_.size())) return {};
    return vertices_[static_cast<size_t>(index)];
}

namespace {

bool Coincide(const TSplinePoint& a, const TSplinePoint& b) {
    return std::fabs(a.X - b.X) < 1e-5 && std::fabs(a.Y - b.Y) < 1e-5;
}

}  // namespace

void TBSpline::Prepare() {
    if (built_) return;
    vertices_.clear();
    const int n = PointCount();
    if (n < 2) return;
    // Vertices 1..n are the points; 0 and n+1 are added below.
    vertices_.resize(static_cast<size_t>(n) + 2);
    std::copy(points_.begin(), points_.end(), vertices_.begin() + 1);
    if (interpolating_ && n > 2) {
        // The tridiagonal system M Q = V: identity rows at both ends, the
        // B-spline weights 1/6, 2/3, 1/6 inside so the curve meets every
        // point. Three coinciding vertices (a corner written three times)
        // keep their rows as identity rows.
        std::vector<double> lower(static_cast<size_t>(n) + 1, 0), diag(static_cast<size_t>(n) + 1, 1),
            upper(static_cast<size_t>(n) + 1, 0);
        for (int i = 2; i <= n - 1; ++i) {
            lower[static_cast<size_t>(i)] = 1.0 / 6;
            diag[static_cast<size_t>(i)] = 2.0 / 3;
            upper[static_cast<size_t>(i)] = 1.0 / 6;
        }
        auto v = [this](int i) -> TSplinePoint& { return vertices_[static_cast<size_t>(i)]; };
        for (int j = 3; j < n - 1;) {
            if (Coincide(v(j - 1), v(j)) && Coincide(v(j), v(j + 1))) {
                for (int r = j - 1; r <= j + 1; ++r) {
                    lower[static_cast<size_t>(r)] = upper[static_cast<size_t>(r)] = 0;
                    diag[static_cast<size_t>(r)] = 1;
                }
                j += 2;
            } else {
                ++j;
            }
        }
        // Forward elimination (only the row below has an entry in the
        // column), then back substitution; X and Y together.
        for (int i = 1; i < n; ++i) {
            const size_t r = static_cast<size_t>(i) + 1;
            const double f = lower[r] / diag[r - 1];
            if (f == 0) continue;
            diag[r] -= f * upper[r - 1];
            lower[r] = 0;
            vertices_[r].X -= f * vertices_[r - 1].X;
            vertices_[r].Y -= f * vertices_[r - 1].Y;
        }
        v(n).X /= diag[static_cast<size_t>(n)];
        v(n).Y /= diag[static_cast<size_t>(n)];
        for (int i = n - 1; i >= 1; --i) {
            const size_t r = static_cast<size_t>(i);
            vertices_[r].X = (vertices_[r].X - upper[r] * vertices_[r + 1].X) / diag[r];
            vertices_[r].Y = (vertices_[r].Y - upper[r] * vertices_[r + 1].Y) / diag[r];
        }
    }
    const size_t last = static_cast<size_t>(n);
    vertices_[0] = {2 * vertices_[1].X - vertices_[2].X, 2 * vertices_[1].Y - vertices_[2].Y};
    vertices_[last + 1] = {2 * vertices_[last].X - vertices_[last - 1].X,
                           2 * vertices_[last].Y - vertices_[last - 1].Y};
    built_ = true;
}

TSplinePoint TBSpline::PointAt(double t) {
    const int n = PointCount();
    // One measured point is the whole curve; earlier versions put it at
    // (0, 0), which stretched the axes to the origin.
    if (n == 1) return points_.front();
    if (n < 2) return {};
    Prepare();
    const double s = (n - 1) * t + 1;
    const int c = std::max(0, static_cast<int>(std::trunc(s - 1)));
    TSplinePoint p;
    for (int i = std::min(c, n + 1); i <= std::min(c + 3, n + 1); ++i) {
        const double d = std::fabs(i - s);
        double w = 0;
        if (d < 1) w = 2.0 / 3 - d * d + d * d * d / 2;
        else if (d < 2) w = (2 - d) * (2 - d) * (2 - d) / 6;
        else continue;
        p.X += w * vertices_[static_cast<size_t>(i)].X;
        p.Y += w * vertices_[static_cast<size_t>(i)].Y;
    }
    return p;
}

}  // namespace qmx
