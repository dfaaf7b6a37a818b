/*
 * Converts numbers, dates and text to and from strings under a TFormatSettings, which can be
 * filled from the C library's locale data. Floating-point output takes one route: FloatToDecimal
 * turns the value into rounded decimal digits with an exponent, and the general, fixed, currency
 * and mask writers lay those digits out, so the rounding rules sit in one place. Format parses its
 * directives and hands the number work to the same functions. Dates are split once into calendar
 * fields, and a recursive pattern writer prints them. The Try functions report bad input by their
 * result, while their throwing partners raise EConvertError. The state kept between calls is a few
 * function-local statics: the process locale's settings, two C library locale handles and constant
 * tables.
 */
#include "platform/rtl/sysutils.h"

#include "platform/rtl/encoding.h"
#include "platform/rtl/float_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <sys/time.h>
#include <wctype.h>

namespace qmx {

// ============================================================================
// Format settings
// ============================================================================

TFormatSettings TFormatSettings::Invariant() { return TFormatSettings{}; }

namespace {

// A strftime pattern ("%d.%m.%Y", "%H:%M:%S") in the FormatDateTime notation.
std::string StrftimeToPattern(const std::string& f, bool& ok) {
    // Conversion goes on after an unknown specifier, so the returned text is partial when ok is
    // false and the caller has to drop it. As an example, "%d.%m.%Y" becomes "dd.mm.yyyy" and
    // "%H:%M:%S" becomes "hh:nn:ss"; minutes turn into n because m stands for the month.
    std::string r;
    ok = true;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            r += f[i];
            continue;
        }
        // A lone '%' at the end of the pattern has no specifier to read and is dropped.
        if (++i >= f.size()) break;
        char c = f[i];
        // Skips glibc's flags and the E and O modifiers, which change padding or numerals and have
        // no counterpart here: "%-d" is read as "%d" and gives "dd".
        while ((c == 'E' || c == 'O' || c == '-' || c == '_' || c == '0' || c == '^' || c == '#') && i + 1 < f.size())
            c = f[++i];
        switch (c) {
            case 'd': r += "dd"; break;
            case 'e': r += "d"; break;
            case 'm': r += "mm"; break;
            case 'b':
            case 'h': r += "mmm"; break;
            case 'B': r += "mmmm"; break;
            case 'Y': r += "yyyy"; break;
            case 'y': r += "yy"; break;
            case 'a': r += "ddd"; break;
            case 'A': r += "dddd"; break;
            case 'H': r += "hh"; break;
            // The 12-hour clock has no letter of its own. FormatDatePart switches to it when it
            // finds a marker such as the AMPM written for %p later in the same format.
            case 'I': r += "hh"; break;
            case 'l': r += "h"; break;
            case 'M': r += "nn"; break;
            case 'S': r += "ss"; break;
            case 'p': r += "AMPM"; break;
            case 'n':
            case 't': r += ' '; break;
            case '%': r += '%'; break;
            default: ok = false; break;
        }
    }
    return r;
}

// Finds the first ASCII character that is neither a letter nor a blank, so "dd.mm.yyyy" gives '.'.
// Bytes from 0x80 up are passed over because a separator is held in a single char and would
// otherwise be one byte of a UTF-8 sequence.
char FirstSeparator(const std::string& pattern, char fallback) {
    for (char c : pattern)
        if (!std::isalpha(static_cast<unsigned char>(c)) && c != ' ' && static_cast<unsigned char>(c) < 0x80) return c;
    return fallback;
}

// Rewrites the separator in a pattern to '/' or ':' so FormatDateTime puts in the
// settings' separator.
std::string GenericSeparators(const std::string& pattern, char sep, char generic) {
    // With sep '.', "dd.mm.yyyy" becomes "dd/mm/yyyy". Changing the separator setting later then
    // changes the printed date without touching the pattern.
    std::string r = pattern;
    for (char& c : r)
        if (c == sep) c = generic;
    return r;
}

}  // namespace

// Starts from the default settings and overwrites a field when the locale gives a usable value, so
// an unknown locale name or an unreadable pattern still leaves a complete set.
TFormatSettings TFormatSettings::FromLocale(const char* localeName) {
    TFormatSettings fs;
    // The locale is a private handle, so the process's own locale is neither changed nor
    // consulted. The strings read from it belong to the handle and are copied before freelocale at
    // the end.
    locale_t loc = newlocale(LC_ALL_MASK, localeName, static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return fs;

    // The codeset decides whether names need converting: strings of a UTF-8 locale are taken as
    // they are, the others go through AnsiToUtf8 with the codeset's name.
    const std::string codeset = nl_langinfo_l(CODESET, loc);
    const bool utf8 = codeset == "UTF-8" || codeset == "utf8";
    auto text = [&](nl_item item) -> std::string {
        const char* p = nl_langinfo_l(item, loc);
        std::string s = p ? p : "";
        return utf8 ? s : AnsiToUtf8(s, codeset);
    };

    const std::string radix = nl_langinfo_l(RADIXCHAR, loc);
    // The separator fields hold one char, so a longer radix character is ignored and the default
    // stays.
    if (radix.size() == 1) fs.DecimalSeparator = radix[0];
    const std::string thousands = nl_langinfo_l(THOUSEP, loc);
    // A grouping character equal to the decimal separator would make numbers ambiguous, so that
    // case falls to the next branch and becomes a blank. A locale without grouping gets ',' or,
    // where ',' is already the decimal separator, a blank.
    if (thousands.size() == 1 && thousands[0] != fs.DecimalSeparator) fs.ThousandSeparator = thousands[0];
    else if (!thousands.empty()) fs.ThousandSeparator = ' ';  // no-break or narrow spaces need more than one byte
    else fs.ThousandSeparator = fs.DecimalSeparator == ',' ? ' ' : ',';

    bool ok = false;
    std::string date = StrftimeToPattern(text(D_FMT), ok);
    // The separator has to be found before the pattern is rewritten, since GenericSeparators
    // replaces just that character. When the pattern could not be translated in full, both date
    // fields keep their defaults.
    if (ok && !date.empty()) {
        fs.DateSeparator = FirstSeparator(date, fs.DateSeparator);
        fs.ShortDateFormat = GenericSeparators(date, fs.DateSeparator, '/');
    }
    std::string time = StrftimeToPattern(text(T_FMT), ok);
    if (ok && !time.empty()) {
        fs.TimeSeparator = FirstSeparator(time, fs.TimeSeparator);
        fs.LongTimeFormat = GenericSeparators(time, fs.TimeSeparator, ':');
        // Short time: the long one without its seconds.
        std::string shortTime = fs.LongTimeFormat;
        // Removes the seconds together with the colon before them, so "hh:nn:ss AMPM" becomes
        // "hh:nn AMPM". The search relies on GenericSeparators having turned the separator into
        // ':' already. A pattern without ":ss" is kept whole.
        size_t pos = shortTime.find(":ss");
        if (pos != std::string::npos) shortTime.erase(pos, 3);
        fs.ShortTimeFormat = shortTime;
    }
    const std::string am = text(AM_STR), pm = text(PM_STR);
    // The two markers are replaced together or not at all, so a locale that defines one of them
    // cannot end up mixed with a default.
    if (!am.empty() && !pm.empty()) {
        fs.TimeAMString = am;
        fs.TimePMString = pm;
    }
    // The ALTMON items hold the month name as it stands alone, which in some languages differs
    // from the form used inside a date. Where it is empty the ordinary MON name is used, and where
    // that is empty too the default stays. Adding i relies on the C library numbering the twelve
    // items consecutively.
    for (int i = 0; i < 12; ++i) {
        std::string longName = text(static_cast<nl_item>(ALTMON_1 + i));
        if (longName.empty()) longName = text(static_cast<nl_item>(MON_1 + i));
        std::string shortName = text(static_cast<nl_item>(ABMON_1 + i));
        if (!longName.empty()) fs.LongMonthNames[i] = longName;
        if (!shortName.empty()) fs.ShortMonthNames[i] = shortName;
    }
    // DAY_1 is Sunday, which matches TDateParts, where DayOfWeek 1 is Sunday and index 0 of the
    // name list.
    for (int i = 0; i < 7; ++i) {
        std::string longName = text(static_cast<nl_item>(DAY_1 + i));
        std::string shortName = text(static_cast<nl_item>(ABDAY_1 + i));
        if (!longName.empty()) fs.LongDayNames[i] = longName;
        if (!shortName.empty()) fs.ShortDayNames[i] = shortName;
    }

    const std::string currency = text(CRNCYSTR);
    // The first character gives the position and the rest is the symbol, so a text of one
    // character has no symbol and is skipped.
    if (currency.size() > 1) {
        // '-' before the symbol, '+' after it, '.' in place of the decimal point.
        fs.CurrencyString = currency.substr(1);
        // Picks the layouts with a blank between symbol and number. For "-$" the formats are 2 and
        // 12, giving "$ 1.00" and "$ -1.00". Any other first character, '.' included, puts the
        // symbol after the number, with "-1.00 $" for a negative amount.
        const bool before = currency[0] == '-';
        fs.CurrencyFormat = before ? 2 : 3;
        fs.NegCurrFormat = before ? 12 : 8;
    }
    freelocale(loc);
    return fs;
}

// An empty name makes newlocale take the locale from the environment variables (LC_ALL, the LC_
// categories, LANG).
TFormatSettings TFormatSettings::FromLocale() { return FromLocale(""); }

// An unknown locale counts as metric.
bool LocaleMeasurementImperial(const char* localeName) {
    locale_t loc = newlocale(LC_MEASUREMENT_MASK, localeName, static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return false;
    // The C library answers 1 for metric, 2 for the US system.
    const char* m = nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, loc);
    // This item points to a byte holding a small number, not to text, so it is compared with the
    // value 2 and not with the character '2'.
    const bool imperial = m && m[0] == 2;
    freelocale(loc);
    return imperial;
}

// The settings are read on the first call and shared by reference from then on; the language makes
// that first initialisation safe between threads. Environment changes after it have no effect.
const TFormatSettings& LocaleFormatSettings() {
    static const TFormatSettings fs = TFormatSettings::FromLocale();
    return fs;
}

// ============================================================================
// Rounding
// ============================================================================

namespace {
// Casting a double outside the int64_t range is undefined behaviour, so the range is tested first.
// The upper bound is 2^63 with >=, because the largest int64_t has no exact double; the lower
// bound -2^63 is itself valid. NaN needs its own test since it compares false with both bounds.
int64_t ToInt64(double x) {
    if (std::isnan(x)) throw EInvalidOperation("Invalid floating point operation");
    if (x >= 9223372036854775808.0 || x < -9223372036854775808.0) throw EInvalidOperation("Floating point overflow");
    return static_cast<int64_t>(x);
}
}  // namespace

// nearbyint rounds in the current mode, which is round-to-nearest-even.
int64_t Round(double x) { return ToInt64(std::nearbyint(x)); }
// Cuts towards zero, so -2.7 gives -2, and raises EInvalidOperation for NaN or a value outside 64
// bits.
int64_t Trunc(double x) { return ToInt64(std::trunc(x)); }
// The same cut as Trunc but kept as a double, so large values raise nothing.
double Int(double x) { return std::trunc(x); }
// Keeps the sign of the value: -2.75 gives -0.75. Int(x) + Frac(x) gives x back for finite values.
double Frac(double x) { return x - std::trunc(x); }

// ============================================================================
// Integers
// ============================================================================

std::string IntToStr(int64_t v) { return std::to_string(v); }

// The digit count is a minimum, not a limit: 255 with 4 digits gives "00FF", and with 1 digit
// "FF". Capping it at 32 keeps the text within buf, as a 64-bit value needs 16 digits at most.
std::string IntToHex(uint64_t v, int digits) {
    if (digits < 0) digits = 0;
    if (digits > 32) digits = 32;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(v));
    return buf;
}

