/*
 * Finds the editor context for per-type series editors by walking up their owners, and puts
 * further editors beside them as tabs. A form's own Context wins over the search; Dialogs and
 * Bitmaps go through the same lookup and give nullptr when it finds nothing. InsertSeriesEditorTab
 * hands the inserting form's context on, then embeds the new form if a host owns that form, or
 * returns it loose.
 */
#include "charts/editor/series_editors/series_editor_tabs_p.h"

#include "charts/editor/editor_context.h"
#include "platform/controls/comctrls.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TSeriesEditorForm, TEditorForm)
QMX_END_CLASS()
// clang-format on

TSeriesEditorForm::TSeriesEditorForm(TComponent* owner) : TEditorForm(owner) {}

ISeriesEditorTabHost* TSeriesEditorForm::Host() const {
    for (TComponent* c = Owner(); c; c = c->Owner())
        if (auto* host = dynamic_cast<ISeriesEditorTabHost*>(c)) return host;
    return nullptr;
}

const TChartEditorContext* FindSeriesEditorContext(const TComponent& form) {
    // Two passes, so that a host anywhere up the chain wins over a nearer form with a Context of
    // its own. A host's answer is final, even when it is nullptr.
    for (TComponent* c = form.Owner(); c; c = c->Owner())
        if (auto* host = dynamic_cast<ISeriesEditorTabHost*>(c)) return host->SeriesEditorContext();
    for (TComponent* c = form.Owner(); c; c = c->Owner())
        if (auto* owner = dynamic_cast<TSeriesEditorForm*>(c); owner && owner->Context) return owner->Context;
    return nullptr;
}

const TChartEditorContext* TSeriesEditorForm::EditorContext() const {
    return Context ? Context : FindSeriesEditorContext(*this);
}

IDialogService* TSeriesEditorForm::Dialogs() const {
    const TChartEditorContext* c = EditorContext();
    return c ? c->Dialogs : nullptr;
}

const TClassBitmapLibrary* TSeriesEditorForm::Bitmaps() const {
    const TChartEditorContext* c = EditorContext();
    return c ? c->Bitmaps : nullptr;
}

TEditorForm* InsertSeriesEditorTab(TComponent& hostControl, const TClassInfo& editorClass, TObject* edited,
                                   const std::string& caption, int pageIndex) {
    const auto* inserting = dynamic_cast<const TSeriesEditorForm*>(&hostControl);
    const TChartEditorContext* context = inserting ? inserting->EditorContext() : nullptr;
    TComponent* page = hostControl.Owner();
    auto* host = dynamic_cast<ISeriesEditorTabHost*>(page);
    TComponent* owner = host ? page : &hostControl;
    TObject* made = editorClass.CreateInstance(owner);
    auto* form = dynamic_cast<TEditorForm*>(made);
    if (!form) {
        delete made;
        return nullptr;
    }
    // Under a host the new form is owned by the page, not by the inserting form, so the owner walk
    // would miss a Context set on that form.
    if (auto* seriesForm = dynamic_cast<TSeriesEditorForm*>(form); seriesForm && !seriesForm->Context)
        seriesForm->Context = context;
    if (!host) {
        form->SetCaption(caption);
        form->EditedObject = edited;
        return form;
    }
    TPageControl& pages = host->SeriesEditorPages();
    auto* sheet = new TTabSheet(page);
    sheet->SetPageControl(&pages);
    sheet->SetCaption(caption);
    // The sheet already counts as a page here: beside one existing page PageCount() is 2, so a
    // pageIndex of 5 becomes 1.
    sheet->SetPageIndex(std::min(pageIndex, pages.PageCount() - 1));
    form->SetAlign(alClient);
    ApplyControlHook(context ? context : host->SeriesEditorContext(), *form);
    EmbedEditorFormFor(*form, *sheet, edited);
    return form;
}

TTabSheet* SeriesEditorTabOf(const TEditorForm& form) { return dynamic_cast<TTabSheet*>(form.GetParent()); }

}  // namespace qmx
