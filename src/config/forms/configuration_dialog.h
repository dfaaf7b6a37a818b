// The configuration dialog (TKonfiguracjaForm): one tab per group of
// settings, the head link's choice and reconnect, the rotary table's serial
// link, the wireless meteo station and the firmware programming. The dialog
// edits a copy of what is in force (config/configuration_model.h) and
// mirrors it; "&Zastosuj" hands the copy to ApplyConfiguration, "&Anuluj"
// drops it. TConfigurationDialogs is the main window's configuration family.
// Window thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/configuration_model.h"
#include "config/forms/firmware_panel.h"
#include "config/forms/method_buttons.h"
#include "core/main_state.h"
#include "core/mode_dialogs.h"
#include "link/connection_commands.h"
#include "link/send_thread.h"
#include "platform/controls/forms.h"

namespace qmx {

class IDialogService;
class TButton;
class TCheckBox;
class TComboBox;
class TCommClient;
class TCommContext;
class TEdit;
class TGroupBox;
class TImage;
class TLabel;
class TLanguage;
class TListBox;
class TPageControl;
class TProgressBar;
class TRadioButton;
class TRadioGroup;
class TRealSpinEdit;
class TScrollBox;
class TStringGrid;
class TTabSheet;
class TTimer;

// What the dialog needs of the program, owned by the application.
struct TConfigurationDialogContext {
    TApplication& Application;
    TLanguage& Language;
    IDialogService& Dialogs;
    IConfigurationTarget& Target;
    TMainFields& Fields;  // MeasuringBarReset
    // What is in force when the dialog opens (settings, language, link).
    std::function<TConfigurationCopy()> TakeCopy;
    std::function<bool()> MPSActive;
    // Whether a page holds unsaved data, asked of the page itself (its
    // face), and the page's question to save it: false when the operator
    // cancelled or the file was not written.
    std::function<bool(int page)> PageHasData;
    std::function<bool(int page)> QuerySavePage;
    std::function<bool()> RotaryConnected;
    // The link-state edit at creation: the intro text, four blanks, the
    // connection-type text.
    std::function<std::string()> ConnectionStateText;
    // Bluetooth devices the main window knows (they come first in the list).
    std::function<int()> BluetoothCount;
    // Fills the list with the heads found and selects reselect when found;
    // the device the link connects to stays (the dialog's Cancel changes
    // nothing).
    std::function<void(TDeviceList& list, const std::string& reselect)> SearchDevices;
    // The reconnect's first half: the link choice to the service page, its
    // device list replaced, the disconnect, both link bars at 0.
    std::function<void(const TLinkChoiceState& link)> Disconnect;
    // Its second half, 500 ms later: the one-shot reconnect timer armed.
    std::function<void()> ArmReconnect;
    // The wireless readouts "--" (until the station answers).
    // The wireless station's commands: queued, done told on the window
    // thread what became of them (the link's SendConfirmed).
    std::function<void(const std::vector<TCommandSpec>& frames, std::function<void(TSendOutcome)> done)> SendConfirmed;
    // The head's link is open and answering; when it is not, the Interface
    // tab's reconnect is offered at once.
    std::function<bool()> LinkUp;
    std::function<void()> ResetWirelessReadouts;
    // The target-point dialog; true when it closed normally.
    std::function<bool()> ShowPunktyForm;
    // "Lock_Password" (salted hash) of the coefficient lock.
    std::function<std::string()> LockPasswordHash;
    // The method picture window (made once by the application): shown with a
    // picture name, hidden with an empty one. keepClear: the dialog's Apply
    // and Cancel buttons on the screen, which the picture must not cover.
    std::function<void(const std::string& picture, const TRect& keepClear)> ShowMethodPicture;
    // Loads a named picture of the picture library (glyphs).
    std::function<void(TImage& image, const std::string& name)> LoadPicture;
    // The rotary table: its client, line settings by COM port, and the
    // communication context its discovery runs in (nullptr: none).
    TCommContext* Comm = nullptr;
    TCommClient* RotaryClient = nullptr;
    std::function<void(uint32_t port)> ConfigureRotary;
    // Where the serial ports are looked for (the system's device tree).
    std::string SerialSysfsRoot = "/sys";
    // A "Tavik ZNR" converter is attached: the firmware tab shows.
    std::function<bool()> ZnrConverterAttached;
    // The firmware panel's services; its reconnect is this dialog's.
    TFirmwarePanelServices Firmware;
    // The logo: the folder it is kept in (writable) and the folders it is
    // looked for in, that one first.
    std::vector<std::string> LogoFolders;
    // The language files' folder (every file offered).
    std::string LanguagesFolder;
};

class TKonfiguracjaForm : public TForm {
    QMX_DECLARE_CLASS(TKonfiguracjaForm)
public:
    TKonfiguracjaForm(TComponent* owner, TConfigurationDialogContext& context);
    ~TKonfiguracjaForm() override;

