// The point values of one series, or of every series of a chart side by
// side, as delimited text, XML, an HTML table or a BIFF spreadsheet file.
// Each exporter is made for one export and reads the chart when asked; the
// chart and the series belong to the caller and must outlive the call.
//
// Exporting every series, the X, colour and label columns appear when any
// series needs them (earlier versions looked only at the first series with
// points and silently left out a later series' own X values, colours and
// labels). Texts from the chart (titles, labels, value list names) are
// escaped in XML and HTML. The spreadsheet is built in memory and refused
// before anything is written when it would not fit the format's 16-bit rows
// or 256 columns. Window thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "charts/canvas/panel.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

class TChartSeries;
class TCustomAxisPanel;
class TPlotSeriesTypes;
class TStream;

// The byte form of exported text ("&Encoding:" of the export dialog).
// Default is the ANSI code page (TSeriesData::CodePage).
enum class TExportEncoding { Default, Ascii, Utf16BE, Utf16LE, Utf7, Utf8 };

// The preamble of an encoding: EF BB BF, FF FE, FE FF; none for the others.
std::string ExportEncodingPreamble(TExportEncoding encoding);
// The bytes of UTF-8 text in the encoding (no preamble). Characters ASCII or
// the code page cannot hold become '?'.
std::string EncodeExportText(std::string_view utf8, TExportEncoding encoding,
                             std::string_view codePage = kDefaultAnsiCodePage);
// "#RRGGBB" of a colour's RGB value (system colours resolved).
std::string ColorToHtmlHex(int32_t color);

// Flag bits of an export (as the series' "Data" flags).
inline constexpr uint8_t kExportXValues = 1;
inline constexpr uint8_t kExportColors = 2;
inline constexpr uint8_t kExportLabels = 4;

class TSeriesData : public TPlotExportData {
    QMX_DECLARE_CLASS(TSeriesData)
public:
    // series nullptr: every series of chart. chart may be nullptr with a
    // series.
    TSeriesData(TCustomAxisPanel* chart, TChartSeries* series);

    bool IncludeColors = false;
    bool IncludeIndex = false;
    bool IncludeHeader = false;
    bool IncludeLabels = true;
    bool UseSeriesFormat = false;
    // FormatFloat mask when UseSeriesFormat is off; empty: FloatToStr.
    std::string ValueFormat;
    // Byte form of SaveToStream.
    TExportEncoding OutputEncoding = TExportEncoding::Default;
    // The ANSI code page of Default (and of spreadsheet labels).
    std::string CodePage{kDefaultAnsiCodePage};
    // Decimal separator, date and time formats of numbers and dates.
    TFormatSettings FormatSettings = LocaleFormatSettings();
    // The gallery's type names (XML "type"); none: the class names.
    const TPlotSeriesTypes* SeriesTypes = nullptr;

    TCustomAxisPanel* Chart() const { return chart_; }
    TChartSeries* Series() const { return series_; }

    // The whole export as UTF-8 text: one PointText line (CR LF) per row.
    virtual std::string AsText();
    std::string ExportText() override { return AsText(); }
    // Sets Flags() for this export.
    virtual void ComputeDataFlags();
    // One row's text; empty here.
    virtual std::string PointText(int index);
    // Preamble of OutputEncoding, then AsText in it.
    void SaveToStream(TStream& stream) override;

    uint8_t Flags() const { return flags_; }
    // The series' point count, or the largest point count of the chart's
    // series (0 without chart).
    int RowCount() const;
    // The value as text: the series' ValueFormat under UseSeriesFormat
    // (with a series at hand), else ValueFormat.
    std::string ValueText(const TChartSeries* series, double value) const;
    // The same appended to out.
    void AppendValueText(std::string& out, const TChartSeries* series, double value) const;

protected:
    // The exported series in chart order: the one series, or every series.
    int ExportedCount() const;
    TChartSeries& Exported(int index) const;

    uint8_t flags_ = 0;

private:
    TCustomAxisPanel* chart_;
    TChartSeries* series_;
};

class TSeriesDataText : public TSeriesData {
    QMX_DECLARE_CLASS(TSeriesDataText)
public:
    TSeriesDataText(TCustomAxisPanel* chart, TChartSeries* series) : TSeriesData(chart, series) {}
    char16_t TextDelimiter = u'\t';
    std::string TextQuotes;

    std::string AsText() override;
    std::string PointText(int index) override;

private:
    std::string Header() const;
    void AppendPoint(std::string& line, int index) const;
    std::string delimiter_;  // TextDelimiter as UTF-8, for the rows
};

class TSeriesDataXML : public TSeriesData {
    QMX_DECLARE_CLASS(TSeriesDataXML)
public:
    // IncludeHeader on; Encoding the XML encoding name of the locale.
    TSeriesDataXML(TCustomAxisPanel* chart, TChartSeries* series);
    // The declaration's encoding name. With OutputEncoding Default the
    // file's bytes follow it (characters the encoding lacks become
    // character references); otherwise the declaration names
    // OutputEncoding, so that it always tells the bytes.
    std::string Encoding;

    // The declaration here names Encoding.
    std::string AsText() override;
    void SaveToStream(TStream& stream) override;

private:
    std::string Build(const std::string& declaredEncoding, bool declaration);
    std::string SeriesElement(TChartSeries& series);
};

class TSeriesDataHTML : public TSeriesData {
    QMX_DECLARE_CLASS(TSeriesDataHTML)
public:
    using TSeriesData::TSeriesData;
    std::string AsText() override;
    std::string PointText(int index) override;
};

// Largest rows (header included) and columns of a spreadsheet.
inline constexpr int kXlsMaxRows = 65535;
inline constexpr int kXlsMaxColumns = 256;

class TSeriesDataXLS : public TSeriesData {
    QMX_DECLARE_CLASS(TSeriesDataXLS)
public:
    using TSeriesData::TSeriesData;
    // The BIFF records. ChartException, before anything is written, when
    // the rows or columns do not fit.
    void SaveToStream(TStream& stream) override;
    // The records as bytes (the same checks).
    std::string Records();
};

}  // namespace qmx
