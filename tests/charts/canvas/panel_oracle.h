// Runs panel_oracle.py (Debian's Python) on a file and returns its output.
#pragma once

#include <array>
#include <cstdio>
#include <string>

namespace qmx::test {

inline std::string ShellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Output of the oracle; "ERROR: …" with its exit status when it failed.
inline std::string RunPanelOracle(const std::string& kind, const std::string& file, const std::string& extra = {}) {
    std::string cmd = std::string(QMX_PYTHON) + " " + ShellQuote(std::string(QMX_TEST_DIR) + "/panel_oracle.py") + " " +
        kind + " " + ShellQuote(file);
    if (!extra.empty()) cmd += " " + ShellQuote(extra);
    cmd += " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "ERROR: popen";
    std::string out;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int status = pclose(p);
    if (status != 0) return "ERROR: " + out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace qmx::test
