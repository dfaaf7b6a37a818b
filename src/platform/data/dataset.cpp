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

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    throw EDatabaseError(what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

// A prepared statement that finalizes itself.
class TStatement {
public:
    TStatement(sqlite3* db, const std::string& sql) : db_(db) {
        if (!db) throw EDatabaseError("Database not open");
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
            Fail(db, "Cannot prepare statement");
    }
    ~TStatement() { sqlite3_finalize(stmt_); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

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
        Fail(db_, "Database error");
    }
    sqlite3_stmt* Get() const { return stmt_; }
    std::string Text(int col) const {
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

const char* SqlType(const TFieldDef& f) {
    switch (f.DataType) {
        case TFieldType::ftString: return "VARCHAR";
        case TFieldType::ftMemo: return "TEXT";
        case TFieldType::ftFloat: return "REAL";
        case TFieldType::ftInteger: return "INTEGER";
        case TFieldType::ftDateTime: return "DATETIME";
    }
    return "TEXT";
}

// Column declared type back to a field definition.
TFieldDef DefFromDeclared(std::string name, std::string declared, bool notNull) {
    TFieldDef d;
    d.Name = std::move(name);
    d.Required = notNull;
    std::string up = declared;
    std::transform(up.begin(), up.end(), up.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (up.rfind("VARCHAR", 0) == 0 || up.rfind("CHAR", 0) == 0) {
        d.DataType = TFieldType::ftString;
        const auto open = up.find('(');
        if (open != std::string::npos) d.Size = std::atoi(up.c_str() + open + 1);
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

}  // namespace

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
    Close();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(fileName.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw EDatabaseError("Cannot open database " + fileName + ": " + msg);
    }
    db_ = db;
    fileName_ = fileName;
    sqlite3_busy_timeout(db_, 2000);
    sqlite3_extended_result_codes(db_, 1);
}

void TDatabase::Close() {
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    fileName_.clear();
}

void TDatabase::Exec(const std::string& trustedSql) {
    if (!db_) throw EDatabaseError("Database not open");
    char* err = nullptr;
    if (sqlite3_exec(db_, trustedSql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw EDatabaseError(msg);
    }
}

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
        if (f.DataType == TFieldType::ftString && f.Size > 0) sql += "(" + std::to_string(f.Size) + ")";
        if (f.Required) sql += " NOT NULL";
    }
    sql += ")";
    Exec(sql);
}

void TDatabase::StartTransaction() { Exec("BEGIN IMMEDIATE"); }
void TDatabase::Commit() { Exec("COMMIT"); }
void TDatabase::Rollback() {
    if (InTransaction()) Exec("ROLLBACK");
}
bool TDatabase::InTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

std::string TDatabase::GetMeta(const std::string& key, const std::string& def) {
    if (!TableExists(kMetaTable)) return def;
    TStatement st(db_, std::string("SELECT value FROM ") + QuoteIdentifier(kMetaTable) + " WHERE key = ?");
    st.BindText(1, key);
    return st.Step() ? st.Text(0) : def;
}

void TDatabase::SetMeta(const std::string& key, const std::string& value) {
    Exec(std::string("CREATE TABLE IF NOT EXISTS ") + QuoteIdentifier(kMetaTable) +
         " (key TEXT PRIMARY KEY, value TEXT)");
    TStatement st(db_, std::string("INSERT OR REPLACE INTO ") + QuoteIdentifier(kMetaTable) + " (key, value) VALUES (?, ?)");
    st.BindText(1, key);
    st.BindText(2, value);
    st.Step();
}


// ---- values -----------------------------------------------------------------

namespace {

// "yyyy-mm-dd hh:nn:ss[.zzz]", independent of the locale.
std::string DateTimeText(TDateTime dt) {
    int y, mo, d, h, mi, s, ms;
    DecodeDate(dt, y, mo, d);
    DecodeTime(dt, h, mi, s, ms);
    char buf[40];
    if (ms)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, mo, d, h, mi, s, ms);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
    return buf;
}

// "yyyy-mm-dd" with an optional " hh:nn[:ss[.fff]]" (or "T" before the time).
bool TryParseDateTime(std::string_view t, TDateTime& out) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    auto digits = [&t](size_t at, size_t n, int& v) {
        if (at + n > t.size()) return false;
        v = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (t[i] < '0' || t[i] > '9') return false;
            v = v * 10 + (t[i] - '0');
        }
        return true;
    };
    if (!digits(0, 4, y) || t.size() < 10 || t[4] != '-' || !digits(5, 2, mo) || t[7] != '-' || !digits(8, 2, d))
        return false;
    if (t.size() > 10) {
        if ((t[10] != ' ' && t[10] != 'T') || !digits(11, 2, h) || t.size() < 16 || t[13] != ':' || !digits(14, 2, mi))
            return false;
        size_t at = 16;
        if (at < t.size()) {
            if (t[at] != ':' || !digits(at + 1, 2, s)) return false;
            at += 3;
        }
        if (at < t.size()) {
            if (t[at] != '.') return false;
            int frac = 0, n = 0;
            for (size_t i = at + 1; i < t.size(); ++i) {
                if (t[i] < '0' || t[i] > '9') return false;
                if (n < 3) { frac = frac * 10 + (t[i] - '0'); ++n; }
            }
            while (n < 3) { frac *= 10; ++n; }
            ms = frac;
        }
    }
    TDateTime date, time;
    if (!TryEncodeDate(y, mo, d, date) || !TryEncodeTime(h, mi, s, ms, time)) return false;
    out = date >= 0 ? date + time : date - time;
    return true;
}

}  // namespace

