// The dataset base as its watchers see it: the news a data source hears for
// each operation (held while controls are disabled), bookmarks, aggregate
// fields, date-time fields, refreshing, and a dataset going away under its
// data source; on the in-memory dataset and on a table.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/rtl/files.h"

namespace qmx {
namespace {

// Writes down what it hears: "S<state>" for a state change, "D" for data,
// "U" for a record about to be posted.
class TRecordingSource : public TDataSource {
public:
    // Starts without a dataset. A test attaches one with SetDataSet and then clears Heard, because
    // attaching is itself heard as a state change.
    TRecordingSource() : TDataSource(nullptr) {}
    std::string Heard;

protected:
    void StateChanged() override { Heard += "S" + std::to_string(static_cast<int>(State())) + " "; }
    void DataChanged() override { Heard += "D "; }
    void UpdateData() override { Heard += "U "; }
};

// Returns an open dataset standing on its first record and owned by the caller. Names run from 'a'
// in step with the values: {1.0, 2.0, 3.0} gives a/1, b/2, c/3. A std::monostate among the values
// makes a NULL.
std::unique_ptr<TMemDataSet> MakeNumbers(std::vector<TFieldValue> values) {
    auto d = std::make_unique<TMemDataSet>();
    d->SetFields({{"Name", TFieldType::ftString, 10, false}, {"Value", TFieldType::ftFloat, 0, false}});
    d->Open();
    int i = 0;
    for (const TFieldValue& v : values) d->AppendRecord({std::string(1, static_cast<char>('a' + i++)), v});
    d->First();
    return d;
}

TEST(DataSetNews, EachOperationTellsItsDataSources) {
    // 0 inactive, 1 browse, 2 edit, 3 insert.
    struct Case {
        const char* name;
        std::function<void(TMemDataSet&)> op;
        const char* heard;
    };
    // The texts are compared whole, so the order and number of the news count as much as their
    // kind. A call that moves nothing is silent: First on the first record gives nothing, and Last
    // followed by Next gives a single "D ". In an edit, "U " comes before the state returns to
    // browse, while the record can still take values.
    const std::vector<Case> cases = {
        {"open",
         [](TMemDataSet& d) {
             d.Close();
             d.Open();
         },
         "S0 S1 D "},
        {"next", [](TMemDataSet& d) { d.Next(); }, "D "},
        {"first on the first record", [](TMemDataSet& d) { d.First(); }, ""},
        {"next at the end",
         [](TMemDataSet& d) {
             d.Last();
             d.Next();
         },
         "D "},
        {"edit and post",
         [](TMemDataSet& d) {
             d.Edit();
             d.FieldByName("Value").SetAsFloat(9);
             d.Post();
         },
         "S2 U S1 D "},
        {"append and cancel",
         [](TMemDataSet& d) {
             d.Append();
             d.Cancel();
         },
         "S3 S1 D "},
        {"delete", [](TMemDataSet& d) { d.Delete(); }, "D "},
        {"refresh", [](TMemDataSet& d) { d.Refresh(); }, "D "},
        {"close", [](TMemDataSet& d) { d.Close(); }, "S0 "},
        {"moves while controls are disabled: one change at the end",
         [](TMemDataSet& d) {
             // Both moves are held back and merged, so the source hears one "D " and not two.
             d.DisableControls();
             d.Next();
             d.Next();
             d.EnableControls();
         },
         "D "},
        {"nested disabling: told at the outermost enabling",
         [](TMemDataSet& d) {
             // Disabling is counted: two calls need two enablings, and the news waits for the
             // second.
             d.DisableControls();
             d.DisableControls();
             d.Next();
             d.EnableControls();
             if (d.ControlsDisabled()) d.Next();
             d.EnableControls();
         },
         "D "},
        {"a post while disabled: the update passes, the data change comes at the end",
         [](TMemDataSet& d) {
             // The state goes to edit and back while controls are disabled, so neither change is
             // told at the end. The update is not held back, since it has to come before the
             // record is written.
             d.DisableControls();
             d.Edit();
             d.Post();
             d.EnableControls();
         },
         "U D "},
    };
    for (const Case& c : cases) {
        // Each case gets a new dataset on its first record, so no case depends on the one before.
        // The source is declared after it and is therefore destroyed first.
        auto d = MakeNumbers({1.0, 2.0, 3.0});
        TRecordingSource source;
        source.SetDataSet(d.get());
        // Drops the "S1 " of attaching, leaving only what the operation causes.
        source.Heard.clear();
        c.op(*d);
        EXPECT_EQ(source.Heard, c.heard) << c.name;
    }
}

TEST(DataSetNews, SourceTakesTheStateOfItsDataSetAndForgetsItWhenItGoes) {
    auto d = MakeNumbers({1.0});
    TRecordingSource source;
    source.SetDataSet(d.get());
    // Attaching to an open dataset tells the state but sends no data change.
    EXPECT_EQ(source.Heard, "S1 ");
    EXPECT_EQ(source.State(), TDataSetState::dsBrowse);
    // A disabled source reports itself inactive although its dataset is still open and attached.
    source.SetEnabled(false);
    EXPECT_EQ(source.State(), TDataSetState::dsInactive);
    source.SetEnabled(true);
    source.Heard.clear();
    // Destroying the dataset must clear the pointer held by the source and tell it the inactive
    // state, or the source would go on pointing at freed memory.
    d.reset();
    EXPECT_EQ(source.GetDataSet(), nullptr);
    EXPECT_EQ(source.Heard, "S0 ");
    EXPECT_EQ(source.State(), TDataSetState::dsInactive);
}

TEST(DataSetBookmarks, ComeBackToTheRecordUntilItIsDeleted) {
    auto d = MakeNumbers({1.0, 2.0, 3.0});
    // A dataset that was never opened has no record to mark, so its bookmark is empty.
    EXPECT_TRUE(TMemDataSet().GetBookmark().Empty());
    d->Next();
    const TBookmark b = d->GetBookmark();
    d->Last();
    // The new record moves the cursor and changes the count between taking the bookmark and using
    // it. The bookmark must still lead to the record with 2.0.
    d->AppendRecord({std::string("z"), 4.0});
    d->GotoBookmark(b);
    EXPECT_EQ(d->FieldByName("Value").AsFloat(), 2.0);
    EXPECT_FALSE(d->Eof());
    d->Delete();
    EXPECT_FALSE(d->BookmarkValid(b));
    EXPECT_EQ(d->FieldByName("Value").AsFloat(), 3.0);  // the next record became current
    // Going to the bookmark of a deleted record raises and leaves the cursor where it was, on 3.0.
    EXPECT_THROW(d->GotoBookmark(b), EDatabaseError);
    EXPECT_EQ(d->FieldByName("Value").AsFloat(), 3.0);
}

TEST(DataSetAggregates, SummariseTheFieldOverEveryRecordSkippingNulls) {
    struct Case {
        TAggregateKind kind;
        TFieldValue expected;
    };
    // The values are 3.0, NULL, -1.5 and 5.0. The sum is 6.5 and the count 3, so the average is
    // 6.5 / 3 and not 6.5 / 4.
    const std::vector<Case> cases = {{TAggregateKind::agSum, 6.5},
                                     {TAggregateKind::agCount, int64_t{3}},
                                     {TAggregateKind::agMin, -1.5},
                                     {TAggregateKind::agMax, 5.0},
                                     {TAggregateKind::agAvg, 6.5 / 3}};
    for (const Case& c : cases) {
        TMemDataSet d;
        d.SetFields({{"Name", TFieldType::ftString, 10, false}, {"Value", TFieldType::ftFloat, 0, false}});
        // "value" is spelled differently from the field "Value" on purpose: the source field is
        // found in any letter case. The aggregate is added before Open, which makes the fields.
        d.AddAggregate("Total", c.kind, "value");
        d.Open();
        for (TFieldValue v : std::vector<TFieldValue>{3.0, std::monostate{}, -1.5, 5.0})
            d.AppendRecord({std::string("r"), v});
        d.First();
        // Stops on the second record, the one with the NULL, so a read of the total that moved the
        // cursor would show up below.
        d.Next();
        TField& total = d.FieldByName("Total");
        EXPECT_EQ(total.FieldKind(), TFieldKind::fkAggregate);
        // TFieldValue compares the kind held as well as the number, so the count must be an
        // int64_t and the others a double.
        EXPECT_EQ(total.Value(), c.expected) << static_cast<int>(c.kind);
        // Reading it leaves the current record alone.
        EXPECT_TRUE(d.FieldByName("Value").IsNull());
        d.Edit();
        // An aggregate cannot be written even in edit state, when ordinary fields can.
        EXPECT_THROW(total.SetAsFloat(1), EDatabaseError);
        d.Cancel();
    }
    TMemDataSet empty;
    empty.SetFields({{"Value", TFieldType::ftFloat, 0, false}});
    empty.AddAggregate("Total", TAggregateKind::agSum, "Value");
    empty.AddAggregate("N", TAggregateKind::agCount, "Value");
    empty.Open();
    // With no records there is nothing to add up, so the sum is NULL and not 0, while a count is a
    // plain 0.
    EXPECT_TRUE(empty.FieldByName("Total").IsNull());
    EXPECT_EQ(empty.FieldByName("N").Value(), TFieldValue{int64_t{0}});
    TMemDataSet wrong;
    wrong.SetFields({{"Value", TFieldType::ftFloat, 0, false}});
    wrong.AddAggregate("Total", TAggregateKind::agSum, "Missing");
    // AddAggregate accepts an unknown source field. The mistake comes out when Open looks for it,
    // and the dataset stays inactive.
    EXPECT_THROW(wrong.Open(), EDatabaseError);
    EXPECT_FALSE(wrong.Active());
}

class TableDataSet : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = tmp_.Path() + "d.sqlite3";
        db_.Open(file_);
        db_.CreateTable("runs",
                        {{"Stamp", TFieldType::ftDateTime, 0, false}, {"Value", TFieldType::ftFloat, 0, false}});
    }
    // Runs a query on a connection of its own, so it sees what was written to the file. It joins
    // the first column of each row, with "|" after each value. That column must not be NULL,
    // because a string is built from the pointer directly.
    std::string Raw(const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open(file_.c_str(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        std::string out;
        while (sqlite3_step(st) == SQLITE_ROW)
            out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + "|";
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
    TTempFolder tmp_;
    std::string file_;
    TDatabase db_;
};

TEST_F(TableDataSet, DateTimesAreStoredAsSqliteDateTextAndReadBack) {
    TTable t(db_, "runs");
    t.Open();
    EXPECT_EQ(t.FieldByName("Stamp").DataType(), TFieldType::ftDateTime);
    t.Append();
    // A date-time is a number of days with the time as its fraction, so a date and a time are
    // simply added.
    t.FieldByName("Stamp").SetAsDateTime(EncodeDate(2026, 3, 7) + EncodeTime(14, 5, 9, 0));
    t.Post();
    t.Append();
    // A "T" between date and time and missing seconds are both accepted. Day-first text with dots,
    // tried further down, is not.
    t.FieldByName("Stamp").SetAsString("2025-12-31T23:59");
    t.Post();
    t.Append();
    EXPECT_THROW(t.FieldByName("Stamp").SetAsString("31.12.2025"), EConvertError);
    // The refused text leaves the dataset in insert state. Cancel drops that record, so the query
    // below finds two rows.
    t.Cancel();
    // What SQLite's own date functions make of the stored text.
    EXPECT_EQ(Raw("SELECT strftime('%Y/%m/%d %H', Stamp) FROM runs ORDER BY rowid"), "2026/03/07 14|2025/12/31 23|");
    t.First();
    EXPECT_DOUBLE_EQ(t.FieldByName("Stamp").AsDateTime(), EncodeDate(2026, 3, 7) + EncodeTime(14, 5, 9, 0));
    TFormatSettings fs = TFormatSettings::Invariant();
    EXPECT_EQ(t.FieldByName("Stamp").DisplayText(fs), "2026-03-07 14:05:09");
    EXPECT_EQ(t.FieldByName("Value").DisplayText(fs), "");
}

TEST_F(TableDataSet, RefreshSeesRowsOfAnotherConnectionAndStaysOnTheRecord) {
    TTable t(db_, "runs");
    t.Open();
    for (double v : {1.0, 2.0}) {
        t.Append();
        t.FieldByName("Value").SetAsFloat(v);
        t.Post();
    }
    t.First();
    TDatabase other;
    other.Open(file_);
    TTable t2(other, "runs");
    t2.Open();
    t2.First();
    // Over the second connection the row with 1 goes and one with 3 comes, so the file holds 2 and
    // 3 while the first table still stands on its old first record.
    t2.Delete();
    t2.Append();
    t2.FieldByName("Value").SetAsFloat(3);
    t2.Post();
    TRecordingSource source;
    source.SetDataSet(&t);
    source.Heard.clear();
    // The count is 2 before and after the refresh, one row having gone and one having come. Only
    // the values read below show that the rows were read again.
    EXPECT_EQ(t.RecordCount(), 2);
    t.Refresh();
    EXPECT_EQ(source.Heard, "D ");
    EXPECT_EQ(t.RecordCount(), 2);
    // The first record went: the cursor stays at the same place.
    EXPECT_EQ(t.FieldByName("Value").AsFloat(), 2.0);
    t.Last();
    EXPECT_EQ(t.FieldByName("Value").AsFloat(), 3.0);
    // Opening puts the cursor on the first record, not past the end.
    t.Close();
    t.Open();
    EXPECT_FALSE(t.Eof());
    EXPECT_TRUE(t.Bof());
    int seen = 0;
    for (; !t.Eof(); t.Next()) ++seen;
    EXPECT_EQ(seen, 2);
    // Field definitions without opening.
    TTable closed(db_, "runs");
    // Reads the names and types of the columns but makes no field objects, so FieldDefs has two
    // entries while FieldCount stays 0.
    closed.UpdateFieldDefs();
    ASSERT_EQ(closed.FieldDefs().size(), 2u);
    EXPECT_EQ(closed.FieldDefs()[1].Name, "Value");
    EXPECT_EQ(closed.FieldCount(), 0);
}

}  // namespace
}  // namespace qmx
