// The compensation-table report the dialog previews and prints. The report
// forms implement it; where none is installed the recording report below
// writes each call down. Window thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qmx {

class ICompensationReport {
public:
    virtual ~ICompensationReport() = default;
    // The table's lines as the memo holds them (operator edits included);
    // preview true shows the preview, false prints.
    virtual void PrintCompensationTableReport(const std::vector<std::string>& lines, bool preview) = 0;
};

class TRecordingCompensationReport : public ICompensationReport {
public:
    struct TCall {
        std::vector<std::string> Lines;
        bool Preview = false;
    };
    std::vector<TCall> Calls;
    // Runs during the call (tests look at the dialog's buttons then).
    std::function<void()> OnCall;

    void PrintCompensationTableReport(const std::vector<std::string>& lines, bool preview) override {
        if (OnCall) OnCall();
        Calls.push_back({lines, preview});
    }
};

}  // namespace qmx
