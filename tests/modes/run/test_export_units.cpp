// Every text export writes each column in the unit its heading names, and
// that unit is the one the page shows the quantity in: a column heading's
// unit must measure what the column holds (a length, an angle, a velocity),
// and every cell must equal the run's stored value (mm, arc seconds, mm/s)
// converted into that unit by the table below, to the last digit the cell
// prints. The table is written from the units' definitions (1 inch =
// 25.4 mm, 1 arc second = pi / 648000 rad, 1 degree = 3600 arc seconds),
// not from the program's conversions.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/collections.h"
#include "core/language.h"
#include "core/main_pages.h"
#include "core/main_state.h"
#include "core/measurement_file.h"
#include "core/units.h"
#include "evaluation/positioning_run.h"
#include "evaluation/sampled_runs.h"
#include "evaluation/velocity_run.h"
#include "modes/run/common/sampled_run_files.h"
#include "modes/run/flatness/flatness_files.h"
#include "modes/run/positioning/positioning_files.h"
#include "modes/run/straightness/straightness_files.h"
#include "platform/rtl/dialogs.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

enum class TEuQuantity { None, Length, Angle, Velocity, Acceleration };

// Names are compared byte for byte, so the exact spelling in a heading, its micro sign included,
// is part of what the tests check.
struct TEuUnit {
    std::string_view Name;
    TEuQuantity Quantity;
    double PerBase;  // shown units per mm, arc second, mm/s or m/s^2
};

// 180 degrees of 3600 arc seconds are 648000 arc seconds and pi radians, so this comes to about
// 4.848 microradians per arc second.
constexpr double kEuMicroRadPerArcSec = std::numbers::pi / 648000 * 1e6;

// A stored value is converted by one multiplication: 25.4 mm times 1 / 25.4 is 1 inch, 7200 arc
// seconds times 1 / 3600.0 is 2 degrees. The microradian stands here twice, once with the micro
// sign U+00B5 and once with the Greek mu U+03BC, because the positioning cases expect the first
// spelling and the straightness cases the second.
const TEuUnit kEuUnits[] = {
    {"mm", TEuQuantity::Length, 1},
    {"\u00B5m", TEuQuantity::Length, 1000},
    {"inch", TEuQuantity::Length, 1 / 25.4},
    {"mils", TEuQuantity::Length, 1000 / 25.4},
    {"asec", TEuQuantity::Angle, 1},
    {"\u00B5rad", TEuQuantity::Angle, kEuMicroRadPerArcSec},
    {"\u03BCrad", TEuQuantity::Angle, kEuMicroRadPerArcSec},
    {"deg", TEuQuantity::Angle, 1 / 3600.0},
    {"mdeg", TEuQuantity::Angle, 1000 / 3600.0},
    {"mm/s", TEuQuantity::Velocity, 1},
    {"mm/min", TEuQuantity::Velocity, 60},
    {"m/s", TEuQuantity::Velocity, 1e-3},
    {"m/min", TEuQuantity::Velocity, 60e-3},
    {"in/s", TEuQuantity::Velocity, 1 / 25.4},
    {"in/min", TEuQuantity::Velocity, 60 / 25.4},
    {"m/s^2", TEuQuantity::Acceleration, 1},
};

// The result points into the static table, so it stays valid. An unknown name gives null, and so
// does the empty text that EuHeadingUnit returns for a heading without brackets.
const TEuUnit* EuUnitNamed(const std::string& name) {
    for (const TEuUnit& u : kEuUnits)
        if (u.Name == name) return &u;
    return nullptr;
}

// What a column holds: its quantity, the unit the page shows it in, and the
// stored value of each row (kNoValue: never measured, written "--").
struct TEuColumn {
    TEuQuantity Quantity = TEuQuantity::None;  // None: not checked (number, time)
    std::string Unit;
    // Takes the row counted from 0 within its table and returns the value in the base unit. It
    // runs after the callback that built the column has returned, so it must hold that callback's
    // parameters by value. It may stay empty when Quantity is None, since it is then not called.
    std::function<double(int row)> Stored;
    std::string Word;  // the heading's text before its unit; empty: not checked
};

