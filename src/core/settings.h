// The operator's choices kept between runs in the settings file: the values,
// the table of keys that reads and writes them, and the load/save steps whose
// effects on windows are left to hooks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/measurement_file.h"
#include "core/positioning_config.h"
#include "core/service_lock.h"
#include "core/units.h"

namespace qmx {

class TIniFile;
class TProgramPaths;

// ---- clamped reads -----------------------------------------------------------

// An integer (a missing or non-numeric value gives def) raised to min or
// lowered to max.
int64_t ReadClampedInteger(const TIniFile& ini, std::string_view section, std::string_view key, int64_t def,
                           int64_t min, int64_t max);
// An integer read with def rounded to an integer, as a Double clamped to
// min..max.
double ReadClampedFloat(const TIniFile& ini, std::string_view section, std::string_view key, double def, double min,
                        double max);

// ---- values ------------------------------------------------------------------

// Ranges of values that more than one field takes: the settings file keeps
// them over a restart, and every dialog that edits them offers the same.
// The base length of the angular optics' stand, mm.
inline constexpr double kBaseLengthMinMm = 10, kBaseLengthMaxMm = 500;
// A point's acceptance time, tenths of a second (linear, rotary, straightness).
inline constexpr int32_t kAcceptTimeMinTenths = 5, kAcceptTimeMaxTenths = 50;
// The permissible error of linear point detection: the file holds whole
// micrometres, so no field takes a finer value.
inline constexpr int32_t kErrorWindowMinUm = 0, kErrorWindowMaxUm = 10000;

inline constexpr int kModeFolderCount = 10;
// Point acceptance menu items, by the number stored under "Point_Capture".
enum class TPointCapture : int32_t { Automatic = 0, Timed = 1, Manual = 2 };
// Service-page scroll bars whose change handler runs when their position is read.
enum class TServiceScrollBar { MeteoAveraging, MotionDetection, XYAveraging };

// Everything but the unit choices, which live in the units unit's own record.
struct TSettingsData {
    // -- link
    int32_t ChosenLinkKind = 0;  // "Type_Connection": 0 USB, 1 Bluetooth, 2 WiFi; 3 shows USB
    int32_t LinkKind = 3;  // link in use, written as "Type_Connection"; 3 no link
    std::string DeviceName;  // device last connected / in use
    // Found Bluetooth devices at the same index; each starts with the saved value.
    std::vector<std::string> BluetoothDeviceAddresses;  // "COM_Connection"
    std::vector<std::string> BluetoothStackNames;  // "BT_Connection"
    std::vector<std::string> BluetoothDeviceNames;  // "BT_Name"
    bool WifiDhcp = false;

    // -- measurement
    int32_t Measurement3DType = 0;
    int32_t PositioningMethod = 0;
    int32_t StraightnessMethod = 0;
    int32_t FlatnessMethod = 0;
    int32_t StraightnessPeriod = 2;  // straightness measuring time spin edit
    bool WindowMaximized = true;  // "Display_Auto_Resolution"
    int32_t WindowHeight = 600;
    int32_t WindowWidth = 800;
    std::string LanguageId = "en";
    int32_t MeasurementKind = 0;
    int32_t MeasurementAxis = 0;
    bool ThirdAxisMeasured = false;  // set exactly when MeasurementAxis is 2

    // -- meteo
    int32_t TemperatureUnit = 0;  // 0 °C, 1 °F
    int32_t PressureUnit = 0;  // 0 hPa, 1 mmHg, 2 inHg
    std::string LogoPath;
    int32_t ManualHumidity = 50;  // %
    bool HumiditySensor = true;  // check boxes: sensor value instead of the manual one
    double ManualPressure = 1013.2;  // hPa
    bool PressureSensor = true;
    double ReferenceTemperature = 20.0;  // °C
    double ManualAirTemperature = 20.0;
    double ManualMaterialTemperature = 20.0;
    bool AirTemperatureSensor = true;
    bool MaterialTemperatureSensor = true;
    double DistanceStartPoint = 0.0;  // mm
    bool DisplayValueSignPlus = true;  // plus button down; false: minus down
    int32_t Material = 3;  // Al, Cu, D-Al, steel, user
    double MaterialUserCoefficient = 11.7e-6;  // 1/K

    // -- positioning
    TPozycjonowanieKonfiguracja LinearPositioningConfig{.Zaliczanie = 1,
                                                        .AutomatycznaZmianaZnaku = true,
                                                        .LiczbaCykli = 3,
                                                        .DetekcjaOdstep = 1.0,
                                                        .DetekcjaDrgania = 0.02,
                                                        .DetekcjaZaliczenie = 10,
                                                        .DetekcjaBlad = 0.8};
    TPozycjonowanieKonfiguracja RotaryPositioningConfig{.Zaliczanie = 1,
                                                        .AutomatycznaZmianaZnaku = true,
                                                        .LiczbaCykli = 3,
                                                        .DetekcjaOdstep = 600,
                                                        .DetekcjaDrgania = 5,
                                                        .DetekcjaZaliczenie = 20,
                                                        .DetekcjaBlad = 1800};

