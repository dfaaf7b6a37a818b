// Datasets: a record-at-a-time cursor over rows of named fields, and the data
// sources that watch one. TDataSet is the one base: TTable reads and writes a
// table of an SQLite database file, TMemDataSet keeps its rows in memory
// (tests, computed rows). Identifiers are always quoted (field names like
// "Vdi_ps+u" are not plain) and every value travels as a bound parameter,
// never inside SQL text; a name given by a caller is only ever looked up
// among the dataset's own fields. Window thread only.
//
// A dataset tells its data sources of every change of state (open, close,
// edit, insert, post, cancel) and of data (a move to another record, a
// refresh, a posted or deleted record); while controls are disabled the news
// are held and told once when they are enabled again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/components/component.h"
#include "platform/rtl/sysutils.h"

struct sqlite3;

namespace qmx {

class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// The kinds of value a field holds. Each has its field class (below); a
// table stores them as SQLite types and reads them back from the declared
// type. ftUnknown is only a parameter's type before a value is set.
enum class TFieldType {
    ftString,
    ftMemo,
    ftFloat,
    ftInteger,
    ftDateTime,
    ftWideString,
    ftSmallint,
    ftLargeint,
    ftWord,
    ftBoolean,
    ftCurrency,
    ftBCD,
    ftFMTBcd,
    ftDate,
    ftTime,
    ftTimeStamp,
    ftUnknown
};

// A column as created: strings carry their maximum length in characters.
struct TFieldDef {
    std::string Name;
    TFieldType DataType = TFieldType::ftFloat;
    int Size = 0;  // ftString only; 0 = unlimited
    bool Required = false;  // NOT NULL; an empty string counts as missing
};

// "name" with inner quotes doubled: safe for any table or field name.
std::string QuoteIdentifier(std::string_view name);

// A field's value as stored: none (NULL), an integer, a number or a text.
// Date-times and time stamps are stored as text "yyyy-mm-dd hh:nn:ss[.zzz]",
// dates as "yyyy-mm-dd", times as "hh:nn:ss[.zzz]", Booleans as 0 and 1.
using TFieldValue = std::variant<std::monostate, int64_t, double, std::string>;
// The number a value stands for (0 for NULL, a text converted).
double FieldValueToFloat(const TFieldValue& value);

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
    // SQLite's quick check of the whole file: empty when sound, else the
    // first fault it names. EDatabaseError when the file cannot be read at all.
    std::string FirstFault();
    void SetMeta(const std::string& key, const std::string& value);

    // Runs one statement whose text names only fixed tables and columns
    // (quoted); every value travels bound, in order, to its "?". Answers the
    // number of rows changed. EDatabaseError on failure.
    int ExecSQL(const std::string& trustedSql, const std::vector<std::string>& values = {});

    sqlite3* Handle() const { return db_; }

private:
    void Exec(const std::string& trustedSql);
    sqlite3* db_ = nullptr;
    std::string fileName_;
};

class TDataSet;

enum class TFieldKind { fkData, fkAggregate };

// One column of the current record. NULL reads as 0 and "".
class TField {
public:
    virtual ~TField() = default;
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    const std::string& FieldName() const { return def_.Name; }
    TFieldType DataType() const { return def_.DataType; }
    int Size() const { return def_.Size; }
    bool Required() const { return def_.Required; }
    TFieldKind FieldKind() const { return kind_; }
    TDataSet& DataSet() const { return *owner_; }
    // Position in the dataset's field list.
    int Index() const;
    bool IsNull() const { return std::holds_alternative<std::monostate>(Value()); }

    // The stored value; an aggregate field's value over all records.
    virtual TFieldValue Value() const { return value_; }
    std::string AsString() const;
    double AsFloat() const;
    // A number out of the 64-bit range (or not a number) raises EConvertError.
    int64_t AsInteger() const;
    // Non-zero numbers, "True" (any letter case) and "1" are true; NULL is
    // false; other texts raise EConvertError.
    bool AsBoolean() const;
    // A date-time text, or a number taken as a day count; 0 for NULL.
    // EConvertError for a text that is no date.
    TDateTime AsDateTime() const;
    // The text shown for the value: date-times and time stamps as
    // FormatDateTime "c", dates in the short date format, times in the long
    // time format, Booleans "True" or "False", numbers as FloatToStr, texts
    // as they are; empty for NULL.
    std::string DisplayText(const TFormatSettings& fs = LocaleFormatSettings()) const;

