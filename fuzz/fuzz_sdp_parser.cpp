// Service records from arbitrary bytes: the parser and the service taken
// from each record must stay inside the block, and what they return must
// hold together.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "comm/comm_sdp.h"

namespace {

void Fail(int line) {
    std::fprintf(stderr, "fuzz_sdp_parser: check failed at line %d\n", line);
    std::abort();
}
#define Check(ok) ((ok) ? (void)0 : Fail(__LINE__))

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qmx::TCommSDPParser parser(data, size);
    size_t elementBytes = 0;
    for (const auto& record : parser.Records()) {
        for (const auto& attribute : record.Attributes())
            for (const auto& element : attribute.Elements()) {
                Check(element.Type() < 32);
                elementBytes += element.Size();
                (void)element.AsByte();
                (void)element.AsWord();
                (void)element.AsLong();
            }
        const qmx::TCommBluetoothService service = qmx::CommServiceFromRecord(record);
        Check(service.Handle == record.Handle());
        Check(service.Name.size() <= 3 * size + 3 && service.Description.size() <= 3 * size + 3);
    }
    // Every element's data is a copy of bytes inside the block.
    Check(elementBytes <= size);
    return 0;
}
