// The report calls' recording double: each call written down ("print
// PrintMeasurementReport Title"), answering what its field says.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/mode_reports.h"

namespace qmx {

// Stands in for the report printer: an override turns its call into one line of text and hands it
// to Record, whose answer it returns. No chart is drawn or read, and several arguments are
// dropped, so a test can check the output kind, the method's name and a title or chart count.
class TRecordingModeReports : public IModeReports {
public:
    std::vector<std::string> Calls;
    std::function<void(const std::string& call)> OnCall;
    bool Result = true;

    bool PrintMeasurementReport(TReportOutput output, TCustomChart&, const std::string& title,
                                const std::string&) override {
        return Record(Prefix(output) + "PrintMeasurementReport " + title);
    }
    bool PrintMeasurementReportCharts(TReportOutput output, const std::vector<TCustomChart*>& charts,
                                      const std::vector<std::string>&, const std::vector<std::string>&) override {
        return Record(Prefix(output) + "PrintMeasurementReportCharts " + std::to_string(charts.size()));
    }
    bool PrintPositioningTableReport(TReportOutput output) override {
        return Record(Prefix(output) + "PrintPositioningTableReport");
    }
    bool PrintStraightnessTableReport(TReportOutput output) override {
        return Record(Prefix(output) + "PrintStraightnessTableReport");
    }
    bool ShowReportChartParametersDialog() override { return Record("ShowReportChartParametersDialog"); }

private:
    // Whatever is not Print reads as a preview.
    static std::string Prefix(TReportOutput output) { return output == TReportOutput::Print ? "print " : "preview "; }
    bool Record(std::string call) {
        // The listener comes first because the move below empties the text; while it runs, Calls
        // does not hold this call yet.
        if (OnCall) OnCall(call);
        Calls.push_back(std::move(call));
        return Result;
    }
};

}  // namespace qmx
