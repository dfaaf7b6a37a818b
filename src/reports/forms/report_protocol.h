// What the measurement protocol shows, without its window: the results list
// of a positioning axis turned into a names column and a values column, the
// mean velocity's value and unit, the straightness span texts in word
// groups, the notes, and the report title key of each page.
//
// Window-free; the protocol form copies the columns into its memos.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "reports/engine/rp_text_layout.h"

namespace qmx {

// The two columns of a results block, line for line.
struct TProtocolColumns {
    std::vector<std::string> Names;
    std::vector<std::string> Values;
    bool operator==(const TProtocolColumns&) const = default;
};

// The results lines of a positioning axis ("name|value|" rows, "name:|[unit]|[unit]"
// headers whose unit follows the next values, section headings without "|").
TProtocolColumns ProtocolResultsColumns(const std::vector<std::string>& lines);

// The results block kept within its column: a name without a value (a
// heading, or the note saying how the run was evaluated) wider than width
// is broken by words into lines that fit it, each without a value; the
// other lines stay as they are.
TProtocolColumns ProtocolColumnsWithin(const TProtocolColumns& columns, int width, const TRpTextWidth& textWidth);

// The last two blank-separated words of the mean-velocity text: its end back
// to the second blank from the end (the whole text when it has fewer).
std::string ProtocolVelocityValue(const std::string& text);

// A straightness span text ("Min: v u  Max: v u  Ds: v u") read in groups of
// four words (words end at a blank): the first to names, the second and third
// joined by a blank to values, the fourth carried into the next word; what
// is gathered at the end goes to values.
void AppendProtocolWordGroups(const std::string& text, TProtocolColumns& columns);

// Result texts as a page shows them ("Flatness: 3.2 µm"): the name up to
// and with the first colon, the value after it without the blank; a text
// without a colon is a name with an empty value.
TProtocolColumns ProtocolNamedValues(const std::vector<std::string>& texts);

// The notes memo: every non-empty line of the header's notes, then a blank line.
std::vector<std::string> ProtocolNotes(const std::vector<std::string>& notes);

// The language key of the title page's and the protocol's title on a page;
// nullopt keeps the design caption. Page 8 has the empty key (no title).
// Page 11 measuring circularity has a title of its own.
std::optional<std::string> ReportTitleKey(int page, bool rotary, int flatnessPageMode, bool circularity = false);

}  // namespace qmx
