// The route program: the documented example line for line, the dialects, the
// sign and rounding rules, the move-away default, the program name on saving.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <locale>
#include <sstream>

#include "exports/route_program.h"
#include "platform/rtl/sysutils.h"

namespace qmx {
namespace {

using Lines = std::vector<std::string>;

// Checks generated machine programs as plain lists of lines. A typical test starts from default
// TRouteParameters, changes the fields under test, runs them through GenerujProgramCNC and
// compares the result with a handwritten list or a second generated program. Append and
// DefaultIsoProgram build such lists; Append repeats its whole group of items, not each item in
// turn. Later tests pass a program through RouteLinesForSave, which can refuse a file name, and
// write short fixed lists to disk with SaveRouteFile. Checks by index lean on the ISO header being
// seven lines, % to G91, so index 7 is the first move and 8 the first dwell.
void Append(Lines& l, std::initializer_list<const char*> items, int times = 1) {
    for (int i = 0; i < times; ++i)
        for (const char* s : items) l.emplace_back(s);
}

// The defaults' program as the operator's documentation lists it.
Lines DefaultIsoProgram(const char* dwell = "G04 P3000") {
    Lines l;
    Append(l, {"%", "O0001", "G94 G40 G98 G49", "G53", "G90 G01 X0 F100", "G04 P5000", "G91"});
    Append(l, {"X-1", dwell, "X1", dwell});
    for (int cycle = 0; cycle < 2; ++cycle) {
        // The first approach pair is already in the list, so only later cycles add one. Counted
        // out: 7 header lines, 4 for the first approach, 24 per cycle, 4 for the second approach
        // and 2 closing lines make 65.
        if (cycle > 0) Append(l, {"X-1", dwell, "X1", dwell});
        Append(l, {"X10", dwell}, 5);
        Append(l, {"X1", dwell, "X-1", dwell});
        Append(l, {"X-10", dwell}, 5);
    }
    Append(l, {"M2", "%"});
    return l;
}

TEST(RouteProgram, DefaultsGiveTheDocumentedProgram) {
    EXPECT_EQ(GenerujProgramCNC(TRouteParameters{}), DefaultIsoProgram());
}

TEST(RouteProgram, ThreeDimensionalHeadDwellsFourSecondsLonger) {
    TRouteParameters p;
    p.Measure3D = true;
    // The head adds 4 s to the default 3 s. ISO writes the sum in milliseconds (7000), the
    // conversational dialect in seconds (7).
    EXPECT_EQ(GenerujProgramCNC(p), DefaultIsoProgram("G04 P7000"));
    p.Dialect = TRouteDialect::Heidenhain;
    EXPECT_EQ(GenerujProgramCNC(p).at(2), "CYCL DEF 9.1 T.DELAY7");
}

TEST(RouteProgram, ConversationalProgramMovesIncrementally) {
    TRouteParameters p;
    p.Dialect = TRouteDialect::Heidenhain;
    p.Cycles = 1;
    p.Points = 2;
    p.Axis = 1;
    p.Feed = 500;  // not written in this dialect
    p.BasePoint = 70;  // nor this
    p.CoordinateSystem = 3;  // nor this
    // Two points give two steps of 10 out and two back. M99 stands where the ISO form has a dwell
    // line, but none follows the first L IY1, so L IY1 and L IY10 stand back to back.
    const Lines expected = {"BEGIN PGM CODE MM",
                            "CYCL DEF 9.0 TIME DELAY",
                            "CYCL DEF 9.1 T.DELAY3",
                            "L IY-1",
                            "M99",
                            "L IY1",
                            "L IY10",
                            "M99",
                            "L IY10",
                            "M99",
                            "L IY1",
                            "M99",
                            "L IY-1",
                            "M99",
                            "L IY-10",
                            "M99",
                            "L IY-10",
                            "M99",
                            "END PGM CODE MM"};
    EXPECT_EQ(GenerujProgramCNC(p), expected);
}

TEST(RouteProgram, NegativeStepSwapsBackAndForward) {
    TRouteParameters p;
    p.Step = -10;
    p.Cycles = 1;
    p.Points = 2;
    // A negative step mirrors the move-away pairs as well as the long moves. With step 10 the
    // program opens with X-1, X1; here it opens with X1, X-1, so the approach still backs off
    // against the run direction first.
    const Lines expected = {"%",         "O0001", "G94 G40 G98 G49", "G53", "G90 G01 X0 F100", "G04 P5000",
                            "G91",       "X1",    "G04 P3000",       "X-1", "G04 P3000",       "X-10",
                            "G04 P3000", "X-10",  "G04 P3000",       "X-1", "G04 P3000",       "X1",
                            "G04 P3000", "X10",   "G04 P3000",       "X10", "G04 P3000",       "M2",
                            "%"};
    EXPECT_EQ(GenerujProgramCNC(p), expected);
}

TEST(RouteProgram, OneWayReturnsInOneMoveWithoutDwell) {
    TRouteParameters p;
    p.OneWay = true;
    p.Cycles = 1;
    // Read from the end: %, M2, the return move, then the dwell at the far point. Five default
    // points of 10 make the single return X-50, and nothing stands between it and M2.
    const Lines l = GenerujProgramCNC(p);
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[l.size() - 3], "X-50");
    EXPECT_EQ(l[l.size() - 4], "G04 P3000");
    EXPECT_EQ(l[l.size() - 2], "M2");
    // Only the linear method offers the one-way run.
    p.Method = 1;
    // The two parameter sets differ only in OneWay, so equal programs mean that method 1 ignores
    // the flag.
    TRouteParameters twoWay = p;
    twoWay.OneWay = false;
    EXPECT_EQ(GenerujProgramCNC(p), GenerujProgramCNC(twoWay));
}

TEST(RouteProgram, ThirdPilgrimMethodRepeatsAroundEachPosition) {
    TRouteParameters p;
    p.Method = 3;
    p.Points = 2;
    p.Cycles = 2;
    p.MoveAway = 2;
    // Added up from the base point, the moves reach -2, 0, -2, 0, 10, 0, 10, 0, 10, 12, 10, 12,
    // 10, 12. Here two points mean the base and one step of 10, whereas the linear method makes
    // two steps for the same value. The run ends at 12, the last point plus the move-away
    // distance.
    Lines expected;
    Append(expected, {"%", "O0001", "G94 G40 G98 G49", "G53", "G90 G01 X0 F100", "G04 P5000", "G91"});
    Append(expected, {"X-2", "G04 P3000", "X2", "G04 P3000"});
    Append(expected, {"G04 P3000", "X-2", "G04 P3000", "X2"});  // base point: Z - 1 times
    Append(expected, {"G04 P3000", "X10"});  // one more dwell, on to point 2
    Append(expected, {"G04 P3000", "X-10", "G04 P3000", "X10"}, 2);
    Append(expected, {"X2"});  // into the overrun position
    Append(expected, {"G04 P3000", "X-2", "G04 P3000", "X2"}, 2);
    Append(expected, {"M2", "%"});
    EXPECT_EQ(GenerujProgramCNC(p), expected);

    // The conversational body closes with one more dwell.
    p.Dialect = TRouteDialect::Heidenhain;
    const Lines l = GenerujProgramCNC(p);
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[l.size() - 2], "M99");
    EXPECT_EQ(l[l.size() - 3], "L IX2");

