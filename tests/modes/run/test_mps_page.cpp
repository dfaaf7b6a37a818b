// The multi-axis positioning page without its window: its files against an
// independent Python reader and writer of positioning files
// (positioning_file_oracle.py), a set moved to another folder, the axis
// choice on the selection chart, the 3D chart's drag limits, and the save
// questions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/main_pages.h"
#include "core/main_state.h"
#include "modes/run/mps/mps_page.h"
#include "test_util/failing_writes.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

std::string Oracle() { return std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/positioning_file_oracle.py'"; }

std::string Shell(const std::string& command, const std::string& input = {}) {
    const std::string in = (fs::temp_directory_path() / ("mps_in_" + std::to_string(::getpid()))).string();
    std::ofstream(in) << input;
    std::string out;
    if (FILE* p = ::popen((command + " < '" + in + "'").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    fs::remove(in);
    return out;
}

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

class TFakeMPSView final : public IMPSPageView {
public:
    std::vector<std::string> Trace;
    std::vector<TModalResult> Answers;
    bool PrintEnabled = false;
    int Choice = 0, Surfaces = 0, MainMenu = 0;

    std::string Text(std::string_view key) const override {
        if (key == "ErrMPSZestaw") return "not one set: %s, %s";
        if (key == "InfoMPSOsSpoza") return "read elsewhere:%s";
        return std::string(key);
    }
    void ShowPage() override { Trace.push_back("page 14"); }
    void ShowMainMenu() override { ++MainMenu; }
    void SetCaption(const std::string& c) override { Trace.push_back("caption " + c); }
    void SetPrintEnabled(bool e) override { PrintEnabled = e; }
    void ShowAxisChoice(int n) override { Choice = n; }
    void ResetCharts() override { Trace.push_back("reset charts"); }
    void ResetHoverDepth() override {}
    void DrawSurfaces() override { ++Surfaces; }
    void ClearResult() override {}
    void ProcessMessages() override {}
    void ApplyUnitsAndPrecision() override {}
    void UpdateMenus() override {}
    void UpdateStatusInfo() override {}
    TModalResult MessageBox(const std::string& text, const std::string&, TMsgButtons, TMsgIcon) override {
        Trace.push_back("ask " + text);
        if (Answers.empty()) return mrOk;
        const TModalResult r = Answers.front();
        Answers.erase(Answers.begin());
        return r;
    }
};

class MPSPageTest : public ::testing::Test {
protected:
    MPSPageTest() {
        state.CreateCollections();
        dir = fs::temp_directory_path() /
            ("qmx_mps_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~MPSPageTest() override { fs::remove_all(dir); }

    TMPSPage MakePage() {
        TMPSPageContext c{state, files, run};
        c.AddRecentFile = [this](TRecentList, const std::string& n) { recent.push_back(n); };
        c.ReadoutButtonClick = [this] { view.Trace.push_back("readout"); };
        c.Save = [this] {
            view.Trace.push_back("save");
            return saveWrites;
        };
        return TMPSPage(c, view);
    }
    // Axis a: two cycles of three targets 0, 100, 200 mm.
    void Fill(int a, double base) {
        TCykl& cycles = run.Axis(a);
        cycles.Clear();
        for (int c = 0; c < 2; ++c) {
            TCyklItem& cy = cycles.Add();
            for (int i = 0; i < 3; ++i) {
                cy.Punkt.Add() = TPunktItem{100.0 * i, base + 0.001 * i + 0.0001 * c, -base};
                cy.Punkt_X.Add() = TPunktItem{100.0 * i, 0.002 * i, 0.001};
                cy.Punkt_Y.Add() = TPunktItem{100.0 * i, -0.003 * i, 0.0005};
            }
        }
    }

    TMainState state;
    TMPSRun run;
    TNaglowekPliku header;
    bool threeAxis = false;
    int angleUnit = 0;
    TMeasurementFileContext files{header, threeAxis, angleUnit, pgMPS};
    TFakeMPSView view;
    std::vector<std::string> recent;
    fs::path dir;
    bool saveWrites = true;  // false: the save dialog was cancelled or the write failed
};

TEST_F(MPSPageTest, WritingTableDt9ListsThreeAxisFilesInMicrometresWithVariantOne) {
    TMPSPage page = MakePage();
    Fill(0, 0.0123), Fill(1, 0.002), Fill(2, -0.004);
    const std::string list = (dir / "table.dt9").string();
    ASSERT_TRUE(page.WriteMPSFiles(list));
    EXPECT_TRUE(run.DataSaved);
    EXPECT_EQ(recent, std::vector<std::string>{list});
    const std::vector<std::string> lines = Lines(list);
    ASSERT_EQ(lines.size(), 3u);
    for (int a = 0; a < 3; ++a)
        EXPECT_EQ(lines[static_cast<size_t>(a)], (dir / ("table_os" + std::to_string(a + 1) + ".dt2")).string());
    // Python reads the first axis: variant "1", three lists, 0.0123 mm as 12.3.
    const std::string out = Shell(Oracle() + " read '" + lines[0] + "'");
    EXPECT_NE(out.find("variant 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("cycles 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("raw 0 12.3 -12.3\n"), std::string::npos) << out;
    // The side lists stay in millimetres.
    EXPECT_NE(out.find("p 0 1 100.0 0.002 0.001\n"), std::string::npos) << out;
}

// Saved over an old list file: written, it lists the three axis files;
// failing partway (the disk full), the save says so and the old list stays
// byte for byte. Either way no temporary file is left beside it.
TEST_F(MPSPageTest, AFailedSaveLeavesTheOldListFile) {
    const std::string old = "earlier list " + std::string(500, '#') + "\r\n";
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "disk full" : "written");
        fs::remove_all(dir);
        fs::create_directories(dir);
        TMPSPage page = MakePage();
        Fill(0, 0.0123), Fill(1, 0.002), Fill(2, -0.004);
        const std::string list = (dir / "table.dt9").string();
        std::ofstream(list, std::ios::binary) << old;
        std::vector<std::string> expected{"table.dt9"};
        if (fails) {
            EXPECT_EQ(test::RunWithFileSizeLimit(64, [&] { return page.WriteMPSFiles(list); }),
                      test::TLimitedWrite::ReturnedFalse);
            std::ifstream in(list, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
        } else {
            ASSERT_TRUE(page.WriteMPSFiles(list));
            EXPECT_EQ(Lines(list).size(), 3u);
            expected = {"table.dt9", "table_os1.dt2", "table_os2.dt2", "table_os3.dt2"};
        }
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, expected);
    }
}

std::string MPSFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> MPSFolderNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The four files are one measurement: a save failing at the second axis (the
// disk full: it is the largest file) leaves every file of the old set byte
// for byte and no temporary beside them. The files a save asks about are the
// files it writes.
TEST_F(MPSPageTest, ASetIsReplacedWholeOrNotAtAll) {
    TMPSPage page = MakePage();
    Fill(0, 0.001), Fill(1, 0.002), Fill(2, 0.003);
    const std::string list = (dir / "table.dt9").string();
    ASSERT_TRUE(page.WriteMPSFiles(list));
    std::vector<std::string> asked;
    for (const std::string& f : page.FilesWritten(list)) asked.push_back(fs::path(f).filename());
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(MPSFolderNames(dir), asked);
    std::vector<std::string> before;
    for (const std::string& f : page.FilesWritten(list)) before.push_back(MPSFileBytes(f));

    // The new measurement: axis 1 as large as before, axis 2 twenty cycles
    // of forty points.
    Fill(0, 0.05), Fill(2, 0.07);
    TCykl& large = run.Axis(1);
    large.Clear();
    for (int c = 0; c < 20; ++c) {
        TCyklItem& cy = large.Add();
        for (int i = 0; i < 40; ++i)
            for (TPunkt* l : {&cy.Punkt, &cy.Punkt_X, &cy.Punkt_Y}) l->Add() = TPunktItem{5.0 * i, 0.001 * c, 0.002};
    }
    const std::string probe = (dir.parent_path() / (dir.filename().string() + "_probe.dt2")).string();
    ASSERT_TRUE(MPSZapisDanych(large, probe, files));
    const uintmax_t limit = std::max(fs::file_size(list), fs::file_size(dir / "table_os1.dt2"));
    ASSERT_GT(fs::file_size(probe), 2 * limit);
    fs::remove(probe);

    EXPECT_EQ(test::RunWithFileSizeLimit(limit, [&] { return page.WriteMPSFiles(list); }),
              test::TLimitedWrite::ReturnedFalse);
    const std::vector<std::string> files = page.FilesWritten(list);
    for (size_t f = 0; f < files.size(); ++f)
        EXPECT_TRUE(MPSFileBytes(files[f]) == before[f]) << files[f] << " changed";
    EXPECT_EQ(MPSFolderNames(dir), asked);
    // Written whole, the new set replaces all four.
    ASSERT_TRUE(page.WriteMPSFiles(list));
    for (size_t f = 1; f < files.size(); ++f) EXPECT_FALSE(MPSFileBytes(files[f]) == before[f]) << files[f] << " kept";
    EXPECT_EQ(MPSFolderNames(dir), asked);
}

// A set opens only when its three axis files come from one save: each axis
// file carries the header the save wrote (machine, date and surroundings of
// the measurement). An axis of another measurement, another machine's axis or
// a file listed twice is refused with the file named, and the axes held stay.
TEST_F(MPSPageTest, AxisFilesOfDifferentSavesAreNoSet) {
    TMPSPage page = MakePage();
    const std::string list = (dir / "table.dt9").string();
    const auto save = [&](const std::string& machine, const std::string& date) {
        header.TypMaszyny = machine;
        header.DataPomiaru = date;
        ASSERT_TRUE(page.WriteMPSFiles(list));
    };
    const fs::path aside = dir / "aside";
    fs::create_directories(aside);
    struct Case {
        const char* Name;
        std::function<void()> Mix;
        std::string Named;  // the file the message names first
    };
    const std::string os1 = (dir / "table_os1.dt2").string(), os3 = (dir / "table_os3.dt2").string();
    const Case cases[] = {
        {"axis 1 of an earlier measurement",
         [&] {
             Fill(0, 0.001), Fill(1, 0.001), Fill(2, 0.001);
             save("Mill", "2026-01-05 10:00:00");
             fs::copy_file(os1, aside / "os1", fs::copy_options::overwrite_existing);
             Fill(0, 0.002);
             save("Mill", "2026-02-07 11:30:00");
             fs::copy_file(aside / "os1", os1, fs::copy_options::overwrite_existing);
         },
         (dir / "table_os2.dt2").string()},
        {"axis 3 of another machine",
         [&] {
             save("Lathe", "2026-02-07 11:30:00");
             fs::copy_file(os3, aside / "os3", fs::copy_options::overwrite_existing);
             save("Mill", "2026-02-07 11:30:00");
             fs::copy_file(aside / "os3", os3, fs::copy_options::overwrite_existing);
         },
         os3},
        {"one file listed twice",
         [&] {
             save("Mill", "2026-02-07 11:30:00");
             std::ofstream(list, std::ios::binary | std::ios::trunc) << os1 << "\r\n" << os1 << "\r\n" << os3 << "\r\n";
         },
         os1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        k.Mix();
        Fill(0, 0.004), Fill(1, 0.005), Fill(2, 0.006);
        const std::array<TCykl, 3> held{page.Axis(0), page.Axis(1), page.Axis(2)};
        view.Trace.clear();
        EXPECT_FALSE(page.ReadMPSFiles(list));
        for (int a = 0; a < 3; ++a) EXPECT_EQ(page.Axis(a), held[static_cast<size_t>(a)]) << a;
        ASSERT_FALSE(view.Trace.empty());
        EXPECT_EQ(view.Trace.back().rfind("ask not one set: " + k.Named + ", ", 0), 0u) << view.Trace.back();
    }
    // Saved whole again, the set opens.
    save("Mill", "2026-02-07 11:30:00");
    EXPECT_TRUE(page.ReadMPSFiles(list));
}

TEST_F(MPSPageTest, ASetReadBackHoldsEveryValueAndDrawsTheSurfaces) {
    TMPSPage page = MakePage();
    Fill(0, 0.0123), Fill(1, 0.002), Fill(2, -0.004);
    const std::string list = (dir / "table.dt9").string();
    ASSERT_TRUE(page.WriteMPSFiles(list));
    TCykl x;
    x.Assign(run.Axis(0));
    for (int a = 0; a < 3; ++a) page.Axis(a).Clear();
    run.DataSaved = false;
    ASSERT_TRUE(page.ReadMPSFiles(list));
    EXPECT_TRUE(run.DataSaved);
    EXPECT_TRUE(threeAxis);
    ASSERT_EQ(run.Axis(0).Count(), 2);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(run.Axis(0)[c].Punkt[i].Xa, x[c].Punkt[i].Xa, 1e-15);
            EXPECT_DOUBLE_EQ(run.Axis(0)[c].Punkt_X[i].Xa, x[c].Punkt_X[i].Xa);
        }
    EXPECT_EQ(view.Surfaces, 1);
    EXPECT_TRUE(view.PrintEnabled);
}

// Earlier versions listed absolute names of the machine that wrote the set
// (drive letters, backslashes): copied elsewhere, the set never opened.
TEST_F(MPSPageTest, ASetMovedFromAnotherMachineOpensFromItsOwnFolder) {
    std::string points;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 3; ++i)
            for (int l = 0; l < 3; ++l)
                points += std::to_string(c) + " " + std::to_string(l) + " " + std::to_string(100 * i) + " 0.0" +
                    std::to_string(i + 1) + " -0.001\n";
    for (int a = 1; a <= 3; ++a) {
        const std::string axis = (dir / ("plate_os" + std::to_string(a) + ".dt2")).string();
        // The axis files as the oracle writes them (main deviations in µm).
        Shell(Oracle() + " write '" + axis + "' 1", points);
        ASSERT_TRUE(fs::exists(axis));
    }
    const std::string list = (dir / "plate.dt9").string();
    std::ofstream(list, std::ios::binary) << "C:\\Pomiary\\plate_os1.dt2\r\n"
                                          << "/home/other/measurements/plate_os2.dt2\r\n"
                                          << "D:\\Old\\plate_os3.dt2\r\n";
    TMPSPage page = MakePage();
    ASSERT_TRUE(page.ReadMPSFiles(list)) << (view.Trace.empty() ? "" : view.Trace.back());
    ASSERT_EQ(run.Axis(2).Count(), 2);
    EXPECT_NEAR(run.Axis(2)[1].Punkt[2].Xa, 0.03, 1e-15);
    EXPECT_NEAR(run.Axis(1)[0].Punkt_X[1].Xa, 0.02, 1e-15);
}

// A set that does not read whole changes nothing: the axes measured before
// stay, and the operator is told.
TEST_F(MPSPageTest, AFailedReadKeepsAllThreeAxesAndSaysSo) {
    TMPSPage page = MakePage();
    Fill(0, 0.001), Fill(1, 0.001), Fill(2, 0.001);
    const std::string list = (dir / "table.dt9").string();
    ASSERT_TRUE(page.WriteMPSFiles(list));
    struct Case {
        const char* Name;
        std::function<void()> Damage;
    };
    const Case cases[] = {
        {"third axis missing", [&] { fs::remove(dir / "table_os3.dt2"); }},
        {"two lines", [&] { std::ofstream(list) << (dir / "table_os1.dt2").string() << "\n"; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        Fill(0, 0.002), Fill(1, 0.003), Fill(2, 0.004);
        const std::array<TCykl, 3> before{page.Axis(0), page.Axis(1), page.Axis(2)};
        k.Damage();
        view.Trace.clear();
        EXPECT_FALSE(page.ReadMPSFiles(list));
        for (int a = 0; a < 3; ++a) EXPECT_EQ(page.Axis(a), before[static_cast<size_t>(a)]) << a;
        EXPECT_EQ(view.Trace.back(), "ask ErrBladOdczPlikDane");
    }
}

// Any axis measured is held data ("holds data" is one answer for every
// caller: the service page's Back, Configuration, the menus), while the
// set's files, preview and print take the three axes whole. The page's own
// entry (a lamp) keeps the axes; leaving asks by the number measured.
TEST_F(MPSPageTest, APartialSetHoldsDataAndIsWrittenOnlyWhole) {
    struct TCase {
        int axes;
        bool hasData, writable;
        std::vector<std::string> asked;  // by the set's question (the page's Menu, closing)
    };
    const TCase cases[] = {
        {0, false, false, {}},
        {1, true, false, {"ask InfoAplTrakPom"}},
        {2, true, false, {"ask InfoAplTrakPom"}},
        {3, true, true, {"ask InfoPomNieZap"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.axes);
        TMPSPage page = MakePage();
        page.MPSBitBtnClick();
        for (int a = 0; a < c.axes; ++a) Fill(a == 0 ? 2 : a - 1, 0.001 * (a + 1));
        run.DataSaved = c.axes == 0;
        EXPECT_EQ(page.HasData(), c.hasData);
        EXPECT_EQ(page.Writable(), c.writable);
        page.Enter(true);
        EXPECT_EQ(run.AxesWithData(), c.axes) << "the entry dropped axes";
        EXPECT_EQ(view.PrintEnabled, c.writable);
        view.Trace.clear();
        view.Answers = {mrNo};
        page.QuerySave();
        std::vector<std::string> asked;
        for (const std::string& t : view.Trace)
            if (t.rfind("ask ", 0) == 0) asked.push_back(t);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(run.AxesWithData(), c.axes);
    }
}

// A list names full names, and a copied set names the files it was copied
// from, which a later save may have replaced with another measurement: the axes
// of a set are the files beside its list whenever they are there. A name
// elsewhere is read only when none of its name is beside the list, and the
// operator is told which file was read.
TEST_F(MPSPageTest, ASetOpensTheAxisFilesBesideItsList) {
    const fs::path orig = dir / "orig", copy = dir / "copy";
    fs::create_directories(orig);
    TMPSPage page = MakePage();
    Fill(0, 0.011), Fill(1, 0.012), Fill(2, 0.013);
    ASSERT_TRUE(page.WriteMPSFiles((orig / "x.dt9").string()));
    fs::copy(orig, copy, fs::copy_options::recursive);
    // Another measurement saved over the first folder's set afterwards.
    Fill(0, 0.021), Fill(1, 0.022), Fill(2, 0.023);
    ASSERT_TRUE(page.WriteMPSFiles((orig / "x.dt9").string()));
    // The first set's values, by axis.
    const double first[3] = {0.011, 0.012, 0.013}, other[3] = {0.021, 0.022, 0.023};

    struct TCase {
        const char* name;
        std::function<std::string()> arrange;  // the list file opened
        const double* values;
        bool told;  // the operator told that files elsewhere were read
    };
    const TCase cases[] = {
        {"copied folder", [&] { return (copy / "x.dt9").string(); }, first, false},
        {"copied folder, list renamed",
         [&] {
             fs::copy_file(copy / "x.dt9", copy / "renamed.dt9", fs::copy_options::overwrite_existing);
             return (copy / "renamed.dt9").string();
         },
         first, false},
        {"folder moved",
         [&] {
             fs::rename(copy, dir / "moved");
             return (dir / "moved" / "x.dt9").string();
         },
         first, false},
        {"list alone, its neighbours missing",
         [&] {
             fs::create_directories(dir / "alone");
             fs::copy_file(dir / "moved" / "x.dt9", dir / "alone" / "x.dt9");
             return (dir / "alone" / "x.dt9").string();
         },
         other, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string list = c.arrange();
        Fill(0, 0.5), Fill(1, 0.5), Fill(2, 0.5);
        view.Trace.clear();
        ASSERT_TRUE(page.ReadMPSFiles(list));
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(run.Axis(a)[0].Punkt[0].Xa, c.values[a], 1e-12) << a;
        std::vector<std::string> asked;
        for (const std::string& t : view.Trace)
            if (t.rfind("ask ", 0) == 0) asked.push_back(t);
        if (c.told) {
            std::string told = "ask read elsewhere:";
            for (const char* axis : {"x_os1.dt2", "x_os2.dt2", "x_os3.dt2"}) told += "\n" + (orig / axis).string();
            EXPECT_EQ(asked, std::vector<std::string>{told});
        } else {
            EXPECT_TRUE(asked.empty()) << asked.front();
        }
    }
}

TEST(MPSSelectionChart, TheNearestArrowWinsAndTiesGoToTheLowerAxis) {
    struct Case {
        double X, Y;
        int Axis;
    };
    // Arrow ends: axis 1 (25649, 5), 2 (25649, 60), 3 (25579, 110).
    const Case cases[] = {
        {25579, 30, 1},  // the common start: all three at 0
        {25649, 5, 1},    {25649, 60, 2},     {25579, 110, 3}, {25640.7, 8.9, 1}, {25600, 100, 3},
        {25620, 48.5, 2}, {25579.9, 30.9, 1}, {25579, 31, 1},  // 0 from axis 3, but truncated 0 from axis 1 too: tie
    };
    for (const Case& k : cases) EXPECT_EQ(MPSAxisAtChartValue(k.X, k.Y), k.Axis) << k.X << ", " << k.Y;
    EXPECT_EQ(PointToLineDistance(-7, 50, 0, 90), 7);
    EXPECT_EQ(PointToLineDistance(0, 10, 70, 30), 9);  // 700 / 76.16 = 9.19
}

TEST(MPSChartMouse, DragsStayWithinTheirLimits) {
    TMPSChartMouse m;
    m.MouseDown(100, 100);
    m.MouseMove(TMPSDragButton::Left, 300, 100, 400, 300);  // +100: 400 -> 360
    EXPECT_EQ(m.View.Rotation, 360);
    m.MouseMove(TMPSDragButton::Left, 0, 100, 400, 300);  // -150: 210 -> 270
    EXPECT_EQ(m.View.Rotation, 270);
    m.MouseMove(TMPSDragButton::Left, 3, 97, 400, 300);  // +1 (3/2), elevation +1 past 360
    EXPECT_EQ(m.View.Rotation, 271);
    EXPECT_EQ(m.View.Elevation, 360);
    m.MouseMove(TMPSDragButton::Left, 3, 98, 400, 300);  // -1/2 truncates to 0
    EXPECT_EQ(m.View.Elevation, 360);
    m.MouseMove(TMPSDragButton::Right, 3, 400, 400, 300);  // -151
    EXPECT_EQ(m.View.Zoom, 50);
    m.MouseMove(TMPSDragButton::Right, 3, 0, 400, 300);  // +200
    EXPECT_EQ(m.View.Zoom, 150);
    m.MouseMove(TMPSDragButton::Middle, 5000, 5000, 400, 300);
    EXPECT_EQ(m.View.HorizOffset, 1200);
    EXPECT_EQ(m.View.VertOffset, 900);
    m.MouseMove(TMPSDragButton::None, 0, 0, 400, 300);  // a hover changes nothing
    EXPECT_EQ(m.View.HorizOffset, 1200);
}

TEST(MPSPointLabel, ThreeIndexesOrNothing) {
    int i = -1, j = -1, k = -1;
    EXPECT_TRUE(ParseMPSPointLabel("3,0,5", i, j, k));
    EXPECT_EQ(i, 3);
    EXPECT_EQ(j, 0);
    EXPECT_EQ(k, 5);
    for (const char* bad : {"", "3,0", "3,0,5,", "a,1,2", "1;2;3"})
        EXPECT_FALSE(ParseMPSPointLabel(bad, i, j, k)) << bad;
}

TEST_F(MPSPageTest, LeavingAsksByTheNumberOfAxesMeasured) {
    TMPSPage page = MakePage();
    page.MPSBitBtnClick();
    EXPECT_TRUE(state.Modes.MPSMode);
    EXPECT_EQ(view.Choice, 1);
    EXPECT_FALSE(view.PrintEnabled);
    // None: leaves unasked.
    page.MPSMenuButtonClick();
    EXPECT_EQ(view.MainMenu, 1);
    EXPECT_FALSE(state.Modes.MPSMode);
    // One or two: "InfoAplTrakPom", No stays.
    state.Modes.MPSMode = true;
    Fill(1, 0.001);
    view.Trace.clear();
    view.Answers = {mrNo};
    page.MPSMenuButtonClick();
    EXPECT_EQ(view.Trace, std::vector<std::string>{"ask InfoAplTrakPom"});
    EXPECT_TRUE(state.Modes.MPSMode);
    // Three unsaved: "InfoPomNieZap"; Cancel stays, Yes saves.
    Fill(0, 0.001), Fill(2, 0.001);
    run.DataSaved = false;
    view.Answers = {mrCancel};
    EXPECT_FALSE(page.QuerySaveMPS());
    view.Trace.clear();
    view.Answers = {mrYes};
    page.MPSMenuButtonClick();
    EXPECT_EQ(view.Trace, (std::vector<std::string>{"ask InfoPomNieZap", "save"}));
    EXPECT_FALSE(state.Modes.MPSMode);
}

// Menu and closing the program with three unsaved axes: the page is left
// only when the files were written now or the operator said No.
TEST_F(MPSPageTest, TheAxesStayUnlessTheirFilesWereWrittenOrTheOperatorSaidNo) {
    struct TAnswer {
        const char* name;
        TModalResult answer;
        bool writes;
        bool goesOn;
    };
    const TAnswer answers[] = {
        {"yes, written", mrYes, true, true},
        {"yes, dialog cancelled", mrYes, false, false},
        {"yes, write failed", mrYes, false, false},
        {"no", mrNo, true, true},
        {"cancel", mrCancel, true, false},
    };
    for (const bool menu : {true, false}) {
        for (const TAnswer& a : answers) {
            SCOPED_TRACE(std::string(menu ? "menu: " : "close: ") + a.name);
            TMPSPage page = MakePage();
            page.MPSBitBtnClick();
            Fill(0, 0.001), Fill(1, 0.002), Fill(2, 0.003);
            run.DataSaved = false;
            view.MainMenu = 0;
            view.Answers = {a.answer};
            saveWrites = a.writes;
            view.Trace.clear();
            const bool wentOn = menu ? (page.MPSMenuButtonClick(), view.MainMenu == 1) : page.QuerySaveMPS();
            EXPECT_EQ(wentOn, a.goesOn);
            EXPECT_EQ(view.Trace.front(), "ask InfoPomNieZap");
            if (!a.goesOn) {
                EXPECT_TRUE(state.Modes.MPSMode);
                EXPECT_EQ(view.MainMenu, 0);
                EXPECT_TRUE(run.MPSHasData(-1));
                EXPECT_FALSE(run.DataSaved);
            }
        }
    }
}

TEST_F(MPSPageTest, MeasuringAnAxisWithDataAsksFirstAndTheReturnStoresTheRun) {
    TMPSPage page = MakePage();
    page.MPSBitBtnClick();
    page.ShowMPSAxis(2);
    Fill(1, 0.001);
    view.Answers = {mrNo};
    page.MPSPomiarButtonClick();
    EXPECT_EQ(page.Axis(1).Count(), 2);
    view.Answers = {mrYes};
    page.MPSPomiarButtonClick();
    EXPECT_EQ(page.Axis(1).Count(), 0);
    EXPECT_EQ(view.Trace.back(), "readout");
    TCykl measured;
    measured.Add().Punkt.Add() = TPunktItem{0, 0.001, 0.002};
    run.DataSaved = true;
    state.Fields.DataSaved = true;
    page.StorePositioningRun(measured);
    EXPECT_EQ(page.Axis(1).Count(), 1);
    EXPECT_EQ(page.Axis(0).Count(), 0);
    EXPECT_EQ(run.MPSAxis, 1);
    // The set is unsaved; the other modes' flag is not the set's.
    EXPECT_FALSE(run.DataSaved);
    EXPECT_TRUE(state.Fields.DataSaved);
}

}  // namespace
}  // namespace qmx
