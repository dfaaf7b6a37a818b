// Import of the machine tables that earlier installations kept in Paradox files.
#pragma once

#include <memory>
#include <string>

#include "platform/data/dataset.h"

namespace qmx {

class TTable;

// The Paradox library's file as the dynamic loader finds it.
inline constexpr const char* kParadoxLibraryFile = "libpx.so.0";

// The Paradox library cannot be loaded (not installed) or lacks a function.
class EParadoxLibraryMissing : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The Paradox library, opened at run time and its functions resolved once:
// it pulls in a dozen further libraries (GSF, GIO, XML, …) that nothing else
// uses, and only the rare one-time import needs it.
class TParadoxLibrary {
public:
    // EParadoxLibraryMissing when the file does not load or lacks a function.
    explicit TParadoxLibrary(const std::string& fileName = kParadoxLibraryFile);
    ~TParadoxLibrary();
    TParadoxLibrary(const TParadoxLibrary&) = delete;
    TParadoxLibrary& operator=(const TParadoxLibrary&) = delete;

    // Appends every record of the Paradox table file to the open target table,
    // field by field where the names agree (other fields are skipped). Texts are
    // converted from the file's code page; empty values stay NULL. A blob file
    // of the same name with ".MB" next to it supplies long memo texts. Returns
    // the number of records; EDatabaseError when the file cannot be read.
    // Machine names are kept once: a record whose Machine_name an earlier
    // record (or the target) holds is skipped and counted in *duplicates.
    int ImportTable(const std::string& paradoxFile, TTable& target, int* duplicates = nullptr) const;

    // The resolved functions (known only to the source).
    struct TApi;

private:
    std::unique_ptr<TApi> api_;
};

}  // namespace qmx
