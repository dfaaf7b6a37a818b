// The point and straightness tables of measured runs printed to the PDF
// printer: positioning runs replayed through the point detection (one axis,
// three axes with the side axes' report cycles, one way, rotary) and
// straightness runs stored by their method (angular, Wollaston and 3D optics,
// pitch and yaw).
// The rows are checked by table_rows_check.py, which formats them on its own
// from the same points by the display units' rules and compares them with
// what pdftotext reads, row for row, with the cycle headers, the unit row
// and the "k / N" labels.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "evaluation/positioning_replay.h"
#include "evaluation/straightness.h"
#include "forms_fixture.h"
#include "modes/run/positioning/positioning_export.h"

namespace qmx::test {
namespace {

using ReplayedTables = FormsFixture;

std::string Num(double x) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", x);
    return b;
}

std::string PointsJson(const TPunkt& list) {
    std::string s = "[";
    for (int j = 0; j < list.Count(); ++j) {
        const TPunktItem& p = list[j];
        s += std::string(j ? "," : "") + "[" + Num(p.Dystans) + "," + Num(p.Xa) + "," + Num(p.Xr) + "]";
    }
    return s + "]";
}

std::string CyclesJson(const TCykl* cycles) {
    if (!cycles) return "null";
    std::string s = "[";
    for (int c = 0; c < cycles->Count(); ++c) {
        const TCyklItem& item = (*cycles)[c];
        s += std::string(c ? "," : "") + "{\"Punkt\":" + PointsJson(item.Punkt) +
            ",\"Punkt_X\":" + PointsJson(item.Punkt_X) + ",\"Punkt_Y\":" + PointsJson(item.Punkt_Y) + "}";
    }
    return s + "]";
}

std::string UnitsJson(const TUnitSettings& u) {
    auto b = [](bool x) { return std::string(x ? "true" : "false"); };
    return "{\"DistanceUnit\":" + std::to_string(u.DistanceUnit) + ",\"AngleUnit\":" + std::to_string(u.AngleUnit) +
        ",\"ExtendedPrecision\":" + b(u.ExtendedPrecision) + ",\"RotaryMode\":" + b(u.RotaryMode) +
        ",\"ProgramMode\":" + std::to_string(u.ProgramMode) +
        ",\"DynamicQuantity\":" + std::to_string(u.DynamicQuantity) +
        ",\"StraightnessMethod\":" + std::to_string(u.StraightnessMethod) + "}";
}

class TableCheck {
public:
    // What the table was printed from, for the check script.
    static std::string Write(const std::string& file, bool straightness, const TUnitSettings& units,
                             const TCykl& cycles, const TCykl* report, int tables, bool labels) {
        std::string tablesJson = "[";
        for (int i = 0; i < tables; ++i) tablesJson += std::string(i ? "," : "") + std::to_string(i + 1);
        tablesJson += "]";
        std::ofstream out(file);
        out << "{\"kind\":\"" << (straightness ? "straightness" : "point") << "\",\"decimal\":\""
            << LocaleFormatSettings().DecimalSeparator << "\",\"units\":" << UnitsJson(units)
            << ",\"cycle_caption\":\"Cycle no.:\",\"flatness_page_mode\":3,\"labels\":" << (labels ? "true" : "false")
            << ",\"tables\":" << tablesJson << ",\"cycles\":" << CyclesJson(&cycles)
            << ",\"report_cycles\":" << CyclesJson(report) << "}\n";
        return file;
    }
    static TCommandResult Run(const std::string& json, const std::string& pdf) {
        return RunCommand(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/table_rows_check.py '" + json + "' '" + pdf +
                          "' 2>&1");
    }
};

TEST_F(ReplayedTables, PositioningRunsPrintEveryMeasuredPoint) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    std::vector<double> targets;
    for (int i = 0; i <= 20; ++i) targets.push_back(10.0 * i);
    struct TCase {
        const char* Name;
        TReplayOptions Options;
        TUnitSettings Units;
    };
    TReplayOptions linear;
    linear.Targets = targets;
    linear.Cycles = 3;
    TUnitSettings mm;
    mm.ProgramMode = pgPositioning;
    TReplayOptions oneWay = linear;
    oneWay.ForwardOnly = true;
    oneWay.Cycles = 2;
    TUnitSettings inch = mm;
    inch.DistanceUnit = 2;  // inch positions, errors in mils
    TUnitSettings fine = mm;
    fine.ExtendedPrecision = true;
    // The same readings taken as a rotary table's, in arc seconds, shown in µrad.
    TUnitSettings urad = mm;
    urad.RotaryMode = true;
    urad.AngleUnit = 1;
    urad.ExtendedPrecision = true;
    const std::vector<TCase> cases = {
        {"linear, mm and um", linear, mm},
        {"linear, inch and mils", linear, inch},
        {"linear, extended precision", linear, fine},
        {"one way: backward errors not measured", oneWay, mm},
        {"rotary in microradians", linear, urad},
    };
    const TReplayedRun linearRun = MakePositioningRun(linear);
    const TReplayedRun oneWayRun = MakePositioningRun(oneWay);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TReplayedRun& run = c.Options.ForwardOnly ? oneWayRun : linearRun;
        ASSERT_TRUE(run.Finished);
        ASSERT_EQ(run.Cycles.Count(), c.Options.Cycles);
        cycles_.Assign(run.Cycles);
        units_ = c.Units;
        fs::remove(Path("out.pdf"));
        AcceptPrint();
        ASSERT_TRUE(drivers_->PrintPositioningTableReport(TReportOutput::Print));
        Keep(Path("out.pdf"), std::string("replayed_") + c.Name + ".pdf");
        const std::string json = TableCheck::Write(Path("rows.json"), false, units_, cycles_, nullptr, 1, false);
        const TCommandResult check = TableCheck::Run(json, Path("out.pdf"));
        EXPECT_EQ(check.ExitCode, 0) << check.Out;
        EXPECT_NE(check.Out.find("OK: "), std::string::npos) << check.Out;
        for (const auto& size : PdfInfo(Path("out.pdf")).Sizes) EXPECT_EQ(size, (std::pair<int, int>{595, 842}));
    }
}

