// The spreadsheet export of readings against the recorder: sheet layout,
// row numbering, cell texts, the environment cells and what a failed start
// leaves behind. Expected texts are written from the sheet layout, not from
// the code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "exports/spreadsheet_export.h"
#include "exports/spreadsheet_recorder.h"
#include "spreadsheet_fixture.h"

namespace qmx {
namespace {

using test::FakeLanguage;
using test::FixtureTime;
using test::TFakeReadout;

// The operator's settings: comma decimals, day-first dates.
TFormatSettings OperatorSettings() {
    TFormatSettings fs;
    // The comma is there to be ignored: the expected cells below still read 12.3457 mm.
    fs.DecimalSeparator = ',';
    fs.DateSeparator = '.';
    // The slash stands for DateSeparator, so the header shows 13.12.2026. In the time format nn
    // means minutes, as mm is the month.
    fs.ShortDateFormat = "dd/mm/yyyy";
    fs.LongTimeFormat = "hh:nn:ss";
    return fs;
}

// The exporter takes pointers to both recorders and is built from readout and fs, so it must stay
// declared after them: members are constructed in the order of declaration. FakeLanguage returns a
// key it has no text for as it is, which is why titles such as InfoNr appear in the expected
// cells.
struct SpreadsheetExport : ::testing::Test {
    TFakeReadout readout;
    TSpreadsheetRecorder excel, calc;
    TFormatSettings fs = OperatorSettings();
    TSpreadsheetExport exporter{
        &excel, &calc, readout,
        FakeLanguage({{"InfoRej", "Rejestracja"}, {"CapKalvimor", "Odczyt QMX"}, {"InfoDataPom", "Data pomiaru:"}}),
        fs};
    void SetUp() override { readout.Time = FixtureTime(); }

