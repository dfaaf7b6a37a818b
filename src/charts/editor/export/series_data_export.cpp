/*
 * Turns chart point values into text or spreadsheet bytes. An export calls ComputeDataFlags before
 * it builds rows, which settles in flags_ whether X, colour and label columns exist; header and
 * row code then read the same flags_, so the columns line up. ExportedCount and Exported hide
 * whether one series or a whole chart is written. Delimited text, XML and HTML are built as UTF-8
 * and turned into the output encoding as the last step, while the spreadsheet is made of binary
 * records whose chart texts are converted one by one. Bytes are complete in memory before a single
 * WriteBuffer call.
 */
#include "series_data_export_p.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "charts/canvas/panel.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series.h"
#include "platform/graphics/colors.h"
#include "platform/rtl/float_text.h"
#include "platform/rtl/streams.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TSeriesData, TPlotExportData)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TSeriesDataText, TSeriesData)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TSeriesDataXML, TSeriesData)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TSeriesDataHTML, TSeriesData)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TSeriesDataXLS, TSeriesData)
QMX_END_CLASS()
// clang-format on

namespace {

constexpr std::string_view kCrLf = "\r\n";

// One code point from UTF-8 at i (a byte that starts no sequence stands for
// itself); i moves past it.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte give the sequence length: 0xC3 >> 5 is 6, so two bytes. 0
    // marks a byte that cannot lead, such as a continuation byte.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // A sequence cut off by the end of s counts as a lone byte too, so nothing past the end is
    // read. Each path moves i by at least one, which the callers' loops need to finish; i must be
    // below s.size() on entry.
    if (n == 0 || i + n > s.size()) {
        ++i;
        return b;
    }
    // The length marker is masked off and each further byte adds six bits: C3 A9 gives 3, then (3
    // << 6) | 0x29 = 0xE9.
    char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        // A broken sequence gives up its first byte alone, so the byte that broke it is read again
        // as a start of its own: C3 41 yields 0xC3, then 'A'.
        if ((c & 0xC0) != 0x80) {
            ++i;
            return b;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += n;
    return cp;
}

// UTF-8 into an iconv encoding; a character the encoding lacks becomes
// missing(code point). False when iconv does not know the encoding.
template <class Missing>
bool IconvEncode(std::string_view utf8, const std::string& to, std::string& out, Missing missing) {
    iconv_t cd = iconv_open(to.c_str(), "UTF-8");
    // Returns before out is touched, so the caller can still fill the same string another way.
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // Closes the descriptor on return and also when append or missing throws.
    struct Close {
        iconv_t cd;
        ~Close() { iconv_close(cd); }
    } close{cd};
    out.reserve(out.size() + utf8.size());
    char buf[4096];
    size_t i = 0;
    while (i < utf8.size()) {
        // iconv takes a non-const input pointer but does not write through it.
        char* inp = const_cast<char*>(utf8.data() + i);
        size_t inLeft = utf8.size() - i;
        char* outp = buf;
        size_t outLeft = sizeof buf;
        const size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        out.append(buf, static_cast<size_t>(outp - buf));
        // inLeft counts the bytes iconv did not take, so i lands on the first unconverted byte,
        // also when iconv stopped early.
        i = utf8.size() - inLeft;
        // E2BIG just means buf is full: the next round goes on from i with an empty buffer.
        // Without an error all input was taken and the loop ends.
        if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
        // The character at i has no place in the encoding (or is no UTF-8).
        // Flush any shift state before writing the stand-in.
        outp = buf;
        outLeft = sizeof buf;
        iconv(cd, nullptr, nullptr, &outp, &outLeft);
        out.append(buf, static_cast<size_t>(outp - buf));
        // NextCodePoint also moves i past the character; without that the next round would stop at
        // the same byte for ever.
        out += missing(NextCodePoint(utf8, i));
    }
    // A stateful encoding may need closing bytes to get back to its initial state after the last
    // character; a call without input writes them.
    char* outp = buf;
    size_t outLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, &outp, &outLeft);
    out.append(buf, static_cast<size_t>(outp - buf));
    return true;
}

