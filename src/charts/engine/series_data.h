// The points a series holds of its own, as the bytes of its stream-only
// "Data" property (little-endian):
//
//   flags (1 byte), point count N (int32), then N point records of
//     the non-mandatory value (double)        when flags has kDataXValues
//     the mandatory value (double)            always
//     the stored point colour (uint32)        when flags has kDataColors
//     the label: 255, byte count (int32), bytes   when flags has kDataLabels
//     one double per further value list       always
//     the mark position (34 bytes)            when flags has kDataMarkPositions
//
// The mandatory value is Y, or X for horizontal series. Labels are in the
// ANSI code page; the reader also takes the earlier form of a length byte
// below 255 and that many bytes.
//
// The flags look at every point (earlier versions looked only at the first
// 10001 X values and colours and the first 101 labels, losing later ones);
// their meaning is unchanged, so earlier files read the same. The reader
// checks the point count and label lengths against the bytes left before
// using them; a bad one raises EReadError and the series keeps the points
// read so far, with its point update closed.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/encoding.h"

namespace qmx {

class TChartSeries;
class TStream;

// Flag bits of the first byte.
inline constexpr uint8_t kDataXValues = 1;
inline constexpr uint8_t kDataColors = 2;
inline constexpr uint8_t kDataLabels = 4;
inline constexpr uint8_t kDataMarkPositions = 8;

// A mark's position as the stream stores it: integers signed 32-bit, the two
// flags one byte each, in this order.
struct TStoredMarkPosition {
    int32_t ArrowStartX = 0;
    int32_t ArrowStartY = 0;
    bool ArrowStartFixed = false;
    int32_t ArrowEndX = 0;
    int32_t ArrowEndY = 0;
    bool Custom = false;
    int32_t Height = 0;
    int32_t TopLeftX = 0;
    int32_t TopLeftY = 0;
    int32_t Width = 0;
    bool operator==(const TStoredMarkPosition&) const = default;
};
inline constexpr int kStoredMarkPositionSize = 34;

// The non-mandatory values are not simply 0, 1, 2, ... (and they matter).
bool SeriesNeedsXValues(const TChartSeries& series);
// Some point has a stored colour other than clDefault and the series colour.
bool SeriesHasPointColors(const TChartSeries& series);
// Some point has a non-empty label.
bool SeriesHasPointLabels(const TChartSeries& series);
uint8_t SeriesStoredDataFlags(const TChartSeries& series);

// Not const: writing mark positions may give points their default position.
void WriteSeriesData(TChartSeries& series, TStream& stream, std::string_view codePage = kDefaultAnsiCodePage);
// Clears the series, then adds the stored points in one point update;
// HasOwnPoints is set when the whole data was read.
void ReadSeriesData(TChartSeries& series, TStream& stream, std::string_view codePage = kDefaultAnsiCodePage);

}  // namespace qmx
