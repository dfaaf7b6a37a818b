// Straightness: readings stored by the optics in use, ordering by position,
// reference removal, the chart and table data and the 3D chord.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/language.h"
#include "core/main_state.h"
#include "evaluation/point_statistics.h"
#include "evaluation/straightness.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// A language with the texts the charts are titled with.
class TTestLanguage {
public:
    // The process id in the folder name keeps test processes running at the same time apart.
    // Within one process the name repeats, so two objects alive together would share the folder,
    // and the first one destroyed would delete it for both.
    TTestLanguage() {
        folder_ = fs::temp_directory_path() / ("qmx_straight_lang_" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        std::ofstream f(folder_ / "Qmx50_3D_en.lng");
        f << "[ID]\nId_Jezyk=en\nNazwa_Jezyk=English\n\n[Strings]\n"
             "InfoWykProst=Straightness\nInfoOsPion=vertical\nInfoOsPoziom=horizontal\n"
             "InfoPunkt=Point\nInfoBlad=Error\nInfoPitch=Pitch\nInfoNrPunkt=Point number\n"
             "InfoDyst=Distance\nInfoNr=No.\n";
        // Closing flushes the text to disk. The load two lines below reads the file through its
        // path, so with the stream still open it could find an empty or partial file.
        f.close();
        language_ = std::make_unique<TLanguage>(folder_.string() + "/");
        language_->LoadLanguageStrings("en");
    }
    ~TTestLanguage() {
        // The overload with an error code reports a failed removal in ec instead of throwing a
        // filesystem error, which would end the program if it left a destructor. A folder that
        // cannot be removed does not fail the test.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    // The reference is valid as long as this object lives, which in the fixture is the length of
    // one test.
    const TLanguage& Get() const { return *language_; }

private:
    fs::path folder_;
    std::unique_ptr<TLanguage> language_;
};

// The measurement is built from data and units and works on these same objects: readings stored
// through it appear in data, and a unit changed by a test affects the next drawing. Both are
// therefore declared before it, so that they are constructed first and destroyed last.
class StraightnessTest : public ::testing::Test {
protected:
    StraightnessTest() : s(data, units) {
        units.ProgramMode = pgStraightness;
        s.ClearStraightnessCycles();
    }

    // Stores readings as the straightness handler does, station by station.
    void Store(const std::vector<double>& readings, std::vector<std::pair<double, double>> channels = {}) {
        for (size_t i = 0; i < readings.size(); ++i) {
            // Readings without a channel pair get 0, 0, and pairs beyond the last reading are
            // ignored, so a test may pass more pairs than positions. With the 3D method the first
            // number of a pair ends up in Xr (horizontal) and the second in Xa (vertical).
            const auto ch = i < channels.size() ? channels[i] : std::pair{0.0, 0.0};
            s.StoreStraightnessReading(options, 0, static_cast<int>(i), readings[i], ch.first, ch.second);
        }
    }
    // A finished run: measured order kept, lines sorted, reference removed.
    void Finish(uint8_t reference = srNone) {
        // The copy has to be taken before the sort, which reorders CurrentCycles in place.
        // Afterwards the order of measurement exists nowhere else, and the point-number view needs
        // it.
        TCykl raw;
        raw.Assign(data.CurrentCycles);
        SortCyclesByPosition(data.CurrentCycles);
        // The reference is removed from both orders separately: the measured order goes to
        // StraightnessRawCycles, the sorted one to StraightnessCycles. The range 0, -1 takes in
        // the whole line, -1 standing for its last point.
        ApplyStraightnessReference(raw, data.StraightnessRawCycles, reference, 0, -1);
        ApplyStraightnessReference(data.CurrentCycles, data.StraightnessCycles, reference, 0, -1);
    }
    // Looks the line up at each call, so it remains usable after the lists are cleared and
    // refilled. It needs at least one line in CurrentCycles.
    TPunkt& Line() { return data.CurrentCycles[0].Punkt; }

    TStraightnessRun data;
    TUnitSettings units;
    TStraightnessOptions options;
    TStraightnessMeasurement s;
    TTestLanguage language;
    TFormatSettings fmt = LocaleFormatSettings();
    // A fixed day, so that titles containing the date do not depend on when the tests run.
    TDateTime today = EncodeDate(2024, 3, 5);
};

// ---- storing readings -----------------------------------------------------------

TEST_F(StraightnessTest, AngularMethodIntegratesTheSlopeOfEachBaseLength) {
    options.Method = smAngular;
    options.BaseLength = 100;
    Store({5, 10, 10});  // the reading of station 0 is not used
    ASSERT_EQ(Line().Count(), 3);
    EXPECT_DOUBLE_EQ(Line()[1].Dystans, 100);
    EXPECT_DOUBLE_EQ(Line()[2].Dystans, 200);
    EXPECT_EQ(Line()[0].Xa, 0);
    // 10 asec is about 4.8481e-5 rad, which over a base of 100 mm gives a rise of 0.0048481 mm.
    // Station 2 adds the same amount again. If the 5 asec of station 0 were counted, both values
    // would be about 0.0024 mm higher.
    EXPECT_NEAR(Line()[1].Xa, 0.0048481, 5e-8);
    EXPECT_NEAR(Line()[2].Xa, 0.0096963, 5e-8);
    EXPECT_EQ(Line()[2].Xr, 0);
}

TEST_F(StraightnessTest, EachMethodFillsPositionAndBothDeviations) {
    struct Case {
        uint8_t method;
        double reading, chX, chY;
        int station;
        TPunktItem expected;
    };
    // Expected items are position, Xa, Xr. Wollaston: station 3 times 50 mm is 150 mm, and 12.5 µm
    // becomes 0.0125 mm. 3D: the reading is itself the position, channel Y goes to Xa and channel
    // X to Xr. Pitch/yaw: the angle is stored unconverted, at the same 150 mm.
    const Case cases[] = {
        {smWollaston, 12.5, 0, 0, 3, {3 * 50.0, 0.0125, 0}},
        {sm3D, 250.2, 0.03, -0.01, 3, {250.2, -0.01, 0.03}},
        {smPitchYaw, 7.5, 0, 0, 3, {150, 7.5, 0}},
        {smPitchYaw, 7.5, 0, 0, 0, {0, 7.5, 0}},  // station 0 keeps its angle
        {9, 7.5, 1, 2, 3, {0, 0, 0}},  // unknown optics: values stay 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method));
        options.Method = c.method;
        options.BaseLength = 50;
        s.ClearStraightnessCycles();
        // Stations are stored in turn from 0, so that the line has an item at index c.station when
        // it is read below. The zeros leave nothing that could add to the reading under test.
        for (int i = 0; i < c.station; ++i) s.StoreStraightnessReading(options, 0, i, 0, 0, 0);
        s.StoreStraightnessReading(options, 0, c.station, c.reading, c.chX, c.chY);
        const TPunktItem& p = Line()[c.station];
        EXPECT_DOUBLE_EQ(p.Dystans, c.expected.Dystans);
        EXPECT_DOUBLE_EQ(p.Xa, c.expected.Xa);
        EXPECT_DOUBLE_EQ(p.Xr, c.expected.Xr);
    }
}

TEST_F(StraightnessTest, ClearLeavesOneEmptyLineInEachListAndNoData) {
    options.Method = smWollaston;
    Store({1, 2});
    // With a second line in this list, the clear has to bring it back to exactly one line, not
    // just empty the first.
    data.StraightnessCycles.Add();
    EXPECT_TRUE(s.StraightnessHasData());
    s.ClearStraightnessCycles();
    for (const TCykl* c : {&data.CurrentCycles, &data.StraightnessCycles, &data.StraightnessRawCycles}) {
        ASSERT_EQ(c->Count(), 1);
        EXPECT_EQ((*c)[0].Punkt.Count(), 0);
    }
    EXPECT_FALSE(s.StraightnessHasData());
    data.CurrentCycles.Clear();
    EXPECT_FALSE(s.StraightnessHasData());
}

// ---- ordering -------------------------------------------------------------------------

TEST_F(StraightnessTest, SortIsAscendingAndKeepsEqualPositionsInOrder) {
    // The second number, Xa, serves as a tag for the order of insertion. The two points at 100
    // carry 3 and 4 and must come out in that order, which an unstable sort would not guarantee.
    Line().Add() = {200, 1, 0};
    Line().Add() = {0, 2, 0};
    Line().Add() = {100, 3, 0};
    Line().Add() = {100, 4, 0};
    // A second line with a position between those of the first shows that each line is sorted by
    // itself and no point moves across.
    data.CurrentCycles.Add().Punkt.Add() = {5, 9, 9};
    SortCyclesByPosition(data.CurrentCycles);
    std::vector<std::pair<double, double>> got;
    for (const TPunktItem& p : Line()) got.emplace_back(p.Dystans, p.Xa);
    EXPECT_EQ(got, (std::vector<std::pair<double, double>>{{0, 2}, {100, 3}, {100, 4}, {200, 1}}));
    EXPECT_EQ(data.CurrentCycles[1].Punkt[0], (TPunktItem{5, 9, 9}));
}

TEST_F(StraightnessTest, SortKeepsPointsWithoutPositionBehindInsteadOfOverwritingThem) {
    // The point without a position is put in first, so it has to travel to the end past both
    // others and still be there with its own Xa.
    Line().Add() = {kNoValue, 1, 0};
    Line().Add() = {30, 2, 0};
    Line().Add() = {10, 3, 0};
    SortCyclesByPosition(data.CurrentCycles);
    ASSERT_EQ(Line().Count(), 3);
    EXPECT_EQ(Line()[0], (TPunktItem{10, 3, 0}));
    EXPECT_EQ(Line()[1], (TPunktItem{30, 2, 0}));
    EXPECT_EQ(Line()[2], (TPunktItem{kNoValue, 1, 0}));
}

// ---- against independent arithmetic ------------------------------------------------------

std::vector<std::vector<double>> ParseRows(std::istringstream& in, int n) {
    // Returns up to n rows, fewer if the output ends early, so callers check the count before
    // indexing. A row ends at its first word that is not a number, and an empty line gives an
    // empty row.
    std::vector<std::vector<double>> rows;
    std::string line;
    // The count is tested before getline, so no line after the nth is taken from the stream. In
    // the other order the line of angles that follows each block of rows would be read and lost.
    while (static_cast<int>(rows.size()) < n && std::getline(in, line)) {
        std::istringstream l(line);
        std::vector<double> row;
        double v;
        while (l >> v) row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

TEST_F(StraightnessTest, AngularProfileMatchesTheOracle) {
    options.Method = smAngular;
    options.BaseLength = 25;
    std::vector<double> readings;
    // A sine plus a sawtooth of period 7, shifted by -3.5: the readings change sign and differ
    // between neighbours, so a wrong sign or a station off by one changes the sums. Station 0
    // reads -3.5, not 0, so using it by mistake would show too.
    for (int i = 0; i < 60; ++i) readings.push_back(40 * std::sin(i * 0.37) + (i % 7) - 3.5);
    Store(readings);

    std::ostringstream input;
    // 17 significant digits carry a double through text unchanged. With the default of 6, the
    // oracle would integrate slightly different readings and the tolerance of 1e-13 below could
    // not hold.
    input.precision(17);
    input << "angular 25 " << readings.size() << "\n";
    for (double r : readings) input << r << "\n";
    const auto run = test::RunCommandWithInput(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/straightness_oracle.py",
                                               input.str());
    ASSERT_EQ(run.ExitCode, 0) << run.Out;
    std::istringstream out(run.Out);
    const auto rows = ParseRows(out, static_cast<int>(readings.size()));
    ASSERT_EQ(rows.size(), readings.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_DOUBLE_EQ(Line()[static_cast<int>(i)].Dystans, rows[i][0]);
        // The heights are running sums, whose last digits depend on how each side rounds its
        // terms, hence an absolute tolerance instead of a comparison to a few units in the last
        // place.
        EXPECT_NEAR(Line()[static_cast<int>(i)].Xa, rows[i][1], 1e-13) << i;
    }
}

// Pitch/yaw stores the angle read at every station: whether the readout was
// zeroed at the first one only shifts the line, which either reference takes
// out. The figures are worked by hand.
TEST_F(StraightnessTest, PitchYawDeviationsDoNotDependOnTheReadoutZero) {
    struct Case {
        std::vector<double> readings;  // asec, readout not zeroed
        uint8_t reference;
        std::vector<double> expected;  // deviations, asec
    };
    // A large constant angle with no short binary form: both references have to take out the whole
    // offset and leave zeros.
    const double a = 1284.73614;
    // For 10, 13, 10 the end points give a level line at 10, so 0, 3, 0; the least-squares line
    // lies at the mean 11, so -1, 2, -1. In the tilted case the bump of 6 sits at the middle
    // station, so it does not turn the fitted line but raises it by 6 / 5 = 1.2.
    const Case cases[] = {
        {{a, a, a}, srEndPoints, {0, 0, 0}},
        {{a, a, a}, srLeastSquares, {0, 0, 0}},
        {{10, 13, 10}, srEndPoints, {0, 3, 0}},
        {{10, 13, 10}, srLeastSquares, {-1, 2, -1}},
        // Tilted: 2 asec per station plus a bump at station 2.
        {{-50, -48, -40, -44, -42}, srEndPoints, {0, 0, 6, 0, 0}},
        {{-50, -48, -40, -44, -42}, srLeastSquares, {-1.2, -1.2, 4.8, -1.2, -1.2}},
    };
    options.Method = smPitchYaw;
    options.BaseLength = 100;
    for (const Case& c : cases) {
        for (const bool zeroed : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.readings.size() << " stations, reference "
                                              << static_cast<int>(c.reference) << (zeroed ? ", zeroed" : ""));
            s.ClearStraightnessCycles();
            std::vector<double> shown = c.readings;
            // The offset is read from the untouched c.readings. Taken from shown, it would become
            // 0 after the first step and the other stations would keep their offset.
            if (zeroed)
                for (double& r : shown) r -= c.readings[0];
            Store(shown);
            ASSERT_EQ(Line().Count(), static_cast<int>(shown.size()));
            // Checked before the reference is removed: the angles must be stored as read, first
            // station included, so that the agreement further down comes from the reference alone.
            for (int i = 0; i < Line().Count(); ++i) EXPECT_DOUBLE_EQ(Line()[i].Xa, shown[static_cast<size_t>(i)]);
            Finish(c.reference);
            const TPunkt& line = data.StraightnessCycles[0].Punkt;
            for (int i = 0; i < line.Count(); ++i)
                EXPECT_NEAR(line[i].Xa, c.expected[static_cast<size_t>(i)], 1e-9) << i;
        }
    }
}

// A 3D-method line: uneven positions, bowed and tilted in both directions.
TPunkt SampleLine(int n, double tilt) {
    TPunkt line;
    double d = 3.0;
    for (int i = 0; i < n; ++i) {
        // Each step is between 10 and 17 mm, so positions rise strictly and are never repeated.
        // The line is already sorted, and the reference has distinct end points for two points or
        // more.
        d += 10 + 7 * std::fabs(std::sin(i * 1.3));
        line.Add() = {d, tilt * d + 0.002 * std::sin(i * 0.9) + 1e-4 * i * i,
                      -0.5 * tilt * d + 0.001 * std::cos(i * 0.4)};
    }
    return line;
}

TEST_F(StraightnessTest, ReferenceLinesMatchTheOracle) {
    struct Case {
        uint8_t reference;
        int first, last;
        double tilt;
        int n;
    };
    // Besides whole lines, the cases hold a section (points 2 to 7 of 12, with the points outside
    // it compared as well), the shortest line for end points (2) and a short least-squares line of
    // 3, where the fit no longer passes through every point.
    const Case cases[] = {
        {srEndPoints, 0, -1, 0.003, 25},    {srEndPoints, 2, 7, -0.02, 12},   {srEndPoints, 0, -1, 0.0, 2},
        {srLeastSquares, 0, -1, 0.003, 25}, {srLeastSquares, 0, -1, -0.4, 9}, {srLeastSquares, 0, -1, 0.0, 3},
    };
    // All cases go to the oracle in one run. Its answers come back in the same order, each as n
    // rows and one line of angles, so the reading loop below has to use up exactly that much for
    // each case.
    std::ostringstream input;
    input.precision(17);
    std::vector<TCykl> sources;
    for (const Case& c : cases) {
        TCykl src;
        src.Add().Punkt = SampleLine(c.n, c.tilt);
        if (c.reference == srEndPoints) input << "endpoints " << c.first << " " << c.last << " " << c.n << "\n";
        else input << "leastsquares " << c.n << "\n";
        for (const TPunktItem& p : src[0].Punkt) input << p.Dystans << " " << p.Xa << " " << p.Xr << "\n";
        sources.push_back(src);
    }
    const auto run = test::RunCommandWithInput(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/straightness_oracle.py",
                                               input.str());
    ASSERT_EQ(run.ExitCode, 0) << run.Out;
    std::istringstream out(run.Out);
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(k);
        TCykl target;
        const auto angles = ApplyStraightnessReference(sources[k], target, c.reference, c.first, c.last);
        ASSERT_EQ(angles.size(), 1u);
        const auto rows = ParseRows(out, c.n);
        ASSERT_EQ(static_cast<int>(rows.size()), c.n);
        ASSERT_EQ(target[0].Punkt.Count(), c.n);
        for (int i = 0; i < c.n; ++i) {
            EXPECT_DOUBLE_EQ(target[0].Punkt[i].Dystans, rows[static_cast<size_t>(i)][0]);
            EXPECT_NEAR(target[0].Punkt[i].Xa, rows[static_cast<size_t>(i)][1], 1e-10) << i;
            EXPECT_NEAR(target[0].Punkt[i].Xr, rows[static_cast<size_t>(i)][2], 1e-10) << i;
        }
        std::string line, word;
        std::getline(out, line);
        std::istringstream a(line);
        double aa = 0, ar = 0;
        a >> word >> aa >> ar;
        // Also guards the position in the stream: if a case had printed more or fewer rows than
        // expected, this line would not begin with the word.
        ASSERT_EQ(word, "angles");
        // The tolerance is relative for angles above 1 and absolute, 1e-6, below, so that an angle
        // near 0 is not held to a vanishing tolerance.
        EXPECT_NEAR(angles[0].AngleXa, aa, 1e-6 * std::max(1.0, std::fabs(aa)));
        EXPECT_NEAR(angles[0].AngleXr, ar, 1e-6 * std::max(1.0, std::fabs(ar)));
    }
}

TEST_F(StraightnessTest, NoReferenceCopiesTheLines) {
    TCykl src;
    src.Add().Punkt = SampleLine(5, 0.1);
    // An empty second line: it has to be copied too, and it gets its own entry in the angles,
    // hence 2.
    src.Add();
    TCykl target;
    const auto angles = ApplyStraightnessReference(src, target, srNone, 0, -1);
    EXPECT_EQ(target, src);
    EXPECT_EQ(angles.size(), 2u);
}

// ---- charts and table ----------------------------------------------------------------------

TEST_F(StraightnessTest, LivePointGoesToBothChartsAndTheTable) {
    options.Method = sm3D;
    Store({12.5, 20}, {{0.002, -0.001}, {0.004, 0.003}});
    s.AddStraightnessPointToChart(0, 0, options, fmt);
    options.VerticalByPointNumber = true;
    s.AddStraightnessPointToChart(0, 1, options, fmt);
    // Vertical draws Xa and horizontal Xr, both stored in mm and shown in µm: -0.001 becomes -1,
    // and 0.002 becomes 2. The option is read at each call, so the second point is at its number 2
    // in the vertical chart while the horizontal one still uses its position 20.
    EXPECT_EQ(s.View.Vertical.Line, (std::vector<TStraightnessPoint>{{12.5, -1}, {2, 3}}));
    EXPECT_EQ(s.View.Horizontal.Line, (std::vector<TStraightnessPoint>{{12.5, 2}, {20, 4}}));
    // Row 0 is the header, so the point with index 1 is in row 2.
    ASSERT_EQ(s.View.Table.size(), 3u);
    EXPECT_EQ(s.View.Table[2][0], "2");
    EXPECT_EQ(s.View.Table[2][1], FormatInUnit(units, 1, 0.003, fmt));
    EXPECT_EQ(s.View.Table[2][2], FormatInUnit(units, 1, 0.004, fmt));
}

TEST_F(StraightnessTest, TitlesFollowMethodAndRun) {
    const std::string date = DateToStr(today, fmt);
    options.Method = sm3D;
    options.MeasurementRunning = true;
    s.SetStraightnessChartTitles(4, options, language.Get(), today, fmt);
    // The line index counts from 0 and the title from 1, so index 4 reads 5. The title naming the
    // point is expected while the measurement runs; the stopped angular run below has neither that
    // nor a direction.
    EXPECT_EQ(s.View.Vertical.TitleLines, (std::vector<std::string>{"Straightness - vertical - " + date, "Point - 5"}));
    EXPECT_EQ(s.View.Horizontal.TitleLines, (std::vector<std::string>{"Straightness - horizontal"}));
    options.Method = smAngular;
    options.MeasurementRunning = false;
    s.SetStraightnessChartTitles(4, options, language.Get(), today, fmt);
    EXPECT_EQ(s.View.Vertical.TitleLines, (std::vector<std::string>{"Straightness - " + date}));

    options.HorizontalByPointNumber = true;
    s.SetStraightnessAxisTitles(options, language.Get());
    // The µ here is U+00B5, the micro sign, while the µrad title below uses U+03BC, the Greek
    // letter. They look alike, but the strings are compared byte by byte, so they cannot be
    // exchanged.
    EXPECT_EQ(s.View.Vertical.LeftAxisTitle, "Error [ \u00B5m ]");
    EXPECT_EQ(s.View.Vertical.BottomAxisTitle, "Distance [ mm ]");
    EXPECT_EQ(s.View.Horizontal.BottomAxisTitle, "Point number");
    options.Method = smPitchYaw;
    // The method is held both in the options and in the unit settings, and the test changes the
    // two together to keep them in step.
    units.StraightnessMethod = smPitchYaw;
    units.AngleUnit = 1;
    s.SetStraightnessAxisTitles(options, language.Get());
    EXPECT_EQ(s.View.Vertical.LeftAxisTitle, "Pitch [ \u03BCrad ]");
}

TEST_F(StraightnessTest, RedrawShowsTheReferencedLineByPositionOrByMeasuredOrder) {
    options.Method = sm3D;
    // Positions are stored out of order on purpose: sorted, the vertical values read 2, 4, 1 µm,
    // in measured order 1, 2, 4. The expected line therefore tells which list was drawn.
    Store({30, 12.6, 20}, {{0, 0.001}, {0, 0.002}, {0, 0.004}});
    Finish(srNone);

    options.DeviationGridMode = 1;
    s.RedrawStraightnessCharts(0, false, options, language.Get(), today, fmt);
    EXPECT_EQ(s.View.Vertical.Line, (std::vector<TStraightnessPoint>{{12.6, 2}, {20, 4}, {30, 1}}));
    ASSERT_EQ(s.View.Table.size(), 4u);
    EXPECT_EQ(s.View.Table[0][0], "D [mm]");
    EXPECT_EQ(s.View.Table[0][1], "Xv [\u00B5m]");
    EXPECT_EQ(s.View.Table[1][0], "13");  // 12.6 mm as a whole number
    EXPECT_TRUE(s.View.Vertical.UndoZoom);
    EXPECT_TRUE(s.View.Vertical.LeftRange.Apply);
    EXPECT_EQ(s.View.Vertical.LeftRange.Minimum, 1);
    EXPECT_EQ(s.View.Vertical.LeftRange.Maximum, 4);
    EXPECT_TRUE(s.View.Vertical.DrawZeroLine);
    EXPECT_EQ(s.View.Vertical.LeftAxis.Kind, TStraightnessAxisFormat::TKind::FromOwnRange);
    EXPECT_EQ(s.View.BarSkipMoves, 3);

    // Point-number view: the order of measurement; the table numbers points.
    options.VerticalByPointNumber = true;
    options.DeviationGridMode = 0;
    // Switching off the automatic maximum must leave the upper end of the axis as it is, which
    // SetMaximum reports as false.
    options.VerticalAuto.Maximum = false;
    s.RedrawStraightnessCharts(0, false, options, language.Get(), today, fmt);
    EXPECT_EQ(s.View.Vertical.Line, (std::vector<TStraightnessPoint>{{1, 1}, {2, 2}, {3, 4}}));
    EXPECT_EQ(s.View.Table[0][0], "No.");
    EXPECT_EQ(s.View.Table[3][0], "3");
    EXPECT_FALSE(s.View.Vertical.LeftRange.SetMaximum);
    EXPECT_EQ(s.View.Vertical.BottomAxis.Kind, TStraightnessAxisFormat::TKind::FromRange);

    // Keeping the zoom leaves the axis ranges alone.
    s.RedrawStraightnessCharts(0, true, options, language.Get(), today, fmt);
    EXPECT_FALSE(s.View.Vertical.UndoZoom);
    EXPECT_FALSE(s.View.Vertical.LeftRange.Apply);
}

TEST_F(StraightnessTest, PointNumberViewWithoutTheMeasuredOrderShowsTheSortedLine) {
    // A line read from a file has no order of measurement; a second line, or
    // a line whose end point was deleted, has none that matches it.
    struct Case {
        const char* what;
        // Alters the measured order in place, to bring about the state that what describes. The
        // lambdas capture nothing and so convert to this plain function pointer.
        void (*apply)(TCykl& raw);
    };
    const Case cases[] = {
        {"empty line after a file read",
         [](TCykl& raw) {
             raw.Clear();
             raw.Add();
         }},
        {"no line at all", [](TCykl& raw) { raw.Clear(); }},
        {"measured order longer than the line", [](TCykl& raw) { raw[0].Punkt.Add(); }},
        {"measured order shorter than the line", [](TCykl& raw) { raw[0].Punkt.Delete(2); }},
    };
    options.Method = sm3D;
    options.VerticalByPointNumber = true;
    Store({30, 12.6, 20}, {{0.003, 0.001}, {0.005, 0.002}, {0.006, 0.004}});
    Finish(srNone);
    for (const Case& c : cases) {
        // Keeps the intact measured order, which is put back at the end of the pass, so that each
        // case starts from the same state and not from what the previous one left.
        TCykl raw;
        raw.Assign(data.StraightnessRawCycles);
        c.apply(data.StraightnessRawCycles);
        EXPECT_NO_THROW(s.RedrawStraightnessCharts(0, false, options, language.Get(), today, fmt)) << c.what;
        // 2, 4, 1 is the order by position, numbered 1 to 3. The measured order would give 1, 2,
        // 4, so a stale list would be noticed even where its length allowed it to be drawn.
        EXPECT_EQ(s.View.Vertical.Line, (std::vector<TStraightnessPoint>{{1, 2}, {2, 4}, {3, 1}})) << c.what;
        EXPECT_EQ(s.View.Horizontal.Line, (std::vector<TStraightnessPoint>{{12.6, 5}, {20, 6}, {30, 3}})) << c.what;
        ASSERT_EQ(s.View.Table.size(), 4u) << c.what;
        EXPECT_EQ(s.View.Table[3][0], "3") << c.what;
        data.StraightnessRawCycles.Assign(raw);
    }
}

TEST_F(StraightnessTest, RedrawOfAMissingLineShowsHeadersOnly) {
    Finish();
    // The lists hold one empty line, so index 5 is past the end. The redraw has to give empty
    // charts and a fixed axis increment of 1 instead of reading a line that is not there.
    s.RedrawStraightnessCharts(5, false, options, language.Get(), today, fmt);
    EXPECT_TRUE(s.View.Vertical.Line.empty());
    EXPECT_TRUE(s.View.Horizontal.Line.empty());
    ASSERT_EQ(s.View.Table.size(), 2u);
    EXPECT_EQ(s.View.Table[0][0], "No.");
    EXPECT_EQ(s.View.Vertical.BottomAxis.Kind, TStraightnessAxisFormat::TKind::Increment);
    EXPECT_EQ(s.View.Vertical.BottomAxis.Increment, 1);
    EXPECT_EQ(s.View.Horizontal.LeftAxis.Increment, 1);
}

// Each line is drawn, live and redrawn, in the units its axes and its table
// name: a pitch/yaw line in the angle unit itself (deg, not the mdeg of the
// deviation unit), its stations in the length unit; an angular line in the
// deviation unit whatever the angle unit.
TEST_F(StraightnessTest, EachLineIsDrawnInTheUnitItsAxisAndTableName) {
    constexpr double kPi = 3.14159265358979323846;
    struct Case {
        uint8_t Method;
        int AngleUnit;
        int DistanceUnit;
        const char* Left;  // the left axis' title
        const char* Bottom;
        const char* Column;  // the table's value column
        // Takes both the reading and the stored Xa because the methods start from different
        // values: pitch/yaw shows the angle read, 36 asec being 0.01 deg, while the angular method
        // shows the integrated height in mm, converted to µm or mils.
        double (*Shown)(double reading, double xa);  // the value in that unit
        double PerMm;  // stations in the bottom axis' unit
    };
    // Written from the unit table: 1″ = π / 648000 rad, 1° = 3600″.
    const auto asec = [](double r, double) { return r; };
    const auto urad = [](double r, double) { return r * kPi / 648000 * 1e6; };
    const auto deg = [](double r, double) { return r / 3600; };
    const auto um = [](double, double xa) { return xa * 1000; };
    const auto mils = [](double, double xa) { return xa / 25.4 * 1000; };
    const Case cases[] = {
        {smPitchYaw, 0, 0, "Pitch [ asec ]", "Distance [ mm ]", "Xv [asec]", asec, 1},
        {smPitchYaw, 1, 0, "Pitch [ \u03BCrad ]", "Distance [ mm ]", "Xv [\u03BCrad]", urad, 1},
        {smPitchYaw, 2, 0, "Pitch [ deg ]", "Distance [ mm ]", "Xv [deg]", deg, 1},
        {smPitchYaw, 2, 2, "Pitch [ deg ]", "Distance [ inch ]", "Xv [deg]", deg, 1 / 25.4},
        {smAngular, 0, 0, "Error [ \u00B5m ]", "Distance [ mm ]", "Xv [\u00B5m]", um, 1},
        {smAngular, 1, 0, "Error [ \u00B5m ]", "Distance [ mm ]", "Xv [\u00B5m]", um, 1},
        {smAngular, 2, 0, "Error [ \u00B5m ]", "Distance [ mm ]", "Xv [\u00B5m]", um, 1},
        {smAngular, 2, 2, "Error [ mils ]", "Distance [ inch ]", "Xv [mils]", mils, 1 / 25.4},
    };
    const std::vector<double> readings = {0, 36, -72, 18};
    // std::stod below reads a point as the decimal sign in the default C locale. With a comma from
    // the user's locale it would stop there and drop the decimals.
    fmt.DecimalSeparator = '.';
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Left) + " / " + c.Bottom);
        s.ClearStraightnessCycles();
        // Empties the charts, so that the live points of this case are not added to the line
        // redrawn in the previous one. Resetting the options likewise clears every field, so the
        // settings have to come after it.
        s.View = {};
        options = {};
        options.Method = c.Method;
        options.BaseLength = 10;
        options.DeviationGridMode = 2;  // the table lists positions
        units.StraightnessMethod = c.Method;
        units.AngleUnit = c.AngleUnit;
        units.DistanceUnit = c.DistanceUnit;
        // Live, point by point, then redrawn from the finished line.
        Store(readings);
        for (int i = 0; i < 4; ++i) s.AddStraightnessPointToChart(0, i, options, fmt);
        // A copy, because the redraw replaces the line in the view and both versions are compared
        // afterwards.
        const std::vector<TStraightnessPoint> live = s.View.Vertical.Line;
        Finish();
        s.RedrawStraightnessCharts(0, false, options, language.Get(), today, fmt);
        EXPECT_EQ(s.View.Vertical.LeftAxisTitle, c.Left);
        EXPECT_EQ(s.View.Vertical.BottomAxisTitle, c.Bottom);
        EXPECT_EQ(s.View.Table[0][1], c.Column);
        ASSERT_EQ(live.size(), 4u);
        ASSERT_EQ(s.View.Vertical.Line.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const double want = c.Shown(readings[i], Line()[static_cast<int>(i)].Xa);
            // Stations are 10 mm apart: station 3 is at 30 mm, or 30 / 25.4 = 1.1811 inch.
            const double x = 10.0 * static_cast<double>(i) * c.PerMm;
            for (const TStraightnessPoint& p : {live[i], s.View.Vertical.Line[i]}) {
                EXPECT_NEAR(p.Y, want, 1e-9 * std::max(1.0, std::fabs(want)));
                EXPECT_NEAR(p.X, x, 1e-12);
            }
            // The table shows the same figure, to its decimals.
            const double listed = std::stod(s.View.Table[i + 1][1]);
            // Rounding to the shown decimals moves a value by at most half a unit of the last one;
            // 0.51 leaves a little room for binary rounding. With 2 decimals that allows 0.0051.
            // Angle units start at index 4 of the unit table and deviation units at 1.
            EXPECT_NEAR(
                listed, want,
                0.51 *
                    std::pow(10.0,
                             -UnitDecimals(units, c.Method == smPitchYaw ? 4 + c.AngleUnit : 1 + c.DistanceUnit)));
            EXPECT_NEAR(std::stod(s.View.Table[i + 1][0]), x, 1e-3);
        }
    }
}

