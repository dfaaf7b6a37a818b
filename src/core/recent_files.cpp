#include "core/recent_files.h"

#include <algorithm>
#include <exception>

#include "platform/files.h"
#include "platform/inifiles.h"
#include "platform/sysutils.h"

namespace qmx {

namespace {

constexpr std::string_view kFilesSection = "Files";

std::string RecentKey(int list, int place) {
    return std::string(kRecentFilePrefixes[list]) + IntToStr(place);
}

}  // namespace

void TRecentFiles::AddRecentFile(TRecentList list, const std::string& fileName) {
    std::vector<std::string>& names = List(list);
    const auto it = std::find(names.begin(), names.end(), fileName);
    if (it != names.end()) names.erase(it);
    while (names.size() >= static_cast<size_t>(kRecentFileCount)) names.pop_back();
    names.insert(names.begin(), fileName);
}

void TRecentFiles::LoadRecentFiles(const TIniFile& ini) {
    for (int l = 0; l < kRecentListCount; ++l) {
        Lists[l].clear();
        for (int i = 0; i < kRecentFileCount; ++i)
            Lists[l].push_back(ini.ReadString(kFilesSection, RecentKey(l, i), ""));
    }
}

bool TRecentFiles::LoadRecentFiles(const std::string& settingsFile) {
    try {
        const TIniFile ini(settingsFile);
        LoadRecentFiles(ini);
        return true;
    } catch (const std::exception&) {
        for (auto& l : Lists) l.assign(kRecentFileCount, std::string());
        return false;
    }
}

void TRecentFiles::SaveRecentFiles(TIniFile& ini) const {
    for (int l = 0; l < kRecentListCount; ++l)
        for (int i = 0; i < kRecentFileCount; ++i)
            ini.WriteString(kFilesSection, RecentKey(l, i),
                            i < static_cast<int>(Lists[l].size()) ? Lists[l][i] : std::string());
}

bool TRecentFiles::SaveRecentFiles(const std::string& settingsFile) const {
    try {
        TIniFile ini(settingsFile);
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
