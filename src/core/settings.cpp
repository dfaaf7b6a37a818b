/*
 * Moves the operator's choices between the settings file and the model by walking the table that
 * SettingsKeys returns. On loading, LoadKey turns the stored text of an entry into a field value,
 * then runs the entry's action, which may set further fields or call a window hook. On saving,
 * StoredText makes the text from the same entry. Table order matters, because some actions use
 * values that earlier keys have stored. A failing key or hook makes the result false but does not
 * stop the later steps, and lastFileProblem_ keeps the first file problem noted for the operator.
 */
#include "core/settings.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "platform/rtl/files.h"
#include "platform/components/inifiles.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {

// The first n characters (code points) of a UTF-8 text.
std::string CutToCharacters(const std::string& s, size_t n) {
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so only other bytes start a character.
        // The cut is made at the start of character n + 1, which never splits a sequence: with n =
        // 1, the bytes C3 A9 61 are cut before 61 and both bytes of the first character stay.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == n) return s.substr(0, i);
            ++chars;
        }
    }
    return s;
}

// value × scale to the nearest integer, ties to even, kept inside the 64-bit range.
int64_t ScaledToStored(double value, double scale, int64_t fallback) {
    const double x = value * scale;
    // NaN and infinity have no integer form, so the fallback is stored; StoredText passes the
    // key's default here.
    if (!std::isfinite(x)) return fallback;
    // The largest int64_t is about 9.22e18, so this limit leaves room for the conversion to stay
    // in range.
    constexpr double kLimit = 9.0e18;
    return Round(std::clamp(x, -kLimit, kLimit));
}

// Gives null when the variant holds a pointer of another type or monostate. Callers test the
// result, so a key without a field of its own passes through the value steps with nothing stored.
template <typename T>
T* FieldAs(const TSettingField& f) {
    const auto p = std::get_if<T*>(&f);
    return p ? *p : nullptr;
}

}  // namespace

// The default goes through the same limits as a stored value, so a default outside min..max comes
// back clamped too.
int64_t ReadClampedInteger(const TIniFile& ini, std::string_view section, std::string_view key, int64_t def,
                           int64_t min, int64_t max) {
    const int64_t v = ini.ReadInteger(section, key, def);
    if (v < min) return min;
    if (v > max) return max;
    return v;
}

// Works in the stored integer form throughout: a default of 10.4 is read as 10, and the caller
// divides the result by the key's scale.
double ReadClampedFloat(const TIniFile& ini, std::string_view section, std::string_view key, double def, double min,
                        double max) {
    const double v = static_cast<double>(ini.ReadInteger(section, key, Round(def)));
    if (v < min) return min;
    if (v > max) return max;
    return v;
}

// The casts select the defaulted comparison of the base; comparing the whole objects here would
// call this operator again without end. Fields added to TSettingsData are compared without further
// work, but a new unit choice has to be added to this list by hand.
bool TSettingsValues::operator==(const TSettingsValues& o) const {
    const TUnitSettings& a = Units;
    const TUnitSettings& b = o.Units;
    return static_cast<const TSettingsData&>(*this) == static_cast<const TSettingsData&>(o) &&
        a.DistanceUnit == b.DistanceUnit && a.VelocityUnit == b.VelocityUnit && a.AngleUnit == b.AngleUnit &&
        a.WollastonUnit == b.WollastonUnit && a.ExtendedPrecision == b.ExtendedPrecision &&
        a.OpticsResolution == b.OpticsResolution && a.OpticsType == b.OpticsType;
}

std::string SettingsFileName(const TProgramPaths& paths) { return paths.WritablePath(paths.ExeBaseName() + ".ini"); }

std::string TargetPointsFileName(const TProgramPaths& paths) { return paths.WritablePath("defp.txt"); }

