// The compensation-table dialog offscreen: what the window adds to the
// tables (the tables themselves are checked in tests/exports): the memo and
// buttons follow the build, saving asks and writes what the memo holds, a
// failed save says so and keeps the dialog, the report gets the memo, the
// close resets the measuring bar.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/language.h"
#include "exports/recording_compensation_report.h"
#include "exports/forms/compensation_form.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"
#include "test_util/numeric_field_sweep.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// The tests open the real dialog over a source of points they can set, work its controls and read
// back the memo, the shared state and the requests that reached the scripted dialogs and the
// recording report. Opening the dialog builds the table, so a test that looks at the table sets
// its points first. Answers to message and file dialogs are queued before the click that raises
// them. The last tests run the dialog modally, with their steps posted to the dispatcher in
// advance.
class TPointsSource : public ICompensationSource {
public:
    TPunkt Mean;
    TCykl Cycles;
    TNaglowekPliku Header;
    TUnitSettings UnitSettings;
    TFormatSettings Dates;
    const TPunkt& MeanPoints() const override { return Mean; }
    const TCykl& CurrentCycles() const override { return Cycles; }
    bool BackwardMeasured() const override { return true; }
    const TNaglowekPliku& CurrentHeader() const override { return Header; }
    bool RotaryAxis() const override { return false; }
    double ExpansionCoefficient() const override { return 11.7e-6; }
    const TUnitSettings& Units() const override { return UnitSettings; }
    // Each table built asks for the file's name once.
    std::string OpenedFileName() const override {
        ++Builds;
        return "run.pos";
    }
    // Mutable because the name is asked through a const method, which still has to count.
    mutable int Builds = 0;
    // A fixed moment keeps whatever is dated in a table the same from run to run.
    TDateTime Now() const override { return EncodeDate(2026, 12, 13); }
    const TFormatSettings& DateFormat() const override { return Dates; }

    // Replaces the means and the cycles together so that they describe the same points. The
    // deviations grow with the index, so point 2 has Xa 0.002 and Xr 0.004; the single cycle
    // receives positions only.
    void Set(const std::vector<double>& positions) {
        Mean.Clear();
        Cycles.Clear();
        TPunkt& first = Cycles.Add().Punkt;
        for (size_t i = 0; i < positions.size(); ++i) {
            TPunktItem& p = Mean.Add();
            p.Dystans = positions[i];
            p.Xa = 0.001 * static_cast<double>(i);
            p.Xr = 0.002 * static_cast<double>(i);
            first.Add().Dystans = positions[i];
        }
    }
};

// As a base class of the fixture it is constructed before the fixture's members, so the GUI
// session exists by the time app_ is created.
struct TGuiFirst {
    TGuiFirst() { test::EnsureGuiSession(); }
};

class CompensationFormTest : public ::testing::Test, private TGuiFirst {
protected:
    // The strings come from the language files in the source tree, so a changed wording there also
    // changes the texts expected below.
    CompensationFormTest() : language_(std::string(QMX_SOURCE_DIR) + "/data/Languages/") {
        language_.LanguageId = "en";
        language_.LoadLanguageStrings("en");
    }

    // The context is held by the fixture so that it outlives the form a test receives. Each call
    // replaces it, so an earlier form must be destroyed before the next one is opened.
    std::unique_ptr<TTabelaKompensacjiForm> Open() {
        context_ = std::make_unique<TCompensationFormContext>(TCompensationFormContext{
            language_, dialogs_, source_, state_, report_, "/data/pos", [this] { ++closed_; }});
        return std::make_unique<TTabelaKompensacjiForm>(&app_, *context_);
    }
    // Reads the control itself, so lines a test has added to the memo are included.
    static std::vector<std::string> MemoLines(TTabelaKompensacjiForm& f) {
        std::vector<std::string> lines;
        for (int i = 0; i < f.TabelaKompensacjiMemo->Lines().Count(); ++i)
            lines.push_back(f.TabelaKompensacjiMemo->Lines().Get(i));
        return lines;
    }

    // Declared before app_, which is given its address.
    TScriptedDialogs dialogs_;
    TApplication app_{&dialogs_};
    TLanguage language_;
    TPointsSource source_;
    TCompensationState state_;
    TRecordingCompensationReport report_;
    int closed_ = 0;
    std::unique_ptr<TCompensationFormContext> context_;
};

