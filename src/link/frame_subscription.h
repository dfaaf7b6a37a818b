// A window's share of the frames the signal thread hands over. Several
// windows follow the frames at once, so TSignalDisplay::ShowFrame is a chain:
// each subscriber calls the handler set before it, then its own. The
// subscription owns its place in the chain for its scope: once destroyed its
// handler is never called again, and when it is still the chain's head the
// previous handler is put back as it was. Window thread only (the handler
// runs there through the signal thread's frame hand-over).
//
// A hand-over may carry several frames; a window that only draws the latest
// value sees only the newest of them (TFrameShare::Newest), one that records
// every frame sees them all (TFrameShare::Every).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "link/signal_thread.h"

namespace qmx {

enum class TFrameShare : uint8_t { Newest, Every };

class TFrameSubscription {
public:
    using THandler = std::function<void(const TSignalFrameView&)>;

    TFrameSubscription(TSignalDisplay& display, THandler handler, TFrameShare share = TFrameShare::Newest);
    ~TFrameSubscription();
    TFrameSubscription(const TFrameSubscription&) = delete;
    TFrameSubscription& operator=(const TFrameSubscription&) = delete;

private:
    TSignalDisplay& display_;
    THandler previous_;
    // Shared with the chain's closure, which may outlive this object when a
    // later subscriber holds it: it checks this slot, emptied on destruction.
    std::shared_ptr<THandler> handler_;
};

}  // namespace qmx
