// The message-box conventions: which language texts, caption, buttons and
// icon each kind of message uses, and how the answers are read.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/language.h"
#include "core/message_boxes.h"
#include "platform/rtl/dialogs.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// A language whose every text names its key, so a swapped key shows.
class MessageBoxesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qmx_msgbox_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        std::ofstream f(dir_ + "/Qmx50_3D_English.lng");
        f << "[ID]\nId_Jezyk=en\nNazwa_Jezyk=English\n\n[Strings]\n";
        for (const char* key : {"ErrInfo", "ErrUwag", "InfoPyt", "InfoBrakInfoMasz", "InfoPomNieZap", "InfoAplTrakPom",
                                "ErrBladZapPlikDane", "InfoZaMaloCyklPunkt", "InfoZmianPolacz"})
            f << key << "=text of " << key << "\n";
        f.close();
        language_ = std::make_unique<TLanguage>(dir_);
        ASSERT_TRUE(language_->LoadLanguageStrings("en"));
        boxes_ = std::make_unique<TMessageBoxes>(dialogs_, *language_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    const TScriptedDialogs::TRequest& Only() {
        EXPECT_EQ(dialogs_.Requests().size(), 1u);
        EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
        return dialogs_.Requests().back();
    }

    std::string dir_;
    std::unique_ptr<TLanguage> language_;
    TScriptedDialogs dialogs_;
    std::unique_ptr<TMessageBoxes> boxes_;
};

TEST_F(MessageBoxesTest, ErrorsUseTheErrorCaptionAndIcon) {
    dialogs_.AnswerMessage(mrOk).AnswerMessage(mrOk);
    boxes_->ShowErrorText("ErrBladZapPlikDane");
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

TEST_F(MessageBoxesTest, LeavingARunningMeasurementIsRefusedOnlyByNo) {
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

// The shipped files hold every text these boxes show, in both languages.
TEST(MessageBoxesShipped, PolishTextsReachTheBoxes) {
    TLanguage language(std::string(QMX_SOURCE_DIR) + "/data/Languages/");
    ASSERT_TRUE(language.LoadLanguageStrings("en"));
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
    for (const auto& q : r) EXPECT_FALSE(q.Text.empty());
}

}  // namespace
}  // namespace qmx
