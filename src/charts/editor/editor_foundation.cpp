/*
 * Gives the chart editor's forms their common ground: scaling and embedding a form, Yes/No
 * questions, list helpers, control builders, and a pen dialog with the button that opens it. The
 * dialog edits the caller's pen live: showing it copies the pen to a backup and fills the
 * controls, the handlers then write changes straight to the pen, OK just closes, and Cancel copies
 * the backup back. The pen must therefore be set before the dialog shows and must outlive it. The
 * button creates the dialog on demand, frees it after the modal run and passes its own click on
 * only after OK.
 */
#include "charts/editor/editor_foundation_p.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "charts/canvas/canvas.h"
#include "charts/canvas/utilities.h"
#include "charts/editor/editor_context.h"
#include "platform/controls/comctrls.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

// ---- TEditorForm ----------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TEditorForm, TForm)
QMX_END_CLASS()
// clang-format on

TEditorForm::TEditorForm(TComponent* owner) : TForm(owner) {}

namespace {
// Recurses through windowed controls, the only ones with children. Left and Top are relative to
// the parent, so each level scales by itself and no offset is carried down. Multiplying before
// dividing matters in integers: at 120 / 96 a width of 75 becomes 93 (93.75 cut), while 120 / 96
// computed first would give 1.
void ScaleControl(TControl& c, int m, int d) {
    c.SetBounds(c.GetLeft() * m / d, c.GetTop() * m / d, c.GetWidth() * m / d, c.GetHeight() * m / d);
    if (auto* w = dynamic_cast<TWinControl*>(&c))
        for (int i = 0; i < w->ControlCount(); ++i) ScaleControl(*w->Controls(i), m, d);
}
}  // namespace

// The form's own Left and Top stay, as they are its place in the parent or on the screen; only its
// size and its children's bounds change. A zero divisor or m equal to d leaves everything
// untouched.
void TEditorForm::ScaleBy(int m, int d) {
    if (d == 0 || m == d) return;
    for (int i = 0; i < ControlCount(); ++i) ScaleControl(*Controls(i), m, d);
    SetBounds(GetLeft(), GetTop(), GetWidth() * m / d, GetHeight() * m / d);
}

// ---- shared routines ------------------------------------------------------------------
void CenterDialogOnOwner(TCustomForm& form) { form.SetPosition(form.Owner() ? poOwnerFormCenter : poScreenCenter); }

// Walks the whole parent chain and keeps the last form met, so a control inside an embedded form
// yields the outer editor window. A component that is no control, has no parent or has no form
// above it comes back as given, null included.
TComponent* GetEditorOwnerForm(TComponent* control) {
    if (auto* c = dynamic_cast<TControl*>(control)) {
        if (c->GetParent()) {
            TCustomForm* top = nullptr;
            for (TWinControl* p = c->GetParent(); p; p = p->GetParent())
                if (auto* f = dynamic_cast<TCustomForm*>(p)) top = f;
            if (top) return top;
        }
    }
    return control;
}

// Stops at the nearest form, unlike GetEditorOwnerForm: for a form embedded in A, itself embedded
// in B, this gives A.
TCustomForm* FindParentForm(const TControl* control) {
    if (!control) return nullptr;
    for (TWinControl* p = control->GetParent(); p; p = p->GetParent())
        if (auto* f = dynamic_cast<TCustomForm*>(p)) return f;
    return nullptr;
}

// Acts only when the nearest form above is a TEditorForm. Taking over the parent's PixelsPerInch
// afterwards makes a second call do nothing; otherwise each call would scale again. Going from 96
// to 120, a width of 261 becomes 326.
void ScaleToParentForm(TEditorForm& form) {
    auto* parent = dynamic_cast<TEditorForm*>(FindParentForm(&form));
    if (!parent || parent->PixelsPerInch == form.PixelsPerInch) return;
    form.ScaleBy(parent->PixelsPerInch, form.PixelsPerInch);
    form.PixelsPerInch = parent->PixelsPerInch;
}

// Null entries are skipped, so a caller may list controls it has not created.
void SetControlsVisible(bool visible, std::span<TControl* const> controls) {
    for (TControl* c : controls)
        if (c) c->SetVisible(visible);
}

