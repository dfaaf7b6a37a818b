#include "config/configuration_model.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "core/main_pages.h"
#include "core/page_table.h"

namespace qmx {

int ConfigTabForPage(int page, bool rotaryMode, bool rotaryConnected) {
    if (rotaryConnected) return ctRotary;
    switch (page) {
        case pgMenu:
        case pgReadout: return ctInterface;
        case pgPositioning:
        case pgPositioningReport:
        case pgPositioningTable: return rotaryMode ? ctRotary : ctPositioning;
        case pgVelocity: return ctVelocity;
        case pgStraightness:
        case pgStraightness3D:
        case pgStraightnessTable: return ctStraightness;
        case pgFlatness: return ctFlatness;
        case pgFFT: return ctFFT;
        default: return ctInterface;
    }
}

TUnitSystem UnitSystemOf(int distanceUnit) { return distanceUnit >= 2 ? usInch : usMetric; }

double DetectionShown(double mm, TUnitSystem system) { return system == usInch ? mm * 1000.0 / 25.4 : mm * 1000.0; }

double DetectionStored(double shown, TUnitSystem system) {
    return system == usInch ? shown * 25.4 / 1000.0 : shown / 1000.0;
}

std::string_view DetectionUnitCaption(TUnitSystem system) { return system == usInch ? "mils" : "\u00B5m"; }

TWindowVibration WindowFieldLeft(TWindowVibration v) {
    if (v.Window < 2 * v.Vibration) {
        v.Vibration = v.Window / 2;
        if (v.Vibration < kVibrationMin || v.Vibration > kDetectionMax) v = {kWindowMin, kVibrationMin};
    }
    return v;
}

TWindowVibration VibrationFieldLeft(TWindowVibration v) {
    if (v.Window < 2 * v.Vibration) {
        v.Window = 2 * v.Vibration;
        // Earlier versions put both at 10 mm, a pair that breaks the rule.
        if (v.Window < kWindowMin || v.Window > kDetectionMax) v = {kDetectionMax, kDetectionMax / 2};
    }
    return v;
}

TWindowVibration DetectionTaken(TWindowVibration taken, TWindowVibration shown) {
    const bool vibrationOnly = shown.Vibration != taken.Vibration && shown.Window == taken.Window;
    return vibrationOnly ? VibrationFieldLeft(shown) : WindowFieldLeft(shown);
}

TMethodDependencies MethodDependencies(int method) {
    const bool linear = method == 0;
    return {linear, linear, linear};
}

void ApplyMethodDependencies(TPozycjonowanieKonfiguracja& config) {
    if (config.MetodaPomiaru == 0) return;
    config.PomiarPrzod = false;
    config.AutomatycznaZmianaZnaku = false;
    config.Punkty = 1;
}

bool MethodChangeAsks(int page, bool runHasData) { return page != pgReadout && runHasData; }

double RotaryStored(double arcSeconds) { return std::round(arcSeconds); }

bool FieldTyped(double shown, double storedAsShown, int decimals) {
    return !(std::abs(shown - storedAsShown) <= std::pow(10.0, -decimals) / 2);
}

double ErrorWindowStored(double mm) {
    return std::clamp(std::round(mm * 1000.0), static_cast<double>(kErrorWindowMinUm),
                      static_cast<double>(kErrorWindowMaxUm)) /
        1000.0;
}

int ErrorWindowDecimals(TUnitSystem system) { return system == usInch ? kDetectionDecimals : 0; }

void TrimDeviceList(std::vector<std::string>& items, int linkKind, int bluetoothCount) {
    if (items.empty()) return;
    const auto n = static_cast<size_t>(std::max(bluetoothCount, 0));
    if (linkKind == 0) {
        items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(std::min(n, items.size())));
    } else if (linkKind == 1) {
        if (items.size() > n) items.resize(n);
    }
}

TAddressCheck CheckAddressText(std::string_view text) {
    TAddressCheck result = TAddressCheck::Valid;
    for (size_t start : {0u, 4u, 8u, 12u}) {
        std::string group(start < text.size() ? text.substr(start, 3) : std::string_view());
        while (!group.empty() && group.back() == ' ') group.pop_back();
        while (!group.empty() && group.front() == ' ') group.erase(group.begin());
        if (group.empty()) return TAddressCheck::NotANumber;
        for (char c : group)
            if (!std::isdigit(static_cast<unsigned char>(c))) return TAddressCheck::NotANumber;
        if (std::stoi(group) > 255) result = TAddressCheck::OutOfRange;
    }
    return result;
}

int LinkKindOfChoice(int choice) {
    switch (choice) {
        case 1: return 1;
        case 3: return 2;
        default: return 0;
    }
}

bool LinkChangeWarns(const TLinkChoiceState& before, const TLinkChoiceState& after) {
    if ((before.Choice == 0) != (after.Choice == 0)) return true;
    const std::string was = before.Device(), now = after.Device();
    if (!now.empty() && now != was) return true;
    return now.empty() && !was.empty();
}

