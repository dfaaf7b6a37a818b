#include "core/language.h"

#include <cstdlib>
#include <iostream>

#include "platform/files.h"
#include "core/inifile_ex.h"
#include "platform/strings.h"
#include "platform/sysutils.h"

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

}  // namespace

// ---- TLista_Jezyk -------------------------------------------------------------

TLista_Jezyk::TLista_Jezyk() = default;
TLista_Jezyk::~TLista_Jezyk() = default;

TLista_Jezyk_Item* TLista_Jezyk::GetItem(int index) const {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return items_[static_cast<size_t>(index)].get();
}

TLista_Jezyk_Item* TLista_Jezyk::Add() {
    items_.push_back(std::make_unique<TLista_Jezyk_Item>());
    return items_.back().get();
}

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

void FindLanguageFiles(const std::string& folder, TLista_Jezyk& list, TStrings& paths) {
    std::vector<std::string> names;
    try {
        names = FindFiles(folder, kLanguageFileMask);
    } catch (...) {
        return;  // a failed search simply finds nothing
    }
    const std::string dir = IncludeTrailingPathDelimiter(folder);
    for (const std::string& name : names) {
        const std::string path = dir + name;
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
      ShowError([](const std::string& text, const std::string& caption) {
          std::cerr << caption << ' ' << text << '\n';
      }),
      folder_(std::move(languagesFolder)),
      texts_(std::make_shared<const TLanguageDictionary>()) {}

TLanguage::~TLanguage() = default;

void TLanguage::FindLanguageFiles(TLista_Jezyk& list, TStrings& paths) const {
    qmx::FindLanguageFiles(folder_, list, paths);
}

std::string TLanguage::FileForId(const std::string& id) const {
    TLista_Jezyk list;
    TStringList paths;
    FindLanguageFiles(list, paths);
    for (int i = 0; i < list.Count(); ++i) {
        if (list.GetItem(i)->Wartosc == id) return paths.Get(i);
    }
    return {};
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

bool TLanguage::ApplyLanguageToForm(TComponent& form, const std::string& id) const {
    const std::string file = FileForId(id);
    if (file.empty()) return false;
    return true;
}

bool TLanguage::LoadLanguageStrings(const std::string& id) {
    const std::string file = FileForId(id);
    if (file.empty()) return false;

    std::lock_guard merge(mergeLock_);
    auto next = std::make_shared<TLanguageDictionary>(*LanguageTexts());
    bool ok = true;
    try {
        TIniFileEx ini(file);
        TStringList keys;
        ini.ReadSectionKeys(kStringsSection, keys);
        for (int i = 0; i < keys.Count(); ++i) {
            const std::string key = keys.Get(i);
            next->Set(key, ini.ReadString(kStringsSection, key, ""));
        }
    } catch (...) {
        ok = false;  // what was merged so far stays
    }
    std::shared_ptr<const TLanguageDictionary> published = std::move(next);
    {
        std::lock_guard lock(textsLock_);
        texts_.swap(published);
    }
    // The old table is released here, outside the lock.
    return ok;
}

void TLanguage::TranslateForm(TComponent& form, std::string& id) {
    if (!ApplyLanguageToForm(form, "en") || !LoadLanguageStrings("en")) {
        if (ShowError) ShowError(kNoLanguageFilesText, kNoLanguageFilesCaption);
        return;
    }
    DefaultLanguageId(id);
    ApplyLanguageToForm(form, id);
    LoadLanguageStrings(id);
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

}  // namespace qmx
