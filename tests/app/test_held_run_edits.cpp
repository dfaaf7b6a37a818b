// A held run and what changes it after it was written, on the main window
// with every measuring page: the machine data are written with the run, so
// an edit in the machine-data dialog makes a saved run unsaved (its page's
// save question asks, from the page or any view of it), while the dialog
// cancelled or applied with nothing changed leaves it saved; cycles of
// another file added on the report page make the run unsaved too. The link's
// measured quantity and axis kind are the next reading's: a run held of one
// kind is written and exported byte for byte the same whatever the link is
// switched to.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "test_util/file_bytes.h"
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "config/forms/machine_dialogs.h"
#include "core/main_pages.h"
#include "evaluation/flatness_run.h"
#include "evaluation/mps_run.h"
#include "evaluation/velocity_run.h"
#include "modes/pages/dynamic/dynamic_page_window.h"
#include "modes/pages/fft/fft_page_window.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/pages/velocity/velocity_window.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "shell_fixture.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

enum class TRunPage { Positioning, Rotary, Straightness, FlatnessLine, Flatness, Velocity, FFT, Dynamic, MPS };

struct TPageCase {
    const char* Name;
    TRunPage Kind;
    int Shown;  // the page the operator opens the dialog on
    int RunPage;  // the page whose run it is
    const char* Extension;
};

const TPageCase kPages[] = {
    {"positioning", TRunPage::Positioning, pgPositioning, pgPositioning, "dt2"},
    {"positioning report", TRunPage::Positioning, pgPositioningReport, pgPositioning, "dt2"},
    {"rotary table", TRunPage::Rotary, pgPositioningTable, pgPositioning, "dt11"},
    {"straightness", TRunPage::Straightness, pgStraightness, pgStraightness, "dt4"},
    {"straightness table", TRunPage::Straightness, pgStraightnessTable, pgStraightness, "dt4"},
    {"flatness line", TRunPage::FlatnessLine, pgStraightness, pgFlatness, "dt5"},
    {"flatness", TRunPage::Flatness, pgFlatness, pgFlatness, "dt5"},
    {"velocity", TRunPage::Velocity, pgVelocity, pgVelocity, "dt3"},
    {"FFT", TRunPage::FFT, pgFFT, pgFFT, "dt7"},
    {"dynamic", TRunPage::Dynamic, pgDynamic, pgDynamic, "dt10"},
    {"MPS", TRunPage::MPS, pgMPS, pgMPS, "dt9"},
};

// Five stations of one line or cycle.
TCyklItem Line(double scale) {
    TCyklItem c;
    for (int i = 0; i < 5; ++i) c.Punkt.Add() = TPunktItem{50.0 * i, scale * 0.001 * (i - 2), -scale * 0.0005 * i};
    return c;
}

class HeldRunEditsTest : public test::QuietShellTest {
protected:
    HeldRunEditsTest() : QuietShellTest("qmx_held_edits_") {}

    TMainForm& Built() {
        TMainForm& f = StartWindow();
        f.State().HeldRun().Header.TypMaszyny = "TX";
        files_ = folder_->Root / "files";
        fs::create_directories(files_);
        return f;
    }

    static TStraightnessPageWindow& StraightnessWindow(TMainForm& f) {
        auto* w = dynamic_cast<TStraightnessPageWindow*>(&f.PageFace(pgStraightness));
        EXPECT_NE(w, nullptr);
        return *w;
    }

