// Dates and times typed by the operator, read with the settings' separators
// and the order of their short date format.
#pragma once

#include <string_view>

#include "platform/rtl/sysutils.h"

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
