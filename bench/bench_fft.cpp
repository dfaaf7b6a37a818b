// The spectrum transform against a reference library's real-input transform
// (planned by measurement) at 2^10, 2^16 and 2^21 values, in one run.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <random>
#include <vector>

#include "evaluation/fft.h"

namespace {

// Times two real-input Fourier transforms over identical data: the fixed seed makes Signal()
// return the same values for a given length, so both sides work on equal input. Each benchmark
// prepares its transform and buffers before the loop, leaving only the transform itself to be
// timed.
std::vector<double> Signal(int n) {
    std::mt19937_64 gen(42);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<double> x(static_cast<size_t>(n));
    for (double& v : x) v = d(gen);
    return x;
}

void BM_SpectrumTransform(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto x = Signal(n);
    std::vector<double> f(x.size());
    qmx::TFFTReal fft(n);
    for (auto _ : state) {
        fft.DoFFT(f, x);
        benchmark::DoNotOptimize(f.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_ReferenceRealTransform(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double* in = fftw_alloc_real(static_cast<size_t>(n));
    // A real input of n values has n / 2 + 1 independent outputs, the rest being conjugates of
    // these: 513 for n = 1024.
    fftw_complex* out = fftw_alloc_complex(static_cast<size_t>(n / 2 + 1));
    // Planning by measurement overwrites the arrays: fill them afterwards.
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    const auto x = Signal(n);
    std::copy(x.begin(), x.end(), in);
    for (auto _ : state) {
        // The plan is bound to in and out, so both must stay allocated until the last execution.
        fftw_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(in);
}

}  // namespace

BENCHMARK(BM_SpectrumTransform)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 21)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceRealTransform)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 21)->Unit(benchmark::kMicrosecond);
