// The machine-data dialogs opened from the main window's menu items on a
// real display, for the virtual-display shots (tools/dialog_demo_shots.sh machine_dialogs):
// the permissible errors on the ISO tab with a machine, then axis Y showing
// the same machine's second-axis values; the machine data in Polish with its
// values beside their captions; the base length in the inch system. Each
// dialog is photographed while it is up (ImageMagick's "import" of the whole
// screen) and then closed as the operator would.
//
//   qmx_machine_dialogs_demo <program-folder-with-Languages> <shot-folder>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

#include "app/dialog_demo.h"
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "config/forms/machine_dialogs.h"
#include "config/machine_tables.h"
#include "modes/pages/positioning/positioning_report_form.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/dbctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/files.h"
#include "platform/rtl/threads.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

std::string shots;

void FillTables(const TProgramPaths& paths) {
    TDaneMaszynaDataModule tables(paths);
    if (!tables.Open()) return;
    const struct {
        int table;
        const char* name;
        double base;
    } rows[] = {{0, "Frezarka FV-580", 10}, {0, "Tokarka TUR 50", 20}, {1, "Frezarka FV-580", 30}};
    for (const auto& r : rows) {
        tables.AddMachine(r.table, r.name);
        TTable& t = tables.Table(r.table);
        t.Edit();
        int i = 0;
        for (const TMachineValueField& v : MachineValueFields())
            if (v.Tab == 1) t.FieldByName(v.Field).SetAsFloat(r.base + 0.5 * i++);
        t.Post();
    }
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
    using namespace qmx;
    const demo::TDemoFolders folders = demo::Folders(argc, argv, "qmx_machine_dialogs_demo <program-folder> <shot-folder>");
    const fs::path& program = folders.Program;
    shots = folders.Shots;
    const TProgramPaths& paths = folders.Paths;
    FillTables(paths);

    TScriptedDialogs dialogs;
    TManualTimerSource timers;
    TQmxOptions o = demo::Options(program, paths, dialogs, timers);
    TQmxApplication shell(std::move(o));
    shell.ShowSplash();
    shell.CreateMainForm();
    TMainForm& f = *shell.MainForm();
    TApplication& app = shell.App();
    f.Show();

    // Permissible errors on the report page's standard (ISO), then axis Y.
    f.PositioningReportWindow()->SetStandardIndex(0, pnISO230_2);
    demo::WhenModal<TDaneMaszynaBladForm>(app, [&app](TDaneMaszynaBladForm& d) {
        d.BladDBGrid->SetRow(1);
        demo::Shot(app, shots, "26_errors_iso");
        d.OsComboBox->UserSelect(1);
        demo::Shot(app, shots, "26_errors_axis_y");
        d.ZamknijButton->UserClick();
    });
    f.MenuItem("DopuszczalneBledyMaszynMenuItem")->Click();

    // Machine data in Polish, with the values of a finished measurement.
    shell.Language().LanguageId = "pl";
    TNaglowekPliku& h = f.State().HeldRun().Header;
    h.TypMaszyny = "Frezarka FV-580";
    h.NumerSeryjny = "0815/2019";
    h.Os = "X";
    h.Operator = "Anna \u0141\u0119cka";
    h.Firma = "Zak\u0142ad Pomiar\u00F3w";
    h.Informacje = {"Pomiar po wymianie \u015Bruby", "Temperatura hali stabilna", "", "", ""};
    f.SetMeasurementRunning(true);  // only a run measured here is stamped
    f.StampMeasurementHeader();
    f.SetMeasurementRunning(false);
    demo::WhenModal<TDaneMaszynaForm>(app, [&app](TDaneMaszynaForm& d) {
        demo::Shot(app, shots, "26_machine_data_pl");
        d.AnulujButton->UserClick();
    });
    f.MenuItem("DaneMaszynyMenuItem")->Click();

    // Base length in the inch system.
    shell.Language().LanguageId = "en";
    shell.Settings.Units.DistanceUnit = 2;
    shell.Settings.BaseLength = 100;
    demo::WhenModal<TDlugoscPodstawkaForm>(app, [&app](TDlugoscPodstawkaForm& d) {
        demo::Shot(app, shots, "26_base_length_inch");
        d.AnulujButton->UserClick();
    });
    f.MenuItem("DlugoscPodstawkaMenuItem")->Click();
    return 0;
}
