// The runtime's dialogs behind the dialog service, answered from inside their
// own modal loop: which result each message-box button gives, what closing
// gives, file names with filters and default extensions, input values.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QLabel>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_util/gui_test_env.h"
#include "platform/controls/qt_dialogs.h"
#include "platform/controls/toolkit_texts.h"
#include "platform/rtl/sysutils.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

class QtDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureGuiSession(); }
};

TEST_F(QtDialogsTest, MessageBoxButtonsGiveTheirResults) {
    struct TCase {
        TMsgButtons buttons;
        std::vector<TModalResult> offered;
    };
    const TCase cases[] = {
        {TMsgButtons::OK, {mrOk}},
        {TMsgButtons::OKCancel, {mrOk, mrCancel}},
        {TMsgButtons::AbortRetryIgnore, {mrAbort, mrRetry, mrIgnore}},
        {TMsgButtons::YesNoCancel, {mrYes, mrNo, mrCancel}},
        {TMsgButtons::YesNo, {mrYes, mrNo}},
        {TMsgButtons::RetryCancel, {mrRetry, mrCancel}},
    };
    TQtDialogs dialogs;
    for (const TCase& c : cases) {
        for (TModalResult press : c.offered) {
            int shown = 0;
            dialogs.SetShownHook([&](TShownDialog& d) {
                ++shown;
                EXPECT_EQ(d.Kind(), TDialogKind::MessageBox);
                EXPECT_EQ(d.Text(), "Zapisać pomiar?");
                EXPECT_EQ(d.Caption(), "Uwaga");
                EXPECT_EQ(d.Buttons(), c.offered);
                EXPECT_TRUE(d.IsOpen());
                d.Press(press);
            });
            EXPECT_EQ(dialogs.MessageBox("Zapisać pomiar?", "Uwaga", c.buttons, TMsgIcon::Warning), press)
                << ModalResultName(press);
            EXPECT_EQ(shown, 1);
        }
    }
}

// The runtime's own texts follow the program's language: Polish from the
// runtime's Polish translation file, English again once English is chosen,
// and a language without a file keeps English.
TEST_F(QtDialogsTest, StandardButtonsSpeakTheProgramsLanguage) {
    struct TCase {
        std::string language;
        bool loaded;
        std::vector<std::string> messageBox;  // Yes, No, Cancel
        std::vector<std::string> openDialog;
    };
    const TCase cases[] = {
        {"pl", true, {"&Tak", "&Nie", "Anuluj"}, {"&Otw\u00F3rz", "Anuluj"}},
        {"en", false, {"&Yes", "&No", "Cancel"}, {"&Open", "Cancel"}},
        {"pl", true, {"&Tak", "&Nie", "Anuluj"}, {"&Otw\u00F3rz", "Anuluj"}},
        {"xx", false, {"&Yes", "&No", "Cancel"}, {"&Open", "Cancel"}},
    };
    TToolkitTexts texts;
    TQtDialogs dialogs;
    for (const TCase& c : cases) {
        EXPECT_EQ(texts.Use(c.language), c.loaded) << c.language;
        EXPECT_EQ(texts.InUse(), c.loaded ? c.language : "");
        std::vector<std::string> shown;
        dialogs.SetShownHook([&](TShownDialog& d) {
            shown = d.ButtonTexts();
            d.Press(mrCancel);
        });
        dialogs.MessageBox("Zapisa\u0107 pomiar?", "Uwaga", TMsgButtons::YesNoCancel, TMsgIcon::Question);
        EXPECT_EQ(shown, c.messageBox) << c.language;
        dialogs.SetShownHook([&](TShownDialog& d) {
            shown = d.ButtonTexts();
            d.Cancel();
        });
        TFileDialogOptions options;
        options.Filter = "Pomiar (*.dt2)|*.dt2";
        options.InitialDir = fs::temp_directory_path().string();
        dialogs.OpenFile(options);
        EXPECT_EQ(shown, c.openDialog) << c.language;
    }
}

