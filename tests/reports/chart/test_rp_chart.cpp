// The chart control of reports: its inner chart, the size the chart is laid
// out at, and what a printed page holds of it (pages played onto a
// recording canvas).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "platform/components/component_stream.h"
#include "platform/controls/extctrls.h"
#include "platform/data/dataset.h"
#include "platform/graphics/recording_canvas.h"
#include "platform/rtl/streams.h"
#include "reports/chart/rp_chart.h"
#include "reports/engine/engine_fixture.h"
#include "reports/engine/rp_bands.h"
#include "reports/engine/rp_classes.h"
#include "reports/engine/rp_page.h"
#include "reports/engine/rp_printer.h"
#include "reports/engine/rp_report.h"
#include "reports/engine/rp_units.h"

namespace qmx::test {
namespace {

// The control with the page printer a report's Prepare hands it.
class TChartOnPrinter : public TRpChart {
public:
    using TRpChart::TRpChart;
    // Stands in for what Prepare does before it prints a control, so it has to run before the
    // control's Print. The printer is passed by address and is a local of PrintPage, so each
    // printed page needs its own PrintOn call.
    void PrintOn(TRpPrinter& printer) {
        SetParentPrinter(&printer);
        SetPrinting(true);
    }
};

// A form: owns the controls and writes those without a parent control as
// its children.
class TChartForm : public TComponent {
public:
    explicit TChartForm(TComponent* owner = nullptr) : TComponent(owner) {}
    // Frees the owned components here, while the object is still a TChartForm. Once the base
    // destructor runs, virtual calls no longer reach the overrides of this class.
    ~TChartForm() override {
        Destroying();
        DestroyComponents();
    }
    // A control that has a parent is left out, because writing the parent brings it into the
    // stream; passing it here as well would store it twice. Components that are not controls are
    // skipped by the cast.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) override {
        for (int i = 0; i < ComponentCount(); ++i)
            if (auto* c = dynamic_cast<TControl*>(Components(i)); c && !c->GetParent()) proc(c);
    }
};

// Keeps the log's order. The test is for a prefix, so the argument may be a bare call name or a
// call name with the start of its arguments.
std::vector<std::string> Lines(const TRecordingCanvas& canvas, std::string_view call) {
    std::vector<std::string> out;
    for (const std::string& line : canvas.Log())
        if (line.rfind(call, 0) == 0) out.push_back(line);
    return out;
}

// The quotes are part of the search, so the text has to match one whole logged string: "Chart"
// does not match a line holding "TRpChart".
bool HasText(const TRecordingCanvas& canvas, const std::string& text) {
    for (const std::string& line : Lines(canvas, "ExtTextOut"))
        if (line.find('"' + text + '"') != std::string::npos) return true;
    return false;
}

// Tests create their controls with a bare new and form_ as owner, so the form frees them at the
// end. A test that deletes one itself relies on the component leaving its owner's list.
class RpChartTest : public EngineFixture {
protected:
    // Page 1 of a page printer that printed the control at the offsets,
    // played at its own size onto a recording canvas.
    std::unique_ptr<TRecordingCanvas> PrintPage(TChartOnPrinter& control, int offsetX, int offsetY) {
        TRpPrinter printer(*engine_);
        control.PrintOn(printer);
        // The document and its page must be open before the control draws, and the document is
        // ended before the page is fetched for playing.
        printer.BeginDoc();
        printer.NewPage();
        control.Print(offsetX, offsetY);
        printer.EndDoc();
        return PlayPage(printer, 1);
    }
    // Page numbers start at 1. A missing page is recorded as a failure without stopping the test,
    // and the caller still gets a canvas, with an empty log, so the result can be dereferenced
    // without a check.
    static std::unique_ptr<TRecordingCanvas> PlayPage(TRpPrinter& printer, int n) {
        std::unique_ptr<TMetafile> page = printer.GetPage(n);
        EXPECT_TRUE(page);
        auto canvas = std::make_unique<TRecordingCanvas>(2000, 2000);
        canvas->Recorder().LogQueries = false;
        // The target rectangle is the page's own size, so nothing is scaled and the logged
        // coordinates are the page's recorded pixels, which the expected rectangles are written
        // in.
        if (page) canvas->StretchDraw(TRect{0, 0, page->GetWidth(), page->GetHeight()}, *page);
        return canvas;
    }
    // A control at Left 100, Top 200, Width 500, Height 300 (0.1 mm).
    static void Place(TRpChart& control) {
        TRpPrintableSize& size = control.Size();
        // The units come first because the four numbers that follow are read in them: 500 has to
        // mean 50 mm here.
        size.SetUnits(TRpUnit::Native);
        size.SetLeft(100);
        size.SetTop(200);
        size.SetWidth(500);
        size.SetHeight(300);
    }

