// What the XML report viewer window shows and does, without the window:
// the current page, paging by buttons, keys and the go-to entry, the zoom
// modes against the visible area, the status texts, the search result list
// and the mouse over the page. The window only forwards to it and shows its
// state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reports/engine/preview/rp_xml_document.h"

namespace qmx {

enum class TRpXZoomMode { Fit, Width, Hundred, Other };

class TRpXViewerModel {
public:
    // document outlives the model.
    explicit TRpXViewerModel(TRpXMLPageDocument& document) : doc_(document) {}

    TRpXMLPageDocument& Document() const { return doc_; }
    int CurrentPage() const { return page_; }
    void FirstPage() { page_ = 1; }
    void PreviousPage();
    void NextPage();
    void LastPage();
    // The entry of the "Select Page" box; not a number or out of range: page 1.
    void GotoPage(const std::string& entry);
    // Esc, Page Up/Down (with Ctrl first/last), Home, End; true when the key
    // was the viewer's. close is set for Esc.
    bool KeyDown(uint16_t key, bool ctrl, bool& close);

    // The zoom modes against the scroll box's client size; a resize repeats
    // the active fit or width mode.
    void ZoomFit(int boxWidth, int boxHeight);
    void ZoomToWidth(int boxWidth, int boxHeight);
    void Zoom100();
    void Resized(int boxWidth, int boxHeight);
    TRpXZoomMode ZoomMode() const { return mode_; }

    // Status panels 0 (zoom), 1 (page) and 2 (title).
    std::string ZoomStatus() const;
    std::string PageStatus() const;

    // Lists the text items containing text; with hits the first is shown,
    // otherwise the list holds "No matching text" and is disabled.
    void Find(const std::string& text, bool matchCase);
    const std::vector<std::string>& SearchList() const { return searchList_; }
    bool SearchListEnabled() const { return searchEnabled_; }
    // A hit chosen in the list: its page becomes current; (x, y) its place
    // in pixels of the page at the current zoom, to scroll towards.
    bool ShowHit(int index, int& x, int& y);

private:
    TRpXMLPageDocument& doc_;
    int page_ = 1;
    TRpXZoomMode mode_ = TRpXZoomMode::Hundred;
    std::vector<TRpXSearchHit> hits_;
    std::vector<std::string> searchList_;
    bool searchEnabled_ = false;
};

}  // namespace qmx
