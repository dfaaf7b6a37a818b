// Buttons with pictures (TBitBtn, TSpeedButton), the up-down arrows and
// the track bar.
#pragma once

#include <memory>

#include "platform/controls/stdctrls.h"

namespace qmx {

class TBitmap;

enum TButtonLayout : uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
QMX_ENUM_NAMES(TButtonLayout, "blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom")

// Where a button draws its glyph and caption inside client. Margin -1
// centres the pair; Spacing -1 spreads it evenly; offset moves both (a
// pressed button draws them one pixel down and right).
struct TButtonContentLayout {
    TPoint GlyphPos;
    TRect TextRect;
};
TButtonContentLayout LayoutButtonContent(const TRect& client, TSize glyph, TSize text, TButtonLayout layout, int margin,
                                         int spacing, TPoint offset = {});

enum TBitBtnKind : uint8_t {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};
QMX_ENUM_NAMES(TBitBtnKind, "bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose", "bkAbort", "bkRetry",
               "bkIgnore", "bkAll")

// A push button with a glyph. Kind sets the standard caption, modal result
// and Default/Cancel.
class TBitBtn : public TButton {
    QMX_DECLARE_CLASS(TBitBtn)
public:
    explicit TBitBtn(TComponent* owner);
    ~TBitBtn() override;

    TBitmap& Glyph() const { return *glyph_; }
    TBitmap* GetGlyph() const { return glyph_.get(); }
    void SetGlyph(TBitmap* glyph);
    int GetNumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int v);  // 1..4
    TBitBtnKind GetKind() const { return kind_; }
    void SetKind(TBitBtnKind v);
    TButtonLayout GetLayout() const { return layout_; }
    void SetLayout(TButtonLayout v);
    int GetSpacing() const { return spacing_; }
    void SetSpacing(int v);
    int GetMargin() const { return margin_; }
    void SetMargin(int v);

    // Where the glyph and caption go at the current size and font.
    TButtonContentLayout ContentLayout(bool pressed = false) const;
    // Draws glyph and caption (not the button face) as the peer does;
    // descendants add their own drawing over it.
    virtual void PaintContentTo(TCanvas& canvas, bool pressed = false) const;

private:
    std::unique_ptr<TBitmap> glyph_;
    int numGlyphs_ = 1;
    TBitBtnKind kind_ = bkCustom;
    TButtonLayout layout_ = blGlyphLeft;
    int spacing_ = 4;
    int margin_ = -1;
};

// A painted button that may stay down: buttons with the same GroupIndex
// (not 0) on one parent are exclusive; a down button rises only by
// pressing another (or itself when AllowAllUp). Down set from code runs
// nothing; the operator's click toggles and runs OnClick.
class TSpeedButton : public TGraphicControl {
    QMX_DECLARE_CLASS(TSpeedButton)
public:
    explicit TSpeedButton(TComponent* owner);
    ~TSpeedButton() override;

    bool GetAllowAllUp() const { return down_.AllowAllUp; }
    // Shared by the whole group.
    void SetAllowAllUp(bool v);
    int GetGroupIndex() const { return down_.GroupIndex; }
    void SetGroupIndex(int v);
    bool GetDown() const { return down_.Down(); }
    void SetDown(bool v);
    bool GetFlat() const { return flat_; }
    void SetFlat(bool v);
    TBitmap& Glyph() const { return *glyph_; }
    TBitmap* GetGlyph() const { return glyph_.get(); }
    void SetGlyph(TBitmap* glyph);
    int GetNumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int v);  // 1..4
    TButtonLayout GetLayout() const { return layout_; }
    void SetLayout(TButtonLayout v);
    int GetSpacing() const { return spacing_; }
    void SetSpacing(int v);
    int GetMargin() const { return margin_; }
    void SetMargin(int v);
    bool Transparent = true;

    // The operator clicked the button.
    void UserClick();
    void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool Pressed() const { return pressed_; }
    void Paint() override;

protected:
    void TextChanged() override { Invalidate(); }

private:
    void UpdateExclusive();
    TSpeedDownState down_;
    std::unique_ptr<TBitmap> glyph_;
    int numGlyphs_ = 1;
    bool flat_ = false;
    TButtonLayout layout_ = blGlyphLeft;
    int spacing_ = 4;
    int margin_ = -1;
    bool pressed_ = false;
};

