// Damaged files through the main window: a file of random bytes, one cut
// short (a flatness-family file at every byte of its trailer too), an empty
// one and a text file, opened by File/Open or from the
// recent-file list on every page that reads one measurement file, are
// refused with "Error while reading the data file!" and change nothing: the
// current header, the current file name and the caption, the recent list,
// the page (its next save writes the same bytes). A good file afterwards is
// taken with its header and named; the command line names its file too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "core/language.h"
#include "core/main_pages.h"
#include "core/measurement_file.h"
#include "core/measurement_mode.h"
#include "core/mode_operations.h"
#include "evaluation/straightness_run.h"
#include "evaluation/velocity_run.h"
#include "modes/pages/dynamic/dynamic_page_window.h"
#include "modes/pages/fft/fft_page_window.h"
#include "modes/pages/velocity/velocity_window.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "shell_fixture.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// A page: its main-menu button, its files and recent list, how a run is
// put on it, how its writer is reached (the dispatch of File/Save) and the
// size of the trailer its files end with.
struct PageRow {
    const char* Name;
    TModeButton Button;
    const char* Extension;
    TRecentList List;
    std::function<void(TMainForm&)> Prepare;
    std::function<bool(TMainForm&, const std::string&)> Write;
    size_t Trailer = 0;
};

std::vector<PageRow> Pages() {
    using F = TMainForm;
    const auto positioningRun = [](F& f) {
        f.PositioningRun().ClearResults();
        TCyklItem& c = f.PositioningRun().CurrentCycles.Add();
        for (int i = 0; i < 5; ++i) c.Punkt.Add() = TPunktItem{10.0 * i, 0.001 * i, -0.001 * i};
    };
    const auto straightnessRun = [](F& f) {
        TStraightnessRun& run = f.Sampling()->StraightnessRun;
        run.CurrentCycles.Clear();
        TCyklItem& c = run.CurrentCycles.Add();
        for (int i = 0; i < 6; ++i) c.Punkt.Add() = TPunktItem{100.0 * i, 0.001 * (i % 3), 0};
        f.State().Fields.CurrentCycleIndex = 0;
    };
    const auto none = [](F&) {};
    const auto positioning = [](F& f, const std::string& n) { return f.PageFace(pgPositioning).WriteFile(n, false); };
    const auto flatness = [](F& f, const std::string& n) { return f.PageFace(pgFlatness).WriteFile(n, false); };
    return {
        {"positioning", TModeButton::Positioning, "dt2", TRecentList::Positioning, positioningRun, positioning},
        {"rotary", TModeButton::Rotary, "dt11", TRecentList::Rotary, positioningRun, positioning},
        {"velocity", TModeButton::Velocity, "dt3", TRecentList::Velocity, none,
         [](F& f, const std::string& n) { return f.PageFace(pgVelocity).WriteFile(n, false); }},
        {"straightness", TModeButton::Straightness, "dt4", TRecentList::Straightness, straightnessRun,
         [](F& f, const std::string& n) { return f.PageFace(pgStraightness).WriteFile(n, false); }},
        {"flatness map", TModeButton::FlatnessMap, "dt5", TRecentList::Flatness, none, flatness, kTrailerSize},
        {"squareness", TModeButton::Squareness, "dt6", TRecentList::Squareness, none, flatness, kTrailerSize},
        {"parallelism", TModeButton::Parallelism, "dt8", TRecentList::Parallelism, none, flatness, kTrailerSize},
        {"FFT", TModeButton::FFT, "dt7", TRecentList::FFT, none,
         [](F& f, const std::string& n) { return f.PageFace(pgFFT).WriteFile(n, false); }},
        {"dynamic", TModeButton::Dynamic, "dt10", TRecentList::Dynamic, none,
         [](F& f, const std::string& n) { return f.PageFace(pgDynamic).WriteFile(n, false); }},
    };
}

class DamagedFilesTest : public test::QuietShellTest {
protected:
    DamagedFilesTest() : QuietShellTest("qmx_damaged_") {}
    // The files the test made go with it.
    ~DamagedFilesTest() override {
        std::error_code ec;
        for (const std::string& path : made_) fs::remove(path, ec);
    }

