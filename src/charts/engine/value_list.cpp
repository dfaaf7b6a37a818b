#include "charts/engine/series.h"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <functional>
#include <iterator>
#include <limits>
#include <cmath>
#include <utility>

#include "charts/canvas/utilities.h"
#include "charts/engine/value_list_owner_p.h"
#include "platform/components/component_stream.h"
#include "platform/rtl/dialogs.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TChartValueList, TPersistent)
    .Bool("DateTime", &TChartValueList::GetDateTime, &TChartValueList::SetDateTime)
        .Stored([](const TChartValueList& l) { return l.GetDateTime() != l.DefaultDateTime(); })
    .Str("Name", &TChartValueList::GetName, &TChartValueList::SetName)
    .Enum("Order", &TChartValueList::GetOrder, &TChartValueList::SetOrder)
    .Str("ValueSource", &TChartValueList::GetValueSource, &TChartValueList::SetValueSource)
QMX_END_CLASS()
// clang-format on

TChartValueList::TChartValueList(IChartValueListOwner* owner, std::string name)
    : owner_(owner), name_(std::move(name)) {}

// ---- settings ---------------------------------------------------------------------------
void TChartValueList::SetDateTime(bool v) {
    if (dateTime_ == v) return;
    dateTime_ = v;
    if (owner_) owner_->Repaint();
}

void TChartValueList::SetDateTimeDefault(bool v) {
    defaultDateTime_ = v;
    SetDateTime(v);
}

void TChartValueList::SetValueSource(const std::string& v) {
    if (valueSource_ == v) return;
    valueSource_ = v;
    if (owner_) owner_->CheckDataSource();
}

void TChartValueList::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TChartValueList*>(&source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    order_ = other->order_;
    SetDateTime(other->dateTime_);
    SetValueSource(other->valueSource_);
}

void TChartValueList::DefineProperties(TFiler& filer) {
    TPersistent::DefineProperties(filer);
    filer.DefineProperty(
        "Multiplier", [this](TReader& r) { ReadMultiplier(r); }, nullptr, false);
}

void TChartValueList::ReadMultiplier(TReader& reader) {
    // Earlier versions scaled every value by it; streams with 1 are common.
    if (reader.ReadFloat() == 1) return;
    IDialogService* dialogs = owner_ ? owner_->LoadDialogs() : nullptr;
    if (dialogs)
        dialogs->MessageBox(
            "Error: Multiplier property is obsolete.\n"
            "Rebuild the chart library with the multiplier enabled to use it.",
            "", TMsgButtons::OK, TMsgIcon::None);
}

// ---- changes ----------------------------------------------------------------------------
void TChartValueList::CheckIndex(int index, int count) const {
    if (index >= 0 && index < count) return;
    throw ChartException("Value list " + name_ + ": index " + std::to_string(index) + " out of bounds (0 to " +
                         std::to_string(count - 1) + ").");
}

void TChartValueList::Notify(int index) {
    if (owner_) owner_->NotifyDependents(TDependentsNotify::ValueChanged, index);
}

// The statistics in index order: appending the value to up-to-date ones
// gives what a full recomputation would.
void TChartValueList::Append(double value) {
    if (!modified_) {
        if (values_.empty()) {
            minValue_ = maxValue_ = total_ = value;
            absoluteTotal_ = std::fabs(value);
        } else {
            if (value < minValue_) minValue_ = value;
            else if (value > maxValue_) maxValue_ = value;
            total_ += value;
            absoluteTotal_ += std::fabs(value);
        }
    }
    values_.push_back(value);
    ++changeCount_;
}

int TChartValueList::AppendablePrefix(const double* values, size_t stride, int n) const {
    if (n <= 0) return 0;
    if (order_ == loNone) return n;
    // AddValueSorted appends unless the last value is greater (ascending) or
    // smaller (descending) than the new one: NaN on either side appends.
    int i = 0;
    double back = 0;
    if (values_.empty()) back = values[0], i = 1;
    else back = values_.back();
    for (; i < n; ++i) {
        const double v = values[static_cast<size_t>(i) * stride];
        if (order_ == loAscending ? back > v : back < v) break;
        back = v;
    }
    return i;
}

