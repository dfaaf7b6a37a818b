// Connection to the head: result codes of every path, the Bluetooth ring, the
// raw writes and reads, reset, zeroing and the status tests.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <thread>

#include "connection_fakes.h"
#include "link/head_simulator.h"
#include "link/usb_device.h"
#include "platform/devices/ftdevice.h"
#include "platform/devices/sockets.h"

namespace qmx::test {
namespace {

// rfind with position 0 only tests the start of each entry, so a prefix that occurs later in a
// string does not count. The order of the log is kept, which lets callers compare the result with
// an expected sequence.
std::vector<std::string> Filter(const std::vector<std::string>& log, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& s : log)
        if (s.rfind(prefix, 0) == 0) out.push_back(s);
    return out;
}

// ---- USB -------------------------------------------------------------------------------

using UsbConnect = ConnectionFixture;

// The steps share one fake device and build on each other: each fault is cleared before the next
// is set, so that the code seen comes from the stage under test. -1 means no device or an unknown
// kind, -5 that no matching device could be used, -3 that the device layer threw.
TEST_F(UsbConnect, ResultCodesOfTheUsbPath) {
    // No device at all.
    EXPECT_EQ(conn->PolaczUrzadzenie(0, "", "", "QMX50"), -1);
    // Devices, none with the name.
    usb.Descriptions = {"FT232R USB UART", "Other"};
    EXPECT_EQ(conn->PolaczUrzadzenie(0, "", "", "QMX50"), -5);
    // An empty name is found in no description.
    usb.Descriptions = {"QMX50 head"};
    // A plain substring search finds an empty text at position 0 of any description, so this pins
    // that an empty name matches nothing instead of picking the first device.
    EXPECT_EQ(conn->PolaczUrzadzenie(0, "", "", ""), -5);
    // The match cannot be opened; then its line settings fail (and it is closed again).
    usb.OpenFails = {"QMX50 head"};
    EXPECT_EQ(conn->PolaczUrzadzenie(0, "", "", "QMX50"), -5);
    // Without this the attempt would still end at the open and never reach the line settings.
    usb.OpenFails.clear();
    usb.SetupFails = {"QMX50 head"};
    EXPECT_EQ(conn->PolaczUrzadzenie(0, "", "", "QMX50"), -5);
    // A device whose settings failed must not stay open, or its handle would be left behind by a
    // failed connection.
    EXPECT_FALSE(usb.IsOpen());
    // A fault inside the device layer.
    usb.SetupFails.clear();
    usb.ThrowOnOpen = true;
    EXPECT_EQ(conn->PolaczUrzadzenie(0, "", "", "QMX50"), -3);
    // An unknown kind.
    EXPECT_EQ(conn->PolaczUrzadzenie(7, "", "", "QMX50"), -1);
    // Checked after all the failures above, so none of them may leave a half-made link in the
    // state.
    EXPECT_FALSE(state.LinkConnected);
    EXPECT_EQ(state.LinkKind, lkNone);
}

TEST_F(UsbConnect, FirstLineHeadIsOpenedSetUpAndResetThroughDtr) {
    usb.Descriptions = {"FT232R", "QMX50-3D head"};
    state.ChosenLinkKind = lkUsb;
    EXPECT_EQ(conn->PolaczUrzadzenie(0, "", "Microsoft", "QMX50"), 1);
    EXPECT_TRUE(state.LinkConnected);
    EXPECT_EQ(state.LinkKind, lkUsb);
    EXPECT_FALSE(state.ZnrHead);
    // The whole log is compared, so an extra, missing or reordered device call fails the test. The
    // settings and the purge come before the DTR pulse that resets the head.
    const std::vector<std::string> expected = {"Open:QMX50-3D head", "Baud:57600", "Data:8,0,0", "Timeouts:10000,10000",
                                               "Timeouts:100000,0",  "Purge:3",    "SetDtr",     "ClrDtr"};
    EXPECT_EQ(usb.Log, expected);
    // The clock is a fake one, so the pauses are added up rather than spent: 250 ms in total.
    EXPECT_EQ(Slept(), 50u + 200u);
    // A first-line head is reset by the DTR line alone; no reset frame may go out on the data
    // line.
    EXPECT_TRUE(usb.Writes.empty());
}

TEST_F(UsbConnect, SecondLineHeadGetsItsBaudRateAndTheUnchangedResetBytes) {
    usb.Descriptions = {"Tavik ZNR 1"};
    // The name decides the head line: "Tavik" is found in the description, ZnrHead is set, and the
    // baud rate and the way of resetting follow from it.
    ASSERT_EQ(conn->PolaczUrzadzenie(0, "", "", "Tavik"), 1);
    EXPECT_TRUE(state.ZnrHead);
    EXPECT_EQ(Filter(usb.Log, "Baud:"), std::vector<std::string>{"Baud:3000000"});
    // What second-line heads have always received: command 0x52 with 0x27.
    const std::vector<uint8_t> reset = {0xAA, 0xB0, 0x52, 0x00, 0x00, 0x00, 0x00, 0x27};
    // The count is asserted before the elements are read, because indexing past the end of the
    // vector would be undefined.
    ASSERT_EQ(usb.Writes.size(), 2u);
    EXPECT_EQ(usb.Writes[0], reset);
    EXPECT_EQ(usb.Writes[1], reset);
    EXPECT_EQ(state.HeadProgramState, 2);
    EXPECT_EQ(Slept(), 200u + 200u + 200u);
    // The counterpart of the first-line test: this head is reset by frames, so DTR must stay
    // untouched.
    EXPECT_TRUE(Filter(usb.Log, "SetDtr").empty());
}

TEST_F(UsbConnect, OnlyOneOfSeveralMatchingDevicesIsOpened) {
    usb.Descriptions = {"QMX50 A", "QMX50 B"};
    ASSERT_EQ(conn->PolaczUrzadzenie(0, "", "", "QMX50"), 1);
    // Both descriptions match, and the first in list order wins. Exactly one entry also shows that
    // the search stops after a successful open.
    EXPECT_EQ(Filter(usb.Log, "Open:"), std::vector<std::string>{"Open:QMX50 A"});
    // A failing first device hands over to the next.
    usb.Log.clear();
    usb.OpenFails = {"QMX50 A"};
    // This connects again without a disconnection in between, so the link must give up its old
    // handle by itself before it takes the new one.
    ASSERT_EQ(conn->PolaczUrzadzenie(0, "", "", "QMX50"), 1);
    EXPECT_EQ(usb.OpenDescription(), "QMX50 B");
    // The reconnection closed the handle it replaced, after the threads ended.
    const auto close = std::find(order.begin(), order.end(), "usb:Close");
    ASSERT_NE(close, order.end());
    // The search covers only the entries before the first close and returns its end, which is
    // close itself, when nothing is found. Inequality therefore means that a thread stop was
    // recorded earlier. A receive thread still running at the close would read from a dead handle.
    EXPECT_NE(std::find(order.begin(), close, "stop threads"), close);
}

// The call asks for kind 1 with a Bluetooth address and the state agrees, yet simulation mode
// overrides both. ChosenLinkKind is rewritten to USB as well, and the Bluetooth client is never
// asked to connect.
TEST_F(UsbConnect, SimulationModeConnectsTheSimulatorWhateverKindIsAsked) {
    state.SimulationMode = true;
    state.ChosenLinkKind = lkBluetooth;
    usb.Descriptions = {"QMX50"};
    EXPECT_EQ(conn->PolaczUrzadzenie(1, "00:11:22:33:44:55", "Microsoft", "QMX50"), 1);
    EXPECT_EQ(state.ChosenLinkKind, lkUsb);
    EXPECT_EQ(state.LinkKind, lkUsb);
    EXPECT_EQ(client.ConnectCalls, 0);
    EXPECT_EQ(simulatorStarts, 1);
    // The simulator starts between setting and clearing DTR.
    const std::vector<std::string> seq = {"usb:SetDtr", "simulator", "usb:ClrDtr"};
    // std::search looks for the three entries as one unbroken run, so another recorded call
    // between them fails the test too.
    auto it = std::search(order.begin(), order.end(), seq.begin(), seq.end());
    EXPECT_NE(it, order.end());
}

// ---- Bluetooth ---------------------------------------------------------------------------

class BluetoothConnect : public ConnectionFixture {
protected:
    // Kind 1 is Bluetooth. The name selects the head line and with it the baud rate, and the stack
    // text selects the radio stack, so tests override just the one they are about.
    int Connect(const std::string& name = "QMX50 BT", const std::string& stack = "Widcomm") {
        return conn->PolaczUrzadzenie(1, "00:80:25:1A:2B:3C", stack, name);
    }
};

TEST_F(BluetoothConnect, HeadThatAnswersTheWakeUpOpensTheLink) {
    // The replies are listed by write: the first two wake-ups stay unanswered and the third brings
    // a 0x52 frame. The link must therefore not give up after an unanswered write.
    client.RepliesToWrites = {{}, {}, HeadFrame(0xB0, 0x52)};
    state.ChosenLinkKind = lkBluetooth;
    EXPECT_EQ(Connect(), 1);
    EXPECT_TRUE(state.LinkConnected);
    EXPECT_EQ(state.LinkKind, lkBluetooth);
    EXPECT_EQ(threadStops, 1);
    EXPECT_EQ(client.Transport, trBluetooth);
    EXPECT_EQ(client.Bluetooth.Address, "00:80:25:1A:2B:3C");
    EXPECT_EQ(client.Bluetooth.Radio.Stack, bsWidcomm);
    EXPECT_EQ(client.Bluetooth.Service, bsvSerialPort);
    EXPECT_EQ(client.Serial.BaudRate, 57600u);
    EXPECT_FALSE(state.ZnrHead);
    // Three wake-up frames, 100 ms apart.
    const auto writes = client.Writes();
    ASSERT_EQ(writes.size(), 3u);
    for (const auto& w : writes) EXPECT_EQ(w, FrameBytes(kWakeUpFrame));
    // Three writes have two gaps of 100 ms. Both waits ended with their message, so they add
    // nothing to the slept time.
    EXPECT_EQ(Slept(), 200u);
    // Waited 10 s for the connect event, 5 s for the first data.
    ASSERT_EQ(dispatcher.Waits.size(), 2u);
    EXPECT_EQ(dispatcher.Waits[0].Messages, std::set<int>{kMsgBluetoothConnected});
    EXPECT_EQ(dispatcher.Waits[0].TimeoutMs, 10000);
    EXPECT_EQ(dispatcher.Waits[0].Result, kMsgBluetoothConnected);
    EXPECT_EQ(dispatcher.Waits[1].Messages, std::set<int>{kMsgBluetoothData});
    EXPECT_EQ(dispatcher.Waits[1].TimeoutMs, 5000);
    EXPECT_EQ(dispatcher.Waits[1].Result, kMsgBluetoothData);
    // Back to 0 once the attempt is over, so that later data no longer counts as the first answer
    // of a connection.
    EXPECT_EQ(conn->BluetoothConnecting(), 0);
    // The receive thread starts after the answer.
    EXPECT_EQ(conn->BluetoothRingRead(), conn->BluetoothRingWrite());
}

// One name sets both the line speed and ZnrHead. The test also covers the mapping of stack names,
// where a text that is not recognised falls back to Toshiba.
TEST_F(BluetoothConnect, SecondLineHeadNameSelectsTheFasterLine) {
    client.RepliesToWrites = {HeadFrame(0xB0, 0x52)};
    EXPECT_EQ(Connect("Tavik ZNR 7", "BlueSoleil"), 1);
    EXPECT_EQ(client.Serial.BaudRate, 230400u);
    EXPECT_TRUE(state.ZnrHead);
    EXPECT_EQ(client.Bluetooth.Radio.Stack, bsBlueSoleil);
    EXPECT_EQ(CommStackFromName("Microsoft"), bsMicrosoft);
    EXPECT_EQ(CommStackFromName("anything"), bsToshiba);
}

TEST_F(BluetoothConnect, SilentHeadGivesMinus7) {
    EXPECT_EQ(Connect(), -7);
    EXPECT_FALSE(state.LinkConnected);
    // 200 ms between the writes, 1 s for the answer event after the 5 s wait.
    EXPECT_EQ(dispatcher.Waits.back().Result, 0);
    // A wait that runs out moves the fake clock by its full timeout, so the 5 s data wait counts
    // as slept time here: 200 + 1000 + 5000 = 6200 ms. With an answering head the same path costs
    // only 200.
    EXPECT_EQ(Slept(), 200u + 1000u + 5000u + 0u);
    // The connecting mark must be taken back on failure too, otherwise data arriving later would
    // still be treated as an answer to this attempt.
    EXPECT_EQ(conn->BluetoothConnecting(), 0);
}

// The client never reports a connection, so the attempt ends after the 10 s wait. No wake-up frame
// may be written to a client that is still connecting.
TEST_F(BluetoothConnect, ClientStillConnectingGivesMinus8) {
    client.Outcome = TFakeCommClient::TOutcome::StaysConnecting;
    EXPECT_EQ(Connect(), -8);
    // at() throws when no wait was recorded, which fails the test instead of reading outside the
    // vector.
    EXPECT_EQ(dispatcher.Waits.at(0).Result, 0);  // the 10 s wait ran out
    EXPECT_TRUE(client.Writes().empty());
}

TEST_F(BluetoothConnect, RefusedOrMissingAddressGivesMinus10) {
    client.Outcome = TFakeCommClient::TOutcome::Refused;
    EXPECT_EQ(Connect(), -10);
    EXPECT_EQ(conn->PolaczUrzadzenie(1, "", "Microsoft", "QMX50"), -10);
    // Two attempts but one client call: the empty address is turned down before the client is
    // asked, and gives the same -10 as a refusal.
    EXPECT_EQ(client.ConnectCalls, 1);
}

TEST_F(BluetoothConnect, ClientLeftOpenIsClosedFirst) {
    client.SetState(csConnected);
    client.RepliesToWrites = {HeadFrame(0xB0, 0x52)};
    EXPECT_EQ(Connect(), 1);
    EXPECT_EQ(client.DisconnectCalls, 1);
    // The client's state is recorded at the moment of the connect call, so this proves that the
    // old connection was already closed by then, not merely closed at some time.
    EXPECT_EQ(client.StateAtConnect, std::vector<int>{csIdle});
    // A lower bound, because the pauses between wake-up frames come on top of the 1 s that follows
    // the disconnection.
    EXPECT_GE(Slept(), 1000u);
}

// Outside a connection attempt the bytes still go into the ring, but neither a message nor the
// first-data event is raised. A leftover event or message could make the next attempt believe that
// a silent head had answered.
TEST_F(BluetoothConnect, DataEventsWakeTheConnectionOnlyWhileConnecting) {
    const uint8_t b[3] = {1, 2, 3};
    conn->BluetoothDataReceived(b, 3);
    EXPECT_EQ(dispatcher.Inner().PendingCount(), 0u);
    EXPECT_FALSE(state.LinkEvents[leBluetoothFirstData].IsSet());
    // The write index starts at 0, so 3 means that all three bytes were stored.
    EXPECT_EQ(conn->BluetoothRingWrite(), 3);
}

TEST_F(BluetoothConnect, ConnectAndDiscoveryEventsPost2001) {
    // A nonzero event code posts the message as well, so a waiting connection wakes early, but the
    // message alone does not say that the link is up.
    conn->BluetoothConnectEvent(10060);
    // With a timeout of 0 the wait can only return a message that has already been posted.
    EXPECT_EQ(dispatcher.LocalWait({kMsgBluetoothConnected}, 0), kMsgBluetoothConnected);
    conn->BluetoothDiscoveryComplete({{"QMX50 A", "00:01"}});
    ASSERT_EQ(conn->DiscoveredDevices.size(), 1u);
    EXPECT_EQ(conn->DiscoveredDevices[0].Address, "00:01");
    EXPECT_EQ(dispatcher.LocalWait({kMsgBluetoothConnected}, 0), kMsgBluetoothConnected);
}

// ---- Bluetooth ring -------------------------------------------------------------------------

class BluetoothRing : public ConnectionFixture {
protected:
    // Setting the link kind by hand is enough to route ReadAvailable to the ring, so these tests
    // need no connection and start with both indices at 0.
    BluetoothRing() { state.LinkKind = lkBluetooth; }
    // The byte at stream position p has the value p % 251. Since 251 divides neither the block
    // sizes nor the ring size, lost, repeated or shifted data shows up: a byte one ring length too
    // late would be off by 8000 % 251 = 219.
    void Deliver(uint32_t first, size_t n) {
        std::vector<uint8_t> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((first + i) % 251);
        conn->BluetoothDataReceived(v.data(), v.size());
    }
    // Reads until a call gives 0. That happens with an empty ring but also when a backlog was
    // dropped, so an empty result does not prove that nothing had been delivered. The buffer is
    // larger than the ring, so its size never limits a read.
    std::vector<uint8_t> ReadAll() {
        std::vector<uint8_t> out;
        uint8_t buf[65000];
        for (int n; (n = conn->ReadAvailable(buf, sizeof buf)) > 0;) out.insert(out.end(), buf, buf + n);
        return out;
    }
};

TEST_F(BluetoothRing, BytesComeOutInOrderAcrossTheWrap) {
    uint32_t next = 0;
    std::vector<uint8_t> got;
    // Blocks of 1000 wrap the 8000-byte ring several times.
    for (int i = 0; i < 30; ++i) {
        // Each block is read before the next is delivered, which keeps the backlog at 1000. Two
        // blocks at once would exceed the limit of 1512 and be thrown away.
        Deliver(next, 1000);
        next += 1000;
        auto part = ReadAll();
        got.insert(got.end(), part.begin(), part.end());
    }
    ASSERT_EQ(got.size(), 30000u);
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], i % 251) << i;
    EXPECT_EQ(conn->BluetoothRingDroppedBytes(), 0u);
}

