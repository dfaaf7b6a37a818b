// The service-lock dialog and the About dialog as real windows: the password
// decides the modal result, the edit takes five characters, the dialog is
// translated at every showing; the About dialog is built anew for each
// showing from the main window's current labels and frees itself.
#include "core/controls/lock_dialogs.h"
#include "platform/controls/extctrls.h"
#include "platform/graphics/picture.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/language.h"
#include "core/service_lock.h"
#include "platform/rtl/dialogs.h"
#include "platform/controls/forms.h"
#include "test_util/gui_test_env.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/shell_open.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A language folder of the test's own: English and Polish texts of both
// dialogs.
class TLanguageFolder {
public:
    TLanguageFolder() {
        dir_ = fs::temp_directory_path() / ("qmx_lock_dialogs_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        WriteFile(dir_ / "Qmx50_3D_English.lng",
                  "[ID]\nId_Jezyk=en\nNazwa_Jezyk=English\n"
                  "[HasloForm]\nHasloLabel.caption=Enter the password\nHasloAnulujButton.caption=&Cancel\n"
                  "[AboutForm]\nAboutForm.caption=About...\nDescriptionLabel.caption=Measuring system\n"
                  "VersionLabel.caption=stale version text\n"
                  "[Strings]\nErrInfo=Error\n");
        WriteFile(dir_ / "Qmx50_3D_Polski.lng",
                  "[ID]\nId_Jezyk=pl\nNazwa_Jezyk=Polski\n"
                  "[HasloForm]\nHasloLabel.caption=Podaj has\u0142o\nHasloAnulujButton.caption=&Anuluj\n"
                  "[AboutForm]\nAboutForm.caption=O programie...\nDescriptionLabel.caption=System pomiarowy\n"
                  "[Strings]\nErrInfo=B\u0142\u0105d\n");
    }
    ~TLanguageFolder() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string Path() const { return dir_.string() + "/"; }

private:
    fs::path dir_;
};

// Ends a modal run that a broken test would leave waiting.
class TWatchdog {
public:
    explicit TWatchdog(TApplication& app) : timer_(nullptr) {
        timer_.SetInterval(5000);
        timer_.OnTimer = [&app](TObject&) {
            ADD_FAILURE() << "modal run did not end";
            for (int i = 0; i < app.Screen().FormCount(); ++i)
                if (app.Screen().Forms(i)->Modal()) app.Screen().Forms(i)->SetModalResult(mrAbort);
        };
    }

private:
    TTimer timer_;
};

// A cheap hash for most cases; one case checks the shipped default.
std::string CheapHash(const std::string& password) {
    const std::array<uint8_t, 4> salt{1, 2, 3, 4};
    return HashLockPassword(password, salt, 50);
}

// The GUI runtime must exist before the fixture's members build windows.
struct TGuiFirst {
    TGuiFirst() { test::EnsureGuiSession(); }
};

class LockDialogTest : public ::testing::Test, private TGuiFirst {
protected:
    void SetUp() override {
        language.ShowError = [this](const std::string& text, const std::string&) { errors.push_back(text); };
    }

    // The operator's turn while the dialog is up: types and presses a button.
    void Answer(const std::string& typed, TButton* THasloForm::*button) {
        app.Dispatcher().Post([this, typed, button] {
            for (char c : typed) lock->HasloEdit->UserKeyPress(c);
            (lock->*button)->UserClick();
        });
    }

    TLanguageFolder folder;
    TLanguage language{folder.Path()};
    std::vector<std::string> errors;
    TScriptedDialogs dialogs;
    TApplication app{&dialogs};
    TWatchdog dog{app};
    THasloForm* lock = app.CreateForm<THasloForm>(language, CheapHash("70318"));
};

