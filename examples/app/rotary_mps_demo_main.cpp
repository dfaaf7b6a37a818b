// Rotary positioning with the rotary table on a pseudo-terminal, and the
// multi-axis positioning page with three measured axes, in the main window
// on a real display, for the virtual-display shots: the readout page's
// rotary group with the table connected and a "+5°" step, page 3 set up for
// an angle axis, the MPS page after three axes, a left drag and the hover
// label (tools/x11_shot.py).
//
//   qmx_rotary_mps_demo <program-folder-with-Languages> <shot-folder>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "app/dialog_demo.h"
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "charts/canvas/canvas.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "comm/fake_rotary_table.h"
#include "core/controls/real_spin_edit.h"
#include "core/language.h"
#include "core/main_pages.h"
#include "link/head_link.h"
#include "modes/pages/mps/mps_page_window.h"
#include "modes/pages/positioning/positioning_page_form.h"
#include "modes/pages/positioning/positioning_report_form.h"
#include "modes/pages/readout/readout_window.h"
#include "modes/run/common/rotary_link_control.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/notebook.h"
#include "platform/controls/stdctrls.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

std::string shots;

void Shot(TApplication& app, const std::string& name) { demo::Shot(app, shots, name); }

void Pump(TApplication& app, int ms) {
    for (int i = 0; i < ms / 5; ++i) {
        app.ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// One axis: two cycles over five targets; the measured axis bows, the two
// side directions lean.
void FillAxis(TCykl& cycles, double bow, double lean) {
    cycles.Clear();
    for (int c = 0; c < 2; ++c) {
        TCyklItem& cy = cycles.Add();
        for (int i = 0; i < 5; ++i) {
            const double d = 100.0 * i;
            cy.Punkt.Add() = TPunktItem{d, bow * std::sin(0.8 * i) + 0.0002 * c, bow * std::sin(0.8 * i) - 0.003};
            cy.Punkt_X.Add() = TPunktItem{d, lean * i, lean * i + 0.001};
            cy.Punkt_Y.Add() = TPunktItem{d, -0.5 * lean * i, -0.5 * lean * i - 0.001};
        }
    }
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
    using namespace qmx;
    const demo::TDemoFolders folders = demo::Folders(argc, argv, "qmx_rotary_mps_demo <program-folder> <shot-folder>");
    const fs::path& program = folders.Program;
    shots = folders.Shots;
    const TProgramPaths& paths = folders.Paths;

    // The table at position 70 on a pseudo-terminal, as serial port 7.
    test::TFakeRotaryTable table(70);
    if (!table.Ok()) {
        std::cout << "FAILED: no pseudo-terminal" << std::endl;
        return 1;
    }
    ::setenv("QMX_COMM_PORTS", ("7=" + table.DevicePath()).c_str(), 1);

    TScriptedDialogs dialogs;
    TManualTimerSource timers;
    TQmxOptions o = demo::Options(program, paths, dialogs, timers);
    TQmxApplication shell(std::move(o));
    shell.ShowSplash();
    shell.CreateMainForm();
    TMainForm& f = *shell.MainForm();
    TApplication& app = shell.App();
    f.Show();
    int failures = 0;
    const auto expect = [&failures](bool ok, const std::string& what) {
        std::cout << (ok ? "ok: " : "FAILED: ") << what << std::endl;
        if (!ok) ++failures;
    };

    // 1. The table connected: it is asked where it stands ("H").
    shell.LoadCommLibraries();
    shell.Link().Rotary.ConfigureClient(7);
    const int connected = shell.CommRotaryClient().Connect();
    expect(connected == 0, "rotary table connected (" + std::to_string(connected) + ")");
    for (int i = 0; i < 400 && table.Commands().empty(); ++i) Pump(app, 5);
    expect(!table.Commands().empty() && table.Commands()[0] == "H", "the table asked for its position");
    Pump(app, 200);

    // 2. The readout page in rotary mode: the rotary group with the link
    // button (off) and the 5-degree steps; "+5°" turns the table to 71.
    TReadoutPageWindow* readout = f.ReadoutWindow();
    f.ModeOperations().ModeButtonClick(TModeButton::Readout);
    TComboBox& types = *readout->LiniowePomiarTypComboBox;
    for (int i = 0; i < types.Items().Count(); ++i)
        if (types.Items()[i] == shell.Language().GetLanguageText("InfoRotary")) {
            types.SetItemIndex(i);
            if (types.OnChange) types.OnChange(types);
        }
    expect(readout->RotaryParamGroupBox->GetVisible(), "rotary group shown");
    expect(readout->RotaryLinkImage() == 0, "link button shows 'off'");
    readout->RotaryPlus5Button->Click();
    for (int i = 0; i < 400 && table.Position() != 71; ++i) Pump(app, 5);
    expect(table.Position() == 71, "+5 degrees: table at 71 (" + std::to_string(table.Position()) + ")");
    Shot(app, "37_rotary_readout");

    // 3. Page 3 for an angle axis.
    f.ModeOperations().ModeButtonClick(TModeButton::Rotary);
    TPositioningPageForm* positioning = f.PositioningWindow();
    expect(f.State().Modes.RotaryMode, "rotary mode");
    expect(f.State().Modes.ProgramMode == pgPositioning, "page 3 shown");
    expect(!positioning->TypeComboBox->GetEnabled(), "1D/3D list disabled");
    Pump(app, 300);
    Shot(app, "37_rotary_page3");
    // Without a head the entry hides the displays; shown here as a ready
    // head shows them: the "Angle" tab, no start point.
    positioning->ShowDisplays(true);
    positioning->SetMessage(std::string(), false);
    positioning->ShowPageNotebook(0);
    expect(!positioning->StartPointSpinEdit->GetVisible(), "no start point on an angle axis");
    expect(positioning->DisplayPageControl->Pages(0)->GetCaption() == shell.Language().GetLanguageText("InfoKat"),
           "tab X reads '" + positioning->DisplayPageControl->Pages(0)->GetCaption() + "'");
    // A target in arc seconds shows in degrees, minutes and seconds.
    positioning->SetTargetDisplay(45 * 3600 + 30 * 60 + 15.5);
    expect(positioning->TargetValueLabel->GetCaption() ==
               " 45\xC2\xB0"
               "30'15.50\"",
           "target reads '" + positioning->TargetValueLabel->GetCaption() + "'");
    Shot(app, "37_rotary_page3_charts");

    // 4. The MPS page: three axes measured, then drawn.
    positioning->Page().PozycjonowanieRaportPrzegladanieMenuButtonClick();
    expect(!f.State().Modes.RotaryMode, "Menu leaves rotary mode");
    f.ModeOperations().ModeButtonClick(TModeButton::MPS);
    TMPSPageWindow* mps = f.MPSWindow();
    expect(mps && f.State().Modes.ProgramMode == pgMPS, "MPS page shown");
    if (!mps) return 1;
    expect(!mps->MPSPodgladButton->GetEnabled(), "preview disabled without data");
    expect(mps->MPSMenuButton->GetVisible(), "Menu button shown");
    FillAxis(f.MPSRun().Axis(0), 0.004, 0.00002);
    FillAxis(f.MPSRun().Axis(1), 0.003, -0.00001);
    FillAxis(f.MPSRun().Axis(2), 0.002, 0.00003);
    mps->Logic().ShowMPSAxis(2);
    mps->Logic().ShowMPSPage(false);
    expect(mps->Series[0].Get()->PointCount() > 0,
           "surfaces drawn (" + std::to_string(mps->Series[0].Get()->PointCount()) + " points)");
    expect(mps->MPSPodgladButton->GetEnabled(), "preview enabled with three axes");
    Shot(app, "37_mps");

    // 5. A left drag turns the volume (within 270..360); a hover over a
    // node shows its coordinates.
    TChart& chart = *mps->MPSChart;
    TShiftState left;
    left.Include(ssLeft);
    chart.OnMouseDown(chart, mbLeft, left, 300, 300);
    chart.OnMouseMove(chart, left, 200, 260);
    expect(mps->View().Rotation == 270 && mps->View().Elevation == 360,
           "drag: rotation " + std::to_string(mps->View().Rotation) + ", elevation " +
               std::to_string(mps->View().Elevation));
    Pump(app, 200);
    TPoint3DSeries& s = *mps->Series[0].As<TPoint3DSeries>();
    const int p = s.PointCount() / 3;
    const TPoint at = chart.Canvas3D().ProjectToScreen(s.ScreenXOfPoint(p), s.ScreenYOfPoint(p), s.CalcZPos(p));
    mps->HoverAt(at.X, at.Y);
    expect(mps->MPSWykresWspolrzedneLabel->GetVisible(),
           "hover label: '" + mps->MPSWykresWspolrzedneLabel->GetCaption() + "' for node " + s.GetPointLabel(p));
    Shot(app, "37_mps_hover");

    // 6. Page 4 of a three-axis run of three cycles: its status bar and the
    // report preview (a preview that does not come back within a minute is
    // photographed and reported).
    mps->Logic().MPSMenuButtonClick();
    TPositioningRun& run = f.PositioningRun();
    run.ClearResults();
    for (int c = 0; c < 3; ++c) {
        TCyklItem& cy = run.CurrentCycles.Add();
        for (int i = 0; i < 6; ++i) {
            const double d = 100.0 * i;
            cy.Punkt.Add() = TPunktItem{d, 0.002 * std::sin(0.9 * i) + 0.0003 * c, 0.002 * std::sin(0.9 * i) - 0.004};
            cy.Punkt_X.Add() = TPunktItem{d, 0.0004 * i, 0.0004 * i + 0.0005};
            cy.Punkt_Y.Add() = TPunktItem{d, -0.0003 * i, -0.0003 * i - 0.0004};
        }
    }
    run.TargetPoints.Assign(run.CurrentCycles[0].Punkt);
    f.State().Modes.Positioning3D = true;
    TPositioningReportForm* report = f.PositioningReportWindow();
    report->Page().Enter(false);
    report->BrowseButtons[static_cast<int>(TReportBrowseButton::Report)]->Click();
    expect(report->ButtonPage() == 1, "evaluation view");
    Shot(app, "37_report_status");
    std::atomic<bool> previewDone{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 600 && !previewDone; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (previewDone) return;
        demo::Shot(app, shots, "37_report_preview_hung");
        std::cout << "FAILED: the report preview did not come back within a minute" << std::endl;
        std::_Exit(3);
    });
    report->PreviewButton->Click();
    Pump(app, 1500);
    previewDone = true;
    watchdog.join();
    Shot(app, "37_report_preview");

    for (const auto& q : dialogs.Requests())
        if (q.Kind == TDialogKind::MessageBox) std::cout << "message: " << q.Text << std::endl;
    shell.CommRotaryClient().Disconnect();
    return failures ? 1 : 0;
}
