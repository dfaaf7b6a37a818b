// Desktop tables: a small record-at-a-time layer over an SQLite database file.
// Identifiers are always quoted (field names like "Vdi_ps+u" are not plain)
// and every value travels as a bound parameter, never inside SQL text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/sysutils.h"

struct sqlite3;

namespace qmx {

class EDatabaseError : public Exception { public: using Exception::Exception; };

enum class TFieldType { ftString, ftMemo, ftFloat, ftInteger };

// A column as created: strings carry their maximum length in characters.
struct TFieldDef {
    std::string Name;
    TFieldType DataType = TFieldType::ftFloat;
    int Size = 0;           // ftString only; 0 = unlimited
    bool Required = false;  // NOT NULL; an empty string counts as missing
};

// "name" with inner quotes doubled: safe for any table or field name.
std::string QuoteIdentifier(std::string_view name);

class TDatabase {
public:
    TDatabase();
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    // Opens (creating when missing) the database file. EDatabaseError on failure.
    void Open(const std::string& fileName);
    void Close();
    bool Connected() const { return db_ != nullptr; }
    const std::string& FileName() const { return fileName_; }

    bool TableExists(const std::string& tableName);
    // Creates the table with the given columns (plus the implicit rowid).
    void CreateTable(const std::string& tableName, const std::vector<TFieldDef>& fields);

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // A small key/value store of the database itself (markers such as "done
    // once" flags); values bound as parameters.
    std::string GetMeta(const std::string& key, const std::string& def = {});
    void SetMeta(const std::string& key, const std::string& value);

    sqlite3* Handle() const { return db_; }

private:
    void Exec(const std::string& trustedSql);
    sqlite3* db_ = nullptr;
    std::string fileName_;
};

class TTable;

// One column of the current record. NULL reads as 0 and "".
class TField {
public:
    const std::string& FieldName() const { return def_.Name; }
    TFieldType DataType() const { return def_.DataType; }
    int Size() const { return def_.Size; }
    bool Required() const { return def_.Required; }
    bool IsNull() const { return kind_ == Kind::Null; }

    std::string AsString() const;
    double AsFloat() const;
    int64_t AsInteger() const;

    // Only in edit or insert state (EDatabaseError otherwise). Strings are cut
    // to the field's size; numbers given as text must convert (EConvertError).
    void SetAsString(const std::string& value);
    void SetAsFloat(double value);
    void SetAsInteger(int64_t value);
    void Clear();

private:
    friend class TTable;
    enum class Kind { Null, Integer, Float, Text };
    TField(TTable& owner, TFieldDef def) : owner_(&owner), def_(std::move(def)) {}
    void CheckWritable() const;

    TTable* owner_;
    TFieldDef def_;
    Kind kind_ = Kind::Null;
    int64_t i_ = 0;
    double f_ = 0.0;
    std::string s_;
};

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// One table, records in insertion order. Moving away from a record in edit or
// insert state posts it first; closing cancels it.
class TTable {
public:
    TTable(TDatabase& db, std::string tableName);
    ~TTable();
    TTable(const TTable&) = delete;
    TTable& operator=(const TTable&) = delete;

    const std::string& TableName() const { return tableName_; }
    void Open();  // EDatabaseError when the table does not exist
    void Close();
    bool Active() const { return state_ != TDataSetState::dsInactive; }
    TDataSetState State() const { return state_; }

    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const { return rowids_.empty(); }
    int RecordCount() const { return static_cast<int>(rowids_.size()); }
    int RecNo() const { return current_ + 1; }  // 1-based; 0 when empty

    // Positions on the first record whose field equals value exactly (case
    // sensitive); without a match the current record stays. The value is
    // bound as a parameter.
    bool Locate(const std::string& fieldName, const std::string& value);

    TField& FieldByName(const std::string& name);  // EDatabaseError when unknown
    TField* FindField(const std::string& name);
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField& Fields(int index) { return *fields_.at(static_cast<size_t>(index)); }

    void Edit();    // on an empty table acts as Append
    void Append();  // a new, empty record, stored at the end on Post
    void Post();    // EDatabaseError for a missing required value
    void Cancel();
    void Delete();  // removes the current record; the next one (or the last) becomes current

private:
    friend class TField;
    void CheckActive() const;
    void CheckBrowse();  // posts a pending edit
    void LoadRowIds();
    void LoadCurrent();
    void ClearBuffer();
    void MoveTo(int index);

    TDatabase& db_;
    std::string tableName_;
    std::vector<std::unique_ptr<TField>> fields_;
    std::vector<int64_t> rowids_;
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    TDataSetState state_ = TDataSetState::dsInactive;
};

}  // namespace qmx
