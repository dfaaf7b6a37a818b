// MPS volume map: the face walks, which deviation moves which coordinate, the
// drawn faces, the worst distance-error pair against a brute-force numpy
// oracle (in place and on the worker), the node cap and forward-only data.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/language.h"
#include "core/main_state.h"
#include "core/message_boxes.h"
#include "evaluation/mps_volume.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/dispatcher.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

using Walk = std::vector<TMPSFaceStep>;

// ---- face walks --------------------------------------------------------------------------

TEST(MPSFaceWalk, NearTwoByTwoIsTheTwelveStepPath) {
    // The first six steps are the row pass: row 0 forward, row 1 back, then row 1 once more,
    // because an even number of rows ends at column 0 and the column pass starts at the last
    // column. The last six do the same by columns and repeat column 0 to get back to the start.
    const Walk expected = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {1, 0}, {1, 1},
                           {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 0}, {0, 0}};
    EXPECT_EQ(MPSFaceWalk(2, 2, false), expected);
}

// The far walk is the near walk mirrored in both indices: each step (a, b) becomes (1 - a, 1 - b),
// so (0, 1) turns into (1, 0) and the path starts at the opposite corner.
TEST(MPSFaceWalk, FarTwoByTwoStartsAndEndsAtTheLastNode) {
    const Walk expected = {{1, 1}, {1, 0}, {0, 0}, {0, 1}, {0, 1}, {0, 0},
                           {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 1}, {1, 1}};
    EXPECT_EQ(MPSFaceWalk(2, 2, true), expected);
}

// Both passes run even on one node, so it appears twice. A face without rows has no nodes to visit
// and gives an empty walk.
TEST(MPSFaceWalk, SingleNodeIsVisitedByTheRowAndTheColumnPass) {
    EXPECT_EQ(MPSFaceWalk(1, 1, false), (Walk{{0, 0}, {0, 0}}));
    EXPECT_EQ(MPSFaceWalk(1, 1, true), (Walk{{0, 0}, {0, 0}}));
    EXPECT_TRUE(MPSFaceWalk(0, 3, false).empty());
}

TEST(MPSFaceWalk, OddRowsNeedNoRepeatedRow) {
    // 3 rows end at the last column already; 2 columns repeat column 0.
    const Walk expected = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 0}, {2, 1}, {2, 1}, {1, 1},
                           {0, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 0}, {1, 0}, {0, 0}};
    EXPECT_EQ(MPSFaceWalk(3, 2, false), expected);
}

// Every walk is one closed path of unit steps (or repeats) that runs along
// every row and every column of the face.
TEST(MPSFaceWalk, ClosedPathOverEveryRowAndColumn) {
    for (int nA = 1; nA <= 6; ++nA)
        for (int nB = 1; nB <= 6; ++nB)
            for (bool far : {false, true}) {
                SCOPED_TRACE(testing::Message() << nA << "x" << nB << (far ? " far" : " near"));
                // The length checked below is two visits per node plus one repeated line for each
                // even count. A face of 2 x 3 has 2 * 6 = 12 steps, plus 3 for the second pass
                // over its last row, so 15.
                const Walk w = MPSFaceWalk(nA, nB, far);
                const TMPSFaceStep start = far ? TMPSFaceStep{nA - 1, nB - 1} : TMPSFaceStep{0, 0};
                ASSERT_FALSE(w.empty());
                EXPECT_EQ(w.front(), start);
                EXPECT_EQ(w.back(), start);
                // One row pass and one column pass plus the repeats of even counts.
                EXPECT_EQ(w.size(), static_cast<size_t>(2 * nA * nB + (nA % 2 == 0 ? nB : 0) + (nB % 2 == 0 ? nA : 0)));
                // Holds undirected edges: the smaller end is stored first, so an edge walked both
                // ways counts once. Repeated nodes have distance 0 and add no edge.
                std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> edges;
                for (size_t s = 1; s < w.size(); ++s) {
                    const int d = std::abs(w[s].A - w[s - 1].A) + std::abs(w[s].B - w[s - 1].B);
                    ASSERT_LE(d, 1) << "jump at step " << s;
                    auto p = std::make_pair(w[s - 1].A, w[s - 1].B), q = std::make_pair(w[s].A, w[s].B);
                    if (d == 1) edges.insert({std::min(p, q), std::max(p, q)});
                }
                // Every grid edge walked: nA·(nB−1) along rows, nB·(nA−1) along columns.
                EXPECT_EQ(edges.size(), static_cast<size_t>(nA * (nB - 1) + nB * (nA - 1)));
                for (const auto& s : w) {
                    EXPECT_TRUE(s.A >= 0 && s.A < nA && s.B >= 0 && s.B < nB);
                }
            }
}

