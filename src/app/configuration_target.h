// The configuration dialog's family in the running program: the dialog's
// context over the main window and the application, and the target its
// Apply writes through (each value where it is in force: the settings model
// holding both positioning configurations, the window's modes and menus,
// the language, the service page's link choice), then the link's threads
// take the settings once. Window thread only.
#pragma once

#include <memory>
#include <string>

#include "config/configuration_model.h"
#include "modes/shell/apply_positioning_config.h"

namespace qmx {

class TMainForm;
class TQmxApplication;
class TConfigurationDialogs;
class TForm;
class TImage;

// The main window's link choice and device list as the dialog shows them.
TLinkChoiceState ServicePageLink(TQmxApplication& shell);
// The link choice onto the service page: its choice handler runs, its
// device list is replaced, the chosen kind and device are the link's.
void ApplyServicePageLink(TQmxApplication& shell, const TLinkChoiceState& link);

// The folder the operator's logo is kept in (under the writable folder).
std::string LogoFolder(TQmxApplication& shell);

// The window's menu items as the positioning configuration works them.
class TWindowPositioningMenu : public IPositioningMenu {
public:
    explicit TWindowPositioningMenu(TMainForm& window) : window_(window) {}
    bool Checked(std::string_view item) const override;
    void Click(std::string_view item) override;

private:
    TMainForm& window_;
};

class TAppConfigurationTarget : public IConfigurationTarget {
public:
    TAppConfigurationTarget(TMainForm& window, TQmxApplication& shell) : window_(window), shell_(shell) {}

    TSettingsValues& Settings() override;
    void FoldersChanged() override;
    void SetLanguage(const std::string& id) override;
    TLinkChoiceState ApplyLink(const TLinkChoiceState& link) override;
    void SetPositioning3D(bool on) override;
    bool Positioning3D() const override;
    bool MenuChecked(std::string_view item) const override;
    void MenuClick(std::string_view item) override;
    void SetPositioningMethod(int method, int cycles) override;
    void SetPageMethods(int straightness, int straightnessReference, int flatness) override;
    TStraightnessRunInForce StraightnessRunInForce() const override;
    bool ZnrHead() const override;
    void SendFrame(int group, int command, int p1, int p2) override;
    void SaveLogo(const std::string& fileName) override;
    void ApplyPositioningConfig(bool rotary) override;
    int CurrentPage() const override;
    bool RotaryMode() const override;
    void ReenterPage(int page, bool changed) override;
    void SettingsChanged() override;
    void Warn(const std::string& key) override;

private:
    TMainForm& window_;
    TQmxApplication& shell_;
};

// Makes the configuration family of the window: the dialogs over the
// target, and the method picture window (800 × 500, on top, made once).
std::unique_ptr<TConfigurationDialogs> MakeConfigurationDialogs(TMainForm& window, TQmxApplication& shell,
                                                                IConfigurationTarget& target);

}  // namespace qmx
