// Enter and Esc on each dialog of the machine data and on the configuration
// dialog, pressed as the operator presses them in the focused control
// while the dialog is up: Enter applies through the dialog's default button,
// Esc closes through its cancel button and keeps what was there.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "config/forms/configuration_dialog.h"
#include "config/forms/firmware_panel.h"
#include "config/forms/machine_dialogs.h"
#include "config/recording_configuration_target.h"
#include "core/controls/real_spin_edit.h"
#include "platform/controls/dbctrls.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "forms_fixture.h"

namespace qmx {
namespace {

class DialogKeysTest : public test::MachineDialogsTest {
protected:
    // Types text into an edit as the operator does, over what it held.
    static void Type(TEdit& edit, const std::string& text) {
        edit.SelectAll();
        for (char c : text) test_input::SendKey(edit, static_cast<uint16_t>(c), {}, c);
    }
    // Presses the key in the control; a dialog still waiting afterwards is
    // ended with Abort and reported open.
    template <class F>
    void Press(std::function<TWinControl&(F&)> focus, uint16_t key, bool& stayedOpen,
               std::function<void(F&)> before = {}) {
        WhenModal<F>([=, &stayedOpen](F& f) {
            if (before) before(f);
            test_input::SendKey(focus(f), key, {}, key == vk::Return ? '\r' : '\x1b');
            stayedOpen = f.Modal() && f.GetModalResult() == mrNone;
            if (stayedOpen) f.SetModalResult(mrAbort);
        });
    }
};

// The base length: typing 150 and Enter applies 150 mm; Esc keeps 100 mm
// whatever was typed.
TEST_F(DialogKeysTest, BaseLength) {
    TMachineDataDialogs dialogs(Context());
    const struct {
        uint16_t key;
        double result;
    } cases[] = {{vk::Return, 150}, {vk::Escape, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        baseLength_ = 100;
        bool open = true;
        Press<TDlugoscPodstawkaForm>([](TDlugoscPodstawkaForm& f) -> TWinControl& { return *f.WartoscRealSpinEdit; },
                                     c.key, open,
                                     [](TDlugoscPodstawkaForm& f) { Type(*f.WartoscRealSpinEdit, "150"); });
        EXPECT_TRUE(dialogs.ShowDlugoscPodstawkaForm());
        EXPECT_FALSE(open);
        EXPECT_DOUBLE_EQ(baseLength_, c.result);
    }
}

// The machine data of the header: Enter in an edit applies, Esc keeps the
// header; Enter in the notes makes a new line and leaves the dialog up.
TEST_F(DialogKeysTest, MachineData) {
    TMachineDataDialogs dialogs(Context());
    const struct {
        const char* what;
        bool inNotes;
        uint16_t key;
        bool stays;
        const char* machine;
    } cases[] = {
        {"Enter in an edit", false, vk::Return, false, "FV-580"},
        {"Esc in an edit", false, vk::Escape, false, "old"},
        {"Enter in the notes", true, vk::Return, true, "old"},
        {"Esc in the notes", true, vk::Escape, false, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        heldRun_.Header = {};
        heldRun_.Header.TypMaszyny = "old";
        bool open = false;
        Press<TDaneMaszynaForm>(
            [&c](TDaneMaszynaForm& f) -> TWinControl& {
                return c.inNotes ? static_cast<TWinControl&>(*f.InformacjeMemo) : *f.TypMaszynyEdit;
            },
            c.key, open, [](TDaneMaszynaForm& f) { Type(*f.TypMaszynyEdit, "FV-580"); });
        EXPECT_TRUE(dialogs.ShowMachineDataDialog());
        EXPECT_EQ(open, c.stays);
        EXPECT_EQ(heldRun_.Header.TypMaszyny, c.machine);
    }
}

// The permissible errors: Esc closes from its grid or an edit; Enter stays
// in the edit (the dialog has no default button: its only button closes and
// drops what is typed and not posted).
TEST_F(DialogKeysTest, PermissibleErrors) {
    TMachineDataDialogs dialogs(Context());
    const struct {
        const char* what;
        bool inGrid;
        uint16_t key;
        bool stays;
    } cases[] = {
        {"Esc in the grid", true, vk::Escape, false},
        {"Esc in an edit", false, vk::Escape, false},
        {"Enter in an edit", false, vk::Return, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool open = false;
        Press<TDaneMaszynaBladForm>(
            [&c](TDaneMaszynaBladForm& f) -> TWinControl& {
                if (c.inGrid) return *f.BladDBGrid;
                return *dynamic_cast<TWinControl*>(f.FindComponent("Iso_dok_pDBEdit"));
            },
            c.key, open);
        EXPECT_TRUE(dialogs.ShowMachineErrorsDialog(0));
        EXPECT_EQ(open, c.stays);
    }
}

// The configuration dialog: Enter in the firmware tab's check box applies
// (the settings take the edited base length), Esc cancels and keeps it.
TEST_F(DialogKeysTest, ConfigurationDialog) {
    TRecordingConfigurationTarget target;
    TConfigurationDialogContext context{app_, language_, dialogs_, target, fields_};
    context.TakeCopy = [&target] { return TakeConfiguration(target.InForce, "en", {}, false, false); };
    context.Firmware.Dispatcher = &app_.Dispatcher();
    context.Firmware.Dialogs = &dialogs_;
    context.Firmware.Language = &language_;
    const struct {
        uint16_t key;
        double baseLength;
    } cases[] = {{vk::Return, 150}, {vk::Escape, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        target.InForce.BaseLength = 100;
        TConfigurationDialogs dialogs(context);
        bool open = true;
        Press<TKonfiguracjaForm>(
            [](TKonfiguracjaForm& f) -> TWinControl& { return *f.FirmwarePanel->KonfReprogramCheckBox; }, c.key, open,
            [](TKonfiguracjaForm& f) { f.KonfiguracjaWspolczynnikiPodstawkaRealSpinEdit->SetValue(150); });
        EXPECT_TRUE(dialogs.ShowConfigurationDialog());
        EXPECT_FALSE(open);
        EXPECT_EQ(target.InForce.BaseLength, c.baseLength);
    }
}

}  // namespace
}  // namespace qmx
