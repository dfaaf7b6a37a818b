// Every text export writes a value that was never measured (the 1e12 mark)
// as "--", as the screens and the reports do, in every unit: a backward
// value of a forward-only positioning run, a station without a position, a
// sampling gap.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/collections.h"
#include "core/language.h"
#include "core/measurement_file.h"
#include "core/units.h"
#include "evaluation/positioning_run.h"
#include "evaluation/sampled_runs.h"
#include "evaluation/velocity_run.h"
#include "modes/run/flatness/flatness_files.h"
#include "modes/run/positioning/positioning_export.h"
#include "modes/run/common/sampled_run_files.h"
#include "modes/run/straightness/straightness_files.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) out.push_back(field);
    return out;
}

std::vector<std::string> ReadLines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

// Three points; point 1 holds the mark where `mark` says (0 Dystans, 1 Xa, 2 Xr).
TPunkt Points(int mark) {
    TPunkt p;
    for (int i = 0; i < 3; ++i) {
        TPunktItem& item = p.Add();
        item = TPunktItem{25.0 * i, 0.0015 * i, -0.002 * i};
        if (i == 1) (mark == 0 ? item.Dystans : mark == 1 ? item.Xa : item.Xr) = kNoValue;
    }
    return p;
}

struct TExportCase {
    const char* Name;
    // The export's lines in the given length units (0 mm/µm, 2 inch/mils).
    std::function<std::vector<std::string>(int lengthUnit)> Lines;
    int Column;  // the field of the marked point's row that holds the mark
};

class ExportNoValue : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
            ("qmx_export_mark_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    TUnitSettings Units(int lengthUnit) const {
        TUnitSettings u;
        u.DistanceUnit = lengthUnit;
        return u;
    }
    std::function<std::string(std::string_view)> Text() const {
        return [this](std::string_view key) { return language_.GetLanguageText(key); };
    }
    TSampledExportContext Sampled(int lengthUnit) const {
        TSampledExportContext c;
        c.Text = Text();
        c.Units = Units(lengthUnit);
        c.DistanceUnit = lengthUnit;
        c.VelocityUnit = lengthUnit == 0 ? 0 : 4;
        c.DynamicScaling.Units = c.Units;
        c.Format = TFormatSettings::Invariant();
        return c;
    }

    fs::path dir_;
    TLanguage language_{std::string(QMX_SOURCE_DIR) + "/data/Languages"};
    TNaglowekPliku header_;
};

TEST_F(ExportNoValue, EveryTextExportWritesTheMarkAsDashesInEveryUnit) {
    const TFormatSettings fs = TFormatSettings::Invariant();
    const TExportCase cases[] = {
        {"positioning, backward value", [&](int u) {
             TPositioningRun run;
             run.CurrentCycles.Add().Punkt = Points(2);
             return PositioningExportLines(run, nullptr, header_, Units(u), language_, fs);
         }, 3},
        {"positioning, forward value", [&](int u) {
             TPositioningRun run;
             run.CurrentCycles.Add().Punkt = Points(1);
             return PositioningExportLines(run, nullptr, header_, Units(u), language_, fs);
         }, 2},
        {"straightness, position", [&](int u) {
             return StraightnessExportLines(header_, Points(0), Units(u), Text(), fs);
         }, 1},
        {"straightness, vertical deviation", [&](int u) {
             return StraightnessExportLines(header_, Points(1), Units(u), Text(), fs);
         }, 2},
        {"flatness, deviation", [&](int u) {
             TCykl lines;
             lines.Add().Punkt = Points(1);
             lines.Add().Punkt = Points(-1);
             return FlatnessExportLines(header_, lines, TFlatnessExportSettings{}, Units(u), Text(), fs);
         }, 2},
        {"velocity, sampling gap", [&](int u) {
             TCykl cycles;
             cycles.Add().Punkt = Points(0);
             return VelocityExportLines(cycles, header_, Text(), u == 0 ? 0 : 4, fs);
         }, 2},
        {"FFT, sampling gap", [&](int u) {
             TCykl cycles;
             TFFTRun run{cycles};
             run.Clear();
             run.Cycles[0].Punkt = Points(0);
             run.Cycles[0].Punkt[1] = TPunktItem{kNoValue, kNoValue, kNoValue};
             const fs::path file = dir_ / "fft.txt";
             EXPECT_TRUE(WriteFFTExport(run, file.string(), Sampled(u)));
             return ReadLines(file);
         }, 2},
        {"dynamic, sampling gap", [&](int u) {
             TCykl cycles;
             TDynamicRun run{cycles};
             run.Clear();
             run.DynamicSampleRate = 100;
             run.Cycles[0].Punkt = Points(0);
             const fs::path file = dir_ / "dynamic.txt";
             EXPECT_TRUE(WriteDynamicExport(run, file.string(), Sampled(u)));
             return ReadLines(file);
         }, 2},
    };
    for (const TExportCase& c : cases) {
        for (const int unit : {0, 2}) {
            SCOPED_TRACE(std::string(c.Name) + (unit == 0 ? ", metric" : ", inch"));
            const std::vector<std::string> lines = c.Lines(unit);
            bool marked = false;
            for (const std::string& line : lines) {
                const std::vector<std::string> f = Fields(line);
                // No field carries the mark's magnitude in any unit.
                for (const std::string& field : f) {
                    char* end = nullptr;
                    const double v = std::strtod(field.c_str(), &end);
                    if (end != field.c_str()) EXPECT_LT(std::fabs(v), 1e9) << line;
                }
                if (!f.empty() && f[0] == "1.") {
                    ASSERT_GT(f.size(), static_cast<size_t>(c.Column)) << line;
                    EXPECT_EQ(f[static_cast<size_t>(c.Column)], "--") << line;
                    marked = true;
                }
            }
            EXPECT_TRUE(marked);
        }
    }
}

