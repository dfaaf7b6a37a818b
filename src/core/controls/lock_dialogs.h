// The service-lock dialog that guards the head's calibration coefficients,
// and the About dialog.
#pragma once

#include <functional>
#include <string>

#include "core/mode_dialogs.h"
#include "platform/controls/forms.h"

namespace qmx {

class TButton;
class TEdit;
class TGroupBox;
class TImage;
class TLabel;
class TLanguage;

// Asks for the lock password. One instance serves the whole run: it hides on
// close and keeps the typed text until the next caller clears it. Only the
// stored hash of the password reaches it, never the password itself.
class THasloForm : public TForm {
    QMX_DECLARE_CLASS(THasloForm)
public:
    // storedHash: the "Lock_Password" setting (see service_lock.h).
    THasloForm(TComponent* owner, TLanguage& language, std::string storedHash);
    ~THasloForm() override;

    void SetStoredHash(std::string storedHash) { storedHash_ = std::move(storedHash); }

    TLabel* HasloLabel = nullptr;
    TEdit* HasloEdit = nullptr;
    TButton* HasloZastosujButton = nullptr;
    TButton* HasloAnulujButton = nullptr;

    // Translated anew at every showing, so a language change reaches it.
    void FormShow(TObject& sender);
    // Modal result 1 when the typed text is the password, else 3 (no message).
    void HasloZastosujButtonClick(TObject& sender);
    void HasloAnulujButtonClick(TObject& sender);

    // The configuration dialog's use: empties the edit, asks modally and
    // tells whether the answer unlocked (Cancel, a wrong password and the
    // close box all keep the lock).
    bool AskUnlock();

private:
    TLanguage& language_;
    std::string storedHash_;
};

// Opens a web address; false when it could not (may also raise).
using TWebAddressOpener = std::function<bool(const std::string& url)>;

// Shows the logo, the description, the version and notice lines of the main
// window and the maker's web address. Created for each showing; frees itself
// when closed.
// Loads a named picture of the program's picture bundle into an image
// (empty: no pictures).
using TPictureLoader = std::function<void(TImage& image, const std::string& name)>;

class TAboutForm : public TForm {
    QMX_DECLARE_CLASS(TAboutForm)
public:
    // versionLabel, noticeLabel: the main window's labels whose captions are
    // copied when the dialog is created (nullptr: the line stays empty).
    // opener: how the address is opened (empty: the desktop's browser).
    // pictures: where the logo comes from.
    TAboutForm(TComponent* owner, TLanguage& language, const TControl* versionLabel, const TControl* noticeLabel,
               TWebAddressOpener opener = {}, TPictureLoader pictures = {});
    ~TAboutForm() override;

    TGroupBox* AboutGroupBox = nullptr;
    TImage* AboutImage = nullptr;
    TLabel* DescriptionLabel = nullptr;
    TLabel* VersionLabel = nullptr;
    TLabel* NoticeLabel = nullptr;
    TLabel* URLLabel = nullptr;
    TButton* ZamknijButton = nullptr;

    void FormCreate(TObject& sender);
    // Hourglass while the address is handed over; the cursor comes back
    // also when that fails.
    void URLLabelClick(TObject& sender);
    void FormClose(TObject& sender, TCloseAction& action);

private:
    TLanguage& language_;
    const TControl* versionSource_;
    const TControl* noticeSource_;
    TWebAddressOpener opener_;
    TPictureLoader pictures_;
};

// Where the About dialog lives while it is open; every showing builds it
// anew from the main window's current labels.
// It is also the main window's About dialog family.
class TAboutFormSlot : public TFormSlot<TAboutForm>, public IAboutDialogs {
public:
    TAboutFormSlot(TApplication& app, TLanguage& language, const TControl* versionLabel, const TControl* noticeLabel,
                   TWebAddressOpener opener = {}, TPictureLoader pictures = {});
    void ShowAboutForm() override;
};

// The About menu item: creates the dialog when none is open, shows it
// modally and returns true; false (the dialog freed) when that fails.
bool ShowAboutForm(TFormSlot<TAboutForm>& slot);

}  // namespace qmx
