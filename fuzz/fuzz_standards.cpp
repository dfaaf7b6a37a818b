// Small positioning runs decoded from the bytes (cycles of uneven length,
// missing backward values, repeated targets) through the report preparation,
// the mean and deviation lists and the results of every standard on every
// axis. Nothing may crash, and with finite readings no figure and no value
// of a results row comes out as NaN or infinite.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/main_state.h"
#include "evaluation/machine_limits.h"
#include "evaluation/point_statistics.h"
#include "evaluation/standards_evaluation.h"

namespace {

using namespace qmx;

class TBytes {
public:
    TBytes(const uint8_t* d, size_t n) : d_(d), n_(n) {}
    uint8_t Byte() { return i_ < n_ ? d_[i_++] : 0; }
    int16_t Word() { return static_cast<int16_t>(Byte() | (Byte() << 8)); }

private:
    const uint8_t* d_;
    size_t n_;
    size_t i_ = 0;
};

class TFixedLimits : public IMachineLimits {
public:
    bool LocateMachine(int, const std::string&) override { return true; }
    double Limit(int, const std::string&) override { return 10; }
};

bool Finite(const TPunkt& points) {
    for (const TPunktItem& p : points)
        if (!std::isfinite(p.Dystans) || !std::isfinite(p.Xa) || !std::isfinite(p.Xr)) return false;
    return true;
}

// A row is "name|value|limit"; the name may be any text key.
bool RowValuesFinite(const std::string& row) {
    const size_t bar = row.find('|');
    if (bar == std::string::npos) return true;
    std::string values = row.substr(bar + 1);
    for (char& c : values) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return values.find("nan") == std::string::npos && values.find("inf") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TBytes in(data, size);
    const uint8_t shape = in.Byte();
    const uint8_t method = shape & 3;
    const bool forwardOnly = shape & 4;
    const bool sameLengths = !(shape & 8);
    const bool stepTargets = !(shape & 16);
    const int cycles = 1 + in.Byte() % 6;
    const double step = 1 + in.Byte();

    TMainCollections d;
    for (int c = 0; c < cycles; ++c) {
        TCyklItem& cycle = d.CurrentCycles.Add();
        const int points = in.Byte() % 13;
        TPunkt* lists[3] = {&cycle.Punkt, &cycle.Punkt_X, &cycle.Punkt_Y};
        for (int a = 0; a < 3; ++a) {
            const int n = sameLengths || a == 0 ? points : in.Byte() % 13;
            for (int j = 0; j < n; ++j) {
                TPunktItem& p = lists[a]->Add();
                p.Dystans = stepTargets ? j * step : in.Word() / 10.0;
                p.Xa = in.Word() / 1000.0;
                const int16_t back = in.Word();
                // The lowest reading stands for a missing backward value.
                p.Xr = back == INT16_MIN ? kNoValue : back / 1000.0;
            }
        }
    }

    PreparePositioningCyclesForReport(d.CurrentCycles, method, forwardOnly);
    (void)PositioningHasData(d.CurrentCycles);
    (void)PositioningCanEvaluate(d.CurrentCycles);
    ComputeMeanCycle(d.CurrentCycles, d);
    ComputeCycleStatistics(d);
    for (const TPunkt* p :
         {&d.MeanPoints, &d.MeanPointsX, &d.MeanPointsY, &d.SigmaPoints, &d.SigmaPointsX, &d.SigmaPointsY})
        if (!Finite(*p)) std::abort();

    TFixedLimits limits;
    TEvaluationEnvironment env;
    env.Limits = &limits;
    env.MachineNames = {"M", "M", "M"};
    env.Units.ExtendedPrecision = shape & 32;
    for (int standard = 0; standard < kPositioningNormCount; ++standard)
        for (int axis = 0; axis < 3; ++axis) {
            TResultLines list;
            int choice = standard;
            OcenaWgNormy(env, d, list, choice, axis);
            for (const TResultLine& row : list.Lines)
                if (!RowValuesFinite(row.Text)) std::abort();
        }
    return 0;
}
