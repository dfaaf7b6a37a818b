// JSON texts of single values, for the facts the demonstration programs
// write beside their pictures: a number (null when not finite) and a quoted,
// escaped string.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

namespace qmx::test {

inline std::string JsonNumber(double v) {
    if (!std::isfinite(v)) return "null";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

inline std::string JsonQuote(const std::string& s) {
    std::string o = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            o += '\\';
            o += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
            o += buf;
        } else {
            o += c;
        }
    }
    return o + "\"";
}

}  // namespace qmx::test
