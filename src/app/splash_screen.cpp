/*
 * Builds the start-up window and runs the choice of measuring head on it while the rest of the
 * program waits. Showing the form picks the language; the device search then fills the list box,
 * and ChooseStartupDevice copies those lines, hands a step-by-step chooser a set of hooks, and
 * loops until the chooser leaves its pending state. The click and key handlers do not call the
 * chooser: they change the list box, SplashChoice or the shared link state, which the hooks read
 * back. The list therefore has to be filled before the choice starts.
 */
#include "app/splash_screen.h"

#include <algorithm>

#include "app/qmx_application.h"
#include "config/configuration_model.h"
#include "core/controls/display_controls.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/graphics/colors.h"
#include "platform/components/inifiles.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TSplashScreen, TForm)
QMX_END_CLASS()
// clang-format on

namespace {}  // namespace

TSplashScreen::TSplashScreen(TComponent* owner, TQmxApplication& shell) : TForm(owner), shell_(shell) {
    SetName("SplashScreen");
    SetBorderStyle(bsNone);
    SetPosition(poScreenCenter);
    // The form sees keys before the focused control does, so F5 works wherever the focus is.
    KeyPreview = true;
    SetClientWidth(kSplashClientWidth);
    SetClientHeight(kSplashClientHeight);

    SplashLabel = MakeControl<TLabel>(this, this, "SplashLabel", 16, 16, 300, 16);
    SplashLabel2 = MakeControl<TLabel>(this, this, "SplashLabel2", 16, 36, 496, 16);
    SplashWstepLabel = MakeControl<TLabel>(this, this, "SplashWstepLabel", 16, 70, 440, 20);
    SplashWstepLabel->Font().SetColor(clRed);
    SplashWstepLabel->Font().SetStyle(TFontStyles{fsBold});
    SplashWstepLabel2 = MakeControl<TLabel>(this, this, "SplashWstepLabel2", 480, 70, 30, 20);
    SplashWstepLabel2->SetCaption("");
    SplashProgressBar = MakeControl<TProgressBar>(this, this, "SplashProgressBar", 16, 100, 496, 18);
    SplashProgressBar->SetMin(0);
    SplashProgressBar->SetMax(10);
    SplashProgressBar->SetStyle(pbstMarquee);
    SplashButton1 = MakeControl<TButton>(this, this, "SplashButton1", 16, 130, 200, 28);
    SplashButton1->SetCaption("Symulator");
    SplashBitBtn = MakeControl<TBitBtn>(this, this, "SplashBitBtn", 488, 166, 24, 24);
    SplashBitBtn->SetCaption("\u25BE");

    // Below the visible area until the window is expanded.
    SplashGroupBox = MakeControl<TGroupBox>(this, this, "SplashGroupBox", 8, 200, 512, 104);
    SplashGroupBox->SetCaption("");
    SplashListBox = MakeControl<TListBox>(this, SplashGroupBox, "SplashListBox", 8, 16, 250, 80);
    SplashPolaczButton = MakeControl<TButton>(this, SplashGroupBox, "SplashPolaczButton", 266, 16, 100, 28);
    SplashPolaczButton->SetCaption("Po\u0142\u0105cz");
    SplashAnulujButton = MakeControl<TButton>(this, SplashGroupBox, "SplashAnulujButton", 266, 60, 100, 28);
    SplashAnulujButton->SetCaption("Pomi\u0144");
    SplashTypPolaczeniaRadioGroup =
        MakeControl<TRadioGroup>(this, SplashGroupBox, "SplashTypPolaczeniaRadioGroup", 376, 8, 128, 88);
    SplashTypPolaczeniaRadioGroup->SetCaption("");
    SplashTypPolaczeniaRadioGroup->Items().Add("Wszystkie");
    SplashTypPolaczeniaRadioGroup->Items().Add("USB");
    SplashTypPolaczeniaRadioGroup->Items().Add("Bluetooth");
    SplashTypPolaczeniaRadioGroup->SetItemIndex(0);
    // Stays off until ChooseStartupDevice has copied the list: the filter reloads from
    // SplashDeviceList, and while that is empty a click would blank the list box.
    SplashTypPolaczeniaRadioGroup->SetEnabled(false);

    // The form is the timer's owner and frees it. It starts disabled because ticks are wanted only
    // while a choice is pending.
    SplashTimer = new TTimer(this);
    SplashTimer->SetName("SplashTimer");
    SplashTimer->SetEnabled(false);
    SplashTimer->SetInterval(TStartupDeviceChoice::kStepMs);

    // Attached after the start values are set, so that setting them, the radio group's index for
    // example, cannot run a handler.
    OnShow = [this](TObject& s) { FormShow(s); };
    OnKeyDown = [this](TObject& s, uint16_t& key, TShiftState shift) { FormKeyDown(s, key, shift); };
    SplashButton1->OnClick = [this](TObject& s) { SplashButton1Click(s); };
    SplashPolaczButton->OnClick = [this](TObject& s) { SplashPolaczButtonClick(s); };
    SplashAnulujButton->OnClick = [this](TObject& s) { SplashAnulujButtonClick(s); };
    SplashBitBtn->OnClick = [this](TObject& s) { SplashBitBtnClick(s); };
    SplashTypPolaczeniaRadioGroup->OnClick = [this](TObject& s) { SplashTypPolaczeniaRadioGroupClick(s); };
    SplashTimer->OnTimer = [this](TObject& s) { SplashTimerTimer(s); };
}

