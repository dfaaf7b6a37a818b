// The report drivers: the measurement pages' table reports and the export
// dialogs' listings. Each makes its form, runs it, frees it and answers
// false when anything failed (the callers say so); nothing escapes.
//
// Window thread. The context outlives the drivers; the application owns
// both and hands the drivers to the main window and the export dialogs.
#pragma once

#include <string>
#include <vector>

#include "core/mode_reports.h"
#include "exports/compensation_report.h"
#include "exports/route_report.h"
#include "reports/forms/report_context.h"

namespace qmx {

class TReportDrivers : public IModeReports, public ICompensationReport, public IRouteReport {
public:
    explicit TReportDrivers(TReportContext& context);

    bool PrintMeasurementReport(TReportOutput output, TCustomChart& chart, const std::string& title,
                                const std::string& description) override;
    bool PrintMeasurementReportCharts(TReportOutput output, const std::vector<TCustomChart*>& charts,
                                      const std::vector<std::string>& titles,
                                      const std::vector<std::string>& descriptions) override;
    bool PrintPositioningTableReport(TReportOutput output) override;
    bool PrintStraightnessTableReport(TReportOutput output) override;
    bool ShowReportChartParametersDialog() override;

    bool PrintCompensationTableReport(const std::vector<std::string>& lines, bool preview) override;
    bool PrintRouteReport(const std::vector<std::string>& lines, bool print) override;

    // The page files the last table driver wrote, in document order.
    const std::vector<std::string>& WrittenFiles() const { return written_; }

private:
    bool RunMeasurementReport(TReportOutput output, const std::vector<TCustomChart*>& charts,
                              const std::vector<std::string>& titles, const std::vector<std::string>& descriptions,
                              bool singleChart);
    TReportContext& context_;
    std::vector<std::string> written_;
};

}  // namespace qmx
