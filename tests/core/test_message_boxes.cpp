// The message-box conventions: which language texts, caption, buttons and
// icon each kind of message uses, and how the answers are read.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/language.h"
#include "core/message_boxes.h"
#include "platform/rtl/dialogs.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// A language whose every text names its key, so a swapped key shows.
class MessageBoxesTest : public ::testing::Test {
protected:
    // ASSERT works here because a fatal failure in SetUp makes gtest skip the test body, so no
    // test runs with a null boxes_.
    void SetUp() override {
        char tmpl[] = "/tmp/qmx_msgbox_XXXXXX";
        // mkdtemp overwrites the XXXXXX in place, so tmpl has to be a writable array, and dir_ may
        // copy it only after the call.
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        std::ofstream f(dir_ + "/Qmx50_3D_English.lng");
        f << "[ID]\nId_Jezyk=en\nNazwa_Jezyk=English\n\n[Strings]\n";
        for (const char* key : {"ErrInfo", "ErrUwag", "InfoPyt", "InfoBrakInfoMasz", "InfoPomNieZap", "InfoAplTrakPom",
                                "ErrBladZapPlikDane", "InfoZaMaloCyklPunkt", "InfoZmianPolacz", "FileAll"})
            f << key << "=text of " << key << "\n";
        // These texts take arguments, so they are written out instead of echoing their key. The %s
        // places are filled in order: first the file, then the reason or the damaged count.
        f << "InfoPlikZastap=replace %s?\nErrUstNieZap=not written to %s (%s).\nInfoUstZapWybor=choose.\n"
          << "ErrUstNieOdcz=not read %s (%s).\nErrUstUszkodz=%s holds %s damaged\n";
        // The stream is still in scope, so it is closed by hand. Otherwise the text could sit in
        // its buffer while the language loads from the same file.
        f.close();
        language_ = std::make_unique<TLanguage>(dir_);
        ASSERT_TRUE(language_->LoadLanguageStrings("en"));
        boxes_ = std::make_unique<TMessageBoxes>(dialogs_, *language_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // For tests that show exactly one box. It returns a value, so it can't use ASSERT, and a wrong
    // count is reported without stopping the call; at least one request must exist before back().
    const TScriptedDialogs::TRequest& Only() {
        EXPECT_EQ(dialogs_.Requests().size(), 1u);
        EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
        return dialogs_.Requests().back();
    }

    std::string dir_;
    std::unique_ptr<TLanguage> language_;
    TScriptedDialogs dialogs_;
    // Declared last so that it is destroyed first, before the dialogs and the language it was
    // built on.
    std::unique_ptr<TMessageBoxes> boxes_;
};

TEST_F(MessageBoxesTest, ErrorsUseTheErrorCaptionAndIcon) {
    // Answers are queued before the boxes are shown and are used up in that order, one for each
    // box.
    dialogs_.AnswerMessage(mrOk).AnswerMessage(mrOk);
    boxes_->ShowErrorText("ErrBladZapPlikDane");
    // ShowError takes the finished text, while ShowErrorText takes a language key and looks it up.
    boxes_->ShowError("Too many points: 1024");
    ASSERT_EQ(dialogs_.Requests().size(), 2u);
    for (const auto& r : dialogs_.Requests()) {
        EXPECT_EQ(r.Caption, "text of ErrInfo");
        EXPECT_EQ(r.Buttons, TMsgButtons::OK);
        EXPECT_EQ(r.Icon, TMsgIcon::Error);
    }
    EXPECT_EQ(dialogs_.Requests()[0].Text, "text of ErrBladZapPlikDane");
    EXPECT_EQ(dialogs_.Requests()[1].Text, "Too many points: 1024");

    dialogs_.AnswerMessage(mrOk);
    boxes_->ShowErrorTextWithCode("ErrBladZapPlikDane", -7);
    const auto& r = dialogs_.Requests().back();
    // The code joins the caption and leaves the text alone: -7 turns "text of ErrInfo" into "text
    // of ErrInfo (-7)".
    EXPECT_EQ(r.Caption, "text of ErrInfo (-7)");
    EXPECT_EQ(r.Text, "text of ErrBladZapPlikDane");
    EXPECT_EQ(r.Icon, TMsgIcon::Error);
}

TEST_F(MessageBoxesTest, WarningsUseTheWarningCaptionAndIcon) {
    dialogs_.AnswerMessage(mrOk).AnswerMessage(mrCancel);
    boxes_->ShowWarningText("InfoZmianPolacz");
    EXPECT_EQ(boxes_->AskWarning("InfoZaMaloCyklPunkt", TMsgButtons::OKCancel), mrCancel);
    const auto& r = dialogs_.Requests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].Text, "text of InfoZmianPolacz");
    EXPECT_EQ(r[1].Text, "text of InfoZaMaloCyklPunkt");
    EXPECT_EQ(r[1].Buttons, TMsgButtons::OKCancel);
    for (const auto& q : r) {
        EXPECT_EQ(q.Caption, "text of ErrUwag");
        EXPECT_EQ(q.Icon, TMsgIcon::Warning);
    }
}