    TPageControl* KonfiguracjaPageControl = nullptr;
    std::array<TTabSheet*, kConfigTabCount> Tabs{};
    TButton* ZastosujButton = nullptr;
    TButton* AnulujButton = nullptr;

    // ---- tab 0: link ----
    TRadioButton* InterfejsKomunikacjaUSBRadioButton = nullptr;
    TRadioButton* InterfejsKomunikacjaRSRadioButton = nullptr;
    TRadioButton* InterfejsKomunikacjaSymulatorRadioButton = nullptr;
    TRadioButton* InterfejsKomunikacjaWLANButton = nullptr;
    TLabel* InterfejsKomunikacjaListLabel = nullptr;
    TListBox* InterfejsKomunikacjaListBox = nullptr;
    TButton* InterfejsKomunikacjaSzukajButton = nullptr;
    TComboBox* InterfejsKomunikacjaPortComboBox = nullptr;
    TLabel* btNameLabel = nullptr;
    TGroupBox* InterfejsStanPolaczeniaGroupBox = nullptr;
    TButton* InterfejsStanPolaczeniaButton = nullptr;
    TEdit* InterfejsStanPolaczeniaEdit = nullptr;
    TProgressBar* InterfejsStanPolaczeniaProgressBar = nullptr;
    TPageControl* KonfiguracjaInterfacePageControl = nullptr;
    TEdit* InterferjsKomunikacjaAdresMaskEdit = nullptr;
    TEdit* InterferjsKomunikacjaMaskaMaskEdit = nullptr;
    TEdit* InterferjsKomunikacjaBramaMaskEdit = nullptr;
    TRealSpinEdit* InterferjsKomunikacjaPortSpinEdit = nullptr;
    TCheckBox* InterfejsKomunikacjaDHCPCheckBox = nullptr;
    TCheckBox* InterfejsKomunikacjaAdHocCheckBox = nullptr;
    TComboBox* InterfejsKomunikacjaWEPComboBox = nullptr;
    TEdit* InterferjsKomunikacjaWEPEdit = nullptr;
    TComboBox* InterfejsKonfiguracjaSSIDComboBox = nullptr;
    TButton* InterfejsKonfiguracjaSSIDButton = nullptr;
    TEdit* InterferjsKomunikacjaMACEdit = nullptr;
    TButton* InterfejsOdczytajButton = nullptr;
    TButton* InterfejsZapiszButton = nullptr;
    TGroupBox* InterfejsJezykGroupBox = nullptr;

    // ---- tab 1: positioning ----
    // The four method buttons ("Liniowa", "Pielgrzym 1", "Pielgrzym efektywny",
    // "Pielgrzym standard"), method 0 to 3.
    std::unique_ptr<TMethodButtons> PozycjonowanieMetodaPomiaruButtons;
    TRealSpinEdit* PozycjonowanieMetodaPomiaruLiczbaCykliRealSpinEdit = nullptr;
    TCheckBox* PozycjonowaniePomiarPrzodCheckBox = nullptr;
    TCheckBox* PozycjonowaniePozycjonowanieProstoliniowoscCheckBox = nullptr;
    TRadioGroup* PozycjonowanieZaliczaniePunktowRadioGroup = nullptr;
    TRadioGroup* PozycjonowaniePunktyRadioGroup = nullptr;
    TCheckBox* PozycjonowanieKorekcjaWartosciCheckBox = nullptr;
    TCheckBox* PozycjonowanieStopPoCykluCheckBox = nullptr;
    TCheckBox* PozycjonowanieKasujNajazdCheckBox = nullptr;
    TCheckBox* PozycjonowanieAutomatycznaZmianaZnakuCheckBox = nullptr;
    TRealSpinEdit* PozycjonowanieDetekcjaPunktuOdstepRealSpinEdit = nullptr;
    TRealSpinEdit* PozycjonowanieDetekcjaPunktuDrganiaRealSpinEdit = nullptr;
    TRealSpinEdit* PozycjonowanieDetekcjaPunktuZaliczenieRealSpinEdit = nullptr;
    TRealSpinEdit* PozycjonowanieDetekcjaPunktuBladRealSpinEdit = nullptr;
    std::array<TLabel*, 3> PozycjonowanieDetekcjaJednostkaLabels{};
    TButton* PozycjonowanieDomyslneButton = nullptr;
    TCheckBox* PozycjonowanieRozszerzonyRaportCheckBox = nullptr;
    // The six folders in tab order (positioning, velocity, straightness,
    // flatness, FFT, rotary) and their browse buttons.
    std::array<TEdit*, 6> FolderEdits{};
    std::array<TButton*, 6> FolderButtons{};