namespace {

std::string ReadFileName(const TProgramPaths& paths, const std::string& name) {
    const std::string written = paths.WritablePath(name);
    // A file the program has written wins over a prepared one. When both folders are the same
    // there is no second place to look, and when neither file exists the written name is returned,
    // so that loading meets a missing file and takes the defaults.
    if (FileExists(written) || paths.WritableFolder() == paths.ProgramFolder()) return written;
    const std::string prepared = paths.DataPath(name);
    return FileExists(prepared) ? prepared : written;
}

// Why a settings file that is there cannot be read; empty when it can (or
// is not there: a fresh start reads the defaults without a word).
std::string UnreadableReason(const std::string& fileName) {
    // The error_code form reports a failed lookup without throwing, which matters because
    // LoadSettings calls this outside its try blocks.
    std::error_code ec;
    const auto status = std::filesystem::status(fileName, ec);
    if (ec || !std::filesystem::exists(status)) return {};
    // On some systems a directory can be opened like a file and fails only on reading, so it is
    // recognised before the open is tried.
    if (std::filesystem::is_directory(status)) return std::strerror(EISDIR);
    std::ifstream in(fileName, std::ios::binary);
    // A stream need not set errno when opening fails; EACCES then stands in, so that the reason is
    // never empty and the failure is not taken for success.
    if (!in) return std::strerror(errno ? errno : EACCES);
    return {};
}

// Lines of an INI text that are neither blank, a comment, a section nor a
// key: left out by the reader, so settings they held fall back to defaults.
int DamagedLines(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    int damaged = 0;
    std::string line;
    while (std::getline(in, line)) {
        // The file is read as binary, so a CRLF line still ends in \r, which must count as blank.
        // The three bytes EF BB BF are a UTF-8 byte order mark; skipping them keeps a first line
        // such as "[Options]" from being counted as damaged.
        const size_t b = line.find_first_not_of(" \t\r\xEF\xBB\xBF");
        if (b == std::string::npos) continue;
        const char c = line[b];
        // An equals sign anywhere after the indent makes the line a key: "Material=3" passes,
        // "Material 3" is counted.
        if (c == ';' || c == '#' || c == '[' || line.find('=', b) != std::string::npos) continue;
        ++damaged;
    }
    return damaged;
}

}  // namespace

std::string SettingsReadFileName(const TProgramPaths& paths) {
    return ReadFileName(paths, paths.ExeBaseName() + ".ini");
}

std::string TargetPointsReadFileName(const TProgramPaths& paths) { return ReadFileName(paths, "defp.txt"); }

// Folds the three acceptance flags into the one number that is stored. Automatic outranks timed,
// and with neither set the result is 2, whatever ReczneZaliczenie holds.
int32_t TSettingsModel::PointCaptureIndex() const {
    if (AutomatyczneZaliczenie) return static_cast<int32_t>(TPointCapture::Automatic);
    if (CzasoweZaliczenie) return static_cast<int32_t>(TPointCapture::Timed);
    return static_cast<int32_t>(TPointCapture::Manual);
}

std::string TSettingsModel::StoredText(const TSettingKey& key) const {
    // The table's accessors only take addresses; nothing is changed here.
    auto& self = const_cast<TSettingsModel&>(*this);

    auto bluetooth = [&](const std::vector<std::string>& list) -> std::string {
        // Only a Bluetooth link names a device of the lists; a device the
        // search did not list is written empty rather than stopping the save.
        if (LinkKind != 1) return {};
        // The three lists belong together by index, but one may be shorter than the names: a
        // device found at index 1 with a single stored address gives an empty address.
        for (size_t i = 0; i < BluetoothDeviceNames.size(); ++i)
            if (SameText(BluetoothDeviceNames[i], DeviceName)) return i < list.size() ? list[i] : std::string();
        return {};
    };

    // These keys are not written from their table field but from other state, so they must return
    // before the field is looked up. AutoStart, for instance, is written from MonitorAutoStart and
    // not from MonitorRunning, which loading sets.
    switch (key.Action) {
        case TSettingAction::ConnectionType: return IntToStr(LinkKind);
        case TSettingAction::BluetoothAddress: return bluetooth(BluetoothDeviceAddresses);
        case TSettingAction::BluetoothStack: return bluetooth(BluetoothStackNames);
        case TSettingAction::BluetoothName: return bluetooth(BluetoothDeviceNames);
        case TSettingAction::PointCapture: return IntToStr(PointCaptureIndex());
        case TSettingAction::AutoStart: return MonitorAutoStart ? "1" : "0";
        default: break;
    }

    const TSettingField field = key.Field(self);
    switch (key.Kind) {
        case TSettingKind::Integer:
            if (auto p = FieldAs<int32_t>(field)) return IntToStr(*p);
            break;
        case TSettingKind::PlainInteger:
            if (auto p = FieldAs<int32_t>(field)) return IntToStr(*p);
            // A double under an unclamped key is stored as a whole number, so 2.5 becomes 2 by the
            // ties-to-even rule.
            if (auto p = FieldAs<double>(field)) return IntToStr(ScaledToStored(*p, 1.0, key.Default));
            break;
        // Min and Max are not applied when writing; LoadKey clamps on the next read.
        case TSettingKind::Scaled:
            if (auto p = FieldAs<double>(field)) return IntToStr(ScaledToStored(*p, key.Scale, key.Default));
            break;
        case TSettingKind::Boolean:
            if (auto p = FieldAs<bool>(field)) return *p ? "1" : "0";
            break;
        case TSettingKind::String:
            if (auto p = FieldAs<std::string>(field)) return *p;
            break;
    }
    return {};
}

