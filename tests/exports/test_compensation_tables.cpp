// Compensation tables: every format and variant against files written on
// their own by compensation_golden.py, the input checks, the decided
// corrections, and the SIEMENS carry over many random lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "evaluation/point_statistics.h"
#include "evaluation/positioning_replay.h"
#include "evaluation/positioning_report_copy.h"
#include "evaluation/report_cycles_cases.h"
#include "evaluation/standards_evaluation.h"
#include "exports/compensation_tables.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// A positioning run's results as the main window holds them.
class TFixtureSource : public ICompensationSource {
public:
    // The fields are public so that a test sets just what it needs. The getters hand out
    // references to them, so the source has to outlive whatever keeps such a reference.
    TPunkt Mean;
    TCykl Cycles;
    TNaglowekPliku Header;
    double Coefficient = 11.7e-6;
    TUnitSettings UnitSettings;
    std::string FileName = "Frez_X_2026.pos";
    // FixtureJson writes this same moment as a literal text, so the two have to change together.
    TDateTime Clock = EncodeDate(2026, 12, 13) + EncodeTime(9, 30, 15, 0);
    TFormatSettings Dates;
    bool Backward = true;
    bool Rotary = false;

    const TPunkt& MeanPoints() const override { return Mean; }
    const TCykl& CurrentCycles() const override { return Cycles; }
    bool BackwardMeasured() const override { return Backward; }
    const TNaglowekPliku& CurrentHeader() const override { return Header; }
    bool RotaryAxis() const override { return Rotary; }
    double ExpansionCoefficient() const override { return Coefficient; }
    const TUnitSettings& Units() const override { return UnitSettings; }
    std::string OpenedFileName() const override { return FileName; }
    TDateTime Now() const override { return Clock; }
    const TFormatSettings& DateFormat() const override { return Dates; }

    // Points given directly: D, A, R per point; the first cycle has the same positions.
    void SetPoints(const std::vector<std::array<double, 3>>& points) {
        // Clearing first makes a second call replace the points instead of adding to them. The
        // cycle gets positions only; its readings keep their defaults, so the errors a table shows
        // come from Mean.
        Mean.Clear();
        Cycles.Clear();
        TPunkt& first = Cycles.Add().Punkt;
        for (const auto& p : points) {
            TPunktItem& m = Mean.Add();
            m.Dystans = p[0];
            m.Xa = p[1];
            m.Xr = p[2];
            first.Add().Dystans = p[0];
        }
    }
};

// Eleven targets, three cycles of a replayed run, with a polish date text so
// the code page shows.
TFixtureSource ReplayedFixture() {
    test::TReplayOptions o;
    o.Cycles = 3;
    o.Targets = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    const auto run = test::MakePositioningRun(o);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns the fixture.
    EXPECT_TRUE(run.Finished);
    TPositioningRun data;
    ComputeMeanCycle(run.Cycles, data);
    TFixtureSource f;
    // The results are assigned into the fixture because run and data are locals that end with this
    // function.
    f.Mean.Assign(data.MeanPoints);
    f.Cycles.Assign(run.Cycles);
    f.Header.Os = "X";
    f.Header.DataPomiaru = "13.12.2026 Łódź";
    f.Header.TypMaszyny = "Frezarka";
    f.Header.NumerSeryjny = "SN 12/3";
    return f;
}

