// The print preview panel: the paper and margins it computes (against the
// worked numbers and a Python model over random sizes), the
// parts a pointer hits, what a drag changes, the drag step that never
// repaints the charts, and printing every listed panel on one page.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "charts/editor/mouse_cursor_editor_p.h"
#include "charts/editor/print_preview_panel_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "platform/controls/forms.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/printers.h"
#include "platform/rtl/files.h"
#include "test_util/gui_test_env.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

// ---- geometry ---------------------------------------------------------------------------------
TEST(PreviewGeometry, A4PortraitInA390By356ClientIs36DownAnd285High) {
    // An A4 page (210 x 297) is narrower than the client: a tenth of the
    // height off the top, a fifth off the height, centred across.
    const TRect p = PreviewPaperRect(390, 356, 2100, 2970);
    // 356 / 10 = 35.6 rounds to 36 for the top. Two tenths, 71.2, come off the height and leave
    // 284.8, which rounds to 285.
    EXPECT_EQ(p.Top, 36);
    EXPECT_EQ(p.Bottom - p.Top, 285);
    const int width = p.Right - p.Left;
    // 285 * 210 / 297 = 201.5 and a little more, so the half pixel of tolerance admits 202 but not
    // 201. The left side then is (390 - 202) / 2 = 94.
    EXPECT_NEAR(width, 285 * 210.0 / 297, 0.5);
    EXPECT_EQ(p.Left, (390 - width) / 2);
}

// The mirror of the portrait case: the width now limits the paper, so the tenth is taken from 400
// and the height follows from the page's proportions.
TEST(PreviewGeometry, WidePageTakesATenthOfTheWidthOffEachSide) {
    const TRect p = PreviewPaperRect(400, 300, 2970, 2100);
    EXPECT_EQ(p.Left, 40);
    EXPECT_EQ(p.Right - p.Left, 320);
    // 320 * 210 / 297 = 226.3, so the height has to be 226 and the top (300 - 226) / 2 = 37.
    EXPECT_NEAR(p.Bottom - p.Top, 320 * 210.0 / 297, 0.5);
    EXPECT_EQ(p.Top, (300 - (p.Bottom - p.Top)) / 2);
}

TEST(PreviewGeometry, PaperAndMarginRulesAgreeWithThePythonModelOverRandomSizes) {
    // The seed is fixed, so a failing case comes back on the next run.
    std::mt19937 rng(4711);
    auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    TTempFolder temp;
    const std::string cases = temp.Path() + "cases.txt";
    {
        // The enclosing block closes the stream, which flushes it. Without that the Python script
        // could read a file whose last lines are still in the buffer.
        std::ofstream f(cases);
        for (int i = 0; i < 3000; ++i) {
            const int w = in(20, 2500), h = in(20, 2000), pw = in(100, 20000), ph = in(100, 20000);
            // Percentages stop at 49, so two opposite margins take at most 98 percent and do not
            // cross.
            const TRect m{in(0, 49), in(0, 49), in(0, 49), in(0, 49)};
            const TRect paper = PreviewPaperRect(w, h, pw, ph);
            const TRect margins = PreviewMarginsRect(paper, m);
            // A long thin page can round to nothing: 100 by 20000 in a 20 by 20 client is 16 high
            // and 16 * 100 / 20000 = 0.08 wide. Percentages of an empty side mean nothing, so such
            // a case writes no line.
            if (paper.Right <= paper.Left || paper.Bottom <= paper.Top) continue;
            // The four sides are drawn independently, so Right may lie left of Left. The
            // percentages are compared for such crossed rectangles too.
            const TRect dragged{in(paper.Left, paper.Right), in(paper.Top, paper.Bottom), in(paper.Left, paper.Right),
                                in(paper.Top, paper.Bottom)};
            const TRect percents = PreviewMarginPercents(paper, dragged);
            // One case is one line of 24 numbers in this fixed order: client and page size, margin
            // percentages, paper, margins, dragged rectangle, resulting percentages. The script
            // reads the same layout, so a change here needs one there.
            for (int v : {w, h, pw, ph, m.Left, m.Top, m.Right, m.Bottom, paper.Left, paper.Top, paper.Right,
                          paper.Bottom, margins.Left, margins.Top, margins.Right, margins.Bottom, dragged.Left,
                          dragged.Top, dragged.Right, dragged.Bottom, percents.Left, percents.Top, percents.Right,
                          percents.Bottom})
                f << v << ' ';
            f << '\n';
        }
        // Halves: 35 / 10 and 25 / 10 round to even.
        for (auto [w, h] : {std::pair{35, 25}, std::pair{25, 35}, std::pair{45, 65}}) {
            // A square page in a 35 by 25 client is limited by the height, and 25 / 10 = 2.5 gives
            // a top of 2. Rounding halves up would give 3.
            const TRect paper = PreviewPaperRect(w, h, 1000, 1000);
            const TRect margins = PreviewMarginsRect(paper, TRect{15, 15, 15, 15});
            // The margins are written twice because the second set stands in the columns of the
            // dragged rectangle. This feeds the computed margins back through the percentages and
            // keeps the line at 24 numbers.
            for (int v : {w, h, 1000, 1000, 15, 15, 15, 15, paper.Left, paper.Top, paper.Right, paper.Bottom,
                          margins.Left, margins.Top, margins.Right, margins.Bottom, margins.Left, margins.Top,
                          margins.Right, margins.Bottom})
                f << v << ' ';
            const TRect percents = PreviewMarginPercents(paper, margins);
            f << percents.Left << ' ' << percents.Top << ' ' << percents.Right << ' ' << percents.Bottom << '\n';
        }
    }
    // The error stream is joined to the output, so a Python traceback shows up in the failure
    // message below.
    const auto r = test::RunCommand(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/preview_oracle.py " + cases +
                                    " 2>&1");
    EXPECT_EQ(r.ExitCode, 0) << r.Out;
}

