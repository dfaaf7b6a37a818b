// The configuration and machine-data dialogs closed over a number field the
// field refuses, with message boxes that run their own event loop as real
// ones do: each way out (Esc, Enter, close box, a click on Cancel or on
// Apply) over a taken number, one out of range, a lone minus and nothing.
// No dialog is used after it was freed, Cancel, Esc and the close box drop
// the text without a message, Enter on a refused text says so and leaves the
// dialog up with the text as typed, and the setting changes only on a number
// the field takes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "config/forms/configuration_dialog.h"
#include "config/forms/firmware_panel.h"
#include "config/forms/machine_dialogs.h"
#include "config/recording_configuration_target.h"
#include "core/controls/real_spin_edit.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/dbctrls.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "test_util/nested_loop_dialogs.h"
#include "forms_fixture.h"

namespace qmx {
namespace {

enum class TWay { Esc, Enter, CloseBox, CancelClick, ApplyClick };

const char* Name(TWay w) {
    switch (w) {
        case TWay::Esc: return "Esc";
        case TWay::Enter: return "Enter";
        case TWay::CloseBox: return "close box";
        case TWay::CancelClick: return "Cancel click";
        case TWay::ApplyClick: return "Apply click";
    }
    return "";
}

constexpr TWay kWays[] = {TWay::Esc, TWay::Enter, TWay::CloseBox, TWay::CancelClick, TWay::ApplyClick};

void TypeInto(TCustomEdit& field, const std::string& text) {
    // The window becomes active first, so the focus moves as on screen.
    test_input::ProcessEvents();
    field.SetFocus();
    field.SelectAll();
    if (text.empty()) test_input::SendKey(field, vk::Back, {}, '\b');
    for (char c : text) test_input::SendKey(field, c == '-' ? vk::Subtract : static_cast<uint16_t>(c), {}, c);
}

// The press gives the button the focus, as the window system does under the
// operator's mouse (a press sent from here is not the window system's).
void Click(TButton& button) {
    button.SetFocus();
    test_input::SendMouseDown(button, mbLeft, {}, 5, 5);
    test_input::SendMouseUp(button, mbLeft, {}, 5, 5);
}

// One typed text and what the dialog holds afterwards.
struct TText {
    const char* typed;
    bool taken;
};

class DialogRefusedCloseTest : public test::MachineDialogsTest {
protected:
    test::TNestedLoopDialogs nested_{dialogs_};

    TMachineDialogContext NestedContext() {
        return TMachineDialogContext{app_, language_, nested_, fields_, [this] { return units_; }, tables_.get()};
    }

    struct TSeen {
        bool freedTooEarly = false;
        bool stayedUp = false;
        std::string textAfterEnter;
    };

    // While dialog F is up: types into its field, leaves it by way, and
    // ends a dialog that stayed up with Esc.
    template <class F>
    void Drive(TWay way, const std::string& typed, std::function<TCustomEdit&(F&)> field,
               std::function<TButton&(F&)> cancel, std::function<TButton&(F&)> apply, TSeen& seen,
               std::function<void(F&)> before = {}) {
        WhenModal<F>([=, &seen](F& f) {
            if (before) before(f);
            const std::weak_ptr<void> alive = f.AliveToken();
            TCustomEdit& edit = field(f);
            TypeInto(edit, typed);
            switch (way) {
                case TWay::Esc: test_input::SendKey(edit, vk::Escape, {}, '\x1b'); break;
                case TWay::Enter: test_input::SendKey(edit, vk::Return, {}, '\r'); break;
                case TWay::CloseBox: test_input::SendCloseRequest(f); break;
                case TWay::CancelClick: Click(cancel(f)); break;
                case TWay::ApplyClick: Click(apply(f)); break;
            }
            if (alive.expired()) {
                seen.freedTooEarly = true;
                return;
            }
            seen.stayedUp = f.Modal() && f.GetModalResult() == mrNone;
            if (!seen.stayedUp) return;
            seen.textAfterEnter = edit.GetText();
            test_input::SendKey(edit, vk::Escape, {}, '\x1b');
            if (!alive.expired() && f.Modal() && f.GetModalResult() == mrNone) f.SetModalResult(mrAbort);
        });
    }

