// The chart editor's series commands as the chart engine carries them out,
// for the tests of what keeps drawing into a chart the operator edited: a
// type change, a deletion, a clone whose source is then deleted, and a type
// change undone by a second one (the editor has no undo).
#pragma once

#include <functional>
#include <vector>

#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"

namespace qmx::test {

struct TEngineSeriesEdit {
    const char* Name;
    // True when the series is gone from its chart afterwards.
    bool Removes;
    std::function<void(TChartSeries*)> Apply;
};

// Another type for the series: a line for a point series, a point series
// for any other.
inline TSeriesClassRef OtherSeriesClass(const TChartSeries& s) {
    return s.InheritsFrom(TPointSeries::StaticClassInfo()) && !s.InheritsFrom(TLineSeries::StaticClassInfo())
        ? &TLineSeries::StaticClassInfo()
        : &TPointSeries::StaticClassInfo();
}

inline std::vector<TEngineSeriesEdit> EngineSeriesEdits() {
    return {
        {"change type", false, [](TChartSeries* s) { ChangeSeriesClass(s, OtherSeriesClass(*s)); }},
        {"delete", true, [](TChartSeries* s) { delete s; }},
        {"clone, then delete the cloned series", true,
         [](TChartSeries* s) {
             CloneChartSeries(*s);
             delete s;
         }},
        {"change type and back", false,
         [](TChartSeries* s) {
             const TClassInfo& own = s->ClassInfo();
             ChangeSeriesClass(s, OtherSeriesClass(*s));
             ChangeSeriesClass(s, &own);
         }},
    };
}

}  // namespace qmx::test
