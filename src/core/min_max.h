// The larger or smaller of two values, as the evaluation and the windows
// compare them. On equality MaxFloat gives its second argument and the
// others their first, which for doubles tells 0.0 from -0.0.
#pragma once

#include <cstdint>

namespace qmx {

constexpr int32_t MaxInt(int32_t a, int32_t b) { return a > b ? a : b; }
constexpr int32_t MinInt(int32_t a, int32_t b) { return a < b ? a : b; }
constexpr double MaxFloat(double a, double b) { return a > b ? a : b; }
constexpr double MinFloat(double a, double b) { return a <= b ? a : b; }

}  // namespace qmx
