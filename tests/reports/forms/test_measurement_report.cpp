// The measurement report made by its forms: the chart page's copy of the
// screen chart, and the whole report (title, protocol, turned chart pages,
// tables) printed to the PDF printer and read back with the poppler tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>
#include <memory>

#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "forms_fixture.h"
#include "platform/rtl/dialogs.h"
#include "reports/chart/rp_chart.h"
#include "reports/engine/rp_printer.h"
#include "reports/forms/chart_page.h"
#include "test_util/failing_writes.h"

namespace qmx::test {
namespace {

class MeasurementReport : public FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        charts_ = std::make_unique<TChartEngineContext>(registry_);
        owner_ = std::make_unique<TForm>(nullptr);
        screen_ = new TChart(owner_.get());
        screen_->SetBounds(0, 0, 600, 400);
        screen_->Title().Text().Add("Positioning X");
        line_ = new TLineSeries(owner_.get());
        line_->SetParentChart(screen_);
        line_->Pointer().SetVisible(false);
        for (int i = 0; i < 5; ++i) line_->AddPointXY(100.0 * i, 0.5 * i * i);
        points_ = new TPointSeries(owner_.get());
        points_->SetParentChart(screen_);
        points_->AddPointXY(50, 1.5);
        points_->AddPointXY(250, -2.0);
    }
    void TearDown() override {
        owner_.reset();
        charts_.reset();
        FormsFixture::TearDown();
    }
    // Three points in two cycles: a one-page table.
    void FillCycles() {
        cycles_.Clear();
        for (int c = 0; c < 2; ++c) {
            TPunkt& points = cycles_.Add().Punkt;
            for (int j = 0; j < 3; ++j) {
                TPunktItem& p = points.Add();
                p.Dystans = 100.0 * j;
                p.Xa = 0.001 * (j + 1);
                p.Xr = 0.002 * (j + 1);
            }
        }
    }

    std::unique_ptr<TChartEngineContext> charts_;
    std::unique_ptr<TForm> owner_;
    TChart* screen_ = nullptr;
    TLineSeries* line_ = nullptr;
    TPointSeries* points_ = nullptr;
};

// Whether a page shows the label "k / N" on a line of its own (pdftotext may
// drop the narrow spaces around the slash).
bool HasLabel(std::string text, const std::string& label) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    std::string l = label;
    l.erase(std::remove(l.begin(), l.end(), ' '), l.end());
    return text.find("\n" + l + "\n") != std::string::npos;
}

TEST_F(MeasurementReport, TheReportChartCopiesTheScreenChartsSeriesAndLeavesItAsItWas) {
    TForm reportOwner(nullptr);
    auto* control = new TRpChart(&reportOwner);
    TRpDBChart& target = control->GetChart();
    new TLineSeries(&reportOwner);  // a series of an earlier run
    target.AttachSeries(*new TLineSeries(&reportOwner));
    CopyChartToReport(*screen_, target);
    ASSERT_EQ(target.NumberOfSeries(), 2);
    EXPECT_NE(dynamic_cast<TLineSeries*>(target.SeriesAt(0)), nullptr);
    EXPECT_NE(dynamic_cast<TPointSeries*>(target.SeriesAt(1)), nullptr);
    for (int s = 0; s < 2; ++s) {
        TChartSeries& from = *screen_->SeriesAt(s);
        TChartSeries& to = *target.SeriesAt(s);
        EXPECT_NE(&from, &to);
        ASSERT_EQ(to.PointCount(), from.PointCount());
        for (int i = 0; i < from.PointCount(); ++i) {
            EXPECT_EQ(to.XValueAt(i), from.XValueAt(i));
            EXPECT_EQ(to.YValueAt(i), from.YValueAt(i));
        }
    }
    EXPECT_FALSE(dynamic_cast<TLineSeries&>(*target.SeriesAt(0)).Pointer().GetVisible());
    EXPECT_TRUE(dynamic_cast<TPointSeries&>(*target.SeriesAt(1)).Pointer().GetVisible());
    EXPECT_EQ(target.Title().Text().Count(), 0);
    EXPECT_EQ(target.GetColor(), clWhite);
    // The screen chart keeps its series, points and title.
    ASSERT_EQ(screen_->NumberOfSeries(), 2);
    EXPECT_EQ(screen_->SeriesAt(0), line_);
    EXPECT_EQ(screen_->SeriesAt(1), points_);
    EXPECT_EQ(line_->PointCount(), 5);
    EXPECT_EQ(screen_->Title().Text().Count(), 1);
}

