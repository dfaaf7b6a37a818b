// Arbitrary bytes as a chart file turned into object text, read from a
// position picked by the first byte. The conversion either succeeds or
// raises the format error (nothing written) or the reader's error; object
// text is copied exactly from the position to the end, and a binary stream
// gives text that begins with an object (after a UTF-8 mark when names
// are no ASCII).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "charts/editor/export/chart_file.h"
#include "charts/engine/series.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qmx;
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t pos = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
    TMemoryStream source(bytes);
    source.SetPosition(static_cast<int64_t>(pos));
    const bool chart = IsChartStream(source);
    const bool binary = IsBinaryChartStream(source);
    if (source.GetPosition() != static_cast<int64_t>(pos)) std::abort();  // the tests keep the position
    if (binary && !chart) std::abort();
    TMemoryStream out;
    try {
        ChartStreamToText(source, out);
    } catch (const ChartException&) {
        if (chart || out.GetSize() != 0) std::abort();
        return 0;
    } catch (const EReadError&) {
        if (!binary) std::abort();  // only the binary reader may find damage
        return 0;
    } catch (...) {
        std::abort();
    }
    if (!chart) std::abort();
    std::string text = out.DataString();
    if (!binary) {
        if (text != std::string_view(bytes).substr(pos)) std::abort();
    } else {
        // Names that are no ASCII make the converter mark its text as UTF-8.
        if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
        if (!text.starts_with("object ") && !text.starts_with("inherited ") && !text.starts_with("inline "))
            std::abort();
    }
    return 0;
}
