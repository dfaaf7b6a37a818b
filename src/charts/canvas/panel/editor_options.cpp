/*
 * Reads and writes single editor options in an ini file, opening that file afresh on each call, so
 * no values are cached between calls. The readers pass a small lambda to ReadOr, which supplies
 * the default on any failure; the savers pass one to Write, which drops the failure silently. An
 * empty file name turns storage off: reads give defaults and saves do nothing.
 */
#include "charts/canvas/utilities.h"
#include "charts/canvas/panel/editor_options_p.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "platform/rtl/files.h"
#include "platform/components/inifiles.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

std::string TEditorOptions::DefaultFileName() {
    std::string folder;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty value is passed over in favour of HOME, as it would make the file's
    // place depend on the current directory.
    if (config && config[0] == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') return {};
        folder = std::string(home) + "/.config";
    }
    return IncludeTrailingPathDelimiter(folder) + "qmx/chart_editor.ini";
}

namespace {

// A damaged or unreadable file reads as empty: options only have defaults then.
template <class F>
auto ReadOr(const std::string& fileName, std::string_view name, F read, decltype(read(std::declval<TIniFile&>())) def) {
    if (fileName.empty()) return def;
    try {
        TIniFile ini(fileName);
        if (!ini.ValueExists(kEditorOptionsKey, name)) return def;
        return read(ini);
    } catch (const std::exception&) {
        return def;
    }
}

template <class F>
void Write(const std::string& fileName, F write) {
    if (fileName.empty()) return;
    try {
        const std::string folder = ExtractFilePath(fileName);
        // The folder must exist before the ini file is written. A bare file name has no folder
        // part, so this step is skipped for it.
        if (!folder.empty() && !DirectoryExists(folder) && !ForceDirectories(folder)) return;
        TIniFile ini(fileName);
        write(ini);
    } catch (const std::exception&) {
        // Not storing an option is not worth an error.
    }
}

}  // namespace

bool TEditorOptions::ReadEditorBool(std::string_view name, bool def) const {
    return ReadOr(
        fileName_, name, [&](TIniFile& ini) { return ini.ReadBool(kEditorOptionsKey, name, def); }, def);
}

int TEditorOptions::ReadEditorInteger(std::string_view name, int def) const {
    return ReadOr(
        fileName_, name,
        [&](TIniFile& ini) {
            // Held in 64 bits so that the range check comes before narrowing: a stored 3000000000
            // yields def instead of wrapping to -1294967296.
            const int64_t v = ini.ReadInteger(kEditorOptionsKey, name, def);
            if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return def;
            return static_cast<int>(v);
        },
        def);
}

std::string TEditorOptions::ReadEditorString(std::string_view name, std::string_view def) const {
    return ReadOr(
        fileName_, name, [&](TIniFile& ini) { return ini.ReadString(kEditorOptionsKey, name, def); }, std::string(def));
}

void TEditorOptions::SaveEditorBool(std::string_view name, bool value) const {
    Write(fileName_, [&](TIniFile& ini) { ini.WriteBool(kEditorOptionsKey, name, value); });
}

void TEditorOptions::SaveEditorInteger(std::string_view name, int value) const {
    Write(fileName_, [&](TIniFile& ini) { ini.WriteInteger(kEditorOptionsKey, name, value); });
}

}  // namespace qmx
