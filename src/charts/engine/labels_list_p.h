// The point labels of a series: one text per point index, sparse. The list
// may be shorter than the series and holds no entries at all until the first
// non-empty label arrives; missing entries read as empty. The series keeps
// it in step with its points and repaints on changes.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qmx {

class TLabelsList {
public:
    int Count() const { return static_cast<int>(labels_.size()); }
    bool Empty() const { return labels_.empty(); }

    // Empty when index is outside the list or has no label.
    std::string GetLabel(int index) const;
    // A non-empty text extends the list up to index and is stored there; an
    // empty one removes the entry's label when index lies within the list.
    void SetLabel(int index, const std::string& text);
    // An empty text on an empty list changes nothing; otherwise the list is
    // extended to index entries and the label (none for an empty text)
    // inserted at index.
    void InsertLabel(int index, const std::string& text);
    // Removes the entries start..start+quantity-1 that lie within the list.
    void DeleteLabels(int start, int quantity);
    // Swaps two entries (extending the list to reach both).
    void Exchange(int a, int b);
    // First index whose label equals text (ignoring ASCII case unless
    // caseSensitive), -1 when none.
    int IndexOfLabel(const std::string& text, bool caseSensitive) const;
    void Clear() { labels_.clear(); }

private:
    std::vector<std::optional<std::string>> labels_;
};

}  // namespace qmx
