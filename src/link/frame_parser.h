// The receive side of the head link: the byte splitter that cuts the head's
// byte stream into frames (or reads the greeting after a reset), and the
// parsers of the three reply groups and the sample block frames.
//
// Frames from the head (multi-byte numbers big-endian unless noted):
//   0xAA reply, 16 bytes: AA, group, command, twelve data bytes, CRC-8 (the
//        CRC over all 16 bytes from 0xFF is 0);
//   0xAB block, 115 bytes, no CRC: AB, signal level, command 12 or 23, status
//        word, ten groups of 11 bytes with four 22-bit samples each;
//   0xAC short block (second head line), 22 bytes, no CRC: AC, -, command 9
//        or 13, signal level, status word, four 32-bit samples.
//
// All of it runs on the receive thread. Values go into TLinkState first, then
// its events are set. What the window shows is handed over through
// IDispatcher::Synchronize with the receive thread's cancel token (the thread
// waits); frame-monitor traces go straight to LogReceivedFrame, which any
// thread may call.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "link/acquisition_state.h"
#include "link/link_state.h"

namespace qmx {

class IClock;
class IDispatcher;

// Frame sizes by start byte.
inline constexpr size_t kReplyFrameSize = 16;  // 0xAA
inline constexpr size_t kBlockFrameSize = 115;  // 0xAB
inline constexpr size_t kShortBlockFrameSize = 22;  // 0xAC
inline constexpr uint8_t kReplyStart = 0xAA;
inline constexpr uint8_t kBlockStart = 0xAB;
inline constexpr uint8_t kShortBlockStart = 0xAC;

// Bytes of one batch that are split; the rest of a larger batch is dropped.
inline constexpr int kMaxSplitBytes = 64999;
// Greeting text lines longer than this are cut (the rest of the line is
// skipped, the line still ends at its CR LF).
inline constexpr size_t kMaxGreetingLine = 255;
// The head's serial number as shown: the 32 bits as an unsigned decimal number.
std::string SerialNumberText(int32_t serial);
// Greeting bytes as the connection list shows them: printable ASCII as it
// is, every other byte (line ends, the reset echo 0xAA, the variant byte) as
// "<XX>" with two upper-case hexadecimal digits.
std::string PrintableGreetingText(std::string_view bytes);

// Rows of the side-axis averaging ring.
inline constexpr int kXyAveragingRows = 256;
// Counting CRC errors restarts at 0 above this.
inline constexpr int32_t kMaxCrcErrorCount = 1000000;

// The frame monitor's switches (the sniffer tab) and the service page's
// terminal and chart recording switches. The service page sets them; the
// receive thread reads them.
struct TReceiveMonitorFlags {
    std::atomic<bool> Monitor{false};  // the monitor runs
    std::atomic<bool> Received{true};  // "received" filter: every received trace needs it
    std::atomic<bool> Adc{true};  // group 0xAD
    std::atomic<bool> Dsp{true};  // group 0xD5
    std::atomic<bool> Sys{true};  // group 0xB0 other than the data frames
    std::atomic<bool> CrcErrors{false};  // frames that failed the CRC check
    std::atomic<bool> Data{false};  // data frames and sample block frames
    std::atomic<bool> Greeting{false};  // the greeting's variant text and serial number
    std::atomic<bool> TerminalShowData{false};  // terminal shows data frames and CRC errors
    std::atomic<bool> TerminalSaveData{false};  // ... and records them to its file
    std::atomic<bool> ChartSaveData{false};  // chart recording of group 0xAD frames
};

// Values handed to the window.
struct TConverterReadout {  // group 0xAD reply 1
    std::array<uint16_t, 4> Channels{};
    // Bytes 11..14 as received; their reading depends on ZnrHead: a
    // second-line head gives byte 13, u16(11,12) and bit 0 of byte 11,
    // otherwise u16(11,12), bit 0 of byte 12 and bit 1 of byte 13; byte 14 both.
    std::array<uint8_t, 4> StateBytes{};
    bool ZnrHead = false;
};
struct TConverterSettings {  // group 0xAD reply 8
    uint16_t Preheating = 0;  // u16(3,4)
    uint16_t RegulationRange = 0;  // u16(7,8)
    uint8_t TimeConstant = 0;  // byte 11
    uint8_t UnitStep = 0;  // byte 12
    uint16_t Level = 0;  // u16(9,10)
    uint8_t Fork = 0;  // byte 13
    uint8_t HoldTime = 0;  // byte 14
};
struct TBeamReadings {  // group 0xD5 reply 1
    int32_t A = 0, B = 0, C = 0, D = 0;  // current, offsets taken off, signed
    uint8_t PowerX = 0, PowerY = 0;  // bytes 11 and 12
    int32_t AverageA = 0, AverageB = 0;  // averaged a and b
    int32_t ReadingX = 0, ReadingY = 0;  // averaged c and d (BeamReadingX/Y)
};
struct TPhasePoint {
    uint16_t X = 0, Y = 0;
};

// Adds a reply's points to the phase chart's series and, when it then holds
// more than 1000 points, removes its three oldest (so it keeps at most 1002).
void AppendPhaseChartPoints(std::vector<TPhasePoint>& series, const std::array<TPhasePoint, 3>& points);

// Window-side effects. Every member runs on the window thread through a
// synchronized call, except LogReceivedFrame, which is called on the receive
// thread. Empty members do nothing. Texts are UTF-8.
struct TReceiveDisplay {
    // Received-frames log of the monitor (thread-safe; the log checks nothing).
    std::function<void(const std::string&)> LogReceivedFrame;