    // Only in edit or insert state (EDatabaseError otherwise). Strings are cut
    // to the field's size; numbers given as text must convert (EConvertError).
    // Small-integer and word fields refuse a value outside their range
    // (EDatabaseError), integer fields a number that is not whole-able.
    void SetAsString(const std::string& value);
    void SetAsFloat(double value);
    void SetAsInteger(int64_t value);
    void SetAsBoolean(bool value);
    void SetAsDateTime(TDateTime value);
    void Clear();

protected:
    TField(TDataSet& owner, TFieldDef def, TFieldKind kind = TFieldKind::fkData)
        : owner_(&owner), def_(std::move(def)), kind_(kind) {}

private:
    friend class TDataSet;
    void CheckWritable() const;

    TDataSet* owner_;
    TFieldDef def_;
    TFieldKind kind_;
    TFieldValue value_;
};

// The field classes: the dataset makes the one of each definition's type,
// so a reader can tell a field's kind by its class as well as by DataType.
// Wide strings are strings, small integers and words are integers, currency
// is a float, dates and times are date-times (as their users expect of them).
#define QMX_FIELD_CLASS(Class, Base)                                           \
    class Class : public Base {                                                \
    protected:                                                                 \
        friend class TDataSet;                                                 \
        Class(TDataSet& owner, TFieldDef def) : Base(owner, std::move(def)) {} \
    };
QMX_FIELD_CLASS(TStringField, TField)  // ftString
QMX_FIELD_CLASS(TWideStringField, TStringField)  // ftWideString
QMX_FIELD_CLASS(TMemoField, TField)  // ftMemo
QMX_FIELD_CLASS(TIntegerField, TField)  // ftInteger
QMX_FIELD_CLASS(TSmallintField, TIntegerField)  // ftSmallint: -32768..32767
QMX_FIELD_CLASS(TWordField, TIntegerField)  // ftWord: 0..65535
QMX_FIELD_CLASS(TLargeintField, TField)  // ftLargeint
QMX_FIELD_CLASS(TFloatField, TField)  // ftFloat
QMX_FIELD_CLASS(TCurrencyField, TFloatField)  // ftCurrency
QMX_FIELD_CLASS(TBCDField, TField)  // ftBCD (held as a double)
QMX_FIELD_CLASS(TFMTBCDField, TField)  // ftFMTBcd (held as a double)
QMX_FIELD_CLASS(TBooleanField, TField)  // ftBoolean
QMX_FIELD_CLASS(TDateTimeField, TField)  // ftDateTime
QMX_FIELD_CLASS(TDateField, TDateTimeField)  // ftDate
QMX_FIELD_CLASS(TTimeField, TDateTimeField)  // ftTime
QMX_FIELD_CLASS(TSQLTimeStampField, TField)  // ftTimeStamp
#undef QMX_FIELD_CLASS

enum class TAggregateKind { agSum, agCount, agMin, agMax, agAvg };

// A field whose value is a summary of another field over every record of
// the dataset (NULL values skipped; the count of non-NULL values for
// agCount; NULL when no value takes part, 0 for agCount).
class TAggregateField final : public TField {
public:
    TFieldValue Value() const override;
    TAggregateKind Kind() const { return aggKind_; }
    const std::string& SourceField() const { return source_; }

private:
    friend class TDataSet;
    TAggregateField(TDataSet& owner, std::string name, TAggregateKind kind, std::string sourceField)
        : TField(owner, TFieldDef{std::move(name), TFieldType::ftFloat, 0, false}, TFieldKind::fkAggregate),
          aggKind_(kind),
          source_(std::move(sourceField)) {}
    TAggregateKind aggKind_;
    std::string source_;
};

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// What a dataset tells its data sources.
enum class TDataEvent {
    deUpdateState,  // the state changed
    deDataSetChange,  // opened, refreshed, a record posted or deleted
    deDataSetScroll,  // moved to another record
    deUpdateRecord,  // a record is about to be posted
};

// A position in a dataset: the record's identity, valid while the record
// exists. Empty on an empty dataset.
struct TBookmark {
    int64_t Id = -1;
    bool Empty() const { return Id < 0; }
};

class TDataSource;

class TDataSet : public TComponent {
    QMX_DECLARE_CLASS(TDataSet)
public:
    explicit TDataSet(TComponent* owner);
    // The data sources forget the dataset.
    ~TDataSet() override;

    // ---- opening ----
    void Open();
    // Cancels a pending edit.
    void Close();
    bool Active() const { return state_ != TDataSetState::dsInactive; }
    bool GetActive() const { return Active(); }
    void SetActive(bool value) { value ? Open() : Close(); }
    TDataSetState State() const { return state_; }

