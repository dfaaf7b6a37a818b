// Pages 11 and 15 in the running program against the head emulator on a
// pseudo-terminal, for the virtual-display shots (tools/sampled_pages_shots.sh),
// every run a live one: the menu page; "&Analiza FFT" from it, a single 1 s
// window of a 50 Hz vibration the simulator plays, with its time chart and
// spectrum (the peak's frequency is printed); "Kołowość" from the strip's
// end on a scripted circle the simulator's tables play, the time chart of
// both passes and the polar chart; "Dynamiczny" at 1 kHz for 5 s with every fifth short
// frame damaged: the run, its results and the CRC indicator.
// QMX_DEMO_HEAD_CLOCK=4 or 10 runs the head's clock (its streams and their
// pauses) that many times faster than real time.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "app/circle_path.h"
#include "app/main_form.h"
#include "app/qmx_application.h"
#include "charts/engine/chart.h"
#include "charts/engine/series_types.h"
#include "core/controls/real_spin_edit.h"
#include "core/main_pages.h"
#include "evaluation/fft_page.h"
#include "head_emulator_core.h"
#include "link/scaled_clock.h"
#include "modes/pages/dynamic/dynamic_chart_step.h"
#include "modes/pages/dynamic/dynamic_page_window.h"
#include "modes/pages/fft/fft_chart_step.h"
#include "modes/pages/fft/fft_page_window.h"
#include "modes/sampling/sampling_handlers.h"
#include "platform/controls/buttons.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/notebook.h"
#include "platform/controls/stdctrls.h"

namespace fs = std::filesystem;

