// The lists' error box, shown when a list refuses an operation.
#pragma once

#include <string>
#include "charts/engine/series.h"

namespace qmx {

// An error message box with an empty caption; at most 1023 bytes of text
// (never a cut character). Nothing without a dialog service.
void ShowErrorMessage(IDialogService* dialogs, const std::string& text);

}  // namespace qmx
