// Language texts of the measurement pages with a number put in.
#pragma once

#include <string>

namespace qmx {

// The text with its "%d" replaced by n (texts are edited by hand: one
// without it stays as it is).
inline std::string WithNumber(std::string text, int n) {
    const size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
    return text;
}

}  // namespace qmx
