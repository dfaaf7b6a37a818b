#include "engine_test_chart.h"

namespace qmx::test {

// clang-format off
QMX_BEGIN_CLASS(TEngineTestChart, TCustomAxisPanel)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TEngineTestSeries, TChartSeries)
QMX_END_CLASS()
// clang-format on
// clang-format off
QMX_BEGIN_CLASS(TEngineOtherSeries, TEngineTestSeries)
QMX_END_CLASS()
// clang-format on

}  // namespace qmx::test
