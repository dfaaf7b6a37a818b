// The keys of the settings file, in the order they are read and written. The
// spellings are the file format's own ("Straighness", "Averange", "Lenght"...)
// and must not be corrected: existing files use them.
#include <array>

#include "core/service_lock.h"
#include "core/settings.h"
#include "platform/rtl/sysutils.h"

namespace qmx {
namespace {

using K = TSettingKind;
using A = TSettingAction;
using FieldFn = TSettingField (*)(TSettingsValues&);

// Section names are views of string literals, which live as long as the program, so the rows can
// hold them without owning any text.
constexpr std::string_view kOptions = "Options";
// File units differ from row to row in this section. Positioning_Point_Distance has scale 1e6, so
// its default of 1000000 is 1 mm, while Positioning_Point_Error_Window has scale 1000 and limits
// in micrometres, so its 800 is 0.8 mm. A default copied between such rows must be converted.
constexpr std::string_view kPoints = "Point_Parameter";
// The rows of this section fill ModeFolders[0] to ModeFolders[9] by fixed index. That index, not
// the row's place in the table, ties a key to its folder, so a change in the numbering of the
// modes must be followed here while the key names stay.
constexpr std::string_view kDirectory = "Directory";
// This name has a space where Point_Parameter has an underscore; the spelling must stay as
// existing files have it.
constexpr std::string_view kService = "Service Parameter";

// A whole number kept without scaling. The limits are inclusive: Positioning_Norm_number has 10
// choices and a maximum of 9. def, min and max share one type, so swapped arguments still compile,
// and nothing here checks that the default lies within the limits.
constexpr TSettingKey Int(std::string_view section, std::string_view key, int64_t def, int64_t min, int64_t max,
                          FieldFn field, A action = A::None) {
    // The list is positional and must follow the member order of TSettingKey. The key goes in
    // twice, once as the name to read and once as the name to write, so both are equal unless
    // WrittenAs changes the second. The empty braces are the text default, which a number does not
    // use.
    return {section, key, key, K::Integer, def, min, max, 1.0, {}, action, field};
}
// A fractional value kept in the file as an integer: the value is that integer divided by scale.
// def, min and max are all in file units, before the division. Temperature_Ref with 2000, 0, 5500
// and scale 100 means a default of 20.00 within 0.00 to 55.00; Pressure with 10132 and scale 10
// means 1013.2.
constexpr TSettingKey Scaled(std::string_view section, std::string_view key, int64_t def, int64_t min, int64_t max,
                             double scale, FieldFn field, A action = A::None) {
    // The limits stay 64-bit integers and only the scale is a double. Distance_Start_Point needs
    // this: its 50'000'000'000 at scale 1e6 is 50000 mm, while a 32-bit integer would end near
    // 2147 mm.
    return {section, key, key, K::Scaled, def, min, max, scale, {}, action, field};
}
constexpr TSettingKey Bool(std::string_view section, std::string_view key, bool def, FieldFn field,
                           A action = A::None) {
    // The default shares the integer column with the numeric kinds, so true becomes 1 and false 0,
    // with limits of 0 and 1 to match.
    return {section, key, key, K::Boolean, def ? 1 : 0, 0, 1, 1.0, {}, action, field};
}
// The default is held as a view, not copied, so it must outlive the table: pass a literal or a
// constant with static storage, as the two hash rows do.
constexpr TSettingKey Str(std::string_view section, std::string_view key, std::string_view def, FieldFn field,
                          A action = A::None) {
    // The three zeros fill the numeric default and limits, which have no meaning for text; the
    // default sits in the text column instead.
    return {section, key, key, K::String, 0, 0, 0, 1.0, def, action, field};
}
// An integer with no limits and no action, used for three of the rotary rows. Those are in whole
// arc seconds, so the error window of 1800 is half a degree and the point distance of 600 is ten
// arc minutes.
constexpr TSettingKey Plain(std::string_view section, std::string_view key, int64_t def, FieldFn field) {
    // Here the two zeros after def mean that no limits are given. Only the kind says so: under
    // K::Integer the same row would describe a range of 0 to 0.
    return {section, key, key, K::PlainInteger, def, 0, 0, 1.0, {}, A::None, field};
}
// Wraps another builder and changes only the name used for writing. The row is taken and returned
// by value, so the call can stand inside the constexpr table.
constexpr TSettingKey WrittenAs(TSettingKey k, std::string_view writeKey) {
    // FindSettingKey compares Key and never WriteKey. The one row that uses this is still found
    // under both spellings because they differ only in case; a write name that differed in more
    // than case would not be found there.
    k.WriteKey = writeKey;
    return k;
}

// Makes a function that returns the address of one member in whichever TSettingsValues it is
// given, so the table itself holds no settings. The argument is pasted after "v.", which lets it
// be a nested path such as Units.OpticsType or an element such as ModeFolders[3]. The lambda must
// stay without captures, or it could not convert to the plain function pointer FieldFn. The
// returned address is valid only as long as that object.
#define QMX_FIELD(member) [](TSettingsValues& v) -> TSettingField { return &v.member; }
// For rows with no member in TSettingsValues, such as BT_Name and AutoStart; each of them has an
// action instead. It is a real function rather than a null pointer, so Field can be called on
// every row, and the empty alternative tells that there is nothing to point to.
constexpr FieldFn kNoField = [](TSettingsValues&) -> TSettingField { return std::monostate{}; };

// Positions count from 0, so the row for Positioning_Norm_number uses this minus one, 9, as its
// maximum.
constexpr int64_t kNormCount = 10;  // the evaluation standards

// to_array takes the length from the list, so a new row needs no count changed. The array is built
// at compile time, so each name, default and field function must be a constant expression. A row's
// place matters because it sets the order in the file, and a section and key pair should appear
// once: a lookup stops at the first match.
constexpr auto kKeys = std::to_array<TSettingKey>({
    // ---- Options
    Int(kOptions, "Type_Connection", 0, 0, 3, QMX_FIELD(ChosenLinkKind), A::ConnectionType),
    Str(kOptions, "Device_Name", "", QMX_FIELD(DeviceName)),
    Str(kOptions, "COM_Connection", "", kNoField, A::BluetoothAddress),
    Str(kOptions, "BT_Connection", "Microsoft", kNoField, A::BluetoothStack),
    Str(kOptions, "BT_Name", "QMX50", kNoField, A::BluetoothName),
    Bool(kOptions, "DHCP", false, QMX_FIELD(WifiDhcp)),
    Int(kOptions, "Optics_Resolution", 0, 0, 1, QMX_FIELD(Units.OpticsResolution)),
    Int(kOptions, "Optics_Type", 0, 0, 1, QMX_FIELD(Units.OpticsType)),
    Bool(kOptions, "Extended precision", false, QMX_FIELD(Units.ExtendedPrecision)),
    Int(kOptions, "Measurement_3d_type", 0, 0, 2, QMX_FIELD(Measurement3DType)),
    Int(kOptions, "Positioning_Method", 0, 0, 3, QMX_FIELD(PositioningMethod)),
    Int(kOptions, "Straightness_Method", 0, 0, 3, QMX_FIELD(StraightnessMethod)),
    Int(kOptions, "Flatness_Method", 0, 0, 1, QMX_FIELD(FlatnessMethod)),
    Int(kOptions, "Straightness_Period", 2, 2, 20, QMX_FIELD(StraightnessPeriod)),
    Bool(kOptions, "Display_Auto_Resolution", true, QMX_FIELD(WindowMaximized)),
    Int(kOptions, "Display_Height", 600, 480, 3000, QMX_FIELD(WindowHeight)),
    Int(kOptions, "Display_Width", 800, 640, 4000, QMX_FIELD(WindowWidth)),
    Str(kOptions, "Language", "en", QMX_FIELD(LanguageId)),
    Int(kOptions, "Measurement_Type", 0, 0, 4, QMX_FIELD(MeasurementKind)),
    Int(kOptions, "Measurement_Axis", 0, 0, 2, QMX_FIELD(MeasurementAxis), A::MeasurementAxis),
    Int(kOptions, "Distance_Unit", 0, 0, 7, QMX_FIELD(Units.DistanceUnit)),
    Int(kOptions, "Velocity_Unit", 0, 0, 5, QMX_FIELD(Units.VelocityUnit)),
    Int(kOptions, "Angle_Unit", 0, 0, 2, QMX_FIELD(Units.AngleUnit)),
    Int(kOptions, "Wollaston_Unit", 1, 0, 7, QMX_FIELD(Units.WollastonUnit)),
    Int(kOptions, "Temperature_Unit", 0, 0, 1, QMX_FIELD(TemperatureUnit)),
    Int(kOptions, "Pressure_Unit", 0, 0, 2, QMX_FIELD(PressureUnit)),
    Str(kOptions, "Sciezka_Do_Logo", "", QMX_FIELD(LogoPath)),
    Int(kOptions, "Humidity", 50, 5, 95, QMX_FIELD(ManualHumidity)),
    Bool(kOptions, "Humidity_CheckBox", true, QMX_FIELD(HumiditySensor), A::HumidityCheckBox),
    Scaled(kOptions, "Pressure", 10132, 8000, 11000, 10, QMX_FIELD(ManualPressure)),
    Bool(kOptions, "Pressure_CheckBox", true, QMX_FIELD(PressureSensor), A::PressureCheckBox),
    Scaled(kOptions, "Temperature_Ref", 2000, 0, 5500, 100, QMX_FIELD(ReferenceTemperature)),
    Scaled(kOptions, "Temperature_Air", 2000, 0, 5500, 100, QMX_FIELD(ManualAirTemperature)),
    Scaled(kOptions, "Temperature_Mat", 2000, 0, 5500, 100, QMX_FIELD(ManualMaterialTemperature)),
    Bool(kOptions, "Air_Temperature_CheckBox", true, QMX_FIELD(AirTemperatureSensor), A::AirTemperatureCheckBox),
    Bool(kOptions, "Mat_Temperature_CheckBox", true, QMX_FIELD(MaterialTemperatureSensor),
         A::MaterialTemperatureCheckBox),
    // Millionths of a millimetre; held in 64 bits so the whole range survives.
    Scaled(kOptions, "Distance_Start_Point", 0, -50'000'000'000, 50'000'000'000, 1e6, QMX_FIELD(DistanceStartPoint)),
    Bool(kOptions, "Display_Value_Sign", true, QMX_FIELD(DisplayValueSignPlus)),
    Int(kOptions, "Material_Expansion_Coefficient", 3, 0, 4, QMX_FIELD(Material)),
    // Range: ten times the limits of the coefficient spin edit (0.1..1000 ·1e-6).
    Scaled(kOptions, "Material_Expansion_Coefficient_User", 117, 1, 10000, 1e7, QMX_FIELD(MaterialUserCoefficient),
           A::MaterialUser),
    Bool(kOptions, "Positioning_Extended_Report", false, QMX_FIELD(LinearPositioningConfig.RozszerzonyRaport)),
    Bool(kOptions, "Positioning_Straighness", false, QMX_FIELD(LinearPositioningConfig.Pomiar3D)),
    Bool(kOptions, "Positioning_One_Way_Measurement", false, QMX_FIELD(LinearPositioningConfig.PomiarPrzod)),
    Int(kOptions, "Positioning_Cycles_Number", 3, 1, 255, QMX_FIELD(LinearPositioningConfig.LiczbaCykli)),
    Bool(kOptions, "Rotary_Extended_Report", false, QMX_FIELD(RotaryPositioningConfig.RozszerzonyRaport)),
    Bool(kOptions, "Rotary_Straighness", false, QMX_FIELD(RotaryPositioningConfig.Pomiar3D)),
    Bool(kOptions, "Rotary_One_Way_Measurement", false, QMX_FIELD(RotaryPositioningConfig.PomiarPrzod)),
    Int(kOptions, "Rotary_Cycles_Number", 3, 1, 255, QMX_FIELD(RotaryPositioningConfig.LiczbaCykli)),
    Int(kOptions, "Straightness_Statistics_Type", 0, 0, 2, QMX_FIELD(StraightnessStatisticsType)),
    Int(kOptions, "Prosto_click", 0, 0, 2, QMX_FIELD(DeviationGridMode)),
    Int(kOptions, "Flatness_Horizontal_Axis", 3, 3, 8, QMX_FIELD(FlatnessHorizontalLines)),
    Int(kOptions, "Flatness_Vertical_Axis", 3, 3, 8, QMX_FIELD(FlatnessVerticalLines)),
    Int(kOptions, "FFT_Continous_Samples_Number", 10, 9, 11, QMX_FIELD(FFTContinuousSamplesExponent)),
    Int(kOptions, "FFT_Single_Samples_Number", 12, 9, 14, QMX_FIELD(FFTSingleSamplesExponent)),
    Int(kOptions, "Dynamic_SampleRate", 4, 0, 20, QMX_FIELD(DynamicSampleRate)),
    Int(kOptions, "Positioning_Norm_number", 0, 0, kNormCount - 1, QMX_FIELD(PositioningNorm), A::PositioningNorm),
    Scaled(kOptions, "Base_Lenght", 100000, static_cast<int64_t>(kBaseLengthMinMm * 1000),
           static_cast<int64_t>(kBaseLengthMaxMm * 1000), 1000, QMX_FIELD(BaseLength)),
    // Read as "Wollaston_Coeff", written as "Wollaston_coeff": one key, since
    // key names ignore case.
    WrittenAs(Scaled(kOptions, "Wollaston_Coeff", 3100, 500, 20000, 100, QMX_FIELD(WollastonCoeff)), "Wollaston_coeff"),
    Scaled(kOptions, "Angular_Optics_Coeff", 5080, 500, 100000, 100, QMX_FIELD(AngularOpticsCoeff)),
    Scaled(kOptions, "Ethalon_Error", 0, -1200, 1200, 10, QMX_FIELD(EthalonError)),
    Int(kOptions, "Displayed_Button", 0, 0, 6, QMX_FIELD(MenuCarouselPos)),
    Str(kOptions, "Operator_name", "", QMX_FIELD(CurrentHeader.Operator), A::HeaderText),
    Str(kOptions, "Firm_name", "", QMX_FIELD(CurrentHeader.Firma), A::HeaderText),
    Scaled(kOptions, "Alfa_coeff", 100, 0, 10000, 10000, QMX_FIELD(FilterCoeff), A::AlfaCoeff),
    Bool(kOptions, "Stop_Every_Cycle", false, QMX_FIELD(StopCykl)),
    Bool(kOptions, "Target_Position_Correction", false, QMX_FIELD(KorekcjaWartosci)),
    Bool(kOptions, "Auto_Sign", true, QMX_FIELD(AutomatycznaZmianaZnaku)),
    Bool(kOptions, "Delete_Foray", false, QMX_FIELD(KasujNajazd)),
    Int(kOptions, "Point_Capture", 0, 0, 2, kNoField, A::PointCapture),
    Bool(kOptions, "Target_Points_Automatic", true, QMX_FIELD(PunktyAutomatycznie), A::TargetPointsAutomatic),
    Bool(kOptions, "Show_Pictogram", false, QMX_FIELD(PokazPiktogram)),
    Bool(kOptions, "Show_Error_Table", true, QMX_FIELD(TabelaOdchylek)),
    Bool(kOptions, "Show_Value_Table", true, QMX_FIELD(TabelaWartosci)),
    Bool(kOptions, "Show_All_Cycles", true, QMX_FIELD(WszystkieCykle)),
    Bool(kOptions, "Show_Averange_Speed", true, QMX_FIELD(PredkoscSrednia)),
    Bool(kOptions, "Show_Time_Plot", true, QMX_FIELD(WykresCzasowy)),
    Bool(kOptions, "Show_Cursor_Position", true, QMX_FIELD(PozycjaKursor)),
    Bool(kOptions, "Show_Positioning_Distance", false, QMX_FIELD(PozycjonowanieDystans)),
    Bool(kOptions, "Show_Positioning_Raport_Distance", false, QMX_FIELD(PozycjonowanieRaportDystans)),
    Bool(kOptions, "Show_Velocity_Time", false, QMX_FIELD(PredkoscCzas)),
    Bool(kOptions, "Show_Straigtness_Vertical_Distance", false, QMX_FIELD(ProstoliniowoscPionowyDystans)),
    Bool(kOptions, "Show_Straigtness_Horizontal_Distance", false, QMX_FIELD(ProstoliniowoscPoziomyDystans)),
    Bool(kOptions, "Show_FFT_Time", false, QMX_FIELD(FFTCzas)),

    // ---- Point_Parameter: lengths in mm, rotary values in arc seconds
    Scaled(kPoints, "Positioning_Point_Distance", 1000000, 10, 10000000, 1e6,
           QMX_FIELD(LinearPositioningConfig.DetekcjaOdstep)),
    Scaled(kPoints, "Positioning_Point_Vibration", 20000, 5, 10000000, 1e6,
           QMX_FIELD(LinearPositioningConfig.DetekcjaDrgania)),
    Int(kPoints, "Positioning_Point_Check_Number", 10, kAcceptTimeMinTenths, kAcceptTimeMaxTenths,
        QMX_FIELD(LinearPositioningConfig.DetekcjaZaliczenie)),
    Scaled(kPoints, "Positioning_Point_Error_Window", 800, kErrorWindowMinUm, kErrorWindowMaxUm, 1000,
           QMX_FIELD(LinearPositioningConfig.DetekcjaBlad)),
    Scaled(kPoints, "Positioning_Point_Round", 0, 0, 0, 10, QMX_FIELD(LinearPositioningConfig.ZaokragleniePunktu),
           A::WriteOnly),
    Plain(kPoints, "Rotary_Point_Distance", 600, QMX_FIELD(RotaryPositioningConfig.DetekcjaOdstep)),
    Plain(kPoints, "Rotary_Point_Vibration", 5, QMX_FIELD(RotaryPositioningConfig.DetekcjaDrgania)),
    Int(kPoints, "Rotary_Point_Check_Number", 20, kAcceptTimeMinTenths, kAcceptTimeMaxTenths,
        QMX_FIELD(RotaryPositioningConfig.DetekcjaZaliczenie)),
    Plain(kPoints, "Rotary_Point_Error_Window", 1800, QMX_FIELD(RotaryPositioningConfig.DetekcjaBlad)),
    Scaled(kPoints, "Straightness_Point_Distance", 100, 10, 10000, 1000, QMX_FIELD(StraightnessPointDistance)),
    Scaled(kPoints, "Straightness_Point_Vibration", 20, 20, 10000, 1000, QMX_FIELD(StraightnessPointVibration)),
    Int(kPoints, "Straightness_Point_Check_Number", 10, kAcceptTimeMinTenths, kAcceptTimeMaxTenths,
        QMX_FIELD(StraightnessPointCheckNumber)),

    // ---- Directory: the folder last used by each mode's file dialogs
    Str(kDirectory, "Directory_Positioning", "", QMX_FIELD(ModeFolders[0])),
    Str(kDirectory, "Directory_Velocity", "", QMX_FIELD(ModeFolders[1])),
    Str(kDirectory, "Directory_Straighness", "", QMX_FIELD(ModeFolders[2])),
    Str(kDirectory, "Directory_Flatness", "", QMX_FIELD(ModeFolders[3])),
    Str(kDirectory, "Directory_MPS", "", QMX_FIELD(ModeFolders[4])),
    Str(kDirectory, "Directory_FFT", "", QMX_FIELD(ModeFolders[5])),
    Str(kDirectory, "Directory_Dynamic", "", QMX_FIELD(ModeFolders[6])),
    Str(kDirectory, "Directory_Rotary", "", QMX_FIELD(ModeFolders[7])),
    Str(kDirectory, "Directory_Positioning_Points", "", QMX_FIELD(ModeFolders[8])),
    Str(kDirectory, "Directory_Positioning_Recording", "", QMX_FIELD(ModeFolders[9])),

    // ---- Service Parameter; scroll-bar ranges are those of the bars
    Bool(kService, "Meteo_Averange_CheckBox", true, QMX_FIELD(MeteoAveraging)),
    Int(kService, "Meteo_Averange", 40, 0, 50, QMX_FIELD(MeteoAveragingPosition), A::ScrollBarMeteo),
    Int(kService, "Motion_Detection", 40, 10, 200, QMX_FIELD(MotionDetection), A::ScrollBarMotion),
    Int(kService, "XY_Averange", 16, 1, 256, QMX_FIELD(XYAveraging), A::ScrollBarXY),
    Bool(kService, "Distance_Filter", true, QMX_FIELD(DistanceFilter)),
    Bool(kService, "Velocity_Filter", false, QMX_FIELD(VelocityFilter)),
    Bool(kService, "Signal_Level_Ignore", false, QMX_FIELD(SignalLevelIgnore)),
    Bool(kService, "Overspeed_Flag_Ignore", false, QMX_FIELD(OverspeedFlagIgnore)),
    Bool(kService, "AutoStart", false, kNoField, A::AutoStart),
    Bool(kService, "FiltrWyslane", true, QMX_FIELD(FiltrWyslane)),
    Bool(kService, "FiltrOdebrane", true, QMX_FIELD(FiltrOdebrane)),
    Bool(kService, "FiltrADC", true, QMX_FIELD(FiltrADC)),
    Bool(kService, "FiltrDSP", true, QMX_FIELD(FiltrDSP)),
    Bool(kService, "FiltrSYS", true, QMX_FIELD(FiltrSYS)),
    Bool(kService, "FiltrCRC", false, QMX_FIELD(FiltrCRC)),
    Bool(kService, "FiltrDane", false, QMX_FIELD(FiltrDane)),
    Bool(kService, "FiltrPowitanie", false, QMX_FIELD(FiltrPowitanie)),
    Str(kService, "Lock_Password", kDefaultLockPasswordHash, QMX_FIELD(LockPassword), A::StoredHash),
    Str(kService, "Service_Code", kDefaultServiceCodeHash, QMX_FIELD(ServiceCode), A::StoredHash),
});

#undef QMX_FIELD

}  // namespace

// The span refers to the static table itself, so it stays valid for the whole run, needs no copy,
// and gives the rows in file order.
std::span<const TSettingKey> SettingsKeys() { return kKeys; }

// Searches the table from the top and needs both names to match without regard to case. The
// section counts too, so equal key names in two sections would remain separate settings.
const TSettingKey* FindSettingKey(std::string_view section, std::string_view key) {
    // The loop variable must be a reference: the address returned is that of the table's own row,
    // whereas a copy would be gone on return.
    for (const TSettingKey& k : kKeys)
        if (SameText(k.Section, section) && SameText(k.Key, key)) return &k;
    // An unknown name is a normal result, not an error, so the caller must test for null before
    // using the row.
    return nullptr;
}

}  // namespace qmx
