// Language files and the texts every window and message is built from.
//
// Language files "Qmx50_3D_*.lng" are profile files with section "ID"
// ("Id_Jezyk", "Nazwa_Jezyk"), one section per window (keys
// "Component.property" or "Component.property.index") and section "Strings"
// (message keys). English is always applied first and the chosen language is
// laid over it, so anything missing in the chosen language stays English.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/components/component.h"

namespace qmx {

class TStrings;
class TIniFileEx;

// A name and a value: a language's display name and id in the list of
// language files.
class TLista_Jezyk_Item : public TCollectionItem {
    QMX_DECLARE_CLASS(TLista_Jezyk_Item)
public:
    explicit TLista_Jezyk_Item(TCollection* collection);

    std::string Nazwa;
    std::string Wartosc;
};

class TLista_Jezyk : public TCollection {
    QMX_DECLARE_CLASS(TLista_Jezyk)
public:
    TLista_Jezyk();

    TLista_Jezyk_Item* GetItem(int index) const { return ItemAs<TLista_Jezyk_Item>(index); }
    TLista_Jezyk_Item* Add() { return AddAs<TLista_Jezyk_Item>(); }

protected:
    void Update(TCollectionItem* item) override {}
};

// An immutable table of texts by key (case-sensitive), in the order in which
// the keys were first loaded. Readers hold a snapshot while merges build the
// next one.
class TLanguageDictionary {
public:
    struct Entry {
        std::string Nazwa;  // key
        std::string Wartosc;  // text
    };

    int Count() const { return static_cast<int>(items_.size()); }
    const Entry& Item(int index) const { return items_.at(static_cast<size_t>(index)); }
    // The text of a key, or nullptr when the table lacks it.
    const std::string* Find(std::string_view key) const;

private:
    friend class TLanguage;
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    // Overwrites the text of a known key or appends a new one.
    void Set(const std::string& key, const std::string& text);

    std::vector<Entry> items_;
    std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> index_;
};

inline constexpr std::string_view kLanguageFileMask = "Qmx50_3D_*.lng";
// Folder of the language files below the program folder.
inline constexpr std::string_view kLanguagesFolder = "Languages/";

// The system's default language identifier (only its low byte, the primary
// language, is used): 0x07 German, 0x15 Polish, 0x09 English.
using TSystemLanguageSource = std::function<uint16_t()>;
// Shows an error message box (text, caption).
using TErrorMessageBox = std::function<void(const std::string& text, const std::string& caption)>;
// The bytes of a language file; throws when it cannot be read.
using TLanguageFileReader = std::function<std::string(const std::string& fileName)>;

// Language identifier of a POSIX locale name ("de_DE.UTF-8" gives 0x07);
// 0 (neutral) for unknown languages, "C" and "POSIX".
uint16_t LanguageIdFromLocale(std::string_view locale);
// From the locale that decides message language: LC_ALL, else LC_MESSAGES,
// else LANG (the first one set and non-empty).
uint16_t SystemDefaultLanguageId();

// A language text used as a pattern: each "%s" takes the next argument in
// turn (an empty text once they run out), arguments left over are dropped and
// every other "%" stays as it is. Language files are edited by hand, so no
// pattern may fail: this never throws.
std::string FillLanguagePattern(std::string_view pattern, std::initializer_list<std::string_view> args);

// A file dialog's title from the language text of its filter pattern
// ("Positioning files (*.%s)|*.%s"): the text before the first "(", without
// the blanks that part ends in.
std::string FileDialogTitle(std::string_view pattern);

// Appends one item per language file in folder (Nazwa = "Nazwa_Jezyk",
// Wartosc = "Id_Jezyk") and its full path to paths at the same position.
// Files come in name order without regard to case; unreadable files and
// files without an id are skipped.
void FindLanguageFiles(const std::string& folder, TLista_Jezyk& list, TStrings& paths);

// The language state of the program: the chosen language id and the
// dictionary of texts. Owned by the application and passed to every window.
class TLanguage {
public:
    // languagesFolder: the folder holding the language files, usually
    // TProgramPaths::DataPath(kLanguagesFolder).
    explicit TLanguage(std::string languagesFolder);
    ~TLanguage();
    TLanguage(const TLanguage&) = delete;
    TLanguage& operator=(const TLanguage&) = delete;