// Leading blanks, a sign, then decimal digits, or hex digits after '$', '0x'
// or '0X'. Trailing characters of any kind are rejected. Hex text may use all
// 64 bits (wrapping into negative values); decimal text must fit.
bool TryStrToInt(std::string_view s, int64_t& out) {
    // Writes out on success only, so StrToIntDef and other callers must not read it after a false
    // result.
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    bool hex = false;
    if (i < s.size() && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Refuses text that ends before the first digit, such as "", "-", "$" or "0x".
    if (i >= s.size()) return false;
    uint64_t v = 0;
    if (hex) {
        // Sixteen hex digits fill 64 bits, so a longer text is valid only when the extra digits in
        // front are zeros. Without this test the shifts below would silently drop the high digits.
        if (s.size() - i > 16) {
            // Leading zeros do not count towards the 16 digits.
            while (i < s.size() - 16 && s[i] == '0') ++i;
            if (s.size() - i > 16) return false;
        }
        for (; i < s.size(); ++i) {
            const char c = s[i];
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return false;
            v = v * 16 + static_cast<uint64_t>(d);
        }
        // Negates in unsigned arithmetic, where wrapping is defined. "$FFFFFFFFFFFFFFFF" gives -1
        // and "-$10" gives -16.
        out = static_cast<int64_t>(neg ? (~v + 1) : v);
        return true;
    }
    // The negative range reaches one further than the positive one, so "-9223372036854775808" is
    // accepted and the same digits without the sign are not.
    const uint64_t limit = neg ? 9223372036854775808ULL : 9223372036854775807ULL;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c < '0' || c > '9') return false;
        const uint64_t d = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, so v never passes the limit. With v = 922337203685477580 and
        // the positive limit, d = 7 gives a bound of 922337203685477580 and passes, while d = 8
        // gives 922337203685477579 and is refused.
        if (v > (limit - d) / 10) return false;
        v = v * 10 + d;
    }
    out = neg ? static_cast<int64_t>(~v + 1) : static_cast<int64_t>(v);
    return true;
}

