// Every series and function type of the gallery against the editor's
// registry: the editor form a type names opens in the series page's
// "Format" tab (or is a form the function page can embed), and the only
// names without a form are the ones the editor lists as such. A series type
// added with a new editor name and no registered form fails here.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "charts/editor/chart_editor.h"
#include "charts/editor/chart_list_box.h"
#include "charts/editor/editor_lookup_p.h"
#include "charts/editor/plot3d_page.h"
#include "charts/editor/series_page_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/functions.h"
#include "charts/engine/series.h"
#include "charts/series/further_series.h"
#include "editor_test_contexts.h"
#include "platform/controls/forms.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

struct EditorLookupTest : ::testing::Test, test::TEditorContexts {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    EditorLookupTest() {
        RegisterChartTypes(engine);
        RegisterEditorPages(registry);
        form = new TForm(&app);
        chart = new TChart(form);
        chart->SetName("Chart1");
    }
    // The editor form the series page embeds in "Format" for the series.
    TEditorForm* OpenFormat(TChartSeries& series, bool& formatShown) {
        if (!dialog) {
            dialog = std::make_unique<TChartEditForm>(nullptr, &context);
            dialog->SetChart(chart);
            dialog->Show();
        }
        dialog->LBSeries->SelectSeries(&series);
        dialog->MainPage->SetActivePage(dialog->TabSeries);
        dialog->OpenSeriesPage();
        auto* page = dynamic_cast<TFormPlotSeries*>(dialog->PageOf(dialog->TabSeries));
        if (!page) return nullptr;
        EXPECT_EQ(page->CurrentSeries, &series);
        formatShown = page->TheTabSheet->GetTabVisible();
        for (int i = 0; i < page->TheTabSheet->ControlCount(); ++i)
            if (auto* e = dynamic_cast<TEditorForm*>(page->TheTabSheet->Controls(i))) return e;
        return nullptr;
    }

    TForm* form;
    TChart* chart;
    std::unique_ptr<TChartEditForm> dialog;
};

TEST_F(EditorLookupTest, EverySeriesTypeOpensTheEditorItNames) {
    const TPlotSeriesTypes& types = engine.SeriesTypes();
    ASSERT_GT(types.Count(), 0);
    std::set<const TClassInfo*> walked;
    int opened = 0;
    for (int i = 0; i < types.Count(); ++i) {
        const TSeriesClassRef cls = types.GetType(i).SeriesClassRef;
        if (!cls || !walked.insert(cls).second) continue;
        SCOPED_TRACE(cls->Name());
        std::unique_ptr<TObject> made(cls->CreateInstance(form));
        auto* series = dynamic_cast<TChartSeries*>(made.get());
        ASSERT_NE(series, nullptr);
        made.release();
        series->SetName("Walked" + std::to_string(i));
        chart->AttachSeries(*series);
        const std::string name = series->EditorClassName();
        bool formatShown = false;
        TEditorForm* editor = OpenFormat(*series, formatShown);
        if (name.empty() || EditorNameWithoutForm(name)) {
            // Listed as without a form: none may be registered, no tab shows.
            EXPECT_EQ(FindEditorForm(registry, name), nullptr) << name << " is registered: drop it from the list";
            EXPECT_FALSE(formatShown);
            EXPECT_EQ(editor, nullptr);
        } else {
            ASSERT_NE(FindEditorForm(registry, name), nullptr) << "no editor form registered as " << name;
            EXPECT_TRUE(formatShown);
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(&editor->ClassInfo(), FindEditorForm(registry, name));
            EXPECT_EQ(editor->EditedObject, series);
            ++opened;
        }
    }
    EXPECT_GT(opened, 10);
}

TEST_F(EditorLookupTest, EveryFunctionTypeNamesAnEditorFormOrOneListedWithout) {
    const TPlotSeriesTypes& types = engine.SeriesTypes();
    std::set<const TClassInfo*> walked;
    for (int i = 0; i < types.Count(); ++i) {
        const TFunctionClassRef fc = types.GetType(i).FunctionClassRef;
        if (!fc || !walked.insert(&fc->Info()).second) continue;
        SCOPED_TRACE(fc->Info().Name());
        std::unique_ptr<TObject> probe(fc->Info().CreateInstance(nullptr));
        auto* f = dynamic_cast<TPlotFunction*>(probe.get());
        ASSERT_NE(f, nullptr);
        const std::string name = f->EditorClassName();
        if (EditorNameWithoutForm(name)) {
            EXPECT_EQ(FindEditorForm(registry, name), nullptr) << name << " is registered: drop it from the list";
            continue;
        }
        const TClassInfo* editorClass = FindEditorForm(registry, name);
        ASSERT_NE(editorClass, nullptr) << "no editor form registered as " << name;
        std::unique_ptr<TObject> editor(registry.CreateInstance(name, form));
        EXPECT_NE(dynamic_cast<TEditorForm*>(editor.get()), nullptr);
    }
    EXPECT_GT(walked.size(), 5u);
}

}  // namespace
}  // namespace qmx
