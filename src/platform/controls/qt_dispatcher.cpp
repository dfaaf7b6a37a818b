#include "platform/controls/qt_dispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/rtl/dispatch_queue.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {

using TSteady = std::chrono::steady_clock;

// Longer time-outs count as no limit (and would overflow the deadline).
constexpr int64_t kLongestTimeoutMs = int64_t(100) * 365 * 24 * 3600 * 1000;

QEvent::Type WakeEventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

using TItem = TDispatchQueue::Item;

// One running local wait; lives on the window thread's stack.
struct TWait {
    const std::set<int>* messages = nullptr;
    QEventLoop* loop = nullptr;
    bool timed = false;
    TSteady::time_point deadline;
    bool done = false;
    int result = 0;
};

}  // namespace

struct TQtDispatcher::Impl {
    // Receives the wake-ups posted to the window thread's event loop.
    class TReceiver : public QObject {
    public:
        explicit TReceiver(Impl* owner) : owner_(owner) {}
        bool event(QEvent* e) override {
            if (!owner_->TakeWake(*e)) return QObject::event(e);
            owner_->RunOne();
            return true;
        }

    private:
        Impl* owner_;
    };

    std::thread::id windowThread = std::this_thread::get_id();
    std::unique_ptr<TReceiver> receiver;

    mutable std::mutex mutex;  // the handlers
    bool wakePosted = false;  // guarded by the queue's mutex
    TDispatchQueue queue{[this] { PostWakeLocked(); }};
    std::function<void(int)> messageHandler;
    std::function<void(std::exception_ptr)> exceptionHandler;
    std::atomic<bool> quitReceived{false};

    // Window thread only.
    std::vector<TWait*> waits;  // innermost last
    QEventLoop* mainLoop = nullptr;

    void RequireWindowThread(const char* what) const {
        if (std::this_thread::get_id() != windowThread)
            throw EInvalidOperation(std::string(what) + " called outside the window thread");
    }

    // Called with the queue's mutex held. Posting under it, which TakeWake takes
    // before it looks at the event, orders the hand-over of the event object
    // in terms a race detector sees (the runtime's own queue lock it cannot).
    // The runtime calls no code of ours while holding its queue lock, so the
    // lock order is always ours first.
    void PostWakeLocked() {
        if (wakePosted) return;
        wakePosted = true;
        QCoreApplication::postEvent(receiver.get(), new QEvent(WakeEventType()));
    }

    // True when e is our wake-up; it is consumed then.
    bool TakeWake(const QEvent& e) {
        std::lock_guard<std::mutex> lock(queue.Mutex());
        if (e.type() != WakeEventType()) return false;
        wakePosted = false;
        return true;
    }

    // Makes sure the loop gets a turn for queued items.
    void ScheduleWake() {
        std::lock_guard<std::mutex> lock(queue.Mutex());
        if (!queue.EmptyLocked()) PostWakeLocked();
    }

    bool InnermostDone() const { return !waits.empty() && waits.back()->done; }

    // Runs the next item unless the innermost local wait has ended (what
    // follows its message belongs to the loop outside it).
    bool RunOne() {
        if (InnermostDone()) return false;
        std::shared_ptr<TItem> item = queue.Pop();
        if (!item) return false;
        // The next item gets its own turn, also in a loop this one may start.
        ScheduleWake();
        Execute(*item);
        CheckDeadline();
        return true;
    }

    void Execute(TItem& item) {
        switch (item.kind) {
            case TItem::Kind::Message: HandleMessage(item.msg); return;
            case TItem::Kind::Work: try { item.fn();
                } catch (...) {
                    ReportException(std::current_exception());
                }
                return;
            case TItem::Kind::Sync: queue.CompleteSync(item); return;
        }
    }

    void Finish(TWait& w, int result) {
        if (w.done) return;
        w.done = true;
        w.result = result;
        w.loop->exit();
    }

    // Work that keeps coming does not stretch a local wait's time-out.
    void CheckDeadline() {
        if (waits.empty()) return;
        TWait& w = *waits.back();
        if (!w.done && w.timed && TSteady::now() >= w.deadline) Finish(w, 0);
    }

