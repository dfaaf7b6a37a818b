// The dialogs the main window opens, one interface per family: the
// configuration, the machine data, the routes, the compensation tables and
// the About dialog. Each family's library implements its interface and the
// application puts each implementation into TModeDialogs once; a family not
// built yet is the recording stand-in's, which writes each call down and
// answers what its fields say. Window thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qmx {

// Each Show… shows its dialog modally (creating it when it is not open) and
// answers true when the operator accepted.

class IConfigurationDialogs {
public:
    virtual ~IConfigurationDialogs() = default;
    virtual bool ShowKonfiguracjaForm() = 0;
    // Whether the configuration dialog is open (its connection-state edits
    // follow the intro page's status).
    virtual bool KonfiguracjaFormExists() const = 0;
    // The configuration dialog's two connection-state edits, when it is open.
    virtual void ShowConnectionState(const std::string& text) = 0;
};

class IMachineDataDialogs {
public:
    virtual ~IMachineDataDialogs() = default;
    virtual bool ShowDaneMaszynaForm() = 0;
    virtual bool ShowDlugoscPodstawkaForm() = 0;
    // The permissible errors at the tab of a standard (TPositioningNorm index).
    virtual bool ShowDaneMaszynaBladForm(int tabIndex) = 0;
};

class IRouteDialogs {
public:
    virtual ~IRouteDialogs() = default;
    virtual bool ShowGcodesForm() = 0;
};

class ICompensationDialogs {
public:
    virtual ~ICompensationDialogs() = default;
    virtual bool ShowTabelaKompensacjiForm() = 0;
};

class IAboutDialogs {
public:
    virtual ~IAboutDialogs() = default;
    virtual void ShowAboutForm() = 0;
};

// The families the main window reaches, none of them owned; every one set.
struct TModeDialogs {
    IConfigurationDialogs* Configuration = nullptr;
    IMachineDataDialogs* MachineData = nullptr;
    IRouteDialogs* Routes = nullptr;
    ICompensationDialogs* Compensation = nullptr;
    IAboutDialogs* About = nullptr;
};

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