std::string Utf16BE(std::string_view utf8) {
    std::string b = Utf8ToUtf16LEBytes(utf8);
    // Swaps the two bytes of each unit, surrogates included: 'A' goes from 41 00 to 00 41.
    for (size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
    return b;
}

// UTF-7 that keeps every printable ASCII character but '+', '\\' and '~'
// as it is (the optional direct characters too), so that markup stays
// readable: an XML reader finds "<?xml" and its declaration. Other text goes
// in base64 runs of UTF-16, each closed by '-'.
std::string Utf7(std::string_view utf8) {
    static constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    auto direct = [](char32_t c) {
        return c == '\t' || c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F && c != '+' && c != '\\' && c != '~');
    };
    std::string out;
    out.reserve(utf8.size() + 8);
    for (size_t i = 0; i < utf8.size();) {
        const size_t start = i;
        char32_t c = NextCodePoint(utf8, i);
        if (direct(c)) {
            out += static_cast<char>(c);
            continue;
        }
        // '+' opens a base64 run in UTF-7, so a literal one is written as the empty run "+-".
        if (c == '+') {
            out += "+-";
            continue;
        }
        // A run of characters that are not direct.
        std::u16string units;
        // The run is read again from start because i already stands past its first character.
        size_t j = start;
        while (j < utf8.size()) {
            size_t k = j;
            const char32_t d = NextCodePoint(utf8, k);
            // A '+' ends the run as well, so that the outer loop writes it as "+-".
            if (direct(d) || d == '+') break;
            // Characters above U+FFFF take two UTF-16 units: U+1F600 leaves 0xF600, which gives
            // D83D and DE00.
            if (d >= 0x10000) {
                units += static_cast<char16_t>(0xD800 + ((d - 0x10000) >> 10));
                units += static_cast<char16_t>(0xDC00 + ((d - 0x10000) & 0x3FF));
            } else {
                units += static_cast<char16_t>(d);
            }
            j = k;
        }
        i = j;
        out += '+';
        uint32_t bits = 0;
        int count = 0;
        for (char16_t u : units) {
            // Old bits may fall off the top without harm: at most 4 are left over from the unit
            // before, so 20 unread bits are the most that bits has to hold.
            bits = (bits << 16) | u;
            count += 16;
            while (count >= 6) {
                count -= 6;
                out += kB64[(bits >> count) & 0x3F];
            }
        }
        // Leftover bits are filled with zeros on the right to make a last digit. U+00E9 splits
        // into 000000, 001110 and 1001, the last becoming 100100, so the run reads "+AOk-". The
        // closing '-' keeps a following letter from being read as another base64 digit.
        if (count > 0) out += kB64[(bits << (6 - count)) & 0x3F];
        out += '-';
    }
    return out;
}

std::string AsciiOnly(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, i);
        // Works by character, not by byte, so a two-byte letter becomes one '?' rather than two.
        out += cp < 0x80 ? static_cast<char>(cp) : '?';
    }
    return out;
}

std::string CharRef(char32_t cp) { return "&#" + std::to_string(static_cast<uint32_t>(cp)) + ";"; }

// Text for an XML attribute value or HTML cell: & < > " escaped.
void AppendEscaped(std::string& out, std::string_view s) {
    // Going byte by byte is enough for UTF-8: the bytes of a longer sequence are all 0x80 or above
    // and match no case here. A single quote may stay as it is because the attributes are written
    // in double quotes.
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            // Line breaks and tabs become references because an XML reader turns raw ones inside
            // an attribute value into spaces.
            case '\r': out += "&#13;"; break;
            case '\n': out += "&#10;"; break;
            case '\t': out += "&#9;"; break;
            default:
                // Control characters XML 1.0 cannot hold in any form.
                if (static_cast<unsigned char>(c) < 0x20) out += '?';
                else out += c;
        }
    }
}

// A value list's name as an attribute name: characters no XML name takes
// become '_', and one that cannot begin a name gets a '_' before it.
std::string XmlName(std::string_view name) {
    std::string out;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are kept, so a UTF-8 letter is never cut apart. A space becomes '_',
        // as in "Bar Size" to "Bar_Size".
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
            c == '-' || c == '.' || u >= 0x80;
        out += ok ? c : '_';
    }
    // An empty name becomes "_", and "2nd" becomes "_2nd".
    if (out.empty() || (out[0] >= '0' && out[0] <= '9') || out[0] == '-' || out[0] == '.') out.insert(0, "_");
    // Names beginning with "xml" in any case are reserved by XML, so "XmlData" becomes "_XmlData".
    // Setting bit 0x20 makes the letters lower case for the test.
    if (out.size() >= 3 && (out[0] | 0x20) == 'x' && (out[1] | 0x20) == 'm' && (out[2] | 0x20) == 'l')
        out.insert(0, "_");
    return out;
}

