// Driving the standard preview window of the running program: opening a
// preview waits until its window is closed, so the window is worked from
// tasks posted to the window thread while the opening call waits, and a
// watchdog ends the test program when that call never returns.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/controls/forms.h"
#include "platform/controls/qt_dispatcher.h"
#include "reports/engine/preview/rp_standard_preview.h"
#include "reports/engine/rp_printer.h"

namespace qmx::test {

// Ends the test program when not disarmed within the time given: a preview
// wait that never returns would otherwise hang the run.
class TWatchdog {
public:
    TWatchdog(const char* what, std::chrono::seconds limit)
        : thread_([this, what, limit] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!cv_.wait_for(lock, limit, [this] { return disarmed_; })) {
                  std::fprintf(stderr, "FAILED: %s did not return within %lld s\n", what,
                               static_cast<long long>(limit.count()));
                  std::fflush(stderr);
                  std::_Exit(1);
              }
          }) {}
    ~TWatchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            disarmed_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool disarmed_ = false;
    std::thread thread_;
};

// Runs open(), a call that returns once the operator has closed the preview
// it opens. Meanwhile a helper thread asks the window thread, every 50 ms,
// for the first visible standard preview whose run is over: act works
// it as the operator would, then it is closed (as by its close box). True
// when a preview was met.
inline bool WorkStandardPreview(TApplication& app, const char* what, const std::function<void()>& open,
                                const std::function<void(TRpStandardPreview&)>& act) {
    bool met = false;
    std::atomic<bool> stop{false};
    std::thread closer([&] {
        while (!stop.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            app.Dispatcher().Post([&app, &met, &act] {
                if (met) return;
                for (int i = 0; i < app.Screen().FormCount(); ++i) {
                    auto* w = dynamic_cast<TRpStandardPreview*>(app.Screen().Forms(i));
                    if (!w || !w->GetVisible()) continue;
                    TRpPrinter* p = w->RpPrinter();
                    // Still generating (the window refuses to close) or the run
                    // not yet over: asked again later.
                    if (!p || p->Status() != TRpPrinterStatus::Ready || !p->Prepared) return;
                    met = true;
                    if (act) act(*w);
                    w->Close();
                    return;
                }
            });
        }
    });
    {
        TWatchdog watchdog(what, std::chrono::seconds(30));
        open();
    }
    stop = true;
    closer.join();
    app.ProcessMessages();  // what the helper posted last
    return met;
}

}  // namespace qmx::test
