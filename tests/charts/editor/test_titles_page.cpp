/*
 * Drives the chart editor's titles page and the stand-alone text editor as a user would, by
 * simulated clicks, typing and key presses, then compares the edited chart, strings or files with
 * what was entered. TitlesTest opens the whole chart editor on a fresh chart, and TextEditorTest
 * builds on it with a scratch directory and a bare text editor. Dialog answers are queued, and
 * handlers for modal forms registered, before the action that needs them, because that action does
 * not return until the dialog has ended. Clipboard and dialogs come from in-process objects that
 * the fixture hands over through the editor context.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "charts/editor/chart_editor.h"
#include "charts/editor/plot3d_page.h"
#include "charts/editor/text_editor_p.h"
#include "charts/editor/titles_page_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "platform/components/component_stream.h"
#include "platform/controls/forms.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/clipboard.h"
#include "platform/graphics/memory_clipboard.h"
#include "platform/rtl/dialogs.h"
#include "test_util/fpc_objtext.h"
#include "test_util/gui_test_env.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

// Copies the strings into a plain vector, so that a whole text can be compared at once and a
// mismatch prints both lists. An empty list gives an empty vector.
std::vector<std::string> LinesOf(const TStrings& s) {
    std::vector<std::string> out;
    for (int i = 0; i < s.Count(); ++i) out.push_back(s[i]);
    return out;
}

struct TitlesTest : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    TitlesTest() {
        RegisterEditorPages(registry);
        // Copy commands then land in the fixture's own clipboard, where a test can read them back
        // without touching the desktop's.
        context.Clipboard = &clipboard;
        form = new TForm(&app);
        chart = new TChart(form);
        chart->SetName("Chart1");
    }
    // The chart editor on the chart with its Titles tab active.
    TFormPlotTitle& Open() {
        // Owned by the application, so that its modal dialogs are on its screen.
        dialog = new TChartEditForm(&app, &context);
        dialog->SetChart(chart);
        dialog->Show();
        EXPECT_TRUE(dialog->SubTabs[cetTitles]->GetTabVisible());
        // The tab is picked the way a user picks it, and only then is the page fetched from it.
        dialog->SubPage->SelectTabByUser(dialog->SubTabs[cetTitles]->TabIndex());
        auto* page = dynamic_cast<TFormPlotTitle*>(dialog->PageOf(dialog->SubTabs[cetTitles]));
        EXPECT_NE(page, nullptr);
        return *page;
    }
    TApplication app;
    TClassRegistry registry;
    // Members are built in the order they are declared, so the registry has to precede the engine,
    // and the engine and dialogs have to precede the context that takes them.
    TChartEngineContext engine{registry};
    TScriptedDialogs dialogs;
    TMemoryClipboard clipboard;
    TChartEditorContext context{engine, &dialogs};
    TForm* form;
    TChart* chart;
    // Null until Open() runs. A second call would put a new editor here without deleting the
    // earlier one.
    TChartEditForm* dialog = nullptr;
};

// The entries of CBTitles stand in a fixed order that these tests rely on: 0 is the title, 1 the
// subtitle, 2 the sub-foot and 3 the foot.
TEST_F(TitlesTest, ChoosingABlockLoadsItsTextAlignmentAndPosition) {
    chart->Title().Text().SetText("Main");
    TChartFootTitle& sub = chart->SubFoot();
    sub.Text().SetText("first\nsecond");
    sub.SetAlignment(taRightJustify);
    // Setting a coordinate also switches the title to a custom position. That is why CBCustPos is
    // expected to be checked below, although SetCustomPosition is not called here.
    sub.SetLeft(40);
    sub.SetTop(55);  // a custom position
    sub.SetVertMargin(12);
    sub.SetAdjustFrame(false);
    TFormPlotTitle& page = Open();
    EXPECT_EQ(page.CBTitles->GetItemIndex(), 0);
    EXPECT_EQ(page.EditedTitle(), &chart->Title());
    EXPECT_EQ(LinesOf(page.MText->Lines()), (std::vector<std::string>{"Main"}));

    page.CBTitles->UserSelect(2);
    EXPECT_EQ(page.EditedTitle(), &sub);
    EXPECT_EQ(LinesOf(page.MText->Lines()), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(page.CBAlign->GetItemIndex(), 2);  // "Right"
    EXPECT_FALSE(page.CBAdjust->GetChecked());
    EXPECT_TRUE(page.CBCustPos->GetChecked());
    EXPECT_EQ(page.UDLeft->GetPosition(), 40);
    EXPECT_EQ(page.UDTop->GetPosition(), 55);
    EXPECT_EQ(page.UDMargin->GetPosition(), 12);
    EXPECT_TRUE(page.ECustLeft->GetEnabled());

    // The page opened on a foot title selects it.
    delete dialog;
    // The page also works without the chart editor around it: it gets the title, the chart and the
    // context directly and finds the matching entry by itself.
    auto* alone = TFormPlotTitle::CreateForTitle(form, &chart->Foot(), chart, &context);
    alone->Show();
    EXPECT_EQ(alone->CBTitles->GetItemIndex(), 3);
}

TEST_F(TitlesTest, CustomPositionEnablesLeftAndTopAndLoadsThePlace) {
    TChartTitle& title = chart->Title();
    title.SetLeft(25);
    title.SetTop(35);
    // Has to come after SetLeft and SetTop, which would turn the custom position on again. The
    // coordinates 25 and 35 survive the switch and show up in the boxes later.
    title.SetCustomPosition(false);
    TFormPlotTitle& page = Open();
    // The casts give the list one element type; a braced list of edit and up-down pointers would
    // not deduce in a range-for.
    for (TControl* c : {static_cast<TControl*>(page.ECustLeft), static_cast<TControl*>(page.ECustTop),
                        static_cast<TControl*>(page.UDLeft), static_cast<TControl*>(page.UDTop)})
        EXPECT_FALSE(c->GetEnabled()) << c->GetName();
    page.CBCustPos->UserClick();
    EXPECT_TRUE(title.GetCustomPosition());
    for (TControl* c : {static_cast<TControl*>(page.ECustLeft), static_cast<TControl*>(page.ECustTop),
                        static_cast<TControl*>(page.UDLeft), static_cast<TControl*>(page.UDTop)})
        EXPECT_TRUE(c->GetEnabled()) << c->GetName();
    EXPECT_EQ(page.ECustLeft->GetText(), "25");
    EXPECT_EQ(page.ECustTop->GetText(), "35");
    page.ECustLeft->UserType("60");
    page.ECustTop->UserType("-20");
    EXPECT_EQ(title.GetLeft(), 60);
    EXPECT_EQ(title.GetTop(), -20);
    // Unchecked again: the boxes no longer write.
    page.CBCustPos->UserClick();
    EXPECT_FALSE(page.ECustLeft->GetEnabled());
    // Text can still be put into the disabled box from code, so this checks the page's handler:
    // the title keeps the 60 typed earlier.
    page.ECustLeft->UserType("90");
    EXPECT_EQ(title.GetLeft(), 60);
}

TEST_F(TitlesTest, TypingWritesTheLinesAndLoadingAnotherTitleWritesNothingBack) {
    chart->SubTitle().Text().SetText("Sub");
    chart->SubTitle().SetAlignment(taLeftJustify);
    chart->SubTitle().SetVisible(false);
    // A margin unlike the main title's, so that a value carried over from the previously shown
    // title would be noticed.
    chart->SubTitle().SetVertMargin(-7);
    TFormPlotTitle& page = Open();
    page.MText->UserType("Run 4\nAxis X");
    EXPECT_EQ(LinesOf(chart->Title().Text()), (std::vector<std::string>{"Run 4", "Axis X"}));
    page.CBAlign->UserSelect(0);
    EXPECT_EQ(chart->Title().GetAlignment(), taLeftJustify);
    page.CBVisible->UserClick();
    EXPECT_FALSE(chart->Title().GetVisible());

    // Loading the subtitle changes the same controls whose change handlers write to a title. Those
    // handlers must stay quiet meanwhile, or the old title would get the new text or the subtitle
    // would get the old values.
    page.CBTitles->UserSelect(1);
    EXPECT_EQ(LinesOf(chart->Title().Text()), (std::vector<std::string>{"Run 4", "Axis X"}));
    EXPECT_EQ(LinesOf(chart->SubTitle().Text()), (std::vector<std::string>{"Sub"}));
    EXPECT_EQ(chart->SubTitle().GetAlignment(), taLeftJustify);
    EXPECT_FALSE(chart->SubTitle().GetVisible());
    EXPECT_EQ(chart->SubTitle().GetVertMargin(), -7);
    // Writing Left or Top back during the load would have turned this flag on, so it reveals even
    // a write of unchanged numbers.
    EXPECT_FALSE(chart->SubTitle().GetCustomPosition());
    EXPECT_EQ(page.UDMargin->GetPosition(), -7);
    page.Edit1->UserType("30");
    EXPECT_EQ(chart->SubTitle().GetVertMargin(), 30);
    // Nothing in this test sets the main title's margin, so 5 is its starting value, and the 30
    // went to the selected title alone.
    EXPECT_EQ(chart->Title().GetVertMargin(), 5);
}

TEST_F(TitlesTest, EditButtonPutsTheEditedLinesIntoTheTitle) {
    chart->Title().Text().SetText("old");
    TFormPlotTitle& page = Open();
    // Registered before the click, since UserClick stays inside the modal loop until this handler
    // presses the editor's button.
    test::WhenModal<TStringsEditor>(app, [](TStringsEditor& e) {
        EXPECT_EQ(e.GetCaption(), "Text Editor");
        e.Memo1->UserType("Positioning X\nRun 2");
        e.Button1->UserClick();
    });
    page.Button1->UserClick();
    EXPECT_EQ(LinesOf(chart->Title().Text()), (std::vector<std::string>{"Positioning X", "Run 2"}));
    EXPECT_EQ(LinesOf(page.MText->Lines()), (std::vector<std::string>{"Positioning X", "Run 2"}));
}

// What the pages wrote is in the chart's stream as an independent reader
// (the Free Pascal runtime's binary-to-text converter) sees it.
TEST_F(TitlesTest, EditsThroughThePagesReachTheChartStream) {
    test::TFpcObjText fpc(QMX_FPC, QMX_SOURCE_DIR);
    // A missing converter skips the test, while one that is installed but unusable fails it on the
    // next line.
    if (!fpc.Installed()) GTEST_SKIP() << fpc.Why();
    ASSERT_TRUE(fpc.Available()) << fpc.Why();
    TFormPlotTitle& page = Open();
    page.CBTitles->UserSelect(3);
    page.MText->UserType("Positioning X\nRun 4");
    page.CBAlign->UserSelect(0);
    // The shape editor's pages sit beside the text page in the same page control, so the wanted
    // tab is brought up before its controls are clicked.
    page.PageControlTitle->SelectTabByUser(page.ShapeEditor()->TabText->TabIndex());
    page.ShapeEditor()->FontEditor()->CBBold->UserClick();
    page.PageControlTitle->SelectTabByUser(page.ShapeEditor()->TabBorder->TabIndex());
    page.ShapeEditor()->CBRound->UserClick();
    TMemoryStream m;
    WriteComponentToStream(*chart, m);
    const auto text = fpc.Convert("b2t", m.DataString());
    ASSERT_TRUE(text.Ok) << text.Output;
    const std::string& t = text.Output;
    for (const char* expected :
         {"Foot.Alignment = taLeftJustify", "Foot.ShapeStyle = fosRoundRectangle", "'Positioning X'", "'Run 4'"})
        EXPECT_NE(t.find(expected), std::string::npos) << expected << "\n" << t;
    // Only Bold was clicked, so the italic comes from the foot's own font: the click must add to
    // the style set and not replace it.
    EXPECT_NE(t.find("Foot.Font.Style = [fsBold, fsItalic]"), std::string::npos) << t;
}

// ---- the text editor ----------------------------------------------------------------------

struct TextEditorTest : TitlesTest {
    // Process id and test name make the directory unique, so tests running in parallel do not
    // share files. The name is available here because the fixture is constructed anew for the
    // running test.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
        ("qmx_text_editor_" + std::to_string(::getpid()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TextEditorTest() { std::filesystem::create_directories(dir); }
    ~TextEditorTest() override { std::filesystem::remove_all(dir); }
    // The editor has no owner, which leaves the unique_ptr as the one that deletes it. Dialogs and
    // clipboard are set by hand, as no context is passed in.
    std::unique_ptr<TStringsEditor> Editor() {
        auto e = std::make_unique<TStringsEditor>(nullptr);
        e->Dialogs = &dialogs;
        e->Clipboard = &clipboard;
        return e;
    }
};

TEST_F(TextEditorTest, CopyTakesTheSelectionOrElseTheWholeText) {
    auto e = Editor();
    e->Show();
    e->Memo1->Lines().SetText("alpha\nbeta");
    e->Button3->UserClick();
    EXPECT_EQ(clipboard.GetText(), "alpha\nbeta");
    // Offsets count from 0 and the line break takes one place: "alpha" fills 0 to 4, the break is
    // 5, so 6 is the "b" of "beta" and three characters give "bet".
    e->Memo1->SetSelStart(6);
    e->Memo1->SetSelLength(3);
    e->Button3->UserClick();
    EXPECT_EQ(clipboard.GetText(), "bet");
}

TEST_F(TextEditorTest, EnterAddsALineAndEscapeCancelsLeavingTheStrings) {
    TStringList lines;
    lines.SetText("one\ntwo");
    int linesInDialog = 0;
    test::WhenModal<TStringsEditor>(app, [&](TStringsEditor& e) {
        e.Memo1->SetFocus();
        // The caret goes right behind "one", so Return splits there and leaves "one", an empty
        // line and "two": three lines.
        e.Memo1->SetSelStart(3);
        test_input::SendKey(*e.Memo1, vk::Return);
        linesInDialog = e.Memo1->Lines().Count();
        EXPECT_TRUE(e.Modal());  // Enter did not press the default button
        e.Memo1->UserType("changed");
        test_input::SendKey(*e.Memo1, vk::Escape);
    });
    EXPECT_FALSE(EditStrings(form, lines, false, &context));
    EXPECT_EQ(linesInDialog, 3);
    EXPECT_EQ(LinesOf(lines), (std::vector<std::string>{"one", "two"}));
}

TEST_F(TextEditorTest, ReadOnlyEditReturnsTrueOnOkAndChangesNothing) {
    TStringList lines;
    lines.SetText("kept");
    test::WhenModal<TStringsEditor>(app, [](TStringsEditor& e) {
        EXPECT_TRUE(e.Memo1->GetReadOnly());
        // Added through Lines, since read-only stops the user and not code. The memo now really
        // differs from the strings, and OK must still leave them alone.
        e.Memo1->Lines().Add("added");
        e.Button1->UserClick();
    });
    EXPECT_TRUE(EditStrings(form, lines, true, &context));
    EXPECT_EQ(LinesOf(lines), (std::vector<std::string>{"kept"}));

    std::string text = "a\nb";
    test::WhenModal<TStringsEditor>(app, [](TStringsEditor& e) {
        EXPECT_EQ(e.Memo1->Lines().Count(), 2);
        e.Memo1->UserType("c\nd\ne");
        e.Button1->UserClick();
    });
    EXPECT_TRUE(EditText(form, text, false, &context));
    // The string variant joins the lines with breaks between them and adds none at the end.
    EXPECT_EQ(text, "c\nd\ne");
}

TEST_F(TextEditorTest, LoadAndSaveGoThroughTheTextFileDialogs) {
    const std::string in = (dir / "in.txt").string(), out = (dir / "out.txt").string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the editor reads it.
    std::ofstream(in) << "X 0.000\nX 100.000\n";
    auto e = Editor();
    e->Show();
    dialogs.AnswerOpen(in);
    e->Button4->UserClick();
    EXPECT_EQ(LinesOf(e->Memo1->Lines()), (std::vector<std::string>{"X 0.000", "X 100.000"}));
    dialogs.AnswerSave(out);
    e->Button5->UserClick();
    std::ifstream saved(out);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string content((std::istreambuf_iterator<char>(saved)), {});
    EXPECT_EQ(content, "X 0.000\nX 100.000\n");
    // Fatal on a mismatch, because the requests are indexed right after it: first the open dialog,
    // then the save dialog.
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    const TFileDialogOptions& open = dialogs.Requests()[0].File;
    EXPECT_EQ(open.Title, "Select text file");
    EXPECT_EQ(open.Filter, "Text File|*.txt");
    EXPECT_EQ(open.DefaultExt, "txt");
    const TFileDialogOptions& save = dialogs.Requests()[1].File;
    EXPECT_EQ(save.Title, "Save as text file");
    EXPECT_TRUE(save.OverwritePrompt);
    EXPECT_TRUE(dialogs.Failures().empty());
}

// A text file over 1 MiB is refused with a message and the memo keeps its
// text; one of exactly 1 MiB still loads.
TEST_F(TextEditorTest, ATextFileOverOneMebibyteIsRefusedWithAMessage) {
    const std::string big = (dir / "big.txt").string(), limit = (dir / "limit.txt").string();
    {
        std::ofstream f(big, std::ios::binary);
        const std::string line(63, 'x');
        // 63 characters and a line break make 64 bytes, so 32768 lines come to exactly 2 MiB.
        // Binary mode keeps the break at one byte, and the enclosing block closes the file before
        // its size is taken.
        for (int i = 0; i < 2 * 1024 * 1024 / 64; ++i) f << line << '\n';
    }
    {
        std::ofstream f(limit, std::ios::binary);
        const std::string line(63, 'y');
        for (int i = 0; i < 1024 * 1024 / 64; ++i) f << line << '\n';
    }
    ASSERT_EQ(std::filesystem::file_size(big), 2u * 1024 * 1024);
    ASSERT_EQ(std::filesystem::file_size(limit), 1024u * 1024);
    auto e = Editor();
    e->Show();
    e->Memo1->Lines().SetText("title line");
    // Two answers are queued because one click raises two dialogs: the file choice and then the
    // message refusing the file.
    dialogs.AnswerOpen(big).AnswerMessage(mrOk);
    e->Button4->UserClick();
    EXPECT_EQ(LinesOf(e->Memo1->Lines()), (std::vector<std::string>{"title line"}));
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[1].Kind, TDialogKind::MessageBox);
    EXPECT_NE(dialogs.Requests()[1].Text.find("larger than 1 MB"), std::string::npos);

    dialogs.AnswerOpen(limit);
    e->Button4->UserClick();
    // 1048576 / 64 = 16384 lines; the break that ends the file does not count as a further empty
    // line.
    EXPECT_EQ(e->Memo1->Lines().Count(), 1024 * 1024 / 64);
    // A file gone since it was chosen is told, not thrown.
    dialogs.AnswerOpen((dir / "gone.txt").string()).AnswerMessage(mrOk);
    e->Button4->UserClick();
    EXPECT_EQ(dialogs.Requests().back().Kind, TDialogKind::MessageBox);
    EXPECT_TRUE(dialogs.Failures().empty());
}

}  // namespace
}  // namespace qmx
