// What the shell tests share: a private program folder holding the shipped
// language files, and the options that run the shell offscreen on scripted
// dialogs, given timers and clock, with a device search that finds a given
// list of devices (selecting the saved name).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "core/recording_mode_dialogs.h"
#include "core/recording_mode_operations.h"
#include "test_util/gui_test_env.h"
#include "test_util/run_command.h"

namespace qmx::test {

class TShellFolder {
public:
    // The folder is named after `prefix`, the process and the running test.
    explicit TShellFolder(const std::string& prefix) {
        namespace fs = std::filesystem;
        Root = fs::temp_directory_path() /
            (prefix + std::to_string(::getpid()) + "_" +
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
        o.EditorOptionsFile = (Root / "user" / "chart_editor.ini").string();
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

// The settings file's [Options] keys (`keys`, space-separated) as Python's
// configparser reads them, "|" between them ("absent" for a key not there).
inline std::string SettingsOptions(const TShellFolder& folder, const std::string& keys) {
    const std::string py = (folder.Root / "ini_options.py").string();
    std::ofstream(py) << R"(import configparser, sys
ini = configparser.ConfigParser(interpolation=None)
ini.optionxform = str
ini.read(sys.argv[1], encoding="utf-8-sig")
print("|".join(ini["Options"].get(k, "absent") for k in sys.argv[2].split()), end="")
)";
    const TCommandResult r =
        RunCommand(std::string(QMX_PYTHON) + " '" + py + "' '" + folder.SettingsFile() + "' '" + keys + "' 2>&1");
    EXPECT_EQ(r.ExitCode, 0) << r.Out;
    return r.Out;
}

// The window thread serves the link's hand-overs until done() holds; false
// when realMs of real time pass first.
inline bool PumpUntil(TQmxApplication& shell, const std::function<bool()>& done, int realMs = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        shell.App().ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A clock over another, except that a wait on any thread but the one that made
// it takes real time.
class TRealWaitsOffThisThread : public IClock {
public:
    explicit TRealWaitsOffThisThread(IClock& clock) : clock_(clock) {}
    uint64_t TickCount() override { return clock_.TickCount(); }
    TDateTime Now() override { return clock_.Now(); }
    void Sleep(int64_t ms) override { clock_.Sleep(ms); }
    TWaitResult WaitForEvent(TSimpleEvent& event, int64_t timeoutMs) override {
        if (std::this_thread::get_id() != owner_) return event.WaitFor(timeoutMs);
        return clock_.WaitForEvent(event, timeoutMs);
    }

private:
    IClock& clock_;
    const std::thread::id owner_ = std::this_thread::get_id();
};

// A main window on a quiet link: stopping the acquisition succeeds, there is
// nothing to disconnect and no wait is slept; no device is found. For the
// tests of the window's own menus and pages.
//
// Every page entry and Start starts the signal reading, which finds no head
// here. On virtual time it would miss its frames at once and end a run on a
// lost link before the test's next step; its waits take real time instead,
// so that takes about 25 s. The window thread keeps the virtual clock.
class QuietShellTest : public ::testing::Test {
protected:
    explicit QuietShellTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        EnsureGuiSession();
        folder_ = std::make_unique<TShellFolder>(prefix_);
    }
    void TearDown() override {
        shell_.reset();
        folder_.reset();
    }

    // The shell started from the splash with the main window created.
    TMainForm& StartWindow() {
        TQmxOptions o = folder_->Options(dialogs_, timers_, shellClock_, [] { return std::vector<std::string>{}; });
        o.Link.StopAcquisition = [] { return true; };
        o.Link.Disconnect = [] {};
        o.Sleep = [](int) {};
        o.StartPage = startPage_;
        shell_ = std::make_unique<TQmxApplication>(std::move(o));
        shell_->ShowSplash();
        shell_->CreateMainForm();
        return *shell_->MainForm();
    }

    // The recording faces put in for the pages without their own; their
    // page entries and mode buttons show the page.
    TRecordingModeOperations& RecordedPages(TMainForm& f) {
        recordedPages_.ShowPage = [&f](int page) { f.SetProgramMode(page); };
        f.SetFallbackFaces(&recordedPages_);
        return recordedPages_;
    }

    std::string prefix_;
    int startPage_ = -1;  // "--page=N"
    TRecordingModeOperations recordedPages_;
    // Dialog families that write their calls down, for the tests that put
    // them into the window's ModeDialogs().
    TRecordingModeDialogs recordedDialogs_;
    std::unique_ptr<TShellFolder> folder_;
    TScriptedDialogs dialogs_;
    TManualTimerSource timers_;
    TFakeClock clock_{1000, 45658.5};
    TRealWaitsOffThisThread shellClock_{clock_};  // the shell's
    std::unique_ptr<TQmxApplication> shell_;
};

}  // namespace qmx::test
