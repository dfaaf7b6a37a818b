#include "core/language.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <span>

#include "platform/rtl/files.h"
#include "platform/rtl/streams.h"
#include "core/inifile_ex.h"
#include "platform/components/strings.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/typinfo.h"

namespace qmx {

namespace {

constexpr std::string_view kIdSection = "ID";
constexpr std::string_view kIdKey = "Id_Jezyk";
constexpr std::string_view kNameKey = "Nazwa_Jezyk";
constexpr std::string_view kStringsSection = "Strings";

constexpr uint16_t kLangGerman = 0x07;
constexpr uint16_t kLangEnglish = 0x09;
constexpr uint16_t kLangPolish = 0x15;

constexpr const char* kNoLanguageFilesText =
    "There are no files with language text version ! Change application language or install application again !!!";
constexpr const char* kNoLanguageFilesCaption = "Error !!!";

// ---- window translation ---------------------------------------------------------

// An indexed key ("Combo.items.2") addresses an entry of a published TStrings,
// or a string property (dotted itemPath) of an item of a published collection.
struct TIndexedTarget {
    std::string_view keyName;  // property part of the key
    std::string_view property;  // published property holding the list
    std::string_view itemPath;  // empty: the list is a TStrings
};

// Which properties a class takes from a language file. Rows are tried in
// order and the first class the target inherits from decides alone.
struct TTranslationRow {
    std::span<const std::string_view> classes;
    std::span<const std::string_view> plain;  // key property part = published name
    std::optional<TIndexedTarget> indexed;
};

constexpr std::string_view kFormClasses[] = {"TForm"};
constexpr std::string_view kCaptionControls[] = {"TBitBtn",      "TTabSheet", "TGroupBox",    "TLabel",  "TButton",
                                                 "TRadioButton", "TCheckBox", "TSpeedButton", "TRpLabel"};
constexpr std::string_view kNotebookClasses[] = {"TNotebook"};
constexpr std::string_view kRadioGroupClasses[] = {"TRadioGroup"};
constexpr std::string_view kComboBoxClasses[] = {"TComboBox"};
constexpr std::string_view kHeaderListboxClasses[] = {"THeaderListbox"};
constexpr std::string_view kMenuItemClasses[] = {"TMenuItem"};
constexpr std::string_view kSeriesClasses[] = {"TChartSeries"};
constexpr std::string_view kDBGridClasses[] = {"TDBGrid"};

constexpr std::string_view kCaptionHint[] = {"Caption", "Hint"};
constexpr std::string_view kHint[] = {"Hint"};
constexpr std::string_view kTitle[] = {"Title"};

constexpr TTranslationRow kTranslationTable[] = {
    {kFormClasses, kCaptionHint, std::nullopt},
    {kCaptionControls, kCaptionHint, std::nullopt},
    {kNotebookClasses, {}, TIndexedTarget{"page", "Pages", ""}},
    {kRadioGroupClasses, kCaptionHint, TIndexedTarget{"items", "Items", ""}},
    {kComboBoxClasses, kHint, TIndexedTarget{"items", "Items", ""}},
    {kHeaderListboxClasses, kHint, TIndexedTarget{"items", "Sections", "Text"}},
    {kMenuItemClasses, kCaptionHint, std::nullopt},
    {kSeriesClasses, kTitle, std::nullopt},
    {kDBGridClasses, kHint, TIndexedTarget{"columns", "Columns", "Title.Caption"}},
};

const TTranslationRow* TranslationRowFor(const TObject& target) {
    for (const TTranslationRow& row : kTranslationTable) {
        for (std::string_view cls : row.classes) {
            if (target.InheritsFrom(cls)) return &row;
        }
    }
    return nullptr;
}

// Sets one string property from the file, the current text being the default
// (an empty value in the file empties the property).
void TranslateStrProp(const TIniFileEx& ini, std::string_view section, std::string_view key, TObject& obj,
                      std::string_view property) {
    const std::string current = GetStrProp(obj, property);
    SetStrProp(obj, property, ini.ReadString(section, key, current));
}

// Sets entry `index` of the list property; a bad index leaves everything as it is.
void TranslateIndexed(const TIniFileEx& ini, std::string_view section, std::string_view key, TObject& target,
                      const TIndexedTarget& where, int64_t index) {
    TObject* list = GetObjectProp(target, where.property);
    if (auto* strings = dynamic_cast<TStrings*>(list)) {
        if (index < 0 || index >= strings->Count()) return;
        const int i = static_cast<int>(index);
        strings->Put(i, ini.ReadString(section, key, strings->Get(i)));
        return;
    }
    auto* collection = dynamic_cast<TCollection*>(list);
    if (collection == nullptr || index < 0 || index >= collection->Count()) return;
    TObject* obj = collection->Items(static_cast<int>(index));
    std::string_view path = where.itemPath;
    for (size_t dot = path.find('.'); dot != std::string_view::npos; dot = path.find('.')) {
        obj = GetObjectProp(*obj, path.substr(0, dot));
        if (obj == nullptr) return;
        path.remove_prefix(dot + 1);
    }
    TranslateStrProp(ini, section, key, *obj, path);
}

// A window's components by name without regard to case (the first of a
// name wins, as FindComponent finds it), and the translation row of each
// class: a window's section has hundreds of keys over thousands of
// components, so each is looked up once per translation, not per key.
class TFormIndex {
public:
    explicit TFormIndex(const TComponent& form) {
        const int n = form.ComponentCount();
        byName_.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            TComponent* c = form.Components(i);
            // Names stay as they are while a window is translated.
            if (!c->GetName().empty()) byName_.push_back({c->GetName(), c});
        }
        // Stable: of equal names the first in the window's order comes first.
        std::stable_sort(byName_.begin(), byName_.end(),
                         [](const TNamed& a, const TNamed& b) { return CompareText(a.first, b.first) < 0; });
    }
    TComponent* Find(std::string_view name) const {
        if (name.empty()) return nullptr;
        const auto it = std::lower_bound(byName_.begin(), byName_.end(), name, [](const TNamed& a, std::string_view n) {
            return CompareText(a.first, n) < 0;
        });
        return it != byName_.end() && SameText(it->first, name) ? it->second : nullptr;
    }
    const TTranslationRow* RowFor(const TObject& target) {
        const TClassInfo* cls = &target.ClassInfo();
        for (const auto& [known, row] : rows_)
            if (known == cls) return row;
        return rows_.emplace_back(cls, TranslationRowFor(target)).second;
    }

private:
    using TNamed = std::pair<std::string_view, TComponent*>;
    std::vector<TNamed> byName_;
    std::vector<std::pair<const TClassInfo*, const TTranslationRow*>> rows_;
};

// One key of a window's section: "Component.property" or
// "Component.property.index".
void ApplyTranslationKey(const TIniFileEx& ini, const std::string& section, std::string_view key, TComponent& form,
                         TFormIndex& index, const TLanguage::TComponentFilter& only) {
    const size_t dot = key.find('.');
    if (dot == std::string_view::npos) return;
    const std::string_view componentName = key.substr(0, dot);
    const std::string_view rest = key.substr(dot + 1);
    const size_t restDot = rest.find('.');
    const std::string_view property = rest.substr(0, restDot);
    // Without an index the property itself is taken, which is no number.
    const std::string_view indexText = restDot == std::string_view::npos ? property : rest.substr(restDot + 1);

    // The window's own name must match exactly; its components are found
    // without regard to case.
    TComponent* target = nullptr;
    if (componentName == form.GetName()) target = &form;
    else target = index.Find(componentName);
    if (target == nullptr || (only && !only(*target))) return;

    const TTranslationRow* row = index.RowFor(*target);
    if (row == nullptr) return;
    for (std::string_view name : row->plain) {
        if (SameText(property, name)) {
            TranslateStrProp(ini, section, key, *target, name);
            return;
        }
    }
    if (row->indexed && SameText(property, row->indexed->keyName)) {
        int64_t index = 0;
        if (!TryStrToInt(indexText, index)) return;
        TranslateIndexed(ini, section, key, *target, *row->indexed, index);
    }
}

}  // namespace

