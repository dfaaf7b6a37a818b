// The route listing's recording double: each listing written down with
// its lines and whether it was printed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "exports/route_report.h"

namespace qmx {

class TRecordingRouteReport : public IRouteReport {
public:
    struct TCall {
        std::vector<std::string> Lines;
        bool Print = false;
    };
    std::vector<TCall> Calls;
    std::function<void()> OnCall;
    bool Result = true;

    bool PrintRouteReport(const std::vector<std::string>& lines, bool print) override {
        if (OnCall) OnCall();
        Calls.push_back({lines, print});
        return Result;
    }
};

}  // namespace qmx
