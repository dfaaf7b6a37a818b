// The print preview dialog: its place in the editor's Print tab, the margin
// fields and what they refuse, a drag in the preview, "Reset Margins",
// "Detail:", working without a printer, the application's printer left as
// it was, the printer set-up, a chart printed through the dialog into a
// PDF checked by pdfinfo, pdftoppm with numpy, and pdftotext, and a print to
// file that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

#include "charts/editor/chart_editor.h"
#include "charts/editor/editor_context.h"
#include "charts/editor/plot3d_page.h"
#include "charts/editor/print_preview.h"
#include "charts/editor/print_preview_panel_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "platform/controls/forms.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/printers.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/files.h"
#include "test_util/failing_writes.h"
#include "test_util/gui_test_env.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

// Puts a chart with one line of five points, x from 0 to 40, on a form and gives it two printers
// that write PDF files into a temporary folder. The chart reaches the printers through lib, which
// is why a test can swap the printer list before it opens the dialog. Scripted dialogs take the
// place of the real ones: answers are queued before the click and the requests are read after it.
struct PreviewDialogFixture : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    PreviewDialogFixture() {
        RegisterSeriesUnitTypes(engine);
        RegisterEditorPages(registry);
        lib.Printers = &printers;
        form = new TForm(&app);
        chart = new TChart(form, &lib);
        chart->SetName("Chart1");
        chart->SetBounds(0, 0, 400, 250);
        line = new TLineSeries(form);
        chart->AttachSeries(*line);
        for (int i = 0; i < 5; ++i) line->AddPointXY(i * 10.0, i * 0.5);
    }
    // The dialog reads the chart's print settings when it shows, so a test that depends on them
    // changes them before calling this.
    TChartPreview& Open() {
        dialog = std::make_unique<TChartPreview>(nullptr);
        dialog->SetChart(chart);
        dialog->Dialogs = &dialogs;
        dialog->Show();
        test_input::ProcessEvents();
        return *dialog;
    }
    // Members are built in the order written, and several use earlier ones: the paths need temp,
    // the printers the paths, engine the registry, context the engine and the dialogs.
    TTempFolder temp;
    std::string pdfA = temp.Path() + "a.pdf";
    TPrinters printers{{{"PDF A", pdfA, 0, true}, {"PDF B", temp.Path() + "b.pdf", 0, false}}};
    TChartCanvasLibrary lib;
    TClassRegistry registry;
    TChartEngineContext engine{registry};
    TScriptedDialogs dialogs;
    TChartEditorContext context{engine, &dialogs};
    TApplication app;
    TForm* form;
    TChart* chart;
    TLineSeries* line;
    // Last, so that it is destroyed first, while the printers, the scripted dialogs and the chart
    // it points to still exist.
    std::unique_ptr<TChartPreview> dialog;
};

TEST_F(PreviewDialogFixture, TheEditorsPrintTabEmbedsItWithoutItsClosePanel) {
    TChartEditForm editor(nullptr, &context);
    editor.SetChart(chart);
    editor.Show();
    ASSERT_TRUE(editor.TabPrint->GetTabVisible());
    editor.MainPage->SelectTabByUser(editor.TabPrint->TabIndex());
    auto* page = dynamic_cast<TChartPreview*>(editor.PageOf(editor.TabPrint));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ClassName(), "TPlotPreviewForm");
    EXPECT_FALSE(page->PanelClose->GetVisible());
    EXPECT_EQ(page->Chart(), chart);
    EXPECT_EQ(page->PlotPreview->GetPanel(), chart);
    EXPECT_TRUE(page->BPrint->GetEnabled());
}

TEST_F(PreviewDialogFixture, ShowingStartsLandscapeWithTheChartsSettings) {
    // The slider position is the resolution plus 100, so -30 shows as 70.
    chart->PrintResolution = -30;
    TChartPreview& d = Open();
    EXPECT_EQ(d.GetCaption(), "VavIdudu Print Preview");
    EXPECT_EQ(d.Printers->Items().Count(), 2);
    EXPECT_EQ(d.Printers->GetItemIndex(), 0);
    EXPECT_EQ(d.Orientation->GetItemIndex(), 1);
    EXPECT_EQ(d.OwnPrinter()->Orientation(), TPrinterOrientation::poLandscape);
    EXPECT_TRUE(d.CBProp->GetChecked());
    EXPECT_EQ(d.Resolution->GetPosition(), 70);
    // Showing computes new proportional margins, but that does not count as a user's change, so
    // Reset is still off.
    EXPECT_FALSE(d.BReset->GetEnabled());
    EXPECT_FALSE(d.CBSmooth->GetChecked());
    // Proportional margins for the landscape page, shown in the fields.
    EXPECT_EQ(chart->PrintMargins, chart->ProportionalPrintMarginsFor(d.OwnPrinter()));
    EXPECT_EQ(d.SELeftMa->GetText(), std::to_string(chart->PrintMargins.Left));
    EXPECT_EQ(d.SETopMa->GetText(), std::to_string(chart->PrintMargins.Top));
    EXPECT_EQ(d.UDTopMa->Increment, 5);
    EXPECT_EQ(d.UDTopMa->GetMax(), 100);
}

