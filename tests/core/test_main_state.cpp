// The main window's state: page table, timers, start values, the values the
// settings give, the collections' lifetime and the default folders.
#include <gtest/gtest.h>

#include "core/main_state.h"
#include "core/settings.h"

namespace qmx {
namespace {

TEST(MainState, PagesAreIndexedByProgramModeWithTheirStatusBars) {
    const auto pages = MainPages();
    ASSERT_EQ(pages.size(), 16u);
    for (int i = 0; i < kMainPageCount; ++i) EXPECT_EQ(pages[i].Index, i);
    EXPECT_EQ(MainPage(pgPositioningReport).Name, "Pozycjonowanie raport");
    EXPECT_EQ(MainPage(pgPositioningTable).StatusBar, "PozycjonowanieStanStatusBar");
    EXPECT_EQ(MainPage(pgStraightness3D).StatusBar, "ProstoliniowoscStanStatusBar");
    EXPECT_EQ(MainPage(pgReadout).StatusBar, "LinioweStatusBar");
    EXPECT_TRUE(MainPage(pgService).StatusBar.empty());
    EXPECT_THROW(MainPage(16), std::out_of_range);
    EXPECT_THROW(MainPage(-1), std::out_of_range);
}

TEST(MainState, SixTimersWithTheirIntervalsAndStartStates) {
    struct Row {
        const char* name;
        int ms;
        bool on;
    };
    const Row expected[] = {{"MikroSekundaTimer", 100, true},     {"SerwisWykresTimer", 100, true},
                            {"TypPolaczeniaTimer", 500, true},    {"PolaczenieTimer", 500, false},
                            {"DodajWartoscOleTimer", 100, false}, {"btConnectionTimer", 20000, false}};
    const auto timers = MainTimers();
    ASSERT_EQ(timers.size(), std::size(expected));
    for (size_t i = 0; i < timers.size(); ++i) {
        EXPECT_EQ(timers[i].Name, expected[i].name);
        EXPECT_EQ(timers[i].IntervalMs, expected[i].ms) << expected[i].name;
        EXPECT_EQ(timers[i].EnabledAtStart, expected[i].on) << expected[i].name;
    }
}

TEST(MainState, StartValuesThenSettingsThenDefaultFolders) {
    TMainState state;
    state.Fields.CurrentCycleIndex = 3;
    state.Fields.DataSaved = false;
    state.SetStartValues();
    EXPECT_EQ(state.Fields.CurrentCycleIndex, 0);
    EXPECT_TRUE(state.Fields.DataSaved);
    EXPECT_TRUE(state.Fields.WindowMaximized);
    EXPECT_EQ(state.Fields.MaterialSensorUsed, (std::array<int, 3>{-1, -1, -1}));
    for (bool b : state.Fields.AxisAutoScale) EXPECT_TRUE(b);
    for (const auto& s : state.Fields.ReportSeries) EXPECT_EQ(s, TReportSeriesSet{});
    EXPECT_EQ(state.Fields.GridScrollMargin, 0);  // 22 once the window size is applied

    TSettingsValues settings;
    settings.WindowMaximized = false;
    settings.WindowWidth = 1024;
    settings.WindowHeight = 700;
    settings.ModeFolders[3] = "/data/flat/";
    state.ApplySettings(settings);
    EXPECT_FALSE(state.Fields.WindowMaximized);
    EXPECT_EQ(state.Fields.WindowWidth, 1024);

    state.DefaultModeFolders("/opt/qmx/");
    EXPECT_EQ(state.Fields.ModeFolders[3], "/data/flat/");
    EXPECT_EQ(state.Fields.ModeFolders[0], "/opt/qmx/Measurement results/");
    EXPECT_EQ(state.Fields.ModeFolders[9], "/opt/qmx/Measurement results/");
}

TEST(MainState, CollectionsExistBetweenCreateAndFree) {
    TMainState state;
    EXPECT_EQ(state.Data(), nullptr);
    state.CreateCollections();
    ASSERT_NE(state.Data(), nullptr);
    EXPECT_EQ(state.Data()->CurrentCycles.Count(), 0);
    state.FreeCollections();
    EXPECT_EQ(state.Data(), nullptr);
}

// The service page's "Reload settings" with a run held (measured or read,
// saved or not) copied the settings' header and methods over the run's: a
// save afterwards wrote an empty date and meteo and a Wollaston line as
// angular. The header's bytes and the run's methods stay exactly as they
// were; the window's fields follow the file. Without a run the settings are
// taken whole (they are the next run's).
TEST(MainState, ReloadedSettingsLeaveAHeldRunsFactsAlone) {
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "run held" : "no run");
        TMainState state;
        TNaglowekPliku& h = state.HeldRun().Header;
        h.DataPomiaru = "2026-12-18 10:41";
        h.TemperaturaPowietrza = "20.31";
        h.Wilgotnosc = "41";
        h.Cisnienie = "1013.2";
        h.TypMaszyny = "VMC 850";
        h.Wariant = "2";
        state.Modes.PositioningMethod = 2;
        state.Modes.StraightnessMethod = 1;  // Wollaston
        state.Modes.StraightnessReference = 1;
        state.Modes.FlatnessMethod = 1;
        state.Modes.MeasurementKind.Set(4);
        const auto before = h.ToBytes();

        TSettingsValues settings;  // the file's: no date, no meteo, angular
        settings.WindowWidth = 1111;
        settings.ModeFolders[2] = "/data/straight/";
        settings.CurrentHeader.Operator = "J. Kowalski";
        state.ReloadSettings(settings, held);

        EXPECT_EQ(state.Fields.WindowWidth, 1111);
        EXPECT_EQ(state.Fields.ModeFolders[2], "/data/straight/");
        EXPECT_EQ(h.ToBytes() == before, held);
        EXPECT_EQ(h.DataPomiaru.empty(), !held);
        EXPECT_EQ(state.Modes.PositioningMethod, held ? 2 : settings.PositioningMethod);
        EXPECT_EQ(state.Modes.StraightnessMethod, held ? 1 : settings.StraightnessMethod);
        EXPECT_EQ(state.Modes.StraightnessReference, held ? 1 : settings.StraightnessStatisticsType);
        EXPECT_EQ(state.Modes.FlatnessMethod, held ? 1 : settings.FlatnessMethod);
        EXPECT_EQ(state.Modes.MeasurementKind.Get(), held ? 4 : settings.MeasurementKind);
    }
}

}  // namespace
}  // namespace qmx