// ---- fixtures ----------------------------------------------------------------------------

// One point of an axis: the target and the (forward, backward) deviations of
// the measured axis and the two other directions, in mm.
struct AxisPoint {
    double Target;
    double PXa, PXr, XXa, XXr, YXa, YXr;
};

// Appends one cycle whose three lists share the same targets, so index i means the same axis
// position in each. Calling it again on an axis adds another cycle, and the map works on the means
// over the cycles.
void AddCycle(TCykl& axis, const std::vector<AxisPoint>& points) {
    TCyklItem& c = axis.Add();
    for (const AxisPoint& p : points) {
        c.Punkt.Add() = {p.Target, p.PXa, p.PXr};
        c.Punkt_X.Add() = {p.Target, p.XXa, p.XXr};
        c.Punkt_Y.Add() = {p.Target, p.YXa, p.YXr};
    }
}

// With n = 1 this is an axis with a single node at 0, which lets a test reduce the volume to a
// line or a point.
std::vector<AxisPoint> ZeroAxis(int n, double step) {
    std::vector<AxisPoint> v;
    for (int i = 0; i < n; ++i) v.push_back({i * step, 0, 0, 0, 0, 0, 0});
    return v;
}

class MPSTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so the template has to be a writable array and not
        // a string literal.
        char tmpl[] = "/tmp/qmx_mps_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        std::ofstream f(dir_ + "/Qmx50_3D_English.lng");
        f << "[ID]\nId_Jezyk=en\nNazwa_Jezyk=English\n\n[Strings]\n"
          << "ErrInfo=Information\nErrZaDuzLiczPunkt=Too many points: %d\n";
        f.close();
        language_ = std::make_unique<TLanguage>(dir_);
        ASSERT_TRUE(language_->LoadLanguageStrings("en"));
        boxes_ = std::make_unique<TMessageBoxes>(dialogs_, *language_);
        map_ = std::make_unique<TMPSVolumeMap>(
            run_, *language_, [this](const std::string& line) { memo_.push_back(line); }, boxes_.get());
        // Fixes the number format, so that texts such as "5" and the values read back with
        // std::stod do not depend on the machine's locale.
        map_->Format = TFormatSettings::Invariant();
        map_->Settings.Units.DistanceUnit = 0;  // mm, deviations in µm
        map_->Settings.Units.ProgramMode = pgMPS;
    }
    // The map shares run_ with the fixture, so it is destroyed while the other members still
    // stand.
    void TearDown() override {
        map_.reset();
        fs::remove_all(dir_);
    }
    TCykl& Axis(int a) { return run_.Axis(a); }

    std::string dir_;
    std::unique_ptr<TLanguage> language_;
    TScriptedDialogs dialogs_;
    std::unique_ptr<TMessageBoxes> boxes_;
    TMPSRun run_;
    std::vector<std::string> memo_;
    std::unique_ptr<TMPSVolumeMap> map_;
};

// ---- axes ------------------------------------------------------------------------------------

TEST_F(MPSTest, ClearAndHasDataPerAxis) {
    AddCycle(Axis(0), ZeroAxis(2, 10));
    Axis(1).Add();  // a cycle without points
    AddCycle(Axis(1), ZeroAxis(2, 10));
    AddCycle(Axis(2), ZeroAxis(2, 10));
    EXPECT_TRUE(map_->MPSHasData(0));
    EXPECT_TRUE(map_->MPSHasData(1));
    // Cycle 0 of the second axis is empty and no other index is common.
    EXPECT_FALSE(map_->MPSHasData(-1));
    // Now cycle 1 has points on all three axes. That one common index is enough for -1, which asks
    // for the volume as a whole, although cycle 0 of the second axis stays empty.
    AddCycle(Axis(0), ZeroAxis(2, 10));
    AddCycle(Axis(2), ZeroAxis(2, 10));
    EXPECT_TRUE(map_->MPSHasData(-1));
    EXPECT_FALSE(map_->MPSHasData(3));

    map_->ClearMPSAxis(3);  // nothing
    map_->ClearMPSAxis(1);
    EXPECT_FALSE(map_->MPSHasData(1));
    EXPECT_TRUE(map_->MPSHasData(0));
    map_->ClearMPSAxis(-1);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(Axis(a).Count(), 0);
}

