// The dialog families' recording double: every family in one object that
// writes each call down and answers what its fields say.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/mode_dialogs.h"

namespace qmx {

// Stands in for five dialog interfaces with one object, so calls to different families land in a
// single ordered list. The overrides that log go through Record, whose bool answer comes from
// Result. ConfigurationOpen alone decides the existence query, which logs nothing, and whether
// connection-state text is logged. The set from All() is built from pointers to this object, so
// the object must outlive its use.
class TRecordingModeDialogs : public IConfigurationDialogs,
                              public IMachineDataDialogs,
                              public IRouteDialogs,
                              public ICompensationDialogs,
                              public IAboutDialogs {
public:
    std::vector<std::string> Calls;
    std::function<void(const std::string& call)> OnCall;
    bool Result = true;
    bool ConfigurationOpen = false;

    // Every family taken by this stand-in.
    TModeDialogs All() { return TModeDialogs{this, this, this, this, this}; }

    bool ShowConfigurationDialog() override { return Record("ShowConfigurationDialog"); }
    bool ConfigurationDialogExists() const override { return ConfigurationOpen; }
    void ShowConnectionState(const std::string& text) override {
        // With the dialog closed the text is dropped, reaching neither OnCall nor Calls.
        if (ConfigurationOpen) Record("ShowConnectionState " + text);
    }
    bool ShowMachineDataDialog() override { return Record("ShowMachineDataDialog"); }
    bool ShowDlugoscPodstawkaForm() override { return Record("ShowDlugoscPodstawkaForm"); }
    bool ShowMachineErrorsDialog(int tabIndex) override {
        return Record("ShowMachineErrorsDialog " + std::to_string(tabIndex));
    }
    bool ShowGcodesForm() override { return Record("ShowGcodesForm"); }
    bool ShowCompensationTableDialog() override { return Record("ShowCompensationTableDialog"); }
    void ShowAboutForm() override { Record("ShowAboutForm"); }

private:
    bool Record(std::string call) {
        // The hook runs before the push and before Result is read, so it sees only earlier entries
        // and can still change this call's answer.
        if (OnCall) OnCall(call);
        Calls.push_back(std::move(call));
        return Result;
    }
};

}  // namespace qmx
