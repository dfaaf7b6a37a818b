// Runs as measured by each method, complete, stopped in their last cycle, or
// with an empty last cycle, and what report_cycles_oracle.py makes of their
// readings: the cycles kept, the means, the compensation errors and the
// figures. Shared by the report's tests and the compensation tables'.
#pragma once

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/collections.h"
#include "platform/rtl/files.h"
#include "test_util/run_command.h"

namespace qmx::test {

enum class TRunKind { TwoWay, OneWay, Pilgrim1, Pilgrim2, Pilgrim3, MpsTwoWay, MpsOneWay };
// How the run went: complete; its last cycle stopped or begun and left
// empty; or its first cycle stopped (in its forward or its backward pass)
// and the run continued with Next, then maybe a later cycle stopped too.
enum class TRunEnd {
    Complete,
    StoppedInLastCycle,
    EmptyLastCycle,
    FirstStoppedForwardThenTwo,
    FirstStoppedBackwardThenOne,
    FirstAndLastStopped,
    OnlyAStoppedCycle,
};

struct TReading {
    double Forward;  // mm
    std::optional<double> Backward;  // mm; none: not measured
};
using TReadings = std::vector<std::vector<TReading>>;  // [cycle][target]

struct TRunCase {
    TRunKind Kind;
    TRunEnd End;
    uint8_t Method() const {
        switch (Kind) {
            case TRunKind::Pilgrim1: return 1;
            case TRunKind::Pilgrim2: return 2;
            case TRunKind::Pilgrim3: return 3;
            default: return 0;
        }
    }
    bool ForwardOnly() const { return Kind == TRunKind::OneWay || Kind == TRunKind::MpsOneWay; }
    bool Mps() const { return Kind == TRunKind::MpsTwoWay || Kind == TRunKind::MpsOneWay; }
    bool Pilgrim() const { return Method() != 0; }
    std::string Name() const {
        static const char* kinds[] = {"linear two-way", "linear one-way", "pilgrim 1",   "pilgrim 2",
                                      "pilgrim 3",      "MPS two-way",    "MPS one-way"};
        static const char* ends[] = {"complete",
                                     "stopped in its last cycle",
                                     "empty last cycle",
                                     "first cycle stopped going forward, two complete after",
                                     "first cycle stopped coming back, one complete after",
                                     "first and last cycles stopped, two complete between",
                                     "only a stopped cycle"};
        return std::string(kinds[static_cast<int>(Kind)]) + ", " + ends[static_cast<int>(End)];
    }
};

inline std::vector<TRunCase> AllRunCases() {
    std::vector<TRunCase> v;
    for (TRunKind k : {TRunKind::TwoWay, TRunKind::OneWay, TRunKind::Pilgrim1, TRunKind::Pilgrim2,
                       TRunKind::Pilgrim3, TRunKind::MpsTwoWay, TRunKind::MpsOneWay})
        for (TRunEnd e : {TRunEnd::Complete, TRunEnd::StoppedInLastCycle, TRunEnd::EmptyLastCycle})
            v.push_back({k, e});
    // A first cycle stopped is a linear run's (a pilgrim step measures
    // every cycle of a target at once).
    for (TRunKind k : {TRunKind::TwoWay, TRunKind::OneWay, TRunKind::MpsTwoWay, TRunKind::MpsOneWay})
        for (TRunEnd e : {TRunEnd::FirstStoppedForwardThenTwo, TRunEnd::FirstStoppedBackwardThenOne,
                          TRunEnd::FirstAndLastStopped, TRunEnd::OnlyAStoppedCycle})
            v.push_back({k, e});
    return v;
}

constexpr int kCaseTargets = 5;
constexpr double kCaseStep = 2.0;  // mm between targets

inline double CaseForward(int cycle, int j) { return 0.001 * (0.7 * j * j + 0.3 * cycle + std::sin(j + 2.0 * cycle)); }
inline double CaseBackward(int cycle, int j) { return CaseForward(cycle, j) - 0.002 - 0.0001 * cycle * j; }

// A linear cycle stopped before its end: going forward (one-way: always) it
// holds the first three targets read forward only; coming back (two-way)
// every target forward and the last two backward.
inline std::vector<TReading> StoppedCycle(bool oneWay, bool comingBack, int cycle) {
    std::vector<TReading> points;
    if (oneWay || !comingBack) {
        for (int j = 0; j < 3; ++j) points.push_back({CaseForward(cycle, j), std::nullopt});
        return points;
    }
    for (int j = 0; j < kCaseTargets; ++j) {
        TReading p{CaseForward(cycle, j), std::nullopt};
        if (j >= 3) p.Backward = CaseBackward(cycle, j);
        points.push_back(p);
    }
    return points;
}

// Three cycles over five targets, then how the run ended. A one-way run
// never reads a backward value; a linear run stopped in its last cycle has
// the first targets of it (one-way) or all forward and the last two backward
// (two-way, stopped on the way back); a pilgrim run stopped in the pass of
// target 4 has it in the first two cycles, forward only in the third. A run
// whose first cycle was stopped went on with Next: the stopped cycle, then
// complete ones (and maybe a stopped last one).
inline TReadings CaseReadings(const TRunCase& c) {
    const bool oneWay = c.ForwardOnly();
    TReadings r;
    auto completeCycle = [&](int cycle) {
        auto& points = r.emplace_back();
        int n = kCaseTargets;
        if (c.Pilgrim() && c.End == TRunEnd::StoppedInLastCycle) n = 4;
        for (int j = 0; j < n; ++j) {
            TReading p{CaseForward(cycle, j), std::nullopt};
            const bool stoppedHere = c.Pilgrim() && c.End == TRunEnd::StoppedInLastCycle && cycle == 2 && j == 3;
            if (!oneWay && !stoppedHere) p.Backward = CaseBackward(cycle, j);
            points.push_back(p);
        }
    };
    switch (c.End) {
        case TRunEnd::FirstStoppedForwardThenTwo:
            r.push_back(StoppedCycle(oneWay, false, 0));
            completeCycle(1);
            completeCycle(2);
            return r;
        case TRunEnd::FirstStoppedBackwardThenOne:
            r.push_back(StoppedCycle(oneWay, true, 0));
            completeCycle(1);
            return r;
        case TRunEnd::FirstAndLastStopped:
            r.push_back(StoppedCycle(oneWay, true, 0));
            completeCycle(1);
            completeCycle(2);
            r.push_back(StoppedCycle(oneWay, true, 3));
            return r;
        case TRunEnd::OnlyAStoppedCycle: r.push_back(StoppedCycle(oneWay, true, 0)); return r;
        default: break;
    }
    const int complete = 3;
    for (int cycle = 0; cycle < complete; ++cycle) completeCycle(cycle);
    if (c.End == TRunEnd::EmptyLastCycle) r.emplace_back();
    if (c.End == TRunEnd::StoppedInLastCycle && !c.Pilgrim()) r.push_back(StoppedCycle(oneWay, true, complete));
    return r;
}

// The targets the mean cycle holds: a pilgrim run stopped in the pass of
// target 4 ends at 3; a run of only a stopped cycle at what it measured
// (two-way: the two targets read both ways; an MPS axis keeps every reading).
inline int CaseMeanTargets(const TRunCase& c) {
    if (c.Pilgrim() && c.End == TRunEnd::StoppedInLastCycle) return 3;
    if (c.End == TRunEnd::OnlyAStoppedCycle) return c.ForwardOnly() ? 3 : c.Mps() ? kCaseTargets : 2;
    return kCaseTargets;
}

// The cycles as the run holds them: Dystans the target, 1e12 for a backward
// value not measured; the side lists hold the main list's points.
inline TCykl CaseCycles(const TReadings& readings) {
    TCykl cycles;
    for (const auto& c : readings) {
        TCyklItem& cycle = cycles.Add();
        for (size_t j = 0; j < c.size(); ++j)
            cycle.Punkt.Add() = {kCaseStep * static_cast<double>(j), c[j].Forward, c[j].Backward.value_or(kNoValue)};
        cycle.Punkt_X.Share(cycle.Punkt);
        cycle.Punkt_Y.Share(cycle.Punkt);
    }
    return cycles;
}

struct TOracleResult {
    int Kept = -1;
    std::vector<std::pair<double, double>> Means;  // forward, backward
    std::vector<double> Compensation;
    std::map<std::string, double> Figures;
};

inline TOracleResult RunCyclesOracle(const TRunCase& c, const TReadings& readings) {
    TTempFolder tmp;
    const std::string file = tmp.Path() + "run.json";
    {
        std::ofstream out(file);
        out.precision(17);
        out << "{\"method\": " << static_cast<int>(c.Method()) << ", \"forward_only\": "
            << (c.ForwardOnly() ? "true" : "false") << ", \"mps\": " << (c.Mps() ? "true" : "false")
            << ", \"cycles\": [";
        for (size_t i = 0; i < readings.size(); ++i) {
            out << (i ? ", [" : "[");
            for (size_t j = 0; j < readings[i].size(); ++j) {
                out << (j ? ", [" : "[") << readings[i][j].Forward << ", ";
                if (readings[i][j].Backward) out << *readings[i][j].Backward;
                else out << "null";
                out << "]";
            }
            out << "]";
        }
        out << "]}\n";
    }
    const auto r = RunCommand(std::string(QMX_PYTHON) + " '" + QMX_SOURCE_DIR +
                              "/tests/evaluation/report_cycles_oracle.py' '" + file + "'");
    TOracleResult o;
    if (r.ExitCode != 0) return o;
    std::istringstream lines(r.Out);
    std::string name;
    while (lines >> name) {
        if (name == "kept") {
            lines >> o.Kept;
        } else if (name == "mean") {
            int j = 0;
            double f = 0, b = 0;
            lines >> j >> f >> b;
            o.Means.emplace_back(f, b);
        } else if (name == "comp") {
            int j = 0;
            double v = 0;
            lines >> j >> v;
            o.Compensation.push_back(v);
        } else {
            double v = 0;
            lines >> v;
            o.Figures[name] = v;
        }
    }
    return o;
}

}  // namespace qmx::test