TEST_F(BluetoothRing, ReadCountStaysNonNegativeWhenWriteIsBehindReadInTheArray) {
    Deliver(0, 7990);
    (void)ReadAll();  // backlog above 1512: dropped, read = write = 7990
    Deliver(7990, 20);  // wraps: write = 10, read = 7990
    // 7990 + 20 = 8010, which is 10 after the wrap at 8000.
    EXPECT_EQ(conn->BluetoothRingWrite(), 10);
    uint8_t buf[100];
    // The plain difference 10 - 7990 is negative; adding the ring size gives the true count of 20.
    // The bytes also have to be joined from the end and the start of the array.
    ASSERT_EQ(conn->ReadAvailable(buf, 100), 20);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(buf[i], (7990 + i) % 251);
    // maxBytes limits a read; the rest follows.
    Deliver(0, 50);
    EXPECT_EQ(conn->ReadAvailable(buf, 30), 30);
    EXPECT_EQ(conn->ReadAvailable(buf, 100), 20);
}

// The limit itself is still read: 1512 bytes come out, 1513 do not. Above the limit the whole
// backlog goes, new bytes included, and the reader jumps to the write index.
TEST_F(BluetoothRing, BacklogAbove1512IsDroppedAndCounted) {
    Deliver(0, 1512);
    EXPECT_EQ(ReadAll().size(), 1512u);
    Deliver(0, 1513);
    uint8_t buf[2000];
    // The buffer could hold all 1513 bytes, so the 0 comes from the backlog limit and not from
    // maxBytes.
    EXPECT_EQ(conn->ReadAvailable(buf, 2000), 0);
    EXPECT_EQ(conn->BluetoothBacklogDrops(), 1u);
    EXPECT_EQ(conn->BluetoothRingRead(), conn->BluetoothRingWrite());
}

