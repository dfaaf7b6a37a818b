#include "platform/data/dataset.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>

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

// ---- TField -----------------------------------------------------------------

std::string TField::AsString() const {
    switch (kind_) {
        case Kind::Null: return {};
        case Kind::Text: return s_;
        case Kind::Integer: return std::to_string(i_);
        case Kind::Float: return FloatToStr(f_);
    }
    return {};
}

double TField::AsFloat() const {
    switch (kind_) {
        case Kind::Null: return 0.0;
        case Kind::Integer: return static_cast<double>(i_);
        case Kind::Float: return f_;
        case Kind::Text: return s_.empty() ? 0.0 : StrToFloat(s_);
    }
    return 0.0;
}

int64_t TField::AsInteger() const {
    switch (kind_) {
        case Kind::Null: return 0;
        case Kind::Integer: return i_;
        case Kind::Float: return static_cast<int64_t>(f_);
        case Kind::Text: return s_.empty() ? 0 : StrToInt(s_);
    }
    return 0;
}

void TField::CheckWritable() const {
    const auto st = owner_->State();
    if (st != TDataSetState::dsEdit && st != TDataSetState::dsInsert)
        throw EDatabaseError("Dataset not in edit or insert mode");
}

void TField::SetAsString(const std::string& value) {
    CheckWritable();
    switch (def_.DataType) {
        case TFieldType::ftString:
        case TFieldType::ftMemo:
            s_ = (def_.Size > 0 && Utf8Length(value) > static_cast<size_t>(def_.Size))
                     ? Utf8Left(value, static_cast<size_t>(def_.Size))
                     : value;
            kind_ = Kind::Text;
            break;
        case TFieldType::ftFloat:
            if (value.empty()) { kind_ = Kind::Null; break; }
            f_ = StrToFloat(value);
            kind_ = Kind::Float;
            break;
        case TFieldType::ftInteger:
            if (value.empty()) { kind_ = Kind::Null; break; }
            i_ = StrToInt(value);
            kind_ = Kind::Integer;
            break;
    }
}

void TField::SetAsFloat(double value) {
    CheckWritable();
    if (def_.DataType == TFieldType::ftString || def_.DataType == TFieldType::ftMemo) {
        SetAsString(FloatToStr(value));
        return;
    }
    if (def_.DataType == TFieldType::ftInteger) {
        i_ = static_cast<int64_t>(value);
        kind_ = Kind::Integer;
        return;
    }
    f_ = value;
    kind_ = Kind::Float;
}

void TField::SetAsInteger(int64_t value) {
    CheckWritable();
    if (def_.DataType == TFieldType::ftString || def_.DataType == TFieldType::ftMemo) {
        SetAsString(std::to_string(value));
        return;
    }
    if (def_.DataType == TFieldType::ftFloat) {
        f_ = static_cast<double>(value);
        kind_ = Kind::Float;
        return;
    }
    i_ = value;
    kind_ = Kind::Integer;
}

void TField::Clear() {
    CheckWritable();
    kind_ = Kind::Null;
}

// ---- TTable -----------------------------------------------------------------

TTable::TTable(TDatabase& db, std::string tableName) : db_(db), tableName_(std::move(tableName)) {}
TTable::~TTable() = default;

