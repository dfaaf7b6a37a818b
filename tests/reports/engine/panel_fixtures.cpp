#include "panel_fixtures.h"

namespace qmx::test {

QMX_BEGIN_CLASS(TTestBand, TRpBasePanel)
    .Bool("FullWidth", &TTestBand::FullWidth).Default(false)
QMX_END_CLASS()

QMX_BEGIN_CLASS(TTestReport, TRpBasePanel)
    .Obj("Page", &TTestReport::GetPage, &TTestReport::SetPage)
QMX_END_CLASS()

}  // namespace qmx::test
