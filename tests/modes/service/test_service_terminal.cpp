// The terminal tools: bounded lists, recordings in the ANSI code page, the
// chart tab's read-out timer and series, the frame group.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>

#include "core/main_pages.h"
#include "modes/service/service_chart.h"
#include "modes/service/service_frames.h"
#include "modes/service/service_terminal.h"
#include "platform/rtl/threads.h"
#include "service_test_util.h"

namespace qmx::test {
namespace {

struct TLines {
    std::deque<std::string> Items;
    int Selected = -1;
    int Count() const { return static_cast<int>(Items.size()); }
    void DeleteFirst() { Items.pop_front(); }
    void Add(const std::string& s) { Items.push_back(s); }
    void SelectLast() { Selected = Count() - 1; }
};

TEST(BoundedLists, HoldTheirBoundPlusOneAndKeepTheNewest) {
    struct TCase {
        int Bound, Added, Held;
    };
    // The 202nd terminal line removes the oldest and keeps 201.
    for (const TCase c :
         {TCase{kTerminalListBound, 201, 201}, TCase{kTerminalListBound, 202, 201},
          TCase{kTerminalListBound, 1000, 201}, TCase{kFrameViewListBound, 21, 21}, TCase{kFrameViewListBound, 22, 21},
          TCase{kConnectionListBound, 600, 501}, TCase{kConnectionListBound, 3, 3}}) {
        TLines list;
        for (int i = 1; i <= c.Added; ++i) AddBoundedLine(list, std::to_string(i), c.Bound);
        ASSERT_EQ(list.Count(), c.Held) << c.Bound << " " << c.Added;
        EXPECT_EQ(list.Items.front(), std::to_string(c.Added - c.Held + 1));
        EXPECT_EQ(list.Items.back(), std::to_string(c.Added));
        EXPECT_EQ(list.Selected, c.Held - 1);
    }
}

TEST(Recording, LinesInTheAnsiCodePageWithALiteralBackslashN) {
    TServiceFolder dir;
    TRecordingFile rec;
    const std::string name = dir.File("terminal.txt");
    EXPECT_TRUE(rec.BoxClicked(true, [&] { return std::optional<std::string>(name); }));
    ASSERT_TRUE(rec.Recording());
    const std::vector<std::string> lines{"AA,B0,05,00,01,", "Za\u017c\u00f3\u0142\u0107 \u0105", "\u20ac \u6f22"};
    std::string expected;
    for (const std::string& l : lines) {
        rec.WriteLine(l);
        const TCommandResult r = RunCommand(Oracle() + " recording '" + l + "'");
        ASSERT_EQ(r.ExitCode, 0);
        expected += r.Out.substr(0, r.Out.size() - 1);  // without print's newline
    }
    // Unticking closes the file: what is on it is complete.
    EXPECT_FALSE(rec.BoxClicked(false, nullptr));
    EXPECT_FALSE(rec.Recording());
    rec.WriteLine("after");
    EXPECT_EQ(Hex(ReadBytes(name)), expected);
}

TEST(Recording, DialogCancelledOpenFailureAndWriteFailure) {
    TServiceFolder dir;
    TRecordingFile rec;
    // Cancelled: off, the box unchecked again, no file.
    EXPECT_FALSE(rec.BoxClicked(true, [] { return std::optional<std::string>(); }));
    EXPECT_FALSE(rec.Recording());
    EXPECT_TRUE(std::filesystem::is_empty(dir.Folder()));
    // A file that cannot be made: off, the operator is told which file, and
    // the box is unchecked again.
    std::vector<std::string> told;
    const std::string missing = dir.File("no/such.txt");
    EXPECT_FALSE(rec.BoxClicked(
        true, [&] { return std::optional<std::string>(missing); },
        [&](const std::string& name) { told.push_back(name); }));
    EXPECT_FALSE(rec.Recording());
    EXPECT_EQ(told, std::vector<std::string>{missing});
    // A failing write switches the recording off and answers false, for the
    // caller to say it; with the recording off a line is no failure.
    EXPECT_TRUE(rec.BoxClicked(true, [] { return std::optional<std::string>("/dev/full"); }));
    ASSERT_TRUE(rec.Recording());
    EXPECT_FALSE(rec.WriteLine("AA,B0,"));
    EXPECT_FALSE(rec.Recording());
    EXPECT_TRUE(rec.WriteLine("AA,B0,"));
}

// The read-out requests of "Odstęp" over three seconds of 100 ms timer ticks
// on an injected clock: the times (ms) at which one is queued.
std::vector<uint64_t> ReadoutTimes(int page, bool showChart, double interval) {
    TFakeClock clock(0, 45000.5, TFakeClockMode::Manual);
    TServiceChart chart;
    std::vector<uint64_t> at;
    for (int tick = 0; tick < 30; ++tick) {
        clock.Advance(100);
        if (chart.TimerTick(page, showChart, interval)) at.push_back(clock.TickCount());
    }
    return at;
}

TEST(ServiceChart, ReadoutEveryIntervalOnlyOnTheServicePageWithTheBoxTicked) {
    const std::vector<uint64_t> every500{500, 1000, 1500, 2000, 2500, 3000};
    EXPECT_EQ(ReadoutTimes(pgService, true, 5), every500);
    EXPECT_TRUE(ReadoutTimes(pgService, false, 5).empty());
    EXPECT_TRUE(ReadoutTimes(pgMenu, true, 5).empty());
    // round() of the edit's value; the default 2 asks every 200 ms.
    EXPECT_EQ(ReadoutTimes(pgService, true, 2).size(), 15u);
    EXPECT_EQ(ReadoutTimes(pgService, true, 4.6).size(), 6u);
}

TEST(ServiceChart, LoweringTheIntervalBelowTheCountStillAsks) {
    TServiceChart chart;
    for (int i = 0; i < 40; ++i) chart.TimerTick(pgService, true, 100);
    EXPECT_TRUE(chart.TimerTick(pgService, true, 2));
    EXPECT_EQ(chart.ChartTickCount, 0);
}

TEST(ServiceChart, FiveSeriesKeepTheirLengthWhenThePointCountIsLowered) {
    TServiceChart chart;
    for (uint32_t i = 0; i < 101; ++i) chart.AddReadout({i, i + 1, i + 2, i + 3, i + 4}, 200);
    ASSERT_EQ(chart.PointCount(), 101u);
    // Lowered from 100 to 50 with 101 points: one goes per read-out.
    chart.AddReadout({500, 501, 502, 503, 504}, 50);
    EXPECT_TRUE(chart.LastRemoved());
    for (int k = 0; k < kServiceChartSeries; ++k) {
        ASSERT_EQ(chart.Series(k).size(), 101u);
        EXPECT_EQ(chart.Series(k).front(), 1 + k);  // renumbered: x 0 is the former x 1
        EXPECT_EQ(chart.Series(k).back(), 500 + k);
    }
    chart.AddReadout({1, 1, 1, 1, 1}, 50);
    EXPECT_EQ(chart.PointCount(), 101u);
    // At the default 100 a full chart keeps 100.
    TServiceChart fresh;
    for (uint32_t i = 0; i < 150; ++i) fresh.AddReadout({i, i, i, i, i}, kChartPointsDefault);
    EXPECT_EQ(fresh.PointCount(), 100u);
    EXPECT_EQ(fresh.Series(4).front(), 50);
}

TEST(ServiceChart, ReadoutViewAndStateText) {
    TConverterReadout r;
    r.Channels = {1, 65535, 3, 4};
    r.StateBytes = {0x12, 0x35, 0x02, 4};
    TConverterReadoutView first = ConverterReadoutView(r);
    EXPECT_EQ(first.Values, (std::array<uint32_t, 5>{1, 65535, 3, 4, 0x1235}));
    EXPECT_EQ(first.ParameterZ, 1);
    EXPECT_EQ(first.ParameterK1, 1);
    EXPECT_EQ(first.StateIndex, 4);
    EXPECT_EQ(first.ThirdParameter, "");
    r.ZnrHead = true;
    const TConverterReadoutView second = ConverterReadoutView(r);
    EXPECT_EQ(second.Values[4], 2u);
    EXPECT_EQ(second.ParameterZ, 0x1235);
    EXPECT_EQ(second.ParameterK1, 0);
    EXPECT_EQ(second.ThirdParameter, "2");
    const std::vector<std::string> items{"Start", "Wygrzewanie wst\u0119pne"};
    EXPECT_EQ(ConverterStateText(items, 1), "Wygrzewanie wst\u0119pne");
    // An index the list does not hold shows nothing and fails nothing.
    EXPECT_EQ(ConverterStateText(items, 2), "");
    EXPECT_EQ(ConverterStateText(items, -1), "");
}

TEST(FrameGroup, TypedFrames) {
    struct TCase {
        TFrameGroupChoice Group;
        double Command, Data1, Data2;
        TTypedFrame Frame;
    };
    for (const TCase& c : {
             TCase{TFrameGroupChoice::Sys, 82, 0, 0, {0xB0, 82, 0, 0}},
             TCase{TFrameGroupChoice::Adc, 1, 1, 0, {0xAD, 1, 1, 0}},
             TCase{TFrameGroupChoice::Dsp, 9, 65535, 3, {0xD5, 9, 65535, 3}},
             TCase{TFrameGroupChoice::Sys, 254.6, 1.5, 2.4, {0xB0, 255, 2, 2}},
             // Out of the edits' ranges: held in them.
             TCase{TFrameGroupChoice::Sys, 300, 70000, -5, {0xB0, 255, 65535, 0}},
         })
        EXPECT_EQ(TypedFrame(c.Group, c.Command, c.Data1, c.Data2), c.Frame) << c.Command;
}

}  // namespace
}  // namespace qmx::test
