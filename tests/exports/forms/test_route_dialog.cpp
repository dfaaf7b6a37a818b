// The route dialog offscreen: opened through the main window's dialog
// interface, the program for its controls in the memo, the move-away default
// only on a method change, the dialect's controls, saving under a legal
// program name, the listing's preview and print, the reset of the measuring
// bar on close. The program itself is the generator's (tested there).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/controls/real_spin_edit.h"
#include "core/language.h"
#include "core/mode_dialogs.h"
#include "exports/forms/route_dialog.h"
#include "exports/route_program.h"
#include "exports/recording_route_report.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"
#include "test_util/nested_loop_dialogs.h"
#include "test_util/numeric_field_sweep.h"
#include "test_util/refused_close_cases.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

struct TGuiFirstRouteDialog {
    TGuiFirstRouteDialog() { test::EnsureGuiSession(); }
};

class RouteDialogTest : public ::testing::Test, private TGuiFirstRouteDialog {
protected:
    RouteDialogTest()
        : dir_(std::filesystem::temp_directory_path() /
               ("qmx_route_dialog_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          language_(std::string(QMX_SOURCE_DIR) + "/data/Languages/") {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        language_.LanguageId = "en";
        language_.LoadLanguageStrings("en");
        fields_.ModeFolders[0] = dir_.string() + "/";
    }
    ~RouteDialogTest() override {
        form_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TRouteDialogContext Context() {
        return TRouteDialogContext{app_,    language_, dialogs_,
                                   fields_, report_,   [this] { return fields_.ModeFolders[0]; }};
    }
    TGcodesForm& Form() {
        if (!form_) {
            context_ = std::make_unique<TRouteDialogContext>(Context());
            form_.reset(new TGcodesForm(&app_, *context_));
            form_->DoCreate();
        }
        return *form_;
    }
    std::vector<std::string> Memo() { return Form().MemoLines(); }
    std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    template <class F>
    void WhenModal(std::function<void(F&)> fn, int tries = 2000) {
        test::WhenModal<F>(app_, std::move(fn), tries);
    }

    std::filesystem::path dir_;
    TScriptedDialogs dialogs_;
    TApplication app_{&dialogs_};
    TLanguage language_;
    TMainFields fields_;
    TRecordingRouteReport report_;
    std::unique_ptr<TRouteDialogContext> context_;
    std::unique_ptr<TGcodesForm> form_;
};

// The main window's route family opens the dialog modally with the
// defaults' program; closing answers true and resets the measuring bar.
TEST_F(RouteDialogTest, OpensThroughTheDialogInterfaceAndClosesWithTheBarReset) {
    TRouteDialogs dialogs(Context());
    IRouteDialogs& shell = dialogs;
    std::vector<std::string> shown;
    WhenModal<TGcodesForm>([&shown](TGcodesForm& f) {
        shown = f.MemoLines();
        f.ZamknijButton->UserClick();
    });
    EXPECT_TRUE(shell.ShowGcodesForm());
    ASSERT_GE(shown.size(), 8u);
    EXPECT_EQ(shown[4], "G90 G01 X0 F100");
    EXPECT_EQ(shown.back(), "%");
    EXPECT_TRUE(fields_.MeasuringBarReset);
}

// Enter in a parameter takes the value into the program and leaves the
// dialog up; Esc closes it from a parameter or the program.
TEST_F(RouteDialogTest, EnterTakesTheParameterAndEscCloses) {
    TRouteDialogs dialogs(Context());
    const struct {
        const char* what;
        bool inMemo;
        uint16_t key;
        bool stays;
    } cases[] = {
        {"Enter in a parameter", false, vk::Return, true},
        {"Esc in a parameter", false, vk::Escape, false},
        {"Esc in the program", true, vk::Escape, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool open = false;
        std::string stepLine;
        WhenModal<TGcodesForm>([&](TGcodesForm& f) {
            TWinControl& focus = c.inMemo ? static_cast<TWinControl&>(*f.TabelaProgramuMemo)
                                          : static_cast<TWinControl&>(*f.ParametryKrokRealSpinEdit);
            if (!c.inMemo) {
                f.ParametryKrokRealSpinEdit->SelectAll();
                for (char ch : std::string("20")) test_input::SendKey(focus, static_cast<uint16_t>(ch), {}, ch);
            }
            test_input::SendKey(focus, c.key);
            open = f.Modal() && f.GetModalResult() == mrNone;
            const std::vector<std::string> memo = f.MemoLines();
            if (memo.size() > 11) stepLine = memo[11];
            if (open) f.SetModalResult(mrAbort);
        });
        EXPECT_TRUE(dialogs.ShowGcodesForm());
        EXPECT_EQ(open, c.stays);
        if (!c.inMemo) EXPECT_EQ(stepLine, "X20");
    }
}

// A typed move-away distance stays through other changes and takes its
// default only when the method changes; the one-way box is the linear
// method's alone.
TEST_F(RouteDialogTest, MoveAwayKeptUntilTheMethodChanges) {
    TGcodesForm& f = Form();
    EXPECT_EQ(f.ParametryOdjazdRealSpinEdit->GetValue(), 1);
    f.ParametryOdjazdRealSpinEdit->SetValue(5);
    EXPECT_EQ(Memo().at(7), "X-5");
    f.ParametryKrokRealSpinEdit->SetValue(20);
    f.ParametryIloscCykliRealSpinEdit->SetValue(3);
    EXPECT_EQ(f.ParametryOdjazdRealSpinEdit->GetValue(), 5);
    EXPECT_EQ(Memo().at(7), "X-5");
    EXPECT_EQ(Memo().at(11), "X20");

    f.ParametryRuchJednostronnyCheckBox->SetChecked(true);
    f.ParametryMetodaPomiaruComboBox->UserSelect(3);
    EXPECT_EQ(f.ParametryOdjazdRealSpinEdit->GetValue(), 2);
    EXPECT_FALSE(f.ParametryRuchJednostronnyCheckBox->GetChecked());
    EXPECT_FALSE(f.ParametryRuchJednostronnyCheckBox->GetEnabled());
    EXPECT_EQ(Memo().at(7), "X-2");
    f.ParametryMetodaPomiaruComboBox->UserSelect(0);
    EXPECT_EQ(f.ParametryOdjazdRealSpinEdit->GetValue(), 1);
    EXPECT_TRUE(f.ParametryRuchJednostronnyCheckBox->GetEnabled());
}

// The conversational dialect disables what it does not write (base point,
// coordinate system, feed) and shows its program; ISO enables them again.
TEST_F(RouteDialogTest, DialectSwitchesItsControlsAndProgram) {
    TGcodesForm& f = Form();
    f.ParametryRuchOsComboBox->UserSelect(2);
    EXPECT_EQ(f.ParametryPunktBazowyLabel_2->GetCaption(), "Z");
    f.ParametryTypRadioGroup->SetItemIndex(1);
    EXPECT_FALSE(f.ParametryPunktBazowyRealSpinEdit->GetEnabled());
    EXPECT_FALSE(f.ParametryUkladWspolrzednychComboBox->GetEnabled());
    EXPECT_FALSE(f.ParametryPrzesuwRealSpinEdit->GetEnabled());
    EXPECT_EQ(Memo().front(), "BEGIN PGM CODE MM");
    EXPECT_EQ(Memo().at(3), "L IZ-1");
    f.ParametryTypRadioGroup->SetItemIndex(0);
    EXPECT_TRUE(f.ParametryPunktBazowyRealSpinEdit->GetEnabled());
    EXPECT_TRUE(f.ParametryPrzesuwRealSpinEdit->GetEnabled());
    EXPECT_EQ(Memo().front(), "%");
}

// A rotary axis's numbers are degrees to its controller: step, move-away and
// base point read "°" and the feed "°/min" beside A, B and C, "mm" and
// "mm/min" beside every other letter, and the program moves the letter
// chosen by the numbers as typed (step 15 on C: C15).
TEST_F(RouteDialogTest, UnitCaptionsFollowTheAxisLetter) {
    TGcodesForm& f = Form();
    f.ParametryKrokRealSpinEdit->SetValue(15);
    for (int axis = 0; axis < static_cast<int>(kRouteAxisLetters.size()); ++axis) {
        const std::string letter(kRouteAxisLetters[static_cast<size_t>(axis)]);
        SCOPED_TRACE(letter);
        f.ParametryRuchOsComboBox->UserSelect(axis);
        const bool rotary = letter == "A" || letter == "B" || letter == "C";
        for (TLabel* unit :
             {f.ParametryKrokJednostkaLabel, f.ParametryOdjazdJednostkaLabel, f.ParametryPunktBazowyJednostkaLabel})
            EXPECT_EQ(unit->GetCaption(), rotary ? "\u00B0" : "mm");
        EXPECT_EQ(f.ParametryPrzesuwJednostkaLabel->GetCaption(), rotary ? "\u00B0/min" : "mm/min");
        EXPECT_EQ(Memo().at(11), letter + "15");
    }
}

// The save dialog as described; a conversational program takes its file's
// name, an illegal name is refused with a message and nothing written.
TEST_F(RouteDialogTest, SavesUnderALegalProgramName) {
    TGcodesForm& f = Form();
    f.ParametryTypRadioGroup->SetItemIndex(1);
    const auto run1 = dir_ / "RUN1.nc";
    const auto bad = dir_ / "run 1.nc";
    dialogs_.AnswerSave(run1.string()).AnswerSave(bad.string()).AnswerMessage(mrOk).AnswerSave(std::nullopt);
    f.ZapisButton->UserClick();
    ASSERT_FALSE(dialogs_.Requests().empty());
    const TFileDialogOptions& o = dialogs_.Requests()[0].File;
    EXPECT_EQ(o.Title, "CNC programs");
    EXPECT_EQ(o.Filter, "CNC programs (*.nc)|*.nc|All files (*.*)|*.*");
    EXPECT_EQ(o.FileName, "CODE");
    EXPECT_EQ(o.DefaultExt, "txt");
    EXPECT_EQ(o.InitialDir, dir_.string() + "/");
    EXPECT_TRUE(o.OverwritePrompt);
    EXPECT_TRUE(o.CreatePrompt);
    const std::vector<std::string> memo = Memo();
    EXPECT_EQ(memo.front(), "BEGIN PGM RUN1 MM");
    EXPECT_EQ(memo.back(), "END PGM RUN1 MM");
    std::string expected;
    for (const auto& l : memo) expected += l + "\r\n";
    EXPECT_EQ(Read(run1), expected);

    f.ZapisButton->UserClick();
    ASSERT_EQ(dialogs_.Requests().size(), 3u);
    EXPECT_EQ(dialogs_.Requests()[2].Kind, TDialogKind::MessageBox);
    EXPECT_EQ(dialogs_.Requests()[2].Caption, "Error");
    EXPECT_FALSE(std::filesystem::exists(bad));
    EXPECT_EQ(Memo(), memo);

    // ISO proposes the route name; cancelling writes nothing.
    f.ParametryTypRadioGroup->SetItemIndex(0);
    f.ZapisButton->UserClick();
    EXPECT_EQ(dialogs_.Requests().back().File.FileName, "Route_");
    EXPECT_TRUE(dialogs_.Failures().empty());
}

// A failed write shows the data-file error and leaves the memo as it was.
TEST_F(RouteDialogTest, FailedWriteShowsTheError) {
    TGcodesForm& f = Form();
    const auto missing = dir_ / "no-such-folder" / "route.txt";
    dialogs_.AnswerSave(missing.string()).AnswerMessage(mrOk);
    const std::vector<std::string> before = Memo();
    f.ZapisButton->UserClick();
    ASSERT_EQ(dialogs_.Requests().size(), 2u);
    EXPECT_EQ(dialogs_.Requests()[1].Text, "Error while writing the data file!");
    EXPECT_EQ(dialogs_.Requests()[1].Icon, TMsgIcon::Error);
    EXPECT_EQ(Memo(), before);
}

TEST_F(RouteDialogTest, PreviewAndPrintHandTheMemoToTheListing) {
    TGcodesForm& f = Form();
    f.PodgladButton->UserClick();
    f.DrukujButton->UserClick();
    ASSERT_EQ(report_.Calls.size(), 2u);
    EXPECT_FALSE(report_.Calls[0].Print);
    EXPECT_TRUE(report_.Calls[1].Print);
    EXPECT_EQ(report_.Calls[0].Lines, Memo());
}

// A listing the report could not print or preview (a printer refusing it,
// a file not written) is said, in the words the measurement report uses.
TEST_F(RouteDialogTest, AListingNotPrintedIsSaid) {
    TGcodesForm& f = Form();
    report_.Result = false;
    for (TButton* b : {f.PodgladButton, f.DrukujButton}) {
        SCOPED_TRACE(b->GetName());
        dialogs_.AnswerMessage(mrOk);
        b->UserClick();
        ASSERT_FALSE(dialogs_.Requests().empty());
        EXPECT_EQ(dialogs_.Requests().back().Text, "The report could not be printed!");
        EXPECT_EQ(dialogs_.Requests().back().Icon, TMsgIcon::Error);
    }
    report_.Result = true;
    const size_t said = dialogs_.Requests().size();
    f.DrukujButton->UserClick();
    EXPECT_EQ(dialogs_.Requests().size(), said);
    EXPECT_TRUE(dialogs_.Failures().empty());
}

// Every parameter takes only its range. 99999999 typed key by key into
// "Number of points" is refused at once, at the first digit that passes
// 1024, with the field's message; the field gets its value back and no
// program is ever built from more points. Letters, nothing and numbers
// short of the range are refused when the field is left or Enter pressed.
TEST_F(RouteDialogTest, ParametersOutsideTheirRangeAreRefused) {
    TGcodesForm& f = Form();
    TRouteParameters most;
    most.Points = 1024;
    const size_t longest = GenerujProgramCNC(most).size();

    TRealSpinEdit& points = *f.ParametryIloscPunktowRealSpinEdit;
    const auto type = [&](TRealSpinEdit& e, const std::string& text) {
        e.SelectAll();
        if (text.empty()) e.UserType("");  // the text deleted
        size_t biggest = 0;
        for (char ch : text) {
            e.UserKeyPress(ch);
            biggest = std::max(biggest, Memo().size());
        }
        return biggest;
    };
    for (int i = 0; i < 8; ++i) dialogs_.AnswerMessage(mrOk);
    EXPECT_LE(type(points, "99999999"), longest);
    // "9999" was refused; the digits after it were typed onto the 5 put back
    // and refused in turn as they passed 1024.
    ASSERT_FALSE(dialogs_.Requests().empty());
    EXPECT_EQ(dialogs_.Requests()[0].Text, "Enter a number from 2 to 1024.");
    EXPECT_EQ(dialogs_.Requests()[0].Caption, "Error");
    EXPECT_EQ(dialogs_.Requests()[0].Icon, TMsgIcon::Error);
    EXPECT_GE(points.GetValue(), 2);
    EXPECT_LE(points.GetValue(), 1024);
    EXPECT_LE(Memo().size(), longest);

    // A digit that passes the range is refused the moment it is typed and
    // the field keeps the value it took last ("30" of "300"); what is no
    // number in the range is refused on Enter, the text left as typed for
    // the operator to correct, or on leaving, the value taken last coming
    // back. The program always stands for the fields' values.
    struct Case {
        const char* what;
        TRealSpinEdit* field;
        const char* typed;
        uint16_t finish;  // 0: the field is left
        const char* message;
        const char* after;
    } cases[] = {
        {"points 1, Enter", &points, "1", vk::Return, "Enter a number from 2 to 1024.", "1"},
        {"points emptied, left", &points, "", 0, "Enter a number from 2 to 1024.", "5"},
        {"points -2, at once", &points, "-2", vk::Return, "Enter a number from 2 to 1024.", "5"},
        {"cycles 300", f.ParametryIloscCykliRealSpinEdit, "300", 0, "Enter a number from 1 to 255.", "30"},
        {"feed 99", f.ParametryPrzesuwRealSpinEdit, "99", vk::Return, "Enter a number from 100 to 10000.", "99"},
        {"dwell 25", f.ParametryCzasPostojuRealSpinEdit, "25", 0, "Enter a number from 1.0 to 20.0.", "2.0"},
        {"step -60000", f.ParametryKrokRealSpinEdit, "-60000", 0, "Enter a number from -50000.000 to 50000.000.",
         "-6000.000"},
        {"move-away 50001", f.ParametryOdjazdRealSpinEdit, "50001", 0, "Enter a number from -50000.000 to 50000.000.",
         "5000.000"},
        {"base point -", f.ParametryPunktBazowyRealSpinEdit, "-", vk::Return,
         "Enter a number from -50000.000 to 50000.000.", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        points.SetValue(5);
        TRealSpinEdit& e = *c.field;
        const size_t asked = dialogs_.Requests().size();
        dialogs_.AnswerMessage(mrOk);
        type(e, c.typed);
        if (c.finish) {
            uint16_t key = c.finish;
            e.DoKeyDown(key, {});
        } else {
            e.DoExit();
        }
        ASSERT_EQ(dialogs_.Requests().size(), asked + 1);
        EXPECT_EQ(dialogs_.Requests().back().Text, c.message);
        EXPECT_EQ(e.GetText(), c.after);
        EXPECT_GE(e.GetValue(), e.GetMinValue());
        EXPECT_LE(e.GetValue(), e.GetMaxValue());
        EXPECT_EQ(Memo(), GenerujProgramCNC(f.Parameters()));
    }
    EXPECT_TRUE(dialogs_.Failures().empty());
}

// The sweep over every parameter: letters, nothing, huge and huge negative
// are refused with the field's message and each keeps a value in its range,
// the ranges being those the dialog's table gives.
TEST_F(RouteDialogTest, EveryFieldRefusesWhatLiesOutsideItsRange) {
    const std::vector<test::TSweptField> swept = test::SweepNumericFields(Form(), dialogs_);
    const struct {
        const char* name;
        double min, max;
    } ranges[] = {
        {"ParametryPrzesuwRealSpinEdit", 100, 10000},        {"ParametryCzasPostojuRealSpinEdit", 1, 20},
        {"ParametryKrokRealSpinEdit", -50000, 50000},        {"ParametryOdjazdRealSpinEdit", -50000, 50000},
        {"ParametryIloscCykliRealSpinEdit", 1, 255},         {"ParametryIloscPunktowRealSpinEdit", 2, 1024},
        {"ParametryPunktBazowyRealSpinEdit", -50000, 50000},
    };
    ASSERT_EQ(swept.size(), std::size(ranges));
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.name);
        const auto f = std::find_if(swept.begin(), swept.end(), [&](const auto& s) { return s.Name == r.name; });
        ASSERT_NE(f, swept.end());
        EXPECT_EQ(f->Min, r.min);
        EXPECT_EQ(f->Max, r.max);
    }
    EXPECT_EQ(Memo(), GenerujProgramCNC(Form().Parameters()));
    EXPECT_TRUE(dialogs_.Failures().empty());
}

// The dialog left while "Number of points" (2 to 1024) holds a number, one
// short of the range, a lone minus or nothing, by every way out, with
// message boxes that run their own event loop. Its only closing button,
// Close, is its Cancel; Enter takes a number into the program and leaves the
// dialog up; a click on Preview takes the focus from the field as an
// accepting click would. The program always stands for a number the field
// took.
class RouteDialogRefusedCloseTest : public ::testing::Test, private TGuiFirstRouteDialog {
protected:
    RouteDialogRefusedCloseTest() : language_(std::string(QMX_SOURCE_DIR) + "/data/Languages/") {
        language_.LanguageId = "en";
        language_.LoadLanguageStrings("en");
        fields_.ModeFolders[0] = std::filesystem::temp_directory_path().string() + "/";
    }
    TScriptedDialogs scripted_;
    test::TNestedLoopDialogs nested_{scripted_};
    TApplication app_{&nested_};
    TLanguage language_;
    TMainFields fields_;
    TRecordingRouteReport report_;
};

TEST_F(RouteDialogRefusedCloseTest, LeftOverARefusedNumberByEveryWay) {
    test::TNestedLoopDialogs& nested = nested_;
    TApplication& app = app_;
    TRouteDialogContext context{app, language_, nested, fields_, report_, [this] { return fields_.ModeFolders[0]; }};
    TRouteDialogs routes(context);
    const test::TTypedText texts[] = {{"7", true}, {"1", false}, {"-", false}, {"", false}};
    for (test::TWayOut way : test::kWaysOut) {
        for (const test::TTypedText& t : texts) {
            SCOPED_TRACE(std::string(test::WayName(way)) + " over \"" + t.Typed + "\"");
            nested.Messages.clear();
            report_.Calls.clear();
            fields_.MeasuringBarReset = false;
            bool freed = false, stayed = false, programFollows = false;
            double points = 0;
            std::string left;
            test::WhenModal<TGcodesForm>(app, [&, way](TGcodesForm& f) {
                const std::weak_ptr<void> alive = f.AliveToken();
                TRealSpinEdit& edit = *f.ParametryIloscPunktowRealSpinEdit;
                test::TypeOver(edit, t.Typed);
                switch (way) {
                    case test::TWayOut::Esc: test_input::SendKey(edit, vk::Escape, {}, '\x1b'); break;
                    case test::TWayOut::Enter: test_input::SendKey(edit, vk::Return, {}, '\r'); break;
                    case test::TWayOut::CloseBox: test_input::SendCloseRequest(f); break;
                    case test::TWayOut::CancelClick: test::ClickAsOperator(*f.ZamknijButton); break;
                    case test::TWayOut::AcceptClick: test::ClickAsOperator(*f.PodgladButton); break;
                }
                if (alive.expired()) {
                    freed = true;
                    return;
                }
                stayed = f.Modal() && f.GetModalResult() == mrNone;
                if (!stayed) return;
                left = edit.GetText();
                points = edit.GetValue();
                programFollows = f.MemoLines() == GenerujProgramCNC(f.Parameters());
                test_input::SendKey(edit, vk::Escape, {}, '\x1b');
                if (!alive.expired() && f.Modal() && f.GetModalResult() == mrNone) f.SetModalResult(mrAbort);
            });
            EXPECT_TRUE(routes.ShowGcodesForm());
            app.ProcessMessages();
            EXPECT_FALSE(freed) << "freed while its own code ran";
            EXPECT_TRUE(fields_.MeasuringBarReset);
            const bool dropping =
                way == test::TWayOut::Esc || way == test::TWayOut::CloseBox || way == test::TWayOut::CancelClick;
            if (dropping) {
                EXPECT_EQ(nested.Messages.size(), 0u) << "what was typed is dropped unjudged";
                EXPECT_FALSE(stayed);
                continue;
            }
            EXPECT_TRUE(stayed);
            EXPECT_TRUE(programFollows);
            EXPECT_EQ(nested.Messages.size(), t.Taken ? 0u : 1u);
            if (t.Taken) {
                EXPECT_EQ(points, 7);
            } else {
                EXPECT_EQ(points, 5) << "the value taken last";
                if (way == test::TWayOut::Enter) EXPECT_EQ(left, t.Typed) << "refused in place, as typed";
            }
        }
    }
    EXPECT_TRUE(scripted_.Failures().empty());
}

}  // namespace
}  // namespace qmx
