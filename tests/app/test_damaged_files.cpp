// Damaged files through the main window: a file of random bytes, one cut
// short, an empty one and a text file, opened by File/Open or from the
// recent-file list on the pages whose readers the window holds, are refused
// with "Error while reading the data file!" and change nothing: the current
// header, the current file name and the caption, the recent list. A good
// file afterwards is taken and named; the command line names its file too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "core/language.h"
#include "core/main_pages.h"
#include "core/measurement_mode.h"
#include "platform/controls/menus.h"
#include "shell_fixture.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

struct PageRow {
    const char* Name;
    int Page;
    const char* Extension;
    TRecentList List;
};

constexpr PageRow kPages[] = {
    {"positioning", pgPositioningReport, "dt2", TRecentList::Positioning},
    {"velocity", pgVelocity, "dt3", TRecentList::Velocity},
    {"FFT", pgFFT, "dt7", TRecentList::FFT},
    {"dynamic", pgDynamic, "dt10", TRecentList::Dynamic},
};

class DamagedFilesTest : public test::QuietShellTest {
protected:
    DamagedFilesTest() : QuietShellTest("qmx_damaged_") {}

    std::string File(const std::string& name, const std::string& bytes) {
        const std::string path = (fs::path(::testing::TempDir()) / ("qmx_damaged_" + std::to_string(::getpid()) + "_" + name)).string();
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Random bytes, a file of the page's own writer cut inside its header and
    // inside its data, nothing, and text.
    std::vector<std::pair<std::string, std::string>> Damaged(const std::string& good) {
        std::mt19937 random(60);
        std::vector<std::pair<std::string, std::string>> files;
        for (const size_t size : {650u, 700u, 2000u, 9000u}) {
            std::string bytes(size, '\0');
            for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
            files.emplace_back("random" + std::to_string(size), bytes);
        }
        files.emplace_back("cut-header", good.substr(0, 700));
        files.emplace_back("cut-data", good.substr(0, good.size() - 3));
        files.emplace_back("empty", "");
        std::string text;
        while (text.size() < 2000) text += "Distance;Deviation\r\n100.0;0.002\r\n";
        files.emplace_back("text", text);
        return files;
    }
    std::string Text(std::string_view key) { return shell_->Language().GetLanguageText(key); }
};

TEST_F(DamagedFilesTest, RefusedFilesChangeNothingAndGoodOnesAreNamed) {
    TMainForm& f = StartWindow();
    for (const PageRow& row : kPages) {
        SCOPED_TRACE(row.Name);
        // A good file of the page's own writer (a positioning run needs a
        // cycle with a target).
        f.SetProgramMode(row.Page);
        if (row.Page == pgPositioningReport) {
            f.PositioningRun().ClearResults();
            TCyklItem& c = f.PositioningRun().CurrentCycles.Add();
            for (int i = 0; i < 5; ++i) c.Punkt.Add() = TPunktItem{10.0 * i, 0.001 * i, -0.001 * i};
        }
        TNaglowekPliku& header = f.State().Fields.CurrentHeader;
        header.TypMaszyny = "Machine of the file";
        header.NumerSeryjny = "SN-7";
        const std::string goodPath = File(std::string("good.") + row.Extension, "");
        fs::remove(goodPath);
        const auto write = [&] {
            switch (row.Page) {
                case pgPositioningReport: return f.ModeOperations().WritePositioningFile(goodPath, false);
                case pgVelocity: return f.ModeOperations().WriteVelocityFile(goodPath, false);
                case pgFFT: return f.ModeOperations().WriteFFTFile(goodPath, false);
                default: return f.ModeOperations().WriteDynamicFile(goodPath, false);
            }
        };
        ASSERT_TRUE(write());
        std::string good;
        {
            std::ifstream in(goodPath, std::ios::binary);
            good.assign(std::istreambuf_iterator<char>(in), {});
        }

        // The state a refused file must leave as it is.
        header.TypMaszyny = "Kept machine";
        header.NumerSeryjny = "Kept serial";
        const TNaglowekPliku headerBefore = header;
        const std::string kept = "/kept/run." + std::string(row.Extension);
        f.State().Fields.CurrentFileName = kept;
        for (const auto& [name, bytes] : Damaged(good)) {
            SCOPED_TRACE(name);
            const std::string path = File(name + "." + row.Extension, bytes);
            for (const bool recent : {false, true}) {
                SCOPED_TRACE(recent ? "recent item" : "File/Open");
                shell_->RecentFiles.List(row.List) = {"/kept/older." + std::string(row.Extension), path};
                const auto listBefore = shell_->RecentFiles.List(row.List);
                f.SetProgramMode(row.Page);
                f.State().Fields.DataSaved = true;
                f.UpdateMenus();
                const size_t before = dialogs_.Requests().size();
                if (recent) {
                    dialogs_.AnswerMessage(mrOk);
                    f.MenuItem("Plik1MainMenu")->Click();
                } else {
                    dialogs_.AnswerOpen(path).AnswerMessage(mrOk);
                    f.MenuItem("OtworzMenuItem")->Click();
                }
                ASSERT_GT(dialogs_.Requests().size(), before);
                const auto& box = dialogs_.Requests().back();
                EXPECT_EQ(box.Kind, TDialogKind::MessageBox);
                EXPECT_EQ(box.Text, Text("ErrBladOdczPlikDane"));
                EXPECT_EQ(header, headerBefore);
                EXPECT_EQ(f.State().Fields.CurrentFileName, kept);
                EXPECT_EQ(f.GetCaption().find(name), std::string::npos) << f.GetCaption();
                EXPECT_EQ(shell_->RecentFiles.List(row.List), listBefore);
                EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
            }
        }

        // The good file is taken: its header, its name, the top of the recent list.
        dialogs_.AnswerOpen(goodPath);
        f.MenuItem("OtworzMenuItem")->Click();
        EXPECT_EQ(header.TypMaszyny, "Machine of the file");
        EXPECT_EQ(header.NumerSeryjny, "SN-7");
        EXPECT_EQ(f.State().Fields.CurrentFileName, goodPath);
        EXPECT_EQ(shell_->RecentFiles.List(row.List).front(), goodPath);
        EXPECT_TRUE(dialogs_.Failures().empty());
    }
}

// Reports name the file last opened, also one named on the command line,
// which no dialog ever saw.
TEST_F(DamagedFilesTest, TheCommandLineFileIsTheFileLastOpened) {
    TMainForm& f = StartWindow();
    f.SetProgramMode(pgVelocity);
    const std::string path = File("line.dt3", "");
    fs::remove(path);
    ASSERT_TRUE(f.ModeOperations().WriteVelocityFile(path, false));
    f.State().Fields.CurrentFileName.clear();
    ASSERT_TRUE(f.OpenCommandLineFile(TMeasurementFileMode::Velocity, path));
    EXPECT_EQ(f.State().Fields.CurrentFileName, path);
}

}  // namespace
}  // namespace qmx