TEST_F(MessageBoxesTest, UnsavedDataOffersYesNoCancelAndPassesTheAnswerOn) {
    for (TModalResult answer : {mrYes, mrNo, mrCancel}) {
        // Fresh dialogs for each answer keep at(0) pointing at this round's box, and leave the
        // fixture's dialogs_ unused for the Only() check after the loop.
        TScriptedDialogs d;
        TMessageBoxes boxes(d, *language_);
        d.AnswerMessage(answer);
        EXPECT_EQ(boxes.AskUnsavedData(), answer);
        const auto& r = d.Requests().at(0);
        EXPECT_EQ(r.Text, "text of InfoPomNieZap");
        EXPECT_EQ(r.Caption, "text of ErrUwag");
        EXPECT_EQ(r.Buttons, TMsgButtons::YesNoCancel);
        EXPECT_EQ(r.Icon, TMsgIcon::Warning);
    }
    // Pages that ask it with the question icon.
    dialogs_.AnswerMessage(mrNo);
    EXPECT_EQ(boxes_->AskUnsavedData(TMsgIcon::Question), mrNo);
    EXPECT_EQ(Only().Icon, TMsgIcon::Question);
}

TEST_F(MessageBoxesTest, OnlyYesLeavesARunningMeasurement) {
    struct Case {
        TModalResult answer;
        bool leave;
    };
    for (const Case c : {Case{mrYes, true}, Case{mrNo, false}}) {
        TScriptedDialogs d;
        TMessageBoxes boxes(d, *language_);
        d.AnswerMessage(c.answer);
        EXPECT_EQ(boxes.ConfirmLeaveRunningMeasurement(), c.leave);
        const auto& r = d.Requests().at(0);
        EXPECT_EQ(r.Text, "text of InfoAplTrakPom");
        EXPECT_EQ(r.Caption, "text of ErrUwag");
        EXPECT_EQ(r.Buttons, TMsgButtons::YesNo);
        EXPECT_EQ(r.Icon, TMsgIcon::Warning);
    }
}

TEST_F(MessageBoxesTest, MissingMachineDataIsAQuestionAcceptedOnlyByYes) {
    dialogs_.AnswerMessage(mrYes).AnswerMessage(mrNo);
    EXPECT_TRUE(boxes_->AskEnterMachineData());
    EXPECT_FALSE(boxes_->AskEnterMachineData());
    for (const auto& r : dialogs_.Requests()) {
        EXPECT_EQ(r.Text, "text of InfoBrakInfoMasz");
        EXPECT_EQ(r.Caption, "text of InfoPyt");
        EXPECT_EQ(r.Buttons, TMsgButtons::YesNo);
        EXPECT_EQ(r.Icon, TMsgIcon::Question);
    }
}

