// The contexts every editor test stands on: the application, the class
// registry with the engine over it, scripted dialogs and the editor's context.
// Fixtures derive from it, so these outlive the forms and charts they hold.
#pragma once

#include "charts/editor/editor_context.h"
#include "charts/engine/engine_context.h"
#include "platform/controls/forms.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/typinfo.h"

namespace qmx::test {

struct TEditorContexts {
    TApplication app;
    TClassRegistry registry;
    TChartEngineContext engine{registry};
    TScriptedDialogs dialogs;
    TChartEditorContext context{engine, &dialogs};
};

}  // namespace qmx::test