// Raises EConvertError, quoting the whole input, where TryStrToInt reports false.
int64_t StrToInt(std::string_view s) {
    int64_t v;
    if (!TryStrToInt(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
    return v;
}

int64_t StrToIntDef(std::string_view s, int64_t def) {
    int64_t v;
    return TryStrToInt(s, v) ? v : def;
}

// ============================================================================
// Decimal digits of a double
// ============================================================================

namespace {

constexpr int kMaxPrecision = 18;  // digits of the runtime's extended conversion

// |value| = 0.Digits * 10^Exponent; no digits means zero.
struct TFloatRec {
    // For 1234.5 the digits are "12345" and Exponent is 4; for 0.05 they are "5" and -1. Exponent
    // is therefore the number of digits before the decimal point when it is positive, and the
    // negated count of zeros right after the point when it is not.
    int Exponent = 0;
    bool Negative = false;
    bool Nan = false;
    bool Inf = false;
    int Count = 0;
    char Digits[kMaxPrecision + 2] = {};
    // Positions outside the stored digits read as 0. The writers depend on this to fill dropped
    // trailing zeros and the zeros between the point and the first digit.
    int Digit(int i) const { return (i >= 0 && i < Count) ? Digits[i] - '0' : 0; }
};

// The value's first 18 significant digits (correctly rounded) are rounded once,
// half away from zero, to at most `precision` significant digits and at most
// `decimals` digits after the decimal point. Trailing zeros are dropped; a
// value that rounds to zero has no digits and no sign.
TFloatRec FloatToDecimal(double v, int precision, int decimals) {
    TFloatRec r;
    if (std::isnan(v)) {
        r.Nan = true;
        return r;
    }
    if (std::isinf(v)) {
        r.Inf = true;
        r.Negative = v < 0;
        return r;
    }
    if (v == 0) return r;
    // "d.ddddddddddddddddde+XX", as printf's "%.17e" (to_chars gives the same
    // correctly rounded digits, several times faster).
    char buf[40];
    // The last byte of buf is held back because to_chars writes no terminator, and the loop and
    // atoi below need one. Seventeen digits after the point plus the one before it make the 18
    // that are kept.
    const auto end = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific, 17).ptr;
    *end = '\0';
    char digits[kMaxPrecision + 1];
    int n = 0;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits[n++] = *p;
    const int exp10 = std::atoi(p + 1);
    // printf notation has one digit before the point and this record has none, so the exponent is
    // one higher: 1234.5 is 1.2345e+03 and gets 4.
    r.Exponent = exp10 + 1;
    r.Negative = v < 0;

    if (precision > kMaxPrecision) precision = kMaxPrecision;
    // pos is the number of digits to keep, the smaller of the two limits. For 1234.567 with 2
    // decimals it is 4 + 2 = 6. A decimals value of 9999 stands for no limit.
    int pos = precision;
    if (decimals < 9999 && r.Exponent + decimals < pos) pos = r.Exponent + decimals;
    // The first significant digit lies more than one place beyond the last wanted decimal, so
    // nothing can round up into view: 0.004 with 1 decimal has pos -2 + 1 = -1. At pos 0 the first
    // digit still decides, and 0.05 with 1 decimal becomes 0.1.
    if (pos < 0) return TFloatRec{};
    if (pos < n) {
        const bool up = digits[pos] >= '5';
        n = pos;
        // Adds one to the last kept digit and carries through nines. 9.996 with 2 decimals keeps
        // "999", all of them turn over, and the result is the digit 1 with Exponent 2, that is 10.
        // Half goes away from zero here, so 2.5 without decimals gives 3 where Round gives 2.
        if (up) {
            int i = n - 1;
            while (i >= 0 && digits[i] == '9') digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                // All nines (or nothing left): the result is a single 1 one place higher.
                digits[0] = '1';
                n = 1;
                ++r.Exponent;
            }
        }
    }
    while (n > 0 && digits[n - 1] == '0') --n;
    // A fresh record also clears the sign and the exponent, so -0.001 with 2 decimals prints as
    // "0.00" and not "-0.00".
    if (n == 0) return TFloatRec{};
    std::memcpy(r.Digits, digits, static_cast<size_t>(n));
    r.Count = n;
    return r;
}

std::string SpecialText(const TFloatRec& r) {
    if (r.Nan) return "NAN";
    return r.Negative ? "-INF" : "INF";
}

// minDigits pads with zeros after the sign and cuts nothing: exponent 4 with 2 digits and plusSign
// gives "+04", and -5 with 0 digits gives "-5".
void AppendExponent(std::string& out, int exponent, int minDigits, bool plusSign) {
    if (exponent < 0) out += '-';
    else if (plusSign) out += '+';
    std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
    if (static_cast<int>(e.size()) < minDigits) e.insert(0, static_cast<size_t>(minDigits) - e.size(), '0');
    out += e;
}

// Digits before the decimal point of a rounded value, with optional grouping.
std::string IntegerDigits(const TFloatRec& r, char thousands) {
    // A separator follows a digit when the number of digits still to come is a multiple of three.
    // 1234567 has 6 left after the 1 and 3 left after the 4, giving "1,234,567". A thousands value
    // of 0 turns grouping off.
    std::string s;
    if (r.Exponent <= 0) return "0";
    for (int i = 0; i < r.Exponent; ++i) {
        s += static_cast<char>('0' + r.Digit(i));
        const int left = r.Exponent - 1 - i;
        if (thousands && left > 0 && left % 3 == 0) s += thousands;
    }
    return s;
}

// Writes the absolute value; the caller adds the sign. For 0.05 with 2 digits, Exponent is -1, so
// the decimals are read at positions -1 and 0, which give 0 and 5.
std::string FixedDigits(const TFloatRec& r, int digits, char thousands, char decimal) {
    std::string s = IntegerDigits(r, thousands);
    if (digits > 0) {
        s += decimal;
        for (int i = 0; i < digits; ++i) s += static_cast<char>('0' + r.Digit(r.Exponent + i));
    }
    return s;
}

// Appends the general form of a rounded value.
void AppendGeneral(std::string& s, const TFloatRec& r, int precision, int digits, const TFormatSettings& fs) {
    // Chooses between plain and scientific notation. At precision 15, 0.0001 has Exponent -3 and
    // stays plain, 0.00001 has -4 and becomes "1E-5"; 1E14 has 15 and is written out, 1E15 has 16
    // and is not. The digits argument is the minimum length of the exponent.
    if (r.Nan || r.Inf) {
        s += SpecialText(r);
        return;
    }
    if (r.Count == 0) {
        s += '0';
        return;
    }
    if (r.Negative) s += '-';
    if (r.Exponent > precision || r.Exponent < -3) {
        s += r.Digits[0];
        if (r.Count > 1) {
            s += fs.DecimalSeparator;
            s.append(r.Digits + 1, static_cast<size_t>(r.Count - 1));
        }
        s += 'E';
        AppendExponent(s, r.Exponent - 1, digits, false);
        return;
    }
    if (r.Exponent <= 0) {
        s += '0';
        s += fs.DecimalSeparator;
        s.append(static_cast<size_t>(-r.Exponent), '0');
        s.append(r.Digits, static_cast<size_t>(r.Count));
        return;
    }
    // The integer digits (zeros beyond the significant ones), then the fraction.
    s.append(r.Digits, static_cast<size_t>(std::min(r.Count, r.Exponent)));
    if (r.Exponent > r.Count) s.append(static_cast<size_t>(r.Exponent - r.Count), '0');
    if (r.Count > r.Exponent) {
        s += fs.DecimalSeparator;
        s.append(r.Digits + r.Exponent, static_cast<size_t>(r.Count - r.Exponent));
    }
}

// Passes 9999 to FloatToDecimal so that the number of significant digits is the one limit on
// rounding.
std::string FormatGeneral(double v, int precision, int digits, const TFormatSettings& fs) {
    std::string s;
    AppendGeneral(s, FloatToDecimal(v, precision, 9999), precision, digits, fs);
    return s;
}

// number comes without a sign, and the position of the minus or of the brackets follows from
// NegCurrFormat. A value outside the listed cases takes the default layout, so no setting leaves
// the text empty.
std::string CurrencyText(const std::string& number, bool negative, const TFormatSettings& fs) {
    const std::string& c = fs.CurrencyString;
    if (!negative) {
        switch (fs.CurrencyFormat) {
            case 0: return c + number;
            case 1: return number + c;
            case 2: return c + " " + number;
            default: return number + " " + c;
        }
    }
    switch (fs.NegCurrFormat) {
        case 0: return "(" + c + number + ")";
        case 1: return "-" + c + number;
        case 2: return c + "-" + number;
        case 3: return c + number + "-";
        case 4: return "(" + number + c + ")";
        case 5: return "-" + number + c;
        case 6: return number + "-" + c;
        case 7: return number + c + "-";
        case 8: return "-" + number + " " + c;
        case 9: return "-" + c + " " + number;
        case 10: return number + " " + c + "-";
        case 11: return c + " " + number + "-";
        case 12: return c + " -" + number;
        case 13: return number + "- " + c;
        case 14: return "(" + c + " " + number + ")";
        default: return "(" + number + " " + c + ")";
    }
}

}  // namespace

