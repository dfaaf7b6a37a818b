// The native chart file: a chart with all its properties, its series and
// optionally their points, as the component stream after a four-byte header
// (60 30 57 01), and its two readable forms, the object text and XML.
//
//   offset 0  UInt16 0x3060   the chart file's identifier
//          2  UInt16 0x0157   format version (written, never checked)
//          4  "TPF0" and the chart as root component of the stream
//
// The root object carries no name (unless the chart is being designed); the
// chart has its name again after every save, failed ones included (earlier
// versions left it nameless after a failed write). Nothing reads a chart
// file back into a chart. Window thread only.
#pragma once

#include <string>
#include <string_view>

#include "charts/engine/chart.h"

namespace qmx {

class TCustomAxisPanel;
class TStream;
class TClassRegistry;

inline constexpr std::string_view kChartFileExtension = "chart";
inline constexpr uint16_t kChartFileMagic = 0x3060;
inline constexpr uint16_t kChartFileVersion = 0x0157;

// Chart class names earlier versions stored; both are plain charts.
class TChartChart : public TChart {
    QMX_DECLARE_CLASS(TChartChart)
public:
    explicit TChartChart(TComponent* owner) : TChart(owner) {}
};
class TODBCChart : public TChartChart {
    QMX_DECLARE_CLASS(TODBCChart)
public:
    explicit TODBCChart(TComponent* owner) : TChartChart(owner) {}
};
// Registers both into the registry of the engine context, so that a reader
// creates charts stored under those names.
void RegisterChartFileClasses(TClassRegistry& registry);

// The name unchanged when it has an extension, else with ".chart".
std::string AddChartFileExtension(std::string_view fileName);
void WriteChartFileHeader(TStream& stream);
// At the stream's position: the identifier, or object text (first byte 'O'
// or 'o'). The position is kept.
bool IsChartStream(TStream& stream);
// At the stream's position: the identifier. The position is kept.
bool IsBinaryChartStream(TStream& stream);
// A chart stream from its position into object text; object text is copied
// as it is (the bytes from the position to the end). ChartException "Wrong
// *.chart file format" for anything else; EReadError for a damaged stream.
void ChartStreamToText(TStream& source, TStream& destination);

// The chart in binary form, or in object text. Every series writes its
// "Data" when includeData, none does otherwise. Stream and writer failures
// pass to the caller; the series' store flags are clear and the chart's
// name is back on every path.
void StoreChartToStream(TCustomAxisPanel& chart, TStream& stream, bool includeData, bool textForm);
// The object text, then the stream from position 0 turned into XML in place
// (UTF-16LE after its byte-order mark, the declaration first when asked).
void StoreChartToXmlStream(TCustomAxisPanel& chart, TStream& stream, bool includeData, bool declaration);
// AddChartFileExtension; the chart is stored into memory and then replaces
// the file through a temporary one. On any failure the error passes on and
// an existing file stays as it was. EFCreateError when it cannot be made.
void StoreChartToFile(TCustomAxisPanel& chart, const std::string& fileName, bool includeData, bool textForm);
void StoreChartToXmlFile(TCustomAxisPanel& chart, const std::string& fileName, bool includeData, bool declaration);

}  // namespace qmx
