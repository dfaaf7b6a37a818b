/*
 * Turns received bytes into link state, events and window updates. AnalizujStrumien feeds a batch
 * to the greeting reader or to the frame splitter, whose place is kept between batches, so a frame
 * may arrive in pieces. A complete 16-byte frame passes a CRC check and goes to the parser of its
 * group; block frames go straight to ParseMainFrame. The parsers write values into TLinkState and
 * set events for waiting threads, while Sync holds this thread until the window has taken a value.
 * The splitter's own state has no lock, so a parser must be fed from one thread at a time.
 */
#include "link/frame_parser.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "link/frames.h"
#include "platform/rtl/dispatcher.h"
#include "platform/rtl/threads.h"

namespace qmx {

namespace {

// Entry i is one step from a zero register with byte i. Building the table at compile time from
// ObliczCRC8 keeps the fast path and the bytewise routine in agreement.
constexpr std::array<uint8_t, 256> MakeCrcTable() {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = ObliczCRC8(0, static_cast<uint8_t>(i));
    return t;
}

// The CRC has no reflection and no final XOR, so a step is table[crc ^ byte].
constexpr std::array<uint8_t, 256> kCrcTable = MakeCrcTable();

// Multi-byte fields are big-endian, except the first-line samples in ParseSampleFrame. No bounds
// are checked here: in a 16-byte frame the parsers read no further than byte 14.
inline uint16_t U16(const uint8_t* f, size_t a) { return static_cast<uint16_t>(f[a] << 8 | f[a + 1]); }
inline uint32_t U32(const uint8_t* f, size_t a) {
    // Each byte is widened to unsigned before its shift, because a byte of 0x80 or more shifted by
    // 24 as an int would run into the sign bit.
    return static_cast<uint32_t>(f[a]) << 24 | static_cast<uint32_t>(f[a + 1]) << 16 |
        static_cast<uint32_t>(f[a + 2]) << 8 | f[a + 3];
}
inline int32_t S32(const uint8_t* f, size_t a) { return static_cast<int32_t>(U32(f, a)); }

// Group 0xB0 frames the monitor counts as data (they need the data filter
// instead of "SYS" and go to the terminal, not the frame view).
inline bool IsDataFrame(uint8_t group, uint8_t cmd) {
    // Commands 21 and 22 also carry measured values but are not in this list, so the monitor
    // filters them as "SYS".
    return group == kGroupMain && ((cmd >= 5 && cmd <= 9) || cmd == 97 || cmd == 99);
}

// Data frames never acknowledge.
inline bool NeverAcknowledges(uint8_t cmd) { return (cmd >= 5 && cmd <= 13) || (cmd >= 21 && cmd <= 23); }

// Counts down but stops at zero. The compare-exchange reloads cur when another thread changed the
// value in between, so a fresh count stored meanwhile is not overwritten with an old one less one.
void DecrementWhilePositive(std::atomic<int32_t>& v) {
    int32_t cur = v.load();
    while (cur > 0 && !v.compare_exchange_weak(cur, cur - 1)) {}
}

// Lets a callback be left unset. Used inside a Sync block that serves several callbacks, where
// some of them may be empty.
template <class Fn, class... Args>
inline void CallFrameParser(const Fn& fn, Args&&... args) {
    if (fn) fn(std::forward<Args>(args)...);
}

// Fills the digits from the last one backwards, so leading zeros come from the initial string:
// 123456 gives "0001E240".
std::string Hex8(uint32_t v) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s(8, '0');
    for (int i = 7; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = kDigits[v & 0xF];
    return s;
}

}  // namespace

// The number is kept as a signed value but shown unsigned, so a stored -1 reads 4294967295.
std::string SerialNumberText(int32_t serial) { return std::to_string(static_cast<uint32_t>(serial)); }

// Bytes outside 0x20..0x7E become two hex digits in angle brackets, so 0x0D gives "<0D>". A "<"
// from the head is printable and passes unchanged, so the text cannot be turned back into bytes
// with certainty.
std::string PrintableGreetingText(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xB1 would be negative, and both the range test and
        // the digit index would go wrong without this cast.
        const auto b = static_cast<uint8_t>(c);
        if (b >= 0x20 && b < 0x7F) {
            out += c;
        } else {
            out += '<';
            out += kDigits[b >> 4];
            out += kDigits[b & 0xF];
            out += '>';
        }
    }
    return out;
}

// Passing an earlier result as init continues the CRC over a further piece of data. With a count
// of 0 the result is init itself.
uint8_t HeadFrameCrc8(const uint8_t* data, size_t count, uint8_t init) {
    uint8_t crc = init;
    for (size_t i = 0; i < count; ++i) crc = kCrcTable[crc ^ data[i]];
    return crc;
}

// Points come and go in threes, so a series that started empty settles at 999: the next three make
// 1002, which is over 1000, and the oldest three are dropped.
void AppendPhaseChartPoints(std::vector<TPhasePoint>& series, const std::array<TPhasePoint, 3>& points) {
    series.insert(series.end(), points.begin(), points.end());
    if (series.size() > 1000) series.erase(series.begin(), series.begin() + 3);
}

TFrameParser::TFrameParser(const TReceiveContext& context, TCancelToken cancel)
    : ctx_(context), cancel_(std::move(cancel)) {
    // Both strings are members reused from frame to frame, with room set aside for the longest
    // frame so that tracing need not allocate each time.
    text_.reserve(3 * kBlockFrameSize + 16);
    traceLine_.reserve(3 * kBlockFrameSize + 40);
}

// The thread waits for the window; the wrapper holds only a reference, so
// handing it over allocates nothing whatever fn captures.
template <class F>
bool TFrameParser::Sync(F&& fn) {
    auto call = [&fn] { fn(); };
    return ctx_.Dispatcher.Synchronize(cancel_, call);
}

// An unset callback is found before Sync, so it costs no wait for the window. The arguments are
// taken by reference, which works because this thread waits while fn uses them.
template <class Fn, class... A>
void TFrameParser::Show(const Fn& fn, const A&... args) {
    if (fn) Sync([&] { fn(args...); });
}