TEST_F(MeasurementReport, ScalingForAPrinterMultipliesPensFontsAndPointers) {
    line_->Pointer().SetHorizSize(4);
    line_->Pointer().SetVertSize(4);
    line_->LinePen().SetWidth(2);
    screen_->LeftAxis().AxisPen().SetWidth(2);
    screen_->LeftAxis().LabelsFont().SetSize(8);
    screen_->Title().Font().SetSize(10);
    ScaleChartForPrinter(*screen_, 2.5);
    EXPECT_EQ(line_->Pointer().GetHorizSize(), 10);
    EXPECT_EQ(line_->Pointer().GetVertSize(), 10);
    EXPECT_EQ(line_->LinePen().GetWidth(), 5);
    EXPECT_EQ(screen_->LeftAxis().AxisPen().GetWidth(), 5);
    EXPECT_EQ(screen_->LeftAxis().LabelsFont().GetSize(), 20);
    EXPECT_EQ(screen_->Title().Font().GetSize(), 25);
}

// The dark pixels' bounding box of a rastered page: left, top, right, bottom.
std::array<int, 4> DarkBox(const TGreyPage& g) {
    std::array<int, 4> box{g.Width, g.Height, -1, -1};
    for (int y = 0; y < g.Height; ++y)
        for (int x = 0; x < g.Width; ++x)
            if (g.At(x, y) < 128)
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    return box;
}

// The turned chart page is drawn at 96 pixels per inch whatever the screen's
// density: on a screen of 72, 120 or 144 the page lies where it lies at 96.
TEST_F(MeasurementReport, TheTurnedChartPageIsTheSameOnScreensOfAnyDensity) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    std::array<int, 4> at96{};
    for (int ppi : {96, 72, 120, 144}) {
        SCOPED_TRACE(ppi);
        engine_->ScreenPixelsPerInch = ppi;
        TRaportDrukowanieWykresForm form(*context_);
        form.SetChart(screen_, "Positioning chart", "Backlash");
        form.RenderPage(Path("chart.tmp"));
        TRpPrinter printer(*engine_);
        printer.Load(Path("chart.tmp"));
        ASSERT_EQ(printer.PageCount(), 1);
        printer.SetPrinterIndex(0);
        fs::remove(Path("out.pdf"));
        printer.Print();
        Keep(Path("out.pdf"), "chart_page_" + std::to_string(ppi) + ".pdf");
        const TGreyPage g = RenderPdfPage(Path("out.pdf"), 1, 96, Path("dpi" + std::to_string(ppi)));
        ASSERT_GE(g.Height, 1120);
        const std::array<int, 4> box = DarkBox(g);
        // The landscape page's frames reach close to the portrait page's
        // top and bottom and its title band lies along the left edge.
        EXPECT_LT(box[0], 80);
        EXPECT_LT(box[1], 80);
        EXPECT_GT(box[3], g.Height - 80);
        if (ppi == 96) at96 = box;
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(box[i], at96[i], 3) << "side " << i;
    }
}

