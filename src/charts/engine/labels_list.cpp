/*
 * Keeps optional texts in a vector addressed by point index, where an entry without a text and an
 * index past the end both read as an empty string. Writers grow the vector only as far as an index
 * demands, and inserting, deleting and exchanging shift or swap entries by position.
 */
#include "charts/engine/labels_list_p.h"

#include <algorithm>
#include <utility>

#include "platform/rtl/sysutils.h"

namespace qmx {

std::string TLabelsList::GetLabel(int index) const {
    if (index < 0 || index >= Count() || !labels_[static_cast<size_t>(index)]) return {};
    return *labels_[static_cast<size_t>(index)];
}

void TLabelsList::SetLabel(int index, const std::string& text) {
    if (index < 0) return;
    if (!text.empty()) {
        // Storing at index 5 in a list of 2 grows it to 6 entries; 2 to 4 stay without a label.
        if (index >= Count()) labels_.resize(static_cast<size_t>(index) + 1);
        labels_[static_cast<size_t>(index)] = text;
    } else if (index < Count()) {
        labels_[static_cast<size_t>(index)].reset();
    }
}

void TLabelsList::InsertLabel(int index, const std::string& text) {
    if (index < 0 || (text.empty() && labels_.empty())) return;
    if (index > Count()) labels_.resize(static_cast<size_t>(index));
    std::optional<std::string> entry;
    if (!text.empty()) entry = text;
    labels_.insert(labels_.begin() + index, std::move(entry));
}

void TLabelsList::DeleteLabels(int start, int quantity) {
    if (start < 0 || start >= Count() || quantity <= 0) return;
    const int end = std::min(Count(), start + quantity);
    labels_.erase(labels_.begin() + start, labels_.begin() + end);
}

void TLabelsList::Exchange(int a, int b) {
    if (a < 0 || b < 0) return;
    const int need = std::max(a, b) + 1;
    if (need > Count()) labels_.resize(static_cast<size_t>(need));
    std::swap(labels_[static_cast<size_t>(a)], labels_[static_cast<size_t>(b)]);
}

int TLabelsList::IndexOfLabel(const std::string& text, bool caseSensitive) const {
    const std::string wanted = caseSensitive ? text : UpperCase(text);
    for (int i = 0; i < Count(); ++i) {
        const auto& entry = labels_[static_cast<size_t>(i)];
        // Stored texts are never empty, as the writers turn an empty text into no label, so
        // searching for an empty text gives -1.
        if (!entry) continue;
        if ((caseSensitive ? *entry : UpperCase(*entry)) == wanted) return i;
    }
    return -1;
}

}  // namespace qmx
