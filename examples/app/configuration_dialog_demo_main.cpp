// The configuration dialog in the running program, for the virtual-display
// shots (tools/configuration_dialog_shots.sh): opened by the menu page's
// button, each shown tab photographed in Polish and in English, the method
// picture, the inch system applied and the readout showing it, the rotary
// tab in rotary mode, the dialog from the menu item, and the firmware tab
// with a second-line converter attached.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "app/dialog_demo.h"
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "config/forms/configuration_dialog.h"
#include "core/main_pages.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/stdctrls.h"

namespace fs = std::filesystem;

namespace {

std::string shots, shooter;

// The whole screen once the windows have painted (the X library's own
// photograph: tools/x11_shot.py).
void Shot(qmx::TApplication& app, const std::string& name) {
    for (int i = 0; i < 20; ++i) {
        app.ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    const std::string path = shots + "/" + name + ".png";
    const std::string cmd = "/usr/bin/python3 '" + shooter + "' '" + path + "'";
    if (std::system(cmd.c_str()) == 0) std::cout << "screenshot " << path << "\n";
}

void EveryTab(qmx::TApplication& app, qmx::TKonfiguracjaForm& d, const std::string& language) {
    for (int i = 0; i < d.KonfiguracjaPageControl->PageCount(); ++i) {
        if (!d.Tabs[i]->GetTabVisible()) continue;
        d.KonfiguracjaPageControl->SetActivePageIndex(i);
        Shot(app, "44_" + language + "_tab" + (i < 10 ? "0" : "") + std::to_string(i));
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qmx;
    if (argc < 4) {
        std::cerr << "usage: qmx_configuration_dialog_demo <program-folder> <shot-folder> <x11_shot.py>\n";
        return 2;
    }
    const fs::path program = fs::absolute(argv[1]);
    shots = fs::absolute(argv[2]).string();
    shooter = fs::absolute(argv[3]).string();
    fs::create_directories(shots);
    const TProgramPaths paths = TProgramPaths::ForExecutable((program / "qmx").string(), (program / "user").string());

    TScriptedDialogs dialogs;
    TManualTimerSource timers;
    TQmxOptions o = demo::Options(program, paths, dialogs, timers);
    TQmxApplication shell(std::move(o));
    shell.ShowSplash();
    shell.CreateMainForm();
    TMainForm& f = *shell.MainForm();
    TApplication& app = shell.App();
    f.Show();
    f.SetProgramMode(pgMenu);

    // Polish, from the menu page's button: every shown tab.
    shell.Language().LanguageId = "pl";
    f.ApplyLanguage();
    auto clicked = std::chrono::steady_clock::now();
    demo::WhenModal<TKonfiguracjaForm>(app, [&app, &clicked](TKonfiguracjaForm& d) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clicked).count();
        std::cout << "click to dialog: " << ms << " ms\n";
        EveryTab(app, d, "pl");
        d.AnulujButton->UserClick();
    });
    clicked = std::chrono::steady_clock::now();
    f.MenuKonfiguracjaBitBtn->Click();

    // English from the menu item; the method picture; the inch system applied.
    shell.Language().LanguageId = "en";
    f.ApplyLanguage();
    demo::WhenModal<TKonfiguracjaForm>(app, [&app](TKonfiguracjaForm& d) {
        EveryTab(app, d, "en");
        d.KonfiguracjaPageControl->SetActivePageIndex(ctPositioning);
        d.PozycjonowanieMetodaPomiaruButtons->UserSelect(1);
        Shot(app, "44_en_method_picture");
        d.PozycjonowanieMetodaPomiaruButtons->UserSelect(0);
        // The pilgrim step put the points on the list; back to generated
        // ones, so that Apply opens no point dialog.
        d.PozycjonowaniePunktyRadioGroup->SetItemIndex(0);
        d.KonfiguracjaPageControl->SetActivePageIndex(ctGeneral);
        d.OgolneSystemJednostekRadioGroup->UserSelect(1);
        Shot(app, "44_en_inch_chosen");
        d.ZastosujButton->UserClick();
    });
    f.MenuItem("KonfiguracjaMenuItem")->Click();
    f.PageFace(pgReadout).Enter(true);
    Shot(app, "44_en_readout_inch");

    // Rotary mode on the positioning page: the rotary tab.
    f.State().Modes.RotaryMode.Set(true);
    f.SetProgramMode(pgPositioning);
    demo::WhenModal<TKonfiguracjaForm>(app, [&app](TKonfiguracjaForm& d) {
        Shot(app, "44_en_rotary_tab");
        d.RotaryPageControl->SetActivePageIndex(1);
        Shot(app, "44_en_rotary_method_buttons");
        d.AnulujButton->UserClick();
    });
    f.MenuItem("KonfiguracjaMenuItem")->Click();

    // A second-line converter attached: the firmware tab shows.
    f.State().Modes.RotaryMode.Set(false);
    f.SetProgramMode(pgMenu);
    shell.Link().Driver.SetExtraDevices({{"/dev/null", "Tavik ZNR converter", "ZNR0001"}});
    demo::WhenModal<TKonfiguracjaForm>(app, [&app](TKonfiguracjaForm& d) {
        d.KonfiguracjaPageControl->SetActivePageIndex(ctFirmware);
        Shot(app, "44_en_firmware_tab");
        d.AnulujButton->UserClick();
    });
    f.MenuKonfiguracjaBitBtn->Click();
    return 0;
}
