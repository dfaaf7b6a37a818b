// The shell tests that connect the head emulator as the operator does, from
// the service page's connection tab, share these steps.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "core/main_pages.h"
#include "platform/controls/buttons.h"
#include "platform/controls/stdctrls.h"
#include "shell_fixture.h"

namespace qmx::test {

// The main window created on the service page, the device search kept off
// this machine's converters (an empty sysfs in the folder, no libftdi).
inline TMainForm& ServicePage(TQmxApplication& shell, const TShellFolder& folder) {
    std::filesystem::create_directories(folder.Root / "sysfs");
    shell.Link().Driver.SetSysfsRoot((folder.Root / "sysfs").string());
    shell.Link().Driver.SetUseLibFtdi(false);
    shell.CreateMainForm();
    TMainForm& form = *shell.MainForm();
    form.SetProgramMode(pgService);
    return form;
}

// The connection tab connects the emulator on `pty`: its search (offered
// with RS/Bluetooth) finds it, USB is chosen again and Connect pressed.
inline void ConnectFromServiceTab(TQmxApplication& shell, TMainForm& form, const std::string& pty) {
    shell.Link().Driver.SetExtraDevices({{pty, "QMX50 emulated", "EMU1"}});
    form.SerwisPolaczenieRSRadioButton->UserClick();
    form.SerwisPolaczenieSzukajButton->UserClick();
    form.SerwisPolaczenieUSBRadioButton->UserClick();
    form.SerwisPolaczeniePolaczButton->UserClick();
    ASSERT_TRUE(shell.Link().State.LinkConnected.load());
}

// The connection tab connects without the start-up sequence: the head
// counts as started, and its status comes with a stream, on until it says
// the laser is stable.
inline void HeadStartedAndStable(TQmxApplication& shell) {
    shell.Link().Acquisition.HeadReady = true;
    shell.Link().Send.WyslijRamke(0xB0, 50, 0, 0);
    ASSERT_TRUE(PumpUntil(shell, [&] { return shell.Link().Connection.IsLaserStable(); }, 30000));
}

// The program on the menu page, its head the emulator on `pty`: the
// connection type saved as USB, the emulator connected from the connection
// tab, started and stable.
inline void MenuPageOnEmulator(std::unique_ptr<TQmxApplication>& shell, TMainForm*& form, const TShellFolder& folder,
                               TQmxOptions options, const std::string& pty) {
    std::ofstream(folder.SettingsFile()) << "[Options]\nType_Connection=0\n";
    shell = std::make_unique<TQmxApplication>(std::move(options));
    form = &ServicePage(*shell, folder);
    ASSERT_NO_FATAL_FAILURE(ConnectFromServiceTab(*shell, *form, pty));
    // The start-up sequence, which the manual timers never run, is left out.
    ASSERT_NO_FATAL_FAILURE(HeadStartedAndStable(*shell));
    form->SetProgramMode(pgMenu);
}

}  // namespace qmx::test