double FieldValueToFloat(const TFieldValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
    if (const auto* f = std::get_if<double>(&value)) return *f;
    if (const auto* s = std::get_if<std::string>(&value)) return s->empty() ? 0.0 : StrToFloat(*s);
    return 0.0;
}

// ---- TField -----------------------------------------------------------------

std::string TField::AsString() const {
    const TFieldValue v = Value();
    if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (const auto* f = std::get_if<double>(&v)) return FloatToStr(*f);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    return {};
}

double TField::AsFloat() const { return FieldValueToFloat(Value()); }

int64_t TField::AsInteger() const {
    const TFieldValue v = Value();
    if (const auto* i = std::get_if<int64_t>(&v)) return *i;
    if (const auto* f = std::get_if<double>(&v)) return static_cast<int64_t>(*f);
    if (const auto* s = std::get_if<std::string>(&v)) return s->empty() ? 0 : StrToInt(*s);
    return 0;
}

TDateTime TField::AsDateTime() const {
    const TFieldValue v = Value();
    if (const auto* s = std::get_if<std::string>(&v)) {
        if (s->empty()) return 0.0;
        TDateTime dt;
        if (!TryParseDateTime(*s, dt)) throw EConvertError("'" + *s + "' is not a valid date and time");
        return dt;
    }
    return FieldValueToFloat(v);
}

std::string TField::DisplayText(const TFormatSettings& fs) const {
    const TFieldValue v = Value();
    if (std::holds_alternative<std::monostate>(v)) return {};
    if (DataType() == TFieldType::ftDateTime) return FormatDateTime("c", AsDateTime(), fs);
    if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (const auto* f = std::get_if<double>(&v)) return FloatToStr(*f, fs);
    return std::get<std::string>(v);
}

void TField::CheckWritable() const {
    const auto st = owner_->State();
    if (kind_ != TFieldKind::fkData) throw EDatabaseError("Field '" + FieldName() + "' cannot be modified");
    if (st != TDataSetState::dsEdit && st != TDataSetState::dsInsert)
        throw EDatabaseError("Dataset not in edit or insert mode");
}

void TField::SetAsString(const std::string& value) {
    CheckWritable();
    switch (def_.DataType) {
        case TFieldType::ftString:
        case TFieldType::ftMemo:
            value_ = (def_.Size > 0 && Utf8Length(value) > static_cast<size_t>(def_.Size))
                         ? Utf8Left(value, static_cast<size_t>(def_.Size))
                         : value;
            break;
        case TFieldType::ftFloat:
            if (value.empty()) value_ = std::monostate{};
            else value_ = StrToFloat(value);
            break;
        case TFieldType::ftInteger:
            if (value.empty()) value_ = std::monostate{};
            else value_ = StrToInt(value);
            break;
        case TFieldType::ftDateTime: {
            if (value.empty()) {
                value_ = std::monostate{};
                break;
            }
            TDateTime dt;
            if (!TryParseDateTime(value, dt)) throw EConvertError("'" + value + "' is not a valid date and time");
            value_ = value;
            break;
        }
    }
}

