// The interval recorder without its window, on a manual clock: the row
// spacing at the 200 ms tick, the interval's rules, a run across midnight,
// the row text from the readout's labels, the list's sections and colours,
// the saved file read back by a script, the save dialog and the close
// query, and the program's format settings left as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/language.h"
#include "exports/spreadsheet_export.h"
#include "modes/run/readout/interval_recorder.h"
#include "platform/rtl/threads.h"
#include "test_util/run_command.h"

namespace qmx::test {
namespace {

class TFakeReadout final : public IReadoutSource {
public:
    int MeasurementKind() const override { return 0; }
    double DisplayValue() const override { return Value; }
    int DisplayPrecision() const override { return Precision; }
    std::string LengthUnitSuffix() const override { return "mm"; }
    std::string VelocityUnitSuffix() const override { return "mm/s"; }
    std::string AngleUnitSuffix() const override { return "asec"; }
    std::string PressureUnitSuffix() const override { return "hPa"; }
    std::string TemperatureUnitSuffix() const override { return "\u00b0C"; }
    std::string LabelText(TReadoutLabel l) const override { return Labels[static_cast<size_t>(l)]; }
    bool ZnrHead() const override { return false; }
    TDateTime Now() const override { return 0; }

    double Value = 123.4567;
    int Precision = 3;
    std::array<std::string, kReadoutLabelCount> Labels = {
        "45%", "1013.2 hPa", "20.12 \u00b0C", "20.50 \u00b0C", "19.87 \u00b0C", "21.00 \u00b0C", "22.25 \u00b0C"};
};

class IntervalRecorderTest : public ::testing::Test {
protected:
    IntervalRecorderTest() {
        format.TimeSeparator = '.';
        format.DateSeparator = '/';
        format.ShortDateFormat = "dd/mm/yyyy";
        kept = format;
    }
    // Ticks every 200 ms for ms; the tick counts at which rows came.
    std::vector<uint64_t> Run(int64_t ms) {
        std::vector<uint64_t> at;
        for (int64_t t = 0; t < ms; t += 200) {
            clock.Advance(200);
            if (recorder.Tick()) at.push_back(clock.TickCount());
        }
        return at;
    }