    // With a negative step the moves between points go the run direction first.
    p.Dialect = TRouteDialect::Iso;
    p.Step = -10;
    const Lines n = GenerujProgramCNC(p);
    const Lines around = {"G04 P3000", "X-10", "G04 P3000", "X10"};
    EXPECT_NE(std::search(n.begin(), n.end(), around.begin(), around.end()), n.end());
}

// Values are used as whole numbers, halves to even; texts are the same under
// any locale's separators.
TEST(RouteProgram, ValuesRoundHalvesToEven) {
    struct Case {
        double step, moveAway, dwell, points;
        const char* move;
        const char* dwellLine;
        const char* delay;
        size_t pointMoves;
    };
    // Step and points are rounded, the dwell is not: 2.5 s stays 2500 ms. Row three rounds -2.5 to
    // -2 and 5.5 points to 6, so X-2 must occur six times.
    const Case cases[] = {
        {2.5, 1, 3, 5, "X2", "G04 P3000", "T.DELAY3", 5},
        {3.5, 1, 2.5, 4.5, "X4", "G04 P2500", "T.DELAY2.5", 4},
        {-2.5, 1, 1.25, 5.5, "X-2", "G04 P1250", "T.DELAY1.25", 6},
        {10.4, 0.5, 20, 2, "X10", "G04 P20000", "T.DELAY20", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        TRouteParameters p;
        p.Step = c.step;
        p.MoveAway = c.moveAway;
        p.DwellSeconds = c.dwell;
        p.Points = c.points;
        p.Cycles = 1;
        const Lines l = GenerujProgramCNC(p);
        // With one cycle the outward move occurs once per point and the return has the opposite
        // sign, so the count equals the rounded number of points. A move-away equal to the step
        // would spoil the count.
        EXPECT_EQ(static_cast<size_t>(std::count(l.begin(), l.end(), std::string(c.move))), c.pointMoves);
        EXPECT_EQ(l[8], c.dwellLine);
        p.Dialect = TRouteDialect::Heidenhain;
        // Adding 7 skips the seven characters of "T.DELAY" and leaves only the number, such as
        // 2.5.
        EXPECT_EQ(GenerujProgramCNC(p)[2], std::string("CYCL DEF 9.1 T.DELAY") + (c.delay + 7));
    }
    EXPECT_EQ(RoundRouteValue(0.5), 0);
    EXPECT_EQ(RoundRouteValue(1.5), 2);
    EXPECT_EQ(RoundRouteValue(-0.5), 0);
    EXPECT_EQ(RoundRouteValue(-1.5), -2);
    // 49999.5 lies between the odd 49999 and the even 50000, so it goes up, while 0.5 goes down to
    // 0.
    EXPECT_EQ(RoundRouteValue(49999.5), 50000);
}

// A program-wide locale with "," as decimal separator and "." grouping
// leaves every text as it is.
TEST(RouteProgram, TextsIgnoreTheProgramsLocale) {
    // Grouping by three would turn the feed 2500 into 2.500, and the comma would turn the dwell
    // 2.5 into 2,5. Both values are set below so that either slip shows in the text.
    struct CommaPunct : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    TRouteParameters p;
    p.DwellSeconds = 2.5;
    p.Feed = 2500;
    p.Dialect = TRouteDialect::Heidenhain;
    const Lines conversational = GenerujProgramCNC(p);
    p.Dialect = TRouteDialect::Iso;
    const Lines iso = GenerujProgramCNC(p);
    // The new locale owns the facet and deletes it, so the bare new needs no matching delete. A
    // stream picks up the global locale when it is constructed, so both programs must be generated
    // again after this line.
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    p.Dialect = TRouteDialect::Heidenhain;
    const Lines conversationalThen = GenerujProgramCNC(p);
    p.Dialect = TRouteDialect::Iso;
    const Lines isoThen = GenerujProgramCNC(p);
    // The old locale returns before the checks, so the changed one can't reach them or later tests
    // in the process.
    std::locale::global(before);
    EXPECT_EQ(conversationalThen, conversational);
    EXPECT_EQ(isoThen, iso);
    EXPECT_EQ(conversational[2], "CYCL DEF 9.1 T.DELAY2.5");
    EXPECT_EQ(iso[4], "G90 G01 X0 F2500");
}

TEST(RouteProgram, BasePointFeedCoordinateSystemAndAxisInTheIsoHeader) {
    TRouteParameters p;
    p.Axis = 8;
    p.BasePoint = -120;
    p.Feed = 2500;
    p.CoordinateSystem = 6;
    // Index 3 is the coordinate system, where 6 gives G59 and the default G53; index 4 is the move
    // to the base point with the feed. Index 7 shows that the axis letter W also applies to the
    // incremental moves.
    const Lines l = GenerujProgramCNC(p);
    EXPECT_EQ(l[3], "G59");
    EXPECT_EQ(l[4], "G90 G01 W-120 F2500");
    EXPECT_EQ(l[7], "W-1");
}

// The move-away distance takes its default when the dialog is created and
// when the method changes; any other change keeps what the operator typed.
TEST(RouteProgram, MoveAwayDefaultOnlyOnMethodChange) {
    EXPECT_EQ(RouteMoveAwayDefault(0), 1);
    EXPECT_EQ(RouteMoveAwayDefault(1), 1);
    EXPECT_EQ(RouteMoveAwayDefault(2), 1);
    EXPECT_EQ(RouteMoveAwayDefault(3), 2);
    struct Step {
        int method;
        double entered;
        double result;
    };
    // The rows form one sequence, because moveAway remembers the method of the row before;
    // reordering them changes the expected results. Row three switches from 0 to 3, so the typed
    // 7.5 gives way to 2, and row four stays on 3 and keeps 4.
    const Step steps[] = {{0, 5, 5}, {0, 7.5, 7.5}, {3, 7.5, 2}, {3, 4, 4}, {1, 4, 1}, {1, -3, -3}, {0, -3, 1}};
    // Starting on method 0 makes the first row no change of method, so its 5 is kept.
    TRouteMoveAway moveAway(0);
    for (const Step& s : steps) EXPECT_EQ(moveAway.AfterChange(s.method, s.entered), s.result) << s.method;
}

TEST(RouteProgram, ConversationalProgramTakesALegalFileName) {
    TRouteParameters p;
    p.Dialect = TRouteDialect::Heidenhain;
    const Lines lines = GenerujProgramCNC(p);
    struct Case {
        const char* file;
        const char* first;  // nullptr: refused
    };
    // The program name is the file name without directory and last extension. Letters, digits,
    // underscore and hyphen pass, up to 24 characters: the name of 24 is taken, that of 25
    // refused. In run1.x.nc the remaining dot is refused. The last literal is split because the b
    // and a after \xb3 would otherwise be read as further hex digits.
    const Case cases[] = {
        {"/data/CODE.txt", "BEGIN PGM CODE MM"},
        {"/data/CODE.h", "BEGIN PGM CODE MM"},
        {"/data/CODE", "BEGIN PGM CODE MM"},
        {"/data/RUN1.nc", "BEGIN PGM RUN1 MM"},
        {"/data/axis_x-2.txt", "BEGIN PGM axis_x-2 MM"},
        {"/data/A23456789012345678901234.nc", "BEGIN PGM A23456789012345678901234 MM"},
        {"/data/A234567890123456789012345.nc", nullptr},
        {"/data/run 1.nc", nullptr},
        {"/data/.nc", nullptr},
        {"/data/RUN\n1.nc", nullptr},
        {"/data/run1.x.nc", nullptr},
        {"/data/Pr\xc3\xb3"
         "ba.nc",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto saved = RouteLinesForSave(lines, TRouteDialect::Heidenhain, c.file);
        if (!c.first) {
            EXPECT_FALSE(saved.has_value());
            continue;
        }
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->front(), c.first);
        std::string last = c.first;
        // Replaces the five letters of BEGIN, so the closing line must carry the same name as the
        // opening one.
        last.replace(0, 5, "END");
        EXPECT_EQ(saved->back(), last);
        // Only the first and last lines may change on saving; everything between must match the
        // generated program.
        EXPECT_TRUE(std::equal(saved->begin() + 1, saved->end() - 1, lines.begin() + 1));
    }
    // An ISO program is written as it is, whatever its file is called.
    const Lines iso = GenerujProgramCNC(TRouteParameters{});
    // The result is an optional, so this equality also demands that it holds a value. The blank in
    // the name would be refused for the conversational dialect.
    EXPECT_EQ(RouteLinesForSave(iso, TRouteDialect::Iso, "/data/any name.txt"), iso);
}

std::string ReadAll(const std::filesystem::path& path) {
    // Binary mode keeps the carriage returns in view on platforms whose text mode translates line
    // ends. A file that can't be opened yields an empty string, not an error.
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(RouteProgram, SavedFileHasCrLfLinesAndAFailureThrows) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("qmx_route_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "route.txt";
    SaveRouteFile(file.string(), {"%", "X-1", "M2"});
    EXPECT_EQ(ReadAll(file), "%\r\nX-1\r\nM2\r\n");
    // The second list is shorter, so leftovers of the first save would show: saving must replace
    // the file, not write over its start.
    SaveRouteFile(file.string(), {"%"});
    EXPECT_EQ(ReadAll(file), "%\r\n");
    // The parent directory doesn't exist, and saving must report that instead of creating it.
    EXPECT_ANY_THROW(SaveRouteFile((dir / "missing" / "route.txt").string(), {"%"}));
    std::filesystem::remove_all(dir);
}

// Whoever asks, a program is built only from values within the dialog's
// limits: each value outside them (huge, negative, no number) gives the
// program of its nearest limit, so 10^8 points never become gigabytes.
TEST(RouteProgram, ValuesOutsideTheLimitsBuildTheLimitsProgram) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        // A pointer to member lets one loop set a different field in each row, the others staying
        // at their defaults.
        double TRouteParameters::*field;
        double requested;
        double limit;
    } cases[] = {
        {"points huge", &TRouteParameters::Points, 99999999, 1024},
        {"points negative", &TRouteParameters::Points, -5, 2},
        {"points no number", &TRouteParameters::Points, nan, 2},
        {"cycles huge", &TRouteParameters::Cycles, 1e12, 255},
        {"cycles zero", &TRouteParameters::Cycles, 0, 1},
        {"feed huge", &TRouteParameters::Feed, 1e9, 10000},
        {"feed negative", &TRouteParameters::Feed, -100, 100},
        {"dwell huge", &TRouteParameters::DwellSeconds, 1e6, 20},
        {"dwell zero", &TRouteParameters::DwellSeconds, 0, 1},
        {"step huge", &TRouteParameters::Step, 1e9, 50000},
        {"step far below", &TRouteParameters::Step, -1e9, -50000},
        {"move-away huge", &TRouteParameters::MoveAway, 1e9, 50000},
        {"base point far below", &TRouteParameters::BasePoint, -1e9, -50000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRouteParameters requested, atLimit;
        requested.*c.field = c.requested;
        atLimit.*c.field = c.limit;
        // The limits are seen only through the generated text, so each field listed must affect
        // the default ISO program.
        EXPECT_EQ(GenerujProgramCNC(requested), GenerujProgramCNC(atLimit));
    }
    TRouteParameters most;
    most.Points = 99999999;
    most.Cycles = 99999999;
    // 255 cycles of 1024 points out and back, each a move and a dwell, and
    // four lines around each cycle: a bounded program.
    EXPECT_LE(GenerujProgramCNC(most).size(), 255u * (1024u * 4u + 8u) + 20u);
}

}  // namespace
}  // namespace qmx