// The exact number a text shows, when it is a plain number in fs's decimal
// separator (sign, digits, one separator, exponent); thousands separators,
// units or other text are refused.
bool PlainNumber(std::string_view text, const TFormatSettings& fs, double& out) {
    std::string t = Trim(text);
    if (t.empty()) return false;
    bool sep = false;
    for (char& c : t) {
        // The first separator becomes the '.' that from_chars expects. A second one falls through
        // to the check below and is refused, as is a '.' when the decimal separator is ','.
        if (c == fs.DecimalSeparator && !sep) {
            c = '.';
            sep = true;
        } else if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'E' || c == 'e')) {
            return false;
        }
    }
    const char* b = t.data();
    // from_chars accepts a leading '-' but no '+'.
    if (*b == '+') ++b;
    const auto r = std::from_chars(b, t.data() + t.size(), out);
    // The whole text must be used up: "1-2" passes the character check, but parsing stops after
    // the 1 and it is refused. A number out of double's range is refused through ec.
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

std::string DelimiterText(char16_t d) {
    std::string s;
    AppendUtf8(s, d);
    return s;
}

std::string LabelAt(const TChartSeries& s, int index) {
    // A row past the end of a shorter series gives an empty label instead of an invalid point
    // access.
    return index < s.PointCount() ? s.GetPointLabel(index) : std::string();
}

}  // namespace

std::string ExportEncodingPreamble(TExportEncoding encoding) {
    switch (encoding) {
        case TExportEncoding::Utf8: return "\xEF\xBB\xBF";
        case TExportEncoding::Utf16LE: return "\xFF\xFE";
        case TExportEncoding::Utf16BE: return "\xFE\xFF";
        default: return {};
    }
}

// Of the encodings just Default reads codePage. The return after the switch serves a value outside
// the enumeration, which then passes through as UTF-8.
std::string EncodeExportText(std::string_view utf8, TExportEncoding encoding, std::string_view codePage) {
    switch (encoding) {
        case TExportEncoding::Default: return Utf8ToAnsi(utf8, codePage);
        case TExportEncoding::Ascii: return AsciiOnly(utf8);
        case TExportEncoding::Utf16LE: return Utf8ToUtf16LEBytes(utf8);
        case TExportEncoding::Utf16BE: return Utf16BE(utf8);
        case TExportEncoding::Utf8: return std::string(utf8);
        case TExportEncoding::Utf7: return Utf7(utf8);
    }
    return std::string(utf8);
}

std::string ColorToHtmlHex(int32_t color) {
    const auto rgb = static_cast<uint32_t>(ColorToRGB(color));
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string s = "#";
    // Red lies in the lowest byte of the colour, so the bytes come out from low to high: an rgb of
    // 0x00FF8040 gives "#4080FF".
    for (int shift : {0, 8, 16}) {
        const unsigned byte = (rgb >> shift) & 0xFF;
        s += kHex[byte >> 4];
        s += kHex[byte & 15];
    }
    return s;
}

// ---- TSeriesData ----------------------------------------------------------------------------
TSeriesData::TSeriesData(TCustomAxisPanel* chart, TChartSeries* series) : chart_(chart), series_(series) {}

// A given series wins over the chart, even when both are set.
int TSeriesData::ExportedCount() const {
    if (series_) return 1;
    return chart_ ? chart_->NumberOfSeries() : 0;
}

// Call it with an index below ExportedCount() alone: without a series the chart pointer is used
// unchecked. With a series the index is ignored.
TChartSeries& TSeriesData::Exported(int index) const { return series_ ? *series_ : *chart_->SeriesAt(index); }

int TSeriesData::RowCount() const {
    if (series_) return series_->PointCount();
    int rows = 0;
    // The longest series sets the number of rows, so code that writes a row must expect an index
    // beyond the points of a shorter one.
    if (chart_)
        for (int i = 0; i < chart_->NumberOfSeries(); ++i) rows = std::max(rows, chart_->SeriesAt(i)->PointCount());
    return rows;
}

void TSeriesData::ComputeDataFlags() {
    constexpr uint8_t kBits = kExportXValues | kExportColors | kExportLabels;
    if (series_) {
        flags_ = SeriesStoredDataFlags(*series_) & kBits;
    } else if (chart_) {
        // Every series that has points adds the columns it needs.
        bool any = false;
        uint8_t bits = 0;
        for (int i = 0; i < chart_->NumberOfSeries(); ++i) {
            const TChartSeries& s = *chart_->SeriesAt(i);
            if (s.PointCount() == 0) continue;
            any = true;
            bits |= SeriesStoredDataFlags(s) & kBits;
        }
        // When no series has points flags_ keeps its earlier value, which is 0 on a new exporter.
        if (any) flags_ = bits;
    }
    // The Include switches can take a column away but never add one: labels still need a series
    // that stores them. X values have no switch and follow the data alone.
    if (!IncludeLabels) flags_ &= static_cast<uint8_t>(~kExportLabels);
    if (!IncludeColors) flags_ &= static_cast<uint8_t>(~kExportColors);
}

