// The table pages' "&Podgląd" in the running program: the report opens in the
// standard preview window and the button's call returns once the operator
// has closed it. A watchdog ends the program when the call never returns.
#include <gtest/gtest.h>

#include <string>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "modes/pages/straightness/straightness_table_window.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "reports/engine/preview/rp_standard_preview.h"
#include "reports/engine/rp_printer.h"
#include "preview_driver.h"
#include "shell_fixture.h"

namespace qmx {
namespace {

// What the operator saw in the preview before closing it.
struct TSeenPreview {
    // Taken from what WorkStandardPreview returns. The other two fields are written by the
    // callback that works the window, so they keep their defaults when it never runs.
    bool Shown = false;
    bool Closed = false;
    int Pages = 0;
};

class PageReportPreviewTest : public test::QuietShellTest {
protected:
    PageReportPreviewTest() : QuietShellTest("qmx_page_preview_") {}

    TMainForm& Start() {
        TMainForm& main = StartWindow();
        shell_->InstallExportDialogs();
        shell_->InstallReportForms();
        return main;
    }

    // Clicks the button and closes the preview it opens once its pages are ready.
    TSeenPreview ClickAndClosePreview(TButton& button) {
        // Both lambdas hold this by reference, so it has to outlive the whole call. The click
        // stays on the stack while the preview is open, and the second lambda works the window
        // from inside that nested run.
        TSeenPreview seen;
        seen.Shown = test::WorkStandardPreview(
            shell_->App(), "the preview button's call", [&] { button.UserClick(); },
            [&](TRpStandardPreview& w) {
                // Counted while the preview is still at hand; the caller only gets the number once
                // the window is closed.
                seen.Pages = w.RpPrinter()->PageCount();
                seen.Closed = true;
            });
        return seen;
    }

    TButton& FindButton(TMainForm& main, const std::string& name) {
        auto* b = dynamic_cast<TButton*>(main.FindComponent(name));
        EXPECT_NE(b, nullptr) << name;
        return *b;
    }
};

TEST_F(PageReportPreviewTest, ThePositioningTablesPreviewReturnsWhenClosed) {
    TMainForm& main = Start();
    main.State().HeldRun().Header.TypMaszyny = "Frezarka FX-7";
    TPositioningRun& data = main.PositioningRun();
    data.CurrentCycles.Clear();
    // Two cycles of the same three positions, 0, 100 and 200, with Xa 0.001, 0.002, 0.003 and Xr
    // twice that. So small a table gives the one page expected below.
    for (int c = 0; c < 2; ++c) {
        TPunkt& points = data.CurrentCycles.Add().Punkt;
        for (int j = 0; j < 3; ++j) {
            TPunktItem& p = points.Add();
            p.Dystans = 100.0 * j;
            p.Xa = 0.001 * (j + 1);
            p.Xr = 0.002 * (j + 1);
        }
    }
    // The page is entered only after the run is filled, so the table has cycles to show and to
    // print.
    main.SetProgramMode(pgPositioningTable);
    TButton& button = FindButton(main, "PozycjonowanieTabelaPodgladButton");
    const TSeenPreview seen = ClickAndClosePreview(button);
    EXPECT_TRUE(seen.Shown);
    EXPECT_EQ(seen.Pages, 1);
    // Looked at after the click has returned: the button has to be ready for another preview.
    EXPECT_TRUE(button.GetEnabled());
    EXPECT_TRUE(dialogs_.Failures().empty());
}

TEST_F(PageReportPreviewTest, TheStraightnessTablesPreviewReturnsWhenClosed) {
    TMainForm& main = Start();
    // A cast to a reference throws when the face is of another class, so the test stops here
    // instead of going on with a null pointer.
    auto& page7 = dynamic_cast<TStraightnessPageWindow&>(main.PageFace(pgStraightness));
    main.State().Modes.StraightnessMethod = smWollaston;
    main.State().Modes.StraightnessReference = srEndPoints;
    TStraightnessRun& run = main.Sampling()->StraightnessRun;
    run.CurrentCycles.Clear();
    TCyklItem& c = run.CurrentCycles.Add();
    // The readings 0, 0.001, 0.002 and 0.003 rise evenly with the distance, so a line through the
    // first and last points passes through the other two as well.
    for (int i = 0; i < 4; ++i) c.Punkt.Add() = TPunktItem{100.0 * i, 0.001 * i, 0};
    // The reference is reset after the points are in and before the run is finished.
    run.ResetReference();
    // No sampling was started here, so the run flag is set by hand for Finish to have a run to
    // end.
    main.State().Modes.Run.Set(true);
    page7.Finish();
    main.MenuItem("TabelaPomiarowMenuItem")->Click();
    // Fatal, because the button looked up next is the one of the table page that the menu item
    // should have opened.
    ASSERT_EQ(main.State().Modes.ProgramMode, pgStraightnessTable);
    TButton& button = FindButton(main, "ProstoliniowoscTabelaPodgladButton");
    const TSeenPreview seen = ClickAndClosePreview(button);
    EXPECT_TRUE(seen.Shown);
    EXPECT_EQ(seen.Pages, 1);
    EXPECT_TRUE(button.GetEnabled());
    EXPECT_TRUE(dialogs_.Failures().empty());
}

}  // namespace
}  // namespace qmx
