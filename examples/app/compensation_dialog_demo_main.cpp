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
#include <fstream>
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

    // A PDF printer, for the Absolute table printed below.
    const std::string pdf = (fs::path(shots) / "27_compensation_absolute.pdf").string();
    setenv("QMX_PDF_PRINTER", ("QMX PDF=" + pdf).c_str(), 1);
    TScriptedDialogs dialogs;
    TManualTimerSource timers;
    TQmxOptions o = demo::Options(program, paths, dialogs, timers);
    TQmxApplication shell(std::move(o));
    shell.ShowSplash();
    shell.CreateMainForm();
    shell.InstallExportDialogs();
    shell.InstallReportForms();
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
    TNaglowekPliku& h = f.State().HeldRun().Header;
    h.TypMaszyny = "Frezarka FV-580";
    h.NumerSeryjny = "0815/2019";
    h.Os = "X";
    h.DataPomiaru = "2026-12-13 09:30";

    demo::WhenModal<TTabelaKompensacjiForm>(app, [&app, &dialogs](TTabelaKompensacjiForm& d) {
        d.ParametryFormatComboBox->UserSelect(2);  // SIEMENS
        demo::Shot(app, shots, "27_compensation_siemens");
        // The Absolute table printed to the PDF printer, its memo beside it
        // (tests/reports/forms/compensation_columns_check.py reads both).
        d.ParametryFormatComboBox->UserSelect(0);
        demo::Shot(app, shots, "27_compensation_absolute");
        {
            std::ofstream memo(fs::path(shots) / "27_compensation_absolute_memo.txt", std::ios::binary);
            const TStrings& lines = d.TabelaKompensacjiMemo->Lines();
            for (int i = 0; i < lines.Count(); ++i) memo << lines.Get(i) << "\n";
        }
        TPrintChoice choice;
        choice.Printer = "QMX PDF";
        dialogs.AnswerPrint(choice);
        d.DrukujButton->UserClick();
        d.ZamknijButton->UserClick();
    });
    f.MenuItem("TabelaKompensacjiMenuItem")->Click();
    std::cout << "compensation dialog: measuring bar reset " << f.State().Fields.MeasuringBarReset << "\n";
    return 0;
}
