/*
 * Implements a button that paints a symbol over its face, a colour button built on it, and a combo
 * box that covers its own border to look flat. The push button owns the painting order and the
 * symbol's place, and a derived class fills in DrawSymbol. The colour button reads its colour
 * through GetColor and writes it through SetColor, so painting, comparing and editing agree on the
 * source. The combo box paints its flat frame according to a mouse flag and the focus.
 */
#include "charts/canvas/panel.h"

#include "platform/graphics/colors.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

namespace {
// The colour dialog preset with colour; the chosen colour, or colour itself
// when the operator cancels.
TColor EditColorWithDialog(IDialogService& dialogs, TColor color, TCustomColors* customColors) {
    const std::optional<int32_t> chosen =
        customColors ? dialogs.ChooseColor(ColorToRGB(color), *customColors) : dialogs.ChooseColor(ColorToRGB(color));
    return chosen ? static_cast<TColor>(*chosen) : color;
}
}  // namespace

// Compares the result with the old value instead of asking whether the dialog was confirmed, so
// confirming the same colour counts as no change, just like cancelling.
bool EditColorValue(IDialogService& dialogs, TColor& color, TCustomColors* customColors) {
    const TColor old = color;
    color = EditColorWithDialog(dialogs, color, customColors);
    return color != old;
}

// ---- TPlotButton ------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TPlotButton, TBitBtn)
    .Int("Height", &TControl::GetHeight, &TControl::SetHeight).Default(25)
    .Int("Width", &TControl::GetWidth, &TControl::SetWidth).Default(75)
    .Bool("SymbolVisible", &TPlotButton::GetSymbolVisible, &TPlotButton::SetSymbolVisible).Default(true)
    .Int("SymbolWidth", &TPlotButton::GetSymbolWidth, &TPlotButton::SetSymbolWidth).Default(0)
QMX_END_CLASS()
// clang-format on

TPlotButton::TPlotButton(TComponent* owner) : TBitBtn(owner) { SetBounds(GetLeft(), GetTop(), 75, 25); }

void TPlotButton::SetSymbolWidth(int v) {
    if (v == symbolWidth_) return;
    symbolWidth_ = v;
    Invalidate();
}

void TPlotButton::SetSymbolVisible(bool v) {
    if (v == symbolVisible_) return;
    symbolVisible_ = v;
    Invalidate();
}

void TPlotButton::LinkProperty(TObject* object, std::string_view propertyName) {
    linked_ = object;
    if (!object) return;
    linkedProp_ = propertyName.empty() ? nullptr : GetPropInfo(*object, propertyName);
    Invalidate();
}

// The symbol width is measured from the button's right edge and includes a margin of 6. A 75 by 25
// button with width 0 gives w = 19 and h / 4 = 6, hence the rectangle (56, 7, 69, 19), which is 13
// wide.
TRect TPlotButton::GetSymbolRect() const {
    const int w = symbolWidth_ == 0 ? 19 : symbolWidth_;
    const int h = GetHeight();
    return TRect{GetWidth() - w, h - (h / 4) * 3, GetWidth() - 6, h - h / 4};
}

void TPlotButton::PaintContentTo(TCanvas& canvas, bool pressed) const {
    TBitBtn::PaintContentTo(canvas, pressed);
    TPlotCanvas3D chart;
    // The temporary chart canvas is set to unbuffered before it is attached, so that the symbol
    // goes directly onto the face already painted there.
    chart.SetBufferedDisplay(false);
    chart.AttachCanvas(&canvas);
    DrawSymbol(chart);
}

void TPlotButton::TextChanged() {
    TBitBtn::TextChanged();
    Invalidate();
}

// ---- TButtonColor ------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TButtonColor, TPlotButton)
    .Bool("FullOpen", &TButtonColor::FullOpen).Default(false)
QMX_END_CLASS()
// clang-format on

TButtonColor::TButtonColor(TComponent* owner) : TPlotButton(owner) {}

TColor TButtonColor::GetColor() const {
    if (GetColorCallback) return GetColorCallback();
    const TPropInfo* p = LinkedProperty();
    // Both the property and the object are tested because unlinking clears only the object and
    // leaves the old property pointer in place.
    if (p && LinkedObject() && p->GetOrd) return ColorToRGB(static_cast<TColor>(p->GetOrd(*LinkedObject())));
    return ownColor_;
}

void TButtonColor::SetColor(TColor c) {
    // The comparison uses the colour currently shown, whatever its source. A new colour goes to
    // the linked property or the own field; the callback is only ever read.
    if (c == GetColor()) return;
    const TPropInfo* p = LinkedProperty();
    if (p && LinkedObject() && p->SetOrd) p->SetOrd(*LinkedObject(), c);
    else ownColor_ = c;
    Invalidate();
}

