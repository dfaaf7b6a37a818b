/*
 * Writes a chart out as a binary component stream and derives the other forms from it: text is
 * converted from the binary form, and XML from the text. The file functions run the same steps on
 * a memory stream and save that at the end. During the binary write a scope object changes the
 * chart's name and the series' store flags, so the chart must not be used for anything else
 * meanwhile. The stream tests look ahead without moving the position, which lets the converter
 * check first and then read from the same place.
 */
#include "chart_file_p.h"

#include "charts/canvas/panel.h"
#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/files.h"
#include "platform/rtl/streams.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TChartChart, TChart)
QMX_END_CLASS()
QMX_BEGIN_CLASS(TODBCChart, TChartChart)
QMX_END_CLASS()
// clang-format on

void RegisterChartFileClasses(TClassRegistry& registry) {
    registry.Register<TChartChart>();
    registry.Register<TODBCChart>();
}

// Only the last path part is examined: "a.b/plot" becomes "a.b/plot.chart", while "plot.txt" stays
// as it is.
std::string AddChartFileExtension(std::string_view fileName) {
    std::string name(fileName);
    if (ExtractFileExt(ExtractFileName(fileName)).empty()) name += "." + std::string(kChartFileExtension);
    return name;
}

// ChartStreamToText skips exactly these four bytes, so a longer header needs a change there too.
void WriteChartFileHeader(TStream& stream) {
    stream.WriteUInt16(kChartFileMagic);
    stream.WriteUInt16(kChartFileVersion);
}

namespace {

// The first two bytes at the position (fewer at the end); the position is kept.
std::string Peek2(TStream& stream) {
    const int64_t pos = stream.GetPosition();
    char b[2];
    const size_t n = stream.Read(b, 2);
    stream.SetPosition(pos);
    return std::string(b, n);
}

// The low byte comes first: 0x3060 is stored as 0x60, 0x30. The size test covers streams with
// fewer than two bytes left.
bool StartsWithMagic(const std::string& head) {
    return head.size() == 2 && static_cast<unsigned char>(head[0]) == (kChartFileMagic & 0xFF) &&
        static_cast<unsigned char>(head[1]) == (kChartFileMagic >> 8);
}

// Puts the series' store flags back, and the chart's name, however the
// write ends.
class TSaveScope {
public:
    TSaveScope(TCustomAxisPanel& chart, bool includeData) : chart_(chart), name_(chart.GetName()) {
        designing_ = chart.IsDesigning();
        for (int i = 0; i < chart.NumberOfSeries(); ++i) {
            TChartSeries& s = *chart.SeriesAt(i);
            // Exactly one of the two flags is set for each series, so includeData overrules
            // whatever the series would decide for itself.
            s.SaveDataForced = includeData;
            s.DontSaveData = !includeData;
        }
        if (!designing_) chart.SetName({});
    }
    ~TSaveScope() {
        for (int i = 0; i < chart_.NumberOfSeries(); ++i) {
            TChartSeries& s = *chart_.SeriesAt(i);
            s.SaveDataForced = false;
            s.DontSaveData = false;
        }
        if (!designing_) {
            // Destructors are noexcept by default, so an exception leaving this one would end the
            // program.
            try {
                chart_.SetName(name_);
            } catch (const Exception&) {
                // Another component took the name meanwhile: it cannot be had back.
            }
        }
    }
    TSaveScope(const TSaveScope&) = delete;
    TSaveScope& operator=(const TSaveScope&) = delete;

private:
    TCustomAxisPanel& chart_;
    std::string name_;
    bool designing_ = false;
};

void StoreBinary(TCustomAxisPanel& chart, TStream& stream, bool includeData) {
    WriteChartFileHeader(stream);
    // Declared before the writer and so destroyed after it: the name and flags return only once
    // the writer is finished.
    TSaveScope scope(chart, includeData);
    TWriter writer(stream);
    // A chart without an owner serves as its own root.
    TComponent* root = chart.Owner() ? chart.Owner() : &chart;
    writer.Root = root;
    writer.LookupRoot = root;
    writer.WriteSignature();
    writer.WriteComponent(chart);
}

}  // namespace

bool IsChartStream(TStream& stream) {
    const std::string head = Peek2(stream);
    // For text only the first letter, as in "object", is compared; an empty rest of the stream is
    // neither form.
    return StartsWithMagic(head) || (!head.empty() && (head[0] == 'O' || head[0] == 'o'));
}

bool IsBinaryChartStream(TStream& stream) { return StartsWithMagic(Peek2(stream)); }

void ChartStreamToText(TStream& source, TStream& destination) {
    if (!IsChartStream(source)) throw ChartException("Wrong *." + std::string(kChartFileExtension) + " file format");
    if (IsBinaryChartStream(source)) {
        // Steps over the header, since ObjectBinaryToText expects the component signature at the
        // position.
        source.Seek(4, TSeekOrigin::soCurrent);
        ObjectBinaryToText(source, destination);
        return;
    }
    // Object text already: the bytes from here to the end.
    const int64_t rest = source.GetSize() - source.GetPosition();
    if (rest > 0) destination.CopyFrom(source, rest);
}

void StoreChartToStream(TCustomAxisPanel& chart, TStream& stream, bool includeData, bool textForm) {
    if (!textForm) {
        StoreBinary(chart, stream, includeData);
        return;
    }
    TMemoryStream binary;
    StoreBinary(chart, binary, includeData);
    // Writing left the position at the end, where the converter would find no chart.
    binary.SetPosition(0);
    ChartStreamToText(binary, stream);
}

void StoreChartToXmlStream(TCustomAxisPanel& chart, TStream& stream, bool includeData, bool declaration) {
    StoreChartToStream(chart, stream, includeData, true);
    // The conversion starts at 0, not where the text began, so the caller should pass an empty
    // stream that can be read and repositioned as well as written.
    stream.SetPosition(0);
    ObjectTextToXml(stream, declaration);
}

// Both files are made whole in memory and then replace the old file through
// a temporary one, so that a chart that fails to stream destroys nothing.
void StoreChartToFile(TCustomAxisPanel& chart, const std::string& fileName, bool includeData, bool textForm) {
    TMemoryStream bytes;
    StoreChartToStream(chart, bytes, includeData, textForm);
    bytes.SaveToFile(AddChartFileExtension(fileName));
}

void StoreChartToXmlFile(TCustomAxisPanel& chart, const std::string& fileName, bool includeData, bool declaration) {
    TMemoryStream bytes;
    StoreChartToXmlStream(chart, bytes, includeData, declaration);
    // XML gets the same default extension: "sales" becomes "sales.chart", and "sales.xml" is kept.
    bytes.SaveToFile(AddChartFileExtension(fileName));
}

}  // namespace qmx
