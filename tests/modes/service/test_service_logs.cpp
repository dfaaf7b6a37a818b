// The monitor's logs: written by one writer from any thread, read back with
// Python's codecs as UTF-16LE without a byte-order mark, CR LF lines.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "modes/service/service_logs.h"
#include "service_test_util.h"

namespace qmx::test {
namespace {

TEST(MonitorLogs, LinesFromTwoThreadsReadBackByPythonCodecs) {
    TServiceFolder dir;
    TMonitorLogs logs;
    ASSERT_TRUE(logs.Open(dir.Folder()));
    EXPECT_EQ(logs.FileName(TMonitorLog::Sent), dir.File("out.xor"));
    EXPECT_EQ(logs.FileName(TMonitorLog::Received), dir.File("in.xor"));

    // The send side from one thread, the receive side from another, each in
    // its own order; non-ASCII text (a greeting line) takes two-byte units.
    std::thread sender([&] {
        for (int i = 0; i < 500; ++i) logs.LogSentFrame(std::to_string(i) + " AA,B0,52,00,00,00,00,B7,");
    });
    std::vector<std::string> received;
    for (int i = 0; i < 500; ++i) {
        received.push_back(i == 7 ? "QMX50 \u0141\u00f3d\u017a \u20ac" : std::to_string(1000 + i) + " AA,AD,01,");
        logs.LogReceivedFrame(received.back());
    }
    sender.join();
    logs.Close();

    const std::vector<std::string> in = OracleLogLines(dir.File("in.xor"));
    ASSERT_EQ(in.size(), received.size() + 1);
    EXPECT_EQ(in[0], "nobom");
    for (size_t i = 0; i < received.size(); ++i) EXPECT_EQ(in[i + 1], received[i]) << i;
    const std::vector<std::string> out = OracleLogLines(dir.File("out.xor"));
    ASSERT_EQ(out.size(), 501u);
    EXPECT_EQ(out[0], "nobom");
    for (int i = 0; i < 500; ++i) EXPECT_EQ(out[i + 1], std::to_string(i) + " AA,B0,52,00,00,00,00,B7,");
}

TEST(MonitorLogs, OpeningEmptiesBothAndClosingDropsLaterLines) {
    TServiceFolder dir;
    TMonitorLogs logs;
    ASSERT_TRUE(logs.Open(dir.Folder()));
    logs.LogSentFrame("first run");
    logs.LogReceivedFrame("first run");
    logs.Close();
    EXPECT_FALSE(logs.IsOpen(TMonitorLog::Sent));
    logs.LogSentFrame("after close");  // nothing: no log exists
    ASSERT_TRUE(logs.Open(dir.Folder()));
    logs.LogReceivedFrame("second run");
    logs.Flush();
    EXPECT_EQ(ReadBytes(dir.File("out.xor")), "");
    EXPECT_EQ(OracleLogLines(dir.File("in.xor")), (std::vector<std::string>{"nobom", "second run"}));
}

TEST(MonitorLogs, AFolderThatCannotTakeThemLeavesNeitherOpen) {
    TServiceFolder dir;
    TMonitorLogs logs;
    // "in.xor" cannot be created (a folder of that name): "out.xor" was made
    // first, but neither log is open.
    std::filesystem::create_directory(dir.File("in.xor"));
    EXPECT_FALSE(logs.Open(dir.Folder()));
    EXPECT_FALSE(logs.IsOpen(TMonitorLog::Sent));
    EXPECT_FALSE(logs.IsOpen(TMonitorLog::Received));
    EXPECT_FALSE(logs.Open(dir.Folder() + "missing/"));
}

TEST(MonitorLogs, AWriteErrorDropsThatLogOnly) {
    TServiceFolder dir;
    // "in.xor" leads to a device that is always full.
    std::filesystem::create_symlink("/dev/full", dir.File("in.xor"));
    TMonitorLogs logs;
    ASSERT_TRUE(logs.Open(dir.Folder()));
    logs.LogReceivedFrame("lost");
    logs.Flush();
    EXPECT_FALSE(logs.IsOpen(TMonitorLog::Received));
    EXPECT_TRUE(logs.IsOpen(TMonitorLog::Sent));
    logs.LogSentFrame("kept");
    logs.Close();
    EXPECT_EQ(OracleLogLines(dir.File("out.xor")), (std::vector<std::string>{"nobom", "kept"}));
}

TEST(MonitorLogs, ClosingWhileThreadsLogNeitherLosesEarlierLinesNorCrashes) {
    TServiceFolder dir;
    TMonitorLogs logs;
    std::atomic<bool> run{true};
    std::vector<std::thread> producers;
    for (int t = 0; t < 3; ++t)
        producers.emplace_back([&, t] {
            while (run) (t % 2 ? logs.LogReceivedFrame("r") : logs.LogSentFrame("s"));
        });
    for (int k = 0; k < 50; ++k) {
        ASSERT_TRUE(logs.Open(dir.Folder()));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        logs.Close();
        // Every line taken before the close is on the file, whole.
        const std::string bytes = ReadBytes(dir.File("out.xor"));
        ASSERT_EQ(bytes.size() % 6, 0u);
    }
    run = false;
    for (auto& p : producers) p.join();
}

}  // namespace
}  // namespace qmx::test
