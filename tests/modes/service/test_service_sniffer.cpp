// The sniffer tab: its check boxes set the settings' flags, the link takes
// them, and the link's traces land in the logs by the filters; the
// monitor's switching and the program start's "AutoStart".
#include <gtest/gtest.h>

#include <fstream>

#include "core/settings.h"
#include "link/fake_comm.h"
#include "link/frame_parser.h"
#include "link/frames.h"
#include "link/head_link.h"
#include "link/send_thread.h"
#include "modes/service/service_logs.h"
#include "modes/service/service_sniffer.h"
#include "platform/rtl/dispatcher.h"
#include "service_test_util.h"

namespace qmx::test {
namespace {

using B = TSnifferBox;

// Builds a 16-byte reply whose last byte is the Crc8 of the 15 bytes before it, so the parser gets
// a frame with a matching checksum. Bytes 3 to 14 stay zero; a test that changes one of them
// afterwards breaks the checksum.
std::vector<uint8_t> Reply(uint8_t group, uint8_t cmd) {
    std::vector<uint8_t> f(16, 0);
    f[0] = 0xAA;
    f[1] = group;
    f[2] = cmd;
    f[15] = Crc8(f.data(), 15);
    return f;
}

// Counts line ends in a log of two-byte characters by looking for CR LF as the bytes 0D 00 0A 00.
// The step of 2 keeps each comparison on a character boundary. For "a" and a line end the file
// holds 61 00 0D 00 0A 00, and the match is found at offset 2. Text without a closing line end is
// not counted.
size_t LinesIn(const std::string& file) {
    const std::string bytes = ReadBytes(file);
    size_t n = 0;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 2)
        if (bytes.compare(i, 4, std::string("\r\0\n\0", 4)) == 0) ++n;
    return n;
}

// The window's side of one sniffer tab, over the real link's flags.
struct SnifferFixture {
    // Wires the model to the link, the folder and the error list, and the parser's trace output to
    // the logs. The callbacks hold this fixture's address, so it must not be copied or moved once
    // built.
    SnifferFixture() {
        model.ApplyFlags = [this] { link.ApplySettings(settings); };
        model.LogFolder = [this] { return dir.Folder(); };
        model.ShowError = [this](const std::string& key) { errors.push_back(key); };
        display.LogReceivedFrame = [this](const std::string& line) { logs.LogReceivedFrame(line); };
    }
    // Shows the tab with the given boxes, then ticks "Monitoruj".
    void StartMonitor(TSnifferBoxes boxes) {
        // Cleared whatever the caller passed, so the monitor starts from off and the click below
        // is what switches it. The filter boxes are handed over first, which means they are
        // already set when the click applies the flags.
        boxes[size_t(B::Monitoruj)] = false;
        model.TabShown(boxes);
        model.BoxClicked(B::Monitoruj, true);
    }
    // Feeds the bytes straight to the parser on the test's own thread, so a trace is written
    // before the call returns.
    void Receive(const std::vector<uint8_t>& bytes) { parser.AnalizujStrumien(bytes.data(), int(bytes.size())); }
    // The send thread's producer side of one queued frame.
    void Send(uint8_t group) {
        // No queue or thread takes part: the link's flags and the group decide, and a frame that
        // passes goes to the log at once. The command and data are the same for every group.
        const TRamkaKomendy frame = MakeCommandFrame(group, 3, 0, 0);
        if (SentFrameTracePasses(link.Send.TraceFlags(), group)) logs.LogSentFrame(FormatSentFrameTrace(1, frame));
    }