// The side axes' tables of a three-axis run list deviations from the
// reference line of the values measured: a backward value never measured
// reads "--", never a deviation of the mark from itself or from a line drawn
// through it. Axis 2 holds the case, axis 3 a side axis measured both ways.
// Targets 0..40 mm, forward 1 4 2 3 5 µm, backward 2 1 3 6 4 µm (cut: only
// 40, 30 and 20 measured); the deviations in µm are worked out by hand.
TEST_F(ExportNoValue, SideAxisTablesListDeviationsOfTheValuesMeasured) {
    ASSERT_TRUE(language_.LoadLanguageStrings("en"));  // the tables are found by their titles
    const TFormatSettings fs = TFormatSettings::Invariant();
    constexpr double N = kNoValue;
    const double forward[5] = {1, 4, 2, 3, 5};
    const double both[5] = {2, 1, 3, 6, 4};
    const double none[5] = {N, N, N, N, N};
    const double cut[5] = {N, N, 3, 6, 4};
    struct TCase {
        const char* Name;
        const double* Backward;
        int Reference;  // 0 line through two points, 1 least squares
        int LastReferencePoint;  // of axis 2; -1 the last point
        double Xa[5], Xr[5];
    };
    // Axis 3 (both ways): end points 0 2 -1 -1 0 and 0 -1.5 0 2.5 0; least
    // squares -0.6 1.7 -1 -0.7 0.6 and 0.6 -1.3 -0.2 1.9 -1.
    const double bothXa[2][5] = {{0, 2, -1, -1, 0}, {-0.6, 1.7, -1, -0.7, 0.6}};
    const double bothXr[2][5] = {{0, -1.5, 0, 2.5, 0}, {0.6, -1.3, -0.2, 1.9, -1}};
    const TCase cases[] = {
        {"both ways, end points", both, 0, -1, {0, 2, -1, -1, 0}, {0, -1.5, 0, 2.5, 0}},
        {"forward only, end points", none, 0, -1, {0, 2, -1, -1, 0}, {N, N, N, N, N}},
        // Line through (20, 3) and (40, 4).
        {"cut backward, end points", cut, 0, -1, {0, 2, -1, -1, 0}, {N, N, 0, 2.5, 0}},
        // Forward line through points 0 and 3: 1 + d / 15; point 0 has no
        // backward value, so the backward line runs through (20, 3), (40, 4).
        {"cut backward, points 0 and 3", cut, 0, 3, {0, 7 / 3.0, -1 / 3.0, 0, 4 / 3.0}, {N, N, 0, 2.5, 0}},
        {"both ways, least squares", both, 1, -1, {-0.6, 1.7, -1, -0.7, 0.6}, {0.6, -1.3, -0.2, 1.9, -1}},
        {"forward only, least squares", none, 1, -1, {-0.6, 1.7, -1, -0.7, 0.6}, {N, N, N, N, N}},
        // Least squares over (20, 3), (30, 6), (40, 4): 13/3 + 0.05 (d - 30).
        {"cut backward, least squares", cut, 1, -1, {-0.6, 1.7, -1, -0.7, 0.6}, {N, N, -5 / 6.0, 5 / 3.0, -5 / 6.0}},
    };
    const auto mm = [](double um) { return um >= kNoValue ? um : um / 1000; };
    TUnitSettings units = Units(0);
    units.ExtendedPrecision = true;  // µm to three decimals
    // One field against its value in µm: "--" for the mark, else the number.
    const auto expectField = [](const std::string& field, double um, const std::string& line) {
        if (um >= kNoValue) {
            EXPECT_EQ(field, "--") << line;
            return;
        }
        char* end = nullptr;
        const double v = std::strtod(field.c_str(), &end);
        ASSERT_NE(end, field.c_str()) << line;
        EXPECT_NEAR(v, um, 0.0005 + 1e-9) << line;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPositioningRun run;
        TCyklItem& cycle = run.CurrentCycles.Add();
        for (int i = 0; i < 5; ++i) {
            cycle.Punkt.Add() = TPunktItem{10.0 * i, mm(forward[i]), mm(both[i])};
            cycle.Punkt_X.Add() = TPunktItem{10.0 * i, mm(forward[i]), mm(c.Backward[i])};
            cycle.Punkt_Y.Add() = TPunktItem{10.0 * i, mm(forward[i]), mm(both[i])};
        }
        run.ReportState.RefRangeXLast = c.LastReferencePoint;
        const std::unique_ptr<TCykl> sides = PreparePositioningStatistics(run, c.Reference);
        const std::vector<std::string> lines = PositioningExportLines(run, sides.get(), header_, units, language_, fs);
        for (const auto& [title, xa, xr] : {std::tuple{"TabPomPoz3", c.Xa, c.Xr},
                                            std::tuple{"TabPomPoz2", bothXa[c.Reference], bothXr[c.Reference]}}) {
            SCOPED_TRACE(title);
            const auto at = std::find(lines.begin(), lines.end(), language_.GetLanguageText(title) + "\t");
            ASSERT_NE(at, lines.end());
            // Title, cycle numbers and column heads; then a row per point.
            ASSERT_GE(lines.end() - at, 3 + 5);
            for (int i = 0; i < 5; ++i) {
                const std::string& line = *(at + 3 + i);
                const std::vector<std::string> f = Fields(line);
                ASSERT_EQ(f.size(), 4u) << line;
                EXPECT_EQ(f[0], std::to_string(i) + ".");
                expectField(f[1], 10.0 * i, line);
                expectField(f[2], xa[i], line);
                expectField(f[3], xr[i], line);
            }
        }
    }
}

}  // namespace
}  // namespace qmx
