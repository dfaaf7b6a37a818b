/*
 * Converts register values to and from the text a service page shows. The functions keep no state
 * and do not depend on one another; text that cannot be parsed gives "0" instead of an error.
 */
#include "modes/service/service_registers.h"

#include <algorithm>

#include "platform/rtl/sysutils.h"

namespace qmx {

std::string DecimalToHexText(const std::string& decimal) {
    int64_t v = 0;
    if (!TryStrToInt(decimal, v) || v < INT32_MIN || v > INT32_MAX) return "0";
    // The range check accepts any 32-bit integer, but only its lowest byte survives: -1 gives "FF"
    // and 256 gives "00".
    return IntToHex(static_cast<uint64_t>(v) & 0xFFu, 2);
}

std::string HexToDecimalText(const std::string& hex) {
    int64_t v = 0;
    if (!TryStrToInt("$" + hex, v) || v < 0 || v > 0xFFFFFFFFLL) return "0";
    // Going through uint32_t keeps the bit pattern, so "FFFFFFFF" gives -1.
    return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(v)));
}

std::string Hex4(int64_t value) { return IntToHex(static_cast<uint64_t>(value) & 0xFFFFu, 4); }

std::string TiltText(double value) { return FloatToStrF(value, TFloatFormat::ffFixed, 4, 1); }

std::string BeamScaleText(double value) { return FloatToStrF(value, TFloatFormat::ffFixed, 3, 1); }

int32_t PhaseFromReply(uint16_t value) { return static_cast<int16_t>(value); }

double PhaseShown(int32_t tenths) { return std::clamp(tenths * 0.1, -10.0, 10.0); }

std::string RotaryStateText(int state) {
    switch (state) {
        case 0:
        case 1: return "init";
        case 2: return "idle";
        case 4: return "busy";
        case 18: return "ready";
        default: return "";
    }
}

std::string RotaryErrorKey(int code) { return "RotaryErrorCode" + std::to_string(code); }

}  // namespace qmx