TEST_F(StraightnessTest, VisibleRangeGivesThePointIndexesOfEachChart) {
    options.Method = smWollaston;
    options.BaseLength = 100;
    Store({0, 1, 2, 3, 4, 5});
    Finish();
    options.HorizontalByPointNumber = true;
    TStraightnessRange r;
    // Stations lie at 0, 100 to 500 mm. The vertical range 150 to 420 starts from the point at
    // 100, index 1, and ends with the one at 400, index 4. In the horizontal chart 2.4 leads to
    // point 2 and 4.6 to point 5.
    ASSERT_TRUE(s.GetStraightnessVerticalRange(0, options, {150, 420}, {2.4, 4.6}, r));
    EXPECT_EQ(r.VerticalFirst, 1);  // last point at or left of the shown range
    EXPECT_EQ(r.VerticalLast, 4);
    EXPECT_EQ(r.HorizontalFirst, 1);  // point numbers 2..5 are indexes 1..4
    EXPECT_EQ(r.HorizontalLast, 4);
    // Ranges reaching past both ends of the line are held to its first and last index, so the
    // result can be used to index points.
    ASSERT_TRUE(s.GetStraightnessVerticalRange(0, options, {-50, 1e6}, {-3, 99}, r));
    EXPECT_EQ(r.VerticalFirst, 0);
    EXPECT_EQ(r.VerticalLast, 5);
    EXPECT_EQ(r.HorizontalFirst, 0);
    EXPECT_EQ(r.HorizontalLast, 5);

    // For a line that does not exist the call returns false and leaves the caller's range as it
    // was; the odd start values make a write to the checked fields visible.
    TStraightnessRange untouched{7, 8, 9, 10};
    EXPECT_FALSE(s.GetStraightnessVerticalRange(3, options, {0, 1}, {0, 1}, untouched));
    EXPECT_EQ(untouched.VerticalFirst, 7);
    EXPECT_EQ(untouched.HorizontalLast, 10);
}