TEST_F(BluetoothRing, FullRingDropsWhatDoesNotFitInsteadOfOverwriting) {
    Deliver(0, 5000);
    Deliver(5000, 5000);  // 2999 fit
    // Equal indices mean an empty ring, so one place must stay free and 8000 bytes of array hold
    // 7999. With 5000 used, 2999 fit, and 5000 - 2999 = 2001 are dropped.
    EXPECT_EQ(conn->BluetoothRingDroppedBytes(), 2001u);
    EXPECT_EQ(conn->BluetoothRingWrite(), 7999);
    // Nothing more fits until the reader moves; the unread bytes stay intact.
    Deliver(0, 100);
    EXPECT_EQ(conn->BluetoothRingDroppedBytes(), 2101u);
    // The writer must not move the read index even when the ring is full; that index belongs to
    // the reader, which may be running in another thread.
    EXPECT_EQ(conn->BluetoothRingRead(), 0);
    uint8_t buf[1000];
    EXPECT_EQ(conn->ReadAvailable(buf, sizeof buf), 0);  // far behind: the backlog goes
    EXPECT_EQ(conn->BluetoothRingRead(), 7999);
}

TEST_F(BluetoothRing, LargerThanTheRingInAnEmptyRingKeepsItsFirst7999Bytes) {
    Deliver(0, 20000);
    // The free space is worked out once for the block: the first 7999 bytes stay and 12001 are
    // counted as dropped. A writer that went round the array would keep the last bytes instead.
    EXPECT_EQ(conn->BluetoothRingDroppedBytes(), 20000u - 7999u);
    EXPECT_EQ(conn->BluetoothRingWrite(), 7999);
}

// The window thread writes while the receive thread reads: every byte
// arrives once, in order (the index is published after the bytes).
TEST_F(BluetoothRing, ConcurrentWriterAndReaderSeeEveryByteInOrder) {
    // 250 times the ring size, so the indices wrap often while both threads run.
    constexpr uint32_t kTotal = 2'000'000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        uint32_t next = 0;
        while (next < kTotal) {
            // The writer holds itself back to stay under the backlog limit: at most 1000 unread
            // bytes plus a block of 257 make 1257, below 1512. The reader can only lower the count
            // after it is taken, so an old value errs on the careful side. Adding the ring size
            // keeps the sum from going negative after a wrap.
            const int32_t used =
                (conn->BluetoothRingWrite() - conn->BluetoothRingRead() + kBluetoothRingSize) % kBluetoothRingSize;
            if (used > 1000) {
                std::this_thread::yield();
                continue;
            }
            // 257 has no common factor with 8000, so the wrap cuts the blocks at ever different
            // places. The last block is shorter: 2,000,000 leaves 26 after the full ones.
            const uint32_t n = std::min<uint32_t>(257, kTotal - next);
            Deliver(next, n);
            next += n;
        }
        // Set only after the last delivery. The reader tests done before it compares the indices,
        // so an empty ring seen after that really is the end of the data.
        done = true;
    });
    std::vector<uint8_t> got;
    got.reserve(kTotal);
    uint8_t buf[4096];
    while (got.size() < kTotal) {
        const int n = conn->ReadAvailable(buf, sizeof buf);
        if (n == 0) {
            // Ends the loop when bytes were lost. Without it the total would never be reached and
            // the test would hang instead of failing at the size check.
            if (done && conn->BluetoothRingRead() == conn->BluetoothRingWrite()) break;
            std::this_thread::yield();
        }
        got.insert(got.end(), buf, buf + n);
    }
    // Joined before the assertions: ASSERT returns from the test when it fails, and destroying a
    // thread that is still joinable ends the whole process.
    writer.join();
    EXPECT_EQ(conn->BluetoothBacklogDrops(), 0u);
    EXPECT_EQ(conn->BluetoothRingDroppedBytes(), 0u);
    ASSERT_EQ(got.size(), kTotal);
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], i % 251) << i;
}