    std::string File(const std::string& name, const std::string& bytes) {
        const std::string path = (fs::path(::testing::TempDir()) / ("qmx_damaged_" + std::to_string(::getpid()) + "_" + name)).string();
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        made_.push_back(path);
        return path;
    }
    std::vector<std::string> made_;
    // Random bytes, a file of the page's own writer cut inside its header,
    // inside its first count and at every byte of its last `trailer` bytes,
    // nothing, and text.
    std::vector<std::pair<std::string, std::string>> Damaged(const std::string& good, size_t trailer = 0) {
        std::mt19937 random(60);
        std::vector<std::pair<std::string, std::string>> files;
        for (const size_t size : {650u, 700u, 2000u, 9000u}) {
            std::string bytes(size, '\0');
            for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
            files.emplace_back("random" + std::to_string(size), bytes);
        }
        files.emplace_back("cut-header", good.substr(0, 700));
        files.emplace_back("cut-count", good.substr(0, kHeaderSize + 2));
        for (size_t kept = 0; kept < trailer; ++kept)
            files.emplace_back("cut-trailer" + std::to_string(kept), good.substr(0, good.size() - trailer + kept));
        files.emplace_back("empty", "");
        std::string text;
        while (text.size() < 2000) text += "Distance;Deviation\r\n100.0;0.002\r\n";
        files.emplace_back("text", text);
        return files;
    }
    std::string Text(std::string_view key) { return shell_->Language().GetLanguageText(key); }
    // The damaged file at path opened by File/Open or from the top of the
    // page's recent list (an older file below it), its error box answered;
    // the recent list as it stood before, empty when no box was asked for.
    std::vector<std::string> OpenRefused(TMainForm& f, const PageRow& row, const std::string& path, bool recent) {
        const std::string ext = row.Extension;
        shell_->RecentFiles.List(row.List) = {"/kept/older." + ext, path};
        const auto listBefore = shell_->RecentFiles.List(row.List);
        f.UpdateMenus();
        const size_t before = dialogs_.Requests().size();
        if (recent) {
            dialogs_.AnswerMessage(mrOk);
            f.MenuItem("Plik1MainMenu")->Click();
        } else {
            dialogs_.AnswerOpen(path).AnswerMessage(mrOk);
            f.MenuItem("OtworzMenuItem")->Click();
        }
        if (dialogs_.Requests().size() <= before) return {};
        return listBefore;
    }
};

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(DamagedFilesTest, RefusedFilesChangeNothingAndGoodOnesAreNamed) {
    TMainForm& f = StartWindow();
    for (const PageRow& row : Pages()) {
        SCOPED_TRACE(row.Name);
        const std::string ext = row.Extension;
        f.ModeButton(row.Button)->Click();
        row.Prepare(f);
        // A good file of the page's own writer, under its own header.
        TNaglowekPliku& header = f.State().HeldRun().Header;
        header.TypMaszyny = "Machine of the file";
        header.NumerSeryjny = "SN-7";
        const std::string goodPath = File("good." + ext, "");
        ASSERT_TRUE(row.Write(f, goodPath));
        const std::string good = Bytes(goodPath);

        // The state a refused file must leave as it is, and what a save
        // writes from it.
        header.TypMaszyny = "Kept machine";
        header.NumerSeryjny = "Kept serial";
        const TNaglowekPliku headerBefore = header;
        const std::string kept = "/kept/run." + ext;
        f.State().Fields.CurrentFileName = kept;
        const std::string savedBefore = File("before." + ext, "");
        ASSERT_TRUE(row.Write(f, savedBefore));
        const int page = f.State().Modes.ProgramMode;
        for (const auto& [name, bytes] : Damaged(good, row.Trailer)) {
            SCOPED_TRACE(name);
            const std::string path = File(name + "." + ext, bytes);
            for (const bool recent : {false, true}) {
                SCOPED_TRACE(recent ? "recent item" : "File/Open");
                const auto listBefore = OpenRefused(f, row, path, recent);
                ASSERT_FALSE(listBefore.empty());
                const auto& box = dialogs_.Requests().back();
                EXPECT_EQ(box.Kind, TDialogKind::MessageBox);
                EXPECT_EQ(box.Text, Text("ErrBladOdczPlikDane"));
                EXPECT_EQ(header, headerBefore);
                EXPECT_EQ(f.State().Fields.CurrentFileName, kept);
                EXPECT_EQ(f.GetCaption().find(name), std::string::npos) << f.GetCaption();
                EXPECT_EQ(shell_->RecentFiles.List(row.List), listBefore);
                EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
                EXPECT_EQ(f.State().Modes.ProgramMode, page);
            }
        }
        // The page's data and header are as they were: the next save writes
        // the same bytes.
        const std::string savedAfter = File("after." + ext, "");
        ASSERT_TRUE(row.Write(f, savedAfter));
        EXPECT_EQ(Bytes(savedAfter), Bytes(savedBefore));

        // The good file is taken: its header, its name, the top of the
        // recent list.
        dialogs_.AnswerOpen(goodPath);
        f.MenuItem("OtworzMenuItem")->Click();
        EXPECT_EQ(header.TypMaszyny, "Machine of the file");
        EXPECT_EQ(header.NumerSeryjny, "SN-7");
        EXPECT_EQ(f.State().Fields.CurrentFileName, goodPath);
        EXPECT_EQ(shell_->RecentFiles.List(row.List).front(), goodPath);
        EXPECT_TRUE(dialogs_.Failures().empty()) << ::testing::PrintToString(dialogs_.Failures());
    }
}