TEST_F(MeasurementReport, OneChartWithoutTheTableGivesTitleProtocolAndTurnedChart) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    units_.ProgramMode = 3;
    language_->LoadLanguageStrings("en");
    header_.Firm = "Fabryka Obrabiarek";
    dialogs_.AnswerMessage(mrNo);
    AcceptPrint();
    ASSERT_TRUE(drivers_->PrintMeasurementReport(TReportOutput::Print, *screen_, "Positioning chart", "Backlash"));
    EXPECT_FALSE(context_->Numbering.CompositeReportActive);
    // The table question, a question like every other: its caption the
    // language's warning caption, not the program's name.
    ASSERT_FALSE(dialogs_.Requests().empty());
    const auto& question = dialogs_.Requests().front();
    EXPECT_EQ(question.Kind, TDialogKind::MessageBox);
    EXPECT_EQ(question.Text, language_->GetLanguageText("ExtRaport"));
    EXPECT_EQ(question.Caption, "Warning");
    EXPECT_EQ(question.Buttons, TMsgButtons::YesNo);
    Keep(Path("out.pdf"), "measurement_one_chart.pdf");
    const TPdfInfo info = PdfInfo(Path("out.pdf"));
    ASSERT_EQ(info.Pages, 3);
    for (const auto& size : info.Sizes) EXPECT_EQ(size, (std::pair<int, int>{595, 842}));
    const std::string title = LayoutText(Path("out.pdf"), 1);
    EXPECT_NE(title.find("Tokarka TK-40"), std::string::npos) << title;
    EXPECT_EQ(title.find(" / "), std::string::npos) << title;
    const std::string protocol = LayoutText(Path("out.pdf"), 2);
    EXPECT_TRUE(HasLabel(protocol, "2 / 3")) << protocol;
    EXPECT_NE(protocol.find("Fabryka Obrabiarek"), std::string::npos) << protocol;
    // The chart page is a picture: no text; its title band lies along the left edge.
    EXPECT_TRUE(Words(LayoutText(Path("out.pdf"), 3)).empty());
    const TGreyPage g = RenderPdfPage(Path("out.pdf"), 3, 96, Path("chart"));
    int darkLeft = 0, darkRight = 0;
    for (int y = 0; y < g.Height; ++y)
        for (int x = 0; x < g.Width; ++x)
            if (g.At(x, y) < 128) ++(x < g.Width / 2 ? darkLeft : darkRight);
    EXPECT_GT(darkLeft + darkRight, 1000);
}

TEST_F(MeasurementReport, TheTableAfterOneChartTakesThePagesAfterIt) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    units_.ProgramMode = 3;
    FillCycles();
    dialogs_.AnswerMessage(mrYes);
    AcceptPrint();
    ASSERT_TRUE(drivers_->PrintMeasurementReport(TReportOutput::Print, *screen_, "Positioning chart", ""));
    EXPECT_FALSE(context_->Numbering.CompositeReportActive);
    const TPdfInfo info = PdfInfo(Path("out.pdf"));
    ASSERT_EQ(info.Pages, 4);
    EXPECT_TRUE(HasLabel(LayoutText(Path("out.pdf"), 2), "2 / 4"));
    const std::string table = LayoutText(Path("out.pdf"), 4);
    EXPECT_TRUE(HasLabel(table, "4 / 4")) << table;
    EXPECT_NE(table.find("200.0000"), std::string::npos) << table;
}