// A screen passed in wins over the control's application; with neither, the cursor is left alone.
// Any answer other than Yes counts as a refusal.
bool ConfirmAtControl(IDialogService& dialogs, std::string_view message, const TControl* control, TScreen* screen) {
    if (!screen && control)
        if (TApplication* app = ApplicationOf(control)) screen = &app->Screen();
    if (screen) screen->SetCursor(crDefault);
    TMessageBoxRequest request{std::string(message), "Confirm", TMsgButtons::YesNo, TMsgIcon::Question, {}};
    if (control) {
        const TPoint origin = control->ClientToScreen(TPoint{0, 0});
        request.Position = TDialogPlace{origin.X + 20, origin.Y + 30};
    }
    return dialogs.MessageBox(request) == mrYes;
}

bool ConfirmDeleteItem(IDialogService& dialogs, std::string_view name, const TControl* control, TScreen* screen) {
    return ConfirmAtControl(dialogs, "Delete " + std::string(name) + " ?", control, screen);
}

void EmbedEditorFormFor(TEditorForm& form, TWinControl& parent, TObject* edited) {
    form.ParentBackground = true;
    form.ParentColor = true;
    form.SetPosition(poDesigned);
    form.SetBorderStyle(bsNone);
    form.SystemMenuIcon = false;
    form.EditedObject = edited;
    // The parent must be set before ScaleToParentForm, which finds the outer form by walking up
    // from here.
    form.SetParent(&parent);
    // The parent is made visible while the form is placed and shown, then gets its former state
    // back, so embedding into a hidden sheet does not reveal it.
    const bool parentVisible = parent.GetVisible();
    parent.SetVisible(true);
    form.SetLeft(4);
    // With client heights of 300 and 296 the top is 2; from a difference of 8 on, in either
    // direction, it stays at 4.
    form.SetTop(std::min(4, std::abs(parent.ClientHeight() - form.ClientHeight()) / 2));
    ScaleToParentForm(form);
    if (form.ParentFont) form.Font().Assign(parent.Font());
    form.Show();
    parent.SetVisible(parentVisible);
}

// Appends without clearing, so entries already in the list stay in front.
void AddValueFormatChoices(TStrings& strings) {
    for (const char* f :
         {"#,##0.###", "0", "0.0", "0.#", "#.#", "#,##0.00;(#,##0.00)", "00e-0", "#.0 \"x10\" E+0", "#.# x10E-#"})
        strings.Add(f);
}

// Both loads run before the results are combined, so a missing up arrow does not keep the down
// arrow from loading.
bool LoadArrowBitmaps(const TClassBitmapLibrary& bitmaps, TBitmap& up, TBitmap& down) {
    const bool a = bitmaps.LoadBitmapForClassNames(up, "PlotArrowUp", "");
    const bool b = bitmaps.LoadBitmapForClassNames(down, "PlotArrowDown", "");
    return a && b;
}

// Copies in a first pass and deletes in a second, so the copies keep the source order. The second
// pass runs from the end because a deletion shifts the later items down; going forward would skip
// the item after each deleted one.
void MoveSelectedListItems(TCustomListBox& source, TCustomListBox& destination) {
    for (int i = 0; i < source.Count(); ++i)
        if (source.GetSelected(i)) destination.Items().AddObject(source.Items()[i], source.Items().GetObject(i));
    for (int i = source.Count() - 1; i >= 0; --i)
        if (source.GetSelected(i)) source.Items().Delete(i);
}

// The two lists must be different, since the loop reads Count again after each append.
void MoveAllStrings(TStrings& source, TStrings& destination) {
    for (int i = 0; i < source.Count(); ++i) destination.AddObject(source[i], source.GetObject(i));
    source.Clear();
}

// ---- TPenDialog -----------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TPenDialog, TEditorForm)
QMX_END_CLASS()
// clang-format on

namespace {
// The form is both owner and parent of the control, which is why the dialog keeps plain pointers
// and deletes none of them.
template <class C>
C* Make(TPenDialog* form, const char* name, int l, int t, int w, int h) {
    auto* c = new C(form);
    c->SetName(name);
    c->SetParent(form);
    c->SetBounds(l, t, w, h);
    return c;
}
}  // namespace

