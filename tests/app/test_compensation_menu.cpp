// The compensation-table dialog from the main window's File menu: the
// command opens it modally over the program's results through the dialog
// interface, and closing it resets the measuring bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/export_dialogs.h"
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "exports/forms/compensation_form.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "shell_fixture.h"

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

TEST_F(CompensationMenuTest, ExportDialogsPassTheOtherCallsOnToTheWindowsDialogs) {
    TMainForm& main = StartWindow();
    shell_->InstallExportDialogs();
    ASSERT_NE(shell_->ExportDialogs(), nullptr);
    EXPECT_EQ(&main.ModeDialogs(), shell_->ExportDialogs());
    // The route and machine dialogs are real windows now; the about box is
    // still the stand-in's at the end of the chain.
    main.ModeDialogs().ShowAboutForm();
    EXPECT_EQ(main.StandInDialogs().Calls, (std::vector<std::string>{"ShowAboutForm"}));
}

TEST_F(CompensationMenuTest, TheFileCommandOpensTheDialogModallyAndItsCloseResetsTheBar) {
    TMainForm& main = StartWindow();
    shell_->InstallExportDialogs();
    main.State().Fields.CurrentHeader.TypMaszyny = "TX";
    TMainCollections& data = *main.State().Data();
    data.CurrentCycles.Clear();
    TPunkt& first = data.CurrentCycles.Add().Punkt;
    data.MeanPoints.Clear();
    for (double d : {0.0, 10.0, 20.0}) {
        first.Add().Dystans = d;
        TPunktItem& p = data.MeanPoints.Add();
        p.Dystans = d;
        p.Xa = d * 1e-4;
        p.Xr = d * 2e-4;
    }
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
    EXPECT_TRUE(std::find(main.StandInDialogs().Calls.begin(), main.StandInDialogs().Calls.end(),
                          "ShowTabelaKompensacjiForm") == main.StandInDialogs().Calls.end());
}

}  // namespace
}  // namespace qmx
