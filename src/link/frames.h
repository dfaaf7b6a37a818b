// The 8-byte command frame the program sends to the laser head, the link's
// CRC-8 and the command numbers in use.
//
// Frame: AA, group, command, p1 high, p1 low, p2 high, p2 low, CRC-8 of the
// seven bytes before it. The CRC-8 is polynomial 0x31, most significant bit
// first, start value 0xFF, no reflection and no final XOR (CRC-8/NRSC-5,
// check value 0xF7 over "123456789"). The head's 16-byte frames carry the
// same CRC; run over a whole good frame, CRC byte included, it gives 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qmx {

inline constexpr size_t kCommandFrameSize = 8;
inline constexpr uint8_t kFrameStartByte = 0xAA;
inline constexpr uint8_t kCrc8Init = 0xFF;
inline constexpr uint8_t kCrc8Poly = 0x31;

// Groups (labels of the frame monitor in brackets).
inline constexpr uint8_t kGroupMain = 0xB0;  // "SYS": streams, zeroing, accessories, identification, settings
inline constexpr uint8_t kGroupService = 0xAD;  // "ADC": converter board calibration, registers, EEPROM
inline constexpr uint8_t kGroupTables = 0xD5;  // "DSP": signal processor tables and registers, XY/XYZ channels

struct TRamkaKomendy {
    std::array<uint8_t, kCommandFrameSize> Bytes{};

    uint8_t Group() const { return Bytes[1]; }
    uint8_t Command() const { return Bytes[2]; }
    uint16_t P1() const { return static_cast<uint16_t>(Bytes[3] << 8 | Bytes[4]); }
    uint16_t P2() const { return static_cast<uint16_t>(Bytes[5] << 8 | Bytes[6]); }
    const uint8_t* Data() const { return Bytes.data(); }
    bool operator==(const TRamkaKomendy&) const = default;
};

// One CRC step: folds one byte into crc.
constexpr uint8_t ObliczCRC8(uint8_t crc, uint8_t byte) {
    for (int i = 0; i < 8; ++i) {
        const bool top = ((crc ^ byte) & 0x80) != 0;
        crc = static_cast<uint8_t>(crc << 1);
        if (top) crc ^= kCrc8Poly;
        byte = static_cast<uint8_t>(byte << 1);
    }
    return crc;
}

// CRC of count bytes from init. A good head frame gives 0 over all its bytes.
constexpr uint8_t Crc8(const uint8_t* data, size_t count, uint8_t init = kCrc8Init) {
    uint8_t crc = init;
    for (size_t i = 0; i < count; ++i) crc = ObliczCRC8(crc, data[i]);
    return crc;
}

// Builds a command frame. Bits above 8 (group, command) and above 16 (p1,
// p2) are dropped, so p1 = 0x10000 sends 00 00 and p1 = -1 sends FF FF.
constexpr TRamkaKomendy MakeCommandFrame(int group, int command, int p1, int p2) {
    TRamkaKomendy f;
    const auto u1 = static_cast<uint32_t>(p1);
    const auto u2 = static_cast<uint32_t>(p2);
    f.Bytes[0] = kFrameStartByte;
    f.Bytes[1] = static_cast<uint8_t>(group);
    f.Bytes[2] = static_cast<uint8_t>(command);
    f.Bytes[3] = static_cast<uint8_t>(u1 >> 8);
    f.Bytes[4] = static_cast<uint8_t>(u1);
    f.Bytes[5] = static_cast<uint8_t>(u2 >> 8);
    f.Bytes[6] = static_cast<uint8_t>(u2);
    f.Bytes[7] = Crc8(f.Bytes.data(), kCommandFrameSize - 1);
    return f;
}

// The frame monitor's text of a frame: each byte as two upper-case hex
// digits followed by "," ("AA,B0,52,00,00,00,00,B7,").
void AppendFrameHex(std::string& out, const uint8_t* data, size_t count);

// Fixed byte sequences written as raw bytes (not through the send queue).
using TRawCommandBytes = std::array<uint8_t, kCommandFrameSize>;

// Wake-up / reset: command 0x52 with zero parameters and its own CRC. Sent
// raw when a Bluetooth or WiFi link opens and when the head is reset over
// Bluetooth or WiFi.
inline constexpr TRawCommandBytes kWakeUpFrame{0xAA, 0xB0, 0x52, 0x00, 0x00, 0x00, 0x00, 0xB7};
// Identify: command 0x38 with zero parameters; the head answers with its
// serial number.
inline constexpr TRawCommandBytes kIdentifyFrame{0xAA, 0xB0, 0x38, 0x00, 0x00, 0x00, 0x00, 0x27};
// Reset of a second-line head on USB: command 0x52 carrying the identify
// frame's CRC byte (0x27, not 0xB7). This is exactly what such heads have
// always received at this point; a head that checks the CRC discards it,
// and the link then treats the head as running its program. Kept byte for
// byte on purpose: do not "correct" the CRC without a head to try it on.
inline constexpr TRawCommandBytes kSecondLineUsbResetFrame{0xAA, 0xB0, 0x52, 0x00, 0x00, 0x00, 0x00, 0x27};