void TTable::CheckActive() const {
    if (state_ == TDataSetState::dsInactive) throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

void TTable::Open() {
    if (Active()) return;
    if (!db_.Connected()) throw EDatabaseError("Database not open");
    if (!db_.TableExists(tableName_)) throw EDatabaseError("Table does not exist: " + tableName_);
    fields_.clear();
    TStatement st(db_.Handle(), "SELECT name, type, \"notnull\" FROM pragma_table_info(?) ORDER BY cid");
    st.BindText(1, tableName_);
    while (st.Step())
        fields_.push_back(std::unique_ptr<TField>(
            new TField(*this, DefFromDeclared(st.Text(0), st.Text(1), sqlite3_column_int(st.Get(), 2) != 0))));
    state_ = TDataSetState::dsBrowse;
    LoadRowIds();
    MoveTo(0);
}

void TTable::Close() {
    if (!Active()) return;
    fields_.clear();
    rowids_.clear();
    current_ = -1;
    eof_ = bof_ = true;
    state_ = TDataSetState::dsInactive;
}

void TTable::LoadRowIds() {
    rowids_.clear();
    TStatement st(db_.Handle(), "SELECT rowid FROM " + QuoteIdentifier(tableName_) + " ORDER BY rowid");
    while (st.Step()) rowids_.push_back(sqlite3_column_int64(st.Get(), 0));
}

void TTable::ClearBuffer() {
    for (auto& f : fields_) {
        f->kind_ = TField::Kind::Null;
        f->s_.clear();
    }
}

void TTable::LoadCurrent() {
    ClearBuffer();
    if (current_ < 0 || current_ >= RecordCount()) return;
    std::string sql = "SELECT ";
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (i) sql += ", ";
        sql += QuoteIdentifier(fields_[i]->FieldName());
    }
    sql += " FROM " + QuoteIdentifier(tableName_) + " WHERE rowid = ?";
    TStatement st(db_.Handle(), sql);
    st.BindInt(1, rowids_[static_cast<size_t>(current_)]);
    if (!st.Step()) return;
    for (size_t i = 0; i < fields_.size(); ++i) {
        TField& f = *fields_[i];
        const int col = static_cast<int>(i);
        switch (sqlite3_column_type(st.Get(), col)) {
            case SQLITE_NULL: f.kind_ = TField::Kind::Null; break;
            case SQLITE_INTEGER:
                f.i_ = sqlite3_column_int64(st.Get(), col);
                f.kind_ = TField::Kind::Integer;
                if (f.DataType() == TFieldType::ftFloat) {
                    f.f_ = static_cast<double>(f.i_);
                    f.kind_ = TField::Kind::Float;
                }
                break;
            case SQLITE_FLOAT:
                f.f_ = sqlite3_column_double(st.Get(), col);
                f.kind_ = TField::Kind::Float;
                break;
            default:
                f.s_ = st.Text(col);
                f.kind_ = TField::Kind::Text;
                break;
        }
    }
}

void TTable::MoveTo(int index) {
    if (rowids_.empty()) {
        current_ = -1;
        eof_ = bof_ = true;
        ClearBuffer();
        return;
    }
    current_ = std::clamp(index, 0, RecordCount() - 1);
    LoadCurrent();
}

void TTable::CheckBrowse() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) Post();
}

void TTable::First() {
    CheckBrowse();
    MoveTo(0);
    bof_ = true;
    eof_ = rowids_.empty();
}

void TTable::Last() {
    CheckBrowse();
    MoveTo(RecordCount() - 1);
    eof_ = true;
    bof_ = rowids_.empty();
}

void TTable::Next() {
    CheckBrowse();
    bof_ = false;
    if (current_ + 1 >= RecordCount()) {
        eof_ = true;
        return;
    }
    MoveTo(current_ + 1);
    eof_ = false;
}

void TTable::Prior() {
    CheckBrowse();
    eof_ = false;
    if (current_ <= 0) {
        bof_ = true;
        return;
    }
    MoveTo(current_ - 1);
    bof_ = false;
}

bool TTable::Locate(const std::string& fieldName, const std::string& value) {
    CheckBrowse();
    const TField& f = FieldByName(fieldName);  // unknown names never reach SQL
    TStatement st(db_.Handle(), "SELECT rowid FROM " + QuoteIdentifier(tableName_) + " WHERE " +
                                    QuoteIdentifier(f.FieldName()) + " = ? ORDER BY rowid LIMIT 1");
    if (f.DataType() == TFieldType::ftFloat)
        st.BindFloat(1, StrToFloat(value));
    else if (f.DataType() == TFieldType::ftInteger)
        st.BindInt(1, StrToInt(value));
    else
        st.BindText(1, value);
    if (!st.Step()) return false;
    const int64_t rowid = sqlite3_column_int64(st.Get(), 0);
    const auto it = std::find(rowids_.begin(), rowids_.end(), rowid);
    if (it == rowids_.end()) {  // added by another connection meanwhile
        LoadRowIds();
        return Locate(fieldName, value);
    }
    MoveTo(static_cast<int>(it - rowids_.begin()));
    eof_ = bof_ = false;
    return true;
}

