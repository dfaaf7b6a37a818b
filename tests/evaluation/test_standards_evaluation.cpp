// Evaluation against the standards: the cycles prepared for the report, the
// report series of each standard, the results rows with their limits and
// exceed flags, and the figures compared with an independent implementation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/main_state.h"
#include "evaluation/machine_limits.h"
#include "evaluation/point_statistics.h"
#include "evaluation/positioning_report_copy.h"
#include "evaluation/result_rows.h"
#include "evaluation/standards_evaluation.h"
#include "platform/rtl/files.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

// The micro sign is written as an escape, so the expected texts do not depend on the encoding of
// this source file.
const std::string kMicro = "\u00B5m";

}  // namespace

// Lets gtest print a readable line when a comparison fails, with " !" after an exceeded one. It
// stands outside the unnamed namespace because gtest finds it by argument-dependent lookup, which
// does not search there.
void PrintTo(const TResultLine& line, std::ostream* os) {
    *os << '"' << line.Text << '"' << (line.Exceeded ? " !" : "");
}

namespace {

// Sets the decimal separator explicitly, so the expected texts such as "12.485" do not hang on the
// default settings.
TFormatSettings DotStandardsEvaluation() {
    TFormatSettings fs;
    fs.DecimalSeparator = '.';
    return fs;
}

// Limits held in memory, one map per table; records what the evaluation asks.
class TLimitsStandIn : public IMachineLimits {
public:
    std::map<std::string, std::map<std::string, double>> Machines;  // name -> field -> µm
    std::array<std::string, 3> Current{};  // current record per table
    std::vector<std::pair<int, std::string>> Located;
    std::vector<std::pair<int, std::string>> Read;

    // Every request is recorded, even one that fails. An unknown name leaves the table on its
    // former record, which the test of the machine record per axis relies on.
    bool LocateMachine(int table, const std::string& name) override {
        Located.emplace_back(table, name);
        if (!Machines.count(name)) return false;
        Current[static_cast<size_t>(table)] = name;
        return true;
    }
    // A missing record or field reads 0, which the result rows treat as "no limit". The request is
    // recorded before the lookup, so a misspelt field still shows up in Read.
    double Limit(int table, const std::string& field) override {
        Read.emplace_back(table, field);
        const auto m = Machines.find(Current[static_cast<size_t>(table)]);
        if (m == Machines.end()) return 0;
        const auto f = m->second.find(field);
        return f == m->second.end() ? 0 : f->second;
    }
};

// Means and sample deviations of every axis straight from the readings
// (missing backward values count as 0).
void MakeStatistics(TPositioningRun& d) {
    // The run must hold at least one cycle, and no cycle may have fewer points than the first,
    // which sets the number of points for each axis below.
    const TCykl& cycles = d.CurrentCycles;
    const double n = cycles.Count();
    // Pointers to members let one loop serve the three axes: index 0 is the main list, 1 and 2 are
    // the side lists, and the arrays of means and sigmas follow the same order.
    TPunkt TCyklItem::*lists[3] = {&TCyklItem::Punkt, &TCyklItem::Punkt_X, &TCyklItem::Punkt_Y};
    TPunkt* means[3] = {&d.MeanPoints, &d.MeanPointsX, &d.MeanPointsY};
    TPunkt* sigmas[3] = {&d.SigmaPoints, &d.SigmaPointsX, &d.SigmaPointsY};
    for (int a = 0; a < 3; ++a) {
        means[a]->Clear();
        sigmas[a]->Clear();
        const int points = (cycles[0].*lists[a]).Count();
        for (int j = 0; j < points; ++j) {
            std::vector<double> f, b;
            for (const TCyklItem& c : cycles) {
                const TPunktItem& p = (c.*lists[a])[j];
                f.push_back(p.Xa);
                // Whether a backward value is missing is decided on the main list for every axis.
                // The 0 put in its place still counts in the mean and the deviation.
                b.push_back(c.Punkt[j].Xr == kNoValue ? 0 : p.Xr);
            }
            auto meanOf = [](const std::vector<double>& v) {
                double s = 0;
                for (double x : v) s += x;
                return s / static_cast<double>(v.size());
            };
            // Sample deviation with n - 1: the readings 0 and 2 have mean 1 and squares adding up
            // to 2, so the result is √2. A single reading gives 0, which also avoids dividing by
            // zero.
            auto sdOf = [&](const std::vector<double>& v) {
                if (v.size() < 2) return 0.0;
                const double m = meanOf(v);
                double q = 0;
                for (double x : v) q += (x - m) * (x - m);
                return std::sqrt(q / static_cast<double>(v.size() - 1));
            };
            // Both directions go into one sample for the pooled deviation. At the first point of
            // the hand-computed run that is 0, 2, -2, -2 with mean -0.5: the squares add up to 11,
            // and 11 / 3 gives the √(11/3) listed below.
            std::vector<double> both = f;
            both.insert(both.end(), b.begin(), b.end());
            means[a]->Add() = {(cycles[0].*lists[a])[j].Dystans, meanOf(f), meanOf(b)};
            // In a sigma item the Dystans slot carries the pooled deviation, not a position; Xa
            // and Xr carry the two directions. With one cycle the pooled value is set to 0,
            // because the forward and backward reading alone would pass their reversal off as
            // scatter.
            sigmas[a]->Add() = {n < 2 ? 0 : sdOf(both), sdOf(f), sdOf(b)};
        }
    }
}

// A run from readings in µm: forward[cycle][point], backward likewise; the
// side axes carry the same readings.
void MakeRun(TPositioningRun& d, const std::vector<std::vector<double>>& forward,
             const std::vector<std::vector<double>>& backward, double step = 100) {
    // Old cycles are removed first, so a run can be filled again. The backward table must have the
    // same shape as the forward one, since it is read with the same indexes.
    d.CurrentCycles.Clear();
    for (size_t c = 0; c < forward.size(); ++c) {
        TCyklItem& cycle = d.CurrentCycles.Add();
        for (size_t j = 0; j < forward[c].size(); ++j) {
            // Readings are stored in mm, hence the division by 1000. The marker for a missing
            // value is passed on undivided, because it is recognised by an exact comparison.
            const double xr = backward[c][j] == kNoValue ? kNoValue : backward[c][j] / 1000;
            const TPunktItem p{static_cast<double>(j) * step, forward[c][j] / 1000, xr};
            cycle.Punkt.Add() = p;
            cycle.Punkt_X.Add() = p;
            cycle.Punkt_Y.Add() = p;
        }
    }
    // The means and sigmas are derived data: a test that alters readings afterwards has to call
    // MakeStatistics again, or the figures still describe the old ones.
    MakeStatistics(d);
}

// Two cycles of five points, hand-computed figures (µm):
//   forward means 1 2 5 2 -1, backward means -2 2 3 1 -2,
//   forward sigmas r 0 r r 0, backward sigmas 0 r 0 r r (r = √2),
//   pooled sigmas √(11/3) √(2/3) √2 √(5/3) 1.
//   Accuracy: forward 4+6r = 12.485, backward 4+6r, pooled 14.487,
//   bidirectional 7+6r = 15.485, mean span 5.5, positional uncertainty
//   7+3r = 11.243. Deviation 6, 5, 7. Repeatability 6r = 8.485 (both
//   directions), pooled 6√(11/3) = 11.489, bidirectional 1+6r = 9.485.
//   Scatter max 6r = 8.485, mean 3.6r = 5.091, plus reversal 9.485.
//   Point spread 1. Reversal mean 1.4, max 3.
const std::vector<std::vector<double>> kForward = {{0, 2, 4, 1, -1}, {2, 2, 6, 3, -1}};
// Against the forward means the reversals per point are 3 0 2 1 1, which gives the mean of 7 / 5 =
// 1.4 and the maximum of 3. Averaging both directions gives -0.5 2 4 1.5 -1.5, whose span is the
// 5.5 above.
const std::vector<std::vector<double>> kBackward = {{-2, 1, 3, 0, -3}, {-2, 3, 3, 2, -1}};

// Shared setting of the evaluation tests: limits held in memory, an environment pointing at them
// and the hand-computed run. A test adjusts these members first and then calls Evaluate, which
// returns the result lines.
class StandardsEvaluationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment holds only the address of the limits, so a test may change limits_ after
        // this point and the next evaluation sees it.
        env_.Limits = &limits_;
        env_.MachineNames = {"M", "M", "M"};
        env_.Units.ExtendedPrecision = true;  // µm with three decimals
        env_.Format = DotStandardsEvaluation();
        MakeRun(data_, kForward, kBackward);
    }
    // Every field 10 µm on machine "M", with the exceptions given.
    void SetLimits(const std::map<std::string, double>& exceptions) {
        // Each field is filled in explicitly, because a field left out would read 0 and show "--"
        // as if it had no limit.
        auto& m = limits_.Machines["M"];
        for (const char* f :
             {"Ntba_dok_p", "Ntba_dok_t", "Ntba_dok_d", "Ntba_pow_p", "Ntba_pow_t", "Ntba_pow_d", "Ntba_lzs",
              "Ntba_lzm",   "Vdi_dok_p",  "Vdi_dok_t",  "Vdi_pa",     "Vdi_p",      "Vdi_pow_p",  "Vdi_pow_t",
              "Vdi_ps",     "Vdi_ps+u",   "Vdi_lzs",    "Vdi_lzm",    "Bsi_pow_p",  "Bsi_pow_t",  "Bsi_pow_d",
              "Bsi_d",      "Bsi_ru+",    "Bsi_ru-",    "Bsi_rb",     "Bsi_lzs",    "Bsi_lzm",    "Pn_mar",
              "Pn_rpmax",   "Pn_nmax",    "JIS_Aca",    "JIS_ACR",    "JIS_Rep",    "JIS_LM"})
            m[f] = 10;
        for (const char* p : {"Iso", "JIS2", "ASME", "GB"})
            for (const char* f : {"_dok_p", "_dok_t", "_dok_d", "_pow_p", "_pow_t", "_pow_d", "_lzs", "_lzm",
                                  "_blad_poz_p", "_blad_poz_t", "_blad_poz_sr"})
                m[std::string(p) + f] = 10;
        // The exceptions come last so that they overwrite the common 10 µm.
        for (const auto& [f, v] : exceptions) m[f] = v;
    }
    // The standard is taken by value: OcenaWgNormy gets it by reference and may change it, and
    // that change must not reach the caller's loop variable. Axis 0 is the main one, 1 and 2 are
    // the side axes.
    std::vector<TResultLine> Evaluate(int standard, int axis = 0) {
        TResultLines list;
        OcenaWgNormy(env_, data_, list, standard, axis);
        return list.Lines;
    }
    TLimitsStandIn limits_;
    TEvaluationEnvironment env_;
    TPositioningRun data_;
};

