/*
 * Builds the tabbed settings window in code and moves values between its controls and one working
 * copy of the configuration. The constructor creates the controls. FormCreate then takes the copy
 * and LoadControls shows it, with loading_ set so that click handlers stay silent. Collect is the
 * way back: it reads the controls into the copy, both on Apply and when the unit system changes.
 * Apply first settles the questions about runs that would be lost, and then hands the copy to
 * ApplyConfiguration. A small owner class at the end creates a new form for each showing and
 * forwards link and rotary status to it while it is up.
 */
#include "config/forms/configuration_dialog.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "comm/comm_client.h"
#include "comm/comm_discovery_serial.h"
#include "comm/comm_errors.h"
#include "comm/comm_wifi.h"
#include "core/controls/lock_dialogs.h"
#include "core/controls/real_spin_edit.h"
#include "core/language.h"
#include "core/main_pages.h"
#include "platform/components/strings.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/grids.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

void SetFormFont(TControl& control) {
    control.Font().SetName("Arial");
    control.Font().SetHeight(-13);
}

// Size of the page control in pixels. The form adds 16 to the width for the margins and 56 to the
// height for the button row, which gives a client area of 676 by 476. The Apply and Cancel buttons
// are placed from these two numbers as well, so they move along when the tabs grow.
constexpr int kTabWidth = 660, kTabHeight = 420;
// Size of the logo preview. LoadLogo draws into a bitmap of the preview's size and SaveLogo stores
// that bitmap, so these numbers also decide the pixel size of the stored logo, not just its look
// in the dialog.
constexpr int kImageWidth = 240, kImageHeight = 100;

// Sheets join the page control in the order they are made, and that order gives their index.
// Callers that later address a sheet by number, such as SetActivePageIndex with a TConfigTab
// value, rely on it.
TTabSheet* MakeTab(TComponent* owner, TPageControl* pc, const char* name, const char* caption) {
    auto* t = new TTabSheet(owner);
    t->SetName(name);
    t->SetPageControl(pc);
    t->SetCaption(caption);
    return t;
}

// Items keep the order of the list passed in. For most groups LoadControls and Collect trade the
// item index directly with the stored setting, so reordering or inserting a caption changes the
// meaning of values already saved.
TRadioGroup* MakeRadioGroup(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int x, int y,
                            int w, int h, std::initializer_list<const char*> items) {
    auto* g = MakeControl<TRadioGroup>(owner, parent, name, x, y, w, h);
    g->SetCaption(caption);
    for (const char* i : items) g->Items().Add(i);
    return g;
}

TCheckBox* MakeCheck(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int x, int y,
                     int w) {
    auto* c = MakeControl<TCheckBox>(owner, parent, name, x, y, w, 20);
    c->SetCaption(caption);
    return c;
}

TLabel* MakeLabel(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int x, int y, int w) {
    auto* l = MakeControl<TLabel>(owner, parent, name, x, y, w, 18);
    l->SetCaption(caption);
    return l;
}

// The range given here is also what the operator is held to once FormCreate has called
// RefuseOutOfRangeInputs. Fields whose unit can change get new limits later, from ShowDetection or
// from the temperature unit handler.
TRealSpinEdit* MakeSpin(TComponent* owner, TWinControl* parent, const char* name, int x, int y, double min, double max,
                        double increment, int precision) {
    auto* s = MakeControl<TRealSpinEdit>(owner, parent, name, x, y, 110, 24);
    s->SetMinValue(min);
    s->SetMaxValue(max);
    s->SetIncrement(increment);
    s->SetPrecision(precision);
    return s;
}

TButton* MakeButton(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int x, int y,
                    int w = 110) {
    auto* b = MakeControl<TButton>(owner, parent, name, x, y, w, 26);
    b->SetCaption(caption);
    return b;
}

// One row of a point-detection group (linear and rotary): caption label,
// spin edit and, where UnitName is given, the unit label right of the spin.
struct TDetectionRowSpec {
    const char* LabelName;
    const char* Caption;
    const char* SpinName;
    // Limits in the unit shown, not in millimetres. For the linear length rows they are
    // provisional: ShowDetection replaces them, and the precision, as soon as the unit system is
    // known. The rotary rows and the times keep what is given here.
    double Min, Max, Increment;
    int Precision;
    const char* UnitName;
    const char* Unit;
};

// Row i's label stands at labelLeft, top + i * pitch; its spin 4 pixels higher.
// Returns the spins and the unit labels (null where a row has none).
std::pair<std::array<TRealSpinEdit*, 4>, std::array<TLabel*, 4>> BuildDetectionRows(
    TComponent* owner, TWinControl* group, const std::array<TDetectionRowSpec, 4>& rows, int labelLeft, int top,
    int pitch) {
    std::array<TRealSpinEdit*, 4> spins{};
    std::array<TLabel*, 4> units{};
    for (int i = 0; i < 4; ++i)
        MakeLabel(owner, group, rows[i].LabelName, rows[i].Caption, labelLeft, top + i * pitch, 250);
    for (int i = 0; i < 4; ++i) {
        const TDetectionRowSpec& r = rows[i];
        // With the linear group's top of 24 and pitch of 28, row 2 has its label at 24 + 56 = 80
        // and its spin at 76, which puts the text level with the middle of the taller field.
        spins[i] = MakeSpin(owner, group, r.SpinName, 270, top - 4 + i * pitch, r.Min, r.Max, r.Increment, r.Precision);
    }
    for (int i = 0; i < 4; ++i)
        if (rows[i].UnitName)
            units[i] = MakeLabel(owner, group, rows[i].UnitName, rows[i].Unit, 388, top + i * pitch, 40);
    // The position in both arrays is the row number, so the callers pick the fields out by the
    // order of their row table. Swapping two rows there means swapping the assignments after the
    // call.
    return {spins, units};
}

// The folder slots' caption keys of the browser's title, in tab order.
constexpr std::array<const char*, 6> kFolderCaptionKeys = {"CapPoz",     "CapPomPred", "CapProsto",
                                                           "CapMapPlas", "CapFFT",     "CapRotary"};
// Indexed by the method number, 0 for linear and 1 to 3 for the others, in the same order as the
// method buttons. PozycjonowanieMetodaClick checks for a negative index before it reads the table.
constexpr std::array<const char*, 4> kMethodPictures = {"liniowe", "pielgrzym_1", "pielgrzym_2", "pielgrzym_3"};

}  // namespace

// clang-format off
QMX_BEGIN_CLASS(TKonfiguracjaForm, TForm)
QMX_END_CLASS()
// clang-format on

TKonfiguracjaForm::TKonfiguracjaForm(TComponent* owner, TConfigurationDialogContext& context)
    : TForm(owner), context_(context) {
    SetName("KonfiguracjaForm");
    SetCaption("Konfiguracja");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(kTabWidth + 16);
    SetClientHeight(kTabHeight + 56);
    SetFormFont(*this);

    KonfiguracjaPageControl =
        MakeControl<TPageControl>(this, this, "KonfiguracjaPageControl", 8, 8, kTabWidth, kTabHeight);
    // The rows must stand in the order of TConfigTab. Tabs[] is indexed with those constants and
    // ConfigTabForPage's answer is used directly as a page index, so a row out of place would put
    // a tab's controls under another tab's caption.
    const char* tabs[kConfigTabCount][2] = {
        {"InterfejsTabSheet", "I&nterfejs"},
        {"PozycjonowanieTabSheet", "&Pozycjonowanie"},
        {"PredkoscTabSheet", "P&r\u0119dko\u015B\u0107"},
        {"ProstoliniowoscTabSheet", "Pro&stoliniowo\u015B\u0107"},
        {"MapaPlaskosciTabSheet", "&Mapa p\u0142asko\u015Bci"},
        {"FFTTabSheet", "&FFT"},
        {"MeteoTabSheet", "M&eteo"},
        {"OgolneTabSheet", "&Og\u00F3lne"},
        {"WiMeteoTabSheet", "WiMeteo"},
        {"WspolczynnikiTabSheet", "Wsp\u00F3\u0142czynniki"},
        {"AktualizacjaTabSheet", "&Aktualizacja firmware"},
        {"RotaryTabSheet", "St\u00F3\u0142 obrotowy"},
    };
    for (int i = 0; i < kConfigTabCount; ++i) Tabs[i] = MakeTab(this, KonfiguracjaPageControl, tabs[i][0], tabs[i][1]);

    ZastosujButton = MakeButton(this, this, "ZastosujButton", "&Zastosuj", kTabWidth - 224, kTabHeight + 20);
    // As the default button it is pressed by Enter from inside an edit, without that edit's OnExit
    // having run. Collect therefore repeats the checks that the exit handlers make.
    ZastosujButton->SetDefault(true);
    ZastosujButton->OnClick = [this](TObject& s) { ZastosujButtonClick(s); };
    AnulujButton = MakeButton(this, this, "AnulujButton", "&Anuluj", kTabWidth - 102, kTabHeight + 20);
    AnulujButton->Cancel = true;
    AnulujButton->OnClick = [this](TObject& s) { AnulujButtonClick(s); };

    // Created switched off. InterfejsStanPolaczeniaButtonClick starts it after the old link has
    // been told to disconnect, and the 500 ms let that finish before the new connection is armed.
    ReconnectTimer = new TTimer(this);
    ReconnectTimer->SetName("ReconnectTimer");
    ReconnectTimer->SetEnabled(false);
    ReconnectTimer->SetInterval(500);
    ReconnectTimer->OnTimer = [this](TObject&) {
        // Switched off first, which turns the repeating timer into a single shot for each press of
        // the reconnect button.
        ReconnectTimer->SetEnabled(false);
        if (context_.ArmReconnect) context_.ArmReconnect();
        InterfejsStanPolaczeniaButton->SetEnabled(false);
    };

    // BuildRotaryTab has to stay after BuildPositioningTab and BuildPageTabs. Its last loop
    // attaches the browse handlers to all six folder rows, and rows 0 to 4 are created by those
    // two.
    BuildLinkTab();
    BuildPositioningTab();
    BuildPageTabs();
    BuildMeteoTab();
    BuildGeneralTab();
    BuildWiMeteoTab();
    BuildCoefficientsTab();
    BuildFirmwareTab();
    BuildRotaryTab();

    // The values are not loaded in the constructor but in FormCreate, when the whole set of
    // controls exists. The handlers attached while building refer to controls of other tabs, which
    // is harmless as long as nothing fires before that.
    OnCreate = [this](TObject& s) { FormCreate(s); };
    OnClose = [this](TObject& s, TCloseAction& a) { FormClose(s, a); };
    // Not while the firmware is being programmed.
    OnCloseQuery = [this](TObject&, bool& canClose) { canClose = !FirmwarePanel || !FirmwarePanel->Logic().Running(); };
}

// The firmware panel goes first, so its worker ends before the controls it
// reports to.
TKonfiguracjaForm::~TKonfiguracjaForm() { delete FirmwarePanel; }

// Looks the key up in the current language and falls back to the key itself. A missing translation
// therefore shows up as a readable key name in the message instead of an empty box.
std::string TKonfiguracjaForm::Text(const char* key) const {
    std::string t = context_.Language.GetLanguageText(key);
    return t.empty() ? key : t;
}

void TKonfiguracjaForm::Warn(const std::string& text) {
    context_.Dialogs.MessageBox({text, Text("ErrUwag"), TMsgButtons::OK, TMsgIcon::Warning});
}

// ---- building ---------------------------------------------------------------------------

void TKonfiguracjaForm::BuildLinkTab() {
    // The four link buttons share one handler. It looks at which button is checked and ignores the
    // sender, so the DHCP and AdHoc boxes and FormCreate can call it as well to bring the tab into
    // line.
    TTabSheet* t = Tabs[ctInterface];
    InterfejsKomunikacjaUSBRadioButton =
        MakeControl<TRadioButton>(this, t, "InterfejsKomunikacjaUSBRadioButton", 12, 12, 120, 20);
    InterfejsKomunikacjaUSBRadioButton->SetCaption("&USB");
    InterfejsKomunikacjaRSRadioButton =
        MakeControl<TRadioButton>(this, t, "InterfejsKomunikacjaRSRadioButton", 12, 36, 120, 20);
    InterfejsKomunikacjaRSRadioButton->SetCaption("&Bluetooth");
    InterfejsKomunikacjaSymulatorRadioButton =
        MakeControl<TRadioButton>(this, t, "InterfejsKomunikacjaSymulatorRadioButton", 12, 60, 120, 20);
    InterfejsKomunikacjaSymulatorRadioButton->SetCaption("&Symulator");
    InterfejsKomunikacjaWLANButton =
        MakeControl<TRadioButton>(this, t, "InterfejsKomunikacjaWLANButton", 12, 84, 120, 20);
    InterfejsKomunikacjaWLANButton->SetCaption("&WiFi");
    // Hidden, but still part of the choice logic: a copy whose link choice is 3 checks this button
    // in FormCreate, and the handler then shows the address and WiFi pages.
    InterfejsKomunikacjaWLANButton->SetVisible(false);
    for (TRadioButton* r : {InterfejsKomunikacjaUSBRadioButton, InterfejsKomunikacjaRSRadioButton,
                            InterfejsKomunikacjaSymulatorRadioButton, InterfejsKomunikacjaWLANButton})
        r->OnClick = [this](TObject& s) { InterfejsKomunikacjaUSBRadioButtonClick(s); };

    InterfejsKomunikacjaListLabel =
        MakeLabel(this, t, "InterfejsKomunikacjaListLabel", "Lista urzadzen:", 150, 12, 200);
    InterfejsKomunikacjaListBox = MakeControl<TListBox>(this, t, "InterfejsKomunikacjaListBox", 150, 32, 260, 110);
    InterfejsKomunikacjaListBox->OnClick = [this](TObject&) {
        // The index is -1 while nothing is selected. Picking a device other than the one in use
        // offers the reconnect; picking the one in use leaves the button as it was, because it may
        // be enabled for another reason, such as a link that is down.
        const int i = InterfejsKomunikacjaListBox->GetItemIndex();
        if (i >= 0 && InterfejsKomunikacjaListBox->Items()[i] != deviceInUse_)
            InterfejsStanPolaczeniaButton->SetEnabled(true);
    };
    InterfejsKomunikacjaSzukajButton = MakeButton(this, t, "InterfejsKomunikacjaSzukajButton", "&Szukaj", 420, 32);
    InterfejsKomunikacjaSzukajButton->OnClick = [this](TObject& s) { InterfejsKomunikacjaSzukajButtonClick(s); };
    InterfejsKomunikacjaPortComboBox =
        MakeControl<TComboBox>(this, t, "InterfejsKomunikacjaPortComboBox", 420, 66, 200, 24);
    // Visible just for WiFi, yet filled for each kind of link: LinkFromControls rebuilds the
    // device list and the chosen index of the link from this box, so its items matter even while
    // it is hidden.
    InterfejsKomunikacjaPortComboBox->SetStyle(csDropDownList);
    InterfejsKomunikacjaPortComboBox->SetVisible(false);
    btNameLabel = MakeLabel(this, t, "btNameLabel", "", 420, 96, 200);
    InterfejsKomunikacjaPortComboBox->OnChange = [this](TObject&) {
        btNameLabel->SetCaption(InterfejsKomunikacjaPortComboBox->GetText());
    };

    InterfejsStanPolaczeniaGroupBox =
        MakeControl<TGroupBox>(this, t, "InterfejsStanPolaczeniaGroupBox", 12, 150, 630, 84);
    InterfejsStanPolaczeniaGroupBox->SetCaption("Stan po\u0142\u0105czenia");
    InterfejsStanPolaczeniaEdit =
        MakeControl<TEdit>(this, InterfejsStanPolaczeniaGroupBox, "InterfejsStanPolaczeniaEdit", 10, 22, 470, 24);
    // Filled by the program through ShowConnectionState; the operator can read and copy the text
    // but not change it.
    InterfejsStanPolaczeniaEdit->SetReadOnly(true);
    InterfejsStanPolaczeniaButton = MakeButton(this, InterfejsStanPolaczeniaGroupBox, "InterfejsStanPolaczeniaButton",
                                               "&Po\u0142\u0105cz ponownie", 490, 20, 130);
    InterfejsStanPolaczeniaButton->SetEnabled(false);
    InterfejsStanPolaczeniaButton->OnClick = [this](TObject& s) { InterfejsStanPolaczeniaButtonClick(s); };
    InterfejsStanPolaczeniaProgressBar = MakeControl<TProgressBar>(
        this, InterfejsStanPolaczeniaGroupBox, "InterfejsStanPolaczeniaProgressBar", 10, 54, 610, 16);

    // WiFi only.
    KonfiguracjaInterfacePageControl =
        MakeControl<TPageControl>(this, t, "KonfiguracjaInterfacePageControl", 12, 244, 630, 140);
    TTabSheet* ip = MakeTab(this, KonfiguracjaInterfacePageControl, "KonfiguracjaInterfaceTabSheet1", "IP Config");
    TTabSheet* wifi = MakeTab(this, KonfiguracjaInterfacePageControl, "KonfiguracjaInterfaceTabSheet2", "WiFi Config");
    // Makes one labelled address field on the IP page. The length limit of 15 is four groups of
    // three digits and three dots, the fixed layout that CheckAddressText cuts into groups. The
    // exit handler keeps the pointer by value, as the local variable is gone when it runs.
    auto addressEdit = [this, ip](const char* name, const char* labelName, const char* caption, int y) {
        MakeLabel(this, ip, labelName, caption, 8, y + 3, 90);
        auto* e = MakeControl<TEdit>(this, ip, name, 100, y, 130, 24);
        e->SetMaxLength(15);
        e->OnExit = [this, e](TObject&) { AddressEditExit(*e); };
        return e;
    };
    InterferjsKomunikacjaAdresMaskEdit = addressEdit("InterferjsKomunikacjaAdresMaskEdit", "AdresLabel", "Adres IP", 8);
    InterferjsKomunikacjaMaskaMaskEdit =
        addressEdit("InterferjsKomunikacjaMaskaMaskEdit", "MaskaLabel", "Maska IP", 36);
    InterferjsKomunikacjaBramaMaskEdit =
        addressEdit("InterferjsKomunikacjaBramaMaskEdit", "BramaLabel", "Brama IP", 64);
    MakeLabel(this, ip, "PortLabel", "Port IP", 250, 11, 60);
    // The limits are those of a 16-bit port number. The field is disabled, so the port is
    // displayed for information and cannot be edited here.
    InterferjsKomunikacjaPortSpinEdit = MakeSpin(this, ip, "InterferjsKomunikacjaPortSpinEdit", 310, 8, 0, 65535, 1, 0);
    InterferjsKomunikacjaPortSpinEdit->SetValue(17516);
    InterferjsKomunikacjaPortSpinEdit->SetEnabled(false);
    InterfejsKomunikacjaDHCPCheckBox =
        MakeCheck(this, ip, "InterfejsKomunikacjaDHCPCheckBox", "U\u017Cyj DHCP", 250, 40, 140);
    InterfejsKomunikacjaAdHocCheckBox = MakeCheck(this, ip, "InterfejsKomunikacjaAdHocCheckBox", "AdHoc", 250, 64, 140);
    // The copy is written before the shared handler is called, because that handler works out the
    // shown DHCP state from the copy and would otherwise put the old tick back. During loading the
    // box is being set from the copy, so there is nothing to take over.
    InterfejsKomunikacjaDHCPCheckBox->OnClick = [this](TObject& s) {
        if (loading_) return;
        copy_.Link.Dhcp = InterfejsKomunikacjaDHCPCheckBox->GetChecked();
        InterfejsKomunikacjaUSBRadioButtonClick(s);
    };
    // AdHoc overrides DHCP: the shared handler unticks and disables the DHCP box while it is on,
    // and the address fields become editable. The DHCP wish itself stays in the copy at this
    // point, so unticking AdHoc can bring it back.
    InterfejsKomunikacjaAdHocCheckBox->OnClick = [this](TObject& s) {
        if (loading_) return;
        copy_.Link.AdHoc = InterfejsKomunikacjaAdHocCheckBox->GetChecked();
        InterfejsKomunikacjaUSBRadioButtonClick(s);
    };
    MakeLabel(this, wifi, "ZabezpieczenieLabel", "Zabezpieczenie", 8, 11, 100);
    InterfejsKomunikacjaWEPComboBox =
        MakeControl<TComboBox>(this, wifi, "InterfejsKomunikacjaWEPComboBox", 110, 8, 100, 24);
    InterfejsKomunikacjaWEPComboBox->SetStyle(csDropDownList);
    InterfejsKomunikacjaWEPComboBox->Items().Add("Brak");
    InterfejsKomunikacjaWEPComboBox->Items().Add("WEP");
    InterfejsKomunikacjaWEPComboBox->SetItemIndex(0);
    // The key is typed, never shown, never stored.
    InterferjsKomunikacjaWEPEdit = MakeControl<TEdit>(this, wifi, "InterferjsKomunikacjaWEPEdit", 220, 8, 150, 24);
    InterferjsKomunikacjaWEPEdit->SetPasswordChar('*');
    InterferjsKomunikacjaWEPEdit->SetEnabled(false);
    // Item 1 is WEP, the one choice that takes a key. The link handler applies the same test when
    // the WiFi pages are shown, so the field starts in the right state.
    InterfejsKomunikacjaWEPComboBox->OnChange = [this](TObject&) {
        InterferjsKomunikacjaWEPEdit->SetEnabled(InterfejsKomunikacjaWEPComboBox->GetItemIndex() == 1);
    };
    MakeLabel(this, wifi, "SSIDLabel", "SSID", 8, 41, 100);
    InterfejsKonfiguracjaSSIDComboBox =
        MakeControl<TComboBox>(this, wifi, "InterfejsKonfiguracjaSSIDComboBox", 110, 38, 200, 24);
    InterfejsKonfiguracjaSSIDButton = MakeButton(this, wifi, "InterfejsKonfiguracjaSSIDButton", "Szukaj...", 320, 37);
    InterfejsKonfiguracjaSSIDButton->OnClick = [this](TObject& s) { InterfejsKonfiguracjaSSIDButtonClick(s); };
    MakeLabel(this, wifi, "MACLabel", "MAC", 8, 71, 100);
    InterferjsKomunikacjaMACEdit = MakeControl<TEdit>(this, wifi, "InterferjsKomunikacjaMACEdit", 110, 68, 200, 24);
    InterferjsKomunikacjaMACEdit->SetReadOnly(true);
    // Nothing reads or writes the head's network settings.
    InterfejsOdczytajButton = MakeButton(this, t, "InterfejsOdczytajButton", "&Odczytaj", 420, 100);
    InterfejsZapiszButton = MakeButton(this, t, "InterfejsZapiszButton", "&Zapisz", 534, 100);
}

