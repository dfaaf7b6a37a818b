/*
 * Builds 600 random date-time axes in the panel's bottom position, keeps the labels each one
 * produces in memory and writes its range, increment and step to a temporary case file. A Python
 * script then computes the same labels from that file, and the two sets are compared line by line
 * in case order. Values may differ by 1e-9, texts not at all. The final counts make sure that
 * enough labels and calendar increments took part.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "axis_test_panel.h"
#include "charts/canvas/utilities.h"
#include "charts/engine/chart.h"
#include "entity_canvas.h"

namespace qmx {
namespace {

// The labels of date-time axes over random ranges and increments, values
// and texts, against an oracle written with Python's datetime (calendar
// rounding and month stepping included).
TEST(AxisDateTimeLabels, ValuesAndTextsMatchPythonDatetime) {
    // The process id keeps the files of test runs going on at the same time apart.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qmx_axis_dt_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path in = dir / "cases.txt", out = dir / "labels.txt";
    // The fixed seed repeats the same cases on each run; adding or moving a draw changes the cases
    // after it.
    std::mt19937_64 rng(1503);
    const double spans[] = {1.0 / 1440, 0.01, 0.1, 0.5, 1, 3, 10, 45, 100, 400, 800, 2000, 7300};
    struct Case {
        double lo, hi, inc, step;
        std::vector<std::pair<double, std::string>> labels;
    };
    std::vector<Case> cases;
    {
        std::ofstream o(in);
        // 17 significant digits let a double survive the trip through text unchanged. The
        // enclosing block closes the file, so it is complete before the script reads it.
        o.precision(17);
        for (int i = 0; i < 600; ++i) {
            test::TEntityCanvas canvas;
            TAxisTestPanel p(nullptr);
            p.Canvas = &canvas;
            p.DateTime = true;
            TChartAxis& a = p.Bottom;
            a.SetLabelStyle(talValue);
            a.SetDateTimeFormat("yyyy-mm-dd hh:nn:ss.zzz");
            // A whole day from 32874 to 47473 plus a whole number of seconds.
            const double lo = 32874 + static_cast<double>(rng() % 14600) + static_cast<double>(rng() % 86400) / 86400;
            const double span = spans[rng() % std::size(spans)] * (1 + static_cast<double>(rng() % 100) / 100);
            const int k = static_cast<int>(rng() % 30);
            // 0 to 26 pick a standard step, 27 the non-standard 1.5, 28 and 29 no increment.
            const double inc = k < 27 ? DateTimeStep(k) : (k == 27 ? 1.5 : 0);
            a.SetIncrement(inc);
            if (i % 7 == 0) a.SetExactDateTime(false);
            p.Plot = Rect(0, 0, 200 + static_cast<int>(rng() % 1000), 400);
            a.FixRange(lo, lo + span);
            a.TakeRangeFromSeries();
            a.PlaceInChartRect();
            a.ShowsDateTime = true;
            Case c{lo, lo + span, a.GetExactDateTime() ? inc : 0, a.LabelStepForAxis(), {}};
            a.BuildLabels();
            for (const auto& l : a.PendingLabels) c.labels.emplace_back(l.Value, l.Text);
            // Without ExactDateTime no calendar rule applies: the oracle is
            // told no standard increment.
            o << c.lo << ' ' << c.hi << ' ' << c.inc << ' ' << c.step << '\n';
            cases.push_back(std::move(c));
        }
    }
    const std::string cmd = std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/axis_datetime_oracle.py < " + in.string() +
        " > " + out.string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream r(out);
    int checked = 0, labels = 0, calendar = 0;
    for (const Case& c : cases) {
        std::string line;
        ASSERT_TRUE(std::getline(r, line));
        std::vector<std::pair<double, std::string>> expected;
        std::stringstream ss(line);
        std::string field;
        // Fields are "value|text" separated by tabs; an empty line yields no field and so expects
        // no labels.
        while (std::getline(ss, field, '\t')) {
            const size_t bar = field.find('|');
            expected.emplace_back(std::stod(field.substr(0, bar)), field.substr(bar + 1));
        }
        SCOPED_TRACE(testing::Message() << "range " << c.lo << ".." << c.hi << " increment " << c.inc << " step "
                                        << c.step);
        ASSERT_EQ(c.labels.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(c.labels[i].first, expected[i].first, 1e-9) << i;
            EXPECT_EQ(c.labels[i].second, expected[i].second) << i;
        }
        // Increments from 15 days up count as calendar cases, but only if they produced labels.
        if (c.inc >= 15 && !expected.empty()) ++calendar;
        labels += static_cast<int>(expected.size());
        ++checked;
    }
    EXPECT_EQ(checked, 600);
    EXPECT_GT(labels, 1000);
    EXPECT_GT(calendar, 20);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qmx
