// Helpers of the service page tests: a private folder and the Python oracle.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "test_util/run_command.h"

namespace qmx::test {

// Gives each test a directory of its own that goes away with the object, and reads files back as
// raw bytes or as lines decoded by a Python script.
class TServiceFolder {
public:
    TServiceFolder() {
        static int n = 0;
        // The process id separates test programs running at once, the counter the folders within
        // one: the second in process 41 is "qmx_service_41_2".
        path_ = std::filesystem::temp_directory_path() /
            ("qmx_service_" + std::to_string(getpid()) + "_" + std::to_string(++n));
        std::filesystem::create_directories(path_);
    }
    ~TServiceFolder() {
        std::error_code ec;
        // Owner rights come back first, or a folder made read-only could not be emptied; errors go
        // to ec because a destructor must not throw.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    // With a trailing '/'.
    std::string Folder() const { return path_.string() + "/"; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A file that cannot be opened reads as "", just like an empty one.
inline std::string ReadBytes(const std::string& file) {
    std::ifstream f(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline std::string Oracle() { return std::string(QMX_PYTHON) + " " + QMX_TEST_DIR + "/service_oracle.py"; }

// The log's lines as Python's codecs read it; the first entry is "bom" or "nobom".
inline std::vector<std::string> OracleLogLines(const std::string& file) {
    const TCommandResult r = RunCommand(Oracle() + " log '" + file + "'");
    std::vector<std::string> lines;
    // A failure becomes the only entry, so a comparison in the test shows the script's output.
    if (r.ExitCode != 0) return {"oracle failed: " + r.Out};
    std::istringstream in(r.Out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Unsigned, so bytes from 0x80 up don't give a negative index; 0xB7 becomes "b7".
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace qmx::test