void TChartValueList::GrowFor(int n) {
    const size_t need = values_.size() + static_cast<size_t>(n);
    if (need > values_.capacity()) values_.reserve(std::max(need, 2 * values_.capacity()));
}

namespace {

// Every stride-th double from a start, for a vector to copy from without
// first filling its new places with zeros (a refill of millions of values
// would write them twice). stride > 0.
class TStrided {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = double;
    using difference_type = std::ptrdiff_t;
    using pointer = const double*;
    using reference = const double&;

    TStrided(const double* p, size_t stride) : p_(p), stride_(static_cast<difference_type>(stride)) {}
    reference operator*() const { return *p_; }
    reference operator[](difference_type n) const { return p_[n * stride_]; }
    TStrided& operator++() { return *this += 1; }
    TStrided operator++(int) {
        TStrided t = *this;
        *this += 1;
        return t;
    }
    TStrided& operator--() { return *this += -1; }
    TStrided operator--(int) {
        TStrided t = *this;
        *this += -1;
        return t;
    }
    TStrided& operator+=(difference_type n) {
        p_ += n * stride_;
        return *this;
    }
    TStrided& operator-=(difference_type n) { return *this += -n; }
    friend TStrided operator+(TStrided a, difference_type n) { return a += n; }
    friend TStrided operator+(difference_type n, TStrided a) { return a += n; }
    friend TStrided operator-(TStrided a, difference_type n) { return a += -n; }
    friend difference_type operator-(const TStrided& a, const TStrided& b) { return (a.p_ - b.p_) / a.stride_; }
    friend bool operator==(const TStrided& a, const TStrided& b) { return a.p_ == b.p_; }
    friend auto operator<=>(const TStrided& a, const TStrided& b) { return a.p_ <=> b.p_; }

private:
    const double* p_;
    difference_type stride_;
};

}  // namespace

void TChartValueList::AppendValues(const double* values, size_t stride, int n) {
    if (n <= 0) return;
    GrowFor(n);
    const size_t first = values_.size();
    if (stride == 0) values_.insert(values_.end(), static_cast<size_t>(n), values[0]);
    else values_.insert(values_.end(), TStrided(values, stride), TStrided(values, stride) + n);
    const double* all = values_.data();
    const size_t end = values_.size();
    // What InsertAt at the end keeps of the order, value by value: each new
    // value NaN-free and not below the one before it (-infinity before the
    // first, which only NaN fails). Without a branch within a block, so the
    // pass runs at the speed of the loads; it stops at the first block out
    // of order.
    if (sorted_) {
        double before = first > 0 ? all[first - 1] : -std::numeric_limits<double>::infinity();
        bool inOrder = true;
        for (size_t k = first; inOrder && k < end;) {
            for (const size_t stop = std::min(end, k + 1024); k < stop; ++k) {
                inOrder &= before <= all[k];
                before = all[k];
            }
        }
        sorted_ = inOrder;
    }
    RunStatistics(first);
    changeCount_ += static_cast<std::uint64_t>(n);
}

// Up-to-date statistics run on in index order over the values from first
// on, as Append keeps them. Out-of-date ones (a list emptied for a refill)
// stay so, as they do after appends one at a time: the next read recomputes
// them in the same order, and a refill nobody asks the sums of costs no pass
// for them.
void TChartValueList::RunStatistics(size_t first) {
    if (modified_ || first >= values_.size()) return;
    const double* all = values_.data();
    const size_t end = values_.size();
    size_t k = first;
    if (k == 0) {
        minValue_ = maxValue_ = total_ = all[0];
        absoluteTotal_ = std::fabs(all[0]);
        k = 1;
    }
    for (; k < end; ++k) {
        const double v = all[k];
        if (v < minValue_) minValue_ = v;
        else if (v > maxValue_) maxValue_ = v;
        total_ += v;
        absoluteTotal_ += std::fabs(v);
    }
}

