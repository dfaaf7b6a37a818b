// Permissible values read from the machine tables by the evaluation: look-up
// by name with the name bound as a parameter, NULL as 0, and the results rows
// of every standard judged against a machine stored in the database.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "config/machine_limits.h"
#include "config/machine_tables.h"
#include "core/main_state.h"
#include "evaluation/standards_evaluation.h"
#include "platform/rtl/files.h"

namespace qmx {

void PrintTo(const TResultLine& line, std::ostream* os) {
    *os << '"' << line.Text << '"' << (line.Exceeded ? " !" : "");
}

namespace {

class MachineLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dm_.Open()) << dm_.LastError();
        // Main table: a lathe with some limits, a name made to look like SQL,
        // and a mill with every ISO-layout limit; the side tables hold the
        // mill with other values.
        AddMachine(0, "Lathe", {{"Iso_dok_p", 12.0}, {"Vdi_ps+u", 3.5}, {"Bsi_ru-", 4.0}});
        AddMachine(0, "x' OR '1'='1", {{"Iso_dok_p", 99.0}});
        std::map<std::string, double> mill;
        for (const TFieldDef& f : MachineTableFields())
            if (f.DataType == TFieldType::ftFloat) mill[f.Name] = 10.0;
        mill["Ntba_pow_p"] = 5.0;  // half the repeatability figure lies below it
        mill["Iso_lzs"] = 0.0;  // no limit
        AddMachine(0, "Mill", mill);
        AddMachine(1, "Mill", {{"Iso_dok_p", 20.0}});
        AddMachine(2, "Mill", {{"Iso_dok_p", 30.0}});
    }
    void AddMachine(int table, const std::string& name, const std::map<std::string, double>& values) {
        TTable& t = dm_.Table(table);
        t.Append();
        t.FieldByName(kMachineNameField).SetAsString(name);
        for (const auto& [field, v] : values) t.FieldByName(field).SetAsFloat(v);
        t.Post();
    }
    TTempFolder tmp_;
    TDaneMaszynaDataModule dm_{tmp_.Path() + kMachineDatabaseFile, tmp_.Path()};
    TMachineTablesLimits limits_{dm_};
};

TEST_F(MachineLimitsTest, LookupByNameNullAsZeroAndNoMatchKeepsTheRecord) {
    ASSERT_TRUE(limits_.LocateMachine(0, "Lathe"));
    EXPECT_DOUBLE_EQ(limits_.Limit(0, "Iso_dok_p"), 12.0);
    EXPECT_DOUBLE_EQ(limits_.Limit(0, "Vdi_ps+u"), 3.5);
    EXPECT_DOUBLE_EQ(limits_.Limit(0, "Bsi_ru-"), 4.0);
    EXPECT_DOUBLE_EQ(limits_.Limit(0, "Ntba_dok_p"), 0.0);  // NULL
    EXPECT_DOUBLE_EQ(limits_.Limit(0, "No_such_field"), 0.0);
    EXPECT_DOUBLE_EQ(limits_.Limit(0, kMachineNameField), 0.0);
    // Names are compared exactly; a quote does not change the query.
    EXPECT_FALSE(limits_.LocateMachine(0, "lathe"));
    EXPECT_FALSE(limits_.LocateMachine(0, "x' OR '1'='2"));
    EXPECT_DOUBLE_EQ(limits_.Limit(0, "Iso_dok_p"), 12.0);  // still the lathe
    ASSERT_TRUE(limits_.LocateMachine(0, "x' OR '1'='1"));
    EXPECT_DOUBLE_EQ(limits_.Limit(0, "Iso_dok_p"), 99.0);
    // Each axis has its own table and record.
    ASSERT_TRUE(limits_.LocateMachine(1, "Mill"));
    EXPECT_DOUBLE_EQ(limits_.Limit(1, "Iso_dok_p"), 20.0);
    EXPECT_FALSE(limits_.LocateMachine(1, "Lathe"));
    EXPECT_FALSE(limits_.LocateMachine(3, "Mill"));
    EXPECT_DOUBLE_EQ(limits_.Limit(-1, "Iso_dok_p"), 0.0);
    // Closed tables: nothing found, limits 0.
    dm_.Close();
    EXPECT_FALSE(limits_.LocateMachine(0, "Mill"));
    EXPECT_DOUBLE_EQ(limits_.Limit(0, "Iso_dok_p"), 0.0);
}

// Two cycles of five points (µm): forward 0 2 4 1 -1 / 2 2 6 3 -1, backward
// -2 1 3 0 -3 / -2 3 3 2 -1; the mean and sigma lists made by hand
// (r = √2; pooled sigmas √(11/3), √(2/3), √2, √(5/3), 1).
void MakeRun(TPositioningRun& d) {
    const double fwd[2][5] = {{0, 2, 4, 1, -1}, {2, 2, 6, 3, -1}};
    const double bwd[2][5] = {{-2, 1, 3, 0, -3}, {-2, 3, 3, 2, -1}};
    for (int c = 0; c < 2; ++c) {
        TCyklItem& cycle = d.CurrentCycles.Add();
        for (int j = 0; j < 5; ++j) {
            const TPunktItem p{100.0 * j, fwd[c][j] / 1000, bwd[c][j] / 1000};
            cycle.Punkt.Add() = p;
            cycle.Punkt_X.Add() = p;
            cycle.Punkt_Y.Add() = p;
        }
    }
    const double r = std::sqrt(2.0);
    const double mf[5] = {1, 2, 5, 2, -1}, mb[5] = {-2, 2, 3, 1, -2};
    const double sf[5] = {r, 0, r, r, 0}, sb[5] = {0, r, 0, r, r};
    const double sp[5] = {std::sqrt(11.0 / 3), std::sqrt(2.0 / 3), r, std::sqrt(5.0 / 3), 1};
    for (TPunkt* m : {&d.MeanPoints, &d.MeanPointsX, &d.MeanPointsY})
        for (int j = 0; j < 5; ++j) m->Add() = {100.0 * j, mf[j] / 1000, mb[j] / 1000};
    for (TPunkt* s : {&d.SigmaPoints, &d.SigmaPointsX, &d.SigmaPointsY})
        for (int j = 0; j < 5; ++j) s->Add() = {sp[j] / 1000, sf[j] / 1000, sb[j] / 1000};
}