void TField::SetAsFloat(double value) {
    CheckWritable();
    switch (def_.DataType) {
        case TFieldType::ftString:
        case TFieldType::ftMemo: SetAsString(FloatToStr(value)); break;
        case TFieldType::ftInteger: value_ = static_cast<int64_t>(value); break;
        case TFieldType::ftFloat: value_ = value; break;
        case TFieldType::ftDateTime: value_ = DateTimeText(value); break;
    }
}

void TField::SetAsInteger(int64_t value) {
    CheckWritable();
    switch (def_.DataType) {
        case TFieldType::ftString:
        case TFieldType::ftMemo: SetAsString(std::to_string(value)); break;
        case TFieldType::ftFloat: value_ = static_cast<double>(value); break;
        case TFieldType::ftInteger: value_ = value; break;
        case TFieldType::ftDateTime: value_ = DateTimeText(static_cast<double>(value)); break;
    }
}

void TField::SetAsDateTime(TDateTime value) {
    CheckWritable();
    if (def_.DataType == TFieldType::ftString || def_.DataType == TFieldType::ftMemo)
        SetAsString(DateTimeText(value));
    else
        SetAsFloat(value);
}

void TField::Clear() {
    CheckWritable();
    value_ = std::monostate{};
}

TFieldValue TAggregateField::Value() const { return DataSet().Aggregate(*this); }

// ---- TDataSet ---------------------------------------------------------------

QMX_BEGIN_CLASS(TDataSet, TComponent)
    .Bool("Active", &TDataSet::GetActive, &TDataSet::SetActive).Default(false)
QMX_END_CLASS()

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

TDataSet::~TDataSet() {
    for (TDataSource* ds : std::vector<TDataSource*>(dataSources_)) {
        RemoveFreeNotification(ds);
        ds->dataSet_ = nullptr;
        ds->SyncState();
    }
}

void TDataSet::CheckActive() const {
    if (!Active()) throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckBrowse() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) Post();
}

void TDataSet::SetState(TDataSetState state) {
    if (state == state_) return;
    state_ = state;
    DataEvent(TDataEvent::deUpdateState);
}

void TDataSet::DataEvent(TDataEvent event) {
    if (disableCount_ > 0 && event != TDataEvent::deUpdateRecord) {
        (event == TDataEvent::deUpdateState ? heldState_ : heldData_) = true;
        return;
    }
    for (TDataSource* ds : std::vector<TDataSource*>(dataSources_))
        if (std::find(dataSources_.begin(), dataSources_.end(), ds) != dataSources_.end()) ds->DataEvent(event);
}

void TDataSet::DisableControls() { ++disableCount_; }

void TDataSet::EnableControls() {
    if (disableCount_ == 0 || --disableCount_ > 0) return;
    const bool state = std::exchange(heldState_, false);
    const bool data = std::exchange(heldData_, false);
    if (state) DataEvent(TDataEvent::deUpdateState);
    if (data) DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::AddAggregate(const std::string& name, TAggregateKind kind, const std::string& sourceField) {
    aggregates_.push_back({name, kind, sourceField});
    if (Active()) {
        if (!FindField(sourceField)) throw EDatabaseError("Field '" + sourceField + "' not found");
        fields_.push_back(std::unique_ptr<TField>(new TAggregateField(*this, name, kind, sourceField)));
    }
}

void TDataSet::CreateFields() {
    fields_.clear();
    for (const TFieldDef& d : fieldDefs_) fields_.push_back(std::unique_ptr<TField>(new TField(*this, d)));
    for (const TAggregateDef& a : aggregates_) {
        TField* source = FindField(a.Source);
        if (!source || source->FieldKind() != TFieldKind::fkData)
            throw EDatabaseError("Field '" + a.Source + "' not found");
        fields_.push_back(std::unique_ptr<TField>(new TAggregateField(*this, a.Name, a.Kind, a.Source)));
    }
}

void TDataSet::Open() {
    if (Active()) return;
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
    bof_ = true;
    eof_ = current_ < 0;
    // Told as the state, then the data.
    SetState(TDataSetState::dsBrowse);
    DataEvent(TDataEvent::deDataSetChange);
}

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
    ClearBuffers();
    if (current_ >= 0 && current_ < InternalRecordCount()) InternalLoad(current_);
}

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
    if (current_ != before) DataEvent(TDataEvent::deDataSetScroll);
}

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
    MoveTo(RecordCount() - 1);
    eof_ = true;
    bof_ = IsEmpty();
}