// The meaning of digits depends on the format: the minimum length of the exponent for general and
// exponent, the number of decimals for the others. Both numbers are brought into range first
// instead of being refused, and a precision below 1 counts as 1.
std::string FloatToStrF(double v, TFloatFormat fmt, int precision, int digits, const TFormatSettings& fs) {
    if (precision > kMaxPrecision) precision = kMaxPrecision;
    if (precision < 1) precision = 1;
    switch (fmt) {
        case TFloatFormat::ffGeneral:
            return FormatGeneral(v, precision, digits < 0 ? 0 : (digits > 4 ? 4 : digits), fs);
        case TFloatFormat::ffExponent: {
            const TFloatRec r = FloatToDecimal(v, precision, 9999);
            if (r.Nan || r.Inf) return SpecialText(r);
            std::string s = r.Negative ? "-" : "";
            s += static_cast<char>('0' + r.Digit(0));
            // Shows as many mantissa digits as the precision asks for, zeros included: 1234.5 with
            // precision 6 and 3 exponent digits gives "1.23450E+003".
            if (precision > 1) {
                s += fs.DecimalSeparator;
                for (int i = 1; i < precision; ++i) s += static_cast<char>('0' + r.Digit(i));
            }
            s += 'E';
            // A zero has no digits and Exponent 0, which would print as -1 after the shift to one
            // leading digit, so its exponent is set to 0 here.
            AppendExponent(s, r.Count == 0 ? 0 : r.Exponent - 1, digits < 0 ? 0 : (digits > 4 ? 4 : digits), true);
            return s;
        }
        case TFloatFormat::ffFixed:
        case TFloatFormat::ffNumber:
        case TFloatFormat::ffCurrency: {
            if (digits < 0) digits = 0;
            if (digits > kMaxPrecision) digits = kMaxPrecision;
            // The two limits work together: digits sets the decimals, but a low precision cuts
            // earlier. 1234.567 with precision 5 and 2 digits keeps "12346" and prints "1234.60".
            const TFloatRec r = FloatToDecimal(v, precision, digits);
            if (r.Nan || r.Inf) return SpecialText(r);
            // More integer digits than the precision holds: scientific form.
            if (r.Exponent > precision) return FormatGeneral(v, precision, 0, fs);
            const char thousands = fmt == TFloatFormat::ffFixed ? 0 : fs.ThousandSeparator;
            const std::string number = FixedDigits(r, digits, thousands, fs.DecimalSeparator);
            if (fmt == TFloatFormat::ffCurrency) return CurrencyText(number, r.Negative, fs);
            return r.Negative ? "-" + number : number;
        }
    }
    return {};
}

std::string FloatToStr(double v, const TFormatSettings& fs) {
    return FloatToStrF(v, TFloatFormat::ffGeneral, 15, 0, fs);
}

// Gives the same text as FloatToStr but writes straight into out, which spares a temporary string
// for callers that build long output.
void AppendFloatToStr(std::string& out, double v, const TFormatSettings& fs) {
    AppendGeneral(out, FloatToDecimal(v, 15, 9999), 15, 0, fs);
}

// ============================================================================
// FormatFloat
// ============================================================================

