// One answer to "does this run hold measured data" on the positioning,
// rotary and multi-axis pages: whatever state a stopped run is in (its last
// cycle still empty after Next, Repeat or a pilgrim run stopped early, read
// from a file, points deleted, ended by the lost link), the File menu's Save, Save As, Export and
// Compensation table, the save question of Menu, New, Open and closing the
// program, and the configuration's method question and Apply's restart all
// answer alike, and a run holding a measured value is never dropped unasked.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "config/forms/configuration_dialog.h"
#include "config/forms/method_buttons.h"
#include "core/main_pages.h"
#include "core/settings.h"
#include "evaluation/mps_run.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "platform/controls/buttons.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_dispatcher.h"
#include "shell_fixture.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// Five stations, measured both ways (scale 0: forward only).
TCyklItem Cycle(double scale, int stations = 5, bool backward = true) {
    TCyklItem c;
    for (int i = 0; i < stations; ++i)
        c.Punkt.Add() = TPunktItem{50.0 * i, scale * 0.001 * (i - 2), backward ? -scale * 0.0005 * i : kNoValue};
    return c;
}

std::vector<std::vector<double>> Forward(const TCykl& cycles) {
    std::vector<std::vector<double>> out;
    for (const TCyklItem& c : cycles) {
        out.emplace_back();
        for (const TPunktItem& p : c.Punkt) out.back().push_back(p.Xa);
    }
    return out;
}

// How the run got into its state.
enum class TState {
    Empty,
    PartialFirst,
    FullThenEmpty,
    AfterNext,
    AfterRepeat,
    PilgrimEmptyLast,
    FileRead,
    FileReadPointDeleted,
    LinkLost,
};

struct TStateCase {
    const char* Name;
    TState State;
    bool HoldsValue;  // some cycle holds a measured point
    bool Saved;  // what it holds is in a file
};

const TStateCase kStates[] = {
    {"empty", TState::Empty, false, true},
    {"a stopped partial first cycle", TState::PartialFirst, true, false},
    {"a full cycle and an empty second", TState::FullThenEmpty, true, false},
    {"stopped, Next, stopped", TState::AfterNext, true, false},
    {"two cycles, Repeat, stopped", TState::AfterRepeat, true, false},
    {"a pilgrim run stopped with its last cycle empty", TState::PilgrimEmptyLast, true, false},
    {"a file read (its last cycle empty)", TState::FileRead, true, true},
    {"a file read and a point deleted", TState::FileReadPointDeleted, true, false},  // an edit unsaves
    {"the link lost during a run", TState::LinkLost, true, false},
};

enum class TQuestion { FileItems, Menu, New, Open, Close, Configuration };
const std::pair<const char*, TQuestion> kQuestions[] = {
    {"File items", TQuestion::FileItems},
    {"Menu", TQuestion::Menu},
    {"New", TQuestion::New},
    {"Open", TQuestion::Open},
    {"close", TQuestion::Close},
    {"Configuration", TQuestion::Configuration},
};

class RunHasDataTest : public test::QuietShellTest {
protected:
    RunHasDataTest() : QuietShellTest("qmx_run_has_data_") {}

    TMainForm& Built() {
        TMainForm& f = StartWindow();
        // A head connected but silent: runs start on it (none would with no link).
        shell_->Link().State.LinkConnected = true;
        shell_->Link().Acquisition.HeadReady = true;  // a head started up
        f.State().HeldRun().Header.TypMaszyny = "TX";
        // The saves ask the machine data: the recording dialogs stand in,
        // the window's own configuration dialog stays.
        IConfigurationDialogs* configuration = f.ModeDialogs().Configuration;
        f.ModeDialogs() = recordedDialogs_.All();
        f.ModeDialogs().Configuration = configuration;
        files_ = folder_->Root / "files";
        fs::create_directories(files_);
        return f;
    }

    void Click(TMainForm& f, const char* name) {
        auto* b = dynamic_cast<TButton*>(f.FindComponent(name));
        ASSERT_NE(b, nullptr) << name;
        b->Click();
    }

