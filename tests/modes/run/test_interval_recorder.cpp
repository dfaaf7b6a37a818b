// The interval recorder without its window, on a manual clock: the row
// spacing at the 200 ms tick, the interval's rules, a run across midnight,
// the row text from the readout's labels, the list's sections and colours,
// the saved file read back by a script, the save dialog and the close
// query, and the program's format settings left as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/language.h"
#include "exports/spreadsheet_export.h"
#include "modes/run/readout/interval_recorder.h"
#include "platform/rtl/threads.h"
#include "test_util/run_command.h"

namespace qmx::test {
namespace {

class TFakeReadout final : public IReadoutSource {
public:
    int MeasurementKind() const override { return Kind; }
    double DisplayValue() const override { return Value; }
    int DisplayPrecision() const override { return Precision; }
    std::string ReadingUnitSuffix() const override { return Unit; }
    std::string PressureUnitSuffix() const override { return PressureUnit; }
    std::string TemperatureUnitSuffix() const override { return TemperatureUnit; }
    std::string LabelText(TReadoutLabel l) const override { return Labels[static_cast<size_t>(l)]; }
    bool ZnrHead() const override { return false; }
    TDateTime Now() const override { return 0; }

    int Kind = 0;
    std::string Unit = "mm", PressureUnit = "hPa", TemperatureUnit = "\u00b0C";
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
    TReadoutReading reading = TReadoutReading::Live;  // what the readout's display holds
    uint64_t zeroings = 0;  // the counter's zeroings so far
    TIntervalRecorder recorder{clock, readout, format, [this] { return reading; }, [this] { return zeroings; }};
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

// A row holds a reading taken at its moment: before the first live reading
// after Start the recorder waits; once it has recorded, a reading that goes
// away (its page left, the head not ready, the link or beam lost) holds the
// recording with its rows, and it stays held when a reading comes again (it
// may be on another zero) until the operator's Start; then the rows go on
// at once when the interval has passed.
TEST_F(IntervalRecorderTest, RowsOnlyFromALiveReadingAndNoResumingUnasked) {
    recorder.SetInterval({0, 0, 1});
    reading = TReadoutReading::Gone;
    recorder.Start();
    EXPECT_TRUE(Run(1000).empty());
    EXPECT_TRUE(recorder.Paused()) << "waiting for a live reading";
    EXPECT_TRUE(recorder.Recording());
    reading = TReadoutReading::Live;
    const auto first = Run(3000);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_FALSE(recorder.Paused());

    reading = TReadoutReading::Gone;
    readout.Value = -1.582;  // what the display kept showing
    EXPECT_TRUE(Run(5000).empty());
    EXPECT_FALSE(recorder.Recording());
    EXPECT_EQ(recorder.Hold(), TRecorderHold::NoReading);
    EXPECT_EQ(recorder.Rows().size(), 3u);
    EXPECT_FALSE(recorder.Saved());
    for (const std::string& row : recorder.Rows()) EXPECT_EQ(RecorderField(row, 2), "123.457");

    reading = TReadoutReading::Live;
    readout.Value = 2.5;
    EXPECT_TRUE(Run(5000).empty()) << "a reading again does not resume the recording";
    EXPECT_EQ(recorder.Hold(), TRecorderHold::NoReading);
    ASSERT_TRUE(recorder.Start());
    EXPECT_EQ(recorder.Hold(), TRecorderHold::None);
    const auto back = Run(200);
    ASSERT_EQ(back.size(), 1u) << "the interval passed long ago";
    EXPECT_EQ(RecorderField(recorder.Rows().back(), 0), "4");
    EXPECT_EQ(RecorderField(recorder.Rows().back(), 2), "2.500");

    // Stopped, the recorder is neither paused nor held, whatever the reading.
    recorder.Stop();
    reading = TReadoutReading::Gone;
    Run(400);
    EXPECT_FALSE(recorder.Paused());
    EXPECT_EQ(recorder.Hold(), TRecorderHold::None);
}

// A moment without a fresh reading (frames late or dropped, the program
// held up) writes no row, holds nothing and the recording goes on with the
// next live reading, each row the display at its tick; a zero during the
// gap still holds the recording at the next live tick, a reading gone holds
// it at once. Before the fix any such tick ended the recording for good.
TEST_F(IntervalRecorderTest, ALateReadingWritesNoRowAndTheRecordingGoesOn) {
    const struct {
        const char* Name;
        int LateTicks;  // ticks of 200 ms without a fresh reading
        bool Zeroed;  // the counter zeroed during them
        TRecorderHold Hold;  // after the next live tick
    } cases[] = {
        {"0.3 s", 2, false, TRecorderHold::None},
        {"0.7 s", 4, false, TRecorderHold::None},
        {"1.5 s", 8, false, TRecorderHold::None},
        {"a minute", 300, false, TRecorderHold::None},
        {"zeroed meanwhile", 4, true, TRecorderHold::Zeroed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        readout = TFakeReadout();
        reading = TReadoutReading::Live;
        recorder.Stop();
        recorder.Clear();
        clock.Advance(5000);
        recorder.SetInterval({0, 0, 1});
        ASSERT_TRUE(recorder.Start());
        ASSERT_EQ(Run(2000).size(), 2u);
        reading = TReadoutReading::Late;
        readout.Value = -7.0;  // what the display kept while no frame came
        for (int t = 0; t < c.LateTicks; ++t) {
            clock.Advance(200);
            EXPECT_FALSE(recorder.Tick());
        }
        EXPECT_TRUE(recorder.Recording());
        EXPECT_TRUE(recorder.Paused()) << "the window says it waits for a reading";
        EXPECT_EQ(recorder.Hold(), TRecorderHold::None);
        if (c.Zeroed) ++zeroings;
        reading = TReadoutReading::Live;
        std::vector<std::string> shown;
        for (int t = 0; t < 3000; t += 200) {
            readout.Value = 2.0 + t / 1000.0;
            clock.Advance(200);
            if (recorder.Tick()) shown.push_back(RecorderField(recorder.Rows().back(), 2));
        }
        EXPECT_EQ(recorder.Hold(), c.Hold);
        EXPECT_EQ(recorder.Recording(), c.Hold == TRecorderHold::None);
        for (const std::string& row : recorder.Rows()) EXPECT_NE(RecorderField(row, 2), "-7.000") << "a stale value";
        if (c.Hold != TRecorderHold::None) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        // The interval passed during the gap: a row at the first live tick.
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown, (std::vector<std::string>{"2.000", "3.200", "4.400"}));
        EXPECT_FALSE(recorder.Paused());
    }
    // A reading gone (the page left, the link or the beam lost) holds at once.
    ASSERT_TRUE(recorder.Start());
    Run(1000);
    reading = TReadoutReading::Late;
    Run(400);
    EXPECT_TRUE(recorder.Recording());
    reading = TReadoutReading::Gone;
    Run(200);
    EXPECT_EQ(recorder.Hold(), TRecorderHold::NoReading);
    EXPECT_FALSE(recorder.Recording());
}

// What may come between two rows, while recording: the saved rows are
// readings in one unit on one zero, each taken at its moment. The readout
// page left and entered again (its entry zeroes), the link lost and back
// (the head may have lost its count), a zero on the page, a unit, a kind, a
// pressure or a temperature unit changed: no row after it until the
// operator's Start, and Start never joins rows of other units: those wait
// for the units of the rows kept, or for a cleared list.
TEST_F(IntervalRecorderTest, RecordingAcrossEachBreakKeepsOneUnitAndOneZero) {
    const struct {
        const char* Name;
        std::function<void()> Break;  // after the readout showed 1.000 ... 1.999 mm
        TRecorderHold Hold;
        bool Resumes;  // Start goes on with the same units
    } cases[] = {
        {"menu and back (the entry zeroes)",
         [this] {
             reading = TReadoutReading::Gone;
             Run(2000);
             ++zeroings;
             readout.Value = 0.0004;
             reading = TReadoutReading::Live;
         },
         TRecorderHold::NoReading, true},
        {"link lost and back",
         [this] {
             reading = TReadoutReading::Gone;
             Run(8000);
             readout.Value = 0.0;
             reading = TReadoutReading::Live;
         },
         TRecorderHold::NoReading, true},
        {"zeroed on the page",
         [this] {
             ++zeroings;
             readout.Value = 0.0;
         },
         TRecorderHold::Zeroed, true},
        {"mm to um",
         [this] {
             readout.Unit = "\u00b5m";
             readout.Value *= 1000;
         },
         TRecorderHold::Units, false},
        {"distance to velocity",
         [this] {
             readout.Kind = 2;
             readout.Unit = "mm/s";
             readout.Value = 0.0;
         },
         TRecorderHold::Units, false},
        {"hPa to mmHg",
         [this] {
             readout.PressureUnit = "mmHg";
             readout.Labels[1] = "760.0 mmHg";
         },
         TRecorderHold::Units, false},
        {"C to F",
         [this] {
             readout.TemperatureUnit = "\u00b0F";
             readout.Labels[2] = "68.22 \u00b0F";
         },
         TRecorderHold::Units, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        readout = TFakeReadout();
        reading = TReadoutReading::Live;
        recorder.Stop();
        recorder.Clear();
        clock.Advance(5000);  // the last case's last row long ago
        recorder.SetInterval({0, 0, 1});
        ASSERT_TRUE(recorder.Start());
        // Each row's reading is the one shown at its tick.
        std::vector<std::string> shown;
        for (int t = 0; t < 5000; t += 200) {
            readout.Value = 1.0 + t / 5000.0;
            clock.Advance(200);
            if (recorder.Tick()) shown.push_back(RecorderField(recorder.RowText(0, 0), 2));
        }
        ASSERT_EQ(shown.size(), 5u);
        c.Break();
        EXPECT_TRUE(Run(5000).empty()) << "no row after the break";
        EXPECT_EQ(recorder.Hold(), c.Hold);
        EXPECT_FALSE(recorder.Recording());
        ASSERT_EQ(recorder.Rows().size(), 5u);
        for (size_t i = 0; i < 5; ++i) EXPECT_EQ(RecorderField(recorder.Rows()[i], 2), shown[i]) << i;
        ASSERT_TRUE(recorder.Series().has_value());
        EXPECT_EQ(recorder.Series()->ReadingUnit, "mm");
        EXPECT_EQ(recorder.Series()->PressureUnit, "hPa");
        EXPECT_EQ(recorder.Series()->TemperatureUnit, "\u00b0C");

        // The operator's Start: on the new zero in the same units, or not at all.
        EXPECT_EQ(recorder.Start(), c.Resumes);
        const size_t added = Run(3000).size();
        if (c.Resumes) {
            EXPECT_EQ(added, 3u);
            continue;
        }
        EXPECT_EQ(added, 0u);
        EXPECT_EQ(recorder.Hold(), TRecorderHold::Units);
        EXPECT_EQ(recorder.Rows().size(), 5u);
        // Cleared, the list records in the units now shown.
        recorder.Clear();
        ASSERT_TRUE(recorder.Start());
        EXPECT_EQ(Run(3000).size(), 3u);
        EXPECT_EQ(recorder.Series(), recorder.SeriesNow());
    }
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

// The saved file, read back by Python: a title line naming the units, then
// the rows with "|", one a line; the save dialog's title, filter, folder and
// proposed name.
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
                           45000.0, {"No.", "Time", "Reading", "H", "P", "T", "T1", "T2", "T3"}};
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
        "print(ls[0]); [print(len(l.split('|')), l.split('|')[0], float(l.split('|')[2])) for l in ls[1:]]\" " +
        file);
    ASSERT_EQ(r.ExitCode, 0) << r.Out;
    EXPECT_EQ(r.Out,
              "No.|Time|Reading [mm]|H [%]|P [hPa]|T [\u00b0C]|T1 [\u00b0C]|T2 [\u00b0C]|T3 [\u00b0C]\n"
              "9 1 123.457\n9 2 123.457\n9 3 123.457\n9 4 123.457\n9 5 123.457\n");
    std::filesystem::remove(file);

