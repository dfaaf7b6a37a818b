// The check every numeric field of the windows makes of its text: a number
// within the field's range is taken, anything else (letters, nothing, a
// number outside the range) is refused with the field's message, and no
// value outside the range is ever handed on. Window-free; the real spin edit
// (core/controls) runs it on every change, on leaving and on Enter.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/rtl/sysutils.h"

namespace qmx {

class TLanguage;

// A field's range; equal limits (0 and 0 by default) mean no limits, as in
// the real spin edit.
struct TNumericRange {
    double Min = 0;
    double Max = 0;
    bool Limited() const { return Min != Max; }
    bool Contains(double v) const { return !Limited() || (v >= Min && v <= Max); }
};

enum class TNumericVerdict {
    Accepted,  // a number within the range: Value holds it
    Typing,  // not yet a number in range, but more typing may make it one
    Refused,  // no number in range, and no more typing can make it one
};

struct TNumericCheck {
    TNumericVerdict Verdict = TNumericVerdict::Refused;
    double Value = 0;  // the number read, when there is one
};

// Reads text against range. While the operator types (finished false) a
// text is refused at once only when typing on cannot bring it into range: a
// character no number holds, or a number already past a limit on its own
// side of zero (more digits only move it further). An empty text, a lone
// minus sign or separator, or a number short of the range waits. When the
// field is left or Enter is pressed (finished true) everything that is not
// a number in range is refused.
// A number within half the field's last decimal (precision decimals) of a
// limit counts as at the limit: a field shows its limit rounded to its
// decimals (the mils limit 1968503.937… as 1968503.94), and Value is the limit.
TNumericCheck CheckNumericText(std::string_view text, const TNumericRange& range, int precision, bool finished,
                               const TFormatSettings& fs = LocaleFormatSettings());

// The field's message: "ErrZakresPola" with the range's limits written with
// the field's decimals ("Enter a number from 2 to 1024."), or "ErrLiczbaPola"
// for a field without limits.
// text gives the language text of a key.
using TLanguageTextFn = std::function<std::string(std::string_view key)>;
std::string NumericRangeMessage(const TLanguageTextFn& text, const TNumericRange& range, int precision,
                                const TFormatSettings& fs = LocaleFormatSettings());
std::string NumericRangeMessage(const TLanguage& language, const TNumericRange& range, int precision,
                                const TFormatSettings& fs = LocaleFormatSettings());

}  // namespace qmx
