// In-process stand-ins for the library's bindings: each answers a settable
// availability, keeps the API window its first probe gave it and writes its
// probes and releases into a shared log. A test plays a binding's notice by
// posting to Window() (wmCommTransport, wmCommStack), from any thread.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "comm/comm_bindings.h"

namespace qmx::test {

class TBindingLog {
public:
    void Add(std::string entry) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(std::move(entry));
    }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(entries_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> entries_;
};

class TFakeBinding : public ICommBinding {
public:
    TFakeBinding(std::string name, TBindingLog& log, bool available)
        : Available(available), name_(std::move(name)), log_(log) {}

    bool Probe(TWindowHandle apiWindow) override {
        log_.Add("probe " + name_);
        if (!window_) window_ = apiWindow;
        return Available.load();
    }
    void Release() override {
        log_.Add("release " + name_);
        window_ = 0;
    }
    TWindowHandle Window() const { return window_; }

    std::atomic<bool> Available;

private:
    std::string name_;
    TBindingLog& log_;
    std::atomic<TWindowHandle> window_{0};
};

// A full set; the pointers stay valid while the context that took Make()'s
// bindings lives.
struct TFakeBindings {
    TBindingLog Log;
    TFakeBinding* Hid = nullptr;
    TFakeBinding* IrDA = nullptr;
    TFakeBinding* WLAN = nullptr;
    TFakeBinding* ActiveSync = nullptr;
    TFakeBinding* Kinect = nullptr;
    TFakeBinding* Stacks[4] = {};  // by stack code

    // Stack names by code: BlueSoleil, Microsoft, Toshiba, Widcomm.
    TCommBindings Make(bool hid = true, bool irda = false, bool wlan = false, bool activeSync = false,
                       bool kinect = false, std::array<bool, 4> stacks = {}) {
        TCommBindings b;
        auto make = [&](std::unique_ptr<ICommBinding>& slot, TFakeBinding*& ptr, const char* name, bool on) {
            auto fake = std::make_unique<TFakeBinding>(name, Log, on);
            ptr = fake.get();
            slot = std::move(fake);
        };
        make(b.Hid, Hid, "HID", hid);
        make(b.IrDA, IrDA, "IrDA", irda);
        make(b.WLAN, WLAN, "WLAN", wlan);
        make(b.ActiveSync, ActiveSync, "ActiveSync", activeSync);
        make(b.Kinect, Kinect, "Kinect", kinect);
        const char* names[4] = {"BlueSoleil", "Microsoft", "Toshiba", "Widcomm"};
        for (int i = 0; i < 4; ++i) make(b.Stacks[i], Stacks[i], names[i], stacks[i]);
        return b;
    }
};

}  // namespace qmx::test
