// The compensation-table report's recording double: each call written
// down with its lines and whether it was a preview.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "exports/compensation_report.h"

namespace qmx {

class TRecordingCompensationReport : public ICompensationReport {
public:
    struct TCall {
        std::vector<std::string> Lines;
        bool Preview = false;
    };
    std::vector<TCall> Calls;
    // Runs during the call (tests look at the dialog's buttons then).
    std::function<void()> OnCall;

    // What the call answers (false: the table was not printed).
    bool Result = true;

    bool PrintCompensationTableReport(const std::vector<std::string>& lines, bool preview) override {
        if (OnCall) OnCall();
        Calls.push_back({lines, preview});
        return Result;
    }
};

}  // namespace qmx
