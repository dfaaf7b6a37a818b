// File names from machine data, folder texts and the folder-browse dialog.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/file_names.h"
#include "platform/rtl/dialogs.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

// Each row compares the whole result, so it fixes the number of underscores as well as their
// places. A well-formed character gives one underscore however many bytes it takes: "x\U0001F600y"
// has six bytes but gives the three characters "x_y".
TEST(SanitizeFileName, EveryCharacterOutsideDigitsLettersAndUnderscoreBecomesOneUnderscore) {
    struct Row {
        const char* Name;
        // A std::string, not a const char*, because the control-character row holds a zero byte.
        // Its explicit length of 5 keeps the "c" behind that byte.
        std::string Text;
        std::string Expected;
    } rows[] = {
        {"kept as it is", "AZaz09_", "AZaz09_"},
        {"empty", "", ""},
        // A Polish letter, two blanks and a point: the same number of
        // characters, exactly those four replaced.
        {"national letter, two blanks, point", "Tokarka\u0141  TX.1", "Tokarka___TX_1"},
        {"national letters", "\u0141\u00F3d\u017A", "__d_"},
        {"separators and punctuation", "a/b\\c:d*e?f\"g<h>i|j-k", "a_b_c_d_e_f_g_h_i_j_k"},
        {"control characters", std::string("a\tb\0c", 5), "a_b_c"},
        {"three-byte character", "x\u20ACy", "x_y"},
        {"four-byte character", "x\U0001F600y", "x_y"},
        // Bytes that form no character count one each.
        {"lone continuation bytes",
         "a\x80\xBF"
         "b",
         "a__b"},
        {"cut-off sequence at the end", "ab\xE2\x82", "ab__"},
        {"lead byte before an ASCII letter", "a\xC3z", "a_z"},
        {"overlong lead byte",
         "a\xC0\xAF"
         "b",
         "a__b"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        EXPECT_EQ(SanitizeFileName(r.Text), r.Expected);
    }
}

// Random well-formed texts (one- to four-byte characters) against an
// independent model in Python.
TEST(SanitizeFileName, RandomTextsAgreeWithThePythonModel) {
    // Texts travel to the model one per line, so no entry may hold a line feed.
    const char* const characters[] = {"a",  "Z",      "0",      "9",      "_",          " ",      ".", "-",  "/",
                                      "\\", "\u0142", "\u00F3", "\u20AC", "\U0001F600", "\u00DF", "~", "\t", "\u0410"};
    // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
    std::mt19937 random(2213);
    std::vector<std::string> texts;
    std::string input;
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        // 0 to 11 characters. An empty text becomes an empty line, and the model must answer it
        // with a line of its own to keep the two sides in step.
        const int n = static_cast<int>(random() % 12);
        for (int k = 0; k < n; ++k) text += characters[random() % std::size(characters)];
        input += text + "\n";
        texts.push_back(text);
    }
    const std::string oracle = std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/file_name_oracle.py";
    const auto r = test::RunCommandWithInput(oracle, input);
    ASSERT_EQ(r.ExitCode, 0) << r.Out;
    std::istringstream expected(r.Out);
    for (const std::string& text : texts) {
        std::string want;
        // Answers are matched to texts by position alone. Running out of lines ends the test here
        // instead of comparing with a leftover string.
        ASSERT_TRUE(std::getline(expected, want));
        ASSERT_EQ(SanitizeFileName(text), want) << text;
    }
}

// A path that ends in a separator has an empty last component. BrowseForFolder below returns its
// folder in just that form, so its result has to lose the trailing slash before a name can be
// taken from it.
TEST(FolderTexts, LastComponentIsWhatFollowsTheLastSeparator) {
    EXPECT_EQ(LastPathComponent("/home/op/Results"), "Results");
    EXPECT_EQ(LastPathComponent("/home/op/Results/"), "");
    EXPECT_EQ(LastPathComponent("Results"), "Results");
    EXPECT_EQ(LastPathComponent(""), "");
    EXPECT_EQ(LastPathComponent("/"), "");
}

TEST(BrowseForFolder, ChosenFolderGetsATrailingSeparatorAndCancelKeepsTheVariable) {
    TScriptedDialogs dialogs;
    // The answers are used up in order, one per call. The empty optional plays the operator
    // cancelling.
    dialogs.AnswerFolder(std::string("/data/runs")).AnswerFolder(std::string("/data/old/")).AnswerFolder(std::nullopt);
    std::string folder = "/before/";

    EXPECT_TRUE(BrowseForFolder(dialogs, "Folder of the results", folder));
    EXPECT_EQ(folder, "/data/runs/");
    EXPECT_TRUE(BrowseForFolder(dialogs, "Folder of the results", folder));
    // This answer already ended in a separator, so no second one is added.
    EXPECT_EQ(folder, "/data/old/");
    EXPECT_FALSE(BrowseForFolder(dialogs, "Folder of the results", folder));
    // Cancelling leaves the value of the previous call, neither emptied nor set back to
    // "/before/".
    EXPECT_EQ(folder, "/data/old/");

    // The cancelled call counts too, as it did open the dialog. The check also guards the indexing
    // below.
    ASSERT_EQ(dialogs.Requests().size(), 3u);
    EXPECT_EQ(dialogs.Requests()[0].Kind, TDialogKind::BrowseFolder);
    EXPECT_EQ(dialogs.Requests()[0].Text, "Folder of the results");
    EXPECT_TRUE(dialogs.Failures().empty());
}

}  // namespace
}  // namespace qmx