// Header of a group: the key with a colon, then the unit twice, once for the value column and once
// for the limit column.
TResultLine Hd(const std::string& key) { return {key + ":|[" + kMicro + "]|[" + kMicro + "]", false}; }
// The defaults describe the usual row, one that stays within a limit of 10 µm, so the expected
// tables spell out only what differs.
TResultLine Row(const std::string& name, const std::string& value, const std::string& limit = "10.000",
                bool exceeded = false) {
    return {name + "|" + value + "|" + limit, exceeded};
}
// The blank line that separates two groups of rows.
const TResultLine kEmpty{"", false};
constexpr bool X = true;  // exceeded

// Rows shared by the five standards with this layout. Only the limit of the mean reversal is a
// parameter, since the hand-computed test sets that one field to 0 for ISO and leaves it at 10 for
// the others.
std::vector<TResultLine> IsoRows(const std::string& lzsLimit) {
    return {Hd("InfoDoklad"),
            Row("InfoWPrzod", "12.485", "10.000", X),
            Row("InfoWTyl", "12.485", "10.000", X),
            Row("InfoCalk A", "15.485", "10.000", X),
            kEmpty,
            Hd("InfoPowt"),
            Row("InfoWPrzod R", "8.485"),
            Row("InfoWTyl R", "8.485"),
            Row("InfoDwukier R", "9.485"),
            kEmpty,
            Hd("InfoBlabPow"),
            Row("InfoSredni", "1.400", lzsLimit),
            Row("InfoMax", "3.000"),
            kEmpty,
            Hd("InfoOdchPoz"),
            Row("InfoWPrzod E", "6.000"),
            Row("InfoWTyl E", "5.000"),
            Row("InfoSredni E", "7.000")};
}

