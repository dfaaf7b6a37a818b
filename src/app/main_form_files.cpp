// The main window's File menu: open, save, export, print, the recent files.
#include "app/main_form.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <system_error>

#include "app/chart_measuring_bar.h"
#include "app/configuration_target.h"
#include "app/main_page_host.h"
#include "app/pages/page_modules_p.h"
#include "app/qmx_application.h"
#include "app/service_tools.h"
#include "app/splash_screen.h"
#include "charts/editor/chart_editor.h"
#include "charts/engine/chart.h"
#include "charts/engine/engine_context.h"
#include "charts/engine/series_types.h"
#include "config/forms/configuration_dialog.h"
#include "config/forms/machine_dialogs.h"
#include "config/header_services.h"
#include "core/controls/display_controls.h"
#include "core/controls/form_resizer_component.h"
#include "core/controls/lock_dialogs.h"
#include "core/controls/real_spin_edit.h"
#include "core/language.h"
#include "evaluation/machine_limits.h"
#include "exports/forms/route_dialog.h"
#include "link/head_link.h"
#include "link/meteo.h"
#include "modes/pages/common/axis_scaling_form.h"
#include "modes/pages/common/state_status_bar.h"
#include "modes/pages/dynamic/dynamic_page_window.h"
#include "modes/pages/fft/fft_page_window.h"
#include "modes/pages/flatness/flatness_page_window.h"
#include "modes/pages/flatness/squareness_form.h"
#include "modes/pages/mps/mps_page_window.h"
#include "modes/pages/positioning/insert_cycle_form.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/pages/positioning/positioning_report_form.h"
#include "modes/pages/positioning/positioning_table_form.h"
#include "modes/pages/positioning/target_points_form.h"
#include "modes/pages/positioning/target_value_form.h"
#include "modes/pages/readout/environment_inputs.h"
#include "modes/pages/readout/readout_window.h"
#include "modes/pages/readout/recorder_form.h"
#include "modes/pages/straightness/rotate_chart_form.h"
#include "modes/pages/straightness/straightness_3d_parameters_form.h"
#include "modes/pages/straightness/straightness_3d_window.h"
#include "modes/pages/straightness/straightness_table_window.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/pages/velocity/velocity_window.h"
#include "modes/run/common/head_start_link.h"
#include "modes/run/common/rotary_link_control.h"
#include "modes/run/common/run_flag.h"
#include "modes/run/positioning/positioning_files.h"
#include "modes/sampling/sampling_handlers.h"
#include "modes/shell/menu_page.h"
#include "modes/shell/menu_settings.h"
#include "modes/shell/navigation.h"
#include "modes/shell/status_info.h"
#include "modes/shell/units_precision.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/grids.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/shell_open.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture_library.h"
#include "platform/graphics/png_image_list.h"
#include "platform/graphics/printers.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

// ---- file commands: open, save, export, print, recent files -----------------------

void TMainForm::BuildFileCommands() {
    // Open and Save pass their sender on as a pointer because their handlers choose what to do by
    // it; the multi-axis page also calls ZapiszMenuItemClick with null.
    MenuItem("OtworzMenuItem")->OnClick = [this](TObject& s) { OtworzMenuItemClick(&s); };
    MenuItem("ZapiszMenuItem")->OnClick = [this](TObject& s) { ZapiszMenuItemClick(&s); };
    // Save As shares Save's handler, which chooses the command by the caption of whatever was
    // clicked.
    MenuItem("ZapiszJakoMenuItem")->OnClick = [this](TObject& s) { ZapiszMenuItemClick(&s); };
    MenuItem("EksportMenuItem")->OnClick = [this](TObject& s) { EksportMenuItemClick(s); };
    MenuItem("PodgladWydrukuMenuItem")->OnClick = [this](TObject& s) { PodgladWydrukuMenuItemClick(s); };
    MenuItem("DrukujMenuItem")->OnClick = [this](TObject& s) { DrukujMenuItemClick(s); };
    MenuItem("UstawieniaDrukarkiMenuItem")->OnClick = [this](TObject& s) { UstawieniaDrukarkiMenuItemClick(s); };
    MenuItem("GenerujTraseMenuItem")->OnClick = [this](TObject& s) { GenerujTraseMenuItemClick(s); };
    MenuItem("TabelaKompensacjiMenuItem")->OnClick = [this](TObject& s) { TabelaKompensacjiMenuItemClick(s); };
}

// Makes a new command object on each call. The handlers below use it for one command and drop it,
// so each command gets the same leave question and caption guard, and nothing set on one object
// lasts into the next.
TFileCommands TMainForm::FileCommands() {
    TFileCommands commands(state_, ModeOperations(), ModeDialogs(), shell_.Dialogs(), shell_.Language(), *OpenDialog,
                           *SaveDialog);
    // The pages name the file in the caption while they take it in; a
    // refused one leaves the caption the operator saw before the read.
    commands.ConfirmLeave = [this] { return ConfirmLeaveMeasurement(); };
    // The wrapper returns the read's own result, so its caller still learns whether the file was
    // taken. Only a false result puts the caption back; after a successful read the one drawn by
    // the page stays.
    commands.AroundRead = [this](const std::function<bool()>& read) {
        const std::string caption = GetCaption();
        const bool taken = read();
        if (!taken) SetCaption(caption);
        return taken;
    };
    return commands;
}

