// The pages' popup menus: items named after the page's menu table, owned by
// the window's control owner; a page keeps the items it needs again.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/controls/menus.h"

namespace qmx {

inline TMenuItem* AddMenuItem(TComponent& owner, TMenuItem& parent, const std::string& name, const std::string& caption,
                              std::function<void()> click) {
    auto* i = new TMenuItem(&owner);
    i->SetName(name);
    i->SetCaption(caption);
    i->OnClick = [click = std::move(click)](TObject&) {
        if (click) click();
    };
    parent.Add(i);
    return i;
}

}  // namespace qmx