TEST_F(StandardsEvaluationTest, HandComputedRunGivesTheRowsOfEveryStandard) {
    // Ntba_pow_p 5 µm: the row shows 4.243 and is not flagged although the
    // whole figure (8.485) would exceed it. Iso_lzs 0: no limit.
    SetLimits({{"Ntba_pow_p", 5}, {"Ntba_pow_d", 5}, {"Iso_lzs", 0}, {"Vdi_ps", 5}});
    // The key is the number of the standard, which also indexes kPositioningNormNames for the
    // trace below.
    std::map<int, std::vector<TResultLine>> expected;
    // The repeatability rows of this standard show half the figure: 8.485 / 2 = 4.243 and 11.489 /
    // 2 = 5.745. The flag follows the half, so 5.745 exceeds 5 and is marked. The bidirectional
    // accuracy is the pooled one, 14.487.
    expected[pnNMTBA] = {Hd("InfoDoklad"),
                         Row("InfoWPrzod", "12.485", "10.000", X),
                         Row("InfoWTyl", "12.485", "10.000", X),
                         Row("InfoDwukier", "14.487", "10.000", X),
                         kEmpty,
                         Hd("InfoPowt"),
                         Row("InfoWPrzod", "4.243", "5.000"),
                         Row("InfoWTyl", "4.243"),
                         Row("InfoDwukier", "5.745", "5.000", X),
                         kEmpty,
                         Hd("InfoLuzZwrot"),
                         Row("InfoSredni", "1.400"),
                         Row("InfoMax", "3.000")};
    expected[pnISO230_2] = IsoRows("--");
    // Ps max and Ps mean share the field Vdi_ps, so the exception of 5 µm flags both, the mean
    // with 5.091 only just. Pa is the span of the averaged directions, 5.5.
    expected[pnVDI3441] = {Hd("InfoDoklad"),
                           Row("InfoWPrzod", "12.485", "10.000", X),
                           Row("InfoWTyl", "12.485", "10.000", X),
                           Row("Pa", "5.500"),
                           Row("P", "11.243", "10.000", X),
                           kEmpty,
                           Hd("InfoPowt"),
                           Row("InfoWPrzod", "8.485"),
                           Row("InfoWTyl", "8.485"),
                           Row("Ps max", "8.485", "5.000", X),
                           Row("Ps mean", "5.091", "5.000", X),
                           Row("Ps + U", "9.485"),
                           kEmpty,
                           Hd("InfoBlabPow"),
                           Row("InfoSredni", "1.400"),
                           Row("InfoMax U", "3.000")};
    // Here the bidirectional accuracy is 7 + 6r = 15.485, not the pooled 14.487 that NMTBA shows.
    // The accuracy rows take their limits from the Bsi_pow fields, as the test of the limit fields
    // lists them.
    expected[pnBSI4656] = {Hd("InfoDoklad"),
                           Row("InfoWPrzod", "12.485", "10.000", X),
                           Row("InfoWTyl", "12.485", "10.000", X),
                           Row("InfoCalk A", "15.485", "10.000", X),
                           Row("D", "5.500"),
                           kEmpty,
                           Hd("InfoPowt"),
                           Row("RU+", "8.485"),
                           Row("RU-", "8.485"),
                           Row("RB", "9.485"),
                           kEmpty,
                           Hd("InfoBlabPow"),
                           Row("InfoSredni B", "1.400"),
                           Row("InfoMax", "3.000")};
    // Only three figures are shown, and each of them needs both directions: the bidirectional
    // accuracy, the bidirectional repeatability and the greatest reversal.
    expected[pnPN81] = {Hd("InfoDoklad"),
                        Row("Mar", "15.485", "10.000", X),
                        kEmpty,
                        Hd("InfoPowt"),
                        Row("Rpmax", "9.485"),
                        kEmpty,
                        Hd("InfoBlabPow"),
                        Row("Nmax", "3.000")};
    // No sigma enters these rows. The accuracy rows show the spans of the means, 5 - (-1) = 6
    // forward and 3 - (-2) = 5 backward, and the repeatability row shows the point spread.
    expected[pnJIS6330] = {Hd("InfoDoklad"),
                           Row("InfoWPrzod", "6.000"),
                           Row("InfoWTyl", "5.000"),
                           kEmpty,
                           Hd("InfoPowt"),
                           Row("InfoMax", "1.000"),
                           kEmpty,
                           Hd("InfoBlabPow"),
                           Row("InfoMax", "3.000")};
    // These three have the layout of ISO 230-2 but limit fields of their own, so the Iso_lzs
    // exception does not touch them and the mean reversal keeps its limit of 10.000.
    expected[pnJIS6192] = IsoRows("10.000");
    expected[pnASMEB554] = IsoRows("10.000");
    expected[pnGB1721] = IsoRows("10.000");
    expected[pnCorvanel] = IsoRows("--");  // reads the ISO fields
    for (const auto& [standard, lines] : expected) {
        SCOPED_TRACE(kPositioningNormNames[static_cast<size_t>(standard)]);
        // Whole lines are compared, so text, limit, flag and order must all agree.
        EXPECT_EQ(Evaluate(standard), lines);
    }
}

// The fields are compared in the order they are read. That order matches the order of the value
// rows, so a limit swapped between two rows is noticed even though every limit is 10 here. Vdi_ps
// is read twice, for the maximum and for the mean scatter.
TEST_F(StandardsEvaluationTest, EachStandardReadsItsOwnLimitFields) {
    SetLimits({});
    const std::map<int, std::vector<std::string>> fields = {
        {pnNMTBA,
         {"Ntba_dok_p", "Ntba_dok_t", "Ntba_dok_d", "Ntba_pow_p", "Ntba_pow_t", "Ntba_pow_d", "Ntba_lzs", "Ntba_lzm"}},
        {pnVDI3441,
         {"Vdi_dok_p", "Vdi_dok_t", "Vdi_pa", "Vdi_p", "Vdi_pow_p", "Vdi_pow_t", "Vdi_ps", "Vdi_ps", "Vdi_ps+u",
          "Vdi_lzs", "Vdi_lzm"}},
        {pnBSI4656,
         {"Bsi_pow_p", "Bsi_pow_t", "Bsi_pow_d", "Bsi_d", "Bsi_ru+", "Bsi_ru-", "Bsi_rb", "Bsi_lzs", "Bsi_lzm"}},
        {pnPN81, {"Pn_mar", "Pn_rpmax", "Pn_nmax"}},
        {pnJIS6330, {"JIS_Aca", "JIS_ACR", "JIS_Rep", "JIS_LM"}},
    };
    for (const auto& [standard, names] : fields) {
        // The record of requests is emptied before each evaluation, otherwise the fields of the
        // previous standard would stand in front.
        limits_.Read.clear();
        Evaluate(standard);
        std::vector<std::string> read;
        for (const auto& [table, f] : limits_.Read) read.push_back(f);
        EXPECT_EQ(read, names) << standard;
    }
    // These standards read the same eleven suffixes, one for each value row of IsoRows, and differ
    // only in the prefix.
    const std::map<int, std::string> prefixes = {
        {pnISO230_2, "Iso"}, {pnJIS6192, "JIS2"}, {pnASMEB554, "ASME"}, {pnGB1721, "GB"}, {pnCorvanel, "Iso"}};
    for (const auto& [standard, prefix] : prefixes) {
        limits_.Read.clear();
        Evaluate(standard);
        std::vector<std::string> read;
        for (const auto& [table, f] : limits_.Read) read.push_back(f);
        std::vector<std::string> names;
        for (const char* f : {"_dok_p", "_dok_t", "_dok_d", "_pow_p", "_pow_t", "_pow_d", "_lzs", "_lzm", "_blad_poz_p",
                              "_blad_poz_t", "_blad_poz_sr"})
            names.push_back(prefix + f);
        EXPECT_EQ(read, names) << standard;
    }
}

