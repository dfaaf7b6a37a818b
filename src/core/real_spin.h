// Window-free logic of the real-number spin edit: the text is the value, so
// reading, limiting, stepping and formatting all work on the text here; the
// control only forwards keys, clicks and focus changes and shows Text.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/numeric_field.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

// What happens to a typed character.
enum class TSpinKeyAction {
    Accept,  // goes to the edit
    Drop,  // silently (a space: the field keeps the focus, no blank typed)
    DropBeep,  // with the system beep
};

struct TSpinButtonBounds {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

class TRealSpinEditLogic {
public:
    explicit TRealSpinEditLogic(TFormatSettings fs = LocaleFormatSettings());

    bool AutoSelect = true;
    bool EditorEnabled = true;
    bool Minus = true;
    bool ReadOnly = false;
    double Increment = 1.0;
    double MinValue = 0.0;  // equal limits (0 and 0 by default): no limits
    double MaxValue = 0.0;

    // Runs when the text is changed from code and differs.
    std::function<void()> OnChange;
    std::function<void()> OnUpDownChange;
    std::function<void()> OnBeep;

    const std::string& Text() const { return text_; }
    // The edit's own typing; no OnChange from here (the control reports it).
    void SetTypedText(std::string text) { text_ = std::move(text); }
    void SetText(std::string text);

    int Precision() const { return precision_; }
    // 0..14; other values are ignored. The text is re-written in the new precision.
    void SetPrecision(int precision);

    // A field that refuses (set by the windows through the control) takes
    // only numbers within its range: Value never gives anything else, and
    // what is refused is replaced by the value taken last (Restore).
    bool Refuses = false;

    // A text that is no number writes MinValue into the edit and gives it.
    // A refusing field gives the text's number when it lies in the range,
    // else the value it took last, and leaves the text alone.
    double Value();
    void SetValue(double v);
    double CheckValue(double v) const;

    bool IsAllowedChar(char32_t c) const;
    TSpinKeyAction KeyPress(char32_t c) const;
    // Up and down arrows, the button pair: a beep when read-only; else the
    // value steps (limited) and OnUpDownChange runs, also at a limit.
    void StepUp();
    void StepDown();
    bool CutPasteAllowed() const { return EditorEnabled && !ReadOnly; }
    // Leaving the control: an out-of-range text is replaced by its limit; an
    // in-range text keeps the form it was typed in. A refusing field puts
    // back the value it took last when the text is no number in its range,
    // and says so (true).
    bool Exit();

    const TFormatSettings& Format() const { return fs_; }

    TNumericRange Range() const { return {MinValue, MaxValue}; }
    // The text against the range (CheckNumericText), while typing or finished.
    TNumericCheck Check(bool finished) const { return CheckNumericText(text_, Range(), precision_, finished, fs_); }
    // The value taken last (set from code, or a typed number in range),
    // within the range as it is now.
    double Accepted() const { return CheckValue(accepted_); }
    // Writes the value taken last back as the text.
    void Restore() { SetValue(Accepted()); }

private:
    void Step(double delta);

    TFormatSettings fs_;
    std::string text_;
    int precision_ = 3;
    double accepted_ = 0;
};

// Lowest height: the font's text height + min(system font, control font text
// height) div 4 + 4 × border height + 2.
int SpinEditMinHeight(int fontTextHeight, int systemFontTextHeight, int borderHeight);
// The button pair for a control of width w and height h.
TSpinButtonBounds SpinButtonBounds(int w, int h, bool ctl3D);
// Right edge of the text's formatting rectangle: text never runs under the button.
inline int SpinTextRight(int clientWidth, int buttonWidth) { return clientWidth - buttonWidth - 2; }

// ---- header list box -----------------------------------------------------

// The cells of one line under sectionCount header sections: fields split at
// delim in order; missing fields are empty and fields beyond the last section
// are dropped.
std::vector<std::string> HeaderListFields(std::string_view line, char delim, int sectionCount);

struct THeaderCell {
    int Left = 0, Right = 0;
};
// A cell spans its section less 6 pixels on the right.
inline THeaderCell HeaderListCell(int sectionLeft, int sectionRight) { return {sectionLeft, sectionRight - 6}; }
// x of the inverted line drawn while a section edge is dragged.
inline int HeaderTrackLineX(int sectionLeft, int newWidth) { return sectionLeft + newWidth - 1; }

}  // namespace qmx
