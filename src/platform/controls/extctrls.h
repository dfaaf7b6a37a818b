// Further controls: panels, bevels, radio groups, images, paint boxes,
// splitters, scroll boxes and shapes.
#pragma once

#include <memory>
#include <vector>

#include "platform/controls/stdctrls.h"

namespace qmx {

class TPicture;

enum TPanelBevel : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
QMX_ENUM_NAMES(TPanelBevel, "bvNone", "bvLowered", "bvRaised", "bvSpace")

// A container with a beveled frame and a centred caption; publishes nothing
// of its own (descendants publish what they show). The caption is whatever
// is set: the panel never takes its name as a caption.
class TCustomPanel : public TCustomControl {
    QMX_DECLARE_CLASS(TCustomPanel)
public:
    explicit TCustomPanel(TComponent* owner);
    ~TCustomPanel() override;

    TPanelBevel GetBevelInner() const { return bevelInner_; }
    void SetBevelInner(TPanelBevel v);
    TPanelBevel GetBevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TPanelBevel v);
    int GetBevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int v);
    int GetBorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);
    TBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle v);
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment v);

    void Paint() override;

protected:
    // Aligned children stay inside the bevels and the border.
    TRect AlignRect() const override;
    void TextChanged() override { Invalidate(); }

private:
    int FrameWidth() const;
    TPanelBevel bevelInner_ = bvNone;
    TPanelBevel bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TBorderStyle borderStyle_ = bsNone;
    TAlignment alignment_ = taCenter;
};

// The panel of forms: publishes Alignment, the bevels, BorderWidth,
// BorderStyle, Color and Font.
class TPanel : public TCustomPanel {
    QMX_DECLARE_CLASS(TPanel)
public:
    explicit TPanel(TComponent* owner);
    ~TPanel() override;
};

enum TBevelStyle : uint8_t { bsLowered, bsRaised };
QMX_ENUM_NAMES(TBevelStyle, "bsLowered", "bsRaised")
enum TBevelShape : uint8_t { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
QMX_ENUM_NAMES(TBevelShape, "bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer")

class TBevel : public TGraphicControl {
    QMX_DECLARE_CLASS(TBevel)
public:
    explicit TBevel(TComponent* owner);
    TBevelShape GetShape() const { return shape_; }
    void SetShape(TBevelShape v);
    TBevelStyle GetStyle() const { return style_; }
    void SetStyle(TBevelStyle v);
    void Paint() override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

// A group of radio buttons made from Items, laid out in Columns. The
// operator's pick runs OnClick; ItemIndex from code checks that item's
// button and runs OnClick once when it chose another item (the same index
// or -1 runs nothing).
class TRadioGroup : public TCustomGroupBox {
    QMX_DECLARE_CLASS(TRadioGroup)
public:
    explicit TRadioGroup(TComponent* owner);
    ~TRadioGroup() override;

    TStrings& Items() const { return *items_; }
    TStrings* GetItems() const { return items_.get(); }
    void SetItems(TStrings* items);
    int GetItemIndex() const { return index_.Value(); }
    // Clamped to -1..Count-1.
    void SetItemIndex(int index);
    int GetColumns() const { return columns_; }
    void SetColumns(int v);  // 1..16

    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    TRadioButton& Button(int index) const { return *buttons_.at(static_cast<size_t>(index)); }

    // The operator picked an item.
    void UserSelect(int index);

protected:
    void BoundsChanged() override;
    void ApplyColorAndFont() override;
    void Loaded() override;

private:
    void ItemsChanged();
    void ArrangeButtons();
    void SelectQuietly(int index);
    void ButtonClicked(int index);
    std::unique_ptr<TStringList> items_;
    std::vector<TRadioButton*> buttons_;  // children of the group
    TGroupIndex index_;
    int columns_ = 1;
    bool updating_ = false;
};

// A picture: drawn at its size, centred, or stretched (keeping its
// proportions when Proportional).
class TImage : public TGraphicControl {
    QMX_DECLARE_CLASS(TImage)
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;