void TKonfiguracjaForm::BuildPositioningTab() {
    // The buttons stand in the order of the method numbers. Number 0 is linear, and
    // MethodDependencies treats any other number as a method that rules out forward-only runs, the
    // automatic sign change and generated points.
    TTabSheet* t = Tabs[ctPositioning];
    PozycjonowanieMetodaPomiaruButtons = std::make_unique<TMethodButtons>(
        this, t, "PozycjonowanieMetodaPomiaruGroupBox", "Metoda pomiaru", 12, 8, 200,
        std::vector<TMethodButtonItem>{
            {"PozycjonowanieLiniowaSpeedButton", "Liniowa", "liniowe_small"},
            {"PozycjonowaniePielgrzym1SpeedButton", "Pielgrzym 1", "pielgrzym_1_small"},
            {"PozycjonowaniePielgrzym2SpeedButton", "Pielgrzym efektywny", "pielgrzym_2_small"},
            {"PozycjonowaniePielgrzym3SpeedButton", "Pielgrzym standard", "pielgrzym_3_small"}});
    PozycjonowanieMetodaPomiaruButtons->OnClick = [this](TObject& s) { PozycjonowanieMetodaClick(s); };
    MakeLabel(this, t, "PozycjonowanieMetodaPomiaruLiczbaCykliLabel", "Liczba cykli w serii", 12, 142, 130);
    PozycjonowanieMetodaPomiaruLiczbaCykliRealSpinEdit =
        MakeSpin(this, t, "PozycjonowanieMetodaPomiaruLiczbaCykliRealSpinEdit", 150, 138, 1, 255, 1, 0);
    PozycjonowaniePomiarPrzodCheckBox =
        MakeCheck(this, t, "PozycjonowaniePomiarPrzodCheckBox", "Pomiary tylko w prz\u00F3d", 12, 170, 220);
    PozycjonowaniePozycjonowanieProstoliniowoscCheckBox =
        MakeCheck(this, t, "PozycjonowaniePozycjonowanieProstoliniowoscCheckBox",
                  "Jednoczesny pomiar prostoliniowo\u015Bci i prostopadlosci", 12, 194, 400);
    PozycjonowanieZaliczaniePunktowRadioGroup =
        MakeRadioGroup(this, t, "PozycjonowanieZaliczaniePunktowRadioGroup", "Zaliczenie punkt\u00F3w", 222, 8, 200, 60,
                       {"R\u0119czne", "Automatyczne"});
    PozycjonowaniePunktyRadioGroup = MakeRadioGroup(this, t, "PozycjonowaniePunktyRadioGroup", "Punkty", 222, 72, 200,
                                                    60, {"Generowane automatycznie", "Z listy"});
    // Choosing the second item opens the target-point dialog, so code that sets this group itself
    // has to hold loading_ while doing so.
    PozycjonowaniePunktyRadioGroup->OnClick = [this](TObject& s) { PozycjonowaniePunktyClick(s); };
    PozycjonowanieKorekcjaWartosciCheckBox =
        MakeCheck(this, t, "PozycjonowanieKorekcjaWartosciCheckBox", "Korekcja warto\u015Bci zadanej", 432, 12, 220);
    PozycjonowanieStopPoCykluCheckBox =
        MakeCheck(this, t, "PozycjonowanieStopPoCykluCheckBox", "Stop po ka\u017Cdym cyklu", 432, 36, 220);
    PozycjonowanieKasujNajazdCheckBox =
        MakeCheck(this, t, "PozycjonowanieKasujNajazdCheckBox", "Bez najazdu na punkt startowy", 432, 60, 220);
    PozycjonowanieAutomatycznaZmianaZnakuCheckBox =
        MakeCheck(this, t, "PozycjonowanieAutomatycznaZmianaZnakuCheckBox", "Automatyczna zmiana znaku", 432, 84, 220);
    PozycjonowanieRozszerzonyRaportCheckBox =
        MakeCheck(this, t, "PozycjonowanieRozszerzonyRaportCheckBox", "Rozszerzony raport", 432, 108, 220);
    // Disabled, so the operator sees the stored value without being able to change it. It is still
    // loaded and collected, and ApplyConfiguration passes it on to the rotary configuration when
    // that one is applied.
    PozycjonowanieRozszerzonyRaportCheckBox->SetEnabled(false);

    auto* g = MakeControl<TGroupBox>(this, t, "PozycjonowanieDetekcjaPunktuGroupBox", 12, 222, 470, 140);
    g->SetCaption("Detekcja punktu");
    const auto [linear, linearUnits] = BuildDetectionRows(
        this, g,
        {{{"PozycjonowanieDetekcjaPunktuOdstepLabel", "Minimalny odst\u0119p mi\u0119dzy punktami",
           "PozycjonowanieDetekcjaPunktuOdstepRealSpinEdit", 0, 1e7, 1, 3,
           "PozycjonowanieDetekcjaPunktuOdstepJednostkaLabel", "\u00B5m"},
          {"PozycjonowanieDetekcjaPunktuDrganiaLabel", "Drgania mniejsze ni\u017C",
           "PozycjonowanieDetekcjaPunktuDrganiaRealSpinEdit", 0, 1e7, 1, 3,
           "PozycjonowanieDetekcjaPunktuDrganiaJednostkaLabel", "\u00B5m"},
          {"PozycjonowanieDetekcjaPunktuZaliczenieLabel", "Zaliczenie punktu po oko\u0142o",
           "PozycjonowanieDetekcjaPunktuZaliczenieRealSpinEdit", kAcceptTimeMinTenths / 10.0,
           kAcceptTimeMaxTenths / 10.0, 0.5, 1, "PozycjonowanieDetekcjaPunktuZaliczenieJednostkaLabel", "s"},
          {"PozycjonowanieDetekcjaPunktuBladLabel", "Dopuszczalny b\u0142\u0105d",
           "PozycjonowanieDetekcjaPunktuBladRealSpinEdit", 0, 1e7, 1, 3,
           "PozycjonowanieDetekcjaPunktuBladJednostkaLabel", "\u00B5m"}}},
        10, 24, 28);
    // The indexes follow the row table above: window, vibration, accept time, permissible error.
    // Row 2 is the time, which is why its unit label is left out of the set that changes with the
    // unit system.
    PozycjonowanieDetekcjaPunktuOdstepRealSpinEdit = linear[0];
    PozycjonowanieDetekcjaPunktuDrganiaRealSpinEdit = linear[1];
    PozycjonowanieDetekcjaPunktuZaliczenieRealSpinEdit = linear[2];
    PozycjonowanieDetekcjaPunktuBladRealSpinEdit = linear[3];
    // The length units follow the display unit; the time stays in seconds.
    PozycjonowanieDetekcjaJednostkaLabels = {linearUnits[0], linearUnits[1], linearUnits[3]};
    // Each of the two fields gets its own handler because the field just left decides which value
    // gives way when the window is under twice the vibration.
    PozycjonowanieDetekcjaPunktuOdstepRealSpinEdit->OnExit = [this](TObject& s) { DetectionWindowExit(s); };
    PozycjonowanieDetekcjaPunktuDrganiaRealSpinEdit->OnExit = [this](TObject& s) { DetectionVibrationExit(s); };
    PozycjonowanieDomyslneButton = MakeButton(this, t, "PozycjonowanieDomyslneButton", "&Domy\u015Blne", 492, 330);
    // The defaults are 1 mm, 0.02 mm, 1 s and 0.8 mm, put into the fields in the unit selected. In
    // the metric system they read 1000, 20 and 800 µm, in the inch system about 39.370, 0.787 and
    // 31.496 mils. They go into the fields alone; the copy takes them over in Collect or when a
    // detection field is left.
    PozycjonowanieDomyslneButton->OnClick = [this](TObject&) {
        const TUnitSystem sys = static_cast<TUnitSystem>(OgolneSystemJednostekRadioGroup->GetItemIndex());
        PozycjonowanieDetekcjaPunktuOdstepRealSpinEdit->SetValue(DetectionShown(1.0, sys));
        PozycjonowanieDetekcjaPunktuDrganiaRealSpinEdit->SetValue(DetectionShown(0.02, sys));
        PozycjonowanieDetekcjaPunktuZaliczenieRealSpinEdit->SetValue(1.0);
        PozycjonowanieDetekcjaPunktuBladRealSpinEdit->SetValue(DetectionShown(0.8, sys));
        PozycjonowaniePozycjonowanieProstoliniowoscCheckBox->SetChecked(false);
    };
    // Folder of the tab.
    FolderEdits[0] = MakeControl<TEdit>(this, t, "PozycjonowanieKatalogEdit", 12, 372, 470, 24);
    FolderButtons[0] = MakeButton(this, t, "PozycjonowanieKatalogButton", "&Przegl\u0105daj...", 492, 371);
}