    // -- pages and optics
    int32_t StraightnessStatisticsType = 0;
    int32_t DeviationGridMode = 0;  // "Prosto_click"
    int32_t FlatnessHorizontalLines = 3;
    int32_t FlatnessVerticalLines = 3;
    int32_t FFTContinuousSamplesExponent = 10;
    int32_t FFTSingleSamplesExponent = 12;
    int32_t DynamicSampleRate = 4;  // combo box index
    int32_t PositioningNorm = 0;  // the three report standard combo boxes
    double BaseLength = 100.0;  // mm
    double WollastonCoeff = 31.0;
    double AngularOpticsCoeff = 50.8;  // mm
    double EthalonError = 0.0;
    int32_t MenuCarouselPos = 0;  // "Displayed_Button"
    // The main window's current measurement header; the settings keep its
    // Operator and Firma (at most 100 characters each).
    TNaglowekPliku CurrentHeader;
    double FilterCoeff = 0.01;  // "Alfa_coeff"
    int32_t AveragingChoice = -1;  // readout averaging choice; -1 none of the four
    // The readout's resolution (0 "10nm", 1 "1nm") and alignment aid (0 none,
    // 1 XY beam alignment, 2 XYZ head); no key of the settings file holds them.
    int32_t ResolutionIndex = 0;
    int32_t AlignmentMode = 0;

    // -- menu items
    bool StopCykl = false;
    bool KorekcjaWartosci = false;
    bool AutomatycznaZmianaZnaku = true;
    bool KasujNajazd = false;
    bool AutomatyczneZaliczenie = true;  // the three acceptance items
    bool CzasoweZaliczenie = false;
    bool ReczneZaliczenie = false;
    bool PunktyAutomatycznie = true;  // PunktyListaMenuItem is the opposite
    bool PokazPiktogram = false;
    bool TabelaOdchylek = true;
    bool TabelaWartosci = true;
    bool WszystkieCykle = true;
    bool PredkoscSrednia = true;
    bool WykresCzasowy = true;
    bool PozycjaKursor = true;
    // Each of these has a partner item (point number) in the opposite state.
    bool PozycjonowanieDystans = false;
    bool PozycjonowanieRaportDystans = false;
    bool PredkoscCzas = false;
    bool ProstoliniowoscPionowyDystans = false;
    bool ProstoliniowoscPoziomyDystans = false;
    bool FFTCzas = false;

    // -- straightness point detection
    double StraightnessPointDistance = 0.1;  // mm
    double StraightnessPointVibration = 0.02;  // mm
    int32_t StraightnessPointCheckNumber = 10;  // tenths of a second

    // -- folders of the file dialogs: positioning, velocity, straightness,
    // flatness, MPS, FFT, dynamic, rotary, target-point lists, recordings
    std::array<std::string, kModeFolderCount> ModeFolders{};

    // -- service page
    bool MeteoAveraging = true;
    int32_t MeteoAveragingPosition = 40;
    int32_t MotionDetection = 40;
    int32_t XYAveraging = 16;
    bool DistanceFilter = true;
    bool VelocityFilter = false;
    bool SignalLevelIgnore = false;
    bool OverspeedFlagIgnore = false;
    bool MonitorRunning = false;  // set when "AutoStart" started the monitor
    bool MonitorAutoStart = false;  // "start at the next program start", written as "AutoStart"
    bool FiltrWyslane = true;
    bool FiltrOdebrane = true;
    bool FiltrADC = true;
    bool FiltrDSP = true;
    bool FiltrSYS = true;
    bool FiltrCRC = false;
    bool FiltrDane = false;
    bool FiltrPowitanie = false;
    // Salted hash of the calibration lock's password ("Lock_Password").
    std::string LockPassword{kDefaultLockPasswordHash};
    // Salted hash of the service page's access code ("Service_Code").
    std::string ServiceCode{kDefaultServiceCodeHash};

    bool operator==(const TSettingsData&) const = default;
};

struct TSettingsValues : TSettingsData {
    // Only the unit choices are settings; the mode context fields are not
    // read, written or compared here.
    TUnitSettings Units;

