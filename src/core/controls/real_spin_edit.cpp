/*
 * Joins an edit control and its up/down buttons to logic_, which holds the number rules and its
 * own copy of the text. Text typed in the edit reaches logic_ through Sync, and what logic_ writes
 * comes back through its OnChange into TEdit::SetText. So a method that reads or changes the value
 * syncs first, or it would work on an older text. When a refusal is set, Change, DoKeyDown and
 * DoExit judge the text at three moments: while typing, on Enter and on leaving. The flags
 * refusing_, telling_ and placing_ stop the control from reacting to its own writes, message and
 * resizing.
 */
#include "core/controls/real_spin_edit.h"

#include <algorithm>

#include "core/language.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/controls/spin_button.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

// Measured on a bitmap of its own, so the control's canvas and its font are left alone.
int TextHeightOf(const TFont& font) {
    TBitmap measure(1, 1);
    measure.Canvas().Font().Assign(font);
    return measure.Canvas().TextHeight("0");
}

}  // namespace

// clang-format off
QMX_BEGIN_CLASS(TRealSpinEdit, TEdit)
    // The value is streamed, not the text it is shown as.
    .Str("Caption", &TRealSpinEdit::GetCaption, &TRealSpinEdit::SetCaption).NotStored()
    .Str("Text", &TRealSpinEdit::GetText, &TRealSpinEdit::SetText).NotStored()
    .Bool("AutoSelect", &TRealSpinEdit::AutoSelect).Default(true)
    .Bool("AutoSize", &TRealSpinEdit::AutoSize).Default(true)
    .Int("Color", &TRealSpinEdit::GetColor, &TRealSpinEdit::SetColor).Idents(ColorPropertyType())
    .Bool("Ctl3D", &TRealSpinEdit::Ctl3D).Default(true)
    .Bool("EditorEnabled", &TRealSpinEdit::GetEditorEnabled, &TRealSpinEdit::SetEditorEnabled).Default(true)
    .Bool("Minus", &TRealSpinEdit::GetMinus, &TRealSpinEdit::SetMinus).Default(true)
    .Obj("Font", [](const TRealSpinEdit& e) { return &e.Font(); }, &TRealSpinEdit::SetFont)
    .Float("Increment", &TRealSpinEdit::GetIncrement, &TRealSpinEdit::SetIncrement).Default(1.0)
    .Int("MaxLength", &TRealSpinEdit::GetMaxLength, &TRealSpinEdit::SetMaxLength).Default(0)
    .Float("MaxValue", &TRealSpinEdit::GetMaxValue, &TRealSpinEdit::SetMaxValue)
    .Float("MinValue", &TRealSpinEdit::GetMinValue, &TRealSpinEdit::SetMinValue)
    .Bool("ParentColor", &TRealSpinEdit::ParentColor).Default(false)
    .Obj("PopupMenu", &TRealSpinEdit::GetPopupMenu, &TRealSpinEdit::SetPopupMenu)
    .Int("Precision", &TRealSpinEdit::GetPrecision, &TRealSpinEdit::SetPrecision).Default(3)
    .Bool("ReadOnly", &TRealSpinEdit::GetReadOnly, &TRealSpinEdit::SetReadOnly).Default(false)
    .Float("Value", [](const TRealSpinEdit& e) { return const_cast<TRealSpinEdit&>(e).GetValue(); },
           &TRealSpinEdit::SetValue)
    .Event("OnUpDownChange", &TRealSpinEdit::OnUpDownChange)
QMX_END_CLASS()
// clang-format on

TRealSpinEdit::TRealSpinEdit(TComponent* owner) : TEdit(owner), logic_(LocaleFormatSettings()) {
    OnBeep = SystemBeep;
    logic_.OnChange = [this] { TEdit::SetText(logic_.Text()); };
    // The event is looked up at each call, so a handler assigned after construction is still
    // reached.
    logic_.OnUpDownChange = [this] {
        if (OnUpDownChange) OnUpDownChange(*this);
    };
    logic_.OnBeep = [this] { Beep(); };
    // "0,000" whatever the locale, as the control always started.
    TEdit::SetText(logic_.Text());

    button_ = new TSpinButton(this);
    button_->SetBounds(0, 0, 15, 17);
    button_->SetParent(this);
    button_->SetFocusControl(this);
    button_->OnUpClick = [this](TObject&) { StepUp(*this); };
    button_->OnDownClick = [this](TObject&) { StepDown(*this); };
    // The first real layout: the 15 by 17 above is provisional, and BoundsChanged places nothing
    // while button_ is null.
    BoundsChanged();
}

