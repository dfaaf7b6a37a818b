/*
 * Keeps the permissible errors of each machine in three tables of one database file, joined by the
 * machine name. Open picks the file, checks it, creates what is missing and takes over older
 * Paradox tables once; EnsureOpen can put that off until the tables are first needed. Table 0
 * leads: the hooks set in WireTables carry its renames and deletions to tables 1 and 2 in one
 * transaction, which Finish commits or rolls back. The static field list at the top serves both
 * the table columns and the dialog's layout.
 */
#include "config/machine_tables.h"

#include <cstdio>
#include <iterator>
#include <optional>

#include "config/paradox_import.h"
#include "platform/rtl/files.h"
#include "platform/rtl/streams.h"

namespace qmx {

namespace {

// Stored in the database itself, so the mark belongs to the file: a new database does not carry it
// and may import again.
constexpr const char* kImportDoneKey = "machine_tables_imported";

// Value fields in table order, with where the dialog edits them.
constexpr TMachineValueField kValueFieldTable[] = {
    {"Ntba_dok_p", "Ntba_dok_p", 0, "Dok", "Prz\u00F3d"},
    {"Ntba_dok_t", "Ntba_dok_t", 0, "Dok", "Ty\u0142"},
    {"Ntba_dok_d", "Ntba_dok_d", 0, "Dok", "Dwukier."},
    {"Ntba_pow_p", "Ntba_pow_p", 0, "Pow", "Prz\u00F3d"},
    {"Ntba_pow_t", "Ntba_pow_t", 0, "Pow", "Ty\u0142"},
    {"Ntba_pow_d", "Ntba_pow_d", 0, "Pow", "Dwukier."},
    {"Ntba_lzs", "Ntba_lzs", 0, "Lz", "\u015Aredni"},
    {"Ntba_lzm", "Ntba_lzm", 0, "Lz", "Maks."},
    {"Iso_dok_p", "Iso_dok_p", 1, "Dok", "Prz\u00F3d"},
    {"Iso_dok_t", "Iso_dok_t", 1, "Dok", "Ty\u0142"},
    {"Iso_dok_d", "Iso_dok_d", 1, "Dok", "Dwukier."},
    {"Iso_pow_p", "Iso_pow_p", 1, "Pow", "Prz\u00F3d"},
    {"Iso_pow_t", "Iso_pow_t", 1, "Pow", "Ty\u0142"},
    {"Iso_pow_d", "Iso_pow_d", 1, "Pow", "Dwukier."},
    {"Iso_lzs", "Iso_lzs", 1, "Lz", "\u015Aredni"},
    {"Iso_lzm", "Iso_lzm", 1, "Lz", "Maks."},
    {"Vdi_dok_p", "Vdi_dok_p", 2, "Dok", "Prz\u00F3d"},
    {"Vdi_dok_t", "Vdi_dok_t", 2, "Dok", "Ty\u0142"},
    {"Vdi_pa", "Vdi_pa", 2, "Dok", "Pa"},
    {"Vdi_p", "Vdi_p", 2, "Dok", "P"},
    {"Vdi_pow_p", "Vdi_pow_p", 2, "Pow", "Prz\u00F3d"},
    {"Vdi_pow_t", "Vdi_pow_t", 2, "Pow", "Ty\u0142"},
    {"Vdi_ps", "Vdi_ps", 2, "Pow", "Ps"},
    {"Vdi_ps+u", "Vdi_psu", 2, "Pow", "Ps + U"},
    {"Vdi_lzs", "Vdi_lzs", 2, "Lz", "\u015Aredni"},
    {"Vdi_lzm", "Vdi_lzm", 2, "Lz", "Maks."},
    {"Bsi_pow_p", "Bsi_pow_p", 3, "Dok", "Prz\u00F3d"},
    {"Bsi_pow_t", "Bsi_pow_t", 3, "Dok", "Ty\u0142"},
    {"Bsi_pow_d", "Bsi_pow_d", 3, "Dok", "Ca\u0142kowita"},
    {"Bsi_d", "Bsi_d", 3, "Dok", "D"},
    {"Bsi_ru+", "Bsi_ru", 3, "Pow", "RU+"},
    {"Bsi_ru-", "Bsi_ru2", 3, "Pow", "RU-"},
    {"Bsi_rb", "Bsi_rb", 3, "Pow", "RB"},
    {"Bsi_lzs", "Bsi_lzs", 3, "Lz", "\u015Aredni"},
    {"Bsi_lzm", "Bsi_lzm", 3, "Lz", "Maks."},
    {"Pn_mar", "Pn_mar", 4, "Dok", "Mar"},
    {"Pn_rpmax", "Pn_rpmax", 4, "Pow", "RPmax"},
    {"Pn_nmax", "Pn_nmax", 4, "Lz", "Maks."},
    {"JIS_Aca", "JIS_Aca", 5, "Dok", "Prz\u00F3d"},
    {"JIS_ACR", "JIS_ACR", 5, "Dok", "Ty\u0142"},
    {"JIS_Rep", "JIS_Rep", 5, "Pow", "Maks."},
    {"JIS_LM", "JIS_LM", 5, "Lz", "Maks."},
    {"Iso_blad_poz_p", "Iso_blad_poz_p", 1, "Poz", "Prz\u00F3d"},
    {"Iso_blad_poz_t", "Iso_blad_poz_t", 1, "Poz", "Ty\u0142"},
    {"Iso_blad_poz_sr", "Iso_blad_poz_sr", 1, "Poz", "\u015Aredni"},
    {"JIS2_dok_p", "JIS2_dok_p", 6, "Dok", "Prz\u00F3d"},
    {"JIS2_dok_t", "JIS2_dok_t", 6, "Dok", "Ty\u0142"},
    {"JIS2_dok_d", "JIS2_dok_d", 6, "Dok", "Dwukier."},
    {"JIS2_pow_p", "JIS2_pow_p", 6, "Pow", "Prz\u00F3d"},
    {"JIS2_pow_t", "JIS2_pow_t", 6, "Pow", "Ty\u0142"},
    {"JIS2_pow_d", "JIS2_pow_d", 6, "Pow", "Dwukier."},
    {"JIS2_lzs", "JIS2_lzs", 6, "Lz", "\u015Aredni"},
    {"JIS2_lzm", "JIS2_lzm", 6, "Lz", "Maks."},
    {"JIS2_blad_poz_p", "JIS2_blad_poz_p", 6, "Poz", "Prz\u00F3d"},
    {"JIS2_blad_poz_t", "JIS2_blad_poz_t", 6, "Poz", "Ty\u0142"},
    {"JIS2_blad_poz_sr", "JIS2_blad_poz_sr", 6, "Poz", "\u015Aredni"},
    {"ASME_dok_p", "ASME_dok_p", 7, "Dok", "Prz\u00F3d"},
    {"ASME_dok_t", "ASME_dok_t", 7, "Dok", "Ty\u0142"},
    {"ASME_dok_d", "ASME_dok_d", 7, "Dok", "Dwukier."},
    {"ASME_pow_p", "ASME_pow_p", 7, "Pow", "Prz\u00F3d"},
    {"ASME_pow_t", "ASME_pow_t", 7, "Pow", "Ty\u0142"},
    {"ASME_pow_d", "ASME_pow_d", 7, "Pow", "Dwukier."},
    {"ASME_lzs", "ASME_lzs", 7, "Lz", "\u015Aredni"},
    {"ASME_lzm", "ASME_lzm", 7, "Lz", "Maks."},
    {"ASME_blad_poz_p", "ASME_blad_poz_p", 7, "Poz", "Prz\u00F3d"},
    {"ASME_blad_poz_t", "ASME_blad_poz_t", 7, "Poz", "Ty\u0142"},
    {"ASME_blad_poz_sr", "ASME_blad_poz_sr", 7, "Poz", "\u015Aredni"},
    {"GB_dok_p", "GB_dok_p", 8, "Dok", "Prz\u00F3d"},
    {"GB_dok_t", "GB_dok_t", 8, "Dok", "Ty\u0142"},
    {"GB_dok_d", "GB_dok_d", 8, "Dok", "Dwukier."},
    {"GB_pow_p", "GB_pow_p", 8, "Pow", "Prz\u00F3d"},
    {"GB_pow_t", "GB_pow_t", 8, "Pow", "Ty\u0142"},
    {"GB_pow_d", "GB_pow_d", 8, "Pow", "Dwukier."},
    {"GB_lzs", "GB_lzs", 8, "Lz", "\u015Aredni"},
    {"GB_lzm", "GB_lzm", 8, "Lz", "Maks."},
    {"GB_blad_poz_p", "GB_blad_poz_p", 8, "Poz", "Prz\u00F3d"},
    {"GB_blad_poz_t", "GB_blad_poz_t", 8, "Poz", "Ty\u0142"},
    {"GB_blad_poz_sr", "GB_blad_poz_sr", 8, "Poz", "\u015Aredni"},
};
// Stops the build when a row is added or lost unnoticed. The row order is also the column order of
// a newly created table, after the machine name and the notes.
static_assert(std::size(kValueFieldTable) == 78);

// The position is the tab number used in the value fields above: 5 there means JIS 1980, 8 means
// GB. Moving a tab means renumbering those rows and checking MachineGroupCaption, which tests the
// numbers too.
constexpr TMachineTab kTabs[] = {{"NMTBA", "Nmtba"},      {"ISO", "Iso"},   {"VDI", "Vdi"},
                                 {"BSI", "Bsi"},          {"PN", "Pn"},     {"JIS 1980", "Jis1980"},
                                 {"JIS 1999", "Jis1999"}, {"ASME", "Asme"}, {"GB", "Gb"}};

// Component names drop the sign of these fields.
struct TSignedName {
    const char* component;
    const char* field;
};
// A component name cannot contain + or -, so these three columns need a translation. Bsi_ru and
// Bsi_ru2 show why dropping the sign is not enough: both columns would end up with the same name.
constexpr TSignedName kSignedNames[] = {{"Vdi_psu", "Vdi_ps+u"}, {"Bsi_ru", "Bsi_ru+"}, {"Bsi_ru2", "Bsi_ru-"}};

}  // namespace

// Built on the first call and shared afterwards, so the reference returned stays valid. Table
// creation and the component name lookup both use this list.
const std::vector<TFieldDef>& MachineTableFields() {
    static const std::vector<TFieldDef> fields = [] {
        std::vector<TFieldDef> f;
        f.push_back({kMachineNameField, TFieldType::ftString, kMachineNameSize, true});
        f.push_back({"Notes", TFieldType::ftMemo, 0, false});
        for (const TMachineValueField& v : kValueFieldTable) f.push_back({v.Field, TFieldType::ftFloat, 0, false});
        return f;
    }();
    return fields;
}

std::span<const TMachineValueField> MachineValueFields() { return kValueFieldTable; }

std::span<const TMachineTab> MachineTabs() { return kTabs; }

std::string MachineGroupCaption(int tab, std::string_view group) {
    if (group == "Dok") return "Dok\u0142adno\u015B\u0107";
    if (group == "Pow") return "Powtarzalno\u015B\u0107";
    if (group == "Poz") return "B\u0142\u0105d pozyc.";
    // Reached by every group other than the three above. Tabs 1, 6, 7 and 8 take the ISO wording,
    // tabs 0 and 2 to 5 the other.
    const bool isoLike = tab == 1 || tab >= 6;
    return isoLike ? "B\u0142\u0105d powrotu" : "Luz zwrotny";
}

// Splits a name into prefix, optional axis letter, the word Table and the field.
// "DaneMaszynaXTableVdi_psu" loses the prefix, X gives index 1, Table is removed, and Vdi_psu
// translates to "Vdi_ps+u". The two results are written only when the whole name matches; on false
// they keep what the caller had in them.
bool MachineFieldFromComponentName(std::string_view componentName, int& tableIndex, std::string& fieldName) {
    constexpr std::string_view kPrefix = "DaneMaszyna";
    constexpr std::string_view kTable = "Table";
    if (componentName.substr(0, kPrefix.size()) != kPrefix) return false;
    std::string_view rest = componentName.substr(kPrefix.size());
    int index = 0;
    // No letter means table 0, so "DaneMaszynaTableNotes" is the notes column of the first table.
    if (!rest.empty() && (rest[0] == 'X' || rest[0] == 'Y')) {
        index = rest[0] == 'X' ? 1 : 2;
        rest.remove_prefix(1);
    }
    if (rest.substr(0, kTable.size()) != kTable) return false;
    rest.remove_prefix(kTable.size());
    for (const TSignedName& s : kSignedNames)
        if (rest == s.component) {
            tableIndex = index;
            fieldName = s.field;
            return true;
        }
    // Columns with a sign are skipped here: they answer only to their component names in the list
    // above.
    for (const TFieldDef& f : MachineTableFields())
        if (rest == f.Name && f.Name.find_first_of("+-") == std::string::npos) {
            tableIndex = index;
            fieldName = f.Name;
            return true;
        }
    return false;
}

// The user's database lies in the writable folder; the program folder supplies both the Paradox
// tables and the starting copy. Where the two folders are the same, both names agree and the
// starting copy drops out.
TDaneMaszynaDataModule::TDaneMaszynaDataModule(const TProgramPaths& paths)
    : TDaneMaszynaDataModule(paths.WritablePath(kMachineDatabaseFile), paths.ProgramFolder(),
                             paths.ProgramFolder() + kMachineDatabaseFile) {}

// A starting copy that is the database itself is stored as empty, which the other methods read as
// having none. The comparison uses the member, since the parameter has been moved from by then;
// databaseFile_ must therefore be declared before startingCopy_.
TDaneMaszynaDataModule::TDaneMaszynaDataModule(std::string databaseFile, std::string importFolder,
                                               std::string startingCopy)
    : databaseFile_(std::move(databaseFile)),
      importFolder_(std::move(importFolder)),
      startingCopy_(startingCopy == databaseFile_ ? std::string() : std::move(startingCopy)) {
    for (const char* name : kMachineTableNames) tables_.push_back(std::make_unique<TTable>(db_, name));
    // The letters run one behind the axes of the dialog: table 1 is called X here but holds the Y
    // axis there, and table 2, called Y, holds Z.
    constexpr const char* kSourceNames[3] = {"DaneMaszynaDataSource", "DaneMaszynaXDataSource",
                                             "DaneMaszynaYDataSource"};
    for (size_t i = 0; i < tables_.size(); ++i) {
        auto source = std::make_unique<TDataSource>(nullptr);
        source->SetName(kSourceNames[i]);
        // Typing in a bound control does not start an edit by itself; the edit has to be asked
        // for.
        source->SetAutoEdit(false);
        source->SetDataSet(tables_[i].get());
        sources_.push_back(std::move(source));
    }
    WireTables();
}

// The sources point at the tables, so they go first, while the tables still exist.
TDaneMaszynaDataModule::~TDaneMaszynaDataModule() {
    Close();
    sources_.clear();
}

// Not a plain query: the first call after OpenOnFirstUse opens the database and runs its callback.
bool TDaneMaszynaDataModule::Active() {
    EnsureOpen();
    return tables_[0]->Active();
}

// Only notes the wish. A direct Open or a Close before the first use withdraws it, because Close
// clears the pending mark, and the callback is then not run.
void TDaneMaszynaDataModule::OpenOnFirstUse(std::function<void(bool opened)> opened) {
    opened_ = std::move(opened);
    openPending_ = true;
}

std::string TDaneMaszynaDataModule::DamagedFileKeptAs() const {
    // The damaged file keeps its bytes under a free name beside it.
    const std::string damaged = usedFile_.empty() ? databaseFile_ : usedFile_;
    // The first free name of file.damaged, file.damaged-2, file.damaged-3 and so on up to 999.
    // When all are taken the result is empty, and StartFresh takes that as a refusal.
    for (int n = 1; n < 1000; ++n) {
        const std::string name = damaged + ".damaged" + (n > 1 ? "-" + std::to_string(n) : std::string());
        if (!FileExists(name)) return name;
    }
    return {};
}

// Looks at the disk without opening anything, and counts the starting copy because Open would use
// it.
bool TDaneMaszynaDataModule::DatabasePresent() const {
    return FileExists(databaseFile_) || (!startingCopy_.empty() && FileExists(startingCopy_));
}

// Returns the name the damaged file was kept under, or an empty text when no fresh database could
// be opened.
std::string TDaneMaszynaDataModule::StartFresh() {
    // Closed before the rename, since Windows does not rename a file that is held open in the
    // usual way.
    Close();
    openPending_ = false;
    // The file the last Open really tried, which may be the starting copy; before any Open it is
    // the configured one.
    const std::string damaged = usedFile_.empty() ? databaseFile_ : usedFile_;
    const std::string kept = DamagedFileKeptAs();
    // A file that is not there needs no rename. One that cannot be renamed ends the attempt, so
    // the damaged data is not overwritten.
    if (kept.empty() || (FileExists(damaged) && std::rename(damaged.c_str(), kept.c_str()) != 0)) return {};
    if (Open()) return kept;
    // The fresh one could not be opened either: the old file goes back.
    Close();
    // Whatever the failed attempt left under the old name is removed first, because a rename onto
    // an existing file fails on Windows.
    std::remove(damaged.c_str());
    std::rename(kept.c_str(), damaged.c_str());
    return {};
}

// Tries the pending open once. A failure is kept in lastError_ and passed to the callback as
// false; later calls do not try again, they only report that the tables are closed.
bool TDaneMaszynaDataModule::EnsureOpen() {
    if (openPending_) {
        // Cleared first: what `opened` does with the tables finds them open.
        openPending_ = false;
        bool ok = false;
        try {
            ok = Open();
        } catch (const std::exception& e) {
            lastError_ = e.what();
        }
        if (opened_) opened_(ok);
    }
    return tables_[0]->Active();
}

bool TDaneMaszynaDataModule::OlderTablesPresent() const {
    const std::string folder = IncludeTrailingPathDelimiter(importFolder_);
    for (const char* file : kMachineParadoxFiles)
        if (FileExists(folder + file)) return true;
    return false;
}

// Starts from a closed module with its counters reset, and returns whether the tables are open. A
// failed import still returns true: the tables work without the old records, and the failure is
// reported through OnImportFailed.
bool TDaneMaszynaDataModule::Open() {
    Close();
    lastError_.clear();
    importedRecords_ = 0;
    skippedDuplicates_ = 0;
    // An installation in a folder the program cannot write keeps its
    // machines beside the program, as it keeps its qmx.ini: the user's
    // database starts as a copy of them, and is read where it is while no
    // copy can be made (never a new empty one in its place).
    std::string file = databaseFile_;
    usedFile_ = file;
    // The copy is made only while the user has no database yet, so a later start does not
    // overwrite the user's changes.
    if (!startingCopy_.empty() && !FileExists(databaseFile_) && FileExists(startingCopy_)) {
        try {
            // Written atomically: a broken copy must not pass for the user's database at the next
            // start, when its mere existence would stop a new copy.
            WriteFileBytesAtomic(databaseFile_, ReadFileBytes(startingCopy_));
        } catch (const std::exception& e) {
            Log("machine tables: no copy of " + startingCopy_ + " in " + databaseFile_ + " (" + e.what() +
                "); read where they are");
            file = startingCopy_;
            usedFile_ = file;
        }
    }
    try {
        db_.Open(file);
        // A damaged file is found now, not by a later read that would fail
        // with the dialog open; machines are never written into it.
        if (const std::string fault = db_.FirstFault(); !fault.empty())
            throw EDatabaseError("The database file is damaged (" + fault + ")");
        // One transaction for all three, so a failure does not leave a database with only some of
        // its tables.
        db_.StartTransaction();
        for (const char* name : kMachineTableNames)
            if (!db_.TableExists(name)) db_.CreateTable(name, MachineTableFields());
        db_.Commit();
        // After the commit, so that an index refused because of duplicate names does not undo the
        // new tables.
        CreateUniqueIndexes();
        for (auto& t : tables_) t->Open();
    } catch (const std::exception& e) {
        lastError_ = e.what();
        db_.Rollback();
        Close();
        return false;
    }

    // Take over the Paradox tables once: only into an empty database that
    // never imported them (machines the operator deleted stay deleted).
    if (tables_[0]->IsEmpty() && db_.GetMeta(kImportDoneKey).empty()) {
        const std::string folder = IncludeTrailingPathDelimiter(importFolder_);
        // One file is enough to start the import; missing ones are skipped in the loop. With none
        // present the done mark is not set, so tables put there later are still taken over while
        // the database is empty.
        bool found = false;
        for (const char* file : kMachineParadoxFiles) found = found || FileExists(folder + file);
        if (found) {
            std::optional<TImportFailure> failure;
            try {
                db_.StartTransaction();
                const TParadoxLibrary paradox(ParadoxLibraryFile);
                int count = 0;
                int skipped = 0;
                for (size_t i = 0; i < tables_.size(); ++i) {
                    const std::string file = folder + kMachineParadoxFiles[i];
                    if (!FileExists(file)) continue;
                    int dup = 0;
                    count += paradox.ImportTable(file, *tables_[i], &dup);
                    if (dup > 0)
                        Log(std::string(kMachineParadoxFiles[i]) + ": " + std::to_string(dup) +
                            " record(s) skipped, their machine name was taken by an earlier record");
                    skipped += dup;
                }
                // In the same transaction as the records: either both are stored or neither, so a
                // broken import is not taken for a finished one.
                db_.SetMeta(kImportDoneKey, "1");
                db_.Commit();
                // Set only after the commit, so after a failed import both counts still read 0.
                importedRecords_ = count;
                skippedDuplicates_ = skipped;
            } catch (const EParadoxLibraryMissing& e) {
                lastError_ = e.what();
                failure = TImportFailure::LibraryMissing;
                db_.Rollback();
            } catch (const std::exception& e) {
                // Nothing half-imported stays; the next start tries again.
                lastError_ = e.what();
                failure = TImportFailure::Unreadable;
                db_.Rollback();
            }
            for (auto& t : tables_) {  // re-read what the file now holds
                t->Close();
                t->Open();
            }
            // Reported last, after the rollback and the reopening, so the handler finds the tables
            // open.
            if (failure && OnImportFailed) OnImportFailed(*failure, lastError_);
        }
    }
    return true;
}

// Lets the database itself refuse a second record of the same name. Each table is handled alone,
// so duplicates in one do not cost the others their index. An index that already exists is left as
// it is.
void TDaneMaszynaDataModule::CreateUniqueIndexes() {
    for (size_t i = 0; i < tables_.size(); ++i) {
        const std::string table = kMachineTableNames[i];
        try {
            db_.ExecSQL("CREATE UNIQUE INDEX IF NOT EXISTS " + QuoteIdentifier(table + "_machine_name") + " ON " +
                        QuoteIdentifier(table) + " (" + QuoteIdentifier(kMachineNameField) + ")");
            uniqueIndex_[i] = true;
        } catch (const EDatabaseError&) {
            // Records stored before the index hold a name twice: the table
            // goes on without it (Post still checks) and the log names them.
            uniqueIndex_[i] = false;
            TQuery q(db_);
            // Grouping by name and keeping groups of more than one record gives each repeated name
            // once. If this query fails too, the message is still logged, with the names read so
            // far.
            q.SetSQL("SELECT " + QuoteIdentifier(kMachineNameField) + " FROM " + QuoteIdentifier(table) + " GROUP BY " +
                     QuoteIdentifier(kMachineNameField) + " HAVING COUNT(*) > 1");
            std::string names;
            try {
                q.Open();
                for (q.First(); !q.Eof(); q.Next())
                    names += (names.empty() ? "\"" : ", \"") + q.Fields(0).AsString() + "\"";
            } catch (const std::exception&) {}
            Log("Table " + table + " holds machine names more than once (" + names +
                "); it is kept without its unique index");
        }
    }
}

// The before hooks may open a transaction and the after hooks close it. A post or delete that
// fails in between arrives at OnUpdateFailed, which rolls the side changes back. The hooks are the
// same for the three tables, but only table 0 starts a cascade.
void TDaneMaszynaDataModule::WireTables() {
    for (int i = 0; i < static_cast<int>(tables_.size()); ++i) {
        TTable& t = *tables_[static_cast<size_t>(i)];
        t.BeforePost = [this, i](TDataSet&) { BeforePost(i); };
        t.AfterPost = [this](TDataSet&) { Finish(true); };
        t.BeforeDelete = [this, i](TDataSet&) { BeforeDelete(i); };
        t.AfterDelete = [this](TDataSet&) { Finish(true); };
        t.OnUpdateFailed = [this](TDataSet&) { Finish(false); };
    }
}

// Reads the name from the database, not from the field: during an edit the field already holds the
// new name, while the side records are still found by the old one. Empty for a record not yet
// stored or an empty table.
std::string TDaneMaszynaDataModule::StoredName(int table) {
    TTable& t = Table(table);
    if (t.State() == TDataSetState::dsInsert || t.IsEmpty()) return {};
    TQuery q(db_);
    q.SetSQL("SELECT " + QuoteIdentifier(kMachineNameField) + " FROM " + QuoteIdentifier(kMachineTableNames[table]) +
             " WHERE rowid = :Id");
    q.ParamByName("Id").SetAsInteger(t.GetBookmark().Id);
    q.Open();
    return q.IsEmpty() ? std::string() : q.Fields(0).AsString();
}

// Refuses a name already used, then carries a rename of table 0 to the side tables. For a change
// from A to B, it checks that B is free in all three tables, then updates the side records named A
// to B; the post itself stores B in table 0.
void TDaneMaszynaDataModule::BeforePost(int table) {
    TTable& t = Table(table);
    const std::string name = t.FieldByName(kMachineNameField).AsString();
    // The record must not count as its own duplicate when saved under an unchanged name. A new
    // record has no row yet, and -1 leaves no stored row out.
    const int64_t self = t.State() == TDataSetState::dsInsert ? -1 : t.GetBookmark().Id;
    auto taken = [&](int index, int64_t except) {
        TQuery q(db_);
        q.SetSQL("SELECT COUNT(*) FROM " + QuoteIdentifier(kMachineTableNames[index]) + " WHERE " +
                 QuoteIdentifier(kMachineNameField) + " = :Name AND rowid <> :Id");
        q.ParamByName("Name").SetAsString(name);
        q.ParamByName("Id").SetAsInteger(except);
        q.Open();
        return q.Fields(0).AsInteger() > 0;
    };
    auto refuse = [&] {
        throw EDatabaseError(DuplicateNameMessage ? DuplicateNameMessage(name)
                                                  : "The machine name \"" + name + "\" is already in the table");
    };
    // Checked here even where the unique index exists, so the operator gets the message with the
    // name and a table without its index is covered too.
    if (taken(table, self)) refuse();
    if (table != 0) return;

    const std::string old = StoredName(0);
    // A new record or an unchanged name has no side records to rename.
    if (old.empty() || old == name) return;
    // A rename reaches the side records; none may hold the new name already.
    for (int side = 1; side <= 2; ++side)
        if (taken(side, -1)) refuse();
    // Only a transaction started here is ended by Finish. One already running belongs to its
    // caller, who decides on the commit.
    if (!db_.InTransaction()) {
        db_.StartTransaction();
        ownTransaction_ = true;
    }
    try {
        for (int side = 1; side <= 2; ++side) {
            db_.ExecSQL("UPDATE " + QuoteIdentifier(kMachineTableNames[side]) + " SET " +
                            QuoteIdentifier(kMachineNameField) + " = ? WHERE " + QuoteIdentifier(kMachineNameField) +
                            " = ?",
                        {name, old});
            // A side record being edited keeps its values and takes the new name.
            TTable& st = Table(side);
            // The update above reaches only the stored row. Without this, posting the open edit
            // would write the old name back and cut the record off from its machine.
            if (st.State() != TDataSetState::dsBrowse) {
                TField& f = st.FieldByName(kMachineNameField);
                if (f.AsString() == old) f.SetAsString(name);
            }
        }
    } catch (...) {
        // The side records return to the old name before the error goes on to the caller.
        Finish(false);
        throw;
    }
}

// Deleting a machine in table 0 removes its records in both side tables. Deleting a side record
// touches nothing else, so the machine stays without data for that axis.
void TDaneMaszynaDataModule::BeforeDelete(int table) {
    if (table != 0) return;
    const std::string name = StoredName(0);
    if (name.empty()) return;
    if (!db_.InTransaction()) {
        db_.StartTransaction();
        ownTransaction_ = true;
    }
    try {
        for (int side = 1; side <= 2; ++side) {
            TTable& st = Table(side);
            // An edit open on a record about to disappear is dropped first, so it cannot be posted
            // afterwards.
            if (st.State() != TDataSetState::dsBrowse && st.FieldByName(kMachineNameField).AsString() == name)
                st.Cancel();
            db_.ExecSQL("DELETE FROM " + QuoteIdentifier(kMachineTableNames[side]) + " WHERE " +
                            QuoteIdentifier(kMachineNameField) + " = ?",
                        {name});
        }
    } catch (...) {
        Finish(false);
        throw;
    }
}

// Ends the transaction a hook started and does nothing when there is none, so it can follow every
// post and delete of the three tables.
void TDaneMaszynaDataModule::Finish(bool commit) {
    if (!ownTransaction_) return;
    ownTransaction_ = false;
    if (commit) {
        db_.Commit();
        // The side tables show what the cascade left.
        for (int side = 1; side <= 2; ++side) {
            TTable& st = Table(side);
            // A side table in the middle of an edit is not refreshed, which keeps the operator's
            // unsaved values.
            if (st.Active() && st.State() == TDataSetState::dsBrowse) st.Refresh();
        }
    } else {
        db_.Rollback();
    }
}

// Puts a side table on the machine of table 0. False means that the machine has no record there;
// with a closed table, no machine or a new unsaved one there is nothing to follow, and the answer
// is true.
bool TDaneMaszynaDataModule::SideFollows(int side) {
    TTable& first = Table(0);
    TTable& st = Table(side);
    if (!first.Active() || !st.Active() || first.IsEmpty() || first.State() == TDataSetState::dsInsert) return true;
    const std::string name = first.FieldByName(kMachineNameField).AsString();
    // A table already on the machine is not moved, so an edit open on that record is left
    // undisturbed.
    if (!st.IsEmpty() && st.FieldByName(kMachineNameField).AsString() == name) return true;
    return LocateMachine(st, name);
}

// The post runs BeforePost, so a name already in the table is refused with an error. The
// unfinished record is then cancelled, which leaves no half-made insert in the table, and the
// caller gets the error.
void TDaneMaszynaDataModule::AddMachine(int table, const std::string& machineName) {
    TTable& t = Table(table);
    t.Append();
    try {
        t.FieldByName(kMachineNameField).SetAsString(machineName);
        t.Post();
    } catch (...) {
        t.Cancel();
        throw;
    }
}

void TDaneMaszynaDataModule::Close() {
    // A module closed on purpose is not opened again by the next EnsureOpen.
    openPending_ = false;
    for (auto& t : tables_) t->Close();
    db_.Close();
}

bool TDaneMaszynaDataModule::LocateMachine(TTable& table, const std::string& machineName) {
    return table.Locate(kMachineNameField, machineName);
}

// An unknown name raises an error instead of returning nothing, so the reference is always to a
// real field.
TField& TDaneMaszynaDataModule::FieldByComponentName(std::string_view componentName) {
    int index = 0;
    std::string field;
    if (!MachineFieldFromComponentName(componentName, index, field))
        throw EDatabaseError("Field '" + std::string(componentName) + "' not found");
    return Table(index).FieldByName(field);
}

// Walks the table itself and leaves it at its end: a caller that needs the current record must
// locate it again.
std::vector<std::string> TDaneMaszynaDataModule::MachineNames(TTable& table) {
    std::vector<std::string> names;
    for (table.First(); !table.Eof(); table.Next()) names.push_back(table.FieldByName(kMachineNameField).AsString());
    return names;
}

}  // namespace qmx