// ---- writes, reads, reset, disconnect ---------------------------------------------------------

using LinkIo = ConnectionFixture;

// WyslijDane picks the device from state.LinkKind alone, so the test switches links by changing
// that field. Without a link, or with a link whose device is closed or reports an error, it
// returns false.
TEST_F(LinkIo, WritesGoToTheLinkInUse) {
    const uint8_t data[5] = {1, 2, 3, 4, 5};
    state.LinkKind = lkNone;
    EXPECT_FALSE(conn->WyslijDane(data, 5));
    state.LinkKind = lkBluetooth;
    EXPECT_TRUE(conn->WyslijDane(data, 5));
    // A nonzero return of the client is a failed write. The write still reached the client, which
    // is why two writes are counted below.
    client.WriteReturn = 10054;
    EXPECT_FALSE(conn->WyslijDane(data, 5));
    ASSERT_EQ(client.Writes().size(), 2u);
    state.LinkKind = lkUsb;
    EXPECT_FALSE(conn->WyslijDane(data, 5));  // device not open
    usb.Descriptions = {"QMX50"};
    ASSERT_TRUE(usb.Open("QMX50"));
    EXPECT_TRUE(conn->WyslijDane(data, 5));
    EXPECT_EQ(usb.Writes.back(), std::vector<uint8_t>(data, data + 5));
}

TEST_F(LinkIo, UsbReadTakesWhatTheQueueHoldsUpToTheLimit) {
    state.LinkKind = lkUsb;
    uint8_t buf[10];
    // A closed device reads as 0 bytes and not as a negative error, so callers can add the result
    // to a count or a pointer directly.
    EXPECT_EQ(conn->ReadAvailable(buf, 10), 0);  // not open
    ASSERT_TRUE(usb.Open("QMX50"));
    EXPECT_EQ(conn->ReadAvailable(buf, 10), 0);
    usb.Incoming = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 42, 43};
    // Twelve bytes are queued and the limit is 10. The other two stay in the queue for the next
    // read, where they land at the start of the buffer: 42, then 43.
    EXPECT_EQ(conn->ReadAvailable(buf, 10), 10);
    EXPECT_EQ(buf[0], 9);
    EXPECT_EQ(conn->ReadAvailable(buf, 10), 2);
    EXPECT_EQ(buf[1], 43);
}

TEST_F(LinkIo, BluetoothResetWritesTwoWakeUpFramesWithItsPauses) {
    state.LinkKind = lkBluetooth;
    EXPECT_TRUE(conn->ResetujUrzadzenie());
    const auto w = client.Writes();
    // A reset sends two wake-up frames, one fewer than connecting does, and its pauses add up to
    // 800 ms.
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0], FrameBytes(kWakeUpFrame));
    EXPECT_EQ(Slept(), 800u);
}

// With no socket to write to, the reset does by itself what an arriving greeting would: it sets
// the greeting event, moves the program state to 2 and ends the greeting mode. Code waiting for
// the greeting is thus released.
TEST_F(LinkIo, WifiResetWithoutSocketStandsInForTheGreeting) {
    state.LinkKind = lkWifi;
    state.GreetingMode = true;
    EXPECT_TRUE(conn->ResetujUrzadzenie());
    EXPECT_TRUE(state.LinkEvents[leGreeting].IsSet());
    EXPECT_EQ(state.HeadProgramState, 2);
    EXPECT_FALSE(state.GreetingMode);
    state.LinkKind = lkNone;
    EXPECT_FALSE(conn->ResetujUrzadzenie());
}

TEST_F(LinkIo, FirstLineUsbResetFailsWhenDtrCannotBeSet) {
    state.LinkKind = lkUsb;
    ASSERT_TRUE(usb.Open("QMX50"));
    // The head was not marked as second line, so its reset depends on DTR, and a refused DTR call
    // must reach the caller as false.
    usb.DtrWorks = false;
    EXPECT_FALSE(conn->ResetujUrzadzenie());
}

TEST_F(LinkIo, DisconnectStopsTheThreadsBeforeClosingAndClearsTheModes) {
    EXPECT_FALSE(conn->RozlaczUrzadzenie());  // nothing open
    usb.Descriptions = {"QMX50"};
    state.SimulationMode = true;
    ASSERT_EQ(conn->PolaczUrzadzenie(0, "", "", "QMX50"), 1);
    // Set by hand, so that the check at the end sees the disconnection clear it and not just a
    // value that was false all along.
    state.WirelessMeteo = true;
    // Drops what connecting recorded; the comparison below is then about the disconnection only.
    order.clear();
    EXPECT_TRUE(conn->RozlaczUrzadzenie());
    const std::vector<std::string> expected = {"stop threads", "usb:Close"};
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(state.SimulationMode);
    EXPECT_FALSE(state.LinkConnected);
    EXPECT_FALSE(state.WirelessMeteo);
}

TEST_F(LinkIo, BluetoothDisconnectClosesTheClient) {
    client.RepliesToWrites = {HeadFrame(0xB0, 0x52)};
    ASSERT_EQ(conn->PolaczUrzadzenie(1, "00:01", "Microsoft", "QMX50"), 1);
    // Connecting already used some slept time, so only the difference of 100 ms belongs to the
    // disconnection.
    const uint64_t before = Slept();
    EXPECT_TRUE(conn->RozlaczUrzadzenie());
    EXPECT_EQ(client.DisconnectCalls, 1);
    EXPECT_EQ(client.State(), csIdle);
    EXPECT_EQ(Slept() - before, 100u);
}

// ---- zeroing, data request, status -------------------------------------------------------------

using LinkCommands = ConnectionFixture;

// The new zero offset is the fractional part of the filtered value, and the 30 frames are counted
// down from ZeroSettleCount. The return value reports only the purge: on false the state has still
// been changed and both frames have been sent.
TEST_F(LinkCommands, ZeroingSkipsThirtyFramesAndSendsZeroThenAcknowledge) {
    state.LinkKind = lkUsb;
    state.RotaryTurns = 5;
    state.CurrentSample.Filtered = 1234.75;
    EXPECT_FALSE(conn->ZerujLicznik());  // no device to purge
    EXPECT_EQ(state.ZeroSettleCount, 30);
    EXPECT_EQ(state.RotaryTurns, 0);
    EXPECT_DOUBLE_EQ(state.CurrentSample.ZeroOffset, 0.75);
    const std::vector<std::array<int, 4>> expected = {{0xB0, 72, 0, 0}, {0xB0, 64, 0, 0}};
    // Order matters here: the zero command 72 goes out first and the acknowledgement 64 after it.
    EXPECT_EQ(frames, expected);
    ASSERT_TRUE(usb.Open("QMX50"));
    EXPECT_TRUE(conn->ZerujLicznik());
    // Zeroing purges with 1, unlike connecting, which purges with 3.
    EXPECT_EQ(usb.Log.back(), "Purge:1");
    state.CurrentSample.Filtered = -3.25;
    state.LinkKind = lkBluetooth;
    EXPECT_TRUE(conn->ZerujLicznik());
    // The fraction keeps its sign: -3.25 is cut towards zero to -3 and leaves -0.25. Rounding down
    // to -4 would give 0.75.
    EXPECT_DOUBLE_EQ(state.CurrentSample.ZeroOffset, -0.25);
}

