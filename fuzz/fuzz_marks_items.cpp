// Arbitrary bytes read as a series marks' "Items". Reading either succeeds or
// raises the reader's error; what was read writes out, and those bytes read
// back into as many items and write out unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "charts/engine/series.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"

namespace qmx::fuzz {

std::string Write(const TSeriesMarks& marks) {
    TMemoryStream m;
    marks.WriteItems(m);
    return m.DataString();
}

}  // namespace qmx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qmx;
    using namespace qmx::fuzz;
    const TClassRegistry registry;
    TChartSeries s(nullptr);
    TMemoryStream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        s.Marks().ReadItems(in, registry);
    } catch (const EReadError&) {}
    s.ClearPoints();

    const std::string first = Write(s.Marks());
    TChartSeries again(nullptr);
    TMemoryStream m(first);
    try {
        again.Marks().ReadItems(m, registry);
    } catch (const EReadError&) {
        std::abort();  // what the marks wrote always reads
    }
    if (again.Marks().Items().Count() != s.Marks().Items().Count() || m.Remaining() != 0) std::abort();
    if (Write(again.Marks()) != first) std::abort();
    return 0;
}