void TDataSet::Next() {
    CheckBrowse();
    bof_ = false;
    if (current_ + 1 >= RecordCount()) {
        eof_ = true;
        return;
    }
    MoveTo(current_ + 1);
    eof_ = false;
}

void TDataSet::Prior() {
    CheckBrowse();
    eof_ = false;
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
    if (index < 0) return false;
    MoveTo(index);
    eof_ = bof_ = false;
    return true;
}

int TDataSet::LocateIndex(TField& field, const std::string& value) {
    const int saved = current_;
    int found = -1;
    for (int i = 0; i < InternalRecordCount() && found < 0; ++i) {
        current_ = i;
        LoadCurrent();
        if (!field.IsNull() && field.AsString() == value) found = i;
    }
    current_ = saved;
    LoadCurrent();
    return found;
}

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
    if (index < 0) throw EDatabaseError("Record not found");
    MoveTo(index);
    eof_ = bof_ = false;
}

TField* TDataSet::FindField(const std::string& name) {
    for (auto& f : fields_)
        if (f->FieldName() == name) return f.get();
    // Field names are matched without regard to ASCII case, as the tables' users expect.
    for (auto& f : fields_)
        if (SameText(f->FieldName(), name)) return f.get();
    return nullptr;
}

TField& TDataSet::FieldByName(const std::string& name) {
    CheckActive();
    TField* f = FindField(name);
    if (!f) throw EDatabaseError((GetName().empty() ? ClassName() : GetName()) + ": Field '" + name + "' not found");
    return *f;
}

void TDataSet::Edit() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
    if (IsEmpty()) {
        Append();
        return;
    }
    SetState(TDataSetState::dsEdit);
}

void TDataSet::Append() {
    CheckBrowse();
    ClearBuffers();
    eof_ = bof_ = false;
    SetState(TDataSetState::dsInsert);
}