// ---- TLista_Jezyk -------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TLista_Jezyk_Item, TCollectionItem)
    .Str("Nazwa", &TLista_Jezyk_Item::Nazwa)
    .Str("Wartosc", &TLista_Jezyk_Item::Wartosc)
QMX_END_CLASS()
// clang-format on

TLista_Jezyk_Item::TLista_Jezyk_Item(TCollection* collection) : TCollectionItem(collection) {}

// clang-format off
QMX_BEGIN_CLASS(TLista_Jezyk, TCollection)
QMX_END_CLASS()
// clang-format on

TLista_Jezyk::TLista_Jezyk() : TCollection(TLista_Jezyk_Item::StaticClassInfo()) {}

// ---- TLanguageDictionary ------------------------------------------------------

const std::string* TLanguageDictionary::Find(std::string_view key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &items_[it->second].Wartosc;
}

void TLanguageDictionary::Set(const std::string& key, const std::string& text) {
    auto it = index_.find(std::string_view(key));
    if (it != index_.end()) {
        items_[it->second].Wartosc = text;
        return;
    }
    index_.emplace(key, items_.size());
    items_.push_back(Entry{key, text});
}

// ---- system language ----------------------------------------------------------

uint16_t LanguageIdFromLocale(std::string_view locale) {
    // "ll_CC.codeset@modifier": only the language code counts.
    const size_t end = locale.find_first_of("_.@-");
    const std::string code = LowerCase(locale.substr(0, end));
    if (code == "de") return kLangGerman;
    if (code == "pl") return kLangPolish;
    if (code == "en") return kLangEnglish;
    return 0;
}

