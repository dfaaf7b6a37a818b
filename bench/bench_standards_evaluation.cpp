// Evaluation of a long positioning run (1024 points, 30 cycles) under each
// standard: figures, limits and the results rows of the measured axis; the
// mean and sigma recomputation the report runs before it, and the two
// together, which is what a report of one axis costs. The anchor is one
// plain pass over every value those statistics read.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>

#include "core/main_state.h"
#include "evaluation/machine_limits.h"
#include "evaluation/point_statistics.h"
#include "evaluation/standards_evaluation.h"

namespace {

using namespace qmx;

class TFixedLimits : public IMachineLimits {
public:
    bool LocateMachine(int, const std::string&) override { return true; }
    double Limit(int, const std::string&) override { return 10.0; }
};

const TPositioningRun& LongRun() {
    static const TPositioningRun data = [] {
        TPositioningRun d;
        for (int c = 0; c < 30; ++c) {
            TCyklItem& cycle = d.CurrentCycles.Add();
            for (int j = 0; j < 1024; ++j) {
                const double e = 0.002 * std::sin(j * 0.01) + 0.0003 * std::sin(c * 7.1 + j * 1.3);
                const TPunktItem p{j * 1.0, e, e - 0.002};
                cycle.Punkt.Add() = p;
                cycle.Punkt_X.Add() = p;
                cycle.Punkt_Y.Add() = p;
            }
        }
        ComputeMeanCycle(d.CurrentCycles, d);
        ComputeCycleStatistics(d);
        return d;
    }();
    return data;
}

void BM_Evaluate(benchmark::State& state) {
    const TPositioningRun& data = LongRun();
    TFixedLimits limits;
    TEvaluationEnvironment env;
    env.Limits = &limits;
    env.MachineNames = {"M", "M", "M"};
    TResultLines list;
    for (auto _ : state) {
        int standard = static_cast<int>(state.range(0));
        OcenaWgNormy(env, data, list, standard, 0);
        benchmark::DoNotOptimize(list.Lines.data());
    }
    state.SetLabel(std::string(kPositioningNormNames[static_cast<size_t>(state.range(0))]));
}
BENCHMARK(BM_Evaluate)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

// The statistics the report recomputes before every evaluation.
void BM_MeanAndSigma(benchmark::State& state) {
    TPositioningRun d;
    d.CurrentCycles.Assign(LongRun().CurrentCycles);
    for (auto _ : state) {
        ComputeMeanCycle(d.CurrentCycles, d);
        ComputeCycleStatistics(d);
        benchmark::DoNotOptimize(d.SigmaPoints.Count());
    }
}
BENCHMARK(BM_MeanAndSigma)->Unit(benchmark::kMicrosecond);

// What the report costs for the measured axis under each standard: the mean
// and sigma lists recomputed from the cycles, then the evaluation.
void BM_ReportAxis(benchmark::State& state) {
    TPositioningRun d;
    d.CurrentCycles.Assign(LongRun().CurrentCycles);
    TFixedLimits limits;
    TEvaluationEnvironment env;
    env.Limits = &limits;
    env.MachineNames = {"M", "M", "M"};
    TResultLines list;
    for (auto _ : state) {
        ComputeMeanCycle(d.CurrentCycles, d);
        ComputeCycleStatistics(d);
        int standard = static_cast<int>(state.range(0));
        OcenaWgNormy(env, d, list, standard, 0);
        benchmark::DoNotOptimize(list.Lines.data());
    }
    state.SetLabel(std::string(kPositioningNormNames[static_cast<size_t>(state.range(0))]));
}
BENCHMARK(BM_ReportAxis)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

// Anchor: one plain pass over the three lists of every cycle, summing the
// forward and backward values and their squares: the arithmetic the mean and
// sigma lists need, without any list of their own.
void BM_AnchorPlainPass(benchmark::State& state) {
    const TCykl& cycles = LongRun().CurrentCycles;
    for (auto _ : state) {
        double s = 0, q = 0;
        for (const TCyklItem& c : cycles)
            for (const TPunkt* l : {&c.Punkt, &c.Punkt_X, &c.Punkt_Y})
                for (const TPunktItem& p : *l) {
                    s += p.Xa + p.Xr;
                    q += p.Xa * p.Xa + p.Xr * p.Xr;
                }
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(q);
    }
}
BENCHMARK(BM_AnchorPlainPass)->Unit(benchmark::kMicrosecond);

}  // namespace
