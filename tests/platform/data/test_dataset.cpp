// Desktop tables over SQLite: navigation, editing, NULL reads, quoting of odd
// field names and values that look like SQL.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/rtl/files.h"

namespace qmx {
namespace {

// Fixture for the table tests. Each test gets a new database file with one table whose field names
// hold a plus, a minus and a double quote, so a statement built from unquoted names would not
// work. Only Machine_name is required and limited, to 20 characters. Members are destroyed in
// reverse order, so db_ goes before tmp_, the folder its file lies in.
class DatasetTest : public ::testing::Test {
protected:
    void SetUp() override {
        fileName_ = tmp_.Path() + "t.sqlite3";
        db_.Open(fileName_);
        db_.CreateTable("machines",
                        {{"Machine_name", TFieldType::ftString, 20, true},
                         {"Notes", TFieldType::ftMemo, 0, false},
                         {"Ntba_dok_p", TFieldType::ftFloat, 0, false},
                         {"Vdi_ps+u", TFieldType::ftFloat, 0, false},
                         {"Bsi_ru-", TFieldType::ftFloat, 0, false},
                         {"Odd\"name", TFieldType::ftInteger, 0, false}});
    }
    // Leaves the new record current, with Notes and the other fields still NULL. Tests that edit
    // straight after adding rely on that position.
    void AddMachine(TTable& t, const std::string& name, double v) {
        t.Append();
        t.FieldByName("Machine_name").SetAsString(name);
        t.FieldByName("Vdi_ps+u").SetAsFloat(v);
        t.Post();
    }
    // Reads one value with a separate connection: what really reached the file.
    std::vector<std::string> RawNames() {
        sqlite3* db = nullptr;
        sqlite3_open(fileName_.c_str(), &db);
        sqlite3_stmt* st = nullptr;
        // New rows get growing rowids here, so this order is the order in which the records were
        // appended and can be compared with the list a test wrote.
        sqlite3_prepare_v2(db, "SELECT Machine_name FROM machines ORDER BY rowid", -1, &st, nullptr);
        std::vector<std::string> out;
        // SQLite's text pointer is only good until the next step, so each name is copied into its
        // own string at once.
        while (sqlite3_step(st) == SQLITE_ROW)
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }

