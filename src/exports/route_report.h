// The route listing the route dialog previews and prints. The report forms
// implement it. Window thread only.
#pragma once

#include <string>
#include <vector>

namespace qmx {

class IRouteReport {
public:
    virtual ~IRouteReport() = default;
    // The program as the memo holds it; print false shows the preview.
    // False when the listing could not be made or printed (a refused
    // printer, a file not written).
    virtual bool PrintRouteReport(const std::vector<std::string>& lines, bool print) = 0;
};

}  // namespace qmx
