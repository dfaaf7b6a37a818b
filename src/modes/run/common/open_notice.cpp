/*
 * Turns the progress steps of a long open into a delayed notice and spaced message handling,
 * driven only by calls to Step.
 */
#include "modes/run/common/open_notice.h"

#include "platform/rtl/threads.h"

namespace qmx {

TOpenNotice::TOpenNotice(IClock& clock, IOpenNoticeView* view)
    : clock_(clock), view_(view), start_(clock.TickCount()) {}

TOpenNotice::~TOpenNotice() {
    if (shown_ && view_) view_->ShowOpenNotice(false);
}

void TOpenNotice::Step() {
    if (!view_) return;
    const uint64_t now = clock_.TickCount();
    if (!shown_) {
        if (now - start_ < kShowAfterMs) return;
        shown_ = true;
        view_->ShowOpenNotice(true);
    } else if (now - lastMessages_ < kMessagesEveryMs) {
        return;
    }
    // Stamped before the messages are handled, so a Step reentered from them returns early within
    // kMessagesEveryMs.
    lastMessages_ = now;
    view_->ProcessOpenMessages();
}

}  // namespace qmx