    // ---- tabs 3 to 5 ----
    TRadioGroup* ProstoliniowoscMetodaPomiarRadioGroup = nullptr;
    TRadioGroup* ProstoliniowoscRodzajStatystykaRadioGroup = nullptr;
    TGroupBox* ProstoliniowoscDetekcjaGroupBox = nullptr;
    TRealSpinEdit* ProstoliniowoscDetekcjaOdstepRealSpinEdit = nullptr;
    TRealSpinEdit* ProstoliniowoscDetekcjaDrganiaRealSpinEdit = nullptr;
    TRealSpinEdit* ProstoliniowoscDetekcjaZaliczenieRealSpinEdit = nullptr;
    // "Koperta" (0) and "Siatka" (1).
    std::unique_ptr<TMethodButtons> MapaPlaskosciMetodaButtons;
    TRealSpinEdit* MapaPlaskosciOsiPionoweRealSpinEdit = nullptr;
    TRealSpinEdit* MapaPlaskosciOsiPoziomeRealSpinEdit = nullptr;
    TRadioGroup* FFTPomiarCiaglyRadioGroup = nullptr;
    TRadioGroup* FFTPomiarPojedynczyRadioGroup = nullptr;

    // ---- tab 6: meteo ----
    TRealSpinEdit* MeteoTemperaturaOdniesieniaRealSpinEdit = nullptr;
    TLabel* MeteoTemperaturaOdniesieniaJednostkaLabel = nullptr;
    TRadioGroup* MeteoJednostkaTemperaturaRadioGroup = nullptr;
    TRadioGroup* MeteoJednostkaCisnienieRadioGroup = nullptr;
    std::array<TCheckBox*, 4> MeteoCzujnikCheckBoxes{};  // humidity, pressure, air, material

    // ---- tab 7: general ----
    TRadioGroup* OgolneSystemJednostekRadioGroup = nullptr;
    TRadioGroup* OgolneJednostkaDlugosciRadioGroup = nullptr;
    TRadioGroup* OgolneJednostkaPredkosciRadioGroup = nullptr;
    TRadioGroup* KatJednostkaMetrycznaRadioGroup = nullptr;
    TRadioGroup* OgolneTypInterferometrRadioGroup = nullptr;
    TRadioGroup* OgolneRozdzielczoscInterferometrRadioGroup = nullptr;
    TRadioGroup* OgolneRozszerzonaPrecyzjaRadioGroup = nullptr;
    // Every language file, in a scrolled group.
    TScrollBox* InterfejsJezykScrollBox = nullptr;
    TRadioGroup* InterfejsJezykRadioGroup = nullptr;

    // ---- tab 8: wireless meteo ----
    TButton* bWiMeteoReconnect = nullptr;
    TButton* bWiMeteoOn = nullptr;
    TEdit* bWiMeteoReconnect_Info = nullptr;
    TEdit* bWiMeteoOn_Info = nullptr;
    TGroupBox* WiMeteoCzujnikiGroupBox = nullptr;