    bool operator==(const TSettingsValues& other) const;
};

// ---- the key table -------------------------------------------------------------

enum class TSettingKind {
    Integer,  // clamped
    Scaled,  // value × Scale stored as a clamped integer
    Boolean,  // "1"/"0"
    String,
    PlainInteger,  // no clamp
};

// What a key does besides storing its value; handled by TSettingsModel.
enum class TSettingAction {
    None,
    ConnectionType,  // radio button click; written from the link in use
    BluetoothAddress,  // written from the device lists at the device's position
    BluetoothStack,
    BluetoothName,  // ... and after it the device search
    MeasurementAxis,
    HumidityCheckBox,
    PressureCheckBox,
    AirTemperatureCheckBox,
    MaterialTemperatureCheckBox,
    MaterialUser,  // default is the current coefficient; then material change handler
    HeaderText,  // cut to 100 characters
    PositioningNorm,
    AlfaCoeff,
    PointCapture,
    TargetPointsAutomatic,  // then both configurations take over the menu state
    ScrollBarMeteo,
    ScrollBarMotion,
    ScrollBarXY,
    AutoStart,
    StoredHash,  // a password hash: taken only with the program's iteration count
    WriteOnly,  // written, never read
};

// Where a key's value lives in the model; monostate for keys whose action
// does the storing.
using TSettingField = std::variant<std::monostate, int32_t*, double*, bool*, std::string*>;

struct TSettingKey {
    std::string_view Section;
    std::string_view Key;  // name read (names compare without case)
    std::string_view WriteKey;  // name written (an existing key of other case is updated in place)
    TSettingKind Kind;
    int64_t Default;  // stored form; Booleans 0/1
    int64_t Min;  // stored form
    int64_t Max;
    double Scale;  // Scaled only
    std::string_view DefaultText;  // String only
    TSettingAction Action;
    TSettingField (*Field)(TSettingsValues&);
};

// Every key of the sections "Options", "Point_Parameter", "Directory" and
// "Service Parameter", in reading and writing order.
std::span<const TSettingKey> SettingsKeys();
// The entry whose Key matches (case-insensitive), or nullptr.
const TSettingKey* FindSettingKey(std::string_view section, std::string_view key);

// ---- the model -------------------------------------------------------------------

// "defp.txt" in the folder the program writes to; the settings file is the
// executable's base name with ".ini" in the same folder. These are the files
// written.
std::string SettingsFileName(const TProgramPaths& paths);
std::string TargetPointsFileName(const TProgramPaths& paths);
// The files read: those in the folder the program writes to when they are
// there, else those beside the executable (a set-up an administrator
// prepared for a read-only installation), else the written ones.
std::string SettingsReadFileName(const TProgramPaths& paths);
std::string TargetPointsReadFileName(const TProgramPaths& paths);

class TSettingsModel : public TSettingsValues {
public:
    // Reads the file (a missing file gives the defaults). A bad value gives
    // the key's default and the reading goes on; false when the file could
    // not be opened or a hook failed (the other keys are still read).
    bool LoadSettings(const std::string& settingsFile, const std::string& targetPointsFile);
    bool LoadSettings(const TProgramPaths& paths);
    // Writes every key (keys of other sections and unknown keys stay) and the
    // target points; false when the file could not be written or a key
    // failed (the keys after it are still written).
    bool SaveSettings(const std::string& settingsFile, const std::string& targetPointsFile) const;
    bool SaveSettings(const TProgramPaths& paths) const;

    // What the last LoadSettings or SaveSettings could not do, for the
    // operator: the file it concerns and why; empty when all went through.
    // A settings file that exists but cannot be read, and lines of it that
    // are neither a section, a key nor a comment, are named here too.
    struct TFileProblem {
        std::string FileName;
        std::string Reason;
        int DamagedLines = 0;
        bool Empty() const { return FileName.empty(); }
    };
    const TFileProblem& LastFileProblem() const { return lastFileProblem_; }

    // The value of one table key in its stored text form ("10132", "1", "en").
    std::string StoredText(const TSettingKey& key) const;
    // Acceptance menu item checked, by number (0 automatic, 1 timed, 2 otherwise).
    int32_t PointCaptureIndex() const;

    // ---- hooks: effects on windows, run while loading in the file's order
    std::function<void(int32_t kind)> OnConnectionTypeLoaded;  // radio button checked, click runs
    // Loads the wireless library and searches devices; may append to the three
    // Bluetooth lists and select DeviceName.
    std::function<void()> OnSearchDevices;
    std::function<void()> OnHumidityCheckBoxClick;
    std::function<void()> OnPressureCheckBoxClick;
    std::function<void()> OnAirTemperatureCheckBoxClick;
    std::function<void()> OnMaterialTemperatureCheckBoxClick;
    std::function<void()> OnMaterialChanged;  // coefficient in use follows Material
    std::function<void(int32_t norm)> OnNormSelected;  // report series for that standard
    std::function<void(TServiceScrollBar bar, int32_t position)> OnScrollBarChanged;
    std::function<void()> OnMonitorAutoStarted;  // "Monitoruj" checked by "AutoStart"
    std::function<void()> OnApplyUnits;  // units and precisions of every readout
    // Reads the target-point file into the list (kept when the file cannot be
    // read) and makes its first target the start of the generated series; an
    // exception empties the list through OnClearTargetPoints.
    std::function<void(const std::string& fileName)> OnLoadTargetPoints;
    std::function<void()> OnClearTargetPoints;
    // Writes the target-point list to the file when the list is not empty.
    std::function<void(const std::string& fileName)> OnSaveTargetPoints;
    // A line for the program's log (a value read that was not taken).
    std::function<void(const std::string& line)> OnLog;

private:
    void LoadKey(TIniFile& ini, const TSettingKey& key);
    void AfterTargetPointsAutomatic();

    // Kept by the const save as well: it reports, it is no setting.
    mutable TFileProblem lastFileProblem_;
};

}  // namespace qmx
