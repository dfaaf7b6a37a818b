// The chart editor's series commands as the operator gives them in its
// series list: change a series' type, delete it, clone it and then delete
// the cloned series, change its type and back again. Each runs on the editor's
// own list box (TChartListBox) over the page's chart; the type change takes
// the class the gallery would hand back and replaces the series as the
// gallery does.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "charts/editor/chart_editor.h"
#include "charts/editor/chart_list_box.h"
#include "charts/editor/editor_context.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "test_util/engine_series_edits.h"

namespace qmx::test {

struct TSeriesEdit {
    const char* Name;
    // True when the series is gone from the chart afterwards.
    bool Removes;
    std::function<void(TChartListBox& list, TChartSeries& series)> Apply;
};

// The series alone selected, as a click on its row leaves the list.
inline void SelectOnly(TChartListBox& list, TChartSeries& series) {
    for (int i = 0; i < list.Count(); ++i) list.SetSelected(i, false);
    list.SelectSeries(&series);
}

inline void ChangeTypeInList(TChartListBox& list, TChartSeries& series, TSeriesClassRef cls) {
    SelectOnly(list, series);
    list.Context->ChangeSeriesGalleryHook = [cls](TComponent*, TChartSeries*& s) -> TSeriesClassRef {
        auto* chart = dynamic_cast<TCustomAxisPanel*>(s->ParentChart());
        TChartSeries& made = CreateNewSeries(s->Owner(), chart, cls);
        ReplaceSeries(s, made);
        return cls;
    };
    list.ChangeTypeSeries();
}

inline std::vector<TSeriesEdit> SeriesEdits() {
    return {
        {"change type", false,
         [](TChartListBox& list, TChartSeries& s) { ChangeTypeInList(list, s, OtherSeriesClass(s)); }},
        {"delete", true,
         [](TChartListBox& list, TChartSeries& s) {
             SelectOnly(list, s);
             list.DeleteSeries();
         }},
        {"clone, then delete the cloned series", true,
         [](TChartListBox& list, TChartSeries& s) {
             SelectOnly(list, s);
             list.CloneSeries();
             SelectOnly(list, s);
             list.DeleteSeries();
         }},
        {"change type and back", false,
         [](TChartListBox& list, TChartSeries& s) {
             const TClassInfo& own = s.ClassInfo();
             const std::string name = s.GetName();
             ChangeTypeInList(list, s, OtherSeriesClass(s));
             auto* chart = dynamic_cast<TCustomAxisPanel*>(list.GetChart());
             for (TChartSeries* now : chart->SeriesList())
                 if (now->GetName() == name) {
                     ChangeTypeInList(list, *now, &own);
                     break;
                 }
         }},
    };
}

// Runs edit on each named series of chart through an editor series list of
// its own (context: the program's editor context).
inline void EditSeries(TCustomChart& chart, const TChartEditorContext& context, const TSeriesEdit& edit,
                       const std::vector<std::string>& names) {
    TChartEditorContext own = context;
    TChartListBox list(nullptr);
    list.Context = &own;
    list.AskDelete = false;
    list.SetChart(&chart);
    for (const std::string& name : names)
        for (TChartSeries* s : chart.SeriesList())
            if (s->GetName() == name) {
                edit.Apply(list, *s);
                break;
            }
    list.SetChart(nullptr);
}

// The series of chart by name; nullptr when none.
inline TChartSeries* SeriesNamed(const TCustomAxisPanel& chart, const std::string& name) {
    for (TChartSeries* s : chart.SeriesList())
        if (s->GetName() == name) return s;
    return nullptr;
}

}  // namespace qmx::test
