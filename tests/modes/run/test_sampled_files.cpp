// The FFT and dynamic files against an independent writer and reader of the
// point-file layout (sampled_files.py, Python struct), and the text exports
// byte for byte against the lines the same script writes from the pages'
// descriptions.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "modes/run/common/sampled_run_files.h"
#include "test_util/run_command.h"

namespace qmx::test {
namespace {

namespace fs = std::filesystem;

std::string Num(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

std::string PointsJson(const std::vector<TPunktItem>& points) {
    std::string s = "[";
    for (size_t i = 0; i < points.size(); ++i) {
        if (i) s += ",";
        s += "[" + Num(points[i].Dystans) + "," + Num(points[i].Xa) + "," + Num(points[i].Xr) + "]";
    }
    return s + "]";
}

std::string Oracle(const std::string& request) {
    const TCommandResult r =
        RunCommandWithInput(std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/sampled_files.py'", request);
    EXPECT_EQ(r.ExitCode, 0) << r.Out;
    return r.Out;
}

std::string Bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct TOracleFile {
    std::string Variant, Machine;
    long Size = 0;
    std::vector<TPunktItem> Points;
};

TOracleFile OracleRead(const fs::path& file) {
    std::istringstream in(Oracle(R"({"op": "read", "file": ")" + file.string() + "\"}"));
    TOracleFile f;
    std::getline(in, f.Variant);
    std::getline(in, f.Machine);
    in >> f.Size;
    TPunktItem p;
    while (in >> p.Dystans >> p.Xa >> p.Xr) f.Points.push_back(p);
    return f;
}

void OracleWrite(const fs::path& file, const std::string& variant, const std::string& machine,
                 const std::vector<TPunktItem>& points) {
    Oracle(R"({"op": "write", "file": ")" + file.string() + R"(", "variant": ")" + variant + R"(", "machine": ")" +
           machine + R"(", "points": )" + PointsJson(points) + "}");
}

std::vector<TPunktItem> PointsOf(const TCykl& cycles) { return {cycles[0].Punkt.begin(), cycles[0].Punkt.end()}; }

class SampledFiles : public ::testing::Test {
protected:
    SampledFiles() {
        dir = fs::temp_directory_path() / ("qmx_sampled_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        header.TypMaszyny = "Mine";
        header.Wariant = "5";
    }
    ~SampledFiles() override { fs::remove_all(dir); }

    // The header services' ApplyFileHeader: the file's texts replace ours.
    TSampledFileContext Context() {
        return {header, [this](const TNaglowekPliku& h) {
                    header = h;
                    ++applied;
                }};
    }
    TSampledExportContext ExportContext() {
        TSampledExportContext c;
        c.HeaderLines = {"InfoNazwMasz: lathe", "InfoUwag: spindle"};
        c.Text = [](std::string_view key) { return std::string(key); };
        return c;
    }

    fs::path dir;
    TNaglowekPliku header;
    int applied = 0;
    TCykl cycles;
    const std::vector<TPunktItem> samples = {{0.125, 1.5, -2.25}, {-3.0625, 0.0, 1e-7}, {7.0, -8.5, 9.75}};
};

TEST_F(SampledFiles, DynamicVariantGivesRateAndMode) {
    struct Case {
        const char* Variant;
        int32_t Rate;
        bool Fast;
    };
    const Case cases[] = {
        {"1001", 1000, true},     {"1000", 1000, false}, {"50", 50, false},
        {"100001", 100000, true}, {"2000", 2000, true},  // above 1 kHz: fast-mode data, so the eleven-item list shows it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Variant);
        const fs::path file = dir / "a.dt10";
        OracleWrite(file, c.Variant, "Theirs", samples);
        TDynamicRun run{cycles};
        TSampledFileContext ctx = Context();
        ASSERT_TRUE(ReadDynamicFile(run, file.string(), ctx));
        EXPECT_EQ(run.DynamicSampleRate, c.Rate);
        EXPECT_EQ(run.DynamicFastMode, c.Fast);
        EXPECT_EQ(PointsOf(run.Cycles), samples);
        EXPECT_EQ(header.TypMaszyny, "Theirs");
        EXPECT_EQ(header.Wariant, c.Variant);
    }
}

TEST_F(SampledFiles, RefusedVariantKeepsRunAndHeader) {
    for (const char* variant : {"0", "abc", "1234", "", "-50", "1002"}) {
        SCOPED_TRACE(variant);
        const fs::path file = dir / "bad.dt10";
        OracleWrite(file, variant, "Theirs", samples);
        TDynamicRun run{cycles};
        run.Clear();
        run.Cycles[0].Punkt.Add().Dystans = 42;
        run.DynamicSampleRate = 200;
        run.DynamicFastMode = false;
        header.TypMaszyny = "Mine";
        header.Wariant = "5";
        TSampledFileContext ctx = Context();
        EXPECT_FALSE(ReadDynamicFile(run, file.string(), ctx));
        EXPECT_EQ(run.Cycles[0].Punkt.Count(), 1);
        EXPECT_EQ(run.Cycles[0].Punkt[0].Dystans, 42);
        EXPECT_EQ(run.DynamicSampleRate, 200);
        EXPECT_EQ(header.TypMaszyny, "Mine");
        EXPECT_EQ(header.Wariant, "5");
        EXPECT_EQ(applied, 0);
    }
}

TEST_F(SampledFiles, WrittenDynamicFileCarriesTheRunsMode) {
    struct Case {
        int32_t Rate;
        bool Fast;
        const char* Variant;
    };
    for (const Case& c : {Case{1000, true, "1001"}, Case{200, false, "200"}, Case{100000, true, "100001"}}) {
        SCOPED_TRACE(c.Variant);
        TDynamicRun run{cycles};
        run.Clear();
        for (const TPunktItem& p : samples) run.Cycles[0].Punkt.Add() = p;
        run.DynamicSampleRate = c.Rate;
        run.DynamicFastMode = c.Fast;  // whatever head is connected now
        const fs::path file = dir / "w.dt10";
        TSampledFileContext ctx = Context();
        ASSERT_TRUE(WriteDynamicFile(run, file.string(), ctx));
        const TOracleFile f = OracleRead(file);
        EXPECT_EQ(f.Variant, c.Variant);
        EXPECT_EQ(f.Machine, "Mine");
        EXPECT_EQ(f.Points, samples);
        EXPECT_EQ(f.Size, 1187 + 4 + 24 * long(samples.size()));
    }
}

TEST_F(SampledFiles, FFTPointsComeBackUnchanged) {
    TFFTRun run{cycles};
    run.Clear();
    for (const TPunktItem& p : samples) run.Cycles[0].Punkt.Add() = p;
    const fs::path mine = dir / "m.dt7";
    TSampledFileContext ctx = Context();
    ASSERT_TRUE(WriteFFTFile(run, mine.string(), ctx));
    EXPECT_EQ(OracleRead(mine).Points, samples);

    const fs::path theirs = dir / "t.dt7";
    OracleWrite(theirs, "0", "Theirs", samples);
    TFFTRun back{cycles};
    back.Clear();
    ASSERT_TRUE(ReadFFTFile(back, theirs.string(), ctx));
    EXPECT_EQ(back.Cycles.Count(), 3);
    EXPECT_EQ(PointsOf(back.Cycles), samples);
    EXPECT_EQ(header.TypMaszyny, "Theirs");
}

// FFT, dynamic and straightness files share one layout and are told apart by
// their variant; a file whose records end before its bytes is another
// layout's. Such files are refused and change nothing; FFT files of earlier
// versions, which carried whatever variant stood, still read.
TEST_F(SampledFiles, AnFFTFileIsTakenOnlyWhenItIsOne) {
    struct TCase {
        const char* Variant;
        size_t StrayBytes;
        bool Taken;
    };
    const TCase cases[] = {
        {"0", 0, true},     {"", 0, true},      {"1", 0, true},      {"00", 0, true},   {"11", 0, true},
        {"1000", 0, false}, {"501", 0, false},  {"50", 0, false},    {"2", 0, false},   {"3", 0, false},
        {"40", 0, false},   {"41", 0, false},   {"4", 0, false},     {"0", 16, false},  {"0", 1, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string("variant \"") + c.Variant + "\" + " + std::to_string(c.StrayBytes) + " stray bytes");
        const fs::path file = dir / "kind.dt7";
        OracleWrite(file, c.Variant, "Theirs", samples);
        if (c.StrayBytes) {
            std::ofstream(file, std::ios::binary | std::ios::app) << std::string(c.StrayBytes, '\x01');
        }
        header.TypMaszyny = "Mine";
        TFFTRun run{cycles};
        run.Clear();
        run.Cycles[0].Punkt.Add().Dystans = 3;
        TSampledFileContext ctx = Context();
        EXPECT_EQ(ReadFFTFile(run, file.string(), ctx), c.Taken);
        EXPECT_EQ(header.TypMaszyny, c.Taken ? "Theirs" : "Mine");
        EXPECT_EQ(run.Cycles[0].Punkt.Count(), c.Taken ? static_cast<int>(samples.size()) : 1);
    }
    // Written after a dynamic run was read, an FFT file is still an FFT file.
    header.Wariant = "1000";
    TFFTRun run{cycles};
    run.Clear();
    for (const TPunktItem& p : samples) run.Cycles[0].Punkt.Add() = p;
    TSampledFileContext ctx = Context();
    const fs::path mine = dir / "after_dynamic.dt7";
    ASSERT_TRUE(WriteFFTFile(run, mine.string(), ctx));
    EXPECT_EQ(OracleRead(mine).Variant, "0");
    TFFTRun back{cycles};
    EXPECT_TRUE(ReadFFTFile(back, mine.string(), ctx));
    TDynamicRun dynamic{cycles};
    EXPECT_FALSE(ReadDynamicFile(dynamic, mine.string(), ctx));
}

TEST_F(SampledFiles, ShortFFTFileKeepsRunAndHeader) {
    const fs::path file = dir / "short.dt7";
    OracleWrite(file, "0", "Theirs", samples);
    fs::resize_file(file, fs::file_size(file) - 5);
    TFFTRun run{cycles};
    run.Clear();
    run.Cycles[0].Punkt.Add().Dystans = 3;
    TSampledFileContext ctx = Context();
    EXPECT_FALSE(ReadFFTFile(run, file.string(), ctx));
    EXPECT_EQ(run.Cycles[0].Punkt.Count(), 1);
    EXPECT_EQ(header.TypMaszyny, "Mine");
}

TEST_F(SampledFiles, FFTExportEqualsTheIndependentLines) {
    TFFTRun run{cycles};
    run.Clear();
    std::vector<TPunktItem> points;
    for (int i = 0; i < 30; ++i) points.push_back({0.0123 * i - 0.1, 2.5 * i - 7.3, 0.37 * i});
    for (const TPunktItem& p : points) run.Cycles[0].Punkt.Add() = p;
    for (int unit : {0, 1}) {
        SCOPED_TRACE(unit);
        TSampledExportContext ctx = ExportContext();
        ctx.DistanceUnit = unit;
        ctx.VelocityUnit = unit;
        const fs::path mine = dir / "fft.txt", theirs = dir / "fft_py.txt";
        ASSERT_TRUE(WriteFFTExport(run, mine.string(), ctx));
        Oracle(R"({"op": "fft-export", "file": ")" + theirs.string() +
               R"(", "header": ["InfoNazwMasz: lathe", "InfoUwag: spindle"], "dist_unit": )" + std::to_string(unit) +
               R"(, "vel_unit": )" + std::to_string(unit) + R"(, "points": )" + PointsJson(points) + "}");
        EXPECT_EQ(Bytes(mine), Bytes(theirs));
    }
}