std::string TSeriesData::PointText(int) { return {}; }

// Derived classes either supply PointText and keep this frame or replace the whole method. Flags
// come first because PointText may depend on them.
std::string TSeriesData::AsText() {
    ComputeDataFlags();
    std::string out;
    const int rows = RowCount();
    for (int i = 0; i < rows; ++i) {
        out += PointText(i);
        out += kCrLf;
    }
    return out;
}

std::string TSeriesData::ValueText(const TChartSeries* series, double value) const {
    // Under UseSeriesFormat an empty series format leads to FloatToStr; it does not fall back to
    // the exporter's own ValueFormat.
    const std::string& format = UseSeriesFormat && series ? series->ValueFormat : ValueFormat;
    if (format.empty()) return FloatToStr(value, FormatSettings);
    return FormatFloat(format, value, FormatSettings);
}

void TSeriesData::AppendValueText(std::string& out, const TChartSeries* series, double value) const {
    const std::string& format = UseSeriesFormat && series ? series->ValueFormat : ValueFormat;
    // Without a mask the digits go straight into out, which spares a temporary string for each
    // value of a large export.
    if (format.empty()) AppendFloatToStr(out, value, FormatSettings);
    else out += FormatFloat(format, value, FormatSettings);
}

void TSeriesData::SaveToStream(TStream& stream) {
    // The preamble is already in its final bytes, so it goes in front of the encoded text and must
    // not pass through EncodeExportText itself.
    std::string bytes = ExportEncodingPreamble(OutputEncoding);
    bytes += EncodeExportText(AsText(), OutputEncoding, CodePage);
    stream.WriteBuffer(bytes.data(), bytes.size());
}

// ---- delimited text -------------------------------------------------------------------------
std::string TSeriesDataText::Header() const {
    const std::string d = DelimiterText(TextDelimiter);
    const std::string& q = TextQuotes;
    std::string line;
    auto add = [&](std::string_view title) {
        if (!line.empty()) line += d;
        line += q;
        line += title;
        line += q;
    };
    if (IncludeIndex) add("Index");
    // The label and colour titles stand once in front of all series, since AppendPoint writes
    // those two fields once per row.
    if (flags_ & kExportLabels) add("Text");
    if (flags_ & kExportColors) add("Colors");
    if (!line.empty()) line += d;
    for (int k = 0; k < ExportedCount(); ++k) {
        const TChartSeries& s = Exported(k);
        if (k > 0) line += d;
        std::string titles;
        auto title = [&](std::string_view t) {
            if (!titles.empty()) titles += d;
            titles += q;
            titles += t;
            titles += q;
        };
        if (flags_ & kExportXValues) title(s.OtherValueList().GetName());
        const TChartValueLists& lists = s.AllValueLists();
        // With two lists, X and Y, the series title tells more than the name of the Y list. With
        // more lists each column needs its own list name.
        if (lists.Count() == 2) {
            title(SeriesTitleOrName(s));
        } else {
            title(s.MandatoryList().GetName());
            // Lists 0 and 1 are covered by the X and mandatory lists; the further ones start at 2.
            // The same holds in the other exporters.
            for (int l = 2; l < lists.Count(); ++l) title(lists.GetList(l).GetName());
        }
        line += titles;
    }
    return line;
}

std::string TSeriesDataText::PointText(int index) {
    // Set here as well as in AsText, because a row can be asked for on its own. The columns then
    // follow flags_ as last computed.
    delimiter_ = DelimiterText(TextDelimiter);
    std::string line;
    AppendPoint(line, index);
    return line;
}

void TSeriesDataText::AppendPoint(std::string& line, int index) const {
    const std::string_view d = delimiter_;
    const std::string& q = TextQuotes;
    // A flag rather than a test for an empty line: line may already hold earlier rows, and an
    // empty first field still needs a delimiter after it.
    bool first = true;
    auto add = [&](std::string_view field) {
        if (!first) line += d;
        first = false;
        line += field;
    };
    auto value = [&](const TChartSeries& s, const TChartValueList& list) {
        // A series that has run out of points leaves an empty field, so the values of the series
        // after it stay in their columns.
        if (index >= s.PointCount()) return add({});
        const double v = list.Values()[static_cast<size_t>(index)];
        if (list.GetDateTime()) return add(q + FormatDateTime("c", v, FormatSettings) + q);
        // The empty field writes just the delimiter; the number is then appended in place without
        // a string of its own.
        add({});
        AppendValueText(line, &s, v);
    };
    if (IncludeIndex) add(std::to_string(index));
    for (int k = 0; k < ExportedCount(); ++k) {
        const TChartSeries& s = Exported(k);
        if (k == 0) {
            // Labels and colours are written once per row, ahead of the first series' values.
            if (flags_ & kExportLabels) {
                std::string label;
                if (Series()) {
                    label = LabelAt(s, index);
                } else {
                    // For a whole chart the row takes the first label that is not empty, in series
                    // order. If series 0 has none at this index and series 1 has "May", the row
                    // shows "May".
                    for (int j = 0; j < Chart()->NumberOfSeries() && label.empty(); ++j)
                        label = LabelAt(*Chart()->SeriesAt(j), index);
                }
                add(q + label + q);
            }
            if (flags_ & kExportColors) add(ColorToHtmlHex(index < s.PointCount() ? s.PointColor(index) : clDefault));
        }
        if (flags_ & kExportXValues) value(s, s.OtherValueList());
        value(s, s.MandatoryList());
        const TChartValueLists& lists = s.AllValueLists();
        for (int l = 2; l < lists.Count(); ++l) value(s, lists.GetList(l));
    }
}

