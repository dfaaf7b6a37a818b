// Private to the platform: the runtime widgets of the menus (for the window
// that shows a main menu). Never included outside src/platform.
#pragma once

class QMenu;
class QMenuBar;

namespace qmx {

class TMainMenu;
class TPopupMenu;

// The bar showing the main menu's top-level items, made on first use and
// kept in step with the items. The menu owns it until a window takes it as
// a child widget; either may be destroyed first.
QMenuBar* RuntimeMenuBar(TMainMenu& menu);
// The runtime menu a pop-up menu shows.
QMenu* RuntimePopupMenu(TPopupMenu& menu);

}  // namespace qmx
