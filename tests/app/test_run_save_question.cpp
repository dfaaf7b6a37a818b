// A run is never dropped unasked, on the main window with every page: after
// a run on each measuring page the File menu's items and Ctrl+S are there
// and save it; the save question asked by Start, New, Menu, File/Open and
// closing the program lets the run go only when its file was written now or
// the operator said No (a cancelled save dialog or a write into a folder
// that does not exist keep the run, the page, the title and the current file
// name); closing with Yes and a cancelled dialog keeps the program open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "config/forms/configuration_dialog.h"
#include "config/forms/method_buttons.h"
#include "core/settings.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "core/language.h"
#include "core/main_pages.h"
#include "evaluation/flatness_run.h"
#include "evaluation/mps_run.h"
#include "evaluation/velocity_run.h"
#include "modes/pages/fft/fft_page_window.h"
#include "modes/pages/dynamic/dynamic_page_window.h"
#include "modes/pages/flatness/flatness_page_window.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/pages/velocity/velocity_window.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/buttons.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "shell_fixture.h"
#include "test_util/run_command.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// A measuring page and how a finished run gets into it.
enum class TRunPage { Positioning, Rotary, Straightness, Flatness, Velocity, FFT, Dynamic, MPS };

struct TPageCase {
    const char* Name;
    TRunPage Kind;
    int Page;
    const char* Extension;  // of the file File/Save writes
    const char* NewButton;  // nullptr: the page has none
    const char* MenuButton;
    bool HasStart;
};

const TPageCase kPages[] = {
    {"positioning", TRunPage::Positioning, pgPositioning, "dt2", "PozycjonowanieCyklNowyButton",
     "PozycjonowanieCyklMenuButton", true},
    {"rotary", TRunPage::Rotary, pgPositioning, "dt11", "PozycjonowanieCyklNowyButton", "PozycjonowanieCyklMenuButton",
     true},
    {"straightness", TRunPage::Straightness, pgStraightness, "dt4", "ProstoliniowoscCyklNowyButton",
     "ProstoliniowoscCyklMenuButton", true},
    {"flatness", TRunPage::Flatness, pgFlatness, "dt5", nullptr, "MapaPlaskosciMenuButton", false},
    {"velocity", TRunPage::Velocity, pgVelocity, "dt3", "PredkoscCyklNowyButton", "PredkoscCyklMenuButton", true},
    {"FFT", TRunPage::FFT, pgFFT, "dt7", "FFTCyklNowyButton", "FFTCyklMenuButton", true},
    {"dynamic", TRunPage::Dynamic, pgDynamic, "dt10", "DynamicNowyPomiarButton", "DynamicRaportMenuButton", true},
    {"MPS", TRunPage::MPS, pgMPS, "dt9", nullptr, "MPSMenuButton", false},
};

// Five stations of one line or cycle.
TCyklItem Line(double scale) {
    TCyklItem c;
    for (int i = 0; i < 5; ++i) c.Punkt.Add() = TPunktItem{50.0 * i, scale * 0.001 * (i - 2), -scale * 0.0005 * i};
    return c;
}

class RunSaveQuestionTest : public test::QuietShellTest {
protected:
    RunSaveQuestionTest() : QuietShellTest("qmx_run_save_") {}

    // realConfiguration: the window's own configuration dialog stays.
    TMainForm& Built(bool realConfiguration = false) {
        TMainForm& f = StartWindow();
        // A head connected but silent: runs start on it (none would with no link).
        shell_->Link().State.LinkConnected = true;
        shell_->Link().Acquisition.HeadReady = true;  // a head started up
        f.State().HeldRun().Header.TypMaszyny = "TX";
        // The save questions save as by Save As: the recording machine-data
        // dialog stands in for the modal one.
        IConfigurationDialogs* configuration = f.ModeDialogs().Configuration;
        f.ModeDialogs() = recordedDialogs_.All();
        if (realConfiguration) f.ModeDialogs().Configuration = configuration;
        files_ = folder_->Root / "files";
        fs::create_directories(files_);
        return f;
    }

