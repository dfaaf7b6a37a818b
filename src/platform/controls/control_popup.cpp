// A control's popup menu. Lives beside the menus, which it shows.
#include "platform/controls/controls.h"
#include "platform/controls/menus.h"

namespace qmx {

// The menu keeps a list of its controls and clears their reference when it
// goes; a control that goes first is dropped from that list.
void TControl::SetPopupMenu(TPopupMenu* menu) {
    if (menu == popupMenu_) return;
    TPopupMenu* old = popupMenu_;
    popupMenu_ = menu;
    if (old) old->ControlForgets(this);
    if (menu) menu->ControlUses(this);
}

void TControl::DoContextPopup(int screenX, int screenY) {
    if (!popupMenu_ || !popupMenu_->AutoPopup) return;
    popupMenu_->PopupComponent = this;
    popupMenu_->Popup(screenX, screenY);
}

}  // namespace qmx
