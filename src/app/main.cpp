// Start-up of the measuring program: settings and language texts are loaded
// from the program folder (or the per-user folder when it is read-only).
#include <cstdio>
#include <string>

#include "core/language.h"
#include "core/recent_files.h"
#include "core/settings.h"
#include "link/head_link.h"
#include "platform/dispatcher.h"
#include "platform/sysutils.h"
#include "platform/files.h"

namespace {

// Everything the running program owns; later layers add their objects here.
struct TApplication {
    // Until the windows exist the window thread's queue is served here.
    qmx::TTestDispatcher Dispatcher;
    qmx::TSteadyClock Clock;
    qmx::TProgramPaths Paths = qmx::TProgramPaths::ForCurrentProcess();
    qmx::THeadLink Link{Dispatcher, Clock, Paths.ProgramFolder()};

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
    // attached, runs the head start-up, reads the compensated distance for a
    // second and stops in order.
    void RunHead() {
        const bool simulated = !Link.HeadAttached();
        Link.State.SimulationMode = simulated;
        const int result = Link.Connect(0, "", "Microsoft", "QMX50");
        if (result != 1) {
            std::printf("QMX: no head link (%d)\n", result);
            return;
        }
        qmx::TStartupDisplay& startup = Link.Startup.Display;
        startup.ShowStatus = [this](const qmx::TStartupText& t) {
            std::printf("QMX: start-up: %s\n", Text(t).c_str());
        };
        startup.SetProgress = [](int percent) { std::printf("QMX: start-up: %d %%\n", percent); };
        startup.ShowError = [this](const qmx::TStartupText& t, const std::string&) {
            std::printf("QMX: start-up error: %s\n", Text(t).c_str());
        };
        if (!Link.StartHeadStartup() || !Dispatcher.RunUntil([&] { return !Link.Startup.Running(); }, 20000)) {
            std::printf("QMX: the head start-up did not end\n");
            Link.Shutdown();
            return;
        }
        std::printf("QMX: %s head, serial %08X, %s\n", simulated ? "simulated" : "USB",
                    static_cast<uint32_t>(Link.State.SerialNumber.load()),
                    Link.Acquisition.HeadReady ? "ready" : "not ready");

        // The readout page measuring distance; the simulated table moves.
        Link.Acquisition.MeasurementKind = qmx::mkDistance;
        Link.Acquisition.ProgramMode = qmx::mpReadout;
        qmx::TSignalFrameView last;
        int readouts = 0;
        Link.Signal.Display.ShowFrame = [&](const qmx::TSignalFrameView& v) {
            if (!v.HasReadout) return;
            last = v;
            ++readouts;
        };
        Link.Signal.UruchomOdczytSygnalu();
        Link.Send.WyslijRamke(0xB0, 50, 0, 0);  // distance stream on
        for (int position : {100, -250}) {
            if (simulated) Link.Simulator.SetDistancePosition(position);
            Dispatcher.RunUntil([] { return false; }, 250);
            std::printf("QMX: distance %.6f mm (count %lld, wavelength %s nm), device state %d\n", last.Value,
                        static_cast<long long>(last.CounterValue), qmx::WavelengthText(last.Wavelength).c_str(),
                        Link.Acquisition.DeviceState.load());
        }
        std::printf("QMX: %d readouts\n", readouts);
        // The head's data stopped, then the threads ended before the link
        // closes. (The disconnect button's settle pause is left out: the
        // start-up alone takes four seconds of the head's fixed waits.)
        Link.StopAcquisition();
        Link.Shutdown();
        Link.Signal.Display.ShowFrame = nullptr;
    }

    // A language text, or its key when the language files lack it.
    std::string Text(const qmx::TStartupText& t) const {
        std::string text = Language.GetLanguageText(t.Key);
        if (text.empty()) text = t.Key;
        if (!t.Argument.empty()) {
            try {
                text = text.find('%') != std::string::npos ? qmx::Format(text, {t.Argument}) : text + " " + t.Argument;
            } catch (const std::exception&) {
                text += " " + t.Argument;
            }
        }
        return text + t.Suffix;
    }
};

}  // namespace

int main() {
    TApplication app;
    return app.Run();
}