TSplashScreen::~TSplashScreen() = default;

void TSplashScreen::FormShow(TObject&) {
    SplashDeviceList.clear();
    // The chosen language is read from the settings file before anything
    // else; the main window reads the rest later.
    TLanguage& language = shell_.Language();
    // English is the fallback twice over: as the default when the key is absent, and in the catch
    // when the settings cannot be read at all.
    try {
        TIniFile ini(SettingsReadFileName(shell_.Paths()));
        language.LanguageId = ini.ReadString("Options", "Language", "en");
    } catch (const std::exception&) {
        language.LanguageId = "en";
    }
    language.TranslateForm(*this);
    shell_.LanguageApplied();
    // Appended to the caption as it stands, so this has to follow the translation.
    SplashButton1->SetCaption(SplashButton1->GetCaption() + " [F5]");
    SplashWstepLabel->SetCaption(language.GetLanguageText("InfoLaczSys"));
}

// Leaves SplashDeviceList alone, which lets the filter show a shortened list without losing the
// full one. The index is set last because it refers to the new lines; -1 selects none.
void TSplashScreen::SetDevices(const std::vector<std::string>& items, int itemIndex) {
    SplashListBox->Items().BeginUpdate();
    SplashListBox->Items().Clear();
    for (const auto& s : items) SplashListBox->Items().Add(s);
    SplashListBox->Items().EndUpdate();
    SplashListBox->SetItemIndex(itemIndex);
}

void TSplashScreen::SetProgress(int position) { SplashProgressBar->SetPosition(position); }

// Calls the handler directly, so F5 acts even when the button is disabled; a repeat only sets the
// same state again.
void TSplashScreen::FormKeyDown(TObject& sender, uint16_t& key, TShiftState) {
    if (key == vk::F5) SplashButton1Click(sender);
}

void TSplashScreen::SplashButton1Click(TObject&) {
    shell_.Link().State.SimulationMode = true;
    SplashButton1->Font().SetStyle(TFontStyles{fsBold});
    SplashButton1->Font().SetSize(10);
    SplashButton1->SetEnabled(false);
}

// Only records the answer; the chooser reads it through its SplashChoice hook.
void TSplashScreen::SplashPolaczButtonClick(TObject&) { SplashChoice = 1; }

void TSplashScreen::SplashAnulujButtonClick(TObject&) { SplashChoice = 2; }

