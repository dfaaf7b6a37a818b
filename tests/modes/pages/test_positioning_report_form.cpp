// The positioning report and table pages' windows and the insert-cycle
// dialog on real controls: the charts, grids and results lists carry what
// the rebuild records, the buttons reach the page logic (delete, "&Dodaj"
// through the dialog), the results cells follow their colour rule, and a
// long number widens its table column for good.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <memory>

#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "charts/engine/series_types.h"
#include "core/controls/header_listbox.h"
#include "core/language.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/mode_reports.h"
#include "evaluation/positioning_replay.h"
#include "evaluation/positioning_run.h"
#include "evaluation/recording_report_view.h"
#include "evaluation/standards_evaluation.h"
#include "modes/pages/common/page_host.h"
#include "modes/pages/positioning/insert_cycle_form.h"
#include "modes/pages/positioning/positioning_report_form.h"
#include "modes/pages/positioning/positioning_table_form.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/grids.h"
#include "platform/controls/header_control.h"
#include "platform/controls/notebook.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/dispatcher.h"
#include "test_util/gui_test_env.h"
#include "test_util/stand_in_page_host.h"

namespace qmx::test {
namespace {

using KPositioningReportForm = TReportSeriesKind;

// Takes the machine's locale settings and forces a point as decimal separator, so the texts the
// pages format do not change with the locale the tests run under.
TFormatSettings Dot() {
    TFormatSettings f = LocaleFormatSettings();
    f.DecimalSeparator = '.';
    return f;
}

// Fixture holding a real window with one page on it. Members are built in the order declared and
// destroyed in reverse, so the insert dialog and the page go before the run, the host and the
// application they were built from. Keep that order when adding a member. A test calls Make first;
// until then the page, host and dialog pointers are null.
class ReportFormTest : public ::testing::Test {
protected:
    // The comma expression calls EnsureGuiSession for its effect and stores true. It stands first
    // because the GUI session has to be there before the TApplication below is constructed.
    bool session_ = (EnsureGuiSession(), true);
    TApplication app;
    // A plain pointer: the form is created with the application as its owner and is not deleted
    // here.
    TForm* form = nullptr;
    std::unique_ptr<TStandInPageHost> host;
    TPositioningRun run;
    TNotebook* notebook = nullptr;
    std::unique_ptr<TPositioningReportForm> page;
    std::unique_ptr<TInsertCycleDialog> insert;
    // The page gets this flag by reference through GridShowsReference, so it reads and writes the
    // fixture's own variable.
    bool gridShowsReference = false;
    // Log of the page's callbacks in the order they came, so a test can check which one ran and
    // also that none did.
    std::vector<std::string> calls;

    // Builds the window, the run and the page. The threeAxis argument goes both into the replay
    // that makes the cycles and into the Positioning3D mode, as the data and the mode have to
    // agree. The run is filled before the page is made, but nothing is drawn from it here: a test
    // calls Enter or clicks a button for that.
    void Make(bool threeAxis, int cycles = 3) {
        form = new TForm(&app);
        form->SetBounds(0, 0, 1000, 700);
        notebook = new TNotebook(form);
        notebook->SetName("MainNotebook");
        notebook->SetParent(form);
        notebook->SetAlign(alClient);
        // The pages must exist before Page(pgPositioningReport) is asked for below; the mode
        // constants serve as page indices.
        for (int p = 0; p < kMainPageCount; ++p) notebook->Pages().Add("p" + std::to_string(p));
        host = std::make_unique<TStandInPageHost>(*form);
        TReplayOptions o;
        o.Cycles = cycles;
        o.ThreeAxis = threeAxis;
        run.CurrentCycles.Assign(MakePositioningRun(o).Cycles);
        host->state.Modes.Positioning3D = threeAxis;
        insert = std::make_unique<TInsertCycleDialog>(TInsertCycleContext{app, host->language, host->state.Fields});
        TPositioningReportContext c{host->state, run};
        c.Format = Dot();
        // The return type is written out because a lambda would otherwise deduce plain bool and
        // hand over a copy, which cannot bind to the flag.
        c.GridShowsReference = [this]() -> bool& { return gridShowsReference; };
        c.MeasureNextCycle = [this] { calls.push_back("next cycle"); };
        c.OpenAppend = [this] { calls.push_back("open append"); };
        // The dialog is reached through the fixture's pointer at the time of the click, and its
        // result goes straight back to the page.
        c.ShowInsertCycle = [this] { return insert->ShowInsertCycle(); };
        page = std::make_unique<TPositioningReportForm>(*host, *notebook->Page(pgPositioningReport), std::move(c),
                                                        TPositioningReportFormInputs{});
        form->Show();
        app.ProcessMessages();
    }

