// The three-column text table of a page's values (row 0 the header, row
// i + 1 point i), made row by row when asked for. A file of a million points
// keeps its numbers once, not a million rows of formatted text: the rows a
// redraw covers come from its row maker, rows set one by one (a live run)
// are kept as text.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace qmx {

class TTextRows {
public:
    using TRow = std::array<std::string, 3>;
    // Row `row` of the covered range, from the maker's own copy of the values.
    using TMaker = std::function<TRow(size_t row)>;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The row's text (empty texts past the rows set or covered).
    TRow operator[](size_t row) const;

    // n rows, each `row`; no maker.
    void assign(size_t n, const TRow& row);
    // Shrinks or grows; new rows are empty.
    void resize(size_t n);
    void Set(size_t row, TRow value);
    // Rows [from, from + count) come from `maker`; the table grows to cover
    // them. Rows set before `from` stay as they are.
    void Cover(size_t from, size_t count, TMaker maker);

private:
    // Turns the covered rows into kept text (before a row inside or after
    // them is set one by one).
    void Materialise();

    std::vector<TRow> kept_;  // rows [0, kept_.size())
    size_t size_ = 0;
    size_t coverFrom_ = 0;
    size_t coverEnd_ = 0;  // empty range: no maker
    TMaker maker_;
};

}  // namespace qmx
