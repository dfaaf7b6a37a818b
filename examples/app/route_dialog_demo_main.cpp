// The route dialog opened from the main window's File menu ("Generuj trasę...")
// on a real display, for the virtual-display shots (tools/dialog_demo_shots.sh route_dialog):
// the ISO program of a pilgrim-step run with a base point and a work
// coordinate system, then the same parameters in the conversational dialect
// (base point, coordinate system and feed disabled). Each state is
// photographed while the dialog is up (ImageMagick's "import" of the whole
// screen) and the dialog is then closed as the operator would.
//
// With "refuse" after the folders it types 99999999 into "Number of points"
// key by key, with the runtime's own message boxes: each refusal's box is
// photographed as it stands and answered.
//
//   qmx_route_dialog_demo <program-folder-with-Languages> <shot-folder> [refuse]
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

#include "app/dialog_demo.h"
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "core/controls/real_spin_edit.h"
#include "exports/forms/route_dialog.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_dialogs.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/test_input.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/files.h"
#include "platform/rtl/threads.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

std::string shots;

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
    using namespace qmx;
    const demo::TDemoFolders folders = demo::Folders(argc, argv, "qmx_route_dialog_demo <program-folder> <shot-folder>");
    const fs::path& program = folders.Program;
    shots = folders.Shots;
    const TProgramPaths& paths = folders.Paths;

    TScriptedDialogs dialogs;
    TManualTimerSource timers;
    TQmxOptions o = demo::Options(program, paths, dialogs, timers);
    const bool refuse = argc > 3 && std::string(argv[3]) == "refuse";
    TQtDialogs boxes;
    if (refuse) o.Dialogs = &boxes;
    TQmxApplication shell(std::move(o));
    shell.ShowSplash();
    shell.CreateMainForm();
    TMainForm& f = *shell.MainForm();
    TApplication& app = shell.App();
    f.Show();
    shell.Language().LanguageId = "en";

    if (refuse) {
        int boxes_shown = 0;
        boxes.SetShownHook([&](TShownDialog& box) {
            ++boxes_shown;
            demo::Shot(app, shots, "route_points_refused_" + std::to_string(boxes_shown));
            std::cout << "message box \"" << box.Caption() << "\": " << box.Text() << "\n";
            box.Press(mrOk);
        });
        std::string points;
        demo::WhenModal<TGcodesForm>(app, [&](TGcodesForm& d) {
            TRealSpinEdit& e = *d.ParametryIloscPunktowRealSpinEdit;
            e.SetFocus();
            e.SelectAll();
            for (char c : std::string("99999999")) test_input::SendKey(e, static_cast<uint16_t>(c), {}, c);
            demo::Shot(app, shots, "route_points_after");
            points = e.GetText();
            std::cout << "points field: " << points << ", program lines: " << d.MemoLines().size() << "\n";
            d.ZamknijButton->UserClick();
        });
        f.MenuItem("GenerujTraseMenuItem")->Click();
        return boxes_shown > 0 && points == "999" ? 0 : 1;
    }

    int shown = 0;
    demo::WhenModal<TGcodesForm>(app, [&app, &shown](TGcodesForm& d) {
        d.ParametryMetodaPomiaruComboBox->UserSelect(1);
        d.ParametryRuchOsComboBox->UserSelect(1);
        d.ParametryPrzesuwRealSpinEdit->SetValue(500);
        d.ParametryKrokRealSpinEdit->SetValue(25);
        d.ParametryIloscPunktowRealSpinEdit->SetValue(4);
        d.ParametryPunktBazowyRealSpinEdit->SetValue(-100);
        d.ParametryUkladWspolrzednychComboBox->UserSelect(1);
        demo::Shot(app, shots, "27_route_iso");
        d.ParametryTypRadioGroup->SetItemIndex(1);
        demo::Shot(app, shots, "27_route_heidenhain");
        ++shown;
        d.ZamknijButton->UserClick();
    });
    f.MenuItem("GenerujTraseMenuItem")->Click();
    if (shown != 1 || !f.State().Fields.MeasuringBarReset) {
        std::cerr << "route dialog: not shown from the File menu\n";
        return 1;
    }
    return 0;
}