// Reports name the file last opened, also one named on the command line,
// which no dialog ever saw.
TEST_F(DamagedFilesTest, TheCommandLineFileIsTheFileLastOpened) {
    TMainForm& f = StartWindow();
    f.SetProgramMode(pgVelocity);
    const std::string path = File("line.dt3", "");
    fs::remove(path);
    ASSERT_TRUE(f.PageFace(pgVelocity).WriteFile(path, false));
    f.State().Fields.CurrentFileName.clear();
    ASSERT_TRUE(f.OpenCommandLineFile(TMeasurementFileMode::Velocity, path));
    EXPECT_EQ(f.State().Fields.CurrentFileName, path);
}

// A file named on the command line is captioned as File › Open captions it:
// a page that shows the file's results names the file, not its measuring
// form.
TEST_F(DamagedFilesTest, TheCommandLineFileIsCaptionedAsFileOpenCaptionsIt) {
    TMainForm& f = StartWindow();
    const std::pair<TMeasurementFileMode, const char*> modes[] = {
        {TMeasurementFileMode::Positioning, "dt2"}, {TMeasurementFileMode::Velocity, "dt3"},
        {TMeasurementFileMode::Straightness, "dt4"}, {TMeasurementFileMode::FlatnessMap, "dt5"},
        {TMeasurementFileMode::Squareness, "dt6"},  {TMeasurementFileMode::Fft, "dt7"},
        {TMeasurementFileMode::Parallelism, "dt8"},  {TMeasurementFileMode::Dynamic, "dt10"},
    };
    for (const PageRow& row : Pages()) {
        const auto mode = std::find_if(std::begin(modes), std::end(modes),
                                       [&](const auto& m) { return std::string(m.second) == row.Extension; });
        if (mode == std::end(modes)) continue;
        SCOPED_TRACE(row.Name);
        f.ModeButton(row.Button)->Click();
        row.Prepare(f);
        const std::string path = File(std::string("named.") + row.Extension, "");
        ASSERT_TRUE(row.Write(f, path));
        f.ModeButton(row.Button)->Click();
        dialogs_.AnswerOpen(path);
        f.MenuItem("OtworzMenuItem")->Click();
        const std::string opened = f.GetCaption();
        f.State().Fields.CurrentFileName.clear();
        ASSERT_TRUE(f.OpenCommandLineFile(mode->first, path));
        EXPECT_EQ(f.GetCaption(), opened);
        EXPECT_EQ(f.State().Fields.CurrentFileName, path);
    }
}

// ---- what the window shows -------------------------------------------------------
// A refused file leaves the window as the operator saw it: the caption, which
// view of the page shows (every notebook's page, every control shown or
// hidden, enabled or not, and its text). Both on a page just entered from the
// main menu, with no run and no file, and on a page showing a file read.

// One line per control of the window: name, shown, enabled, text and, for
// notebooks, the page shown.
void Describe(const TControl& control, const std::string& path, std::vector<std::string>& lines) {
    const std::string name = path + "/" + (control.GetName().empty() ? "?" : control.GetName());
    std::string line = name + (control.GetVisible() ? " shown" : " hidden") +
        (control.GetEnabled() ? "" : " disabled") + " \"" + control.GetCaption() + "\"";
    if (const auto* notebook = dynamic_cast<const TNotebook*>(&control))
        line += " page " + std::to_string(notebook->GetPageIndex());
    if (const auto* pages = dynamic_cast<const TPageControl*>(&control))
        line += " tab " + std::to_string(pages->GetActivePageIndex());
    lines.push_back(line);
    if (const auto* parent = dynamic_cast<const TWinControl*>(&control))
        for (int i = 0; i < parent->ControlCount(); ++i) Describe(*parent->Controls(i), name, lines);
}

