// The angle between two lines against an independent numpy computation, the
// split into degrees, minutes and seconds, and the label texts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/language.h"
#include "evaluation/axes_angle.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// 180·3600/π is 206264.806. The rounding barely changes the test lines, and the expected angles
// are computed from the same points, so it can't make the two sides differ.
constexpr double kSecondsPerRadian = 206264.8;

// A line of n points over length mm whose Xa rises at angleXa and Xr at
// angleXr (arc seconds), with a bow on top.
TPunkt SlopedLine(int n, double length, double angleXa, double angleXr, double bow) {
    // Needs n of at least 2, since the spacing divides by n − 1. The points run from 0 to length
    // inclusive.
    TPunkt line;
    for (int i = 0; i < n; ++i) {
        const double d = length * i / (n - 1);
        // The bow is zero at both ends and peaks in the middle at a quarter of bow: 0.002 gives
        // 0.0005 mm. Being symmetric over evenly spaced points, it tilts neither the line through
        // the ends nor a least squares line.
        const double b = bow * d * (length - d) / (length * length);
        // At 30 arc seconds over 400 mm, Xa ends at about 0.0582 mm. The bow enters Xr with the
        // opposite sign, so mixing up the two components changes the deviations as well as the
        // slope.
        line.Add() = {d, std::sin(angleXa / kSecondsPerRadian) * d + b, std::tan(angleXr / kSecondsPerRadian) * d - b};
    }
    return line;
}

// One answer of the script: the angle in arc seconds and its split.
struct TOracleAngle {
    double A = 0;
    TAngleDms Dms;
};

