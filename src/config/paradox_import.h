// Import of the machine tables that earlier installations kept in Paradox files.
#pragma once

#include <string>

namespace qmx {

class TTable;

// Appends every record of the Paradox table file to the open target table,
// field by field where the names agree (other fields are skipped). Texts are
// converted from the file's code page; empty values stay NULL. A blob file
// of the same name with ".MB" next to it supplies long memo texts. Returns
// the number of records; EDatabaseError when the file cannot be read.
// Machine names are kept once: a record whose Machine_name an earlier
// record (or the target) holds is skipped and counted in *duplicates.
int ImportParadoxTable(const std::string& paradoxFile, TTable& target, int* duplicates = nullptr);

}  // namespace qmx
