// A temporary folder for the panel service tests, removed afterwards.
#pragma once

#include <filesystem>
#include <string>

#include "platform/rtl/files.h"

namespace qmx::test {

class TPanelTempDir {
public:
    std::string Path(const std::string& name) const { return folder_.Path() + name; }
    const std::string& Root() const { return folder_.Path(); }

private:
    TTempFolder folder_;
};

}  // namespace qmx::test
