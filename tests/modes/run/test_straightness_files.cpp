// The ".dt4" file and the text export against an independent model of the
// file family written in Python (straightness_dt4.py): variants, scaling,
// line mode, rejection, and the export byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/units.h"
#include "evaluation/straightness.h"
#include "modes/run/straightness/straightness_files.h"
#include "test_util/run_command.h"

namespace qmx::test {
namespace {

namespace fs = std::filesystem;

class StraightnessFilesTest : public ::testing::Test {
protected:
    StraightnessFilesTest() {
        folder = fs::temp_directory_path() / ("qmx_dt4_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        ctx.ApplyHeader = [this](const TNaglowekPliku& h) {
            const std::string variant = header.Wariant;
            header = h;
            header.Wariant = variant;
        };
    }
    ~StraightnessFilesTest() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::string Path(const std::string& name) const { return (folder / name).string(); }
    static std::string Script() { return std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/straightness_dt4.py'"; }
    std::string PyRead(const std::string& file) const { return RunCommand(Script() + " read '" + file + "'").Out; }
    void PyWrite(const std::string& file, const std::string& variant, const std::string& points) const {
        ASSERT_EQ(RunCommand(Script() + " write '" + file + "' '" + variant + "' " + points).ExitCode, 0);
    }

    fs::path folder;
    TNaglowekPliku header;
    bool positioning3D = false;
    int angleUnit = 0;
    TMeasurementFileContext ctx{header, positioning3D, angleUnit};
    TStraightnessRun run;
};

TEST_F(StraightnessFilesTest, WrittenVariantsAndValuesReadBackByTheModel) {
    struct Case {
        uint8_t method;
        int unit;
        const char* variant;
    };
    const Case cases[] = {{smAngular, 0, "1"},   {smWollaston, 0, "2"}, {sm3D, 0, "3"},
                          {smPitchYaw, 0, "40"}, {smPitchYaw, 1, "41"}, {smPitchYaw, 2, "4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        run = {};
        run.CurrentCycles.Add().Punkt.Add() = {0, 0.0012, -0.25};
        run.CurrentCycles[0].Punkt.Add() = {12.5, 3, 0};
        run.DataSaved = false;
        const std::string file = Path(std::string("w") + c.variant + ".dt4");
        ASSERT_TRUE(SaveStraightnessFile(file, run, false, 0, c.method, c.unit, ctx));
        EXPECT_TRUE(run.DataSaved);
        EXPECT_EQ(PyRead(file), std::string(c.variant) + "\n0 1.2 -250\n12.5 3000 0\n");
        // And back: method and unit from the variant, values divided again.
        uint8_t method = 9;
        int unit = 9;
        TStraightnessRun back;
        ASSERT_EQ(LoadStraightnessFile(file, back, false, 0, ctx, method, unit), TStraightnessFileRead::Read);
        EXPECT_EQ(method, c.method);
        if (c.method == smPitchYaw) EXPECT_EQ(unit, c.unit);
        else EXPECT_EQ(unit, 9);
        EXPECT_DOUBLE_EQ(back.CurrentCycles[0].Punkt[0].Xa, 0.0012);
    }
}

TEST_F(StraightnessFilesTest, ModelWrittenFilesSetMethodUnitAndOrder) {
    const std::string file = Path("py.dt4");
    PyWrite(file, "3", "20,5,1 0,1.2,2 10,-3,4");
    uint8_t method = smAngular;
    int unit = 0;
    run.CurrentCycles.Add().Punkt.Add() = {99, 9, 9};
    run.DataSaved = false;
    ASSERT_EQ(LoadStraightnessFile(file, run, false, 4, ctx, method, unit), TStraightnessFileRead::Read);
    EXPECT_EQ(method, sm3D);  // the horizontal chart is the 3D method's
    ASSERT_EQ(run.CurrentCycles.Count(), 1);
    const TPunkt& sorted = run.CurrentCycles[0].Punkt;
    ASSERT_EQ(sorted.Count(), 3);
    EXPECT_EQ(sorted[0].Dystans, 0);
    EXPECT_DOUBLE_EQ(sorted[0].Xa, 0.0012);
    EXPECT_DOUBLE_EQ(sorted[0].Xr, 0.002);
    EXPECT_EQ(run.StraightnessRawCycles[0].Punkt[0].Dystans, 20);  // file order
    EXPECT_TRUE(run.DataSaved);
    EXPECT_EQ(header.TypMaszyny, "Mill");

    for (const auto& [variant, wantMethod, wantUnit] : std::vector<std::tuple<std::string, int, int>>{
             {"40", 3, 0}, {"41", 3, 1}, {"4x", 3, 1}, {"1", 0, 7}, {"2", 1, 7}, {"9", 2, 7}}) {
        PyWrite(file, variant, "0,0,0");
        method = sm3D;
        unit = 7;
        ASSERT_EQ(LoadStraightnessFile(file, run, false, 0, ctx, method, unit), TStraightnessFileRead::Read);
        EXPECT_EQ(method, wantMethod) << variant;
        EXPECT_EQ(unit, wantUnit) << variant;
    }
}

// Points files of another kind share the straightness layout: a variant
// naming a dynamic rate, an FFT or positioning run ("0") or a rotary run is
// refused, in either mode, and changes nothing.
TEST_F(StraightnessFilesTest, APointsFileOfAnotherKindIsRefused) {
    const std::string file = Path("other.dt4");
    for (const char* variant : {"0", "1000", "501", "00", "12"}) {
        for (const bool lineMode : {false, true}) {
            SCOPED_TRACE(std::string(variant) + (lineMode ? " into a line" : ""));
            PyWrite(file, variant, "0,1,2 10,3,4");
            run.CurrentCycles.Clear();
            run.CurrentCycles.Add().Punkt.Add() = {99, 9, 9};
            header.TypMaszyny = "Kept";
            uint8_t method = sm3D;
            int unit = 1;
            EXPECT_EQ(LoadStraightnessFile(file, run, lineMode, 0, ctx, method, unit),
                      TStraightnessFileRead::Refused);
            EXPECT_EQ(header.TypMaszyny, "Kept");
            ASSERT_EQ(run.CurrentCycles.Count(), 1);
            EXPECT_EQ(run.CurrentCycles[0].Punkt[0].Dystans, 99);
            EXPECT_EQ(method, sm3D);
        }
    }
}

// A degrees file carries only "4": the writer leaves the next byte zero, so
// it must read back as degrees, not µrad.
TEST(StraightnessVariant, FourAloneIsDegrees) {
    uint8_t method = 0;
    int unit = 0;
    ApplyStraightnessVariant("4", method, unit);
    EXPECT_EQ(method, smPitchYaw);
    EXPECT_EQ(unit, 2);
    ApplyStraightnessVariant("", method, unit);
    EXPECT_EQ(method, smPitchYaw);
}

// A line file read into a flatness-family run replaces that line only and
// is not the run's file: the run keeps its method and angle unit, and holds
// what no file of its own holds (unsaved, also when it was saved before). A
// file of an earlier version naming no method is taken as the run's line. A
// line written alone carries the run's method but leaves the run's header
// and saved state as they were.
TEST_F(StraightnessFilesTest, LineModeTakesALineIntoTheRunAndWritesItAsACopy) {
    struct Case {
        const char* variant;  // of the line file read
        bool savedBefore;
    };
    for (const Case& c : {Case{"1", true}, Case{"1", false}, Case{"", true}}) {
        SCOPED_TRACE(std::string(c.variant) + (c.savedBefore ? ", saved before" : ", unsaved before"));
        run = {};
        for (int i = 0; i < 3; ++i) run.CurrentCycles.Add().Punkt.Add() = {1.0 * i, 0, 0};
        run.DataSaved = c.savedBefore;
        const std::string file = Path("line.dt4");
        PyWrite(file, c.variant, "5,2,7 0,1,3");
        uint8_t method = smAngular;
        int unit = 0;
        ASSERT_EQ(LoadStraightnessFile(file, run, true, 1, ctx, method, unit), TStraightnessFileRead::Read);
        EXPECT_EQ(method, smAngular);
        EXPECT_EQ(unit, 0);
        EXPECT_FALSE(run.DataSaved);
        ASSERT_EQ(run.CurrentCycles.Count(), 3);
        EXPECT_EQ(run.CurrentCycles[0].Punkt.Count(), 1);
        ASSERT_EQ(run.CurrentCycles[1].Punkt.Count(), 2);
        EXPECT_EQ(run.CurrentCycles[1].Punkt[0].Dystans, 0);  // sorted
        EXPECT_DOUBLE_EQ(run.CurrentCycles[1].Punkt[1].Xa, 0.002);
        EXPECT_EQ(run.CurrentCycles[2].Punkt[0].Dystans, 2);

        // Written alone: the line, by the run's method; the run as it was.
        run.DataSaved = c.savedBefore;
        header.Wariant = "0";
        const std::string copy = Path("copy.dt4");
        ASSERT_TRUE(SaveStraightnessFile(copy, run, true, 1, smAngular, 0, ctx));
        EXPECT_EQ(PyRead(copy), "1\n0 1 3\n5 2 7\n");
        EXPECT_EQ(run.DataSaved, c.savedBefore);
        EXPECT_EQ(header.Wariant, "0");
    }
}

// A line taken from a file into a flatness-family run: while the run holds
// a line (another, or the one replaced) its header (date, operator, machine,
// conditions, variant) stays the run's; a run without any takes the file's
// header texts, as reading the whole file does, but keeps its variant.
TEST_F(StraightnessFilesTest, ALineTakenIntoARunHoldingLinesLeavesTheRunsHeader) {
    struct Case {
        const char* name;
        std::vector<int> held;  // lines holding points before
        int into;
        bool takesFile;
    } const cases[] = {
        {"another line held", {0}, 1, false},
        {"the line replaced held", {1}, 1, false},
        {"lines held around", {0, 2}, 1, false},
        {"an empty run", {}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run = {};
        for (int i = 0; i < 3; ++i) run.CurrentCycles.Add();
        for (const int i : c.held) run.CurrentCycles[i].Punkt.Add() = {0, 0.001, 0};
        header = {};
        header.Wariant = "2F";
        header.TypMaszyny = "Lathe";
        header.Operator = "Kowalski";
        header.DataPomiaru = "2026-12-17 05:00";
        header.TemperaturaPowietrza = "21.30 \u00B0C";
        const TNaglowekPliku before = header;
        const std::string file = Path("line.dt4");
        PyWrite(file, "2", "5,2,7 0,1,3");
        uint8_t method = smWollaston;
        int unit = 0;
        ASSERT_EQ(LoadStraightnessFile(file, run, true, c.into, ctx, method, unit), TStraightnessFileRead::Read);
        EXPECT_EQ(run.CurrentCycles[c.into].Punkt.Count(), 2);
        EXPECT_EQ(method, smWollaston);
        EXPECT_EQ(header.Wariant, "2F");
        if (c.takesFile) {
            EXPECT_EQ(header.TypMaszyny, "Mill");
            EXPECT_EQ(header.Operator, "Nowak");
            EXPECT_EQ(header.DataPomiaru, "2024-03-05");
            EXPECT_EQ(header.TemperaturaPowietrza, "20.0");
        } else {
            EXPECT_EQ(header, before);
        }
    }
}

TEST_F(StraightnessFilesTest, APitchYawFileIsNoLineOfAFlatnessFamilyRun) {
    // Angles in any of the three units are refused as a line; the run, its
    // saved state and the header stay as they were.
    for (const char* variant : {"40", "41", "4"}) {
        SCOPED_TRACE(variant);
        run = {};
        for (int i = 0; i < 2; ++i) run.CurrentCycles.Add().Punkt.Add() = {1.0 * i, 0.004, 0};
        run.DataSaved = true;
        header.Wariant = "1";
        const std::string file = Path("angles.dt4");
        PyWrite(file, variant, "5,2,7 0,1,3");
        uint8_t method = smAngular;
        int unit = 0;
        EXPECT_EQ(LoadStraightnessFile(file, run, true, 1, ctx, method, unit), TStraightnessFileRead::AnglesIntoLine);
        EXPECT_EQ(method, smAngular);
        EXPECT_EQ(unit, 0);
        EXPECT_TRUE(run.DataSaved);
        EXPECT_EQ(header.Wariant, "1");
        ASSERT_EQ(run.CurrentCycles[1].Punkt.Count(), 1);
        EXPECT_DOUBLE_EQ(run.CurrentCycles[1].Punkt[0].Xa, 0.004);
        // A run of its own takes the file with its method.
        EXPECT_EQ(LoadStraightnessFile(file, run, false, 0, ctx, method, unit), TStraightnessFileRead::Read);
        EXPECT_EQ(method, smPitchYaw);
    }
}

// A line keeps the optics it was measured with: a flatness-family run takes
// only lines of its own method. An angular or Wollaston file never measured
// the horizontal component a 3D run evaluates, and a line of another method
// would be saved under the run's (one variant for all its lines). Refused,
// the run, its saved state and its header stay; the method given back is
// the file's, for the message.
TEST_F(StraightnessFilesTest, ALineOfOtherOpticsIsNoLineOfTheRun) {
    struct Case {
        const char* variant;  // of the line file
        uint8_t runMethod;    // the map's angular, parallelism's or squareness's
        uint8_t fileMethod;
    };
    const Case cases[] = {
        {"1", smAngular, smAngular},     {"2", smAngular, smWollaston}, {"3", smAngular, sm3D},
        {"1", smWollaston, smAngular},   {"2", smWollaston, smWollaston}, {"3", smWollaston, sm3D},
        {"1", sm3D, smAngular},          {"2", sm3D, smWollaston},      {"3", sm3D, sm3D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("file ") + c.variant + " into a run of method " + std::to_string(c.runMethod));
        run = {};
        for (int i = 0; i < 2; ++i) run.CurrentCycles.Add().Punkt.Add() = {1.0 * i, 0.004, 0.006};
        run.DataSaved = true;
        header = {};
        header.Wariant = StraightnessVariant(c.runMethod, 0) + "F";
        header.TypMaszyny = "Kept";
        const TNaglowekPliku before = header;
        const std::string file = Path("optics.dt4");
        PyWrite(file, c.variant, "0,1,0 10,3,0");
        uint8_t method = c.runMethod;
        int unit = 0;
        const TStraightnessFileRead read = LoadStraightnessFile(file, run, true, 1, ctx, method, unit);
        EXPECT_EQ(method, c.fileMethod);
        if (c.fileMethod == c.runMethod) {
            EXPECT_EQ(read, TStraightnessFileRead::Read);
            ASSERT_EQ(run.CurrentCycles[1].Punkt.Count(), 2);
            EXPECT_DOUBLE_EQ(run.CurrentCycles[1].Punkt[1].Xa, 0.003);
            continue;
        }
        EXPECT_EQ(read, TStraightnessFileRead::OtherOptics);
        EXPECT_TRUE(run.DataSaved);
        EXPECT_EQ(header, before);
        ASSERT_EQ(run.CurrentCycles[1].Punkt.Count(), 1);
        EXPECT_DOUBLE_EQ(run.CurrentCycles[1].Punkt[0].Xr, 0.006);
    }
}

TEST_F(StraightnessFilesTest, RejectedFileLeavesTheRun) {
    const std::string file = Path("bad.dt4");
    std::ofstream(file) << "not a measurement";
    run.CurrentCycles.Add().Punkt.Add() = {1, 2, 3};
    run.DataSaved = false;
    uint8_t method = 1;
    int unit = 0;
    EXPECT_EQ(LoadStraightnessFile(file, run, false, 0, ctx, method, unit), TStraightnessFileRead::Refused);
    EXPECT_EQ(run.CurrentCycles[0].Punkt.Count(), 1);
    EXPECT_FALSE(run.DataSaved);
    EXPECT_EQ(method, 1);
    EXPECT_FALSE(SaveStraightnessFile(Path("no/such/dir/x.dt4"), run, false, 0, 1, 0, ctx));
    EXPECT_FALSE(run.DataSaved);
}

// ---- export -----------------------------------------------------------------------------

std::string Slurp(const std::string& file) {
    std::ifstream f(file, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST_F(StraightnessFilesTest, ExportEqualsTheModelByteForByte) {
    header.TypMaszyny = "Mill";
    header.NumerSeryjny = "S-1";
    header.Operator = "Nowak";
    header.Firma = "Firma";
    header.DataPomiaru = "2024-03-05";
    header.Os = "X";
    header.TemperaturaPowietrza = "20.0";
    header.TemperaturaMaterialu = "20.1";
    header.Wilgotnosc = "45";
    header.Cisnienie = "1013";
    header.TemperaturaOdniesienia = "20";
    header.Informacje = {"first note", "", "third note", "", ""};
    const std::map<std::string, std::string, std::less<>> texts = {{"InfoNazwMasz", "Machine"},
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
                                                                   {"InfoNr", "No."},
                                                                   {"InfoDyst", "Distance"}};
    TPunkt points;
    points.Add() = {0, 0.0012, 0};
    points.Add() = {10, -0.0005, 0};
    points.Add() = {20.5, 0, 0.003};
    TUnitSettings units;
    const auto lines = StraightnessExportLines(
        header, points, units, [&](std::string_view k) { return texts.find(k)->second; }, TFormatSettings::Invariant());
    EXPECT_EQ(lines.size(), 12u + 2u + 1u + 3u);
    const std::string ours = Path("ours.txt"), model = Path("model.txt");
    ASSERT_TRUE(WriteStraightnessExport(ours, StraightnessExportBytes(lines)));
    ASSERT_EQ(RunCommand(Script() + " export '" + model + "' 0.0000,1.2,0.0 10.0000,-0.5,0.0 20.5000,0.0,3.0").ExitCode,
              0);
    EXPECT_EQ(Slurp(ours), Slurp(model));
    EXPECT_FALSE(WriteStraightnessExport(Path("no/such/dir/x.txt"), "x"));
}

// "μrad" has no place in the single-byte code page: the export writes the
// micro sign instead of "?rad".
TEST(StraightnessExport, MicroRadiansKeepTheirSign) {
    const std::string bytes = StraightnessExportBytes({"Hv [\u03BCrad]", "\u00B5m"});
    EXPECT_EQ(bytes, "Hv [\xB5rad]\r\n\xB5m\r\n");
}

}  // namespace
}  // namespace qmx::test