TEST_F(LockDialogTest, OnlyTheWholePasswordUnlocks) {
    struct Case {
        const char* typed;
        TButton* THasloForm::*button;
        bool unlocked;
    };
    const Case cases[] = {
        {"70318", &THasloForm::HasloZastosujButton, true}, {"70317", &THasloForm::HasloZastosujButton, false},
        {"7031", &THasloForm::HasloZastosujButton, false}, {"", &THasloForm::HasloZastosujButton, false},
        {"70318", &THasloForm::HasloAnulujButton, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.button == &THasloForm::HasloAnulujButton ? " + Cancel" : " + Apply"));
        Answer(c.typed, c.button);
        EXPECT_EQ(lock->AskUnlock(), c.unlocked);
        EXPECT_EQ(lock->GetModalResult(), c.unlocked ? kLockUnlocked : kLockRefused);
        EXPECT_FALSE(lock->GetVisible());
    }
    // The close box keeps the lock too.
    app.Dispatcher().Post([this] {
        for (char c : std::string("70318")) lock->HasloEdit->UserKeyPress(c);
        lock->Close();
    });
    EXPECT_FALSE(lock->AskUnlock());
    // A wrong password says nothing.
    EXPECT_TRUE(dialogs.Requests().empty());
    EXPECT_TRUE(errors.empty());
}

// The keys of the lock dialog as the operator presses them in its edit:
// Enter applies what was typed, Esc cancels whatever was typed.
TEST_F(LockDialogTest, EnterAppliesAndEscCancels) {
    struct Case {
        const char* typed;
        uint16_t key;
        bool unlocked;
    };
    const Case cases[] = {
        {"70318", vk::Return, true},
        {"70317", vk::Return, false},
        {"70318", vk::Escape, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.key == vk::Return ? " + Enter" : " + Esc"));
        bool open = false;
        app.Dispatcher().Post([this, &c, &open] {
            for (char ch : std::string(c.typed)) lock->HasloEdit->UserKeyPress(ch);
            test_input::SendKey(*lock->HasloEdit, c.key);
            open = lock->Modal() && lock->GetModalResult() == mrNone;
            if (open) lock->SetModalResult(mrAbort);
        });
        EXPECT_EQ(lock->AskUnlock(), c.unlocked);
        EXPECT_FALSE(open);
    }
}

TEST_F(LockDialogTest, TheShippedDefaultIsTheHashOfTheFactoryPassword) {
    lock->SetStoredHash(std::string(kDefaultLockPasswordHash));
    Answer("70318", &THasloForm::HasloZastosujButton);
    EXPECT_TRUE(lock->AskUnlock());
    Answer("70319", &THasloForm::HasloZastosujButton);
    EXPECT_FALSE(lock->AskUnlock());
}

TEST_F(LockDialogTest, TheEditTakesFiveHiddenCharacters) {
    EXPECT_EQ(lock->HasloEdit->GetMaxLength(), 5);
    EXPECT_EQ(lock->HasloEdit->GetPasswordChar(), '*');
    std::string seen;
    app.Dispatcher().Post([&] {
        for (char c : std::string("703189")) lock->HasloEdit->UserKeyPress(c);
        seen = lock->HasloEdit->GetText() + "|" + lock->HasloEdit->PeerText();
        lock->HasloZastosujButton->UserClick();
    });
    EXPECT_TRUE(lock->AskUnlock());
    EXPECT_EQ(seen, "70318|70318");
}

TEST_F(LockDialogTest, OneDialogServesEveryCallerAndEachStartsEmpty) {
    const int forms = app.Screen().FormCount();
    Answer("12345", &THasloForm::HasloZastosujButton);
    EXPECT_FALSE(lock->AskUnlock());
    // Hidden, not freed, and the wrong text stays until the next caller.
    EXPECT_EQ(app.Screen().FormCount(), forms);
    EXPECT_TRUE(app.Screen().FormExists(lock));
    EXPECT_EQ(lock->HasloEdit->GetText(), "12345");

    std::string atShow = "unset";
    app.Dispatcher().Post([&] {
        atShow = lock->HasloEdit->GetText() + "|" + lock->HasloEdit->PeerText();
        for (char c : std::string("70318")) lock->HasloEdit->UserKeyPress(c);
        lock->HasloZastosujButton->UserClick();
    });
    EXPECT_TRUE(lock->AskUnlock());
    EXPECT_EQ(atShow, "|");
}

