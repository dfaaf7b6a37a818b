// The report engine's one error class. Its texts are fixed English ones
// ("RpPrinter not ready", "Illegal call to NewPage"); a damaged page file
// raises it too.
#pragma once

#include "platform/rtl/sysutils.h"

namespace qmx {

class ERpError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace qmx
