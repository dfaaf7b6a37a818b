// The readout page's window-thread work per frame of the head: the reading
// into the main display (text and paint), the X and Y displays of 3D
// distance, the signal-level bar and the repaint of the page's status bar,
// against the anchor of the hand-over itself: the dispatcher's bare
// synchronized call from a worker into a window thread with an empty body.
// The simulator sends a frame about every millisecond; the goal is under a
// tenth of that.
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "bench_page_host.h"
#include "core/language.h"
#include "core/main_state.h"
#include "core/mode_reports.h"
#include "core/settings.h"
#include "link/fake_comm.h"
#include "link/head_link.h"
#include "modes/pages/common/page_host.h"
#include "modes/pages/readout/readout_window.h"
#include "core/controls/display_controls.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/test_input.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/dispatcher.h"

namespace {

using namespace qmx;

using TBenchHost = bench::TPageHost;

struct TShownReadout {
    TApplication app;
    TTestDispatcher dispatcher;
    TSteadyClock clock;
    test::TFakeCommClient rotary{dispatcher};
    THeadLink link{dispatcher, clock, rotary};
    TSettingsValues settings;
    TForm* form;
    std::unique_ptr<TBenchHost> host;
    std::unique_ptr<TReadoutPageWindow> page;
    TStatusBar* bar;

    TShownReadout() {
        form = new TForm(&app);
        form->SetBounds(0, 0, 800, 600);
        host = std::make_unique<TBenchHost>(*form);
        page = std::make_unique<TReadoutPageWindow>(
            TReadoutWindowContext{*host, link, clock, settings, {}, *form, {}, {}, {}, {}, {}, {}, {}});
        bar = new TStatusBar(form);
        bar->SetName("LinioweStatusBar");
        bar->SetParent(form);
        bar->SetAlign(alBottom);
        for (int i = 0; i < 5; ++i) bar->Panels().Add()->SetWidth(160);
        page->ShowDisplayPage(true);
        form->Show();
        test_input::ProcessEvents();
    }
};

// One frame as the signal thread hands it over on page 2 (kind 0 distance,
// 1 3D distance with its X and Y channels).
void BM_ReadoutFrame(benchmark::State& state) {
    TShownReadout shown;
    const uint8_t kind = static_cast<uint8_t>(state.range(0));
    shown.page->LayoutDisplays(ReadoutLayout(kind, 600, false, false));
    TSignalFrameView v;
    v.Page = pgReadout;
    v.HasReadout = true;
    v.Kind = kind;
    int64_t n = 0;
    for (auto _ : state) {
        ++n;
        v.Value = 123.456789 + double(n) * 1e-5;  // a new reading every frame
        v.ChannelX = double(n % 100) * 1e-3;
        v.ChannelY = -double(n % 70) * 1e-3;
        v.SignalLevel = int32_t(200 + n % 50);
        shown.page->ShowFrame(v);
        shown.bar->Repaint();
        test_input::ProcessEvents();
    }
    state.counters["shown"] = shown.page->DisplayValue();
}
BENCHMARK(BM_ReadoutFrame)->Arg(0)->Arg(1)->ArgName("kind")->Unit(benchmark::kMicrosecond);

// Its parts: the main display alone (text and paint of a new reading), and
// the status bar's repaint alone.
void BM_ReadoutMainDisplayOnly(benchmark::State& state) {
    TShownReadout shown;
    shown.page->LayoutDisplays(ReadoutLayout(0, 600, false, false));
    int64_t n = 0;
    for (auto _ : state) {
        ++n;
        shown.page->LinioweWyswietlaczDisplay->SetValue(123.456789 + double(n) * 1e-5);
        test_input::ProcessEvents();
    }
}
BENCHMARK(BM_ReadoutMainDisplayOnly)->Unit(benchmark::kMicrosecond);

void BM_ReadoutStatusBarOnly(benchmark::State& state) {
    TShownReadout shown;
    for (auto _ : state) {
        shown.bar->Repaint();
        test_input::ProcessEvents();
    }
}
BENCHMARK(BM_ReadoutStatusBarOnly)->Unit(benchmark::kMicrosecond);

// The anchor: a worker's synchronized call into a window thread that does
// nothing, round trip as the signal thread waits for it.
void BM_BareSynchronize(benchmark::State& state) {
    TTestDispatcher dispatcher;
    std::atomic<bool> stop{false};
    std::thread window([&] {
        dispatcher.BecomeWindowThread();
        dispatcher.RunUntil([&] { return stop.load(); }, kInfinite);
    });
    for (auto _ : state) dispatcher.Synchronize(TCancelToken(), [] {});
    stop = true;
    dispatcher.Post([] {});
    window.join();
}
BENCHMARK(BM_BareSynchronize)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
