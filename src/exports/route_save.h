// Saving a route program: the save dialog, the program's name in a
// conversational program, the file written whole or not at all, and the
// messages. Window-free: the route dialog passes its memo's lines.
#pragma once

#include <string>
#include <vector>

#include "exports/route_program.h"
#include "platform/rtl/dialogs.h"

namespace qmx {

class TLanguage;

// Title, filter, folder, proposed name and extension of the save dialog.
TFileDialogOptions RouteSaveDialogOptions(const TLanguage& language, TRouteDialect dialect,
                                          const std::string& dataFolder);

enum class TRouteSaveResult { Cancelled, Saved, IllegalName, WriteFailed };

// Asks for a file and writes lines to it. A conversational program saved under
// another name than "CODE" takes that name in its first and last lines, and
// lines (the memo) keep the change. A name that is no legal program name is
// refused with a message and nothing is written; a failed write shows
// "ErrBladZapPlikDane".
TRouteSaveResult SaveRouteProgram(IDialogService& dialogs, const TLanguage& language, const std::string& dataFolder,
                                  TRouteDialect dialect, std::vector<std::string>& lines);

}  // namespace qmx