void TKonfiguracjaForm::BuildPageTabs() {
    // The index is the folder slot shared with FolderEdits, FolderButtons and kConfigFolderSlots.
    // The loop below builds slots 1 to 4; slot 0 belongs to the positioning tab and slot 5 to the
    // rotary tab, where the row sits at another place or on an inner page.
    const char* names[6][2] = {{"", ""},
                               {"PredkoscKatalogEdit", "PredkoscKatalogButton"},
                               {"ProstoliniowoscKatalogEdit", "ProstoliniowoscKatalogButton"},
                               {"MapaPlaskosciKatalogEdit", "MapaPlaskosciKatalogButton"},
                               {"FFTKatalogEdit", "FFTKatalogButton"},
                               {"RotaryKatalogEdit", "RotaryKatalogButton"}};
    const int tabOf[6] = {ctPositioning, ctVelocity, ctStraightness, ctFlatness, ctFFT, ctRotary};
    for (int i = 1; i < 5; ++i) {
        TTabSheet* t = Tabs[tabOf[i]];
        // Gives names such as PredkoscKatalogEditLabel. The temporary string lives until the end
        // of the statement, so the pointer from c_str() is valid for the whole call.
        MakeLabel(this, t, (std::string(names[i][0]) + "Label").c_str(), "Katalog", 12, 12, 200);
        FolderEdits[i] = MakeControl<TEdit>(this, t, names[i][0], 12, 32, 470, 24);
        FolderButtons[i] = MakeButton(this, t, names[i][1], "&Przegl\u0105daj...", 492, 31);
    }

    TTabSheet* s = Tabs[ctStraightness];
    // The item index is stored as the straightness method: 0 angular, 1 Wollaston, 2
    // three-dimensional, 3 pitch/yaw. ApplyRestartsRun compares this number with the method of the
    // run shown.
    ProstoliniowoscMetodaPomiarRadioGroup =
        MakeRadioGroup(this, s, "ProstoliniowoscMetodaPomiarRadioGroup", "Metoda pomiaru", 12, 70, 200, 124,
                       {"&K\u0105towa", "&Wollaston", "&3 D", "&Pitch/Yaw"});
    // The item index is stored as the reference line. Changing it can restart a straightness line
    // or a three-axis positioning run, because ApplyRestartsRun compares it with the reference
    // those were evaluated against.
    ProstoliniowoscRodzajStatystykaRadioGroup =
        MakeRadioGroup(this, s, "ProstoliniowoscRodzajStatystykaRadioGroup", "Rodzaj statystyki", 222, 70, 300, 100,
                       {"Metoda &punkt\u00F3w ko\u0144cowych", "Metoda &najmniejszych kwadrat\u00F3w", "&Brak"});
    ProstoliniowoscDetekcjaGroupBox =
        MakeControl<TGroupBox>(this, s, "ProstoliniowoscDetekcjaGroupBox", 12, 200, 470, 110);
    ProstoliniowoscDetekcjaGroupBox->SetCaption("Detekcja punktu");
    // Hidden, but its fields are still filled by LoadControls and ShowDetection and read by
    // Collect. The stored distances pass through them, and DetectionLength keeps the exact values
    // as long as the fields are untouched.
    ProstoliniowoscDetekcjaGroupBox->SetVisible(false);
    ProstoliniowoscDetekcjaOdstepRealSpinEdit = MakeSpin(
        this, ProstoliniowoscDetekcjaGroupBox, "ProstoliniowoscDetekcjaOdstepRealSpinEdit", 270, 20, 0, 1e7, 1, 3);
    ProstoliniowoscDetekcjaDrganiaRealSpinEdit = MakeSpin(
        this, ProstoliniowoscDetekcjaGroupBox, "ProstoliniowoscDetekcjaDrganiaRealSpinEdit", 270, 48, 0, 1e7, 1, 3);
    ProstoliniowoscDetekcjaZaliczenieRealSpinEdit =
        MakeSpin(this, ProstoliniowoscDetekcjaGroupBox, "ProstoliniowoscDetekcjaZaliczenieRealSpinEdit", 270, 76,
                 kAcceptTimeMinTenths / 10.0, kAcceptTimeMaxTenths / 10.0, 0.5, 1);
    // Item 2 is the 3 D method, the one for which the detection fields can be edited. With any
    // other item they keep their values but are disabled.
    ProstoliniowoscMetodaPomiarRadioGroup->OnClick = [this](TObject&) {
        const bool threeD = ProstoliniowoscMetodaPomiarRadioGroup->GetItemIndex() == 2;
        for (TRealSpinEdit* e : {ProstoliniowoscDetekcjaOdstepRealSpinEdit, ProstoliniowoscDetekcjaDrganiaRealSpinEdit,
                                 ProstoliniowoscDetekcjaZaliczenieRealSpinEdit})
            e->SetEnabled(threeD);
    };

    TTabSheet* f = Tabs[ctFlatness];
    // Button 0 is the envelope layout and button 1 the grid. The two line counts belong to the
    // grid, so they can be edited with method 1 alone.
    MapaPlaskosciMetodaButtons = std::make_unique<TMethodButtons>(
        this, f, "MapaPlaskosciMetodaGroupBox", "Metoda pomiaru", 12, 70, 200,
        std::vector<TMethodButtonItem>{{"MapaPlaskosciKopertaSpeedButton", "Koperta", "koperta_small"},
                                       {"MapaPlaskosciSiatkaSpeedButton", "Siatka", "siatka_small"}});
    MakeLabel(this, f, "MapaPlaskosciOsiPionoweLabel", "Liczba osi pionowych", 232, 84, 170);
    MakeLabel(this, f, "MapaPlaskosciOsiPoziomeLabel", "Liczba osi poziomych", 232, 114, 170);
    // Both directions take 3 to 8 lines. ApplyRestartsRun treats a changed count like a changed
    // layout, since the measured lines would then lie elsewhere on the surface.
    MapaPlaskosciOsiPionoweRealSpinEdit = MakeSpin(this, f, "MapaPlaskosciOsiPionoweRealSpinEdit", 410, 80, 3, 8, 1, 0);
    MapaPlaskosciOsiPoziomeRealSpinEdit =
        MakeSpin(this, f, "MapaPlaskosciOsiPoziomeRealSpinEdit", 410, 110, 3, 8, 1, 0);
    // Asks before a change that concerns a map holding data. The question is skipped while
    // loading, when the method is the one already shown and when there is no data, so clicking the
    // active button again has no effect.
    MapaPlaskosciMetodaButtons->OnClick = [this](TObject&) {
        const int method = MapaPlaskosciMetodaButtons->GetItemIndex();
        if (!loading_ && method != shownFlatnessMethod_ && PageHasData(pgFlatness)) {
            const TModalResult r = context_.Dialogs.MessageBox(
                {Text("InfoZmianMetMapPlas"), Text("ErrUwag"), TMsgButtons::YesNo, TMsgIcon::Warning});
            if (r == mrNo) {
                // Putting the old button back may fire this handler again; with loading_ held,
                // that second pass does not ask. The early return leaves the remembered method and
                // the state of the line fields as they were.
                TValueScope<bool> quiet(loading_, true);
                MapaPlaskosciMetodaButtons->SetItemIndex(shownFlatnessMethod_);
                return;
            }
        }
        // Remembered only once the change has been accepted, so it can serve as the value to go
        // back to at the next question.
        shownFlatnessMethod_ = method;
        MapaPlaskosciOsiPionoweRealSpinEdit->SetEnabled(method == 1);
        MapaPlaskosciOsiPoziomeRealSpinEdit->SetEnabled(method == 1);
    };

    TTabSheet* fft = Tabs[ctFFT];
    // The items are powers of two starting at 512, which is 2 to the 9th. The settings hold the
    // exponent, so LoadControls subtracts 9 and Collect adds it: exponent 11 is item 2, 2048. A
    // new item must keep this sequence unbroken.
    FFTPomiarCiaglyRadioGroup = MakeRadioGroup(this, fft, "FFTPomiarCiaglyRadioGroup", "Pomiar ci\u0105g\u0142y", 12,
                                               70, 200, 100, {"512", "1024", "2048"});
    FFTPomiarCiaglyRadioGroup->SetVisible(false);
    FFTPomiarPojedynczyRadioGroup = MakeRadioGroup(this, fft, "FFTPomiarPojedynczyRadioGroup", "Pomiar pojedynczy", 222,
                                                   70, 200, 190, {"512", "1024", "2048", "4096", "8192", "16384"});
    FFTPomiarPojedynczyRadioGroup->SetVisible(false);
}

void TKonfiguracjaForm::BuildMeteoTab() {
    TTabSheet* t = Tabs[ctMeteo];
    MakeLabel(this, t, "MeteoTemperaturaOdniesieniaLabel", "Temperatura odniesienia", 12, 16, 180);
    // The range is 0 to 55 °C. In Fahrenheit the handler below sets 32 to 131, the same span: 55 *
    // 1.8 + 32 = 131.
    MeteoTemperaturaOdniesieniaRealSpinEdit =
        MakeSpin(this, t, "MeteoTemperaturaOdniesieniaRealSpinEdit", 200, 12, 0, 55, 0.01, 2);
    MeteoTemperaturaOdniesieniaJednostkaLabel =
        MakeLabel(this, t, "MeteoTemperaturaOdniesieniaJednostkaLabel", "\u00B0C", 318, 16, 40);
    MeteoJednostkaTemperaturaRadioGroup =
        MakeRadioGroup(this, t, "MeteoJednostkaTemperaturaRadioGroup", "Jednostka temperatury", 12, 48, 200, 70,
                       {"\u00B0C", "\u00B0F"});
    MeteoJednostkaTemperaturaRadioGroup->OnClick = [this](TObject&) {
        // The reference temperature is kept in °C and shown in the unit.
        const double celsius = copy_.Settings.ReferenceTemperature;
        // The value is worked out anew from the Celsius figure in the copy, not from the number on
        // the screen, so switching to and fro adds no rounding error. The limits are moved before
        // the value: 20 °C becomes 68 °F, which lies outside the old upper limit of 55.
        const bool f = MeteoJednostkaTemperaturaRadioGroup->GetItemIndex() == 1;
        MeteoTemperaturaOdniesieniaRealSpinEdit->SetMinValue(f ? 32 : 0);
        MeteoTemperaturaOdniesieniaRealSpinEdit->SetMaxValue(f ? 131 : 55);
        MeteoTemperaturaOdniesieniaRealSpinEdit->SetValue(f ? celsius * 1.8 + 32 : celsius);
        MeteoTemperaturaOdniesieniaJednostkaLabel->SetCaption(f ? "\u00B0F" : "\u00B0C");
    };
    // Leaving the field turns what was typed back into Celsius, for example 68 °F into 20 °C. The
    // unit handler above starts from this figure, so a freshly typed temperature survives a change
    // of unit.
    MeteoTemperaturaOdniesieniaRealSpinEdit->OnExit = [this](TObject&) {
        const double v = MeteoTemperaturaOdniesieniaRealSpinEdit->GetValue();
        copy_.Settings.ReferenceTemperature =
            MeteoJednostkaTemperaturaRadioGroup->GetItemIndex() == 1 ? (v - 32) / 1.8 : v;
    };
    // The item index is the stored pressure unit, so hPa, mmHg and inHg stand for 0, 1 and 2.
    MeteoJednostkaCisnienieRadioGroup =
        MakeRadioGroup(this, t, "MeteoJednostkaCisnienieRadioGroup", "Jednostka ci\u015Bnienia", 222, 48, 200, 90,
                       {"hPa", "mmHg", "inHg"});
    // LoadControls and Collect address these boxes by number: 0 humidity, 1 pressure, 2 air
    // temperature, 3 material temperature. A new order here needs the same change in both of them.
    const char* checks[4][2] = {
        {"MeteoWilgotnoscCheckBox", "Automatyczny pomiar wilgotno\u015Bci"},
        {"MeteoCisnienieCheckBox", "Automatyczny pomiar ci\u015Bnienia"},
        {"MeteoTemperaturaPowietrzaCheckBox", "Automatyczny pomiar temperatury powietrza"},
        {"MeteoTemperaturaMaterialuCheckBox", "Automatyczny pomiar temperatury materia\u0142u"}};
    for (int i = 0; i < 4; ++i)
        MeteoCzujnikCheckBoxes[i] = MakeCheck(this, t, checks[i][0], checks[i][1], 12, 160 + i * 26, 400);
}

void TKonfiguracjaForm::BuildGeneralTab() {
    TTabSheet* t = Tabs[ctGeneral];
    // The item index is cast straight to TUnitSystem, so the metric item has to stay first and the
    // inch item second.
    OgolneSystemJednostekRadioGroup = MakeRadioGroup(this, t, "OgolneSystemJednostekRadioGroup", "System jednostek", 12,
                                                     8, 150, 64, {"metryczny", "calowy"});
    OgolneSystemJednostekRadioGroup->OnClick = [this](TObject& s) { OgolneSystemJednostekRadioGroupClick(s); };
    // This group and the velocity group start without items. What they offer depends on the unit
    // system, and ShowUnitLists fills both when the dialog loads and whenever the system changes.
    OgolneJednostkaDlugosciRadioGroup = MakeRadioGroup(this, t, "OgolneJednostkaDlugosciRadioGroup",
                                                       "Jednostka d\u0142ugo\u015Bci", 12, 78, 150, 64, {});
    OgolneJednostkaPredkosciRadioGroup = MakeRadioGroup(this, t, "OgolneJednostkaPredkosciRadioGroup",
                                                        "Jednostka pr\u0119dko\u015Bci", 12, 148, 150, 110, {});
    // Two items for a setting with three values: a stored 2, the degree, is displayed as the
    // second item, and Collect takes care not to overwrite it because of that.
    KatJednostkaMetrycznaRadioGroup = MakeRadioGroup(this, t, "KatJednostkaMetrycznaRadioGroup", "Jednostka k\u0105ta",
                                                     12, 264, 150, 64, {"sec", "\u03BCrad"});
    OgolneTypInterferometrRadioGroup =
        MakeRadioGroup(this, t, "OgolneTypInterferometrRadioGroup", "Typ interferometru", 172, 8, 230, 64,
                       {"jedno-przej\u015Bciowy", "dwu-przej\u015Bciowy"});
    OgolneRozdzielczoscInterferometrRadioGroup =
        MakeRadioGroup(this, t, "OgolneRozdzielczoscInterferometrRadioGroup", "Rozdzielczo\u015B\u0107 interferometru",
                       172, 78, 230, 64, {"Standard  (10nm)", "Wysoka  (1nm)"});
    OgolneRozszerzonaPrecyzjaRadioGroup =
        MakeRadioGroup(this, t, "OgolneRozszerzonaPrecyzjaRadioGroup", "Rozszerzona precyzja", 172, 148, 230, 64,
                       {"Normalna", "Rozszerzona"});
    // Every language file: the group grows, the box scrolls.
    InterfejsJezykScrollBox = MakeControl<TScrollBox>(this, t, "InterfejsJezykScrollBox", 412, 8, 236, 370);
    InterfejsJezykRadioGroup =
        MakeRadioGroup(this, InterfejsJezykScrollBox, "InterfejsJezykRadioGroup", "J\u0119zyk", 0, 0, 210, 40, {});
}

void TKonfiguracjaForm::BuildWiMeteoTab() {
    TTabSheet* t = Tabs[ctWiMeteo];
    bWiMeteoReconnect = MakeButton(this, t, "bWiMeteoReconnect", "WiMeteo Reconnect", 12, 16, 160);
    bWiMeteoReconnect_Info = MakeControl<TEdit>(this, t, "bWiMeteoReconnect_Info", 182, 17, 300, 24);
    bWiMeteoReconnect_Info->SetReadOnly(true);
    bWiMeteoOn = MakeButton(this, t, "bWiMeteoOn", "WiMeteoOn", 12, 52, 160);
    bWiMeteoOn_Info = MakeControl<TEdit>(this, t, "bWiMeteoOn_Info", 182, 53, 300, 24);
    bWiMeteoOn_Info->SetReadOnly(true);
    // Each button has its own read-only field beside it, which SendWirelessCommand empties at the
    // press and fills with the outcome of that command.
    bWiMeteoReconnect->OnClick = [this](TObject& s) { bWiMeteoReconnectClick(s); };
    bWiMeteoOn->OnClick = [this](TObject& s) { bWiMeteoOnClick(s); };
    // The sensor registration has no action: hidden.
    WiMeteoCzujnikiGroupBox = MakeControl<TGroupBox>(this, t, "WiMeteoCzujnikiGroupBox", 12, 100, 470, 120);
    WiMeteoCzujnikiGroupBox->SetCaption("Czujniki");
    WiMeteoCzujnikiGroupBox->SetVisible(false);
}

void TKonfiguracjaForm::BuildCoefficientsTab() {
    TTabSheet* t = Tabs[ctCoefficients];
    const char* labels[4][2] = {{"KonfiguracjaWspolczynnikiPodstawkaLabel", "Dlugo\u015B\u0107 podstawki"},
                                {"KonfiguracjaWspolczynnikWollastonLabel", "Wsp\u00F3\u0142czynnik Wollastona"},
                                {"KonfiguracjaBladKataLabel", "B\u0142\u0105d wzorca k\u0105ta"},
                                {"KonfiguracjaWspolczynnikIK1Label", "Wsp\u00F3\u0142czynnik IK1: "}};
    // The rows are 32 pixels apart, with labels at 16, 48, 80 and 112 and the fields 4 pixels
    // higher. The positions of the fields are written out below and must be kept in step.
    for (int i = 0; i < 4; ++i) MakeLabel(this, t, labels[i][0], labels[i][1], 12, 16 + i * 32, 190);
    // Shown in whole millimetres although the stored length may have a fraction. Collect compares
    // the field with the stored value first, so a length of 100.3 is not cut to 100 just by
    // opening and applying the dialog.
    KonfiguracjaWspolczynnikiPodstawkaRealSpinEdit = MakeSpin(this, t, "KonfiguracjaWspolczynnikiPodstawkaRealSpinEdit",
                                                              210, 12, kBaseLengthMinMm, kBaseLengthMaxMm, 1, 0);
    KonfiguracjaWspolczynnikWollastonRealSpinEdit =
        MakeSpin(this, t, "KonfiguracjaWspolczynnikWollastonRealSpinEdit", 210, 44, 5, 200, 0.01, 2);
    KonfiguracjaBladKataRealSpinEdit =
        MakeSpin(this, t, "KonfiguracjaBladKataRealSpinEdit", 210, 76, -120, 120, 0.1, 1);
    KonfiguracjaWspolczynnikIK1RealSpinEdit =
        MakeSpin(this, t, "KonfiguracjaWspolczynnikIK1RealSpinEdit", 210, 108, 10, 1000, 0.01, 2);
    MakeLabel(this, t, "KonfiguracjaWspolczynnikiPodstawkaJednostkaLabel", "mm", 328, 16, 40);
    MakeLabel(this, t, "KonfiguracjaBladKataJednostkaLabel", "arcsec", 328, 80, 60);
    const char* edits[3] = {"WollastonEdycjaButton", "BladKataEdycjaButton", "IK1EdycjaButton"};
    // The buttons stand beside rows 1 to 3, at 43, 75 and 107; the base length in row 0 has none
    // and can be edited freely. The index is captured by value and must match the order of the
    // fields in EdycjaButtonClick.
    for (int i = 0; i < 3; ++i) {
        EdycjaButtons[i] = MakeButton(this, t, edits[i], "Edycja...", 400, 43 + i * 32);
        EdycjaButtons[i]->OnClick = [this, i](TObject&) { EdycjaButtonClick(i); };
    }
    // Locked until the service password is given.
    for (TRealSpinEdit* e : {KonfiguracjaWspolczynnikWollastonRealSpinEdit, KonfiguracjaBladKataRealSpinEdit,
                             KonfiguracjaWspolczynnikIK1RealSpinEdit})
        e->SetEnabled(false);
    WspDefaultButton = MakeButton(this, t, "WspDefaultButton", "&Domy\u015Blne", 400, 139);
    // Puts the standard figures into the four fields: 50.8 for IK1, 100 mm for the base length, 31
    // for the Wollaston coefficient and no angle error. Nothing is in force until Apply, so Cancel
    // still discards them.
    WspDefaultButton->OnClick = [this](TObject&) {
        KonfiguracjaWspolczynnikIK1RealSpinEdit->SetValue(50.8);
        KonfiguracjaWspolczynnikiPodstawkaRealSpinEdit->SetValue(100);
        KonfiguracjaWspolczynnikWollastonRealSpinEdit->SetValue(31);
        KonfiguracjaBladKataRealSpinEdit->SetValue(0);
    };
    MakeLabel(this, t, "LogoFirmyLabel", "Logo firmy", 12, 190, 190);
    SciezkaDoLogoEdit = MakeControl<TEdit>(this, t, "SciezkaDoLogoEdit", 12, 210, 380, 24);
    // Shows the bare file name. The full path of a newly chosen picture is kept in logoFile_,
    // because the settings store a name and not a path.
    SciezkaDoLogoEdit->SetReadOnly(true);
    SciezkaDoLogoButton = MakeButton(this, t, "SciezkaDoLogoButton", "...", 400, 209, 40);
    SciezkaDoLogoButton->OnClick = [this](TObject& s) { SciezkaDoLogoButtonClick(s); };
    LogoFirmyImage = MakeControl<TImage>(this, t, "LogoFirmyImage", 12, 244, kImageWidth, kImageHeight);
}