namespace {

// The copy of AppendValuePairs for one Order of the X list: x and y read
// once; each x checked for the Order against the one before (orderX: the
// list's last value, or an infinity that lets any first value in) and, as
// every y against its own, for the non-decreasing flag (prevX, prevY: the
// last values, or -infinity, which only NaN fails). Stops before the first
// x out of Order; how many pairs it copied.
template <TChartListOrder Order>
size_t CopyValuePairsInOrder(const double* x, const double* y, size_t stride, size_t n, double* dx, double* dy,
                             double orderX, double prevX, double prevY, bool& upX, bool& upY) {
    bool inOrderX = true, inOrderY = true;
    size_t i = 0;
    for (; i < n; ++i) {
        const double xv = x[i * stride], yv = y[i * stride];
        if constexpr (Order == loAscending) {
            if (orderX > xv) break;
        } else if constexpr (Order == loDescending) {
            if (orderX < xv) break;
        }
        orderX = xv;
        dx[i] = xv;
        dy[i] = yv;
        inOrderX &= prevX <= xv;
        inOrderY &= prevY <= yv;
        prevX = xv;
        prevY = yv;
    }
    upX = inOrderX;
    upY = inOrderY;
    return i;
}

}  // namespace

int TChartValueList::AppendValuePairs(TChartValueList& xs, TChartValueList& ys, const double* x, const double* y,
                                      size_t stride, int n) {
    if (n <= 0) return 0;
    // Values from the lists themselves (a series given its own points) are
    // read before the room grows and may move.
    const auto within = [](const TChartValueList& l, const double* p) {
        const double* d = l.values_.data();
        return std::less_equal<>()(d, p) && std::less<>()(p, d + l.values_.size());
    };
    if (within(xs, x) || within(xs, y) || within(ys, x) || within(ys, y)) {
        std::vector<double> pairs(2 * static_cast<size_t>(n));
        for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
            pairs[2 * i] = x[i * stride];
            pairs[2 * i + 1] = y[i * stride];
        }
        return AppendValuePairs(xs, ys, &pairs[0], &pairs[1], 2, n);
    }
    constexpr double inf = std::numeric_limits<double>::infinity();
    xs.GrowFor(n);
    ys.GrowFor(n);
    const size_t firstX = xs.values_.size(), firstY = ys.values_.size();
    const size_t count = static_cast<size_t>(n);
    // Room the copy fills, not written before it.
    xs.values_.resize(firstX + count);
    ys.values_.resize(firstY + count);
    double* dx = xs.values_.data() + firstX;
    double* dy = ys.values_.data() + firstY;
    const double prevX = firstX > 0 ? xs.values_[firstX - 1] : -inf;
    const double prevY = firstY > 0 ? ys.values_[firstY - 1] : -inf;
    bool upX = true, upY = true;
    size_t done = 0;
    switch (xs.order_) {
    case loAscending:
        done = CopyValuePairsInOrder<loAscending>(x, y, stride, count, dx, dy, prevX, prevX, prevY, upX, upY);
        break;
    case loDescending:
        done = CopyValuePairsInOrder<loDescending>(x, y, stride, count, dx, dy, firstX > 0 ? prevX : inf, prevX,
                                                   prevY, upX, upY);
        break;
    default:
        done = CopyValuePairsInOrder<loNone>(x, y, stride, count, dx, dy, prevX, prevX, prevY, upX, upY);
        break;
    }
    xs.values_.resize(firstX + done);
    ys.values_.resize(firstY + done);
    xs.sorted_ = xs.sorted_ && upX;
    ys.sorted_ = ys.sorted_ && upY;
    xs.RunStatistics(firstX);
    ys.RunStatistics(firstY);
    xs.changeCount_ += done;
    ys.changeCount_ += done;
    return static_cast<int>(done);
}

