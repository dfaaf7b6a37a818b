#include "panel_fixtures.h"

namespace qmx::test {

// clang-format off
QMX_BEGIN_CLASS(TTestBand, TRpBasePanel)
    .Bool("FullWidth", &TTestBand::FullWidth).Default(false)
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TTestReport, TRpBasePanel)
    .Obj("Page", &TTestReport::GetPage, &TTestReport::SetPage)
QMX_END_CLASS()
// clang-format on

}  // namespace qmx::test
