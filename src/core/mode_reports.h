// The report calls of the measurement pages: the measurement report over
// one or several charts, the positioning and straightness table reports and
// the report chart's series dialog. The report forms implement it; until
// they do, the window holds the recording stand-in below, which writes each
// call down and answers what its field says. Each call previews or prints
// and answers false only when printing failed (the page tells the operator).
// Window thread only.
#pragma once

#include <functional>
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
    virtual bool ShowWykresPozycjonowanieRaportParametryForm() = 0;
};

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
    bool ShowWykresPozycjonowanieRaportParametryForm() override {
        return Record("ShowWykresPozycjonowanieRaportParametryForm");
    }

private:
    static std::string Prefix(TReportOutput output) { return output == TReportOutput::Print ? "print " : "preview "; }
    bool Record(std::string call) {
        if (OnCall) OnCall(call);
        Calls.push_back(std::move(call));
        return Result;
    }
};

}  // namespace qmx