TEST(PreviewGeometry, HitTestFollowsTheTableOrderWithItsCursors) {
    // The points below lie up to 4 pixels off the lines, which still counts as near: (96, 204) is
    // 4 away from both lines of the bottom-left corner. Corners have to be tested before edges, as
    // a point near a corner is also near two edges.
    const TRect m{100, 100, 300, 200};
    using P = TPreviewPart;
    struct Row {
        const char* name;
        int x, y;
        P part;
        TCursor cursor;
    };
    const Row rows[] = {
        {"top-left", 102, 97, P::TopLeft, -8},
        {"bottom-left", 96, 204, P::BottomLeft, -6},
        {"top-right", 304, 100, P::TopRight, -6},
        {"bottom-right", 300, 196, P::BottomRight, -8},
        {"left", 104, 150, P::Left, -14},
        {"right", 296, 150, P::Right, -14},
        {"bottom", 200, 203, P::Bottom, -15},
        {"top", 200, 101, P::Top, -15},
        {"inside", 200, 150, P::Move, crPlotHand},
        {"five pixels off is not near", 95, 150, P::None, crDefault},
        {"outside", 50, 50, P::None, crDefault},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The last two arguments allow resizing and moving, in that order.
        const P got = PreviewHitTest(m, r.x, r.y, true, true);
        EXPECT_EQ(got, r.part);
        EXPECT_EQ(PreviewPartCursor(got), r.cursor);
    }
    // The table compares this cursor by name, so its number is pinned separately.
    EXPECT_EQ(crPlotHand, 2020);
}

// In an area 6 pixels wide, x = 103 is 3 pixels from both lines and the order of the checks
// decides. The right line can still be caught from outside: x = 108 is 8 from the left line and 2
// from the right one.
TEST(PreviewGeometry, NarrowAreaPicksTheLeftSideAndShortTheBottom) {
    // Both vertical lines within 4 pixels: the left one comes first.
    EXPECT_EQ(PreviewHitTest(TRect{100, 100, 106, 200}, 103, 150, true, true), TPreviewPart::Left);
    // Both horizontal lines near: bottom comes before top.
    EXPECT_EQ(PreviewHitTest(TRect{100, 100, 300, 106}, 200, 103, true, true), TPreviewPart::Bottom);
}