    // ---- moving ----
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const { return !Active() || InternalRecordCount() == 0; }
    // 0 while closed. A kind of dataset that cannot count its records
    // raises EDatabaseError here (GetRecordCount); callers that only want
    // a figure (progress) catch it.
    int RecordCount() const { return Active() ? GetRecordCount() : 0; }
    int RecNo() const { return current_ + 1; }  // 1-based; 0 when empty
    // Positions on the first record whose field equals value exactly (case
    // sensitive); without a match the current record stays.
    bool Locate(const std::string& fieldName, const std::string& value);

    // ---- bookmarks ----
    TBookmark GetBookmark() const;
    bool BookmarkValid(const TBookmark& bookmark) const;
    // EDatabaseError "Record not found" for a record that is gone.
    void GotoBookmark(const TBookmark& bookmark);

    // ---- fields ----
    TField& FieldByName(const std::string& name);  // EDatabaseError when unknown
    // Exact name first, then without regard to letter case (ASCII, then
    // Unicode upper-casing, so "WARTOŚĆ" finds "Wartość").
    TField* FindField(const std::string& name);
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    // EListError "List index out of bounds (n)" outside 0..FieldCount-1.
    TField& Fields(int index) const;
    // The fields are made from the definitions each time the dataset opens
    // and freed when it closes: a field object must not be kept across a
    // Close; fetch it again (by its Index) after reopening.
    bool DefaultFields() const { return true; }
    // The columns the dataset has (read from the table when it is open).
    const std::vector<TFieldDef>& FieldDefs() const { return fieldDefs_; }
    // Reads the definitions without opening (a table asks its database).
    virtual void UpdateFieldDefs() {}
    // A summary field of another field, made when the dataset opens
    // (EDatabaseError there when the source field does not exist).
    void AddAggregate(const std::string& name, TAggregateKind kind, const std::string& sourceField);

    // ---- editing ----
    void Edit();  // on an empty dataset acts as Append
    void Append();  // a new, empty record, stored at the end on Post
    void Post();  // EDatabaseError for a missing required value
    void Cancel();
    void Delete();  // removes the current record; the next one (or the last) becomes current

    // Re-reads the rows (others may have changed them), staying on the
    // current record when it still exists.
    void Refresh();
    // Moves to the record of that number (1-based, clamped), posting a
    // pending edit first.
    void SetRecNo(int recNo);
    // Reads every stored record without moving: fn runs with the fields
    // holding record index (0-based). The current record's values (an edit
    // in progress included) come back afterwards; no data source hears of it.
    void PeekRecords(const std::function<void(int index)>& fn);

    // ---- events ----
    // After the required values are checked and before the record is
    // stored; raising refuses the Post and keeps the record in edit state.
    TEvent<void(TDataSet&)> BeforePost;
    TEvent<void(TDataSet&)> AfterPost;
    // Before the current record is removed; raising keeps it.
    TEvent<void(TDataSet&)> BeforeDelete;
    TEvent<void(TDataSet&)> AfterDelete;
    // The storage refused a Post or Delete that BeforePost or BeforeDelete
    // let through (before the error goes on to the caller).
    TEvent<void(TDataSet&)> OnUpdateFailed;
    // The dataset moved to another record (also when it opens or the
    // current record goes).
    TEvent<void(TDataSet&)> AfterScroll;

    // ---- the data sources' news ----
    void DisableControls();
    // The outermost call tells what was held back.
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

protected:
    // What a kind of dataset supplies. Open builds the definitions and
    // loads the records' identities; Load fills the field values of the
    // record at index (0..count-1); Post writes the edited values and
    // answers the record's index.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    virtual int InternalRecordCount() const = 0;
    virtual int64_t InternalRecordId(int index) const = 0;
    virtual void InternalLoad(int index) = 0;
    virtual int InternalPost(bool inserting, int index) = 0;
    virtual void InternalDelete(int index) = 0;
    virtual void InternalRefresh() {}
    // Whether Edit, Append and Delete are allowed (EDatabaseError "Cannot
    // modify a read-only dataset" otherwise).
    virtual bool CanModify() const { return true; }
    // RecordCount of an open dataset; may raise EDatabaseError.
    virtual int GetRecordCount() const { return InternalRecordCount(); }
    // The first record whose field (one of this dataset's) equals value;
    // -1 when none. Here a scan.
    virtual int LocateIndex(TField& field, const std::string& value);

