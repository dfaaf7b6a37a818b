// Start-up of the measuring program: settings and language texts are loaded
// from the program folder (or the per-user folder when it is read-only).
#include <cstdio>
#include <string>

#include "core/language.h"
#include "core/recent_files.h"
#include "core/settings.h"
#include "platform/files.h"

namespace {

// Everything the running program owns; later layers add their objects here.
struct TApplication {
    qmx::TProgramPaths Paths = qmx::TProgramPaths::ForCurrentProcess();
    qmx::TSettingsModel Settings;
    qmx::TRecentFiles RecentFiles;
    qmx::TLanguage Language{Paths.DataPath(qmx::kLanguagesFolder)};

    int Run() {
        const bool haveSettings = Settings.LoadSettings(Paths);
        RecentFiles.LoadRecentFiles(qmx::SettingsFileName(Paths));
        Language.LanguageId = Settings.LanguageId;
        Language.DefaultLanguageId(Language.LanguageId);
        // English first, so keys missing in the chosen language stay readable.
        const bool haveEnglish = Language.LoadLanguageStrings("en");
        if (Language.LanguageId != "en") Language.LoadLanguageStrings(Language.LanguageId);
        Settings.LanguageId = Language.LanguageId;

        std::printf("QMX: settings %s (%s), language \"%s\", %d texts\n",
                    haveSettings ? "read" : "unreadable, defaults used", qmx::SettingsFileName(Paths).c_str(),
                    Language.LanguageId.c_str(), Language.LanguageTexts()->Count());
        if (!haveEnglish) {
            std::fprintf(stderr, "QMX: no English language file in %s\n", Language.LanguagesFolder().c_str());
            return 1;
        }
        const bool saved = Settings.SaveSettings(Paths) && RecentFiles.SaveRecentFiles(qmx::SettingsFileName(Paths));
        return saved ? 0 : 2;
    }
};

}  // namespace

int main() {
    TApplication app;
    return app.Run();
}
