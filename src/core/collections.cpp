/*
 * Stores and streams measurement lists: velocity samples, points, and cycles that each hold up to
 * three point lists. Saving lays out a little-endian count and the raw doubles in one buffer and
 * writes it at once; loading checks the announced count against the bytes left, then appends to
 * what the list already holds. Point lists may share one store, and each changing access goes
 * through a step that first gives the list a store of its own. Cycle streams carry no mark of
 * their layout, so they must be read with the same axis settings they were written with.
 */
#include "core/collections.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/main_pages.h"
#include "platform/rtl/streams.h"
#include "platform/components/strings.h"

namespace qmx {

namespace {

constexpr size_t kPointBytes = 24;
constexpr size_t kVelocityBytes = 8;

[[noreturn]] void IndexError(int index) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

template <typename V>
void CheckIndex(const V& items, int index) {
    // The sign is tested before the cast to the unsigned size type; an empty list rejects every
    // index.
    if (index < 0 || static_cast<size_t>(index) >= items.size()) IndexError(index);
}

void PutDouble(uint8_t* p, double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Copying bytes instead of casting the pointer lets p sit at any alignment, as values inside a
// read buffer may.
double GetDouble(const uint8_t* p) {
    uint64_t bits = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&bits, p, sizeof bits);
    } else {
        for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(p[i]) << (8 * i);
    }
    return std::bit_cast<double>(bits);
}

// Reads a count and checks that the stream still holds count items of
// itemBytes each, so a damaged count never leads to a huge allocation.
// Returns 0 for a count of zero or less.
int ReadCount(TStream& stream, size_t itemBytes) {
    const int32_t count = stream.ReadInt32();
    // Callers return at once on 0, so an empty list in the stream leaves the target unchanged and
    // shows no progress.
    if (count <= 0) return 0;
    const int64_t remaining = stream.Remaining();
    // The product is formed in 64 bits so that a large count cannot wrap and pass the test. 1000
    // points of 24 bytes need 24000 bytes; with 23999 left this throws before the caller allocates
    // or appends.
    if (remaining < 0 || static_cast<uint64_t>(count) * itemBytes > static_cast<uint64_t>(remaining))
        throw EReadError("Stream read error: " + std::to_string(count) + " items announced, " +
                         std::to_string(remaining) + " bytes left");
    return count;
}

}  // namespace

// ---- progress --------------------------------------------------------------

int ProgressMaximum(int count) {
    // 20000 stays 20000, while 25000 gives 250, which matches the steps the long-list loops take
    // at items 0, 100, … 24900.
    if (count > kProgressLongList) return static_cast<int>(Round(count / 100.0));
    return count;
}

// Showing an already visible bar restarts it at 0 with the new maximum; the show, step and message
// counters keep running across shows.
void TProgressState::Show(int count) {
    visible_ = true;
    maximum_ = ProgressMaximum(count);
    position_ = 0;
    ++shows_;
}

void TProgressState::Step() {
    if (!visible_) return;
    ++position_;
    ++steps_;
}

void TProgressState::Close() { visible_ = false; }

void TProgressState::ProcessMessages() { ++messages_; }

// ---- TVelValue -------------------------------------------------------------

TVelValueItem& TVelValue::Add() { return items_.emplace_back(); }

TVelValueItem& TVelValue::GetItem(int index) {
    CheckIndex(items_, index);
    return items_[static_cast<size_t>(index)];
}

const TVelValueItem& TVelValue::GetItem(int index) const {
    CheckIndex(items_, index);
    return items_[static_cast<size_t>(index)];
}

void TVelValue::Delete(int index) {
    CheckIndex(items_, index);
    items_.erase(items_.begin() + index);
}

void TVelValue::SaveToStream(TStream& stream) const {
    // Four bytes of count and eight per sample: three samples make 28 bytes.
    std::string buf(4 + items_.size() * kVelocityBytes, '\0');
    auto* p = reinterpret_cast<uint8_t*>(buf.data());
    const uint32_t count = static_cast<uint32_t>(items_.size());
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(count >> (8 * i));
    p += 4;
    for (const auto& item : items_) {
        PutDouble(p, item.Value);
        p += kVelocityBytes;
    }
    stream.WriteBuffer(buf.data(), buf.size());
}