// Each axis keeps its own means in the run (earlier versions left the shared
// mean lists holding the third axis' means for every caller).
TEST_F(MPSTest, TheMapLeavesEachAxisOwnMeansInTheRun) {
    for (int a = 0; a < 3; ++a)
        for (int c = 0; c < 2; ++c) {
            std::vector<AxisPoint> points = ZeroAxis(2, 10.0 * (a + 1));
            // Forward 1 µm·(a + 1) + c µm, backward the negative; side lists a µm.
            for (AxisPoint& p : points) {
                // The two cycles differ by 1 µm, so the mean is half a micrometre above the first.
                // Axis 2 has 3 and 4 µm forward and a mean of 3.5 µm. A mean taken from another
                // axis or from one cycle would give a different number.
                p.PXa = 0.001 * (a + 1) + 0.001 * c;
                p.PXr = -p.PXa;
                p.XXa = p.YXa = 0.001 * a;
            }
            AddCycle(Axis(a), points);
        }
    ASSERT_EQ(map_->DrawMPSSurfaces(), TMPSDrawResult::Drawn);
    for (int a = 0; a < 3; ++a) {
        SCOPED_TRACE(a);
        const TMPSMeanTriplet& m = run_.Means[static_cast<size_t>(a)];
        ASSERT_EQ(m.Count(), 2);
        EXPECT_DOUBLE_EQ(m.Punkt[1].Dystans, 10.0 * (a + 1));
        EXPECT_NEAR(m.Punkt[1].Xa, 0.001 * (a + 1) + 0.0005, 1e-15);
        EXPECT_NEAR(m.Punkt[1].Xr, -(0.001 * (a + 1) + 0.0005), 1e-15);
        EXPECT_NEAR(m.PunktX[0].Xa, 0.001 * a, 1e-15);
        // Compares addresses: the map must hand out the run's own means and not a copy of them.
        EXPECT_EQ(&map_->Triplet(a), &m);
    }
}

// ---- nodes -----------------------------------------------------------------------------------

