/*
 * Keeps a number field whose state is its text: Value parses the text on each call, and SetValue
 * limits a number, formats it and hands it to SetText, which runs OnChange if the text differs.
 * Stepping and changing the precision go through this pair. Reading can therefore write: unless
 * Refuses is set, a text that is no number is replaced by MinValue. Helpers for the button's size
 * and for header cells follow.
 */
#include "core/real_spin.h"

#include <algorithm>
#include <cmath>

namespace qmx {

TRealSpinEditLogic::TRealSpinEditLogic(TFormatSettings fs) : fs_(std::move(fs)) {
    // Three zero decimals whatever the separator, as the control always started.
    text_ = "0,000";
}

void TRealSpinEditLogic::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    if (OnChange) OnChange();
}

void TRealSpinEditLogic::SetPrecision(int precision) {
    if (precision < 0 || precision > 14) return;
    precision_ = precision;
    SetValue(Value());
}

double TRealSpinEditLogic::Value() {
    if (Refuses) {
        const TNumericCheck c = Check(false);
        if (c.Verdict == TNumericVerdict::Accepted) accepted_ = c.Value;
        return Accepted();
    }
    double v = 0;
    if (!TryStrToFloat(text_, v, fs_) || !std::isfinite(v)) {
        SetValue(MinValue);
        return MinValue;
    }
    return v;
}

double TRealSpinEditLogic::CheckValue(double v) const {
    if (MinValue == MaxValue) return v;
    if (v < MinValue) return MinValue;
    if (v > MaxValue) return MaxValue;
    return v;
}

// accepted_ keeps the limited number unrounded, while the text is rounded to precision_: with
// limits 0 and 10 and three decimals, 2.34567 is kept as it is but shown with 2 and 346
// thousandths.
void TRealSpinEditLogic::SetValue(double v) {
    accepted_ = CheckValue(v);
    SetText(FloatToStrF(CheckValue(v), TFloatFormat::ffFixed, 15, precision_, fs_));
}

bool TRealSpinEditLogic::IsAllowedChar(char32_t c) const {
    if (!EditorEnabled || c > 255) return false;
    if (c >= '0' && c <= '9') return true;
    if (c == static_cast<unsigned char>(fs_.DecimalSeparator)) return true;
    if (c == '-' && Minus) return true;
    return c == 8 || c == '%' || c == '\'' || c == '.';
}

TSpinKeyAction TRealSpinEditLogic::KeyPress(char32_t c) const {
    // A space is no part of a number, and the field keeps the focus: a key
    // typed while editing never reaches the page's own keys.
    if (c == ' ') return TSpinKeyAction::Drop;
    return IsAllowedChar(c) ? TSpinKeyAction::Accept : TSpinKeyAction::DropBeep;
}

void TRealSpinEditLogic::Step(double delta) {
    if (ReadOnly) {
        if (OnBeep) OnBeep();
        return;
    }
    // Without Refuses an unreadable text counts as MinValue here: with limits 5 and 10 and a delta
    // of 1, "abc" becomes 5 and then 6.
    SetValue(Value() + delta);
    if (OnUpDownChange) OnUpDownChange();
}

void TRealSpinEditLogic::StepUp() { Step(Increment); }
void TRealSpinEditLogic::StepDown() { Step(-Increment); }

bool TRealSpinEditLogic::Exit() {
    if (Refuses) {
        const TNumericCheck c = Check(true);
        if (c.Verdict == TNumericVerdict::Accepted) {
            accepted_ = c.Value;
            return false;
        }
        Restore();
        return true;
    }
    const double v = Value();
    if (CheckValue(v) != v) SetValue(v);
    return false;
}

int SpinEditMinHeight(int fontTextHeight, int systemFontTextHeight, int borderHeight) {
    const int smaller = std::min(systemFontTextHeight, fontTextHeight);
    return fontTextHeight + smaller / 4 + 4 * borderHeight + 2;
}

// The width is two thirds of the height: for w 100 and h 21 the 3D button is Round(10.67) = 11
// wide and starts at 83, the flat one is 12 wide and starts at 88.
TSpinButtonBounds SpinButtonBounds(int w, int h, bool ctl3D) {
    if (ctl3D) {
        const int b = static_cast<int>(Round(2.0 * (h - 5) / 3.0));
        return {w - b - 6, 0, b, h - 5};
    }
    const int b = static_cast<int>(Round(2.0 * (h - 3) / 3.0));
    return {w - b, 1, b, h - 3};
}

std::vector<std::string> HeaderListFields(std::string_view line, char delim, int sectionCount) {
    std::vector<std::string> out;
    if (sectionCount <= 0) return out;
    out.reserve(static_cast<size_t>(sectionCount));
    size_t start = 0;
    bool rest = true;  // false once the last field has been taken
    for (int i = 0; i < sectionCount; ++i) {
        if (!rest) {
            out.emplace_back();
            continue;
        }
        // start never passes the end of the line, so substr cannot throw. With three sections
        // "a;b" gives "a", "b" and an empty cell, and "a;b;c;d" loses "d".
        const size_t p = line.find(delim, start);
        if (p == std::string_view::npos) {
            out.emplace_back(line.substr(start));
            rest = false;
        } else {
            out.emplace_back(line.substr(start, p - start));
            start = p + 1;
        }
    }
    return out;
}

}  // namespace qmx
