/*
 * Drives the Paging and General pages of the chart editor as a user would and checks the chart
 * behind them, then the other way round. A test usually prepares the chart first and then opens
 * the page, because the controls take their first values at that moment. From then on typed text
 * and clicks must reach the chart, and some changes made on the chart must reach the page. The
 * printing tests write a PDF into a temporary folder and read it back with command line tools. The
 * last test works on bare fonts without any dialog.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "charts/canvas/panel.h"
#include "charts/editor/chart_editor.h"
#include "charts/editor/font_shape_editors_p.h"
#include "charts/editor/general_page_p.h"
#include "charts/editor/mouse_cursor_editor_p.h"
#include "charts/editor/paging_page_p.h"
#include "charts/editor/plot3d_page.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "editor_test_contexts.h"
#include "platform/controls/forms.h"
#include "platform/graphics/printers.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/files.h"
#include "test_util/gui_test_env.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

// Holds a form with one chart and, once a test opens it, the editor dialog. The chart is built on
// the fixture's own canvas library, so the printing tests can give that library their printers.
struct PagesTest : ::testing::Test, test::TEditorContexts {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    PagesTest() {
        RegisterSeriesUnitTypes(engine);
        RegisterEditorPages(registry);
        form = new TForm(&app);
        chart = new TChart(form, &lib);
        chart->SetName("Chart1");
    }
    // The dialog works on the chart and the context, so it is closed while both still exist.
    ~PagesTest() override { dialog.reset(); }
    // Y runs from 0 to 4 and repeats. Each point is labelled with its index, "L0", "L1" and so on,
    // which lets the printing tests tell which points landed on a sheet.
    TLineSeries& AddLine(const std::string& title, int points) {
        auto* s = new TLineSeries(form);
        s->SetTitle(title);
        for (int i = 0; i < points; ++i) s->AddPointXY(i, i % 5, "L" + std::to_string(i));
        chart->AddSeries(*s);
        return *s;
    }
    // Shows a new editor, switches to the tab the way a user does and returns the form hosted
    // there. Page must be the type that belongs to the tab. The reference is valid until dialog is
    // reset or replaced.
    template <class Page>
    Page& Open(TChartEditorTab tab) {
        dialog = std::make_unique<TChartEditForm>(nullptr, &context);
        dialog->SetChart(chart);
        dialog->Show();
        dialog->SubPage->SelectTabByUser(dialog->SubTabs[tab]->TabIndex());
        auto* page = dynamic_cast<Page*>(dialog->PageOf(dialog->SubTabs[tab]));
        EXPECT_NE(page, nullptr);
        return *page;
    }
    TChartCanvasLibrary lib;
    TForm* form;
    TChart* chart;
    std::unique_ptr<TChartEditForm> dialog;
};

// ---- Paging ----------------------------------------------------------------------------------

TEST_F(PagesTest, NoPagesFollowsThePointsPerPage) {
    AddLine("Speed", 30);
    auto& page = Open<TFormPlotPage>(cetPaging);
    EXPECT_TRUE(dialog->SubTabs[cetPaging]->GetTabVisible());
    // 0 points per page means no paging, so the 30 points count as a single page.
    EXPECT_EQ(page.SEPointsPerPage->GetText(), "0");
    EXPECT_TRUE(page.CBNoPages->GetChecked());
    EXPECT_FALSE(page.CBNoPages->GetEnabled());
    EXPECT_EQ(page.LabelPages->GetCaption(), "Page 1 of 1");
    // The page-number tool has no class here: its controls stay hidden.
    EXPECT_FALSE(page.CBPageNum->GetVisible());
    EXPECT_FALSE(page.BEditTool->GetVisible());

    // The steps run one after another on the same page, so each starts from what the previous one
    // left behind.
    struct Step {
        const char* typed;
        int points;
        bool noPages;
        const char* label;
    };
    // The page count is 30 divided by the points per page, rounded up. 10 gives 3 pages, 15 gives
    // 2, and 7 gives 5, because four pages hold 28 points and two are left over. "1x" keeps the 15
    // of the step before.
    const Step steps[] = {
        {"10", 10, false, "Page 1 of 3"},
        {"7", 7, false, "Page 1 of 5"},
        {"", 0, true, "Page 1 of 1"},  // an empty text is no paging
        {"15", 15, false, "Page 1 of 2"},
        {"1x", 15, false, "Page 1 of 2"},  // not a number: nothing changes
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed);
        page.SEPointsPerPage->UserType(s.typed);
        EXPECT_EQ(chart->Pages().GetMaxPointsPerPage(), s.points);
        EXPECT_EQ(page.CBNoPages->GetChecked(), s.noPages);
        // The box can only be used to switch paging off. While there are no pages it is checked
        // and disabled, and a number in the edit box is the way back.
        EXPECT_EQ(page.CBNoPages->GetEnabled(), !s.noPages);
        EXPECT_EQ(page.LabelPages->GetCaption(), s.label);
    }
    // Checking "No pages" puts the points per page back to 0.
    page.SEPointsPerPage->UserType("10");
    page.CBNoPages->UserClick();
    EXPECT_EQ(chart->Pages().GetMaxPointsPerPage(), 0);
    EXPECT_EQ(page.UDPointsPerPage->GetPosition(), 0);
    EXPECT_FALSE(page.CBNoPages->GetEnabled());
}

TEST_F(PagesTest, TheBoxesWriteThePagingSettings) {
    AddLine("Speed", 30);
    chart->Pages().SetMaxPointsPerPage(10);
    auto& page = Open<TFormPlotPage>(cetPaging);
    // Pairs a check box with a reader of the setting it should control. The legend box writes to
    // the legend, not to the page settings.
    struct Case {
        TCheckBox* box;
        std::function<bool()> value;
    };
    const Case cases[] = {
        {page.CBScaleLast, [&] { return chart->Pages().GetScaleLastPage(); }},
        {page.CBPageLegend, [&] { return chart->Legend().GetCurrentPage(); }},
        {page.CBAutoScale, [&] { return chart->Pages().GetAutoScale(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box->GetName());
        // The test starts from whatever the setting is, so it doesn't depend on defaults. Two
        // clicks prove both directions and put the setting back.
        const bool before = c.value();
        EXPECT_EQ(c.box->GetChecked(), before);
        c.box->UserClick();
        EXPECT_EQ(c.value(), !before);
        c.box->UserClick();
        EXPECT_EQ(c.value(), before);
    }
}

TEST_F(PagesTest, NavigatorButtonsMoveThroughThePagesAndFollowThem) {
    AddLine("Speed", 30);
    chart->Pages().SetMaxPointsPerPage(10);
    auto& page = Open<TFormPlotPage>(cetPaging);
    TChartPageNavigator& nav = *page.ChartPageNavigator1;
    EXPECT_EQ(nav.Chart(), chart);
    // Writes the four buttons as one text in the order First, Prior, Next, Last, with 1 for
    // enabled. On the first of three pages this is "0011", as there is nowhere to go back to.
    auto states = [&] {
        std::string s;
        for (TPlotNavigateBtn b : {nbFirst, nbPrior, nbNext, nbLast}) s += nav.Button(b)->GetEnabled() ? '1' : '0';
        return s;
    };
    EXPECT_EQ(states(), "0011");
    struct Step {
        TPlotNavigateBtn button;
        int current;
        const char* enabled;  // First, Prior, Next, Last
    };
    // The walk visits the middle, the end, the middle and the start. First and Prior are on
    // whenever a page lies before the current one, Next and Last whenever one lies after it.
    const Step steps[] = {
        {nbNext, 2, "1111"}, {nbLast, 3, "1100"}, {nbPrior, 2, "1111"}, {nbFirst, 1, "0011"},
    };
    for (const Step& s : steps) {
        nav.Button(s.button)->UserClick();
        EXPECT_EQ(chart->Pages().GetCurrent(), s.current);
        EXPECT_EQ(states(), s.enabled);
        EXPECT_EQ(page.LabelPages->GetCaption(), "Page " + std::to_string(s.current) + " of 3");
    }
    // A page change made elsewhere, and more data, reach the buttons.
    chart->Pages().SetCurrent(3);
    EXPECT_EQ(states(), "1100");
    auto& series = static_cast<TLineSeries&>(*chart->SeriesAt(0));
    // Five more points make 35, which is four pages of 10. Page 3 is then no longer the last, so
    // Next and Last come back on.
    for (int i = 30; i < 35; ++i) series.AddPointXY(i, 1);
    series.NotifyDataChanged();
    EXPECT_EQ(nav.PageCount(), 4);
    EXPECT_EQ(states(), "1111");
    // Only charts with axes are attached.
    TCustomPlotPanelExtended plain(form);
    // The navigator doesn't keep its former chart when it is given a panel it can't use. It ends
    // up with no panel and all four buttons off.
    nav.AttachPanel(&plain);
    EXPECT_EQ(nav.Panel(), nullptr);
    EXPECT_EQ(states(), "0000");
}

TEST_F(PagesTest, OnePageDisablesTheFourButtons) {
    // 8 points fit on one page of 10, so there is no other page to go to, even though paging is
    // switched on.
    AddLine("Speed", 8);
    chart->Pages().SetMaxPointsPerPage(10);
    auto& page = Open<TFormPlotPage>(cetPaging);
    for (TPlotNavigateBtn b : {nbFirst, nbPrior, nbNext, nbLast})
        EXPECT_FALSE(page.ChartPageNavigator1->Button(b)->GetEnabled()) << PlotNavButtonName(b);
}

TEST_F(PagesTest, TheProgramsEditorHidesPaging) {
    // The dialog is built by hand because Open offers no place for this step: the hidden tabs are
    // named before the chart is set and the form is shown.
    dialog = std::make_unique<TChartEditForm>(nullptr, &context);
    dialog->HiddenTabs.Include(cetPaging);
    dialog->SetChart(chart);
    dialog->Show();
    EXPECT_FALSE(dialog->SubTabs[cetPaging]->GetTabVisible());
    EXPECT_TRUE(dialog->SubTabs[cetGeneral]->GetTabVisible());
}

// ---- printing pages through the navigator, read back from the PDF ----------------------------
std::string RunTool(const std::string& cmd) { return test::RunCommand(cmd).Out; }

// Splits the text at white space. Whole words are compared, so "L2" is not found inside "L12" or
// "L25".
std::set<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::set<std::string> out;
    for (std::string w; in >> w;) out.insert(w);
    return out;
}

// Adds a PDF printer to the fixture and the means to read its output back.
struct NavigatorPrinting : PagesTest {
    // The skip happens before the test body runs, so a machine without the two tools reports a
    // skipped test and not a failed one.
    void SetUp() override {
        if (std::system("command -v pdfinfo >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "poppler tools missing";
        // The library needs its printers before the navigator prints for the first time.
        lib.Printers = &printers;
        chart->SetClipPoints(false);
    }
    // Reads the number after "Pages:" in the tool's report. The 6 is the length of that word with
    // its colon, and atoi passes over the blanks that follow. If there is no such line, for
    // example because no file was written, the result is 0.
    int PdfPages() {
        const std::string info = RunTool("pdfinfo " + pdf);
        const auto at = info.find("Pages:");
        return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
    }
    // Sheets count from 1. Giving the same number as first and last limits the text to one sheet,
    // and the final dash sends it to standard output.
    std::set<std::string> PageWords(int page) {
        const std::string p = std::to_string(page);
        return Words(RunTool("pdftotext -f " + p + " -l " + p + " " + pdf + " -"));
    }
    // These three depend on their order: the path is made from the folder and the printer list
    // from the path. Members are initialised as declared, so moving one up would use another
    // before it exists.
    TTempFolder temp;
    std::string pdf = temp.Path() + "pages.pdf";
    TPrinters printers{{{"PDF", pdf, 0, true}}};
};

TEST_F(NavigatorPrinting, OnePagePrintsWithoutADialog) {
    AddLine("Speed", 8);
    chart->Pages().SetMaxPointsPerPage(10);
    auto& page = Open<TFormPlotPage>(cetPaging);
    page.ChartPageNavigator1->PrintPages();
    // With a single page there is no range to choose, so no question is asked.
    EXPECT_TRUE(dialogs.Requests().empty());
    EXPECT_TRUE(dialogs.Failures().empty());
    EXPECT_EQ(PdfPages(), 1);
    // "L7" labels the last of the eight points, so finding it shows that the sheet has real chart
    // content.
    EXPECT_EQ(PageWords(1).count("L7"), 1u);
}

TEST_F(NavigatorPrinting, ThreePagesPrintTheRangeChosenInThePrintDialog) {
    AddLine("Speed", 30);
    chart->Pages().SetMaxPointsPerPage(10);
    auto& page = Open<TFormPlotPage>(cetPaging);
    TPrintChoice choice;
    choice.Range = TPrintRange::PageNums;
    choice.FromPage = 2;
    choice.ToPage = 3;
    // The answer is prepared first, because PrintPages asks and prints within one call.
    dialogs.AnswerPrint(choice);
    page.ChartPageNavigator1->PrintPages();
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    // This is what the dialog was offered, not what was answered: a page range preset to the whole
    // chart, 1 to 3, with the same limits.
    const TPrintChoice& asked = dialogs.Requests()[0].PrintChoice;
    EXPECT_EQ(asked.Range, TPrintRange::PageNums);
    EXPECT_EQ(asked.FromPage, 1);
    EXPECT_EQ(asked.MinPage, 1);
    EXPECT_EQ(asked.ToPage, 3);
    EXPECT_EQ(asked.MaxPage, 3);
    // Pages 2 to 3 make two sheets. A count of 3 would mean that the chosen range was ignored.
    EXPECT_EQ(PdfPages(), 2);
    // Sheet 1 holds chart page 2 (points 10..19), sheet 2 page 3.
    const auto first = PageWords(1), second = PageWords(2);
    EXPECT_EQ(first.count("L12"), 1u);
    EXPECT_EQ(first.count("L2"), 0u);
    EXPECT_EQ(second.count("L25"), 1u);
    // Printing visits other pages, but the chart must be back on the page the user was looking at.
    EXPECT_EQ(chart->Pages().GetCurrent(), 1);

    // Cancelled: nothing prints.
    std::filesystem::remove(pdf);
    // An empty answer stands for a cancelled dialog.
    dialogs.AnswerPrint(std::nullopt);
    page.ChartPageNavigator1->PrintPages();
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// ---- General: zoom, scroll, cursor -----------------------------------------------------------

TEST_F(PagesTest, ZoomOffDisablesTheTenZoomControlsButNotHistoricalUnzoom) {
    // Zoom is switched off before the page opens, so this also checks the state the controls load
    // with.
    chart->Zoom().Allow = false;
    auto& page = Open<TFormPlotGeneral>(cetGeneral);
    // An edit box and its up-down are listed separately, since disabling one of them alone would
    // leave a way to change the value.
    const std::vector<TControl*> dependent = {page.CBAnimatedZoom, page.SEAniZoomSteps, page.UDAniZoomSteps,
                                              page.EMinPix,        page.UDMinPix,       page.BZoomPen,
                                              page.BZoomColor,     page.CBDir,          page.CBZoomMouse,
                                              page.CBUpLeft};
    EXPECT_FALSE(page.CBAllowZoom->GetChecked());
    for (TControl* c : dependent) EXPECT_FALSE(c->GetEnabled()) << c->GetName();
    EXPECT_TRUE(page.CBHistory->GetEnabled());
    // One click must enable the whole group at once, without opening the page again.
    page.CBAllowZoom->UserClick();
    EXPECT_TRUE(chart->Zoom().Allow);
    for (TControl* c : dependent) EXPECT_TRUE(c->GetEnabled()) << c->GetName();
}

TEST_F(PagesTest, ZoomAndScrollControlsLoadAndWriteTheChart) {
    // These values are set on the chart first and must show up in the controls as soon as the page
    // opens.
    chart->Zoom().AnimatedSteps = 5;
    chart->Zoom().MinimumPixels = 20;
    chart->Zoom().Direction = tzdHorizontal;
    chart->ScrollMouseButton = mbMiddle;
    auto& page = Open<TFormPlotGeneral>(cetGeneral);
    EXPECT_EQ(page.SEAniZoomSteps->GetText(), "5");
    EXPECT_EQ(page.EMinPix->GetText(), "20");
    EXPECT_EQ(page.CBDir->GetItemIndex(), 0);
    EXPECT_EQ(page.RGPanning->GetItemIndex(), static_cast<int>(pmBoth));
    // Index 2 is the middle button here and index 0 the left one, as the cases below confirm. In
    // the direction box 0 is horizontal and 1 vertical.
    EXPECT_EQ(page.CBScrollMouse->GetItemIndex(), 2);

    struct Case {
        const char* what;
        std::function<void()> act;
        std::function<bool()> holds;
    };
    // The order matters. The scroll button is chosen while its box is still enabled, then the
    // panning choice disables that box and the next case enables it again. The check boxes get one
    // click each and must end up on, so the test relies on their being off at the start.
    const Case cases[] = {
        {"steps", [&] { page.SEAniZoomSteps->UserType("12"); }, [&] { return chart->Zoom().AnimatedSteps == 12; }},
        {"minimum pixels", [&] { page.EMinPix->UserType("30"); }, [&] { return chart->Zoom().MinimumPixels == 30; }},
        {"direction", [&] { page.CBDir->UserSelect(1); }, [&] { return chart->Zoom().Direction == tzdVertical; }},
        {"zoom button", [&] { page.CBZoomMouse->UserSelect(2); }, [&] { return chart->Zoom().MouseButton == mbMiddle; }},
        {"up left", [&] { page.CBUpLeft->UserClick(); }, [&] { return chart->Zoom().UpLeftZooms; }},
        {"animated", [&] { page.CBAnimatedZoom->UserClick(); }, [&] { return chart->Zoom().Animated; }},
        {"history", [&] { page.CBHistory->UserClick(); }, [&] { return chart->Zoom().GetHistory(); }},
        {"scroll button", [&] { page.CBScrollMouse->UserSelect(0); }, [&] { return chart->ScrollMouseButton == mbLeft; }},
        {"no panning disables the scroll button",
         [&] { page.RGPanning->UserSelect(0); },
         [&] { return chart->AllowPanning == pmNone && !page.CBScrollMouse->GetEnabled(); }},
        {"vertical panning enables it",
         [&] { page.RGPanning->UserSelect(2); },
         [&] { return chart->AllowPanning == pmVertical && page.CBScrollMouse->GetEnabled(); }},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_TRUE(c.holds()) << c.what;
    }
}

TEST_F(PagesTest, TheCursorEditorSetsTheChartsCursorAndItsRestoreCursor) {
    auto& page = Open<TFormPlotGeneral>(cetGeneral);
    // Embedded in the editor: made at once.
    ASSERT_NE(page.CursorEditor(), nullptr);
    TMouseCursorEdit& editor = *page.CursorEditor();
    // The entry is looked up by its name, so the test doesn't depend on where it stands in the
    // list.
    const int hand = editor.CBCursor->Items().IndexOf("HandPoint");
    ASSERT_GE(hand, 0);
    editor.CBCursor->UserSelect(hand);
    EXPECT_EQ(chart->GetCursor(), crHandPoint);
    // The saved cursor has to change as well, or restoring it later would bring the old one back.
    EXPECT_EQ(chart->SavedCursor, crHandPoint);
}

// ---- General: fonts --------------------------------------------------------------------------

TEST_F(PagesTest, FirstPublishedFontIsFoundDepthFirstPastTheMarksFont) {
    TLineSeries line(form);
    auto* shape = new TChartShape(form);
    // The second argument names a font to pass over. A line series has no font besides that of its
    // marks, so the search comes back with null.
    EXPECT_EQ(FirstPublishedFont(line, &line.Marks().Font()), nullptr);
    EXPECT_EQ(FirstPublishedFont(line), &line.Marks().Font());  // found inside Marks
    // A shape has a font of its own, which is found once the marks font is passed over.
    EXPECT_EQ(FirstPublishedFont(*shape, &shape->Marks().Font()), &shape->Font());
    delete shape;
}

TEST_F(PagesTest, TheFontsListHoldsEveryFontSortedByCaption) {
    AddLine("Speed", 3);
    auto* shape = new TChartShape(form);
    shape->SetTitle("Box");
    chart->AddSeries(*shape);
    // The custom axis adds two entries, one for its labels and one for its title, and is numbered
    // from 0.
    TChartAxis& custom = chart->AddCustomAxis(false);
    auto& page = Open<TFormPlotGeneral>(cetGeneral);
    // The captions the page lists, sorted without regard to case.
    const std::vector<std::string> expected = {
        "Bottom axis", "Bottom axis (Axis Title)", "Box", "Box (marks)", "Custom axis 0",
        "Custom axis 0 (Axis Title)", "Depth axis", "Depth axis (Axis Title)", "Depth Top axis",
        "Depth Top axis (Axis Title)", "Footer", "Left axis", "Left axis (Axis Title)", "Legend", "Legend title",
        "Right axis", "Right axis (Axis Title)", "Speed (marks)", "SubFooter", "SubTitle", "Title", "Top axis",
        "Top axis (Axis Title)"};
    std::vector<std::string> shown;
    for (int i = 0; i < page.LBFonts->Count(); ++i) shown.push_back(page.LBFonts->Items()[i]);
    // The line series appears only with its marks, while the shape has one entry for its own font
    // and one for its marks.
    EXPECT_EQ(shown, expected);
    // Each entry carries its font as the attached object. Comparing addresses shows that the list
    // refers to the chart's own fonts and not to equal copies. An unknown caption gives null.
    auto fontOf = [&](const std::string& caption) {
        const int i = page.LBFonts->Items().IndexOf(caption);
        return i < 0 ? nullptr : page.LBFonts->Items().GetObject(i);
    };
    EXPECT_EQ(fontOf("Box"), &shape->Font());
    EXPECT_EQ(fontOf("Box (marks)"), &shape->Marks().Font());
    EXPECT_EQ(fontOf("Custom axis 0 (Axis Title)"), &custom.Title().Font());
    EXPECT_EQ(fontOf("Depth Top axis"), &chart->DepthTopAxis().LabelsFont());
    EXPECT_EQ(fontOf("Legend title"), &chart->Legend().Title().Font());
    EXPECT_EQ(fontOf("SubFooter"), &chart->SubFoot().Font());
    // Only the main title's font is selected and edited.
    EXPECT_EQ(page.LBFonts->SelCount(), 1);
    EXPECT_EQ(page.EditedFont(), &chart->Title().Font());
    ASSERT_NE(page.FontEditor(), nullptr);
    EXPECT_EQ(page.FontEditor()->EditedFont(), &chart->Title().Font());

    // "All Fonts" selects every font; unchecked, the title's again.
    page.CBAllFonts->UserClick();
    // The single click must reach each entry of the list, and the next one must bring back exactly
    // the starting state.
    EXPECT_EQ(page.LBFonts->SelCount(), page.LBFonts->Count());
    page.CBAllFonts->UserClick();
    EXPECT_EQ(page.LBFonts->SelCount(), 1);
    EXPECT_EQ(page.EditedFont(), &chart->Title().Font());
}

TEST_F(PagesTest, ChangingOnlyTheSizeOfThreeFontsKeepsTheirNames) {
    // Title, legend and bottom axis start with different names and sizes, so a wrongly copied
    // attribute would be visible. The footer is never selected and serves as the control.
    TPlotFont& title = chart->Title().Font();
    TPlotFont& legend = chart->Legend().Font();
    TPlotFont& bottom = chart->BottomAxis().LabelsFont();
    TPlotFont& foot = chart->Foot().Font();
    title.SetName("Courier New");
    title.SetSize(10);
    legend.SetName("Times New Roman");
    legend.SetSize(8);
    legend.SetColor(clRed);
    bottom.SetName("Verdana");
    bottom.SetSize(9);
    foot.SetName("Georgia");
    foot.SetSize(11);
    auto& page = Open<TFormPlotGeneral>(cetGeneral);
    page.PageControl1->SelectTabByUser(page.TabFonts->TabIndex());
    // Title (edited) with Legend and Bottom axis, as Ctrl+clicks select them.
    page.LBFonts->UserSelect(page.LBFonts->Items().IndexOf("Title"));
    page.LBFonts->UserSelect(page.LBFonts->Items().IndexOf("Legend"), TShiftState{ssCtrl});
    page.LBFonts->UserSelect(page.LBFonts->Items().IndexOf("Bottom axis"), TShiftState{ssCtrl});
    // The first of these two clicks takes Title out of the selection and the second puts it back.
    // Three fonts stay selected and Title is the one being edited, which the assertions below make
    // sure of.
    page.LBFonts->UserSelect(page.LBFonts->Items().IndexOf("Title"), TShiftState{ssCtrl});
    page.LBFonts->UserSelect(page.LBFonts->Items().IndexOf("Title"), TShiftState{ssCtrl});
    ASSERT_EQ(page.EditedFont(), &title);
    ASSERT_EQ(page.LBFonts->SelCount(), 3);

    // The editor changes the title's font itself, and the page passes just the new size on to the
    // other two.
    page.FontEditor()->ESize->UserType("14");
    EXPECT_EQ(title.GetSize(), 14);
    for (TPlotFont* f : {&legend, &bottom}) EXPECT_EQ(f->GetSize(), 14);
    EXPECT_EQ(title.GetName(), "Courier New");
    EXPECT_EQ(legend.GetName(), "Times New Roman");
    EXPECT_EQ(bottom.GetName(), "Verdana");
    EXPECT_EQ(legend.GetColor(), clRed);
    // Not selected: untouched.
    EXPECT_EQ(foot.GetSize(), 11);

    // A later change carries only what changed since.
    page.FontEditor()->CBBold->UserClick();
    for (TPlotFont* f : {&title, &legend, &bottom}) EXPECT_TRUE(f->GetStyle().Contains(fsBold));
    // The size is still 14 after the second change, and the names checked above are not affected
    // by typing a size.
    EXPECT_EQ(legend.GetSize(), 14);
    EXPECT_FALSE(foot.GetStyle().Contains(fsBold));

    // Once the page is gone the title's font has its own handler back.
    dialog.reset();
    title.SetSize(20);
    EXPECT_EQ(legend.GetSize(), 14);
}

// Each attribute the edit carries over, changed alone on the edited font,
// reaches the other font and changes nothing else there.
TEST(FontAttributes, OnlyTheChangedAttributeIsCopied) {
    test::EnsureGuiSession();
    struct Case {
        const char* what;
        std::function<void(TPlotFont&)> change;
    };
    // The two shadow switches are flipped instead of set, so the change is a real one whatever the
    // default is.
    const Case cases[] = {
        {"name", [](TPlotFont& f) { f.SetName("Verdana"); }},
        {"size", [](TPlotFont& f) { f.SetSize(17); }},
        {"style", [](TPlotFont& f) { f.SetStyle(TFontStyles{fsItalic}); }},
        {"colour", [](TPlotFont& f) { f.SetColor(clGreen); }},
        {"inter-character size", [](TPlotFont& f) { f.SetInterCharSize(3); }},
        {"shadow horizontal size", [](TPlotFont& f) { f.GetShadow()->SetHorizSize(4); }},
        {"shadow vertical size", [](TPlotFont& f) { f.GetShadow()->SetVertSize(5); }},
        {"shadow colour", [](TPlotFont& f) { f.GetShadow()->SetColor(clBlue); }},
        {"shadow visible", [](TPlotFont& f) { f.GetShadow()->SetVisible(!f.GetShadow()->GetVisible()); }},
        {"shadow transparency", [](TPlotFont& f) { f.GetShadow()->SetTransparency(40); }},
        {"shadow smooth", [](TPlotFont& f) { f.GetShadow()->SetSmooth(!f.GetShadow()->GetSmooth()); }},
        {"gradient visible", [](TPlotFont& f) { f.GetGradient()->SetVisible(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // "before" and "edited" differ in one attribute. "expected" is the target with the same
        // change made directly on it, so the copy must arrive at the same result.
        TPlotFont before, edited, target, expected;
        // The target starts out different from the others in name, size, colour and shadow.
        // Copying too much would overwrite one of these and be noticed.
        target.SetName("Georgia");
        target.SetSize(9);
        target.SetColor(clMaroon);
        target.GetShadow()->SetHorizSize(1);
        edited.Assign(before);
        c.change(edited);
        expected.Assign(target);
        c.change(expected);
        // Only what differs between the first two fonts may reach the third. In the "size" case
        // the target becomes 17 but stays Georgia, maroon and with a horizontal shadow size of 1.
        CopyChangedFontAttributes(before, edited, target);
        // All twelve attributes are compared in each case, so both a change that is lost and one
        // that comes along uninvited will fail. A new attribute needs a case above and a
        // comparison here.
        EXPECT_EQ(target.GetName(), expected.GetName());
        EXPECT_EQ(target.GetSize(), expected.GetSize());
        EXPECT_TRUE(target.GetStyle() == expected.GetStyle());
        EXPECT_EQ(target.GetColor(), expected.GetColor());
        EXPECT_EQ(target.GetInterCharSize(), expected.GetInterCharSize());
        EXPECT_EQ(target.GetShadow()->GetHorizSize(), expected.GetShadow()->GetHorizSize());
        EXPECT_EQ(target.GetShadow()->GetVertSize(), expected.GetShadow()->GetVertSize());
        EXPECT_EQ(target.GetShadow()->GetColor(), expected.GetShadow()->GetColor());
        EXPECT_EQ(target.GetShadow()->GetVisible(), expected.GetShadow()->GetVisible());
        EXPECT_EQ(target.GetShadow()->GetTransparency(), expected.GetShadow()->GetTransparency());
        EXPECT_EQ(target.GetShadow()->GetSmooth(), expected.GetShadow()->GetSmooth());
        EXPECT_EQ(target.GetGradient()->GetVisible(), expected.GetGradient()->GetVisible());
    }
}

}  // namespace
}  // namespace qmx
