// Page files from arbitrary bytes: loading checks the header and the record
// chain, then every page is read (in order, then backwards) and searched;
// damage must end in the engine's error or a stream error, never a crash,
// a hang or a read outside the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/graphics/metafile.h"
#include "platform/rtl/streams.h"
#include "reports/engine/rp_pages.h"
#include "reports/engine/rp_pagesearch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file = "/tmp/fuzz_page_file_" + std::to_string(::getpid()) + ".brp";
    {
        qmx::TFileStream out(file, qmx::TFileMode::fmCreate);
        out.WriteBuffer(data, size);
    }
    qmx::TRpPageList list;
    try {
        list.LoadFromFile(file);
    } catch (const qmx::ERpError&) {
        return 0;
    } catch (const qmx::EStreamError&) {
        return 0;
    }
    const int32_t count = list.PageCount();
    if (count < 0) __builtin_trap();
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t i = 1; i <= count; ++i) {
            const int32_t n = pass == 0 ? i : count + 1 - i;
            try {
                auto page = list.GetPage(n);
                if (!page) __builtin_trap();
                qmx::PageContainsText("Total", *page, false);
            } catch (const qmx::ERpError&) {
            } catch (const qmx::EStreamError&) {}
        }
    }
    if (list.GetPage(count + 1)) __builtin_trap();
    return 0;
}
