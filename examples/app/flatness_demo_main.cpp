// The flatness-family page in the running program against the head emulator
// on a pseudo-terminal, for the virtual-display shots: "Flatness map" from
// the menu page; the eight envelope lines each measured through the
// straightness page in line mode (a scripted bowl: the angle reading runs
// linearly along each line) and back; the map with its flatness value,
// turned by a left-button drag; File/Save and File/Open of the ".dt5"
// (the lines come back identical); "Squareness" with the 3D method, two
// lines and the angle; the squareness dialog from its menu item with two
// ".dt4" files. Each screen is photographed (tools/x11_shot.py) and checked.
//
//   qmx_flatness_demo <program-folder-with-Languages> <shot-folder>
#include <chrono>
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
#include "charts/engine/chart.h"
#include "config/forms/machine_dialogs.h"
#include "core/controls/real_spin_edit.h"
#include "core/measurement_file.h"
#include "head_emulator_core.h"
#include "link/head_link.h"
#include "link/scaled_clock.h"
#include "modes/pages/flatness/flatness_page_window.h"
#include "modes/pages/flatness/squareness_form.h"
#include "modes/pages/straightness/straightness_window.h"
#include "platform/controls/buttons.h"
#include "platform/controls/menus.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "platform/rtl/dialogs.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

std::string shots;

void Shot(TApplication& app, const std::string& name) { demo::Shot(app, shots, name); }

