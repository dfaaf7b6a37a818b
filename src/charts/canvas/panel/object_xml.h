// Object text (the readable form of the component stream) to XML, and the
// XML declaration helpers of the chart export.
#pragma once

#include <string>
#include <string_view>

#include "platform/components/strings.h"

namespace qmx {

class TStream;

// A stack of texts.
class TStringsStack : public TStringList {
public:
    // Appends; returns the new index.
    int Push(const std::string& text) { return Add(text); }
    // Removes and returns the last text; empty when the stack is empty.
    std::string Pop();
};

// "shift_jis" for a Japanese locale name ("ja", "ja_JP.UTF-8"), else "UTF-16".
std::string XmlEncodingName(std::string_view localeName);
// The same for the user's locale (LC_ALL, LC_MESSAGES, LANG).
std::string XmlEncodingName();
// <?xml version="1.0" encoding="name"?>; without the encoding part for "".
std::string XmlHeader(std::string_view encodingName);

// Reads the stream from its position as lines of object text and writes the
// XML form into it from position 0 as UTF-16LE text after the byte-order
// mark; the stream ends where the XML ends. With header, the first line is
// the declaration naming UTF-16. Attribute values are escaped, names of
// elements that would not be XML names are made into names, and elements
// left open by unbalanced input are closed at the end.
void ObjectTextToXml(TStream& stream, bool header);
// The lines of the XML form (UTF-8), as ObjectTextToXml writes them.
std::string ObjectTextToXmlText(std::string_view objectText, bool header);

}  // namespace qmx
