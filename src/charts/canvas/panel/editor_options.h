// The chart editor's remembered options (window sizes, gallery mode, the
// default palette of new charts), kept per user in a settings file in the
// user's configuration folder. The values live in one section named after
// the editor's key; every call reads or writes the file anew.
#pragma once

#include <string>
#include <string_view>

namespace qmx {

inline constexpr std::string_view kEditorOptionsKey = "SOFTWARE\\Vudare Software\\VezOvodi Rid\\Editor";

// Value names in use.
inline constexpr std::string_view kOptDefaultPalette = "DefaultPalette";  // Integer, default 13
inline constexpr std::string_view kOptGalleryMode = "GalleryMode";
inline constexpr std::string_view kOptSmoothGallery = "SmoothGallery";
inline constexpr std::string_view kOptRememberGallerySize = "RememberGallerySize";
inline constexpr std::string_view kOptTreeMode = "TreeMode";
inline constexpr std::string_view kOptRememberSize = "RememberSize";
inline constexpr std::string_view kOptRememberPosition = "RememberPosition";
inline constexpr std::string_view kOptSeriesGroups = "SeriesGroups";
inline constexpr std::string_view kOptTreeWidth = "TreeWidth";
inline constexpr std::string_view kOptExportWidth = "ExportWidth";
inline constexpr std::string_view kOptExportHeight = "ExportHeight";
inline constexpr std::string_view kOptDefaultEditorFont = "DefaultEditorFont";
inline constexpr int kDefaultPaletteOption = 13;

class TEditorOptions {
public:
    // fileName: the settings file (DefaultFileName() in the program).
    explicit TEditorOptions(std::string fileName) : fileName_(std::move(fileName)) {}
    // $XDG_CONFIG_HOME/qmx/chart_editor.ini, else ~/.config/qmx/chart_editor.ini;
    // empty when neither folder is known.
    static std::string DefaultFileName();

    const std::string& FileName() const { return fileName_; }

    // The stored value, or def when the file, the section or the value is
    // missing or the stored text is not of the kind asked for.
    bool ReadEditorBool(std::string_view name, bool def) const;
    int ReadEditorInteger(std::string_view name, int def) const;
    std::string ReadEditorString(std::string_view name, std::string_view def) const;

    // Writes the value (creating folder and file); when the file cannot be
    // written nothing is stored and nothing is reported.
    void SaveEditorBool(std::string_view name, bool value) const;
    void SaveEditorInteger(std::string_view name, int value) const;

private:
    std::string fileName_;
};

}  // namespace qmx
