// The buffer a device reader thread reads into. A caller may ask for any
// read size (the communication library's buffers take any but 0); the size
// only bounds each read, and the buffer, allocated at once, is capped so a
// huge one cannot exhaust memory. Serial ports and sockets read alike.
#pragma once

#include <algorithm>
#include <cstdint>

namespace qmx {

inline constexpr uint32_t kDefaultReadChunk = 4096;
inline constexpr uint32_t kMaxReadChunk = 64 * 1024;

// The reader's buffer size for an asked size (0: the default).
constexpr uint32_t ReadChunkSize(uint32_t asked) {
    return asked == 0 ? kDefaultReadChunk : std::min(asked, kMaxReadChunk);
}

}  // namespace qmx