TEST_F(PreviewDialogFixture, AMarginLeavingNoRoomGoesBackAndChangesNothing) {
    // With proportional margins off, showing leaves these four as they are. Left and right are
    // percentages of the page width: 60 + 40 = 100 would leave no room for the chart, so the field
    // goes back to 20, while 59 + 40 = 99 leaves one percent and is taken.
    chart->PrintProportional = false;
    chart->PrintMargins = TRect{20, 10, 40, 10};
    TChartPreview& d = Open();
    d.SELeftMa->UserType("60");
    EXPECT_EQ(d.SELeftMa->GetText(), "20");
    EXPECT_EQ(chart->PrintMargins, (TRect{20, 10, 40, 10}));
    EXPECT_FALSE(d.BReset->GetEnabled());
    // 59 leaves room.
    d.SELeftMa->UserType("59");
    EXPECT_EQ(chart->PrintMargins.Left, 59);
    EXPECT_EQ(d.SELeftMa->GetText(), "59");
}

TEST_F(PreviewDialogFixture, TypingAMarginUnchecksProportionalAndKeepsTheValue) {
    TChartPreview& d = Open();
    ASSERT_TRUE(d.CBProp->GetChecked());
    const TRect shown = chart->PrintMargins;
    d.SETopMa->UserType("25");
    EXPECT_FALSE(d.CBProp->GetChecked());
    EXPECT_FALSE(chart->PrintProportional);
    // Typing turns the option off without recomputing, so only the top changes and the other three
    // keep their proportional values.
    EXPECT_EQ(chart->PrintMargins, (TRect{shown.Left, 25, shown.Right, shown.Bottom}));
    EXPECT_EQ(d.SETopMa->GetText(), "25");
}

TEST_F(PreviewDialogFixture, ADragInThePreviewUnchecksProportionalAndShowsThePercentages) {
    TChartPreview& d = Open();
    TPlotPreviewPanel& p = *d.PlotPreview;
    const TRect m = p.MarginsRect();
    ASSERT_GT(m.Right, m.Left);
    // Half way down, the pointer is on the left margin line and away from the top and bottom ones.
    const int y = (m.Top + m.Bottom) / 2;
    p.DoMouseDown(mbLeft, {}, m.Left, y);
    p.DoMouseMove({ssLeft}, m.Left + 15, y);
    p.DoMouseUp(mbLeft, {}, m.Left + 15, y);
    EXPECT_FALSE(d.CBProp->GetChecked());
    EXPECT_FALSE(chart->PrintProportional);
    // The expected margins come from the same conversion applied to the moved rectangle. The old
    // percentages would not do even for the three sides left alone, because going from pixels back
    // to percent may round differently.
    const TRect want = PreviewMarginPercents(p.PaperRect(), TRect{m.Left + 15, m.Top, m.Right, m.Bottom});
    EXPECT_EQ(chart->PrintMargins, want);
    EXPECT_EQ(d.SELeftMa->GetText(), std::to_string(want.Left));
    EXPECT_EQ(d.SERightMa->GetText(), std::to_string(want.Right));
    EXPECT_EQ(d.SETopMa->GetText(), std::to_string(want.Top));
    EXPECT_EQ(d.SEBotMa->GetText(), std::to_string(want.Bottom));
}

TEST_F(PreviewDialogFixture, ResetMarginsBringsBackTheMarginsOfTheShow) {
    // Proportional is off so that showing keeps these margins, which then become the ones to go
    // back to.
    chart->PrintProportional = false;
    chart->PrintMargins = TRect{12, 14, 16, 18};
    TChartPreview& d = Open();
    EXPECT_FALSE(d.BReset->GetEnabled());
    d.SELeftMa->UserType("30");
    // Enabled once the margins differ from the saved ones: the second edit
    // sees the first.
    d.SERightMa->UserType("20");
    EXPECT_TRUE(d.BReset->GetEnabled());
    d.BReset->Click();
    EXPECT_EQ(chart->PrintMargins, (TRect{12, 14, 16, 18}));
    EXPECT_EQ(d.SELeftMa->GetText(), "12");
    EXPECT_EQ(d.SERightMa->GetText(), "16");
    EXPECT_FALSE(d.BReset->GetEnabled());
}