TEST_F(ReplayedTables, ThreeAxisRunPrintsTheSideAxesFromTheReportCycles) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    TReplayOptions o;
    for (int i = 0; i <= 24; ++i) o.Targets.push_back(20.0 * i);
    o.Cycles = 2;
    o.ThreeAxis = true;
    TPositioningReplay replay(o);
    replay.Run();
    ASSERT_FALSE(replay.Running());
    // As the table page does before the table: the side axes' deviations
    // from their least-squares lines.
    const std::unique_ptr<TCykl> sides = PreparePositioningStatistics(replay.Data, 1);
    ASSERT_TRUE(sides);
    cycles_.Assign(replay.Data.CurrentCycles);
    const TCykl& report = *sides;
    context_->Services().ReportCycles = [&] { return &report; };
    threeAxes_ = true;
    units_.ProgramMode = pgPositioning;
    AcceptPrint();
    ASSERT_TRUE(drivers_->PrintPositioningTableReport(TReportOutput::Print));
    Keep(Path("out.pdf"), "replayed_three_axes.pdf");
    const TPdfInfo info = PdfInfo(Path("out.pdf"));
    ASSERT_GE(info.Pages, 4);
    const std::string json = TableCheck::Write(Path("rows.json"), false, units_, cycles_, &report, 3, true);
    const TCommandResult check = TableCheck::Run(json, Path("out.pdf"));
    EXPECT_EQ(check.ExitCode, 0) << check.Out;
    EXPECT_NE(check.Out.find("OK: "), std::string::npos) << check.Out;
}

