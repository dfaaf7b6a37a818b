// The library's loader TCommAPI and TCommBaseComponent, the base of every
// working component (client connection, discoveries).
//
// TCommAPI brings the library up once per context: Load probes the bindings
// for the transport set and the Bluetooth stack set and keeps them current
// from the bindings' notices to its API window; at most one TCommAPI of a
// context is loaded (another gets 11 and 12). Unload sends wmCommApiUnloaded
// to every component window, so working components stop while the library is
// still there. Everything here runs on the window thread; the availability
// queries of the context work from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "comm/comm_context.h"
#include "comm/comm_errors.h"
#include "link/comm_services.h"
#include "platform/rtl/message_windows.h"

namespace qmx {

class TCommAPI : public ICommApi {
public:
    explicit TCommAPI(TCommContext& context);
    ~TCommAPI() override;  // unloads
    TCommAPI(const TCommAPI&) = delete;
    TCommAPI& operator=(const TCommAPI&) = delete;

    // 0, or 10 (this one is loaded), 11 (another is), 1 (no API window).
    int Load() override;
    // 0, or 12 when not loaded.
    int Unload() override;
    std::string ErrorText(int code) const override { return CommErrorText(code); }

    bool Loaded() const;
    // Bit n: stack code n / transport ordinal n available.
    uint32_t Stacks() const;
    uint32_t Transports() const;
    std::string Version() const { return "6.12.9.0"; }

    std::function<void()> AfterLoad;
    std::function<void()> AfterUnload;
    std::function<void()> OnChanged;

private:
    friend class TCommContext;  // reads the sets under the API lock
    // Availability notices of the bindings; a change is stored, posted to
    // the components as wmCommApiChanged and fires OnChanged.
    intptr_t ApiWindowMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam);

    TCommContext& context_;
    bool loaded_ = false;  // guarded by the API lock
    uint32_t stacks_ = 0;  // guarded by the API lock
    uint32_t transports_ = 0;  // guarded by the API lock
    TWindowHandle window_ = 0;
    bool widcommReprobe_ = false;
};

class TCommBaseComponent {
public:
    explicit TCommBaseComponent(TCommContext& context) : context_(context) {}
    virtual ~TCommBaseComponent();  // closes the window
    TCommBaseComponent(const TCommBaseComponent&) = delete;
    TCommBaseComponent& operator=(const TCommBaseComponent&) = delete;

    TCommContext& Context() const { return context_; }
    TWindowHandle Window() const { return window_; }

protected:
    // Opens the component's window on the window thread (or on owner, a
    // worker's loop) and enters it in the component window list; 1 when it
    // cannot be made. An open window stays as it is.
    int OpenWindow();
    int OpenWindow(IMessageOwner& owner);
    // Leaves the list and closes the window; nothing when none is open.
    void CloseWindow();

    // Descendants call the inherited handler first and add their own
    // messages. The base: wmCommApiUnloaded calls APIUnloaded,
    // wmCommApiChanged calls APIChanged. An exception never leaves the window.
    virtual intptr_t WindowMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam);
    virtual void APIUnloaded() {}
    virtual void APIChanged() {}

private:
    TCommContext& context_;
    TWindowHandle window_ = 0;
};

}  // namespace qmx
