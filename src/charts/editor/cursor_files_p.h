// Cursor files from outside, read within bounds: a ".cur" (or ".ico") goes
// through the platform's icon reader; a ".ani" is a RIFF "ACON" container
// whose first frame (an embedded cursor file) is taken. Anything that does
// not read gives no picture, and the caller keeps the arrow. Window-free.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qmx {

class TBitmap;

// Larger files are not cursors.
inline constexpr size_t kMaxCursorFileBytes = size_t{1} << 20;

// The bytes of the first frame ("icon" chunk of the "fram" list); nothing
// when the data is no complete RIFF "ACON" container within the bound.
std::optional<std::string> AniFirstFrame(std::string_view data);
// The picture of a cursor or icon file (32-bit with alpha); nullptr when
// the data is not one.
std::unique_ptr<TBitmap> CursorPicture(std::string_view data);
// The picture of a ".cur", ".ico" or ".ani" file (by its content); nullptr
// when the file is missing, too large or unreadable.
std::unique_ptr<TBitmap> ReadCursorFile(const std::string& path);

}  // namespace qmx
