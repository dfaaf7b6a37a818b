// The notice of a long open. A file of a million points read, evaluated and
// drawn on its page can take longer than an operator waits without a sign:
// past kShowAfterMs since the open began the page shows the wait cursor and
// a status text, and from then on the open's steps let the window system
// handle what is pending (at most every kMessagesEveryMs), so the window
// repaints and the program can still be closed. A short open shows nothing.
//
// It is the readers' progress (TMeasurementFileContext::Progress) and the
// page steps it between the open's stages. Window thread only.
#pragma once

#include <cstdint>

#include "core/collections.h"

namespace qmx {

class IClock;

class IOpenNoticeView {
public:
    virtual ~IOpenNoticeView() = default;
    // The wait cursor and the status text ("InfoOtwieraniePliku"), or neither.
    virtual void ShowOpenNotice(bool shown) = 0;
    virtual void ProcessOpenMessages() = 0;
};

class TOpenNotice final : public IProgress {
public:
    static constexpr uint64_t kShowAfterMs = 1000;
    static constexpr uint64_t kMessagesEveryMs = 100;

    // view may be null (nothing is shown).
    TOpenNotice(IClock& clock, IOpenNoticeView* view);
    // Takes the notice away when it was shown.
    ~TOpenNotice() override;
    TOpenNotice(const TOpenNotice&) = delete;
    TOpenNotice& operator=(const TOpenNotice&) = delete;

    // The readers' calls: only the steps count; the open's own bar is the
    // notice.
    void Show(int) override {}
    void Close() override {}
    void Step() override;
    void ProcessMessages() override { Step(); }

    bool Shown() const { return shown_; }

private:
    IClock& clock_;
    IOpenNoticeView* view_;
    uint64_t start_;
    uint64_t lastMessages_ = 0;
    bool shown_ = false;
};

}  // namespace qmx