std::string TSeriesDataText::AsText() {
    ComputeDataFlags();
    // AppendPoint is const and reads delimiter_, so it has to be set before the first row.
    delimiter_ = DelimiterText(TextDelimiter);
    const int rows = RowCount();
    std::string out;
    // A rough guess that cuts down on reallocation; longer rows just let the string grow.
    out.reserve(static_cast<size_t>(rows) * 24 + 64);
    if (IncludeHeader) {
        out += Header();
        out += kCrLf;
    }
    for (int i = 0; i < rows; ++i) {
        AppendPoint(out, i);
        out += kCrLf;
    }
    // One empty line closes the text after the last row.
    out += kCrLf;
    return out;
}

// ---- XML ------------------------------------------------------------------------------------
TSeriesDataXML::TSeriesDataXML(TCustomAxisPanel* chart, TChartSeries* series)
    : TSeriesData(chart, series), Encoding(XmlEncodingName()) {
    IncludeHeader = true;
}

std::string TSeriesDataXML::SeriesElement(TChartSeries& s) {
    std::string out = "<series title=\"";
    AppendEscaped(out, SeriesTitleOrName(s));
    out += "\" type=\"";
    AppendEscaped(out, SeriesTypes ? SeriesTypes->SeriesTypeDescription(s) : s.ClassName());
    out += "\" color=\"" + ColorToHtmlHex(s.GetSeriesColor()) + "\">\r\n";
    const int n = s.PointCount();
    out.reserve(out.size() + static_cast<size_t>(n) * 32);
    out += "<points count=\"" + std::to_string(n) + "\">\r\n";
    const TChartValueLists& lists = s.AllValueLists();
    // Attribute names are the same for each point, so they are cleaned and put together once
    // before the loop.
    const std::string xName = " " + XmlName(s.OtherValueList().GetName()) + "=\"";
    const std::string yName = " " + XmlName(s.MandatoryList().GetName()) + "=\"";
    std::vector<std::string> further;
    for (int l = 2; l < lists.Count(); ++l) further.push_back(" " + XmlName(lists.GetList(l).GetName()) + "=\"");
    for (int i = 0; i < n; ++i) {
        // The space stays even without an index, where the next attribute brings its own; XML
        // allows several spaces between attributes.
        out += "<point ";
        if (IncludeIndex) out += "index=\"" + std::to_string(i) + "\"";
        if (flags_ & kExportLabels) {
            out += " text=\"";
            AppendEscaped(out, s.GetPointLabel(i));
            out += '"';
        }
        if (flags_ & kExportColors) out += " color=\"" + ColorToHtmlHex(s.PointColor(i)) + "\"";
        auto attr = [&](const std::string& name, const TChartValueList& list) {
            out += name;
            // Marks where this value starts, so that the search and the escaping leave the markup
            // before it alone.
            const size_t at = out.size();
            AppendValueText(out, &s, list.Values()[static_cast<size_t>(i)]);
            // A value format may hold quotes or ampersands.
            if (out.find_first_of("&<>\"", at) != std::string::npos) {
                const std::string text = out.substr(at);
                out.resize(at);
                AppendEscaped(out, text);
            }
            out += '"';
        };
        if (flags_ & kExportXValues) attr(xName, s.OtherValueList());
        // A null point keeps its element with index, text, colour and X, but has no Y or further
        // values. The count attribute therefore still matches the number of point elements.
        if (!s.IsNullPoint(i)) {
            attr(yName, s.MandatoryList());
            for (int l = 2; l < lists.Count(); ++l) attr(further[static_cast<size_t>(l - 2)], lists.GetList(l));
        }
        out += "/>\r\n";
    }
    out += "</points>\r\n</series>\r\n\r\n";
    return out;
}