void TChartValueList::InsertAt(int index, double value) {
    const int n = Count();
    if (sorted_)
        sorted_ = !std::isnan(value) && (index == 0 || values_[index - 1] <= value) &&
            (index == n || value <= values_[index]);
    if (index == n) {
        Append(value);
        return;
    }
    values_.insert(values_.begin() + index, value);
    Changed();
}

void TChartValueList::ClearAll() {
    decltype(values_)().swap(values_);
    sorted_ = true;
    Changed();
}

int TChartValueList::AddValue(double value) {
    PendingValue = value;
    return AddValueSorted();
}

int TChartValueList::AddValueSorted() {
    const double v = PendingValue;
    const int n = Count();
    if (n > 0 && order_ == loAscending && v >= values_.back()) {
        // The common case: in order, so still non-decreasing when it was.
        Append(v);
        return n;
    }
    int index = n;
    if (n > 0 && order_ == loAscending) {
        index = n - 1;
        while (index >= 0 && values_[index] > v) --index;
        ++index;
    } else if (n > 0 && order_ == loDescending && !(v <= values_.back())) {
        index = n - 1;
        while (index >= 0 && values_[index] < v) --index;
        ++index;
    }
    InsertAt(index, v);
    return index;
}

void TChartValueList::InsertValue(int index, double value) {
    CheckIndex(index, Count() + 1);
    InsertAt(index, value);
}

void TChartValueList::DeleteValue(int index) {
    CheckIndex(index, Count());
    values_.erase(values_.begin() + index);
    if (values_.empty()) sorted_ = true;
    Changed();
}

void TChartValueList::DeleteRange(int start, int quantity) {
    CheckIndex(start, Count() + 1);
    quantity = std::min(quantity, Count() - start);
    if (quantity <= 0) return;
    values_.erase(values_.begin() + start, values_.begin() + start + quantity);
    if (values_.empty()) sorted_ = true;
    Changed();
}

void TChartValueList::SetValueAt(int index, double value) {
    StoreValueAt(index, value);
    Notify(index);
}

void TChartValueList::StoreValueAt(int index, double value) {
    const int n = Count();
    CheckIndex(index, n);
    values_[index] = value;
    if (sorted_)
        sorted_ = !std::isnan(value) && (index == 0 || values_[index - 1] <= value) &&
            (index == n - 1 || value <= values_[index + 1]);
    Changed();
}

void TChartValueList::FillWithIndices() {
    for (int i = 0; i < Count(); ++i) values_[i] = i;
    sorted_ = true;
    Changed();
    Notify(0);
}

void TChartValueList::Exchange(int index1, int index2) {
    CheckIndex(index1, Count());
    CheckIndex(index2, Count());
    std::swap(values_[index1], values_[index2]);
    if (index1 != index2) sorted_ = false;
    Changed();
    Notify(index1);
}

void TChartValueList::Sort() {
    if (order_ == loNone) return;
    SortWithCallbacks(
        0, Count() - 1, [this](int a, int b) { return CompareValues(a, b); },
        [this](int a, int b) {
            if (owner_) owner_->SwapValueIndex(a, b);
            else Exchange(a, b);
        });
    // A NaN compares equal to everything and may end anywhere: look.
    sorted_ = std::none_of(values_.begin(), values_.end(), [](double v) { return std::isnan(v); }) &&
        std::is_sorted(values_.begin(), values_.end());
}

void TChartValueList::Rotate() {
    if (Count() <= 1) return;
    std::rotate(values_.begin(), values_.begin() + 1, values_.end());
    sorted_ = false;
    ++changeCount_;
}

// ---- reading ----------------------------------------------------------------------------
double TChartValueList::GetValueAt(int index) const {
    CheckIndex(index, Count());
    return values_[index];
}