// Both switches must be on: the monitor itself and its received direction. Callers then apply the
// filter for the kind of frame.
bool TFrameParser::MonitorReceived() const {
    return ctx_.Flags.Monitor.load(std::memory_order_relaxed) && ctx_.Flags.Received.load(std::memory_order_relaxed);
}

// The log callback is called directly on the receiving thread, not through Sync, so whatever is
// attached to it must cope with that. The caller fills text_ first.
void TFrameParser::TraceText(bool withTick) {
    if (!ctx_.Display.LogReceivedFrame) return;
    if (withTick) {
        traceLine_ = std::to_string(ctx_.Clock.TickCount());
        traceLine_ += ' ';
        traceLine_ += text_;
        ctx_.Display.LogReceivedFrame(traceLine_);
    } else {
        ctx_.Display.LogReceivedFrame(text_);
    }
}

// The command is stored before the event is set, so a thread woken by the event finds the command
// that woke it.
void TFrameParser::Acknowledge(uint8_t cmd) {
    ctx_.State.LastAckCommand.store(cmd);
    ctx_.State.LinkEvents[leAcknowledge].SetEvent();
}

// ---- splitter ----------------------------------------------------------------

void TFrameParser::AnalizujStrumien(const uint8_t* bytes, int count) {
    // An empty batch changes nothing. A batch is read only up to kMaxSplitBytes, so the caller has
    // to hand over longer data in pieces.
    if (bytes == nullptr || count <= 0) return;
    const int n = std::min(count, kMaxSplitBytes);
    int i = 0;
    while (i < n) {
        if (cancel_.Cancelled()) return;  // the thread is being stopped
        // The mode is read again for each greeting byte and after each return of SplitFrames,
        // because the greeting may end in the middle of a batch and the bytes behind it are then
        // frames. The acquire pairs with the release store at the end of GreetingByte.
        const bool greeting = ctx_.State.GreetingMode.load(std::memory_order_acquire);
        if (greeting != greetingActive_) {
            // A switch of mode starts afresh: a half frame is no part of a
            // greeting, and a half greeting no part of a frame.
            greetingActive_ = greeting;
            splitState_ = 0;
            pendingCr_ = false;
            pendingCount_ = 0;
            lookCount_ = 0;
        }
        if (greeting) {
            GreetingByte(bytes[i++]);
        } else {
            SplitFrames(bytes, n, i);
        }
    }
}

// Works in runs: hunts for a start byte, then copies as much of the frame as
// the batch holds. Returns after a completed frame so the caller looks at the
// mode again.
//
// A false start byte costs no real frame. When a block frame's command byte
// is not one of its own, the bytes after its start byte are split again at
// once. When a 16-byte frame fails its CRC, the bytes that follow decide: a
// frame header (AA and a known group; AB or AC with a block command) means the
// stream is in step and the frame was damaged in place, so it is dropped
// whole, as it always was; anything else means the frame began at a false
// start, so its bytes after the start byte are split again. Replayed bytes
// come from a copy and end in the live stream's order. Only the bytes of a
// frame counted as a CRC error are marked as no source of a new one: bytes a
// false start took in after them are new, and the frames starting there count.
void TFrameParser::SplitFrames(const uint8_t* p, int n, int& i) {
    while (i < n) {
        // A 16-byte frame has failed its CRC and its last 15 bytes are held back. One to three
        // further bytes decide what becomes of them, and these may only come with a later batch.
        if (pendingCount_ > 0) {
            look_[lookCount_++] = p[i++];
            const int inStep = NextIsFrameHeader();
            if (inStep < 0) continue;  // more bytes needed
            uint8_t bytes[kReplyFrameSize + 3];
            size_t k = 0;
            size_t marked = 0;
            // Out of step: the held bytes go first and the look-ahead bytes after them, as they
            // came in. In step, only the look-ahead bytes are replayed, since they begin the next
            // frame. At most 15 + 3 = 18 bytes are gathered.
            if (inStep == 0) {
                std::memcpy(bytes, pending_.data(), pendingCount_);
                k = pendingCount_;
                marked = pendingMarked_;
            }
            std::memcpy(bytes + k, look_.data(), lookCount_);
            k += lookCount_;
            // Both counts are cleared before Replay, which runs SplitFrames again and may itself
            // leave a newly failed frame pending.
            pendingCount_ = 0;
            lookCount_ = 0;
            Replay(bytes, k, marked);
            continue;
        }
        int32_t s = splitState_;
        // States are 0 for hunting, 1..15 inside a 16-byte frame, 50..163 inside a block frame and
        // 210..230 inside a short block frame. Values in the gaps belong to no frame and restart
        // the hunt.
        if (s > 230 || (s > 15 && s < 50) || (s > 163 && s < 210)) s = 0;
        if (s == 0) {
            // The three start bytes follow each other, so one unsigned comparison covers them:
            // 0xAC gives 2 and stops the hunt, 0xAD gives 3, and 0xA9 wraps round to 255 and is
            // skipped too.
            const uint8_t* q = p + i;
            const uint8_t* const end = p + n;
            while (q<end&& static_cast<uint8_t>(*q - kReplyStart)> 2) ++q;
            i = static_cast<int>(q - p);
            if (i >= n) {
                splitState_ = 0;
                return;
            }
            const uint8_t b = p[i++];
            frameBuffer_[0] = b;
            const size_t at = static_cast<size_t>(i - 1);
            // Counts how many bytes from this start byte on are already marked. With 15 marked
            // bytes and a start byte at index 4, the frame takes in 11 of them; a result of 0
            // means the frame starts with a new byte.
            frameMarked_ = replaying_ && at < replayMarked_ ? replayMarked_ - at : 0;
            splitState_ = b == kReplyStart ? 1 : b == kBlockStart ? 50 : 210;
            continue;
        }
        // Turns the state into the number of bytes already stored: state 52 means 52 - 49 = 3
        // bytes of a block frame, and state 212 means 3 bytes of a short one. Adding base again
        // gives the state to save.
        size_t pos, total;
        int32_t base;
        if (s <= 15) {
            pos = static_cast<size_t>(s), total = kReplyFrameSize, base = 0;
        } else if (s <= 163) {
            pos = static_cast<size_t>(s - 49), total = kBlockFrameSize, base = 49;
        } else {
            pos = static_cast<size_t>(s - 209), total = kShortBlockFrameSize, base = 209;
        }
        // A block frame is looked at once its command byte is in.
        const size_t stop = (total != kReplyFrameSize && pos < 3) ? 3 : total;
        const size_t take = std::min(stop - pos, static_cast<size_t>(n - i));
        std::memcpy(&frameBuffer_[pos], p + i, take);
        i += static_cast<int>(take);
        pos += take;
        // The batch ended inside the frame. The bytes so far stay in frameBuffer_ and the state
        // tells the next call where to go on.
        if (pos < stop) {
            splitState_ = static_cast<int32_t>(pos) + base;
            return;
        }
        if (pos < total) {
            const uint8_t cmd = frameBuffer_[2];
            // These commands must agree with the ones ParseMainFrame and NextIsFrameHeader accept;
            // a block command added in one place only would be split off here or counted there as
            // mismatched.
            const bool own = total == kBlockFrameSize ? (cmd == 12 || cmd == 23) : (cmd == 9 || cmd == 13);
            if (own) {
                splitState_ = static_cast<int32_t>(pos) + base;
                continue;
            }
            ++falseStarts_;
            splitState_ = 0;
            // The start byte is dropped, so each replay is shorter than what was read and the
            // splitting comes to an end. The marked count loses one for that byte and is held to
            // the two bytes replayed.
            Replay(&frameBuffer_[1], 2, frameMarked_ > 1 ? std::min<size_t>(frameMarked_ - 1, 2) : 0);
            continue;
        }
        splitState_ = 0;
        if (total == kReplyFrameSize) {
            if (!ReplyFrameComplete()) {
                // The start byte is left out, as it is known to be false if the frame was out of
                // step. The copy is needed because the next frame overwrites frameBuffer_.
                std::memcpy(pending_.data(), &frameBuffer_[1], kReplyFrameSize - 1);
                pendingCount_ = kReplyFrameSize - 1;
                // A counted frame's bytes are all marked; of a false start's,
                // those that were marked already (the rest are new bytes).
                pendingMarked_ = frameMarked_ > 0 ? frameMarked_ - 1 : pendingCount_;
            }
        } else {
            BlockFrameComplete(total);
        }
        return;
    }
}