    // The same rebuild into the recording view, on the copy of the run the
    // page shows (prepared as the page prepares it; the run stays whole).
    TRecordingReportView Recorded(int view) {
        TPositioningRun copy;
        copy.CurrentCycles =
            PositioningCyclesForReport(run.CurrentCycles, host->state.Modes.PositioningMethod, false).Cycles;
        // The report state goes along with the cycles, so the recording rebuild starts from the
        // same state as the page's own.
        copy.ReportState = run.ReportState;
        TRecordingReportView rec;
        TPositioningReport report(host->state, copy, rec);
        // The options are read from the live page at the time of the call. Call Recorded after the
        // page has been entered or clicked, or the two rebuilds may differ in their options.
        report.Options = page->Page().Report().Options;
        report.WykresRaportuPozycjonowania(host->state.Fields.CurrentCycleIndex, view);
        return rec;
    }

    // Compares each series, legend and table of the page with a recording. The ASSERT macros
    // return from this helper only, so after a fatal mismatch the rest is skipped here while the
    // calling test runs on, marked as failed.
    void ExpectSameAsRecorded(const TRecordingReportView& rec) {
        for (int c = 0; c < kReportCharts; ++c) {
            for (int k = 0; k < kReportSeriesKinds; ++k) {
                const auto kind = static_cast<KPositioningReportForm>(k);
                TChartSeries* s = page->Series(c, kind);
                ASSERT_NE(s, nullptr);
                const auto& want = rec.Charts[c][k];
                EXPECT_EQ(s->GetActive(), want.Active) << ReportSeriesName(c, kind);
                // The zero line's points are the window's own (drawn over the axis range).
                if (kind == KPositioningReportForm::ZeroLine) continue;
                // Arrows are recorded in a list of their own. Their first two values are compared
                // with the series' X and Y; the other end of the arrow is not checked.
                if (kind == KPositioningReportForm::ArrowForward || kind == KPositioningReportForm::ArrowBackward) {
                    auto* arrows = dynamic_cast<TArrowSeries*>(s);
                    ASSERT_NE(arrows, nullptr);
                    // The counts have to match before the loop, since it indexes the recorded list
                    // by the series' own count.
                    ASSERT_EQ(s->PointCount(), static_cast<int>(want.Arrows.size())) << ReportSeriesName(c, kind);
                    for (int i = 0; i < s->PointCount(); ++i) {
                        EXPECT_DOUBLE_EQ(s->XValues()[i], want.Arrows[i][0]);
                        EXPECT_DOUBLE_EQ(s->YValues()[i], want.Arrows[i][1]);
                    }
                    continue;
                }
                ASSERT_EQ(s->PointCount(), static_cast<int>(want.Points.size())) << ReportSeriesName(c, kind);
                for (int i = 0; i < s->PointCount(); ++i) {
                    EXPECT_DOUBLE_EQ(s->XValues()[i], want.Points[i].first);
                    EXPECT_DOUBLE_EQ(s->YValues()[i], want.Points[i].second);
                }
            }
            EXPECT_EQ(page->ChartsOf[c]->Legend().GetVisible(), rec.LegendVisible[c]);
            TStringGrid& g = *page->Grids[c];
            // A mere expectation: with differing row counts the loop below still runs over the
            // grid's rows.
            EXPECT_EQ(g.GetRowCount(), rec.RowCounts[c]) << "table " << c;
            for (int r = 0; r < g.GetRowCount(); ++r)
                for (int col = 0; col < 3; ++col)
                    EXPECT_EQ(g.Cells(col, r), rec.Cell(c, col, r)) << c << ":" << col << "," << r;
        }
    }
};

TEST_F(ReportFormTest, BrowseAndEvaluationViewsHoldWhatTheRebuildRecords) {
    Make(true);
    host->state.Fields.CurrentCycleIndex = 1;
    page->Page().Enter(false);
    EXPECT_EQ(host->state.Modes.ProgramMode, pgPositioningReport);
    EXPECT_TRUE(host->BarMoveOnly);
    ExpectSameAsRecorded(Recorded(0));
    // Keeps the comparison above from passing on two empty sets of arrows.
    EXPECT_GT(page->Series(0, KPositioningReportForm::ArrowForward)->PointCount(), 0);

    // The click takes the page from the browse view, recorded as view 0, to the evaluation view,
    // recorded as view 1.
    page->BrowseButtons[static_cast<int>(TReportBrowseButton::Report)]->Click();
    EXPECT_EQ(page->ButtonPage(), 1);
    ExpectSameAsRecorded(Recorded(1));
    for (int a = 0; a < kReportCharts; ++a) {
        EXPECT_GT(page->ResultsBoxes[a]->GetItems()->Count(), 0) << a;
        EXPECT_TRUE(page->ResultsPanels[a]->GetVisible());
    }
    EXPECT_FALSE(page->SpanLabels[0]->GetCaption().empty());
    EXPECT_TRUE(page->SpanLabels[1]->GetVisible());
}

// A long cycle's table is computed as it is shown: the grid holds no text
// per row, yet reads what the rebuild records, and a rebuild of a short run
// drops the long run's rows.
TEST_F(ReportFormTest, ALongCycleTableIsComputedWhenShownAndReadsAsRecorded) {
    Make(false, 1);
    TCyklItem& cycle = run.CurrentCycles[0];
    cycle.Punkt.Clear();
    // Every fifth point, starting with the first, has no third value. Point 5 is {1.25, 0.005,
    // kNoValue} and point 8 is {2.0, 0.008, -0.002}, so the table has both filled and missing
    // values to show.
    for (int i = 0; i < 50000; ++i) cycle.Punkt.Add() = {0.25 * i, 0.001 * (i % 13), i % 5 ? -0.002 * (i % 7) : kNoValue};
    host->state.Fields.CurrentCycleIndex = 0;
    page->Page().Enter(false);
    TStringGrid& g = *page->Grids[0];
    EXPECT_TRUE(g.HasCellSource());
    const TRecordingReportView rec = Recorded(0);
    ASSERT_EQ(g.GetRowCount(), rec.RowCounts[0]);
    const int n = g.GetRowCount();
    ASSERT_GT(n, 40000);
    // Only rows at both ends and in the middle are read, which is enough to catch a shifted index
    // without formatting some 50000 rows.
    for (int r : {0, 1, 2, 5, 6, n / 2, n - 2, n - 1})
        for (int col = 0; col < 3; ++col) EXPECT_EQ(g.Cells(col, r), rec.Cell(0, col, r)) << col << "," << r;

    // A short run replaces the long one. The full comparison after the next Enter checks the row
    // counts too, so rows left over from the long cycle would fail it.
    run.CurrentCycles.Assign(MakePositioningRun(TReplayOptions{}).Cycles);
    page->Page().Enter(false);
    ExpectSameAsRecorded(Recorded(0));
}

// The rebuild announces each series' points once (an update bracket per
// series); every bracket is closed after it, also when an addition throws.
TEST_F(ReportFormTest, TheRebuildLeavesNoSeriesInAnUpdateBracketEvenWhenAnAdditionFails) {
    Make(true);
    // The mean lines shown: a hidden line takes no points.
    for (TReportSeriesSet& s : host->state.Fields.ReportSeries) s.ForwardMean = true;
    page->Page().Enter(false);
    TPositioningReport& report = page->Page().Report();
    // An update count of 0 means that each bracket opened on the series was closed again; a series
    // left above 0 is named together with the step it happened in.
    const auto expectAllClosed = [&](const char* when) {
        for (int c = 0; c < kReportCharts; ++c)
            for (int k = 0; k < kReportSeriesKinds; ++k)
                EXPECT_EQ(page->Series(c, static_cast<KPositioningReportForm>(k))->UpdateCount(), 0)
                    << when << ": " << ReportSeriesName(c, static_cast<KPositioningReportForm>(k));
    };
    report.WykresRaportuPozycjonowania(0, 1);
    expectAllClosed("after the rebuild");

    // The third side-chart mean refuses by throwing, after other series took points.
    TChartSeries& failing = *page->Series(2, KPositioningReportForm::MeanForward);
    // The hook counts the attempts: the first two points go in and the third throws, so the
    // rebuild breaks off with this series partly filled.
    int adds = 0;
    failing.OnBeforeAdd = [&adds](TChartSeries&) -> bool {
        if (++adds == 3) throw std::runtime_error("refused");
        return true;
    };
    EXPECT_THROW(report.WykresRaportuPozycjonowania(0, 1), std::runtime_error);
    // Shows that the failure came midway, with another chart's series already filled, so there
    // were brackets to close.
    EXPECT_GT(page->Series(1, KPositioningReportForm::MeanForward)->PointCount(), 0);
    expectAllClosed("after the failed rebuild");

    // With the hook removed, a full rebuild has to bring back the complete contents, with nothing
    // left over from the broken one. It draws CurrentCycleIndex, as Recorded does.
    failing.OnBeforeAdd = nullptr;
    report.WykresRaportuPozycjonowania(host->state.Fields.CurrentCycleIndex, 1);
    ExpectSameAsRecorded(Recorded(1));
}

// A long batch reaches its series a slice at a time: a series that refuses
// a point keeps those before it and takes nothing more, the others take
// every point, all hear of them once, and the refusal comes out when the
// batch ends.
TEST_F(ReportFormTest, ALongBatchRefusedHalfwayKeepsThePointsBeforeTheRefusal) {
    Make(false);
    page->Page().Enter(false);
    TChartSeries& refusing = *page->Series(0, KPositioningReportForm::MeanForward);
    TChartSeries& taking = *page->Series(0, KPositioningReportForm::MeanBackward);
    // Enter has already drawn into both series; they are emptied so that the counts below come
    // from the batch alone.
    refusing.ClearPoints();
    taking.ClearPoints();
    int adds = 0;
    refusing.OnBeforeAdd = [&adds](TChartSeries&) -> bool {
        if (++adds == 3000) throw std::runtime_error("refused");
        return true;
    };
    int announced = 0;
    // Counts the announcements made per point. It has to stay at 0, because a batch announces its
    // points together and not one by one.
    taking.OnAfterAdd = [&announced](TChartSeries&, int) { ++announced; };
    constexpr int kPoints = 10000;
    page->BeginPointBatch();
    // The count is announced for one series only; the other gets its points without it, so both
    // ways of feeding a batch are covered.
    page->ExpectPoints(0, KPositioningReportForm::MeanForward, kPoints);
    for (int i = 0; i < kPoints; ++i) {
        page->AddXY(0, KPositioningReportForm::MeanForward, i, 0.5 * i);
        page->AddXY(0, KPositioningReportForm::MeanBackward, i, -0.5 * i);
    }
    // No AddXY in the loop has thrown and the bracket is still open: the refusal is held back
    // until EndPointBatch.
    EXPECT_EQ(refusing.UpdateCount(), 1);
    EXPECT_THROW(page->EndPointBatch(), std::runtime_error);
    refusing.OnBeforeAdd = nullptr;
    EXPECT_EQ(refusing.UpdateCount(), 0);
    EXPECT_EQ(taking.UpdateCount(), 0);
    // The 3000th attempt was refused, so 2999 points stay. X is the loop index, which makes the
    // last one kept 2998.
    ASSERT_EQ(refusing.PointCount(), 2999);
    EXPECT_EQ(refusing.XValues().GetValueAt(2998), 2998);
    ASSERT_EQ(taking.PointCount(), kPoints);
    EXPECT_EQ(taking.YValues().GetValueAt(kPoints - 1), -0.5 * (kPoints - 1));
    EXPECT_EQ(announced, 0);
    // The next batch starts afresh.
    page->BeginPointBatch();
    // One accepted point takes the series from 2999 to 3000. That shows both that the earlier
    // refusal no longer blocks it and that a new batch adds to the points already there.
    page->AddXY(0, KPositioningReportForm::MeanForward, 1, 1);
    EXPECT_NO_THROW(page->EndPointBatch());
    EXPECT_EQ(refusing.PointCount(), 3000);
}

TEST_F(ReportFormTest, ExceededResultsCarryTheirMarkAndCellsFollowTheColourRule) {
    Make(false);
    // A cast to a reference throws when the type does not fit, so another kind of list fails the
    // test at once.
    TResultsListBox& list = dynamic_cast<TResultsListBox&>(page->ResultsList(0));
    list.Clear();
    // The bars separate the sections of a line: name, value, limit. The flag marks the line as
    // exceeded, and the list keeps it as a non-null object beside the item.
    list.Add("Heading", false);
    list.Add("A|1.0|2.0", false);
    list.Add("E|3.0|2.0", true);
    TStrings* items = page->ResultsBoxes[0]->GetItems();
    ASSERT_EQ(items->Count(), 3);
    EXPECT_EQ(items->GetObject(1), nullptr);
    EXPECT_NE(items->GetObject(2), nullptr);

    // Rendered: the exceeded value red, the limits in the dark shadow colour,
    // a selected line's value white.
    THeaderListbox& box = *page->ResultsBoxes[0];
    // This test never enters the page, so it shows the panel and sizes the box itself. The box
    // gets the size of the image it is painted into.
    page->ResultsPanels[0]->SetVisible(true);
    box.SetBounds(0, 0, 320, 200);
    box.SetItemIndex(1);
    auto device = CreateImageDevice(320, 200);
    TCanvas canvas(device.get());
    box.ListBox().PaintTo(canvas);
    THeaderSections& sections = *box.GetSections();
    const int h = box.GetItemHeight();
    auto colours = [&](int line, int section) {
        int left = 0;
        for (int i = 0; i < section; ++i) left += sections.Items(i)->GetWidth();
        std::set<int32_t> found;
        for (int y = line * h; y < (line + 1) * h; ++y)
            for (int x = left; x < left + sections.Items(section)->GetWidth(); ++x) found.insert(canvas.GetPixel(x, y));
        return found;
    };
    // In a TColor the lowest byte is red, so 0x0000FF is pure red and not blue.
    EXPECT_TRUE(colours(2, 1).count(ColorToRGB(0x0000FF))) << "exceeded value red";
    EXPECT_FALSE(colours(1, 1).count(ColorToRGB(0x0000FF)));
    EXPECT_TRUE(colours(1, 1).count(ColorToRGB(clWhite))) << "selected value white";
    EXPECT_TRUE(colours(2, 2).count(ColorToRGB(cl3DDkShadow))) << "limit in the dark shadow colour";
    EXPECT_FALSE(colours(2, 2).count(ColorToRGB(0x0000FF)));

    using C = TResultColour;
    struct Case {
        const char* item;
        int section;
        bool exceeded, selected;
        TResultCell want;
    };
    // The rule without painting. Red wins over the white of a selected line, the limit keeps its
    // dark shadow colour even when the line is both exceeded and selected, and a section the text
    // does not have gives an empty cell in that section's colour.
    const Case cases[] = {
        {"Heading", 0, false, false, {"Heading", C::Black, false}},
        {"Heading", 1, false, false, {"", C::Black, true}},
        {"A|1.0|2.0", 0, false, false, {"A", C::Black, false}},
        {"A|1.0|2.0", 1, false, false, {"1.0", C::Black, true}},
        {"A|1.0|2.0", 1, false, true, {"1.0", C::White, true}},
        {"E|3.0|2.0", 1, true, false, {"3.0", C::Red, true}},
        {"E|3.0|2.0", 1, true, true, {"3.0", C::Red, true}},
        {"E|3.0|2.0", 2, true, true, {"2.0", C::DarkShadow, true}},
        {"A|1.0|2.0", 2, false, false, {"2.0", C::DarkShadow, true}},
        {"A|1.0", 2, false, false, {"", C::DarkShadow, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResultsListCell(c.item, c.section, c.exceeded, c.selected), c.want) << c.item << " " << c.section;
}

// Both notes on how the run was evaluated, side by side, are wider than the
// page: the line is broken within the page's width, every word readable,
// the charts below it.
TEST_F(ReportFormTest, ALongEvaluationNoteIsBrokenWithinThePage) {
    Make(false);
    const std::string note =
        "Evaluated forward only, as this run was measured. The setting in force measures the next run "
        "bidirectionally. Evaluated as a linear run, as its cycles were measured. The method in force measures "
        "the next run by pilgrim step.";
    page->SetDirectionLabel(note);
    app.ProcessMessages();
    TLabel& label = *page->DirectionLabel;
    const TWinControl& sheet = *label.GetParent();
    // The sample has a capital and a descender, so its height stands for a full line of text.
    const TSize oneLine = MeasureText(label.Font(), "Wg");
    // Precondition: a note that fits on one line would make the checks on breaking it meaningless.
    ASSERT_GT(MeasureText(label.Font(), note).cx, sheet.ClientWidth()) << "the note fits one line";
    EXPECT_LE(label.GetLeft() + label.GetWidth(), sheet.ClientWidth());
    EXPECT_GE(label.GetHeight(), 2 * oneLine.cy) << "the note kept to one line, cut at the page's edge";
    EXPECT_GE(page->PageControl->GetTop(), label.GetTop() + label.GetHeight());
    // What shows on the screen: the label's window as tall as its lines.
    EXPECT_EQ(label.PeerBoundsRect(), label.BoundsRect());
    // A short note takes one line again.
    page->SetDirectionLabel("Evaluated as a linear run.");
    app.ProcessMessages();
    EXPECT_LT(label.GetHeight(), 2 * oneLine.cy);
    EXPECT_EQ(label.PeerBoundsRect(), label.BoundsRect());
}

TEST_F(ReportFormTest, DeleteAsksAndAddGoesThroughTheInsertDialog) {
    Make(false);
    page->Page().Enter(false);
    // The answer is set before the click, because the question is asked while Click is still
    // running.
    host->dialogs.AnswerMessage(mrYes);
    page->BrowseButtons[static_cast<int>(TReportBrowseButton::Delete)]->Click();
    EXPECT_EQ(run.CurrentCycles.Count(), 2);

    // "Pli&k": append from a file; the dialog is gone afterwards.
    app.Dispatcher().Post([this] { insert->Form()->PlikButton->Click(); });
    // Click does not return until the dialog is closed. The dialog's own button press was
    // therefore posted beforehand and is handled while the dialog is up; posted after this line it
    // would come too late.
    page->BrowseButtons[static_cast<int>(TReportBrowseButton::Add)]->Click();
    EXPECT_EQ(calls, std::vector<std::string>{"open append"});
    // Lets the messages still queued after the dialog be handled before the test asks whether it
    // is gone.
    app.ProcessMessages();
    EXPECT_FALSE(insert->Exists());
    EXPECT_TRUE(host->state.Fields.MeasuringBarReset);
    // "&Pomiar": the next cycle is measured.
    app.Dispatcher().Post([this] { insert->Form()->PomiarButton->Click(); });
    page->BrowseButtons[static_cast<int>(TReportBrowseButton::Add)]->Click();
    EXPECT_EQ(calls.back(), "next cycle");
    app.ProcessMessages();
    // The window's close button: nothing.
    app.Dispatcher().Post([this] { insert->Form()->Close(); });
    page->BrowseButtons[static_cast<int>(TReportBrowseButton::Add)]->Click();
    EXPECT_EQ(calls.size(), 2u);
    app.ProcessMessages();
    EXPECT_EQ(insert->Form(), nullptr);
}

TEST_F(ReportFormTest, TheDialogIsTranslatedAndTitledByItsLabel) {
    Make(false);
    // The captions are checked from inside the posted call, since the form is there only while the
    // dialog is shown. The cancel click then ends the call to ShowInsertCycle below.
    app.Dispatcher().Post([this] {
        EXPECT_EQ(insert->Form()->GetCaption(), insert->Form()->PodajWartoscLabel->GetCaption());
        insert->Form()->AnulujButton->Click();
    });
    EXPECT_EQ(insert->ShowInsertCycle(), icCancelled);
}

TEST_F(ReportFormTest, PreviewOfAThreeAxisRunHandsThreeChartsWithTheirCyclesPrepared) {
    Make(true);
    page->Page().Enter(true);
    bool prepared = false;
    // The hook runs during the report call, the one moment when the side axes should be prepared.
    // The checks after the click make sure they have been dropped again.
    host->reports.OnCall = [&](const std::string&) { prepared = run.ReportCopy().SideAxesIfMade() != nullptr; };
    page->PreviewButton->Click();
    EXPECT_EQ(host->reports.Calls.back(), "preview PrintMeasurementReportCharts 3");
    EXPECT_TRUE(prepared);
    EXPECT_EQ(run.ReportCopy().SideAxesIfMade(), nullptr);
    EXPECT_TRUE(page->PreviewButton->GetEnabled());
}

// ---- the table page ------------------------------------------------------------------------

TEST_F(ReportFormTest, TheTablePageShowsItsGridsAndALongNumberWidensItsColumnForGood) {
    Make(true, 2);
    TPositioningTableContext t{host->state, run};
    t.Format = Dot();
    // The table page is local to the test, so it is destroyed before the fixture's run, host and
    // notebook that it uses.
    TPositioningTableForm table(*host, *notebook->Page(pgPositioningTable), std::move(t));
    table.Page().Enter(true);
    app.ProcessMessages();
    EXPECT_EQ(host->state.Modes.ProgramMode, pgPositioningTable);
    EXPECT_TRUE(table.PageControl->Pages(1)->GetTabVisible());
    // One row per measured point and one for the headings.
    const int rows = run.CurrentCycles[0].Punkt.Count() + 1;
    for (TStringGrid* g : table.Grids) EXPECT_EQ(g->GetRowCount(), rows);
    EXPECT_EQ(table.Grids[0]->Cells(1, 0), "InfoDyst [mm]");

    // A very long target widens column 1 once painted; a short one later keeps it.
    run.CurrentCycles[0].Punkt[0].Dystans = 999999999999.5;
    // The grids take the changed value at the next entry.
    table.Page().Enter(true);
    TStringGrid& g = *table.Grids[0];
    // Turns the notebook to the table page so that the grid gets its real size; the width check
    // below guards that.
    dynamic_cast<TNotebook*>(form->FindComponent("MainNotebook"))->SetPageIndex(pgPositioningTable);
    app.ProcessMessages();
    ASSERT_GT(g.ClientWidth(), 300);
    // A known narrow start, so that any growth comes from the painting that follows.
    g.SetColWidths(1, 60);
    auto device = CreateImageDevice(1200, 400);
    TCanvas canvas(device.get());
    g.PaintTo(canvas);
    const int wide = g.ColWidths(1);
    // The painted column is as wide as its longest text, the number in row 1, plus 2 pixels.
    EXPECT_EQ(wide, canvas.TextWidth(g.Cells(1, 1)) + 2);
    EXPECT_GT(wide, 60);
    run.CurrentCycles[0].Punkt[0].Dystans = 1;
    table.Page().Enter(true);
    g.PaintTo(canvas);
    // The number is now short, yet a new entry and a new painting leave the width as it was:
    // painting widens a column and does not narrow it.
    EXPECT_EQ(g.ColWidths(1), wide);

    // Without the side axes the "Y" and "Z" tabs go at the next entry.
    host->state.Modes.Positioning3D = false;
    table.Page().Enter(true);
    EXPECT_FALSE(table.PageControl->Pages(1)->GetTabVisible());
    table.PrintButton->Click();
    EXPECT_EQ(host->reports.Calls.back(), "print PrintPositioningTableReport");
}

}  // namespace
}  // namespace qmx::test