// The distance column is the distance the chart draws, by the run's
// conversion: resolution, optics type, head line and unit.
TEST_F(SampledFiles, DynamicExportEqualsTheIndependentLines) {
    TDynamicRun run{cycles};
    run.Clear();
    std::vector<TPunktItem> points;
    for (int i = 0; i < 25; ++i) points.push_back({1.25e-6 * i - 3.5e-6, 0, 0});
    for (const TPunktItem& p : points) run.Cycles[0].Punkt.Add() = p;
    struct Case {
        int Resolution, OpticsType, DistanceUnit;
        bool Znr;
    };
    for (const Case c : {Case{0, 0, 0, false}, Case{1, 0, 0, false}, Case{0, 1, 1, false}, Case{1, 1, 2, false},
                         Case{1, 0, 0, true}}) {
        SCOPED_TRACE(::testing::Message() << c.Resolution << c.OpticsType << c.DistanceUnit << c.Znr);
        run.DynamicSampleRate = 200;
        TSampledExportContext ctx = ExportContext();
        ctx.DynamicScaling.Units.OpticsResolution = c.Resolution;
        ctx.DynamicScaling.Units.OpticsType = c.OpticsType;
        ctx.DynamicScaling.Units.DistanceUnit = c.DistanceUnit;
        ctx.DynamicScaling.ZnrHead = c.Znr;
        ctx.DynamicScaling.DynamicQuantity = dqAngle;  // the export lists distances whatever is drawn
        const fs::path mine = dir / "dyn.txt", theirs = dir / "dyn_py.txt";
        ASSERT_TRUE(WriteDynamicExport(run, mine.string(), ctx));
        Oracle(R"({"op": "dynamic-export", "file": ")" + theirs.string() +
               R"(", "header": ["InfoNazwMasz: lathe", "InfoUwag: spindle"], "rate": 200, "resolution": )" +
               std::to_string(c.Resolution) + R"(, "double_pass": )" + (c.OpticsType == 1 ? "true" : "false") +
               R"(, "znr": )" + (c.Znr ? "true" : "false") + R"(, "dist_unit": )" + std::to_string(c.DistanceUnit) +
               R"(, "points": )" + PointsJson(points) + "}");
        EXPECT_EQ(Bytes(mine), Bytes(theirs));
    }
}

}  // namespace
}  // namespace qmx::test