// Gives 1 for a frame header, 0 for anything else and -1 while too few bytes are in. At least one
// byte must be in look_, and three are always enough. For example, AA alone gives -1, and AA
// followed by kGroupMain gives 1.
int TFrameParser::NextIsFrameHeader() const {
    const uint8_t b = look_[0];
    if (b == kReplyStart) {
        if (lookCount_ < 2) return -1;
        const uint8_t g = look_[1];
        return g == kGroupMain || g == kGroupService || g == kGroupTables ? 1 : 0;
    }
    if (b == kBlockStart || b == kShortBlockStart) {
        if (lookCount_ < 3) return -1;
        const uint8_t c = look_[2];
        return (b == kBlockStart ? (c == 12 || c == 23) : (c == 9 || c == 13)) ? 1 : 0;
    }
    return 0;
}

void TFrameParser::Replay(const uint8_t* bytes, size_t count, size_t marked) {
    uint8_t copy[kReplyFrameSize + 3];
    // The source may be frameBuffer_, which SplitFrames writes to while it works through these
    // bytes. The copy holds at most 18 bytes here.
    std::memcpy(copy, bytes, count);
    // Replays can nest, since a replayed frame may fail in turn. The outer marks are therefore put
    // back at the end, or the rest of the outer replay would be judged by the inner one's count.
    const bool outerReplaying = replaying_;
    const size_t outerMarked = replayMarked_;
    replaying_ = true;
    replayMarked_ = marked;
    // SplitFrames returns after each completed frame, hence the loop. A frame left unfinished at
    // the end stays in splitState_ and is completed by the live bytes that follow.
    int j = 0;
    while (j < static_cast<int>(count)) SplitFrames(copy, static_cast<int>(count), j);
    replaying_ = outerReplaying;
    replayMarked_ = outerMarked;
}

