// The File menu on the main window: its items reach the file commands, Save
// and Save As are told apart by the clicked item's caption, a recent-file
// item opens its file at once, Print keeps its item disabled while the page
// prints, and a file opened and saved again keeps its header.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/menus.h"
#include "shell_fixture.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

class FileMenuTest : public test::QuietShellTest {
protected:
    FileMenuTest() : QuietShellTest("qmx_filemenu_") {}

    TMainForm& Built() {
        TMainForm& f = StartWindow();
        f.State().HeldRun().Header.TypMaszyny = "TX";
        // The readers answer as recorded: the commands are under test here,
        // not what the stand-in pages say about a file.
        RecordedPages(f).OnRead = nullptr;
        return f;
    }
    static TCyklItem Cycle(int points) {
        TCyklItem c;
        for (int i = 0; i < points; ++i) c.Punkt.Add() = TPunktItem{10.0 * i, 0.001 * i, -0.001 * i};
        return c;
    }
    // A positioning file of `cycles` cycles of five points, written by the
    // page's writer; its full name.
    std::string WritePositioningRun(TMainForm& f, const std::string& name, int cycles) {
        TPositioningRun& run = f.PositioningRun();
        run.ClearResults();
        for (int c = 0; c < cycles; ++c) run.CurrentCycles.Add().Assign(Cycle(5));
        const std::string file = ::testing::TempDir() + "qmx_filemenu_" + name;
        EXPECT_TRUE(f.PageFace(pgPositioning).WriteFile(file, false));
        return file;
    }
    static bool Called(const std::vector<std::string>& calls, const std::string& prefix) {
        return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    }
};

TEST_F(FileMenuTest, SaveItemSavesPlainlyAndSaveAsItemAsksForMachineDataFirst) {
    TMainForm& f = Built();
    // Which dialog the command opens is what counts here: the recording ones.
    f.ModeDialogs() = recordedDialogs_.All();
    f.SetProgramMode(pgVelocity);
    auto& machineDialogs = recordedDialogs_.Calls;
    const size_t before = dialogs_.Requests().size();

    dialogs_.AnswerSave(std::nullopt);
    f.MenuItem("ZapiszMenuItem")->Click();
    EXPECT_FALSE(Called(machineDialogs, "ShowMachineDataDialog"));

    const std::string written =
        (std::filesystem::temp_directory_path() / ("qmx_file_menu_" + std::to_string(::getpid()) + ".dt3")).string();
    dialogs_.AnswerSave(written);
    f.MenuItem("ZapiszJakoMenuItem")->Click();
    EXPECT_TRUE(Called(machineDialogs, "ShowMachineDataDialog"));
    // The velocity page writes its (empty) run.
    EXPECT_TRUE(std::filesystem::exists(written));
    std::filesystem::remove(written);

    // The pages' save questions call without a sender: as Save As.
    machineDialogs.clear();
    dialogs_.AnswerSave(std::nullopt);
    f.ZapiszMenuItemClick(nullptr);
    EXPECT_TRUE(Called(machineDialogs, "ShowMachineDataDialog"));

    ASSERT_EQ(dialogs_.Requests().size(), before + 3);
    EXPECT_EQ(dialogs_.Requests()[before].File.DefaultExt, "dt3");
    EXPECT_TRUE(dialogs_.Failures().empty());
}

TEST_F(FileMenuTest, RecentFileItemOpensItsFileWithoutASaveQuestion) {
    TMainForm& f = Built();
    const std::string first = WritePositioningRun(f, "first.dt2", 1);
    const std::string second = WritePositioningRun(f, "second.dt2", 2);
    shell_->RecentFiles.List(TRecentList::Positioning) = {first, second};
    f.SetProgramMode(pgPositioning);
    f.UpdateMenus();
    f.PositioningRun().ClearResults();
    f.PositioningRun().DataSaved = false;
    const size_t before = dialogs_.Requests().size();

    f.MenuItem("Plik1MainMenu")->Click();
    // The positioning page's reader took the file: no question, no dialog.
    EXPECT_EQ(f.PositioningRun().CurrentCycles.Count(), 2);
    EXPECT_EQ(f.OpenDialog->FileName, second);
    EXPECT_EQ(dialogs_.Requests().size(), before);
}

TEST_F(FileMenuTest, OpenFromTheReportPagesAddButtonAppends) {
    TMainForm& f = Built();
    const std::string more = WritePositioningRun(f, "more.dt2", 2);
    const std::string other = WritePositioningRun(f, "other.dt2", 1);
    f.SetProgramMode(pgPositioningReport);
    f.PositioningRun().ClearResults();
    f.PositioningRun().CurrentCycles.Add().Assign(Cycle(5));
    TButton add(nullptr);
    add.SetName("PozycjonowanieRaportPrzegladanieDodajButton");
    // The joined run is no file's: Open asks to save it first (No).
    dialogs_.AnswerOpen(more).AnswerMessage(mrNo).AnswerOpen(other);
    f.OtworzMenuItemClick(&add);
    EXPECT_EQ(f.PositioningRun().CurrentCycles.Count(), 3);  // appended
    EXPECT_FALSE(f.PositioningRun().DataSaved);
    f.MenuItem("OtworzMenuItem")->Click();
    EXPECT_EQ(dialogs_.Requests().at(1).Text, shell_->Language().GetLanguageText("InfoPomNieZap"));
    EXPECT_EQ(f.PositioningRun().CurrentCycles.Count(), 1);  // replaced
    EXPECT_TRUE(dialogs_.Failures().empty());
}

