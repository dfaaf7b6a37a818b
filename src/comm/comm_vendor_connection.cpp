// The client connection's paths through the vendor stacks: BlueSoleil and
// Toshiba open a virtual serial port and run a child serial connection on
// it; Widcomm hands the link to its wrapper, which reports to the window.
//
// Every thread here is owned and joined: the workers at Disconnect (or
// destruction); a BlueSoleil connect attempt that is given up while the
// stack still holds it by its binding, which joins it once the call returns.
#include <condition_variable>
#include <cstring>

#include "comm/comm_client.h"
#include "comm/comm_vendor_link_p.h"
#include "comm/comm_vendor_stacks_p.h"

namespace qmx {

namespace {

// Yields null both when the stack has no binding loaded and when the binding is of another loader
// type. The three vendor connect calls test for null before they start a thread, and the workers
// dereference the result on the strength of that test.
template <class TLoader>
TLoader* LoaderOf(TCommContext& context, int stack) {
    return dynamic_cast<TLoader*>(context.Bindings().Stacks[stack].get());
}

}  // namespace

// The serial child: its events go to the parent's window, its bytes into
// the parent's block.
class TCommCustomClientConnection::TChildConnection : public TCommCustomClientConnection {
public:
    TChildConnection(TCommCustomClientConnection& parent, IMessageOwner* owner)
        : TCommCustomClientConnection(parent.Context()), parent_(parent) {
        SetWindowOwner(owner);
    }
    // Closes while the overrides below still take effect: once this body has ended, a virtual call
    // made by the base destructor no longer reaches this class.
    ~TChildConnection() override { Close(false); }

protected:
    void DataReceived(const uint8_t* data, size_t size) override { parent_.AppendData(data, size); }
    // Posting hands the outcome to the parent's window instead of running the parent's code on the
    // child's thread. For BlueSoleil and Toshiba this is also the path a success takes, as their
    // own code posts failures only.
    void Connected(int error) override {
        Context().Windows().Post(parent_.Window(), wmCommConnectResult, static_cast<uintptr_t>(error));
    }
    // The loss of the child's port is not passed on. For Toshiba the end of the link comes as
    // wmCommToshiba3 from the stack instead.
    void Disconnected() override {}

private:
    TCommCustomClientConnection& parent_;
};

// kCommSuccess means only that the attempt has started; its outcome follows as
// wmCommConnectResult. The link block must exist before the stack's function runs, since the
// worker keeps a reference to it.
int TCommCustomClientConnection::ConnectVendor(int stack) {
    vendor_ = std::make_unique<TVendorLink>();
    if (auto a = BluetoothAddressFromText(bluetooth_.Address(), TCommByteOrder::Text)) vendor_->Address = *a;
    int result;
    switch (stack) {
        case bsBlueSoleil: result = ConnectBlueSoleil(); break;
        case bsToshiba: result = ConnectToshiba(); break;
        case bsWidcomm: result = ConnectWidcomm(); break;
        default: result = kCommErrUnknownStack; break;
    }
    // A failing branch leaves no thread running, so the link can be dropped without a join, and a
    // later CloseVendor finds nothing to do.
    if (result != kCommSuccess) vendor_.reset();
    return result;
}

// The order matters: the stop event first, then an empty task that makes a waiting loop test its
// condition again, then the join. Without the task the BlueSoleil worker could sleep on in its
// unlimited pump. A second call finds nothing joinable and returns. It must not run on the worker
// itself, which cannot join itself.
void TCommCustomClientConnection::StopVendorWorker() {
    if (!vendor_) return;
    vendor_->Signal->Set();
    if (vendor_->Loop) vendor_->Loop->Post([] {});  // wakes its pump
    if (vendor_->Worker.joinable()) vendor_->Worker.join();
}

// Ends the worker before the stack's link, and drops the link block last, because the workers hold
// a reference into it until they are joined.
void TCommCustomClientConnection::CloseVendor(int stack) {
    if (!vendor_) return;
    switch (stack) {
        case bsBlueSoleil:
            StopVendorWorker();
            // The worker is the one that stores the handle, so it is read after the join. The
            // exchange leaves 0 behind, which keeps the same link from being disconnected twice; 0
            // means that no link was opened.
            if (uint32_t handle = vendor_->BlueSoleilHandle.exchange(0))
                if (auto* loader = LoaderOf<TCommBlueSoleilLoader>(Context(), bsBlueSoleil))
                    loader->Entries().DisconnectSPPExService(handle);
            break;
        case bsToshiba: CloseToshiba(); break;
        case bsWidcomm:
            StopTimer(linkCheckTimer_, kLinkCheckTimer);
            StopVendorWorker();
            break;
        default: break;
    }
    // Does nothing when the child is already gone, as after a BlueSoleil worker's end or a Toshiba
    // close that had reached Progress 3.
    FreeChild();
    vendor_.reset();
}

// Widcomm data goes straight to the wrapper's client; for the other stacks the child serial
// connection writes it to the virtual port.
int TCommCustomClientConnection::WriteVendor(int stack, const uint8_t* data, size_t size) {
    if (stack == bsWidcomm) {
        auto* loader = LoaderOf<TCommWidCommLoader>(Context(), bsWidcomm);
        // The client is 0 until the worker has created one and again once the worker begins to
        // close it; a write at such a time fails with kCommErrDriver.
        const uint32_t client = vendor_ ? vendor_->WidcommClient.load() : 0;
        if (!loader || !client) return kCommErrDriver;
        return loader->Entries().WD_WriteRfCommClient(client, data, static_cast<uint32_t>(size)) ? kCommSuccess
                                                                                                 : kCommErrDriver;
    }
    // Held for the whole write, so FreeChild cannot take the child away under it. In turn, a slow
    // write delays FreeChild.
    std::lock_guard<std::mutex> lock(childLock_);
    if (!child_) return kCommErrDriver;
    return child_->Write(data, size);
}

// Sets up and connects the child before other threads can see it through child_. The child is kept
// even when Connect fails, and FreeChild disposes of it later; the caller reports a non-zero
// result. The owner decides which loop serves the child's window: the worker's own for BlueSoleil,
// the parent's for Toshiba.
int TCommCustomClientConnection::StartChild(uint32_t port, IMessageOwner* owner) {
    auto child = std::make_unique<TChildConnection>(*this, owner);
    child->SetTransport(trSerial);
    child->SerialParams().SetPort(port);
    child->SetBuffers(&Buffers());
    const int result = child->Connect();
    std::lock_guard<std::mutex> lock(childLock_);
    child_ = std::move(child);
    return result;
}

// The lock covers only the move. Disconnect runs outside it, so a write arriving meanwhile finds
// no child and fails at once instead of waiting for the port to close. Calling it again is
// harmless.
void TCommCustomClientConnection::FreeChild() {
    std::unique_ptr<TCommCustomClientConnection> child;
    {
        std::lock_guard<std::mutex> lock(childLock_);
        child = std::move(child_);
    }
    if (child) child->Disconnect();
}

// Messages can still be queued when the connection closes; the state test drops those that arrive
// after it.
void TCommCustomClientConnection::VendorMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    const int state = state_.load();
    if (state != csConnecting && state != csConnected) return;
    if (msg == wmCommWidcommData) {
        // wParam carries the address of the bytes and lParam their count. The sign is tested
        // before the cast, because a count of -1 would turn into the largest size_t.
        if (wParam && lParam > 0) AppendData(reinterpret_cast<const uint8_t*>(wParam), static_cast<size_t>(lParam));
        return;
    }
    ToshibaMessage(msg, wParam);
}

