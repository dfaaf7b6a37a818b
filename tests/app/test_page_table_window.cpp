// The page table on the built main window: every row's page has its own
// face, built on its notebook page, and offers its file kinds in the File
// menu's dialogs; "--page", the recent files and File/Open go by the rows;
// a positioning file saved through the File menu, opened again and saved
// again is the same file, byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "core/measurement_mode.h"
#include "core/page_table.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "shell_fixture.h"

namespace qmx {
namespace {

class PageTableWindowTest : public test::QuietShellTest {
protected:
    PageTableWindowTest() : QuietShellTest("qmx_page_table_") {}

    // Starts a new window, dropping the previous shell first, so a test may call this once per
    // row. References into the earlier window are dead after that. The start page has to be set
    // before StartWindow; the tests that need no particular page pass -1.
    TMainForm& Started(int startPage) {
        shell_.reset();
        startPage_ = startPage;
        TMainForm& f = StartWindow();
        f.LoadTerminated();
        f.State().HeldRun().Header.TypMaszyny = "TX";
        return f;
    }
    // Puts in force the mode flags that select entry `variant` of the row's Files. Flags that do
    // not belong to the row's kind are put back, so nothing carries over from the row before. With
    // ByRotaryMode, variant 1 turns both rotary flags on and leaves the flatness mode 0; with
    // ByFlatnessPageMode, variant 2 gives flatness mode 2 and both rotary flags off.
    static void OnVariant(TMainForm& f, const TPageRow& row, size_t variant) {
        f.State().Modes.RotaryMode.Set(row.Variant == TFileVariant::ByRotaryMode && variant == 1);
        f.State().Modes.RotaryRun = row.Variant == TFileVariant::ByRotaryMode && variant == 1;
        f.State().Modes.FlatnessPageMode =
            static_cast<uint8_t>(row.Variant == TFileVariant::ByFlatnessPageMode ? variant : 0);
    }
    // Read in binary so that no line end is translated. A file that cannot be opened gives an
    // empty string, not an error.
    static std::string Bytes(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The process id in the name keeps test programs running at the same time from writing over
    // each other's files.
    std::string TempFile(const std::string& name) const {
        return (std::filesystem::temp_directory_path() / ("qmx_page_table_" + std::to_string(::getpid()) + name))
            .string();
    }
};

TEST_F(PageTableWindowTest, EveryRowHasItsFaceItsWindowAndItsFileKinds) {
    TMainForm& f = Started(-1);
    for (const TPageRow& row : PageTable()) {
        SCOPED_TRACE(row.Page);
        IMeasurementMode& face = f.PageFace(row.Page);
        // Compared by address: getting the recorded page's face here would mean that the row has
        // none of its own.
        EXPECT_NE(&face, &RecordedPages(f).Face(row.Page)) << "the stand-in answers";
        EXPECT_EQ(face.Page(), row.Page);
        EXPECT_GT(f.MainNotebook->Page(row.Page)->ControlCount(), 0) << "no window built on the page";
        // The File menu's dialogs offer the kind in force.
        f.SetProgramMode(row.Page);
        // A row without file kinds skips this loop and is checked for its face and its controls
        // only.
        for (size_t v = 0; v < row.Files.size(); ++v) {
            OnVariant(f, row, v);
            const std::string pattern = "*." + std::string(row.Files[v].Extension);
            // No file name stands for a cancelled dialog: the request is recorded, but nothing is
            // opened. The answer has to be in place before the click that asks for it.
            dialogs_.AnswerOpen(std::nullopt);
            f.MenuItem("OtworzMenuItem")->Click();
            ASSERT_FALSE(dialogs_.Requests().empty());
            EXPECT_NE(dialogs_.Requests().back().File.Filter.find(pattern), std::string::npos) << pattern;
            dialogs_.AnswerSave(std::nullopt);
            f.MenuItem("ZapiszMenuItem")->Click();
            // The default extension is compared bare, while the open filter above is searched for
            // the same extension behind "*.".
            EXPECT_EQ(dialogs_.Requests().back().File.DefaultExt, row.Files[v].Extension);
        }
    }
    EXPECT_TRUE(dialogs_.Failures().empty());
}

TEST_F(PageTableWindowTest, StartPageAndRecentFilesGoByTheRows) {
    for (const TPageRow& row : PageTable()) {
        SCOPED_TRACE(row.Page);
        TMainForm& f = Started(row.Page);
        EXPECT_EQ(f.MainNotebook->GetPageIndex(), row.Page);
        EXPECT_EQ(f.State().Modes.ProgramMode, row.Page);
        // The recent files of the kind in force, and no other list's.
        for (size_t v = 0; v < row.Files.size(); ++v) {
            OnVariant(f, row, v);
            // Each list gets a single entry that carries its own number, so the caption of the
            // first menu item tells which list was read. A kind whose Recent is 2 has to show
            // "list2.x", without the folder.
            for (int list = 0; list < kRecentListCount; ++list)
                shell_->RecentFiles.List(static_cast<TRecentList>(list)) = {"/m/list" + std::to_string(list) + ".x"};
            f.UpdateMenus();
            const TMenuItem* first = f.MenuItem("Plik0MainMenu");
            ASSERT_NE(first, nullptr);
            EXPECT_TRUE(first->GetVisible());
            EXPECT_EQ(first->GetCaption(), "list" + std::to_string(static_cast<int>(row.Files[v].Recent)) + ".x");
        }
        if (row.Files.empty()) {
            f.UpdateMenus();
            EXPECT_FALSE(f.MenuItem("Plik0MainMenu")->GetVisible());
        }
    }
}

TEST_F(PageTableWindowTest, APositioningFileSavedOpenedAndSavedAgainIsTheSameFile) {
    TMainForm& f = Started(-1);
    RecordedPages(f).OnRead = nullptr;
    TPositioningRun& run = f.PositioningRun();
    run.ClearResults();
    for (int c = 0; c < 2; ++c) {
        TCyklItem& cycle = run.CurrentCycles.Add();
        // The added 1e-7 / 3 has no finite decimal form, so the values test that what is read back
        // is written again with the same digits. In the second cycle Xa starts below zero, at
        // about -0.001.
        for (int i = 0; i < 6; ++i) cycle.Punkt.Add() = TPunktItem{25.0 * i, 0.001 * (i - c) + 1e-7 / 3, -0.0005 * i};
    }
    // A header with every field given (a read shows an empty one as "-").
    TNaglowekPliku& h = f.State().HeldRun().Header;
    h.NumerSeryjny = "SN 7", h.Operator = "Anna", h.Firma = "Works", h.Os = "X";
    h.DataPomiaru = "2026-12-15 10:00", h.Wilgotnosc = "45 %", h.Cisnienie = "1013 hPa";
    h.TemperaturaPowietrza = h.TemperaturaMaterialu = h.TemperaturaOdniesienia = "20.00 \u00B0C";
    // The File menu goes by the page in force, so this is set before saving to get the positioning
    // file.
    f.SetProgramMode(pgPositioningReport);
    const std::string first = TempFile("_first.dt2");
    const std::string second = TempFile("_second.dt2");
    dialogs_.AnswerSave(first);
    f.MenuItem("ZapiszMenuItem")->Click();
    ASSERT_TRUE(std::filesystem::exists(first));
    // Emptied so that the two cycles counted after the open can only have come from the file.
    run.ClearResults();
    dialogs_.AnswerOpen(first);
    f.MenuItem("OtworzMenuItem")->Click();
    ASSERT_EQ(run.CurrentCycles.Count(), 2);
    EXPECT_EQ(f.State().Fields.CurrentFileName, first);
    dialogs_.AnswerSave(second);
    f.MenuItem("ZapiszMenuItem")->Click();
    const std::string a = Bytes(first), b = Bytes(second);
    // Two empty results would compare equal, so the size is checked as well.
    EXPECT_GT(a.size(), 1187u);
    // Counts up to the first byte that differs. If one file is just the beginning of the other, it
    // stops at the shorter length, which the two sizes in the message then show.
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    EXPECT_TRUE(a == b) << "the file saved again differs at byte " << at << " of " << a.size() << "/" << b.size();
    // The comparison above is not fatal, so the files are removed even when they differ.
    std::filesystem::remove(first);
    std::filesystem::remove(second);
    EXPECT_TRUE(dialogs_.Failures().empty());
}

}  // namespace
}  // namespace qmx
