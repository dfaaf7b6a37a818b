// Plain metafiles (WMF): conversion to and from the enhanced form.
#include "platform/metafile.h"

namespace qmx {

std::vector<uint8_t> WmfToEmf(const uint8_t*, size_t) { return {}; }
std::vector<uint8_t> EmfToWmf(const uint8_t*, size_t, int) { return {}; }

}  // namespace qmx
