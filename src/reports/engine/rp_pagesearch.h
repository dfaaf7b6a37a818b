// Text search on recorded pages: whether one text-output record of a page
// (an enhanced metafile) holds the text. Each record is searched alone, so a
// text drawn in two calls is not found as one; an empty text matches nothing.
#pragma once

#include <string_view>

#include "platform/graphics/metafile.h"
#include "platform/rtl/encoding.h"

namespace qmx {

// text: UTF-8. Wide text records are read as UTF-16, single-byte ones in
// codePage. Without matchCase both sides are upper-cased (AnsiUpperCase), so
// "total" finds "Total" and "odchyłka" finds "ODCHYŁKA". Records whose
// string lies outside the record are skipped.
bool PageContainsText(std::string_view text, const TMetafile& page, bool matchCase,
                      std::string_view codePage = kDefaultAnsiCodePage);

}  // namespace qmx
