// Conversion between the binary component stream ("TPF0") and its object text
// form ("object Name: TClass", one "Name = value" line per property, nested
// objects, "end"), written and parsed exactly as the form files of the
// measuring program were.
//
// Both directions work on an in-memory copy of the input and build their whole
// output before writing it, so a malformed input raises (EReadError /
// EParserError) without leaving half an output behind.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "platform/components/component_stream.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/streams.h"

namespace qmx {
namespace {

// Counted in UTF-16 code units of the value, not in output columns: the quotes and the digits of a
// #nnnnn escape do not count, so a line of escapes grows much longer than 64 characters.
constexpr size_t kLineLength = 64;  // characters of a string before " +" and a new line
constexpr size_t kBytesPerLine = 32;  // bytes per line of a binary value
// BinaryToText puts this in front of its result only when a name is not ASCII. The TextToBinary
// constructor takes it as proof of UTF-8 and skips both the validity test and the code-page
// conversion.
constexpr std::string_view kUtf8BomObjectText = "\xEF\xBB\xBF";
constexpr char16_t kReplacement = 0xFFFD;

// ---- UTF-8 and UTF-16 code units ----------------------------------------------
// Strings are escaped per UTF-16 code unit (a character outside the BMP becomes
// two #nnnnn escapes), so the text is handled as code units here.

// Invalid or overlong sequences become U+FFFD, one per offending byte.
std::u16string Utf8ToUnits(std::string_view s) {
    // The byte count is an upper bound for the units: one byte gives at most one unit, and a
    // four-byte sequence gives two.
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<uint8_t>(s[i]);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        int extra = 0;
        // cp collects the payload bits, and min is the smallest value that needs this many bytes.
        // A result below min was encoded too long and is refused further down.
        char32_t cp = 0, min = 0;
        if ((b0 & 0xE0) == 0xC0) {
            extra = 1;
            cp = b0 & 0x1F;
            min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2;
            cp = b0 & 0x0F;
            min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3;
            cp = b0 & 0x07;
            min = 0x10000;
        }
        // A stray continuation byte (0x80 to 0xBF) or a lead byte from 0xF8 up matches no pattern,
        // leaves extra at 0 and so counts as invalid.
        bool ok = extra > 0;
        if (ok) {
            for (int k = 1; k <= extra; ++k) {
                if (i + k >= s.size()) {
                    ok = false;
                    break;
                }
                const auto b = static_cast<uint8_t>(s[i + k]);
                if ((b & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                cp = (cp << 6) | (b & 0x3F);
            }
        }
        // Only the first byte is skipped, so decoding starts afresh at the very next byte and a
        // valid character after a broken lead byte survives. The overlong pair C0 80 gives two
        // U+FFFD: one for C0, whose cp of 0 is below 0x80, and one for the stray 80.
        if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // Characters above the BMP are split into a surrogate pair. U+1F600 less 0x10000 is
        // 0xF600; its upper bits give 0x3D and its lower ten bits 0x200, so the units are D83D and
        // DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A high surrogate directly followed by a low one is skipped as a pair; any other surrogate is
// lone. WriteString asks this before choosing UTF-8, because UnitsToUtf8 would replace a lone
// surrogate and lose the stored value.
bool HasLoneSurrogate(std::u16string_view u) {
    for (size_t i = 0; i < u.size(); ++i) {
        if (IsHighSurrogate(u[i]) && i + 1 < u.size() && IsLowSurrogate(u[i + 1])) {
            ++i;
        } else if (IsHighSurrogate(u[i]) || IsLowSurrogate(u[i])) {
            return true;
        }
    }
    return false;
}

// Lone surrogates become U+FFFD.
std::string UnitsToUtf8(std::u16string_view u) {
    std::string out;
    out.reserve(u.size());
    for (size_t i = 0; i < u.size(); ++i) {
        char32_t c = u[i];
        if (IsHighSurrogate(u[i]) && i + 1 < u.size() && IsLowSurrogate(u[i + 1])) {
            // The reverse of the split in Utf8ToUnits: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600. The extra ++i steps over the low half, which would otherwise be
            // handled again as a lone surrogate.
            c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(u[i]) || IsLowSurrogate(u[i])) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

bool IsAsciiObjectText(std::string_view s) {
    for (char c : s)
        if (static_cast<uint8_t>(c) >= 0x80) return false;
    return true;
}

// ---- floating-point text -------------------------------------------------------
// vaExtended/vaDouble are written in fixed notation with 16 significant
// digits and 18 decimals ("1.500000000000000000"); vaSingle, vaCurrency and
// vaDate in general format with 15 significant digits followed by the type
// letter ("0.100000001490116s"). The decimal digits are taken in two steps,
// first 18 digits of the value, then those rounded half up to the precision,
// so that files keep the digits they have always had.

// value = 0.digits × 10^exponent; empty digits mean zero.
struct Decimal {
    // Kept even for zero, so a negative zero arrives here with the flag set and empty digits. Both
    // formatters look at the digits before they write a minus sign.
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// Expects a finite value; the callers send NaN and infinities to SpecialFloatText first, since
// their printed form has no 'e' to search for.
Decimal ToDecimal18(long double v) {
    Decimal d;
    d.negative = std::signbit(v);
    char buf[64];
    // One digit before the point and 17 after it make the 18 significant digits. The sign is taken
    // off here because it is already held in d.negative.
    std::snprintf(buf, sizeof buf, "%.17Le", std::fabs(v));
    // "d.ddddddddddddddddde±XX"
    std::string_view s(buf);
    const size_t e = s.find('e');
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.') d.digits.push_back(s[i]);
    int exp10 = 0;
    // from_chars accepts a minus sign but not a plus sign, so a '+' has to be stepped over by
    // hand.
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp10);
    // The printed form has one digit before the point while Decimal has none, hence the extra one:
    // 1.5 prints as 1.5e+00 and becomes digits "15…" with exponent 1, that is 0.15 × 10^1.
    d.exponent = exp10 + 1;
    if (d.digits.find_first_not_of('0') == std::string::npos) d.digits.clear();
    return d;
}

// Keeps `keep` digits, rounding half away from zero; keep <= 0 can still round
// up to a single 1 one place higher.
void RoundDigits(Decimal& d, int keep) {
    if (d.digits.empty()) return;
    // The first digit lies at least two places below the last one kept, so the value is less than
    // half a unit there and becomes zero. With keep at exactly 0 the first digit still decides
    // between zero and a single 1.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    if (static_cast<size_t>(keep) >= d.digits.size()) return;
    // Only the first dropped digit decides; the digits after it cannot change a half-up result.
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        // The carry runs left through the nines. "9996" kept to 3 digits turns into "000" with the
        // carry left over, so a 1 goes in front and the exponent rises: 0.9996 becomes 0.1 × 10^1,
        // which is 1.
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[static_cast<size_t>(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    // Gives zero a single form, so that a leftover exponent cannot influence the layout chosen by
    // the formatters.
    if (d.digits.empty()) d.exponent = 0;
}

// Called for non-finite values only. NaN is tested first because it carries no usable sign: v < 0
// is false for it.
std::string SpecialFloatText(long double v) {
    if (std::isnan(v)) return "NAN";
    return v < 0 ? "-INF" : "INF";
}

// General format of rounded digits: fixed notation when the value has at most
// `precision` integer digits and is not below 0.0001, else "1.5E-7" notation.
std::string GeneralText(const Decimal& d, int precision) {
    // Returning before the sign is added keeps a negative zero from being written as "-0".
    if (d.digits.empty()) return "0";
    std::string r = d.negative ? "-" : "";
    std::string digits = d.digits;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    // The exponent counts the integer digits, so 0.0001 = 0.1 × 10^-3 is the smallest power of ten
    // still in fixed notation. 0.0000123 has exponent -4 and becomes "1.23E-5".
    if (d.exponent > precision || d.exponent < -3) {
        r += digits[0];
        if (digits.size() > 1) {
            r += '.';
            r.append(digits, 1, std::string::npos);
        }
        r += 'E';
        // In this notation one digit stands before the point, so the printed exponent is one lower
        // than that of the 0.digits form.
        r += std::to_string(d.exponent - 1);
        return r;
    }
    if (d.exponent <= 0) {
        r += "0.";
        r.append(static_cast<size_t>(-d.exponent), '0');
        r += digits;
        return r;
    }
    const auto intDigits = static_cast<size_t>(d.exponent);
    // The value is a whole number with fewer digits than places, because trailing zeros were
    // stripped: digits "12" with exponent 4 are filled up to "1200".
    if (digits.size() <= intDigits) {
        r += digits;
        r.append(intDigits - digits.size(), '0');
    } else {
        r.append(digits, 0, intDigits);
        r += '.';
        r.append(digits, intDigits, std::string::npos);
    }
    return r;
}

// A single holding 0.1 has the 18 digits 100000001490116119; the sixteenth is a 1, so rounding to
// 15 leaves 0.100000001490116, and the caller adds the type letter.
std::string FloatTextGeneral15(long double v) {
    if (!std::isfinite(v)) return SpecialFloatText(v);
    Decimal d = ToDecimal18(v);
    RoundDigits(d, 15);
    return GeneralText(d, 15);
}

std::string FloatTextFixed(long double v) {
    constexpr int kPrecision = 16, kDecimals = 18;
    if (!std::isfinite(v)) return SpecialFloatText(v);
    Decimal d = ToDecimal18(v);
    // Precision is limited both by 16 significant digits and by 18 decimals. For 1.5 the limits
    // are 16 and 1 + 18 = 19, so 16 applies; for a value with exponent -10 only 8 digits are left.
    RoundDigits(d, std::min(kPrecision, d.exponent + kDecimals));
    // Tested after rounding, since a carry can raise the exponent. Values with more than 16
    // integer digits have no fixed form here: 1e16 has exponent 17 and is written "1E16".
    if (d.exponent > kPrecision) return GeneralText(d, kPrecision);
    // A small negative value that rounded away to nothing is written without a sign.
    std::string r = d.negative && !d.digits.empty() ? "-" : "";
    std::string frac;
    if (d.digits.empty() || d.exponent <= 0) {
        r += '0';
        // The negative exponent is the number of zeros between the point and the first digit.
        // RoundDigits has already limited zeros plus digits to 18, so the resize below only ever
        // pads and never cuts digits off.
        if (!d.digits.empty()) frac.assign(static_cast<size_t>(-d.exponent), '0');
        frac += d.digits;
    } else {
        const auto intDigits = static_cast<size_t>(d.exponent);
        if (d.digits.size() <= intDigits) {
            r += d.digits;
            r.append(intDigits - d.digits.size(), '0');
        } else {
            r.append(d.digits, 0, intDigits);
            frac.assign(d.digits, intDigits, std::string::npos);
        }
    }
    frac.resize(kDecimals, '0');
    return r + '.' + frac;
}

// ---- the 10-byte extended format -------------------------------------------------
// Kept at full precision where long double is the same format (x86), so a value
// survives text → binary → text with all 64 mantissa bits.
constexpr bool kLongDoubleIsExtended =
    std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384;

// Bytes 0 to 7 are the mantissa, low byte first, with an explicit integer bit at the top; bytes 8
// and 9 hold the sign bit and the 15-bit exponent.
long double ExtendedToLongDouble(const uint8_t b[10]) {
    uint64_t m = 0;
    for (int i = 7; i >= 0; --i) m = (m << 8) | b[i];
    const uint16_t se = static_cast<uint16_t>(b[8] | (b[9] << 8));
    const bool negative = (se & 0x8000) != 0;
    const int e = se & 0x7FFF;
    if constexpr (!kLongDoubleIsExtended) return ExtendedBytesToDouble(b);
    long double v;
    if (e != 0 && !(m >> 63)) {
        // Unnormals and pseudo-infinities are invalid operands: the FPU loads NaN.
        return std::numeric_limits<long double>::quiet_NaN();
    } else if (e == 0x7FFF) {
        // Shifting out the integer bit leaves the fraction: zero means infinity, anything else
        // NaN.
        if ((m << 1) != 0) return std::numeric_limits<long double>::quiet_NaN();
        v = std::numeric_limits<long double>::infinity();
    } else {
        // The mantissa is taken as a 64-bit integer, so 63 is subtracted beside the bias of 16383.
        // For 1.0, e is 16383 and m is 2^63, which gives 2^63 × 2^-63. An exponent field of 0
        // marks zero and denormals, which scale as if it were 1.
        v = std::ldexp(static_cast<long double>(m), (e == 0 ? 1 : e) - 16383 - 63);
    }
    return negative ? -v : v;
}

void LongDoubleToExtended(long double v, uint8_t b[10]) {
    if constexpr (!kLongDoubleIsExtended) {
        DoubleToExtendedBytes(static_cast<double>(v), b);
    } else {
        // On x86 the first 10 bytes of a long double in memory are the extended format itself; the
        // rest is padding and must not reach the stream.
        std::memcpy(b, &v, 10);
    }
}

// ---- binary → text -------------------------------------------------------------------

class BinaryToText {
public:
    // data is only viewed, so the caller's buffer has to outlive the converter; the code page name
    // is copied.
    BinaryToText(std::string_view data, std::string_view codePage) : data_(data), codePage_(codePage) {}

    // Meant to be called once per converter, as out_ and the counters are not reset. Conversion
    // stops after the root object, and bytes behind it are left alone; Consumed tells where they
    // begin.
    std::string Convert() {
        if (data_.size() < kFilerSignature.size() || data_.substr(0, kFilerSignature.size()) != kFilerSignature)
            throw EReadError("Invalid stream format");
        pos_ = kFilerSignature.size();
        ConvertObject();
        // Strings are escaped to ASCII, so names are the only source of non-ASCII output. Whether
        // one occurred is known only at the end, which is why the mark is put in front here.
        if (utf8Idents_) return std::string(kUtf8BomObjectText) + out_;
        return out_;
    }
    size_t Consumed() const { return pos_; }

private:
    [[noreturn]] static void Fail(const std::string& message) { throw EReadError(message); }

    // Every read passes through this check, which keeps pos_ within the data. Comparing with the
    // remaining size, rather than adding to pos_, means a huge count cannot wrap around.
    void Need(uint64_t bytes) {
        if (bytes > data_.size() - pos_) Fail("Stream read error");
    }
    uint8_t Peek() {
        Need(1);
        return static_cast<uint8_t>(data_[pos_]);
    }
    uint8_t ReadByte() {
        Need(1);
        return static_cast<uint8_t>(data_[pos_++]);
    }
    std::string_view ReadBytes(uint64_t count) {
        Need(count);
        auto r = data_.substr(pos_, static_cast<size_t>(count));
        pos_ += static_cast<size_t>(count);
        return r;
    }
    template <typename T>
    T ReadLE() {
        auto b = ReadBytes(sizeof(T));
        uint64_t v = 0;
        // Bytes are taken from the last to the first, so the lowest one ends in the low bits: 34
        // 12 gives 0x1234. Going through an integer and memcpy lets the same code serve float and
        // double.
        for (size_t i = sizeof(T); i-- > 0;) v = (v << 8) | static_cast<uint8_t>(b[i]);
        T r;
        std::memcpy(&r, &v, sizeof(T));  // little-endian host: low bytes of v
        return r;
    }
    // The length is stored signed. A negative one is refused here, before callers cast it to
    // uint64_t, where it would turn into an enormous count.
    int32_t ReadLength() {
        const auto n = ReadLE<int32_t>();
        if (n < 0) Fail("Invalid length " + std::to_string(n) + " in property " + Where());
        return n;
    }
    // One length byte followed by that many bytes, so at most 255; a length of 0 gives an empty
    // string and, read as the next byte, is also the end mark of a list.
    std::string ReadStr() { return std::string(ReadBytes(ReadByte())); }
    bool EndOfList() { return Peek() == 0; }
    void ReadListEnd() {
        if (ReadByte() != 0) Fail("Invalid property value");
    }
    // Takes its own type byte and accepts only the 8, 16 and 32 bit integer types. It serves the
    // child position in an object header; property values go through ConvertValue.
    int64_t ReadInteger() {
        switch (static_cast<TValueType>(ReadByte())) {
            case TValueType::vaInt8: return ReadLE<int8_t>();
            case TValueType::vaInt16: return ReadLE<int16_t>();
            case TValueType::vaInt32: return ReadLE<int32_t>();
            default: Fail("Invalid property value");
        }
    }
    std::string Where() const { return objectName_ + "." + propName_; }

    // Objects, lists and collections share this one counter, so the limit covers any mixture of
    // them and bounds the recursion. Each Enter needs its --depth_ on the normal way out; after an
    // exception the converter is finished anyway.
    void Enter() {
        if (++depth_ > kMaxStreamDepth) Fail("Nesting too deep in property " + Where());
    }

    // ---- output ----
    void WriteIndent() { out_.append(static_cast<size_t>(2 * nesting_), ' '); }
    // The indent follows nesting_ as it is at this moment, so callers raise nesting_ before the
    // first line of a block and lower it before the closing one.
    void NewLine() {
        out_ += '\n';
        WriteIndent();
    }
    // Names are UTF-8; any non-ASCII name makes the text start with a byte-order mark.
    void WriteName(std::string_view raw) {
        const std::string s = UnitsToUtf8(Utf8ToUnits(raw));  // bad bytes → U+FFFD
        if (!IsAsciiObjectText(s)) utf8Idents_ = true;
        out_ += s;
    }

    void ConvertHeader() {
        int flags = 0;
        int64_t position = 0;
        // An object starts either with a class name or with a flags byte whose upper four bits are
        // all set. The two can be told apart only because class names stay shorter than 0xF0
        // bytes; the text parser enforces that when it writes no flags byte.
        if ((Peek() & 0xF0) == 0xF0) {
            flags = ReadByte() & 0x0F;
            if (flags & (1 << ffChildPos)) position = ReadInteger();
        }
        const std::string className = ReadStr();
        objectName_ = ReadStr();
        WriteIndent();
        if (flags & (1 << ffInherited)) out_ += "inherited ";
        else if (flags & (1 << ffInline)) out_ += "inline ";
        else out_ += "object ";
        if (!objectName_.empty()) {
            WriteName(objectName_);
            out_ += ": ";
        }
        WriteName(className);
        // The position follows the class name in the text although it precedes it in the stream,
        // which is why it was kept in a variable.
        if (flags & (1 << ffChildPos)) {
            out_ += " [";
            out_ += std::to_string(position);
            out_ += ']';
        }
        // Only for the messages built by Where(); the header has already been written without a
        // name.
        if (objectName_.empty()) objectName_ = className;
        out_ += '\n';
    }

    void ConvertObject() {
        Enter();
        ConvertHeader();
        ++nesting_;
        while (!EndOfList()) ConvertProperty();
        // Two lists follow each header, first properties and then child objects, each closed by a
        // zero byte. Children overwrite objectName_, which does no harm because all properties of
        // this object have been converted by then.
        ReadListEnd();
        while (!EndOfList()) ConvertObject();
        ReadListEnd();
        --nesting_;
        WriteIndent();
        out_ += "end\n";
        --depth_;
    }

    void ConvertProperty() {
        WriteIndent();
        propName_ = ReadStr();
        WriteName(propName_);
        out_ += " = ";
        ConvertValue();
        out_ += '\n';
    }

    // Printable runs go in quotes, everything else, the apostrophe included, as decimal escapes,
    // and adjoining pieces need no operator: it's becomes 'it'#39's'. Only a line break needs "
    // +", which the parser joins again in ConvertValue.
    void ConvertString(const std::u16string& w) {
        const size_t len = w.size();
        if (len == 0) {
            out_ += "''";
            return;
        }
        ++nesting_;
        // A string of up to 64 units stays on the property's line; a longer one starts on a line
        // of its own, indented one level deeper.
        if (len > kLineLength) NewLine();
        size_t i = 0, lineStart = 0;
        do {
            bool lineBreak = false;
            if (w[i] >= u' ' && w[i] != u'\'' && w[i] <= 127) {
                const size_t j = i;
                do {
                    ++i;
                } while (!(i >= len || w[i] < u' ' || w[i] == u'\'' || i - lineStart >= kLineLength || w[i] > 127));
                // The piece stopped because the line is full, not because of a character that
                // needs escaping. Since units are counted from lineStart, several short pieces and
                // escapes share one line.
                if (i - lineStart >= kLineLength) lineBreak = true;
                out_ += '\'';
                for (size_t k = j; k < i; ++k) out_ += static_cast<char>(w[k]);
                out_ += '\'';
            } else {
                out_ += '#';
                out_ += std::to_string(static_cast<unsigned>(w[i]));
                ++i;
                if (i - lineStart >= kLineLength) lineBreak = true;
            }
            // The i < len test avoids a dangling " +" when the text ends exactly at the limit: 64
            // letters give one plain piece, 70 give a piece of 64, " +" and a piece of 6.
            if (lineBreak && i < len) {
                out_ += " +";
                NewLine();
                lineStart = i;
            }
        } while (i < len);
        --nesting_;
    }

    void ConvertBinary() {
        static constexpr char kHex[] = "0123456789ABCDEF";
        const int32_t count = ReadLength();
        const std::string_view bytes = ReadBytes(static_cast<uint64_t>(count));
        out_ += '{';
        ++nesting_;
        // From 32 bytes up every row gets its own line; 31 bytes or fewer stay directly behind the
        // brace.
        const bool multiLine = bytes.size() >= kBytesPerLine;
        for (size_t i = 0; i < bytes.size(); i += kBytesPerLine) {
            if (multiLine) NewLine();
            for (size_t k = i; k < bytes.size() && k < i + kBytesPerLine; ++k) {
                const auto b = static_cast<uint8_t>(bytes[k]);
                out_ += kHex[b >> 4];
                out_ += kHex[b & 15];
            }
        }
        --nesting_;
        out_ += '}';
    }

    void ConvertValue() {
        const uint8_t type = Peek();
        // The check comes before the cast to the enum and before the byte is consumed, so an
        // unknown type is reported by number with its property.
        if (type > kMaxValueType) Fail("Invalid value type " + std::to_string(type) + " in property " + Where());
        ++pos_;
        switch (static_cast<TValueType>(type)) {
            case TValueType::vaList:
                Enter();
                out_ += '(';
                ++nesting_;
                while (!EndOfList()) {
                    NewLine();
                    ConvertValue();
                }
                ReadListEnd();
                --nesting_;
                out_ += ')';
                --depth_;
                break;
            case TValueType::vaInt8: out_ += std::to_string(ReadLE<int8_t>()); break;
            case TValueType::vaInt16: out_ += std::to_string(ReadLE<int16_t>()); break;
            case TValueType::vaInt32: out_ += std::to_string(ReadLE<int32_t>()); break;
            case TValueType::vaInt64: out_ += std::to_string(ReadLE<int64_t>()); break;
            case TValueType::vaExtended: {
                uint8_t b[10];
                std::memcpy(b, ReadBytes(10).data(), 10);
                // vaExtended and vaDouble are written without a type letter. The parser reads such
                // a number as vaExtended, so a vaDouble returns from the text as the wider type.
                out_ += FloatTextFixed(ExtendedToLongDouble(b));
                break;
            }
            case TValueType::vaDouble: out_ += FloatTextFixed(ReadLE<double>()); break;
            case TValueType::vaSingle: out_ += FloatTextGeneral15(ReadLE<float>()) + "s"; break;
            case TValueType::vaCurrency:
                // The stored integer is written as it is, not divided by 10000: an amount of
                // 1.2345 is stored as 12345 and appears as "12345c". The parser relies on the same
                // scale.
                out_ += FloatTextGeneral15(static_cast<long double>(ReadLE<int64_t>())) + "c";
                break;
            case TValueType::vaDate: out_ += FloatTextGeneral15(ReadLE<double>()) + "d"; break;
            // The two ANSI string types are decoded through the code page, while vaUTF8String and
            // vaWString are not. All four end up as UTF-16 units, so ConvertString can write them
            // alike.
            case TValueType::vaString: ConvertString(Utf8ToUnits(AnsiToUtf8(ReadBytes(ReadByte()), codePage_))); break;
            case TValueType::vaLString:
                ConvertString(Utf8ToUnits(AnsiToUtf8(ReadBytes(static_cast<uint64_t>(ReadLength())), codePage_)));
                break;
            case TValueType::vaUTF8String:
                ConvertString(Utf8ToUnits(ReadBytes(static_cast<uint64_t>(ReadLength()))));
                break;
            case TValueType::vaWString: {
                const auto units = static_cast<uint64_t>(ReadLength());
                // The length counts units of two bytes, and the product is formed in 64 bits so it
                // cannot overflow. Reading the bytes first also means that a length beyond the
                // data raises before any memory is reserved for it.
                const std::string_view b = ReadBytes(units * 2);
                std::u16string w(static_cast<size_t>(units), u'\0');
                for (size_t i = 0; i < w.size(); ++i)
                    w[i] = static_cast<char16_t>(static_cast<uint8_t>(b[2 * i]) |
                                                 (static_cast<uint8_t>(b[2 * i + 1]) << 8));
                ConvertString(w);
                break;
            }
            case TValueType::vaIdent: WriteName(ReadStr()); break;
            case TValueType::vaFalse: out_ += "False"; break;
            case TValueType::vaTrue: out_ += "True"; break;
            case TValueType::vaNil: out_ += "nil"; break;
            case TValueType::vaNull: out_ += "Null"; break;
            case TValueType::vaBinary: ConvertBinary(); break;
            case TValueType::vaSet: {
                out_ += '[';
                // A set has no count: element names follow each other until an empty one, which is
                // the zero byte that ends the set.
                for (int n = 0;; ++n) {
                    const std::string element = ReadStr();
                    if (element.empty()) break;
                    if (n > 0) out_ += ", ";
                    WriteName(element);
                }
                out_ += ']';
                break;
            }
            case TValueType::vaCollection:
                Enter();
                out_ += '<';
                ++nesting_;
                while (!EndOfList()) {
                    NewLine();
                    out_ += "item";
                    const uint8_t next = Peek();
                    // An item may begin with an integer giving its order. It is recognised by its
                    // type byte and written in brackets by ConvertValue, which also consumes it;
                    // without one the next byte must already be vaList.
                    if (next == uint8_t(TValueType::vaInt8) || next == uint8_t(TValueType::vaInt16) ||
                        next == uint8_t(TValueType::vaInt32)) {
                        out_ += " [";
                        ConvertValue();
                        out_ += ']';
                    }
                    out_ += '\n';
                    if (ReadByte() != uint8_t(TValueType::vaList)) Fail("Invalid property value");
                    // Item properties are indented one level deeper than the "item" line and are
                    // closed by their own zero byte, separate from the one that ends the
                    // collection.
                    ++nesting_;
                    while (!EndOfList()) ConvertProperty();
                    ReadListEnd();
                    --nesting_;
                    WriteIndent();
                    out_ += "end";
                }
                ReadListEnd();
                --nesting_;
                out_ += '>';
                --depth_;
                break;
        }
    }

    std::string_view data_;
    std::string codePage_;
    size_t pos_ = 0;
    std::string out_;
    // Indentation level of the output only. It is kept apart from depth_ because strings and
    // binary values indent too, without recursing.
    int nesting_ = 0;
    int depth_ = 0;
    bool utf8Idents_ = false;
    std::string objectName_;
    std::string propName_;
};

// ---- text → binary -------------------------------------------------------------------

enum Token : int { toEOF = 0, toSymbol = 1, toString = 2, toInteger = 3, toFloat = 4 };

// A recursive-descent parser with one token of lookahead. Each Convert method expects its first
// token to be current and leaves the token after its construct current; a method that breaks this
// makes its caller skip or repeat a token.
class TextToBinary {
public:
    // Without a mark, the text is decoded and encoded again: valid UTF-8 comes back unchanged,
    // while any bad byte turns into U+FFFD and makes the two differ. text_ then views converted_,
    // otherwise the caller's buffer, which has to stay alive during parsing.
    explicit TextToBinary(std::string_view text) : text_(text) {
        if (text_.substr(0, kUtf8BomObjectText.size()) == kUtf8BomObjectText) {
            offset_ = kUtf8BomObjectText.size();
            text_.remove_prefix(kUtf8BomObjectText.size());
        } else if (UnitsToUtf8(Utf8ToUnits(text_)) != text_) {
            // Text from an ANSI editor: its quoted strings are in the code page.
            converted_ = AnsiToUtf8(text_, kDefaultAnsiCodePage);
            text_ = converted_;
            ansi_ = true;
        }
    }

    std::string Convert() {
        // Loads the first token, which ConvertObject expects to be current.
        NextToken();
        out_ += kFilerSignature;
        ConvertObject();
        return out_;
    }
    // Input bytes used: up to the token after the root's "end".
    size_t Consumed() const { return ansi_ ? offset_ + AnsiConsumed() : offset_ + tokenStart_; }

private:
    [[noreturn]] void Error(const std::string& message) const {
        throw EParserError(message + " on line " + std::to_string(line_));
    }

    size_t AnsiConsumed() const {
        // Each code-page byte became one UTF-8 character.
        size_t n = 0;
        // Counts every byte that is not a UTF-8 continuation byte, that is, the characters before
        // the token, and so translates a position in the converted text back to the caller's
        // bytes.
        for (size_t i = 0; i < tokenStart_; ++i)
            if ((static_cast<uint8_t>(text_[i]) & 0xC0) != 0x80) ++n;
        return n;
    }

    static bool IsIdentStart(char c) {
        // Every byte from 0x80 up counts as a letter, so names in UTF-8 pass through whole without
        // being decoded.
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || static_cast<uint8_t>(c) >= 0x80;
    }
    static bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
    static int HexValue(char c) {
        if (IsDigit(c)) return c - '0';
        // Setting bit 0x20 turns capitals into small letters, so 'B' and 'b' both give 11. The
        // argument must already have passed IsHexDigit.
        return (c | 0x20) - 'a' + 10;
    }
    // Reading past the end gives a zero character, which is neither a digit, a letter nor a
    // delimiter, so the scanning loops stop there without a length test of their own.
    char At(size_t p) const { return p < text_.size() ? text_[p] : '\0'; }

    void SkipBlanks() {
        // All control characters count as blanks. Only the line feed advances line_, so a CR LF
        // pair is one line in the messages.
        while (p_ < text_.size() && static_cast<uint8_t>(text_[p_]) <= ' ') {
            if (text_[p_] == '\n') ++line_;
            ++p_;
        }
    }

    int NextToken() {
        SkipBlanks();
        // Set after the blanks are skipped: TokenString views the text from here to p_, and
        // Consumed reports this position as the end of the input used.
        tokenStart_ = p_;
        floatType_ = '\0';
        if (p_ >= text_.size()) return token_ = toEOF;
        const char c = text_[p_];
        if (IsIdentStart(c)) {
            while (p_ < text_.size() && IsIdentChar(text_[p_])) ++p_;
            token_ = toSymbol;
        } else if (c == '#' || c == '\'') {
            ReadStringToken();
            token_ = toString;
        } else if (c == '$') {
            ++p_;
            while (IsHexDigit(At(p_))) ++p_;
            token_ = toInteger;
        } else if (c == '-' || IsDigit(c)) {
            ++p_;
            token_ = toInteger;
            while (IsDigit(At(p_))) ++p_;
            // Takes every character a decimal number may contain without checking their order.
            // "1.5E-7" is one token, and so is "1-2", which TokenFloat then rejects because the
            // conversion stops before its end.
            for (char n = At(p_); IsDigit(n) || n == '.' || n == 'e' || n == 'E' || n == '+' || n == '-'; n = At(p_)) {
                ++p_;
                token_ = toFloat;
            }
            // A type letter makes even a whole number a float token, so "12345c" becomes a
            // currency value and not an integer.
            const char n = At(p_);
            if (n == 'c' || n == 'C' || n == 'd' || n == 'D' || n == 's' || n == 'S' || n == 'f' || n == 'F') {
                token_ = toFloat;
                floatType_ = n;
                ++p_;
            }
        } else {
            // Punctuation is its own token code. Blanks were skipped before, so these codes are
            // above 32 and cannot clash with the named tokens 0 to 4.
            token_ = static_cast<uint8_t>(c);
            ++p_;
        }
        return token_;
    }

    // Joins all directly adjoining quoted pieces and # escapes into one token, so 'it'#39's'
    // arrives as it's. Two adjoining escapes such as #55357#56832 put a surrogate pair back
    // together.
    void ReadStringToken() {
        string_.clear();
        for (;;) {
            const char c = At(p_);
            if (c == '#') {
                ++p_;
                uint32_t v = 0;
                size_t digits = 0;
                if (At(p_) == '$') {
                    ++p_;
                    while (IsHexDigit(At(p_))) {
                        v = v * 16 + static_cast<uint32_t>(HexValue(text_[p_++]));
                        // Checked after every digit, so v never gets far enough above 0xFFFF to
                        // overflow its 32 bits, however many digits follow.
                        if (v > 0xFFFF) Error("Invalid string constant");
                        ++digits;
                    }
                } else {
                    while (IsDigit(At(p_))) {
                        v = v * 10 + static_cast<uint32_t>(text_[p_++] - '0');
                        if (v > 0xFFFF) Error("Invalid string constant");
                        ++digits;
                    }
                }
                if (digits == 0) Error("Invalid string constant");
                string_.push_back(static_cast<char16_t>(v));
            } else if (c == '\'') {
                ++p_;
                const size_t start = p_;
                for (;;) {
                    // A quoted piece must close on its own line; longer strings are continued with
                    // '+' between pieces.
                    if (p_ >= text_.size() || text_[p_] == '\r' || text_[p_] == '\n') Error("Unterminated string");
                    if (text_[p_] == '\'') {
                        // A quote followed by another one stands for a single quote within the
                        // text; any other quote ends the piece. p_ then rests on the closing
                        // quote.
                        if (At(p_ + 1) != '\'') break;
                        p_ += 2;
                        continue;
                    }
                    ++p_;
                }
                // The piece between the quotes, with doubled quotes made single.
                std::string piece;
                for (size_t i = start; i < p_; ++i) {
                    piece += text_[i];
                    // Steps over the second quote of a pair. The scan above guarantees that quotes
                    // inside the piece come in pairs.
                    if (text_[i] == '\'') ++i;
                }
                string_ += Utf8ToUnits(piece);
                ++p_;  // closing quote
            } else {
                break;
            }
        }
    }

    std::string_view TokenString() const { return text_.substr(tokenStart_, p_ - tokenStart_); }
    std::string TokenText() const {
        if (token_ == toEOF) return "end of text";
        return "'" + std::string(TokenString()) + "'";
    }

    void CheckToken(int expected) const {
        if (token_ == expected) return;
        switch (expected) {
            // The cases need no break because Error does not return.
            case toSymbol: Error("Identifier expected but " + TokenText() + " found");
            case toString: Error("String expected but " + TokenText() + " found");
            case toInteger:
            case toFloat: Error("Number expected but " + TokenText() + " found");
            default: Error(std::string("'") + static_cast<char>(expected) + "' expected but " + TokenText() + " found");
        }
    }
    bool TokenSymbolIs(std::string_view s) const { return token_ == toSymbol && SameText(TokenString(), s); }
    void CheckTokenSymbol(std::string_view s) const {
        if (!TokenSymbolIs(s)) Error("'" + std::string(s) + "' expected but " + TokenText() + " found");
    }

    int64_t TokenInt() const {
        std::string_view s = TokenString();
        if (!s.empty() && s[0] == '$') {
            s.remove_prefix(1);
            // Sixteen hex digits fill 64 bits exactly, so the loop cannot overflow. The bits are
            // then taken as signed: $FFFFFFFFFFFFFFFF is -1. A lone '$' has no digits and is
            // refused.
            if (s.empty() || s.size() > 16) Error("'" + std::string(TokenString()) + "' is not a valid integer value");
            uint64_t v = 0;
            for (char c : s) v = v * 16 + static_cast<uint64_t>(HexValue(c));
            return static_cast<int64_t>(v);
        }
        int64_t v = 0;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        // Both tests are needed: ec reports overflow or a missing number, as for a lone '-', while
        // ptr shows whether the whole token was used.
        if (r.ec != std::errc() || r.ptr != s.data() + s.size())
            Error("'" + std::string(s) + "' is not a valid integer value");
        return v;
    }

    long double TokenFloat() const {
        std::string_view s = TokenString();
        // The type letter belongs to the token but not to the number, and from_chars would stop in
        // front of it and fail the end test.
        if (floatType_ != '\0') s.remove_suffix(1);
        long double v = 0;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.empty())
            Error("'" + std::string(s) + "' is not a valid floating point value");
        return v;
    }

    // Symbol with dotted continuations ("Form1.Button1"), for identifier values.
    std::string TokenComponentIdent() {
        CheckToken(toSymbol);
        // Works on the characters directly and extends the current token by moving p_, so a dotted
        // name must be written without blanks around its dots. NextToken itself ends a symbol at
        // the dot.
        while (At(p_) == '.') {
            ++p_;
            if (!IsIdentStart(At(p_))) Error("Identifier expected");
            while (IsIdentChar(At(p_))) ++p_;
        }
        return std::string(TokenString());
    }

    void Enter() {
        if (++depth_ > kMaxStreamDepth) Error("Nesting too deep");
    }

    // ---- binary output ----
    void WriteValue(TValueType v) { out_ += static_cast<char>(v); }
    template <typename T>
    void WriteLE(T v) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof(T));
        // Emits the low byte first, the counterpart of ReadLE: 0x1234 is written as 34 12. The
        // copy into a 64-bit integer limits T to 8 bytes.
        for (size_t i = 0; i < sizeof(T); ++i) out_ += static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
    void WriteStr(std::string_view s) {
        // The length is stored in one byte; a longer name would have its length cut and everything
        // after it misread.
        if (s.size() > 255) Error("Identifier too long");
        out_ += static_cast<char>(s.size());
        out_ += s;
    }
    // Picks the narrowest type that holds the value: 127 is written as vaInt8, 128 as vaInt16 and
    // 40000 as vaInt32.
    void WriteInteger(int64_t v) {
        if (v >= INT8_MIN && v <= INT8_MAX) {
            WriteValue(TValueType::vaInt8);
            WriteLE(static_cast<int8_t>(v));
        } else if (v >= INT16_MIN && v <= INT16_MAX) {
            WriteValue(TValueType::vaInt16);
            WriteLE(static_cast<int16_t>(v));
        } else if (v >= INT32_MIN && v <= INT32_MAX) {
            WriteValue(TValueType::vaInt32);
            WriteLE(static_cast<int32_t>(v));
        } else {
            WriteValue(TValueType::vaInt64);
            WriteLE(v);
        }
    }
    void WriteLength(size_t n) {
        if (n > static_cast<size_t>(INT32_MAX)) Error("Value too long");
        WriteLE(static_cast<int32_t>(n));
    }
    // ASCII text as vaString/vaLString; other text as UTF-8 when that is shorter
    // than UTF-16, else (and whenever it holds a lone surrogate) as vaWString.
    void WriteString(const std::u16string& w) {
        // The way back decodes vaString and vaLString through the code page, so characters above
        // 127 are kept out of these two types.
        bool ascii = true;
        for (char16_t c : w)
            if (c > 127) ascii = false;
        if (ascii) {
            std::string s(w.begin(), w.end());
            // vaString has a one-byte length and so ends at 255 characters; vaLString has a
            // four-byte length.
            if (s.size() <= 255) {
                WriteValue(TValueType::vaString);
                out_ += static_cast<char>(s.size());
            } else {
                WriteValue(TValueType::vaLString);
                WriteLength(s.size());
            }
            out_ += s;
            return;
        }
        if (!HasLoneSurrogate(w)) {
            const std::string u8 = UnitsToUtf8(w);
            // Compares bytes, and a tie goes to vaWString. A lone é takes 2 bytes either way and
            // becomes vaWString, "aé" takes 3 against 4 and becomes vaUTF8String, and a lone €
            // takes 3 against 2 and becomes vaWString.
            if (u8.size() < w.size() * 2) {
                WriteValue(TValueType::vaUTF8String);
                WriteLength(u8.size());
                out_ += u8;
                return;
            }
        }
        WriteValue(TValueType::vaWString);
        WriteLength(w.size());
        for (char16_t c : w) WriteLE(static_cast<uint16_t>(c));
    }
    void WriteIdent(const std::string& ident) {
        // These four words have value types without any data behind them; every other identifier
        // is stored by name.
        if (SameText(ident, "False")) WriteValue(TValueType::vaFalse);
        else if (SameText(ident, "True")) WriteValue(TValueType::vaTrue);
        else if (SameText(ident, "Null")) WriteValue(TValueType::vaNull);
        else if (SameText(ident, "nil")) WriteValue(TValueType::vaNil);
        else {
            WriteValue(TValueType::vaIdent);
            WriteStr(ident);
        }
    }

    // ---- grammar ----
    int64_t ConvertOrderModifier() {
        // Returns -1 when there are no brackets, in which case no token is consumed. Callers use
        // this to leave the position out of the stream.
        int64_t result = -1;
        if (token_ == '[') {
            NextToken();
            CheckToken(toInteger);
            result = TokenInt();
            NextToken();
            CheckToken(']');
            NextToken();
        }
        return result;
    }

    void ConvertHeader(bool isInherited, bool isInline) {
        CheckToken(toSymbol);
        std::string className(TokenString());
        std::string objectName;
        // Whether the first name is the object's or the class's is known only from the token
        // behind it: "object Button1: TButton" has both, "object TButton" only a class, and the
        // object name is then stored empty.
        if (NextToken() == ':') {
            NextToken();
            CheckToken(toSymbol);
            objectName = className;
            className = TokenString();
            NextToken();
        }
        const int64_t position = ConvertOrderModifier();
        int flags = 0;
        if (isInherited) flags |= 1 << ffInherited;
        if (isInline) flags |= 1 << ffInline;
        if (position >= 0) flags |= 1 << ffChildPos;
        if (flags != 0) {
            out_ += static_cast<char>(0xF0 | flags);
            if (flags & (1 << ffChildPos)) WriteInteger(position);
        } else if (className.size() >= 0xF0) {
            // Its length byte would read as a filer-flags prefix.
            Error("Class name too long");
        }
        WriteStr(className);
        WriteStr(objectName);
    }

    void ConvertValue() {
        if (token_ == toString) {
            // A copy, because the following NextToken call may overwrite string_ with the next
            // piece.
            std::u16string value = string_;
            // Looking for '+' already loads the token after the string, so this branch returns
            // directly; the shared NextToken at the end of the method would skip one.
            while (NextToken() == '+') {
                NextToken();
                CheckToken(toString);
                value += string_;
            }
            WriteString(value);
            return;
        }
        switch (token_) {
            case toSymbol: WriteIdent(TokenComponentIdent()); break;
            case toInteger: WriteInteger(TokenInt()); break;
            case toFloat: {
                const long double v = TokenFloat();
                switch (floatType_) {
                    case 's':
                    case 'S':
                        WriteValue(TValueType::vaSingle);
                        WriteLE(static_cast<float>(v));
                        break;
                    case 'c':
                    case 'C': {
                        // The text holds the currency's stored 1/10000 units.
                        const long double r = std::nearbyint(v);
                        // The upper bound is exclusive because 2^63 itself does not fit into
                        // int64_t, and casting a value outside the range would be undefined.
                        // Written as a negated test, it refuses NaN too.
                        if (!(r >= -9223372036854775808.0L && r < 9223372036854775808.0L))
                            Error("Currency value out of range");
                        WriteValue(TValueType::vaCurrency);
                        WriteLE(static_cast<int64_t>(r));
                        break;
                    }
                    case 'd':
                    case 'D':
                        WriteValue(TValueType::vaDate);
                        WriteLE(static_cast<double>(v));
                        break;
                    // Numbers without a type letter, and those ending in f, are stored in the
                    // 10-byte format.
                    default: {
                        WriteValue(TValueType::vaExtended);
                        uint8_t b[10];
                        LongDoubleToExtended(v, b);
                        out_.append(reinterpret_cast<const char*>(b), 10);
                    }
                }
                break;
            }
            case '[':
                NextToken();
                WriteValue(TValueType::vaSet);
                if (token_ != ']') {
                    for (;;) {
                        // Whole numbers are accepted as set elements besides identifiers, and both
                        // are stored as their text.
                        if (token_ != toInteger) CheckToken(toSymbol);
                        WriteStr(TokenString());
                        if (NextToken() == ']') break;
                        CheckToken(',');
                        NextToken();
                    }
                }
                // An empty name is a single zero byte, which ends the set; "[]" consists of the
                // type byte and this zero alone.
                WriteStr("");
                break;
            case '(':
                Enter();
                NextToken();
                WriteValue(TValueType::vaList);
                while (token_ != ')') ConvertValue();
                out_ += '\0';
                --depth_;
                break;
            case '{': ConvertBinary(); break;
            case '<':
                Enter();
                NextToken();
                WriteValue(TValueType::vaCollection);
                while (token_ != '>') {
                    CheckTokenSymbol("item");
                    NextToken();
                    const int64_t order = ConvertOrderModifier();
                    // The number is written in front of the vaList byte, where the other direction
                    // recognises it by its integer type.
                    if (order != -1) WriteInteger(order);
                    WriteValue(TValueType::vaList);
                    while (!TokenSymbolIs("end")) ConvertProperty();
                    out_ += '\0';
                    NextToken();
                }
                out_ += '\0';
                --depth_;
                break;
            default: Error("Invalid property value");
        }
        // The cases leave the last token of their value current, such as a closing bracket, and
        // this moves on to whatever follows the value.
        NextToken();
    }

    // Hex digit pairs up to '}', blanks allowed between them; the current token
    // becomes '}'.
    void ConvertBinary() {
        std::string bytes;
        // Reads characters instead of tokens, because the tokenizer would split hex data at
        // arbitrary places: 0A1E would be a number followed by a name. p_ stands just behind the
        // opening brace.
        SkipBlanks();
        while (At(p_) != '}') {
            size_t pairs = 0;
            // Both digits of a byte must adjoin; blanks and line breaks may stand only between
            // pairs.
            while (IsHexDigit(At(p_)) && IsHexDigit(At(p_ + 1))) {
                bytes += static_cast<char>(HexValue(text_[p_]) * 16 + HexValue(text_[p_ + 1]));
                p_ += 2;
                ++pairs;
            }
            // No progress means a single digit, a foreign character or the end of the text.
            // Without this check the loop would never end on such input.
            if (pairs == 0) Error("Invalid binary value");
            SkipBlanks();
        }
        WriteValue(TValueType::vaBinary);
        WriteLength(bytes.size());
        out_ += bytes;
        NextToken();
    }

    void ConvertProperty() {
        CheckToken(toSymbol);
        std::string name(TokenString());
        NextToken();
        // A dotted property name is collected into one string and stored as one name. Since it
        // goes through NextToken, blanks around the dots are allowed here, unlike in identifier
        // values.
        while (token_ == '.') {
            NextToken();
            CheckToken(toSymbol);
            name += '.';
            name += TokenString();
            NextToken();
        }
        WriteStr(name);
        CheckToken('=');
        NextToken();
        ConvertValue();
    }

    void ConvertObject() {
        Enter();
        bool isInherited = false, isInline = false;
        if (TokenSymbolIs("inherited")) isInherited = true;
        else if (TokenSymbolIs("inline")) isInline = true;
        else CheckTokenSymbol("object");
        NextToken();
        ConvertHeader(isInherited, isInline);
        // Properties come first, until one of the four words shows that the child objects or the
        // end have been reached. At the end of the text ConvertProperty finds no identifier and
        // raises, so the loop cannot run on.
        while (!TokenSymbolIs("end") && !TokenSymbolIs("object") && !TokenSymbolIs("inherited") &&
               !TokenSymbolIs("inline"))
            ConvertProperty();
        // Closes the property list; the second zero further down closes the list of children. Both
        // are written even when the lists are empty.
        out_ += '\0';
        while (!TokenSymbolIs("end")) ConvertObject();
        out_ += '\0';
        // Steps past "end". For the root object this loads the token behind it, whose start is the
        // position Consumed reports.
        NextToken();
        --depth_;
    }

    std::string_view text_;
    std::string converted_;
    bool ansi_ = false;
    size_t offset_ = 0;
    size_t p_ = 0;
    size_t tokenStart_ = 0;
    int line_ = 1;
    int token_ = toEOF;
    // The type letter as written, or zero when the number has none. NextToken clears it for each
    // token, so it describes the current one only.
    char floatType_ = '\0';
    // The decoded value of the latest string token, valid only while token_ is toString;
    // TokenString still gives the raw text with its quotes.
    std::u16string string_;
    std::string out_;
    int depth_ = 0;
};

// Reads from the current position to the end and hands the start back, so that callers can place
// the stream behind the part really used. At or past the end the result is empty, and the
// converters then raise.
std::string ReadRest(TStream& input, int64_t& start) {
    start = input.GetPosition();
    const int64_t size = input.GetSize();
    std::string data;
    if (size > start) data = input.ReadBytes(static_cast<size_t>(size - start));
    return data;
}

}  // namespace

std::string ObjectBinaryToText(std::string_view binary) { return BinaryToText(binary, kDefaultAnsiCodePage).Convert(); }

std::string ObjectTextToBinary(std::string_view text) { return TextToBinary(text).Convert(); }

void ObjectBinaryToText(TStream& input, TStream& output) {
    int64_t start = 0;
    const std::string data = ReadRest(input, start);
    BinaryToText converter(data, kDefaultAnsiCodePage);
    const std::string text = converter.Convert();
    // The whole rest of the stream was read, so the position is moved back to just behind the root
    // object, and a caller can go on with the data that follows it.
    input.SetPosition(start + static_cast<int64_t>(converter.Consumed()));
    output.WriteBuffer(text.data(), text.size());
}

void ObjectTextToBinary(TStream& input, TStream& output) {
    int64_t start = 0;
    const std::string data = ReadRest(input, start);
    TextToBinary converter(data);
    const std::string binary = converter.Convert();
    // The new position is that of the first token after the root's "end", so blanks in between are
    // skipped too. For text converted from the code page, Consumed counts the original bytes and
    // not the longer UTF-8 ones.
    input.SetPosition(start + static_cast<int64_t>(converter.Consumed()));
    output.WriteBuffer(binary.data(), binary.size());
}

}  // namespace qmx
