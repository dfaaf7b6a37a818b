// The positioning run's target dialogs and files reached from the main
// window on a real display, for the virtual-display shots: the target points
// dialog from the menu item "Punkty pozycjonowania..." (a list generated
// towards an end point, one point typed into the table), the target value
// dialog as the detection asks it under target correction (linear in mm,
// then rotary in degrees with the angle unit at µrad), then File/Save,
// File/Export and File/Open of the run on the report page. Each dialog is
// photographed while it is up (tools/x11_shot.py).
//
//   qmx_positioning_files_demo <program-folder-with-Languages> <shot-folder>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

#include "app/dialog_demo.h"
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "core/controls/real_spin_edit.h"
#include "modes/pages/positioning/target_points_form.h"
#include "modes/pages/positioning/target_value_form.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/threads.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

std::string shots;

void Shot(TApplication& app, const std::string& name) { demo::Shot(app, shots, name); }

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
    using namespace qmx;
    const demo::TDemoFolders folders = demo::Folders(argc, argv, "qmx_positioning_files_demo <program-folder> <shot-folder>");
    const fs::path& program = folders.Program;
    shots = folders.Shots;
    const TProgramPaths& paths = folders.Paths;

    TScriptedDialogs dialogs;
    TManualTimerSource timers;
    TQmxOptions o = demo::Options(program, paths, dialogs, timers);
    TQmxApplication shell(std::move(o));
    shell.ShowSplash();
    shell.CreateMainForm();
    TMainForm& f = *shell.MainForm();
    TApplication& app = shell.App();
    f.Show();
    shell.Language().LanguageId = "en";
    int failures = 0;
    const auto expect = [&failures](bool ok, const std::string& what) {
        std::cout << (ok ? "ok: " : "FAILED: ") << what << std::endl;
        if (!ok) ++failures;
    };

    // 1. The target points dialog from the menu.
    demo::WhenModal<TPunktyForm>(app, [&app](TPunktyForm& d) {
        d.ParametryPunktKoncowyRadioButton->UserClick();
        d.ParametryPunktStartowyRealSpinEdit->SetValue(0);
        d.ParametryPunktKoncowyRealSpinEdit->SetValue(500);
        d.ParametryOdstepRealSpinEdit->SetValue(50);
        d.ParametryObliczButton->UserClick();
        TStringGrid& g = *d.TabelaPunktowStringGrid;
        g.SetFocus();
        test_input::SendKey(g, '1', {}, '1');
        g.InplaceEditByUser("125");
        test_input::SendKey(g, vk::Return);
        Shot(app, "36_target_points");
        d.ZastosujButton->UserClick();
    });
    // The item serves the positioning pages.
    f.SetProgramMode(pgPositioning);
    f.UpdateMenus();
    f.MenuItem("PunktyPozycjonowaniaMenuItem")->Click();
    for (const std::string& step : f.CreationReport().Failed) std::cout << "failed step: " << step << std::endl;
    for (const std::string& step : f.CreationReport().Skipped) std::cout << "skipped step: " << step << std::endl;
    const TPunkt& targets = f.PositioningRun().TargetPoints;
    expect(targets.Count() == 12 && targets[3].Dystans == 125,
           "menu: 0..500 by 50 and 125 typed, applied (" + std::to_string(targets.Count()) + " targets)");

    // 2. The target value dialog as the detection asks it.
    TPositioningSession& session = f.Sampling()->AveragingSession;
    demo::WhenModal<TPodajZadanaForm>(app, [&app](TPodajZadanaForm& d) {
        Shot(app, "36_target_value_mm");
        d.WartoscRealSpinEdit->SetValue(250.004);
        d.ZastosujButton->UserClick();
    });
    const double linear = session.ConfirmTarget ? session.ConfirmTarget(250.0) : -1;
    expect(std::abs(linear - 250.004) < 1e-9, "target value, linear: 250 offered, 250.004 confirmed");
    f.State().Modes.RotaryMode.Set(true);
    shell.Settings.Units.AngleUnit = 1;
    demo::WhenModal<TPodajZadanaForm>(app, [&app](TPodajZadanaForm& d) {
        Shot(app, "36_target_value_rotary");
        d.WartoscRealSpinEdit->SetValue(45.5);
        d.ZastosujButton->UserClick();
    });
    const double rotary = session.ConfirmTarget(45 * 3600.0);
    expect(std::abs(rotary - 45.5 * 3600) < 1e-6, "target value, rotary at µrad: 45 deg offered, 45.5 deg confirmed");
    f.State().Modes.RotaryMode.Set(false);
    shell.Settings.Units.AngleUnit = 0;

    // 3. File/Save, File/Export and File/Open on the report page.
    TPositioningRun& run = f.PositioningRun();
    run.ClearResults();
    for (int c = 0; c < 2; ++c) {
        TCyklItem& cycle = run.CurrentCycles.Add();
        for (int i = 0; i < targets.Count(); ++i)
            cycle.Punkt.Add() = TPunktItem{targets[i].Dystans, 0.001 * (i - c), -0.0005 * i};
    }
    run.DataSaved = false;
    f.State().HeldRun().Header.TypMaszyny = "Demo mill";
    f.SetProgramMode(pgPositioningReport);
    const std::string dt2 = shots + "/36_demo_run.dt2";
    const std::string txt = shots + "/36_demo_run.txt";
    dialogs.AnswerSave(dt2);
    f.MenuItem("ZapiszMenuItem")->Click();
    expect(fs::exists(dt2) && run.DataSaved, "File/Save wrote " + dt2);
    dialogs.AnswerSave(txt);
    f.MenuItem("EksportMenuItem")->Click();
    expect(fs::exists(txt), "File/Export wrote " + txt);
    run.ClearResults();
    dialogs.AnswerOpen(dt2);
    f.MenuItem("OtworzMenuItem")->Click();
    expect(run.CurrentCycles.Count() == 2 && std::abs(run.CurrentCycles[1].Punkt[5].Xa - 0.004) < 1e-15,
           "File/Open read the run back");
    for (const auto& r : dialogs.Requests())
        if (r.Kind == TDialogKind::MessageBox) expect(false, "message: " + r.Text);
    return failures ? 1 : 0;
}