void TVelValue::LoadFromStream(TStream& stream, IProgress* progress) {
    const int count = ReadCount(stream, kVelocityBytes);
    if (count == 0) return;
    // Left uninitialised: the read fills every byte or throws.
    const std::unique_ptr<uint8_t[]> buf(new uint8_t[static_cast<size_t>(count) * kVelocityBytes]);
    // The whole block is read before items_ is touched, which is why a failing read leaves the
    // list as it was.
    stream.ReadBuffer(buf.get(), static_cast<size_t>(count) * kVelocityBytes);
    const uint8_t* p = buf.get();
    const bool longList = count > kProgressLongList;
    if (progress) progress->Show(count);
    items_.reserve(items_.size() + static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (progress && (!longList || i % 100 == 0)) progress->Step();
        items_.push_back(TVelValueItem{GetDouble(p + static_cast<size_t>(i) * kVelocityBytes)});
    }
    if (progress) progress->Close();
}

// ---- TPunkt ----------------------------------------------------------------

TPunkt::TPunkt(const TPunkt& source)
    : items_(source.items_ && !source.items_->empty() ? std::make_shared<TItems>(*source.items_) : nullptr) {}

// An empty source drops the store. A store shared with the source is replaced by a copy, so the
// two lists separate. A store held by this list alone is overwritten in place and keeps its room,
// whereas one that another list or a key also holds must stay intact, so a new one is made.
TPunkt& TPunkt::operator=(const TPunkt& source) {
    if (&source == this) return *this;
    if (!source.items_ || source.items_->empty()) items_.reset();
    else if (SharesWith(source)) items_ = std::make_shared<TItems>(*source.items_);
    else if (items_ && items_.use_count() == 1) *items_ = *source.items_;
    else items_ = std::make_shared<TItems>(*source.items_);
    return *this;
}

void TPunkt::IndexError(int index) { qmx::IndexError(index); }

// Slow path of Writable, taken when the list has no store yet or shares it. The other holders keep
// the old store unchanged, and references into it no longer belong to this list.
TPunkt::TItems& TPunkt::OwnStore() {
    if (!items_) items_ = std::make_shared<TItems>();
    else if (items_.use_count() > 1) items_ = std::make_shared<TItems>(*items_);
    return *items_;
}

TPunktItem& TPunkt::GetItem(int index) {
    // Checked before Writable, so a bad index throws without copying a shared store. Even reading
    // through this non-const overload separates a shared list; use const access to keep the
    // sharing.
    CheckIndex(Items(), index);
    return Writable()[static_cast<size_t>(index)];
}

void TPunkt::SetItem(int index, const TPunktItem& item) {
    CheckIndex(Items(), index);
    Writable()[static_cast<size_t>(index)] = item;
}

void TPunkt::Delete(int index) {
    CheckIndex(Items(), index);
    TItems& items = Writable();
    items.erase(items.begin() + index);
}

void TPunkt::SaveToStream(TStream& stream, IProgress* progress) const {
    const TItems& items = Items();
    const int count = Count();
    const bool longList = count > kProgressLongList;
    std::string buf(4 + items.size() * kPointBytes, '\0');
    auto* p = reinterpret_cast<uint8_t*>(buf.data());
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(count) >> (8 * i));
    p += 4;
    if (longList && progress) progress->Show(count);
    for (int i = 0; i < count; ++i) {
        if (longList && progress) {
            // A list of 25000 points steps 250 times and processes messages three times, at points
            // 0, 10000 and 20000. Short lists leave the bar alone, so a caller's own bar over the
            // cycles carries on.
            if (i % 100 == 0) progress->Step();
            if (i % 10000 == 0) progress->ProcessMessages();
        }
        const TPunktItem& item = items[static_cast<size_t>(i)];
        PutDouble(p, item.Dystans);
        PutDouble(p + 8, item.Xa);
        PutDouble(p + 16, item.Xr);
        p += kPointBytes;
    }
    // Closed before the write, so a failing stream never leaves it open.
    if (longList && progress) progress->Close();
    stream.WriteBuffer(buf.data(), buf.size());
}

void TPunkt::LoadFromStream(TStream& stream, IProgress* progress) {
    const int count = ReadCount(stream, kPointBytes);
    if (count == 0) return;
    const bool longList = count > kProgressLongList;
    // Taken once, before anything is read: the points go into a store this list alone holds, so
    // neither the appending nor the rollback below reaches a list that shared it.
    TItems& items = Writable();
    const size_t kept = items.size();
    // Room for all points is made before the bar is shown, so a failed allocation cannot leave it
    // open and the appends below never reallocate.
    items.reserve(kept + static_cast<size_t>(count));
    // Read in slices that stay in the cache: the points are the only fresh
    // memory the read writes, once.
    constexpr int kSlicePoints = 1024;
    uint8_t slice[kSlicePoints * kPointBytes];
    if (longList && progress) progress->Show(count);
    try {
        for (int done = 0; done < count;) {
            // 2500 points are read as 1024, 1024 and 452. The inner loop advances done, so the
            // outer one has no increment.
            const int n = std::min(kSlicePoints, count - done);
            stream.ReadBuffer(slice, static_cast<size_t>(n) * kPointBytes);
            for (const uint8_t* p = slice; p != slice + static_cast<size_t>(n) * kPointBytes;
                 p += kPointBytes, ++done) {
                if (longList && progress) {
                    if (done % 100 == 0) progress->Step();
                    if (done % 10000 == 0) progress->ProcessMessages();
                }
                items.push_back(TPunktItem{GetDouble(p), GetDouble(p + 8), GetDouble(p + 16)});
            }
        }
    } catch (...) {
        // A failing read appends nothing.
        items.resize(kept);
        if (longList && progress) progress->Close();
        throw;
    }
    if (longList && progress) progress->Close();
}

