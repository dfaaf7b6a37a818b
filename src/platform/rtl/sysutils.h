// Number, text and date services with the semantics the measuring program was
// written against (banker's rounding, FormatFloat masks, day-count dates).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qmx {

// ---- exceptions -----------------------------------------------------------
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
class EStreamError : public Exception {
public:
    using Exception::Exception;
};
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EListError : public Exception {
public:
    using Exception::Exception;
};
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};
// The silent exception: ends an operation early without a message (loops that
// read records stop quietly on it).
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

// ---- format settings --------------------------------------------------------
// Passed explicitly; the application owns the one in force (stamping a header
// changes its date and time separators for the rest of the run).
struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    char DateSeparator = '-';
    char TimeSeparator = ':';
    std::string ShortDateFormat = "yyyy-mm-dd";
    std::string LongDateFormat = "dddd, d mmmm yyyy";
    std::string ShortTimeFormat = "hh:nn";
    std::string LongTimeFormat = "hh:nn:ss";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    // ffCurrency and %m: CurrencyFormat 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $";
    // NegCurrFormat 0..15 in the classic order ("($1)", "-$1", "$-1", ...).
    std::string CurrencyString = "$";
    int CurrencyFormat = 1;
    int NegCurrFormat = 5;
    int CurrencyDecimals = 2;
    std::vector<std::string> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::vector<std::string> LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                                               "July",    "August",   "September", "October", "November", "December"};
    // Sunday first.
    std::vector<std::string> ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::vector<std::string> LongDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};

    // '.' decimal separator, ISO-like dates, English names.
    static TFormatSettings Invariant();
    // Separators and date/time patterns of the user's locale (LC_NUMERIC, LC_TIME),
    // read without touching the process's C locale; missing items keep the
    // invariant values.
    static TFormatSettings FromLocale();
    // The same for a named locale ("pl_PL.UTF-8"); an unknown name gives Invariant().
    static TFormatSettings FromLocale(const char* localeName);
};

// The locale's settings, read once at first use and never changed.
const TFormatSettings& LocaleFormatSettings();

// Whether the locale measures in inches (its measurement setting is the US
// one). localeName "" is the system default locale (the environment's
// LC_ALL, LC_MEASUREMENT, LANG); an unknown locale measures metrically.
bool LocaleMeasurementImperial(const char* localeName = "");

// ---- rounding -------------------------------------------------------------
// Round is banker's rounding (ties to even), as the program's figures expect.
int64_t Round(double x);
int64_t Trunc(double x);
double Int(double x);  // integer part, sign kept
double Frac(double x);  // fractional part, sign kept

// ---- integers -------------------------------------------------------------
std::string IntToStr(int64_t v);
std::string IntToHex(uint64_t v, int digits);
int64_t StrToInt(std::string_view s);  // EConvertError
int64_t StrToIntDef(std::string_view s, int64_t def);
bool TryStrToInt(std::string_view s, int64_t& out);  // accepts $hex, 0x hex, sign

// ---- floats -------------------------------------------------------------
enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

std::string FloatToStrF(double v, TFloatFormat fmt, int precision, int digits,
                        const TFormatSettings& fs = LocaleFormatSettings());
// 15 significant digits, general format.
std::string FloatToStr(double v, const TFormatSettings& fs = LocaleFormatSettings());
std::string FormatFloat(std::string_view mask, double v, const TFormatSettings& fs = LocaleFormatSettings());
// Accept both '.' and ',' as decimal separator; surrounding blanks allowed.
double StrToFloat(std::string_view s, const TFormatSettings& fs = LocaleFormatSettings());
double StrToFloatDef(std::string_view s, double def, const TFormatSettings& fs = LocaleFormatSettings());
bool TryStrToFloat(std::string_view s, double& out, const TFormatSettings& fs = LocaleFormatSettings());

// ---- Format ---------------------------------------------------------------
// Arguments of Format: integers, doubles, strings.
class TVarRec {
public:
    enum class Kind { Int, Float, String };
    TVarRec(int v) : kind_(Kind::Int), i_(v) {}
    TVarRec(long v) : kind_(Kind::Int), i_(v) {}
    TVarRec(long long v) : kind_(Kind::Int), i_(v) {}
    TVarRec(unsigned v) : kind_(Kind::Int), i_(v) {}
    TVarRec(unsigned long v) : kind_(Kind::Int), i_(static_cast<int64_t>(v)) {}
    TVarRec(double v) : kind_(Kind::Float), d_(v) {}
    TVarRec(const char* s) : kind_(Kind::String), s_(s) {}
    TVarRec(std::string s) : kind_(Kind::String), s_(std::move(s)) {}
    TVarRec(std::string_view s) : kind_(Kind::String), s_(s) {}
    Kind kind() const { return kind_; }
    int64_t asInt() const { return i_; }
    double asFloat() const { return d_; }
    const std::string& asString() const { return s_; }

private:
    Kind kind_;
    int64_t i_ = 0;
    double d_ = 0;
    std::string s_;
};