TEST_F(PreviewDialogFixture, UncheckingProportionalEnablesResetAndCheckingRecomputes) {
    chart->PrintMargins = TRect{1, 2, 3, 4};
    TChartPreview& d = Open();
    d.CBProp->UserClick();
    EXPECT_FALSE(chart->PrintProportional);
    EXPECT_TRUE(d.BReset->GetEnabled());
    d.CBProp->UserClick();
    EXPECT_TRUE(chart->PrintProportional);
    EXPECT_FALSE(d.BReset->GetEnabled());
    EXPECT_EQ(chart->PrintMargins, chart->ProportionalPrintMarginsFor(d.OwnPrinter()));
    // Click runs the handler although the button is disabled here. What comes back is 1, 2, 3, 4,
    // the margins from before the show, not the proportional ones that showing put in their place.
    d.BReset->Click();
    EXPECT_EQ(chart->PrintMargins, (TRect{1, 2, 3, 4}));
}

TEST_F(PreviewDialogFixture, DetailSetsThePrintResolution) {
    TChartPreview& d = Open();
    // Resolution is the position minus 100: the two ends of the slider and one value between, 36 -
    // 100 = -64.
    for (auto [position, resolution] : {std::pair{0, -100}, std::pair{100, 0}, std::pair{36, -64}}) {
        SCOPED_TRACE(position);
        d.Resolution->UserMove(position);
        EXPECT_EQ(chart->PrintResolution, resolution);
    }
}

TEST_F(PreviewDialogFixture, MarginLinesAndSmoothFollowTheirBoxes) {
    TChartPreview& d = Open();
    d.ShowMargins->UserClick();
    EXPECT_FALSE(d.PlotPreview->Margins().GetVisible());
    d.CBSmooth->UserClick();
    EXPECT_TRUE(d.PlotPreview->GetAsBitmap());
}

TEST_F(PreviewDialogFixture, WithoutAPrinterItPreviewsInScreenProportionsAndCannotPrint) {
    TPrinters none;
    // The chart was built with lib earlier, but the list is looked up through the pointer when the
    // dialog opens, so the empty one counts.
    lib.Printers = &none;
    lib.ScreenSize = TSize{1600, 900};
    TChartPreview& d = Open();
    EXPECT_FALSE(d.BPrint->GetEnabled());
    EXPECT_FALSE(d.BSetup->GetEnabled());
    EXPECT_FALSE(d.Orientation->GetEnabled());
    EXPECT_EQ(d.Printers->Items().Count(), 0);
    const TSize page = d.PlotPreview->PageSize();
    EXPECT_EQ(page.cx, 1600);
    EXPECT_EQ(page.cy, 900);
    const TRect client = d.PlotPreview->GetPanelRect();
    EXPECT_EQ(d.PlotPreview->PaperRect(),
              PreviewPaperRect(client.Right - client.Left, client.Bottom - client.Top, 1600, 900));
    // Proportional margins are left as they are without a printer.
    EXPECT_EQ(chart->PrintMargins, (TRect{15, 15, 15, 15}));
    d.BPrint->Click();
    EXPECT_TRUE(dialogs.Requests().empty());
    // none is a local and the dialog a member of the fixture, so the dialog has to go first.
    dialog.reset();
}

TEST_F(PreviewDialogFixture, WithoutAChartTheMarginControlsAreOff) {
    // Not through Open, which sets a chart. The printers are given directly, so Print is off for
    // want of a chart and not for want of a printer.
    dialog = std::make_unique<TChartPreview>(nullptr);
    dialog->SetPrinterList(&printers);
    dialog->Show();
    EXPECT_FALSE(dialog->CBProp->GetEnabled());
    EXPECT_FALSE(dialog->Resolution->GetEnabled());
    EXPECT_FALSE(dialog->SELeftMa->GetEnabled());
    EXPECT_FALSE(dialog->BPrint->GetEnabled());
    EXPECT_FALSE(dialog->BSetup->GetEnabled());  // no set-up dialog given
}