// Copies the flags as they stand at this moment into both configurations. The keys of these flags
// therefore have to come before the TargetPointsAutomatic key in the table; one read later would
// not reach the configurations.
void TSettingsModel::AfterTargetPointsAutomatic() {
    for (TPozycjonowanieKonfiguracja* c : {&LinearPositioningConfig, &RotaryPositioningConfig}) {
        c->KasujNajazd = KasujNajazd;
        c->KorekcjaWartosci = KorekcjaWartosci;
        c->StopPoCyklu = StopCykl;
        c->AutomatycznaZmianaZnaku = AutomatycznaZmianaZnaku;
        if (AutomatyczneZaliczenie) c->Zaliczanie = 1;
        else if (ReczneZaliczenie) c->Zaliczanie = 0;  // the timed choice leaves it as it was
        c->Punkty = PunktyAutomatycznie ? 0 : 1;
    }
}

// Works in two steps: the value is read and put in its field, then the action runs. Hooks thus
// find the new value already in the model, and i, b and s stay available to the actions that need
// the value as read.
void TSettingsModel::LoadKey(TIniFile& ini, const TSettingKey& key) {
    if (key.Action == TSettingAction::WriteOnly) return;

    // Read and clamp the stored form.
    int64_t i = 0;
    double d = 0;
    bool b = false;
    std::string s;
    const TSettingField field = key.Field(*this);
    switch (key.Kind) {
        case TSettingKind::Integer:
            i = ReadClampedInteger(ini, key.Section, key.Key, key.Default, key.Min, key.Max);
            // The cast relies on the table's Min and Max lying within the int32_t range.
            if (auto p = FieldAs<int32_t>(field)) *p = static_cast<int32_t>(i);
            break;
        case TSettingKind::PlainInteger:
            i = ini.ReadInteger(key.Section, key.Key, key.Default);
            // There are no table limits here, so the value is held to the int32_t range instead of
            // wrapping: 3000000000 becomes 2147483647.
            if (auto p = FieldAs<int32_t>(field))
                *p = static_cast<int32_t>(std::clamp<int64_t>(i, INT32_MIN, INT32_MAX));
            if (auto p = FieldAs<double>(field)) *p = static_cast<double>(i);
            break;
        case TSettingKind::Scaled: {
            // Default, Min and Max are in stored units, and the division by Scale comes after the
            // clamp: with a scale of 1000, a stored 20 gives 0.02. For the user material the
            // coefficient now in the model is first converted to stored units to serve as the
            // default.
            int64_t def = key.Default;
            if (key.Action == TSettingAction::MaterialUser)
                def = ScaledToStored(MaterialUserCoefficient, key.Scale, key.Default);
            d = ReadClampedFloat(ini, key.Section, key.Key, static_cast<double>(def), static_cast<double>(key.Min),
                                 static_cast<double>(key.Max)) /
                key.Scale;
            if (auto p = FieldAs<double>(field)) *p = d;
            break;
        }
        case TSettingKind::Boolean:
            b = ini.ReadBool(key.Section, key.Key, key.Default != 0);
            if (auto p = FieldAs<bool>(field)) *p = b;
            break;
        case TSettingKind::String:
            s = ini.ReadString(key.Section, key.Key, key.DefaultText);
            if (auto p = FieldAs<std::string>(field)) *p = s;
            break;
    }

    // Its effects, in the order the keys are read.
    switch (key.Action) {
        case TSettingAction::ConnectionType:
            // The hook gets the saved choice, ChosenLinkKind, whereas saving writes LinkKind, the
            // link in use.
            if (OnConnectionTypeLoaded) OnConnectionTypeLoaded(ChosenLinkKind);
            break;
        // Each of the three Bluetooth keys replaces its list with a single entry, so the saved
        // device sits at index 0 in all of them. The name key has to be read last: its search may
        // append to the lists, and a later assignment would throw the found devices away.
        case TSettingAction::BluetoothAddress: BluetoothDeviceAddresses = {s}; break;
        case TSettingAction::BluetoothStack: BluetoothStackNames = {s}; break;
        case TSettingAction::BluetoothName:
            BluetoothDeviceNames = {s};
            if (OnSearchDevices) OnSearchDevices();
            break;
        case TSettingAction::MeasurementAxis: ThirdAxisMeasured = MeasurementAxis == 2; break;
        case TSettingAction::HumidityCheckBox:
            if (OnHumidityCheckBoxClick) OnHumidityCheckBoxClick();
            break;
        case TSettingAction::PressureCheckBox:
            if (OnPressureCheckBoxClick) OnPressureCheckBoxClick();
            break;
        case TSettingAction::AirTemperatureCheckBox:
            if (OnAirTemperatureCheckBoxClick) OnAirTemperatureCheckBoxClick();
            break;
        case TSettingAction::MaterialTemperatureCheckBox:
            if (OnMaterialTemperatureCheckBoxClick) OnMaterialTemperatureCheckBoxClick();
            break;
        case TSettingAction::MaterialUser:
            if (OnMaterialChanged) OnMaterialChanged();
            break;
        case TSettingAction::HeaderText:
            // The full text was stored in the first step; the field is now shortened in place.
            if (auto p = FieldAs<std::string>(field)) *p = CutToCharacters(*p, TNaglowekPliku::kTextMax);
            break;
        case TSettingAction::PositioningNorm:
            if (OnNormSelected) OnNormSelected(PositioningNorm);
            break;
        case TSettingAction::AlfaCoeff:
            // Scaling and rounding gives whole numbers to switch on in place of inexact doubles:
            // 0.02 gives 20 and choice 2, while the initial 0.01 gives 10 and matches no case.
            switch (Round(FilterCoeff * 1000)) {
                case 2: AveragingChoice = 3; break;
                case 20: AveragingChoice = 2; break;
                case 200: AveragingChoice = 1; break;
                case 1000: AveragingChoice = 0; break;
                default: break;  // not one of the choices: left as it was
            }
            break;
        case TSettingAction::PointCapture:
            // At most one flag ends up set. A number matching none of the three would clear them
            // all, and PointCaptureIndex would then report manual.
            AutomatyczneZaliczenie = i == static_cast<int64_t>(TPointCapture::Automatic);
            CzasoweZaliczenie = i == static_cast<int64_t>(TPointCapture::Timed);
            ReczneZaliczenie = i == static_cast<int64_t>(TPointCapture::Manual);
            break;
        case TSettingAction::TargetPointsAutomatic: AfterTargetPointsAutomatic(); break;
        case TSettingAction::ScrollBarMeteo:
            if (OnScrollBarChanged) OnScrollBarChanged(TServiceScrollBar::MeteoAveraging, MeteoAveragingPosition);
            break;
        case TSettingAction::ScrollBarMotion:
            if (OnScrollBarChanged) OnScrollBarChanged(TServiceScrollBar::MotionDetection, MotionDetection);
            break;
        case TSettingAction::ScrollBarXY:
            if (OnScrollBarChanged) OnScrollBarChanged(TServiceScrollBar::XYAveraging, XYAveraging);
            break;
        case TSettingAction::AutoStart:
            if (b) {
                MonitorRunning = true;
                // Written back before the monitor starts, so that the auto start
                // acts for this start only even if the program is then killed.
                try {
                    ini.WriteBool(key.Section, key.Key, false);
                } catch (...) {
                    // a read-only settings file: the monitor still starts
                }
                if (OnMonitorAutoStarted) OnMonitorAutoStarted();
            }
            break;
        case TSettingAction::StoredHash:
            // Checked at every key of the code on the window thread: only the
            // count the program writes is taken, so a doctored one cannot make
            // each key wait.
            if (const std::optional<uint32_t> n = StoredHashIterations(s); n && *n != kLockPasswordIterations) {
                if (auto p = FieldAs<std::string>(field)) *p = std::string(key.DefaultText);
                if (OnLog)
                    OnLog(std::string(key.Key) + " names " + std::to_string(*n) +
                          " hash iterations, the program writes " + std::to_string(kLockPasswordIterations) +
                          ": the default is used");
            }
            break;
        case TSettingAction::None:
        case TSettingAction::WriteOnly: break;
    }
}