TPenDialog::TPenDialog(TComponent* owner) : TEditorForm(owner) {
    SetCaption("Border Editor");
    SetPosition(poScreenCenter);
    SetClientWidth(261);
    SetClientHeight(127);
    SetBorderStyle(bsDialog);
    CBVisible = Make<TCheckBox>(this, "CBVisible", 8, 8, 97, 17);
    CBVisible->SetCaption("&Visible");
    LStyle = Make<TLabel>(this, "LStyle", 8, 33, 40, 13);
    LStyle->SetCaption("&Style:");
    CBStyle = Make<TComboFlat>(this, "CBStyle", 56, 29, 113, 21);
    CBStyle->SetStyle(csOwnerDrawFixed);
    CBStyle->ItemHeight = 15;
    // The order must follow TPenStyle, because the item index is cast to the style and back.
    for (const char* s : {"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot"}) CBStyle->Items().Add(s);
    BColor = Make<TButtonColor>(this, "BColor", 176, 4, 75, 25);
    BColor->SetCaption("&Color...");
    LWidth = Make<TLabel>(this, "LWidth", 8, 61, 40, 13);
    LWidth->SetCaption("&Width:");
    SEWidth = Make<TEdit>(this, "SEWidth", 56, 57, 33, 21);
    UDWidth = Make<TUpDown>(this, "UDWidth", 89, 57, 15, 21);
    UDWidth->SetMin(1);
    UDWidth->SetMax(100);
    UDWidth->SetPosition(1);
    UDWidth->SetAssociate(SEWidth);
    CBEndStyle = Make<TComboFlat>(this, "CBEndStyle", 112, 57, 57, 21);
    for (const char* s : {"Round", "Square", "Flat"}) CBEndStyle->Items().Add(s);
    LSpace = Make<TLabel>(this, "LSpace", 8, 89, 40, 13);
    LSpace->SetCaption("Sp&ace:");
    ESpace = Make<TEdit>(this, "ESpace", 56, 85, 33, 21);
    UDSpace = Make<TUpDown>(this, "UDSpace", 89, 85, 15, 21);
    UDSpace->SetMin(1);
    UDSpace->SetMax(100);
    UDSpace->SetPosition(1);
    UDSpace->SetAssociate(ESpace);
    // The gap applies to small dots only, so it starts disabled until SetSmallDotsControls turns
    // it on.
    ESpace->SetEnabled(false);
    UDSpace->SetEnabled(false);
    BOk = Make<TButton>(this, "BOk", 176, 64, 75, 25);
    BOk->SetCaption("OK");
    BOk->SetDefault(true);
    BOk->ModalResult = mrOk;
    BCancel = Make<TButton>(this, "BCancel", 176, 96, 75, 25);
    BCancel->SetCaption("Cancel");
    BCancel->Cancel = true;

    // Handlers are bound after the controls have their first values, so none of them runs during
    // construction, when no pen is set yet.
    CBVisible->OnClick = [this](TObject&) { CBVisibleClick(); };
    SEWidth->OnChange = [this](TObject&) { SEWidthChange(); };
    CBStyle->OnChange = [this](TObject&) { CBStyleChange(); };
    CBStyle->OnDrawItem = [this](TObject&, int index, const TRect& rect, TOwnerDrawState state) {
        DrawStyleItem(index, rect, state);
    };
    CBEndStyle->OnChange = [this](TObject&) { CBEndStyleChange(); };
    ESpace->OnChange = [this](TObject&) { ESpaceChange(); };
    BColor->OnClick = [this](TObject&) { BColorClick(); };
    BCancel->OnClick = [this](TObject&) { BCancelClick(); };
    OnShow = [this](TObject&) { FormShow(); };
}

TPenDialog::~TPenDialog() = default;

// Width and gap exclude each other: small dots take a gap but no width, the other styles a width
// but no gap.
void TPenDialog::SetSmallDotsControls(bool smallDots) {
    SEWidth->SetEnabled(!smallDots);
    UDWidth->SetEnabled(!smallDots);
    ESpace->SetEnabled(smallDots);
    UDSpace->SetEnabled(smallDots);
}

