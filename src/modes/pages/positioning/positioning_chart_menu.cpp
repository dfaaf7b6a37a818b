/*
 * Builds the positioning charts' pop-up menu in display order and returns pointers to its items,
 * so that the caller can check or enable them later. The two x-axis items get their click actions
 * last, as these need the finished items.
 */
#include "modes/pages/positioning/positioning_chart_menu.h"

#include <utility>

#include "modes/pages/common/menu_item.h"

namespace qmx {

TPositioningChartMenu BuildPositioningChartMenu(TComponent& owner, const std::string& menuName,
                                                const std::string& itemPrefix,
                                                const std::vector<TPositioningChartMenuItem>& extra,
                                                TPositioningChartMenuHandlers handlers) {
    TPositioningChartMenu m;
    m.Menu = new TPopupMenu(&owner);
    m.Menu->SetName(menuName);
    TMenuItem& items = m.Menu->Items();
    m.PointNumber = AddMenuItem(owner, items, itemPrefix + "NumerPunktuMenuItem", "&Numer punktu", nullptr);
    m.Distance = AddMenuItem(owner, items, itemPrefix + "DystansMenuItem", "&Dystans", nullptr);
    // A shared group index makes the two exclusive: checking one clears the other.
    for (TMenuItem* i : {m.PointNumber, m.Distance}) {
        i->SetRadioItem(true);
        i->SetGroupIndex(1);
    }
    // The starting choice is made before the clicks are assigned, and XAxisMode is not called for
    // it.
    m.Distance->SetChecked(true);
    m.AxisY = AddMenuItem(owner, items, itemPrefix + "OsYMenuItem", "O\u015B &Y", std::move(handlers.AxisY));
    // These names are used as given, without the prefix, so they must already be unique within the
    // owner.
    for (const TPositioningChartMenuItem& e : extra)
        m.Extra.push_back(AddMenuItem(owner, items, e.Name, e.Caption, e.Click));
    m.Copy = AddMenuItem(owner, items, itemPrefix + "KopiujDoSchowkaMenuItem", "&Kopiuj do schowka",
                         std::move(handlers.Copy));
    // The pair's clicks check their own item first.
    TMenuItem* point = m.PointNumber;
    TMenuItem* distance = m.Distance;
    // Each of the two clicks takes its own copy, so the handler stays valid after this function
    // returns.
    auto mode = std::move(handlers.XAxisMode);
    point->OnClick = [point, mode](TObject&) {
        point->SetChecked(true);
        if (mode) mode(true);
    };
    distance->OnClick = [distance, mode](TObject&) {
        distance->SetChecked(true);
        if (mode) mode(false);
    };
    return m;
}

}  // namespace qmx
