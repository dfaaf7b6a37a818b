// Arbitrary object text to XML. The conversion never fails, and what it
// writes is well-formed as far as a cheap scan can tell: every tag closes,
// closing tags match the open ones in order, attribute values are quoted
// and escaped, and nothing is left open at the end (property lines outside
// any object may stand side by side at the top). The stream form gives
// the same lines as UTF-16.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "charts/canvas/panel.h"
#include "platform/rtl/streams.h"

namespace {

bool NameChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
        c == '.' || c == ':' || u >= 0x80;
}

bool NameStart(char c) { return NameChar(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.'; }

// Attribute list: ( name="value")*, values without '<', '&' other than an
// entity, or '"'.
bool Attributes(std::string_view s) {
    while (!s.empty()) {
        if (s[0] != ' ') return false;
        s.remove_prefix(1);
        size_t n = 0;
        while (n < s.size() && NameChar(s[n])) ++n;
        if (n == 0 || !NameStart(s[0]) || n + 1 >= s.size() || s[n] != '=' || s[n + 1] != '"') return false;
        s.remove_prefix(n + 2);
        const size_t q = s.find('"');
        if (q == std::string_view::npos) return false;
        const std::string_view v = s.substr(0, q);
        for (size_t i = 0; i < v.size(); ++i) {
            const auto u = static_cast<unsigned char>(v[i]);
            if (v[i] == '<' || (u < 0x20 && v[i] != '\t')) return false;
            if (v[i] == '&') {
                const size_t semi = v.find(';', i);
                if (semi == std::string_view::npos) return false;
                const std::string_view e = v.substr(i, semi - i + 1);
                if (e != "&amp;" && e != "&lt;" && e != "&gt;" && e != "&quot;" && e != "&#9;") return false;
            }
        }
        s.remove_prefix(q + 1);
    }
    return true;
}

bool WellFormed(std::string_view xml) {
    std::vector<std::string_view> open;
    bool seenRoot = false;
    size_t i = 0;
    while (i < xml.size()) {
        const char c = xml[i];
        if (c == ' ' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '<') return false;  // the converter writes no character data
        const size_t gt = xml.find('>', i);
        if (gt == std::string_view::npos) return false;
        std::string_view tag = xml.substr(i + 1, gt - i - 1);
        i = gt + 1;
        if (tag.find('<') != std::string_view::npos) return false;
        if (tag.starts_with("?xml")) {
            if (seenRoot || !tag.ends_with("?")) return false;
            continue;
        }
        if (tag.starts_with("/")) {
            if (open.empty() || tag.substr(1) != open.back()) return false;
            open.pop_back();
            continue;
        }
        seenRoot = true;
        const bool empty = tag.ends_with("/");
        if (empty) tag.remove_suffix(1);
        size_t n = 0;
        while (n < tag.size() && NameChar(tag[n])) ++n;
        if (n == 0 || !NameStart(tag[0]) || !Attributes(tag.substr(n))) return false;
        if (!empty) open.push_back(tag.substr(0, n));
    }
    return open.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qmx;
    if (size == 0) return 0;
    const bool header = data[0] & 1;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string xml;
    try {
        xml = ObjectTextToXmlText(text, header);
    } catch (...) {
        std::abort();  // any text converts
    }
    if (!WellFormed(xml)) std::abort();

    TMemoryStream stream{std::string(text)};
    try {
        ObjectTextToXml(stream, header);
    } catch (...) {
        std::abort();
    }
    if (stream.GetSize() < 2) std::abort();  // at least the byte-order mark
    return 0;
}
