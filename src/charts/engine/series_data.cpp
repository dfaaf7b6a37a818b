/*
 * Saves the points a series owns to a stream and reads them back. Writing first scans the points
 * to decide which optional fields are needed, puts that choice and the count in a header, then
 * writes one record after another with the same fields in each. Reading clears the series, checks
 * the count against the bytes left, and adds the points one by one inside a single point update.
 * Nothing in a record marks its fields, so writer, reader and the minimum size calculation must
 * agree on fields, order and widths. A bad count or long label length ends the read with
 * EReadError.
 */
#include "charts/engine/series.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "charts/engine/labels_list_p.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"

namespace qmx {

namespace {

constexpr uint8_t kLongLabel = 255;

[[noreturn]] void BadData() { throw EReadError("Invalid series data"); }

// The bytes every point record takes at least (a label at least its length
// byte), so a count can be checked before anything is read.
int64_t MinimumRecordSize(uint8_t flags, int furtherLists) {
    // The mandatory value plus one double per further list; the flags add the rest. With X values,
    // labels and one further list a record takes at least 16 + 8 + 1 = 25 bytes.
    int64_t size = 8 + 8 * static_cast<int64_t>(furtherLists);
    if (flags & kDataXValues) size += 8;
    if (flags & kDataColors) size += 4;
    if (flags & kDataLabels) size += 1;
    if (flags & kDataMarkPositions) size += kStoredMarkPositionSize;
    return size;
}

std::string ReadLabel(TStream& stream, std::string_view codePage) {
    const uint8_t first = stream.ReadUInt8();
    int64_t length = first;
    // A first byte of 3 is itself the length; 255 means an int32 length follows. That length is
    // checked before ReadBytes, so a damaged one cannot ask for more than the stream holds.
    if (first == kLongLabel) {
        length = stream.ReadInt32();
        if (length < 0 || length > stream.Remaining()) BadData();
    }
    return AnsiToUtf8(stream.ReadBytes(static_cast<size_t>(length)), codePage);
}

// Eight int32 and two flag bytes make the 34 of kStoredMarkPositionSize. A change here has to be
// made in ReadMarkPosition and that constant too, or the records after it are read from the wrong
// place.
void WriteMarkPosition(TStream& s, const TStoredMarkPosition& p) {
    s.WriteInt32(p.ArrowStartX);
    s.WriteInt32(p.ArrowStartY);
    s.WriteUInt8(p.ArrowStartFixed ? 1 : 0);
    s.WriteInt32(p.ArrowEndX);
    s.WriteInt32(p.ArrowEndY);
    s.WriteUInt8(p.Custom ? 1 : 0);
    s.WriteInt32(p.Height);
    s.WriteInt32(p.TopLeftX);
    s.WriteInt32(p.TopLeftY);
    s.WriteInt32(p.Width);
}

TStoredMarkPosition ReadMarkPosition(TStream& s) {
    TStoredMarkPosition p;
    p.ArrowStartX = s.ReadInt32();
    p.ArrowStartY = s.ReadInt32();
    p.ArrowStartFixed = s.ReadUInt8() != 0;
    p.ArrowEndX = s.ReadInt32();
    p.ArrowEndY = s.ReadInt32();
    p.Custom = s.ReadUInt8() != 0;
    p.Height = s.ReadInt32();
    p.TopLeftX = s.ReadInt32();
    p.TopLeftY = s.ReadInt32();
    p.Width = s.ReadInt32();
    return p;
}

// Closes the point update however reading ends.
class TPointUpdate {
public:
    explicit TPointUpdate(TChartSeries& s) : s_(s) { s_.BeginPointUpdate(); }
    ~TPointUpdate() { s_.EndPointUpdate(); }
    TPointUpdate(const TPointUpdate&) = delete;
    TPointUpdate& operator=(const TPointUpdate&) = delete;

private:
    TChartSeries& s_;
};

}  // namespace

// Values 0, 1, 2 need no storing, since the reader puts the point's index in their place; 0, 1, 3
// do.
bool SeriesNeedsXValues(const TChartSeries& series) {
    if (!series.XValuesMatter) return false;
    const auto values = series.OtherValueList().Values();
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] != static_cast<double>(i)) return true;
    return false;
}

// Points stored in the series' own colour do not count. If no point differs, the colours are left
// out and all points come back as clDefault.
bool SeriesHasPointColors(const TChartSeries& series) {
    if (!series.HasColorList()) return false;
    const TColor own = series.GetSeriesColor();
    for (int i = 0; i < series.PointCount(); ++i) {
        const TColor c = series.GetStoredPointColor(i);
        if (c != clDefault && c != own) return true;
    }
    return false;
}

