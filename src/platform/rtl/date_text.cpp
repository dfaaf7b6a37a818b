/*
 * Reads dates and times typed as text and turns them into day counts, with the day in the whole
 * part and the time of day in the fraction. ScanTime and ScanDate walk the text with a
 * TTextScanner and demand that nothing is left over, then leave the range checks to the encode
 * functions. The Try functions report failure as false, while the StrTo functions run the same
 * scans and raise EConvertError. TryStrToDateTime combines both scans through ComposeDateTime.
 */
#include "platform/rtl/date_text.h"

#include <cctype>
#include <cmath>
#include <string>
#include <utility>

namespace qmx {

namespace {

// pos must not exceed the length of s, or the unsigned subtraction wraps round. The scanner keeps
// to this by stopping at the end.
bool StartsWithNoCase(std::string_view s, size_t pos, std::string_view what) {
    return s.size() - pos >= what.size() && SameText(s.substr(pos, what.size()), what);
}

// A cursor over the text. Char and Word move it only on a match, but Number has already consumed
// digits when it refuses a number that is too long.
struct TTextScanner {
    std::string_view s;
    size_t pos = 0;
    void SkipBlanks() {
        while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
    }
    bool AtEnd() const { return pos >= s.size(); }
    // Up to maxDigits decimal digits; false when there is none.
    bool Number(int& value, int& digits, int maxDigits = 9) {
        value = 0;
        digits = 0;
        // The default of nine digits keeps the value within a 32-bit int.
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && digits < maxDigits) {
            value = value * 10 + (s[pos] - '0');
            ++pos;
            ++digits;
        }
        // More digits than a field holds is no number of that field.
        if (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') return false;
        return digits > 0;
    }
    bool Char(char c) {
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool Word(std::string_view w) {
        if (w.empty() || !StartsWithNoCase(s, pos, w)) return false;
        pos += w.size();
        return true;
    }
};

// 0: none, 1: AM, 2: PM.
int ScanAmPm(TTextScanner& sc, const TFormatSettings& fs) {
    // Order matters: with "A" before "AM", the text "3 AM" would leave an "M" behind and be
    // refused. Word skips empty strings in the settings.
    const std::pair<std::string_view, int> markers[] = {
        {fs.TimeAMString, 1}, {fs.TimePMString, 2}, {"AM", 1}, {"PM", 2}, {"A", 1}, {"P", 2}};
    for (const auto& [word, kind] : markers)
        if (sc.Word(word)) return kind;
    return 0;
}

bool ScanTime(std::string_view text, TDateTime& out, const TFormatSettings& fs) {
    TTextScanner sc{text};
    sc.SkipBlanks();
    int ampm = ScanAmPm(sc, fs);
    sc.SkipBlanks();
    int h = 0, n = 0, sec = 0, ms = 0, digits = 0;
    if (!sc.Number(h, digits, 2)) return false;
    if (sc.Char(fs.TimeSeparator)) {
        if (!sc.Number(n, digits, 2)) return false;
        if (sc.Char(fs.TimeSeparator)) {
            if (!sc.Number(sec, digits, 2)) return false;
            if (sc.Char(fs.DecimalSeparator) || sc.Char('.')) {
                if (!sc.Number(ms, digits, 3)) return false;
                // Scales the fraction to milliseconds: ".5" reads as 5 with one digit and becomes
                // 500, ".05" becomes 50.
                for (; digits < 3; ++digits) ms *= 10;
            }
        }
    }
    sc.SkipBlanks();
    // A second marker is not looked for, so "AM 3 PM" fails the end test below.
    if (ampm == 0) {
        ampm = ScanAmPm(sc, fs);
        sc.SkipBlanks();
    }
    if (!sc.AtEnd()) return false;
    if (ampm != 0) {
        if (h < 1 || h > 12) return false;
        // 12 AM becomes hour 0 and 12 PM becomes 12, while 3 PM becomes 15.
        if (h == 12) h = 0;
        if (ampm == 2) h += 12;
    }
    return TryEncodeTime(h, n, sec, ms, out);
}

// The order of day, month and year in a date format: "DMY", "MDY" or "YMD".
std::string DateOrder(std::string_view format) {
    std::string order;
    for (char c : format) {
        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Repeated letters count once, so "dd/mm/yyyy" gives "DMY".
        if ((u == 'D' || u == 'M' || u == 'Y') && order.find(u) == std::string::npos) order += u;
    }
    if (order == "DMY" || order == "MDY" || order == "YMD") return order;
    // Formats lacking a part still yield three letters, which ScanDate indexes: "m/d" gives "MDY".
    if (order.size() >= 2 && order[0] == 'M') return "MDY";
    if (order.size() >= 2 && order[0] == 'Y') return "YMD";
    return "DMY";
}

int CurrentYear() {
    int y = 0, m = 0, d = 0;
    DecodeDate(Now(), y, m, d);
    return y;
}

bool ScanDate(std::string_view text, TDateTime& out, const TFormatSettings& fs) {
    TTextScanner sc{text};
    sc.SkipBlanks();
    int values[3] = {0, 0, 0}, digits[3] = {0, 0, 0};
    int count = 0;
    while (count < 3) {
        if (!sc.Number(values[count], digits[count], 4)) return false;
        ++count;
        // Blanks before a separator are not skipped, so "5 /12" ends the loop after one number and
        // is refused.
        if (!sc.Char(fs.DateSeparator)) break;
    }
    sc.SkipBlanks();
    if (!sc.AtEnd() || count < 2) return false;
    const std::string order = DateOrder(fs.ShortDateFormat);
    int y = 0, m = 0, d = 0;
    bool yearGiven = true;
    int yearDigits = 4;
    if (count == 2) {
        yearGiven = false;
        y = CurrentYear();
        if (order == "MDY" || order == "YMD") {
            m = values[0];
            d = values[1];
        } else {
            d = values[0];
            m = values[1];
        }
    } else {
        for (int i = 0; i < 3; ++i) {
            switch (order[static_cast<size_t>(i)]) {
                case 'D': d = values[i]; break;
                case 'M': m = values[i]; break;
                default: y = values[i]; yearDigits = digits[i];
            }
        }
    }
    if (yearGiven && yearDigits <= 2) {
        const int now = CurrentYear();
        const int window = now - 50;
        y += window / 100 * 100;
        // With 2025 as the current year the window starts at 1975: 80 becomes 1980, while 30 first
        // becomes 1930 and then 2030. Years typed with three or four digits are left as they are.
        if (y < window) y += 100;
    }
    return TryEncodeDate(y, m, d, out);
}

}  // namespace

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
    const double day = std::trunc(date);
    const double t = std::fabs(time - std::trunc(time));
    // Day 2 with 0.25 gives 2.25, and day -2 gives -2.25. Any time already in date is dropped.
    return day < 0 ? day - t : day + t;
}

bool TryStrToTime(std::string_view s, TDateTime& out, const TFormatSettings& fs) { return ScanTime(s, out, fs); }

TDateTime StrToTime(std::string_view s, const TFormatSettings& fs) {
    TDateTime r = 0;
    if (!ScanTime(s, r, fs)) throw EConvertError("'" + std::string(s) + "' is not a valid time");
    return r;
}

bool TryStrToDate(std::string_view s, TDateTime& out, const TFormatSettings& fs) { return ScanDate(s, out, fs); }

TDateTime StrToDate(std::string_view s, const TFormatSettings& fs) {
    TDateTime r = 0;
    if (!ScanDate(s, r, fs)) throw EConvertError("'" + std::string(s) + "' is not a valid date");
    return r;
}

bool TryStrToDateTime(std::string_view s, TDateTime& out, const TFormatSettings& fs) {
    const std::string text = Trim(s);
    TDateTime date = 0, time = 0;
    if (ScanDate(text, date, fs)) {
        out = date;
        return true;
    }
    const size_t blank = text.find(' ');
    // Splits at the first blank, so in "5/12/2024 3:30 PM" the marker stays with the time. A bare
    // "3:30 PM" fails here on its date half and is read as a time below.
    if (blank != std::string::npos && ScanDate(std::string_view(text).substr(0, blank), date, fs) &&
        ScanTime(std::string_view(text).substr(blank + 1), time, fs)) {
        out = ComposeDateTime(date, time);
        return true;
    }
    if (ScanTime(text, time, fs)) {
        out = time;
        return true;
    }
    return false;
}

TDateTime StrToDateTime(std::string_view s, const TFormatSettings& fs) {
    TDateTime r = 0;
    if (!TryStrToDateTime(s, r, fs)) throw EConvertError("'" + std::string(s) + "' is not a valid date and time");
    return r;
}

}  // namespace qmx
