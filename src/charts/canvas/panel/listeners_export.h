// The list of companions that hear a panel's events, and the base of the
// exporters of series data as text.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/object.h"

namespace qmx {

class IClipboard;
class TCustomPlotPanel;
class TStream;

// An event a panel broadcasts; Sender is the panel.
class TPlotEvent {
public:
    explicit TPlotEvent(TCustomPlotPanel* sender) : Sender(sender) {}
    virtual ~TPlotEvent() = default;
    TCustomPlotPanel* Sender;
};

class IPanelEventListener {
public:
    virtual ~IPanelEventListener() = default;
    virtual void PlotEvent(const TPlotEvent& event) = 0;
};

// Registration order; each listener at most once; the list neither owns nor
// keeps its listeners alive (a listener removes itself before it goes).
class TPlotEventListeners {
public:
    // The listener's index (appended when new).
    int AddListener(IPanelEventListener* listener);
    IPanelEventListener* GetListener(int index) const;  // EListError out of range
    // The index it had, or -1 when it was not listed.
    int RemoveListener(IPanelEventListener* listener);
    int Count() const { return static_cast<int>(items_.size()); }
    int IndexOf(const IPanelEventListener* listener) const;

private:
    std::vector<IPanelEventListener*> items_;
};

// Base of the exporters: how the text reaches the clipboard, a stream or a
// file. Files and streams get UTF-16LE text after the byte-order mark FF FE.
class TPlotExportData : public TPersistent {
    QMX_DECLARE_CLASS(TPlotExportData)
public:
    // The whole export as UTF-8 text (empty here).
    virtual std::string ExportText();
    virtual void CopyToClipboard(IClipboard& clipboard);
    virtual void SaveToStream(TStream& stream);
    // SaveToStream into memory, then the file replaced through a temporary
    // one; on any failure the error passes on and an existing file stays as
    // it was. EFCreateError when it cannot be made.
    virtual void SaveToFile(const std::string& fileName);
};

}  // namespace qmx