void TKonfiguracjaForm::BuildFirmwareTab() {
    // A copy of the context's services, so the reconnect action can be replaced for this dialog
    // without changing the context it came from.
    TFirmwarePanelServices services = context_.Firmware;
    // The firmware panel reconnects by the same route as the button on the link tab. The progress
    // bars, the lock on Apply and the one-shot timer therefore behave the same from both places.
    services.Reconnect = [this] {
        TObject& sender = *this;
        InterfejsStanPolaczeniaButtonClick(sender);
    };
    FirmwarePanel = new TFirmwarePanel(this, std::move(services));
    FirmwarePanel->SetParent(Tabs[ctFirmware]);
    // Not applied nor cancelled while the head is being programmed.
    FirmwarePanel->OnDialogEnabled = [this](bool enabled) {
        // Apply is held back by two independent things, a reconnect under way and the programming
        // of the head. When one of them ends, the other still has to be checked;
        // SetConnectionProgress and ConnectionEnded do the same from their side.
        ZastosujButton->SetEnabled(enabled && !reconnecting_);
        AnulujButton->SetEnabled(enabled);
    };
    // Hidden by default; FormCreate shows the tab when the context reports the converter attached.
    Tabs[ctFirmware]->SetTabVisible(false);
}

void TKonfiguracjaForm::BuildRotaryTab() {
    TTabSheet* t = Tabs[ctRotary];
    // Stays hidden unless FormCreate opens the dialog at this tab. In that case the rotary
    // settings are loaded into the controls and later collected; otherwise the fields below are
    // neither filled nor read.
    Tabs[ctRotary]->SetTabVisible(false);
    RotaryPageControl = MakeControl<TPageControl>(this, t, "RotaryPageControl", 4, 4, kTabWidth - 16, kTabHeight - 40);
    TTabSheet* conn = MakeTab(this, RotaryPageControl, "PolaczenieTabSheet", "Po\u0142\u0105czenie");
    TTabSheet* run = MakeTab(this, RotaryPageControl, "PomiarTabSheet", "Pomiar");
    TTabSheet* detect = MakeTab(this, RotaryPageControl, "DetekcjaPunktuTabSheet", "DetekcjaPunktu");
    TTabSheet* other = MakeTab(this, RotaryPageControl, "InneTabSheet", "Inne");

    ListaPortow = MakeControl<TStringGrid>(this, conn, "ListaPortow", 12, 12, 420, 200);
    ListaPortow->SetColCount(2);
    // Row 0 is the header and row 1 the first port. The grid is kept at two rows or more even
    // without ports, so that the fixed header has a row under it; a search that finds nothing
    // leaves that row blank.
    ListaPortow->SetRowCount(2);
    ListaPortow->SetFixedRows(1);
    ListaPortow->SetFixedCols(0);
    ListaPortow->SetLeftCol(0);
    ListaPortow->SetCol(0);
    ListaPortow->SetColWidths(0, 320);
    ListaPortow->SetColWidths(1, 80);
    // Whole rows are selected, since the connect button needs just the row number and not the
    // column.
    ListaPortow->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect});
    ListaPortow->SetCells(0, 0, "Nazwa");
    ListaPortow->SetCells(1, 0, "Port");
    RotarySzukajButton = MakeButton(this, conn, "RotarySzukajButton", "Szukaj", 442, 12);
    RotaryPolaczButton = MakeButton(this, conn, "RotaryPolaczButton", "Po\u0142\u0105cz", 442, 46);
    RotaryRozlaczButton = MakeButton(this, conn, "RotaryRozlaczButton", "Roz\u0142\u0105cz", 442, 80);
    RotarySzukajButton->OnClick = [this](TObject& s) { RotarySzukajButtonClick(s); };
    RotaryPolaczButton->OnClick = [this](TObject& s) { RotaryPolaczButtonClick(s); };
    RotaryRozlaczButton->OnClick = [this](TObject& s) { RotaryRozlaczButtonClick(s); };
    StatusPolaczeniaRotaryEdit = MakeControl<TEdit>(this, conn, "StatusPolaczeniaRotaryEdit", 12, 222, 420, 24);
    StatusPolaczeniaRotaryEdit->SetReadOnly(true);

    // Same order of methods as on the positioning tab, because both configurations store the same
    // method numbers.
    PozycjonowanieRotaryMetodaPomiaruButtons = std::make_unique<TMethodButtons>(
        this, run, "PozycjonowanieRotaryMetodaPomiaruGroupBox", "Metoda pomiaru", 12, 8, 200,
        std::vector<TMethodButtonItem>{
            {"PozycjonowanieRotaryLiniowaSpeedButton", "Liniowa", "liniowe_small"},
            {"PozycjonowanieRotaryPielgrzym1SpeedButton", "Pielgrzym 1", "pielgrzym_1_small"},
            {"PozycjonowanieRotaryPielgrzym2SpeedButton", "Pielgrzym efektywny", "pielgrzym_2_small"},
            {"PozycjonowanieRotaryPielgrzym3SpeedButton", "Pielgrzym standard", "pielgrzym_3_small"}});
    MakeLabel(this, run, "PozycjonowanieRotaryLiczbaCykliLabel", "Liczba cykli w serii", 12, 142, 130);
    PozycjonowanieRotaryLiczbaCykliRealSpinEdit =
        MakeSpin(this, run, "PozycjonowanieRotaryLiczbaCykliRealSpinEdit", 150, 138, 1, 255, 1, 0);
    PozycjonowanieRotaryStopPoCykluCheckBox =
        MakeCheck(this, run, "PozycjonowanieRotaryStopPoCykluCheckBox", "Stop po ka\u017Cdym cyklu", 222, 12, 220);
    PozycjonowanieRotaryKorekcjaWartosciCheckBox = MakeCheck(this, run, "PozycjonowanieRotaryKorekcjaWartosciCheckBox",
                                                             "Korekcja warto\u015Bci zadanej", 222, 36, 220);
    PozycjonowanieRotaryPomiarPrzodCheckBox =
        MakeCheck(this, run, "PozycjonowanieRotaryPomiarPrzodCheckBox", "Pomiary tylko w prz\u00F3d", 222, 60, 220);
    PozycjonowanieRotaryKasujNajazdCheckBox =
        MakeCheck(this, run, "PozycjonowanieRotaryKasujNajazdCheckBox", "Bez najazdu na punkt startowy", 222, 84, 220);
    PozycjonowanieRotaryPunktyRadioGroup = MakeRadioGroup(this, run, "PozycjonowanieRotaryPunktyRadioGroup", "Punkty",
                                                          12, 172, 200, 60, {"Generowane automatycznie", "Z listy"});
    PozycjonowanieRotaryZaliczaniePunktowRadioGroup =
        MakeRadioGroup(this, run, "PozycjonowanieRotaryZaliczaniePunktowRadioGroup", "Zaliczenie punkt\u00F3w", 222,
                       172, 200, 60, {"R\u0119czne", "Automatyczne"});
    PozycjonowanieRotaryMetodaPomiaruButtons->OnClick = [this](TObject&) {
        // As the positioning buttons: the run's data are asked about first.
        const int method = PozycjonowanieRotaryMetodaPomiaruButtons->GetItemIndex();
        // The question is limited to real changes by the operator: not while loading, not for the
        // method already shown, and not on the readout page or without data, which
        // MethodChangeAsks rules out.
        if (!loading_ && method != shownRotaryMethod_ &&
            MethodChangeAsks(context_.Target.CurrentPage(), PageHasData(pgPositioning))) {
            const TModalResult r = context_.Dialogs.MessageBox(
                {Text("InfoZmianMetPoz"), Text("ErrUwag"), TMsgButtons::YesNo, TMsgIcon::Warning});
            if (r == mrNo) {
                // Keeps the handler quiet while the previous button is put back. The return then
                // leaves the dependent controls untouched, as the method has not changed.
                TValueScope<bool> quiet(loading_, true);
                PozycjonowanieRotaryMetodaPomiaruButtons->SetItemIndex(shownRotaryMethod_);
                return;
            }
        }
        shownRotaryMethod_ = method;
        // The rotary tab has no box for the automatic sign change, so just two of the three
        // dependencies are used. For a method other than linear, forward-only is cleared and
        // disabled and the points are set to the list.
        const TMethodDependencies d = MethodDependencies(method);
        PozycjonowanieRotaryPomiarPrzodCheckBox->SetEnabled(d.ForwardOnlyEnabled);
        PozycjonowanieRotaryPunktyRadioGroup->SetEnabled(d.PointsEnabled);
        if (!d.ForwardOnlyEnabled) PozycjonowanieRotaryPomiarPrzodCheckBox->SetChecked(false);
        if (!d.PointsEnabled) PozycjonowanieRotaryPunktyRadioGroup->SetItemIndex(1);
    };

    // Takes just the fields and drops the unit labels: rotary values are shown in arc seconds
    // whatever the unit system, so nothing has to change these labels later. The ranges here are
    // final for the same reason.
    const std::array<TRealSpinEdit*, 4> rotary =
        BuildDetectionRows(
            this, detect,
            {{{"RotaryDetekcjaPunktuOdstepLabel", "Minimalny odst\u0119p mi\u0119dzy punktami",
               "RotaryDetekcjaPunktuOdstepRealSpinEdit", 0, 9999999, 1, 0, "RotaryJednostka0Label", "asec"},
              {"RotaryDetekcjaPunktuDrganiaLabel", "Drgania mniejsze ni\u017C",
               "RotaryDetekcjaPunktuDrganiaRealSpinEdit", 1, 200, 1, 0, "RotaryJednostka1Label", "asec"},
              {"RotaryDetekcjaPunktuZaliczenieLabel", "Zaliczenie punktu po oko\u0142o",
               "RotaryDetekcjaPunktuZaliczenieRealSpinEdit", kAcceptTimeMinTenths / 10.0, kAcceptTimeMaxTenths / 10.0,
               0.5, 1, nullptr, nullptr},
              // Whole arc seconds, as stored; none would accept no point.
              {"RotaryDetekcjaPunktuBladLabel", "Dopuszczalny b\u0142\u0105d", "RotaryDetekcjaPunktuBladRealSpinEdit",
               1, 9999999, 1, 0, "RotaryJednostka3Label", "asec"}}},
            12, 16, 32)
            .first;
    RotaryDetekcjaPunktuOdstepRealSpinEdit = rotary[0];
    RotaryDetekcjaPunktuDrganiaRealSpinEdit = rotary[1];
    RotaryDetekcjaPunktuZaliczenieRealSpinEdit = rotary[2];
    RotaryDetekcjaPunktuBladRealSpinEdit = rotary[3];
    auto* def = MakeButton(this, detect, "RotaryDomyslneButton", "&Domy\u015Blne", 270, 148);
    // The standard rotary values: 600 arc seconds, which is 10 arc minutes, between points, 5 for
    // the vibration, 2 s to accept a point and 1800 arc seconds, or half a degree, as the
    // permissible error.
    def->OnClick = [this](TObject&) {
        RotaryDetekcjaPunktuOdstepRealSpinEdit->SetValue(600);
        RotaryDetekcjaPunktuDrganiaRealSpinEdit->SetValue(5);
        RotaryDetekcjaPunktuZaliczenieRealSpinEdit->SetValue(2);
        RotaryDetekcjaPunktuBladRealSpinEdit->SetValue(1800);
        PozycjonowaniePozycjonowanieProstoliniowoscCheckBox->SetChecked(false);
    };
    MakeLabel(this, other, "RotaryKatalogLabel", "Katalog", 12, 12, 200);
    FolderEdits[5] = MakeControl<TEdit>(this, other, "RotaryKatalogEdit", 12, 32, 470, 24);
    FolderButtons[5] = MakeButton(this, other, "RotaryKatalogButton", "&Przegl\u0105daj...", 492, 31);
    // Runs once the six rows exist. The edits are read-only, so a folder can change only through
    // the browser, which starts at the folder shown; when it is cancelled there is no result and
    // the text stays. The slot number is captured by value for each button.
    for (int i = 0; i < 6; ++i) {
        FolderEdits[i]->SetReadOnly(true);
        FolderButtons[i]->OnClick = [this, i](TObject&) {
            const std::string title = Text("InfoWybKat") + " - " + Text(kFolderCaptionKeys[i]) + ":";
            const auto chosen = context_.Dialogs.BrowseFolder(title, FolderEdits[i]->GetText());
            if (chosen) FolderEdits[i]->SetText(*chosen);
        };
    }
}

// ---- creation ----------------------------------------------------------------------------

void TKonfiguracjaForm::FillLanguages() {
    // Lists the language files from the context's folder when one is given, else from where the
    // language object looks. languageIds_ is filled in step with the radio items, so that Collect
    // can turn the chosen index back into a language id.
    TLista_Jezyk list;
    TStringList paths;
    if (!context_.LanguagesFolder.empty()) FindLanguageFiles(context_.LanguagesFolder, list, paths);
    else context_.Language.FindLanguageFiles(list, paths);
    const int itemHeight = 24;
    InterfejsJezykRadioGroup->Items().Clear();
    languageIds_.clear();
    int chosen = -1;
    for (int i = 0; i < list.Count(); ++i) {
        const TLista_Jezyk_Item* item = list.GetItem(i);
        InterfejsJezykRadioGroup->Items().Add(item->Nazwa);
        languageIds_.push_back(item->Wartosc);
        if (item->Wartosc == copy_.LanguageId) chosen = i;
    }
    // The group grows with the list and the scroll box around it provides the bars: ten languages
    // need 28 + 240 = 268 pixels. With an empty list the height of one row is kept.
    InterfejsJezykRadioGroup->SetHeight(28 + itemHeight * std::max<int>(1, list.Count()));
    // When the language in force has no file in the list, the first one is selected; with no files
    // at all nothing is. The selection is what Collect takes, so in the first case Apply switches
    // to that first language.
    InterfejsJezykRadioGroup->SetItemIndex(chosen >= 0 ? chosen : (list.Count() > 0 ? 0 : -1));
}

void TKonfiguracjaForm::LoadMethodGlyphs() {
    // Glyphs are optional. Without a picture source, or for a picture that cannot be used, the
    // buttons keep their captions and the dialog opens all the same.
    if (!context_.LoadPicture) return;
    // A glyph the picture library lacks leaves its button with the caption.
    auto load = [this](TBitmap& glyph, const std::string& name) {
        TImage picture(nullptr);
        // A missing picture is reported by an exception. It is caught here for each glyph, so one
        // missing name does not stop the remaining buttons from getting theirs.
        try {
            context_.LoadPicture(picture, name);
        } catch (const std::exception&) {
            return false;
        }
        // The cast gives null both for a picture without graphic and for one that is not a bitmap,
        // so a single test covers both. The content is then assigned to the button's own bitmap,
        // since the temporary image ends with this lambda.
        auto* bitmap = dynamic_cast<TBitmap*>(picture.Picture().GetGraphic());
        if (!bitmap || bitmap->Empty()) return false;
        glyph.Assign(*bitmap);
        return true;
    };
    for (TMethodButtons* buttons : {PozycjonowanieMetodaPomiaruButtons.get(),
                                    PozycjonowanieRotaryMetodaPomiaruButtons.get(), MapaPlaskosciMetodaButtons.get()})
        buttons->LoadGlyphs(load);
}