// One deviation of 1 µm in one list moves exactly one coordinate of the
// actual node position.
TEST_F(MPSTest, EachDeviationListActsInItsDirection) {
    struct Case {
        int axis;  // whose triplet
        int list;  // 0 Punkt, 1 Punkt_X, 2 Punkt_Y
        int dir;  // 0 x, 1 y, 2 z
    };
    // Punkt acts along the axis itself; the side lists take the other two directions, but not by
    // one common rule. Punkt_X moves y for axes 0 and 2 and x for axis 1, while Punkt_Y moves z
    // for axes 0 and 1 and x for axis 2.
    const Case cases[] = {{0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {1, 0, 1}, {1, 1, 0},
                          {1, 2, 2}, {2, 0, 2}, {2, 1, 1}, {2, 2, 0}};
    for (const Case& c : cases) {
        TMPSMeanTriplet t[3];
        for (int a = 0; a < 3; ++a)
            for (TPunkt* l : {&t[a].Punkt, &t[a].PunktX, &t[a].PunktY}) {
                l->Add() = {0, 0, 0};
                l->Add() = {100.0 * (a + 1), 0, 0};
            }
        TPunkt* lists[3] = {&t[c.axis].Punkt, &t[c.axis].PunktX, &t[c.axis].PunktY};
        (*lists[c.list])[1].Xa = 0.001;  // at point 1 of that axis
        (*lists[c.list])[1].Xr = 0.002;
        map_->SetTriplets(t[0], t[1], t[2]);
        int idx[3] = {0, 0, 0};
        idx[c.axis] = 1;
        // The deviation sits at point 1 of one axis, so that axis has index 1 and the others 0.
        // Positions are in µm, so 0.001 mm forward must appear as 1 and 0.002 mm backward as 2;
        // mixed-up directions would swap them.
        const TMPSNode nominal = map_->NominalPosition(idx[0], idx[1], idx[2]);
        const TMPSNode fwd = map_->ActualPosition(idx[0], idx[1], idx[2], false);
        const TMPSNode bwd = map_->ActualPosition(idx[0], idx[1], idx[2], true);
        const double df[3] = {fwd.X - nominal.X, fwd.Y - nominal.Y, fwd.Z - nominal.Z};
        const double db[3] = {bwd.X - nominal.X, bwd.Y - nominal.Y, bwd.Z - nominal.Z};
        for (int d = 0; d < 3; ++d) {
            EXPECT_NEAR(df[d], d == c.dir ? 1.0 : 0.0, 1e-9) << c.axis << c.list << d;
            EXPECT_NEAR(db[d], d == c.dir ? 2.0 : 0.0, 1e-9) << c.axis << c.list << d;
        }
        // Nominal positions in µm.
        const double target = 100.0 * (c.axis + 1) * 1000.0;
        EXPECT_DOUBLE_EQ(c.axis == 0 ? nominal.X : c.axis == 1 ? nominal.Y : nominal.Z, target);
    }
}

TEST_F(MPSTest, DrawnPositionMagnifiesDeviationsByHalfAMillimetrePerMicrometre) {
    AddCycle(Axis(0), {{0, 0, 0, 0, 0, 0, 0}, {100, 0.001, 0, 0, 0, 0, 0}});
    AddCycle(Axis(1), ZeroAxis(1, 0));
    AddCycle(Axis(2), ZeroAxis(1, 0));
    ASSERT_EQ(map_->DrawMPSSurfaces(), TMPSDrawResult::Drawn);
    const TMPSNode d = map_->DrawnPosition(1, 0, 0, false);
    EXPECT_DOUBLE_EQ(d.X, 100.5);  // 100 mm + 0.5 · 1 µm
    // Inch units: positions in inches, deviations in mils drawn at half
    // their value.
    map_->Settings.Units.DistanceUnit = 2;
    // The unit is read at the time of the call, so no new drawing is needed. 100 mm is 3.9370
    // inches and 1 µm is 0.03937 mils; half of that is added, giving about 3.9567.
    const TMPSNode inch = map_->DrawnPosition(1, 0, 0, false);
    EXPECT_NEAR(inch.X, 100 / 25.4 + 0.5 * (0.001 * 1000 / 25.4), 1e-12);
}

// ---- faces -----------------------------------------------------------------------------------

TEST_F(MPSTest, FacesFollowTheWalkWithLabelsAndChartAxes) {
    // 2 × 3 × 2 nodes; a distinct deviation per axis to see the chart axes.
    AddCycle(Axis(0), {{0, 0.002, 0.004, 0, 0, 0, 0}, {10, 0.002, 0.004, 0, 0, 0, 0}});
    AddCycle(Axis(1), {{0, 0, 0, 0, 0, 0, 0}, {20, 0, 0, 0, 0, 0, 0}, {40, 0, 0, 0, 0, 0, 0}});
    AddCycle(Axis(2), {{0, 0, 0, 0, 0, 0, 0}, {30, 0, 0, 0, 0, 0, 0}});
    ASSERT_EQ(map_->DrawMPSSurfaces(), TMPSDrawResult::Drawn);
    const TMPSChartData& c = map_->Chart;

    // Near faces: plane 0 (i, "0", k), plane 1 (i, j, "0"), plane 2 ("0", j, k).
    std::vector<std::string> near;
    // Each face fixes one index and walks the other two. The sizes passed must be the node counts
    // of those two axes in the order of the label: 2 x 2 for (i, k), 2 x 3 for (i, j) and 3 x 2
    // for (j, k). The walks have 12, 15 and 15 steps, so a series has 42 points.
    for (auto s : MPSFaceWalk(2, 2, false)) near.push_back(TMPSVolumeMap::NodeLabel(s.A, 0, s.B));
    for (auto s : MPSFaceWalk(2, 3, false)) near.push_back(TMPSVolumeMap::NodeLabel(s.A, s.B, 0));
    for (auto s : MPSFaceWalk(3, 2, false)) near.push_back(TMPSVolumeMap::NodeLabel(0, s.A, s.B));
    std::vector<std::string> far;
    // The far faces lie at the last node of the fixed axis: j = 2, k = 1 and i = 1.
    for (auto s : MPSFaceWalk(2, 2, true)) far.push_back(TMPSVolumeMap::NodeLabel(s.A, 2, s.B));
    for (auto s : MPSFaceWalk(2, 3, true)) far.push_back(TMPSVolumeMap::NodeLabel(s.A, s.B, 1));
    for (auto s : MPSFaceWalk(3, 2, true)) far.push_back(TMPSVolumeMap::NodeLabel(1, s.A, s.B));
    auto labels = [](const std::vector<TMPSChartPoint>& s) {
        std::vector<std::string> v;
        for (const auto& p : s) v.push_back(p.Label);
        return v;
    };
    EXPECT_EQ(labels(c.Forward1), near);
    EXPECT_EQ(labels(c.Backward1), near);
    EXPECT_EQ(labels(c.Forward2), far);
    EXPECT_EQ(labels(c.Backward2), far);
    // The three faces of a series form one path from and to one corner.
    EXPECT_EQ(c.Forward1.front().Label, "0,0,0");
    EXPECT_EQ(c.Forward1.back().Label, "0,0,0");
    EXPECT_EQ(c.Forward2.front().Label, "1,2,1");
    EXPECT_EQ(c.Forward2.back().Label, "1,2,1");

    // Chart X = machine x, chart Y = z, chart Z = y; forward 2 µm, backward 4 µm in x.
    const TMPSChartPoint& last = c.Forward2.front();  // node 1,2,1
    EXPECT_DOUBLE_EQ(last.X, 10 + 0.5 * 2);
    EXPECT_DOUBLE_EQ(last.Y, 30);
    EXPECT_DOUBLE_EQ(last.Z, 40);
    EXPECT_DOUBLE_EQ(c.Backward2.front().X, 10 + 0.5 * 4);
}

TEST_F(MPSTest, ForwardOnlyLeavesTheRedSeriesAndBackwardNodesEmpty) {
    for (int a = 0; a < 3; ++a) {
        std::vector<AxisPoint> pts = ZeroAxis(2, 10);
        for (auto& p : pts) p.PXr = p.XXr = p.YXr = kNoValue;  // never measured backward
        pts[1].PXa = 0.001 * (a + 1);
        AddCycle(Axis(a), pts);
    }
    map_->Settings.ForwardOnly = true;
    ASSERT_EQ(map_->DrawMPSSurfaces(), TMPSDrawResult::Drawn);
    EXPECT_TRUE(map_->Chart.Backward1.empty());
    EXPECT_TRUE(map_->Chart.Backward2.empty());
    EXPECT_FALSE(map_->Chart.Forward1.empty());
    EXPECT_EQ(map_->MPSBackwardNodes.Count(), 0);
    // Two points on each of three axes give 2 * 2 * 2 = 8 nodes.
    EXPECT_EQ(map_->MPSForwardNodes.Count(), 8);
    // Forward nodes are paired with forward nodes: the error stays at the
    // size of the forward deviations (µm), nowhere near the 1e12 marks.
    ASSERT_EQ(map_->Chart.Error.size(), 2u);
    EXPECT_FALSE(map_->LargestError.SecondIsBackward);
    // The deviations at point 1 are 1, 2 and 3 µm along x, y and z. The largest error belongs to
    // the diagonal in y and z, with (2 + 3) / sqrt(2), about 3.5 µm. One kNoValue in a node would
    // push the error far beyond 10.
    EXPECT_GT(map_->LargestError.Error, 0.0);
    EXPECT_LT(map_->LargestError.Error, 10.0);
}

// ---- the worst pair --------------------------------------------------------------------------

TEST_F(MPSTest, OneNodeReportsTheDistanceBetweenItsForwardAndBackwardPositions) {
    // The nominal distance of a node to itself is 0, so the error is the whole distance between
    // its two positions. Forward is off by 3 µm in x and backward by 4 µm in y, which gives 5.
    AddCycle(Axis(0), {{5, 0.003, 0.0, 0, 0, 0, 0}});
    AddCycle(Axis(1), {{7, 0.0, 0.004, 0, 0, 0, 0}});
    AddCycle(Axis(2), {{9, 0, 0, 0, 0, 0, 0}});
    ASSERT_EQ(map_->DrawMPSSurfaces(), TMPSDrawResult::Drawn);
    // Each face walk visits the single node twice.
    EXPECT_EQ(map_->Chart.Forward1.size(), 6u);
    EXPECT_EQ(map_->Chart.Backward2.size(), 6u);
    EXPECT_DOUBLE_EQ(map_->LargestError.Error, 5.0);  // 3-4-5 µm
    ASSERT_EQ(memo_.size(), 1u);
    EXPECT_EQ(memo_[0], "5");
    ASSERT_EQ(map_->Chart.Error.size(), 2u);
    EXPECT_EQ(map_->Chart.Error[0].Label, "0,0,0");
    EXPECT_DOUBLE_EQ(map_->Chart.Error[0].X, 5 + 1.5);  // forward x 3 µm
    // The second point of the pair is the backward position. Chart Z is machine y, and 4 µm are
    // drawn as 2 mm, so it lies at 9.
    EXPECT_DOUBLE_EQ(map_->Chart.Error[1].Z, 7 + 2.0);  // backward y 4 µm
}

// All pairs of the 27 nodes tie at 0, and the result has to be the first one, node 0,0,0 with
// itself. The pair is still drawn and reported, so an error of 0 does not look like a missing
// result.
TEST_F(MPSTest, NoDeviationsShowTheFirstPairWithErrorZero) {
    for (int a = 0; a < 3; ++a) AddCycle(Axis(a), ZeroAxis(3, 25));
    ASSERT_EQ(map_->DrawMPSSurfaces(), TMPSDrawResult::Drawn);
    const TMPSLargestError& e = map_->LargestError;
    EXPECT_EQ(e.Error, 0.0);
    EXPECT_EQ((std::vector<int>{e.I, e.J, e.K, e.L, e.M, e.N}), (std::vector<int>(6, 0)));
    ASSERT_EQ(map_->Chart.Error.size(), 2u);
    EXPECT_EQ(map_->Chart.Error[0].Label, "0,0,0");
    EXPECT_EQ(map_->Chart.Error[1].Label, "0,0,0");
    EXPECT_EQ(memo_, std::vector<std::string>{"0"});
}

// Random runs (several cycles per axis) against the numpy brute force.
struct OracleCase {
    int n[3];
    int cycles;
    bool forwardOnly;
    int distanceUnit;  // 0 metric (µm), 2 inch (mils)
    unsigned seed;
};

std::string OracleInput(const std::vector<std::vector<std::vector<AxisPoint>>>& axes, double factor, bool fwdOnly) {
    std::ostringstream s;
    // 17 significant digits bring a double back unchanged, so the oracle computes from exactly the
    // same numbers as the map.
    s.precision(17);
    s << factor << " " << (fwdOnly ? 1 : 0) << "\n";
    for (const auto& axis : axes) {
        // The header gives the cycles and the points per cycle, followed by one line of seven
        // numbers for each point. It reads the size of the first cycle, so an axis needs at least
        // one cycle and all its cycles the same length. Two cycles of 3 points give "2 3" and six
        // lines.
        s << axis.size() << " " << axis[0].size() << "\n";
        for (const auto& cycle : axis)
            for (const AxisPoint& p : cycle)
                s << p.Target << " " << p.PXa << " " << p.PXr << " " << p.XXa << " " << p.XXr << " " << p.YXa << " "
                  << p.YXr << "\n";
    }
    return s.str();
}

// GoogleTest finds this function by argument lookup and prints the case with it, so it has to stay
// in the namespace of OracleCase.
void PrintTo(const OracleCase& c, std::ostream* os) {
    *os << c.n[0] << "x" << c.n[1] << "x" << c.n[2] << " nodes, " << c.cycles << " cycles"
        << (c.forwardOnly ? ", forward only" : "") << (c.distanceUnit >= 2 ? ", inch" : "") << ", seed " << c.seed;
}

class MPSOracleTest : public MPSTest, public ::testing::WithParamInterface<OracleCase> {};

TEST_P(MPSOracleTest, WorstPairEqualsTheBruteForceOracle) {
    const OracleCase& oc = GetParam();
    std::mt19937 rng(oc.seed);
    std::uniform_real_distribution<double> dev(-0.02, 0.02);  // mm
    std::vector<std::vector<std::vector<AxisPoint>>> axes(3);
    for (int a = 0; a < 3; ++a) {
        for (int c = 0; c < oc.cycles; ++c) {
            std::vector<AxisPoint> pts;
            // The values in braces are evaluated from left to right, so the random numbers go to
            // the fields in a fixed order.
            for (int i = 0; i < oc.n[a]; ++i)
                pts.push_back({i * 50.0 + 10 * a, dev(rng), dev(rng), dev(rng), dev(rng), dev(rng), dev(rng)});
            axes[a].push_back(pts);
            AddCycle(Axis(a), pts);
        }
    }
    map_->Settings.ForwardOnly = oc.forwardOnly;
    map_->Settings.Units.DistanceUnit = oc.distanceUnit;
    ASSERT_EQ(map_->DrawMPSSurfaces(), TMPSDrawResult::Drawn);

    // Converts mm to the unit of the result: 1000 for µm, and 1000 / 25.4, about 39.37, for mils.
    const double factor = oc.distanceUnit < 2 ? 1000.0 : 1000.0 / 25.4;
    const auto r = test::RunCommandWithInput(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/mps_oracle.py",
                                             OracleInput(axes, factor, oc.forwardOnly));
    ASSERT_EQ(r.ExitCode, 0) << r.Out;
    std::istringstream in(r.Out);
    double error;
    int idx[6];
    ASSERT_TRUE(in >> error >> idx[0] >> idx[1] >> idx[2] >> idx[3] >> idx[4] >> idx[5]) << r.Out;

    const TMPSLargestError& e = map_->LargestError;
    EXPECT_NEAR(e.Error, error, 1e-9 * std::max(1.0, error));
    // The indices must match exactly, not just the error. With forward nodes on both sides a pair
    // and its reverse have the same error, so the map and the oracle must settle that tie in the
    // same way.
    EXPECT_EQ((std::vector<int>{e.I, e.J, e.K, e.L, e.M, e.N}), std::vector<int>(idx, idx + 6));
    EXPECT_EQ(e.SecondIsBackward, !oc.forwardOnly);
    ASSERT_EQ(map_->Chart.Error.size(), 2u);
    EXPECT_EQ(map_->Chart.Error[0].Label, TMPSVolumeMap::NodeLabel(idx[0], idx[1], idx[2]));
    EXPECT_EQ(map_->Chart.Error[1].Label, TMPSVolumeMap::NodeLabel(idx[3], idx[4], idx[5]));
    ASSERT_EQ(memo_.size(), 1u);
    EXPECT_NEAR(std::stod(memo_[0]), error, 1e-9 * std::max(1.0, error));
}

// The cases cover an axis with a single node, forward-only data, inch units and a single cycle.
// The last has 11 * 11 * 11 = 1331 nodes and so about 1.77 million ordered pairs.
INSTANTIATE_TEST_SUITE_P(Cases, MPSOracleTest,
                         ::testing::Values(OracleCase{{3, 4, 5}, 2, false, 0, 1}, OracleCase{{5, 1, 3}, 3, false, 0, 2},
                                           OracleCase{{4, 3, 2}, 2, true, 0, 3}, OracleCase{{3, 3, 3}, 1, false, 2, 4},
                                           OracleCase{{11, 11, 11}, 2, false, 0, 5}));

// ---- cap and worker --------------------------------------------------------------------------

TEST_F(MPSTest, MoreNodesThanTheCapAreRefusedWithTheMessage) {
    AddCycle(Axis(0), ZeroAxis(3, 1));
    AddCycle(Axis(1), ZeroAxis(3, 1));
    AddCycle(Axis(2), ZeroAxis(2223, 1));  // 20007 nodes
    // The answer has to be queued before the call, because the message box asks for it while
    // DrawMPSSurfaces is running.
    dialogs_.AnswerMessage(mrOk);
    EXPECT_EQ(map_->DrawMPSSurfaces(), TMPSDrawResult::TooManyNodes);
    ASSERT_EQ(dialogs_.Requests().size(), 1u);
    // The message names the cap, not the 20007 nodes that were found.
    EXPECT_EQ(dialogs_.Requests()[0].Text, "Too many points: 20000");
    EXPECT_EQ(dialogs_.Requests()[0].Caption, "Information");
    EXPECT_TRUE(map_->Chart.Forward1.empty());
    EXPECT_EQ(map_->MPSForwardNodes.Count(), 0);
    EXPECT_TRUE(memo_.empty());
}

TEST_F(MPSTest, ExactlyTheCapIsAcceptedAndItsSearchCanBeCancelled) {
    AddCycle(Axis(0), ZeroAxis(20, 1));
    AddCycle(Axis(1), ZeroAxis(25, 1));
    AddCycle(Axis(2), ZeroAxis(40, 1));
    TTestDispatcher dispatcher;
    bool done = false;
    // 20 * 25 * 40 is exactly the cap of 20000. With a dispatcher the call returns once the faces
    // are drawn and leaves the search to the worker, so it can be cancelled here.
    EXPECT_EQ(map_->DrawMPSSurfaces(&dispatcher, {}, [&] { done = true; }), TMPSDrawResult::Drawn);
    EXPECT_EQ(map_->MPSForwardNodes.Count(), kMPSMaxNodes);
    EXPECT_TRUE(dialogs_.Requests().empty());
    map_->CancelSearch();
    EXPECT_FALSE(map_->SearchRunning());
    // Handles whatever the worker had posted before the cancel. Such a late result must be dropped
    // without calling done, drawing the pair or writing to the memo.
    dispatcher.ProcessPending();
    EXPECT_FALSE(done);
    EXPECT_TRUE(map_->Chart.Error.empty());
    EXPECT_TRUE(memo_.empty());
}

TEST_F(MPSTest, WorkerGivesTheSameResultWithProgressOnTheWindowThread) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> dev(-0.01, 0.01);
    for (int a = 0; a < 3; ++a) {
        std::vector<AxisPoint> pts;
        for (int i = 0; i < 8; ++i)
            pts.push_back({i * 10.0, dev(rng), dev(rng), dev(rng), dev(rng), dev(rng), dev(rng)});
        AddCycle(Axis(a), pts);
    }
    ASSERT_EQ(map_->DrawMPSSurfaces(), TMPSDrawResult::Drawn);
    // Copies, because the second draw overwrites both the chart and the largest error.
    const TMPSLargestError inPlace = map_->LargestError;
    const TMPSChartData chartInPlace = map_->Chart;
    memo_.clear();

    TTestDispatcher dispatcher;
    std::vector<int> progress;
    bool done = false;
    ASSERT_EQ(map_->DrawMPSSurfaces(
                  &dispatcher, [&](int p) { progress.push_back(p); }, [&] { done = true; }),
              TMPSDrawResult::Drawn);
    // The faces are there at once; the pair comes with the worker's result.
    EXPECT_EQ(map_->Chart.Forward1, chartInPlace.Forward1);
    // Worker messages are handled inside RunUntil on this thread, so the callbacks can change done
    // and progress without a lock.
    ASSERT_TRUE(dispatcher.RunUntil([&] { return done; }, 20000));
    EXPECT_EQ(map_->Chart, chartInPlace);
    EXPECT_EQ(map_->LargestError.Error, inPlace.Error);
    EXPECT_EQ(memo_.size(), 1u);
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 100);
}

