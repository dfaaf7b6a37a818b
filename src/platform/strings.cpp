/*
 * Keeps an ordered list of strings, each with an optional object pointer beside it. The base class
 * builds adding, copying and searching out of a few primitives (Count, Get, GetObject, Insert,
 * PutObject), so a descendant that supplies those gets the rest. TStringList supplies them over
 * one vector of string and pointer pairs, which keeps a line and its object together when lines
 * are inserted or deleted. Searches go through SameText and therefore ignore ASCII case.
 */
#include "strings.h"

#include "sysutils.h"

namespace qmx {

// Temporary bodies; the full implementation follows.
void TStrings::InsertObject(int index, const std::string& s, TObject* obj) { Insert(index, s); PutObject(index, obj); }
int TStrings::Add(const std::string& s) { int i = Count(); Insert(i, s); return i; }
// The object goes to the index Add returns, so a descendant whose Add places the line elsewhere
// still gets it on the right line.
int TStrings::AddObject(const std::string& s, TObject* obj) { int i = Add(s); PutObject(i, obj); return i; }
void TStrings::AddStrings(const TStrings& other) { for (int i = 0; i < other.Count(); ++i) AddObject(other.Get(i), other.GetObject(i)); }
// Linear search from the top: the first of several equal lines wins, and -1 means none.
int TStrings::IndexOf(std::string_view s) const { for (int i = 0; i < Count(); ++i) if (SameText(Get(i), s)) return i; return -1; }
int TStrings::IndexOfName(std::string_view) const { return -1; }
// Compares addresses, not contents; nullptr finds the first line without an object.
int TStrings::IndexOfObject(const TObject* obj) const { for (int i = 0; i < Count(); ++i) if (GetObject(i) == obj) return i; return -1; }
void TStrings::Exchange(int, int) {}
void TStrings::Move(int, int) {}
std::string TStrings::Names(int) const { return {}; }
std::string TStrings::ValueFromIndex(int) const { return {}; }
std::string TStrings::Values(std::string_view) const { return {}; }
void TStrings::SetValue(std::string_view, const std::string&) {}
// Every line gets a line feed, the last one too: "a" and "b" give "a\nb\n", an empty list gives an
// empty string.
std::string TStrings::GetText() const { std::string r; for (int i = 0; i < Count(); ++i) r += Get(i) + "\n"; return r; }
void TStrings::SetText(std::string_view) {}
std::string TStrings::GetCommaText() const { return {}; }
void TStrings::SetCommaText(std::string_view) {}
std::string TStrings::GetDelimitedText() const { return {}; }
void TStrings::SetDelimitedText(std::string_view) {}
void TStrings::LoadFromFile(const std::string&) {}
void TStrings::SaveToFile(const std::string&) const {}
void TStrings::LoadFromStream(TStream&) {}
void TStrings::SaveToStream(TStream&) const {}
// A count rather than a flag, so pairs of BeginUpdate and EndUpdate can nest.
void TStrings::BeginUpdate() { ++updateCount_; }
void TStrings::EndUpdate() { --updateCount_; }
void TStrings::Assign(const TPersistent& source) { TPersistent::Assign(source); }
void TStrings::Changed() {}
void TStrings::Changing() {}
void TStrings::SetUpdateState(bool) {}

TStringList::~TStringList() { Clear(); }
// A negative index turns into a huge size_t, so at() throws std::out_of_range for it just as for
// one past the end.
std::string TStringList::Get(int index) const { return items_.at(static_cast<size_t>(index)).s; }
void TStringList::Put(int index, const std::string& s) { items_.at(static_cast<size_t>(index)).s = s; }
TObject* TStringList::GetObject(int index) const { return items_.at(static_cast<size_t>(index)).obj; }
void TStringList::PutObject(int index, TObject* obj) { items_.at(static_cast<size_t>(index)).obj = obj; }
// index must lie in 0..Count(); Count() itself appends. Unlike Get, nothing checks it here.
void TStringList::Insert(int index, const std::string& s) { items_.insert(items_.begin() + index, Item{s, nullptr}); }
void TStringList::InsertObject(int index, const std::string& s, TObject* obj) { items_.insert(items_.begin() + index, Item{s, obj}); }
void TStringList::Delete(int index) { items_.erase(items_.begin() + index); }
void TStringList::Clear() { items_.clear(); }
int TStringList::Add(const std::string& s) { items_.push_back(Item{s, nullptr}); return Count() - 1; }
int TStringList::AddObject(const std::string& s, TObject* obj) { items_.push_back(Item{s, obj}); return Count() - 1; }
int TStringList::IndexOf(std::string_view s) const { return TStrings::IndexOf(s); }
void TStringList::Exchange(int, int) {}
bool TStringList::Find(std::string_view s, int& index) const { index = IndexOf(s); return index >= 0; }
void TStringList::Sort() {}
void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>&) {}
void TStringList::SetSorted(bool sorted) { sorted_ = sorted; }
int TStringList::CompareStrings(std::string_view a, std::string_view b) const { return CompareText(a, b); }

}  // namespace qmx
