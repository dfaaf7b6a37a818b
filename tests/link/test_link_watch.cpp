// The link's state as the displays read it, and the watch's requests and
// verdict on a quiet link, by the tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "link/acquisition_state.h"
#include "link/link_watch.h"

namespace qmx {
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

// Ticks every half second from 0; the head last heard at heardAt (ms) and,
// when answers is set, again 50 ms after each request.
std::vector<TLinkWatchAction> Ticks(int ticks, uint64_t heardAt, bool answers, int watchFrom = 0) {
    TLinkWatch watch;
    std::vector<TLinkWatchAction> out;
    uint64_t heard = heardAt;
    for (int i = 0; i < ticks; ++i) {
        const uint64_t now = 10000 + uint64_t(i) * kLinkWatchTickMs;
        if (answers && !out.empty() && out.back() == TLinkWatchAction::Probe) heard = now - kLinkWatchTickMs + 50;
        out.push_back(watch.Tick(i >= watchFrom, heard, now));
    }
    return out;
}

TEST(LinkWatch, AsksAQuietHeadAndLosesASilentOne) {
    using A = TLinkWatchAction;
    constexpr A N = A::None, P = A::Probe, L = A::Lost;
    // Silent since 10 s: asked at 1 s, 2 s and 3 s of silence, lost from 3.5 s.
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

}  // namespace
}  // namespace qmx