TEST_F(QtDialogsTest, EscapeGivesTheCloseResult) {
    TQtDialogs dialogs;
    for (TMsgButtons buttons : {TMsgButtons::OK, TMsgButtons::OKCancel, TMsgButtons::YesNoCancel, TMsgButtons::YesNo,
                                TMsgButtons::RetryCancel}) {
        dialogs.SetShownHook([](TShownDialog& d) { d.PressEscape(); });
        EXPECT_EQ(dialogs.MessageBox("text", "caption", buttons, TMsgIcon::Question), CloseResult(buttons));
    }
    // Abort/Retry/Ignore cannot be closed that way: the box stays for a button.
    bool stayed = false;
    dialogs.SetShownHook([&](TShownDialog& d) {
        d.PressEscape();
        stayed = d.IsOpen();
        d.Press(mrIgnore);
    });
    EXPECT_EQ(dialogs.MessageBox("text", "caption", TMsgButtons::AbortRetryIgnore, TMsgIcon::Error), mrIgnore);
    EXPECT_TRUE(stayed);
}

TEST_F(QtDialogsTest, SaveDialogAppliesTheDefaultExtensionAndReportsTheFilter) {
    const fs::path dir = fs::temp_directory_path() / ("qmx_dialogs_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    TQtDialogs dialogs;
    TFileDialogOptions options;
    options.Title = "Zapisz";
    options.Filter = "Pomiar (*.dt2)|*.dt2|Tekst (*.txt)|*.txt;*.csv|Wszystkie|*.*";
    options.FilterIndex = 2;
    options.InitialDir = dir.string();
    options.DefaultExt = "txt";
    dialogs.SetShownHook([&](TShownDialog& d) {
        EXPECT_EQ(d.Kind(), TDialogKind::Save);
        // Each description as the caller wrote it, once.
        EXPECT_EQ(d.FileTypes(), (std::vector<std::string>{"Pomiar (*.dt2)", "Tekst (*.txt)", "Wszystkie"}));
        d.SetValue((dir / "raport").string());
        d.Accept();
    });
    const TFileDialogResult saved = dialogs.SaveFile(options);
    EXPECT_TRUE(saved.Ok);
    EXPECT_EQ(saved.FileName, (dir / "raport.txt").string());
    EXPECT_EQ(saved.FilterIndex, 2);

    // Open: an existing file, the operator choosing another file type;
    // cancelling gives no name.
    std::ofstream(dir / "a.dt2") << "x";
    options.FilterIndex = 1;
    options.DefaultExt = "dt2";
    dialogs.SetShownHook([&](TShownDialog& d) {
        EXPECT_EQ(d.Kind(), TDialogKind::Open);
        d.ChooseFileType(3);
        d.SetValue((dir / "a.dt2").string());
        d.Accept();
    });
    const TFileDialogResult opened = dialogs.OpenFile(options);
    EXPECT_TRUE(opened.Ok);
    EXPECT_EQ(opened.FileName, (dir / "a.dt2").string());
    EXPECT_EQ(opened.FilterIndex, 3);
    dialogs.SetShownHook([](TShownDialog& d) { d.Cancel(); });
    EXPECT_FALSE(dialogs.OpenFile(options).Ok);
    fs::remove_all(dir);

    EXPECT_EQ(TQtDialogs::NameFilters(options.Filter),
              (std::vector<std::string>{"Pomiar (*.dt2) (*.dt2)", "Tekst (*.txt) (*.txt *.csv)", "Wszystkie (*.*)"}));
}

TEST_F(QtDialogsTest, InputQueryAndColourReturnTheValueOrNothing) {
    TQtDialogs dialogs;
    dialogs.SetShownHook([](TShownDialog& d) {
        EXPECT_EQ(d.Kind(), TDialogKind::Input);
        EXPECT_EQ(d.Text(), "Kod:");
        EXPECT_EQ(d.Caption(), "Serwis");
        d.SetValue("70318");
        d.Accept();
    });
    EXPECT_EQ(dialogs.InputQuery("Serwis", "Kod:", "1"), std::optional<std::string>("70318"));
    dialogs.SetShownHook([](TShownDialog& d) {
        d.SetValue("changed");
        d.Cancel();
    });
    EXPECT_EQ(dialogs.InputQuery("Serwis", "Kod:", "1"), std::nullopt);
    EXPECT_EQ(dialogs.InputBox("Serwis", "Kod:", "default"), "default");

    // Colours are 0x00BBGGRR.
    dialogs.SetShownHook([](TShownDialog& d) {
        d.SetValue("#102030");
        d.Accept();
    });
    EXPECT_EQ(dialogs.ChooseColor(0x0000FF), std::optional<int32_t>(0x302010));
    dialogs.SetShownHook([](TShownDialog& d) { d.Accept(); });
    EXPECT_EQ(dialogs.ChooseColor(0x00C08040), std::optional<int32_t>(0x00C08040));
}

// The dialog starts with the caller's custom colours; what the operator
// stores there comes back from a confirmed dialog and goes into the next
// one; a cancelled dialog leaves the caller's colours.
TEST_F(QtDialogsTest, CustomColoursAreKeptAcrossDialogs) {
    TQtDialogs dialogs;
    TCustomColors custom;
    custom.fill(0xFFFFFF);
    custom[3] = 0x0000C0;  // red 0xC0

    dialogs.SetShownHook([](TShownDialog& d) {
        EXPECT_EQ(d.CustomColor(3), "#c00000");
        EXPECT_EQ(d.CustomColor(4), "#ffffff");
        d.SetCustomColor(5, "#102030");
        d.Accept();
    });
    EXPECT_TRUE(dialogs.ChooseColor(0, custom).has_value());
    EXPECT_EQ(custom[5], 0x302010);
    EXPECT_EQ(custom[3], 0x0000C0);

    dialogs.SetShownHook([](TShownDialog& d) {
        EXPECT_EQ(d.CustomColor(5), "#102030");
        d.SetCustomColor(6, "#ABCDEF");
        d.Cancel();
    });
    TCustomColors before = custom;
    EXPECT_FALSE(dialogs.ChooseColor(0, custom).has_value());
    EXPECT_EQ(custom, before);

    // The next dialog shows the caller's colours again, not the cancelled change.
    dialogs.SetShownHook([](TShownDialog& d) {
        EXPECT_EQ(d.CustomColor(6), "#ffffff");
        EXPECT_EQ(d.CustomColor(5), "#102030");
        d.Accept();
    });
    EXPECT_TRUE(dialogs.ChooseColor(0, custom).has_value());
    EXPECT_EQ(custom, before);

    // Other dialogs have no custom colours.
    dialogs.SetShownHook([](TShownDialog& d) {
        EXPECT_THROW(d.CustomColor(0), EInvalidOperation);
        d.Cancel();
    });
    dialogs.InputQuery("c", "p", "v");
}

TEST_F(QtDialogsTest, ThePrintDialogHandsBackTheDeviceModeItWasGiven) {
    TPrintChoice in;
    in.Flags = PD_ENABLEPRINTHOOK | PD_NOSELECTION;
    in.DeviceMode.Fields = DM_ORIENTATION | DM_PAPERSIZE | DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COPIES;
    in.DeviceMode.Orientation = DMORIENT_LANDSCAPE;
    in.DeviceMode.PaperSize = DMPAPER_A5;
    in.DeviceMode.DefaultSource = DMBIN_CASSETTE;
    in.DeviceMode.PrintQuality = 300;
    in.Copies = 2;
    TQtDialogs dialogs;
    dialogs.SetShownHook([](TShownDialog& d) {
        EXPECT_EQ(d.Kind(), TDialogKind::Print);
        d.Cancel();
    });
    EXPECT_FALSE(dialogs.Print(in).has_value());
    dialogs.SetShownHook([&](TShownDialog& d) { d.Accept(); });
    const auto chosen = dialogs.Print(in);
    ASSERT_TRUE(chosen.has_value());
    // What the dialog shows comes back as shown; what it cannot show stays.
    EXPECT_EQ(chosen->DeviceMode.Orientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(chosen->DeviceMode.PaperSize, DMPAPER_A5);
    EXPECT_EQ(chosen->DeviceMode.PaperWidth, 1480);
    EXPECT_EQ(chosen->DeviceMode.PaperLength, 2100);
    EXPECT_EQ(chosen->DeviceMode.DefaultSource, DMBIN_CASSETTE);
    EXPECT_EQ(chosen->DeviceMode.PrintQuality, 300);
    EXPECT_EQ(chosen->DeviceMode.Fields, in.DeviceMode.Fields);
    EXPECT_EQ(chosen->Copies, 2);
    EXPECT_EQ(chosen->DeviceMode.Copies, 2);
}

// The program's own printer (the PDF printer) is no system printer; the
// dialog's printer list shows its name, and OK hands it back.
TEST_F(QtDialogsTest, ThePrintDialogShowsTheProgramsOwnPrinter) {
    TPrintChoice in;
    in.Printer = "QMX PDF";
    TQtDialogs dialogs;
    std::string shown;
    dialogs.SetShownHook([&](TShownDialog& d) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QPrintDialog"))
                if (auto* names = w->findChild<QComboBox*>(QStringLiteral("printers")))
                    shown = names->currentText().toStdString();
        d.Accept();
    });
    const auto chosen = dialogs.Print(in);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(shown, "QMX PDF");
    EXPECT_EQ(chosen->Printer, "QMX PDF");
    EXPECT_FALSE(chosen->PrintToFile);
}

// The program's own printers follow the system's, "Print to file (PDF)"
// among them, with no second file entry of the runtime's; the notice stands
// in the dialog; the entry chosen comes back by its name.
TEST_F(QtDialogsTest, ThePrintDialogListsTheProgramsPrintersAndItsNotice) {
    for (const bool withFlags : {false, true}) {
        SCOPED_TRACE(withFlags ? "report dialog flags" : "no flags");
        TPrintChoice in;
        in.OwnPrinters = {"QMX PDF", "Print to file (PDF)"};
        in.Notice = "No system printer is installed: print to a PDF file.";
        if (withFlags) in.Flags = PD_ENABLEPRINTHOOK | PD_HIDEPRINTTOFILE | PD_NOSELECTION;
        TQtDialogs dialogs;
        std::vector<std::string> listed;
        std::string notice;
        int widthShort = -1;
        dialogs.SetShownHook([&](TShownDialog& d) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->inherits("QPrintDialog") && w->isVisible()) {
                    if (auto* names = w->findChild<QComboBox*>(QStringLiteral("printers"))) {
                        for (int i = 0; i < names->count(); ++i) listed.push_back(names->itemText(i).toStdString());
                        names->setCurrentIndex(names->findText(QStringLiteral("Print to file (PDF)")));
                        // The whole name is readable, not cut by a list sized for queue names.
                        widthShort = names->width() - names->fontMetrics().horizontalAdvance(names->currentText());
                    }
                    if (auto* label = w->findChild<QLabel*>(QStringLiteral("printNotice")))
                        notice = label->text().toStdString();
                }
            d.Accept();
        });
        const auto chosen = dialogs.Print(in);
        ASSERT_TRUE(chosen.has_value());
        ASSERT_GE(listed.size(), 2u);
        EXPECT_EQ(listed[listed.size() - 2], "QMX PDF");
        EXPECT_EQ(listed.back(), "Print to file (PDF)");
        EXPECT_EQ(std::count_if(listed.begin(), listed.end(),
                                [](const std::string& n) { return n.find("PDF") != std::string::npos; }),
                  2);
        EXPECT_EQ(notice, in.Notice);
        EXPECT_GT(widthShort, 0);
        EXPECT_EQ(chosen->Printer, "Print to file (PDF)");
        EXPECT_FALSE(chosen->PrintToFile);
    }
}

TEST_F(QtDialogsTest, AFailingAnswerIsRaisedAfterTheDialogCloses) {
    TQtDialogs dialogs;
    dialogs.SetShownHook([](TShownDialog& d) { d.Press(mrYes); });  // an OK box has no Yes
    EXPECT_THROW(dialogs.MessageBox("text", "caption", TMsgButtons::OK, TMsgIcon::None), EInvalidOperation);
}

}  // namespace
}  // namespace qmx
