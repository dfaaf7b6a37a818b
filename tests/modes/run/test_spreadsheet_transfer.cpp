// The readout page's spreadsheet transfer over the recording spreadsheet:
// one row per trigger, one row for triggers within the timer's 100 ms, a
// beep and nothing written with both buttons up, the start and append
// failures that release the button with the application's name, and the
// open sheet left alone when a button is released.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "exports/spreadsheet_fixture.h"
#include "exports/spreadsheet_recorder.h"
#include "modes/run/readout/spreadsheet_transfer.h"

namespace qmx::test {
namespace {

// The two buttons and a one-shot timer on a manual millisecond clock: like
// the window's timer, enabling a running timer does not restart it.
class TFakeTransferView final : public ISpreadsheetTransferView {
public:
    bool ButtonDown(TSheetApplication a) const override { return a == TSheetApplication::Excel ? Excel : Calc; }
    void ReleaseButton(TSheetApplication a) override {
        (a == TSheetApplication::Excel ? Excel : Calc) = false;
        Calls.push_back(a == TSheetApplication::Excel ? "ReleaseExcel" : "ReleaseCalc");
    }
    void ShowError(const std::string& text) override { Calls.push_back("Error(" + text + ")"); }
    void BringMainWindowToFront() override { Calls.push_back("Front"); }
    void DefaultBeep() override { Calls.push_back("Beep"); }
    void EnableRowTimer(bool enabled) override {
        if (!enabled) Due.reset();
        else if (!Due) Due = Now + 100;
    }

    bool Excel = false, Calc = false;
    int64_t Now = 0;
    std::optional<int64_t> Due;
    std::vector<std::string> Calls;
};

class SpreadsheetTransferTest : public ::testing::Test {
protected:
    // Runs the clock to t, firing the timer when it is due.
    void RunTo(int64_t t) {
        while (view.Due && *view.Due <= t) {
            view.Now = *view.Due;
            transfer.RowTimerTick();
        }
        view.Now = t;
    }
    int Rows(const TSpreadsheetRecorder& r) const {
        int n = 0;
        for (const std::string& c : r.Calls) n += c == "SetCellText";
        return n / 10;
    }