// Handles window messages until done() holds or realMs of wall-clock time has passed; the scaled
// clock given to the program has no part in this limit. done() runs once per turn and may do work
// of its own, as the one in measureLine does.
bool Pump(TQmxApplication& s, const std::function<bool()>& done, int realMs = 30000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
    while (std::chrono::steady_clock::now() < end) {
        s.App().ProcessMessages();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One last look, for a condition that came true during the final sleep.
    return done();
}

// Lines match when the counts agree, each Dystans is exactly equal, and Xa and Xr differ by at
// most 1e-12; other fields are not compared. Two empty sets match as well, so a caller has to know
// by other means that there were lines to compare.
bool SameLines(const TCykl& a, const TCykl& b) {
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i) {
        if (a[i].Punkt.Count() != b[i].Punkt.Count()) return false;
        for (int j = 0; j < a[i].Punkt.Count(); ++j) {
            const TPunktItem &p = a[i].Punkt[j], &q = b[i].Punkt[j];
            if (p.Dystans != q.Dystans || std::abs(p.Xa - q.Xa) > 1e-12 || std::abs(p.Xr - q.Xr) > 1e-12) return false;
        }
    }
    return true;
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
    using namespace qmx;
    if (argc < 3) {
        std::cerr << "usage: qmx_flatness_demo <program-folder> <shot-folder>\n";
        return 2;
    }
    const fs::path program = fs::absolute(argv[1]);
    shots = fs::absolute(argv[2]).string();
    fs::create_directories(shots);
    // A failed check is counted and the run goes on, so one run reports every check it reaches.
    // The count becomes exit code 1 at the end, while 2 stands for bad arguments or no emulator.
    int failures = 0;
    const auto expect = [&failures](bool ok, const std::string& what) {
        std::cout << (ok ? "ok: " : "FAILED: ") << what << std::endl;
        if (!ok) ++failures;
    };

    // Declared ahead of the shell, as are the dialogs, timers and clock below: locals are
    // destroyed in reverse order, so these outlive the program that uses them.
    test::THeadEmulator emu;
    if (!emu.OpenPty() || !emu.Start()) {
        std::cerr << "no emulator\n";
        return 2;
    }
    // The bowl: along each line the angle reading runs from -k to +k.
    emu.Simulator().SetMotionSource([](uint64_t ms) {
        TSimulatedMotion m;
        // A sawtooth that repeats every 1000 ms and runs from -20000 to 19960. At ms = 1250 the
        // remainder is 250, and (250 - 500) * 40 gives -10000. The cast to signed comes before the
        // subtraction, since an unsigned difference would wrap in the first half of each period.
        m.Count = static_cast<int32_t>((static_cast<int64_t>(ms % 1000) - 500) * 40);
        return m;
    });
    const TProgramPaths paths = TProgramPaths::ForExecutable((program / "qmx").string(), (program / "user").string());
    fs::create_directories(program / "user");
    // The temporary stream is closed at the end of this statement, so the settings are on disk
    // before the shell is built. A file left by an earlier run is overwritten.
    std::ofstream((program / "qmx.ini").string()) << "[Options]\nLanguage=en\nType_Connection=0\n";
    TScriptedDialogs dialogs;
    TManualTimerSource timers;
    test::TScaledClock<10> clock;
    TQmxOptions o = demo::Options(program, paths, dialogs, timers);
    // The options hold a pointer to the clock, not a clock of their own. These assignments replace
    // what demo::Options set, and must come before o is moved into the shell.
    o.Clock = &clock;
    o.Link = {};
    o.SearchDevices = nullptr;
    o.Sleep = {};
    ::setenv("QMX_EXTRA_DEVICES", (emu.PtyPath() + "=QMX50 emulated").c_str(), 1);
    // The device variable is in the environment just while this constructor runs; it is removed
    // again straight after.
    TQmxApplication shell(std::move(o));
    ::unsetenv("QMX_EXTRA_DEVICES");
    shell.CreateMainForm();
    TMainForm& f = *shell.MainForm();
    TApplication& app = shell.App();
    THeadLink& link = shell.Link();
    f.SetBounds(0, 0, 1024, 740);
    f.Show();
    // A head reset asked for by the start-up display also resets the emulator, after the link's
    // own reset. It is installed before the connection is made, so that a reset during the head's
    // start-up is covered too.
    link.Startup.Display.ResetHead = [&link, &emu] {
        link.ResetHead();
        emu.Reset();
    };
    link.Driver.SetExtraDevices({{emu.PtyPath(), "QMX50 emulated", "EMU1"}});
    f.SetProgramMode(pgService);
    f.SerwisPolaczenieRSRadioButton->UserClick();
    f.SerwisPolaczenieSzukajButton->UserClick();
    f.SerwisPolaczenieUSBRadioButton->UserClick();
    f.SerwisPolaczeniePolaczButton->UserClick();
    expect(link.State.LinkConnected.load(), "connected to the emulated head");
    // Connecting may already have brought the head up, so the start-up is requested only when it
    // has not. The wait that follows has Pump's default limit of 30 seconds.
    if (!link.Acquisition.HeadReady.load()) link.StartHeadStartup();
    expect(Pump(shell, [&] { return link.Acquisition.HeadReady.load(); }), "the emulated head started");
    f.SetProgramMode(pgMenu);
    Shot(app, "39_menu_page");

    auto* flat = f.FlatnessPage();
    auto* straight = dynamic_cast<TStraightnessPageWindow*>(&f.PageFace(pgStraightness));
    if (!flat || !straight) {
        std::cerr << "no page: flatness " << (flat != nullptr) << ", straightness " << (straight != nullptr) << "\n";
        return 1;
    }
    TFlatnessPageWindow& p = *flat;
    TStraightnessPageWindow& w = *straight;
    // A reference to the live run: the checks below see each new station and each file opened
    // without fetching it again.
    const TFlatnessRun& run = f.FlatnessRun();
    // A line with no cycle yet counts as 0 stations, so this can be asked before the first station
    // of a line arrives.
    auto points = [&](int line) {
        return line < run.Lines.CurrentCycles.Count() ? run.Lines.CurrentCycles[line].Punkt.Count() : 0;
    };
    // One line: chosen on page 10, "Measure", "New", a timed run of n
    // stations, Stop, "Back".
    auto measureLine = [&](int line, int n, const std::string& shot) {
        // line counts from 0 here and in points(), while the messages show it from 1.
        p.FlatnessLineSelectors[static_cast<size_t>(line)]->Click();
        p.MapaPlaskosciPomiarButton->Click();
        expect(f.State().Modes.ProgramMode == pgStraightness && f.State().Fields.FlatnessLineMode,
               "line " + std::to_string(line + 1) + " on the straightness page in line mode");
        w.ProstoliniowoscCyklNowyButton->Click();
        w.ProstoliniowoscPomiarCzasRealSpinEdit->SetValue(0.1);
        w.ProstoliniowoscPomiarStartButton->Click();
        const bool done = Pump(
            shell,
            [&] {
                // The wait drives the measurement itself: each call moves the manual timers on by
                // 100 and then counts the stations. The test is "at least n", so two stations
                // arriving in one turn would pass here; the grid check further down asks for the
                // exact number.
                timers.Advance(100);
                return points(line) >= n;
            },
            120000);
        expect(done, std::to_string(points(line)) + " stations on line " + std::to_string(line + 1));
        w.ProstoliniowoscPomiarStartButton->Click();  // Stop
        if (!shot.empty()) Shot(app, shot);
        w.ProstoliniowoscCyklWrocButton->Click();
        expect(f.State().Modes.ProgramMode == pgFlatness, "back on page 10");
    };

    // ---- "Flatness map" from the menu page: the envelope, line by line
    f.MenuItem("CzasoweZaliczenieMenuItem")->Click();
    f.ModeButton(TModeButton::FlatnessMap)->Click();
    expect(f.State().Modes.ProgramMode == pgFlatness && f.State().Modes.FlatnessPageMode == 0, "page 10, map mode");
    Shot(app, "39_map_entry");
    // Nine stations on each of the eight lines; the picture is taken at index 2, the third line.
    for (int line = 0; line < 8; ++line) measureLine(line, 9, line == 2 ? "39_line_mode_line3" : "");
    expect(p.Logic().Map().FlatnessHasData(), "the map has its lines");
    Shot(app, "39_map_measured");
    std::cout << "flatness: " << p.MapaPlaskosciElewacjaLabel->GetCaption() << std::endl;

    // ---- turned by a left drag
    TChart& map = *p.MapaPlaskosciWykresChart;
    // Taken before the first mouse event, as the check below compares the view after the drag with
    // this one.
    const TMapView3D before = p.MapView();
    test_input::SendMouseDown(map, mbLeft, {ssLeft}, 300, 200);
    // Ten moves of 4 pixels right and 3 down take the pointer from (300, 200) to (340, 230), where
    // the button is released.
    for (int i = 1; i <= 10; ++i) test_input::SendMouseMove(map, mbLeft, {ssLeft}, 300 + 4 * i, 200 + 3 * i);
    test_input::SendMouseUp(map, mbLeft, {}, 340, 230);
    app.ProcessMessages();
    const TMapView3D after = p.MapView();
    // One degree per pixel: 40 more in rotation and 30 less in elevation, held at 360 and 270.
    // From rotation 345 the result is 360, not 385; from elevation 290 it is 270, not 260.
    expect(after.Rotation == std::min(360.0, before.Rotation + 40) &&
               after.Elevation == std::max(270.0, before.Elevation - 30),
           "dragged: rotation " + std::to_string(after.Rotation) + ", elevation " + std::to_string(after.Elevation));
    Shot(app, "39_map_turned");

    // ---- File/Save and File/Open: the same lines come back
    const TCykl measured = run.Lines.CurrentCycles;
    const std::string dt5 = shots + "/39_envelope.dt5";
    dialogs.AnswerMessage(mrNo);  // no machine data first
    // Answers are laid down before the click that opens the dialogs, because the save has run by
    // the time Click returns and its result is checked at once.
    dialogs.AnswerSave(dt5);
    f.MenuItem("ZapiszMenuItem")->Click();
    expect(fs::exists(dt5) && run.Saved(), "File/Save wrote " + dt5);
    f.ModeButton(TModeButton::FlatnessMap)->Click();
    dialogs.AnswerOpen(dt5);
    f.MenuItem("OtworzMenuItem")->Click();
    // run now shows the lines read from the file, while measured was taken before the save.
    expect(SameLines(run.Lines.CurrentCycles, measured), "File/Open read the same lines back");

    // ---- an 8 x 8 grid: sixteen lines, each measured into its own cycle
    p.MapaPlaskosciMenuButton->Click();
    f.State().Modes.FlatnessMethod = 1;
    // Method and line counts are set while the page is left, and the mode button then enters it
    // with them: 8 horizontal and 8 vertical lines make the 16 selectors counted below.
    shell.Settings.FlatnessHorizontalLines = 8;
    shell.Settings.FlatnessVerticalLines = 8;
    f.ModeButton(TModeButton::FlatnessMap)->Click();
    int shown = 0;
    for (TRadioButton* r : p.FlatnessLineSelectors) shown += r->GetVisible() ? 1 : 0;
    expect(shown == 16, std::to_string(shown) + " line selectors on the 8 x 8 grid");
    for (int line = 0; line < 16; ++line) measureLine(line, 5 + line % 3, line == 15 ? "39_grid_line_mode_v8" : "");
    bool ownCycles = true;
    // Checked after all sixteen are measured, so a later line that disturbed an earlier cycle is
    // noticed too.
    for (int line = 0; line < 16; ++line) ownCycles = ownCycles && points(line) == 5 + line % 3;
    expect(ownCycles, "each grid line in its own cycle");
    Shot(app, "39_grid_measured");
    const TCykl grid = run.Lines.CurrentCycles;
    const std::string gridFile = shots + "/39_grid.dt5";
    // Marks where the list stands now, so that the loop below prints just the failures added by
    // the two saves.
    const size_t failedBefore = dialogs.Failures().size();
    // The save dialog opens in the folder of the envelope saved above, so
    // the machine data is not asked for again.
    dialogs.AnswerSave(gridFile);
    f.MenuItem("ZapiszMenuItem")->Click();
    expect(fs::exists(gridFile) && run.Saved(), "File/Save wrote " + gridFile);
    // Save As asks for the machine data in its own form first.
    const std::string gridAs = shots + "/39_grid_as.dt5";
    // The handler is registered before the menu click, which does not come back until the form has
    // been answered and closed.
    demo::WhenModal<TDaneMaszynaForm>(app, [](TDaneMaszynaForm& d) {
        d.TypMaszynyEdit->UserType("Plate 8 x 8");
        d.ZastosujButton->UserClick();
    });
    dialogs.AnswerSave(gridAs);
    f.MenuItem("ZapiszJakoMenuItem")->Click();
    expect(fs::exists(gridAs), "File/Save As wrote " + gridAs);
    for (size_t i = failedBefore; i < dialogs.Failures().size(); ++i)
        std::cout << "dialog failure: " << dialogs.Failures()[i] << std::endl;
    // Method and counts are moved away from the saved ones (1, 8 and 8) before the file is opened.
    // Without this the check below would pass even if opening restored nothing.
    f.State().Modes.FlatnessMethod = 0;
    shell.Settings.FlatnessHorizontalLines = 3;
    shell.Settings.FlatnessVerticalLines = 3;
    f.ModeButton(TModeButton::FlatnessMap)->Click();
    dialogs.AnswerOpen(gridFile);
    f.MenuItem("OtworzMenuItem")->Click();
    expect(SameLines(run.Lines.CurrentCycles, grid) && f.State().Modes.FlatnessMethod == 1 &&
               shell.Settings.FlatnessHorizontalLines == 8 && shell.Settings.FlatnessVerticalLines == 8,
           "the grid file read back identical, method and counts restored");
    Shot(app, "39_grid_reopened");

    // ---- "Squareness" with the 3D method: two lines and the angle
    p.MapaPlaskosciMenuButton->Click();
    // Set before the mode button is clicked, so that the page is entered with this method; the
    // check expects it as index 1 of the combo box.
    f.State().Modes.StraightnessMethod = 2;
    f.ModeButton(TModeButton::Squareness)->Click();
    expect(f.State().Modes.FlatnessPageMode == 2 && p.MapaPlaskosciComboBox->GetItemIndex() == 1, "squareness, 3D");
    measureLine(0, 9, "");
    measureLine(1, 9, "");
    std::cout << "angle: " << p.KatOsieLabel->GetCaption() << std::endl;
    expect(p.KatOsieLabel->GetCaption() != "---", "the angle shown");
    Shot(app, "39_squareness");

    // ---- the squareness dialog with two straightness files
    auto dt4 = [&](const std::string& name, double slope, int noise, int points = 11) {
        TPunkt pts;
        // A straight slope with a small sawtooth on top. For x (slope 0.00001, noise 3) point 5 is
        // at 100 with 1000 * (0.001 + 2 * 0.0004) = 1.8, and the last point is at 200 with 2.4,
        // where the slope alone gives 2. The sawtooth makes the line through the end points differ
        // from the least-squares line, which the dialog check relies on. noise is a divisor, so it
        // must not be 0; 1 gives no sawtooth.
        for (int i = 0; i < points; ++i) pts.Add() = {20.0 * i, 1000 * (slope * 20 * i + (i % noise) * 0.0004), 0};
        TNaglowekPliku h;
        h.Wariant = "3";
        h.TypMaszyny = "Axis " + name;
        bool p3 = false;
        int unit = 0;
        TMeasurementFileContext c{h, p3, unit, pgStraightness};
        const std::string file = shots + "/39_" + name + ".dt4";
        ZapiszPunkty(pts, file, c);
        return file;
    };
    const std::string x = dt4("x", 0.00001, 3), y = dt4("y", -0.00002, 4);
    // Kept for the comparison after the dialog, which opens two files that carry headers of their
    // own.
    const TNaglowekPliku header = f.State().HeldRun().Header;
    demo::WhenModal<TProstopadloscForm>(app, [&](TProstopadloscForm& d) {
        dialogs.AnswerOpen(x);
        d.OsNazwaPlikuButton[0]->UserClick();
        dialogs.AnswerOpen(y);
        d.OsNazwaPlikuButton[1]->UserClick();
        // The caption is saved before the method changes, as the same label shows the next angle.
        const std::string endPoints = d.KatOsieLabel->GetCaption();
        std::cout << "dialog angle: " << endPoints << std::endl;
        expect(d.KatOsieLabel->GetCaption() != "---", "the dialog's angle");
        Shot(app, "39_squareness_dialog");
        // No file answer is prepared for this click: the new angle has to come from the points
        // already loaded.
        d.MetodaNajmniejszychKwadratowRadioButton->UserClick();
        std::cout << "least squares: " << d.KatOsieLabel->GetCaption() << std::endl;
        expect(d.KatOsieLabel->GetCaption() != endPoints, "least squares give another angle, no file read again");
        Shot(app, "39_squareness_dialog_least_squares");
        // An axis file of one point is no line: its slope and the angle show "---".
        dialogs.AnswerOpen(dt4("y_one_point", 0, 1, 1));
        // Only the second axis is replaced; the first still holds its eleven points, so the
        // missing angle is due to this file.
        d.OsNazwaPlikuButton[1]->UserClick();
        std::cout << "one point: " << d.OsWykresLabel[1]->GetCaption() << " / " << d.KatOsieLabel->GetCaption()
                  << std::endl;
        expect(d.KatOsieLabel->GetCaption() == "---", "no angle from a one-point axis");
        Shot(app, "39_squareness_dialog_one_point");
        // Closing the form lets the menu click below return.
        d.ZamknijButton->UserClick();
    });
    f.MenuItem("ProstopadloscMenuItem")->Click();
    // Compared as bytes, so a change in any stored header field counts.
    expect(f.State().HeldRun().Header.ToBytes() == header.ToBytes(), "the open measurement's header unchanged");

    for (const auto& r : dialogs.Requests())
        if (r.Kind == TDialogKind::MessageBox) std::cout << "message: " << r.Text << std::endl;
    dialogs.AnswerMessage(mrNo);  // the close asks for the unsaved lines
    // The window closes first, then the link, and the emulator stops last, so the link still has
    // its other end while it shuts down.
    f.Close();
    link.Shutdown();
    emu.Stop();
    return failures ? 1 : 0;
}
