// XML report documents from outside: any input loads or is refused; a loaded
// one draws every page (pictures decoded, LZW included), searches and
// answers the mouse without raising, and never asks for a page bitmap past
// the platform's limit.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/recording_canvas.h"
#include "reports/engine/preview/rp_xml_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qmx;
    if (size > (1 << 16)) return 0;
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    TRpXMLPageDocument doc;
    if (!doc.LoadFromString(xml)) {
        if (doc.PageCount() != 0) __builtin_trap();
        return 0;
    }
    doc.SetZoom(size % 2 ? 1e9 : 37.5);
    const TSize s = doc.PageSizePixels();
    if (int64_t{s.cx} * s.cy > kMaxBitmapPixels) __builtin_trap();
    doc.SetZoom(25);
    doc.SearchText = "a";
    int events = 0;
    doc.OnPrevXEvent = [&](const TRpXEventArgs&) { ++events; };
    for (int page = 1; page <= doc.PageCount() && page <= 8; ++page) {
        TRecordingCanvas canvas(200, 280);
        doc.DrawPage(page, canvas);
        doc.DrawThumbnail(page, canvas, {0, 0, 60, 80});
        for (int i = 0; i < 4; ++i) {
            doc.MouseMove(i * 30, i * 40);
            doc.Click(i * 30, i * 40);
        }
    }
    doc.Search("A", true);
    return 0;
}