TConfigurationCopy TakeConfiguration(const TSettingsValues& settings, const std::string& languageId,
                                     const TLinkChoiceState& link, bool positioning3D, bool rotaryConnected) {
    TConfigurationCopy c;
    c.Settings = settings;
    c.LanguageId = languageId;
    c.System = UnitSystemOf(settings.Units.DistanceUnit);
    c.Link = link;
    c.Positioning3D = positioning3D;
    c.RotaryTabLoaded = rotaryConnected;
    return c;
}

std::string ResolveLogoFile(const std::vector<std::string>& folders, const std::string& name) {
    const std::string file = std::filesystem::path(name).filename().string();
    if (file.empty() || file == "." || file == "..") return {};
    for (const std::string& folder : folders) {
        std::error_code ec;
        const std::filesystem::path p = std::filesystem::path(folder) / file;
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

bool PageReenteredAfterApply(int page) { return (page >= pgReadout && page <= pgFFT) || page == pgDynamic; }

uint8_t StraightnessMethodApplied(const TStraightnessRunInForce& straightness, const TConfigurationCopy& chosen) {
    return StraightnessMethodOfRun(straightness.FlatnessRun, chosen.Settings.StraightnessMethod);
}

bool ApplyRestartsRun(int page, bool rotary, const TSettingsValues& inForce,
                      const TStraightnessRunInForce& straightness, const TConfigurationCopy& chosen,
                      bool positioning3D) {
    const TSettingsValues& c = chosen.Settings;
    // A rotary run measures one axis whatever the box says.
    const bool axesChange = !rotary && chosen.Positioning3D != positioning3D;
    const bool referenceChanges = c.StraightnessStatisticsType != straightness.Reference;
    switch (page) {
        // The results and the table show the positioning page's run: a run
        // held is evaluated by the method it was measured with, so another
        // method starts afresh there as on the page itself.
        case pgPositioning:
        case pgPositioningReport:
        case pgPositioningTable:
            // An unloaded rotary tab leaves the rotary method in force.
            if (rotary)
                return chosen.RotaryTabLoaded &&
                    inForce.RotaryPositioningConfig.MetodaPomiaru != c.RotaryPositioningConfig.MetodaPomiaru;
            // The side axes of a three-axis run are its straightness.
            return inForce.PositioningMethod != c.LinearPositioningConfig.MetodaPomiaru || axesChange ||
                (positioning3D && referenceChanges);
        case pgStraightness:
        case pgStraightness3D:
        case pgStraightnessTable:
        case pgFlatness: {
            // Other line counts give the measured lines other places on the surface.
            const int mapMethod = straightness.FlatnessMethod >= 0 ? straightness.FlatnessMethod : inForce.FlatnessMethod;
            const bool layoutChanges = mapMethod != c.FlatnessMethod ||
                inForce.FlatnessVerticalLines != c.FlatnessVerticalLines ||
                inForce.FlatnessHorizontalLines != c.FlatnessHorizontalLines;
            // The map measures angular whatever is chosen; parallelism and
            // squareness measure two lines whatever the map's layout.
            if (straightness.FlatnessRun == 0 || (page == pgFlatness && straightness.FlatnessRun < 0))
                return layoutChanges;
            // The method the run's points were measured with, not the one the
            // settings last named: the pages choose it too. A line of its
            // own is evaluated against the reference; the flatness family
            // takes its lines' end points whatever the reference.
            return StraightnessMethodApplied(straightness, chosen) != straightness.Method ||
                (straightness.FlatnessRun < 0 && referenceChanges);
        }
        default: return false;
    }
}

void ApplyConfiguration(const TConfigurationCopy& copy, IConfigurationTarget& target, const std::string& logoName) {
    TSettingsValues& s = target.Settings();
    const TSettingsValues& c = copy.Settings;
    const int page = target.CurrentPage();
    const TStraightnessRunInForce straightness = target.StraightnessRunInForce();
    const bool restarts = ApplyRestartsRun(page, target.RotaryMode(), s, straightness, copy, target.Positioning3D());

    // 1 folders
    for (int slot : kConfigFolderSlots) s.ModeFolders[slot] = c.ModeFolders[slot];
    target.FoldersChanged();
    // 2 language, the main window translated at once
    s.LanguageId = copy.LanguageId;
    target.SetLanguage(copy.LanguageId);
    // 3 precision
    s.Units.ExtendedPrecision = c.Units.ExtendedPrecision;
    // 4 link
    const TLinkChoiceState before = target.ApplyLink(copy.Link);
    s.ChosenLinkKind = LinkKindOfChoice(copy.Link.Choice);
    s.WifiDhcp = copy.Link.Dhcp;
    if (LinkChangeWarns(before, copy.Link)) target.Warn("InfoZmianPolacz");
    // 5 three-axis positioning: the next linear run's (a run held that
    // measured another count restarts above); a rotary run keeps its one axis.
    if (!target.RotaryMode()) target.SetPositioning3D(copy.Positioning3D);
    // 6 method, cycles and the menu items of the options
    const TPozycjonowanieKonfiguracja& lin = c.LinearPositioningConfig;
    s.PositioningMethod = lin.MetodaPomiaru;
    target.SetPositioningMethod(lin.MetodaPomiaru, lin.LiczbaCykli);
    if (lin.Punkty != 0) {
        if (!target.MenuChecked("PunktyListaMenuItem")) target.MenuClick("PunktyListaMenuItem");
    } else {
        target.MenuClick("PunktyAutomatycznieMenuItem");
    }
    target.MenuClick(lin.Zaliczanie != 0 ? "AutomatyczneZaliczenieMenuItem" : "ReczneZaliczenieMenuItem");
    const struct {
        std::string_view Item;
        bool Wanted;
    } toggles[] = {{"KorekcjaWartosciMenuItem", lin.KorekcjaWartosci},
                   {"StopCyklMenuItem", lin.StopPoCyklu},
                   {"KasujNajazdMenuItem", lin.KasujNajazd},
                   {"AutomatycznaZmianaZnakuMenuItem", lin.AutomatycznaZmianaZnaku}};
    for (const auto& t : toggles)
        if (target.MenuChecked(t.Item) != t.Wanted) target.MenuClick(t.Item);
    // 7 both configurations; an unloaded rotary tab leaves the rotary one
    s.LinearPositioningConfig = lin;
    s.LinearPositioningConfig.Pomiar3D = copy.Positioning3D;
    if (copy.RotaryTabLoaded) {
        s.RotaryPositioningConfig = c.RotaryPositioningConfig;
        s.RotaryPositioningConfig.Pomiar3D = false;
        s.RotaryPositioningConfig.RozszerzonyRaport = lin.RozszerzonyRaport;
    }
    // 8 velocity unit, straightness, angle unit, methods, flatness, FFT
    s.Units.VelocityUnit = c.Units.VelocityUnit;
    s.StraightnessPointDistance = c.StraightnessPointDistance;
    s.StraightnessPointVibration = c.StraightnessPointVibration;
    s.StraightnessPointCheckNumber = c.StraightnessPointCheckNumber;
    s.Units.AngleUnit = c.Units.AngleUnit;
    s.StraightnessMethod = c.StraightnessMethod;
    s.StraightnessStatisticsType = c.StraightnessStatisticsType;
    s.FlatnessMethod = c.FlatnessMethod;
    // A flatness-family run keeps the method its kind measures with.
    target.SetPageMethods(StraightnessMethodApplied(straightness, copy), c.StraightnessStatisticsType,
                          c.FlatnessMethod);
    s.FlatnessVerticalLines = c.FlatnessVerticalLines;
    s.FlatnessHorizontalLines = c.FlatnessHorizontalLines;
    s.FFTContinuousSamplesExponent = c.FFTContinuousSamplesExponent;
    s.FFTSingleSamplesExponent = c.FFTSingleSamplesExponent;
    // 9 reference temperature (a second-line head hears it), meteo units, sensors
    s.ReferenceTemperature = c.ReferenceTemperature;
    if (target.ZnrHead()) target.SendFrame(0xAD, 48, static_cast<int>(std::lround(c.ReferenceTemperature * 100.0)), 0);
    s.TemperatureUnit = c.TemperatureUnit;
    s.PressureUnit = c.PressureUnit;
    s.HumiditySensor = c.HumiditySensor;
    s.PressureSensor = c.PressureSensor;
    s.AirTemperatureSensor = c.AirTemperatureSensor;
    s.MaterialTemperatureSensor = c.MaterialTemperatureSensor;
    // 10 coefficients
    s.BaseLength = c.BaseLength;
    s.WollastonCoeff = c.WollastonCoeff;
    s.EthalonError = c.EthalonError;
    s.AngularOpticsCoeff = c.AngularOpticsCoeff;
    // 11 logo: its name only; the picture goes to the logo folder
    if (!logoName.empty()) {
        s.LogoPath = logoName;
        target.SaveLogo(logoName);
    } else if (c.LogoPath.empty()) {
        s.LogoPath.clear();  // its file was gone when the dialog opened
    }
    // 12 units of the chosen system, optics
    s.Units.DistanceUnit = c.Units.DistanceUnit;
    s.Units.VelocityUnit = c.Units.VelocityUnit;
    s.Units.OpticsType = c.Units.OpticsType;
    s.Units.OpticsResolution = c.Units.OpticsResolution;
    // 13 the configuration in force
    target.ApplyPositioningConfig(target.RotaryMode() && page != pgReadout);
    target.SettingsChanged();
    // 14 the page entered again, anew when its method changed
    if (!PageReenteredAfterApply(page)) return;
    target.ReenterPage(page, restarts);
}

}  // namespace qmx