TEST_F(MPSTest, ANewComputationDropsTheResultOfTheRunningOne) {
    for (int a = 0; a < 3; ++a) AddCycle(Axis(a), ZeroAxis(6, 10));
    TTestDispatcher dispatcher;
    int doneCount = 0;
    map_->DrawMPSSurfaces(&dispatcher, {}, [&] { ++doneCount; });
    // The first search may have finished and posted its result already; it
    // must not be shown after the second computation started.
    map_->DrawMPSSurfaces(&dispatcher, {}, [&] { ++doneCount; });
    ASSERT_TRUE(dispatcher.RunUntil([&] { return doneCount > 0; }, 20000));
    // RunUntil stops at the first done call. Handling the rest of the queue gives a leftover
    // result of the first search its chance to show up, and the count must still be 1.
    dispatcher.ProcessPending();
    EXPECT_EQ(doneCount, 1);
    EXPECT_EQ(map_->Chart.Error.size(), 2u);
    EXPECT_EQ(memo_.size(), 1u);
}

TEST(MPSSearch, ProgressCanCancel) {
    TMPSSearchInput in;
    // With one node in y and z the ten entries form a line along x. Each first node is paired with
    // each second node, which gives the total of 100.
    in.NY = in.NZ = 1;
    for (int i = 0; i < 10; ++i) {
        in.Nominal.push_back({i * 1.0, 0, 0});
        in.First.push_back({i * 1.0, 0, 0});
        in.Second.push_back({i * 1.0, 0, 0});
    }
    int calls = 0;
    const TMPSLargestError r = SearchLargestDistanceError(in, [&](int64_t done, int64_t total) {
        EXPECT_EQ(total, 100);
        // Returns true twice and false at the third call. The search must stop there, so a fourth
        // call would mean that it ignored the answer.
        return ++calls < 3;
    });
    EXPECT_TRUE(r.Cancelled);
    EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace qmx