    // A finished, unsaved run on the page, which is shown.
    void Measured(TMainForm& f, const TPageCase& p) {
        TMainState& s = f.State();
        s.Modes.Run.Set(false);
        s.Modes.RotaryMode.Set(p.Kind == TRunPage::Rotary);
        s.Modes.RotaryRun = p.Kind == TRunPage::Rotary;
        s.Modes.MPSMode = p.Kind == TRunPage::MPS;
        s.Modes.FlatnessPageMode = 0;
        s.Fields.FlatnessLineMode = false;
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
            case TRunPage::Flatness: {
                // Two lines measured on the hub: the straightness page in
                // line mode measures into the flatness run.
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
                // The pages' logic over the sampling run is made at their entry.
                if (p.Kind == TRunPage::FFT) f.FFTPage()->Logic();
                else f.DynamicPage()->Logic();
                TCykl& cycles =
                    p.Kind == TRunPage::FFT ? f.Sampling()->FftRun.Cycles : f.Sampling()->DynamicRun.Cycles;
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
        f.SetProgramMode(p.Page);
        f.UpdateMenus();
    }

    static TStraightnessPageWindow& StraightnessWindow(TMainForm& f) {
        auto* w = dynamic_cast<TStraightnessPageWindow*>(&f.PageFace(pgStraightness));
        EXPECT_NE(w, nullptr);
        return *w;
    }
    std::string File(const std::string& name) const { return (files_ / name).string(); }

    fs::path files_;
};

// ---- the File menu after a run ---------------------------------------------------------

// After a run on every measuring page the File menu's Save, Save As, Export
// (not on MPS), Print and Preview (not on the live positioning page) and
// Edit › Measurement table (where the page offers it) are enabled, Ctrl+S
// reaches Save, and Save writes the run's file.
TEST_F(RunSaveQuestionTest, AfterARunOnEveryPageTheFileItemsAndCtrlSAreThereAndSaveTheRun) {
    TMainForm& f = Built();
    for (const TPageCase& p : kPages) {
        SCOPED_TRACE(p.Name);
        Measured(f, p);
        ASSERT_TRUE(f.PageFace(p.Page).HasData());
        const bool livePositioning = p.Page == pgPositioning;
        for (const char* item : {"ZapiszMenuItem", "ZapiszJakoMenuItem"}) EXPECT_TRUE(f.MenuItem(item)->GetEnabled()) << item;
        // The MPS page exports nothing (its menu leaves the item as it was).
        if (p.Page != pgMPS) EXPECT_TRUE(f.MenuItem("EksportMenuItem")->GetEnabled());
        for (const char* item : {"DrukujMenuItem", "PodgladWydrukuMenuItem"})
            EXPECT_EQ(f.MenuItem(item)->GetEnabled(), !livePositioning) << item;
        if (p.Page == pgStraightness) EXPECT_TRUE(f.MenuItem("TabelaPomiarowMenuItem")->GetEnabled());

        // Ctrl+S: the menu's short cut runs Save, which writes the run.
        const std::string saved = File(std::string("run_") + p.Name + "." + p.Extension);
        dialogs_.AnswerSave(saved);
        EXPECT_TRUE(f.MainMenu->IsShortCut('S', TShiftState{ssCtrl}));
        EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
        EXPECT_TRUE(fs::exists(saved));
        EXPECT_EQ(f.OpenDialog->FileName, saved);
        ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
    }
}

// ---- the save question before the run is dropped -----------------------------------------

enum class TAnswerRunSaveQuestion { YesWritten, YesDialogCancelled, YesWriteFailed, No, Cancel };
enum class TTrigger { Start, New, Menu, Open, Close };

struct TAnswerCase {
    const char* Name;
    TAnswerRunSaveQuestion Answer;
    bool GoesOn;
};
const TAnswerCase kAnswers[] = {
    {"yes, written", TAnswerRunSaveQuestion::YesWritten, true},
    {"yes, dialog cancelled", TAnswerRunSaveQuestion::YesDialogCancelled, false},
    {"yes, write failed", TAnswerRunSaveQuestion::YesWriteFailed, false},
    {"no", TAnswerRunSaveQuestion::No, true},
    {"cancel", TAnswerRunSaveQuestion::Cancel, false},
};
const std::pair<const char*, TTrigger> kTriggers[] = {
    {"start", TTrigger::Start}, {"new", TTrigger::New},     {"menu", TTrigger::Menu},
    {"open", TTrigger::Open},   {"close", TTrigger::Close},
};

TEST_F(RunSaveQuestionTest, EveryPagesRunStaysUnlessItsFileWasWrittenOrTheOperatorSaidNo) {
    TMainForm& f = Built();
    int n = 0;
    for (const TPageCase& p : kPages) {
        for (const auto& [triggerName, trigger] : kTriggers) {
            if ((trigger == TTrigger::Start && !p.HasStart) || (trigger == TTrigger::New && !p.NewButton)) continue;
            for (const TAnswerCase& a : kAnswers) {
                SCOPED_TRACE(std::string(p.Name) + ", " + triggerName + ", " + a.Name);
                Measured(f, p);
                f.OpenDialog->FileName = File("before.dat");
                const std::string target = File("q" + std::to_string(++n) + "." + p.Extension);
                const std::string unwritable = (folder_->Root / "no such folder" / ("q." + std::string(p.Extension))).string();
                const size_t requestsBefore = dialogs_.Requests().size();

                dialogs_.AnswerMessage(a.Answer == TAnswerRunSaveQuestion::No ? mrNo : a.Answer == TAnswerRunSaveQuestion::Cancel ? mrCancel : mrYes);
                if (a.Answer == TAnswerRunSaveQuestion::YesWritten) dialogs_.AnswerSave(target);
                if (a.Answer == TAnswerRunSaveQuestion::YesDialogCancelled) dialogs_.AnswerSave(std::nullopt);
                if (a.Answer == TAnswerRunSaveQuestion::YesWriteFailed) dialogs_.AnswerSave(unwritable).AnswerMessage(mrOk);
                // Going on, Open shows its dialog: cancelled here.
                if (trigger == TTrigger::Open && a.GoesOn) dialogs_.AnswerOpen(std::nullopt);

                bool canClose = false;
                switch (trigger) {
                    case TTrigger::Start: f.PageFace(p.Page).StartClick(); break;
                    case TTrigger::New: dynamic_cast<TButton*>(f.FindComponent(p.NewButton))->Click(); break;
                    case TTrigger::Menu: dynamic_cast<TButton*>(f.FindComponent(p.MenuButton))->Click(); break;
                    case TTrigger::Open: f.OtworzMenuItemClick(nullptr); break;
                    case TTrigger::Close: f.FormCloseQuery(f, canClose); break;
                }
                bool openShown = false;
                std::vector<std::string> boxes;
                for (size_t i = requestsBefore; i < dialogs_.Requests().size(); ++i) {
                    const auto& r = dialogs_.Requests()[i];
                    openShown = openShown || r.Kind == TDialogKind::Open;
                    if (r.Kind == TDialogKind::MessageBox) boxes.push_back(r.Text);
                }
                ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
                EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
                ASSERT_FALSE(boxes.empty());
                EXPECT_EQ(boxes.front(), "The measurement has not been saved. Do you want to save it?");
                if (a.Answer == TAnswerRunSaveQuestion::YesWriteFailed) {
                    // The writer says so.
                    ASSERT_EQ(boxes.size(), 2u);
                    EXPECT_EQ(boxes[1], shell_->Language().GetLanguageText("ErrBladZapPlikDane"));
                }
                EXPECT_EQ(fs::exists(target), a.Answer == TAnswerRunSaveQuestion::YesWritten);

                const bool wentOn = canClose || openShown || f.State().Modes.ProgramMode != p.Page ||
                    !f.PageFace(p.Page).HasData();
                EXPECT_EQ(wentOn, a.GoesOn);
                if (!a.GoesOn) {
                    EXPECT_FALSE(f.State().Modes.Run.Running());
                    EXPECT_EQ(f.OpenDialog->FileName, File("before.dat"));
                    // The title never names the file that was not written.
                    EXPECT_EQ(f.GetCaption().find("q." + std::string(p.Extension)), std::string::npos);
                    // Asked again: the run is still unsaved.
                    dialogs_.AnswerMessage(mrCancel);
                    EXPECT_FALSE(f.PageFace(p.Page).QuerySave());
                }
                f.State().Modes.Run.Set(false);
                if (f.State().Modes.ProgramMode != p.Page) f.SetProgramMode(p.Page);
            }
        }
    }
}

// ---- the configuration's Apply over a run ------------------------------------------------

// Apply of a setting that starts the shown page anew (another positioning,
// straightness or flatness method) asks the page's own save question first,
// after the method buttons' own question: the run goes only when its file
// was written or the operator said No, and then the new method is in force;
// otherwise the page keeps its run under the method in force. A rotary run
// keeps its method when the linear one changes, and the pages no setting of
// the dialog starts anew keep their runs through Apply, unasked.
TEST_F(RunSaveQuestionTest, ConfigurationApplyDropsNoRunUnasked) {
    TMainForm& f = Built(true);
    const auto text = [this](const char* key) { return shell_->Language().GetLanguageText(key); };
    int n = 0;
    for (const TPageCase& p : kPages) {
        const bool restarts =
            p.Kind == TRunPage::Positioning || p.Kind == TRunPage::Straightness || p.Kind == TRunPage::Flatness;
        for (const TAnswerCase& a : kAnswers) {
            // Asked nothing, the answer cannot matter: once is enough.
            if (!restarts && &a != &kAnswers[0]) continue;
            SCOPED_TRACE(std::string(p.Name) + (restarts ? std::string(", ") + a.Name : std::string()));
            Measured(f, p);
            // A stopped run shows its cycle buttons, or its results.
            if (p.Page == pgPositioning) f.PositioningWindow()->ShowButtonPage(1);
            if (p.Kind == TRunPage::Straightness) StraightnessWindow(f).Logic().ShowStraightnessResults();
            if (p.Kind == TRunPage::Velocity) dynamic_cast<TVelocityPageWindow&>(f.PageFace(pgVelocity)).Logic().ShowResults();
            // The targets come from a list, as every method but the linear
            // one has them (Apply opens no target dialog).
            f.MenuItem("PunktyListaMenuItem")->SetChecked(true);
            shell_->Settings.LinearPositioningConfig.Punkty = 1;
            const TSettingsValues before = shell_->Settings;
            const uint8_t methodBefore = f.State().Modes.PositioningMethod;
            const std::string target = File("c" + std::to_string(++n) + "." + p.Extension);
            const std::string unwritable =
                (folder_->Root / "no such folder" / ("c." + std::string(p.Extension))).string();
            const size_t requestsBefore = dialogs_.Requests().size();

            // The method buttons' question, then the page's save question.
            std::vector<std::string> expected;
            if (p.Page == pgPositioning) {
                dialogs_.AnswerMessage(mrYes);
                expected.push_back(text("InfoZmianMetPoz"));
            } else if (p.Kind == TRunPage::Flatness) {
                dialogs_.AnswerMessage(mrYes);
                expected.push_back(text("InfoZmianMetMapPlas"));
            }
            if (restarts) {
                expected.push_back(text("InfoPomNieZap"));
                dialogs_.AnswerMessage(a.Answer == TAnswerRunSaveQuestion::No ? mrNo : a.Answer == TAnswerRunSaveQuestion::Cancel ? mrCancel : mrYes);
                if (a.Answer == TAnswerRunSaveQuestion::YesWritten) dialogs_.AnswerSave(target);
                if (a.Answer == TAnswerRunSaveQuestion::YesDialogCancelled) dialogs_.AnswerSave(std::nullopt);
                if (a.Answer == TAnswerRunSaveQuestion::YesWriteFailed) {
                    dialogs_.AnswerSave(unwritable).AnswerMessage(mrOk);
                    expected.push_back(text("ErrBladZapPlikDane"));
                }
            }
            test::WhenModal<TKonfiguracjaForm>(shell_->App(), [&](TKonfiguracjaForm& d) {
                switch (p.Kind) {
                    case TRunPage::Positioning:
                    case TRunPage::Rotary:
                        d.PozycjonowanieMetodaPomiaruButtons->UserSelect(before.PositioningMethod == 1 ? 2 : 1);
                        break;
                    case TRunPage::Flatness: d.MapaPlaskosciMetodaButtons->UserSelect(1 - before.FlatnessMethod); break;
                    default:
                        d.ProstoliniowoscMetodaPomiarRadioGroup->UserSelect(before.StraightnessMethod == 1 ? 0 : 1);
                        break;
                }
                d.ZastosujButton->UserClick();
            });
            f.MenuItem("KonfiguracjaMenuItem")->Click();

            std::vector<std::string> boxes;
            for (size_t i = requestsBefore; i < dialogs_.Requests().size(); ++i)
                if (dialogs_.Requests()[i].Kind == TDialogKind::MessageBox) boxes.push_back(dialogs_.Requests()[i].Text);
            ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
            EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
            EXPECT_EQ(boxes, expected);
            EXPECT_EQ(fs::exists(target), restarts && a.Answer == TAnswerRunSaveQuestion::YesWritten);

            // The run goes only when written (the page may show it saved)
            // or given up.
            const bool goes = restarts && (a.Answer == TAnswerRunSaveQuestion::YesWritten || a.Answer == TAnswerRunSaveQuestion::No);
            if (a.Answer == TAnswerRunSaveQuestion::No) {
                EXPECT_EQ(f.State().Modes.ProgramMode, p.Page);
                EXPECT_FALSE(f.PageFace(p.Page).HasData());
            } else if (!goes) {
                EXPECT_EQ(f.State().Modes.ProgramMode, p.Page);
                EXPECT_TRUE(f.PageFace(p.Page).HasData());
            }
            // The method in force is the new one only where the run went.
            switch (p.Kind) {
                case TRunPage::Positioning:
                    EXPECT_EQ(shell_->Settings.PositioningMethod != before.PositioningMethod, goes);
                    EXPECT_EQ(f.State().Modes.PositioningMethod != methodBefore, goes);
                    break;
                case TRunPage::Rotary:
                    EXPECT_EQ(shell_->Settings.RotaryPositioningConfig.MetodaPomiaru,
                              before.RotaryPositioningConfig.MetodaPomiaru);
                    EXPECT_EQ(f.State().Modes.PositioningMethod, before.RotaryPositioningConfig.MetodaPomiaru);
                    break;
                case TRunPage::Straightness:
                    EXPECT_EQ(shell_->Settings.StraightnessMethod != before.StraightnessMethod, goes);
                    break;
                case TRunPage::Flatness: EXPECT_EQ(shell_->Settings.FlatnessMethod != before.FlatnessMethod, goes); break;
                default: break;
            }
            if (!goes && restarts) {
                // Still unsaved: asked again.
                dialogs_.AnswerMessage(mrCancel);
                EXPECT_FALSE(f.PageFace(p.Page).QuerySave());
            }
        }
    }
}

// Closing the program on a run, answering Yes and cancelling the save
// dialog: the program stays open with the run.
TEST_F(RunSaveQuestionTest, ClosingWithYesAndACancelledSaveDialogKeepsTheProgramAndTheRun) {
    TMainForm& f = Built();
    f.Show();
    for (const TPageCase& p : kPages) {
        SCOPED_TRACE(p.Name);
        Measured(f, p);
        dialogs_.AnswerMessage(mrYes).AnswerSave(std::nullopt);
        f.Close();
        EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
        EXPECT_TRUE(f.GetVisible());
        EXPECT_EQ(f.State().Modes.ProgramMode, p.Page);
        EXPECT_TRUE(f.PageFace(p.Page).HasData());
        ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
    }
}

// ---- the flatness family: a run of lines and the line page ------------------------------

// The three flatness-family runs, each with the method its lines measure with.
struct TFamilyCase {
    const char* Name;
    TModeButton Button;
    uint8_t PageMode;
    const char* Extension;
    const char* CaptionKey;
};
const TFamilyCase kFamilies[] = {
    {"map", TModeButton::FlatnessMap, 0, "dt5", "CapMapPlas"},
    {"parallelism", TModeButton::Parallelism, 1, "dt8", "CapRownolegl"},
    {"squareness", TModeButton::Squareness, 2, "dt6", "CapProstopadl"},
};

class FlatnessFamilySaveTest : public RunSaveQuestionTest {
protected:
    // The family's run begun afresh from the main menu (parallelism and
    // squareness in 3D), with `lines` of its lines measured and unsaved.
    void Begun(TMainForm& f, const TFamilyCase& c, int lines) {
        f.State().Modes.StraightnessMethod = 2;
        f.ModeButton(c.Button)->Click();
        ASSERT_EQ(f.State().Modes.ProgramMode, pgFlatness);
        TStraightnessRun& run = StraightnessWindow(f).Logic().Run();
        for (int i = 0; i < lines; ++i) run.CurrentCycles[i].Assign(Line(i + 1));
        if (lines > 0) run.DataSaved = false;
        f.FlatnessPage()->Logic().ShowFlatnessPage(true);
    }
    // The line page of line `line`, as the flatness page's Measure button shows it.
    void OnLinePage(TMainForm& f, int line) {
        f.FlatnessPage()->Logic().SelectorClick(line);
        f.FlatnessPage()->Logic().MeasureClick();
        ASSERT_EQ(f.State().Modes.ProgramMode, pgStraightness);
        ASSERT_TRUE(f.State().Fields.FlatnessLineMode);
    }
    // The message boxes shown since `from`.
    std::vector<std::string> BoxesSince(size_t from) const {
        std::vector<std::string> boxes;
        for (size_t i = from; i < dialogs_.Requests().size(); ++i)
            if (dialogs_.Requests()[i].Kind == TDialogKind::MessageBox) boxes.push_back(dialogs_.Requests()[i].Text);
        return boxes;
    }
    std::string Question() const { return shell_->Language().GetLanguageText("InfoPomNieZap"); }
    static std::string Dt4Model() {
        return std::string(QMX_PYTHON) + " '" + QMX_SOURCE_DIR + "/tests/modes/run/straightness_dt4.py'";
    }
};

// The line page of a map, a parallelism or a squareness run with two lines
// measured: a line written alone by File/Save As or read by File/Open is a
// line, not the run. The run stays unsaved under its own name and method
// (a line file of its own optics read into it leaves the method it
// measures with); the file's name never becomes the run's title; the save question
// is asked by the flatness page's Menu, by closing the program from either
// page, and before a measured line is replaced by Open or New, and its Yes
// writes the family's file. Only File/Save of the family's file saves it.
TEST_F(FlatnessFamilySaveTest, ALineSavedOrOpenedAloneLeavesTheRunUnsavedUnderItsNameAndMethod) {
    TMainForm& f = Built();
    enum class TAction { SaveLine, OpenLine };
    int n = 0;
    for (const TFamilyCase& c : kFamilies) {
        for (const TAction action : {TAction::SaveLine, TAction::OpenLine}) {
            SCOPED_TRACE(std::string(c.Name) + (action == TAction::SaveLine ? ", line saved" : ", line opened"));
            ++n;
            Begun(f, c, 2);
            const uint8_t method = f.State().Modes.StraightnessMethod;
            OnLinePage(f, 1);
            const std::string lineCaption = f.GetCaption();
            const std::string lineFile = File("line" + std::to_string(n) + ".dt4");
            size_t from = dialogs_.Requests().size();
            if (action == TAction::SaveLine) {
                dialogs_.AnswerSave(lineFile);
                f.MenuItem("ZapiszJakoMenuItem")->Click();
                // The line alone, by the run's method.
                const std::string read = test::RunCommand(Dt4Model() + " read '" + lineFile + "'").Out;
                EXPECT_EQ(read.substr(0, 2), std::to_string(method + 1) + "\n") << read;
                EXPECT_TRUE(BoxesSince(from).empty());
            } else {
                // A line of the run's optics (another's is refused).
                const std::string variant = std::to_string(method + 1);
                const std::string points = " 0,1,2 50,3,4 100,5,6";
                ASSERT_EQ(test::RunCommand(Dt4Model() + " write '" + lineFile + "' " + variant + points).ExitCode, 0);
                // Line 2 holds points: the run's question first.
                dialogs_.AnswerMessage(mrNo).AnswerOpen(lineFile);
                f.MenuItem("OtworzMenuItem")->Click();
                EXPECT_EQ(BoxesSince(from), std::vector<std::string>{Question()});
                EXPECT_EQ(f.FlatnessRun().Lines.CurrentCycles[1].Punkt.Count(), 3);
                EXPECT_EQ(f.State().Modes.ProgramMode, pgStraightness);
            }
            ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
            EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
            EXPECT_TRUE(fs::exists(lineFile));
            // The run: unsaved, its name, its method, its lines.
            EXPECT_FALSE(f.FlatnessRun().Saved());
            EXPECT_EQ(f.State().Fields.CurrentFileName, "");
            EXPECT_EQ(f.State().Modes.StraightnessMethod, method);
            EXPECT_EQ(f.GetCaption(), lineCaption);
            EXPECT_EQ(f.GetCaption().find(".dt4"), std::string::npos);
            EXPECT_TRUE(f.FlatnessRun().Lines.CurrentCycles[0].Punkt.Count() > 0);

            // Closing the program from the line page asks for the run.
            from = dialogs_.Requests().size();
            bool canClose = true;
            dialogs_.AnswerMessage(mrCancel);
            f.FormCloseQuery(f, canClose);
            EXPECT_FALSE(canClose);
            EXPECT_EQ(BoxesSince(from), std::vector<std::string>{Question()});

            // Back on the flatness page: its title, and Menu asks.
            dynamic_cast<TButton*>(f.FindComponent("ProstoliniowoscCyklWrocButton"))->Click();
            ASSERT_EQ(f.State().Modes.ProgramMode, pgFlatness);
            const std::string title = shell_->Language().GetLanguageText(c.CaptionKey);
            EXPECT_NE(f.GetCaption().find(title), std::string::npos) << f.GetCaption();
            EXPECT_EQ(f.GetCaption().find(".dt4"), std::string::npos) << f.GetCaption();
            EXPECT_TRUE(f.MenuItem("ZapiszMenuItem")->GetEnabled());
            from = dialogs_.Requests().size();
            dialogs_.AnswerMessage(mrCancel);
            f.FlatnessPage()->MapaPlaskosciMenuButton->Click();
            EXPECT_EQ(BoxesSince(from), std::vector<std::string>{Question()});
            EXPECT_EQ(f.State().Modes.ProgramMode, pgFlatness);

            // The line page's New over a measured line asks too; its Yes
            // writes the family's file, not a line.
            OnLinePage(f, 0);
            const std::string familyFile = File("family" + std::to_string(n) + "." + c.Extension);
            from = dialogs_.Requests().size();
            dialogs_.AnswerMessage(mrYes).AnswerSave(familyFile);
            dynamic_cast<TButton*>(f.FindComponent("ProstoliniowoscCyklNowyButton"))->Click();
            EXPECT_EQ(BoxesSince(from), std::vector<std::string>{Question()});
            ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
            EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
            EXPECT_TRUE(fs::exists(familyFile));
            EXPECT_TRUE(f.FlatnessRun().Saved());
            EXPECT_EQ(f.State().Fields.CurrentFileName, familyFile);
            EXPECT_TRUE(f.State().Fields.FlatnessLineMode);
            f.State().Modes.Run.Set(false);
        }
    }
}

// Before the family's run has a measured value nothing is asked, and its
// File items are greyed; one line, measured or stopped part-way, and the
// run asks on Menu and on closing, from the flatness page and the line page
// (also when the line shown is another, empty one); the family's own file
// read holds data that is saved: nothing asked.
TEST_F(FlatnessFamilySaveTest, EveryStateOfTheRunAnswersFileItemsAndQuestionsAlike) {
    TMainForm& f = Built();
    enum class TState { Empty, OneLine, PartLine, FileRead };
    const std::pair<const char*, TState> states[] = {{"empty", TState::Empty},
                                                     {"one line", TState::OneLine},
                                                     {"a line stopped part-way", TState::PartLine},
                                                     {"its file read", TState::FileRead}};
    int n = 0;
    for (const TFamilyCase& c : kFamilies) {
        for (const auto& [stateName, state] : states) {
            for (const bool linePage : {false, true}) {
                SCOPED_TRACE(std::string(c.Name) + ", " + stateName + (linePage ? ", line page" : ", flatness page"));
                Begun(f, c, state == TState::OneLine || state == TState::FileRead ? 1 : 0);
                if (state == TState::PartLine) {
                    TStraightnessRun& run = StraightnessWindow(f).Logic().Run();
                    run.CurrentCycles[1].Punkt.Add() = {0, 0.001, 0};
                    run.DataSaved = false;
                    f.FlatnessPage()->Logic().ShowFlatnessPage(true);
                }
                if (state == TState::FileRead) {
                    const std::string file = File("read" + std::to_string(++n) + "." + c.Extension);
                    dialogs_.AnswerSave(file);
                    f.MenuItem("ZapiszMenuItem")->Click();
                    dialogs_.AnswerOpen(file);
                    f.MenuItem("OtworzMenuItem")->Click();
                    ASSERT_EQ(f.State().Fields.CurrentFileName, file);
                }
                const bool data = state != TState::Empty;
                const bool asks = state == TState::OneLine || state == TState::PartLine;
                EXPECT_EQ(f.PageFace(pgFlatness).HasData(), data);
                EXPECT_EQ(f.MenuItem("ZapiszMenuItem")->GetEnabled(), data);
                EXPECT_EQ(f.MenuItem("ZapiszJakoMenuItem")->GetEnabled(), data);
                if (linePage) OnLinePage(f, 2);  // an empty line
                size_t from = dialogs_.Requests().size();
                bool canClose = true;
                if (asks) dialogs_.AnswerMessage(mrCancel);
                f.FormCloseQuery(f, canClose);
                EXPECT_EQ(canClose, !asks);
                EXPECT_EQ(BoxesSince(from).size(), asks ? 1u : 0u);
                ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
                if (linePage) {
                    // Nothing on the empty line to replace: Start and New ask nothing.
                    from = dialogs_.Requests().size();
                    dynamic_cast<TButton*>(f.FindComponent("ProstoliniowoscCyklNowyButton"))->Click();
                    EXPECT_TRUE(BoxesSince(from).empty());
                    f.PageFace(pgStraightness).StartClick();
                    EXPECT_TRUE(BoxesSince(from).empty());
                    f.PageFace(pgStraightness).StartClick();
                    f.State().Modes.Run.Set(false);
                    dynamic_cast<TButton*>(f.FindComponent("ProstoliniowoscCyklWrocButton"))->Click();
                }
                from = dialogs_.Requests().size();
                if (asks) dialogs_.AnswerMessage(mrCancel);
                f.FlatnessPage()->MapaPlaskosciMenuButton->Click();
                EXPECT_EQ(BoxesSince(from).size(), asks ? 1u : 0u);
                EXPECT_EQ(f.State().Modes.ProgramMode, asks ? pgFlatness : pgMenu);
                EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
                ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
            }
        }
    }
}

// The run's header, whatever line comes from a file: a line measured live
// and then one opened from a file of another day, operator and machine, or
// a line opened into the empty run and then one measured live. The header
// the run holds is the live line's stamp over the run's machine data (over
// the file's, when the file's line came first into the empty run), and the
// family's file and its export carry it; the file's date never comes back.
TEST_F(FlatnessFamilySaveTest, ALineOpenedFromAFileLeavesTheRunsHeader) {
    TMainForm& f = Built();
    const std::string model = std::string(QMX_PYTHON) + " '" + QMX_SOURCE_DIR + "/tests/modes/run/flatness_files.py'";
    // The straightness page's Start and Stop around the line's stations.
    const auto live = [&](int line) {
        OnLinePage(f, line);
        f.PageFace(pgStraightness).StartClick();
        StraightnessWindow(f).Logic().Run().CurrentCycles[line].Assign(Line(2));
        f.PageFace(pgStraightness).StartClick();
        ASSERT_FALSE(f.State().Modes.Run.Running());
        dynamic_cast<TButton*>(f.FindComponent("ProstoliniowoscCyklWrocButton"))->Click();
    };
    int n = 0;
    for (const TFamilyCase& c : kFamilies) {
        for (const bool liveFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.Name) + (liveFirst ? ", live line then a file's" : ", a file's then live"));
            Begun(f, c, 0);
            TNaglowekPliku& header = f.State().HeldRun().Header;
            header.TypMaszyny = "Lathe";
            header.Operator = "Kowalski";
            header.DataPomiaru = "";
            const std::string lineFile = File("day" + std::to_string(++n) + ".dt4");
            // A line of the run's optics (the map's angular, the others' their method's).
            const std::string variant = std::to_string(f.State().Modes.StraightnessMethod + 1);
            ASSERT_EQ(
                test::RunCommand(Dt4Model() + " write '" + lineFile + "' " + variant + " 0,1,2 50,3,4 100,5,6").ExitCode,
                0);
            const auto opened = [&](int line) {
                OnLinePage(f, line);
                dialogs_.AnswerOpen(lineFile);
                f.MenuItem("OtworzMenuItem")->Click();
                ASSERT_EQ(f.FlatnessRun().Lines.CurrentCycles[line].Punkt.Count(), 3);
                dynamic_cast<TButton*>(f.FindComponent("ProstoliniowoscCyklWrocButton"))->Click();
            };
            if (liveFirst) {
                live(0);
                opened(1);
            } else {
                opened(0);
                live(1);
            }
            ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
            ASSERT_EQ(f.State().Modes.ProgramMode, pgFlatness);
            EXPECT_EQ(header.TypMaszyny, liveFirst ? "Lathe" : "Mill");
            EXPECT_EQ(header.Operator, liveFirst ? "Kowalski" : "Nowak");
            EXPECT_NE(header.DataPomiaru, "2024-03-05");
            EXPECT_FALSE(header.DataPomiaru.empty());
            EXPECT_NE(header.TemperaturaPowietrza, "20.0");

            const std::string familyFile = File("run" + std::to_string(n) + "." + c.Extension);
            dialogs_.AnswerSave(familyFile);
            f.MenuItem("ZapiszMenuItem")->Click();
            ASSERT_TRUE(fs::exists(familyFile));
            EXPECT_EQ(test::RunCommand(model + " header '" + familyFile + "'").Out,
                      header.TypMaszyny + "\n" + header.Operator + "\n" + header.DataPomiaru + "\n" +
                          header.TemperaturaPowietrza + "\n");
            const std::string exportFile = File("run" + std::to_string(n) + ".txt");
            dialogs_.AnswerSave(exportFile);
            f.MenuItem("EksportMenuItem")->Click();
            std::ifstream in(exportFile);
            std::stringstream text;
            text << in.rdbuf();
            const TLanguage& lang = shell_->Language();
            EXPECT_NE(text.str().find(lang.GetLanguageText("InfoDataPom") + ": " + header.DataPomiaru + "\r\n"),
                      std::string::npos)
                << text.str();
            EXPECT_NE(text.str().find(lang.GetLanguageText("InfoOper") + ": " + header.Operator + "\r\n"),
                      std::string::npos);
            EXPECT_EQ(text.str().find("2024-03-05"), std::string::npos);
            ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
            EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
            f.FlatnessPage()->MapaPlaskosciMenuButton->Click();
            ASSERT_EQ(f.State().Modes.ProgramMode, pgMenu);
        }
    }
}