TEST_F(PreviewDialogFixture, TheApplicationsPrinterIsLeftAsItWas) {
    // The dialog works on a printer object of its own. This one belongs to the shared list, so the
    // test notes it at index 0 and portrait, changes printer and orientation in the dialog, and
    // looks at it again at the end.
    TPrinter& appPrinter = printers.Printer();
    ASSERT_EQ(appPrinter.PrinterIndex(), 0);
    ASSERT_EQ(appPrinter.Orientation(), TPrinterOrientation::poPortrait);
    {
        TChartPreview& d = Open();
        EXPECT_EQ(appPrinter.Orientation(), TPrinterOrientation::poPortrait);
        d.Printers->UserSelect(1);
        EXPECT_EQ(d.OwnPrinter()->PrinterIndex(), 1);
        d.Orientation->UserSelect(1);
        EXPECT_EQ(d.OwnPrinter()->Orientation(), TPrinterOrientation::poLandscape);
        // The answer has to be queued before the click that asks. The request carries PDF B, the
        // printer selected at that moment; the answer PDF A then moves both the dialog's own
        // printer and the list back to entry 0.
        dialogs.AnswerPrinterSetup(std::string("PDF A"));
        d.BSetup->Click();
        EXPECT_EQ(d.OwnPrinter()->PrinterIndex(), 0);
        EXPECT_EQ(d.Printers->GetItemIndex(), 0);
        ASSERT_EQ(dialogs.Requests().size(), 1u);
        EXPECT_EQ(dialogs.Requests()[0].Kind, TDialogKind::PrinterSetup);
        EXPECT_EQ(dialogs.Requests()[0].Value, "PDF B");
        // Closed inside the block, so the checks after it also cover what closing does.
        dialog.reset();
    }
    // Every later report still prints on the application's choice.
    EXPECT_EQ(appPrinter.PrinterIndex(), 0);
    EXPECT_EQ(appPrinter.Orientation(), TPrinterOrientation::poPortrait);
    EXPECT_TRUE(dialogs.Failures().empty());
}

TEST_F(PreviewDialogFixture, PrintedThroughTheDialogTheChartSitsAtItsMarginsOnALandscapePage) {
    if (std::system("command -v pdfinfo >/dev/null && command -v pdftoppm >/dev/null && "
                    "command -v pdftotext >/dev/null") != 0)
        GTEST_SKIP() << "poppler tools missing";
    // The chart fills its printed rectangle with one colour to be found.
    lib.PanelFillWhilePrinting = true;
    // Without bevels the fill colour reaches the very edge of the chart, so the coloured area
    // marks its rectangle.
    chart->SetColor(0x00C000);
    chart->SetBevelOuter(bvNone);
    chart->SetBevelInner(bvNone);
    // A fixed axis from 0 to 40 in steps of 10 gives labels the script can look for: 10, 20 and
    // 30.
    chart->BottomAxis().SetAutomatic(false);
    chart->BottomAxis().SetMinimum(0);
    chart->BottomAxis().SetMaximum(40);
    chart->BottomAxis().SetIncrement(10);
    chart->BottomAxis().Title().SetCaption("Position");
    chart->LeftAxis().Title().SetCaption("Deviation");
    TChartPreview& d = Open();
    // With margins of 10, 20, 30 and 15 percent the chart should cover the page from 10 to 70
    // percent across and from 20 to 85 percent down. Four different values show up a swapped side.
    d.CBProp->UserClick();
    d.SELeftMa->UserType("10");
    d.SETopMa->UserType("20");
    d.SERightMa->UserType("30");
    d.SEBotMa->UserType("15");
    ASSERT_EQ(chart->PrintMargins, (TRect{10, 20, 30, 15}));
    d.BPrint->Click();
    // The script gets the same margins, colour, titles and labels as set above, so the two must be
    // kept in step. 2>&1 puts its error output into r.Out, which is shown on failure.
    const std::string cmd = std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/preview_print_check.py " + pdfA +
        " landscape 10,20,30,15 00C000 Position Deviation 10 20 30 2>&1";
    const auto r = test::RunCommand(cmd);
    EXPECT_EQ(r.ExitCode, 0) << r.Out;
    RecordProperty("check", r.Out);
    std::cout << r.Out;
}

