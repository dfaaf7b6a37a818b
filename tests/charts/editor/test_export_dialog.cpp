// The export dialog: its place in the chart editor, which format a picture
// file gets, the native and data saves, the button states, the sizes, and
// the mailed and previewed files in the private temporary folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "charts/canvas/utilities.h"
#include "charts/editor/chart_editor.h"
#include "charts/editor/editor_context.h"
#include "charts/editor/export/export_dialog.h"
#include "charts/editor/export/picture_formats_p.h"
#include "charts/editor/plot3d_page.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "platform/controls/forms.h"
#include "platform/graphics/clipboard.h"
#include "platform/graphics/memory_clipboard.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/files.h"
#include "test_util/gui_test_env.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

// A file that cannot be opened gives an empty string, the same as an empty file, and Kind relies
// on that. Binary mode keeps the length equal to the bytes on disk, which the size tests compare.
std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// What a picture file is, by its own signature.
std::string Kind(const std::string& path) {
    // The length is tested before the signature at offset 40 is read, since substr throws when its
    // start lies past the end. The checks at offset 0 need no such guard. The file's name plays no
    // part, so a bitmap saved as c.xyz is still "bmp".
    const std::string b = Slurp(path);
    if (b.size() > 44 && b.substr(40, 4) == " EMF") return "emf";
    if (b.substr(0, 4) == std::string("\xD7\xCD\xC6\x9A", 4)) return "wmf";
    if (b.substr(0, 2) == "BM") return "bmp";
    return b.empty() ? "missing" : "other";
}

// The desktop is a set of functions that note each file mailed or opened and answer from the
// fixture's flags. They read the flags when called, so a test can change them after construction
// and steer the next dialog.
struct ExportDialog : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    ExportDialog() {
        RegisterSeriesUnitTypes(engine);
        RegisterEditorPages(registry);
        RegisterPictureExportFormats(context);
        context.TempFolder = &temp;
        auto desktop = std::make_shared<TExportDesktop>();
        desktop->CanMail = [this] { return canMail; };
        desktop->Mail = [this](const std::string& file, const std::string& subject) {
            // Whether the file exists is noted while the mail call is running. That it is still
            // there afterwards is a separate question, which the test asks through mailedFiles.
            mailed.push_back(file + " | " + subject + " | " + (FileExists(file) ? "there" : "gone"));
            mailedFiles.push_back(file);
            return mailWorks;
        };
        desktop->HasHandler = [this](const std::string& ext) { return ext == handled; };
        desktop->Open = [this](const std::string& file) {
            opened.push_back(file);
            return openWorks;
        };
        context.Desktop = desktop;
        // The program's texts stand in by their keys and format codes.
        context.LanguageText = [](std::string_view key) {
            const std::string k(key);
            // The codes must fit what the dialog fills in: two numbers for the sides, giving
            // "ErrEksportSzerokosc 0..3000", and an extension for the preview, giving
            // "ErrEksportPodglad .bmp".
            if (k == "ErrEksportSzerokosc" || k == "ErrEksportWysokosc") return k + " %d..%d";
            if (k == "ErrEksportPodglad") return k + " .%s";
            return k;
        };
        lib.Clipboard = &clipboard;
        form = new TForm(&app);
        chart = new TChart(form, &lib);
        chart->SetName("Chart1");
        // The size tests are built on these bounds: 400 to 250 is a ratio of 1.6, and a 32-bit
        // bitmap of that size takes 54 + 400000 = 400054 bytes.
        chart->SetBounds(0, 0, 400, 250);
        chart->Title().Text().Add("Export check");
        line = new TLineSeries(form);
        line->SetName("Series1");
        line->SetTitle("Forward");
        chart->AttachSeries(*line);
        // The points run from (0, 0) to (40, 2). The Python test expects the last of them in row
        // 5, after the header in row 0.
        for (int i = 0; i < 5; ++i) line->AddPointXY(i * 10.0, i * 0.5);
    }
    // The dialog on its own.
    TPlotExportForm& Open() {
        // A repeated call replaces the dialog, so no typed size or chosen format carries over, and
        // references to the earlier one dangle. The context and the chart are set before FormShow,
        // which is called directly without showing a window.
        dialog = std::make_unique<TPlotExportForm>(nullptr);
        dialog->SetContext(&context);
        dialog->SetPanel(chart);
        dialog->FormShow();
        return *dialog;
    }
    // The index is set by code, so the handler for a changed format is called by hand for the page
    // to follow.
    void SelectFormat(TPlotExportForm& d, const char* name) {
        d.LBFormat->SetItemIndex(d.LBFormat->Items().IndexOf(name));
        d.FormatChange();
    }
    TApplication app;
    TMemoryClipboard clipboard;
    TChartCanvasLibrary lib;
    TClassRegistry registry;
    TChartEngineContext engine{registry};
    TScriptedDialogs dialogs;
    TChartEditorContext context{engine, &dialogs};
    TTempFolder temp;
    TForm* form;
    TChart* chart;
    TLineSeries* line;
    // Declared after the context, the temporary folder and the scripted dialogs, and so destroyed
    // before them: it works through pointers to all three.
    std::unique_ptr<TPlotExportForm> dialog;
    bool canMail = true;
    bool mailWorks = true;
    bool openWorks = true;
    std::string handled = "bmp";
    std::vector<std::string> mailed, mailedFiles, opened;
};