void TKonfiguracjaForm::FormCreate(TObject&) {
    // Translation comes first, so the captions set afterwards from the copy, such as the device
    // name and the units, are not replaced by it. The copy is then taken, the controls are filled,
    // and the tabs and input limits are settled last.
    context_.Language.TranslateForm(*this);
    ListaPortow->SetCells(0, 0, Text("RotaryName"));
    KonfiguracjaInterfacePageControl->Pages(0)->SetCaption(Text("KonfiguracjaInterfaceTabSheet1_Name"));
    KonfiguracjaInterfacePageControl->Pages(1)->SetCaption(Text("KonfiguracjaInterfaceTabSheet2_Name"));
    copy_ = context_.TakeCopy();
    // Held until the end of the method. Without it, setting the controls could raise the questions
    // about losing a run or open the target-point dialog before the window is even shown.
    TValueScope<bool> quiet(loading_, true);
    const TSettingsValues& s = copy_.Settings;
    for (int i = 0; i < 6; ++i) FolderEdits[i]->SetText(s.ModeFolders[kConfigFolderSlots[i]]);
    FillLanguages();
    LoadMethodGlyphs();

    // ---- link ----
    simulator_ = copy_.Link.Choice == lcSimulator;
    // Ordered like the link choice: 0 USB, 1 Bluetooth, 2 simulator, 3 WiFi. A number outside that
    // range is drawn to the nearest end, so one button is checked in any case.
    TRadioButton* radios[4] = {InterfejsKomunikacjaUSBRadioButton, InterfejsKomunikacjaRSRadioButton,
                               InterfejsKomunikacjaSymulatorRadioButton, InterfejsKomunikacjaWLANButton};
    radios[std::clamp(copy_.Link.Choice, 0, 3)]->SetChecked(true);
    InterfejsKomunikacjaPortComboBox->Items().Clear();
    for (const auto& d : copy_.Link.Devices) InterfejsKomunikacjaPortComboBox->Items().Add(d);
    InterfejsKomunikacjaPortComboBox->SetItemIndex(copy_.Link.DeviceIndex);
    btNameLabel->SetCaption(copy_.Link.Device());
    // DHCP is shown as off while AdHoc is on, the same rule the link handler applies.
    InterfejsKomunikacjaDHCPCheckBox->SetChecked(copy_.Link.Dhcp && !copy_.Link.AdHoc);
    InterfejsKomunikacjaAdHocCheckBox->SetChecked(copy_.Link.AdHoc);
    if (context_.ConnectionStateText) InterfejsStanPolaczeniaEdit->SetText(context_.ConnectionStateText());
    // A link that is not up can be reconnected from here at once.
    if (context_.LinkUp && !context_.LinkUp()) InterfejsStanPolaczeniaButton->SetEnabled(true);
    InterfejsStanPolaczeniaProgressBar->SetPosition(0);
    {
        // The link handler returns at once while loading_ is set, so the flag is lifted for this
        // single call and goes back to true at the end of the block. The call shows or hides the
        // WiFi parts to suit the checked button.
        TValueScope loading(loading_, false);
        {
            TObject& sender = *InterfejsKomunikacjaUSBRadioButton;
            InterfejsKomunikacjaUSBRadioButtonClick(sender);
        }
    }
    // The device in use is shown in the list, chosen: Reconnect goes to it,
    // and Search finds it again.
    deviceInUse_ = copy_.Link.Device().empty() ? s.DeviceName : copy_.Link.Device();
    // Has to come after the handler call above, which empties the list box. The simulator and WiFi
    // have no devices to list here, so their list stays empty.
    if (copy_.Link.Choice == lcUsb || copy_.Link.Choice == lcBluetooth) ShowDeviceList(copy_.Link.Devices, deviceInUse_);

    // ---- tabs shown ----
    const bool rotaryConnected = context_.RotaryConnected && context_.RotaryConnected();
    // Shown only with the converter attached; a context without that query counts as not attached.
    Tabs[ctFirmware]->SetTabVisible(context_.ZnrConverterAttached && context_.ZnrConverterAttached());
    const int tab = ConfigTabForPage(context_.Target.CurrentPage(), context_.Target.RotaryMode(), rotaryConnected);
    // A rotary tab that is shown holds the rotary settings in force and Apply
    // takes what it holds; unshown, it is neither filled nor read.
    if (tab == ctRotary) copy_.RotaryTabLoaded = true;

    // Comes after RotaryTabLoaded has been decided, because LoadControls fills the rotary fields
    // only when that flag is set, and before the input limits are enforced, so the ranges are
    // already those of the unit shown.
    LoadControls();

    // A linear machine never needs the rotary tab. Opened on it, the dialog
    // shows its header until it closes: a page without a tab would sit under
    // another tab's label (the tab row always has one current) and be lost
    // once the operator chose another tab.
    Tabs[ctRotary]->SetTabVisible(tab == ctRotary);
    // The index works as a page number because the tabs were created in the order of TConfigTab.
    KonfiguracjaPageControl->SetActivePageIndex(tab);
    if (tab == ctRotary) RotaryPageControl->SetActivePageIndex(0);
    // Every numeric field takes only its range; the rest is refused with its message.
    RefuseOutOfRangeInputs(*this, context_.Language, context_.Dialogs);
}

void TKonfiguracjaForm::LoadControls() {
    // Fills the controls from the copy and is the counterpart of Collect. A new setting needs a
    // line in both, and one in ApplyConfiguration, or it is shown but lost. It expects loading_ to
    // be held by the caller.
    const TSettingsValues& s = copy_.Settings;
    const TPozycjonowanieKonfiguracja& l = s.LinearPositioningConfig;
    PozycjonowanieMetodaPomiaruButtons->SetItemIndex(l.MetodaPomiaru);
    // The method the click handler compares with. It must agree with the button set just above, or
    // the first click would be taken for a change, or a real change overlooked.
    shownMethod_ = l.MetodaPomiaru;
    PozycjonowanieMetodaPomiaruLiczbaCykliRealSpinEdit->SetValue(l.LiczbaCykli);
    PozycjonowaniePomiarPrzodCheckBox->SetChecked(l.PomiarPrzod);
    PozycjonowaniePozycjonowanieProstoliniowoscCheckBox->SetChecked(copy_.Positioning3D);
    // Disabled while MPSActive answers true. The tick stays visible and Collect still reads it, so
    // the copy keeps the number of axes it was opened with.
    PozycjonowaniePozycjonowanieProstoliniowoscCheckBox->SetEnabled(!(context_.MPSActive && context_.MPSActive()));
    PozycjonowanieZaliczaniePunktowRadioGroup->SetItemIndex(l.Zaliczanie);
    PozycjonowaniePunktyRadioGroup->SetItemIndex(l.Punkty);
    PozycjonowanieKorekcjaWartosciCheckBox->SetChecked(l.KorekcjaWartosci);
    PozycjonowanieStopPoCykluCheckBox->SetChecked(l.StopPoCyklu);
    PozycjonowanieKasujNajazdCheckBox->SetChecked(l.KasujNajazd);
    PozycjonowanieAutomatycznaZmianaZnakuCheckBox->SetChecked(l.AutomatycznaZmianaZnaku);
    // Times are stored in tenths of a second: a stored 15 is shown as 1.5, and Collect multiplies
    // by 10 again.
    PozycjonowanieDetekcjaPunktuZaliczenieRealSpinEdit->SetValue(l.DetekcjaZaliczenie / 10.0);
    PozycjonowanieRozszerzonyRaportCheckBox->SetChecked(l.RozszerzonyRaport);
    // Called after the boxes have been set, so that it can clear what the method does not allow. A
    // stored method other than linear thus shows forward-only unticked and the points from the
    // list, whatever was stored with it.
    ShowMethodDependencies();

    if (copy_.RotaryTabLoaded) {
        const TPozycjonowanieKonfiguracja& r = s.RotaryPositioningConfig;
        // Set before the buttons, so that the rotary handler finds no difference if setting the
        // button makes it run.
        shownRotaryMethod_ = r.MetodaPomiaru;
        PozycjonowanieRotaryMetodaPomiaruButtons->SetItemIndex(r.MetodaPomiaru);
        PozycjonowanieRotaryLiczbaCykliRealSpinEdit->SetValue(r.LiczbaCykli);
        PozycjonowanieRotaryStopPoCykluCheckBox->SetChecked(r.StopPoCyklu);
        PozycjonowanieRotaryKorekcjaWartosciCheckBox->SetChecked(r.KorekcjaWartosci);
        PozycjonowanieRotaryPomiarPrzodCheckBox->SetChecked(r.PomiarPrzod);
        PozycjonowanieRotaryKasujNajazdCheckBox->SetChecked(r.KasujNajazd);
        PozycjonowanieRotaryPunktyRadioGroup->SetItemIndex(r.Punkty);
        PozycjonowanieRotaryZaliczaniePunktowRadioGroup->SetItemIndex(r.Zaliczanie);
        RotaryDetekcjaPunktuOdstepRealSpinEdit->SetValue(r.DetekcjaOdstep);
        RotaryDetekcjaPunktuDrganiaRealSpinEdit->SetValue(r.DetekcjaDrgania);
        RotaryDetekcjaPunktuZaliczenieRealSpinEdit->SetValue(r.DetekcjaZaliczenie / 10.0);
        RotaryDetekcjaPunktuBladRealSpinEdit->SetValue(r.DetekcjaBlad);
    }

    ProstoliniowoscMetodaPomiarRadioGroup->SetItemIndex(s.StraightnessMethod);
    ProstoliniowoscRodzajStatystykaRadioGroup->SetItemIndex(s.StraightnessStatisticsType);
    ProstoliniowoscDetekcjaZaliczenieRealSpinEdit->SetValue(s.StraightnessPointCheckNumber / 10.0);
    ShowFlatnessLayout(s);
    // Item number is exponent minus 9: exponent 9 selects 512, exponent 10 selects 1024.
    FFTPomiarCiaglyRadioGroup->SetItemIndex(s.FFTContinuousSamplesExponent - 9);
    FFTPomiarPojedynczyRadioGroup->SetItemIndex(s.FFTSingleSamplesExponent - 9);

    MeteoJednostkaTemperaturaRadioGroup->SetItemIndex(s.TemperatureUnit);
    {
        // Sets limits, value and unit together, in the same way as the unit handler, so the
        // display is right whether or not setting the radio group above has made that handler run.
        const bool f = s.TemperatureUnit == 1;
        MeteoTemperaturaOdniesieniaRealSpinEdit->SetMinValue(f ? 32 : 0);
        MeteoTemperaturaOdniesieniaRealSpinEdit->SetMaxValue(f ? 131 : 55);
        MeteoTemperaturaOdniesieniaRealSpinEdit->SetValue(f ? s.ReferenceTemperature * 1.8 + 32
                                                            : s.ReferenceTemperature);
        MeteoTemperaturaOdniesieniaJednostkaLabel->SetCaption(f ? "\u00B0F" : "\u00B0C");
    }
    MeteoJednostkaCisnienieRadioGroup->SetItemIndex(s.PressureUnit);
    MeteoCzujnikCheckBoxes[0]->SetChecked(s.HumiditySensor);
    MeteoCzujnikCheckBoxes[1]->SetChecked(s.PressureSensor);
    MeteoCzujnikCheckBoxes[2]->SetChecked(s.AirTemperatureSensor);
    MeteoCzujnikCheckBoxes[3]->SetChecked(s.MaterialTemperatureSensor);

    OgolneSystemJednostekRadioGroup->SetItemIndex(copy_.System);
    // A stored degree unit (2) shows as the last item.
    KatJednostkaMetrycznaRadioGroup->SetItemIndex(std::min(s.Units.AngleUnit, 1));
    OgolneTypInterferometrRadioGroup->SetItemIndex(s.Units.OpticsType);
    OgolneRozdzielczoscInterferometrRadioGroup->SetItemIndex(s.Units.OpticsResolution);
    OgolneRozszerzonaPrecyzjaRadioGroup->SetItemIndex(s.Units.ExtendedPrecision ? 1 : 0);

    KonfiguracjaWspolczynnikiPodstawkaRealSpinEdit->SetValue(s.BaseLength);
    KonfiguracjaWspolczynnikWollastonRealSpinEdit->SetValue(s.WollastonCoeff);
    KonfiguracjaBladKataRealSpinEdit->SetValue(s.EthalonError);
    KonfiguracjaWspolczynnikIK1RealSpinEdit->SetValue(s.AngularOpticsCoeff);
    // The stored logo is a bare name that is looked for in the logo folders each time the dialog
    // opens.
    if (!s.LogoPath.empty()) {
        const std::string file = ResolveLogoFile(context_.LogoFolders, s.LogoPath);
        if (file.empty()) {
            // With the name emptied in the copy, ApplyConfiguration also clears the stored one,
            // unless a new logo is chosen meanwhile.
            copy_.Settings.LogoPath.clear();
        } else if (LoadLogo(file)) {
            logoFile_.clear();  // nothing new chosen
            SciezkaDoLogoEdit->SetText(s.LogoPath);
        }
    }
    // These two calls read the unit system from its radio group, so they have to follow the line
    // that sets it.
    ShowUnitLists();
    ShowDetection();
}

// ---- units and detection -----------------------------------------------------------------

void TKonfiguracjaForm::ShowUnitLists() {
    // Refills both unit groups for the selected system. The stored numbers run on across the
    // systems: distances 0 and 1 are metric and 2 and 3 inch, velocities 0 to 3 metric and 4 and 5
    // inch. The offset of 2 or 4 is taken off for the item index.
    const bool inch = OgolneSystemJednostekRadioGroup->GetItemIndex() == usInch;
    const int distance = copy_.Settings.Units.DistanceUnit, velocity = copy_.Settings.Units.VelocityUnit;
    TValueScope<bool> quiet(loading_, true);
    TStrings& d = OgolneJednostkaDlugosciRadioGroup->Items();
    TStrings& v = OgolneJednostkaPredkosciRadioGroup->Items();
    d.Clear();
    v.Clear();
    if (inch) {
        d.Add("inch");
        d.Add("mils");
        v.Add("in/s");
        v.Add("in/min");
        // Velocity 5 selects item 1, in/min. A unit that belongs to the other system has no item
        // here, and the first one is selected instead.
        OgolneJednostkaDlugosciRadioGroup->SetItemIndex(distance >= 2 ? distance - 2 : 0);
        OgolneJednostkaPredkosciRadioGroup->SetItemIndex(velocity >= 4 ? velocity - 4 : 0);
    } else {
        for (const char* u : {"mm", "\u03BCm"}) d.Add(u);
        for (const char* u : {"mm/s", "mm/min", "m/s", "m/min"}) v.Add(u);
        OgolneJednostkaDlugosciRadioGroup->SetItemIndex(distance < 2 ? distance : 0);
        OgolneJednostkaPredkosciRadioGroup->SetItemIndex(velocity < 4 ? velocity : 0);
    }
}

void TKonfiguracjaForm::ShowDetection() {
    // Shown from the stored millimetres: switching never changes them.
    const TUnitSystem sys = static_cast<TUnitSystem>(std::max(0, OgolneSystemJednostekRadioGroup->GetItemIndex()));
    const TPozycjonowanieKonfiguracja& l = copy_.Settings.LinearPositioningConfig;
    // One row per length field with its stored millimetres and its limits in millimetres. The
    // conversion for the screen happens in one place below, so a new length needs just a new row.
    const struct {
        TRealSpinEdit* Edit;
        double Mm, Min, Max;
        int Decimals;
    } rows[] = {{PozycjonowanieDetekcjaPunktuOdstepRealSpinEdit, l.DetekcjaOdstep, kWindowMin, kDetectionMax,
                 kDetectionDecimals},
                {PozycjonowanieDetekcjaPunktuDrganiaRealSpinEdit, l.DetekcjaDrgania, kVibrationMin, kDetectionMax,
                 kDetectionDecimals},
                {PozycjonowanieDetekcjaPunktuBladRealSpinEdit, l.DetekcjaBlad, kErrorWindowMin, kErrorWindowMax,
                 ErrorWindowDecimals(sys)},
                {ProstoliniowoscDetekcjaOdstepRealSpinEdit, copy_.Settings.StraightnessPointDistance, kWindowMin,
                 kDetectionMax, kDetectionDecimals},
                {ProstoliniowoscDetekcjaDrganiaRealSpinEdit, copy_.Settings.StraightnessPointVibration, kVibrationMin,
                 kDetectionMax, kDetectionDecimals}};
    // Precision and limits are set before the value, so that the value meets the range of its new
    // unit. The upper limit of 10 mm becomes 10000 µm or about 393.701 mils.
    for (const auto& r : rows) {
        r.Edit->SetPrecision(r.Decimals);
        r.Edit->SetMinValue(DetectionShown(r.Min, sys));
        r.Edit->SetMaxValue(DetectionShown(r.Max, sys));
        r.Edit->SetValue(DetectionShown(r.Mm, sys));
    }
    for (TLabel* label : PozycjonowanieDetekcjaJednostkaLabels)
        label->SetCaption(std::string(DetectionUnitCaption(sys)));
}

