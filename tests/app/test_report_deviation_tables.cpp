// The straightness and flatness-family tables as printed, against the table
// page the operator sees: for a straightness run of each method and for each
// flatness-family measurement (Union Jack and grid map, parallelism,
// squareness), the table page's own print and the measurement report with
// its table list exactly the rows of the table page's grid (the deviations
// the page evaluated, not the readings taken), under the straightness
// table's headings and units. The printed pages are read back by pdftotext
// from the PDF printer QMX_PDF_PRINTER adds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "core/mode_operations.h"
#include "evaluation/flatness_map.h"
#include "evaluation/straightness.h"
#include "modes/pages/flatness/flatness_page_window.h"
#include "modes/pages/straightness/straightness_table_window.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/buttons.h"
#include "platform/controls/grids.h"
#include "platform/controls/menus.h"
#include "platform/controls/stdctrls.h"
#include "pdf_printer_shell.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

using TDeviationRow = std::vector<std::string>;  // number, position, vertical, horizontal
using TDeviationRows = std::vector<TDeviationRow>;

// A printed table as pdftotext reads it: its title, the heading line, the
// unit line under it and the rows of each line (key 0 when no line headers).
struct TPrintedTable {
    std::string Title;
    std::string Headings;
    std::vector<std::string> Units;
    std::map<int, TDeviationRows> Lines;
    int Headers = 0;
};

std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    return w;
}

// The table from the first line holding "Measurement table" on.
TPrintedTable ReadTable(const std::string& text) {
    TPrintedTable t;
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    size_t i = 0;
    while (i < lines.size() && lines[i].find("Measurement table") == std::string::npos) ++i;
    if (i == lines.size()) return t;
    t.Title = std::regex_replace(lines[i], std::regex("^\\s+|\\s+$"), "");
    const std::regex number("-?[0-9]+([.,][0-9]+)?|--");
    const std::regex header("^\\s*Line:\\s*([0-9]+)\\s*$");
    int current = 0;
    for (++i; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        std::smatch m;
        if (std::regex_match(l, m, header)) {
            current = std::stoi(m[1]);
            ++t.Headers;
            continue;
        }
        if (l.find("Vertical deviation") != std::string::npos) {
            if (t.Headings.empty()) t.Headings = std::regex_replace(l, std::regex("\\s+"), " ");
            for (size_t k = i + 1; k < lines.size(); ++k)
                if (!Words(lines[k]).empty()) {
                    if (t.Units.empty()) t.Units = Words(lines[k]);
                    i = k;
                    break;
                }
            continue;
        }
        const std::vector<std::string> w = Words(l);
        if (w.size() != 4 || !std::regex_match(w[0], std::regex("[0-9]+"))) continue;
        bool values = true;
        for (size_t k = 1; k < 4; ++k) values = values && std::regex_match(w[k], number);
        if (values) t.Lines[current].push_back(w);
    }
    return t;
}

class ReportDeviationTablesTest : public test::PdfPrinterShellTest {
protected:
    ReportDeviationTablesTest() : PdfPrinterShellTest("qmx_deviation_tables_", "qmx_devtables_") {}
    TMainForm& Start() {
        TMainForm& f = StartWindow();
        shell_->InstallExportDialogs();
        shell_->InstallReportForms();
        f.SetBounds(0, 0, 1024, 740);
        f.Show();
        f.State().HeldRun().Header.TypMaszyny = "Plate P-1";
        f.State().Modes.StraightnessReference = srEndPoints;
        return f;
    }
    // Runs a print with the PDF printer chosen and answers its text.
    std::string Printed(const std::function<void()>& print) {
        fs::remove(pdf_);
        AcceptPrint();
        print();
        EXPECT_TRUE(dialogs_.Failures().empty()) << ::testing::PrintToString(dialogs_.Failures());
        EXPECT_TRUE(fs::exists(pdf_));
        return PdfText();
    }
    // The table page's grid, columns 0..3, and its header cells.
    static TDeviationRows ScreenRows(TStringGrid& g) {
        TDeviationRows rows;
        for (int r = 1; r < g.GetRowCount(); ++r)
            if (!g.Cells(0, r).empty()) rows.push_back({g.Cells(0, r), g.Cells(1, r), g.Cells(2, r), g.Cells(3, r)});
        return rows;
    }
    // "Distance [mm]" -> "mm".
    static std::string Suffix(const std::string& title) {
        const size_t open = title.find('['), close = title.find(']');
        return open == std::string::npos ? std::string() : title.substr(open + 1, close - open - 1);
    }
    TStraightnessTableWindow& TablePage(TMainForm& f) {
        f.MenuItem("TabelaPomiarowMenuItem")->Click();
        EXPECT_EQ(f.State().Modes.ProgramMode, pgStraightnessTable);
        return *dynamic_cast<TStraightnessTableWindow*>(&f.PageFace(pgStraightnessTable));
    }
    // The straightness table's headings and the screen's units on a printed table.
    void ExpectHeadings(const TPrintedTable& t, TStringGrid& g, const std::string& title) {
        EXPECT_EQ(t.Title, title);
        EXPECT_NE(t.Headings.find("Point no. Position Vertical deviation Horizontal deviation"), std::string::npos)
            << t.Headings;
        EXPECT_EQ(t.Headings.find("Target"), std::string::npos) << t.Headings;
        EXPECT_EQ(t.Units, (std::vector<std::string>{Suffix(g.Cells(1, 0)), Suffix(g.Cells(2, 0)),
                                                     Suffix(g.Cells(3, 0))}));
    }
};

