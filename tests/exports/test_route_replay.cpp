// Route programs replayed by an independent G-code interpreter: the ISO
// program of every method, step sign and one-way choice, 2 to 7 points and 1
// to 4 cycles, runs through the standalone rs274 interpreter; the script
// checks every dwell's absolute position and time against a model of the
// measuring procedure, and the conversational program's dwell positions too.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "exports/route_program.h"

namespace qmx {
namespace {

// Writes 480 programs (5 variants, 2 step signs, 6 point counts, 4 cycle counts, 2 dialects) to a
// temporary directory, with a manifest line of parameters for each. A Python script then reads the
// manifest, and its exit code and log decide the test. The probe asks the shell whether rs274 is
// on the path; without it the test is skipped before anything is written.
bool HaveRs274() { return std::system("command -v rs274 >/dev/null 2>&1") == 0; }

TEST(RouteReplay, EveryMethodDwellsWhereTheProcedureExpects) {
    if (!HaveRs274()) GTEST_SKIP() << "rs274 (Debian linuxcnc-uspace) is not installed";
    const auto dir = std::filesystem::temp_directory_path() / ("qmx_route_replay_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto manifestPath = dir / "manifest.jsonl";
    std::ofstream manifest(manifestPath);
    int count = 0;
    struct Variant {
        int method;
        bool oneWay;
    };
    // One-way appears only with method 0, since the flag belongs to the linear method alone.
    const Variant variants[] = {{0, false}, {0, true}, {1, false}, {2, false}, {3, false}};
    for (const Variant& v : variants)
        for (const double step : {7.0, -7.0})
            for (int points = 2; points <= 7; ++points)
                for (int cycles = 1; cycles <= 4; ++cycles)
                    for (const TRouteDialect dialect : {TRouteDialect::Iso, TRouteDialect::Heidenhain}) {
                        TRouteParameters p;
                        p.Method = v.method;
                        p.OneWay = v.oneWay;
                        p.Step = step;
                        p.Points = points;
                        p.Cycles = cycles;
                        // Varies the distance with the parity of the points: method 3 gives 2 or
                        // 3, the others 1 or 2. It stays below the step of 7, so the two kinds of
                        // move remain distinct.
                        p.MoveAway = RouteMoveAwayDefault(v.method) + (points % 2);
                        p.BasePoint = 5 * (cycles - 2);
                        // The sums run from 3 to 11, so the remainders cover all values from 0 to
                        // 6.
                        p.CoordinateSystem = (points + cycles) % 7;
                        p.Measure3D = points == 3;
                        p.DwellSeconds = 1 + cycles;
                        const bool iso = dialect == TRouteDialect::Iso;
                        p.Dialect = dialect;
                        const auto file = dir / ("route_" + std::to_string(count++) + (iso ? ".ngc" : ".h"));
                        SaveRouteFile(file.string(), GenerujProgramCNC(p));
                        // One JSON object per line. The flag is spelled out because a streamed
                        // bool would print 1 or 0, and RouteDwellMs needs p complete, as the 3D
                        // head lengthens the dwell.
                        manifest << "{\"file\": \"" << file.string() << "\", \"dialect\": \""
                                 << (iso ? "iso" : "heidenhain") << "\", \"method\": " << p.Method
                                 << ", \"oneway\": " << (p.OneWay ? "true" : "false") << ", \"step\": " << step
                                 << ", \"step_field\": " << step << ", \"points\": " << points
                                 << ", \"cycles\": " << cycles << ", \"moveaway\": " << p.MoveAway
                                 << ", \"base\": " << p.BasePoint << ", \"dwell_ms\": " << RouteDwellMs(p) << "}\n";
                    }
    // Closing flushes the manifest; the script could otherwise read a truncated file.
    manifest.close();
    const std::string command = std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/route_replay.py " +
        manifestPath.string() + " > " + (dir / "replay.log").string() + " 2>&1";
    const int rc = std::system(command.c_str());
    std::ifstream log(dir / "replay.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rc, 0) << text;
    // The count must match too, so a script that skips programs fails even with exit code 0. The
    // log text goes into the message because the directory is removed next.
    EXPECT_NE(text.find(std::to_string(count) + " programs replayed, 0 mismatched"), std::string::npos) << text;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qmx
