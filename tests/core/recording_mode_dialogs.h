// The dialog families' recording double: every family in one object that
// writes each call down and answers what its fields say.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/mode_dialogs.h"

namespace qmx {

class TRecordingModeDialogs : public IConfigurationDialogs,
                              public IMachineDataDialogs,
                              public IRouteDialogs,
                              public ICompensationDialogs,
                              public IAboutDialogs {
public:
    std::vector<std::string> Calls;
    std::function<void(const std::string& call)> OnCall;
    bool Result = true;
    bool KonfiguracjaOpen = false;

    // Every family taken by this stand-in.
    TModeDialogs All() { return TModeDialogs{this, this, this, this, this}; }

    bool ShowKonfiguracjaForm() override { return Record("ShowKonfiguracjaForm"); }
    bool KonfiguracjaFormExists() const override { return KonfiguracjaOpen; }
    void ShowConnectionState(const std::string& text) override {
        if (KonfiguracjaOpen) Record("ShowConnectionState " + text);
    }
    bool ShowDaneMaszynaForm() override { return Record("ShowDaneMaszynaForm"); }
    bool ShowDlugoscPodstawkaForm() override { return Record("ShowDlugoscPodstawkaForm"); }
    bool ShowDaneMaszynaBladForm(int tabIndex) override {
        return Record("ShowDaneMaszynaBladForm " + std::to_string(tabIndex));
    }
    bool ShowGcodesForm() override { return Record("ShowGcodesForm"); }
    bool ShowTabelaKompensacjiForm() override { return Record("ShowTabelaKompensacjiForm"); }
    void ShowAboutForm() override { Record("ShowAboutForm"); }

private:
    bool Record(std::string call) {
        if (OnCall) OnCall(call);
        Calls.push_back(std::move(call));
        return Result;
    }
};

}  // namespace qmx