bool TFrameParser::ReplyFrameComplete() {
    const uint8_t* f = frameBuffer_.data();
    const uint8_t group = f[1];
    const uint8_t cmd = f[2];
    const TReceiveMonitorFlags& fl = ctx_.Flags;
    const TReceiveDisplay& d = ctx_.Display;
    // The CRC runs over the whole frame including its last byte, so an intact frame leaves 0.
    // False tells SplitFrames to hold the frame's bytes back for another look.
    const uint8_t crc = HeadFrameCrc8(f, kReplyFrameSize);

    if (crc != 0) {
        // Nothing is acknowledged, so the sender repeats. A false start inside
        // the bytes of a frame already counted is no new error.
        if (frameMarked_ > 0) return false;
        // The count starts again at 0 once it would pass kMaxCrcErrorCount.
        int32_t count = ctx_.State.CrcErrorCount.load() + 1;
        if (count > kMaxCrcErrorCount) count = 0;
        ctx_.State.CrcErrorCount.store(count);
        const bool log = MonitorReceived() && fl.CrcErrors.load(std::memory_order_relaxed);
        const bool show = fl.TerminalShowData.load(std::memory_order_relaxed) && d.ShowTerminalLine;
        const bool save = fl.TerminalSaveData.load(std::memory_order_relaxed) && d.WriteTerminalFileLine;
        if (log || show || save) {
            text_.clear();
            AppendFrameHex(text_, f, kReplyFrameSize);
            static constexpr char kDigits[] = "0123456789ABCDEF";
            // What is added here is the non-zero remainder over all 16 bytes, not the checksum the
            // head sent; that one is already among the frame's bytes.
            text_ += kDigits[crc >> 4];
            text_ += kDigits[crc & 0x0F];
            text_ += "[ER]";
        }
        if (log) TraceText(false);
        // The dynamic page is told of an error only while a run is on, as one lost frame matters
        // to its data only then.
        const bool dynamic = ctx_.Acquisition.ProgramMode.load(std::memory_order_relaxed) == pgDynamic &&
            ctx_.Acquisition.Run.Running() && d.DynamicCrcError;
        if (d.ShowCrcErrorCount || dynamic || show || save) {
            // All window work for one error shares a single Sync, so the thread waits for the
            // window once and not four times.
            Sync([&] {
                CallFrameParser(d.ShowCrcErrorCount, count);
                if (dynamic) d.DynamicCrcError();
                if (show) d.ShowTerminalLine(text_);
                if (save) d.WriteTerminalFileLine(text_);
            });
        }
        return false;
    }

    const bool data = IsDataFrame(group, cmd);
    bool log = false;
    if (MonitorReceived()) {
        // With the monitor on, each known group has its own filter; a frame of an unknown group is
        // always logged, although no parser handles it below.
        switch (group) {
            case kGroupService: log = fl.Adc.load(std::memory_order_relaxed); break;
            case kGroupMain: log = (data ? fl.Data : fl.Sys).load(std::memory_order_relaxed); break;
            case kGroupTables: log = fl.Dsp.load(std::memory_order_relaxed); break;
            default: log = true; break;
        }
    }
    bool show = false, save = false, view = false, chart = false;
    // Only the service page shows frames that passed the CRC. Data frames go to the terminal and
    // its file, the others to the frame view, and those of the service group also to the chart
    // file.
    if (ctx_.Acquisition.ProgramMode.load(std::memory_order_relaxed) == pgService) {
        if (data) {
            show = fl.TerminalShowData.load(std::memory_order_relaxed) && d.ShowTerminalLine;
            save = fl.TerminalSaveData.load(std::memory_order_relaxed) && d.WriteTerminalFileLine;
        } else {
            view = static_cast<bool>(d.ShowFrameViewLine);
            chart = group == kGroupService && fl.ChartSaveData.load(std::memory_order_relaxed) && d.WriteChartFileLine;
        }
    }
    // The text is built only if someone will take it. This comes before the parsers, so when the
    // window takes a line, the frame's acknowledgement waits until it has done so.
    if (log || show || save || view || chart) {
        text_.clear();
        AppendFrameHex(text_, f, kReplyFrameSize);
        if (log) TraceText(true);
        if (show || save || view || chart) {
            Sync([&] {
                if (view) d.ShowFrameViewLine(text_);
                if (chart) d.WriteChartFileLine(text_);
                if (show) d.ShowTerminalLine(text_);
                if (save) d.WriteTerminalFileLine(text_);
            });
        }
    }

    switch (group) {
        case kGroupService: ParseServiceFrame(f); break;
        case kGroupMain: ParseMainFrame(f, kReplyFrameSize); break;
        case kGroupTables: ParseTableFrame(f); break;
        default: break;  // other groups carry nothing for us
    }
    return true;
}

// No CRC step comes before this one; the command byte was already checked by SplitFrames. The
// frame is traced after it has been decoded, and without the tick.
void TFrameParser::BlockFrameComplete(size_t length) {
    ParseMainFrame(frameBuffer_.data(), length);
    if (MonitorReceived() && ctx_.Flags.Data.load(std::memory_order_relaxed) && ctx_.Display.LogReceivedFrame) {
        text_.clear();
        AppendFrameHex(text_, frameBuffer_.data(), length);
        TraceText(false);
    }
}

// ---- greeting ------------------------------------------------------------------

void TFrameParser::GreetingByte(uint8_t b) {
    const TReceiveDisplay& d = ctx_.Display;
    // splitState_ is shared with the frame splitter, but its values mean something else here: 0..4
    // text lines, 5..8 four further bytes, 9 the variant byte, 10..13 the serial number.
    if (splitState_ > 13) splitState_ = 0;
    int32_t s = splitState_;

    if (s <= 4) {  // four text lines ended by CR LF
        if (s == 0) {
            greetingText_.clear();
            s = splitState_ = 1;
        }
        // CR CR LF still ends the line: the first CR is given up when the second arrives, and that
        // one becomes pending in its turn.
        if (pendingCr_) {
            pendingCr_ = false;
            if (b == 10) {
                const std::string line = PrintableGreetingText(greetingText_);
                greetingText_.clear();
                splitState_ = s + 1;
                Show(d.ShowConnectionListLine, line);
                return;
            }
            // A CR not followed by LF is ignored; b is taken on its own.
        }
        if (b == 13) {
            pendingCr_ = true;  // also when the LF comes in the next batch
            return;
        }
        if (b == 10) return;  // a lone LF
        // Without a limit a head that sends no CR LF would make the text grow for ever. Bytes
        // beyond it are dropped and only counted.
        if (greetingText_.size() < kMaxGreetingLine) {
            greetingText_ += static_cast<char>(b);
        } else {
            ++greetingCut_;
        }
        return;
    }

    if (s <= 8) {  // four further bytes
        // These bytes stay in greetingText_ unshown, so the variant byte is added behind them and
        // all go out as one line.
        greetingText_ += static_cast<char>(b);
        splitState_ = s + 1;
        return;
    }

    if (s == 9) {  // variant byte
        if (greetingText_.size() < kMaxGreetingLine) {
            greetingText_ += static_cast<char>(b);
        } else {
            ++greetingCut_;
        }
        const bool bootLoader = b == 0xB1;
        const bool program = b == 0xC8 || b == 0xC9 || b == 0xCA;
        // The state stays at 9 here, so any number of other bytes may come before the variant
        // byte; they are kept in the text up to its limit.
        if (!bootLoader && !program) return;  // wait for a variant byte
        splitState_ = 10;
        greetingMode_ = bootLoader ? 1 : 2;
        const bool wireless = b == 0xC9 || b == 0xCA;
        // From now on the wired station's command 8 leaves meteo slots 0 to 4 alone. Nothing in
        // this parser clears the flag again.
        if (wireless) ctx_.State.WirelessMeteo.store(true);
        text_ = PrintableGreetingText(greetingText_);
        if ((wireless && d.ShowWirelessMeteoPanel) || d.ShowConnectionListLine)
            Sync([&] {
                if (wireless) CallFrameParser(d.ShowWirelessMeteoPanel);
                CallFrameParser(d.ShowConnectionListLine, text_);
            });
        if (MonitorReceived() && ctx_.Flags.Greeting.load()) TraceText(true);
        return;
    }

    // 10..13: the serial number, big-endian
    serialBytes_[static_cast<size_t>(s - 10)] = b;
    if (s < 13) {
        splitState_ = s + 1;
        return;
    }
    // Example: the bytes 00 01 E2 40 give 123456, which the list shows in decimal and the trace as
    // 0001E240.
    const uint32_t serial = U32(serialBytes_.data(), 0);
    const int32_t serialNumber = static_cast<int32_t>(serial);
    ctx_.State.SerialNumber.store(serialNumber);
    const std::string decimal = SerialNumberText(serialNumber);
    if (d.ShowHeadSerial || d.ShowConnectionListLine)
        Sync([&] {
            CallFrameParser(d.ShowHeadSerial, serialNumber);
            CallFrameParser(d.ShowConnectionListLine, decimal);
        });
    if (MonitorReceived() && ctx_.Flags.Greeting.load()) {
        text_ = Hex8(serial);
        TraceText(true);
    }
    splitState_ = 0;
    // Set together with GreetingMode, so the next pass sees no change of mode and goes straight on
    // with frames in the same batch.
    greetingActive_ = false;
    // Values first, then the event the start-up thread waits for.
    ctx_.State.HeadProgramState.store(greetingMode_);
    // The release makes the serial number and HeadProgramState visible to a thread that sees the
    // mode go off. Setting the event earlier would let the waiting thread read old values.
    ctx_.State.GreetingMode.store(false, std::memory_order_release);
    ctx_.State.LinkEvents[leGreeting].SetEvent();
}

