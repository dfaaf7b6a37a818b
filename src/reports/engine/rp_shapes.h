// Shape and image controls of report bands: lines, rectangles, rounded
// rectangles and ellipses drawn with a pen and a brush (table rules and
// frames of the report forms), and a picture printed at its natural size,
// centred, or stretched to the control (logos, chart bitmaps). Both draw
// onto the page printer's canvas in the report's final pass.
//
// Window thread (or the report's generation thread while it runs).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/graphics/picture.h"
#include "reports/engine/rp_printable.h"

namespace qmx {

enum TRpShapeType : uint8_t {
    rpsRectangle,
    rpsCircle,
    rpsVertLine,
    rpsHorLine,
    rpsTopAndBottom,
    rpsRightAndLeft,
    rpsRoundRect,
    rpsLeftDiagonal,
    rpsRightDiagonal
};
QMX_ENUM_NAMES(TRpShapeType, "rpsRectangle", "rpsCircle", "rpsVertLine", "rpsHorLine", "rpsTopAndBottom",
               "rpsRightAndLeft", "rpsRoundRect", "rpsLeftDiagonal", "rpsRightDiagonal")

class TRpShape : public TRpPrintable {
    QMX_DECLARE_CLASS(TRpShape)
public:
    explicit TRpShape(TComponent* owner);
    ~TRpShape() override;

    TRpShapeType GetShape() const { return shape_; }
    void SetShape(TRpShapeType v);
    TPen& Pen() const { return *pen_; }
    void SetPen(const TPen& pen);
    TBrush& Brush() const { return *brush_; }
    void SetBrush(const TBrush& brush);
    // Corner size as a fraction of the width (rounded rectangles).
    float GetRoundFactor() const { return roundFactor_; }
    void SetRoundFactor(float v);
    int32_t VertAdjust = 0;  // stored only

    void Print(int offsetX, int offsetY) override;
    void Paint() override;

    // Both corner diameters of a rounded rectangle: from the control's width
    // in screen pixels, on paper as on screen.
    int CornerDiameter() const;

private:
    std::unique_ptr<TPen> pen_;
    std::unique_ptr<TBrush> brush_;
    TRpShapeType shape_ = rpsRectangle;
    float roundFactor_ = 0;
};

class TRpImage : public TRpPrintable {
    QMX_DECLARE_CLASS(TRpImage)
public:
    explicit TRpImage(TComponent* owner);
    ~TRpImage() override;

    TPicture& Picture() const { return *picture_; }
    void SetPicture(const TPicture& picture);
    bool GetAutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool GetCenter() const { return center_; }
    void SetCenter(bool v);
    bool GetStretch() const { return stretch_; }
    void SetStretch(bool v);
    // Opaque on screen: a bitmap at least as large as the control.
    bool Opaque() const { return opaque_; }

    void Print(int offsetX, int offsetY) override;
    void Paint() override;

    // The picture's rectangle on the page for a control at x, y (0.1 mm) of
    // w × h, in page pixels (before clipping to the control).
    TRect PrintedPictureRect(double x, double y, double w, double h) const;

private:
    void PictureChanged();

    std::unique_ptr<TPicture> picture_;
    bool autoSize_ = false;
    bool center_ = false;
    bool stretch_ = false;
    bool opaque_ = false;
};

}  // namespace qmx