void TKonfiguracjaForm::OgolneSystemJednostekRadioGroupClick(TObject&) {
    // Setting the radio group while loading also reaches this handler; collecting at that moment
    // would read controls that are not filled yet.
    if (loading_) return;
    // What the operator typed is kept before the values are shown anew.
    Collect();
    const TUnitSystem sys = static_cast<TUnitSystem>(OgolneSystemJednostekRadioGroup->GetItemIndex());
    // Switched only after Collect. The typed lengths had to be converted with the old system,
    // which copy_.System still named, although the radio group already shows the new one.
    copy_.System = sys;
    // The first unit of each list of the system.
    copy_.Settings.Units.DistanceUnit = sys == usInch ? 2 : 0;
    copy_.Settings.Units.VelocityUnit = sys == usInch ? 4 : 0;
    // Reads the units just reset, so the first item of each list ends up selected. The detection
    // fields are then shown in the new unit from the stored millimetres.
    ShowUnitLists();
    ShowDetection();
}

// Gives a length field's value in millimetres, returning the stored value when the field still
// shows it. With three decimals the tolerance is 0.0005: a stored 0.02 mm appears as 0.787 mils,
// and converting that back would give 0.01999 mm, so the small difference is recognised as display
// rounding and 0.02 is kept.
double TKonfiguracjaForm::DetectionLength(TRealSpinEdit& edit, double mm) {
    // A shown value the operator did not change keeps the exact millimetres.
    const double shown = edit.GetValue();
    return std::abs(shown - DetectionShown(mm, copy_.System)) <= std::pow(10.0, -edit.GetPrecision()) / 2
        ? mm
        : DetectionStored(shown, copy_.System);
}

TWindowVibration TKonfiguracjaForm::DetectionPairShown() {
    // Reads both fields in millimetres and changes nothing. The exit handlers and Collect pass the
    // result through a rule first and store it with TakeDetectionPair afterwards.
    const TPozycjonowanieKonfiguracja& l = copy_.Settings.LinearPositioningConfig;
    return {DetectionLength(*PozycjonowanieDetekcjaPunktuOdstepRealSpinEdit, l.DetekcjaOdstep),
            DetectionLength(*PozycjonowanieDetekcjaPunktuDrganiaRealSpinEdit, l.DetekcjaDrgania)};
}

void TKonfiguracjaForm::TakeDetectionPair(const TWindowVibration& v) {
    // Writes the pair to the copy and shows it again, so fields and copy agree after a correction.
    // Both values are set together, because a rule may have changed the field the operator did not
    // touch.
    TPozycjonowanieKonfiguracja& l = copy_.Settings.LinearPositioningConfig;
    l.DetekcjaOdstep = v.Window;
    l.DetekcjaDrgania = v.Vibration;
    PozycjonowanieDetekcjaPunktuOdstepRealSpinEdit->SetValue(DetectionShown(v.Window, copy_.System));
    PozycjonowanieDetekcjaPunktuDrganiaRealSpinEdit->SetValue(DetectionShown(v.Vibration, copy_.System));
}

// The window just left wins and the vibration follows: with 30 µm typed against a vibration of 20
// µm, 30 is less than 40, so the vibration becomes 15 µm.
void TKonfiguracjaForm::DetectionWindowExit(TObject&) { TakeDetectionPair(WindowFieldLeft(DetectionPairShown())); }

// Here the vibration wins and the window follows: with 20 µm typed against a window of 30 µm, the
// window is raised to 40 µm.
void TKonfiguracjaForm::DetectionVibrationExit(TObject&) {
    TakeDetectionPair(VibrationFieldLeft(DetectionPairShown()));
}

// ---- methods ------------------------------------------------------------------------------

void TKonfiguracjaForm::ShowMethodDependencies() {
    // With no button pressed the index is -1, which is treated as method 0, linear, the same
    // reading Collect uses.
    const int method = std::max(0, PozycjonowanieMetodaPomiaruButtons->GetItemIndex());
    const TMethodDependencies d = MethodDependencies(method);
    PozycjonowaniePomiarPrzodCheckBox->SetEnabled(d.ForwardOnlyEnabled);
    PozycjonowanieAutomatycznaZmianaZnakuCheckBox->SetEnabled(d.AutoSignEnabled);
    PozycjonowaniePunktyRadioGroup->SetEnabled(d.PointsEnabled);
    // A disabled box is also cleared, so that Collect does not store an option the method cannot
    // use. Going back to linear enables the boxes again but does not restore their former ticks.
    if (!d.ForwardOnlyEnabled) PozycjonowaniePomiarPrzodCheckBox->SetChecked(false);
    if (!d.AutoSignEnabled) PozycjonowanieAutomatycznaZmianaZnakuCheckBox->SetChecked(false);
    if (!d.PointsEnabled) {
        // Selecting the list here is a consequence of the method and not the operator's choice;
        // without the flag the click handler of this group would open the target-point dialog.
        TValueScope<bool> quiet(loading_, true);
        PozycjonowaniePunktyRadioGroup->SetItemIndex(1);
    }
}

void TKonfiguracjaForm::PozycjonowanieMetodaClick(TObject&) {
    // Reacts to a method button in three steps: ask if a run would be lost, remember the method
    // and adapt the dependent controls, then show the matching picture. A refusal stops after the
    // first step.
    const int method = PozycjonowanieMetodaPomiaruButtons->GetItemIndex();
    if (!loading_ && method != shownMethod_ &&
        MethodChangeAsks(context_.Target.CurrentPage(), PageHasData(pgPositioning))) {
        const TModalResult r = context_.Dialogs.MessageBox(
            {Text("InfoZmianMetPoz"), Text("ErrUwag"), TMsgButtons::YesNo, TMsgIcon::Warning});
        if (r == mrNo) {
            // The old button is put back silently, as the handler would otherwise take this for
            // another change of method.
            TValueScope<bool> quiet(loading_, true);
            PozycjonowanieMetodaPomiaruButtons->SetItemIndex(shownMethod_);
            return;
        }
    }
    shownMethod_ = method;
    ShowMethodDependencies();
    if (!loading_ && context_.ShowMethodPicture && method >= 0) {
        // Read after the dependencies have been applied, when the box is already cleared for
        // methods that exclude it. A linear run in one direction has a picture of its own; the
        // rest come from the table by method number.
        const bool forwardOnly = method == 0 && PozycjonowaniePomiarPrzodCheckBox->GetChecked();
        context_.ShowMethodPicture(forwardOnly ? "liniowe_jednokierunkowe" : kMethodPictures[method], ButtonsOnScreen());
    }
}

// The smallest screen rectangle that holds both buttons, whichever of them stands further left or
// higher. With the built-in layout it is 232 wide and 26 high, from the left edge of Apply to the
// right edge of Cancel.
TRect TKonfiguracjaForm::ButtonsOnScreen() const {
    const TPoint apply = ZastosujButton->ClientToScreen({0, 0});
    const TPoint cancel = AnulujButton->ClientToScreen({0, 0});
    return TRect{std::min(apply.X, cancel.X), std::min(apply.Y, cancel.Y),
                 std::max(apply.X + ZastosujButton->GetWidth(), cancel.X + AnulujButton->GetWidth()),
                 std::max(apply.Y + ZastosujButton->GetHeight(), cancel.Y + AnulujButton->GetHeight())};
}

// Reacts to the item for points from the list alone. The loading_ test matters, because loading a
// configuration and changing the method both select that item from code.
void TKonfiguracjaForm::PozycjonowaniePunktyClick(TObject&) {
    if (loading_ || PozycjonowaniePunktyRadioGroup->GetItemIndex() != 1) return;
    // The target-point dialog at once; its own OK keeps its list.
    if (context_.ShowPunktyForm) context_.ShowPunktyForm();
}

// ---- link ----------------------------------------------------------------------------------

TLinkChoiceState TKonfiguracjaForm::LinkFromControls() const {
    // Builds the link as the controls show it, without changing the copy. Starting from the copy
    // carries over what is not read here, DHCP and AdHoc; choice, devices and index are replaced.
    TLinkChoiceState l = copy_.Link;
    if (InterfejsKomunikacjaRSRadioButton->GetChecked()) l.Choice = lcBluetooth;
    else if (InterfejsKomunikacjaSymulatorRadioButton->GetChecked()) l.Choice = lcSimulator;
    else if (InterfejsKomunikacjaWLANButton->GetChecked()) l.Choice = lcWlan;
    else l.Choice = lcUsb;
    l.Devices.clear();
    for (int i = 0; i < InterfejsKomunikacjaPortComboBox->Items().Count(); ++i)
        l.Devices.push_back(InterfejsKomunikacjaPortComboBox->Items()[i]);
    // The box's index stands unless something is picked in the search list, which takes precedence
    // below.
    l.DeviceIndex = InterfejsKomunikacjaPortComboBox->GetItemIndex();
    // A device picked in the search list is the one to connect.
    const int picked = InterfejsKomunikacjaListBox->GetItemIndex();
    // The picked name is looked up among the known devices and appended when it is new. With
    // devices A and B and C picked, the list becomes A, B, C with index 2, so the index refers to
    // an entry that exists.
    if (picked >= 0) {
        const std::string name = InterfejsKomunikacjaListBox->Items()[picked];
        auto it = std::find(l.Devices.begin(), l.Devices.end(), name);
        if (it == l.Devices.end()) {
            l.Devices.push_back(name);
            // Adding to the vector may move its storage, which makes the earlier iterator invalid;
            // it is therefore fetched anew before the index is worked out.
            it = l.Devices.end() - 1;
        }
        l.DeviceIndex = static_cast<int>(it - l.Devices.begin());
    }
    return l;
}

void TKonfiguracjaForm::InterfejsKomunikacjaUSBRadioButtonClick(TObject&) {
    // Brings the link tab into line with the checked button and notes the choice in the copy. It
    // does not depend on the sender, and calling it again with nothing changed just empties the
    // device list once more.
    if (loading_) return;
    // The choice acts on the dialog's copy only; Apply or the reconnect
    // hand it on.
    simulator_ = false;
    // A device found for another kind of link must not stay picked, because LinkFromControls would
    // hand it on as the device of the new choice.
    InterfejsKomunikacjaListBox->Items().Clear();
    const bool wifi = InterfejsKomunikacjaWLANButton->GetChecked();
    KonfiguracjaInterfacePageControl->SetVisible(wifi);
    InterfejsOdczytajButton->SetVisible(wifi);
    InterfejsZapiszButton->SetVisible(wifi);
    InterfejsKomunikacjaPortComboBox->SetVisible(wifi);
    InterfejsKomunikacjaPortComboBox->SetEnabled(wifi);
    btNameLabel->SetVisible(InterfejsKomunikacjaRSRadioButton->GetChecked());
    InterferjsKomunikacjaMACEdit->SetVisible(wifi);
    if (InterfejsKomunikacjaSymulatorRadioButton->GetChecked()) {
        simulator_ = true;
        // The simulator has no device to pick from the list, so the reconnect is offered as soon
        // as it is chosen.
        InterfejsStanPolaczeniaButton->SetEnabled(true);
    }
    if (wifi) {
        const bool dhcp = copy_.Link.Dhcp && !copy_.Link.AdHoc;
        {
            // Both boxes call this handler from their own click, so setting them without the flag
            // could lead back into it.
            TValueScope<bool> quiet(loading_, true);
            InterfejsKomunikacjaDHCPCheckBox->SetChecked(dhcp);
            InterfejsKomunikacjaAdHocCheckBox->SetChecked(copy_.Link.AdHoc);
        }
        // With AdHoc on, DHCP is off and cannot be chosen. The address fields are open for typing
        // whenever DHCP is not in effect, which includes AdHoc.
        InterfejsKomunikacjaDHCPCheckBox->SetEnabled(!copy_.Link.AdHoc);
        for (TEdit* e : {InterferjsKomunikacjaAdresMaskEdit, InterferjsKomunikacjaMaskaMaskEdit,
                         InterferjsKomunikacjaBramaMaskEdit})
            e->SetEnabled(!dhcp);
        InterferjsKomunikacjaWEPEdit->SetEnabled(InterfejsKomunikacjaWEPComboBox->GetItemIndex() == 1);
    }
    // Only the choice is taken here. The devices and the index follow when the link is collected
    // or a reconnect is started.
    copy_.Link.Choice = LinkFromControls().Choice;
}

void TKonfiguracjaForm::ShowDeviceList(std::vector<std::string> devices, const std::string& chosen) {
    // Trims its own copy of the list to the current link and shows it. Of five devices with two
    // Bluetooth ones in front, USB shows the last three and Bluetooth the first two. Without a
    // count from the context none is taken for Bluetooth, so the USB list stays whole.
    TrimDeviceList(devices, LinkKindOfChoice(copy_.Link.Choice), context_.BluetoothCount ? context_.BluetoothCount() : 0);
    InterfejsKomunikacjaListBox->Items().Clear();
    for (const auto& d : devices) InterfejsKomunikacjaListBox->Items().Add(d);
    // Searched in the trimmed list, whose positions equal those in the list box. A device that is
    // missing there leaves nothing selected, and LinkFromControls then goes by the combo box.
    const auto it = std::find(devices.begin(), devices.end(), chosen);
    if (!chosen.empty() && it != devices.end())
        InterfejsKomunikacjaListBox->SetItemIndex(static_cast<int>(it - devices.begin()));
}

void TKonfiguracjaForm::InterfejsKomunikacjaSzukajButtonClick(TObject&) {
    // Disabled for the length of the search, so a second press cannot start another one meanwhile;
    // the last line enables it again.
    InterfejsKomunikacjaSzukajButton->SetEnabled(false);
    // The device chosen in the list is found again, else the one in use.
    const int picked = InterfejsKomunikacjaListBox->GetItemIndex();
    const std::string chosen = picked >= 0 ? InterfejsKomunikacjaListBox->Items()[picked] : deviceInUse_;
    TDeviceList found;
    if (context_.SearchDevices) context_.SearchDevices(found, chosen);
    // Finding a device is enough to offer the reconnect. If the simulator was chosen, the choice
    // moves to USB first, before the list is shown, because ShowDeviceList trims by the choice
    // held in the copy.
    if (!found.Items.empty()) {
        InterfejsStanPolaczeniaButton->SetEnabled(true);
        if (simulator_) InterfejsKomunikacjaUSBRadioButton->SetChecked(true);
    }
    ShowDeviceList(found.Items, found.Selected());
    InterfejsKomunikacjaSzukajButton->SetEnabled(true);
}

// Starts a reconnect and returns; the new connection itself is armed by the timer. Apply stays
// locked from here until SetConnectionProgress reaches 100 or ConnectionEnded is called, so the
// link cannot be applied halfway through.
void TKonfiguracjaForm::InterfejsStanPolaczeniaButtonClick(TObject&) {
    reconnecting_ = true;
    ZastosujButton->SetEnabled(false);
    // The copy takes the link before the disconnect, which is given the new link as its argument.
    // This works at once, unlike the other settings, which wait for Apply.
    copy_.Link = LinkFromControls();
    if (context_.Disconnect) context_.Disconnect(copy_.Link);
    InterfejsStanPolaczeniaProgressBar->SetPosition(0);
    if (FirmwarePanel) FirmwarePanel->KonfProgramStanPolaczeniaProgressBar->SetPosition(0);
    // 500 ms later the one-shot reconnect is armed (timers run meanwhile).
    ReconnectTimer->SetEnabled(false);
    // Switching off and on again starts the 500 ms from zero, also when the button is pressed
    // while an earlier wait is still running.
    ReconnectTimer->SetEnabled(true);
}

bool TKonfiguracjaForm::AddressEditExit(TEdit& edit) {
    switch (CheckAddressText(edit.GetText())) {
        case TAddressCheck::Valid: return true;
        case TAddressCheck::OutOfRange:
            edit.SetText("");
            context_.Dialogs.MessageBox({Text("IPAddressError"), Text("ErrInfo"), TMsgButtons::OK, TMsgIcon::Error});
            return false;
        case TAddressCheck::NotANumber:
            // The text stays as typed.
            context_.Dialogs.MessageBox({FillLanguagePattern(Text("ErrKonwersjaLiczby"), {edit.GetText()}),
                                         Text("ErrInfo"), TMsgButtons::OK, TMsgIcon::Error});
            return false;
    }
    return true;
}

void TKonfiguracjaForm::InterfejsKonfiguracjaSSIDButtonClick(TObject&) {
    // Fills the SSID box from a network scan. Nothing happens without a comm object or when the
    // manager cannot be opened, and the names already listed then stay.
    if (!context_.Comm) return;
    TCommWiFiManager manager(*context_.Comm);
    if (manager.Open() != 0) return;  // no NetworkManager: nothing
    std::vector<std::string> ssids;
    try {
        TCommWiFiInterfaces interfaces;
        uint32_t wlanError = 0;
        if (manager.EnumInterfaces(&interfaces, wlanError) == 0)
            for (int i = 0; i < interfaces.Count(); ++i) {
                TCommWiFiNetworks networks;
                // An interface that cannot list its networks is passed over, so one failing
                // adapter does not hide what the others see.
                if (interfaces.Items(i).EnumNetworks(&networks, 0, wlanError) != 0) continue;
                for (int n = 0; n < networks.Count(); ++n) ssids.push_back(networks.Items(n).Ssid);
            }
    } catch (const std::exception&) {
        // The manager is closed on this way out too before the error goes on to the caller.
        manager.Close();
        throw;
    }
    manager.Close();
    // The old names are replaced only after the whole scan has gone through. An empty result
    // clears the list and selects nothing.
    InterfejsKonfiguracjaSSIDComboBox->Items().Clear();
    for (const auto& s : ssids) InterfejsKonfiguracjaSSIDComboBox->Items().Add(s);
    if (!ssids.empty()) InterfejsKonfiguracjaSSIDComboBox->SetItemIndex(0);
}

