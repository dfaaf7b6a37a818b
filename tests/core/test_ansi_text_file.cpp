// Text files in the code page with CR LF ends, written whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/ansi_text_file.h"

namespace qmx {
namespace {

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(AnsiTextFile, LinesInTheCodePageEachEndedByCrLf) {
    EXPECT_EQ(AnsiTextBytes({"Łódź", "", "µm"}),
              std::string("\xA3\xF3"
                          "d\x9F\r\n\r\n\xB5m\r\n"));
    EXPECT_EQ(AnsiTextBytes({}), "");
    // A broken sequence at a line's end stays that line's: "Å" (its byte
    // read as Latin-1), then the next line as it is.
    EXPECT_EQ(AnsiTextBytes({"a\xC5",
                             "\xBC"
                             "b"}),
              AnsiTextBytes({"a\xC5"}) +
                  AnsiTextBytes({"\xBC"
                                 "b"}));
}

TEST(AnsiTextFile, AFailedWriteLeavesThePreviousFileAndSaysSo) {
    const auto dir = std::filesystem::temp_directory_path() /
        ("qmx_ansi_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "a.txt";
    ASSERT_TRUE(SaveAnsiTextFile(file.string(), {"one", "two"}));
    EXPECT_EQ(ReadAll(file), "one\r\ntwo\r\n");
    // A folder that does not exist: nothing written, false.
    EXPECT_FALSE(SaveAnsiTextFile((dir / "missing" / "b.txt").string(), {"x"}));
    // A target that is a folder: the rename fails, the folder stays.
    std::filesystem::create_directories(dir / "c.txt");
    EXPECT_FALSE(SaveBytesAtomically((dir / "c.txt").string(), "x"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "c.txt"));
    EXPECT_EQ(ReadAll(file), "one\r\ntwo\r\n");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qmx