TRealSpinEdit::~TRealSpinEdit() = default;

void TRealSpinEdit::Sync() { logic_.SetTypedText(GetText()); }

void TRealSpinEdit::Beep() {
    if (OnBeep) OnBeep();
}

// The edit is read-only when either flag asks for it. This setter and SetReadOnly both work it out
// from the two flags, so their order does not matter: SetReadOnly(false) with the editor disabled
// leaves the edit read-only.
void TRealSpinEdit::SetEditorEnabled(bool v) {
    logic_.EditorEnabled = v;
    // Without the editor nothing is typed, cut or pasted; stepping still works.
    TEdit::SetReadOnly(logic_.ReadOnly || !v);
}

void TRealSpinEdit::SetReadOnly(bool v) {
    logic_.ReadOnly = v;
    TEdit::SetReadOnly(v || !logic_.EditorEnabled);
}

void TRealSpinEdit::SetPrecision(int precision) {
    // Without this the new decimals would be applied to the text logic_ saw last, and newer typing
    // would be lost.
    Sync();
    logic_.SetPrecision(precision);
}

double TRealSpinEdit::GetValue() {
    Sync();
    return logic_.Value();
}

void TRealSpinEdit::SetValue(double v) {
    Sync();
    logic_.SetValue(v);
}

void TRealSpinEdit::StepUp(TObject&) {
    Sync();
    logic_.StepUp();
}

void TRealSpinEdit::StepDown(TObject&) {
    Sync();
    logic_.StepDown();
}

void TRealSpinEdit::SetRefusal(std::function<void(TRealSpinEdit&)> refusal) {
    refusal_ = std::move(refusal);
    // Tests the member, as the parameter has been moved from. An empty function turns refusing off
    // again.
    logic_.Refuses = static_cast<bool>(refusal_);
}

void TRealSpinEdit::Refuse() {
    {
        // Restore writes the edit's text, which can come back through Change; the flag keeps that
        // text from being judged and refused again. The scope ends before the message, so only the
        // write is covered.
        TValueScope refusing(refusing_, true);
        logic_.Restore();
    }
    RefuseInPlace();
}

void TRealSpinEdit::RefuseInPlace() {
    // The message box takes the focus from the field while it is up: that
    // is no leaving to judge again.
    TValueScope telling(telling_, true);
    if (refusal_) refusal_(*this);
}

// Climbs to the outermost parent. If that is no form, the text is judged as usual. ActiveControl
// is taken as the control the focus is going to, so this is only meaningful while the field is
// being left.
bool TRealSpinEdit::LeavingUnjudged() const {
    TControl* top = const_cast<TRealSpinEdit*>(this);
    while (top->GetParent()) top = top->GetParent();
    auto* form = dynamic_cast<TCustomForm*>(top);
    if (!form) return false;
    if (form->Closing()) return true;
    auto* button = dynamic_cast<TButton*>(form->ActiveControl());
    return button && button->Cancel;
}

bool TRealSpinEdit::WantsDialogKey(uint16_t key) const {
    if (key != vk::Return || !logic_.Refuses) return false;
    // Being const, this cannot Sync, so it judges the edit's present text directly instead of the
    // copy in logic_.
    return CheckNumericText(GetText(), logic_.Range(), logic_.Precision(), true, logic_.Format()).Verdict !=
           TNumericVerdict::Accepted;
}

void TRealSpinEdit::Change() {
    // A text refused while typing never reaches OnChange: the handlers see
    // the value put back instead.
    if (logic_.Refuses && !refusing_) {
        Sync();
        // Only Refused acts here; any other verdict short of Accepted must pass. With a range of
        // 10..20 a typed 1 can still become 15, so it is left for the full check on Enter or on
        // leaving.
        if (logic_.Check(false).Verdict == TNumericVerdict::Refused) {
            Refuse();
            return;
        }
    }
    TEdit::Change();
}

