// The four most recent measurement files of each mode, kept in section
// "Files" of the settings file and shown at the end of the File menu.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qmx {

class TIniFile;

// The ten lists of the main window, by index.
enum class TRecentList {
    Positioning,
    Velocity,
    Straightness,
    Flatness,
    Parallelism,
    Squareness,
    MPS,
    FFT,
    Dynamic,
    Rotary,
};

inline constexpr int kRecentListCount = 10;
inline constexpr int kRecentFileCount = 4;

// A list and its key prefix in section "Files"; the key is the prefix and the
// place 0..3 (0 the most recent).
struct TRecentFilesKey {
    TRecentList List;
    std::string_view Prefix;
};

// In the order the lists are written (MPS comes before parallelism here,
// unlike the list indices).
inline constexpr std::array<TRecentFilesKey, kRecentListCount> kRecentFilesKeys = {{
    {TRecentList::Positioning, "File_Positioning_"},
    {TRecentList::Velocity, "File_Velocity_"},
    {TRecentList::Straightness, "File_Straighness_"},
    {TRecentList::Flatness, "File_Flatness_"},
    {TRecentList::MPS, "File_MPS_"},
    {TRecentList::Parallelism, "File_Parallelism_"},
    {TRecentList::Squareness, "File_Squarness_"},
    {TRecentList::FFT, "File_FFT_"},
    {TRecentList::Dynamic, "File_Dynamic_"},
    {TRecentList::Rotary, "File_Rotary_"},
}};

// The key prefix of a list ("File_Parallelism_" for TRecentList::Parallelism).
std::string_view RecentFilePrefix(TRecentList list);

// The state of one File-menu item.
struct TMenuItemState {
    std::string Name;
    std::string Caption;
    std::string Hint;
    bool Visible = false;
    bool Enabled = false;
};

// The four items "Plik0MainMenu".."Plik3MainMenu" and the separator
// `PlikListaMenuItem` before them.
struct TRecentFilesMenu {
    std::array<TMenuItemState, kRecentFileCount> Items;
    TMenuItemState Separator;
};

class TRecentFiles {
public:
    // Every list starts with four empty places.
    TRecentFiles();

    // Full file names, 0 the most recent; an empty string is an empty place.
    // Each list holds four places.
    std::array<std::vector<std::string>, kRecentListCount> Lists;

    std::vector<std::string>& List(TRecentList list) { return Lists[static_cast<int>(list)]; }
    const std::vector<std::string>& List(TRecentList list) const { return Lists[static_cast<int>(list)]; }

    // Moves the name to the top: an equal entry (compared exactly) is removed
    // first, empty places close up, and the oldest name drops out when all
    // four places are taken. An empty name changes nothing.
    void AddRecentFile(TRecentList list, const std::string& fileName);

    // Each list gets its four places (missing keys give empty places).
    void LoadRecentFiles(const TIniFile& ini);
    bool LoadRecentFiles(const std::string& settingsFile);
    // Writes four places per list; missing places are written empty.
    void SaveRecentFiles(TIniFile& ini) const;
    bool SaveRecentFiles(const std::string& settingsFile) const;

    TRecentFilesMenu ShowRecentFiles(TRecentList list) const;
};

}  // namespace qmx
