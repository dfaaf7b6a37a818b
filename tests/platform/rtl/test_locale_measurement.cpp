// The locale's measurement setting: metric unless the locale is a US one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "platform/rtl/sysutils.h"
#include "test_util/run_command.h"

namespace qmx {
namespace {

TEST(LocaleMeasurement, TheCLocaleAndUnknownLocalesAreMetric) {
    EXPECT_FALSE(LocaleMeasurementImperial("C"));
    EXPECT_FALSE(LocaleMeasurementImperial("xx_NOWHERE.UTF-8"));
}

// A US locale compiled into a private folder (when the system has the
// locale sources) measures in inches.
TEST(LocaleMeasurement, AUsLocaleIsImperial) {
    const auto dir = std::filesystem::temp_directory_path() / ("qmx_locales_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto made =
        test::RunCommand("localedef -i en_US -f UTF-8 " + (dir / "en_US.UTF-8").string() + " >/dev/null 2>&1");
    if (made.ExitCode != 0) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "localedef or the locale sources are missing";
    }
    // The system default locale as the environment names it, from that folder.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto locPath = saved("LOCPATH"), lcAll = saved("LC_ALL");
    ::setenv("LOCPATH", dir.c_str(), 1);
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
    const bool us = LocaleMeasurementImperial();
    for (const auto& [name, value] : {std::pair{"LOCPATH", locPath}, std::pair{"LC_ALL", lcAll}})
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(us);
}

}  // namespace
}  // namespace qmx
