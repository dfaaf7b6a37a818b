// The chart filled from datasets: labels grouped by date period and values
// summarised per label (against SQLite's own GROUP BY and Python's ISO
// weeks, on a table and on the in-memory dataset), label orders, null
// points, several value fields, the datasets watched (opened, closed,
// moved, re-read on the timer), the fill's clean-up on every path (Abort,
// errors, hourglass, repainting, bookmark, controls) and the chart on paper.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "charts/canvas/effects.h"
#include "charts/engine/chart.h"
#include "charts/engine/db_chart_p.h"
#include "charts/engine/series_types.h"
#include "platform/controls/forms.h"
#include "platform/graphics/printers.h"
#include "platform/rtl/files.h"
#include "test_util/gui_test_env.h"
#include "test_util/run_command.h"

namespace qmx::test {
namespace {

// Builds an application, a chart owned by it and an open in-memory dataset of five records for
// each test, then checks what the chart puts into its series. A test names the value, label and
// colour sources on an attached series and sets the data source; the chart then reads the records
// and adds points, which the test reads back. Canvas library, timer source and format settings are
// handed over by pointer and have to outlive the chart, so TearDown frees the application while
// they still exist. Later tests fill from SQLite tables, compare the groups with an external
// script's output, and print to a file.
struct DBChart : ::testing::Test {
    static void SetUpTestSuite() { EnsureGuiSession(); }
    TChartCanvasLibrary lib;
    // Time stands still until a test calls Advance, so timer tests run without waiting and can
    // stop one millisecond short of a tick.
    TManualTimerSource timers;
    std::unique_ptr<TApplication> app;
    TCustomDBChart* chart = nullptr;  // the application's
    TFormatSettings fs = TFormatSettings::Invariant();
    TMemDataSet sales;

