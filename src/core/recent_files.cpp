/*
 * Keeps one list of file names per measurement mode, newest first, and moves the lists between
 * memory, the settings file and the menu. Loading and saving both walk kRecentFilesKeys, which
 * ties each list to its key prefix, so the order of the table need not match the list indices. The
 * overloads taking a file name open the file, call the overloads taking a TIniFile and turn
 * exceptions into false.
 */
#include "core/recent_files.h"

#include <algorithm>
#include <exception>

#include "platform/rtl/files.h"
#include "platform/components/inifiles.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {

constexpr std::string_view kFilesSection = "Files";

std::string RecentKey(std::string_view prefix, int place) { return std::string(prefix) + IntToStr(place); }

}  // namespace

// A list without a row in the table gives an empty prefix.
std::string_view RecentFilePrefix(TRecentList list) {
    for (const TRecentFilesKey& k : kRecentFilesKeys)
        if (k.List == list) return k.Prefix;
    return {};
}

TRecentFiles::TRecentFiles() {
    for (auto& l : Lists) l.assign(kRecentFileCount, std::string());
}

// Adding "c" to "a", "b", empty, "c" first leaves "a", "b" and then gives "c", "a", "b", empty.
void TRecentFiles::AddRecentFile(TRecentList list, const std::string& fileName) {
    if (fileName.empty()) return;
    std::vector<std::string>& names = List(list);
    const auto it = std::find(names.begin(), names.end(), fileName);
    if (it != names.end()) names.erase(it);
    // Empty places go first, so a name never drops out while a place is free.
    std::erase(names, std::string());
    // Makes room for the insertion: of four names the last, the oldest, goes.
    if (names.size() >= static_cast<size_t>(kRecentFileCount)) names.resize(kRecentFileCount - 1);
    names.insert(names.begin(), fileName);
    // Pads a short list with empty places, so it has four again.
    names.resize(kRecentFileCount);
}

void TRecentFiles::LoadRecentFiles(const TIniFile& ini) {
    for (const TRecentFilesKey& k : kRecentFilesKeys) {
        std::vector<std::string>& names = List(k.List);
        names.clear();
        for (int i = 0; i < kRecentFileCount; ++i)
            names.push_back(ini.ReadString(kFilesSection, RecentKey(k.Prefix, i), ""));
    }
}

bool TRecentFiles::LoadRecentFiles(const std::string& settingsFile) {
    try {
        TIniFile ini(settingsFile);
        // Every list read at once from the file as read now.
        ini.ReadAsLoaded = true;
        LoadRecentFiles(ini);
        return true;
    } catch (const std::exception&) {
        // The failure may come after some lists were read, so all are emptied rather than left
        // half loaded.
        for (auto& l : Lists) l.assign(kRecentFileCount, std::string());
        return false;
    }
}

void TRecentFiles::SaveRecentFiles(TIniFile& ini) const {
    for (const TRecentFilesKey& k : kRecentFilesKeys) {
        const std::vector<std::string>& names = List(k.List);
        // Lists is public and a list may be shorter than four, hence the test of the index.
        for (int i = 0; i < kRecentFileCount; ++i)
            ini.WriteString(kFilesSection, RecentKey(k.Prefix, i),
                            i < static_cast<int>(names.size()) ? names[i] : std::string());
    }
}

bool TRecentFiles::SaveRecentFiles(const std::string& settingsFile) const {
    try {
        TIniFile ini(settingsFile);
        // Must be set before the first write; UpdateFile then follows once, after all the keys.
        ini.AutoFlush = false;
        SaveRecentFiles(ini);
        ini.UpdateFile();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

TRecentFilesMenu TRecentFiles::ShowRecentFiles(TRecentList list) const {
    const std::vector<std::string>& names = List(list);
    TRecentFilesMenu menu;
    bool any = false;
    for (int i = 0; i < kRecentFileCount; ++i) {
        TMenuItemState& item = menu.Items[i];
        item.Name = "Plik" + IntToStr(i) + "MainMenu";
        const std::string name = i < static_cast<int>(names.size()) ? names[i] : std::string();
        // An empty place keeps the defaults, hidden and disabled, but still has its Name.
        if (!name.empty()) {
            item.Caption = ExtractFileName(name);
            item.Hint = name;
            item.Visible = item.Enabled = true;
            any = true;
        }
    }
    menu.Separator.Name = "PlikListaMenuItem";
    menu.Separator.Caption = "-";
    menu.Separator.Visible = menu.Separator.Enabled = any;
    return menu;
}

}  // namespace qmx
