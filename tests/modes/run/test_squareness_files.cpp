// Squareness from two straightness files on files written by an independent
// Python model (straightness_dt4.py), the angle against the numpy oracle
// (axes_angle_oracle.py): the open measurement's header stays, end points
// and least squares without a new read, an emptied axis, the right angle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/language.h"
#include "core/main_pages.h"
#include "modes/run/flatness/squareness_files.h"
#include "test_util/run_command.h"

namespace qmx::test {
namespace {

namespace fs = std::filesystem;

// Points as stored (deviations in µm): "P,XA,XR ...".
constexpr const char* kAxis1 = "0,0,0 50,3.5,1 100,4,-2 150,-1,3 200,6,0";
constexpr const char* kAxis2 = "0,0,0 40,-2,5 80,1.5,2 120,0.5,-4";

class SquarenessFiles : public ::testing::Test {
protected:
    SquarenessFiles() {
        folder = fs::temp_directory_path() / ("qmx_square_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        mainHeader.TypMaszyny = "Open measurement";
        mainHeader.Wariant = "7";
        mainHeader.Informacje[0] = "its own note";
        // The main window's context: applying a file header overwrites it.
        fileCtx.ApplyHeader = [this](const TNaglowekPliku& h) { mainHeader = h; };
        fileCtx.ProgramMode = pgFlatness;
    }
    ~SquarenessFiles() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // variant: the optics the file names ("3" 3D).
    std::string Write(const std::string& name, const std::string& points, const std::string& variant = "3") const {
        const std::string file = (folder / name).string();
        const std::string cmd = std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/straightness_dt4.py' write '" +
            file + "' '" + variant + "' " + points;
        EXPECT_EQ(RunCommand(cmd).ExitCode, 0);
        return file;
    }
    // The oracle's A for the two point sets (stored µm, read as mm).
    static double OracleSeconds(bool leastSquares, bool v1, bool v2, double error) {
        auto block = [](const std::string& pts, std::vector<std::string>& out) {
            std::istringstream in(pts);
            std::string p;
            while (in >> p) {
                double d, a, r;
                char c1, c2;
                std::istringstream(p) >> d >> c1 >> a >> c2 >> r;
                std::ostringstream l;
                l.precision(17);
                l << d << " " << a / 1000 << " " << r / 1000;
                out.push_back(l.str());
            }
        };
        std::vector<std::string> l1, l2;
        block(kAxis1, l1);
        block(kAxis2, l2);
        std::ostringstream in;
        in << "case 1 " << error << " " << v1 << " " << v2 << " " << leastSquares << " " << l1.size() << " "
           << l2.size() << "\n";
        for (const auto& l : l1) in << l << "\n";
        for (const auto& l : l2) in << l << "\n";
        const std::string cmd = "printf '%s' '" + in.str() + "' | " + std::string(QMX_PYTHON) + " '" + QMX_SOURCE_DIR +
            "/tests/evaluation/axes_angle_oracle.py'";
        const auto r = RunCommand(cmd);
        EXPECT_EQ(r.ExitCode, 0) << r.Out;
        return std::stod(r.Out);
    }

    fs::path folder;
    TLanguage language{std::string(QMX_SOURCE_DIR) + "/data/Languages"};
    TUnitSettings units;
    TNaglowekPliku mainHeader;
    bool positioning3D = false;
    int angleUnit = 0;
    TMeasurementFileContext fileCtx{mainHeader, positioning3D, angleUnit};
    double standardError = 0;
    TSquarenessFromFiles dialog{{language, units, [this] { return standardError; }, [this] { return fileCtx; }}};
};

// The dialog reads each file with its header; the measurement open in the
// main window must keep its own (its next save writes it).
TEST_F(SquarenessFiles, OpenMeasurementsHeaderIsUntouched) {
    const TNaglowekPliku before = mainHeader;
    ASSERT_EQ(dialog.ReadAxis(0, Write("x.dt4", kAxis1)), TStraightnessFileRead::Read);
    ASSERT_EQ(dialog.ReadAxis(1, Write("y.dt4", kAxis2)), TStraightnessFileRead::Read);
    EXPECT_EQ(mainHeader.ToBytes(), before.ToBytes());
    EXPECT_EQ(dialog.Header().TypMaszyny, "Mill");  // the file's, kept by the dialog
    EXPECT_EQ(dialog.Header().Wariant, "3");
}

TEST_F(SquarenessFiles, ReferenceLinesAgainstTheOracleWithoutANewRead) {
    standardError = 4.5;
    const std::string x = Write("x.dt4", kAxis1), y = Write("y.dt4", kAxis2);
    ASSERT_EQ(dialog.ReadAxis(0, x), TStraightnessFileRead::Read);
    ASSERT_EQ(dialog.ReadAxis(1, y), TStraightnessFileRead::Read);
    fs::remove(x);
    fs::remove(y);
    struct Case {
        bool leastSquares, v1, v2;
    } const cases[] = {{false, true, true}, {true, true, true}, {true, false, true}, {false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.leastSquares) + std::to_string(c.v1) + std::to_string(c.v2));
        dialog.LeastSquares = c.leastSquares;
        dialog.Vertical = {c.v1, c.v2};
        dialog.Compute();
        ASSERT_TRUE(dialog.Angle().Valid);
        EXPECT_NEAR(dialog.Angle().Seconds, OracleSeconds(c.leastSquares, c.v1, c.v2, standardError), 1e-4);
        EXPECT_EQ(dialog.Charts()[0].Points.size(), 5u);
    }
}

TEST_F(SquarenessFiles, EmptiedOrUnreadableAxisShowsNoAngle) {
    ASSERT_EQ(dialog.ReadAxis(0, Write("x.dt4", kAxis1)), TStraightnessFileRead::Read);
    ASSERT_EQ(dialog.ReadAxis(1, Write("y.dt4", kAxis2)), TStraightnessFileRead::Read);
    EXPECT_NE(dialog.AngleText(), "---");
    dialog.ClearAxis(1);  // a file choice cancelled
    dialog.Compute();
    EXPECT_EQ(dialog.AngleText(), "---");
    EXPECT_EQ(dialog.SlopeTexts()[1], language.GetLanguageText("InfoKatNach") + ": ---");
    EXPECT_EQ(dialog.ReadAxis(1, (folder / "missing.dt4").string()), TStraightnessFileRead::Refused);
    EXPECT_EQ(dialog.MeasuredCycles[1].Punkt.Count(), 0);
    EXPECT_EQ(dialog.AngleText(), "---");
}

// An axis file of one point, or of points at one position, gives no line:
// its slope and the angle show "---" as for an axis without points.
TEST_F(SquarenessFiles, ASlopeNeedsTwoDistinctPositionsOnTheLine) {
    const std::string none = language.GetLanguageText("InfoKatNach") + ": ---";
    struct Case {
        const char* name;
        const char* points;  // nullptr: no file read
        bool slope;
    } const cases[] = {
        {"no point", nullptr, false},
        {"one point", "50,3,1", false},
        {"two points at one position", "50,3,1 50,4,2", false},
        {"two points", "0,0,0 100,10,0", true},
    };
    ASSERT_EQ(dialog.ReadAxis(0, Write("x.dt4", kAxis1)), TStraightnessFileRead::Read);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.ClearAxis(1);
        if (c.points) {
            ASSERT_EQ(dialog.ReadAxis(1, Write("y.dt4", c.points)), TStraightnessFileRead::Read);
        }
        dialog.Compute();
        EXPECT_NE(dialog.SlopeTexts()[0], none);
        EXPECT_EQ(dialog.SlopeTexts()[1] == none, !c.slope) << dialog.SlopeTexts()[1];
        EXPECT_EQ(dialog.AngleText() == "---", !c.slope) << dialog.AngleText();
    }
}

TEST_F(SquarenessFiles, TwoIdenticalStraightLinesMakeARightAngle) {
    ASSERT_EQ(dialog.ReadAxis(0, Write("a.dt4", "0,0,0 100,10,0 200,20,0")), TStraightnessFileRead::Read);
    ASSERT_EQ(dialog.ReadAxis(1, Write("b.dt4", "0,0,0 100,10,0 200,20,0")), TStraightnessFileRead::Read);
    EXPECT_EQ(dialog.AngleText(), "324000.00 " + language.GetLanguageText("InfoSek") + " = 90\u00B0 0' 0\"");
}

// A file is read as the line pages read it: a figure comes only from a
// component the file's optics measured; a pitch/yaw file (angles) and a
// horizontal line asked of single-component optics are refused, the emptied
// axis stays empty and the angle "---".
TEST_F(SquarenessFiles, AFigureOnlyFromAComponentTheFilesOpticsMeasured) {
    using R = TStraightnessFileRead;
    struct Case {
        const char* optics;
        const char* variant;
        bool vertical;
        R read;
    } const cases[] = {
        {"angular", "1", true, R::Read},         {"angular", "1", false, R::NoHorizontal},
        {"Wollaston", "2", true, R::Read},       {"Wollaston", "2", false, R::NoHorizontal},
        {"3D", "3", true, R::Read},              {"3D", "3", false, R::Read},
        {"pitch/yaw", "40", true, R::AnglesIntoLine}, {"pitch/yaw", "41", false, R::AnglesIntoLine},
        {"no optics named", "", true, R::Read},  {"no optics named", "", false, R::NoHorizontal},
    };
    ASSERT_EQ(dialog.ReadAxis(0, Write("x.dt4", kAxis1)), R::Read);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.optics) + (c.vertical ? " vertical" : " horizontal"));
        dialog.ClearAxis(1);
        dialog.Vertical = {true, c.vertical};
        EXPECT_EQ(dialog.ReadAxis(1, Write("y.dt4", kAxis2, c.variant)), c.read);
        if (c.read == R::Read) {
            EXPECT_EQ(dialog.MeasuredCycles[1].Punkt.Count(), 4);
            ASSERT_TRUE(dialog.Angle().Valid);
            EXPECT_NEAR(dialog.Angle().Seconds, OracleSeconds(false, true, c.vertical, 0), 1e-4);
            // The horizontal line is offered only where it was measured.
            EXPECT_EQ(dialog.HoldsHorizontal(1), std::string(c.variant) == "3");
        } else {
            EXPECT_EQ(dialog.MeasuredCycles[1].Punkt.Count(), 0);
            EXPECT_FALSE(dialog.Angle().Valid);
            EXPECT_EQ(dialog.AngleText(), "---");
            EXPECT_EQ(dialog.SlopeTexts()[1], language.GetLanguageText("InfoKatNach") + ": ---");
            EXPECT_TRUE(dialog.Charts()[1].Points.empty());
        }
    }
}