    // The chosen language ("en", "pl", "de", ...); the settings file reads
    // and writes it.
    std::string LanguageId = "en";
    // Where DefaultLanguageId gets the system language; defaults to
    // SystemDefaultLanguageId.
    TSystemLanguageSource SystemLanguage;
    // How TranslateForm reports missing English texts; defaults to standard
    // error until dialogs are available.
    TErrorMessageBox ShowError;
    // How the language files are read; defaults to the disk. Each file is
    // read and parsed once: its texts are kept for English and the chosen
    // language, and a window's translation never reads the disk again.
    TLanguageFileReader ReadFile;

    const std::string& LanguagesFolder() const { return folder_; }

    void FindLanguageFiles(TLista_Jezyk& list, TStrings& paths) const;
    // An empty id becomes "de", "pl" or "en" after the system language; a
    // non-empty id is kept.
    void DefaultLanguageId(std::string& id) const;
    // Translates one window from the file with that id; false when no file
    // has it. Works on any component tree through published properties: the
    // class decides (first row it inherits from) which keys apply:
    //   TForm; TBitBtn, TTabSheet, TGroupBox, TLabel, TButton, TRadioButton,
    //   TCheckBox, TSpeedButton, TRpLabel; TMenuItem   Caption, Hint
    //   TNotebook        page.N    -> Pages (TStrings)
    //   TRadioGroup      Caption, Hint, items.N -> Items (TStrings)
    //   TComboBox        Hint, items.N -> Items (TStrings)
    //   THeaderListbox   Hint, items.N -> Sections[N].Text (collection)
    //   TChartSeries     Title
    //   TDBGrid          Hint, columns.N -> Columns[N].Title.Caption
    // Anything else, and any key that fails, is skipped.
    bool ApplyLanguageToForm(TComponent& form, const std::string& id) const;
    // Reads the file with that id afresh (its kept texts are replaced) and
    // merges its section "Strings" into the texts; false when no file has it
    // or reading fails.
    bool LoadLanguageStrings(const std::string& id);
    // English first, then the chosen language (made the system default when
    // empty). Called by every window when it is created. Both merges reach
    // the readers together, so no other thread sees English texts in between.
    void TranslateForm(TComponent& form, std::string& id);
    void TranslateForm(TComponent& form) { TranslateForm(form, LanguageId); }
    // Which components of a window a translation reaches.
    using TComponentFilter = std::function<bool(const TComponent&)>;
    // Translates only the components of the window that only accepts (a
    // part made after the window was translated) as TranslateForm would:
    // English, then the language in force. The texts stay as they are.
    void TranslatePart(TComponent& form, const TComponentFilter& only) const;

    // The text of a key, empty when unknown. Safe from any thread, also while
    // the window thread merges texts.
    std::string GetLanguageText(std::string_view key) const;
    void GetLanguageText(std::string_view key, std::string& text) const { text = GetLanguageText(key); }

    // The current dictionary; it never changes, later merges make a new one.
    std::shared_ptr<const TLanguageDictionary> LanguageTexts() const;

private:
    struct TFoundFile {
        std::string Id;
        std::string Path;
        std::shared_ptr<const TIniFileEx> Texts;  // parsed; null once released or unread
    };
    // The parsed file whose id equals id exactly (the first in name order),
    // read on first use, or afresh when reread; null when no file has that
    // id or it cannot be read. The folder is searched once, on first use:
    // the search reads every file and keeps what it parsed until a
    // translation has chosen its language.
    std::shared_ptr<const TIniFileEx> FileTexts(const std::string& id, bool reread = false) const;
    // Drops the parsed texts of every file but English's and the chosen one's.
    void KeepOnly(const std::string& chosenId) const;
    std::shared_ptr<const TIniFileEx> Parse(const std::string& path) const;
    // Section "Strings" of a language file into texts.
    static void MergeStrings(const TIniFileEx& file, TLanguageDictionary& texts);
    void Publish(std::shared_ptr<const TLanguageDictionary> texts);
    bool ApplyLanguageToForm(TComponent& form, const std::string& id, const TComponentFilter& only) const;

    std::string folder_;
    mutable std::mutex filesLock_;  // guards filesById_
    mutable std::optional<std::vector<TFoundFile>> filesById_;  // name order
    mutable std::mutex textsLock_;  // guards only the pointer swap and copy
    std::shared_ptr<const TLanguageDictionary> texts_;
    std::mutex mergeLock_;  // one merge at a time
    // The texts a translation merged last and the table it published: a
    // window translated with the same files adds nothing to that table.
    const TIniFileEx* mergedEnglish_ = nullptr;
    const TIniFileEx* mergedChosen_ = nullptr;
    const TLanguageDictionary* mergedInto_ = nullptr;
};

}  // namespace qmx
