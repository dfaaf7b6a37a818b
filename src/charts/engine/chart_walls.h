// The four walls of the chart box: back, left, bottom and right. In 3D they
// form the open box the series sit in; in 2D only the back wall is drawn, as
// the plot background. A wall is a framed shape with a thickness (Size), a
// partial extent (StartPosition..EndPosition percent) and optional
// blending; the chart (TCustomChart) draws them.
#pragma once

#include <memory>

#include "charts/canvas/panel.h"
#include "platform/graphics/colors.h"

namespace qmx {

class TCustomChart;
class TBlendGuard;

class TCustomChartWall : public TPlotCustomShape {
    QMX_DECLARE_CLASS(TCustomChartWall)
public:
    explicit TCustomChartWall(TCustomChart* chart = nullptr);
    // AutoHide, Dark3D, EndPosition, Size and StartPosition, then the shape.
    void Assign(const TPersistent& source) override;

    bool GetAutoHide() const { return autoHide_; }
    void SetAutoHide(bool v);
    bool GetDark3D() const { return dark3D_; }
    void SetDark3D(bool v);
    int GetEndPosition() const { return endPosition_; }
    void SetEndPosition(int v);
    int GetSize() const { return size_; }
    void SetSize(int v);
    int GetStartPosition() const { return startPosition_; }
    void SetStartPosition(int v);
    // The colour the stream does not write.
    TColor DefaultColor = clDefault;

    TCustomChart* Chart() const { return chart_; }

protected:
    void SetBoolean(bool& field, bool v);
    void SetInteger(int& field, int v);
    TCustomChart* chart_;

private:
    bool autoHide_ = false;
    bool dark3D_ = true;
    int endPosition_ = 100;
    int size_ = 0;
    int startPosition_ = 0;
};

class TChartWall : public TCustomChartWall {
    QMX_DECLARE_CLASS(TChartWall)
public:
    explicit TChartWall(TCustomChart* chart = nullptr);

    // Whether cube faces at the sides are darkened: not for a clear or
    // bitmap brush, nor without Dark3D.
    bool DarkSides() const;
    // The wall's vertical extent on the chart: from the top of the chart
    // rectangle (moved down by StartPosition percent) to its bottom plus the
    // bottom wall (moved up by 100 - EndPosition percent).
    void CalcVerticalRange(int& top, int& bottom) const;
    // A blend over the wall's side at x, or nothing for a transparent wall
    // or one without Transparency.
    std::unique_ptr<TBlendGuard> BeginTransparency(int x, int bottom) const;
    // Applies the picture's filters to what shows through, then ends.
    void EndTransparency(std::unique_ptr<TBlendGuard> blend) const;
    // Walls in 3D, visible and not AutoHide: drawn again after the series
    // when they face the viewer.
    bool ShowsInFront() const;
};

class TChartBackWall : public TChartWall {
    QMX_DECLARE_CLASS(TChartBackWall)
public:
    explicit TChartBackWall(TCustomChart* chart = nullptr);
};

class TChartLeftWall : public TChartWall {
    QMX_DECLARE_CLASS(TChartLeftWall)
public:
    explicit TChartLeftWall(TCustomChart* chart = nullptr);
};

class TChartBottomWall : public TChartWall {
    QMX_DECLARE_CLASS(TChartBottomWall)
public:
    explicit TChartBottomWall(TCustomChart* chart = nullptr);
};

class TChartRightWall : public TChartWall {
    QMX_DECLARE_CLASS(TChartRightWall)
public:
    explicit TChartRightWall(TCustomChart* chart = nullptr);
};

// The four walls of a chart.
class TChartWalls : public TPersistent {
    QMX_DECLARE_CLASS(TChartWalls)
public:
    explicit TChartWalls(TCustomChart* chart = nullptr);
    ~TChartWalls() override;
    // Each wall from the source's.
    void Assign(const TPersistent& source) override;

    TChartBackWall& Back() const { return *back_; }
    TChartLeftWall& Left() const { return *left_; }
    TChartBottomWall& Bottom() const { return *bottom_; }
    TChartRightWall& Right() const { return *right_; }
    TCustomChart* Chart() const { return chart_; }
    // The same Size on the left, right, back and bottom walls.
    void SetSize(int v);

private:
    TCustomChart* chart_;
    std::unique_ptr<TChartBackWall> back_;
    std::unique_ptr<TChartLeftWall> left_;
    std::unique_ptr<TChartBottomWall> bottom_;
    std::unique_ptr<TChartRightWall> right_;
};

}  // namespace qmx