    void SetFieldDefs(std::vector<TFieldDef> defs) { fieldDefs_ = std::move(defs); }
    // The field objects of the definitions (and the aggregates).
    void CreateFields();
    // The field of the definition's type (its class).
    std::unique_ptr<TField> MakeField(const TFieldDef& def);
    void CheckModify() const;
    // The value a field holds for the current record.
    static TFieldValue& Buffer(TField& field) { return field.value_; }
    static const TFieldValue& Buffer(const TField& field) { return field.value_; }
    // Index of the record with that identity, -1 when none.
    int IndexOfRecord(int64_t id) const;
    void CheckActive() const;
    // Posts a pending edit.
    void CheckBrowse();
    // Moves to the record at index (clamped; none on an empty dataset) and
    // tells the data sources of the move.
    void MoveTo(int index);
    int CurrentIndex() const { return current_; }
    void DataEvent(TDataEvent event);

private:
    friend class TAggregateField;
    friend class TDataSource;
    void SetState(TDataSetState state);
    void ClearBuffers();
    void LoadCurrent();
    TFieldValue Aggregate(const TAggregateField& field);

    struct TAggregateDef {
        std::string Name;
        TAggregateKind Kind;
        std::string Source;
    };
    std::vector<TFieldDef> fieldDefs_;
    std::vector<TAggregateDef> aggregates_;
    std::vector<std::unique_ptr<TField>> fields_;
    std::vector<TDataSource*> dataSources_;
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    TDataSetState state_ = TDataSetState::dsInactive;
    int disableCount_ = 0;
    bool heldState_ = false;
    bool heldData_ = false;
};

// One table of a database, records in insertion (rowid) order.
class TTable : public TDataSet {
    QMX_DECLARE_CLASS(TTable)
public:
    TTable(TDatabase& db, std::string tableName, TComponent* owner = nullptr);
    ~TTable() override;

    const std::string& TableName() const { return tableName_; }
    // Open raises EDatabaseError when the table does not exist.
    void UpdateFieldDefs() override;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    int InternalRecordCount() const override { return static_cast<int>(rowids_.size()); }
    int64_t InternalRecordId(int index) const override { return rowids_.at(static_cast<size_t>(index)); }
    void InternalLoad(int index) override;
    int InternalPost(bool inserting, int index) override;
    void InternalDelete(int index) override;
    void InternalRefresh() override { LoadRowIds(); }
    // The value is bound as a parameter.
    int LocateIndex(TField& field, const std::string& value) override;

private:
    std::vector<TFieldDef> ReadFieldDefs();
    void LoadRowIds();

    TDatabase& db_;
    std::string tableName_;
    std::vector<int64_t> rowids_;
};

// A parameter of a query, ":Name" in its SQL text. Its value always
// travels bound to the statement, never inside the SQL. Setting a value
// keeps the parameter's type when it is of the same family (a small-integer
// parameter stays one, checking its range) and gives an untyped one the
// family's plain type (ftString, ftInteger, ftFloat, ftBoolean, ftDateTime).
class TParam {
public:
    explicit TParam(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }
    TFieldType DataType = TFieldType::ftUnknown;
    // A value (NULL included) was set.
    bool Bound() const { return bound_; }
    bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
    const TFieldValue& Value() const { return value_; }

    // EConvertError for a text that does not convert to a typed parameter's
    // kind; EDatabaseError for a number outside its range.
    void SetAsString(const std::string& value);
    void SetAsInteger(int64_t value);
    void SetAsFloat(double value);
    void SetAsBoolean(bool value);
    void SetAsDateTime(TDateTime value);
    // NULL (bound).
    void Clear();

private:
    friend class TQuery;
    std::string name_;
    TFieldValue value_;
    bool bound_ = false;
};

// A read-only dataset over the rows of an SQL query, read whole when it
// opens. Every parameter must have a value by then (EDatabaseError "No value
// for parameter 'X'"); parameters are set while closed or between a Close
// and the next Open, which runs the query again with the new values.
class TQuery : public TDataSet {
    QMX_DECLARE_CLASS(TQuery)
public:
    explicit TQuery(TDatabase& db, TComponent* owner = nullptr);
    ~TQuery() override;

    const std::string& GetSQL() const { return sql_; }
    // Closes the query and reads its parameters from the text: ":Name"
    // outside quotes, brackets and comments; names are told apart without
    // regard to letter case, and a parameter that stays keeps its value.
    void SetSQL(const std::string& sql);