// Parallelism and squareness with line 1 measured in 3D: choosing Wollaston
// in Edit › Configuration › Straightness and Apply asks the run's own save
// question, on the flatness page and on the line page (showing line 2,
// still empty), as the page's method list does. Cancel keeps line 1 and 3D
// in force (the page's list reads 3D); No starts the run anew in Wollaston,
// still parallelism or squareness. On a map, which measures angular
// whatever is chosen, nothing is asked and the lines and the method stay.
TEST_F(FlatnessFamilySaveTest, ConfigurationMethodChangeUnderATwoLineRunAsksFirst) {
    TMainForm& f = Built(true);
    for (const TFamilyCase& c : kFamilies) {
        for (const bool linePage : {false, true}) {
            for (const int answer : {mrCancel, mrNo}) {
                if (c.PageMode == 0 && answer == mrNo) continue;
                SCOPED_TRACE(std::string(c.Name) + (linePage ? ", line page" : ", flatness page") +
                             (answer == mrNo ? ", no" : ", cancel"));
                Begun(f, c, 1);
                const uint8_t before = f.State().Modes.StraightnessMethod;
                if (linePage) OnLinePage(f, 1);
                const int page = f.State().Modes.ProgramMode;
                const size_t from = dialogs_.Requests().size();
                const bool asks = c.PageMode != 0;
                if (asks) dialogs_.AnswerMessage(answer);
                test::WhenModal<TKonfiguracjaForm>(shell_->App(), [&](TKonfiguracjaForm& d) {
                    d.ProstoliniowoscMetodaPomiarRadioGroup->UserSelect(1);  // Wollaston
                    d.ZastosujButton->UserClick();
                });
                f.MenuItem("KonfiguracjaMenuItem")->Click();
                ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
                EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
                EXPECT_EQ(BoxesSince(from), asks ? std::vector<std::string>{Question()} : std::vector<std::string>{});
                const bool goes = asks && answer == mrNo;
                EXPECT_EQ(f.FlatnessRun().Lines.CurrentCycles[0].Punkt.Count() > 0, !goes);
                EXPECT_EQ(f.State().Modes.StraightnessMethod, goes ? 1 : before);
                EXPECT_EQ(f.State().Modes.FlatnessPageMode, c.PageMode);
                EXPECT_TRUE(f.State().Fields.FlatnessLineMode);
                EXPECT_EQ(f.State().Modes.ProgramMode, goes ? pgFlatness : page);
                if (c.PageMode != 0) {
                    EXPECT_EQ(f.FlatnessPage()->MapaPlaskosciComboBox->GetItemIndex(), goes ? 0 : 1);
                }
                if (f.State().Modes.ProgramMode != pgFlatness)
                    dynamic_cast<TButton*>(f.FindComponent("ProstoliniowoscCyklWrocButton"))->Click();
                if (f.PageFace(pgFlatness).HasData() && !f.FlatnessRun().Saved()) dialogs_.AnswerMessage(mrNo);
                f.FlatnessPage()->MapaPlaskosciMenuButton->Click();
                ASSERT_EQ(f.State().Modes.ProgramMode, pgMenu);
            }
        }
    }
}

}  // namespace
}  // namespace qmx