    // Declared in the fixture, so it outlives the locals of a test body, including reports that
    // were given it as their owner.
    TChartForm form_;
};

// At 96 pixels per inch on the recorded page, (x - 0) * 96 / 254 rounded:
// left 100 + 50 -> 56.69, top 200 + 70 -> 102.05, right 650 -> 245.67,
// bottom 570 -> 215.43.
const TRect kPaper{57, 102, 246, 215};
// The control's screen size from its Size at 96 pixels per inch: 500 x 300
// (0.1 mm) -> 188.98 x 113.39.
const TRect kControlPixels{0, 0, 189, 113};

TEST_F(RpChartTest, GetChartMakesTheInnerChartOnceOwnedByTheFormAndTitledWithTheControlsClass) {
    auto* control = new TRpChart(&form_);
    EXPECT_EQ(control->GetWidth(), 350);
    EXPECT_EQ(control->GetHeight(), 200);
    EXPECT_EQ(control->GetPlotPrintMethod(), qtmMetafile);
    EXPECT_EQ(control->ControlCount(), 0);  // at run time none until asked for

    // The first call creates the chart and later calls find it again, hence the same address and a
    // child count of one.
    TRpDBChart* chart = &control->GetChart();
    EXPECT_EQ(&control->GetChart(), chart);
    EXPECT_EQ(control->ControlCount(), 1);
    EXPECT_EQ(chart->Owner(), &form_);
    EXPECT_EQ(chart->GetParent(), control);
    EXPECT_EQ(chart->GetName(), "RpDBChart1");
    // The text of a line list ends each line with a line break, so a title of one line reads back
    // with a trailing one.
    EXPECT_EQ(chart->Title().Text().GetText(), "TRpChart\n");
    EXPECT_FALSE(chart->GetVisible());
    EXPECT_EQ(chart->GetColor(), clWhite);
    EXPECT_EQ(chart->GetBevelOuter(), bvNone);
    EXPECT_FALSE(chart->GetBufferedDisplay());

    // The next free name of the form.
    auto* second = new TRpChart(&form_);
    EXPECT_EQ(second->GetChart().GetName(), "RpDBChart2");
    // The chart is owned by the form but is a child of the control, and it is the parent's
    // deletion that takes it away. The name lookup below shows that the form no longer lists it.
    delete control;  // its chart goes with it
    EXPECT_EQ(form_.FindComponent("RpDBChart1"), nullptr);
}

TEST_F(RpChartTest, OnADesignSurfaceTheChartComesWithTheControlUnlessTheFormIsBeingRead) {
    // The designing state is looked at while the control is constructed, so the flag has to be set
    // before the new.
    form_.SetDesigning(true);
    auto* designed = new TRpChart(&form_);
    EXPECT_EQ(designed->ControlCount(), 1);
    // While a form is being read the stream brings the chart along, so a control that made one at
    // construction would end up with two.
    form_.SetLoading(true);
    auto* read = new TRpChart(&form_);
    EXPECT_EQ(read->ControlCount(), 0);
    form_.SetLoading(false);
}

TEST_F(RpChartTest, WithoutAReportTheChartIsLaidOutAtTheControlsClientSize) {
    auto* control = new TRpChart(&form_);
    control->SetBounds(0, 0, 333, 151);
    EXPECT_EQ(control->GetChart().PictureRect(), (TRect{0, 0, 333, 151}));
    // A chart on no control: its own client rectangle (1 x 1).
    TRpDBChart loose(&form_);
    EXPECT_EQ(loose.PictureRect(), (TRect{0, 0, 1, 1}));
}

TEST_F(RpChartTest, TheReportsZoomDividesTheSizeTheChartIsLaidOutAt) {
    struct Case {
        int zoom, width, height;
        TRect expected;
    };
    // width x 100 / zoom to the nearest pixel, ties to even.
    const Case cases[] = {
        {100, 350, 200, {0, 0, 350, 200}}, {200, 350, 200, {0, 0, 175, 100}},
        {200, 351, 201, {0, 0, 176, 100}},  // 175.5 -> 176, 100.5 -> 100
        {200, 353, 203, {0, 0, 176, 102}},  // 176.5 -> 176, 101.5 -> 102
        {75, 350, 200, {0, 0, 467, 267}},  // 466.67, 266.67
        {300, 350, 200, {0, 0, 117, 67}},  // 116.67, 66.67
    };
    // The report is a local with form_ as its owner, so it is destroyed before the form is and
    // must take itself off the form's list.
    TBandRep report(&form_, *engine_);
    for (const Case& c : cases) {
        auto* control = new TRpChart(&form_);
        control->SetParentReport(&report);
        report.SetZoom(c.zoom);
        // Bounds are set after the zoom, since a zoom change can resize controls. This way the
        // case's width and height are exactly the client size that gets divided.
        control->SetBounds(0, 0, c.width, c.height);
        EXPECT_EQ(control->GetChart().PictureRect(), c.expected) << "zoom " << c.zoom << ", " << c.width;
        // Deleted inside the loop, so the next zoom change meets no control of an earlier case and
        // none outlives the report it points to.
        delete control;
    }
}

TEST_F(RpChartTest, OnScreenThePictureCoversTheClientRectangleAndAReportAddsItsFrameOverIt) {
    auto* control = new TRpChart(&form_);
    control->SetBounds(0, 0, 300, 150);
    // As a bitmap the whole chart arrives in a single StretchDIBits call, whose rectangle can be
    // compared directly.
    control->SetPlotPrintMethod(qtmBitmap);
    TRecordingCanvas screen(400, 400);
    screen.Recorder().LogQueries = false;
    control->PaintTo(screen);
    // One pixel more to the right and the bottom.
    const auto bitmaps = Lines(screen, "StretchDIBits");
    ASSERT_EQ(bitmaps.size(), 1u) << screen.Text();
    // The destination is 301 by 151 for a picture of 300 by 150. Only the start of the line is
    // compared, as the rest of the call does not matter here.
    EXPECT_EQ(bitmaps[0].rfind("StretchDIBits (0,0,301,151) 300x150 ", 0), 0u) << bitmaps[0];
    // Painting must leave the chart's repainting switched on, or later changes to it would not
    // show.
    EXPECT_TRUE(control->GetChart().RepaintEnabled);

    TBandRep report(&form_, *engine_);
    control->SetParentReport(&report);
    control->Frame().SetDrawLeft(true);
    // Back to a metafile so that the title is logged as a text call. Its place in the log then
    // marks where the picture was drawn.
    control->SetPlotPrintMethod(qtmMetafile);
    screen.Clear();
    control->PaintTo(screen);
    EXPECT_TRUE(HasText(screen, "TRpChart")) << screen.Text();
    // Nothing fills the control white after the picture.
    const auto& log = screen.Log();
    const auto title = std::find_if(log.begin(), log.end(),
                                    [](const std::string& l) { return l.find("\"TRpChart\"") != std::string::npos; });
    // Looks at the calls from the title to the end of the log. One that covers the full client
    // rectangle of 300 by 150 at this point would paint over the chart.
    for (auto it = title; it != log.end(); ++it) EXPECT_EQ(it->find("(0,0,300,150)"), std::string::npos) << *it;
}

TEST_F(RpChartTest, PrintingReadsTheChartsDatasetsAgainBeforeTheChartIsDrawn) {
    TMemDataSet values;
    values.SetFields({{"X", TFieldType::ftFloat, 0, false}, {"Y", TFieldType::ftFloat, 0, false}});
    values.Open();
    for (double x : {1.0, 2.0, 3.0}) values.AppendRecord({x, x * x});
    auto* control = new TChartOnPrinter(&form_);
    Place(*control);
    TRpDBChart* chart = &control->GetChart();
    // Keeps the chart from loading the data as soon as the series is connected. The count of 0
    // checked below and the 3 seen while printing then prove that printing itself did the reading.
    chart->RefreshOnChange = false;
    auto* series = new TLineSeries(&form_);
    series->SetParentChart(chart);
    series->XValues().SetValueSource("X");
    series->YValues().SetValueSource("Y");
    series->SetDataSource(&values);
    ASSERT_EQ(series->PointCount(), 0);
    // Starts at -1 so that a handler that never ran can be told from a chart drawn with no points.
    int pointsWhenDrawn = -1;
    // The handler runs inside the control's Print, after the datasets are read and before the
    // drawing, so it sees the points the chart is about to be drawn with.
    control->OnPrint = [&](TRpChart&, TRect&, TRect&) { pointsWhenDrawn = series->PointCount(); };
    PrintPage(*control, 0, 0);
    EXPECT_EQ(pointsWhenDrawn, 3);
    values.Close();
}

TEST_F(RpChartTest, AMetafileChartIsPlayedIntoThePaperRectangleSoItsTextsArePageText) {
    auto* control = new TChartOnPrinter(&form_);
    Place(*control);
    control->GetChart().Title().Text().Clear();
    control->GetChart().Title().Text().Add("Positioning X");
    TRect paper, chart;
    // Both rectangles come by reference and hold the computed values on entry. This handler copies
    // them and changes nothing, so the printing goes on with the same ones.
    control->OnPrint = [&](TRpChart&, TRect& p, TRect& c) {
        paper = p;
        chart = c;
    };
    auto page = PrintPage(*control, 50, 70);
    EXPECT_EQ(paper, kPaper);
    EXPECT_EQ(chart, kControlPixels);
    EXPECT_TRUE(HasText(*page, "Positioning X")) << page->Text();
    EXPECT_TRUE(Lines(*page, "StretchDIBits").empty());
    // Every text of the chart lies inside the paper rectangle.
    for (const std::string& line : Lines(*page, "ExtTextOut")) {
        int x = 0, y = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "ExtTextOut %d %d", &x, &y), 2) << line;
        // Right and bottom lie outside the rectangle: a text at x = 245 passes and one at x = 246
        // fails. What is checked is the text's anchor point, not its extent.
        EXPECT_TRUE(x >= kPaper.Left && x < kPaper.Right && y >= kPaper.Top && y < kPaper.Bottom) << line;
    }
}