namespace {

// The first three sections of a mask, split at ';' outside quotes.
std::vector<std::string_view> MaskSections(std::string_view mask) {
    // The loop runs one step past the end with an assumed ';', which closes the last section even
    // when a quote is still open. The result therefore has at least one entry, and FormatFloat can
    // read sections[0] without a test. The views point into mask and live no longer than it does.
    std::vector<std::string_view> sections;
    size_t start = 0;
    char quote = 0;
    for (size_t i = 0; i <= mask.size() && sections.size() < 3; ++i) {
        const char c = i < mask.size() ? mask[i] : ';';
        if (quote) {
            if (c == quote) quote = 0;
            if (i < mask.size()) continue;
        }
        if (i < mask.size() && (c == '"' || c == '\'')) {
            quote = c;
        } else if (c == ';') {
            sections.push_back(mask.substr(start, i - start));
            start = i + 1;
        }
    }
    return sections;
}

// The counts describe the placeholders in the order they stand. For "#,##0.00" DigitCount is 6,
// DecimalIndex 4, FirstZero 3 and LastZero 6: four integer places of which one is forced, and two
// forced decimals.
struct TMaskInfo {
    int DigitCount = 0;  // '0' and '#' placeholders of the mantissa
    int DecimalIndex = -1;  // placeholders before the first '.'
    int FirstZero = -1;  // index of the first '0' placeholder
    int LastZero = 0;  // index after the last '0' placeholder
    bool Thousands = false;
    bool Scientific = false;
};

TMaskInfo ScanMask(std::string_view m) {
    TMaskInfo info;
    for (size_t i = 0; i < m.size(); ++i) {
        const char c = m[i];
        // Jumps to the closing quote, so placeholders inside quoted text are not counted.
        // ApplyMask skips quotes the same way, and the two have to agree or digits would land in
        // the wrong places.
        if (c == '"' || c == '\'') {
            size_t j = m.find(c, i + 1);
            i = j == std::string_view::npos ? m.size() : j;
        } else if (c == '#') {
            ++info.DigitCount;
        } else if (c == '0') {
            if (info.FirstZero < 0) info.FirstZero = info.DigitCount;
            ++info.DigitCount;
            info.LastZero = info.DigitCount;
        } else if (c == '.') {
            if (info.DecimalIndex < 0) info.DecimalIndex = info.DigitCount;
        } else if (c == ',') {
            info.Thousands = true;
        } else if ((c == 'E' || c == 'e') && i + 1 < m.size() && (m[i + 1] == '+' || m[i + 1] == '-')) {
            info.Scientific = true;
            break;  // exponent digits are not mantissa placeholders
        }
    }
    // Without a point all placeholders are integer ones, and without a '0' no digit is forced in
    // front.
    if (info.DecimalIndex < 0) info.DecimalIndex = info.DigitCount;
    if (info.FirstZero < 0) info.FirstZero = info.DigitCount;
    return info;
}

// A scientific mask limits the significant digits to its placeholders, any other mask limits the
// decimals. "0.00" rounds to 6 - 4 style differences: 3 placeholders less 1 before the point leave
// 2 decimals.
TFloatRec RoundForMask(double v, const TMaskInfo& info) {
    if (info.Scientific) return FloatToDecimal(v, info.DigitCount, 9999);
    return FloatToDecimal(v, kMaxPrecision, info.DigitCount - info.DecimalIndex);
}

// Works in two steps: it prepares the integer and fraction digits as strings, then walks the mask
// and replaces each placeholder by its digit. r must have been rounded for this same section, and
// minus asks for a sign that the mask does not write itself.
std::string ApplyMask(std::string_view m, const TMaskInfo& info, TFloatRec r, bool minus, const TFormatSettings& fs) {
    const int nInt = info.DecimalIndex;
    const int nFrac = info.DigitCount - info.DecimalIndex;
    std::string intDigits;  // digits shown before the point, most significant first
    std::string fracDigits;  // digits shown after the point
    int exponent = 0;
    if (info.Scientific) {
        // The mantissa fills every integer placeholder.
        for (int i = 0; i < nInt; ++i) intDigits += static_cast<char>('0' + r.Digit(i));
        for (int i = nInt; i < r.Count; ++i) fracDigits += static_cast<char>('0' + r.Digit(i));
        // The mantissa takes nInt digits before the point, so the exponent shrinks by that many.
        // 12345 under "0.00E+00" is rounded to "123" with Exponent 5, and 5 - 1 = 4 gives
        // "1.23E+04".
        exponent = r.Count == 0 ? 0 : r.Exponent - nInt;
        // Leading zeros of a zero mantissa only where '0' placeholders ask for them.
        if (r.Count == 0) intDigits.clear();
    } else {
        for (int i = 0; i < r.Exponent; ++i) intDigits += static_cast<char>('0' + r.Digit(i));
        // A negative Exponent means zeros between the point and the first digit: 0.05 has -1 and
        // gets one zero, making the fraction "05".
        for (int i = r.Exponent < 0 ? r.Exponent : 0; i < 0; ++i) fracDigits += '0';
        for (int i = r.Exponent > 0 ? r.Exponent : 0; i < r.Count; ++i)
            fracDigits += static_cast<char>('0' + r.Digit(i));
    }
    // '0' placeholders force digits.
    const int minInt = nInt - info.FirstZero;
    if (static_cast<int>(intDigits.size()) < minInt)
        intDigits.insert(0, static_cast<size_t>(minInt) - intDigits.size(), '0');
    const int minFrac = info.LastZero - nInt;
    if (static_cast<int>(fracDigits.size()) < minFrac)
        fracDigits.append(static_cast<size_t>(minFrac) - fracDigits.size(), '0');
    if (static_cast<int>(fracDigits.size()) > nFrac) fracDigits.resize(static_cast<size_t>(nFrac));

    const char thousands = info.Thousands && !info.Scientific ? fs.ThousandSeparator : 0;
    const int intLen = static_cast<int>(intDigits.size());
    // Grouping counts from the right end of the digits and not from the commas in the mask, so one
    // comma anywhere in the mantissa is enough.
    auto emitIntDigit = [&](std::string& out, int idx) {
        out += intDigits[static_cast<size_t>(idx)];
        const int power = intLen - 1 - idx;
        if (thousands && power > 0 && power % 3 == 0) out += thousands;
    };

    std::string out;
    if (minus) out += '-';
    int placeholder = 0;  // mantissa placeholders passed so far
    bool pointDone = false;
    bool exponentDone = false;
    for (size_t i = 0; i < m.size(); ++i) {
        const char c = m[i];
        if (c == '"' || c == '\'') {
            size_t j = m.find(c, i + 1);
            if (j == std::string_view::npos) j = m.size();
            out.append(m.substr(i + 1, j - i - 1));
            i = j;
        } else if ((c == '0' || c == '#') && !exponentDone) {
            // Under ".00" the value 12.5 still shows its integer part, giving "12.50".
            if (placeholder == 0 && nInt == 0) {
                // No integer placeholders: the integer digits stand before the point.
                for (int k = 0; k < intLen; ++k) emitIntDigit(out, k);
            }
            if (placeholder < nInt) {
                // Integer placeholder for power (nInt - 1 - placeholder).
                const int power = nInt - 1 - placeholder;
                if (placeholder == 0) {
                    // Digits beyond the mask's integer placeholders go in front.
                    for (int k = 0; k < intLen - nInt; ++k) emitIntDigit(out, k);
                }
                // Matches digits and placeholders from the right. With 2 digits and 4 places, idx
                // is -2 and -1 for the first two places, which write nothing; with 7 digits and 4
                // places the loop above has already written the first three.
                const int idx = intLen - 1 - power;
                if (idx >= 0) emitIntDigit(out, idx);
            } else {
                const int k = placeholder - nInt;
                if (k < static_cast<int>(fracDigits.size())) {
                    // Tying the point to the first fraction digit lets "0.##" print 3 as "3"
                    // without a trailing separator.
                    if (!pointDone) {
                        out += fs.DecimalSeparator;
                        pointDone = true;
                    }
                    out += fracDigits[static_cast<size_t>(k)];
                }
            }
            ++placeholder;
        } else if (c == '.' || c == ',') {
            // The point is written with the first fraction digit; separators by grouping.
        } else if ((c == 'E' || c == 'e') && !exponentDone && i + 1 < m.size() &&
                   (m[i + 1] == '+' || m[i + 1] == '-')) {
            out += c;
            const bool plus = m[i + 1] == '+';
            i += 1;
            // The zeros after the sign give the minimum exponent length. They are consumed here,
            // so the placeholder branch does not see them. With "E-" a plus sign is left out,
            // while a minus is still written.
            int zeros = 0;
            while (i + 1 < m.size() && m[i + 1] == '0') {
                ++zeros;
                ++i;
            }
            AppendExponent(out, exponent, zeros, plus);
            // After the exponent, any further '0' or '#' is plain text.
            exponentDone = true;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// Picks the section in two passes, because the choice between the zero and negative sections
// depends on the rounded value: -0.04 under "0.0" rounds to zero and prints "0.0" without a sign.
std::string FormatFloat(std::string_view mask, double v, const TFormatSettings& fs) {
    if (std::isnan(v) || std::isinf(v)) return FloatToStrF(v, TFloatFormat::ffGeneral, 15, 0, fs);
    const std::vector<std::string_view> sections = MaskSections(mask);
    // An empty mask means the general form with 15 digits.
    if (sections[0].empty() && sections.size() == 1) return FloatToStrF(v, TFloatFormat::ffGeneral, 15, 0, fs);
    // The value is rounded by the first section; a result of zero takes the zero
    // section, a negative one the negative section, each when present and not empty.
    std::string_view section = sections[0];
    TMaskInfo info = ScanMask(section);
    TFloatRec r = RoundForMask(v, info);
    // From 1E18 on, the integer part has more digits than the 18 that are known, so the general
    // form replaces the mask.
    if (!info.Scientific && r.Exponent > kMaxPrecision) return FloatToStrF(v, TFloatFormat::ffGeneral, 15, 0, fs);
    bool minus = false;
    if (r.Count == 0) {
        if (sections.size() > 2 && !sections[2].empty()) {
            section = sections[2];
            info = ScanMask(section);
            r = TFloatRec{};
        }
    } else if (r.Negative) {
        if (sections.size() > 1 && !sections[1].empty()) {
            section = sections[1];
            info = ScanMask(section);
            // The negative section may have other decimals than the first, so the original value
            // is rounded again. The section writes its own sign: -2.5 under "0.0;(0.0)" gives
            // "(2.5)", whereas without a second section minus adds the '-'.
            r = RoundForMask(v, info);
        } else {
            minus = true;
        }
    }
    // Reached when the first section is empty but others follow, as for a positive value under
    // ";(0)".
    if (section.empty()) return FloatToStrF(v, TFloatFormat::ffGeneral, 15, 0, fs);
    return ApplyMask(section, info, r, minus, fs);
}

// ============================================================================
// Reading numbers
// ============================================================================

// Optional blanks, sign, digits with one decimal separator ('.' or ','), an
// optional exponent, optional blanks. Thousands separators, hex, "inf" and
// "nan" are not numbers here.
bool TryStrToFloat(std::string_view s, double& out, const TFormatSettings& fs) {
    // Copies the text into t with '.' as its separator while checking the syntax, then lets strtod
    // do the conversion. The check comes first because strtod would also accept hex, "inf" and
    // "nan". out is written on success only.
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    if (b == e) return false;
    std::string t;
    t.reserve(e - b);
    size_t i = b;
    if (s[i] == '+' || s[i] == '-') t += s[i++];
    int mantissaDigits = 0;
    bool point = false;
    for (; i < e; ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            t += c;
            ++mantissaDigits;
        } else if ((c == '.' || c == ',' || c == fs.DecimalSeparator) && !point) {
            t += '.';
            point = true;
        } else {
            break;
        }
    }
    if (mantissaDigits == 0) return false;
    if (i < e) {
        if (s[i] != 'e' && s[i] != 'E') return false;
        t += 'e';
        ++i;
        if (i < e && (s[i] == '+' || s[i] == '-')) t += s[i++];
        int expDigits = 0;
        for (; i < e && s[i] >= '0' && s[i] <= '9'; ++i, ++expDigits) t += s[i];
        // An 'e' needs at least one digit after it, and nothing may follow the exponent: "1e" and
        // "1e5x" are refused.
        if (expDigits == 0 || i != e) return false;
    }
    // strtod reads '.' only in the "C" locale; the text is already normalised,
    // but the process locale may say otherwise, so parse with an explicit one.
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    // The "C" handle is created once and kept for the life of the process. If it could not be
    // created, plain strtod is used and depends on the process locale.
    char* endp = nullptr;
    const double v = cLocale ? strtod_l(t.c_str(), &endp, cLocale) : std::strtod(t.c_str(), &endp);
    if (!endp || *endp) return false;
    if (std::isinf(v)) return false;  // out of range
    out = v;
    return true;
}

// Raises EConvertError, quoting the text as given, where TryStrToFloat reports false.
double StrToFloat(std::string_view s, const TFormatSettings& fs) {
    double v;
    if (!TryStrToFloat(s, v, fs)) throw EConvertError("'" + std::string(s) + "' is not a valid floating point value");
    return v;
}

double StrToFloatDef(std::string_view s, double def, const TFormatSettings& fs) {
    double v;
    return TryStrToFloat(s, v, fs) ? v : def;
}

// ============================================================================
// Format
// ============================================================================

namespace {

// Never returns, which lets the callers below go on without a value of their own after a failed
// check.
[[noreturn]] void FormatError(std::string_view fmt) {
    throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
}

// Width counts characters, not bytes.
std::string Pad(std::string s, int width, bool left) {
    // The width is a minimum: longer text is returned uncut, and the -1 used for a missing width
    // adds nothing.
    const size_t len = Utf8Length(s);
    if (width > static_cast<int>(len)) {
        const size_t n = static_cast<size_t>(width) - len;
        if (left) s.append(n, ' ');
        else s.insert(0, n, ' ');
    }
    return s;
}

}  // namespace

// Handles directives of the form %[index:][-][width][.precision]type, with type in either case.
// argIndex moves on with each argument used, '*' included, and unused arguments are ignored. Until
// the type has been read, errors quote the whole format, and after that just the directive.
std::string Format(std::string_view fmt, const std::vector<TVarRec>& args, const TFormatSettings& fs) {
    std::string out;
    size_t argIndex = 0;
    size_t i = 0;
    while (i < fmt.size()) {
        const char c = fmt[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        const size_t directiveStart = i;
        ++i;
        if (i >= fmt.size()) FormatError(fmt);
        if (fmt[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        auto readNumber = [&](int& value) -> bool {
            // Digits or '*' (taken from the next argument).
            if (i < fmt.size() && fmt[i] == '*') {
                ++i;
                // '*' takes its number from the argument list before the value itself, so "%*d"
                // needs the width first and then the integer.
                if (argIndex >= args.size() || args[argIndex].kind() != TVarRec::Kind::Int) FormatError(fmt);
                value = static_cast<int>(args[argIndex++].asInt());
                return true;
            }
            if (i >= fmt.size() || fmt[i] < '0' || fmt[i] > '9') return false;
            value = 0;
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
                value = value * 10 + (fmt[i] - '0');
                // The bound stops a long run of digits before value can overflow an int.
                if (value > 100000) FormatError(fmt);
                ++i;
            }
            return true;
        };
        int number = 0;
        bool haveNumber = readNumber(number);
        // The number just read was an index if ':' follows. It also moves the position for later
        // directives: after "%1:s" a plain "%s" takes argument 2. The width then has to be read
        // afresh.
        if (haveNumber && i < fmt.size() && fmt[i] == ':') {
            argIndex = static_cast<size_t>(number);
            ++i;
            haveNumber = false;
        }
        bool left = false;
        if (!haveNumber && i < fmt.size() && fmt[i] == '-') {
            left = true;
            ++i;
        }
        int width = -1;
        if (haveNumber) width = number;
        else if (readNumber(number)) width = number;
        int prec = -1;
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            // A point without digits means precision 0, which differs from -1, the mark for no
            // precision given.
            if (!readNumber(prec)) prec = 0;
        }
        if (i >= fmt.size()) FormatError(fmt);
        const char type = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[i])));
        ++i;
        const std::string_view directive = fmt.substr(directiveStart, i - directiveStart);
        // Also catches an explicit index past the end of the list.
        if (argIndex >= args.size()) FormatError(directive);
        const TVarRec& a = args[argIndex++];
        std::string text;
        switch (type) {
            case 'd':
            case 'u': {
                if (a.kind() != TVarRec::Kind::Int) FormatError(directive);
                int64_t v = a.asInt();
                std::string digits;
                bool neg = false;
                if (type == 'u') {
                    // Negative 32-bit values read as their unsigned 32-bit pattern.
                    const uint64_t u = (v < 0 && v >= INT32_MIN) ? static_cast<uint32_t>(v) : static_cast<uint64_t>(v);
                    digits = std::to_string(u);
                } else {
                    neg = v < 0;
                    // The negation is done in unsigned arithmetic because the smallest int64_t has
                    // no positive counterpart. The sign is put back after the padding, so "%.3d"
                    // with -5 gives "-005".
                    digits =
                        neg ? std::to_string(static_cast<uint64_t>(0) - static_cast<uint64_t>(v)) : std::to_string(v);
                }
                if (prec > static_cast<int>(digits.size()))
                    digits.insert(0, static_cast<size_t>(prec) - digits.size(), '0');
                text = neg ? "-" + digits : digits;
                break;
            }
            case 'x': {
                if (a.kind() != TVarRec::Kind::Int) FormatError(directive);
                const int64_t v = a.asInt();
                // As with 'u', a negative value that fits 32 bits is shown in 32 bits: -1 gives
                // FFFFFFFF and not sixteen F's.
                const uint64_t u = (v < 0 && v >= INT32_MIN) ? static_cast<uint32_t>(v) : static_cast<uint64_t>(v);
                text = IntToHex(u, prec < 0 ? 0 : prec);
                break;
            }
            case 'e':
            case 'f':
            case 'g':
            case 'n':
            case 'm': {
                // An integer argument is not converted, so "%f" with one raises EConvertError.
                if (a.kind() != TVarRec::Kind::Float) FormatError(directive);
                const double v = a.asFloat();
                switch (type) {
                    // For 'e' and 'g' the precision counts significant digits, 15 by default. For
                    // the fixed forms below it counts decimals, 2 by default, and currency takes
                    // its default from the settings.
                    case 'e': text = FloatToStrF(v, TFloatFormat::ffExponent, prec < 0 ? 15 : prec, 3, fs); break;
                    case 'g': text = FloatToStrF(v, TFloatFormat::ffGeneral, prec < 0 ? 15 : prec, 3, fs); break;
                    case 'f':
                        text = FloatToStrF(v, TFloatFormat::ffFixed, kMaxPrecision, prec < 0 ? 2 : prec, fs);
                        break;
                    case 'n':
                        text = FloatToStrF(v, TFloatFormat::ffNumber, kMaxPrecision, prec < 0 ? 2 : prec, fs);
                        break;
                    default:
                        text = FloatToStrF(v, TFloatFormat::ffCurrency, kMaxPrecision,
                                           prec < 0 ? fs.CurrencyDecimals : prec, fs);
                        break;
                }
                break;
            }
            case 's': {
                if (a.kind() != TVarRec::Kind::String) FormatError(directive);
                text = prec >= 0 ? Utf8Left(a.asString(), static_cast<size_t>(prec)) : a.asString();
                break;
            }
            default: FormatError(directive);
        }
        out += Pad(std::move(text), width, left);
    }
    return out;
}

// ============================================================================
// Strings
// ============================================================================

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

// Removes control characters as well as blanks. The comparison is unsigned because a signed char
// would make UTF-8 bytes negative, and they would be trimmed too.
std::string TrimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
    return std::string(s.substr(0, n));
}

