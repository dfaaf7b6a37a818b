// The firmware panel as a window: the open dialog's filter and the chosen
// file's start caption, the run showing in the controls (all disabled while
// it is on, the window around told so), and the end enabling them.
#include "config/forms/firmware_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/controls/comctrls.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// Holds what a panel needs for one test. The services carry pointers to members of this object,
// and the callbacks capture it, so declare the fixture before the form: locals go in reverse
// order, and the fixture then outlives the form and its panel.
struct TPanelFixture {
    TPanelFixture() {
        test::EnsureGuiSession();
        // The process id keeps test processes running at the same time out of each other's folder.
        folder = fs::temp_directory_path() / ("qmx_fw_panel_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // No converter at all: a run ends at once without a device.
        driver.SetSysfsRoot(folder.string());
        driver.SetUseLibFtdi(false);
        services.Dispatcher = &dispatcher;
        services.Clock = &clock;
        services.Driver = &driver;
        services.Dialogs = &dialogs;
        // Both callbacks append to one list, so a test can check their order as well as whether
        // they ran.
        services.Disconnect = [this] { calls.push_back("disconnect"); };
        services.Reconnect = [this] { calls.push_back("reconnect"); };
    }
    ~TPanelFixture() { fs::remove_all(folder); }
    std::string File(const std::string& name, const std::string& text) {
        const fs::path p = folder / name;
        // Binary mode writes the line ends as given. The temporary stream closes at the end of
        // this statement, so the file is complete before its path is handed out.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

    fs::path folder;
    TTestDispatcher dispatcher;
    TSteadyClock clock;
    TFtDriver driver;
    TScriptedDialogs dialogs;
    std::vector<std::string> calls;
    TFirmwarePanelServices services;
};

TEST(FirmwarePanel, OpenDialogAndStartCaption) {
    TPanelFixture f;
    TForm form(nullptr);
    TFirmwarePanel& p = *new TFirmwarePanel(&form, f.services);
    p.SetParent(&form);
    std::vector<bool> windowEnabled;
    p.OnDialogEnabled = [&windowEnabled](bool enabled) { windowEnabled.push_back(enabled); };
    EXPECT_FALSE(p.KonfProgramStartButton->GetEnabled());
    // The answer is queued before the click, because the click itself asks for the file.
    f.dialogs.AnswerOpen(f.File("dsp.x00", "%126158000001000102\n%0E81E800000000\n"));
    p.KonfProgramOtworzButton->UserClick();
    ASSERT_EQ(f.dialogs.Requests().size(), 1u);
    EXPECT_EQ(f.dialogs.Requests()[0].File.Filter,
              "HEX files (*.x00)|*.x00|MCS files (*.mcs)|*.mcs|All files (*.*)|*.*");
    EXPECT_EQ(p.KonfProgramStartButton->GetCaption(), "Program DSP");
    EXPECT_TRUE(p.KonfProgramStartButton->GetEnabled());
    f.dialogs.AnswerOpen(std::nullopt);  // cancelled: nothing changes
    p.KonfProgramOtworzButton->UserClick();
    EXPECT_EQ(p.KonfProgramStartButton->GetCaption(), "Program DSP");
    // This path lies in the folder but no file was written there. The failed open must also take
    // back the enabled start button that dsp.x00 had earned.
    f.dialogs.AnswerOpen((f.folder / "gone.mcs").string());
    p.KonfProgramOtworzButton->UserClick();
    EXPECT_FALSE(p.KonfProgramStartButton->GetEnabled());
    EXPECT_EQ(p.KonfProgramStatusEdit->GetText(), "ProgramStatusPlik");
}

TEST(FirmwarePanel, RunDisablesTheControlsUntilItsEnd) {
    TPanelFixture f;
    TForm form(nullptr);
    TFirmwarePanel& p = *new TFirmwarePanel(&form, f.services);
    p.SetParent(&form);
    std::vector<bool> windowEnabled;
    p.OnDialogEnabled = [&windowEnabled](bool enabled) { windowEnabled.push_back(enabled); };
    // An Intel HEX data record: 4 bytes 01 02 03 04 at address 0010. All its bytes before the
    // checksum add up to 1E, and E2 brings the sum to 100, so the checksum holds.
    f.dialogs.AnswerOpen(f.File("fpga.mcs", ":0400100001020304E2\n:00000001FF\n"));
    p.KonfProgramOtworzButton->UserClick();
    p.KonfProgramStartButton->UserClick();
    // The click returns with the run still on: reconnect is not yet in the list, so the checks
    // below see the controls in mid-run.
    EXPECT_EQ(f.calls, std::vector<std::string>{"disconnect"});
    EXPECT_FALSE(p.KonfProgramStartButton->GetEnabled());
    EXPECT_FALSE(p.KonfProgramOtworzButton->GetEnabled());
    EXPECT_FALSE(p.KonfReprogramCheckBox->GetEnabled());
    ASSERT_FALSE(windowEnabled.empty());
    EXPECT_FALSE(windowEnabled.back());
    ASSERT_TRUE(f.dispatcher.RunUntil([&] { return !p.Logic().Running(); }, 10000));
    // Reconnect follows even though the run failed for want of a converter.
    EXPECT_EQ(f.calls, (std::vector<std::string>{"disconnect", "reconnect"}));
    EXPECT_EQ(p.KonfProgramStatusEdit->GetText(), "ProgramStatusBladCOM");
    EXPECT_TRUE(p.KonfProgramStartButton->GetEnabled());
    EXPECT_TRUE(windowEnabled.back());
}

TEST(FirmwarePanel, RefusedImageShowsTheFileError) {
    TPanelFixture f;
    TForm form(nullptr);
    TFirmwarePanel& p = *new TFirmwarePanel(&form, f.services);
    p.SetParent(&form);
    std::vector<bool> windowEnabled;
    p.OnDialogEnabled = [&windowEnabled](bool enabled) { windowEnabled.push_back(enabled); };
    // The checksum is right here too (02+02+10 = 14, plus EC = 100), but the file has no data
    // record.
    f.dialogs.AnswerOpen(f.File("bad.mcs", ":020000021000EC\n:00000001FF\n"));
    p.KonfProgramOtworzButton->UserClick();
    p.KonfProgramStartButton->UserClick();
    EXPECT_EQ(p.KonfProgramStatusEdit->GetText(), "ProgramStatusBladPlik");
    // The refusal comes before disconnect, so neither callback runs.
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(p.KonfProgramStartButton->GetEnabled());
}

}  // namespace
}  // namespace qmx
