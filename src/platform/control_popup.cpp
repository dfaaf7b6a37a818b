// A control's popup menu. Lives beside the menus, which it shows.
#include "platform/controls.h"

namespace qmx {

void TControl::SetPopupMenu(TPopupMenu* menu) { popupMenu_ = menu; }

void TControl::DoContextPopup(int, int) {}

}  // namespace qmx