TEST_F(MachineLimitsTest, RowsOfEveryStandardAgainstAStoredMachine) {
    TPositioningRun data;
    MakeRun(data);
    TEvaluationEnvironment env;
    env.Limits = &limits_;
    env.MachineNames = {"Mill", "Mill", "Mill"};
    env.Units.ExtendedPrecision = true;
    env.Format.DecimalSeparator = '.';
    // Per standard: the value and limit columns and the flags of its rows.
    struct Expected {
        std::vector<std::string> cells;
        std::vector<bool> flags;
    };
    const std::map<int, Expected> expected = {
        {pnNMTBA,
         {{"12.485|10.000", "12.485|10.000", "14.487|10.000", "4.243|5.000", "4.243|10.000", "5.745|10.000",
           "1.400|10.000", "3.000|10.000"},
          {true, true, true, false, false, false, false, false}}},
        {pnISO230_2,
         {{"12.485|10.000", "12.485|10.000", "15.485|10.000", "8.485|10.000", "8.485|10.000", "9.485|10.000",
           "1.400|--", "3.000|10.000", "6.000|10.000", "5.000|10.000", "7.000|10.000"},
          {true, true, true, false, false, false, false, false, false, false, false}}},
        {pnVDI3441,
         {{"12.485|10.000", "12.485|10.000", "5.500|10.000", "11.243|10.000", "8.485|10.000", "8.485|10.000",
           "8.485|10.000", "5.091|10.000", "9.485|10.000", "1.400|10.000", "3.000|10.000"},
          {true, true, false, true, false, false, false, false, false, false, false}}},
        {pnBSI4656,
         {{"12.485|10.000", "12.485|10.000", "15.485|10.000", "5.500|10.000", "8.485|10.000", "8.485|10.000",
           "9.485|10.000", "1.400|10.000", "3.000|10.000"},
          {true, true, true, false, false, false, false, false, false}}},
        {pnPN81, {{"15.485|10.000", "9.485|10.000", "3.000|10.000"}, {true, false, false}}},
        {pnJIS6330, {{"6.000|10.000", "5.000|10.000", "1.000|10.000", "3.000|10.000"}, {false, false, false, false}}},
    };
    auto rows = [&](int standard) {
        TResultLines list;
        OcenaWgNormy(env, data, list, standard, 0);
        Expected got;
        for (const TResultLine& l : list.Lines) {
            const size_t bar = l.Text.find('|');
            if (bar == std::string::npos || l.Text.find(":|") != std::string::npos) {
                EXPECT_FALSE(l.Exceeded) << l.Text;  // headers and empty lines carry no flag
                continue;
            }
            got.cells.push_back(l.Text.substr(bar + 1));
            got.flags.push_back(l.Exceeded);
        }
        return got;
    };
    for (const auto& [standard, e] : expected) {
        const Expected got = rows(standard);
        EXPECT_EQ(got.cells, e.cells) << standard;
        EXPECT_EQ(got.flags, e.flags) << standard;
    }
    // The other standards of the ISO layout read fields of their own prefix
    // (all 10 µm here, so the mean reversal has a limit).
    Expected iso = expected.at(pnISO230_2);
    iso.cells[6] = "1.400|10.000";
    for (int standard : {pnJIS6192, pnASMEB554, pnGB1721}) {
        const Expected got = rows(standard);
        EXPECT_EQ(got.cells, iso.cells) << standard;
        EXPECT_EQ(got.flags, iso.flags) << standard;
    }
    const Expected corvanel = rows(pnCorvanel);
    EXPECT_EQ(corvanel.cells, expected.at(pnISO230_2).cells);

    // Side axes: the mill of their own tables (only Iso_dok_p filled).
    for (int axis : {1, 2}) {
        TResultLines list;
        int standard = pnISO230_2;
        OcenaWgNormy(env, data, list, standard, axis);
        ASSERT_GE(list.Lines.size(), 3u);
        EXPECT_EQ(list.Lines[1],
                  (TResultLine{"InfoWPrzod|12.485|" + std::string(axis == 1 ? "20.000" : "30.000"), false}));
        EXPECT_EQ(list.Lines[2], (TResultLine{"InfoWTyl|12.485|--", false}));
    }
    // Machine list disabled: every axis reads the main table where it stands.
    ASSERT_TRUE(limits_.LocateMachine(0, "Lathe"));
    env.MachineChoiceEnabled = false;
    for (int axis : {0, 1, 2}) {
        TResultLines list;
        int standard = pnISO230_2;
        OcenaWgNormy(env, data, list, standard, axis);
        EXPECT_EQ(list.Lines[1], (TResultLine{"InfoWPrzod|12.485|12.000", true})) << axis;
    }
}

}  // namespace
}  // namespace qmx
