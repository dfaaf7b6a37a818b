// The straightness pages in the running program against the head emulator
// on a pseudo-terminal, for the virtual-display shots: the emulated head is
// connected and started, "Straightness" from the menu page, a Wollaston run
// of 20 stations taken on time, Stop; the results with charts, grid and
// spans; a click on point 5 moves the reference; the mirror dialog; the
// table page; File/Save and File/Open of the ".dt4"; the 3D method with both
// charts; the 3D page of that line with its parameter dialog; "Pitch/Yaw".
// The emulated machine's line is known (motion_script.h): a bow of 20 µm
// over 1.9 m with the laser tilted 20 µm per metre, read by the Wollaston
// and the angle optics; in 3D the same bow in the vertical and an S of
// ±6 µm in the horizontal. Each screen is photographed (tools/x11_shot.py)
// and checked.
//
//   qmx_straightness_demo <program-folder-with-Languages> <shot-folder>
#include <atomic>
#include <chrono>
#include <cmath>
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
#include "app/splash_screen.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/controls/real_spin_edit.h"
#include "head_emulator_core.h"
#include "link/head_link.h"
#include "link/scaled_clock.h"
#include "modes/pages/straightness/rotate_chart_form.h"
#include "modes/pages/straightness/straightness_3d_parameters_form.h"
#include "modes/pages/straightness/straightness_3d_window.h"
#include "modes/pages/straightness/straightness_table_window.h"
#include "modes/pages/straightness/straightness_window.h"
#include "modes/sampling/sampling_handlers.h"
#include "motion_script.h"
#include "platform/controls/buttons.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/grids.h"
#include "platform/controls/menus.h"
#include "platform/controls/notebook.h"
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