TEST_F(CompensationFormTest, OpensOnTheFirstFormatInMicrometresAndFollowsTheFormatList) {
    source_.Set({0, 10, 20, 30});
    auto f = Open();
    EXPECT_EQ(f->ParametryFormatComboBox->GetItemIndex(), 0);
    EXPECT_EQ(state_.CompensationErrorUnit, kErrorUnitMicrometre);
    EXPECT_EQ(state_.CompensationLayoutFormat, 0);
    // The expected lines are built from the form's own options, so this checks that the memo shows
    // the table for the current choices, not what the table should contain.
    EXPECT_EQ(MemoLines(*f), BuildCompensationTable(source_, f->Options()).Lines);
    EXPECT_TRUE(f->ZapisButton->GetEnabled());
    EXPECT_FALSE(f->ParametryPunktBazowyComboBox->GetVisible());

    f->ParametryFormatComboBox->UserSelect(2);  // SIEMENS
    EXPECT_TRUE(f->ParametryPunktBazowyComboBox->GetVisible());
    // One base point for each of the four mean points.
    EXPECT_EQ(f->ParametryPunktBazowyComboBox->Items().Count(), 4);
    EXPECT_EQ(f->ParametryPunktBazowyComboBox->GetItemIndex(), 0);
    EXPECT_TRUE(f->SiemensTypComboBox->GetVisible());
    EXPECT_EQ(f->ParametryOsComboBox->Items().Get(0), "AX1");
    EXPECT_EQ(MemoLines(*f).front(), "%_N_AX1_EEC_INI");
    f->SiemensTypComboBox->UserSelect(0);  // 808/828
    EXPECT_EQ(MemoLines(*f).back(), "M17");
    // A find that may match only at position 0 is a test for a prefix; the value after the equals
    // sign is left open.
    EXPECT_EQ(MemoLines(*f).front().rfind("N32450 $MA_BACKLASH[0,AX1]=", 0), 0u);
    f->ParametryFormatComboBox->UserSelect(4);  // Fanuc
    EXPECT_FALSE(f->SiemensTypComboBox->GetVisible());
    EXPECT_EQ(f->ParametryOsComboBox->Items().Count(), 8);
    EXPECT_EQ(MemoLines(*f).front(), "G10L50;");
}

// A long run's table is built and put into the memo once when the dialog
// opens, not once for the error unit chosen and again for the layout; the
// base points (one a point) are listed once their list is shown.
TEST_F(CompensationFormTest, OpeningBuildsTheTableOnce) {
    source_.Set({0, 10, 20, 30});
    auto f = Open();
    EXPECT_EQ(source_.Builds, 1);
    EXPECT_EQ(f->ParametryPunktBazowyComboBox->Items().Count(), 0);
    EXPECT_EQ(MemoLines(*f), BuildCompensationTable(source_, f->Options()).Lines);
    // The comparison above builds a table from the same source and so raises the count itself.
    // Resetting it here leaves only the build caused by the click.
    source_.Builds = 0;
    f->ErrorUnitRadioGroup->UserSelect(1);  // the operator's choice builds again
    EXPECT_EQ(state_.CompensationErrorUnit, kErrorUnitMm);
    EXPECT_EQ(source_.Builds, 1);
    EXPECT_EQ(MemoLines(*f), BuildCompensationTable(source_, f->Options()).Lines);
}

TEST_F(CompensationFormTest, WithoutATableTheMemoIsEmptyTheButtonsAreOffAndTheLabelSaysWhy) {
    source_.Set({0});  // one point: enough for Absolute, not for SIEMENS
    auto f = Open();
    EXPECT_TRUE(f->ZapisButton->GetEnabled());
    f->ParametryFormatComboBox->UserSelect(2);
    EXPECT_EQ(f->TabelaKompensacjiMemo->Lines().Count(), 0);
    for (TButton* b : {f->ZapisButton, f->PodgladButton, f->DrukujButton}) EXPECT_FALSE(b->GetEnabled());
    // The problem is compared by its key, which does not depend on the language; the wording is
    // checked in the next test.
    EXPECT_EQ(f->Table().Problem.Key, "ErrTabKompDwaPunkty");
    EXPECT_FALSE(f->StatusLabel->GetCaption().empty());
    EXPECT_TRUE(dialogs_.Requests().empty()) << "no message box on a rebuild";
}