TEST_F(ExportDialog, TheEditorShowsTheExportTab) {
    TChartEditForm editor(nullptr, &context);
    editor.SetChart(chart);
    editor.Show();
    ASSERT_TRUE(editor.TabExport->GetTabVisible());
    editor.MainPage->SelectTabByUser(editor.TabExport->TabIndex());
    auto* page = dynamic_cast<TPlotExportForm*>(editor.PageOf(editor.TabExport));
    ASSERT_NE(page, nullptr);
    // The Close button belongs to the dialog on its own; inside the editor the page has none.
    // OnItsOwnTheDialogKeepsItsSize checks the other half.
    EXPECT_FALSE(page->BClose->GetVisible());
    EXPECT_EQ(page->Panel(), chart);
    ASSERT_EQ(page->LBFormat->Items().Count(), 2);
    EXPECT_EQ(page->LBFormat->Items()[0], "as Bitmap");
    EXPECT_EQ(page->LBFormat->Items()[1], "as Metafile");
    // The entry for all series takes index 0, so a series stands one place further down than in
    // the chart: the first is 1, the second 2.
    ASSERT_EQ(page->CBSeries->Items().Count(), 2);
    EXPECT_EQ(page->CBSeries->Items()[0], "(all)");
    EXPECT_EQ(page->CBSeries->Items()[1], "Forward");
    EXPECT_EQ(page->CBSeries->GetItemIndex(), 0);
    // The bitmap's options are embedded; the metafile's too.
    EXPECT_TRUE(page->TabOptions->GetTabVisible());
    EXPECT_EQ(page->PageOptions->GetActivePage(), page->TabOptions);
}

