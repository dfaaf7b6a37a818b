#include "charts/editor/cursor_files_p.h"

#include <cstdint>
#include <fstream>

#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"

namespace qmx {

namespace {
uint32_t U32(std::string_view d, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(d[at])) |
        static_cast<uint32_t>(static_cast<uint8_t>(d[at + 1])) << 8 |
        static_cast<uint32_t>(static_cast<uint8_t>(d[at + 2])) << 16 |
        static_cast<uint32_t>(static_cast<uint8_t>(d[at + 3])) << 24;
}
uint16_t U16(std::string_view d, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(d[at]) | static_cast<uint8_t>(d[at + 1]) << 8);
}

// The chunks of [begin, end): calls chunk(id, body) for each until it
// answers true; false when a chunk does not fit.
template <class F>
bool ForEachChunk(std::string_view d, size_t begin, size_t end, F&& chunk) {
    size_t pos = begin;
    while (pos < end) {
        if (end - pos < 8) return false;
        const std::string_view id = d.substr(pos, 4);
        const uint32_t size = U32(d, pos + 4);
        if (size > end - pos - 8) return false;
        if (chunk(id, d.substr(pos + 8, size))) return true;
        pos += 8 + static_cast<size_t>(size);
        // Chunks start on even offsets; the last one may lack its pad byte.
        if (size & 1) ++pos;
    }
    return true;
}
}  // namespace

std::optional<std::string> AniFirstFrame(std::string_view d) {
    if (d.size() < 12 || d.size() > kMaxCursorFileBytes) return std::nullopt;
    if (d.substr(0, 4) != "RIFF" || d.substr(8, 4) != "ACON") return std::nullopt;
    const uint32_t riffSize = U32(d, 4);
    // A container longer than the file is a truncated one.
    if (riffSize < 4 || riffSize > d.size() - 8) return std::nullopt;
    std::optional<std::string> frame;
    bool found = false;
    const bool whole =
        ForEachChunk(d, 12, 8 + static_cast<size_t>(riffSize), [&](std::string_view id, std::string_view body) {
            if (id != "LIST" || body.size() < 4 || body.substr(0, 4) != "fram") return false;
            const bool listWhole = ForEachChunk(body, 4, body.size(), [&](std::string_view sub, std::string_view data) {
                if (sub != "icon") return false;
                frame = std::string(data);
                return true;
            });
            found = listWhole && frame.has_value();
            return true;
        });
    if (!whole || !found) return std::nullopt;
    return frame;
}

std::unique_ptr<TBitmap> CursorPicture(std::string_view data) {
    if (data.size() < 6 || data.size() > kMaxCursorFileBytes) return nullptr;
    // A cursor file is an icon file of type 2 whose entries carry the hot
    // spot where an icon has planes and depth; the icon reader takes it as
    // type 1.
    const uint16_t type = U16(data, 2);
    if (U16(data, 0) != 0 || (type != 1 && type != 2)) return nullptr;
    std::string bytes(data);
    bytes[2] = 1;
    bytes[3] = 0;
    try {
        TMemoryStream stream(bytes);
        TIcon icon;
        icon.LoadFromStream(stream);
        if (!icon.Image() || icon.Image()->Empty()) return nullptr;
        auto picture = std::make_unique<TBitmap>();
        picture->Assign(*icon.Image());
        return picture;
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::unique_ptr<TBitmap> ReadCursorFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    // One byte more than the bound tells a file that is too large.
    std::string data(kMaxCursorFileBytes + 1, '\0');
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    data.resize(static_cast<size_t>(in.gcount()));
    if (data.size() > kMaxCursorFileBytes) return nullptr;
    if (data.size() >= 4 && data.compare(0, 4, "RIFF") == 0) {
        const std::optional<std::string> frame = AniFirstFrame(data);
        return frame ? CursorPicture(*frame) : nullptr;
    }
    return CursorPicture(data);
}

}  // namespace qmx