// The dialog's own messages come from the language files: the problem in
// the status label, the uneven-step warning there and in the save question.
TEST_F(CompensationFormTest, ProblemAndStepMessagesAreInTheChosenLanguage) {
    struct Case {
        const char* language;
        const char* twoPoints;
        const char* step;
        const char* question;
    };
    const Case cases[] = {
        {"en", "This format needs at least two mean points.",
         "The target positions are not evenly spaced: interval 2 differs from the step of 10.0000 mm.",
         "Save the table anyway?"},
        {"pl", "Ten format wymaga co najmniej dwóch punktów średnich.",
         "Pozycje docelowe nie są rozmieszczone równomiernie: odstęp 2 różni się od kroku 10.0000 mm.",
         "Zapisać tabelę mimo to?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The language is switched before the dialog opens, on the object all dialogs of this
        // fixture share.
        language_.LanguageId = c.language;
        source_.Set({0});
        auto f = Open();
        f->ParametryFormatComboBox->UserSelect(2);  // SIEMENS needs two points
        EXPECT_EQ(f->StatusLabel->GetCaption(), c.twoPoints);

        // In a plain assignment Open would replace context_ while the old form was still alive, so
        // the form is destroyed first.
        f.reset();
        // The intervals are 10, 15 and 5 mm. Counted from 1, the second is the first to differ
        // from the step of 10 mm, as the message says.
        source_.Set({0, 10, 25, 30});
        f = Open();
        f->ParametryFormatComboBox->UserSelect(4);  // Fanuc
        EXPECT_EQ(f->StatusLabel->GetCaption(), c.step);
        // The answer No ends the save at the question, so no file dialog has to be scripted.
        dialogs_.AnswerMessage(mrNo);
        f->ZapisButton->Click();
        ASSERT_FALSE(dialogs_.Requests().empty());
        EXPECT_EQ(dialogs_.Requests().back().Text, std::string(c.step) + "\n" + c.question);
    }
    EXPECT_TRUE(dialogs_.Failures().empty());
}

TEST_F(CompensationFormTest, SavingWritesTheMemoAsItStandsAfterTheStepQuestion) {
    source_.Set({0, 10, 25, 30});
    source_.Header.TypMaszyny = "Frez";
    source_.Header.NumerSeryjny = "12/3";
    source_.Header.Os = "X";
    auto f = Open();
    f->ParametryFormatComboBox->UserSelect(2);
    ASSERT_FALSE(f->Table().StepWarning.Empty());
    EXPECT_FALSE(f->StatusLabel->GetCaption().empty());

    // Requests pile up over the whole test, so the later checks count from here.
    const size_t before = dialogs_.Requests().size();
    dialogs_.AnswerMessage(mrNo);
    f->ZapisButton->Click();
    ASSERT_EQ(dialogs_.Requests().size(), before + 1) << "No: no save dialog";

    const fs::path dir = fs::temp_directory_path() / "qmx_compform_save";
    // Starting from an empty folder means that the bytes read below can only come from this save.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "t.txt";
    // Added after the table was built, so it reaches the file only if the memo is saved and not
    // the table.
    f->TabelaKompensacjiMemo->Lines().Add("; edited \u00B5");
    // The answers are given in the order of asking: the step question first, then the file dialog.
    dialogs_.AnswerMessage(mrYes).AnswerSave(file.string());
    f->ZapisButton->Click();
    // One question from the refused save, then a question and a file dialog from this one.
    ASSERT_EQ(dialogs_.Requests().size(), before + 3);
    const TFileDialogOptions& o = dialogs_.Requests().back().File;
    EXPECT_EQ(o.Title, "Compensation tables");
    EXPECT_EQ(o.Filter, "Compensation tables (*.txt)|*.txt|All files (*.*)|*.*");
    EXPECT_EQ(o.InitialDir, "/data/pos");
    EXPECT_EQ(o.DefaultExt, "txt");
    // The machine type, serial number and axis are joined, and the slash of 12/3 becomes an
    // underscore because it would separate folders in a path.
    EXPECT_EQ(o.FileName, "Compensation_Frez12_3X");
    EXPECT_TRUE(o.OverwritePrompt);
    EXPECT_TRUE(o.CreatePrompt);
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), CompensationFileBytes(MemoLines(*f)));
    // The micro sign is written as the single byte B5, where UTF-8 would have C2 B5, and lines end
    // in CR LF. The file is read in binary mode so that these bytes arrive unchanged.
    EXPECT_NE(bytes.str().find("; edited \xB5\r\n"), std::string::npos);
    EXPECT_TRUE(dialogs_.Failures().empty());
}