TEST_F(LinkCommands, RequestDataSendsFourRequestsThenPauses) {
    conn->RequestData();
    const std::vector<std::array<int, 4>> expected = {
        {0xB0, 61, 0, 0}, {0xB0, 63, 0, 0}, {0xB0, 65, 0, 0}, {0xB0, 64, 0, 0}};
    EXPECT_EQ(frames, expected);
    // One pause after the whole group, not one after each request.
    EXPECT_EQ(Slept(), 50u);
}

// Each status test reads its own bit: 0x0001 stable, 0x0008 signal, 0x0100 velocity, 0x0800
// warning, 0x1000 head on. Velocity is inverted, as a set bit means too fast or otherwise not
// acceptable, so a word of 0 counts as velocity ok.
TEST_F(LinkCommands, StatusTestsReadTheirBits) {
    struct Case {
        uint16_t word;
        bool znr, stable, signal, velocity, warning, headOn;
    };
    // The last two rows guard against mixed-up bits. 0xFFFF sets everything, so only velocity
    // turns false. 0xEEF6 clears exactly 0x0001, 0x0008, 0x0100 and 0x1000, so the other bits must
    // not influence those tests, and the first-line head still counts as on.
    const Case cases[] = {
        {0x0000, false, false, false, true, false, true},  // first line: head always on
        {0x0000, true, false, false, true, false, false},  {0x1000, true, false, false, true, false, true},
        {0x0001, false, true, false, true, false, true},   {0x0008, false, false, true, true, false, true},
        {0x0100, false, false, false, false, false, true}, {0x0800, true, false, false, true, true, false},
        {0xFFFF, true, true, true, false, true, true},     {0xEEF6, false, false, false, true, true, true},
    };
    for (const auto& c : cases) {
        state.StatusWord = c.word;
        state.ZnrHead = c.znr;
        // Adds the status word to a failure message, which otherwise would not say which row
        // failed.
        SCOPED_TRACE(c.word);
        EXPECT_EQ(conn->IsLaserStable(), c.stable);
        EXPECT_EQ(conn->IsSignalLevelOk(), c.signal);
        EXPECT_EQ(conn->IsVelocityOk(), c.velocity);
        EXPECT_EQ(conn->IsStabilizationWarning(), c.warning);
        EXPECT_EQ(conn->IsHeadOn(), c.headOn);
    }
    // StatusWord still holds the last row here; validity comes from its own flag and not from the
    // word.
    EXPECT_FALSE(conn->IsReadingValid());
    state.ReadingValid = true;
    EXPECT_TRUE(conn->IsReadingValid());
}

TEST_F(LinkCommands, ExternalTriggerReportsEachPressOnceWithTheElevenMsRule) {
    const uint16_t kTrigger = 0x0200;
    // Moves the clock first and then polls, so advance is the time since the previous poll.
    auto poll = [&](int64_t advance, bool bit) {
        clock.Advance(advance);
        state.StatusWord = bit ? kTrigger : 0;
        return conn->ExternalTriggerPressed();
    };
    EXPECT_FALSE(poll(0, false));
    EXPECT_TRUE(poll(100, true));  // press
    // 50 ms is well over the limit, so it is the missing release and not the elapsed time that
    // keeps a held trigger from being reported again.
    EXPECT_FALSE(poll(50, true));  // held
    EXPECT_FALSE(poll(50, true));
    EXPECT_EQ(frames.size(), 3u);  // every poll with the bit set acknowledges it
    // The acknowledgement of a trigger carries 1 in its third field, where the one sent after
    // zeroing carries 0.
    EXPECT_EQ(frames.back(), (std::array<int, 4>{0xB0, 64, 1, 0}));
    EXPECT_FALSE(poll(5, false));  // released
    EXPECT_EQ(frames.size(), 3u);
    // The time runs from the last poll that saw the bit set, not from the release: 5 + 50 = 55 ms.
    EXPECT_TRUE(poll(50, true));  // 55 ms after the last set poll
    EXPECT_FALSE(poll(5, false));
    // 10 ms after the previous set poll is too soon; 11 ms is enough.
    EXPECT_FALSE(poll(5, true));
    EXPECT_FALSE(poll(20, false));
}

TEST_F(LinkCommands, ExternalTriggerBoundaryIsAboveTenMilliseconds) {
    for (int gap : {10, 11}) {
        SCOPED_TRACE(gap);
        state.StatusWord = 0x0200;
        // A long pause, so that this first press is accepted whatever the previous round left
        // behind.
        clock.Advance(1000);
        ASSERT_TRUE(conn->ExternalTriggerPressed());
        state.StatusWord = 0;
        // The bit must be seen clear once, or the next set poll would count as the same press
        // being held. The clock stands still here, so gap is exactly the time between the two set
        // polls.
        ASSERT_FALSE(conn->ExternalTriggerPressed());
        state.StatusWord = 0x0200;
        clock.Advance(gap);
        EXPECT_EQ(conn->ExternalTriggerPressed(), gap == 11);
        state.StatusWord = 0;
        // Ends the press, so that the next gap starts from a released trigger.
        conn->ExternalTriggerPressed();
    }
}

TEST_F(LinkCommands, UsbDeviceListKeepsHeadsOnly) {
    std::vector<std::string> list;
    // No device at all gives false, which tells it apart from a list that was read.
    EXPECT_FALSE(conn->ListaUrzadzenUSB(list));
    // Only the second and third entries are heads. The comparison is case-sensitive, and in the
    // last entry the name starts after 70 characters, beyond the 64 that are looked at.
    usb.Descriptions = {"FT232R USB UART", "QMX50-3D", "Tavik ZNR 2", "qmx50 lower", std::string(70, 'x') + "QMX50"};
    EXPECT_TRUE(conn->ListaUrzadzenUSB(list));
    EXPECT_EQ(list, (std::vector<std::string>{"QMX50-3D", "Tavik ZNR 2"}));
    usb.Descriptions = {std::string(55, 'x') + "QMX50 head"};
    list.clear();
    EXPECT_TRUE(conn->ListaUrzadzenUSB(list));
    ASSERT_EQ(list.size(), 1u);
    // The description has 55 + 10 = 65 characters and is cut to 64. The name ends at character 60,
    // so the entry still counts as a head although its last letter is lost.
    EXPECT_EQ(list[0].size(), 64u);
}

// ---- WiFi over loopback --------------------------------------------------------------------------

