// What the per-type series editors share: the page that embeds them (the
// series page) as a host of extra tabs, the base form that finds the
// editor context on that host, and the insertion of an extra tab holding a
// further editor. The series page owns the tabs and their forms. Window
// thread only.
#pragma once

#include <string>

#include "charts/editor/editor_foundation_p.h"

namespace qmx {

class IDialogService;
class TClassBitmapLibrary;
class TClassInfo;
class TPageControl;
struct TChartEditorContext;

// The page a per-type editor is embedded in: its page control takes the
// extra tabs, and it knows the editor context.
class ISeriesEditorTabHost {
public:
    virtual TPageControl& SeriesEditorPages() = 0;
    virtual const TChartEditorContext* SeriesEditorContext() const = 0;

protected:
    ~ISeriesEditorTabHost() = default;
};

// The base of the per-type editors: the edited object comes in
// EditedObject (the embedding's Tag); the context is the one given, else
// the host's up the owners.
class TSeriesEditorForm : public TEditorForm {
    QMX_DECLARE_CLASS(TSeriesEditorForm)
public:
    explicit TSeriesEditorForm(TComponent* owner);

    const TChartEditorContext* Context = nullptr;
    const TChartEditorContext* EditorContext() const;
    IDialogService* Dialogs() const;
    const TClassBitmapLibrary* Bitmaps() const;
    // The nearest host up the owners; nullptr when none.
    ISeriesEditorTabHost* Host() const;
};

// The editor context of a form placed on a series page: the nearest host's
// up the owners, else that of a series editor form up the owners; nullptr
// when none. For editors built on other bases than TSeriesEditorForm.
const TChartEditorContext* FindSeriesEditorContext(const TComponent& form);

// With a host as the host control's owner: a tab sheet owned by the host's
// page at pageIndex of its page control with the caption, holding a new
// editor form of the class owned by the same page, aligned to the client,
// handed to the control hook and embedded with edited in its Tag.
// Otherwise the form is owned by the host control, with the caption and
// the edited object, for the caller to show. nullptr for a class that is
// no editor form.
TEditorForm* InsertSeriesEditorTab(TComponent& hostControl, const TClassInfo& editorClass, TObject* edited,
                                   const std::string& caption, int pageIndex);

// The tab sheet an inserted editor sits in; nullptr for a form shown alone.
TTabSheet* SeriesEditorTabOf(const TEditorForm& form);

// Registers every per-type series editor by its class name.
void RegisterSeriesEditors(TClassRegistry& registry);

}  // namespace qmx
