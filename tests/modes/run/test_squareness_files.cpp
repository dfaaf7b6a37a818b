// Squareness from two straightness files on files written by an independent
// Python model (straightness_dt4.py), the angle against the numpy oracle
// (axes_angle_oracle.py): the open measurement's header stays, end points
// and least squares without a new read, an emptied axis, the right angle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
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
    std::string Write(const std::string& name, const std::string& points) const {
        const std::string file = (folder / name).string();
        const std::string cmd =
            std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/straightness_dt4.py' write '" + file + "' 3 " + points;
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
    ASSERT_TRUE(dialog.ReadAxis(0, Write("x.dt4", kAxis1)));
    ASSERT_TRUE(dialog.ReadAxis(1, Write("y.dt4", kAxis2)));
    EXPECT_EQ(mainHeader.ToBytes(), before.ToBytes());
    EXPECT_EQ(dialog.Header().TypMaszyny, "Mill");  // the file's, kept by the dialog
    EXPECT_EQ(dialog.Header().Wariant, "3");
}

TEST_F(SquarenessFiles, ReferenceLinesAgainstTheOracleWithoutANewRead) {
    standardError = 4.5;
    const std::string x = Write("x.dt4", kAxis1), y = Write("y.dt4", kAxis2);
    ASSERT_TRUE(dialog.ReadAxis(0, x));
    ASSERT_TRUE(dialog.ReadAxis(1, y));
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
    ASSERT_TRUE(dialog.ReadAxis(0, Write("x.dt4", kAxis1)));
    ASSERT_TRUE(dialog.ReadAxis(1, Write("y.dt4", kAxis2)));
    EXPECT_NE(dialog.AngleText(), "---");
    dialog.ClearAxis(1);  // a file choice cancelled
    dialog.Compute();
    EXPECT_EQ(dialog.AngleText(), "---");
    EXPECT_EQ(dialog.SlopeTexts()[1], language.GetLanguageText("InfoKatNach") + ": ---");
    EXPECT_FALSE(dialog.ReadAxis(1, (folder / "missing.dt4").string()));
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
    ASSERT_TRUE(dialog.ReadAxis(0, Write("x.dt4", kAxis1)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.ClearAxis(1);
        if (c.points) {
            ASSERT_TRUE(dialog.ReadAxis(1, Write("y.dt4", c.points)));
        }
        dialog.Compute();
        EXPECT_NE(dialog.SlopeTexts()[0], none);
        EXPECT_EQ(dialog.SlopeTexts()[1] == none, !c.slope) << dialog.SlopeTexts()[1];
        EXPECT_EQ(dialog.AngleText() == "---", !c.slope) << dialog.AngleText();
    }
}

TEST_F(SquarenessFiles, TwoIdenticalStraightLinesMakeARightAngle) {
    ASSERT_TRUE(dialog.ReadAxis(0, Write("a.dt4", "0,0,0 100,10,0 200,20,0")));
    ASSERT_TRUE(dialog.ReadAxis(1, Write("b.dt4", "0,0,0 100,10,0 200,20,0")));
    EXPECT_EQ(dialog.AngleText(), "324000.00 " + language.GetLanguageText("InfoSek") + " = 90\u00B0 0' 0\"");
}

}  // namespace
}  // namespace qmx::test
