// Start-up of the measuring program: settings and language texts are loaded
// from the program folder (or the per-user folder when it is read-only).
#include <cstdio>
#include <string>

#include "core/language.h"
#include "core/recent_files.h"
#include "core/settings.h"
#include "link/head_link.h"
#include "platform/dispatcher.h"
#include "platform/files.h"

namespace {

// Everything the running program owns; later layers add their objects here.
struct TApplication {
    // Until the windows exist the window thread's queue is served here.
    qmx::TTestDispatcher Dispatcher;
    qmx::TSteadyClock Clock;
    qmx::THeadLink Link{Dispatcher, Clock};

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
        RunHead();
        const bool saved = Settings.SaveSettings(Paths) && RecentFiles.SaveRecentFiles(qmx::SettingsFileName(Paths));
        return saved ? 0 : 2;
    }

    // Opens the attached head, or the built-in simulator when none is
    // attached, identifies it, reads a second of measurement frames and
    // closes the link again.
    void RunHead() {
        const bool simulated = !Link.HeadAttached();
        Link.State.SimulationMode = simulated;
        const int result = Link.Connect(0, "", "Microsoft", "QMX50");
        if (result != 1) {
            std::printf("QMX: no head link (%d)\n", result);
            return;
        }
        // The reset queues the head's greeting; then the head is identified.
        Link.State.GreetingMode = true;
        Dispatcher.RunUntil([&] { return Link.State.LinkEvents[qmx::leGreeting].IsSet(); }, 2000);
        Link.State.GreetingMode = false;
        Link.State.SerialNumber = 0;
        Link.Send.WyslijRamke(0xB0, 56, 0, 0);
        const bool identified = Dispatcher.RunUntil([&] { return Link.State.SerialNumber != 0; }, 3000);
        std::printf("QMX: %s head, serial %s%08X\n", simulated ? "simulated" : "USB", identified ? "" : "unknown ",
                    static_cast<uint32_t>(Link.State.SerialNumber.load()));
        Link.Send.WyslijRamke(0xB0, 50, 0, 0);
        int frames = 0;
        Link.State.LinkEvents[qmx::leFirstDataAfterStart].ResetEvent();
        Dispatcher.RunUntil(
            [&] {
                if (Link.State.LinkEvents[qmx::leMeasurementData].IsSet()) {
                    Link.State.LinkEvents[qmx::leMeasurementData].ResetEvent();
                    ++frames;
                }
                return false;
            },
            1000);
        Link.Send.WyslijRamke(0xB0, 60, 0, 0);
        Dispatcher.RunUntil([] { return false; }, 100);
        qmx::TMeasurementSample raw;
        {
            std::lock_guard<std::mutex> lock(Link.State.ValuesLock);
            raw = Link.State.RawSample;
        }
        std::printf("QMX: %d measurement frames, last count %.0f, status word %04X\n", frames, raw.Value,
                    Link.State.StatusWord.load());
        Link.Disconnect();
    }
};

}  // namespace

int main() {
    TApplication app;
    return app.Run();
}
