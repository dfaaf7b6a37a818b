// The service page's frame group without the window: a command frame typed
// in by hand.
#pragma once

#include <cstdint>

namespace qmx {

// The group choice of the frame group ("SYS" is the default).
enum class TFrameGroupChoice { Sys, Adc, Dsp };

struct TTypedFrame {
    int Group = 0;
    int Command = 0;
    int P1 = 0;
    int P2 = 0;
    bool operator==(const TTypedFrame&) const = default;
};

// Ranges of the three edits (no minus sign, no decimals).
inline constexpr double kFrameCommandMax = 255;
inline constexpr double kFrameDataMax = 65535;
// The Enter key in any of the three edits sends, as "Wyslij" does.
inline constexpr uint16_t kFrameSendKey = 13;

// The frame "Wyslij" queues: 0xAD for "ADC", 0xD5 for "DSP", 0xB0 otherwise;
// the command and data words rounded and held in their edits' ranges.
TTypedFrame TypedFrame(TFrameGroupChoice group, double command, double data1, double data2);

}  // namespace qmx