TEST_F(CompensationFormTest, AFailedSaveSaysSoAndTheDialogStays) {
    source_.Set({0, 10});
    auto f = Open();
    // Two points make a single interval, which cannot be uneven, so no step question comes first.
    // The folder does not exist, so the write fails and the error box takes the second answer.
    dialogs_.AnswerSave(std::string("/nonexistent-folder/qmx/t.txt")).AnswerMessage(mrOk);
    f->ZapisButton->Click();
    const auto& r = dialogs_.Requests().back();
    EXPECT_EQ(r.Kind, TDialogKind::MessageBox);
    EXPECT_EQ(r.Text, "Error while writing the data file!");
    EXPECT_EQ(r.Caption, "Error");
    EXPECT_EQ(r.Icon, TMsgIcon::Error);
    EXPECT_EQ(closed_, 0);
    EXPECT_TRUE(dialogs_.Failures().empty());
}

// A table the report could not print or preview is said, as every table.
TEST_F(CompensationFormTest, ATableNotPrintedIsSaid) {
    source_.Set({0, 10, 20});
    auto f = Open();
    // Makes the recording report answer that it failed, for the preview and for the print alike.
    report_.Result = false;
    for (TButton* b : {f->PodgladButton, f->DrukujButton}) {
        SCOPED_TRACE(b->GetName());
        dialogs_.AnswerMessage(mrOk);
        b->Click();
        ASSERT_FALSE(dialogs_.Requests().empty());
        EXPECT_EQ(dialogs_.Requests().back().Text, "The table could not be printed!");
        EXPECT_EQ(dialogs_.Requests().back().Icon, TMsgIcon::Error);
    }
    // A failed print must not leave the button off, or the operator could not try again.
    EXPECT_TRUE(f->DrukujButton->GetEnabled());
    EXPECT_TRUE(dialogs_.Failures().empty());
}

TEST_F(CompensationFormTest, ReportGetsTheMemoWithPrintOffMeanwhileAndCloseResetsTheBar) {
    source_.Set({0, 10, 20});
    auto f = Open();
    f->TabelaKompensacjiMemo->Lines().Add("edited");
    std::vector<bool> printEnabled;
    // Runs while the report is being called, which is the only moment to see the print button
    // switched off; after the click it is on again.
    report_.OnCall = [&] { printEnabled.push_back(f->DrukujButton->GetEnabled()); };
    f->PodgladButton->Click();
    f->DrukujButton->Click();
    ASSERT_EQ(report_.Calls.size(), 2u);
    EXPECT_TRUE(report_.Calls[0].Preview);
    EXPECT_FALSE(report_.Calls[1].Preview);
    // The added line shows that the report receives the memo as edited and not the table as built.
    EXPECT_EQ(report_.Calls[1].Lines.back(), "edited");
    EXPECT_EQ(printEnabled, (std::vector<bool>{false, false}));
    EXPECT_TRUE(f->DrukujButton->GetEnabled());
    f->Close();
    EXPECT_EQ(closed_, 1);
}

