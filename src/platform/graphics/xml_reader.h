// A window-free reader of XML documents from outside the program: the whole
// document becomes a tree of elements with their attributes and text.
//
// Documents with a document type declaration are refused, so no entity is
// ever declared or fetched: only the five predefined entities and character
// references are understood. Depth and element count are bounded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qmx {

struct TXmlElement {
    std::string Name;
    // In document order, names as written.
    std::vector<std::pair<std::string, std::string>> Attributes;
    // The character data directly inside the element, pieces joined.
    std::string Text;
    std::vector<TXmlElement> Children;

    // The value of the attribute named name (exact case); nullptr when absent.
    const std::string* Attribute(std::string_view name) const;
};

struct TXmlReadLimits {
    int MaxDepth = 64;
    size_t MaxElements = 1'000'000;
};

// Reads data (UTF-8 or as its declaration says) into root. False, with the
// reason in error, when the document is not well-formed, has a DTD or
// exceeds the limits; root is then left empty.
bool ReadXmlDocument(std::string_view data, TXmlElement& root, std::string* error = nullptr,
                     const TXmlReadLimits& limits = {});

}  // namespace qmx