// A three-axis positioning report with its tables, printed and checked page
// by page by composite_check.py, which works the order, the labels and the
// protocols' columns out from the report's rules.
TEST_F(MeasurementReport, AThreeAxisReportIsCheckedPageByPage) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    units_.ProgramMode = 4;
    threeAxes_ = true;
    FillCycles();
    header_.Firm = "Fabryka Obrabiarek";
    const std::vector<std::vector<std::string>> results = {
        {"ISO 230-2", "Forward:|[\u00b5m]|[\u00b5m]", "Repeatability R|3.2|", "Systematic error E|5.1|4.0|"},
        {"ISO 230-2", "Backward:|[\u00b5m]|", "Repeatability R|2.7|", "Backlash B", "Mean reversal|--"},
        {"VDI 3441", "Forward:|[\u00b5m]|", "Positional scatter Ps|1.9|", "Span A|1.8|"}};
    const std::vector<std::string> standards = {"ISO 230-2:2014", "ISO 230-2:2014", "VDI/DGQ 3441"};
    context_->Services().ProtocolData = [&](int axis) {
        TProtocolPageData d;
        d.Standard = standards.at(static_cast<size_t>(axis - 1));
        d.ResultsLines = results.at(static_cast<size_t>(axis - 1));
        return d;
    };
    dialogs_.AnswerMessage(mrYes);
    AcceptPrint();
    ASSERT_TRUE(drivers_->PrintMeasurementReportCharts(
        TReportOutput::Print, {screen_, screen_, screen_},
        {"Positioning chart", "Positioning chart - Vertical axis", "Positioning chart - Horizontal axis"},
        {"", "", ""}));
    EXPECT_FALSE(context_->Numbering.CompositeReportActive);
    Keep(Path("out.pdf"), "measurement_three_axes.pdf");
    std::string axes = "[";
    for (size_t a = 0; a < 3; ++a)
        axes += std::string(a ? "," : "") + "{\"standard\":" + Json(standards[a]) + ",\"results\":" + Json(results[a]) +
            "}";
    axes += "]";
    std::ofstream(Path("report.json")) << "{\"header\":{\"machine\":" << Json(header_.MachineType)
                                       << ",\"serial\":" << Json(header_.SerialNumber)
                                       << ",\"axis\":" << Json(header_.Axis) << ",\"firm\":" << Json(header_.Firm)
                                       << "},\"axes\":" << axes
                                       << ",\"standard_caption\":\"Standard:\",\"firm_caption\":\"Company:\","
                                          "\"table_words\":[\"200.0000\"]}";
    const TCommandResult r = RunCommand(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/composite_check.py '" +
                                        Path("report.json") + "' '" + Path("out.pdf") + "' 2>&1");
    EXPECT_EQ(r.ExitCode, 0) << r.Out;
    // The tables: one a axis, after the seven pages.
    EXPECT_EQ(PdfInfo(Path("out.pdf")).Pages, 10);
}

// One piece failing inside the real drivers (the point table, whose cycles
// cannot be read): the report ends with false, nothing is printed or
// previewed, no message is shown, and CompositeReportActive is cleared.
TEST_F(MeasurementReport, AFailingPieceEndsTheRealReportWithNothingPrinted) {
    units_.ProgramMode = 4;
    threeAxes_ = true;
    FillCycles();
    context_->Services().ReportCycles = []() -> const TCykl* { throw std::runtime_error("cycles gone"); };
    for (TReportOutput output : {TReportOutput::Print, TReportOutput::Preview}) {
        SCOPED_TRACE(output == TReportOutput::Print ? "print" : "preview");
        // The table question only: a print dialog or a message would find no answer.
        dialogs_.AnswerMessage(mrYes);
        fs::remove(Path("out.pdf"));
        const size_t previews = previews_->Calls().size();
        EXPECT_FALSE(
            drivers_->PrintMeasurementReportCharts(output, {screen_, screen_, screen_}, {"a", "b", "c"}, {"", "", ""}));
        EXPECT_FALSE(context_->Numbering.CompositeReportActive);
        EXPECT_FALSE(fs::exists(Path("out.pdf")));
        EXPECT_EQ(previews_->Calls().size(), previews);
    }
    EXPECT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
    EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
}

TEST_F(MeasurementReport, AFailingPrinterGivesFalseAndNoDocument) {
    units_.ProgramMode = 3;
    dialogs_.AnswerMessage(mrNo);
    TPrintChoice c;
    c.Printer = "PDF";
    dialogs_.AnswerPrint(c);
    // The PDF's folder is gone: the printer cannot begin the job.
    UsePrinters({PdfPrinter("PDF", Path("missing/folder/out.pdf"))});
    context_->Services().Engine = engine_.get();
    EXPECT_FALSE(drivers_->PrintMeasurementReport(TReportOutput::Print, *screen_, "Positioning chart", ""));
    EXPECT_FALSE(context_->Numbering.CompositeReportActive);
    EXPECT_FALSE(fs::exists(Path("missing/folder/out.pdf")));
}

