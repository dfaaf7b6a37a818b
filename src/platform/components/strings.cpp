/*
 * Keeps lists of strings with an object pointer beside each one. TStrings builds searching,
 * name=value access, text conversion and loading on a few primitives such as Get, Put, Insert and
 * Delete, which TStringList supplies over a vector. Loaded bytes pass through DecodeText into
 * UTF-8 and are then cut into items by SetText; saving takes the way back through GetText.
 * Changing and Changed bracket each edit and stay silent while updateCount_ is above zero, so
 * BeginUpdate and EndUpdate have to pair up even when an exception passes through. A sorted
 * TStringList searches by bisection, so AddObject picks the position itself, while Put, Insert and
 * Move are refused.
 */
#include "platform/components/strings.h"

#include <algorithm>
#include <numeric>

#include "platform/rtl/encoding.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

constexpr std::string_view kUtf8BomStrings = "\xEF\xBB\xBF";

[[noreturn]] void IndexError(int index) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

[[noreturn]] void SortedError() { throw EListError("Operation not allowed on sorted list"); }

// Bytes compare as unsigned values, which for valid UTF-8 gives the same order as comparing code
// points. The result is reduced to -1, 0 or 1, as CompareTextFolded returns it.
int CompareBytes(std::string_view a, std::string_view b) {
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// One code point of UTF-8 text at p (advanced past it). A byte that does not
// start a valid sequence stands for itself, mapped above the code points so
// that the order stays total.
char32_t NextCodePoint(std::string_view s, size_t& p) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    // The caller guarantees p < s.size(); this first read is not checked.
    const unsigned char c = byte(p);
    if (c < 0x80) {
        ++p;
        return c;
    }
    size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // 0xC0 and 0xC1 are left out because they could only begin overlong two-byte forms, and 0xF5
    // upwards would exceed U+10FFFF. For these and for stray continuation bytes len stays 0, which
    // marks the sequence as invalid.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2, cp = c & 0x1F, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3, cp = c & 0x0F, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4, cp = c & 0x07, min = 0x10000;
    }
    // The length test comes before the loop so that a sequence cut off by the end of the text is
    // never read past it.
    bool ok = len > 0 && p + len <= s.size();
    for (size_t i = 1; ok && i < len; ++i) {
        ok = (byte(p + i) & 0xC0) == 0x80;
        cp = (cp << 6) | (byte(p + i) & 0x3F);
    }
    // min catches overlong forms: E0 80 80 decodes to 0, below 0x800. The last test rejects
    // surrogates, such as ED A0 80, which gives 0xD800.
    if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        // Only the one bad byte is consumed, so the bytes after it get their own chance to start a
        // sequence. A lone 0xFF returns 0x1100FF, which no real code point can equal.
        ++p;
        return 0x110000 + c;
    }
    p += len;
    return cp;
}

// Simple lower-casing for ASCII, Latin-1 and Latin Extended-A up to U+017E; everything beyond,
// including the 0x110000 range for invalid bytes, comes back unchanged.
char32_t FoldCodePoint(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0xC0) return c;
    // 0xD7 is the multiplication sign, sitting among the capitals without a lower case of its own.
    if (c <= 0xDE) return c == 0xD7 ? c : c + 32;
    if (c < 0x100 || c > 0x17E || c == 0x130) return c;  // U+0130 has no one-letter lower case
    // The lower case of U+0178 lies back in Latin-1, outside the pairing of neighbours used below.
    if (c == 0x178) return 0xFF;
    // Capital and small letters are neighbours here, but which of them is even changes along the
    // block. 0x100 is even and gives 0x101; 0x139 is odd and gives 0x13A. 0x138 and 0x149 fall in
    // neither range and stay as they are.
    const bool upperIsEven = c <= 0x137 || (c >= 0x14A && c <= 0x177);
    const bool upperIsOdd = (c >= 0x139 && c <= 0x148) || c >= 0x179;
    if ((upperIsEven && c % 2 == 0) || (upperIsOdd && c % 2 == 1)) return c + 1;
    return c;
}

int CompareItems(bool caseSensitive, std::string_view a, std::string_view b) {
    return caseSensitive ? CompareBytes(a, b) : CompareTextFolded(a, b);
}