// Draws a 28-pixel line sample followed by the style's name. The sample is always 1 wide, whatever
// the pen's width, so that the dash patterns stay recognizable.
void TPenDialog::DrawStyleItem(int index, const TRect& rect, TOwnerDrawState state) {
    TCanvas& canvas = CBStyle->Canvas();
    canvas.FillRect(rect);
    if (index < 0 || index >= CBStyle->Items().Count()) return;
    // A sample in the list's own colour would not show: white, or black on white.
    const TColor back = state.Contains(odSelected) ? clHighlight : CBStyle->GetColor();
    TColor color = ThePen ? ThePen->GetColor() : clBlack;
    // Both sides go through ColorToRGB because a system colour such as clHighlight can equal a
    // plain colour only once it is resolved.
    if (ColorToRGB(color) == ColorToRGB(back)) color = ColorToRGB(color) == ColorToRGB(clWhite) ? clBlack : clWhite;
    constexpr TPenStyle kStyles[] = {psSolid, psDash, psDot, psDashDot, psDashDotDot};
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetColor(color);
    // The first five items map to pen styles; the sixth, "Small Dots", has no TPenStyle and needs
    // a specially created pen.
    if (index < 5) canvas.Pen().SetStyle(kStyles[index]);
    else canvas.SetExtPen(CreateDottedGdiPen(color, 0));
    canvas.MoveTo(rect.Left + 2, rect.Top + 8);
    canvas.LineTo(rect.Left + 30, rect.Top + 8);
    canvas.Brush().SetStyle(bsClear);
    canvas.TextOut(rect.Left + 34, rect.Top + 2, CBStyle->Items()[index]);
}

// Outside the NT family a style can be chosen only for a pen of width 1.
void TPenDialog::UpdateStyleEnabled() { CBStyle->SetEnabled(NTFamily || UDWidth->GetPosition() == 1); }

// Fills the controls from the pen. While showing_ is false, the visible, width and space handlers
// return at once, so filling their controls does not write back to the pen.
void TPenDialog::FormShow() {
    if (!backup_) backup_ = std::make_unique<TChartPen>();
    BColor->SetDialogs(Dialogs);
    showing_ = false;
    if (ThePen) {
        // The backup is taken before any control is filled; visibility is copied separately here
        // and again on Cancel.
        backup_->Assign(*ThePen);
        if (TChartPen* cp = ChartPen()) {
            CBVisible->SetVisible(true);
            CBVisible->SetChecked(cp->GetVisible());
            backup_->SetVisible(cp->GetVisible());
            // The count check adds the item once, even when the dialog is shown again.
            if (NTFamily && CBStyle->Items().Count() == 5) CBStyle->Items().Add("Small Dots");
            if (cp->GetSmallDots() && NTFamily) {
                CBStyle->SetItemIndex(CBStyle->Items().Count() - 1);
                SetSmallDotsControls(true);
            } else {
                CBStyle->SetItemIndex(static_cast<int>(cp->GetStyle()));
                SetSmallDotsControls(false);
            }
            if (NTFamily) CBEndStyle->SetItemIndex(static_cast<int>(cp->GetEndStyle()));
            else CBEndStyle->SetVisible(false);
            UDSpace->SetPosition(std::max(1, cp->GetSmallSpace()));
        } else {
            CBVisible->SetVisible(false);
            // A plain pen has no end style to edit.
            CBEndStyle->SetVisible(false);
            CBStyle->SetItemIndex(static_cast<int>(ThePen->GetStyle()));
        }
        UDWidth->SetPosition(ThePen->GetWidth());
        UpdateStyleEnabled();
        BColor->LinkProperty(ThePen, "Color");
    }
    shownOnce_ = true;
    // Cleared after the filling, because the style and end-style handlers do not check showing_
    // and could have set it.
    modified_ = false;
    showing_ = true;
}

void TPenDialog::CBVisibleClick() {
    if (!showing_) return;
    if (TChartPen* cp = ChartPen()) cp->SetVisible(CBVisible->GetChecked());
    modified_ = true;
}

// A whole number typed in the box wins and is clamped to 1..100, so "250" gives 100 and "0" gives
// 1. Empty or partly numeric text such as "5x" falls back to the up-down's position.
void TPenDialog::SEWidthChange() {
    if (!showing_ || !ThePen) return;
    int w = UDWidth->GetPosition();
    const std::string text = SEWidth->GetText();
    char* end = nullptr;
    const long typed = std::strtol(text.c_str(), &end, 10);
    if (!text.empty() && end && *end == '\0') w = static_cast<int>(std::clamp(typed, 1L, 100L));
    ThePen->SetWidth(w);
    UpdateStyleEnabled();
    modified_ = true;
}

