// The configuration dialog's stand-in shows the firmware panel in its host
// form, modally, and its reconnect presses the disconnect button and arms
// the one-shot reconnect timer.
#include <gtest/gtest.h>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "config/forms/firmware_panel.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "shell_fixture.h"

namespace qmx {
namespace {

class FirmwareStandInTest : public test::QuietShellTest {
protected:
    FirmwareStandInTest() : QuietShellTest("qmx_fw_stand_in_") {}
};

TEST_F(FirmwareStandInTest, ConfigurationButtonShowsTheFirmwarePanel) {
    TMainForm& f = StartWindow();
    ASSERT_EQ(f.FirmwareHostForm(), nullptr);
    bool shown = false, open = false;
    std::string edit;
    int progress = -1;
    shell_->App().Dispatcher().Post([&] {
        TFirmwareHostForm* host = f.FirmwareHostForm();
        shown = host != nullptr && host->Panel->KonfProgramStartButton != nullptr;
        // Open, with its device list for the connect button.
        open = f.StandInDialogs().KonfiguracjaFormExists() && f.FirmwareDeviceList() != nullptr;
        // The intro status and the start-up's progress reach the open
        // dialog's connection-state edit and bar.
        f.ShowStartupStatus("connecting");
        f.SetStartupProgress(40);
        if (host) edit = host->Panel->KonfProgramStanPolaczeniaEdit->GetText();
        if (host) progress = host->Panel->KonfProgramStanPolaczeniaProgressBar->GetPosition();
        if (host) host->ZamknijButton->UserClick();
    });
    f.MenuKonfiguracjaBitBtn->Click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(open);
    EXPECT_EQ(edit, "connecting");
    EXPECT_EQ(progress, 40);
    EXPECT_EQ(f.FirmwareHostForm(), nullptr);
    EXPECT_FALSE(f.StandInDialogs().KonfiguracjaFormExists());
    EXPECT_EQ(f.FirmwareDeviceList(), nullptr);
}

TEST_F(FirmwareStandInTest, ReconnectArmsTheReconnectTimer) {
    TMainForm& f = StartWindow();
    ASSERT_FALSE(f.Timer("PolaczenieTimer")->GetEnabled());
    f.FirmwareReconnect();
    EXPECT_TRUE(f.Timer("PolaczenieTimer")->GetEnabled());
    EXPECT_TRUE(shell_->Connection().Controls.ConnectEnabled);
}

}  // namespace
}  // namespace qmx
