#include "platform/rtl/encoding.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

#include "platform/rtl/ascii_text.h"

namespace qmx {

namespace {

// Length of the well-formed UTF-8 sequence at s[i] (no overlongs, surrogates
// or values above U+10FFFF), 0 when there is none.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c == 0xE0) {
        n = 3;
        lo = 0xA0;
    } else if (c == 0xED) {
        n = 3;
        hi = 0x9F;
    } else if (c >= 0xE1 && c <= 0xEF) n = 3;
    else if (c == 0xF0) {
        n = 4;
        lo = 0x90;
    } else if (c == 0xF4) {
        n = 4;
        hi = 0x8F;
    } else if (c >= 0xF1 && c <= 0xF3) n = 4;
    else return 0;
    if (i + n > s.size()) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return n;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

// Well-formed UTF-8; each byte that starts no valid sequence stands for the
// code point of the same value (as if the text were Latin-1).
std::string SanitizeUtf8(std::string_view s) {
    if (IsValidUtf8(s)) return std::string(s);
    std::string r;
    r.reserve(s.size() + 8);
    for (size_t i = 0; i < s.size();) {
        const size_t n = Utf8SequenceLength(s, i);
        if (n == 0) {
            AppendUtf8(r, static_cast<unsigned char>(s[i]));
            ++i;
        } else {
            r.append(s.substr(i, n));
            i += n;
        }
    }
    return r;
}

// "1250" (a bare number, as the setting holds it) means "CP1250".
std::string CodePageName(std::string_view codePage) {
    if (codePage.empty()) return std::string(kDefaultAnsiCodePage);
    for (char c : codePage)
        if (c < '0' || c > '9') return std::string(codePage);
    return "CP" + std::string(codePage);
}

class TIconv {
public:
    TIconv(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
    ~TIconv() {
        if (ok()) iconv_close(cd_);
    }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as possible; returns the number of input bytes consumed.
    // Stops at the first sequence the conversion cannot take.
    size_t Convert(std::string_view in, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* inp = const_cast<char*>(in.data());
        size_t inLeft = in.size();
        char buf[1024];
        while (inLeft > 0) {
            char* outp = buf;
            size_t outLeft = sizeof buf;
            const size_t rc = iconv(cd_, &inp, &inLeft, &outp, &outLeft);
            out.append(buf, static_cast<size_t>(outp - buf));
            if (rc == static_cast<size_t>(-1) && errno != E2BIG) break;
        }
        // Flush any shift state.
        char* outp = buf;
        size_t outLeft = sizeof buf;
        iconv(cd_, nullptr, nullptr, &outp, &outLeft);
        out.append(buf, static_cast<size_t>(outp - buf));
        return in.size() - inLeft;
    }

private:
    iconv_t cd_;
};

// UTF-8 to ANSI with an open converter; unrepresentable characters become '?'.
std::string Utf8ToAnsiWith(TIconv& cv, TIconv& back, std::string_view utf8) {
    const std::string text = SanitizeUtf8(utf8);
    std::string out;
    out.reserve(text.size());  // at most a byte a byte
    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t used = cv.Convert(rest, out);
        rest.remove_prefix(used);
        if (rest.empty()) break;
        // The character at the front has no place in the code page.
        const size_t n = Utf8SequenceLength(rest, 0);
        const size_t len = n == 0 ? 1 : n;
        // A C1 control character stands for a byte the code page leaves
        // undefined (that is how such bytes are read); give the byte back.
        bool done = false;
        if (len == 2) {
            const uint32_t cp =
                ((static_cast<unsigned char>(rest[0]) & 0x1Fu) << 6) | (static_cast<unsigned char>(rest[1]) & 0x3Fu);
            if (cp >= 0x80 && cp <= 0x9F && back.ok()) {
                const char byte = static_cast<char>(cp);
                std::string probe;
                if (back.Convert(std::string_view(&byte, 1), probe) == 0) {
                    out += byte;
                    done = true;
                }
            }
        }
        if (!done) out += '?';
        rest.remove_prefix(len);
    }
    return out;
}

// Bytes to UTF-8 with an open converter; `unit` is the input's code unit size.
// ANSI bytes the code page does not define are read as the code point of the
// same value; bad UTF-16 units become U+FFFD.
std::string ToUtf8With(TIconv& cv, std::string_view in, bool utf16) {
    std::string out;
    while (!in.empty()) {
        const size_t used = cv.Convert(in, out);
        in.remove_prefix(used);
        if (in.empty()) break;
        if (utf16) {
            AppendUtf8(out, 0xFFFD);
            in.remove_prefix(in.size() >= 2 ? 2 : in.size());
        } else {
            AppendUtf8(out, static_cast<unsigned char>(in[0]));
            in.remove_prefix(1);
        }
    }
    return out;
}

}  // namespace

std::string Utf8ToAnsi(std::string_view utf8, std::string_view codePage) {
    // Plain ASCII needs no converter.
    if (IsPlainAscii(utf8)) return std::string(utf8);
    std::string name = CodePageName(codePage);
    TIconv cv(name, "UTF-8");
    TIconv back("UTF-8", name);
    if (!cv.ok()) {
        // An unknown code page falls back to the default one.
        TIconv dcv(std::string(kDefaultAnsiCodePage), "UTF-8");
        TIconv dback("UTF-8", std::string(kDefaultAnsiCodePage));
        return Utf8ToAnsiWith(dcv, dback, utf8);
    }
    return Utf8ToAnsiWith(cv, back, utf8);
}

