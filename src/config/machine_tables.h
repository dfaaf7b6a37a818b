// The machine-data tables: permissible positioning errors per machine, one
// table per axis, kept in one database in the program's writable folder.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// The field of a component name such as "DaneMaszynaXTableVdi_psu" (table
// index 1, field "Vdi_ps+u"); false when the name is none of them.
bool MachineFieldFromComponentName(std::string_view componentName, int& tableIndex, std::string& fieldName);

class TDaneMaszynaDataModule {
public:
    // The database in paths.WritableFolder(); the older Paradox tables are looked
    // for in paths.ProgramFolder().
    explicit TDaneMaszynaDataModule(const TProgramPaths& paths);
    TDaneMaszynaDataModule(std::string databaseFile, std::string importFolder);
    ~TDaneMaszynaDataModule();

    // Opens (creating on first use) the database and all three tables, and
    // imports the older Paradox tables once when no machine is stored yet. False
    // when the database cannot be used; the program goes on without it.
    bool Open();
    void Close();
    bool Active() const;
    const std::string& LastError() const { return lastError_; }
    // Records taken over from the Paradox tables by this Open (all three).
    int ImportedRecords() const { return importedRecords_; }

    TTable& DaneMaszynaTable() { return *tables_[0]; }
    TTable& DaneMaszynaXTable() { return *tables_[1]; }
    TTable& DaneMaszynaYTable() { return *tables_[2]; }
    TTable& Table(int index) { return *tables_.at(static_cast<size_t>(index)); }

    // Positions the table on the machine of that exact name; without a match
    // the current record stays.
    static bool LocateMachine(TTable& table, const std::string& machineName);
    // A value field of the current record by its component name; NULL reads 0.
    TField& FieldByComponentName(std::string_view componentName);
    // Machine_name of every record of the table, in table order.
    static std::vector<std::string> MachineNames(TTable& table);

private:
    std::string databaseFile_;
    std::string importFolder_;
    TDatabase db_;
    std::vector<std::unique_ptr<TTable>> tables_;
    std::string lastError_;
    int importedRecords_ = 0;
};

}  // namespace qmx
