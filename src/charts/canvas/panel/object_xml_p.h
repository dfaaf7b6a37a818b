// The element stack of the object-text-to-XML conversion.
#pragma once

#include <string>

#include "platform/components/strings.h"

namespace qmx {

// A stack of texts.
class TStringsStack : public TStringList {
public:
    // Appends; returns the new index.
    int Push(const std::string& text) { return Add(text); }
    // Removes and returns the last text; empty when the stack is empty.
    std::string Pop();
};

}  // namespace qmx
