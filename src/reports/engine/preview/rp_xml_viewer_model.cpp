/*
 * Moves the current page, turns box sizes into zoom percentages and search hits into pixel
 * positions, all from the document and the numbers passed in. Find fills the hit list that ShowHit
 * indexes, so an index holds only until the next Find. The last zoom mode is remembered, which
 * lets Resized run the same calculation again.
 */
#include "reports/engine/preview/rp_xml_viewer_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/controls/controls.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

void TRpXViewerModel::PreviousPage() {
    if (page_ > 1) --page_;
}

void TRpXViewerModel::NextPage() {
    if (page_ < doc_.PageCount()) ++page_;
}

// The lower bound keeps page 1 current for a document without pages.
void TRpXViewerModel::LastPage() { page_ = std::max(1, doc_.PageCount()); }

void TRpXViewerModel::GotoPage(const std::string& entry) {
    const std::string t = Trim(entry);
    int n = 0;
    // Nine digits at most keep std::stoi within a 32-bit int; a sign or an inner blank also makes
    // the entry no number.
    bool number = !t.empty() && t.size() <= 9;
    for (char c : t) number = number && c >= '0' && c <= '9';
    if (number) n = std::stoi(t);
    page_ = number && n >= 1 && n <= doc_.PageCount() ? n : 1;
}

bool TRpXViewerModel::KeyDown(uint16_t key, bool ctrl, bool& close) {
    close = false;
    switch (key) {
        case vk::Escape: close = true; return true;
        case vk::Prior: ctrl ? FirstPage() : PreviousPage(); return true;
        case vk::Next: ctrl ? LastPage() : NextPage(); return true;
        case vk::Home: FirstPage(); return true;
        case vk::End: LastPage(); return true;
        default: return false;
    }
}

void TRpXViewerModel::ZoomFit(int boxWidth, int boxHeight) {
    (void)boxWidth;
    mode_ = TRpXZoomMode::Fit;
    // The mode is already set here, so a later resize applies it once a document is loaded.
    if (!doc_.Loaded()) return;
    // A box 530 pixels high and a page of 1000 pixels give (530 - 30) * 100 / 1000 = 50 %.
    doc_.SetZoom((boxHeight - 30) * 100.0 / std::lround(doc_.PageHeightMM() * kRpXPixelsPerMM));
}

void TRpXViewerModel::ZoomToWidth(int boxWidth, int boxHeight) {
    (void)boxHeight;
    mode_ = TRpXZoomMode::Width;
    if (!doc_.Loaded()) return;
    doc_.SetZoom((boxWidth - 25) * 100.0 / std::lround(doc_.PageWidthMM() * kRpXPixelsPerMM));
}

void TRpXViewerModel::Zoom100() {
    mode_ = TRpXZoomMode::Hundred;
    doc_.SetZoom(100);
}

void TRpXViewerModel::Resized(int boxWidth, int boxHeight) {
    if (mode_ == TRpXZoomMode::Fit) ZoomFit(boxWidth, boxHeight);
    else if (mode_ == TRpXZoomMode::Width) ZoomToWidth(boxWidth, boxHeight);
}

std::string TRpXViewerModel::ZoomStatus() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "Zoom: %-4.0f %%", doc_.Zoom());
    return buf;
}

std::string TRpXViewerModel::PageStatus() const {
    return "Page: " + std::to_string(page_) + " of " + std::to_string(doc_.PageCount());
}

void TRpXViewerModel::Find(const std::string& text, bool matchCase) {
    hits_ = doc_.Search(text, matchCase);
    searchList_.clear();
    for (const auto& h : hits_) searchList_.push_back(h.Text);
    searchEnabled_ = !hits_.empty();
    if (hits_.empty()) {
        searchList_.push_back("No matching text");
        return;
    }
    int x, y;
    ShowHit(0, x, y);
}

bool TRpXViewerModel::ShowHit(int index, int& x, int& y) {
    if (index < 0 || index >= static_cast<int>(hits_.size())) return false;
    const auto& h = hits_[static_cast<size_t>(index)];
    page_ = h.Page;
    const double scale = kRpXPixelsPerMM * doc_.Zoom() / 100.0;
    // The offset is added after scaling, so it does not grow with the zoom.
    x = static_cast<int>(std::lround(h.X * scale)) + doc_.OffsetX;
    y = static_cast<int>(std::lround(h.Y * scale)) + doc_.OffsetY;
    return true;
}

}  // namespace qmx