    // Columns and rows count from 0, and ten columns make a full row. A cell never written reads
    // as an empty string.
    static std::vector<std::string> RowOf(const TSpreadsheetRecorder& r, int row) {
        std::vector<std::string> cells;
        for (int c = 0; c < 10; ++c) cells.push_back(r.Cell(c, row));
        return cells;
    }
};

TEST_F(SpreadsheetExport, ExcelSheetHeaderTitlesAndFirstRowsAsLaidOut) {
    ASSERT_TRUE(exporter.StartExcelExport());
    ASSERT_EQ(excel.Documents.size(), 1u);
    EXPECT_EQ(excel.Documents[0].Sheets, std::vector<std::string>{"Rejestracja - QMX50-3D"});
    EXPECT_TRUE(excel.Documents[0].Visible);
    EXPECT_EQ(excel.Cell(0, 0), "Odczyt QMX");
    EXPECT_EQ(excel.Cell(0, 1), "Ver. 7.9.19");
    EXPECT_EQ(excel.Cell(0, 2), "Data pomiaru: 13.12.2026");
    EXPECT_EQ(RowOf(excel, 4),
              (std::vector<std::string>{"InfoNr", "InfoCzas", "InfoDyst", "InfoWilg", "InfoCis", "InfoTempPow",
                                        "InfoTempMat", "InfoTemp 1", "InfoTemp 2", "InfoTemp 3"}));
    EXPECT_EQ(exporter.OleRowCounter, 1);

    ASSERT_TRUE(exporter.AddExcelRow());
    // Changing the value between two rows shows that the readout is read at each call, not once at
    // the start.
    readout.Value = -0.5;
    ASSERT_TRUE(exporter.AddExcelRow());
    // Row 6 (index 5) holds reading 1; the decimal point stays a point.
    EXPECT_EQ(RowOf(excel, 5),
              (std::vector<std::string>{"1", "09:05:07", "12.3457 mm", "45.3 %", "1013.25 hPa", "20.15 °C", "20.40 °C",
                                        "-10.00 °C", "-- °C", "19.95 °C"}));
    EXPECT_EQ(excel.Cell(0, 6), "2");
    EXPECT_EQ(excel.Cell(2, 6), "-0.5000 mm");
    // The counter holds the number of the next reading, not of the last. Reading n stands at row
    // index n + 4, so after two rows the counter is 3 and index 6 is filled.
    EXPECT_EQ(exporter.OleRowCounter, 3);
    EXPECT_TRUE(calc.Calls.empty());
}

TEST_F(SpreadsheetExport, CalcKeepsOnlyItsNewSheetAndPrefixesTheTime) {
    // A new document brings three sheets of its own; all of them must be gone once the export
    // sheet is in place.
    calc.NewDocumentSheets = {"Sheet1", "Sheet2", "Sheet3"};
    ASSERT_TRUE(exporter.StartCalcExport());
    EXPECT_EQ(calc.Documents[0].Sheets, std::vector<std::string>{"Rejestracja - QMX50-3D"});
    EXPECT_EQ(calc.TargetSheet, "Rejestracja - QMX50-3D");
    EXPECT_EQ(calc.Cell(0, 0), "Odczyt QMX");
    EXPECT_EQ(calc.Cell(9, 4), "InfoTemp 3");
    ASSERT_TRUE(exporter.AddCalcRow());
    EXPECT_EQ(calc.Cell(0, 5), "1");
    // The underscore is put before the time only here; the Excel row has the bare 09:05:07.
    EXPECT_EQ(calc.Cell(1, 5), "_09:05:07");
    EXPECT_FALSE(calc.Documents[0].Visible);
}

TEST_F(SpreadsheetExport, ZnrHeadNamesOnlyTheExcelSheetAndCaption) {
    readout.Znr = true;
    ASSERT_TRUE(exporter.StartExcelExport());
    EXPECT_EQ(excel.Documents[0].Sheets[0], "Rejestracja - ZNR-1GHz");
    // The fixture has no text for this key, so the key itself shows that the other caption was
    // asked for.
    EXPECT_EQ(excel.Cell(0, 0), "CapKalvimorZNR");
    ASSERT_TRUE(exporter.StartCalcExport());
    EXPECT_EQ(calc.Documents[0].Sheets[0], "Rejestracja - QMX50-3D");
    EXPECT_EQ(calc.Cell(0, 0), "Odczyt QMX");
}

// The title names the kind; the reading's cell the unit the display shows
// (the readout page's own is checked against its display in its tests).
TEST_F(SpreadsheetExport, QuantityTitleAndUnitFollowTheKind) {
    struct Case {
        int kind;
        const char* unit;
        const char* title;
        const char* value;
    };
    // Kind selects the title, while the unit is taken from the readout, so each row has to set
    // both. The number keeps four decimals for every kind.
    const Case cases[] = {{0, "mm", "InfoDyst", "12.3457 mm"},
                          {1, "inch", "InfoDyst3D", "12.3457 inch"},
                          {2, "mm/s", "InfoPred", "12.3457 mm/s"},
                          {3, "asec", "InfoKat", "12.3457 asec"},
                          {4, "\u00b5m", "InfoWoll", "12.3457 \u00b5m"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        readout.Kind = c.kind;
        readout.Unit = c.unit;
        // The title row is written at the start, so each kind needs a start of its own before its
        // title can be checked.
        ASSERT_TRUE(exporter.StartExcelExport());
        ASSERT_TRUE(exporter.AddExcelRow());
        EXPECT_EQ(excel.Cell(2, 4), c.title);
        EXPECT_EQ(excel.Cell(2, 5), c.value);
    }
}

TEST_F(SpreadsheetExport, RestartNumbersFromOneInANewDocument) {
    ASSERT_TRUE(exporter.StartCalcExport());
    ASSERT_TRUE(exporter.AddCalcRow());
    ASSERT_TRUE(exporter.AddCalcRow());
    ASSERT_TRUE(exporter.StartCalcExport());
    ASSERT_TRUE(exporter.AddCalcRow());
    EXPECT_EQ(calc.TargetDocument, 1);
    EXPECT_EQ(calc.Cell(0, 5), "1");
    // The first document had two readings. An empty cell here means that the second one is being
    // read and that the numbering didn't carry over.
    EXPECT_EQ(calc.Cell(0, 6), "");
}

TEST(SpreadsheetEnvironmentCell, ValuePartAndUnit) {
    struct Case {
        const char* label;
        const char* unit;
        const char* cell;
    };
    // The number and unit end up parted by exactly one blank, whatever the label had: "100%"
    // becomes "100 %" and leading blanks are dropped. A decimal comma passes through unchanged.
    const Case cases[] = {
        {"45.3", "%", "45.3 %"},  // the number alone
        {"45.3 %", "%", "45.3 %"},
        {"100%", "%", "100 %"},  // three digits, unit without a blank
        {"5 %", "%", "5 %"},
        {"1013.25 hPa", "hPa", "1013.25 hPa"},
        {"760.1 mmHg", "mmHg", "760.1 mmHg"},
        {"-10.00 °C", "°C", "-10.00 °C"},  // longer than five characters
        {"68.00 °F", "°F", "68.00 °F"},
        {"--", "°C", "-- °C"},  // no sensor
        {"  21.5 °C", "°C", "21.5 °C"},
        {"20,15 °C", "°C", "20,15 °C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(EnvironmentCellText(c.label, c.unit), c.cell);
    }
}

TEST_F(SpreadsheetExport, NoRowWithoutItsOwnTarget) {
    EXPECT_FALSE(exporter.AddExcelRow());
    EXPECT_FALSE(exporter.AddCalcRow());
    ASSERT_TRUE(exporter.StartExcelExport());
    // The workbook application is the target: a Calc row has nowhere to go.
    EXPECT_FALSE(exporter.AddCalcRow());
    // The refused Calc row must not even reach the application: no call is recorded.
    EXPECT_TRUE(calc.Calls.empty());
    EXPECT_TRUE(exporter.AddExcelRow());
    excel.FailOn = {"SetCellText"};
    EXPECT_FALSE(exporter.AddExcelRow());
}

TEST_F(SpreadsheetExport, FailedCalcStartKeepsTheTarget) {
    ASSERT_TRUE(exporter.StartCalcExport());
    ASSERT_TRUE(exporter.AddCalcRow());
    ASSERT_TRUE(exporter.AddCalcRow());
    // A failure at one of these steps must leave the first document, index 0, as the place for
    // rows. Checking Target() alone would not show this, as a move to a new Calc document keeps
    // the same application.
    for (const char* step : {"Open", "SheetCount", "InsertSheet", "UseSheet"}) {
        SCOPED_TRACE(step);
        calc.NewDocumentSheets = {"Sheet1", "Sheet2"};
        calc.FailOn = {step};
        EXPECT_FALSE(exporter.StartCalcExport());
        EXPECT_EQ(exporter.Target(), &calc);
        EXPECT_EQ(calc.TargetDocument, 0);
        calc.FailOn.clear();
    }
    calc.FailOn = {"RemoveSheet"};
    // The new document needs sheets of its own, or there would be nothing to remove and the
    // failure would not occur.
    calc.NewDocumentSheets = {"Sheet1", "Sheet2"};
    EXPECT_FALSE(exporter.StartCalcExport());
    calc.FailOn.clear();
    // The start set the counter back to 1; rows still go to the first sheet.
    ASSERT_TRUE(exporter.AddCalcRow());
    EXPECT_EQ(calc.TargetDocument, 0);
    EXPECT_EQ(calc.Cell(0, 5), "1");
}

TEST_F(SpreadsheetExport, ExcelIsTheTargetOnceReached) {
    ASSERT_TRUE(exporter.StartCalcExport());
    excel.FailOn = {"Open"};
    EXPECT_FALSE(exporter.StartExcelExport());
    EXPECT_EQ(exporter.Target(), &calc);
    // Excel becomes the target as soon as its document opens. A failure in the next step therefore
    // leaves Excel as the target, and Calc rows are refused although the Excel start returned
    // false.
    excel.FailOn = {"NameActiveSheet"};
    EXPECT_FALSE(exporter.StartExcelExport());
    EXPECT_EQ(exporter.Target(), &excel);
    EXPECT_FALSE(exporter.AddCalcRow());
}

TEST(SpreadsheetExportOptional, MissingApplicationFailsTheStart) {
    TFakeReadout readout;
    TFormatSettings fs;
    // Either application may be null; starts and rows then return false instead of using the
    // pointer.
    TSpreadsheetExport exporter(nullptr, nullptr, readout, FakeLanguage(), fs);
    EXPECT_FALSE(exporter.StartExcelExport());
    EXPECT_FALSE(exporter.StartCalcExport());
    EXPECT_FALSE(exporter.AddExcelRow());
    EXPECT_FALSE(exporter.AddCalcRow());
}

TEST(SpreadsheetServer, OnlyTheOfficeSuiteWithItsPiecesIsInstalled) {
    const std::string dir = std::string(QMX_BINARY_DIR) + "/office_probe";
    // Files left by an earlier run would make the first check fail, so the directory starts out
    // empty.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    TOfficeInstallation office{dir + "/soffice", dir + "/python3", dir + "/uno.py"};
    EXPECT_FALSE(IsOleServerInstalled(kCalcProgId, office));
    // Constructing the stream creates the file, and empty files are enough for the probe. With two
    // of the three pieces present the suite still counts as absent.
    for (const auto& f : {office.OfficeProgram, office.Python}) std::ofstream(f) << "";
    EXPECT_FALSE(IsOleServerInstalled(kCalcProgId, office));
    std::ofstream(office.UnoModule) << "";
    EXPECT_TRUE(IsOleServerInstalled(kCalcProgId, office));
    // The Excel id is refused even with all three files there, so the answer depends on the
    // program id as well.
    EXPECT_FALSE(IsOleServerInstalled(kExcelProgId, office));
    EXPECT_FALSE(IsOleServerInstalled("Other.Application", office));
}

TEST(SpreadsheetMessages, PatternsFilledSafely) {
    struct Case {
        const char* pattern;
        std::string_view app;
        const char* text;
    };
    // Only the first %s takes the name. In the second row the other %s becomes empty, which leaves
    // two blanks after the colon, while %d and the lone % stay as text. A printf-style call would
    // look for arguments that nobody passed.
    const Case cases[] = {
        {"Nie można uruchomić %s!", kCalcAppName, "Nie można uruchomić Calc (OpenOffice)!"},
        {"%s: %s %d%", kExcelAppName, "Excel:  %d%"},
        {"Bez nazwy", kExcelAppName, "Bez nazwy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(OleErrorText(FakeLanguage({{"ErrOleStart", c.pattern}}), "ErrOleStart", c.app), c.text);
    }
}

}  // namespace
}  // namespace qmx