TField* TTable::FindField(const std::string& name) {
    for (auto& f : fields_)
        if (f->FieldName() == name) return f.get();
    // Field names are matched without regard to ASCII case, as the tables' users expect.
    for (auto& f : fields_) {
        const std::string& n = f->FieldName();
        if (n.size() == name.size() &&
            std::equal(n.begin(), n.end(), name.begin(), [](unsigned char a, unsigned char b) {
                return std::tolower(a) == std::tolower(b);
            }))
            return f.get();
    }
    return nullptr;
}

TField& TTable::FieldByName(const std::string& name) {
    CheckActive();
    TField* f = FindField(name);
    if (!f) throw EDatabaseError(tableName_ + ": Field '" + name + "' not found");
    return *f;
}

void TTable::Edit() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
    if (rowids_.empty()) {
        Append();
        return;
    }
    state_ = TDataSetState::dsEdit;
}

void TTable::Append() {
    CheckBrowse();
    ClearBuffer();
    state_ = TDataSetState::dsInsert;
    eof_ = bof_ = false;
}

void TTable::Post() {
    CheckActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    for (const auto& f : fields_) {
        const bool missing = f->IsNull() || (f->kind_ == TField::Kind::Text && f->s_.empty() &&
                                             f->DataType() == TFieldType::ftString);
        if (f->Required() && missing) throw EDatabaseError("Field '" + f->FieldName() + "' must have a value");
    }
    std::string sql;
    if (state_ == TDataSetState::dsInsert) {
        sql = "INSERT INTO " + QuoteIdentifier(tableName_) + " (";
        std::string marks;
        for (size_t i = 0; i < fields_.size(); ++i) {
            if (i) { sql += ", "; marks += ", "; }
            sql += QuoteIdentifier(fields_[i]->FieldName());
            marks += '?';
        }
        sql += ") VALUES (" + marks + ")";
    } else {
        sql = "UPDATE " + QuoteIdentifier(tableName_) + " SET ";
        for (size_t i = 0; i < fields_.size(); ++i) {
            if (i) sql += ", ";
            sql += QuoteIdentifier(fields_[i]->FieldName()) + " = ?";
        }
        sql += " WHERE rowid = ?";
    }
    TStatement st(db_.Handle(), sql);
    int n = 1;
    for (const auto& f : fields_) {
        switch (f->kind_) {
            case TField::Kind::Null: st.BindNull(n); break;
            case TField::Kind::Integer: st.BindInt(n, f->i_); break;
            case TField::Kind::Float: st.BindFloat(n, f->f_); break;
            case TField::Kind::Text: st.BindText(n, f->s_); break;
        }
        ++n;
    }
    if (state_ == TDataSetState::dsEdit) st.BindInt(n, rowids_[static_cast<size_t>(current_)]);
    st.Step();
    if (state_ == TDataSetState::dsInsert) {
        rowids_.push_back(sqlite3_last_insert_rowid(db_.Handle()));
        current_ = RecordCount() - 1;
    }
    state_ = TDataSetState::dsBrowse;
    LoadCurrent();
}

void TTable::Cancel() {
    CheckActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    state_ = TDataSetState::dsBrowse;
    MoveTo(current_);
}

void TTable::Delete() {
    CheckActive();
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    state_ = TDataSetState::dsBrowse;
    if (rowids_.empty()) throw EDatabaseError("Cannot perform this operation on an empty dataset");
    TStatement st(db_.Handle(), "DELETE FROM " + QuoteIdentifier(tableName_) + " WHERE rowid = ?");
    st.BindInt(1, rowids_[static_cast<size_t>(current_)]);
    st.Step();
    rowids_.erase(rowids_.begin() + current_);
    MoveTo(current_);
    eof_ = rowids_.empty();
}

}  // namespace qmx