// Virtual sleeps, and timed waits that pass 20 times faster than they say:
// the 5 s discovery waits take 250 ms of real time, while a datagram or a
// connection on loopback still arrives long before.
class TLoopbackClock : public IClock {
public:
    static constexpr int64_t kScale = 20;
    // Real milliseconds times 20 plus the virtual sleeps. The offset is atomic because several
    // threads may sleep and read the time at once.
    uint64_t TickCount() override {
        const auto real = std::chrono::steady_clock::now() - start_;
        return 1000 +
            static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(real).count()) * kScale +
            offset_.load();
    }
    TDateTime Now() override { return 45000.5; }
    // Returns at once and only moves the clock. A negative time counts as 0, since converting it
    // to unsigned would throw the clock far ahead.
    void Sleep(int64_t ms) override { offset_ += static_cast<uint64_t>(std::max<int64_t>(ms, 0)); }
    TWaitResult WaitForEvent(TSimpleEvent& event, int64_t timeoutMs) override {
        // A negative timeout means waiting without end, which cannot be scaled.
        if (timeoutMs < 0) return event.WaitFor(kInfinite);
        const uint64_t deadline = TickCount() + static_cast<uint64_t>(timeoutMs);
        // 5000 ms become 250 ms of real waiting. Timeouts under 20 ms would be divided down to 0,
        // so at least 1 ms is waited.
        const TWaitResult r = event.WaitFor(std::max<int64_t>(1, timeoutMs / kScale));
        if (r == TWaitResult::wrTimeout) {
            const uint64_t now = TickCount();
            // After a timeout the caller must find the full time gone. A 30 ms wait takes about 1
            // ms of real time, or 20 on this clock, and the missing 10 are added. The test before
            // it matters because the subtraction is unsigned and would wrap if the deadline had
            // already passed.
            if (now < deadline) offset_ += deadline - now;
        }
        return r;
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::atomic<uint64_t> offset_{0};
};