// Commands of group 0xB0 (p1 = p2 = 0 unless noted).
namespace cmd {
inline constexpr uint8_t kStartMeasurementStream = 50;  // p2 = 1 when a page is entered
inline constexpr uint8_t kStopMeasurementStream = 51;
inline constexpr uint8_t kStartVelocityStream = 52;  // p2 = 1 when the velocity page is entered
inline constexpr uint8_t kIdentify = 56;  // reply carries the serial number
inline constexpr uint8_t kWriteSerialNumber = 57;  // p1, p2: high and low 16 bits; between 80 and 81
inline constexpr uint8_t kSignalSupervisionOn = 58;
inline constexpr uint8_t kSignalSupervisionOff = 59;
inline constexpr uint8_t kStopAllStreams = 60;
inline constexpr uint8_t kRequestData1 = 61;  // 61, 63, 65, 64: the data request, in this order
inline constexpr uint8_t kRequestData2 = 63;
inline constexpr uint8_t kRequestData3 = 65;
inline constexpr uint8_t kTriggerAcknowledge = 64;  // p1 = 1 acknowledges the trigger bit; p1 = 0 after zeroing
inline constexpr uint8_t kStartHighRateSampling = 66;
inline constexpr uint8_t kStopHighRateSampling = 67;
inline constexpr uint8_t kMeteoOn = 70;
inline constexpr uint8_t kMeteoOff = 71;
inline constexpr uint8_t kZeroCount = 72;  // followed by 64
inline constexpr uint8_t kMeasurementStart = 73;
inline constexpr uint8_t kRead24BitValue = 79;
inline constexpr uint8_t kServiceBegin = 80;  // precedes 57, 121, 127
inline constexpr uint8_t kServiceEnd = 81;
inline constexpr uint8_t kWakeUp = 0x52;  // raw frames only, see kWakeUpFrame
inline constexpr uint8_t kVersion = 83;
inline constexpr uint8_t kAcquisitionStop = 86;
inline constexpr uint8_t kBeforeStreamStart = 87;
inline constexpr uint8_t kBeamPositionOn = 88;
inline constexpr uint8_t kBeamPositionOff = 89;
inline constexpr uint8_t kXyzOn = 93;
inline constexpr uint8_t kXyzOff = 94;
inline constexpr uint8_t kXyAutoOn = 95;
inline constexpr uint8_t kXyAutoOff = 96;
inline constexpr uint8_t kReadTableA = 97;  // calibration table blocks
inline constexpr uint8_t kReadTableB = 99;
inline constexpr uint8_t kSettingsResolution1 = 101;  // p1 averaging index, p2 second-axis setting
inline constexpr uint8_t kSettingsOther = 102;
inline constexpr uint8_t kWirelessMeteoOn = 121;
inline constexpr uint8_t kWirelessMeteoOff = 122;
inline constexpr uint8_t kWirelessMeteoReconnect = 127;
inline constexpr uint8_t kStabilisationWarning = 144;
inline constexpr uint8_t kHeadOn = 145;
inline constexpr uint8_t kHeadOff = 146;
inline constexpr uint8_t kReadSecondLineValues = 164;
inline constexpr uint8_t kOffsetSetting = 165;  // p1, p2
inline constexpr uint8_t kAmplitudeSetting = 166;  // p1, p2
inline constexpr uint8_t kPhaseChart = 167;  // p1 = 1 start, 0 stop; p1 = p2 = 0x5EB reads
inline constexpr uint8_t kStartDynamicSampling = 174;  // p1, p2
inline constexpr uint8_t kEndDynamicSampling = 175;
inline constexpr uint8_t kEndDynamicSamplingAlt = 180;
inline constexpr uint8_t kReadPhase = 181;
inline constexpr uint8_t kWritePhase = 182;  // p1
inline constexpr uint8_t kVibrometerRange = 183;  // p1 = 0..15
inline constexpr uint8_t kVibrometerDeadTime = 184;  // p1
inline constexpr uint8_t kVibrometerThreshold = 185;  // p1
inline constexpr uint8_t kDynamicDcComponent = 186;  // p1 = 1 on, 0 off

// A frame with this command is also acknowledged by 97 or 99 when one of
// its parameter bytes holds that number.
inline constexpr uint8_t kTableAckCommand = 0x82;
}  // namespace cmd

// Commands of group 0xAD.
namespace cmd_service {
inline constexpr uint8_t kChannels = 1;
inline constexpr uint8_t kWriteRegisterRow = 2;  // p1 laser value, p2 housing value
inline constexpr uint8_t kWriteEeprom = 3;
inline constexpr uint8_t kReadRegisters = 4;
inline constexpr uint8_t kPreheating = 5;  // p1 = 1 on, 0 off
inline constexpr uint8_t kPreheatingParameter = 6;  // p1
inline constexpr uint8_t kPidParameters = 7;  // p1, p2
inline constexpr uint8_t kReadConverterValues = 8;
inline constexpr uint8_t kStabilisationParameters = 9;  // p1, p2
inline constexpr uint8_t kWavelengthAndOffsets = 15;
inline constexpr uint8_t kXyzCalibration = 17;
inline constexpr uint8_t kIndicatorLimits = 18;
inline constexpr uint8_t kBeamScale = 21;
inline constexpr uint8_t kConverterSerial = 44;
inline constexpr uint8_t kWriteConverterSerial = 45;  // p1, p2
inline constexpr uint8_t kConverterVersion = 46;
inline constexpr uint8_t kExpansionCoefficient = 47;  // p1 = coefficient x 1e8, second line only
inline constexpr uint8_t kReferenceTemperature = 48;  // p1 = temperature x 100, second line only
inline constexpr uint8_t kConverterState = 100;  // p1
}  // namespace cmd_service

// Commands of group 0xD5.
namespace cmd_tables {
inline constexpr uint8_t kProcessorVersion = 3;
inline constexpr uint8_t kResetTable = 7;
inline constexpr uint8_t kWriteTableEntry = 8;  // p1, p2
inline constexpr uint8_t kReadTableRow = 9;  // p1 = row
inline constexpr uint8_t kCalibrateTable = 10;
}  // namespace cmd_tables

}  // namespace qmx