enum TUDBtnType : uint8_t { btNext, btPrev };
QMX_ENUM_NAMES(TUDBtnType, "btNext", "btPrev")
enum TUDAlignButton : uint8_t { udLeft, udRight };
QMX_ENUM_NAMES(TUDAlignButton, "udLeft", "udRight")
enum TUDOrientation : uint8_t { udHorizontal, udVertical };
QMX_ENUM_NAMES(TUDOrientation, "udHorizontal", "udVertical")

using TUDClickEvent = TEvent<void(TObject&, TUDBtnType)>;
using TUDChangingEvent = TEvent<void(TObject&, bool&)>;

// Up and down arrows stepping Position by Increment within Min..Max and
// showing it in the Associate's text. Position from code runs nothing; the
// operator's click asks OnChanging, moves, and runs OnClick (also at a
// limit that kept the position).
class TUpDown : public TWinControl {
    QMX_DECLARE_CLASS(TUpDown)
public:
    explicit TUpDown(TComponent* owner);
    ~TUpDown() override;

    int GetMin() const { return min_; }
    void SetMin(int v);
    int GetMax() const { return max_; }
    void SetMax(int v);
    int GetPosition() const { return position_.Value(); }
    void SetPosition(int v);
    int Increment = 1;
    bool Wrap = false;
    bool ArrowKeys = true;
    bool GetThousands() const { return thousands_; }
    void SetThousands(bool v);
    TUDOrientation GetOrientation() const { return orientation_; }
    void SetOrientation(TUDOrientation v);
    TUDAlignButton GetAlignButton() const { return alignButton_; }
    void SetAlignButton(TUDAlignButton v);
    TWinControl* GetAssociate() const { return associate_; }
    // Sits at the associate's side (taking its own width off it) and shows
    // the position in its text.
    void SetAssociate(TWinControl* control);

    // Hides the plain click event: this one tells which arrow.
    TUDClickEvent OnClick;
    TUDChangingEvent OnChanging;

    void UserClick(TUDBtnType button);
    void DoKeyDown(uint16_t& key, TShiftState shift) override;
    // The position as the associate shows it.
    std::string PositionText() const;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void UpdateAssociate();
    void Place();
    TSilentIndex position_;
    int min_ = 0;
    int max_ = 100;
    bool thousands_ = true;
    TUDOrientation orientation_ = udVertical;
    TUDAlignButton alignButton_ = udRight;
    TWinControl* associate_ = nullptr;
};

enum TTrackBarOrientation : uint8_t { trHorizontal, trVertical };
QMX_ENUM_NAMES(TTrackBarOrientation, "trHorizontal", "trVertical")
enum TTickMark : uint8_t { tmBottomRight, tmTopLeft, tmBoth };
QMX_ENUM_NAMES(TTickMark, "tmBottomRight", "tmTopLeft", "tmBoth")
enum TTickStyle : uint8_t { tsNone, tsAuto, tsManual };
QMX_ENUM_NAMES(TTickStyle, "tsNone", "tsAuto", "tsManual")

// A slider. Position from code runs nothing (it is kept within Min..Max);
// the operator's move runs OnChange.
class TTrackBar : public TWinControl {
    QMX_DECLARE_CLASS(TTrackBar)
public:
    explicit TTrackBar(TComponent* owner);
    ~TTrackBar() override;

    int GetMin() const { return min_; }
    void SetMin(int v);
    int GetMax() const { return max_; }
    void SetMax(int v);
    int GetPosition() const { return position_; }
    void SetPosition(int v);
    int GetFrequency() const { return frequency_; }
    void SetFrequency(int v);
    int GetPageSize() const { return pageSize_; }
    void SetPageSize(int v);
    int GetLineSize() const { return lineSize_; }
    void SetLineSize(int v);
    TTrackBarOrientation GetOrientation() const { return orientation_; }
    void SetOrientation(TTrackBarOrientation v);
    TTickMark GetTickMarks() const { return tickMarks_; }
    void SetTickMarks(TTickMark v);
    TTickStyle GetTickStyle() const { return tickStyle_; }
    void SetTickStyle(TTickStyle v);
    TNotifyEvent OnChange;

    // The operator moved the slider to this position.
    void UserMove(int position);
    int PeerPosition() const;

protected:
    virtual void Changed();

private:
    void ShowState();
    int min_ = 0;
    int max_ = 10;
    int position_ = 0;
    int frequency_ = 1;
    int pageSize_ = 2;
    int lineSize_ = 1;
    TTrackBarOrientation orientation_ = trHorizontal;
    TTickMark tickMarks_ = tmBottomRight;
    TTickStyle tickStyle_ = tsAuto;
};

}  // namespace qmx