    // Service page lists and recordings.
    std::function<void(const std::string&)> ShowTerminalLine;
    std::function<void(const std::string&)> WriteTerminalFileLine;
    std::function<void(const std::string&)> ShowFrameViewLine;
    std::function<void(const std::string&)> WriteChartFileLine;
    std::function<void(const std::string&)> ShowConnectionListLine;

    // CRC errors: the sniffer's count; the dynamic page's CRC-error state.
    std::function<void(int32_t)> ShowCrcErrorCount;
    std::function<void()> DynamicCrcError;

    // Greeting and group 0xB0 replies.
    std::function<void()> ShowWirelessMeteoPanel;
    std::function<void(int32_t)> ShowHeadSerial;  // reply 56 and the greeting
    std::function<void(int32_t)> HandOverValue79;  // reply 79: 24-bit value, not shown
    std::function<void(uint16_t)> ShowSystemVersion;  // reply 83
    std::function<void(const std::array<uint16_t, 4>&)> ShowZnrHeadSettings;  // reply 164
    std::function<void(const std::array<TPhasePoint, 3>&)> AddPhaseChartPoints;  // reply 167, service page
    std::function<void(uint16_t)> ShowPhase;  // reply 181
    // Rotary mode, after every group 0xB0 or block frame: the start button is
    // enabled exactly when the reading is valid; the rotary-link symbol.
    std::function<void(bool)> UpdateRotaryControls;

    // Group 0xAD replies.
    std::function<void(const TConverterReadout&)> ShowConverterReadout;  // 1
    std::function<void(const std::array<uint16_t, 4>&)> ShowRegisterValues;  // 4
    std::function<void(const TConverterSettings&)> ShowConverterSettings;  // 8
    std::function<void(double)> ShowWavelength;  // 15, nm
    std::function<void(double scaleX, double scaleY, int32_t offsetX, int32_t offsetY)> ShowBeamParameters;  // 15, 21
    std::function<void(const std::array<uint16_t, 3>& low, const std::array<uint16_t, 3>& high)> ShowXyzLimits;  // 17
    std::function<void(int32_t min, int32_t max)> LoadIndicatorLimits;  // 18
    std::function<void(uint32_t)> ShowConverterSerial;  // 44
    std::function<void(uint16_t)> ShowConverterVersion;  // 46

    // Group 0xD5 replies.
    std::function<void(const TBeamReadings&)> ShowBeamReadings;  // 1, service page
    std::function<void(const TBeamReadings&)> UpdateAlignmentChart;  // 1, readout page with its alignment box
    std::function<void(const std::array<uint16_t, 3>& raw, double rotation, double tilt)>
        ShowXyzReadings;  // 2, service page
    std::function<void(double rotation, double tilt)> ShowHeadTilt;  // 2, readout page with its head box
    std::function<void(uint16_t)> ShowProcessorVersion;  // 3
    std::function<void(uint8_t)> SetPointNumber;  // 8, service page
    std::function<void(const std::array<int16_t, 6>&)> ShowReadTable;  // 9, service page, frame order
    std::function<void(uint8_t state, uint16_t errorCode)> ShowRotaryState;  // 48
};

// Everything the receive side works with, passed in by its owner.
struct TReceiveContext {
    TLinkState& State;
    IDispatcher& Dispatcher;
    IClock& Clock;
    const TReceiveDisplay& Display;
    const TReceiveMonitorFlags& Flags;
    // The window's page, mode and readout check boxes, and the XY averaging.
    const TAcquisitionState& Acquisition;
};

// CRC-8 of the link (table form of ObliczCRC8) over count bytes from init.
uint8_t HeadFrameCrc8(const uint8_t* data, size_t count, uint8_t init = 0xFF);

// One receive thread's splitter and parsers; a partly received frame and the
// greeting's progress live here, so they survive between batches but not a
// new thread.
class TFrameParser {
public:
    // cancel: the receive thread's token; synchronized calls are withdrawn
    // once it is cancelled.
    TFrameParser(const TReceiveContext& context, TCancelToken cancel);
    TFrameParser(const TFrameParser&) = delete;
    TFrameParser& operator=(const TFrameParser&) = delete;