// Blanks and control characters separate items unless the delimiter is
// strict; a NUL counts as one, and items holding one are always quoted so
// that they survive a round trip.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Inverse of SplitDelimited when both get the same delimiter, quote and strict setting.
std::string JoinDelimited(const TStrings& list, char delimiter, char quote, bool strict) {
    const int count = list.Count();
    // A single empty item would otherwise produce an empty text, which reads back as a list with
    // no items.
    if (count == 1 && list.Get(0).empty()) return std::string(2, quote);
    std::string result;
    for (int i = 0; i < count; ++i) {
        const std::string s = list.Get(i);
        const bool needsQuotes = std::any_of(s.begin(), s.end(), [&](char c) {
            return c == quote || c == delimiter || c == '\0' || (!strict && IsBlank(c));
        });
        if (i > 0) result += delimiter;
        if (needsQuotes) {
            result += quote;
            // Quotes inside the item are doubled: with a comma and double quotes, the item a"b is
            // written as "a""b".
            for (char c : s) {
                result += c;
                if (c == quote) result += quote;
            }
            result += quote;
        } else {
            result += s;
        }
    }
    return result;
}

// Replaces the contents of the list as one update. With a comma, double quotes and strict off, the
// text x, "b ""c""" y gives three items: x, then b "c", then y, since a blank alone also ends an
// item.
void SplitDelimited(TStrings& list, std::string_view text, char delimiter, char quote, bool strict) {
    list.BeginUpdate();
    try {
        list.Clear();
        size_t p = 0;
        const size_t n = text.size();
        auto skipBlanks = [&] {
            if (!strict)
                while (p < n && IsBlank(text[p])) ++p;
        };
        skipBlanks();
        while (p < n) {
            std::string item;
            if (text[p] == quote) {
                // Quoted item: a doubled quote stands for one; an unclosed
                // quote takes the rest of the text.
                ++p;
                while (p < n) {
                    if (text[p] == quote) {
                        if (p + 1 < n && text[p + 1] == quote) {
                            item += quote;
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    // Inside quotes, delimiters and blanks are ordinary characters.
                    item += text[p++];
                }
            } else {
                const size_t start = p;
                while (p < n && text[p] != delimiter && (strict || !IsBlank(text[p]))) ++p;
                item.assign(text.substr(start, p - start));
            }
            list.Add(item);
            skipBlanks();
            if (p < n && text[p] == delimiter) {
                // A delimiter as the very last character means one more, empty item, which the
                // loop would miss because p reaches n. So a lone comma gives two empty items,
                // matching what JoinDelimited writes for them.
                if (p + 1 == n) list.Add(std::string());
                ++p;
                skipBlanks();
            }
        }
    } catch (...) {
        // The update has to be closed on failure too, or updateCount_ would stay raised and
        // silence the list's notifications from then on.
        list.EndUpdate();
        throw;
    }
    list.EndUpdate();
}

// Text files are UTF-8 (a byte-order mark is dropped); UTF-16LE with its mark
// and, failing both, the ANSI code page are accepted as the older files used them.
std::string DecodeText(std::string_view bytes) {
    // The marks are tested first because they are explicit. FF FE can never be valid UTF-8, and
    // the ANSI conversion comes last as the fallback for bytes that failed the UTF-8 check.
    if (bytes.substr(0, 3) == kUtf8BomStrings) return std::string(bytes.substr(3));
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') return Utf16LEBytesToUtf8(bytes.substr(2));
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return AnsiToUtf8(bytes);
}

}  // namespace

// Compares code point by code point after folding, without building folded copies. C3 84 and C3 A4
// decode to 0xC4 and 0xE4, and the first folds to 0xE4, so they are equal.
int CompareTextFolded(std::string_view a, std::string_view b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = FoldCodePoint(NextCodePoint(a, i));
        const char32_t y = FoldCodePoint(NextCodePoint(b, j));
        if (x != y) return x < y ? -1 : 1;
    }
    // All shared positions were equal, so the text with something left over is the longer one and
    // sorts after its prefix.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

std::string FoldCase(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t p = 0;
    while (p < s.size()) {
        // ASCII, what names nearly always are, folds without decoding.
        if (const auto c = static_cast<unsigned char>(s[p]); c < 0x80) {
            out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            ++p;
            continue;
        }
        const size_t start = p;
        const char32_t cp = NextCodePoint(s, p);
        if (cp >= 0x110000) out += s[start];
        else AppendUtf8(out, FoldCodePoint(cp));
    }
    return out;
}

// ---- TStrings ----------------------------------------------------------------

void TStrings::InsertObject(int index, const std::string& s, TObject* obj) {
    // Two primitive edits wrapped in one update, so that listeners see a single change and not an
    // item still lacking its object.
    BeginUpdate();
    try {
        Insert(index, s);
        PutObject(index, obj);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TStrings::Add(const std::string& s) {
    const int index = Count();
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const std::string& s, TObject* obj) {
    const int index = Count();
    InsertObject(index, s, obj);
    return index;
}

// Object pointers are shared, not cloned, so at most one of the two lists may own them.
void TStrings::AddStrings(const TStrings& other) {
    const int count = other.Count();  // fixed first: adding a list to itself doubles it once
    BeginUpdate();
    try {
        for (int i = 0; i < count; ++i) AddObject(other.Get(i), other.GetObject(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Linear search for the first match under the list's case setting; -1 if there is none.
int TStrings::IndexOf(std::string_view s) const {
    const int count = Count();
    for (int i = 0; i < count; ++i)
        if (CompareItems(GetCaseSensitive(), Get(i), s) == 0) return i;
    return -1;
}

int TStrings::IndexOfName(std::string_view name) const {
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        const std::string s = Get(i);
        const size_t eq = s.find('=');
        // Items without '=' have no name and are skipped. The name ends at the first '=', so a=b=c
        // is found under a.
        if (eq != std::string::npos && CompareItems(GetCaseSensitive(), std::string_view(s).substr(0, eq), name) == 0)
            return i;
    }
    return -1;
}

// Searching for nullptr finds the first item that has no object.
int TStrings::IndexOfObject(const TObject* obj) const {
    const int count = Count();
    for (int i = 0; i < count; ++i)
        if (GetObject(i) == obj) return i;
    return -1;
}

void TStrings::Exchange(int a, int b) {
    // Both items are read in full before anything is written, because the first Put overwrites
    // what the second one needs.
    const std::string sa = Get(a);
    TObject* oa = GetObject(a);
    const std::string sb = Get(b);
    TObject* ob = GetObject(b);
    BeginUpdate();
    try {
        Put(a, sb);
        PutObject(a, ob);
        Put(b, sa);
        PutObject(b, oa);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::Move(int from, int to) {
    if (from == to) return;
    const std::string s = Get(from);
    TObject* obj = GetObject(from);
    // Checked before the delete, so that a bad target cannot cost the list its item.
    if (to < 0 || to >= Count()) IndexError(to);
    BeginUpdate();
    try {
        // The object is detached first so an owning list does not free it.
        PutObject(from, nullptr);
        Delete(from);
        // The target is the item's final index and needs no correction for the removal: moving 0
        // to 2 in A B C D leaves B C D, and inserting at 2 gives B C A D.
        InsertObject(to, s, obj);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

std::string TStrings::Names(int index) const {
    const std::string s = Get(index);
    const size_t eq = s.find('=');
    return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

std::string TStrings::ValueFromIndex(int index) const {
    // A negative index gives an empty string, so a failed IndexOfName result can be passed
    // straight in.
    if (index < 0) return {};
    const std::string s = Get(index);
    const size_t eq = s.find('=');
    return eq == std::string::npos ? std::string() : s.substr(eq + 1);
}

// A missing name and a name with an empty value both give an empty string; IndexOfName tells them
// apart.
std::string TStrings::Values(std::string_view name) const {
    const int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(i);
}

// An empty value removes the first item of that name, so this method never stores name= with
// nothing after it.
void TStrings::SetValue(std::string_view name, const std::string& value) {
    int i = IndexOfName(name);
    if (!value.empty()) {
        if (i < 0) i = Add(std::string());
        Put(i, std::string(name) + "=" + value);
    } else if (i >= 0) {
        Delete(i);
    }
}

// Every item, the last included, ends with a line feed. That keeps trailing empty items: a
// followed by an empty item becomes a\n\n, which SetText reads back as two items.
std::string TStrings::GetText() const {
    std::string result;
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        result += Get(i);
        result += '\n';
    }
    return result;
}

// Same result as the base method, but the size is summed first so the string is allocated once and
// the items are not copied through Get.
std::string TStringList::GetText() const {
    size_t size = 0;
    for (const Item& item : items_) size += item.s.size() + 1;
    std::string result;
    result.reserve(size);
    for (const Item& item : items_) {
        result += item.s;
        result += '\n';
    }
    return result;
}

// Accepts CR, LF and CRLF, even mixed. An item that itself contains a line break therefore comes
// back from GetText and SetText as several items.
void TStrings::SetText(std::string_view text) {
    BeginUpdate();
    try {
        Clear();
        size_t p = 0;
        while (p < text.size()) {
            const size_t end = text.find_first_of("\r\n", p);
            if (end == std::string_view::npos) {
                Add(std::string(text.substr(p)));
                break;
            }
            Add(std::string(text.substr(p, end - p)));
            p = end + 1;
            // Skips the LF of a CRLF pair, which would otherwise count as a second, empty line.
            // For a\r\nb, end is 1 and p goes from 2 to 3, where b starts.
            if (text[end] == '\r' && p < text.size() && text[p] == '\n') ++p;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Comma, double quote and non-strict blanks are fixed here, whatever Delimiter, QuoteChar and
// StrictDelimiter hold.
std::string TStrings::GetCommaText() const { return JoinDelimited(*this, ',', '"', false); }

void TStrings::SetCommaText(std::string_view text) { SplitDelimited(*this, text, ',', '"', false); }

std::string TStrings::GetDelimitedText() const { return JoinDelimited(*this, Delimiter, QuoteChar, StrictDelimiter); }

void TStrings::SetDelimitedText(std::string_view text) {
    SplitDelimited(*this, text, Delimiter, QuoteChar, StrictDelimiter);
}

void TStrings::LoadFromFile(const std::string& fileName) { SetText(DecodeText(ReadFileBytes(fileName))); }

void TStrings::SaveToFile(const std::string& fileName) const { WriteFileBytesAtomic(fileName, GetText()); }

void TStrings::LoadFromStream(TStream& s) {
    // Reads from the current position to the end, not from the start of the stream. With nothing
    // left, the list ends up empty.
    const int64_t remaining = s.Remaining();
    std::string bytes;
    if (remaining > 0) bytes = s.ReadBytes(static_cast<size_t>(remaining));
    SetText(DecodeText(bytes));
}

void TStrings::SaveToStream(TStream& s) const { s.WriteBytes(GetText()); }

void TStrings::BeginUpdate() {
    // Announced before the count goes up, because Changing is silent once updateCount_ is above
    // zero. Nested calls only count.
    if (updateCount_ == 0) SetUpdateState(true);
    ++updateCount_;
}

void TStrings::EndUpdate() {
    if (updateCount_ <= 0) return;
    // Lowered before SetUpdateState for the same reason: Changed reports only at zero. An
    // unmatched EndUpdate has already returned above.
    --updateCount_;
    if (updateCount_ == 0) SetUpdateState(false);
}

void TStrings::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TStrings*>(&source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // Without this test, assigning a list to itself would clear the source before it is copied.
    if (other == this) return;
    BeginUpdate();
    try {
        Clear();
        // Besides the items, only these three settings are taken over; case sensitivity stays that
        // of the target.
        Delimiter = other->Delimiter;
        QuoteChar = other->QuoteChar;
        StrictDelimiter = other->StrictDelimiter;
        AddStrings(*other);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::Changed() {
    if (updateCount_ == 0 && OnChange) OnChange(*this);
}

void TStrings::Changing() {
    if (updateCount_ == 0 && OnChanging) OnChanging(*this);
}

// Entering an update announces one change, leaving it reports one.
void TStrings::SetUpdateState(bool updating) {
    if (updating) Changing();
    else Changed();
}

// ---- TStringList -------------------------------------------------------------

TStringList::~TStringList() {
    // Handlers are dropped first, so an object whose destructor reaches back into this list cannot
    // trigger them during teardown.
    OnChange = nullptr;
    OnChanging = nullptr;
    if (OwnsObjects)
        for (Item& item : items_) delete item.obj;
}

std::string TStringList::Get(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
    return items_[static_cast<size_t>(index)].s;
}

void TStringList::Put(int index, const std::string& s) {
    // A new string could belong elsewhere in the order, and Find relies on that order.
    if (sorted_) SortedError();
    if (index < 0 || index >= Count()) IndexError(index);
    Changing();
    items_[static_cast<size_t>(index)].s = s;
    Changed();
}

TObject* TStringList::GetObject(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
    return items_[static_cast<size_t>(index)].obj;
}

// Allowed on a sorted list, since objects play no part in the order. The previous object is not
// freed even when OwnsObjects is set; the caller has to deal with it.
void TStringList::PutObject(int index, TObject* obj) {
    if (index < 0 || index >= Count()) IndexError(index);
    Changing();
    items_[static_cast<size_t>(index)].obj = obj;
    Changed();
}

void TStringList::Insert(int index, const std::string& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const std::string& s, TObject* obj) {
    if (sorted_) SortedError();
    // Unlike the other index checks, this one admits index == Count(), which appends.
    if (index < 0 || index > Count()) IndexError(index);
    Changing();
    items_.insert(items_.begin() + index, Item{s, obj});
    Changed();
}

void TStringList::Delete(int index) {
    if (index < 0 || index >= Count()) IndexError(index);
    Changing();
    // The item leaves the list before its object is destroyed, so the list never holds a dangling
    // pointer while the destructor runs.
    TObject* obj = items_[static_cast<size_t>(index)].obj;
    items_.erase(items_.begin() + index);
    if (OwnsObjects) delete obj;
    Changed();
}

void TStringList::Clear() {
    if (items_.empty()) return;
    Changing();
    std::vector<Item> old;
    // The items are moved out first, so the destructors of owned objects see a list that is
    // already empty.
    old.swap(items_);
    if (OwnsObjects)
        for (Item& item : old) delete item.obj;
    Changed();
}

int TStringList::Add(const std::string& s) { return AddObject(s, nullptr); }

// On a sorted list an ignored or refused duplicate is not stored, and neither
// is its object (the caller keeps it).
int TStringList::AddObject(const std::string& s, TObject* obj) {
    int index = Count();
    if (sorted_) {
        // Find sets index to the first equal item or to the insertion point. Accepted duplicates
        // thus go in front of their equals, while dupIgnore returns the index of the item already
        // there.
        if (Find(s, index)) {
            if (Duplicates == TDuplicates::dupIgnore) return index;
            if (Duplicates == TDuplicates::dupError) throw EListError("String list does not allow duplicates");
        }
    }
    Changing();
    items_.insert(items_.begin() + index, Item{s, obj});
    Changed();
    return index;
}

void TStringList::Move(int from, int to) {
    if (from < 0 || from >= Count()) IndexError(from);
    if (to < 0 || to >= Count()) IndexError(to);
    if (sorted_) SortedError();
    if (from == to) return;
    Changing();
    const auto f = items_.begin() + from;
    const auto t = items_.begin() + to;
    // Rotating shifts only the items between the two positions and never drops the object pointer.
    // In A B C D, moving 0 to 2 rotates A B C into B C A; moving 2 to 0 gives C A B.
    if (from < to) std::rotate(f, f + 1, t + 1);
    else std::rotate(t, f, f + 1);
    Changed();
}

int TStringList::IndexOf(std::string_view s) const {
    if (!sorted_) return TStrings::IndexOf(s);
    int index = 0;
    return Find(s, index) ? index : -1;
}

void TStringList::Exchange(int a, int b) {
    if (a < 0 || a >= Count()) IndexError(a);
    if (b < 0 || b >= Count()) IndexError(b);
    Changing();
    std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
    Changed();
}

// Binary search; index receives the first matching item or the place where s
// belongs.
bool TStringList::Find(std::string_view s, int& index) const {
    int lo = 0;
    int hi = Count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        // An equal item moves hi down, not lo up, which leads to the first match. Looking for c in
        // a c c e, hi goes 4, 2, 1, then a moves lo to 1, and index is 1.
        if (CompareStrings(items_[static_cast<size_t>(mid)].s, s) < 0) lo = mid + 1;
        else hi = mid;
    }
    index = lo;
    return lo < Count() && CompareStrings(items_[static_cast<size_t>(lo)].s, s) == 0;
}

void TStringList::Sort() {
    CustomSort([](const TStringList& list, int a, int b) {
        return list.CompareStrings(list.items_[static_cast<size_t>(a)].s, list.items_[static_cast<size_t>(b)].s);
    });
}

// A sorted list is kept in order already. The comparison sees the items at
// their positions before the sort; equal items keep their order.
void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare) {
    if (sorted_ || items_.size() < 2) return;
    std::vector<int> order(items_.size());
    std::iota(order.begin(), order.end(), 0);
    // Positions are sorted instead of items, so nothing moves while compare runs, and an exception
    // from it leaves the list untouched. For c a b, order becomes 1 2 0.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    Changing();
    std::vector<Item> sortedItems;
    sortedItems.reserve(items_.size());
    for (int i : order) sortedItems.push_back(std::move(items_[static_cast<size_t>(i)]));
    items_.swap(sortedItems);
    Changed();
}

void TStringList::SetSorted(bool sorted) {
    if (sorted == sorted_) return;
    // Sorted before the flag is set, because CustomSort returns at once when sorted_ is true.
    // Switching the flag off leaves the items where they are.
    if (sorted) Sort();
    sorted_ = sorted;
}

int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
    return CompareItems(GetCaseSensitive(), a, b);
}

// The order of a sorted list depends on the comparison, so it is rebuilt.
void TStringList::SetCaseSensitive(bool value) {
    if (value == GetCaseSensitive()) return;
    // The new setting has to be in place before Sort, which compares through GetCaseSensitive.
    TStrings::SetCaseSensitive(value);
    if (sorted_) {
        // sorted_ is lowered for this block, since Sort would otherwise take the list as already
        // in order and do nothing.
        TValueScope sorted(sorted_, false);
        Sort();
    }
}

}  // namespace qmx
