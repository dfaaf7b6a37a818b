// The flatness-family files and export against an independent model written
// in Python (flatness_files.py): trailer, scaling, old layout, padding, the
// method and counts a file sets, and the export byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/main_pages.h"
#include "core/units.h"
#include "evaluation/flatness_map.h"
#include "modes/run/flatness/flatness_files.h"
#include "test_util/run_command.h"

namespace qmx::test {
namespace {

namespace fs = std::filesystem;

class FlatnessFilesTest : public ::testing::Test {
protected:
    FlatnessFilesTest() {
        folder = fs::temp_directory_path() / ("qmx_dt5_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        ctx.ApplyHeader = [this](const TNaglowekPliku& h) { header = h; };
        ctx.ProgramMode = pgFlatness;
    }
    ~FlatnessFilesTest() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::string Path(const std::string& name) const { return (folder / name).string(); }
    static std::string Script() { return std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/flatness_files.py'"; }
    std::string PyRead(const std::string& file) const { return RunCommand(Script() + " read '" + file + "'").Out; }
    void Py(const std::string& args) const { ASSERT_EQ(RunCommand(Script() + " " + args).ExitCode, 0) << args; }

    fs::path folder;
    TNaglowekPliku header;
    bool positioning3D = false;
    int angleUnit = 0;
    TMeasurementFileContext ctx{header, positioning3D, angleUnit};
    TFlatnessRun run;
    int recorded = -2;  // the lines' method a file records
};

TEST_F(FlatnessFilesTest, GridRoundTripKeepsMethodCountsAndMicrometres) {
    for (int i = 0; i < 9; ++i) run.Lines.CurrentCycles.Add();
    run.Lines.CurrentCycles[0].Punkt.Add() = {0, 0.0012345, -0.002};
    run.Lines.CurrentCycles[0].Punkt.Add() = {50, -0.25, 0};
    run.Lines.CurrentCycles[8].Punkt.Add() = {10, 0.5, 0.125};
    run.SetSaved(false);
    const std::string file = Path("grid.dt5");
    ASSERT_TRUE(SaveFlatnessFile(file, run, {1, 4, 5}, 0, ctx));
    EXPECT_TRUE(run.Saved());
    EXPECT_EQ(PyRead(file),
              "methode: 1; axis number (h/v): 4 / 5\n9\n0 0.0 1.2345 -2.0\n0 50.0 -250.0 0.0\n"
              "8 10.0 500.0 125.0\n");

    TFlatnessRun back;
    TFlatnessLayout layout;
    ASSERT_TRUE(LoadFlatnessFile(file, back, ctx, layout, recorded));
    EXPECT_EQ(layout, (TFlatnessLayout{1, 4, 5}));
    EXPECT_TRUE(back.Saved());
    ASSERT_EQ(back.Lines.CurrentCycles.Count(), kFlatnessLineCount);
    EXPECT_DOUBLE_EQ(back.Lines.CurrentCycles[0].Punkt[0].Xa, 0.0012345);
    EXPECT_DOUBLE_EQ(back.Lines.CurrentCycles[8].Punkt[0].Xr, 0.125);
}

// A map read from its file and saved again, nothing changed, is the file it
// was read from byte for byte: the values a read gives back in millimetres
// are written as the micrometres they were read as.
TEST_F(FlatnessFilesTest, AMapReadAndSavedAgainIsTheSameFile) {
    std::string points;
    for (int line = 0; line < 8; ++line)
        for (int i = 0; i < 5; ++i)
            points += " " + std::to_string(line) + ":" + std::to_string(75 * i) + "," +
                std::to_string(0.1 * i + 0.01 * line) + "," + std::to_string(-0.03 * i);
    const std::string model = Path("model.dt5");
    Py("write '" + model + "' 'methode: 1; axis number (h/v): 4 / 4'" + points);
    const auto bytes = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    TFlatnessLayout layout;
    ASSERT_TRUE(LoadFlatnessFile(model, run, ctx, layout, recorded));
    const std::string first = Path("first.dt5"), second = Path("second.dt5");
    ASSERT_TRUE(SaveFlatnessFile(first, run, layout, 0, ctx));
    for (const std::string& read : {first, second}) {
        TFlatnessRun back;
        ASSERT_TRUE(LoadFlatnessFile(read, back, ctx, layout, recorded));
        ASSERT_TRUE(SaveFlatnessFile(second, back, layout, 0, ctx));
        EXPECT_EQ(bytes(second), bytes(first)) << "saved again from " << read;
    }
}

// The header's variant records the optics the lines were measured with, in
// a file the family's older readers (the model) read as before; the
// program's own header is left as it was. Files of the family's layout
// written by earlier versions carry whatever variant the header held, which
// records nothing: no straightness file's or positioning file's variant is
// taken for the lines' optics.
TEST_F(FlatnessFilesTest, TheFileRecordsTheOpticsOfItsLines) {
    run.Lines.CurrentCycles.Add().Punkt.Add() = {0, 0.001, 0.002};
    struct Written {
        uint8_t method;
        const char* variant;
    } const written[] = {{0, "1F"}, {1, "2F"}, {2, "3F"}};
    for (const Written& w : written) {
        SCOPED_TRACE(w.variant);
        header.Wariant = "40";
        header.TypMaszyny = "Mill";
        const std::string file = Path("lines.dt6");
        ASSERT_TRUE(SaveFlatnessFile(file, run, {0, 3, 3}, w.method, ctx));
        EXPECT_EQ(header.Wariant, "40");
        EXPECT_EQ(RunCommand(Script() + " variant '" + file + "'").Out, std::string(w.variant) + "\n");
        EXPECT_EQ(PyRead(file), "methode: 0; axis number (h/v): 3 / 3\n1\n0 0.0 1.0 2.0\n");
        TFlatnessRun back;
        TFlatnessLayout layout;
        recorded = -2;
        header = {};
        ASSERT_TRUE(LoadFlatnessFile(file, back, ctx, layout, recorded));
        EXPECT_EQ(recorded, w.method);
        EXPECT_EQ(header.TypMaszyny, "Mill");
    }
    struct Read {
        const char* variant;
        int method;
    } const read[] = {{"1F", 0}, {"2F", 1}, {"3F", 2}, {"", -1},   {"0", -1},   {"1", -1},  {"2", -1},  {"3", -1},
                      {"40", -1}, {"12", -1}, {"2000", -1}, {"4F", -1}, {"2F1", -1}, {"F", -1}, {"2f", -1}};
    for (const Read& r : read) {
        SCOPED_TRACE(std::string("variant '") + r.variant + "'");
        const std::string file = Path("model.dt8");
        Py("writevariant '" + file + "' '" + r.variant + "' 'methode: 0; axis number (h/v): 3 / 3' 0:0,1,1 1:5,2,2");
        TFlatnessLayout layout;
        recorded = -2;
        ASSERT_TRUE(LoadFlatnessFile(file, run, ctx, layout, recorded));
        EXPECT_EQ(recorded, r.method);
        EXPECT_EQ(run.Lines.CurrentCycles[1].Punkt.Count(), 1);
    }
    // The old layout has no variant of its own.
    const std::string old = Path("old.dt5");
    Py("writeold '" + old + "' 0 3 3 0:0,1000,0");
    TFlatnessLayout layout;
    recorded = -2;
    ASSERT_TRUE(LoadFlatnessFile(old, run, ctx, layout, recorded));
    EXPECT_EQ(recorded, -1);
}

// A file written elsewhere: the lines are sorted by position with the file's
// order kept as the raw lines; the trailer's method and counts are made valid.
TEST_F(FlatnessFilesTest, TrailerValuesOutsideTheirRangesReadAsDefaults) {
    struct Case {
        const char* trailer;
        TFlatnessLayout layout;
    } const cases[] = {
        {"methode: 1; axis number (h/v): 2 / 9", {1, 3, 3}},
        {"methode: 0; axis number (h/v): 8 / 3", {0, 8, 3}},
        {"methode: 2; axis number (h/v): 5 / 6", {0, 5, 6}},
        {"methode: 1 ; axis number (h/v):  4/5 ", {1, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trailer);
        const std::string file = Path("py.dt8");
        Py("write '" + file + "' '" + c.trailer + "' 0:20,5,1 0:0,1.2,2 1:10,-3,4");
        TFlatnessLayout layout{7, 7, 7};
        ASSERT_TRUE(LoadFlatnessFile(file, run, ctx, layout, recorded));
        EXPECT_EQ(layout, c.layout);
        const TPunkt& sorted = run.Lines.CurrentCycles[0].Punkt;
        ASSERT_EQ(sorted.Count(), 2);
        EXPECT_EQ(sorted[0].Dystans, 0);
        EXPECT_DOUBLE_EQ(sorted[0].Xa, 0.0012);
        EXPECT_EQ(run.Lines.StraightnessRawCycles[0].Punkt[0].Dystans, 20);
        EXPECT_EQ(header.TypMaszyny, "Plate");
    }
}

// The trailer alone tells where each line lies on the plate: a file cut
// anywhere in its 256 bytes, one without a trailer and one whose trailer does
// not give the method and both counts are refused, and the run, the layout and
// the header stay as they were.
TEST_F(FlatnessFilesTest, FilesWithoutAWholeReadableTrailerAreRefused) {
    const std::string good = Path("good.dt5");
    Py("write '" + good + "' 'methode: 1; axis number (h/v): 3 / 3' 0:0,1,1 4:10,2,2");
    struct Case {
        std::string name;
        std::string trailer;
        std::uintmax_t kept;  // bytes of the trailer kept
    };
    std::vector<Case> cases;
    for (const std::uintmax_t kept : {0, 1, 20, 37, 38, 100, 101, 102, 200, 255})
        cases.push_back(
            {"cut after " + std::to_string(kept) + " trailer bytes", "methode: 1; axis number (h/v): 3 / 3", kept});
    for (const char* text : {"methode: x; axis number (h/v): 5 / 6", "methode: 1; axis number (h/v): 5 /",
                             "methode: 1; axis number (h/v): 5 6", "something else", ""})
        cases.push_back({std::string("trailer '") + text + "'", text, 256});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFlatnessLayout goodLayout;
        ASSERT_TRUE(LoadFlatnessFile(good, run, ctx, goodLayout, recorded));
        run.Lines.CurrentCycles[0].Punkt[0].Xa = 0.5;
        run.SetSaved(false);
        header.TypMaszyny = "Kept";
        const std::string file = Path("damaged.dt5");
        Py("write '" + file + "' '" + c.trailer + "' 0:0,7,7 1:10,8,8");
        fs::resize_file(file, fs::file_size(file) - 256 + c.kept);
        TFlatnessLayout layout{1, 6, 7};
        EXPECT_FALSE(LoadFlatnessFile(file, run, ctx, layout, recorded));
        EXPECT_EQ(layout, (TFlatnessLayout{1, 6, 7}));
        EXPECT_EQ(header.TypMaszyny, "Kept");
        EXPECT_FALSE(run.Saved());
        EXPECT_EQ(run.Lines.CurrentCycles[0].Punkt[0].Xa, 0.5);
        EXPECT_EQ(run.Lines.CurrentCycles[4].Punkt.Count(), 1);
        EXPECT_EQ(run.Lines.CurrentCycles[1].Punkt.Count(), 0);
    }
}

// The trailer ends a file of the family, as the cycles end a positioning
// file: a map, squareness or parallelism file with bytes after it is refused
// (one byte or a whole further record), and the run stays as it was.
TEST_F(FlatnessFilesTest, BytesAfterTheTrailerAreRefused) {
    const std::string good = Path("whole.dt5");
    Py("write '" + good + "' 'methode: 1; axis number (h/v): 3 / 3' 0:0,1,1 4:10,2,2");
    TFlatnessLayout layout;
    ASSERT_TRUE(LoadFlatnessFile(good, run, ctx, layout, recorded));
    std::ifstream in(good, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string& extra : {std::string(1, '\0'), std::string("more"), std::string(256, 'x')}) {
        SCOPED_TRACE(std::to_string(extra.size()) + " bytes after the trailer");
        run.Lines.CurrentCycles[0].Punkt[0].Xa = 0.5;
        run.SetSaved(false);
        const std::string file = Path("longer.dt5");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << whole << extra;
        TFlatnessLayout kept{0, 6, 7};
        EXPECT_FALSE(LoadFlatnessFile(file, run, ctx, kept, recorded));
        EXPECT_EQ(kept, (TFlatnessLayout{0, 6, 7}));
        EXPECT_FALSE(run.Saved());
        EXPECT_EQ(run.Lines.CurrentCycles[0].Punkt[0].Xa, 0.5);
    }
}

// Lines after the older header end the file, without a trailer: they are
// taken with the default method and counts.
TEST_F(FlatnessFilesTest, LinesAfterTheOlderHeaderTakeTheDefaultLayout) {
    const std::string file = Path("oldcycles.dt5");
    Py("writeoldcycles '" + file + "' 0:0,1000,0 2:5,2,3");
    TFlatnessLayout layout{1, 6, 7};
    ASSERT_TRUE(LoadFlatnessFile(file, run, ctx, layout, recorded));
    EXPECT_EQ(layout, (TFlatnessLayout{0, 3, 3}));
    EXPECT_DOUBLE_EQ(run.Lines.CurrentCycles[0].Punkt[0].Xa, 1);
    EXPECT_DOUBLE_EQ(run.Lines.CurrentCycles[2].Punkt[0].Xr, 0.003);
    EXPECT_EQ(header.TypMaszyny, "Old plate");
}

// Two lines in the file: the run still offers sixteen, so measuring any line
// the page shows finds its cycle.
TEST_F(FlatnessFilesTest, ShortFilesArePaddedToSixteenLines) {
    const std::string file = Path("short.dt6");
    Py("write '" + file + "' 'methode: 0; axis number (h/v): 3 / 3' 0:0,1,1 1:0,2,2");
    TFlatnessLayout layout;
    ASSERT_TRUE(LoadFlatnessFile(file, run, ctx, layout, recorded));
    for (const TCykl* c : {&run.Lines.CurrentCycles, &run.Lines.StraightnessRawCycles, &run.Lines.StraightnessCycles})
        EXPECT_EQ(c->Count(), kFlatnessLineCount);
    EXPECT_EQ(run.Lines.CurrentCycles[1].Punkt.Count(), 1);
    EXPECT_EQ(run.Lines.CurrentCycles[15].Punkt.Count(), 0);
}

TEST_F(FlatnessFilesTest, OldLayoutReadsAndRubbishIsRejected) {
    const std::string file = Path("old.dt5");
    Py("writeold '" + file + "' 1 4 5 0:0,1000,0 0:100,-500,0 3:5,2,3");
    TFlatnessLayout layout;
    ASSERT_TRUE(LoadFlatnessFile(file, run, ctx, layout, recorded));
    EXPECT_EQ(layout, (TFlatnessLayout{1, 4, 5}));
    EXPECT_DOUBLE_EQ(run.Lines.CurrentCycles[0].Punkt[1].Xa, -0.5);
    EXPECT_DOUBLE_EQ(run.Lines.CurrentCycles[3].Punkt[0].Xr, 0.003);
    EXPECT_EQ(run.Lines.CurrentCycles.Count(), kFlatnessLineCount);

    // Neither layout: the run and the layout stay.
    const std::string bad = Path("bad.dt5");
    std::ofstream(bad, std::ios::binary) << "not a measurement";
    run.SetSaved(false);
    layout = {1, 6, 7};
    EXPECT_FALSE(LoadFlatnessFile(bad, run, ctx, layout, recorded));
    EXPECT_EQ(layout, (TFlatnessLayout{1, 6, 7}));
    EXPECT_FALSE(run.Saved());
    EXPECT_DOUBLE_EQ(run.Lines.CurrentCycles[0].Punkt[1].Xa, -0.5);
}

std::string Slurp(const std::string& file) {
    std::ifstream f(file, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Every measured value of every line, under the settings of the run
// exported: a map's layout and counts; for parallelism and squareness the
// optics they were measured by (not the map's grid settings); the
// horizontal deviations of every line of the 3D optics, in a map too. The
// lines of the layout go out, and any further line that holds points.
TEST_F(FlatnessFilesTest, ExportEqualsTheModelByteForByte) {
    header.TypMaszyny = "Plate";
    header.Operator = "Nowak";
    header.DataPomiaru = "2024-03-05";
    header.Informacje = {"", "one note", "", "", ""};
    const std::map<std::string, std::string, std::less<>> texts = {{"InfoMetPom", "Method"},
                                                                   {"InfoSiat", "Grid"},
                                                                   {"InfoKoper", "Envelope"},
                                                                   {"InfoWoll", "Wollaston"},
                                                                   {"Info3D", "3D optics"},
                                                                   {"InfoLiczOsPoz", "Horizontal lines"},
                                                                   {"InfoLiczOsPion", "Vertical lines"},
                                                                   {"InfoNazwMasz", "Machine"},
                                                                   {"InfoNrSer", "Serial no."},
                                                                   {"InfoOper", "Operator"},
                                                                   {"InfoFirm", "Company"},
                                                                   {"InfoDataPom", "Date"},
                                                                   {"InfoOs", "Axis"},
                                                                   {"InfoTempPow", "Air temperature"},
                                                                   {"InfoTempMat", "Material temperature"},
                                                                   {"InfoWilg", "Humidity"},
                                                                   {"InfoCis", "Pressure"},
                                                                   {"InfoTempRef", "Reference temperature"},
                                                                   {"InfoUwag", "Notes"},
                                                                   {"InfoNrCykl", "Cycle"},
                                                                   {"InfoNr", "No."},
                                                                   {"InfoDyst", "Distance"}};
    // The run's sixteen lines, as the page holds them.
    auto lines = [](std::initializer_list<std::pair<int, TPunktItem>> points) {
        TCykl c;
        for (int i = 0; i < kFlatnessLineCount; ++i) c.Add();
        for (const auto& [line, p] : points) c[line].Punkt.Add() = p;
        return c;
    };
    // Angular lines: no horizontal deviation.
    const TCykl map = lines({{0, {0, 0.0012, 0}}, {0, {10, -0.0005, 0}}, {0, {20.5, 0, 0}}, {2, {5, 0.002, 0}}});
    const std::string mapArgs = "0:0.0000,1.2 0:10.0000,-0.5 0:20.5000,0.0 2:5.0000,2.0";
    const TCykl beyond = lines({{0, {0, 0.0012, 0}}, {9, {5, 0.002, 0}}});
    const TCykl two = lines({{0, {0, 0.0012, 0.0031}}, {0, {10, -0.0005, -0.0042}}, {1, {5, 0.002, 0.0007}}});
    // Lines 2 and 5 taken from files of the 3D optics (line 2 horizontally
    // at 0 where it starts), the others measured by the map's optics.
    const TCykl map3D = lines({{0, {0, 0.0012, 0}},
                               {0, {10, -0.0005, 0}},
                               {2, {0, 0.002, 0}},
                               {2, {10, 0.0011, -0.0036}},
                               {2, {20, 0.0004, 0.0021}},
                               {5, {0, -0.0007, 0.0052}}});
    const std::string map3DArgs =
        "0:0.0000,1.2,0.0 0:10.0000,-0.5,0.0 2:0.0000,2.0,0.0 2:10.0000,1.1,-3.6 2:20.0000,0.4,2.1 "
        "5:0.0000,-0.7,5.2";
    // Wollaston optics measure no horizontal deviation.
    const TCykl wollaston = lines({{0, {0, 0.0012, 0}}, {0, {10, -0.0005, 0}}, {1, {5, 0.002, 0}}});
    // A Wollaston run whose second line came from a 3D file.
    const TCykl twoTaken = lines({{0, {0, 0.0012, 0}}, {0, {10, -0.0005, 0}}, {1, {5, 0.002, 0.0007}}});
    const TUnitSettings units;
    const auto text = [&](std::string_view k) { return texts.find(k)->second; };
    struct Case {
        const char* name;
        const TCykl& lines;
        TFlatnessExportSettings settings;
        std::string args;
    } const cases[] = {
        // Line 1 (empty) lies between the others: its columns hold "--".
        {"grid map", map, {{1, 4, 5}, 0, 0}, "1 4 5 " + mapArgs},
        {"envelope map", map, {{0, 4, 5}, 0, 0}, "0 4 5 " + mapArgs},
        {"envelope map, a line beyond the layout", beyond, {{0, 3, 3}, 0, 0}, "0 3 3 0:0.0000,1.2 9:5.0000,2.0"},
        // The grid set in the configuration heads neither.
        {"parallelism, Wollaston", wollaston, {{1, 4, 5}, 1, 1}, "wollaston 4 5 0:0.0000,1.2 0:10.0000,-0.5 1:5.0000,2.0"},
        {"squareness, 3D optics", two, {{1, 4, 5}, 2, 2},
         "3d 4 5 0:0.0000,1.2,3.1 0:10.0000,-0.5,-4.2 1:5.0000,2.0,0.7"},
        // The horizontal deviations of every line holding them, on every page.
        {"grid map with 3D lines", map3D, {{1, 3, 3}, 0, 0}, "1 3 3 " + map3DArgs},
        {"envelope map with 3D lines", map3D, {{0, 3, 3}, 0, 0}, "0 3 3 " + map3DArgs},
        {"parallelism, Wollaston, a 3D line taken in", twoTaken, {{0, 3, 3}, 1, 1},
         "wollaston 3 3 0:0.0000,1.2,0.0 0:10.0000,-0.5,0.0 1:5.0000,2.0,0.7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string ours = Path("ours.txt"), model = Path("model.txt");
        ASSERT_TRUE(WriteFlatnessExport(
            ours, FlatnessExportLines(header, c.lines, c.settings, units, text, TFormatSettings::Invariant())));
        Py("export '" + model + "' " + c.args);
        EXPECT_EQ(Slurp(ours), Slurp(model));
    }
    EXPECT_FALSE(WriteFlatnessExport(Path("no/such/dir/x.txt"), {"x"}));
}

}  // namespace
}  // namespace qmx::test