TEST_F(RpChartTest, ABitmapChartIsStretchedOverThePaperRectangle) {
    auto* control = new TChartOnPrinter(&form_);
    Place(*control);
    control->SetPlotPrintMethod(qtmBitmap);
    auto page = PrintPage(*control, 50, 70);
    const auto bitmaps = Lines(*page, "StretchDIBits");
    ASSERT_EQ(bitmaps.size(), 1u) << page->Text();
    // The destination, then the picture: the chart laid out at the control's
    // screen size, all of it.
    EXPECT_EQ(bitmaps[0].rfind("StretchDIBits (57,102,246,215) 189x113 ", 0), 0u) << bitmaps[0];
    // The second rectangle is the part of the picture that is copied. Equal to the picture's size,
    // it shows that nothing is cut off.
    EXPECT_NE(bitmaps[0].find(" (0,0,189,113) "), std::string::npos) << bitmaps[0];
    // The title is part of the bitmap's pixels here, so no text call carries it.
    EXPECT_FALSE(HasText(*page, "TRpChart"));
}

TEST_F(RpChartTest, OnPrintMovesThePictureAndSetsTheSizeTheChartIsLaidOutAt) {
    auto* control = new TChartOnPrinter(&form_);
    Place(*control);
    control->SetPlotPrintMethod(qtmBitmap);
    // What the handler writes back is used: the first rectangle places the picture on the page,
    // the second gives the size the chart is laid out at.
    control->OnPrint = [](TRpChart&, TRect& p, TRect& c) {
        p = TRect{10, 20, 110, 70};
        c = TRect{0, 0, 40, 30};
    };
    auto page = PrintPage(*control, 50, 70);
    const auto bitmaps = Lines(*page, "StretchDIBits");
    ASSERT_EQ(bitmaps.size(), 1u) << page->Text();
    // The chart is laid out at 40 by 30 and then stretched over 100 by 50 pixels, so the two
    // rectangles need not have the same proportions.
    EXPECT_EQ(bitmaps[0].rfind("StretchDIBits (10,20,110,70) 40x30 ", 0), 0u) << bitmaps[0];
}

