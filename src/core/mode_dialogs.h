// The dialogs of configuration, machine data, routes and compensation
// tables the main window opens, and the About dialog. The configuration
// library implements them; until it does, the recording stand-in below
// writes each call down and answers what its fields say. Window thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qmx {

class IModeDialogs {
public:
    virtual ~IModeDialogs() = default;
    // Each shows its dialog modally (creating it when it is not open); true
    // when the operator accepted.
    virtual bool ShowKonfiguracjaForm() = 0;
    virtual bool ShowDaneMaszynaForm() = 0;
    virtual bool ShowGcodesForm() = 0;
    virtual bool ShowTabelaKompensacjiForm() = 0;
    virtual bool ShowDlugoscPodstawkaForm() = 0;
    // The permissible errors at the tab of a standard (TPositioningNorm index).
    virtual bool ShowDaneMaszynaBladForm(int tabIndex) = 0;
    virtual void ShowAboutForm() = 0;
    // Whether the configuration dialog is open (its connection-state edits
    // follow the intro page's status).
    virtual bool KonfiguracjaFormExists() const = 0;
    // The configuration dialog's two connection-state edits, when it is open.
    virtual void ShowConnectionState(const std::string& text) = 0;
};

class TRecordingModeDialogs : public IModeDialogs {
public:
    std::vector<std::string> Calls;
    std::function<void(const std::string& call)> OnCall;
    bool Result = true;
    bool KonfiguracjaOpen = false;

    bool ShowKonfiguracjaForm() override { return Record("ShowKonfiguracjaForm"); }
    bool ShowDaneMaszynaForm() override { return Record("ShowDaneMaszynaForm"); }
    bool ShowGcodesForm() override { return Record("ShowGcodesForm"); }
    bool ShowTabelaKompensacjiForm() override { return Record("ShowTabelaKompensacjiForm"); }
    bool ShowDlugoscPodstawkaForm() override { return Record("ShowDlugoscPodstawkaForm"); }
    bool ShowDaneMaszynaBladForm(int tabIndex) override {
        return Record("ShowDaneMaszynaBladForm " + std::to_string(tabIndex));
    }
    void ShowAboutForm() override { Record("ShowAboutForm"); }
    bool KonfiguracjaFormExists() const override { return KonfiguracjaOpen; }
    void ShowConnectionState(const std::string& text) override {
        if (KonfiguracjaOpen) Record("ShowConnectionState " + text);
    }

private:
    bool Record(std::string call) {
        if (OnCall) OnCall(call);
        Calls.push_back(std::move(call));
        return Result;
    }
};

}  // namespace qmx
