// Settings file: key table, clamps and scales, load/save effects, and the
// file as an independent INI reader (configparser) sees it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/service_lock.h"
#include "core/settings.h"
#include "platform/rtl/files.h"
#include "platform/components/inifiles.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "settings_test_util.h"

namespace qmx {
namespace {

using test::OracleDump;
using test::RunSettingsOracle;

class SettingsFile : public ::testing::Test {
protected:
    TTempFolder dir;
    std::string ini = dir.Path() + "qmx.ini";
    std::string points = dir.Path() + "defp.txt";

    void Write(const std::string& text) { WriteFileBytesAtomic(ini, text); }

    TSettingsModel Load(const std::string& text) {
        Write(text);
        TSettingsModel m;
        EXPECT_TRUE(m.LoadSettings(ini, points));
        return m;
    }

    // The values configparser reads, by section and key (exact spelling).
    std::map<std::pair<std::string, std::string>, std::string> Dump() {
        std::map<std::pair<std::string, std::string>, std::string> out;
        for (const auto& [s, k, v] : OracleDump(ini)) out.emplace(std::pair(s, k), v);
        return out;
    }
    std::string Stored(const std::string& section, const std::string& key) {
        const auto d = Dump();
        const auto it = d.find({section, key});
        return it == d.end() ? "<none>" : it->second;
    }
};

// A model loaded from no file, with the device lists the reading creates.
TSettingsModel LoadedDefaults() {
    TSettingsModel m;
    m.BluetoothDeviceAddresses = {""};
    m.BluetoothStackNames = {"Microsoft"};
    m.BluetoothDeviceNames = {"QMX50"};
    return m;
}

// ---- the whole table against the independent reader ------------------------------

// For each case the oracle writes an input file (configparser's "key = value"
// lines, CRLF, keys in other letter cases), the model reads it and writes it
// back, and the oracle checks every key against its own transcription of the
// table: defaults, clamps at both ends, non-numeric text, long header texts,
// and values inside the range.
TEST_F(SettingsFile, EveryKeyReadsClampsAndWritesAsTheIndependentTableSays) {
    for (const std::string c : {"defaults", "low", "high", "bad", "valid"}) {
        SCOPED_TRACE(c);
        DeleteFile(ini);
        if (c != "defaults") {
            const auto made = RunSettingsOracle({"make", c, ini});
            ASSERT_EQ(made.ExitCode, 0) << made.Out;
        }
        TSettingsModel m;
        m.LoadSettings(ini, points);
        ASSERT_TRUE(m.SaveSettings(ini, points));
        const auto checked = RunSettingsOracle({"check", c, ini});
        EXPECT_EQ(checked.ExitCode, 0);
        EXPECT_EQ(checked.Out.rfind("OK ", 0), 0u) << checked.Out;
    }
}

// ---- clamping, scales and effects of single keys ------------------------------------

struct TReadCase {
    const char* Name;
    const char* Options;  // lines of section "Options"
    std::function<void(const TSettingsModel&)> Check;
};

TEST_F(SettingsFile, SingleKeysReadAsDescribed) {
    const std::vector<TReadCase> cases = {
        {"pressure above range", "Pressure=12000", [](const auto& m) { EXPECT_DOUBLE_EQ(m.ManualPressure, 1100.0); }},
        {"pressure not a number", "Pressure=1013,5", [](const auto& m) { EXPECT_DOUBLE_EQ(m.ManualPressure, 1013.2); }},
        {"pressure below range", "Pressure=-3", [](const auto& m) { EXPECT_DOUBLE_EQ(m.ManualPressure, 800.0); }},
        {"display height", "Display_Height=100", [](const auto& m) { EXPECT_EQ(m.WindowHeight, 480); }},
        {"temperature scale", "Temperature_Ref=2150",
         [](const auto& m) { EXPECT_DOUBLE_EQ(m.ReferenceTemperature, 21.5); }},
        {"negative scaled value", "Ethalon_Error=-1500",
         [](const auto& m) { EXPECT_DOUBLE_EQ(m.EthalonError, -120.0); }},
        {"Wollaston read in any case", "wollaston_COEFF=4550",
         [](const auto& m) { EXPECT_DOUBLE_EQ(m.WollastonCoeff, 45.5); }},
        {"user coefficient", "Material_Expansion_Coefficient_User=245",
         [](const auto& m) { EXPECT_DOUBLE_EQ(m.MaterialUserCoefficient, 24.5e-6); }},
        {"Boolean any non-zero", "Show_FFT_Time=2", [](const auto& m) { EXPECT_TRUE(m.FFTCzas); }},
        {"Boolean text is not a number", "Show_Error_Table=false",
         [](const auto& m) { EXPECT_TRUE(m.TabelaOdchylek); }},
        {"empty stack is not the default",
         "BT_Connection=", [](const auto& m) { EXPECT_EQ(m.BluetoothStackNames, std::vector<std::string>{""}); }},
        {"third axis", "Measurement_Axis=2", [](const auto& m) { EXPECT_TRUE(m.ThirdAxisMeasured); }},
        {"first axis", "Measurement_Axis=1", [](const auto& m) { EXPECT_FALSE(m.ThirdAxisMeasured); }},
        {"timed acceptance", "Point_Capture=1",
         [](const auto& m) {
             EXPECT_FALSE(m.AutomatyczneZaliczenie);
             EXPECT_TRUE(m.CzasoweZaliczenie);
             EXPECT_FALSE(m.ReczneZaliczenie);
         }},
        {"units into the units record", "Distance_Unit=3\nExtended precision=1\nWollaston_Unit=9",
         [](const auto& m) {
             EXPECT_EQ(m.Units.DistanceUnit, 3);
             EXPECT_TRUE(m.Units.ExtendedPrecision);
             EXPECT_EQ(m.Units.WollastonUnit, 7);
         }},
        {"header texts", "Operator_name=  Jan Kowalski  \nFirm_name=\"ACME\"",
         [](const auto& m) {
             EXPECT_EQ(m.CurrentHeader.Operator, "Jan Kowalski");
             EXPECT_EQ(m.CurrentHeader.Firma, "ACME");
         }},
    };
    for (const TReadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Check(Load(std::string("[Options]\n") + c.Options + "\n"));
    }
}

// The service access code is kept as stored: missing gives the default
// hash, any text (a malformed one too) is written back unchanged.
TEST_F(SettingsFile, ServiceCodeIsWrittenBackAsItWasRead) {
    for (const std::string stored :
         {std::string(), std::string("not-a-hash$1"), HashLockPassword("11223344", std::vector<uint8_t>(16, 7))}) {
        SCOPED_TRACE(stored);
        TSettingsModel m = Load(stored.empty() ? "[Options]\n" : "[Service Parameter]\nService_Code=" + stored + "\n");
        const std::string expected = stored.empty() ? std::string(kDefaultServiceCodeHash) : stored;
        EXPECT_EQ(m.ServiceCode, expected);
        ASSERT_TRUE(m.SaveSettings(ini, points));
        EXPECT_EQ(Stored("Service Parameter", "Service_Code"), expected);
    }
}

// Each key of the service code runs the stored hash on the window thread: a
// hash naming another iteration count than the program writes is not taken.
// Both hashes then give their default and the log says why; the program's
// own count is kept.
TEST_F(SettingsFile, StoredHashWithAnotherIterationCountGivesTheDefault) {
    const std::string salt(32, 'a'), key(64, 'b');
    auto stored = [&](uint32_t n) { return "pbkdf2-sha256$" + std::to_string(n) + "$" + salt + "$" + key; };
    struct TCase {
        uint32_t Iterations;
        bool Taken;
    };
    for (const TCase c :
         {TCase{10'000'000, false}, TCase{kLockPasswordIterations + 1, false},
          TCase{kLockPasswordIterations - 1, false}, TCase{1, false}, TCase{kLockPasswordIterations, true}}) {
        SCOPED_TRACE(c.Iterations);
        Write("[Service Parameter]\nLock_Password=" + stored(c.Iterations) + "\nService_Code=" + stored(c.Iterations) +
              "\n");
        TSettingsModel m;
        std::vector<std::string> log;
        m.OnLog = [&](const std::string& line) { log.push_back(line); };
        ASSERT_TRUE(m.LoadSettings(ini, points));
        EXPECT_EQ(m.LockPassword, c.Taken ? stored(c.Iterations) : std::string(kDefaultLockPasswordHash));
        EXPECT_EQ(m.ServiceCode, c.Taken ? stored(c.Iterations) : std::string(kDefaultServiceCodeHash));
        if (c.Taken) {
            EXPECT_TRUE(log.empty());
        } else {
            ASSERT_EQ(log.size(), 2u);
            EXPECT_NE(log[0].find("Lock_Password"), std::string::npos) << log[0];
            EXPECT_NE(log[1].find("Service_Code"), std::string::npos) << log[1];
            EXPECT_NE(log[1].find(std::to_string(c.Iterations)), std::string::npos) << log[1];
        }
    }
}

// The readout's averaging choice follows k·1000 = 2, 20, 200, 1000; any other
// coefficient leaves the choice as it was.
TEST_F(SettingsFile, SmoothingCoefficientSetsTheAveragingChoice) {
    struct Case {
        const char* Stored;
        double K;
        int Choice;
    };
    for (const Case& c : {Case{"200", 0.02, 2}, Case{"150", 0.015, 5}, Case{"20", 0.002, 3}, Case{"2000", 0.2, 1},
                          Case{"10000", 1.0, 0}, Case{"20000", 1.0, 0}, Case{"x", 0.01, 5}}) {
        SCOPED_TRACE(c.Stored);
        Write(std::string("[Options]\nAlfa_coeff=") + c.Stored + "\n");
        TSettingsModel m;
        m.AveragingChoice = 5;  // whatever the readout had
        m.LoadSettings(ini, points);
        EXPECT_DOUBLE_EQ(m.FilterCoeff, c.K);
        EXPECT_EQ(m.AveragingChoice, c.Choice);
    }
}

// After "Target_Points_Automatic" both configurations take over the menu
// state; the timed acceptance leaves their acceptance field as it was.
TEST_F(SettingsFile, PositioningConfigurationsFollowTheMenuItems) {
    struct Case {
        int Capture;
        int Before;
        int After;
    };
    for (const Case& c : {Case{0, 0, 1}, Case{1, 0, 0}, Case{1, 1, 1}, Case{2, 1, 0}}) {
        SCOPED_TRACE(c.Capture * 10 + c.Before);
        Write(
            "[Options]\nStop_Every_Cycle=1\nTarget_Position_Correction=1\nAuto_Sign=0\n"
            "Delete_Foray=1\nTarget_Points_Automatic=0\nPoint_Capture=" +
            std::to_string(c.Capture) + "\n");
        TSettingsModel m;
        m.LinearPositioningConfig.Zaliczanie = c.Before;
        m.RotaryPositioningConfig.Zaliczanie = c.Before;
        m.LoadSettings(ini, points);
        for (const auto* cfg : {&m.LinearPositioningConfig, &m.RotaryPositioningConfig}) {
            EXPECT_EQ(cfg->Zaliczanie, c.After);
            EXPECT_TRUE(cfg->StopPoCyklu);
            EXPECT_TRUE(cfg->KorekcjaWartosci);
            EXPECT_FALSE(cfg->AutomatycznaZmianaZnaku);
            EXPECT_TRUE(cfg->KasujNajazd);
            EXPECT_EQ(cfg->Punkty, 1);
        }
        EXPECT_EQ(m.PointCaptureIndex(), c.Capture);
    }
}

// ---- missing file, hooks ---------------------------------------------------------------

// The initial values of the model are the table's defaults, so a missing file
// and a program that never read one agree; the hooks run in the file's order.
TEST_F(SettingsFile, MissingFileGivesTheDefaultsAndRunsTheHooksInOrder) {
    TSettingsModel m;
    std::vector<std::string> calls;
    m.OnConnectionTypeLoaded = [&](int32_t k) { calls.push_back("connection " + std::to_string(k)); };
    m.OnSearchDevices = [&] {
        calls.push_back("search " + m.BluetoothDeviceNames.at(0) + "/" + m.BluetoothStackNames.at(0));
    };
    m.OnHumidityCheckBoxClick = [&] { calls.push_back("humidity"); };
    m.OnPressureCheckBoxClick = [&] { calls.push_back("pressure"); };
    m.OnAirTemperatureCheckBoxClick = [&] { calls.push_back("air"); };
    m.OnMaterialTemperatureCheckBoxClick = [&] { calls.push_back("material temperature"); };
    m.OnMaterialChanged = [&] { calls.push_back("material " + std::to_string(m.Material)); };
    m.OnNormSelected = [&](int32_t n) { calls.push_back("norm " + std::to_string(n)); };
    m.OnScrollBarChanged = [&](TServiceScrollBar b, int32_t p) {
        calls.push_back("bar " + std::to_string(static_cast<int>(b)) + " " + std::to_string(p));
    };
    m.OnMonitorAutoStarted = [&] { calls.push_back("monitor"); };
    m.OnApplyUnits = [&] { calls.push_back("units"); };
    m.OnLoadTargetPoints = [&](const std::string&) { calls.push_back("points"); };

    EXPECT_TRUE(m.LoadSettings(ini, points));
    const std::vector<std::string> expected = {"connection 0", "search QMX50/Microsoft",
                                               "humidity",     "pressure",
                                               "air",          "material temperature",
                                               "material 3",   "norm 0",
                                               "bar 0 40",     "bar 1 40",
                                               "bar 2 16",     "units"};
    EXPECT_EQ(calls, expected);
    EXPECT_FALSE(FileExists(ini));  // reading creates nothing

    TSettingsModel fresh = LoadedDefaults();
    EXPECT_TRUE(static_cast<const TSettingsValues&>(m) == fresh);
    EXPECT_DOUBLE_EQ(m.ManualPressure, 1013.2);
    EXPECT_DOUBLE_EQ(m.MaterialUserCoefficient, 11.7e-6);
    EXPECT_EQ(m.LanguageId, "en");
}

// The user coefficient's default is the coefficient in force, not a constant.
TEST_F(SettingsFile, UserCoefficientDefaultsToTheCurrentCoefficient) {
    Write("[Options]\nMaterial_Expansion_Coefficient=4\n");
    TSettingsModel m;
    m.MaterialUserCoefficient = 22.6e-6;
    m.LoadSettings(ini, points);
    EXPECT_DOUBLE_EQ(m.MaterialUserCoefficient, 22.6e-6);
}

// A failing effect does not stop the reading: the keys after it are in force.
TEST_F(SettingsFile, AFailingHookLeavesTheFollowingKeysRead) {
    Write("[Options]\nHumidity_CheckBox=0\nDisplay_Width=1024\n[Service Parameter]\nXY_Averange=64\n");
    TSettingsModel m;
    m.OnHumidityCheckBoxClick = [] { throw std::runtime_error("control not there"); };
    EXPECT_FALSE(m.LoadSettings(ini, points));
    EXPECT_FALSE(m.HumiditySensor);
    EXPECT_EQ(m.WindowWidth, 1024);
    EXPECT_EQ(m.XYAveraging, 64);
}

// "AutoStart" acts once: the file holds false as soon as it has been read,
// before anything is saved.
TEST_F(SettingsFile, AutoStartActsForOneStartOnly) {
    Write("[Service Parameter]\nAutoStart=1\nFiltrCRC=1\n");
    int started = 0;
    TSettingsModel m;
    m.OnMonitorAutoStarted = [&] { ++started; };
    m.LoadSettings(ini, points);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(m.MonitorRunning);
    EXPECT_FALSE(m.MonitorAutoStart);
    EXPECT_EQ(Stored("Service Parameter", "AutoStart"), "0");
    EXPECT_EQ(Stored("Service Parameter", "FiltrCRC"), "1");

    TSettingsModel next;
    next.OnMonitorAutoStarted = [&] { ++started; };
    next.LoadSettings(ini, points);
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(next.MonitorRunning);

    // The choice of this run is what the next start sees.
    next.MonitorAutoStart = true;
    ASSERT_TRUE(next.SaveSettings(ini, points));
    EXPECT_EQ(Stored("Service Parameter", "AutoStart"), "1");
}

// Target points from a list are read from their own file; a failure empties
// the list and switches back to generated points.
TEST_F(SettingsFile, TargetPointListIsReadAndWrittenThroughItsHooks) {
    Write("[Options]\nTarget_Points_Automatic=0\n");
    std::string readFrom;
    TSettingsModel m;
    m.OnLoadTargetPoints = [&](const std::string& f) { readFrom = f; };
    EXPECT_TRUE(m.LoadSettings(ini, points));
    EXPECT_EQ(readFrom, points);
    EXPECT_FALSE(m.PunktyAutomatycznie);

    bool cleared = false;
    TSettingsModel bad;
    bad.OnLoadTargetPoints = [](const std::string&) { throw std::runtime_error("bad list"); };
    bad.OnClearTargetPoints = [&] { cleared = true; };
    EXPECT_FALSE(bad.LoadSettings(ini, points));
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(bad.PunktyAutomatycznie);

    // Generated points: the list file is not read.
    Write("[Options]\nTarget_Points_Automatic=1\n");
    readFrom.clear();
    m.LoadSettings(ini, points);
    EXPECT_EQ(readFrom, "");

    std::string writtenTo;
    m.OnSaveTargetPoints = [&](const std::string& f) { writtenTo = f; };
    ASSERT_TRUE(m.SaveSettings(ini, points));
    EXPECT_EQ(writtenTo, points);
}

// ---- writing -----------------------------------------------------------------------------

// A hand-made file keeps its comments, foreign keys and sections, its key
// order and spellings; only values change and missing keys are added.
TEST_F(SettingsFile, SavingKeepsOrderAndSpellingOfAnExistingFile) {
    Write(
        "; QMX settings\r\n[Files]\r\nFile_Positioning_0=/data/a.dt2\r\n\r\n[Options]\r\n"
        "Show_FFT_Time=1\r\nLANGUAGE = pl\r\nWollaston_Coeff=4000\r\nCustom_Key=keep me\r\n"
        "\r\n[Extra]\r\nx=1\r\n");
    TSettingsModel m;
    ASSERT_TRUE(m.LoadSettings(ini, points));
    m.LanguageId = "de";
    m.WollastonCoeff = 31.25;
    ASSERT_TRUE(m.SaveSettings(ini, points));

    const std::string text = ReadFileBytes(ini);
    EXPECT_EQ(text.rfind("; QMX settings\r\n[Files]\r\n", 0), 0u);
    EXPECT_EQ(text.find("\n[Options]\r\n"), text.find("\n[Options]"));  // CRLF kept

    const auto entries = OracleDump(ini);
    ASSERT_GT(entries.size(), 8u);
    using E = std::tuple<std::string, std::string, std::string>;
    EXPECT_EQ(entries[0], E("Files", "File_Positioning_0", "/data/a.dt2"));
    EXPECT_EQ(entries[1], E("Options", "Show_FFT_Time", "1"));
    EXPECT_EQ(entries[2], E("Options", "LANGUAGE", "de"));
    EXPECT_EQ(entries[3], E("Options", "Wollaston_Coeff", "3125"));
    EXPECT_EQ(entries[4], E("Options", "Custom_Key", "keep me"));
    EXPECT_EQ(entries[5], E("Options", "Device_Name", ""));  // added in table order
    EXPECT_EQ(Stored("Options", "Wollaston_coeff"), "<none>");  // one key, not two
    EXPECT_EQ(Stored("Extra", "x"), "1");

    // Saving again without changes writes the same bytes.
    ASSERT_TRUE(m.SaveSettings(ini, points));
    EXPECT_EQ(ReadFileBytes(ini), text);
}

// A new file uses the written spelling "Wollaston_coeff", which reads back.
TEST_F(SettingsFile, RoundTripKeepsEveryValue) {
    TSettingsModel a;
    a.LinkKind = a.ChosenLinkKind = 2;
    a.WifiDhcp = true;
    a.Units.DistanceUnit = 2;
    a.Units.OpticsType = 1;
    a.LanguageId = "pl";
    a.ManualPressure = 987.6;
    a.ReferenceTemperature = 19.87;
    a.DistanceStartPoint = -12345.678901;
    a.Material = 4;
    a.MaterialUserCoefficient = 0.5e-6;
    a.LinearPositioningConfig.LiczbaCykli = 7;
    a.LinearPositioningConfig.DetekcjaOdstep = 2.5;
    a.LinearPositioningConfig.DetekcjaDrgania = 0.005;
    a.RotaryPositioningConfig.DetekcjaOdstep = 3600;
    a.RotaryPositioningConfig.Pomiar3D = true;
    a.WollastonCoeff = 12.34;
    a.CurrentHeader.Operator = "Łukasz Żółć";
    a.CurrentHeader.Firma = "Firma \"X\" ; 100%";
    a.FilterCoeff = 0.002;
    a.AveragingChoice = 3;
    a.AutomatyczneZaliczenie = false;
    a.ReczneZaliczenie = true;
    a.LinearPositioningConfig.Zaliczanie = a.RotaryPositioningConfig.Zaliczanie = 0;
    a.FFTCzas = true;
    a.ModeFolders[9] = "/home/op/Measurement results/";
    a.XYAveraging = 200;
    a.FiltrSYS = false;
    ASSERT_TRUE(a.SaveSettings(ini, points));
    EXPECT_EQ(Stored("Options", "Wollaston_coeff"), "1234");
    EXPECT_EQ(Stored("Options", "Operator_name"), "Łukasz Żółć");

    TSettingsModel b;
    ASSERT_TRUE(b.LoadSettings(ini, points));
    TSettingsModel expected = a;
    expected.BluetoothDeviceAddresses = {""};
    expected.BluetoothStackNames = {""};  // written empty for a WiFi link
    expected.BluetoothDeviceNames = {""};
    expected.LinkKind = 3;  // the link in use is not a setting
    EXPECT_TRUE(static_cast<const TSettingsValues&>(b) == expected);
}

// The start point covers ±50000 mm in millionths of a millimetre, which does
// not fit 32 bits; files of the 32-bit form read unchanged.
TEST_F(SettingsFile, DistanceStartPointKeepsItsFullRange) {
    struct Case {
        double Mm;
        const char* Stored;
        double Read;
    };
    for (const Case& c : {Case{2147.483647, "2147483647", 2147.483647}, Case{-2147.483648, "-2147483648", -2147.483648},
                          Case{2147.483648, "2147483648", 2147.483648}, Case{-31000.5, "-31000500000", -31000.5},
                          Case{50000, "50000000000", 50000}, Case{60000, "60000000000", 50000}}) {
        SCOPED_TRACE(c.Stored);
        TSettingsModel m;
        m.DistanceStartPoint = c.Mm;
        ASSERT_TRUE(m.SaveSettings(ini, points));
        EXPECT_EQ(Stored("Options", "Distance_Start_Point"), c.Stored);
        TSettingsModel r;
        r.LoadSettings(ini, points);
        EXPECT_DOUBLE_EQ(r.DistanceStartPoint, c.Read);
    }
    // An old file's value (32-bit, the 2147 mm limit of the old form).
    EXPECT_DOUBLE_EQ(Load("[Options]\nDistance_Start_Point=-2147000000\n").DistanceStartPoint, -2147.0);
    EXPECT_DOUBLE_EQ(Load("[Options]\nDistance_Start_Point=1500250\n").DistanceStartPoint, 1.50025);
}

// Scaled values are written rounded to the nearest integer, ties to even.
TEST_F(SettingsFile, ScaledValuesRoundHalfToEven) {
    TSettingsModel m;
    m.ReferenceTemperature = 20.125;  // 2012.5
    m.ManualAirTemperature = 20.375;  // 2037.5
    m.EthalonError = -12.25;  // -122.5
    m.BaseLength = 100.0004999;  // 100000.4999
    ASSERT_TRUE(m.SaveSettings(ini, points));
    auto d = Dump();
    EXPECT_EQ((d[{"Options", "Temperature_Ref"}]), "2012");
    EXPECT_EQ((d[{"Options", "Temperature_Air"}]), "2038");
    EXPECT_EQ((d[{"Options", "Ethalon_Error"}]), "-122");
    EXPECT_EQ((d[{"Options", "Base_Lenght"}]), "100000");
}

// The link keys come from the link in use; a Bluetooth device that is not in
// the device lists is written empty and every later key is still written.
TEST_F(SettingsFile, LinkKeysFollowTheLinkInUse) {
    auto model = [](int link, const std::string& device) {
        TSettingsModel m;
        m.LinkKind = link;
        m.DeviceName = device;
        m.BluetoothDeviceNames = {"QMX50", "QMX50-A", "qmx50-b"};
        m.BluetoothStackNames = {"Microsoft", "Widcomm", "Toshiba"};
        m.BluetoothDeviceAddresses = {"", "COM4", "COM7"};
        m.FiltrPowitanie = true;  // a key written after the link keys
        return m;
    };
    struct Case {
        int Link;
        const char* Device;
        const char* Type;
        const char* Port;
        const char* Stack;
        const char* Name;
    };
    Write("[Options]\nType_Connection=1\n");
    for (const Case& c :
         {Case{1, "QMX50-B", "1", "COM7", "Toshiba", "qmx50-b"}, Case{1, "QMX50-A", "1", "COM4", "Widcomm", "QMX50-A"},
          Case{1, "QMX50-Z", "1", "", "", ""},  // not in the lists
          Case{0, "FT1234", "0", "", "", ""}, Case{3, "", "0", "", "", ""},  // no link: type kept
          Case{2, "WLAN-QMX50-3D", "2", "", "", ""}}) {
        SCOPED_TRACE(c.Device);
        ASSERT_TRUE(model(c.Link, c.Device).SaveSettings(ini, points));
        auto d = Dump();
        EXPECT_EQ((d[{"Options", "Type_Connection"}]), c.Type);
        EXPECT_EQ((d[{"Options", "Device_Name"}]), c.Device);
        EXPECT_EQ((d[{"Options", "COM_Connection"}]), c.Port);
        EXPECT_EQ((d[{"Options", "BT_Connection"}]), c.Stack);
        EXPECT_EQ((d[{"Options", "BT_Name"}]), c.Name);
        EXPECT_EQ((d[{"Service Parameter", "FiltrPowitanie"}]), "1");
    }
    // Saved with USB: the stack reads back empty, not as the default.
    TSettingsModel m;
    m.LoadSettings(ini, points);
    EXPECT_EQ(m.BluetoothStackNames, std::vector<std::string>{""});
    EXPECT_EQ(m.BluetoothDeviceNames, std::vector<std::string>{""});
}

// The saved device search lists start with the saved values, and the search
// hook sees them.
TEST_F(SettingsFile, DeviceSearchStartsFromTheSavedDevice) {
    Write(
        "[Options]\nType_Connection=1\nDevice_Name=QMX50-7\nCOM_Connection=COM9\n"
        "BT_Connection=BlueSoleil\nBT_Name=QMX50-7\n");
    TSettingsModel m;
    int chosen = -1;
    m.OnConnectionTypeLoaded = [&](int32_t k) { chosen = k; };
    m.OnSearchDevices = [&] {
        EXPECT_EQ(m.DeviceName, "QMX50-7");
        m.BluetoothDeviceNames.push_back("QMX50-8");
        m.BluetoothStackNames.push_back("Microsoft");
        m.BluetoothDeviceAddresses.push_back("COM3");
    };
    m.LoadSettings(ini, points);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(m.BluetoothDeviceAddresses, (std::vector<std::string>{"COM9", "COM3"}));
    EXPECT_EQ(m.BluetoothStackNames, (std::vector<std::string>{"BlueSoleil", "Microsoft"}));

    m.LinkKind = 1;
    ASSERT_TRUE(m.SaveSettings(ini, points));
    EXPECT_EQ(Stored("Options", "COM_Connection"), "COM9");
    EXPECT_EQ(Stored("Options", "BT_Connection"), "BlueSoleil");
}

// A file that cannot be written reports false and leaves the old file whole.
TEST_F(SettingsFile, UnwritableFileReportsFailure) {
    TSettingsModel m;
    EXPECT_FALSE(m.SaveSettings(dir.Path() + "no/such/folder/qmx.ini", points));
}

// A settings file there but unreadable (a folder of that name), or holding
// lines that are no key, is named with its reason; a missing one is a fresh
// start and names nothing. A failed write names its file and why.
TEST_F(SettingsFile, FilesNotReadOrWrittenAreNamedWithTheirReason) {
    {
        TSettingsModel m;
        EXPECT_TRUE(m.LoadSettings(ini, points));
        EXPECT_TRUE(m.LastFileProblem().Empty());
    }
    {
        Write("[Options]\nPositioning_Cycles_Number=5\nthis line is damaged\n; a comment\n\n[Directory]\nnothing here\n");
        TSettingsModel m;
        m.LoadSettings(ini, points);
        EXPECT_EQ(m.LastFileProblem().FileName, ini);
        EXPECT_EQ(m.LastFileProblem().DamagedLines, 2);
        EXPECT_TRUE(m.LastFileProblem().Reason.empty());
    }
    {
        const std::string folder = dir.Path() + "folder.ini";
        ForceDirectories(folder);
        TSettingsModel m;
        EXPECT_FALSE(m.LoadSettings(folder, points));
        EXPECT_EQ(m.LastFileProblem().FileName, folder);
        EXPECT_FALSE(m.LastFileProblem().Reason.empty());
        // Writing there fails and says why; a later good write clears it.
        EXPECT_FALSE(m.SaveSettings(folder, points));
        EXPECT_EQ(m.LastFileProblem().FileName, folder);
        EXPECT_FALSE(m.LastFileProblem().Reason.empty());
        EXPECT_TRUE(m.SaveSettings(ini, points));
        EXPECT_TRUE(m.LastFileProblem().Empty());
    }
}

// With a read-only program folder the program writes to the user's folder;
// it reads the user's settings when they are there, else the set-up prepared
// beside the executable.
TEST(SettingsPlaces, ReadFromTheUsersFolderElseBesideTheProgramWrittenWhereTheyCanBe) {
    TTempFolder temp;
    const std::string program = temp.Path() + "opt/";
    const std::string user = temp.Path() + "user/";
    ForceDirectories(program);
    WriteFileBytesAtomic(program + "qmx.ini", "[Options]\nPositioning_Cycles_Number=9\n");
    WriteFileBytesAtomic(program + "defp.txt", "1\n");
    ForceDirectories(user);
    const TProgramPaths paths = TProgramPaths::ForFolders(program, user, "qmx");
    EXPECT_EQ(SettingsFileName(paths), user + "qmx.ini");
    EXPECT_EQ(SettingsReadFileName(paths), program + "qmx.ini");
    EXPECT_EQ(TargetPointsReadFileName(paths), program + "defp.txt");
    TSettingsModel prepared;
    prepared.LoadSettings(paths);
    EXPECT_EQ(prepared.LinearPositioningConfig.LiczbaCykli, 9);
    // Written to the user's folder, and read from there from then on.
    prepared.LinearPositioningConfig.LiczbaCykli = 7;
    EXPECT_TRUE(prepared.SaveSettings(paths));
    EXPECT_EQ(SettingsReadFileName(paths), user + "qmx.ini");
    TSettingsModel again;
    again.LoadSettings(paths);
    EXPECT_EQ(again.LinearPositioningConfig.LiczbaCykli, 7);
}

TEST(SettingsKeys, NamesAreUniqueAndFoundWithoutRegardToCase) {
    const auto keys = SettingsKeys();
    for (size_t i = 0; i < keys.size(); ++i) {
        for (size_t j = i + 1; j < keys.size(); ++j)
            EXPECT_FALSE(keys[i].Section == keys[j].Section && SameText(keys[i].Key, keys[j].Key)) << keys[i].Key;
        if (keys[i].Key != keys[i].WriteKey) {
            EXPECT_TRUE(SameText(keys[i].Key, keys[i].WriteKey));
        }
    }
    const TSettingKey* k = FindSettingKey("options", "WOLLASTON_COEFF");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->Key, "Wollaston_Coeff");
    EXPECT_EQ(k->WriteKey, "Wollaston_coeff");
    EXPECT_EQ(FindSettingKey("Files", "File_Positioning_0"), nullptr);
}

}  // namespace
}  // namespace qmx
