// What the series editor tests share: a stand-in for the series page (a
// shown form with the page's four tabs that embeds the editor a series
// names, found in the class registry), and a spy that reads every
// published property of an object through the property tables, so a test
// sees which properties an action wrote.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "charts/editor/editor_context.h"
#include "charts/editor/plot3d_page.h"
#include "charts/editor/series_editors/series_editor_tabs_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/series/further_series.h"
#include "editor_test_contexts.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/typinfo.h"
#include "test_util/gui_test_env.h"

namespace qmx::test {

// ---- the property spy ----
// "Pointer.HorizSize" -> "4": every published property reachable from the
// object through sub-objects, components other than the object named only.
using TPropertyValues = std::map<std::string, std::string>;

inline void ReadPublishedProperties(const TObject& obj, const std::string& prefix, TPropertyValues& out,
                                    std::set<const TObject*>& seen, int depth) {
    if (!seen.insert(&obj).second || depth > 6) return;
    for (const TPropInfo* p : obj.ClassInfo().Props()) {
        if (p->Kind == TTypeKind::tkMethod) continue;
        const std::string name = prefix + p->Name;
        if (p->Kind == TTypeKind::tkClass) {
            TObject* sub = p->GetObj ? p->GetObj(obj) : nullptr;
            if (!sub) out[name] = "nil";
            else if (auto* c = dynamic_cast<const TComponent*>(sub)) out[name] = c->GetName();
            else ReadPublishedProperties(*sub, name + ".", out, seen, depth + 1);
            continue;
        }
        out[name] = GetPropValueText(obj, *p);
    }
}

inline TPropertyValues PublishedProperties(const TObject& obj) {
    TPropertyValues out;
    std::set<const TObject*> seen;
    ReadPublishedProperties(obj, "", out, seen, 0);
    return out;
}

// The properties whose values differ, as "Name: before -> after".
inline std::set<std::string> WrittenProperties(const TPropertyValues& before, const TPropertyValues& after) {
    std::set<std::string> written;
    for (const auto& [name, value] : after) {
        auto it = before.find(name);
        if (it == before.end()) written.insert(name + ": (none) -> " + value);
        else if (it->second != value) written.insert(name + ": " + it->second + " -> " + value);
    }
    for (const auto& [name, value] : before)
        if (!after.count(name)) written.insert(name + ": " + value + " -> (none)");
    return written;
}

// Watches one object from construction on.
class TPropertyWriteSpy {
public:
    explicit TPropertyWriteSpy(const TObject& obj) : obj_(obj), before_(PublishedProperties(obj)) {}
    std::set<std::string> Written() const { return WrittenProperties(before_, PublishedProperties(obj_)); }
    void Reset() { before_ = PublishedProperties(obj_); }

private:
    const TObject& obj_;
    TPropertyValues before_;
};

// ---- the stand-in series page ----
class TSeriesPageStandIn : public TForm, public ISeriesEditorTabHost {
public:
    TSeriesPageStandIn(TComponent* owner, const TChartEditorContext* context) : TForm(owner), context_(context) {
        SetBounds(0, 0, 520, 420);
        PageSeries = MakeControl<TPageControl>(this, this, "PageSeries", 0, 0, 520, 420);
        PageSeries->SetAlign(alClient);
        TheTabSheet = EditorTabSheet(this, PageSeries, "TheTabSheet", "Format");
        for (const char* c : {"General", "Marks", "Data Source"}) EditorTabSheet(this, PageSeries, "", c);
        PageSeries->SetActivePage(TheTabSheet);
    }
    TPageControl& SeriesEditorPages() override { return *PageSeries; }
    const TChartEditorContext* SeriesEditorContext() const override { return context_; }

    // As the page builds a series' Format tab: the editor of the name the
    // series answers, owned by the page, embedded with the series; nullptr
    // when no class answers.
    TEditorForm* Embed(const TClassRegistry& registry, TChartSeries& series) {
        const TClassInfo* cls = registry.GetClass(series.EditorClassName());
        if (!cls) return nullptr;
        auto* form = dynamic_cast<TEditorForm*>(cls->CreateInstance(this));
        if (!form) return nullptr;
        form->SetAlign(alClient);
        EmbedEditorFormFor(*form, *TheTabSheet, &series);
        return form;
    }

    std::vector<std::string> TabCaptions() const {
        std::vector<std::string> captions;
        for (int i = 0; i < PageSeries->PageCount(); ++i) captions.push_back(PageSeries->Pages(i)->GetCaption());
        return captions;
    }

    TPageControl* PageSeries = nullptr;
    TTabSheet* TheTabSheet = nullptr;

private:
    const TChartEditorContext* context_;
};

// A chart on a shown form, the editor registrations and a stand-in page.
struct SeriesEditorTest : ::testing::Test, test::TEditorContexts {
    static void SetUpTestSuite() { EnsureGuiSession(); }
    SeriesEditorTest() {
        RegisterChartTypes(engine);
        RegisterEditorPages(registry);
        form = new TForm(&app);
        form->SetBounds(0, 0, 400, 300);
        chart = new TChart(form);
        chart->SetName("Chart1");
        chart->SetParent(form);
        chart->SetBounds(0, 0, 400, 300);
        form->Show();
        page = new TSeriesPageStandIn(&app, &context);
        page->Show();
    }
    template <class S>
    S& AddSeries(const char* name) {
        auto* s = new S(form);
        s->SetName(name);
        chart->AddSeries(*s);
        return *s;
    }
    // An editor of the class embedded for the series, whatever it names.
    template <class E>
    E& EmbedAs(TChartSeries& series) {
        auto* e = new E(page);
        e->SetAlign(alClient);
        EmbedEditorFormFor(*e, *page->TheTabSheet, &series);
        return *e;
    }
    template <class E>
    E& Embed(TChartSeries& series) {
        auto* e = dynamic_cast<E*>(page->Embed(registry, series));
        EXPECT_NE(e, nullptr) << series.EditorClassName();
        return *e;
    }

    TForm* form = nullptr;
    TChart* chart = nullptr;
    TSeriesPageStandIn* page = nullptr;
};

}  // namespace qmx::test
