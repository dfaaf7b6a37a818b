// The monitor switched on and off over and over while the head emulator
// streams on a pseudo-terminal and another thread queues frames: the send
// and receive threads write their traces while the window thread opens and
// closes the logs (run under ThreadSanitizer by the tsan preset).
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/settings.h"
#include "head_emulator_core.h"
#include "link/fake_comm.h"
#include "link/head_link.h"
#include "link/scaled_clock.h"
#include "modes/service/service_logs.h"
#include "modes/service/service_sniffer.h"
#include "platform/rtl/dispatcher.h"
#include "service_test_util.h"

namespace qmx::test {
namespace {

TEST(MonitorWhileStreaming, TogglingTheMonitorWhileTheHeadStreams) {
    THeadEmulator emu;
    ASSERT_TRUE(emu.OpenPty());
    ASSERT_TRUE(emu.Start());
    TServiceFolder dir;
    const std::filesystem::path sysfs = dir.File("sysfs");
    std::filesystem::create_directories(sysfs);

    TScaledClock<5> clock;
    TTestDispatcher dispatcher;
    TFakeCommClient rotary{dispatcher};
    THeadLink link{dispatcher, clock, rotary};
    link.Driver.SetSysfsRoot(sysfs.string());
    link.Driver.SetUseLibFtdi(false);
    link.Driver.SetExtraDevices({{emu.PtyPath(), "QMX50", "EMU00001"}});

    TMonitorLogs logs;
    // Lines handed to each log, counted from the last run on.
    std::atomic<int> received{0}, sent{0};
    link.Receive.Display.LogReceivedFrame = [&](const std::string& line) {
        ++received;
        logs.LogReceivedFrame(line);
    };
    link.Send.OnSentFrameTrace = [&](const std::string& line) {
        ++sent;
        logs.LogSentFrame(line);
    };
    TSettingsValues settings;
    settings.FiltrDane = true;
    settings.FiltrCRC = true;
    settings.FiltrPowitanie = true;
    TSnifferModel model{settings, logs};
    model.ApplyFlags = [&] { link.ApplySettings(settings); };
    model.LogFolder = [&] { return dir.Folder(); };
    std::vector<std::string> errors;
    model.ShowError = [&](const std::string& key) { errors.push_back(key); };

    ASSERT_TRUE(link.HeadAttached());
    ASSERT_EQ(link.Connect(0, "", "", "QMX50"), 1);
    ASSERT_TRUE(link.Send.WyslijRamke(0xB0, 50, 0, 0));  // the distance stream

    std::atomic<bool> run{true};
    std::thread producer([&] {
        while (run) {
            link.Send.WyslijRamke(0xAD, 1, 1, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    model.TabShown(model.InitialBoxes());
    model.BoxClicked(TSnifferBox::ZapiszSniff, true);
    for (int k = 0; k < 200; ++k) {
        model.BoxClicked(TSnifferBox::Monitoruj, k % 2 == 0);
        model.BoxClicked(TSnifferBox::FiltrDane, k % 3 != 0);
        dispatcher.ProcessPending();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // A last run long enough for both logs to fill: each log's own lines
    // from its new file on, since the toggling already wrote hundreds, and a
    // loaded computer may send few frames while many come in.
    model.BoxClicked(TSnifferBox::FiltrDane, true);
    model.BoxClicked(TSnifferBox::Monitoruj, true);
    received = 0;
    sent = 0;
    EXPECT_TRUE(dispatcher.RunUntil([&] { return received > 100 && sent > 100; }, 10000));
    model.BoxClicked(TSnifferBox::Monitoruj, false);
    run = false;
    producer.join();
    link.Shutdown();
    dispatcher.ProcessPending();

    EXPECT_TRUE(errors.empty());
    for (const char* name : {"in.xor", "out.xor"}) {
        const std::vector<std::string> lines = OracleLogLines(dir.File(name));
        ASSERT_GT(lines.size(), 2u) << name;
        EXPECT_EQ(lines[0], "nobom");
        for (size_t i = 1; i < lines.size(); ++i) EXPECT_NE(lines[i].find(","), std::string::npos) << lines[i];
    }
}

}  // namespace
}  // namespace qmx::test
