// String lists with an object per line and change notification.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/object.h"

namespace qmx {

class TStream;

enum class TDuplicates { dupIgnore, dupAccept, dupError };

// Compares UTF-8 texts code point by code point with FoldCase applied:
// negative, zero or positive.
int CompareTextFolded(std::string_view a, std::string_view b);
// Lower-case form for case-insensitive names: ASCII, Latin-1 and Latin
// Extended-A letters (all Polish letters); other bytes stay as they are.
std::string FoldCase(std::string_view s);

class TStrings : public TPersistent {
public:
    using TNotifyEvent = std::function<void(TStrings& sender)>;

    virtual int Count() const = 0;
    virtual std::string Get(int index) const = 0;  // EListError out of range
    virtual void Put(int index, const std::string& s) = 0;
    virtual TObject* GetObject(int index) const = 0;
    virtual void PutObject(int index, TObject* obj) = 0;
    virtual void Insert(int index, const std::string& s) = 0;
    virtual void InsertObject(int index, const std::string& s, TObject* obj);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual int Add(const std::string& s);
    virtual int AddObject(const std::string& s, TObject* obj);
    void AddStrings(const TStrings& other);
    virtual int IndexOf(std::string_view s) const;  // ASCII case-insensitive unless CaseSensitive
    int IndexOfName(std::string_view name) const;
    int IndexOfObject(const TObject* obj) const;
    virtual void Exchange(int a, int b);
    virtual void Move(int from, int to);

    std::string operator[](int index) const { return Get(index); }

    // "Name=Value" lines.
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    std::string Values(std::string_view name) const;
    void SetValue(std::string_view name, const std::string& value);  // empty value deletes

    // Lines joined by "\n" (each line ended); setting splits at \r\n, \n or \r.
    virtual std::string GetText() const;
    void SetText(std::string_view text);
    std::string GetCommaText() const;
    void SetCommaText(std::string_view text);
    char Delimiter = ',';
    char QuoteChar = '"';
    bool StrictDelimiter = false;
    std::string GetDelimitedText() const;
    void SetDelimitedText(std::string_view text);

    // Case-insensitive comparisons fold ASCII and the Latin letters of the
    // ANSI code pages ("Ą" equals "ą"). A sorted list sorts itself again.
    bool GetCaseSensitive() const { return caseSensitive_; }
    virtual void SetCaseSensitive(bool value) { caseSensitive_ = value; }

    // Files and streams hold UTF-8 text; a UTF-8 byte-order mark is skipped.
    // Older files are accepted too: UTF-16LE with its mark, and text that is
    // not valid UTF-8 is read in the ANSI code page.
    void LoadFromFile(const std::string& fileName);  // EFOpenError
    void SaveToFile(const std::string& fileName) const;  // written atomically
    void LoadFromStream(TStream& s);
    void SaveToStream(TStream& s) const;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    void Assign(const TPersistent& source) override;
    void DefineProperties(TFiler& filer) override;

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    // Called around each change; suppressed while updating.
    virtual void Changed();
    virtual void Changing();
    virtual void SetUpdateState(bool updating);

private:
    int updateCount_ = 0;
    bool caseSensitive_ = false;
};

class TStringList : public TStrings {
public:
    TStringList() = default;
    explicit TStringList(bool ownsObjects) : OwnsObjects(ownsObjects) {}
    ~TStringList() override;
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;

    int Count() const override { return static_cast<int>(items_.size()); }
    std::string Get(int index) const override;
    // Joined in one piece, sized first (a long table's text is large).
    std::string GetText() const override;
    void Put(int index, const std::string& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* obj) override;
    void Insert(int index, const std::string& s) override;
    void InsertObject(int index, const std::string& s, TObject* obj) override;
    void Delete(int index) override;
    void Clear() override;
    int Add(const std::string& s) override;
    int AddObject(const std::string& s, TObject* obj) override;
    int IndexOf(std::string_view s) const override;
    void Exchange(int a, int b) override;
    // Refused on a sorted list (the item stays where it is).
    void Move(int from, int to) override;

    // Binary search (sorted lists only): index gets the first match or the
    // place where s belongs.
    bool Find(std::string_view s, int& index) const;
    void Sort();
    void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);
    bool GetSorted() const { return sorted_; }
    void SetSorted(bool sorted);
    void SetCaseSensitive(bool value) override;
    // For Add on a sorted list; an ignored or refused duplicate is not stored,
    // nor is its object.
    TDuplicates Duplicates = TDuplicates::dupIgnore;
    bool OwnsObjects = false;

private:
    struct Item {
        std::string s;
        TObject* obj = nullptr;
    };
    std::vector<Item> items_;
    bool sorted_ = false;
    int CompareStrings(std::string_view a, std::string_view b) const;
};

}  // namespace qmx