// ---- in a report ---------------------------------------------------------------------------

// A form a report can stand on: it hands its reports the engine.
class TReportForm : public TChartForm, public IRpEngineHost {
public:
    // A report constructed with an owner alone gets its engine through this interface, as in
    // RpChartReport's SetUp. The engine is held by reference and has to outlive the form.
    explicit TReportForm(TRpEngine& engine) : engine_(engine) {}
    TRpEngine& ReportEngine() const override { return engine_; }

private:
    TRpEngine& engine_;
};

// Looks through the report's direct children and returns the first band of the type, or null if
// there is none, which callers check before using it.
TRpCustomBand* BandOf(TCustomBandRep& report, TRpBandType type) {
    for (int i = 0; i < report.ControlCount(); ++i)
        if (auto* band = dynamic_cast<TRpCustomBand*>(report.Controls(i)); band && band->GetBandType() == type)
            return band;
    return nullptr;
}

// A report with a title band holding a chart control (framed all round).
class RpChartReport : public RpChartTest {
protected:
    void SetUp() override {
        RpChartTest::SetUp();
        form = std::make_unique<TReportForm>(*engine_);
        report = new TBandRep(form.get());
        report->SetName("Report");
        report->ShowProgress = false;
        // This is what creates the title band, so it has to come before the search for that band.
        report->Bands().SetHasTitle(true);
        TRpCustomBand* title = BandOf(*report, rbTitle);
        ASSERT_NE(title, nullptr);
        report->Page().SetNative(TRpPage::kLeftMargin, 100);
        report->Page().SetNative(TRpPage::kTopMargin, 100);
        // 60 mm leaves room for the control, which ends 35 mm below the band's top (50 + 300 in
        // 0.1 mm).
        title->Size().SetNativeHeight(600);
        control = new TRpChart(form.get());
        control->SetName("RpChart1");
        control->SetParent(title);
        TRpPrintableSize& size = control->Size();
        size.SetNative(TRpPrintableSize::LeftIndex, 100);
        size.SetNative(TRpPrintableSize::TopIndex, 50);
        size.SetNative(TRpPrintableSize::WidthIndex, 500);
        size.SetNative(TRpPrintableSize::HeightIndex, 300);
        for (int side = 0; side < 4; ++side) control->Frame().SetDraw(side, true);
        // The rectangles are copied before the first one may be emptied, so paper keeps the
        // computed position. FrameStrips and the position checks depend on that order.
        control->OnPrint = [this](TRpChart&, TRect& p, TRect& c) {
            paper = p;
            chart = c;
            if (emptyPaper) p = TRect{};
        };
    }
    void TearDown() override {
        // The form goes first because it refers to the engine of the base fixture. The report and
        // control pointers are invalid from here on.
        form.reset();
        RpChartTest::TearDown();
    }
    // May be called several times in a test; each call prepares the report anew, and paper and
    // chart then hold the rectangles of the latest run.
    std::unique_ptr<TRecordingCanvas> PreparePage() {
        report->Prepare();
        EXPECT_TRUE(report->RpPrinter());
        return report->RpPrinter() ? PlayPage(*report->RpPrinter(), 1) : std::make_unique<TRecordingCanvas>();
    }
    // The calls of the page that draw the frame: fills of strips along the
    // paper rectangle's sides.
    std::vector<std::string> FrameStrips(const TRecordingCanvas& page) const {
        std::vector<std::string> strips;
        for (const std::string& line : page.Log()) {
            int l = 0, t = 0, r = 0, b = 0;
            // Skips the call's name and wants four numbers in brackets after it; calls logged in
            // another form, such as texts, drop out here.
            if (std::sscanf(line.c_str(), "%*s (%d,%d,%d,%d)", &l, &t, &r, &b) != 4) continue;
            // These calls also start with a rectangle, which may lie on the paper's edges, but
            // they fill no strip of the frame.
            if (line.rfind("StretchDIBits", 0) == 0 || line.rfind("IntersectClipRect", 0) == 0) continue;
            // With the paper at (76,57,265,170), a call on (76,57,265,58) counts: its top is the
            // paper's top, it stays within one pixel of the sides and it is 1 high, where up to 3
            // is allowed. The paper rectangle must already be known, so the report has to be
            // prepared first.
            const bool along = (t == paper.Top || b == paper.Bottom) && l >= paper.Left - 1 && r <= paper.Right + 1;
            const bool down = (l == paper.Left || r == paper.Right) && t >= paper.Top - 1 && b <= paper.Bottom + 1;
            if ((along && b - t <= 3) || (down && r - l <= 3)) strips.push_back(line);
        }
        return strips;
    }

