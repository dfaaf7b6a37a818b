// The legend's own records: the texts of the rows it lays out.
#pragma once

#include <string>

namespace qmx {

// The two text columns of one row.
struct TLegendItemText {
    std::string Columns[2];
};

}  // namespace qmx
