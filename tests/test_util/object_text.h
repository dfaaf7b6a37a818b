// What the stream writer writes of a component, as object text, for tests
// to read.
#pragma once

#include <string>

#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"

namespace qmx::test {

inline std::string ObjectTextOf(TComponent& c) {
    TMemoryStream m;
    WriteComponentToStream(c, m);
    std::string bin(static_cast<size_t>(m.GetSize()), '\0');
    m.SetPosition(0);
    m.Read(bin.data(), bin.size());
    return ObjectBinaryToText(bin);
}

}  // namespace qmx::test
