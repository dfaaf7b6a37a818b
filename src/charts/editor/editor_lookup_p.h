// The per-type editors by name: a series names the editor form of its
// "Format" tab and a function that of its "Options" tab (EditorClassName),
// and the editor finds the form in the class registry. The names that no
// form of the program answers are listed here, so that every other name a
// series or function gives must resolve to a registered form (the editor
// tests walk every series and function type against it). Window-free; any
// thread that owns the registry.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "charts/editor/editor_form.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

// Names that series and functions give and that no editor form answers:
// their series show no "Format" tab, the smoothing function an empty
// "Options" tab.
inline constexpr std::array<std::string_view, 11> kEditorNamesWithoutForm = {
    "TPolarSeriesEditor",   "TGrid3DSeriesEditor", "TSurfaceSeriesEditor", "TContourSeriesEditor",
    "TWaterFallEditor",     "TColorGridEditor",    "TVectorSeriesEditor",  "TTowerSeriesEditor",
    "TIsoSurfaceEditor",    "TPoint3DSeriesEditor", "TSmoothFuncEditor"};

inline bool EditorNameWithoutForm(std::string_view name) {
    return std::find(kEditorNamesWithoutForm.begin(), kEditorNamesWithoutForm.end(), name) !=
        kEditorNamesWithoutForm.end();
}

// The editor form registered under name; nullptr for an empty name, an
// unregistered one or a class that is no editor form.
inline const TClassInfo* FindEditorForm(const TClassRegistry& registry, std::string_view name) {
    if (name.empty()) return nullptr;
    const TClassInfo* cls = registry.GetClass(name);
    return cls && cls->InheritsFrom(TEditorForm::StaticClassInfo()) ? cls : nullptr;
}

}  // namespace qmx
