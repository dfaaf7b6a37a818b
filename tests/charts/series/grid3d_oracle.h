// The numpy oracle of the 3D grid series (grid3d_oracle.py): one run answers
// a batch of commands, one line each.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_util/run_command.h"

namespace qmx::test {

inline std::vector<std::string> AskGrid3DOracle(const std::vector<std::string>& commands) {
    std::string input;
    for (const std::string& c : commands) input += c + "\n";
    const auto r = RunCommandWithInput(std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/grid3d_oracle.py", input);
    EXPECT_EQ(r.ExitCode, 0) << r.Out;
    std::vector<std::string> lines;
    std::istringstream in(r.Out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(lines.size(), commands.size()) << r.Out;
    lines.resize(commands.size());
    return lines;
}

// The blank-separated words of a line.
inline std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> w;
    std::istringstream in(line);
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

}  // namespace qmx::test
