// Pages 11 and 15 in the running program against the head emulator on a
// pseudo-terminal, for the virtual-display shots (tools/sampled_pages_shots.sh):
// the menu page; "&Analiza FFT" from it, a single 1 s window of a scripted
// 50 Hz vibration with its time chart and spectrum (the peak's frequency is
// printed); "Kołowość" on the simulator's circle tables, the time chart of
// both passes and the polar chart; "Dynamiczny" at 1 kHz for 5 s with every
// fifth short frame damaged: the run, its results and the CRC indicator.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "charts/engine/series-types/series_fastline.h"
#include "core/controls/real_spin_edit.h"
#include "core/main_pages.h"
#include "head_emulator_core.h"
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

bool PumpUntil(qmx::TApplication& app, const std::function<bool()>& done, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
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

    test::THeadEmulator emu;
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

    // FFT: a single 1 s window of the scripted vibration.
    TFFTPageWindow& fft = *f.FFTPage();
    emu.Simulator().SetCircularityTables(Vibration(2000));
    f.ModeButton(TModeButton::FFT)->Click();
    fft.FFTCzasPomiaruComboBox->UserSelect(1);  // "1s"
    Shot(app, "01_fft_entry");
    fft.FFTPomiarStartButton->Click();
    emu.Simulator().StartPlayback();
    const bool fftDone = PumpUntil(
        app, [&] { return fft.FFTButtonNotebook->GetPageIndex() == 1; }, 60);
    std::cout << "acquisition running " << shell.Link().Acquisition.MeasurementRunning.load() << ", window running "
              << f.State().Modes.MeasurementRunning << ", buffer " << shell.Link().State.FftSamples.Count() << "\n";
    for (const std::string& line : shell.LogLines()) std::cout << "log: " << line << "\n";
    // A run the handler did not end is stopped by Start, as the operator would.
    if (!fftDone) fft.FFTPomiarStartButton->Click();
    std::cout << "fft run ended: " << fftDone << ", samples " << f.Sampling()->FftRun.Cycles[0].Punkt.Count() << "\n";
    {
        const TFastLineSeries& s = fft.ChartStep().Spectrum();
        int peak = -1;
        for (int i = 0; i < s.PointCount(); ++i)
            if (peak < 0 || s.YValueAt(i) > s.YValueAt(peak)) peak = i;
        if (peak >= 0) std::cout << "spectrum peak at " << s.XValueAt(peak) << " Hz, " << s.YValueAt(peak) << "\n";
    }
    Shot(app, "02_fft_results");

    // Circularity on the simulator's circle tables: out and back.
    emu.Simulator().SetCircularity(0, 0);
    fft.FFTCyklMenuButton->Click();
    fft.CyrkulacjaBitBtnClick();
    Shot(app, "03_circularity_entry");
    fft.FFTPomiarStartButton->Click();
    TFftSampling& handler = f.Sampling()->FftHandler;
    emu.Simulator().StartPlayback();
    PumpUntil(
        app, [&] { return handler.SecondPass(); }, 60);
    std::cout << "circularity: first pass done\n";
    Shot(app, "04_circularity_running");
    emu.Simulator().StartPlayback();
    const bool circleDone = PumpUntil(
        app, [&] { return fft.FFTButtonNotebook->GetPageIndex() == 1; }, 60);
    if (!circleDone) fft.FFTPomiarStartButton->Click();
    std::cout << "circularity ended: " << circleDone << "\n";
    Shot(app, "05_circularity_time");
    fft.FFTPageControl->SetActivePage(fft.FFTWynikiTabSheet);
    Shot(app, "06_circularity_polar");
    fft.FFTCyklMenuButton->Click();

    // Dynamic at 1 kHz for 5 s, every fifth short frame damaged.
    TDynamicPageWindow& dyn = *f.DynamicPage();
    f.ModeButton(TModeButton::Dynamic)->Click();
    dyn.DynamicSampleRateComboBox->UserSelect(4);
    dyn.DynamicCzasPomiaruSpinEdit->SetValue(5);
    Shot(app, "07_dynamic_entry");
    test::TEmulatorFaults faults;
    faults.CrcErrorEvery = 5;
    emu.SetFaults(faults);
    dyn.DynamicPomiarStartButton->Click();
    PumpUntil(
        app, [&] { return !dyn.CrcShownOk(); }, 20);
    Shot(app, "08_dynamic_running");
    const bool dynDone = PumpUntil(
        app, [&] { return !f.State().Modes.MeasurementRunning; }, 60);
    if (!dynDone) dyn.DynamicPomiarStartButton->Click();
    std::cout << "dynamic ended: " << dynDone << ", samples " << f.Sampling()->DynamicRun.Cycles[0].Punkt.Count()
              << ", crc ok " << dyn.CrcShownOk() << "\n";
    Shot(app, "09_dynamic_results");
    emu.SetFaults({});
    dyn.DynamicNowyPomiarButton->Click();
    std::cout << "after Nowy: crc ok " << dyn.CrcShownOk() << "\n";
    Shot(app, "10_dynamic_new");

    shell.Link().Shutdown();
    emu.Stop();
    return 0;
}