    void SetUp() override {
        InstallChartEffects(lib);
        app = std::make_unique<TApplication>(nullptr, &timers);
        chart = new TCustomDBChart(app.get(), &lib);
        // The separator shows up in the expected month labels, such as Jan/26, so changing it here
        // breaks those expectations.
        fs.DateSeparator = '/';
        chart->FormatSettings = &fs;
        sales.SetFields({{"Stamp", TFieldType::ftDateTime, 0, false},
                         {"Amount", TFieldType::ftFloat, 0, false},
                         {"Name", TFieldType::ftString, 10, false},
                         {"Color", TFieldType::ftInteger, 0, false},
                         {"Qty", TFieldType::ftFloat, 0, false}});
        sales.Open();
        // January holds 10 and 20, February 30 and a null, March 50. The names repeat (b, a, c, b,
        // a), so grouping by name differs from grouping by month, and first-seen order differs
        // from sorted order.
        const std::vector<std::vector<TFieldValue>> rows = {
            {std::string("2026-01-05 10:00"), 10.0, std::string("b"), int64_t{255}, 1.0},
            {std::string("2026-01-20 11:30"), 20.0, std::string("a"), int64_t{65280}, 2.0},
            {std::string("2026-02-03 09:00"), 30.0, std::string("c"), int64_t{255}, 3.0},
            {std::string("2026-02-17 08:00"), std::monostate{}, std::string("b"), int64_t{0}, 4.0},
            {std::string("2026-03-01 12:00"), 50.0, std::string("a"), int64_t{16711680}, 5.0},
        };
        for (const auto& r : rows) sales.AppendRecord(r);
        // Appending moves the cursor, so it goes back to the first record. The data source test
        // relies on this when it expects 10 before any move.
        sales.First();
    }
    void TearDown() override {
        sales.Close();
        // Frees the chart before the fixture's members are destroyed. The chart points to fs,
        // which is declared after app and would otherwise be gone first.
        app.reset();
    }
    // A line series of the chart filled from source.
    TLineSeries& Series(const std::string& values, const std::string& labels, TComponent& source) {
        auto* s = new TLineSeries(chart);
        chart->AttachSeries(*s);
        s->YValues().SetValueSource(values);
        s->SetXLabelsSource(labels);
        // Set last on purpose: with a dataset attached, changing a value or label source refills
        // at once, so an earlier call would run fills with half the sources in place.
        s->SetDataSource(&source);
        return *s;
    }
    static std::vector<std::string> Labels(const TChartSeries& s) {
        std::vector<std::string> out;
        for (int i = 0; i < s.PointCount(); ++i) out.push_back(s.GetPointLabel(i));
        return out;
    }
    static std::vector<double> Values(const TChartValueList& list) {
        std::vector<double> out;
        for (int i = 0; i < list.Count(); ++i) out.push_back(list.GetValueAt(i));
        return out;
    }
};

TEST_F(DBChart, GroupsSummariesOrdersAndNullPoints) {
    struct Case {
        const char* name;
        // The text in other becomes the source of the X values; when it is empty, the X values are
        // the positions 0, 1, 2 and so on.
        std::string values, labels, other, color;
        std::vector<std::string> expectLabels;
        std::vector<double> expectY, expectX;
        std::vector<TColor> expectColors;  // empty: every point clDefault
    };
    // A null value is stored as 0 with the colour clNone, so the colour is what tells a null point
    // from a real zero.
    const TColor D = clDefault, N = clNone;
    // In the summaries a null counts as a record with value 0. February's mean is (30 + 0) / 2 =
    // 15, name b has count 2, and its low is min(10, 0) = 0. The mixed spelling of #avg# and
    // #Month# also checks that case does not matter in the prefixes.
    const std::vector<Case> cases = {
        {"month sums",
         "#SUM#Amount",
         "#MONTH#Stamp",
         "",
         "",
         {"Jan/26", "Feb/26", "Mar/26"},
         {30, 30, 50},
         {0, 1, 2},
         {}},
        {"month means, colours reset",
         "#avg#Amount",
         "#Month#Stamp",
         "",
         "",
         {"Jan/26", "Feb/26", "Mar/26"},
         {15, 15, 50},
         {0, 1, 2},
         {}},
        {"counts in first-seen order", "#COUNT#Amount", "Name", "", "", {"b", "a", "c"}, {2, 2, 1}, {0, 1, 2}, {}},
        {"sums sorted by label, descending",
         "#SUM#Amount",
         "#SORTDES#Name",
         "",
         "",
         {"c", "b", "a"},
         {30, 10, 70},
         {0, 1, 2},
         {}},
        {"highs sorted ascending",
         "#HIGH#Amount",
         "#SORTASC#Name",
         "",
         "",
         {"a", "b", "c"},
         {50, 10, 30},
         {0, 1, 2},
         {}},
        {"lows (a null reads 0)", "#LOW#Amount", "#SORTASC#Name", "", "", {"a", "b", "c"}, {20, 0, 30}, {0, 1, 2}, {}},
        {"a label order without a summary keeps the records' order",
         "Amount",
         "#SORTDES#Name",
         "",
         "",
         {"b", "a", "c", "b", "a"},
         {10, 20, 30, 0, 50},
         {0, 1, 2, 3, 4},
         {D, D, D, N, D}},
        {"a null value is a null point",
         "Amount",
         "Name",
         "",
         "",
         {"b", "a", "c", "b", "a"},
         {10, 20, 30, 0, 50},
         {0, 1, 2, 3, 4},
         {D, D, D, N, D}},
        {"the colour field wins over null",
         "Amount",
         "Name",
         "",
         "Color",
         {"b", "a", "c", "b", "a"},
         {10, 20, 30, 0, 50},
         {0, 1, 2, 3, 4},
         {255, 65280, 255, 0, 16711680}},
        {"X from a field",
         "Amount",
         "",
         "Qty",
         "",
         {"", "", "", "", ""},
         {10, 20, 30, 0, 50},
         {1, 2, 3, 4, 5},
         {D, D, D, N, D}},
        {"two value fields: two points a record, named by field",
         "Amount;Qty",
         "",
         "",
         "",
         {"Amount", "Qty", "Amount", "Qty", "Amount", "Qty", "Amount", "Qty", "Amount", "Qty"},
         {10, 1, 20, 2, 30, 3, 0, 4, 50, 5},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         {D, D, D, D, D, D, N, D, D, D}},
        {"two value fields under a label field",
         "Amount;Qty",
         "Name",
         "",
         "",
         {"b", "b", "a", "a", "c", "c", "b", "b", "a", "a"},
         {10, 1, 20, 2, 30, 3, 0, 4, 50, 5},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         {D, D, D, D, D, D, N, D, D, D}},
    };
    // Every case runs on a fresh series, so no points, colours or sources carry over from the case
    // before.
    for (const Case& c : cases) {
        auto* s = new TLineSeries(chart);
        chart->AttachSeries(*s);
        s->YValues().SetValueSource(c.values);
        s->SetXLabelsSource(c.labels);
        s->XValues().SetValueSource(c.other);
        s->SetColorSource(c.color);
        s->SetDataSource(&sales);
        EXPECT_EQ(Labels(*s), c.expectLabels) << c.name;
        EXPECT_EQ(Values(s->YValues()), c.expectY) << c.name;
        EXPECT_EQ(Values(s->XValues()), c.expectX) << c.name;
        std::vector<TColor> colors;
        for (int i = 0; i < s->PointCount(); ++i) colors.push_back(s->GetStoredPointColor(i));
        // An empty colour list stands for clDefault at every point. This also covers the mean,
        // whose points carry other colours while the fill runs.
        EXPECT_EQ(colors, c.expectColors.empty() ? std::vector<TColor>(c.expectY.size(), clDefault) : c.expectColors)
            << c.name;
        // Deleting the series takes it off the chart, which leaves the chart without series for
        // the next case.
        delete s;
    }
}

// In a horizontal series the summary, the null check and the field values apply to X, while Y gets
// the group positions unless it has a source of its own.
TEST_F(DBChart, HorizontalSeriesTakeTheirValuesAlongX) {
    // With this off, setting the data source does not fill, so both series can be prepared first;
    // the zero point count below confirms it.
    chart->RefreshOnChange = false;
    auto* both = new THorizLineSeries(chart);
    chart->AttachSeries(*both);
    both->XValues().SetValueSource("Amount");
    both->YValues().SetValueSource("Qty");
    both->SetDataSource(&sales);
    auto* sums = new THorizLineSeries(chart);
    chart->AttachSeries(*sums);
    sums->XValues().SetValueSource("#SUM#Amount");
    sums->SetXLabelsSource("#MONTH#Stamp");
    sums->SetDataSource(&sales);
    EXPECT_EQ(both->PointCount(), 0);
    chart->RefreshOnChange = true;
    // One call fills both series, the plain one record by record and the summarised one by month.
    chart->RefreshData();
    EXPECT_EQ(Values(both->XValues()), (std::vector<double>{10, 20, 30, 0, 50}));
    EXPECT_EQ(Values(both->YValues()), (std::vector<double>{1, 2, 3, 4, 5}));
    // The fourth record has no Amount, so its point is null although its Y value of 4 is present.
    EXPECT_TRUE(both->IsNullPoint(3));
    EXPECT_EQ(Values(sums->XValues()), (std::vector<double>{30, 30, 50}));
    EXPECT_EQ(Values(sums->YValues()), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(Labels(*sums), (std::vector<std::string>{"Jan/26", "Feb/26", "Mar/26"}));
}

TEST_F(DBChart, AverageKeepsItsRunningCountInThePointColourUntilTheFillEnds) {
    std::vector<std::vector<TColor>> seen;
    TLineSeries* s = nullptr;
    // The handler runs before a record is added, so what it copies is the state left by the
    // records before it.
    chart->OnProcessRecord = [&](TCustomDBChart&, TDataSet&) {
        if (!s) return;
        std::vector<TColor> c;
        for (int i = 0; i < s->PointCount(); ++i) c.push_back(s->GetStoredPointColor(i));
        seen.push_back(c);
    };
    s = new TLineSeries(chart);
    chart->AttachSeries(*s);
    s->YValues().SetValueSource("#AVG#Amount");
    s->SetXLabelsSource("#MONTH#Stamp");
    s->SetDataSource(&sales);
    // Before each record: the counts so far.
    const std::vector<std::vector<TColor>> expected = {{}, {1}, {2}, {2, 1}, {2, 2}};
    // Before record 1 there are no points. January's count goes to 1, then 2; February's to 1,
    // then to 2 with the null record. March appears with the last record, after the last call of
    // the handler.
    EXPECT_EQ(seen, expected);
    // The means are 30 / 2, 30 / 2 and 50 / 1, using the counts seen above.
    EXPECT_EQ(Values(s->YValues()), (std::vector<double>{15, 15, 50}));
    // The counts have to be gone when the fill ends, or they would be drawn as point colours.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s->GetStoredPointColor(i), clDefault);
}

TEST_F(DBChart, ClosingEmptiesTheSeriesAndOpeningRefillsThem) {
    TLineSeries& s = Series("#SUM#Amount", "#MONTH#Stamp", sales);
    ASSERT_EQ(s.PointCount(), 3);
    sales.Close();
    EXPECT_EQ(s.PointCount(), 0);
    // The in-memory records survive closing, so reopening brings back the same sums without adding
    // rows again.
    sales.Open();
    EXPECT_EQ(Values(s.YValues()), (std::vector<double>{30, 30, 50}));
    // A posted change refills too.
    sales.Last();
    sales.Edit();
    // March has a single record, so its sum goes from 50 to 70 and the other two months stay as
    // they were.
    sales.FieldByName("Amount").SetAsFloat(70);
    sales.Post();
    EXPECT_EQ(Values(s.YValues()), (std::vector<double>{30, 30, 70}));
    // Without RefreshOnChange the chart leaves its series alone.
    chart->RefreshOnChange = false;
    sales.Close();
    EXPECT_EQ(s.PointCount(), 3);
    sales.Open();
    EXPECT_EQ(s.PointCount(), 3);
}

TEST_F(DBChart, AbortEndsTheFillKeepingThePointsAndEverythingComesBack) {
    // Moves off the first record, so that the record number checked after the fill shows the
    // cursor was put back and not merely left at the start or end.
    sales.Next();
    sales.Next();
    sales.Next();  // on the fourth record
    int records = 0;
    TCursor during = crDefault;
    // Looks at the state from inside the fill, where the hourglass, disabled controls and
    // suspended repainting are in force.
    chart->OnProcessRecord = [&](TCustomDBChart& c, TDataSet& d) {
        during = app->Screen().GetCursor();
        EXPECT_TRUE(d.ControlsDisabled());
        EXPECT_FALSE(c.RepaintEnabled);
        // Thrown for the third record before its point is added, so the points 10 and 20 remain.
        // The fill absorbs this exception, and Series returns normally.
        if (++records == 3) throw EAbort();
    };
    TLineSeries& s = Series("Amount", "Name", sales);
    EXPECT_EQ(Values(s.YValues()), (std::vector<double>{10, 20}));
    EXPECT_EQ(during, crHourGlass);
    EXPECT_EQ(app->Screen().GetCursor(), crDefault);
    EXPECT_TRUE(chart->RepaintEnabled);
    EXPECT_FALSE(sales.ControlsDisabled());
    EXPECT_FALSE(chart->Filling());
    EXPECT_EQ(sales.RecNo(), 4);

    // Any other failure goes to the caller after the same clean-up.
    records = 0;
    chart->OnProcessRecord = [&](TCustomDBChart&, TDataSet&) {
        if (++records == 2) throw std::runtime_error("broken record");
    };
    EXPECT_THROW(chart->RefreshDataSet(sales), std::runtime_error);
    // The failing fill had already cleared the two earlier points and added the first record
    // before the second one threw.
    EXPECT_EQ(s.PointCount(), 1);
    EXPECT_EQ(app->Screen().GetCursor(), crDefault);
    EXPECT_TRUE(chart->RepaintEnabled);
    EXPECT_FALSE(sales.ControlsDisabled());
    EXPECT_FALSE(chart->Filling());
    EXPECT_EQ(sales.RecNo(), 4);

    // A field the dataset does not have: its own error, nothing left on.
    chart->OnProcessRecord = nullptr;
    // The exception comes out of the setter itself, because changing a source on a series with a
    // dataset refills it immediately.
    EXPECT_THROW(s.YValues().SetValueSource("Missing"), EDatabaseError);
    // Puts back a valid value field, so the next failure can come from the label field alone.
    s.YValues().SetValueSource("Amount");
    // No field has this name, quote and semicolon included, so the label setter fails with the
    // same exception type as the value setter.
    EXPECT_THROW(s.SetXLabelsSource("Name\"; DROP TABLE sales; --"), EDatabaseError);
    EXPECT_EQ(app->Screen().GetCursor(), crDefault);
    EXPECT_TRUE(chart->RepaintEnabled);
    EXPECT_FALSE(sales.ControlsDisabled());
    EXPECT_FALSE(chart->Filling());

    // Without the glass cursor the screen keeps its cursor.
    chart->ShowGlassCursor = false;
    s.SetXLabelsSource("Name");
    chart->OnProcessRecord = [&](TCustomDBChart&, TDataSet&) { during = app->Screen().GetCursor(); };
    chart->RefreshDataSet(sales);
    // The variable still held crHourGlass from the first fill, so reading crDefault also shows
    // that the new handler ran.
    EXPECT_EQ(during, crDefault);
    EXPECT_EQ(s.PointCount(), 5);
}

TEST_F(DBChart, ThroughADataSourceTheCurrentRecordIsShownAndFollowed) {
    TDataSource source(nullptr);
    source.SetDataSet(&sales);
    TLineSeries& one = Series("Amount", "", source);
    // Without a label field the point is named after its value field. The single point stands for
    // the current record, not for the whole dataset.
    EXPECT_EQ(Labels(one), (std::vector<std::string>{"Amount"}));
    EXPECT_EQ(Values(one.YValues()), (std::vector<double>{10}));
    sales.Next();
    // Moving the cursor is enough to refill: the second record's 20 replaces the 10 and is not
    // added as another point.
    EXPECT_EQ(Values(one.YValues()), (std::vector<double>{20}));
    // A series on the dataset itself beside it is still filled from every
    // record, whichever series comes last.
    TLineSeries& all = Series("#SUM#Amount", "#MONTH#Stamp", sales);
    TLineSeries& avg = Series("#AVG#Amount", "", source);
    chart->RefreshDataSet(sales);
    EXPECT_EQ(Values(all.YValues()), (std::vector<double>{30, 30, 50}));
    EXPECT_EQ(Values(one.YValues()), (std::vector<double>{20}));
    // A summary through a data source covers the current record alone, so the mean is 20 / 1, and
    // its temporary count is cleared from the colour as well.
    EXPECT_EQ(Values(avg.YValues()), (std::vector<double>{20}));
    EXPECT_EQ(avg.GetStoredPointColor(0), clDefault);
    // Three series reach the same dataset, two through the data source and one directly, yet it is
    // watched once.
    EXPECT_EQ(chart->DataSourcesList().Count(), 1);
}

TEST_F(DBChart, WatchedDataSetsComeAndGoWithTheirSeries) {
    TLineSeries& s = Series("Amount", "", sales);
    EXPECT_EQ(chart->DataSourcesList().Count(), 1);
    std::vector<std::string> names;
    // Returns true when the series has a dataset and passes the field names in the order they were
    // defined; without a dataset it returns false.
    EXPECT_TRUE(chart->EnumDataSetFields(s, [&](const std::string& n) { names.push_back(n); }));
    EXPECT_EQ(names, (std::vector<std::string>{"Stamp", "Amount", "Name", "Color", "Qty"}));
    s.SetDataSource(nullptr);
    EXPECT_EQ(chart->DataSourcesList().Count(), 0);
    EXPECT_FALSE(chart->EnumDataSetFields(s, [](const std::string&) {}));
    {
        // Goes out of scope while the series still uses it. The series must then drop its
        // reference, lose its points and leave nothing on the watch list.
        TMemDataSet gone;
        gone.SetFields({{"Amount", TFieldType::ftFloat, 0, false}});
        gone.Open();
        gone.AppendRecord({5.0});
        s.SetDataSource(&gone);
        EXPECT_EQ(s.PointCount(), 1);
    }
    EXPECT_EQ(s.GetDataSource(), nullptr);
    EXPECT_EQ(s.PointCount(), 0);
    EXPECT_EQ(chart->DataSourcesList().Count(), 0);
    // A series of another chart.
    TCustomDBChart other(nullptr, &lib);
    TLineSeries foreign(nullptr);
    other.AttachSeries(foreign);
    // Uses try and catch because the message text is checked along with the exception type.
    try {
        chart->RefreshSeriesSource(foreign);
        ADD_FAILURE() << "no exception";
    } catch (const ChartException& e) {
        EXPECT_STREQ(e.what(), "Series.ParentChart is not myself!");
    }
    // Both are locals, so the series is detached from its chart before either is destroyed.
    other.RemoveSeries(foreign);
}

TEST_F(DBChart, RefreshSecondsDriveATimerThatReReadsTheDataSets) {
    // The values just outside the accepted range of 0 to 60. The checks that follow show that a
    // rejected value changes neither the setting nor the timer.
    for (int bad : {-1, 61}) {
        try {
            chart->SetRefreshSeconds(bad);
            ADD_FAILURE() << bad;
        } catch (const DBChartException& e) {
            EXPECT_STREQ(e.what(), "Refresh Interval must be between 0 and 60");
        }
    }
    EXPECT_EQ(chart->GetRefreshSeconds(), 0);
    EXPECT_EQ(chart->RefreshTimer(), nullptr);
    // Zero creates no timer; the first nonzero interval does.
    chart->SetRefreshSeconds(0);
    EXPECT_EQ(chart->RefreshTimer(), nullptr);

    TTempFolder temp;
    TDatabase db;
    // The database has to be a file, because a second connection opens it further down to change
    // the data behind the chart's back.
    db.Open(temp.Path() + "t.sqlite3");
    db.CreateTable("sales", {{"Amount", TFieldType::ftFloat, 0, false}});
    TTable table(db, "sales");
    table.Open();
    table.Append();
    table.FieldByName("Amount").SetAsFloat(1);
    table.Post();
    // A summary without a label source gathers all the records in one point, here 1 and later 1 +
    // 4 = 5.
    TLineSeries& s = Series("#SUM#Amount", "", table);
    EXPECT_EQ(Values(s.YValues()), (std::vector<double>{1}));
    chart->SetRefreshSeconds(2);
    ASSERT_NE(chart->RefreshTimer(), nullptr);
    // The setting is in seconds and the timer in milliseconds.
    EXPECT_EQ(chart->RefreshTimer()->GetInterval(), 2000);
    // Another connection adds a row: the chart sees it at the next tick.
    TDatabase db2;
    db2.Open(temp.Path() + "t.sqlite3");
    TTable t2(db2, "sales");
    t2.Open();
    t2.Append();
    t2.FieldByName("Amount").SetAsFloat(4);
    t2.Post();
    // One millisecond before the tick the chart must still show the old sum, although the other
    // connection has posted its row.
    timers.Advance(1999);
    EXPECT_EQ(Values(s.YValues()), (std::vector<double>{1}));
    timers.Advance(1);
    EXPECT_EQ(Values(s.YValues()), (std::vector<double>{5}));
    EXPECT_TRUE(chart->RefreshTimer()->GetEnabled());
    // A re-read that fails does not end the automatic refresh.
    int ticks = 0;
    // Throws on the first record it sees, so a tick adds one to the counter even though the table
    // now holds two rows.
    chart->OnProcessRecord = [&](TCustomDBChart&, TDataSet&) {
        ++ticks;
        throw std::runtime_error("record unreadable");
    };
    app->OnException = [](TObject&, std::exception_ptr) {};
    timers.Advance(2000);
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(chart->RefreshTimer()->GetEnabled());
    timers.Advance(2000);
    EXPECT_EQ(ticks, 2);
    chart->OnProcessRecord = nullptr;
    chart->SetRefreshSeconds(0);
    // Zero switches an existing timer off but keeps the object, so it can still be asked for its
    // state.
    EXPECT_FALSE(chart->RefreshTimer()->GetEnabled());

    TCustomDBChart copy(nullptr, &lib);
    chart->SetRefreshSeconds(5);
    chart->ShowGlassCursor = false;
    chart->RefreshOnChange = false;
    // The three settings differ from those of a new chart at this point, so the checks below
    // cannot pass unless Assign copies them.
    copy.Assign(*chart);
    EXPECT_EQ(copy.GetRefreshSeconds(), 5);
    EXPECT_FALSE(copy.ShowGlassCursor);
    EXPECT_FALSE(copy.RefreshOnChange);
    // The table is a local and is destroyed before the fixture's chart, so the series lets go of
    // it here.
    s.SetDataSource(nullptr);
}

// ---- against SQLite and Python ------------------------------------------------------------

// Two hundred sales over thirteen months across two year ends; amounts in
// quarters (exact sums), every seventeenth NULL.
std::vector<std::pair<std::string, TFieldValue>> SalesRows() {
    std::vector<std::pair<std::string, TFieldValue>> rows;
    uint32_t r = 12345;
    // A linear congruential generator with a fixed start value, so the sequence repeats on each
    // run. The unsigned product wraps modulo 2^32, and the shift drops the low bits, which have
    // short periods in such generators.
    auto next = [&r] { return (r = r * 1103515245u + 12345u) >> 8; };
    for (int i = 0; i < 200; ++i) {
        // Adds 0 to 399 days, which gives dates from 2024-12-20 to 2026-01-23.
        const TDateTime day = EncodeDate(2024, 12, 20) + next() % 400;
        int y, m, d;
        DecodeDate(day, y, m, d);
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:00", y, m, d, static_cast<int>(next() % 24),
                      static_cast<int>(next() % 60));
        // Gives -50 to 150 in steps of 0.25; a remainder of 3, for example, becomes 0.75 - 50 =
        // -49.25. Negative amounts keep a wrong starting value of 0 in the highs and lows from
        // going unnoticed.
        const double amount = static_cast<int>(next() % 801) / 4.0 - 50;
        // Rows 5, 22, 39 and so on are null. The amount has been drawn by then, so the nulls do
        // not shift the sequence for later rows.
        rows.emplace_back(stamp, i % 17 == 5 ? TFieldValue{} : TFieldValue{amount});
    }
    return rows;
}

using TGrouped = std::map<std::string, std::map<std::string, double>>;  // "GROUP SUMMARY" -> label -> value

// Fills one series for each pair of grouping and summary and returns the points by label. The
// source must be a TDataSet, as the cast below is used without a check.
TGrouped ChartGroups(TCustomDBChart& chart, TComponent& source) {
    TGrouped out;
    std::vector<std::pair<std::string, TLineSeries*>> series;
    // Keeps the 35 series from being filled one by one as they are attached; a single pass over
    // the dataset fills them together.
    chart.RefreshOnChange = false;
    for (const char* g : {"HOUR", "DAY", "WEEK", "WEEKDAY", "MONTH", "QUARTER", "YEAR"})
        for (const char* sum : {"SUM", "COUNT", "HIGH", "LOW", "AVG"}) {
            auto* s = new TLineSeries(&chart);
            chart.AttachSeries(*s);
            s->YValues().SetValueSource(std::string("#") + sum + "#Amount");
            s->SetXLabelsSource(std::string("#") + g + "#Stamp");
            s->SetDataSource(&source);
            series.emplace_back(std::string(g) + " " + sum, s);
        }
    chart.RefreshOnChange = true;
    auto* d = dynamic_cast<TDataSet*>(&source);
    chart.RefreshDataSet(*d);
    for (auto& [key, s] : series) {
        // Writing to a map would silently merge two points with the same label, so the sizes are
        // compared afterwards to show that each group made one point.
        for (int i = 0; i < s->PointCount(); ++i) out[key][s->GetPointLabel(i)] = s->YValues().GetValueAt(i);
        EXPECT_EQ(out[key].size(), static_cast<size_t>(s->PointCount())) << key << ": labels repeat";
        // Empties the chart again, so the next call with another source starts without these
        // series.
        delete s;
    }
    return out;
}

TEST_F(DBChart, GroupingMatchesSqliteAndIsoWeeksOnATableAndInMemory) {
    TTempFolder temp;
    const std::string file = temp.Path() + "sales.sqlite3";
    TDatabase db;
    db.Open(file);
    db.CreateTable("sales", {{"Stamp", TFieldType::ftDateTime, 0, false}, {"Amount", TFieldType::ftFloat, 0, false}});
    TTable table(db, "sales");
    table.Open();
    TMemDataSet memory;
    memory.SetFields({{"Stamp", TFieldType::ftDateTime, 0, false}, {"Amount", TFieldType::ftFloat, 0, false}});
    memory.Open();
    for (const auto& [stamp, amount] : SalesRows()) {
        table.Append();
        table.FieldByName("Stamp").SetAsString(stamp);
        // A null amount is left unset on the appended record, while the in-memory dataset receives
        // the empty value itself.
        if (const auto* a = std::get_if<double>(&amount)) table.FieldByName("Amount").SetAsFloat(*a);
        table.Post();
        memory.AppendRecord({stamp, amount});
    }
    // The script gets the path of the database file, so the rows must be posted before it runs. It
    // prints grouping, summary, label and value on a line, separated by tabs.
    const TCommandResult oracle =
        RunCommand(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/db_chart_oracle.py '" + file + "'");
    ASSERT_EQ(oracle.ExitCode, 0) << oracle.Out;
    TGrouped expected;
    std::istringstream in(oracle.Out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        std::string g, sum, label, value;
        std::getline(f, g, '\t');
        std::getline(f, sum, '\t');
        std::getline(f, label, '\t');
        std::getline(f, value, '\t');
        expected[g + " " + sum][label] = std::stod(value);
    }
    // Seven groupings times five summaries; fewer would mean the script left some out.
    ASSERT_EQ(expected.size(), 35u);
    // The data reach a second ISO week 1 and a week 53 of a year before.
    EXPECT_TRUE(expected["WEEK SUM"].count("1/2025") && expected["WEEK SUM"].count("1/2026"));
    for (TComponent* source : {static_cast<TComponent*>(&table), static_cast<TComponent*>(&memory)}) {
        const TGrouped got = ChartGroups(*chart, *source);
        ASSERT_EQ(got.size(), expected.size());
        for (const auto& [key, labels] : expected) {
            const auto& mine = got.at(key);
            // Equal sizes together with the lookup of each expected label below prove that the two
            // label sets are the same, with no extra group on the chart's side.
            EXPECT_EQ(mine.size(), labels.size()) << key << " on " << source->ClassName();
            for (const auto& [label, value] : labels) {
                ASSERT_TRUE(mine.count(label)) << key << " " << label << " on " << source->ClassName();
                // The sums are exact, but a mean is a division and may be rounded, hence the small
                // tolerance.
                EXPECT_NEAR(mine.at(label), value, 1e-9) << key << " " << label << " on " << source->ClassName();
            }
        }
    }
}

TEST_F(DBChart, PrintedToPdfShowsTheGroupedLabels) {
    // Skips the test where the tool that extracts the text is not installed, as the printed page
    // could not be read back.
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext missing";
    TTempFolder temp;
    const std::string pdf = temp.Path() + "sales.pdf";
    TPrinters printers{{{"PDF", pdf, 0, true}}};
    // The library keeps a pointer to this local list, so printing has to take place within this
    // test.
    lib.Printers = &printers;
    chart->SetName("SalesChart");
    chart->SetBounds(0, 0, 640, 420);
    chart->SetView3D(false);
    chart->Title().Text().SetText("Sales per month");
    TLineSeries& s = Series("#SUM#Amount", "#MONTH#Stamp", sales);
    s.SetTitle("Amount");
    // Marks draw the values next to the points, which gives the March sum of 50 a place on the
    // page.
    s.Marks().SetVisible(true);
    chart->PrintPages(0, 0);
    // The dash makes pdftotext write to standard output, where RunCommand collects the text.
    const auto words = WordsOf(RunCommand("pdftotext " + pdf + " -").Out);
    for (const char* w : {"Sales", "month", "Jan/26", "Feb/26", "Mar/26", "50"}) EXPECT_EQ(words.count(w), 1u) << w;
}

}  // namespace
}  // namespace qmx::test