// One missing backward value is enough to drop every backward, bidirectional and reversal row. The
// groups that would be left without rows go together with their headers.
TEST_F(StandardsEvaluationTest, MissingBackwardValuesLeaveOnlyTheForwardLines) {
    SetLimits({});
    std::vector<std::vector<double>> backward = kBackward;
    backward[0][2] = kNoValue;  // tested on the first cycle
    MakeRun(data_, kForward, backward);
    // Keeps the name in front of the first bar, so values and limits do not matter here. Headers
    // keep their colon, and a blank line has no bar and stays blank.
    auto texts = [&](int standard) {
        std::vector<std::string> t;
        for (const TResultLine& l : Evaluate(standard)) t.push_back(l.Text.substr(0, l.Text.find('|')));
        return t;
    };
    const std::vector<std::string> iso = {"InfoDoklad:",  "InfoWPrzod",  "", "InfoPowt:", "InfoWPrzod R", "",
                                          "InfoOdchPoz:", "InfoWPrzod E"};
    EXPECT_EQ(texts(pnISO230_2), iso);
    EXPECT_EQ(texts(pnCorvanel), iso);
    EXPECT_EQ(texts(pnNMTBA), (std::vector<std::string>{"InfoDoklad:", "InfoWPrzod", "", "InfoPowt:", "InfoWPrzod"}));
    EXPECT_EQ(texts(pnVDI3441), (std::vector<std::string>{"InfoDoklad:", "InfoWPrzod", "", "InfoPowt:", "InfoWPrzod"}));
    EXPECT_EQ(texts(pnBSI4656), (std::vector<std::string>{"InfoDoklad:", "InfoWPrzod", "", "InfoPowt:", "RU+"}));
    EXPECT_EQ(texts(pnJIS6330), (std::vector<std::string>{"InfoDoklad:", "InfoWPrzod", "", "InfoPowt:", "InfoMax"}));
    // Nothing is left for this standard, because each of its rows needs both directions. No line
    // about forward only appears either, since the run is evaluated directly and not through a
    // report copy.
    EXPECT_TRUE(Evaluate(pnPN81).empty());
}

// A run holding no backward value, as its report copy judges it (its
// backward values made 0 for the statistics): under every standard the list
// says first that it is judged forward only and holds the forward rows
// alone, worked by hand from the forward readings (means 1 2 5 2 -1, sigmas
// r 0 r r 0, r = sqrt 2): accuracy 4 + 6r, repeatability 6r, deviation 6,
// point spread 1. No reverse, bidirectional, VDI or reversal row is made of
// the zeros.
TEST_F(StandardsEvaluationTest, ACopyWithoutBackwardValuesIsJudgedOnItsForwardValuesAlone) {
    SetLimits({});
    // Same shape as the forward table, with each reading missing; MakeRun reads both tables with
    // the same indexes.
    const std::vector<std::vector<double>> none(kForward.size(), std::vector<double>(kForward[0].size(), kNoValue));
    TPositioningRun run;
    MakeRun(run, kForward, none);
    TPositioningReportCopy copy;
    // Method 0 with the forward-only choice set. Prepare returns a reference, so the copy has to
    // stay in scope for as long as the prepared run is used.
    const TPositioningRun& prepared = copy.Prepare(run, {0, true});
    // The notice about forward-only judging comes first in the list and carries no value, no limit
    // and no flag.
    const TResultLine oneWay{kForwardOnlyKey, false};
    const std::vector<TResultLine> iso = {oneWay,
                                          Hd("InfoDoklad"),
                                          Row("InfoWPrzod", "12.485", "10.000", X),
                                          kEmpty,
                                          Hd("InfoPowt"),
                                          Row("InfoWPrzod R", "8.485"),
                                          kEmpty,
                                          Hd("InfoOdchPoz"),
                                          Row("InfoWPrzod E", "6.000")};
    std::map<int, std::vector<TResultLine>> expected;
    expected[pnNMTBA] = {oneWay, Hd("InfoDoklad"), Row("InfoWPrzod", "12.485", "10.000", X), kEmpty,
                         Hd("InfoPowt"), Row("InfoWPrzod", "4.243")};
    expected[pnISO230_2] = iso;
    expected[pnVDI3441] = {oneWay, Hd("InfoDoklad"), Row("InfoWPrzod", "12.485", "10.000", X), kEmpty,
                           Hd("InfoPowt"), Row("InfoWPrzod", "8.485")};
    expected[pnBSI4656] = {oneWay, Hd("InfoDoklad"), Row("InfoWPrzod", "12.485", "10.000", X), kEmpty,
                           Hd("InfoPowt"), Row("RU+", "8.485")};
    expected[pnPN81] = {oneWay};  // every row of it needs backward values
    expected[pnJIS6330] = {oneWay, Hd("InfoDoklad"), Row("InfoWPrzod", "6.000"), kEmpty, Hd("InfoPowt"),
                           Row("InfoMax", "1.000")};
    expected[pnJIS6192] = iso;
    expected[pnASMEB554] = iso;
    expected[pnGB1721] = iso;
    expected[pnCorvanel] = iso;
    for (auto& [standard, lines] : expected) {
        SCOPED_TRACE(kPositioningNormNames[static_cast<size_t>(standard)]);
        // MakeRun gives the side axes the readings of the main axis, so the expected lines are the
        // same for the three of them.
        for (int axis = 0; axis < 3; ++axis) {
            TResultLines list;
            // A fresh variable for each call, because the standard is passed by reference and may
            // be altered.
            int chosen = standard;
            EvaluatePreparedRun(env_, prepared, list, chosen, axis);
            EXPECT_EQ(list.Lines, lines) << "axis " << axis;
        }
    }
    // The same readings measured both ways: no such line, every row.
    TPositioningRun both;
    MakeRun(both, kForward, kBackward);
    TPositioningReportCopy bothCopy;
    TResultLines list;
    int chosen = pnISO230_2;
    EvaluatePreparedRun(env_, bothCopy.Prepare(both, {0, false}), list, chosen, 0);
    EXPECT_EQ(list.Lines, IsoRows("10.000"));
}

// Standard numbers from 0 to 9 are valid. A negative one is replaced by 0 and written back to the
// caller, while one above the range is left as it is and produces no rows.
TEST_F(StandardsEvaluationTest, StandardChoiceOutOfRange) {
    SetLimits({});
    TResultLines list;
    int standard = -1;
    OcenaWgNormy(env_, data_, list, standard, 0);
    EXPECT_EQ(standard, 0);
    // Thirteen lines are what NMTBA gives: a header with three rows, a blank, another header with
    // three rows, a blank, and a header with two rows.
    EXPECT_EQ(list.Lines.size(), 13u);
    EXPECT_EQ(list.Lines[3].Text.substr(0, 12), "InfoDwukier|");  // NMTBA's pooled accuracy
    // The list still holds the lines of the first call, so the check for an empty list also shows
    // that the old rows are removed.
    standard = 10;
    OcenaWgNormy(env_, data_, list, standard, 0);
    EXPECT_TRUE(list.Lines.empty());  // emptied, nothing added
    EXPECT_EQ(standard, 10);
}

// Nothing to evaluate: the list says so and holds nothing of the run
// judged before.
TEST_F(StandardsEvaluationTest, EmptyListsLeaveOnlyTheNothingToEvaluateLine) {
    SetLimits({});
    TResultLines list;
    const std::vector<TResultLine> nothing = {{"InfoNicDoOceny", false}};
    for (int which = 0; which < 4; ++which) {
        // Two rows of an earlier run are put in first. If the evaluation only added its line, they
        // would remain and the comparison would fail.
        list.Add("InfoWPrzod|13.9|20.0", false);
        list.Add("InfoCalk A|21.3|20.0", true);
        TPositioningRun d;
        // The run is built whole and then robbed of one list, because MakeStatistics needs the
        // first cycle to work at all.
        MakeRun(d, kForward, kBackward);
        if (which == 0) d.CurrentCycles.Clear();
        if (which == 1) d.MeanPoints.Clear();
        if (which == 2) d.SigmaPoints.Clear();
        int standard = 1;
        // which 3: a side axis without lists of its own.
        if (which == 3) {
            // The main lists stay filled in this case, so an evaluation that fell back on them for
            // the side axis would give rows instead of the single line.
            d.MeanPointsX.Clear();
            d.SigmaPointsX.Clear();
        }
        OcenaWgNormy(env_, d, list, standard, which == 3 ? 1 : 0);
        EXPECT_EQ(list.Lines, nothing) << which;
    }
}

