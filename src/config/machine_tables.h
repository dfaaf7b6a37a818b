// The machine-data tables: permissible positioning errors per machine, one
// table per axis, kept in one database in the program's writable folder.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/paradox_import.h"
#include "platform/data/dataset.h"

namespace qmx {

class TProgramPaths;

// Table names: first (X), second (Y) and third (Z) axis.
inline constexpr const char* kMachineTableNames[3] = {"machines", "machines_h", "machines_v"};
// The older Paradox tables of the same content, imported once from the program folder.
inline constexpr const char* kMachineParadoxFiles[3] = {"machines.DB", "machines_h.DB", "machines_v.DB"};
// Our database file; a different name so it never meets "machines.DB" on a
// case-insensitive file system.
inline constexpr const char* kMachineDatabaseFile = "machine_tables.sqlite3";
inline constexpr const char* kMachineNameField = "Machine_name";
inline constexpr int kMachineNameSize = 20;

// The 80 fields in table order: Machine_name, Notes, then the 78 values in µm.
const std::vector<TFieldDef>& MachineTableFields();

// Where a value field is edited in the permissible-errors dialog: its tab
// (the TPositioningNorm index of its standard), its group on the tab, the
// component suffix of its edit and labels (the field name without signs:
// "Vdi_psu" for "Vdi_ps+u") and its caption.
struct TMachineValueField {
    const char* Field;
    const char* Suffix;
    int Tab;
    const char* Group;  // "Dok" accuracy, "Pow" repeatability, "Lz" reversal, "Poz" positioning error
    const char* Caption;
};
// The 78 value fields in table order.
std::span<const TMachineValueField> MachineValueFields();
// The nine tabs of the dialog in TPositioningNorm order: caption and the
// component name part of the tab ("Iso" gives IsoTabSheet).
struct TMachineTab {
    const char* Caption;
    const char* Name;
};
std::span<const TMachineTab> MachineTabs();
// The caption of a group ("Dok" "Dokładność", "Lz" by the tab: "Luz zwrotny"
// or, on the ISO-like tabs, "Błąd powrotu").
std::string MachineGroupCaption(int tab, std::string_view group);

// The field of a component name such as "DaneMaszynaXTableVdi_psu" (table
// index 1, field "Vdi_ps+u"); false when the name is none of them.
bool MachineFieldFromComponentName(std::string_view componentName, int& tableIndex, std::string& fieldName);

// Keeps the three tables in step by Machine_name: every table holds a name
// at most once (a unique index where the stored records allow it, and a
// check on every Post); renaming a machine in the first table renames its
// records in the side tables, deleting it deletes them, each in one
// transaction with the change of the first table.
class TDaneMaszynaDataModule {
public:
    // The database in paths.WritableFolder(); the older Paradox tables are looked
    // for in paths.ProgramFolder(). When the program folder cannot be written,
    // its database is the settings' rule's starting set-up: see startingCopy.
    explicit TDaneMaszynaDataModule(const TProgramPaths& paths);
    // startingCopy: a database the first Open copies to databaseFile while
    // that does not exist yet; while no copy can be made, it is read where it is.
    TDaneMaszynaDataModule(std::string databaseFile, std::string importFolder, std::string startingCopy = {});
    ~TDaneMaszynaDataModule();