    // Members are built in this order and destroyed in reverse. The dispatcher and clock must come
    // before the link, the settings and logs before the model, and the link, display and token
    // before the parser, since each of these is given references to the earlier ones. The logs
    // also go before the folder that holds their files.
    TServiceFolder dir;
    TSettingsValues settings;
    TFakeClock clock;
    TTestDispatcher dispatcher;
    TFakeCommClient rotary{dispatcher};
    THeadLink link{dispatcher, clock, rotary};
    TMonitorLogs logs;
    TSnifferModel model{settings, logs};
    std::vector<std::string> errors;
    TReceiveDisplay display;
    TCancelToken cancel;
    TFrameParser parser{TReceiveContext{link.State, dispatcher, clock, display, link.Receive.Flags, link.Acquisition},
                        cancel};
};

// Boxes not listed stay off, among them "Monitoruj", "Dane" and "CRC". Cases that need data
// frames, blocks or bad checksums traced must therefore tick those boxes themselves.
TSnifferBoxes DefaultsWithSave() {
    TSnifferBoxes b{};
    for (B box : {B::ZapiszSniff, B::FiltrWyslane, B::FiltrOdebrane, B::FiltrADC, B::FiltrDSP, B::FiltrSYS})
        b[size_t(box)] = true;
    return b;
}

// Each case sends or receives exactly one frame with its own set of boxes, then counts the lines
// in both log files. This checks the filter and also that the trace went to the file of the right
// direction.
TEST(SnifferFilters, WhatEachFrameNeedsToBeTraced) {
    enum class K { SentAdc, SentSys, SentDsp, SentOther, Adc, Sys, Data, Dsp, Other, Crc, Block, ShortBlock };
    struct TCase {
        K Frame;
        std::vector<B> On, Off;  // boxes changed from the defaults
        bool Traced;
    };
    // Each row gives the frame, the boxes ticked on top of the defaults, the boxes unticked, and
    // whether one line is expected. The rows for other groups untick all three group boxes and
    // still expect a line, because none of those boxes covers groups 0x55 and 0x42.
    const std::vector<TCase> cases{
        {K::SentAdc, {}, {}, true},
        {K::SentAdc, {}, {B::FiltrADC}, false},
        {K::SentSys, {}, {B::FiltrSYS}, false},
        {K::SentDsp, {}, {B::FiltrWyslane}, false},
        {K::SentOther, {}, {B::FiltrADC, B::FiltrSYS, B::FiltrDSP}, true},
        {K::Adc, {}, {}, true},
        {K::Adc, {}, {B::FiltrADC}, false},
        {K::Adc, {}, {B::FiltrOdebrane}, false},
        {K::Sys, {}, {B::FiltrSYS}, false},
        // Data frames of group 0xB0 need "Dane", not "SYS".
        {K::Data, {}, {}, false},
        {K::Data, {B::FiltrDane}, {B::FiltrSYS}, true},
        // "Wysłane", "ADC" and "SYS" off: 0xD5 frames still come through with "DSP".
        {K::Dsp, {}, {B::FiltrWyslane, B::FiltrADC, B::FiltrSYS}, true},
        {K::Dsp, {}, {B::FiltrDSP}, false},
        {K::Other, {}, {B::FiltrADC, B::FiltrSYS, B::FiltrDSP}, true},
        {K::Crc, {}, {}, false},
        {K::Crc, {B::FiltrCRC}, {}, true},
        {K::Crc, {B::FiltrCRC}, {B::FiltrOdebrane}, false},
        {K::Block, {}, {}, false},
        {K::Block, {B::FiltrDane}, {}, true},
        {K::ShortBlock, {B::FiltrDane}, {}, true},
        {K::ShortBlock, {B::FiltrDane}, {B::FiltrOdebrane}, false},
    };
    // A new fixture for each case gives it an empty folder and fresh flags, so no line or setting
    // carries over.
    for (size_t i = 0; i < cases.size(); ++i) {
        const TCase& c = cases[i];
        SnifferFixture f;
        TSnifferBoxes boxes = DefaultsWithSave();
        for (B b : c.On) boxes[size_t(b)] = true;
        for (B b : c.Off) boxes[size_t(b)] = false;
        f.StartMonitor(boxes);
        // Without an open log the cases that expect no line would pass for the wrong reason.
        ASSERT_TRUE(f.logs.IsOpen(TMonitorLog::Received)) << i;
        // True for the 22-byte 0xAC block alone, and set before its bytes reach the parser; the
        // 115-byte 0xAB block is fed with it false.
        f.link.State.ZnrHead = c.Frame == K::ShortBlock;
        bool sent = false;
        switch (c.Frame) {
            case K::SentAdc:
                f.Send(0xAD);
                sent = true;
                break;
            case K::SentSys:
                f.Send(0xB0);
                sent = true;
                break;
            case K::SentDsp:
                f.Send(0xD5);
                sent = true;
                break;
            case K::SentOther:
                f.Send(0x55);
                sent = true;
                break;
            case K::Adc: f.Receive(Reply(0xAD, 46)); break;
            case K::Sys: f.Receive(Reply(0xB0, 83)); break;
            case K::Data: f.Receive(Reply(0xB0, 5)); break;
            case K::Dsp: f.Receive(Reply(0xD5, 3)); break;
            case K::Other: f.Receive(Reply(0x42, 1)); break;
            case K::Crc: {
                auto r = Reply(0xB0, 83);
                // One payload bit is flipped after the checksum was made, so byte 15 no longer
                // matches. The frame is otherwise the one the Sys case uses, leaving the checksum
                // as the only difference.
                r[5] ^= 0x10;
                f.Receive(r);
                break;
            }
            case K::Block: {
                std::vector<uint8_t> b(115, 0x11);
                b[0] = 0xAB;
                b[2] = 23;
                f.Receive(b);
                break;
            }
            case K::ShortBlock: {
                std::vector<uint8_t> b(22, 0x11);
                b[0] = 0xAC;
                b[2] = 9;
                f.Receive(b);
                break;
            }
        }
        // Closed before the files are read, so that every written line is on disk when it is
        // counted.
        f.logs.Close();
        EXPECT_EQ(LinesIn(f.dir.File(sent ? "out.xor" : "in.xor")), c.Traced ? 1u : 0u) << "case " << i;
        // The other direction's log must stay empty, whether or not the frame was traced.
        EXPECT_EQ(LinesIn(f.dir.File(sent ? "in.xor" : "out.xor")), 0u) << "case " << i;
    }
}

TEST(SnifferMonitor, WithoutSaveToFileTheFlagRunsButNoLogExists) {
    SnifferFixture f;
    TSnifferBoxes boxes = DefaultsWithSave();
    boxes[size_t(B::ZapiszSniff)] = false;
    f.StartMonitor(boxes);
    EXPECT_TRUE(f.settings.MonitorRunning);
    // The receiving and the sending side hold their own flags, so both are checked.
    EXPECT_TRUE(f.link.Receive.Flags.Monitor.load());
    EXPECT_TRUE(f.link.Send.TraceFlags().Monitor);
    EXPECT_FALSE(f.logs.IsOpen(TMonitorLog::Received));
    // This frame passes the default filters, as the table above shows, so only the missing log
    // keeps it from being written.
    f.Receive(Reply(0xAD, 46));
    EXPECT_FALSE(std::filesystem::exists(f.dir.File("in.xor")));
}

TEST(SnifferMonitor, SwitchedOffWithSaveToFileClosesTheLogs) {
    SnifferFixture f;
    f.StartMonitor(DefaultsWithSave());
    ASSERT_TRUE(f.logs.IsOpen(TMonitorLog::Sent));
    // Unticking "Zapisz do pliku" meanwhile does not close an open log.
    f.model.BoxClicked(B::ZapiszSniff, false);
    EXPECT_TRUE(f.logs.IsOpen(TMonitorLog::Sent));
    // Ticked again so that the switch-off below happens with saving on, which is the case under
    // test.
    f.model.BoxClicked(B::ZapiszSniff, true);
    f.model.BoxClicked(B::Monitoruj, false);
    EXPECT_FALSE(f.logs.IsOpen(TMonitorLog::Sent));
    EXPECT_FALSE(f.link.Receive.Flags.Monitor.load());
    EXPECT_FALSE(f.link.Send.TraceFlags().Monitor);
}

TEST(SnifferMonitor, ALogThatCannotBeCreatedShowsTheMessageAndLeavesTheMonitorOff) {
    SnifferFixture f;
    // Points the logs at a subfolder nobody creates, so opening them fails. It must be replaced
    // before the monitor starts, because the click is what asks for the folder.
    f.model.LogFolder = [&] { return f.dir.Folder() + "missing/"; };
    f.StartMonitor(DefaultsWithSave());
    EXPECT_EQ(f.errors, (std::vector<std::string>{"ErrBladZapPlikDane"}));
    EXPECT_FALSE(f.settings.MonitorRunning);
    EXPECT_FALSE(f.link.Receive.Flags.Monitor.load());
    EXPECT_FALSE(f.link.Send.TraceFlags().Monitor);
}

// Uses its own settings and model on the fixture's link, logs and folder, since here the start
// comes from loading the ini file and not from a click.
TEST(SnifferMonitor, AutoStartOpensTheLogsForOneProgramStart) {
    SnifferFixture f;
    const std::string ini = f.dir.File("qmx.ini");
    {
        // The inner block ends the stream's life, so the text is flushed and the file closed
        // before the settings read it.
        std::ofstream out(ini);
        out << "[Service Parameter]\nAutoStart=1\nFiltrDane=1\nFiltrSYS=0\n";
    }
    TSettingsModel settings;
    TSnifferModel model{settings, f.logs};
    model.ApplyFlags = [&] { f.link.ApplySettings(settings); };
    model.LogFolder = [&] { return f.dir.Folder(); };
    // Must be set before the load below, because the automatic start is reported while the file is
    // being read.
    settings.OnMonitorAutoStarted = [&] { model.MonitorAutoStarted(); };
    settings.LoadSettings(ini, f.dir.File("defp.txt"));
    EXPECT_TRUE(f.logs.IsOpen(TMonitorLog::Received));
    EXPECT_TRUE(settings.MonitorRunning);
    EXPECT_TRUE(model.Flag(B::ZapiszSniff));
    // The filters read after it reach the link with the next apply.
    model.ApplyFlags();
    // Both values differ from the default boxes, "Dane" on and "SYS" off, so they can only have
    // come from the ini file.
    EXPECT_TRUE(f.link.Receive.Flags.Data.load());
    EXPECT_FALSE(f.link.Receive.Flags.Sys.load());
    // The boxes as the tab first shows them: "Monitoruj" ticked, "Zapisz do
    // pliku" not (its flag is on all the same).
    const TSnifferBoxes shown = model.InitialBoxes();
    EXPECT_TRUE(shown[size_t(B::Monitoruj)]);
    EXPECT_FALSE(shown[size_t(B::ZapiszSniff)]);
    // Written back at once: the next start does not start the monitor.
    TSettingsModel next;
    // Stays false unless the second load reports an automatic start. The hook is again set before
    // loading, otherwise a start would go unnoticed.
    bool started = false;
    next.OnMonitorAutoStarted = [&] { started = true; };
    next.LoadSettings(ini, f.dir.File("defp.txt"));
    EXPECT_FALSE(started);
    f.logs.Close();
}

}  // namespace
}  // namespace qmx::test