// ---- 3D chart -----------------------------------------------------------------------------------

TEST_F(StraightnessTest, ThreeDChartDrawsLineChordAndDifferenceBars) {
    options.Method = sm3D;
    // A bow: 0 at both ends, so the chord is the zero line.
    Store({0, 150.004, 300}, {{0, 0}, {0.001, 0.002}, {0, 0}});
    Finish();
    s.RedrawStraightness3DChart(0, options, language.Get());
    const TStraightness3DView& v = s.View3D;
    ASSERT_EQ(v.Measured.size(), 3u);
    // Chart coordinates are whole hundredths of the shown unit: 150.004 mm becomes 15000, Xa of 2
    // µm becomes 200 and Xr of 1 µm becomes 100.
    EXPECT_EQ(v.Measured[1], (TStraightness3DPoint{15000, 200, 100}));
    // The chord is sampled at 101 places, both ends included, here every 3 mm. Each sample adds
    // two points to a difference series, hence 202, with sample k at indexes 2k and 2k + 1.
    ASSERT_EQ(v.Chord.size(), 101u);
    EXPECT_EQ(v.Difference1.size(), 202u);
    EXPECT_EQ(v.Difference2.size(), 202u);
    EXPECT_EQ(v.Chord.front().X, 0);
    EXPECT_EQ(v.Chord.back().X, 30000);
    for (const auto& p : v.Chord) {
        EXPECT_EQ(p.Y, 0);
        EXPECT_EQ(p.Z, 0);
    }
    // Sample 50 at 150 mm: the line interpolated there, then the chord; the
    // second series has the pair the other way round.
    EXPECT_EQ(v.Difference1[100], (TStraightness3DPoint{15000, 200, 100}));
    EXPECT_EQ(v.Difference1[101], (TStraightness3DPoint{15000, 0, 0}));
    EXPECT_EQ(v.Difference2[100], v.Difference1[101]);
    EXPECT_EQ(v.Difference2[101], v.Difference1[100]);
    EXPECT_TRUE(v.BottomRange.Apply);
    EXPECT_DOUBLE_EQ(v.BottomRange.Maximum, 30000);
    EXPECT_DOUBLE_EQ(v.LeftRange.Maximum, 200);
    EXPECT_DOUBLE_EQ(v.DepthRange.Maximum, 100);
    EXPECT_EQ(v.BottomAxis.Kind, TStraightnessAxisFormat::TKind::FromOwnRange);
    EXPECT_EQ(v.BarSkipMoves, 3);
    EXPECT_EQ(v.LeftAxisTitle, "Error - vertical [ \u00B5m ]");
}

