#include "link/frame_subscription.h"

#include <utility>

namespace qmx {

namespace {

// The chain's link; a named type so a subscription can recognise its own.
struct TChainedFrameHandler {
    TFrameSubscription::THandler Previous;
    std::weak_ptr<TFrameSubscription::THandler> Own;
    bool Every = false;

    void operator()(const TSignalFrameView& view) const {
        if (Previous) Previous(view);
        if (view.Superseded && !Every) return;
        if (auto own = Own.lock(); own && *own) (*own)(view);
    }
};

}  // namespace

TFrameSubscription::TFrameSubscription(TSignalDisplay& display, THandler handler, TFrameShare share)
    : display_(display), previous_(display.ShowFrame), handler_(std::make_shared<THandler>(std::move(handler))) {
    display_.ShowFrame = TChainedFrameHandler{previous_, handler_, share == TFrameShare::Every};
}

TFrameSubscription::~TFrameSubscription() {
    const auto* head = display_.ShowFrame.target<TChainedFrameHandler>();
    const bool isHead = head && !head->Own.owner_before(handler_) && !handler_.owner_before(head->Own);
    handler_.reset();
    // A later subscriber still calls through our link, which now only passes
    // the frame on; at the head the link goes.
    if (isHead) display_.ShowFrame = std::move(previous_);
}

}  // namespace qmx