std::vector<std::string> EuFields(const std::string& line) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) out.push_back(field);
    // getline reports no field after a final tab, so the last empty cell is added by hand:
    // "a\tb\t" gives "a", "b" and "". Without it a row ending in an empty cell would count one
    // field too few.
    if (!line.empty() && line.back() == '\t') out.emplace_back();
    return out;
}

// The unit between the heading's brackets, spaces trimmed.
std::string EuHeadingUnit(const std::string& heading) {
    // Searching from the right takes the last pair of brackets, so brackets earlier in the
    // heading's text do not matter.
    const size_t open = heading.rfind('['), close = heading.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open) return {};
    std::string unit = heading.substr(open + 1, close - open - 1);
    while (!unit.empty() && unit.front() == ' ') unit.erase(0, 1);
    while (!unit.empty() && unit.back() == ' ') unit.pop_back();
    return unit;
}

// A row starts with its number and a point: "12." passes, while "12" and ".5" do not. This is what
// ends a table in EuCheckExport.
bool EuRowLine(const std::string& line) {
    size_t i = 0;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
    return i > 0 && i < line.size() && line[i] == '.';
}

// Checks every table of an export: a table is a heading line beginning with
// the number's text and the row lines after it. column(table, group, k)
// describes the k-th heading of a group (the groups are separated by an
// empty heading, one per cycle or line).
using TEuColumns = std::function<TEuColumn(int table, int group, int k)>;

// Lines in the exports that are not headings are skipped, so the text around the tables does not
// matter. The function returns void because the ASSERT macros leave by a plain return; a failed
// one ends the check of the whole export, not just of its column.
void EuCheckExport(const std::vector<std::string>& lines, const std::string& numberText, const TEuColumns& column,
                   int tablesWanted) {
    int table = 0;
    for (size_t at = 0; at < lines.size(); ++at) {
        const std::vector<std::string> headings = EuFields(lines[at]);
        // The bracket is required as well as the number's text, so a line that names no unit is
        // not taken for a table's heading.
        if (headings.size() < 2 || headings[0] != numberText || lines[at].find('[') == std::string::npos) continue;
        SCOPED_TRACE("table " + std::to_string(table) + ": " + lines[at]);
        std::vector<std::vector<std::string>> rows;
        // The rows end at the first line that does not start with a number and a point. The outer
        // loop later walks over these rows again and passes them by, as their first field is not
        // the number's text.
        for (size_t r = at + 1; r < lines.size() && EuRowLine(lines[r]); ++r) rows.push_back(EuFields(lines[r]));
        // Without rows the cell checks below would have nothing to compare and the table would
        // pass on its headings alone.
        EXPECT_FALSE(rows.empty());
        int group = 0, k = 0, checked = 0;
        // Field 0 is the row number. The index f serves both the headings and the cells, so a
        // separator between groups must take up a field in the rows too.
        for (size_t f = 1; f < headings.size(); ++f) {
            if (headings[f].empty()) {
                ++group;
                k = 0;
                continue;
            }
            // k advances for unchecked columns as well, so a time column takes k = 0 and the first
            // checked one after it is k = 1.
            const TEuColumn c = column(table, group, k++);
            if (c.Quantity == TEuQuantity::None) continue;
            SCOPED_TRACE(headings[f]);
            const std::string unitName = EuHeadingUnit(headings[f]);
            const TEuUnit* unit = EuUnitNamed(unitName);
            // The lines below read through this pointer, so an unknown unit has to stop the check
            // here.
            ASSERT_NE(unit, nullptr) << "no unit in the heading";
            EXPECT_EQ(unit->Quantity, c.Quantity) << "the heading's unit measures another quantity";
            EXPECT_EQ(unitName, c.Unit) << "not the unit the page shows";
            if (!c.Word.empty()) EXPECT_EQ(headings[f].substr(0, headings[f].find(" [")), c.Word);
            for (size_t r = 0; r < rows.size(); ++r) {
                ASSERT_LT(f, rows[r].size());
                const std::string& cell = rows[r][f];
                const double stored = c.Stored(static_cast<int>(r));
                // The marker is compared before any conversion, since multiplying it by the unit's
                // factor would turn it into an ordinary number.
                if (stored == kNoValue) {
                    EXPECT_EQ(cell, "--") << "row " << r;
                    continue;
                }
                char* end = nullptr;
                const double shown = std::strtod(cell.c_str(), &end);
                // strtod stops at the first character it cannot use, so the end must be the end of
                // the cell: "1.5mm" or "--" in place of a measured value fails here.
                ASSERT_TRUE(!cell.empty() && *end == 0) << "row " << r << ": '" << cell << "'";
                const size_t point = cell.find('.');
                // Counts the digits after the point: "12.50" has 5 characters with the point at
                // index 2, so 5 - 2 - 1 = 2 decimals.
                const int decimals = point == std::string::npos ? 0 : static_cast<int>(cell.size() - point - 1);
                const double want = stored * unit->PerBase;
                // The limit is half a step of the last printed digit. For 0.003035 mm shown in
                // micrometres 3.035 is wanted; a cell "3.04" is off by 0.005, exactly the limit
                // for two decimals. The terms with 1e-9 absorb binary rounding in such halfway
                // cases, so rounding a half either way is accepted.
                EXPECT_LE(std::fabs(shown - want), 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9) + 1e-9 * std::fabs(want))
                    << "row " << r << ": " << cell << " for " << stored << " stored, " << want << " wanted";
            }
            ++checked;
        }
        // Fails when every heading of the table was described as unchecked, which would otherwise
        // pass without a comparison.
        EXPECT_GT(checked, 0);
        ++table;
    }
    // An export in which no heading was recognised gives 0 tables and fails here instead of
    // passing unchecked. It also catches tables that should not have been written.
    EXPECT_EQ(table, tablesWanted);
}