// ---- group 0xB0 and block frames ----------------------------------------------

void TFrameParser::ParseMainFrame(const uint8_t* f, size_t length) {
    TLinkState& st = ctx_.State;
    const TReceiveDisplay& d = ctx_.Display;
    const uint8_t cmd = f[2];
    const bool znr = st.ZnrHead.load(std::memory_order_relaxed);

    // The layout follows from the start byte and length together with the
    // command; a frame whose parts disagree is dropped whole, never decoded
    // in another frame's layout.
    if (length == kBlockFrameSize) {
        // A mismatched frame returns before any event, so no thread is woken by it, and
        // AfterMainFrame is skipped too.
        if (f[0] != kBlockStart || (cmd != 12 && cmd != 23)) {
            ++mismatched_;
            return;
        }
        ParseSampleFrame(f, length, cmd);
        AfterMainFrame();
        return;
    }
    if (length == kShortBlockFrameSize) {
        // Short block frames count only with a second-line head, so ZnrHead has to be set before
        // the first of them arrives.
        if (f[0] != kShortBlockStart || (cmd != 9 && cmd != 13) || !znr) {
            ++mismatched_;
            return;
        }
        ParseSampleFrame(f, length, cmd);
        AfterMainFrame();
        return;
    }
    if (length != kReplyFrameSize) {
        ++mismatched_;
        return;
    }

    // Becomes true only in cases that have passed a reply to the window. ReplyHandedOver is then
    // set after the window call, while the acknowledgement goes out before it; a thread that needs
    // the shown value must not rely on the acknowledgement alone.
    bool handedOver = false;
    switch (cmd) {
        case 5:
        case 6:
        case 7:
        case 21:
        case 22: {
            double value;
            if (cmd == 21) {
                // 56-bit two's complement count (0.1 nm units)
                uint64_t u = 0;
                for (size_t k = 3; k <= 9; ++k) u = u << 8 | f[k];
                // Bytes 3..9 fill the low 56 bits. Shifting up by 8 brings their sign bit to the
                // top, and the signed shift down spreads it: FF FF FF FF FF FF FE gives -2, which
                // is -0.2 nm.
                value = static_cast<double>(static_cast<int64_t>(u << 8) >> 8);
            } else {
                value = S32(f, 3);
            }
            // Value and status are stored before the three events, so a woken thread does not read
            // those of the previous frame.
            st.StoreRawSample(cmd, value, f[14], true);
            st.StatusWord.store(U16(f, 12));
            DecrementWhilePositive(st.ZeroSettleCount);
            st.LinkEvents[leSampleProcessed].SetEvent();
            st.LinkEvents[leMeasurementData].SetEvent();
            st.LinkEvents[leFirstDataAfterStart].SetEvent();
            break;
        }
        case 8: {  // wired meteo station
            {
                std::lock_guard<std::mutex> lock(st.ValuesLock);
                // With a wireless station, slots 0 to 4 are filled by command 10 and must not be
                // overwritten here. Slot 5 comes from this frame in both cases.
                if (!st.WirelessMeteo.load()) {
                    for (size_t k = 0; k < 5; ++k) st.MeteoRaw[k] = U16(f, 3 + 2 * k);
                }
                st.MeteoRaw[5] = U16(f, 13);
            }
            st.LinkEvents[leMeteoData].SetEvent();
            break;
        }
        case 10: {  // one sensor of the wireless station
            const uint8_t i = f[3];
            // A sensor number above 3 would reach past the battery and signal slots in use, so
            // nothing is stored for it; the event is still set. Sensor 0 also brings the value of
            // slot 4.
            if (i <= 3) {
                std::lock_guard<std::mutex> lock(st.ValuesLock);
                st.MeteoRaw[i] = U16(f, 4);
                st.SensorBattery[i] = f[7];
                st.SensorSignal[i] = f[8];
                if (i == 0) st.MeteoRaw[4] = f[6];
            }
            st.LinkEvents[leMeteoData].SetEvent();
            break;
        }
        case 9:
        case 13:
            if (znr) {
                // A second-line head sends these as 22-byte frames; the 16
                // bytes here hold no such layout.
                ++mismatched_;
                return;
            }
            ParseSampleFrame(f, length, cmd);
            break;
        case 12:
        case 23:
            ++mismatched_;  // block commands only come in 0xAB frames
            return;
        case 56: {
            const int32_t serial = S32(f, 3);
            st.SerialNumber.store(serial);
            Acknowledge(cmd);
            Show(d.ShowHeadSerial, serial);
            handedOver = true;
            break;
        }
        case 79: {
            // A 24-bit unsigned value, so it is never negative: 01 02 03 gives 66051.
            const int32_t value = static_cast<int32_t>(static_cast<uint32_t>(f[3]) << 16 | U16(f, 4));
            Acknowledge(cmd);
            Sync([&] { CallFrameParser(d.HandOverValue79, value); });
            handedOver = true;
            break;
        }
        case 83: {
            const uint16_t version = U16(f, 3);
            Acknowledge(cmd);
            Show(d.ShowSystemVersion, version);
            handedOver = true;
            break;
        }
        case 97:
        case 99: {
            // Byte 14 is the block's offset in the table: 16 means the eight bytes go to 16..23
            // and block 2 is marked as received.
            const size_t k = f[14];
            const size_t block = k / 8;
            bool stored = false;
            {
                std::lock_guard<std::mutex> lock(st.ValuesLock);
                // The start byte comes from the head: a block that would reach
                // past the table is not stored.
                if (block < st.ReplyProcessed.size() && k + 8 <= st.TableBlocks.size() && !st.ReplyProcessed[block]) {
                    std::memcpy(&st.TableBlocks[k], f + 3, 8);
                    st.ReplyProcessed[block] = true;
                    stored = true;
                }
            }
            // The log call is made after the lock is released, so the callback may take ValuesLock
            // itself. A repeated block is not stored again or logged.
            if (stored) CallFrameParser(d.LogReceivedFrame, std::to_string(block));
            // Also sent for a block that was not stored, so a repeated one is still answered.
            Acknowledge(cmd);
            break;
        }
        case 164: {
            const std::array<uint16_t, 4> v{U16(f, 3), U16(f, 5), U16(f, 7), U16(f, 9)};
            Acknowledge(cmd);
            Show(d.ShowZnrHeadSettings, v);
            handedOver = true;
            break;
        }
        case 167: {
            // Acknowledged on every page, but the points are handed over only on the service page;
            // elsewhere ReplyHandedOver is left as it was.
            Acknowledge(cmd);
            if (ctx_.Acquisition.ProgramMode.load(std::memory_order_relaxed) == pgService) {
                const std::array<TPhasePoint, 3> pts{TPhasePoint{U16(f, 3), U16(f, 5)},
                                                     TPhasePoint{U16(f, 7), U16(f, 9)},
                                                     TPhasePoint{U16(f, 11), U16(f, 13)}};
                Show(d.AddPhaseChartPoints, pts);
                handedOver = true;
            }
            break;
        }
        case 181: {
            const uint16_t phase = U16(f, 3);
            Acknowledge(cmd);
            Show(d.ShowPhase, phase);
            handedOver = true;
            break;
        }
        default:
            // Of the commands that never acknowledge, only 11 gets this far; the others have cases
            // of their own above.
            if (!NeverAcknowledges(cmd)) Acknowledge(cmd);
            break;
    }
    if (handedOver) st.ReplyHandedOver.store(true);
    AfterMainFrame();
}