    // A stopped run on page 3 as the operator left it.
    void Enter(TMainForm& f, bool rotary, const TStateCase& st) {
        const uint8_t method = st.State == TState::PilgrimEmptyLast ? 1 : 0;
        shell_->Settings.LinearPositioningConfig.MetodaPomiaru = method;
        shell_->Settings.RotaryPositioningConfig.MetodaPomiaru = method;
        shell_->Settings.PositioningMethod = method;
        // The targets come from a list (Apply opens no target dialog).
        shell_->Settings.LinearPositioningConfig.Punkty = 1;
        shell_->Settings.RotaryPositioningConfig.Punkty = 1;
        f.MenuItem("PunktyListaMenuItem")->SetChecked(true);
        TMainState& s = f.State();
        s.Modes.Run.Set(false);
        s.Modes.RotaryMode.Set(rotary);
        s.Modes.RotaryRun = rotary;
        s.Modes.MPSMode = false;
        s.Modes.Positioning3D = false;
        s.Fields.CurrentFileName.clear();
        f.SetProgramMode(pgPositioning);
        s.Modes.PositioningMethod = method;
        TPositioningRun& run = f.PositioningRun();
        TCykl& cycles = run.CurrentCycles;
        cycles.Clear();
        run.DataSaved = false;
        f.PositioningWindow()->ShowButtonPage(1);
        switch (st.State) {
            case TState::Empty: run.DataSaved = true; break;
            case TState::PartialFirst: cycles.Add().Assign(Cycle(1, 3, false)); break;
            case TState::FullThenEmpty:
                cycles.Add().Assign(Cycle(1));
                cycles.Add();
                break;
            case TState::AfterNext:
                cycles.Add().Assign(Cycle(1));
                Click(f, "PozycjonowanieCyklNastepnyButton");
                f.PageFace(pgPositioning).StartClick();  // Stop
                break;
            case TState::AfterRepeat:
                cycles.Add().Assign(Cycle(1));
                cycles.Add().Assign(Cycle(2));
                Click(f, "PozycjonowanieCyklPowtorzButton");
                f.PageFace(pgPositioning).StartClick();  // Stop
                break;
            case TState::PilgrimEmptyLast:
                // Three cycles interleaved, stopped after the second visited
                // the second target.
                cycles.Add().Assign(Cycle(1, 2));
                cycles.Add().Assign(Cycle(2, 2));
                cycles.Add();
                break;
            case TState::FileRead:
            case TState::FileReadPointDeleted: {
                cycles.Add().Assign(Cycle(1));
                cycles.Add();
                const std::string file = File(std::string("read") + (rotary ? ".dt11" : ".dt2"));
                ASSERT_TRUE(f.PageFace(pgPositioning).WriteFile(file, false));
                cycles.Clear();
                ASSERT_TRUE(f.PageFace(pgPositioning).ReadFile(file, false));
                if (st.State == TState::FileReadPointDeleted) {
                    f.SetProgramMode(pgPositioningReport);
                    auto* item = dynamic_cast<TMenuItem*>(f.FindComponent("PozycjonowanieUsunOstatniPunkt"));
                    ASSERT_NE(item, nullptr);
                    item->Click();
                    ASSERT_EQ(cycles[0].Punkt.Count(), 4);
                }
                f.SetProgramMode(pgPositioning);
                f.PositioningWindow()->ShowButtonPage(1);
                break;
            }
            case TState::LinkLost:
                // Measuring its first cycle when the acquisition ends the
                // run on the lost link; the window hears the loss and tells.
                cycles.Add().Assign(Cycle(1, 3, false));
                s.Modes.Run.Set(true);
                f.PositioningWindow()->ShowButtonPage(0);
                ASSERT_TRUE(s.Modes.Run.Cut());
                dialogs_.AnswerMessage(mrOk);
                ASSERT_TRUE(f.FinishRunOnLinkLoss());
                ASSERT_EQ(dialogs_.Requests().back().Text, Text("ErrUtrataPolaczeniaPomiar"));
                ASSERT_EQ(f.PositioningWindow()->ButtonPage(), 1);
                break;
        }
        ASSERT_FALSE(s.Modes.Run.Running());
        ASSERT_EQ(run.DataSaved, st.Saved);
        if (st.State != TState::Empty && st.State != TState::PartialFirst && st.State != TState::LinkLost) {
            // The state the case names: the last cycle begun and empty.
            ASSERT_GE(cycles.Count(), 2);
            ASSERT_EQ(cycles[cycles.Count() - 1].Punkt.Count(), 0);
        }
        f.UpdateMenus();
    }

