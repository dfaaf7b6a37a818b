// What the service page shows of the head's registers, without the window:
// the decimal/hexadecimal converter, the texts of the display operations and
// the rotary table's state.
#pragma once

#include <cstdint>
#include <string>

namespace qmx {

// Leaving the decimal edit: the low 8 bits of the number as two upper-case
// hex digits; "0" when the text is no 32-bit integer.
std::string DecimalToHexText(const std::string& decimal);
// Leaving the hexadecimal edit: "$" + text read as up to 32 bits in two's
// complement, in decimal; "0" when it cannot be read.
std::string HexToDecimalText(const std::string& hex);

// The low 16 bits as four upper-case hex digits.
std::string Hex4(int64_t value);
// Fixed-point with 4 significant digits and 1 decimal (tilt and rotation).
std::string TiltText(double value);
// Fixed-point with 3 significant digits and 1 decimal (beam scales).
std::string BeamScaleText(double value);

// Reply 181: the phase in tenths as the head sends it (two's complement).
int32_t PhaseFromReply(uint16_t value);
// The phase edit's value for it, limited to -10..10.
double PhaseShown(int32_t tenths);

// The rotary table's state field: 0 and 1 "init", 2 "idle", 4 "busy", 18
// "ready", any other code empty.
std::string RotaryStateText(int state);
// The language key of a rotary error code (looked up, not shown).
std::string RotaryErrorKey(int code);

}  // namespace qmx