void TFrameParser::ParseSampleFrame(const uint8_t* f, size_t length, uint8_t cmd) {
    TLinkState& st = ctx_.State;
    int32_t samples[40];
    size_t count;
    uint8_t level;
    uint16_t status;
    if (length == kReplyFrameSize) {  // first line: four unsigned little-endian words
        // Here the low byte comes first, unlike elsewhere in the frames: 34 12 gives 4660.
        for (size_t j = 0; j < 4; ++j) samples[j] = f[4 + 2 * j] | f[5 + 2 * j] << 8;
        count = 4;
        level = f[14];
        status = U16(f, 12);
        // A first-line head lets the settling count run out frame by frame; the two second-line
        // layouts below set it to zero at once.
        DecrementWhilePositive(st.ZeroSettleCount);
    } else if (length == kShortBlockFrameSize) {  // second line: four signed 32-bit
        for (size_t j = 0; j < 4; ++j) samples[j] = S32(f, 6 + 4 * j);
        count = 4;
        level = f[3];
        status = U16(f, 4);
        st.ZeroSettleCount.store(0);
    } else {  // ten groups of four 22-bit two's complement samples, MSB first
        // Four samples of 22 bits make 88 bits, or 11 bytes, so the ten groups take up bytes
        // 5..114. The third sample straddles the two parts: 20 bits from the end of hi and the top
        // 2 of lo.
        for (size_t g = 0; g < 10; ++g) {
            const uint8_t* p = f + 5 + 11 * g;
            uint64_t hi = 0;
            for (size_t k = 0; k < 8; ++k) hi = hi << 8 | p[k];
            const uint32_t lo = static_cast<uint32_t>(p[8]) << 16 | static_cast<uint32_t>(p[9]) << 8 | p[10];
            // 88 bits: hi holds bits 87..24, lo bits 23..0.
            const uint32_t raw[4] = {
                static_cast<uint32_t>(hi >> 42) & 0x3FFFFF,
                static_cast<uint32_t>(hi >> 20) & 0x3FFFFF,
                static_cast<uint32_t>(((hi & 0xFFFFF) << 2) | (lo >> 22)) & 0x3FFFFF,
                lo & 0x3FFFFF,
            };
            for (size_t j = 0; j < 4; ++j) {
                const uint32_t r = raw[j];
                // Bit 21 is the sign and is copied into the ten bits above it: 0x3FFFFF becomes
                // -1, while 0x1FFFFF stays 2097151.
                samples[4 * g + j] = static_cast<int32_t>((r & 0x200000) ? (r | 0xFFC00000u) : r);
            }
        }
        count = 40;
        level = f[1];
        status = U16(f, 3);
        st.ZeroSettleCount.store(0);
    }
    // Commands 9 and 12 feed the FFT buffer, 13 and 23 the dynamic one, each with its own counter.
    const bool fft = cmd == 9 || cmd == 12;
    TSampleBuffer& buffer = fft ? st.FftSamples : st.DynamicSamples;
    std::atomic<int32_t>& counter = fft ? st.FftBlockCounter : st.DynamicBlockCounter;
    buffer.Append(samples, count);  // a full buffer stores nothing; counters and events go on
    // The data event comes every 65th first-line frame and every 8th FFT
    // block; dynamic frames of the second line and dynamic blocks more often.
    const int32_t threshold = (fft || length == kReplyFrameSize) ? 255 : 9;
    // The counter is tested before this frame is added. In fours it stands at 256 after 64 frames,
    // so the 65th announces; in forties at 280 after 7 blocks, so the 8th does. With the threshold
    // 9 it is the 4th short dynamic frame and the 2nd dynamic block.
    const int32_t c = counter.load();
    const bool announce = c >= threshold;
    counter.store(announce ? 0 : c + static_cast<int32_t>(count));
    // The samples are already in the buffer and the status is stored next, so both are there when
    // the event is set.
    st.StoreRawSample(cmd, 0, level, announce);
    st.StatusWord.store(status);
    if (announce) st.LinkEvents[leMeasurementData].SetEvent();
}