// Port 0 lets the system choose a free one, which PortOf then reads back. The caller owns the
// descriptor; on failure it is closed here and -1 is returned.
int BoundSocket(int type, const char* ip, uint16_t port) {
    const int fd = socket(AF_INET, type, 0);
    if (fd < 0) return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, ip, &a.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

uint16_t PortOf(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    // Only the kernel knows the port after a bind to port 0. It comes back in network byte order.
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

// A head on 127.0.0.2 written with plain sockets: answers the discovery from
// its UDP port and serves the TCP stream. It replies to the first wake-up
// frame and to the first identify frame only, so what the program reads does
// not depend on when later replies arrive.
class TWifiHeadResponder {
public:
    std::string Answer = kWifiDiscoveryAnswer;  // "" = stay silent
    std::vector<uint8_t> WakeUpReply = HeadFrame(0xB0, 0x52);
    std::vector<uint8_t> IdentifyReply = HeadFrame(0xB0, 0x38, {0xDE, 0xAD, 0xC0, 0xDE, 0x00, 0x00, 0xC9});
    // When false, the TCP port stays bound but is not listened on, so a connection to it is
    // refused while the discovery still works.
    bool ServeTcp = true;
    // The second wake-up is answered too, but only just before the
    // identification reply (after the program cleared its buffer).
    bool LateSecondWakeUpReply = false;

    // Does not throw: if a socket cannot be bound, Ok() stays false and the fixture skips the
    // test. System-chosen ports keep parallel runs from colliding.
    TWifiHeadResponder() {
        udp_ = BoundSocket(SOCK_DGRAM, "127.0.0.2", 0);
        tcp_ = BoundSocket(SOCK_STREAM, "127.0.0.2", 0);
        if (udp_ < 0 || tcp_ < 0) return;
        UdpPort = PortOf(udp_);
        TcpPort = PortOf(tcp_);
        ok_ = true;
    }
    ~TWifiHeadResponder() { Stop(); }

    bool Ok() const { return ok_; }
    void Start() {
        // Listening starts before the thread, so a connection made early waits in the queue
        // instead of being refused. The public settings have to be complete by now, as the thread
        // reads them without a lock.
        if (ServeTcp) listen(tcp_, 1);
        thread_ = std::thread([this] { Run(); });
    }
    void Stop() {
        stop_ = true;
        // The thread must have ended before the descriptors are closed, since it polls them. It
        // notices the stop within its 10 ms poll. The descriptors become -1, so a second call, as
        // from the destructor, does nothing.
        if (thread_.joinable()) thread_.join();
        for (int* fd : {&udp_, &tcp_, &conn_})
            if (*fd >= 0) {
                close(*fd);
                *fd = -1;
            }
    }
    // Sends bytes on the accepted connection.
    void SendToProgram(const std::vector<uint8_t>& bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise the signal
        // could end the test program.
        if (conn_ >= 0) (void)send(conn_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    std::vector<uint8_t> Received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    // Waits (real time) until n bytes have come over TCP.
    bool AwaitReceived(size_t n) {
        // About 2 s at most. Other clocks in these tests run virtually, but the bytes travel
        // through real sockets and need real time.
        for (int i = 0; i < 2000; ++i) {
            if (Received().size() >= n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    int Probes() const { return probes_.load(); }
    std::string ProbeSender() {
        std::lock_guard<std::mutex> lock(mutex_);
        return probeSender_;
    }

    uint16_t UdpPort = 0;
    uint16_t TcpPort = 0;

private:
    // One thread serves the discovery, the accept and the stream. It alone changes conn_ while
    // running, and does so under the mutex because SendToProgram uses it from the test's thread.
    void Run() {
        while (!stop_) {
            // poll skips negative descriptors, so a closed port or a connection that does not
            // exist yet needs no special case. The array is rebuilt every round because conn_
            // changes.
            pollfd fds[3] = {{udp_, POLLIN, 0}, {ServeTcp ? tcp_ : -1, POLLIN, 0}, {conn_, POLLIN, 0}};
            if (poll(fds, 3, 10) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                uint8_t buf[256];
                sockaddr_in from{};
                socklen_t len = sizeof from;
                const ssize_t n = recvfrom(udp_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
                // Only a datagram with exactly the probe text is counted and answered.
                if (n > 0 && std::string(reinterpret_cast<char*>(buf), static_cast<size_t>(n)) == "QMX50-3D") {
                    ++probes_;
                    char ip[INET_ADDRSTRLEN] = {};
                    inet_ntop(AF_INET, &from.sin_addr, ip, sizeof ip);
                    {
                        std::lock_guard<std::mutex> lock(mutex_);
                        probeSender_ = std::string(ip) + ":" + std::to_string(ntohs(from.sin_port));
                    }
                    // A silent head still counts the probe, which lets a test tell an unanswered
                    // probe from one that never arrived.
                    if (!Answer.empty())
                        sendto(udp_, Answer.data(), Answer.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
                }
            }
            if (fds[1].revents & POLLIN) {
                const int c = accept(tcp_, nullptr, nullptr);
                std::lock_guard<std::mutex> lock(mutex_);
                // Only one connection is served at a time; a further one is closed at once.
                if (conn_ < 0) conn_ = c;
                else close(c);
            }
            if (fds[2].revents & (POLLIN | POLLHUP)) {
                uint8_t buf[4096];
                const ssize_t n = recv(conn_, buf, sizeof buf, 0);
                std::lock_guard<std::mutex> lock(mutex_);
                // 0 means that the program closed its side and a negative value an error. Setting
                // conn_ to -1 lets a later connection be accepted.
                if (n <= 0) {
                    close(conn_);
                    conn_ = -1;
                    continue;
                }
                received_.insert(received_.end(), buf, buf + n);
                // Answer complete frames, each once.
                while (handled_ + 8 <= received_.size() && frames_ < 4) {
                    // Frames are 8 bytes with the command in the third; an incomplete one waits
                    // for the rest. Only the first four frames are examined, the two wake-ups and
                    // two identifies of a connection, so that raw data sent later is recorded but
                    // not answered.
                    const uint8_t cmd = received_[handled_ + 2];
                    if (cmd == 0x52 && !wokeUp_) {
                        wokeUp_ = true;
                        (void)send(conn_, WakeUpReply.data(), WakeUpReply.size(), MSG_NOSIGNAL);
                    } else if (cmd == 0x38 && !identified_) {
                        identified_ = true;
                        // One send, so both arrive together.
                        std::vector<uint8_t> out;
                        // Puts a wake-up reply in front of the identification, so the program has
                        // to find its frame behind another one.
                        if (LateSecondWakeUpReply) out = WakeUpReply;
                        out.insert(out.end(), IdentifyReply.begin(), IdentifyReply.end());
                        (void)send(conn_, out.data(), out.size(), MSG_NOSIGNAL);
                    }
                    handled_ += 8;
                    ++frames_;
                }
            }
        }
    }

    bool ok_ = false;
    int udp_ = -1, tcp_ = -1, conn_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<uint8_t> received_;
    // Offset in received_ of the first byte not yet examined as a frame. Used by the thread alone,
    // as are the counter and the two flags below.
    size_t handled_ = 0;
    int frames_ = 0;
    bool wokeUp_ = false, identified_ = false;
    std::atomic<int> probes_{0};
    std::string probeSender_;
};

class WifiConnect : public ::testing::Test {
protected:
    void SetUp() override {
        if (!head.Ok()) GTEST_SKIP() << "no loopback address 127.0.0.2";
    }
    void TearDown() override {
        conn.reset();  // before the sockets it hooked
        head.Stop();
    }
    // Program on 127.0.0.1 at the head's UDP port; both probes aimed at the head
    // unless a test says otherwise.
    int Connect(std::vector<std::string> first = {"127.0.0.2"}, std::vector<std::string> fallback = {"127.0.0.2"}) {
        // Started here and not in SetUp, so that a test can change the replies of the head first.
        head.Start();
        devices.Udp = &udp;
        devices.Tcp = &tcp;
        conn = std::make_unique<TLinkConnection>(state, dispatcher, clock, devices);
        conn->StopLinkThreads = [this] { ++threadStops; };
        conn->ShowConnectionListLine = [this](const std::string& s) { listLines.push_back(s); };
        conn->ShowWirelessMeteoPanel = [this] { ++meteoPanel; };
        // Program and head use the same port number, which works because they are bound to
        // different loopback addresses.
        conn->Wifi.DiscoveryPort = head.UdpPort;
        conn->Wifi.DataPort = head.TcpPort;
        conn->Wifi.DiscoveryBindIP = "127.0.0.1";
        // Captured by copy: the parameters are gone when Connect returns, while the connection
        // keeps these functions.
        conn->Wifi.DiscoveryTargets = [first] { return first; };
        conn->Wifi.FallbackTargets = [fallback] { return fallback; };
        state.ChosenLinkKind = lkWifi;
        return conn->PolaczUrzadzenie(2, "", "Microsoft", "");
    }

    TWifiHeadResponder head;
    // Declared before the dispatcher and the connection that refer to it; members are destroyed in
    // reverse order, so it outlives them.
    TLoopbackClock clock;
    TRecordingDispatcher dispatcher{&clock};
    TLinkState state;
    TUdpEndpoint udp;
    TTcpClient tcp;
    TLinkDevices devices;
    std::unique_ptr<TLinkConnection> conn;
    std::vector<std::string> listLines;
    int threadStops = 0;
    int meteoPanel = 0;
};

TEST_F(WifiConnect, HeadFoundByDiscoveryIsIdentifiedOverTcp) {
    ASSERT_EQ(Connect(), 1);
    EXPECT_TRUE(state.LinkConnected);
    EXPECT_EQ(state.LinkKind, lkWifi);
    EXPECT_EQ(threadStops, 1);
    EXPECT_EQ(state.WifiHostAddress, "127.0.0.2");
    // The probe came from the program's own discovery port.
    EXPECT_EQ(head.ProbeSender(), "127.0.0.1:" + std::to_string(head.UdpPort));
    // The fallback list names the same head, so a single probe shows that it is not used once the
    // first one is answered.
    EXPECT_EQ(head.Probes(), 1);
    // 0xDEADC0DE is above the largest signed 32-bit number, so both sides are compared as
    // unsigned.
    EXPECT_EQ(static_cast<uint32_t>(state.SerialNumber.load()), 0xDEADC0DEu);
    // Follows from the last payload byte, 0xC9, of the identification reply; 0xC8 in the reply
    // cases further down leaves it false.
    EXPECT_TRUE(state.WirelessMeteo);
    EXPECT_EQ(meteoPanel, 1);
    EXPECT_TRUE(state.LinkEvents[leGreeting].IsSet());
    EXPECT_FALSE(state.GreetingMode);
    EXPECT_EQ(state.HeadProgramState, 2);
    EXPECT_EQ(listLines, std::vector<std::string>{"WiFi interface - No reset!!!"});
    // Two wake-ups, then two identifies; the wake-up's reply was cleared away.
    ASSERT_TRUE(head.AwaitReceived(32));
    // 32 bytes are four frames of 8. The comparison covers their order and that nothing was sent
    // in between.
    std::vector<uint8_t> expected;
    for (const auto* f : {&kWakeUpFrame, &kWakeUpFrame, &kIdentifyFrame, &kIdentifyFrame})
        expected.insert(expected.end(), f->begin(), f->end());
    EXPECT_EQ(head.Received(), expected);
    ASSERT_EQ(dispatcher.Waits.size(), 2u);
    EXPECT_EQ(dispatcher.Waits[0].Messages, std::set<int>{kMsgWifiAnswer});
    EXPECT_EQ(dispatcher.Waits[0].TimeoutMs, 5000);
    EXPECT_EQ(dispatcher.Waits[0].Result, kMsgWifiAnswer);
    EXPECT_EQ(dispatcher.Waits[1].Messages, std::set<int>{kMsgTcpConnected});
    EXPECT_EQ(dispatcher.Waits[1].Result, kMsgTcpConnected);
}

TEST_F(WifiConnect, LateWakeUpAnswerBeforeTheIdentificationIsSkipped) {
    head.LateSecondWakeUpReply = true;
    // Unlike a normal wake-up answer, this frame carries neither 0xB0 nor 0x52, so it has to be
    // passed over as foreign bytes rather than recognised by its command.
    head.WakeUpReply = HeadFrame(0x0D, 0x0A, {0x0D, 0x0A, 0x0D, 0x0A});
    ASSERT_EQ(Connect(), 1);
    EXPECT_EQ(static_cast<uint32_t>(state.SerialNumber.load()), 0xDEADC0DEu);
    EXPECT_TRUE(state.WirelessMeteo);
}

TEST_F(WifiConnect, WritesAnySizeDirectlyAndReadsTheStream) {
    ASSERT_EQ(Connect(), 1);
    ASSERT_TRUE(head.AwaitReceived(32));
    std::vector<uint8_t> big(1000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
    EXPECT_TRUE(conn->WyslijDane(big.data(), static_cast<int>(big.size())));
    ASSERT_TRUE(head.AwaitReceived(32 + 1000));
    const auto got = head.Received();
    // The first 32 bytes are the frames of the connection itself; the block has to follow them
    // complete and in order.
    EXPECT_TRUE(std::equal(big.begin(), big.end(), got.begin() + 32));
    // What the head sends reaches the receive thread's read.
    tcp.ClearInputBuffer();
    const auto frame = HeadFrame(0xB0, 5, {0, 0, 1, 0});
    head.SendToProgram(frame);
    std::vector<uint8_t> read;
    uint8_t buf[64];
    // TCP keeps no message borders, so the frame may arrive in pieces or not at once. The number
    // of tries is limited so that a lost frame fails the test instead of hanging it.
    for (int i = 0; i < 50 && read.size() < frame.size(); ++i) {
        const int n = conn->ReadAvailable(buf, sizeof buf);
        read.insert(read.end(), buf, buf + n);
    }
    EXPECT_EQ(read, frame);
    // Disconnecting closes the socket after the threads.
    const int stopsBefore = threadStops;
    EXPECT_TRUE(conn->RozlaczUrzadzenie());
    EXPECT_EQ(threadStops, stopsBefore + 1);
    EXPECT_FALSE(tcp.Connected());
    // The socket is closed now, so a write has to fail.
    EXPECT_FALSE(conn->WyslijDane(big.data(), 8));
}

TEST_F(WifiConnect, SecondProbeGoesToTheFallbackAddresses) {
    ASSERT_EQ(Connect({"127.0.0.3"}, {"127.0.0.2"}), 1);
    // Three waits: the first probe runs out, the second is answered, and the third is for the TCP
    // connection.
    ASSERT_EQ(dispatcher.Waits.size(), 3u);
    EXPECT_EQ(dispatcher.Waits[0].Result, 0);  // nobody at the first address
    EXPECT_EQ(dispatcher.Waits[1].Result, kMsgWifiAnswer);
    EXPECT_EQ(head.Probes(), 1);
}

TEST_F(WifiConnect, NoAnswerGivesMinus21) {
    head.Answer = "";
    EXPECT_EQ(Connect(), -21);
    // Both target lists lead to this head, so it saw the first probe and the fallback and answered
    // neither. Only then is -21 given.
    EXPECT_EQ(head.Probes(), 2);
    EXPECT_FALSE(state.LinkConnected);
    EXPECT_FALSE(tcp.Connected());
}

TEST_F(WifiConnect, AnswerFromTheNoHeadAddressIsStoredButEndsNothing) {
    TDatagram d;
    const std::string text = kWifiDiscoveryAnswer;
    d.Data.assign(text.begin(), text.end());
    d.PeerIP = "1.0.0.1";
    d.PeerPort = 17517;
    TTestDispatcher local(&clock);
    TLinkState s;
    // No devices are attached, as UdpRead is called directly and only needs the state and the
    // dispatcher.
    TLinkConnection c(s, local, clock, {});
    c.UdpRead(d);
    EXPECT_EQ(s.WifiHostAddress, "1.0.0.1");
    // Without a message the waiting connection goes on waiting, so this address is noted but
    // cannot end the discovery.
    EXPECT_EQ(local.PendingCount(), 0u);
    // Another text is not an answer.
    d.Data.back() = 'X';
    d.PeerIP = "10.0.0.5";
    c.UdpRead(d);
    // The datagram with the changed last letter came from another address, which must not replace
    // the stored one.
    EXPECT_EQ(s.WifiHostAddress, "1.0.0.1");
    EXPECT_EQ(local.PendingCount(), 0u);
    // The whole connection then finds no head.
    head.Answer = "";
    // An address left over from earlier must not be taken for an answer to the new probes.
    state.WifiHostAddress = "1.0.0.1";
    EXPECT_EQ(Connect(), -21);
}

// One identification reply and the result code it must lead to. Name becomes the suffix of the
// test's name, so it may hold only letters, digits and underscores.
struct TIdentifyCase {
    const char* Name;
    std::vector<uint8_t> Reply;
    int Result;
};

class WifiIdentify : public WifiConnect, public ::testing::WithParamInterface<TIdentifyCase> {};

TEST_P(WifiIdentify, ReplyDecidesTheResult) {
    head.IdentifyReply = GetParam().Reply;
    const int result = GetParam().Result;
    EXPECT_EQ(Connect(), result);
    EXPECT_EQ(state.LinkConnected.load(), result == 1);
    // Only a valid identification stands in for the greeting.
    EXPECT_EQ(state.LinkEvents[leGreeting].IsSet(), result == 1);
    // The four bytes after the command are the serial number, highest first: 0, 0, 1, 2 give
    // 0x0102. A failed identification leaves the 0 untouched.
    EXPECT_EQ(state.SerialNumber.load(), result == 1 ? 0x0102 : 0);
    EXPECT_FALSE(state.WirelessMeteo);
}

// A foreign command gives -20. Too few bytes give -23, and eight, a whole command frame in length,
// are still too few; nine are the least that count as an identification.
INSTANTIATE_TEST_SUITE_P(
    Replies, WifiIdentify,
    ::testing::Values(TIdentifyCase{"WrongCommand", HeadFrame(0xB0, 0x37, {0, 0, 1, 2}), -20},
                      TIdentifyCase{"EightBytes", {0xAA, 0xB0, 0x38, 0, 0, 1, 2, 0}, -23},
                      TIdentifyCase{"Nothing", {}, -23},
                      // Nine bytes reach the serial number but not the variant byte.
                      TIdentifyCase{"NineBytes", {0xAA, 0xB0, 0x38, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00}, 1},
                      TIdentifyCase{"WiredMeteoVariant", HeadFrame(0xB0, 0x38, {0, 0, 1, 2, 0, 0, 0xC8}), 1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(WifiConnect, HeadWithoutTcpGivesMinus3) {
    head.ServeTcp = false;  // the port is bound but nobody listens
    // The discovery over UDP succeeds, so the failure comes from the refused TCP connection and
    // gets a code other than -21.
    EXPECT_EQ(Connect(), -3);
    EXPECT_FALSE(state.LinkConnected);
}

// ---- the simulator through the real USB device calls -------------------------------------------

TEST(SimulatedUsbLink, ConnectsResetsIdentifiesAndCloses) {
    TLinkState state;
    TFakeClock clock;
    TSteadyClock simClock;
    TTestDispatcher dispatcher(&clock);
    TFtDriver driver;
    THeadSimulator simulator(state, simClock, [](int) { return 0; });
    TUsbDevice device(state, driver, &simulator);
    TUsbDeviceLinkAdapter adapter(device);
    TLinkDevices devices;
    devices.Usb = &adapter;
    TLinkConnection conn(state, dispatcher, clock, devices);
    conn.StartSimulator = [&] { simulator.Start(); };
    int stops = 0;
    conn.StopLinkThreads = [&] { ++stops; };

    state.SimulationMode = true;
    ASSERT_EQ(conn.PolaczUrzadzenie(0, "", "", "QMX50"), 1);
    EXPECT_TRUE(simulator.DataThreadRunning());

    // Collects until n bytes are there or 2000 tries are used up, sleeping 1 ms of real time when
    // nothing is waiting. It can return more than n if the last read brings more.
    auto readFor = [&](size_t n) {
        std::vector<uint8_t> got;
        uint8_t buf[256];
        for (int i = 0; i < 2000 && got.size() < n; ++i) {
            const int k = conn.ReadAvailable(buf, sizeof buf);
            got.insert(got.end(), buf, buf + k);
            if (k == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return got;
    };
    // The reset queued the greeting.
    const auto greeting = THeadSimulator::Greeting();
    // Compared as a whole, so nothing may follow the greeting before it is asked for.
    EXPECT_EQ(readFor(greeting.size()), greeting);
    // An identify frame written raw is answered with the serial number.
    ASSERT_TRUE(conn.WyslijDane(kIdentifyFrame.data(), kIdentifyFrame.size()));
    const auto reply = readFor(16);
    // Asserted before the indexing below, which would go past the end of a shorter reply.
    ASSERT_EQ(reply.size(), 16u);
    EXPECT_EQ(reply[2], 0x38);
    EXPECT_EQ(std::vector<uint8_t>(reply.begin() + 3, reply.begin() + 7),
              (std::vector<uint8_t>{0xDE, 0xAD, 0xC0, 0xDE}));

    EXPECT_TRUE(conn.RozlaczUrzadzenie());
    // The count runs from before the connection, so a first USB connection stops no threads and
    // the single stop belongs to the disconnection.
    EXPECT_EQ(stops, 1);
    // The simulator's thread has to end with the link, as it works on objects local to this test.
    EXPECT_FALSE(simulator.DataThreadRunning());
    EXPECT_FALSE(state.SimulationMode);
}

}  // namespace
}  // namespace qmx::test