double TChartValueList::FirstValue() const { return GetValueAt(0); }
double TChartValueList::LastValue() const { return GetValueAt(Count() - 1); }

void TChartValueList::Recalc() const {
    if (!modified_) return;
    if (values_.empty()) {
        minValue_ = maxValue_ = total_ = absoluteTotal_ = 0;
    } else {
        minValue_ = maxValue_ = total_ = values_[0];
        absoluteTotal_ = std::fabs(values_[0]);
        for (size_t i = 1; i < values_.size(); ++i) {
            const double v = values_[i];
            if (v < minValue_) minValue_ = v;
            else if (v > maxValue_) maxValue_ = v;
            total_ += v;
            absoluteTotal_ += std::fabs(v);
        }
    }
    modified_ = false;
}

// Non-decreasing and NaN-free: the smallest is the first value, the largest
// the last, except that of equal zeros the full pass keeps the first, the
// sign it would report.
double TChartValueList::SortedLargest() const {
    if (values_.empty()) return 0;
    const double last = values_.back();
    if (last != 0) return last;
    return *std::partition_point(values_.begin(), values_.end(), [](double v) { return v < 0; });
}

int TChartValueList::Locate(double value) const { return LocateInRange(0, Count() - 1, value); }

int TChartValueList::LocateInRange(int first, int last, double value) const {
    first = std::max(first, 0);
    last = std::min(last, Count() - 1);
    for (int i = first; i <= last; ++i)
        if (values_[i] == value) return i;
    return -1;
}

int TChartValueList::CompareValues(int index1, int index2) const {
    const double a = GetValueAt(index1);
    const double b = GetValueAt(index2);
    const int r = a < b ? -1 : (a > b ? 1 : 0);
    return order_ == loDescending ? -r : r;
}

// ---- visible range ----------------------------------------------------------------------
TVisibleIndexRange TChartValueList::ScanVisibleIndexRange(double low, double high, bool keepEdgePoints) const {
    const int n = Count() - 1;
    if (n < 0) return {};
    const double* v = values_.data();
    int first = 0;
    while (first <= n && low > v[first]) ++first;
    if (first > n) return {};
    int last = n;
    if (v[n] > high) {
        last = first;
        while (last < n && high > v[last]) ++last;
        if (!keepEdgePoints)
            while (last > 0 && high < v[last]) --last;
    }
    return {first, last};
}

TVisibleIndexRange TChartValueList::VisibleIndexRange(double low, double high, bool keepEdgePoints) const {
    if (!sorted_) return ScanVisibleIndexRange(low, high, keepEdgePoints);
    const int n = Count() - 1;
    if (n < 0) return {};
    // Non-decreasing without NaN: each scan's condition holds on a prefix
    // (or, for the step back, a suffix), whatever the bounds (NaN included).
    const auto b = values_.begin();
    const auto e = values_.end();
    const int first = static_cast<int>(std::partition_point(b, e, [low](double x) { return low > x; }) - b);
    if (first > n) return {};
    int last = n;
    if (values_[n] > high) {
        last = std::min(
            n, static_cast<int>(std::partition_point(b + first, e, [high](double x) { return high > x; }) - b));
        if (!keepEdgePoints && high < values_[last]) {
            // Mostly the value before is not above the bound, nor then any
            // before it: one step back, no third search.
            if (last == 0 || !(high < values_[last - 1])) {
                last = std::max(last - 1, 0);
            } else {
                const int above =
                    static_cast<int>(std::partition_point(b, b + last, [high](double x) { return !(high < x); }) - b);
                last = std::max(above - 1, 0);
            }
        }
    }
    return {first, last};
}

// ---- the lists of a series --------------------------------------------------------------
TChartValueList& TChartValueLists::GetList(int index) const {
    if (index < 0 || index >= Count())
        throw ChartException("Value lists: index " + std::to_string(index) + " out of bounds (0 to " +
                             std::to_string(Count() - 1) + ").");
    return *lists_[index];
}

}  // namespace qmx
