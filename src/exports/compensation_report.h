// The compensation-table report the dialog previews and prints. The report
// forms implement it. Window thread only.
#pragma once

#include <string>
#include <vector>

namespace qmx {

class ICompensationReport {
public:
    virtual ~ICompensationReport() = default;
    // The table's lines as the memo holds them (operator edits included);
    // preview true shows the preview, false prints. False when the table
    // could not be made or printed (a refused printer, a file not written).
    virtual bool PrintCompensationTableReport(const std::vector<std::string>& lines, bool preview) = 0;
};

}  // namespace qmx
