// The four most recent measurement files of each mode, kept in section
// "Files" of the settings file and shown at the end of the File menu.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qmx {

class TIniFile;

// The ten lists, in the order they are written.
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
// Key prefixes of section "Files"; the key is the prefix and the place 0..3.
inline constexpr std::array<std::string_view, kRecentListCount> kRecentFilePrefixes = {
    "File_Positioning_", "File_Velocity_", "File_Straighness_", "File_Flatness_",
    "File_MPS_",         "File_Parallelism_", "File_Squarness_", "File_FFT_",
    "File_Dynamic_",     "File_Rotary_"};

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
    // Full file names, 0 the most recent; an empty string is an empty place.
    std::array<std::vector<std::string>, kRecentListCount> Lists;

    std::vector<std::string>& List(TRecentList list) { return Lists[static_cast<int>(list)]; }
    const std::vector<std::string>& List(TRecentList list) const {
        return Lists[static_cast<int>(list)];
    }

    // Moves the name to the top (an equal entry, compared exactly, is removed
    // first; the last of four drops out).
    void AddRecentFile(TRecentList list, const std::string& fileName);

    // Each list gets its four places (missing keys give empty places).
    void LoadRecentFiles(const TIniFile& ini);
    bool LoadRecentFiles(const std::string& settingsFile);
    // Writes four places per list; a shorter list is written with empty places.
    void SaveRecentFiles(TIniFile& ini) const;
    bool SaveRecentFiles(const std::string& settingsFile) const;

    TRecentFilesMenu ShowRecentFiles(TRecentList list) const;
};

}  // namespace qmx