    // Owns the report and, through component ownership, the chart control; the two raw pointers
    // below merely refer to them.
    std::unique_ptr<TReportForm> form;
    TBandRep* report = nullptr;
    TRpChart* control = nullptr;
    TRect paper, chart;
    bool emptyPaper = false;
};

// The control at (100, 50) on a title band at the 10 mm margins, 500 x 300
// (0.1 mm), on a page recorded at 96 pixels per inch: left 200 -> 75.59,
// top 150 -> 56.69, right 700 -> 264.57, bottom 450 -> 170.08.
const TRect kReportPaper{76, 57, 265, 170};

TEST_F(RpChartReport, ThePrintedChartShowsItsTextsOnThePageUnderTheFrame) {
    auto page = PreparePage();
    EXPECT_EQ(paper, kReportPaper);
    EXPECT_TRUE(HasText(*page, "TRpChart")) << page->Text();
    const auto strips = FrameStrips(*page);
    EXPECT_GE(strips.size(), 4u) << page->Text();
    // The frame comes after the chart, so it lies over it.
    const auto& log = page->Log();
    const auto title = std::find_if(log.begin(), log.end(),
                                    [](const std::string& l) { return l.find("\"TRpChart\"") != std::string::npos; });
    // With no strips the search text is empty, which avoids reading the front of an empty list
    // after the count check above has failed without stopping the test.
    const auto frame = std::find(log.begin(), log.end(), strips.empty() ? std::string() : strips.front());
    EXPECT_LT(title, frame);
}