// Opens a file, and adds it to the report only when the sender is the component with the name
// tested here. Any other sender, or null, fails the cast or the name test and gives a plain open.
void TMainForm::OtworzMenuItemClick(TObject* sender) {
    const auto* component = dynamic_cast<const TComponent*>(sender);
    const bool addToReport = component && component->GetName() == "PozycjonowanieRaportPrzegladanieDodajButton";
    FileCommands().Open(addToReport);
}

// The report page, once made, composes its own caption, so results has no effect there. Every
// other page, and a report page not yet made, goes through ShowPageCaption.
void TMainForm::ShowFileCaption(bool results) {
    const int page = MainNotebook->GetPageIndex();
    if (page == pgPositioningReport && positioningReportPage_) SetCaption(positioningReportPage_->Page().Caption());
    else ShowPageCaption(page, results);
}

// Returns true only when the file was written, so a caller can stop whatever depended on the save.
// The sender may be a menu item, a button or null; a sender that is neither item nor control
// leaves the caption unset, and SaveCommandFor is given that.
bool TMainForm::ZapiszMenuItemClick(TObject* sender) {
    std::optional<std::string> caption;
    if (const auto* item = dynamic_cast<const TMenuItem*>(sender)) caption = item->GetCaption();
    else if (const auto* control = dynamic_cast<const TControl*>(sender)) caption = control->GetCaption();
    // Taken before the save, which may change the current name: CaptionFollowingFile below needs
    // both the old and the new name to bring the window's caption up to date.
    const std::string before = state_.Fields.CurrentFileName;
    // Without a sender a save question asks for the run shown.
    TFileCommands commands = FileCommands();
    // The Save item's caption is read at the click, not compared with a fixed text, so the choice
    // follows whatever the menu shows at that moment.
    const bool written =
        sender ? commands.Save(SaveCommandFor(caption, MenuItem("ZapiszMenuItem")->GetCaption())) : commands.SaveRun();
    // A save that was not carried out leaves the window's caption as it stood.
    if (!written) return false;
    // The caption names the current file, which the save has just set (the
    // page's entry drew it before, "untitled" for a new run).
    if (MainNotebook->GetPageIndex() == pgPositioningReport && positioningReportPage_)
        SetCaption(positioningReportPage_->Page().Caption());
    else SetCaption(CaptionFollowingFile(GetCaption(), before, state_.Fields.CurrentFileName));
    return true;
}

void TMainForm::EksportMenuItemClick(TObject&) { FileCommands().Export(); }

// Preview and Print differ only in the output passed in. The clicked item stays disabled until
// Report returns, so it cannot be chosen a second time meanwhile; a sender that is not a menu item
// runs the report with nothing to disable.
void TMainForm::RunReportCommand(TObject& sender, TReportOutput output) {
    auto* item = dynamic_cast<TMenuItem*>(&sender);
    // Enabled again however the page's report ends.
    struct TEnableAgain {
        TMenuItem* Item;
        // Runs on a normal return and when an exception passes through, so the item needs no
        // enabling at each exit.
        ~TEnableAgain() {
            if (Item) Item->SetEnabled(true);
        }
    } enableAgain{item};
    // Disabled only after the guard exists, so from here on there is no way out that leaves the
    // item greyed.
    if (item) item->SetEnabled(false);
    FileCommands().Report(output);
}

void TMainForm::PodgladWydrukuMenuItemClick(TObject& sender) { RunReportCommand(sender, TReportOutput::Preview); }

void TMainForm::DrukujMenuItemClick(TObject& sender) { RunReportCommand(sender, TReportOutput::Print); }

// The dialog works on the application's current printer, and nothing further is done here once it
// closes.
void TMainForm::UstawieniaDrukarkiMenuItemClick(TObject&) {
    PrintDialog->Execute(shell_.Dialogs(), shell_.Printers().Printer());
}

void TMainForm::GenerujTraseMenuItemClick(TObject&) { FileCommands().GenerateRoute(); }

void TMainForm::TabelaKompensacjiMenuItemClick(TObject&) { FileCommands().CompensationTable(); }

// Opens the recent file behind the clicked item. PushMenuStates writes the hints from the menu
// model, so the name comes from there and not from the item's caption.
void TMainForm::PlikOtworz(TObject& sender) {
    // The item's hint holds the recent file's full name.
    const auto* item = dynamic_cast<const TMenuItem*>(&sender);
    if (!item) return;
    // Kept as a copy, so the name stays whole even if UpdateMenus rewrites the item's hint while
    // the file is being opened.
    const std::string fileName = item->GetHint();
    FileCommands().OpenRecent(fileName);
}

}  // namespace qmx
