// The sniffer tab without the window: the frame monitor's eleven check
// boxes, the flags they set and the opening and closing of the monitor's
// logs. The flags that are settings live in the settings model (one source:
// the link takes them from there through ApplyFlags); "Zapisz do pliku" is
// the tab's own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace qmx {

struct TSettingsData;
class TMonitorLogs;

enum class TSnifferBox : uint8_t {
    Monitoruj,  // the monitor runs
    ZapiszSniff,  // the logs open when the monitor is switched on
    AutoStart,  // start the monitor at the next program start
    FiltrWyslane,  // trace sent frames
    FiltrOdebrane,  // trace received frames (every received trace needs it)
    FiltrADC,  // group 0xAD
    FiltrDSP,  // group 0xD5
    FiltrSYS,  // group 0xB0 other than the data frames
    FiltrCRC,  // received frames that failed the CRC check
    FiltrDane,  // data frames and sample block frames
    FiltrPowitanie,  // greeting lines and the serial number
};
inline constexpr int kSnifferBoxCount = 11;
using TSnifferBoxes = std::array<bool, kSnifferBoxCount>;

// The check boxes' component names, in TSnifferBox order.
inline constexpr std::array<const char*, kSnifferBoxCount> kSnifferBoxNames{
    "SerwisMonitorujCheckBox",    "SerwisZapiszSniffCheckBox",        "SerwisMonitorAutoStartCheckBox",
    "SerwisFiltrWyslaneCheckBox", "SerwisFiltrOdebraneCheckBox",      "SerwisFiltrADCCheckBox",
    "SerwisFiltrDSPCheckBox",     "SerwisFiltrSYSCheckBox",           "SerwisFiltrCRCCheckBox",
    "SerwisFiltrDaneCheckBox",    "SerwisFiltrRamkaPowitalnaCheckBox"};

// The language key of the log creation failure.
inline constexpr const char* kLogCreateErrorKey = "ErrBladZapPlikDane";

class TSnifferModel {
public:
    TSnifferModel(TSettingsData& settings, TMonitorLogs& logs);

    // The link takes the flags now held in the settings (THeadLink::ApplySettings).
    std::function<void()> ApplyFlags;
    // The folder the logs go to: the program folder, else the per-user folder.
    std::function<std::string()> LogFolder;
    // A message box with the language text of the key.
    std::function<void(const std::string& key)> ShowError;

    bool Flag(TSnifferBox box) const;
    // The boxes as the tab first shows them: every flag, except "Zapisz do
    // pliku", which is on while its box is unchecked until the tab is shown.
    TSnifferBoxes InitialBoxes() const;

    // Showing the tab copies all eleven boxes into the flags.
    void TabShown(const TSnifferBoxes& boxes);
    // A box was clicked: its flag takes the box's state; "Monitoruj" then
    // opens or closes the logs when "Zapisz do pliku" is on.
    void BoxClicked(TSnifferBox box, bool checked);
    // With the monitor on: both logs created (emptied), out first; a failure
    // switches the monitor off and shows the message. With it off: both
    // logs closed. A log that is open stays open while the monitor runs.
    void OpenMonitorLogs();
    // The settings' "AutoStart" hook: the monitor flag is set; the box's
    // click opens the logs ("Zapisz do pliku" is on at start); the flag of
    // "Zapisz do pliku" is set again afterwards.
    void MonitorAutoStarted();

private:
    bool& Field(TSnifferBox box);
    void Apply();

    TSettingsData& settings_;
    TMonitorLogs& logs_;
    bool saveToFile_ = true;
};

}  // namespace qmx
