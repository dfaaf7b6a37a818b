// The office backend: its helper's failures reach the rows (against a
// stand-in helper), and the real office fills a sheet that, stored as .ods
// and read back on its own, holds exactly the expected cells, without the
// office listening on any network port. The real run skips when the office
// suite or its automation module is missing.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <unistd.h>

#include "exports/spreadsheet_export.h"
#include "exports/spreadsheet_office.h"
#include "spreadsheet_fixture.h"

namespace qmx {
namespace {

using test::FakeLanguage;
using test::FixtureTime;
using test::TFakeReadout;

std::string RunOutput(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

TFormatSettings DotSettings() {
    TFormatSettings fs;
    fs.ShortDateFormat = "yyyy-mm-dd";
    fs.LongTimeFormat = "hh:nn:ss";
    return fs;
}

TEST(OfficeSink, HelperErrorOrEndFailsTheRowThatWasSent) {
    TOfficeSinkSettings settings;
    settings.HelperScript = std::string(QMX_TEST_DIR) + "/fake_calc_helper.py";
    settings.Office.OfficeProgram = "6";  // the stand-in fails the last cell of the second data row
    TOfficeCalcSink sink(settings);
    TFakeReadout readout;
    readout.Time = FixtureTime();
    const TFormatSettings fs = DotSettings();
    TSpreadsheetExport exporter(nullptr, &sink, readout, FakeLanguage(), fs);
    ASSERT_TRUE(exporter.StartCalcExport());
    EXPECT_TRUE(exporter.AddCalcRow());
    // The second row's last cell is refused: that row fails, at once, so
    // the operator is told about the reading that was lost.
    EXPECT_FALSE(exporter.AddCalcRow());
    EXPECT_NE(sink.LastError().find("no cell"), std::string::npos);
    // A new start clears it; a helper that has ended fails the rows.
    ASSERT_TRUE(exporter.StartCalcExport());
    EXPECT_TRUE(exporter.AddCalcRow());
    EXPECT_FALSE(sink.StoreDocument("/nonexistent.ods"));
    EXPECT_FALSE(exporter.AddCalcRow());
}

// A visible office needs a display and a window-system backend beside its
// program; a server build (no backend) is started headless.
TEST(OfficeSink, TheOfficeShowsWindowsOnlyWithADisplayAndABackend) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("qmx_office_install_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    FILE* program = std::fopen((dir / "soffice").c_str(), "w");
    ASSERT_NE(program, nullptr);
    std::fclose(program);
    TOfficeInstallation office;
    office.OfficeProgram = (dir / "soffice").string();
    struct TCase {
        const char* Backend;  // file beside the program, or none
        const char* Display;
        bool Shows;
    };
    for (const TCase& c : {TCase{nullptr, ":99", false}, TCase{"libmergedlo.so", ":99", false},
                           TCase{"libvclplug_genlo.so", ":99", true}, TCase{"libvclplug_gtk3lo.so", "", false},
                           TCase{"libvclplug_gtk3lo.so", "wayland-0", true}}) {
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename() != "soffice") fs::remove(e.path());
        if (c.Backend) std::fclose(std::fopen((dir / c.Backend).c_str(), "w"));
        EXPECT_EQ(OfficeShowsWindows(office, c.Display), c.Shows)
            << (c.Backend ? c.Backend : "no backend") << " on \"" << c.Display << "\"";
    }
    office.OfficeProgram = "/nonexistent/program/soffice";
    EXPECT_FALSE(OfficeShowsWindows(office, ":99"));
    fs::remove_all(dir);
}

TEST(OfficeSink, MissingHelperFailsTheStart) {
    TOfficeSinkSettings settings;
    settings.HelperScript = "/nonexistent/qmx_calc_helper.py";
    TOfficeCalcSink sink(settings);
    TFakeReadout readout;
    const TFormatSettings fs = DotSettings();
    TSpreadsheetExport exporter(nullptr, &sink, readout, FakeLanguage(), fs);
    EXPECT_FALSE(exporter.StartCalcExport());
    EXPECT_EQ(exporter.Target(), nullptr);
}

TEST(OfficeSink, RealOfficeFillsOneSheetWithoutANetworkListener) {
    TOfficeSinkSettings settings;
    if (!IsOleServerInstalled(kCalcProgId, settings.Office))
        GTEST_SKIP() << "office suite or its automation module not installed";
    const std::string dir = std::string(QMX_BINARY_DIR) + "/office_run";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    settings.HelperScript = std::string(QMX_SOURCE_DIR) + "/data/Office/qmx_calc_helper.py";
    settings.Profile = dir + "/profile";
    settings.Headless = true;

    TFakeReadout readout;
    readout.Time = FixtureTime();
    const TFormatSettings fs = DotSettings();
    int officeGroup = 0;
    std::string listeners;
    {
        TOfficeCalcSink sink(settings);
        // Texts that must stay texts: a formula, quotes, a backslash.
        TSpreadsheetExport exporter(
            nullptr, &sink, readout,
            FakeLanguage({{"InfoRej", "Rejestracja"}, {"InfoNr", "=1+1"}, {"InfoCzas", "Czas \"t\" \\"}}), fs);
        const bool started = exporter.StartCalcExport();
        officeGroup = sink.OfficeProcessGroup();
        ASSERT_TRUE(started) << sink.LastError();
        for (double v : {1.5, -2.25, 1000.0}) {
            readout.Value = v;
            ASSERT_TRUE(exporter.AddCalcRow());
        }
        ASSERT_TRUE(sink.StoreDocument(dir + "/readings.ods")) << sink.LastError();
        listeners = RunOutput("ss -ltnup 2>&1");
        // The document gone between two readings (the office ended under
        // the helper): the very next reading is reported as not written.
        ASSERT_GT(officeGroup, 0);
        kill(-officeGroup, SIGKILL);
        usleep(500000);
        readout.Value = 7.0;
        EXPECT_FALSE(exporter.AddCalcRow());
        EXPECT_FALSE(sink.LastError().empty());
    }
    if (officeGroup > 0) {
        kill(-officeGroup, SIGTERM);
        usleep(200000);
        kill(-officeGroup, SIGKILL);
    }
    ASSERT_EQ(listeners.rfind("Netid", 0), 0u) << "ss did not run: " << listeners;
    EXPECT_EQ(listeners.find("soffice"), std::string::npos) << listeners;
    EXPECT_EQ(listeners.find("pid=" + std::to_string(officeGroup) + ","), std::string::npos) << listeners;

    const std::string cells =
        RunOutput(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/ods_cells.py " + dir + "/readings.ods");
    const std::string s = "Rejestracja - QMX50-3D\t";
    std::string expected = "sheets\t1\n" + s + "0\t0\tstring\tCapKalvimor\n" + s + "1\t0\tstring\tVer. 7.9.19\n" + s +
        "2\t0\tstring\tInfoDataPom 2026-12-13\n";
    const char* titles[] = {"=1+1",        "Czas \"t\" \\", "InfoDyst",   "InfoWilg",   "InfoCis",
                            "InfoTempPow", "InfoTempMat",   "InfoTemp 1", "InfoTemp 2", "InfoTemp 3"};
    for (int c = 0; c < 10; ++c) expected += s + "4\t" + std::to_string(c) + "\tstring\t" + titles[c] + "\n";
    const char* values[] = {"1.5000 mm", "-2.2500 mm", "1000.0000 mm"};
    for (int r = 0; r < 3; ++r) {
        const std::string row = s + std::to_string(5 + r) + "\t";
        // The office takes the bare counter as a number.
        expected += row + "0\tfloat\t" + std::to_string(r + 1) + "\n";
        expected += row + "1\tstring\t_09:05:07\n";
        expected += row + "2\tstring\t" + values[r] + "\n";
        const char* env[] = {"45.3 %", "1013.25 hPa", "20.15 °C", "20.40 °C", "-10.00 °C", "-- °C", "19.95 °C"};
        for (int c = 0; c < 7; ++c) expected += row + std::to_string(3 + c) + "\tstring\t" + env[c] + "\n";
    }
    EXPECT_EQ(cells, expected);
}

}  // namespace
}  // namespace qmx