    // ---- tab 9: coefficients and logo ----
    TRealSpinEdit* KonfiguracjaWspolczynnikiPodstawkaRealSpinEdit = nullptr;
    TRealSpinEdit* KonfiguracjaWspolczynnikWollastonRealSpinEdit = nullptr;
    TRealSpinEdit* KonfiguracjaBladKataRealSpinEdit = nullptr;
    TRealSpinEdit* KonfiguracjaWspolczynnikIK1RealSpinEdit = nullptr;
    std::array<TButton*, 3> EdycjaButtons{};  // Wollaston, angle error, IK1
    TButton* WspDefaultButton = nullptr;
    TEdit* SciezkaDoLogoEdit = nullptr;
    TButton* SciezkaDoLogoButton = nullptr;
    TImage* LogoFirmyImage = nullptr;

    // ---- tab 10: firmware ----
    TFirmwarePanel* FirmwarePanel = nullptr;

    // ---- tab 11: rotary table ----
    TPageControl* RotaryPageControl = nullptr;
    TStringGrid* ListaPortow = nullptr;
    TButton* RotarySzukajButton = nullptr;
    TButton* RotaryPolaczButton = nullptr;
    TButton* RotaryRozlaczButton = nullptr;
    TEdit* StatusPolaczeniaRotaryEdit = nullptr;
    std::unique_ptr<TMethodButtons> PozycjonowanieRotaryMetodaPomiaruButtons;
    TRealSpinEdit* PozycjonowanieRotaryLiczbaCykliRealSpinEdit = nullptr;
    TCheckBox* PozycjonowanieRotaryStopPoCykluCheckBox = nullptr;
    TCheckBox* PozycjonowanieRotaryKorekcjaWartosciCheckBox = nullptr;
    TCheckBox* PozycjonowanieRotaryPomiarPrzodCheckBox = nullptr;
    TCheckBox* PozycjonowanieRotaryKasujNajazdCheckBox = nullptr;
    TRadioGroup* PozycjonowanieRotaryPunktyRadioGroup = nullptr;
    TRadioGroup* PozycjonowanieRotaryZaliczaniePunktowRadioGroup = nullptr;
    TRealSpinEdit* RotaryDetekcjaPunktuOdstepRealSpinEdit = nullptr;
    TRealSpinEdit* RotaryDetekcjaPunktuDrganiaRealSpinEdit = nullptr;
    TRealSpinEdit* RotaryDetekcjaPunktuZaliczenieRealSpinEdit = nullptr;
    TRealSpinEdit* RotaryDetekcjaPunktuBladRealSpinEdit = nullptr;

    TTimer* ReconnectTimer = nullptr;  // the reconnect's 500 ms

    // ---- handlers ----
    void FormCreate(TObject& sender);
    void ZastosujButtonClick(TObject& sender);
    void AnulujButtonClick(TObject& sender);
    void FormClose(TObject& sender, TCloseAction& action);
    void InterfejsKomunikacjaUSBRadioButtonClick(TObject& sender);
    void InterfejsKomunikacjaSzukajButtonClick(TObject& sender);
    // The device list of the link chosen (those of the other kind left out),
    // selected chosen when listed.
    void ShowDeviceList(std::vector<std::string> devices, const std::string& chosen);
    void InterfejsStanPolaczeniaButtonClick(TObject& sender);
    void InterfejsKonfiguracjaSSIDButtonClick(TObject& sender);
    // Leaving an address edit: false when the address was refused (the
    // error has been shown).
    bool AddressEditExit(TEdit& edit);
    void OgolneSystemJednostekRadioGroupClick(TObject& sender);
    void PozycjonowanieMetodaClick(TObject& sender);
    void PozycjonowaniePunktyClick(TObject& sender);
    void DetectionWindowExit(TObject& sender);
    void DetectionVibrationExit(TObject& sender);
    void RotarySzukajButtonClick(TObject& sender);
    void RotaryPolaczButtonClick(TObject& sender);
    void RotaryRozlaczButtonClick(TObject& sender);
    void bWiMeteoReconnectClick(TObject& sender);
    void bWiMeteoOnClick(TObject& sender);
    void EdycjaButtonClick(int which);
    void SciezkaDoLogoButtonClick(TObject& sender);
    // Loads a logo file into the image; false (and the message) when it is
    // no bitmap; a missing file clears the logo.
    bool LoadLogo(const std::string& fileName);
    // The shown logo into the first logo folder under the name; false when
    // it could not be written.
    bool SaveLogo(const std::string& name);

