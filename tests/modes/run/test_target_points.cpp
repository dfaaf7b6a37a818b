// The target points dialog's rules: generation against the dialog's worked
// cases and, on 10,000 random inputs, against an exact model in Python
// fractions (target_points_oracle.py); cell edits in the list's own
// direction; the points file (text, binary stream, failures keep the list).
#include "modes/run/positioning/target_points.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/streams.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// Flattens a list to plain doubles in list order, so one EXPECT_EQ checks length, order and exact
// values together.
std::vector<double> Values(const TPunkt& points) {
    std::vector<double> v;
    for (const TPunktItem& p : points) v.push_back(p.Dystans);
    return v;
}

// Adds the values in the order given, so the order of the initialiser sets the direction the list
// has when an edit starts.
TPunkt List(const std::vector<double>& values) {
    TPunkt p;
    for (double v : values) p.Add().Dystans = v;
    return p;
}

// One row of the table. Distance, Step and Count are compared only when Want is not empty; in an
// error row they just repeat the input.
struct TGenCase {
    const char* Name;
    TTargetGenerationInput In;
    std::vector<double> Want;  // empty: error
    const char* Error;
    double Distance, Step;
    int Count;
};

// With an end point the distance comes back without a sign: from 0 to -4 by 2 gives distance 4 and
// values 0, -2, -4. With a distance the sign is kept: -4 by 2 gives distance -4, yet the step
// stays 2. By number, the step is the distance over one less than the number, so 4 over 3 points
// gives 2.
TEST(TargetGeneration, WorkedCases) {
    // Step / number, distance / end point, S, D, P, E, N.
    const TGenCase cases[] = {
        {"end point 100 by 25", {true, false, 0, 0, 25, 100, 5}, {0, 25, 50, 75, 100}, "", 100, 25, 5},
        {"end point 0 from 100", {true, false, 100, 0, 25, 0, 5}, {100, 75, 50, 25, 0}, "", 100, 25, 5},
        // Each mode in both directions; with a distance the greyed end point has no say.
        {"step, distance 4 by 2", {true, true, 0, 4, 2, 0, 5}, {0, 2, 4}, "", 4, 2, 3},
        {"step, distance -4 by 2", {true, true, 0, -4, 2, 0, 5}, {0, -2, -4}, "", -4, 2, 3},
        {"step, distance 100 by 25, end below", {true, true, 0, 100, 25, -50, 5}, {0, 25, 50, 75, 100}, "", 100, 25, 5},
        {"step, distance -100 by 25, end above", {true, true, 10, -100, 25, 500, 5}, {10, -15, -40, -65, -90}, "",
         -100, 25, 5},
        {"step, end point below", {true, false, 0, 0, 2, -4, 5}, {0, -2, -4}, "", 4, 2, 3},
        {"number, distance 4", {false, true, 0, 4, 7, 0, 3}, {0, 2, 4}, "", 4, 2, 3},
        {"number, distance -4", {false, true, 0, -4, 7, 5, 3}, {0, -2, -4}, "", -4, 2, 3},
        {"number, end point below", {false, false, 0, 0, 7, -4, 3}, {0, -2, -4}, "", 4, 2, 3},
        {"five over 100", {false, true, 0, 100, 7, 0, 5}, {0, 25, 50, 75, 100}, "", 100, 25, 5},
        {"0 to 0.3 by 0.1", {true, false, 0, 0, 0.1, 0.3, 5}, {0, 0.1, 0.2, 0.30000000000000004}, "", 0.3, 0.1, 4},
        {"4 over 0.3", {false, true, 0, 0.3, 1, 0, 4}, {0, 0.1, 0.2, 0.3}, "", 0.3, 0.09999999999999999, 4},
        {"zero distance", {true, true, 0, 0, 1, 10, 5}, {}, "ErrDystRozZero", 0, 1, 5},
        {"zero step", {true, true, 0, 10, 0, 10, 5}, {}, "ErrOdstWiekZero", 10, 0, 5},
        {"distance not above step", {true, true, 0, 10, 10, 20, 5}, {}, "ErrDystWiekOdst", 10, 10, 5},
        {"end equals start", {true, false, 5, 10, 1, 5, 5}, {}, "ErrEndEqStartPoint", 10, 1, 5},
        {"number, zero distance", {false, true, 0, 0, 1, 5, 5}, {}, "ErrDystRozZero", 0, 1, 5},
        {"number, end equals start", {false, false, 3, 10, 1, 3, 5}, {}, "ErrEndEqStartPoint", 10, 1, 5},
    };
    // The key is checked for good rows too, where it must be empty.
    for (const TGenCase& k : cases) {
        SCOPED_TRACE(k.Name);
        const TTargetGeneration g = GenerateTargets(k.In);
        EXPECT_EQ(g.ErrorKey, k.Error);
        // Must be an ASSERT: the next line indexes g.Values by the expected size and would read
        // past the end of a shorter result.
        ASSERT_EQ(g.Values.size(), k.Want.size());
        // Steps such as 0.1 have no exact double, so the points are compared within a small
        // tolerance.
        for (size_t i = 0; i < k.Want.size(); ++i) EXPECT_NEAR(g.Values[i], k.Want[i], 1e-12) << i;
        if (!k.Want.empty()) {
            EXPECT_DOUBLE_EQ(g.Distance, k.Distance);
            EXPECT_DOUBLE_EQ(g.Step, k.Step);
            EXPECT_EQ(g.Count, k.Count);
        }
    }
    // A step of 0.001 mm over 10 m stops at 1024 points.
    const TTargetGeneration many = GenerateTargets({true, true, 0, 10000, 0.001, 10000, 5});
    // The full range would need 10000 / 0.001 = 10,000,000 steps. The list is cut, not refused,
    // and its last point is 1023 × 0.001 = 1.023.
    EXPECT_EQ(many.Count, kMaxGeneratedTargets);
    ASSERT_EQ(many.Values.size(), 1024u);
    EXPECT_NEAR(many.Values.back(), 1.023, 1e-12);
}