    // A finished run on the page, written to its file by the page's own
    // writer (so saved); the page the case names is shown.
    void SavedRun(TMainForm& f, const TPageCase& p) {
        TMainState& s = f.State();
        s.Modes.Run.Set(false);
        s.Modes.RotaryMode.Set(p.Kind == TRunPage::Rotary);
        s.Modes.RotaryRun = p.Kind == TRunPage::Rotary;
        s.Modes.MPSMode = false;
        s.Modes.FlatnessPageMode = p.Kind == TRunPage::FlatnessLine || p.Kind == TRunPage::Flatness ? 0 : 3;
        s.Fields.FlatnessLineMode = false;
        s.Modes.ProgramMode = p.RunPage;
        switch (p.Kind) {
            case TRunPage::Positioning:
            case TRunPage::Rotary: {
                TPositioningRun& run = f.PositioningRun();
                run.CurrentCycles.Clear();
                run.CurrentCycles.Add().Assign(Line(1));
                run.CurrentCycles.Add().Assign(Line(2));
                run.DataSaved = false;
                break;
            }
            case TRunPage::Straightness: {
                TStraightnessRun& run = StraightnessWindow(f).Logic().Run();
                s.Fields.CurrentCycleIndex = 0;
                run.CurrentCycles.Clear();
                run.CurrentCycles.Add().Assign(Line(1));
                run.DataSaved = false;
                break;
            }
            case TRunPage::FlatnessLine:
            case TRunPage::Flatness: {
                // Two lines measured: the straightness page in line mode
                // measures into the flatness run.
                s.Fields.FlatnessLineMode = true;
                TStraightnessRun& lines = StraightnessWindow(f).Logic().Run();
                s.Fields.FlatnessLineMode = false;
                lines.CurrentCycles.Clear();
                for (int i = 0; i < 16; ++i) lines.CurrentCycles.Add();
                lines.CurrentCycles[0].Assign(Line(1));
                lines.CurrentCycles[1].Assign(Line(3));
                lines.DataSaved = false;
                break;
            }
            case TRunPage::Velocity: {
                auto* w = dynamic_cast<TVelocityPageWindow*>(&f.PageFace(pgVelocity));
                ASSERT_NE(w, nullptr);
                TVelValue values;
                for (double v : {10.0, 12.0, 11.0}) values.Add().Value = v;
                w->Run().Load(values);
                w->Run().SetSaved(false);
                break;
            }
            case TRunPage::FFT:
            case TRunPage::Dynamic: {
                if (p.Kind == TRunPage::FFT) f.FFTPage()->Logic();
                else f.DynamicPage()->Logic();
                TCykl& cycles = p.Kind == TRunPage::FFT ? f.Sampling()->FftRun.Cycles : f.Sampling()->DynamicRun.Cycles;
                cycles.Clear();
                TCyklItem& c = cycles.Add();
                for (int i = 0; i < 64; ++i) c.Punkt.Add() = TPunktItem{0.001 * i, 0.002 * (i % 7), 0};
                s.Fields.DataSaved = false;
                break;
            }
            case TRunPage::MPS: {
                TMPSRun& run = f.MPSRun();
                for (int a = 0; a < 3; ++a) {
                    run.Axis(a).Clear();
                    TCyklItem& c = run.Axis(a).Add();
                    c.Assign(Line(a + 1));
                    c.Punkt_X.Assign(Line(0.5).Punkt);
                    c.Punkt_Y.Assign(Line(0.25).Punkt);
                }
                run.DataSaved = false;
                break;
            }
        }
        f.SetProgramMode(p.RunPage);
        ASSERT_TRUE(f.PageFace(p.RunPage).HasData());
        ASSERT_TRUE(f.PageFace(p.RunPage).WriteFile(File(std::string("run.") + p.Extension), false));
        s.Fields.FlatnessLineMode = p.Kind == TRunPage::FlatnessLine;
        f.SetProgramMode(p.Shown);
        f.UpdateMenus();
    }

    // The run's save question asks (and is cancelled, keeping the run), or
    // lets the run go unasked.
    void ExpectSaveQuestion(TMainForm& f, const TPageCase& p, bool asked) {
        const size_t before = dialogs_.Requests().size();
        if (asked) dialogs_.AnswerMessage(mrCancel);
        EXPECT_EQ(f.PageFace(p.RunPage).QuerySave(), !asked);
        ASSERT_EQ(dialogs_.Requests().size(), before + (asked ? 1 : 0));
        if (asked) EXPECT_EQ(dialogs_.Requests().back().Text, Text("InfoPomNieZap"));
    }

    std::string File(const std::string& name) const { return (files_ / name).string(); }
    std::string Text(const char* key) const { return shell_->Language().GetLanguageText(key); }

    fs::path files_;
};