// A refused file changes nothing: the axis keeps its line, its file name, the
// header and the figures; a file read takes the line's place.
TEST_F(SquarenessFiles, ARefusedFileLeavesTheAxisAsItWas) {
    using R = TStraightnessFileRead;
    const std::string garbage = (folder / "garbage.dt4").string();
    {
        std::ofstream out(garbage, std::ios::binary);
        out << std::string("\x01\x7fnot a measurement\xff\x00\x13", 22);
    }
    struct Case {
        const char* name;
        bool vertical;  // axis 2's choice when the file is refused
        const char* variant;  // nullptr: the unreadable file
        R read;
    } const cases[] = {
        {"pitch/yaw", true, "40", R::AnglesIntoLine},
        {"Wollaston as horizontal", false, "2", R::NoHorizontal},
        {"unreadable bytes", true, nullptr, R::Refused},
        {"no such file", true, "missing", R::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.Vertical = {true, c.vertical};
        ASSERT_EQ(dialog.ReadAxis(0, Write("x.dt4", kAxis1)), R::Read);
        ASSERT_EQ(dialog.ReadAxis(1, Write("good.dt4", kAxis2, "3")), R::Read);
        ASSERT_TRUE(dialog.Angle().Valid);
        const double seconds = dialog.Angle().Seconds;
        const std::string angle = dialog.AngleText();
        const auto slopes = dialog.SlopeTexts();
        const auto chart = dialog.Charts()[1].Points;
        const auto header = dialog.Header().ToBytes();

        std::string refused = garbage;
        if (c.variant && std::string(c.variant) == "missing") refused = (folder / "missing.dt4").string();
        else if (c.variant) refused = Write("refused.dt4", "0,0,0 10,1,1", c.variant);
        EXPECT_EQ(dialog.ReadAxis(1, refused), c.read);

        EXPECT_EQ(dialog.MeasuredCycles[1].Punkt.Count(), 4);
        EXPECT_EQ(dialog.FileName(1), "good.dt4");
        EXPECT_TRUE(dialog.HoldsHorizontal(1));
        EXPECT_EQ(dialog.Header().ToBytes(), header);
        EXPECT_TRUE(dialog.Angle().Valid);
        EXPECT_EQ(dialog.Angle().Seconds, seconds);
        EXPECT_EQ(dialog.AngleText(), angle);
        EXPECT_EQ(dialog.SlopeTexts(), slopes);
        EXPECT_EQ(dialog.Charts()[1].Points, chart);
    }
    // A file that is read replaces the line and its name; emptying forgets both.
    dialog.Vertical = {true, true};
    ASSERT_EQ(dialog.ReadAxis(1, Write("short.dt4", "0,0,0 10,1,1", "2")), R::Read);
    EXPECT_EQ(dialog.MeasuredCycles[1].Punkt.Count(), 2);
    EXPECT_EQ(dialog.FileName(1), "short.dt4");
    EXPECT_FALSE(dialog.HoldsHorizontal(1));
    dialog.ClearAxis(1);
    EXPECT_EQ(dialog.FileName(1), "");
    EXPECT_EQ(dialog.FileName(0), "x.dt4");
}

// A single-component line read as vertical and then asked for horizontally
// gives no figure from its unmeasured zeros.
TEST_F(SquarenessFiles, AnUnmeasuredComponentChosenLaterGivesNoFigure) {
    ASSERT_EQ(dialog.ReadAxis(0, Write("x.dt4", kAxis1)), TStraightnessFileRead::Read);
    ASSERT_EQ(dialog.ReadAxis(1, Write("y.dt4", "0,0,0 40,-2,0 80,1.5,0", "2")), TStraightnessFileRead::Read);
    ASSERT_TRUE(dialog.Angle().Valid);
    dialog.Vertical = {true, false};
    dialog.Compute();
    EXPECT_FALSE(dialog.Angle().Valid);
    EXPECT_EQ(dialog.AngleText(), "---");
    EXPECT_EQ(dialog.SlopeTexts()[1], language.GetLanguageText("InfoKatNach") + ": ---");
}

}  // namespace
}  // namespace qmx::test