TEST_F(LockDialogTest, IsTranslatedAtEveryShowing) {
    // Designed in Polish; translated only when shown.
    EXPECT_EQ(lock->HasloLabel->GetCaption(), "Podaj has\u0142o");
    std::vector<std::string> shown;
    const auto showWith = [&](const std::string& id) {
        language.LanguageId = id;
        app.Dispatcher().Post([&] {
            shown.push_back(lock->HasloLabel->GetCaption() + "|" + lock->HasloAnulujButton->GetCaption());
            lock->HasloAnulujButton->UserClick();
        });
        lock->AskUnlock();
    };
    showWith("en");
    showWith("pl");
    showWith("en");
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Enter the password|&Cancel", "Podaj has\u0142o|&Anuluj",
                                        "Enter the password|&Cancel"}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(LockDialogTest, ControlsAreFoundByTheirNamesInTabOrder) {
    EXPECT_EQ(lock->GetName(), "HasloForm");
    EXPECT_EQ(lock->GetClientWidth(), 329);
    EXPECT_EQ(lock->GetClientHeight(), 161);
    EXPECT_EQ(lock->FindComponent("HasloEdit"), lock->HasloEdit);
    EXPECT_EQ(lock->FindComponent("HasloLabel"), lock->HasloLabel);
    const std::vector<TWinControl*> tabs = lock->TabList();
    ASSERT_GE(tabs.size(), 2u);
    EXPECT_EQ(tabs[0], lock->HasloZastosujButton);
    EXPECT_EQ(tabs[1], lock->HasloAnulujButton);
    EXPECT_EQ(lock->HasloZastosujButton->GetCaption(), "&Zastosuj");
    EXPECT_EQ(lock->HasloAnulujButton->GetCaption(), "&Anuluj");
}

// ---- About ----------------------------------------------------------------------

TLabel* MainWindowLabel(TCustomForm& main, const std::string& caption) {
    auto* label = new TLabel(&main);
    label->SetParent(&main);
    label->SetCaption(caption);
    return label;
}

class AboutDialogTest : public LockDialogTest {
protected:
    // What the dialog showed while it was up.
    struct TSeen {
        TAboutForm* Form = nullptr;
        std::string Caption, Description, Version, Notice, Url;
    };
    // Shows the dialog; while it is up, records what it shows and presses Close.
    TSeen ShowAndClose() {
        TSeen seen;
        app.Dispatcher().Post([&] {
            seen.Form = slot.Form();
            seen.Caption = seen.Form->GetCaption();
            seen.Description = seen.Form->DescriptionLabel->GetCaption();
            seen.Version = seen.Form->VersionLabel->GetCaption();
            seen.Notice = seen.Form->NoticeLabel->GetCaption();
            seen.Url = seen.Form->URLLabel->GetCaption();
            seen.Form->ZamknijButton->UserClick();
        });
        EXPECT_TRUE(ShowAboutForm(slot));
        return seen;
    }

    // The lock dialog stands in for the main window holding the two lines.
    TLabel* version = MainWindowLabel(*lock, "Version 6.0.1");
    TLabel* notice = MainWindowLabel(*lock, "(c) 2009-2024 the maker");
    std::vector<std::string> opened;
    std::vector<TCursor> cursorWhileOpening;
    bool openerThrows = false;
    TAboutFormSlot slot{app, language, version, notice, [this](const std::string& url) {
                            opened.push_back(url);
                            cursorWhileOpening.push_back(app.Screen().GetCursor());
                            if (openerThrows) throw std::runtime_error("no browser");
                            return false;
                        }};
};

