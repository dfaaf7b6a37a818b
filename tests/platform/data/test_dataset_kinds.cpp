// What readers of datasets rely on beyond moving: the class and display text
// of each kind of field (through a table, so the stored SQLite type must map
// back), ranges and unconvertible values refused without a half record left
// behind, fields found by name in any letter case and by index, a record
// count that may raise, and queries whose named parameters are always bound.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/rtl/files.h"

namespace qmx {
namespace {

// Gives each test an empty database in a folder of its own. Tests make the tables they need, and
// the query tests build on this SetUp.
class DataSetKinds : public ::testing::Test {
protected:
    void SetUp() override { db_.Open(temp_.Path() + "kinds.db"); }
    TTempFolder temp_;
    TDatabase db_;
};

// A locale unlike the default one, so display texts show their format.
TFormatSettings Polish() {
    TFormatSettings fs;
    fs.DecimalSeparator = ',';
    fs.DateSeparator = '.';
    fs.ShortDateFormat = "dd.mm.yyyy";
    fs.LongTimeFormat = "hh:nn:ss";
    return fs;
}

template <class C>
bool Is(TField& f) {
    // The cast also succeeds for a base class, so a wide string field counts as a string field
    // too. That is why some cases also check that a field is not of a certain class.
    return dynamic_cast<C*>(&f) != nullptr;
}

TEST_F(DataSetKinds, EachTypeComesBackFromItsTableAsItsClassWithItsDisplayText) {
    // One field type: how it is given a value, which class it must be and how it is shown. The
    // setters often differ from the type to bring in a conversion, and the integers sit at edges:
    // -32768 and 65535 end their ranges, and 1 << 40 needs more than 32 bits. A date field must
    // drop the half day of 45678.5, and a time field the day of its text.
    struct Case {
        TFieldType type;
        std::function<void(TField&)> set;
        std::function<bool(TField&)> isClass;
        std::string display;
    };
    // 45678.5 is 2025-01-21 12:00.
    const std::vector<Case> cases = {
        {TFieldType::ftString, [](TField& f) { f.SetAsString("Oś X"); }, Is<TStringField>, "Oś X"},
        {TFieldType::ftWideString, [](TField& f) { f.SetAsString("Łódź"); },
         [](TField& f) { return Is<TWideStringField>(f) && Is<TStringField>(f); }, "Łódź"},
        {TFieldType::ftMemo, [](TField& f) { f.SetAsString("a\nb"); },
         [](TField& f) { return Is<TMemoField>(f) && !Is<TStringField>(f); }, "a\nb"},
        {TFieldType::ftInteger, [](TField& f) { f.SetAsInteger(-7); }, Is<TIntegerField>, "-7"},
        {TFieldType::ftSmallint, [](TField& f) { f.SetAsInteger(-32768); },
         [](TField& f) { return Is<TSmallintField>(f) && Is<TIntegerField>(f); }, "-32768"},
        {TFieldType::ftWord, [](TField& f) { f.SetAsString("65535"); },
         [](TField& f) { return Is<TWordField>(f) && Is<TIntegerField>(f); }, "65535"},
        {TFieldType::ftLargeint, [](TField& f) { f.SetAsInteger(int64_t{1} << 40); },
         [](TField& f) { return Is<TLargeintField>(f) && !Is<TIntegerField>(f); }, "1099511627776"},
        {TFieldType::ftFloat, [](TField& f) { f.SetAsFloat(2.5); }, Is<TFloatField>, "2,5"},
        {TFieldType::ftCurrency, [](TField& f) { f.SetAsInteger(12); },
         [](TField& f) { return Is<TCurrencyField>(f) && Is<TFloatField>(f); }, "12"},
        {TFieldType::ftBCD, [](TField& f) { f.SetAsString("0,25"); }, Is<TBCDField>, "0,25"},
        {TFieldType::ftFMTBcd, [](TField& f) { f.SetAsFloat(-1.75); }, Is<TFMTBCDField>, "-1,75"},
        {TFieldType::ftBoolean, [](TField& f) { f.SetAsBoolean(true); }, Is<TBooleanField>, "True"},
        {TFieldType::ftDate, [](TField& f) { f.SetAsDateTime(45678.5); },
         [](TField& f) { return Is<TDateField>(f) && Is<TDateTimeField>(f); }, "21.01.2025"},
        {TFieldType::ftTime, [](TField& f) { f.SetAsString("2025-01-22 07:08:09"); },
         [](TField& f) { return Is<TTimeField>(f) && Is<TDateTimeField>(f); }, "07:08:09"},
        {TFieldType::ftDateTime, [](TField& f) { f.SetAsDateTime(45678.5); }, Is<TDateTimeField>,
         "21.01.2025 12:00:00"},
        {TFieldType::ftTimeStamp, [](TField& f) { f.SetAsString("2025-01-22 12:00:00"); },
         [](TField& f) { return Is<TSQLTimeStampField>(f) && !Is<TDateTimeField>(f); }, "22.01.2025 12:00:00"},
    };
    std::vector<TFieldDef> defs;
    // The fields are named after their place in the list, so F3 is the integer, F11 the Boolean,
    // F12 the date and F13 the time read by name below.
    for (size_t i = 0; i < cases.size(); ++i) defs.push_back({"F" + std::to_string(i), cases[i].type, 0, false});
    db_.CreateTable("Kinds", defs);
    {
        // This table lives only inside the braces. The one opened afterwards has to work out types
        // and values from what the database holds.
        TTable t(db_, "Kinds");
        t.Open();
        t.Append();
        for (size_t i = 0; i < cases.size(); ++i) cases[i].set(t.Fields(static_cast<int>(i)));
        t.Post();
    }
    TTable t(db_, "Kinds");
    t.Open();
    // A wrong count ends the test here, as the loop below uses the same index for fields and
    // cases.
    ASSERT_EQ(t.FieldCount(), static_cast<int>(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        TField& f = t.Fields(static_cast<int>(i));
        SCOPED_TRACE(f.FieldName());
        EXPECT_EQ(f.DataType(), cases[i].type);
        EXPECT_TRUE(cases[i].isClass(f));
        EXPECT_EQ(f.DisplayText(Polish()), cases[i].display);
    }
    EXPECT_EQ(t.FieldByName("F3").AsInteger(), -7);
    EXPECT_TRUE(t.FieldByName("F11").AsBoolean());
    EXPECT_EQ(t.FieldByName("F11").AsString(), "True");
    // The field was given 45678.5, and the half day is gone from the stored value, not just from
    // the display text.
    EXPECT_DOUBLE_EQ(t.FieldByName("F12").AsDateTime(), 45678.0);
    // Only the fraction of a day is left: 07:08:09 is 25689 seconds of 86400. The day in the text
    // that was set does not count.
    EXPECT_DOUBLE_EQ(t.FieldByName("F13").AsDateTime(), (7 * 3600 + 8 * 60 + 9) / 86400.0);
}

TEST_F(DataSetKinds, DeclaredTypesOfTablesMadeElsewhereMapToTheNearestKind) {
    char* err = nullptr;
    // Plain SQL makes the table, so its declared types are spelled in ways CreateTable had no part
    // in: lower case, spaces inside the brackets, two numbers, or no type at all.
    ASSERT_EQ(sqlite3_exec(db_.Handle(),
                           "CREATE TABLE Odd (A VARCHAR(99999999999), B nvarchar( 3 ), C NUMERIC(10,2), "
                           "D TIMESTAMP, E DATETIME, F INTEGER, G TEXT, H BLOB, I)",
                           nullptr, nullptr, &err),
              SQLITE_OK)
        << err;
    TTable t(db_, "Odd");
    t.Open();
    // Type and size expected for columns A to I. The length of A does not fit in 32 bits and is
    // capped at 1000000000, while B keeps its 3 despite the spaces. The precision of NUMERIC(10,2)
    // is not taken as a size. BLOB and the column without a type both become memo fields.
    const std::vector<std::pair<TFieldType, int>> want = {{TFieldType::ftString, 1000000000},
                                                          {TFieldType::ftWideString, 3},
                                                          {TFieldType::ftBCD, 0},
                                                          {TFieldType::ftTimeStamp, 0},
                                                          {TFieldType::ftDateTime, 0},
                                                          {TFieldType::ftInteger, 0},
                                                          {TFieldType::ftMemo, 0},
                                                          {TFieldType::ftMemo, 0},
                                                          {TFieldType::ftMemo, 0}};
    ASSERT_EQ(t.FieldCount(), static_cast<int>(want.size()));
    for (int i = 0; i < t.FieldCount(); ++i) {
        SCOPED_TRACE(t.Fields(i).FieldName());
        EXPECT_EQ(t.Fields(i).DataType(), want[static_cast<size_t>(i)].first);
        EXPECT_EQ(t.Fields(i).Size(), want[static_cast<size_t>(i)].second);
    }
}

TEST_F(DataSetKinds, ValuesThatDoNotFitAreRefusedAndLeaveNoHalfRecord) {
    TMemDataSet d;
    d.SetFields({{"Small", TFieldType::ftSmallint, 0, false},
                 {"Word", TFieldType::ftWord, 0, false},
                 {"Int", TFieldType::ftInteger, 0, false},
                 {"When", TFieldType::ftDateTime, 0, false},
                 {"Flag", TFieldType::ftBoolean, 0, false}});
    d.Open();
    // A row is filled from the first field on and may be shorter than the field list. In most
    // cases the leading values are good and a later one fails, so part of the record has already
    // been set when the error comes.
    struct Case {
        const char* what;
        std::vector<TFieldValue> row;
        const char* message;  // part of it
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"small above its range",
         {int64_t{32768}},
         "32768 is not a valid value for field 'Small'. The allowed range is -32768 to 32767"},
        {"small below its range", {-32769.0}, "The allowed range is -32768 to 32767"},
        {"word below 0", {int64_t{0}, std::string("-1")}, "-1 is not a valid value for field 'Word'"},
        {"not a number into an integer", {int64_t{0}, int64_t{0}, nan}, "is not a valid integer value"},
        {"beyond 64 bits into an integer", {int64_t{0}, int64_t{0}, 1e300}, "is not a valid integer value"},
        {"a day count beyond the calendar",
         {int64_t{0}, int64_t{0}, int64_t{0}, 1e300},
         "is not a valid date and time"},
        {"a Boolean text",
         {int64_t{0}, int64_t{0}, int64_t{0}, TFieldValue{}, std::string("maybe")},
         "'maybe' is not a valid boolean value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // When the value is refused, AppendRecord must also drop the record it began. The
            // checks after the catch look at the state and then at the count.
            d.AppendRecord(c.row);
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            // Only a part of the message is compared, so the wording around it may change.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(d.State(), TDataSetState::dsBrowse);
        d.First();  // would post a record left in insert state
        EXPECT_EQ(d.RecordCount(), 0);
    }
    // Values just inside the limits are taken: both range ends, a leap day and 1 for a Boolean.
    // The integer field holds 1 << 40, so its range is wider than 32 bits.
    d.AppendRecord({int64_t{-32768}, int64_t{65535}, int64_t{1} << 40, std::string("2024-02-29"), int64_t{1}});
    EXPECT_EQ(d.RecordCount(), 1);
    EXPECT_EQ(d.FieldByName("Int").AsInteger(), int64_t{1} << 40);
}

TEST(DataSetFields, FoundByNameInAnyLetterCaseAndByIndexAndMadeAgainOnReopen) {
    TMemDataSet d;
    d.SetFields({{"Wartość", TFieldType::ftFloat, 0, false}, {"Oś", TFieldType::ftString, 4, false}});
    d.Open();
    d.AppendRecord({1.5, std::string("X")});
    // Ś and Ć take two bytes in UTF-8, so folding only the ASCII letters would miss some of these
    // spellings.
    for (const char* name : {"Wartość", "WARTOŚĆ", "wartość", "wARTOść"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(d.FindField(name), nullptr);
        EXPECT_EQ(d.FindField(name)->Index(), 0);
    }
    EXPECT_EQ(d.FindField("OŚ")->Index(), 1);
    // Letter case is ignored but accents are not: "Wartosc" is a different name.
    EXPECT_EQ(d.FindField("Wartosc"), nullptr);
    EXPECT_TRUE(d.DefaultFields());
    // Two fields have the indexes 0 and 1, so 2 and -1 are the nearest wrong ones on either side.
    EXPECT_THROW(d.Fields(2), EListError);
    EXPECT_THROW(d.Fields(-1), EListError);
    d.Close();
    EXPECT_EQ(d.FieldCount(), 0);
    // Closing takes the fields away, so even index 0 is out of range until the next Open.
    EXPECT_THROW(d.Fields(0), EListError);
    d.Open();
    // The same definitions give the same indexes again.
    EXPECT_EQ(d.Fields(0).FieldName(), "Wartość");
    // The in-memory records outlive Close, so the value is there again after reopening.
    EXPECT_DOUBLE_EQ(d.Fields(0).AsFloat(), 1.5);
}

// A dataset that cannot count its records, as a cursor that only reads on.
class TUncountable : public TMemDataSet {
protected:
    // Raises whenever it is called, so whatever still works in the test below does so without
    // asking for the count.
    int GetRecordCount() const override { throw EDatabaseError("Operation not applicable"); }
};

TEST(DataSetCount, ACountThatRaisesLeavesMovingAlone) {
    TUncountable d;
    d.SetFields({{"N", TFieldType::ftInteger, 0, false}});
    d.Open();
    for (int64_t i = 1; i <= 3; ++i) d.AppendRecord({i});
    EXPECT_THROW(d.RecordCount(), EDatabaseError);
    d.First();
    int64_t sum = 0;
    // Eof alone ends the loop. Reading 1, 2 and 3 once each gives 6, so a skipped or repeated
    // record would change the sum.
    while (!d.Eof()) {
        sum += d.FieldByName("N").AsInteger();
        d.Next();
    }
    EXPECT_EQ(sum, 6);
    // An open dataset must tell whether it is empty without counting, as the count would raise.
    EXPECT_FALSE(d.IsEmpty());
    d.Close();
    // A closed dataset answers 0 before it gets to the raising GetRecordCount.
    EXPECT_EQ(d.RecordCount(), 0);
}

// ---- queries ----------------------------------------------------------------

class Queries : public DataSetKinds {
protected:
    void SetUp() override {
        // Must run first, because it opens the database in which the table is made.
        DataSetKinds::SetUp();
        db_.CreateTable("Axis",
                        {{"Name", TFieldType::ftString, 20, true},
                         {"Pos", TFieldType::ftFloat, 0, false},
                         {"Steps", TFieldType::ftSmallint, 0, false},
                         {"Day", TFieldType::ftDate, 0, false}});
        TTable t(db_, "Axis");
        t.Open();
        struct Row {
            const char* name;
            double pos;
            int steps;
            const char* day;
        };
        // Only Y has a negative position, and the days rise by one per row, so a condition on
        // either field picks a known set. The name with a quote is there for the binding tests.
        for (const Row& r : {Row{"X", 1.5, 10, "2025-01-01"}, Row{"Y", -2.0, 20, "2025-01-02"},
                             Row{"Z", 3.25, 30, "2025-01-03"}, Row{"x'", 9.0, 40, "2025-01-04"}}) {
            t.Append();
            t.FieldByName("Name").SetAsString(r.name);
            t.FieldByName("Pos").SetAsFloat(r.pos);
            t.FieldByName("Steps").SetAsInteger(r.steps);
            t.FieldByName("Day").SetAsString(r.day);
            t.Post();
        }
    }
    // Goes to the first record itself, so it can be called from any position, and leaves the
    // dataset at its end. Each name is followed by ";", so an empty result gives an empty string.
    static std::string Names(TDataSet& q) {
        std::string out;
        for (q.First(); !q.Eof(); q.Next()) out += q.FieldByName("Name").AsString() + ";";
        return out;
    }
};

TEST(QueryParams, NamedParametersAreReadFromTheTextOutsideQuotesAndComments) {
    // The database is never opened: parameters are read from the text alone, before anything is
    // prepared.
    TDatabase db;
    TQuery q(db);
    struct Case {
        const char* sql;
        std::vector<std::string> names;
    };
    // A name used twice gives one parameter, whatever the letter case, in its first spelling:
    // ":a+:B, :A, :b" gives a and B. A doubled quote does not end a string, an unclosed string
    // runs to the end of the text, and a line comment stops at the line break, so the :Yes after
    // it counts. In "a::b" the second colon starts the name b, and a colon without a name after it
    // gives nothing.
    const std::vector<Case> cases = {
        {"select * from t where a = :A and b = :b2", {"A", "b2"}},
        {"select ':no' , \":no\", [x:no], `y:no` from t where a=:yes", {"yes"}},
        {"select 1 -- :no\n + :Yes /* :no */ + :yes", {"Yes"}},
        {"select 'it''s :no', :Wartość", {"Wartość"}},
        {"select :a+:B, :A, :b", {"a", "B"}},
        {"select 'unterminated :no", {}},
        {"select a::b, : c, :", {"b"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // The same query object takes each text in turn, so parameters left over from the text
        // before would show up as extra names.
        q.SetSQL(c.sql);
        std::vector<std::string> got;
        for (int i = 0; i < q.ParamCount(); ++i) got.push_back(q.Params(i).Name());
        EXPECT_EQ(got, c.names);
    }
    // The last text was empty, so there is no parameter to find by name or by index.
    EXPECT_THROW(q.ParamByName("none"), EDatabaseError);
    EXPECT_THROW(q.Params(5), EListError);
}

TEST_F(Queries, CloseSetReopenRunsTheQueryAgainWithTheNewValues) {
    TQuery q(db_);
    q.SetSQL(
        "SELECT Name, Pos, Steps, Day, Pos * 2 AS Twice, Steps + 1 AS More, Name || '!' AS Loud "
        "FROM Axis WHERE Pos > :Low ORDER BY Pos");
    // Parameters too are found in any letter case: "low" is the :Low of the text. Above 0 lie 1.5,
    // 3.25 and 9, so Y with -2 is left out.
    q.ParamByName("low").SetAsFloat(0);
    q.Open();
    EXPECT_EQ(Names(q), "X;Z;x';");
    EXPECT_EQ(q.RecordCount(), 3);
    // Declared columns take their table's class; computed ones their value's kind.
    EXPECT_TRUE(Is<TStringField>(q.FieldByName("Name")));
    EXPECT_TRUE(Is<TFloatField>(q.FieldByName("Pos")));
    EXPECT_TRUE(Is<TSmallintField>(q.FieldByName("Steps")));
    EXPECT_TRUE(Is<TDateField>(q.FieldByName("Day")));
    EXPECT_TRUE(Is<TFloatField>(q.FieldByName("Twice")));
    EXPECT_TRUE(Is<TIntegerField>(q.FieldByName("More")));
    EXPECT_TRUE(Is<TStringField>(q.FieldByName("LOUD")));
    // Listing the names left the cursor on the last record. The first is X, whose 1.5 doubled is
    // 3.
    q.First();
    EXPECT_DOUBLE_EQ(q.FieldByName("Twice").AsFloat(), 3.0);
    EXPECT_EQ(q.FieldByName("Day").DisplayText(Polish()), "01.01.2025");

    q.Close();
    q.ParamByName("LOW").SetAsInteger(2);
    // The type follows the setter used last: it was a float before and is an integer now.
    EXPECT_EQ(q.ParamByName("Low").DataType, TFieldType::ftInteger);
    q.Open();
    EXPECT_EQ(Names(q), "Z;x';");

    // A new text keeps the values of the parameters it still has.
    q.SetSQL("SELECT Name FROM Axis WHERE Pos > :low AND Day <= :Until ORDER BY Pos");
    EXPECT_FALSE(q.Active());
    EXPECT_TRUE(q.ParamByName("Low").Bound());
    EXPECT_THROW(q.Open(), EDatabaseError);  // Until has no value
    // The type is set before the value, so the value is converted to it and the .75 of a day is
    // dropped.
    q.ParamByName("Until").DataType = TFieldType::ftDate;
    q.ParamByName("Until").SetAsDateTime(45658.75);  // 2025-01-01 18:00: the date alone is bound
    EXPECT_EQ(std::get<std::string>(q.ParamByName("Until").Value()), "2025-01-01");
    // With -10 all four positions pass, so it is the date condition alone that narrows the result
    // to X.
    q.ParamByName("Low").SetAsFloat(-10);
    q.Open();
    EXPECT_EQ(Names(q), "X;");
}

TEST_F(Queries, ParameterValuesAreBoundNeverPartOfTheStatement) {
    TQuery q(db_);
    q.SetSQL("SELECT Name FROM Axis WHERE Name = :N");
    struct Case {
        std::string value;
        std::string names;
    };
    // Between quotes the first value would read Name = 'x' OR '1'='1' and return each row. Bound,
    // it is just a name that no row has. The quoted name x' shows that a quote in a value still
    // matches.
    const std::vector<Case> cases = {
        {"x' OR '1'='1", ""},
        {"X'; DROP TABLE Axis; --", ""},
        {"x'", "x';"},
        {"Y", "Y;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The query is closed before the parameter changes, and the next Open runs it with the new
        // value.
        q.Close();
        q.ParamByName("N").SetAsString(c.value);
        q.Open();
        EXPECT_EQ(Names(q), c.names);
    }
    EXPECT_TRUE(db_.TableExists("Axis"));

    q.Close();
    // Clear counts as giving a value: the query opens and finds nothing, where a parameter never
    // set would make Open raise.
    q.ParamByName("N").Clear();  // NULL equals nothing
    q.Open();
    EXPECT_EQ(Names(q), "");
}

TEST_F(Queries, RefusesWhatIsNotAReadingQueryWithBoundParameters) {
    struct Case {
        const char* sql;
        const char* message;
    };
    // The ? and @p forms are not read as named parameters, so nothing can give them a value and
    // Open must refuse them rather than let SQLite take them as NULL.
    const std::vector<Case> cases = {
        {"DELETE FROM Axis", "A query that changes data cannot be opened"},
        {"UPDATE Axis SET Pos = 0 WHERE Name = :N", "A query that changes data cannot be opened"},
        {"SELECT Name FROM Axis WHERE Pos > ?", "No value for parameter '?'"},
        {"SELECT Name FROM Axis WHERE Pos > @p", "No value for parameter '@p'"},
        {"SELECT Name FROM Axis WHERE Pos > :N", "No value for parameter 'N'"},
        {"SELECT Nothing FROM Nowhere", "Cannot prepare statement"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        TQuery q(db_);
        q.SetSQL(c.sql);
        // N gets a value here so that the refusal can only be about changing data, not about a
        // missing parameter.
        if (std::string(c.sql).find("UPDATE") != std::string::npos) q.ParamByName("N").SetAsString("X");
        try {
            q.Open();
            ADD_FAILURE() << "opened";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_FALSE(q.Active());
    }
    TTable t(db_, "Axis");
    t.Open();
    // Four rows and the old position of X show that neither the DELETE nor the UPDATE was run
    // before being refused.
    EXPECT_EQ(t.RecordCount(), 4);
    t.First();
    EXPECT_DOUBLE_EQ(t.FieldByName("Pos").AsFloat(), 1.5);

    // What was read cannot be changed through the query.
    TQuery q(db_);
    q.SetSQL("SELECT * FROM Axis");
    q.Open();
    EXPECT_THROW(q.Edit(), EDatabaseError);
    EXPECT_THROW(q.Append(), EDatabaseError);
    EXPECT_THROW(q.Delete(), EDatabaseError);
    // The refused calls must not leave the query in edit or insert state.
    EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
}

TEST(QueryParams, TypedParametersKeepTheirTypeAndRange) {
    TDatabase db;
    TQuery q(db);
    q.SetSQL("select :S, :W, :D, :F");
    TParam& s = q.ParamByName("S");
    s.DataType = TFieldType::ftSmallint;
    // 40000 is above the 32767 a small integer can hold. The refused value is not kept, so the
    // parameter still counts as having none.
    EXPECT_THROW(s.SetAsInteger(40000), EDatabaseError);
    EXPECT_FALSE(s.Bound());
    s.SetAsString("123");
    // A type chosen beforehand is not replaced by the setter: the text "123" is converted and held
    // as the number 123.
    EXPECT_EQ(s.DataType, TFieldType::ftSmallint);
    EXPECT_EQ(std::get<int64_t>(s.Value()), 123);
    TParam& w = q.ParamByName("W");
    w.DataType = TFieldType::ftWord;
    EXPECT_THROW(w.SetAsString("abc"), EConvertError);
    TParam& d = q.ParamByName("D");
    d.DataType = TFieldType::ftTime;
    d.SetAsString("2025-01-01 10:20");
    // Only the time of the text is kept, with the missing seconds filled in as 00.
    EXPECT_EQ(std::get<std::string>(d.Value()), "10:20:00");
    TParam& f = q.ParamByName("F");
    // No type was chosen for F, so each setter decides it: first a string, then a Boolean.
    f.SetAsString("x");
    EXPECT_EQ(f.DataType, TFieldType::ftString);
    f.SetAsBoolean(true);
    EXPECT_EQ(f.DataType, TFieldType::ftBoolean);
}

}  // namespace
}  // namespace qmx
