// The library's loader: its codes, the order it probes and releases the
// bindings, the availability sets and queries, the bindings' notices
// (OnChanged, wmCommApiChanged to every component), the Widcomm re-probe and
// the unload that components hear while the library is still there.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "comm/comm_api.h"
#include "fake_bindings.h"
#include "platform/rtl/dispatcher.h"

namespace qmx {
namespace {

using test::TFakeBindings;

// Transports() and Stacks() return sets in which bit n stands for the transport or stack numbered
// n, so Bit(3) is 8. The tests build their expected sets from these masks.
constexpr uint32_t Bit(int n) { return 1u << n; }

// A working component: counts the library's messages to it; "connected"
// until the library goes, when it disconnects (as a client does).
class TTestComponent : public TCommBaseComponent {
public:
    using TCommBaseComponent::CloseWindow;
    using TCommBaseComponent::OpenWindow;
    using TCommBaseComponent::TCommBaseComponent;

    int Unloaded = 0;
    int Changed = 0;
    // Cleared by the first APIUnloaded, so OnDisconnect runs at most once however often the
    // library is unloaded.
    bool Connected = true;
    // The answer to an availability query made inside APIUnloaded. True shows that the sets had
    // not yet been cleared when the component was told to stop.
    bool SerialAvailableWhileStopping = false;
    std::function<void()> OnDisconnect;
    std::function<void()> OnApiChanged;

protected:
    // Runs on the thread whose loop owns the component's window. Connected is cleared before the
    // handler is called, so a handler that led back here would not disconnect twice.
    void APIUnloaded() override {
        ++Unloaded;
        SerialAvailableWhileStopping = Context().IsTransportAvailable(trSerial);
        if (Connected) {
            Connected = false;
            if (OnDisconnect) OnDisconnect();
        }
    }
    // Counts before calling the handler, so a handler that throws still leaves its call counted.
    void APIChanged() override {
        ++Changed;
        if (OnApiChanged) OnApiChanged();
    }
};

// A loader on a context with fake bindings, with its events counted. Load is left to each test,
// because several check the state before it or the codes it returns.
struct Fixture {
    // The function is given the fixture's own fakes, so the objects a test reaches through f.fakes
    // are those the context was built with.
    explicit Fixture(std::function<TCommBindings(TFakeBindings&)> make = [](TFakeBindings& f) { return f.Make(); })
        : context(dispatcher, make(fakes)) {
        api.AfterLoad = [this] { ++afterLoad; };
        api.AfterUnload = [this] { ++afterUnload; };
        // A test that puts its own handler in OnChanged must count in it as well, or changed stays
        // at 0.
        api.OnChanged = [this] { ++changed; };
    }
    // A binding's notice, from another thread as a stack's callback sends it.
    void Notice(uint32_t msg, uintptr_t wParam, intptr_t lParam, TWindowHandle window) {
        // The join comes before the pump, so the message is already queued when ProcessPending
        // runs. The pump also delivers what the handler posts to the components, and tests can
        // read their counts as soon as Notice returns.
        std::thread([&] { context.Windows().Post(window, msg, wParam, lParam); }).join();
        dispatcher.ProcessPending();
    }