// Seventeen significant digits bring a double back unchanged, so the script calculates with the
// same values as the C++ side. The longest such text has 24 characters, well inside the buffer.
std::string Exact(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

// One golden case. Name is both the key in the fixture JSON and the stem of the golden file, so it
// has to be unique, and renaming a variant means renaming its committed file.
struct TVariant {
    std::string Name;
    TCompensationOptions Options;
    bool InchSystem = false;
    bool Mirror = false;  // every D negated: a descending axis
    // Measured forward only: the mean points' backward values are the 0 the
    // report's copy holds, and the source says they were not measured.
    bool OneWay = false;
};

// The order matters: FixtureJson writes the variants in it, and that text is compared with the
// committed fixture byte for byte. Adding, moving or changing a variant therefore needs
// regenerated golden files.
std::vector<TVariant> Variants() {
    using F = TCompensationFormat;
    // Default options with only the format chosen. Variants rely on those defaults: the ones named
    // "um" that set no error unit count on micrometres, and "siemens_840" counts on Siemens840
    // being true.
    auto opt = [](F f) {
        TCompensationOptions o;
        o.Format = f;
        return o;
    };
    std::vector<TVariant> v;
    for (uint8_t unit : {kErrorUnitMm, kErrorUnitMicrometre}) {
        TCompensationOptions o = opt(F::Absolute);
        o.ErrorUnit = unit;
        o.BaseValue = 5;
        v.push_back({unit == kErrorUnitMm ? "absolute_mm" : "absolute_um", o});
    }
    // The inch variants also pass true for InchSystem, which the golden test turns into
    // DistanceUnit 2; the metric ones leave it false and get 0.
    for (uint8_t unit : {kErrorUnitInch, kErrorUnitMils}) {
        TCompensationOptions o = opt(F::Absolute);
        o.ErrorUnit = unit;
        o.BaseValue = 0.25;
        v.push_back({unit == kErrorUnitInch ? "absolute_inch" : "absolute_mils", o, true});
    }
    {
        TCompensationOptions o = opt(F::Absolute);
        o.BaseValue = 5;
        // The trailing flags are positional, in the field order InchSystem, Mirror, OneWay, so
        // false, true means metric and mirrored.
        v.push_back({"absolute_um_descending", o, false, true});
    }
    {
        TCompensationOptions o = opt(F::Incremental);
        o.BaseValue = 5;
        v.push_back({"incremental_um", o});
        // The entry pushed before holds its own copy of the options, so changing o here leaves the
        // micrometre variant as it was.
        o.ErrorUnit = kErrorUnitMils;
        o.BaseValue = 0.25;
        v.push_back({"incremental_mils", o, true});
    }
    {
        TCompensationOptions o = opt(F::Siemens);
        v.push_back({"siemens_840", o});
        o.Siemens840 = false;
        o.MeasuringSystem = 1;
        o.Axis = 1;
        v.push_back({"siemens_808_828", o});
        // Starting again from the defaults keeps the 808/828 settings of the previous variant
        // (Siemens840, MeasuringSystem, Axis) out of the ones that follow.
        o = opt(F::Siemens);
        o.ReversePoints = true;
        v.push_back({"siemens_reversed", o});
        o = opt(F::Siemens);
        o.Negate = true;
        o.BasePoint = 4;
        o.Axis = 2;
        v.push_back({"siemens_negated_base4", o});
        o = opt(F::Siemens);
        v.push_back({"siemens_descending", o, false, true});
    }
    v.push_back({"hp", opt(F::HP)});
    {
        TCompensationOptions o = opt(F::Fanuc);
        // Axis and BasePoint both count from 0: Axis 2 is the third axis, as the variant's name
        // says, and BasePoint 3 is the fourth of the eleven points.
        o.Axis = 2;
        o.BasePoint = 3;
        v.push_back({"fanuc_axis3_base3", o});
    }
    {
        TCompensationOptions o = opt(F::Heidenhain);
        o.Axis = 1;
        v.push_back({"heidenhain_y", o});
    }
    // A one-way run in every format.
    {
        TCompensationOptions o = opt(F::Absolute);
        o.BaseValue = 5;
        v.push_back({"absolute_um_one_way", o, false, false, true});
        // A fresh set of options, so the base value of 5 from the absolute variant does not carry
        // over into this one.
        o = opt(F::Incremental);
        v.push_back({"incremental_um_one_way", o, false, false, true});
        o = opt(F::Siemens);
        v.push_back({"siemens_840_one_way", o, false, false, true});
        o.Siemens840 = false;
        o.BasePoint = 2;
        v.push_back({"siemens_808_828_one_way", o, false, false, true});
        v.push_back({"hp_one_way", opt(F::HP), false, false, true});
        o = opt(F::Fanuc);
        o.BasePoint = 3;
        v.push_back({"fanuc_one_way", o, false, false, true});
        o = opt(F::Heidenhain);
        o.Axis = 2;
        v.push_back({"heidenhain_one_way", o, false, false, true});
    }
    return v;
}

std::string ReadFile(const fs::path& p) {
    // Binary mode keeps CR LF as written, on which the byte comparisons depend. A file that cannot
    // be opened gives an empty string, so a missing golden file shows up as a mismatch.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string FixtureJson(const TFixtureSource& f, const std::vector<TVariant>& variants) {
    // Written by hand in a fixed layout, because the text itself is compared with the committed
    // fixture.json and a changed blank already counts as a difference. Texts go in without
    // escaping, so names and header values must not hold quotes or backslashes.
    std::ostringstream j;
    j << "{\"points\": [";
    for (int i = 0; i < f.Mean.Count(); ++i)
        j << (i ? ", " : "") << "[\"" << Exact(f.Mean[i].Dystans) << "\", \"" << Exact(f.Mean[i].Xa) << "\", \""
          << Exact(f.Mean[i].Xr) << "\"]";
    j << "], \"first_cycle\": [";
    for (int i = 0; i < f.Cycles[0].Punkt.Count(); ++i)
        j << (i ? ", " : "") << "\"" << Exact(f.Cycles[0].Punkt[i].Dystans) << "\"";
    j << "], \"axis\": \"" << f.Header.Os << "\", \"date\": \"" << f.Header.DataPomiaru << "\", \"file\": \""
      << f.FileName << "\", \"now\": \"2026-12-13 09:30:15\", \"coefficient\": " << Exact(f.Coefficient)
      << ", \"variants\": {";
    // The points above are written once, unmirrored and with both directions. The mirror and
    // one_way flags leave it to the script to change them, just as the golden test does on its own
    // side, so the two calculations start from the same data.
    for (size_t i = 0; i < variants.size(); ++i) {
        const TVariant& v = variants[i];
        const TCompensationOptions& o = v.Options;
        j << (i ? ", " : "") << "\"" << v.Name << "\": {\"format\": " << static_cast<int>(o.Format)
          << ", \"system\": " << o.MeasuringSystem << ", \"base\": " << o.BasePoint
          << ", \"base_value\": " << Exact(o.BaseValue) << ", \"error_unit\": " << static_cast<int>(o.ErrorUnit)
          << ", \"axis\": " << o.Axis << ", \"s840\": " << (o.Siemens840 ? "true" : "false")
          << ", \"reverse\": " << (o.ReversePoints ? "true" : "false")
          << ", \"negate\": " << (o.Negate ? "true" : "false") << ", \"mirror\": " << (v.Mirror ? "true" : "false")
          << ", \"one_way\": " << (v.OneWay ? "true" : "false") << "}";
    }
    j << "}}\n";
    return j.str();
}

TFixtureSource Mirrored(const TFixtureSource& f) {
    // The negation works on a copy, since the same fixture serves the variants that follow. Mean
    // points and cycles change together so that they still describe the same targets. A position
    // of 0 turns into -0.0, which must not show as a difference in the printed table.
    TFixtureSource m = f;
    for (TPunktItem& p : m.Mean) p.Dystans = -p.Dystans;
    for (TCyklItem& c : m.Cycles)
        for (TPunktItem& p : c.Punkt) p.Dystans = -p.Dystans;
    return m;
}

// The golden files are committed; the script writes them again from the
// committed fixture, and our tables must equal them byte for byte.
TEST(CompensationGolden, EveryFormatAndVariantEqualsTheIndependentScript) {
    // Three texts meet for each variant: our table, the file the script writes now and the
    // committed golden file. A difference between the first two is a difference in calculation or
    // layout; one between the last two means that the script or its input has changed since the
    // golden files were made.
    TFixtureSource fixture = ReplayedFixture();
    ASSERT_EQ(fixture.Mean.Count(), 11);
    const std::vector<TVariant> variants = Variants();
    const fs::path golden = fs::path(QMX_TEST_DIR) / "golden";
    const std::string json = FixtureJson(fixture, variants);
    // The replay is deterministic: the committed fixture is this run.
    EXPECT_EQ(ReadFile(golden / "fixture.json"), json) << "fixture changed; regenerate the golden files";

    const fs::path out = fs::path(QMX_BINARY_DIR) / "compensation_golden";
    // Cleared first, so that files of an earlier run cannot stand in for ones the script did not
    // write this time.
    fs::remove_all(out);
    fs::create_directories(out);
    { std::ofstream(out / "fixture.json", std::ios::binary) << json; }
    // The temporary stream above ended with its statement, so fixture.json is flushed and closed
    // before another process reads it.
    const std::string command = std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/compensation_golden.py " +
        (out / "fixture.json").string() + " " + (out / "files").string();
    // Fatal, because without the script's files each variant below would only be compared with an
    // empty text.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    for (const TVariant& v : variants) {
        SCOPED_TRACE(v.Name);
        // Each variant gets a source of its own, so the unit, direction and zeroed values set
        // below do not reach the next one.
        TFixtureSource source = v.Mirror ? Mirrored(fixture) : fixture;
        source.UnitSettings.DistanceUnit = v.InchSystem ? 2 : 0;
        if (v.OneWay) {
            // An Xr of 0 could also be a real reading; this flag is what tells the table that the
            // backward values were not measured.
            source.Backward = false;
            for (TPunktItem& p : source.Mean) p.Xr = 0;
        }
        const TCompensationTable table = BuildCompensationTable(source, v.Options);
        ASSERT_TRUE(table.Built()) << table.Problem.Key;
        // Comparing the encoded bytes and not the lines brings the line ends and the code page
        // into the check as well.
        const std::string ours = CompensationFileBytes(table.Lines);
        // Kept beside the script's files, to compare by eye when they differ.
        fs::create_directories(out / "ours");
        std::ofstream(out / "ours" / (v.Name + ".txt"), std::ios::binary) << ours;
        const std::string script = ReadFile(out / "files" / (v.Name + ".txt"));
        EXPECT_EQ(ours, script);
        EXPECT_EQ(ReadFile(golden / (v.Name + ".txt")), script) << "committed golden file differs from the script";
    }
}

