// The permissible errors the evaluation reads, taken from the machine-data
// tables: one table per axis, looked up by machine name.
#pragma once

#include <string>

#include "evaluation/machine_limits.h"

namespace qmx {

class TDaneMaszynaDataModule;

class TMachineTablesLimits : public IMachineLimits {
public:
    explicit TMachineTablesLimits(TDaneMaszynaDataModule& tables) : tables_(tables) {}

    // The name is bound as a parameter; a closed table or a database error
    // finds nothing and keeps the record.
    bool LocateMachine(int table, const std::string& machineName) override;
    double Limit(int table, const std::string& fieldName) override;

private:
    TDaneMaszynaDataModule& tables_;
};

}  // namespace qmx
