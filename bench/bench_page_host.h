// The page host the page benchmarks build their pages on: the tests' stand-in,
// whose services do nothing, so the figures measure the page's own work.
#pragma once

#include "platform/controls/gui_session.h"
#include "test_util/stand_in_page_host.h"

namespace qmx::bench {

inline TGuiSession& Session() {
    static TGuiSession session(true);
    return session;
}

using TPageHost = test::TStandInPageHost;

}  // namespace qmx::bench