// %s %d %u %x %f %.Nf %e %g %n %m %%, with index ("%1:s"), width, precision and '-'.
// A wrong argument kind or a missing argument raises EConvertError.
std::string Format(std::string_view fmt, const std::vector<TVarRec>& args,
                   const TFormatSettings& fs = LocaleFormatSettings());

// ---- strings ----------------------------------------------------------------
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
std::string UpperCase(std::string_view s);  // ASCII letters only
std::string LowerCase(std::string_view s);  // ASCII letters only
// Upper- and lower-casing of every letter, by Unicode's one-to-one mappings
// ("ł" to "Ł"; "ß" stays): UTF-8 text (bytes that are no UTF-8 stay as they
// are) and UTF-16 text (unpaired surrogates stay).
std::string AnsiUpperCase(std::string_view utf8);
std::u16string WideUpperCase(std::u16string_view s);
std::string AnsiLowerCase(std::string_view utf8);
std::u16string WideLowerCase(std::u16string_view s);
bool SameText(std::string_view a, std::string_view b);  // ASCII case-insensitive
int CompareText(std::string_view a, std::string_view b);

// ---- dates ----------------------------------------------------------------
// Day count: 0 = 30 December 1899, fraction = time of day.
using TDateTime = double;

TDateTime EncodeDate(int year, int month, int day);  // EConvertError on bad date
TDateTime EncodeTime(int hour, int min, int sec, int msec);  // EConvertError on bad time
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out);
void DecodeDate(TDateTime d, int& year, int& month, int& day);
void DecodeTime(TDateTime d, int& hour, int& min, int& sec, int& msec);
int DayOfWeek(TDateTime d);  // 1 = Sunday
bool IsLeapYear(int year);
// Local wall-clock time as a day count.
TDateTime Now();
// Format pattern letters: c d dd ddd dddd ddddd dddddd e m mm mmm mmmm yy yyyy h hh
// n nn s ss z zzz t tt am/pm a/p ampm / : 'text' "text".
std::string FormatDateTime(std::string_view fmt, TDateTime dt, const TFormatSettings& fs = LocaleFormatSettings());
std::string DateToStr(TDateTime d, const TFormatSettings& fs = LocaleFormatSettings());
std::string TimeToStr(TDateTime d, const TFormatSettings& fs = LocaleFormatSettings());

}  // namespace qmx

// ---- reading dates and times ----------------------------------------------------
// Texts as the operator types them, read with the settings' separators.
namespace qmx {

// A time of day "h[:n[:s[.z]]]" with an optional AM/PM marker (the settings'
// strings, "AM"/"PM", "A"/"P") before or after; blanks around are ignored.
// EConvertError "'<text>' is not a valid time".
TDateTime StrToTime(std::string_view s, const TFormatSettings& fs = LocaleFormatSettings());
bool TryStrToTime(std::string_view s, TDateTime& out, const TFormatSettings& fs = LocaleFormatSettings());
// Up to three numbers split by the date separator, in the order of the
// short date format; two numbers are day and month of the current year, and
// a year below 100 is taken within 50 years of the current one.
// EConvertError "'<text>' is not a valid date".
TDateTime StrToDate(std::string_view s, const TFormatSettings& fs = LocaleFormatSettings());
bool TryStrToDate(std::string_view s, TDateTime& out, const TFormatSettings& fs = LocaleFormatSettings());
// A date, a blank and a time; a date alone, or a time alone (day 0).
// EConvertError "'<text>' is not a valid date and time".
TDateTime StrToDateTime(std::string_view s, const TFormatSettings& fs = LocaleFormatSettings());
bool TryStrToDateTime(std::string_view s, TDateTime& out, const TFormatSettings& fs = LocaleFormatSettings());
// The day of date with the time of day of time; before day 0 the time runs
// back from the date, as the day counts store it.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

}  // namespace qmx
