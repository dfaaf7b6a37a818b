// Runs the settings-file oracle (configparser) from the settings tests.
#pragma once

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>
#include "test_util/run_command.h"

namespace qmx::test {

struct TOracleResult {
    int ExitCode = -1;
    std::string Out;
};

// tests/core/settings_oracle.py with Debian's system Python; arguments are
// file names from a private temporary folder and fixed words.
inline TOracleResult RunSettingsOracle(const std::vector<std::string>& args) {
    std::string cmd = std::string(QMX_PYTHON) + " '" + QMX_TEST_DIR + "/settings_oracle.py'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    const TCommandResult c = RunCommand(cmd);
    TOracleResult r;
    r.Out = c.Out;
    r.ExitCode = c.ExitCode;
    return r;
}

// (section, key, value) in file order, as configparser reads the file.
using TIniEntries = std::vector<std::tuple<std::string, std::string, std::string>>;

inline TIniEntries OracleDump(const std::string& fileName) {
    const TOracleResult r = RunSettingsOracle({"dump", fileName});
    TIniEntries out;
    if (r.ExitCode != 0) return out;
    size_t pos = 0;
    while (pos < r.Out.size()) {
        size_t end = r.Out.find('\n', pos);
        if (end == std::string::npos) end = r.Out.size();
        const std::string line = r.Out.substr(pos, end - pos);
        const size_t a = line.find('\x1f');
        const size_t b = line.find('\x1f', a + 1);
        out.emplace_back(line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1));
        pos = end + 1;
    }
    return out;
}

}  // namespace qmx::test