bool TSettingsModel::LoadSettings(const std::string& settingsFile, const std::string& targetPointsFile) {
    bool ok = true;
    lastFileProblem_ = {};
    if (std::string why = UnreadableReason(settingsFile); !why.empty()) {
        lastFileProblem_ = {settingsFile, std::move(why), 0};
        ok = false;
    } else if (const int damaged = DamagedLines(settingsFile); damaged > 0) {
        // Damaged lines are reported without turning the result false, as the rest of the file is
        // still used: three such lines give an empty reason and a count of 3.
        lastFileProblem_ = {settingsFile, {}, damaged};
    }
    std::unique_ptr<TIniFile> ini;
    try {
        ini = std::make_unique<TIniFile>(settingsFile);
        // Every key is read at once: the file as read now is the one source,
        // not looked at again on the disk for each key.
        ini->ReadAsLoaded = true;
    } catch (const std::exception& e) {
        // A problem already noted is kept, so the reason found before the open is not overwritten
        // by the exception's text.
        if (lastFileProblem_.Empty()) lastFileProblem_ = {settingsFile, e.what(), 0};
        ok = false;
    }

    for (const TSettingKey& key : SettingsKeys()) {
        // Without a reader no key is visited: the fields keep their present values and no key's
        // hook runs.
        if (!ini) break;
        // A key that fails keeps what it has; the keys after it are still read.
        try {
            LoadKey(*ini, key);
        } catch (const std::exception&) {
            // If a hook threw, the key's new value is already in its field; if the read itself
            // threw, the old one remains.
            ok = false;
        }
    }

    // The positioning page puts the linear configuration in force on entry:
    // it holds the method the file names.
    LinearPositioningConfig.MetodaPomiaru = PositioningMethod;

    // Runs after the key loop, when the unit choices have their final values, and also when the
    // settings file could not be opened.
    try {
        if (OnApplyUnits) OnApplyUnits();
    } catch (const std::exception&) {
        ok = false;
    }

    // The list file is wanted only when the points do not come from the automatic series. If
    // loading it fails, the list is emptied and the automatic series is chosen instead.
    if (!PunktyAutomatycznie && OnLoadTargetPoints) {
        try {
            OnLoadTargetPoints(targetPointsFile);
        } catch (const std::exception& e) {
            if (lastFileProblem_.Empty()) lastFileProblem_ = {targetPointsFile, e.what(), 0};
            ok = false;
            // Has its own try so that a failing clear cannot prevent the change to automatic
            // points below.
            try {
                if (OnClearTargetPoints) OnClearTargetPoints();
            } catch (const std::exception&) {}
            PunktyAutomatycznie = true;
        }
    }
    return ok;
}