    std::vector<std::string> BoxesSince(size_t from) const {
        std::vector<std::string> boxes;
        for (size_t i = from; i < dialogs_.Requests().size(); ++i)
            if (dialogs_.Requests()[i].Kind == TDialogKind::MessageBox) boxes.push_back(dialogs_.Requests()[i].Text);
        return boxes;
    }
    std::string Text(const char* key) const { return shell_->Language().GetLanguageText(key); }
    std::string File(const std::string& name) const { return (files_ / name).string(); }

    fs::path files_;
};

TEST_F(RunHasDataTest, EveryQuestionOnAPositioningOrRotaryRunAnswersAlikeAndNoMeasuredValueGoesUnasked) {
    TMainForm& f = Built();
    int n = 0;
    for (const bool rotary : {false, true})
        for (const TStateCase& st : kStates)
            for (const auto& [questionName, question] : kQuestions) {
                SCOPED_TRACE(std::string(rotary ? "rotary, " : "positioning, ") + st.Name + ", " + questionName);
                Enter(f, rotary, st);
                if (HasFatalFailure()) return;
                const auto measured = Forward(f.PositioningRun().CurrentCycles);
                const bool asksToSave = st.HoldsValue && !st.Saved;
                const size_t requestsBefore = dialogs_.Requests().size();
                std::vector<std::string> expected;
                // Kept: still on the page with every value measured.
                bool kept = true;

                switch (question) {
                    case TQuestion::FileItems: {
                        for (int page : {pgPositioning, pgPositioningReport, pgPositioningTable})
                            EXPECT_EQ(f.PageFace(page).HasData(), st.HoldsValue) << page;
                        for (const char* item :
                             {"ZapiszMenuItem", "ZapiszJakoMenuItem", "EksportMenuItem", "TabelaKompensacjiMenuItem"})
                            // A rotary run has no compensation table, data or none.
                            EXPECT_EQ(f.MenuItem(item)->GetEnabled(),
                                      st.HoldsValue && !(rotary && std::string(item) == "TabelaKompensacjiMenuItem"))
                                << item;
                        if (!st.HoldsValue) break;
                        // File › Save writes every cycle; the file reads back
                        // with the same values.
                        const std::string file = File("save" + std::to_string(++n) + (rotary ? ".dt11" : ".dt2"));
                        dialogs_.AnswerSave(file);
                        f.MenuItem("ZapiszMenuItem")->Click();
                        EXPECT_TRUE(fs::exists(file));
                        EXPECT_TRUE(f.PositioningRun().DataSaved);
                        f.PositioningRun().CurrentCycles.Clear();
                        EXPECT_TRUE(f.PageFace(pgPositioning).ReadFile(file, false));
                        break;
                    }
                    case TQuestion::Menu:
                    case TQuestion::New:
                    case TQuestion::Open:
                    case TQuestion::Close: {
                        // Asked, the operator cancels: the run stays.
                        if (asksToSave) {
                            dialogs_.AnswerMessage(mrCancel);
                            expected.push_back(Text("InfoPomNieZap"));
                        } else if (question == TQuestion::Open) {
                            dialogs_.AnswerOpen(std::nullopt);
                        }
                        bool canClose = false;
                        if (question == TQuestion::Menu) Click(f, "PozycjonowanieCyklMenuButton");
                        if (question == TQuestion::New) Click(f, "PozycjonowanieCyklNowyButton");
                        if (question == TQuestion::Open) f.OtworzMenuItemClick(nullptr);
                        if (question == TQuestion::Close) f.FormCloseQuery(f, canClose);
                        if (question == TQuestion::Close) EXPECT_EQ(canClose, !asksToSave);
                        kept = asksToSave || question == TQuestion::Open || question == TQuestion::Close;
                        break;
                    }
                    case TQuestion::Configuration: {
                        // Another method: its buttons ask over a run holding
                        // data; Apply then starts the linear page anew (the
                        // rotary run keeps its own method) after the page's
                        // save question, which is cancelled.
                        const uint8_t before = f.State().Modes.PositioningMethod;
                        if (st.HoldsValue) {
                            dialogs_.AnswerMessage(mrYes);
                            expected.push_back(Text("InfoZmianMetPoz"));
                        }
                        if (!rotary && asksToSave) {
                            dialogs_.AnswerMessage(mrCancel);
                            expected.push_back(Text("InfoPomNieZap"));
                        }
                        test::WhenModal<TKonfiguracjaForm>(shell_->App(), [&](TKonfiguracjaForm& d) {
                            d.PozycjonowanieMetodaPomiaruButtons->UserSelect(before == 1 ? 2 : 1);
                            d.ZastosujButton->UserClick();
                        });
                        f.MenuItem("KonfiguracjaMenuItem")->Click();
                        kept = rotary || asksToSave;
                        EXPECT_EQ(f.State().Modes.PositioningMethod == before, kept);
                        break;
                    }
                }
                EXPECT_EQ(BoxesSince(requestsBefore), expected);
                ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
                // An answer left over would answer the next case's question.
                ASSERT_EQ(dialogs_.PendingAnswers(), 0u);
                if (kept) {
                    EXPECT_EQ(Forward(f.PositioningRun().CurrentCycles), measured);
                    EXPECT_EQ(f.PageFace(pgPositioning).HasData(), st.HoldsValue);
                }
                // Every value measured and not saved is either kept or was asked for.
                if (!kept) EXPECT_FALSE(asksToSave);
            }
}