// Edit › Machine data over a saved run, from the page that holds it and from
// its views: an edit makes the run unsaved, so leaving it asks; Apply with
// nothing changed and Cancel (after typing) leave it saved.
TEST_F(HeldRunEditsTest, AMachineDataEditMakesASavedRunUnsavedOnEveryPage) {
    enum class TAction { Edit, ApplyUnchanged, CancelTyped };
    const std::pair<const char*, TAction> actions[] = {
        {"edited", TAction::Edit},
        {"applied unchanged", TAction::ApplyUnchanged},
        {"typed, then cancelled", TAction::CancelTyped},
    };
    TMainForm& f = Built();
    for (const TPageCase& p : kPages)
        for (const auto& [what, action] : actions) {
            SCOPED_TRACE(std::string(p.Name) + ", " + what);
            SavedRun(f, p);
            const std::string operatorBefore = f.State().HeldRun().Header.Operator;
            test::WhenModal<TDaneMaszynaForm>(shell_->App(), [action = action](TDaneMaszynaForm& d) {
                if (action != TAction::ApplyUnchanged) d.OperatorEdit->UserType("J. Nowak");
                if (action == TAction::CancelTyped) d.AnulujButton->UserClick();
                else d.ZastosujButton->UserClick();
            });
            f.MenuItem("DaneMaszynyMenuItem")->Click();
            const bool edited = action == TAction::Edit;
            EXPECT_EQ(f.State().HeldRun().Header.Operator == operatorBefore, !edited);
            ExpectSaveQuestion(f, p, edited);
            f.State().HeldRun().Header.Operator = operatorBefore;
            f.State().Fields.FlatnessLineMode = false;
        }
    EXPECT_TRUE(dialogs_.Failures().empty());
}

// The cycles of another file added to a run read from its file (the report
// page's add, answered "from a file"): the run holds what no file holds, so
// leaving it asks.
TEST_F(HeldRunEditsTest, CyclesOfAnotherFileAddedMakeTheRunUnsaved) {
    TMainForm& f = Built();
    const TPageCase& p = kPages[1];
    SavedRun(f, p);
    const std::string other = File("other.dt2");
    fs::copy_file(File("run.dt2"), other);
    ASSERT_TRUE(f.PageFace(pgPositioning).ReadFile(File("run.dt2"), false));
    ExpectSaveQuestion(f, p, false);
    ASSERT_TRUE(f.PageFace(pgPositioning).ReadFile(other, true));
    EXPECT_EQ(f.PositioningRun().CurrentCycles.Count(), 4);
    ExpectSaveQuestion(f, p, true);
    EXPECT_TRUE(dialogs_.Failures().empty());
}

// A run held of one kind, the link switched to every quantity and axis kind
// of the next reading: its file and its export are the same bytes.
TEST_F(HeldRunEditsTest, TheLinksQuantityLeavesTheHeldRunsFileAndExportAsTheyWere) {
    TMainForm& f = Built();
    for (const TPageCase& p : kPages) {
        if (p.Shown != p.RunPage || p.Kind == TRunPage::FlatnessLine) continue;
        SCOPED_TRACE(p.Name);
        SavedRun(f, p);
        TModeGlobals& m = f.State().Modes;
        const uint8_t kind = m.MeasurementKind;
        const bool rotary = m.RotaryMode;
        IMeasurementMode& face = f.PageFace(p.RunPage);
        // Written over the same names each time (an MPS set's list names
        // its axes' files): every file of the set, then the export.
        const auto write = [&] {
            const std::string file = File(std::string("held.") + p.Extension);
            EXPECT_TRUE(face.WriteFile(file, false));
            std::string written;
            for (const std::string& name : face.FilesWritten(file)) written += test::FileBytes(name) + "|";
            const bool exports = p.Kind != TRunPage::MPS;
            // Some pages' exports take their name from the save dialog.
            f.SaveDialog->FileName = File("held.txt");
            if (exports) EXPECT_TRUE(face.WriteFile(File("held.txt"), true));
            return std::make_pair(written, exports ? test::FileBytes(File("held.txt")) : std::string());
        };
        const auto before = write();
        ASSERT_GT(before.first.size(), 4u);
        for (uint8_t next = 0; next < 5; ++next)
            for (const bool nextRotary : {false, true}) {
                SCOPED_TRACE("link: quantity " + std::to_string(next) + (nextRotary ? ", rotary" : ", linear"));
                m.MeasurementKind.Set(next);
                m.RotaryMode.Set(nextRotary);
                const auto after = write();
                EXPECT_TRUE(after.first == before.first) << "the file differs";
                EXPECT_EQ(after.second, before.second);
            }
        m.MeasurementKind.Set(kind);
        m.RotaryMode.Set(rotary);
    }
    EXPECT_TRUE(dialogs_.Failures().empty());
}

}  // namespace
}  // namespace qmx