// A straightness run of two lines stored by the method, reduced by the line
// through its end points, as the straightness page leaves it.
TStraightnessRun StraightnessRun(uint8_t method, const TUnitSettings& units) {
    TStraightnessRun run;
    TStraightnessMeasurement m(run, units);
    TStraightnessOptions options;
    options.Method = method;
    options.BaseLength = 100;
    for (int c = 0; c < 2; ++c) {
        run.CurrentCycles.Add();
        for (int p = 0; p <= 12; ++p) {
            const double bend = 1.3 * p - 0.07 * p * p + 0.4 * c + 0.011 * ((p * 7 + c * 3) % 5);
            // asec (angular, pitch and yaw), nm (Wollaston) or the position
            // in mm with both deviations in mm (3D).
            const double reading = method == smWollaston ? 37 * bend : method == sm3D ? 100.0 * p : bend;
            m.StoreStraightnessReading(options, c, p, reading, bend / 700, -bend / 900);
        }
    }
    ApplyStraightnessReference(run.CurrentCycles, run.StraightnessCycles, srEndPoints, 0, -1);
    return run;
}

TEST_F(ReplayedTables, StraightnessRunsPrintTheirDeviations) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    struct TCase {
        const char* Name;
        uint8_t Method;
        TUnitSettings Units;
    };
    TUnitSettings angular;
    angular.ProgramMode = pgStraightnessTable;
    angular.StraightnessMethod = smAngular;
    TUnitSettings pitchUrad = angular;
    pitchUrad.StraightnessMethod = smPitchYaw;
    pitchUrad.AngleUnit = 1;
    pitchUrad.ExtendedPrecision = true;
    TUnitSettings pitchAsec = pitchUrad;
    pitchAsec.AngleUnit = 0;
    TUnitSettings wollaston = angular;
    wollaston.StraightnessMethod = smWollaston;
    TUnitSettings threeD = angular;
    threeD.StraightnessMethod = sm3D;
    // Only the 3D optics measure the horizontal deviation; the other methods
    // print "--" in its column, as the screen table does.
    const std::vector<TCase> cases = {
        {"angular optics, um", smAngular, angular},
        {"Wollaston optics", smWollaston, wollaston},
        {"3D optics", sm3D, threeD},
        // Converted once: 4.85 times the arc seconds, not its square.
        {"pitch and yaw in microradians", smPitchYaw, pitchUrad},
        {"pitch and yaw in arc seconds", smPitchYaw, pitchAsec},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        units_ = c.Units;
        const TStraightnessRun run = StraightnessRun(c.Method, units_);
        straightness_.Assign(run.StraightnessCycles);
        fs::remove(Path("out.pdf"));
        AcceptPrint();
        ASSERT_TRUE(drivers_->PrintStraightnessTableReport(TReportOutput::Print));
        Keep(Path("out.pdf"), std::string("straightness_") + c.Name + ".pdf");
        const std::string json = TableCheck::Write(Path("rows.json"), true, units_, straightness_, nullptr, 1, false);
        const TCommandResult check = TableCheck::Run(json, Path("out.pdf"));
        EXPECT_EQ(check.ExitCode, 0) << check.Out;
        EXPECT_NE(check.Out.find("OK: 26 rows, 0 cycle headers"), std::string::npos) << check.Out;
    }
}

// The check itself refuses a table that differs: a row's value changed in
// the data it compares with.
TEST_F(ReplayedTables, TheCheckFindsAChangedValue) {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils missing";
    units_.ProgramMode = pgStraightnessTable;
    const TStraightnessRun run = StraightnessRun(smAngular, units_);
    straightness_.Assign(run.StraightnessCycles);
    AcceptPrint();
    ASSERT_TRUE(drivers_->PrintStraightnessTableReport(TReportOutput::Print));
    TCykl changed;
    changed.Assign(straightness_);
    changed[1].Punkt[3].Xa += 0.0002;
    const std::string json = TableCheck::Write(Path("rows.json"), true, units_, changed, nullptr, 1, false);
    const TCommandResult check = TableCheck::Run(json, Path("out.pdf"));
    EXPECT_EQ(check.ExitCode, 1) << check.Out;
    EXPECT_NE(check.Out.find("line 16"), std::string::npos) << check.Out;
}

}  // namespace
}  // namespace qmx::test