void TFrameParser::AfterMainFrame() {
    if (!ctx_.Acquisition.RotaryMode.Get() || !ctx_.Display.UpdateRotaryControls) return;
    // Read on this thread before the switch, so the window gets the state that belongs to this
    // frame.
    const bool valid = ctx_.State.ReadingValid.load();
    Sync([&] { ctx_.Display.UpdateRotaryControls(valid); });
}

// ---- group 0xAD ------------------------------------------------------------------

void TFrameParser::ParseServiceFrame(const uint8_t* f) {
    TLinkState& st = ctx_.State;
    const TReceiveDisplay& d = ctx_.Display;
    const uint8_t cmd = f[2];
    // Every command of this group is acknowledged before it is decoded, unknown ones too, so a
    // thread waiting for the reply is not held up by the window.
    Acknowledge(cmd);
    switch (cmd) {
        case 1: {
            TConverterReadout r;
            // The four words take bytes 3..10 and the four state bytes 11..14, which fills the
            // frame up to its checksum.
            for (size_t k = 0; k < 4; ++k) r.Channels[k] = U16(f, 3 + 2 * k);
            for (size_t k = 0; k < 4; ++k) r.StateBytes[k] = f[11 + k];
            r.ZnrHead = st.ZnrHead.load();
            Show(d.ShowConverterReadout, r);
            break;
        }
        case 4: {
            const std::array<uint16_t, 4> v{U16(f, 3), U16(f, 5), U16(f, 7), U16(f, 9)};
            Show(d.ShowRegisterValues, v);
            break;
        }
        case 8: {
            TConverterSettings s;
            s.Preheating = U16(f, 3);
            s.RegulationRange = U16(f, 7);
            s.TimeConstant = f[11];
            s.UnitStep = f[12];
            s.Level = U16(f, 9);
            s.Fork = f[13];
            s.HoldTime = f[14];
            Show(d.ShowConverterSettings, s);
            break;
        }
        case 15:
        case 21: {
            double wavelength, scaleX, scaleY;
            int32_t offX, offY;
            {
                // Either command changes only its own part of the beam parameters, yet the window
                // gets the full set. It is copied out under the lock, so the lock is not held
                // while this thread waits for the window.
                std::lock_guard<std::mutex> lock(st.ValuesLock);
                if (cmd == 15) {
                    // The wavelength comes in millionths: 1500000 gives 1.5. The offsets are
                    // signed 16-bit values, so FF FE is -2.
                    st.VacuumWavelength = U32(f, 3) / 1000000.0;
                    st.BeamOffsetX = static_cast<int16_t>(U16(f, 7));
                    st.BeamOffsetY = static_cast<int16_t>(U16(f, 9));
                } else {
                    // One word in tenths serves both axes: 25 gives 2.5 for X and for Y.
                    st.BeamScaleX = U16(f, 3) / 10.0;
                    st.BeamScaleY = st.BeamScaleX;
                }
                wavelength = st.VacuumWavelength;
                scaleX = st.BeamScaleX;
                scaleY = st.BeamScaleY;
                offX = st.BeamOffsetX;
                offY = st.BeamOffsetY;
            }
            if ((cmd == 15 && d.ShowWavelength) || d.ShowBeamParameters)
                Sync([&] {
                    if (cmd == 15) CallFrameParser(d.ShowWavelength, wavelength);
                    CallFrameParser(d.ShowBeamParameters, scaleX, scaleY, offX, offY);
                });
            break;
        }
        case 17: {
            std::array<uint16_t, 3> lo{}, hi{};
            {
                std::lock_guard<std::mutex> lock(st.ValuesLock);
                for (size_t i = 0; i < 3; ++i) {
                    lo[i] = U16(f, 3 + 4 * i);
                    hi[i] = U16(f, 5 + 4 * i);
                    // Centre and half width turn a raw channel value into -1..1 for the head tilt
                    // in ParseTableFrame. Limits 1000 and 3000 give 2000 and 1000.
                    st.HeadChannelMean[i] = (lo[i] + hi[i]) / 2.0;
                    st.HeadChannelHalfSpan[i] = (hi[i] - lo[i]) / 2.0;
                }
            }
            Show(d.ShowXyzLimits, lo, hi);
            break;
        }
        case 18: {
            int32_t mn = f[5], mx = f[6];
            // Equal limits would leave the indicator a range of no width, so the full byte range
            // is used in their place.
            if (mn == mx) mn = 0, mx = 255;
            Show(d.LoadIndicatorLimits, mn, mx);
            break;
        }
        case 44: {
            const uint32_t serial = U32(f, 3);
            Show(d.ShowConverterSerial, serial);
            break;
        }
        case 46: {
            const uint16_t version = U16(f, 3);
            Show(d.ShowConverterVersion, version);
            break;
        }
        default: return;  // acknowledged, nothing more
    }
    // Reached only by commands with a case above, and after the window call, so the flag means
    // that the values have been passed on.
    st.ReplyHandedOver.store(true);
}

// ---- group 0xD5 ----------------------------------------------------------------------