void TDataSet::Post() {
    CheckActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    DataEvent(TDataEvent::deUpdateRecord);
    for (const auto& f : fields_) {
        if (f->FieldKind() != TFieldKind::fkData) continue;
        const auto* text = std::get_if<std::string>(&f->value_);
        const bool missing = f->IsNull() || (text && text->empty() && f->DataType() == TFieldType::ftString);
        if (f->Required() && missing) throw EDatabaseError("Field '" + f->FieldName() + "' must have a value");
    }
    const bool inserting = state_ == TDataSetState::dsInsert;
    current_ = InternalPost(inserting, current_);
    state_ = TDataSetState::dsBrowse;
    LoadCurrent();
    DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::Cancel() {
    CheckActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    state_ = TDataSetState::dsBrowse;
    MoveTo(current_);
    DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::Delete() {
    CheckActive();
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    const bool wasEditing = state_ == TDataSetState::dsEdit;
    state_ = TDataSetState::dsBrowse;
    if (IsEmpty()) throw EDatabaseError("Cannot perform this operation on an empty dataset");
    InternalDelete(current_);
    MoveTo(current_);
    eof_ = IsEmpty();
    if (wasEditing) DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::Refresh() {
    CheckBrowse();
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

TFieldValue TDataSet::Aggregate(const TAggregateField& field) {
    // Only over stored records: an edit in progress would be overwritten.
    if (state_ != TDataSetState::dsBrowse) return std::monostate{};
    TField* source = FindField(field.SourceField());
    if (!source) return std::monostate{};
    int64_t count = 0;
    double result = 0;
    for (int i = 0; i < InternalRecordCount(); ++i) {
        source->value_ = std::monostate{};
        InternalLoad(i);
        if (source->IsNull()) continue;
        const double v = source->AsFloat();
        switch (field.Kind()) {
            case TAggregateKind::agMin: result = count ? std::min(result, v) : v; break;
            case TAggregateKind::agMax: result = count ? std::max(result, v) : v; break;
            default: result += v; break;
        }
        ++count;
    }
    LoadCurrent();
    if (field.Kind() == TAggregateKind::agCount) return count;
    if (count == 0) return std::monostate{};
    return field.Kind() == TAggregateKind::agAvg ? result / static_cast<double>(count) : result;
}

// ---- TTable -----------------------------------------------------------------

QMX_BEGIN_CLASS(TTable, TDataSet)
QMX_END_CLASS()

TTable::TTable(TDatabase& db, std::string tableName, TComponent* owner)
    : TDataSet(owner), db_(db), tableName_(std::move(tableName)) {}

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
    TStatement st(db_.Handle(), "SELECT rowid FROM " + QuoteIdentifier(tableName_) + " ORDER BY rowid");
    while (st.Step()) rowids_.push_back(sqlite3_column_int64(st.Get(), 0));
}

void TTable::InternalLoad(int index) {
    const int n = static_cast<int>(FieldDefs().size());
    std::string sql = "SELECT ";
    for (int i = 0; i < n; ++i) {
        if (i) sql += ", ";
        sql += QuoteIdentifier(Fields(i).FieldName());
    }
    sql += " FROM " + QuoteIdentifier(tableName_) + " WHERE rowid = ?";
    TStatement st(db_.Handle(), sql);
    st.BindInt(1, rowids_.at(static_cast<size_t>(index)));
    if (!st.Step()) return;
    for (int col = 0; col < n; ++col) {
        TField& f = Fields(col);
        TFieldValue& v = Buffer(f);
        switch (sqlite3_column_type(st.Get(), col)) {
            case SQLITE_NULL: v = std::monostate{}; break;
            case SQLITE_INTEGER:
                if (f.DataType() == TFieldType::ftFloat) v = static_cast<double>(sqlite3_column_int64(st.Get(), col));
                else v = static_cast<int64_t>(sqlite3_column_int64(st.Get(), col));
                break;
            case SQLITE_FLOAT: v = sqlite3_column_double(st.Get(), col); break;
            default: v = st.Text(col); break;
        }
    }
}

int TTable::InternalPost(bool inserting, int index) {
    const int n = static_cast<int>(FieldDefs().size());
    std::string sql;
    if (inserting) {
        sql = "INSERT INTO " + QuoteIdentifier(tableName_) + " (";
        std::string marks;
        for (int i = 0; i < n; ++i) {
            if (i) { sql += ", "; marks += ", "; }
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
    for (int i = 0; i < n; ++i) {
        const TFieldValue& v = Buffer(Fields(i));
        if (const auto* iv = std::get_if<int64_t>(&v)) st.BindInt(i + 1, *iv);
        else if (const auto* fv = std::get_if<double>(&v)) st.BindFloat(i + 1, *fv);
        else if (const auto* sv = std::get_if<std::string>(&v)) st.BindText(i + 1, *sv);
        else st.BindNull(i + 1);
    }
    if (!inserting) st.BindInt(n + 1, rowids_.at(static_cast<size_t>(index)));
    st.Step();
    if (!inserting) return index;
    rowids_.push_back(sqlite3_last_insert_rowid(db_.Handle()));
    return static_cast<int>(rowids_.size()) - 1;
}

void TTable::InternalDelete(int index) {
    TStatement st(db_.Handle(), "DELETE FROM " + QuoteIdentifier(tableName_) + " WHERE rowid = ?");
    st.BindInt(1, rowids_.at(static_cast<size_t>(index)));
    st.Step();
    rowids_.erase(rowids_.begin() + index);
}

int TTable::LocateIndex(TField& f, const std::string& value) {
    if (f.FieldKind() != TFieldKind::fkData) return TDataSet::LocateIndex(f, value);
    // The field is one of the table's: its name comes from the table itself.
    TStatement st(db_.Handle(), "SELECT rowid FROM " + QuoteIdentifier(tableName_) + " WHERE " +
                                    QuoteIdentifier(f.FieldName()) + " = ? ORDER BY rowid LIMIT 1");
    if (f.DataType() == TFieldType::ftFloat)
        st.BindFloat(1, StrToFloat(value));
    else if (f.DataType() == TFieldType::ftInteger)
        st.BindInt(1, StrToInt(value));
    else
        st.BindText(1, value);
    if (!st.Step()) return -1;
    const int64_t rowid = sqlite3_column_int64(st.Get(), 0);
    int index = IndexOfRecord(rowid);
    if (index < 0) {  // added by another connection meanwhile
        LoadRowIds();
        index = IndexOfRecord(rowid);
    }
    return index;
}

// ---- TMemDataSet ------------------------------------------------------------

QMX_BEGIN_CLASS(TMemDataSet, TDataSet)
QMX_END_CLASS()

TMemDataSet::TMemDataSet(TComponent* owner) : TDataSet(owner) {}

TMemDataSet::~TMemDataSet() { Close(); }

void TMemDataSet::SetFields(std::vector<TFieldDef> defs) {
    if (Active()) throw EDatabaseError("Cannot perform this operation on an open dataset");
    defs_ = std::move(defs);
    rows_.clear();
    SetFieldDefs(defs_);
}

void TMemDataSet::AppendRecord(const std::vector<TFieldValue>& values) {
    Append();
    const int n = static_cast<int>(defs_.size());
    for (int i = 0; i < n && i < static_cast<int>(values.size()); ++i) {
        TField& f = Fields(i);
        const TFieldValue& v = values[static_cast<size_t>(i)];
        if (const auto* iv = std::get_if<int64_t>(&v)) f.SetAsInteger(*iv);
        else if (const auto* fv = std::get_if<double>(&v)) f.SetAsFloat(*fv);
        else if (const auto* sv = std::get_if<std::string>(&v)) f.SetAsString(*sv);
        else f.Clear();
    }
    Post();
}

void TMemDataSet::EmptyDataSet() {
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
    for (int i = 0; i < static_cast<int>(row.Values.size()); ++i) Buffer(Fields(i)) = row.Values[static_cast<size_t>(i)];
}

int TMemDataSet::InternalPost(bool inserting, int index) {
    TRow row;
    for (int i = 0; i < static_cast<int>(defs_.size()); ++i) row.Values.push_back(Buffer(Fields(i)));
    if (!inserting) {
        rows_.at(static_cast<size_t>(index)).Values = std::move(row.Values);
        return index;
    }
    row.Id = nextId_++;
    rows_.push_back(std::move(row));
    return static_cast<int>(rows_.size()) - 1;
}

void TMemDataSet::InternalDelete(int index) { rows_.erase(rows_.begin() + index); }

// ---- TDataSource ------------------------------------------------------------

QMX_BEGIN_CLASS(TDataSource, TComponent)
    .Obj("DataSet", &TDataSource::GetDataSet, &TDataSource::SetDataSet)
    .Bool("Enabled", &TDataSource::GetEnabled, &TDataSource::SetEnabled).Default(true)
QMX_END_CLASS()

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
    if (dataSet_) {
        auto& list = dataSet_->dataSources_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        dataSet_->RemoveFreeNotification(this);
    }
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet == dataSet_) return;
    if (dataSet_) {
        auto& list = dataSet_->dataSources_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        dataSet_->RemoveFreeNotification(this);
    }
    dataSet_ = dataSet;
    if (dataSet_) {
        dataSet_->dataSources_.push_back(this);
        dataSet_->FreeNotification(this);
    }
    SyncState();
}

void TDataSource::SetEnabled(bool value) {
    if (value == enabled_) return;
    enabled_ = value;
    SyncState();
}

void TDataSource::SyncState() {
    const TDataSetState now = enabled_ && dataSet_ ? dataSet_->State() : TDataSetState::dsInactive;
    if (now == state_) return;
    state_ = now;
    StateChanged();
}

void TDataSource::DataEvent(TDataEvent event) {
    if (!enabled_) return;
    switch (event) {
        case TDataEvent::deUpdateState: SyncState(); break;
        case TDataEvent::deDataSetChange:
        case TDataEvent::deDataSetScroll: DataChanged(); break;
        case TDataEvent::deUpdateRecord: UpdateData(); break;
    }
}

void TDataSource::StateChanged() {
    if (OnStateChange) OnStateChange(*this);
}

void TDataSource::DataChanged() {
    if (OnDataChange) OnDataChange(*this);
}

void TDataSource::UpdateData() {
    if (OnUpdateData) OnUpdateData(*this);
}

void TDataSource::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component && component == dataSet_) {
        dataSet_ = nullptr;
        SyncState();
    }
}

}  // namespace qmx
