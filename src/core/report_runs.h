// Whether the positioning report charts show the measured runs, each way;
// the operator's choice in the report chart series dialog (the standards
// leave it alone). Per chart, main axis first.
#pragma once

#include <array>

namespace qmx {

struct TReportRunsShown {
    bool Forward = true;
    bool Backward = true;
    bool operator==(const TReportRunsShown&) const = default;
};

using TReportRunsFlags = std::array<TReportRunsShown, 3>;

}  // namespace qmx
