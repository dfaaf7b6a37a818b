// The page host the page benchmarks build their pages on: the tests' stand-in,
// whose services do nothing, so the figures measure the page's own work. The
// page benchmarks run under the GUI benchmarks' main() (gui_main.h).
#pragma once

#include "test_util/stand_in_page_host.h"

namespace qmx::bench {

using TPageHost = test::TStandInPageHost;

}  // namespace qmx::bench