    // The order of these members matters: the context is built from the dispatcher and the fakes,
    // and the loader from the context. Destruction runs the other way, so a loader that is still
    // loaded unloads while all three exist.
    TTestDispatcher dispatcher;
    TFakeBindings fakes;
    TCommContext context;
    TCommAPI api{context};
    int afterLoad = 0, afterUnload = 0, changed = 0;
};

// The codes checked here: 0 done, 10 this loader is already loaded, 11 another one is loaded on
// the same context, 12 this loader is not loaded.
TEST(CommApi, LoadAndUnloadCodes) {
    Fixture f;
    TCommAPI second(f.context);
    int secondEvents = 0;
    // Both events share one counter. It must stay at 0 through the refused calls and reach 1 with
    // the first Load that succeeds.
    second.AfterLoad = second.AfterUnload = [&] { ++secondEvents; };

    EXPECT_EQ(f.api.Unload(), 12);
    EXPECT_EQ(f.api.Load(), 0);
    EXPECT_EQ(f.api.Load(), 10);
    EXPECT_EQ(second.Load(), 11);
    // A loader that is not the loaded one gets 12 and leaves the other in place, as the next line
    // checks.
    EXPECT_EQ(second.Unload(), 12);
    EXPECT_EQ(f.context.LoadedApi(), &f.api);
    EXPECT_EQ(f.api.Unload(), 0);
    EXPECT_EQ(f.api.Unload(), 12);
    EXPECT_EQ(f.afterLoad, 1);
    EXPECT_EQ(f.afterUnload, 1);
    EXPECT_EQ(secondEvents, 0);
    EXPECT_EQ(f.context.LoadedApi(), nullptr);

    // Once the first is gone the second may load.
    EXPECT_EQ(second.Load(), 0);
    EXPECT_EQ(f.api.Load(), 11);
    EXPECT_EQ(secondEvents, 1);
    EXPECT_EQ(f.api.Version(), "6.12.9.0");
    EXPECT_EQ(f.api.ErrorText(11), "The other instance of the TCommAPI exists end loaded.");
}

TEST(CommApi, ProbesAndReleasesTheBindingsInTheirOrder) {
    Fixture f;
    ASSERT_EQ(f.api.Load(), 0);
    EXPECT_EQ(f.fakes.Log.Take(),
              (std::vector<std::string>{"probe HID", "probe IrDA", "probe WLAN", "probe ActiveSync", "probe Kinect",
                                        "probe Microsoft", "probe Toshiba", "probe BlueSoleil", "probe Widcomm"}));
    // Each binding keeps the API window for its notices.
    EXPECT_NE(f.fakes.Stacks[bsWidcomm]->Window(), 0u);
    EXPECT_TRUE(f.context.Windows().IsWindow(f.fakes.Stacks[bsWidcomm]->Window()));
    ASSERT_EQ(f.api.Unload(), 0);
    // Not simply the probe order turned round: the four stacks have a release order of their own,
    // Microsoft and Widcomm first, and the remaining bindings then follow in reverse. Take also
    // empties the log, so no probe line is left in it here.
    EXPECT_EQ(f.fakes.Log.Take(),
              (std::vector<std::string>{"release Microsoft", "release Widcomm", "release Toshiba", "release BlueSoleil",
                                        "release Kinect", "release ActiveSync", "release WLAN", "release IrDA",
                                        "release HID"}));
}

TEST(CommApi, AvailabilitySetsFromTheProbes) {
    // The flags say which bindings the fakes report as present, with stacks indexed by stack
    // number; the last two fields are the sets expected after Load.
    struct TCase {
        const char* name;
        bool irda, wlan, activeSync, kinect;
        std::array<bool, 4> stacks;
        uint32_t transports, stackSet;
    };
    // These three are in the set after any successful Load here, whatever the probes found.
    const uint32_t base = Bit(trSerial) | Bit(trUSB) | Bit(trHID);
    const TCase cases[] = {
        {"nothing but the base", false, false, false, false, {}, base, 0},
        {"IrDA and WLAN", true, true, false, false, {}, base | Bit(trIrDA) | Bit(trWiFi), 0},
        {"ActiveSync and depth camera", false, false, true, true, {}, base | Bit(trActiveSync) | Bit(trKinect), 0},
        {"host stack", false, false, false, false, {false, true, false, false}, base | Bit(trBluetooth), Bit(1)},
        {"all stacks", false, false, false, false, {true, true, true, true}, base | Bit(trBluetooth), 0xF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f([&](TFakeBindings& fakes) {
            // HID absent too: trHID is in the set all the same.
            return fakes.Make(false, c.irda, c.wlan, c.activeSync, c.kinect, c.stacks);
        });
        for (int t = 0; t <= 7; ++t) EXPECT_FALSE(f.context.IsTransportAvailable(t));  // not loaded
        ASSERT_EQ(f.api.Load(), 0);
        EXPECT_EQ(f.api.Transports(), c.transports);
        EXPECT_EQ(f.api.Stacks(), c.stackSet);
        // Runs one past each end of the valid numbers. The range test stands before the shift
        // because shifting by a negative count is undefined.
        for (int t = -1; t <= 8; ++t)
            EXPECT_EQ(f.context.IsTransportAvailable(t), t >= 0 && t <= 7 && (c.transports >> t & 1)) << t;
        for (int s = -1; s <= 8; ++s)
            EXPECT_EQ(f.context.IsStackAvailable(s), s >= 0 && s <= 3 && (c.stackSet >> s & 1)) << s;
        // 13 means no stack at all, 14 that others are there but not this one. The "host stack"
        // row gives 14, 0, 14, 14 for stacks 0 to 3.
        for (int s = 0; s <= 3; ++s)
            EXPECT_EQ(f.context.CheckStack(s), !c.stackSet ? 13 : (c.stackSet >> s & 1) ? 0 : 14) << s;
        // Unload empties both sets, so even serial is gone and a stack query gives 13 again.
        ASSERT_EQ(f.api.Unload(), 0);
        EXPECT_EQ(f.api.Transports(), 0u);
        EXPECT_FALSE(f.context.IsTransportAvailable(trSerial));
        EXPECT_EQ(f.context.CheckStack(bsMicrosoft), 13);
    }
}

// No bindings are passed, so the context uses its defaults. With no stack in the set CheckStack
// gives 13, not 14.
TEST(CommApi, TheSystemBindingsOfferSerialUsbAndHidOnly) {
    TTestDispatcher dispatcher;
    TCommContext context(dispatcher);
    TCommAPI api(context);
    ASSERT_EQ(api.Load(), 0);
    EXPECT_EQ(api.Transports(), Bit(trSerial) | Bit(trUSB) | Bit(trHID));
    EXPECT_EQ(api.Stacks(), 0u);
    EXPECT_EQ(context.CheckStack(bsMicrosoft), 13);
}

TEST(CommApi, AStackThatGoesAndComesBackChangesTwiceARepeatedNoticeNothing) {
    Fixture f([](TFakeBindings& fakes) { return fakes.Make(true, false, false, false, false, {false, true}); });
    ASSERT_EQ(f.api.Load(), 0);
    // The third component opens a window and closes it again before the notices, to show that a
    // closed window is no longer told of changes.
    TTestComponent a(f.context), b(f.context), closed(f.context);
    ASSERT_EQ(a.OpenWindow(), 0);
    ASSERT_EQ(b.OpenWindow(), 0);
    ASSERT_EQ(closed.OpenWindow(), 0);
    closed.CloseWindow();
    // The components hear of it after the handler, as a posted message.
    f.api.OnChanged = [&] {
        // Counted first, so the component must lag by one: in the first notice changed is 1 while
        // a.Changed is still 0. The message to the components is handled after this handler
        // returns.
        ++f.changed;
        EXPECT_EQ(a.Changed, f.changed - 1);
    };
    const TWindowHandle window = f.fakes.Stacks[bsMicrosoft]->Window();

    // This is the only stack present, so trBluetooth leaves the transport set with it.
    f.Notice(wmCommStack, 2, 0, window);  // the host stack goes
    EXPECT_EQ(f.changed, 1);
    EXPECT_EQ(a.Changed, 1);
    EXPECT_EQ(b.Changed, 1);
    EXPECT_FALSE(f.context.IsStackAvailable(bsMicrosoft));
    EXPECT_FALSE(f.context.IsTransportAvailable(trBluetooth));

    f.Notice(wmCommStack, 2, 0, window);  // again: no change, nothing
    f.Notice(wmCommStack, 2, 7, window);  // anything but 1 is "gone"
    EXPECT_EQ(f.changed, 1);
    EXPECT_EQ(a.Changed, 1);

    f.Notice(wmCommStack, 2, 1, window);  // back
    EXPECT_EQ(f.changed, 2);
    EXPECT_EQ(a.Changed, 2);
    EXPECT_EQ(b.Changed, 2);
    EXPECT_EQ(closed.Changed, 0);
    EXPECT_TRUE(f.context.IsTransportAvailable(trBluetooth));
    f.Notice(wmCommStack, 2, 1, window);
    EXPECT_EQ(f.changed, 2);
}

TEST(CommApi, NoticeCodesMapToTheirTransportsAndStacks) {
    // Each row starts from a freshly loaded base set and makes one real change. That is why the
    // serial and USB rows switch off: switching on what is already there would raise no OnChanged.
    struct TCase {
        uint32_t msg;
        uintptr_t wParam;
        intptr_t lParam;
        uint32_t transports;  // expected afterwards, from the base set
        uint32_t stacks;
    };
    const uint32_t base = Bit(trSerial) | Bit(trUSB) | Bit(trHID);
    // Codes are not the set's bit numbers: stack code 2 is bsMicrosoft, which is bit 1. Unknown
    // transport codes count as ActiveSync and unknown stack codes as BlueSoleil, and a first stack
    // brings trBluetooth with it.
    const TCase cases[] = {
        {wmCommTransport, 2, 1, base | Bit(trIrDA), 0},
        {wmCommTransport, 5, 1, base | Bit(trWiFi), 0},
        {wmCommTransport, 6, 1, base | Bit(trKinect), 0},
        {wmCommTransport, 1, 1, base | Bit(trActiveSync), 0},
        {wmCommTransport, 0, 1, base | Bit(trActiveSync), 0},
        {wmCommTransport, 99, 1, base | Bit(trActiveSync), 0},
        {wmCommTransport, 3, 0, base & ~Bit(trSerial), 0},
        {wmCommTransport, 4, 0, base & ~Bit(trUSB), 0},
        {wmCommStack, 1, 1, base | Bit(trBluetooth), Bit(bsBlueSoleil)},
        {wmCommStack, 2, 1, base | Bit(trBluetooth), Bit(bsMicrosoft)},
        {wmCommStack, 3, 1, base | Bit(trBluetooth), Bit(bsToshiba)},
        {wmCommStack, 4, 1, base | Bit(trBluetooth), Bit(bsWidcomm)},
        {wmCommStack, 0, 1, base | Bit(trBluetooth), Bit(bsBlueSoleil)},
        {wmCommStack, 9, 1, base | Bit(trBluetooth), Bit(bsBlueSoleil)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.msg << " " << c.wParam << " " << c.lParam);
        Fixture f;
        ASSERT_EQ(f.api.Load(), 0);
        // The message and its code decide what changes, not the binding whose window handle is
        // used: stack notices go through the IrDA binding's handle too.
        f.Notice(c.msg, c.wParam, c.lParam, f.fakes.IrDA->Window());
        EXPECT_EQ(f.api.Transports(), c.transports);
        EXPECT_EQ(f.api.Stacks(), c.stacks);
        EXPECT_EQ(f.changed, 1);
    }
}

TEST(CommApi, WidcommIsProbedAgainWhenItsLastClientWentAfterItDisappeared) {
    Fixture f([](TFakeBindings& fakes) {
        return fakes.Make(true, false, false, false, false, {false, true, false, true});
    });
    ASSERT_EQ(f.api.Load(), 0);
    // Drops the probe lines of Load, so that what the log shows later comes from the notices
    // alone.
    f.fakes.Log.Take();
    const TWindowHandle window = f.fakes.Stacks[bsWidcomm]->Window();

    // Without a Widcomm loss the release notice does nothing.
    f.Notice(wmCommWidcommReleased, 0, 0, window);
    EXPECT_TRUE(f.fakes.Log.Take().empty());

    f.Notice(wmCommStack, 4, 0, window);  // Widcomm goes
    EXPECT_EQ(f.api.Stacks(), Bit(bsMicrosoft));
    // The set is now empty, and this later loss has cancelled the re-probe that the Widcomm loss
    // had armed. The release notice that follows therefore touches no binding.
    f.Notice(wmCommStack, 2, 0, window);  // then another stack: the re-probe is off again
    f.Notice(wmCommWidcommReleased, 0, 0, window);
    EXPECT_TRUE(f.fakes.Log.Take().empty());
    EXPECT_EQ(f.changed, 2);

    f.Notice(wmCommStack, 4, 0, window);  // a repeated loss: no change, but the re-probe is on
    EXPECT_EQ(f.changed, 2);
    f.Notice(wmCommWidcommReleased, 0, 0, window);
    // The binding is released before it is probed again. The fake still reports itself present, so
    // its bit and trBluetooth return and OnChanged is raised a third time.
    EXPECT_EQ(f.fakes.Log.Take(), (std::vector<std::string>{"release Widcomm", "probe Widcomm"}));
    EXPECT_EQ(f.api.Stacks(), Bit(bsWidcomm));
    EXPECT_TRUE(f.context.IsTransportAvailable(trBluetooth));
    EXPECT_EQ(f.changed, 3);
    // Only once.
    f.Notice(wmCommWidcommReleased, 0, 0, window);
    EXPECT_TRUE(f.fakes.Log.Take().empty());

    // Probed again and still absent: the bit stays off.
    f.Notice(wmCommStack, 4, 0, window);
    // Makes the coming probe fail, the case of a stack that has not come back.
    f.fakes.Stacks[bsWidcomm]->Available = false;
    f.Notice(wmCommWidcommReleased, 0, 0, window);
    EXPECT_EQ(f.api.Stacks(), 0u);
    EXPECT_FALSE(f.context.IsTransportAvailable(trBluetooth));
}

TEST(CommApi, UnloadSendsUnloadedToEveryComponentWhileTheLibraryIsThere) {
    Fixture f;
    ASSERT_EQ(f.api.Load(), 0);
    // The third component never opens a window, so it is not among the component windows and hears
    // nothing of the unload.
    TTestComponent client(f.context), discovery(f.context), idle(f.context);
    ASSERT_EQ(client.OpenWindow(), 0);
    ASSERT_EQ(discovery.OpenWindow(), 0);
    EXPECT_EQ(client.OpenWindow(), 0);  // an open window stays
    EXPECT_EQ(f.context.ComponentWindows().size(), 2u);
    int disconnects = 0;
    client.OnDisconnect = [&] { ++disconnects; };

    // A notice still on its way when the library goes is dropped.
    f.context.Windows().Post(f.fakes.IrDA->Window(), wmCommTransport, 2, 1);
    // The transport notice is still in the queue at this point, as nothing has pumped it since it
    // was posted.
    ASSERT_EQ(f.api.Unload(), 0);
    // Sent, not posted: done before Unload returned.
    EXPECT_EQ(client.Unloaded, 1);
    EXPECT_EQ(discovery.Unloaded, 1);
    EXPECT_EQ(idle.Unloaded, 0);
    // Recorded inside APIUnloaded: the components are told before the sets are cleared, so they
    // can still use the library while they stop.
    EXPECT_TRUE(client.SerialAvailableWhileStopping);
    EXPECT_FALSE(client.Connected);
    EXPECT_EQ(disconnects, 1);
    // Pumps what was left over; the waiting notice must not reach OnChanged after the unload.
    f.dispatcher.ProcessPending();
    EXPECT_EQ(f.changed, 0);
}

TEST(CommApi, HandlersNeverRaiseIntoTheWindow) {
    Fixture f([](TFakeBindings& fakes) { return fakes.Make(true, false, false, false, false, {false, true}); });
    ASSERT_EQ(f.api.Load(), 0);
    TTestComponent component(f.context);
    ASSERT_EQ(component.OpenWindow(), 0);
    // Both handlers throw. The loader's own must not keep the components from being told, and
    // neither exception may come out of the pump that Notice runs.
    component.OnApiChanged = [] { throw std::runtime_error("component failed"); };
    f.api.OnChanged = [&] {
        ++f.changed;
        throw std::runtime_error("handler failed");
    };
    EXPECT_NO_THROW(f.Notice(wmCommStack, 2, 0, f.fakes.Stacks[bsMicrosoft]->Window()));
    EXPECT_EQ(f.changed, 1);
    EXPECT_EQ(component.Changed, 1);
    // The sets were stored all the same.
    EXPECT_FALSE(f.context.IsStackAvailable(bsMicrosoft));
}

TEST(CommApi, DestroyingALoadedLoaderUnloadsQuietly) {
    TTestDispatcher dispatcher;
    TFakeBindings fakes;
    TCommContext context(dispatcher, fakes.Make());
    // Declared outside the block so that it outlives the loader and can still be asked afterwards
    // what it heard.
    TTestComponent component(context);
    int events = 0;
    {
        TCommAPI api(context);
        api.AfterUnload = [&] { ++events; };
        ASSERT_EQ(api.Load(), 0);
        ASSERT_EQ(component.OpenWindow(), 0);
        // Empties the log of the probe lines, so the last entry read below can only come from the
        // destructor's unload.
        fakes.Log.Take();
    }
    // The destructor does the full unload, components and bindings included, but does not raise
    // AfterUnload.
    EXPECT_EQ(events, 0);
    EXPECT_EQ(component.Unloaded, 1);
    EXPECT_EQ(context.LoadedApi(), nullptr);
    EXPECT_EQ(fakes.Log.Take().back(), "release HID");
    // The context no longer holds the destroyed loader, so a new one loads with 0 and not with 11.
    TCommAPI next(context);
    EXPECT_EQ(next.Load(), 0);
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

TEST(CommApi, UnloadWaitsForAComponentOnAWorkersLoop) {
    Fixture f;
    ASSERT_EQ(f.api.Load(), 0);
    TTestComponent component(f.context);
    std::atomic<bool> opened{false}, quit{false};
    std::thread::id workerId, heardOn;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        TMessageLoop loop;
        // Ties the component's window to this thread's loop, so its messages are handled here and
        // not by the fixture's dispatcher.
        ASSERT_EQ(component.OpenWindow(loop), 0);
        component.OnDisconnect = [&] { heardOn = std::this_thread::get_id(); };
        // Set after the window and the handler are in place; the main thread waits for it, so the
        // unload cannot come before the component is ready to hear it.
        opened = true;
        loop.PumpUntil([&] { return quit.load(); }, 10000);
        // Closed on the thread that opened it, while its loop still exists.
        component.CloseWindow();
    });
    while (!opened.load()) std::this_thread::yield();
    ASSERT_EQ(f.api.Unload(), 0);
    // Unload returned only after the worker handled it.
    EXPECT_EQ(component.Unloaded, 1);
    // The handler ran on the worker's thread, not on the one that called Unload. Reading heardOn
    // without a lock relies on Unload having waited for that handler.
    EXPECT_EQ(heardOn, workerId);
    // The flag is set before the message is posted, so the loop finds it true when the message
    // wakes it. The message itself carries nothing.
    quit = true;
    f.context.Windows().Post(component.Window(), 0);
    worker.join();
}

// For the thread checker: bindings' notices and availability queries from
// other threads while the window thread loads, handles and unloads.
TEST(CommApi, NoticesAndQueriesFromThreadsWhileLoadingAndUnloading) {
    Fixture f([](TFakeBindings& fakes) { return fakes.Make(true, false, false, false, false, {true, true}); });
    TTestComponent component(f.context);
    // Opened once, on the main thread's dispatcher, and kept open through all rounds, so each
    // unload reaches it.
    ASSERT_EQ(component.OpenWindow(), 0);
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            // A bounded number of notices: the queue is drained only once a
            // round, so unbounded posters would grow it without limit.
            for (int i = 0; i < 2000 && !stop.load(); ++i) {
                // Read afresh on each turn, because the main thread keeps loading and unloading
                // the bindings meanwhile.
                TWindowHandle window = f.fakes.Stacks[bsBlueSoleil]->Window();
                // The code alternates between 1 and 2 and the state between gone and back. Thread
                // 0 sends "1 gone, 2 back" and thread 1 "2 gone, 1 back", so between them both
                // stacks go and return.
                f.context.Windows().Post(window, wmCommStack, 1 + (i + t) % 2, i % 2);
                f.context.IsTransportAvailable(trBluetooth);
                f.context.CheckStack(bsMicrosoft);
                if (i % 64 == 0) std::this_thread::yield();
            }
        });
    for (int round = 0; round < 200; ++round) {
        ASSERT_EQ(f.api.Load(), 0);
        // Handles queued notices while the library is loaded; those posted around the unload meet
        // a window that is going or gone.
        f.dispatcher.ProcessPending();
        ASSERT_EQ(f.api.Unload(), 0);
    }
    stop = true;
    // The threads use the fixture's context and fakes, so they must end before the fixture does.
    // The last pump then clears what they posted late.
    for (auto& t : threads) t.join();
    f.dispatcher.ProcessPending();
    // One message per round, 200 in all: no unload was missed or heard twice despite the notices
    // coming in between.
    EXPECT_EQ(component.Unloaded, 200);
    EXPECT_EQ(f.afterLoad, 200);
}

}  // namespace
}  // namespace qmx