void TButtonColor::DrawSymbol(TPlotCanvas3D& canvas) const {
    if (!GetSymbolVisible()) return;
    const TColor c = GetColor();
    if (c == clNone) return;
    canvas.Brush().SetColor(c);
    canvas.Brush().SetStyle(bsSolid);
    if (!GetEnabled()) canvas.Pen().SetStyle(psClear);
    const TRect r = GetSymbolRect();
    canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

void TButtonColor::Click() {
    if (!dialogs_) return;
    TColor c = GetColor();
    if (!EditColorValue(*dialogs_, c, Library ? &Library->CustomColors : nullptr)) return;
    // Stored before the inherited Click runs, so whatever that triggers already reads the new
    // colour. A cancelled or unchanged edit has returned above and does not reach the inherited
    // Click.
    SetColor(c);
    Repaint();
    TPlotButton::Click();
}

// ---- TComboFlat ----------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TComboFlat, TComboBox)
    .Int("Height", &TControl::GetHeight, &TControl::SetHeight).Default(21)
    .Int("ItemHeight", &TComboBox::ItemHeight).Default(13)
    .Int("ItemIndex", &TComboBox::GetItemIndex, &TComboBox::SetItemIndex).Default(-1)
    .Enum("Style", &TComboBox::GetStyle, &TComboBox::SetStyle).Default(csDropDownList)
    .Int("DropDownWidth", &TComboBox::GetDropDownWidth, &TComboBox::SetDropDownWidth)
        .Stored([](const TComboFlat& c) { return c.GetDropDownWidth() != c.GetWidth(); })
QMX_END_CLASS()
// clang-format on

TComboFlat::TComboFlat(TComponent* owner, const TChartCanvasLibrary* library, int primaryLanguage) : TComboBox(owner) {
    // Height, item height and style repeat the defaults declared in the table above, so change
    // both places together.
    SetHeight(21);
    ItemHeight = 13;
    SetStyle(csDropDownList);
    if (library && primaryLanguage == 17) {
        Font().SetName(library->DefaultFontName);
        Font().SetSize(library->DefaultFontSize);
    }
}

std::string TComboFlat::GetSelectedText() const {
    const int i = GetItemIndex();
    // Covers no selection (-1) as well as an index beyond the end of the list.
    return i < 0 || i >= Items().Count() ? std::string() : Items().Get(i);
}

TObject* TComboFlat::GetSelectedObject() const {
    const int i = GetItemIndex();
    return i < 0 || i >= Items().Count() ? nullptr : Items().GetObject(i);
}

namespace {
// Width of the drop-down button area the flat look frames.
constexpr int kComboButtonWidth = 18;
}  // namespace

void TComboFlat::AfterPaint(TCanvas& canvas) {
    TComboBox::AfterPaint(canvas);
    if (hot_ || Focused()) return;
    TRect r = ClientRect();
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetColor(clBtnFace);
    // The hollow brush keeps the content painted by the base class; only the frames are drawn over
    // it.
    canvas.Brush().SetStyle(bsClear);
    canvas.Rectangle(r);
    r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    canvas.Rectangle(r);
    canvas.Pen().SetColor(clWindow);
    // The button area where the style puts it (the usual width without one).
    const TRect styled = DropDownButtonRect();
    // With a client area 100 wide and no styled button, r.Right is 99 after the inset and the
    // button frame starts at 99 - 18 - 2 = 79.
    const int buttonLeft = styled.IsEmpty() ? r.Right - kComboButtonWidth - 2 : styled.Left;
    const TRect button{buttonLeft, r.Top + 1, r.Right, r.Bottom - 1};
    canvas.Rectangle(button);
    canvas.MoveTo(r.Right - 2, r.Top);
    canvas.LineTo(r.Right - 2, r.Bottom);
}

void TComboFlat::MouseEnter() {
    hot_ = true;
    TComboBox::MouseEnter();
}

void TComboFlat::MouseLeave() {
    hot_ = false;
    TComboBox::MouseLeave();
}

void TComboFlat::DoEnter() {
    // Cleared even if the pointer is still over the combo; the flag then stays false until the
    // next MouseEnter.
    hot_ = false;
    Invalidate();
    TComboBox::DoEnter();
}

void TComboFlat::DoExit() {
    hot_ = false;
    Invalidate();
    TComboBox::DoExit();
}

}  // namespace qmx