// Xa and Xr are not written, so reading the lines back restores Dystans alone.
void TPunkt::SaveToStrings(TStrings& lines, const TFormatSettings& fs) const {
    for (const auto& item : Items()) lines.Add(FloatToStr(item.Dystans, fs));
}

void TPunkt::LoadFromStrings(const TStrings& lines, const TFormatSettings& fs) {
    for (int i = 0; i < lines.Count(); ++i) {
        Add();
        GetItem(i).Dystans = StrToFloat(lines.Get(i), fs);
    }
}

bool AnyPointInvalid(const TPunkt& points) {
    for (const auto& item : points)
        if (item.Xr == kNoValue) return true;
    return false;
}

// ---- TCykl -----------------------------------------------------------------

void TCyklItem::Assign(const TCyklItem& source) {
    // Each axis is copied separately, so axes that share one store in the source end up with a
    // store each here.
    Punkt.Assign(source.Punkt);
    Punkt_X.Assign(source.Punkt_X);
    Punkt_Y.Assign(source.Punkt_Y);
}

bool IsThreeAxisMode(int programMode) { return IsPositioningPage(programMode) || programMode == pgMPS; }

TCyklItem& TCykl::Add() { return items_.emplace_back(); }

TCyklItem& TCykl::GetItem(int index) {
    CheckIndex(items_, index);
    return items_[static_cast<size_t>(index)];
}

const TCyklItem& TCykl::GetItem(int index) const {
    CheckIndex(items_, index);
    return items_[static_cast<size_t>(index)];
}

void TCykl::Delete(int index) {
    CheckIndex(items_, index);
    items_.erase(items_.begin() + index);
}

void TCykl::SaveToStream(TStream& stream, bool positioning3D, int programMode, IProgress* progress) const {
    // Both conditions must hold: a three-axis run on any other page writes Punkt alone.
    const bool threeAxis = positioning3D && IsThreeAxisMode(programMode);
    stream.WriteInt32(Count());
    for (const auto& cycle : items_) {
        cycle.Punkt.SaveToStream(stream, progress);
        if (threeAxis) {
            cycle.Punkt_X.SaveToStream(stream, progress);
            cycle.Punkt_Y.SaveToStream(stream, progress);
        }
    }
}

void TCykl::LoadFromStream(TStream& stream, bool positioning3D, int programMode, IProgress* progress) {
    const bool threeAxisMode = IsThreeAxisMode(programMode);
    const bool threeAxis = positioning3D && threeAxisMode;
    // Every cycle holds at least its point counts.
    const int count = ReadCount(stream, threeAxis ? 12 : 4);
    if (count == 0) return;
    if (progress) progress->Show(count);
    try {
        for (int i = 0; i < count; ++i) {
            if (progress) progress->Step();
            // The reference holds for this pass, since items_ grows again only on the next. If a
            // read throws, the cycles appended so far stay in the list, including the one being
            // filled.
            TCyklItem& cycle = items_.emplace_back();
            cycle.Punkt.LoadFromStream(stream, progress);
            if (threeAxis) {
                cycle.Punkt_X.LoadFromStream(stream, progress);
                cycle.Punkt_Y.LoadFromStream(stream, progress);
            } else if (threeAxisMode) {
                // Copies of the measured axis, held once until one changes.
                cycle.Punkt_X.Share(cycle.Punkt);
                cycle.Punkt_Y.Share(cycle.Punkt);
            }
        }
    } catch (...) {
        // The window disables the main window: never leave it open.
        if (progress) progress->Close();
        throw;
    }
    if (progress) progress->Close();
}

// The range tests come first because indexing outside the list throws EListError.
bool CycleHasPoints(const TCykl& cycles, int n) { return n >= 0 && n < cycles.Count() && cycles[n].Punkt.Count() > 0; }

}  // namespace qmx