// ---------------------------------------------------------------- BlueSoleil

int TCommCustomClientConnection::ConnectBlueSoleil() {
    if (!LoaderOf<TCommBlueSoleilLoader>(Context(), bsBlueSoleil)) return kCommErrStackUnavailable;
    vendor_->BlueSoleilHandle = 0;
    // Made here and not in the worker, so that StopVendorWorker has a loop to post to even if the
    // thread has not run yet. The worker then makes itself the owner.
    vendor_->Loop = std::make_unique<TMessageLoop>();
    TVendorLink& link = *vendor_;
    try {
        // The reference stays valid because vendor_ is reset only after the worker has been
        // joined. std::thread throws when the system cannot make a thread.
        link.Worker = std::thread([this, &link] { BlueSoleilWorker(link); });
    } catch (...) {
        return kCommErrOutOfResources;
    }
    return kCommSuccess;
}

// Uses two threads because the stack's connect call blocks and takes no time-out: an inner thread
// makes the call, while this one waits for it, the stop event or the time limit. Afterwards this
// thread serves the child's window until the connection closes.
void TCommCustomClientConnection::BlueSoleilWorker(TVendorLink& link) {
    link.Loop->BecomeOwnerThread();
    auto& loader = *LoaderOf<TCommBlueSoleilLoader>(Context(), bsBlueSoleil);
    IBlueSoleilEntries& entries = loader.Entries();
    TMessageWindows& windows = Context().Windows();
    const TWindowHandle window = Window();

    // 1. The connect block.
    auto block = std::make_shared<TBlueSoleilConnectBlock>();
    // The stack wants the bytes reversed: 00:11:22:33:44:55 is stored as 55 44 33 22 11 00.
    for (int i = 0; i < 6; ++i) block->Device.Address[i] = link.Address[5 - i];
    std::copy(bluetooth_.ServiceUuid().begin(), bluetooth_.ServiceUuid().end(), block->Spp.ServiceUuid);
    block->Spp.Channel = bluetooth_.Channel();

    // 2. The inner attempt: it waits for the connect slot and calls the
    // stack. Given up, it no longer owns the slot and closes a link the
    // stack opens late.
    struct TAttempt {
        std::mutex Mutex;
        bool Abandoned = false;
    };
    // What the inner thread writes to is held by shared pointers copied into it, since it may
    // outlive this function and the link. The entries and the slot belong to the loader, which
    // takes over an abandoned thread. The link itself is therefore not captured.
    auto attempt = std::make_shared<TAttempt>();
    auto signal = link.Signal;
    auto finished = std::make_shared<std::atomic<bool>>(false);
    TCommConnectSlot& slot = loader.ConnectSlot();
    const uint64_t token = slot.NewToken();
    // Acquire is given this test so that a wait for the slot can end without getting it; the inner
    // thread then skips the stack call.
    auto abandoned = [attempt] {
        std::lock_guard<std::mutex> lock(attempt->Mutex);
        return attempt->Abandoned;
    };
    std::thread inner;
    try {
        inner = std::thread([&entries, &slot, token, block, attempt, signal, finished, abandoned] {
            if (slot.Acquire(token, abandoned)) {
                uint32_t handle = 0;
                const uint32_t result = entries.ConnectSPPExService(block->Device, block->Spp, handle);
                // Released as soon as the call returns, before the outcome is handled, so the next
                // connect can go ahead.
                slot.Release(token);
                bool late;
                {
                    std::lock_guard<std::mutex> lock(attempt->Mutex);
                    // Read under the same lock that guards the setting of Abandoned. When the
                    // outer thread has already given up, it will not look at the block again, so a
                    // link opened by then has to be disconnected here.
                    late = attempt->Abandoned;
                    block->Handle = handle;
                    block->Result = result;
                }
                if (late && result == kBlueSoleilSuccess) entries.DisconnectSPPExService(handle);
            }
            {
                // Set even when the slot was not obtained. Changing the flag under the mutex keeps
                // the waiting thread from missing the wake-up between its test and its sleep.
                std::lock_guard<std::mutex> lock(signal->Mutex);
                signal->InnerDone = true;
            }
            signal->Cv.notify_all();
            // The thread's last act: whoever adopted it can tell from this flag that a join will
            // not block on the stack.
            finished->store(true);
        });
    } catch (...) {
        // ConnectVendor has already returned success by now, so this failure can reach the owner
        // only as a message.
        windows.Post(window, wmCommConnectResult, kCommErrOutOfResources);
        return;
    }

    // 3. The attempt, the stop event or the time-out, whichever is first.
    bool stopped = false, timedOut = false;
    {
        std::unique_lock<std::mutex> lock(signal->Mutex);
        // wait_for returns the value of the test, so false means the time ran out with neither
        // flag set. If stop and completion are both set, completion wins: the handle is stored
        // below, the pump ends at once and CloseVendor disconnects the link.
        const bool done = signal->Cv.wait_for(lock, std::chrono::milliseconds(ConnectTimeout()),
                                              [&] { return signal->Stop || signal->InnerDone; });
        stopped = signal->Stop && !signal->InnerDone;
        timedOut = !done;
    }
    bool connected = false;
    if (stopped || timedOut) {
        {
            // The mark must come before the release and the wake. An attempt woken earlier would
            // still read false and go back to waiting for the slot.
            std::lock_guard<std::mutex> lock(attempt->Mutex);
            attempt->Abandoned = true;
        }
        slot.Release(token);  // later connects need not wait for the stack
        slot.Wake();  // an attempt still waiting for the slot gives up
        // Joining here would block for as long as the stack does, and destroying a joinable
        // std::thread ends the program, so the loader takes the thread.
        loader.Adopt(std::move(inner), finished);
        // A stopped attempt ends silently, with no child and no registration to undo. A timed-out
        // one posts its code and goes on to the pump, where it waits for the stop event.
        if (stopped) return;
        windows.Post(window, wmCommConnectResult, kCommErrTimeout);
    } else {
        // InnerDone is set, so only a few statements remain. The join also makes the block's
        // handle and result readable without a lock.
        inner.join();
        // 4. The outcome.
        if (block->Result != kBlueSoleilSuccess) {
            windows.Post(window, wmCommConnectResult, kCommErrDriver);
        } else {
            // Stored before the child is started, so the link gets disconnected at close even when
            // the port cannot be opened.
            link.BlueSoleilHandle = block->Handle;
            loader.Connections().Register(block->Handle, 0, window);
            connected = true;
            uint8_t port = 0;
            // The call's result is not tested; a port still 0 shows that none was reported. With
            // PortIndex 7 in the connect block, the child then opens port 7.
            entries.GetConnectInfo(block->Handle, port);
            if (port == 0) port = block->Spp.PortIndex;
            if (int e = StartChild(port, link.Loop.get())) windows.Post(window, wmCommConnectResult, e);
        }
    }

    // 5. The child's window belongs to this thread: serve it until stopped.
    link.Loop->PumpUntil([&] { return signal->Stopped(); }, kInfinite);

    // 6. Done.
    if (connected) loader.Connections().Unregister(0, window);
    // Runs on this thread, which serves the child's window, and before the worker ends, so the
    // child does not outlive its loop.
    FreeChild();
}