// "Print to file (PDF)" × a full disk (files held to 4 KB), a folder that
// cannot take the file, and an existing file with room: with no room the
// chosen file keeps what it held, nothing is left beside it, and the
// failure is said in the words of every chart print; with room the new
// file replaces the old one whole.
TEST_F(PreviewDialogFixture, APrintToFileIsWholeOrLeavesTheOldFileAndAFailureIsSaid) {
    if (std::system("command -v pdftotext >/dev/null") != 0) GTEST_SKIP() << "pdftotext missing";
    namespace fs = std::filesystem;
    // AsksFile makes printing ask for a file name first, which is the Save request expected below.
    TPrinterEntry entry;
    entry.Name = "Print to file (PDF)";
    entry.AsksFile = true;
    entry.IsDefault = true;
    TPrinters toFile{{entry}};
    lib.Printers = &toFile;
    chart->LeftAxis().Title().SetCaption("Deviation check");
    // Other keys come back with a question mark in front, so a message built from a different key
    // fails the comparison.
    context.LanguageText = [](std::string_view key) -> std::string {
        if (key == "ErrDrukWykr") return "The chart could not be printed!";
        if (key == "ErrInfo") return "Error";
        return "?" + std::string(key);
    };
    TChartPreview& d = Open();
    d.EditorContext = &context;
    ASSERT_TRUE(d.BPrint->GetEnabled());
    // True when the print said exactly one thing: that the chart was not printed.
    const auto printSaysItFailed = [&] {
        // Requests pile up from one case to the next, so only those made after this count are
        // looked at.
        const size_t before = dialogs.Requests().size();
        d.BPrint->Click();
        const std::vector<TScriptedDialogs::TRequest> asked(dialogs.Requests().begin() + before,
                                                            dialogs.Requests().end());
        return asked.size() == 2 && asked[0].Kind == TDialogKind::Save &&
            asked[1].Kind == TDialogKind::MessageBox && asked[1].Text == "The chart could not be printed!" &&
            asked[1].Caption == "Error" && asked[1].Icon == TMsgIcon::Error;
    };
    enum class TWhere { FullDisk, UnwritableFolder, ExistingFile };
    const std::string old = "%PDF-1.4 the chart printed before\n";
    // A regular file used as a folder: nothing can be created below it, whatever rights the test
    // runs with.
    const std::string notAFolder = temp.Path() + "file";
    std::ofstream(notAFolder, std::ios::binary) << "a file, not a folder";
    for (const TWhere where : {TWhere::FullDisk, TWhere::UnwritableFolder, TWhere::ExistingFile}) {
        SCOPED_TRACE(where == TWhere::FullDisk               ? "full disk"
                         : where == TWhere::UnwritableFolder ? "unwritable folder"
                                                             : "an existing file, room");
        const fs::path folder = fs::path(temp.Path()) / "chosen";
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string pdf =
            where == TWhere::UnwritableFolder ? notAFolder + "/chart.pdf" : (folder / "chart.pdf").string();
        if (where != TWhere::UnwritableFolder) std::ofstream(pdf, std::ios::binary) << old;
        dialogs.AnswerSave(pdf);
        // Only a failed print shows a message, so only then is an answer queued; a leftover would
        // show in PendingAnswers.
        if (where != TWhere::ExistingFile) dialogs.AnswerMessage(mrOk);
        if (where == TWhere::FullDisk) {
            // In a child process: its answers and its limit stay there.
            EXPECT_EQ(test::RunWithFileSizeLimit(4096, printSaysItFailed), test::TLimitedWrite::ReturnedTrue);
            // The child used up its own copy of the answers, while here they are still queued.
            // Assigning a fresh object drops them and keeps the address, to which the dialog and
            // the context point.
            dialogs = TScriptedDialogs();
        } else if (where == TWhere::UnwritableFolder) {
            bool said = false;
            EXPECT_NO_THROW(said = printSaysItFailed());
            EXPECT_TRUE(said);
        } else {
            EXPECT_NO_THROW(d.BPrint->Click());
        }
        EXPECT_TRUE(dialogs.Failures().empty()) << dialogs.Failures().front();
        EXPECT_EQ(dialogs.PendingAnswers(), 0u);
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
        if (where == TWhere::UnwritableFolder) {
            EXPECT_TRUE(names.empty());
            continue;
        }
        // A temporary file left next to the chosen one would appear here as a second name.
        EXPECT_EQ(names, std::vector<std::string>{"chart.pdf"});
        std::ifstream in(pdf, std::ios::binary);
        const std::string now{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (where == TWhere::FullDisk) {
            EXPECT_EQ(now, old);
        } else {
            // The old content does not hold the axis title, so finding it proves that the new
            // print is in the file.
            const std::string text = test::RunCommand("pdftotext '" + pdf + "' - 2>&1").Out;
            EXPECT_NE(text.find("Deviation check"), std::string::npos) << text;
        }
    }
    dialog.reset();
}

}  // namespace
}  // namespace qmx
