// Readings of the linear readout streamed into a spreadsheet, one row per
// trigger: a new sheet with a header and a title row, then a row with the
// reading, the time and the environment values for each call.
//
// Window-free and window-thread only. The sheet is written through an
// ISpreadsheetSink (the office backend, or a recorder in tests) and the
// values come from an IReadoutSource (the readout page). The application owns
// one TSpreadsheetExport; its target (the sink rows go to) stays until the
// next successful start.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/rtl/sysutils.h"

namespace qmx {

// One spreadsheet application reached by automation. Rows and columns count
// from 0. Every call returns false when the application failed or is gone.
class ISpreadsheetSink {
public:
    virtual ~ISpreadsheetSink() = default;
    // Reaches the running application or starts one, and opens a new
    // document (for a workbook: with one worksheet).
    virtual bool Open() = 0;
    // Sheets of the document Open made; negative on failure.
    virtual int SheetCount() = 0;
    virtual bool InsertSheet(const std::string& name, int position) = 0;
    virtual bool RemoveSheet(int index) = 0;
    // Renames the active sheet of the new document.
    virtual bool NameActiveSheet(const std::string& name) = 0;
    // Makes the sheet of that name the one cells are written to.
    virtual bool UseSheet(const std::string& name) = 0;
    // Writes text into a cell; text is never taken as a formula.
    virtual bool SetCellText(int column, int row, const std::string& text) = 0;
    virtual bool ShowApplication() = 0;
};

// The seven environment labels of the readout page, in column order.
enum class TReadoutLabel { Humidity, Pressure, AirTemperature, MaterialTemperature, T1, T2, T3 };
inline constexpr int kReadoutLabelCount = 7;

// What a row reads from the readout page.
class IReadoutSource {
public:
    virtual ~IReadoutSource() = default;
    // 0 distance, 1 3D distance, 2 velocity, 3 angle, 4 Wollaston.
    virtual int MeasurementKind() const = 0;
    virtual double DisplayValue() const = 0;
    virtual int DisplayPrecision() const = 0;
    // The unit the display shows its value in (a Wollaston reading in the
    // Wollaston unit, not the distance unit).
    virtual std::string ReadingUnitSuffix() const = 0;
    virtual std::string PressureUnitSuffix() const = 0;
    virtual std::string TemperatureUnitSuffix() const = 0;
    virtual std::string LabelText(TReadoutLabel label) const = 0;
    // A head of the ZNR line.
    virtual bool ZnrHead() const = 0;
    virtual TDateTime Now() const = 0;
};

using TLanguageLookup = std::function<std::string(std::string_view key)>;

inline constexpr std::string_view kExcelProgId = "Excel.Application";
inline constexpr std::string_view kCalcProgId = "com.sun.star.ServiceManager";
// The names the readout page fills into "ErrOleStart" and "ErrOleDod".
inline constexpr std::string_view kExcelAppName = "Excel";
inline constexpr std::string_view kCalcAppName = "Calc (OpenOffice)";

// Where the office suite's pieces are looked for.
struct TOfficeInstallation {
    std::string OfficeProgram = "/usr/lib/libreoffice/program/soffice";
    std::string Python = "/usr/bin/python3";
    std::string UnoModule = "/usr/lib/python3/dist-packages/uno.py";
};

// Whether the application behind a program identifier can be reached here:
// never the workbook application; the office suite when its program, the
// system Python and its automation module are present.
bool IsOleServerInstalled(std::string_view progId, const TOfficeInstallation& office = {});

// An environment cell: the label's value part (the text before its unit, or
// all of it when it does not begin with a number, as "--"), a blank and the
// unit. "100%" gives "100 %", "-10.00 °C" with "°C" gives "-10.00 °C".
std::string EnvironmentCellText(std::string_view labelText, std::string_view unit);

// "ErrOleStart" or "ErrOleDod" filled with the application's name.
std::string OleErrorText(const TLanguageLookup& language, std::string_view key, std::string_view appName);

class TSpreadsheetExport {
public:
    // The sinks outlive the export; either may be null when the application
    // is not available. fs gives the short date and long time formats.
    TSpreadsheetExport(ISpreadsheetSink* excel, ISpreadsheetSink* calc, const IReadoutSource& source,
                       TLanguageLookup language, const TFormatSettings& fs);

    bool StartExcelExport();
    bool StartCalcExport();
    bool AddExcelRow();
    bool AddCalcRow();

    int OleRowCounter = 0;
    ISpreadsheetSink* Target() const { return target_; }

    // The cell texts of the header (rows 1..3 of column 1) and the title row.
    std::array<std::string, 3> HeaderTexts(bool forExcel) const;
    std::array<std::string, 10> TitleTexts() const;
    // The cells of the next data row (the counter not yet incremented).
    std::array<std::string, 10> RowTexts(bool forCalc) const;
    std::string SheetName(bool forExcel) const;

private:
    bool WriteHeader(ISpreadsheetSink& sink, bool forExcel);
    bool AddRow(ISpreadsheetSink* sink, bool forCalc);

    ISpreadsheetSink* excel_;
    ISpreadsheetSink* calc_;
    const IReadoutSource& source_;
    TLanguageLookup language_;
    const TFormatSettings& fs_;
    ISpreadsheetSink* target_ = nullptr;
};

}  // namespace qmx
