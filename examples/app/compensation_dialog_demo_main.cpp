// The compensation-table dialog opened from the main window's File command on
// a real display, for the virtual-display shot (tools/dialog_demo_shots.sh compensation_dialog):
// an eleven-point replayed run, the SIEMENS layout with its type list and
// check boxes. The dialog is photographed while it is up (ImageMagick's
// "import" of the whole screen) and then closed as the operator would.
//
//   qmx_compensation_dialog_demo <program-folder-with-Languages> <shot-folder>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

#include "app/dialog_demo.h"
#include "exports/forms/compensation_form.h"
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "evaluation/point_statistics.h"
#include "evaluation/positioning_replay.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/dialogs.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

std::string shots;

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
    using namespace qmx;
    const demo::TDemoFolders folders = demo::Folders(argc, argv, "qmx_compensation_dialog_demo <program-folder> <shot-folder>");
    const fs::path& program = folders.Program;
    shots = folders.Shots;
    const TProgramPaths& paths = folders.Paths;

    TScriptedDialogs dialogs;
    TManualTimerSource timers;
    TQmxOptions o = demo::Options(program, paths, dialogs, timers);
    TQmxApplication shell(std::move(o));
    shell.ShowSplash();
    shell.CreateMainForm();
    shell.InstallExportDialogs();
    TMainForm& f = *shell.MainForm();
    TApplication& app = shell.App();
    f.Show();

    // A finished linear run of eleven targets.
    test::TReplayOptions r;
    r.Cycles = 3;
    r.Targets = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    const auto run = test::MakePositioningRun(r);
    TPositioningRun& data = f.PositioningRun();
    data.CurrentCycles.Assign(run.Cycles);
    ComputeMeanCycle(data.CurrentCycles, data);
    TNaglowekPliku& h = f.State().Fields.CurrentHeader;
    h.TypMaszyny = "Frezarka FV-580";
    h.NumerSeryjny = "0815/2019";
    h.Os = "X";
    h.DataPomiaru = "2026-12-13 09:30";

    demo::WhenModal<TTabelaKompensacjiForm>(app, [&app](TTabelaKompensacjiForm& d) {
        d.ParametryFormatComboBox->UserSelect(2);  // SIEMENS
        demo::Shot(app, shots, "27_compensation_siemens");
        d.ZamknijButton->UserClick();
    });
    f.MenuItem("TabelaKompensacjiMenuItem")->Click();
    std::cout << "compensation dialog: measuring bar reset " << f.State().Fields.MeasuringBarReset << "\n";
    return 0;
}
