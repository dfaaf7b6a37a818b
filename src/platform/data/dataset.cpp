/*
 * Gives SQLite tables, query results and rows held in memory one common shape: a list of records
 * with a current one, whose values sit in the fields as a buffer. TDataSet keeps the position and
 * the browse, edit and insert states, while TTable, TQuery and TMemDataSet load and store records
 * through the Internal methods. Field setters write to the buffer, and Post hands it to
 * InternalPost; a move posts a pending edit first. Changes are told from the dataset to its data
 * sources and from these to their links.
 */
#include "platform/data/dataset.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "platform/rtl/encoding.h"

namespace qmx {

namespace {

constexpr const char* kMetaTable = "qmx_meta";

// The message is the connection's latest error, so call this before another SQLite call on the
// same handle can replace it.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    throw EDatabaseError(what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

// A prepared statement that finalizes itself.
class TStatement {
public:
    // Compiles the first statement of the text only, since the rest is not asked for. When
    // preparing fails, SQLite leaves the statement null, so the throw loses nothing although the
    // destructor does not run.
    TStatement(sqlite3* db, const std::string& sql) : db_(db) {
        if (!db) throw EDatabaseError("Database not open");
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
            Fail(db, "Cannot prepare statement");
    }
    ~TStatement() { sqlite3_finalize(stmt_); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's string may go before the
    // statement runs. Parameter positions count from 1, result columns from 0.
    void BindText(int i, const std::string& v) {
        Check(sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    }
    void BindInt(int i, int64_t v) { Check(sqlite3_bind_int64(stmt_, i, v)); }
    void BindFloat(int i, double v) { Check(sqlite3_bind_double(stmt_, i, v)); }
    void BindNull(int i) { Check(sqlite3_bind_null(stmt_, i)); }
    // True while rows come.
    bool Step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // Busy, constraint and other failures end up here as exceptions, so a false from Step
        // means the statement ran to its end.
        Fail(db_, "Database error");
    }
    sqlite3_stmt* Get() const { return stmt_; }
    std::string Text(int col) const {
        // The text is fetched before its length, because fetching may convert the value and change
        // the byte count. Taking the length from SQLite keeps texts with a zero byte whole; NULL
        // gives an empty string.
        const auto* p = sqlite3_column_text(stmt_, col);
        return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt_, col)))
                 : std::string();
    }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) Fail(db_, "Cannot bind value");
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// DefFromDeclared reads these names back from the table, so the two must agree: a name changed
// here alone would bring the column back as another type.
const char* SqlType(const TFieldDef& f) {
    switch (f.DataType) {
        case TFieldType::ftString: return "VARCHAR";
        case TFieldType::ftMemo: return "TEXT";
        case TFieldType::ftFloat: return "REAL";
        case TFieldType::ftInteger: return "INTEGER";
        case TFieldType::ftDateTime: return "DATETIME";
        case TFieldType::ftWideString: return "NVARCHAR";
        case TFieldType::ftSmallint: return "SMALLINT";
        case TFieldType::ftLargeint: return "BIGINT";
        case TFieldType::ftWord: return "WORD";
        case TFieldType::ftBoolean: return "BOOLEAN";
        case TFieldType::ftCurrency: return "CURRENCY";
        case TFieldType::ftBCD: return "DECIMAL";
        case TFieldType::ftFMTBcd: return "FMTBCD";
        case TFieldType::ftDate: return "DATE";
        case TFieldType::ftTime: return "TIME";
        case TFieldType::ftTimeStamp: return "TIMESTAMP";
        case TFieldType::ftUnknown: break;
    }
    return "TEXT";
}

// The length in "VARCHAR(40)": leading digits after the parenthesis, at
// most a billion; 0 (unlimited) when there are none.
int DeclaredSize(const std::string& up, size_t open) {
    // The loop stops once n passes a billion, so n stays below about ten billion and cannot
    // overflow 64 bits; the minimum then fits it into an int. For "VARCHAR(40)" open is 7, reading
    // starts at 8 and n goes 4, 40.
    int64_t n = 0;
    size_t i = open + 1;
    while (i < up.size() && up[i] == ' ') ++i;
    for (; i < up.size() && up[i] >= '0' && up[i] <= '9' && n <= 1000000000; ++i) n = n * 10 + (up[i] - '0');
    return static_cast<int>(std::min<int64_t>(n, 1000000000));
}

// Column declared type back to a field definition. The names this layer
// writes map back exactly; other declarations go by SQLite's own hints.
TFieldDef DefFromDeclared(std::string name, std::string declared, bool notNull) {
    // Tries the exact names first, then looks for parts of the name in a fixed order.
    // "DECIMAL(10,2)" loses its parenthesis and matches DECIMAL exactly; "DATETIME" matches none
    // of them and is caught by the search for DATE. An empty declaration, as computed columns
    // have, ends as ftMemo.
    TFieldDef d;
    d.Name = std::move(name);
    d.Required = notNull;
    std::string up = declared;
    std::transform(up.begin(), up.end(), up.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const auto open = up.find('(');
    // Without a parenthesis open is npos and substr takes the whole text.
    std::string base = up.substr(0, open);
    while (!base.empty() && base.back() == ' ') base.pop_back();
    // Names that the looser tests below would take for something else must stand here: SMALLINT
    // and BIGINT contain INT, and DATE, TIME and TIMESTAMP would all turn into ftDateTime.
    static const struct {
        const char* Name;
        TFieldType Type;
    } kExact[] = {
        {"NVARCHAR", TFieldType::ftWideString}, {"NCHAR", TFieldType::ftWideString},
        {"SMALLINT", TFieldType::ftSmallint},   {"BIGINT", TFieldType::ftLargeint},
        {"WORD", TFieldType::ftWord},           {"BOOLEAN", TFieldType::ftBoolean},
        {"CURRENCY", TFieldType::ftCurrency},   {"MONEY", TFieldType::ftCurrency},
        {"DECIMAL", TFieldType::ftBCD},         {"NUMERIC", TFieldType::ftBCD},
        {"FMTBCD", TFieldType::ftFMTBcd},       {"DATE", TFieldType::ftDate},
        {"TIME", TFieldType::ftTime},           {"TIMESTAMP", TFieldType::ftTimeStamp},
    };
    for (const auto& e : kExact) {
        if (base != e.Name) continue;
        d.DataType = e.Type;
        if (e.Type == TFieldType::ftWideString && open != std::string::npos) d.Size = DeclaredSize(up, open);
        return d;
    }
    // Tested at the start of the name only; NVARCHAR and NCHAR have already been taken by the
    // exact list.
    if (up.rfind("VARCHAR", 0) == 0 || up.rfind("CHAR", 0) == 0) {
        d.DataType = TFieldType::ftString;
        if (open != std::string::npos) d.Size = DeclaredSize(up, open);
    } else if (up.find("DATE") != std::string::npos || up.find("TIME") != std::string::npos) {
        d.DataType = TFieldType::ftDateTime;
    } else if (up.find("INT") != std::string::npos) {
        d.DataType = TFieldType::ftInteger;
    } else if (up.find("REAL") != std::string::npos || up.find("FLOA") != std::string::npos ||
               up.find("DOUB") != std::string::npos) {
        d.DataType = TFieldType::ftFloat;
    } else {
        d.DataType = TFieldType::ftMemo;
    }
    return d;
}

// What a type's values are, for storing and converting them.
enum class TFamily { Text, Integer, Float, Boolean, Date, Time, DateTime, Unknown };

// Storing, reading and converting all branch on the family, so a new field type needs its place
// here. One left out counts as Unknown, which the conversions treat as text.
TFamily FamilyOf(TFieldType t) {
    switch (t) {
        case TFieldType::ftString:
        case TFieldType::ftWideString:
        case TFieldType::ftMemo: return TFamily::Text;
        case TFieldType::ftInteger:
        case TFieldType::ftSmallint:
        case TFieldType::ftLargeint:
        case TFieldType::ftWord: return TFamily::Integer;
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency:
        case TFieldType::ftBCD:
        case TFieldType::ftFMTBcd: return TFamily::Float;
        case TFieldType::ftBoolean: return TFamily::Boolean;
        case TFieldType::ftDate: return TFamily::Date;
        case TFieldType::ftTime: return TFamily::Time;
        case TFieldType::ftDateTime:
        case TFieldType::ftTimeStamp: return TFamily::DateTime;
        case TFieldType::ftUnknown: break;
    }
    return TFamily::Unknown;
}

// The value of a result column for a field of the given type: integers of a
// number column become numbers.
TFieldValue ColumnValue(const TStatement& st, int col, TFieldType type) {
    sqlite3_stmt* stmt = st.Get();
    switch (sqlite3_column_type(stmt, col)) {
        case SQLITE_NULL: return std::monostate{};
        case SQLITE_INTEGER:
            // SQLite keeps a whole number in a DECIMAL or CURRENCY column as an integer, so a
            // stored 2.0 comes back as 2. Making it a double again gives the field one kind of
            // value and lets TTable::InternalPost find an unchanged record equal, as a variant
            // holding 2 differs from one holding 2.0.
            if (FamilyOf(type) == TFamily::Float) return static_cast<double>(sqlite3_column_int64(stmt, col));
            return static_cast<int64_t>(sqlite3_column_int64(stmt, col));
        case SQLITE_FLOAT: return sqlite3_column_double(stmt, col);
        // Texts and blobs both come as strings. Dates are stored as text and so take this way too.
        default: return st.Text(col);
    }
}

// Binds a value as stored.
void BindValue(TStatement& st, int i, const TFieldValue& v) {
    // The kind of the value decides the binding, not the field's type, so the value must already
    // have been converted for its slot. What holds none of the three kinds is bound as NULL.
    if (const auto* iv = std::get_if<int64_t>(&v)) st.BindInt(i, *iv);
    else if (const auto* fv = std::get_if<double>(&v)) st.BindFloat(i, *fv);
    else if (const auto* sv = std::get_if<std::string>(&v)) st.BindText(i, *sv);
    else st.BindNull(i);
}

}  // namespace