std::string TSeriesDataXML::Build(const std::string& declaredEncoding, bool declaration) {
    ComputeDataFlags();
    std::string out;
    if (declaration) {
        out += XmlHeader(declaredEncoding);
        out += kCrLf;
    }
    if (Series()) {
        // One series is the root element itself. Several need the chart element around them,
        // because an XML document has exactly one root; a chart without series gives an empty one.
        out += SeriesElement(*Series());
    } else {
        out += "<chart>\r\n";
        for (int k = 0; k < ExportedCount(); ++k) out += SeriesElement(Exported(k));
        out += "</chart>";
    }
    return out;
}

// The result is a UTF-8 string whatever Encoding says. SaveToStream calls Build directly, as it
// has to choose the declared name together with the bytes.
std::string TSeriesDataXML::AsText() { return Build(Encoding, IncludeHeader); }

void TSeriesDataXML::SaveToStream(TStream& stream) {
    // The declaration names the encoding of the bytes that follow it.
    auto charRefs = [](char32_t cp) { return CharRef(cp); };
    std::string bytes;
    switch (OutputEncoding) {
        case TExportEncoding::Default: {
            const std::string upper = UpperCase(Trim(Encoding));
            // Spelling and outer spaces of Encoding do not matter here: " utf-8 " takes this
            // branch too. Without a header the text is UTF-8 even if Encoding names something
            // else.
            if (!IncludeHeader || upper.empty() || upper == "UTF-8" || upper == "UTF8") {
                // Without a declaration a reader takes UTF-8.
                bytes = Build(upper.empty() ? std::string() : Encoding, IncludeHeader);
            } else if (upper == "UTF-16") {
                // Plain "UTF-16" leaves the byte order open, so a byte order mark has to come
                // first. The two names below state the order themselves and go without one.
                bytes = "\xFF\xFE" + Utf8ToUtf16LEBytes(Build(Encoding, true));
            } else if (upper == "UTF-16LE") {
                bytes = Utf8ToUtf16LEBytes(Build(Encoding, true));
            } else if (upper == "UTF-16BE") {
                // Characters missing from the encoding become references such as "&#233;" for
                // U+00E9, which a reader turns back into the letter. When the name is unknown
                // bytes is still empty and the document is built again with a new declaration.
                bytes = Utf16BE(Build(Encoding, true));
            } else if (!IconvEncode(Build(Encoding, true), Trim(Encoding), bytes, charRefs)) {
                // A name this system cannot write: UTF-8, declared as such.
                bytes = Build("UTF-8", true);
            }
            break;
        }
        // From here on OutputEncoding decides and Encoding is ignored. UTF-8, UTF-16 and UTF-7 can
        // carry any character, so just ASCII needs character references.
        case TExportEncoding::Utf8: bytes = "\xEF\xBB\xBF" + Build("UTF-8", IncludeHeader); break;
        case TExportEncoding::Utf16LE: bytes = "\xFF\xFE" + Utf8ToUtf16LEBytes(Build("UTF-16", IncludeHeader)); break;
        case TExportEncoding::Utf16BE: bytes = "\xFE\xFF" + Utf16BE(Build("UTF-16", IncludeHeader)); break;
        case TExportEncoding::Ascii: IconvEncode(Build("US-ASCII", IncludeHeader), "US-ASCII", bytes, charRefs); break;
        case TExportEncoding::Utf7: bytes = EncodeExportText(Build("UTF-7", IncludeHeader), OutputEncoding); break;
    }
    stream.WriteBuffer(bytes.data(), bytes.size());
}

// ---- HTML table -----------------------------------------------------------------------------
std::string TSeriesDataHTML::AsText() {
    ComputeDataFlags();
    std::string out = "<table border=\"1\">\r\n";
    if (IncludeHeader) {
        auto cell = [&](std::string_view t) {
            out += "<td>";
            AppendEscaped(out, t);
            out += "</td>";
        };
        out += "<tr>";
        if (IncludeIndex) cell("Index");
        for (int k = 0; k < ExportedCount(); ++k) {
            const TChartSeries& s = Exported(k);
            // Unlike the delimited text, the label and colour columns are repeated for each
            // series, and PointText has to write them in this same order.
            if (flags_ & kExportLabels) cell("Text");
            if (flags_ & kExportColors) cell("Colors");
            if (flags_ & kExportXValues) cell(s.OtherValueList().GetName());
            const TChartValueLists& lists = s.AllValueLists();
            if (lists.Count() == 2) {
                cell(SeriesTitleOrName(s));
            } else {
                cell(s.MandatoryList().GetName());
                for (int l = 2; l < lists.Count(); ++l) cell(lists.GetList(l).GetName());
            }
        }
        out += "</tr>\r\n";
    }
    const int rows = RowCount();
    for (int i = 0; i < rows; ++i) {
        out += PointText(i);
        out += kCrLf;
    }
    out += "\r\n</table>";
    return out;
}

