// Profile file that can also list all key names of one section at once.
#pragma once

#include <string_view>

#include "platform/components/inifiles.h"

namespace qmx {

class TStrings;

class TIniFileEx : public TIniFile {
public:
    using TIniFile::TIniFile;

    // Clears keys and fills it with the key names of the section in file
    // order; a missing or empty section leaves it empty. There is no limit on
    // the total length of the names.
    void ReadSectionKeys(std::string_view section, TStrings& keys) const;
};

}  // namespace qmx
