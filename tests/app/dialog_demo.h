// Shared pieces of the dialog demos that the virtual-display shot scripts run:
// the screen photograph, waiting for a modal dialog, and a program with no
// head and scripted dialogs.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

#include "app/qmx_application.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/threads.h"

namespace qmx::demo {

// Photographs the whole screen (the project's X11 shot script) once the
// windows have painted.
inline void Shot(TApplication& app, const std::string& folder, const std::string& name) {
    for (int i = 0; i < 20; ++i) {
        app.ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    const std::string path = folder + "/" + name + ".png";
    const std::string cmd = "/usr/bin/python3 '" QMX_SOURCE_DIR "/tools/x11_shot.py' '" + path + "'";
    if (std::system(cmd.c_str()) == 0) std::cout << "screenshot " << path << "\n";
}

// Runs fn on the first visible modal form of type F once it is up.
template <class F>
void WhenModal(TApplication& app, std::function<void(F&)> fn, int tries = 5000) {
    app.Dispatcher().Post([&app, fn, tries] {
        for (int i = 0; i < app.Screen().FormCount(); ++i)
            if (auto* f = dynamic_cast<F*>(app.Screen().Forms(i)); f && f->Modal() && f->GetVisible()) {
                fn(*f);
                return;
            }
        if (tries > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            WhenModal<F>(app, fn, tries - 1);
        }
    });
}

// A demo's two folders from its command line: the program's folder (where
// the settings and the lock go) and the screenshots' folder, made when
// missing. Without both, the usage line and exit code 2.
struct TDemoFolders {
    std::filesystem::path Program;
    std::string Shots;
    TProgramPaths Paths;
};
inline TDemoFolders Folders(int argc, char** argv, const std::string& usage) {
    if (argc < 3) {
        std::cerr << "usage: " << usage << "\n";
        std::exit(2);
    }
    TDemoFolders f;
    f.Program = std::filesystem::absolute(argv[1]);
    f.Shots = std::filesystem::absolute(argv[2]).string();
    std::filesystem::create_directories(f.Shots);
    f.Paths = TProgramPaths::ForExecutable((f.Program / "qmx").string(), (f.Program / "user").string());
    return f;
}

// The program in a folder of its own, with scripted dialogs, manual timers and no head.
inline TQmxOptions Options(const std::filesystem::path& program, const TProgramPaths& paths, TScriptedDialogs& dialogs,
                           TManualTimerSource& timers) {
    TQmxOptions o;
    o.Dialogs = &dialogs;
    o.Timers = &timers;
    o.Paths = paths;
    o.LockFolder = (program / "lock").string();
    o.SystemLanguage = [] { return uint16_t(9); };
    o.SearchDevices = [](TDeviceList& list, const std::string&) {
        list.Items.clear();
        list.ItemIndex = -1;
    };
    o.Link.StopAcquisition = [] { return true; };
    o.Link.Disconnect = [] {};
    o.Sleep = [](int) {};
    return o;
}

}  // namespace qmx::demo