// n points of a bent line: deviations scale × (0.7 i² − 3 i, a bump at 2);
// the horizontal ones for the 3D optics only.
TPunkt BentLine(int n, double scale, bool horizontal, double offset = 0) {
    TPunkt points;
    for (int i = 0; i < n; ++i) {
        const double v = scale * (0.7 * i * i - 3 * i + (i == 2 ? 5 : 0) + offset);
        points.Add() = TPunktItem{50.0 * i, v, horizontal ? -0.6 * v + scale * i : 0};
    }
    return points;
}

// A straightness run of each method: the table page's print and the report
// with its table print the rows the table page shows.
TEST_F(ReportDeviationTablesTest, AStraightnessRunPrintsTheRowsOfItsTablePage) {
    if (std::system("command -v pdftotext >/dev/null") != 0) GTEST_SKIP() << "pdftotext missing";
    struct TCase {
        const char* Name;
        uint8_t Method;
        double Scale;  // mm, or arc seconds for pitch and yaw
    };
    const TCase cases[] = {{"angular", smAngular, 0.001},
                           {"Wollaston", smWollaston, 0.001},
                           {"3D optics", sm3D, 0.001},
                           {"pitch and yaw", smPitchYaw, 1.0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMainForm& f = Start();
        auto& page = *dynamic_cast<TStraightnessPageWindow*>(&f.PageFace(pgStraightness));
        f.State().Modes.StraightnessMethod = c.Method;
        TStraightnessRun& run = f.Sampling()->StraightnessRun;
        run.CurrentCycles.Clear();
        run.CurrentCycles.Add().Punkt = BentLine(7, c.Scale, c.Method == sm3D);
        run.ResetReference();
        f.State().Modes.Run.Set(true);
        page.Finish();

        TStraightnessTableWindow& table = TablePage(f);
        TStringGrid& g = *table.ProstoliniowoscTabelaStringGrid;
        const TDeviationRows screen = ScreenRows(g);
        ASSERT_EQ(screen.size(), 7u);
        // Deviations from the line through the end points: both ends read 0.
        EXPECT_EQ(std::stod(screen.back()[2]), 0.0) << screen.back()[2];
        if (c.Method != sm3D) {
            EXPECT_EQ(screen[3][3], "--");
        }

        TPrintedTable own = ReadTable(Printed([&] { table.ProstoliniowoscTabelaDrukujButton->Click(); }));
        ExpectHeadings(own, g, "Measurement table - straightness");
        EXPECT_EQ(own.Headers, 0);
        EXPECT_EQ(own.Lines[0], screen);

        table.ProstoliniowoscTabelaWrocButton->Click();
        ASSERT_EQ(f.State().Modes.ProgramMode, pgStraightness);
        dialogs_.AnswerMessage(mrYes);  // with the table of measured points
        TPrintedTable report = ReadTable(Printed([&] { page.ProstoliniowoscCyklDrukujButton->Click(); }));
        ExpectHeadings(report, g, "Measurement table - straightness");
        EXPECT_EQ(report.Headers, 0);
        EXPECT_EQ(report.Lines[0], screen);
        shell_.reset();
    }
}

// The flatness family: the hub's report lists every line it evaluated under
// its number, each line's rows those of the line's table page; the table
// page's own print lists the line it shows.
TEST_F(ReportDeviationTablesTest, AFlatnessFamilyReportPrintsTheRowsOfEachLinesTablePage) {
    if (std::system("command -v pdftotext >/dev/null") != 0) GTEST_SKIP() << "pdftotext missing";
    struct TCase {
        const char* Name;
        TModeButton Button;
        uint8_t Method;  // the straightness method the lines are measured by
        uint8_t FlatnessMethod;
        int Lines;
        const char* Title;
    };
    const TCase cases[] = {
        {"Union Jack", TModeButton::FlatnessMap, smAngular, fmEnvelope, 8, "Measurement table - flatness"},
        {"grid 3 x 4", TModeButton::FlatnessMap, smAngular, fmGrid, 7, "Measurement table - flatness"},
        {"parallelism, Wollaston", TModeButton::Parallelism, smWollaston, fmEnvelope, 2,
         "Measurement table - parallelism"},
        {"squareness, 3D optics", TModeButton::Squareness, sm3D, fmEnvelope, 2, "Measurement table - squareness"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMainForm& f = Start();
        shell_->Settings.FlatnessHorizontalLines = 3;
        shell_->Settings.FlatnessVerticalLines = 4;
        f.State().Modes.FlatnessMethod = c.FlatnessMethod;
        f.State().Modes.StraightnessMethod = c.Method;
        f.ModeButton(c.Button)->Click();
        ASSERT_EQ(f.State().Modes.ProgramMode, pgFlatness);
        ASSERT_EQ(f.State().Modes.StraightnessMethod, c.Method);
        TFlatnessPageWindow& hub = *f.FlatnessPage();
        // The lines as their measurements on the line's page leave them.
        auto& linePage = *dynamic_cast<TStraightnessPageWindow*>(&f.PageFace(pgStraightness));
        TStraightnessRun& lines = linePage.Logic().Run();
        ASSERT_EQ(&lines, &f.FlatnessRun().Lines);
        for (int l = 0; l < c.Lines; ++l) lines.CurrentCycles[l].Punkt = BentLine(5 + l % 3, 0.001, c.Method == sm3D, l);
        lines.ResetReference();
        hub.Logic().ShowFlatnessPage(true);
        ASSERT_TRUE(hub.MapaPlaskosciDrukujButton->GetEnabled());

        dialogs_.AnswerMessage(mrYes);  // with the table of measured points
        TPrintedTable report = ReadTable(Printed([&] { hub.MapaPlaskosciDrukujButton->Click(); }));
        EXPECT_EQ(report.Headers, c.Lines);
        EXPECT_EQ(static_cast<int>(report.Lines.size()), c.Lines);

        for (const int l : {0, c.Lines - 1}) {
            SCOPED_TRACE("line " + std::to_string(l + 1));
            f.State().Fields.CurrentCycleIndex = l;
            hub.Logic().ShowFlatnessPage(true);
            hub.MapaPlaskosciPomiarButton->Click();
            ASSERT_EQ(f.State().Modes.ProgramMode, pgStraightness);
            TStraightnessTableWindow& table = TablePage(f);
            TStringGrid& g = *table.ProstoliniowoscTabelaStringGrid;
            const TDeviationRows screen = ScreenRows(g);
            ASSERT_EQ(static_cast<int>(screen.size()), 5 + l % 3);
            EXPECT_EQ(std::stod(screen.back()[2]), 0.0) << screen.back()[2];

            TPrintedTable own = ReadTable(Printed([&] { table.ProstoliniowoscTabelaDrukujButton->Click(); }));
            ExpectHeadings(own, g, "Measurement table - straightness");
            EXPECT_EQ(own.Headers, 1);
            ASSERT_EQ(own.Lines.size(), 1u);
            EXPECT_EQ(own.Lines.begin()->first, l + 1);
            EXPECT_EQ(own.Lines.begin()->second, screen);

            ExpectHeadings(report, g, c.Title);
            EXPECT_EQ(report.Lines.at(l + 1), screen);

            table.ProstoliniowoscTabelaWrocButton->Click();
            linePage.ProstoliniowoscCyklWrocButton->Click();
            ASSERT_EQ(f.State().Modes.ProgramMode, pgFlatness);
        }
        shell_.reset();
    }
}

}  // namespace
}  // namespace qmx