namespace {

std::string shots, shooter;

void Shot(qmx::TApplication& app, const std::string& name) {
    for (int i = 0; i < 20; ++i) {
        app.ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    const std::string path = shots + "/" + name + ".png";
    const std::string cmd = "/usr/bin/python3 '" + shooter + "' '" + path + "'";
    if (std::system(cmd.c_str()) == 0) std::cout << "screenshot " << path << "\n";
}

bool PumpUntil(qmx::TApplication& app, const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        app.ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A 50 Hz vibration of the given amplitude (counts) at 1000 samples a
// second, as the per-sample increments the simulator plays.
qmx::TCircularityTables Vibration(int amplitude) {
    qmx::TCircularityTables t;
    int previous = 0;
    for (int i = 0; i < qmx::kCircularityPoints; ++i) {
        const int x = static_cast<int>(std::lround(amplitude * std::sin(2 * M_PI * 50.0 * (i + 1) / 1000.0)));
        t.Forward[size_t(i)] = x - previous;
        t.Backward[size_t(i)] = -(x - previous);
        previous = x;
    }
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qmx;
    if (argc < 4) {
        std::cerr << "usage: qmx_sampled_pages_demo <program-folder> <shot-folder> <x11_shot.py>\n";
        return 2;
    }
    const fs::path program = fs::absolute(argv[1]);
    shots = fs::absolute(argv[2]).string();
    shooter = fs::absolute(argv[3]).string();
    fs::create_directories(shots);

    test::TScaledClock<4> clock4;
    test::TScaledClock<10> clock10;
    const char* headClock = std::getenv("QMX_DEMO_HEAD_CLOCK");
    const std::string scale = headClock ? headClock : "1";
    IClock* machineClock = scale == "4" ? static_cast<IClock*>(&clock4)
        : scale == "10"                 ? static_cast<IClock*>(&clock10)
                                        : nullptr;
    if (!machineClock && scale != "1") {
        std::cerr << "QMX_DEMO_HEAD_CLOCK: 1, 4 or 10\n";
        return 2;
    }
    std::cout << "head clock x" << scale << std::endl;
    test::THeadEmulator emu({}, machineClock);
    if (!emu.OpenPty() || !emu.Start()) {
        std::cerr << "no emulator\n";
        return 1;
    }
    std::ofstream(program / "qmx.ini") << "[Options]\nType_Connection=0\n";
    TScriptedDialogs dialogs;
    TManualTimerSource timers;
    TQmxOptions o;
    o.Dialogs = &dialogs;
    o.Timers = &timers;
    o.Paths = TProgramPaths::ForExecutable((program / "qmx").string(), (program / "user").string());
    o.LockFolder = (program / "lock").string();
    o.SystemLanguage = [] { return uint16_t(9); };
    o.SearchDevices = [](TDeviceList& list, const std::string&) {
        list.Items.clear();
        list.ItemIndex = -1;
    };
    // As the other demos: leaving a page stops nothing that waits.
    o.Link.StopAcquisition = [] { return true; };
    TQmxApplication shell(std::move(o));
    fs::create_directories(program / "sysfs");
    shell.Link().Driver.SetSysfsRoot((program / "sysfs").string());
    shell.Link().Driver.SetUseLibFtdi(false);
    shell.CreateMainForm();
    TMainForm& f = *shell.MainForm();
    TApplication& app = shell.App();
    f.Show();
    f.SetProgramMode(pgService);
    shell.Link().Driver.SetExtraDevices({{emu.PtyPath(), "QMX50 emulated", "EMU1"}});
    f.SerwisPolaczenieRSRadioButton->UserClick();
    f.SerwisPolaczenieSzukajButton->UserClick();
    f.SerwisPolaczenieUSBRadioButton->UserClick();
    f.SerwisPolaczeniePolaczButton->UserClick();
    if (!shell.Link().State.LinkConnected.load()) {
        std::cerr << "not connected\n";
        return 1;
    }
    // The head's status comes with its data: a stream on until it says stable.
    // The connection tab connects without the start-up sequence, which the
    // manual timers never run: the head counts as started.
    shell.Link().Acquisition.HeadReady = true;
    shell.Link().Send.WyslijRamke(0xB0, 50, 0, 0);
    PumpUntil(
        app, [&] { return shell.Link().Connection.IsLaserStable(); }, 20);
    f.SetProgramMode(pgMenu);
    Shot(app, "00_menu_page");

    // The pages from the menu page, as entered (head started, Start shown).
    TFFTPageWindow& fft = *f.FFTPage();
    f.ModeButton(TModeButton::FFT)->Click();
    fft.FFTCzasPomiaruComboBox->UserSelect(1);  // "1s"
    Shot(app, "01_fft_entry");

    // A live single window of 1 s: the simulator plays a 50 Hz vibration of
    // 2000 counts (about 0.6 um) while the page records. The run's sample
    // command rewinds the table, so it is played once the run has begun.
    const TFftSampling& fftHandler = f.Sampling()->FftHandler;
    emu.Simulator().SetCircularityTables(Vibration(2000));
    fft.FFTPomiarStartButton->Click();
    test::TCommandsThrough commandsThrough(shell.Link(), [&] { return emu.Stats().CommandBytesReceived; });
    PumpUntil(
        app, [&] { return fftHandler.DetectState() == 6 && commandsThrough(); }, 20);
    emu.Simulator().StartPlayback();
    const bool fftEnded = PumpUntil(
        app, [&] { return fft.FFTButtonNotebook->GetPageIndex() == 1; }, 60);
    std::cout << "fft run " << (fftEnded ? "ended" : "did not end") << ", samples "
              << f.Sampling()->FftRun.Cycles[0].Punkt.Count() << std::endl;
    {
        const TFastLineSeries& s = *fft.ChartStep().Spectrum().As<TFastLineSeries>();
        int peak = -1;
        for (int i = 0; i < s.PointCount(); ++i)
            if (peak < 0 || s.YValueAt(i) > s.YValueAt(peak)) peak = i;
        if (peak >= 0) std::cout << "spectrum peak at " << s.XValueAt(peak) << " Hz, " << s.YValueAt(peak) << std::endl;
    }
    Shot(app, "02_fft_results");
    dialogs.AnswerMessage(mrNo);  // the run is not saved
    fft.FFTCyklMenuButton->Click();

    // The window takes a part of the table; the rest would play on at the
    // next run's sample command (it rewinds a table still playing), moving
    // the axis during that run: played out here on zeros.
    emu.Simulator().SetCircularityTables(TCircularityTables{});
    shell.Link().Send.WyslijRamke(0xB0, 66, 0, 0);
    const bool playedOut = PumpUntil(
        app, [&] { return emu.Simulator().Playback() == 0; }, 30);
    shell.Link().Send.WyslijRamke(0xB0, 67, 0, 0);
    std::cout << "vibration table " << (playedOut ? "played out" : "still playing") << std::endl;

    // "Kołowość" from the menu page's strip (its last position), on a circle
    // of 15 mm radius the simulator's tables play (the FFT run pressed the
    // simulator's Start once: the outward pass gets the forward table).
    for (int i = 0; i < 8; ++i) f.StrzalkaPrawoBitBtn->Click();
    Shot(app, "03_menu_strip_circularity");
    emu.Simulator().SetCircularityTables(
        test::CirclePathTables(test::MmPerCount(test::CompensatedWavelength(shell.Link())), true));
    f.ModeButton(TModeButton::Circularity)->Click();
    Shot(app, "04_circularity_entry");
    fft.FFTPomiarStartButton->Click();
    // A pass ends once the axis has stood back at its start for more than
    // 2000 samples (about 10 s of the emulator's sample frames); the run ends
    // with the return pass. Each pass is played once its zero is taken, the
    // axis standing.
    bool circleEnded = false;
    for (const bool second : {false, true}) {
        const bool zero = PumpUntil(
            app, [&] { return fftHandler.SecondPass() == second && fftHandler.DetectState() == 7; }, 40);
        if (!zero) break;
        PumpUntil(app, test::TCommandsThrough(shell.Link(), [&] { return emu.Stats().CommandBytesReceived; }), 10);
        emu.Simulator().StartPlayback();
        if (second) {
            circleEnded = PumpUntil(
                app, [&] { return fft.FFTButtonNotebook->GetPageIndex() == 1; }, 60);
            break;
        }
        const bool firstPassEnded = PumpUntil(
            app, [&] { return fftHandler.SecondPass(); }, 60);
        const TPunkt& p = f.Sampling()->FftRun.Cycles[0].Punkt;
        std::cout << "circularity first pass " << (firstPassEnded ? "ended" : "did not end") << ", samples "
                  << p.Count();
        if (p.Count() > 0) std::cout << ", last reading " << p[p.Count() - 1].Dystans << " mm";
        std::cout << ", head frames dropped " << emu.Simulator().DroppedDataFrames() << ", table rewinds "
                  << emu.Simulator().PlaybackRewinds() << std::endl;
        if (const char* dump = std::getenv("QMX_DEMO_CIRCLE_DUMP")) {
            std::ofstream out(dump);
            for (int i = 0; i < p.Count(); ++i) out << p[i].Dystans << "\n";
        }
        if (!firstPassEnded) break;
    }
    std::cout << "circularity run " << (circleEnded ? "ended" : "did not end") << ", samples "
              << f.Sampling()->FftRun.Cycles[0].Punkt.Count() << ", polar points "
              << fft.CircleStep().Forward().PointCount() << std::endl;
    if (const char* dump = std::getenv("QMX_DEMO_CIRCLE_DUMP")) {
        // Both passes, index by index.
        std::ofstream out(std::string(dump) + ".both");
        const TPunkt& p = f.Sampling()->FftRun.Cycles[0].Punkt;
        for (int i = 0; i < p.Count(); ++i) out << p[i].Dystans << "\t" << p[i].Xa << "\n";
    }
    Shot(app, circleEnded ? "05_circularity_results" : "05_circularity_running");
    if (circleEnded) {
        // The results tab: the polar chart.
        fft.FFTPageControl->SetActivePage(fft.FFTWynikiTabSheet);
        Shot(app, "05b_circularity_polar");
        fft.FFTPageControl->SetActivePage(fft.FFTPomiarTabSheet);
    }
    if (!circleEnded) {
        fft.FFTPomiarStartButton->Click();  // "Stop"
        PumpUntil(
            app, [&] { return !f.State().Modes.Run.Running(); }, 10);
        Shot(app, "06_circularity_stopped");
    }
    dialogs.AnswerMessage(mrNo);
    if (fft.FFTButtonNotebook->GetPageIndex() == 1) fft.FFTCyklMenuButton->Click();
    else fft.FFTPomiarMenuButton->Click();

    // "Dynamiczny" at 1 kHz for 5 s, every fifth short frame damaged.
    test::TEmulatorFaults damaged;
    damaged.CrcErrorEvery = 5;
    emu.SetFaults(damaged);
    emu.Simulator().SetCircularityTables(Vibration(2000));
    emu.Simulator().StartPlayback();
    TDynamicPageWindow& dyn = *f.DynamicPage();
    f.ModeButton(TModeButton::Dynamic)->Click();
    dyn.DynamicSampleRateComboBox->UserSelect(4);
    dyn.DynamicCzasPomiaruSpinEdit->SetValue(5);
    Shot(app, "07_dynamic_entry");
    // The emulator's dynamic frames repeat the axis position as every
    // sample, which the page sums as increments: off its zero the axis runs
    // at a steady speed. The run's start zeroes the head, so the position is
    // set again while it runs.
    const auto moveAxis = [&] { emu.Simulator().SetDistancePosition(1); };
    dyn.DynamicPomiarStartButton->Click();
    PumpUntil(
        app,
        [&] {
            moveAxis();
            return f.State().Modes.Run.Running() && !dyn.CrcShownOk();
        },
        10);
    Shot(app, "08_dynamic_running");
    const bool dynEnded = PumpUntil(
        app,
        [&] {
            moveAxis();
            return !f.State().Modes.Run.Running();
        },
        60);
    std::cout << "dynamic run " << (dynEnded ? "ended" : "did not end") << ", samples "
              << dyn.ChartStep().Values().PointCount() << ", crc " << (dyn.CrcShownOk() ? "ok" : "error")
              << ", frames damaged " << emu.Stats().FramesDamaged << std::endl;
    {
        const TFastLineSeries& s = *dyn.ChartStep().Values().As<TFastLineSeries>();
        double lo = 0, hi = 0;
        for (int i = 0; i < s.PointCount(); ++i) {
            lo = i == 0 ? s.YValueAt(i) : std::min(lo, s.YValueAt(i));
            hi = i == 0 ? s.YValueAt(i) : std::max(hi, s.YValueAt(i));
        }
        const TChartAxis& left = dyn.DynamicChart->LeftAxis();
        std::cout << "dynamic values " << lo << " .. " << hi << ", left axis " << left.GetMinimum() << " .. "
                  << left.GetMaximum() << (left.GetAutomatic() ? " (automatic)" : "") << std::endl;
    }
    Shot(app, "09_dynamic_results_crc_error");

    shell.Link().Shutdown();
    emu.Stop();
    return 0;
}
