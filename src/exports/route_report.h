// The route listing the route dialog previews and prints. The report forms
// implement it; where none is installed the recording listing below writes
// each call down. Window thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qmx {

class IRouteReport {
public:
    virtual ~IRouteReport() = default;
    // The program as the memo holds it; print false shows the preview.
    // False when the listing could not be made.
    virtual bool PrintRouteReport(const std::vector<std::string>& lines, bool print) = 0;
};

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
