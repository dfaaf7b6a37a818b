/*
 * Reshapes result texts into names and values for the protocol, and picks title keys. The
 * functions share no state; each works from its arguments alone. Where results lines, named values
 * or width-limited columns are built, a name and a value are pushed together, an empty one if need
 * be, so that equal indexes stay on the same line.
 */
#include "reports/forms/report_protocol.h"

namespace qmx {

// The unit is carried from line to line, so the order of the lines matters. "A:|[mm]|[mm]" stores
// mm and gets an empty value; a following "B|1.2|" then yields "1.2 mm".
TProtocolColumns ProtocolResultsColumns(const std::vector<std::string>& lines) {
    TProtocolColumns c;
    std::string unit;
    for (const std::string& line : lines) {
        const size_t bar = line.find('|');
        if (bar == std::string::npos) {
            // A section heading: no value, and the unit of the block before ends.
            c.Names.push_back(line);
            c.Values.emplace_back();
            unit.clear();
            continue;
        }
        c.Names.push_back(line.substr(0, bar));
        const std::string rest = line.substr(bar + 1);
        // Tested before the second bar, since a unit header can contain that bar too. Without a
        // closing bracket the unit runs to the end of the line.
        if (const size_t open = rest.find('['); open != std::string::npos) {
            const size_t close = rest.find(']', open + 1);
            unit = rest.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
            c.Values.emplace_back();
        } else if (const size_t second = rest.find('|'); second != std::string::npos) {
            c.Values.push_back(rest.substr(0, second) + " " + unit);
        } else {
            // A row with a single bar has no finished value field and shows dashes.
            c.Values.emplace_back("--");
        }
    }
    return c;
}

TProtocolColumns ProtocolColumnsWithin(const TProtocolColumns& columns, int width, const TRpTextWidth& textWidth) {
    TProtocolColumns c;
    for (size_t i = 0; i < columns.Names.size(); ++i) {
        const std::string& name = columns.Names[i];
        // A values column shorter than the names reads as empty from there on, so those names may
        // be broken too.
        const std::string value = i < columns.Values.size() ? columns.Values[i] : std::string();
        if (!value.empty() || textWidth(name) <= width) {
            c.Names.push_back(name);
            c.Values.push_back(value);
            continue;
        }
        std::vector<std::string> lines;
        RpBreakText(name, width, TRpLineBreakOptions{}, textWidth, lines);
        for (std::string& line : lines) {
            // The blank a word keeps at its end goes at a line's end.
            while (!line.empty() && line.back() == ' ') line.pop_back();
            c.Names.push_back(std::move(line));
            c.Values.emplace_back();
        }
    }
    return c;
}

// Scans from the end: "V: 12.5 mm/min" meets its second blank before 12.5 and gives "12.5 mm/min".
// Each blank counts, including one at the very end.
std::string ProtocolVelocityValue(const std::string& text) {
    int blanks = 0;
    for (size_t i = text.size(); i-- > 0;) {
        if (text[i] == ' ' && ++blanks == 2) return text.substr(i + 1);
    }
    return text;
}

// For "Min: 1 um  Max: 2 um", "Min:" goes to names and "1 um" to values. The second of the two
// blanks ends an empty fourth word, which restarts the group at "Max:".
void AppendProtocolWordGroups(const std::string& text, TProtocolColumns& columns) {
    std::string gathered;
    int word = 0;  // words ended within the current group of four
    for (const char ch : text) {
        if (ch != ' ') {
            gathered += ch;
            continue;
        }
        switch (++word) {
            case 1:
                columns.Names.push_back(gathered);
                gathered.clear();
                break;
            case 2: gathered += ' '; break;
            case 3:
                columns.Values.push_back(gathered);
                gathered.clear();
                break;
            default: word = 0; break;  // the fourth word stays gathered
        }
    }
    // The last value has no blank after it to end its word, so it is pushed here. An empty text
    // therefore still adds one empty value.
    columns.Values.push_back(gathered);
}

TProtocolColumns ProtocolNamedValues(const std::vector<std::string>& texts) {
    TProtocolColumns c;
    for (const std::string& text : texts) {
        const size_t colon = text.find(':');
        if (colon == std::string::npos) {
            c.Names.push_back(text);
            c.Values.emplace_back();
            continue;
        }
        c.Names.push_back(text.substr(0, colon + 1));
        // Only the first colon splits, so "T: 12:30" keeps "12:30" as its value. Nothing but
        // blanks after the colon gives an empty value.
        const size_t value = text.find_first_not_of(' ', colon + 1);
        c.Values.push_back(value == std::string::npos ? std::string() : text.substr(value));
    }
    return c;
}

std::vector<std::string> ProtocolNotes(const std::vector<std::string>& notes) {
    std::vector<std::string> memo;
    for (const std::string& line : notes)
        if (!line.empty()) memo.push_back(line);
    // Added even when there are no notes, so the result is never an empty list.
    memo.emplace_back(" ");
    return memo;
}

// Each flag matters only on its own pages: rotary on 3 and 4, flatnessPageMode on 10, circularity
// on 11.
std::optional<std::string> ReportTitleKey(int page, bool rotary, int flatnessPageMode, bool circularity) {
    switch (page) {
        case 2: return "PomLin";
        case 3:
        case 4: return rotary ? "PomPozAng" : "PomPoz";
        case 6: return "PomPre";
        case 7: return "PomPro";
        case 8: return "";
        case 10:
            switch (flatnessPageMode) {
                case 0: return "PomPla";
                case 1: return "PomPar";
                case 2: return "PomSqar";
                default: return std::nullopt;
            }
        case 11: return circularity ? "PomKolowosc" : "PomWib";
        case 14: return "PomMPS";
        case 15: return "PomDynamic";
        default: return std::nullopt;
    }
}

}  // namespace qmx