    TPicture& Picture() const { return *picture_; }
    TPicture* GetPicture() const { return picture_.get(); }
    void SetPicture(TPicture* picture);
    bool GetStretch() const { return stretch_; }
    void SetStretch(bool v);
    bool GetCenter() const { return center_; }
    void SetCenter(bool v);
    bool GetProportional() const { return proportional_; }
    void SetProportional(bool v);
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool GetAutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);

    // Where the picture is drawn, in client coordinates.
    TRect DestRect() const;
    // Drawing on the image draws on its bitmap (made at the control's size
    // when the picture holds none).
    TCanvas& Canvas();
    void Paint() override;

private:
    void PictureChanged();
    std::unique_ptr<TPicture> picture_;
    bool stretch_ = false;
    bool center_ = false;
    bool proportional_ = false;
    bool transparent_ = false;
    bool autoSize_ = false;
};

// A surface the OnPaint handler draws on (Canvas() while painting).
class TPaintBox : public TGraphicControl {
    QMX_DECLARE_CLASS(TPaintBox)
public:
    explicit TPaintBox(TComponent* owner);
    TPaintEvent OnPaint;
    void Paint() override;
};

// Drags the size of the control it is aligned against.
class TSplitter : public TGraphicControl {
    QMX_DECLARE_CLASS(TSplitter)
public:
    explicit TSplitter(TComponent* owner);

    int MinSize = 30;
    bool Beveled = false;
    TNotifyEvent OnMoved;

    // The neighbour it resizes (nullptr: none).
    TControl* FindControl() const;
    void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoMouseMove(TShiftState shift, int x, int y) override;
    void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Paint() override;

private:
    void Resize(int delta);
    TControl* control_ = nullptr;
    bool dragging_ = false;
    TPoint down_;
    int startSize_ = 0;
    int maxSize_ = 0;
};

// A container whose children sit on a scrolled inner area as large as they
// need.
class TScrollBox : public TWinControl {
    QMX_DECLARE_CLASS(TScrollBox)
public:
    explicit TScrollBox(TComponent* owner);
    ~TScrollBox() override;

    TBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle v);
    bool AutoScroll = true;

    // Extent of the inner area and the scroll positions.
    TSize ScrollExtent() const;
    int HorzPosition() const;
    int VertPosition() const;
    void ScrollTo(int x, int y);
    // Scrolls so the control is wholly visible.
    void ScrollInView(TControl* control);
    int ClientWidth() const override;
    int ClientHeight() const override;
    // Recomputes the inner area from the children (also run on their moves).
    void UpdateScrollRange();
    // The bars' arrow step in pixels, whether dragging a thumb scrolls at
    // once (else on release), and the scrolled extent (the bars' Range).
    int GetHorzIncrement() const { return horzIncrement_; }
    void SetHorzIncrement(int v);
    int GetVertIncrement() const { return vertIncrement_; }
    void SetVertIncrement(int v);
    bool GetTracking() const { return tracking_; }
    void SetTracking(bool v);
    int HorzRange() const { return ScrollExtent().cx; }
    int VertRange() const { return ScrollExtent().cy; }
    // A turn the events leave unhandled scrolls the vertical bar (the
    // horizontal one when only it is shown), the runtime's lines per notch
    // times the increment, also over the children that ignore it.
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;

protected:
    QWidget* ClientWidget() const override;

private:
    QWidget* inner_ = nullptr;  // owned by the peer
    TBorderStyle borderStyle_ = bsSingle;
    int horzIncrement_ = 8;
    int vertIncrement_ = 8;
    bool tracking_ = false;
};

enum TShapeType : uint8_t { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };
QMX_ENUM_NAMES(TShapeType, "stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse", "stCircle")

class TShape : public TGraphicControl {
    QMX_DECLARE_CLASS(TShape)
public:
    explicit TShape(TComponent* owner);
    ~TShape() override;
    TShapeType GetShape() const { return shape_; }
    void SetShape(TShapeType v);
    TPen& Pen() const { return *pen_; }
    TBrush& Brush() const { return *brush_; }
    void Paint() override;

private:
    TShapeType shape_ = stRectangle;
    std::unique_ptr<TPen> pen_;
    std::unique_ptr<TBrush> brush_;
};

}  // namespace qmx
