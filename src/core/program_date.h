// The program's one date and time text: the short date with "/" between its
// parts, a blank, and the long time with ":" between its parts. The header
// stamp, the reports' print dates and the compensation tables' current date
// all use it, so a measured and a printed date read alike on one page.
// Window-free; any thread.
#pragma once

#include <string>

#include "platform/rtl/sysutils.h"

namespace qmx {

// The locale's formats with the program's separators.
TFormatSettings ProgramDateSettings(const TFormatSettings& locale = LocaleFormatSettings());

// The date and time text of `when`.
std::string ProgramDateTimeText(TDateTime when, const TFormatSettings& locale = LocaleFormatSettings());

}  // namespace qmx