    void HandleMessage(int msg) {
        if (!waits.empty()) {
            TWait& w = *waits.back();
            // The quit ends the wait too; LocalWait passes it on.
            if (msg == kQuitMessage || w.messages->count(msg)) {
                Finish(w, msg);
                return;
            }
        }
        if (msg == kQuitMessage) {
            quitReceived.store(true);
            if (mainLoop) mainLoop->exit();
            return;
        }
        std::function<void(int)> handler;
        {
            std::lock_guard<std::mutex> lock(mutex);
            handler = messageHandler;
        }
        if (!handler) return;
        try {
            handler(msg);
        } catch (...) {
            ReportException(std::current_exception());
        }
    }

    void ReportException(std::exception_ptr error) {
        std::function<void(std::exception_ptr)> handler;
        {
            std::lock_guard<std::mutex> lock(mutex);
            handler = exceptionHandler;
        }
        if (handler) {
            try {
                handler(error);
                return;
            } catch (...) {
                error = std::current_exception();  // reported below instead
            }
        }
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "unknown exception in the window thread\n");
        }
    }
};

TQtDispatcher::TQtDispatcher() : impl_(std::make_unique<Impl>()) {
    if (!QCoreApplication::instance())
        throw EInvalidOperation("the dispatcher needs the GUI runtime to be created first");
    impl_->receiver = std::make_unique<Impl::TReceiver>(impl_.get());
}

TQtDispatcher::~TQtDispatcher() {
    // Deleting the receiver drops its pending wake-ups.
    impl_->receiver.reset();
}

bool TQtDispatcher::Synchronize(const TCancelToken& cancel, std::function<void()> fn) {
    if (cancel.Cancelled()) return false;
    if (IsWindowThread()) {
        fn();
        return true;
    }
    return impl_->queue.SynchronizeFromWorker(cancel, std::move(fn));
}

void TQtDispatcher::Post(std::function<void()> fn) { impl_->queue.Post(std::move(fn)); }

void TQtDispatcher::PostMessage(int msg) { impl_->queue.PostMessage(msg); }

bool TQtDispatcher::IsWindowThread() const { return std::this_thread::get_id() == impl_->windowThread; }

int TQtDispatcher::LocalWait(const std::set<int>& messages, int64_t timeoutMs) {
    Impl& d = *impl_;
    d.RequireWindowThread("LocalWait");
    if (timeoutMs > kLongestTimeoutMs) timeoutMs = kInfinite;

    QEventLoop loop;
    TWait w;
    w.messages = &messages;
    w.loop = &loop;
    w.timed = timeoutMs >= 0;
    if (w.timed) w.deadline = TSteady::now() + std::chrono::milliseconds(timeoutMs);

    // Idle time-out. The timer also fires in a wait nested inside this one;
    // this wait then ends when the inner one has.
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    auto startTimer = [&] {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(w.deadline - TSteady::now()).count();
        timer.start(static_cast<int>(std::clamp<int64_t>(left, 0, INT_MAX)));
    };
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        if (w.done) return;
        if (TSteady::now() < w.deadline)
            startTimer();  // a timer that fired early, or a time-out beyond the timer's range
        else d.Finish(w, 0);
    });
    if (w.timed) startTimer();

    struct TPop {
        Impl& d;
        ~TPop() {
            d.waits.pop_back();
            // What followed the awaited message gets its turn in the outer loop.
            d.ScheduleWake();
        }
    };
    d.waits.push_back(&w);
    {
        TPop pop{d};
        d.ScheduleWake();
        if (!w.done) loop.exec();
    }
    // The application is closing: leave the quit for the main loop (or an
    // outer wait).
    if (w.result == kQuitMessage) PostMessage(kQuitMessage);
    return w.result;
}

void TQtDispatcher::ProcessMessages() {
    Impl& d = *impl_;
    d.RequireWindowThread("ProcessMessages");
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        bool any = false;
        while (d.RunOne()) any = true;
        if (!any) return;
    }
}

void TQtDispatcher::Run() {
    Impl& d = *impl_;
    d.RequireWindowThread("Run");
    if (d.quitReceived.load()) return;
    QEventLoop loop;
    QEventLoop* outer = d.mainLoop;
    d.mainLoop = &loop;
    d.ScheduleWake();
    loop.exec();
    d.mainLoop = outer;
}

bool TQtDispatcher::QuitReceived() const { return impl_->quitReceived.load(); }

size_t TQtDispatcher::PendingCount() const { return impl_->queue.Size(); }

void TQtDispatcher::SetMessageHandler(std::function<void(int)> handler) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->messageHandler = std::move(handler);
}

void TQtDispatcher::SetExceptionHandler(std::function<void(std::exception_ptr)> handler) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->exceptionHandler = std::move(handler);
}

}  // namespace qmx