    // Opens (creating on first use) the database and all three tables, and
    // imports the older Paradox tables once when no machine is stored yet. False
    // when the database cannot be used; the program goes on without it.
    bool Open();
    // Opening costs SQLite's start; a program may put it off until the
    // tables are first needed: the first EnsureOpen (also run by Active and
    // the table and source accessors) opens them and tells `opened` whether
    // that worked. Close drops an open still pending.
    void OpenOnFirstUse(std::function<void(bool opened)> opened);
    // Runs the pending open, if any; whether the tables are open.
    bool EnsureOpen();
    // Whether a file of the older tables lies in the import folder (an
    // import may be due at Open).
    bool OlderTablesPresent() const;
    void Close();
    bool Active();
    const std::string& LastError() const { return lastError_; }
    // The database file the last Open read or tried (the starting copy
    // while no copy of it could be made), for the operator's messages.
    const std::string& DatabaseFile() const { return usedFile_; }
    // Whether a database file stands where Open reads (an open at start can
    // then say at once whether it is sound).
    bool DatabasePresent() const;
    // A fresh, empty database in place of one that cannot be read: the old
    // file is kept beside it under a name of its own (returned), then the
    // database is opened anew. "" and nothing changed when the old file
    // could not be moved aside or the fresh one not opened.
    std::string StartFresh();
    // The free name StartFresh keeps the damaged file under.
    std::string DamagedFileKeptAs() const;
    // Records taken over from the Paradox tables by this Open (all three).
    int ImportedRecords() const { return importedRecords_; }
    // Records of the Paradox tables left out because an earlier record of
    // the same table had their name.
    int SkippedDuplicates() const { return skippedDuplicates_; }
    // Whether the table has its unique index on Machine_name (false when it
    // held duplicate names at Open; those are named in the log).
    bool HasUniqueIndex(int table) const { return uniqueIndex_.at(static_cast<size_t>(table)); }

    // Where Open tells what it found (duplicate names, skipped records).
    std::function<void(const std::string& line)> OnLog;
    // Why the older tables were not taken over; nothing of them stays and
    // the next Open tries again.
    enum class TImportFailure { LibraryMissing, Unreadable };
    // Where Open tells the operator (detail: the reason in the library's words).
    std::function<void(TImportFailure failure, const std::string& detail)> OnImportFailed;
    // The Paradox library, loaded only when an import is due.
    std::string ParadoxLibraryFile = kParadoxLibraryFile;
    // The message of a Post refused for a name another record holds.
    std::function<std::string(const std::string& name)> DuplicateNameMessage;

    // Positions side table (1 or 2) on the first table's current machine;
    // true when it has that machine (or the first table has none).
    bool SideFollows(int side);
    // Appends and posts a record of that name to a table.
    void AddMachine(int table, const std::string& machineName);

    TTable& DaneMaszynaTable() { return Table(0); }
    TTable& DaneMaszynaXTable() { return Table(1); }
    TTable& DaneMaszynaYTable() { return Table(2); }
    TTable& Table(int index) {
        EnsureOpen();
        return *tables_.at(static_cast<size_t>(index));
    }
    // The data sources of the three tables ("DaneMaszynaDataSource",
    // "DaneMaszynaXDataSource", "DaneMaszynaYDataSource"); automatic editing
    // is off: a record changes only after an explicit Edit.
    TDataSource& DataSource(int index) {
        EnsureOpen();
        return *sources_.at(static_cast<size_t>(index));
    }

    // Positions the table on the machine of that exact name; without a match
    // the current record stays.
    static bool LocateMachine(TTable& table, const std::string& machineName);
    // A value field of the current record by its component name; NULL reads 0.
    TField& FieldByComponentName(std::string_view componentName);
    // Machine_name of every record of the table, in table order.
    static std::vector<std::string> MachineNames(TTable& table);

private:
    void CreateUniqueIndexes();
    void WireTables();
    void BeforePost(int table);
    void BeforeDelete(int table);
    void Finish(bool commit);
    // The stored name of the table's current record ("" when inserting).
    std::string StoredName(int table);
    void Log(const std::string& line) {
        if (OnLog) OnLog(line);
    }

    std::string databaseFile_;
    std::string importFolder_;
    std::string startingCopy_;
    std::string usedFile_;
    TDatabase db_;
    std::vector<std::unique_ptr<TTable>> tables_;
    std::vector<std::unique_ptr<TDataSource>> sources_;
    std::string lastError_;
    int importedRecords_ = 0;
    int skippedDuplicates_ = 0;
    std::vector<bool> uniqueIndex_ = std::vector<bool>(3, false);
    // A transaction this module began for a cascading change.
    bool ownTransaction_ = false;
    // The open put off until first use, and whom it tells.
    bool openPending_ = false;
    std::function<void(bool opened)> opened_;
};

}  // namespace qmx