// The link tab and the firmware panel each have a state field; both are written, so they read the
// same whichever tab is open.
void TKonfiguracjaForm::ShowConnectionState(const std::string& text) {
    InterfejsStanPolaczeniaEdit->SetText(text);
    if (FirmwarePanel) FirmwarePanel->KonfProgramStanPolaczeniaEdit->SetText(text);
}

void TKonfiguracjaForm::SetConnectionProgress(int percent) {
    InterfejsStanPolaczeniaProgressBar->SetPosition(percent);
    if (FirmwarePanel) FirmwarePanel->KonfProgramStanPolaczeniaProgressBar->SetPosition(percent);
    // The start-up has ended: the new link may be applied.
    if (percent >= 100) {
        reconnecting_ = false;
        // The end of a reconnect frees Apply unless the head is being programmed; in that case the
        // panel's OnDialogEnabled handler frees it later.
        ZastosujButton->SetEnabled(!FirmwarePanel || !FirmwarePanel->Logic().Running());
        InterfejsStanPolaczeniaButton->SetEnabled(false);
    }
}

// The end of a start-up, good or bad, lifts the lock on Apply. The reconnect button is the inverse
// of the result: a link that is ready needs none, a failed one can be tried again.
void TKonfiguracjaForm::ConnectionEnded(bool ready) {
    reconnecting_ = false;
    ZastosujButton->SetEnabled(!FirmwarePanel || !FirmwarePanel->Logic().Running());
    // A start-up that left the head not ready is no dead end: the link is
    // offered again from here.
    InterfejsStanPolaczeniaButton->SetEnabled(!ready);
}

// Can only enable the reconnect button, never disable it. Without a link query in the context
// nothing is known about the link, and the button stays as it is.
void TKonfiguracjaForm::FollowLink() {
    // A reconnect under way ends through the start-up's end; a link that is
    // up keeps what the operator's choices offered.
    if (reconnecting_ || !context_.LinkUp || context_.LinkUp()) return;
    InterfejsStanPolaczeniaButton->SetEnabled(true);
}

// ---- rotary table -----------------------------------------------------------------------------

void TKonfiguracjaForm::RotarySzukajButtonClick(TObject&) {
    // Back to the header and one blank row before searching, so that the ports of an earlier
    // search cannot be seen or chosen if this one fails. The port numbers are dropped together
    // with the rows they belong to.
    ListaPortow->SetRowCount(2);
    ListaPortow->SetCells(0, 1, "");
    ListaPortow->SetCells(1, 1, "");
    rotaryPorts_.clear();
    if (!context_.Comm) return;
    TCommSerialDiscovery discovery(*context_.Comm, context_.SerialSysfsRoot);
    TCommSerialDevices devices;
    const int r = discovery.Enum(&devices);
    // An error and an empty result are kept apart: an error opens a message box, while finding no
    // port is just noted in the status field.
    if (r != 0) {
        context_.Dialogs.MessageBox({CommErrorText(r), Text("ErrInfo"), TMsgButtons::OK, TMsgIcon::Error});
        return;
    }
    if (devices.Count() == 0) {
        StatusPolaczeniaRotaryEdit->SetText(Text("RotaryNotFound"));
        return;
    }
    // One row more than there are ports, for the header: port i goes to row i + 1 and to
    // rotaryPorts_[i]. The connect button uses that shift to get from the row to the port.
    ListaPortow->SetRowCount(devices.Count() + 1);
    for (int i = 0; i < devices.Count(); ++i) {
        const TCommSerialDevice& d = devices.Items(i);
        ListaPortow->SetCells(0, i + 1, d.FriendlyName);
        ListaPortow->SetCells(1, i + 1, "COM" + std::to_string(d.Port));
        rotaryPorts_.push_back(d.Port);
    }
}

void TKonfiguracjaForm::RotaryPolaczButtonClick(TObject&) {
    if (!context_.RotaryClient) return;
    // A client that is still busy is not reconfigured or connected again; the operator is told
    // that it is active.
    if (!context_.RotaryClient->IsIdle()) {
        StatusPolaczeniaRotaryEdit->SetText(Text("RotaryIsActive"));
        return;
    }
    // The header is row 0, so row 1 is port 0. The upper bound also covers the blank row after an
    // empty search, which can be selected but has no port behind it.
    const int row = ListaPortow->GetRow() - 1;
    if (row < 0 || row >= static_cast<int>(rotaryPorts_.size())) {
        StatusPolaczeniaRotaryEdit->SetText(Text("RotarySelectPort"));
        return;
    }
    // The port is set before connecting, since Connect takes no port of its own.
    if (context_.ConfigureRotary) context_.ConfigureRotary(rotaryPorts_[static_cast<size_t>(row)]);
    const int r = context_.RotaryClient->Connect();
    if (r != 0) context_.Dialogs.MessageBox({CommErrorText(r), Text("ErrInfo"), TMsgButtons::OK, TMsgIcon::Error});
}

void TKonfiguracjaForm::RotaryRozlaczButtonClick(TObject&) {
    if (context_.RotaryClient) context_.RotaryClient->Disconnect();
}

// The key is translated and the suffix appended as it is, for details such as numbers that do not
// belong in a language file.
void TKonfiguracjaForm::ShowRotaryStatus(const std::string& textKey, const std::string& suffix) {
    StatusPolaczeniaRotaryEdit->SetText(Text(textKey.c_str()) + suffix);
}

// ---- wireless meteo -----------------------------------------------------------------------------

void TKonfiguracjaForm::bWiMeteoReconnectClick(TObject&) {
    // Asks for the wireless readouts to be reset, which SendWirelessCommand does once the frames
    // have been acknowledged. The other button sends its command without that.
    SendWirelessCommand(127, *bWiMeteoReconnect_Info, true);
}

void TKonfiguracjaForm::bWiMeteoOnClick(TObject&) { SendWirelessCommand(121, *bWiMeteoOn_Info, false); }

void TKonfiguracjaForm::SendWirelessCommand(int command, TEdit& info, bool resetReadouts) {
    // The old outcome is cleared at once, so the field does not show the result of the previous
    // press while the new answer is awaited.
    info.SetText("");
    if (context_.SendConfirmed) {
        // What the station was told is said once the head has taken it (or
        // not): never a confirmation of bytes that did not leave.
        context_.SendConfirmed({{0xB0, 80, 0, 0}, {0xB0, command, 0, 0}},
                               [this, alive = std::weak_ptr<int>(life_), &info, resetReadouts](TSendOutcome outcome) {
                                   // The answer may come after the dialog has closed. life_ goes
                                   // with the form, so an expired weak pointer means that neither
                                   // this nor the field passed by reference may be touched any
                                   // more.
                                   if (alive.expired()) return;
                                   info.SetText(Text(SendOutcomeKey(outcome)));
                                   if (outcome == TSendOutcome::Acknowledged && resetReadouts &&
                                       context_.ResetWirelessReadouts)
                                       context_.ResetWirelessReadouts();
                               });
        return;
    }
    // Reached when the context offers no way to send; the field then says that nothing was sent
    // instead of staying blank.
    info.SetText(Text(SendOutcomeKey(TSendOutcome::NotSent)));
}

// ---- coefficients and logo ---------------------------------------------------------------------

void TKonfiguracjaForm::EdycjaButtonClick(int which) {
    // Asks for the service password and unlocks one field. A refusal leaves the field locked. The
    // unlocking lasts as long as this form, and as a new form is made for each showing, the field
    // is locked again the next time.
    THasloForm lock(this, context_.Language, context_.LockPasswordHash ? context_.LockPasswordHash() : std::string());
    lock.DoCreate();
    if (!lock.AskUnlock()) return;
    // Same order as the edit buttons were created in: Wollaston, angle error, IK1. The index is
    // held to this array's range.
    TRealSpinEdit* edits[3] = {KonfiguracjaWspolczynnikWollastonRealSpinEdit, KonfiguracjaBladKataRealSpinEdit,
                               KonfiguracjaWspolczynnikIK1RealSpinEdit};
    edits[std::clamp(which, 0, 2)]->SetEnabled(true);
}

void TKonfiguracjaForm::SciezkaDoLogoButtonClick(TObject&) {
    TFileDialogOptions options;
    options.Filter = "Bitmaps (*.bmp)|*.bmp";
    const TFileDialogResult r = context_.Dialogs.OpenFile(options);
    // Cancelling the file dialog keeps the logo shown and any choice made before.
    if (!r.Ok) return;
    if (LoadLogo(r.FileName)) {
        // Noted only after the picture has loaded. A non-empty logoFile_ is what tells Apply that
        // there is a new logo to store; until then the file is just previewed.
        logoFile_ = r.FileName;
        SciezkaDoLogoEdit->SetText(std::filesystem::path(r.FileName).filename().string());
    }
}

// Draws the file into the preview and returns whether it worked. A file that is not there clears
// the logo name in the copy and in the field; one that cannot be read as a bitmap brings a message
// and leaves name and preview as they are.
bool TKonfiguracjaForm::LoadLogo(const std::string& fileName) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName, ec)) {
        copy_.Settings.LogoPath.clear();
        SciezkaDoLogoEdit->SetText("");
        return false;
    }
    TBitmap picture;
    try {
        picture.LoadFromFile(fileName);
    } catch (const std::exception&) {
        context_.Dialogs.MessageBox({Text("ErrNiePlikBmp"), Text("ErrInfo"), TMsgButtons::OK, TMsgIcon::Error});
        return false;
    }
    const int w = LogoFirmyImage->GetWidth(), h = LogoFirmyImage->GetHeight();
    TBitmap shown(w, h, pf24bit);
    // White fills what the picture does not cover, so a small logo has a plain margin around it.
    shown.Canvas().Brush().SetColor(clWhite);
    shown.Canvas().FillRect(Rect(0, 0, w, h));
    // A picture that fits is centred at its own size: 100 by 40 pixels in the 240 by 100 preview
    // starts at 70, 30. One that is larger in either direction is stretched to the full area,
    // without regard to its proportions.
    if (picture.GetWidth() <= w && picture.GetHeight() <= h)
        shown.Canvas().Draw((w - picture.GetWidth()) / 2, (h - picture.GetHeight()) / 2, picture);
    else shown.Canvas().StretchDraw(Rect(0, 0, w, h), picture);
    LogoFirmyImage->Picture().SetGraphic(&shown);
    return true;
}

// ---- Apply and Cancel --------------------------------------------------------------------------

void TKonfiguracjaForm::Collect() {
    // Reads the controls into the copy. It runs on Apply and also when the unit system changes, so
    // it has to bear being repeated: rounded fields are compared with the stored value and leave
    // it alone when they were not edited.
    TSettingsValues& s = copy_.Settings;
    for (int i = 0; i < 6; ++i) s.ModeFolders[kConfigFolderSlots[i]] = FolderEdits[i]->GetText();
    const int lang = InterfejsJezykRadioGroup->GetItemIndex();
    // The index is checked against the list of ids, as nothing is selected when no language file
    // was found.
    copy_.LanguageId = lang >= 0 && lang < static_cast<int>(languageIds_.size()) ? languageIds_[lang] : std::string();
    s.Units.ExtendedPrecision = OgolneRozszerzonaPrecyzjaRadioGroup->GetItemIndex() == 1;
    copy_.Link = LinkFromControls();
    // Overwrites what LinkFromControls carried over from the copy, so DHCP and AdHoc are stored as
    // the boxes show them.
    copy_.Link.Dhcp = InterfejsKomunikacjaDHCPCheckBox->GetChecked();
    copy_.Link.AdHoc = InterfejsKomunikacjaAdHocCheckBox->GetChecked();
    copy_.Positioning3D = PozycjonowaniePozycjonowanieProstoliniowoscCheckBox->GetChecked();

    TPozycjonowanieKonfiguracja& l = s.LinearPositioningConfig;
    // Here and below, max with 0 turns "nothing selected", which is -1, into the first item, so
    // that no negative number gets into the settings.
    l.MetodaPomiaru = std::max(0, PozycjonowanieMetodaPomiaruButtons->GetItemIndex());
    l.LiczbaCykli = static_cast<int32_t>(std::lround(PozycjonowanieMetodaPomiaruLiczbaCykliRealSpinEdit->GetValue()));
    l.PomiarPrzod = PozycjonowaniePomiarPrzodCheckBox->GetChecked();
    // The number of axes is held twice, in the copy and in the linear configuration; they are
    // written together so they cannot disagree.
    l.Pomiar3D = copy_.Positioning3D;
    l.Zaliczanie = std::max(0, PozycjonowanieZaliczaniePunktowRadioGroup->GetItemIndex());
    l.Punkty = std::max(0, PozycjonowaniePunktyRadioGroup->GetItemIndex());
    l.KorekcjaWartosci = PozycjonowanieKorekcjaWartosciCheckBox->GetChecked();
    l.StopPoCyklu = PozycjonowanieStopPoCykluCheckBox->GetChecked();
    l.KasujNajazd = PozycjonowanieKasujNajazdCheckBox->GetChecked();
    l.AutomatycznaZmianaZnaku = PozycjonowanieAutomatycznaZmianaZnakuCheckBox->GetChecked();
    // Shortens the calls for the straightness lengths further down, which keep their exact
    // millimetres in the same way as the positioning ones.
    auto lengthOf = [this](TRealSpinEdit* e, double mm) { return DetectionLength(*e, mm); };
    // Enter takes the fields without leaving them: the window and vibration
    // rule is applied here too, and the pair stored is the pair shown.
    TakeDetectionPair(DetectionTaken({l.DetekcjaOdstep, l.DetekcjaDrgania}, DetectionPairShown()));
    // Typed, it is kept as the file keeps it (whole µm); left, untouched.
    l.DetekcjaBlad = TypedOrStored(PozycjonowanieDetekcjaPunktuBladRealSpinEdit->GetValue(), l.DetekcjaBlad,
                                   DetectionShown(l.DetekcjaBlad, copy_.System),
                                   PozycjonowanieDetekcjaPunktuBladRealSpinEdit->GetPrecision(),
                                   [this](double v) { return ErrorWindowStored(DetectionStored(v, copy_.System)); });
    // Seconds to tenths, 1.5 to 15. Rounding rather than cutting off keeps a binary value just
    // below the whole number from losing a tenth.
    l.DetekcjaZaliczenie =
        static_cast<int32_t>(std::lround(PozycjonowanieDetekcjaPunktuZaliczenieRealSpinEdit->GetValue() * 10));
    l.RozszerzonyRaport = PozycjonowanieRozszerzonyRaportCheckBox->GetChecked();

    // Without this test the empty controls of a tab that was not loaded would overwrite the rotary
    // settings in the copy.
    if (copy_.RotaryTabLoaded) {
        TPozycjonowanieKonfiguracja& r = s.RotaryPositioningConfig;
        r.MetodaPomiaru = std::max(0, PozycjonowanieRotaryMetodaPomiaruButtons->GetItemIndex());
        r.LiczbaCykli = static_cast<int32_t>(std::lround(PozycjonowanieRotaryLiczbaCykliRealSpinEdit->GetValue()));
        r.StopPoCyklu = PozycjonowanieRotaryStopPoCykluCheckBox->GetChecked();
        r.KorekcjaWartosci = PozycjonowanieRotaryKorekcjaWartosciCheckBox->GetChecked();
        r.PomiarPrzod = PozycjonowanieRotaryPomiarPrzodCheckBox->GetChecked();
        r.KasujNajazd = PozycjonowanieRotaryKasujNajazdCheckBox->GetChecked();
        r.Punkty = std::max(0, PozycjonowanieRotaryPunktyRadioGroup->GetItemIndex());
        r.Zaliczanie = std::max(0, PozycjonowanieRotaryZaliczaniePunktowRadioGroup->GetItemIndex());
        // Rotary detection values are angles in whole arc seconds, so they are rounded and not
        // converted by the unit system as the linear lengths are.
        r.DetekcjaOdstep = RotaryStored(RotaryDetekcjaPunktuOdstepRealSpinEdit->GetValue());
        r.DetekcjaDrgania = RotaryStored(RotaryDetekcjaPunktuDrganiaRealSpinEdit->GetValue());
        r.DetekcjaZaliczenie =
            static_cast<int32_t>(std::lround(RotaryDetekcjaPunktuZaliczenieRealSpinEdit->GetValue() * 10));
        r.DetekcjaBlad = RotaryStored(RotaryDetekcjaPunktuBladRealSpinEdit->GetValue());
    }

    s.StraightnessMethod = std::max(0, ProstoliniowoscMetodaPomiarRadioGroup->GetItemIndex());
    s.StraightnessStatisticsType = std::max(0, ProstoliniowoscRodzajStatystykaRadioGroup->GetItemIndex());
    s.StraightnessPointDistance = lengthOf(ProstoliniowoscDetekcjaOdstepRealSpinEdit, s.StraightnessPointDistance);
    s.StraightnessPointVibration = lengthOf(ProstoliniowoscDetekcjaDrganiaRealSpinEdit, s.StraightnessPointVibration);
    s.StraightnessPointCheckNumber =
        static_cast<int32_t>(std::lround(ProstoliniowoscDetekcjaZaliczenieRealSpinEdit->GetValue() * 10));
    s.FlatnessMethod = std::max(0, MapaPlaskosciMetodaButtons->GetItemIndex());
    s.FlatnessVerticalLines = static_cast<int32_t>(std::lround(MapaPlaskosciOsiPionoweRealSpinEdit->GetValue()));
    s.FlatnessHorizontalLines = static_cast<int32_t>(std::lround(MapaPlaskosciOsiPoziomeRealSpinEdit->GetValue()));
    // Item 0 is 512 samples, exponent 9; this reverses the subtraction in LoadControls.
    s.FFTContinuousSamplesExponent = FFTPomiarCiaglyRadioGroup->GetItemIndex() + 9;
    s.FFTSingleSamplesExponent = FFTPomiarPojedynczyRadioGroup->GetItemIndex() + 9;

    const double t = MeteoTemperaturaOdniesieniaRealSpinEdit->GetValue();
    const bool fahrenheit = MeteoJednostkaTemperaturaRadioGroup->GetItemIndex() == 1;
    // The stored Celsius value as the field would show it. The field has two decimals, so a
    // difference up to 0.005 is display rounding: 20.123 °C reads 68.22 °F and stays 20.123, where
    // converting back would give about 20.122.
    const double shownBefore = fahrenheit ? s.ReferenceTemperature * 1.8 + 32 : s.ReferenceTemperature;
    if (std::abs(t - shownBefore) > 0.005) s.ReferenceTemperature = fahrenheit ? (t - 32) / 1.8 : t;
    s.TemperatureUnit = std::max(0, MeteoJednostkaTemperaturaRadioGroup->GetItemIndex());
    s.PressureUnit = std::max(0, MeteoJednostkaCisnienieRadioGroup->GetItemIndex());
    s.HumiditySensor = MeteoCzujnikCheckBoxes[0]->GetChecked();
    s.PressureSensor = MeteoCzujnikCheckBoxes[1]->GetChecked();
    s.AirTemperatureSensor = MeteoCzujnikCheckBoxes[2]->GetChecked();
    s.MaterialTemperatureSensor = MeteoCzujnikCheckBoxes[3]->GetChecked();

    // Whole millimetres shown: left as shown, the stored value stays.
    s.BaseLength =
        TypedOrStored(KonfiguracjaWspolczynnikiPodstawkaRealSpinEdit->GetValue(), s.BaseLength, s.BaseLength,
                      KonfiguracjaWspolczynnikiPodstawkaRealSpinEdit->GetPrecision(), [](double v) { return v; });
    s.WollastonCoeff = KonfiguracjaWspolczynnikWollastonRealSpinEdit->GetValue();
    s.EthalonError = KonfiguracjaBladKataRealSpinEdit->GetValue();
    s.AngularOpticsCoeff = KonfiguracjaWspolczynnikIK1RealSpinEdit->GetValue();

    // Goes by the system in the copy and not by the radio group. During a change of system the
    // group is already on the new one while the unit lists still hold the items of the old one.
    const bool inch = copy_.System == usInch;
    const int d = std::max(0, OgolneJednostkaDlugosciRadioGroup->GetItemIndex());
    const int v = std::max(0, OgolneJednostkaPredkosciRadioGroup->GetItemIndex());
    // Adds the offsets that ShowUnitLists takes off: in the inch system item 1 becomes distance 3,
    // mils, and velocity 5, in/min.
    s.Units.DistanceUnit = inch ? d + 2 : d;
    s.Units.VelocityUnit = inch ? v + 4 : v;
    // A stored degree unit stays unless another item is chosen.
    const int angle = KatJednostkaMetrycznaRadioGroup->GetItemIndex();
    // A stored 2 is displayed as item 1, so finding item 1 does not prove that the operator chose
    // it. The 2 is kept in that case; selecting item 0 does change it.
    if (!(s.Units.AngleUnit == 2 && angle == 1)) s.Units.AngleUnit = std::max(0, angle);
    s.Units.OpticsType = std::max(0, OgolneTypInterferometrRadioGroup->GetItemIndex());
    s.Units.OpticsResolution = std::max(0, OgolneRozdzielczoscInterferometrRadioGroup->GetItemIndex());
}

