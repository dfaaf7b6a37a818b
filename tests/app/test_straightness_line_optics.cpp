// A straightness line keeps the optics it was measured with: Configuration's
// straightness method applied while the line is shown (its results, its
// table, its 3D view) asks the line's save question and starts afresh, or
// leaves the line exactly as it was; the file saved after a kept line is
// byte-identical to one saved before. Lines are files written by an
// independent model (straightness_dt4.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "test_util/file_bytes.h"
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "config/forms/configuration_dialog.h"
#include "core/main_pages.h"
#include "core/measurement_mode.h"
#include "evaluation/straightness.h"
#include "modes/pages/straightness/straightness_window.h"
#include "platform/controls/buttons.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "shell_fixture.h"
#include "test_util/run_command.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

class StraightnessLineOpticsTest : public test::QuietShellTest {
protected:
    StraightnessLineOpticsTest() : QuietShellTest("qmx_line_optics_") {}

    // A line file of the optics' variant, written by the model.
    std::string Line(const std::string& variant) const {
        const std::string file = (folder_->Root / ("line" + variant + ".dt4")).string();
        const std::string script =
            std::string(QMX_PYTHON) + " '" + QMX_SOURCE_DIR + "/tests/modes/run/straightness_dt4.py'";
        const auto r =
            test::RunCommand(script + " write '" + file + "' " + variant + " 0,0,0 100,3.5,1.5 200,-1.25,-2 300,2,0.5");
        EXPECT_EQ(r.ExitCode, 0) << r.Out;
        return file;
    }
};

enum class TView { Results, Table, View3D };
enum class THeld { UnsavedCancel, UnsavedNo, Saved, Opened };

TEST_F(StraightnessLineOpticsTest, AnotherMethodAppliedAsksForTheLineOrLeavesItAsMeasured) {
    struct Optics {
        const char* Variant;
        uint8_t Method;
    } const optics[] = {{"1", smAngular}, {"2", smWollaston}, {"3", sm3D}, {"40", smPitchYaw}};
    const struct {
        TView View;
        int Page;
        const char* Name;
    } views[] = {{TView::Results, pgStraightness, "results"},
                 {TView::Table, pgStraightnessTable, "table"},
                 {TView::View3D, pgStraightness3D, "3D view"}};
    const struct {
        THeld Held;
        const char* Name;
    } helds[] = {{THeld::UnsavedCancel, "unsaved, Cancel"},
                 {THeld::UnsavedNo, "unsaved, No"},
                 {THeld::Saved, "saved"},
                 {THeld::Opened, "opened"}};

    TMainForm& f = StartWindow();
    const std::string question = shell_->Language().GetLanguageText("InfoPomNieZap");
    int turn = 0;
    for (const Optics& o : optics) {
        const std::string source = Line(o.Variant);
        for (const auto& v : views) {
            for (const auto& h : helds) {
                // Each other method in turn.
                const uint8_t chosen = static_cast<uint8_t>((o.Method + 1 + turn++ % 3) % 4);
                SCOPED_TRACE(std::string(o.Variant) + " -> " + std::to_string(chosen) + ", " + v.Name + ", " +
                             h.Name);
                f.SetProgramMode(pgStraightness);
                IMeasurementMode& page = f.PageFace(pgStraightness);
                ASSERT_TRUE(page.ReadFile(source, false));
                ASSERT_EQ(f.State().Modes.StraightnessMethod, o.Method);
                const std::string before = (folder_->Root / "before.dt4").string();
                ASSERT_TRUE(page.WriteFile(before, false));
                TStraightnessRun& run = f.StraightnessPage()->Logic().Run();
                const bool unsaved = h.Held == THeld::UnsavedCancel || h.Held == THeld::UnsavedNo;
                if (unsaved) run.DataSaved = false;  // as after a line measured now
                if (h.Held == THeld::Opened) ASSERT_TRUE(page.ReadFile(source, false));

                switch (v.View) {
                    case TView::Results: f.StraightnessPage()->Logic().ShowStraightnessResults(); break;
                    case TView::Table: f.MenuItem("TabelaPomiarowMenuItem")->Click(); break;
                    case TView::View3D: f.PageFace(pgStraightness3D).Enter(true); break;
                }
                ASSERT_EQ(f.MainNotebook->GetPageIndex(), v.Page);

                if (unsaved) dialogs_.AnswerMessage(h.Held == THeld::UnsavedCancel ? mrCancel : mrNo);
                const size_t asked = dialogs_.Requests().size();
                test::WhenModal<TKonfiguracjaForm>(shell_->App(), [&](TKonfiguracjaForm& d) {
                    d.ProstoliniowoscMetodaPomiarRadioGroup->UserSelect(chosen);
                    d.ZastosujButton->UserClick();
                });
                f.MenuItem("KonfiguracjaMenuItem")->Click();
                EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
                const bool questionCame = dialogs_.Requests().size() > asked &&
                    dialogs_.Requests()[asked].Text == question;
                EXPECT_EQ(questionCame, unsaved);

                if (h.Held == THeld::UnsavedCancel) {
                    // The line and the method as they were: saved now, the
                    // file is the one saved before.
                    EXPECT_EQ(f.State().Modes.StraightnessMethod, o.Method);
                    EXPECT_EQ(shell_->Settings.StraightnessMethod, o.Method);
                    ASSERT_EQ(run.CurrentCycles.Count(), 1);
                    ASSERT_EQ(run.CurrentCycles[0].Punkt.Count(), 4);
                    const std::string after = (folder_->Root / "after.dt4").string();
                    ASSERT_TRUE(page.WriteFile(after, false));
                    EXPECT_EQ(test::FileBytes(after), test::FileBytes(before));
                } else {
                    // Afresh under the method chosen: no line is left to be
                    // relabelled or saved under optics it was not measured with.
                    EXPECT_EQ(f.State().Modes.StraightnessMethod, chosen);
                    EXPECT_FALSE(page.HasData());
                    EXPECT_EQ(f.MainNotebook->GetPageIndex(), pgStraightness);
                }
                EXPECT_TRUE(dialogs_.Failures().empty());
            }
        }
    }
}

// A line whose method was changed behind it (the setting now names other
// optics) is still saved, tabulated and reported under its own.
TEST_F(StraightnessLineOpticsTest, TheWriterAndTheTableTakeTheLinesOwnOptics) {
    TMainForm& f = StartWindow();
    f.SetProgramMode(pgStraightness);
    IMeasurementMode& page = f.PageFace(pgStraightness);
    ASSERT_TRUE(page.ReadFile(Line("1"), false));
    const std::string before = (folder_->Root / "before.dt4").string();
    ASSERT_TRUE(page.WriteFile(before, false));
    for (uint8_t other : {smWollaston, sm3D, smPitchYaw}) {
        SCOPED_TRACE(int(other));
        f.State().Modes.StraightnessMethod = other;
        EXPECT_EQ(f.StraightnessPage()->Method(), smAngular);
        const std::string after = (folder_->Root / "after.dt4").string();
        ASSERT_TRUE(page.WriteFile(after, false));
        EXPECT_EQ(test::FileBytes(after), test::FileBytes(before));
    }
}

}  // namespace
}  // namespace qmx
