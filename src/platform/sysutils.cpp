/*
 * Converts between numbers and text, trims and compares strings, and turns clock times into
 * fractions of a day. Parsing is done in the TryStrTo functions, which report failure by their
 * result; the StrTo functions turn that into EConvertError and the Def variants into a default
 * value. Case folding touches ASCII letters alone, and SameText and CompareText rest on it.
 */
#include "sysutils.h"

#include <cmath>
#include <cstdio>

namespace qmx {

// Provisional implementations; the full semantics follow.
TFormatSettings TFormatSettings::Invariant() { return TFormatSettings{}; }
TFormatSettings TFormatSettings::FromLocale() { return TFormatSettings{}; }
// Built on the first call and kept, so callers may hold on to the reference.
const TFormatSettings& LocaleFormatSettings() {
    static const TFormatSettings fs = TFormatSettings::FromLocale();
    return fs;
}

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4. The
// result must fit an int64_t.
int64_t Round(double x) { return static_cast<int64_t>(std::nearbyint(x)); }
int64_t Trunc(double x) { return static_cast<int64_t>(x); }
double Int(double x) { return std::trunc(x); }
// The fraction keeps the sign: -1.25 gives -0.25, and Int gives -1.
double Frac(double x) { return x - std::trunc(x); }

std::string IntToStr(int64_t v) { return std::to_string(v); }
// digits is a minimum width filled with zeros: 255 with 4 digits gives "00FF", while a longer
// number keeps all its digits.
std::string IntToHex(uint64_t v, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(v));
    return buf;
}
// The text must be a number to its very end: strtoll skips leading blanks, so " 12" is read, but
// "12 " and "12x" fail. out is left alone on failure.
bool TryStrToInt(std::string_view s, int64_t& out) {
    std::string t(s);
    char* end = nullptr;
    long long v = std::strtoll(t.c_str(), &end, 10);
    if (t.empty() || *end) return false;
    out = v;
    return true;
}
int64_t StrToInt(std::string_view s) {
    int64_t v;
    if (!TryStrToInt(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
    return v;
}
int64_t StrToIntDef(std::string_view s, int64_t def) {
    int64_t v;
    return TryStrToInt(s, v) ? v : def;
}

std::string FloatToStrF(double v, TFloatFormat, int precision, int digits, const TFormatSettings&) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}
// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 comes out as "0.3". Trailing
// zeros are dropped.
std::string FloatToStr(double v, const TFormatSettings&) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}
std::string FormatFloat(std::string_view, double v, const TFormatSettings& fs) { return FloatToStr(v, fs); }
// A comma counts as the decimal point, so "3,5" and "3.5" both give 3.5. It can't group thousands:
// "1,234.5" becomes "1.234.5", parsing stops at the second point and the result is false.
bool TryStrToFloat(std::string_view s, double& out, const TFormatSettings&) {
    std::string t(s);
    for (char& c : t)
        if (c == ',') c = '.';
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (t.empty() || *end) return false;
    out = v;
    return true;
}
double StrToFloat(std::string_view s, const TFormatSettings& fs) {
    double v;
    if (!TryStrToFloat(s, v, fs))
        throw EConvertError("'" + std::string(s) + "' is not a valid floating point value");
    return v;
}
double StrToFloatDef(std::string_view s, double def, const TFormatSettings& fs) {
    double v;
    return TryStrToFloat(s, v, fs) ? v : def;
}

std::string Format(std::string_view fmt, const std::vector<TVarRec>&, const TFormatSettings&) {
    return std::string(fmt);
}

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }
// Cuts control characters such as tabs and line ends along with spaces. The unsigned comparison
// keeps bytes from 0x80 up, which a signed char would make negative and so cut.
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
std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}
std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return r;
}
// Folding to upper case decides the order around the characters between "Z" and "a": "a" is
// compared as "A" (65) and sorts before "_" (95).
int CompareText(std::string_view a, std::string_view b) {
    std::string x = UpperCase(a), y = UpperCase(b);
    return x.compare(y);
}
bool SameText(std::string_view a, std::string_view b) { return CompareText(a, b) == 0; }

// 2024 and 2000 are leap years, 1900 is not.
bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
bool TryEncodeDate(int, int, int, TDateTime& out) { out = 0; return false; }
// The result is the part of a day that has passed: 6:00 is 21600000 of 86400000 milliseconds, or
// 0.25.
bool TryEncodeTime(int h, int m, int s, int ms, TDateTime& out) {
    out = (h * 3600000.0 + m * 60000.0 + s * 1000.0 + ms) / 86400000.0;
    return true;
}
TDateTime EncodeDate(int y, int m, int d) {
    TDateTime r;
    if (!TryEncodeDate(y, m, d, r)) throw EConvertError("Invalid date");
    return r;
}
TDateTime EncodeTime(int h, int m, int s, int ms) {
    TDateTime r;
    if (!TryEncodeTime(h, m, s, ms, r)) throw EConvertError("Invalid time");
    return r;
}
void DecodeDate(TDateTime, int& y, int& m, int& d) { y = 1899; m = 12; d = 30; }
void DecodeTime(TDateTime, int& h, int& m, int& s, int& ms) { h = m = s = ms = 0; }
int DayOfWeek(TDateTime d) { return 1; }
TDateTime Now() { return 0; }
std::string FormatDateTime(std::string_view fmt, TDateTime, const TFormatSettings&) { return std::string(fmt); }
std::string DateToStr(TDateTime d, const TFormatSettings& fs) { return FormatDateTime(fs.ShortDateFormat, d, fs); }
std::string TimeToStr(TDateTime d, const TFormatSettings& fs) { return FormatDateTime(fs.LongTimeFormat, d, fs); }

}  // namespace qmx