    // What every dialog with a refusing field answers.
    void Expect(TWay way, const TText& t, const TSeen& seen, double setting, double before, double typed) {
        EXPECT_FALSE(seen.freedTooEarly);
        const bool dropping = way == TWay::Esc || way == TWay::CloseBox || way == TWay::CancelClick;
        if (dropping) {
            EXPECT_TRUE(nested_.Messages.empty()) << "what was typed is dropped unjudged";
            EXPECT_DOUBLE_EQ(setting, before);
        } else if (t.taken) {
            EXPECT_TRUE(nested_.Messages.empty());
            EXPECT_FALSE(seen.stayedUp);
            EXPECT_DOUBLE_EQ(setting, typed);
        } else if (way == TWay::Enter) {
            EXPECT_TRUE(seen.stayedUp) << "refused in place";
            EXPECT_EQ(seen.textAfterEnter, t.typed) << "the text as typed";
            EXPECT_EQ(nested_.Messages.size(), 1u);
            EXPECT_DOUBLE_EQ(setting, before);
        } else {
            // The click takes the focus from the field first: refused while
            // the dialog is up; the setting keeps its value.
            EXPECT_EQ(nested_.Messages.size(), 1u);
            EXPECT_DOUBLE_EQ(setting, before);
        }
    }
};

// The straightness page's base length (mm, 10 to 2000 in this unit).
TEST_F(DialogRefusedCloseTest, BaseLength) {
    TMachineDataDialogs dialogs(NestedContext());
    const TText texts[] = {{"150", true}, {"0", false}, {"-", false}, {"", false}};
    for (TWay way : kWays) {
        for (const TText& t : texts) {
            SCOPED_TRACE(std::string(Name(way)) + " over \"" + t.typed + "\"");
            nested_.Messages.clear();
            fields_.BaseLength = 100;
            TSeen seen;
            Drive<TDlugoscPodstawkaForm>(
                way, t.typed, [](TDlugoscPodstawkaForm& f) -> TCustomEdit& { return *f.WartoscRealSpinEdit; },
                [](TDlugoscPodstawkaForm& f) -> TButton& { return *f.AnulujButton; },
                [](TDlugoscPodstawkaForm& f) -> TButton& { return *f.ZastosujButton; }, seen);
            EXPECT_TRUE(dialogs.ShowDlugoscPodstawkaForm());
            app_.ProcessMessages();
            Expect(way, t, seen, fields_.BaseLength, 100, 150);
        }
    }
}

// Configuration > Positioning: the minimum distance between points (µm on
// the dialog, mm in the settings).
TEST_F(DialogRefusedCloseTest, ConfigurationMinimumDistance) {
    TRecordingConfigurationTarget target;
    TConfigurationDialogContext context{app_, language_, nested_, target, fields_};
    context.TakeCopy = [&target] { return TakeConfiguration(target.InForce, "en", {}, false, false); };
    context.Firmware.Dispatcher = &app_.Dispatcher();
    context.Firmware.Dialogs = &nested_;
    context.Firmware.Language = &language_;
    const TText texts[] = {{"5", true}, {"0", false}, {"-", false}, {"", false}};
    for (TWay way : kWays) {
        for (const TText& t : texts) {
            SCOPED_TRACE(std::string(Name(way)) + " over \"" + t.typed + "\"");
            nested_.Messages.clear();
            target.InForce.LinearPositioningConfig.DetekcjaOdstep = 0.001;
            TConfigurationDialogs dialogs(context);
            TSeen seen;
            Drive<TKonfiguracjaForm>(
                way, t.typed,
                [](TKonfiguracjaForm& f) -> TCustomEdit& { return *f.PozycjonowanieDetekcjaPunktuOdstepRealSpinEdit; },
                [](TKonfiguracjaForm& f) -> TButton& { return *f.AnulujButton; },
                [](TKonfiguracjaForm& f) -> TButton& { return *f.ZastosujButton; }, seen,
                [](TKonfiguracjaForm& f) { f.KonfiguracjaPageControl->SetActivePage(f.Tabs[ctPositioning]); });
            EXPECT_TRUE(dialogs.ShowConfigurationDialog());
            app_.ProcessMessages();
            Expect(way, t, seen, target.InForce.LinearPositioningConfig.DetekcjaOdstep * 1000, 1, 5);
        }
    }
}

// The permissible errors: its edits show the machine table's numbers, and
// its one button closes. Every way out closes it (Enter stays in the edit:
// the dialog has no default button) and nothing typed is posted.
TEST_F(DialogRefusedCloseTest, PermissibleErrors) {
    TMachineDataDialogs dialogs(NestedContext());
    for (TWay way : {TWay::Esc, TWay::Enter, TWay::CloseBox, TWay::CancelClick}) {
        for (const char* typed : {"7", "0", "-", ""}) {
            SCOPED_TRACE(std::string(Name(way)) + " over \"" + typed + "\"");
            nested_.Messages.clear();
            TSeen seen;
            std::string before;
            Drive<TDaneMaszynaBladForm>(
                way, typed,
                [&before](TDaneMaszynaBladForm& f) -> TCustomEdit& {
                    auto* e = dynamic_cast<TCustomEdit*>(f.FindComponent("Iso_dok_pDBEdit"));
                    before = e->GetText();
                    return *e;
                },
                [](TDaneMaszynaBladForm& f) -> TButton& { return *f.ZamknijButton; },
                [](TDaneMaszynaBladForm& f) -> TButton& { return *f.ZamknijButton; }, seen);
            EXPECT_TRUE(dialogs.ShowMachineErrorsDialog(0));
            app_.ProcessMessages();
            EXPECT_FALSE(seen.freedTooEarly);
            EXPECT_EQ(seen.stayedUp, way == TWay::Enter);
            EXPECT_TRUE(nested_.Messages.empty());
        }
    }
}

}  // namespace
}  // namespace qmx