// ---------------------------------------------------------------- Toshiba

int TCommCustomClientConnection::ConnectToshiba() {
    if (!LoaderOf<TCommToshibaLoader>(Context(), bsToshiba)) return kCommErrStackUnavailable;
    TVendorLink& link = *vendor_;
    // Set before the thread starts, because the worker clears it: set afterwards, it could
    // overwrite the result of a quick run and stay true.
    link.WorkerRunning = true;
    try {
        link.Worker = std::thread([this, &link] { ToshibaWorker(link); });
    } catch (...) {
        link.WorkerRunning = false;
        return kCommErrOutOfResources;
    }
    return kCommSuccess;
}

// Only the channel search, which blocks, runs on this thread. The outcome is posted as
// wmCommToshiba4, and ToshibaMessage carries on with the remaining steps on the window's thread.
void TCommCustomClientConnection::ToshibaWorker(TVendorLink& link) {
    // 1-2. The channel: the given one, or the first service's.
    int outcome = kCommSuccess;
    uint8_t channel = bluetooth_.Channel();
    if (channel == 0) {
        auto& loader = *LoaderOf<TCommToshibaLoader>(Context(), bsToshiba);
        TMessageLoop loop;
        std::vector<TCommVendorService> services;
        outcome = ToshibaEnumServices(loader.Entries(), Context().Windows(), loop, link.Address,
                                      &bluetooth_.ServiceUuid(), services);
        if (outcome == kCommSuccess && !services.empty()) channel = services.front().Channel;
    }
    // An empty search result leaves the channel at 0 and becomes kCommErrServiceNotFound, while a
    // failed search keeps its own code.
    if (outcome == kCommSuccess && channel == 0) outcome = kCommErrServiceNotFound;
    link.Channel = channel;
    link.WorkerRunning = false;
    Context().Windows().Post(Window(), wmCommToshiba4, static_cast<uintptr_t>(outcome));
}

