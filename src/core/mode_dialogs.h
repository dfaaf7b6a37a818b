// The dialogs the main window opens, one interface per family: the
// configuration, the machine data, the routes, the compensation tables and
// the About dialog. Each family's library implements its interface and the
// window or the application puts each implementation into TModeDialogs
// once. Window thread only.
#pragma once

#include <string>

namespace qmx {

// Each Show… shows its dialog modally (creating it when it is not open) and
// answers true when the operator accepted.

class IConfigurationDialogs {
public:
    virtual ~IConfigurationDialogs() = default;
    virtual bool ShowConfigurationDialog() = 0;
    // Whether the configuration dialog is open (its connection-state edits
    // follow the intro page's status).
    virtual bool ConfigurationDialogExists() const = 0;
    // The configuration dialog's two connection-state edits, when it is open.
    virtual void ShowConnectionState(const std::string& text) = 0;
};

class IMachineDataDialogs {
public:
    virtual ~IMachineDataDialogs() = default;
    virtual bool ShowMachineDataDialog() = 0;
    virtual bool ShowDlugoscPodstawkaForm() = 0;
    // The permissible errors at the tab of a standard (TPositioningNorm index).
    virtual bool ShowMachineErrorsDialog(int tabIndex) = 0;
};

class IRouteDialogs {
public:
    virtual ~IRouteDialogs() = default;
    virtual bool ShowGcodesForm() = 0;
};

class ICompensationDialogs {
public:
    virtual ~ICompensationDialogs() = default;
    virtual bool ShowCompensationTableDialog() = 0;
};

class IAboutDialogs {
public:
    virtual ~IAboutDialogs() = default;
    virtual void ShowAboutForm() = 0;
};

// The families the main window reaches, none of them owned; each set once
// its family is made (the compensation tables' by the application after the
// window, so until then none).
struct TModeDialogs {
    IConfigurationDialogs* Configuration = nullptr;
    IMachineDataDialogs* MachineData = nullptr;
    IRouteDialogs* Routes = nullptr;
    ICompensationDialogs* Compensation = nullptr;
    IAboutDialogs* About = nullptr;
};

}  // namespace qmx
