// The frame chain: every live subscriber sees each frame after those set
// before it; a gone one is never called, and the chain's head hands the
// display back as it found it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "link/frame_subscription.h"

namespace qmx {
namespace {

// The log and the display live in the fixture, while the subscriptions belong to the test. Their
// callbacks capture this, so the fixture must stay in place and outlive them; declaring them after
// it in each test ensures that.
struct FrameChainFixture {
    TSignalDisplay display;
    std::vector<std::string> calls;

    std::unique_ptr<TFrameSubscription> Subscribe(const std::string& name) {
        return std::make_unique<TFrameSubscription>(display, [this, name](const TSignalFrameView& v) {
            calls.push_back(name + ":" + std::to_string(v.CounterValue));
        });
    }
    // Clearing first means the result holds this frame's calls only. With no handler set, nothing
    // is called and the result is empty.
    std::vector<std::string> Send(int64_t counter) {
        calls.clear();
        TSignalFrameView v;
        v.CounterValue = counter;
        if (display.ShowFrame) display.ShowFrame(v);
        return calls;
    }
};

using Calls = std::vector<std::string>;

TEST(FrameSubscription, EachSubscriberSeesTheFrameAfterThoseBeforeIt) {
    FrameChainFixture f;
    bool plainCalled = false;
    // A handler assigned directly writes no log entry, so a flag shows that subscribing kept it in
    // the chain.
    f.display.ShowFrame = [&](const TSignalFrameView&) { plainCalled = true; };
    auto a = f.Subscribe("a");
    auto b = f.Subscribe("b");
    EXPECT_EQ(f.Send(7), (Calls{"a:7", "b:7"}));
    EXPECT_TRUE(plainCalled);
}

TEST(FrameSubscription, TheHeadGoneLeavesTheDisplayAsItFoundIt) {
    FrameChainFixture f;
    {
        auto a = f.Subscribe("a");
        EXPECT_EQ(f.Send(1), (Calls{"a:1"}));
    }
    EXPECT_FALSE(static_cast<bool>(f.display.ShowFrame));
    auto a = f.Subscribe("a");
    { auto b = f.Subscribe("b"); }
    EXPECT_EQ(f.Send(2), (Calls{"a:2"}));
    a.reset();
    EXPECT_FALSE(static_cast<bool>(f.display.ShowFrame));
}

TEST(FrameSubscription, OneGoneInTheMiddleIsSkippedAndTheOthersStay) {
    FrameChainFixture f;
    auto a = f.Subscribe("a");
    auto b = f.Subscribe("b");
    auto c = f.Subscribe("c");
    b.reset();
    EXPECT_EQ(f.Send(3), (Calls{"a:3", "c:3"}));
    // Here the first subscriber goes while a later one lives, so c must still be reached without
    // a: frame 4 gives only "c:4".
    a.reset();
    EXPECT_EQ(f.Send(4), (Calls{"c:4"}));
    c.reset();
    EXPECT_EQ(f.Send(5), Calls{});
}

}  // namespace
}  // namespace qmx
