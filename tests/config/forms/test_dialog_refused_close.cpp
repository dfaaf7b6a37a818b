// The configuration and machine-data dialogs left while a number field holds
// a taken number, one out of its range, a lone minus or nothing, by every
// way out (test_util/refused_close_cases.h), with message boxes that run
// their own event loop as real ones do.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "config/forms/configuration_dialog.h"
#include "config/forms/firmware_panel.h"
#include "config/forms/machine_dialogs.h"
#include "config/recording_configuration_target.h"
#include "core/controls/real_spin_edit.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/dbctrls.h"
#include "platform/controls/stdctrls.h"
#include "test_util/refused_close_cases.h"
#include "forms_fixture.h"

namespace qmx {
namespace {

using test::TTypedText;
using test::TWayOut;

class DialogRefusedCloseTest : public test::MachineDialogsTest {
protected:
    test::TNestedLoopDialogs nested_{dialogs_};

    TMachineDialogContext NestedContext() {
        return TMachineDialogContext{app_, language_, nested_, fields_, heldRun_, baseLength_, [this] { return units_; },
                                     tables_.get()};
    }
};

// The straightness page's base length (mm).
TEST_F(DialogRefusedCloseTest, BaseLength) {
    TMachineDataDialogs dialogs(NestedContext());
    const TTypedText texts[] = {{"150", true}, {"0", false}, {"-", false}, {"", false}};
    for (TWayOut way : test::kWaysOut) {
        for (const TTypedText& t : texts) {
            SCOPED_TRACE(std::string(test::WayName(way)) + " over \"" + t.Typed + "\"");
            nested_.Messages.clear();
            baseLength_ = 100;
            test::TWayOutSeen seen;
            test::LeaveDialog<TDlugoscPodstawkaForm>(
                app_, way, t.Typed,
                [](TDlugoscPodstawkaForm& f) -> TCustomEdit& { return *f.WartoscRealSpinEdit; },
                [](TDlugoscPodstawkaForm& f) -> TButton& { return *f.AnulujButton; },
                [](TDlugoscPodstawkaForm& f) -> TButton& { return *f.ZastosujButton; }, seen);
            EXPECT_TRUE(dialogs.ShowDlugoscPodstawkaForm());
            app_.ProcessMessages();
            test::ExpectWayOut(way, t, seen, nested_.Messages.size(), baseLength_, 100, 150);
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
    const TTypedText texts[] = {{"5", true}, {"0", false}, {"-", false}, {"", false}};
    for (TWayOut way : test::kWaysOut) {
        for (const TTypedText& t : texts) {
            SCOPED_TRACE(std::string(test::WayName(way)) + " over \"" + t.Typed + "\"");
            nested_.Messages.clear();
            target.InForce.LinearPositioningConfig.DetekcjaOdstep = 0.002;
            TConfigurationDialogs dialogs(context);
            test::TWayOutSeen seen;
            test::LeaveDialog<TKonfiguracjaForm>(
                app_, way, t.Typed,
                [](TKonfiguracjaForm& f) -> TCustomEdit& { return *f.PozycjonowanieDetekcjaPunktuOdstepRealSpinEdit; },
                [](TKonfiguracjaForm& f) -> TButton& { return *f.AnulujButton; },
                [](TKonfiguracjaForm& f) -> TButton& { return *f.ZastosujButton; }, seen,
                [](TKonfiguracjaForm& f) { f.KonfiguracjaPageControl->SetActivePage(f.Tabs[ctPositioning]); });
            EXPECT_TRUE(dialogs.ShowConfigurationDialog());
            app_.ProcessMessages();
            test::ExpectWayOut(way, t, seen, nested_.Messages.size(),
                               target.InForce.LinearPositioningConfig.DetekcjaOdstep * 1000, 2, 5);
        }
    }
}

// The permissible errors: its edits show the machine table's numbers and
// its one button closes. Every way out closes it (Enter stays in the edit:
// the dialog has no default button), with nothing to say.
TEST_F(DialogRefusedCloseTest, PermissibleErrors) {
    TMachineDataDialogs dialogs(NestedContext());
    for (TWayOut way : {TWayOut::Esc, TWayOut::Enter, TWayOut::CloseBox, TWayOut::CancelClick}) {
        for (const char* typed : {"7", "0", "-", ""}) {
            SCOPED_TRACE(std::string(test::WayName(way)) + " over \"" + typed + "\"");
            nested_.Messages.clear();
            test::TWayOutSeen seen;
            test::LeaveDialog<TDaneMaszynaBladForm>(
                app_, way, typed,
                [](TDaneMaszynaBladForm& f) -> TCustomEdit& {
                    return *dynamic_cast<TCustomEdit*>(f.FindComponent("Iso_dok_pDBEdit"));
                },
                [](TDaneMaszynaBladForm& f) -> TButton& { return *f.ZamknijButton; },
                [](TDaneMaszynaBladForm& f) -> TButton& { return *f.ZamknijButton; }, seen);
            EXPECT_TRUE(dialogs.ShowMachineErrorsDialog(0));
            app_.ProcessMessages();
            EXPECT_FALSE(seen.FreedTooEarly);
            EXPECT_EQ(seen.StayedUp, way == TWayOut::Enter);
            EXPECT_TRUE(nested_.Messages.empty());
        }
    }
}

}  // namespace
}  // namespace qmx
