// Dialog service: result codes, filters, default extensions and the scripted
// answers tests use in place of the operator.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "platform/rtl/dialogs.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// The result codes are stored and compared as numbers (ModalResult of forms,
// message-box answers); they must match the runtime the program re-creates.
TEST(ModalResults, NumberedAsTheFreePascalRuntimeNumbersThem) {
    // An empty compiler setting skips the test, so a machine without the compiler passes without
    // comparing the numbers.
    if (std::string(QMX_FPC).empty()) GTEST_SKIP() << "fpc not installed";
    char tmpl[] = "/tmp/qmx_modal_fpc_XXXXXX";
    // mkdtemp replaces the six X's in place, so the template has to be a writable array, and its
    // text is the folder's name only after this call.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    // -FE sends the built program to the temporary folder instead of the source folder, and 2>&1
    // puts compiler errors into build.Out, which the next assertion prints.
    const auto build = test::RunCommand(std::string(QMX_FPC) + " -v0 '-FE" + dir + "' '" + QMX_TEST_DIR +
                                        "/modal_result_oracle.pas' 2>&1");
    ASSERT_EQ(build.ExitCode, 0) << build.Out;
    const auto run = test::RunCommand("'" + dir + "/modal_result_oracle'");
    // The program's output is already in run.Out, so the folder goes first: a failing ASSERT
    // leaves the function at once and would skip the clean-up.
    fs::remove_all(dir);
    ASSERT_EQ(run.ExitCode, 0);

    std::map<std::string, int> oracle;
    std::istringstream in(run.Out);
    // The oracle prints names and numbers separated by white space; the loop reads one pair per
    // turn and ends when no further name can be read.
    for (std::string name; in >> name;) in >> oracle[name];
    const std::map<std::string, int> ours = {
        {"mrNone", mrNone},   {"mrOk", mrOk},           {"mrCancel", mrCancel},     {"mrAbort", mrAbort},
        {"mrRetry", mrRetry}, {"mrIgnore", mrIgnore},   {"mrYes", mrYes},           {"mrNo", mrNo},
        {"mrAll", mrAll},     {"mrNoToAll", mrNoToAll}, {"mrYesToAll", mrYesToAll}, {"mrClose", mrClose}};
    // Comparing whole maps also catches a name that only one side has, not just a differing
    // number.
    EXPECT_EQ(ours, oracle);
    for (const auto& [name, value] : ours) EXPECT_EQ(ModalResultName(value), name);
}

TEST(MessageBoxButtons, ResultsAndWhatClosingTheBoxGives) {
    struct Row {
        TMsgButtons buttons;
        std::vector<TModalResult> results;
        // The result when the box is closed without pressing a button. It need not be one of the
        // results above: AbortRetryIgnore gives mrNone, which none of its buttons returns.
        TModalResult close;
    };
    const Row rows[] = {
        {TMsgButtons::OK, {mrOk}, mrOk},
        {TMsgButtons::OKCancel, {mrOk, mrCancel}, mrCancel},
        {TMsgButtons::AbortRetryIgnore, {mrAbort, mrRetry, mrIgnore}, mrNone},
        {TMsgButtons::YesNoCancel, {mrYes, mrNo, mrCancel}, mrCancel},
        {TMsgButtons::YesNo, {mrYes, mrNo}, mrNo},
        {TMsgButtons::RetryCancel, {mrRetry, mrCancel}, mrCancel},
    };
    for (const Row& r : rows) {
        // Vectors compare element by element, so the order of the buttons is checked too.
        EXPECT_EQ(ButtonResults(r.buttons), r.results);
        EXPECT_EQ(CloseResult(r.buttons), r.close);
    }
}

TEST(FileFilter, SplitsPairsAndPatterns) {
    // The six fields between the bars form three pairs, each a description followed by its
    // patterns.
    const auto f = ParseFileFilter("Positioning (*.dt2)|*.dt2|Text; all| *.txt ; *.csv |All files (*.*)|*.*");
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].Description, "Positioning (*.dt2)");
    EXPECT_EQ(f[0].Patterns, std::vector<std::string>{"*.dt2"});
    // A ";" in the description belongs to it; patterns are trimmed.
    EXPECT_EQ(f[1].Description, "Text; all");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments;
    // a list of one pattern needs none.
    EXPECT_EQ(f[1].Patterns, (std::vector<std::string>{"*.txt", "*.csv"}));
    EXPECT_EQ(f[2].Patterns, std::vector<std::string>{"*.*"});

    // An empty filter gives an empty list, not one entry with blank fields.
    EXPECT_TRUE(ParseFileFilter("").empty());
    // A description without patterns is dropped.
    EXPECT_EQ(ParseFileFilter("A|*.a|Dangling").size(), 1u);
}