// Grows the client height from 198 to 310, which uncovers the group box spanning 200 to 304. A
// second call changes nothing.
void TSplashScreen::SplashBitBtnClick(TObject&) { SetClientHeight(kSplashExpandedHeight); }

void TSplashScreen::SplashTypPolaczeniaRadioGroupClick(TObject&) {
    // Bluetooth heads come first in the list, as many as the search found.
    const int btCount = static_cast<int>(shell_.Link().Connection.BluetoothDeviceNames.size());
    std::vector<std::string> shown = SplashDeviceList;
    switch (SplashTypPolaczeniaRadioGroup->GetItemIndex()) {
        case 1:
            shell_.Link().State.ChosenLinkKind = lkUsb;
            TrimDeviceList(shown, 0, btCount);
            break;
        case 2:
            shell_.Link().State.ChosenLinkKind = lkBluetooth;
            TrimDeviceList(shown, 1, btCount);
            break;
        default: break;
    }
    SetDevices(shown, shown.empty() ? -1 : 0);
}

void TSplashScreen::SplashTimerTimer(TObject&) {
    if (choice_) choice_->Tick();
}

// Begin may settle the outcome at once, in which case the timer never starts. Finish runs on both
// paths, and choice_ is kept afterwards so DeviceChoice can still be read.
TStartupDeviceChoice::TOutcome TSplashScreen::ChooseStartupDevice(const std::function<void()>& waitStep) {
    SplashDeviceList.clear();
    for (int i = 0; i < SplashListBox->Items().Count(); ++i) SplashDeviceList.push_back(SplashListBox->Items()[i]);
    SplashTypPolaczeniaRadioGroup->SetEnabled(true);

    // The hooks read the controls at the moment of each call, so a filter or selection changed
    // during the wait counts from the next step.
    TDeviceChoiceHooks hooks;
    hooks.EntryCount = [this] { return SplashListBox->Items().Count(); };
    hooks.SelectedIndex = [this] { return SplashListBox->GetItemIndex(); };
    hooks.SelectedEntry = [this] {
        const int i = SplashListBox->GetItemIndex();
        // With no selection (-1) or an index past the end, the entry is an empty string.
        return i >= 0 && i < SplashListBox->Items().Count() ? SplashListBox->Items()[i] : std::string();
    };
    hooks.SimulationMode = [this] { return shell_.Link().State.SimulationMode.load(); };
    hooks.SplashChoice = [this] { return SplashChoice; };
    hooks.ExpandSplash = [this] { SplashBitBtnClick(*SplashBitBtn); };
    hooks.ShowCountdown = [this](int digit) { SplashWstepLabel2->SetCaption(std::to_string(digit)); };
    hooks.Connect = [this] {
        // The link actions are optional; an unset one is skipped.
        if (shell_.LinkActions().Connect) shell_.LinkActions().Connect();
    };
    hooks.StartHeadStartup = [this] {
        if (shell_.LinkActions().StartHeadStartup) shell_.LinkActions().StartHeadStartup();
    };
    choice_ = std::make_unique<TStartupDeviceChoice>(std::move(hooks), shell_.Link().State.SavedDeviceName);

    // Timer-driven: each 10 ms tick is one step, and the operator's clicks
    // and keys run between the ticks.
    if (choice_->Begin() == TStartupDeviceChoice::TOutcome::Pending) {
        SplashTimer->SetEnabled(true);
        // With a waitStep the ticks come only from SplashTimer, so waitStep must let the window's
        // timer events run or the loop never ends. Without one, the steps run back to back with no
        // delay.
        while (choice_->Outcome() == TStartupDeviceChoice::TOutcome::Pending) {
            if (waitStep) waitStep();
            else choice_->Tick();
        }
        // Stopped before Finish, so no later timer event steps a settled choice.
        SplashTimer->SetEnabled(false);
    }
    choice_->Finish();
    return choice_->Outcome();
}

}  // namespace qmx