void TRealSpinEdit::DoKeyDown(uint16_t& key, TShiftState shift) {
    if (key == vk::Return && logic_.Refuses) {
        Sync();
        if (logic_.Check(true).Verdict != TNumericVerdict::Accepted) {
            // Refused where it stands: the operator corrects what he typed.
            key = 0;
            RefuseInPlace();
            return;
        }
    }
    // Calls the same virtual steps as the buttons, so an override serves both. The key is not
    // cleared: TEdit::DoKeyDown still gets it, after the value has changed.
    if (key == vk::Up) StepUp(*this);
    else if (key == vk::Down) StepDown(*this);
    TEdit::DoKeyDown(key, shift);
}

void TRealSpinEdit::DoKeyPress(char& key) {
    // The cast keeps a byte above 127 from turning negative where char is signed. A dropped key is
    // zeroed and never reaches TEdit::DoKeyPress.
    switch (logic_.KeyPress(static_cast<unsigned char>(key))) {
        case TSpinKeyAction::DropBeep:
            key = 0;
            Beep();
            return;
        case TSpinKeyAction::Drop: key = 0; return;
        case TSpinKeyAction::Accept: break;
    }
    TEdit::DoKeyPress(key);
}

void TRealSpinEdit::DoEnter() {
    // Focus by keyboard selects the whole text; a mouse click then places
    // the cursor where it hit.
    if (AutoSelect) SelectAll();
    TEdit::DoEnter();
}

void TRealSpinEdit::DoExit() {
    Sync();
    // While its message is up the field has not been left. A form being
    // closed, or a click on Cancel, drops what was typed: neither the
    // field's verdict nor its window's handler (OnExit, which may judge
    // again or take the value) runs for it.
    if (telling_ || (logic_.Refuses && LeavingUnjudged())) return;
    // Refuse puts the last taken value back before TEdit::DoExit runs, so the exit handling below
    // meets that value and not the refused text. Without a refusal, Exit limits the text instead.
    if (logic_.Refuses) {
        if (logic_.Check(true).Verdict != TNumericVerdict::Accepted) Refuse();
        else logic_.Value();  // taken
    } else {
        logic_.Exit();
    }
    TEdit::DoExit();
}

int TRealSpinEdit::MinHeight() const {
    const TFont systemFont;
    return SpinEditMinHeight(TextHeightOf(Font()), TextHeightOf(systemFont), 1);
}

void TRealSpinEdit::PlaceButton() {
    const TSpinButtonBounds b = SpinButtonBounds(GetWidth(), GetHeight(), Ctl3D);
    button_->SetBounds(b.Left, b.Top, b.Width, b.Height);
}

void TRealSpinEdit::BoundsChanged() {
    TEdit::BoundsChanged();
    if (placing_ || !button_) return;
    // SetHeight below brings control back into this method. The flag ends that inner call after
    // the base part, so the button is placed once, at the final height: with a minimum of 21, a
    // height of 10 becomes 21 and then PlaceButton runs.
    TValueScope placing(placing_, true);
    const int minHeight = MinHeight();
    if (GetHeight() < minHeight) SetHeight(minHeight);
    PlaceButton();
}

// Walks the ownership tree to any depth, going into the spin edits as well. Fields created
// afterwards are not covered; a second call replaces the refusal of those already set.
void RefuseOutOfRangeInputs(TComponent& owner, const TLanguageTextFn& text, IDialogService& dialogs) {
    for (int i = 0; i < owner.ComponentCount(); ++i) {
        TComponent* c = owner.Components(i);
        if (auto* edit = dynamic_cast<TRealSpinEdit*>(c)) {
            // text is copied into each field, while dialogs is held by reference. The message is
            // built when it is shown, so it names the range and precision of that moment.
            edit->SetRefusal([text, &dialogs](TRealSpinEdit& e) {
                dialogs.MessageBox(NumericRangeMessage(text, e.Range(), e.GetPrecision()), text("ErrInfo"),
                                   TMsgButtons::OK, TMsgIcon::Error);
            });
        }
        RefuseOutOfRangeInputs(*c, text, dialogs);
    }
}

void RefuseOutOfRangeInputs(TComponent& owner, const TLanguage& language, IDialogService& dialogs) {
    RefuseOutOfRangeInputs(owner, [&language](std::string_view key) { return language.GetLanguageText(key); },
                           dialogs);
}

}  // namespace qmx