// ---- inputs a table cannot be built from ------------------------------------

TEST(CompensationInputs, MissingCyclePointsOrChoicesGiveNoLinesAndTheKeyOfWhy) {
    using F = TCompensationFormat;
    // The defaults of axis, system and unit are accepted by every format, so a row names one of
    // them only when it matters to that row.
    struct Case {
        const char* what;
        int points;
        bool cycle;
        F format;
        int base;
        const char* problem;  // language key; "" = built
        int axis = 0;
        int system = 0;
        uint8_t unit = kErrorUnitMicrometre;
    };
    // The rows fix the limits. SIEMENS and Fanuc need two points, the others one. Base points run
    // from 0 to count - 1, so 3 is refused for three points. Axis index 8 is too high for Fanuc
    // and 3 for Heidenhain, and a measuring system of 2 is refused. A choice that the format does
    // not use is not checked: a base of -1 passes for HP and an axis of -1 for Absolute.
    const Case cases[] = {
        {"no cycle", 3, false, F::Absolute, 0, "ErrTabKompBrakCyklu"},
        {"no mean point", 0, true, F::Absolute, 0, "ErrTabKompBrakPunktow"},
        {"one point absolute", 1, true, F::Absolute, 0, ""},
        {"one point incremental", 1, true, F::Incremental, 0, ""},
        {"one point HP", 1, true, F::HP, 0, ""},
        {"one point Heidenhain", 1, true, F::Heidenhain, 0, ""},
        {"one point SIEMENS", 1, true, F::Siemens, 0, "ErrTabKompDwaPunkty"},
        {"one point Fanuc", 1, true, F::Fanuc, 0, "ErrTabKompDwaPunkty"},
        {"two points SIEMENS", 2, true, F::Siemens, 1, ""},
        {"two points Fanuc", 2, true, F::Fanuc, 1, ""},
        {"SIEMENS base beyond the list", 3, true, F::Siemens, 3, "ErrTabKompPunktBazowy"},
        {"Fanuc no base chosen", 3, true, F::Fanuc, -1, "ErrTabKompPunktBazowy"},
        {"base unused by HP", 3, true, F::HP, -1, ""},
        {"SIEMENS no axis", 3, true, F::Siemens, 0, "ErrTabKompOs", -1},
        {"Fanuc axis 9", 3, true, F::Fanuc, 0, "ErrTabKompOs", 8},
        {"Heidenhain fourth axis", 3, true, F::Heidenhain, 0, "ErrTabKompOs", 3},
        {"axis unused by Absolute", 3, true, F::Absolute, 0, "", -1},
        {"SIEMENS no measuring system", 3, true, F::Siemens, 0, "ErrTabKompSystem", 0, 2},
        {"measuring system unused by Fanuc", 3, true, F::Fanuc, 0, "", 0, -1},
        {"no error unit", 3, true, F::Absolute, 0, "ErrTabKompJednostka", 0, 0, 4},
        {"unknown format", 3, true, static_cast<F>(6), 0, "ErrTabKompFormat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFixtureSource s;
        std::vector<std::array<double, 3>> pts;
        for (int i = 0; i < c.points; ++i) pts.push_back({10.0 * i, 0.001 * i, 0.002 * i});
        s.SetPoints(pts);
        // SetPoints makes a cycle each time, so the "no cycle" row has to take it away again. Its
        // three mean points remain, which shows that they are not enough on their own.
        if (!c.cycle) s.Cycles.Clear();
        // Without points the first cycle would be empty too. Giving it one position leaves the
        // missing mean points as the only reason to refuse.
        if (c.points == 0 && c.cycle) s.Cycles[0].Punkt.Add().Dystans = 0;
        TCompensationOptions o;
        o.Format = c.format;
        o.BasePoint = c.base;
        o.Axis = c.axis;
        o.MeasuringSystem = c.system;
        o.ErrorUnit = c.unit;
        const TCompensationTable t = BuildCompensationTable(s, o);
        // An empty key stands for success. The checks below tie the results together: lines come
        // only with an empty key, and a refused table has none.
        const bool built = *c.problem == 0;
        EXPECT_EQ(t.Built(), built);
        EXPECT_EQ(t.Problem.Key, c.problem);
        EXPECT_TRUE(t.Problem.Arguments.empty());
        EXPECT_EQ(t.Lines.empty(), !built);
    }
}

// A rotary run, in arc seconds (targets 0, 2, 4, 6 degrees as 0 .. 21600) and
// in degrees, gives no table in any format: each writes millimetre positions
// and micrometre errors, so 2 degrees would be "7200.0000 mm" and 0.317 arc
// seconds "317 µm". Nothing of it is written, no base point is offered, and
// the key says why; the same points of a linear run make a table.
TEST(CompensationRotary, ARotaryRunGivesNoTableInAnyFormat) {
    // Both rows describe the same run: a step of 7200 arc seconds is 2 degrees, and the errors of
    // the second row are those of the first divided by 3600.
    const struct {
        const char* unit;
        int angleUnit;
        double step, forward, backward;  // in the unit
    } units[] = {{"asec", 0, 7200, 0.317, -1.321}, {"deg", 2, 2, 0.317 / 3600, -1.321 / 3600}};
    for (const auto& u : units) {
        // Formats 0 to 5 are the known ones; 6 is the value the input test uses for an unknown
        // format.
        for (int format = 0; format < 6; ++format) {
            SCOPED_TRACE(std::string(u.unit) + " " + std::string(kCompensationFormatNames[format]));
            TFixtureSource s;
            std::vector<std::array<double, 3>> pts;
            // The first point is given a plain 0 because backward is negative, and multiplying it
            // by 0 would give -0.0.
            for (int i = 0; i < 4; ++i)
                pts.push_back({u.step * i, i == 0 ? 0 : u.forward * i, i == 0 ? 0 : u.backward * i});
            s.SetPoints(pts);
            s.UnitSettings.AngleUnit = u.angleUnit;
            s.UnitSettings.RotaryMode = true;
            TCompensationOptions o;
            o.Format = static_cast<TCompensationFormat>(format);
            o.BasePoint = 0;
            s.Rotary = true;
            const TCompensationTable t = BuildCompensationTable(s, o);
            EXPECT_FALSE(t.Built());
            EXPECT_EQ(t.Problem.Key, "ErrTabKompObrot");
            EXPECT_TRUE(t.Lines.empty());
            EXPECT_TRUE(t.StepWarning.Empty());
            EXPECT_TRUE(CompensationBasePointItems(s, false).empty());
            // Only this flag changes between the two builds. RotaryMode stays set in the units, so
            // the refusal is shown to follow from RotaryAxis() and not from the unit settings.
            s.Rotary = false;
            EXPECT_TRUE(BuildCompensationTable(s, o).Built()) << "the points themselves make a table";
        }
    }
}

// ---- decided corrections -----------------------------------------------------

TEST(CompensationFanuc, ReferenceIsTheBasePointNumberAndIntervalIsInMicrometres) {
    TFixtureSource s;
    s.SetPoints({{-50, 0.001, 0.003}, {-25, 0.004, 0.006}, {0, 0.010, 0.012}, {25, 0.011, 0.013}});
    TCompensationOptions o;
    o.Format = TCompensationFormat::Fanuc;
    o.Axis = 0;
    // Index 2 is the point at 0 mm. The expected values -9, 3, 6, 1 add up along the list to -9,
    // -6, 0, 1, which is each mean error minus the 11 µm of the base point, so the sum is zero
    // exactly there. The interval of 25 mm appears as 25000.
    o.BasePoint = 2;
    const auto t = BuildCompensationTable(s, o);
    ASSERT_TRUE(t.Built());
    const std::vector<std::string> expected = {"G10L50;", "N3605P1R0;", "N3620P1R2;", "N3621P1R0;", "N3622P1R3;",
                                               "N3623P1R1;", "N3624P1R25000;",
                                               // m = 0.002, 0.005, 0.011, 0.012 mm; first minus base, then the steps.
                                               "N10000P1R-9;", "N10001P1R3;", "N10002P1R6;", "N10003P1R1;", "G11;"};
    EXPECT_EQ(t.Lines, expected);
}

TEST(CompensationBacklash, MeanBacklashIsInMachineMicrometresForEveryErrorUnit) {
    // Reversal A − R: 0.004 and 0.006 mm, mean 5 µm.
    TFixtureSource s;
    s.SetPoints({{0, 0.004, 0.0}, {10, 0.010, 0.004}});
    // The error unit changes only the error columns; the backlash line must read the same under
    // all four units.
    for (uint8_t unit : {kErrorUnitMm, kErrorUnitMicrometre, kErrorUnitInch, kErrorUnitMils}) {
        for (auto f : {TCompensationFormat::Absolute, TCompensationFormat::Incremental, TCompensationFormat::HP}) {
            // Unit and format packed into one number for the trace: the tens digit is the unit and
            // the last digit the format.
            SCOPED_TRACE(static_cast<int>(unit) * 10 + static_cast<int>(f));
            TCompensationOptions o;
            o.Format = f;
            o.ErrorUnit = unit;
            const auto t = BuildCompensationTable(s, o);
            // The head of an HP table is longer, so its backlash line stands at index 10 and not
            // 6.
            const int line = f == TCompensationFormat::HP ? 10 : 6;
            // Fatal, because the next line indexes the list and a short table would be read past
            // its end.
            ASSERT_GT(t.Lines.size(), static_cast<size_t>(line));
            EXPECT_EQ(t.Lines[line], "Mean Backlash: 5 Machine Units");
        }
    }
}

// Forward only, targets 0/2/4, two cycles: 0.0, 56.7, 113.3 µm, then a
// cycle stopped after 0.0, 56.7. The stopped cycle is left out; every format
// corrects by the forward means and computes no backlash. Worked by hand.
TEST(CompensationOneWay, AStoppedOneWayRunCorrectsByItsForwardMeansInEveryFormat) {
    TPositioningRun run;
    for (const std::vector<double>& readings : {std::vector<double>{0.0, 0.0567, 0.1133}, {0.0, 0.0567}}) {
        TCyklItem& cycle = run.CurrentCycles.Add();
        for (size_t j = 0; j < readings.size(); ++j)
            cycle.Punkt.Add() = {2.0 * static_cast<double>(j), readings[j], kNoValue};
        cycle.Punkt_X.Share(cycle.Punkt);
        cycle.Punkt_Y.Share(cycle.Punkt);
    }
    TPositioningReportCopy copy;
    // The table is built from the data the report shows, not from the raw run, so the stopped
    // cycle is already left out of the means. The result is a reference, so run and copy both stay
    // alive as named locals while it is used.
    const TPositioningRun& shown = copy.Prepare(run, {0, true});
    TFixtureSource s;
    s.Mean.Assign(shown.MeanPoints);
    s.Cycles.Assign(shown.CurrentCycles);
    // Asked with the same method and forward-only values that Prepare was given. If the two
    // disagreed, the table would take unmeasured backward values for readings.
    s.Backward = !OneWayCopy(0, true);
    s.Header.Os = "X";
    ASSERT_FALSE(s.Backward);

    using F = TCompensationFormat;
    // Everything but format and base point stays at its default, so errors are printed in whole
    // micrometres and 0.0567 mm shows as 57.
    auto build = [&s](F f, int base = 0) {
        TCompensationOptions o;
        o.Format = f;
        o.BasePoint = base;
        const auto t = BuildCompensationTable(s, o);
        EXPECT_TRUE(t.Built()) << t.Problem.Key;
        return t.Lines;
    };
    // The last n lines, which leaves the head out of the comparison. n must not exceed the number
    // of lines.
    auto tail = [](const std::vector<std::string>& lines, size_t n) {
        return std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(n), lines.end());
    };
    // Right-aligns each field in its column: "57" in a width of 20 gets 18 blanks in front. The
    // comparison before the subtraction keeps the unsigned difference from wrapping when a field
    // is wider than its column, and such a field is kept whole.
    auto row = [](std::vector<std::string> fields, std::vector<size_t> widths) {
        std::string line;
        for (size_t i = 0; i < fields.size(); ++i)
            line += std::string(widths[i] > fields[i].size() ? widths[i] - fields[i].size() : 0, ' ') + fields[i];
        return line;
    };
    const std::vector<size_t> w5 = {6, 20, 20, 20, 20};
    const auto absolute = build(F::Absolute);
    EXPECT_EQ(absolute[5], "Number of Target Positions: 3");
    EXPECT_EQ(absolute[6], "Mean Backlash: not measured");
    // With "--" in the reverse column, the mean column repeats the forward error instead of
    // averaging it with a 0, which would give 28 in place of 57.
    EXPECT_EQ(tail(absolute, 3), (std::vector<std::string>{row({"1", "0.0000", "0", "--", "0"}, w5),
                                                            row({"2", "2.0000", "57", "--", "57"}, w5),
                                                            row({"3", "4.0000", "113", "--", "113"}, w5)}));
    const auto incremental = build(F::Incremental);
    EXPECT_EQ(incremental[6], "Mean Backlash: not measured");
    // Three points give two rows, one for each interval, with the position it starts from. The
    // steps are 56.7 and 113.3 - 56.7 = 56.6 µm, and both round to 57.
    EXPECT_EQ(tail(incremental, 2), (std::vector<std::string>{row({"1", "0.0000", "57", "--", "57"}, w5),
                                                               row({"2", "2.0000", "57", "--", "57"}, w5)}));
    const auto hp = build(F::HP);
    EXPECT_EQ(hp[10], "Mean Backlash: not measured");
    // HP rows have no mean column, hence four widths and not five.
    EXPECT_EQ(tail(hp, 3), (std::vector<std::string>{row({"1", "0.0000", "0", "--"}, {6, 20, 20, 20}),
                                                      row({"2", "2.0000", "57", "--"}, {6, 20, 20, 20}),
                                                      row({"3", "4.0000", "113", "--"}, {6, 20, 20, 20})}));
    // SIEMENS: no backlash line; 0.0567 rounds to 0.057, the 0.3 µm it
    // dropped go into 0.1133: 0.113.
    EXPECT_EQ(build(F::Siemens), (std::vector<std::string>{"%_N_AX1_EEC_INI", "", "METRIC", "", "CHANDATA(1)",
                                                           "N32700 $MA_ENC_COMP_ENABLE[0,AX1]=1",
                                                           "$AA_ENC_COMP_MIN[0,AX1]=0.0000",
                                                           "$AA_ENC_COMP_MAX[0,AX1]=4.0000",
                                                           "$AA_ENC_COMP_STEP[0,AX1]=2.0000",
                                                           "$AA_ENC_COMP[0,0,AX1]=0.0000",
                                                           "$AA_ENC_COMP[0,1,AX1]=0.0570",
                                                           "$AA_ENC_COMP[0,2,AX1]=0.1130", "M17"}));
    // Fanuc: 56.7 and 56.6 µm steps.
    EXPECT_EQ(tail(build(F::Fanuc), 4),
              (std::vector<std::string>{"N10000P1R0;", "N10001P1R57;", "N10002P1R57;", "G11;"}));
    // Heidenhain: no BACKLASH column, the X column the forward error.
    EXPECT_EQ(build(F::Heidenhain),
              (std::vector<std::string>{"BEGIN\tFrez_X_2026.pos\tMM", row({"NR", "AXISPOS", "X", "Y", "Z"}, {10, 20, 20, 20, 20}),
                                        row({"1", "0.0000", "0", "0", "0"}, w5),
                                        row({"2", "2.0000", "57", "0", "0"}, w5),
                                        row({"3", "4.0000", "113", "0", "0"}, w5), "[END]"}));
}

