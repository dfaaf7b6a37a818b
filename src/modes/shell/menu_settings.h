// The main menu's check marks that the settings file keeps between runs:
// the measurement switches, the acceptance and target-source choices and the
// view items. At start (and whenever the settings are read again) the
// settings check the items; before the settings are written the items'
// marks go back into them.
#pragma once

#include <span>
#include <string_view>

namespace qmx {

struct TSettingsData;
class TMainMenuModel;

void ShowSettingsInMenu(const TSettingsData& settings, TMainMenuModel& menu);
void TakeMenuIntoSettings(const TMainMenuModel& menu, TSettingsData& settings);

// The X-axis choice of a chart pop-up menu that the settings keep: a set
// key checks Item (distance or time), a cleared one Other (the point
// number). The item's check goes back into the key whenever the operator
// chooses either.
struct TChartAxisSwitch {
    std::string_view Item;
    std::string_view Other;
    bool TSettingsData::*Field;
};
std::span<const TChartAxisSwitch> ChartAxisSwitches();

}  // namespace qmx