bool TSettingsModel::LoadSettings(const TProgramPaths& paths) {
    return LoadSettings(SettingsReadFileName(paths), TargetPointsReadFileName(paths));
}

bool TSettingsModel::SaveSettings(const std::string& settingsFile, const std::string& targetPointsFile) const {
    bool ok = true;
    lastFileProblem_ = {};
    // Records the first failure only: if a key and the target points both fail, the settings file
    // is the one named.
    const auto failed = [&](const std::string& file, const std::exception& e) {
        if (lastFileProblem_.Empty()) lastFileProblem_ = {file, e.what(), 0};
        ok = false;
    };
    try {
        TIniFile ini(settingsFile);
        // Leaves the writing to the one UpdateFile call after the loop, instead of touching the
        // file for each key.
        ini.AutoFlush = false;
        for (const TSettingKey& key : SettingsKeys()) {
            // With no link in use the saved link keeps its value.
            if (key.Action == TSettingAction::ConnectionType && LinkKind == 3) continue;
            // A key that cannot be written keeps its old value; the keys
            // after it are still written.
            try {
                // The text is made inside the try as well, so a failure in StoredText also costs
                // only this key.
                ini.WriteString(key.Section, key.WriteKey, StoredText(key));
            } catch (const std::exception& e) {
                failed(settingsFile, e);
            }
        }
        ini.UpdateFile();
    } catch (const std::exception& e) {
        failed(settingsFile, e);
    }

    // Kept apart from the settings block, so the target points are still saved when the settings
    // file cannot be written.
    try {
        if (OnSaveTargetPoints) OnSaveTargetPoints(targetPointsFile);
    } catch (const std::exception& e) {
        failed(targetPointsFile, e);
    }
    return ok;
}

// Saves to the writable folder even if loading took a prepared file. Once written, that copy is
// the one SettingsReadFileName picks.
bool TSettingsModel::SaveSettings(const TProgramPaths& paths) const {
    return SaveSettings(SettingsFileName(paths), TargetPointsFileName(paths));
}

}  // namespace qmx
