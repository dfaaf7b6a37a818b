/*
 * Turns converter read-outs into the service page's chart data: TimerTick says when one is due,
 * ConverterReadoutView unpacks a reply into five values, and AddReadout appends them to series
 * that grow and shrink together.
 */
#include "modes/service/service_chart.h"

#include <cmath>

#include "core/main_pages.h"

namespace qmx {

TConverterReadoutView ConverterReadoutView(const TConverterReadout& r) {
    TConverterReadoutView v;
    for (size_t k = 0; k < 4; ++k) v.Values[k] = r.Channels[k];
    const std::array<uint8_t, 4>& b = r.StateBytes;  // bytes 11..14
    const uint32_t u16 = static_cast<uint32_t>(b[0]) << 8 | b[1];
    // For bytes 1, 2, 3, 4 u16 is 258: a second-line head gives fifth value 3, z 258 and k1 1, a
    // first-line head 258, 0 and 1.
    if (r.ZnrHead) {
        v.Values[4] = b[2];
        v.ParameterZ = static_cast<int32_t>(u16);
        v.ParameterK1 = b[0] & 1;
        v.ThirdParameter = std::to_string(b[2]);
    } else {
        v.Values[4] = u16;
        v.ParameterZ = b[1] & 1;
        v.ParameterK1 = (b[2] >> 1) & 1;
    }
    v.StateIndex = b[3];
    return v;
}

std::string ConverterStateText(const std::vector<std::string>& items, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= items.size()) return {};
    return items[static_cast<size_t>(index)];
}

bool TServiceChart::Counting(int page, bool showChart) { return page == pgService && showChart; }

bool TServiceChart::TimerTick(int page, bool showChart, double interval) {
    if (!Counting(page, showChart)) return false;
    ++ChartTickCount;
    // An interval of 2 returns true on the second tick. If the interval is lowered below the
    // count, the next tick is already due.
    if (ChartTickCount < static_cast<int32_t>(std::lround(interval))) return false;
    ChartTickCount = 0;
    return true;
}

void TServiceChart::AddReadout(const std::array<uint32_t, kServiceChartSeries>& values, double points) {
    for (size_t k = 0; k < series_.size(); ++k) series_[k].push_back(values[k]);
    lastRemoved_ = static_cast<long>(series_[0].size()) > std::lround(points);
    if (lastRemoved_)
        for (auto& s : series_) s.erase(s.begin());
}

void TServiceChart::Clear() {
    for (auto& s : series_) s.clear();
    lastRemoved_ = false;
}

}  // namespace qmx
