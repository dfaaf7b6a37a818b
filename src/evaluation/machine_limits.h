// The permissible errors of the machines, as the evaluation sees them: three
// tables (measured, second, third axis) each with a current record.
#pragma once

#include <string>

namespace qmx {

class IMachineLimits {
public:
    virtual ~IMachineLimits() = default;
    // Moves the table (0 measured, 1 second, 2 third axis) to the machine of
    // exactly that name (case-sensitive); without a match the current record
    // stays and the result is false.
    virtual bool LocateMachine(int table, const std::string& machineName) = 0;
    // A permissible value in µm of the table's current record by field name
    // (e.g. "Vdi_ps+u"); an empty field, an empty or closed table or an
    // unknown field read 0.
    virtual double Limit(int table, const std::string& fieldName) = 0;
};

}  // namespace qmx