uint16_t SystemDefaultLanguageId() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (value != nullptr && *value != '\0') return LanguageIdFromLocale(value);
    }
    return 0;
}

// ---- language files -----------------------------------------------------------

namespace {

// Full names of the language files in folder, in name order ignoring case
// (as a case-insensitive file system lists a folder), exact spelling breaking
// ties, so "first wins" never depends on the directory's storage order.
std::vector<std::string> LanguageFilePaths(const std::string& folder) {
    std::vector<std::string> names;
    try {
        names = FindFiles(folder, kLanguageFileMask);
    } catch (...) {
        return {};  // a failed search simply finds nothing
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int c = CompareText(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    const std::string dir = IncludeTrailingPathDelimiter(folder);
    for (std::string& name : names) name = dir + name;
    return names;
}

}  // namespace

void FindLanguageFiles(const std::string& folder, TLista_Jezyk& list, TStrings& paths) {
    for (const std::string& path : LanguageFilePaths(folder)) {
        std::string id;
        std::string title;
        try {
            TIniFileEx ini(path);
            id = ini.ReadString(kIdSection, kIdKey, "");
            title = ini.ReadString(kIdSection, kNameKey, "");
        } catch (...) {
            continue;  // unreadable: its language is not offered
        }
        if (id.empty()) continue;  // not a language file
        TLista_Jezyk_Item* item = list.Add();
        item->Nazwa = title;
        item->Wartosc = id;
        paths.Add(path);
    }
}

// ---- TLanguage ----------------------------------------------------------------

TLanguage::TLanguage(std::string languagesFolder)
    : SystemLanguage(SystemDefaultLanguageId),
      ShowError(
          [](const std::string& text, const std::string& caption) { std::cerr << caption << ' ' << text << '\n'; }),
      ReadFile(ReadFileBytes),
      folder_(std::move(languagesFolder)),
      texts_(std::make_shared<const TLanguageDictionary>()) {}

TLanguage::~TLanguage() = default;

void TLanguage::FindLanguageFiles(TLista_Jezyk& list, TStrings& paths) const {
    qmx::FindLanguageFiles(folder_, list, paths);
}

std::shared_ptr<const TIniFileEx> TLanguage::Parse(const std::string& path) const {
    try {
        const std::string bytes = ReadFile ? ReadFile(path) : ReadFileBytes(path);
        // Kept in memory only: no file name, so no look at the disk on reads.
        auto ini = std::make_shared<TIniFileEx>(std::string());
        ini->SetContent(bytes);
        return ini;
    } catch (...) {
        return nullptr;  // unreadable
    }
}

std::shared_ptr<const TIniFileEx> TLanguage::FileTexts(const std::string& id, bool reread) const {
    std::lock_guard lock(filesLock_);
    if (!filesById_) {
        auto& files = filesById_.emplace();
        for (const std::string& path : LanguageFilePaths(folder_)) {
            auto texts = Parse(path);
            if (!texts) continue;  // unreadable: its language is not offered
            std::string fileId = texts->ReadString(kIdSection, kIdKey, "");
            if (fileId.empty()) continue;  // not a language file
            files.push_back({std::move(fileId), path, std::move(texts)});
        }
        reread = false;  // just read
    }
    for (TFoundFile& file : *filesById_) {
        if (file.Id != id) continue;
        if (reread || !file.Texts) {
            auto texts = Parse(file.Path);
            if (!texts) return nullptr;  // a failed read keeps what was there
            file.Texts = std::move(texts);
        }
        return file.Texts;
    }
    return nullptr;
}

void TLanguage::KeepOnly(const std::string& chosenId) const {
    std::lock_guard lock(filesLock_);
    if (!filesById_) return;
    bool englishSeen = false;
    bool chosenSeen = false;
    for (TFoundFile& file : *filesById_) {
        // Only the first file of an id is ever used.
        bool& seen = file.Id == "en" ? englishSeen : chosenSeen;
        if ((file.Id == "en" || file.Id == chosenId) && !seen) seen = true;
        else file.Texts.reset();
    }
}

void TLanguage::DefaultLanguageId(std::string& id) const {
    if (!id.empty()) return;
    const uint16_t langId = SystemLanguage ? SystemLanguage() : 0;
    switch (langId & 0xFF) {
        case kLangGerman: id = "de"; break;
        case kLangPolish: id = "pl"; break;
        default: id = "en"; break;
    }
}

namespace {

void ApplyFileToForm(const TIniFileEx& ini, TComponent& form, const TLanguage::TComponentFilter& only) {
    const std::string& section = form.GetName();
    TStringList keys;
    ini.ReadSectionKeys(section, keys);
    if (keys.Count() == 0) return;
    TFormIndex index(form);
    for (int i = 0; i < keys.Count(); ++i) {
        const std::string key = keys.Get(i);
        try {
            ApplyTranslationKey(ini, section, key, form, index, only);
        } catch (...) {
            // One bad entry (missing property, index out of range) costs only itself.
        }
    }
}

}  // namespace

void TLanguage::MergeStrings(const TIniFileEx& file, TLanguageDictionary& texts) {
    TStringList keys;
    file.ReadSectionKeys(kStringsSection, keys);
    for (int i = 0; i < keys.Count(); ++i) {
        const std::string key = keys.Get(i);
        texts.Set(key, file.ReadString(kStringsSection, key, ""));
    }
}

bool TLanguage::ApplyLanguageToForm(TComponent& form, const std::string& id) const {
    return ApplyLanguageToForm(form, id, nullptr);
}

bool TLanguage::ApplyLanguageToForm(TComponent& form, const std::string& id, const TComponentFilter& only) const {
    const auto texts = FileTexts(id);
    if (!texts) return false;
    ApplyFileToForm(*texts, form, only);
    return true;
}

void TLanguage::Publish(std::shared_ptr<const TLanguageDictionary> texts) {
    {
        std::lock_guard lock(textsLock_);
        texts_.swap(texts);
    }
    // The old table is released here, outside the lock.
}

bool TLanguage::LoadLanguageStrings(const std::string& id) {
    const auto texts = FileTexts(id, /*reread=*/true);
    if (!texts) return false;
    std::lock_guard merge(mergeLock_);
    auto next = std::make_shared<TLanguageDictionary>(*LanguageTexts());
    MergeStrings(*texts, *next);
    mergedInto_ = nullptr;  // no longer what a translation published
    Publish(std::move(next));
    return true;
}

void TLanguage::TranslateForm(TComponent& form, std::string& id) {
    const auto english = FileTexts("en");
    if (!english) {
        if (ShowError) ShowError(kNoLanguageFilesText, kNoLanguageFilesCaption);
        return;
    }
    ApplyFileToForm(*english, form, nullptr);
    DefaultLanguageId(id);
    const auto chosen = FileTexts(id);  // an id without a file leaves English
    if (chosen) ApplyFileToForm(*chosen, form, nullptr);
    KeepOnly(id);

    std::lock_guard merge(mergeLock_);
    // Merging the same files again into what they made changes nothing.
    if (mergedInto_ == LanguageTexts().get() && mergedEnglish_ == english.get() && mergedChosen_ == chosen.get())
        return;
    auto next = std::make_shared<TLanguageDictionary>(*LanguageTexts());
    MergeStrings(*english, *next);
    if (chosen) MergeStrings(*chosen, *next);
    mergedEnglish_ = english.get();
    mergedChosen_ = chosen.get();
    mergedInto_ = next.get();
    Publish(std::move(next));
}

void TLanguage::TranslatePart(TComponent& form, const TComponentFilter& only) const {
    if (!ApplyLanguageToForm(form, "en", only)) return;
    std::string id = LanguageId;
    DefaultLanguageId(id);
    if (id != "en") ApplyLanguageToForm(form, id, only);
}

std::string TLanguage::GetLanguageText(std::string_view key) const {
    try {
        const auto texts = LanguageTexts();
        const std::string* text = texts->Find(key);
        return text != nullptr ? *text : std::string();
    } catch (...) {
        return {};
    }
}

std::shared_ptr<const TLanguageDictionary> TLanguage::LanguageTexts() const {
    std::lock_guard lock(textsLock_);
    return texts_;
}

std::string FileDialogTitle(std::string_view pattern) {
    std::string_view title = pattern.substr(0, pattern.find('('));
    while (!title.empty() && (title.back() == ' ' || title.back() == '\t')) title.remove_suffix(1);
    return std::string(title);
}

std::string FillLanguagePattern(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size());
    auto next = args.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
            if (next != args.end()) out += *next++;
            ++i;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

}  // namespace qmx
