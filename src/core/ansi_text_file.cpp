#include "core/ansi_text_file.h"

#include "platform/rtl/ascii_text.h"
#include "platform/rtl/streams.h"

namespace qmx {

std::string MicroSignFor(std::string_view utf8, std::string_view codePage) {
    std::string s(utf8);
    auto replaceAll = [&s](std::string_view from, std::string_view to) {
        for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
    };
    replaceAll("\u03BC", "\u00B5");
    if (s.find("\u00B5") != std::string::npos && AnsiToUtf8(Utf8ToAnsi("\u00B5", codePage), codePage) != "\u00B5")
        replaceAll("\u00B5", "u");
    return s;
}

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
