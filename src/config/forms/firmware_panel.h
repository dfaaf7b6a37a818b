// The firmware tab of the configuration dialog: choosing a head image,
// programming it into a second-line head and the run's status and bars. The
// work is TFirmwarePanelLogic's (link/firmware_programmer.h), whose worker
// thread the panel owns; the panel only shows its state. The configuration
// dialog holds it on its firmware tab. Window thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "link/firmware_programmer.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"

namespace qmx {

class IDialogService;
class TButton;
class TCheckBox;
class TEdit;
class TLabel;
class TLanguage;
class TProgressBar;

// What the panel needs of the program.
struct TFirmwarePanelServices {
    IDispatcher* Dispatcher = nullptr;
    IClock* Clock = nullptr;
    TFtDriver* Driver = nullptr;
    IDialogService* Dialogs = nullptr;
    TLanguage* Language = nullptr;  // texts of the status keys (nullptr: the keys)
    // The main window's disconnect button (before a run) and the
    // configuration dialog's reconnect (after every run).
    std::function<void()> Disconnect;
    std::function<void()> Reconnect;
};

inline constexpr char kFirmwareFileFilter[] = "HEX files (*.x00)|*.x00|MCS files (*.mcs)|*.mcs|All files (*.*)|*.*";

class TFirmwarePanel : public TPanel {
    QMX_DECLARE_CLASS(TFirmwarePanel)
public:
    TFirmwarePanel(TComponent* owner, TFirmwarePanelServices services);
    ~TFirmwarePanel() override;

    TLabel* KonfProgramPlikLabel = nullptr;
    TButton* KonfProgramOtworzButton = nullptr;
    TButton* KonfProgramStartButton = nullptr;
    TCheckBox* KonfReprogramCheckBox = nullptr;
    TLabel* KonfProgramStatusLabel = nullptr;
    TEdit* KonfProgramStatusEdit = nullptr;
    TLabel* KonfProgramNazwaLabel = nullptr;
    TEdit* KonfProgramNazwaEdit = nullptr;
    TLabel* KonfProgramKasujLabel = nullptr;
    TProgressBar* KonfProgramKasujProgressBar = nullptr;
    TLabel* KonfProgramProgressLabel = nullptr;
    TProgressBar* KonfProgramProgressBar = nullptr;
    // The link's state while the dialog is open (the intro status text and
    // the head start-up's progress).
    TEdit* KonfProgramStanPolaczeniaEdit = nullptr;
    TProgressBar* KonfProgramStanPolaczeniaProgressBar = nullptr;

    void KonfProgramOtworzButtonClick(TObject& sender);
    void KonfProgramStartButtonClick(TObject& sender);

    TFirmwareProgramming& Logic() { return *logic_; }
    // The controls show the logic's state.
    void ShowState();
    // Told whether the window around may be used (false while a run is on).
    std::function<void(bool enabled)> OnDialogEnabled;

private:
    TFirmwarePanelServices services_;
    std::unique_ptr<TFirmwareProgramming> logic_;
};

}  // namespace qmx
