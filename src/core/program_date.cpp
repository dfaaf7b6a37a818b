/*
 * Copies the caller's locale settings and changes only the two separators, so the locale's own
 * date and time formats stay in force.
 */
#include "core/program_date.h"

namespace qmx {

TFormatSettings ProgramDateSettings(const TFormatSettings& locale) {
    TFormatSettings fs = locale;
    fs.DateSeparator = '/';
    fs.TimeSeparator = ':';
    return fs;
}

std::string ProgramDateTimeText(TDateTime when, const TFormatSettings& locale) {
    const TFormatSettings fs = ProgramDateSettings(locale);
    return FormatDateTime(fs.ShortDateFormat, when, fs) + " " + FormatDateTime(fs.LongTimeFormat, when, fs);
}

}  // namespace qmx
