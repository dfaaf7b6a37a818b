// Pages built after the main window take over the controls the window made
// for them at their design places.
#pragma once

#include "platform/controls/controls.h"

namespace qmx {

// The window's control of that name, moved onto parent at the given bounds
// (the window's resizer captures a control on its new parent again); made
// afresh when absent.
template <class C>
C* TakeControl(TComponent& owner, TWinControl& parent, const char* name, int left, int top, int width, int height) {
    if (auto* c = dynamic_cast<C*>(owner.FindComponent(name))) {
        c->SetParent(&parent);
        c->SetBounds(left, top, width, height);
        c->SetVisible(true);
        return c;
    }
    return MakeControl<C>(&owner, &parent, name, left, top, width, height);
}

}  // namespace qmx