    int ParamCount() const { return static_cast<int>(params_.size()); }
    TParam& Params(int index);  // EListError out of range
    TParam* FindParam(std::string_view name);
    TParam& ParamByName(std::string_view name);  // EDatabaseError "Parameter 'X' not found"

protected:
    bool CanModify() const override { return false; }
    void InternalOpen() override;
    void InternalClose() override { rows_.clear(); }
    int InternalRecordCount() const override { return static_cast<int>(rows_.size()); }
    int64_t InternalRecordId(int index) const override { return index + 1; }
    void InternalLoad(int index) override;
    int InternalPost(bool inserting, int index) override;
    void InternalDelete(int index) override;
    void InternalRefresh() override;

private:
    void Execute();

    TDatabase& db_;
    std::string sql_;
    std::vector<std::unique_ptr<TParam>> params_;
    std::vector<std::vector<TFieldValue>> rows_;
};

// Rows kept in memory, in insertion order; they stay across Close and Open.
// The field definitions are set before opening.
class TMemDataSet : public TDataSet {
    QMX_DECLARE_CLASS(TMemDataSet)
public:
    explicit TMemDataSet(TComponent* owner = nullptr);
    ~TMemDataSet() override;

    // Only while closed (EDatabaseError otherwise).
    void SetFields(std::vector<TFieldDef> defs);
    // Appends a row of values in field order (missing ones NULL) and posts it.
    void AppendRecord(const std::vector<TFieldValue>& values);
    // Removes every row.
    void EmptyDataSet();

protected:
    void InternalOpen() override;
    void InternalClose() override {}
    int InternalRecordCount() const override { return static_cast<int>(rows_.size()); }
    int64_t InternalRecordId(int index) const override { return rows_.at(static_cast<size_t>(index)).Id; }
    void InternalLoad(int index) override;
    int InternalPost(bool inserting, int index) override;
    void InternalDelete(int index) override;

private:
    struct TRow {
        int64_t Id = 0;
        std::vector<TFieldValue> Values;
    };
    std::vector<TFieldDef> defs_;
    std::vector<TRow> rows_;
    int64_t nextId_ = 1;
};

class TDataSource;

// One control's tie to a data source: it hears what the source hears
// (several links may share one source) and follows the source's dataset
// when that is switched. Window thread only.
class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* GetDataSource() const { return source_; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    // The source has an open dataset.
    bool Active() const;
    // The dataset is in edit or insert state.
    bool Editing() const;
    // Puts the dataset into edit state when it is not, if the source edits
    // automatically; true when the record can now be changed.
    bool Edit();

protected:
    // The dataset opened, closed or was switched.
    virtual void ActiveChanged() {}
    // Edit or insert state began or ended.
    virtual void EditingChanged() {}
    // The data changed or the dataset moved: show the current record.
    virtual void RecordChanged() {}
    // A record is about to be posted: write what the control holds.
    virtual void UpdateData() {}

private:
    friend class TDataSource;
    TDataSource* source_ = nullptr;
    bool active_ = false;
    bool editing_ = false;
    void StateNews();
};

// Watches one dataset for whoever shows its data. Derived classes (and the
// events) hear of state changes, data changes and records about to be
// posted; the dataset going away leaves the source without one.
class TDataSource : public TComponent {
    QMX_DECLARE_CLASS(TDataSource)
public:
    explicit TDataSource(TComponent* owner);
    ~TDataSource() override;

    TDataSet* GetDataSet() const { return dataSet_; }
    // The source takes on the new dataset's state (telling of the change).
    void SetDataSet(TDataSet* dataSet);
    // The dataset's state while enabled, else dsInactive.
    TDataSetState State() const { return state_; }
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Whether typing into a bound control puts the dataset into edit state;
    // when off, bound controls are read-only until Edit or Insert.
    bool GetAutoEdit() const { return autoEdit_; }
    void SetAutoEdit(bool value);

    TEvent<void(TObject&)> OnStateChange;
    TEvent<void(TObject&)> OnDataChange;
    TEvent<void(TObject&)> OnUpdateData;

protected:
    // The state the source shows changed (OnStateChange here).
    virtual void StateChanged();
    // The data changed or the dataset moved (OnDataChange here).
    virtual void DataChanged();
    // A record is about to be posted (OnUpdateData here).
    virtual void UpdateData();
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TDataSet;
    void DataEvent(TDataEvent event);
    void SyncState();

    friend class TDataLink;
    TDataSet* dataSet_ = nullptr;
    TDataSetState state_ = TDataSetState::dsInactive;
    bool enabled_ = true;
    bool autoEdit_ = true;
    std::vector<TDataLink*> links_;
};

}  // namespace qmx