std::vector<std::string> Screen(const TMainForm& f) {
    std::vector<std::string> lines;
    Describe(f, "", lines);
    return lines;
}

// The lines of `after` that differ from `before`, for the failure message.
std::string Changes(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    std::string out;
    for (size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
        const std::string b = i < before.size() ? before[i] : "(none)";
        const std::string a = i < after.size() ? after[i] : "(none)";
        if (a != b) out += "\n  was: " + b + "\n  now: " + a;
    }
    return out;
}

TEST_F(DamagedFilesTest, RefusedFilesLeaveTheWindowAsItWas) {
    TMainForm& f = StartWindow();
    for (const PageRow& row : Pages()) {
        SCOPED_TRACE(row.Name);
        const std::string ext = row.Extension;
        // A good file of the page's own writer, for the damaged copies and
        // for the page showing a file.
        f.ModeButton(row.Button)->Click();
        row.Prepare(f);
        const std::string goodPath = File("shown." + ext, "");
        ASSERT_TRUE(row.Write(f, goodPath));
        const std::string good = Bytes(goodPath);

        enum class TShown { FreshPage, FileRead };
        for (const TShown shown : {TShown::FreshPage, TShown::FileRead}) {
            SCOPED_TRACE(shown == TShown::FreshPage ? "page just entered" : "page showing a file");
            f.ModeButton(row.Button)->Click();
            if (shown == TShown::FileRead) {
                dialogs_.AnswerOpen(goodPath);
                f.MenuItem("OtworzMenuItem")->Click();
                ASSERT_EQ(f.State().Fields.CurrentFileName, goodPath);
            } else {
                ASSERT_EQ(f.State().Fields.CurrentFileName, "");
            }
            const std::string caption = f.GetCaption();
            const std::vector<std::string> screen = Screen(f);
            for (const auto& [name, bytes] : Damaged(good)) {
                SCOPED_TRACE(name);
                const std::string path = File(name + "." + ext, bytes);
                for (const bool recent : {false, true}) {
                    SCOPED_TRACE(recent ? "recent item" : "File/Open");
                    ASSERT_FALSE(OpenRefused(f, row, path, recent).empty());
                    EXPECT_EQ(dialogs_.Requests().back().Text, Text("ErrBladOdczPlikDane"));
                    EXPECT_EQ(f.GetCaption(), caption);
                    const std::vector<std::string> now = Screen(f);
                    EXPECT_TRUE(now == screen) << Changes(screen, now);
                }
            }
        }
        EXPECT_TRUE(dialogs_.Failures().empty()) << ::testing::PrintToString(dialogs_.Failures());
    }
}

// Measured values on the page shown, so that its file is a run of its kind
// (an empty points file would hold no record to tell it by).
void FillRun(TMainForm& f, const PageRow& row) {
    const std::string name = row.Name;
    if (name == "velocity") {
        auto* w = dynamic_cast<TVelocityPageWindow*>(&f.PageFace(pgVelocity));
        ASSERT_NE(w, nullptr);
        TVelValue values;
        for (double v : {10.0, 12.0, 11.0, 10.5, 11.5}) values.Add().Value = v;
        w->Run().Load(values);
    } else if (name == "FFT" || name == "circularity" || name == "dynamic") {
        const bool dynamic = name == "dynamic";
        if (dynamic) f.DynamicPage()->Logic();
        else f.FFTPage()->Logic();
        TCykl& cycles = dynamic ? f.Sampling()->DynamicRun.Cycles : f.Sampling()->FftRun.Cycles;
        cycles.Clear();
        TCyklItem& c = cycles.Add();
        for (int i = 0; i < 64; ++i) c.Punkt.Add() = TPunktItem{0.001 * i, 0.002 * (i % 7), 0};
    } else {
        row.Prepare(f);
    }
}

