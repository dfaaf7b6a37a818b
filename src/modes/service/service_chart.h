// The service page's chart tab without the window: the periodic read-out of
// the head converter's channels and the five series of its chart.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/frame_parser.h"

namespace qmx {

// The read-out request: group 0xAD, command 1, p1 = 1, p2 = 0.
inline constexpr int kReadoutGroup = 0xAD;
inline constexpr int kReadoutCommand = 1;
// "Odstęp [x100ms]" and "Ilość punktów" ranges and defaults.
inline constexpr double kReadoutIntervalMin = 2, kReadoutIntervalMax = 100, kReadoutIntervalDefault = 2;
inline constexpr double kChartPointsMin = 10, kChartPointsMax = 200, kChartPointsDefault = 100;
inline constexpr int kServiceChartSeries = 5;

// What one reply 1 shows: the four channels and the fifth value (each
// appended to its series), the state index and the three parameters.
struct TConverterReadoutView {
    std::array<uint32_t, kServiceChartSeries> Values{};
    int32_t StateIndex = 0;
    int32_t ParameterZ = 0;
    int32_t ParameterK1 = 0;
    // Shown in the frame group's ZNRLabel; empty for a first-line head.
    std::string ThirdParameter;
};

// Reads the state bytes 11..14 in the order the head line gives them: a
// second-line head sends byte 13, u16(11,12) and bit 0 of byte 11, a first-
// line head u16(11,12), bit 0 of byte 12 and bit 1 of byte 13; byte 14 in
// both. In that order they are the fifth value, z and k1; byte 14 is the
// state index. A second-line head's first reading is also its third
// parameter.
TConverterReadoutView ConverterReadoutView(const TConverterReadout& readout);

// The state text: the item of the converter state list at the index, empty
// for an index the list does not hold.
std::string ConverterStateText(const std::vector<std::string>& stateItems, int32_t index);

class TServiceChart {
public:
    // SerwisWykresTimer, every 100 ms: counts only while page 12 is shown and
    // "Wyświetlaj wykres" is checked; true when the read-out is to be queued
    // (every round(interval) ticks), the count then restarts.
    bool TimerTick(int page, bool showChart, double interval);
    // Whether a tick would count: the timer needs to run only then.
    static bool Counting(int page, bool showChart);
    int32_t ChartTickCount = 0;

    // Appends the five values (x = point index); when the first series then
    // holds more than round(points) points, the first point of every series
    // goes and the rest are renumbered from 0. At most one goes per read-out,
    // so lowering the count never shortens the series.
    void AddReadout(const std::array<uint32_t, kServiceChartSeries>& values, double points);
    const std::vector<double>& Series(int k) const { return series_[static_cast<size_t>(k)]; }
    // The x of point i is i.
    size_t PointCount() const { return series_[0].size(); }
    // True when the last AddReadout removed a point (the window renumbers).
    bool LastRemoved() const { return lastRemoved_; }
    void Clear();

private:
    std::array<std::vector<double>, kServiceChartSeries> series_;
    bool lastRemoved_ = false;
};

}  // namespace qmx
