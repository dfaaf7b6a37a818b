// Page-text search on arbitrary metafile bytes: the input is taken as a
// whole EMF image, and also as the records between a valid header and an
// end record, so the text records' counts and offsets are what varies.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/graphics/metafile.h"
#include "reports/engine/rp_pagesearch.h"

namespace {

void Search(const std::vector<uint8_t>& emf) {
    qmx::TMetafile m;
    try {
        m.SetBytes(emf.data(), emf.size());
    } catch (const qmx::EInvalidGraphic&) {
        return;
    }
    for (bool matchCase : {false, true}) {
        qmx::PageContainsText("Odchyłka", m, matchCase);
        qmx::PageContainsText("a", m, matchCase);
        if (qmx::PageContainsText("", m, matchCase)) __builtin_trap();
    }
}

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Search(std::vector<uint8_t>(data, data + size));
    std::vector<uint8_t> emf(88, 0);
    PutU32(emf, 0, 1);
    PutU32(emf, 4, 88);
    PutU32(emf, 32, 2000);
    PutU32(emf, 36, 2000);
    PutU32(emf, 40, 0x464D4520);
    PutU32(emf, 44, 0x10000);
    PutU32(emf, 72, 800);
    PutU32(emf, 76, 600);
    PutU32(emf, 80, 210);
    PutU32(emf, 84, 297);
    emf.insert(emf.end(), data, data + (size & ~size_t(3)));
    const size_t eof = emf.size();
    emf.resize(eof + 20, 0);
    PutU32(emf, eof, 14);
    PutU32(emf, eof + 4, 20);
    PutU32(emf, eof + 12, 16);
    PutU32(emf, eof + 16, 20);
    PutU32(emf, 48, static_cast<uint32_t>(emf.size()));
    Search(emf);
    return 0;
}