std::string TSeriesDataHTML::PointText(int index) {
    std::string out = "<tr>";
    auto cell = [&](std::string_view t) {
        out += "<td>";
        AppendEscaped(out, t);
        out += "</td>";
    };
    if (IncludeIndex) cell(std::to_string(index));
    for (int k = 0; k < ExportedCount(); ++k) {
        const TChartSeries& s = Exported(k);
        const TChartValueLists& lists = s.AllValueLists();
        if (index >= s.PointCount()) {
            // As many empty cells as the series would have filled, or later series would slip to
            // the left. Two lists with labels and X values give 1 + 1 + 1 = 3.
            int columns = lists.Count() - 1;
            if (flags_ & kExportLabels) ++columns;
            if (flags_ & kExportColors) ++columns;
            if (flags_ & kExportXValues) ++columns;
            for (int c = 0; c < columns; ++c) out += "<td></td>";
            continue;
        }
        if (flags_ & kExportLabels) cell(s.GetPointLabel(index));
        if (flags_ & kExportColors) cell(ColorToHtmlHex(s.PointColor(index)));
        const auto at = static_cast<size_t>(index);
        if (flags_ & kExportXValues) cell(ValueText(&s, s.OtherValueList().Values()[at]));
        cell(ValueText(&s, s.MandatoryList().Values()[at]));
        for (int l = 2; l < lists.Count(); ++l) cell(ValueText(&s, lists.GetList(l).Values()[at]));
    }
    out += "</tr>";
    return out;
}

// ---- spreadsheet ----------------------------------------------------------------------------
namespace {

class TBiffRecords {
public:
    std::string Bytes;
    // Writes the low byte first, whatever the machine's own order; bits above 16 are dropped, so
    // callers have to stay in range.
    void U16(unsigned v) {
        Bytes += static_cast<char>(v & 0xFF);
        Bytes += static_cast<char>((v >> 8) & 0xFF);
    }
    void Cell(unsigned code, unsigned dataLength, unsigned row, unsigned column) {
        U16(code);
        // The length covers what follows it: two bytes of row, two of column, the three zero bytes
        // and the cell's data. A number has 8 + 7 = 15.
        U16(dataLength + 7);
        U16(row);
        U16(column);
        Bytes.append(3, '\0');
    }
    // Like Number and Label it moves column on by one, so each call stands for exactly one column.
    void Blank(unsigned row, unsigned& column) { Cell(0x0001, 0, row, column++); }
    void Number(unsigned row, unsigned& column, double v) {
        Cell(0x0003, 8, row, column++);
        char b[8];
        std::memcpy(b, &v, 8);
        Bytes.append(b, 8);
    }
    // ansi: already in the code page, cut here to 255 bytes.
    void Label(unsigned row, unsigned& column, std::string_view ansi) {
        // The length is stored in a single byte, hence the limit. A label of 300 bytes keeps 255
        // and its record length is 1 + 255 + 7 = 263.
        const size_t n = std::min<size_t>(ansi.size(), 255);
        Cell(0x0004, 1 + static_cast<unsigned>(n), row, column++);
        Bytes += static_cast<char>(n);
        Bytes.append(ansi.substr(0, n));
    }
};

}  // namespace

