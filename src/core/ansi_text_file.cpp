#include "core/ansi_text_file.h"

#include "platform/rtl/streams.h"

namespace qmx {

std::string AnsiTextBytes(const std::vector<std::string>& lines, std::string_view codePage) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += Utf8ToAnsi(line, codePage);
        bytes += "\r\n";
    }
    return bytes;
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