// Drives the connect one message at a time. Progress records how far it got: 0 no port yet, 1 port
// made, 2 connect accepted by the stack, 3 link up and child started. CloseToshiba reads it to
// know what to undo.
void TCommCustomClientConnection::ToshibaMessage(uint32_t msg, uintptr_t wParam) {
    if (!vendor_ || !bluetooth_.Radio() || *bluetooth_.Radio() != bsToshiba) return;
    auto* loader = LoaderOf<TCommToshibaLoader>(Context(), bsToshiba);
    if (!loader) return;
    IToshibaEntries& entries = loader->Entries();
    TVendorLink& link = *vendor_;
    TMessageWindows& windows = Context().Windows();
    auto fail = [&](int code) { windows.Post(Window(), wmCommConnectResult, static_cast<uintptr_t>(code)); };

    switch (msg) {
        case wmCommToshiba4: {
            // The worker posts this message as its last step, so the wait is short. The join also
            // tells CloseToshiba that the search is over, since the thread is no longer joinable.
            if (link.Worker.joinable()) link.Worker.join();
            if (wParam != kCommSuccess) return fail(static_cast<int>(wParam));
            // 3. COMM notices on 1041.
            if (!entries.BtNotifyEvent(kToshibaCommEventMask, Window(), wmCommToshiba1, link.Status))
                return fail(kCommErrDriver);
            // 4. The first free virtual port, COM1 upwards.
            for (int n = 1; n <= 255 && !link.Port; ++n) {
                const std::string name = "COM" + std::to_string(n);
                if (entries.BtCreateCOMM(name, 0, 0, link.Status)) {
                    link.Port = static_cast<uint8_t>(n);
                    link.PortName = name;
                }
            }
            if (!link.Port) {
                // Takes back the notices asked for above. Progress is still 0, so CloseToshiba
                // would not do it.
                entries.BtNotifyEvent(0, Window(), 0, link.Status);
                link.PortName.clear();
                return fail(kCommErrOutOfResources);
            }
            // 5. Port made; this system never waits for the stack's own notice.
            link.Progress = 1;
            windows.Post(Window(), wmCommToshiba1);
            return;
        }
        case wmCommToshiba1: {
            // The stack's own notice may arrive besides the posted one. After the first has
            // started the connect, Progress is 2 and the other is ignored.
            if (link.Progress != 1) return;
            // 6. Connect the port.
            entries.BtNotifyEvent(0, Window(), 0, link.Status);
            // Authentication adds 1 and encryption 2, so both together give 3.
            const uint32_t security = (bluetooth_.Authentication() ? 1 : 0) + (bluetooth_.Encryption() ? 2 : 0);
            if (entries.BtConnectCOMM2(link.PortName, link.Address, link.Channel, 3, link.ToshibaHandle, security,
                                       link.Status, Window(), wmCommToshiba2, 0))
                link.Progress = 2;
            else fail(kCommErrDriver);
            return;
        }
        case wmCommToshiba2:
            if (wParam == kToshibaConnectFailed) {
                // Only noted here; the error is reported when the stack says that the attempt has
                // ended.
                link.Failed = true;
            } else if (wParam == kToshibaConnectStarted) {
                connectTimer_ = windows.SetTimer(Window(), kConnectTimer, ConnectTimeout());
            } else if (wParam == kToshibaConnectEnded) {
                StopTimer(connectTimer_, kConnectTimer);
                if (link.Failed) return fail(kCommErrUnableConnect);
                // Raised before the child is started, so that CloseToshiba frees the child even if
                // its start fails.
                link.Progress = 3;
                if (int e = StartChild(link.Port, windowOwner_)) return fail(e);
                if (!entries.BtNotifyCOMM(link.PortName, 2, link.Address, link.ToshibaHandle, link.Status, Window(),
                                          wmCommToshiba3, 0))
                    fail(kCommErrDriver);
            }
            return;
        case wmCommToshiba3:
            if (wParam == kToshibaLinkLost && link.Progress == 3) {
                StopTimer(connectTimer_, kConnectTimer);
                windows.Post(Window(), wmCommLinkEnded);
            }
            return;
        default: return;
    }
}

