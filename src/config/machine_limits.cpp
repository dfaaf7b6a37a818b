/*
 * Reads permissible errors from the machine tables in two steps: LocateMachine moves a table to
 * the machine's record, then Limit reads the record the table stands on. Limit does not check the
 * machine, so its values count only after a successful LocateMachine.
 */
#include "config/machine_limits.h"

#include <exception>

#include "config/machine_tables.h"

namespace qmx {

namespace {

TTable* OpenTable(TDaneMaszynaDataModule& tables, int index) {
    if (index < 0 || index > 2) return nullptr;
    TTable& table = tables.Table(index);
    return table.Active() ? &table : nullptr;
}

}  // namespace

bool TMachineTablesLimits::LocateMachine(int table, const std::string& machineName) {
    TTable* t = OpenTable(tables_, table);
    if (!t) return false;
    try {
        return TDaneMaszynaDataModule::LocateMachine(*t, machineName);
    } catch (const std::exception&) {
        return false;
    }
}

double TMachineTablesLimits::Limit(int table, const std::string& fieldName) {
    TTable* t = OpenTable(tables_, table);
    if (!t || t->IsEmpty()) return 0;
    TField* field = t->FindField(fieldName);
    // Only float columns are limits; the name and the notes read 0.
    if (!field || field->FieldName() == kMachineNameField || field->DataType() != TFieldType::ftFloat) return 0;
    return field->AsFloat();  // NULL reads 0
}

}  // namespace qmx
