// A uniform cubic B-spline over a list of 2D points: the smoothing function
// draws its curve with it, and the contour lines may. Without interpolation
// the points are the control vertices (the curve starts at the first point,
// ends at the last and approaches the inner ones); interpolating, the
// vertices are solved for so that the curve passes through every point. End
// vertices continue the first and last segments, so the curve begins and
// ends at the end points. Lives for one calculation.
#pragma once

#include <vector>

namespace qmx {

struct TSplinePoint {
    double X = 0;
    double Y = 0;
};

class TBSpline {
public:
    static constexpr int kMaxSampleCount = 600;

    void AddPoint(double x, double y);
    int PointCount() const { return static_cast<int>(points_.size()); }
    void Clear();

    bool Interpolating() const { return interpolating_; }
    void SetInterpolating(bool value);
    // Curve pieces the user of the spline asks for: 100 until set, at most
    // kMaxSampleCount (and at least 1).
    int SampleCount() const { return sampleCount_; }
    void SetSampleCount(int count);

    // The control vertices 0..VertexCount()+1; entries 0 and VertexCount()+1
    // are the reflected end vertices. Built on the first query after a
    // change; none for fewer than two points.
    int VertexCount();
    TSplinePoint Vertex(int index);

    // The curve at t in 0..1: the first point at 0, the last at 1. A single
    // point is the whole curve; no points give (0, 0).
    TSplinePoint PointAt(double t);

private:
    void Prepare();

    std::vector<TSplinePoint> points_;
    std::vector<TSplinePoint> vertices_;  // 0..n+1 once built
    bool built_ = false;
    bool interpolating_ = false;
    int sampleCount_ = 100;
};

}  // namespace qmx