// Undoes what the connect had reached. A worker still joinable means wmCommToshiba4 was not
// handled, so no port or notice exists yet and waiting is enough.
void TCommCustomClientConnection::CloseToshiba() {
    TVendorLink& link = *vendor_;
    auto* loader = LoaderOf<TCommToshibaLoader>(Context(), bsToshiba);
    if (link.Worker.joinable()) {
        // The channel search cannot be interrupted: wait for it.
        link.Worker.join();
    } else if (loader) {
        IToshibaEntries& entries = loader->Entries();
        if (link.Progress == 1) entries.BtNotifyEvent(0, Window(), 0, link.Status);
        // The child has the virtual port open, so it goes before the port is disconnected and
        // destroyed.
        if (link.Progress == 3) FreeChild();
        if (link.Progress >= 2) {
            entries.BtNotifyCOMM(link.PortName, 0, link.Address, link.ToshibaHandle, link.Status, Window(), 0, 0);
            entries.BtDisconnectCOMM(link.PortName, link.Status);
            entries.BtDestroyCOMM(link.PortName, link.Status);
        }
    }
    link.ToshibaHandle = 0;
    link.Channel = 0;
    link.Failed = false;
    link.Port = 0;
    link.PortName.clear();
    link.Progress = 0;
    link.Status = 0;
}