std::bitset<256> LeadBytes(std::string_view codePage) {
    // The double-byte ANSI code pages and their lead-byte ranges as published
    // with them; the converter's tables leave out lead bytes without assigned
    // characters, so they cannot tell.
    struct TRange {
        const char* name;
        int lo, hi;
    };
    static constexpr TRange kRanges[] = {
        {"CP932", 0x81, 0x9F}, {"CP932", 0xE0, 0xFC}, {"CP936", 0x81, 0xFE},
        {"CP949", 0x81, 0xFE}, {"CP950", 0x81, 0xFE},
    };
    std::string name = CodePageName(codePage);
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    std::bitset<256> lead;
    for (const TRange& r : kRanges)
        if (name == r.name)
            for (int b = r.lo; b <= r.hi; ++b) lead.set(static_cast<size_t>(b));
    return lead;
}

std::string AnsiToUtf8(std::string_view ansi, std::string_view codePage) {
    if (IsPlainAscii(ansi)) return std::string(ansi);
    TIconv cv("UTF-8", CodePageName(codePage));
    if (!cv.ok()) {
        TIconv dcv("UTF-8", std::string(kDefaultAnsiCodePage));
        return ToUtf8With(dcv, ansi, false);
    }
    return ToUtf8With(cv, ansi, false);
}

std::string Utf8ToUtf16LEBytes(std::string_view utf8) {
    TIconv cv("UTF-16LE", "UTF-8");
    std::string out;
    // Every well-formed UTF-8 text has a UTF-16 form.
    cv.Convert(SanitizeUtf8(utf8), out);
    return out;
}

std::string Utf16LEBytesToUtf8(std::string_view bytes) {
    TIconv cv("UTF-8", "UTF-16LE");
    return ToUtf8With(cv, bytes, true);
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    const std::string bytes = Utf8ToUtf16LEBytes(utf8);
    std::u16string r(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return r;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    // Plain ASCII (most texts played from pictures) needs no converter.
    if (std::all_of(utf16.begin(), utf16.end(), [](char16_t u) { return u < 0x80; }))
        return std::string(utf16.begin(), utf16.end());
    std::string bytes(utf16.size() * 2, '\0');
    for (size_t i = 0; i < utf16.size(); ++i) {
        bytes[2 * i] = static_cast<char>(utf16[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(utf16[i] >> 8);
    }
    return Utf16LEBytesToUtf8(bytes);
}

bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t n = Utf8SequenceLength(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

int CompareUtf16Units(std::string_view a, std::string_view b) {
    // The code point at i (a byte that is no UTF-8 stands for itself); i moves on.
    const auto next = [](std::string_view s, size_t& i) -> char32_t {
        const size_t n = Utf8SequenceLength(s, i);
        const auto b0 = static_cast<unsigned char>(s[i]);
        if (n <= 1) {
            ++i;
            return b0;
        }
        char32_t cp = n == 2 ? (b0 & 0x1F) : n == 3 ? (b0 & 0x0F) : (b0 & 0x07);
        for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n;
        return cp;
    };
    // The first UTF-16 unit of a code point.
    const auto first = [](char32_t cp) { return cp >= 0x10000 ? 0xD800 + ((cp - 0x10000) >> 10) : cp; };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = next(a, i), y = next(b, j);
        if (x == y) continue;
        if (first(x) != first(y)) return first(x) < first(y) ? -1 : 1;
        return x < y ? -1 : 1;  // both beyond the first plane, same first half
    }
    return i < a.size() ? 1 : j < b.size() ? -1 : 0;
}

size_t Utf8Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string Utf8Left(std::string_view s, size_t n) {
    size_t i = 0, count = 0;
    while (i < s.size()) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (count == n) break;
            ++count;
        }
        ++i;
    }
    return std::string(s.substr(0, i));
}

std::string ReadShortStringRaw(const uint8_t* field, size_t maxLen) {
    if (maxLen > 255) maxLen = 255;
    size_t len = field[0];
    if (len > maxLen) len = maxLen;
    return std::string(reinterpret_cast<const char*>(field + 1), len);
}

void WriteShortStringRaw(uint8_t* field, size_t maxLen, std::string_view raw) {
    std::memset(field, 0, maxLen + 1);
    size_t len = raw.size() < maxLen ? raw.size() : maxLen;
    if (len > 255) len = 255;
    field[0] = static_cast<uint8_t>(len);
    std::memcpy(field + 1, raw.data(), len);
}

std::string ReadShortString(const uint8_t* field, size_t maxLen, std::string_view cp) {
    return AnsiToUtf8(ReadShortStringRaw(field, maxLen), cp);
}

void WriteShortString(uint8_t* field, size_t maxLen, std::string_view utf8, std::string_view cp) {
    const size_t limit = maxLen > 255 ? 255 : maxLen;
    std::string raw = Utf8ToAnsi(utf8, cp);
    if (raw.size() > limit) {
        // Cut at a character boundary: the longest prefix of whole characters
        // whose code-page form fits (several bytes per character in some code pages).
        const std::string text = SanitizeUtf8(utf8);
        size_t lo = 0, hi = Utf8Length(text);
        std::string best;
        while (lo < hi) {
            const size_t mid = (lo + hi + 1) / 2;
            std::string candidate = Utf8ToAnsi(Utf8Left(text, mid), cp);
            if (candidate.size() <= limit) {
                lo = mid;
                best = std::move(candidate);
            } else {
                hi = mid - 1;
            }
        }
        raw = std::move(best);
    }
    WriteShortStringRaw(field, maxLen, raw);
}

}  // namespace qmx
