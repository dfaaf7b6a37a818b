// The compensation-table dialog from the main window's File menu: the
// command opens it modally over the program's results through the window's
// compensation family, and closing it resets the measuring bar. Each dialog
// family is wired once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "config/forms/configuration_dialog.h"
#include "config/forms/machine_dialogs.h"
#include "exports/forms/compensation_form.h"
#include "exports/forms/route_dialog.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "shell_fixture.h"
#include "core/recording_mode_dialogs.h"

namespace qmx {
namespace {

class CompensationMenuTest : public test::QuietShellTest {
protected:
    CompensationMenuTest() : QuietShellTest("qmx_compmenu_") {}
    static std::vector<std::string> MemoLines(TTabelaKompensacjiForm& f) {
        std::vector<std::string> lines;
        for (int i = 0; i < f.TabelaKompensacjiMemo->Lines().Count(); ++i)
            lines.push_back(f.TabelaKompensacjiMemo->Lines().Get(i));
        return lines;
    }
};

// Each family the window reaches is its own implementation, put in once;
// the compensation tables, which the application makes after the window,
// are none until then (the File command does nothing).
TEST_F(CompensationMenuTest, EveryDialogFamilyIsItsOwnImplementation) {
    TMainForm& main = StartWindow();
    EXPECT_EQ(main.ModeDialogs().Compensation, nullptr);
    const size_t asked = dialogs_.Requests().size();
    main.MenuItem("TabelaKompensacjiMenuItem")->Click();
    EXPECT_EQ(dialogs_.Requests().size(), asked);
    shell_->InstallExportDialogs();
    ASSERT_NE(shell_->CompensationDialogs(), nullptr);
    const TModeDialogs& d = main.ModeDialogs();
    EXPECT_EQ(d.Compensation, shell_->CompensationDialogs());
    EXPECT_EQ(d.MachineData, &main.MachineDialogs());
    EXPECT_EQ(d.Routes, &main.RouteDialogs());
    EXPECT_EQ(d.Configuration, static_cast<IConfigurationDialogs*>(&main.ConfigurationDialogs()));
    EXPECT_NE(d.About, nullptr);
}

TEST_F(CompensationMenuTest, TheFileCommandOpensTheDialogModallyAndItsCloseResetsTheBar) {
    TMainForm& main = StartWindow();
    shell_->InstallExportDialogs();
    main.State().HeldRun().Header.TypMaszyny = "TX";
    TPositioningRun& data = main.PositioningRun();
    data.CurrentCycles.Clear();
    TPunkt& first = data.CurrentCycles.Add().Punkt;
    data.MeanPoints.Clear();
    for (double d : {0.0, 10.0, 20.0}) {
        // A measured cycle: a run is held.
        first.Add() = TPunktItem{d, d * 1e-4, d * 2e-4};
        TPunktItem& p = data.MeanPoints.Add();
        p.Dystans = d;
        p.Xa = d * 1e-4;
        p.Xr = d * 2e-4;
    }
    // The item is the positioning pages'.
    main.SetProgramMode(pgPositioningReport);
    main.State().Fields.MeasuringBarReset = false;
    TApplication& app = shell_->App();
    std::vector<std::string> seen;
    app.Dispatcher().Post([&] {
        for (int i = 0; i < app.Screen().FormCount(); ++i)
            if (auto* d = dynamic_cast<TTabelaKompensacjiForm*>(app.Screen().Forms(i)); d && d->Modal()) {
                seen = MemoLines(*d);
                d->ZamknijButton->UserClick();
            }
    });
    main.MenuItem("TabelaKompensacjiMenuItem")->Click();
    ASSERT_FALSE(seen.empty()) << "the dialog was not shown";
    EXPECT_EQ(seen.front(), "Qmx50 Linear Error Plot - -Axis");
    EXPECT_TRUE(main.State().Fields.MeasuringBarReset);
}

// A rotary run (targets every 2 degrees, errors of a few arc seconds) on the
// report page: the item is greyed where the linear run's is offered, also
// with the link switched to the other axis kind for the next reading, and
// the command reached all the same says why and opens no dialog.
TEST_F(CompensationMenuTest, ARotaryRunOffersNoTableAndTheCommandSaysWhy) {
    TMainForm& main = StartWindow();
    shell_->InstallExportDialogs();
    main.State().HeldRun().Header.TypMaszyny = "TX";
    TPositioningRun& data = main.PositioningRun();
    data.CurrentCycles.Clear();
    TPunkt& first = data.CurrentCycles.Add().Punkt;
    first.Add().Dystans = 0;  // the zero point
    for (double asec : {7200.0, 14400.0, 21600.0}) {
        TPunktItem& p = first.Add();
        p.Dystans = asec;
        p.Xa = 0.317;
        p.Xr = -1.321;
    }
    data.DataSaved = true;
    TApplication& app = shell_->App();
    bool dialogShown = false;
    const auto watchForDialog = [&] {
        app.Dispatcher().Post([&] {
            for (int i = 0; i < app.Screen().FormCount(); ++i)
                if (auto* d = dynamic_cast<TTabelaKompensacjiForm*>(app.Screen().Forms(i)); d && d->Modal()) {
                    dialogShown = true;
                    d->ZamknijButton->UserClick();
                }
        });
    };
    for (const bool rotary : {false, true})
        for (const bool rotaryLink : {false, true}) {
            SCOPED_TRACE(std::string(rotary ? "rotary run" : "linear run") +
                         (rotaryLink ? ", link rotary" : ", link linear"));
            main.State().Modes.RotaryMode.Set(rotaryLink);
            main.State().Modes.RotaryRun = rotary;
            main.SetProgramMode(pgPositioningReport);
            main.UpdateMenus();
            TMenuItem* item = main.MenuItem("TabelaKompensacjiMenuItem");
            EXPECT_TRUE(item->GetVisible());
            EXPECT_EQ(item->GetEnabled(), !rotary);
            const size_t asked = dialogs_.Requests().size();
            dialogShown = false;
            watchForDialog();
            if (rotary) dialogs_.AnswerMessage(mrOk);
            item->Click();
            app.ProcessMessages();
            EXPECT_EQ(dialogShown, !rotary);
            if (rotary) {
                ASSERT_EQ(dialogs_.Requests().size(), asked + 1);
                const auto& box = dialogs_.Requests().back();
                EXPECT_EQ(box.Text, shell_->Language().GetLanguageText("ErrTabKompObrot"));
                EXPECT_EQ(box.Icon, TMsgIcon::Warning);
            } else {
                EXPECT_EQ(dialogs_.Requests().size(), asked);
            }
        }
}

}  // namespace
}  // namespace qmx
