#include "engine_test_chart.h"

namespace qmx::test {

QMX_BEGIN_CLASS(TEngineTestChart, TCustomAxisPanel)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TEngineTestSeries, TChartSeries)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TEngineOtherSeries, TEngineTestSeries)
QMX_END_CLASS()

}  // namespace qmx::test