// A decimal text with three places (what the dialog's edits hold).
std::string Decimal3(long long thousandths) {
    // The sign is written by itself because the whole part can be zero: -5 gives "-0.005", while
    // -5 / 1000 alone would lose the minus.
    std::ostringstream s;
    if (thousandths < 0) s << '-';
    const long long a = std::llabs(thousandths);
    // Pads the remainder to three digits: 1005 leaves 5, one digit, so two zeros go before it and
    // the text is "1.005".
    s << a / 1000 << '.' << std::string(3 - std::to_string(a % 1000).size(), '0') << a % 1000;
    return s.str();
}

// Both sides start from the same decimal texts: the script gets them as text, GenerateTargets gets
// the doubles strtod makes of them. The comparison therefore covers rounding as well as the choice
// of rule.
TEST(TargetGeneration, AgreesWithAnExactModelOnRandomInputs) {
    // The fixed seed repeats the same inputs on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937_64 rng(20261213);
    // Both bounds are included, so pick(0, 3) == 0 holds for one draw in four.
    const auto pick = [&](long long lo, long long hi) { return std::uniform_int_distribution<long long>(lo, hi)(rng); };
    // In thousandths, like S, P, D and E below: 250 stands for a step of 0.25.
    const long long niceSteps[] = {100, 250, 1, 1000, 2500, 5000, 125, 333, 10};
    std::ostringstream input;
    std::vector<TTargetGenerationInput> inputs;
    for (int n = 0; n < 10000; ++n) {
        const bool byStep = pick(0, 2) != 0, byDistance = pick(0, 1) != 0;
        const long long S = pick(-1000000, 1000000);
        // One step in four is drawn freely from -0.010 to 200.000, which lets zero and negative
        // steps in.
        long long P = pick(0, 3) == 0 ? pick(-10, 200000) : niceSteps[pick(0, 8)];
        // Half of the distances are whole multiples of the step, where a rounding error could gain
        // or lose the last point. Up to 1500 steps also passes the limit of 1024 points.
        long long D = pick(0, 1) == 0 ? P * pick(0, 1500) : pick(-1000, 3000000);
        if (pick(0, 20) == 0) D = 0;
        // One end point in three lies exactly D from the start, on either side; the zero distance
        // and E = S draws reach the error rules.
        long long E = pick(0, 2) == 0 ? S + (pick(0, 1) ? D : -D) : pick(-3000000, 3000000);
        if (pick(0, 30) == 0) E = S;
        // The range takes in 0 and 1, too few points to span a distance, and numbers above the
        // 1024 limit.
        const int N = static_cast<int>(pick(0, 1100));
        const std::string s[] = {Decimal3(S), Decimal3(D), Decimal3(P), Decimal3(E)};
        input << byStep << ' ' << byDistance << ' ' << s[0] << ' ' << s[1] << ' ' << s[2] << ' ' << s[3] << ' ' << N
              << '\n';
        inputs.push_back({byStep, byDistance, std::strtod(s[0].c_str(), nullptr), std::strtod(s[1].c_str(), nullptr),
                          std::strtod(s[2].c_str(), nullptr), std::strtod(s[3].c_str(), nullptr), N});
    }
    // The script runs once for the whole batch and must answer one line per input, in input order,
    // as the loop below pairs them by position.
    const auto r = test::RunCommandWithInput(
        std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/target_points_oracle.py'", input.str());
    ASSERT_EQ(r.ExitCode, 0);
    std::istringstream out(r.Out);
    std::string line;
    int compared = 0, generated = 0;
    for (const TTargetGenerationInput& in : inputs) {
        ASSERT_TRUE(std::getline(out, line));
        const TTargetGeneration g = GenerateTargets(in);
        SCOPED_TRACE(line.substr(0, 80));
        // A line holds either an error key or the count, distance and step, followed by
        // index:value pairs.
        if (line.starts_with("Err")) {
            EXPECT_EQ(g.ErrorKey, line);
        } else {
            std::istringstream w(line);
            int count = 0;
            double D = 0, P = 0;
            w >> count >> D >> P;
            ASSERT_EQ(g.ErrorKey, "");
            ASSERT_EQ(g.Count, count);
            // Keeps Count and the list in step.
            ASSERT_EQ(static_cast<int>(g.Values.size()), count);
            // The tolerance is relative above 1 and absolute below it: a distance of 2000 may
            // differ by 2e-6.
            EXPECT_NEAR(g.Distance, D, 1e-9 * std::max(1.0, std::fabs(D)));
            EXPECT_NEAR(g.Step, P, 1e-9 * std::max(1.0, std::fabs(P)));
            // Only the points the script chose to print are compared, each found by its index from
            // zero.
            for (std::string pick; w >> pick;) {
                const size_t colon = pick.find(':');
                const int i = std::stoi(pick.substr(0, colon));
                const double v = std::strtod(pick.c_str() + colon + 1, nullptr);
                ASSERT_NEAR(g.Values[static_cast<size_t>(i)], v, 1e-9 * std::max(1.0, std::fabs(v))) << i;
            }
            ++generated;
        }
        ++compared;
    }
    EXPECT_EQ(compared, 10000);
    // Guards the mix of inputs: if most of them ended in errors, the test would pass while
    // checking few lists.
    EXPECT_GT(generated, 5000);
}

TEST(TargetCellEdit, InsertsInTheListsOwnDirectionAndNeverTwice) {
    // Row counts from 1, and one past the last point is the empty new row: row 4 for a list of
    // three.
    struct TEditCase {
        const char* Name;
        std::vector<double> Before;
        int Row;
        const char* Text;
        std::vector<double> After;
    };
    // The position comes from the value, not from the row: 10 typed over the 100 of {100, 75, 50}
    // moves to the end.
    const TEditCase cases[] = {
        {"new row, ascending", {0, 25, 50}, 4, "30", {0, 25, 30, 50}},
        {"new row, descending", {100, 75, 50, 25, 0}, 6, "60", {100, 75, 60, 50, 25, 0}},
        {"new row, descending, beyond both ends", {50, 25}, 3, "80", {80, 50, 25}},
        {"edit the first of a descending list", {100, 75, 50}, 1, "10", {75, 50, 10}},
        {"edit leaving one point keeps descending", {100, 75}, 1, "10", {75, 10}},
        {"an equal value is not added", {100, 75, 50}, 4, "75", {100, 75, 50}},
        {"an edit to a neighbour's value removes the point", {0, 25, 50}, 2, "50", {0, 50}},
        {"into an empty list", {}, 1, "-5", {-5}},
        {"a text that is no number", {0, 25}, 3, "1.5x", {0, 25}},
    };
    for (const TEditCase& k : cases) {
        SCOPED_TRACE(k.Name);
        TPunkt p = List(k.Before);
        TFormatSettings f;
        f.DecimalSeparator = '.';
        const bool ok = EditTargetCell(p, k.Row, k.Text, 0, f);
        // The expected result is read from the case's name, so renaming the "no number" case
        // changes the test. An equal value still returns true, though the list stays as it was.
        EXPECT_EQ(ok, std::string(k.Name).find("no number") == std::string::npos);
        EXPECT_EQ(Values(p), k.After);
    }
    // The value is typed in the display unit.
    TPunkt p = List({0, 2});
    // Unit 1 shows a thousandth of the stored unit: "1500,5" with a comma separator is stored as
    // 1.5005 and sorted between 0 and 2.
    TFormatSettings f;
    f.DecimalSeparator = ',';
    ASSERT_TRUE(EditTargetCell(p, 3, "1500,5", 1, f));
    EXPECT_EQ(Values(p), (std::vector<double>{0, 1.5005, 2}));
    EXPECT_FALSE(EditTargetCell(p, 1, "abc", 1, f));
}

TEST(TargetCellEdit, DescendingListStaysDescendingUnderRandomEdits) {
    std::mt19937 rng(7);
    TPunkt p = List({100, 75, 50, 25, 0});
    TFormatSettings f;
    f.DecimalSeparator = '.';
    for (int n = 0; n < 2000; ++n) {
        // Includes the new row, so edits both replace points and add them.
        const int row = std::uniform_int_distribution<int>(1, p.Count() + 1)(rng);
        // Whole numbers from a narrow range make repeats frequent, which exercises the removal of
        // a point that meets its neighbour.
        const int value = std::uniform_int_distribution<int>(-200, 200)(rng);
        ASSERT_TRUE(EditTargetCell(p, row, std::to_string(value), 0, f));
        // With fewer than two points the list itself would no longer show a direction.
        ASSERT_GE(p.Count(), 2);
        // Strictly greater, so a duplicate fails as well as a wrong order.
        for (int i = 1; i < p.Count(); ++i) ASSERT_GT(p[i - 1].Dystans, p[i].Dystans) << n;
    }
}

// Gives each test its own new folder, removed with its contents afterwards.
class PointsFileTest : public ::testing::Test {
protected:
    PointsFileTest() {
        // mkdtemp writes the final name over the X characters, so it needs a writable string that
        // ends in them.
        std::string tmpl = (fs::temp_directory_path() / "qmx-points-XXXXXX").string();
        dir_ = ::mkdtemp(tmpl.data());
        dot.DecimalSeparator = '.';
    }
    ~PointsFileTest() override { fs::remove_all(dir_); }
    std::string File(const std::string& name) const { return (fs::path(dir_) / name).string(); }
    // Binary mode keeps the bytes as given, which the CR LF case depends on.
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(File(name), std::ios::binary) << bytes;
    }
    TFormatSettings dot;

private:
    std::string dir_;
};