// Changes ASCII letters only and leaves the bytes of UTF-8 sequences alone; AnsiUpperCase covers
// the other letters.
std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}

namespace {

// The C library's Unicode case tables, in the built-in C.UTF-8 locale so the
// process's own locale settings play no part.
locale_t CaseLocale() {
    // Created once and never freed. The handle is null where the system lacks this locale, and the
    // two functions below then leave everything beyond ASCII unchanged.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return utf8;
}

// Maps one code point to one code point, so a letter whose capital form needs two letters cannot
// be expanded. A result above 0x10FFFF is no character, and c is kept.
char32_t UpperCodePoint(char32_t c) {
    if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 32 : c;
    const locale_t utf8 = CaseLocale();
    if (!utf8) return c;
    const wint_t u = towupper_l(static_cast<wint_t>(c), utf8);
    return u <= 0x10FFFF ? static_cast<char32_t>(u) : c;
}

char32_t LowerCodePoint(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
    const locale_t utf8 = CaseLocale();
    if (!utf8) return c;
    const wint_t u = towlower_l(static_cast<wint_t>(c), utf8);
    return u <= 0x10FFFF ? static_cast<char32_t>(u) : c;
}

// Decodes one character at a time, maps it and encodes it again. A byte that does not start a
// valid sequence is copied as it is and decoding resumes at the next byte, so damaged text passes
// through without loss. The result can differ in length from the input.
std::string MapUtf8Case(std::string_view s, char32_t (*map)(char32_t)) {
    std::string r;
    r.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        // The leading bits of the first byte give the length, and 0 marks a byte that cannot start
        // a sequence. For C3 A9, len is 2 and cp starts as 3; adding the six bits of A9 makes
        // 0xE9.
        size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
        bool ok = len != 0 && i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are no UTF-8.
        static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        // kMin is indexed by the length and holds the smallest value that needs it. C0 80 decodes
        // to 0, below the 0x80 required for two bytes, and is refused.
        if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            r.push_back(s[i]);
            ++i;
            continue;
        }
        AppendUtf8(r, map(cp));
        i += len;
    }
    return r;
}