// The tables of runs stopped or left with an empty cycle, by each method:
// the errors equal those worked out from the readings the report keeps.
TEST(CompensationOneWay, EveryMethodsTableCorrectsByTheMeansOfWhatWasMeasured) {
    for (const test::TRunCase& c : test::AllRunCases()) {
        if (c.Mps()) continue;  // an MPS axis has no compensation table
        SCOPED_TRACE(c.Name());
        const test::TReadings readings = test::CaseReadings(c);
        const test::TOracleResult o = test::RunCyclesOracle(c, readings);
        // Fatal, because an empty result would let the loop over the points finish without
        // comparing a single one.
        ASSERT_FALSE(o.Compensation.empty()) << "oracle failed";
        TPositioningRun run;
        run.CurrentCycles = test::CaseCycles(readings);
        TPositioningReportCopy copy;
        const TPositioningRun& shown = copy.Prepare(run, {c.Method(), c.ForwardOnly()});
        TFixtureSource s;
        s.Mean.Assign(shown.MeanPoints);
        s.Cycles.Assign(shown.CurrentCycles);
        // Method and direction come from the case here, so the source reports backward values
        // exactly when the copy made above holds them.
        s.Backward = !OneWayCopy(c.Method(), c.ForwardOnly());
        TCompensationOptions opt;
        opt.Format = TCompensationFormat::Absolute;
        // In millimetres the mean column has four decimals, fine enough to compare with the
        // oracle's value directly; whole micrometres would hide smaller differences.
        opt.ErrorUnit = kErrorUnitMm;
        const auto t = BuildCompensationTable(s, opt);
        ASSERT_TRUE(t.Built()) << t.Problem.Key;
        // Ten head lines come before the rows, and each point has one row. The exact count also
        // makes the indexing below valid.
        ASSERT_EQ(t.Lines.size(), 10 + o.Compensation.size());
        EXPECT_EQ(t.Lines[6].find("not measured") != std::string::npos, c.ForwardOnly());
        for (size_t j = 0; j < o.Compensation.size(); ++j) {
            // Splitting at blanks works because no column is left empty: an unmeasured reverse
            // value is printed as "--".
            std::istringstream fields(t.Lines[10 + j]);
            std::string number, position, forward, reverse, mean;
            fields >> number >> position >> forward >> reverse >> mean;
            // Four decimals can be off by half of the last one, 0.00005; the 1e-12 leaves room for
            // binary rounding at that very limit.
            EXPECT_NEAR(std::stod(mean), o.Compensation[j], 0.00005 + 1e-12) << j;
            EXPECT_EQ(reverse == "--", c.ForwardOnly()) << j;
        }
    }
}