    // A second save: the dialog keeps its folder.
    recorder.AddRecord(45000.5);
    dialogs.AnswerSave(std::nullopt);
    EXPECT_FALSE(SaveRecorderRows(recorder, in));
    EXPECT_EQ(dialogs.Requests().at(1).File.InitialDir, "");
    EXPECT_FALSE(recorder.Saved());
}

// The reading's unit in the title line reads back from the file: µrad in a
// code page with the micro sign (Greek mu has no place in one), "urad" in
// one without; before, the file said "?rad".
TEST_F(IntervalRecorderTest, MicroradiansReadBack) {
    readout.Kind = 3;
    readout.Unit = "\u03BCrad";  // as the angle units are named
    recorder.AddRecord(45000.5);
    const struct {
        const char* CodePage;
        const char* Python;
        const char* Title;
    } cases[] = {{"CP1250", "cp1250", "Reading [\u00b5rad]"}, {"CP874", "cp874", "Reading [urad]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.CodePage);
        const std::string file = (std::filesystem::temp_directory_path() /
                                  ("qmx_recorder_urad_" + std::to_string(::getpid()) + ".txt"))
                                     .string();
        ASSERT_TRUE(recorder.SaveToFile(file, {"No.", "Time", "Reading"}, c.CodePage));
        const TCommandResult r = RunCommand(std::string("/usr/bin/python3 -c \"import sys; "
                                                        "print(open(sys.argv[1],'rb').read().decode('") +
                                            c.Python + "').split('\\r\\n')[0].split('|')[2])\" " + file);
        ASSERT_EQ(r.ExitCode, 0) << r.Out;
        EXPECT_EQ(r.Out, std::string(c.Title) + "\n");
        std::filesystem::remove(file);
    }
}

// A write that fails shows the message and keeps the rows unsaved.
TEST_F(IntervalRecorderTest, FailedSaveKeepsRows) {
    recorder.AddRecord(45000.5);
    TScriptedDialogs dialogs;
    dialogs.AnswerSave(std::string("/nonexistent-dir/x/rows.txt")).AnswerMessage(mrOk);
    TRecorderSaveInputs in{dialogs, [](std::string_view k) { return std::string(k); }, "", "", 45000.0, {}};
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