TEST_F(FileMenuTest, PrintItemIsDisabledWhileThePagePrints) {
    TMainForm& f = Built();
    // Every page has its face now: the stand-in, which records the calls, goes back in
    // (the page, made on its first visit, made first).
    ASSERT_NE(f.FlatnessPage(), nullptr);
    f.SetPageFace(pgFlatness, nullptr);
    f.SetProgramMode(pgFlatness);
    TMenuItem* print = f.MenuItem("DrukujMenuItem");
    TMenuItem* preview = f.MenuItem("PodgladWydrukuMenuItem");
    print->SetEnabled(true);
    preview->SetEnabled(true);
    std::vector<bool> enabledDuring;
    RecordedPages(f).OnCall = [&](const std::string& call) {
        if (call.rfind("Print", 0) == 0) enabledDuring.push_back(print->GetEnabled());
        if (call.rfind("Preview", 0) == 0) enabledDuring.push_back(preview->GetEnabled());
    };
    print->Click();
    preview->Click();
    RecordedPages(f).OnCall = nullptr;
    EXPECT_EQ(enabledDuring, (std::vector<bool>{false, false}));
    EXPECT_TRUE(print->GetEnabled());
    EXPECT_TRUE(preview->GetEnabled());
}

TEST_F(FileMenuTest, RouteCompensationAndExportItemsReachTheirCommands) {
    TMainForm& f = Built();
    // The recording dialogs: the route dialog's own menu test opens the real one.
    f.ModeDialogs() = recordedDialogs_.All();
    f.State().Modes.FlatnessPageMode = 0;
    f.SetProgramMode(pgFlatness);
    const std::string text =
        (std::filesystem::temp_directory_path() / ("qmx_flatness_export_" + std::to_string(::getpid()) + ".txt"))
            .string();
    // No positioning run is held: the compensation command says so.
    dialogs_.AnswerMessage(mrOk).AnswerSave(text);
    f.MenuItem("GenerujTraseMenuItem")->Click();
    f.MenuItem("TabelaKompensacjiMenuItem")->Click();
    f.MenuItem("EksportMenuItem")->Click();
    EXPECT_TRUE(Called(recordedDialogs_.Calls, "ShowGcodesForm"));
    EXPECT_FALSE(Called(recordedDialogs_.Calls, "ShowCompensationTableDialog"));
    EXPECT_EQ(dialogs_.Requests().at(0).Text, shell_->Language().GetLanguageText("ErrTabKompBrakCyklu"));
    // The flatness page wrote its export to the chosen name.
    EXPECT_TRUE(std::filesystem::exists(text));
    EXPECT_EQ(f.SaveDialog->FileName, text);
    std::filesystem::remove(text);
    EXPECT_TRUE(dialogs_.Failures().empty());
}

// A file opened and saved again keeps the header it was read with, byte for
// byte: its empty machine data, date and meteo texts stay empty (no "--"),
// whatever header was in force before it was opened.
TEST_F(FileMenuTest, AFileOpenedAndSavedAgainKeepsItsHeaderByteForByte) {
    TMainForm& f = Built();
    f.SetProgramMode(pgPositioning);
    TNaglowekPliku& current = f.State().HeldRun().Header;
    current = TNaglowekPliku{};
    current.Operator = "Jan";
    current.Cisnienie = "1013.2 hPa";
    current.Informacje[1] = "after repair";
    const std::string opened = WritePositioningRun(f, "header_kept.dt2", 2);
    auto headerOf = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        bytes.resize(std::min(bytes.size(), kHeaderSize));
        return bytes;
    };
    const std::string before = headerOf(opened);
    ASSERT_EQ(before.size(), kHeaderSize);
    // Another run's header in force.
    current.TypMaszyny = "TX";
    current.Os = "Y";
    current.TemperaturaOdniesienia = "20.00 \u00B0C";

    f.PositioningRun().ClearResults();
    dialogs_.AnswerOpen(opened);
    f.MenuItem("OtworzMenuItem")->Click();
    ASSERT_TRUE(dialogs_.Failures().empty()) << dialogs_.Failures().front();
    ASSERT_EQ(f.PositioningRun().CurrentCycles.Count(), 2);
    const std::string saved = ::testing::TempDir() + "qmx_filemenu_header_saved_again.dt2";
    std::filesystem::remove(saved);
    f.ModeDialogs() = recordedDialogs_.All();
    dialogs_.AnswerSave(saved);
    f.MenuItem("ZapiszMenuItem")->Click();
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_TRUE(headerOf(saved) == before);
    EXPECT_EQ(f.State().HeldRun().Header.TypMaszyny, "");
    std::filesystem::remove(opened);
    std::filesystem::remove(saved);
}

}  // namespace
}  // namespace qmx