// ---------------------------------------------------------------- Widcomm

int TCommCustomClientConnection::ConnectWidcomm() {
    if (!LoaderOf<TCommWidCommLoader>(Context(), bsWidcomm)) return kCommErrStackUnavailable;
    // Started before the worker, so the limit covers the service search as well as the opening of
    // the link.
    connectTimer_ = Context().Windows().SetTimer(Window(), kConnectTimer, ConnectTimeout());
    if (!connectTimer_) return kCommErrOutOfResources;
    TVendorLink& link = *vendor_;
    try {
        link.Worker = std::thread([this, &link] { WidcommWorker(link); });
    } catch (...) {
        StopTimer(connectTimer_, kConnectTimer);
        return kCommErrOutOfResources;
    }
    return kCommSuccess;
}

// Creates, opens, closes and destroys the wrapper's client on this one thread, which therefore
// stays until the stop event even after a failure.
void TCommCustomClientConnection::WidcommWorker(TVendorLink& link) {
    auto& loader = *LoaderOf<TCommWidCommLoader>(Context(), bsWidcomm);
    IWidcommEntries& entries = loader.Entries();
    TMessageWindows& windows = Context().Windows();
    const TWindowHandle window = Window();
    auto post = [&](int code) { windows.Post(window, wmCommConnectResult, static_cast<uintptr_t>(code)); };

    // 1-2. The service: the one on Channel, or the first.
    std::vector<TCommVendorService> services;
    int result;
    {
        // The loader's EnumServices searches under its search lock too, so a connect and a
        // discovery do not search through the wrapper at the same time.
        std::lock_guard<std::mutex> lock(loader.SearchLock());
        result = WidcommEnumServices(entries, link.Address, &bluetooth_.ServiceUuid(), services);
    }
    const TCommVendorService* service = nullptr;
    if (result == kCommSuccess) {
        // With services on channels 1 and 3, channel 0 takes the first, channel 3 the second, and
        // channel 5 none, which gives kCommErrServiceNotFound.
        for (const auto& s : services)
            if (bluetooth_.Channel() == 0 || s.Channel == bluetooth_.Channel()) {
                service = &s;
                break;
            }
        if (!service) result = kCommErrServiceNotFound;
    }
    uint32_t client = 0;
    if (result != kCommSuccess) {
        post(result);
    } else if (!link.Signal->Stopped()) {
        // 3. The wrapper's client.
        client = loader.CreateClient(window);
        if (!client) {
            post(kCommErrOutOfResources);
        } else {
            // Set before the open, so writes find the client by the time the wrapper reports the
            // link. A non-zero open result is posted at once; after 0 the outcome comes from the
            // wrapper.
            link.WidcommClient = client;
            const int32_t open = entries.WD_OpenRfCommClient(
                client, link.Address, service->Channel, bluetooth_.ServiceUuid(), service->Name,
                WidcommBool(bluetooth_.Authentication()), WidcommBool(bluetooth_.Encryption()));
            if (open != 0) post(open);
        }
    }
    // 4. The wrapper reports to the window until the stop event.
    {
        std::unique_lock<std::mutex> lock(link.Signal->Mutex);
        link.Signal->Cv.wait(lock, [&] { return link.Signal->Stop; });
    }
    if (client) {
        // Cleared first, so that new writes are refused before the client is closed and destroyed.
        link.WidcommClient = 0;
        entries.WD_CloseRfCommClient(client);
        loader.DestroyClient(client);
    }
}

}  // namespace qmx
