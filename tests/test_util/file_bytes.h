// A file's whole content, byte for byte: what tests compare after a save.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace qmx::test {

// Empty when the file cannot be read.
inline std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace qmx::test