// The main window's compensation family: the dialog shown modally over its
// source with the folder of the moment; each showing starts on the first
// format and error unit; closing answers true and tells the window.
TEST_F(CompensationFormTest, TheFamilyShowsTheDialogModallyAndTellsTheWindowWhenItCloses) {
    source_.Set({0, 10, 20});
    std::string folder = "/data/first";
    TCompensationDialogs family(TCompensationDialogsContext{&app_, language_, dialogs_, source_,
                                                            [&folder] { return folder; }, [this] { ++closed_; }});
    TRecordingCompensationReport report;
    family.SetCompensationReport(&report);
    ICompensationDialogs& window = family;
    // Showing the dialog blocks until it is closed, so the steps are posted beforehand and run
    // inside its modal loop. There the dialog is found among the open forms by its type and modal
    // state. The function is captured by copy because the parameter is gone by the time it runs.
    const auto whenModal = [this](std::function<void(TTabelaKompensacjiForm&)> fn) {
        app_.Dispatcher().Post([this, fn] {
            for (int i = 0; i < app_.Screen().FormCount(); ++i)
                if (auto* f = dynamic_cast<TTabelaKompensacjiForm*>(app_.Screen().Forms(i)); f && f->Modal()) {
                    fn(*f);
                    return;
                }
            ADD_FAILURE() << "no modal dialog";
        });
    };
    std::vector<std::string> shown;
    whenModal([&](TTabelaKompensacjiForm& f) {
        // Copied before the format changes, so these are the lines the dialog opened with.
        shown = MemoLines(f);
        f.ParametryFormatComboBox->UserSelect(4);  // Fanuc
        f.ErrorUnitRadioGroup->SetItemIndex(1);
        f.ErrorUnitRadioGroupClick(*f.ErrorUnitRadioGroup);
        f.PodgladButton->UserClick();
        // Ends the modal loop; without it the call that shows the dialog would not return.
        f.ZamknijButton->UserClick();
    });
    EXPECT_TRUE(window.ShowCompensationTableDialog());
    EXPECT_EQ(closed_, 1);
    ASSERT_FALSE(shown.empty());
    // The header holds no axis here, so nothing stands between the dash and "-Axis".
    EXPECT_EQ(shown.front(), "Qmx50 Linear Error Plot - -Axis");
    // The choice is still in the state after closing. The second showing below has to put it back
    // to micrometres.
    EXPECT_EQ(family.CompensationState().CompensationErrorUnit, kErrorUnitMm);
    ASSERT_EQ(report.Calls.size(), 1u);
    EXPECT_TRUE(report.Calls[0].Preview);

    // Saving starts in the folder of the moment.
    folder = "/data/second";
    std::string initialDir;
    // No list entry has this index, so the check below also shows that the posted steps ran.
    int format = -1;
    whenModal([&](TTabelaKompensacjiForm& f) {
        format = f.ParametryFormatComboBox->GetItemIndex();
        // An empty answer cancels the file dialog; the request is recorded all the same, with the
        // folder it would have started in.
        dialogs_.AnswerSave(std::nullopt);
        f.ZapisButton->UserClick();
        initialDir = dialogs_.Requests().back().File.InitialDir;
        f.ZamknijButton->UserClick();
    });
    EXPECT_TRUE(window.ShowCompensationTableDialog());
    EXPECT_EQ(format, 0);
    EXPECT_EQ(family.CompensationState().CompensationErrorUnit, kErrorUnitMicrometre);
    EXPECT_EQ(initialDir, "/data/second");
    EXPECT_EQ(closed_, 2);
    EXPECT_TRUE(dialogs_.Failures().empty());
}

// The dialog's one closing button answers Enter and Esc from its choices.
TEST_F(CompensationFormTest, EnterAndEscClose) {
    source_.Set({0, 10, 20});
    for (uint16_t key : {vk::Return, vk::Escape}) {
        SCOPED_TRACE(key);
        auto form = Open();
        TTabelaKompensacjiForm& f = *form;
        // Starts as true so that the check fails if the posted step never runs.
        bool open = true;
        app_.Dispatcher().Post([&] {
            // The key goes to the format list and not to the button, since it has to work wherever
            // the focus is among the choices.
            test_input::SendKey(*f.ParametryFormatComboBox, key);
            open = f.GetModalResult() == mrNone;
            // If the key did not close the dialog, this does, so the test fails instead of hanging
            // in the modal loop.
            if (open) f.SetModalResult(mrAbort);
        });
        f.ShowModal();
        EXPECT_FALSE(open);
    }
}

// The sweep over the dialog's numeric field (the base point): letters,
// nothing, huge and huge negative are refused with the field's message.
TEST_F(CompensationFormTest, EveryFieldRefusesWhatLiesOutsideItsRange) {
    // No points are set: the field has to refuse bad input even when there is no table.
    auto f = Open();
    // The count shows that the sweep did find the field; a sweep over nothing would otherwise pass
    // unnoticed. A further numeric field in the dialog changes this number.
    EXPECT_EQ(test::SweepNumericFields(*f, dialogs_).size(), 1u);
    EXPECT_TRUE(dialogs_.Failures().empty());
}

}  // namespace
}  // namespace qmx