// Every print to file × a full disk (files held to 4 KB), a folder that
// cannot hold the file, and room: with no room the driver answers false
// (its caller says so) and the file chosen keeps what it held, nothing left
// beside it; with room the new file replaces it whole.
TEST_F(MeasurementReport, APrintToFileIsWholeOrLeavesTheOldFile) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    FillCycles();
    straightness_ = cycles_;
    const std::vector<std::string> listing = {"N10 G90", "N20 G1 X100.000 F1000", "N30 M30"};
    struct TWriter {
        const char* name;
        std::function<bool()> run;  // queues the operator's answers, then prints
    };
    const TWriter writers[] = {
        {"measurement report",
         [&] {
             dialogs_.AnswerMessage(mrNo);
             AcceptPrint();
             return drivers_->PrintMeasurementReport(TReportOutput::Print, *screen_, "Positioning chart", "");
         }},
        {"composite report",
         [&] {
             dialogs_.AnswerMessage(mrNo);
             AcceptPrint();
             return drivers_->PrintMeasurementReportCharts(TReportOutput::Print, {screen_, screen_}, {"a", "b"},
                                                           {"", ""});
         }},
        {"table",
         [&] {
             AcceptPrint();
             return drivers_->PrintPositioningTableReport(TReportOutput::Print);
         }},
        {"three-axis table (pages joined)",
         [&] {
             threeAxes_ = true;
             AcceptPrint();
             const bool printed = drivers_->PrintPositioningTableReport(TReportOutput::Print);
             threeAxes_ = false;
             return printed;
         }},
        {"straightness table",
         [&] {
             AcceptPrint();
             return drivers_->PrintStraightnessTableReport(TReportOutput::Print);
         }},
        {"route listing",
         [&] {
             AcceptPrint();
             return drivers_->PrintRouteReport(listing, true);
         }},
        {"compensation table",
         [&] {
             AcceptPrint();
             return drivers_->PrintCompensationTableReport(listing, false);
         }},
    };
    enum class TWhere { FullDisk, UnwritableFolder, Room };
    const std::string old = "%PDF-1.4 the report printed before\n";
    std::ofstream(Path("file"), std::ios::binary) << "a file, not a folder";
    for (const TWriter& w : writers) {
        for (const TWhere where : {TWhere::FullDisk, TWhere::UnwritableFolder, TWhere::Room}) {
            SCOPED_TRACE(std::string(w.name) +
                         (where == TWhere::FullDisk               ? ", full disk"
                              : where == TWhere::UnwritableFolder ? ", unwritable folder"
                                                                  : ", room"));
            const fs::path folder = dir_ / "chosen";
            fs::remove_all(folder);
            fs::create_directories(folder);
            const std::string pdf =
                where == TWhere::UnwritableFolder ? Path("file") + "/report.pdf" : (folder / "report.pdf").string();
            if (where != TWhere::UnwritableFolder) std::ofstream(pdf, std::ios::binary) << old;
            UsePrinters({PdfPrinter("PDF", pdf)});
            context_->Services().Engine = engine_.get();
            bool printed = false;
            if (where == TWhere::FullDisk) {
                // In a child process: its answers and its limit stay there.
                const TLimitedWrite r = RunWithFileSizeLimit(4096, w.run);
                ASSERT_NE(r, TLimitedWrite::NotRun);
                printed = r == TLimitedWrite::ReturnedTrue;
            } else {
                printed = w.run();
            }
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
            EXPECT_EQ(printed, where == TWhere::Room);
            if (where == TWhere::UnwritableFolder) {
                EXPECT_TRUE(names.empty());
                continue;
            }
            EXPECT_EQ(names, std::vector<std::string>{"report.pdf"});
            std::ifstream in(pdf, std::ios::binary);
            const std::string now{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (where == TWhere::FullDisk) {
                EXPECT_EQ(now, old);
            } else {
                EXPECT_NE(now, old);
                EXPECT_GE(PdfInfo(pdf).Pages, 1);
            }
        }
    }
}

}  // namespace
}  // namespace qmx::test