// The format follows the typed extension; an extension no format has
// saves with the one selected.
TEST_F(ExportDialog, APictureFileGetsTheFormatOfItsExtension) {
    struct Case {
        const char* selected;
        const char* name;
        const char* kind;
    };
    // The extension beats the selected format in both directions, whatever its case, as d.BMP
    // shows. For .xyz the selection decides, so the same kind of name gives a bitmap in one row
    // and an enhanced metafile in another.
    const Case cases[] = {{"as Bitmap", "a.emf", "emf"},   {"as Bitmap", "b.wmf", "wmf"},
                          {"as Bitmap", "c.xyz", "bmp"},   {"as Bitmap", "d.BMP", "bmp"},
                          {"as Metafile", "e.bmp", "bmp"}, {"as Metafile", "f.xyz", "emf"},
                          {"as Metafile", "g.emf", "emf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPlotExportForm& d = Open();
        SelectFormat(d, c.selected);
        const std::string path = temp.Path() + c.name;
        dialogs.AnswerSave(path);
        d.SaveClick();
        EXPECT_EQ(Kind(path), c.kind);
    }
}

TEST_F(ExportDialog, ThePictureSaveDialogNamesTheSelectedFormatsEntry) {
    TPlotExportForm& d = Open();
    const std::string filter = "Bitmaps (*.bmp)|*.bmp|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf";
    struct Case {
        const char* format;
        bool enhanced;
        const char* ext;
        int index;
    };
    const Case cases[] = {
        {"as Bitmap", true, "bmp", 1}, {"as Metafile", true, "emf", 2}, {"as Metafile", false, "wmf", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + (c.enhanced ? "" : " old"));
        SelectFormat(d, c.format);
        // Only the metafile format has the Enhanced box. With the bitmap selected the cast gives
        // null and the flag is not used.
        if (auto* emf = dynamic_cast<TEMFExportFormat*>(d.SelectedFormat()))
            emf->Options()->CBEnhanced->SetChecked(c.enhanced);
        // No value means the operator cancels. Nothing needs to be written, because the test looks
        // only at the options the dialog was opened with.
        dialogs.AnswerSave(std::nullopt);
        d.SaveClick();
        const TFileDialogOptions& o = dialogs.Requests().back().File;
        EXPECT_EQ(o.Filter, filter);
        EXPECT_EQ(o.DefaultExt, c.ext);
        // The index counts the filter's entries from 1. The metafile format owns two of them, and
        // clearing Enhanced moves it from 2 to 3 along with the extension.
        EXPECT_EQ(o.FilterIndex, c.index);
        EXPECT_TRUE(o.OverwritePrompt);
    }
}

TEST_F(ExportDialog, KeepingTheAspectRatio) {
    struct Case {
        bool keep;
        bool width;  // which edit is typed in
        int typed;
        int otherAfter;
    };
    // 400 x 250: height = round(width / 1.6), width = round(height * 1.6).
    // A side out of range leaves the other as it was; a side in range never
    // makes the other leave it (3000 high would be 4800 wide).
    const Case cases[] = {{true, true, 200, 125},   {true, true, 101, 63},    {true, false, 100, 160},
                          {true, false, 33, 53},    {false, true, 200, 250},  {false, false, 100, 400},
                          {true, true, 99999, 250}, {true, true, -5, 250},    {true, false, 5000, 400},
                          {true, false, 3000, 3000}, {true, true, 3000, 1875}};
    for (const Case& c : cases) {
        // A new dialog for each row, so that every one starts from 400 x 250. In the same dialog
        // the typed sides would build on each other.
        TPlotExportForm& d = Open();
        // The box is set before the text, because typing is what moves the other side. Worked
        // through: 101 / 1.6 = 63.125 gives 63, and 33 * 1.6 = 52.8 gives 53. A height of 3000
        // asks for a width of 4800 and gets the limit, 3000.
        d.CBAspect->SetChecked(c.keep);
        (c.width ? d.EWidth : d.EHeight)->SetText(std::to_string(c.typed));
        EXPECT_EQ((c.width ? d.EHeight : d.EWidth)->GetText(), std::to_string(c.otherAfter))
            << c.keep << c.width << c.typed;
    }
}

// "%d bytes" is what the file gets: a 32-bit BMP is 54 header bytes and
// four bytes a pixel.
TEST_F(ExportDialog, TheFileSizeLabel) {
    TPlotExportForm& d = Open();
    EXPECT_EQ(d.SizeText(), "?");
    d.CBFileSize->SetChecked(true);
    EXPECT_EQ(d.SizeText(), std::to_string(54 + 400 * 250 * 4) + " bytes");
    // Only the width is typed. The height follows to 125 because the ratio is kept from the start,
    // so the label must say 54 + 100000 = 100054.
    d.EWidth->SetText("200");
    EXPECT_EQ(d.SizeText(), std::to_string(54 + 200 * 125 * 4) + " bytes");
    auto* bmp = dynamic_cast<TBMPExportFormat*>(d.SelectedFormat());
    ASSERT_NE(bmp, nullptr);
    bmp->Options()->CBColors->SetItemIndex(3);  // 256 colours: a palette, rows of 200 bytes
    // The colour depth was changed by code on the format's own options, so the label is refreshed
    // by hand. BMP rows are padded to four bytes, and 200 needs no padding: 54 + 1024 + 25000 =
    // 26078.
    d.RefreshSizeLabel();
    EXPECT_EQ(d.SizeText(), std::to_string(54 + 256 * 4 + 200 * 125) + " bytes");
    d.CBFileSize->SetChecked(false);
    EXPECT_EQ(d.SizeText(), "?");
}

TEST_F(ExportDialog, TheNativeSaveReplacesTheExtension) {
    struct Case {
        int form;
        const char* typed;
        const char* written;
        const char* filter;
    };
    // The chosen form decides the extension, not the typed name: n2.chart saved as text becomes
    // n2.txt, and n3 without an extension gets .xml added.
    const Case cases[] = {{0, "n1.foo", "n1.chart", "VavIdudu files (*.chart)|*.chart"},
                          {1, "n2.chart", "n2.txt", "VavIdudu files (*.txt)|*.txt"},
                          {2, "n3", "n3.xml", "VavIdudu files (*.xml)|*.xml"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TPlotExportForm& d = Open();
        d.PageControl1->SetActivePage(d.TabNative);
        d.RGNative->SetItemIndex(c.form);
        dialogs.AnswerSave(temp.Path() + c.typed);
        d.SaveClick();
        EXPECT_EQ(dialogs.Requests().back().File.Filter, c.filter);
        EXPECT_TRUE(FileExists(temp.Path() + c.written));
        // The typed name must not be left on disk beside the corrected one.
        if (std::string(c.typed) != c.written) EXPECT_FALSE(FileExists(temp.Path() + c.typed));
    }
}

TEST_F(ExportDialog, NativeTextIsCopiedAndViewedButNotBinary) {
    TPlotExportForm& d = Open();
    d.PageControl1->SetActivePage(d.TabNative);
    std::string viewed;
    // The hook takes the text that would be viewed. It holds a reference to a local variable, so
    // it must not run once this test has ended.
    d.ViewTextHook = [&](const std::string& text) { viewed = text; };
    struct Case {
        int form;
        bool enabled;
        const char* starts;
    };
    const Case cases[] = {{0, false, ""}, {1, true, "object "}, {2, true, "<?xml"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        d.RGNative->SetItemIndex(c.form);
        d.RefreshButtons();
        EXPECT_EQ(d.BCopy->GetEnabled(), c.enabled);
        EXPECT_EQ(d.BNativeView->GetEnabled(), c.enabled);
        EXPECT_TRUE(d.BSave->GetEnabled());
        // Both are emptied in each round, so text from the form before cannot satisfy the checks.
        clipboard.Clear();
        viewed.clear();
        // The handlers are called even where the buttons are disabled, so the refusal has to hold
        // in the handler as well as in the button.
        d.CopyClick();
        d.NativeViewClick();
        EXPECT_EQ(clipboard.GetText().substr(0, std::string(c.starts).size()), c.starts);
        EXPECT_EQ(viewed.substr(0, std::string(c.starts).size()), c.starts);
        // The binary row has an empty prefix, which matches any text, so it is this check that
        // requires nothing to be viewed.
        EXPECT_EQ(viewed.empty(), !c.enabled);
    }
}

TEST_F(ExportDialog, DataTabStatesByFormatAndDelimiter) {
    struct Case {
        int format;  // Text, XML, HTML Table, Excel
        int delimiter;  // Space, Tab, Comma, Colon, Custom
        const char* custom;
        char16_t ch;
        int filterIndex;
        bool copy, delim, encoding, xmlEncoding;
    };
    // For text the filter index is the delimiter's index plus one, 1 to 5; the other formats
    // follow as 6, 7 and 8 whatever the delimiter. An empty custom field falls back to a space.
    // The entry called Colon gives a semicolon. The delimiter still follows its list for formats
    // that do not use it, as the XML row with Tab shows.
    const Case cases[] = {
        {0, 0, "", u' ', 1, true, true, true, false},    {0, 1, "", u'\t', 2, true, true, true, false},
        {0, 2, "", u',', 3, true, true, true, false},    {0, 3, "", u';', 4, true, true, true, false},
        {0, 4, "|", u'|', 5, true, true, true, false},   {0, 4, "", u' ', 5, true, true, true, false},
        {1, 1, "", u'\t', 6, true, false, true, true},   {2, 1, "", u'\t', 7, true, false, false, false},
        {3, 3, "", u';', 8, false, false, false, false},
    };
    TPlotExportForm& d = Open();
    d.PageControl1->SetActivePage(d.TabData);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + "/" + std::to_string(c.delimiter));
        d.RGFormat->SetItemIndex(c.format);
        d.CBDelim->SetItemIndex(c.delimiter);
        d.ECustom->SetText(c.custom);
        // The controls were set by code, so their states are brought up to date by hand before
        // they are read.
        d.RefreshButtons();
        EXPECT_EQ(d.Delimiter(), c.ch);
        EXPECT_EQ(d.DataFilterIndex(), c.filterIndex);
        EXPECT_EQ(d.BCopy->GetEnabled(), c.copy);
        EXPECT_TRUE(d.BSave->GetEnabled());
        EXPECT_TRUE(d.BSend->GetEnabled());
        EXPECT_EQ(d.CBDelim->GetEnabled(), c.delim);
        EXPECT_EQ(d.ECustom->GetEnabled(), c.delim && c.delimiter == 4);
        EXPECT_EQ(d.CBEncoding->GetEnabled(), c.encoding);
        EXPECT_EQ(d.CBXMLEnc->GetEnabled(), c.xmlEncoding);
    }
    // The preview memo never shows a spreadsheet.
    d.CBDataPreview->SetChecked(true);
    EXPECT_FALSE(d.MemoPreview->GetVisible());
}

// The save dialog's filter picks the format; a text entry keeps the
// delimiter chosen before.
TEST_F(ExportDialog, TheDataFilterIndexBothWays) {
    struct Case {
        int answered;
        int format;
    };
    // Answers 1 to 5 all mean text, and 6, 7 and 8 pick formats 1, 2 and 3. The delimiter must
    // survive each of them, so answering 3, the comma entry, still leaves Colon.
    const Case cases[] = {{3, 0}, {1, 0}, {5, 0}, {6, 1}, {7, 2}, {8, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answered);
        TPlotExportForm& d = Open();
        d.PageControl1->SetActivePage(d.TabData);
        d.CBDelim->SetItemIndex(3);  // Colon
        dialogs.AnswerSave(temp.Path() + "data.out", c.answered);
        d.SaveClick();
        const TFileDialogOptions& o = dialogs.Requests().back().File;
        // This is the index the dialog was opened with, not the one answered: text with Colon at
        // list index 3 gives 4.
        EXPECT_EQ(o.FilterIndex, 4);
        EXPECT_EQ(o.Filter,
                  "Space delimited text files (*.txt)|*.txt|Tab delimited text files (*.txt)|*.txt|"
                  "Comma delimited text files (*.csv)|*.csv|Colon delimited text files (*.txt)|*.txt|"
                  "Custom delimited text files (*.txt)|*.txt|XML files (*.xml)|*.xml|HTML files (*.htm)|*.htm|"
                  "Microsoft Excel files (*.xls)|*.xls");
        EXPECT_EQ(d.RGFormat->GetItemIndex(), c.format);
        EXPECT_EQ(d.CBDelim->GetItemIndex(), 3);
        EXPECT_EQ(d.Delimiter(), u';');
    }
}

// The saved data as Python's csv reads it with the delimiter the dialog
// shows, and as xlrd reads the spreadsheet the "Excel" entry picks.
TEST_F(ExportDialog, SavedDataIsReadBackByPython) {
    struct Case {
        int delimiter;
        int answered;
        const char* pyDelimiter;
        const char* name;
    };
    // In the second row the operator picks the comma entry and a .csv name while Colon is set. The
    // file must still be separated by semicolons.
    const Case cases[] = {
        {3, 4, ";", "colon.txt"}, {3, 3, ";", "colon.csv"}, {2, 3, ",", "comma.csv"}, {0, 1, " ", "space.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPlotExportForm& d = Open();
        d.PageControl1->SetActivePage(d.TabData);
        d.CBDelim->SetItemIndex(c.delimiter);
        d.CBLabels->SetChecked(false);
        const std::string path = temp.Path() + c.name;
        dialogs.AnswerSave(path, c.answered);
        d.SaveClick();
        // The delimiter is quoted because a bare semicolon or space would be taken by the shell.
        // Error output is joined to normal output, so a Python failure shows up in the comparison
        // as text.
        const std::string py = std::string(QMX_PYTHON) +
            " -c \"import csv,sys; rows=list(csv.reader(open(sys.argv[1],encoding='cp1250',newline=''),"
            "delimiter=sys.argv[2])); print(len(rows), rows[0], rows[5], rows[6])\" " +
            path + " '" + c.pyDelimiter + "' 2>&1";
        // The header (the X list's name, the series title), the five points
        // (the last at X = 40, Y = 2), and the final empty line.
        EXPECT_EQ(test::RunCommand(py).Out, "7 ['X', 'Forward'] ['40', '2'] []\n");
    }
    TPlotExportForm& d = Open();
    d.PageControl1->SetActivePage(d.TabData);
    const std::string xls = temp.Path() + "data.xls";
    // The answer 8 alone turns the save into a spreadsheet; the format was not set on the page
    // beforehand.
    dialogs.AnswerSave(xls, 8);
    d.SaveClick();
    EXPECT_EQ(d.DataFormat(), TDataFormat::Excel);
    const std::string py = std::string(QMX_PYTHON) +
        " -c \"import xlrd,sys; s=xlrd.open_workbook(sys.argv[1],encoding_override='cp1250').sheet_by_index(0);"
        "print(s.nrows, s.row_values(0), s.row_values(5))\" " +
        xls + " 2>&1";
    // Six rows, the header and five points, with no empty row at the end as in the text files. The
    // value column is headed Y here and not by the series title.
    EXPECT_EQ(test::RunCommand(py).Out, "6 ['X', 'Y'] [40.0, 2.0]\n");
}

TEST_F(ExportDialog, DataCopyAndPreviewFollowTheControls) {
    auto* back = new TLineSeries(form);
    back->SetTitle("Back");
    chart->AttachSeries(*back);
    back->AddPointXY(0, 7);
    TPlotExportForm& d = Open();
    d.PageControl1->SetActivePage(d.TabData);
    d.CBLabels->SetChecked(false);
    d.CBDataPreview->SetChecked(true);
    ASSERT_TRUE(d.MemoPreview->GetVisible());
    // Each series' own X column (Back's alone would need none).
    EXPECT_EQ(d.MemoPreview->GetText().substr(0, 25), "X\tForward\tX\tBack\n0\t0\t0\t7\n");
    // Index 2 is the second series, since 0 stands for all of them. DataChange is called by hand
    // to rebuild the preview.
    d.CBSeries->SetItemIndex(2);  // Back
    d.DataChange();
    EXPECT_EQ(d.MemoPreview->GetText().substr(0, 7), "Back\n7\n");
    d.CopyClick();
    // The clipboard text ends its lines with a carriage return and line feed and keeps the final
    // empty line, while the preview shows plain line feeds.
    EXPECT_EQ(clipboard.GetText(), "Back\r\n7\r\n\r\n");
    d.RGFormat->SetItemIndex(3);
    d.DataChange();
    EXPECT_FALSE(d.MemoPreview->GetVisible());
}

TEST_F(ExportDialog, OnItsOwnTheDialogKeepsItsSize) {
    TEditorOptions options(temp.Path() + "editor.ini");
    // The sizes are stored before the dialog is opened, because it takes them over while opening.
    options.SaveEditorInteger(kOptExportWidth, 520);
    options.SaveEditorInteger(kOptExportHeight, 380);
    context.Options = &options;
    TPlotExportForm& d = Open();
    EXPECT_TRUE(d.BClose->GetVisible());
    EXPECT_EQ(d.GetWidth(), 520);
    EXPECT_EQ(d.GetHeight(), 380);
    d.SetBounds(0, 0, 610, 400);
    TCloseAction action = caHide;
    // The close handler is called directly, as it is the step that stores the size. The options
    // must then hold the new 610 x 400 instead of 520 x 380.
    d.OnClose(d, action);
    EXPECT_EQ(options.ReadEditorInteger(kOptExportWidth, 0), 610);
    EXPECT_EQ(options.ReadEditorInteger(kOptExportHeight, 0), 400);
}

TEST_F(ExportDialog, AChartWithoutSeriesCannotExportData) {
    // Done before the dialog opens, so it never sees a series. The fixture's line pointer must not
    // be used after this.
    chart->FreeSeriesOfClass(nullptr);
    TPlotExportForm& d = Open();
    d.PageControl1->SetActivePage(d.TabData);
    d.RefreshButtons();
    EXPECT_FALSE(d.BCopy->GetEnabled());
    EXPECT_FALSE(d.BSave->GetEnabled());
    EXPECT_FALSE(d.BSend->GetEnabled());
    EXPECT_FALSE(d.BPreview->GetEnabled());
}

// Mailed and previewed files are written into the private folder, a folder
// of their own each, under "VavIdudu", and stay there after the call: the
// mail program reads its attachment later.
TEST_F(ExportDialog, MailedAndPreviewedFilesStayInThePrivateFolder) {
    TPlotExportForm& d = Open();
    ASSERT_TRUE(d.BSend->GetEnabled());
    d.SendClick();
    // A second send under the same file name must not overwrite the first, which the mail program
    // may still have to read. It therefore gets a folder with the next number.
    d.SendClick();
    ASSERT_EQ(mailed.size(), 2u);
    // Still there once the call has returned.
    for (const std::string& f : mailedFiles) EXPECT_TRUE(FileExists(f)) << f;
    EXPECT_EQ(mailed[0], temp.Path() + "export-1/VavIdudu.bmp | VavIdudu | there");
    EXPECT_EQ(mailed[1], temp.Path() + "export-2/VavIdudu.bmp | VavIdudu | there");
    EXPECT_EQ(Kind(temp.Path() + "export-1/VavIdudu.bmp"), "bmp");
    struct stat st {};
    ASSERT_EQ(::stat((temp.Path() + "export-1").c_str(), &st), 0);
    // The mask leaves only the permission bits. 0700 lets the owner in and nobody else, and the
    // parent folder is held to the same below.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(temp.Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Each tab's extension.
    d.PageControl1->SetActivePage(d.TabNative);
    d.RGNative->SetItemIndex(2);
    d.RefreshButtons();
    // Preview is enabled here although the desktop names only bmp as handled; on the picture tab
    // that same answer would have to match the format's extension.
    ASSERT_TRUE(d.BPreview->GetEnabled());
    d.PreviewClick();
    d.PageControl1->SetActivePage(d.TabData);
    d.CBDelim->SetItemIndex(2);
    d.RefreshButtons();
    d.PreviewClick();
    ASSERT_EQ(opened.size(), 2u);
    // Mail and preview draw on one count: two sends took 1 and 2, so the previews get 3 and 4.
    EXPECT_EQ(opened[0], temp.Path() + "export-3/VavIdudu.xml");
    EXPECT_EQ(opened[1], temp.Path() + "export-4/VavIdudu.csv");
    EXPECT_TRUE(FileExists(opened[0]));

    mailWorks = false;
    d.PageControl1->SetActivePage(d.TabPicture);
    dialogs.AnswerMessage(mrOk);
    d.SendClick();
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].Text, "ErrEksportPoczta");
    // The file stays even when mailing fails, under the next number.
    EXPECT_TRUE(FileExists(temp.Path() + "export-5/VavIdudu.bmp"));
}