TEST_F(RpChartReport, OnPrintEmptyingThePaperRectangleLeavesNothingOfTheChartButTheFrame) {
    emptyPaper = true;
    auto page = PreparePage();
    EXPECT_FALSE(HasText(*page, "TRpChart")) << page->Text();
    EXPECT_TRUE(Lines(*page, "StretchDIBits").empty());
    // Still the full rectangle, because the handler stored it before emptying its argument. The
    // frame is drawn from the control's own position, not from what the handler left.
    EXPECT_EQ(paper, kReportPaper);
    // The four sides, one pixel wide, inside the rectangle.
    EXPECT_EQ(FrameStrips(*page),
              (std::vector<std::string>{"PatBlt (76,57,265,58) $F00021", "PatBlt (76,169,265,170) $F00021",
                                        "PatBlt (76,57,77,170) $F00021", "PatBlt (264,57,265,170) $F00021"}))
        << page->Text();
}

TEST_F(RpChartReport, AControlWhoseFirstChildIsNoChartStillPrintsItsChart) {
    // A stream may put any control there.
    TRpDBChart& chart = control->GetChart();
    // The reference is dead after this; the test goes on with the chart that the later GetChart
    // call makes.
    delete &chart;
    auto* other = new TPanel(form.get());
    // The panel now takes the first child position, so a lookup that merely took child 0 would
    // find something that is not a chart.
    other->SetParent(control);
    TRpDBChart& made = control->GetChart();
    // The panel and one new chart. The repeated call below must find that chart behind the panel
    // instead of adding a third child.
    EXPECT_EQ(control->ControlCount(), 2);
    EXPECT_EQ(&control->GetChart(), &made);
    auto page = PreparePage();
    EXPECT_TRUE(HasText(*page, "TRpChart")) << page->Text();
    EXPECT_EQ(FrameStrips(*page).size(), 4u) << page->Text();
}

