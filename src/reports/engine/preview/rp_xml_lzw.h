// LZW decoding of the pictures embedded in XML report documents: codes of
// 9 to 12 bits, most significant bit first, 256 clears the table and 257
// ends the data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/sysutils.h"

namespace qmx {

class ERpLzwError : public Exception {
public:
    using Exception::Exception;
};

// Decodes input from its start up to the end code. Throws ERpLzwError
// ("LZWDecode: End of stream", "LZWDecode: code>=idxCodeTable") on damaged
// data. A stream that fills the 4096-entry table without clearing goes on
// with 12-bit codes and adds no further entries.
// maxOutput bounds what one picture may expand to (an error beyond it).
std::string RpLzwDecode(std::string_view input, size_t maxOutput = size_t{256} << 20);

}  // namespace qmx
