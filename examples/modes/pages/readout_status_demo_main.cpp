// A window with the readout's device-state bar in the laser-unstable state
// and both meteo groups (wired and wireless, side by side), photographed in
// each blink phase for a look at them; tools/readout_status_shots.sh runs it
// on a virtual display.
//
//   qmx_readout_status_demo <databit.rcc> <English .lng> <shot folder> <x11_shot.py>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "core/settings.h"
#include "modes/pages/common/state_status_bar.h"
#include "modes/pages/readout/environment_inputs.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/gui_session.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/picture_library.h"

namespace qmx {
namespace {

// key=text of a language file (the first match).
std::string LanguageText(const std::string& file, std::string_view key) {
    std::ifstream in(file);
    std::string line;
    const std::string prefix = std::string(key) + "=";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    return std::string(key);
}

void Settle(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        test_input::ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void Shot(const std::string& tool, const std::string& folder, const std::string& name) {
    Settle(600);
    const std::string path = folder + "/" + name + ".png";
    const std::string cmd = "/usr/bin/python3 '" + tool + "' '" + path + "'";
    if (std::system(cmd.c_str()) == 0) std::printf("screenshot %s\n", path.c_str());
}

int Run(const std::string& bundle, const std::string& lng, const std::string& folder, const std::string& tool) {
    TGuiSession session(false);
    TApplication app;
    TPictureLibrary pictures(bundle);
    auto* form = new TForm(&app);
    form->SetBounds(0, 0, 640, 260);
    form->SetCaption("Readout: device-state bar and meteo groups");

    TSettingsData settings;
    TWirelessSensorFlags flags{-1, -1, -1};
    TEnvironmentHost host;
    host.Settings = &settings;
    host.SensorUsed = &flags;
    host.WirelessMeteo = [] { return true; };
    host.LoadPicture = [&pictures](TImage& image, const std::string& name) {
        pictures.LoadBitmap(image.Picture(), name);
    };
    TEnvironmentInputs env(*form, *form, 8, 8, host);
    // Both groups at once: the wireless one to the right.
    env.LinioweWiDaneMeteoGroupBox->SetLeft(276);
    env.LinioweWiDaneMeteoGroupBox->SetVisible(true);
    // The wired pressure typed by hand; wireless sensor 2 out of the mean.
    env.LinioweCisnienieCheckBox->UserClick();
    env.LinioweWiTemperaturaValueLabel[2]->Click();
    for (TLabel* l : {env.LinioweWilgotnoscValueLabel, env.LinioweWiWilgotnoscValueLabel}) l->SetCaption("45%");
    env.LinioweTemperaturaPowietrzaValueLabel->SetCaption("20.41 \u00B0C");
    const char* sensors[] = {"20.41 \u00B0C", "20.12 \u00B0C", "20.25 \u00B0C", "20.18 \u00B0C"};
    for (int k = 0; k < 4; ++k) env.LinioweWiTemperaturaValueLabel[k]->SetCaption(sensors[k]);

    bool phase = false;
    auto* bar = new TStatusBar(form);
    bar->SetName("LinioweStatusBar");
    bar->SetParent(form);
    bar->SetAlign(alBottom);
    bar->SetHeight(24);
    TStateBarSource source;
    source.DeviceState = [] { return uint8_t{3}; };
    source.BlinkPhase = [&phase] { return phase; };
    source.RotaryConnected = [] { return false; };
    source.ReadingValid = [] { return false; };
    source.Text = [&lng](std::string_view key) { return LanguageText(lng, key); };
    TStateStatusBars bars(std::move(source), TStateBarHandlers{});
    bars.Attach(*bar);

    form->Show();
    Shot(tool, folder, "readout_bar_laser_unstable_phase0");
    phase = true;
    bar->Repaint();
    Shot(tool, folder, "readout_bar_laser_unstable_phase1");
    return 0;
}

}  // namespace
}  // namespace qmx

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s databit.rcc English.lng shot-folder x11_shot.py\n", argv[0]);
        return 2;
    }
    return qmx::Run(argv[1], argv[2], argv[3], argv[4]);
}