    // Splits one batch (at most kMaxSplitBytes of it), in frame or greeting
    // mode by TLinkState::GreetingMode.
    void AnalizujStrumien(const uint8_t* bytes, int count);

    // Parsers of one complete frame. ParseMainFrame takes group-0xB0 replies
    // and both block frames (its length tells them apart).
    void ParseMainFrame(const uint8_t* frame, size_t length);
    void ParseServiceFrame(const uint8_t* frame);  // 16 bytes, group 0xAD
    void ParseTableFrame(const uint8_t* frame);  // 16 bytes, group 0xD5

    int32_t SplitState() const { return splitState_; }
    // Frames dropped because their start byte, length and command do not
    // belong together (or ZnrHead says the other head line).
    uint64_t MismatchedFrameCount() const { return mismatched_; }
    // Block frames whose command byte showed a false start byte.
    uint64_t FalseStartCount() const { return falseStarts_; }
    // Greeting bytes cut from over-long lines.
    uint64_t GreetingBytesCut() const { return greetingCut_; }

private:
    void SplitFrames(const uint8_t* p, int n, int& i);
    // Splits bytes again; the first marked ones belong to a frame already
    // counted as a CRC error, so frames starting in them began at a false
    // start and their CRC failures are not counted again.
    void Replay(const uint8_t* bytes, size_t count, size_t marked);
    // After a CRC failure: 1 when the bytes in look_ begin a frame header, 0
    // when they do not, -1 when more are needed.
    int NextIsFrameHeader() const;
    void GreetingByte(uint8_t b);
    // False when the CRC failed.
    bool ReplyFrameComplete();
    void BlockFrameComplete(size_t length);
    void ParseSampleFrame(const uint8_t* frame, size_t length, uint8_t cmd);
    void Acknowledge(uint8_t cmd);
    void AfterMainFrame();
    // Runs fn on the window thread and waits (true when it ran).
    template <class F>
    bool Sync(F&& fn);
    // Hands the values to one display member; nothing when it is empty.
    template <class Fn, class... A>
    void Show(const Fn& fn, const A&... args);
    // Hands text_ to the received-frames log, with the tick count in front.
    void TraceText(bool withTick);
    bool MonitorReceived() const;

    const TReceiveContext ctx_;
    TCancelToken cancel_;

    int32_t splitState_ = 0;
    std::array<uint8_t, 231> frameBuffer_{};
    bool replaying_ = false;  // splitting bytes of a failed frame again
    // Leading bytes of the frame in hand that are marked (0: it started in
    // new bytes and its CRC failure counts).
    size_t frameMarked_ = 0;
    size_t replayMarked_ = 0;
    // Bytes of a frame that failed its CRC, split again unless the bytes after
    // it begin a frame header; look_ collects those bytes.
    std::array<uint8_t, kReplyFrameSize> pending_{};
    size_t pendingCount_ = 0;
    size_t pendingMarked_ = 0;  // leading bytes of pending_ that are marked
    std::array<uint8_t, 3> look_{};
    size_t lookCount_ = 0;
    bool greetingActive_ = false;  // the mode the state was counted in
    bool pendingCr_ = false;  // a greeting CR waits for its LF (also across batches)
    std::string greetingText_;
    uint8_t greetingMode_ = 0;  // 1 boot loader, 2 head program
    std::array<uint8_t, 4> serialBytes_{};

    std::array<std::array<int32_t, 4>, kXyAveragingRows> xyRing_{};
    int xyRingPos_ = 0;

    uint64_t mismatched_ = 0;
    uint64_t falseStarts_ = 0;
    uint64_t greetingCut_ = 0;
    std::string text_;  // monitor text of the current frame, reused
    std::string traceLine_;  // "<tick> <text>", reused
};

}  // namespace qmx