TEST(CompensationStep, UnevenPointsWarnForSiemensAndFanucOnly) {
    using F = TCompensationFormat;
    struct Case {
        const char* what;
        std::vector<double> positions;
        F format;
        bool reverse;
        // The warning's arguments: the interval's number and the step; none: no warning.
        std::vector<std::string> warning;
    };
    // The step is the first interval, and the warning names the first later interval that differs
    // from it by more than 1 µm, counted from 1. Positions 0, 10, 25, 30 have intervals 10, 15 and
    // 5, so it gives "2" and "10.0000". Reversed, 0, 10, 20, 35 is walked as 35, 20, 10, 0: the
    // first interval is 15 and the second is already different. SIEMENS gives the step without its
    // sign, while Fanuc keeps it.
    const Case cases[] = {
        {"even", {0, 10, 20, 30}, F::Siemens, false, {}},
        {"within 1 µm", {0, 10, 20.0009, 30}, F::Siemens, false, {}},
        {"one interval 2 µm longer", {0, 10, 20.002, 30}, F::Siemens, false, {"2", "10.0000"}},
        {"uneven, Fanuc", {0, 10, 25, 30}, F::Fanuc, false, {"2", "10.0000"}},
        {"uneven descending, Fanuc keeps the sign", {0, -10, -20, -35}, F::Fanuc, false, {"3", "-10.0000"}},
        {"uneven reversed, SIEMENS counts in its order", {0, 10, 20, 35}, F::Siemens, true, {"2", "15.0000"}},
        {"even, reversed", {0, 10, 20, 30}, F::Siemens, true, {}},
        {"even, descending", {0, -10, -20, -30}, F::Fanuc, false, {}},
        {"uneven, Absolute does not care", {0, 10, 25, 30}, F::Absolute, false, {}},
        {"two points", {0, 10}, F::Fanuc, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFixtureSource s;
        std::vector<std::array<double, 3>> pts;
        // The errors are the same at each point, so the rows differ only in their positions,
        // format and order.
        for (double d : c.positions) pts.push_back({d, 0.001, 0.002});
        s.SetPoints(pts);
        TCompensationOptions o;
        o.Format = c.format;
        o.ReversePoints = c.reverse;
        const auto t = BuildCompensationTable(s, o);
        // Uneven points do not stop the table. It is built all the same, and the warning comes
        // beside it for the caller to show.
        ASSERT_TRUE(t.Built()) << t.Problem.Key;
        EXPECT_EQ(t.StepWarning.Key, c.warning.empty() ? "" : "InfoTabKompKrok");
        EXPECT_EQ(t.StepWarning.Arguments, c.warning);
    }
}

TEST(CompensationTexts, ControlCharactersInHeaderAndFileNameCannotAddLines) {
    TFixtureSource s;
    s.SetPoints({{0, 0, 0}, {10, 0.001, 0.002}});
    // A line break taken over as it stands would make M30, the program end code, a line of its own
    // in the table. CR and LF are replaced one by one, which is why two underscores are expected
    // in "X__M30".
    s.Header.Os = "X\r\nM30";
    s.Header.DataPomiaru = "2026\n12";
    s.FileName = "run\t1\x7f.pos";
    for (auto f : {TCompensationFormat::Absolute, TCompensationFormat::HP, TCompensationFormat::Heidenhain}) {
        TCompensationOptions o;
        o.Format = f;
        const auto t = BuildCompensationTable(s, o);
        ASSERT_TRUE(t.Built());
        for (size_t i = 0; i < t.Lines.size(); ++i) {
            const std::string& line = t.Lines[i];
            EXPECT_EQ(line.find_first_of("\r\n\x7f"), std::string::npos) << line;
            // The only tabs are the two the Heidenhain head line puts around the name.
            if (!(f == TCompensationFormat::Heidenhain && i == 0))
                EXPECT_EQ(line.find('\t'), std::string::npos) << line;
        }
        // The Heidenhain head names only the file; the other two formats put the axis, the file
        // name and the date in their first three lines.
        if (f == TCompensationFormat::Heidenhain) {
            EXPECT_EQ(t.Lines[0], "BEGIN\trun_1_.pos\tMM");
        } else {
            EXPECT_EQ(t.Lines[0], "Qmx50 Linear Error Plot - X__M30-Axis");
            EXPECT_EQ(t.Lines[1], "Filename: run_1_.pos");
            EXPECT_EQ(t.Lines[2], "Acquisition date: 2026_12");
        }
    }
}

// The C1 controls (U+0080-U+009F) are as much control characters as the C0
// ones: a header read from a file keeps a byte the code page leaves undefined
// as such a character, and the table file would give the byte back.
TEST(CompensationTexts, EveryControlCharacterBecomesAnUnderscore) {
    // The texts are UTF-8, and a control character becomes one underscore however many bytes it
    // takes: C2 80 gives a single "_". Deciding byte by byte would damage letters such as "Ł",
    // whose second byte is 0x81.
    const struct {
        std::string in, out;
    } rows[] = {
        {"X\x01Z", "X_Z"},
        {"X\x1FZ", "X_Z"},
        {"X\x7FZ", "X_Z"},
        {"X\xC2\x80Z", "X_Z"},  // U+0080
        {"X\xC2\x81Z", "X_Z"},  // U+0081
        {"X\xC2\x9FZ", "X_Z"},  // U+009F
        {"X\x81Z", "X_Z"},  // a stray byte counts as its own code point
        {"\x9F", "_"},
        {"X\xC2\xA0Z", "X\xC2\xA0Z"},  // U+00A0, no-break space: printable
        {"\xC5\x81\xC3\xB3\x64\xC5\xBA", "\xC5\x81\xC3\xB3\x64\xC5\xBA"},  // "Łódź": 0x81 inside a character
        {"\xE2\x80\x94", "\xE2\x80\x94"},  // em dash: 0x80 inside a character
        {"X\xC2", "X\xC2"},  // a cut-off lead byte stands for U+00C2
        {"", ""},
    };
    for (const auto& r : rows) EXPECT_EQ(ReplaceControlCharacters(r.in), r.out) << r.in;

    TFixtureSource s;
    s.SetPoints({{0, 0, 0}, {10, 0.001, 0.002}});
    s.Header.Os = "X\xC2\x81Z";
    // The literal is split because a hex escape takes in each hex digit that follows it: joined,
    // the 12 would become part of the escape.
    s.Header.DataPomiaru =
        "2026\xC2\x85"
        "12";
    s.FileName = "run\x9B.pos";
    TCompensationOptions o;
    o.Format = TCompensationFormat::Absolute;
    const auto t = BuildCompensationTable(s, o);
    ASSERT_TRUE(t.Built());
    EXPECT_EQ(t.Lines[0], "Qmx50 Linear Error Plot - X_Z-Axis");
    EXPECT_EQ(t.Lines[1], "Filename: run_.pos");
    EXPECT_EQ(t.Lines[2], "Acquisition date: 2026_12");
    const std::string bytes = CompensationFileBytes(t.Lines);
    // Reading the bytes as unsigned char matters: where plain char is signed, c >= 0x80 would
    // never hold and the check could not fail.
    for (unsigned char c : bytes) EXPECT_FALSE(c >= 0x80 && c <= 0x9F) << int(c);
}

TEST(CompensationTexts, NumbersUseAPointWhateverTheDateSettings) {
    TFixtureSource s;
    s.SetPoints({{0, 0, 0}, {10.5, 0.0015, 0.0025}});
    // By these settings 10.5 would be written with a comma. The table is read by a machine
    // control, so its decimal point must not follow the settings for dates and numbers on screen.
    s.Dates.DecimalSeparator = ',';
    s.Dates.ThousandSeparator = '.';
    TCompensationOptions o;
    o.Format = TCompensationFormat::Absolute;
    o.ErrorUnit = kErrorUnitMm;
    const auto t = BuildCompensationTable(s, o);
    ASSERT_TRUE(t.Built());
    // The last column is the mean of both directions, (0.0015 + 0.0025) / 2 = 0.0020. The fields
    // are right-aligned in widths of 6 and four times 20.
    EXPECT_EQ(t.Lines.back(), "     2             10.5000              0.0015              0.0025              0.0020");
}

TEST(CompensationFile, LinesEndInCrLfAndSignsAreInTheAnsiCodePage) {
    // The last line gets its CR LF too, and an empty line is a CR LF alone. \x43 is the letter C,
    // written as an escape because C is itself a hex digit and would be drawn into \xB0.
    EXPECT_EQ(CompensationFileBytes({"Fwd. [\u00B5m]", "", "\u00B5m/\u00B0C"}),
              std::string("Fwd. [\xB5m]\r\n\r\n\xB5m/\xB0\x43\r\n"));
    const fs::path dir = fs::path(QMX_BINARY_DIR) / "compensation_save";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "table.txt";
    // The old content is longer than the new one, so if saving did not cut the file off first, the
    // rest of it would still follow "G11;".
    std::ofstream(file) << "an earlier, longer table\n\n\n";
    SaveCompensationFile(file.string(), {"G10L50;", "G11;"});
    EXPECT_EQ(ReadFile(file), "G10L50;\r\nG11;\r\n");
    // A folder that does not exist: an exception, and nothing is left behind.
    EXPECT_ANY_THROW(SaveCompensationFile((dir / "missing" / "t.txt").string(), {"x"}));
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(CompensationBasePoints, ItemsFollowTheUnitSystemAndTheOrder) {
    TFixtureSource s;
    // Multiples of 25.4 mm, so that the same points are whole inches: 50.8 mm is 2.000000 inch.
    s.SetPoints({{0, 0, 0}, {25.4, 0, 0}, {50.8, 0, 0}});
    s.UnitSettings.DistanceUnit = 1;  // µm: positions stay in mm
    EXPECT_EQ(CompensationBasePointItems(s, false),
              (std::vector<std::string>{"0.0000 mm", "25.4000 mm", "50.8000 mm"}));
    // Distance unit 3 belongs to the inch system, as 2 does in the golden test. Positions then
    // have six decimals instead of four, and the true argument lists the last point first, in the
    // order SIEMENS uses for reversed points.
    s.UnitSettings.DistanceUnit = 3;
    EXPECT_EQ(CompensationBasePointItems(s, true),
              (std::vector<std::string>{"2.000000 inch", "1.000000 inch", "0.000000 inch"}));
    // Distance units 0 and 1 lead to the metric pair, micrometre and millimetre; 2 and 3 lead to
    // the inch pair, mils and inch.
    EXPECT_EQ(CompensationErrorUnitOf(0, 0), kErrorUnitMicrometre);
    EXPECT_EQ(CompensationErrorUnitOf(1, 1), kErrorUnitMm);
    EXPECT_EQ(CompensationErrorUnitOf(2, 0), kErrorUnitMils);
    EXPECT_EQ(CompensationErrorUnitOf(3, 1), kErrorUnitInch);
}

// ---- SIEMENS carry -------------------------------------------------------------

// Parses "$AA_ENC_COMP[s,k,X]=v" lines back.
std::vector<double> SiemensValues(const std::vector<std::string>& lines) {
    // The opening bracket in the prefix picks out the value lines: the MIN, MAX and STEP lines go
    // on with an underscore there. Values come back in file order, one for each point.
    std::vector<double> values;
    for (const std::string& l : lines)
        if (l.rfind("$AA_ENC_COMP[", 0) == 0) values.push_back(std::strtod(l.c_str() + l.find('=') + 1, nullptr));
    return values;
}

TEST(CompensationSiemensCarry, ValuesAreWholeMicrometresAndAddUpToTheSignedSum) {
    // The fixed seed repeats the same lists on each run with the same standard library, so a
    // failing run number can be found again. The distributions may give other numbers with another
    // library.
    std::mt19937_64 rng(20261213);
    std::uniform_int_distribution<int> count(2, 1024);
    std::uniform_real_distribution<double> error(-1.0, 1.0);
    std::uniform_int_distribution<int> coin(0, 1);
    for (int run = 0; run < 10000; ++run) {
        const int n = count(rng);
        TFixtureSource s;
        std::vector<std::array<double, 3>> pts(n);
        for (int i = 0; i < n; ++i) pts[i] = {5.0 * i, error(rng), error(rng)};
        s.SetPoints(pts);
        TCompensationOptions o;
        o.Format = TCompensationFormat::Siemens;
        o.ReversePoints = coin(rng);
        o.Negate = coin(rng);
        // Drawn from 0 to n - 1, so the base point is valid for each list length and the table is
        // always expected to be built.
        o.BasePoint = std::uniform_int_distribution<int>(0, n - 1)(rng);
        const auto t = BuildCompensationTable(s, o);
        ASSERT_TRUE(t.Built());
        const std::vector<double> values = SiemensValues(t.Lines);
        ASSERT_EQ(static_cast<int>(values.size()), n);
        // The signed sum of the work list's errors, relative to the base point.
        const int b = o.ReversePoints ? n - 1 - o.BasePoint : o.BasePoint;
        // BasePoint counts in the order of the work list, so with reversed points it has to be
        // turned back: of 10 points, base 2 is pts[7]. The sum itself can run in the original
        // order, since the direction does not change it. Long double keeps the rounding of up to
        // 1024 additions far below the limit checked at the end.
        long double signedSum = 0, written = 0;
        for (int i = 0; i < n; ++i)
            signedSum += (o.Negate ? -1.0L : 1.0L) *
                (((long double)pts[i][1] - pts[b][1]) + ((long double)pts[i][2] - pts[b][2])) / 2;
        for (double v : values) {
            // A value such as 0.057 has no exact binary form, so the test for whole micrometres
            // allows a tiny distance from the nearest integer.
            const double um = v * 1000;
            ASSERT_NEAR(um, std::round(um), 1e-6) << v;
            written += v;
        }
        // What rounding drops at one point is carried into the next, so after the last point at
        // most half a micrometre is left over, however long the list is. Rounding each point on
        // its own could drift by up to 0.5 µm per point. The limit of 0.0006 mm is that half
        // micrometre and a small margin.
        ASSERT_LE(std::fabs(static_cast<double>(written - signedSum)), 0.0006) << "run " << run << " n " << n;
    }
}

}  // namespace
}  // namespace qmx
