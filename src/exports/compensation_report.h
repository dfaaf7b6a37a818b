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
    // preview true shows the preview, false prints.
    virtual void PrintCompensationTableReport(const std::vector<std::string>& lines, bool preview) = 0;
};

}  // namespace qmx
