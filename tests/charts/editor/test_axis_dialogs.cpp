/*
 * Checks how an axis increment is written as text, how typed day, time and date texts are read
 * back, and how the two modal axis dialogs carry such values to and from a chart axis. The text
 * functions are called directly and compared with fixed tables, with Free Pascal's own formatting
 * and with day counts from Python's datetime. The dialog tests share a fixture holding an
 * application, a form and a chart with one line series. They queue their operator actions before
 * opening a dialog, because the opening call does not return until the dialog has closed. Message
 * boxes go to a scripted dialog service, whose recorded requests are checked afterwards.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "charts/editor/axis_dialogs_p.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "platform/controls/forms.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/rtl/dialogs.h"
#include "test_util/fpc_format_oracle.h"
#include "test_util/gui_test_env.h"
#include "test_util/run_command.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

// The English settings the examples are written in: "." decimals, "hh:nn:ss"
// times and ISO dates.
const TFormatSettings& English() {
    // Built on first use and kept until the program ends. The dialogs are given the address of
    // this object, so it has to outlive them.
    static const TFormatSettings s = TFormatSettings::Invariant();
    return s;
}

// Writes the bit pattern of a double as 16 hex digits, so 1.0 becomes "3ff0000000000000". The
// value reaches the oracle without decimal rounding. The buffer holds the 16 digits and the
// terminating zero.
std::string Bits(double v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(std::bit_cast<uint64_t>(v)));
    return buf;
}

// Reverses Bits. The oracle's "ERR" must be ruled out before calling this: E is a hex digit, so
// stoull would read it as 14 and stop at the R instead of throwing.
double FromBits(const std::string& s) {
    return std::bit_cast<double>(static_cast<uint64_t>(std::stoull(s, nullptr, 16)));
}

// ---- the increment text ---------------------------------------------------------------------

// The Part's cases.
TEST(AxisIncrementText, PartExamples) {
    struct Case {
        bool dateTime, exact;
        const char* format;
        double increment;
        const char* text;
    };
    // Inexact date-time rows spell out days and time, so 0.25 of a day is "06:00:00", while zero
    // and negative increments fall back to one second. Numeric rows use the axis format as long as
    // the text still means the same value: "0.0" would shorten 0.125 to one decimal, so the full
    // "0.125" is shown, but 2 may appear as "2.0".
    const Case cases[] = {
        {true, true, "", 1, "One Day"},
        {true, true, "", 0.25, "Six Hours"},
        {true, true, "", 1.5, "1 12:00:00"},  // exact, but no standard step
        {true, false, "", 1, "1"},
        {true, false, "", 1.5, "1 12:00:00"},
        {true, false, "", 0, "00:00:01"},
        {true, false, "", -2, "00:00:01"},
        {true, false, "", 0.25, "06:00:00"},
        {false, false, "0.0", 0.125, "0.125"},
        {false, false, "#,##0.###", 0.125, "0.125"},
        {false, false, "0.0", 2, "2.0"},
        {false, true, "#,##0.###", 1234.5, "1234.5"},  // "1,234.5" does not read back
    };
    for (const Case& c : cases) {
        // The trace names the row in a failure message, since the expectation below is the same
        // line for the whole table.
        SCOPED_TRACE(std::to_string(c.increment) + " " + c.format);
        EXPECT_EQ(FormatAxisIncrement(c.dateTime, c.exact, c.format, c.increment, English()), c.text);
    }
}

// Shares one oracle among the tests of the suite: it is made before the first of them and released
// after the last, so a test must not keep state in it.
struct IncrementOracle : ::testing::Test {
    static void SetUpTestSuite() { oracle_ = std::make_unique<test::TFpcFormatOracle>(QMX_FPC, QMX_SOURCE_DIR); }
    static void TearDownTestSuite() { oracle_.reset(); }
    static inline std::unique_ptr<test::TFpcFormatOracle> oracle_;
};

// Numeric increments: Free Pascal formats the value with the axis' format;
// when its text does not read back (Free Pascal's TryStrToFloat) as the
// value, Free Pascal's FloatToStr is expected instead. Date-time increments:
// the days and Free Pascal's FormatDateTime of the time of day.
TEST_F(IncrementOracle, TextsMatchFreePascal) {
    // Without the compiler the comparison is skipped rather than failed. The fixed texts of
    // PartExamples are still checked in that case.
    if (!oracle_->Available()) GTEST_SKIP() << "fpc not available";
    struct Numeric {
        const char* format;
        double value;
    };
    // Mixes values that survive their format, such as 2 with "0.0", with values that lose digits,
    // such as 0.125 with "0.0", so that both the formatted text and the FloatToStr fallback are
    // expected somewhere.
    const Numeric numeric[] = {{"0.0", 0.125},  {"#,##0.###", 0.125},  {"0.0", 2},       {"0", 0.5},
                               {"0.00", 0.005}, {"#,##0.###", 1234.5}, {"0.###", 1e-4},  {"00e-0", 250},
                               {"0.#", 0.75},   {"#.#", 12.5},         {"0.000", 0.001}, {"#,##0.00", 1000}};
    std::vector<std::string> lines;
    // A request is one line of tab-separated fields. Sending the bits keeps values such as 0.005
    // and 1e-4, which have no exact binary form, identical on both sides.
    for (const Numeric& n : numeric) lines.push_back(std::string("FF\t") + n.format + "\t" + Bits(n.value));
    const std::vector<std::string> formatted = oracle_->Run(lines);
    // The answers are matched to the table by position, so a short reply has to stop the test
    // before it is indexed.
    ASSERT_EQ(formatted.size(), std::size(numeric));
    lines.clear();
    // Queues two requests for a value: reading the formatted text back, then the plain FloatToStr.
    // The answers for value i therefore sit at 2 * i and 2 * i + 1, for example 6 and 7 for the
    // fourth value.
    for (size_t i = 0; i < std::size(numeric); ++i) {
        lines.push_back("SF\t" + formatted[i]);
        lines.push_back("FS\t" + Bits(numeric[i].value));
    }
    const std::vector<std::string> back = oracle_->Run(lines);
    ASSERT_EQ(back.size(), 2 * std::size(numeric));
    for (size_t i = 0; i < std::size(numeric); ++i) {
        SCOPED_TRACE(std::string(numeric[i].format) + " " + formatted[i]);
        // The "ERR" test comes first because FromBits would accept that word as a number. The
        // comparison is exact on purpose: a text that is merely close to the value counts as not
        // reading back.
        const bool readsBack = back[2 * i] != "ERR" && FromBits(back[2 * i]) == numeric[i].value;
        const std::string expected = readsBack ? formatted[i] : back[2 * i + 1];
        EXPECT_EQ(FormatAxisIncrement(false, false, numeric[i].format, numeric[i].value, English()), expected);
    }

    struct Span {
        int days, h, n, s;
    };
    // Covers the three shapes of the text: a time without days, whole days without a time, and
    // both together. 15 days 23:59:59 lies one second below the next whole day, where careless
    // rounding would show.
    const Span spans[] = {{0, 6, 0, 0},     {1, 12, 0, 0},   {2, 6, 0, 0}, {0, 0, 0, 1},
                          {15, 23, 59, 59}, {365, 0, 30, 0}, {3, 0, 0, 0}, {0, 13, 7, 42}};
    lines.clear();
    // The time is formatted on the fixed date 1899-12-30, day 0 of the date count, with zero
    // milliseconds. The format has no date part, so the days are added to the expected text
    // further down.
    for (const Span& sp : spans)
        lines.push_back("FDT\thh:nn:ss\t1899\t12\t30\t" + std::to_string(sp.h) + "\t" + std::to_string(sp.n) + "\t" +
                        std::to_string(sp.s) + "\t0");
    const std::vector<std::string> times = oracle_->Run(lines);
    ASSERT_EQ(times.size(), std::size(spans));
    for (size_t i = 0; i < std::size(spans); ++i) {
        const Span& sp = spans[i];
        // Dividing by 86400.0 keeps the fraction; an integer division would drop it. One day and
        // 12 hours gives 1 + 43200 / 86400 = 1.5.
        const double value = sp.days + (sp.h * 3600 + sp.n * 60 + sp.s) / 86400.0;
        const bool wholeDays = sp.h == 0 && sp.n == 0 && sp.s == 0;
        // The test for zero days comes first, so 6 hours gives "06:00:00" and not "0 06:00:00".
        // Three whole days give "3", and 1.5 days give "1 12:00:00".
        const std::string expected = sp.days == 0 ? times[i]
            : wholeDays                           ? std::to_string(sp.days)
                                                  : std::to_string(sp.days) + " " + times[i];
        SCOPED_TRACE(expected);
        EXPECT_EQ(FormatAxisIncrement(true, false, "", value, English()), expected);
        // An inexact date-time increment and DateTimeIncrementText must agree, so the same
        // expected text is used for both.
        EXPECT_EQ(DateTimeIncrementText(value, English()), expected);
    }
}

// ---- reading typed values against Python's datetime ------------------------------------------------

// Python draws day and time texts and the day counts they stand for; the
// increment dialog's reading and the limit dialog's date-and-time reading
// must give the same days (to well within a millisecond).
TEST(AxisDialogReading, MatchesPythonDatetime) {
    // The fixed seed makes the draws repeatable. The "I" lines cover days with seconds, days with
    // hours and minutes, days with milliseconds, and a time alone; the "D" lines cover ISO dates
    // with a time, counted from 1899-12-30. In the hour and minute form the drawn seconds are
    // neither printed nor counted. %r prints the expected days with enough digits to restore the
    // same double.
    const char* script = R"PY(
import random, datetime
random.seed(47)
one = datetime.timedelta(days=1)
epoch = datetime.datetime(1899, 12, 30)
for _ in range(300):
    d = random.randint(0, 4000); h = random.randint(0, 23); m = random.randint(0, 59); s = random.randint(0, 59)
    kind = random.randint(0, 3)
    if kind == 0:
        text = "%d %02d:%02d:%02d" % (d, h, m, s)
        t = datetime.datetime.strptime(text.split(" ", 1)[1], "%H:%M:%S")
    elif kind == 1:
        text = "%d %d:%02d" % (d, h, m)
        t = datetime.datetime.strptime(text.split(" ", 1)[1], "%H:%M")
    elif kind == 2:
        ms = random.randint(0, 999)
        text = "%d %02d:%02d:%02d.%03d" % (d, h, m, s, ms)
        t = datetime.datetime.strptime(text.split(" ", 1)[1], "%H:%M:%S.%f")
    else:
        d = 0
        text = "%02d:%02d:%02d" % (h, m, s)
        t = datetime.datetime.strptime(text, "%H:%M:%S")
    days = d + (t - t.replace(hour=0, minute=0, second=0, microsecond=0)) / one
    print("I\t%s\t%r" % (text, days))
for _ in range(200):
    day = datetime.date(1900, 1, 1) + datetime.timedelta(days=random.randint(0, 73000))
    h = random.randint(0, 23); m = random.randint(0, 59); s = random.randint(0, 59)
    text = "%s %02d:%02d:%02d" % (day.isoformat(), h, m, s)
    dt = datetime.datetime.strptime(text, "%Y-%m-%d %H:%M:%S")
    print("D\t%s\t%r" % (text, (dt - epoch) / one))
)PY";
    // The "-" argument makes Python read its program from standard input, so no script file is
    // needed.
    const test::TCommandResult r = test::RunCommandWithInput(std::string(QMX_PYTHON) + " -", script);
    ASSERT_EQ(r.ExitCode, 0);
    std::istringstream in(r.Out);
    int increments = 0, dates = 0;
    for (std::string line; std::getline(in, line);) {
        // Splits at the first and the last tab, so the text in between may contain spaces. In "I",
        // "5 06:00:00", "5.25" the middle field is the text to read and the last one the expected
        // days.
        const size_t a = line.find('\t'), b = line.rfind('\t');
        const std::string kind = line.substr(0, a), text = line.substr(a + 1, b - a - 1);
        const double expected = std::stod(line.substr(b + 1));
        SCOPED_TRACE(text);
        if (kind == "I") {
            // The tolerance of 1e-9 days is about 86 microseconds, fine enough to notice a lost
            // millisecond.
            EXPECT_NEAR(ParseDateTimeIncrement(text, English()), expected, 1e-9);
            ++increments;
        } else {
            EXPECT_NEAR(StrToDateTime(text, English()), expected, 1e-9);
            ++dates;
        }
    }
    // The counts match the two loops of the script. Without them, empty or shortened output would
    // pass with few or no comparisons made.
    EXPECT_EQ(increments, 300);
    EXPECT_EQ(dates, 200);
}

TEST(AxisDialogReading, RefusedTextsNameTheConversion) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The message quotes just the part that failed. In "2 25:00:00" the days are fine and the time
    // is quoted; in "x 06:00:00" the day part is quoted. A text without a colon or space, the
    // empty one included, is reported as a number.
    const Case cases[] = {
        {"abc", "'abc' is not a valid floating point value"},
        {"2 25:00:00", "'25:00:00' is not a valid time"},
        {"x 06:00:00", "'x' is not a valid floating point value"},
        {"", "'' is not a valid floating point value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A text that is accepted reaches ADD_FAILURE, which records the failure and lets the
        // remaining rows run. An exception of another type is not caught here and fails the test.
        try {
            ParseDateTimeIncrement(c.text, English());
            ADD_FAILURE() << "accepted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// ---- the dialogs -------------------------------------------------------------------------------

struct AxisDialogTest : ::testing::Test {
    // The GUI session has to exist before the fixture's application and controls are made, so it
    // is set up ahead of the first test.
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    // The form is created on the application, and the chart and series on the form; the fixture
    // deletes none of them itself. The two points give X values 0 to 3 and Y values 10 to 20.
    AxisDialogTest() {
        form = new TForm(&app);
        chart = new TChart(form);
        series = new TLineSeries(form);
        chart->AttachSeries(*series);
        series->AddPointXY(0, 10);
        series->AddPointXY(3, 20);
    }
    // The bottom axis takes its date-time nature from the X values of the series, so switching
    // those switches the axis.
    void DateTimeAxis() { series->XValues().SetDateTime(true); }
    TChartAxis& Axis() { return chart->BottomAxis(); }
    // Opens the increment dialog; act runs once it is up.
    bool EditIncrement(const std::function<void(TAxisIncrement&)>& act) {
        test::WhenModal<TAxisIncrement>(app, act);
        return EditAxisIncrement(form, *chart, Axis(), &dialogs, &English());
    }
    // Declared before the application, which is given its address, so it is constructed earlier
    // and destroyed later.
    TScriptedDialogs dialogs;
    TApplication app{&dialogs};
    TForm* form;
    TChart* chart;
    TLineSeries* series;
};

TEST_F(AxisDialogTest, IncrementDialogCases) {
    struct Case {
        const char* what;
        bool dateTime, exact;
        double increment;
        // What FormShow shows.
        bool standard;
        const char* step;  // selected step, "" for none
        const char* custom;
        bool exactEnabled, customEnabled;
        // The operator's turn: typed text (nullptr: none), or a step chosen.
        const char* typed;
        int chooseStep;  // -1: none
        double result;
        bool resultExact;
    };
    // Typed "2 06:00:00" gives 2 + 6 / 24 = 2.25 and "18:00" gives 18 / 24 = 0.75. Step 14 of the
    // list is "Six Hours", a quarter of a day. The row "exact but no step" shows that pressing OK
    // on an untouched custom text leaves the axis' exact flag set, although the dialog is not in
    // Standard mode.
    const Case cases[] = {
        {"one day, exact", true, true, 1, true, "One Day", "", true, false, nullptr, -1, 1, true},
        {"1.5 days", true, false, 1.5, false, "", "1 12:00:00", false, true, nullptr, -1, 1.5, false},
        {"exact but no step", true, true, 1.5, false, "", "1 12:00:00", false, true, nullptr, -1, 1.5, true},
        {"zero", true, false, 0, false, "", "00:00:01", false, true, "2 06:00:00", -1, 2.25, false},
        {"half a day typed", true, false, 3, false, "", "3", false, true, "0.5", -1, 0.5, false},
        {"a time typed", true, false, 3, false, "", "3", false, true, "18:00", -1, 0.75, false},
        {"a step chosen", true, true, 7, true, "One Week", "", true, false, nullptr, 14, 0.25, true},
        {"numeric", false, false, 0.125, false, "", "0.125", false, true, "2.5", -1, 2.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The chart is reused for the whole table, so the date-time flag, the exact flag and the
        // increment are all set again for each row.
        series->XValues().SetDateTime(c.dateTime);
        Axis().SetExactDateTime(c.exact);
        Axis().SetIncrement(c.increment);
        const bool ok = EditIncrement([&](TAxisIncrement& d) {
            EXPECT_EQ(d.GetCaption(), "Desired Bottom Axis Increment");
            EXPECT_EQ(d.CBExact->GetVisible(), c.dateTime);
            EXPECT_EQ(d.RadioGroup1->GetVisible(), c.dateTime);
            EXPECT_EQ(d.CBSteps->GetVisible(), c.dateTime);
            // The mode and step controls are compared just for date-time rows. For a numeric axis
            // they are hidden, and the text box is checked for its own position and an empty hint.
            if (c.dateTime) {
                EXPECT_EQ(d.StandardChosen(), c.standard);
                EXPECT_EQ(d.CBSteps->GetSelectedText(), c.step);
                EXPECT_EQ(d.CBExact->GetEnabled(), c.exactEnabled);
                EXPECT_EQ(d.CBSteps->GetEnabled(), c.standard);
                EXPECT_EQ(d.ECustom->GetHint(), "Enter [Number of Days] [hh:nn:ss]");
            } else {
                EXPECT_EQ(d.ECustom->GetTop(), 40);
                EXPECT_EQ(d.ECustom->GetHint(), "");
            }
            EXPECT_EQ(d.ECustom->GetText(), c.custom);
            EXPECT_EQ(d.ECustom->GetEnabled(), c.customEnabled);
            // A row either types a text, chooses a step or does neither; OK follows in every case,
            // so the untouched rows prove that merely accepting keeps the increment.
            if (c.typed) d.ECustom->UserType(c.typed);
            if (c.chooseStep >= 0) d.CBSteps->UserSelect(c.chooseStep);
            d.BOk->UserClick();
        });
        EXPECT_TRUE(ok);
        EXPECT_DOUBLE_EQ(Axis().GetIncrement(), c.result);
        EXPECT_EQ(Axis().GetExactDateTime(), c.resultExact);
    }
    // None of the rows may have raised a message box, since no answer was queued for one.
    EXPECT_TRUE(dialogs.Requests().empty());
}

// Every entry of the step list, chosen in Standard mode, gives the step of
// the Part's table (seconds, or days from "One Day" on).
TEST_F(AxisDialogTest, StandardStepsInListOrder) {
    DateTimeAxis();
    struct Row {
        const char* name;
        double seconds;
    };
    // The position in this table is the position in the step list. Months count as 30 days, but
    // six months are 182 days and a year is 365, so the longer steps are not multiples of "One
    // Month".
    const Row rows[] = {{"One Microsecond", 1e-6},
                        {"One Millisecond", 1e-3},
                        {"One Second", 1},
                        {"Five Seconds", 5},
                        {"Ten Seconds", 10},
                        {"Fifteen Seconds", 15},
                        {"Thirty Seconds", 30},
                        {"One Minute", 60},
                        {"Five Minutes", 300},
                        {"Ten Minutes", 600},
                        {"Fifteen Minutes", 900},
                        {"Thirty Minutes", 1800},
                        {"One Hour", 3600},
                        {"Two Hours", 7200},
                        {"Six Hours", 21600},
                        {"Twelve Hours", 43200},
                        {"One Day", 86400},
                        {"Two Days", 2 * 86400.0},
                        {"Three Days", 3 * 86400.0},
                        {"One Week", 7 * 86400.0},
                        {"Half Month", 15 * 86400.0},
                        {"One Month", 30 * 86400.0},
                        {"Two Months", 60 * 86400.0},
                        {"Three Months", 90 * 86400.0},
                        {"Four Months", 120 * 86400.0},
                        {"Six Months", 182 * 86400.0},
                        {"One Year", 365 * 86400.0}};
    for (int i = 0; i < 27; ++i) {
        SCOPED_TRACE(rows[i].name);
        // Every round starts inexact at 1.5 days, which matches no step. The dialog thus opens in
        // Custom mode with no step to remember from the round before.
        Axis().SetExactDateTime(false);
        Axis().SetIncrement(1.5);
        EditIncrement([&](TAxisIncrement& d) {
            ASSERT_EQ(d.CBSteps->Items().Count(), 27);
            EXPECT_EQ(d.CBSteps->Items()[i], rows[i].name);
            EXPECT_EQ(d.CBSteps->DropDownCount, 18);
            // Standard with no remembered step starts on the first entry.
            d.RadioGroup1->UserSelect(0);
            EXPECT_EQ(d.CBSteps->GetItemIndex(), 0);
            EXPECT_TRUE(d.CBExact->GetChecked());
            EXPECT_TRUE(d.CBExact->GetEnabled());
            EXPECT_FALSE(d.ECustom->GetEnabled());
            // Choosing the step replaces the first entry that switching to Standard had selected.
            d.CBSteps->UserSelect(i);
            d.BOk->UserClick();
        });
        // The tolerance grows with the step. The first row is 1e-6 seconds, so a fixed tolerance
        // suited to a year would accept even zero there.
        EXPECT_NEAR(Axis().GetIncrement() * 86400, rows[i].seconds, rows[i].seconds * 1e-9);
        EXPECT_TRUE(Axis().GetExactDateTime());
        // Closes the circle: the stored increment, formatted as exact, must give the name it was
        // chosen by, down to a microsecond held as a fraction of a day.
        EXPECT_EQ(FormatAxisIncrement(true, true, "", Axis().GetIncrement(), English()), rows[i].name);
    }
}

// The mode, the "Exact" box, the step list and the text box change together: Standard enables the
// list and checks the box, Custom enables the text and unchecks it.
TEST_F(AxisDialogTest, ModeChangesFollowTheBoxes) {
    DateTimeAxis();
    Axis().SetExactDateTime(true);
    Axis().SetIncrement(1);
    EditIncrement([&](TAxisIncrement& d) {
        // Unchecking "Exact" goes to Custom with the text of the increment.
        d.CBExact->UserClick();
        EXPECT_FALSE(d.StandardChosen());
        EXPECT_FALSE(d.CBExact->GetEnabled());
        EXPECT_TRUE(d.ECustom->GetEnabled());
        EXPECT_FALSE(d.CBSteps->GetEnabled());
        EXPECT_EQ(d.ECustom->GetText(), "1");
        // Back to Standard: the remembered step.
        d.RadioGroup1->UserSelect(0);
        EXPECT_EQ(d.CBSteps->GetSelectedText(), "One Day");
        EXPECT_TRUE(d.CBExact->GetChecked());
        d.RadioGroup1->UserSelect(1);
        EXPECT_FALSE(d.CBExact->GetChecked());
        // The box is unchecked and the mode is Custom at this point, so Cancel has real changes to
        // discard. The axis must still have one day, exact.
        d.BCancel->UserClick();
    });
    EXPECT_EQ(Axis().GetIncrement(), 1);
    EXPECT_TRUE(Axis().GetExactDateTime());
}

// Letters keep the dialog open with the conversion's message; Cancel then
// leaves the axis as it was.
TEST_F(AxisDialogTest, BadIncrementTextKeepsTheDialogOpen) {
    DateTimeAxis();
    Axis().SetExactDateTime(false);
    Axis().SetIncrement(2);
    // One answer is queued for each of the two refused texts, since an error box needs its answer
    // ready when it appears.
    dialogs.AnswerMessage(mrOk).AnswerMessage(mrOk);
    const bool ok = EditIncrement([&](TAxisIncrement& d) {
        d.ECustom->UserType("abc");
        d.BOk->UserClick();
        // A refused text must leave the modal result at mrNone; another result would close the
        // dialog and lose the operator's input.
        EXPECT_TRUE(d.Modal());
        EXPECT_EQ(d.GetModalResult(), mrNone);
        // The day part is valid and the hours are out of range, so the second message must quote
        // the time alone.
        d.ECustom->UserType("1 30:00:00");
        d.BOk->UserClick();
        EXPECT_EQ(d.GetModalResult(), mrNone);
        d.BCancel->UserClick();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(Axis().GetIncrement(), 2);
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[0].Text, "Incorrect value. Reason: 'abc' is not a valid floating point value");
    EXPECT_EQ(dialogs.Requests()[1].Text, "Incorrect value. Reason: '30:00:00' is not a valid time");
}

// A negative number passes the dialog; the axis refuses it and keeps its
// increment, and the dialog is gone.
TEST_F(AxisDialogTest, AxisRefusesANegativeIncrement) {
    Axis().SetIncrement(5);
    // The exception comes from the axis after the dialog has accepted the number, and it passes
    // through EditAxisIncrement to the caller.
    EXPECT_THROW(EditIncrement([](TAxisIncrement& d) {
                     d.ECustom->UserType("-1");
                     d.BOk->UserClick();
                 }),
                 AxisException);
    EXPECT_EQ(Axis().GetIncrement(), 5);
    // Looks through the forms on the screen to see that the dialog was removed even though its
    // opening call ended in an exception.
    for (int i = 0; i < app.Screen().FormCount(); ++i)
        EXPECT_EQ(dynamic_cast<TAxisIncrement*>(app.Screen().Forms(i)), nullptr);
}

// Drives the dialog that edits one limit of an axis. EMaximum holds the date, or the whole value
// of a numeric axis, and EMinimum holds the time.
TEST_F(AxisDialogTest, LimitDialog) {
    struct Case {
        const char* what;
        bool dateTime;
        double value;
        const char* date;
        const char* time;
        const char* typedDate;  // nullptr: left
        const char* typedTime;
        double result;
    };
    // 2000-01-01 is day 36526, and noon adds 0.5. For -1.25 the whole part moves the date one day
    // back while the fraction still counts forward, giving 06:00 on 1899-12-29. Day 3e6 lies after
    // the year 9999, so the date box stays empty and the typed 06:00 alone gives 0.25.
    const Case cases[] = {
        {"day 0, six o'clock", true, 0.25, "1899-12-30", "06:00:00", nullptr, nullptr, 0.25},
        {"date emptied: the time alone", true, 40000.25, "2009-07-06", "06:00:00", "", "18:00:00", 0.75},
        {"a date and a time", true, 0, "1899-12-30", "00:00:00", "2000-01-01", "12:00", 36526.5},
        {"before day 0", true, -1.25, "1899-12-29", "06:00:00", nullptr, nullptr, -1.25},
        {"no valid date", true, 3e6, "", "00:00:00", nullptr, "06:00", 0.25},
        {"numeric", false, 12.5, "12.5", nullptr, "-7.25", nullptr, -7.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a fresh dialog on the stack. Its inputs must be set before ShowModal,
        // which fills the boxes from them.
        TAxisMaxMin d(form);
        d.IsDateTime = c.dateTime;
        d.Value = c.value;
        d.Dialogs = &dialogs;
        d.FormatSettings = &English();
        test::WhenModal<TAxisMaxMin>(app, [&](TAxisMaxMin& f) {
            EXPECT_EQ(f.EMaximum->GetText(), c.date);
            EXPECT_EQ(f.EMinimum->GetVisible(), c.dateTime);
            EXPECT_EQ(f.Label2->GetVisible(), c.dateTime);
            EXPECT_EQ(f.Label1->GetCaption(), c.dateTime ? "&Date:" : "Value:");
            EXPECT_EQ(f.EMaximum->GetHint(), c.dateTime ? "Enter Date" : "");
            if (c.dateTime) EXPECT_EQ(f.EMinimum->GetText(), c.time);
            // Tests the pointer and not the text: nullptr leaves the box as it is, while "" is
            // typed and empties it, which is what the row with the emptied date needs.
            if (c.typedDate) f.EMaximum->UserType(c.typedDate);
            if (c.typedTime) f.EMinimum->UserType(c.typedTime);
            f.BitBtn1->UserClick();
        });
        EXPECT_EQ(d.ShowModal(), mrOk);
        EXPECT_DOUBLE_EQ(d.Value, c.result);
    }
    // A text that is no date keeps the dialog open with the message.
    dialogs.AnswerMessage(mrOk);
    TAxisMaxMin d(form);
    d.IsDateTime = true;
    d.Dialogs = &dialogs;
    d.FormatSettings = &English();
    test::WhenModal<TAxisMaxMin>(app, [&](TAxisMaxMin& f) {
        // The date and time boxes are joined by a space before reading, so the message quotes
        // "tomorrow" together with the untouched time.
        f.EMaximum->UserType("tomorrow");
        f.BitBtn1->UserClick();
        EXPECT_EQ(f.GetModalResult(), mrNone);
        f.BitBtn2->UserClick();
    });
    EXPECT_EQ(d.ShowModal(), mrCancel);
    // The dialog service is shared with the table above, so a count of one also shows that no row
    // there raised a box.
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].Text, "Incorrect value. Reason: 'tomorrow 00:00:00' is not a valid date and time");
}

}  // namespace
}  // namespace qmx