// Sends all cases to the script in one run and reads back four numbers for each, in the order
// sent. An incomplete last record is dropped, so the caller must check the count before indexing.
std::vector<TOracleAngle> Oracle(const std::string& input) {
    const auto run =
        test::RunCommandWithInput(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/axes_angle_oracle.py", input);
    // EXPECT, because gtest's ASSERT macros return without a value and can't be used in a function
    // that returns one.
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    std::vector<TOracleAngle> out;
    std::istringstream in(run.Out);
    TOracleAngle a;
    while (in >> a.A >> a.Dms.Degrees >> a.Dms.Minutes >> a.Dms.Seconds) out.push_back(a);
    return out;
}

TEST(AxesAngle, MatchesNumpyForEachReferenceAndComponent) {
    // The worked figures follow from slope 1 minus slope 2, plus 90° for squareness: 20 − 8 gives
    // 90° 0' 12", and −40 − 35.4 = −75.4 gives −1' −15". A true Vertical flag takes that line's
    // Xa, a false one its Xr.
    struct Case {
        const char* name;
        TAxesAngleOptions options;
        TPunkt line1, line2;
        TAngleDms shown;  // the Part's worked figures where it gives them
        // When false, the empty figures in shown are a filler and not an expected zero angle.
        bool checkShown;
    };
    std::vector<Case> cases = {
        {"equal slopes, squareness",
         {true, 0, true, true, false},
         SlopedLine(9, 400, 30, 0, 0.002),
         SlopedLine(7, 300, 30, 0, -0.001),
         {90, 0, 0},
         true},
        {"12 seconds over the right angle",
         {true, 0, true, true, false},
         SlopedLine(9, 400, 20, 0, 0.002),
         SlopedLine(9, 400, 8, 0, 0),
         {90, 0, 12},
         true},
        {"negative parallelism",
         {false, 0, true, false, false},
         SlopedLine(11, 500, -40, 0, 0.003),
         SlopedLine(11, 500, 0, 35.4, 0.001),
         {0, -1, -15},
         true},
        {"standard error and horizontal components",
         {true, -7.5, false, false, false},
         SlopedLine(10, 800, 3, 95.25, 0.004),
         SlopedLine(6, 250, -2, -1020.5, 0),
         {},
         false},
        {"least squares",
         {true, 3.25, true, false, true},
         SlopedLine(13, 600, 44, -3, 0.01),
         SlopedLine(8, 350, 9, 130, -0.02),
         {},
         false},
        {"least squares parallelism",
         {false, 0, false, true, true},
         SlopedLine(13, 600, 44, -3600.4, 0.01),
         SlopedLine(8, 350, 9, 130, -0.02),
         {},
         false},
    };
    std::ostringstream input;
    // 17 digits carry a double through text unchanged. The default six would round 0.0581777 mm by
    // up to 5e-8 mm, while the 1e-5 arc second tolerance over 400 mm allows only about 2e-8 mm.
    input.precision(17);
    for (const Case& c : cases) {
        const TAxesAngleOptions& o = c.options;
        input << "case " << o.Squareness << " " << o.StandardError << " " << o.Vertical1 << " " << o.Vertical2 << " "
              << o.LeastSquares << " " << c.line1.Count() << " " << c.line2.Count() << "\n";
        for (const TPunkt* line : {&c.line1, &c.line2})
            for (const TPunktItem& p : *line) input << p.Dystans << " " << p.Xa << " " << p.Xr << "\n";
    }
    const auto expected = Oracle(input.str());
    // Stops here if the script failed or answered short, as the loop below indexes expected by
    // case.
    ASSERT_EQ(expected.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        TPunkt dev1, dev2;
        const TAxesAngle a = ComputeAxesAngle(c.line1, c.line2, dev1, dev2, c.options);
        ASSERT_TRUE(a.Valid);
        EXPECT_NEAR(a.Seconds, expected[i].A, 1e-5);
        // Compared exactly, so a new case should keep its angle more than 1e-5 away from a half
        // second, where the two sides could round apart.
        EXPECT_EQ(SplitAngle(a.Seconds), expected[i].Dms);
        if (c.checkShown) EXPECT_EQ(SplitAngle(a.Seconds), c.shown);
        EXPECT_EQ(dev1.Count(), c.line1.Count());
        EXPECT_EQ(dev2.Count(), c.line2.Count());
    }
}

// Seconds that round up to a whole minute carry into the minutes and degrees
// instead of showing 60.
TEST(AxesAngle, SplitCarriesRoundedSecondsIntoMinutes) {
    // The total is rounded first and then divided towards zero, so each part that isn't zero
    // carries the sign: −75.4 becomes −75, then −1' and −15".
    struct Case {
        double seconds;
        TAngleDms dms;
    } const cases[] = {
        {59.6, {0, 1, 0}},       {323999.6, {90, 0, 0}}, {-59.6, {0, -1, 0}},
        {-3599.5, {-1, 0, 0}},  // -3599.5 rounds to even -3600
        {3598.5, {0, 59, 58}},  // ties to even
        {324012.0, {90, 0, 12}}, {-75.4, {0, -1, -15}},  {0.4, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(SplitAngle(c.seconds), c.dms);
    }
    EXPECT_EQ(AngleDmsText({90, 0, 12}), "90\u00B0 0' 12\"");
    EXPECT_EQ(AngleDmsText({0, -1, -15}), "0\u00B0 -1' -15\"");
}

// Gives each test a language holding just the two strings the labels use, loaded from a file
// written to a temporary folder.
class AxesAngleTextTest : public ::testing::Test {
protected:
    AxesAngleTextTest() {
        // The process id keeps test processes running at the same time out of each other's folder.
        folder_ = fs::temp_directory_path() / ("qmx_angle_lang_" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        std::ofstream f(folder_ / "Qmx50_3D_en.lng");
        f << "[ID]\nId_Jezyk=en\nNazwa_Jezyk=English\n\n[Strings]\nInfoKatNach=Slope angle\nInfoSek=arc sec\n";
        // Closed before loading: the text may still sit in the stream's buffer, and f would
        // otherwise stay open until the constructor ends.
        f.close();
        language = std::make_unique<TLanguage>(folder_.string() + "/");
        language->LoadLanguageStrings("en");
        // Set here so that the expected texts don't depend on a default separator.
        format.DecimalSeparator = '.';
    }
    ~AxesAngleTextTest() override {
        // The error_code overload reports a failed removal without throwing, which in a destructor
        // would end the program.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    std::unique_ptr<TLanguage> language;
    TFormatSettings format;

private:
    fs::path folder_;
};

TEST_F(AxesAngleTextTest, DialogAndPageTexts) {
    // Two identical straight lines, no standard error.
    const TPunkt line = SlopedLine(5, 200, 15, -4, 0);
    TPunkt dev1, dev2;
    // With default options the equal slopes cancel and leave the right angle, 90·3600 = 324000 arc
    // seconds.
    TAxesAngle a = ComputeAxesAngle(line, line, dev1, dev2, {});
    EXPECT_EQ(AxesAngleSecondsText(a, *language, format), "324000.00 arc sec = 90\u00B0 0' 0\"");
    EXPECT_EQ(AxesAngleText(a), "90\u00B0 0' 0\"");
    EXPECT_EQ(SlopeLabelText(true, 15.0004, *language, format), "Slope angle: 15.00 arc sec");
    EXPECT_EQ(SlopeLabelText(true, -123.456, *language, format), "Slope angle: -123.46 arc sec");

    // One line empty: its slope and the angle show "---".
    const TPunkt empty;
    a = ComputeAxesAngle(line, empty, dev1, dev2, {});
    EXPECT_FALSE(a.Valid);
    EXPECT_EQ(SlopeLabelText(a.HasSlope2, a.Slope2, *language, format), "Slope angle: ---");
    EXPECT_EQ(AxesAngleText(a), "---");
    EXPECT_EQ(AxesAngleSecondsText(a, *language, format), "---");
}

// A slope, and the angle from it, needs a line: two distinct positions at
// least. One point, or two at the same position, shows "---" as an empty
// line does, whichever of the two lines it is.
TEST_F(AxesAngleTextTest, ASlopeNeedsTwoDistinctPositions) {
    auto points = [](std::initializer_list<TPunktItem> items) {
        TPunkt line;
        for (const TPunktItem& p : items) line.Add() = p;
        return line;
    };
    const TPunkt line = SlopedLine(5, 200, 15, -4, 0);
    // In the last case the 1.03 is taken from the first point at position 0 (Xa 0). From the
    // second (0.001) it would be −1.03, and a least squares line would give 0.
    struct Case {
        const char* name;
        TPunkt other;
        bool slope;
    } const cases[] = {
        {"no point", TPunkt{}, false},
        {"one point", points({{50, 0.003, 0.001}}), false},
        {"two points at one position", points({{50, 0.003, 0.001}, {50, 0.004, 0.002}}), false},
        {"two points", points({{0, 0, 0}, {100, 0.0005, 0}}), true},
        {"three points, two of them at one position", points({{0, 0, 0}, {0, 0.001, 0}, {100, 0.0005, 0}}), true},
    };
    for (const Case& c : cases) {
        for (const bool first : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (first ? ", line 1" : ", line 2"));
            TPunkt dev1, dev2;
            const TAxesAngle a =
                first ? ComputeAxesAngle(c.other, line, dev1, dev2, {}) : ComputeAxesAngle(line, c.other, dev1, dev2, {});
            const bool hasSlope = first ? a.HasSlope1 : a.HasSlope2;
            const double slope = first ? a.Slope1 : a.Slope2;
            EXPECT_EQ(hasSlope, c.slope);
            // The good line keeps its slope whatever the other one lacks; only the angle needs
            // both.
            EXPECT_TRUE(first ? a.HasSlope2 : a.HasSlope1);
            EXPECT_EQ(a.Valid, c.slope);
            const std::string label = SlopeLabelText(hasSlope, slope, *language, format);
            if (c.slope) {
                // 0.0005 mm over 100 mm: atan(5e-6) = 1.03 arc seconds.
                EXPECT_EQ(label, "Slope angle: 1.03 arc sec");
                // Just checked for being shown: its value depends on which of the two lines comes
                // first.
                EXPECT_NE(AxesAngleText(a), "---");
                EXPECT_NE(AxesAngleSecondsText(a, *language, format), "---");
            } else {
                EXPECT_EQ(label, "Slope angle: ---");
                EXPECT_EQ(AxesAngleText(a), "---");
                EXPECT_EQ(AxesAngleSecondsText(a, *language, format), "---");
            }
        }
    }
}

}  // namespace
}  // namespace qmx