std::string TSeriesDataXLS::Records() {
    ComputeDataFlags();
    const int series = ExportedCount();
    const int perFlag = Series() ? 1 : series;
    // This count has to match the cells written below. An index and three series of two lists
    // each, with labels and X values, give 1 + 3 + 3 + 3 = 10.
    int columns = IncludeIndex ? 1 : 0;
    for (uint8_t bit : {kExportLabels, kExportColors, kExportXValues})
        if (flags_ & bit) columns += perFlag;
    for (int k = 0; k < series; ++k) columns += Exported(k).AllValueLists().Count() - 1;
    const int points = RowCount();
    // 64 bits keep the added header row from overflowing int before the limit is checked.
    const int64_t rows = static_cast<int64_t>(points) + (IncludeHeader ? 1 : 0);
    if (rows > kXlsMaxRows)
        throw ChartException("Too many rows for an Excel file: " + std::to_string(rows) + " (at most " +
                             std::to_string(kXlsMaxRows) + ")");
    if (columns > kXlsMaxColumns)
        throw ChartException("Too many columns for an Excel file: " + std::to_string(columns) + " (at most " +
                             std::to_string(kXlsMaxColumns) + ")");

    TBiffRecords r;
    // 19 bytes is the size of a number record: 4 for code and length, 7 for the cell's position
    // and zero bytes, 8 for the double.
    r.Bytes.reserve(static_cast<size_t>(points) * static_cast<size_t>(std::max(columns, 1)) * 19 + 64);
    // The explicit length is needed because the literal holds zero bytes, at which a plain C
    // string would end.
    r.Bytes.append("\x09\x08\x08\x00\x00\x00\x10\x00\x00\x00\x00\x00", 12);
    r.U16(0x0200);
    // Ten bytes for the five 16-bit values that follow. Rows and columns fit because both were
    // checked above.
    r.U16(10);
    r.U16(0);
    r.U16(static_cast<unsigned>(rows));
    r.U16(0);
    r.U16(static_cast<unsigned>(columns));
    r.U16(0);

    auto ansi = [this](std::string_view utf8) { return Utf8ToAnsi(utf8, CodePage); };
    const unsigned first = IncludeHeader ? 1 : 0;
    if (IncludeHeader) {
        unsigned col = 0;
        if (IncludeIndex) r.Label(0, col, "Index");
        for (int k = 0; k < series; ++k) {
            const TChartSeries& s = Exported(k);
            if (flags_ & kExportLabels) r.Label(0, col, "Text");
            if (flags_ & kExportColors) r.Label(0, col, "Colors");
            if (flags_ & kExportXValues) r.Label(0, col, ansi(s.OtherValueList().GetName()));
            r.Label(0, col, ansi(s.MandatoryList().GetName()));
            const TChartValueLists& lists = s.AllValueLists();
            for (int l = 2; l < lists.Count(); ++l) r.Label(0, col, ansi(lists.GetList(l).GetName()));
        }
    }
    // A value format gives the number it shows when that is a plain number;
    // otherwise (thousands separators, units) the stored value.
    auto number = [this](const TChartSeries& s, double v) {
        // A mask that shows 2.34 as "2.3" stores 2.3. With '.' as decimal separator "1,234" is
        // refused and the stored value is kept.
        const std::string& format = UseSeriesFormat ? s.ValueFormat : ValueFormat;
        if (format.empty()) return v;
        double shown = 0;
        return PlainNumber(FormatFloat(format, v, FormatSettings), FormatSettings, shown) ? shown : v;
    };
    for (int i = 0; i < points; ++i) {
        // The header takes row 0 and moves the points down by one; the index column still counts
        // from 0.
        const unsigned row = static_cast<unsigned>(i) + first;
        unsigned col = 0;
        if (IncludeIndex) r.Number(row, col, i);
        for (int k = 0; k < series; ++k) {
            const TChartSeries& s = Exported(k);
            const TChartValueLists& lists = s.AllValueLists();
            // A series without this point still writes each of its cells, empty ones for text and
            // blanks for numbers, so that col stays right for the next series.
            if (i >= s.PointCount()) {
                if (flags_ & kExportLabels) r.Label(row, col, {});
                if (flags_ & kExportColors) r.Label(row, col, {});
                if (flags_ & kExportXValues) r.Blank(row, col);
                for (int l = 1; l < lists.Count(); ++l) r.Blank(row, col);
                continue;
            }
            const auto at = static_cast<size_t>(i);
            if (flags_ & kExportLabels) r.Label(row, col, ansi(s.GetPointLabel(i)));
            if (flags_ & kExportColors) r.Label(row, col, ColorToHtmlHex(s.PointColor(i)));
            if (flags_ & kExportXValues) r.Number(row, col, number(s, s.OtherValueList().Values()[at]));
            if (s.IsNullPoint(i)) {
                // Starts at 1 to cover the Y list as well as the further ones. The null point
                // keeps its label, colour and X value.
                for (int l = 1; l < lists.Count(); ++l) r.Blank(row, col);
            } else {
                r.Number(row, col, number(s, s.MandatoryList().Values()[at]));
                for (int l = 2; l < lists.Count(); ++l) r.Number(row, col, number(s, lists.GetList(l).Values()[at]));
            }
        }
    }
    r.Bytes.append("\x0A\x00\x00\x00", 4);
    // The explicit move is needed: a member of a local object is not moved by a plain return and
    // would be copied.
    return std::move(r.Bytes);
}

void TSeriesDataXLS::SaveToStream(TStream& stream) {
    // Records throws when the sheet is too large, and it does so before the stream is touched.
    // OutputEncoding plays no part; labels follow CodePage.
    const std::string bytes = Records();
    stream.WriteBuffer(bytes.data(), bytes.size());
}

}  // namespace qmx