// On the multi-axis page: the axis run stopped with its next cycle begun
// and empty comes back with its measured cycle when the positioning page is
// left with Back; the MPS page then holds it and asks before it is dropped
// by Menu or by closing the program. An axis run holding nothing brings
// nothing back.
TEST_F(RunHasDataTest, AnMpsAxisRunWithAnEmptyLastCycleComesBackMeasuredAndIsAskedFor) {
    TMainForm& f = Built();
    struct TAxisCase {
        const char* Name;
        bool Measured;
    };
    for (const TAxisCase& c : {TAxisCase{"a cycle, the next begun", true}, TAxisCase{"nothing measured", false}}) {
        SCOPED_TRACE(c.Name);
        TMainState& s = f.State();
        s.Modes.Run.Set(false);
        s.Modes.RotaryMode.Set(false);
        s.Modes.RotaryRun = false;
        s.Modes.MPSMode = true;
        s.Modes.PositioningMethod = 0;
        TMPSRun& mps = f.MPSRun();
        mps.ClearMPSAxis(-1);
        mps.MPSAxis = 1;
        mps.DataSaved = true;
        f.SetProgramMode(pgMPS);
        s.Modes.Positioning3D = true;

        TCykl& cycles = f.PositioningRun().CurrentCycles;
        cycles.Clear();
        if (c.Measured) {
            TCyklItem& measured = cycles.Add();
            measured.Assign(Cycle(1));
            measured.Punkt_X.Assign(Cycle(0.5).Punkt);
            measured.Punkt_Y.Assign(Cycle(0.25).Punkt);
        }
        cycles.Add();
        f.PositioningRun().DataSaved = !c.Measured;
        f.SetProgramMode(pgPositioning);
        f.PositioningWindow()->ShowButtonPage(1);
        const size_t requestsBefore = dialogs_.Requests().size();
        Click(f, "PozycjonowanieCyklMenuButton");  // "Back"
        EXPECT_EQ(f.State().Modes.ProgramMode, pgMPS);
        EXPECT_EQ(mps.MPSHasData(1), c.Measured);
        EXPECT_EQ(mps.AxesWithData(), c.Measured ? 1 : 0);
        EXPECT_EQ(mps.DataSaved, !c.Measured);
        // The measured cycle alone: a begun, empty one would count in the means.
        EXPECT_EQ(mps.Axis(1).Count(), c.Measured ? 1 : 0);
        if (c.Measured) EXPECT_EQ(Forward(mps.Axis(1)), std::vector<std::vector<double>>{Forward(cycles)[0]});

        // Closing the program, then Menu: asked (the set is partly measured),
        // the operator says No and the axis stays.
        const std::vector<std::string> asked =
            c.Measured ? std::vector<std::string>{Text("InfoAplTrakPom")} : std::vector<std::string>{};
        if (c.Measured) dialogs_.AnswerMessage(mrNo);
        bool canClose = false;
        f.FormCloseQuery(f, canClose);
        EXPECT_EQ(canClose, !c.Measured);
        if (c.Measured) dialogs_.AnswerMessage(mrNo);
        Click(f, "MPSMenuButton");
        std::vector<std::string> expected = asked;
        expected.insert(expected.end(), asked.begin(), asked.end());
        EXPECT_EQ(BoxesSince(requestsBefore), expected);
        ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
        ASSERT_EQ(dialogs_.PendingAnswers(), 0u);
        EXPECT_EQ(f.State().Modes.ProgramMode == pgMPS, c.Measured);
        EXPECT_EQ(mps.MPSHasData(1), c.Measured);
    }
}

}  // namespace
}  // namespace qmx