// A file of another page (also under this page's extension, as a file named
// on the command line may be), a sample file one record long and a file one
// byte long: each is refused with the page's read error and changes nothing
// (header, file name, caption, recent list). The flatness map, parallelism
// and squareness are one page with one reader: their files are the
// family's, told apart by the page's mode, and are left out among them.
TEST_F(DamagedFilesTest, AnotherPagesFileIsRefusedAndChangesNothing) {
    TMainForm& f = StartWindow();
    const auto family = [](const std::string& name) {
        if (name == "flatness map" || name == "squareness" || name == "parallelism") return std::string("flatness");
        if (name == "circularity") return std::string("FFT");
        return name;
    };
    std::vector<PageRow> pages = Pages();
    // Circularity is the FFT page measuring a circle, with the FFT page's files.
    PageRow circularity = pages[pages.size() - 2];
    circularity.Name = "circularity";
    circularity.Button = TModeButton::Circularity;
    pages.push_back(circularity);

    std::vector<std::pair<std::string, std::string>> own;  // page, bytes of its file
    for (const PageRow& row : pages) {
        SCOPED_TRACE(row.Name);
        f.ModeButton(row.Button)->Click();
        FillRun(f, row);
        const std::string path = File(std::string("own-") + row.Name + "." + row.Extension, "");
        ASSERT_TRUE(row.Write(f, path));
        own.emplace_back(row.Name, Bytes(path));
    }
    // One velocity sample after a current header; one byte.
    std::string oneRecord = own[2].second.substr(0, kHeaderSize);
    const int32_t one = 1;
    const double sample = 12.5;
    oneRecord.append(reinterpret_cast<const char*>(&one), sizeof one);
    oneRecord.append(reinterpret_cast<const char*>(&sample), sizeof sample);
    ASSERT_EQ(std::string(own[2].first), "velocity");

    for (const PageRow& row : pages) {
        SCOPED_TRACE(row.Name);
        // As the rotary page's Menu button leaves it for the menu.
        f.State().Modes.RotaryMode.Set(false);
        f.ModeButton(row.Button)->Click();
        TNaglowekPliku& header = f.State().HeldRun().Header;
        header.TypMaszyny = "Kept machine";
        header.NumerSeryjny = "Kept serial";
        const TNaglowekPliku headerBefore = header;
        const std::string kept = std::string("/kept/run.") + row.Extension;
        f.State().Fields.CurrentFileName = kept;
        std::vector<std::pair<std::string, std::string>> foreign;
        for (const auto& [name, bytes] : own) {
            if (family(name) == family(row.Name)) continue;
            // An angular straightness file's variant "1" is also what FFT
            // files of earlier versions carry after a three-axis positioning
            // run (they kept the variant in force): the FFT page takes it.
            const std::string variant = bytes.substr(92, static_cast<uint8_t>(bytes[91]));
            if (family(row.Name) == "FFT" && name == std::string("straightness") && variant == "1") continue;
            foreign.emplace_back(name, bytes);
        }
        if (std::string(row.Name) != "velocity") foreign.emplace_back("one-record", oneRecord);
        foreign.emplace_back("one-byte", std::string(1, '\x4D'));
        for (const auto& [name, bytes] : foreign) {
            SCOPED_TRACE(name);
            const std::string path = File(name + "-on-" + row.Name + "." + row.Extension, bytes);
            const auto listBefore = OpenRefused(f, row, path, false);
            ASSERT_FALSE(listBefore.empty());
            EXPECT_EQ(dialogs_.Requests().back().Text, Text("ErrBladOdczPlikDane"));
            EXPECT_EQ(header, headerBefore);
            EXPECT_EQ(f.State().Fields.CurrentFileName, kept);
            EXPECT_EQ(f.GetCaption().find(name + "-on-"), std::string::npos) << f.GetCaption();
            EXPECT_EQ(shell_->RecentFiles.List(row.List), listBefore);
            EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
        }
        // The page's own file is still taken.
        const auto mine = std::find_if(own.begin(), own.end(), [&](const auto& o) { return o.first == row.Name; });
        ASSERT_NE(mine, own.end());
        const std::string path = File(std::string("again-") + row.Name + "." + row.Extension, mine->second);
        dialogs_.AnswerOpen(path);
        f.MenuItem("OtworzMenuItem")->Click();
        EXPECT_EQ(f.State().Fields.CurrentFileName, path);
        EXPECT_TRUE(dialogs_.Failures().empty()) << ::testing::PrintToString(dialogs_.Failures());
    }
}

}  // namespace
}  // namespace qmx
