// What the shell tests share: a private program folder holding the shipped
// language files, and the options that run the shell offscreen on scripted
// dialogs, given timers and clock, with a device search that finds a given
// list of devices (selecting the saved name).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/qmx_application.h"

namespace qmx::test {

class TShellFolder {
public:
    // The folder is named after `prefix`, the process and the running test.
    explicit TShellFolder(const std::string& prefix) {
        namespace fs = std::filesystem;
        Root = fs::temp_directory_path() / (prefix + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Root);
        Program = Root / "program";
        fs::create_directories(Program / "Languages");
        for (const char* f : {"Qmx50_3D_English.lng", "Qmx50_3D_Polski.lng"})
            fs::copy_file(fs::path(QMX_SOURCE_DIR) / "data/Languages" / f, Program / "Languages" / f);
    }
    ~TShellFolder() {
        std::error_code ec;
        std::filesystem::remove_all(Root, ec);
    }
    TShellFolder(const TShellFolder&) = delete;
    TShellFolder& operator=(const TShellFolder&) = delete;

    std::string SettingsFile() const { return (Program / "qmx.ini").string(); }

    // `devices` is asked at every search.
    TQmxOptions Options(IDialogService& dialogs, ITimerSource& timers, IClock& clock,
                        std::function<std::vector<std::string>()> devices) const {
        TQmxOptions o;
        o.Offscreen = true;
        o.Dialogs = &dialogs;
        o.Timers = &timers;
        o.Clock = &clock;
        o.Paths = TProgramPaths::ForExecutable((Program / "qmx").string(), (Root / "user").string());
        o.LockFolder = (Root / "lock").string();
        o.SystemLanguage = [] { return uint16_t(9); };
        o.SearchDevices = [devices = std::move(devices)](TDeviceList& list, const std::string& saved) {
            list.Items = devices();
            list.ItemIndex = list.Items.empty() ? -1 : 0;
            for (size_t i = 0; i < list.Items.size(); ++i)
                if (list.Items[i] == saved) list.ItemIndex = static_cast<int>(i);
        };
        return o;
    }

    std::filesystem::path Root, Program;
};

}  // namespace qmx::test