TEST(FileDialogs, DefaultExtensionOnlyForNamesWithoutOne) {
    // Each pair is the name given and the name expected. Both slash and backslash end the folder
    // part, a dot that starts the file name is not an extension, and a path without a file name
    // stays as it is.
    const std::pair<std::string, std::string> cases[] = {
        {"/data/run1", "/data/run1.dt2"},
        {"/data/run1.dt2", "/data/run1.dt2"},
        {"/data/run1.txt", "/data/run1.txt"},
        {"/data.v2/run1", "/data.v2/run1.dt2"},  // a dot in the folder does not count
        {"C:\\Pomiary.old\\run1", "C:\\Pomiary.old\\run1.dt2"},
        {"/data/.hidden", "/data/.hidden.dt2"},
        {"/data/", "/data/"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ApplyDefaultExt(in, "dt2"), out) << in;
    // The extension may be given with its dot, which is not doubled; an empty one adds nothing.
    EXPECT_EQ(ApplyDefaultExt("/data/run1", ".txt"), "/data/run1.txt");
    EXPECT_EQ(ApplyDefaultExt("/data/run1", ""), "/data/run1");
}

TEST(ScriptedDialogs, AnswersInOrderAndRecordsEveryRequest) {
    TScriptedDialogs d;
    // Answers are queued in the order in which the dialogs will be asked for; std::nullopt stands
    // for Cancel.
    d.AnswerMessage(mrNo).AnswerSave("/tmp/x/pomiar", 2).AnswerOpen(std::nullopt).AnswerInput("42");

    IDialogService& s = d;
    EXPECT_EQ(s.MessageBox("Zapisać?", "Uwaga", TMsgButtons::YesNoCancel, TMsgIcon::Warning), mrNo);

    TFileDialogOptions save;
    save.Title = "Zapisz";
    save.Filter = "Pozycjonowanie (*.dt2)|*.dt2|Wszystkie (*.*)|*.*";
    save.DefaultExt = "dt2";
    save.InitialDir = "/tmp/x";
    const TFileDialogResult saved = s.SaveFile(save);
    EXPECT_TRUE(saved.Ok);
    // The scripted name has no extension, so the request's DefaultExt is added, just as for a name
    // typed by the operator.
    EXPECT_EQ(saved.FileName, "/tmp/x/pomiar.dt2");
    EXPECT_EQ(saved.FilterIndex, 2);

    TFileDialogOptions open;
    open.FileName = "kept";
    open.FilterIndex = 3;
    const TFileDialogResult opened = s.OpenFile(open);
    EXPECT_FALSE(opened.Ok);
    // On Cancel the result carries the request's own file name and filter index, so a caller that
    // copies them back changes nothing.
    EXPECT_EQ(opened.FileName, "kept");
    EXPECT_EQ(opened.FilterIndex, 3);

    EXPECT_EQ(s.InputBox("Kod", "Podaj kod", "0"), "42");
    EXPECT_EQ(d.PendingAnswers(), 0u);

    const auto& r = d.Requests();
    // This must be an ASSERT, since the lines below index the list up to 3.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].Kind, TDialogKind::MessageBox);
    EXPECT_EQ(r[0].Text, "Zapisać?");
    EXPECT_EQ(r[0].Caption, "Uwaga");
    EXPECT_EQ(r[0].Buttons, TMsgButtons::YesNoCancel);
    EXPECT_EQ(r[0].Icon, TMsgIcon::Warning);
    EXPECT_EQ(r[1].Kind, TDialogKind::Save);
    EXPECT_EQ(r[1].File.InitialDir, "/tmp/x");
    EXPECT_EQ(r[1].File.Filter, save.Filter);
    EXPECT_EQ(r[2].Kind, TDialogKind::Open);
    EXPECT_EQ(r[3].Kind, TDialogKind::Input);
    // InputBox takes the caption first and the text second, the reverse of MessageBox; the record
    // keeps each under its own name.
    EXPECT_EQ(r[3].Caption, "Kod");
    EXPECT_EQ(r[3].Text, "Podaj kod");
    EXPECT_EQ(r[3].Value, "0");
    EXPECT_TRUE(d.Failures().empty());
}

TEST(ScriptedDialogs, CommonDialogsReturnTheChoiceOrNothingOnCancel) {
    TScriptedDialogs d;
    TFontChoice font;
    font.Name = "Courier New";
    font.Size = 12;
    font.Bold = true;
    TPrintChoice print;
    print.Copies = 3;
    print.Range = TPrintRange::PageNums;
    print.FromPage = 2;
    print.ToPage = 4;
    // Each kind gets a choice and then a cancel, and the calls below must come in the same order
    // as these answers.
    d.AnswerColor(0x0000FF)
        .AnswerColor(std::nullopt)
        .AnswerFont(font)
        .AnswerFont(std::nullopt)
        .AnswerPrint(print)
        .AnswerPrint(std::nullopt)
        .AnswerPrinterSetup("PDF")
        .AnswerPrinterSetup(std::nullopt)
        .AnswerFolder("/home/u/Pomiary")
        .AnswerFolder(std::nullopt)
        .AnswerInput(std::nullopt);

    EXPECT_EQ(d.ChooseColor(0), 0x0000FF);
    EXPECT_FALSE(d.ChooseColor(0).has_value());
    const auto f = d.ChooseFont(TFontChoice{});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Name, "Courier New");
    EXPECT_EQ(f->Size, 12);
    EXPECT_TRUE(f->Bold);
    EXPECT_FALSE(d.ChooseFont(TFontChoice{}).has_value());
    const auto p = d.Print(TPrintChoice{});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Copies, 3);
    EXPECT_EQ(p->Range, TPrintRange::PageNums);
    EXPECT_EQ(p->FromPage, 2);
    EXPECT_EQ(p->ToPage, 4);
    EXPECT_FALSE(d.Print(TPrintChoice{}).has_value());
    // An empty optional never equals a value, so this one comparison also proves that something
    // was returned.
    EXPECT_EQ(d.PrinterSetup("Old"), "PDF");
    EXPECT_FALSE(d.PrinterSetup("Old").has_value());
    EXPECT_EQ(d.BrowseFolder("Folder", "/home/u"), "/home/u/Pomiary");
    EXPECT_FALSE(d.BrowseFolder("Folder", "/home/u").has_value());
    // The input box gives back the default on Cancel.
    EXPECT_EQ(d.InputBox("C", "P", "default"), "default");
    EXPECT_EQ(d.Requests().size(), 11u);
    // Two requests each for colour, font and print fill places 0 to 5, so 6 is the first printer
    // set-up and 8 the first folder request. Value holds what the caller passed in, not the
    // answer.
    EXPECT_EQ(d.Requests()[6].Value, "Old");
    EXPECT_EQ(d.Requests()[8].Value, "/home/u");
}

