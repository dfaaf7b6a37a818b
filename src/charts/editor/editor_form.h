// The base of every form of the chart editor: a platform form that can be
// shown as a modal dialog or embedded borderless in a sheet of a larger
// editor. Window thread; the form's owner frees it.
#pragma once

#include "platform/controls/forms.h"

namespace qmx {

// A form of the editors: what the embedding and the scaling read besides
// the platform form.
class TEditorForm : public TForm {
    QMX_DECLARE_CLASS(TEditorForm)
public:
    explicit TEditorForm(TComponent* owner);
    // The form takes its parent's font when embedded.
    bool ParentFont = true;
    bool ParentBackground = false;
    // The dialog's system-menu box; none while embedded.
    bool SystemMenuIcon = true;
    int PixelsPerInch = 96;
    // The edited object handed over by embedding (0: none).
    TObject* EditedObject = nullptr;
    // Scales bounds and font of the form and its children by m / d.
    void ScaleBy(int m, int d);
};

}  // namespace qmx
