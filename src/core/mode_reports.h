// The report calls of the measurement pages: the measurement report over
// one or several charts, the positioning and straightness table reports and
// the report chart's series dialog. The report forms implement it. Each
// call previews or prints and answers false only when printing failed (the
// page tells the operator). Window thread only.
#pragma once

#include <string>
#include <vector>

#include "core/mode_operations.h"

namespace qmx {

class TCustomChart;

class IModeReports {
public:
    virtual ~IModeReports() = default;
    // The composite report with one chart page (title and description under
    // the chart).
    virtual bool PrintMeasurementReport(TReportOutput output, TCustomChart& chart, const std::string& title,
                                        const std::string& description) = 0;
    // The same with one chart page per chart; the three lists are equally long.
    virtual bool PrintMeasurementReportCharts(TReportOutput output, const std::vector<TCustomChart*>& charts,
                                              const std::vector<std::string>& titles,
                                              const std::vector<std::string>& descriptions) = 0;
    virtual bool PrintPositioningTableReport(TReportOutput output) = 0;
    virtual bool PrintStraightnessTableReport(TReportOutput output) = 0;
    // The report chart's parameters (which series it shows), modally.
    virtual bool ShowReportChartParametersDialog() = 0;
};

// The reports before the report forms are installed: nothing is previewed
// or printed, and every call answers false.
class TAbsentModeReports final : public IModeReports {
public:
    bool PrintMeasurementReport(TReportOutput, TCustomChart&, const std::string&, const std::string&) override {
        return false;
    }
    bool PrintMeasurementReportCharts(TReportOutput, const std::vector<TCustomChart*>&, const std::vector<std::string>&,
                                      const std::vector<std::string>&) override {
        return false;
    }
    bool PrintPositioningTableReport(TReportOutput) override { return false; }
    bool PrintStraightnessTableReport(TReportOutput) override { return false; }
    bool ShowReportChartParametersDialog() override { return false; }
};

}  // namespace qmx
