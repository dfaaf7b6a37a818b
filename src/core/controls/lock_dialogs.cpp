/*
 * Builds two modal dialogs in code, one asking for the lock password and one showing program
 * information. The password form is reused: AskUnlock clears the edit, runs the form modally and
 * turns the modal result into yes or no, while the button handlers only set that result. The About
 * form lives for one showing: TAboutFormSlot holds the recipe for creating it, FormCreate fills in
 * its texts and logo, and FormClose has it freed. Both forms get their texts translated through
 * the TLanguage they refer to, which must outlive them.
 */
#include "core/controls/lock_dialogs.h"

#include "core/language.h"
#include "core/service_lock.h"
#include "platform/graphics/colors.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/shell_open.h"
#include "platform/controls/stdctrls.h"

namespace qmx {

namespace {

// A negative font height asks for the height of the characters themselves, without the internal
// leading that a positive height would include.
void SetArial(TControl& control, int pixels) {
    control.Font().SetName("Arial");
    control.Font().SetHeight(-pixels);
}

// A fixed label with its text centred both ways.
void CentreText(TLabel& label) {
    // Automatic sizing has to be off: the label would otherwise shrink to its text and leave no
    // room to centre it in.
    label.SetAutoSize(false);
    label.SetAlignment(taCenter);
    label.SetLayout(tlCenter);
}

}  // namespace

// ---- THasloForm -------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(THasloForm, TForm)
QMX_END_CLASS()
// clang-format on

THasloForm::THasloForm(TComponent* owner, TLanguage& language, std::string storedHash)
    : TForm(owner), language_(language), storedHash_(std::move(storedHash)) {
    SetName("HasloForm");
    SetCaption("...");
    SetBorderStyle(bsSingle);
    SetPosition(poMainFormCenter);
    // The control positions below are fixed for this width. The edit, 105 wide at 112, leaves 112
    // on either side of 329, and the two buttons leave 64 at each edge.
    SetClientWidth(329);
    SetClientHeight(161);

    HasloLabel = MakeControl<TLabel>(this, this, "HasloLabel", 0, 16, 329, 33);
    CentreText(*HasloLabel);
    SetArial(*HasloLabel, 19);
    HasloLabel->Font().SetColor(clBlack);
    HasloLabel->SetCaption("Podaj has\u0142o");

    HasloZastosujButton = MakeControl<TButton>(this, this, "HasloZastosujButton", 64, 112, 89, 25);
    HasloZastosujButton->SetCaption("&Zastosuj");
    // Enter applies the password, and the Cancel flag of the other button makes Esc refuse.
    HasloZastosujButton->SetDefault(true);
    HasloZastosujButton->OnClick = [this](TObject& s) { HasloZastosujButtonClick(s); };

    HasloAnulujButton = MakeControl<TButton>(this, this, "HasloAnulujButton", 176, 112, 89, 25);
    HasloAnulujButton->SetCaption("&Anuluj");
    HasloAnulujButton->Cancel = true;
    HasloAnulujButton->OnClick = [this](TObject& s) { HasloAnulujButtonClick(s); };

    HasloEdit = MakeControl<TEdit>(this, this, "HasloEdit", 112, 64, 105, 21);
    HasloEdit->SetMaxLength(kLockPasswordMaxLength);
    HasloEdit->SetPasswordChar('*');
    HasloEdit->TabStop = true;

    HasloZastosujButton->SetTabOrder(0);
    HasloAnulujButton->SetTabOrder(1);
    HasloEdit->SetTabOrder(2);

    OnShow = [this](TObject& s) { FormShow(s); };
}

THasloForm::~THasloForm() = default;

void THasloForm::FormShow(TObject&) { language_.TranslateForm(*this); }

void THasloForm::HasloZastosujButtonClick(TObject&) {
    // Any nonzero modal result ends ShowModal, so a wrong password closes the dialog just as the
    // right one does. The caller learns the difference from the result alone.
    SetModalResult(LockDialogResult(storedHash_, HasloEdit->GetText()));
}

void THasloForm::HasloAnulujButtonClick(TObject&) { SetModalResult(kLockRefused); }

bool THasloForm::AskUnlock() {
    // The form is kept between showings, so without this the text typed last time would still be
    // there and could unlock again.
    HasloEdit->SetText(std::string());
    // Only kLockUnlocked counts as yes; every other way of ending the dialog gives false.
    return ShowModal() == kLockUnlocked;
}

// ---- TAboutForm -------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TAboutForm, TForm)
QMX_END_CLASS()
// clang-format on

TAboutForm::TAboutForm(TComponent* owner, TLanguage& language, const TControl* versionLabel,
                       const TControl* noticeLabel, TWebAddressOpener opener, TPictureLoader pictures)
    : TForm(owner),
      language_(language),
      versionSource_(versionLabel),
      noticeSource_(noticeLabel),
      opener_(opener ? std::move(opener) : TWebAddressOpener(OpenWebAddress)),
      pictures_(std::move(pictures)) {
    SetName("AboutForm");
    SetCaption("O programie...");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(313);
    SetClientHeight(321);

    AboutGroupBox = MakeControl<TGroupBox>(this, this, "AboutGroupBox", 8, 8, 297, 265);

    // The logo comes from the picture library; without it the image stays empty.
    AboutImage = MakeControl<TImage>(this, AboutGroupBox, "AboutImage", 24, 20, 249, 73);
    AboutImage->SetStretch(true);
    AboutImage->SetCenter(true);

    // Makes one centred text row owned by the form but placed inside the group box, so top counts
    // from the box. The rows are 33 high and start 40 apart, which leaves a gap of 7.
    const auto line = [this](const char* name, int top) {
        TLabel* label = MakeControl<TLabel>(this, AboutGroupBox, name, 16, top, 265, 33);
        CentreText(*label);
        SetArial(*label, 13);
        return label;
    };
    DescriptionLabel = line("DescriptionLabel", 100);
    DescriptionLabel->SetCaption("QMX \u2013 laserowy system pomiarowy");
    VersionLabel = line("VersionLabel", 140);
    NoticeLabel = line("NoticeLabel", 180);
    URLLabel = line("URLLabel", 220);
    URLLabel->SetCaption("https://www.corvanel.com");
    URLLabel->SetCursor(crHandPoint);
    URLLabel->Font().SetColor(clBlue);
    URLLabel->Font().SetStyle(TFontStyles{fsUnderline});
    URLLabel->OnClick = [this](TObject& s) { URLLabelClick(s); };

    ZamknijButton = MakeControl<TButton>(this, this, "ZamknijButton", 119, 284, 75, 25);
    ZamknijButton->SetCaption("Za&mknij");
    // A button with a modal result closes the modal form by itself, so it needs no click handler.
    ZamknijButton->ModalResult = mrOk;
    // The one button answers both Enter and Esc.
    ZamknijButton->SetDefault(true);
    ZamknijButton->Cancel = true;

    OnCreate = [this](TObject& s) { FormCreate(s); };
    OnClose = [this](TObject& s, TCloseAction& a) { FormClose(s, a); };
}

TAboutForm::~TAboutForm() = default;

void TAboutForm::FormCreate(TObject&) {
    // Translation comes first so that the captions copied from the main window are set last and
    // stay as they are there. Both source labels must still exist at this point.
    language_.TranslateForm(*this);
    if (versionSource_) VersionLabel->SetCaption(versionSource_->GetCaption());
    if (noticeSource_) NoticeLabel->SetCaption(noticeSource_->GetCaption());
    // Without the picture bundle the dialog shows no logo and says nothing.
    if (pictures_) pictures_(*AboutImage, "corvanel_logo");
}

void TAboutForm::URLLabelClick(TObject&) {
    TApplication* app = Application();
    // Without an application object there is no screen, and the address is opened with the cursor
    // left alone.
    TScreen* screen = app ? &app->Screen() : nullptr;
    const TCursor saved = screen ? screen->GetCursor() : crDefault;
    if (screen) screen->SetCursor(crHourGlass);
    try {
        // A false result is ignored like an exception. Catching everything here lets control reach
        // the line that restores the cursor.
        opener_(URLLabel->GetCaption());
    } catch (...) {
        // Nothing to tell the operator; the browser simply does not come up.
    }
    if (screen) screen->SetCursor(saved);
}

// caFree makes the form delete itself after closing, so a pointer to it must not be used after
// that.
void TAboutForm::FormClose(TObject&, TCloseAction& action) { action = caFree; }

// Stores how to build the form, not the form itself. The application and the language are captured
// by reference and the labels as plain pointers, so all of them must outlive the slot; the opener
// and the picture loader are copied.
TAboutFormSlot::TAboutFormSlot(TApplication& app, TLanguage& language, const TControl* versionLabel,
                               const TControl* noticeLabel, TWebAddressOpener opener, TPictureLoader pictures)
    : TFormSlot<TAboutForm>([&app, &language, versionLabel, noticeLabel, opener, pictures] {
          return new TAboutForm(&app, language, versionLabel, noticeLabel, opener, pictures);
      }) {}

bool ShowAboutForm(TFormSlot<TAboutForm>& slot) { return slot.ShowModal(); }

// The qmx:: prefix is needed: inside the class the plain name finds this member, which takes no
// argument.
void TAboutFormSlot::ShowAboutForm() { qmx::ShowAboutForm(*this); }

}  // namespace qmx