TEST_F(PointsFileTest, TextRoundTripAndUpperCaseExtensionAsStream) {
    const TPunkt saved = List({0, 0.1, -25.125, 1234.5678901234, 1e-7});
    ASSERT_TRUE(SavePointsFile(saved, File("points.txt"), dot));
    std::ifstream in(File("points.txt"), std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    // Fixes the text format: one value per line, no padding zeros, a capital E without a plus or
    // leading zeros in the exponent.
    EXPECT_EQ(text, "0\n0.1\n-25.125\n1234.5678901234\n1E-7\n");
    // The old point 9 must be gone afterwards: a load replaces the list and does not add to it.
    TPunkt loaded = List({9});
    ASSERT_TRUE(LoadPointsFile(loaded, File("points.txt"), dot));
    EXPECT_EQ(Values(loaded), Values(saved));

    // ".TXT" is not ".txt": the file is read as a point stream.
    Write("stream.TXT", text);
    TPunkt kept = List({1, 2});
    EXPECT_FALSE(LoadPointsFile(kept, File("stream.TXT"), dot));
    EXPECT_EQ(Values(kept), (std::vector<double>{1, 2}));
    {
        // The inner block closes the stream before the file is opened again for reading.
        TFileStream f(File("real.TXT"), TFileMode::fmCreate);
        List({3, 4, 5}).SaveToStream(f);
    }
    ASSERT_TRUE(LoadPointsFile(kept, File("real.TXT"), dot));
    EXPECT_EQ(Values(kept), (std::vector<double>{3, 4, 5}));

    // Lines ended by CR LF read the same.
    Write("crlf.txt", "1.5\r\n2.5\r\n");
    ASSERT_TRUE(LoadPointsFile(kept, File("crlf.txt"), dot));
    EXPECT_EQ(Values(kept), (std::vector<double>{1.5, 2.5}));
}

TEST_F(PointsFileTest, AFailedLoadKeepsTheList) {
    // Two good lines come before the bad one, so a loader that filled the list as it read would be
    // caught.
    Write("bad.txt", "1\n2\nthree\n4\n");
    // The explicit lengths are needed because the literals hold zero bytes, where a plain C string
    // would end.
    Write("short.dat", std::string("\x05\0\0\0", 4) + std::string(24, '\0'));
    for (const std::string& name : {File("bad.txt"), File("short.dat"), File("missing.txt")}) {
        SCOPED_TRACE(name);
        TPunkt p = List({10, 20, 30});
        EXPECT_FALSE(LoadPointsFile(p, name, dot));
        EXPECT_EQ(Values(p), (std::vector<double>{10, 20, 30}));
    }
    // The folder does not exist, so the save must report failure and not create it silently.
    EXPECT_FALSE(SavePointsFile(List({1}), File("no/folder/p.txt"), dot));
}

TEST(TargetSpinSetup, ByUnitRow) {
    struct TRow {
        int Index;
        int Precision;
        double Increment;
        double Limit;
    };
    constexpr double kInch = 1968.5039370078741;  // 50000 / 25.4
    // Rows 4 and 5 share precision and increment but differ in limit by a factor of 1000; rows 1,
    // 2, 3 and 7 take the limit divided by 25.4.
    for (const TRow& r : {TRow{0, 6, 1, 50000}, TRow{4, 0, 10, 50000000}, TRow{5, 0, 10, 50000}, TRow{6, 3, 1, 50000},
                          TRow{1, 6, 1, kInch}, TRow{2, 6, 1, kInch}, TRow{3, 6, 1, kInch}, TRow{7, 6, 1, kInch}}) {
        SCOPED_TRACE(r.Index);
        const TTargetSpinSetup s = TargetPointsSpinSetup(r.Index);
        EXPECT_EQ(s.Precision, r.Precision);
        EXPECT_EQ(s.Increment, r.Increment);
        // Compared within a few units in the last place, since the divided limit may round
        // differently; precision and increment must match exactly.
        EXPECT_DOUBLE_EQ(s.MaxValue, r.Limit);
        EXPECT_DOUBLE_EQ(s.MinValue, -r.Limit);
    }
}

}  // namespace
}  // namespace qmx
