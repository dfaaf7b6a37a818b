// The small settings objects an axis owns: the axis line pen, the tick pens,
// the grid pen with its depth position, and the axis title box.
#pragma once

#include <string>

#include "charts/canvas/panel.h"

namespace qmx {

enum TPenLineMode : uint8_t { lmLine, lmCylinder, lmRectangle };
QMX_ENUM_NAMES(TPenLineMode, "lmLine", "lmCylinder", "lmRectangle")

// The axis line: a line, or a cylinder or box as thick as twice its width.
class TChartAxisPen : public TChartPen {
    QMX_DECLARE_CLASS(TChartAxisPen)
public:
    explicit TChartAxisPen(TChangeHandler onChange = {});
    void Assign(const TPersistent& source) override;
    TPenLineMode GetLineMode() const { return lineMode_; }
    void SetLineMode(TPenLineMode v);

private:
    TPenLineMode lineMode_ = lmLine;
};

// Ticks, inner ticks and minor ticks.
class TTicks : public TDarkGrayPen {
    QMX_DECLARE_CLASS(TTicks)
public:
    using TDarkGrayPen::TDarkGrayPen;
};

// The grid: every DrawEvery-th line, on the ticks or centred between them;
// side grid lines of the 3D view start at ZPosition percent of the depth.
class TAxisGridPen : public TDottedGrayPen {
    QMX_DECLARE_CLASS(TAxisGridPen)
public:
    explicit TAxisGridPen(TChangeHandler onChange = {});
    void Assign(const TPersistent& source) override;

    bool GetCentered() const { return centered_; }
    void SetCentered(bool v);
    int GetDrawEvery() const { return drawEvery_; }
    void SetDrawEvery(int v);
    double GetZPosition() const { return zPosition_; }
    void SetZPosition(double v);
    // The ZPosition that is not stored (100 for the top and right axes);
    // also sets ZPosition.
    void SetDefaultZ(double z) {
        defaultZ_ = z;
        zPosition_ = z;
    }
    double DefaultZ() const { return defaultZ_; }

    // "ZZero": a stored 0 where the default is not 0.
    void DefineProperties(TFiler& filer) override;

private:
    void Notify();
    bool centered_ = false;
    int drawEvery_ = 1;
    double zPosition_ = 0;
    double defaultZ_ = 0;
};

// The caption of an axis in a box (transparent unless set otherwise).
class TChartAxisTitle : public TPlotShape {
    QMX_DECLARE_CLASS(TChartAxisTitle)
public:
    explicit TChartAxisTitle(TCustomPlotPanel* panel = nullptr, int defaultAngle = 0);
    void Assign(const TPersistent& source) override;

    int GetAngle() const { return angle_; }
    // Kept modulo 360.
    void SetAngle(int v);
    const std::string& GetCaption() const { return caption_; }
    void SetCaption(const std::string& v);
    // The angle that is not stored (90 left, 270 right, else 0); also sets
    // Angle.
    void SetDefaultAngle(int a) {
        defaultAngle_ = a;
        angle_ = a;
    }
    int DefaultAngle() const { return defaultAngle_; }

    // Whether (x, y) lies in the box of the last drawing, turned by Angle;
    // edges included. False when hidden or without a caption.
    bool HitTest(int x, int y) const;

private:
    int angle_ = 0;
    int defaultAngle_ = 0;
    std::string caption_;
};

}  // namespace qmx