bool SeriesHasPointLabels(const TChartSeries& series) {
    const TLabelsList& labels = series.Labels();
    if (labels.Empty()) return false;
    // The label list and the points may differ in number; labels beyond the last point are not
    // stored and so do not count.
    const int reach = std::min(labels.Count(), series.PointCount());
    for (int i = 0; i < reach; ++i)
        if (!labels.GetLabel(i).empty()) return true;
    return false;
}

uint8_t SeriesStoredDataFlags(const TChartSeries& series) {
    uint8_t flags = 0;
    if (SeriesNeedsXValues(series)) flags |= kDataXValues;
    if (SeriesHasPointColors(series)) flags |= kDataColors;
    if (SeriesHasPointLabels(series)) flags |= kDataLabels;
    if (series.HasCustomMarkPositions()) flags |= kDataMarkPositions;
    return flags;
}

void WriteSeriesData(TChartSeries& series, TStream& stream, std::string_view codePage) {
    // Taken once and used for the header and every record, so the records cannot drift from what
    // the header promises.
    const uint8_t flags = SeriesStoredDataFlags(series);
    const int count = series.PointCount();
    const auto other = series.OtherValueList().Values();
    const auto mandatory = series.MandatoryList().Values();
    const TChartValueLists& lists = series.AllValueLists();
    stream.WriteUInt8(flags);
    stream.WriteInt32(count);
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<size_t>(i);
        if (flags & kDataXValues) stream.WriteDouble(other[at]);
        stream.WriteDouble(mandatory[at]);
        if (flags & kDataColors) stream.WriteUInt32(series.GetStoredPointColor(i));
        if (flags & kDataLabels) {
            // The length written is that of the converted text, which can differ from the UTF-8
            // one: an accented letter of two bytes may become one. Labels of any length, empty
            // ones included, take the long form.
            const std::string text = Utf8ToAnsi(series.GetPointLabel(i), codePage);
            stream.WriteUInt8(kLongLabel);
            stream.WriteInt32(static_cast<int32_t>(text.size()));
            stream.WriteBytes(text);
        }
        // Lists 0 and 1 are the X and Y pair already written, so the further lists start at 2.
        for (int l = 2; l < lists.Count(); ++l) stream.WriteDouble(lists[l].Values()[at]);
        if (flags & kDataMarkPositions) WriteMarkPosition(stream, series.StoredMarkPosition(i));
    }
}

void ReadSeriesData(TChartSeries& series, TStream& stream, std::string_view codePage) {
    series.ClearPoints();
    {
        // Opened before the header is read, so every failure announces the
        // data once, as the end of a whole read does.
        TPointUpdate update(series);
        const uint8_t flags = stream.ReadUInt8();
        const int32_t count = stream.ReadInt32();
        const bool horizontal = !series.YIsMandatory();
        const TChartValueLists& lists = series.AllValueLists();
        const int listCount = lists.Count();
        // The size is a 64-bit value, so the product is too: 2,000,000,000 points of 8 bytes do
        // not wrap around and slip under the limit.
        if (count < 0 || count * MinimumRecordSize(flags, listCount - 2) > stream.Remaining()) BadData();
        for (int i = 0; i < count; ++i) {
            double first = (flags & kDataXValues) ? stream.ReadDouble() : static_cast<double>(i);
            double second = stream.ReadDouble();
            // The stream has the non-mandatory value first, while AddPointXY takes X first. In a
            // horizontal series a record of 3 and 7 becomes X = 7, Y = 3.
            if (horizontal) std::swap(first, second);
            const TColor color = (flags & kDataColors) ? stream.ReadUInt32() : clDefault;
            const std::string label = (flags & kDataLabels) ? ReadLabel(stream, codePage) : std::string();
            // AddPointXY has no arguments for the further lists, so their values are left in
            // PendingValue before the call.
            for (int l = 2; l < listCount; ++l) lists[l].PendingValue = stream.ReadDouble();
            series.AddPointXY(first, second, label, color);
            // A point OnBeforeAdd refused still has its position read and kept.
            if (flags & kDataMarkPositions) series.AppendMarkPosition(ReadMarkPosition(stream));
        }
    }
    // Reached only after the update has closed normally; an exception above skips it.
    series.HasOwnPoints = true;
}

}  // namespace qmx
