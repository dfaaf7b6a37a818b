// The service search a Bluetooth connect runs, from arbitrary device
// answers: our SDP client over a packet socket pair (the answers are queued
// before the search starts, then the device hangs up), the record splitter,
// the parser and the service of each record, and the channel the socket
// worker would connect to. Nothing may read outside what the device sent,
// and what comes back must hold together.
//
// Input: the first byte picks the form of the class asked for (16-bit,
// 32-bit, 128-bit). Then one answer after another:
//   flags & 1: a well-formed answer built here, so the search gets past the
//     packet checks: [flags][state length][count hi][count lo][count bytes
//     of attribute lists][state bytes]; flags & 2 gives it a wrong
//     transaction;
//   else a raw packet: [flags][length hi][length lo][bytes].
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "comm/comm_errors.h"
#include "comm/comm_sdp.h"
#include "comm/comm_sdp_client.h"
#include "comm/comm_socket_worker.h"
#include "link/comm_services.h"

namespace {

void Fail(int line) {
    std::fprintf(stderr, "fuzz_sdp_search: check failed at line %d\n", line);
    std::abort();
}
#define Check(ok) ((ok) ? (void)0 : Fail(__LINE__))

using TBytes = std::vector<uint8_t>;

struct TAnswer {
    TBytes Packet;
    bool Built = false;  // well-formed, with the expected transaction
    TBytes Lists;  // built answers: the attribute list bytes
    TBytes State;  // built answers: the continuation state
};

void Put16(TBytes& out, size_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

TBytes Take(const uint8_t*& p, const uint8_t* end, size_t n) {
    const size_t k = n < static_cast<size_t>(end - p) ? n : static_cast<size_t>(end - p);
    TBytes out(p, p + k);
    p += k;
    return out;
}

std::vector<TAnswer> Answers(const uint8_t* p, const uint8_t* end) {
    std::vector<TAnswer> answers;
    while (end - p >= 3 && answers.size() <= qmx::TCommSdpClient::kMaxRounds) {
        const uint8_t flags = *p++;
        TAnswer a;
        if (flags & 1) {
            if (end - p < 3) break;
            const size_t stateLength = *p++;
            const size_t count = size_t(p[0]) << 8 | p[1];
            p += 2;
            a.Lists = Take(p, end, count);
            a.State = Take(p, end, stateLength);
            const auto transaction = static_cast<uint16_t>(answers.size() + ((flags & 2) ? 2 : 1));
            TBytes params;
            Put16(params, a.Lists.size());
            params.insert(params.end(), a.Lists.begin(), a.Lists.end());
            params.push_back(static_cast<uint8_t>(a.State.size()));
            params.insert(params.end(), a.State.begin(), a.State.end());
            a.Packet = {0x07};
            Put16(a.Packet, transaction);
            Put16(a.Packet, params.size());
            a.Packet.insert(a.Packet.end(), params.begin(), params.end());
            a.Built = !(flags & 2) && a.State.size() == stateLength;
        } else {
            const size_t length = size_t(p[0]) << 8 | p[1];
            p += 2;
            a.Packet = Take(p, end, length);
        }
        answers.push_back(std::move(a));
    }
    return answers;
}

qmx::TCommGuidBytes ClassOf(uint8_t form) {
    switch (form % 3) {
        case 0: return *qmx::GuidTextToBytes("00001101-0000-1000-8000-00805F9B34FB");
        case 1: return *qmx::GuidTextToBytes("12345678-0000-1000-8000-00805F9B34FB");
        default: return *qmx::GuidTextToBytes("12345678-9ABC-DEF0-1234-56789ABCDEF0");
    }
}

// The header size and length of the SDP sequence at the start of b.
bool Sequence(const TBytes& b, size_t& header, size_t& length) {
    const size_t n = b.empty() ? 0 : b[0] == 0x35 ? 1 : b[0] == 0x36 ? 2 : b[0] == 0x37 ? 4 : 0;
    if (n == 0 || b.size() < 1 + n) return false;
    header = 1 + n;
    length = 0;
    for (size_t i = 1; i <= n; ++i) length = length << 8 | b[i];
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const qmx::TCommGuidBytes uuid = ClassOf(data[0]);
    const std::vector<TAnswer> answers = Answers(data + 1, data + size);

    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) std::abort();
    // Room for every request and answer without a reader on the other end;
    // a send that still finds no room fails rather than blocks.
    const int room = 4 << 20;
    for (int fd : sv) {
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    size_t queued = 0;
    while (queued < answers.size()) {
        const TBytes& packet = answers[queued].Packet;
        if (::send(sv[1], packet.data(), packet.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(packet.size())) break;
        ++queued;
    }
    ::shutdown(sv[1], SHUT_WR);  // the device hangs up after its last answer

    // The client closes its end when done; a copy keeps the link open until
    // the requests are read (closing with answers unread resets it).
    qmx::TCommSdpClient client([end = sv[0]](const qmx::TCommBluetoothAddress&) { return ::dup(end); }, 1000);
    std::vector<std::vector<uint8_t>> records = {{1}};
    const int code = client.Search({1, 2, 3, 4, 5, 6}, uuid, records, -1);
    Check(code == qmx::kCommSuccess || code == qmx::kCommErrDriver);

    // The requests: one per answer taken, each a whole packet, numbered in
    // turn, carrying the state of the answer before it.
    TBytes request(65536);
    size_t requests = 0;
    for (;;) {
        const ssize_t n = ::recv(sv[1], request.data(), request.size(), MSG_DONTWAIT);
        if (n <= 0) break;
        const size_t len = static_cast<size_t>(n);
        Check(len >= 8 && request[0] == 0x06);
        Check((size_t(request[1]) << 8 | request[2]) == requests + 1);
        Check((size_t(request[3]) << 8 | request[4]) == len - 5);
        Check(requests <= queued);  // a request follows an answer, the first excepted
        if (requests > 0 && answers[requests - 1].Built) {
            const TBytes& expected = answers[requests - 1].State;
            Check(len >= 8 + expected.size());
            Check(request[len - expected.size() - 1] == expected.size());
            Check(TBytes(request.begin() + static_cast<long>(len - expected.size()),
                         request.begin() + static_cast<long>(len)) == expected);
        }
        ++requests;
    }
    ::close(sv[0]);
    ::close(sv[1]);
    Check(requests >= 1 && requests <= static_cast<size_t>(qmx::TCommSdpClient::kMaxRounds));

    if (code != qmx::kCommSuccess) {
        Check(records.empty());
        return 0;
    }
    // A finished search took one answer per request, the last one with no
    // continuation state.
    Check(requests <= queued);

    // When every answer was built here the attribute lists are known: the
    // records are consecutive slices of them right after the outer header,
    // each a sequence of exactly its length.
    bool allBuilt = true;
    TBytes lists;
    for (size_t i = 0; i < requests; ++i) {
        allBuilt = allBuilt && answers[i].Built;
        lists.insert(lists.end(), answers[i].Lists.begin(), answers[i].Lists.end());
    }
    size_t total = 0;
    for (const auto& record : records) {
        size_t header, length;
        Check(Sequence(record, header, length));
        Check(header + length == record.size());
        total += record.size();
    }
    Check(total <= size);
    if (allBuilt) {
        size_t outerHeader = 0, outerLength = 0;
        if (!Sequence(lists, outerHeader, outerLength)) {
            Check(records.empty());
        } else {
            Check(total <= outerLength && total <= lists.size() - outerHeader);
            size_t at = outerHeader;
            for (const auto& record : records) {
                Check(TBytes(lists.begin() + static_cast<long>(at),
                             lists.begin() + static_cast<long>(at + record.size())) == record);
                at += record.size();
            }
        }
    }

    // The parser over each record, as the discovery's service list and the
    // socket worker's channel take them.
    bool channelSeen = false;
    const uint8_t channel = qmx::CommChannelOfRecords(records);
    for (const auto& blob : records) {
        qmx::TCommSDPParser parser(blob.data(), blob.size());
        size_t elementBytes = 0;
        for (const auto& record : parser.Records()) {
            for (const auto& attribute : record.Attributes())
                for (const auto& element : attribute.Elements()) {
                    Check(element.Type() < 32);
                    elementBytes += element.Size();
                }
        }
        Check(elementBytes <= blob.size());
        if (parser.Records().empty()) continue;
        const qmx::TCommBluetoothService service = qmx::CommServiceFromRecord(parser.Records().front());
        Check(service.Handle == parser.Records().front().Handle());
        Check(service.Name.size() <= 3 * blob.size() + 3 && service.Description.size() <= 3 * blob.size() + 3);
        if (!channelSeen && service.Channel != 0) {
            Check(service.Channel == channel);
            channelSeen = true;
        }
    }
    if (!channelSeen) Check(channel == 0);
    return 0;
}