std::u16string MapUtf16Case(std::u16string_view s, char32_t (*map)(char32_t)) {
    std::u16string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D801 DC28 is 0x10000 + (1 << 10) + 0x28 = U+10428. Its
            // capital U+10400 is split again into D801 DC00.
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            const char32_t u = map(cp);
            if (u >= 0x10000) {
                r.push_back(static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10)));
                r.push_back(static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF)));
            } else {
                r.push_back(static_cast<char16_t>(u));
            }
            ++i;
            continue;
        }
        // A surrogate without its partner is no character and is copied unchanged.
        if (c >= 0xD800 && c <= 0xDFFF) {
            r.push_back(c);
            continue;
        }
        const char32_t u = map(c);
        if (u >= 0x10000) {
            r.push_back(c);  // would not fit one unit; no such mapping is in use
        } else {
            r.push_back(static_cast<char16_t>(u));
        }
    }
    return r;
}

}  // namespace

std::string AnsiUpperCase(std::string_view s) { return MapUtf8Case(s, UpperCodePoint); }
std::u16string WideUpperCase(std::u16string_view s) { return MapUtf16Case(s, UpperCodePoint); }
std::string AnsiLowerCase(std::string_view s) { return MapUtf8Case(s, LowerCodePoint); }
std::u16string WideLowerCase(std::u16string_view s) { return MapUtf16Case(s, LowerCodePoint); }

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return r;
}

// Compares bytes with ASCII letters raised to capitals, so '_' sorts after the letters, and UTF-8
// bytes after all ASCII. When one text begins with the other, the shorter comes first. The sign of
// the result is what counts, not its size.
int CompareText(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return static_cast<int>(x) - static_cast<int>(y);
    }
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

// The length test settles most unequal pairs cheaply and is exact, since folding does not change
// the length.
bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

// ============================================================================
// Dates
// ============================================================================

namespace {

constexpr int64_t kMSecsPerDay = 86400000;
constexpr int kDaysTo1899 = 693594;  // days from 1 Jan 0001 to 30 Dec 1899

// m must be 1 to 12, as it indexes the table; TryEncodeDate checks it before calling.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

// Whole days since 1 Jan 0001 (day 1) and milliseconds of the day. The date part
// of a negative day count is its truncation and the time its absolute fraction;
// a time that rounds up to midnight moves to the next day.
void SplitDateTime(TDateTime dt, int64_t& days, int64_t& msecs) {
    // The value -1.25 is day -1 with the time 0.25, that is 29 Dec 1899 at 06:00: the fraction
    // counts forward from midnight even for negative days.
    const double whole = std::trunc(dt);
    days = static_cast<int64_t>(whole) + kDaysTo1899;
    msecs = static_cast<int64_t>(std::nearbyint(std::fabs(dt - whole) * kMSecsPerDay));
    // Rounding to milliseconds can give a full 86400000, which would otherwise print as hour 24.
    if (msecs >= kMSecsPerDay) {
        msecs -= kMSecsPerDay;
        days += dt < 0 ? -1 : 1;
    }
}

// Peels off cycles of 400, 100, 4 and 1 years, then walks through the months. A day count of zero
// or less lies before year 1 and gives 0 for all three fields.
void DaysToDate(int64_t days, int& year, int& month, int& day) {
    if (days <= 0) {
        year = month = day = 0;
        return;
    }
    int64_t t = days - 1;
    int64_t y = 1;
    const int64_t d400 = 146097, d100 = 36524, d4 = 1461;
    y += (t / d400) * 400;
    t %= d400;
    int64_t i = t / d100;
    // The last day of a 400-year cycle would count as a fifth century. For 31 Dec 2000, t is
    // 146096 and 146096 / 36524 gives 4; held at 3, the count goes on with t = 36524.
    if (i == 4) i = 3;
    y += i * 100;
    t -= i * d100;
    y += (t / d4) * 4;
    t %= d4;
    i = t / 365;
    // The same correction for the last day of a leap year: the example arrives with t = 1460, and
    // 1460 / 365 gives 4. Held at 3 the year is 2000 and t = 365, which the month loop turns into
    // 31 December.
    if (i == 4) i = 3;
    y += i;
    t -= i * 365;
    int m = 1;
    while (t >= DaysInMonth(static_cast<int>(y), m)) {
        t -= DaysInMonth(static_cast<int>(y), m);
        ++m;
    }
    year = static_cast<int>(y);
    month = m;
    day = static_cast<int>(t) + 1;
}

struct TDateParts {
    int Year, Month, Day, Hour, Min, Sec, MSec, DayOfWeek;  // DayOfWeek 1 = Sunday
};

// Splits the value once so that all fields come from the same rounding. 0.75 is 64800000 ms, hour
// 18. The weekday is the day count modulo 7 plus 1: day 1 gives 2, a Monday, and the second modulo
// keeps negative counts in range.
TDateParts DateParts(TDateTime dt) {
    int64_t days, msecs;
    SplitDateTime(dt, days, msecs);
    TDateParts p{};
    DaysToDate(days, p.Year, p.Month, p.Day);
    p.Hour = static_cast<int>(msecs / 3600000);
    p.Min = static_cast<int>(msecs / 60000 % 60);
    p.Sec = static_cast<int>(msecs / 1000 % 60);
    p.MSec = static_cast<int>(msecs % 1000);
    // 1 Jan 0001 was a Monday.
    p.DayOfWeek = static_cast<int>(((days % 7) + 7) % 7) + 1;
    return p;
}

std::string Number(int v, int minDigits) {
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < minDigits) s.insert(0, static_cast<size_t>(minDigits) - s.size(), '0');
    return s;
}

// A settings list with too few names is completed from the fallback, so index must be valid there.
const std::string& Name(const std::vector<std::string>& names, int index, const std::vector<std::string>& fallback) {
    if (index >= 0 && index < static_cast<int>(names.size())) return names[static_cast<size_t>(index)];
    return fallback[static_cast<size_t>(index)];
}

// pos must not exceed the length of s, or the unsigned subtraction would wrap.
bool StartsWithNoCaseSysutils(std::string_view s, size_t pos, std::string_view what) {
    return s.size() - pos >= what.size() && SameText(s.substr(pos, what.size()), what);
}

void FormatDatePart(std::string& out, std::string_view fmt, const TDateParts& p, const TFormatSettings& fs, int depth);

