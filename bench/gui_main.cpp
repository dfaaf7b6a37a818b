/*
 * Runs the registered benchmarks inside a block that owns the GUI session and empties the kept
 * list at its end, so kept windows go before the session.
 */
#include "gui_main.h"

#include <benchmark/benchmark.h>

#include "platform/controls/gui_session.h"

namespace qmx::bench {

TKeptObjects& KeptObjects() {
    static TKeptObjects kept;
    return kept;
}

}  // namespace qmx::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    {
        qmx::TGuiSession session(/*offscreen=*/true);
        benchmark::RunSpecifiedBenchmarks();
        qmx::bench::KeptObjects().Release();
    }
    benchmark::Shutdown();
    return 0;
}
