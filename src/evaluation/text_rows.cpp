/*
 * Serves table rows from kept text or from a row maker that formats one covered range on demand.
 * While a range is active, kept text ends at or before its start, so a row has one source. Changes
 * that cut into or follow the range turn it into text first.
 */
#include "evaluation/text_rows.h"

#include <utility>

namespace qmx {

TTextRows::TRow TTextRows::operator[](size_t row) const {
    if (row >= size_) return {};
    if (row >= coverFrom_ && row < coverEnd_) return maker_(row - coverFrom_);
    if (row < kept_.size()) return kept_[row];
    return {};
}

void TTextRows::assign(size_t n, const TRow& row) {
    maker_ = nullptr;
    coverFrom_ = coverEnd_ = 0;
    kept_.assign(n, row);
    size_ = n;
}

void TTextRows::resize(size_t n) {
    if (n < coverEnd_) Materialise();
    if (kept_.size() > n) kept_.resize(n);
    size_ = n;
}

void TTextRows::Set(size_t row, TRow value) {
    if (coverEnd_ > coverFrom_ && row >= coverFrom_) Materialise();
    if (row >= size_) size_ = row + 1;
    if (kept_.size() <= row) kept_.resize(row + 1);
    kept_[row] = std::move(value);
}

void TTextRows::Cover(size_t from, size_t count, TMaker maker) {
    if (coverEnd_ > coverFrom_) Materialise();
    // Old text from this row on is dropped; rows past the new range still count in size_ but read
    // as empty.
    if (kept_.size() > from) kept_.resize(from);
    coverFrom_ = from;
    coverEnd_ = from + count;
    maker_ = count > 0 ? std::move(maker) : nullptr;
    if (count == 0) coverFrom_ = coverEnd_ = 0;
    if (size_ < from + count) size_ = from + count;
}

void TTextRows::Materialise() {
    if (coverEnd_ <= coverFrom_) return;
    const size_t from = coverFrom_;
    const size_t end = coverEnd_;
    coverFrom_ = coverEnd_ = 0;
    TMaker maker = std::move(maker_);
    maker_ = nullptr;
    if (kept_.size() < end) kept_.resize(end);
    for (size_t r = from; r < end; ++r) kept_[r] = maker(r - from);
}

}  // namespace qmx
