// Our SDP client against a test server on a packet socket pair: the records
// the reference library encoded come back whole when the server splits its
// answer over continuation states, and hostile answers end the search.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "comm/comm_sdp_client.h"
#include "sdp_records.h"

namespace qmx {
namespace {

using TAnswer = std::function<std::vector<uint8_t>(const std::vector<uint8_t>& request, int round)>;

// A server on one end of a packet socket pair answering each request.
class TSdpServer {
public:
    // The thread starts in the body, after every member has been set up, including the request
    // list declared after it. Packet sockets keep message boundaries, so one receive gives exactly
    // one request.
    explicit TSdpServer(TAnswer answer) : answer_(std::move(answer)) {
        ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv_);
        thread_ = std::thread([this] { Serve(); });
    }
    // The shutdown wakes a receive that is still waiting, the thread then leaves its loop, and
    // only after the join is the descriptor closed. Closing first could leave the thread working
    // on a descriptor number that is no longer its own.
    ~TSdpServer() {
        ::shutdown(sv_[1], SHUT_RDWR);
        thread_.join();
        ::close(sv_[1]);
        // Once the client's end has been handed out the entry is -1, so it is not closed a second
        // time here.
        if (sv_[0] >= 0) ::close(sv_[0]);
    }
    // The client's end (the client closes it).
    int TakeClientEnd() { return std::exchange(sv_[0], -1); }
    // Copies the list without a lock, so ask for it after the search has returned. Each request is
    // stored before its answer goes out, which means the list is complete by then.
    std::vector<std::vector<uint8_t>> Requests() const { return requests_; }

private:
    void Serve() {
        std::vector<uint8_t> buf(65536);
        for (int round = 0;; ++round) {
            const ssize_t n = ::recv(sv_[1], buf.data(), buf.size(), 0);
            // Zero means the other end was closed or shut down, a negative number an error; both
            // end the thread.
            if (n <= 0) return;
            std::vector<uint8_t> request(buf.begin(), buf.begin() + n);
            requests_.push_back(request);
            const auto reply = answer_(request, round);
            // An empty answer means that nothing is sent, which is how a test plays a silent
            // server. MSG_NOSIGNAL keeps a client that has already closed its end from stopping
            // the test program with a signal.
            if (!reply.empty()) ::send(sv_[1], reply.data(), reply.size(), MSG_NOSIGNAL);
        }
    }
    TAnswer answer_;
    int sv_[2] = {-1, -1};
    std::thread thread_;
    std::vector<std::vector<uint8_t>> requests_;
};

// Builds a search answer: a five-byte header, the byte count of the part, the part, one byte for
// the length of the state, and the state. With a part of 7 bytes and a state of 2 the parameters
// are 2 + 7 + 1 + 2 = 12 bytes and the packet 17. Numbers go out high byte first. The length of
// the state is not limited here, which one of the hostile cases uses.
std::vector<uint8_t> Response(uint16_t transaction, const std::vector<uint8_t>& part,
                              const std::vector<uint8_t>& state) {
    std::vector<uint8_t> params = {static_cast<uint8_t>(part.size() >> 8), static_cast<uint8_t>(part.size())};
    params.insert(params.end(), part.begin(), part.end());
    params.push_back(static_cast<uint8_t>(state.size()));
    params.insert(params.end(), state.begin(), state.end());
    std::vector<uint8_t> pdu = {0x07, static_cast<uint8_t>(transaction >> 8), static_cast<uint8_t>(transaction),
                                static_cast<uint8_t>(params.size() >> 8), static_cast<uint8_t>(params.size())};
    pdu.insert(pdu.end(), params.begin(), params.end());
    return pdu;
}

// The transaction number sits in the two bytes after the packet type, so the request must have at
// least three bytes.
uint16_t Transaction(const std::vector<uint8_t>& r) { return static_cast<uint16_t>(r[1] << 8 | r[2]); }

// The continuation state a request carries (its last bytes).
std::vector<uint8_t> StateOf(const std::vector<uint8_t>& r) {
    // Looks from the end for a byte equal to the number of bytes that follow it. A request ending
    // in 02 00 07 does not match with 0 or 1 bytes, but does with 2, and gives {00, 07}. A last
    // byte of 0 means no state.
    for (size_t len = 0; len <= 16 && len < r.size(); ++len)
        if (r[r.size() - 1 - len] == len) return std::vector<uint8_t>(r.end() - static_cast<long>(len), r.end());
    return {};
}

// Three records that differ in handle, classes, channel and text encoding. The UTF-16 name is
// given with its length, since a plain C string would end at the first zero byte.
std::vector<std::vector<uint8_t>> LibraryRecords() {
    return {test::BuildSdpRecord({0x10000, {0x1101}, {}, 0x0003, 3, 106, "Serial Port", "Head link"}),
            test::BuildSdpRecord({0x10001, {0x1101, 0x1234}, {}, {}, 7, 4, std::string("Q\0M\0", 4), {}}),
            test::BuildSdpRecord({0x10002, {0x1108}, 0x1108, 0x0019, 12, {}, "Headset", {}})};
}

// Wraps the records in one outer sequence with a two-byte length, so together they may not exceed
// 65535 bytes.
std::vector<uint8_t> AttributeLists(const std::vector<std::vector<uint8_t>>& records) {
    std::vector<uint8_t> body;
    for (const auto& r : records) body.insert(body.end(), r.begin(), r.end());
    std::vector<uint8_t> lists = {0x36, static_cast<uint8_t>(body.size() >> 8), static_cast<uint8_t>(body.size())};
    lists.insert(lists.end(), body.begin(), body.end());
    return lists;
}

TEST(SdpClient, FollowsContinuationStatesAndReturnsTheRecords) {
    const auto records = LibraryRecords();
    const auto lists = AttributeLists(records);
    // 7 and 48 cut the lists at places that do not follow the record borders; 4096 leaves room for
    // a one-packet answer.
    for (size_t chunk : {size_t(7), size_t(48), size_t(4096)}) {
        SCOPED_TRACE(chunk);
        TSdpServer server([&](const std::vector<uint8_t>& r, int) {
            const auto state = StateOf(r);
            // The state is the server's own offset, which the client only has to send back
            // unchanged. With parts of 7 the first answer carries 00 07, and the second request
            // therefore starts at 7.
            const size_t at = state.empty() ? 0 : size_t(state[0] << 8 | state[1]);
            const size_t n = std::min(chunk, lists.size() - at);
            std::vector<uint8_t> part(lists.begin() + static_cast<long>(at), lists.begin() + static_cast<long>(at + n));
            std::vector<uint8_t> next;
            // At the end the state stays empty, and its length of 0 tells the client to stop
            // asking.
            if (at + n < lists.size()) next = {static_cast<uint8_t>((at + n) >> 8), static_cast<uint8_t>(at + n)};
            return Response(Transaction(r), part, next);
        });
        const int end = server.TakeClientEnd();
        // The connector gives out the ready socket whatever address is asked for, so no Bluetooth
        // device is needed.
        TCommSdpClient client([end](const TCommBluetoothAddress&) { return end; }, 3000);
        std::vector<std::vector<uint8_t>> got;
        EXPECT_EQ(client.Search({1, 2, 3, 4, 5, 6}, *GuidTextToBytes("00001101-0000-1000-8000-00805F9B34FB"), got, -1),
                  0);
        // The outer sequence header is gone and each record is byte for byte what the library
        // encoded.
        EXPECT_EQ(got, records);
        // The class went out in its 16-bit form, with all attributes asked for.
        const auto first = server.Requests().at(0);
        EXPECT_EQ(first[0], 0x06);
        // Right after the five-byte header: a sequence of three bytes holding the 16-bit UUID
        // 0x1101.
        EXPECT_EQ(std::vector<uint8_t>(first.begin() + 5, first.begin() + 10),
                  (std::vector<uint8_t>{0x35, 0x03, 0x19, 0x11, 0x01}));
        // The number of parts rounded up, one request for each. For 100 bytes in parts of 48 this
        // is (100 + 47) / 48 = 3.
        EXPECT_EQ(server.Requests().size(), (lists.size() + chunk - 1) / chunk);
    }
}

TEST(SdpClient, RequestFormsOfTheClass) {
    const auto short16 = CommSdpSearchAttributeRequest(1, *GuidTextToBytes("00001101-0000-1000-8000-00805F9B34FB"), {});
    const auto long32 = CommSdpSearchAttributeRequest(1, *GuidTextToBytes("12345678-0000-1000-8000-00805F9B34FB"), {});
    const auto full =
        CommSdpSearchAttributeRequest(1, *GuidTextToBytes("12345678-9ABC-DEF0-1234-56789ABCDEF0"), {9, 9});
    // Byte 7 is the UUID's header, after five bytes of packet header and two of sequence header.
    // 0x19, 0x1A and 0x1C stand for 2, 4 and 16 bytes: the shortest form that still holds the
    // class, with the full one for a UUID outside the Bluetooth base.
    EXPECT_EQ(short16[7], 0x19);
    EXPECT_EQ(long32[7], 0x1A);
    EXPECT_EQ(full[7], 0x1C);
    EXPECT_EQ(full.back(), 9);
    // The state closes the request as its length and then its bytes: 02 09 09.
    EXPECT_EQ(full[full.size() - 3], 2);
    // The parameter length matches the packet.
    for (const auto* pdu : {&short16, &long32, &full}) EXPECT_EQ(size_t((*pdu)[3] << 8 | (*pdu)[4]), pdu->size() - 5);
}

TEST(SdpClient, HostileAnswersEndTheSearch) {
    const auto lists = AttributeLists(LibraryRecords());
    struct TCase {
        const char* Label;
        TAnswer Answer;
    };
    // The bad answers fail at different points, from the packet type and the transaction to the
    // counts and the total length. The endless one is well formed each time and never finishes, so
    // the client needs a bound of its own.
    const std::vector<TCase> cases = {
        {"error answer",
         [](const std::vector<uint8_t>& r, int) {
             return std::vector<uint8_t>{0x01, r[1], r[2], 0x00, 0x02, 0x00, 0x03};
         }},
        {"another transaction",
         [&](const std::vector<uint8_t>& r, int) {
             return Response(static_cast<uint16_t>(Transaction(r) + 1), lists, {});
         }},
        {"count past the packet",
         [&](const std::vector<uint8_t>& r, int) {
             auto p = Response(Transaction(r), lists, {});
             // Sets the high byte of the count, which then claims at least 32512 bytes, far more
             // than were sent.
             p[5] = 0x7F;
             return p;
         }},
        {"continuation state over 16 bytes",
         [&](const std::vector<uint8_t>& r, int) {
             return Response(Transaction(r), {0x35, 0x00}, std::vector<uint8_t>(17, 1));
         }},
        {"endless continuation",
         [](const std::vector<uint8_t>& r, int) { return Response(Transaction(r), {0x00}, {1}); }},
        {"cut packet",
         [](const std::vector<uint8_t>&, int) {
             return std::vector<uint8_t>{0x07, 0x00};
         }},
        {"no answer", [](const std::vector<uint8_t>&, int) { return std::vector<uint8_t>{}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TSdpServer server(c.Answer);
        const int end = server.TakeClientEnd();
        TCommSdpClient client([end](const TCommBluetoothAddress&) { return end; }, 300);
        // Starts with an old entry, so that the check below shows a failed search clears the list
        // and leaves nothing behind.
        std::vector<std::vector<uint8_t>> got = {{1}};
        EXPECT_EQ(client.Search({}, *GuidTextToBytes("00001101-0000-1000-8000-00805F9B34FB"), got, -1), 2);
        EXPECT_TRUE(got.empty());
    }
}

TEST(SdpClient, AStopEndsAWaitingSearch) {
    TSdpServer server([](const std::vector<uint8_t>&, int) { return std::vector<uint8_t>{}; });
    const int end = server.TakeClientEnd();
    // The limit of 10000 is well above the two seconds allowed below, so it is the stop that has
    // to end the search.
    TCommSdpClient client([end](const TCommBluetoothAddress&) { return end; }, 10000);
    const int stop = ::eventfd(0, EFD_CLOEXEC);
    std::thread stopper([stop] {
        // Gives the search time to send its request and begin waiting before the stop comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // An eventfd takes exactly eight bytes, and a value above zero makes it readable.
        const uint64_t one = 1;
        (void)!::write(stop, &one, sizeof one);
    });
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::vector<uint8_t>> got;
    EXPECT_EQ(client.Search({}, {}, got, stop), 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // The join comes before the close, so the stopper is done with the descriptor by then.
    stopper.join();
    ::close(stop);
}

TEST(SdpClient, SplitTakesOnlyWholeRecords) {
    const auto records = LibraryRecords();
    auto lists = AttributeLists(records);
    EXPECT_EQ(CommSdpSplitRecords(lists), records);
    // The outer length still counts the missing byte. The two whole records must come through in
    // spite of that.
    lists.resize(lists.size() - 1);  // the last record is cut
    const auto cut = CommSdpSplitRecords(lists);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[1], records[1]);
    // A value that is no sequence, and below a sequence header without its length byte, both give
    // no records.
    EXPECT_TRUE(CommSdpSplitRecords({0x09, 0x00}).empty());
    EXPECT_TRUE(CommSdpSplitRecords({0x35}).empty());
}

// Lengths from the device are bounded by what was received: a record is
// taken only when its header and its bytes lie inside both the outer
// sequence and the answer.
TEST(SdpClient, SplitKeepsEveryRecordInsideTheAnswer) {
    struct TCase {
        const char* Label;
        std::vector<uint8_t> Lists;
        std::vector<std::vector<uint8_t>> Records;
    };
    // Two of these turn on single bytes. In "empty records" the first, 35 00, is whole, but the
    // second header needs three bytes and the outer sequence has two left. In the last case a
    // record of 5 + 0xFFFFFFFF bytes would wrap to 4 in 32 bits and seem to fit into 7, so the sum
    // must not be made that way.
    const std::vector<TCase> cases = {
        {"record header past the outer length", {0x35, 0x01, 0x36, 0x00, 0x10}, {}},
        {"four-byte record header past the outer length", {0x35, 0x01, 0x37, 0x10, 0x00, 0x00, 0x00}, {}},
        {"record header straddles the outer end", {0x35, 0x02, 0x36, 0x00, 0x00}, {}},
        {"record longer than the outer sequence", {0x35, 0x04, 0x35, 0x03, 0x09, 0x00, 0x00, 0x00}, {}},
        {"outer longer than the answer: what was received",
         {0x36, 0x00, 0x40, 0x35, 0x01, 0x08, 0x35, 0x02, 0x09},
         {{0x35, 0x01, 0x08}}},
        {"record after the outer end is not taken",
         {0x35, 0x03, 0x35, 0x01, 0x08, 0x35, 0x01, 0x09},
         {{0x35, 0x01, 0x08}}},
        {"empty records", {0x35, 0x04, 0x35, 0x00, 0x36, 0x00}, {{0x35, 0x00}}},
        {"four-byte lengths", {0x37, 0, 0, 0, 7, 0x37, 0, 0, 0, 2, 0x08, 0x01}, {{0x37, 0, 0, 0, 2, 0x08, 0x01}}},
        {"four-byte record length near 2^32", {0x37, 0, 0, 0, 7, 0x37, 0xFF, 0xFF, 0xFF, 0xFF, 0x08, 0x01}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(CommSdpSplitRecords(c.Lists), c.Records);
    }
}

}  // namespace
}  // namespace qmx
