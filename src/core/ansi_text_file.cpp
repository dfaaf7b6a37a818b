#include "core/ansi_text_file.h"

#include "platform/rtl/ascii_text.h"
#include "platform/rtl/streams.h"

namespace qmx {

std::string AnsiTextBytes(const std::vector<std::string>& lines, std::string_view codePage) {
    // One conversion of the whole text: the line ends are the same bytes in
    // every code page, and a converter per line made a day of recorder rows
    // cost a third of a second.
    size_t size = 0;
    for (const std::string& line : lines) size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    if (IsPlainAscii(text)) return text;  // the same bytes in every code page, without a copy
    return Utf8ToAnsi(text, codePage);
}

bool SaveBytesAtomically(const std::string& fileName, const std::string& bytes) {
    try {
        TAtomicFileStream file(fileName);
        if (!bytes.empty()) file.WriteBuffer(bytes.data(), bytes.size());
        file.Commit();
        return true;
    } catch (...) {
        return false;
    }
}

bool SaveAnsiTextFile(const std::string& fileName, const std::vector<std::string>& lines, std::string_view codePage) {
    return SaveBytesAtomically(fileName, AnsiTextBytes(lines, codePage));
}

}  // namespace qmx