TEST_F(RpChartReport, AtZoom200TheChartIsLaidOutAtHalfTheControlsScreenSize) {
    report->SetZoom(100);
    // Read at both zooms because the client size is in screen pixels and follows the zoom, while
    // the size in 0.1 mm stays the same.
    const int width100 = control->ClientWidth(), height100 = control->ClientHeight();
    report->SetZoom(200);
    const int width200 = control->ClientWidth(), height200 = control->ClientHeight();
    EXPECT_NEAR(width200, 2 * width100, 1);
    EXPECT_NEAR(height200, 2 * height100, 1);
    PreparePage();
    EXPECT_EQ(chart, (TRect{0, 0, RpNearest(width200 / 2.0), RpNearest(height200 / 2.0)}));
    // ...which is its size at zoom 100, give or take the rounding.
    EXPECT_NEAR(chart.Right, width100, 1);
    // The two can differ by a pixel: a height of 300 is 113.39 pixels at zoom 100 and 226.77 at
    // 200, rounded 113 and 227, and half of 227 is 113.5, which becomes 114.
    EXPECT_NEAR(chart.Bottom, height100, 1);
    // The paper rectangle does not depend on the zoom.
    const TRect paper200 = paper;
    report->SetZoom(100);
    PreparePage();
    EXPECT_EQ(paper, paper200);
    EXPECT_EQ(chart, (TRect{0, 0, width100, height100}));
}

// ---- streams ------------------------------------------------------------------------------

class RpChartStream : public RpChartTest {
protected:
    std::unique_ptr<TChartEngineContext> charts_;
    void SetUp() override {
        RpChartTest::SetUp();
        // Built on the registry of the base fixture, so it is created after the base SetUp and
        // released before the base TearDown.
        charts_ = std::make_unique<TChartEngineContext>(registry_);
        RegisterReportClasses(registry_);
        // Reading creates objects from the class names in the stream, so the report and chart
        // classes have to be registered before a stream is read.
        RegisterReportChartClasses(registry_);
    }
    void TearDown() override {
        charts_.reset();
        RpChartTest::TearDown();
    }
    static std::string Write(TComponent& root) {
        TMemoryStream m;
        WriteComponentToStream(root, m);
        return m.DataString();
    }
    // Reads into an existing root. Components the stream names and the root already has are filled
    // in place; the others are created through the registry.
    void Read(const std::string& data, TComponent& root) {
        TMemoryStream m(data);
        ReadComponentFromStream(m, registry_, &root);
    }
};