    TSpreadsheetRecorder excel, calc;
    TFakeReadout readout;
    TFormatSettings fs;
    TLanguageLookup language = FakeLanguage(
        {{"ErrOleStart", "Nie mo\u017cna uruchomi\u0107 %s"}, {"ErrOleDod", "B\u0142\u0105d zapisu do %s"}});
    TSpreadsheetExport exporter{&excel, &calc, readout, language, fs};
    TFakeTransferView view;
    TSpreadsheetTransfer transfer{exporter, language, view};
};

// Each trigger beeps and arms the timer; its tick writes one row to the sheet
// of the button that is down. Two triggers 50 ms apart give one row.
TEST_F(SpreadsheetTransferTest, OneRowPerTimerTickOfTheButtonDown) {
    struct TCase {
        const char* name;
        bool excel, calc;
        std::vector<int64_t> triggers;
        int excelRows, calcRows;
    } cases[] = {
        {"Calc, one trigger", false, true, {0}, 0, 1},
        {"Calc, three apart", false, true, {0, 300, 600}, 0, 3},
        {"Calc, two within 100 ms", false, true, {0, 50}, 0, 1},
        {"Excel, two apart", true, false, {0, 200}, 2, 0},
        {"both up", false, false, {0, 200}, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSpreadsheetRecorder ex, ca;
        TSpreadsheetExport exp{&ex, &ca, readout, language, fs};
        TFakeTransferView v;
        TSpreadsheetTransfer t{exp, language, v};
        v.Excel = c.excel, v.Calc = c.calc;
        if (c.excel) t.ButtonClick(TSheetApplication::Excel);
        if (c.calc) t.ButtonClick(TSheetApplication::Calc);
        const size_t startCalls = ex.Calls.size() + ca.Calls.size();
        int beeps = 0;
        for (int64_t at : c.triggers) {
            while (v.Due && *v.Due <= at) {
                v.Now = *v.Due;
                t.RowTimerTick();
            }
            v.Now = at;
            t.Trigger();
            ++beeps;
        }
        while (v.Due) {
            v.Now = *v.Due;
            t.RowTimerTick();
        }
        EXPECT_EQ(Rows(ex) - (c.excel ? 1 : 0), c.excelRows);  // less the title row
        EXPECT_EQ(Rows(ca) - (c.calc ? 1 : 0), c.calcRows);
        EXPECT_EQ(std::count(v.Calls.begin(), v.Calls.end(), "Beep"), beeps);
        if (!c.excel && !c.calc) EXPECT_EQ(ex.Calls.size() + ca.Calls.size(), startCalls);
    }
}

// A start that fails releases the button and names the application; the
// main window comes to the front either way.
TEST_F(SpreadsheetTransferTest, StartFailureReleasesTheButtonWithTheApplicationsName) {
    calc.FailOn = {"Open"};
    view.Calc = true;
    transfer.ButtonClick(TSheetApplication::Calc);
    EXPECT_FALSE(view.Calc);
    EXPECT_EQ(
        view.Calls,
        (std::vector<std::string>{"ReleaseCalc", "Error(Nie mo\u017cna uruchomi\u0107 Calc (OpenOffice))", "Front"}));
    view.Calls.clear();
    view.Excel = true;
    excel.FailOn = {"Open"};
    transfer.ButtonClick(TSheetApplication::Excel);
    EXPECT_EQ(view.Calls,
              (std::vector<std::string>{"ReleaseExcel", "Error(Nie mo\u017cna uruchomi\u0107 Excel)", "Front"}));
    // No application at all (none installed) fails the same way.
    TSpreadsheetExport none{nullptr, nullptr, readout, language, fs};
    TFakeTransferView v;
    TSpreadsheetTransfer t{none, language, v};
    v.Calc = true;
    t.ButtonClick(TSheetApplication::Calc);
    EXPECT_FALSE(v.Calc);
}

// An append that fails (the operator closed the sheet) releases the button
// with "ErrOleDod"; later triggers write nothing.
TEST_F(SpreadsheetTransferTest, AppendFailureReleasesTheButtonAndLaterTriggersAddNothing) {
    view.Calc = true;
    transfer.ButtonClick(TSheetApplication::Calc);
    transfer.Trigger();
    RunTo(100);
    ASSERT_EQ(Rows(calc), 2);
    calc.FailOn = {"SetCellText"};
    view.Calls.clear();
    transfer.Trigger();
    RunTo(300);
    EXPECT_FALSE(view.Calc);
    EXPECT_EQ(view.Calls,
              (std::vector<std::string>{"Beep", "ReleaseCalc", "Error(B\u0142\u0105d zapisu do Calc (OpenOffice))"}));
    const size_t calls = calc.Calls.size();
    transfer.Trigger();
    RunTo(500);
    EXPECT_EQ(calc.Calls.size(), calls);
}

// Releasing a button stops the rows; the sheet stays open and a new press
// opens a new document numbered from 1.
TEST_F(SpreadsheetTransferTest, ReleasingLeavesTheSheetAndANewPressStartsAgain) {
    view.Excel = true;
    transfer.ButtonClick(TSheetApplication::Excel);
    transfer.Trigger();
    RunTo(100);
    view.Excel = false;
    transfer.ButtonClick(TSheetApplication::Excel);
    EXPECT_EQ(excel.Calls.back(), "SetCellText");  // nothing closed or cleared
    transfer.Trigger();
    RunTo(200);
    EXPECT_EQ(Rows(excel), 2);
    view.Excel = true;
    transfer.ButtonClick(TSheetApplication::Excel);
    transfer.Trigger();
    RunTo(400);
    ASSERT_EQ(excel.Documents.size(), 2u);
    EXPECT_EQ(excel.Cell(0, 5), "1");
}

}  // namespace
}  // namespace qmx::test