TEST_F(AboutDialogTest, IsBuiltAnewForEachShowingAndFreesItselfOnClose) {
    const int forms = app.Screen().FormCount();
    language.LanguageId = "pl";
    const TSeen first = ShowAndClose();
    EXPECT_EQ(first.Caption, "O programie...");
    EXPECT_EQ(first.Description, "System pomiarowy");
    // Copied after the translation, so the language file cannot leave a stale line.
    EXPECT_EQ(first.Version, "Version 6.0.1");
    EXPECT_EQ(first.Notice, "(c) 2009-2024 the maker");
    EXPECT_TRUE(IsWebAddress(first.Url)) << first.Url;
    app.ProcessMessages();
    EXPECT_FALSE(slot.Exists());
    EXPECT_EQ(app.Screen().FormCount(), forms);

    // The main window's lines and the language changed meanwhile.
    version->SetCaption("Version 6.0.2");
    notice->SetCaption("(c) 2009-2025 the maker");
    language.LanguageId = "en";
    const TSeen second = ShowAndClose();
    EXPECT_EQ(second.Caption, "About...");
    EXPECT_EQ(second.Description, "Measuring system");
    EXPECT_EQ(second.Version, "Version 6.0.2");
    EXPECT_EQ(second.Notice, "(c) 2009-2025 the maker");
    app.ProcessMessages();
    EXPECT_FALSE(slot.Exists());
    EXPECT_EQ(app.Screen().FormCount(), forms);
    EXPECT_TRUE(errors.empty());
}

// Enter and Esc both close the About dialog (its one button).
TEST_F(AboutDialogTest, EnterAndEscClose) {
    for (uint16_t key : {vk::Return, vk::Escape}) {
        SCOPED_TRACE(key);
        bool open = false;
        app.Dispatcher().Post([&] {
            TAboutForm* form = slot.Form();
            test_input::SendKey(*form->ZamknijButton, key);
            open = form->GetModalResult() == mrNone;
            if (open) form->SetModalResult(mrAbort);
        });
        EXPECT_TRUE(ShowAboutForm(slot));
        EXPECT_FALSE(open);
        app.ProcessMessages();
        EXPECT_FALSE(slot.Exists());
    }
}

TEST_F(AboutDialogTest, AFailedShowingFreesTheDialogAndReportsFalse) {
    // A dialog already up without being modal cannot be made modal.
    slot.Open().Show();
    EXPECT_FALSE(ShowAboutForm(slot));
    EXPECT_FALSE(slot.Exists());
}

TEST_F(AboutDialogTest, TheAddressOpensUnderTheHourglassAndTheCursorAlwaysComesBack) {
    TAboutForm& about = slot.Open();
    app.Screen().SetCursor(crCross);
    about.URLLabel->Click();
    openerThrows = true;
    EXPECT_NO_THROW(about.URLLabel->Click());
    EXPECT_EQ(opened, (std::vector<std::string>{about.URLLabel->GetCaption(), about.URLLabel->GetCaption()}));
    EXPECT_EQ(cursorWhileOpening, (std::vector<TCursor>{crHourGlass, crHourGlass}));
    EXPECT_EQ(app.Screen().GetCursor(), crCross);
    EXPECT_EQ(about.URLLabel->GetCursor(), crHandPoint);
    app.Screen().SetCursor(crDefault);
    slot.Free();
}

// The logo comes from the picture bundle into the dialog's image; without
// a loader (no bundle) the image stays empty.
TEST_F(AboutDialogTest, LogoFromThePictureBundle) {
    std::vector<std::pair<const TImage*, std::string>> asked;
    TAboutFormSlot withPictures{
        app,    language, version,
        notice, {},       [&](TImage& image, const std::string& name) {
                                    asked.emplace_back(&image, name); }};
    TAboutForm& about = withPictures.Open();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, about.AboutImage);
    EXPECT_EQ(asked[0].second, "corvanel_logo");
    withPictures.Free();
    TAboutForm& plain = slot.Open();
    EXPECT_EQ(plain.AboutImage->Picture().GetGraphic(), nullptr);
    slot.Free();
}

}  // namespace
}  // namespace qmx