    TTempFolder tmp_;
    std::string fileName_;
    TDatabase db_;
};

// SQL ends a quoted identifier at the next single double quote, so an inner one is written twice:
// a"b becomes "a""b". An empty name still gets its pair of quotes.
TEST(QuoteIdentifierTest, QuotesAndDoublesInnerQuotes) {
    EXPECT_EQ(QuoteIdentifier("Vdi_ps+u"), "\"Vdi_ps+u\"");
    EXPECT_EQ(QuoteIdentifier("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(QuoteIdentifier(""), "\"\"");
}

TEST_F(DatasetTest, AppendNavigateAndCount) {
    TTable t(db_, "machines");
    t.Open();
    // An empty table is at its end as soon as it opens. Record numbers start at 1, so 0 stands for
    // no current record.
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.RecNo(), 0);
    AddMachine(t, "A", 1.5);
    AddMachine(t, "B", 2.5);
    AddMachine(t, "C", 3.5);
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(t.RecNo(), 3);  // the appended record is current

    std::vector<std::string> seen;
    for (t.First(); !t.Eof(); t.Next()) seen.push_back(t.FieldByName("Machine_name").AsString());
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(t.FieldByName("Machine_name").AsString(), "C");  // Next at the end stays on the last
    // The loop ended with Eof set but the cursor still on C, so one Prior is enough to reach B.
    t.Prior();
    EXPECT_EQ(t.FieldByName("Machine_name").AsString(), "B");
    t.First();
    // Prior on the first record has nowhere to go: Bof holds and A stays current.
    t.Prior();
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(t.FieldByName("Machine_name").AsString(), "A");

    // Reopened from the file: same records, same order.
    t.Close();
    // A closed table has no fields to look up, so the lookup raises instead of handing out an old
    // value.
    EXPECT_THROW(t.FieldByName("Machine_name"), EDatabaseError);
    t.Open();
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(t.FieldByName("Machine_name").AsString(), "A");
    EXPECT_DOUBLE_EQ(t.FieldByName("Vdi_ps+u").AsFloat(), 1.5);
}

TEST_F(DatasetTest, NullReadsAsZeroAndEmpty) {
    TTable t(db_, "machines");
    t.Open();
    t.Append();
    t.FieldByName("Machine_name").SetAsString("M");
    t.Post();
    // The typed reads turn NULL into 0 or an empty string, so IsNull is the only one of these
    // calls that tells a NULL from a stored zero.
    for (const char* name : {"Notes", "Ntba_dok_p", "Vdi_ps+u", "Bsi_ru-", "Odd\"name"}) {
        SCOPED_TRACE(name);
        TField& f = t.FieldByName(name);
        EXPECT_TRUE(f.IsNull());
        EXPECT_EQ(f.AsFloat(), 0.0);
        EXPECT_EQ(f.AsInteger(), 0);
        EXPECT_EQ(f.AsString(), "");
    }
    // A value set and cleared again is stored as NULL.
    t.Edit();
    t.FieldByName("Bsi_ru-").SetAsFloat(4.0);
    t.FieldByName("Bsi_ru-").Clear();
    t.Post();
    EXPECT_TRUE(t.FieldByName("Bsi_ru-").IsNull());
}

TEST_F(DatasetTest, FieldsWithSignsAndQuotesInTheirNamesAreStoredSeparately) {
    TTable t(db_, "machines");
    t.Open();
    // ASSERT ends the test here on a wrong count, because the index reads that follow need six
    // fields. Indexes start at 0 and follow the order of CreateTable.
    ASSERT_EQ(t.FieldCount(), 6);
    EXPECT_EQ(t.Fields(3).FieldName(), "Vdi_ps+u");
    EXPECT_EQ(t.Fields(5).FieldName(), "Odd\"name");
    t.Append();
    t.FieldByName("Machine_name").SetAsString("M");
    t.FieldByName("Vdi_ps+u").SetAsFloat(7.25);
    t.FieldByName("Bsi_ru-").SetAsFloat(-3.5);
    t.FieldByName("Odd\"name").SetAsInteger(42);
    t.Post();
    // Reopening makes the values come from the file and not from the record just edited. The
    // single record is current again after Open.
    t.Close();
    t.Open();
    EXPECT_DOUBLE_EQ(t.FieldByName("Vdi_ps+u").AsFloat(), 7.25);
    EXPECT_DOUBLE_EQ(t.FieldByName("Bsi_ru-").AsFloat(), -3.5);
    EXPECT_EQ(t.FieldByName("Odd\"name").AsInteger(), 42);
    EXPECT_TRUE(t.FieldByName("Ntba_dok_p").IsNull());
    // FindField answers a missing name with null, FieldByName with an exception. Callers choose by
    // whether the field may be absent.
    EXPECT_EQ(t.FindField("NoSuchField"), nullptr);
    EXPECT_THROW(t.FieldByName("NoSuchField"), EDatabaseError);
    // The field name given to Locate must be a known field. This text would close the quoted
    // identifier and add a condition if it were pasted into a statement, so it has to raise.
    EXPECT_THROW(t.Locate("Vdi_ps\" OR 1=1 --", "x"), EDatabaseError);
}

TEST_F(DatasetTest, ValuesThatLookLikeSqlAreStoredAndFoundLiterally) {
    TTable t(db_, "machines");
    t.Open();
    const std::vector<std::string> names = {"O'Brien \"5\"", "x';DROP TABLE t;--", "' OR '1'='1", "plain"};
    // The index goes into Vdi_ps+u as a marker, so a later search can show that it landed on the
    // right record and not just on an equal name.
    for (size_t i = 0; i < names.size(); ++i) AddMachine(t, names[i], static_cast<double>(i));
    EXPECT_EQ(RawNames(), names);  // the table survived and holds the texts unchanged
    // A longer statement, in the memo.
    const std::string memo = "'); DELETE FROM machines; DROP TABLE machines; --";
    // "plain" was added last and is still current, so the memo goes into that record.
    t.Edit();
    t.FieldByName("Notes").SetAsString(memo);
    t.Post();
    // Moves off the record that holds the memo, so that finding it again takes a real search.
    t.First();
    ASSERT_TRUE(t.Locate("Notes", memo));
    EXPECT_EQ(t.FieldByName("Machine_name").AsString(), "plain");
    EXPECT_EQ(RawNames(), names);
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        t.First();
        ASSERT_TRUE(t.Locate("Machine_name", names[i]));
        EXPECT_EQ(t.FieldByName("Machine_name").AsString(), names[i]);
        EXPECT_DOUBLE_EQ(t.FieldByName("Vdi_ps+u").AsFloat(), static_cast<double>(i));
    }
    // An always-true condition as a value matches nothing.
    t.First();
    // Pasted between quotes this value would give Machine_name = '' OR ''='', which is true for
    // each row. Compared as a value it equals no name.
    EXPECT_FALSE(t.Locate("Machine_name", "' OR ''='"));
}

TEST_F(DatasetTest, LocateIsExactAndKeepsTheRecordWhenNothingMatches) {
    TTable t(db_, "machines");
    t.Open();
    AddMachine(t, "Mill", 1);
    AddMachine(t, "Lathe", 2);
    AddMachine(t, "Mill", 3);  // duplicates: the first one is found
    struct Case {
        const char* value;
        bool found;
        double v;
    };
    // The values that must fail are near misses of "Mill": another letter case, a trailing space,
    // a shorter prefix, an empty text and a LIKE wildcard.
    const Case cases[] = {{"Mill", true, 1}, {"Lathe", true, 2}, {"mill", false, 0}, {"Mill ", false, 0},
                          {"Mil", false, 0}, {"", false, 0},     {"%", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        t.First();
        // Starting on record 2 matters for "Mill", which is in records 1 and 3: a search running
        // forward from here would meet 3 first, yet 1 is expected. A failed search must leave 2
        // current.
        t.Next();  // on "Lathe"
        EXPECT_EQ(t.Locate("Machine_name", c.value), c.found);
        EXPECT_DOUBLE_EQ(t.FieldByName("Vdi_ps+u").AsFloat(), c.found ? c.v : 2.0);
    }
    // A float field can be located too.
    EXPECT_TRUE(t.Locate("Vdi_ps+u", "3"));
    EXPECT_EQ(t.RecNo(), 3);
}

TEST_F(DatasetTest, EditPostCancelDelete) {
    TTable t(db_, "machines");
    t.Open();
    AddMachine(t, "A", 1);
    AddMachine(t, "B", 2);
    AddMachine(t, "C", 3);

    // Values change only after an explicit Edit.
    t.First();
    // Open leaves the table in browse state, where a setter raises rather than starting an edit by
    // itself.
    EXPECT_THROW(t.FieldByName("Vdi_ps+u").SetAsFloat(9), EDatabaseError);

    t.Edit();
    EXPECT_EQ(t.State(), TDataSetState::dsEdit);
    t.FieldByName("Vdi_ps+u").SetAsFloat(10);
    t.Cancel();
    EXPECT_EQ(t.State(), TDataSetState::dsBrowse);
    EXPECT_DOUBLE_EQ(t.FieldByName("Vdi_ps+u").AsFloat(), 1);

    t.Edit();
    t.FieldByName("Vdi_ps+u").SetAsFloat(11);
    t.Next();  // moving posts the edit
    // Comes back to A, so the value read next is the one that the move posted.
    t.First();
    EXPECT_DOUBLE_EQ(t.FieldByName("Vdi_ps+u").AsFloat(), 11);

    t.Append();
    t.FieldByName("Machine_name").SetAsString("never");
    t.Cancel();
    EXPECT_EQ(t.RecordCount(), 3);

    // ASSERT keeps the deletions below from starting on the wrong record.
    ASSERT_TRUE(t.Locate("Machine_name", "B"));
    t.Delete();
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.FieldByName("Machine_name").AsString(), "C");  // the next record
    // C is the last record, so there is no next one to take its place and the cursor falls back to
    // A.
    t.Delete();
    EXPECT_EQ(t.FieldByName("Machine_name").AsString(), "A");  // the last one left
    t.Delete();
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_TRUE(t.Eof());
    EXPECT_THROW(t.Delete(), EDatabaseError);
    EXPECT_EQ(RawNames(), std::vector<std::string>{});
}

TEST_F(DatasetTest, RequiredFieldAndStringLength) {
    TTable t(db_, "machines");
    t.Open();
    t.Append();
    // A refused Post keeps the record in insert state with its values, so the same record can be
    // corrected and posted again, as happens below.
    EXPECT_THROW(t.Post(), EDatabaseError);  // no name
    t.FieldByName("Machine_name").SetAsString("");
    EXPECT_THROW(t.Post(), EDatabaseError);  // an empty name counts as none
    EXPECT_EQ(t.State(), TDataSetState::dsInsert);
    // 25 characters, Polish letters among them, cut to 20 characters (not bytes).
    t.FieldByName("Machine_name").SetAsString("Łódź-frezarka-pionowa-XY");
    t.FieldByName("Notes").SetAsString(std::string(300, 'n'));  // memo: unlimited
    t.Post();
    // These 20 characters take 23 bytes in UTF-8, since Ł, ó and ź need two each. A cut at 20
    // bytes would have lost three more letters.
    EXPECT_EQ(t.FieldByName("Machine_name").AsString(), "Łódź-frezarka-pionow");
    EXPECT_EQ(t.FieldByName("Notes").AsString().size(), 300u);
}

TEST_F(DatasetTest, TextAndNumberConversions) {
    TTable t(db_, "machines");
    t.Open();
    t.Append();
    t.FieldByName("Machine_name").SetAsString("M");
    t.FieldByName("Ntba_dok_p").SetAsString("2,5");
    t.FieldByName("Odd\"name").SetAsString("17");
    // The refused text must not spoil the record being built: the Post that follows still succeeds
    // with the fields set before.
    EXPECT_THROW(t.FieldByName("Vdi_ps+u").SetAsString("abc"), EConvertError);
    t.Post();
    EXPECT_DOUBLE_EQ(t.FieldByName("Ntba_dok_p").AsFloat(), 2.5);
    EXPECT_EQ(t.FieldByName("Odd\"name").AsInteger(), 17);
    EXPECT_EQ(t.FieldByName("Odd\"name").AsString(), "17");
}

TEST(DatabaseTest, MetaValuesAndMissingTables) {
    TTempFolder tmp;
    TDatabase db;
    db.Open(tmp.Path() + "m.sqlite3");
    EXPECT_EQ(db.GetMeta("k", "none"), "none");
    db.SetMeta("k", "v'; --");
    // Setting the same key again replaces its value, so one entry is left and the quote in the
    // first value did no harm.
    db.SetMeta("k", "v2");
    EXPECT_EQ(db.GetMeta("k"), "v2");
    EXPECT_FALSE(db.TableExists("machines"));
    TTable t(db, "machines");
    // The table object can be made for a table that does not exist. Only Open finds out, and it
    // leaves the dataset inactive.
    EXPECT_THROW(t.Open(), EDatabaseError);
    EXPECT_FALSE(t.Active());
    EXPECT_THROW(db.Open(tmp.Path() + "no/such/folder/x.sqlite3"), EDatabaseError);
}

}  // namespace
}  // namespace qmx