    // The rotary client's status events ("RotaryConnected", ...).
    void ShowRotaryStatus(const std::string& textKey, const std::string& suffix);
    // The intro status and the head start-up's progress.
    void ShowConnectionState(const std::string& text);
    void SetConnectionProgress(int percent);
    // The head start-up has ended (ready: the head is ready): Apply is
    // offered again, and Reconnect while the head is not ready.
    void ConnectionEnded(bool ready);
    // The link's state changed while the dialog is open (lost, closed):
    // Reconnect is offered as soon as the link is not up, as at creation.
    void FollowLink();

    // The copy the controls edit (read back from them by Collect).
    const TConfigurationCopy& Copy() const { return copy_; }
    // The controls' values into the copy.
    void Collect();
    // A map measured on one layout (method, line counts) is read on another
    // after Apply: its data are offered for saving first; false puts the
    // layout in force back into the controls.
    bool FlatnessLayoutAgreed();
    // Apply's question before it starts the page's run anew (the page's save
    // question); without agreement the settings that would are kept.
    bool RestartAgreed();
    void KeepRestartingSettings();
    bool PageHasData(int page) const;
    // The flatness method and line counts of a settings record in the controls.
    void ShowFlatnessLayout(const TSettingsValues& s);
    // The logo picture's chosen file name (empty: none chosen).
    const std::string& LogoFileName() const { return logoFile_; }
    // The language ids in the order of the language group.
    const std::vector<std::string>& LanguageIds() const { return languageIds_; }

private:
    // The wireless station's command 80 + command, its outcome in info; the
    // readouts "--" once an acknowledged reconnect asks the station again.
    void SendWirelessCommand(int command, TEdit& info, bool resetReadouts);
    // Expires with the dialog: an outcome posted after it closed does nothing.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    // Apply and Cancel on the screen (the method picture keeps clear of them).
    TRect ButtonsOnScreen() const;
    void BuildLinkTab();
    void BuildPositioningTab();
    void BuildPageTabs();
    void BuildMeteoTab();
    void BuildGeneralTab();
    void BuildWiMeteoTab();
    void BuildCoefficientsTab();
    void BuildFirmwareTab();
    void BuildRotaryTab();
    void FillLanguages();
    void LoadMethodGlyphs();
    void LoadControls();
    void ShowDetection();
    // A detection field's value in mm; one shown as mm shows keeps mm exactly.
    double DetectionLength(TRealSpinEdit& edit, double mm);
    // The positioning window and vibration as their fields show them.
    TWindowVibration DetectionPairShown();
    // The pair into the copy and onto both fields.
    void TakeDetectionPair(const TWindowVibration& v);
    void ShowUnitLists();
    void ShowMethodDependencies();
    std::string Text(const char* key) const;
    void Warn(const std::string& text);
    TLinkChoiceState LinkFromControls() const;

    TConfigurationDialogContext& context_;
    TConfigurationCopy copy_;
    std::vector<std::string> languageIds_;
    std::string logoFile_;
    std::vector<uint32_t> rotaryPorts_;
    bool loading_ = false;
    int shownMethod_ = 0;
    int shownFlatnessMethod_ = 0;
    int shownRotaryMethod_ = 0;
    bool simulator_ = false;
    std::string deviceInUse_;  // the device the link connects to, as the dialog opened
    bool reconnecting_ = false;  // until the start-up after a reconnect ends
};

// The main window's configuration family.
class TConfigurationDialogs : public IConfigurationDialogs {
public:
    explicit TConfigurationDialogs(TConfigurationDialogContext context);
    ~TConfigurationDialogs() override;

    bool ShowConfigurationDialog() override;
    bool ConfigurationDialogExists() const override;
    void ShowConnectionState(const std::string& text) override;
    // The start-up's progress into the open dialog's bars.
    void SetConnectionProgress(int percent);
    // The start-up's end into the open dialog.
    void ConnectionEnded(bool ready);
    // The link's state changed: the open dialog follows it.
    void FollowLink();
    // The rotary client's events while the dialog is open.
    void ShowRotaryStatus(const std::string& textKey, const std::string& suffix);
    // The open dialog (nullptr: none).
    TKonfiguracjaForm* Form() const;
    // The open dialog's device list, which the connect button reads.
    const TDeviceList* DeviceList() const;

    TConfigurationDialogContext& Context() { return context_; }

private:
    TConfigurationDialogContext context_;
    TFormSlot<TKonfiguracjaForm> form_;
    mutable TDeviceList devices_;
};

}  // namespace qmx