TEST_F(StandardsEvaluationTest, MachineRecordPerAxisOrTheMainTableWhenTheChoiceIsDisabled) {
    // Three records with the limits 1, 2 and 3 for the same field, so the limit printed in the row
    // tells which record was read.
    limits_.Machines["A"] = {{"Iso_dok_p", 1}};
    limits_.Machines["B"] = {{"Iso_dok_p", 2}};
    limits_.Machines["C"] = {{"Iso_dok_p", 3}};
    limits_.Current = {"A", "B", "C"};
    env_.MachineNames = {"C", "A", "nobody"};
    std::set<int> tablesRead;
    // Evaluates one axis, notes the tables that were asked and returns the first row under the
    // accuracy header, whose last column is the limit.
    auto limitOf = [&](int axis) {
        limits_.Read.clear();
        const std::string row = Evaluate(pnISO230_2, axis)[1].Text;
        tablesRead.clear();
        for (const auto& [table, field] : limits_.Read) tablesRead.insert(table);
        return row;
    };
    EXPECT_EQ(limitOf(0), "InfoWPrzod|12.485|3.000");
    EXPECT_EQ(tablesRead, std::set<int>{0});
    EXPECT_EQ(limitOf(1), "InfoWPrzod|12.485|1.000");
    EXPECT_EQ(tablesRead, std::set<int>{1});
    EXPECT_EQ(limitOf(2), "InfoWPrzod|12.485|3.000");  // no match: the table stays on "C"
    EXPECT_EQ(tablesRead, std::set<int>{2});
    // Each evaluation locates one machine, in the table of its own axis, and the failed search for
    // "nobody" is among the requests.
    EXPECT_EQ(limits_.Located, (std::vector<std::pair<int, std::string>>{{0, "C"}, {1, "A"}, {2, "nobody"}}));

    // Disabled: nothing is located, every axis reads table 0 at its record.
    limits_.Located.clear();
    limits_.Read.clear();
    // Only table 0 stands on "B" with the limit 2; the others stand on "A". An axis reading its
    // own table would therefore show 1.000.
    limits_.Current = {"B", "A", "A"};
    env_.MachineChoiceEnabled = false;
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(limitOf(axis), "InfoWPrzod|12.485|2.000") << axis;
        EXPECT_EQ(tablesRead, std::set<int>{0}) << axis;
    }
    EXPECT_TRUE(limits_.Located.empty());

    // No tables at all: limits read 0, shown as "--", never flagged.
    env_.Limits = nullptr;
    const auto lines = Evaluate(pnISO230_2);
    EXPECT_EQ(lines[1], Row("InfoWPrzod", "12.485", "--"));
}

TEST_F(StandardsEvaluationTest, SideAxesUseTheirOwnListsAndPointSpread) {
    SetLimits({});
    // The second axis reads twice the main readings; the third a tenth.
    for (TCyklItem& c : data_.CurrentCycles)
        for (int j = 0; j < c.Punkt.Count(); ++j) {
            // The missing-value test in MakeStatistics looks at the main list, which is not
            // altered, so scaling the side lists cannot turn a reading into a missing one.
            c.Punkt_X[j].Xa *= 2;
            c.Punkt_X[j].Xr *= 2;
            c.Punkt_Y[j].Xa /= 10;
            c.Punkt_Y[j].Xr /= 10;
        }
    // The means and sigmas still belong to the unscaled readings and must be worked out again. The
    // deviation then becomes 2 · 6 = 12 on the second axis and 6 / 10 = 0.6 on the third.
    MakeStatistics(data_);
    EXPECT_EQ(Evaluate(pnJIS6330, 1)[1], Row("InfoWPrzod", "12.000", "10.000", X));
    EXPECT_EQ(Evaluate(pnJIS6330, 1)[5], Row("InfoMax", "2.000"));
    EXPECT_EQ(Evaluate(pnJIS6330, 2)[1], Row("InfoWPrzod", "0.600"));
    EXPECT_EQ(Evaluate(pnJIS6330, 2)[5], Row("InfoMax", "0.100"));
}

