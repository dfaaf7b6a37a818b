#include "link/receive_thread.h"

#include <algorithm>

namespace qmx {

TOdczytRamkaThread::TOdczytRamkaThread(const TReceiveContext& context, ILinkPort& port)
    : ctx_(context), port_(port), parser_(context, CancelToken()), buffer_(kReceiveChunkBytes) {}

TOdczytRamkaThread::~TOdczytRamkaThread() { TerminateAndWait(); }

void TOdczytRamkaThread::Execute() {
    TLinkState& st = ctx_.State;
    // However the loop ends (an exception from a window callback included),
    // the signal thread is not left believing a batch is being split, and
    // the status word no longer claims a working head.
    struct TExitGuard {
        TLinkState& st;
        ~TExitGuard() {
            st.ParsingInProgress.store(false);
            st.StatusWord.store(0);
        }
    } guard{st};
    // A stop does not wait out a wait for input.
    struct TWakeGuard {
        TCancelToken token;
        uint64_t id;
        ~TWakeGuard() { token.Unsubscribe(id); }
    } wakeGuard{CancelToken(), 0};
    wakeGuard.id = wakeGuard.token.Subscribe([this] { port_.WakeReader(); });

    // The time of the last read on a link that signals input.
    uint64_t lastReadMs = ctx_.Clock.TickCount() - kReceivePollMs;
    while (!Terminated()) {
        const uint64_t lookMs = ctx_.Clock.TickCount();
        int n = port_.ReadAvailable(buffer_.data(), kReceiveChunkBytes);
        n = std::min(n, kReceiveChunkBytes);
        if (n > 0) st.LastReceiveTick.store(ctx_.Clock.TickCount());
        // Whatever had come by then has been read: the link watch judges a
        // silence only as far as this thread has looked (it may be held by
        // a busy window thread in a handover below).
        st.LastLookTick.store(lookMs);
        // What was read is split at once and the pause follows, so an
        // acknowledgement reaches the send thread without the pause's delay.
        if (n > 0) {
            st.ParsingInProgress.store(true);
            parser_.AnalizujStrumien(buffer_.data(), n);
            st.ParsingInProgress.store(false);
        }
        if (port_.SignalsInput()) {
            // Reads stay kReceivePollMs apart, so bytes that trickle in are
            // taken in batches: after a read that came sooner than that, the
            // next waits out the rest. The pause is spent inside the wait for
            // input (one wake-up, not a sleep and then a wait), and a read
            // after a quiet spell, an acknowledgement's, is not held.
            int64_t pauseMs = 0;
            if (n > 0) {
                const uint64_t now = ctx_.Clock.TickCount();
                if (now - lastReadMs < uint64_t(kReceivePollMs)) pauseMs = int64_t(lastReadMs + kReceivePollMs - now);
                lastReadMs = now;
            }
            port_.WaitForInput(kReceiveInputWaitMs, pauseMs, kReceivePollMs);
        } else if (n > 0) {
            ctx_.Clock.Sleep(kReceivePollMs);
        } else {
            ctx_.Clock.Sleep(kReceivePollMs);
            ctx_.Clock.Sleep(kReceivePollMs);
        }
    }
}

TReceiveLink::TReceiveLink(TLinkState& state, const TAcquisitionState& acquisition, ILinkPort& port, IClock& clock,
                           IDispatcher& dispatcher)
    : state_(state), acquisition_(acquisition), port_(port), clock_(clock), dispatcher_(dispatcher) {}

TReceiveLink::~TReceiveLink() { StopReceiveThread(); }

bool TReceiveLink::StartReceiveThread() {
    std::lock_guard<std::mutex> lock(lifecycle_);
    try {
        if (thread_ && !thread_->Finished()) return true;
        if (thread_) {
            thread_->WaitFor();
            thread_.reset();
        }
        const TReceiveContext ctx{state_, dispatcher_, clock_, Display, Flags, acquisition_};
        auto t = std::make_unique<TOdczytRamkaThread>(ctx, port_);
        t->Start();
        thread_ = std::move(t);
        return true;
    } catch (...) {
        return false;
    }
}

bool TReceiveLink::StopReceiveThread() {
    std::lock_guard<std::mutex> lock(lifecycle_);
    if (!thread_) return true;
    try {
        thread_->Terminate();
        thread_->WaitFor();
    } catch (...) {
        return false;  // asked on the receive thread itself: it cannot join itself
    }
    thread_.reset();
    return true;
}

bool TReceiveLink::ReceiveThreadRunning() const {
    std::lock_guard<std::mutex> lock(lifecycle_);
    return thread_ && !thread_->Finished();
}

const TOdczytRamkaThread* TReceiveLink::Thread() const {
    std::lock_guard<std::mutex> lock(lifecycle_);
    return thread_.get();
}

}  // namespace qmx
