// The page table: each measurement page once, every row whole (a family
// with mode buttons, file kinds read and written by the family's page), and
// the file kinds by extension as the measurement files are named (.dt2
// positioning … .dt11 rotary), written here from the file names, not from
// the table.
#include "core/page_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/measurement_mode.h"

namespace qmx {
namespace {

TEST(PageTable, EveryRowIsWholeAndEveryPageIsListedOnce) {
    std::set<int> pages;
    for (const TPageRow& row : PageTable()) {
        SCOPED_TRACE(row.Page);
        EXPECT_TRUE(pages.insert(row.Page).second) << "listed twice";
        EXPECT_EQ(PageRow(row.Page), &row);
        const TPageRow* family = PageRow(row.Family);
        ASSERT_NE(family, nullptr);
        EXPECT_EQ(family->Family, family->Page);
        EXPECT_FALSE(family->Buttons.empty()) << "no mode button leads to the family";
        EXPECT_TRUE(row.Page == row.Family || row.Buttons.empty()) << "a result page has no button of its own";
        EXPECT_EQ(row.SaveQuery, family->SaveQuery);
        EXPECT_NE(row.Reentry, TReentry::None);
        // A page that asks to save has files, and its family's page reads them.
        EXPECT_EQ(row.SaveQuery != TCloseQuery::None, !row.Files.empty());
        for (const TModeFileRow& file : row.Files) {
            EXPECT_EQ(file.Page, row.Family);
            EXPECT_FALSE(file.DialogKey.empty());
            EXPECT_FALSE(file.NameKey.empty());
            EXPECT_EQ(ModeButtonPage(file.Button), row.Family);
        }
    }
    // Every notebook page that holds a measurement, and only those.
    EXPECT_EQ(pages, (std::set<int>{pgReadout, pgPositioning, pgPositioningReport, pgPositioningTable, pgVelocity,
                                    pgStraightness, pgStraightness3D, pgStraightnessTable, pgFlatness, pgFFT, pgMPS,
                                    pgDynamic}));
    for (int page : {pgIntro, pgMenu, pgService, pgParallelism}) EXPECT_EQ(PageRow(page), nullptr) << page;
}

TEST(PageTable, EachModeButtonLeadsToOneFamily) {
    for (int i = 0; i < kModeButtonCount; ++i) {
        const auto button = static_cast<TModeButton>(i);
        int families = 0;
        for (const TPageRow& row : PageTable())
            for (TModeButton b : row.Buttons) families += b == button;
        EXPECT_EQ(families, 1) << ModeButtonName(button);
    }
}

// The measurement files by extension: the page that reads them, the button
// that sets their mode up and the recent-files list they join.
TEST(PageTable, FileKindsByExtension) {
    struct TCase {
        const char* File;
        int Page;
        TModeButton Button;
        TRecentList Recent;
        int FolderIndex;
    };
    const TCase cases[] = {
        {"/m/a.dt2", pgPositioning, TModeButton::Positioning, TRecentList::Positioning, 0},
        {"/m/a.DT11", pgPositioning, TModeButton::Rotary, TRecentList::Rotary, 7},
        {"/m/a.dt3", pgVelocity, TModeButton::Velocity, TRecentList::Velocity, 1},
        {"/m/a.dt4", pgStraightness, TModeButton::Straightness, TRecentList::Straightness, 2},
        {"/m/a.dt5", pgFlatness, TModeButton::FlatnessMap, TRecentList::Flatness, 3},
        {"/m/a.dt6", pgFlatness, TModeButton::Squareness, TRecentList::Squareness, 3},
        {"/m/a.dt7", pgFFT, TModeButton::FFT, TRecentList::FFT, 5},
        {"/m/a.dt8", pgFlatness, TModeButton::Parallelism, TRecentList::Parallelism, 3},
        {"/m/a.dt9", pgMPS, TModeButton::MPS, TRecentList::MPS, 4},
        {"/m/a.dt10", pgDynamic, TModeButton::Dynamic, TRecentList::Dynamic, 6},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        const auto row = FileRowOfExtension(c.File);
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->Page, c.Page);
        EXPECT_EQ(row->Button, c.Button);
        EXPECT_EQ(row->Recent, c.Recent);
        EXPECT_EQ(row->FolderIndex, c.FolderIndex);
    }
    for (const char* other : {"/m/a.txt", "/m/a", "/m.dt2/a", "/m/a.dt1", "/m/a.dt22"})
        EXPECT_FALSE(FileRowOfExtension(other).has_value()) << other;
}

// The variant in force: the rotary kind in rotary mode (but the linear text
// export), the flatness page's three kinds by its mode; MPS exports nothing.
TEST(PageTable, VariantsAndExports) {
    EXPECT_EQ(FileRowForPage(pgPositioningTable, true, 0)->Extension, "dt11");
    EXPECT_EQ(FileRowForPage(pgPositioningTable, false, 0)->Extension, "dt2");
    EXPECT_EQ(ExportRowForPage(pgPositioningReport, 0)->Extension, "dt2");
    EXPECT_EQ(FileRowForPage(pgFlatness, false, 1)->Extension, "dt8");
    EXPECT_EQ(FileRowForPage(pgFlatness, false, 2)->Extension, "dt6");
    EXPECT_FALSE(FileRowForPage(pgFlatness, false, 3).has_value());
    EXPECT_FALSE(FileRowForPage(pgReadout, false, 0).has_value());
    EXPECT_TRUE(FileRowForPage(pgMPS, false, 0).has_value());
    EXPECT_FALSE(ExportRowForPage(pgMPS, 0).has_value());
    EXPECT_EQ(SaveQuestionPage(TCloseQuery::Straightness), pgStraightness);
    EXPECT_EQ(SaveQuestionPage(TCloseQuery::None), -1);
    EXPECT_EQ(FamilyButton(pgPositioningReport, true), TModeButton::Rotary);
    EXPECT_EQ(FamilyButton(pgStraightness3D, false), TModeButton::Straightness);
    EXPECT_FALSE(FamilyButton(pgService, false).has_value());
}

}  // namespace
}  // namespace qmx
