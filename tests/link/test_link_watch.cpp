// The link's state as the displays read it, and the watch's requests and
// verdict on a quiet link, by the tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "link/acquisition_state.h"
#include "link/link_watch.h"

namespace qmx {

// The watch's verdicts by name in a failure's message.
void PrintTo(TLinkWatchAction a, std::ostream* os) {
    *os << (a == TLinkWatchAction::Probe ? "Probe" : a == TLinkWatchAction::Lost ? "Lost" : "None");
}

namespace {

TEST(LinkCondition, OneAnswerFromTheLinksFlagsAndTheHeadsState) {
    struct Case {
        bool connected, lost;
        uint8_t state;
        TLinkCondition condition;
        uint8_t shown;  // what the lamps show
    };
    const Case cases[] = {
        {false, false, dsNone, TLinkCondition::Closed, dsNoLink},
        // A loss leaves the head's last state behind: the lamps do not show it.
        {false, true, dsNone, TLinkCondition::Lost, dsNoLink},
        {false, true, dsSignalTooLow, TLinkCondition::Lost, dsNoLink},
        {true, false, dsNone, TLinkCondition::Up, dsNone},
        // The last link's "no link" does not outlive a new one.
        {true, false, dsNoLink, TLinkCondition::Up, dsNone},
        {true, false, dsLaserNotStable, TLinkCondition::Up, dsLaserNotStable},
        {true, false, dsSignalTooLow, TLinkCondition::SignalLost, dsSignalTooLow},
        {true, false, dsSignalLowAndVelocityHigh, TLinkCondition::SignalLost, dsSignalLowAndVelocityHigh},
        {true, false, dsVelocityTooHigh, TLinkCondition::Up, dsVelocityTooHigh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.connected << c.lost << int(c.state));
        const TLinkCondition condition = LinkConditionOf(c.connected, c.lost, c.state);
        EXPECT_EQ(condition, c.condition);
        EXPECT_EQ(DeviceStateShown(condition, c.state), c.shown);
    }
}

// The window thread held up from the tick at From to the tick at To; with
// Reader, the receive thread too (a handover to the window): it looks for
// bytes again, and reads what came meanwhile, 50 ms after the window's return.
struct THold {
    uint64_t From = 0, To = 0;
    bool Reader = false;
};

// The watch ticked at the given times (ms), watching from watchFrom on; the
// head last heard at heardAt and, when it answers, 50 ms after each request
// the watch sent. The receive thread looks for bytes all the time.
std::vector<TLinkWatchAction> Watch(const std::vector<uint64_t>& ticks, uint64_t heardAt, bool answers,
                                    uint64_t watchFrom = 0, THold hold = {}) {
    TLinkWatch watch;
    std::vector<TLinkWatchAction> out;
    uint64_t heard = heardAt;
    uint64_t answer = 0;  // when the last request's answer is read (0: none coming)
    for (const uint64_t now : ticks) {
        const bool readerHeld = hold.Reader && now > hold.From && now < hold.To + 50;
        const uint64_t look = readerHeld ? hold.From : now;
        if (answer != 0 && answer <= look) {
            heard = answer;
            answer = 0;
        }
        out.push_back(watch.Tick(now >= watchFrom, heard, look, now));
        if (out.back() != TLinkWatchAction::Probe) continue;
        watch.Asked(now);
        if (answers) answer = now + 50;
        if (answers && hold.Reader && answer > hold.From && answer < hold.To + 50) answer = hold.To + 50;
    }
    return out;
}

// Every half second from 10 s, count ticks; none while the window thread is
// held (after the tick at holdAt, for holdMs).
std::vector<uint64_t> TickTimes(int count, uint64_t holdAt = 0, uint64_t holdMs = 0) {
    std::vector<uint64_t> out;
    for (uint64_t now = 10000; int(out.size()) < count; now += kLinkWatchTickMs)
        if (now <= holdAt || now >= holdAt + holdMs) out.push_back(now);
    return out;
}

std::vector<TLinkWatchAction> Ticks(int ticks, uint64_t heardAt, bool answers, int watchFrom = 0) {
    return Watch(TickTimes(ticks), heardAt, answers, 10000 + uint64_t(watchFrom) * kLinkWatchTickMs);
}

TEST(LinkWatch, AsksAQuietHeadAndLosesASilentOne) {
    using A = TLinkWatchAction;
    constexpr A N = A::None, P = A::Probe, L = A::Lost;
    // Silent since 10 s: asked at 1 s, 2 s and 3 s of silence, lost 2.5 s
    // after the first request.
    EXPECT_EQ(Ticks(9, 10000, false), (std::vector<A>{N, N, P, N, P, N, P, L, L}));
    // A head that answers each request is never lost.
    const auto answered = Ticks(40, 10000, true);
    EXPECT_EQ(std::count(answered.begin(), answered.end(), L), 0);
    EXPECT_GE(std::count(answered.begin(), answered.end(), P), 10);
    // Nothing while not watching (a start-up, the boot loader), and silence
    // counts from the watch's start, not from bytes long ago.
    EXPECT_EQ(Ticks(6, 0, false, 6), (std::vector<A>(6, N)));
    EXPECT_EQ(Ticks(12, 0, false, 2), (std::vector<A>{N, N, N, N, P, N, P, N, P, L, L, L}));
}

// The window thread held up for 5 s (a long print preview) stops the ticks,
// not the head: the silence it leaves is the window's. A head that answered
// its last request is asked again and stays; one that left a request
// unanswered through the hold is lost at once; with nothing asked before the
// hold, the head has its full answer time from the window's return. Held
// with the receive thread (waiting on the window), an answer that came
// unread is no silence either.
TEST(LinkWatch, AWindowHeldUpJudgesTheHeadOnlyByItsAnswers) {
    using A = TLinkWatchAction;
    constexpr A N = A::None, P = A::Probe, L = A::Lost;
    struct Case {
        const char* Name;
        uint64_t HoldAt;  // the last tick before the hold
        bool Answers;
        bool ReaderHeld;
        std::vector<A> Expected;  // the ticks from the hold's end
    };
    const Case cases[] = {
        // Asked at 11 s and answered during the hold.
        {"answered, then held", 11000, true, false, {P, N, N, P, N, N, P, N, N}},
        // Quiet, nothing asked yet when the hold began.
        {"held before asking", 10000, true, false, {P, N, N, P, N, N, P, N, N}},
        {"unanswered through the hold", 11000, false, false, {L, L}},
        {"silent head, held before asking", 10000, false, false, {P, N, P, N, P, L}},
        // Asked at 11 s; the answer is read only after the window's return.
        {"answered, read after the hold", 11000, true, true, {P, N, N, P, N, N, P, N, N}},
        {"silent head, reader held too", 11000, false, true, {P, L, L}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const uint64_t holdEnd = c.HoldAt + 5000;
        const auto times = TickTimes(30, c.HoldAt, 5000);
        const auto actions = Watch(times, 10000, c.Answers, 0, THold{c.HoldAt, holdEnd, c.ReaderHeld});
        const auto resumed = std::find(times.begin(), times.end(), holdEnd) - times.begin();
        ASSERT_LE(resumed + ptrdiff_t(c.Expected.size()), ptrdiff_t(times.size()));
        EXPECT_EQ(std::vector<A>(actions.begin() + resumed, actions.begin() + resumed + ptrdiff_t(c.Expected.size())),
                  c.Expected);
        EXPECT_EQ(std::count(actions.begin(), actions.begin() + resumed, L), 0);
    }
}

}  // namespace
}  // namespace qmx