// When the desktop cannot mail or open the export, the operator is told in
// the error box what happened, in the program's language.
TEST_F(ExportDialog, SendAndPreviewSayWhyNothingHappened) {
    struct Case {
        const char* name;
        bool mail, mailWorks, openWorks;
        bool send;  // Send clicked, else Preview
        TExportTab tab;
        const char* message;
        bool sendStaysEnabled;
    };
    const Case cases[] = {
        {"no mail program", false, true, true, true, TExportTab::Picture, "ErrEksportBrakPoczty", false},
        {"the mail program does not start", true, false, true, true, TExportTab::Data, "ErrEksportPoczta", true},
        {"no program opens the picture", true, true, false, false, TExportTab::Picture, "ErrEksportPodglad .bmp",
         true},
        {"no program opens the text", true, true, false, false, TExportTab::Native, "ErrEksportPodglad .txt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags are set before the dialog is opened, because its button states depend on them.
        canMail = c.mail;
        mailWorks = c.mailWorks;
        openWorks = c.openWorks;
        TPlotExportForm& d = Open();
        d.PageControl1->SetActivePage(c.tab == TExportTab::Picture ? d.TabPicture
                                      : c.tab == TExportTab::Native ? d.TabNative
                                                                    : d.TabData);
        if (c.tab == TExportTab::Native) d.RGNative->SetItemIndex(1);
        d.RefreshButtons();
        // The requests pile up over the rows, so each round compares with the count before its own
        // click. Exactly one more means one box and no second message.
        const size_t before = dialogs.Requests().size();
        dialogs.AnswerMessage(mrOk);
        // Send is called even in the first row, where its button is disabled, and must still
        // answer with the message.
        c.send ? d.SendClick() : d.PreviewClick();
        ASSERT_EQ(dialogs.Requests().size(), before + 1);
        const auto& box = dialogs.Requests().back();
        EXPECT_EQ(box.Kind, TDialogKind::MessageBox);
        EXPECT_EQ(box.Text, c.message);
        EXPECT_EQ(box.Caption, "ErrInfo");
        EXPECT_EQ(box.Icon, TMsgIcon::Error);
        EXPECT_EQ(d.BSend->GetEnabled(), c.sendStaysEnabled && c.mail);
        EXPECT_TRUE(dialogs.Failures().empty());
    }
}

// The Size tab's sides: whole pixels from 0 (the chart's own side) to 3000,
// the range of their up-down buttons; anything else is no side.
TEST(PictureSide, TakesWholePixelsFromZeroToTheMaximum) {
    struct Case {
        const char* text;
        std::optional<int> side;
    };
    // Spaces around a number are accepted, but a sign is not, even a plus. The twenty-digit number
    // is too large for any built-in integer and must be refused, not wrapped into the range. The
    // last row holds the letter O between its digits.
    const Case cases[] = {{"0", 0},
                          {"1", 1},
                          {"640", 640},
                          {" 480 ", 480},
                          {"3000", 3000},
                          {"3001", std::nullopt},
                          {"99999", std::nullopt},
                          {"99999999999999999999", std::nullopt},
                          {"-5", std::nullopt},
                          {"+5", std::nullopt},
                          {"12.5", std::nullopt},
                          {"1e3", std::nullopt},
                          {"", std::nullopt},
                          {" ", std::nullopt},
                          {"abc", std::nullopt},
                          {"4O0", std::nullopt}};
    // Pins the limit the rows for 3000 and 3001 are written for; if it changes, they have to
    // change with it.
    EXPECT_EQ(kPictureSideMax, 3000);
    for (const Case& c : cases) EXPECT_EQ(PictureSide(c.text), c.side) << '"' << c.text << '"';
}

// A side out of its range is refused with a message naming the field and
// its range before anything is drawn: no file (not even a 0 x 0 bitmap), no
// save dialog, no clipboard picture, nothing mailed or opened.
TEST_F(ExportDialog, APictureSizeOutOfRangeIsRefusedAndNothingIsWritten) {
    struct Size {
        const char* width;
        const char* height;
        const char* message;
    };
    const Size sizes[] = {{"-5", "250", "ErrEksportSzerokosc 0..3000"},
                          {"99999", "250", "ErrEksportSzerokosc 0..3000"},
                          {"", "250", "ErrEksportSzerokosc 0..3000"},
                          {"wide", "250", "ErrEksportSzerokosc 0..3000"},
                          {"400", "3001", "ErrEksportWysokosc 0..3000"},
                          {"400", "-1", "ErrEksportWysokosc 0..3000"}};
    enum class TAction { Save, Copy, Send, Preview };
    const TAction actions[] = {TAction::Save, TAction::Copy, TAction::Send, TAction::Preview};
    int n = 0;
    // Six sizes times four actions make 24 rounds, each with a new dialog, because all four ways
    // out of the dialog have to refuse on their own.
    for (const Size& z : sizes)
        for (TAction a : actions) {
            SCOPED_TRACE(std::string(z.width) + " x " + z.height + " action " + std::to_string(static_cast<int>(a)));
            TPlotExportForm& d = Open();
            // With the ratio kept, typing one side could change the other, and the pair under test
            // would not be the one in the table.
            d.CBAspect->SetChecked(false);
            d.CBFileSize->SetChecked(true);
            d.EWidth->SetText(z.width);
            d.EHeight->SetText(z.height);
            // Typing measures nothing out of range.
            EXPECT_EQ(d.SizeText(), "?");
            const std::string path = temp.Path() + "refused-" + std::to_string(++n) + ".bmp";
            const size_t before = dialogs.Requests().size();
            dialogs.AnswerMessage(mrOk);
            clipboard.Clear();
            switch (a) {
                case TAction::Save: d.SaveClick(); break;
                case TAction::Copy: d.CopyClick(); break;
                case TAction::Send: d.SendClick(); break;
                case TAction::Preview: d.PreviewClick(); break;
            }
            // No answer for a save dialog is queued. One new request that is a message box shows
            // that the size was refused before the save dialog came up.
            ASSERT_EQ(dialogs.Requests().size(), before + 1);
            EXPECT_EQ(dialogs.Requests().back().Kind, TDialogKind::MessageBox);
            EXPECT_EQ(dialogs.Requests().back().Text, z.message);
            EXPECT_EQ(dialogs.Requests().back().Icon, TMsgIcon::Error);
            EXPECT_TRUE(dialogs.Failures().empty());
            EXPECT_FALSE(FileExists(path));
            EXPECT_FALSE(clipboard.HasPicture());
            // These lists are never emptied between rounds, so a single file mailed or opened in
            // any round fails this one and those after it.
            EXPECT_TRUE(mailed.empty());
            EXPECT_TRUE(opened.empty());
            // export-1 is the name the first mailed or previewed file would get, so its absence
            // shows that not even a folder was made.
            EXPECT_FALSE(DirectoryExists(temp.Path() + "export-1"));
        }
}

// The sides that are in range still export: 0 takes the chart's own side.
TEST_F(ExportDialog, PictureSizesAtTheEndsOfTheRangeAreWritten) {
    struct Case {
        const char* width;
        const char* height;
        int bytes;  // a 32-bit BMP: 54 header bytes, four a pixel
    };
    // The sizes come to 400054, 58 and 12054 bytes. The exact length shows that the typed sides
    // were used as they stand.
    const Case cases[] = {{"0", "0", 54 + 400 * 250 * 4}, {"1", "1", 54 + 4}, {"3000", "1", 54 + 3000 * 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        TPlotExportForm& d = Open();
        // Otherwise the sides would pull at each other: a width of 3000 would set the height to
        // 1875, and typing 1 as the height would then make the width 2.
        d.CBAspect->SetChecked(false);
        d.EWidth->SetText(c.width);
        d.EHeight->SetText(c.height);
        const std::string path = temp.Path() + "side-" + c.width + ".bmp";
        dialogs.AnswerSave(path);
        d.SaveClick();
        EXPECT_EQ(Slurp(path).size(), static_cast<size_t>(c.bytes));
    }
    EXPECT_TRUE(dialogs.Failures().empty());
}

TEST_F(ExportDialog, SendAndPreviewOnlyWhereTheDesktopHasThem) {
    struct Case {
        bool mail;
        std::string handled;
        bool folder;
        bool send, preview;
    };
    // The bitmap format is selected when the dialog opens, so a desktop that handles only emf
    // turns Preview off. Without a temporary folder both go, since each has to write its file
    // there first.
    const Case cases[] = {{true, "bmp", true, true, true},
                          {false, "bmp", true, false, true},
                          {true, "emf", true, true, false},
                          {true, "bmp", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handled + (c.mail ? " mail" : "") + (c.folder ? " folder" : ""));
        canMail = c.mail;
        handled = c.handled;
        // The folder and the flags are set before Open, which works out the button states from
        // them.
        context.TempFolder = c.folder ? &temp : nullptr;
        TPlotExportForm& d = Open();
        EXPECT_EQ(d.BSend->GetEnabled(), c.send);
        EXPECT_EQ(d.BPreview->GetEnabled(), c.preview);
    }
}

}  // namespace
}  // namespace qmx