// Doubles each quote inside the name, as SQL asks: a"b becomes "a""b". Names cannot be bound as
// parameters, so the table and column names put into SQL here go through this.
std::string QuoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// ---- TDatabase --------------------------------------------------------------

TDatabase::TDatabase() = default;
TDatabase::~TDatabase() { Close(); }

void TDatabase::Open(const std::string& fileName) {
    // The old connection is given up first, so a failed Open leaves the database closed, not on
    // the former file.
    Close();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(fileName.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. It carries the error text,
        // which must be copied before the handle is closed.
        const std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw EDatabaseError("Cannot open database " + fileName + ": " + msg);
    }
    db_ = db;
    fileName_ = fileName;
    // A lock held by another connection is waited for up to two seconds before a statement fails
    // as busy.
    sqlite3_busy_timeout(db_, 2000);
    sqlite3_extended_result_codes(db_, 1);
}

void TDatabase::Close() {
    if (db_) {
        // The v2 form accepts statements that are still unfinished: the connection then lingers
        // until the last of them is finalized.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    fileName_.clear();
}

// Runs every statement in the text, one after another. If one fails, those before it stay done
// unless a transaction encloses them. The text takes no parameters; values belong in ExecSQL.
void TDatabase::Exec(const std::string& trustedSql) {
    if (!db_) throw EDatabaseError("Database not open");
    char* err = nullptr;
    if (sqlite3_exec(db_, trustedSql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        // The message is SQLite's own allocation: copied first, then freed, before the throw
        // leaves the function.
        const std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw EDatabaseError(msg);
    }
}

// Views are not counted, and the name must match in letter case, since the comparison is an
// ordinary text one.
bool TDatabase::TableExists(const std::string& tableName) {
    TStatement st(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    st.BindText(1, tableName);
    return st.Step();
}

void TDatabase::CreateTable(const std::string& tableName, const std::vector<TFieldDef>& fields) {
    std::string sql = "CREATE TABLE " + QuoteIdentifier(tableName) + " (";
    for (size_t i = 0; i < fields.size(); ++i) {
        const TFieldDef& f = fields[i];
        if (i) sql += ", ";
        sql += QuoteIdentifier(f.Name);
        sql += ' ';
        sql += SqlType(f);
        // SQLite does not enforce the length. It is written so that DefFromDeclared can read it
        // back, after which ValueFromString cuts longer texts to it.
        if (f.DataType == TFieldType::ftString && f.Size > 0) sql += "(" + std::to_string(f.Size) + ")";
        if (f.Required) sql += " NOT NULL";
    }
    sql += ")";
    Exec(sql);
}

// Values are bound as texts in the order of the parameters. With fewer values than parameters the
// rest stay NULL; one too many fails in binding.
int TDatabase::ExecSQL(const std::string& trustedSql, const std::vector<std::string>& values) {
    TStatement st(db_, trustedSql);
    for (size_t i = 0; i < values.size(); ++i) st.BindText(static_cast<int>(i) + 1, values[i]);
    // Rows the statement returns are passed over; stepping on to the end is what completes it.
    while (st.Step()) {}
    return sqlite3_changes(db_);
}

// IMMEDIATE takes the write lock at once, so a conflict with another writer shows here and not at
// the first change inside the transaction.
void TDatabase::StartTransaction() { Exec("BEGIN IMMEDIATE"); }
void TDatabase::Commit() { Exec("COMMIT"); }
void TDatabase::Rollback() {
    // SQLite ends a transaction by itself after some errors, and a ROLLBACK without one would
    // fail; hence the test.
    if (InTransaction()) Exec("ROLLBACK");
}
// SQLite leaves autocommit mode exactly while a transaction is open, so the answer also holds for
// one begun by a plain Exec.
bool TDatabase::InTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

// Reading does not create the table, so a database that never had a value set stays unchanged. A
// key that is present with a NULL value gives an empty string, not def.
std::string TDatabase::GetMeta(const std::string& key, const std::string& def) {
    if (!TableExists(kMetaTable)) return def;
    TStatement st(db_, std::string("SELECT value FROM ") + QuoteIdentifier(kMetaTable) + " WHERE key = ?");
    st.BindText(1, key);
    return st.Step() ? st.Text(0) : def;
}

// The 1 limits the check to the first problem found. SQLite answers with the single row "ok" when
// there is none, which becomes an empty result.
std::string TDatabase::FirstFault() {
    TStatement st(db_, "PRAGMA quick_check(1)");
    const std::string result = st.Step() ? st.Text(0) : std::string("no answer");
    return result == "ok" ? std::string() : result;
}

// The table is made at the first write. INSERT OR REPLACE relies on its primary key: a key already
// there has its row replaced, so a key has one value.
void TDatabase::SetMeta(const std::string& key, const std::string& value) {
    Exec(std::string("CREATE TABLE IF NOT EXISTS ") + QuoteIdentifier(kMetaTable) +
         " (key TEXT PRIMARY KEY, value TEXT)");
    TStatement st(db_,
                  std::string("INSERT OR REPLACE INTO ") + QuoteIdentifier(kMetaTable) + " (key, value) VALUES (?, ?)");
    st.BindText(1, key);
    st.BindText(2, value);
    st.Step();
}

// ---- values -----------------------------------------------------------------

namespace {

// Day numbers of 0001-01-01 and of the day after 9999-12-31.
constexpr double kMinDateTime = -693593.0;
constexpr double kMaxDateTime = 2958466.0;

void CheckDateTimeRange(TDateTime dt) {
    // Written as a negated test so that a NaN, for which both comparisons are false, is refused as
    // well.
    if (!(dt >= kMinDateTime && dt < kMaxDateTime))
        throw EConvertError("'" + FloatToStr(dt) + "' is not a valid date and time");
}

// "yyyy-mm-dd hh:nn:ss[.zzz]", independent of the locale.
std::string DateTimeText(TDateTime dt) {
    // Checked before decoding, so the year fits the four digits of the format. DateText and
    // TimeText cut the result at fixed positions and rely on a date of exactly ten characters.
    CheckDateTimeRange(dt);
    int y, mo, d, h, mi, s, ms;
    DecodeDate(dt, y, mo, d);
    DecodeTime(dt, h, mi, s, ms);
    char buf[40];
    // Milliseconds are written only when there are some, so a value on the full second has one
    // form: "2024-01-05 13:30:00".
    if (ms) std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, mo, d, h, mi, s, ms);
    else std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
    return buf;
}

// "yyyy-mm-dd" and "hh:nn:ss[.zzz]": the date and the time of a value.
std::string DateText(TDateTime dt) { return DateTimeText(dt).substr(0, 10); }
// Position 11 is the first character after the ten of the date and the space.
std::string TimeText(TDateTime dt) { return DateTimeText(dt).substr(11); }

// Reads exactly n digits and checks the length first, so callers need no test of their own before
// it. On false v may hold a part of the number.
bool Digits(std::string_view t, size_t at, size_t n, int& v) {
    if (at + n > t.size()) return false;
    v = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        v = v * 10 + (t[i] - '0');
    }
    return true;
}

// "hh:nn[:ss[.fff]]" from position at to the end.
bool TryParseTime(std::string_view t, size_t at, TDateTime& out) {
    int h = 0, mi = 0, s = 0, ms = 0;
    // The conditions rely on their order: the length is tested before the colon at at + 2 is
    // looked at.
    if (!Digits(t, at, 2, h) || t.size() < at + 5 || t[at + 2] != ':' || !Digits(t, at + 3, 2, mi)) return false;
    at += 5;
    if (at < t.size()) {
        if (t[at] != ':' || !Digits(t, at + 1, 2, s)) return false;
        at += 3;
    }
    if (at < t.size()) {
        // A point must be followed by at least one digit, so "12:30:05." is refused.
        if (t[at] != '.' || at + 1 == t.size()) return false;
        int frac = 0, n = 0;
        for (size_t i = at + 1; i < t.size(); ++i) {
            if (t[i] < '0' || t[i] > '9') return false;
            // Digits after the third are checked but not used: ".1234" gives 123 milliseconds.
            if (n < 3) {
                frac = frac * 10 + (t[i] - '0');
                ++n;
            }
        }
        // Short fractions are filled up to thousandths: ".5" gives 5, then 50, then 500
        // milliseconds.
        while (n < 3) {
            frac *= 10;
            ++n;
        }
        ms = frac;
    }
    // The digits are known to be digits by now; whether the hour, minute and second exist is left
    // to TryEncodeTime.
    return TryEncodeTime(h, mi, s, ms, out);
}

// "yyyy-mm-dd" with an optional " hh:nn[:ss[.fff]]" (or "T" before the
// time), or a time alone (day 0).
bool TryParseDateTime(std::string_view t, TDateTime& out) {
    int y = 0, mo = 0, d = 0;
    // A colon in third place can only be a time, since a date has a digit of its year there.
    if (t.size() >= 5 && t[2] == ':') return TryParseTime(t, 0, out);
    if (!Digits(t, 0, 4, y) || t.size() < 10 || t[4] != '-' || !Digits(t, 5, 2, mo) || t[7] != '-' ||
        !Digits(t, 8, 2, d))
        return false;
    TDateTime date, time = 0;
    // Anything after the ten characters of the date must be a separator and a full time, so a
    // trailing space alone makes the text invalid.
    if (t.size() > 10 && ((t[10] != ' ' && t[10] != 'T') || !TryParseTime(t, 11, time))) return false;
    if (!TryEncodeDate(y, mo, d, date)) return false;
    // Before day 0 the time counts away from zero: 1899-12-29 06:00 has date -1 and time 0.25 and
    // is stored as -1.25. Adding would give -0.75, which is 18:00 of day 0.
    out = date >= 0 ? date + time : date - time;
    return true;
}

TDateTime ParseDateTime(const std::string& text) {
    TDateTime dt;
    if (!TryParseDateTime(text, dt)) throw EConvertError("'" + text + "' is not a valid date and time");
    return dt;
}

// Whole numbers of the 64-bit range only: a float outside it (or not a
// number) has no integer value.
int64_t FloatToInt64(double v) {
    // A NaN fails the negated test as well. The upper bound, 2 to the power 63, is itself one too
    // many for an int64_t, and converting an out-of-range double is undefined. What passes loses
    // its fraction: 2.9 gives 2 and -2.9 gives -2.
    if (!(v > -9223372036854775808.0 && v < 9223372036854775808.0))
        throw EConvertError("'" + FloatToStr(v) + "' is not a valid integer value");
    return static_cast<int64_t>(v);
}

// Other texts are refused, the empty one included; ValueFromString turns empty into NULL before it
// gets here.
bool TextToBoolean(const std::string& s) {
    if (SameText(s, "True") || s == "1") return true;
    if (SameText(s, "False") || s == "0") return false;
    throw EConvertError("'" + s + "' is not a valid boolean value");
}

// A value for a typed slot (a field or a parameter) from each kind of input.
// Texts of the numeric kinds must convert; empty texts are NULL.
TFieldValue ValueFromString(TFieldType type, int size, const std::string& value) {
    switch (FamilyOf(type)) {
        case TFamily::Text:
        case TFamily::Unknown:
            // The limit counts characters, not bytes, and a longer text is cut without an error. A
            // size of 0 means no limit.
            return (size > 0 && Utf8Length(value) > static_cast<size_t>(size))
                ? Utf8Left(value, static_cast<size_t>(size))
                : value;
        case TFamily::Integer:
            if (value.empty()) return std::monostate{};
            return StrToInt(value);
        case TFamily::Float:
            if (value.empty()) return std::monostate{};
            return StrToFloat(value);
        case TFamily::Boolean:
            if (value.empty()) return std::monostate{};
            return static_cast<int64_t>(TextToBoolean(value));
        case TFamily::Date:
            if (value.empty()) return std::monostate{};
            // Parsing and writing anew brings each accepted form to one: "2024-01-05 13:30" is
            // stored in a date field as "2024-01-05".
            return DateText(ParseDateTime(value));
        case TFamily::Time:
            if (value.empty()) return std::monostate{};
            return TimeText(ParseDateTime(value));
        case TFamily::DateTime:
            if (value.empty()) return std::monostate{};
            // Parsed only to refuse a bad text. The value is kept as written, so a date and time
            // given without seconds stays without them.
            ParseDateTime(value);
            return value;
    }
    return value;
}

// In the date families the number is taken as a day number: 1.5 in a ftDateTime field becomes
// "1899-12-31 12:00:00".
TFieldValue ValueFromFloat(TFieldType type, int size, double value) {
    switch (FamilyOf(type)) {
        case TFamily::Text:
        case TFamily::Unknown: return ValueFromString(type, size, FloatToStr(value));
        case TFamily::Integer: return FloatToInt64(value);
        case TFamily::Float: return value;
        case TFamily::Boolean: return static_cast<int64_t>(value != 0);
        case TFamily::Date: return DateText(value);
        case TFamily::Time: return TimeText(value);
        case TFamily::DateTime: return DateTimeText(value);
    }
    return value;
}

// Integers and texts are handled here directly, without a detour through double, which would lose
// digits above 2 to the power 53. Float and date slots take the double.
TFieldValue ValueFromInteger(TFieldType type, int size, int64_t value) {
    switch (FamilyOf(type)) {
        case TFamily::Text:
        case TFamily::Unknown: return ValueFromString(type, size, std::to_string(value));
        case TFamily::Integer: return value;
        case TFamily::Boolean: return static_cast<int64_t>(value != 0);
        default: return ValueFromFloat(type, size, static_cast<double>(value));
    }
}

// Small-integer and word slots hold only their range.
void CheckIntegerRange(TFieldType type, const TFieldValue& v, const std::string& name) {
    // NULL and values that are not integers pass, as do the integer types without a narrower
    // range. 40000 is refused for ftSmallint and accepted for ftWord.
    const auto* i = std::get_if<int64_t>(&v);
    if (!i) return;
    int64_t lo, hi;
    if (type == TFieldType::ftSmallint) lo = -32768, hi = 32767;
    else if (type == TFieldType::ftWord) lo = 0, hi = 65535;
    else return;
    if (*i < lo || *i > hi)
        throw EDatabaseError(std::to_string(*i) + " is not a valid value for field '" + name +
                             "'. The allowed range is " + std::to_string(lo) + " to " + std::to_string(hi));
}

}  // namespace

// NULL and the empty text count as 0; any other text must convert, or StrToFloat's error goes to
// the caller.
double FieldValueToFloat(const TFieldValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
    if (const auto* f = std::get_if<double>(&value)) return *f;
    if (const auto* s = std::get_if<std::string>(&value)) return s->empty() ? 0.0 : StrToFloat(*s);
    return 0.0;
}

// ---- TField -----------------------------------------------------------------

int TField::Index() const {
    // Fields are compared by address, since two columns of a query may have the same name.
    for (int i = 0; i < owner_->FieldCount(); ++i)
        if (&owner_->Fields(i) == this) return i;
    return -1;
}

std::string TField::AsString() const {
    // Taken once into a local: for an aggregate field each Value() walks all the records of the
    // dataset.
    const TFieldValue v = Value();
    if (FamilyOf(DataType()) == TFamily::Boolean && !std::holds_alternative<std::monostate>(v))
        return AsBoolean() ? "True" : "False";
    if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (const auto* f = std::get_if<double>(&v)) return FloatToStr(*f);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    return {};
}

double TField::AsFloat() const { return FieldValueToFloat(Value()); }

// A float loses its fraction, and one outside the 64-bit range throws. NULL and the empty text
// give 0, so callers who must tell them from a real 0 ask IsNull.
int64_t TField::AsInteger() const {
    const TFieldValue v = Value();
    if (const auto* i = std::get_if<int64_t>(&v)) return *i;
    if (const auto* f = std::get_if<double>(&v)) return FloatToInt64(*f);
    if (const auto* s = std::get_if<std::string>(&v)) return s->empty() ? 0 : StrToInt(*s);
    return 0;
}

bool TField::AsBoolean() const {
    const TFieldValue v = Value();
    if (const auto* i = std::get_if<int64_t>(&v)) return *i != 0;
    if (const auto* f = std::get_if<double>(&v)) return *f != 0;
    if (const auto* s = std::get_if<std::string>(&v)) return TextToBoolean(*s);
    return false;
}

TDateTime TField::AsDateTime() const {
    const TFieldValue v = Value();
    if (const auto* s = std::get_if<std::string>(&v)) return s->empty() ? 0.0 : ParseDateTime(*s);
    // A number in a date column is taken as a day number; NULL gives 0.
    return FieldValueToFloat(v);
}

// Differs from AsString in following the given format settings for dates, times and floats.
// AsString returns a date as it is stored.
std::string TField::DisplayText(const TFormatSettings& fs) const {
    const TFieldValue v = Value();
    if (std::holds_alternative<std::monostate>(v)) return {};
    switch (FamilyOf(DataType())) {
        case TFamily::DateTime: return FormatDateTime("c", AsDateTime(), fs);
        case TFamily::Date: return FormatDateTime("ddddd", AsDateTime(), fs);
        case TFamily::Time: return FormatDateTime("tt", AsDateTime(), fs);
        case TFamily::Boolean: return AsBoolean() ? "True" : "False";
        default: break;
    }
    if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (const auto* f = std::get_if<double>(&v)) return FloatToStr(*f, fs);
    // NULL, integer and float have been dealt with above, so the variant holds a string here.
    return std::get<std::string>(v);
}

// Each setter calls this first. Aggregates are computed and have nothing to store, so only fkData
// fields pass, and only between Edit or Append and Post or Cancel.
void TField::CheckWritable() const {
    const auto st = owner_->State();
    if (kind_ != TFieldKind::fkData) throw EDatabaseError("Field '" + FieldName() + "' cannot be modified");
    if (st != TDataSetState::dsEdit && st != TDataSetState::dsInsert)
        throw EDatabaseError("Dataset not in edit or insert mode");
}

void TField::SetAsString(const std::string& value) {
    CheckWritable();
    // Converted and checked in a local value, so a text that is refused leaves the field with what
    // it had.
    TFieldValue v = ValueFromString(def_.DataType, def_.Size, value);
    CheckIntegerRange(def_.DataType, v, FieldName());
    value_ = std::move(v);
}

void TField::SetAsFloat(double value) {
    CheckWritable();
    TFieldValue v = ValueFromFloat(def_.DataType, def_.Size, value);
    CheckIntegerRange(def_.DataType, v, FieldName());
    value_ = std::move(v);
}

void TField::SetAsInteger(int64_t value) {
    CheckWritable();
    TFieldValue v = ValueFromInteger(def_.DataType, def_.Size, value);
    CheckIntegerRange(def_.DataType, v, FieldName());
    value_ = std::move(v);
}

void TField::SetAsBoolean(bool value) {
    CheckWritable();
    switch (FamilyOf(def_.DataType)) {
        case TFamily::Text: value_ = ValueFromString(def_.DataType, def_.Size, value ? "True" : "False"); break;
        case TFamily::Integer:
        case TFamily::Boolean: value_ = static_cast<int64_t>(value); break;
        case TFamily::Float: value_ = value ? 1.0 : 0.0; break;
        // Dates, times and fields of unknown type have no truth value to store.
        default: throw EDatabaseError("Field '" + FieldName() + "' cannot be accessed as type Boolean");
    }
}

void TField::SetAsDateTime(TDateTime value) {
    CheckWritable();
    // A text field gets the readable date and time. Through SetAsFloat it would get the day number
    // written out as text.
    if (FamilyOf(def_.DataType) == TFamily::Text)
        value_ = ValueFromString(def_.DataType, def_.Size, DateTimeText(value));
    else SetAsFloat(value);
}

void TField::Clear() {
    CheckWritable();
    value_ = std::monostate{};
}

// Computed anew at each call, so it follows posts and deletes without having to be told.
TFieldValue TAggregateField::Value() const { return DataSet().Aggregate(*this); }

// ---- TDataSet ---------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TDataSet, TComponent)
    .Bool("Active", &TDataSet::GetActive, &TDataSet::SetActive).Default(false)
QMX_END_CLASS()
// clang-format on

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

TDataSet::~TDataSet() {
    // Walks a copy of the list, because SyncState runs handlers that may change it. The pointer is
    // cleared before SyncState, so the source sees no dataset and turns inactive.
    for (TDataSource* ds : std::vector<TDataSource*>(dataSources_)) {
        RemoveFreeNotification(ds);
        ds->dataSet_ = nullptr;
        ds->SyncState();
    }
}

void TDataSet::CheckActive() const {
    if (!Active()) throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

// What moves the position goes through this, so leaving a record posts its pending edit. If Post
// throws, the move does not take place and the edit stays open.
void TDataSet::CheckBrowse() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) Post();
}

