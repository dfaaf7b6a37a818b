// The route dialog offscreen: opened through the main window's dialog
// interface, the program for its controls in the memo, the move-away default
// only on a method change, the dialect's controls, saving under a legal
// program name, the listing's preview and print, the reset of the measuring
// bar on close. The program itself is the generator's (tested there).
#include <gtest/gtest.h>
#include <unistd.h>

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
#include "exports/route_report.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

struct TGuiFirst {
    TGuiFirst() { test::EnsureGuiSession(); }
};

class RouteDialogTest : public ::testing::Test, private TGuiFirst {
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
    EXPECT_EQ(o.Title, "CNC programs ");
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

}  // namespace
}  // namespace qmx
