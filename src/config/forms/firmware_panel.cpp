/*
 * Lays out the controls for loading a firmware file and connects them to logic_, which does the
 * work. Clicks go down to logic_ through FileChosen and StartClick; its state comes back through
 * the Changed callback, and ShowState copies it into the controls. The controls hold no state of
 * their own except the check box, which is read when Start is clicked. The constructor makes the
 * controls before logic_, because ShowState touches them without null checks.
 */
#include "config/forms/firmware_panel.h"

#include "core/language.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/dialogs.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TFirmwarePanel, TPanel)
QMX_END_CLASS()
// clang-format on

TFirmwarePanel::TFirmwarePanel(TComponent* owner, TFirmwarePanelServices services)
    : TPanel(owner), services_(std::move(services)) {
    SetName("KonfProgramPanel");
    SetCaption("");
    SetBevelOuter(bvNone);
    SetBounds(0, 0, 440, 300);

    // The window holding the panel owns its controls, as it owns its other
    // controls: its translation finds them by name.
    TComponent* const o = owner ? owner : this;
    const auto label = [this, o](const char* name, const char* caption, int top) {
        TLabel* l = MakeControl<TLabel>(o, this, name, 16, top, 200, 13);
        l->SetCaption(caption);
        return l;
    };
    KonfProgramPlikLabel = label("KonfProgramPlikLabel", "Plik programu:", 16);
    KonfProgramOtworzButton = MakeControl<TButton>(o, this, "KonfProgramOtworzButton", 16, 34, 130, 25);
    KonfProgramOtworzButton->SetCaption("&Otwórz plik...");
    KonfProgramOtworzButton->OnClick = [this](TObject& s) { KonfProgramOtworzButtonClick(s); };
    KonfProgramStartButton = MakeControl<TButton>(o, this, "KonfProgramStartButton", 160, 34, 130, 25);
    KonfProgramStartButton->SetCaption("Program");
    // Only the look until the end of the constructor, where ShowState sets it from the logic's
    // state.
    KonfProgramStartButton->SetEnabled(false);
    KonfProgramStartButton->OnClick = [this](TObject& s) { KonfProgramStartButtonClick(s); };
    KonfReprogramCheckBox = MakeControl<TCheckBox>(o, this, "KonfReprogramCheckBox", 16, 68, 400, 17);
    KonfReprogramCheckBox->SetCaption("Głowica włączona ponownie (program ładujący)");

    KonfProgramStatusLabel = label("KonfProgramStatusLabel", "Stan:", 96);
    KonfProgramStatusEdit = MakeControl<TEdit>(o, this, "KonfProgramStatusEdit", 16, 112, 408, 21);
    KonfProgramStatusEdit->SetReadOnly(true);
    KonfProgramNazwaLabel = label("KonfProgramNazwaLabel", "Urządzenie:", 140);
    KonfProgramNazwaEdit = MakeControl<TEdit>(o, this, "KonfProgramNazwaEdit", 16, 156, 408, 21);
    KonfProgramNazwaEdit->SetReadOnly(true);
    KonfProgramKasujLabel = label("KonfProgramKasujLabel", "Kasowanie:", 184);
    KonfProgramKasujProgressBar = MakeControl<TProgressBar>(o, this, "KonfProgramKasujProgressBar", 16, 200, 408, 16);
    // The erase bar has a fixed range, so ShowState sets only its position; the programming bar
    // gets its range from the state each time.
    KonfProgramKasujProgressBar->SetMax(kEraseBarMax);
    KonfProgramProgressLabel = label("KonfProgramProgressLabel", "Programowanie:", 222);
    KonfProgramProgressBar = MakeControl<TProgressBar>(o, this, "KonfProgramProgressBar", 16, 238, 408, 16);
    // ShowState does not write this edit or the bar beside it, so a run's updates leave the link's
    // state shown there alone.
    KonfProgramStanPolaczeniaEdit = MakeControl<TEdit>(o, this, "KonfProgramStanPolaczeniaEdit", 16, 264, 250, 21);
    KonfProgramStanPolaczeniaEdit->SetReadOnly(true);
    KonfProgramStanPolaczeniaProgressBar =
        MakeControl<TProgressBar>(o, this, "KonfProgramStanPolaczeniaProgressBar", 274, 266, 150, 16);

    // Dispatcher, Clock and Driver are dereferenced here and must not be null. Dialogs and
    // Language may be null: the callbacks below check them.
    logic_ = std::make_unique<TFirmwareProgramming>(*services_.Dispatcher, *services_.Clock, *services_.Driver);
    TLanguage* language = services_.Language;
    logic_->Text = [language](const std::string& key) { return language ? language->GetLanguageText(key) : key; };
    logic_->Changed = [this] { ShowState(); };
    logic_->Disconnect = services_.Disconnect;
    logic_->Reconnect = services_.Reconnect;
    IDialogService* dialogs = services_.Dialogs;
    logic_->ShowError = [dialogs](const std::string& text, const std::string& caption) {
        if (dialogs) dialogs->MessageBox({text, caption, TMsgButtons::OK, TMsgIcon::Error});
    };
    // OnDialogEnabled cannot be set yet, so this first call reaches the panel's own controls only.
    ShowState();
}

TFirmwarePanel::~TFirmwarePanel() {
    // The worker ends before the controls it reports to; they go with the
    // panel, whoever owns them.
    logic_.reset();
}

// The dialog opens on the file already chosen. A cancelled dialog leaves that choice as it is, and
// without a dialog service the click does nothing.
void TFirmwarePanel::KonfProgramOtworzButtonClick(TObject&) {
    if (!services_.Dialogs) return;
    TFileDialogOptions options;
    options.Filter = kFirmwareFileFilter;
    options.FileName = logic_->State().FileName;
    const TFileDialogResult r = services_.Dialogs->OpenFile(options);
    if (r.Ok) logic_->FileChosen(r.FileName);
}

void TFirmwarePanel::KonfProgramStartButtonClick(TObject&) { logic_->StartClick(KonfReprogramCheckBox->GetChecked()); }

void TFirmwarePanel::ShowState() {
    const TFirmwarePanelState& s = logic_->State();
    // An empty caption in the state keeps the one on the button, at first the constructor's
    // "Program".
    if (!s.StartCaption.empty()) KonfProgramStartButton->SetCaption(s.StartCaption);
    KonfProgramStartButton->SetEnabled(s.StartEnabled && s.DialogEnabled);
    KonfProgramOtworzButton->SetEnabled(s.DialogEnabled);
    KonfReprogramCheckBox->SetEnabled(s.DialogEnabled);
    KonfProgramStatusEdit->SetText(s.StatusText);
    KonfProgramNazwaEdit->SetText(s.DeviceName);
    KonfProgramKasujProgressBar->SetPosition(s.EraseBar);
    // The range goes in before the position that is measured against it. A ProgramMax of 0 gives a
    // range of 1, so the bar is never left with an empty one.
    KonfProgramProgressBar->SetMax(std::max(1, s.ProgramMax));
    KonfProgramProgressBar->SetPosition(s.ProgramBar);
    if (OnDialogEnabled) OnDialogEnabled(s.DialogEnabled);
}

}  // namespace qmx