void TFrameParser::ParseTableFrame(const uint8_t* f) {
    TLinkState& st = ctx_.State;
    const TReceiveDisplay& d = ctx_.Display;
    const uint8_t cmd = f[2];
    const int page = ctx_.Acquisition.ProgramMode.load(std::memory_order_relaxed);
    // Commands 1 and 2 carry readings. Acknowledging them would overwrite LastAckCommand while
    // another thread may be waiting for the answer to its own command.
    if (cmd != 1 && cmd != 2) Acknowledge(cmd);

    switch (cmd) {
        case 1: {  // beam position (XY) channels
            int32_t offX, offY;
            {
                std::lock_guard<std::mutex> lock(st.ValuesLock);
                offX = st.BeamOffsetX;
                offY = st.BeamOffsetY;
            }
            // Only the first two channels have an offset taken off. The loop below brings results
            // back into the signed 16-bit range: 65535 with an offset of -5 gives 65540, which
            // becomes 4, the same as -1 + 5.
            int32_t v[4] = {U16(f, 3) - offX, U16(f, 5) - offY, U16(f, 7), U16(f, 9)};
            for (int32_t& x : v) {
                if (x >= 32768) x -= 65536;
            }
            // The ring's size follows the service page's setting; a smaller
            // setting than the write position restarts at row 0.
            const int rows = std::clamp(ctx_.Acquisition.Settings().XyAveragingCount, 1, kXyAveragingRows);
            if (xyRingPos_ >= rows) xyRingPos_ = 0;
            xyRing_[static_cast<size_t>(xyRingPos_)] = {v[0], v[1], v[2], v[3]};
            if (++xyRingPos_ >= rows) xyRingPos_ = 0;
            // The sums are taken afresh over the rows in use, so a change of the averaging setting
            // needs no correction of a running total.
            int64_t sum[4] = {0, 0, 0, 0};
            for (int r = 0; r < rows; ++r) {
                for (size_t k = 0; k < 4; ++k) sum[k] += xyRing_[static_cast<size_t>(r)][k];
            }
            // In the default rounding mode nearbyint takes halves to the even number: a sum of 10
            // over 4 rows is 2.5 and gives 2.
            int32_t avg[4];
            for (size_t k = 0; k < 4; ++k)
                avg[k] = static_cast<int32_t>(std::nearbyint(static_cast<double>(sum[k]) / rows));
            TBeamReadings r;
            r.A = v[0], r.B = v[1], r.C = v[2], r.D = v[3];
            r.PowerX = f[11], r.PowerY = f[12];
            r.AverageA = avg[0], r.AverageB = avg[1], r.ReadingX = avg[2], r.ReadingY = avg[3];
            {
                // The averages are stored whichever page is open; only the window calls below
                // depend on the page.
                std::lock_guard<std::mutex> lock(st.ValuesLock);
                st.BeamReadingX = avg[2];
                st.BeamReadingY = avg[3];
            }
            const bool service = page == pgService && d.ShowBeamReadings;
            const bool chart = page == pgReadout && ctx_.Acquisition.ReadoutXyChecked.load(std::memory_order_relaxed) &&
                d.UpdateAlignmentChart;
            if (service || chart) {
                Sync([&] {
                    if (service) d.ShowBeamReadings(r);
                    if (chart) d.UpdateAlignmentChart(r);
                });
            }
            break;
        }
        case 2: {  // XYZ channels
            std::array<uint16_t, 3> raw{U16(f, 3), U16(f, 5), U16(f, 7)};
            double rotation, tilt;
            {
                std::lock_guard<std::mutex> lock(st.ValuesLock);
                double v[3];
                for (size_t i = 0; i < 3; ++i) {
                    const double span = st.HeadChannelHalfSpan[i];
                    // Example: with centre 2000 and half width 1000 a raw 2500 gives 0.5, which is
                    // an angle of 30 degrees. The clamp keeps values beyond the limits inside what
                    // asin accepts, at about 89.2 degrees at most, and a half width of zero gives
                    // 0 without a division.
                    v[i] = span > 0 ? std::clamp((raw[i] - st.HeadChannelMean[i]) / span, -0.9999, 0.9999) : 0.0;
                }
                constexpr double kDeg = 180.0 / 3.14159265358979323846;
                // The first channel gives the tilt, with its sign turned, and the third the
                // rotation. Both are copied out so the window calls run without the lock.
                st.HeadTilt[1] = -(std::asin(v[0]) * kDeg);
                st.HeadTilt[0] = std::asin(v[2]) * kDeg;
                rotation = st.HeadTilt[0];
                tilt = st.HeadTilt[1];
            }
            const bool service = page == pgService && d.ShowXyzReadings;
            const bool readout = page == pgReadout &&
                ctx_.Acquisition.ReadoutXyzChecked.load(std::memory_order_relaxed) && d.ShowHeadTilt;
            if (service || readout) {
                Sync([&] {
                    if (service) d.ShowXyzReadings(raw, rotation, tilt);
                    if (readout) d.ShowHeadTilt(rotation, tilt);
                });
            }
            break;
        }
        case 3: {  // processor version and the head's options
            const uint16_t v = U16(f, 3);
            // Versions up to 999 have both options, 1000..1999 neither, 2000..2999 the beam
            // position only, and from 3000 on both again.
            const bool beam = v <= 999 || v >= 2000;
            const bool xyz = v <= 999 || v >= 3000;
            // Both options are stored before the window is told of the version, so its callback
            // already finds them up to date.
            st.BeamPositionAvailable.store(beam);
            st.XyzHeadAvailable.store(xyz);
            Show(d.ShowProcessorVersion, v);
            st.ReplyHandedOver.store(true);
            break;
        }
        case 8:
            if (page == pgService && d.SetPointNumber) {
                const uint8_t point = f[4];
                Sync([&] { d.SetPointNumber(point); });
            }
            break;
        case 9:
            if (page == pgService && d.ShowReadTable) {
                std::array<int16_t, 6> v{};
                // Six signed words fill bytes 3..14, all there is between the command and the
                // checksum.
                for (size_t k = 0; k < 6; ++k) v[k] = static_cast<int16_t>(U16(f, 3 + 2 * k));
                Sync([&] { d.ShowReadTable(v); });
            }
            break;
        case 48: {
            // The position is stored even when no callback is set, and before the call, so the
            // window can read it while it shows the state.
            st.RotaryPosition.store(f[7]);
            const uint8_t state = f[3];
            const uint16_t error = U16(f, 5);
            if (d.ShowRotaryState) Sync([&] { d.ShowRotaryState(state, error); });
            break;
        }
        default: break;  // acknowledged, nothing more
    }
}

}  // namespace qmx
