/*
 * Drives the rotary table through a ready flag: a command must take the flag before it is written,
 * and a status line with a readable code can give it back. A turn requested off the window thread
 * takes the flag at once but posts its write. Received characters gather in a buffer until a CR,
 * and the parsed line updates the position from which the next target is computed. The turn count
 * grows when the command is claimed, not when the table reports back.
 */
#include "link/rotary_link.h"

#include <optional>
#include <string_view>
#include <utility>

#include "link/link_state.h"
#include "platform/rtl/dispatcher.h"

namespace qmx {

namespace {

// A decimal integer as the table's status lines write it: leading blanks,
// an optional sign, digits and nothing after them.
std::optional<int> ParseInt(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Blanks or a lone sign without a digit are not a number.
    if (i == s.size()) return std::nullopt;
    int value = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        value = value * 10 + (s[i] - '0');  // at most three digits
    }
    return negative ? -value : value;
}

bool AsksForStatus(int code) {
    switch (code) {
        case 0:
        case 4:
        case 5:
        case 8:
        case 9:
        case 10:
        case 11:
        case 13:
        case 19: return true;
        default: return false;
    }
}

}  // namespace

// The widest limit is tested first, since 50000 also exceeds 22000 and 11000. The limits are
// exclusive: 11000 gives 0, 11001 gives 1 and -23000 gives -2.
int RotaryStepsForAngle(double v) {
    if (v > 44000) return 3;
    if (v < -44000) return -3;
    if (v > 22000) return 2;
    if (v < -22000) return -2;
    if (v > 11000) return 1;
    if (v < -11000) return -1;
    return 0;
}

TRotaryLink::TRotaryLink(TLinkState& state, IDispatcher& dispatcher, ICommClient& client)
    : state_(state), dispatcher_(dispatcher), client_(client) {
    client_.OnData = [this](const uint8_t* data, size_t size) { HandleData(data, size); };
    client_.OnConnect = [this](int error) { HandleConnect(error); };
    client_.OnDisconnect = [this] { HandleDisconnect(); };
}

TRotaryLink::~TRotaryLink() {
    // The handlers hold a raw pointer to this object, while the client is only referenced and can
    // outlive it.
    client_.OnData = nullptr;
    client_.OnConnect = nullptr;
    client_.OnDisconnect = nullptr;
}

void TRotaryLink::ConfigureClient(uint32_t port) {
    client_.SetTransport(trSerial);
    TCommClientSerialParams params;
    params.BaudRate = kRotaryBaudRate;
    params.DataBits = 8;
    params.Parity = 0;
    params.StopBits = 1;
    params.Port = port;
    client_.SetSerialParams(params);
}

bool TRotaryLink::Connected() const { return client_.State() == csConnected; }

bool TRotaryLink::ObrocStol(int steps) {
    const bool windowThread = dispatcher_.IsWindowThread();
    int target;
    {
        std::lock_guard<std::mutex> lock(claimMutex_);
        if (!ready_.load()) return false;
        ready_.store(false);
        claimPending_ = !windowThread;
        // Counted only once the claim has succeeded, so a refused turn leaves the count unchanged.
        state_.RotaryTurns.fetch_add(steps);
        // Within one turn this is the single wrap of the table's arithmetic;
        // beyond it the target still names a position of the table.
        target = ((state_.RotaryPosition.load() + steps) % kRotaryPositions + kRotaryPositions) % kRotaryPositions;
    }
    std::string command = "A" + std::to_string(target);
    if (windowThread) {
        SendClaimed(std::move(command));
        return true;
    }
    std::weak_ptr<int> life = life_;
    dispatcher_.Post([this, life, command = std::move(command)]() mutable {
        // The queued call can run after this object is gone, so this test must come before any
        // member is used.
        if (life.expired()) return;
        {
            std::lock_guard<std::mutex> lock(claimMutex_);
            claimPending_ = false;
        }
        SendClaimed(std::move(command));
    });
    return true;
}

double TRotaryLink::FollowAngle(double angleArcSec) {
    // Read before ObrocStol raises the count. With a count of 1 and an angle of 23000, two steps
    // are requested and 23000 + 18000 = 41000 is returned; the count becomes 3 if the claim
    // succeeds.
    const int32_t turnsBefore = state_.RotaryTurns.load();
    if (int steps = RotaryStepsForAngle(angleArcSec); steps != 0) ObrocStol(steps);
    return angleArcSec + kArcSecPerRotaryStep * turnsBefore;
}

void TRotaryLink::WyslijKomendeStolu(const std::string& command) {
    {
        std::lock_guard<std::mutex> lock(claimMutex_);
        // A command that finds the flag taken is dropped, not queued.
        if (!ready_.load()) return;
        ready_.store(false);
    }
    SendClaimed(command);
}

void TRotaryLink::SendClaimed(std::string command) {
    reply_.clear();
    // Pads a single-digit position to two digits; "A12" and "H" pass unchanged.
    if (command.size() == 2) command.insert(1, "0");
    if (command.empty()) return;
    command += '\r';
    const int error = client_.Write(reinterpret_cast<const uint8_t*>(command.data()), command.size());
    if (error != kCommSuccess && ShowCommError) ShowCommError(error);
}

void TRotaryLink::ParseRotaryTableReply(const std::string& reply) {
    // An empty line or an unreadable code ends here, leaving both the position and the ready flag
    // as they were.
    const std::optional<int> code = ParseInt(std::string_view(reply).substr(0, 2));
    if (!code) return;
    if (*code == 1 || *code == 18) {
        // A line shorter than three characters is read from its start. A tail of " 71" gives 71,
        // while "072" is refused by the range check.
        const size_t from = reply.size() > 3 ? reply.size() - 3 : 0;
        // A position the table cannot have is a garbled line: the last
        // known position stays.
        if (std::optional<int> position = ParseInt(std::string_view(reply).substr(from));
            position && *position >= 0 && *position < kRotaryPositions)
            state_.RotaryPosition.store(*position);
    } else if (AsksForStatus(*code)) {
        WyslijKomendeStolu("H");
    }
    std::lock_guard<std::mutex> lock(claimMutex_);
    if (!claimPending_) ready_.store(true);
}

void TRotaryLink::AppendReplyChar(char c) {
    if (reply_.size() >= kRotaryReplyCap) {
        // Keep the status code and the newest characters.
        reply_.erase(2, kRotaryReplyCap / 2);
    }
    reply_.push_back(c);
}

void TRotaryLink::HandleData(const uint8_t* data, size_t size) {
    // A line can be split over several calls; the buffer carries the unfinished part over, and the
    // CR itself is not stored.
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\r') ParseRotaryTableReply(reply_);
        else AppendReplyChar(c);
    }
}

void TRotaryLink::HandleConnect(int error) {
    if (error == kCommSuccess) {
        // Not reset on a disconnect.
        everConnected_ = true;
        if (ShowStatus) ShowStatus("RotaryConnected", "");
        WyslijKomendeStolu("H");
    } else if (ShowStatus) {
        ShowStatus("RotaryError", " " + std::to_string(error));
    }
}

void TRotaryLink::HandleDisconnect() {
    if (ShowStatus) ShowStatus("RotaryDisconnected", "");
}

}  // namespace qmx
