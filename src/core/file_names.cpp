#include "core/file_names.h"

#include "platform/rtl/dialogs.h"
#include "platform/rtl/files.h"

namespace qmx {

namespace {

bool IsFileNameChar(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes of the UTF-8 character that begins with lead (1 for a byte that
// begins none).
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

}  // namespace

std::string SanitizeFileName(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (IsFileNameChar(c)) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // One "_" per character: a well-formed sequence is taken whole, a
        // broken one byte by byte.
        size_t n = SequenceLength(c);
        if (i + n > text.size()) n = 1;
        for (size_t k = 1; k < n; ++k)
            if (!IsContinuation(static_cast<unsigned char>(text[i + k]))) {
                n = 1;
                break;
            }
        out += '_';
        i += n;
    }
    return out;
}

std::string LastPathComponent(std::string_view folder) {
    const size_t slash = folder.find_last_of('/');
    return std::string(slash == std::string_view::npos ? folder : folder.substr(slash + 1));
}

bool BrowseForFolder(IDialogService& dialogs, const std::string& title, std::string& folder) {
    // Rooted at the top of the file system, as the drives were.
    const auto chosen = dialogs.BrowseFolder(title, "/");
    if (!chosen || chosen->empty()) return false;
    folder = IncludeTrailingPathDelimiter(*chosen);
    return true;
}

}  // namespace qmx
