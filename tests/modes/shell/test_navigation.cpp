// The file named on the command line, re-entering the current page and the
// service page's remembered origin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/mode_operations.h"
#include "modes/shell/navigation.h"

namespace qmx {
namespace {

using TCalls = std::vector<std::string>;

// Each extension presses its mode's button, then runs the page's reader
// with the full name; capitals count the same; other names do nothing.
TEST(CommandLineFile, PressesTheModeButtonThenReads) {
    struct TCase {
        const char* file;
        TCalls calls;
    };
    const TCase cases[] = {
        {"/m/a.dt2", {"ModeButtonClick MenuPozycjonowanieBitBtn", "ReadPositioningFile /m/a.dt2 false"}},
        {"/m/a.dt3", {"ModeButtonClick MenuPredkoscBitBtn", "ReadVelocityFile /m/a.dt3"}},
        {"/m/A.DT4", {"ModeButtonClick MenuProstoliniowoscBitBtn", "ReadStraightnessFile /m/A.DT4"}},
        {"/m/a.dt5", {"ModeButtonClick MenuMapaPlaskosciBitBtn", "ReadFlatnessFile /m/a.dt5"}},
        {"/m/a.dt6", {"ModeButtonClick ProstopadloscBitBtn", "ReadFlatnessFile /m/a.dt6"}},
        {"/m/a.dt7", {"ModeButtonClick MenuFFTBitBtn", "ReadFFTFile /m/a.dt7"}},
        {"/m/a.dt8", {"ModeButtonClick RownolegloscBitBtn", "ReadFlatnessFile /m/a.dt8"}},
        {"/m/a.dt10", {"ModeButtonClick DynamicBitBtn", "ReadDynamicFile /m/a.dt10"}},
        {"/m/a.dt11", {"ModeButtonClick RotaryBitBtn", "ReadPositioningFile /m/a.dt11 false"}},
        {"/m/a.dt9", {}},
        {"/m/a.txt", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.file);
        TRecordingModeOperations ops;
        std::vector<int> pages;
        ops.ShowPage = [&pages](int p) { pages.push_back(p); };
        const bool read = OpenMeasurementFileOnPage(ops, MeasurementFileModeOf(c.file), c.file);
        EXPECT_EQ(ops.Calls, c.calls);
        EXPECT_EQ(read, !c.calls.empty());
        EXPECT_EQ(pages.size(), c.calls.empty() ? 0u : 1u);
    }
    TRecordingModeOperations failing;
    failing.ReadResult = false;
    EXPECT_FALSE(OpenMeasurementFileOnPage(failing, TMeasurementFileMode::Velocity, "/m/a.dt3"));
}

TEST(ReenterCurrentMode, RunsThePageEntry) {
    struct TCase {
        int page;
        bool rotary;
        TCalls calls;
    };
    const TCase cases[] = {
        {pgReadout, false, {"ShowReadoutPage"}},
        {pgPositioning, false, {"ModeButtonClick MenuPozycjonowanieBitBtn"}},
        {pgPositioning, true, {"ModeButtonClick RotaryBitBtn"}},
        {pgPositioningReport, false, {"ShowPositioningReportPage false"}},
        {pgPositioningTable, false, {"ShowPositioningTablePage"}},
        {pgVelocity, false, {"ModeButtonClick MenuPredkoscBitBtn"}},
        {pgStraightness, false, {"PrepareStraightnessRun"}},
        {pgStraightness3D, false, {"ShowStraightness3DPage"}},
        {pgStraightnessTable, false, {"ShowStraightnessTablePage"}},
        {pgFlatness, false, {"ShowFlatnessPage true"}},
        {pgFFT, false, {"ShowFFTPage"}},
        {pgMPS, false, {"ShowMPSPage true"}},
        {pgDynamic, false, {"ShowDynamicPage"}},
        {pgIntro, false, {}},
        {pgMenu, false, {}},
        {pgService, false, {}},
        {pgParallelism, false, {}},
    };
    for (const TCase& c : cases) {
        TRecordingModeOperations ops;
        ReenterCurrentMode(ops, c.page, c.rotary);
        EXPECT_EQ(ops.Calls, c.calls) << c.page;
    }
}

// The page the service page came from is remembered, unless it is the
// service page itself.
TEST(OpenServicePage, RemembersWhereItCameFrom) {
    TMainFields f;
    EXPECT_EQ(OpenServicePage(f, pgVelocity), pgService);
    EXPECT_EQ(f.PageBeforeService, pgVelocity);
    EXPECT_EQ(OpenServicePage(f, pgService), pgService);
    EXPECT_EQ(f.PageBeforeService, pgVelocity);
}

// "--page=N" shows a page the menus lead to freely; the service page only
// through its code (the menu page shows and the code is asked for);
// anything outside the notebook gives the menu page.
TEST(StartPage, TheServicePageIsAskedForNeverShown) {
    struct TCase {
        int requested;
        TStartPage start;
    };
    const TCase cases[] = {
        {pgService, {pgMenu, true}},   {-1, {pgMenu, false}},         {kMainPageCount, {pgMenu, false}},
        {-7, {pgMenu, false}},         {pgIntro, {pgIntro, false}},   {pgMenu, {pgMenu, false}},
        {pgReadout, {pgReadout, false}}, {pgFFT, {pgFFT, false}},     {pgDynamic, {pgDynamic, false}},
    };
    for (const TCase& c : cases) EXPECT_EQ(StartPageAfterStartup(c.requested), c.start) << c.requested;
    for (int page = 0; page < kMainPageCount; ++page) EXPECT_EQ(IsGuardedPage(page), page == pgService) << page;
}

}  // namespace
}  // namespace qmx