bool Pump(TQmxApplication& s, const std::function<bool()>& done, int realMs = 30000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
    while (std::chrono::steady_clock::now() < end) {
        s.App().ProcessMessages();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
    using namespace qmx;
    if (argc < 3) {
        std::cerr << "usage: qmx_straightness_demo <program-folder> <shot-folder>\n";
        return 2;
    }
    const fs::path program = fs::absolute(argv[1]);
    shots = fs::absolute(argv[2]).string();
    fs::create_directories(shots);
    int failures = 0;
    const auto expect = [&failures](bool ok, const std::string& what) {
        std::cout << (ok ? "ok: " : "FAILED: ") << what << std::endl;
        if (!ok) ++failures;
    };

    test::THeadEmulator emu;
    if (!emu.OpenPty() || !emu.Start()) {
        std::cerr << "no emulator\n";
        return 2;
    }
    std::cout << "head emulator on " << emu.PtyPath() << std::endl;
    const TProgramPaths paths = TProgramPaths::ForExecutable((program / "qmx").string(), (program / "user").string());
    fs::create_directories(program / "user");
    // Fine resolution and no distance smoothing: each station reads its own place.
    std::ofstream((program / "qmx.ini").string())
        << "[Options]\nLanguage=en\nType_Connection=0\nOptics_Resolution=1\n[Service Parameter]\nDistance_Filter=0\n";
    TScriptedDialogs dialogs;
    TManualTimerSource timers;
    test::TScaledClock<10> clock;
    TQmxOptions o = demo::Options(program, paths, dialogs, timers);
    o.Clock = &clock;
    o.Link = {};
    o.SearchDevices = nullptr;
    o.Sleep = {};
    ::setenv("QMX_EXTRA_DEVICES", (emu.PtyPath() + "=QMX50 emulated").c_str(), 1);
    TQmxApplication shell(std::move(o));
    ::unsetenv("QMX_EXTRA_DEVICES");
    shell.CreateMainForm();
    TMainForm& f = *shell.MainForm();
    TApplication& app = shell.App();
    THeadLink& link = shell.Link();
    f.SetBounds(0, 0, 1024, 740);
    f.Show();
    // A pty has no DTR: each reset of the start-up also tells the emulator.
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
    if (!link.Acquisition.HeadReady.load()) link.StartHeadStartup();
    expect(Pump(shell, [&] { return link.Acquisition.HeadReady.load(); }), "the emulated head started");
    f.SetProgramMode(pgMenu);
    Shot(app, "38_menu_page");

    auto* page = dynamic_cast<TStraightnessPageWindow*>(&f.PageFace(pgStraightness));
    if (!page) return 1;
    TStraightnessPageWindow& w = *page;
    const TStraightnessRun& run = f.Sampling()->StraightnessRun;
    auto points = [&run] { return run.CurrentCycles.Count() ? run.CurrentCycles[0].Punkt.Count() : 0; };
    // The machine's line under the optics in use.
    std::atomic<int64_t> stored{0};
    std::unique_ptr<test::TStraightnessProfile> profile;
    auto machine = [&](test::TStraightnessOptics optics) {
        test::TStraightnessProfileOptions o;
        o.Optics = optics;
        o.BaseLength = 100;
        const auto bow = test::TStraightnessProfile::Bow(0.020, 1900);
        o.Height = [bow](double x) { return bow(x) + 2e-5 * x; };
        o.Side = [](double x) { return 0.006 * std::sin(2 * M_PI * x / 1900); };
        o.MmPerCount = 0.000158 / 16;
        o.Stations = 20;
        stored = 0;
        profile = std::make_unique<test::TStraightnessProfile>(o, stored);
        emu.Simulator().SetMotionSource(profile->Source());
        shell.Settings.BaseLength = 100;
    };
    // A run of n stations on time (a tenth of a second each, one every 10 ms).
    auto measure = [&](int n, const std::string& liveShot) {
        w.ProstoliniowoscPomiarStartButton->Click();
        bool shotTaken = false;
        auto tick = std::chrono::steady_clock::now();
        const bool done = Pump(
            shell,
            [&] {
                stored = points();
                if (std::chrono::steady_clock::now() - tick < std::chrono::milliseconds(10)) return false;
                tick = std::chrono::steady_clock::now();
                timers.Advance(100);
                if (!shotTaken && points() >= n / 2) {
                    Shot(app, liveShot);
                    shotTaken = true;
                }
                return points() >= n;
            },
            120000);
        expect(done, std::to_string(points()) + " stations taken");
        expect(w.ProstoliniowoscPionowyPomiarLineSeries.Get()->PointCount() == points(), "each station shown live");
        w.ProstoliniowoscPomiarStartButton->Click();  // Stop
    };

    // ---- "Straightness" from the menu page: a Wollaston run
    f.MenuItem("CzasoweZaliczenieMenuItem")->Click();
    machine(test::TStraightnessOptics::Wollaston);
    f.State().Modes.StraightnessMethod = smWollaston;
    f.ModeButton(TModeButton::Straightness)->Click();
    w.ProstoliniowoscPomiarCzasRealSpinEdit->SetValue(0.1);
    Shot(app, "38_entry_wollaston");
    expect(w.ProstoliniowoscPomiarStartButton->GetVisible(),
           "Start shown (laser stable): " + w.ProstoliniowoscPomiarKomunikatLabel->GetCaption());
    measure(20, "38_run_live");
    expect(w.ProstoliniowoscButtonNotebook->GetPageIndex() == 1, "results view after Stop");
    Shot(app, "38_results");
    std::cout << "spans: " << w.ProstoliniowoscWykresPionowyDsLabel->GetCaption() << std::endl;
    std::cout << "deviations [µm]:";
    if (run.StraightnessCycles.Count())
        for (int i = 0; i < run.StraightnessCycles[0].Punkt.Count(); ++i)
            std::cout << " " << run.StraightnessCycles[0].Punkt[i].Xa * 1000;
    std::cout << std::endl;

    // ---- a click on point 5 of the vertical chart moves the reference
    TChart& chart = *w.ProstoliniowoscWykresPionowyChart;
    TLineSeries& s = *w.ProstoliniowoscPionowyPomiarLineSeries.As<TLineSeries>();
    if (s.PointCount() > 5) {
        const int x = chart.BottomAxis().PixelOf(s.XValueAt(5)), y = chart.LeftAxis().PixelOf(s.YValueAt(5));
        test_input::SendMouseDown(chart, mbLeft, {}, x, y);
        test_input::SendMouseUp(chart, mbLeft, {}, x, y);
        app.ProcessMessages();
    }
    expect(run.StraightnessRefFirst == 5 || run.StraightnessRefLast == 5,
           "reference points " + std::to_string(run.StraightnessRefFirst) + ", " +
               std::to_string(run.StraightnessRefLast));
    Shot(app, "38_reference_moved");

    // ---- the mirror dialog (vertical deviations about the middle)
    demo::WhenModal<TObrocWykresForm>(app, [&app](TObrocWykresForm& d) {
        Shot(app, "38_mirror_dialog");
        d.ZastosujButton->UserClick();
    });
    w.OdbijPionMenuItems[0]->Click();
    Shot(app, "38_mirrored");

    // ---- the table page and back
    f.MenuItem("TabelaPomiarowMenuItem")->Click();
    expect(f.State().Modes.ProgramMode == pgStraightnessTable, "table page");
    Shot(app, "38_table_page");
    if (auto* table = dynamic_cast<TStraightnessTableWindow*>(&f.PageFace(pgStraightnessTable)))
        table->ProstoliniowoscTabelaWrocButton->Click();
    expect(f.State().Modes.ProgramMode == pgStraightness, "back on page 7");

    // ---- File/Save and File/Open
    const std::string dt4 = shots + "/38_wollaston.dt4";
    dialogs.AnswerMessage(mrNo);  // no machine data first
    dialogs.AnswerSave(dt4);
    f.MenuItem("ZapiszMenuItem")->Click();
    expect(fs::exists(dt4) && run.DataSaved, "File/Save wrote " + dt4);
    const int saved = points();
    dialogs.AnswerOpen(dt4);
    f.MenuItem("OtworzMenuItem")->Click();
    expect(points() == saved, "File/Open read " + std::to_string(points()) + " points back");

    // ---- the 3D method: both charts
    machine(test::TStraightnessOptics::ThreeD);
    w.ProstoliniowoscParmetryWyborComboBox->SetItemIndex(2);
    if (w.ProstoliniowoscParmetryWyborComboBox->OnChange)
        w.ProstoliniowoscParmetryWyborComboBox->OnChange(*w.ProstoliniowoscParmetryWyborComboBox);
    expect(f.State().Modes.StraightnessMethod == sm3D, "3D method chosen");
    Shot(app, "38_entry_3d");
    measure(20, "38_run_3d_live");
    expect(w.ProstoliniowoscPoziomyPanel->GetVisible(), "the horizontal chart shown in 3D");
    Shot(app, "38_results_3d");
    std::cout << "3D deviations [µm] (vertical/horizontal):";
    if (run.StraightnessCycles.Count())
        for (int i = 0; i < run.StraightnessCycles[0].Punkt.Count(); ++i)
            std::cout << " " << run.StraightnessCycles[0].Punkt[i].Xa * 1000 << "/"
                      << run.StraightnessCycles[0].Punkt[i].Xr * 1000;
    std::cout << std::endl;
    const std::string dt4_3d = shots + "/38_3d.dt4";
    dialogs.AnswerMessage(mrNo);
    dialogs.AnswerSave(dt4_3d);
    f.MenuItem("ZapiszMenuItem")->Click();

    // ---- page 8 with the 3D line
    f.PageFace(pgStraightness3D).Enter(true);
    expect(f.State().Modes.ProgramMode == pgStraightness3D, "the 3D page");
    Shot(app, "38_page8");
    auto* page8 = dynamic_cast<TStraightness3DWindow*>(&f.PageFace(pgStraightness3D));
    if (page8) {
        demo::WhenModal<TWykresProstoliniowosc3DParametryForm>(app, [&app](TWykresProstoliniowosc3DParametryForm& d) {
            Shot(app, "38_page8_parameters");
            d.OdniesienieRoznicaCheckBox->UserClick();
            d.ZastosujButton->UserClick();
        });
        page8->ProstoliniowoscWykres3DParametryButton->Click();
        expect(!page8->Prostoliniowosc3DRoznica1Point3DSeries.Get()->GetActive(), "the differences hidden");
        Shot(app, "38_page8_no_differences");
    }

    // ---- "Pitch/Yaw" from the menu page
    f.SetProgramMode(pgMenu);
    machine(test::TStraightnessOptics::Angle);
    f.ModeButton(TModeButton::PitchYaw)->Click();
    expect(f.State().Modes.StraightnessMethod == smPitchYaw, "Pitch/Yaw");
    measure(12, "38_run_pitch_live");
    Shot(app, "38_results_pitch");

    for (const auto& r : dialogs.Requests())
        if (r.Kind == TDialogKind::MessageBox) std::cout << "message: " << r.Text << std::endl;
    dialogs.AnswerMessage(mrNo);  // the close asks for the unsaved pitch/yaw run
    f.Close();
    link.Shutdown();
    emu.Stop();
    return failures ? 1 : 0;
}
