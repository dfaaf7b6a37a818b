// A configuration target that stands in for the program behind the
// configuration dialog.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/configuration_model.h"

namespace qmx {

// A target that writes every call down in order ("click StopCyklMenuItem",
// "frame 173 48 2000 0") and answers from its fields.
class TRecordingConfigurationTarget : public IConfigurationTarget {
public:
    TSettingsValues InForce;
    std::vector<std::string> Calls;
    std::vector<std::string> CheckedItems;
    TLinkChoiceState LinkBefore;
    bool Znr = false;
    int Page = pgMenu;
    bool Rotary = false;
    // The flatness-family run shown; the method in force is the settings'
    // unless set.
    int FlatnessRun = -1;
    int RunMethod = -1;
    // The reference the run shown is evaluated against (-1: the settings').
    int RunReference = -1;
    // The positioning run in force measures three axes.
    bool RunThreeAxis = false;

    TSettingsValues& Settings() override { return InForce; }
    void FoldersChanged() override { Calls.push_back("folders " + InForce.ModeFolders[0]); }
    void SetLanguage(const std::string& id) override { Calls.push_back("language " + id); }
    TLinkChoiceState ApplyLink(const TLinkChoiceState& link) override {
        Calls.push_back("link " + std::to_string(link.Choice) + " " + link.Device());
        return LinkBefore;
    }
    void SetPositioning3D(bool on) override { Calls.push_back(std::string("3D ") + (on ? "1" : "0")); }
    bool Positioning3D() const override { return RunThreeAxis; }
    bool MenuChecked(std::string_view item) const override {
        for (const auto& i : CheckedItems)
            if (i == item) return true;
        return false;
    }
    void MenuClick(std::string_view item) override { Calls.push_back("click " + std::string(item)); }
    void SetPositioningMethod(int method, int cycles) override {
        Calls.push_back("method " + std::to_string(method) + " " + std::to_string(cycles));
    }
    void SetPageMethods(int straightness, int reference, int flatness) override {
        Calls.push_back("page methods " + std::to_string(straightness) + std::to_string(reference) +
                        std::to_string(flatness));
    }
    TStraightnessRunInForce StraightnessRunInForce() const override {
        return {FlatnessRun, static_cast<uint8_t>(RunMethod >= 0 ? RunMethod : InForce.StraightnessMethod),
                static_cast<uint8_t>(RunReference >= 0 ? RunReference : InForce.StraightnessStatisticsType)};
    }
    bool ZnrHead() const override { return Znr; }
    void SendFrame(int group, int command, int p1, int p2) override {
        Calls.push_back("frame " + std::to_string(group) + " " + std::to_string(command) + " " + std::to_string(p1) +
                        " " + std::to_string(p2));
    }
    void SaveLogo(const std::string& fileName) override { Calls.push_back("logo " + fileName); }
    void ApplyPositioningConfig(bool rotary) override {
        Calls.push_back(std::string("positioning config ") + (rotary ? "rotary" : "linear"));
    }
    int CurrentPage() const override { return Page; }
    bool RotaryMode() const override { return Rotary; }
    void ReenterPage(int page, bool changed) override {
        Calls.push_back("reenter " + std::to_string(page) + (changed ? " changed" : ""));
    }
    void SettingsChanged() override { Calls.push_back("settings changed"); }
    void Warn(const std::string& key) override { Calls.push_back("warn " + key); }
};

}  // namespace qmx