// Stores the preview as the logo file and returns whether that worked. With no folder, no name or
// an empty picture it returns false without a message.
bool TKonfiguracjaForm::SaveLogo(const std::string& name) {
    // Into the logo folder under the name alone, written whole or not at all.
    if (context_.LogoFolders.empty() || name.empty()) return false;
    const TGraphic* graphic = LogoFirmyImage->Picture().GetGraphic();
    if (!graphic || graphic->Empty()) return false;
    std::error_code ec;
    // The first folder in the list is the one written to; ResolveLogoFile searches in the same
    // order, so a new logo is found before an older one of the same name further down.
    const std::filesystem::path folder(context_.LogoFolders.front());
    // A failure here is not reported by itself: writing the file then fails and leads to the
    // message below.
    std::filesystem::create_directories(folder, ec);
    // The part file lies in the same folder as the target, so the rename stays within one file
    // system and puts the finished file in place in one step. Until then a logo of the same name
    // remains whole.
    const std::filesystem::path target = folder / name, partial = folder / (name + ".part");
    try {
        // What is written is the bitmap of the preview, already centred or stretched, and not the
        // original file.
        LogoFirmyImage->Picture().Bitmap().SaveToFile(partial.string());
        std::filesystem::rename(partial, target);
        return true;
    } catch (const std::exception&) {
        // The form with an error code is used so that a failed removal does not throw out of this
        // handler and hide the message.
        std::filesystem::remove(partial, ec);
        // The logo in force stays; the operator learns where the new one
        // could not go.
        context_.Dialogs.MessageBox({FillLanguagePattern(Text("ErrLogoNieZap"), {folder.string()}), Text("ErrInfo"),
                                     TMsgButtons::OK, TMsgIcon::Error});
        return false;
    }
}

void TKonfiguracjaForm::ShowFlatnessLayout(const TSettingsValues& s) {
    {
        // Shown, not chosen: the method's own question stays silent.
        TValueScope<bool> quiet(loading_, true);
        MapaPlaskosciMetodaButtons->SetItemIndex(s.FlatnessMethod);
    }
    // Kept equal to the button, so that the next click is compared with the layout shown now.
    // ZastosujButtonClick uses this method as well, to put the fields back after a refused change.
    shownFlatnessMethod_ = s.FlatnessMethod;
    MapaPlaskosciOsiPionoweRealSpinEdit->SetValue(s.FlatnessVerticalLines);
    MapaPlaskosciOsiPoziomeRealSpinEdit->SetValue(s.FlatnessHorizontalLines);
    MapaPlaskosciOsiPionoweRealSpinEdit->SetEnabled(s.FlatnessMethod == 1);
    MapaPlaskosciOsiPoziomeRealSpinEdit->SetEnabled(s.FlatnessMethod == 1);
}

// A context without this query counts as having no data, so no questions are asked.
bool TKonfiguracjaForm::PageHasData(int page) const { return context_.PageHasData && context_.PageHasData(page); }

// Returns whether the layout in the fields may be applied. It must run before Collect, because it
// compares the line counts with those in the copy, and Collect would make the two equal.
bool TKonfiguracjaForm::FlatnessLayoutAgreed() {
    // On its page and its line page the map starts anew (RestartAgreed asks
    // the map's save question); parallelism and squareness do not follow
    // the layout.
    if (context_.Target.CurrentPage() == pgFlatness || context_.Target.StraightnessRunInForce().FlatnessRun >= 0)
        return true;
    const TSettingsValues& inForce = copy_.Settings;
    const bool linesChanged =
        std::lround(MapaPlaskosciOsiPionoweRealSpinEdit->GetValue()) != inForce.FlatnessVerticalLines ||
        std::lround(MapaPlaskosciOsiPoziomeRealSpinEdit->GetValue()) != inForce.FlatnessHorizontalLines;
    // Elsewhere the method was asked for when it was chosen.
    if (!linesChanged || !PageHasData(pgFlatness)) return true;
    // Only a clear yes agrees; any other answer makes the caller restore the fields.
    return context_.Dialogs.MessageBox(
               {Text("InfoZmianOsiMapPlas"), Text("ErrUwag"), TMsgButtons::YesNo, TMsgIcon::Warning}) == mrYes;
}

// Returns whether the run shown may be started anew. It needs the copy after Collect, as it
// compares that with the settings in force. Nothing is asked when Apply would not restart the run
// or when the run holds no data.
bool TKonfiguracjaForm::RestartAgreed() {
    // The run of the page shown goes when Apply starts the page anew: the
    // page's own save question first.
    const int page = context_.Target.CurrentPage();
    if (!ApplyRestartsRun(page, context_.Target.RotaryMode(), context_.Target.Settings(),
                          context_.Target.StraightnessRunInForce(), copy_, context_.Target.Positioning3D()))
        return true;
    if (!PageHasData(page)) return true;
    // Without a way to ask, the answer is no: the run is kept, and KeepRestartingSettings takes
    // back the settings that would end it.
    return context_.QuerySavePage && context_.QuerySavePage(page);
}

void TKonfiguracjaForm::KeepRestartingSettings() {
    // Not saved and not given up: the page keeps its run under the method
    // (and what the method decides) or the layout in force; the rest of the
    // dialog is applied.
    const TSettingsValues& inForce = context_.Target.Settings();
    // The cases below follow those of ApplyRestartsRun and put back the values it compares. A
    // setting added to that comparison needs to be restored here too, or a refused restart would
    // still take place.
    TSettingsValues& s = copy_.Settings;
    // Copies the method together with the three options that depend on it. Restoring the method
    // alone could pair a linear method with the options cleared for another one, or the reverse.
    const auto keepMethod = [](TPozycjonowanieKonfiguracja& chosen, const TPozycjonowanieKonfiguracja& was) {
        chosen.MetodaPomiaru = was.MetodaPomiaru;
        chosen.PomiarPrzod = was.PomiarPrzod;
        chosen.AutomatycznaZmianaZnaku = was.AutomatycznaZmianaZnaku;
        chosen.Punkty = was.Punkty;
    };
    switch (context_.Target.CurrentPage()) {
        case pgPositioning:
        case pgPositioningReport:
        case pgPositioningTable:
            // The run's axes too: the box goes back to what the run measured.
            if (!context_.Target.RotaryMode()) {
                // The three-axis flag is written to both places that hold it, as in Collect.
                copy_.Positioning3D = context_.Target.Positioning3D();
                s.LinearPositioningConfig.Pomiar3D = copy_.Positioning3D;
            }
            if (context_.Target.RotaryMode()) keepMethod(s.RotaryPositioningConfig, inForce.RotaryPositioningConfig);
            else keepMethod(s.LinearPositioningConfig, inForce.LinearPositioningConfig);
            // The reference a linear three-axis run's side axes are evaluated against.
            if (!context_.Target.RotaryMode() && context_.Target.Positioning3D())
                s.StraightnessStatisticsType = context_.Target.StraightnessRunInForce().Reference;
            break;
        case pgStraightness:
        case pgStraightness3D:
        case pgStraightnessTable:
        case pgFlatness: {
            // What decides how the run shown is read: a map's layout, else
            // the method its lines or its line were measured with.
            const TStraightnessRunInForce run = context_.Target.StraightnessRunInForce();
            // The same split as in ApplyRestartsRun: a map, or the flatness page without a run,
            // depends on the layout; anything else depends on the straightness method.
            if (run.FlatnessRun == 0 || (run.FlatnessRun < 0 && context_.Target.CurrentPage() == pgFlatness)) {
                // A map read from a file can have a method of its own, which goes before the one
                // in the settings; -1 means that it has none.
                s.FlatnessMethod = run.FlatnessMethod >= 0 ? run.FlatnessMethod : inForce.FlatnessMethod;
                s.FlatnessVerticalLines = inForce.FlatnessVerticalLines;
                s.FlatnessHorizontalLines = inForce.FlatnessHorizontalLines;
            } else {
                s.StraightnessMethod = run.Method;
                // The reference is put back for a straightness line of its own. Lines of the
                // flatness family are not evaluated against it, so there the operator's new choice
                // can stand.
                if (run.FlatnessRun < 0) s.StraightnessStatisticsType = run.Reference;
            }
            break;
        }
        default: break;
    }
}

// The order matters. The layout question compares the fields with the copy and so comes before
// Collect; the restart question needs the collected copy and so comes after. The logo is written
// before the settings, so that its name is passed on only if the file exists.
void TKonfiguracjaForm::ZastosujButtonClick(TObject&) {
    if (!FlatnessLayoutAgreed()) ShowFlatnessLayout(copy_.Settings);
    Collect();
    if (!RestartAgreed()) KeepRestartingSettings();
    std::string logoName;
    if (!logoFile_.empty()) {
        logoName = std::filesystem::path(logoFile_).filename().string();
        // If the file could not be written, the name is emptied and ApplyConfiguration goes on as
        // if no new logo had been chosen.
        if (!SaveLogo(logoName)) logoName.clear();
    }
    ApplyConfiguration(copy_, context_.Target, logoName);
    if (context_.ShowMethodPicture) context_.ShowMethodPicture("", {});
    SetModalResult(mrOk);
}

// Ends the dialog without calling ApplyConfiguration, so the copy is simply dropped. A reconnect
// started from the link tab has already acted and is not taken back here.
void TKonfiguracjaForm::AnulujButtonClick(TObject&) {
    if (context_.ShowMethodPicture) context_.ShowMethodPicture("", {});
    SetModalResult(mrCancel);
}

// Runs for Apply and Cancel alike. With caFree the form disposes of itself after closing, so
// pointers to it must be fetched through Form() each time and not kept.
void TKonfiguracjaForm::FormClose(TObject&, TCloseAction& action) {
    context_.Fields.MeasuringBarReset = true;
    action = caFree;
}

// ---- TConfigurationDialogs ------------------------------------------------------------------

TConfigurationDialogs::TConfigurationDialogs(TConfigurationDialogContext context)
    : context_(std::move(context)), form_([this] { return new TKonfiguracjaForm(&context_.Application, context_); }) {}

TConfigurationDialogs::~TConfigurationDialogs() = default;

// Shows the dialog modally. If one is already up the call returns true without opening a second.
// Otherwise any earlier form is released first, so the new one starts from a fresh copy of the
// settings.
bool TConfigurationDialogs::ShowConfigurationDialog() {
    // Already up (modally): nothing more to show.
    if (ConfigurationDialogExists()) return true;
    // A new dialog each time (it frees itself when it closes).
    form_.Free();
    return form_.ShowModal();
}

// Gives the form only while it can still be used. A form that has closed but is waiting to be
// freed counts as gone, which protects the forwarding methods below from reaching into it.
TKonfiguracjaForm* TConfigurationDialogs::Form() const {
    TKonfiguracjaForm* f = form_.Form();
    return f && !f->Releasing() ? f : nullptr;
}

bool TConfigurationDialogs::ConfigurationDialogExists() const { return Form() != nullptr; }

// This and the forwarding methods below do nothing when no dialog is up, so the caller need not
// check first.
void TConfigurationDialogs::ShowConnectionState(const std::string& text) {
    if (TKonfiguracjaForm* f = Form()) f->ShowConnectionState(text);
}

void TConfigurationDialogs::SetConnectionProgress(int percent) {
    if (TKonfiguracjaForm* f = Form()) f->SetConnectionProgress(percent);
}

void TConfigurationDialogs::ConnectionEnded(bool ready) {
    if (TKonfiguracjaForm* f = Form()) f->ConnectionEnded(ready);
}

void TConfigurationDialogs::FollowLink() {
    if (TKonfiguracjaForm* f = Form()) f->FollowLink();
}

void TConfigurationDialogs::ShowRotaryStatus(const std::string& textKey, const std::string& suffix) {
    if (TKonfiguracjaForm* f = Form()) f->ShowRotaryStatus(textKey, suffix);
}

// Returns the devices shown in the dialog's list, or null without a dialog. The result is kept in
// a member that is refilled on each call, so the pointer stays the same but its content holds only
// until the next call.
const TDeviceList* TConfigurationDialogs::DeviceList() const {
    TKonfiguracjaForm* f = Form();
    if (!f) return nullptr;
    devices_.Items.clear();
    for (int i = 0; i < f->InterfejsKomunikacjaListBox->Items().Count(); ++i)
        devices_.Items.push_back(f->InterfejsKomunikacjaListBox->Items()[i]);
    // Is -1 when nothing is selected in the list, which the caller has to allow for before using
    // it as an index.
    devices_.ItemIndex = f->InterfejsKomunikacjaListBox->GetItemIndex();
    return &devices_;
}

}  // namespace qmx
