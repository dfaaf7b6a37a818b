// Runs a shell command from a test (oracle scripts, command-line tools) and
// captures its standard output.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace qmx::test {

struct TCommandResult {
    std::string Out;
    int ExitCode = -1;  // -1 when the command could not run or was killed
};

inline TCommandResult RunCommand(const std::string& command) {
    TCommandResult r;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.Out.append(buf, n);
    const int status = ::pclose(p);
    r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The same with input fed on standard input from a private temporary file.
inline TCommandResult RunCommandWithInput(const std::string& command, const std::string& input) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qmx_cmd_input_XXXXXX").string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return {};
    ::close(fd);
    {
        std::ofstream f(tmpl, std::ios::binary);
        f << input;
    }
    TCommandResult r = RunCommand(command + " < '" + tmpl + "'");
    std::filesystem::remove(tmpl);
    return r;
}

// The blank-separated words of a command's output (pdftotext and the like).
inline std::set<std::string> WordsOf(const std::string& text) {
    std::istringstream in(text);
    std::set<std::string> words;
    for (std::string w; in >> w;) words.insert(w);
    return words;
}

}  // namespace qmx::test