// Keys are translated on their own and the suffix is added afterwards: the translator is asked for
// "InfoCalk" and the row reads "Total A". The colon and the units of a header are added in the
// same way.
TEST_F(StandardsEvaluationTest, TextsAndSink) {
    SetLimits({});
    env_.Text = [](std::string_view key) {
        return key == "InfoCalk" ? std::string("Total") : "<" + std::string(key) + ">";
    };
    std::vector<std::string> sunk;
    env_.TextSink = [&](const std::string& line) { sunk.push_back(line); };
    const auto lines = Evaluate(pnISO230_2);
    EXPECT_EQ(lines[0].Text, "<InfoDoklad>:|[" + kMicro + "]|[" + kMicro + "]");
    EXPECT_EQ(lines[3].Text, "Total A|15.485|10.000");
    // The sink gets every line once and in order, blank ones included. The sizes are asserted
    // first because the loop indexes both lists.
    ASSERT_EQ(sunk.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(sunk[i], lines[i].Text);
}

// ---- helpers of the results lines ---------------------------------------------------

TEST(ResultRows, FormatAndLimit) {
    // The value is given in mm and the limit in µm: 0.0125 mm is shown as 12.5 beside a limit of
    // 12. A limit of 0 or below means there is none and is shown as "--".
    TUnitSettings um;  // deviations in µm, one decimal
    std::string line;
    FormatResultRow(um, "A", line, 0.0125, 12, DotStandardsEvaluation());
    EXPECT_EQ(line, "A|12.5|12.0");
    FormatResultRow(um, "A", line, 0.0125, 0, DotStandardsEvaluation());
    EXPECT_EQ(line, "A|12.5|--");
    FormatResultRow(um, "A", line, 0.0125, -3, DotStandardsEvaluation());
    EXPECT_EQ(line, "A|12.5|--");
    TUnitSettings inch;
    // One mil is 25.4 µm, so the value of 0.0254 mm and the limit of 25.4 µm both come out as
    // 1.00, here with two decimals.
    inch.DistanceUnit = 2;  // deviations in mils
    FormatResultRow(inch, "B", line, 0.0254, 25.4, DotStandardsEvaluation());
    EXPECT_EQ(line, "B|1.00|1.00");
    FormatResultHeader(inch, "H", line);
    EXPECT_EQ(line, "H:|[mils]|[mils]");
    TUnitSettings rotary;
    rotary.RotaryMode = true;
    rotary.ProgramMode = pgPositioningReport;
    FormatResultHeader(rotary, "H", line);
    EXPECT_EQ(line, "H:|[asec]|[asec]");

    struct Case {
        double value, limit;
        bool exceeds;
    };
    // The value is in mm and the limit in µm. Reaching the limit exactly does not exceed it (0.012
    // mm against 12), a limit of 0 or below never flags, and a negative value is compared with its
    // sign, so -0.02 stays unflagged.
    const Case cases[] = {{0.013, 12, true}, {0.012, 12, false}, {0.0121, 12, true}, {5, 0, false},
                          {5, -1, false},    {-0.02, 12, false}, {0, 0.001, false}};
    for (const Case& c : cases) EXPECT_EQ(ExceedsLimit(c.value, c.limit), c.exceeds) << c.value << " " << c.limit;
}

// ---- preparation, amount of data, series ----------------------------------------------

TCykl Cycles(const std::vector<std::vector<double>>& backward) {
    // Only the backward values are chosen by the caller. Position j and forward value 1 + j follow
    // from the index, and the side lists add 10 and 20, so a point that moved or came from the
    // wrong list can be recognised. An empty inner list makes a cycle without points.
    TCykl cycles;
    for (const auto& b : backward) {
        TCyklItem& c = cycles.Add();
        for (size_t j = 0; j < b.size(); ++j) {
            const TPunktItem p{static_cast<double>(j), 1.0 + static_cast<double>(j), b[j]};
            c.Punkt.Add() = p;
            c.Punkt_X.Add() = {p.Dystans, p.Xa + 10, p.Xr};
            c.Punkt_Y.Add() = {p.Dystans, p.Xa + 20, p.Xr};
        }
    }
    return cycles;
}

// Number of points in each cycle. The pointer to member selects the list, so the side lists can be
// checked for having been cut along with the main one.
std::vector<int> Lengths(const TCykl& cycles, TPunkt TCyklItem::*list = &TCyklItem::Punkt) {
    std::vector<int> n;
    for (const TCyklItem& c : cycles) n.push_back((c.*list).Count());
    return n;
}

// In a forward-only run the missing backward values are expected and do not make a cycle
// incomplete. The second cycle goes because it has two points where the first has three, and the
// markers left in the kept cycle become 0 in all three lists.
TEST(PreparePositioningCycles, LinearForwardOnlyZeroesBackwardValuesAndLeavesOutAStoppedCycle) {
    constexpr double M = kNoValue;
    TCykl cycles = Cycles({{M, M, M}, {M, M}});
    PreparePositioningCyclesForReport(cycles, 0, true);
    EXPECT_EQ(Lengths(cycles), (std::vector<int>{3}));
    for (const TCyklItem& c : cycles)
        for (const TPunkt* l : {&c.Punkt, &c.Punkt_X, &c.Punkt_Y})
            for (const TPunktItem& p : *l) EXPECT_EQ(p.Xr, 0);
}

// Method 0 judges a cycle by its usable points: one short of the others is left out whole instead
// of being averaged over fewer targets. The third cycle here keeps only two of four points.
TEST(PreparePositioningCycles, LinearRunStoppedHalfwayLosesItsLastCycle) {
    constexpr double M = kNoValue;
    TCykl cycles = Cycles({{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, M, M}});
    PreparePositioningCyclesForReport(cycles, 0, false);
    EXPECT_EQ(Lengths(cycles), (std::vector<int>{4, 4}));

    // A missing value inside a cycle: the point goes from all three lists,
    // and the cycle, now short of a target, goes too.
    cycles = Cycles({{1, M, 3}, {1, 2, 3}, {M, 2, 3}});
    PreparePositioningCyclesForReport(cycles, 0, false);
    // Only the middle cycle has all its values. The first lacks target 1 and the third lacks
    // target 0, so neither has as many points left as the middle one.
    EXPECT_EQ(Lengths(cycles), (std::vector<int>{3}));
    // The same target missing in every cycle: all stay, one point shorter.
    cycles = Cycles({{1, M, 3}, {1, M, 3}});
    PreparePositioningCyclesForReport(cycles, 0, false);
    ASSERT_EQ(Lengths(cycles), (std::vector<int>{2, 2}));
    EXPECT_EQ(Lengths(cycles, &TCyklItem::Punkt_X), (std::vector<int>{2, 2}));
    // The point now at index 1 is the former point 2: 1 + 2 for the forward value plus 20 for this
    // list gives 23.
    EXPECT_EQ(cycles[0].Punkt_Y[1].Xa, 23);  // point 2 moved up in every list
    EXPECT_EQ(cycles[0].Punkt[1].Dystans, 2);
}

// A linear run whose first cycle was stopped and which went on with Next:
// the complete cycles are evaluated, the stopped one is left out (the run
// keeps it); with no complete cycle the longest stopped one stays.
TEST(PreparePositioningCycles, AStoppedFirstCycleNeverHidesTheCompleteOnes) {
    constexpr double M = kNoValue;
    struct Case {
        const char* name;
        std::vector<std::vector<double>> backward;
        bool forwardOnly;
        // The points left in each kept cycle, and the index each kept cycle had in the run.
        std::vector<int> lengths, source;
    };
    // With {M, M} and {M, 2, 3, 4} no cycle is complete. The first has no usable point and the
    // second has three, so the second alone is kept with length 3 and source 1.
    const Case cases[] = {
        {"stopped going forward, two complete", {{M, M}, {1, 2, 3, 4}, {1, 2, 3, 4}}, false, {4, 4}, {1, 2}},
        {"stopped coming back, one complete", {{M, M, 3, 4}, {1, 2, 3, 4}}, false, {4}, {1}},
        {"first and last stopped", {{M, M, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {M, M, M, 4}}, false, {4, 4}, {1, 2}},
        {"one way, stopped first", {{M, M}, {M, M, M, M}, {M, M, M, M}}, true, {4, 4}, {1, 2}},
        {"no complete cycle", {{M, M, 3, 4}}, false, {2}, {0}},
        {"two stopped, none complete", {{M, M}, {M, 2, 3, 4}}, false, {3}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TCykl cycles = Cycles(c.backward);
        // Unlike PreparePositioningCyclesForReport, which changes the cycles it is given, this
        // returns a copy together with the source index of each cycle.
        const TReportCycleCopy copy = PositioningCyclesForReport(cycles, 0, c.forwardOnly);
        EXPECT_EQ(Lengths(copy.Cycles), c.lengths);
        EXPECT_EQ(Lengths(copy.Cycles, &TCyklItem::Punkt_Y), c.lengths);
        EXPECT_EQ(copy.Source, c.source);
        EXPECT_EQ(static_cast<size_t>(cycles.Count()), c.backward.size());  // the run keeps every cycle
    }
}

// Under methods 1 to 3 the last cycle may end one point earlier than the others. The earlier
// cycles are then cut to its three usable points, so that every target has a reading from every
// cycle, and no cycle is left out.
TEST(PreparePositioningCycles, PilgrimStepRunTrimsTheExtraPointOfEarlierCycles) {
    constexpr double M = kNoValue;
    for (uint8_t method : {1, 2, 3}) {
        TCykl cycles = Cycles({{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, M}});
        PreparePositioningCyclesForReport(cycles, method, false);
        EXPECT_EQ(Lengths(cycles), (std::vector<int>{3, 3, 3})) << int(method);
        EXPECT_EQ(Lengths(cycles, &TCyklItem::Punkt_X), (std::vector<int>{3, 3, 3}));
        EXPECT_EQ(Lengths(cycles, &TCyklItem::Punkt_Y), (std::vector<int>{3, 3, 3}));
        // The cut is made at the end: the last point kept is still the one at position 2.
        EXPECT_EQ(cycles[0].Punkt[2].Dystans, 2);
    }
    // A run of one axis whose side lists stay empty.
    TCykl cycles = Cycles({{1, 2, M}, {1, 2}});
    // Both lists are cleared in one loop body. Cutting the main list to two points must cope with
    // side lists that have no point to give up.
    for (TCyklItem& c : cycles) c.Punkt_X.Clear(), c.Punkt_Y.Clear();
    PreparePositioningCyclesForReport(cycles, 1, false);
    EXPECT_EQ(Lengths(cycles), (std::vector<int>{2, 2}));
    EXPECT_EQ(Lengths(cycles, &TCyklItem::Punkt_X), (std::vector<int>{0, 0}));
}

// Cycles no pilgrim-step pass leaves (a linear run stopped on its way back or
// going forward, an earlier cycle shorter than the last) are never cut by
// index under a pilgrim-step method: they are taken as a linear run's, so
// that every reading stays at its target.
TEST(PreparePositioningCycles, APilgrimStepMethodNeverCountsAReadingAtAnotherTarget) {
    constexpr double M = kNoValue;
    struct Case {
        const char* name;
        std::vector<std::vector<double>> backward;
        std::vector<int> lengths, source;
    };
    // The last case is a real pilgrim-step stop and is trimmed to three points with all cycles
    // kept. The others would mix targets if cut by index: in {M, M, M, 4, 5} the two usable
    // readings belong to targets 3 and 4, so that cycle is left out instead.
    const Case cases[] = {
        {"stopped on its way back", {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {M, M, M, 4, 5}}, {5, 5}, {0, 1}},
        {"stopped going forward", {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {M, M, M}}, {5, 5}, {0, 1}},
        {"an earlier cycle shorter", {{1, 2, M}, {1, 2, 3, 4}}, {4}, {1}},
        {"a pass stopped part way", {{1, 2, 3, 4}, {1, 2, 3, M}, {1, 2, 3}}, {3, 3, 3}, {0, 1, 2}},
    };
    for (const Case& c : cases)
        for (uint8_t method : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << c.name << ", method " << int(method));
            const TReportCycleCopy copy = PositioningCyclesForReport(Cycles(c.backward), method, false);
            EXPECT_EQ(Lengths(copy.Cycles), c.lengths);
            EXPECT_EQ(Lengths(copy.Cycles, &TCyklItem::Punkt_Y), c.lengths);
            EXPECT_EQ(copy.Source, c.source);
            // Every point at its own target: the same as in the run.
            for (size_t k = 0; k < copy.Source.size(); ++k)
                for (int j = 0; j < copy.Cycles[static_cast<int>(k)].Punkt.Count(); ++j)
                    EXPECT_EQ(copy.Cycles[static_cast<int>(k)].Punkt[j].Dystans, j);
        }
}

// If the empty cycle set the common length under methods 1 to 3, the measured cycles would be cut
// down to nothing.
TEST(PreparePositioningCycles, AnEmptyLastCycleIsLeftOutByEveryMethod) {
    // Stopped right after the next cycle began: the measured cycles are
    // evaluated whole, whatever the method and direction.
    struct Case {
        uint8_t method;
        bool forwardOnly;
    };
    for (const Case c : {Case{0, false}, Case{0, true}, Case{1, false}, Case{2, false}, Case{3, false}}) {
        SCOPED_TRACE(testing::Message() << "method " << int(c.method) << (c.forwardOnly ? ", one way" : ""));
        TCykl cycles = Cycles({{1, 2, 3, 4}, {1, 2, 3, 4}, {}});
        const TReportCycleCopy copy = PositioningCyclesForReport(cycles, c.method, c.forwardOnly);
        EXPECT_EQ(Lengths(copy.Cycles), (std::vector<int>{4, 4}));
        EXPECT_EQ(Lengths(copy.Cycles, &TCyklItem::Punkt_X), (std::vector<int>{4, 4}));
        EXPECT_EQ(copy.Source, (std::vector<int>{0, 1}));
        EXPECT_EQ(copy.Cycles[0].Punkt[0].Dystans, 0);
        // The copy leaves the empty cycle out, but the run passed in still has three cycles.
        EXPECT_EQ(Lengths(cycles), (std::vector<int>{4, 4, 0}));  // the run keeps its cycles
    }
}

// In this table a run can be evaluated when it has two cycles and at least five points in the
// first. {5, 0} passes although its second cycle is empty, while {5}, {4, 4}, {0, 5} and {3, 5, 0}
// do not. One point in one cycle is enough to count as data.
TEST(PositioningAmountOfData, HasDataAndCanEvaluate) {
    struct Case {
        std::vector<int> lengths;
        bool has, can;
    };
    // A run whose last cycle is still empty (the next cycle begun, then
    // Stop) holds the points of the earlier ones.
    const Case cases[] = {{{}, false, false},      {{5}, true, false},   {{5, 5}, true, true},
                          {{4, 4}, true, false},   {{5, 0}, true, true}, {{0, 5}, true, false},
                          {{6, 6, 6}, true, true}, {{0}, false, false},  {{0, 0}, false, false},
                          {{3, 5, 0}, true, false}};
    for (const Case& c : cases) {
        TCykl cycles;
        for (int n : c.lengths) {
            TCyklItem& item = cycles.Add();
            // The points stay at their default values, since only their number matters here.
            for (int i = 0; i < n; ++i) item.Punkt.Add();
        }
        EXPECT_EQ(PositioningHasData(cycles), c.has) << c.lengths.size();
        EXPECT_EQ(PositioningCanEvaluate(cycles), c.can) << c.lengths.size();
    }
}

TEST(ReportSeries, FlagsPerStandardAndAxis) {
    const TReportSeriesSet bidirectional{false, false, false, false, true, true, false, false};
    const TReportSeriesSet bands{true, true, true, true, false, false, false, true};
    const TReportSeriesSet vdi{false, false, false, false, false, false, true, false};
    const TReportSeriesSet means{true, false, true, false, false, false, false, false};
    // The order is that of the standard numbers, so a standard inserted in the middle shifts this
    // table.
    const TReportSeriesSet expected[10] = {bidirectional, bands, vdi, bands, bands, means, bands, bands, bands, bands};
    for (int i = 0; i < 10; ++i) {
        TMainFields f;
        // Every flag is on beforehand, so the call has to switch off the series a standard does
        // not use as well as switch on the others.
        f.ReportSeries[0] = {true, true, true, true, true, true, true, true};
        SetReportSeriesForStandard(f, static_cast<TPositioningNorm>(i));
        EXPECT_EQ(f.ReportSeries[0], expected[i]) << i;
        // The main axis call must leave the second axis alone; its set is still the default one
        // until its own call.
        EXPECT_EQ(f.ReportSeries[1], TReportSeriesSet{});
        SetReportSeriesForStandardY(f, static_cast<TPositioningNorm>(i));
        EXPECT_EQ(f.ReportSeries[1], expected[i]) << i;
        SetReportSeriesForStandardZ(f, static_cast<TPositioningNorm>(i));
        EXPECT_EQ(f.ReportSeries[2], expected[i]) << i;
    }
    TMainFields f;
    // A known choice is set first, so the loop can show that numbers outside the range leave it
    // unchanged and do not clear it.
    SetReportSeriesForStandard(f, pnVDI3441);
    for (int i : {10, 255}) {
        SetReportSeriesForStandard(f, static_cast<TPositioningNorm>(i));
        EXPECT_EQ(f.ReportSeries[0], vdi) << i;
    }
}

// ---- the figures against an independent implementation -----------------------------

std::string OraclePath() { return std::string(QMX_TEST_DIR) + "/iso230_oracle.py"; }

// Checks the Python script on its own examples, so a failure here points at the script or the
// interpreter and not at the C++ figures. Error output is merged into the text, so a stray warning
// also breaks the exact comparison.
TEST(PositioningFiguresOracle, SelfTestOnWorkedExamples) {
    const auto r = test::RunCommand(std::string(QMX_PYTHON) + " '" + OraclePath() + "' --selftest 2>&1");
    EXPECT_EQ(r.ExitCode, 0) << r.Out;
    EXPECT_EQ(r.Out, "selftest ok\n");
}

TEST(PositioningFiguresOracle, OurFiguresAgreeAtCoverageFactorThree) {
    // 11 targets, 5 cycles: a pitch error, a reversal, and noise from a fixed
    // generator (values in µm).
    std::mt19937 gen(20240607);
    // The generator's numbers are reduced by hand to a range of -1.5 to 1.5 µm. The sequence of
    // mt19937 is laid down by the C++ standard, while the library's distributions may differ
    // between implementations, so the run is the same everywhere.
    auto noise = [&] { return (static_cast<double>(gen() % 20001) - 10000) / 10000.0 * 1.5; };
    std::vector<std::vector<double>> fwd(5), bwd(5);
    for (int c = 0; c < 5; ++c)
        for (int j = 0; j < 11; ++j) {
            // A curved error that rises to 3.2 µm at target 8 and falls to 3.0 at target 10. The
            // backward offset below goes from -2.5 to -1.5 µm, so the reversal differs from target
            // to target.
            const double pitch = 0.8 * j - 0.05 * j * j;
            fwd[static_cast<size_t>(c)].push_back(pitch + noise());
            bwd[static_cast<size_t>(c)].push_back(pitch - 2.5 + 0.1 * j + noise());
        }
    TPositioningRun d;
    MakeRun(d, fwd, bwd, 50);

    TTempFolder tmp;
    const std::string file = tmp.Path() + "run.json";
    {
        // The stream lives in a block of its own: leaving the block closes the file, so all of it
        // is on disk before the script reads it.
        std::ofstream out(file);
        // Seventeen significant digits bring a double back exactly. With the default of six the
        // script would work on other readings and the agreement to 1e-12 would be lost.
        out.precision(17);
        // Writes one direction as an array of cycles, each an array of readings in mm. The comma
        // goes in front of every element but the first, as JSON allows none at the end.
        auto write = [&](const char* name, const TCykl& cycles, bool forward) {
            out << '"' << name << "\": [";
            for (int c = 0; c < cycles.Count(); ++c) {
                out << (c ? ", [" : "[");
                for (int j = 0; j < cycles[c].Punkt.Count(); ++j)
                    out << (j ? ", " : "") << (forward ? cycles[c].Punkt[j].Xa : cycles[c].Punkt[j].Xr);
                out << "]";
            }
            out << "]";
        };
        out << "{";
        write("forward", d.CurrentCycles, true);
        out << ", ";
        write("backward", d.CurrentCycles, false);
        out << "}\n";
    }
    // The coverage factor is passed explicitly, since the figures on this side use three sigma.
    const auto r = test::RunCommand(std::string(QMX_PYTHON) + " '" + OraclePath() + "' '" + file + "' --k 3");
    ASSERT_EQ(r.ExitCode, 0) << r.Out;
    std::map<std::string, double> o;
    std::istringstream lines(r.Out);
    std::string name;
    double value;
    while (lines >> name >> value) o[name] = value;
    // The number of figures is checked because the reading loop simply stops at the first text it
    // cannot parse, and a shortened list would otherwise go unnoticed.
    ASSERT_EQ(o.size(), 21u) << r.Out;

    // The means and sigmas come from MakeStatistics in this file, so the comparison covers the
    // functions that turn them into figures, not the statistics of the run itself.
    const auto acc = ComputeAccuracyFigures(d.MeanPoints, d.SigmaPoints);
    const auto dev = ComputePositionDeviationFigures(d.MeanPoints);
    const auto rep = ComputeRepeatabilityFigures(d.MeanPoints, d.SigmaPoints);
    const auto rev = ComputeMeanAndMaxReversal(d.MeanPoints);
    const double spread = ComputeMaxPointSpread(d.CurrentCycles);
    // All 21 names of the script are listed. Some share a value: M and Pa are both the mean span,
    // and B and U are both the greatest reversal.
    const std::pair<const char*, double> ours[] = {
        {"A_fwd", acc.AccuracyForward},
        {"A_bwd", acc.AccuracyBackward},
        {"A", acc.AccuracyBidirectional},
        {"A_pooled", acc.AccuracyPooled},
        {"R_fwd", rep.RepeatabilityForward},
        {"R_bwd", rep.RepeatabilityBackward},
        {"R", rep.RepeatabilityBidirectional},
        {"R_pooled", rep.RepeatabilityPooled},
        {"E_fwd", dev.DeviationForward},
        {"E_bwd", dev.DeviationBackward},
        {"E", dev.DeviationBidirectional},
        {"M", acc.MeanSpan},
        {"B", rev.ReversalMax},
        {"B_mean", rev.ReversalMean},
        {"spread", spread},
        {"Pa", acc.MeanSpan},
        {"Ps_max", rep.ScatterMax},
        {"Ps_mean", rep.ScatterMean},
        {"U", rev.ReversalMax},
        {"PsU", rep.ScatterPlusReversalMax},
        {"P", acc.PositionalUncertainty},
    };
    for (const auto& [key, v] : ours) {
        // Asserted before the lookup, because the index operator of a map would quietly create a
        // missing figure with the value 0.
        ASSERT_TRUE(o.count(key)) << key;
        EXPECT_NEAR(v, o[key], 1e-12) << key;
    }
    // Not a degenerate run: the figures differ from one another.
    EXPECT_GT(acc.AccuracyBidirectional, acc.AccuracyForward);
    // If one direction alone decided the result, a mix-up of the forward and the bidirectional
    // figure could not be noticed.
    EXPECT_GT(rep.RepeatabilityBidirectional, rep.RepeatabilityForward);
}

}  // namespace
}  // namespace qmx
