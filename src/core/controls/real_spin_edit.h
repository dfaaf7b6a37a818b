// Spin edit for a real number: a one-line edit with an up/down button pair.
// The text is the value (there is no other storage); Value reads and writes
// it with Precision decimals within MinValue..MaxValue (equal limits: none).
// Typing is limited to digits, the decimal separator, the minus sign (when
// Minus), and a few characters that always pass; a space is dropped and the
// field keeps the focus (so the page's Space, Backspace and Enter never act
// under the operator's typing); the arrow keys and the buttons step by
// Increment.
#pragma once

#include <functional>

#include "core/real_spin.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

class IDialogService;
class TLanguage;
class TSpinButton;

using TUpDownChangeEvent = TEvent<void(TObject&)>;

class TRealSpinEdit : public TEdit {
    QMX_DECLARE_CLASS(TRealSpinEdit)
public:
    explicit TRealSpinEdit(TComponent* owner);
    ~TRealSpinEdit() override;

    bool AutoSize = true;
    bool Ctl3D = true;
    bool GetEditorEnabled() const { return logic_.EditorEnabled; }
    void SetEditorEnabled(bool v);
    bool GetMinus() const { return logic_.Minus; }
    void SetMinus(bool v) { logic_.Minus = v; }
    double GetIncrement() const { return logic_.Increment; }
    void SetIncrement(double v) { logic_.Increment = v; }
    double GetMaxValue() const { return logic_.MaxValue; }
    void SetMaxValue(double v) { logic_.MaxValue = v; }
    double GetMinValue() const { return logic_.MinValue; }
    void SetMinValue(double v) { logic_.MinValue = v; }
    int GetPrecision() const { return logic_.Precision(); }
    // 0..14 (others ignored); the text is re-written with the new decimals.
    void SetPrecision(int precision);
    // ReadOnly blocks typing and stepping (stepping beeps).
    bool GetReadOnly() const { return logic_.ReadOnly; }
    void SetReadOnly(bool v) override;

    // The text as a number; a text that is no number writes MinValue into
    // the edit and gives it.
    double GetValue();
    // Limited, formatted with Precision decimals and set as the text (which
    // runs OnChange when the text changes).
    void SetValue(double v);
    double CheckValue(double v) const { return logic_.CheckValue(v); }

    virtual bool IsAllowedChar(char32_t c) const { return logic_.IsAllowedChar(c); }
    virtual void StepUp(TObject& sender);
    virtual void StepDown(TObject& sender);

    TUpDownChangeEvent OnUpDownChange;

    // A field given a refusal takes only numbers within its range: a text
    // that no more typing can bring into it is refused at once, anything
    // else not in range when the field is left or Enter is pressed; the
    // value taken last comes back and refusal tells the operator (the
    // windows set it with RefuseOutOfRangeInputs). GetValue then never
    // gives a value outside the range. Without one, the field limits its
    // text on leaving, as it always did.
    void SetRefusal(std::function<void(TRealSpinEdit&)> refusal);
    bool Refuses() const { return logic_.Refuses; }
    TNumericRange Range() const { return logic_.Range(); }
    // The warning sound; tests replace it.
    std::function<void()> OnBeep;

    TSpinButton& Button() const { return *button_; }
    // Cut and paste are refused unless the text may be edited.
    bool CutPasteAllowed() const { return logic_.CutPasteAllowed(); }

    void DoKeyDown(uint16_t& key, TShiftState shift) override;
    void DoKeyPress(char& key) override;
    void DoEnter() override;
    void DoExit() override;
    // Enter on a refused text is the field's: it is refused in place, and
    // the window's default button is not pressed.
    bool WantsDialogKey(uint16_t key) const override;

protected:
    void BoundsChanged() override;
    void Change() override;

private:
    // The logic works on a copy of the text: take the edit's text first.
    void Sync();
    // Puts back the value taken last and tells the operator.
    void Refuse();
    // Tells the operator and leaves the text as typed (Enter).
    void RefuseInPlace();
    // Leaving the field needs no verdict: its form is closing, or the
    // focus goes to the form's Cancel button (what was typed is dropped).
    bool LeavingUnjudged() const;
    void Beep();
    void PlaceButton();
    int MinHeight() const;

    TRealSpinEditLogic logic_;
    TSpinButton* button_ = nullptr;
    bool placing_ = false;
    bool refusing_ = false;
    bool telling_ = false;  // a refusal's message is up
    std::function<void(TRealSpinEdit&)> refusal_;
};

// Every real spin edit owned by owner, or by a component it owns, refuses
// what lies outside its range with the field's message (NumericRangeMessage,
// the range as the field has it then) under "ErrInfo". Each window calls it
// once its fields are built; language and dialogs outlive the fields.
void RefuseOutOfRangeInputs(TComponent& owner, const TLanguage& language, IDialogService& dialogs);
// The same with the language texts from text (kept by each field).
void RefuseOutOfRangeInputs(TComponent& owner, const TLanguageTextFn& text, IDialogService& dialogs);

}  // namespace qmx