// The two flags work separately: the first switches the edges and corners, the second the inside.
// A point near a line falls through to the inside test when resizing is off, and the line itself
// counts as inside.
TEST(PreviewGeometry, WithoutResizeEdgesGiveNothingButTheAreaStillMoves) {
    const TRect m{100, 100, 300, 200};
    EXPECT_EQ(PreviewHitTest(m, 100, 150, false, true), TPreviewPart::Move);  // on the line, inside
    EXPECT_EQ(PreviewHitTest(m, 97, 150, false, true), TPreviewPart::None);  // near, outside
    EXPECT_EQ(PreviewHitTest(m, 200, 150, false, false), TPreviewPart::None);
    EXPECT_EQ(PreviewHitTest(m, 200, 150, true, false), TPreviewPart::None);
}

// A step that does not fit returns the margins unchanged instead of stopping at the limit. The
// paper's own edge is allowed (50 for the left side), the opposite line is not (300). A corner
// needs both coordinates to fit: at (60, 10) x would do, but 10 is above the paper's top of 20, so
// neither side moves.
TEST(PreviewGeometry, DragStepsMoveOnlyWithinThePaperAndShortOfTheOppositeLine) {
    const TRect paper{50, 20, 350, 280};
    const TRect m{100, 100, 300, 200};
    using P = TPreviewPart;
    struct Row {
        const char* name;
        P part;
        int x, y;
        TRect want;
    };
    const Row rows[] = {
        {"left edge", P::Left, 80, 0, {80, 100, 300, 200}},
        {"left edge past the right line", P::Left, 300, 150, m},
        {"left edge off the paper", P::Left, 40, 150, m},
        {"left edge onto the paper's edge", P::Left, 50, 150, {50, 100, 300, 200}},
        {"top edge", P::Top, 0, 60, {100, 60, 300, 200}},
        {"top edge past the bottom line", P::Top, 0, 200, m},
        {"right edge", P::Right, 340, 0, {100, 100, 340, 200}},
        {"right edge past the left line", P::Right, 100, 0, m},
        {"right edge off the paper", P::Right, 351, 0, m},
        {"bottom edge", P::Bottom, 0, 280, {100, 100, 300, 280}},
        {"bottom edge off the paper", P::Bottom, 0, 281, m},
        {"corner", P::TopLeft, 60, 30, {60, 30, 300, 200}},
        {"corner with one edge off", P::TopLeft, 60, 10, m},
        {"bottom-right corner", P::BottomRight, 320, 250, {100, 100, 320, 250}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Resizing places the line at the pointer itself, so the press point and press margins can
        // keep their defaults. An edge also ignores the other coordinate, which is why many rows
        // pass 0 for it.
        TPreviewDrag d;
        d.Part = r.part;
        const TRect got = PreviewDragStep(d, paper, m, r.x, r.y);
        EXPECT_EQ(got, r.want);
    }
}

TEST(PreviewGeometry, MovingKeepsTheSizeAndStopsAtThePaper) {
    const TRect paper{50, 20, 350, 280};
    TPreviewDrag d;
    d.Part = TPreviewPart::Move;
    // A move, unlike a resize, depends on where the button went down: the shift is the pointer
    // less this point. At (210, 140) that is 10 right and 10 up.
    d.Press = TPoint{200, 150};
    d.PressMargins = TRect{100, 100, 300, 200};
    EXPECT_EQ(PreviewDragStep(d, paper, d.PressMargins, 210, 140), (TRect{110, 90, 310, 190}));
    // Past the left edge the area stops at it.
    EXPECT_EQ(PreviewDragStep(d, paper, d.PressMargins, 100, 150), (TRect{50, 100, 250, 200}));
    // Past the right edge the right side is held at the paper (the area
    // shrinks, as the rule takes the smaller of the two).
    EXPECT_EQ(PreviewDragStep(d, paper, d.PressMargins, 300, 150), (TRect{200, 100, 350, 200}));
}

// ---- the panel --------------------------------------------------------------------------------
// A panel whose drawing fails.
class TBrokenPreviewPanel : public TCustomPlotPanel {
public:
    using TCustomPlotPanel::TCustomPlotPanel;
    // Throwing from the drawing makes a print job fail after it has begun, which the abort test
    // needs.
    void InternalDraw(const TRect&) override { throw std::runtime_error("no ink"); }
};

// The raw pointers are created with an owner, the application for the form and the form for the
// panels, so the fixture deletes none of them itself.
struct PreviewPanelFixture : ::testing::Test {
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    PreviewPanelFixture() {
        // The library gets its printer list before a panel is built on it. That list holds one
        // printer, which writes to the temporary PDF, so no printer of the machine is involved.
        lib.Printers = &printers;
        form = new TForm(&app);
        form->SetBounds(0, 0, 420, 380);
        chart = new TChart(form, &lib);
        chart->SetName("Chart1");
        chart->SetBounds(0, 0, 400, 250);
        auto* line = new TLineSeries(form);
        chart->AttachSeries(*line);
        for (int i = 0; i < 5; ++i) line->AddPointXY(i * 10.0, i * 0.5);
        preview = new TPlotPreviewPanel(form, &lib);
        preview->SetParent(form);
        // The same 390 by 356 as in the first geometry test.
        preview->SetBounds(0, 0, 390, 356);
        preview->SetBevelOuter(bvNone);
        preview->Shadow().SetVisible(false);
    }
    void Show() {
        form->Show();
        // The first paint has to be done before a test reads pixels or takes a paint count.
        test_input::ProcessEvents();
    }
    bool PdfExists() const { return FileExists(pdf); }
    // The order of the members matters: the path needs the folder and the printer needs the path.
    // Destruction runs backwards, so the application goes before the library and printers that its
    // panels point to.
    TTempFolder temp;
    std::string pdf = temp.Path() + "preview.pdf";
    TPrinters printers{{{"PDF", pdf, 0, true}}};
    TChartCanvasLibrary lib;
    TApplication app;
    TForm* form;
    TChart* chart;
    TPlotPreviewPanel* preview;
};

TEST_F(PreviewPanelFixture, StartsWithItsDefaults) {
    // A fresh panel, because the fixture has already changed the size, bevel and shadow of its
    // own.
    TPlotPreviewPanel p(nullptr, &lib);
    EXPECT_EQ(p.GetWidth(), 432);
    EXPECT_EQ(p.GetHeight(), 312);
    EXPECT_TRUE(p.AllowResize);
    EXPECT_TRUE(p.AllowMove);
    EXPECT_FALSE(p.GetAsBitmap());
    EXPECT_TRUE(p.GetShowImage());
    EXPECT_TRUE(p.GetSmoothBitmap());
    EXPECT_EQ(p.GetPaperColor(), 0xFFFFFF);
    EXPECT_EQ(p.GetOrientation(), ppoDefault);
    EXPECT_TRUE(p.Margins().GetVisible());
    EXPECT_EQ(p.Margins().GetStyle(), psDot);
    EXPECT_TRUE(p.Margins().GetSmallDots());
    EXPECT_EQ(p.PaperShadow().GetColor(), 0x808080);
    EXPECT_EQ(p.PaperShadow().GetSize(), 4);
}

TEST_F(PreviewPanelFixture, WithoutAPanelThePaperHasFifteenPercentMargins) {
    Show();
    const TRect paper = preview->PaperRect();
    // An empty paper would make the comparison of margins below pass without proving much.
    ASSERT_GT(paper.Right, paper.Left);
    EXPECT_EQ(preview->MarginsRect(), PreviewMarginsRect(paper, TRect{15, 15, 15, 15}));
    // An A4 portrait page of the PDF printer: taller than wide.
    EXPECT_GT(paper.Bottom - paper.Top, paper.Right - paper.Left);
}

TEST_F(PreviewPanelFixture, PanelSettingFollowsTheListAndForgetsAFreedChart) {
    preview->SetPanel(chart);
    EXPECT_EQ(preview->GetPanel(), chart);
    EXPECT_EQ(preview->Panels().Count(), 1);
    preview->SetPanel(preview);  // itself: ignored
    EXPECT_EQ(preview->GetPanel(), chart);
    EXPECT_FALSE(preview->GetAsBitmap());  // a flat canvas draws into metafiles
    // The chart is freed while the preview still lists it. A pointer left in the list would be
    // followed at the next paint.
    delete chart;
    EXPECT_EQ(preview->GetPanel(), nullptr);
    EXPECT_EQ(preview->Panels().Count(), 0);
}

TEST_F(PreviewPanelFixture, ADragStepMovesTheLinesWithoutRepaintingTheChart) {
    preview->SetPanel(chart);
    // With proportional printing off, the margin rectangle follows straight from the percentages,
    // which the assertion on m confirms before the drag starts.
    chart->PrintProportional = false;
    chart->PrintMargins = TRect{20, 20, 20, 20};
    // A dotted line, the default, could have a gap at the pixel read below; a solid one cannot.
    preview->Margins().SetStyle(psSolid);
    preview->Margins().SetSmallDots(false);
    Show();
    const TRect paper = preview->PaperRect();
    const TRect m = preview->MarginsRect();
    ASSERT_EQ(m, PreviewMarginsRect(paper, chart->PrintMargins));
    // On the paper above the chart, where only the vertical lines pass.
    const int y = paper.Top + 3;
    // The line is drawn one pixel left of the margin's coordinate, so the checks look at Left - 1.
    ASSERT_EQ(preview->WindowImagePixel(m.Left - 1, y), 0);
    const int newX = m.Left - 12;
    // White before the drag, so black here afterwards can come from the moved line alone.
    ASSERT_EQ(preview->WindowImagePixel(newX - 1, y), 0xFFFFFF);
    int changes = 0;
    TRect last;
    bool disabled = false;
    preview->OnChangeMargins = [&](TPlotPreviewPanel&, bool disable, const TRect& r) {
        ++changes;
        last = r;
        disabled = disable;
    };
    // Taken after the window has been painted, so later paints count as caused by the drag.
    const int paints = preview->PeerPaintCount();
    preview->DoMouseDown(mbLeft, {}, m.Left, (m.Top + m.Bottom) / 2);
    EXPECT_EQ(preview->DraggedPart(), TPreviewPart::Left);
    preview->DoMouseMove({ssLeft}, newX, (m.Top + m.Bottom) / 2);
    // A repaint asked for by the move would still be waiting in the queue. Handling the events
    // first makes the unchanged count mean something.
    test_input::ProcessEvents();
    EXPECT_EQ(preview->PeerPaintCount(), paints);
    // The old line is gone, the new one drawn.
    EXPECT_EQ(preview->WindowImagePixel(m.Left - 1, y), 0xFFFFFF);
    EXPECT_EQ(preview->WindowImagePixel(newX - 1, y), 0);
    EXPECT_EQ(preview->MarginsRect().Left, newX);
    // The chart takes the margins in percent and is no longer proportional.
    EXPECT_FALSE(chart->PrintProportional);
    EXPECT_EQ(chart->PrintMargins, PreviewMarginPercents(paper, preview->MarginsRect()));
    // One move raises one event; pressing the button raises none.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(disabled);
    EXPECT_EQ(last, chart->PrintMargins);
    // Releasing repaints: the chart follows the lines.
    preview->DoMouseUp(mbLeft, {}, newX, (m.Top + m.Bottom) / 2);
    test_input::ProcessEvents();
    // The exact number of paints is left open, since a release may cause more than one.
    EXPECT_GT(preview->PeerPaintCount(), paints);
    EXPECT_EQ(preview->DraggedPart(), TPreviewPart::None);
}

TEST_F(PreviewPanelFixture, MovesOutsideThePaperAreIgnoredAndTheCursorShowsThePart) {
    preview->SetPanel(chart);
    Show();
    const TRect m = preview->MarginsRect();
    // No button is held here, so the move changes the cursor and starts no drag.
    preview->DoMouseMove({}, m.Left, (m.Top + m.Bottom) / 2);
    EXPECT_EQ(preview->GetCursor(), crHSplit);
    preview->DoMouseMove({}, (m.Left + m.Right) / 2, (m.Top + m.Bottom) / 2);
    EXPECT_EQ(preview->GetCursor(), crPlotHand);
    const TRect before = chart->PrintMargins;
    preview->DoMouseDown(mbLeft, {}, m.Left, (m.Top + m.Bottom) / 2);
    // The rejected step must not write to the chart either: storing even the unchanged rectangle
    // could alter its percentages through rounding.
    preview->DoMouseMove({ssLeft}, 1, 1);  // off the paper
    EXPECT_EQ(preview->MarginsRect(), m);
    EXPECT_EQ(chart->PrintMargins, before);
    preview->DoMouseUp(mbLeft, {}, 1, 1);
}

TEST_F(PreviewPanelFixture, WithoutResizeTheAreaStillMoves) {
    preview->SetPanel(chart);
    preview->AllowResize = false;
    Show();
    const TRect m = preview->MarginsRect();
    const int y = (m.Top + m.Bottom) / 2;
    preview->DoMouseMove({}, m.Left - 2, y);
    EXPECT_EQ(preview->GetCursor(), crDefault);
    // One pixel inside the line would be a resize if that were allowed. Here it starts a move.
    preview->DoMouseDown(mbLeft, {}, m.Left + 1, y);
    EXPECT_EQ(preview->DraggedPart(), TPreviewPart::Move);
    preview->DoMouseMove({ssLeft}, m.Left + 6, y + 3);
    // The pointer went from Left + 1 to Left + 6 and 3 down, so the area shifts by exactly (5, 3).
    // During a drag the rectangle is kept in pixels, as whole percentages could not express such a
    // small step.
    EXPECT_EQ(preview->MarginsRect(), (TRect{m.Left + 5, m.Top + 3, m.Right + 5, m.Bottom + 3}));
    preview->DoMouseUp(mbLeft, {}, m.Left + 6, y + 3);
}

TEST_F(PreviewPanelFixture, PrintsAllPanelsOnOnePageUnderTheTitle) {
    // A machine without the tool skips the test instead of failing it.
    if (std::system("command -v pdfinfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdfinfo missing";
    preview->SetPanel(chart);
    auto* second = new TChart(form, &lib);
    second->SetBounds(0, 0, 200, 200);
    // The second chart goes straight into the list, next to the one set as the panel.
    preview->Panels().Add(second);
    preview->Title = "Two charts";
    preview->Print();
    const auto r = test::RunCommand("pdfinfo " + pdf);
    const size_t pages = r.Out.find("Pages:");
    // Checked first because npos + 6 would wrap round to a small position and parse unrelated
    // text.
    ASSERT_NE(pages, std::string::npos) << r.Out;
    // The 6 skips "Pages:", and stoi passes over the blanks before the number.
    EXPECT_EQ(std::stoi(r.Out.substr(pages + 6)), 1) << r.Out;
    EXPECT_NE(r.Out.find("Two charts"), std::string::npos) << r.Out;
    EXPECT_FALSE(preview->Printer()->Printing());
}

TEST_F(PreviewPanelFixture, AFailingPanelAbortsAndEndsTheJobAndTheErrorReachesTheCaller) {
    auto* broken = new TBrokenPreviewPanel(form, &lib);
    broken->SetBounds(0, 0, 200, 100);
    preview->SetPanel(broken);
    EXPECT_THROW(preview->Print(), std::runtime_error);
    // The pointer is followed on the next line, so a null one has to stop the test here.
    ASSERT_NE(preview->Printer(), nullptr);
    EXPECT_FALSE(preview->Printer()->Printing());
    // The aborted job leaves no partial file behind. The folder belongs to this test, so no other
    // test can have put one there.
    EXPECT_FALSE(PdfExists());
}

TEST_F(PreviewPanelFixture, OrientationIsSetOnThePanelsPrinterNotTheApplications) {
    preview->SetPanel(chart);
    preview->SetOrientation(ppoLandscape);
    const TSize page = preview->PageSize();
    EXPECT_GT(page.cx, page.cy);
    // The printer from the shared list must stay portrait, or previewing one chart would turn the
    // pages of other print jobs.
    EXPECT_EQ(printers.Printer().Orientation(), TPrinterOrientation::poPortrait);
}

}  // namespace
}  // namespace qmx
