// The whole positioning chain: a replayed run through the point detection,
// the report preparation, the statistics and the evaluation under every
// standard; the same run saved to a measurement file and read back is judged
// the same, row for row.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/main_state.h"
#include "core/measurement_file.h"
#include "evaluation/machine_limits.h"
#include "evaluation/point_statistics.h"
#include "evaluation/standards_evaluation.h"
#include "evaluation/positioning_replay.h"

namespace qmx {
namespace {

// One machine whose every permissible value is the same small figure, so
// some rows exceed it and some do not.
class TUniformLimits : public IMachineLimits {
public:
    explicit TUniformLimits(double um) : um_(um) {}
    bool LocateMachine(int, const std::string&) override { return true; }
    double Limit(int, const std::string&) override { return um_; }

private:
    double um_;
};

// Every standard's rows for a run, measured axis.
std::map<int, std::vector<TResultLine>> JudgeRun(const TCykl& measured, uint8_t method) {
    TPositioningRun data;
    data.CurrentCycles.Assign(measured);
    PreparePositioningCyclesForReport(data.CurrentCycles, method, /*forwardOnly=*/false);
    EXPECT_TRUE(PositioningCanEvaluate(data.CurrentCycles));
    ComputeMeanCycle(data.CurrentCycles, data);
    ComputeCycleStatistics(data);

    TUniformLimits limits(8.0);
    TEvaluationEnvironment env;
    env.Limits = &limits;
    env.MachineNames = {"Mill", "Mill", "Mill"};
    env.Format.DecimalSeparator = '.';
    std::map<int, std::vector<TResultLine>> rows;
    for (int standard = pnNMTBA; standard <= pnCorvanel; ++standard) {
        TResultLines list;
        int index = standard;
        OcenaWgNormy(env, data, list, index, 0);
        rows[standard] = list.Lines;
    }
    return rows;
}

TEST(PositioningEndToEnd, ReplayedRunIsJudgedTheSameAfterSavingAndReading) {
    struct Case {
        TPageHandlerKind kind;
        uint8_t method;
    };
    const Case cases[] = {{TPageHandlerKind::PositioningLinear, 0},
                          {TPageHandlerKind::PilgrimStep, 1},
                          {TPageHandlerKind::EffectivePilgrimStep, 2},
                          {TPageHandlerKind::PilgrimStep3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method));
        test::TReplayOptions o;
        o.Kind = c.kind;
        o.Cycles = 3;
        o.Targets = {0, 10, 20, 30, 40, 50};
        const auto run = test::MakePositioningRun(o);
        ASSERT_TRUE(run.Finished);
        const auto live = JudgeRun(run.Cycles, c.method);

        const auto file =
            std::filesystem::temp_directory_path() / ("qmx_positioning_e2e_" + std::to_string(c.method) + ".dt2");
        TNaglowekPliku header;
        header.Wariant = "0";
        bool positioning3D = false;
        int angleUnit = 0;
        TMeasurementFileContext ctx{header, positioning3D, angleUnit, pgPositioning, false, {}, nullptr};
        ASSERT_TRUE(ZapiszCykle(run.Cycles, file.string(), "", ctx));
        TCykl back;
        std::string trailer;
        ASSERT_TRUE(WczytajCykle(back, file.string(), false, trailer, ctx));
        std::filesystem::remove(file);
        const auto reread = JudgeRun(back, c.method);

        ASSERT_EQ(live.size(), 10u);
        int rowsSeen = 0, exceeded = 0, within = 0;
        for (const auto& [standard, lines] : live) {
            SCOPED_TRACE(standard);
            EXPECT_FALSE(lines.empty());
            EXPECT_EQ(lines, reread.at(standard));
            for (const TResultLine& line : lines) {
                // Header lines name the figures; rows are "name|value|limit".
                const auto bars = std::count(line.Text.begin(), line.Text.end(), '|');
                if (bars == 0) {
                    EXPECT_FALSE(line.Exceeded) << line.Text;
                    continue;
                }
                EXPECT_EQ(bars, 2) << line.Text;
                ++rowsSeen;
                (line.Exceeded ? exceeded : within)++;
            }
        }
        EXPECT_GT(rowsSeen, 20);
        // The machine's errors (tens of µm at the far targets) exceed 8 µm in
        // some rows; the repeatability of a 2 µm noise stays inside.
        EXPECT_GT(exceeded, 0);
        EXPECT_GT(within, 0);
    }
}

}  // namespace
}  // namespace qmx