// Whether a format uses a 12-hour marker after position `from`.
bool HasAmPm(std::string_view fmt, size_t from) {
    // Quoted text is skipped, so a marker inside quotes does not switch the hour to 12-hour form.
    char quote = 0;
    for (size_t i = from; i < fmt.size(); ++i) {
        const char c = fmt[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (StartsWithNoCaseSysutils(fmt, i, "am/pm") || StartsWithNoCaseSysutils(fmt, i, "a/p") || StartsWithNoCaseSysutils(fmt, i, "ampm"))
            return true;
    }
    return false;
}

void FormatDatePart(std::string& out, std::string_view fmt, const TDateParts& p, const TFormatSettings& fs, int depth) {
    // Default settings, used as the fallback when the caller's month or day list is too short.
    static const TFormatSettings english;
    // A format can refer to itself, for instance a ShortDateFormat containing "c", and the depth
    // limit ends such a loop. The caller's format is depth 0, leaving two nested levels.
    if (depth > 2) return;  // formats nested through c, ddddd, t, tt end here
    char last = 0;  // previous pattern letter (upper case), for m after h
    for (size_t i = 0; i < fmt.size();) {
        const char c = fmt[i];
        const char uc = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Counts a run of the same letter in either case; its length selects the form, as in d,
        // dd, ddd. Other characters are handled one at a time.
        size_t count = 1;
        while (i + count < fmt.size() && std::toupper(static_cast<unsigned char>(fmt[i + count])) == uc &&
               std::isalpha(static_cast<unsigned char>(c)))
            ++count;
        switch (uc) {
            case '"':
            case '\'': {
                // Copies quoted text unchanged, up to the end if the closing quote is missing.
                // last is not touched, so "h'h'mm" still prints minutes.
                size_t j = fmt.find(c, i + 1);
                if (j == std::string_view::npos) j = fmt.size();
                out.append(fmt.substr(i + 1, j - i - 1));
                i = j + 1;
                continue;
            }
            case '/':
                out += fs.DateSeparator;
                ++i;
                continue;
            case ':':
                out += fs.TimeSeparator;
                ++i;
                continue;
            case 'Y': out += count <= 2 ? Number(p.Year % 100, 2) : Number(p.Year, 4); break;
            case 'M':
                // One or two m's right after an hour mean minutes. In "hh:mm" the colon does not
                // reset last, so minutes are printed, while in "mm:ss" nothing precedes and the
                // month is. Three or more are a month name in either place.
                if (last == 'H' && count <= 2) {
                    out += Number(p.Min, count == 1 ? 0 : 2);
                } else if (count == 1) {
                    out += std::to_string(p.Month);
                } else if (count == 2) {
                    out += Number(p.Month, 2);
                } else if (count == 3) {
                    out += Name(fs.ShortMonthNames, p.Month - 1, english.ShortMonthNames);
                } else {
                    out += Name(fs.LongMonthNames, p.Month - 1, english.LongMonthNames);
                }
                break;
            case 'D':
                switch (count) {
                    case 1: out += std::to_string(p.Day); break;
                    case 2: out += Number(p.Day, 2); break;
                    case 3: out += Name(fs.ShortDayNames, p.DayOfWeek - 1, english.ShortDayNames); break;
                    case 4: out += Name(fs.LongDayNames, p.DayOfWeek - 1, english.LongDayNames); break;
                    case 5: FormatDatePart(out, fs.ShortDateFormat, p, fs, depth + 1); break;
                    default: FormatDatePart(out, fs.LongDateFormat, p, fs, depth + 1); break;
                }
                break;
            case 'H': {
                int h = p.Hour;
                // On the 12-hour clock hour 0 and hour 12 both print as 12, and 13 as 1.
                if (HasAmPm(fmt, i + count)) {
                    h %= 12;
                    if (h == 0) h = 12;
                }
                out += Number(h, count == 1 ? 0 : 2);
                break;
            }
            case 'N': out += Number(p.Min, count == 1 ? 0 : 2); break;
            case 'S': out += Number(p.Sec, count == 1 ? 0 : 2); break;
            case 'Z': out += Number(p.MSec, count == 1 ? 0 : 3); break;
            case 'T': FormatDatePart(out, count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, p, fs, depth + 1); break;
            case 'C':
                FormatDatePart(out, fs.ShortDateFormat, p, fs, depth + 1);
                // Leaves the time out at exact midnight, so a pure date prints without "00:00:00".
                if (p.Hour || p.Min || p.Sec || p.MSec) {
                    out += ' ';
                    FormatDatePart(out, fs.LongTimeFormat, p, fs, depth + 1);
                }
                // Each c is expanded on its own, even when several stand together.
                count = 1;
                break;
            case 'A':
                if (StartsWithNoCaseSysutils(fmt, i, "am/pm")) {
                    // Written in the case of the mask.
                    out.append(fmt.substr(i + (p.Hour < 12 ? 0 : 3), 2));
                    // count is set to the length of the marker, not of the letter run, so that its
                    // remaining letters are not read as patterns.
                    count = 5;
                } else if (StartsWithNoCaseSysutils(fmt, i, "a/p")) {
                    out += fmt[i + (p.Hour < 12 ? 0 : 2)];
                    count = 3;
                } else if (StartsWithNoCaseSysutils(fmt, i, "ampm")) {
                    out += p.Hour < 12 ? fs.TimeAMString : fs.TimePMString;
                    count = 4;
                } else {
                    // An 'a' without a marker is plain text. Moving on by one character lets a
                    // marker that starts at the next 'a' still be found.
                    out += c;
                    count = 1;
                }
                break;
            default: out.append(fmt.substr(i, count)); break;
        }
        // Punctuation leaves last as it is, which the minutes rule for m depends on.
        if (std::isalpha(static_cast<unsigned char>(c))) last = uc;
        i += count;
    }
}

}  // namespace

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Accepts years 1 to 9999 and checks the day against its month, so 29 February passes in leap
// years only. out is left alone on failure.
bool TryEncodeDate(int y, int m, int d, TDateTime& out) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
    int64_t days = d;
    for (int i = 1; i < m; ++i) days += DaysInMonth(y, i);
    const int64_t py = y - 1;
    // Days of the full years before y, with the leap days of the Gregorian rule. For 1 Jan 2000,
    // py is 1999 and the sum is 1 + 729635 + 499 - 19 + 4 = 730120; less 693594 that is 36526.
    days += py * 365 + py / 4 - py / 100 + py / 400;
    out = static_cast<double>(days - kDaysTo1899);
    return true;
}

// Gives the time as a fraction of a day, 18:00 being 0.75. Hour 24 and second 60 are refused.
bool TryEncodeTime(int h, int m, int s, int ms, TDateTime& out) {
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59 || ms < 0 || ms > 999) return false;
    out = (h * 3600000.0 + m * 60000.0 + s * 1000.0 + ms) / static_cast<double>(kMSecsPerDay);
    return true;
}

TDateTime EncodeDate(int y, int m, int d) {
    TDateTime r;
    if (!TryEncodeDate(y, m, d, r)) throw EConvertError("Invalid argument to date encode");
    return r;
}

TDateTime EncodeTime(int h, int m, int s, int ms) {
    TDateTime r;
    if (!TryEncodeTime(h, m, s, ms, r)) throw EConvertError("Invalid argument to time encode");
    return r;
}

// Goes through DateParts, so a time that rounds up to midnight also moves the date returned here.
// DecodeTime rounds the same way, which keeps the two consistent for one value.
void DecodeDate(TDateTime d, int& y, int& m, int& day) {
    const TDateParts p = DateParts(d);
    y = p.Year;
    m = p.Month;
    day = p.Day;
}

void DecodeTime(TDateTime d, int& h, int& m, int& s, int& ms) {
    const TDateParts p = DateParts(d);
    h = p.Hour;
    m = p.Min;
    s = p.Sec;
    ms = p.MSec;
}

int DayOfWeek(TDateTime d) { return DateParts(d).DayOfWeek; }

// Returns local time with millisecond resolution.
TDateTime Now() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    const time_t secs = tv.tv_sec;
    tm local{};
    localtime_r(&secs, &local);
    // Both start at 0 because the results of the encoders are not checked.
    TDateTime date = 0, time = 0;
    TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date);
    // The C library can report second 60 for a leap second, which TryEncodeTime would refuse, so
    // it is held at 59.
    TryEncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                  static_cast<int>(tv.tv_usec / 1000), time);
    // Adding the two is right for dates from 30 Dec 1899 on. For a negative date the fraction
    // would have to be subtracted, as SplitDateTime takes its absolute value.
    return date + time;
}

// An empty format means "c", the short date followed by the time unless it is midnight.
std::string FormatDateTime(std::string_view fmt, TDateTime dt, const TFormatSettings& fs) {
    const TDateParts p = DateParts(dt);
    std::string out;
    FormatDatePart(out, fmt.empty() ? std::string_view("c") : fmt, p, fs, 0);
    return out;
}

std::string DateToStr(TDateTime d, const TFormatSettings& fs) { return FormatDateTime(fs.ShortDateFormat, d, fs); }

std::string TimeToStr(TDateTime d, const TFormatSettings& fs) { return FormatDateTime(fs.LongTimeFormat, d, fs); }

}  // namespace qmx
