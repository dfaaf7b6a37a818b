// The table pages' "&Podgląd" in the running program: the report opens in the
// standard preview window and the button's call returns once the operator
// has closed it. A watchdog ends the program when the call never returns.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "modes/pages/straightness/straightness_table_window.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "reports/engine/preview/rp_standard_preview.h"
#include "reports/engine/rp_printer.h"
#include "shell_fixture.h"

namespace qmx {
namespace {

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

// What the operator saw in the preview before closing it.
struct TSeenPreview {
    bool Shown = false;
    bool Closed = false;
    int Pages = 0;
};

class PageReportPreviewTest : public test::QuietShellTest {
protected:
    PageReportPreviewTest() : QuietShellTest("qmx_page_preview_") {}

    TMainForm& Start() {
        TMainForm& main = StartWindow();
        shell_->InstallExportDialogs();
        shell_->InstallReportForms();
        return main;
    }

    // Clicks the button; meanwhile a helper thread asks the window thread,
    // every 50 ms, to close the first visible standard preview (as the
    // operator's close box does).
    TSeenPreview ClickAndClosePreview(TButton& button) {
        TApplication& app = shell_->App();
        TSeenPreview seen;
        std::atomic<bool> stop{false};
        std::thread closer([&] {
            while (!stop.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                app.Dispatcher().Post([&app, &seen] {
                    if (seen.Closed) return;
                    for (int i = 0; i < app.Screen().FormCount(); ++i) {
                        auto* w = dynamic_cast<TRpStandardPreview*>(app.Screen().Forms(i));
                        if (!w || !w->GetVisible()) continue;
                        TRpPrinter* p = w->RpPrinter();
                        // Still generating: the window refuses to close; asked again later.
                        if (!p || p->Status() != TRpPrinterStatus::Ready) return;
                        seen.Shown = true;
                        seen.Pages = p->PageCount();
                        seen.Closed = true;
                        w->Close();
                        return;
                    }
                });
            }
        });
        {
            TWatchdog watchdog("the preview button's call", std::chrono::seconds(30));
            button.UserClick();
        }
        stop = true;
        closer.join();
        app.ProcessMessages();  // what the closer posted last
        return seen;
    }

    TButton& FindButton(TMainForm& main, const std::string& name) {
        auto* b = dynamic_cast<TButton*>(main.FindComponent(name));
        EXPECT_NE(b, nullptr) << name;
        return *b;
    }
};

TEST_F(PageReportPreviewTest, ThePositioningTablesPreviewReturnsWhenClosed) {
    TMainForm& main = Start();
    main.State().Fields.CurrentHeader.TypMaszyny = "Frezarka FX-7";
    TPositioningRun& data = main.PositioningRun();
    data.CurrentCycles.Clear();
    for (int c = 0; c < 2; ++c) {
        TPunkt& points = data.CurrentCycles.Add().Punkt;
        for (int j = 0; j < 3; ++j) {
            TPunktItem& p = points.Add();
            p.Dystans = 100.0 * j;
            p.Xa = 0.001 * (j + 1);
            p.Xr = 0.002 * (j + 1);
        }
    }
    main.SetProgramMode(pgPositioningTable);
    TButton& button = FindButton(main, "PozycjonowanieTabelaPodgladButton");
    const TSeenPreview seen = ClickAndClosePreview(button);
    EXPECT_TRUE(seen.Shown);
    EXPECT_EQ(seen.Pages, 1);
    EXPECT_TRUE(button.GetEnabled());
    EXPECT_TRUE(dialogs_.Failures().empty());
}

TEST_F(PageReportPreviewTest, TheStraightnessTablesPreviewReturnsWhenClosed) {
    TMainForm& main = Start();
    auto& page7 = dynamic_cast<TStraightnessPageWindow&>(main.PageFace(pgStraightness));
    main.State().Modes.StraightnessMethod = smWollaston;
    main.State().Modes.StraightnessReference = srEndPoints;
    TStraightnessRun& run = main.Sampling()->StraightnessRun;
    run.CurrentCycles.Clear();
    TCyklItem& c = run.CurrentCycles.Add();
    for (int i = 0; i < 4; ++i) c.Punkt.Add() = TPunktItem{100.0 * i, 0.001 * i, 0};
    run.ResetReference();
    main.State().Modes.Run.Set(true);
    page7.Finish();
    main.MenuItem("TabelaPomiarowMenuItem")->Click();
    ASSERT_EQ(main.State().Modes.ProgramMode, pgStraightnessTable);
    TButton& button = FindButton(main, "ProstoliniowoscTabelaPodgladButton");
    const TSeenPreview seen = ClickAndClosePreview(button);
    EXPECT_TRUE(seen.Shown);
    EXPECT_EQ(seen.Pages, 1);
    EXPECT_TRUE(button.GetEnabled());
    EXPECT_TRUE(dialogs_.Failures().empty());
}

}  // namespace
}  // namespace qmx
