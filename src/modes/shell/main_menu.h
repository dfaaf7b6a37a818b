// The main window's menu bar without the window: the menus and their items
// in order, each with its visible, enabled and checked state. UpdateMenus
// sets them for a page; the window copies the states onto its real menu.
#pragma once

#include <string>
#include <vector>

#include "core/main_state.h"

namespace qmx {

}  // namespace qmx
