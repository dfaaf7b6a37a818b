// The one report context of the program: the page numbering shared by the
// reports of one document and what the report forms read of the program
// (engine, language, units, header, version text, current page, cycles,
// page files). The application owns it and fills the services once; the
// forms and drivers get it by reference.
//
// Window thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/collections.h"
#include "core/main_state.h"
#include "core/units.h"
#include "reports/forms/report_rows.h"

namespace qmx {

class TBitmap;
class TLanguage;
class TRpEngine;
class TReportPageFiles;
class TPodgladForm;
class TComponent;

// The numbering across the reports of one document.
struct TReportNumbering {
    int ReportPageNumber = 1;  // the number the next numbered page carries
    int ReportPageCount = 1;  // the document's pages
    bool CompositeReportActive = false;  // the table renders into page files
    int PositioningTableAxis = 1;  // 1..3: the axis whose table is made
    int ProtocolAxis = 1;  // 1..3: the axis whose results the next protocol shows
    // "k / N" of the next page, then the next page's turn.
    std::string TakePageLabel() { return std::to_string(ReportPageNumber++) + " / " + std::to_string(ReportPageCount); }
};

// The description lines of the report pages.
struct TReportHeader {
    std::string MachineType, SerialNumber, Axis, MeasurementDate;
    std::string FileName;  // the measurement file's name without folder
    // The protocol's conditions, notes and signature lines, as the header holds them.
    std::string Humidity, Pressure, AirTemperature, MaterialTemperature, ReferenceTemperature;
    std::vector<std::string> Notes;
    std::string Firm, Operator;
};

// What only a measurement page shows and the protocol prints: the standard
// and results lines of a positioning axis, the mean-velocity text, the
// straightness span texts.
struct TProtocolPageData {
    std::string Standard;
    std::vector<std::string> ResultsLines;
    std::string VelocityText;
    std::string VerticalSpan, HorizontalSpan;
    bool Straightness3D = false;  // the horizontal span is printed too
    // The result texts ("name: value") of a page without a block of its own
    // above (the flatness map's flatness, the angle and slopes of
    // parallelism and squareness, the fitted circle of a circularity run,
    // the largest distance error of a multi-axis run), as the page shows them.
    std::vector<std::string> ResultTexts;
};

// The page-sized pictures of the turned chart pages, kept from one report to
// the next: memory of millions of bytes taken afresh for every report costs
// more than drawing into it. Window thread; one report uses them at a time.
struct TChartPagePictures {
    TChartPagePictures();
    ~TChartPagePictures();
    // The landscape page drawn at 96 pixels per inch, with its drawing surface.
    std::unique_ptr<TBitmap> Page;
    // The turned picture's pixels while no page holds them.
    std::unique_ptr<TBitmap> Turned;
};

// What the forms read of the program; unset functions read as empty.
struct TReportServices {
    TRpEngine* Engine = nullptr;
    // With Engine unset: gives the engine when the services are first read
    // (the program makes its engine for the first report, not at start).
    std::function<TRpEngine*()> EngineOnFirstUse;
    TLanguage* Language = nullptr;
    // The operator's units with the current page in ProgramMode.
    std::function<TUnitSettings()> Units;
    TReportPageFiles* PageFiles = nullptr;
    // The owner of report forms and of the preview window (the application).
    TComponent* Owner = nullptr;
    std::function<TReportHeader()> Header;
    std::function<std::string()> VersionText;
    std::function<int()> ProgramMode;  // the current page's index
    std::function<bool()> Positioning3D;
    std::function<int()> FlatnessPageMode;  // 3: none
    std::function<bool()> CircularityMode;  // page 11 measures circularity
    std::function<int()> StraightnessSelectedCycle;
    std::function<const TCykl*()> CurrentCycles;
    std::function<const TCykl*()> ReportCycles;
    // Whether CurrentCycles' backward values were measured; unset: they were.
    std::function<bool()> BackwardMeasured;
    std::function<const TCykl*()> StraightnessCycles;
    // The company logo chosen in the configuration (empty: none).
    std::function<std::string()> LogoFile;
    // The protocol's page data for an axis (1..3).
    std::function<TProtocolPageData(int axis)> ProtocolData;
    // Names page files instead of PageFiles (tests).
    std::function<std::string()> NewPageFile;
    // The positioning report charts' series flags (chart 1..3); null: none.
    std::function<std::array<TReportSeriesSet, 3>*()> ReportSeries;
    // The main window redraws the chart under its measuring bar once.
    std::function<void()> MeasuringBarReset;
};

class TReportContext {
public:
    explicit TReportContext(TReportServices services = {});
    ~TReportContext();
    TReportContext(const TReportContext&) = delete;
    TReportContext& operator=(const TReportContext&) = delete;

    TReportServices& Services() {
        if (!services_.Engine && services_.EngineOnFirstUse) services_.Engine = services_.EngineOnFirstUse();
        return services_;
    }
    TReportNumbering Numbering;

    // Service readers with their defaults.
    std::string Text(const std::string& key) const;
    TReportHeader Header() const { return services_.Header ? services_.Header() : TReportHeader{}; }
    std::string VersionText() const { return services_.VersionText ? services_.VersionText() : std::string(); }
    int ProgramMode() const { return services_.ProgramMode ? services_.ProgramMode() : 0; }
    bool Positioning3D() const { return services_.Positioning3D && services_.Positioning3D(); }
    int FlatnessPageMode() const { return services_.FlatnessPageMode ? services_.FlatnessPageMode() : 3; }
    bool CircularityMode() const { return services_.CircularityMode && services_.CircularityMode(); }
    int StraightnessSelectedCycle() const {
        return services_.StraightnessSelectedCycle ? services_.StraightnessSelectedCycle() : 0;
    }
    const TCykl* CurrentCycles() const { return services_.CurrentCycles ? services_.CurrentCycles() : nullptr; }
    const TCykl* ReportCycles() const { return services_.ReportCycles ? services_.ReportCycles() : nullptr; }
    bool BackwardMeasured() const { return !services_.BackwardMeasured || services_.BackwardMeasured(); }
    const TCykl* StraightnessCycles() const {
        return services_.StraightnessCycles ? services_.StraightnessCycles() : nullptr;
    }
    TProtocolPageData ProtocolData(int axis) const {
        return services_.ProtocolData ? services_.ProtocolData(axis) : TProtocolPageData{};
    }
    TUnitSettings Units() const { return services_.Units ? services_.Units() : TUnitSettings{}; }
    void MeasuringBarReset() const {
        if (services_.MeasuringBarReset) services_.MeasuringBarReset();
    }
    // A new page file name (the private folder's; a fresh one every call).
    std::string NewPageFile();

    // The one preview window (TPodgladForm), while it is open.
    TPodgladForm* PodgladForm = nullptr;

    TChartPagePictures& ChartPictures() { return pictures_; }

private:
    TReportServices services_;
    TChartPagePictures pictures_;
};

// The point table's source: the current cycles on the numbering's axis (the
// side axes from the report cycles); with a flatness-family mode on the
// straightness page from the selected cycle, lines counted from 1.
TTableSource PointTableSource(const TReportContext& context);
// The straightness table's: the deviation cycles the page evaluated (those
// its table page lists). A straightness run's rows run on without headers;
// the flatness family's lines are numbered from 1, every line on the hub,
// the line shown on a line's pages.
TTableSource StraightnessTableSource(const TReportContext& context);
// Whether a page's report carries the straightness table (the deviations
// its table page shows) rather than the point table.
bool ReportTableIsStraightness(int page);

}  // namespace qmx
