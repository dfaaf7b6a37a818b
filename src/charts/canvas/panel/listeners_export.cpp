/*
 * Keeps a panel's listeners as raw pointers in order of registration, and turns an exporter's text
 * into clipboard, stream or file output. Adding and removing both look the listener up by address
 * first, so a pointer is listed only once. The three output routes end at the virtual ExportText,
 * so an exporter that overrides it gets them all.
 */
#include "charts/canvas/panel.h"

#include <algorithm>

#include "platform/graphics/clipboard.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

int TPlotEventListeners::IndexOf(const IPanelEventListener* listener) const {
    const auto it = std::find(items_.begin(), items_.end(), listener);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TPlotEventListeners::AddListener(IPanelEventListener* listener) {
    const int index = IndexOf(listener);
    if (index >= 0) return index;
    items_.push_back(listener);
    return static_cast<int>(items_.size()) - 1;
}

IPanelEventListener* TPlotEventListeners::GetListener(int index) const {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<size_t>(index)];
}

int TPlotEventListeners::RemoveListener(IPanelEventListener* listener) {
    const int index = IndexOf(listener);
    // Later listeners move down by one, so an index kept from AddListener no longer fits after a
    // removal in front of it.
    if (index >= 0) items_.erase(items_.begin() + index);
    return index;
}

// clang-format off
QMX_BEGIN_CLASS(TPlotExportData, TPersistent)
QMX_END_CLASS()
// clang-format on

std::string TPlotExportData::ExportText() { return {}; }

void TPlotExportData::CopyToClipboard(IClipboard& clipboard) { clipboard.SetText(ExportText()); }

void TPlotExportData::SaveToStream(TStream& stream) {
    stream.WriteBytes("\xFF\xFE");
    stream.WriteBytes(Utf8ToUtf16LEBytes(ExportText()));
}

void TPlotExportData::SaveToFile(const std::string& fileName) {
    // The whole export in memory first: a failing exporter leaves the old
    // file as it was.
    TMemoryStream bytes;
    // This is a virtual call, so an override of SaveToStream also decides what the file holds.
    SaveToStream(bytes);
    bytes.SaveToFile(fileName);
}

}  // namespace qmx
