// The whole program in-process and offscreen for the page benchmarks: the
// language files copied into a private program folder, no devices and no
// head, the splash screen cancelled, the main window shown at the given size.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "app/splash_screen.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/dialogs.h"

namespace qmx::bench {

// Builds its world in order: the private folder with its language files, the options, the
// application, then start-up and a shown window, so the constructor returns with Form() ready for
// use. The options carry a pointer to dialogs and paths under root, so both must outlive app, and
// the destructor ends the application before it deletes the folder.
struct TBenchProgram {
    std::filesystem::path root;
    TScriptedDialogs dialogs;
    std::unique_ptr<TQmxApplication> app;

    TBenchProgram(const std::string& name, int width, int height) {
        namespace fs = std::filesystem;
        // The process id keeps parallel runs apart; within one process, instances alive together
        // need different names, or they would share a folder.
        root = fs::temp_directory_path() / ("qmx_bench_" + name + "_" + std::to_string(::getpid()));
        fs::create_directories(root / "program" / "Languages");
        for (const char* f : {"Qmx50_3D_English.lng", "Qmx50_3D_Polski.lng"})
            fs::copy_file(fs::path(QMX_SOURCE_DIR) / "data/Languages" / f, root / "program" / "Languages" / f,
                          fs::copy_options::overwrite_existing);
        TQmxOptions o;
        o.Offscreen = true;
        o.Dialogs = &dialogs;
        o.Paths = TProgramPaths::ForExecutable((root / "program" / "qmx").string(), (root / "user").string());
        o.SearchDevices = [](TDeviceList& list, const std::string&) { list = {}; };
        o.Link.Connect = [] {};
        o.Link.StartHeadStartup = [] {};
        o.Link.StopAcquisition = [] { return true; };
        o.Link.Disconnect = [] {};
        app = std::make_unique<TQmxApplication>(std::move(o));
        TQmxApplication& a = *app;
        a.StartUp([&a] {
            a.Splash()->SplashAnulujButton->UserClick();
            a.App().HandleMessage();
        });
        TMainForm& f = *a.MainForm();
        f.SetBounds(0, 0, width, height);
        f.Show();
        a.App().ProcessMessages();
    }
    ~TBenchProgram() {
        app.reset();
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // The options hold the address of dialogs, so the object must stay where it was built; these
    // declarations also leave it without move operations.
    TBenchProgram(const TBenchProgram&) = delete;
    TBenchProgram& operator=(const TBenchProgram&) = delete;

    TMainForm& Form() { return *app->MainForm(); }
};

}  // namespace qmx::bench
