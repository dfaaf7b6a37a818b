// Text files of the measuring system: UTF-8 lines written as single-byte
// ANSI text with CR LF line ends, the exports, tables and logs earlier
// versions read and other programs open.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/encoding.h"

namespace qmx {

// A unit's "µ" as the code page can hold it: Greek mu becomes the micro
// sign, and in a code page without one "u" ("urad"), so the text reads back.
std::string MicroSignFor(std::string_view utf8, std::string_view codePage = kDefaultAnsiCodePage);
// The file's bytes: each line in the code page, CR LF after each.
std::string AnsiTextBytes(const std::vector<std::string>& lines, std::string_view codePage = kDefaultAnsiCodePage);
// Writes the bytes under a temporary name and renames them over the file, so
// a failure leaves any previous file as it was. False on any failure; never
// throws.
bool SaveBytesAtomically(const std::string& fileName, const std::string& bytes);
bool SaveAnsiTextFile(const std::string& fileName, const std::vector<std::string>& lines,
                      std::string_view codePage = kDefaultAnsiCodePage);

}  // namespace qmx