TEST_F(RpChartStream, TheInnerChartIsStoredAsTheControlsChildAndReadsBackWithItsSeries) {
    auto* control = new TRpChart(&form_);
    control->SetName("RpChart1");
    control->SetPlotPrintMethod(qtmBitmap);
    TRpDBChart* chart = &control->GetChart();
    chart->Title().Text().Clear();
    chart->Title().Text().Add("Straightness");
    auto* series = new TLineSeries(&form_);
    series->SetName("Series1");
    // The form owns the series, but it is the link to the chart that puts the series into the
    // stream with the chart.
    series->SetParentChart(chart);
    series->AddPointXY(1, 2);
    const std::string data = Write(form_);
    const std::string text = ObjectBinaryToText(data);
    EXPECT_NE(text.find("object RpChart1: TRpChart"), std::string::npos) << text;
    EXPECT_NE(text.find("object RpDBChart1: TRpDBChart"), std::string::npos) << text;
    // The chart has to appear as a child object and not also as a property of the control, which
    // would describe it twice.
    EXPECT_EQ(text.find("Chart ="), std::string::npos) << text;

    TChartForm copy;
    Read(data, copy);
    auto* read = dynamic_cast<TRpChart*>(copy.FindComponent("RpChart1"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetPlotPrintMethod(), qtmBitmap);
    // Exactly one child: the control must not have made a chart of its own beside the one that was
    // read.
    ASSERT_EQ(read->ControlCount(), 1);
    TRpDBChart* readChart = &read->GetChart();
    // Owned by the form that was read into, just as GetChart makes the form the owner of a chart
    // it creates.
    EXPECT_EQ(readChart->Owner(), &copy);
    EXPECT_EQ(readChart->Title().Text().GetText(), "Straightness\n");
    ASSERT_EQ(readChart->SeriesList().size(), 1u);
    EXPECT_EQ(readChart->SeriesList()[0]->PointCount(), 1);
}

TEST_F(RpChartStream, AStreamsInnerChartReplacesTheOneTheControlHas) {
    TChartForm stored;
    auto* control = new TRpChart(&stored);
    control->SetName("RpChart1");
    // A name different from the automatic one, so that the stored chart can be told from the chart
    // the target control already has.
    control->GetChart().SetName("StoredChart");
    const std::string data = Write(stored);
    // A form whose control already has a chart of its own.
    form_.SetDesigning(true);
    // Made in the designing state, the control gets a chart at once. The flag is cleared again
    // before the stream is read.
    auto* existing = new TRpChart(&form_);
    existing->SetName("RpChart1");
    form_.SetDesigning(false);
    ASSERT_EQ(existing->ControlCount(), 1);
    // The stream's control has the same name as the existing one, so its data goes into that
    // object and the pointer stays valid.
    Read(data, form_);
    ASSERT_EQ(existing->ControlCount(), 1);
    EXPECT_EQ(existing->GetChart().GetName(), "StoredChart");
    // The earlier chart is gone from the form as well, not just detached from the control.
    EXPECT_EQ(form_.FindComponent("RpDBChart1"), nullptr);
}

TEST_F(RpChartStream, AReportFormHoldingAChartReadsBackAndPrintsIt) {
    TReportForm stored(*engine_);
    auto* report = new TBandRep(&stored);
    report->SetName("Report");
    report->Bands().SetHasTitle(true);
    TRpCustomBand* title = BandOf(*report, rbTitle);
    ASSERT_NE(title, nullptr);
    auto* control = new TRpChart(&stored);
    control->SetName("RpChart1");
    control->SetParent(title);
    control->Size().SetNative(TRpPrintableSize::WidthIndex, 800);
    control->Size().SetNative(TRpPrintableSize::HeightIndex, 400);
    control->GetChart().Title().Text().Clear();
    control->GetChart().Title().Text().Add("Pozycjonowanie");
    auto* series = new TLineSeries(&stored);
    series->SetName("Series1");
    series->SetParentChart(&control->GetChart());
    for (int i = 0; i < 5; ++i) series->AddPointXY(i, i * i);
    const std::string data = Write(stored);

    TReportForm copy(*engine_);
    // The report inside the stream is created with this form as its owner and takes its engine
    // from it, so the root has to be a TReportForm here and not a plain TChartForm.
    Read(data, copy);
    auto* readReport = dynamic_cast<TBandRep*>(copy.FindComponent("Report"));
    ASSERT_NE(readReport, nullptr);
    auto* readControl = dynamic_cast<TRpChart*>(copy.FindComponent("RpChart1"));
    ASSERT_NE(readControl, nullptr);
    EXPECT_EQ(readControl->GetParent(), BandOf(*readReport, rbTitle));
    EXPECT_NEAR(readControl->Size().GetNative(TRpPrintableSize::WidthIndex), 800, 1e-9);
    EXPECT_NEAR(readControl->Size().GetNative(TRpPrintableSize::HeightIndex), 400, 1e-9);
    ASSERT_EQ(readControl->ControlCount(), 1);
    TRpDBChart* readChart = &readControl->GetChart();
    ASSERT_EQ(readChart->SeriesList().size(), 1u);
    EXPECT_EQ(readChart->SeriesList()[0]->PointCount(), 5);

    // Set on the report that was read, before Prepare, so that generation shows no progress
    // window.
    readReport->ShowProgress = false;
    readReport->Prepare();
    ASSERT_NE(readReport->RpPrinter(), nullptr);
    auto page = PlayPage(*readReport->RpPrinter(), 1);
    // The title was set on the stored chart alone, so finding it on the page shows that the chart
    // read from the stream is the one printed.
    EXPECT_TRUE(HasText(*page, "Pozycjonowanie")) << page->Text();
}

}  // namespace
}  // namespace qmx::test
