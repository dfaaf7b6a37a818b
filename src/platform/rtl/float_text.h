// FloatToStr appended to a string (exports of many values build one text
// without a temporary per value); sysutils.cpp holds both.
#pragma once

#include <string>

#include "platform/rtl/sysutils.h"

namespace qmx {

// What FloatToStr(v, fs) gives, appended to out.
void AppendFloatToStr(std::string& out, double v, const TFormatSettings& fs = LocaleFormatSettings());

}  // namespace qmx