// Opened as binary so that the carriage returns reach the code and are removed by it on every
// platform. In UTF-8 the micro sign is the two bytes C2 B5; the search moves on by 2 after each
// replacement, or it would find the new B5 byte again and never end. A file that cannot be opened
// gives no lines, which the table count then reports.
std::vector<std::string> EuReadAnsi(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        // The code page's micro sign, as the table names it.
        for (size_t p = 0; (p = l.find('\xB5', p)) != std::string::npos; p += 2) l.replace(p, 1, "\u00B5");
        lines.push_back(l);
    }
    return lines;
}

// Each test gets its own loaded English texts and its own directory, removed afterwards. The
// number's text comes from the same language object the exports use, so headings are recognised
// whatever the language file calls that column.
class ExportUnits : public ::testing::Test {
protected:
    ExportUnits() {
        language.LoadLanguageStrings("en");
        // The process id and the test's name keep tests that run at the same time from sharing a
        // directory.
        dir = fs::temp_directory_path() /
            ("qmx_export_units_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    ~ExportUnits() override { fs::remove_all(dir); }

    // The returned function holds the fixture's address, so it may be used only while the test
    // runs.
    std::function<std::string(std::string_view)> Text() const {
        return [this](std::string_view key) { return language.GetLanguageText(key); };
    }
    std::string NumberText() const { return language.GetLanguageText("InfoNr"); }

    TLanguage language{std::string(QMX_SOURCE_DIR) + "/data/Languages"};
    TNaglowekPliku header;
    fs::path dir;
    // The checks look for a point as the decimal separator, so the exports must not take the
    // format from the machine's settings.
    const TFormatSettings format = TFormatSettings::Invariant();
};

// ---- positioning -------------------------------------------------------------------------

// Positions in the length or angle unit, errors in the deviation unit, for
// every cycle and, on a three-axis run, both side axes (their deviations
// as measured: the straightness reference "none").
TEST_F(ExportUnits, PositioningFromTheFilesInEveryUnit) {
    // Position and Deviation are the expected units. A linear run set to micrometres shows
    // positions in mm, one set to mils shows them in inches. Several cases also set the unit that
    // should have no effect, an angle unit on a linear run or inch on a rotary one.
    struct TCase {
        const char* Name;
        bool Rotary, ThreeAxis, OneWay;
        int DistanceUnit, AngleUnit;
        const char* Position;
        const char* Deviation;
    } cases[] = {
        {"linear, mm", false, false, false, 0, 0, "mm", "\u00B5m"},
        {"linear, \u00B5m", false, false, false, 1, 2, "mm", "\u00B5m"},
        {"linear, inch", false, false, false, 2, 1, "inch", "mils"},
        {"one-way, mils", false, false, true, 3, 0, "inch", "mils"},
        {"three-axis, mm", false, true, false, 0, 0, "mm", "\u00B5m"},
        {"three-axis, inch", false, true, false, 2, 0, "inch", "mils"},
        {"rotary, arc seconds", true, false, false, 0, 0, "asec", "asec"},
        {"rotary, microradians", true, false, false, 0, 1, "\u00B5rad", "\u00B5rad"},
        {"rotary, degrees", true, false, false, 0, 2, "deg", "mdeg"},
        {"rotary, degrees under inch", true, false, false, 2, 2, "deg", "mdeg"},
        {"rotary, arc seconds under mils", true, false, true, 3, 0, "asec", "asec"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPositioningRun run;
        TModeGlobals modes;
        modes.ProgramMode = pgPositioningReport;
        modes.RotaryMode.Set(c.Rotary);
        modes.RotaryRun = c.Rotary;
        modes.Positioning3D = c.ThreeAxis;
        TUnitSettings units;
        units.DistanceUnit = c.DistanceUnit;
        units.AngleUnit = c.AngleUnit;
        // Two cycles of four targets: 0, 2, 4, 6 degrees (in arc seconds) on
        // a rotary run, 0..300 mm on a linear one.
        const double step = c.Rotary ? 7200.0 : 100.0;
        for (int cy = 0; cy < 2; ++cy) {
            TCyklItem& cycle = run.CurrentCycles.Add();
            for (int i = 0; i < 4; ++i) {
                // The errors are small and have more digits than a short cell prints: for i = 1 in
                // the first cycle 0.003035 mm, which is 3.035 micrometres. The one-way cases store
                // kNoValue as the return reading, so that column must print "--".
                cycle.Punkt.Add() = TPunktItem{step * i, c.Rotary ? 3.035 * i - 1.2 * cy : 0.003035 * i - 0.0012 * cy,
                                               c.OneWay ? kNoValue : (c.Rotary ? -2.5 * i : -0.0025 * i + 0.0004)};
                // The side axes are filled in every case, so the expected count of one table also
                // shows that a run without three axes leaves them out.
                cycle.Punkt_X.Add() = TPunktItem{step * i, 0.0101 * i - 0.002 * cy, 0.0004 * i};
                cycle.Punkt_Y.Add() = TPunktItem{step * i, -0.0033 * i, 0.0007 * i + 0.001 * cy};
            }
        }
        run.TargetPoints.Assign(run.CurrentCycles[0].Punkt);
        TScriptedDialogs dialogs;
        TPositioningFileEnv env{run, modes, units, header, dialogs, language};
        env.StraightnessReference = [] { return 2; };
        env.Format = format;
        TPositioningFiles files(env);
        const fs::path txt = dir / "positioning.txt";
        ASSERT_TRUE(files.WritePositioningFile(txt.string(), true));
        const TEuQuantity position = c.Rotary ? TEuQuantity::Angle : TEuQuantity::Length;
        EuCheckExport(
            EuReadAnsi(txt), NumberText(),
            [&](int table, int cycle, int k) -> TEuColumn {
                const TCyklItem& cy = run.CurrentCycles[cycle];
                // The tables come in the order main axis, X, Y, with both cycles as groups within
                // each table.
                const TPunkt& values = table == 0 ? cy.Punkt : table == 1 ? cy.Punkt_X : cy.Punkt_Y;
                if (k == 0)
                    return {position, c.Position, [&cy](int r) { return cy.Punkt[r].Dystans; },
                            c.Rotary && table == 0 ? "Angle" : "Distance"};
                // Side axes deviate by a length whatever the main axis measures. k is 1 for Xa and
                // 2 for Xr; no word is given, so the text of these headings is not compared.
                return {table == 0 ? position : TEuQuantity::Length, c.Deviation,
                        [&values, k](int r) { return k == 1 ? values[r].Xa : values[r].Xr; }};
            },
            c.ThreeAxis ? 3 : 1);
    }
}

// ---- straightness ------------------------------------------------------------------------------

// Stations are lengths on every method, pitch and yaw included (the page's
// table shows them in mm or inch); deviations are lengths, or angles on
// pitch and yaw.
TEST_F(ExportUnits, StraightnessOfEachMethodInEveryUnit) {
    struct TCase {
        const char* Name;
        int Method, DistanceUnit, AngleUnit;
        const char* Position;
        const char* Deviation;
    } cases[] = {
        {"angular, mm", 0, 0, 0, "mm", "\u00B5m"},
        {"Wollaston, inch", 1, 2, 0, "inch", "mils"},
        {"3D, \u00B5m", 2, 1, 1, "mm", "\u00B5m"},
        {"3D, mils", 2, 3, 2, "inch", "mils"},
        {"pitch and yaw, arc seconds", 3, 0, 0, "mm", "asec"},
        {"pitch and yaw, microradians", 3, 1, 1, "mm", "\u03BCrad"},
        {"pitch and yaw, degrees", 3, 0, 2, "mm", "mdeg"},
        {"pitch and yaw, degrees under inch", 3, 2, 2, "inch", "mdeg"},
    };
    // The same numbers serve every case, read as mm or, for pitch and yaw, as arc seconds. Point 3
    // has Xa = 0.0063 - 0.0013 + 1.7 = 1.705, expected as 1705 micrometres or as about 0.4736
    // mdeg.
    TPunkt points;
    for (int i = 0; i < 5; ++i)
        points.Add() = TPunktItem{100.0 * i + 12.5, 0.0021 * i - 0.0013 + 1.7 * (i % 2), -0.0017 * i + 2.4 * (i == 3)};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TUnitSettings units;
        units.ProgramMode = pgStraightness;
        units.StraightnessMethod = c.Method;
        units.DistanceUnit = c.DistanceUnit;
        units.AngleUnit = c.AngleUnit;
        // Method 3 is pitch and yaw, the one method here whose deviations are angles.
        const TEuQuantity deviation = c.Method == 3 ? TEuQuantity::Angle : TEuQuantity::Length;
        EuCheckExport(
            StraightnessExportLines(header, points, units, Text(), format), NumberText(),
            [&](int, int, int k) -> TEuColumn {
                if (k == 0)
                    return {TEuQuantity::Length, c.Position, [&](int r) { return points[r].Dystans; }, "Distance"};
                // k is copied because it is a parameter of the callback and is gone when the
                // stored value is read; points and c outlive the check.
                return {deviation, c.Deviation, [&, k](int r) { return k == 1 ? points[r].Xa : points[r].Xr; }};
            },
            1);
    }
}

// The map's lines and the two lines of parallelism and squareness.
TEST_F(ExportUnits, MapParallelismAndSquarenessInEveryUnit) {
    struct TCase {
        const char* Name;
        int PageMode, Method, DistanceUnit;
        const char* Position;
        const char* Deviation;
    } cases[] = {
        {"map, mm", 0, 1, 0, "mm", "\u00B5m"},
        {"map, inch", 0, 1, 2, "inch", "mils"},
        {"parallelism in 3D, \u00B5m", 1, 2, 1, "mm", "\u00B5m"},
        {"squareness in 3D, mils", 2, 2, 3, "inch", "mils"},
        {"squareness by Wollaston, inch", 2, 1, 2, "inch", "mils"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TCykl lines;
        // A map gets eight lines here, parallelism and squareness their two.
        const int count = c.PageMode == 0 ? 8 : 2;
        for (int n = 0; n < count; ++n) {
            TPunkt& p = lines.Add().Punkt;
            // Lines alternate between 3 and 4 points, so in the fourth row the shorter ones have
            // no value to show.
            for (int i = 0; i < 3 + n % 2; ++i)
                p.Add() = TPunktItem{50.0 * i + n, 0.0011 * i - 0.0007 * n, c.Method == 2 ? 0.0009 * i + 0.0003 * n : 0};
        }
        TFlatnessExportSettings settings;
        settings.PageMode = c.PageMode;
        settings.Method = c.Method;
        TUnitSettings units;
        units.ProgramMode = pgFlatness;
        units.DistanceUnit = c.DistanceUnit;
        EuCheckExport(
            FlatnessExportLines(header, lines, settings, units, Text(), format), NumberText(),
            [&](int, int line, int k) -> TEuColumn {
                const TPunkt& p = lines[line].Punkt;
                const auto stored = [&p, k](int r) {
                    // The table is as long as its longest line; past the end of a shorter one the
                    // cells must hold "--", and indexing the points there would be out of range.
                    if (r >= p.Count()) return kNoValue;
                    return k == 0 ? p[r].Dystans : k == 1 ? p[r].Xa : p[r].Xr;
                };
                return {TEuQuantity::Length, k == 0 ? c.Position : c.Deviation, stored};
            },
            1);
    }
}

// ---- sampled runs --------------------------------------------------------------------------------

TEST_F(ExportUnits, VelocityInEveryVelocityUnit) {
    TCykl cycles;
    TPunkt& p = cycles.Add().Punkt;
    // A velocity sample keeps its value in Dystans. The six values run from -20.5 to 41.2 mm/s, so
    // both signs are converted.
    for (int i = 0; i < 6; ++i) p.Add().Dystans = 12.34 * i - 20.5;
    // u is both the setting passed to the export and the index of the expected name, so the two
    // orders must agree.
    for (int u = 0; u < 6; ++u) {
        SCOPED_TRACE(u);
        EuCheckExport(
            VelocityExportLines(cycles, header, Text(), u, format), NumberText(),
            [&](int, int, int k) -> TEuColumn {
                if (k == 0) return {};  // time
                return {TEuQuantity::Velocity, std::string(kVelocityUnitNames[static_cast<size_t>(u)]),
                        [&](int r) { return p[r].Dystans; }};
            },
            1);
    }
}

// FFT samples hold distance, velocity and acceleration; a circularity
// sample the first and the return pass's readings, both distances.
TEST_F(ExportUnits, FFTAndCircularityInEveryUnit) {
    struct TCase {
        const char* Name;
        bool Circularity;
        int DistanceUnit, VelocityUnit;
    } cases[] = {
        {"FFT, mm and mm/s", false, 0, 0},       {"FFT, \u00B5m and m/min", false, 1, 3},
        {"FFT, inch and in/min", false, 2, 5},   {"circularity, mm", true, 0, 0},
        {"circularity, \u00B5m", true, 1, 3},    {"circularity, inch", true, 2, 5},
        {"circularity, mils", true, 3, 4},
    };
    TCykl cycles;
    TFFTRun run{cycles};
    // Cycles[0] is filled right after this call, so the run must hold a cycle once it is cleared.
    run.Clear();
    for (int i = 0; i < 6; ++i)
        run.Cycles[0].Punkt.Add() = TPunktItem{0.0125 * i - 0.01, 0.005 * i + 0.0003, 1.25 * i};
    // The samples are shared by all cases: Xa is checked as a velocity in mm/s for FFT and as a
    // distance in mm for circularity.
    const TPunkt& p = run.Cycles[0].Punkt;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSampledExportContext ctx;
        ctx.Text = Text();
        ctx.Units.DistanceUnit = c.DistanceUnit;
        ctx.DistanceUnit = c.DistanceUnit;
        ctx.VelocityUnit = c.VelocityUnit;
        ctx.Circularity = c.Circularity;
        ctx.Format = format;
        const fs::path txt = dir / "fft.txt";
        ASSERT_TRUE(WriteFFTExport(run, txt.string(), ctx));
        // The distance unit is expected exactly as set, micrometres included, unlike the positions
        // of the other exports, which turn to mm.
        const std::string length(kUnitNames[static_cast<size_t>(c.DistanceUnit)]);
        EuCheckExport(
            EuReadAnsi(txt), NumberText(),
            [&](int, int, int k) -> TEuColumn {
                switch (k) {
                    case 1: return {TEuQuantity::Length, length, [&](int r) { return p[r].Dystans; }};
                    case 2:
                        if (c.Circularity)
                            return {TEuQuantity::Length, length, [&](int r) { return p[r].Xa; }, "Distance, return pass"};
                        return {TEuQuantity::Velocity, std::string(kVelocityUnitNames[static_cast<size_t>(c.VelocityUnit)]),
                                [&](int r) { return p[r].Xa; }};
                    case 3:
                        // A third column after the time in a circularity export is reported here,
                        // when its heading is met.
                        EXPECT_FALSE(c.Circularity) << "a circularity sample has no acceleration";
                        return {TEuQuantity::Acceleration, "m/s^2", [&](int r) { return p[r].Xr; }};
                    default: return {};  // time
                }
            },
            1);
    }
}

}  // namespace
}  // namespace qmx
