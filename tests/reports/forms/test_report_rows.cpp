// The row logic of the report forms, case by case: the framed listing's
// boxes, rules, pages and progress worked out from the page box rule (35
// rows a box, a tall first row with the top rule, the bottom rule on the
// box's last row), and the point table's cycles, headers, axes and texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/main_pages.h"
#include "reports/forms/report_context.h"
#include "reports/forms/report_rows.h"

namespace qmx::test {
namespace {

// ---- framed listing --------------------------------------------------------------------------

struct TPrintedRow {
    int Line;
    bool Top, Bottom;
    int Height, LabelTop;
};

struct TListingRun {
    std::vector<std::vector<TPrintedRow>> Pages{{}};
    int LastProgress = -1;
};

// Drives the cursor as the report engine does: one call per detail band
// until it says no more.
TListingRun RunListing(int lines) {
    TListingCursor cursor;
    TListingRun run;
    for (int guard = 0; guard < 10000; ++guard) {
        const TListingRow r = cursor.Next(lines);
        if (r.Progress >= 0) run.LastProgress = r.Progress;
        if (!r.More) break;
        if (r.NewPage) run.Pages.emplace_back();
        run.Pages.back().push_back({r.Line, r.TopRule, r.BottomRule, r.BandHeight, r.LabelTop});
    }
    return run;
}

TEST(ListingCursor, BoxesOf35RowsWithBothRulesOnEveryPage) {
    // Both listings (compensation table and route program) use this cursor;
    // a page whose only row is the last line closes its box too.
    {
        for (int lines : {0, 1, 34, 35, 36, 69, 70, 71}) {
            SCOPED_TRACE(std::to_string(lines) + " lines");
            const TListingRun run = RunListing(lines);
            const int pages = std::max(1, (lines + 34) / 35);
            ASSERT_EQ(static_cast<int>(run.Pages.size()), pages);
            int next = 0;
            for (int p = 0; p < pages; ++p) {
                const auto& rows = run.Pages[p];
                ASSERT_EQ(static_cast<int>(rows.size()), std::min(35, lines - 35 * p));
                for (size_t i = 0; i < rows.size(); ++i) {
                    SCOPED_TRACE("page " + std::to_string(p + 1) + " row " + std::to_string(i));
                    EXPECT_EQ(rows[i].Line, next++);
                    const bool first = i == 0, last = i + 1 == rows.size();
                    EXPECT_EQ(rows[i].Top, first);
                    EXPECT_EQ(rows[i].Bottom, last);
                    EXPECT_EQ(rows[i].Height, first ? 51 : 26);
                    EXPECT_EQ(rows[i].LabelTop, first ? 25 : 0);
                }
            }
            EXPECT_EQ(next, lines);
            EXPECT_EQ(run.LastProgress, lines > 0 ? 100 : -1);
        }
    }
}

TEST(ListingCursor, ProgressCountsLinesHandedOut) {
    TListingCursor cursor;
    EXPECT_EQ(cursor.Next(3).Progress, 33);
    EXPECT_EQ(cursor.Next(3).Progress, 66);
    EXPECT_EQ(cursor.Next(3).Progress, 100);
    EXPECT_FALSE(cursor.Next(3).More);
}

// ---- point tables ---------------------------------------------------------------------------

TPunktItem P(double d, double xa, double xr) {
    TPunktItem p;
    p.Dystans = d;
    p.Xa = xa;
    p.Xr = xr;
    return p;
}

// Cycles of the given point counts; point j of cycle c: Dystans 10 j, Xa c, Xr -c
// (side axes: Xa 100 + c and 200 + c).
TCykl Cycles(std::vector<int> counts) {
    TCykl cykl;
    for (size_t c = 0; c < counts.size(); ++c) {
        TCyklItem& item = cykl.Add();
        for (int j = 0; j < counts[c]; ++j) {
            item.Punkt.Add() = P(10.0 * j, c, -double(c));
            item.Punkt_X.Add() = P(10.0 * j, 100 + c, 0);
            item.Punkt_Y.Add() = P(10.0 * j, 200 + c, 0);
        }
    }
    return cykl;
}

struct TTableLine {
    bool Header;
    int HeaderValue, Cycle, Point;
    double Xa;
    bool operator==(const TTableLine&) const = default;
};
std::ostream& operator<<(std::ostream& os, const TTableLine& l) {
    return os << (l.Header ? "H" : "-") << l.HeaderValue << " c" << l.Cycle << " p" << l.Point << " xa" << l.Xa;
}

std::vector<TTableLine> RunTable(const TTableSource& source, int* lastProgress = nullptr) {
    TTableCursor cursor(source);
    std::vector<TTableLine> lines;
    for (int guard = 0; guard < 10000; ++guard) {
        const TTableRow r = cursor.Next();
        if (lastProgress) *lastProgress = r.Progress;
        if (!r.More) break;
        lines.push_back({r.HeaderDue, r.HeaderDue ? r.HeaderValue : -1, r.Cycle, r.Point, r.Values.Xa});
    }
    return lines;
}

TEST(TableCursor, CyclesPointsHeadersAndAxes) {
    const TCykl three = Cycles({3, 0, 2});
    const TCykl reportShort = Cycles({3});
    struct TCase {
        const char* Name;
        TTableSource Source;
        std::vector<TTableLine> Expected;
    };
    auto src = [&](int axis, int first, bool fromOne, const TCykl* report) {
        TTableSource s;
        s.Cycles = &three;
        s.ReportCycles = report;
        s.Axis = axis;
        s.FirstCycle = first;
        s.CountCyclesFromOne = fromOne;
        return s;
    };
    const std::vector<TCase> cases = {
        {"empty second cycle, headed 0 and 2",
         src(1, 0, false, nullptr),
         {{true, 0, 0, 0, 0}, {false, -1, 0, 1, 0}, {false, -1, 0, 2, 0}, {true, 2, 2, 0, 2}, {false, -1, 2, 1, 2}}},
        {"flatness family from the selected cycle, counted from 1",
         src(1, 2, true, nullptr),
         {{true, 3, 2, 0, 2}, {false, -1, 2, 1, 2}}},
        {"axis 2 from the report cycles",
         src(2, 0, false, &three),
         {{true, 0, 0, 0, 100},
          {false, -1, 0, 1, 100},
          {false, -1, 0, 2, 100},
          {true, 2, 2, 0, 102},
          {false, -1, 2, 1, 102}}},
        {"axis 3 from the report cycles",
         src(3, 0, false, &three),
         {{true, 0, 0, 0, 200},
          {false, -1, 0, 1, 200},
          {false, -1, 0, 2, 200},
          {true, 2, 2, 0, 202},
          {false, -1, 2, 1, 202}}},
        // Missing lists count as empty: nothing is read past an end.
        {"selected cycle past the end", src(1, 7, true, nullptr), {}},
        {"no report cycles", src(2, 0, false, nullptr), {}},
        {"report cycles shorter",
         src(2, 0, false, &reportShort),
         {{true, 0, 0, 0, 100}, {false, -1, 0, 1, 100}, {false, -1, 0, 2, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TTableLine> got;
        EXPECT_NO_THROW(got = RunTable(c.Source));
        EXPECT_EQ(got, c.Expected);
    }
    TTableSource none;
    EXPECT_TRUE(RunTable(none).empty());
}

TEST(TableCursor, SourcesFollowTheContext) {
    TCykl current = Cycles({2, 2});
    TCykl straight = Cycles({5, 5});
    int mode = 7, flatness = 3;
    TReportServices services;
    services.CurrentCycles = [&] { return &current; };
    services.StraightnessCycles = [&] { return &straight; };
    services.ProgramMode = [&] { return mode; };
    services.FlatnessPageMode = [&] { return flatness; };
    services.StraightnessSelectedCycle = [] { return 1; };
    TReportContext context(services);
    // Straightness: two cycles of five points, ten rows 0..4 twice, no headers.
    const auto rows = RunTable(StraightnessTableSource(context));
    ASSERT_EQ(rows.size(), 10u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_FALSE(rows[i].Header);
        EXPECT_EQ(rows[i].Point, static_cast<int>(i % 5));
    }
    // Mode 3 of the flatness page: from cycle 0, headed from 0.
    EXPECT_EQ(RunTable(PointTableSource(context)).front(), (TTableLine{true, 0, 0, 0, 0}));
    flatness = 1;  // parallelism: from the selected cycle, lines from 1
    EXPECT_EQ(RunTable(PointTableSource(context)).front(), (TTableLine{true, 2, 1, 0, 1}));
    mode = 10;  // the flatness page itself starts at 0
    EXPECT_EQ(RunTable(PointTableSource(context)).front(), (TTableLine{true, 1, 0, 0, 0}));
}

// The positioning table's print lists a backward value only when the run
// measured it: a one-way run's prepared cycles hold 0 there, printed "--";
// the context says which, and says measured when nobody tells it.
TEST(TableCursor, BackwardValuesPrintOnlyWhereMeasured) {
    TCykl current;
    for (double xa : {0.0012, -0.0007}) current.Add().Punkt.Add() = {0, xa, 0};  // backward 0, as a one-way copy holds
    for (const std::optional<bool> measured : {std::optional<bool>(), std::optional<bool>(true), std::optional<bool>(false)}) {
        SCOPED_TRACE(measured ? (*measured ? "measured" : "not measured") : "unset");
        TReportServices services;
        services.CurrentCycles = [&] { return &current; };
        if (measured) services.BackwardMeasured = [m = *measured] { return m; };
        TReportContext context(services);
        TTableCursor cursor(PointTableSource(context));
        const bool shown = measured.value_or(true);
        TFormatSettings fs = LocaleFormatSettings();
        fs.DecimalSeparator = '.';
        for (const char* forward : {"1.2", "-0.7"}) {
            const TTableRow row = cursor.Next();
            ASSERT_TRUE(row.More);
            const TTableRowText text = FormatTableRow(row, TUnitSettings{}, fs);
            EXPECT_EQ(text.Forward, forward);
            EXPECT_EQ(text.Backward, shown ? "0.0" : "--");
        }
    }
}

// The flatness family's straightness table: on the hub every line it
// evaluated, headed by its number from 1; on a line's pages only the line
// they show, as its table page lists it.
TEST(TableCursor, TheFlatnessFamilysDeviationTableListsItsLines) {
    TCykl straight = Cycles({2, 0, 3});
    int mode = pgFlatness, flatness = 0, selected = 2;
    TReportServices services;
    services.StraightnessCycles = [&] { return &straight; };
    services.ProgramMode = [&] { return mode; };
    services.FlatnessPageMode = [&] { return flatness; };
    services.StraightnessSelectedCycle = [&] { return selected; };
    TReportContext context(services);
    struct TCase {
        const char* Name;
        int Mode, Flatness, Selected;
        std::vector<TTableLine> Expected;
    };
    const std::vector<TCase> cases = {
        {"the map's hub: every line from 1, the empty one left out",
         pgFlatness,
         0,
         2,
         {{true, 1, 0, 0, 0}, {false, -1, 0, 1, 0}, {true, 3, 2, 0, 2}, {false, -1, 2, 1, 2}, {false, -1, 2, 2, 2}}},
        {"squareness, line 3's table page", pgStraightnessTable, 2, 2,
         {{true, 3, 2, 0, 2}, {false, -1, 2, 1, 2}, {false, -1, 2, 2, 2}}},
        {"parallelism, line 1 on its straightness page", pgStraightness, 1, 0,
         {{true, 1, 0, 0, 0}, {false, -1, 0, 1, 0}}},
        {"a line without points", pgStraightnessTable, 0, 1, {}},
        {"a straightness run: its rows run on", pgStraightness, 3, 2,
         {{false, -1, 0, 0, 0}, {false, -1, 0, 1, 0}, {false, -1, 2, 0, 2}, {false, -1, 2, 1, 2},
          {false, -1, 2, 2, 2}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        mode = c.Mode;
        flatness = c.Flatness;
        selected = c.Selected;
        EXPECT_EQ(RunTable(StraightnessTableSource(context)), c.Expected);
    }
    for (int page : {int(pgStraightness), int(pgStraightness3D), int(pgStraightnessTable), int(pgFlatness)})
        EXPECT_TRUE(ReportTableIsStraightness(page)) << page;
    for (int page : {int(pgPositioning), int(pgPositioningReport), int(pgPositioningTable), int(pgVelocity)})
        EXPECT_FALSE(ReportTableIsStraightness(page)) << page;
}

TEST(TableCursor, StraightnessProgressCountsItsOwnCycles) {
    TCykl current = Cycles({4});  // one positioning cycle
    TCykl straight = Cycles({2, 2, 2});
    TReportServices services;
    services.CurrentCycles = [&] { return &current; };
    services.StraightnessCycles = [&] { return &straight; };
    TReportContext context(services);
    TTableCursor cursor(StraightnessTableSource(context));
    int highest = 0;
    for (TTableRow r = cursor.Next(); r.More; r = cursor.Next()) highest = std::max(highest, r.Progress);
    EXPECT_EQ(highest, 2 * 100 / 3);
}

// ---- row texts -------------------------------------------------------------------------------

TEST(TableRowText, UnitsNoValueAndPitchYaw) {
    TFormatSettings fs = LocaleFormatSettings();
    fs.DecimalSeparator = '.';
    struct TCase {
        const char* Name;
        TUnitSettings Units;
        TPunktItem Values;
        TTableRowText Expected;
    };
    TUnitSettings mm;  // positions in mm, deviations in µm
    mm.ProgramMode = 3;
    TUnitSettings inch = mm;
    inch.DistanceUnit = 2;  // inch and mils
    TUnitSettings pitchUrad;
    pitchUrad.ProgramMode = 7;
    pitchUrad.StraightnessMethod = 3;
    pitchUrad.AngleUnit = 1;
    pitchUrad.ExtendedPrecision = true;  // one decimal of µrad and asec
    TUnitSettings pitchAsec = pitchUrad;
    pitchAsec.AngleUnit = 0;
    const std::vector<TCase> cases = {
        {"mm and micrometres", mm, P(100, 0.0012, -0.0034), {"4", "100.0000", "1.2", "-3.4"}},
        {"backward not measured", mm, P(100, 0.0012, kNoValue), {"4", "100.0000", "1.2", "--"}},
        {"inch and mils", inch, P(100, 0.0012, -0.0034), {"4", "3.937008", "0.05", "-0.13"}},
        // 1 arc second is 4.848 µrad; both deviations converted once. The
        // position is a place along the line, printed in its length unit.
        {"pitch and yaw in microradians", pitchUrad, P(100, 1.0, 2.0), {"4", "100.000000", "4.8", "9.7"}},
        {"pitch and yaw in arc seconds", pitchAsec, P(100, 1.0, 2.0), {"4", "100.000000", "1.0", "2.0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTableRow row;
        row.Point = 4;
        row.Values = c.Values;
        const TTableRowText t = FormatTableRow(row, c.Units, fs);
        EXPECT_EQ(t.Point, c.Expected.Point);
        EXPECT_EQ(t.Target, c.Expected.Target);
        EXPECT_EQ(t.Forward, c.Expected.Forward);
        EXPECT_EQ(t.Backward, c.Expected.Backward);
    }
}

// The straightness table's horizontal column: a deviation only the 3D
// optics measure. The other methods store 0 there, and the table reads "--"
// as the screen table does, not a measured-looking 0.0.
TEST(TableRowText, StraightnessHorizontalOnlyFrom3D) {
    TFormatSettings fs = LocaleFormatSettings();
    fs.DecimalSeparator = '.';
    struct TCase {
        const char* Name;
        int Method;
        double Xr;
        const char* Horizontal;
    };
    const std::vector<TCase> cases = {
        {"angular optics", 0, 0, "--"},    {"Wollaston optics", 1, 0, "--"},
        {"3D optics", 2, -0.0034, "-3.4"}, {"3D optics, not measured", 2, kNoValue, "--"},
        {"pitch and yaw", 3, 0, "--"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TUnitSettings units;
        units.ProgramMode = 9;
        units.StraightnessMethod = c.Method;
        TTableRow row;
        row.Point = 2;
        row.Values = P(200, 0.0012, c.Xr);
        const TTableRowText t = FormatStraightnessRow(row, units, fs);
        EXPECT_EQ(t.Point, "2");
        EXPECT_EQ(t.Target, "200.0000");
        EXPECT_EQ(t.Backward, c.Horizontal);
    }
}

}  // namespace
}  // namespace qmx::test
