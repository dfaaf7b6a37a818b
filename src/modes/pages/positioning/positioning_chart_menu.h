// The pop-up menu the positioning charts share on the page and in the
// report: the x-axis pair "&Numer punktu"/"&Dystans" (radio items, distance
// checked), "Oś &Y", the form's own items, then "&Kopiuj do schowka". Items
// are named prefix + the item's part, owned by the window's control owner.
// Window thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qmx {

class TComponent;
class TMenuItem;
class TPopupMenu;

struct TPositioningChartMenuItem {
    std::string Name;
    std::string Caption;
    std::function<void()> Click;
};

struct TPositioningChartMenuHandlers {
    std::function<void(bool pointNumbers)> XAxisMode;  // after the item is checked
    std::function<void()> AxisY;
    std::function<void()> Copy;
};

struct TPositioningChartMenu {
    TPopupMenu* Menu = nullptr;
    TMenuItem* PointNumber = nullptr;
    TMenuItem* Distance = nullptr;
    TMenuItem* AxisY = nullptr;
    std::vector<TMenuItem*> Extra;  // in the order given
    TMenuItem* Copy = nullptr;
};

TPositioningChartMenu BuildPositioningChartMenu(TComponent& owner, const std::string& menuName,
                                                const std::string& itemPrefix,
                                                const std::vector<TPositioningChartMenuItem>& extra,
                                                TPositioningChartMenuHandlers handlers);

}  // namespace qmx
