// The preview and print buttons of the measurement pages: the family's
// report run (modes/run/common/page_family.h) with the page's button disabled
// meanwhile, the window's measuring bar drawn again afterwards and a failed
// print told in the window's message box. Window thread only.
#pragma once

#include <functional>

#include "modes/run/common/page_family.h"

namespace qmx {

class IPageHost;
class TControl;

// button may be null (the File menu's Print runs the page's report too).
// True when the report ran.
bool RunPageReport(IPageHost& host, TControl* button, TReportOutput output, TReportKind kind,
                   const std::function<bool(TReportOutput output)>& call, const std::function<void()>& prepare = {},
                   const std::function<void()>& release = {});

}  // namespace qmx