// Settings that cannot be written at exit are never lost without a word: the
// operator is told which file and why, and chooses to try again, to write
// them to another file, or to let them go.
TEST_F(MessageBoxesTest, SettingsNotWrittenAtExitAskUntilWrittenOrLetGo) {
    // A problem carries the file, the reason and a damaged count. The count stays 0 here because
    // the file could not be written at all.
    const TSettingsModel::TFileProblem denied{"/ro/qmx.ini", "Permission denied", 0};
    struct TCase {
        const char* Name;
        std::vector<bool> Writes;  // each write's outcome, in turn
        std::vector<std::optional<TModalResult>> Answers;  // a box's answer, or nullopt: the save dialog cancelled
        std::optional<std::string> OtherFile;  // the file the save dialog gives (after No)
        bool Written;
        std::vector<std::string> WrittenTo;  // the settings files tried
    };
    // Writes and WrittenTo have equal lengths in each row. In the last row the write fails, No
    // opens the save dialog, cancelling it brings the question back without another write, and
    // Cancel lets the settings go: two questions, one write.
    const TCase cases[] = {
        {"written at once", {true}, {}, {}, true, {"/ro/qmx.ini"}},
        {"let go", {false}, {mrCancel}, {}, false, {"/ro/qmx.ini"}},
        {"tried again", {false, true}, {mrYes}, {}, true, {"/ro/qmx.ini", "/ro/qmx.ini"}},
        {"tried again and let go", {false, false}, {mrYes, mrCancel}, {}, false, {"/ro/qmx.ini", "/ro/qmx.ini"}},
        {"written elsewhere", {false, true}, {mrNo}, std::string("/home/op/qmx.ini"), true,
         {"/ro/qmx.ini", "/home/op/qmx.ini"}},
        {"elsewhere cancelled asks again", {false}, {mrNo, std::nullopt, mrCancel}, {}, false, {"/ro/qmx.ini"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Assigning in place empties the requests and answers of the case before, while boxes_
        // goes on using the same object.
        dialogs_ = TScriptedDialogs();
        size_t answer = 0;
        for (const auto& a : c.Answers) {
            if (!a) dialogs_.AnswerSave(std::nullopt);
            else dialogs_.AnswerMessage(*a);
            // The chosen file must be queued right after its No, since the save dialog opens next.
            // A nullopt entry never equals mrNo, so a cancelled dialog queues nothing more here.
            if (a == mrNo && c.OtherFile) dialogs_.AnswerSave(*c.OtherFile);
            ++answer;
        }
        std::vector<std::string> tried;
        std::vector<std::string> targets;
        size_t write = 0;
        // The callback stands in for the real write and is called once per attempt. An empty
        // problem ends the asking with true; a filled one leads to the question.
        const bool written = boxes_->WriteSettingsAsking(
            "/ro/qmx.ini", "/ro/defp.txt", [&](const std::string& settings, const std::string& target) {
                tried.push_back(settings);
                targets.push_back(target);
                // An attempt beyond the scripted ones counts as denied instead of reading past the
                // vector, and then shows up as an extra entry in tried.
                const bool ok = write < c.Writes.size() && c.Writes[write];
                ++write;
                return ok ? TSettingsModel::TFileProblem{} : denied;
            });
        EXPECT_EQ(written, c.Written);
        EXPECT_EQ(tried, c.WrittenTo);
        if (c.OtherFile) EXPECT_EQ(targets.back(), "/home/op/defp.txt");
        // Nothing left over proves that each scripted question was really asked.
        EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
        EXPECT_TRUE(dialogs_.Failures().empty());
        // Every question names the file and why.
        for (const auto& r : dialogs_.Requests()) {
            // The save dialog is recorded among the requests too, but it doesn't carry the
            // question's text.
            if (r.Kind != TDialogKind::MessageBox) continue;
            // Two language texts joined by a space: ErrUstNieZap with its file and reason filled
            // in, then InfoUstZapWybor.
            EXPECT_EQ(r.Text, "not written to /ro/qmx.ini (Permission denied). choose.");
            EXPECT_EQ(r.Buttons, TMsgButtons::YesNoCancel);
        }
    }
}

TEST_F(MessageBoxesTest, ASettingsFileNotReadOrDamagedIsNamed) {
    // Two answers for three calls, because an empty problem shows no box. A reason selects the
    // "not read" text; an empty reason with a count of 3 selects the "damaged" one.
    dialogs_.AnswerMessage(mrOk).AnswerMessage(mrOk);
    boxes_->ShowSettingsNotRead({});
    boxes_->ShowSettingsNotRead({"/opt/qmx/qmx.ini", "Is a directory", 0});
    boxes_->ShowSettingsNotRead({"/opt/qmx/qmx.ini", "", 3});
    ASSERT_EQ(dialogs_.Requests().size(), 2u);
    EXPECT_EQ(dialogs_.Requests()[0].Text, "not read /opt/qmx/qmx.ini (Is a directory).");
    EXPECT_EQ(dialogs_.Requests()[1].Text, "/opt/qmx/qmx.ini holds 3 damaged");
    EXPECT_EQ(dialogs_.Requests()[1].Caption, "text of ErrInfo");
}

// The shipped files hold every text these boxes show, in both languages.
TEST(MessageBoxesShipped, PolishTextsReachTheBoxes) {
    TLanguage language(std::string(QMX_SOURCE_DIR) + "/data/Languages/");
    ASSERT_TRUE(language.LoadLanguageStrings("en"));
    // The second load replaces the English texts, so the captions below come out in Polish.
    ASSERT_TRUE(language.LoadLanguageStrings("pl"));
    TScriptedDialogs d;
    TMessageBoxes boxes(d, language);
    d.AnswerMessage(mrCancel).AnswerMessage(mrYes).AnswerMessage(mrNo);
    boxes.AskUnsavedData();
    boxes.ConfirmLeaveRunningMeasurement();
    boxes.AskEnterMachineData();
    const auto& r = d.Requests();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].Caption, "Uwaga");
    EXPECT_EQ(r[1].Caption, "Uwaga");
    EXPECT_EQ(r[2].Caption, "Pytanie");
    // Only emptiness is checked, so the shipped wording can change without breaking this test.
    for (const auto& q : r) EXPECT_FALSE(q.Text.empty());
}

}  // namespace
}  // namespace qmx
