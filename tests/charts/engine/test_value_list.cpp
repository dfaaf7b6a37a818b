/*
 * Exercises TChartValueList and its container: sorted insertion, statistics, reports to an owner,
 * checked access, the visible-range search and the component stream. Many tests build a list
 * without an owner through ListOf and compare its contents through ValuesOfValueList; those about
 * the owner use TListOwner, which logs the calls it receives in Notes and carries a swap through
 * both its lists. Two randomised tests with fixed seeds compare against a second answer: the
 * statistics against a Python script fed from a temporary file, the visible range against the
 * list's own linear scan.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "charts/engine/series.h"
#include "charts/engine/value_list_owner_p.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/streams.h"

namespace qmx {

// A series as far as its value lists see it: owns an X and a Y list,
// records what the lists tell it, and swaps whole points for a sort.
class TListOwner : public TComponent, public IChartValueListOwner {
    QMX_DECLARE_CLASS(TListOwner)
public:
    // One recorded call. Code and Index stay -1 for calls that carry neither, so a test can write
    // {"repaint"} and have it equal the note that Repaint pushes.
    struct Note {
        std::string What;
        int Code = -1;
        int Index = -1;
        // Lets a test compare the whole Notes vector, which checks the order and the number of the
        // calls as well as their contents.
        bool operator==(const Note&) const = default;
    };

    // Lists owns both value lists; XValues and YValues merely point at its elements. X is set to
    // ascending, so AddValue on it may insert in the middle, while Y keeps the order a new list
    // has.
    explicit TListOwner(TComponent* owner) : TComponent(owner) {
        // Each list is given this object as its owner, which is how its reports and swap requests
        // reach the overrides below.
        XValues = &Lists.Add(std::make_unique<TChartValueList>(this, "X"));
        XValues->SetOrder(loAscending);
        YValues = &Lists.Add(std::make_unique<TChartValueList>(this, "Y"));
    }

    void NotifyDependents(TDependentsNotify code, int index) override {
        // The code is kept as a plain int, so the expected notes can be written as {"dependents",
        // 4, 0}.
        Notes.push_back({"dependents", static_cast<int>(code), index});
    }
    // Sorting either list comes through here, and the exchange runs over both lists so that an X
    // value keeps its Y value. Exchange itself must not call back into this method, or the two
    // would recurse without end; it reports through NotifyDependents instead.
    void SwapValueIndex(int a, int b) override {
        // The indexes are left out because which pairs a sort swaps is its own affair; the tests
        // count these notes at most.
        Notes.push_back({"swap", -1, -1});
        for (int i = 0; i < Lists.Count(); ++i) Lists[i].Exchange(a, b);
    }
    void Repaint() override { Notes.push_back({"repaint"}); }
    void CheckDataSource() override { Notes.push_back({"source"}); }
    // Null unless a test sets Dialogs, which has to happen before the component is read if a
    // message is expected.
    IDialogService* LoadDialogs() override { return Dialogs; }

    int Count(const std::string& what) const {
        return static_cast<int>(
            std::count_if(Notes.begin(), Notes.end(), [&](const Note& n) { return n.What == what; }));
    }

    TChartValueLists Lists;
    TChartValueList* XValues;
    TChartValueList* YValues;
    std::vector<Note> Notes;
    IDialogService* Dialogs = nullptr;
};

// clang-format off
QMX_BEGIN_CLASS(TListOwner, TComponent)
    .Obj("XValues", [](const TListOwner& o) { return o.XValues; })
    .Obj("YValues", [](const TListOwner& o) { return o.YValues; })
QMX_END_CLASS()
// clang-format on

namespace {

// Returns a copy, so the result stays as it was when the list is changed afterwards.
std::vector<double> ValuesOfValueList(const TChartValueList& l) { return {l.Values().begin(), l.Values().end()}; }

// The order is set after the values are in, so they are appended in the given sequence whatever
// order is asked for: ListOf({1, 2}, loDescending) holds 1, 2. Tests use this to start from a list
// that contradicts its own order.
std::unique_ptr<TChartValueList> ListOf(const std::vector<double>& values, TChartListOrder order = loNone) {
    auto l = std::make_unique<TChartValueList>(nullptr, "L");
    for (double v : values) l->AddValue(v);
    l->SetOrder(order);
    return l;
}

// ---- sorted insertion ---------------------------------------------------------------------
TEST(ValueList, InsertionFollowsTheOrderAndIsStable) {
    struct Row {
        const char* name;
        TChartListOrder order;
        // These go to AddValue one after another; indexes holds what each call must return at that
        // moment, and result the list at the end. A returned index may be outdated by a later
        // insertion in front of it.
        std::vector<double> added;
        std::vector<int> indexes;
        std::vector<double> result;
    };
    // First row: 3 lands at 0, 1 goes before it at 0, 2 between them at 1, and the second 2 behind
    // its equal at 2. Third row: after 5, 3, 3 the 4 goes in front of both threes at 1, and 9 in
    // front of everything at 0.
    const Row rows[] = {
        {"ascending, equal values behind", loAscending, {3, 1, 2, 2}, {0, 0, 1, 2}, {1, 2, 2, 3}},
        {"ascending in order", loAscending, {1, 2, 2, 5}, {0, 1, 2, 3}, {1, 2, 2, 5}},
        {"descending, equal to last appended", loDescending, {5, 3, 3, 4, 9}, {0, 1, 2, 1, 0}, {9, 5, 4, 3, 3}},
        {"no order appends", loNone, {3, 1, 2}, {0, 1, 2}, {3, 1, 2}},
        {"a NaN last stops the search: later values go behind it",
         loAscending,
         {1, NAN, 0.5},
         {0, 1, 2},
         {1, NAN, 0.5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TChartValueList l(nullptr, "X");
        l.SetOrder(row.order);
        std::vector<int> indexes;
        for (double v : row.added) indexes.push_back(l.AddValue(v));
        EXPECT_EQ(indexes, row.indexes);
        // An assertion, because the loop below indexes row.result by the list's count.
        ASSERT_EQ(l.Count(), static_cast<int>(row.result.size()));
        for (int i = 0; i < l.Count(); ++i) {
            // NaN compares unequal to itself, so an equality check would fail even where the right
            // value is stored.
            if (std::isnan(row.result[i])) EXPECT_TRUE(std::isnan(l[i])) << i;
            else EXPECT_EQ(l[i], row.result[i]) << i;
        }
    }
}

// AddValueSorted takes no argument; the value travels in PendingValue, which must be set before
// the call. Here 2 falls between 1 and 3, so the returned index is 1.
TEST(ValueList, PendingValueIsWhatAddValueSortedStores) {
    TChartValueList l(nullptr, "X");
    l.SetOrder(loAscending);
    l.AddValue(1);
    l.AddValue(3);
    l.PendingValue = 2;
    EXPECT_EQ(l.AddValueSorted(), 1);
    EXPECT_EQ(ValuesOfValueList(l), (std::vector<double>{1, 2, 3}));
}

// ---- statistics ---------------------------------------------------------------------------
TEST(ValueList, StatisticsOfSmallLists) {
    struct Row {
        const char* name;
        std::vector<double> values;
        double largest, smallest, sum, sumAbs, range;
    };
    // An empty list answers 0 to everything. For -3 and 2 the sum is -1, the sum of absolute
    // values 3 + 2 = 5, and the range 2 - (-3) = 5; a single value has range 0.
    const Row rows[] = {
        {"empty", {}, 0, 0, 0, 0, 0},
        {"-3 and 2", {-3, 2}, 2, -3, -1, 5, 5},
        {"one value", {-4}, -4, -4, -4, 4, 0},
        {"descending values", {5, 1, -2}, 5, -2, 4, 8, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto owned = ListOf(row.values);
        // Reading through a const reference requires that the statistics can be worked out on a
        // list the caller may not change.
        const TChartValueList& l = *owned;
        EXPECT_EQ(l.LargestValue(), row.largest);
        EXPECT_EQ(l.SmallestValue(), row.smallest);
        EXPECT_EQ(l.SumOfValues(), row.sum);
        EXPECT_EQ(l.SumOfAbsValues(), row.sumAbs);
        EXPECT_EQ(l.GetRange(), row.range);
    }
}

TEST(ValueList, OverwrittenValueIsNotResortedButCounted) {
    TListOwner o(nullptr);
    for (double v : {1, 2, 3}) o.XValues->AddValue(v);
    // Read once before the change, so the later reads have to take notice of it.
    EXPECT_EQ(o.XValues->LargestValue(), 3);
    // 10 stays at index 0 although the list is ascending. From here on the last element, 3, is no
    // longer the largest, so the extremes can't be taken from the ends of the list.
    o.XValues->SetValueAt(0, 10);
    EXPECT_EQ(ValuesOfValueList(*o.XValues), (std::vector<double>{10, 2, 3}));
    EXPECT_EQ(o.XValues->LargestValue(), 10);
    EXPECT_EQ(o.XValues->SumOfValues(), 15);
    // The three appends left no note; the one note is from SetValueAt and carries the index that
    // was written.
    EXPECT_EQ(o.Notes, (std::vector<TListOwner::Note>{{"dependents", 4, 0}}));
}

TEST(ValueList, RotateMovesTheFirstValueToTheEndAndKeepsTheStatistics) {
    auto owned = ListOf({1, 2, 3});
    TChartValueList& l = *owned;
    // Reading the sum brings the statistics up to date, without which Modified could not be
    // expected to be false after the rotation.
    EXPECT_EQ(l.SumOfValues(), 6);
    l.Rotate();
    EXPECT_EQ(ValuesOfValueList(l), (std::vector<double>{2, 3, 1}));
    // A rotation changes places but not the set of values, so the statistics count as current. The
    // extremes now lie inside the list {2, 3, 1}, not at its two ends.
    EXPECT_FALSE(l.Modified());
    EXPECT_EQ(l.LargestValue(), 3);
    EXPECT_EQ(l.SmallestValue(), 1);
    // With no first value to move, rotating does nothing and raises no error.
    TChartValueList empty(nullptr, "E");
    empty.Rotate();
    EXPECT_EQ(empty.Count(), 0);
}

// Random edits with statistics read now and then (so appends after a read
// take the incremental path), each read checked against a model written
// from the rules alone.
TEST(ValueList, StatisticsMatchTheIndexOrderOracle) {
    std::mt19937 rng(15);
    std::uniform_real_distribution<double> value(-1e6, 1e6);
    // mkdtemp overwrites the X characters in place, hence the writable string; the directory it
    // creates has a name of its own, so runs side by side do not share a file.
    std::string tmpl = (std::filesystem::temp_directory_path() / "qmx_value_stats_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::filesystem::path dir = tmpl;
    const auto in = dir / "in.txt";
    int reads = 0;
    {
        // Opened in a block of its own: leaving the block flushes and closes the file before the
        // script reads it.
        std::ofstream o(in);
        // Hexadecimal output keeps every bit, including the sign of a zero. The default format
        // would round to six digits, and the script would calculate with other numbers than the
        // list did.
        o << std::hexfloat;
        // Writes one line per read: the values in index order, a bar, then largest, smallest, sum
        // and sum of absolute values. Reading them here also brings the list's statistics up to
        // date, so the edits that follow start from a current state.
        const auto write = [&](const TChartValueList& l) {
            for (double x : l.Values()) o << x << ' ';
            o << '|' << l.LargestValue() << ' ' << l.SmallestValue() << ' ' << l.SumOfValues() << ' '
              << l.SumOfAbsValues() << '\n';
            ++reads;
        };
        // Non-decreasing lists read before any sum, added one by one and as
        // the X column of pairs: where the zeros at the top end differ in
        // sign, the extremes are those of the full pass.
        const std::vector<double> sortedLists[] = {
            {}, {-0.0}, {-0.0, 0.0}, {0.0, -0.0}, {-1, -0.0, 0.0, 0.0}, {-1, 0.0, -0.0},
            {-0.0, -0.0, 0.0}, {-3, -2}, {2, 3, 3}, {-2, 0.0, 1},
        };
        for (const std::vector<double>& values : sortedLists) {
            // The same values go into one by single appends and into pairs in bulk, so both ways
            // of filling a list are held to the same answers.
            TChartValueList one(nullptr, "Y"), pairs(nullptr, "X"), partner(nullptr, "Y");
            one.SetOrder(loAscending);
            pairs.SetOrder(loAscending);
            for (double v : values) one.AddValue(v);
            // The data pointer of an empty vector may be null, so the bulk call is left out; pairs
            // then stays empty, which is the result wanted for that row.
            if (!values.empty())
                TChartValueList::AppendValuePairs(pairs, partner, values.data(), values.data(), 1,
                                                  static_cast<int>(values.size()));
            write(one);
            write(pairs);
        }
        // Runs from 40 on draw from a few values with both zeros (ties
        // where only the bits tell which one a pass keeps) and append in
        // bulk as well.
        const double ties[] = {-0.0, 0.0, -1, 1, 2.5};
        for (int run = 0; run < 70; ++run) {
            const bool tied = run >= 40;
            TChartValueList l(nullptr, "Y");
            // Every third run keeps its list ascending, the others append in the order drawn.
            l.SetOrder(run % 3 == 0 ? loAscending : loNone);
            const int steps = 20 + static_cast<int>(rng() % 400);
            for (int s = 0; s < steps; ++s) {
                // Out of 20 draws, 12 append, 2 insert anywhere, and one each deletes, overwrites
                // and inserts at the end. The last three read the sums, except that in tied runs
                // two of them become bulk appends.
                const unsigned op = rng() % 20;
                // About one value in seven is scaled down by 1e-9, so tiny and huge terms meet and
                // the rounded sum depends on the order of the additions.
                const double v = tied ? ties[rng() % 5] : value(rng) * (rng() % 7 == 0 ? 1e-9 : 1.0);
                if (tied && (op == 17 || op == 18)) {
                    // In bulk: a column, or pairs with l as the X or the Y
                    // list of a free partner.
                    double bulk[12];
                    // k is at most 6, so the 2 * k values drawn next fit the 12 places of bulk.
                    const int k = 1 + static_cast<int>(rng() % 6);
                    for (int i = 0; i < 2 * k; ++i) bulk[i] = ties[rng() % 5];
                    // About half of the batches are sorted, so a bulk append can also leave a
                    // sorted list sorted.
                    if (rng() % 2) std::sort(bulk, bulk + 2 * k);
                    TChartValueList partner(nullptr, "P");
                    // AppendValues is handed just the count that AppendablePrefix reports for this
                    // column; the values behind that prefix are not passed on in this step.
                    if (op == 17) l.AppendValues(bulk, 1, l.AppendablePrefix(bulk, 1, k));
                    else if (rng() % 2) TChartValueList::AppendValuePairs(l, partner, &bulk[0], &bulk[1], 2, k);
                    else TChartValueList::AppendValuePairs(partner, l, &bulk[0], &bulk[1], 2, k);
                } else if (op < 12 || l.Count() == 0) l.AddValue(v);
                else if (op < 14) l.InsertValue(static_cast<int>(rng() % (l.Count() + 1)), v);
                else if (op < 15) l.DeleteValue(static_cast<int>(rng() % l.Count()));
                else if (op < 16) l.SetValueAt(static_cast<int>(rng() % l.Count()), v);
                else if (op < 17) l.InsertValue(l.Count(), v);
                else {
                    // A read of the sums: the cache is current from here on
                    // (the extremes of a sorted list are read without it).
                    l.SumOfValues();
                    // Skips the write below: the read is there to make the following edits start
                    // from current sums, and writes no line of its own.
                    continue;
                }
                // Written on about one step in five, so several edits pile up between two checks,
                // and on the last step unless that was a bare read.
                if (rng() % 5 == 0 || s == steps - 1) write(l);
            }
        }
    }
    // The fixed lists alone give 20 lines, ten lists written twice, so passing 100 shows that the
    // random runs took part.
    ASSERT_GT(reads, 100);
    const std::string cmd = std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/statistics_oracle.py < " + in.string();
    // The script gets the file on its standard input; an exit status of 0 is what counts as
    // agreement.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::filesystem::remove_all(dir);
}

// ---- in-place changes and their notifications -------------------------------------------
TEST(ValueList, InPlaceChangesTellTheOwner) {
    TListOwner o(nullptr);
    // X becomes 4, 5, 6 and loses its last value; DeleteRange with a quantity of 0 removes
    // nothing, which leaves 4, 5. Appending, inserting and deleting do not tell the owner, as the
    // empty Notes confirm.
    for (double v : {4, 5, 6}) o.XValues->AddValue(v);
    o.YValues->InsertValue(0, 1);
    o.XValues->DeleteValue(2);
    o.XValues->DeleteRange(0, 0);
    EXPECT_TRUE(o.Notes.empty());

    // From 4, 5 the exchange makes 5, 4, FillWithIndices writes 0, 1, and SetValueAt turns that
    // into 0, 7. Each call leaves one note: with the first index of the exchange, with 0 for the
    // fill, and with the index written.
    o.XValues->Exchange(1, 0);
    o.XValues->FillWithIndices();
    o.XValues->SetValueAt(1, 7);
    EXPECT_EQ(o.Notes,
              (std::vector<TListOwner::Note>{{"dependents", 4, 1}, {"dependents", 4, 0}, {"dependents", 4, 1}}));
    EXPECT_EQ(ValuesOfValueList(*o.XValues), (std::vector<double>{0, 7}));

    o.Notes.clear();
    // Six calls leave two notes: the first SetDateTime(true) asks for a repaint and the first
    // "Field1" for a check of the data source. Setting what is already set stays silent.
    o.XValues->SetDateTime(false);
    o.XValues->SetDateTime(true);
    o.XValues->SetDateTime(true);
    o.XValues->SetValueSource("");
    o.XValues->SetValueSource("Field1");
    o.XValues->SetValueSource("Field1");
    EXPECT_EQ(o.Notes, (std::vector<TListOwner::Note>{{"repaint"}, {"source"}}));
}

TEST(ValueList, SortMovesWholePointsThroughTheOwner) {
    TListOwner o(nullptr);
    // The owner made X ascending. Left like that, AddValue would sort X on the way in while Y is
    // appended, and the pairs would come apart before the sort under test.
    o.XValues->SetOrder(loNone);
    const double xs[] = {3, 1, 2, 1};
    const double ys[] = {30, 10, 20, 11};
    for (int i = 0; i < 4; ++i) {
        o.XValues->AddValue(xs[i]);
        o.YValues->AddValue(ys[i]);
    }
    o.XValues->Sort();  // loNone: nothing
    EXPECT_EQ(ValuesOfValueList(*o.XValues), (std::vector<double>{3, 1, 2, 1}));
    EXPECT_EQ(o.Count("swap"), 0);

    o.XValues->SetOrder(loAscending);
    // Now the list asks the owner for swaps, so Y moves along: the point (3, 30) ends up last in
    // both lists.
    o.XValues->Sort();
    EXPECT_GT(o.Count("swap"), 0);
    EXPECT_EQ(ValuesOfValueList(*o.XValues), (std::vector<double>{1, 1, 2, 3}));
    std::vector<double> y = ValuesOfValueList(*o.YValues);
    std::sort(y.begin(), y.begin() + 2);  // the two points at X 1 may come in either order
    EXPECT_EQ(y, (std::vector<double>{10, 11, 20, 30}));
    EXPECT_TRUE(o.XValues->KnownNonDecreasing());

    o.YValues->SetOrder(loDescending);
    // Sorting by Y drags X along into 3, 2, 1, 1. X still has its ascending order set, but its
    // values no longer follow it, so its sorted flag has to go.
    o.YValues->Sort();
    EXPECT_EQ(ValuesOfValueList(*o.YValues), (std::vector<double>{30, 20, 11, 10}));
    EXPECT_EQ(ValuesOfValueList(*o.XValues), (std::vector<double>{3, 2, 1, 1}));
    EXPECT_FALSE(o.XValues->KnownNonDecreasing());
    // The comparison follows the list's order: in a descending list 30 comes before 20, so the
    // answer is negative.
    EXPECT_EQ(o.YValues->CompareValues(0, 1), -1);
}

TEST(ValueList, LocateFindsTheFirstExactValue) {
    const auto owned = ListOf({1, 2, 3, 2});
    const TChartValueList& l = *owned;
    EXPECT_EQ(l.Locate(2), 1);
    EXPECT_EQ(l.Locate(2.5), -1);
    // The arguments are first index, last index and value: the 2 at index 1 lies before the range,
    // so the one at 3 is found. A reversed range finds nothing, and one reaching past both ends is
    // cut to the list.
    EXPECT_EQ(l.LocateInRange(2, 3, 2), 3);
    EXPECT_EQ(l.LocateInRange(3, 2, 2), -1);
    EXPECT_EQ(l.LocateInRange(-5, 50, 3), 2);
}

// ---- checked access ---------------------------------------------------------------------
TEST(ValueList, PublicAccessOutOfRangeRaises) {
    auto owned = ListOf({1, 2, 3});
    TChartValueList& l = *owned;
    TChartValueList empty(nullptr, "E");
    struct Row {
        const char* name;
        std::function<void()> call;
    };
    // Inserting at Count is allowed, as that appends, so its first bad index is Count + 1. The
    // other indexed calls already fail at Count.
    const Row rows[] = {
        {"GetValueAt(-1)", [&] { l.GetValueAt(-1); }},
        {"GetValueAt(Count)", [&] { l.GetValueAt(3); }},
        {"operator[]", [&] { (void)l[3]; }},
        {"SetValueAt(Count)", [&] { l.SetValueAt(3, 0); }},
        {"SetValueAt(-1)", [&] { l.SetValueAt(-1, 0); }},
        {"InsertValue(Count + 1)", [&] { l.InsertValue(4, 0); }},
        {"InsertValue(-1)", [&] { l.InsertValue(-1, 0); }},
        {"DeleteValue(Count)", [&] { l.DeleteValue(3); }},
        {"DeleteValue(-1)", [&] { l.DeleteValue(-1); }},
        {"DeleteRange(-1, 1)", [&] { l.DeleteRange(-1, 1); }},
        {"Exchange(0, 3)", [&] { l.Exchange(0, 3); }},
        {"CompareValues(0, -1)", [&] { l.CompareValues(0, -1); }},
        {"FirstValue of empty", [&] { empty.FirstValue(); }},
        {"LastValue of empty", [&] { empty.LastValue(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_THROW(row.call(), ChartException);
        // A call that raises must leave the values as they were; the rows also rely on this,
        // because they share one list.
        EXPECT_EQ(ValuesOfValueList(l), (std::vector<double>{1, 2, 3}));
    }
    try {
        l.GetValueAt(5);
    } catch (const ChartException& e) {
        // The message gives the list's name, the index asked for and the valid range: three values
        // make it 0 to 2.
        EXPECT_STREQ(e.what(), "Value list L: index 5 out of bounds (0 to 2).");
    }
    // A range reaching past the end is cut; a negative quantity removes nothing.
    l.DeleteRange(1, -2);
    EXPECT_EQ(l.Count(), 3);
    l.DeleteRange(1, 100);
    EXPECT_EQ(ValuesOfValueList(l), (std::vector<double>{1}));
    // Index 1 is the place right behind the one remaining value; starting there removes nothing
    // and is no error, unlike a negative start.
    l.DeleteRange(1, 1);
    EXPECT_EQ(l.Count(), 1);
}

// ---- the sorted flag and the visible range --------------------------------------------
TEST(ValueList, SortedFlagFollowsEveryChange) {
    struct Row {
        const char* name;
        std::function<void(TChartValueList&)> change;
        bool sorted;
    };
    // Each change is applied to 1, 2, 3, 4. Putting 2.5 at index 2 keeps it between 2 and 4; 0
    // there would fall below its neighbour 2. A NaN has no place in an order, so it clears the
    // flag wherever it is stored.
    const Row rows[] = {
        {"appends in order", [](TChartValueList& l) { l.AddValue(5); }, true},
        {"equal append", [](TChartValueList& l) { l.AddValue(4); }, true},
        {"insert between neighbours", [](TChartValueList& l) { l.InsertValue(1, 1.5); }, true},
        {"insert out of place", [](TChartValueList& l) { l.InsertValue(1, 9); }, false},
        {"NaN appended", [](TChartValueList& l) { l.AddValue(NAN); }, false},
        {"SetValueAt within neighbours", [](TChartValueList& l) { l.SetValueAt(2, 2.5); }, true},
        {"SetValueAt below its left neighbour", [](TChartValueList& l) { l.SetValueAt(2, 0); }, false},
        {"SetValueAt NaN", [](TChartValueList& l) { l.SetValueAt(0, NAN); }, false},
        {"Exchange", [](TChartValueList& l) { l.Exchange(0, 1); }, false},
        {"Rotate", [](TChartValueList& l) { l.Rotate(); }, false},
        {"delete keeps", [](TChartValueList& l) { l.DeleteValue(1); }, true},
        {"FillWithIndices after disorder",
         [](TChartValueList& l) {
             // The exchange clears the flag first, so the fill has to set it again: the indexes 0
             // to 3 are in order whatever was there before.
             l.Exchange(0, 3);
             l.FillWithIndices();
         },
         true},
        {"ClearAll after disorder",
         [](TChartValueList& l) {
             // Same idea: the rotation clears the flag, and an emptied list counts as sorted
             // again.
             l.Rotate();
             l.ClearAll();
         },
         true},
        {"descending order appends a smaller value",
         [](TChartValueList& l) {
             // 0.5 is smaller than the last value 4, so a descending list appends it. That obeys
             // the order but gives 1, 2, 3, 4, 0.5: the flag speaks of non-decreasing values, not
             // of the order set.
             l.SetOrder(loDescending);
             l.AddValue(0.5);
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto owned = ListOf({1, 2, 3, 4}, loAscending);
        TChartValueList& l = *owned;
        ASSERT_TRUE(l.KnownNonDecreasing());
        row.change(l);
        EXPECT_EQ(l.KnownNonDecreasing(), row.sorted);
    }
}

// A drawing that keeps what it built from a column relies on the count: any
// change of a value must raise it, reading and reserving must not.
TEST(ValueList, EveryChangeOfTheValuesRaisesTheChangeCount) {
    struct Row {
        const char* name;
        std::function<void(TChartValueList&)> act;
        bool changes;
    };
    const Row rows[] = {
        {"append", [](TChartValueList& l) { l.AddValue(5); }, true},
        {"sorted insert in the middle", [](TChartValueList& l) { l.AddValue(2.5); }, true},
        {"InsertValue", [](TChartValueList& l) { l.InsertValue(0, 0); }, true},
        {"DeleteValue", [](TChartValueList& l) { l.DeleteValue(3); }, true},
        {"DeleteRange", [](TChartValueList& l) { l.DeleteRange(1, 2); }, true},
        {"SetValueAt", [](TChartValueList& l) { l.SetValueAt(1, 7); }, true},
        {"StoreValueAt", [](TChartValueList& l) { l.StoreValueAt(1, 7); }, true},
        {"FillWithIndices", [](TChartValueList& l) { l.FillWithIndices(); }, true},
        {"Exchange", [](TChartValueList& l) { l.Exchange(0, 2); }, true},
        {"Rotate", [](TChartValueList& l) { l.Rotate(); }, true},
        {"Sort into the other order",
         [](TChartValueList& l) {
             // The list is already ascending; turning the order round makes sure that the sort has
             // something to move.
             l.SetOrder(loDescending);
             l.Sort();
         },
         true},
        {"ClearAll", [](TChartValueList& l) { l.ClearAll(); }, true},
        {"statistics and search",
         [](TChartValueList& l) {
             (void)l.LargestValue();
             (void)l.SumOfAbsValues();
             (void)l.Locate(3);
             (void)l.VisibleIndexRange(1, 3, false);
         },
         false},
        {"Reserve", [](TChartValueList& l) { l.Reserve(1000); }, false},
        {"empty DeleteRange", [](TChartValueList& l) { l.DeleteRange(4, 3); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto owned = ListOf({1, 2, 3, 4}, loAscending);
        TChartValueList& l = *owned;
        // Taken after the list is filled, since filling it raises the count as well. A change may
        // raise it by more than one, so the rows compare with greater than.
        const std::uint64_t before = l.ChangeCount();
        row.act(l);
        if (row.changes) EXPECT_GT(l.ChangeCount(), before);
        else EXPECT_EQ(l.ChangeCount(), before);
    }
}

TEST(ValueList, VisibleRangeOfTenPoints) {
    TChartValueList l(nullptr, "X");
    l.SetOrder(loAscending);
    for (int i = 0; i < 10; ++i) l.AddValue(i);
    struct Row {
        const char* name;
        double low, high;
        bool keepEdge;
        TVisibleIndexRange range;
    };
    // Each value equals its index. For 2.5 to 6.5 the first value inside is 3 and the last 6;
    // keeping the edge adds 7. A range between two values gives a first index above the last, so a
    // loop from first to last does not run.
    const Row rows[] = {
        {"point-like type", 2.5, 6.5, false, {3, 6}},
        {"line-like type keeps the point beyond the edge", 2.5, 6.5, true, {3, 7}},
        {"all values left of the range", 10, 20, false, {-1, -1}},
        {"all values right of the range", -20, -10, false, {0, 0}},
        {"everything", -1, 100, false, {0, 9}},
        {"bounds on values", 2, 6, false, {2, 6}},
        {"between two values", 2.2, 2.7, false, {3, 2}},
    };
    auto owned = ListOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    TChartValueList& unsorted = *owned;
    // The second store brings the value back but not the flag, since the list does not check
    // itself again.
    unsorted.SetValueAt(0, NAN);  // the same values with the flag off: the scans
    unsorted.SetValueAt(0, 0);
    ASSERT_FALSE(unsorted.KnownNonDecreasing());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(l.VisibleIndexRange(row.low, row.high, row.keepEdge), row.range);
        EXPECT_EQ(unsorted.VisibleIndexRange(row.low, row.high, row.keepEdge), row.range);
    }
    EXPECT_EQ(TChartValueList(nullptr, "E").VisibleIndexRange(0, 1, false), TVisibleIndexRange{});
}

// The binary search answers what the scans answer, on every list the flag
// calls sorted; lists left unsorted (by SetValueAt, NaN) take the scans.
TEST(ValueList, BinaryVisibleRangeEqualsTheLinearScans) {
    std::mt19937 rng(1501);
    const double inf = std::numeric_limits<double>::infinity();
    int binaryRuns = 0;
    for (int run = 0; run < 3000; ++run) {
        TChartValueList l(nullptr, "X");
        // Mostly ascending lists, which take the binary search unless an edit spoils them; every
        // fifth run appends in random order.
        l.SetOrder(run % 5 == 0 ? loNone : loAscending);
        const int n = static_cast<int>(rng() % 40);
        // Values are multiples of 0.5 from 0 to 9.5, so with up to 39 of them ties are common and
        // many fall exactly on one of the bounds used below.
        for (int i = 0; i < n; ++i) l.AddValue(static_cast<double>(rng() % 20) / 2);
        const unsigned edit = rng() % 10;
        if (edit == 1 && n > 0) l.SetValueAt(static_cast<int>(rng() % n), static_cast<double>(rng() % 20) / 2);
        if (edit == 2 && n > 0) l.SetValueAt(static_cast<int>(rng() % n), NAN);
        if (edit == 3) l.InsertValue(static_cast<int>(rng() % (n + 1)), static_cast<double>(rng() % 20) / 2);
        if (edit == 4 && n > 1) l.DeleteValue(static_cast<int>(rng() % n));
        if (edit == 5 && n > 0) l.Exchange(static_cast<int>(rng() % n), static_cast<int>(rng() % n));
        if (edit == 6) l.Rotate();
        if (edit == 7 && n > 0) {
            l.SetValueAt(static_cast<int>(rng() % n), static_cast<double>(rng() % 20) / 2);
            l.SetOrder(loAscending);
            l.Sort();
        }
        // Sorting can't give a NaN a proper place, so after this edit the flag must not claim a
        // sorted list.
        if (edit == 8 && n > 0) {
            l.SetValueAt(static_cast<int>(rng() % n), NAN);
            l.SetOrder(loAscending);
            l.Sort();
        }
        if (edit == 9 && n > 2) {
            l.Rotate();
            l.FillWithIndices();
        }

        std::vector<double> v = ValuesOfValueList(l);
        // is_sorted alone is not enough: every comparison with NaN is false, so it would accept 1,
        // NaN, 0.5.
        const bool reallySorted = std::is_sorted(v.begin(), v.end()) &&
            std::none_of(v.begin(), v.end(), [](double x) { return std::isnan(x); });
        // Checked in one direction: a sorted list without the flag is allowed and just takes the
        // scans, but a flag on an unsorted list would send the binary search astray.
        if (l.KnownNonDecreasing()) {
            ASSERT_TRUE(reallySorted) << "run " << run;
            ++binaryRuns;
        }
        // Bounds on values, between them, beyond both ends, infinite and NaN. Low and high are
        // drawn independently, so reversed ranges come up as well.
        const double bounds[] = {-1, 0, 0.5, 2, 3.25, 5, 9.5, 12, -inf, inf, NAN};
        for (int k = 0; k < 12; ++k) {
            const double low = bounds[rng() % std::size(bounds)];
            const double high = bounds[rng() % std::size(bounds)];
            for (bool keep : {false, true}) {
                const TVisibleIndexRange fast = l.VisibleIndexRange(low, high, keep);
                const TVisibleIndexRange scan = l.ScanVisibleIndexRange(low, high, keep);
                ASSERT_EQ(fast, scan) << "run " << run << " low " << low << " high " << high << " keep " << keep
                                      << " → " << fast.First << ',' << fast.Last << " vs " << scan.First << ','
                                      << scan.Last;
            }
        }
    }
    // Without enough flagged lists the loop would merely compare the scans with themselves.
    EXPECT_GT(binaryRuns, 800);
}

// ---- stream ---------------------------------------------------------------------------
TEST(ValueList, SettingsRoundTripThroughTheComponentStream) {
    TListOwner o(nullptr);
    o.SetName("S");
    o.XValues->SetDateTime(true);
    o.XValues->SetValueSource("Time");
    o.YValues->SetOrder(loDescending);
    o.YValues->SetDateTimeDefault(true);
    o.XValues->AddValue(1);
    TMemoryStream m;
    WriteComponentToStream(o, m);
    std::string bin(static_cast<size_t>(m.GetSize()), '\0');
    // Writing leaves the position at the end, so the stream is rewound before it is read, here and
    // again for the reader below.
    m.SetPosition(0);
    m.Read(bin.data(), bin.size());
    const std::string text = ObjectBinaryToText(bin);
    EXPECT_NE(text.find("XValues.DateTime = True"), std::string::npos) << text;
    // DateTime equal to the list's own default is not written.
    EXPECT_EQ(text.find("YValues.DateTime"), std::string::npos) << text;
    EXPECT_NE(text.find("XValues.Name = 'X'"), std::string::npos) << text;
    EXPECT_NE(text.find("XValues.Order = loAscending"), std::string::npos) << text;
    EXPECT_NE(text.find("YValues.Order = loDescending"), std::string::npos) << text;
    EXPECT_NE(text.find("XValues.ValueSource = 'Time'"), std::string::npos) << text;
    EXPECT_EQ(text.find("Multiplier"), std::string::npos) << text;

    m.SetPosition(0);
    TClassRegistry reg;
    // The reader creates the object from the class name in the stream, which it can look up only
    // if the class is registered.
    reg.Register<TListOwner>();
    std::unique_ptr<TListOwner> r(static_cast<TListOwner*>(ReadComponentFromStream(m, reg)));
    EXPECT_TRUE(r->XValues->GetDateTime());
    EXPECT_EQ(r->XValues->GetValueSource(), "Time");
    EXPECT_EQ(r->YValues->GetOrder(), loDescending);
    EXPECT_EQ(r->XValues->GetOrder(), loAscending);
    EXPECT_EQ(r->XValues->GetName(), "X");
}

TEST(ValueList, ObsoleteMultiplierShowsOneMessageUnlessItIsOne) {
    struct Row {
        const char* value;
        int messages;
    };
    // A whole number and a fraction are both tried, since the text form writes them differently;
    // either spelling of one passes without a message.
    const Row rows[] = {{"1", 0}, {"1.0", 0}, {"2", 1}, {"0.5", 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        const std::string text = std::string("object S: TListOwner\n  XValues.Multiplier = ") + row.value +
            "\n  XValues.Order = loDescending\nend\n";
        TMemoryStream m(ObjectTextToBinary(text));
        TScriptedDialogs dialogs;
        // The answer is queued before the read, and just for the rows that are to show a message.
        if (row.messages) dialogs.AnswerMessage(mrOk);
        TListOwner o(nullptr);
        o.Dialogs = &dialogs;
        TClassRegistry reg;
        reg.Register<TListOwner>();
        // Reads into the existing owner, so the dialogs set on it are in place while its
        // properties load. The Order that follows Multiplier in the text shows that loading goes
        // on after the message.
        ReadComponentFromStream(m, reg, &o);
        ASSERT_EQ(static_cast<int>(dialogs.Requests().size()), row.messages);
        if (row.messages) {
            // rfind with start position 0 can match at the beginning only, which makes this a test
            // for the prefix.
            EXPECT_EQ(dialogs.Requests()[0].Text.rfind("Error: Multiplier property is obsolete.\n", 0), 0u)
                << dialogs.Requests()[0].Text;
        }
        EXPECT_EQ(o.XValues->GetOrder(), loDescending);
    }
}

TEST(ValueList, AssignCopiesSettingsNotValues) {
    auto owned = ListOf({1, 2}, loDescending);
    TChartValueList& a = *owned;
    a.SetDateTime(true);
    a.SetValueSource("F");
    TChartValueList b(nullptr, "B");
    b.AddValue(7);
    b.Assign(a);
    EXPECT_EQ(b.GetOrder(), loDescending);
    EXPECT_TRUE(b.GetDateTime());
    EXPECT_EQ(b.GetValueSource(), "F");
    // The name and the values belong to the list itself: b stays "B" with its single 7 even though
    // it now has a descending order.
    EXPECT_EQ(b.GetName(), "B");
    EXPECT_EQ(ValuesOfValueList(b), (std::vector<double>{7}));
    TChartValueLists lists;
    // The container checks its index like the lists do: with nothing in it, even 0 is out of
    // range.
    EXPECT_THROW(lists.GetList(0), ChartException);
}

}  // namespace
}  // namespace qmx