TEST_F(StraightnessTest, ThreeDChordFollowsTheEndPointsOfATiltedLine) {
    options.Method = sm3D;
    Store({0, 50, 100}, {{0, 0}, {0, 0.05}, {0.01, 0.1}});
    Finish();
    // Hiding the reference switches the chord series off but its points are still computed, and
    // the difference bars stay active.
    options.ReferenceVisible3D = false;
    s.RedrawStraightness3DChart(0, options, language.Get());
    const TStraightness3DView& v = s.View3D;
    EXPECT_FALSE(v.ChordActive);
    EXPECT_TRUE(v.DifferenceActive);
    ASSERT_EQ(v.Chord.size(), 101u);
    for (size_t k = 0; k < v.Chord.size(); ++k) {
        EXPECT_EQ(v.Chord[k].X, 100.0 * k);  // 1 mm steps, times 100
        EXPECT_EQ(v.Chord[k].Y, 100.0 * k);  // 1 µm per mm, times 100
        // Xr rises by 10 µm over 100 mm, which is 0.1 µm per step or 10 in chart coordinates. The
        // middle point, with Xr 0, lies off this chord and must not bend it.
        EXPECT_EQ(v.Chord[k].Z, std::nearbyint(10.0 * k));
    }
}

TEST_F(StraightnessTest, ThreeDLineWithoutTwoDistinctPositionsDrawsOnlyItsPoints) {
    options.Method = sm3D;
    // With one point, or three at the same place, the chord has no length and a slope over it
    // would divide by zero. The measured points are still drawn.
    for (const std::vector<double>& positions : {std::vector<double>{42}, std::vector<double>{42, 42, 42}}) {
        SCOPED_TRACE(positions.size());
        s.ClearStraightnessCycles();
        Store(positions, {{0.001, 0.002}, {0.002, 0.003}, {0.003, 0.004}});
        Finish();
        s.RedrawStraightness3DChart(0, options, language.Get());
        EXPECT_EQ(s.View3D.Measured.size(), positions.size());
        EXPECT_TRUE(s.View3D.Chord.empty());
        EXPECT_TRUE(s.View3D.Difference1.empty());
        EXPECT_TRUE(s.View3D.Difference2.empty());
        EXPECT_EQ(s.View3D.BarSkipMoves, 3);
    }
}

TEST_F(StraightnessTest, ThreeDChartOfAMissingLineIsEmptyWithUnitIncrements) {
    Finish();
    s.RedrawStraightness3DChart(2, options, language.Get());
    EXPECT_TRUE(s.View3D.Measured.empty());
    // Without points there are no limits to set, so the ranges are not applied and the axes fall
    // back to a fixed increment.
    EXPECT_FALSE(s.View3D.BottomRange.Apply);
    EXPECT_FALSE(s.View3D.LeftRange.Apply);
    EXPECT_EQ(s.View3D.DepthAxis.Kind, TStraightnessAxisFormat::TKind::Increment);
    EXPECT_EQ(s.View3D.DepthAxis.Increment, 1);
}

}  // namespace
}  // namespace qmx