void TPenDialog::CBStyleChange() {
    if (!ThePen) return;
    const int index = CBStyle->GetItemIndex();
    if (index < 0) return;
    TChartPen* cp = ChartPen();
    // Only the sixth item means small dots, and only for a chart pen; it leaves the pen's style as
    // it was. Choosing another item sets the style and turns small dots off.
    if (cp && NTFamily && index == CBStyle->Items().Count() - 1 && CBStyle->Items().Count() == 6) {
        cp->SetSmallDots(true);
        SetSmallDotsControls(true);
    } else {
        ThePen->SetStyle(static_cast<TPenStyle>(index));
        if (cp) cp->SetSmallDots(false);
        SetSmallDotsControls(false);
    }
    modified_ = true;
}

void TPenDialog::CBEndStyleChange() {
    TChartPen* cp = ChartPen();
    if (!cp || CBEndStyle->GetItemIndex() < 0) return;
    cp->SetEndStyle(static_cast<TPenEndStyle>(CBEndStyle->GetItemIndex()));
    modified_ = true;
}

// Reads the gap as SEWidthChange reads the width: typed number first, clamped to 1..100, else the
// up-down's position.
void TPenDialog::ESpaceChange() {
    TChartPen* cp = ChartPen();
    if (!showing_ || !cp) return;
    int s = UDSpace->GetPosition();
    const std::string text = ESpace->GetText();
    char* end = nullptr;
    const long typed = std::strtol(text.c_str(), &end, 10);
    if (!text.empty() && end && *end == '\0') s = static_cast<int>(std::clamp(typed, 1L, 100L));
    cp->SetSmallSpace(s);
    modified_ = true;
}

// Writes no colour itself, as BColor is linked to the pen's Color in FormShow. The list is redrawn
// because its samples use the pen's colour.
void TPenDialog::BColorClick() {
    CBStyle->Invalidate();
    modified_ = true;
}

// The backup is copied back only after a change. For a chart pen OnChange is then called with the
// dialog as sender, once the visibility is restored too, so a listener sees the pen complete.
void TPenDialog::BCancelClick() {
    if (modified_ && ThePen && backup_) {
        ThePen->Assign(*backup_);
        if (TChartPen* cp = ChartPen()) {
            cp->SetVisible(backup_->GetVisible());
            if (cp->OnChange) cp->OnChange(*this);
        }
    }
    SetModalResult(mrCancel);
}

// The pen and the options are set after construction but before the caller shows the dialog, since
// FormShow reads them.
std::unique_ptr<TPenDialog> CreatePenDialog(TComponent* control, TPen* pen, bool hideColor, IDialogService* dialogs,
                                            bool ntFamily) {
    auto dialog = CreateEditorDialog<TPenDialog>(control);
    dialog->ThePen = pen;
    dialog->Dialogs = dialogs;
    dialog->NTFamily = ntFamily;
    if (hideColor) dialog->BColor->SetVisible(false);
    return dialog;
}

// ---- TButtonPen -----------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TButtonPen, TPlotButton)
QMX_END_CLASS()
// clang-format on

TButtonPen::TButtonPen(TComponent* owner) : TPlotButton(owner) {}

// Frees the dialog while the other members still exist. Its OnDestroy handler uses
// savedOnDestroy_, which is declared after owned_ and would already be gone if the dialog were
// left to member destruction.
TButtonPen::~TButtonPen() { owned_.reset(); }

void TButtonPen::LinkPen(TPen* pen) {
    LinkProperty(pen, "");
    Invalidate();
}

// The dialog takes the pen and options as they are at its creation. Its earlier OnDestroy handler
// is kept, and DialogDestroyed calls it before forgetting the dialog.
TPenDialog& TButtonPen::GetDialog() {
    if (!dialog_) {
        owned_ = CreatePenDialog(this, Pen(), HideColor, Dialogs, NTFamily);
        dialog_ = owned_.get();
        savedOnDestroy_ = dialog_->OnDestroy;
        dialog_->OnDestroy = [this](TObject& sender) { DialogDestroyed(sender); };
    }
    return *dialog_;
}

