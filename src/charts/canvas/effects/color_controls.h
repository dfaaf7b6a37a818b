// Small controls the chart editors build on: a push button with a symbol
// drawn by the chart canvas, the colour button bound to a colour property,
// the flat combo box, and the colour dialog behind them.
#pragma once

#include <functional>
#include <string_view>

#include "platform/controls/buttons.h"
#include "platform/graphics/graphics.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/dialogs.h"

namespace qmx {

class IDialogService;
class TPlotCanvas3D;
struct TChartCanvasLibrary;
struct TPropInfo;

// The colour dialog preset with colour; the chosen colour, or colour itself
// when the operator cancels.
// customColors: the sixteen custom colours the dialog starts with and, when
// confirmed, leaves (nullptr: none kept).
TColor EditColorWithDialog(IDialogService& dialogs, TColor color, TCustomColors* customColors = nullptr);
// Edits colour in place; true when it changed.
bool EditColorValue(IDialogService& dialogs, TColor& color, TCustomColors* customColors = nullptr);

// A push button that draws a symbol near its right edge after its face.
class TPlotButton : public TBitBtn {
    QMX_DECLARE_CLASS(TPlotButton)
public:
    explicit TPlotButton(TComponent* owner);

    int GetSymbolWidth() const { return symbolWidth_; }
    void SetSymbolWidth(int v);
    bool GetSymbolVisible() const { return symbolVisible_; }
    void SetSymbolVisible(bool v);

    // Binds the button to a published property of an object (no name: no
    // property). Without an object only the object is forgotten.
    void LinkProperty(TObject* object, std::string_view propertyName);
    TObject* LinkedObject() const { return linked_; }
    const TPropInfo* LinkedProperty() const { return linkedProp_; }

    // (Width - w, Height - (Height div 4) * 3, Width - 6, Height - Height div 4),
    // w the symbol width or 19 when it is 0.
    TRect GetSymbolRect() const;

    // The face's content, then the symbol through a chart canvas on it.
    void PaintContentTo(TCanvas& canvas, bool pressed = false) const override;
    virtual void DrawSymbol(TPlotCanvas3D& canvas) const {}

protected:
    void TextChanged() override;
    void EnabledChanged() override { Invalidate(); }

private:
    int symbolWidth_ = 0;
    bool symbolVisible_ = true;
    TObject* linked_ = nullptr;
    const TPropInfo* linkedProp_ = nullptr;
};

// Shows a colour as its symbol; a click edits it with the colour dialog.
// The colour is, in this order: the callback's answer, the linked
// property's value, the button's own colour.
class TButtonColor : public TPlotButton {
    QMX_DECLARE_CLASS(TButtonColor)
public:
    explicit TButtonColor(TComponent* owner);

    TColor GetColor() const;
    void SetColor(TColor c);
    std::function<TColor()> GetColorCallback;
    // Stored with the forms; the dialog service decides how much it shows.
    bool FullOpen = false;
    // Where the colour dialog comes from (none: a click changes nothing).
    void SetDialogs(IDialogService* dialogs) { dialogs_ = dialogs; }
    // The library whose custom colours the dialog keeps (none: not kept).
    TChartCanvasLibrary* Library = nullptr;

    void DrawSymbol(TPlotCanvas3D& canvas) const override;
    void Click() override;

private:
    IDialogService* dialogs_ = nullptr;
    TColor ownColor_ = kColorBlack;
};

// A drop-down list with the chart editors' sizes and a flat look while the
// mouse is away and it has no focus.
class TComboFlat : public TComboBox {
    QMX_DECLARE_CLASS(TComboFlat)
public:
    // With a library and a Japanese system the list takes the default chart
    // font.
    explicit TComboFlat(TComponent* owner, const TChartCanvasLibrary* library = nullptr, int primaryLanguage = 0);

    // Empty / nullptr with no selection.
    std::string GetSelectedText() const;
    TObject* GetSelectedObject() const;
    // The mouse is over the combo (cleared by leaving and by focus changes).
    bool Hot() const { return hot_; }

    void AfterPaint(TCanvas& canvas) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void DoEnter() override;
    void DoExit() override;

private:
    bool hot_ = false;
};

}  // namespace qmx
