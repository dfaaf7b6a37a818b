#include "config/machine_tables.h"

#include <iterator>

#include "config/paradox_import.h"
#include "platform/rtl/files.h"

namespace qmx {

namespace {

constexpr const char* kImportDoneKey = "machine_tables_imported";

// Value fields in table order.
constexpr const char* kValueFields[] = {
    "Ntba_dok_p", "Ntba_dok_t", "Ntba_dok_d", "Ntba_pow_p", "Ntba_pow_t", "Ntba_pow_d", "Ntba_lzs", "Ntba_lzm",
    "Iso_dok_p", "Iso_dok_t", "Iso_dok_d", "Iso_pow_p", "Iso_pow_t", "Iso_pow_d", "Iso_lzs", "Iso_lzm",
    "Vdi_dok_p", "Vdi_dok_t", "Vdi_pa", "Vdi_p", "Vdi_pow_p", "Vdi_pow_t", "Vdi_ps", "Vdi_ps+u", "Vdi_lzs", "Vdi_lzm",
    "Bsi_pow_p", "Bsi_pow_t", "Bsi_pow_d", "Bsi_d", "Bsi_ru+", "Bsi_ru-", "Bsi_rb", "Bsi_lzs", "Bsi_lzm",
    "Pn_mar", "Pn_rpmax", "Pn_nmax",
    "JIS_Aca", "JIS_ACR", "JIS_Rep", "JIS_LM",
    "Iso_blad_poz_p", "Iso_blad_poz_t", "Iso_blad_poz_sr",
    "JIS2_dok_p", "JIS2_dok_t", "JIS2_dok_d", "JIS2_pow_p", "JIS2_pow_t", "JIS2_pow_d", "JIS2_lzs", "JIS2_lzm",
    "JIS2_blad_poz_p", "JIS2_blad_poz_t", "JIS2_blad_poz_sr",
    "ASME_dok_p", "ASME_dok_t", "ASME_dok_d", "ASME_pow_p", "ASME_pow_t", "ASME_pow_d", "ASME_lzs", "ASME_lzm",
    "ASME_blad_poz_p", "ASME_blad_poz_t", "ASME_blad_poz_sr",
    "GB_dok_p", "GB_dok_t", "GB_dok_d", "GB_pow_p", "GB_pow_t", "GB_pow_d", "GB_lzs", "GB_lzm",
    "GB_blad_poz_p", "GB_blad_poz_t", "GB_blad_poz_sr",
};
static_assert(std::size(kValueFields) == 78);

// Component names drop the sign of these fields.
struct TSignedName {
    const char* component;
    const char* field;
};
constexpr TSignedName kSignedNames[] = {{"Vdi_psu", "Vdi_ps+u"}, {"Bsi_ru", "Bsi_ru+"}, {"Bsi_ru2", "Bsi_ru-"}};

}  // namespace

const std::vector<TFieldDef>& MachineTableFields() {
    static const std::vector<TFieldDef> fields = [] {
        std::vector<TFieldDef> f;
        f.push_back({kMachineNameField, TFieldType::ftString, kMachineNameSize, true});
        f.push_back({"Notes", TFieldType::ftMemo, 0, false});
        for (const char* name : kValueFields) f.push_back({name, TFieldType::ftFloat, 0, false});
        return f;
    }();
    return fields;
}

bool MachineFieldFromComponentName(std::string_view componentName, int& tableIndex, std::string& fieldName) {
    constexpr std::string_view kPrefix = "DaneMaszyna";
    constexpr std::string_view kTable = "Table";
    if (componentName.substr(0, kPrefix.size()) != kPrefix) return false;
    std::string_view rest = componentName.substr(kPrefix.size());
    int index = 0;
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
    for (const TFieldDef& f : MachineTableFields())
        if (rest == f.Name && f.Name.find_first_of("+-") == std::string::npos) {
            tableIndex = index;
            fieldName = f.Name;
            return true;
        }
    return false;
}

TDaneMaszynaDataModule::TDaneMaszynaDataModule(const TProgramPaths& paths)
    : TDaneMaszynaDataModule(paths.WritablePath(kMachineDatabaseFile), paths.ProgramFolder()) {}

TDaneMaszynaDataModule::TDaneMaszynaDataModule(std::string databaseFile, std::string importFolder)
    : databaseFile_(std::move(databaseFile)), importFolder_(std::move(importFolder)) {
    for (const char* name : kMachineTableNames) tables_.push_back(std::make_unique<TTable>(db_, name));
}

TDaneMaszynaDataModule::~TDaneMaszynaDataModule() { Close(); }

bool TDaneMaszynaDataModule::Active() const { return tables_[0]->Active(); }

bool TDaneMaszynaDataModule::Open() {
    Close();
    lastError_.clear();
    importedRecords_ = 0;
    try {
        db_.Open(databaseFile_);
        db_.StartTransaction();
        for (const char* name : kMachineTableNames)
            if (!db_.TableExists(name)) db_.CreateTable(name, MachineTableFields());
        db_.Commit();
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
        bool found = false;
        for (const char* file : kMachineParadoxFiles) found = found || FileExists(folder + file);
        if (found) {
            try {
                db_.StartTransaction();
                int count = 0;
                for (size_t i = 0; i < tables_.size(); ++i) {
                    const std::string file = folder + kMachineParadoxFiles[i];
                    if (FileExists(file)) count += ImportParadoxTable(file, *tables_[i]);
                }
                db_.SetMeta(kImportDoneKey, "1");
                db_.Commit();
                importedRecords_ = count;
            } catch (const std::exception& e) {
                // Nothing half-imported stays; the next start tries again.
                lastError_ = e.what();
                db_.Rollback();
            }
            for (auto& t : tables_) {  // re-read what the file now holds
                t->Close();
                t->Open();
            }
        }
    }
    return true;
}

void TDaneMaszynaDataModule::Close() {
    for (auto& t : tables_) t->Close();
    db_.Close();
}

bool TDaneMaszynaDataModule::LocateMachine(TTable& table, const std::string& machineName) {
    return table.Locate(kMachineNameField, machineName);
}

TField& TDaneMaszynaDataModule::FieldByComponentName(std::string_view componentName) {
    int index = 0;
    std::string field;
    if (!MachineFieldFromComponentName(componentName, index, field))
        throw EDatabaseError("Field '" + std::string(componentName) + "' not found");
    return Table(index).FieldByName(field);
}

std::vector<std::string> TDaneMaszynaDataModule::MachineNames(TTable& table) {
    std::vector<std::string> names;
    for (table.First(); !table.Eof(); table.Next()) names.push_back(table.FieldByName(kMachineNameField).AsString());
    return names;
}

}  // namespace qmx