// The custom colours go in with the request and come back from a confirmed
// answer; a cancelled dialog or an answer without them leaves the caller's.
TEST(ScriptedDialogs, ColourDialogTakesAndReturnsTheCustomColours) {
    TScriptedDialogs d;
    TCustomColors given;
    // Each entry gets its own grey, for example 0x020202 at index 2, so a lost or shifted entry
    // shows up in the comparison.
    for (size_t i = 0; i < given.size(); ++i) given[i] = static_cast<int32_t>(0x010101 * i);
    TCustomColors chosen = given;
    chosen[0] = 0x0000FF;
    chosen[15] = 0x00FF00;
    d.AnswerColor(0x123456, chosen).AnswerColor(std::nullopt).AnswerColor(0x654321);

    // The dialog changes this array in place, so it works on a copy and the original stays
    // available for comparison.
    TCustomColors kept = given;
    EXPECT_EQ(d.ChooseColor(0x0A0B0C, kept), 0x123456);
    EXPECT_EQ(kept, chosen);
    EXPECT_FALSE(d.ChooseColor(0, kept).has_value());
    EXPECT_EQ(kept, chosen);
    EXPECT_EQ(d.ChooseColor(0, kept), 0x654321);
    EXPECT_EQ(kept, chosen);

    ASSERT_EQ(d.Requests().size(), 3u);
    // The request holds the colours as they were before the answer replaced them, so it still
    // equals the original set.
    EXPECT_EQ(d.Requests()[0].CustomColors, given);
    // The starting colour is recorded as decimal text: 0x0A0B0C becomes "658188".
    EXPECT_EQ(d.Requests()[0].Value, std::to_string(0x0A0B0C));
    EXPECT_EQ(d.Requests()[1].CustomColors, chosen);
}

TEST(ScriptedDialogs, FailsLoudlyOnAnUnexpectedDialog) {
    {
        // Each case has its own block and script, so the counts of failures and requests start
        // from zero.
        TScriptedDialogs d;  // nothing scripted
        EXPECT_THROW(d.MessageBox("Błąd zapisu", "Błąd", TMsgButtons::OK, TMsgIcon::Error), EUnexpectedDialog);
        ASSERT_EQ(d.Failures().size(), 1u);
        EXPECT_NE(d.Failures()[0].find("Błąd zapisu"), std::string::npos);
        EXPECT_EQ(d.Requests().size(), 1u);  // recorded all the same
    }
    {
        TScriptedDialogs d;
        d.AnswerOpen("/a.dt2");
        // The next answer in the script is for an open dialog, so a save request does not take it;
        // the failure text names the kind of answer that was waiting.
        EXPECT_THROW(d.SaveFile(TFileDialogOptions{}), EUnexpectedDialog);
        EXPECT_NE(d.Failures().at(0).find("open dialog"), std::string::npos);
    }
    {
        // An answer the box cannot give: the script is wrong, or the code
        // asked with the wrong buttons.
        TScriptedDialogs d;
        // YesNo can return only mrYes or mrNo, so a scripted mrCancel is refused.
        d.AnswerMessage(mrCancel);
        EXPECT_THROW(d.MessageBox("T", "C", TMsgButtons::YesNo, TMsgIcon::Warning), EUnexpectedDialog);
    }
    {
        // Code that swallows every exception still leaves the failure behind.
        TScriptedDialogs d;
        try {
            d.MessageBox("T", "C", TMsgButtons::OK, TMsgIcon::Error);
        } catch (...) {}
        // The failure is stored as well as thrown, so a test can still find it by checking
        // Failures() at the end.
        EXPECT_EQ(d.Failures().size(), 1u);
    }
}

}  // namespace
}  // namespace qmx