    TFakeClock clock{1000, 45000.5};
    TFakeReadout readout;
    TFormatSettings format;
    TFormatSettings kept;
    bool current = true;  // the readout's display holds a reading taken just now
    TIntervalRecorder recorder{clock, readout, format, [this] { return current; }};
};

// With a 1 s interval and the 200 ms tick rows lie 1.0 to 1.2 s apart; the
// first comes at the first tick after Start; after Stop and Start the next
// once the interval since the last row has passed.
TEST_F(IntervalRecorderTest, RowSpacingAtTheTick) {
    recorder.SetInterval({0, 0, 1});
    EXPECT_TRUE(Run(1000).empty()) << "not recording yet";
    recorder.Start();
    const auto at = Run(10000);
    ASSERT_GE(at.size(), 8u);
    EXPECT_EQ(at[0], 2200u);
    for (size_t i = 1; i < at.size(); ++i) {
        EXPECT_GE(at[i] - at[i - 1], 1000u);
        EXPECT_LE(at[i] - at[i - 1], 1200u);
    }
    recorder.Stop();
    Run(400);
    recorder.Start();
    const auto after = Run(2000);
    ASSERT_FALSE(after.empty());
    EXPECT_GT(after[0] - at.back(), 1000u);
    EXPECT_EQ(recorder.Counter(), static_cast<int>(at.size() + after.size()) + 1);
}

// A row holds a reading taken at its moment: while the readout has none
// (its page left, the head not ready, the frames stopped) no row is written,
// the recorder says it is paused and keeps its rows; with a reading again the
// rows go on at once when the interval has passed, else at the interval.
TEST_F(IntervalRecorderTest, RowsOnlyFromACurrentReading) {
    recorder.SetInterval({0, 0, 1});
    recorder.Start();
    const auto first = Run(3000);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_FALSE(recorder.Paused());

    current = false;
    readout.Value = -1.582;  // what the display kept showing
    EXPECT_TRUE(Run(5000).empty());
    EXPECT_TRUE(recorder.Paused());
    EXPECT_EQ(recorder.Rows().size(), 3u);
    EXPECT_FALSE(recorder.Saved());
    for (const std::string& row : recorder.Rows()) EXPECT_EQ(RecorderField(row, 2), "123.457");

    current = true;
    readout.Value = 2.5;
    const auto back = Run(200);
    ASSERT_EQ(back.size(), 1u) << "the interval passed long ago";
    EXPECT_FALSE(recorder.Paused());
    EXPECT_EQ(RecorderField(recorder.Rows().back(), 0), "4");
    EXPECT_EQ(RecorderField(recorder.Rows().back(), 2), "2.500");

    // Stopped, the recorder is not paused, whatever the reading.
    current = false;
    Run(400);
    EXPECT_TRUE(recorder.Paused());
    recorder.Stop();
    EXPECT_FALSE(recorder.Paused());
    Run(400);
    EXPECT_FALSE(recorder.Paused());
}

// All three fields 0 become 1 s; the seconds' minimum follows hours and minutes.
TEST(IntervalRules, ZeroIntervalAndSecondsMinimum) {
    EXPECT_EQ(NormalizeInterval({0, 0, 0}), (TRecorderInterval{0, 0, 1}));
    EXPECT_EQ(NormalizeInterval({0, 1, 0}), (TRecorderInterval{0, 1, 0}));
    EXPECT_EQ(NormalizeInterval({2, 0, 0}), (TRecorderInterval{2, 0, 0}));
    EXPECT_EQ(SecondsMinimum(0, 0), 1);
    EXPECT_EQ(SecondsMinimum(0, 5), 0);
    EXPECT_EQ(SecondsMinimum(1, 0), 0);
}

// Recording goes on across midnight at its interval; the time text wraps to
// 00:00:00.
TEST_F(IntervalRecorderTest, AcrossMidnight) {
    clock.SetNow(45000.0 + (23 * 3600 + 59 * 60 + 50) / 86400.0);  // 23:59:50
    recorder.SetInterval({0, 0, 5});
    recorder.Start();
    const auto at = Run(60000);
    EXPECT_EQ(at.size(), 12u);  // at the first tick, then every 5.2 s
    ASSERT_FALSE(recorder.Rows().empty());
    bool wrapped = false;
    for (const std::string& row : recorder.Rows()) wrapped = wrapped || RecorderField(row, 1).rfind("00:00:0", 0) == 0;
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(RecorderField(recorder.Rows().back(), 0), "12");
}

// The row: number, time with ":", the reading with the display's decimals,
// the leading characters of the labels ("45%" gives 45, "1013.2 hPa"
// 1013.2); the program's format settings stay as they were.
TEST_F(IntervalRecorderTest, RowTextAndFormatUntouched) {
    const TDateTime t = 45000.0 + (9 * 3600 + 5 * 60 + 7) / 86400.0;
    recorder.AddRecord(t);
    ASSERT_EQ(recorder.Rows().size(), 1u);
    EXPECT_EQ(recorder.Rows()[0], "1|09:05:07|123.457|45|1013.2|20.12|19.87|21.00|22.25");
    EXPECT_FALSE(recorder.Saved());
    EXPECT_EQ(recorder.SuggestedFileName(45000.0), "15_03_2023");
    EXPECT_EQ(format.TimeSeparator, kept.TimeSeparator);
    EXPECT_EQ(format.DateSeparator, kept.DateSeparator);
    EXPECT_EQ(FormatDateTime(format.LongTimeFormat, t, format), "09.05.07");
}

// The list's sections W/14, W/7, W/6, W/10 x 5, the rest; the cells' colours.
TEST(RecorderList, SectionsAndColours) {
    EXPECT_EQ(RecorderSectionWidths(700), (std::vector<int>{50, 100, 116, 70, 70, 70, 70, 70, 84}));
    const int32_t expected[] = {0, 0, 0xFF0000, 0x80, 0x80, 0x8000, 0x8000, 0x8000, 0x8000};
    for (int c = 0; c < 9; ++c) EXPECT_EQ(RecorderColumnColour(c), expected[c]) << c;
    EXPECT_EQ(RecorderField("1|a|b", 0), "1");
    EXPECT_EQ(RecorderField("1|a|b", 2), "b");
    EXPECT_EQ(RecorderField("1|a|b", 3), "");
}

// The saved file, read back by Python: the rows with "|", one a line, no
// title; the save dialog's title, filter, folder and proposed name.
TEST_F(IntervalRecorderTest, SaveReadBackByScript) {
    TLanguage language{std::string(QMX_SOURCE_DIR) + "/data/Languages"};
    language.LoadLanguageStrings("en");
    recorder.SetInterval({0, 0, 1});
    recorder.Start();
    Run(5000);
    ASSERT_EQ(recorder.Rows().size(), 5u);
    const std::string file =
        (std::filesystem::temp_directory_path() / ("qmx_recorder_" + std::to_string(::getpid()) + ".txt")).string();
    TScriptedDialogs dialogs;
    dialogs.AnswerSave(file);
    TRecorderSaveInputs in{dialogs, [&](std::string_view k) { return language.GetLanguageText(k); }, "/rec", "",
                           45000.0};
    ASSERT_TRUE(SaveRecorderRows(recorder, in));
    EXPECT_TRUE(recorder.Saved());
    const auto& req = dialogs.Requests().at(0);
    EXPECT_EQ(req.File.Title, "Text files");
    EXPECT_EQ(req.File.InitialDir, "/rec");
    EXPECT_EQ(req.File.FileName, "15_03_2023");
    EXPECT_EQ(req.File.DefaultExt, "txt");
    const TCommandResult r = RunCommand(
        "/usr/bin/python3 -c \"import sys; d=open(sys.argv[1],'rb').read().decode('cp1250'); "
        "ls=d.split('\\r\\n'); assert ls[-1]=='', 'no line end'; ls=ls[:-1]; "
        "[print(len(l.split('|')), l.split('|')[0]) for l in ls]\" " +
        file);
    ASSERT_EQ(r.ExitCode, 0) << r.Out;
    EXPECT_EQ(r.Out, "9 1\n9 2\n9 3\n9 4\n9 5\n");
    std::filesystem::remove(file);

    // A second save: the dialog keeps its folder.
    recorder.AddRecord(45000.5);
    dialogs.AnswerSave(std::nullopt);
    EXPECT_FALSE(SaveRecorderRows(recorder, in));
    EXPECT_EQ(dialogs.Requests().at(1).File.InitialDir, "");
    EXPECT_FALSE(recorder.Saved());
}

// A write that fails shows the message and keeps the rows unsaved.
TEST_F(IntervalRecorderTest, FailedSaveKeepsRows) {
    recorder.AddRecord(45000.5);
    TScriptedDialogs dialogs;
    dialogs.AnswerSave(std::string("/nonexistent-dir/x/rows.txt")).AnswerMessage(mrOk);
    TRecorderSaveInputs in{dialogs, [](std::string_view k) { return std::string(k); }, "", "", 45000.0};
    EXPECT_FALSE(SaveRecorderRows(recorder, in));
    EXPECT_FALSE(recorder.Saved());
    EXPECT_EQ(recorder.Rows().size(), 1u);
    EXPECT_EQ(dialogs.Requests().at(1).Text, "ErrBladZapPlikDane");
}

// The close query: Cancel keeps the window; Yes with a save that does not go
// through keeps it too; Yes with a save and No close.
TEST_F(IntervalRecorderTest, CloseQuery) {
    int saves = 0;
    auto save = [&](bool ok) {
        return [&saves, ok] {
            ++saves;
            return ok;
        };
    };
    EXPECT_TRUE(RecorderCloseQuery(
        recorder, [] { return mrCancel; }, save(true)))
        << "nothing unsaved";
    recorder.AddRecord(45000.5);
    EXPECT_FALSE(RecorderCloseQuery(
        recorder, [] { return mrCancel; }, save(true)));
    EXPECT_FALSE(RecorderCloseQuery(
        recorder, [] { return mrYes; }, save(false)));
    EXPECT_TRUE(RecorderCloseQuery(
        recorder, [] { return mrYes; }, save(true)));
    EXPECT_TRUE(RecorderCloseQuery(
        recorder, [] { return mrNo; }, save(true)));
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(recorder.Rows().size(), 1u);
}

// Long run, time-compressed: 1 s for 8 hours across midnight, every row
// there once, in order (CI: two hours).
TEST_F(IntervalRecorderTest, LongRunAcrossMidnight) {
    const char* full = std::getenv("QMX_LONG_RUNS");
    const int64_t hours = full && *full ? 8 : 2;
    clock.SetNow(45000.0 + 22.0 / 24.0 + (hours == 8 ? -4.0 / 24.0 : 0.5 / 24.0));
    recorder.SetInterval({0, 0, 1});
    recorder.Start();
    // A 1 s interval at 200 ms ticks gives one row each 1.2 s; ticking at
    // 1000 ms with 1 ms more each gives one row a second.
    int64_t rows = 0;
    for (int64_t s = 0; s < hours * 3600; ++s) {
        clock.Advance(1001);
        rows += recorder.Tick();
    }
    EXPECT_EQ(rows, hours * 3600);
    ASSERT_EQ(recorder.Rows().size(), static_cast<size_t>(rows));
    // Numbers 1, 2, 3, ... and times of day that move on by 1 or 2 s (the
    // wall clock gains 1 ms a row), wrapping once at midnight.
    int wraps = 0, previous = -1;
    for (size_t i = 0; i < recorder.Rows().size(); ++i) {
        const std::string& row = recorder.Rows()[i];
        ASSERT_EQ(RecorderField(row, 0), std::to_string(i + 1));
        const std::string t = RecorderField(row, 1);
        ASSERT_EQ(t.size(), 8u) << row;
        const int s = std::stoi(t.substr(0, 2)) * 3600 + std::stoi(t.substr(3, 2)) * 60 + std::stoi(t.substr(6, 2));
        if (previous >= 0) {
            int step = s - previous;
            if (step < 0) {
                ++wraps;
                step += 86400;
            }
            ASSERT_TRUE(step == 1 || step == 2) << "row " << i + 1 << ": " << t;
        }
        previous = s;
    }
    EXPECT_EQ(wraps, 1);
}

}  // namespace
}  // namespace qmx::test