void TDataSet::SetState(TDataSetState state) {
    // Setting the state it already has sends nothing, so listeners are not told twice.
    if (state == state_) return;
    state_ = state;
    DataEvent(TDataEvent::deUpdateState);
}

void TDataSet::DataEvent(TDataEvent event) {
    // deUpdateRecord passes even while controls are disabled: Post needs the bound controls to
    // hand over their input at that moment. The other events are only noted and made up for in
    // EnableControls.
    if (disableCount_ > 0 && event != TDataEvent::deUpdateRecord) {
        (event == TDataEvent::deUpdateState ? heldState_ : heldData_) = true;
        return;
    }
    // A handler may remove or destroy another source during the round. The copy keeps the loop
    // going, and looking the pointer up in the live list skips those that have left.
    for (TDataSource* ds : std::vector<TDataSource*>(dataSources_))
        if (std::find(dataSources_.begin(), dataSources_.end(), ds) != dataSources_.end()) ds->DataEvent(event);
}

// Calls nest: each one needs its own EnableControls, and the events held back come with the last.
void TDataSet::DisableControls() { ++disableCount_; }

void TDataSet::EnableControls() {
    // A call without a matching DisableControls does nothing, so the count cannot go below zero.
    if (disableCount_ == 0 || --disableCount_ > 0) return;
    // The flags are cleared before the events go out, so a handler that disables the controls
    // again starts afresh. A hundred moves while disabled end as one deDataSetChange.
    const bool state = std::exchange(heldState_, false);
    const bool data = std::exchange(heldData_, false);
    if (state) DataEvent(TDataEvent::deUpdateState);
    if (data) DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::AddAggregate(const std::string& name, TAggregateKind kind, const std::string& sourceField) {
    // The definition is kept apart from the field, as CreateFields builds the fields anew at each
    // opening.
    aggregates_.push_back({name, kind, sourceField});
    if (Active()) {
        if (!FindField(sourceField)) throw EDatabaseError("Field '" + sourceField + "' not found");
        fields_.push_back(std::unique_ptr<TField>(new TAggregateField(*this, name, kind, sourceField)));
    }
}

// The field classes follow the types one to one. An unknown type has no class and throws, which
// makes Open fail.
std::unique_ptr<TField> TDataSet::MakeField(const TFieldDef& d) {
    TField* f = nullptr;
    switch (d.DataType) {
        case TFieldType::ftString: f = new TStringField(*this, d); break;
        case TFieldType::ftWideString: f = new TWideStringField(*this, d); break;
        case TFieldType::ftMemo: f = new TMemoField(*this, d); break;
        case TFieldType::ftInteger: f = new TIntegerField(*this, d); break;
        case TFieldType::ftSmallint: f = new TSmallintField(*this, d); break;
        case TFieldType::ftWord: f = new TWordField(*this, d); break;
        case TFieldType::ftLargeint: f = new TLargeintField(*this, d); break;
        case TFieldType::ftFloat: f = new TFloatField(*this, d); break;
        case TFieldType::ftCurrency: f = new TCurrencyField(*this, d); break;
        case TFieldType::ftBCD: f = new TBCDField(*this, d); break;
        case TFieldType::ftFMTBcd: f = new TFMTBCDField(*this, d); break;
        case TFieldType::ftBoolean: f = new TBooleanField(*this, d); break;
        case TFieldType::ftDateTime: f = new TDateTimeField(*this, d); break;
        case TFieldType::ftDate: f = new TDateField(*this, d); break;
        case TFieldType::ftTime: f = new TTimeField(*this, d); break;
        case TFieldType::ftTimeStamp: f = new TSQLTimeStampField(*this, d); break;
        case TFieldType::ftUnknown: break;
    }
    if (!f) throw EDatabaseError("Field '" + d.Name + "' is of an unknown type");
    return std::unique_ptr<TField>(f);
}

void TDataSet::CreateFields() {
    fields_.clear();
    // Data fields come first, in the order of the definitions, and aggregates after them. The
    // loading and posting code counts on this: index i below the number of definitions is column
    // i.
    for (const TFieldDef& d : fieldDefs_) fields_.push_back(MakeField(d));
    for (const TAggregateDef& a : aggregates_) {
        TField* source = FindField(a.Source);
        if (!source || source->FieldKind() != TFieldKind::fkData)
            throw EDatabaseError("Field '" + a.Source + "' not found");
        fields_.push_back(std::unique_ptr<TField>(new TAggregateField(*this, a.Name, a.Kind, a.Source)));
    }
}

void TDataSet::Open() {
    if (Active()) return;
    // The definitions must be there before the fields are made, and the fields before a record is
    // loaded. A failure in between closes the inner part again, so the dataset stays closed.
    InternalOpen();
    try {
        CreateFields();
    } catch (...) {
        fields_.clear();
        InternalClose();
        throw;
    }
    current_ = InternalRecordCount() > 0 ? 0 : -1;
    LoadCurrent();
    // An opened dataset stands on its first record with bof set; with no records eof is set as
    // well.
    bof_ = true;
    eof_ = current_ < 0;
    // Told as the state, then the data.
    SetState(TDataSetState::dsBrowse);
    DataEvent(TDataEvent::deDataSetChange);
    if (AfterScroll) AfterScroll(*this);
}

// An edit in progress is dropped, not posted. The fields are destroyed here, so a TField pointer
// kept from before is no longer valid, even after opening again.
void TDataSet::Close() {
    if (!Active()) return;
    InternalClose();
    fields_.clear();
    current_ = -1;
    eof_ = bof_ = true;
    SetState(TDataSetState::dsInactive);
}

void TDataSet::ClearBuffers() {
    for (auto& f : fields_) f->value_ = std::monostate{};
}

void TDataSet::LoadCurrent() {
    // Cleared first, because InternalLoad may find its row gone and then writes nothing.
    ClearBuffers();
    if (current_ >= 0 && current_ < InternalRecordCount()) InternalLoad(current_);
}

// The index is clamped to the records there are. The record is reloaded even if the position
// stays, which Cancel uses to drop edited values, but the scroll event and AfterScroll come only
// with a new position. The callers set bof and eof themselves.
void TDataSet::MoveTo(int index) {
    const int before = current_;
    if (InternalRecordCount() == 0) {
        current_ = -1;
        eof_ = bof_ = true;
        ClearBuffers();
    } else {
        current_ = std::clamp(index, 0, InternalRecordCount() - 1);
        LoadCurrent();
    }
    if (current_ != before) {
        DataEvent(TDataEvent::deDataSetScroll);
        if (AfterScroll) AfterScroll(*this);
    }
}

// Searches from the start by id, so its time grows with the number of records.
int TDataSet::IndexOfRecord(int64_t id) const {
    for (int i = 0; i < InternalRecordCount(); ++i)
        if (InternalRecordId(i) == id) return i;
    return -1;
}

void TDataSet::First() {
    CheckBrowse();
    MoveTo(0);
    bof_ = true;
    eof_ = IsEmpty();
}

void TDataSet::Last() {
    CheckBrowse();
    MoveTo(InternalRecordCount() - 1);
    eof_ = true;
    bof_ = IsEmpty();
}

void TDataSet::Next() {
    CheckBrowse();
    bof_ = false;
    // On the last record Next moves nothing and only sets eof. A loop that works until eof and
    // calls Next thus sees each record once: with three records the third Next sets it.
    if (current_ + 1 >= InternalRecordCount()) {
        eof_ = true;
        return;
    }
    MoveTo(current_ + 1);
    eof_ = false;
}

void TDataSet::Prior() {
    CheckBrowse();
    eof_ = false;
    // Mirrors Next: bof appears only on trying to go before the first record.
    if (current_ <= 0) {
        bof_ = true;
        return;
    }
    MoveTo(current_ - 1);
    bof_ = false;
}

bool TDataSet::Locate(const std::string& fieldName, const std::string& value) {
    CheckBrowse();
    TField& f = FieldByName(fieldName);  // unknown names are refused here
    const int index = LocateIndex(f, value);
    // Nothing found leaves the position, and with it bof and eof, as they were.
    if (index < 0) return false;
    MoveTo(index);
    eof_ = bof_ = false;
    return true;
}

int TDataSet::LocateIndex(TField& field, const std::string& value) {
    const int saved = current_;
    int found = -1;
    // Loads record after record and compares the texts from AsString, stopping at the first match.
    // It sends no events, since only the buffer and current_ are borrowed and both are put back.
    // NULL does not match, not even an empty value.
    for (int i = 0; i < InternalRecordCount() && found < 0; ++i) {
        current_ = i;
        LoadCurrent();
        if (!field.IsNull() && field.AsString() == value) found = i;
    }
    current_ = saved;
    LoadCurrent();
    return found;
}

// Holds the record's id, not its position, so it finds the same record after others have been
// deleted or the list read again.
TBookmark TDataSet::GetBookmark() const {
    if (!Active() || current_ < 0 || current_ >= InternalRecordCount()) return {};
    return TBookmark{InternalRecordId(current_)};
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const {
    return Active() && !bookmark.Empty() && IndexOfRecord(bookmark.Id) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
    CheckBrowse();
    const int index = bookmark.Empty() ? -1 : IndexOfRecord(bookmark.Id);
    // Only raised after CheckBrowse, so a pending edit has been posted by then even if the record
    // is gone.
    if (index < 0) throw EDatabaseError("Record not found");
    MoveTo(index);
    eof_ = bof_ = false;
}

TField* TDataSet::FindField(const std::string& name) {
    // Exact names go first over all fields, so where two names differ only in letter case each can
    // still be reached by its own spelling.
    for (auto& f : fields_)
        if (f->FieldName() == name) return f.get();
    // Field names are matched without regard to letter case, as the tables'
    // users (and expressions, which upper-case them) expect.
    for (auto& f : fields_)
        if (SameText(f->FieldName(), name)) return f.get();
    const std::string upper = AnsiUpperCase(name);
    for (auto& f : fields_)
        if (AnsiUpperCase(f->FieldName()) == upper) return f.get();
    return nullptr;
}

TField& TDataSet::Fields(int index) const {
    if (index < 0 || index >= FieldCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return *fields_[static_cast<size_t>(index)];
}

void TDataSet::CheckModify() const {
    if (!CanModify()) throw EDatabaseError("Cannot modify a read-only dataset");
}

// The reference lasts until the dataset is closed. FindField is the form that answers null for an
// unknown name.
TField& TDataSet::FieldByName(const std::string& name) {
    CheckActive();
    TField* f = FindField(name);
    if (!f) throw EDatabaseError((GetName().empty() ? ClassName() : GetName()) + ": Field '" + name + "' not found");
    return *f;
}

void TDataSet::Edit() {
    CheckActive();
    CheckModify();
    // A second call changes nothing, so callers may ask for edit mode before each change.
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
    // With no record to edit a new one is begun, so the state afterwards is dsInsert, not dsEdit.
    if (IsEmpty()) {
        Append();
        return;
    }
    SetState(TDataSetState::dsEdit);
}

void TDataSet::Append() {
    // Posts a pending record before the buffers are cleared. current_ keeps the old position
    // during the insert, which is where Cancel returns to.
    CheckBrowse();
    CheckModify();
    ClearBuffers();
    eof_ = bof_ = false;
    SetState(TDataSetState::dsInsert);
}

void TDataSet::Post() {
    CheckActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    // Bound controls write their input into the fields now, before the checks below look at them.
    DataEvent(TDataEvent::deUpdateRecord);
    for (const auto& f : fields_) {
        if (f->FieldKind() != TFieldKind::fkData) continue;
        const auto* text = std::get_if<std::string>(&f->value_);
        // In a ftString field an empty text counts as missing like NULL; in the other types only
        // NULL does.
        const bool missing = f->IsNull() || (text && text->empty() && f->DataType() == TFieldType::ftString);
        if (f->Required() && missing) throw EDatabaseError("Field '" + f->FieldName() + "' must have a value");
    }
    // Runs still in edit or insert state, so the handler can write to the fields and its values
    // are stored too.
    if (BeforePost) BeforePost(*this);
    const bool inserting = state_ == TDataSetState::dsInsert;
    const int before = current_;
    try {
        // A new record gets its position from InternalPost. When that throws, the state and the
        // buffer stay, so the input can be corrected and posted again or cancelled.
        current_ = InternalPost(inserting, current_);
    } catch (...) {
        if (OnUpdateFailed) OnUpdateFailed(*this);
        throw;
    }
    // Set directly and not through SetState: the record is to be read back before anyone is told,
    // so the listeners see the values as stored.
    state_ = TDataSetState::dsBrowse;
    LoadCurrent();
    DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deDataSetChange);
    if (AfterPost) AfterPost(*this);
    if (current_ != before && AfterScroll) AfterScroll(*this);
}

void TDataSet::Cancel() {
    CheckActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    state_ = TDataSetState::dsBrowse;
    // Reloads the stored record. As the index does not change, no scroll event comes of it, and
    // the data event is sent below by hand.
    MoveTo(current_);
    DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::Delete() {
    CheckActive();
    CheckModify();
    // A record that has not been posted is not stored anywhere yet, so deleting it is cancelling
    // it.
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (IsEmpty()) throw EDatabaseError("Cannot perform this operation on an empty dataset");
    if (BeforeDelete) BeforeDelete(*this);
    const bool wasEditing = state_ == TDataSetState::dsEdit;
    try {
        InternalDelete(current_);
    } catch (...) {
        if (OnUpdateFailed) OnUpdateFailed(*this);
        throw;
    }
    state_ = TDataSetState::dsBrowse;
    // The same index now holds the record that followed: of records 0, 1 and 2, deleting 1 leaves
    // the old 2 at index 1. After deleting the last one the clamp goes back by one. Changes of an
    // edit in progress are gone with the record.
    MoveTo(current_);
    eof_ = IsEmpty();
    if (wasEditing) DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deDataSetChange);
    if (AfterDelete) AfterDelete(*this);
    // The next record took the place: a move for whoever follows the record.
    if (AfterScroll) AfterScroll(*this);
}

void TDataSet::Refresh() {
    CheckBrowse();
    // The id is noted before reading again, since records added or removed elsewhere may shift the
    // positions. If the record itself is gone, the old index is kept, within the new bounds.
    const TBookmark here = GetBookmark();
    InternalRefresh();
    const int index = here.Empty() ? -1 : IndexOfRecord(here.Id);
    if (index >= 0) current_ = index;
    if (InternalRecordCount() == 0) {
        current_ = -1;
        eof_ = bof_ = true;
        ClearBuffers();
    } else {
        current_ = std::clamp(current_, 0, InternalRecordCount() - 1);
        LoadCurrent();
    }
    DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::SetRecNo(int recNo) {
    CheckBrowse();
    // Record numbers count from 1, and one outside the range goes to the nearest record.
    MoveTo(recNo - 1);
}

void TDataSet::PeekRecords(const std::function<void(int index)>& fn) {
    CheckActive();
    // The values are saved and put back instead of the record being reloaded, so an edit in
    // progress survives. The position does not change and no event is sent; fn sees record i
    // through the fields only.
    std::vector<TFieldValue> saved;
    for (auto& f : fields_) saved.push_back(f->value_);
    auto restore = [&] {
        // Both sizes are tested because fn might change the number of fields meanwhile.
        for (size_t i = 0; i < fields_.size() && i < saved.size(); ++i) fields_[i]->value_ = saved[i];
    };
    try {
        for (int i = 0; i < InternalRecordCount(); ++i) {
            ClearBuffers();
            InternalLoad(i);
            fn(i);
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

TFieldValue TDataSet::Aggregate(const TAggregateField& field) {
    // Only over stored records: an edit in progress would be overwritten.
    if (state_ != TDataSetState::dsBrowse) return std::monostate{};
    TField* source = FindField(field.SourceField());
    if (!source) return std::monostate{};
    int64_t count = 0;
    double result = 0;
    for (int i = 0; i < InternalRecordCount(); ++i) {
        // Cleared before each load, so a row that has vanished counts as NULL and not as the value
        // of the one before.
        source->value_ = std::monostate{};
        InternalLoad(i);
        if (source->IsNull()) continue;
        const double v = source->AsFloat();
        switch (field.Kind()) {
            // The first value is taken as it is, for result starts at 0 and would win as minimum
            // over positive values. With 2, NULL and 4 the count is 2, the minimum 2, the sum 6
            // and the average 3.
            case TAggregateKind::agMin: result = count ? std::min(result, v) : v; break;
            case TAggregateKind::agMax: result = count ? std::max(result, v) : v; break;
            default: result += v; break;
        }
        ++count;
    }
    // The walk has overwritten the buffer; this brings the current record's values back.
    LoadCurrent();
    if (field.Kind() == TAggregateKind::agCount) return count;
    // Without values there is no minimum, maximum, sum or average, so the result is NULL; the
    // count above gives 0.
    if (count == 0) return std::monostate{};
    return field.Kind() == TAggregateKind::agAvg ? result / static_cast<double>(count) : result;
}

// ---- TTable -----------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TTable, TDataSet)
QMX_END_CLASS()
// clang-format on

TTable::TTable(TDatabase& db, std::string tableName, TComponent* owner)
    : TDataSet(owner), db_(db), tableName_(std::move(tableName)) {}

// Closed here and not in the base destructor: InternalClose belongs to this class and can no
// longer be reached once this part is destroyed.
TTable::~TTable() { Close(); }

std::vector<TFieldDef> TTable::ReadFieldDefs() {
    if (!db_.Connected()) throw EDatabaseError("Database not open");
    if (!db_.TableExists(tableName_)) throw EDatabaseError("Table does not exist: " + tableName_);
    std::vector<TFieldDef> defs;
    TStatement st(db_.Handle(), "SELECT name, type, \"notnull\" FROM pragma_table_info(?) ORDER BY cid");
    st.BindText(1, tableName_);
    while (st.Step()) defs.push_back(DefFromDeclared(st.Text(0), st.Text(1), sqlite3_column_int(st.Get(), 2) != 0));
    return defs;
}

void TTable::UpdateFieldDefs() { SetFieldDefs(ReadFieldDefs()); }

void TTable::InternalOpen() {
    SetFieldDefs(ReadFieldDefs());
    LoadRowIds();
}

void TTable::InternalClose() { rowids_.clear(); }

void TTable::LoadRowIds() {
    rowids_.clear();
    // Only the row ids are held in memory; the values of a record are read when it is loaded. The
    // order by rowid fixes the order of the records.
    TStatement st(db_.Handle(), "SELECT rowid FROM " + QuoteIdentifier(tableName_) + " ORDER BY rowid");
    while (st.Step()) rowids_.push_back(sqlite3_column_int64(st.Get(), 0));
}

namespace {
// Every field of one stored row, by its rowid.
std::string SelectRowSql(const TDataSet& table, const std::string& tableName) {
    std::string sql = "SELECT ";
    // Goes by the number of definitions and not of fields, which leaves out the aggregates
    // standing behind them.
    for (int i = 0; i < static_cast<int>(table.FieldDefs().size()); ++i) {
        if (i) sql += ", ";
        sql += QuoteIdentifier(table.Fields(i).FieldName());
    }
    return sql + " FROM " + QuoteIdentifier(tableName) + " WHERE rowid = ?";
}
}  // namespace

void TTable::InternalLoad(int index) {
    const int n = static_cast<int>(FieldDefs().size());
    TStatement st(db_.Handle(), SelectRowSql(*this, tableName_));
    st.BindInt(1, rowids_.at(static_cast<size_t>(index)));
    // The row may have been deleted by another connection since the ids were read. The buffer then
    // stays as the caller cleared it.
    if (!st.Step()) return;
    for (int col = 0; col < n; ++col) Buffer(Fields(col)) = ColumnValue(st, col, Fields(col).DataType());
}

int TTable::InternalPost(bool inserting, int index) {
    const int n = static_cast<int>(FieldDefs().size());
    std::string sql;
    if (!inserting) {
        // A record posted as it is stored writes nothing: the file stays
        // byte for byte as it was.
        TStatement st(db_.Handle(), SelectRowSql(*this, tableName_));
        st.BindInt(1, rowids_.at(static_cast<size_t>(index)));
        // Compares the stored row with the buffer, column by column, in kind and value. A row that
        // is not found counts as different.
        bool same = st.Step();
        for (int col = 0; same && col < n; ++col)
            same = ColumnValue(st, col, Fields(col).DataType()) == Buffer(Fields(col));
        if (same) return index;
    }
    if (inserting) {
        sql = "INSERT INTO " + QuoteIdentifier(tableName_) + " (";
        std::string marks;
        for (int i = 0; i < n; ++i) {
            if (i) {
                sql += ", ";
                marks += ", ";
            }
            sql += QuoteIdentifier(Fields(i).FieldName());
            marks += '?';
        }
        sql += ") VALUES (" + marks + ")";
    } else {
        sql = "UPDATE " + QuoteIdentifier(tableName_) + " SET ";
        for (int i = 0; i < n; ++i) {
            if (i) sql += ", ";
            sql += QuoteIdentifier(Fields(i).FieldName()) + " = ?";
        }
        sql += " WHERE rowid = ?";
    }
    TStatement st(db_.Handle(), sql);
    // Columns take parameters 1 to n, and the row id of an update follows as n + 1: with three
    // columns it is parameter 4.
    for (int i = 0; i < n; ++i) BindValue(st, i + 1, Buffer(Fields(i)));
    if (!inserting) st.BindInt(n + 1, rowids_.at(static_cast<size_t>(index)));
    st.Step();
    if (!inserting) return index;
    // The id must be read before another insert on this connection. The new record goes to the end
    // of the list, wherever its id would sort.
    rowids_.push_back(sqlite3_last_insert_rowid(db_.Handle()));
    return static_cast<int>(rowids_.size()) - 1;
}

void TTable::InternalDelete(int index) {
    TStatement st(db_.Handle(), "DELETE FROM " + QuoteIdentifier(tableName_) + " WHERE rowid = ?");
    st.BindInt(1, rowids_.at(static_cast<size_t>(index)));
    st.Step();
    // Removed from the list only after the statement has run; if it throws, the list still matches
    // the table.
    rowids_.erase(rowids_.begin() + index);
}

int TTable::LocateIndex(TField& f, const std::string& value) {
    // Aggregates are no column of the table, so SQL cannot search them; the base class walks the
    // records instead.
    if (f.FieldKind() != TFieldKind::fkData) return TDataSet::LocateIndex(f, value);
    // The field is one of the table's: its name comes from the table itself.
    TStatement st(db_.Handle(),
                  "SELECT rowid FROM " + QuoteIdentifier(tableName_) + " WHERE " + QuoteIdentifier(f.FieldName()) +
                      " = ? ORDER BY rowid LIMIT 1");
    // Numbers compare as numbers; texts (dates among them) as written.
    switch (FamilyOf(f.DataType())) {
        case TFamily::Integer:
        case TFamily::Float:
        // The text becomes the field's kind of value, or throws if it does not convert. An empty
        // text becomes NULL, which equals nothing in SQL, so no record is found.
        case TFamily::Boolean: BindValue(st, 1, ValueFromString(f.DataType(), 0, value)); break;
        default: st.BindText(1, value); break;
    }
    if (!st.Step()) return -1;
    const int64_t rowid = sqlite3_column_int64(st.Get(), 0);
    int index = IndexOfRecord(rowid);
    if (index < 0) {  // added by another connection meanwhile
        LoadRowIds();
        index = IndexOfRecord(rowid);
    }
    return index;
}

// ---- TParam -----------------------------------------------------------------

namespace {

bool SameName(std::string_view a, std::string_view b) { return SameText(a, b) || AnsiUpperCase(a) == AnsiUpperCase(b); }

bool IsParamNameChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up belong to UTF-8 letters, so names with accented letters are read whole.
    return std::isalnum(u) || c == '_' || c == '$' || u >= 0x80;
}

// The ":Name" parameters of an SQL text, in order of first appearance,
// skipping quoted texts and identifiers and comments as SQLite reads them.
std::vector<std::string> ScanParamNames(std::string_view sql) {
    // The names serve as the list of parameters a program can fill in; Execute later asks SQLite
    // itself which ones the statement has. In "a = :Id OR b = ':x' OR c = :ID" the result is the
    // single name "Id".
    std::vector<std::string> names;
    const size_t n = sql.size();
    size_t i = 0;
    // Starts on the opening quote and leaves i just after the closing one. In 'it''s' the doubled
    // quote is stepped over as a pair; a bracketed name has no such doubling.
    auto skipTo = [&](char close) {
        // A doubled closing quote stays inside.
        for (++i; i < n; ++i) {
            if (sql[i] != close) continue;
            if (close != ']' && i + 1 < n && sql[i + 1] == close) {
                ++i;
                continue;
            }
            break;
        }
        ++i;
    };
    while (i < n) {
        const char c = sql[i];
        if (c == '\'' || c == '"' || c == '`') {
            skipTo(c);
        } else if (c == '[') {
            skipTo(']');
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const size_t end = sql.find("*/", i + 2);
            // A comment that is not closed reaches to the end of the text.
            i = end == std::string_view::npos ? n : end + 2;
        } else if (c == ':' && i + 1 < n && IsParamNameChar(sql[i + 1])) {
            size_t j = i + 1;
            while (j < n && IsParamNameChar(sql[j])) ++j;
            const std::string name(sql.substr(i + 1, j - i - 1));
            if (std::none_of(names.begin(), names.end(), [&](const std::string& x) { return SameName(x, name); }))
                names.push_back(name);
            i = j;
        } else {
            ++i;
        }
    }
    return names;
}

}  // namespace

void TParam::SetAsString(const std::string& value) {
    // A parameter without a type becomes a string. One with a type keeps it, and the text is
    // converted to it, so "12" in an integer parameter is bound as a number.
    const TFieldType type = FamilyOf(DataType) == TFamily::Unknown ? TFieldType::ftString : DataType;
    TFieldValue v = ValueFromString(type, 0, value);
    CheckIntegerRange(type, v, name_);
    DataType = type;
    value_ = std::move(v);
    bound_ = true;
}

void TParam::SetAsInteger(int64_t value) {
    // A narrower integer type is kept together with its range; any other type gives way to
    // ftInteger. The type is changed only once the value has passed.
    const TFieldType type = FamilyOf(DataType) == TFamily::Integer ? DataType : TFieldType::ftInteger;
    TFieldValue v = value;
    CheckIntegerRange(type, v, name_);
    DataType = type;
    value_ = std::move(v);
    bound_ = true;
}

void TParam::SetAsFloat(double value) {
    if (FamilyOf(DataType) != TFamily::Float) DataType = TFieldType::ftFloat;
    value_ = value;
    bound_ = true;
}

void TParam::SetAsBoolean(bool value) {
    DataType = TFieldType::ftBoolean;
    value_ = static_cast<int64_t>(value);
    bound_ = true;
}

void TParam::SetAsDateTime(TDateTime value) {
    const TFamily family = FamilyOf(DataType);
    const TFieldType type = family == TFamily::Date || family == TFamily::Time || family == TFamily::DateTime
        ? DataType
        : TFieldType::ftDateTime;
    // Stored as text in the form the fields use, so that comparing with a stored date works; the
    // day number would not match it.
    TFieldValue v = ValueFromFloat(type, 0, value);
    DataType = type;
    value_ = std::move(v);
    bound_ = true;
}

void TParam::Clear() {
    value_ = std::monostate{};
    // NULL is a value that was given: Execute accepts it, but refuses a parameter that was never
    // set.
    bound_ = true;
}

// ---- TQuery -----------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TQuery, TDataSet)
QMX_END_CLASS()
// clang-format on

TQuery::TQuery(TDatabase& db, TComponent* owner) : TDataSet(owner), db_(db) {}

TQuery::~TQuery() { Close(); }

void TQuery::SetSQL(const std::string& sql) {
    // The rows and fields belong to the old text, so the dataset is closed before anything
    // changes.
    Close();
    std::vector<std::unique_ptr<TParam>> params;
    for (const std::string& name : ScanParamNames(sql)) {
        // Parameters that the new text also names keep their type and value. Those taken over
        // leave a null pointer in the old list, hence the test of p.
        auto keep = std::find_if(params_.begin(), params_.end(),
                                 [&](const std::unique_ptr<TParam>& p) { return p && SameName(p->Name(), name); });
        params.push_back(keep != params_.end() ? std::move(*keep) : std::make_unique<TParam>(name));
        params.back()->name_ = name;  // as the new text writes it
    }
    params_ = std::move(params);
    sql_ = sql;
}

// The reference lasts as long as the SQL text still names the parameter; SetSQL destroys those
// that are no longer used.
TParam& TQuery::Params(int index) {
    if (index < 0 || index >= ParamCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return *params_[static_cast<size_t>(index)];
}

TParam* TQuery::FindParam(std::string_view name) {
    for (auto& p : params_)
        if (SameName(p->Name(), name)) return p.get();
    return nullptr;
}

TParam& TQuery::ParamByName(std::string_view name) {
    TParam* p = FindParam(name);
    if (!p) throw EDatabaseError("Parameter '" + std::string(name) + "' not found");
    return *p;
}

void TQuery::Execute() {
    TStatement st(db_.Handle(), sql_);
    // Opening reads: a statement that would change the database is refused
    // before it runs.
    if (!sqlite3_stmt_readonly(st.Get())) throw EDatabaseError("A query that changes data cannot be opened");
    const int paramCount = sqlite3_bind_parameter_count(st.Get());
    for (int i = 1; i <= paramCount; ++i) {
        const char* raw = sqlite3_bind_parameter_name(st.Get(), i);
        const std::string name = raw ? (raw[0] == ':' ? raw + 1 : raw) : "?";
        // SQLite tells :Id and :ID apart and lists both, but both find the same TParam here.
        // Parameters written in another way, such as ? or @name, have none and are refused.
        TParam* p = raw && raw[0] == ':' ? FindParam(name) : nullptr;
        if (!p || !p->Bound()) throw EDatabaseError("No value for parameter '" + name + "'");
        BindValue(st, i, p->Value());
    }
    const int cols = sqlite3_column_count(st.Get());
    std::vector<TFieldDef> defs;
    std::vector<bool> declared;
    for (int c = 0; c < cols; ++c) {
        const char* name = sqlite3_column_name(st.Get(), c);
        // SQLite gives a declared type only for a column taken straight from a table; for an
        // expression it is null.
        const char* decl = sqlite3_column_decltype(st.Get(), c);
        defs.push_back(DefFromDeclared(name ? name : "", decl ? decl : "", false));
        declared.push_back(decl != nullptr);
    }
    // All rows are read at once, so the statement is finished when Execute returns and moving
    // through the records needs no further SQL.
    std::vector<std::vector<TFieldValue>> rows;
    while (st.Step()) {
        std::vector<TFieldValue> row;
        for (int c = 0; c < cols; ++c) row.push_back(ColumnValue(st, c, defs[static_cast<size_t>(c)].DataType));
        rows.push_back(std::move(row));
    }
    // A computed column takes the kind of its first value.
    for (int c = 0; c < cols; ++c) {
        if (declared[static_cast<size_t>(c)]) continue;
        // NULLs are passed over in the search, and a column with nothing else stays a string. For
        // count(*) the first value is an integer, so the field becomes ftInteger.
        TFieldType type = TFieldType::ftString;
        for (const auto& row : rows) {
            const TFieldValue& v = row[static_cast<size_t>(c)];
            if (std::holds_alternative<std::monostate>(v)) continue;
            if (std::holds_alternative<int64_t>(v)) type = TFieldType::ftInteger;
            else if (std::holds_alternative<double>(v)) type = TFieldType::ftFloat;
            break;
        }
        defs[static_cast<size_t>(c)].DataType = type;
        defs[static_cast<size_t>(c)].Size = 0;
    }
    // Replaced only when everything has been read, so a refresh that fails keeps the rows it had.
    rows_ = std::move(rows);
    // On a refresh the fields exist already and were made from the former definitions, which
    // therefore stay.
    if (!Active()) SetFieldDefs(std::move(defs));
}

void TQuery::InternalOpen() {
    if (!db_.Connected()) throw EDatabaseError("Database not open");
    Execute();
}

void TQuery::InternalRefresh() { Execute(); }

void TQuery::InternalLoad(int index) {
    const auto& row = rows_.at(static_cast<size_t>(index));
    // Bounded by the row as well, since aggregate fields stand behind the columns and have no
    // value in it.
    for (int i = 0; i < FieldCount() && i < static_cast<int>(row.size()); ++i)
        Buffer(Fields(i)) = row[static_cast<size_t>(i)];
}

int TQuery::InternalPost(bool, int) { throw EDatabaseError("Cannot modify a read-only dataset"); }
void TQuery::InternalDelete(int) { throw EDatabaseError("Cannot modify a read-only dataset"); }

// ---- TMemDataSet ------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TMemDataSet, TDataSet)
QMX_END_CLASS()
// clang-format on

TMemDataSet::TMemDataSet(TComponent* owner) : TDataSet(owner) {}

TMemDataSet::~TMemDataSet() { Close(); }

void TMemDataSet::SetFields(std::vector<TFieldDef> defs) {
    // Rows keep their values in the order of the definitions, so new definitions throw away the
    // old rows and are refused while fields exist.
    if (Active()) throw EDatabaseError("Cannot perform this operation on an open dataset");
    defs_ = std::move(defs);
    rows_.clear();
    SetFieldDefs(defs_);
}

void TMemDataSet::AppendRecord(const std::vector<TFieldValue>& values) {
    Append();
    // A value that does not fit leaves no half record behind to be posted
    // by the next move.
    try {
        const int n = static_cast<int>(defs_.size());
        // Missing values leave their fields NULL, and surplus ones are ignored. Each goes through
        // the field's setter, so it is converted and checked as an operator's input would be.
        for (int i = 0; i < n && i < static_cast<int>(values.size()); ++i) {
            TField& f = Fields(i);
            const TFieldValue& v = values[static_cast<size_t>(i)];
            if (const auto* iv = std::get_if<int64_t>(&v)) f.SetAsInteger(*iv);
            else if (const auto* fv = std::get_if<double>(&v)) f.SetAsFloat(*fv);
            else if (const auto* sv = std::get_if<std::string>(&v)) f.SetAsString(*sv);
            else f.Clear();
        }
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

void TMemDataSet::EmptyDataSet() {
    // Ends a pending edit while its row still exists. Refresh would otherwise post it into a list
    // that has just been emptied.
    if (Active()) CheckBrowse();
    rows_.clear();
    if (Active()) Refresh();
}

void TMemDataSet::InternalOpen() {
    if (defs_.empty()) throw EDatabaseError("No fields defined");
    SetFieldDefs(defs_);
}

void TMemDataSet::InternalLoad(int index) {
    const TRow& row = rows_.at(static_cast<size_t>(index));
    for (int i = 0; i < static_cast<int>(row.Values.size()); ++i)
        Buffer(Fields(i)) = row.Values[static_cast<size_t>(i)];
}

int TMemDataSet::InternalPost(bool inserting, int index) {
    TRow row;
    // Taken in the order of the definitions, without the aggregates; InternalLoad puts the values
    // back by the same index.
    for (int i = 0; i < static_cast<int>(defs_.size()); ++i) row.Values.push_back(Buffer(Fields(i)));
    if (!inserting) {
        rows_.at(static_cast<size_t>(index)).Values = std::move(row.Values);
        return index;
    }
    // Ids come from a running counter and not from the position, so deleting a record does not
    // give its id to another and an old bookmark does not find a wrong one.
    row.Id = nextId_++;
    rows_.push_back(std::move(row));
    return static_cast<int>(rows_.size()) - 1;
}

void TMemDataSet::InternalDelete(int index) { rows_.erase(rows_.begin() + index); }

// ---- TDataSource ------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TDataSource, TComponent)
    .Obj("DataSet", &TDataSource::GetDataSet, &TDataSource::SetDataSet)
    .Bool("Enabled", &TDataSource::GetEnabled, &TDataSource::SetEnabled).Default(true)
    .Bool("AutoEdit", &TDataSource::GetAutoEdit, &TDataSource::SetAutoEdit).Default(true)
QMX_END_CLASS()
// clang-format on

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
    // The links outlive the source, so their pointers to it are cleared; they are not told of it
    // here.
    for (TDataLink* link : links_) link->source_ = nullptr;
    if (dataSet_) {
        auto& list = dataSet_->dataSources_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        dataSet_->RemoveFreeNotification(this);
    }
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet == dataSet_) return;
    if (dataSet_) {
        // Taken out of the old dataset's list first, so from here on its events no longer arrive.
        auto& list = dataSet_->dataSources_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        dataSet_->RemoveFreeNotification(this);
    }
    dataSet_ = dataSet;
    if (dataSet_) {
        dataSet_->dataSources_.push_back(this);
        // Asks to be told when the dataset is destroyed; Notification then clears the pointer.
        dataSet_->FreeNotification(this);
    }
    SyncState();
    // The bound controls show the new dataset's record.
    for (TDataLink* link : std::vector<TDataLink*>(links_)) {
        // SyncState tells the links only if the state differs. Between two datasets that are both
        // browsing it does not, so each link is told here.
        link->StateNews();
        link->RecordChanged();
    }
}

void TDataSource::SetAutoEdit(bool value) {
    if (value == autoEdit_) return;
    autoEdit_ = value;
    for (TDataLink* link : std::vector<TDataLink*>(links_)) link->EditingChanged();
}

void TDataSource::SetEnabled(bool value) {
    if (value == enabled_) return;
    enabled_ = value;
    SyncState();
}

void TDataSource::SyncState() {
    // A disabled source counts as inactive, whatever its dataset does. The last state is
    // remembered, so links and handlers hear only of real changes.
    const TDataSetState now = enabled_ && dataSet_ ? dataSet_->State() : TDataSetState::dsInactive;
    if (now == state_) return;
    state_ = now;
    StateChanged();
}

void TDataSource::DataEvent(TDataEvent event) {
    // A disabled source also holds back deUpdateRecord, so its controls do not write into the
    // record being posted.
    if (!enabled_) return;
    switch (event) {
        case TDataEvent::deUpdateState: SyncState(); break;
        case TDataEvent::deDataSetChange:
        case TDataEvent::deDataSetScroll: DataChanged(); break;
        case TDataEvent::deUpdateRecord: UpdateData(); break;
    }
}

void TDataSource::StateChanged() {
    for (TDataLink* link : std::vector<TDataLink*>(links_)) link->StateNews();
    if (OnStateChange) OnStateChange(*this);
}

void TDataSource::DataChanged() {
    // A link may go away while another is being told; the copy keeps the loop valid, and the live
    // list shows who is still there.
    for (TDataLink* link : std::vector<TDataLink*>(links_))
        if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->RecordChanged();
    if (OnDataChange) OnDataChange(*this);
}

void TDataSource::UpdateData() {
    for (TDataLink* link : std::vector<TDataLink*>(links_)) link->UpdateData();
    if (OnUpdateData) OnUpdateData(*this);
}

// ---- TDataLink ----------------------------------------------------------------

TDataLink::~TDataLink() { SetDataSource(nullptr); }

// Leaves the old source's list before joining the new one, so a link stands in one list at most.
// Then it is told of state and record, with null as with a new source.
void TDataLink::SetDataSource(TDataSource* source) {
    if (source == source_) return;
    if (source_) {
        auto& list = source_->links_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    source_ = source;
    if (source_) source_->links_.push_back(this);
    StateNews();
    RecordChanged();
}

TDataSet* TDataLink::DataSet() const { return source_ ? source_->GetDataSet() : nullptr; }

// Asks the source and not the dataset, so a link on a disabled source counts as inactive.
bool TDataLink::Active() const { return source_ && source_->State() != TDataSetState::dsInactive; }

bool TDataLink::Editing() const {
    return source_ && (source_->State() == TDataSetState::dsEdit || source_->State() == TDataSetState::dsInsert);
}

// Begins an edit on behalf of a control about to change the record. False means the change must
// not be made: no open dataset, or a source without AutoEdit. A read-only dataset throws instead.
bool TDataLink::Edit() {
    if (Editing()) return true;
    if (!Active() || !source_->GetAutoEdit()) return false;
    DataSet()->Edit();
    return Editing();
}

void TDataLink::StateNews() {
    // Both answers are read before any handler runs and compared with the remembered ones, so each
    // handler comes only when its answer changed, and ActiveChanged before EditingChanged.
    const bool active = Active();
    const bool editing = Editing();
    if (active != active_) {
        active_ = active;
        ActiveChanged();
    }
    if (editing != editing_) {
        editing_ = editing;
        EditingChanged();
    }
}

void TDataSource::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // The dataset is being destroyed, so it is only compared by address and then forgotten;
    // SyncState turns the source inactive without touching it.
    if (operation == opRemove && component && component == dataSet_) {
        dataSet_ = nullptr;
        SyncState();
    }
}

}  // namespace qmx
