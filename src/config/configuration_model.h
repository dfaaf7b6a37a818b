// The configuration dialog without its window: a copy of what is in force
// taken when the dialog opens, the rules its controls follow (unit system,
// detection window and vibration, method dependencies, the tab by page,
// the device list, address groups) and Apply, which writes the copy back
// in a fixed order through one interface to the application. Nothing of
// the copy reaches the program before Apply; Cancel drops it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/main_pages.h"
#include "core/settings.h"

namespace qmx {

// ---- tabs ---------------------------------------------------------------------------

enum TConfigTab : int {
    ctInterface = 0,
    ctPositioning = 1,
    ctVelocity = 2,
    ctStraightness = 3,
    ctFlatness = 4,
    ctFFT = 5,
    ctMeteo = 6,
    ctGeneral = 7,
    ctWiMeteo = 8,
    ctCoefficients = 9,
    ctFirmware = 10,
    ctRotary = 11,
};
inline constexpr int kConfigTabCount = 12;

// The tab the dialog opens at: by the main window's page, the rotary tab in
// rotary mode on the positioning pages and whenever the rotary table is
// connected.
int ConfigTabForPage(int page, bool rotaryMode, bool rotaryConnected);

// ---- unit system and detection lengths -----------------------------------------------

enum TUnitSystem : int { usMetric = 0, usInch = 1 };
// Distance units 2 and 3 (inch, mils) are the inch system.
TUnitSystem UnitSystemOf(int distanceUnit);
// A detection length (mm) as shown: µm in the metric system, mils in the
// inch system; and back.
double DetectionShown(double mm, TUnitSystem system);
double DetectionStored(double shown, TUnitSystem system);
// Decimals of every shown detection value, µm or mils: enough for the
// smallest window and vibration (0.01 µm, 0.005 µm), with no digits below
// what the head resolves.
inline constexpr int kDetectionDecimals = 3;
// The unit caption beside a detection value ("µm" or "mils").
std::string_view DetectionUnitCaption(TUnitSystem system);

// Detection bounds (mm).
inline constexpr double kWindowMin = 1e-5, kVibrationMin = 5e-6, kDetectionMax = 10.0;
inline constexpr double kErrorWindowMin = kErrorWindowMinUm / 1000.0, kErrorWindowMax = kErrorWindowMaxUm / 1000.0;
// Decimals of the permissible error: whole µm (the file's unit); in mils
// those of every detection value.
int ErrorWindowDecimals(TUnitSystem system);

struct TWindowVibration {
    double Window = 0;  // mm
    double Vibration = 0;
    bool operator==(const TWindowVibration&) const = default;
};
// Leaving the window field: a window under twice the vibration halves into
// the vibration; a half outside its bounds gives 1e-5 and 5e-6 mm instead.
TWindowVibration WindowFieldLeft(TWindowVibration v);
// Leaving the vibration field: a window under twice the vibration becomes
// twice it; above the window's largest value (10 mm) the largest pair that
// keeps the rule instead, 10 mm and 5 mm.
TWindowVibration VibrationFieldLeft(TWindowVibration v);
// The pair Apply takes from the two fields however they were left (Enter
// applies from inside a field, which is never left): the rule of the field
// whose value differs from the pair last taken, the window's when both or
// neither do. What is stored always keeps the window at twice the vibration.
TWindowVibration DetectionTaken(TWindowVibration taken, TWindowVibration shown);

// ---- method dependencies ----------------------------------------------------------

// What a positioning method allows of the dependent controls.
struct TMethodDependencies {
    bool ForwardOnlyEnabled = true;
    bool AutoSignEnabled = true;
    bool PointsEnabled = true;
};
TMethodDependencies MethodDependencies(int method);
// The configuration as the method leaves it: other than linear, forward
// only and the automatic sign change cleared and the points from the list.
void ApplyMethodDependencies(TPozycjonowanieKonfiguracja& config);
// A method change asks "InfoZmianMetPoz" outside the readout page while the
// run holds data.
bool MethodChangeAsks(int page, bool runHasData);

// A rotary detection value (arc seconds) as stored: whole arc seconds.
double RotaryStored(double arcSeconds);

// Whether a field showing a stored value with the given decimals holds
// something the operator typed: a value within half its last digit of the
// stored one as shown is the stored value, which then stays untouched
// (a display rounded by a unit or its decimals never goes back).
bool FieldTyped(double shown, double storedAsShown, int decimals);
// The stored value a field gives: the stored one when it was left as shown,
// else what was typed, taken back by `fromShown`.
template <typename FromShown>
double TypedOrStored(double shown, double stored, double storedAsShown, int decimals, FromShown fromShown) {
    return FieldTyped(shown, storedAsShown, decimals) ? fromShown(shown) : stored;
}

// The permissible error of linear detection as the file keeps it: whole
// micrometres, inside its range (mm).
double ErrorWindowStored(double mm);

// ---- link -----------------------------------------------------------------------------

// The device list holds first the Bluetooth devices the main window knows
// (bluetoothCount), then the USB devices. USB (kind 0) drops the Bluetooth
// ones, Bluetooth (kind 1) keeps only them; any other kind, or an empty
// list, leaves it.
void TrimDeviceList(std::vector<std::string>& items, int linkKind, int bluetoothCount);

// An address edit's text ("192.168.001.010", mask "!099.099.099.099"): each
// of the four groups (characters 1-3, 5-7, 9-11, 13-15, trailing blanks
// removed) a whole number 0 to 255.
enum class TAddressCheck { Valid, OutOfRange, NotANumber };
TAddressCheck CheckAddressText(std::string_view text);

// The link as the dialog shows it: its radio choice (TLinkChoice order: 0
// USB, 1 Bluetooth, 2 simulator, 3 WiFi), the device list and its choice,
// DHCP and AdHoc.
struct TLinkChoiceState {
    int Choice = 0;
    std::vector<std::string> Devices;
    int DeviceIndex = -1;
    bool Dhcp = false;
    bool AdHoc = false;
    std::string Device() const {
        return DeviceIndex >= 0 && DeviceIndex < static_cast<int>(Devices.size()) ? Devices[DeviceIndex]
                                                                                  : std::string();
    }
    bool operator==(const TLinkChoiceState&) const = default;
};
// Link kind of a choice (the simulator is USB with the simulator flag).
int LinkKindOfChoice(int choice);
// Whether Apply says "InfoZmianPolacz": the USB choice or the chosen device
// changed, or a device was chosen before and none is now.
bool LinkChangeWarns(const TLinkChoiceState& before, const TLinkChoiceState& after);

// ---- the logo -------------------------------------------------------------------------

// The file of a stored logo name (the name only counts, never a path): the
// first of the folders holding it (the writable logo folder, then the
// program folder of earlier versions), else "". The dialog and the report's
// title page find the logo through it.
std::string ResolveLogoFile(const std::vector<std::string>& folders, const std::string& name);

// ---- the copy -------------------------------------------------------------------------

// The mode folders the dialog edits, in its order, and their slots in the
// settings' ModeFolders.
inline constexpr std::array<int, 6> kConfigFolderSlots = {0, 1, 2, 3, 5, 7};

struct TConfigurationCopy {
    TSettingsValues Settings;  // everything the dialog edits lives here
    std::string LanguageId;
    TUnitSystem System = usMetric;
    TLinkChoiceState Link;
    bool Positioning3D = false;
    bool RotaryTabLoaded = false;  // filled from the rotary configuration
};

// The straightness run the page shown measures: the flatness-family run it
// shows (0 map, 1 parallelism, 2 squareness, -1 none: FlatnessRunShown),
// the method its points were measured with and the reference line its
// straightness (and a three-axis positioning run's side axes) is evaluated
// against.
struct TStraightnessRunInForce {
    int FlatnessRun = -1;
    uint8_t Method = 0;
    uint8_t Reference = 0;
    // The method of the map held (a file read names its own); -1: the
    // settings' method.
    int FlatnessMethod = -1;
};

// What Apply acts on, one call per effect, in the order Apply makes them.
class IConfigurationTarget {
public:
    virtual ~IConfigurationTarget() = default;
    // The settings in force; Apply writes the edited values into them.
    virtual TSettingsValues& Settings() = 0;
    // 1 the folders into the window's working copy.
    virtual void FoldersChanged() = 0;
    // 2 the language id in force; the main window is translated at once.
    virtual void SetLanguage(const std::string& id) = 0;
    // 4 the link choice to the main window's service page (its choice
    // handler runs, its device list is replaced); answers the state before.
    virtual TLinkChoiceState ApplyLink(const TLinkChoiceState& link) = 0;
    // 5 three-axis positioning: the type list, the side-axis tabs, the
    // results page back on its first tab.
    virtual void SetPositioning3D(bool on) = 0;
    // How many axes the positioning run in force measures (true: three):
    // what it measured or its file held.
    virtual bool Positioning3D() const = 0;
    // 6 the menu items of the positioning options.
    virtual bool MenuChecked(std::string_view item) const = 0;
    virtual void MenuClick(std::string_view item) = 0;
    // 6 the positioning method and cycle count in force in the window's modes.
    virtual void SetPositioningMethod(int method, int cycles) = 0;
    // 8 the straightness method and reference and the flatness method.
    virtual void SetPageMethods(int straightness, int straightnessReference, int flatness) = 0;
    // The straightness run shown and its method, before Apply.
    virtual TStraightnessRunInForce StraightnessRunInForce() const = 0;
    // 9 a frame to the head and whether the head is of the second line.
    virtual bool ZnrHead() const = 0;
    virtual void SendFrame(int group, int command, int p1, int p2) = 0;
    // 11 the logo picture kept under the name (writable data folder).
    virtual void SaveLogo(const std::string& fileName) = 0;
    // 13 the configuration made the one in force.
    virtual void ApplyPositioningConfig(bool rotary) = 0;
    // 14 the current page entered again, told whether its method changed
    // (on the flatness page also its line counts).
    virtual int CurrentPage() const = 0;
    virtual bool RotaryMode() const = 0;
    virtual void ReenterPage(int page, bool changed) = 0;
    // The threads take the settings in force (once, at the end).
    virtual void SettingsChanged() = 0;
    // A warning ("InfoZmianPolacz" under "ErrUwag").
    virtual void Warn(const std::string& key) = 0;
};

// The copy of what is in force when the dialog opens.
TConfigurationCopy TakeConfiguration(const TSettingsValues& settings, const std::string& languageId,
                                     const TLinkChoiceState& link, bool positioning3D, bool rotaryConnected);

// Apply's fourteen steps in order. logoName: the logo file name chosen (empty:
// none); the settings keep the name only.
void ApplyConfiguration(const TConfigurationCopy& copy, IConfigurationTarget& target, const std::string& logoName);

// The page's re-entry after Apply: which pages are re-entered and which of
// them are told whether their method changed.
bool PageReenteredAfterApply(int page);

// Whether Apply of `chosen` changes how the shown page's run is read, so the
// run is started anew (its data go) or, on the straightness table and 3D
// pages, read by another method: on the positioning pages (measuring,
// results, table) its method (the rotary one in rotary mode, when the
// dialog loaded the rotary tab), and on the linear ones the number of axes,
// which is the held run's (positioning3D) and never another's; on the
// straightness pages the method the run measures with (a flatness-family
// line's is its family's); on the flatness page the method of parallelism
// and squareness, or the map's method or line counts. The straightness
// reference is evaluated into a straightness line's figures and a linear
// three-axis positioning run's side axes: another one starts such a run
// anew (files record none, so a file read takes the one in force).
bool ApplyRestartsRun(int page, bool rotary, const TSettingsValues& inForce,
                      const TStraightnessRunInForce& straightness, const TConfigurationCopy& chosen,
                      bool positioning3D);
// The straightness method Apply of `chosen` puts in force under that run.
uint8_t StraightnessMethodApplied(const TStraightnessRunInForce& straightness, const TConfigurationCopy& chosen);

}  // namespace qmx
