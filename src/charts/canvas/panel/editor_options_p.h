// Where the editor options live in the settings file.
#pragma once

#include <string_view>

namespace qmx {

// The section of the settings file holding the editor's values.
inline constexpr std::string_view kEditorOptionsKey = "SOFTWARE\\Vudare Software\\VezOvodi Rid\\Editor";

}  // namespace qmx