void TButtonPen::DialogDestroyed(TObject& sender) {
    if (savedOnDestroy_) savedOnDestroy_(sender);
    dialog_ = nullptr;
}

// Without a pen this is an ordinary button. With one, the base click runs only after OK, so a
// cancelled edit is not reported; an exception from the dialog still frees it before passing on.
void TButtonPen::Click() {
    if (!Pen()) {
        TPlotButton::Click();
        return;
    }
    TModalResult result = mrNone;
    try {
        result = GetDialog().ShowModal();
    } catch (...) {
        owned_.reset();
        dialog_ = nullptr;
        throw;
    }
    owned_.reset();
    dialog_ = nullptr;
    if (result == mrOk) {
        Repaint();
        TPlotButton::Click();
    }
}

void TButtonPen::DrawSymbol(TPlotCanvas3D& canvas) const {
    TPen* pen = Pen();
    if (!GetEnabled() || !pen) return;
    const int width = pen->GetWidth();
    // A pen wider than 6 is narrowed for the drawing only. Its OnChange is detached until the
    // width is back, so painting does not announce a change: a width of 10 is drawn as 6 and is 10
    // again afterwards.
    auto handler = pen->OnChange;
    const bool narrowed = width > 6;
    if (narrowed) {
        pen->OnChange = TEvent<void(TObject&)>{};
        pen->SetWidth(6);
    }
    canvas.Brush().SetStyle(bsClear);
    canvas.SelectPen(*pen);
    // An 11-pixel line near the right edge at half height: on a 75 by 25 button it runs from 58 to
    // 69 at 12.
    canvas.Line(GetWidth() - 17, GetHeight() / 2, GetWidth() - 6, GetHeight() / 2);
    if (narrowed) {
        pen->SetWidth(width);
        pen->OnChange = handler;
    }
}

// ---- control builders the pages and dialogs share ----
TLabel* EditorLabel(TComponent* owner, TWinControl* parent, const char* name, const char* text, int l, int t, int w) {
    auto* label = MakeControl<TLabel>(owner, parent, name, l, t, w, 13);
    label->SetCaption(text);
    return label;
}

TTabSheet* EditorTabSheet(TComponent* owner, TPageControl* pages, const char* name, const char* caption) {
    auto* s = new TTabSheet(owner);
    s->SetName(name);
    s->SetPageControl(pages);
    s->SetCaption(caption);
    return s;
}

TCheckBox* EditorCheckBox(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int l, int t,
                          int w) {
    auto* box = MakeControl<TCheckBox>(owner, parent, name, l, t, w, 17);
    box->SetCaption(caption);
    return box;
}

TComboFlat* EditorListCombo(TComponent* owner, TWinControl* parent, const char* name, int l, int t, int w,
                            std::initializer_list<const char*> items) {
    auto* c = MakeControl<TComboFlat>(owner, parent, name, l, t, w, 21);
    c->SetStyle(csDropDownList);
    for (const char* i : items) c->Items().Add(i);
    return c;
}

// For an edit at left 56 and 33 wide, the up-down starts at 89. The range is set before the
// position, so the position is applied with its own limits in place.
TUpDown* EditorUpDownFor(TComponent* owner, TWinControl* parent, TEdit* edit, const char* name, int min, int max,
                         int position, int step) {
    auto* ud = MakeControl<TUpDown>(owner, parent, name, edit->GetLeft() + edit->GetWidth(), edit->GetTop(), 15,
                                    edit->GetHeight());
    ud->SetMin(min);
    ud->SetMax(max);
    ud->Increment = step;
    ud->SetPosition(position);
    ud->SetAssociate(edit);
    return ud;
}

// The whole text must be consumed: "12" gives 12, while "12px" and an empty box give the fallback.
// The value is not clamped, so a caller with a range must apply it.
int EditorEditInt(const TEdit& edit, int fallback) {
    const std::string text = edit.GetText();
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && end && *end == '\0' ? static_cast<int>(v) : fallback;
}

// A null context is accepted, so forms made without one need no check of their own.
void ApplyControlHook(const TChartEditorContext* context, TComponent& form) {
    if (context && context->ControlHook) context->ControlHook(form);
}
// ---- end of control builders ----

}  // namespace qmx
