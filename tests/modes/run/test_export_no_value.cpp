// Every text export writes a value that was never measured (the 1e12 mark)
// as "--", as the screens and the reports do, in every unit: a backward
// value of a forward-only positioning run, a station without a position, a
// sampling gap.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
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

}  // namespace
}  // namespace qmx
