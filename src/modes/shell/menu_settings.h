// The main menu's check marks that the settings file keeps between runs:
// the measurement switches, the acceptance and target-source choices and the
// view items. At start (and whenever the settings are read again) the
// settings check the items; before the settings are written the items'
// marks go back into them.
#pragma once

namespace qmx {

struct TSettingsData;
class TMainMenuModel;

void ShowSettingsInMenu(const TSettingsData& settings, TMainMenuModel& menu);
void TakeMenuIntoSettings(const TMainMenuModel& menu, TSettingsData& settings);

}  // namespace qmx
